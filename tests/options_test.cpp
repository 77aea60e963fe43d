// The options screen: volumes, the display switch, leaving and the settings file; and a real
// switch of the display through SDL's offscreen driver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "screen_fixture.h"
#include "platform/audio.h"
#include "platform/backend.h"
#include "platform/canvas.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/platform.h"

using plat::HeadlessBackend;

namespace {

struct Point {
  int x, y;
};
// Each constant is a button's centre on the options screen, for example music minus at (310, 205)
// inside its box from (285, 185) to (335, 225) that OptionsFrame draws.
constexpr Point kMusicDown{310, 205}, kMusicUp{690, 205};
constexpr Point kFxDown{310, 335}, kFxUp{690, 335};
constexpr Point kSwitch{625, 460}, kOk{675, 540};

using Frame = std::vector<uint32_t>;

// Copies the canvas's pixels into a vector of their own, so that later drawing into the canvas
// leaves the copy as it was.
Frame CurrentFrame() {
  const uint32_t* p = plat::FramePixels();
  return Frame(p, p + plat::kFrameWidth * plat::kFrameHeight);
}

// The options frame as it must look, drawn into the canvas; `hovered` names the highlighted
// button's row.
Frame OptionsFrame(GameShell& shell, const std::string& hovered, int musicStars, int fxStars) {
  // Draws over whatever the canvas holds, so it is called only after the screen under test has
  // finished and its frames are kept.
  plat::Cls();
  plat::DrawImage(*Shell.BackgroundImage, 0, 0);
  shell.DrawTextScaled("c", 400, 30, "GAME OPTIONS", 64, 140, 100, 0, 0, 0, 0, 0);
  shell.DrawTextScaled("0", 100, 130, "MUSIC VOLUME", 48, 0, 0, 0, 0, 0, 0, 0);
  shell.DrawTextScaled("0", 100, 260, "FX VOLUME", 48, 0, 0, 0, 0, 0, 0, 0);
  shell.DrawTextScaled("0", 100, 390, "FULLSCREEN/WINDOWED", 48, 0, 0, 0, 0, 0, 0, 0);
  struct B {
    int x1, y1, x2, y2;
    const char *label, *row;
  };
  // The row strings are the names the screen gives its buttons, and the one equal to `hovered` is
  // drawn highlighted.
  const B buttons[] = {
      {285, 185, 335, 225, "-", "musicvolumedown"},
      {665, 185, 715, 225, "+", "musicvolumeup"},
      {285, 315, 335, 355, "-", "soundvolumedown"},
      {665, 315, 715, 355, "+", "soundvolumeup"},
      {535, 435, 715, 485, "SWITCH", "switchfullscreen"},
      {635, 515, 715, 565, "OK", "ok"},
  };
  for (const B& b : buttons)
    shell.DrawButton(b.x1, b.y1, b.x2, b.y2, b.label, 48, 70, 50, 0, hovered == b.row ? 1 : 0);
  // One star more than the volume: volume 3 gives stars at x = 340, 370, 400 and 430.
  for (int i = 0; i < musicStars; ++i)
    shell.DrawTextScaled("0", 340 + 30 * i, 185, "*", 48, 0, 0, 0, 0, 0, 0, 0);
  for (int i = 0; i < fxStars; ++i)
    shell.DrawTextScaled("0", 340 + 30 * i, 315, "*", 48, 0, 0, 0, 0, 0, 0, 0);
  return CurrentFrame();
}

}  // namespace

class OptionsTest : public ScreenTest {
 protected:
  // The player number 2 set here comes back as the settings file's fourth line in the expected
  // file contents below.
  void SetUp() override {
    ScreenTest::SetUp();
    Shell.MusicChannel = plat::AllocChannel();
    Shell.Fullscreen = "no";
    Shell.CurrentPlayer = 2;
    // The volume probe below needs a click sound that is not silent.
    plat::SetChannelVolume(Game.Channels[kFxKlick], 1);
    // Channel volume 1 must not read as 0.5, otherwise a volume set later could not be told apart
    // from the one set here.
    ASSERT_FALSE(PlaysAt(Game.Channels[kFxKlick], 0.5f));
  }

  using ScreenTest::ClickAt;
  // The using declaration keeps the base class's ClickAt(x, y) visible next to this overload,
  // which would otherwise hide it.
  void ClickAt(Point p) { ClickAt(p.x, p.y); }
  void Esc() {
    Then([=] { hb.PressKey(plat::kKeyEscape); });
  }

