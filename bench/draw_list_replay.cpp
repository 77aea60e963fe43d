#include "draw_list_replay.h"

#include <algorithm>
#include <cmath>

namespace bench {

CapturedFrame Capture(const plat::DrawList& list) {
  CapturedFrame f;
  f.list = list;
  std::map<const plat::Image*, plat::Image*> copies;
  for (plat::DrawCall& c : f.list.calls) {
    if (!c.image) continue;
    auto it = copies.find(c.image);
    if (it == copies.end()) {
      f.images.push_back(std::make_shared<plat::Image>(*c.image));
      it = copies.emplace(c.image, f.images.back().get()).first;
    }
    c.image = it->second;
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
    plat::SetViewport(c.vx, c.vy, c.vw, c.vh);
    plat::SetBlend(c.blend);
    plat::SetColor(c.r, c.g, c.b);
    plat::SetAlpha(c.blend == plat::kBlendAlpha ? c.alpha : 1.0f);
    plat::SetScale(c.sx, c.sy);
    switch (c.kind) {
      case plat::kDrawCls:
        plat::SetClsColor(int((c.clsColor >> 16) & 255), int((c.clsColor >> 8) & 255),
                          int(c.clsColor & 255));
        plat::Cls();
        break;
      case plat::kDrawImage:
        plat::DrawImage(*c.image, c.x, c.y, c.frame);
        break;
      case plat::kDrawRect:
        plat::DrawRect(c.x, c.y, c.w, c.h);
        break;
      case plat::kDrawText:
        plat::SetFont(FontOf(l, c.font));
        plat::DrawText(l.TextOf(c), c.x, c.y);
        break;
      case plat::kDrawTextOutline:
        plat::SetFont(FontOf(l, c.font));
        plat::DrawTextOutline(l.TextOf(c), c.x, c.y, c.outline);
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
    if (c.image) TextureOf(*c.image);
    if (c.font && (c.kind == plat::kDrawText || c.kind == plat::kDrawTextOutline))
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
                                     SDL_TEXTUREACCESS_STATIC, image.width,
                                     image.height * image.frames);
  if (t) {
    SDL_UpdateTexture(t, nullptr, image.pixels.data(), image.width * 4);
    SDL_SetTextureScaleMode(t, (image.flags & plat::kImageFiltered) ? SDL_ScaleModeLinear
                                                                     : SDL_ScaleModeNearest);
  }
  textures_.emplace(&image, t);
  return t;
}

void SdlReplay::Clip(const plat::DrawCall& c) {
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
                     const plat::DrawCall& c) {
  SDL_Texture* t = TextureOf(image);
  if (!t) return;
  SDL_SetTextureColorMod(t, c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(t, c.blend == plat::kBlendAlpha
                                ? Uint8(std::lround(std::clamp(c.alpha, 0.0f, 1.0f) * 255))
                                : 255);
  SDL_SetTextureBlendMode(t, c.blend == plat::kBlendSolid ? SDL_BLENDMODE_NONE
                                                          : SDL_BLENDMODE_BLEND);
  const SDL_Rect src{0, frame * image.height, image.width, image.height};
  const SDL_FRect dst{x, y, image.width * c.sx, image.height * c.sy};
  SDL_RenderCopyF(renderer_, t, &src, &dst);
}

void SdlReplay::Text(const plat::DrawCall& c, float x, float y) {
  double pen = x;
  for (char ch : frame_.list.TextOf(c)) {
    const plat::Glyph& g = c.font->glyphs[static_cast<unsigned char>(ch)];
    if (!g.present) continue;
    if (g.image) {
      const float gx = float(pen + std::trunc(double(g.offsetX) * c.sx));
      const float gy = float(double(y) + std::trunc(double(g.offsetY) * c.sy));
      Copy(*g.image, 0, gx, gy, c);
    }
    pen += double(g.advance) * c.sx;
  }
}

void SdlReplay::Run() {
  for (const plat::DrawCall& c : frame_.list.calls) {
    Clip(c);
    switch (c.kind) {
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
        const SDL_FRect r{c.x, c.y, c.w * c.sx, c.h * c.sy};
        SDL_RenderFillRectF(renderer_, &r);
        break;
      }
      case plat::kDrawImage:
        Copy(*c.image, c.frame, c.x, c.y, c);
        break;
      case plat::kDrawText:
        Text(c, c.x, c.y);
        break;
      case plat::kDrawTextOutline:
        for (int dx = -c.outline; dx <= c.outline; ++dx)
          for (int dy = -c.outline; dy <= c.outline; ++dy) Text(c, c.x + dx, c.y + dy);
        break;
    }
  }
  SDL_RenderFlush(renderer_);
}

}  // namespace bench
