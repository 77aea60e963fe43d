// The renderer's cost on the pieces of a busy 800x600 frame, and on the whole frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "platform/canvas.h"
#include "platform/font.h"

namespace {

// A picture with detail everywhere, so no path gets lucky with flat colour.
plat::ImagePtr Picture(int w, int h, unsigned flags) {
  std::vector<uint32_t> pixels(size_t(w) * h);
  // A fixed seed gives every run and every image the same pixels, so timings compare across runs.
  uint32_t s = 12345;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // A linear congruential step whose top byte becomes blue noise, while red ramps with x and
      // green with y; at x=400 of w=800, red is 400*255/800 = 127.
      s = s * 1664525u + 1013904223u;
      pixels[size_t(y) * w + x] =
          0xFF000000u | (((x * 255 / w) & 255) << 16) | (((y * 255 / h) & 255) << 8) | (s >> 24);
    }
  return std::make_shared<plat::Image>(w, h, 1, std::move(pixels), flags);
}

// Cuts __FILE__ at its last "/bench/", so "/src/q/bench/renderer_bench.cpp" gives "/src/q"; a path
// without that part falls back to the working folder.
std::string SourceDir() {
  std::string f = __FILE__;
  size_t cut = f.rfind("/bench/");
  return cut == std::string::npos ? "." : f.substr(0, cut);
}

// The same font is loaded at 64 and 48 pixels so that 48-pixel text drawn from the 64-pixel font
// can be set against the 48-pixel font at scale 1; both depend on the font file existing at that
// path.
struct Scene {
  plat::ImagePtr background = Picture(800, 600, plat::kImageMasked | plat::kImageFiltered);
  plat::ImagePtr panel = Picture(400, 300, plat::kImageMasked | plat::kImageFiltered);
  plat::ImagePtr photo = Picture(370, 320, plat::kImageMasked | plat::kImageFiltered);
  plat::FontPtr font64 =
      plat::LoadImageFont(SourceDir() + "/assets/font/PTN77F.ttf", 64, plat::kFontSmooth);
  plat::FontPtr font48 =
      plat::LoadImageFont(SourceDir() + "/assets/font/PTN77F.ttf", 48, plat::kFontSmooth);
};

// A function-local static, built on the first call; each benchmark calls it before its timed loop,
// so making the images and fonts is never timed.
Scene& TheScene() {
  static Scene scene;
  return scene;
}

void DrawBackground(Scene& s) {
  // Each piece resets the draw state first, so scale, blend or colour set by an earlier benchmark
  // or piece cannot change what this one draws.
  plat::ResetDrawState();
  plat::SetBlend(plat::kBlendSolid);
  plat::DrawImage(*s.background, 0, 0);
}

void DrawPanel(Scene& s) {
  plat::ResetDrawState();
  // At scale 2 the 400x300 panel covers the whole 800x600 frame.
  plat::SetScale(2, 2);
  plat::DrawImage(*s.panel, 0, 0);
}

void DrawThumbnails(Scene& s) {
  plat::ResetDrawState();
  // At 0.2 a 370x320 photo becomes 74x64; with columns 150 apart and rows 200 apart the ten land
  // at x 40 to 640 and y 150 and 350.
  plat::SetScale(0.2f, 0.2f);
  for (int i = 0; i < 10; ++i)
    plat::DrawImage(*s.photo, 40.0f + (i % 5) * 150, 150.0f + (i / 5) * 200);
}

// A ring of 48 black copies (a 7x7 block less its centre) under one coloured copy: 49 draws.
void DrawOutlined(const plat::FontPtr& font, float scale) {
  plat::ResetDrawState();
  plat::SetFont(font);
  plat::SetBlend(plat::kBlendAlpha);
  plat::SetScale(scale, scale);
  const plat::Text text = "Find the 5 mistakes!";
  // Centres the scaled text on x=400: a width of 600 at scale 0.75 gives 400 - 225 = 175.
  const float x = 400.0f - plat::TextWidth(text) * scale / 2, y = 260;
  plat::SetColor(0, 0, 0);
  for (int dy = -3; dy <= 3; ++dy)
    for (int dx = -3; dx <= 3; ++dx)
      if (dx || dy) plat::DrawText(text, x + dx, y + dy);
  plat::SetColor(255, 220, 40);
  plat::DrawText(text, x, y);
}

void BM_BackgroundSolid(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) {
    DrawBackground(s);
    // Reading a pixel of the frame makes the drawing's result used, so the loop cannot be dropped.
    benchmark::DoNotOptimize(plat::FramePixels()[0]);
  }
}
BENCHMARK(BM_BackgroundSolid);

void BM_Image400x300AtScale2(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) {
    DrawPanel(s);
    benchmark::DoNotOptimize(plat::FramePixels()[0]);
  }
}
BENCHMARK(BM_Image400x300AtScale2);

