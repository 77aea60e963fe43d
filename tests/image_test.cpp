/*
 * Tests the platform's PNG loader by building pictures in memory with libpng from a PngDesc,
 * registering them as built-in files and comparing the decoded ARGB pixels with values worked out
 * independently from what each format means. The cases cover all five PNG colour types at their
 * bit depths, with and without tRNS and interlacing, the mask and filter flags and the global
 * default flags, and CreateImage. They also cover cutting frames from a sheet, the failure reasons
 * for missing, non-PNG, empty, damaged and truncated files, and refusing oversized pictures from
 * their header alone without a large allocation. The fixture saves and restores the default flags
 * because they are global and would otherwise leak between tests.
 */
#include "platform/image.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files.h"
#include "plain_png.h"

namespace {

// ---- making test PNGs -------------------------------------------------------------------

struct PngDesc {
  int width = 0;
  int height = 0;
  int colorType = PNG_COLOR_TYPE_RGBA;
  int bitDepth = 8;
  bool interlace = false;
  // Samples are stored in row order, with the channels of each pixel side by side and the colour
  // channels before alpha.
  std::vector<uint16_t> samples;  // width * height * channels, in the file's bit depth
  std::vector<png_color> palette;
  std::vector<png_byte> paletteAlpha;  // tRNS for palette images
  bool colorKey = false;               // tRNS for gray and RGB images
  png_color_16 key{};
};

// Gray and palette images have one sample per pixel, so both fall to the default of 1.
int Channels(int colorType) {
  switch (colorType) {
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGBA: return 4;
    default: return 1;
  }
}

// This is libpng's write callback. The io pointer is the output vector handed to png_set_write_fn,
// and each chunk of encoded bytes is appended to it.
void AppendBytes(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}

std::vector<uint8_t> EncodePng(const PngDesc& d) {
  std::vector<uint8_t> out;
  int channels = Channels(d.colorType);
  int sampleBytes = d.bitDepth == 16 ? 2 : 1;
  // Sized for the whole image, so any pixel without a sample stays zero. Depths below 8 still use
  // one byte per sample here, and png_set_packing packs them: a 9-pixel row at depth 1 is 9 bytes
  // here and 2 bytes in the file.
  std::vector<uint8_t> raw(size_t(d.width) * d.height * channels * sampleBytes);
  for (size_t i = 0; i < d.samples.size(); ++i) {
    if (sampleBytes == 2) {
      // PNG stores 16-bit samples big-endian, so the high byte goes first.
      raw[2 * i] = uint8_t(d.samples[i] >> 8);
      raw[2 * i + 1] = uint8_t(d.samples[i]);
    } else {
      raw[i] = uint8_t(d.samples[i]);
    }
  }
  std::vector<png_bytep> rows(d.height);
  for (int y = 0; y < d.height; ++y) {
    rows[y] = raw.data() + size_t(y) * d.width * channels * sampleBytes;
  }

  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng jumps back here on any error. Both structs are released and an empty vector is
  // returned, which later size checks catch.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    ADD_FAILURE() << "test PNG could not be written";
    return {};
  }
  png_set_write_fn(png, &out, AppendBytes, nullptr);
  png_set_IHDR(png, info, d.width, d.height, d.bitDepth, d.colorType,
               d.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!d.palette.empty()) png_set_PLTE(png, info, d.palette.data(), int(d.palette.size()));
  if (!d.paletteAlpha.empty()) {
    png_set_tRNS(png, info, d.paletteAlpha.data(), int(d.paletteAlpha.size()), nullptr);
  }
  if (d.colorKey) png_set_tRNS(png, info, nullptr, 0, &d.key);
  png_write_info(png, info);
  if (d.bitDepth < 8) png_set_packing(png);  // one sample per byte in our rows
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

uint32_t Argb(unsigned a, unsigned r, unsigned g, unsigned b) {
  return a << 24 | r << 16 | g << 8 | b;
}

// Registers bytes as a new built-in file and returns its name; the registry keeps them.
std::string Builtin(std::vector<uint8_t> bytes) {
  // A deque keeps earlier vectors where they are as new ones are added, so the data pointers
  // handed to the registry stay valid. Being static, the bytes live as long as the process, and
  // the counter gives each picture its own name.
  static std::deque<std::vector<uint8_t>> held;
  static int next = 0;
  held.push_back(std::move(bytes));
  std::string path = "imagetest/" + std::to_string(next++) + ".png";
  plat::RegisterBuiltinFile(path, held.back().data(), held.back().size());
  // The "incbin::" prefix asks the loader for a registered file rather than a path on disk.
  return "incbin::" + path;
}

// A plain RGB or RGBA PNG of the given pixels.
std::string BuiltinArgb(int w, int h, const std::vector<uint32_t>& argb, bool alpha) {
  PngDesc d;
  d.width = w;
  d.height = h;
  d.colorType = alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB;
  for (uint32_t p : argb) {
    d.samples.insert(d.samples.end(), {uint16_t(p >> 16 & 255), uint16_t(p >> 8 & 255),
                                       uint16_t(p & 255)});
    if (alpha) d.samples.push_back(uint16_t(p >> 24));
  }
  return Builtin(EncodePng(d));
}

// Saves and restores the default flags, which are global.
class ImageTest : public ::testing::Test {
 protected:
  // Tests start from zero default flags regardless of what an earlier test set.
  void SetUp() override { savedFlags_ = plat::DefaultImageFlags(); plat::SetDefaultImageFlags(0); }
  void TearDown() override { plat::SetDefaultImageFlags(savedFlags_); }

