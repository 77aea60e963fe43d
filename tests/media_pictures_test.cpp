// The generated pictures, read back as the game reads them: a mistakes picture's altered copy
// differs from it inside its five item rectangles only, clearly and over most of each rectangle;
// a pieces picture has no flat area where a piece could hide.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "builtin_files.h"
#include "platform/files.h"
#include "platform/image.h"

namespace {

struct Rect {
  int x1, x2, y1, y2;
};

// Reads the item table as 200 pictures of five rectangles, each rectangle four lines in the order
// x1, x2, y1, y2, so 4000 lines in all. This is the layout the level table test checks. If the
// stream cannot be opened, the failure is recorded and a zero-filled table is returned, so each
// test still runs.
std::vector<std::array<Rect, 5>> LoadItemTable() {
  std::vector<std::array<Rect, 5>> table(200);
  plat::StreamPtr in = plat::OpenRead("incbin::data/data/leveldata.dat");
  EXPECT_NE(in, nullptr);
  if (!in) return table;
  for (auto& items : table)
    for (Rect& r : items) {
      r.x1 = plat::TextToInt(plat::ReadLine(*in));
      r.x2 = plat::TextToInt(plat::ReadLine(*in));
      r.y1 = plat::TextToInt(plat::ReadLine(*in));
      r.y2 = plat::TextToInt(plat::ReadLine(*in));
    }
  return table;
}

// The index is zero-based and the file number one-based: index 3 with 'b' names bild4b.png.
plat::ImagePtr Picture(int index, char which) {
  return plat::LoadImage("incbin::data/pics/bild" + std::to_string(index + 1) + which + ".png", 0);
}

// Sums the absolute differences of the three low bytes of two pixels and ignores the top byte, so
// the result lies in 0..765. For example, 0x102030 against 0x000000 gives 16 + 32 + 48 = 96.
int Distance(uint32_t a, uint32_t b) {
  int d = 0;
  for (int shift : {0, 8, 16}) d += std::abs(int((a >> shift) & 255) - int((b >> shift) & 255));
  return d;
}

// Half-open on both axes: a rectangle with x1 == x2 holds no pixel, and one from 10 to 20 covers
// columns 10..19.
bool Inside(const Rect& r, int x, int y) { return x >= r.x1 && x < r.x2 && y >= r.y1 && y < r.y2; }

// A change a person sees at a glance when comparing the two pictures.
constexpr int kVisibleDistance = 60;

class MediaPicturesTest : public ::testing::Test {
 protected:
  // Files must be registered before the table is loaded, since LoadItemTable opens an incbin::
  // path.
  void SetUp() override {
    RegisterBuiltinFiles();
    items = LoadItemTable();
  }
  std::vector<std::array<Rect, 5>> items;
};

}  // namespace

TEST_F(MediaPicturesTest, AlteredCopiesDifferOnlyInsideTheItemRectangles) {
  for (int i = 0; i < 200; ++i) {
    // Every fourth index (3, 7, ..., 199) is a pieces picture, which has no altered copy; index 3
    // is bild4, for which no bild4b exists.
    if (i % 4 == 3) continue;
    plat::ImagePtr a = Picture(i, 'a'), b = Picture(i, 'b');
    ASSERT_TRUE(a && b) << i;
    ASSERT_EQ(a->Width(), 370);
    ASSERT_EQ(b->Height(), 320);
    int outside = 0;
    for (int y = 0; y < 320; ++y)
      for (int x = 0; x < 370; ++x) {
        bool inItem = false;
        for (const Rect& r : items[i]) inItem |= Inside(r, x, y);
        // Rows are indexed with a stride of 370, and any difference in the full 32-bit value
        // counts here, even one that Distance would ignore.
        if (!inItem && a->Pixels()[size_t(y) * 370 + x] != b->Pixels()[size_t(y) * 370 + x])
          ++outside;
      }
    EXPECT_EQ(outside, 0) << "picture " << i;
  }
}

