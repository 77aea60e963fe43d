// Start-up to the first present, the black frame of opening the display: registration, the
// shell's images, the tables, decoding the music and opening the display (not the splash).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>

#include "builtin_files.h"
#include "game/game.h"
#include "platform/audio.h"
#include "platform/backend_headless.h"
#include "platform/font.h"
#include "platform/platform.h"

namespace {

struct FirstFrameShown {};

void BM_StartupToFirstFrame(benchmark::State& state) {
  char cwd[PATH_MAX];
  if (!getcwd(cwd, sizeof cwd)) return;
  char tmpl[] = "/tmp/quorvane-bench-XXXXXX";
  if (!mkdtemp(tmpl)) return;
  if (chdir(tmpl) != 0) return;
  std::filesystem::create_directory("data");
  // The files a player's folder holds, so that the start-up reads them as it does there.
  std::ofstream("data/settings.dat", std::ios::binary) << "5\r\n5\r\nno\r\n0\r\n";
  {
    std::ofstream scores("data/highscores.dat", std::ios::binary);
    for (int i = 10; i >= 1; --i) scores << i * 1000 << "\r\nNOBODY\r\n";
  }
  for (auto _ : state) {
    plat::HeadlessBackend hb;
    hb.onPresent = [](plat::HeadlessBackend&) { throw FirstFrameShown{}; };
    plat::UseBackend(&hb);
    plat::StopAllChannels();
    Shell = ShellData{};
    Game = GameData{};
    try {
      RunGame();
    } catch (const FirstFrameShown&) {
    }
    plat::ShutdownPlatform();
  }
  plat::UseBackend(nullptr);
  if (chdir(cwd) != 0) return;
  std::filesystem::remove_all(tmpl);
}
BENCHMARK(BM_StartupToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The game font: FreeType renders its 256 glyphs at 64 pixels once, at start-up. (Loading the
// pictures is timed in image_bench.cpp.)
void BM_LoadGameFont(benchmark::State& state) {
  RegisterBuiltinFiles();
  for (auto _ : state)
    benchmark::DoNotOptimize(
        plat::LoadImageFont("incbin::data/screens/font.ttf", 64, plat::kFontSmooth));
}
BENCHMARK(BM_LoadGameFont)->Unit(benchmark::kMillisecond);

}  // namespace
