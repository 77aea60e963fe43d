// GENERATOR-INTERNAL: the raster library of raster.h.
#include "raster.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <fstream>
#include <iterator>

namespace mediagen {

namespace {

// Limits v to [0, 1]; a NaN fails both comparisons and is returned unchanged.
inline float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
inline uint8_t ToByte(float v) {
  if (v <= 0.0f) return 0;
  if (v >= 255.0f) return 255;
  return uint8_t(v + 0.5f);
}
inline int ClampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

// ---- colours ----------------------------------------------------------------------------
Color WithAlpha(Color c, int a) { c.a = uint8_t(ClampInt(a, 0, 255)); return c; }

// Interpolates every channel, alpha included, with t clamped to [0, 1]; for a.r = 0, b.r = 200 and
// t = 0.25 the red result is 50.
Color Mix(Color a, Color b, float t) {
  t = Clamp01(t);
  return Color{ToByte(a.r + (b.r - a.r) * t), ToByte(a.g + (b.g - a.g) * t),
               ToByte(a.b + (b.b - a.b) * t), ToByte(a.a + (b.a - a.a) * t)};
}

// Scales only RGB and keeps alpha; f above 1 brightens until channels saturate at 255, and a
// negative f gives black.
Color Shade(Color c, float f) {
  return Color{ToByte(c.r * f), ToByte(c.g * f), ToByte(c.b * f), c.a};
}

namespace {
// Produces h in degrees [0, 360) and s, v in [0, 1]; a grey (d = 0) gets hue 0, and black gets
// saturation 0.
void ToHsv(Color c, float* h, float* s, float* v) {
  float r = c.r / 255.0f, g = c.g / 255.0f, b = c.b / 255.0f;
  float mx = std::max(r, std::max(g, b)), mn = std::min(r, std::min(g, b));
  float d = mx - mn;
  *v = mx;
  *s = mx > 0.0f ? d / mx : 0.0f;
  if (d <= 0.0f) { *h = 0.0f; return; }
  float hh;
  // The branch is chosen by the channel equal to the maximum, tested r before g before b. Magenta
  // (1, 0, 1) takes the red branch: (0 - 1) / 1 = -1, times 60 is -60, which wraps to 300.
  if (mx == r) hh = (g - b) / d;
  else if (mx == g) hh = 2.0f + (b - r) / d;
  else hh = 4.0f + (r - g) / d;
  hh *= 60.0f;
  if (hh < 0.0f) hh += 360.0f;
  *h = hh;
}
}  // namespace

// Hue is wrapped into [0, 360) even when negative, s and v are clamped to [0, 1] and alpha is
// clamped to a byte, so out-of-range inputs never fail.
Color FromHsv(float h, float s, float v, int a) {
  // fmod keeps the sign of its input, so -30 stays -30 here and the next line turns it into 330.
  h = std::fmod(h, 360.0f);
  if (h < 0.0f) h += 360.0f;
  s = Clamp01(s);
  v = Clamp01(v);
  float c = v * s;
  float hp = h / 60.0f;
  // x is the middle component, a ramp that rises or falls across each 60-degree sector.
  float x = c * (1.0f - std::fabs(std::fmod(hp, 2.0f) - 1.0f));
  float r = 0, g = 0, b = 0;
  // seg selects one of six 60-degree sectors; default covers sector 5 (300 to 360 degrees) and any
  // value past it.
  int seg = int(hp);
  switch (seg) {
    case 0: r = c; g = x; break;
    case 1: r = x; g = c; break;
    case 2: g = c; b = x; break;
    case 3: g = x; b = c; break;
    case 4: r = x; b = c; break;
    default: r = c; b = x; break;
  }
  // m lifts all three channels so the largest equals v. Example h = 120, s = 1, v = 0.5: c = 0.5,
  // hp = 2, seg 2 gives g = 0.5 and x = 0, m = 0, so the result is (0, 128, 0).
  float m = v - c;
  return Color{ToByte((r + m) * 255.0f), ToByte((g + m) * 255.0f), ToByte((b + m) * 255.0f),
               uint8_t(ClampInt(a, 0, 255))};
}

// Round-trips through HSV so saturation and value are kept; greys have s = 0 and come back
// unchanged apart from byte rounding.
Color HueShift(Color c, float degrees) {
  float h, s, v;
  ToHsv(c, &h, &s, &v);
  return FromHsv(h + degrees, s, v, c.a);
}

// ---- random numbers -----------------------------------------------------------------------
Rng::Rng(uint64_t seed, uint64_t stream) {
  // The state is zeroed, stepped once, given the seed and stepped again, so the seed is mixed
  // before the first output.
  state_ = 0;
  // The stream selects the additive increment; shifting and setting bit 0 keeps it odd, which a
  // power-of-two-modulus linear congruential step needs for its full period.
  inc_ = (stream << 1u) | 1u;
  Next();
  state_ += seed;
  Next();
}

// Advances the 64-bit linear congruential state but derives the output from the old state: high
// bits are xor-shifted down to 32 bits, then rotated right by the top five bits of the old state.
uint32_t Rng::Next() {
  uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + inc_;
  uint32_t xorshifted = uint32_t(((old >> 18u) ^ old) >> 27u);
  uint32_t rot = uint32_t(old >> 59u);
  // Masking (32 - rot) with 31 keeps the left shift below 32 when rot is 0, because shifting a
  // 32-bit value by 32 is undefined.
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

// Returns a value in the inclusive range [lo, hi]; an empty or reversed range returns lo without
// drawing.
int Rng::Int(int lo, int hi) {
  if (hi <= lo) return lo;
  uint32_t span = uint32_t(hi - lo) + 1u;
  // Rejection keeps the draw unbiased; the loop ends almost always at once.
  uint32_t limit = uint32_t(0xFFFFFFFFu - (0xFFFFFFFFu % span + 1u) % span);
  uint32_t v;
  // limit is the largest value for which 0..limit holds a whole multiple of span values. For span
  // 6, (2^32 - 1) mod 6 is 3, so limit is 2^32 - 5 and 4294967292 = 6 × 715827882 values remain.
  do { v = Next(); } while (v > limit);
  return lo + int(v % span);
}

// Keeps the top 24 bits, so every result is an exact float on a 2^-24 grid in [0, 1) and 1.0 is
// never returned.
float Rng::Float() { return float(Next() >> 8) * (1.0f / 16777216.0f); }
float Rng::Range(float lo, float hi) { return lo + (hi - lo) * Float(); }
// Because Float is below 1, p <= 0 is never true and p >= 1 is always true.
bool Rng::Chance(float p) { return Float() < p; }

// Chains a 64-bit mixer (add a constant, two xor-shift-multiply rounds, a final xor-shift) over
// the three inputs, so swapping a and b generally gives a different seed.
uint64_t HashSeed(uint64_t a, uint64_t b, uint64_t c) {
  auto mix = [](uint64_t z) {
    z += 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  };
  return mix(mix(mix(a) ^ b) ^ c);
}

// ---- raster ------------------------------------------------------------------------------
Raster::Raster(int width, int height, Color fill)
    : w(std::max(0, width)), h(std::max(0, height)), px(size_t(w) * size_t(h), fill) {}

// Out-of-range coordinates read the nearest edge pixel, so (-5, 3) reads (0, 3).
Color Raster::GetClamped(int x, int y) const {
  return At(ClampInt(x, 0, w - 1), ClampInt(y, 0, h - 1));
}

// Composites a straight-alpha src over dst with src alpha scaled by coverage. Example: opaque
// white under red at alpha 128 and coverage 1 gives sa ≈ 0.502, oa = 1, k ≈ 0.498, so the result
// is (255, 127, 127, 255).
void BlendPixel(Color& dst, Color src, float coverage) {
  float sa = src.a * (1.0f / 255.0f) * coverage;
  if (sa <= 0.0f) return;
  // Full effective alpha (including coverage above 1) copies src outright and forces it opaque,
  // skipping the division.
  if (sa >= 1.0f) { dst = src; dst.a = 255; return; }
  float da = dst.a * (1.0f / 255.0f);
  // oa is the combined alpha and k is how much of dst shows through; dividing by oa below turns
  // the premultiplied sum back into straight colour, and oa > 0 because sa > 0 here.
  float oa = sa + da * (1.0f - sa);
  float k = da * (1.0f - sa);
  float inv = 1.0f / oa;
  dst.r = ToByte((src.r * sa + dst.r * k) * inv);
  dst.g = ToByte((src.g * sa + dst.g * k) * inv);
  dst.b = ToByte((src.b * sa + dst.b * k) * inv);
  dst.a = ToByte(oa * 255.0f);
}

// ---- shapes ------------------------------------------------------------------------------
void Fill(Raster& r, Color c) { std::fill(r.px.begin(), r.px.end(), c); }

// Reversed corners are swapped, the box is clipped to the raster, and each pixel's coverage is the
// exact overlap area. For x from 0.5 to 2.25, pixel 0 gets 0.5, pixel 1 gets 1 and pixel 2 gets
// 0.25.
void FillRect(Raster& r, float x0, float y0, float x1, float y1, Color c) {
  if (x1 < x0) std::swap(x0, x1);
  if (y1 < y0) std::swap(y0, y1);
  int ix0 = std::max(0, int(std::floor(x0))), ix1 = std::min(r.w, int(std::ceil(x1)));
  int iy0 = std::max(0, int(std::floor(y0))), iy1 = std::min(r.h, int(std::ceil(y1)));
  for (int y = iy0; y < iy1; ++y) {
    float cy = std::min(y1, float(y + 1)) - std::max(y0, float(y));
    if (cy <= 0.0f) continue;
    for (int x = ix0; x < ix1; ++x) {
      float cx = std::min(x1, float(x + 1)) - std::max(x0, float(x));
      if (cx > 0.0f) BlendPixel(r.At(x, y), c, cx * cy);
    }
  }
}

namespace {
// Coverage by signed distance (negative inside) over the shape's bounding box.
template <class Dist>
void ShadeByDistance(Raster& r, float bx0, float by0, float bx1, float by1, Dist dist,
                     const std::function<Color(int, int)>* fn, Color c) {
  // The box is widened by one pixel on each side because anti-aliased edges reach half a pixel
  // past the shape, then clipped to the raster.
  int ix0 = std::max(0, int(std::floor(bx0)) - 1), ix1 = std::min(r.w, int(std::ceil(bx1)) + 1);
  int iy0 = std::max(0, int(std::floor(by0)) - 1), iy1 = std::min(r.h, int(std::ceil(by1)) + 1);
  for (int y = iy0; y < iy1; ++y) {
    for (int x = ix0; x < ix1; ++x) {
      float d = dist(x + 0.5f, y + 0.5f);
      // Samples at the pixel centre: d <= -0.5 gives full coverage, d = 0 on the outline gives
      // half and d >= 0.5 gives none.
      float cov = Clamp01(0.5f - d);
      // A non-null fn supplies a colour per pixel; every caller in this file passes nullptr, so c
      // is used.
      if (cov > 0.0f) BlendPixel(r.At(x, y), fn ? (*fn)(x, y) : c, cov);
    }
  }
}

float EllipseDistance(float px, float py, float cx, float cy, float rx, float ry) {
  float dx = (px - cx) / rx, dy = (py - cy) / ry;
  float k = std::sqrt(dx * dx + dy * dy);
  // At the exact centre the ray direction is undefined, so the depth of the shorter radius is
  // returned instead.
  if (k <= 0.0f) return -std::min(rx, ry);
  // Distance along the ray scaled by the local radius: close enough for 1 px anti-aliasing.
  float localR = std::sqrt((dx * rx) * (dx * rx) + (dy * ry) * (dy * ry)) / k;
  // The numerator is the point's true distance from the centre, so localR is the centre-to-outline
  // distance along that ray; for a circle of radius 10 and a point 12 away, k = 1.2, localR = 10
  // and the result is 2.
  return (k - 1.0f) * localR;
}
}  // namespace

void FillRoundRect(Raster& r, float x0, float y0, float x1, float y1, float radius, Color c) {
  if (x1 < x0) std::swap(x0, x1);
  if (y1 < y0) std::swap(y0, y1);
  float hw = (x1 - x0) * 0.5f, hh = (y1 - y0) * 0.5f;
  // The corner radius is clamped to [0, half the shorter side], so a huge radius gives fully
  // rounded ends and a negative one gives square corners.
  float rad = std::max(0.0f, std::min(radius, std::min(hw, hh)));
  float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
  auto dist = [=](float px, float py) {
    float qx = std::fabs(px - cx) - (hw - rad), qy = std::fabs(py - cy) - (hh - rad);
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    // q is the offset past an inner box shrunk by rad; outside it the length of the positive part
    // counts, inside the larger negative component does, then rad is taken off. For a 10 × 10 box
    // with rad 2, the centre gives 0 + (-3) - 2 = -5, the distance to the nearest edge.
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - rad;
  };
  ShadeByDistance(r, x0, y0, x1, y1, dist, nullptr, c);
}

// A zero or negative radius draws nothing.
void FillEllipse(Raster& r, float cx, float cy, float rx, float ry, Color c) {
  if (rx <= 0.0f || ry <= 0.0f) return;
  auto dist = [=](float px, float py) { return EllipseDistance(px, py, cx, cy, rx, ry); };
  ShadeByDistance(r, cx - rx, cy - ry, cx + rx, cy + ry, dist, nullptr, c);
}

void StrokeEllipse(Raster& r, float cx, float cy, float rx, float ry, float width, Color c) {
  if (rx <= 0.0f || ry <= 0.0f) return;
  float hw = width * 0.5f;
  // The absolute outline distance minus half the width makes a ring centred on the outline, so the
  // box below grows by the half width.
  auto dist = [=](float px, float py) {
    return std::fabs(EllipseDistance(px, py, cx, cy, rx, ry)) - hw;
  };
  ShadeByDistance(r, cx - rx - hw, cy - ry - hw, cx + rx + hw, cy + ry + hw, dist, nullptr, c);
}

// Distance is measured to the nearest point of the segment, which gives round caps; the half width
// is at least 0.5 so thin lines still cover about a pixel, and a zero-length line draws a dot at
// (x0, y0).
void DrawLine(Raster& r, float x0, float y0, float x1, float y1, float width, Color c) {
  float hw = std::max(0.5f, width * 0.5f);
  float dx = x1 - x0, dy = y1 - y0;
  float len2 = dx * dx + dy * dy;
  auto dist = [=](float px, float py) {
    float t = len2 > 0.0f ? ((px - x0) * dx + (py - y0) * dy) / len2 : 0.0f;
    t = Clamp01(t);
    float qx = x0 + dx * t - px, qy = y0 + dy * t - py;
    return std::sqrt(qx * qx + qy * qy) - hw;
  };
  ShadeByDistance(r, std::min(x0, x1) - hw, std::min(y0, y1) - hw, std::max(x0, x1) + hw,
                  std::max(y0, y1) + hw, dist, nullptr, c);
}

// Top and bottom bands span the full width, while the side bands fill only between them, so corner
// pixels are blended once; the stroke lies inside the given edges.
void StrokeRect(Raster& r, float x0, float y0, float x1, float y1, float width, Color c) {
  FillRect(r, x0, y0, x1, y0 + width, c);
  FillRect(r, x0, y1 - width, x1, y1, c);
  FillRect(r, x0, y0 + width, x0 + width, y1 - width, c);
  FillRect(r, x1 - width, y0 + width, x1, y1 - width, c);
}

namespace {
// Scanline polygon coverage: 4 sub-rows per pixel row, exact horizontal span coverage.
void PolygonCoverage(Raster& r, const std::vector<Pt>& pts,
                     const std::function<Color(int, int)>* fn, Color c) {
  // Fewer than three points enclose no area.
  if (pts.size() < 3) return;
  float minY = pts[0].y, maxY = pts[0].y, minX = pts[0].x, maxX = pts[0].x;
  for (const Pt& p : pts) {
    minY = std::min(minY, p.y); maxY = std::max(maxY, p.y);
    minX = std::min(minX, p.x); maxX = std::max(maxX, p.x);
  }
  int iy0 = std::max(0, int(std::floor(minY))), iy1 = std::min(r.h, int(std::ceil(maxY)));
  int ix0 = std::max(0, int(std::floor(minX))), ix1 = std::min(r.w, int(std::ceil(maxX)));
  // Nothing is drawn when the clipped bounding box is empty, for example a polygon wholly off the
  // raster.
  if (ix0 >= ix1 || iy0 >= iy1) return;
  std::vector<float> cov(size_t(ix1 - ix0) + 1);
  std::vector<std::pair<float, int>> xs;
  const int kSub = 4;
  for (int y = iy0; y < iy1; ++y) {
    std::fill(cov.begin(), cov.end(), 0.0f);
    for (int s = 0; s < kSub; ++s) {
      // Four samples per row, at y + 0.125, 0.375, 0.625 and 0.875.
      float sy = y + (s + 0.5f) / kSub;
      xs.clear();
      for (size_t i = 0; i < pts.size(); ++i) {
        const Pt& a = pts[i];
        const Pt& b = pts[(i + 1) % pts.size()];
        // Horizontal edges never cross a sample row and would divide by zero below.
        if (a.y == b.y) continue;
        bool up = a.y < b.y;
        float lo = up ? a.y : b.y, hi = up ? b.y : a.y;
        // The half-open test counts a vertex shared by two edges once.
        if (sy < lo || sy >= hi) continue;
        float t = (sy - a.y) / (b.y - a.y);
        // Each crossing carries +1 for an edge going down in y and -1 for one going up, for the
        // nonzero winding rule.
        xs.push_back({a.x + (b.x - a.x) * t, up ? 1 : -1});
      }
      std::sort(xs.begin(), xs.end(),
                [](const std::pair<float, int>& p, const std::pair<float, int>& q) {
                  // Crossings at equal x are ordered -1 before +1, so the result does not depend
                  // on the order of the edges.
                  return p.first < q.first || (p.first == q.first && p.second < q.second);
                });
      int wind = 0;
      float spanStart = 0.0f;
      for (const auto& cross : xs) {
        int before = wind;
        wind += cross.second;
        // A span opens when the winding leaves zero and closes when it returns to zero, so
        // overlapping or self-intersecting parts are filled once and spans within one sub-row
        // never overlap.
        if (before == 0 && wind != 0) { spanStart = cross.first; continue; }
        if (before == 0 || wind != 0) continue;
        float xa = std::max(float(ix0), spanStart), xb = std::min(float(ix1), cross.first);
        if (xb <= xa) continue;
        int pa = int(std::floor(xa)), pb = int(std::floor(xb));
        // Exact horizontal coverage, each sub-row worth a quarter. A span from 2.5 to 5.25 adds
        // 0.5/4 to pixel 2, 1/4 to pixels 3 and 4, and 0.25/4 to pixel 5.
        if (pa == pb) {
          cov[size_t(pa - ix0)] += (xb - xa) / kSub;
        } else {
          cov[size_t(pa - ix0)] += (pa + 1 - xa) / kSub;
          for (int p = pa + 1; p < pb; ++p) cov[size_t(p - ix0)] += 1.0f / kSub;
          // pb equals ix1 only when the span ends exactly on the clip edge, where the remaining
          // fraction is zero.
          if (pb < ix1) cov[size_t(pb - ix0)] += (xb - pb) / kSub;
        }
      }
    }
    for (int x = ix0; x < ix1; ++x) {
      // Disjoint spans keep the sum at most 1, so the cap only removes rounding overshoot.
      float cv = std::min(1.0f, cov[size_t(x - ix0)]);
      if (cv > 0.0f) BlendPixel(r.At(x, y), fn ? (*fn)(x, y) : c, cv);
    }
  }
}
}  // namespace

void FillPolygon(Raster& r, const std::vector<Pt>& pts, Color c) {
  PolygonCoverage(r, pts, nullptr, c);
}

void ShadePolygon(Raster& r, const std::vector<Pt>& pts, const std::function<Color(int, int)>& fn) {
  // The colour argument is ignored because a non-null fn always supplies the colour.
  PolygonCoverage(r, pts, &fn, Color{});
}

// Covers the half-open integer box [x0, x1) × [y0, y1), clipped to the raster, compositing fn's
// colour, alpha included, over each pixel.
void ShadeRect(Raster& r, int x0, int y0, int x1, int y1, const std::function<Color(int, int)>& fn) {
  x0 = std::max(0, x0); y0 = std::max(0, y0);
  x1 = std::min(r.w, x1); y1 = std::min(r.h, y1);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) BlendPixel(r.At(x, y), fn(x, y));
}

void FillLinearGradient(Raster& r, int rx0, int ry0, int rx1, int ry1, float x0, float y0,
                        Color c0, float x1, float y1, Color c1) {
  float dx = x1 - x0, dy = y1 - y0;
  float len2 = dx * dx + dy * dy;
  ShadeRect(r, rx0, ry0, rx1, ry1, [&](int x, int y) {
    // t is the pixel centre's projection onto the axis in units of its length, and Mix clamps it,
    // so the colour is flat past either end. For an axis from (0, 0) to (10, 0), pixel 4 has
    // centre 4.5 and t = 0.45; a zero-length axis gives c0 everywhere.
    float t = len2 > 0.0f ? ((x + 0.5f - x0) * dx + (y + 0.5f - y0) * dy) / len2 : 0.0f;
    return Mix(c0, c1, t);
  });
}

void FillRadialGradient(Raster& r, float cx, float cy, float radius, Color inner, Color outer) {
  if (radius <= 0.0f) return;
  int x0 = int(std::floor(cx - radius)), x1 = int(std::ceil(cx + radius));
  int y0 = int(std::floor(cy - radius)), y1 = int(std::ceil(cy + radius));
  ShadeRect(r, x0, y0, x1, y1, [&](int x, int y) {
    float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
    float t = std::sqrt(dx * dx + dy * dy) / radius;
    // Pixels at or beyond the radius get alpha 0, which BlendPixel leaves untouched, so the square
    // box paints only a disc.
    if (t >= 1.0f) return Color{outer.r, outer.g, outer.b, 0};
    return Mix(inner, outer, t);
  });
}

// ---- noise ------------------------------------------------------------------------------
namespace {
// Deterministic integer hash of (seed, x, y): each input is multiplied into one word, then
// xor-shift-multiply rounds spread the bits; negative coordinates are used as their unsigned bit
// patterns.
inline uint32_t Hash3(uint32_t seed, int x, int y) {
  uint32_t h = seed * 0x27d4eb2dU ^ uint32_t(x) * 0x85ebca6bU ^ uint32_t(y) * 0xc2b2ae35U;
  h ^= h >> 15; h *= 0x2c1b3c6dU;
  h ^= h >> 12; h *= 0x297a2d39U;
  h ^= h >> 15;
  return h;
}
// Smoothstep 3t² - 2t³ has zero slope at 0 and 1, so neighbouring noise cells join without
// creases.
inline float Smooth(float t) { return t * t * (3.0f - 2.0f * t); }
}  // namespace

// The top 24 bits of the hash give a value in [0, 1).
float HashNoise(uint32_t seed, int x, int y) { return (Hash3(seed, x, y) >> 8) * (1.0f / 16777216.0f); }

// Blends the four surrounding lattice hashes with smoothstep weights, so integer points return
// their lattice value exactly; floor keeps negatives right, for example x = -0.25 uses cell -1
// with tx = Smooth(0.75).
float ValueNoise(uint32_t seed, float x, float y) {
  float fx = std::floor(x), fy = std::floor(y);
  int ix = int(fx), iy = int(fy);
  float tx = Smooth(x - fx), ty = Smooth(y - fy);
  float a = HashNoise(seed, ix, iy), b = HashNoise(seed, ix + 1, iy);
  float c = HashNoise(seed, ix, iy + 1), d = HashNoise(seed, ix + 1, iy + 1);
  float top = a + (b - a) * tx, bot = c + (d - c) * tx;
  return top + (bot - top) * ty;
}

// Each octave halves the amplitude, doubles the frequency and offsets the seed; the sum is divided
// by the total amplitude to stay in [0, 1). Three octaves weigh 0.5, 0.25 and 0.125 over a norm of
// 0.875, and zero or negative octaves return 0.
float Fbm(uint32_t seed, float x, float y, int octaves) {
  float sum = 0.0f, amp = 0.5f, norm = 0.0f;
  for (int o = 0; o < octaves; ++o) {
    sum += amp * ValueNoise(seed + uint32_t(o) * 7919u, x, y);
    norm += amp;
    amp *= 0.5f;
    x *= 2.0f;
    y *= 2.0f;
  }
  return norm > 0.0f ? sum / norm : 0.0f;
}

// ---- resampling and sprites -----------------------------------------------------------------
namespace {
// Colour premultiplied by alpha, with a in [0, 1] and r, g, b in [0, 255·a]; filtering in this
// form keeps the colour of transparent pixels from bleeding into their neighbours.
struct Premul { float r, g, b, a; };

std::vector<Premul> ToPremul(const Raster& s) {
  std::vector<Premul> p(s.px.size());
  for (size_t i = 0; i < s.px.size(); ++i) {
    float a = s.px[i].a / 255.0f;
    p[i] = {s.px[i].r * a, s.px[i].g * a, s.px[i].b * a, a};
  }
  return p;
}

// Tent-filter weights from a source axis of n to a destination axis of m: bilinear when
// enlarging, an area-like average when shrinking.
struct Tap { int first; std::vector<float> w; };
// For each destination pixel, its centre is mapped into source coordinates and a tent of
// half-width support weights the source pixels strictly inside it. For n = 4 and m = 2, output 0
// has centre 0.5 and support 2, giving weights 0.75, 0.75 and 0.25 on pixels 0 to 2, normalised to
// about 0.43, 0.43 and 0.14.
std::vector<Tap> AxisTaps(int n, int m) {
  std::vector<Tap> taps(size_t(std::max(0, m)));
  float scale = float(n) / float(m);
  float support = std::max(1.0f, scale);
  for (int i = 0; i < m; ++i) {
    float center = (i + 0.5f) * scale - 0.5f;
    int lo = int(std::floor(center - support)) + 1, hi = int(std::ceil(center + support)) - 1;
    lo = std::max(lo, 0);
    hi = std::min(hi, n - 1);
    Tap t;
    t.first = lo;
    float sum = 0.0f;
    for (int k = lo; k <= hi; ++k) {
      float wgt = 1.0f - std::fabs(k - center) / support;
      if (wgt < 0.0f) wgt = 0.0f;
      t.w.push_back(wgt);
      sum += wgt;
    }
    // When clipping leaves no taps, the nearest source pixel is used with weight 1.
    if (t.w.empty()) {
      t.first = ClampInt(int(std::lround(center)), 0, n - 1);
      t.w.push_back(1.0f);
      sum = 1.0f;
    }
    // Normalising makes the weights sum to 1 even where edge taps were clipped, so borders are not
    // darkened.
    for (float& wv : t.w) wv /= sum;
    taps[size_t(i)] = std::move(t);
  }
  return taps;
}
}  // namespace

// Separable resize: rows are filtered into mid (w by src.h), then columns into the output, both in
// premultiplied form, and each result is un-premultiplied. An empty source or a non-positive size
// returns a raster with the size clamped to zero.
Raster Scaled(const Raster& src, int w, int h) {
  if (src.Empty() || w <= 0 || h <= 0) return Raster(std::max(0, w), std::max(0, h));
  std::vector<Premul> p = ToPremul(src);
  std::vector<Tap> tx = AxisTaps(src.w, w), ty = AxisTaps(src.h, h);
  std::vector<Premul> mid(size_t(w) * size_t(src.h));
  for (int y = 0; y < src.h; ++y)
    for (int x = 0; x < w; ++x) {
      Premul acc{0, 0, 0, 0};
      const Tap& t = tx[size_t(x)];
      for (size_t k = 0; k < t.w.size(); ++k) {
        // Taps end at n - 1, so t.first + k stays inside the source row.
        const Premul& s = p[size_t(y) * size_t(src.w) + size_t(t.first) + k];
        acc.r += s.r * t.w[k]; acc.g += s.g * t.w[k]; acc.b += s.b * t.w[k]; acc.a += s.a * t.w[k];
      }
      mid[size_t(y) * size_t(w) + size_t(x)] = acc;
    }
  Raster out(w, h);
  for (int y = 0; y < h; ++y) {
    const Tap& t = ty[size_t(y)];
    for (int x = 0; x < w; ++x) {
      Premul acc{0, 0, 0, 0};
      for (size_t k = 0; k < t.w.size(); ++k) {
        const Premul& s = mid[(size_t(t.first) + k) * size_t(w) + size_t(x)];
        acc.r += s.r * t.w[k]; acc.g += s.g * t.w[k]; acc.b += s.b * t.w[k]; acc.a += s.a * t.w[k];
      }
      Color c{};
      // A fully transparent result stays a value-initialised Color instead of dividing by zero.
      if (acc.a > 0.0f) {
        float inv = 1.0f / acc.a;
        c = Color{ToByte(acc.r * inv), ToByte(acc.g * inv), ToByte(acc.b * inv), ToByte(acc.a * 255.0f)};
      }
      out.At(x, y) = c;
    }
  }
  return out;
}

Raster MirroredX(const Raster& src) {
  Raster out(src.w, src.h);
  for (int y = 0; y < src.h; ++y)
    for (int x = 0; x < src.w; ++x) out.At(x, y) = src.At(src.w - 1 - x, y);
  return out;
}

// The requested box is clipped to the source, so x = -2 with w = 5 on a 10-wide source copies
// columns 0 to 2; no overlap returns a default Raster.
Raster Cropped(const Raster& src, int x, int y, int w, int h) {
  int x0 = std::max(0, x), y0 = std::max(0, y);
  int x1 = std::min(src.w, x + w), y1 = std::min(src.h, y + h);
  if (x1 <= x0 || y1 <= y0) return Raster();
  Raster out(x1 - x0, y1 - y0);
  for (int yy = y0; yy < y1; ++yy)
    for (int xx = x0; xx < x1; ++xx) out.At(xx - x0, yy - y0) = src.At(xx, yy);
  return out;
}

// Composites src at an integer offset without scaling, skipping pixels that fall outside dst.
void Draw(Raster& dst, const Raster& src, int x, int y) {
  for (int sy = 0; sy < src.h; ++sy) {
    int dy = y + sy;
    if (dy < 0 || dy >= dst.h) continue;
    for (int sx = 0; sx < src.w; ++sx) {
      int dx = x + sx;
      if (dx < 0 || dx >= dst.w) continue;
      BlendPixel(dst.At(dx, dy), src.At(sx, sy));
    }
  }
}

// Rotates hue and scales saturation and value, which FromHsv then clamps to [0, 1]; fully
// transparent pixels are skipped and alpha is kept.
void Recolor(Raster& r, float hueDegrees, float saturation, float brightness) {
  for (Color& c : r.px) {
    if (c.a == 0) continue;
    float h, s, v;
    ToHsv(c, &h, &s, &v);
    c = FromHsv(h + hueDegrees, s * saturation, v * brightness, c.a);
  }
}

void Tint(Raster& r, Color c, float amount) {
  for (Color& p : r.px) {
    uint8_t a = p.a;
    // Mix also blends alpha, so the original alpha is put back on the next line.
    p = Mix(p, c, amount);
    p.a = a;
  }
}

// Runs three horizontal and vertical box passes on premultiplied pixels, then un-premultiplies; a
// zero or negative radius, or an empty raster, is a no-op.
void BoxBlur(Raster& r, int radius) {
  if (radius <= 0 || r.Empty()) return;
  std::vector<Premul> p = ToPremul(r);
  std::vector<Premul> tmp(p.size());
  auto pass = [&](bool horizontal) {
    int len = horizontal ? r.w : r.h, lines = horizontal ? r.h : r.w;
    float norm = 1.0f / float(2 * radius + 1);
    for (int l = 0; l < lines; ++l) {
      auto idx = [&](int i) {
        // Out-of-range positions repeat the edge pixel, so borders are not faded towards
        // transparent.
        i = ClampInt(i, 0, len - 1);
        return horizontal ? size_t(l) * size_t(r.w) + size_t(i) : size_t(i) * size_t(r.w) + size_t(l);
      };
      Premul acc{0, 0, 0, 0};
      // The running window is seeded with 2·radius + 1 samples around position 0; each step below
      // adds the sample entering on the right and drops the one leaving on the left, so for radius
      // 1 each output averages three samples.
      for (int k = -radius; k <= radius; ++k) {
        const Premul& s = p[idx(k)];
        acc.r += s.r; acc.g += s.g; acc.b += s.b; acc.a += s.a;
      }
      for (int i = 0; i < len; ++i) {
        tmp[idx(i)] = {acc.r * norm, acc.g * norm, acc.b * norm, acc.a * norm};
        const Premul& add = p[idx(i + radius + 1)];
        const Premul& sub = p[idx(i - radius)];
        acc.r += add.r - sub.r; acc.g += add.g - sub.g; acc.b += add.b - sub.b; acc.a += add.a - sub.a;
      }
    }
    // The swap makes this pass's output the next pass's input; tmp is fully overwritten each pass,
    // so its stale contents never matter.
    p.swap(tmp);
  };
  for (int it = 0; it < 3; ++it) { pass(true); pass(false); }
  for (size_t i = 0; i < p.size(); ++i) {
    float a = p[i].a;
    // Near-zero alpha becomes fully transparent instead of dividing a tiny sum.
    if (a <= 0.0005f) { r.px[i] = Color{}; continue; }
    r.px[i] = Color{ToByte(p[i].r / a), ToByte(p[i].g / a), ToByte(p[i].b / a), ToByte(a * 255.0f)};
  }
}

// Darkens RGB by 1 - strength·d², where d is the distance from the centre scaled so corners reach
// about 1; the centre is unchanged, alpha is kept, and a strength above 1 clamps outer pixels to
// black.
void Vignette(Raster& r, float strength) {
  float cx = r.w * 0.5f, cy = r.h * 0.5f;
  float maxd = std::sqrt(cx * cx + cy * cy);
  for (int y = 0; y < r.h; ++y)
    for (int x = 0; x < r.w; ++x) {
      float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
      float d = std::sqrt(dx * dx + dy * dy) / maxd;
      float f = 1.0f - strength * d * d;
      Color& c = r.At(x, y);
      c = Shade(c, f);
    }
}

// Reports the half-open box of pixels whose alpha is at least minAlpha; a lone match at (3, 4)
// gives 3, 4, 4, 5. Returns false and leaves the outputs untouched when nothing matches.
bool OpaqueBounds(const Raster& r, int minAlpha, int* x0, int* y0, int* x1, int* y1) {
  int ax = r.w, ay = r.h, bx = -1, by = -1;
  for (int y = 0; y < r.h; ++y)
    for (int x = 0; x < r.w; ++x)
      if (r.At(x, y).a >= minAlpha) {
        ax = std::min(ax, x); ay = std::min(ay, y);
        bx = std::max(bx, x); by = std::max(by, y);
      }
  if (bx < 0) return false;
  *x0 = ax; *y0 = ay; *x1 = bx + 1; *y1 = by + 1;
  return true;
}

void Blit(Raster& dst, const Raster& src, float x, float y, float dw, float dh, const BlitOptions& opt) {
  int iw = int(std::lround(dw)), ih = int(std::lround(dh));
  if (src.Empty() || iw <= 0 || ih <= 0) return;
  // The source is resampled only when the rounded size differs, then mirrored, recoloured and
  // tinted, in that order.
  Raster s = (iw == src.w && ih == src.h) ? src : Scaled(src, iw, ih);
  if (opt.mirrorX) s = MirroredX(s);
  // Identity settings skip Recolor so pixels are not changed by HSV round-trip rounding.
  if (opt.hueShift != 0.0f || opt.brightness != 1.0f) Recolor(s, opt.hueShift, 1.0f, opt.brightness);
  // The tint colour's alpha is the mix amount.
  if (opt.tint.a > 0) Tint(s, opt.tint, opt.tint.a / 255.0f);
  int ox = int(std::lround(x)), oy = int(std::lround(y));
  for (int sy = 0; sy < s.h; ++sy) {
    int dy = oy + sy;
    if (dy < 0 || dy >= dst.h) continue;
    for (int sx = 0; sx < s.w; ++sx) {
      int dx = ox + sx;
      if (dx < 0 || dx >= dst.w) continue;
      // opt.opacity is passed as coverage, scaling each sprite pixel's alpha.
      BlendPixel(dst.At(dx, dy), s.At(sx, sy), opt.opacity);
    }
  }
}

void BlitShadow(Raster& dst, const Raster& src, float x, float y, float dw, float dh, float dx,
                float dy, float blur, Color color, bool mirrorX) {
  int iw = int(std::lround(dw)), ih = int(std::lround(dh));
  if (src.Empty() || iw <= 0 || ih <= 0) return;
  // The mask is padded on all sides so the blur can spread outside the sprite; blur 3 gives a pad
  // of 7.
  int pad = int(std::ceil(blur)) * 2 + 1;
  Raster s = Scaled(src, iw, ih);
  if (mirrorX) s = MirroredX(s);
  Raster m(iw + 2 * pad, ih + 2 * pad);
  for (int yy = 0; yy < ih; ++yy)
    for (int xx = 0; xx < iw; ++xx)
      m.At(xx + pad, yy + pad) = Color{color.r, color.g, color.b, s.At(xx, yy).a};
  // Box blur of radius b three times approximates a Gaussian of about that size.
  BoxBlur(m, std::max(0, int(std::lround(blur * 0.6f))));
  // The shadow colour's alpha becomes the coverage for the whole mask.
  float k = color.a / 255.0f;
  // Subtracting pad places the sprite's pixel (0, 0) at the rounded (x + dx, y + dy).
  int ox = int(std::lround(x + dx)) - pad, oy = int(std::lround(y + dy)) - pad;
  for (int yy = 0; yy < m.h; ++yy)
    for (int xx = 0; xx < m.w; ++xx) {
      Color c = m.At(xx, yy);
      // RGB is reset because BoxBlur's un-premultiply can round it away from the shadow colour,
      // and its fully transparent pixels come back as zeros.
      c.r = color.r; c.g = color.g; c.b = color.b;
      BlendAt(dst, ox + xx, oy + yy, c, k);
    }
}

// ---- PNG ---------------------------------------------------------------------------------
bool DecodePng(const std::vector<uint8_t>& bytes, Raster* out, std::string* error) {
  *out = Raster();
  png_image img;
  // The libpng simplified API needs a zeroed struct with its version set before reading.
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (bytes.empty() || !png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) {
    // img.message holds libpng's error text; empty input gets its own message.
    if (error) *error = bytes.empty() ? "empty file" : img.message;
    png_image_free(&img);
    return false;
  }
  // Requests 8-bit RGBA; the rows are decoded straight into r.px, which relies on Color being four
  // bytes in r, g, b, a order.
  img.format = PNG_FORMAT_RGBA;
  // Zero or very large dimensions are rejected before the pixel buffer is allocated.
  if (img.width == 0 || img.height == 0 || img.width > 16384 || img.height > 16384) {
    if (error) *error = "bad size";
    png_image_free(&img);
    return false;
  }
  Raster r(int(img.width), int(img.height));
  // A stride of 0 lets libpng derive the row stride from the width and format.
  if (!png_image_finish_read(&img, nullptr, r.px.data(), 0, nullptr)) {
    if (error) *error = img.message;
    png_image_free(&img);
    return false;
  }
  *out = std::move(r);
  return true;
}

// On an open failure out is reset; otherwise the whole file is read into memory and decoded.
bool LoadPngFile(const std::string& path, Raster* out, std::string* error) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    *out = Raster();
    if (error) *error = "cannot open " + path;
    return false;
  }
  // The extra parentheses stop the first argument from parsing as a function declaration.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  return DecodePng(bytes, out, error);
}

