/*
 * Copies a recorded draw list together with its images and replays it three ways: through the
 * game's own canvas, through SDL2's software renderer with a texture per image and per glyph drawn
 * on every run, and through SDL2 with one texture per call built once beforehand. Capture builds
 * the CapturedFrame. Each replay class keeps a reference to that frame, so the frame must outlive
 * it. Both SDL replays inherit a frame-sized ARGB surface from SdlTarget and use its Clip and Fill
 * for clears and rectangles. They also share PlaceGlyphs, so their glyphs land at the same spots,
 * and their constructors make textures so that Run times drawing alone.
 */
#include "draw_list_replay.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

namespace bench {

// The list is copied by value. Each distinct image content gets exactly one new Image built from
// its width, height, frames and pixels, and calls that share content share that copy.
CapturedFrame Capture(const plat::DrawList& list) {
  CapturedFrame f;
  f.list = list;
  for (const plat::DrawCall& c : f.list.calls) {
    // Calls without an image are skipped, and the count check avoids building a second Image for
    // content already copied.
    if (!c.image || f.images.count(c.image.get())) continue;
    f.images.emplace(c.image.get(),
                     std::make_shared<plat::Image>(c.image->width, c.image->height,
                                                   c.image->frames, c.image->pixels));
  }
  return f;
}

namespace {

// Maps a call's raw font pointer back to the owning pointer in the list's fonts. When nothing
// matches it returns a static empty pointer, so the reference it hands back stays valid.
const plat::FontPtr& FontOf(const plat::DrawList& l, const plat::Font* font) {
  static const plat::FontPtr kNone;
  for (const plat::FontPtr& f : l.fonts)
    if (f.get() == font) return f;
  return kNone;
}

// Only alpha blending uses the state's alpha, clamped to 0..1 and rounded: 0.5 gives lround(127.5)
// = 128. Every other blend mode gives 255.
Uint8 AlphaOf(const plat::DrawState& s) {
  return s.blend == plat::kBlendAlpha ? Uint8(std::lround(std::clamp(s.alpha, 0.0f, 1.0f) * 255))
                                      : 255;
}

// Where each glyph of a text lands, as our renderer places them.
struct GlyphCopy {
  const plat::Image* image;
  SDL_FRect dst;
};
// The pen starts at x and moves by each glyph's advance times sx, kept in double. Offsets are
// scaled, then truncated toward zero, so offsetX 3 at sx 1.5 gives 4. Absent glyphs neither draw
// nor advance, while present glyphs without an image advance only.
std::vector<GlyphCopy> PlaceGlyphs(const plat::DrawList& l, const plat::DrawCall& c, float x,
                                   float y) {
  const plat::DrawState& s = c.setup.state;
  std::vector<GlyphCopy> out;
  double pen = x;
  for (char ch : l.TextOf(c)) {
    // The cast keeps bytes above 127 as indices 128..255 instead of negative ones.
    const plat::Glyph& g = c.font->glyphs[static_cast<unsigned char>(ch)];
    if (!g.present) continue;
    if (g.image) {
      const float gx = float(pen + std::trunc(double(g.offsetX) * s.sx));
      const float gy = float(double(y) + std::trunc(double(g.offsetY) * s.sy));
      out.push_back(
          GlyphCopy{g.image.get(), {gx, gy, g.image->Width() * s.sx, g.image->Height() * s.sy}});
    }
    pen += double(g.advance) * s.sx;
  }
  return out;
}

// Copies one frame row by row, because the surface's pitch may exceed width*4 while the image's
// frame is packed tightly. Returns null if the surface cannot be made, and callers check for that.
SDL_Surface* SurfaceOf(const plat::Image& image, int frame) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, image.Width(), image.Height(), 32,
                                                  SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  for (int y = 0; y < image.Height(); ++y)
    std::memcpy(static_cast<Uint8*>(s->pixels) + y * s->pitch,
                image.Frame(frame) + size_t(y) * image.Width(), size_t(image.Width()) * 4);
  return s;
}

}  // namespace

