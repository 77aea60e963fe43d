// The title screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "screen_fixture.h"
#include "platform/canvas.h"
#include "platform/image.h"
#include "platform/input.h"

using plat::HeadlessBackend;

namespace {

using Frame = std::vector<uint32_t>;

struct Rgb {
  int r, g, b;
};
constexpr Rgb kBlackText{0, 0, 0};
constexpr Rgb kGoldText{220, 200, 100};
constexpr Rgb kBrownText{140, 100, 0};

uint32_t Opaque(Rgb c) {
  return 0xFF000000u | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | uint32_t(c.b);
}

// Whether the frame shows the text: its fill colour at the pixels the text alone covers wholly
// when drawn on a magenta frame (only left of leftOf, where something else overlaps). A few
// edge pixels may differ with the renderer's cached glyph levels, so a small share of misses
// is allowed; a different text or position misses far more.
bool Shows(GameShell& shell, const Frame& f, int x, int y, const Text& text, float size, Rgb c,
           int leftOf = plat::kFrameWidth) {
  plat::SetViewport(0, 0, plat::kFrameWidth, plat::kFrameHeight);
  plat::SetBlend(plat::kBlendAlpha);
  plat::SetClsColor(255, 0, 255);
  plat::Cls();
  plat::SetClsColor(0, 0, 0);
  shell.DrawTextScaled("c", x, y, text, size, c.r, c.g, c.b, 0, 0, 0, 0);
  const uint32_t want = Opaque(c);
  const uint32_t* px = plat::FramePixels();
  int covered = 0, misses = 0;
  for (int i = 0; i < plat::kFrameWidth * plat::kFrameHeight; ++i) {
    if (px[i] != want || i % plat::kFrameWidth >= leftOf) continue;
    ++covered;
    if (f[size_t(i)] != want) ++misses;
  }
  return covered >= 10 && misses * 100 <= covered * 3;
}

}  // namespace

class TitleTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    Shell.HighscoreScores.assign(kHighscoreCount, 0);
    Shell.HighscoreNames.assign(kHighscoreCount, "");
    plat::StopAllChannels();
  }

  // Writes a save for the slot with the given name and score.
  void SaveFor(int slot, const Text& name, int score) {
    game.StartNewGame();
    Game.PlayerName = name;
    Game.Score = score;
    Game.Place = 2;
    game.SaveGame(slot);
  }

  // Runs the title; `act` is called after each presented frame with its number from 1.
  void RunTitle(std::function<void(HeadlessBackend&, int)> act) {
    frames.clear();
    hb.onPresent = [this, act](HeadlessBackend& b) {
      frames.push_back(b.lastFrame);
      act(b, int(frames.size()));
    };
    game.RunTitleScreen();
    hb.onPresent = nullptr;
  }
  static void EscAfterFrame(HeadlessBackend& b, int n, int last) {
    if (n == last) b.PressKey(plat::kKeyEscape);
  }

  static bool Playing() { return plat::ChannelPlaying(Game.Channels[kFxKlick]); }
  bool Shows(const Frame& f, int x, int y, const Text& text, float size, Rgb c,
             int leftOf = plat::kFrameWidth) {
    return ::Shows(shell, f, x, y, text, size, c, leftOf);
  }

  std::vector<Frame> frames;
};

TEST_F(TitleTest, WithoutAPlayerThereIsNoGreetingAndTheChangeLineIsInert) {
  SaveFor(1, "Ann", 999);  // not read: no player is chosen
  Shell.CurrentPlayer = 0;
  Game.Score = 37;
  Game.PlayerName = "Ann";
  hb.MoveMouse(10, 10);
  RunTitle([](HeadlessBackend& b, int n) {
    if (n == 1) b.Click(400, 90);  // the change-player zone
    if (n == 2) b.MoveMouse(10, 10);
    if (n == 3) b.PressKey(plat::kKeyEscape);
  });
  EXPECT_EQ(Game.GameState, "exit");
  ASSERT_EQ(frames.size(), 4u);
  EXPECT_EQ(Shell.CurrentPlayer, 0);
  EXPECT_EQ(Game.Score, 37);
  EXPECT_FALSE(Playing());
  EXPECT_FALSE(std::filesystem::exists("data/settings.dat"));
  EXPECT_TRUE(Shows(frames[0], 100, 75, "37", 32, kBlackText));
  EXPECT_FALSE(Shows(frames[0], 400, 40, "Welcome Ann!", 32, kGoldText));
  // The frame under the pointer in the zone is the frame without it.
  EXPECT_TRUE(frames[1] == frames[2]);
}

