// Timed waits, the splash, the graphics mode, the music and quitting.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/input.h"

using plat::HeadlessBackend;

class WaitTest : public GameTest {
 protected:
  // Runs a wait and returns the virtual milliseconds it took.
  uint32_t TimedWait(int ms, int clickable) {
    uint32_t start = hb.NowMs();
    shell.WaitOrClick(ms, clickable);
    return hb.NowMs() - start;
  }
  // Injects input once virtual time passes `at` ms after now.
  void At(uint32_t at, std::function<void(HeadlessBackend&)> act) {
    uint32_t due = hb.NowMs() + at;
    bool done = false;
    hb.onPoll = [=](HeadlessBackend& b) mutable {
      if (!done && b.NowMs() >= due) {
        done = true;
        act(b);
      }
    };
  }
};

TEST_F(WaitTest, RunsOutAfterMoreThanItsTime) {
  uint32_t took = TimedWait(1000, 1);
  EXPECT_GT(took, 1000u);
  EXPECT_LE(took, 1002u);
}

TEST_F(WaitTest, AClickBeforeTheWaitIsDiscarded) {
  hb.Click(10, 10);
  At(300, [](HeadlessBackend& b) { b.Click(10, 10); });
  uint32_t took = TimedWait(1000, 1);
  EXPECT_GE(took, 300u);
  EXPECT_LT(took, 310u);
  EXPECT_EQ(plat::MouseHit(plat::kMouseLeft), 0);  // the ending click was consumed
}

TEST_F(WaitTest, WhenNotClickableClicksNeitherEndItNorGetLost) {
  At(5, [](HeadlessBackend& b) { b.Click(10, 10); });
  uint32_t took = TimedWait(25, 0);
  EXPECT_GT(took, 25u);
  EXPECT_EQ(plat::MouseHit(plat::kMouseLeft), 1);  // still there for the next screen
}

TEST_F(WaitTest, APendingCloseRequestOrEscEndsItAtOnceAndIsConsumed) {
  for (int kind = 0; kind < 2; ++kind) {
    if (kind == 0) hb.RequestQuit();
    else hb.PressKey(plat::kKeyEscape);
    EXPECT_LT(TimedWait(5000, 0), 5u) << kind;
    EXPECT_FALSE(plat::AppTerminate());
    EXPECT_EQ(plat::KeyHit(plat::kKeyEscape), 0);
  }
}

TEST_F(WaitTest, InThePassWhereTimeRunsOutEscStaysPending) {
  hb.microsPerClockRead = 30000;  // the first pass already sees the time over
  hb.PressKey(plat::kKeyEscape);
  hb.RequestQuit();
  shell.WaitOrClick(20, 1);
  EXPECT_TRUE(plat::AppTerminate());
  EXPECT_EQ(plat::KeyHit(plat::kKeyEscape), 1);
}

TEST_F(WaitTest, ThePassStopsAtTheFirstTestThatEndsIt) {
  hb.PressKey(plat::kKeyEscape);
  At(10, [](HeadlessBackend& b) { b.Click(1, 1); });
  hb.RequestQuit();
  shell.WaitOrClick(1000, 1);  // ended by the close request
  EXPECT_EQ(plat::KeyHit(plat::kKeyEscape), 1);
}

class SplashTest : public GameTest {};

