// The game brought up for benchmarks, as RunGame brings it up, on a headless backend that
// presents nothing.
#pragma once
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>

#include "builtin_files.h"
#include "game/game.h"
#include "platform/audio.h"
#include "platform/backend_headless.h"
#include "platform/input.h"
#include "platform/platform.h"
#include "shell/shell.h"

namespace bench {

// Thrown from a present to leave a screen that runs by itself.
struct StopScreen {};

// The headless backend without the copy of each presented frame; its clock can stand still.
class FrameBackend : public plat::HeadlessBackend {
 public:
  bool timeStands = false;
  void Present(const uint32_t*, int, int, const plat::FrameArea&) override {
    ++presentCount;
    if (onPresent) onPresent(*this);
  }
  uint32_t Millisecs() override { return timeStands ? NowMs() : HeadlessBackend::Millisecs(); }
  void Sleep(int ms) override {
    if (!timeStands) HeadlessBackend::Sleep(ms);
  }
};

inline std::string ProgramFolder() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : exe.parent_path().string();
}

// The game brought up as RunGame brings it up, in a scratch folder with a player "Kim" in slot 1
// and the built program's logo.
class World {
 public:
  World() {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd)) oldCwd_ = cwd;
    const std::string logo = ProgramFolder() + "/data/logo.png";
    char tmpl[] = "/tmp/quorvane-bench-XXXXXX";
    if (mkdtemp(tmpl)) dir_ = tmpl;
    if (dir_.empty() || chdir(dir_.c_str()) != 0) return;
    std::filesystem::create_directory("data");
    std::error_code ec;
    std::filesystem::copy_file(logo, "data/logo.png", ec);

    plat::UseBackend(&hb);
    plat::InitPlatform();
    plat::ResetInput();
    RegisterBuiltinFiles();
    Shell = ShellData{};
    InitShellModule();
    plat::StopAllChannels();
    Game = GameData{};
    CreateGameTables();
    ShellInstance = &shell;
    GameInstance = &game;
    shell.LoadButtons();
    shell.OpenGraphics();
    shell.UseGameFont();
    game.LoadGameData();
    game.LoadSoundEffects();

    game.StartNewGame();
    Game.PlayerName = "Kim";
    Game.Score = 1275;
    game.SaveGame(1);
    Shell.CurrentPlayer = 1;
    hb.MoveMouse(795, 5);  // on no button
  }
  ~World() {
    hb.onPresent = nullptr;
    hb.onPoll = nullptr;
    plat::ShutdownPlatform();
    plat::UseBackend(nullptr);
    if (!oldCwd_.empty() && chdir(oldCwd_.c_str()) != 0) return;
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  FrameBackend hb;
  GameShell shell;
  PuzzleGame game;

 private:
  std::string oldCwd_, dir_;
};

}  // namespace bench
