// Look-alike squares: the measure and its search on small pictures made for the purpose, and
// every pieces picture, loaded as the game loads it, checked on a dense grid of the squares
// the game can cut against every square of the picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "builtin_files.h"
#include "game/picture_puzzle.h"
#include "lookalike.h"
#include "platform/image.h"

namespace {

using mediagen::CutGrid;
using mediagen::LookalikeFinder;
using mediagen::Twin;

// A picture of w x h pixels, 0xAARRGGBB.
struct Picture {
  int w, h;
  std::vector<uint32_t> px;
  Picture(int width, int height) : w(width), h(height), px(size_t(width) * size_t(height), 0) {}
  uint32_t& At(int x, int y) { return px[size_t(y) * size_t(w) + size_t(x)]; }
};

uint32_t Rgb(int r, int g, int b) {
  auto clamp = [](int v) { return uint32_t(std::min(255, std::max(0, v))); };
  return 0xFF000000u | clamp(r) << 16 | clamp(g) << 8 | clamp(b);
}

// Busy content in which no two squares look alike: blotches of colour 6 to 20 pixels across
// over grain. Channels stay within 40..215, so that a square can be made lighter or darker.
Picture Busy(int w, int h, uint32_t seed) {
  Picture p(w, h);
  uint32_t s = seed;
  auto next = [&]() { return s = s * 1664525u + 1013904223u; };
  auto channel = [&]() { return 40 + int((next() >> 24) * 175u / 255u); };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.At(x, y) = Rgb(channel(), channel(), channel());
  for (int k = 0; k < w * h / 60; ++k) {
    int cx = int(next() % uint32_t(w)), cy = int(next() % uint32_t(h)), r = 3 + int(next() % 8u);
    uint32_t c = Rgb(channel(), channel(), channel());
    for (int y = std::max(0, cy - r); y < std::min(h, cy + r); ++y)
      for (int x = std::max(0, cx - r); x < std::min(w, cx + r); ++x) p.At(x, y) = c;
  }
  return p;
}

// Copies the square at (sx, sy) to (dx, dy), each channel moved by `shift`.
void CopySquare(Picture& p, int sx, int sy, int dx, int dy, int shift = 0) {
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 50; ++x) {
      uint32_t c = p.At(sx + x, sy + y);
      p.At(dx + x, dy + y) =
          Rgb(int((c >> 16) & 255) + shift, int((c >> 8) & 255) + shift, int(c & 255) + shift);
    }
}

// The measure, written out plainly: each square as 10x10 cells of 5x5 pixels, the root mean
// square, over the cells and the three channels, of the differences of the cells' means.
struct PlainMeasure {
  int w;
  std::vector<double> means;  // mean of the 5x5 cell at each corner, three channels
  explicit PlainMeasure(Picture& p) : w(p.w), means(size_t(p.w) * size_t(p.h) * 3, 0.0) {
    for (int y = 0; y + 5 <= p.h; ++y)
      for (int x = 0; x + 5 <= p.w; ++x)
        for (int c = 0; c < 3; ++c) {
          double sum = 0.0;
          for (int yy = 0; yy < 5; ++yy)
            for (int xx = 0; xx < 5; ++xx)
              sum += double((p.At(x + xx, y + yy) >> (16 - 8 * c)) & 255u);
          means[(size_t(y) * size_t(w) + size_t(x)) * 3 + size_t(c)] = sum / 25.0;
        }
  }
  double Difference(int ax, int ay, int bx, int by) const {
    double sum = 0.0;
    for (int j = 0; j < 10; ++j)
      for (int i = 0; i < 10; ++i)
        for (int c = 0; c < 3; ++c) {
          double d = means[(size_t(ay + 5 * j) * size_t(w) + size_t(ax + 5 * i)) * 3 + size_t(c)] -
                     means[(size_t(by + 5 * j) * size_t(w) + size_t(bx + 5 * i)) * 3 + size_t(c)];
          sum += d * d;
        }
    return std::sqrt(sum / 300.0);
  }
};

// The closest look-alikes first.
std::string Describe(std::vector<Twin> twins) {
  std::sort(twins.begin(), twins.end(),
            [](const Twin& a, const Twin& b) { return a.difference < b.difference; });
  std::ostringstream out;
  for (size_t i = 0; i < twins.size() && i < 6; ++i)
    out << "\n  square at (" << twins[i].px << "," << twins[i].py << ") looks like (" << twins[i].qx
        << "," << twins[i].qy << "), difference " << twins[i].difference;
  if (twins.size() > 6) out << "\n  ... " << twins.size() << " in all";
  return out.str();
}

}  // namespace

