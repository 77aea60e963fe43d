/*
 * Checks the plat software canvas by drawing into its shared frame buffer and reading pixels back
 * through FramePixels. Each test starts from the fixture's reset state with the frame cleared to
 * kBackground. Loops call SetUp again so that every case starts from a fresh frame. Blending is
 * compared against a floating-point reference model, geometry against bounding boxes of changed
 * pixels, and cached or scaled draws against earlier draws of the same image.
 */
#include "platform/canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using plat::FramePixels;
using plat::kFrameHeight;
using plat::kFrameWidth;

// The colour SetUp clears to, from SetClsColor(0x40, 0x50, 0x60) with an opaque alpha byte.
constexpr uint32_t kBackground = 0xFF405060u;

// Reads the row-major frame with no bounds check, so callers must pass coordinates inside the
// frame.
uint32_t Px(int x, int y) { return FramePixels()[y * kFrameWidth + x]; }
// Extracts one 8-bit channel; shifts 16, 8 and 0 give red, green and blue in the ARGB layout the
// tests assume.
int Ch(uint32_t p, int shift) { return int((p >> shift) & 255); }

plat::Image MakeImage(int w, int h, std::vector<uint32_t> pixels, unsigned flags = 0,
                      int frames = 1) {
  return plat::Image(w, h, frames, std::move(pixels), flags, true);
}

// Each pixel a different opaque colour, so any wrong source pixel shows.
plat::Image Gradient(int w, int h, unsigned flags = 0) {
  std::vector<uint32_t> px(size_t(w) * h);
  // Red carries x and green carries y, so pixels stay distinct as long as w and h are at most 256;
  // larger x would spill into the alpha byte.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px[size_t(y) * w + x] = 0xFF000000u | (x << 16) | (y << 8) | 0x33;
  return MakeImage(w, h, std::move(px), flags);
}

struct Box {
  // The sentinels make an unchanged frame leave x1 at -1, which the clipping test checks for.
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;  // inclusive
};

// Bounding box of frame pixels that differ from the background.
Box Changed(uint32_t background = kBackground) {
  Box b;
  for (int y = 0; y < kFrameHeight; ++y)
    for (int x = 0; x < kFrameWidth; ++x)
      if (Px(x, y) != background) {
        b.x0 = std::min(b.x0, x);
        b.y0 = std::min(b.y0, y);
        b.x1 = std::max(b.x1, x);
        b.y1 = std::max(b.y1, y);
      }
  return b;
}

class CanvasTest : public ::testing::Test {
 protected:
  // Resets all draw state first, so the clear and every test start from default colour, blend,
  // scale and viewport.
  void SetUp() override {
    plat::ResetDrawState();
    plat::SetClsColor(0x40, 0x50, 0x60);
    plat::Cls();
  }
  void TearDown() override { plat::ResetDrawState(); }
};

// ---- blending -----------------------------------------------------------------------

struct BlendCase {
  plat::BlendMode mode;
  int tr, tg, tb;
  float alpha;
};

// Straightforward floating-point model of one blended pixel.
uint32_t Reference(const BlendCase& c, uint32_t src, uint32_t dst) {
  // Source alpha as a fraction. Mask mode tests it against 0.5, so 0x80 (about 0.502) draws and
  // 0x7F (about 0.498) keeps the background.
  double sa = (src >> 24) / 255.0;
  const int tint[3] = {c.tr, c.tg, c.tb};
  uint32_t out = 0xFF000000u;
  for (int i = 0; i < 3; ++i) {
    int shift = 16 - 8 * i;
    // The tint scales the source channel, so a tint of 128 roughly halves it before any blending.
    double s = Ch(src, shift) * tint[i] / 255.0, d = Ch(dst, shift);
    double v = d;
    if (c.mode == plat::kBlendSolid) v = s;
    if (c.mode == plat::kBlendMask && sa >= 0.5) v = s;
    // Linear mix weighted by pixel alpha times current alpha; at current alpha 0 the background is
    // left unchanged.
    if (c.mode == plat::kBlendAlpha) v = d + (s - d) * sa * c.alpha;
    out |= uint32_t(std::lround(v)) << shift;
  }
  return out;
}