TEST_F(TitleTest, ASlotOutsideTheSixFromTheSettingsMeansNoPlayer) {
  SaveFor(1, "Ann", 999);
  for (int slot : {-3, 7, 100000}) {
    Shell.CurrentPlayer = slot;
    Game.Score = 5;
    RunTitle([](HeadlessBackend& b, int n) { EscAfterFrame(b, n, 1); });
    EXPECT_EQ(Shell.CurrentPlayer, 0) << slot;
    EXPECT_EQ(Game.Score, 5) << slot;  // no save was loaded
    ASSERT_FALSE(frames.empty());
    EXPECT_FALSE(Shows(frames[0], 400, 40, "Welcome !", 32, kGoldText)) << slot;
  }
}

TEST_F(TitleTest, GreetsThePlayerOfTheSaveLoadedOnEntry) {
  struct Case {
    const char* name;
    int score;
  };
  // An empty name is drawn as nothing between the fixed pieces.
  for (Case c : {Case{"Ann", 4321}, Case{"", 15}, Case{" Zed Q ", -25}}) {
    SaveFor(2, c.name, c.score);
    Shell.CurrentPlayer = 2;
    Game.Score = 1;
    Game.PlayerName = "stale";
    const Text line = "If you are not " + Text(c.name) + ", click here to change player.";
    hb.MoveMouse(10, 10);
    RunTitle([](HeadlessBackend& b, int n) {
      if (n == 1) b.MoveMouse(400, 90);
      EscAfterFrame(b, n, 2);
    });
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(Game.Score, c.score);
    EXPECT_EQ(Game.PlayerName, c.name);
    // A long change-player line, with its outline, reaches over the score.
    plat::SetFont(Shell.GameFont);
    const int lineStart = 400 - int(plat::TextWidth(line) * 24.0 / 64.0) / 2 - 1;
    EXPECT_TRUE(Shows(frames[0], 100, 75, plat::IntToText(c.score), 32, kBlackText, lineStart))
        << c.name;
    EXPECT_TRUE(Shows(frames[0], 400, 40, "Welcome " + Text(c.name) + "!", 32, kGoldText))
        << c.name;
    EXPECT_TRUE(Shows(frames[0], 400, 75, line, 24, kGoldText)) << c.name;
    EXPECT_FALSE(Shows(frames[0], 400, 75, line, 24, kBrownText)) << c.name;
    // Under the pointer the line turns brown.
    EXPECT_TRUE(Shows(frames[1], 400, 75, line, 24, kBrownText)) << c.name;
    EXPECT_TRUE(Shows(frames[1], 100, 45, "LAST SCORE", 32, kBlackText));
  }
}

TEST_F(TitleTest, HighScoreShowsTheFirstEntryOfTheTable) {
  for (int best : {98765, 0, -3}) {
    Shell.HighscoreScores[0] = best;
    Shell.HighscoreScores[1] = 123456;  // only the first entry counts, whatever it holds
    RunTitle([](HeadlessBackend& b, int n) { EscAfterFrame(b, n, 1); });
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_TRUE(Shows(frames[0], 700, 45, "HIGH SCORE", 32, kBlackText));
    EXPECT_TRUE(Shows(frames[0], 700, 75, plat::IntToText(best), 32, kBlackText)) << best;
  }
}

TEST_F(TitleTest, EachButtonLeavesWithItsWordAndAClick) {
  struct Case {
    int x, y;
    const char* state;
  };
  const Case cases[] = {{400, 415, "play game"},
                        {300, 380, "play game"},  // the zone's corner
                        {400, 490, "options"},
                        {200, 490, "highscores"},
                        {600, 490, "exit"},
                        {680, 510, "exit"}};
  for (const Case& c : cases) {
    plat::StopAllChannels();
    hb.Click(c.x, c.y);  // before the screen: discarded
    RunTitle([&](HeadlessBackend& b, int n) {
      if (n == 1) b.Click(c.x, c.y);
    });
    EXPECT_EQ(frames.size(), 2u) << c.state;
    EXPECT_EQ(Game.GameState, c.state) << c.x << "," << c.y;
    EXPECT_TRUE(Playing()) << c.state;
  }
}

