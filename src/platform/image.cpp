#include "platform/image.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstring>

#include "platform/files.h"

namespace plat {

namespace {

unsigned g_defaultFlags = 0;
std::string g_failure;

// Guards CreateImage against sizes no screen could want.
constexpr uint64_t kMaxPixels = uint64_t(1) << 26;

unsigned ResolveFlags(int flags) {
  return flags == kDefaultImageFlags ? g_defaultFlags : unsigned(flags);
}

ImagePtr Fail(std::string reason) {
  g_failure = std::move(reason);
  return nullptr;
}

uint32_t BigEndian32(const png_byte* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The file's first bytes, read before libpng sees them so that the header can be judged
// without decoding anything: the signature, then the IHDR chunk's length, type and data.
constexpr size_t kHeadBytes = 8 + 8 + 13;

// Deflate packs at most 1032 bytes into one (a 258-byte match in two bits); a file whose
// header claims more image data than that could hold is cut short or lying.
constexpr uint64_t kMaxDeflateRatio = 1032;

// Bytes of filtered image data that a header claims, before decompression; 0 for a colour
// type or depth libpng would refuse anyway.
uint64_t ClaimedDataBytes(uint32_t width, uint32_t height, int bitDepth, int colorType) {
  int channels = 0;
  switch (colorType) {
    case 0: channels = 1; break;  // gray
    case 2: channels = 3; break;  // RGB
    case 3: channels = 1; break;  // palette
    case 4: channels = 2; break;  // gray + alpha
    case 6: channels = 4; break;  // RGBA
    default: return 0;
  }
  if (bitDepth != 1 && bitDepth != 2 && bitDepth != 4 && bitDepth != 8 && bitDepth != 16) return 0;
  const uint64_t rowBytes = (uint64_t(width) * channels * bitDepth + 7) / 8;
  return uint64_t(height) * (1 + rowBytes);  // each row starts with its filter byte
}

// Everything the decoder fills in lives here, outside the function that calls setjmp, so a
// longjmp out of libpng never leaves a C++ object half-updated in that function's frame.
struct Decoding {
  Stream* stream = nullptr;
  const png_byte* head = nullptr;  // handed to libpng before the rest of the stream
  size_t headLeft = 0;
  std::string error;
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  bool hasAlpha = false;
  std::vector<uint32_t> pixels;
  std::vector<png_bytep> rows;
};

void ReadFromStream(png_structp png, png_bytep dst, png_size_t count) {
  auto* d = static_cast<Decoding*>(png_get_io_ptr(png));
  size_t fromHead = std::min(count, d->headLeft);
  if (fromHead > 0) {
    std::memcpy(dst, d->head, fromHead);
    d->head += fromHead;
    d->headLeft -= fromHead;
  }
  const size_t rest = count - fromHead;
  if (rest > 0 && d->stream->Read(dst + fromHead, rest) != rest) {
    png_error(png, "unexpected end of file");
  }
}

void OnError(png_structp png, png_const_charp message) {
  auto* d = static_cast<Decoding*>(png_get_error_ptr(png));
  d->error = message ? message : "unknown error";
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}  // damaged ancillary chunks are skipped

// Decodes the PNG after its signature straight into 0xAARRGGBB pixels; false with d.error set
// on failure.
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
  // The header was judged already; these hold libpng itself to the same bounds and keep a
  // damaged file from making it cache or inflate much on the side.
  png_set_user_limits(png, kMaxLoadedImageSide, kMaxLoadedImageSide);
  png_set_chunk_cache_max(png, 64);
  png_set_chunk_malloc_max(png, 1 << 20);
  // Every chunk but IHDR, PLTE, tRNS, IDAT and IEND is passed over without being kept: text
  // and colour profiles that a damaged file could make huge are never inflated.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_read_info(png, info);

  int bitDepth = 0, colorType = 0;
  png_get_IHDR(png, info, &d.width, &d.height, &bitDepth, &colorType, nullptr, nullptr,
               nullptr);
  d.hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);

  // Everything becomes 8-bit RGBA: palettes and low bit depths expanded, tRNS turned into
  // alpha, 16 bits cut to their high byte, gray copied to all three channels. The channels
  // are laid out as a 32-bit 0xAARRGGBB in memory, so libpng writes the final pixels.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  png_set_bgr(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
#else
  png_set_swap_alpha(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_BEFORE);
#endif
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != size_t(d.width) * 4) png_error(png, "unexpected layout");

