// The renderer's pixel work.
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
#include "platform/raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace plat::raster {
namespace {

constexpr int64_t kOne = 65536;
constexpr int64_t kHalf = 32768;
// Beyond these the shape is far off the frame or the arithmetic would overflow.
constexpr double kMaxCoord = double(1 << 24);
constexpr double kMaxScale = 4096.0;
constexpr int kMaxImageSide = 65535;

}  // namespace

Area Intersect(const Area& a, const Area& b) {
  return Area{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1),
              std::min(a.y1, b.y1)};
}

Area Union(const Area& a, const Area& b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  return Area{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1),
              std::max(a.y1, b.y1)};
}

namespace {

Area ClipRect(const State& s) {
  if (s.vw <= 0 || s.vh <= 0) return Area{0, 0, 0, 0};
  return Area{std::max(s.vx, 0), std::max(s.vy, 0),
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

// The pixels a rectangle covers, unclipped; false when none or out of range.
bool RectCover(const State& s, float x, float y, float width, float height, Area* out) {
  if (!(width > 0.0f && height > 0.0f)) return false;
  Axis ax, ay;
  int64_t fw, fh;
  if (!ToFixed(width, &fw) || !ToFixed(height, &fh)) return false;
  if (!ToFixed(x, &ax.origin) || !ToFixed(y, &ay.origin)) return false;
  if (!ScaleToFixed(s.sx, &ax.scale) || !ScaleToFixed(s.sy, &ay.scale)) return false;
  // Width and height may be fractional, so scale them in fixed point: w * s.
  *out = Area{FirstCovered(ax.origin), FirstCovered(ay.origin),
              FirstCovered(ax.origin + int64_t(__int128(fw) * ax.scale / kOne)),
              FirstCovered(ay.origin + int64_t(__int128(fh) * ay.scale / kOne))};
  return true;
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

Paint PaintOf(const State& s) {
  float a = std::isnan(s.alpha) ? 0.0f : std::clamp(s.alpha, 0.0f, 1.0f);
  return Paint{uint32_t(s.r), uint32_t(s.g), uint32_t(s.b), uint32_t(std::lround(a * 255.0f))};
}

bool IsWhite(const Paint& p) { return p.tr == 255 && p.tg == 255 && p.tb == 255; }

bool FloatSame(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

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

using RowFn = void (*)(uint32_t*, const uint32_t*, int, const Paint&);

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

// ---- the same rows four pixels at a time ---------------------------------------------
// Each channel in a 16-bit lane, with the scalar rows' arithmetic step for step, so the pixels
// are the same. Blending is done without branches: a sample with no alpha gives d * 255 / 255,
// which rounds back to d; its frame pixel is then kept whole, alpha byte included, as the
// scalar rows' skip keeps it.
#if defined(__SSE2__)

// Exact round(v / 255) per 16-bit lane, v <= 65025.
inline __m128i Div255x8(__m128i v) {
  v = _mm_add_epi16(v, _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(v, _mm_srli_epi16(v, 8)), 8);
}

// The blended pixels where the weight was not zero, the frame's own elsewhere.
inline __m128i Finish(__m128i lo, __m128i hi, __m128i weightLo, __m128i weightHi, __m128i q) {
  const __m128i out = _mm_or_si128(_mm_packus_epi16(lo, hi), _mm_set1_epi32(int(0xFF000000u)));
  const __m128i none = _mm_cmpeq_epi32(_mm_packus_epi16(weightLo, weightHi), _mm_setzero_si128());
  return _mm_or_si128(_mm_and_si128(none, q), _mm_andnot_si128(none, out));
}

// Each pixel's alpha lane copied into its four lanes.
inline __m128i SpreadAlpha(__m128i px) {
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(px, 0xFF), 0xFF);
}

// Per pixel: (c * a + d * (255 - a)) / 255 on each channel; the lanes of c, a and d hold
// values whose sums stay within 65025.
inline __m128i Blend2(__m128i c, __m128i a, __m128i d) {
  const __m128i inv = _mm_sub_epi16(_mm_set1_epi16(255), a);
  return Div255x8(_mm_add_epi16(_mm_mullo_epi16(c, a), _mm_mullo_epi16(d, inv)));
}

// Blends n samples onto n frame pixels four at a time: blend(samples, frame, &weight) works on
// two pixels (their eight channels), the rest goes to the scalar row.
template <class Blend>
inline __attribute__((always_inline)) void Rows4(uint32_t* d, const uint32_t* s, int n,
                                                 const Paint& t, Blend blend, RowFn rest) {
  const __m128i zero = _mm_setzero_si128();
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(p, 24), zero)) == 0xFFFF) continue;
    const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    __m128i weightLo, weightHi;
    const __m128i lo = blend(_mm_unpacklo_epi8(p, zero), _mm_unpacklo_epi8(q, zero), &weightLo);
    const __m128i hi = blend(_mm_unpackhi_epi8(p, zero), _mm_unpackhi_epi8(q, zero), &weightHi);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), Finish(lo, hi, weightLo, weightHi, q));
  }
  if (i < n) rest(d + i, s + i, n - i, t);
}