 private:
  unsigned savedFlags_ = 0;
};

// ---- every colour type decodes to the same meaning ---------------------------------------

struct FormatCase {
  const char* name;
  int colorType;
  int bitDepth;
  bool transparency;  // tRNS chunk
  bool interlace;
};

// Holds the encoded file, the pixels a correct decoder must produce, and whether the loaded image
// should report alpha.
struct Made {
  std::vector<uint8_t> png;
  std::vector<uint32_t> expected;
  bool hasAlpha = false;
};

// Fills a small image of the case's format with varied samples and works out, from what
// each format means, the pixels a decoder must give.
Made MakeFormat(const FormatCase& c) {
  // 9 x 7 is the size EveryColourTypeDecodesToTheSamePixels checks for.
  constexpr int kW = 9, kH = 7;
  // The largest sample for the depth: 1 for depth 1, 15 for depth 4, 65535 for depth 16.
  const int maxSample = (1 << c.bitDepth) - 1;
  // Always in 0..255; for example value(1, 0, 0) is 37.
  auto value = [](int x, int y, int k) { return (x * 37 + y * 91 + k * 53 + x * y * 11) & 255; };
  // 16-bit samples: the high byte carries the value, the low byte noise that must be cut.
  auto sample = [&](int v8, int x, int y) -> uint16_t {
    // For example, at (1, 0) with v8 = 37 the sample is 37 << 8 | 201. The expected channel stays
    // 37, so the decoder must keep only the high byte.
    return c.bitDepth == 16 ? uint16_t(v8 << 8 | ((x * 201 + y * 17) & 255)) : uint16_t(v8);
  };

  PngDesc d;
  d.width = kW;
  d.height = kH;
  d.colorType = c.colorType;
  d.bitDepth = c.bitDepth;
  d.interlace = c.interlace;
  Made m;
  // Alpha comes either from the colour type's alpha bit or from any tRNS chunk, including one on a
  // palette.
  m.hasAlpha = (c.colorType & PNG_COLOR_MASK_ALPHA) || c.transparency;

  if (c.colorType == PNG_COLOR_TYPE_PALETTE) {
    // The palette has at most 200 entries, and fewer when the depth cannot index that many: 2, 4
    // and 16 entries at depths 1, 2 and 4.
    int entries = std::min(maxSample + 1, 200);
    for (int i = 0; i < entries; ++i) {
      d.palette.push_back({png_byte(i * 7), png_byte(255 - i * 3), png_byte(i * 13)});
    }
    // A tRNS shorter than the palette: later entries are opaque.
    if (c.transparency) {
      // For a 16-entry palette this writes 8 alphas starting at 3, then 32, and so on, so entries
      // 8 to 15 decode opaque.
      for (int i = 0; i < (entries + 1) / 2; ++i) d.paletteAlpha.push_back(png_byte(i * 29 + 3));
    }
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        int i = value(x, y, 0) % entries;
        d.samples.push_back(uint16_t(i));
        unsigned a = size_t(i) < d.paletteAlpha.size() ? d.paletteAlpha[i] : 255;
        m.expected.push_back(Argb(a, d.palette[i].red, d.palette[i].green, d.palette[i].blue));
      }
    }
    m.png = EncodePng(d);
    return m;
  }

  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      unsigned r, g, b, a = 255;
      if (c.colorType & PNG_COLOR_MASK_COLOR) {
        r = value(x, y, 0);
        g = value(x, y, 1);
        b = value(x, y, 2);
        for (unsigned v : {r, g, b}) d.samples.push_back(sample(int(v), x, y));
      } else if (c.bitDepth < 8) {
        // Low-depth gray is widened to 8 bits as level * 255 / maxSample; at depth 2, level 2
        // becomes 170.
        int level = value(x, y, 0) % (maxSample + 1);
        d.samples.push_back(uint16_t(level));
        r = g = b = unsigned(level * 255 / maxSample);
      } else {
        r = g = b = value(x, y, 0);
        d.samples.push_back(sample(int(r), x, y));
      }
      if (c.colorType & PNG_COLOR_MASK_ALPHA) {
        a = value(x, y, 3);
        d.samples.push_back(sample(int(a), x, y));
      }
      m.expected.push_back(Argb(a, r, g, b));
    }
  }
  // Palette images returned earlier, so a key here belongs to a gray or RGB image.
  if (c.transparency) {
    // The colour of the pixel (1, 0) is the transparent one, wherever it occurs.
    int channels = Channels(c.colorType);
    d.colorKey = true;
    // Index `channels` is the first sample of pixel (1, 0). Gray uses only key.gray, and RGB also
    // fills the three colour fields.
    d.key.gray = d.samples[channels];
    if (channels == 3) {
      d.key.red = d.samples[3];
      d.key.green = d.samples[4];
      d.key.blue = d.samples[5];
    }
    for (size_t i = 0; i < m.expected.size(); ++i) {
      bool same = true;
      // Raw stored samples are compared, so a pixel counts as the key colour only when every one
      // of its channels matches.
      for (int k = 0; k < channels; ++k) same &= d.samples[i * channels + k] == d.samples[channels + k];
      // Only alpha is cleared; the colour bits keep the pixel's own values.
      if (same) m.expected[i] &= 0x00FFFFFFu;
    }
  }
  m.png = EncodePng(d);
  return m;
}