TEST_F(CanvasTest, BlendModesWithTintAndAlphaMatchTheModel) {
  // Pixel alphas around the mask threshold and at both ends.
  const std::vector<uint32_t> src = {0x00C86432u, 0x40C86432u, 0x7FC86432u, 0x80C86432u,
                                     0xC0FFFFFFu, 0xFF10E0F0u};
  // A one-row image, so pixel i lands at frame (10 + i, 10).
  const plat::Image img = MakeImage(int(src.size()), 1, src);
  const BlendCase cases[] = {
      {plat::kBlendSolid, 255, 255, 255, 1.0f}, {plat::kBlendSolid, 255, 128, 0, 1.0f},
      {plat::kBlendSolid, 255, 255, 255, 0.3f},  // solid ignores the current alpha
      {plat::kBlendMask, 255, 255, 255, 1.0f},  {plat::kBlendMask, 60, 200, 255, 0.2f},
      {plat::kBlendAlpha, 255, 255, 255, 1.0f}, {plat::kBlendAlpha, 255, 255, 255, 0.5f},
      {plat::kBlendAlpha, 100, 255, 30, 0.75f}, {plat::kBlendAlpha, 255, 255, 255, 0.0f},
  };
  for (const BlendCase& c : cases) {
    SetUp();
    plat::SetBlend(c.mode);
    plat::SetColor(c.tr, c.tg, c.tb);
    plat::SetAlpha(c.alpha);
    plat::DrawImage(img, 10, 10);
    for (size_t i = 0; i < src.size(); ++i) {
      // Every case is drawn over the cleared background, so kBackground is the destination the
      // model blends with.
      uint32_t want = Reference(c, src[i], kBackground), got = Px(10 + int(i), 10);
      SCOPED_TRACE(testing::Message() << "mode " << c.mode << " tint " << c.tr << "," << c.tg
                                      << "," << c.tb << " alpha " << c.alpha << " pixel " << i);
      EXPECT_EQ(got >> 24, 0xFFu);
      // A difference of one step per channel is allowed for rounding in the canvas's integer
      // arithmetic.
      for (int shift : {16, 8, 0}) EXPECT_NEAR(Ch(got, shift), Ch(want, shift), 1);
    }
  }
}

TEST_F(CanvasTest, RectanglesUseColourAlphaAndBlendMode) {
  struct Case {
    plat::BlendMode mode;
    float alpha;
    int expectR;  // red of a (200, 0, 0) rectangle over red 0x40
  } cases[] = {{plat::kBlendSolid, 0.5f, 200}, {plat::kBlendMask, 0.5f, 200},
               {plat::kBlendAlpha, 0.5f, 132}, {plat::kBlendAlpha, 0.0f, 0x40}};
  // For alpha 0.5 the red channel is 0x40 + (200 - 64) * 0.5 = 132; solid and mask rectangles
  // ignore the current alpha.
  for (const Case& c : cases) {
    SetUp();
    plat::SetBlend(c.mode);
    plat::SetAlpha(c.alpha);
    plat::SetColor(200, 0, 0);
    // A 3 by 2 rectangle covers x 5..7 and y 5..6, so (8, 5) and (5, 7) lie just outside it.
    plat::DrawRect(5, 5, 3, 2);
    SCOPED_TRACE(c.mode);
    EXPECT_NEAR(Ch(Px(5, 5), 16), c.expectR, 1);
    EXPECT_NEAR(Ch(Px(7, 6), 16), c.expectR, 1);
    EXPECT_EQ(Px(8, 5), kBackground);
    EXPECT_EQ(Px(5, 7), kBackground);
  }
}

TEST_F(CanvasTest, RectangleIsScaledFromItsCorner) {
  plat::SetScale(2.0f, 3.0f);
  // The 4 by 5 rectangle becomes 8 by 15, covering x 10..17 and y 20..34 from the unscaled corner.
  plat::DrawRect(10, 20, 4, 5);
  Box b = Changed();
  EXPECT_EQ(b.x0, 10);
  EXPECT_EQ(b.y0, 20);
  EXPECT_EQ(b.x1, 17);
  EXPECT_EQ(b.y1, 34);
}

TEST_F(CanvasTest, FilteredAlphaEdgesDoNotDarken) {
  // White opaque pixels next to transparent black: scaled and mixed, the edge may fade but
  // must stay white, not turn grey.
  plat::Image img = MakeImage(2, 1, {0xFFFFFFFFu, 0x00000000u}, plat::kImageFiltered);
  // The white clear makes any grey from mixing in transparent black visible as a change.
  plat::ResetDrawState();
  plat::SetClsColor(255, 255, 255);
  plat::Cls();
  plat::SetBlend(plat::kBlendAlpha);
  plat::SetScale(8, 8);
  plat::DrawImage(img, 0, 0);
  // After scaling by 8 the 2 by 1 image covers 16 by 8 pixels; row 3 crosses the mixed edge in the
  // middle.
  for (int x = 0; x < 16; ++x) EXPECT_EQ(Px(x, 3), 0xFFFFFFFFu) << x;
}