// AlphaRow for premultiplied samples: each channel is (pc * f + d * (255 - a)) / 255, where
// pc <= a, so the sums fit.
template <bool kFullAlpha>
void AlphaPremulRow4(uint32_t* d, const uint32_t* s, int n, const Paint& t) {
  const __m128i ga = _mm_set1_epi16(short(t.ga));
  const short fr = short(Mul255(t.tr, t.ga)), fg = short(Mul255(t.tg, t.ga));
  const short fb = short(Mul255(t.tb, t.ga));
  const __m128i f = _mm_set_epi16(0, fr, fg, fb, 0, fr, fg, fb);
  const __m128i k255 = _mm_set1_epi16(255);
  Rows4(d, s, n, t, [=](__m128i pc, __m128i q, __m128i* weight) {
    __m128i a = SpreadAlpha(pc);
    if (!kFullAlpha) a = Div255x8(_mm_mullo_epi16(a, ga));
    *weight = a;
    const __m128i inv = _mm_sub_epi16(k255, a);
    return Div255x8(_mm_add_epi16(_mm_mullo_epi16(pc, f), _mm_mullo_epi16(q, inv)));
  }, AlphaRow<true, true>);
}

// AlphaRow for straight samples: the tinted colour mixed by alpha times the current alpha.
template <bool kTint>
void AlphaStraightRow4(uint32_t* d, const uint32_t* s, int n, const Paint& t) {
  const __m128i ga = _mm_set1_epi16(short(t.ga));
  const short tr = short(t.tr), tg = short(t.tg), tb = short(t.tb);
  const __m128i tint = _mm_set_epi16(0, tr, tg, tb, 0, tr, tg, tb);
  Rows4(d, s, n, t, [=](__m128i c, __m128i q, __m128i* weight) {
    const __m128i a = Div255x8(_mm_mullo_epi16(SpreadAlpha(c), ga));
    if (kTint) c = Div255x8(_mm_mullo_epi16(c, tint));
    *weight = a;
    return Blend2(c, a, q);
  }, AlphaRow<kTint, false>);
}

#endif

void CopyRow(uint32_t* d, const uint32_t* s, int n, const Paint&) {
  std::memcpy(d, s, size_t(n) * 4);
}

