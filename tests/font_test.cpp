/*
 * Tests text drawing, measuring and font loading by drawing into the frame buffer and finding
 * glyphs by scanning pixels. Where and Ink give bounding boxes, by exact colour or by anything not
 * opaque black. BlockFont builds fonts of solid 2x2 glyphs, each in its own colour, so every
 * glyph's place can be checked on its own. FontTest resets draw state and clears before each test,
 * and FontFileTest loads one smooth 64-pixel TrueType font once per suite for the file-based
 * tests. Tests that loop over cases call SetUp again to start each case from a cleared frame.
 */
#include "platform/font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "platform/canvas.h"
#include "platform/files.h"

namespace {

using plat::FramePixels;
using plat::kFrameHeight;
using plat::kFrameWidth;

// Adjacent string literals join, so QV_SOURCE_DIR must expand to a string literal naming the
// source tree.
const char kFontPath[] = QV_SOURCE_DIR "/assets/font/PTN77F.ttf";

// Reads the frame row by row; x and y must lie inside the frame.
uint32_t Px(int x, int y) { return FramePixels()[y * kFrameWidth + x]; }

struct Box {
  // The seeds make the first match overwrite all four edges; with no match x1 stays -1, which
  // tests use as "nothing drawn".
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;  // inclusive; x1 < 0 when empty
};

// Compares whole 32-bit values, alpha byte included, so the colours given carry 0xFF on top.
Box Where(uint32_t color) {
  Box b;
  for (int y = 0; y < kFrameHeight; ++y)
    for (int x = 0; x < kFrameWidth; ++x)
      if (Px(x, y) == color) {
        b.x0 = std::min(b.x0, x);
        b.y0 = std::min(b.y0, y);
        b.x1 = std::max(b.x1, x);
        b.y1 = std::max(b.y1, y);
      }
  return b;
}

// Counts as ink any pixel that differs from opaque black, the colour the default clear leaves.
Box Ink() {
  Box b;
  for (int y = 0; y < kFrameHeight; ++y)
    for (int x = 0; x < kFrameWidth; ++x)
      if (Px(x, y) != 0xFF000000u) {
        b.x0 = std::min(b.x0, x);
        b.y0 = std::min(b.y0, y);
        b.x1 = std::max(b.x1, x);
        b.y1 = std::max(b.y1, y);
      }
  return b;
}

class FontTest : public ::testing::Test {
 protected:
  // Resetting comes first so the clear runs with the default clear colour and not one left from
  // the last test.
  void SetUp() override {
    plat::ResetDrawState();
    plat::Cls();
  }
  // Keeps a font or scale set by one test from reaching the next.
  void TearDown() override { plat::ResetDrawState(); }
};

// A font whose glyphs are solid 2x2 blocks, each its own colour, so every glyph can be found
// in the frame.
struct BlockFont {
  // unit is the byte the glyph is stored under; the offsets move the glyph's top-left corner away
  // from the pen, and advance moves the pen on.
  struct GlyphShape {
    char unit;
    int advance, offsetX, offsetY;
    uint32_t color;
  };
  // Every font gets pixelSize 8 and lineHeight 9, and glyphs not listed stay as
  // default-constructed Glyphs.
  static plat::FontPtr Make(const std::vector<GlyphShape>& shapes) {
    auto f = std::make_shared<plat::Font>();
    f->pixelSize = 8;
    f->lineHeight = 9;
    for (const GlyphShape& s : shapes) {
      // The cast keeps bytes above 127 from giving a negative index.
      plat::Glyph& g = f->glyphs[uint8_t(s.unit)];
      g.present = true;
      g.advance = s.advance;
      g.offsetX = s.offsetX;
      g.offsetY = s.offsetY;
      g.image = std::make_shared<plat::Image>(2, 2, 1, std::vector<uint32_t>(4, s.color));
    }
    return f;
  }
};

// Example at scale 1.5: 'a' starts at 100.25 + trunc(1.5) = 101.25, and its first pixel is
// ceil(100.75) = 101. The pen then reaches 107.75, and 'b' starts at 107.75 + trunc(-1.5) =
// 106.75, so its first pixel is 107. At scale 0.7, trunc(-0.7) is 0, so truncation goes toward
// zero and not down.
TEST_F(FontTest, GlyphsPlacedByScaledTruncatedOffsetsAndAnUnroundedPen) {
  const std::vector<BlockFont::GlyphShape> shapes = {{'a', 5, 1, 3, 0xFFFF0000u},
                                              {'b', 5, -1, -1, 0xFF00FF00u},
                                              {'c', 5, 3, 0, 0xFF0000FFu}};
  plat::SetFont(BlockFont::Make(shapes));
  struct Case {
    float sx, sy;
  } cases[] = {{1, 1}, {1.5f, 1.5f}, {1.3f, 2.7f}, {0.7f, 1}};
  for (const Case& c : cases) {
    // SetUp also resets draw state, which drops the font, so the font is set again on the next
    // line.
    SetUp();
    plat::SetFont(BlockFont::Make(shapes));
    plat::SetScale(c.sx, c.sy);
    // The quarter-pixel start shows whether the pen is rounded.
    const float x = 100.25f, y = 50;
    plat::DrawText("abc", x, y);
    double pen = x;
    for (const auto& s : shapes) {
      // A pixel is covered when its centre lies inside the glyph.
      double left = pen + std::trunc(s.offsetX * double(c.sx));
      double top = y + std::trunc(s.offsetY * double(c.sy));
      Box b = Where(s.color);
      SCOPED_TRACE(testing::Message() << "scale " << c.sx << "x" << c.sy << " glyph " << s.unit);
      // Pixel i has its centre at i + 0.5, so the first covered pixel is the smallest i with i >=
      // left - 0.5.
      EXPECT_EQ(b.x0, int(std::ceil(left - 0.5)));
      EXPECT_EQ(b.y0, int(std::ceil(top - 0.5)));
      // The pen stays a double and is never rounded between glyphs.
      pen += s.advance * double(c.sx);
    }
  }
}

TEST_F(FontTest, MissingGlyphDrawsNothingAndTakesNoRoom) {
  auto font = BlockFont::Make({{'a', 4, 0, 0, 0xFFFF0000u}, {'c', 4, 0, 0, 0xFF0000FFu}});
  plat::SetFont(font);
  // The literal is split so that \x01 does not take in the 'c' as another hex digit.
  EXPECT_EQ(plat::TextWidth("a\x01" "c"), plat::TextWidth("ac"));
  plat::DrawText("a\x01" "c\xE9", 10, 10);
  Box c = Where(0xFF0000FFu);
  // 'a' at 10 plus advance 4 puts 'c' at 14, so the missing \x01 added no room.
  EXPECT_EQ(c.x0, 14);
  // 'c' covers 14 and 15, so the missing \xE9 after it drew nothing.
  EXPECT_EQ(Ink().x1, 15);  // nothing after 'c'
}

TEST_F(FontTest, TextWidthIsTheSumOfAdvancesWhateverTheScale) {
  plat::SetFont(BlockFont::Make({{'a', 4, 0, 0, 0xFFFF0000u}, {'b', 7, 2, 0, 0xFF00FF00u}}));
  for (float s : {1.0f, 0.3f, 2.5f}) {
    plat::SetScale(s, s);
    // 4 + 7 + 7 + 4 = 22 at every scale, so measuring ignores the scale, and TextHeight is the
    // unscaled lineHeight.
    EXPECT_EQ(plat::TextWidth("abba"), 22);
    EXPECT_EQ(plat::TextWidth(""), 0);
    EXPECT_EQ(plat::TextHeight(), 9);
  }
}

TEST_F(FontTest, EmptyTextDrawsNothing) {
  plat::DrawText("", 10, 10);
  // Spaces in the default font have no image, so they leave no ink.
  plat::DrawText("   ", 10, 10);
  EXPECT_EQ(Ink().x1, -1);
}

TEST_F(FontTest, DefaultFontCoversPrintableLatin1InHardPixelsAndIsUsedAfterReset) {
  // A block font is set first so the check below shows that reset brings back the default font.
  plat::SetFont(BlockFont::Make({{'A', 4, 0, 0, 0xFFFF0000u}}));
  plat::ResetDrawState();
  plat::FontPtr f = plat::CurrentFont();
  ASSERT_EQ(f, plat::DefaultFont());
  EXPECT_EQ(f->lineHeight, 13);
  for (int u = 0; u < 256; ++u) {
    const plat::Glyph& g = f->glyphs[u];
    // Codes 32 to 126 and 160 to 255; control codes and 127 to 159 have no glyph.
    const bool printable = (u >= 32 && u <= 126) || u >= 160;
    EXPECT_EQ(g.present, printable) << u;
    if (!printable) continue;
    EXPECT_EQ(g.advance, 6) << u;
    // Only space and code 160 lack an image.
    EXPECT_EQ(g.image == nullptr, u == ' ' || u == 160) << u;  // every visible character has ink
    if (!g.image) continue;
    EXPECT_EQ(g.image->flags, 0u) << u;  // not filtered when scaled
    for (uint32_t p : g.image->Pixels())
      ASSERT_TRUE(p >> 24 == 0 || p >> 24 == 255) << u << ": not smoothed";
  }
  // Distinct characters look different.
  auto look = [&](int u) {
    const plat::Glyph& g = f->glyphs[u];
    // Two glyphs look alike only if offsets, width and every pixel all match.
    return std::make_tuple(g.offsetX, g.offsetY, g.image->Width(), g.image->Pixels());
  };
  // Checks all 4371 pairs among the 94 visible ASCII characters.
  for (int a = 33; a <= 126; ++a)
    for (int b = a + 1; b <= 126; ++b) ASSERT_NE(look(a), look(b)) << char(a) << " and " << char(b);

  plat::SetColor(255, 255, 0);
  plat::DrawText("Hi", 20, 30);
  Box ink = Ink();
  EXPECT_GE(ink.y0, 30);
  EXPECT_LT(ink.y1, 30 + f->lineHeight);
  EXPECT_GE(ink.x0, 20);
  EXPECT_LT(ink.x1, 20 + plat::TextWidth("Hi"));
  // The glyph's top-left ink pixel comes out as exactly the colour that was set.
  EXPECT_EQ(Px(ink.x0, ink.y0), 0xFFFFFF00u);  // the corner of 'H', tinted
}

// ---- TrueType ------------------------------------------------------------------------

class FontFileTest : public FontTest {
 protected:
  // Runs once for the whole suite; font_ is null if loading fails, so each test asserts it first.
  static void SetUpTestSuite() { font_ = plat::LoadImageFont(kFontPath, 64, plat::kFontSmooth); }
  static void TearDownTestSuite() { font_.reset(); }
  static plat::FontPtr font_;
};
// A static data member needs this definition outside the class.
plat::FontPtr FontFileTest::font_;

TEST_F(FontFileTest, LoadsGlyphImagesAtThePixelSize) {
  ASSERT_TRUE(font_) << kFontPath;
  EXPECT_EQ(font_->pixelSize, 64);
  EXPECT_GE(font_->lineHeight, 64);
  const plat::Glyph& a = font_->glyphs['A'];
  ASSERT_TRUE(a.present);
  ASSERT_TRUE(a.image);
  EXPECT_TRUE(a.image->flags & plat::kImageFiltered);
  bool partial = false;
  for (uint32_t p : a.image->Pixels()) {
    // Glyph shape is carried only in alpha, with white colour bits, so the draw colour can tint
    // it.
    EXPECT_EQ(p & 0x00FFFFFFu, 0x00FFFFFFu);
    partial = partial || ((p >> 24) > 0 && (p >> 24) < 255);
  }
  EXPECT_TRUE(partial) << "smooth glyphs are anti-aliased";

  const plat::Glyph& space = font_->glyphs[' '];
  EXPECT_TRUE(space.present);
  EXPECT_FALSE(space.image);
  EXPECT_GT(space.advance, 0);
  EXPECT_FALSE(font_->glyphs[1].present);
  // Advances differ per character, unlike the fixed 6 of the default font.
  EXPECT_GT(font_->glyphs['W'].advance, font_->glyphs['i'].advance);
}

TEST_F(FontFileTest, AByteAbove127IsTheCharacterOfThatCode) {
  ASSERT_TRUE(font_);
  // 0xE9 is e with an acute accent: drawn like an 'e' with a mark above, not skipped.
  const plat::Glyph& e = font_->glyphs['e'];
  const plat::Glyph& acute = font_->glyphs[0xE9];
  ASSERT_TRUE(acute.present);
  ASSERT_TRUE(acute.image);
  EXPECT_EQ(acute.advance, e.advance);
  EXPECT_LT(acute.offsetY, e.offsetY);  // the accent reaches higher
  plat::SetFont(font_);
  // Equal advances make the accented word measure the same.
  EXPECT_EQ(plat::TextWidth("caf\xE9"), plat::TextWidth("cafe"));
}

TEST_F(FontFileTest, GlyphsShareTheBaselineBelowTheAscenderLine) {
  ASSERT_TRUE(font_);
  auto bottom = [&](char c) {
    const plat::Glyph& g = font_->glyphs[uint8_t(c)];
    // For glyphs that sit on the baseline, this bottom edge is the baseline row measured from the
    // line's top.
    return g.offsetY + g.image->Height();
  };
  EXPECT_EQ(bottom('H'), bottom('x'));
  EXPECT_EQ(bottom('H'), bottom('E'));
  EXPECT_GT(bottom('p'), bottom('H'));
  EXPECT_GT(font_->glyphs['x'].offsetY, font_->glyphs['H'].offsetY);
  EXPECT_GE(font_->glyphs['H'].offsetY, 0);
  // offsetY counts from the top of the line, so the baseline falls inside the line height.
  EXPECT_LT(bottom('H'), font_->lineHeight);
}

TEST_F(FontFileTest, DrawnTextMatchesTheGlyphMetrics) {
  ASSERT_TRUE(font_);
  plat::SetFont(font_);
  plat::SetBlend(plat::kBlendAlpha);
  EXPECT_EQ(plat::TextWidth("HAVE"), font_->glyphs['H'].advance + font_->glyphs['A'].advance +
                                         font_->glyphs['V'].advance + font_->glyphs['E'].advance);
  plat::DrawText("H", 100, 200);
  const plat::Glyph& h = font_->glyphs['H'];
  // Bounds of the pixels with nonzero alpha, in the glyph image's own coordinates.
  Box inked;  // of the glyph image's non-transparent pixels
  for (int y = 0; y < h.image->Height(); ++y)
    for (int x = 0; x < h.image->Width(); ++x)
      if (h.image->Pixels()[size_t(y) * h.image->Width() + x] >> 24) {
        inked.x0 = std::min(inked.x0, x);
        inked.y0 = std::min(inked.y0, y);
        inked.x1 = std::max(inked.x1, x);
        inked.y1 = std::max(inked.y1, y);
      }
  Box ink = Ink();
  // At scale 1 the image lands at pen plus offset with no resampling, so the ink edges match
  // exactly.
  EXPECT_EQ(ink.x0, 100 + h.offsetX + inked.x0);
  EXPECT_EQ(ink.x1, 100 + h.offsetX + inked.x1);
  EXPECT_EQ(ink.y0, 200 + h.offsetY + inked.y0);
  EXPECT_EQ(ink.y1, 200 + h.offsetY + inked.y1);

  // Half size: smooth, inside the halved box.
  SetUp();
  plat::SetFont(font_);
  plat::SetBlend(plat::kBlendAlpha);
  plat::SetScale(0.5f, 0.5f);
  plat::DrawText("H", 100, 200);
  ink = Ink();
  // The 1-pixel tolerance allows for the filtered downscale moving edges.
  EXPECT_NEAR(ink.x0, 100 + (h.offsetX + inked.x0) / 2.0, 1);
  EXPECT_NEAR(ink.y0, 200 + (h.offsetY + inked.y0) / 2.0, 1);
  EXPECT_NEAR(ink.y1 - ink.y0 + 1, (inked.y1 - inked.y0 + 1) / 2.0, 1);
  int grey = 0;
  for (int y = ink.y0; y <= ink.y1; ++y)
    for (int x = ink.x0; x <= ink.x1; ++x) grey += (Px(x, y) & 255) > 0 && (Px(x, y) & 255) < 255;
  EXPECT_GT(grey, 0);
}

TEST_F(FontFileTest, HardStyleGivesUnfilteredTwoLevelGlyphs) {
  // Style 0 is the hard style: no filtering and alpha of only 0 or 255.
  plat::FontPtr hard = plat::LoadImageFont(kFontPath, 24, 0);
  ASSERT_TRUE(hard);
  const plat::Glyph& g = hard->glyphs['O'];
  ASSERT_TRUE(g.image);
  EXPECT_FALSE(g.image->flags & plat::kImageFiltered);
  for (uint32_t p : g.image->Pixels()) EXPECT_TRUE((p >> 24) == 0 || (p >> 24) == 255);
}

TEST_F(FontFileTest, LoadsFromBuiltinFilesAndRejectsBadInput) {
  std::vector<uint8_t> bytes;
  {
    plat::StreamPtr s = plat::OpenRead(kFontPath);
    ASSERT_TRUE(s);
    // The whole file is read into memory, then served under a built-in name.
    bytes.resize(size_t(s->Size()));
    ASSERT_EQ(s->Read(bytes.data(), bytes.size()), bytes.size());
  }
  static std::vector<uint8_t> kept;  // built-in bytes must outlive their use
  kept = bytes;
  plat::RegisterBuiltinFile("test/font/q.ttf", kept.data(), kept.size());
  plat::FontPtr f = plat::LoadImageFont("incbin::test/font/q.ttf", 64);
  ASSERT_TRUE(f);
  ASSERT_TRUE(font_);
  // The same bytes loaded from memory give the same metrics as the file.
  EXPECT_EQ(f->glyphs['Q'].advance, font_->glyphs['Q'].advance);
  EXPECT_EQ(f->lineHeight, font_->lineHeight);

  static std::vector<uint8_t> damaged;
  // Only the first 200 bytes, so the font data is cut short.
  damaged.assign(bytes.begin(), bytes.begin() + 200);
  plat::RegisterBuiltinFile("test/font/cut.ttf", damaged.data(), damaged.size());
  static const uint8_t kJunk[] = "this is not a font at all";
  // sizeof includes the terminating NUL byte.
  plat::RegisterBuiltinFile("test/font/junk.ttf", kJunk, sizeof kJunk);
  EXPECT_FALSE(plat::LoadImageFont("incbin::test/font/cut.ttf", 64));
  EXPECT_FALSE(plat::LoadImageFont("incbin::test/font/junk.ttf", 64));
  // This name was never registered.
  EXPECT_FALSE(plat::LoadImageFont("incbin::test/font/none.ttf", 64));
  // A pixel size of 0 is rejected even for a valid file.
  EXPECT_FALSE(plat::LoadImageFont(kFontPath, 0));
}

}  // namespace
