// A player's progress through the whole game where it once went wrong: one game listed once in
// the highscore table however often it is saved, a pieces picture that runs out of time given
// back, a chosen player whose save has gone, and a save naming a place beyond the adventure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/picture_puzzle.h"
#include "game_fixture.h"
#include "platform/canvas.h"
#include "platform/image.h"

using plat::HeadlessBackend;

namespace {

bool PictureOpen(HeadlessBackend&) { return OpenPictureSession() != nullptr; }

}  // namespace

class ProgressGameTest : public GameTest {
 protected:
  static bool AlbumWaiting(HeadlessBackend& b) { return InAlbum(b) && Waiting(b); }

  // A save of the given player, at place 1 with `timeLeft` seconds, as the player in play.
  void SaveAndChoose(int slot, const Text& name, int32_t score, int32_t timeLeft) {
    game.StartNewGame();
    Game.PlayerName = name;
    Game.Score = score;
    Game.TimeLeft = timeLeft;
    game.SaveGame(slot);
    WriteDisk("data/settings.dat", "0\r\n0\r\nno\r\n" + std::to_string(slot) + "\r\n");
  }
};

TEST_F(ProgressGameTest, SavingTheSameGameTwiceListsItOnceInTheHighscores) {
  shell.ResetHighscores();
  shell.SaveHighscores();
  SaveAndChoose(1, "Kim", 5500, 900);
  const std::vector<Step> playAndSaveExit = {
      {OnTitle, ClickPlayGame},
      {OnPlayGameScreen, ClickContinueGame},
      {AlbumWaiting, ClickSaveExit},
  };
  std::vector<Step> steps = playAndSaveExit;
  steps.insert(steps.end(), playAndSaveExit.begin(), playAndSaveExit.end());
  steps.push_back({OnTitle, ClickExit});
  EXPECT_EQ(PlayWholeGame(steps), 0);
  EXPECT_EQ(stepsTaken, steps.size());

  std::string expected;
  for (int score : {10000, 9000, 8000, 7000, 6000, 5500, 5000, 4000, 3000, 2000})
    expected += std::to_string(score) + "\r\n" + (score == 5500 ? "Kim" : "RADIVUZERURA") + "\r\n";
  EXPECT_EQ(DiskBytes("data/highscores.dat"), expected);
}

TEST_F(ProgressGameTest, APiecesPictureThatRunsOutOfTimeGivesBackWhatWasFoundInIt) {
  constexpr int kPieces = 3;  // the first picture played by its pieces
  SaveAndChoose(1, "Ann", 100, 3);
  int32_t scoreAtTimeUp = -1, scoreContinued = -1, itemsLeftContinued = -1, scoreLeft = -1;
  int foundWhenReopened = -1;
  std::vector<Text> savedAtTimeUp;
  EXPECT_EQ(PlayWholeGame({
                {OnTitle, ClickPlayGame},
                {OnPlayGameScreen, ClickContinueGame},
                {AlbumWaiting, [](HeadlessBackend& b) { ClickPhoto(b, kPieces); }},
                {PictureOpen, [](HeadlessBackend& b) { ClickZone(b, 0); }},
                {PictureOpen, [](HeadlessBackend& b) { ClickZone(b, 1); }},
                {[](HeadlessBackend&) { return Game.GameState == "gameover"; },
                 [&](HeadlessBackend&) { scoreAtTimeUp = Game.Score; }},
                // The game was saved at the time-up; continuing it opens the same picture.
                {OnTitle,
                 [&](HeadlessBackend& b) {
                   for (int line : {1, 3, ItemsLeftLine(kPieces), ItemsLeftLine(kPieces) + 1,
                                    ItemsLeftLine(kPieces) + 2})
                     savedAtTimeUp.push_back(SaveLine(1, line));
                   ClickPlayGame(b);
                 }},
                {OnPlayGameScreen, ClickContinueGame},
                {AlbumWaiting,
                 [&](HeadlessBackend& b) {
                   scoreContinued = Game.Score;
                   itemsLeftContinued = Game.ItemsLeft[kPieces];
                   ClickPhoto(b, kPieces);
                 }},
                {PictureOpen,
                 [&](HeadlessBackend& b) {
                   foundWhenReopened = 0;
                   for (int32_t f : Game.ItemFound[kPieces]) foundWhenReopened += f;
                   PressEsc(b);
                 }},
                {AlbumWaiting,
                 [&](HeadlessBackend& b) {
                   scoreLeft = Game.Score;
                   ClickSaveExit(b);
                 }},
                {OnTitle, ClickExit},
            }),
            0);
  EXPECT_EQ(stepsTaken, 12u);
  EXPECT_EQ(scoreAtTimeUp, 150);  // two pieces found
  // Saved as before the picture: its score, and the picture with nothing found.
  EXPECT_EQ(savedAtTimeUp, (std::vector<Text>{"100", "0", "5", "0", "0"}));
  // Continued after a time-up: the score starts again at 0, the picture starts fresh.
  EXPECT_EQ(scoreContinued, 0);
  EXPECT_EQ(itemsLeftContinued, 5);
  EXPECT_EQ(foundWhenReopened, 0);
  EXPECT_EQ(scoreLeft, 0);
  EXPECT_EQ(SaveLine(1, 1), "0");
}