// Chosen once per shape, never per pixel. The plain route keeps to the scalar rows.
RowFn PickRow(BlendMode mode, const Paint& p, bool premul, bool plain) {
  const bool tint = !IsWhite(p);
#if defined(__SSE2__)
  if (!plain && mode == kBlendAlpha) {
    if (premul) return p.ga == 255 ? AlphaPremulRow4<true> : AlphaPremulRow4<false>;
    return tint ? AlphaStraightRow4<true> : AlphaStraightRow4<false>;
  }
#endif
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

// Whether opaque, untinted samples come out of the blend mode unchanged: then the row is a
// plain copy. Solid writes every sample as it is; mask writes every opaque sample; alpha
// blending does at full alpha.
bool OpaqueIsCopied(BlendMode mode, const Paint& p) {
  return IsWhite(p) && (mode != kBlendAlpha || p.ga == 255);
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
  bool premul, filtered;
};

struct ScaledFrame {
  ScaledKey key{};
  bool premul = false;
  int width = 0, height = 0;  // the covered frame pixels
  uint64_t lastUse = 0;
  std::vector<uint32_t> pixels;
};

// What the renderer makes from an image's pixels; they never change, so it stays valid for as
// long as they exist, and goes with them.
struct ImageCache {
  std::vector<FrameCache> frame;
  std::vector<ScaledFrame> scaled;
  std::vector<ScaledKey> misses;  // scaled draws seen once
  uint64_t clock = 0;

  explicit ImageCache(int frames) : frame(size_t(frames)) {}
};

ImageCache& CacheOf(const ImageContent& img) {
  auto* c = static_cast<ImageCache*>(img.renderCache.get());
  if (!c) {
    auto fresh = std::make_shared<ImageCache>(img.frames);
    c = fresh.get();
    img.renderCache = std::move(fresh);
  }
  return *c;
}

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

bool FrameOpaque(ImageCache& c, const ImageContent& img, int frame) {
  FrameCache& fc = c.frame[size_t(frame)];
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
const Chain& FrameChain(ImageCache& cache, const ImageContent& img, int frame, bool premul,
                        bool mips, bool* isPremul) {
  *isPremul = premul && !FrameOpaque(cache, img, frame);
  FrameCache& fc = cache.frame[size_t(frame)];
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

// Scratch reused by every draw: no allocation once grown.
struct Scratch {
  std::vector<int> col0, col1;
  std::vector<uint32_t> colF;
  std::vector<uint32_t> across[2];
  std::vector<uint32_t> row;  // as wide as the columns asked for, which may pass the frame's
};
Scratch& TheScratch() {
  static Scratch s;
  return s;
}

// Produces the samples of a scaled frame, one frame row at a time. Bilinear sampling is
// done in two passes (source rows across, then between two rows down), keeping the last two
// horizontal passes, since neighbouring frame rows mostly read the same source rows.
class Resampler {
 public:
  // premul: the blend mode wants premultiplied samples (alpha and mask blending), so
  // transparent neighbours do not darken edges. Solid blending ignores alpha and samples the
  // pixels as they are.
  Resampler(ImageCache& cache, const ImageContent& img, bool filtered, int frame, const Axis& ax,
            const Axis& ay, bool premul)
      : img_(img), ax_(ax), ay_(ay), filtered_(filtered), s_(TheScratch()) {
    if (!filtered_) {
      level_ = Level{img.width, img.height, img.Frame(frame)};
      return;
    }
    const bool shrink = ax.scale < kHalf || ay.scale < kHalf;
    const Chain& chain = FrameChain(cache, img, frame, premul, shrink, &premul_);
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
        s_.col0[size_t(i)] = int(std::min<int64_t>(u >> 16, level_.w - 1));
        continue;
      }
      u = u * level_.w / img_.width - kHalf;
      int64_t c = FloorDiv(u, kOne);
      s_.col0[size_t(i)] = int(std::clamp<int64_t>(c, 0, level_.w - 1));
      s_.col1[size_t(i)] = int(std::clamp<int64_t>(c + 1, 0, level_.w - 1));
      s_.colF[size_t(i)] = uint32_t((u >> 8) & 255);
    }
  }

  void Row(int yy, uint32_t* out) {
    if (!filtered_) {
      int r = int(std::min<int64_t>(SourceAt(ay_, yy) >> 16, level_.h - 1));
      const uint32_t* src = level_.px + size_t(r) * level_.w;
      const int* col0 = s_.col0.data();
      for (int i = 0; i < n_; ++i) out[i] = src[col0[i]];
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
    if (int(s_.col0.size()) >= n) return;
    s_.col0.resize(size_t(n));
    s_.col1.resize(size_t(n));
    s_.colF.resize(size_t(n));
    s_.across[0].resize(size_t(n));
    s_.across[1].resize(size_t(n));
    s_.row.resize(size_t(n));
  }

  // The horizontal pass over source row r, keeping the one for row keep.
  const uint32_t* Across(int r, int keep) {
    for (int k = 0; k < 2; ++k)
      if (rowIndex_[k] == r) return s_.across[k].data();
    int k = rowIndex_[0] == keep ? 1 : 0;
    rowIndex_[k] = r;
    const uint32_t* src = level_.px + size_t(r) * level_.w;
    uint32_t* h = s_.across[k].data();
    const int *col0 = s_.col0.data(), *col1 = s_.col1.data();
    const uint32_t* colF = s_.colF.data();
    for (int i = 0; i < n_; ++i) h[i] = Lerp(src[col0[i]], src[col1[i]], 256 - colF[i], colF[i]);
    return h;
  }

  const ImageContent& img_;
  Axis ax_, ay_;
  bool filtered_;
  Scratch& s_;
  bool premul_ = false;
  Level level_;
  int n_ = 0;
  int rowIndex_[2] = {-1, -1};
};

// ---- scaled-frame cache ------------------------------------------------------------
// Screens are redrawn whole every frame, so the same image is drawn at the same scale again
// and again. The samples depend only on the scale and on the position's fraction of a pixel,
// so once such a draw repeats, its samples are kept and later draws are plain blits of the
// same pixels.

// Per image: a few large scalings (a backdrop at twice its size) or many small ones (each frame
// of a running mark).
constexpr int64_t kMaxScaledArea = 1 << 20;
constexpr size_t kScaledEntries = 16;
constexpr size_t kRecentMisses = 8;

bool SameKey(const ScaledKey& a, const ScaledKey& b) {
  return a.frame == b.frame && a.sx == b.sx && a.sy == b.sy && a.phaseX == b.phaseX &&
         a.phaseY == b.phaseY && a.premul == b.premul && a.filtered == b.filtered;
}

// The cached samples for this draw, or null while the draw has not repeated yet.
const ScaledFrame* CachedScaled(ImageCache& c, const ImageContent& img, bool filtered, int frame,
                                const Axis& ax, const Axis& ay, bool premul) {
  const int64_t w = ax.end - ax.first, h = ay.end - ay.first;
  if (w * h > kMaxScaledArea) return nullptr;
  ScaledKey key{frame, ax.scale, ay.scale, int32_t(ax.origin & 0xFFFF),
                int32_t(ay.origin & 0xFFFF), premul, filtered};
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

  // Room for this one: the least recently used go first.
  auto oldest = [&] {
    return std::min_element(c.scaled.begin(), c.scaled.end(),
                            [](const auto& a, const auto& b) { return a.lastUse < b.lastUse; });
  };
  int64_t kept = w * h;
  for (const ScaledFrame& f : c.scaled) kept += int64_t(f.width) * f.height;
  while (!c.scaled.empty() && (c.scaled.size() >= kScaledEntries || kept > kMaxScaledArea)) {
    auto o = oldest();
    kept -= int64_t(o->width) * o->height;
    c.scaled.erase(o);
  }
  c.scaled.emplace_back();
  ScaledFrame* e = &c.scaled.back();
  e->key = key;
  e->lastUse = c.clock;
  e->width = int(w);
  e->height = int(h);
  e->pixels.resize(size_t(w * h));
  Resampler rs(c, img, filtered, frame, ax, ay, premul);
  e->premul = rs.Premultiplied();
  rs.Columns(ax.first, ax.end);
  for (int yy = ay.first; yy < ay.end; ++yy)
    rs.Row(yy, e->pixels.data() + size_t(yy - ay.first) * w);
  return e;
}

// ---- the samples of one draw --------------------------------------------------------

// The samples a draw of an image frame gives frame pixels [x0, x1) of each covered row: rows
// ready in memory (the source at scale 1, or kept samples), else computed row by row.
class Samples {
 public:
  Samples(ImageCache& cache, const ImageContent& img, bool filtered, int frame, const Axis& ax,
          const Axis& ay, bool wantPremul, bool plain, int x0, int x1)
      : ax_(ax), ay_(ay), x0_(x0) {
    if (ax.scale == kOne && ay.scale == kOne) {
      rows_ = img.Frame(frame);
      stride_ = img.width;
    } else if (!plain) {
      if (const ScaledFrame* e = CachedScaled(cache, img, filtered, frame, ax, ay, wantPremul)) {
        rows_ = e->pixels.data();
        stride_ = e->width;
        premul_ = e->premul;
      }
    }
    if (!rows_) {
      rs_.emplace(cache, img, filtered, frame, ax, ay, wantPremul);
      premul_ = rs_->Premultiplied();
      rs_->Columns(x0, x1);
    }
  }

  bool Premultiplied() const { return premul_; }

  const uint32_t* Row(int y) {
    if (rows_) return rows_ + size_t(y - ay_.first) * stride_ + (x0_ - ax_.first);
    rs_->Row(y, TheScratch().row.data());
    return TheScratch().row.data();
  }

 private:
  Axis ax_, ay_;
  int x0_;
  const uint32_t* rows_ = nullptr;
  int stride_ = 0;
  bool premul_ = false;
  std::optional<Resampler> rs_;
};

void DrawFrame(const Target& t, const State& s, const ImageContent& img, unsigned flags, int frame,
               float x, float y, float sx, float sy) {
  if (!ImageDrawable(img, frame)) return;
  Axis ax, ay;
  if (!MakeAxis(x, sx, img.width, &ax) || !MakeAxis(y, sy, img.height, &ay)) return;
  Area clip = ClipRect(s);
  int x0 = std::max(ax.first, clip.x0), x1 = std::min(ax.end, clip.x1);
  int y0 = std::max(ay.first, clip.y0), y1 = std::min(ay.end, clip.y1);
  if (x0 >= x1 || y0 >= y1) return;
  const int n = x1 - x0;
  const Paint paint = PaintOf(s);
  const BlendMode mode = s.blend;
  if (mode == kBlendAlpha && paint.ga == 0) return;
  const bool filtered = (flags & kImageFiltered) != 0;
  ImageCache& cache = CacheOf(img);
  Samples samples(cache, img, filtered, frame, ax, ay,
                  mode != kBlendSolid && filtered, t.plain, x0, x1);
  RowFn row = PickRow(mode, paint, samples.Premultiplied(), t.plain);
  // Samples of an opaque frame are opaque, filtered or not.
  if (!t.plain && OpaqueIsCopied(mode, paint) && FrameOpaque(cache, img, frame)) row = CopyRow;
  uint32_t* dst = t.px + size_t(y0) * kFrameWidth + x0;
  for (int yy = y0; yy < y1; ++yy, dst += kFrameWidth) row(dst, samples.Row(yy), n, paint);
}

// ---- outline masks ------------------------------------------------------------------
// The outline is (2w+1)^2 copies of the text at whole-pixel offsets, drawn one after another in
// one colour. Since the copies are the same samples shifted, what each frame pixel gets is known
// once the text's own coverage is: a pixel that some copy covers wholly ends in the colour,
// whatever came before; one that no copy touches keeps its own; the others (a thin ring) get the
// coverages of the copies that touch them, blended in the copies' order. Kept per text, that
// draws exactly what the copies draw, at the cost of the ring.

struct GlyphPlace {
  const ImageContent* image;
  unsigned flags;
  Axis ax, ay;
};

// Where each glyph of the text lands, as DrawText places them.
void PlaceGlyphs(const Font& font, std::string_view text, float x, float y, float sx, float sy,
                 std::vector<GlyphPlace>* out) {
  out->clear();
  double pen = x;
  for (unsigned char u : text) {
    const Glyph& gl = font.glyphs[u];
    if (!gl.present) continue;
    if (gl.image && ImageDrawable(gl.image->Content(), 0)) {
      // Offsets scale and truncate toward zero; the pen itself keeps its fraction.
      float gx = float(pen + std::trunc(double(gl.offsetX) * sx));
      float gy = float(double(y) + std::trunc(double(gl.offsetY) * sy));
      GlyphPlace g{&gl.image->Content(), gl.image->flags, {}, {}};
      if (MakeAxis(gx, sx, gl.image->Width(), &g.ax) && MakeAxis(gy, sy, gl.image->Height(), &g.ay))
        out->push_back(g);
    }
    pen += double(gl.advance) * sx;
  }
}

Area GlyphsCover(const std::vector<GlyphPlace>& glyphs) {
  Area b{0, 0, 0, 0};
  for (const GlyphPlace& g : glyphs)
    b = Union(b, Area{g.ax.first, g.ay.first, g.ax.end, g.ay.end});
  return b;
}

Area Grow(const Area& r, int w) { return Area{r.x0 - w, r.y0 - w, r.x1 + w, r.y1 + w}; }

constexpr Area kFrameArea{0, 0, kFrameWidth, kFrameHeight};

// Whether a copy at (dx, dy) puts every glyph exactly where the text's own glyphs lie, moved by
// whole pixels: then its samples are theirs.
bool CopiesAreShifts(const Font& font, std::string_view text, float x, float y, float sx, float sy,
                     int w, const std::vector<GlyphPlace>& base) {
  std::vector<GlyphPlace> moved;
  for (int dx = -w; dx <= w; ++dx)
    for (int dy = -w; dy <= w; ++dy) {
      PlaceGlyphs(font, text, x + dx, y + dy, sx, sy, &moved);
      if (moved.size() != base.size()) return false;
      for (size_t i = 0; i < moved.size(); ++i) {
        const GlyphPlace &m = moved[i], &b = base[i];
        if (m.ax.origin != b.ax.origin + dx * kOne || m.ay.origin != b.ay.origin + dy * kOne ||
            m.ax.first != b.ax.first + dx || m.ay.first != b.ay.first + dy ||
            m.ax.end != b.ax.end + dx || m.ay.end != b.ay.end + dy)
          return false;
    }
    }
  return true;
}

// Glyph images are white, with the coverage in alpha: a copy blends the colour by alpha alone.
bool IsWhite(const ImageContent& img) {
  const uint32_t* px = img.Frame(0);
  return std::all_of(px, px + size_t(img.width) * img.height,
                     [](uint32_t p) { return (p & 0xFFFFFFu) == 0xFFFFFFu; });
}

struct Span {
  int y, x0, x1;  // x1 exclusive
};

// Ring pixels go in fours, blended side by side; a group's coverages are stored copy by copy
// (the four pixels' coverages of the first copy, then of the second, ...), padded with 0, which
// leaves a pixel as it is.
constexpr int kGroup = 4;
constexpr uint32_t kNoPixel = ~0u;

struct OutlineMask {
  // What it was made from.
  FontPtr font;
  std::string text;
  float x = 0, y = 0, sx = 0, sy = 0;
  int width = 0;
  // False when the copies cannot be told from the text: they are drawn one by one.
  bool usable = false;
  Area area;                      // the frame pixels the copies touch
  std::vector<Span> covered;      // pixels some copy covers wholly
  std::vector<uint32_t> ringAt;   // kGroup frame pixel indices per group, or kNoPixel
  std::vector<uint32_t> ringFrom; // per group, where its coverages start; one more at the end
  std::vector<uint8_t> ring;      // the coverages
  uint64_t lastUse = 0;
};

constexpr size_t kMaskEntries = 64;
constexpr size_t kMaskBytes = size_t(8) << 20;

// What a pixel of the text itself holds, and so what copies within reach of it give.
enum : uint8_t { kTouched = 1, kWhole = 2 };

// What a text is kept by: its font, characters, place, scale and outline width.
struct TextKey {
  const Font* font;
  std::string text;
  float x, y, sx, sy;
  int width;
};

struct MaskCache {
  std::vector<std::unique_ptr<OutlineMask>> entries;
  uint64_t clock = 0;
  std::vector<TextKey> seenOnce;  // plain texts drawn once lately
  std::vector<GlyphPlace> glyphs;
  // The text's own coverage over a rectangle: per pixel, the glyphs' non-zero alphas in the
  // glyphs' order (layer k, at k * pixels, holds the k-th), how many there are, and a code.
  std::vector<uint8_t> count, layers, code;
  std::vector<uint8_t> padded, across, spread;  // dilation scratch
  std::vector<uint8_t> group;                   // the coverages of the group being made
  int groupSize = 0;
  size_t groupLength[kGroup] = {};
};
MaskCache& TheMasks() {
  static MaskCache m;
  return m;
}

// out = OR of `in` over the square of offsets up to w, for the pixels of rectangle `to`; `in`
// is laid over rectangle `from` and 0 outside it. Rows first, then columns, each a plain run
// over contiguous bytes.
void DilateOr(const std::vector<uint8_t>& in, const Area& from, const Area& to, int w,
              MaskCache* mc, std::vector<uint8_t>* out) {
  const int fw = from.x1 - from.x0, fh = from.y1 - from.y0;
  const int tw = to.x1 - to.x0, th = to.y1 - to.y0;
  // Along rows: each row of `from`, padded with zeros, gives columns [to.x0, to.x1).
  const int pad = tw + 2 * w;
  mc->padded.assign(size_t(pad), 0);
  mc->across.assign(size_t(tw) * fh, 0);
  const int copyFrom = std::max(from.x0, to.x0 - w), copyTo = std::min(from.x1, to.x1 + w);
  for (int yy = 0; yy < fh; ++yy) {
    uint8_t* p = mc->padded.data();
    if (copyFrom < copyTo)
      std::memcpy(p + (copyFrom - (to.x0 - w)), in.data() + size_t(yy) * fw + (copyFrom - from.x0),
                  size_t(copyTo - copyFrom));
    uint8_t* o = mc->across.data() + size_t(yy) * tw;
    for (int k = 0; k <= 2 * w; ++k)
      for (int xx = 0; xx < tw; ++xx) o[xx] |= p[xx + k];
  }
  // Along columns.
  out->assign(size_t(tw) * th, 0);
  for (int yy = to.y0; yy < to.y1; ++yy) {
    uint8_t* o = out->data() + size_t(yy - to.y0) * tw;
    const int a = std::max(yy - w, from.y0), b = std::min(yy + w, from.y1 - 1);
    for (int k = a; k <= b; ++k) {
      const uint8_t* row = mc->across.data() + size_t(k - from.y0) * tw;
      for (int xx = 0; xx < tw; ++xx) o[xx] |= row[xx];
    }
  }
}

// Appends the group being made to the mask: its pixels' coverages copy by copy, padded with 0.
void CloseGroup(MaskCache* mc, OutlineMask* m) {
  if (mc->groupSize == 0) return;
  size_t steps = 0;
  for (int i = 0; i < mc->groupSize; ++i) steps = std::max(steps, mc->groupLength[i]);
  const size_t stride = mc->group.size() / kGroup;
  const size_t at = m->ring.size();
  m->ring.resize(at + steps * kGroup, 0);
  uint8_t* out = m->ring.data() + at;
  for (int i = 0; i < mc->groupSize; ++i) {
    const uint8_t* seq = mc->group.data() + size_t(i) * stride;
    for (size_t k = 0; k < mc->groupLength[i]; ++k) out[k * kGroup + size_t(i)] = seq[k];
  }
  while (m->ringAt.size() % kGroup) m->ringAt.push_back(kNoPixel);
  m->ringFrom.push_back(uint32_t(m->ring.size()));
  mc->groupSize = 0;
}

void MakeMask(OutlineMask* m) {
  MaskCache& mc = TheMasks();
  const int w = m->width;
  PlaceGlyphs(*m->font, m->text, m->x, m->y, m->sx, m->sy, &mc.glyphs);
  m->usable = CopiesAreShifts(*m->font, m->text, m->x, m->y, m->sx, m->sy, w, mc.glyphs) &&
              std::all_of(mc.glyphs.begin(), mc.glyphs.end(),
                          [](const GlyphPlace& g) { return IsWhite(*g.image); });
  if (!m->usable) return;
  const Area text = GlyphsCover(mc.glyphs);
  m->area = text.Empty() ? Area{0, 0, 0, 0} : Intersect(Grow(text, w), kFrameArea);
  if (m->area.Empty()) return;
  const Area& r = m->area;
  // The text's own coverage, over the area and the reach of the offsets around it (outside the
  // text it is 0), so every copy's sample behind an area pixel lies within.
  const Area e = Grow(r, w);
  const int ew = e.x1 - e.x0;
  const size_t en = size_t(ew) * (e.y1 - e.y0);
  mc.count.assign(en, 0);
  mc.code.assign(en, 0);
  mc.layers.assign(en, 0);
  for (const GlyphPlace& g : mc.glyphs) {
    const ImageContent& img = *g.image;
    const int x0 = std::max(g.ax.first, e.x0), x1 = std::min(g.ax.end, e.x1);
    const int y0 = std::max(g.ay.first, e.y0), y1 = std::min(g.ay.end, e.y1);
    if (x0 >= x1 || y0 >= y1) continue;
    // The samples an alpha-blended draw of the glyph takes.
    const bool filtered = (g.flags & kImageFiltered) != 0;
    Samples samples(CacheOf(img), img, filtered, 0, g.ax, g.ay, filtered, false, x0, x1);
    for (int yy = y0; yy < y1; ++yy) {
      const uint32_t* p = samples.Row(yy);
      const size_t row = size_t(yy - e.y0) * ew + size_t(x0 - e.x0);
      uint8_t* count = mc.count.data() + row;
      uint8_t* code = mc.code.data() + row;
      for (int i = 0; i < x1 - x0; ++i) {
        const uint8_t a = uint8_t(p[i] >> 24);
        if (a == 0) continue;
        const size_t k = count[i]++;
        if ((k + 1) * en > mc.layers.size()) mc.layers.resize((k + 1) * en, 0);
        mc.layers.data()[k * en + row + size_t(i)] = a;
        code[i] |= kTouched | (a == 255 ? kWhole : 0);
      }
    }
  }
  std::vector<uint8_t>& reach = mc.spread;
  DilateOr(mc.code, e, r, w, &mc, &reach);

  const int rw = r.x1 - r.x0;
  m->covered.clear();
  m->ringAt.clear();
  m->ringFrom.assign(1, 0);
  m->ring.clear();
  const size_t depth = mc.layers.size() / en;  // most glyphs overlapping at one pixel
  const int copies = (2 * w + 1) * (2 * w + 1);
  mc.group.assign(size_t(copies) * depth * kGroup, 0);
  mc.groupSize = 0;
  // Where the sample behind an area pixel lies for each copy, in the copies' order.
  std::vector<ptrdiff_t> behind;
  for (int dx = -w; dx <= w; ++dx)
    for (int dy = -w; dy <= w; ++dy) behind.push_back(-(ptrdiff_t(dy) * ew + dx));
  const uint8_t* count = mc.count.data();
  const uint8_t* layers = mc.layers.data();
  for (int yy = r.y0; yy < r.y1; ++yy) {
    const uint8_t* reachRow = reach.data() + size_t(yy - r.y0) * rw;
    for (int xx = r.x0; xx < r.x1; ++xx) {
      const uint8_t k = reachRow[xx - r.x0];
      if (k & kWhole) {
        if (!m->covered.empty() && m->covered.back().y == yy && m->covered.back().x1 == xx)
          ++m->covered.back().x1;
        else
          m->covered.push_back(Span{yy, xx, xx + 1});
        continue;
      }
      if (!(k & kTouched)) continue;
      // The copies in the order they are drawn; each pixel gets the samples behind it.
      uint8_t* seq = mc.group.data() + size_t(mc.groupSize) * copies * depth;
      const size_t at = size_t(yy - e.y0) * ew + size_t(xx - e.x0);
      size_t n = 0;
      if (depth == 1) {
        for (ptrdiff_t b : behind) {
          const uint8_t a = layers[ptrdiff_t(at) + b];
          seq[n] = a;
          n += a != 0;
        }
      } else {
        for (ptrdiff_t b : behind) {
          const size_t q = size_t(ptrdiff_t(at) + b);
          for (size_t j = 0; j < count[q]; ++j) seq[n++] = layers[j * en + q];
        }
      }
      m->ringAt.push_back(uint32_t(yy * kFrameWidth + xx));
      mc.groupLength[mc.groupSize++] = n;
      if (mc.groupSize == kGroup) CloseGroup(&mc, m);
    }
  }
  CloseGroup(&mc, m);
}

bool SameMask(const OutlineMask& m, const Font* font, std::string_view text, float x, float y,
              float sx, float sy, int width) {
  return m.font.get() == font && m.width == width && FloatSame(m.x, x) && FloatSame(m.y, y) &&
         FloatSame(m.sx, sx) && FloatSame(m.sy, sy) && m.text == text;
}

size_t Bytes(const OutlineMask& m) {
  return m.covered.capacity() * sizeof(Span) + m.ringAt.capacity() * 4 +
         m.ringFrom.capacity() * 4 + m.ring.capacity() + m.text.capacity();
}

constexpr size_t kSeenOnce = 16;

// What is kept of the text, or null. A plain text is kept once it is drawn a second time, since
// keeping it costs a few drawings of it and some texts change every frame; an outline costs far
// more to draw copy by copy, and is kept at once.
const OutlineMask* MaskFor(const FontPtr& font, std::string_view text, float x, float y,
                           float sx, float sy, int width) {
  MaskCache& mc = TheMasks();
  ++mc.clock;
  for (auto& e : mc.entries)
    if (SameMask(*e, font.get(), text, x, y, sx, sy, width)) {
      e->lastUse = mc.clock;
      return e.get();
    }
  if (width == 0) {
    auto seen = std::find_if(mc.seenOnce.begin(), mc.seenOnce.end(), [&](const TextKey& k) {
      return k.font == font.get() && k.width == width && FloatSame(k.x, x) &&
             FloatSame(k.y, y) && FloatSame(k.sx, sx) && FloatSame(k.sy, sy) && k.text == text;
    });
    if (seen == mc.seenOnce.end()) {
      if (mc.seenOnce.size() >= kSeenOnce) mc.seenOnce.erase(mc.seenOnce.begin());
      mc.seenOnce.push_back(TextKey{font.get(), std::string(text), x, y, sx, sy, width});
      return nullptr;
    }
    mc.seenOnce.erase(seen);
  }
  // Room for one more: the least recently used go first.
  size_t bytes = 0;
  for (auto& e : mc.entries) bytes += Bytes(*e);
  while (!mc.entries.empty() && (mc.entries.size() >= kMaskEntries || bytes > kMaskBytes)) {
    auto oldest = std::min_element(mc.entries.begin(), mc.entries.end(),
                                   [](auto& a, auto& b) { return a->lastUse < b->lastUse; });
    bytes -= Bytes(**oldest);
    mc.entries.erase(oldest);
  }
  auto m = std::make_unique<OutlineMask>();
  m->font = font;
  m->text = std::string(text);
  m->x = x;
  m->y = y;
  m->sx = sx;
  m->sy = sy;
  m->width = width;
  m->lastUse = mc.clock;
  MakeMask(m.get());
  if (!m->usable) {  // nothing worth keeping
    m->covered = {};
    m->ringAt = {};
    m->ringFrom = {};
    m->ring = {};
  }
  mc.entries.push_back(std::move(m));
  return mc.entries.back().get();
}

// Each copy blends the colour by its coverage: c = (a * C + c * (255 - a)) / 255.
void BlendRingGroup(uint32_t* px, const uint32_t* at, const uint8_t* a, size_t steps,
                    uint32_t c, bool clipped, const Area& clip) {
  uint32_t p[kGroup];
  for (int i = 0; i < kGroup; ++i) p[i] = at[i] == kNoPixel ? 0 : px[at[i]];
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i cc = _mm_unpacklo_epi8(_mm_set1_epi32(int(c)), zero);
  __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  __m128i lo = _mm_unpacklo_epi8(q, zero), hi = _mm_unpackhi_epi8(q, zero);
  for (size_t k = 0; k < steps; ++k, a += kGroup) {
    uint32_t four;
    std::memcpy(&four, a, 4);
    // Each pixel's coverage in its four lanes.
    __m128i w = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(four)), zero);
    w = _mm_unpacklo_epi16(w, w);
    const __m128i wlo = _mm_unpacklo_epi32(w, w), whi = _mm_unpackhi_epi32(w, w);
    lo = Blend2(cc, wlo, lo);
    hi = Blend2(cc, whi, hi);
  }
  q = _mm_or_si128(_mm_packus_epi16(lo, hi), _mm_set1_epi32(int(0xFF000000u)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), q);
#else
  for (size_t k = 0; k < steps; ++k, a += kGroup)
    for (int i = 0; i < kGroup; ++i) p[i] = Mix(c, a[i], p[i], a[i]);
  for (int i = 0; i < kGroup; ++i) p[i] |= 0xFF000000u;
#endif
  for (int i = 0; i < kGroup; ++i) {
    if (at[i] == kNoPixel) continue;
    if (clipped) {
      const int x = int(at[i] % kFrameWidth), y = int(at[i] / kFrameWidth);
      if (x < clip.x0 || x >= clip.x1 || y < clip.y0 || y >= clip.y1) continue;
    }
    px[at[i]] = p[i];
  }
}