// ---- geometry -----------------------------------------------------------------------

TEST_F(CanvasTest, ScaleOneCopiesExactlyAndRoundsPositionsByPixelCentres) {
  const plat::Image img = Gradient(7, 5, plat::kImageFiltered);
  struct Case {
    float x, y;
    int left, top;  // a pixel is covered when its centre is inside the image
  } cases[] = {{10, 20, 10, 20}, {10.3f, 20.49f, 10, 20}, {10.5f, 20.51f, 10, 21},
               {-0.6f, 0.7f, -1, 1}};
  // At x 10.5 the image's left edge runs through pixel 10's centre and still covers it. At y 20.51
  // pixel 20's centre lies above the edge, so the top row is 21. At -0.6 pixel -1's centre (-0.5)
  // is inside, so only image column 1 onward is visible.
  for (const Case& c : cases) {
    SetUp();
    plat::SetBlend(plat::kBlendSolid);
    plat::DrawImage(img, c.x, c.y);
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 7; ++x) {
        int fx = c.left + x, fy = c.top + y;
        // Pixels that land at negative coordinates are off the frame and are not checked.
        if (fx >= 0 && fy >= 0) {
          ASSERT_EQ(Px(fx, fy), img.Pixels()[size_t(y) * 7 + x]);
        }
      }
    Box b = Changed();
    EXPECT_EQ(b.x0, std::max(c.left, 0));
    EXPECT_EQ(b.x1, c.left + 6);
    EXPECT_EQ(b.y1, c.top + 4);
  }
}

TEST_F(CanvasTest, ScalingStartsAtTheTopLeftCorner) {
  const plat::Image img = Gradient(4, 4);
  struct Case {
    float sx, sy;
    int right, bottom;  // last covered pixel of an image drawn at (10, 20)
  } cases[] = {{2, 2, 17, 27}, {0.5f, 0.5f, 11, 21}, {1.4f, 3, 15, 31}, {1, 0.25f, 13, 20}};
  // A pixel is covered when its centre is inside the scaled image. A width of 4 * 1.4 = 5.6 from x
  // 10 reaches 15.6, so 15 is last; 4 * 0.25 = 1 row covers only y 20.
  for (const Case& c : cases) {
    SetUp();
    plat::SetScale(c.sx, c.sy);
    plat::DrawImage(img, 10, 20);
    Box b = Changed();
    SCOPED_TRACE(testing::Message() << c.sx << "x" << c.sy);
    EXPECT_EQ(b.x0, 10);
    EXPECT_EQ(b.y0, 20);
    EXPECT_EQ(b.x1, c.right);
    EXPECT_EQ(b.y1, c.bottom);
    if (c.sx >= 1 && c.sy >= 1) {
      EXPECT_EQ(Px(10, 20), img.Pixels()[0]);  // the corner pixel stays in the corner
    }
  }
}

TEST_F(CanvasTest, NearestKeepsHardEdgesAndBilinearBlends) {
  const std::vector<uint32_t> checker = {0xFF000000u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF000000u};
  for (unsigned flags : {0u, unsigned(plat::kImageFiltered)}) {
    SetUp();
    plat::SetScale(1.4f, 1.4f);
    // 2 by 2 at 1.4 covers 2.8 pixels, so frame pixels 0..2 are drawn and (3, 3) is background.
    plat::DrawImage(MakeImage(2, 2, checker, flags), 0, 0);
    int between = 0;
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 3; ++x) {
        uint32_t p = Px(x, y);
        if (p != 0xFF000000u && p != 0xFFFFFFFFu) ++between;
      }
    EXPECT_EQ(Px(0, 0), 0xFF000000u);  // pixel centre 0.36 of a source pixel: no neighbour mix
    EXPECT_EQ(Px(3, 3), kBackground);
    if (flags)
      EXPECT_GT(between, 0) << "filtered scaling should blend neighbours";
    else
      EXPECT_EQ(between, 0) << "unfiltered scaling must keep hard edges";
  }
}