TEST_F(ImageTest, EveryColourTypeDecodesToTheSamePixels) {
  const FormatCase cases[] = {
      {"gray 8", PNG_COLOR_TYPE_GRAY, 8, false, false},
      {"gray 16", PNG_COLOR_TYPE_GRAY, 16, false, false},
      {"gray 1", PNG_COLOR_TYPE_GRAY, 1, false, false},
      {"gray 2", PNG_COLOR_TYPE_GRAY, 2, false, false},
      {"gray 4", PNG_COLOR_TYPE_GRAY, 4, false, false},
      {"gray 8 + tRNS", PNG_COLOR_TYPE_GRAY, 8, true, false},
      {"gray 2 + tRNS", PNG_COLOR_TYPE_GRAY, 2, true, false},
      {"gray+alpha 8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false},
      {"gray+alpha 16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, false},
      {"RGB 8", PNG_COLOR_TYPE_RGB, 8, false, false},
      {"RGB 16", PNG_COLOR_TYPE_RGB, 16, false, false},
      {"RGB 8 + tRNS", PNG_COLOR_TYPE_RGB, 8, true, false},
      {"RGBA 8", PNG_COLOR_TYPE_RGBA, 8, false, false},
      {"RGBA 16", PNG_COLOR_TYPE_RGBA, 16, false, false},
      {"palette 8", PNG_COLOR_TYPE_PALETTE, 8, false, false},
      {"palette 1", PNG_COLOR_TYPE_PALETTE, 1, false, false},
      {"palette 2", PNG_COLOR_TYPE_PALETTE, 2, false, false},
      {"palette 4", PNG_COLOR_TYPE_PALETTE, 4, false, false},
      {"palette 8 + tRNS", PNG_COLOR_TYPE_PALETTE, 8, true, false},
      {"palette 4 + tRNS", PNG_COLOR_TYPE_PALETTE, 4, true, false},
      {"interlaced RGBA 8", PNG_COLOR_TYPE_RGBA, 8, false, true},
      {"interlaced RGB 16", PNG_COLOR_TYPE_RGB, 16, false, true},
      {"interlaced gray 1", PNG_COLOR_TYPE_GRAY, 1, false, true},
      {"interlaced palette 4 + tRNS", PNG_COLOR_TYPE_PALETTE, 4, true, true},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.name);
    Made m = MakeFormat(c);
    // Byte 28 is the last IHDR data byte, after the 8-byte signature, the 8 bytes of chunk length
    // and type, and 12 header bytes.
    ASSERT_GT(m.png.size(), 28u);
    ASSERT_EQ(m.png[28], c.interlace ? 1 : 0);  // the header's interlace method
    plat::ImagePtr img = plat::LoadImage(Builtin(m.png), 0);
    ASSERT_NE(img, nullptr) << plat::ImageFailureReason();
    EXPECT_EQ(img->Width(), 9);
    EXPECT_EQ(img->Height(), 7);
    EXPECT_EQ(img->FrameCount(), 1);
    EXPECT_EQ(img->hasAlpha, m.hasAlpha);
    EXPECT_EQ(img->Pixels(), m.expected);
  }
}

// The file is written to a fresh temporary folder so that the disk path, not the built-in
// registry, is used. The folder is removed before the checks, once the pixels are already loaded.
TEST_F(ImageTest, LoadsFromDisk) {
  char tmpl[] = "/tmp/quorvane-image-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string path = std::string(tmpl) + "/pic.png";
  Made m = MakeFormat({"RGB 8", PNG_COLOR_TYPE_RGB, 8, false, false});
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(m.png.data()),
                                              std::streamsize(m.png.size()));
  plat::ImagePtr img = plat::LoadImage(path, 0);
  std::filesystem::remove_all(tmpl);
  ASSERT_NE(img, nullptr) << plat::ImageFailureReason();
  EXPECT_EQ(img->Pixels(), m.expected);
}

