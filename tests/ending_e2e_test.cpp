// The last picture of the last place, played in the whole game: the place completes, the
// ending runs, the finished game is saved and its score enters the highscore table.
#include <gtest/gtest.h>

#include "game/picture_puzzle.h"
#include "game_fixture.h"
#include "platform/canvas.h"
#include "platform/files.h"

using plat::HeadlessBackend;

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;

}  // namespace

class EndingGameTest : public GameTest {};

TEST_F(EndingGameTest, SolvingTheLastPictureEndsTheAdventureAndEntersTheScore) {
  // Place 20 with nine photos solved and the tenth one item short.
  game.StartNewGame();
  for (int p = 0; p < PictureCount; ++p) Game.ItemsLeft[p] = 0;
  Game.ItemsLeft[199] = 1;
  Game.ItemFound[199] = {1, 1, 1, 1, 0};
  Game.Place = 20;
  Game.PicturesLeft = 1;
  Game.HintsLeft = 2;
  Game.TimeLeft = 300;
  Game.Score = 30000;  // above every default entry: the new best score
  Game.PlayingTime = 7000;
  Game.PlayerName = "Ann";
  game.SaveGame(1);
  WriteDisk("data/settings.dat", "0\r\n0\r\nno\r\n1\r\n");

  bool sawPicture = false, sawEndingWhite = false, sawPlaceAfterLast = false;
  ASSERT_EQ(PlayWholeGame({
                {Waiting, ClickPlayGame},
                {[](HeadlessBackend& b) {  // the album's first frame
                   return Game.Place == 20 && Game.TimeLeft == 300 && Waiting(b);
                 },
                 [](HeadlessBackend& b) { b.Click(525 + 70, 395 + 60); },  // picture 199
                 ClickContinueGame},  // once the prompt is up
                {[](HeadlessBackend&) { return OpenPictureSession() != nullptr; },
                 [&](HeadlessBackend& b) {
                   sawPicture = true;
                   ClickZone(b, 4);  // the missing item
                 }},
                {[&](HeadlessBackend& b) {
                   if (Game.Place > 20 && Game.GameState == "gameover") {
                     const uint32_t* px = plat::FramePixels();
                     if (px[0] == kWhite &&
                         px[plat::kFrameWidth * plat::kFrameHeight - 1] == kWhite)
                       sawEndingWhite = true;
                   }
                   if (Game.Place > 21) sawPlaceAfterLast = true;
                   // Back on the title, with the saved game reloaded.
                   return Waiting(b) && Game.Place == 21;
                 },
                 ClickExit},
            }),
            0);
  ASSERT_EQ(stepsTaken, 4u);
  EXPECT_TRUE(sawPicture);
  EXPECT_TRUE(sawEndingWhite);
  EXPECT_FALSE(sawPlaceAfterLast);

  // The finished game: place 21, no picture left, both bonuses paid into the score.
  EXPECT_EQ(SaveLine(1, 2), "21");
  EXPECT_EQ(SaveLine(1, 3), "0");  // the time went into the score
  EXPECT_EQ(SaveLine(1, 4), "0");
  EXPECT_EQ(SaveLine(1, 5), "0");  // so did the hints
  EXPECT_EQ(SaveLine(1, 7), "Ann");
  const int32_t finalScore = plat::TextToInt(SaveLine(1, 1));
  EXPECT_GE(finalScore, 30000 + 2 * 250 + 1);
  EXPECT_GT(plat::TextToInt(SaveLine(1, 6)), 7000);

  EXPECT_EQ(Shell.HighscoreScores[0], finalScore);
  EXPECT_EQ(Shell.HighscoreNames[0], "Ann");
  plat::StreamPtr table = plat::OpenRead("data/highscores.dat");
  ASSERT_TRUE(table);
  EXPECT_EQ(plat::TextToInt(plat::ReadLine(*table)), finalScore);
  EXPECT_EQ(plat::ReadLine(*table), "Ann");
}