TEST_F(CanvasTest, ShrunkFilteredImagesAreSmoothAndFollowPixelChanges) {
  // A one-pixel checker shrunk five times: without mip levels bilinear picks isolated black
  // and white pixels; with them every pixel is near the average grey.
  const int w = 370, h = 320;
  std::vector<uint32_t> px(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px[size_t(y) * w + x] = ((x + y) & 1) ? 0xFFFFFFFFu : 0xFF000000u;
  // Drawn at 0.2 the image covers 74 by 64 pixels, x 100..173 and y 100..163, which the sampling
  // loops below stay within.
  plat::Image img = MakeImage(w, h, px, plat::kImageFiltered);
  plat::SetBlend(plat::kBlendSolid);
  plat::SetScale(0.2f, 0.2f);
  for (int i = 0; i < 3; ++i) plat::DrawImage(img, 100, 100);  // repeated: served from cache
  // Samples every 5th column and 7th row and checks green near 128, the average of black and
  // white.
  for (int y = 100; y < 164; y += 7)
    for (int x = 100; x < 174; x += 5) ASSERT_NEAR(Ch(Px(x, y), 8), 128, 16) << x << "," << y;

  // Changed pixels must not be drawn from stale levels.
  img.ChangePixels([&](uint32_t* p) { std::fill(p, p + size_t(w) * h, 0xFFFF0000u); });
  // Scale 0.2 and solid blend still apply, so this draw uses the same shrunk path that the earlier
  // draws cached.
  plat::DrawImage(img, 100, 100);
  EXPECT_EQ(Px(130, 130), 0xFFFF0000u);
}

TEST_F(CanvasTest, AFilteredImageAtHalfSizeLooksTheSameWhateverWasDrawnBefore) {
  // Which halving a filtered draw samples follows from its scale alone: a glyph at half size
  // (text of size 32) once changed look after the same glyph had been drawn smaller elsewhere.
  std::vector<uint32_t> px(size_t(61) * 47);
  // Setting bit 30 keeps every alpha at least 0x40, so alpha blending never skips a pixel as fully
  // transparent.
  for (size_t i = 0; i < px.size(); ++i) px[i] = uint32_t(i * 2654435761u) | 0x40000000u;
  for (float smaller : {0.375f, 0.2f}) {
    // Rebuilt for each smaller scale, so whatever the previous iteration cached does not carry
    // over.
    const plat::Image img = MakeImage(61, 47, px, plat::kImageFiltered);
    auto drawAtHalf = [&] {
      SetUp();
      plat::SetBlend(plat::kBlendAlpha);
      plat::SetScale(0.5f, 0.5f);
      plat::DrawImage(img, 100.25f, 100.5f);
      // Copies rows 100..129, enough for the 47-row image at half size (23.5 rows) drawn at y
      // 100.5.
      return std::vector<uint32_t>(FramePixels() + 100 * kFrameWidth,
                                   FramePixels() + 130 * kFrameWidth);
    };
    const std::vector<uint32_t> first = drawAtHalf();
    plat::SetScale(smaller, smaller);
    plat::DrawImage(img, 400, 400);
    EXPECT_EQ(drawAtHalf(), first) << "after a draw at " << smaller;
  }
}

TEST_F(CanvasTest, RepeatedScaledDrawsGiveTheSamePixels) {
  // Repeated draws are served from kept samples; they must equal the first, computed ones,
  // at every fraction of a pixel and when clipped differently.
  std::vector<uint32_t> px(size_t(13) * 11);
  // Pixels whose index is a multiple of 3 keep the product's own alpha byte; all others are forced
  // opaque.
  for (size_t i = 0; i < px.size(); ++i)
    px[i] = uint32_t(i * 2654435761u) | (i % 3 ? 0xFF000000u : 0);  // some transparent
  for (unsigned flags : {0u, unsigned(plat::kImageFiltered)}) {
    const plat::Image img = MakeImage(13, 11, px, flags);
    const float xs[] = {30.0f, 30.25f, 30.5f, 30.75f, -3.4f};
    std::vector<std::vector<uint32_t>> first;
    for (int pass = 0; pass < 3; ++pass)
      for (size_t k = 0; k < 5; ++k) {
        SetUp();
        // Odd k uses alpha blending and even k uses mask blending, so both modes go through cached
        // samples.
        plat::SetBlend(k % 2 ? plat::kBlendAlpha : plat::kBlendMask);
        plat::SetColor(200, 255, 90);
        plat::SetAlpha(0.6f);
        plat::SetScale(1.7f, 0.6f);
        // The third pass narrows the viewport to 40 columns, so the clipped draw must match the
        // unclipped first pass inside it.
        if (pass == 2) plat::SetViewport(0, 0, 40, 600);
        plat::DrawImage(img, xs[k], 20.6f);
        std::vector<uint32_t> frame(FramePixels(), FramePixels() + kFrameWidth * 40);
        if (pass == 0) {
          first.push_back(frame);
          continue;
        }
        // Only the first 40 rows are kept; with the clip, columns 40 and beyond stay background
        // and are not compared.
        for (int y = 0; y < 40; ++y)
          for (int x = 0; x < (pass == 2 ? 40 : kFrameWidth); ++x)
            ASSERT_EQ(frame[size_t(y) * kFrameWidth + x], first[k][size_t(y) * kFrameWidth + x])
                << "flags " << flags << " pass " << pass << " x " << xs[k] << " at " << x << ","
                << y;
      }
  }
}

TEST_F(CanvasTest, ViewportClipsDrawingAndClsWithoutMovingCoordinates) {
  const plat::Image img = Gradient(30, 30);
  // Only the 50 by 40 area from (100, 100) is cleared, giving a box of x 100..149 and y 100..139.
  plat::SetViewport(100, 100, 50, 40);
  plat::SetClsColor(1, 2, 3);
  plat::Cls();
  Box cleared = Changed();
  EXPECT_EQ(cleared.x0, 100);
  EXPECT_EQ(cleared.y0, 100);
  EXPECT_EQ(cleared.x1, 149);
  EXPECT_EQ(cleared.y1, 139);

  // The image spans x 90..119 and y 125..154. The viewport keeps x 100..119 and rows up to 139,
  // which is image row 14.
  plat::DrawImage(img, 90, 125);
  EXPECT_EQ(Px(100, 125), img.Pixels()[10]);            // image pixel (10, 0) stays at x 100
  EXPECT_EQ(Px(119, 139), img.Pixels()[14 * 30 + 29]);  // last visible row
  EXPECT_EQ(Px(99, 130), kBackground);
  EXPECT_EQ(Px(110, 140), kBackground);
  plat::SetScale(3, 3);
  // Scaled by 3, the rectangle spans x 140..169 and y 95..124, and the viewport keeps x 140..149
  // and y 100 onward. It is white because SetUp restored the default colour.
  plat::DrawRect(140, 95, 10, 10);
  EXPECT_EQ(Px(149, 100), 0xFFFFFFFFu);
  EXPECT_EQ(Px(150, 100), kBackground);
  EXPECT_EQ(Px(145, 99), kBackground);
}

TEST_F(CanvasTest, ShapesPartlyOffTheFrameAreClipped) {
  const plat::Image img = Gradient(10, 10);
  // Drawn at (-5, -3), frame (0, 0) shows image (5, 3), and (4, 6) shows the last image pixel (9,
  // 9).
  plat::DrawImage(img, -5, -3);
  EXPECT_EQ(Px(0, 0), img.Pixels()[3 * 10 + 5]);
  EXPECT_EQ(Px(4, 6), img.Pixels()[9 * 10 + 9]);
  plat::DrawImage(img, 795, 595);
  EXPECT_EQ(Px(799, 599), img.Pixels()[4 * 10 + 4]);
  plat::SetScale(2, 2);
  // Frame row 599's centre 599.5 maps to image row (599.5 - 590) / 2 = 4.75, so row 4 is sampled.
  plat::DrawImage(img, -7, 590);
  EXPECT_EQ(Px(0, 599), img.Pixels()[4 * 10 + 3]);  // frame x 0 is image x (0 + 7.5) / 2

  // Far outside, huge or degenerate: no change, no crash.
  SetUp();
  // Each draw below covers nothing on the frame: fully outside, non-finite, zero or negative
  // scale, negative size, or an empty image.
  plat::SetScale(1, 1);
  plat::DrawImage(img, -20, 10);
  plat::DrawImage(img, 800, 10);
  plat::DrawImage(img, 1e30f, -1e30f);
  plat::DrawImage(img, std::nanf(""), 0);
  plat::SetScale(0, 1);
  plat::DrawImage(img, 10, 10);
  plat::SetScale(-1, 1);
  plat::DrawImage(img, 10, 10);
  plat::DrawRect(10, 10, 5, 5);
  plat::SetScale(1, 1);
  plat::DrawRect(10, 10, -5, 5);
  plat::DrawImage(plat::Image(), 10, 10);
  // x1 is still the Box sentinel, so no pixel differs from the background.
  EXPECT_EQ(Changed().x1, -1);
}

TEST_F(CanvasTest, DrawsTheChosenFrameOfAStrip) {
  std::vector<uint32_t> px;
  for (uint32_t c : {0xFF110000u, 0xFF002200u, 0xFF000033u})
    for (int i = 0; i < 6; ++i) px.push_back(c);
  // Three frames of 3 by 2 pixels stored one after another, so frame f starts at pixel f * 6.
  const plat::Image strip = MakeImage(3, 2, px, 0, 3);
  for (int f = 0; f < 3; ++f) {
    plat::DrawImage(strip, 10, 10, f);
    EXPECT_EQ(Px(12, 11), px[size_t(f) * 6]) << f;
  }
  SetUp();
  // Frame indices 3 and -1 are out of range and draw nothing.
  plat::DrawImage(strip, 10, 10, 3);
  plat::DrawImage(strip, 10, 10, -1);
  EXPECT_EQ(Px(10, 10), kBackground);
}

TEST_F(CanvasTest, GrabImageCopiesTheFrameOpaque) {
  plat::SetBlend(plat::kBlendAlpha);
  plat::SetAlpha(0.5f);
  plat::DrawImage(Gradient(20, 20), 50, 60);
  // The grabbed area covers the 20 by 20 blended drawing at (50, 60) plus a 5-pixel border of
  // background.
  plat::ImagePtr shot = plat::GrabImage(45, 55, 30, 30);
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->Width(), 30);
  EXPECT_EQ(shot->Height(), 30);
  EXPECT_EQ(shot->FrameCount(), 1);
  EXPECT_EQ(shot->flags, 0u);
  EXPECT_FALSE(shot->hasAlpha);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x) ASSERT_EQ(shot->Pixels()[size_t(y) * 30 + x], Px(45 + x, 55 + y));

  // Drawn back solid at the same place, it changes nothing.
  std::vector<uint32_t> before(FramePixels(), FramePixels() + kFrameWidth * kFrameHeight);
  plat::SetBlend(plat::kBlendMask);
  // The grabbed pixels are opaque, so mask blending draws each one exactly over the identical
  // frame pixel.
  plat::DrawImage(*shot, 45, 55);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), FramePixels()));

  // The grab starts 5 rows above the frame, so row 5 of the result is frame row 0. Parts outside
  // the frame still come back with full alpha.
  plat::ImagePtr edge = plat::GrabImage(790, -5, 20, 10);
  ASSERT_TRUE(edge);
  for (uint32_t p : edge->Pixels()) EXPECT_EQ(p >> 24, 0xFFu);
  EXPECT_EQ(edge->Pixels()[5 * 20 + 0], Px(790, 0));
  // A zero-width grab returns no image.
  EXPECT_FALSE(plat::GrabImage(0, 0, 0, 10));
}

