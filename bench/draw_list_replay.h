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
  plat::Image& ImageOf(const plat::DrawCall& c) const { return *images.at(c.image.get()); }
};
CapturedFrame Capture(const plat::DrawList& list);

// Draws the list through the canvas and carries it out as a changed frame.
void ReplayOurs(const CapturedFrame& frame);

// An 800x600 surface with SDL2's software renderer over it.
class SdlTarget {
 public:
  SdlTarget();
  ~SdlTarget();
  SdlTarget(const SdlTarget&) = delete;
  SdlTarget& operator=(const SdlTarget&) = delete;
  bool ok() const { return renderer_ != nullptr; }

 protected:
  void Clip(const plat::DrawState& s);
  void Fill(const plat::DrawCall& c);  // a clear or a rectangle

  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
};

// The list drawn the most literal way: each image a texture, tinted by colour and alpha
// modulation, clipped by the clip rectangle, scaled by the copy's destination, blended unless
// solid; each glyph its own texture, and an outline as every one of its copies, every frame.
class SdlPerGlyphReplay : public SdlTarget {
 public:
  explicit SdlPerGlyphReplay(const CapturedFrame& frame);
  ~SdlPerGlyphReplay();
  void Run();

 private:
  SDL_Texture* TextureOf(const plat::Image& image);
  void Copy(const plat::Image& image, int frame, float x, float y, const plat::DrawState& s);
  void Text(const plat::DrawCall& c, float x, float y);

  const CapturedFrame& frame_;
  std::map<const plat::Image*, SDL_Texture*> textures_;
};

// The list drawn as SDL2 programmers draw such a frame: what does not change from frame to
// frame is made once, before the first frame. Each text line (an outline with all its copies)
// is rendered once into a texture and copied with its colour; an image drawn at a fixed scale
// is scaled once; a mask-blended image has its alpha thresholded once; an opaque image is
// copied without blending.
class SdlPreparedReplay : public SdlTarget {
 public:
  explicit SdlPreparedReplay(const CapturedFrame& frame);
  ~SdlPreparedReplay();
  void Run();

 private:
  struct Copy {
    SDL_Texture* texture = nullptr;
    SDL_FRect dst{};
  };
  Copy PrepareImage(const plat::DrawCall& c);
  Copy PrepareText(const plat::DrawCall& c);

  const CapturedFrame& frame_;
  std::vector<Copy> copies_;  // one per call of the list
};

}  // namespace bench
