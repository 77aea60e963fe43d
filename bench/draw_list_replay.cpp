#include "draw_list_replay.h"

#include <algorithm>
#include <cmath>

namespace bench {

CapturedFrame Capture(const plat::DrawList& list) {
  CapturedFrame f;
  f.list = list;
  for (const plat::DrawCall& c : f.list.calls) {
    if (!c.image || f.images.count(c.image.get())) continue;
    f.images.emplace(c.image.get(),
                     std::make_shared<plat::Image>(c.image->width, c.image->height,
                                                   c.image->frames, c.image->pixels,
                                                   c.setup.imageFlags));
  }
  return f;
}

namespace {

const plat::FontPtr& FontOf(const plat::DrawList& l, const plat::Font* font) {
  static const plat::FontPtr kNone;
  for (const plat::FontPtr& f : l.fonts)
    if (f.get() == font) return f;
  return kNone;
}

}  // namespace

void ReplayOurs(const CapturedFrame& frame) {
  const plat::DrawList& l = frame.list;
  for (const plat::DrawCall& c : l.calls) {
    const plat::DrawSetup& d = c.setup;
    const plat::DrawState& s = d.state;
    plat::SetViewport(s.vx, s.vy, s.vw, s.vh);
    plat::SetBlend(s.blend);
    plat::SetColor(s.r, s.g, s.b);
    plat::SetAlpha(s.alpha);
    plat::SetScale(s.sx, s.sy);
    switch (d.kind) {
      case plat::kDrawCls:
        plat::SetClsColor(int((s.clsColor >> 16) & 255), int((s.clsColor >> 8) & 255),
                          int(s.clsColor & 255));
        plat::Cls();
        break;
      case plat::kDrawImage:
        plat::DrawImage(frame.ImageOf(c), d.x, d.y, d.frame);
        break;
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

SdlReplay::SdlReplay(const CapturedFrame& frame) : frame_(frame) {
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, plat::kFrameWidth, plat::kFrameHeight, 32,
                                            SDL_PIXELFORMAT_ARGB8888);
  if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
  if (!renderer_) return;
  // Every texture is made before the first run: only drawing is measured.
  for (const plat::DrawCall& c : frame_.list.calls) {
    if (c.image) TextureOf(frame_.ImageOf(c));
    if (c.font && (c.setup.kind == plat::kDrawText || c.setup.kind == plat::kDrawTextOutline))
      for (char u : frame_.list.TextOf(c)) {
        const plat::Glyph& g = c.font->glyphs[static_cast<unsigned char>(u)];
        if (g.present && g.image) TextureOf(*g.image);
      }
  }
}

SdlReplay::~SdlReplay() {
  for (auto& t : textures_) SDL_DestroyTexture(t.second);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
}

SDL_Texture* SdlReplay::TextureOf(const plat::Image& image) {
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

void SdlReplay::Clip(const plat::DrawState& c) {
  if (c.vx <= 0 && c.vy <= 0 && c.vx + c.vw >= plat::kFrameWidth &&
      c.vy + c.vh >= plat::kFrameHeight) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    return;
  }
  SDL_Rect r{c.vx, c.vy, std::max(c.vw, 0), std::max(c.vh, 0)};
  SDL_RenderSetClipRect(renderer_, &r);
}

// Solid copies as they are; alpha blending by the texture's alpha times the current alpha;
// mask blending (no alpha test in SDL) blends too.
void SdlReplay::Copy(const plat::Image& image, int frame, float x, float y,
                     const plat::DrawState& c) {
  SDL_Texture* t = TextureOf(image);
  if (!t) return;
  SDL_SetTextureColorMod(t, c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(t, c.blend == plat::kBlendAlpha
                                ? Uint8(std::lround(std::clamp(c.alpha, 0.0f, 1.0f) * 255))
                                : 255);
  SDL_SetTextureBlendMode(t, c.blend == plat::kBlendSolid ? SDL_BLENDMODE_NONE
                                                          : SDL_BLENDMODE_BLEND);
  const SDL_Rect src{0, frame * image.Height(), image.Width(), image.Height()};
  const SDL_FRect dst{x, y, image.Width() * c.sx, image.Height() * c.sy};
  SDL_RenderCopyF(renderer_, t, &src, &dst);
}

void SdlReplay::Text(const plat::DrawCall& c, float x, float y) {
  const plat::DrawState& s = c.setup.state;
  double pen = x;
  for (char ch : frame_.list.TextOf(c)) {
    const plat::Glyph& g = c.font->glyphs[static_cast<unsigned char>(ch)];
    if (!g.present) continue;
    if (g.image) {
      const float gx = float(pen + std::trunc(double(g.offsetX) * s.sx));
      const float gy = float(double(y) + std::trunc(double(g.offsetY) * s.sy));
      Copy(*g.image, 0, gx, gy, s);
    }
    pen += double(g.advance) * s.sx;
  }
}

void SdlReplay::Run() {
  for (const plat::DrawCall& call : frame_.list.calls) {
    const plat::DrawSetup& d = call.setup;
    const plat::DrawState& c = d.state;
    Clip(c);
    switch (d.kind) {
      case plat::kDrawCls: {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, Uint8(c.clsColor >> 16), Uint8(c.clsColor >> 8),
                               Uint8(c.clsColor), 255);
        SDL_RenderFillRect(renderer_, nullptr);
        break;
      }
      case plat::kDrawRect: {
        const bool blend = c.blend == plat::kBlendAlpha && c.alpha < 1.0f;
        SDL_SetRenderDrawBlendMode(renderer_, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b,
                               blend ? Uint8(std::lround(std::max(c.alpha, 0.0f) * 255)) : 255);
        const SDL_FRect r{d.x, d.y, d.w * c.sx, d.h * c.sy};
        SDL_RenderFillRectF(renderer_, &r);
        break;
      }
      case plat::kDrawImage:
        Copy(frame_.ImageOf(call), d.frame, d.x, d.y, c);
        break;
      case plat::kDrawText:
        Text(call, d.x, d.y);
        break;
      case plat::kDrawTextOutline:
        for (int dx = -d.outline; dx <= d.outline; ++dx)
          for (int dy = -d.outline; dy <= d.outline; ++dy) Text(call, d.x + dx, d.y + dy);
        break;
    }
  }
  SDL_RenderFlush(renderer_);
}

}  // namespace bench