  void RunOptions() {
    // Each screen left by OK, Esc or the close box must leave the game state at "ok".
    RunScripted([&] { game.RunOptionsScreen(); }, "the options screen");
    EXPECT_EQ(Game.GameState, "ok");
  }

  // True only when every one of the ChannelCount effect channels plays at `volume`; the first one
  // that does not ends the check.
  static bool AllEffectChannelsAt(float volume) {
    for (int k = 0; k < ChannelCount; ++k)
      if (!PlaysAt(Game.Channels[k], volume)) return false;
    return true;
  }
  static void SetAllEffectChannels(float volume) {
    for (int k = 0; k < ChannelCount; ++k) plat::SetChannelVolume(Game.Channels[k], volume);
  }
};

TEST_F(OptionsTest, DrawsTheTextsButtonsAndStarsAfterTheFramesClicks) {
  Shell.MusicVolume = 3;
  Shell.FxVolume = 10;
  // The pointer rests on music plus before the screen starts, so the first frame already shows
  // that button highlighted.
  hb.MoveMouse(kMusicUp.x, kMusicUp.y);
  Frame first, clicked;
  Then([&] {
    first = hb.lastFrame;
    hb.Click(kMusicUp.x, kMusicUp.y);
  });
  Then([&] {
    clicked = hb.lastFrame;
    hb.PressKey(plat::kKeyEscape);
  });
  RunOptions();
  // Volumes 3 and 10 show as 4 and 11 stars; the clicked frame shows 5 music stars because the
  // click is read before that frame is drawn.
  EXPECT_TRUE(first == OptionsFrame(shell, "musicvolumeup", 4, 11));
  EXPECT_TRUE(clicked == OptionsFrame(shell, "musicvolumeup", 5, 11));
}

TEST_F(OptionsTest, AClickActsWhereItWasPressedWhileTheHighlightFollowsThePointer) {
  Shell.MusicVolume = 3;
  Shell.FxVolume = 10;
  Frame afterPlus;
  // The press is on music plus and the pointer is on OK by the next frame, so the volume goes up
  // while OK is the highlighted button.
  ClickMovingOn(kMusicUp.x, kMusicUp.y, kOk.x, kOk.y);
  Then([&] {
    afterPlus = hb.lastFrame;
    hb.Click(kOk.x, kOk.y);
    hb.MoveMouse(kMusicDown.x, kMusicDown.y);
  });
  RunOptions();
  EXPECT_TRUE(afterPlus == OptionsFrame(shell, "ok", 5, 11));
  EXPECT_EQ(Shell.MusicVolume, 4);
  // The click sound is played in frames 2 and 3, once for each click.
  EXPECT_EQ(klickFrames, (std::vector<int>{2, 3}));
}