TEST_F(MediaPicturesTest, EachItemRectangleHoldsAClearChangeFillingMostOfIt) {
  for (int i = 0; i < 200; ++i) {
    if (i % 4 == 3) continue;
    plat::ImagePtr a = Picture(i, 'a'), b = Picture(i, 'b');
    ASSERT_TRUE(a && b) << i;
    for (int j = 0; j < 5; ++j) {
      const Rect& r = items[i][j];
      // minX and minY start at the far edge and maxX and maxY at -1, so the first visible change
      // sets all four.
      int changed = 0, minX = r.x2, maxX = -1, minY = r.y2, maxY = -1;
      for (int y = r.y1; y < r.y2; ++y)
        for (int x = r.x1; x < r.x2; ++x)
          if (Distance(a->Pixels()[size_t(y) * 370 + x], b->Pixels()[size_t(y) * 370 + x]) >=
              kVisibleDistance) {
            ++changed;
            minX = std::min(minX, x), maxX = std::max(maxX, x);
            minY = std::min(minY, y), maxY = std::max(maxY, y);
          }
      int w = r.x2 - r.x1, h = r.y2 - r.y1;
      // Each rectangle must meet three rules: at least 15% of its pixels change visibly, and the
      // changed pixels' bounding box spans at least half its width and half its height. For a
      // 40x20 rectangle that is 120 pixels, 20 columns and 10 rows. With no change, maxX - minX +
      // 1 is at most 0, so both span checks fail.
      EXPECT_GE(changed * 100, w * h * 15) << "picture " << i << " item " << j;
      EXPECT_GE((maxX - minX + 1) * 100, w * 50) << "picture " << i << " item " << j;
      EXPECT_GE((maxY - minY + 1) * 100, h * 50) << "picture " << i << " item " << j;
    }
  }
}

TEST_F(MediaPicturesTest, PiecesPicturesHaveNoFlatAreaAPieceCouldHideIn) {
  // Only pieces pictures are checked: indices 3, 7, ..., 199, each read from its 'a' file alone.
  for (int i = 3; i < 200; i += 4) {
    plat::ImagePtr a = Picture(i, 'a');
    ASSERT_TRUE(a) << i;
    // Windows are 50x50 and stepped by 10 pixels; the last ones start at y0 270 and x0 320, so
    // each stays inside the 370x320 picture.
    for (int y0 = 0; y0 + 50 <= 320; y0 += 10)
      for (int x0 = 0; x0 + 50 <= 370; x0 += 10) {
        std::map<uint32_t, int> counts;
        for (int y = y0; y < y0 + 50; ++y)
          for (int x = x0; x < x0 + 50; ++x) ++counts[a->Pixels()[size_t(y) * 370 + x]];
        int most = 0;
        for (auto& [colour, n] : counts) most = std::max(most, n);
        // The most frequent exact pixel value must cover under half of the 2500 pixels, that is at
        // most 1249; ASSERT stops at the first flat window found.
        ASSERT_LT(most * 100, 2500 * 50)
            << "picture " << i << ": flat 50x50 area at " << x0 << "," << y0;
      }
  }
}

TEST_F(MediaPicturesTest, NoPureBlackThatMaskingWouldTurnTransparent) {
  // Pictures and place images load masked once the display is open.
  std::vector<std::string> names;
  // Uses the same naming rule as the built-in file set: 200 'a' pictures, 150 'b' pictures (none
  // where n is a multiple of 4) and 21 place images, 371 files in all.
  for (int n = 1; n <= 200; ++n) {
    names.push_back("data/pics/bild" + std::to_string(n) + "a.png");
    if (n % 4 != 0) names.push_back("data/pics/bild" + std::to_string(n) + "b.png");
  }
  for (int p = 1; p <= 21; ++p) names.push_back("data/screens/place" + std::to_string(p) + ".png");
  for (const std::string& name : names) {
    plat::ImagePtr img = plat::LoadImage("incbin::" + name, 0);
    ASSERT_TRUE(img) << name;
    int black = 0;
    // Black means the low 24 bits are zero, whatever the top byte holds.
    for (uint32_t p : img->Pixels()) black += (p & 0xFFFFFFu) == 0;
    EXPECT_EQ(black, 0) << name;
  }
}
