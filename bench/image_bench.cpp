// Loading pictures: the built-in ones the screens load on every entry, and hostile disk files
// (a header claiming 8192x8192, a whole 8192x8192 picture of one colour). Run one benchmark per
// process (--benchmark_filter) to read its peak_rss_MB: the process's high-water mark.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "builtin_files.h"
#include "platform/image.h"
#include "../tests/plain_png.h"

namespace {

std::string WriteTemp(const std::vector<uint8_t>& bytes, const char* name) {
  std::string path = std::string("/tmp/quorvane-bench-") + std::to_string(getpid()) + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return path;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  return path;
}

void ReportPeak(benchmark::State& state) {
  struct rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  state.counters["peak_rss_MB"] = double(ru.ru_maxrss) / 1024.0;
}

void LoadEach(benchmark::State& state, const std::string& name) {
  plat::ImagePtr img;
  for (auto _ : state) {
    img = plat::LoadImage(name, 0);
    benchmark::DoNotOptimize(img.get());
    img.reset();
  }
  ReportPeak(state);
}

void BM_LoadBuiltinPicture(benchmark::State& state) {
  RegisterBuiltinFiles();
  LoadEach(state, "incbin::data/pics/bild1a.png");  // 370x320, as the album loads ten
}
BENCHMARK(BM_LoadBuiltinPicture)->Unit(benchmark::kMicrosecond);

void BM_LoadBuiltinScreen(benchmark::State& state) {
  RegisterBuiltinFiles();
  LoadEach(state, "incbin::data/screens/titlescreen.png");  // 800x600, every title entry
}
BENCHMARK(BM_LoadBuiltinScreen)->Unit(benchmark::kMicrosecond);

// The first 104 bytes of an 8192x8192 picture: a header that lies about what follows.
void BM_LoadHeaderClaiming8192(benchmark::State& state) {
  std::vector<uint8_t> png = PlainPng(8192, 8192, 8, PNG_COLOR_TYPE_RGB, 0x40);
  png.resize(104);
  const std::string path = WriteTemp(png, "-header.png");
  LoadEach(state, path);
  std::remove(path.c_str());
}
BENCHMARK(BM_LoadHeaderClaiming8192)->Unit(benchmark::kMillisecond);

// A whole 8192x8192 logo of one colour: about 196 KB on disk.
void BM_LoadWhole8192Logo(benchmark::State& state) {
  const std::vector<uint8_t> png = PlainPng(8192, 8192, 8, PNG_COLOR_TYPE_RGB, 0x40);
  state.counters["file_KB"] = double(png.size()) / 1024.0;
  const std::string path = WriteTemp(png, "-logo.png");
  LoadEach(state, path);
  std::remove(path.c_str());
}
BENCHMARK(BM_LoadWhole8192Logo)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