void ReplayOurs(const CapturedFrame& frame) {
  const plat::DrawList& l = frame.list;
  for (const plat::DrawCall& c : l.calls) {
    // Every call restores its whole state before drawing, so no call depends on what the previous
    // one left set.
    const plat::DrawSetup& d = c.setup;
    const plat::DrawState& s = d.state;
    plat::SetViewport(s.vx, s.vy, s.vw, s.vh);
    plat::SetBlend(s.blend);
    plat::SetColor(s.r, s.g, s.b);
    plat::SetAlpha(s.alpha);
    plat::SetScale(s.sx, s.sy);
    switch (d.kind) {
      case plat::kDrawCls:
        // clsColor holds red, green and blue in its low three bytes: 0x336699 gives 51, 102, 153.
        plat::SetClsColor(int((s.clsColor >> 16) & 255), int((s.clsColor >> 8) & 255),
                          int(s.clsColor & 255));
        plat::Cls();
        break;
      case plat::kDrawImage: {
        plat::Image& image = frame.ImageOf(c);
        // The copied image is shared by calls, so each call sets the flags it was recorded with
        // before drawing.
        image.flags = d.imageFlags;
        plat::DrawImage(image, d.x, d.y, d.frame);
        break;
      }
      case plat::kDrawRect:
        plat::DrawRect(d.x, d.y, d.w, d.h);
        break;
      case plat::kDrawText:
        plat::SetFont(FontOf(l, c.font));
        plat::DrawText(l.TextOf(c), d.x, d.y);
        break;
      case plat::kDrawTextOutline:
        plat::SetFont(FontOf(l, c.font));
        plat::DrawTextOutline(l.TextOf(c), d.x, d.y, d.outline);
        break;
    }
  }
  plat::ForgetShownFrame();
  plat::EndFrame();
}

// ---- the SDL2 software renderer -------------------------------------------------------------

SdlTarget::SdlTarget() {
  // If the surface fails, no renderer is made and ok() reports false.
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, plat::kFrameWidth, plat::kFrameHeight, 32,
                                            SDL_PIXELFORMAT_ARGB8888);
  if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
}

SdlTarget::~SdlTarget() {
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
}

// A viewport that covers the whole frame removes clipping. Any other viewport becomes the clip
// rectangle, with negative sizes clamped to 0 so that it clips everything.
void SdlTarget::Clip(const plat::DrawState& s) {
  if (s.vx <= 0 && s.vy <= 0 && s.vx + s.vw >= plat::kFrameWidth &&
      s.vy + s.vh >= plat::kFrameHeight) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    return;
  }
  SDL_Rect r{s.vx, s.vy, std::max(s.vw, 0), std::max(s.vh, 0)};
  SDL_RenderSetClipRect(renderer_, &r);
}

void SdlTarget::Fill(const plat::DrawCall& c) {
  const plat::DrawSetup& d = c.setup;
  const plat::DrawState& s = d.state;
  // A clear writes the colour with blending off and full alpha, inside whatever clip rectangle
  // Clip set.
  if (d.kind == plat::kDrawCls) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, Uint8(s.clsColor >> 16), Uint8(s.clsColor >> 8),
                           Uint8(s.clsColor), 255);
    SDL_RenderFillRect(renderer_, nullptr);
    return;
  }
  // Blending is skipped at alpha 1 because an opaque fill replaces the pixel anyway. The
  // rectangle's size is scaled but its corner is not.
  const bool blend = s.blend == plat::kBlendAlpha && s.alpha < 1.0f;
  SDL_SetRenderDrawBlendMode(renderer_, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, Uint8(s.r), Uint8(s.g), Uint8(s.b), blend ? AlphaOf(s) : 255);
  const SDL_FRect r{d.x, d.y, d.w * s.sx, d.h * s.sy};
  SDL_RenderFillRectF(renderer_, &r);
}

// ---- every glyph, every frame -----------------------------------------------------------------