namespace {
// libpng write callback that appends to the vector passed as the io pointer.
void PngWriteToVector(png_structp png, png_bytep data, png_size_t len) {
  auto* v = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  v->insert(v->end(), data, data + len);
}
void PngFlush(png_structp) {}

// colorType: PNG_COLOR_TYPE_RGBA (rows of 4 bytes per pixel) or PNG_COLOR_TYPE_PALETTE.
std::vector<uint8_t> WritePng(int w, int h, int colorType, const std::vector<uint8_t>& rows,
                              const std::vector<Color>* palette, int transparentIndex) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return out;
  png_infop info = png_create_info_struct(png);
  if (!info) { png_destroy_write_struct(&png, nullptr); return out; }
  // Any libpng error longjmps back here, and an empty vector is returned after cleanup; callers
  // can treat an empty result as failure.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return std::vector<uint8_t>();
  }
  png_set_write_fn(png, &out, PngWriteToVector, PngFlush);
  png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, colorType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Maximum zlib compression, trading speed for size.
  png_set_compression_level(png, 9);
  int bpp = 4;
  if (colorType == PNG_COLOR_TYPE_PALETTE) {
    bpp = 1;
    // Indexed rows are one byte per pixel and written unfiltered.
    png_set_filter(png, 0, PNG_FILTER_NONE);
    std::vector<png_color> pal(palette->size());
    for (size_t i = 0; i < palette->size(); ++i)
      pal[i] = png_color{(*palette)[i].r, (*palette)[i].g, (*palette)[i].b};
    png_set_PLTE(png, info, pal.data(), int(pal.size()));
    if (transparentIndex >= 0) {
      // The transparency table covers entries up to transparentIndex: that one is 0 and the rest
      // 255; later palette entries count as opaque in PNG.
      std::vector<png_byte> trans(size_t(transparentIndex) + 1, 255);
      trans[size_t(transparentIndex)] = 0;
      png_set_tRNS(png, info, trans.data(), int(trans.size()), nullptr);
    }
  }
  png_write_info(png, info);
  for (int y = 0; y < h; ++y)
    png_write_row(png, const_cast<png_bytep>(rows.data() + size_t(y) * size_t(w) * size_t(bpp)));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// ---- quantiser: median cut over a 5-bit-per-channel histogram, then k-means rounds ------
