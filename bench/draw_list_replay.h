// A frame's recorded draw list, kept with copies of what it draws, and replayed through our
// renderer or through SDL2's software renderer, so both draw the very same list.
#pragma once
#include <SDL.h>

#include <map>
#include <vector>

#include "platform/canvas.h"

namespace bench {

// A draw list, with an image for each image content it draws.
struct CapturedFrame {
  plat::DrawList list;
  std::map<const plat::ImageContent*, plat::ImagePtr> images;
  const plat::Image& ImageOf(const plat::DrawCall& c) const { return *images.at(c.image.get()); }
};
CapturedFrame Capture(const plat::DrawList& list);

// Draws the list through the canvas and carries it out as a changed frame.
void ReplayOurs(const CapturedFrame& frame);

// The same list on SDL2's software renderer over an 800x600 surface: each image a texture,
// tinted by colour and alpha modulation, clipped by the clip rectangle, scaled by the copy's
// destination; each glyph its own texture, and an outline as every one of its copies.
class SdlReplay {
 public:
  explicit SdlReplay(const CapturedFrame& frame);
  ~SdlReplay();
  SdlReplay(const SdlReplay&) = delete;
  SdlReplay& operator=(const SdlReplay&) = delete;

  bool ok() const { return renderer_ != nullptr; }
  void Run();

 private:
  SDL_Texture* TextureOf(const plat::Image& image);
  void Clip(const plat::DrawState& s);
  void Copy(const plat::Image& image, int frame, float x, float y, const plat::DrawState& s);
  void Text(const plat::DrawCall& c, float x, float y);

  const CapturedFrame& frame_;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::map<const plat::Image*, SDL_Texture*> textures_;
};

}  // namespace bench