SdlPerGlyphReplay::SdlPerGlyphReplay(const CapturedFrame& frame) : frame_(frame) {
  // Without a renderer the texture cache stays empty.
  if (!renderer_) return;
  // Every texture is made before the first run: only drawing is measured.
  for (const plat::DrawCall& c : frame_.list.calls) {
    if (c.image) TextureOf(frame_.ImageOf(c));
    if (c.font && (c.setup.kind == plat::kDrawText || c.setup.kind == plat::kDrawTextOutline))
      for (const GlyphCopy& g : PlaceGlyphs(frame_.list, c, 0, 0)) TextureOf(*g.image);
  }
}

SdlPerGlyphReplay::~SdlPerGlyphReplay() {
  for (auto& t : textures_) SDL_DestroyTexture(t.second);
}

// Textures are cached by image address. A failed creation is cached as null, so it is not retried
// and Copy draws nothing for it. All frames are stacked vertically in one texture, height times
// frame count, and the scale mode is fixed from the image's flags when the texture is made.
SDL_Texture* SdlPerGlyphReplay::TextureOf(const plat::Image& image) {
  auto it = textures_.find(&image);
  if (it != textures_.end()) return it->second;
  SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STATIC, image.Width(),
                                     image.Height() * image.FrameCount());
  if (t) {
    SDL_UpdateTexture(t, nullptr, image.Pixels().data(), image.Width() * 4);
    SDL_SetTextureScaleMode(t, (image.flags & plat::kImageFiltered) ? SDL_ScaleModeLinear
                                                                     : SDL_ScaleModeNearest);
  }
  textures_.emplace(&image, t);
  return t;
}

// Solid copies as they are; alpha blending by the texture's alpha times the current alpha;
// mask blending (no alpha test in SDL) blends too.
void SdlPerGlyphReplay::Copy(const plat::Image& image, int frame, float x, float y,
                             const plat::DrawState& s) {
  SDL_Texture* t = TextureOf(image);
  if (!t) return;
  SDL_SetTextureColorMod(t, Uint8(s.r), Uint8(s.g), Uint8(s.b));
  SDL_SetTextureAlphaMod(t, AlphaOf(s));
  SDL_SetTextureBlendMode(t, s.blend == plat::kBlendSolid ? SDL_BLENDMODE_NONE
                                                          : SDL_BLENDMODE_BLEND);
  // Frame n starts n image heights down the stacked texture: frame 2 of a 32-high image starts at
  // y 64.
  const SDL_Rect src{0, frame * image.Height(), image.Width(), image.Height()};
  const SDL_FRect dst{x, y, image.Width() * s.sx, image.Height() * s.sy};
  SDL_RenderCopyF(renderer_, t, &src, &dst);
}

// Glyph textures hold a single frame, so each one is copied from frame 0 with the call's own
// state.
void SdlPerGlyphReplay::Text(const plat::DrawCall& c, float x, float y) {
  for (const GlyphCopy& g : PlaceGlyphs(frame_.list, c, x, y))
    Copy(*g.image, 0, g.dst.x, g.dst.y, c.setup.state);
}

void SdlPerGlyphReplay::Run() {
  for (const plat::DrawCall& c : frame_.list.calls) {
    const plat::DrawSetup& d = c.setup;
    Clip(d.state);
    switch (d.kind) {
      case plat::kDrawCls:
      case plat::kDrawRect:
        Fill(c);
        break;
      case plat::kDrawImage:
        Copy(frame_.ImageOf(c), d.frame, d.x, d.y, d.state);
        break;
      case plat::kDrawText:
        Text(c, d.x, d.y);
        break;
      case plat::kDrawTextOutline:
        // An outline of reach n draws (2n+1)² copies of the text, the centre one included: reach 1
        // gives 9.
        for (int dx = -d.outline; dx <= d.outline; ++dx)
          for (int dy = -d.outline; dy <= d.outline; ++dy) Text(c, d.x + dx, d.y + dy);
        break;
    }
  }
  SDL_RenderFlush(renderer_);
}