void DrawMask(const Target& t, const State& s, const OutlineMask& m) {
  const Area clip = ClipRect(s);
  const Area r = Intersect(m.area, clip);
  if (r.Empty()) return;
  const uint32_t c = (uint32_t(s.r) << 16) | (uint32_t(s.g) << 8) | uint32_t(s.b);
  const uint32_t covered = 0xFF000000u | c;
  for (const Span& sp : m.covered) {
    if (sp.y < r.y0 || sp.y >= r.y1) continue;
    const int x0 = std::max(sp.x0, r.x0), x1 = std::min(sp.x1, r.x1);
    if (x0 < x1) std::fill(t.px + size_t(sp.y) * kFrameWidth + x0,
                           t.px + size_t(sp.y) * kFrameWidth + x1, covered);
  }
  const bool clipped = r.x0 != m.area.x0 || r.y0 != m.area.y0 || r.x1 != m.area.x1 ||
                       r.y1 != m.area.y1;
  for (size_t g = 0; g + 1 < m.ringFrom.size(); ++g) {
    const size_t from = m.ringFrom[g];
    BlendRingGroup(t.px, m.ringAt.data() + g * kGroup, m.ring.data() + from,
                   (m.ringFrom[g + 1] - from) / kGroup, c, clipped, clip);
  }
}

}  // namespace

