#include <gtest/gtest.h>

#include "game_fixture.h"

class ShellButtonsTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    shell.LoadButtons();
  }
  Text HoverAt(int x, int y, const Text& screen) {
    hb.MoveMouse(x, y);
    shell.FindHoveredButton(screen);
    return Shell.HoveredButton;
  }
};

TEST_F(ShellButtonsTest, TheBuiltInTableHoldsItsFortyEightRowsInOrder) {
  EXPECT_EQ(Shell.ButtonCount, 48);
  EXPECT_EQ(Shell.ButtonScreen[0], "game");
  EXPECT_EQ(Shell.ButtonName[0], "1");
  EXPECT_EQ(Shell.ButtonName[9], "10");
  EXPECT_EQ(Shell.ButtonScreen[10], "game");
  EXPECT_EQ(Shell.ButtonName[10], "wrongclick");
  EXPECT_EQ((std::vector<int>{Shell.ButtonX1[10], Shell.ButtonX2[10], Shell.ButtonY1[10],
                              Shell.ButtonY2[10]}),
            (std::vector<int>{15, 782, 85, 405}));
  EXPECT_EQ(Shell.ButtonScreen[47], "album");
  EXPECT_EQ(Shell.ButtonName[47], "picture9");
  EXPECT_EQ(Shell.ButtonName[48], "");
}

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
  for (const Case& c : cases)
    EXPECT_EQ(HoverAt(c.x, c.y, c.screen), c.expected) << c.x << "," << c.y << " " << c.screen;
}

TEST_F(ShellButtonsTest, ItemZonesWinOverTheWrongClickZoneAndOverLaterZones) {
  // Two overlapping item zones inside the wrong-click area.
  Shell.ButtonX1[0] = 100, Shell.ButtonX2[0] = 150, Shell.ButtonY1[0] = 100, Shell.ButtonY2[0] = 150;
  Shell.ButtonX1[1] = 140, Shell.ButtonX2[1] = 200, Shell.ButtonY1[1] = 140, Shell.ButtonY2[1] = 200;
  EXPECT_EQ(HoverAt(120, 120, "game"), "1");
  EXPECT_EQ(HoverAt(145, 145, "game"), "1");
  EXPECT_EQ(HoverAt(180, 180, "game"), "2");
  EXPECT_EQ(HoverAt(300, 300, "game"), "wrongclick");
}

TEST_F(ShellButtonsTest, TheHoveredNameIsClearedWhenNothingMatches) {
  EXPECT_EQ(HoverAt(400, 400, "title"), "playgame");
  EXPECT_EQ(HoverAt(5, 5, "title"), "");
}

TEST_F(ShellButtonsTest, ASecondInitialisationChangesNothing) {
  Shell.HighscoreScores[0] = 4242;
  InitShellModule();
  EXPECT_EQ(Shell.ButtonCount, 48);
  EXPECT_EQ(Shell.HighscoreScores[0], 4242);
}

TEST(ShellStartTest, InitialisationCreatesTheTablesEmpty) {
  plat::HeadlessBackend hb;
  plat::UseBackend(&hb);
  plat::SetDefaultImageFlags(0);  // no display opened yet
  RegisterBuiltinFiles();
  Shell = ShellData{};
  InitShellModule();
  EXPECT_EQ(Shell.ButtonCount, 0);
  EXPECT_EQ(Shell.HoveredButton, "");
  ASSERT_EQ(Shell.HighscoreScores.size(), 10u);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(Shell.HighscoreScores[i], 0);
    EXPECT_EQ(Shell.HighscoreNames[i], "");
  }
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
  plat::ShutdownPlatform();
  plat::UseBackend(nullptr);
}
