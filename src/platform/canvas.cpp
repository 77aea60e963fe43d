// The drawing state and the frame's draw list. The pixel work is in raster.cpp.
//
// Nearly every frame of the game is the one before it (the picture screen changes about once a
// second), so draws are recorded with the state they use and carried out only when the frame
// ends or is read. A frame whose draws start from scratch and equal those of the frame shown
// last is that frame again: it is neither drawn nor sent. One whose draws differ in a few of them
// differs only where those reach: it is drawn, and sent, there alone. A draw holds the image
// pixels it draws, which never change (image.h): the same pixels are the same object, and other
// pixels another object, which the lists compared hold, so its address cannot pass to other
// pixels meanwhile.
#include "platform/canvas.h"

#include <algorithm>
#include <cstring>

#include "platform/raster.h"

namespace plat {
namespace {

struct CurrentState {
  DrawState s;
  FontPtr font;
};
CurrentState g_state;
uint32_t g_frame[kFrameWidth * kFrameHeight];

struct Frames {
  RenderRoute route = kRouteFast;
  DrawList cur;               // this frame's draws since it last started from scratch
  std::vector<raster::Reach> reach;  // of each of them
  size_t done = 0;            // how many of them are in g_frame already
  bool touched = false;       // g_frame drawn into this frame (a restart resets `done` only)
  bool handedOut = false;     // FramePixels was called: the frame may hold pixels no draw made
  bool forceChange = true;    // nothing shown yet
  DrawList shown;             // the draws of the frame ended last
  std::vector<raster::Reach> shownReach;
  bool shownComparable = false;  // they alone made that frame
  FrameArea changed;          // where frames ended since it was last taken may differ
  // The checked route: the plain route's frame, and the frame when the area was last taken.
  std::vector<uint32_t> shadow, taken;
  RouteCheck check;
};
Frames& F() {
  static Frames f;
  return f;
}

bool SameCall(const DrawCall& a, const DrawList& la, const DrawCall& b, const DrawList& lb) {
  return SameSetup(a.setup, b.setup) && a.image == b.image && a.font == b.font &&
         a.textSize == b.textSize &&
         std::memcmp(la.text.data() + a.textAt, lb.text.data() + b.textAt, a.textSize) == 0;
}

void ClearList(DrawList* l) {
  l->calls.clear();
  l->text.clear();
  l->fonts.clear();
  l->fromScratch = false;
}

// A call with the parts of the state its kind uses; the others keep their defaults, so that
// a change of them does not count.
DrawCall CallFor(DrawKind kind, bool usesPaint) {
  const DrawState& s = g_state.s;
  DrawCall c;
  c.setup.kind = kind;
  DrawState& used = c.setup.state;
  used.vx = s.vx;
  used.vy = s.vy;
  used.vw = s.vw;
  used.vh = s.vh;
  if (!usesPaint) {
    used.clsColor = s.clsColor;
    return c;
  }
  used.blend = s.blend;
  used.r = s.r;
  used.g = s.g;
  used.b = s.b;
  if (s.blend == kBlendAlpha) used.alpha = s.alpha;  // only alpha blending reads it
  used.sx = s.sx;
  used.sy = s.sy;
  return c;
}

const FontPtr& FontOf(const DrawList& l, const Font* font) {
  static const FontPtr kNone;
  for (const FontPtr& f : l.fonts)
    if (f.get() == font) return f;
  return kNone;
}

std::string_view TextOf(const DrawCall& c, const DrawList& l) {
  return std::string_view(l.text.data() + c.textAt, c.textSize);
}

// The frame pixels a call may change.
FrameArea AreaOf(const DrawCall& c, const DrawList& l, const raster::Reach& reach) {
  const DrawSetup& d = c.setup;
  if (d.kind != kDrawText && d.kind != kDrawTextOutline) return reach.area;
  return raster::TextReach(d.state, FontOf(l, c.font), TextOf(c, l), d.x, d.y,
                           d.kind == kDrawTextOutline ? d.outline : 0);
}

// How a frame made from scratch by the draws `now` differs from one made by `before`. A draw
// changes only pixels it reaches, each from that pixel's own value; so two lists that start and
// end with the same draws make frames that differ only where the draws in between reach.
struct Difference {
  bool same = false;
  FrameArea area;
};
Difference Compare(const DrawList& now, const std::vector<raster::Reach>& nowReach,
                   const DrawList& before, const std::vector<raster::Reach>& beforeReach) {
  const size_t n = now.calls.size(), m = before.calls.size();
  size_t head = 0, tail = 0;
  while (head < n && head < m && SameCall(now.calls[head], now, before.calls[head], before))
    ++head;
  if (head == n && head == m) return Difference{true, {}};
  while (tail < n - head && tail < m - head &&
         SameCall(now.calls[n - 1 - tail], now, before.calls[m - 1 - tail], before))
    ++tail;
  Difference d;
  for (size_t i = head; i < n - tail; ++i)
    d.area = raster::Union(d.area, AreaOf(now.calls[i], now, nowReach[i]));
  for (size_t i = head; i < m - tail; ++i)
    d.area = raster::Union(d.area, AreaOf(before.calls[i], before, beforeReach[i]));
  return d;
}

void CarryOut(const DrawCall& c, const DrawList& l, const raster::Target& t) {
  const DrawSetup& d = c.setup;
  const std::string_view text = TextOf(c, l);
  switch (d.kind) {
    case kDrawCls:
      raster::Cls(t, d.state);
      break;
    case kDrawRect:
      raster::DrawRect(t, d.state, d.x, d.y, d.w, d.h);
      break;
    case kDrawImage:
      raster::DrawImage(t, d.state, *c.image, d.imageFlags, d.frame, d.x, d.y);
      break;
    case kDrawText:
      raster::DrawText(t, d.state, FontOf(l, c.font), text, d.x, d.y);
      break;
    case kDrawTextOutline:
      raster::DrawTextOutline(t, d.state, FontOf(l, c.font), text, d.x, d.y, d.outline);
      break;
  }
}

// What of `area` no later draw of the list up to `to` sets whole: a few rectangles, or `area`
// itself when there are too many pieces to be worth it.
void Uncovered(const raster::Area& area, size_t after, size_t to, std::vector<raster::Area>* out) {
  constexpr size_t kMaxPieces = 16;
  const Frames& f = F();
  out->assign(1, area);
  std::vector<raster::Area> next;
  for (size_t j = after + 1; j < to && !out->empty(); ++j) {
    const raster::Reach& r = f.reach[j];
    if (!r.whole || r.area.Empty()) continue;
    const raster::Area& o = r.area;
    next.clear();
    for (const raster::Area& a : *out) {
      if (o.x0 >= a.x1 || o.x1 <= a.x0 || o.y0 >= a.y1 || o.y1 <= a.y0) {
        next.push_back(a);
        continue;
      }
      const int y0 = std::max(a.y0, o.y0), y1 = std::min(a.y1, o.y1);
      if (a.y0 < y0) next.push_back({a.x0, a.y0, a.x1, y0});
      if (y1 < a.y1) next.push_back({a.x0, y1, a.x1, a.y1});
      if (a.x0 < o.x0) next.push_back({a.x0, y0, o.x0, y1});
      if (o.x1 < a.x1) next.push_back({o.x1, y0, a.x1, y1});
    }
    if (next.size() > kMaxPieces) {
      out->assign(1, area);
      return;
    }
    out->swap(next);
  }
}

bool SameArea(const raster::Area& a, const raster::Area& b) {
  return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

// Carries out a draw of the frame's list within `within` only.
void CarryOutWithin(const DrawCall& c, const raster::Area& within, const raster::Target& t) {
  const raster::Area viewport = raster::ClsReach(c.setup.state).area;
  const raster::Area clip = raster::Intersect(viewport, within);
  if (clip.Empty()) return;
  if (SameArea(clip, viewport)) {
    CarryOut(c, F().cur, t);
    return;
  }
  DrawCall part = c;  // the same draw, clipped
  part.setup.state.vx = clip.x0;
  part.setup.state.vy = clip.y0;
  part.setup.state.vw = clip.x1 - clip.x0;
  part.setup.state.vh = clip.y1 - clip.y0;
  CarryOut(part, F().cur, t);
}

// Carries out the draws still waiting, in order, where the frame may change: `within`. A large
// draw is carried out only where no later one sets every pixel whatever was there: what it
// would leave elsewhere is never seen.
void CarryOutWaiting(const raster::Area& within = kWholeFrame) {
  constexpr int kWorthCutting = 64 * 64;
  Frames& f = F();
  const size_t from = f.done, to = f.cur.calls.size();
  f.done = to;
  if (from < to) f.touched = true;
  const raster::Target t{g_frame, false};
  std::vector<raster::Area> pieces;
  for (size_t i = from; i < to; ++i) {
    const DrawCall& c = f.cur.calls[i];
    const raster::Area a = raster::Intersect(f.reach[i].area, within);
    // An empty reach is one not known when the draw was recorded (text): drawn whole.
    if (a.Empty() || int64_t(a.x1 - a.x0) * (a.y1 - a.y0) < kWorthCutting) {
      CarryOutWithin(c, within, t);
      continue;
    }
    Uncovered(a, i, to, &pieces);
    if (pieces.size() == 1 && SameArea(pieces[0], a)) {
      CarryOutWithin(c, within, t);
      continue;
    }
    for (const raster::Area& p : pieces) CarryOutWithin(c, p, t);
  }
}

// Adds a draw to the frame; `reach` tells what it touches. One that sets every pixel starts
// the frame from scratch: what came before no longer counts.
void Record(DrawCall c, std::string_view text, const FontPtr& font, const raster::Reach& reach) {
  Frames& f = F();
  if (reach.whole && raster::IsWholeFrame(reach.area)) {
    ClearList(&f.cur);
    f.reach.clear();
    f.done = 0;
    f.cur.fromScratch = true;
  }
  if (!text.empty()) {
    c.textAt = uint32_t(f.cur.text.size());
    c.textSize = uint32_t(text.size());
    f.cur.text.append(text);
  }
  if (font && (f.cur.fonts.empty() || f.cur.fonts.back() != font) &&
      std::find(f.cur.fonts.begin(), f.cur.fonts.end(), font) == f.cur.fonts.end())
    f.cur.fonts.push_back(font);
  f.cur.calls.push_back(std::move(c));
  f.reach.push_back(reach);
  const DrawCall& rec = f.cur.calls.back();
  if (f.route == kRoutePlain) {
    CarryOut(rec, f.cur, raster::Target{g_frame, true});
    f.done = f.cur.calls.size();
  } else if (f.route == kRouteChecked) {
    CarryOut(rec, f.cur, raster::Target{f.shadow.data(), true});
  }
}

int ChannelDifference(uint32_t a, uint32_t b) {
  int d = 0;
  for (int shift = 0; shift < 32; shift += 8)
    d = std::max(d, std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)));
  return d;
}

void CompareWithPlainRoute() {
  Frames& f = F();
  RouteCheck& c = f.check;
  if (f.handedOut) {  // pixels written from outside: start again from them
    std::copy(g_frame, g_frame + kFrameWidth * kFrameHeight, f.shadow.begin());
    return;
  }
  int differing = 0;
  for (size_t i = 0; i < f.shadow.size(); ++i) {
    if (g_frame[i] == f.shadow[i]) continue;
    ++differing;
    c.maxDifference = std::max(c.maxDifference, ChannelDifference(g_frame[i], f.shadow[i]));
  }
  if (differing > 0 && c.firstDifferingFrame < 0) c.firstDifferingFrame = c.frames;
  c.pixelsDiffering += differing;
  ++c.frames;
}

}  // namespace