// ---- flags ------------------------------------------------------------------------------

TEST_F(ImageTest, MaskedMakesPureBlackTransparentOnlyWithoutAlpha) {
  // nearBlack differs from black by one blue step, which shows that only exact black is masked.
  const uint32_t black = 0xFF000000u, nearBlack = 0xFF000001u, red = 0xFFFF0000u;
  const std::vector<uint32_t> opaque = {black, nearBlack, red, 0xFF010000u};
  const std::vector<uint32_t> masked = {0x00000000u, nearBlack, red, 0xFF010000u};
  const std::string rgb = BuiltinArgb(4, 1, opaque, false);
  const std::string rgba = BuiltinArgb(4, 1, opaque, true);

  struct Case {
    const char* what;
    // These are references to the strings and vectors declared above, which outlive `cases`.
    const std::string& name;
    int flags;
    const std::vector<uint32_t>& expected;
  };
  const Case cases[] = {
      {"no alpha, masked", rgb, plat::kImageMasked, masked},
      {"no alpha, masked and filtered", rgb, plat::kImageMasked | plat::kImageFiltered, masked},
      {"no alpha, not masked", rgb, plat::kImageFiltered, opaque},
      {"alpha channel, masked", rgba, plat::kImageMasked, opaque},
  };
  for (const Case& c : cases) {
    plat::ImagePtr img = plat::LoadImage(c.name, c.flags);
    ASSERT_NE(img, nullptr) << c.what;
    EXPECT_EQ(img->Pixels(), c.expected) << c.what;
    // The image reports exactly the flags it was loaded with, including the filter bit, which does
    // not change pixels here.
    EXPECT_EQ(img->flags, unsigned(c.flags)) << c.what;
  }

  // A palette's tRNS counts as alpha: its black stays, even fully opaque.
  PngDesc d;
  // A two-entry palette whose first colour is black, loaded once without tRNS and once with a
  // one-entry tRNS giving it alpha 255.
  d.width = 2;
  d.height = 1;
  d.colorType = PNG_COLOR_TYPE_PALETTE;
  d.palette = {{0, 0, 0}, {9, 9, 9}};
  d.samples = {0, 1};
  plat::ImagePtr plain = plat::LoadImage(Builtin(EncodePng(d)), plat::kImageMasked);
  d.paletteAlpha = {255};
  plat::ImagePtr withTrns = plat::LoadImage(Builtin(EncodePng(d)), plat::kImageMasked);
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(withTrns, nullptr);
  EXPECT_EQ(plain->Pixels()[0], 0x00000000u);
  EXPECT_EQ(withTrns->Pixels()[0], 0xFF000000u);
}

