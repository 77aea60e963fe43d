// A fixture for the shell and the game: the headless backend, the built-in files, a fresh
// working folder with an empty data/ in it, and the shell and game modules reset.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "builtin_files.h"
#include "platform/audio.h"
#include "platform/canvas.h"
#include "platform/files.h"
#include "platform/input.h"
#include "game/game.h"
#include "headless_fixture.h"
#include "shell/shell.h"

class GameTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    oldCwd_ = cwd;
    char tmpl[] = "/tmp/quorvane-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    std::filesystem::create_directory("data");
    RegisterBuiltinFiles();
    plat::ResetFileFailures();
    Shell = ShellData{};
    InitShellModule();
    plat::StopAllChannels();
    Game = GameData{};
    CreateGameTables();
    ShellInstance = &shell;
    GameInstance = &game;
    // Every frame is drawn by both routes of the renderer and compared at its end.
    plat::SetRenderRoute(plat::kRouteChecked);
  }
  void TearDown() override {
    const plat::RouteCheck& check = plat::RouteCheckResult();
    EXPECT_EQ(check.pixelsDiffering, 0)
        << "the fast route's frames differ from the plain route's, first in frame "
        << check.firstDifferingFrame << " (by up to " << check.maxDifference << ")";
    EXPECT_EQ(check.pixelsChangedOutside, 0)
        << "frames changed outside the area sent, first in present " << check.firstAreaMissing;
    plat::SetRenderRoute(plat::kRouteFast);
    plat::ResetFileFailures();
    plat::ReleaseLock();
    if (!oldCwd_.empty()) {
      EXPECT_EQ(chdir(oldCwd_.c_str()), 0);
    }
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
    HeadlessTest::TearDown();
  }

  static void WriteDisk(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string DiskBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Player 1 saved from a new game that `fill` makes theirs, and chosen in the settings (both
  // volumes at 0).
  void SaveChosenPlayer(const std::function<void()>& fill) {
    WriteDisk("data/settings.dat", "0\r\n0\r\nno\r\n1\r\n");
    game.StartNewGame();
    fill();
    game.SaveGame(1);
  }
  // A click in the middle of a row of the button table (a picture's item zone, say).
  static void ClickZone(plat::HeadlessBackend& b, int row) {
    b.Click((Shell.ButtonX1[row] + Shell.ButtonX2[row]) / 2,
            (Shell.ButtonY1[row] + Shell.ButtonY2[row]) / 2);
  }
  // Line n (from 1) of a slot's save file, or empty text.
  static Text SaveLine(int slot, int line) {
    plat::StreamPtr in = plat::OpenRead(SaveGamePath(slot));
    Text text;
    for (int i = 0; in && i < line; ++i) text = plat::ReadLine(*in);
    return text;
  }
  // Runs the whole game from start-up until it ends; returns the exit code. Script the player
  // through hb.onPresent / hb.onPoll first.
  int RunWholeGame() {
    try {
      RunGame();
    } catch (const plat::ProgramEnd& end) {
      return end.code;
    }
    return -1;
  }
  // A scripted player for the whole game: each step is taken at the first presented frame at
  // which its `when` holds; on the frames before, `meanwhile` (when given) acts instead.
  struct Step {
    std::function<bool(plat::HeadlessBackend&)> when;
    std::function<void(plat::HeadlessBackend&)> act;
    std::function<void(plat::HeadlessBackend&)> meanwhile = nullptr;
  };
  // Runs the whole game with the steps in order; returns its exit code and leaves in
  // `stepsTaken` how many steps were taken. A game that runs away from its script (a screen
  // that never lets the player on, or never ends) is stopped after `runawayFrames` frames
  // and returns kRunaway.
  int PlayWholeGame(std::vector<Step> steps) {
    stepsTaken = 0;
    const int firstFrame = hb.presentCount;
    hb.onPresent = [&, firstFrame](plat::HeadlessBackend& b) {
      if (b.presentCount - firstFrame > runawayFrames) throw plat::ProgramEnd{kRunaway, "runaway"};
      if (stepsTaken >= steps.size()) return;
      Step& step = steps[stepsTaken];
      if (step.when(b)) {
        ++stepsTaken;
        step.act(b);
      } else if (step.meanwhile) {
        step.meanwhile(b);
      }
    };
    const int code = RunWholeGame();
    hb.onPresent = nullptr;
    return code;
  }
  size_t stepsTaken = 0;
  int runawayFrames = 5000;
  static constexpr int kRunaway = -2;

 public:  // the scripted player's steps, also for case tables outside the tests
  // Where the scripted player clicks on the title and in the album.
  static void ClickPlayGame(plat::HeadlessBackend& b) { b.Click(400, 415); }
  static void ClickExit(plat::HeadlessBackend& b) { b.Click(600, 490); }
  static void ClickSaveExit(plat::HeadlessBackend& b) { b.Click(670, 570); }
  static void ClickContinueGame(plat::HeadlessBackend& b) { b.Click(400, 230); }
  static void PressEsc(plat::HeadlessBackend& b) { b.PressKey(plat::kKeyEscape); }
  static void PressEnter(plat::HeadlessBackend& b) { b.PressKey(plat::kKeyEnter); }
  static void Nothing(plat::HeadlessBackend&) {}
  static bool Always(plat::HeadlessBackend&) { return true; }
  static bool Waiting(plat::HeadlessBackend&) { return Game.GameState == "wait"; }
  // Lines of picture p in a save: ItemsLeft, then its five ItemFound.
  static int ItemsLeftLine(int p) { return 8 + 6 * p; }

 protected:
  // Album photo i is drawn at (kPhotoX[i], kPhotoY[i]), 150x130.
  static constexpr int kPhotoX[10] = {125, 325, 525, 25, 225, 425, 625, 125, 325, 525};
  static constexpr int kPhotoY[10] = {85, 85, 85, 240, 240, 240, 240, 395, 395, 395};
  static void ClickPhoto(plat::HeadlessBackend& b, int i) {
    b.Click(kPhotoX[i] + 70, kPhotoY[i] + 60);
  }
  // The ten photo frames in place: each frame's corner white or gold, its shadow's black.
  static bool LooksLikeAlbum(const std::vector<uint32_t>& f) {
    auto at = [&](int x, int y) { return f[size_t(y) * plat::kFrameWidth + x]; };
    for (int i = 0; i < 10; ++i) {
      const uint32_t corner = at(kPhotoX[i] - 3, kPhotoY[i] - 3);
      if (corner != 0xFFFFFFFFu && corner != 0xFFDCC864u) return false;
      if (at(kPhotoX[i] + 155, kPhotoY[i] + 135) != 0xFF000000u) return false;
    }
    return true;
  }
  static bool InAlbum(plat::HeadlessBackend& b) { return LooksLikeAlbum(b.lastFrame); }
  // The menu-like screens stand on the plain background; the title has its own picture.
  static bool OnBackground(const std::vector<uint32_t>& frame) {
    const size_t at = 5 * plat::kFrameWidth + 5;
    return (frame[at] & 0xFFFFFFu) == (Shell.BackgroundImage->Pixels()[at] & 0xFFFFFFu);
  }
  static bool OnTitle(plat::HeadlessBackend& b) {
    return Waiting(b) && !OnBackground(b.lastFrame) && !InAlbum(b);
  }
  // While PLAY GAME is handled: the new-or-continue prompt, or the first player's name entry.
  static bool OnPlayGameScreen(plat::HeadlessBackend& b) {
    return Game.GameState == "play game" && OnBackground(b.lastFrame);
  }

  // `step`, with a player who, on every frame until it is taken, types `name` one character a
  // frame into a name entry that is open from the first of those frames, then presses Enter.
  Step TypingName(const std::string& name, Step step) {
    typedSoFar = 0;
    nameLength = name.size();
    step.meanwhile = [this, name](plat::HeadlessBackend& b) {
      if (typedSoFar < name.size()) b.TypeText(name.substr(typedSoFar, 1));
      if (typedSoFar == name.size()) b.PressKey(plat::kKeyEnter);
      ++typedSoFar;
    };
    return step;
  }
  bool NameTyped() const { return typedSoFar > nameLength; }
  size_t typedSoFar = 0, nameLength = 0;

  // Whether `ch` plays at `volume`: the click sound played on it and on a fresh channel set to
  // that volume mixes to the same samples. Stops every channel.
  static bool PlaysAt(const plat::ChannelPtr& ch, float volume) {
    constexpr int kFrames = 3000;
    plat::StopAllChannels();
    std::vector<int16_t> heard(2 * kFrames), expected(2 * kFrames);
    plat::PlaySound(Game.Sounds[kFxKlick], ch);
    plat::MixAudio(heard.data(), kFrames);
    plat::StopAllChannels();
    plat::ChannelPtr ref = plat::AllocChannel();
    plat::SetChannelVolume(ref, volume);
    plat::PlaySound(Game.Sounds[kFxKlick], ref);
    plat::MixAudio(expected.data(), kFrames);
    plat::StopAllChannels();
    return heard == expected;
  }

  // Opens the window as the game does, with the game font.
  void OpenGameWindow() {
    shell.OpenGraphics();
    shell.UseGameFont();
  }

  GameShell shell;
  PuzzleGame game;

 private:
  std::string oldCwd_;
  std::string dir_;
};