bool ImageDrawable(const ImageContent& img, int frame) {
  if (frame < 0 || frame >= img.frames || img.width <= 0 || img.height <= 0) return false;
  if (img.width > kMaxImageSide || img.height > kMaxImageSide) return false;
  return img.pixels.size() >= size_t(img.frames) * img.width * img.height;
}

void Cls(const Target& t, const State& s) {
  Area c = ClipRect(s);
  if (c.Empty()) return;
  for (int y = c.y0; y < c.y1; ++y) {
    uint32_t* d = t.px + size_t(y) * kFrameWidth + c.x0;
    std::fill(d, d + (c.x1 - c.x0), s.clsColor);
  }
}

void DrawRect(const Target& t, const State& s, float x, float y, float width, float height) {
  Area cover;
  if (!RectCover(s, x, y, width, height, &cover)) return;
  const Area r = Intersect(cover, ClipRect(s));
  if (r.Empty()) return;
  const int n = r.x1 - r.x0;
  const Paint p = PaintOf(s);
  const uint32_t color = 0xFF000000u | (p.tr << 16) | (p.tg << 8) | p.tb;
  uint32_t* dst = t.px + size_t(r.y0) * kFrameWidth + r.x0;
  if (s.blend != kBlendAlpha || p.ga == 255) {
    for (int y = r.y0; y < r.y1; ++y, dst += kFrameWidth) std::fill(dst, dst + n, color);
    return;
  }
  if (p.ga == 0) return;
  for (int y = r.y0; y < r.y1; ++y, dst += kFrameWidth)
    for (int i = 0; i < n; ++i) dst[i] = Mix(color, p.ga, dst[i], p.ga);
}