// SetUp made the default flags 0, so the load without a flags argument shows 0 flags either way.
// After the default is changed, only kDefaultImageFlags picks it up, and an explicit 0 still means
// no flags.
TEST_F(ImageTest, DefaultFlagsApplyWhenAskedFor) {
  const std::string name = BuiltinArgb(1, 1, {0xFF000000u}, false);
  plat::ImagePtr before = plat::LoadImage(name);
  ASSERT_NE(before, nullptr);
  EXPECT_EQ(before->flags, 0u);
  EXPECT_EQ(before->Pixels()[0], 0xFF000000u);

  plat::SetDefaultImageFlags(plat::kImageMasked | plat::kImageFiltered);
  plat::ImagePtr after = plat::LoadImage(name, plat::kDefaultImageFlags);
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->flags, unsigned(plat::kImageMasked | plat::kImageFiltered));
  EXPECT_EQ(after->Pixels()[0], 0x00000000u);
  plat::ImagePtr explicitNone = plat::LoadImage(name, 0);
  ASSERT_NE(explicitNone, nullptr);
  EXPECT_EQ(explicitNone->flags, 0u);
  EXPECT_EQ(explicitNone->Pixels()[0], 0xFF000000u);

  // CreateImage without a flags argument takes the current default.
  plat::ImagePtr created = plat::CreateImage(2, 2);
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->flags, unsigned(plat::kImageMasked | plat::kImageFiltered));
}

TEST_F(ImageTest, CreateImageIsTransparentBlack) {
  plat::ImagePtr img = plat::CreateImage(5, 3, 4, plat::kImageFiltered);
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->Width(), 5);
  EXPECT_EQ(img->Height(), 3);
  EXPECT_EQ(img->FrameCount(), 4);
  EXPECT_EQ(img->flags, unsigned(plat::kImageFiltered));
  EXPECT_FALSE(img->hasAlpha);
  EXPECT_EQ(img->Pixels(), std::vector<uint32_t>(5 * 3 * 4, 0u));

  // Zero width, negative height, zero frames and a 2^20 x 2^20 picture must each be refused.
  for (auto [w, h, f] : {std::tuple{0, 3, 1}, {5, -1, 1}, {5, 3, 0}, {1 << 20, 1 << 20, 1}}) {
    EXPECT_EQ(plat::CreateImage(w, h, f), nullptr) << w << "x" << h << "x" << f;
  }
}

// ---- strips -----------------------------------------------------------------------------