constexpr int kBins = 32 * 32 * 32;
// Keeps the top five bits of each channel, red highest: (255, 128, 7) maps to (31 << 10) | (16 <<
// 5) | 0 = 32256.
inline int BinOf(int r, int g, int b) { return ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3); }

// Pixel count and channel sums of one bin; the bin's mean is sums / n.
struct Bin { double n = 0, r = 0, g = 0, b = 0; };

inline int Dist2(int r0, int g0, int b0, int r1, int g1, int b1) {
  int dr = r0 - r1, dg = g0 - g1, db = b0 - b1;
  // Weighted squared distance that weighs green most and blue least.
  return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

// Use order: Add each pixel, call Finish once to gather the used bins (a second call would list
// them twice), then Build to fill palette and binIndex.
struct Quantizer {
  std::vector<Bin> bins = std::vector<Bin>(kBins);
  std::vector<int> used;           // bin indices with n > 0, ascending
  std::vector<Color> palette;      // opaque colours
  std::vector<int> binIndex;       // palette index per bin

  void Add(int r, int g, int b) {
    Bin& k = bins[size_t(BinOf(r, g, b))];
    k.n += 1; k.r += r; k.g += g; k.b += b;
  }

  void Finish() {
    for (int i = 0; i < kBins; ++i) if (bins[size_t(i)].n > 0) used.push_back(i);
  }

  // The mean colour of a bin; only used bins, where n > 0, are passed in.
  Color BinMean(int i) const {
    const Bin& k = bins[size_t(i)];
    return Rgb(int(k.r / k.n + 0.5), int(k.g / k.n + 0.5), int(k.b / k.n + 0.5));
  }

  // Linear search; ties keep the lowest index.
  int Nearest(const Color& c) const {
    int best = 0, bestD = 1 << 30;
    for (size_t i = 0; i < palette.size(); ++i) {
      int d = Dist2(c.r, c.g, c.b, palette[i].r, palette[i].g, palette[i].b);
      if (d < bestD) { bestD = d; best = int(i); }
    }
    return best;
  }

  void Build(int maxColors) {
    palette.clear();
    // An empty histogram still yields one black entry so every index is valid.
    if (used.empty()) { palette.push_back(Rgb(0, 0, 0)); binIndex.assign(kBins, 0); return; }
    // With no more used bins than allowed colours, each bin's exact mean becomes an entry;
    // otherwise median cut seeds the palette and four k-means rounds refine it.
    if (int(used.size()) <= maxColors) {
      for (int i : used) palette.push_back(BinMean(i));
    } else {
      MedianCut(maxColors);
      for (int round = 0; round < 4; ++round) KMeansRound();
    }
    binIndex.assign(kBins, 0);
    // Each used bin maps to its nearest final entry; unused bins keep index 0.
    for (int i : used) binIndex[size_t(i)] = Nearest(BinMean(i));
  }

  void MedianCut(int maxColors) {
    struct Box { std::vector<int> items; };
    std::vector<Box> boxes(1);
    boxes[0].items = used;
    auto channel = [&](int bin, int ch) {
      Color c = BinMean(bin);
      return ch == 0 ? c.r : (ch == 1 ? c.g : c.b);
    };
    // Splits boxes until maxColors is reached or no box can be split.
    while (int(boxes.size()) < maxColors) {
      // Split the box whose widest channel range, weighted by its pixel count, is largest.
      int pick = -1, pickCh = 0;
      double pickScore = 0;
      for (size_t bi = 0; bi < boxes.size(); ++bi) {
        const Box& bx = boxes[bi];
        if (bx.items.size() < 2) continue;
        int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
        double n = 0;
        for (int it : bx.items) {
          for (int ch = 0; ch < 3; ++ch) {
            int v = channel(it, ch);
            lo[ch] = std::min(lo[ch], v);
            hi[ch] = std::max(hi[ch], v);
          }
          n += bins[size_t(it)].n;
        }
        static const double kW[3] = {1.7, 2.0, 1.4};
        int ch = 0;
        double wr = 0;
        for (int c = 0; c < 3; ++c) {
          double r = (hi[c] - lo[c]) * kW[c];
          if (r > wr) { wr = r; ch = c; }
        }
        // Range times the square root of the pixel count favours boxes that are both wide and
        // busy.
        double score = wr * std::sqrt(n);
        if (score > pickScore) { pickScore = score; pick = int(bi); pickCh = ch; }
      }
      // No box with at least two items and a positive range is left.
      if (pick < 0) break;
      Box& bx = boxes[size_t(pick)];
      std::stable_sort(bx.items.begin(), bx.items.end(), [&](int a, int b) {
        int va = channel(a, pickCh), vb = channel(b, pickCh);
        // The bin index breaks ties, so the order, and the palette, is deterministic.
        return va < vb || (va == vb && a < b);
      });
      double total = 0;
      for (int it : bx.items) total += bins[size_t(it)].n;
      double acc = 0;
      size_t cut = 1;
      // Cuts where the running pixel count first reaches half, keeping at least one item per side;
      // counts 1, 1, 8 reach 2 by the last allowed step, so the split is {1, 1} and {8}.
      for (size_t k = 0; k + 1 < bx.items.size(); ++k) {
        acc += bins[size_t(bx.items[k])].n;
        cut = k + 1;
        if (acc >= total * 0.5) break;
      }
      Box other;
      other.items.assign(bx.items.begin() + long(cut), bx.items.end());
      bx.items.resize(cut);
      boxes.push_back(std::move(other));
    }
    // Each box's entry is the pixel-weighted mean of its bins.
    for (const Box& bx : boxes) {
      double n = 0, r = 0, g = 0, b = 0;
      for (int it : bx.items) {
        const Bin& k = bins[size_t(it)];
        n += k.n; r += k.r; g += k.g; b += k.b;
      }
      palette.push_back(Rgb(int(r / n + 0.5), int(g / n + 0.5), int(b / n + 0.5)));
    }
  }

  // Assigns each used bin, weighted by pixel count, to its nearest entry, then moves each entry to
  // the mean of its bins; entries with no bins keep their colour.
  void KMeansRound() {
    std::vector<double> n(palette.size()), r(palette.size()), g(palette.size()), b(palette.size());
    for (int i : used) {
      int p = Nearest(BinMean(i));
      const Bin& k = bins[size_t(i)];
      n[size_t(p)] += k.n; r[size_t(p)] += k.r; g[size_t(p)] += k.g; b[size_t(p)] += k.b;
    }
    for (size_t p = 0; p < palette.size(); ++p)
      if (n[p] > 0) palette[p] = Rgb(int(r[p] / n[p] + 0.5), int(g[p] / n[p] + 0.5), int(b[p] / n[p] + 0.5));
  }
};

// 4 × 4 ordered-dither matrix holding each value 0 to 15 once.
const int kBayer4[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

inline Color Dithered(Color c, int x, int y, bool dither) {
  if (!dither) return c;
  int d = kBayer4[y & 3][x & 3] - 8;  // -8..7, about half a histogram bin
  // Integer division truncates towards zero, so d / 2 adds -4 to 3 to each channel. The same
  // offsets apply when counting and when encoding, so each pixel looks up the bin it was counted
  // in.
  auto add = [d](int v) { return uint8_t(ClampInt(v + d / 2, 0, 255)); };
  return Color{add(c.r), add(c.g), add(c.b), c.a};
}

std::vector<uint8_t> EncodeIndexed(const Raster& r, const Quantizer& q, const PaletteOptions& opt) {
  // With transparency, index 0 is reserved and palette indices shift up by one.
  int offset = opt.transparent ? 1 : 0;
  std::vector<uint8_t> rows(size_t(r.w) * size_t(r.h));
  for (int y = 0; y < r.h; ++y)
    for (int x = 0; x < r.w; ++x) {
      Color c = r.At(x, y);
      uint8_t idx;
      if (opt.transparent && c.a < 128) {
        idx = 0;
      } else {
        Color d = Dithered(c, x, y, opt.dither);
        // Build receives at most 256 colours, or 255 with transparency, so the index fits in a
        // byte.
        idx = uint8_t(q.binIndex[size_t(BinOf(d.r, d.g, d.b))] + offset);
      }
      rows[size_t(y) * size_t(r.w) + size_t(x)] = idx;
    }
  std::vector<Color> pal;
  if (opt.transparent) pal.push_back(Rgba(0, 0, 0, 0));
  pal.insert(pal.end(), q.palette.begin(), q.palette.end());
  // Pure black entries become (1, 1, 1); the reserved transparent entry is skipped.
  if (opt.avoidBlack)
    for (size_t i = opt.transparent ? 1 : 0; i < pal.size(); ++i)
      if (pal[i].r == 0 && pal[i].g == 0 && pal[i].b == 0) pal[i] = Rgb(1, 1, 1);
  return WritePng(r.w, r.h, PNG_COLOR_TYPE_PALETTE, rows, &pal, opt.transparent ? 0 : -1);
}

// Pixels identical at the same position in skipEqual are skipped, so a pair's shared pixels count
// once; pixels that will map to the transparent index are not counted.
void AddToHistogram(Quantizer& q, const Raster& r, const PaletteOptions& opt, const Raster* skipEqual) {
  for (int y = 0; y < r.h; ++y)
    for (int x = 0; x < r.w; ++x) {
      Color c = r.At(x, y);
      if (skipEqual && skipEqual->At(x, y) == c) continue;
      if (opt.transparent && c.a < 128) continue;
      Color d = Dithered(c, x, y, opt.dither);
      q.Add(d.r, d.g, d.b);
    }
}
}  // namespace

// Interleaves pixels into RGBA bytes, row-major, for a direct write.
std::vector<uint8_t> EncodeRgbaPng(const Raster& r) {
  std::vector<uint8_t> rows(r.px.size() * 4);
  for (size_t i = 0; i < r.px.size(); ++i) {
    rows[4 * i] = r.px[i].r; rows[4 * i + 1] = r.px[i].g;
    rows[4 * i + 2] = r.px[i].b; rows[4 * i + 3] = r.px[i].a;
  }
  return WritePng(r.w, r.h, PNG_COLOR_TYPE_RGBA, rows, nullptr, -1);
}

std::vector<uint8_t> EncodePalettePng(const Raster& r, const PaletteOptions& opt) {
  Quantizer q;
  AddToHistogram(q, r, opt, nullptr);
  q.Finish();
  // The request is clamped to [1, 256], minus one slot for transparency: 256 with transparency
  // gives 255.
  q.Build(std::max(1, std::min(256, opt.maxColors) - (opt.transparent ? 1 : 0)));
  return EncodeIndexed(r, q, opt);
}

void EncodePalettePngPair(const Raster& a, const Raster& b, std::vector<uint8_t>* pngA,
                          std::vector<uint8_t>* pngB, const PaletteOptions& opt) {
  Quantizer q;
  AddToHistogram(q, a, opt, nullptr);
  // One histogram serves both images, so they share an identical palette; b is compared with a
  // only when the sizes match.
  if (a.w == b.w && a.h == b.h) AddToHistogram(q, b, opt, &a);
  else AddToHistogram(q, b, opt, nullptr);
  q.Finish();
  q.Build(std::max(1, std::min(256, opt.maxColors) - (opt.transparent ? 1 : 0)));
  *pngA = EncodeIndexed(a, q, opt);
  *pngB = EncodeIndexed(b, q, opt);
}

}  // namespace mediagen