void DrawImage(const Target& t, const State& s, const ImageContent& image, unsigned flags,
               int frame, float x, float y) {
  DrawFrame(t, s, image, flags, frame, x, y, s.sx, s.sy);
}

namespace {

// Each glyph of the text drawn on its own.
void DrawGlyphs(const Target& t, const State& s, const Font& font, std::string_view text, float x,
                float y) {
  const float sx = s.sx, sy = s.sy;
  double pen = x;
  for (unsigned char u : text) {
    const Glyph& gl = font.glyphs[u];
    if (!gl.present) continue;
    if (gl.image) {
      // Offsets scale and truncate toward zero; the pen itself keeps its fraction.
      float gx = float(pen + std::trunc(double(gl.offsetX) * sx));
      float gy = float(double(y) + std::trunc(double(gl.offsetY) * sy));
      DrawFrame(t, s, gl.image->Content(), gl.image->flags, 0, gx, gy, sx, sy);
    }
    pen += double(gl.advance) * sx;
  }
}

// Draws the copies of the text up to `width` (0: the text alone) from what is kept of it, when
// the blending allows: alpha blending at full alpha draws by the coverages alone.
bool DrawKept(const Target& t, const State& s, const FontPtr& font, std::string_view text,
              float x, float y, int width) {
  if (t.plain || s.blend != kBlendAlpha || PaintOf(s).ga != 255) return false;
  const OutlineMask* m = MaskFor(font, text, x, y, s.sx, s.sy, width);
  if (!m || !m->usable) return false;
  DrawMask(t, s, *m);
  return true;
}

}  // namespace