TEST_F(SplashTest, FadesInOverFiftyFramesThenHoldsASecond) {
  std::filesystem::copy_file(QV_MEDIA_DIR "/data/splash.png", "data/splash.png");
  OpenGameWindow();
  std::vector<uint32_t> centre;
  std::vector<uint32_t> times;
  int before = hb.presentCount;
  hb.onPresent = [&](HeadlessBackend& b) {
    centre.push_back(b.Pixel(400, 300));
    times.push_back(b.NowMs());
  };
  uint32_t start = hb.NowMs();
  shell.ShowSplash();
  // One black frame, fifty fading frames, the final frame.
  ASSERT_EQ(hb.presentCount - before, 52);
  EXPECT_EQ(centre[0] & 0xFFFFFFu, 0u);
  // Brighter at every step, from black; the last fade frame is at full alpha already.
  for (size_t k = 1; k < 51; ++k)
    for (int shift : {0, 8, 16})
      ASSERT_LE((centre[k] >> shift) & 255, (centre[k + 1] >> shift) & 255) << k;
  EXPECT_NE(centre[1] & 0xFFFFFFu, centre[50] & 0xFFFFFFu);
  EXPECT_EQ(centre[50], centre[51]);
  // Fade frame k shows the splash at alpha k / 50 over black.
  ASSERT_GT(((centre[51] >> 16) & 255) + ((centre[51] >> 8) & 255) + (centre[51] & 255), 150u);
  for (size_t k = 1; k <= 50; ++k)
    for (int shift : {0, 8, 16}) {
      const double full = (centre[51] >> shift) & 255;
      EXPECT_NEAR(double((centre[k] >> shift) & 255), full * double(k) / 50.0, 1.5) << k;
    }
  EXPECT_GE(times[51] - times[1], 49u * 21u - 17u);  // fifty steps of more than 20 ms
  EXPECT_GE(hb.NowMs() - start, 1050u + 1000u);
  EXPECT_FLOAT_EQ(plat::GetAlpha(), 1.0f);
}

TEST_F(SplashTest, EscDuringTheFadeEndsTheHoldAndIsConsumed) {
  std::filesystem::copy_file(QV_MEDIA_DIR "/data/splash.png", "data/splash.png");
  OpenGameWindow();
  hb.onPresent = [&](HeadlessBackend& b) {
    if (b.presentCount == 20) {
      b.Click(5, 5);  // a click during the fade does not shorten the hold
      b.PressKey(plat::kKeyEscape);
    }
  };
  uint32_t start = hb.NowMs();
  shell.ShowSplash();
  EXPECT_LT(hb.NowMs() - start, 1300u);
  EXPECT_EQ(plat::KeyHit(plat::kKeyEscape), 0);
}

TEST_F(SplashTest, AMissingSplashIsSkipped) {
  OpenGameWindow();
  int before = hb.presentCount;
  uint32_t start = hb.NowMs();
  shell.ShowSplash();
  EXPECT_EQ(hb.presentCount - before, 1);  // the black frame only
  EXPECT_LT(hb.NowMs() - start, 50u);
}

class GraphicsTest : public GameTest {};

TEST_F(GraphicsTest, OnlyTheExactWordYesGivesFullScreen) {
  const std::pair<const char*, bool> cases[] = {
      {"yes", true}, {"Yes", false}, {"YES", false}, {"yes ", false}, {"no", false}, {"", false}};
  for (auto [word, fullscreen] : cases) {
    Shell.Fullscreen = word;
    shell.OpenGraphics();
    EXPECT_EQ(hb.fullscreen, fullscreen) << '"' << word << '"';
    EXPECT_EQ(plat::GetBlend(), plat::kBlendAlpha);
  }
}

TEST_F(GraphicsTest, FullScreenHoldsASecondThatEscEndsButAClickDoesNot) {
  Shell.Fullscreen = "yes";
  uint32_t start = hb.NowMs();
  shell.OpenGraphics();
  EXPECT_GT(hb.NowMs() - start, 1000u);

  hb.onPoll = [](HeadlessBackend& b) {
    static bool sent = false;
    if (!sent && b.presentCount >= 4) {
      sent = true;
      b.Click(3, 3);
    }
  };
  start = hb.NowMs();
  shell.OpenGraphics();
  EXPECT_GT(hb.NowMs() - start, 1000u);
  EXPECT_EQ(plat::MouseHit(plat::kMouseLeft), 1);  // the click waits for the next screen

  hb.onPoll = nullptr;
  hb.PressKey(plat::kKeyEscape);
  start = hb.NowMs();
  shell.OpenGraphics();
  EXPECT_LT(hb.NowMs() - start, 100u);
}

TEST_F(GraphicsTest, TheCaptionIsTheWindowTitle) {
  Shell.WindowTitle = "Quorvane";
  shell.OpenGraphics();
  EXPECT_EQ(hb.title, "Quorvane");
}

TEST_F(GraphicsTest, NoDisplayIsARunTimeError) {
  hb.failOpen = true;
  try {
    shell.OpenGraphics();
    FAIL() << "expected the program to end";
  } catch (const plat::ProgramEnd& end) {
    EXPECT_EQ(end.code, 255);
    EXPECT_NE(end.message.find("window"), std::string::npos);
  }
}