class ImageStripTest : public ImageTest {
 protected:
  // A sheet of 4 x 3 frames of 3 x 2 pixels, plus a partial column and row that no frame
  // uses; each pixel tells its frame and place.
  static constexpr int kFw = 3, kFh = 2, kCols = 4, kRows = 3;
  // Red is frame * 10, green is x and blue is y, so frame 0's pixel (0, 0) is pure black.
  static uint32_t Pixel(int frame, int x, int y) {
    return Argb(255, unsigned(frame) * 10, unsigned(x), unsigned(y));
  }
  void SetUp() override {
    ImageTest::SetUp();
    // The sheet is 14 x 7. The two extra columns and the extra row stay white and belong to no
    // frame.
    int w = kCols * kFw + 2, h = kRows * kFh + 1;
    std::vector<uint32_t> sheet(size_t(w) * h, 0xFFFFFFFFu);
    for (int f = 0; f < kCols * kRows; ++f) {
      for (int y = 0; y < kFh; ++y) {
        for (int x = 0; x < kFw; ++x) {
          // Frame f lies in block row f / kCols and block column f % kCols; frame 5 covers sheet x
          // 3 to 5 and y 2 to 3.
          sheet[size_t(f / kCols * kFh + y) * w + f % kCols * kFw + x] = Pixel(f, x, y);
        }
      }
    }
    name_ = BuiltinArgb(w, h, sheet, false);
  }
  std::string name_;
};

TEST_F(ImageStripTest, CutsFramesRowByRow) {
  // The ranges cover the whole sheet, a single frame, a range crossing a row end (frames 3 and 4),
  // a range within the middle row's end and the next row, and the last frame.
  const std::pair<int, int> ranges[] = {{0, 12}, {0, 1}, {3, 2}, {5, 6}, {11, 1}};
  for (auto [first, count] : ranges) {
    plat::ImagePtr img = plat::LoadAnimImage(name_, kFw, kFh, first, count, plat::kImageMasked);
    ASSERT_NE(img, nullptr) << first << "+" << count << ": " << plat::ImageFailureReason();
    EXPECT_EQ(img->Width(), kFw);
    EXPECT_EQ(img->Height(), kFh);
    EXPECT_EQ(img->FrameCount(), count);
    EXPECT_EQ(img->flags, unsigned(plat::kImageMasked));
    ASSERT_EQ(img->Pixels().size(), size_t(count) * kFw * kFh);
    for (int f = 0; f < count; ++f) {
      for (int y = 0; y < kFh; ++y) {
        for (int x = 0; x < kFw; ++x) {
          // Frame 0's pixel (0, 0) is pure black, so the mask has cleared it.
          uint32_t want = first + f == 0 && x == 0 && y == 0 ? 0u : Pixel(first + f, x, y);
          EXPECT_EQ(img->Frame(f)[y * kFw + x], want) << "frame " << first + f;
        }
      }
    }
  }
}

TEST_F(ImageStripTest, BadFrameSizesFailWithAReason) {
  struct Case {
    int fw, fh, first, count;
  };
  // In order: zero width, negative height, negative first frame, zero count, a range running past
  // frame 12, a first frame past the end, a frame wider than the 14-pixel sheet, and a frame
  // taller than it.
  const Case cases[] = {
      {0, kFh, 0, 1},  {kFw, -1, 0, 1},  {kFw, kFh, -1, 1},      {kFw, kFh, 0, 0},
      {kFw, kFh, 10, 3}, {kFw, kFh, 12, 1}, {kCols * kFw + 3, kFh, 0, 1}, {kFw, 100, 0, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plat::LoadAnimImage(name_, c.fw, c.fh, c.first, c.count), nullptr)
        << c.fw << "x" << c.fh << " " << c.first << "+" << c.count;
    EXPECT_NE(plat::ImageFailureReason().find("frame"), std::string::npos)
        << plat::ImageFailureReason();
  }
}

// ---- bad files --------------------------------------------------------------------------