TEST_F(OptionsTest, VolumeButtonsStepByOneWithinZeroToTenAndAlwaysClick) {
  struct Case {
    const char* what;
    Point button;
    float music, fx;  // before
    float musicAfter, fxAfter;
  };
  // Out-of-range volumes are first brought to 0..10 and then stepped: 15 with minus gives 9, and
  // -4 with plus gives 1.
  const Case cases[] = {
      {"music - at 0", kMusicDown, 0, 5, 0, 5},
      {"music + at 10", kMusicUp, 10, 5, 10, 5},
      {"music -", kMusicDown, 6, 5, 5, 5},
      {"music + from above 10", kMusicUp, 15, 5, 10, 5},
      {"music - from above 10 starts from 10", kMusicDown, 15, 5, 9, 5},
      {"music + from below 0 starts from 0", kMusicUp, -4, 5, 1, 5},
      {"fx - at 0", kFxDown, 5, 0, 5, 0},
      {"fx + at 10", kFxUp, 5, 10, 5, 10},
      {"fx +", kFxUp, 5, 3, 5, 4},
      {"fx - from above 10 starts from 10", kFxDown, 5, 12, 5, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plat::ResetInput();
    Shell.MusicVolume = c.music;
    Shell.FxVolume = c.fx;
    // Set to 1, the channels show whether the button set them to fxAfter / 10, because values such
    // as 0.5 differ from 1.
    SetAllEffectChannels(1);  // so that setting them shows
    ClickAt(c.button);
    Esc();
    RunOptions();
    EXPECT_EQ(Shell.MusicVolume, c.musicAfter);
    EXPECT_EQ(Shell.FxVolume, c.fxAfter);
    EXPECT_EQ(klickFrames, std::vector<int>{2});
    EXPECT_TRUE(PlaysAt(Shell.MusicChannel, c.musicAfter / 10));
    // Both effects buttons lie at y = 335, so the y alone tells them apart from the music buttons.
    bool fxButton = c.button.y == kFxDown.y;
    // Only an effects button sets the ten channels, even when the value stays.
    EXPECT_TRUE(AllEffectChannelsAt(fxButton ? c.fxAfter / 10 : 1));
    // The file holds music, effects, the display choice and the player, each line ending in CR LF,
    // with the volumes written as whole numbers.
    EXPECT_EQ(DiskBytes(kSettingsFile), plat::IntToText((long long)c.musicAfter) + "\r\n" +
                                            plat::IntToText((long long)c.fxAfter) +
                                            "\r\nno\r\n2\r\n");
  }
}

TEST_F(OptionsTest, SeveralPressesInOneFrameCountAsOneClick) {
  Shell.MusicVolume = 5;
  Shell.FxVolume = 5;
  Then([&] {
    hb.Click(kMusicUp.x, kMusicUp.y);
    hb.Click(kMusicUp.x, kMusicUp.y);
    hb.Click(kMusicUp.x, kMusicUp.y);
  });
  // This empty frame checks that the other two presses were not counted in a later frame either.
  Then([] {});  // the flush took the other presses with it
  Esc();
  RunOptions();
  EXPECT_EQ(Shell.MusicVolume, 6);
  EXPECT_EQ(klickFrames, std::vector<int>{2});
}

TEST_F(OptionsTest, VolumesFromTheFileAreShownAndPlayedWithinZeroToTenAndKeptInTheFile) {
  struct Case {
    const char *music, *fx;  // lines of the settings file
    int musicStars, fxStars;
  };
  // Loaded values are clamped: "15" gives 10 and 11 stars, "-3" gives 0 and 1 star, and the
  // extreme int values clamp the same way.
  const Case cases[] = {
      {"15", "-3", 11, 1},
      {"-1", "0", 1, 1},
      {"3", "10", 4, 11},
      {"2147483647", "40", 11, 11},
      {"99", "-2147483648", 11, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.music << " / " << c.fx);
    plat::ResetInput();
    const std::string file = std::string(c.music) + "\r\n" + c.fx + "\r\nno\r\n2\r\n";
    WriteDisk(kSettingsFile, file);
    shell.LoadSettings();
    // Setting 0.5 first means the music volume checked below can only have come from entering the
    // screen.
    plat::SetChannelVolume(Shell.MusicChannel, 0.5f);
    Frame shown;
    Then([&] {
      shown = hb.lastFrame;
      hb.PressKey(plat::kKeyEscape);
    });
    RunOptions();
    // Entering the screen alone applies the music volume, at most the music's own level.
    EXPECT_TRUE(PlaysAt(Shell.MusicChannel, float(c.musicStars - 1) / 10));
    EXPECT_TRUE(shown == OptionsFrame(shell, "", c.musicStars, c.fxStars));
    EXPECT_EQ(Shell.MusicVolume, c.musicStars - 1);
    EXPECT_EQ(Shell.FxVolume, c.fxStars - 1);
    // Left without a change: the file keeps its own values.
    EXPECT_EQ(DiskBytes(kSettingsFile), file);
  }
}

TEST_F(OptionsTest, EscAndTheCloseBoxLeaveLikeOkWithoutTheClickAndAreConsumed) {
  struct Case {
    const char* what;
    bool ok, close, esc;
  };
  // In the last case the close box ends the screen first, so the Esc press is still unread
  // afterwards.
  const Case cases[] = {
      {"OK", true, false, false},
      {"close box", false, true, false},
      {"Esc", false, false, true},
      {"close box and Esc: Esc stays pending", false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plat::ResetInput();
    WriteDisk(kSettingsFile, "1\r\n1\r\nno\r\n1\r\n");
    Shell.MusicVolume = 4;
    Shell.FxVolume = 9;
    Then([&] {
      if (c.ok) hb.Click(kOk.x, kOk.y);
      if (c.close) hb.RequestQuit();
      if (c.esc) hb.PressKey(plat::kKeyEscape);
    });
    RunOptions();
    // The screen leaves after two presented frames, the second being the one that read the input.
    EXPECT_EQ(presented, 2);
    EXPECT_EQ(klickFrames, c.ok ? std::vector<int>{2} : std::vector<int>{});
    // Every way of leaving writes the current volumes and player over the file's 1, 1 and 1.
    EXPECT_EQ(DiskBytes(kSettingsFile), "4\r\n9\r\nno\r\n2\r\n");
    // The close request is consumed by the screen, so it does not go on to end the whole program.
    EXPECT_FALSE(plat::AppTerminate());
    EXPECT_EQ(plat::KeyHit(plat::kKeyEscape), c.close && c.esc ? 1 : 0);
  }
}

TEST_F(OptionsTest, SwitchWithEscOrCloseInTheSameFrameWritesTheChoiceWithoutReopening) {
  for (bool close : {false, true}) {
    SCOPED_TRACE(close ? "close box" : "Esc");
    plat::ResetInput();
    Shell.MusicVolume = 5;
    Shell.FxVolume = 5;
    Shell.Fullscreen = "no";
    int opened = hb.openCount;
    Then([&] {
      hb.Click(kSwitch.x, kSwitch.y);
      if (close)
        hb.RequestQuit();
      else
        hb.PressKey(plat::kKeyEscape);
    });
    RunOptions();
    // The choice flips to "yes" and is saved, but the screen leaves without opening the display
    // again.
    EXPECT_EQ(hb.openCount, opened);
    EXPECT_FALSE(hb.fullscreen);
    EXPECT_EQ(Shell.Fullscreen, "yes");
    EXPECT_EQ(DiskBytes(kSettingsFile), "5\r\n5\r\nyes\r\n2\r\n");
    EXPECT_EQ(klickFrames, std::vector<int>{2});
  }
}

TEST_F(OptionsTest, SwitchReopensTheDisplayKeepsTheVolumesAndWritesOnlyOnOk) {
  Shell.MusicVolume = 5;
  Shell.FxVolume = 5;
  // Because "maybe" counts as windowed, the switch goes to full screen.
  Shell.Fullscreen = "maybe";  // anything but "yes" is a window
  WriteDisk(kSettingsFile, "5\r\n5\r\nmaybe\r\n2\r\n");
  int opened = hb.openCount;
  Frame beforeSwitch, afterSwitch;
  std::string fileAfterSwitch;
  bool fullscreenAfterSwitch = false;
  ClickAt(kMusicUp);
  Then([&] { hb.MoveMouse(kSwitch.x, kSwitch.y); });
  Then([&] {
    beforeSwitch = hb.lastFrame;
    hb.Click(kSwitch.x, kSwitch.y);
  });
  // Four frames pass from the click to the first frame the new display draws normally.
  Then([] {});  // the frame that read the click, still on the old display
  Then([] {});  // the reopened display's own two black frames
  Then([] {});
  Then([&] {
    afterSwitch = hb.lastFrame;
    fileAfterSwitch = DiskBytes(kSettingsFile);
    fullscreenAfterSwitch = hb.fullscreen;
    hb.Click(kOk.x, kOk.y);
  });
  RunOptions();
  EXPECT_EQ(hb.openCount, opened + 1);
  EXPECT_TRUE(fullscreenAfterSwitch);
  // The file written before the switch stays unchanged until OK is clicked.
  EXPECT_EQ(fileAfterSwitch, "5\r\n5\r\nmaybe\r\n2\r\n");
  // The new pass draws as before, the game font and all, with the volume changed so far.
  EXPECT_TRUE(afterSwitch == beforeSwitch);
  // The earlier plus click raised music from 5 to 6 (7 stars), which the frame after the reopening
  // still shows.
  EXPECT_TRUE(afterSwitch == OptionsFrame(shell, "switchfullscreen", 7, 6));
  EXPECT_EQ(Shell.MusicVolume, 6);
  EXPECT_EQ(DiskBytes(kSettingsFile), "6\r\n5\r\nyes\r\n2\r\n");
}

// ---- the real display ------------------------------------------------------------------------

namespace {

// Sets an environment variable for its own lifetime and then restores the old value, or removes
// the variable if it had none before.
struct EnvironmentOverride {
  EnvironmentOverride(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    hadOld_ = old != nullptr;
    // The value is copied into a std::string because setenv may change the storage that getenv's
    // pointer refers to.
    if (old) old_ = old;
    setenv(name, value, 1);
  }
  ~EnvironmentOverride() {
    if (hadOld_)
      setenv(name_, old_.c_str(), 1);
    else
      unsetenv(name_);
  }
  const char* name_;
  bool hadOld_ = false;
  std::string old_;
};

// Forwards everything to the SDL backend and lets the test act after each present, as the
// headless backend's onPresent does.
class ScriptedSdl : public plat::Backend {
 public:
  explicit ScriptedSdl(plat::Backend& sdl) : sdl_(sdl) {}
  std::function<void(int)> onPresent;
  int presents = 0;

  void Init() override { sdl_.Init(); }
  void Shutdown() override { sdl_.Shutdown(); }
  bool OpenWindow(int w, int h, bool fs, const std::string& title) override {
    return sdl_.OpenWindow(w, h, fs, title);
  }
  void CloseWindow() override { sdl_.CloseWindow(); }
  const std::string& error() const override { return sdl_.error(); }
  // The test's callback runs after SDL has presented the frame, receiving the count of frames
  // presented so far.
  void Present(const uint32_t* pixels, int w, int h, const plat::FrameArea& changed) override {
    sdl_.Present(pixels, w, h, changed);
    ++presents;
    if (onPresent) onPresent(presents);
  }
  void SetPointerVisible(bool visible) override { sdl_.SetPointerVisible(visible); }
  void PumpEvents() override { sdl_.PumpEvents(); }
  void WaitEvents(int ms) override { sdl_.WaitEvents(ms); }
  uint32_t Millisecs() override { return sdl_.Millisecs(); }
  void Sleep(int ms) override { sdl_.Sleep(ms); }

 private:
  plat::Backend& sdl_;
};

}  // namespace

TEST_F(OptionsTest, ARealSwitchToFullScreenAndBackKeepsTheScreenDrawing) {
  // Leave the headless backend for SDL's offscreen video and dummy audio; the environment is
  // put back afterwards for the tests and programs that follow.
  plat::ShutdownPlatform();
  EnvironmentOverride video("SDL_VIDEODRIVER", "offscreen");
  EnvironmentOverride audio("SDL_AUDIODRIVER", "dummy");
  plat::UseSdlBackend();
  // The wrapper is put between the platform and the SDL backend, so that every present passes
  // through the test's callback.
  ScriptedSdl sdl(plat::CurrentBackend());
  plat::UseBackend(&sdl);
  plat::InitPlatform();
  plat::ResetInput();
  Shell.Fullscreen = "no";
  Shell.MusicVolume = 5;
  Shell.FxVolume = 5;
  shell.OpenGraphics();
  shell.UseGameFont();
  ASSERT_TRUE(plat::DisplayOpen());

  // Input goes straight into the input module, as the backend's events would.
  auto click = [](Point p) {
    plat::PostMouseMove(p.x, p.y);
    plat::PostMouseButton(plat::kMouseLeft, true);
    plat::PostMouseButton(plat::kMouseLeft, false);
  };
  std::vector<Frame> before, after;  // frames with the pointer resting on SWITCH
  std::vector<bool> fullscreenAt;
  int phase = 0;  // 0: window, 1: full screen, 2: window again
  int sincePhase = 0;
  // `sincePhase` counts the frames presented in each phase: frame 1 moves the pointer, frame 3
  // shows the highlight and clicks, and frame 4 reads that click.
  sdl.onPresent = [&](int) {
    ++sincePhase;
    if (sincePhase == 1) plat::PostMouseMove(kSwitch.x, kSwitch.y);
    if (sincePhase == 3) {
      // This frame shows SWITCH highlighted, on the display of this phase.
      (phase == 0 ? before : after).push_back(CurrentFrame());
      fullscreenAt.push_back(plat::DisplayFullscreen());
      if (phase < 2)
        click(kSwitch);
      else
        click(kOk);
    }
    if (sincePhase == 4 && phase < 2) {
      ++phase;
      // Starting from -2, the two black frames of the reopened display bring the count back to 0,
      // so the next frame is again frame 1 of the new phase.
      sincePhase = -2;  // the reopened display presents two black frames first
    }
    // After 60 presented frames the thrown error ends the screen, and the catch below reports it
    // as a failed test.
    if (sdl.presents > 60) throw std::runtime_error("the options screen did not end");
  };
  try {
    game.RunOptionsScreen();
  } catch (const std::runtime_error& e) {
    ADD_FAILURE() << e.what();
  }
  sdl.onPresent = nullptr;
  // The phases are windowed, then full screen, then windowed again; each phase captures the frame
  // with SWITCH highlighted.
  EXPECT_EQ(fullscreenAt, (std::vector<bool>{false, true, false}));
  ASSERT_EQ(before.size(), 1u);
  ASSERT_EQ(after.size(), 2u);
  EXPECT_TRUE(after[0] == before[0]);
  EXPECT_TRUE(after[1] == before[0]);
  EXPECT_TRUE(before[0] == OptionsFrame(shell, "switchfullscreen", 6, 6));
  // Two switches bring the choice back to "no", and OK writes the file with the volumes unchanged.
  EXPECT_EQ(DiskBytes(kSettingsFile), "5\r\n5\r\nno\r\n2\r\n");

  // The platform is brought back up on the headless backend for the tests that follow, before
  // `sdl` and the environment overrides go out of scope.
  plat::ShutdownPlatform();
  plat::UseBackend(&hb);
  plat::InitPlatform();
}
