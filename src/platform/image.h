// Images: PNG loading, animation strips and empty images.
//
//   plat::ImagePtr bg = plat::LoadImage("incbin::data/screens/background.png");
//   plat::ImagePtr marks = plat::LoadAnimImage("incbin::data/screens/mark.png", 50, 50, 0, 12);
//   if (!bg) log(plat::ImageFailureReason());
//
// Pixels are 32-bit 0xAARRGGBB with straight (not premultiplied) alpha. An image has one or
// more frames of equal size, stored one after another.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {

enum ImageFlags : unsigned {
  kImageMasked = 1,    // in an image without alpha, pure black pixels become transparent
  kImageFiltered = 2,  // bilinear sampling when drawn scaled
};
constexpr int kDefaultImageFlags = -1;

// The largest picture loaded, on either side: five times the width of the 800x600 frame,
// the largest the game draws. A file claiming more is refused from its header.
constexpr unsigned kMaxLoadedImageSide = 4096;

// The renderer's data made from one image (canvas). A copy of an image starts without it, and
// an image given other pixels by assignment drops it: it always belongs to the image it was
// made from, and goes away with it.
struct RenderCacheSlot {
  std::shared_ptr<void> ptr;
  RenderCacheSlot() = default;
  RenderCacheSlot(const RenderCacheSlot&) noexcept {}
  RenderCacheSlot& operator=(const RenderCacheSlot&) noexcept {
    ptr.reset();
    return *this;
  }
};

struct Image {
  int width = 0;   // of one frame
  int height = 0;  // of one frame
  int frames = 0;
  unsigned flags = 0;
  bool hasAlpha = false;  // the source had an alpha channel or a transparency chunk
  std::vector<uint32_t> pixels;  // frames * height * width

  uint32_t* Frame(int f) { return pixels.data() + size_t(f) * width * height; }
  const uint32_t* Frame(int f) const { return pixels.data() + size_t(f) * width * height; }

  // --- renderer's caches (owned by canvas.cpp) ---
  // Bumped by whoever changes pixels after loading, so derived data is rebuilt.
  uint32_t version = 0;
  mutable RenderCacheSlot renderCache;
};
using ImagePtr = std::shared_ptr<Image>;

// flags = kDefaultImageFlags takes the defaults in force (see SetDefaultImageFlags).
// Loaders never abort: on failure they return null and ImageFailureReason() says why, in a
// phrase that names the file ("data/logo.png is empty").
ImagePtr LoadImage(const std::string& name, int flags = kDefaultImageFlags);
// Cuts the image into frames of frameW x frameH, left to right then top to bottom, and keeps
// count frames from first.
ImagePtr LoadAnimImage(const std::string& name, int frameW, int frameH, int first, int count,
                       int flags = kDefaultImageFlags);
// Transparent black pixels.
ImagePtr CreateImage(int width, int height, int frames = 1, int flags = kDefaultImageFlags);
const std::string& ImageFailureReason();

// No flags until a display opens; opening one sets masked | filtered.
void SetDefaultImageFlags(unsigned flags);
unsigned DefaultImageFlags();

}  // namespace plat