TEST_F(CanvasTest, ResetRestoresTheInitialState) {
  plat::SetColor(1, 2, 3);
  plat::SetAlpha(0.25f);
  plat::SetBlend(plat::kBlendAlpha);
  plat::SetScale(2, 3);
  plat::SetViewport(1, 2, 3, 4);
  plat::SetFont(std::make_shared<plat::Font>());
  plat::SetClsColor(9, 9, 9);
  // Each state set above must return to its default: white colour, alpha 1, mask blend, scale 1,
  // the full-frame viewport, the default font and a black clear colour.
  plat::ResetDrawState();
  int r, g, b, x, y, w, h;
  float sx, sy;
  plat::GetColor(&r, &g, &b);
  plat::GetScale(&sx, &sy);
  plat::GetViewport(&x, &y, &w, &h);
  EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{255, 255, 255}));
  EXPECT_EQ(plat::GetAlpha(), 1.0f);
  EXPECT_EQ(plat::GetBlend(), plat::kBlendMask);
  EXPECT_EQ(sx, 1.0f);
  EXPECT_EQ(sy, 1.0f);
  EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{0, 0, kFrameWidth, kFrameHeight}));
  EXPECT_EQ(plat::CurrentFont(), plat::DefaultFont());
  plat::Cls();
  // Clearing with the restored clear colour gives opaque black across the whole frame, checked
  // here at two opposite corners.
  EXPECT_EQ(Px(0, 0), 0xFF000000u);
  EXPECT_EQ(Px(799, 599), 0xFF000000u);
}

}  // namespace
