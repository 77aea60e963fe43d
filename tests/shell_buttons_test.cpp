/*
 * Tests the shell's button table and its hit tests. The fixture loads the built-in table, where
 * each row holds a screen name, a button name and a rectangle. HoverAt moves the headless pointer,
 * calls FindHoveredButton and reads the answer back from Shell.HoveredButton. The cases fix four
 * rules: rows are searched in order and the first match wins; screen names compare
 * case-sensitively; the hover uses the pointer's current place while a click uses its press point;
 * and a second initialisation leaves the filled tables as they are.
 */
#include <gtest/gtest.h>

#include "game_fixture.h"

// Each test starts with the built-in table loaded into the global Shell data.
class ShellButtonsTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    shell.LoadButtons();
  }
  // Places the headless pointer, runs the hover test for one screen and returns the name it
  // stored. The name is empty when no row matched.
  Text HoverAt(int x, int y, const Text& screen) {
    hb.MoveMouse(x, y);
    shell.FindHoveredButton(screen);
    return Shell.HoveredButton;
  }
};

// The table has room past its 48 rows, so row 48 exists and stays empty beyond the count.
TEST_F(ShellButtonsTest, TheBuiltInTableHoldsItsFortyEightRowsInOrder) {
  EXPECT_EQ(Shell.ButtonCount, 48);
  EXPECT_EQ(Shell.ButtonScreen[0], "game");
  EXPECT_EQ(Shell.ButtonName[0], "1");
  EXPECT_EQ(Shell.ButtonName[9], "10");
  EXPECT_EQ(Shell.ButtonScreen[10], "game");
  EXPECT_EQ(Shell.ButtonName[10], "wrongclick");
  // The wrong-click zone is stored as x1, x2, y1, y2 and spans 15..782 across and 85..405 down.
  EXPECT_EQ((std::vector<int>{Shell.ButtonX1[10], Shell.ButtonX2[10], Shell.ButtonY1[10],
                              Shell.ButtonY2[10]}),
            (std::vector<int>{15, 782, 85, 405}));
  EXPECT_EQ(Shell.ButtonScreen[47], "album");
  EXPECT_EQ(Shell.ButtonName[47], "picture9");
  EXPECT_EQ(Shell.ButtonName[48], "");
}

// Edges count as inside. (15,85) and (782,405) are the zone's own corners and hit, while 14 and
// 783 fall one pixel outside and miss.
TEST_F(ShellButtonsTest, TheHoverTestFollowsInclusiveRectanglesAndRowOrder) {
  struct Case {
    int x, y;
    const char* screen;
    const char* expected;
  };
  const Case cases[] = {
      {0, 0, "game", "1"},  // every placeholder row is (0,0)-(0,0): the first wins
      {15, 85, "game", "wrongclick"},
      {782, 405, "game", "wrongclick"},
      {14, 85, "game", ""},
      {783, 405, "game", ""},
      {400, 150, "playermenu", "new player"},  // shared border: the earlier row wins
      {400, 151, "playermenu", "player1"},
      {400, 200, "playermenu", "player1"},
      {550, 230, "neworcontinue", "continuegame"},
      {500, 360, "neworcontinue", "newgame"},
      {400, 400, "title", "playgame"},
      {400, 400, "Title", ""},
      {400, 400, "nosuchscreen", ""},
      {0, 0, "highscores", "back"},
  };
  // The screen is streamed with the point, so a failure names the exact case.
  for (const Case& c : cases)
    EXPECT_EQ(HoverAt(c.x, c.y, c.screen), c.expected) << c.x << "," << c.y << " " << c.screen;
}

// Rows 0 and 1 are overwritten with squares that overlap at 140..150. (145,145) lies in both, and
// the earlier row 0 wins. (300,300) lies only inside the wrong-click zone, which is row 10, after
// the item rows.
TEST_F(ShellButtonsTest, ItemZonesWinOverTheWrongClickZoneAndOverLaterZones) {
  // Two overlapping item zones inside the wrong-click area.
  Shell.ButtonX1[0] = 100, Shell.ButtonX2[0] = 150, Shell.ButtonY1[0] = 100, Shell.ButtonY2[0] = 150;
  Shell.ButtonX1[1] = 140, Shell.ButtonX2[1] = 200, Shell.ButtonY1[1] = 140, Shell.ButtonY2[1] = 200;
  EXPECT_EQ(HoverAt(120, 120, "game"), "1");
  EXPECT_EQ(HoverAt(145, 145, "game"), "1");
  EXPECT_EQ(HoverAt(180, 180, "game"), "2");
  EXPECT_EQ(HoverAt(300, 300, "game"), "wrongclick");
}

// A miss clears the name left by the earlier hover instead of keeping it.
TEST_F(ShellButtonsTest, TheHoveredNameIsClearedWhenNothingMatches) {
  EXPECT_EQ(HoverAt(400, 400, "title"), "playgame");
  EXPECT_EQ(HoverAt(5, 5, "title"), "");
}

