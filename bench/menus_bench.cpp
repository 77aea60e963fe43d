// The menu-like screens on the headless backend, presenting nothing to a display: frames of the
// name entry, and a change of player from the title (the title's frame, the player menu opened
// from inside it and left with SELECT, and the title's frame finished afterwards).
#include <benchmark/benchmark.h>

#include "game_world.h"
#include "platform/files.h"

namespace {

// The game brought up with a second player beside the first.
class MenuBench : public bench::World {
 public:
  MenuBench() {
    game.StartNewGame();
    Game.PlayerName = "Lee";
    game.SaveGame(2);
    Shell.CurrentPlayer = 1;
  }
  bool ok() const { return plat::IsFile("data/savegame2.dat"); }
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

