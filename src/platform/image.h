// Images: PNG loading, animation strips and empty images.
//
//   plat::ImagePtr bg = plat::LoadImage("incbin::data/screens/background.png");
//   plat::ImagePtr marks = plat::LoadAnimImage("incbin::data/screens/mark.png", 50, 50, 0, 12);
//   if (!bg) log(plat::ImageFailureReason());
//   bg->ChangePixels([](uint32_t* px) { px[0] = 0xFFFF0000u; });  // the only way to change them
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

// An image's size and pixels, never changed once made: images hold them as const. Images that
// show the same pixels share them, and so does every draw of them still to be carried out: a
// draw keeps the pixels it was made with, whatever becomes of the image afterwards.
struct ImageContent {
  ImageContent(int width, int height, int frames, std::vector<uint32_t> pixels)
      : width(width), height(height), frames(frames), pixels(std::move(pixels)) {}
  ImageContent(const ImageContent&) = delete;  // the renderer's data belongs to these pixels
  ImageContent& operator=(const ImageContent&) = delete;

  int width;   // of one frame
  int height;  // of one frame
  int frames;
  std::vector<uint32_t> pixels;  // frames * height * width

  const uint32_t* Frame(int f) const { return pixels.data() + size_t(f) * width * height; }

  // The renderer's data made from these pixels (canvas), which goes with them.
  mutable std::shared_ptr<void> renderCache;
};

class Image {
 public:
  Image() = default;
  // `pixels` holds frames * height * width pixels.
  Image(int width, int height, int frames, std::vector<uint32_t> pixels, unsigned flags = 0,
        bool hasAlpha = false);

  unsigned flags = 0;
  bool hasAlpha = false;  // the source had an alpha channel or a transparency chunk

  int Width() const { return content_ ? content_->width : 0; }    // of one frame
  int Height() const { return content_ ? content_->height : 0; }  // of one frame
  int FrameCount() const { return content_ ? content_->frames : 0; }
  const std::vector<uint32_t>& Pixels() const { return Content().pixels; }
  const uint32_t* Frame(int f) const { return Content().Frame(f); }
  const ImageContent& Content() const;
  // Null for an image without pixels.
  std::shared_ptr<const ImageContent> SharedContent() const { return content_; }

  // The one way to change the pixels of an image once made: `change` gets them, frames *
  // height * width, to change in place. Draws made before keep the pixels they were made
  // with; while `change` runs the image has none.
  template <class Change>
  void ChangePixels(Change&& change) {
    std::shared_ptr<ImageContent> fresh = TakeForChange();
    if (!fresh) return;
    change(fresh->pixels.data());
    content_ = std::move(fresh);
  }

 private:
  // The pixels as new content that nothing else holds: moved when nothing else held them,
  // copied otherwise. The image is left without any.
  std::shared_ptr<ImageContent> TakeForChange();

  std::shared_ptr<ImageContent> content_;  // only ever changed by replacing it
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