TEST_F(ShellButtonsTest, TheHoverTestTakesXAndYFromOneMoment) {
  // The pointer jumps between two places at each pass over the window's messages; x of one
  // with y of the other is a third place.
  struct Case {
    const char* screen;
    plat::MousePoint first, second;
    const char* expected;  // at `first`, where the pointer is when the test starts
  };
  const Case cases[] = {
      {"options", {650, 50}, {50, 530}, ""},         // (650, 530) would be OK
      {"title", {400, 400}, {5, 5}, "playgame"},     // (400, 5) would be nothing
      {"album", {700, 300}, {100, 570}, "picture6"}, // (700, 570) would be SAVE+EXIT
  };
  for (const Case& c : cases) {
    // Counts polls, so that the pointer alternates between the two places: even polls give
    // `first`, odd ones give `second`.
    int polls = 0;
    hb.onPoll = [&](plat::HeadlessBackend& b) {
      const plat::MousePoint& at = polls++ % 2 == 0 ? c.first : c.second;
      b.MoveMouse(at.x, at.y);
    };
    shell.FindHoveredButton(c.screen);
    // The hook holds references to `c` and `polls`, which end with this loop pass. It is removed
    // before they go out of scope.
    hb.onPoll = nullptr;
    EXPECT_EQ(Shell.HoveredButton, c.expected) << c.screen;
  }
}

// The button is pressed at one place, then the pointer moves elsewhere before either test runs.
TEST_F(ShellButtonsTest, AClickIsFoundWherePressedAndTheHoverWhereThePointerIs) {
  struct Case {
    const char* screen;
    plat::MousePoint pressed, now;
    const char *clicked, *hovered;
  };
  const Case cases[] = {
      {"title", {400, 400}, {600, 490}, "playgame", "exit"},
      {"title", {5, 5}, {600, 490}, "", "exit"},
      {"game", {300, 300}, {600, 570}, "wrongclick", "backtoalbum"},
      {"album", {670, 570}, {200, 150}, "save+exit", "picture0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    hb.Click(c.pressed.x, c.pressed.y);
    hb.MoveMouse(c.now.x, c.now.y);
    // The hit is read before FindClickedButton runs. The click is still found from the press
    // position kept for the left button.
    ASSERT_EQ(plat::MouseHit(plat::kMouseLeft), 1);
    shell.FindHoveredButton(c.screen);
    EXPECT_EQ(Shell.HoveredButton, c.hovered);
    EXPECT_EQ(shell.FindClickedButton(c.screen), c.clicked);
    EXPECT_EQ(Shell.HoveredButton, c.hovered);  // finding the click leaves the hover alone
  }
}

// A score set before the second initialisation must survive it, and the button count must stay at
// 48.
TEST_F(ShellButtonsTest, ASecondInitialisationChangesNothing) {
  Shell.HighscoreScores[0] = 4242;
  InitShellModule();
  EXPECT_EQ(Shell.ButtonCount, 48);
  EXPECT_EQ(Shell.HighscoreScores[0], 4242);
}

// Builds the platform by hand rather than through the fixture, to see the state straight after
// InitShellModule.
TEST(ShellStartTest, InitialisationCreatesTheTablesEmpty) {
  plat::HeadlessBackend hb;
  plat::UseBackend(&hb);
  plat::SetDefaultImageFlags(0);  // no display opened yet
  RegisterBuiltinFiles();
  // Shell is global, so it is reset here to drop anything an earlier test left in it.
  Shell = ShellData{};
  InitShellModule();
  EXPECT_EQ(Shell.ButtonCount, 0);
  EXPECT_EQ(Shell.HoveredButton, "");
  ASSERT_EQ(Shell.HighscoreScores.size(), 10u);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(Shell.HighscoreScores[i], 0);
    EXPECT_EQ(Shell.HighscoreNames[i], "");
  }
  // The button arrays hold 100 slots even though no rows are filled yet.
  ASSERT_EQ(Shell.ButtonScreen.size(), 100u);
  ASSERT_EQ(Shell.ButtonX2.size(), 100u);
  EXPECT_EQ(Shell.GameFont, nullptr);
  EXPECT_EQ(Shell.MusicSound, nullptr);
  EXPECT_EQ(Shell.MusicChannel, nullptr);
  ASSERT_NE(Shell.BackgroundImage, nullptr);
  ASSERT_NE(Shell.ButtonImage, nullptr);
  // Loaded before any display: neither masked nor filtered.
  EXPECT_EQ(Shell.BackgroundImage->flags, 0u);
  EXPECT_EQ(Shell.ButtonImage->flags, 0u);
  EXPECT_EQ(Shell.ButtonImage->Width(), 200);
  EXPECT_EQ(Shell.ButtonImage->Height(), 50);
  // hb is local to this test, so the backend is shut down and detached before hb is destroyed.
  plat::ShutdownPlatform();
  plat::UseBackend(nullptr);
}