TEST(LookalikeMeasure, SeesShapesAndColoursNotPixelGrain) {
  // Fine stripes of 0 to 200 and flat grey of their mean: the same at a glance, though every
  // pixel differs by 60 on average.
  Picture p(120, 60);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 120; ++x)
      p.At(x, y) = x < 60 ? Rgb(50 * (x % 5), 50 * (x % 5), 50 * (x % 5)) : Rgb(100, 100, 100);
  LookalikeFinder finder(p.px.data(), p.w, p.h);
  EXPECT_NEAR(finder.Difference(0, 0, 60, 0), 0.0, 1e-9);

  // The same square a shade lighter still looks alike; a clearly lighter one does not.
  struct Case {
    int shift;
    bool alike;
  } cases[] = {{0, true}, {10, true}, {14, true}, {16, false}, {30, false}};
  for (const Case& c : cases) {
    Picture q = Busy(370, 320, 7);
    CopySquare(q, 40, 40, 250, 200, c.shift);
    LookalikeFinder f(q.px.data(), q.w, q.h);
    EXPECT_NEAR(f.Difference(40, 40, 250, 200), double(c.shift),
                1e-6);  // every cell, every channel
    EXPECT_NEAR(f.Difference(40, 40, 250, 200), PlainMeasure(q).Difference(40, 40, 250, 200), 1e-6);
    std::vector<Twin> twins = f.FindTwins({40, 40, 40, 40, 1});
    EXPECT_EQ(!twins.empty(), c.alike) << "shifted by " << c.shift << Describe(twins);
  }
}

TEST(LookalikeMeasure, AThingInOneSquareOnlyTellsThemApart) {
  Picture p = Busy(370, 320, 11);
  CopySquare(p, 100, 100, 250, 30);
  for (int y = 15; y < 30; ++y)  // a dark thing 15 pixels across in the copy
    for (int x = 20; x < 35; ++x) p.At(250 + x, 30 + y) = Rgb(20, 20, 30);
  LookalikeFinder finder(p.px.data(), p.w, p.h);
  EXPECT_GE(finder.Difference(100, 100, 250, 30), mediagen::kLookalikeDifference);
  EXPECT_TRUE(finder.FindTwins({100, 100, 100, 100, 1}).empty());
}

TEST(LookalikeSearch, FindsACopyAtAnyPixelButNeverAnOverlappingSquare) {
  // Copies at odd offsets; the search must find each at exactly its place. Squares that
  // share most of the copied content have look-alikes too, but only those.
  struct Case {
    int sx, sy, dx, dy;
  } cases[] = {{15, 15, 208, 137},
               {305, 255, 1, 3},
               {120, 60, 171, 61},
               {200, 200, 200, 131},
               {40, 250, 320, 270}};
  for (const Case& c : cases) {
    Picture p = Busy(370, 320, uint32_t(c.dx * 7 + c.dy));
    CopySquare(p, c.sx, c.sy, c.dx, c.dy);
    LookalikeFinder finder(p.px.data(), p.w, p.h);
    std::vector<Twin> twins = finder.FindTwins(mediagen::PieceCuts(5));
    bool copyFound = false;
    for (const Twin& t : twins) {
      if (t.px == c.sx && t.py == c.sy) {
        copyFound = true;
        EXPECT_EQ(t.qx, c.dx);
        EXPECT_EQ(t.qy, c.dy);
        EXPECT_EQ(t.difference, 0.0);
      }
      auto near = [&](int x, int y) { return std::abs(t.px - x) < 50 && std::abs(t.py - y) < 50; };
      EXPECT_TRUE(near(c.sx, c.sy) || near(c.dx, c.dy)) << "(" << t.px << "," << t.py << ")";
    }
    EXPECT_TRUE(copyFound) << c.dx << "," << c.dy << Describe(twins);
  }
  // An even gradient: every square looks like its neighbours, but they overlap it.
  Picture g(370, 320);
  for (int y = 0; y < 320; ++y)
    for (int x = 0; x < 370; ++x) g.At(x, y) = Rgb(x * 255 / 370, y * 255 / 320, 128);
  LookalikeFinder finder(g.px.data(), g.w, g.h);
  EXPECT_TRUE(finder.FindTwins(mediagen::PieceCuts(5)).empty());
}