bool SameSetup(const DrawSetup& a, const DrawSetup& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

uint32_t* FramePixels() {
  CarryOutWaiting();
  F().handedOut = true;
  return g_frame;
}

const uint32_t* EndedFramePixels() { return g_frame; }

void ResetDrawState() {
  g_state = CurrentState();
  ForgetShownFrame();
}

void SetColor(int r, int g, int b) {
  g_state.s.r = std::clamp(r, 0, 255);
  g_state.s.g = std::clamp(g, 0, 255);
  g_state.s.b = std::clamp(b, 0, 255);
}

void GetColor(int* r, int* g, int* b) {
  if (r) *r = g_state.s.r;
  if (g) *g = g_state.s.g;
  if (b) *b = g_state.s.b;
}

void SetAlpha(float alpha) { g_state.s.alpha = alpha; }
float GetAlpha() { return g_state.s.alpha; }
void SetBlend(BlendMode mode) { g_state.s.blend = mode; }
BlendMode GetBlend() { return g_state.s.blend; }

void SetClsColor(int r, int g, int b) {
  g_state.s.clsColor = 0xFF000000u | (uint32_t(std::clamp(r, 0, 255)) << 16) |
                       (uint32_t(std::clamp(g, 0, 255)) << 8) | uint32_t(std::clamp(b, 0, 255));
}

void SetScale(float sx, float sy) {
  g_state.s.sx = sx;
  g_state.s.sy = sy;
}

void GetScale(float* sx, float* sy) {
  if (sx) *sx = g_state.s.sx;
  if (sy) *sy = g_state.s.sy;
}

void SetViewport(int x, int y, int width, int height) {
  g_state.s.vx = x;
  g_state.s.vy = y;
  g_state.s.vw = width;
  g_state.s.vh = height;
}

void GetViewport(int* x, int* y, int* width, int* height) {
  if (x) *x = g_state.s.vx;
  if (y) *y = g_state.s.vy;
  if (width) *width = g_state.s.vw;
  if (height) *height = g_state.s.vh;
}

void SetFont(FontPtr font) { g_state.font = std::move(font); }

FontPtr CurrentFont() { return g_state.font ? g_state.font : DefaultFont(); }

void Cls() {
  Record(CallFor(kDrawCls, false), {}, nullptr, raster::ClsReach(g_state.s));
}

void DrawImage(const Image& image, float x, float y, int frame) {
  std::shared_ptr<const ImageContent> pixels = image.SharedContent();
  if (!pixels || !raster::ImageDrawable(*pixels, frame)) return;
  DrawCall c = CallFor(kDrawImage, true);
  c.setup.x = x;
  c.setup.y = y;
  c.setup.frame = frame;
  c.setup.imageFlags = image.flags;
  const raster::Reach reach = raster::ImageReach(g_state.s, *pixels, frame, x, y);
  c.image = std::move(pixels);
  Record(std::move(c), {}, nullptr, reach);
}

void DrawRect(float x, float y, float width, float height) {
  DrawCall c = CallFor(kDrawRect, true);
  c.setup.x = x;
  c.setup.y = y;
  c.setup.w = width;
  c.setup.h = height;
  Record(std::move(c), {}, nullptr, raster::RectReach(g_state.s, x, y, width, height));
}

void DrawText(const Text& text, float x, float y) {
  FontPtr font = CurrentFont();
  if (!font || text.empty()) return;
  DrawCall c = CallFor(kDrawText, true);
  c.setup.x = x;
  c.setup.y = y;
  c.font = font.get();
  Record(std::move(c), text, font, raster::Reach{});
}

void DrawTextOutline(const Text& text, float x, float y, int width) {
  FontPtr font = CurrentFont();
  if (!font || text.empty() || width <= 0) return;
  DrawCall c = CallFor(kDrawTextOutline, true);
  c.setup.x = x;
  c.setup.y = y;
  c.setup.outline = width;
  c.font = font.get();
  Record(std::move(c), text, font, raster::Reach{});
}

int TextWidth(const Text& text) {
  FontPtr font = CurrentFont();
  if (!font) return 0;
  int w = 0;
  for (unsigned char u : text)
    if (font->glyphs[u].present) w += font->glyphs[u].advance;
  return w;
}

int TextHeight() {
  FontPtr font = CurrentFont();
  return font ? font->lineHeight : 0;
}

ImagePtr GrabImage(int x, int y, int width, int height) {
  if (width <= 0 || height <= 0 || width > 65535 || height > 65535) return nullptr;
  CarryOutWaiting();
  std::vector<uint32_t> pixels(size_t(width) * height, 0xFF000000u);  // outside the frame: black
  int x0 = std::max(x, 0), x1 = int(std::min<int64_t>(int64_t(x) + width, kFrameWidth));
  int y0 = std::max(y, 0), y1 = int(std::min<int64_t>(int64_t(y) + height, kFrameHeight));
  for (int yy = y0; yy < y1 && x0 < x1; ++yy) {
    uint32_t* d = pixels.data() + size_t(yy - y) * width + (x0 - x);
    const uint32_t* s = g_frame + size_t(yy) * kFrameWidth + x0;
    for (int i = 0; i < x1 - x0; ++i) d[i] = s[i] | 0xFF000000u;
  }
  return std::make_shared<Image>(width, height, 1, std::move(pixels));
}

bool EndFrame() {
  Frames& f = F();
  bool changed = true;
  FrameArea area;
  FrameArea redraw = kWholeFrame;  // where the draws waiting are carried out
  if (f.route == kRoutePlain || f.forceChange || f.handedOut) {
    area = kWholeFrame;
  } else if (f.cur.calls.empty()) {
    changed = false;  // nothing drawn: the frame is the one shown
  } else if (!f.cur.fromScratch) {  // drawn over the frame shown
    for (size_t i = 0; i < f.cur.calls.size(); ++i)
      area = raster::Union(area, AreaOf(f.cur.calls[i], f.cur, f.reach[i]));
  } else if (!f.shownComparable) {
    area = kWholeFrame;
  } else {
    const Difference d = Compare(f.cur, f.reach, f.shown, f.shownReach);
    changed = !d.same;
    area = d.area;
    // Untouched, the frame still holds the last one's pixels: they are right outside the area.
    if (!f.touched) redraw = area;
  }
  f.changed = raster::Union(f.changed, area);
  // A frame equal to the one shown that was partly drawn already (it was read) is finished: it
  // comes to the same pixels.
  if (changed || f.touched) CarryOutWaiting(redraw);
  if (f.route == kRouteChecked) CompareWithPlainRoute();
  if (changed || !f.cur.calls.empty()) {
    std::swap(f.shown, f.cur);
    std::swap(f.shownReach, f.reach);
    f.shownComparable = f.shown.fromScratch && !f.handedOut;
  }
  ClearList(&f.cur);
  f.reach.clear();
  f.done = 0;
  f.touched = false;
  f.handedOut = false;
  f.forceChange = false;
  return changed;
}

void ForgetShownFrame() {
  F().forceChange = true;
  F().shownComparable = false;
}

namespace {
// Counts the pixels changed since the area was last taken that lie outside the one taken now.
void CheckChangedArea(const FrameArea& a) {
  Frames& f = F();
  RouteCheck& c = f.check;
  if (!f.taken.empty()) {
    int outside = 0;
    for (int y = 0; y < kFrameHeight; ++y)
      for (int x = 0; x < kFrameWidth; ++x) {
        const size_t i = size_t(y) * kFrameWidth + x;
        const bool inside = x >= a.x0 && x < a.x1 && y >= a.y0 && y < a.y1;
        if (!inside && g_frame[i] != f.taken[i]) ++outside;
      }
    if (outside > 0 && c.firstAreaMissing < 0) c.firstAreaMissing = c.areasTaken;
    c.pixelsChangedOutside += outside;
  }
  ++c.areasTaken;
  f.taken.assign(g_frame, g_frame + kFrameWidth * kFrameHeight);
}
}  // namespace

FrameArea TakeChangedArea() {
  Frames& f = F();
  const FrameArea a = raster::Intersect(f.changed, kWholeFrame);
  f.changed = FrameArea{};
  if (f.route == kRouteChecked) CheckChangedArea(a);
  return a.Empty() ? FrameArea{} : a;
}

const DrawList& LastFrameDraws() { return F().shown; }

void SetRenderRoute(RenderRoute route) {
  Frames& f = F();
  CarryOutWaiting();
  f.route = route;
  f.check = RouteCheck();
  f.forceChange = true;
  f.taken = {};
  if (route == kRouteChecked)
    f.shadow.assign(g_frame, g_frame + kFrameWidth * kFrameHeight);
  else
    f.shadow = {};
}

const RouteCheck& RouteCheckResult() { return F().check; }

}  // namespace plat