void DrawText(const Target& t, const State& s, const FontPtr& font, std::string_view text,
              float x, float y) {
  if (!font || text.empty() || DrawKept(t, s, font, text, x, y, 0)) return;
  DrawGlyphs(t, s, *font, text, x, y);
}

void DrawTextOutline(const Target& t, const State& s, const FontPtr& font, std::string_view text,
                     float x, float y, int width) {
  if (!font || width <= 0 || text.empty() || DrawKept(t, s, font, text, x, y, width)) return;
  for (int dx = -width; dx <= width; ++dx)
    for (int dy = -width; dy <= width; ++dy) DrawGlyphs(t, s, *font, text, x + dx, y + dy);
}

bool IsWholeFrame(const Area& r) {
  return r.x0 <= 0 && r.y0 <= 0 && r.x1 >= kFrameWidth && r.y1 >= kFrameHeight;
}

Reach ClsReach(const State& s) { return Reach{ClipRect(s), true}; }

Reach RectReach(const State& s, float x, float y, float width, float height) {
  Area cover;
  if (!RectCover(s, x, y, width, height, &cover)) return Reach{};
  const Paint p = PaintOf(s);
  if (s.blend == kBlendAlpha && p.ga == 0) return Reach{};
  return Reach{Intersect(cover, ClipRect(s)), s.blend != kBlendAlpha || p.ga == 255};
}

