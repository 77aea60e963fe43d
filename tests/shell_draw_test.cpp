// Scaled text and image buttons, checked on the presented pixels.
#include <gtest/gtest.h>

#include "game_fixture.h"
#include "platform/canvas.h"

namespace {

// Masks off the top byte, so colours compare whatever alpha the frame stores.
uint32_t Rgb(uint32_t p) { return p & 0xFFFFFFu; }

// The bounding box of pixels of one colour in the frame being drawn.
struct Box {
  // The box starts inverted: the first match sets all four edges. Empty() is true only while no
  // pixel has matched.
  int x1 = 1 << 20, y1 = 1 << 20, x2 = -1, y2 = -1;
  bool Empty() const { return x2 < 0; }
};
// Scans the whole presented frame row by row. A pixel's index is y * kFrameWidth + x.
Box FindColour(uint32_t rgb) {
  Box b;
  const uint32_t* f = plat::FramePixels();
  for (int y = 0; y < plat::kFrameHeight; ++y)
    for (int x = 0; x < plat::kFrameWidth; ++x)
      if (Rgb(f[y * plat::kFrameWidth + x]) == rgb) {
        b.x1 = std::min(b.x1, x), b.y1 = std::min(b.y1, y);
        b.x2 = std::max(b.x2, x), b.y2 = std::max(b.y2, y);
      }
  return b;
}

// The complement of FindColour. It bounds every drawn pixel, outline included, against a plain
// background.
Box FindOtherThan(uint32_t rgb) {
  Box b;
  const uint32_t* f = plat::FramePixels();
  for (int y = 0; y < plat::kFrameHeight; ++y)
    for (int x = 0; x < plat::kFrameWidth; ++x)
      if (Rgb(f[y * plat::kFrameWidth + x]) != rgb) {
        b.x1 = std::min(b.x1, x), b.y1 = std::min(b.y1, y);
        b.x2 = std::max(b.x2, x), b.y2 = std::max(b.y2, y);
      }
  return b;
}

void ClearTo(int r, int g, int b) {
  plat::SetClsColor(r, g, b);
  plat::Cls();
}

}  // namespace

class ShellDrawTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    OpenGameWindow();
  }
  // Checks that drawing left the scale at 1 and the colour white. A channel sum of 3 * 255 = 765
  // is only possible when every channel is 255.
  void ExpectStateRestored() {
    float sx, sy;
    plat::GetScale(&sx, &sy);
    int r, g, b;
    plat::GetColor(&r, &g, &b);
    EXPECT_FLOAT_EQ(sx, 1);
    EXPECT_FLOAT_EQ(sy, 1);
    EXPECT_EQ(r + g + b, 3 * 255);
  }
};

TEST_F(ShellDrawTest, CentredTextStartsHalfItsTruncatedWidthLeftOfX) {
  const Text text = "MIDDLE";
  ClearTo(255, 255, 255);
  shell.DrawTextScaled("c", 400, 200, text, 32, 0, 0, 255, 0, 0, 0, 0);
  Box centred = FindColour(0x0000FF);
  ClearTo(255, 255, 255);
  shell.DrawTextScaled("0", 400, 200, text, 32, 0, 0, 255, 0, 0, 0, 0);
  Box left = FindColour(0x0000FF);
  ASSERT_FALSE(centred.Empty());
  // The expected offset uses the truncated scaled width. If TextWidth gave 301, then w =
  // int(150.5) = 150, and the centred text starts 75 pixels further left.
  int w = int(plat::TextWidth(text) * 32.0 / 64.0);
  EXPECT_EQ(left.x1 - centred.x1, w / 2);
  ClearTo(255, 255, 255);
  // Only the lower-case "c" selects centring. The upper-case "C" draws like "0", from x.
  shell.DrawTextScaled("C", 400, 200, text, 32, 0, 0, 255, 0, 0, 0, 0);  // only "c" centres
  EXPECT_EQ(FindColour(0x0000FF).x1, left.x1);
  ExpectStateRestored();
}

// Size 64 draws the game font at its own scale, so size 32 should halve the box in both
// directions, within 2 pixels.
TEST_F(ShellDrawTest, SizeScalesTheGameFontFromSixtyFour) {
  ClearTo(255, 255, 255);
  shell.DrawTextScaled("0", 100, 100, "HHHH", 64, 0, 0, 255, 0, 0, 0, 0);
  Box big = FindColour(0x0000FF);
  ClearTo(255, 255, 255);
  shell.DrawTextScaled("0", 100, 100, "HHHH", 32, 0, 0, 255, 0, 0, 0, 0);
  Box small = FindColour(0x0000FF);
  ASSERT_FALSE(big.Empty());
  ASSERT_FALSE(small.Empty());
  EXPECT_NEAR(double(small.x2 - small.x1), (big.x2 - big.x1) / 2.0, 2.0);
  EXPECT_NEAR(double(small.y2 - small.y1), (big.y2 - big.y1) / 2.0, 2.0);
}

TEST_F(ShellDrawTest, AnOutlineSurroundsTheTextByItsWidth) {
  ClearTo(255, 255, 255);
  shell.DrawTextScaled("0", 200, 200, "I", 48, 0, 0, 255, 0, 0, 0, 0);
  Box plain = FindOtherThan(0xFFFFFF);
  ASSERT_FALSE(plain.Empty());
  // Widths 0 and -1 give no outline at all, and no red pixels. Widths 2 and 3 grow the drawn box
  // by exactly that many pixels on every side.
  for (int width : {0, -1, 2, 3}) {
    ClearTo(255, 255, 255);
    shell.DrawTextScaled("0", 200, 200, "I", 48, 0, 0, 255, 255, 0, 0, width);
    Box all = FindOtherThan(0xFFFFFF);
    int reach = width > 0 ? width : 0;
    EXPECT_EQ(plain.x1 - all.x1, reach) << width;
    EXPECT_EQ(all.x2 - plain.x2, reach) << width;
    EXPECT_EQ(plain.y1 - all.y1, reach) << width;
    EXPECT_EQ(all.y2 - plain.y2, reach) << width;
    EXPECT_EQ(FindColour(0xFF0000).Empty(), width <= 0) << width;
  }
  ExpectStateRestored();
}