// ---- what does not change, made once --------------------------------------------------------

SdlPreparedReplay::SdlPreparedReplay(const CapturedFrame& frame) : frame_(frame) {
  if (!renderer_) return;
  // copies_ gets exactly one entry per call, empty for clears and rectangles, so Run can index it
  // by the call's position.
  for (const plat::DrawCall& c : frame_.list.calls) {
    switch (c.setup.kind) {
      case plat::kDrawImage:
        copies_.push_back(PrepareImage(c));
        break;
      case plat::kDrawText:
      case plat::kDrawTextOutline:
        copies_.push_back(PrepareText(c));
        break;
      default:
        copies_.push_back(Copy{});
    }
  }
}

SdlPreparedReplay::~SdlPreparedReplay() {
  for (const Copy& c : copies_)
    if (c.texture) SDL_DestroyTexture(c.texture);
}

// The frame at the size it is drawn, made into a texture blended only where it has to be.
SdlPreparedReplay::Copy SdlPreparedReplay::PrepareImage(const plat::DrawCall& c) {
  const plat::DrawSetup& d = c.setup;
  const plat::DrawState& s = d.state;
  const plat::Image& image = frame_.ImageOf(c);
  SDL_Surface* own = SurfaceOf(image, d.frame);
  if (!own) return Copy{};
  // The drawn size is rounded and is at least one pixel: a width of 100 at sx 0.333 gives 33.
  const int w = std::max(1, int(std::lround(image.Width() * s.sx)));
  const int h = std::max(1, int(std::lround(image.Height() * s.sy)));
  SDL_Surface* sized = own;
  if (w != own->w || h != own->h) {
    sized = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (sized && (d.imageFlags & plat::kImageFiltered))
      SDL_SoftStretchLinear(own, nullptr, sized, nullptr);
    else if (sized)
      SDL_SoftStretch(own, nullptr, sized, nullptr);
    // The unscaled surface is freed once stretched. When no stretch is needed, sized is the same
    // surface and is freed after the texture is made.
    SDL_FreeSurface(own);
    if (!sized) return Copy{};
  }
  bool opaque = true;
  for (int y = 0; y < h; ++y) {
    Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(sized->pixels) + y * sized->pitch);
    for (int x = 0; x < w; ++x) {
      // Mask blending thresholds alpha once: an alpha byte of 0x80 or more becomes 0xFF, and
      // anything below becomes 0.
      if (s.blend == plat::kBlendMask) row[x] = row[x] >= 0x80000000u ? row[x] | 0xFF000000u
                                                                       : row[x] & 0x00FFFFFFu;
      opaque = opaque && row[x] >= 0xFF000000u;
    }
  }
  Copy out;
  out.texture = SDL_CreateTextureFromSurface(renderer_, sized);
  SDL_FreeSurface(sized);
  if (!out.texture) return Copy{};
  // Solid never blends. Mask blends unless every pixel is opaque. Alpha blends unless every pixel
  // is opaque and alpha is at least 1.
  const bool blend =
      s.blend != plat::kBlendSolid && !(opaque && (s.blend == plat::kBlendMask || s.alpha >= 1));
  SDL_SetTextureBlendMode(out.texture, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
  SDL_SetTextureColorMod(out.texture, Uint8(s.r), Uint8(s.g), Uint8(s.b));
  SDL_SetTextureAlphaMod(out.texture, AlphaOf(s));
  // The destination has the already scaled size, so Run copies the texture without further
  // scaling.
  out.dst = SDL_FRect{d.x, d.y, float(w), float(h)};
  return out;
}

