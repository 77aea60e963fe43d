#include "platform/image.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>

#include "platform/files.h"

namespace plat {

namespace {

unsigned g_defaultFlags = 0;
std::string g_failure;

// Guards against headers of damaged files that ask for absurd amounts of memory.
constexpr png_uint_32 kMaxSide = 1u << 16;
constexpr uint64_t kMaxPixels = uint64_t(1) << 26;

unsigned ResolveFlags(int flags) {
  return flags == kDefaultImageFlags ? g_defaultFlags : unsigned(flags);
}

ImagePtr Fail(std::string reason) {
  g_failure = std::move(reason);
  return nullptr;
}

// Everything the decoder fills in lives here, outside the function that calls setjmp, so a
// longjmp out of libpng never leaves a C++ object half-updated in that function's frame.
struct Decoding {
  Stream* stream = nullptr;
  std::string error;
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  bool hasAlpha = false;
  std::vector<uint8_t> rgba;
  std::vector<png_bytep> rows;
};

void ReadFromStream(png_structp png, png_bytep dst, png_size_t count) {
  auto* d = static_cast<Decoding*>(png_get_io_ptr(png));
  if (d->stream->Read(dst, count) != count) png_error(png, "unexpected end of file");
}

void OnError(png_structp png, png_const_charp message) {
  auto* d = static_cast<Decoding*>(png_get_error_ptr(png));
  d->error = message ? message : "unknown error";
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}  // damaged ancillary chunks are skipped

// Decodes the PNG after its signature into 8-bit RGBA; false with d.error set on failure.
bool DecodePng(Decoding& d) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &d, OnError, OnWarning);
  if (!png) {
    d.error = "out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    d.error = "out of memory";
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }

  png_set_read_fn(png, &d, ReadFromStream);
  png_set_sig_bytes(png, 8);
  png_set_user_limits(png, kMaxSide, kMaxSide);
  png_read_info(png, info);

  int bitDepth = 0, colorType = 0;
  png_get_IHDR(png, info, &d.width, &d.height, &bitDepth, &colorType, nullptr, nullptr,
               nullptr);
  if (uint64_t(d.width) * d.height > kMaxPixels) png_error(png, "image too large");
  d.hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);

  // Everything becomes 8-bit RGBA: palettes and low bit depths expanded, tRNS turned into
  // alpha, 16 bits cut to their high byte, gray copied to all three channels.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != size_t(d.width) * 4) png_error(png, "unexpected layout");

  d.rgba.resize(size_t(d.width) * d.height * 4);
  d.rows.resize(d.height);
  for (png_uint_32 y = 0; y < d.height; ++y) d.rows[y] = d.rgba.data() + size_t(y) * d.width * 4;
  png_read_image(png, d.rows.data());
  png_read_end(png, nullptr);

  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

ImagePtr LoadPng(const std::string& name, unsigned flags) {
  g_failure.clear();
  StreamPtr s = OpenRead(name);
  if (!s) return Fail("cannot open image file: " + name);

  png_byte signature[8];
  if (s->Read(signature, 8) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
    return Fail("not a PNG file: " + name);
  }

  Decoding d;
  d.stream = s.get();
  if (!DecodePng(d)) return Fail("damaged PNG file: " + name + " (" + d.error + ")");

  auto img = std::make_shared<Image>();
  img->width = int(d.width);
  img->height = int(d.height);
  img->frames = 1;
  img->flags = flags;
  img->hasAlpha = d.hasAlpha;
  img->pixels.resize(size_t(d.width) * d.height);
  const uint8_t* p = d.rgba.data();
  for (uint32_t& px : img->pixels) {
    px = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    p += 4;
  }
  if ((flags & kImageMasked) && !img->hasAlpha) {
    for (uint32_t& px : img->pixels) {
      if ((px & 0x00FFFFFFu) == 0) px = 0;
    }
  }
  return img;
}

}  // namespace

ImagePtr LoadImage(const std::string& name, int flags) {
  return LoadPng(name, ResolveFlags(flags));
}

ImagePtr LoadAnimImage(const std::string& name, int frameW, int frameH, int first, int count,
                       int flags) {
  if (frameW <= 0 || frameH <= 0 || first < 0 || count <= 0) {
    return Fail("bad frame size or range for " + name);
  }
  ImagePtr sheet = LoadPng(name, ResolveFlags(flags));
  if (!sheet) return nullptr;

  int columns = sheet->width / frameW;
  int total = columns * (sheet->height / frameH);
  if (int64_t(first) + count > total) {
    return Fail("frames " + std::to_string(first) + ".." + std::to_string(int64_t(first) + count - 1) +
                " of " + std::to_string(frameW) + "x" + std::to_string(frameH) +
                " do not fit in " + name);
  }

  auto img = std::make_shared<Image>();
  img->width = frameW;
  img->height = frameH;
  img->frames = count;
  img->flags = sheet->flags;
  img->hasAlpha = sheet->hasAlpha;
  img->pixels.resize(size_t(count) * frameW * frameH);
  for (int f = 0; f < count; ++f) {
    int fx = (first + f) % columns * frameW;
    int fy = (first + f) / columns * frameH;
    uint32_t* dst = img->Frame(f);
    for (int y = 0; y < frameH; ++y) {
      const uint32_t* src = sheet->pixels.data() + size_t(fy + y) * sheet->width + fx;
      std::copy(src, src + frameW, dst + size_t(y) * frameW);
    }
  }
  return img;
}

ImagePtr CreateImage(int width, int height, int frames, int flags) {
  if (width <= 0 || height <= 0 || frames <= 0 ||
      uint64_t(width) * height * frames > kMaxPixels) {
    return Fail("bad image size");
  }
  auto img = std::make_shared<Image>();
  img->width = width;
  img->height = height;
  img->frames = frames;
  img->flags = ResolveFlags(flags);
  img->pixels.assign(size_t(width) * height * frames, 0);
  return img;
}

const std::string& ImageFailureReason() { return g_failure; }

void SetDefaultImageFlags(unsigned flags) { g_defaultFlags = flags; }

unsigned DefaultImageFlags() { return g_defaultFlags; }

}  // namespace plat