TEST_F(ImageTest, FailuresSayWhy) {
  // The terminating null is not registered, so the file holds only the text.
  static const uint8_t text[] = "this is not a picture at all";
  plat::RegisterBuiltinFile("imagetest/text.png", text, sizeof text - 1);
  // Registered with length 0; the one-byte array only provides a real pointer.
  static const uint8_t empty[1] = {0};
  plat::RegisterBuiltinFile("imagetest/empty.png", empty, 0);
  Made good = MakeFormat({"RGB 8", PNG_COLOR_TYPE_RGB, 8, false, false});
  std::vector<uint8_t> badCrc = good.png;
  badCrc[45] ^= 0x01;  // inside the IDAT data: the chunk's CRC no longer matches

  const std::pair<std::string, const char*> cases[] = {
      {"incbin::imagetest/missing.png", "not found"},
      {"/nonexistent-dir/missing.png", "not found"},
      {"incbin::imagetest/text.png", "not a PNG"},
      {"incbin::imagetest/empty.png", "is empty"},
      {Builtin(badCrc), "damaged"},
  };
  for (const auto& [name, why] : cases) {
    EXPECT_EQ(plat::LoadImage(name), nullptr) << name;
    EXPECT_NE(plat::ImageFailureReason().find(why), std::string::npos)
        << name << ": " << plat::ImageFailureReason();
    // The strip loader must fail the same way and give the same reason.
    EXPECT_EQ(plat::LoadAnimImage(name, 1, 1, 0, 1), nullptr) << name;
    EXPECT_NE(plat::ImageFailureReason().find(why), std::string::npos)
        << name << ": " << plat::ImageFailureReason();
  }
}

// ---- pictures larger than the game can use ------------------------------------------------

// A black gray picture of the given size and depth.
std::vector<uint8_t> PlainGray(png_uint_32 w, png_uint_32 h, int bitDepth) {
  std::vector<uint8_t> png = PlainPng(w, h, bitDepth);
  EXPECT_FALSE(png.empty());
  return png;
}

// Keeps at most the first n bytes; a shorter file is returned whole.
std::vector<uint8_t> FirstBytes(std::vector<uint8_t> png, size_t n) {
  png.resize(std::min(png.size(), n));
  return png;
}

