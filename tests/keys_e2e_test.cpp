// Keys in the whole game: what is pressed on one screen stays there. Return and letters typed
// on the title never reach a later name entry, and Esc on a screen that ignores it (the name
// entry, the new-or-continue prompt, the player menu and its delete confirmation) is taken
// there and neither leaves the album nor ends the program afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game_fixture.h"

using plat::HeadlessBackend;

namespace {

void ClickChangePlayer(HeadlessBackend& b) { b.Click(400, 90); }
void ClickCreateNewPlayer(HeadlessBackend& b) { b.Click(400, 125); }
void ClickMenuSelect(HeadlessBackend& b) { b.Click(200, 545); }
void ClickMenuRename(HeadlessBackend& b) { b.Click(400, 545); }
void ClickMenuDelete(HeadlessBackend& b) { b.Click(600, 545); }
void ClickConfirmCancel(HeadlessBackend& b) { b.Click(400, 330); }

// Return and two letters on the title, where nothing reads them.
void TypeOnTheTitle(HeadlessBackend& b) {
  GameTest::PressEnter(b);
  b.TypeText("zq");
}

}  // namespace

class KeysGameTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    WriteDisk("data/settings.dat", "0\r\n0\r\nno\r\n0\r\n");
  }

  void SaveFor(int slot, const Text& name, int32_t score) {
    game.StartNewGame();
    Game.PlayerName = name;
    Game.Score = score;
    game.SaveGame(slot);
  }
};

TEST_F(KeysGameTest, ReturnAndLettersOnTheTitleDoNotReachTheFirstPlayersName) {
  EXPECT_EQ(PlayWholeGame({
                {Waiting, TypeOnTheTitle},
                {Always, ClickPlayGame},
                // The first player's name entry opens at once; then the story, then the album.
                {OnPlayGameScreen, [](HeadlessBackend&) {}},
                TypingName("Bob", {[&](HeadlessBackend& b) { return NameTyped() && InAlbum(b); },
                                   PressEsc}),
                {OnTitle, ClickExit},
            }),
            0);
  EXPECT_EQ(stepsTaken, 5u);
  EXPECT_EQ(SaveLine(1, 7), "Bob");
  EXPECT_EQ(DiskBytes("data/settings.dat"), "0\r\n0\r\nno\r\n1\r\n");
}

TEST_F(KeysGameTest, ReturnAndLettersOnTheTitleDoNotReachANewPlayersName) {
  SaveFor(1, "Ann", 0);
  WriteDisk("data/settings.dat", "0\r\n0\r\nno\r\n1\r\n");
  EXPECT_EQ(PlayWholeGame({
                {Waiting, TypeOnTheTitle},
                {Always, ClickChangePlayer},
                {Always, ClickCreateNewPlayer},
                TypingName("Bob", {[&](HeadlessBackend&) {
                                     return NameTyped() && Shell.CurrentPlayer == 2;
                                   },
                                   [](HeadlessBackend&) {}}),
                {Waiting, ClickExit},
            }),
            0);
  EXPECT_EQ(stepsTaken, 5u);
  EXPECT_EQ(SaveLine(1, 7), "Ann");
  EXPECT_EQ(SaveLine(2, 7), "Bob");
}

TEST_F(KeysGameTest, EscOnTheNewOrContinuePromptDoesNotLeaveTheAlbum) {
  SaveFor(1, "Ann", 120);
  WriteDisk("data/settings.dat", "0\r\n0\r\nno\r\n1\r\n");
  bool albumStayed = false;
  EXPECT_EQ(PlayWholeGame({
                {Waiting, ClickPlayGame},
                {OnPlayGameScreen, PressEsc},  // the prompt's first frame
                {Always, ClickContinueGame},
                {InAlbum,
                 [&](HeadlessBackend& b) {
                   albumStayed = Waiting(b);
                   ClickSaveExit(b);
                 }},
                {OnTitle, ClickExit},
            }),
            0);
  EXPECT_EQ(stepsTaken, 5u);
  EXPECT_TRUE(albumStayed) << "the album's first frame left it";
  EXPECT_EQ(SaveLine(1, 1), "120");
}

// Esc pressed on one of the screens that ignore it, inside the player menu opened from the
// title; the title that comes back must stay until EXIT is clicked.
struct EscCase {
  const char* where;
  std::vector<void (*)(HeadlessBackend&)> frames;  // one action a frame, from the menu's first
};
void PrintTo(const EscCase& c, std::ostream* os) { *os << c.where; }

class EscInMenuGameTest : public KeysGameTest, public ::testing::WithParamInterface<EscCase> {};

TEST_P(EscInMenuGameTest, IsTakenThereAndTheTitleStays) {
  SaveFor(1, "Ann", 0);
  SaveFor(2, "Bo", 0);
  WriteDisk("data/settings.dat", "0\r\n0\r\nno\r\n1\r\n");
  const std::string annBefore = DiskBytes("data/savegame1.dat");
  const std::string boBefore = DiskBytes("data/savegame2.dat");

  std::vector<Step> steps = {{Waiting, ClickChangePlayer}};
  for (auto act : GetParam().frames) steps.push_back({Always, act});
  steps.push_back({Always, ClickMenuSelect});
  steps.push_back({OnTitle, [](HeadlessBackend&) {}});
  steps.push_back({OnTitle, ClickExit});
  EXPECT_EQ(PlayWholeGame(steps), 0);
  EXPECT_EQ(stepsTaken, steps.size());
  EXPECT_EQ(Shell.CurrentPlayer, 1);
  EXPECT_EQ(DiskBytes("data/savegame1.dat"), annBefore);
  EXPECT_EQ(DiskBytes("data/savegame2.dat"), boBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, EscInMenuGameTest,
    ::testing::Values(EscCase{"Menu", {GameTest::PressEsc}},
                      EscCase{"DeleteConfirmation",
                              {ClickMenuDelete, GameTest::PressEsc, ClickConfirmCancel}},
                      EscCase{"NameEntry",
                              {ClickMenuRename, GameTest::PressEsc, GameTest::PressEnter}}),
    [](const ::testing::TestParamInfo<EscCase>& info) { return std::string(info.param.where); });
