// The menu-like screens on the headless backend, presenting nothing to a display: frames of the
// name entry, and a change of player from the title (the title's frame, the player menu opened
// from inside it and left with SELECT, and the title's frame finished afterwards).
#include <benchmark/benchmark.h>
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

namespace {

struct StopScreen {};

// A fresh data folder with two players, the shell and the game ready on the headless backend.
class MenuBench {
 public:
  MenuBench() {
    if (!getcwd(cwd_, sizeof cwd_)) return;
    char tmpl[] = "/tmp/quorvane-bench-XXXXXX";
    if (!mkdtemp(tmpl)) return;
    dir_ = tmpl;
    if (chdir(tmpl) != 0) return;
    std::filesystem::create_directory("data");
    plat::UseBackend(&hb);
    RegisterBuiltinFiles();
    Shell = ShellData{};
    InitShellModule();
    Game = GameData{};
    CreateGameTables();
    ShellInstance = &shell;
    GameInstance = &game;
    shell.LoadButtons();
    shell.OpenGraphics();
    shell.UseGameFont();
    game.LoadSoundEffects();
    for (int slot = 1; slot <= 2; ++slot) {
      game.StartNewGame();
      Game.PlayerName = "P" + std::to_string(slot);
      game.SaveGame(slot);
    }
    Shell.CurrentPlayer = 1;
    ok_ = true;
  }
  ~MenuBench() {
    hb.onPresent = nullptr;
    plat::StopAllChannels();
    plat::ShutdownPlatform();
    plat::UseBackend(nullptr);
    if (chdir(cwd_) != 0) return;
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  bool ok() const { return ok_; }

  plat::HeadlessBackend hb;
  GameShell shell;
  PuzzleGame game;

 private:
  char cwd_[PATH_MAX] = {};
  std::string dir_;
  bool ok_ = false;
};

void BM_NameEntryFrame(benchmark::State& state) {
  constexpr int kFrames = 30;
  MenuBench bench;
  if (!bench.ok()) return state.SkipWithError("no bench folder");
  int frame = 0;
  bench.hb.onPresent = [&](plat::HeadlessBackend& b) {
    if (++frame % 3 == 0) b.TypeText("a\b");
    if (frame % kFrames == 0) b.PressKey(plat::kKeyEnter);
  };
  for (auto _ : state) benchmark::DoNotOptimize(bench.shell.EnterPlayerName("Ann"));
  state.counters["per_frame"] = benchmark::Counter(
      kFrames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_NameEntryFrame)->Unit(benchmark::kMillisecond);

void BM_ChangePlayerFromTheTitle(benchmark::State& state) {
  MenuBench bench;
  if (!bench.ok()) return state.SkipWithError("no bench folder");
  int frame = 0;
  bench.hb.onPresent = [&](plat::HeadlessBackend& b) {
    ++frame;
    if (frame == 1) b.Click(400, 90);   // the change-player line: the menu opens
    if (frame == 2) b.Click(200, 545);  // SELECT in the menu's first frame
    if (frame == 4) b.PressKey(plat::kKeyEscape);  // the title, finished, then left
  };
  for (auto _ : state) {
    frame = 0;
    bench.game.RunTitleScreen();
  }
}
BENCHMARK(BM_ChangePlayerFromTheTitle)->Unit(benchmark::kMillisecond);

}  // namespace

