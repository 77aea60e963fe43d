// The picture puzzle inside the whole game: opened from the album, left again, and its
// progress carried into the player's save.
#include <gtest/gtest.h>

#include "game/picture_puzzle.h"
#include "game_fixture.h"
#include "platform/files.h"

using plat::HeadlessBackend;


class PictureGameTest : public GameTest {};

TEST_F(PictureGameTest, APiecesPictureLeftUnsolvedGivesBackAndAMistakesPictureKeeps) {
  // An untouched game: PLAY GAME goes through the story into the album of the first place.
  WriteDisk("data/settings.dat", "0\r\n0\r\nno\r\n1\r\n");
  game.StartNewGame();
  Game.PlayerName = "Ann";
  game.SaveGame(1);

  enum Phase {
    kTitle,
    kLeaveTitle,
    kAlbum1,
    kPieces,
    kAlbum2,
    kMistakes,
    kAlbum3,
    kLeaveAlbum,
    kTitle2,
    kDone
  };
  Phase phase = kTitle;
  int k = 0;  // frames into the current picture
  int32_t scoreWithPieces = -1, scoreAfterPieces = -1, itemsLeftAfterPieces = -1;
  bool sawPieces = false, sawMistakes = false;
  hb.onPresent = [&](HeadlessBackend& b) {
    const PictureSession* s = OpenPictureSession();
    const bool wait = Game.GameState == "wait";
    switch (phase) {
      case kTitle:
        if (wait) {
          b.Click(400, 415);  // PLAY GAME
          phase = kLeaveTitle;
        }
        break;
      case kLeaveTitle:
        if (!wait) phase = kAlbum1;
        break;
      case kAlbum1:
        if (wait && !s) {
          ClickPhoto(b, 3);
          phase = kPieces;
          k = 0;
        }
        break;
      case kPieces:
        if (!s) break;
        sawPieces = sawPieces || s->pieces;
        if (k == 0) ClickZone(b, 0);
        if (k == 1) ClickZone(b, 1);
        if (k == 3) {
          scoreWithPieces = Game.Score;
          b.PressKey(plat::kKeyEscape);
          phase = kAlbum2;
        }
        ++k;
        break;
      case kAlbum2:
        if (wait && !s) {
          scoreAfterPieces = Game.Score;
          itemsLeftAfterPieces = Game.ItemsLeft[3];
          ClickPhoto(b, 0);
          phase = kMistakes;
          k = 0;
        }
        break;
      case kMistakes:
        if (!s) break;
        sawMistakes = sawMistakes || !s->pieces;
        if (k == 0) ClickZone(b, 0);
        if (k == 2) {
          b.Click(600, 570);  // OTHER PICTURE
          phase = kAlbum3;
        }
        ++k;
        break;
      case kAlbum3:
        if (wait && !s) {
          b.Click(670, 570);  // SAVE+EXIT
          phase = kLeaveAlbum;
        }
        break;
      case kLeaveAlbum:
        if (!wait) phase = kTitle2;
        break;
      case kTitle2:
        if (wait) {
          b.Click(600, 490);  // EXIT
          phase = kDone;
        }
        break;
      case kDone:
        break;
    }
  };
  EXPECT_EQ(RunWholeGame(), 0);
  ASSERT_EQ(phase, kDone);
  EXPECT_TRUE(sawPieces);
  EXPECT_TRUE(sawMistakes);
  EXPECT_EQ(scoreWithPieces, 50);
  EXPECT_EQ(scoreAfterPieces, 0);
  EXPECT_EQ(itemsLeftAfterPieces, 5);
  // The save holds the mistakes picture's find and nothing of the pieces picture.
  EXPECT_EQ(SaveLine(1, 1), "25");
  EXPECT_EQ(SaveLine(1, ItemsLeftLine(0)), "4");
  EXPECT_EQ(SaveLine(1, ItemsLeftLine(0) + 1), "1");
  EXPECT_EQ(SaveLine(1, ItemsLeftLine(3)), "5");
  for (int j = 1; j <= 5; ++j) EXPECT_EQ(SaveLine(1, ItemsLeftLine(3) + j), "0") << j;
  EXPECT_EQ(SaveLine(1, 4), "200");  // nothing solved
}