TEST_F(GraphicsTest, TheGameFontLoadsOnceAndIsSelectedAfterEveryOpening) {
  shell.OpenGraphics();
  EXPECT_EQ(plat::CurrentFont(), plat::DefaultFont());
  shell.UseGameFont();
  plat::FontPtr first = Shell.GameFont;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->pixelSize, 64);
  EXPECT_EQ(plat::CurrentFont(), first);
  shell.OpenGraphics();
  EXPECT_EQ(plat::CurrentFont(), plat::DefaultFont());
  shell.UseGameFont();
  EXPECT_EQ(Shell.GameFont, first);
  EXPECT_EQ(plat::CurrentFont(), first);
}

class MusicTest : public GameTest {
 protected:
  // Every file under the working folder, by path, with its bytes.
  static std::map<std::string, std::string> FolderFiles() {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator("."))
      if (e.is_regular_file()) files[e.path().generic_string()] = DiskBytes(e.path().string());
    return files;
  }
  // Half a second of the mix from the music's beginning; true when any sample is not silent.
  static bool MusicIsHeard() {
    plat::PlaySound(Shell.MusicSound, Shell.MusicChannel);  // keeps the channel's volume
    std::vector<int16_t> mix(2 * plat::kMixRate / 2);
    plat::MixAudio(mix.data(), plat::kMixRate / 2);
    return std::any_of(mix.begin(), mix.end(), [](int16_t s) { return s != 0; });
  }
};

TEST_F(MusicTest, QuittingFadesTheMusicAndEndsWithCodeZero) {
  struct Case {
    float volume;
    uint32_t minMs, maxMs;
  };
  // Files a careless quit could rewrite; the highscores are left out so that creating one
  // shows as well.
  WriteDisk("data/settings.dat", "stale\r\n");
  WriteDisk("data/savegame1.dat", "old save\r\n");
  Shell.CurrentPlayer = 1;
  Game.PlayerName = "Quitter";
  Shell.HighscoreScores[0] = 4321;
  const std::map<std::string, std::string> before = FolderFiles();
  // 25 ms steps: 51 at full volume, 26 at half, one when silent.
  for (Case c : {Case{10, 51 * 25, 51 * 27}, Case{5, 26 * 25, 26 * 27}, Case{0, 25, 30}}) {
    plat::StopAllChannels();
    Shell.MusicVolume = c.volume;
    shell.PlayMusic("incbin::data/sounds/music.ogg");
    ASSERT_NE(Shell.MusicSound, nullptr);
    EXPECT_TRUE(plat::ChannelPlaying(Shell.MusicChannel));
    EXPECT_EQ(MusicIsHeard(), c.volume > 0) << c.volume;
    uint32_t start = hb.NowMs();
    try {
      shell.QuitGame();
      FAIL();
    } catch (const plat::ProgramEnd& end) {
      EXPECT_EQ(end.code, 0);
      EXPECT_TRUE(end.message.empty());
    }
    uint32_t took = hb.NowMs() - start;
    EXPECT_GE(took, c.minMs) << c.volume;
    EXPECT_LE(took, c.maxMs) << c.volume;
    EXPECT_FALSE(MusicIsHeard()) << "the music channel is left above volume 0 at " << c.volume;
    EXPECT_EQ(FolderFiles(), before) << "quitting wrote a file at " << c.volume;
  }
}

TEST_F(MusicTest, EscShortensOnlyTheFadeStepItIsReadIn) {
  Shell.MusicVolume = 10;
  shell.PlayMusic("incbin::data/sounds/music.ogg");
  uint32_t start = hb.NowMs();
  EXPECT_THROW(shell.QuitGame(), plat::ProgramEnd);
  uint32_t full = hb.NowMs() - start;
  hb.PressKey(plat::kKeyEscape);
  start = hb.NowMs();
  EXPECT_THROW(shell.QuitGame(), plat::ProgramEnd);
  uint32_t shortened = hb.NowMs() - start;
  EXPECT_GE(full - shortened, 24u);
  EXPECT_LE(full - shortened, 28u);
}