TEST_F(ShellDrawTest, TheEmptyTextDrawsNothingAndStillRestoresTheState) {
  ClearTo(255, 255, 255);
  plat::SetColor(1, 2, 3);
  plat::SetScale(3, 3);
  // Scale 3 and colour (1,2,3) were set just before. The check afterwards still expects scale 1
  // and white, so the draw resets these to fixed values rather than to what was set before.
  shell.DrawTextScaled("c", 400, 300, "", 48, 0, 0, 0, 0, 0, 0, 3);
  EXPECT_EQ(FindColour(0x000000).x2, -1);
  ExpectStateRestored();
}

TEST_F(ShellDrawTest, AHighlightedButtonHasAHalfBrightFaceAndTheSameLabel) {
  plat::SetBlend(plat::kBlendSolid);
  ClearTo(0, 0, 0);
  shell.DrawButton(300, 380, 500, 450, "", 48, 70, 50, 0, 0);
  // (310, 400) lies inside the button's 300..500 by 380..450 rectangle. The index assumes an
  // 800-pixel-wide frame.
  uint32_t plain = plat::FramePixels()[400 * 800 + 310];
  shell.DrawButton(300, 380, 500, 450, "", 48, 70, 50, 0, 1);
  uint32_t lit = plat::FramePixels()[400 * 800 + 310];
  shell.DrawButton(300, 380, 500, 450, "", 48, 70, 50, 0, 2);
  EXPECT_EQ(plat::FramePixels()[400 * 800 + 310], plain);  // 2 is not a highlight
  // The highlight scales each channel by 128/255. For example, a plain 200 becomes 200 * 128 / 255
  // = 100, allowing 1 for rounding.
  for (int shift : {0, 8, 16}) {
    int p = (plain >> shift) & 255, l = (lit >> shift) & 255;
    EXPECT_NEAR(l, p * 128 / 255, 1) << shift;
  }
  ExpectStateRestored();
}

// The face covers x 300..499 and y 380..449. The right and bottom coordinates are exclusive,
// unlike the inclusive hover rectangles.
TEST_F(ShellDrawTest, AButtonStretchesTheFaceOverItsRectangle) {
  plat::SetBlend(plat::kBlendSolid);
  ClearTo(255, 0, 255);
  shell.DrawButton(300, 380, 500, 450, "", 48, 70, 50, 0, 0);
  Box magenta = FindColour(0xFF00FF);
  const uint32_t* f = plat::FramePixels();
  EXPECT_NE(Rgb(f[380 * 800 + 300]), 0xFF00FFu);
  EXPECT_NE(Rgb(f[449 * 800 + 499]), 0xFF00FFu);
  EXPECT_EQ(Rgb(f[450 * 800 + 499]), 0xFF00FFu);
  EXPECT_EQ(Rgb(f[449 * 800 + 500]), 0xFF00FFu);
  EXPECT_FALSE(magenta.Empty());
}

TEST_F(ShellDrawTest, ALabelsLineIsCentredInTheButtonsHeight) {
  struct Case {
    float y1, y2, size;
  };
  // The last case's 10-pixel button is shorter than a 48-size line, so centring puts the text's
  // top above y1.
  for (Case c : {Case{300, 340, 32}, Case{380, 450, 48}, Case{100, 110, 48}}) {
    SCOPED_TRACE(c.y1);
    plat::SetBlend(plat::kBlendAlpha);
    ClearTo(0, 0, 0);
    shell.DrawButton(300, c.y1, 500, c.y2, "HIGH", c.size, 0, 255, 0, 0);
    Box label = FindColour(0x00FF00);
    // The same text with its line's top where centring the line height puts it.
    ClearTo(0, 0, 0);
    plat::SetScale(c.size / 64, c.size / 64);
    const double lineHeight = plat::TextHeight() * c.size / 64.0;
    plat::SetScale(1, 1);
    // Truncated like the label's own placement. If the scaled line height were 60, then for
    // 380..450 the top would be int(380 + 5) = 385.
    const int top = int(c.y1 + ((c.y2 - c.y1) - lineHeight) / 2);
    shell.DrawTextScaled("c", 400, top, "HIGH", c.size, 0, 255, 0, 0, 0, 0, 0);
    Box alone = FindColour(0x00FF00);
    ASSERT_FALSE(label.Empty());
    EXPECT_NEAR(label.y1, alone.y1, 1);
    EXPECT_NEAR(label.y2, alone.y2, 1);
  }
}

// A label wider than its 100-pixel button spills over both sides, and the centre of the drawn text
// stays within 3 pixels of x = 400.
TEST_F(ShellDrawTest, ALabelIsCentredInItsButtonAndOverflowsEvenly) {
  plat::SetBlend(plat::kBlendAlpha);
  ClearTo(0, 0, 0);
  shell.DrawButton(350, 300, 450, 340, "A VERY LONG LABEL", 48, 0, 255, 0, 1);
  Box label = FindColour(0x00FF00);
  ASSERT_FALSE(label.Empty());
  EXPECT_LT(label.x1, 350);
  EXPECT_GT(label.x2, 450);
  EXPECT_NEAR((label.x1 + label.x2) / 2.0, 400.0, 3.0);
  ExpectStateRestored();
}
