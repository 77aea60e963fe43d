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
    plat::SetRenderRoute(plat::kRouteFast);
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
  // `stepsTaken` how many steps were taken.
  int PlayWholeGame(std::vector<Step> steps) {
    stepsTaken = 0;
    hb.onPresent = [&](plat::HeadlessBackend& b) {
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

  // Where the scripted player clicks on the title and in the album.
  static void ClickPlayGame(plat::HeadlessBackend& b) { b.Click(400, 415); }
  static void ClickExit(plat::HeadlessBackend& b) { b.Click(600, 490); }
  static void ClickSaveExit(plat::HeadlessBackend& b) { b.Click(670, 570); }
  static void ClickContinueGame(plat::HeadlessBackend& b) { b.Click(400, 230); }
  static void PressEsc(plat::HeadlessBackend& b) { b.PressKey(plat::kKeyEscape); }
  static bool Waiting(plat::HeadlessBackend&) { return Game.GameState == "wait"; }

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