// The text, or all the copies of its outline, white with the coverage in alpha, in a texture
// that is then copied in the text's colour.
SdlPreparedReplay::Copy SdlPreparedReplay::PrepareText(const plat::DrawCall& c) {
  const plat::DrawSetup& d = c.setup;
  const int reach = d.kind == plat::kDrawTextOutline ? d.outline : 0;
  const std::vector<GlyphCopy> glyphs = PlaceGlyphs(frame_.list, c, d.x, d.y);
  if (glyphs.empty()) return Copy{};
  float x0 = glyphs[0].dst.x, y0 = glyphs[0].dst.y, x1 = x0, y1 = y0;
  for (const GlyphCopy& g : glyphs) {
    x0 = std::min(x0, g.dst.x);
    y0 = std::min(y0, g.dst.y);
    x1 = std::max(x1, g.dst.x + g.dst.w);
    y1 = std::max(y1, g.dst.y + g.dst.h);
  }
  // The glyphs' bounding box is widened by the outline's reach on every side. Glyphs spanning x
  // 10.5 to 40.2 with reach 1 give left 9 and width 41 + 1 − 9 = 33.
  const int left = int(std::floor(x0)) - reach, top = int(std::floor(y0)) - reach;
  const int w = int(std::ceil(x1)) + reach - left, h = int(std::ceil(y1)) + reach - top;
  SDL_Surface* line = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!line) return Copy{};
  SDL_FillRect(line, nullptr, 0x00FFFFFFu);  // white where nothing covers: coverage alone counts
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(line);
  std::map<const plat::Image*, SDL_Texture*> textures;
  // If the software renderer cannot be made, nothing is drawn and the line stays fully
  // transparent.
  for (int dx = -reach; dx <= reach && r; ++dx)
    for (int dy = -reach; dy <= reach; ++dy)
      for (const GlyphCopy& g : glyphs) {
        // The reference stores a newly made texture in the map, so later copies of the same glyph
        // reuse it.
        SDL_Texture*& t = textures[g.image];
        if (!t) {
          SDL_Surface* own = SurfaceOf(*g.image, 0);
          if (own) t = SDL_CreateTextureFromSurface(r, own);
          SDL_FreeSurface(own);
          // A glyph whose texture fails stays null in the map, so its creation is tried again on
          // each of its copies.
          if (!t) continue;
          SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
          SDL_SetTextureScaleMode(t, (g.image->flags & plat::kImageFiltered)
                                         ? SDL_ScaleModeLinear
                                         : SDL_ScaleModeNearest);
        }
        const SDL_FRect at{g.dst.x + dx - left, g.dst.y + dy - top, g.dst.w, g.dst.h};
        SDL_RenderCopyF(r, t, nullptr, &at);
      }
  if (r) SDL_RenderFlush(r);
  // Glyph textures belong to the temporary renderer, so they are destroyed before it is.
  for (auto& t : textures)
    if (t.second) SDL_DestroyTexture(t.second);
  if (r) SDL_DestroyRenderer(r);
  Copy out;
  out.texture = SDL_CreateTextureFromSurface(renderer_, line);
  SDL_FreeSurface(line);
  if (!out.texture) return Copy{};
  const plat::DrawState& s = d.state;
  SDL_SetTextureBlendMode(out.texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureColorMod(out.texture, Uint8(s.r), Uint8(s.g), Uint8(s.b));
  SDL_SetTextureAlphaMod(out.texture, AlphaOf(s));
  out.dst = SDL_FRect{float(left), float(top), float(w), float(h)};
  return out;
}

void SdlPreparedReplay::Run() {
  const std::vector<plat::DrawCall>& calls = frame_.list.calls;
  for (size_t i = 0; i < calls.size(); ++i) {
    Clip(calls[i].setup.state);
    // Clears and rectangles are filled anew on each run. Every other call copies its prepared
    // texture, and empty entries draw nothing.
    if (calls[i].setup.kind == plat::kDrawCls || calls[i].setup.kind == plat::kDrawRect)
      Fill(calls[i]);
    else if (copies_[i].texture)
      SDL_RenderCopyF(renderer_, copies_[i].texture, nullptr, &copies_[i].dst);
  }
  SDL_RenderFlush(renderer_);
}

}  // namespace bench