TEST_F(ImageTest, PicturesLargerThanTheGameCanUseAreRefusedFromTheirHeader) {
  const png_uint_32 side = plat::kMaxLoadedImageSide;
  struct Case {
    const char* what;
    std::vector<uint8_t> png;
    const char* refusal;  // null: loads
  };
  const Case cases[] = {
      {"as wide as allowed", PlainGray(side, 1, 8), nullptr},
      {"as tall as allowed", PlainGray(1, side, 8), nullptr},
      {"one pixel too wide", PlainGray(side + 1, 1, 8), "4097x1 pixels, larger than"},
      {"one pixel too tall", PlainGray(1, side + 1, 8), "1x4097 pixels, larger than"},
      {"8192x8192, whole", PlainGray(8192, 8192, 1), "8192x8192 pixels, larger than"},
      {"8192x8192, header only", FirstBytes(PlainGray(8192, 8192, 1), 104),
       "8192x8192 pixels, larger than"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plat::ImagePtr img = plat::LoadImage(Builtin(c.png), 0);
    if (!c.refusal) {
      EXPECT_NE(img, nullptr) << plat::ImageFailureReason();
      continue;
    }
    EXPECT_EQ(img, nullptr);
    EXPECT_NE(plat::ImageFailureReason().find(c.refusal), std::string::npos)
        << plat::ImageFailureReason();
    // Besides the picture's own size, the reason must state the allowed limit.
    EXPECT_NE(plat::ImageFailureReason().find("4096x4096"), std::string::npos)
        << plat::ImageFailureReason();
  }
}

TEST_F(ImageTest, AFileAsSmallAsZlibCanMakeItStillLoads) {
  // Deflate's best ratio is close to 1032:1; a picture of one level reaches it.
  const std::vector<uint8_t> png = PlainGray(2048, 2048, 8);
  // The bound is a thousandth of the 2048 * 2049 bytes of filtered rows, so the file is far
  // smaller than its pixels. The loader must not refuse a picture for its compression ratio alone.
  ASSERT_LT(png.size(), 2048u * 2049 / 1000);
  plat::ImagePtr img = plat::LoadImage(Builtin(png), 0);
  ASSERT_NE(img, nullptr) << plat::ImageFailureReason();
  EXPECT_EQ(img->Width(), 2048);
  // The very last pixel is checked, so the whole picture must have been decoded as opaque black.
  EXPECT_EQ(img->Pixels()[2048 * 2048 - 1], 0xFF000000u);
}

// Bytes of address space the process holds now.
uint64_t AddressSpaceInUse() {
  // The first field of statm is the process's total size in pages.
  std::ifstream statm("/proc/self/statm");
  uint64_t pages = 0;
  statm >> pages;
  return pages * uint64_t(sysconf(_SC_PAGESIZE));
}

// Loads each picture with room for only `budget` more bytes of memory; exits 0 when every one
// was refused without running out of it.
[[noreturn]] void RefuseWithin(const std::vector<std::string>& names, uint64_t budget) {
  struct rlimit limit;
  // The cap is what is in use now plus the budget, so an allocation as large as a header promises
  // fails instead of succeeding.
  limit.rlim_cur = limit.rlim_max = AddressSpaceInUse() + budget;
  // The exit codes tell outcomes apart: 2 means the limit could not be set and 3 means a picture
  // loaded. A crash from running out of memory also fails the expected exit code 0.
  if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(2);
  for (const std::string& name : names) {
    if (plat::LoadImage(name, 0)) _exit(3);
  }
  _exit(0);
}

TEST_F(ImageTest, RefusingALyingHeaderTakesNoLargeAllocation) {
  // The first bytes of real pictures: each header promises far more than the file holds.
  const png_uint_32 side = plat::kMaxLoadedImageSide;
  const std::vector<std::string> names = {
      Builtin(FirstBytes(PlainGray(8192, 8192, 1), 104)),  // 256 MB as pixels
      Builtin(PlainGray(8192, 8192, 1)),                   // the same, whole
      Builtin(FirstBytes(PlainGray(side, side, 1), 104)),  // 64 MB as pixels, within the sides
  };
  const std::string style = GTEST_FLAG_GET(death_test_style);
  // The threadsafe style re-runs the test binary for the child instead of forking a process that
  // may hold other threads. The previous style is restored afterwards.
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // the audio thread may be running
  // The 32 MiB budget is smaller than the 64 MB and 256 MB the headers describe as pixels.
  EXPECT_EXIT(RefuseWithin(names, 32u << 20), testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style);
}

// Every prefix, from 0 bytes up to one byte short of the whole file, must be refused with a
// non-empty reason. This covers both a plain image and an interlaced palette image with tRNS.
TEST_F(ImageTest, TruncatedFilesFailAtEveryLength) {
  for (const FormatCase& c : {FormatCase{"RGBA 8", PNG_COLOR_TYPE_RGBA, 8, false, false},
                              FormatCase{"interlaced palette", PNG_COLOR_TYPE_PALETTE, 4, true, true}}) {
    Made m = MakeFormat(c);
    for (size_t len = 0; len < m.png.size(); ++len) {
      std::vector<uint8_t> cut(m.png.begin(), m.png.begin() + std::ptrdiff_t(len));
      EXPECT_EQ(plat::LoadImage(Builtin(cut)), nullptr) << c.name << " cut at " << len;
      EXPECT_FALSE(plat::ImageFailureReason().empty()) << c.name << " cut at " << len;
    }
  }
}

TEST_F(ImageTest, DamagedBytesNeverCrash) {
  Made m = MakeFormat({"palette + tRNS", PNG_COLOR_TYPE_PALETTE, 8, true, false});
  // The 8 signature bytes are skipped. Every later byte is damaged in three ways: its low bit, its
  // high bit and all its bits are flipped.
  for (size_t i = 8; i < m.png.size(); ++i) {
    for (uint8_t flip : {0x01, 0x80, 0xFF}) {
      std::vector<uint8_t> bad = m.png;
      bad[i] ^= flip;
      plat::ImagePtr img = plat::LoadImage(Builtin(bad));
      if (!img) {
        EXPECT_FALSE(plat::ImageFailureReason().empty()) << "byte " << i;
      } else {
        // Only damage to an ancillary chunk may pass; the picture is then whole.
        EXPECT_EQ(img->Pixels().size(), size_t(img->Width()) * img->Height()) << "byte " << i;
      }
    }
  }
}

}  // namespace