// The settings name a player whose save is not there: no player is chosen, and PLAY GAME asks
// for a name as on a first start, in the slot after the last one in use.
struct MissingSaveCase {
  const char* what;
  int chosen;               // the slot the settings name, without a file
  std::vector<int> others;  // slots with a save
  int newSlot;
};
void PrintTo(const MissingSaveCase& c, std::ostream* os) { *os << c.what; }

class MissingSaveGameTest : public ProgressGameTest,
                            public ::testing::WithParamInterface<MissingSaveCase> {};

TEST_P(MissingSaveGameTest, MeansNoPlayerChosenAndPlayGameAsksForANewOne) {
  const MissingSaveCase& c = GetParam();
  std::vector<std::string> othersBefore;
  for (int slot : c.others) {
    SaveAndChoose(slot, "Ann" + std::to_string(slot), 700, 900);
    othersBefore.push_back(DiskBytes(SaveGamePath(slot)));
  }
  WriteDisk("data/settings.dat", "0\r\n0\r\nno\r\n" + std::to_string(c.chosen) + "\r\n");
  std::vector<uint32_t> title;
  EXPECT_EQ(PlayWholeGame({
                {OnTitle,
                 [&](HeadlessBackend& b) {
                   title = b.lastFrame;
                   ClickPlayGame(b);
                 }},
                {OnPlayGameScreen, Nothing},
                TypingName("Bob", {[&](HeadlessBackend& b) { return NameTyped() && InAlbum(b); },
                                   PressEsc}),
                {OnTitle, ClickExit},
            }),
            0);
  EXPECT_EQ(stepsTaken, 4u);
  EXPECT_EQ(SaveLine(c.newSlot, 7), "Bob");
  EXPECT_EQ(DiskBytes("data/settings.dat"),
            "0\r\n0\r\nno\r\n" + std::to_string(c.newSlot) + "\r\n");
  for (size_t i = 0; i < c.others.size(); ++i)
    EXPECT_EQ(DiskBytes(SaveGamePath(c.others[i])), othersBefore[i]) << c.others[i];

  // No greeting: where it would stand, the title shows its own picture.
  plat::ImagePtr picture = plat::LoadImage("incbin::data/screens/titlescreen.png");
  ASSERT_TRUE(picture);
  ASSERT_EQ(title.size(), picture->Pixels().size());
  int differing = 0;
  for (int y = 35; y < 110; ++y)
    for (int x = 200; x < 600; ++x) {
      const size_t i = size_t(y) * plat::kFrameWidth + x;
      differing += (title[i] & 0xFFFFFFu) != (picture->Pixels()[i] & 0xFFFFFFu);
    }
  EXPECT_EQ(differing, 0);
}

INSTANTIATE_TEST_SUITE_P(Slots, MissingSaveGameTest,
                         ::testing::Values(MissingSaveCase{"TheOnlySlotNamed", 1, {}, 1},
                                           MissingSaveCase{"ASlotAfterTheLastInUse", 2, {1}, 2},
                                           MissingSaveCase{"AGapBelowASaveInUse", 1, {2}, 3}),
                         [](const ::testing::TestParamInfo<MissingSaveCase>& info) {
                           return std::string(info.param.what);
                         });

// A save naming a place outside the adventure is continued at the nearest real place, with its
// score; only place 21 means a finished game.
struct PlaceCase {
  const char* line;
  int32_t place;
};
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << "place " << c.line; }

class PlaceOutOfRangeGameTest : public ProgressGameTest,
                                public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(PlaceOutOfRangeGameTest, ContinuesAtTheNearestPlaceWithTheScoreKept) {
  SaveAndChoose(1, "Ann", 1234, 500);
  std::string save = DiskBytes("data/savegame1.dat");
  save.replace(save.find("\r\n") + 2, 1, GetParam().line);  // line 2 holds "1"
  WriteDisk("data/savegame1.dat", save);
  int32_t place = 0, score = 0;
  EXPECT_EQ(PlayWholeGame({
                {OnTitle, ClickPlayGame},
                {OnPlayGameScreen, ClickContinueGame},
                {AlbumWaiting,
                 [&](HeadlessBackend& b) {
                   place = Game.Place;
                   score = Game.Score;
                   ClickSaveExit(b);
                 }},
                {OnTitle, ClickExit},
            }),
            0);
  EXPECT_EQ(stepsTaken, 4u);
  EXPECT_EQ(place, GetParam().place);
  EXPECT_EQ(score, 1234);
  EXPECT_EQ(SaveLine(1, 1), "1234");
  EXPECT_EQ(SaveLine(1, 2), plat::IntToText(GetParam().place));
}

INSTANTIATE_TEST_SUITE_P(SavedPlaces, PlaceOutOfRangeGameTest,
                         ::testing::Values(PlaceCase{"999", 20}, PlaceCase{"22", 20},
                                           PlaceCase{"0", 1}, PlaceCase{"-7", 1}),
                         [](const ::testing::TestParamInfo<PlaceCase>& info) {
                           std::string name = "Place";
                           for (const char* c = info.param.line; *c; ++c)
                             name += *c == '-' ? std::string("Minus") : std::string(1, *c);
                           return name;
                         });
