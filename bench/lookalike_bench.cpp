// The look-alike check of a pieces picture, as the tests and the media generator run it: the
// finder's tables for one picture, then every 5th cut square against every square.
#include <benchmark/benchmark.h>

#include <string>

#include "builtin_files.h"
#include "lookalike.h"
#include "platform/image.h"

namespace {

void BM_LookalikeCheckOfAPiecesPicture(benchmark::State& state) {
  RegisterBuiltinFiles();
  plat::ImagePtr image =
      plat::LoadImage("incbin::data/pics/bild" + std::to_string(state.range(0) + 1) + "a.png", 0);
  if (!image) {
    state.SkipWithError("picture missing");
    return;
  }
  size_t twins = 0;
  for (auto _ : state) {
    mediagen::LookalikeFinder finder(image->Frame(0), image->Width(), image->Height());
    twins += finder.FindTwins(mediagen::PieceCuts(5)).size();
  }
  benchmark::DoNotOptimize(twins);
}
// Picture 103: wallpaper with stains and things on it; 135: a prison wall behind bars.
BENCHMARK(BM_LookalikeCheckOfAPiecesPicture)->Arg(103)->Arg(135)->Unit(benchmark::kMillisecond);

}  // namespace