Reach ImageReach(const State& s, const ImageContent& img, int frame, float x, float y) {
  Axis ax, ay;
  if (!ImageDrawable(img, frame) || !MakeAxis(x, s.sx, img.width, &ax) ||
      !MakeAxis(y, s.sy, img.height, &ay))
    return Reach{};
  const Paint p = PaintOf(s);
  if (s.blend == kBlendAlpha && p.ga == 0) return Reach{};
  const Area area = Intersect(Area{ax.first, ay.first, ax.end, ay.end}, ClipRect(s));
  // Every sample of an opaque frame is opaque, filtered or not: mask blending and alpha blending
  // at full alpha then set each pixel to the (tinted) sample alone.
  const bool whole = s.blend == kBlendSolid || ((s.blend == kBlendMask || p.ga == 255) &&
                                                !area.Empty() && FrameOpaque(CacheOf(img), img, frame));
  return Reach{area, whole};
}


Area TextReach(const State& s, const FontPtr& font, std::string_view text, float x, float y,
               int width) {
  if (!font || text.empty()) return Area{};
  std::vector<GlyphPlace>& glyphs = TheMasks().glyphs;
  PlaceGlyphs(*font, text, x, y, s.sx, s.sy, &glyphs);
  const Area cover = GlyphsCover(glyphs);
  if (cover.Empty()) return Area{};
  // A copy at a whole-pixel offset lands that far away, give or take a pixel of rounding.
  return Intersect(Grow(cover, width > 0 ? width + 1 : 0), ClipRect(s));
}

}  // namespace plat::raster