TEST(LookalikeSearch, AgreesWithComparingEverySquareWithEveryOther) {
  // Small pictures with repeated patches, so that some squares have look-alikes and some
  // nearly do; the pruned search must find exactly what comparing everything finds.
  size_t total = 0;
  for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u}) {
    Picture soft(150, 110);
    if (seed == 7) {  // a pattern repeating every 46 pixels: its repeats overlap each other
      soft = Busy(150, 110, seed);
      for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x)
          soft.At(x, y) = Rgb(60 + (x % 46) * 3, 180 - (x % 46) * 2, 90 + (y % 23) * 4);
    } else if (seed == 6) {  // two plain walls, one a shade lighter, over busy ground
      soft = Busy(150, 110, seed);
      for (int y = 0; y < 56; ++y)
        for (int x = 0; x < 150; ++x)
          if (x < 70)
            soft.At(x, y) = Rgb(100, 120, 140);
          else if (x >= 80)
            soft.At(x, y) = Rgb(110, 130, 150);
    } else if (seed <= 3) {  // soft blotches
      Picture p = Busy(150, 110, seed);
      for (int y = 0; y < 110; ++y)
        for (int x = 0; x < 150; ++x) {
          int r = 0, g = 0, b = 0, n = 0;
          for (int yy = std::max(0, y - 4); yy <= std::min(109, y + 4); ++yy)
            for (int xx = std::max(0, x - 4); xx <= std::min(149, x + 4); ++xx, ++n) {
              uint32_t c = p.At(xx, yy);
              r += int((c >> 16) & 255), g += int((c >> 8) & 255), b += int(c & 255);
            }
          soft.At(x, y) = Rgb(r / n, g / n, b / n);
        }
    } else {  // flat patches, where the coarse bounds are as tight as they get
      for (int y = 0; y < 110; ++y)
        for (int x = 0; x < 150; ++x) {
          uint32_t h = (uint32_t(x / 37) * 7919u + uint32_t(y / 29) * 104729u) * seed * 2654435761u;
          soft.At(x, y) =
              Rgb(60 + int(h >> 25), 60 + int((h >> 17) & 127), 60 + int((h >> 9) & 127));
        }
    }
    // Repeat two squares elsewhere, one lighter and one darker.
    if (seed != 6) {
      CopySquare(soft, 6, 6, 90, 50, int(seed) * 4);
      CopySquare(soft, 60, 0, 0, 57, -int(seed % 3 + 1) * 5);
    }
    const CutGrid grid{0, 100, 0, 60, 6};
    const double threshold = 12.0;
    LookalikeFinder finder(soft.px.data(), soft.w, soft.h);
    std::vector<Twin> found = finder.FindTwins(grid, threshold);
    PlainMeasure plain(soft);
    size_t k = 0, expected = 0;
    for (int py = grid.y0; py <= grid.y1; py += grid.step)
      for (int px = grid.x0; px <= grid.x1; px += grid.step) {
        double best = 1e9;
        for (int qy = 0; qy + 50 <= 110; ++qy)
          for (int qx = 0; qx + 50 <= 150; ++qx)
            if (std::abs(qx - px) >= 50 || std::abs(qy - py) >= 50)
              best = std::min(best, plain.Difference(px, py, qx, qy));
        if (best >= threshold) continue;
        ++expected;
        ASSERT_LT(k, found.size()) << "seed " << seed << ": missed (" << px << "," << py << ")";
        EXPECT_EQ(found[k].px, px);
        EXPECT_EQ(found[k].py, py);
        EXPECT_TRUE(std::abs(found[k].qx - px) >= 50 || std::abs(found[k].qy - py) >= 50);
        EXPECT_NEAR(found[k].difference, best, 1e-6) << "(" << px << "," << py << ")";
        ++k;
      }
    EXPECT_EQ(found.size(), expected) << "seed " << seed;
    total += expected;
  }
  EXPECT_GT(total, 0u) << "the cases show nothing";
}

class PiecesPictureTest : public ::testing::TestWithParam<int> {
 protected:
  static void SetUpTestSuite() { RegisterBuiltinFiles(); }
};

TEST_P(PiecesPictureTest, NoCutSquareLooksLikeAnotherSquare) {
  int picture = GetParam();
  ASSERT_TRUE(IsPiecesPicture(picture));
  // As the game opens it: once the display is open, images load masked and filtered.
  plat::ImagePtr image =
      plat::LoadImage("incbin::data/pics/bild" + std::to_string(picture + 1) + "a.png",
                      plat::kImageMasked | plat::kImageFiltered);
  ASSERT_TRUE(image) << plat::ImageFailureReason();
  LookalikeFinder finder(image->Frame(0), image->Width(), image->Height());
  // Every 5th pixel of the squares the game cuts: the 50x50 square at the middle of a piece
  // (a piece is 50 + 2m pixels wide, its left edge at 15 - m to 305 - m).
  std::vector<Twin> twins = finder.FindTwins(mediagen::PieceCuts(5));
  EXPECT_TRUE(twins.empty()) << "picture " << picture << Describe(twins);
}

INSTANTIATE_TEST_SUITE_P(AllFifty, PiecesPictureTest, ::testing::Range(3, 200, 4),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Picture" + std::to_string(info.param);
                         });