// A scale that changes every frame, as in a zoom: the samples are computed every time.
void BM_Image400x300Zooming(benchmark::State& state) {
  Scene& s = TheScene();
  int step = 0;
  for (auto _ : state) {
    plat::ResetDrawState();
    // The scale walks from 1.9 to 1.9999 and wraps every 1000 iterations (step 1500 gives 1.95),
    // so no two neighbouring frames share a scale.
    plat::SetScale(1.9f + 0.0001f * float(step % 1000), 1.9f + 0.0001f * float(step % 1000));
    ++step;
    plat::DrawImage(*s.panel, 0, 0);
    benchmark::DoNotOptimize(plat::FramePixels()[0]);
  }
}
BENCHMARK(BM_Image400x300Zooming);

void BM_TenFilteredThumbnails(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) {
    DrawThumbnails(s);
    benchmark::DoNotOptimize(plat::FramePixels()[0]);
  }
}
BENCHMARK(BM_TenFilteredThumbnails);

void BM_OutlinedText48FromSize64(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) {
    DrawOutlined(s.font64, 0.75f);
    benchmark::DoNotOptimize(plat::FramePixels()[0]);
  }
}
BENCHMARK(BM_OutlinedText48FromSize64);

void BM_OutlinedText48AtScale1(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) {
    DrawOutlined(s.font48, 1.0f);
    benchmark::DoNotOptimize(plat::FramePixels()[0]);
  }
}
BENCHMARK(BM_OutlinedText48AtScale1);

// An outlined line as the intro draws it: 48 pixels from the 64-pixel font, outline 2. Kept:
// the same line every frame. New: another line every frame, so what is kept of it is made anew.
void DrawOutlinedLine(const plat::FontPtr& font, const plat::Text& text) {
  plat::ResetDrawState();
  plat::SetFont(font);
  plat::SetBlend(plat::kBlendAlpha);
  plat::SetScale(0.75f, 0.75f);
  // Flooring puts the line on a whole pixel, as the intro draws it.
  const float x = std::floor(400.0f - plat::TextWidth(text) * 0.75f / 2);
  plat::SetColor(0, 0, 0);
  // One outline call of width 2 stands in for the ring of separate copies that DrawOutlined makes.
  plat::DrawTextOutline(text, x, 260, 2);
  plat::SetColor(255, 255, 255);
  plat::DrawText(text, x, 260);
}

void BM_OutlineWidth2Kept(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) {
    DrawOutlinedLine(s.font64, "from your lost uncle reveals itself:");
    benchmark::DoNotOptimize(plat::FramePixels()[0]);
  }
}
BENCHMARK(BM_OutlineWidth2Kept)->Unit(benchmark::kMicrosecond);

void BM_OutlineWidth2New(benchmark::State& state) {
  Scene& s = TheScene();
  int n = 0;
  for (auto _ : state) {
    // The number changes every iteration, so the line's text differs on each frame.
    DrawOutlinedLine(s.font64, "from your lost uncle " + std::to_string(n++) + " itself:");
    benchmark::DoNotOptimize(plat::FramePixels()[0]);
  }
}
BENCHMARK(BM_OutlineWidth2New)->Unit(benchmark::kMicrosecond);

// The same line without an outline, as most texts are drawn.
void DrawPlainLine(const plat::FontPtr& font, const plat::Text& text) {
  plat::ResetDrawState();
  plat::SetFont(font);
  plat::SetBlend(plat::kBlendAlpha);
  plat::SetScale(0.75f, 0.75f);
  plat::SetColor(70, 50, 0);
  plat::DrawText(text, std::floor(400.0f - plat::TextWidth(text) * 0.75f / 2), 260);
}

void BM_TextKept(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) {
    DrawPlainLine(s.font64, "from your lost uncle reveals itself:");
    benchmark::DoNotOptimize(plat::FramePixels()[0]);
  }
}
BENCHMARK(BM_TextKept)->Unit(benchmark::kMicrosecond);

void BM_TextNew(benchmark::State& state) {
  Scene& s = TheScene();
  int n = 0;
  for (auto _ : state) {
    // As in BM_OutlineWidth2New, the changing number makes each frame's line new, here without an
    // outline.
    DrawPlainLine(s.font64, "from your lost uncle " + std::to_string(n++) + " itself:");
    benchmark::DoNotOptimize(plat::FramePixels()[0]);
  }
}
BENCHMARK(BM_TextNew)->Unit(benchmark::kMicrosecond);

// The pieces are drawn in the order of a real frame, the solid background first and the blended
// text last, so each lays over the one before.
void BM_BusyFrame(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) {
    DrawBackground(s);
    DrawPanel(s);
    DrawThumbnails(s);
    DrawOutlined(s.font64, 0.75f);
    benchmark::DoNotOptimize(plat::FramePixels()[0]);
  }
}
BENCHMARK(BM_BusyFrame);

}  // namespace

BENCHMARK_MAIN();
