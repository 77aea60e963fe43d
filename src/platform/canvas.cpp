// The software renderer.
//
// Coverage: a shape drawn at (x, y) with scale (sx, sy) covers the real area
// [x, x + w*sx) x [y, y + h*sy); a frame pixel is drawn when its centre lies in that area.
// A covered pixel takes its colour from the source point its centre maps back to:
// nearest sampling takes the source pixel containing that point, bilinear sampling mixes
// the four source pixels around it (edges clamped). So scale 1 is an exact copy at any
// position, and neighbouring shapes tile without gaps or overlaps. A filtered image shrunk
// to less than half is sampled from the smallest of its halvings (box-filtered, built once per
// image) that is still at least the drawn size, so thumbnails and small text stay smooth.
//
// All geometry is converted to 16.16 fixed point up front and blending is integer-only,
// so every machine draws the same pixels.
#include "platform/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace plat {
namespace {

constexpr int64_t kOne = 65536;
constexpr int64_t kHalf = 32768;
// Beyond these the shape is far off the frame or the arithmetic would overflow.
constexpr double kMaxCoord = double(1 << 24);
constexpr double kMaxScale = 4096.0;
constexpr int kMaxImageSide = 65535;

struct DrawState {
  int r = 255, g = 255, b = 255;
  float alpha = 1.0f;
  BlendMode blend = kBlendMask;
  uint32_t clsColor = 0xFF000000u;
  float sx = 1.0f, sy = 1.0f;
  int vx = 0, vy = 0, vw = kFrameWidth, vh = kFrameHeight;
  FontPtr font;
};

DrawState g_state;
uint32_t g_frame[kFrameWidth * kFrameHeight];

// Per-draw scratch: one row of samples.
uint32_t g_row[kFrameWidth];

struct Rect {
  int x0, y0, x1, y1;  // x1, y1 exclusive
  bool Empty() const { return x0 >= x1 || y0 >= y1; }
};

Rect ClipRect() {
  const DrawState& s = g_state;
  if (s.vw <= 0 || s.vh <= 0) return Rect{0, 0, 0, 0};
  return Rect{std::max(s.vx, 0), std::max(s.vy, 0),
              int(std::min<int64_t>(int64_t(s.vx) + s.vw, kFrameWidth)),
              int(std::min<int64_t>(int64_t(s.vy) + s.vh, kFrameHeight))};
}

int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

bool ToFixed(float v, int64_t* out) {
  if (!(v > -kMaxCoord && v < kMaxCoord)) return false;  // also rejects NaN
  *out = int64_t(std::floor(double(v) * kOne));
  return true;
}

bool ScaleToFixed(float s, int64_t* out) {
  if (!(s > 0.0f && s <= kMaxScale)) return false;
  *out = std::llround(double(s) * kOne);
  return *out > 0;
}

// First pixel whose centre is at or after the fixed-point edge e.
int FirstCovered(int64_t e) {
  int64_t p = FloorDiv(e + kHalf - 1, kOne);
  return int(std::clamp<int64_t>(p, -(int64_t(1) << 30), int64_t(1) << 30));
}

// The pixels covered by a shape along one axis.
struct Axis {
  int64_t origin;  // fixed
  int64_t scale;   // fixed
  int first, end;  // covered pixels [first, end)
};

bool MakeAxis(float pos, float scale, int size, Axis* a) {
  if (!ToFixed(pos, &a->origin) || !ScaleToFixed(scale, &a->scale)) return false;
  a->first = FirstCovered(a->origin);
  a->end = FirstCovered(a->origin + a->scale * size);
  return a->first < a->end;
}

// Source coordinate (16.16, level 0) hit by the centre of frame pixel p.
int64_t SourceAt(const Axis& a, int p) {
  return (int64_t(p) * kOne + kHalf - a.origin) * kOne / a.scale;
}

// ---- per-pixel arithmetic ---------------------------------------------------------

// Exact round(v / 255) for v in 0..65025.
inline uint32_t Div255(uint32_t v) {
  v += 128;
  return (v + (v >> 8)) >> 8;
}
inline uint32_t Mul255(uint32_t a, uint32_t b) { return Div255(a * b); }
// Two 8-bit lanes (bits 0..7 and 16..23), each holding a value up to 65025.
inline uint32_t Div255x2(uint32_t v) {
  v += 0x00800080u;
  return ((v + ((v >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

struct Paint {
  uint32_t tr, tg, tb;  // tint 0..255
  uint32_t ga;          // current alpha 0..255
};

Paint CurrentPaint() {
  const DrawState& s = g_state;
  float a = std::isnan(s.alpha) ? 0.0f : std::clamp(s.alpha, 0.0f, 1.0f);
  return Paint{uint32_t(s.r), uint32_t(s.g), uint32_t(s.b), uint32_t(std::lround(a * 255.0f))};
}

bool IsWhite(const Paint& p) { return p.tr == 255 && p.tg == 255 && p.tb == 255; }

template <bool kTint>
inline uint32_t TintRgb(uint32_t p, const Paint& t) {
  if (!kTint) return p & 0x00FFFFFFu;
  return (Mul255((p >> 16) & 255, t.tr) << 16) | (Mul255((p >> 8) & 255, t.tg) << 8) |
         Mul255(p & 255, t.tb);
}

// out = (s * sw + d * (255 - a)) / 255 per channel, s and d as 0x??RRGGBB.
inline uint32_t Mix(uint32_t s, uint32_t sw, uint32_t d, uint32_t a) {
  uint32_t da = 255 - a;
  uint32_t rb = Div255x2((s & 0x00FF00FFu) * sw + (d & 0x00FF00FFu) * da);
  uint32_t g = Div255(((s >> 8) & 255) * sw + ((d >> 8) & 255) * da);
  return 0xFF000000u | rb | (g << 8);
}

// Reciprocals for un-premultiplying: c = (pm * kRecip[a] + 2^15) >> 16.
struct RecipTable {
  uint32_t v[256];
  RecipTable() {
    v[0] = 0;
    for (int a = 1; a < 256; ++a) v[a] = uint32_t((255u * 65536u + a / 2) / a);
  }
};
const RecipTable kRecip;

inline uint32_t Unpremultiply(uint32_t p) {
  uint32_t a = p >> 24, k = kRecip.v[a];
  uint32_t r = std::min<uint32_t>(255, (((p >> 16) & 255) * k + 32768) >> 16);
  uint32_t g = std::min<uint32_t>(255, (((p >> 8) & 255) * k + 32768) >> 16);
  uint32_t b = std::min<uint32_t>(255, ((p & 255) * k + 32768) >> 16);
  return (a << 24) | (r << 16) | (g << 8) | b;
}

// ---- row blenders: src holds n samples, straight or premultiplied alpha --------------

template <bool kTint>
void SolidRow(uint32_t* d, const uint32_t* s, int n, const Paint& t) {
  for (int i = 0; i < n; ++i) d[i] = 0xFF000000u | TintRgb<kTint>(s[i], t);
}

template <bool kTint, bool kPremul>
void MaskRow(uint32_t* d, const uint32_t* s, int n, const Paint& t) {
  for (int i = 0; i < n; ++i) {
    uint32_t p = s[i];
    if (p < 0x80000000u) continue;
    if (kPremul) p = Unpremultiply(p);
    d[i] = 0xFF000000u | TintRgb<kTint>(p, t);
  }
}

template <bool kTint, bool kPremul>
void AlphaRow(uint32_t* d, const uint32_t* s, int n, const Paint& t) {
  const uint32_t ga = t.ga;
  // Premultiplied samples already carry their alpha: tint and current alpha fold into one
  // factor per channel.
  const uint32_t fr = Mul255(t.tr, ga), fg = Mul255(t.tg, ga), fb = Mul255(t.tb, ga);
  for (int i = 0; i < n; ++i) {
    uint32_t p = s[i];
    uint32_t a = Mul255(p >> 24, ga);
    if (a == 0) continue;
    if (kPremul) {
      uint32_t q = d[i], da = 255 - a;
      uint32_t r = Div255(((p >> 16) & 255) * fr + ((q >> 16) & 255) * da);
      uint32_t g = Div255(((p >> 8) & 255) * fg + ((q >> 8) & 255) * da);
      uint32_t b = Div255((p & 255) * fb + (q & 255) * da);
      d[i] = 0xFF000000u | (r << 16) | (g << 8) | b;
      continue;
    }
    uint32_t c = TintRgb<kTint>(p, t);
    d[i] = a == 255 ? 0xFF000000u | c : Mix(c, a, d[i], a);
  }
}

using RowFn = void (*)(uint32_t*, const uint32_t*, int, const Paint&);

// Chosen once per shape, never per pixel.
RowFn PickRow(BlendMode mode, bool tint, bool premul) {
  switch (mode) {
    case kBlendSolid:
      return tint ? SolidRow<true> : SolidRow<false>;
    case kBlendAlpha:
      if (premul) return tint ? AlphaRow<true, true> : AlphaRow<false, true>;
      return tint ? AlphaRow<true, false> : AlphaRow<false, false>;
    case kBlendMask:
    default:
      if (premul) return tint ? MaskRow<true, true> : MaskRow<false, true>;
      return tint ? MaskRow<true, false> : MaskRow<false, false>;
  }
}

// ---- per-image caches: premultiplied copies and mip levels -------------------------

struct Level {
  int w = 0, h = 0;
  const uint32_t* px = nullptr;
};

struct Chain {
  bool built = false;
  std::vector<std::vector<uint32_t>> store;
  std::vector<Level> levels;
};

struct FrameCache {
  bool opaqueKnown = false, opaque = false;
  Chain straight, premul;
};

struct ScaledKey {
  int frame;
  int64_t sx, sy;          // fixed-point scale
  int32_t phaseX, phaseY;  // fraction of a pixel of the position, fixed point
  bool premul;
};

struct ScaledFrame {
  ScaledKey key{};
  bool premul = false;
  int width = 0, height = 0;  // the covered frame pixels
  uint64_t lastUse = 0;
  std::vector<uint32_t> pixels;
};

struct ImageCache {
  uint32_t version = 0;
  int width = 0, height = 0, frames = 0;
  const uint32_t* data = nullptr;
  std::vector<FrameCache> frame;
  std::vector<ScaledFrame> scaled;
  std::vector<ScaledKey> misses;  // scaled draws seen once
  uint64_t clock = 0;
};

// Halves a level with a 2x2 box filter (channel averages; the last row or column of an odd
// size is reused), until 1x1.
void BuildMips(Chain* c) {
  while (c->levels.back().w > 1 || c->levels.back().h > 1) {
    Level src = c->levels.back();
    int w = (src.w + 1) / 2, h = (src.h + 1) / 2;
    std::vector<uint32_t> out(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
      const uint32_t* r0 = src.px + size_t(2 * y) * src.w;
      const uint32_t* r1 = src.px + size_t(std::min(2 * y + 1, src.h - 1)) * src.w;
      for (int x = 0; x < w; ++x) {
        int x0 = 2 * x, x1 = std::min(2 * x + 1, src.w - 1);
        uint32_t p[4] = {r0[x0], r0[x1], r1[x0], r1[x1]};
        uint32_t lo = 0x00020002u, hi = 0x00020002u;  // rounding
        for (uint32_t q : p) {
          lo += q & 0x00FF00FFu;
          hi += (q >> 8) & 0x00FF00FFu;
        }
        out[size_t(y) * w + x] = ((lo >> 2) & 0x00FF00FFu) | (((hi >> 2) & 0x00FF00FFu) << 8);
      }
    }
    c->store.push_back(std::move(out));
    c->levels.push_back(Level{w, h, c->store.back().data()});
  }
  c->built = true;
}

ImageCache& CacheOf(const Image& img) {
  auto* c = static_cast<ImageCache*>(img.renderCache.get());
  if (!c || c->version != img.version || c->width != img.width || c->height != img.height ||
      c->frames != img.frames || c->data != img.pixels.data()) {
    auto fresh = std::make_shared<ImageCache>();
    fresh->version = img.version;
    fresh->width = img.width;
    fresh->height = img.height;
    fresh->frames = img.frames;
    fresh->data = img.pixels.data();
    fresh->frame.resize(size_t(img.frames));
    c = fresh.get();
    img.renderCache = std::move(fresh);
  }
  return *c;
}

bool FrameOpaque(const Image& img, int frame) {
  FrameCache& fc = CacheOf(img).frame[size_t(frame)];
  if (!fc.opaqueKnown) {
    const uint32_t* px = img.Frame(frame);
    fc.opaque = std::all_of(px, px + size_t(img.width) * img.height,
                            [](uint32_t p) { return p >= 0xFF000000u; });
    fc.opaqueKnown = true;
  }
  return fc.opaque;
}

// Level 0 and, when asked, the mips of one frame; premultiplied when asked and the frame has
// transparency (opaque pixels are their own premultiplied form). *isPremul tells which.
const Chain& FrameChain(const Image& img, int frame, bool premul, bool mips, bool* isPremul) {
  *isPremul = premul && !FrameOpaque(img, frame);
  FrameCache& fc = CacheOf(img).frame[size_t(frame)];
  Chain& c = *isPremul ? fc.premul : fc.straight;
  if (c.levels.empty()) {
    const uint32_t* px = img.Frame(frame);
    if (*isPremul) {
      size_t n = size_t(img.width) * img.height;
      std::vector<uint32_t> pm(n);
      for (size_t i = 0; i < n; ++i) {
        uint32_t p = px[i], a = p >> 24;
        pm[i] = (a << 24) | (Mul255((p >> 16) & 255, a) << 16) |
                (Mul255((p >> 8) & 255, a) << 8) | Mul255(p & 255, a);
      }
      c.store.push_back(std::move(pm));
      px = c.store.back().data();
    }
    c.levels.push_back(Level{img.width, img.height, px});
  }
  if (mips && !c.built) BuildMips(&c);
  return c;
}

// ---- resampling -------------------------------------------------------------------

// (a * wa + b * wb) / 256 on all four channels; wa + wb = 256.
inline uint32_t Lerp(uint32_t a, uint32_t b, uint32_t wa, uint32_t wb) {
  uint32_t lo = ((a & 0x00FF00FFu) * wa + (b & 0x00FF00FFu) * wb + 0x00800080u) >> 8;
  uint32_t hi = ((a >> 8) & 0x00FF00FFu) * wa + ((b >> 8) & 0x00FF00FFu) * wb + 0x00800080u;
  return (lo & 0x00FF00FFu) | (hi & 0xFF00FF00u);
}

// Largest mip level at which the image is still drawn at least at its own size, once it is
// shrunk to less than half; at half or more, the image itself. The choice depends on the scale
// alone, never on which levels earlier draws happened to build.
int PickLevel(int64_t sxFixed, int64_t syFixed, int levels) {
  int64_t s = std::max(sxFixed, syFixed);
  if (s >= kHalf) return 0;
  int l = 0;
  while (l + 1 < levels && (s << (l + 1)) <= kOne) ++l;
  return l;
}

// Produces the samples of a scaled frame, one frame row at a time. Bilinear sampling is
// done in two passes (source rows across, then between two rows down), keeping the last two
// horizontal passes, since neighbouring frame rows mostly read the same source rows.
class Resampler {
 public:
  // premul: the blend mode wants premultiplied samples (alpha and mask blending), so
  // transparent neighbours do not darken edges. Solid blending ignores alpha and samples the
  // pixels as they are.
  Resampler(const Image& img, int frame, const Axis& ax, const Axis& ay, bool premul)
      : img_(img), ax_(ax), ay_(ay), filtered_((img.flags & kImageFiltered) != 0) {
    if (!filtered_) {
      level_ = Level{img.width, img.height, img.Frame(frame)};
      return;
    }
    const bool shrink = ax.scale < kHalf || ay.scale < kHalf;
    const Chain& chain = FrameChain(img, frame, premul, shrink, &premul_);
    level_ = chain.levels[size_t(PickLevel(ax.scale, ay.scale, int(chain.levels.size())))];
  }

  bool Premultiplied() const { return premul_; }

  // Frame columns [x0, x1) will be asked for.
  void Columns(int x0, int x1) {
    n_ = x1 - x0;
    Grow(n_);
    rowIndex_[0] = rowIndex_[1] = -1;
    for (int i = 0; i < n_; ++i) {
      int64_t u = SourceAt(ax_, x0 + i);
      if (!filtered_) {
        col0_[i] = int(std::min<int64_t>(u >> 16, level_.w - 1));
        continue;
      }
      u = u * level_.w / img_.width - kHalf;
      int64_t c = FloorDiv(u, kOne);
      col0_[i] = int(std::clamp<int64_t>(c, 0, level_.w - 1));
      col1_[i] = int(std::clamp<int64_t>(c + 1, 0, level_.w - 1));
      colF_[i] = uint32_t((u >> 8) & 255);
    }
  }

  void Row(int yy, uint32_t* out) {
    if (!filtered_) {
      int r = int(std::min<int64_t>(SourceAt(ay_, yy) >> 16, level_.h - 1));
      const uint32_t* src = level_.px + size_t(r) * level_.w;
      for (int i = 0; i < n_; ++i) out[i] = src[col0_[i]];
      return;
    }
    int64_t v = SourceAt(ay_, yy) * level_.h / img_.height - kHalf;
    int64_t r = FloorDiv(v, kOne);
    const uint32_t fy = uint32_t((v >> 8) & 255), iy = 256 - fy;
    const int r0 = int(std::clamp<int64_t>(r, 0, level_.h - 1));
    const int r1 = int(std::clamp<int64_t>(r + 1, 0, level_.h - 1));
    const uint32_t* h0 = Across(r0, r1);
    const uint32_t* h1 = Across(r1, r0);
    for (int i = 0; i < n_; ++i) out[i] = Lerp(h0[i], h1[i], iy, fy);
  }

 private:
  void Grow(int n) {
    if (int(col0_.size()) >= n) return;
    col0_.resize(size_t(n));
    col1_.resize(size_t(n));
    colF_.resize(size_t(n));
    across_[0].resize(size_t(n));
    across_[1].resize(size_t(n));
  }

  // The horizontal pass over source row r, keeping the one for row keep.
  const uint32_t* Across(int r, int keep) {
    for (int k = 0; k < 2; ++k)
      if (rowIndex_[k] == r) return across_[k].data();
    int k = rowIndex_[0] == keep ? 1 : 0;
    rowIndex_[k] = r;
    const uint32_t* src = level_.px + size_t(r) * level_.w;
    uint32_t* h = across_[k].data();
    for (int i = 0; i < n_; ++i)
      h[i] = Lerp(src[col0_[i]], src[col1_[i]], 256 - colF_[i], colF_[i]);
    return h;
  }

  const Image& img_;
  Axis ax_, ay_;
  bool filtered_;
  bool premul_ = false;
  Level level_;
  int n_ = 0;
  int rowIndex_[2] = {-1, -1};
  // Scratch reused by every draw: no allocation once grown.
  static std::vector<int> col0_, col1_;
  static std::vector<uint32_t> colF_;
  static std::vector<uint32_t> across_[2];
};
std::vector<int> Resampler::col0_, Resampler::col1_;
std::vector<uint32_t> Resampler::colF_;
std::vector<uint32_t> Resampler::across_[2];

// ---- scaled-frame cache ------------------------------------------------------------
// Screens are redrawn whole every frame, so the same image is drawn at the same scale again
// and again (outlined text draws each glyph dozens of times per frame). The samples depend
// only on the scale and on the position's fraction of a pixel, so once such a draw repeats,
// its samples are kept and later draws are plain blits of the same pixels.

constexpr int64_t kMaxScaledArea = 1 << 20;
constexpr size_t kScaledEntries = 4;
constexpr size_t kRecentMisses = 8;

bool SameKey(const ScaledKey& a, const ScaledKey& b) {
  return a.frame == b.frame && a.sx == b.sx && a.sy == b.sy && a.phaseX == b.phaseX &&
         a.phaseY == b.phaseY && a.premul == b.premul;
}

// The cached samples for this draw, or null while the draw has not repeated yet.
const ScaledFrame* CachedScaled(const Image& img, int frame, const Axis& ax, const Axis& ay,
                                bool premul) {
  const int64_t w = ax.end - ax.first, h = ay.end - ay.first;
  if (w * h > kMaxScaledArea) return nullptr;
  ImageCache& c = CacheOf(img);
  ScaledKey key{frame, ax.scale, ay.scale, int32_t(ax.origin & 0xFFFF),
                int32_t(ay.origin & 0xFFFF), premul};
  ++c.clock;
  for (ScaledFrame& e : c.scaled)
    if (SameKey(e.key, key)) {
      e.lastUse = c.clock;
      return &e;
    }
  auto seen = std::find_if(c.misses.begin(), c.misses.end(),
                           [&](const ScaledKey& k) { return SameKey(k, key); });
  if (seen == c.misses.end()) {
    if (c.misses.size() >= kRecentMisses) c.misses.erase(c.misses.begin());
    c.misses.push_back(key);
    return nullptr;
  }
  c.misses.erase(seen);

  ScaledFrame* e;
  if (c.scaled.size() < kScaledEntries) {
    c.scaled.emplace_back();
    e = &c.scaled.back();
  } else {
    e = &*std::min_element(c.scaled.begin(), c.scaled.end(), [](const auto& a, const auto& b) {
      return a.lastUse < b.lastUse;
    });
  }
  e->key = key;
  e->lastUse = c.clock;
  e->width = int(w);
  e->height = int(h);
  e->pixels.resize(size_t(w * h));
  Resampler rs(img, frame, ax, ay, premul);
  e->premul = rs.Premultiplied();
  rs.Columns(ax.first, ax.end);
  for (int yy = ay.first; yy < ay.end; ++yy)
    rs.Row(yy, e->pixels.data() + size_t(yy - ay.first) * w);
  return e;
}

void Fill(uint32_t* d, int n, uint32_t c) { std::fill(d, d + n, c); }

void DrawFrame(const Image& img, int frame, float x, float y, float sx, float sy) {
  if (frame < 0 || frame >= img.frames || img.width <= 0 || img.height <= 0) return;
  if (img.width > kMaxImageSide || img.height > kMaxImageSide) return;
  if (img.pixels.size() < size_t(img.frames) * img.width * img.height) return;
  Axis ax, ay;
  if (!MakeAxis(x, sx, img.width, &ax) || !MakeAxis(y, sy, img.height, &ay)) return;
  Rect clip = ClipRect();
  int x0 = std::max(ax.first, clip.x0), x1 = std::min(ax.end, clip.x1);
  int y0 = std::max(ay.first, clip.y0), y1 = std::min(ay.end, clip.y1);
  if (x0 >= x1 || y0 >= y1) return;
  const int n = x1 - x0;
  const Paint paint = CurrentPaint();
  const BlendMode mode = g_state.blend;
  if (mode == kBlendAlpha && paint.ga == 0) return;
  const bool tint = !IsWhite(paint);
  uint32_t* dst = g_frame + size_t(y0) * kFrameWidth + x0;

  // Whole rows of samples ready in memory: the source itself at scale 1, or cached samples.
  const uint32_t* rows = nullptr;
  int stride = 0;
  bool premul = false;
  if (ax.scale == kOne && ay.scale == kOne) {
    rows = img.Frame(frame);
    stride = img.width;
  } else {
    const bool wantPremul = mode != kBlendSolid && (img.flags & kImageFiltered);
    if (const ScaledFrame* e = CachedScaled(img, frame, ax, ay, wantPremul)) {
      rows = e->pixels.data();
      stride = e->width;
      premul = e->premul;
    }
  }

  if (rows) {
    const uint32_t* src = rows + size_t(y0 - ay.first) * stride + (x0 - ax.first);
    RowFn row = PickRow(mode, tint, premul);
    if (mode == kBlendSolid && !tint && FrameOpaque(img, frame)) row = nullptr;  // memcpy
    for (int yy = y0; yy < y1; ++yy, dst += kFrameWidth, src += stride) {
      if (row)
        row(dst, src, n, paint);
      else
        std::memcpy(dst, src, size_t(n) * 4);
    }
    return;
  }

  Resampler rs(img, frame, ax, ay, mode != kBlendSolid);
  rs.Columns(x0, x1);
  RowFn row = PickRow(mode, tint, rs.Premultiplied());
  for (int yy = y0; yy < y1; ++yy, dst += kFrameWidth) {
    rs.Row(yy, g_row);
    row(dst, g_row, n, paint);
  }
}

}  // namespace

uint32_t* FramePixels() { return g_frame; }

void ResetDrawState() { g_state = DrawState(); }

void SetColor(int r, int g, int b) {
  g_state.r = std::clamp(r, 0, 255);
  g_state.g = std::clamp(g, 0, 255);
  g_state.b = std::clamp(b, 0, 255);
}

void GetColor(int* r, int* g, int* b) {
  if (r) *r = g_state.r;
  if (g) *g = g_state.g;
  if (b) *b = g_state.b;
}

void SetAlpha(float alpha) { g_state.alpha = alpha; }
float GetAlpha() { return g_state.alpha; }
void SetBlend(BlendMode mode) { g_state.blend = mode; }
BlendMode GetBlend() { return g_state.blend; }

void SetClsColor(int r, int g, int b) {
  g_state.clsColor = 0xFF000000u | (uint32_t(std::clamp(r, 0, 255)) << 16) |
                     (uint32_t(std::clamp(g, 0, 255)) << 8) | uint32_t(std::clamp(b, 0, 255));
}

void SetScale(float sx, float sy) {
  g_state.sx = sx;
  g_state.sy = sy;
}

void GetScale(float* sx, float* sy) {
  if (sx) *sx = g_state.sx;
  if (sy) *sy = g_state.sy;
}

void SetViewport(int x, int y, int width, int height) {
  g_state.vx = x;
  g_state.vy = y;
  g_state.vw = width;
  g_state.vh = height;
}

void GetViewport(int* x, int* y, int* width, int* height) {
  if (x) *x = g_state.vx;
  if (y) *y = g_state.vy;
  if (width) *width = g_state.vw;
  if (height) *height = g_state.vh;
}

void SetFont(FontPtr font) { g_state.font = std::move(font); }

FontPtr CurrentFont() { return g_state.font ? g_state.font : DefaultFont(); }

void Cls() {
  Rect c = ClipRect();
  if (c.Empty()) return;
  for (int y = c.y0; y < c.y1; ++y)
    Fill(g_frame + size_t(y) * kFrameWidth + c.x0, c.x1 - c.x0, g_state.clsColor);
}

void DrawImage(const Image& image, float x, float y, int frame) {
  DrawFrame(image, frame, x, y, g_state.sx, g_state.sy);
}

void DrawRect(float x, float y, float width, float height) {
  if (!(width > 0.0f && height > 0.0f)) return;
  Axis ax, ay;
  int64_t fw, fh;
  if (!ToFixed(width, &fw) || !ToFixed(height, &fh)) return;
  if (!ToFixed(x, &ax.origin) || !ToFixed(y, &ay.origin)) return;
  if (!ScaleToFixed(g_state.sx, &ax.scale) || !ScaleToFixed(g_state.sy, &ay.scale)) return;
  // Width and height may be fractional, so scale them in fixed point: w * s.
  ax.first = FirstCovered(ax.origin);
  ax.end = FirstCovered(ax.origin + int64_t(__int128(fw) * ax.scale / kOne));
  ay.first = FirstCovered(ay.origin);
  ay.end = FirstCovered(ay.origin + int64_t(__int128(fh) * ay.scale / kOne));
  Rect clip = ClipRect();
  int x0 = std::max(ax.first, clip.x0), x1 = std::min(ax.end, clip.x1);
  int y0 = std::max(ay.first, clip.y0), y1 = std::min(ay.end, clip.y1);
  if (x0 >= x1 || y0 >= y1) return;
  const int n = x1 - x0;
  const Paint p = CurrentPaint();
  const uint32_t color = 0xFF000000u | (p.tr << 16) | (p.tg << 8) | p.tb;
  uint32_t* dst = g_frame + size_t(y0) * kFrameWidth + x0;
  if (g_state.blend != kBlendAlpha || p.ga == 255) {
    for (int y = y0; y < y1; ++y, dst += kFrameWidth) Fill(dst, n, color);
    return;
  }
  if (p.ga == 0) return;
  for (int y = y0; y < y1; ++y, dst += kFrameWidth)
    for (int i = 0; i < n; ++i) dst[i] = Mix(color, p.ga, dst[i], p.ga);
}

void DrawText(const Text& text, float x, float y) {
  FontPtr font = CurrentFont();
  if (!font || text.empty()) return;
  const float sx = g_state.sx, sy = g_state.sy;
  double pen = x;
  for (unsigned char u : text) {
    const Glyph& gl = font->glyphs[u];
    if (!gl.present) continue;
    if (gl.image) {
      // Offsets scale and truncate toward zero; the pen itself keeps its fraction.
      float gx = float(pen + std::trunc(double(gl.offsetX) * sx));
      float gy = float(double(y) + std::trunc(double(gl.offsetY) * sy));
      DrawFrame(*gl.image, 0, gx, gy, sx, sy);
    }
    pen += double(gl.advance) * sx;
  }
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
  if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide)
    return nullptr;
  auto img = std::make_shared<Image>();
  img->width = width;
  img->height = height;
  img->frames = 1;
  img->flags = 0;
  img->hasAlpha = false;
  img->pixels.assign(size_t(width) * height, 0xFF000000u);  // outside the frame: black
  int x0 = std::max(x, 0), x1 = int(std::min<int64_t>(int64_t(x) + width, kFrameWidth));
  int y0 = std::max(y, 0), y1 = int(std::min<int64_t>(int64_t(y) + height, kFrameHeight));
  for (int yy = y0; yy < y1 && x0 < x1; ++yy) {
    uint32_t* d = img->pixels.data() + size_t(yy - y) * width + (x0 - x);
    const uint32_t* s = g_frame + size_t(yy) * kFrameWidth + x0;
    for (int i = 0; i < x1 - x0; ++i) d[i] = s[i] | 0xFF000000u;
  }
  return img;
}

}  // namespace plat