  d.pixels.resize(size_t(d.width) * d.height);
  d.rows.resize(d.height);
  for (png_uint_32 y = 0; y < d.height; ++y) {
    d.rows[y] = reinterpret_cast<png_bytep>(d.pixels.data() + size_t(y) * d.width);
  }
  png_read_image(png, d.rows.data());
  png_read_end(png, nullptr);

  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

ImagePtr LoadPng(const std::string& name, unsigned flags) {
  g_failure.clear();
  StreamPtr s = OpenRead(name);
  if (!s) return Fail(name + " " + DescribeOpenFailure(errno));

  png_byte head[kHeadBytes];
  const size_t got = s->Read(head, kHeadBytes);
  if (got == 0) return Fail(name + " is empty");
  if (got < 8 || png_sig_cmp(head, 0, 8) != 0) return Fail(name + " is not a PNG file");
  // The size is judged from the header alone, before anything is decoded or allocated.
  const bool hasHeader =
      got == kHeadBytes && BigEndian32(head + 8) == 13 && std::memcmp(head + 12, "IHDR", 4) == 0;
  if (hasHeader) {
    const uint32_t w = BigEndian32(head + 16), h = BigEndian32(head + 20);
    if (w > kMaxLoadedImageSide || h > kMaxLoadedImageSide) {
      return Fail(name + " is " + std::to_string(w) + "x" + std::to_string(h) +
                  " pixels, larger than the game can use (" + std::to_string(kMaxLoadedImageSide) +
                  "x" + std::to_string(kMaxLoadedImageSide) + " at most)");
    }
    const int64_t size = s->Size();
    const uint64_t claimed = ClaimedDataBytes(w, h, head[24], head[25]);
    if (size > 0 && claimed > kMaxDeflateRatio * uint64_t(size)) {
      return Fail(name + " is damaged (far too short for the " + std::to_string(w) + "x" +
                  std::to_string(h) + " pixels its header claims)");
    }
  }

  Decoding d;
  d.stream = s.get();
  d.head = head + 8;
  d.headLeft = got - 8;
  if (!DecodePng(d)) return Fail(name + " is damaged (" + d.error + ")");

  if ((flags & kImageMasked) && !d.hasAlpha) {
    for (uint32_t& px : d.pixels) {
      if ((px & 0x00FFFFFFu) == 0) px = 0;
    }
  }
  return std::make_shared<Image>(int(d.width), int(d.height), 1, std::move(d.pixels), flags,
                                 d.hasAlpha);
}

}  // namespace

Image::Image(int width, int height, int frames, std::vector<uint32_t> pixels, unsigned flags,
             bool hasAlpha)
    : flags(flags),
      hasAlpha(hasAlpha),
      content_(std::make_shared<ImageContent>(width, height, frames, std::move(pixels))) {}

const ImageContent& Image::Content() const {
  static const ImageContent kNone(0, 0, 0, {});
  return content_ ? *content_ : kNone;
}

std::shared_ptr<ImageContent> Image::TakeForChange() {
  std::shared_ptr<ImageContent> old = std::move(content_);
  if (!old) return nullptr;
  // Fresh content even when nothing else held the old: it starts without the renderer's data
  // made from the old pixels.
  std::vector<uint32_t> pixels =
      old.use_count() == 1 ? std::move(old->pixels) : std::vector<uint32_t>(old->pixels);
  return std::make_shared<ImageContent>(old->width, old->height, old->frames, std::move(pixels));
}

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

  int columns = sheet->Width() / frameW;
  int total = columns * (sheet->Height() / frameH);
  if (int64_t(first) + count > total) {
    return Fail("frames " + std::to_string(first) + ".." + std::to_string(int64_t(first) + count - 1) +
                " of " + std::to_string(frameW) + "x" + std::to_string(frameH) +
                " do not fit in " + name);
  }

  std::vector<uint32_t> pixels(size_t(count) * frameW * frameH);
  for (int f = 0; f < count; ++f) {
    int fx = (first + f) % columns * frameW;
    int fy = (first + f) / columns * frameH;
    uint32_t* dst = pixels.data() + size_t(f) * frameW * frameH;
    for (int y = 0; y < frameH; ++y) {
      const uint32_t* src = sheet->Pixels().data() + size_t(fy + y) * sheet->Width() + fx;
      std::copy(src, src + frameW, dst + size_t(y) * frameW);
    }
  }
  return std::make_shared<Image>(frameW, frameH, count, std::move(pixels), sheet->flags,
                                 sheet->hasAlpha);
}

ImagePtr CreateImage(int width, int height, int frames, int flags) {
  if (width <= 0 || height <= 0 || frames <= 0 ||
      uint64_t(width) * height * frames > kMaxPixels) {
    return Fail("bad image size");
  }
  return std::make_shared<Image>(width, height, frames,
                                 std::vector<uint32_t>(size_t(width) * height * frames, 0),
                                 ResolveFlags(flags));
}

const std::string& ImageFailureReason() { return g_failure; }

void SetDefaultImageFlags(unsigned flags) { g_defaultFlags = flags; }

unsigned DefaultImageFlags() { return g_defaultFlags; }

}  // namespace plat