TEST_F(TitleTest, EscOrTheCloseBoxInTheSameFrameAsAButtonGivesExit) {
  for (int how = 0; how < 2; ++how) {
    RunTitle([&](HeadlessBackend& b, int n) {
      if (n != 1) return;
      b.Click(400, 415);  // PLAY GAME
      if (how == 0) b.PressKey(plat::kKeyEscape);
      else b.RequestQuit();
    });
    EXPECT_EQ(frames.size(), 2u) << how;
    EXPECT_EQ(Game.GameState, "exit") << how;
    EXPECT_FALSE(plat::AppTerminate());
    EXPECT_EQ(plat::KeyHit(plat::kKeyEscape), 0);
  }
}

TEST_F(TitleTest, AMissingLogoLeavesTheTitleWithoutIt) {
  // The build puts a logo beside the program; the test folder starts without one.
  RunTitle([](HeadlessBackend& b, int n) { EscAfterFrame(b, n, 1); });
  ASSERT_EQ(frames.size(), 2u);
  const Frame without = frames[0];

  // With the shipped logo only its rectangle at (580,500) changes.
  std::filesystem::copy_file(QV_MEDIA_DIR "/data/logo.png", "data/logo.png");
  RunTitle([](HeadlessBackend& b, int n) { EscAfterFrame(b, n, 1); });
  ASSERT_EQ(frames.size(), 2u);
  plat::ImagePtr shipped = plat::LoadImage("data/logo.png");
  ASSERT_NE(shipped, nullptr);
  int changed = 0;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      bool inLogo =
          x >= 580 && x < 580 + shipped->Width() && y >= 500 && y < 500 + shipped->Height();
      size_t i = size_t(y) * 800 + x;
      if (!inLogo) ASSERT_EQ(frames[0][i], without[i]) << x << "," << y;
      else if (frames[0][i] != without[i]) ++changed;
    }
  EXPECT_GT(changed, 0);
}

TEST_F(TitleTest, ChangingPlayerLoadsTheChosenSaveAndKeepsTheScreen) {
  SaveFor(1, "Ann", 100);
  SaveFor(2, "Bob", 200);
  Shell.CurrentPlayer = 1;
  enum Phase { kTitle, kMenu, kBack, kDone };
  Phase phase = kTitle;
  RunTitle([&](HeadlessBackend& b, int n) {
    switch (phase) {
      case kTitle:
        b.Click(400, 90);  // the change-player line
        phase = kMenu;
        break;
      case kMenu:  // the player menu: the second player, then SELECT
        if (Shell.CurrentPlayer == 2) {
          phase = kBack;
        } else if (Shell.HoveredButton != "player2" || plat::MouseX() != 400) {
          b.Click(400, 225);
        } else {
          b.Click(200, 545);
        }
        break;
      case kBack:
        if (Game.GameState == "wait") {
          b.PressKey(plat::kKeyEscape);
          phase = kDone;
        }
        break;
      case kDone:
        break;
    }
  });
  EXPECT_EQ(phase, kDone);
  EXPECT_EQ(Game.GameState, "exit");
  EXPECT_EQ(Shell.CurrentPlayer, 2);
  EXPECT_EQ(Game.PlayerName, "Bob");
  EXPECT_EQ(Game.Score, 200);
  EXPECT_EQ(DiskBytes("data/settings.dat"), "0\r\n0\r\n\r\n2\r\n");
  // The title's next frame greets the chosen player with that player's score.
  const Frame& next = frames.back();
  EXPECT_TRUE(Shows(next, 400, 40, "Welcome Bob!", 32, kGoldText));
  EXPECT_TRUE(Shows(next, 100, 75, "200", 32, kBlackText));
  EXPECT_TRUE(Shows(frames[0], 400, 40, "Welcome Ann!", 32, kGoldText));
}
