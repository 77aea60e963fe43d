// GENERATOR-INTERNAL: the 200 pictures (A and, for mistakes pictures, B), the 21 place images
// and data/data/leveldata.dat with the item rectangles of every picture.
//
// A mistakes picture is one scene drawn twice: B is A with five prop-level changes. Each
// item rectangle is the bounding box of what its change alters, snapped outward to multiples
// of 5; outside the five rectangles B is forced back to A's pixels, and both are quantised
// with one shared palette, so the files are identical there pixel for pixel.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <exception>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "lookalike.h"
#include "mediagen.h"
#include "pictures_paint.h"
#include "pictures_scene.h"
#include "raster.h"

namespace mediagen {

namespace {

constexpr int kPicW = 370, kPicH = 320;
constexpr int kPictures = 200;
constexpr int kPlaces = 21;

struct Rect { int x1 = 0, x2 = 0, y1 = 0, y2 = 0; };  // left, right, top, bottom

// The rectangles the game's tables fix for pictures 0, 1 and 198.
const Rect kFixed0[5] = {{290, 325, 10, 30}, {25, 50, 75, 125}, {250, 280, 200, 225},
                         {160, 225, 205, 240}, {65, 100, 15, 45}};
const Rect kFixed1[5] = {{50, 70, 35, 70}, {305, 330, 205, 240}, {285, 315, 85, 110},
                         {190, 215, 150, 180}, {30, 50, 100, 120}};
const Rect kFixed198[5] = {{180, 195, 275, 310}, {170, 180, 145, 155}, {220, 235, 35, 55},
                           {260, 275, 175, 190}, {15, 30, 140, 160}};

const Rect* FixedRects(int picture) {
  if (picture == 0) return kFixed0;
  if (picture == 1) return kFixed1;
  if (picture == 198) return kFixed198;
  return nullptr;
}

bool Overlap(const Rect& a, const Rect& b) {
  return a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2;
}

int ColorDistance(const Color& a, const Color& b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// Pictures and place images are drawn masked, where pure black would turn transparent.
PaletteOptions PictureOptions() {
  PaletteOptions opt;
  opt.avoidBlack = true;
  return opt;
}

constexpr int kVisibleDistance = 60;  // sum of |dr|+|dg|+|db| that a person sees at a glance

// Share of the rectangle's pixels that changed visibly; 0 when the visible change does not
// span most of the rectangle in both directions.
float VisibleShare(const Raster& a, const Raster& b, const Rect& r, int distance = kVisibleDistance) {
  long visible = 0;
  int x0 = r.x2, x1 = r.x1 - 1, y0 = r.y2, y1 = r.y1 - 1;
  for (int y = r.y1; y < r.y2; ++y)
    for (int x = r.x1; x < r.x2; ++x)
      if (ColorDistance(a.At(x, y), b.At(x, y)) >= distance) {
        ++visible;
        x0 = std::min(x0, x); x1 = std::max(x1, x);
        y0 = std::min(y0, y); y1 = std::max(y1, y);
      }
  int w = r.x2 - r.x1, h = r.y2 - r.y1;
  if (visible == 0 || (x1 - x0 + 1) * 10 < w * 7 || (y1 - y0 + 1) * 10 < h * 7) return 0.0f;
  return float(visible) / float(w * h);
}

enum class ChangeKind { kRemove, kAdd, kSwap, kRecolor, kMirror, kMove };

// A scene with its props prepared once; changes replace, add or drop single props.
struct Composer {
  const Scene* scene;
  const std::vector<Sprite>* sprites;
  std::vector<Prop> props;
  std::vector<PreparedProp> prepared;

  Raster Render() const {
    Raster out;
    RenderScene(*scene, props, prepared, &out);
    return out;
  }
};

struct Change {
  ChangeKind kind;
  int index = -1;   // prop changed (not for kAdd)
  Prop after;       // the prop in B (not for kRemove)
};

void ApplyChange(const Change& c, const std::vector<Sprite>& sprites, std::vector<Prop>* props,
                 std::vector<PreparedProp>* prepared) {
  if (c.kind == ChangeKind::kAdd) {
    props->push_back(c.after);
    prepared->push_back(PrepareProp(c.after, sprites));
  } else if (c.kind == ChangeKind::kRemove) {
    // Keep indices stable: an invisible prop stays in the list.
    (*prepared)[size_t(c.index)] = PreparedProp();
    (*prepared)[size_t(c.index)].bx1 = -1;
  } else {
    (*props)[size_t(c.index)] = c.after;
    (*prepared)[size_t(c.index)] = PrepareProp(c.after, sprites);
  }
}

struct Evaluated {
  bool ok = false;
  Rect rect;
};

// Renders A with the one change into the region it can touch and measures the difference.
Evaluated Evaluate(const Composer& base, const Raster& a, const Change& c) {
  std::vector<Prop> props = base.props;
  std::vector<const PreparedProp*> prepared;
  for (const PreparedProp& pp : base.prepared) prepared.push_back(&pp);
  PreparedProp changed;
  int rx0 = kPicW, ry0 = kPicH, rx1 = 0, ry1 = 0;
  auto grow = [&](const PreparedProp& pp) {
    if (pp.bx1 <= pp.bx0) return;
    rx0 = std::min(rx0, pp.bx0); ry0 = std::min(ry0, pp.by0);
    rx1 = std::max(rx1, pp.bx1); ry1 = std::max(ry1, pp.by1);
  };
  if (c.index >= 0) grow(base.prepared[size_t(c.index)]);
  if (c.kind != ChangeKind::kRemove) {
    changed = PrepareProp(c.after, *base.sprites);
    grow(changed);
  }
  if (c.kind == ChangeKind::kAdd) {
    props.push_back(c.after);
    prepared.push_back(&changed);
  } else if (c.kind == ChangeKind::kRemove) {
    prepared[size_t(c.index)] = nullptr;
  } else {
    props[size_t(c.index)] = c.after;
    prepared[size_t(c.index)] = &changed;
  }
  rx0 = std::max(0, rx0 - 1); ry0 = std::max(0, ry0 - 1);
  rx1 = std::min(kPicW, rx1 + 1); ry1 = std::min(kPicH, ry1 + 1);
  Evaluated ev;
  if (rx1 <= rx0 || ry1 <= ry0) return ev;
  Raster b = a;
  RenderScene(*base.scene, props, prepared, &b, rx0, ry0, rx1, ry1);
  int dx0 = kPicW, dy0 = kPicH, dx1 = -1, dy1 = -1;
  for (int y = ry0; y < ry1; ++y)
    for (int x = rx0; x < rx1; ++x)
      if (a.At(x, y) != b.At(x, y)) {
        dx0 = std::min(dx0, x); dy0 = std::min(dy0, y);
        dx1 = std::max(dx1, x); dy1 = std::max(dy1, y);
      }
  if (dx1 < 0) return ev;
  Rect r;
  r.x1 = dx0 / 5 * 5;
  r.y1 = dy0 / 5 * 5;
  r.x2 = std::min(kPicW, (dx1 + 1 + 4) / 5 * 5);
  r.y2 = std::min(kPicH, (dy1 + 1 + 4) / 5 * 5);
  int w = r.x2 - r.x1, h = r.y2 - r.y1;
  if (w < 5 || w > 95 || h < 5 || h > 130) return ev;
  // Measured with a margin, since the palette shared by A and B may pull colours closer.
  if (VisibleShare(a, b, r, kVisibleDistance + 25) < 0.28f) return ev;
  ev.ok = true;
  ev.rect = r;
  return ev;
}

std::vector<std::string> Tags(const std::string& theme, const std::vector<std::string>& extra) {
  std::vector<std::string> t = extra;
  t.push_back(theme);
  return t;
}

float PropArea(const PreparedProp& pp) { return float(pp.img.w) * float(pp.img.h); }

// Proposes one change of the given kind, or returns false when none fits.
bool ProposeChange(const Composer& base, ChangeKind kind, Rng& rng, const std::string& theme,
                   const std::vector<std::string>& extra, bool anySprite, const std::vector<int>& usedProps,
                   Change* out) {
  const std::vector<Sprite>& sprites = *base.sprites;
  const Scene& scene = *base.scene;
  Change c;
  c.kind = kind;
  if (kind == ChangeKind::kAdd) {
    if (scene.surfaces.empty()) return false;
    const Surface& sf = scene.surfaces[size_t(rng.Int(0, int(scene.surfaces.size()) - 1))];
    std::vector<std::string> spots;
    switch (sf.kind) {
      case Surface::kFloor: spots = {"floor"}; break;
      case Surface::kShelf: spots = {"table"}; break;
      case Surface::kWall: spots = {"wall"}; break;
      case Surface::kSky: spots = {"sky"}; break;
      case Surface::kWater: spots = {"water"}; break;
    }
    std::vector<int> pool = SpritesFor(sprites, spots, {theme});
    if (pool.size() < 4 || anySprite) pool = SpritesFor(sprites, spots, anySprite ? std::vector<std::string>{} : Tags(theme, extra));
    if (pool.empty()) return false;
    int sp = rng.Pick(pool);
    const Raster& img = sprites[size_t(sp)].img;
    float aspect = float(img.w) / float(img.h);
    float h = rng.Range(std::max(24.0f, sf.minH), std::max(26.0f, std::min(sf.maxH, 80.0f)));
    float w = h * aspect;
    if (w > 75) { w = 75; h = w / aspect; }
    if (h < 18) return false;
    Prop p;
    p.sprite = sp;
    p.w = w; p.h = h;
    if (sf.kind == Surface::kShelf) {
      p.x = rng.Range(sf.x0, std::max(sf.x0, sf.x1 - w));
      p.y = sf.y0 - h;
      p.shadow = 1;
      p.z = sf.zBase + 0.5f;
    } else if (sf.kind == Surface::kFloor || sf.kind == Surface::kWater) {
      float bottom = rng.Range(sf.y0, sf.y1);
      p.x = rng.Range(sf.x0, std::max(sf.x0, sf.x1 - w));
      p.y = bottom - h;
      p.shadow = sf.kind == Surface::kFloor ? 2 : 0;
      p.z = sf.zBase + bottom;
    } else {
      p.x = rng.Range(sf.x0, std::max(sf.x0, sf.x1 - w));
      p.y = rng.Range(sf.y0, std::max(sf.y0, sf.y1 - h));
      p.shadow = sf.kind == Surface::kSky ? 0 : 1;
      p.z = sf.zBase + 0.5f;
    }
    p.mirror = !sprites[size_t(sp)].noMirror && rng.Chance(0.5f);
    c.after = p;
    *out = c;
    return true;
  }

  // The other kinds change an existing prop of a size a rectangle can hold.
  std::vector<int> candidates;
  for (size_t i = 0; i < base.props.size(); ++i) {
    const Prop& p = base.props[i];
    const PreparedProp& pp = base.prepared[i];
    if (!p.changeable || pp.bx1 <= pp.bx0) continue;
    if (std::find(usedProps.begin(), usedProps.end(), int(i)) != usedProps.end()) continue;
    if (pp.bx1 - pp.bx0 > 88 || pp.by1 - pp.by0 > 122) continue;
    if (PropArea(pp) < 300) continue;
    const Sprite& s = sprites[size_t(p.sprite)];
    if (kind == ChangeKind::kRecolor && s.colorfulness < 0.3f) continue;
    if (kind == ChangeKind::kMirror && (s.asymmetry < 0.35f || s.noMirror)) continue;
    candidates.push_back(int(i));
  }
  if (candidates.empty()) return false;
  int idx = rng.Pick(candidates);
  const Prop& p = base.props[size_t(idx)];
  c.index = idx;
  c.after = p;
  switch (kind) {
    case ChangeKind::kRemove: break;
    case ChangeKind::kRecolor: {
      float sign = rng.Chance(0.5f) ? 1.0f : -1.0f;
      c.after.hue = p.hue + sign * rng.Range(110.0f, 170.0f);
      break;
    }
    case ChangeKind::kMirror: c.after.mirror = !p.mirror; break;
    case ChangeKind::kMove: {
      float d = rng.Range(9.0f, 14.0f);
      if (!rng.Chance(0.5f)) d = -d;
      if (rng.Chance(0.7f)) c.after.x += d;
      else c.after.y += d * 0.8f;
      break;
    }
    case ChangeKind::kSwap: {
      const std::string& spot = sprites[size_t(p.sprite)].spot;
      std::vector<int> pool = SpritesFor(sprites, {spot}, {theme});
      if (pool.size() < 4) pool = SpritesFor(sprites, {spot}, Tags(theme, extra));
      float aspect = p.w / p.h;
      std::vector<int> fit;
      for (int s : pool) {
        const Raster& im = sprites[size_t(s)].img;
        float a2 = float(im.w) / float(im.h);
        if (s != p.sprite && a2 > aspect * 0.6f && a2 < aspect * 1.6f) fit.push_back(s);
      }
      if (fit.empty()) return false;
      int ns = rng.Pick(fit);
      const Raster& im = sprites[size_t(ns)].img;
      float nw = p.h * float(im.w) / float(im.h);
      c.after.sprite = ns;
      c.after.x = p.x + (p.w - nw) * 0.5f;
      c.after.w = nw;
      c.after.hue = 0.0f;
      c.after.mirror = false;
      break;
    }
    case ChangeKind::kAdd: break;
  }
  *out = c;
  return true;
}

struct PictureResult {
  std::vector<uint8_t> pngA, pngB;
  Rect rects[5];
};

// Finds sprites whose shape best fits a rectangle of the fixed table rows.
// spots: the placements allowed (empty: any).
int SpriteForBox(const std::vector<Sprite>& sprites, const std::string& theme, float w, float h,
                 Rng& rng, bool colorful, const std::vector<int>& avoid,
                 const std::vector<std::string>& spots = {}) {
  float target = w / h;
  std::vector<std::pair<float, int>> scored;
  for (size_t i = 0; i < sprites.size(); ++i) {
    const Sprite& s = sprites[i];
    if (std::find(avoid.begin(), avoid.end(), int(i)) != avoid.end()) continue;
    if (!spots.empty() && std::find(spots.begin(), spots.end(), s.spot) == spots.end()) continue;
    if (colorful && s.colorfulness < 0.35f) continue;
    float a = float(s.img.w) / float(s.img.h);
    float score = std::fabs(std::log(a / target));
    if (!s.HasTag(theme)) score += 0.35f;
    score += rng.Range(0.0f, 0.3f);
    scored.push_back({score, int(i)});
  }
  std::sort(scored.begin(), scored.end());
  return scored.empty() ? 0 : scored.front().second;
}

// Fits the sprite inside the rectangle with a 1-pixel margin, centred (or standing on the
// rectangle's bottom edge), no shadow, on top.
Prop PropInBox(const std::vector<Sprite>& sprites, int sp, const Rect& r, bool standing = false) {
  const Raster& im = sprites[size_t(sp)].img;
  float bw = float(r.x2 - r.x1 - 2), bh = float(r.y2 - r.y1 - 2);
  float s = std::min(bw / float(im.w), bh / float(im.h));
  Prop p;
  p.sprite = sp;
  p.w = std::max(1.0f, std::floor(im.w * s));
  p.h = std::max(1.0f, std::floor(im.h * s));
  p.x = std::floor(r.x1 + 1 + (bw - p.w) * 0.5f);
  p.y = standing ? float(r.y2 - 1) - p.h : std::floor(r.y1 + 1 + (bh - p.h) * 0.5f);
  p.shadow = 0;
  p.z = 1e6f;
  p.changeable = false;
  return p;
}

// The busy-ness test of a pieces picture: no 50x50 window (at any multiple of 5) may be so
// even in brightness that a piece cut from it could sit anywhere.
constexpr double kMinWindowDeviation = 14.0;
constexpr int kMaxOneColourShare = 42;        // percent of a 50x50 window, while drawing
constexpr int kMaxOneColourShareStored = 46;  // the same in the stored file

// Top-left corners of the plainest windows, worst first, at least 40 pixels apart.
std::vector<std::pair<int, int>> FindFlatWindows(const Raster& r, int oneColourShare) {
  // Summed-area tables of luma and luma squared.
  int W = r.w + 1;
  std::vector<double> s1(size_t(W) * size_t(r.h + 1), 0.0), s2(s1.size(), 0.0);
  for (int y = 0; y < r.h; ++y)
    for (int x = 0; x < r.w; ++x) {
      const Color& c = r.At(x, y);
      double l = 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
      size_t i = size_t(y + 1) * size_t(W) + size_t(x + 1);
      s1[i] = l + s1[i - 1] + s1[i - size_t(W)] - s1[i - size_t(W) - 1];
      s2[i] = l * l + s2[i - 1] + s2[i - size_t(W)] - s2[i - size_t(W) - 1];
    }
  auto box = [&](const std::vector<double>& t, int x, int y) {
    size_t a = size_t(y) * size_t(W) + size_t(x), b = size_t(y + 50) * size_t(W) + size_t(x);
    return t[b + 50] - t[b] - t[a + 50] + t[a];
  };
  std::vector<std::pair<double, std::pair<int, int>>> flat;
  for (int y = 0; y + 50 <= r.h; y += 5)
    for (int x = 0; x + 50 <= r.w; x += 5) {
      double m = box(s1, x, y) / 2500.0, v = box(s2, x, y) / 2500.0 - m * m;
      if (v < kMinWindowDeviation * kMinWindowDeviation) flat.push_back({v, {x, y}});
    }
  // A window mostly of one colour (a large plain prop) is as hard to place as a plain wall.
  std::vector<int> counts(32768, 0);
  for (int y = 0; y + 50 <= r.h; y += 10)
    for (int x = 0; x + 50 <= r.w; x += 10) {
      int most = 0;
      for (int yy = y; yy < y + 50; ++yy)
        for (int xx = x; xx < x + 50; ++xx) {
          const Color& c = r.At(xx, yy);
          most = std::max(most, ++counts[size_t(((c.r >> 3) << 10) | ((c.g >> 3) << 5) | (c.b >> 3))]);
        }
      for (int yy = y; yy < y + 50; ++yy)
        for (int xx = x; xx < x + 50; ++xx) {
          const Color& c = r.At(xx, yy);
          counts[size_t(((c.r >> 3) << 10) | ((c.g >> 3) << 5) | (c.b >> 3))] = 0;
        }
      if (most * 100 >= 2500 * oneColourShare) flat.push_back({-double(most), {x, y}});
    }
  std::sort(flat.begin(), flat.end());
  std::vector<std::pair<int, int>> picked;
  for (const auto& f : flat) {
    bool near = false;
    for (const auto& q : picked) near = near || (std::abs(q.first - f.second.first) < 40 && std::abs(q.second - f.second.second) < 40);
    if (!near) picked.push_back(f.second);
  }
  return picked;
}

// What may stand in a fixed rectangle of pictures 0 and 198, so that nothing floats: floor
// things on the floor, table things on a shelf painted under a wall rectangle, hanging things
// in tall wall rectangles and on furniture.
struct BoxSupport {
  std::vector<std::string> spots;  // empty: any sprite (picture 1 keeps its old choice)
  bool standing = false;
};

BoxSupport SupportFor(int picture, Scene* scene, const Rect& r) {
  BoxSupport s;
  if (picture != 0 && picture != 198) return s;
  float w = float(r.x2 - r.x1), h = float(r.y2 - r.y1);
  bool onFurniture = false;
  for (const Obstacle& o : scene->obstacles)
    onFurniture = onFurniture || (r.x1 < o.x1 && o.x0 < r.x2 && r.y1 < o.y1 && o.y0 < r.y2);
  if (float(r.y2) >= scene->floorLine + 4) {
    s.spots = {"floor"};
    s.standing = true;
  } else if (h > w * 1.4f || onFurniture) {
    s.spots = {"wall"};
  } else {
    PaintShelf(scene->background, float(r.x1) - 6, float(r.x2) + 6, float(r.y2) - 1,
               scene->shelfColor);
    s.spots = {"table"};
    s.standing = true;
  }
  return s;
}

// Pictures 0, 1 and 198: a prop is made for each given rectangle and changed inside it only.
// Several sprites and kinds are tried and the most visible change is kept.
void AddFixedChanges(const Rect* fixed, int picture, const std::string& theme, Rng& rng,
                     Scene* sceneToDress, Composer* comp, std::vector<Change>* changes,
                     Rect rects[5]) {
  const Scene& scene = *comp->scene;
  const std::vector<Sprite>& sprites = *comp->sprites;
  BoxSupport support[5];
  for (int j = 0; j < 5; ++j) support[j] = SupportFor(picture, sceneToDress, fixed[j]);
  std::vector<PreparedProp> prepared0;
  for (const Prop& p : comp->props) prepared0.push_back(PrepareProp(p, sprites));
  Raster a0;
  RenderScene(scene, comp->props, prepared0, &a0);
  const ChangeKind kinds[4] = {ChangeKind::kRemove, ChangeKind::kRecolor, ChangeKind::kAdd, ChangeKind::kSwap};
  std::vector<int> avoid;
  for (int j = 0; j < 5; ++j) {
    const Rect& r = fixed[j];
    ChangeKind preferred = kinds[(j + picture) % 4];
    float bestScore = -1.0f;
    Change best;
    Prop bestInA;
    for (int attempt = 0; attempt < 24; ++attempt) {
      ChangeKind k = attempt < 8 ? preferred : kinds[attempt % 4];
      const BoxSupport& sup = support[j];
      int sp = SpriteForBox(sprites, theme, float(r.x2 - r.x1), float(r.y2 - r.y1), rng,
                            k == ChangeKind::kRecolor, avoid, sup.spots);
      Prop p = PropInBox(sprites, sp, r, sup.standing);
      Change c;
      c.kind = k;
      c.after = p;
      if (k == ChangeKind::kRecolor) c.after.hue = 150.0f;
      if (k == ChangeKind::kSwap) {
        std::vector<int> avoid2 = avoid;
        avoid2.push_back(sp);
        c.after = PropInBox(sprites, SpriteForBox(sprites, theme, float(r.x2 - r.x1), float(r.y2 - r.y1), rng, false, avoid2, sup.spots), r, sup.standing);
      }
      // Render A and B of this rectangle alone.
      std::vector<Prop> pa = comp->props, pb = comp->props;
      std::vector<PreparedProp> qa = prepared0, qb = prepared0;
      if (k != ChangeKind::kAdd) { pa.push_back(p); qa.push_back(PrepareProp(p, sprites)); }
      if (k != ChangeKind::kRemove) { pb.push_back(c.after); qb.push_back(PrepareProp(c.after, sprites)); }
      Raster ra = a0, rb = a0;
      RenderScene(scene, pa, qa, &ra, r.x1, r.y1, r.x2, r.y2);
      RenderScene(scene, pb, qb, &rb, r.x1, r.y1, r.x2, r.y2);
      float score = VisibleShare(ra, rb, r) + (k == preferred ? 0.1f : 0.0f);
      if (score > bestScore) {
        bestScore = score;
        best = c;
        bestInA = p;
      }
    }
    avoid.push_back(bestInA.sprite);
    if (best.kind != ChangeKind::kAdd) {
      comp->props.push_back(bestInA);
      prepared0.push_back(PrepareProp(bestInA, sprites));
      best.index = int(comp->props.size()) - 1;
    }
    changes->push_back(best);
    rects[j] = r;
  }
}

// ---- pieces pictures -------------------------------------------------------------------------
// A pieces picture is a cluttered scene of its place. Every prop goes where its kind belongs:
// floor things stand on the floor, smaller with distance; table things stand on shelves and
// tables; a few wall things hang on bare wall; a few birds and insects fly in the sky; boats
// and birds float on water. All share one scale, from the things' real sizes. A square too
// plain for a piece to be found again gets what belongs there: more things on the floor, a
// shelf of things or a picture on a wall, a bird in the sky. So does a square that looks like
// another square (lookalike.h), where a piece cut from one could be taken for the other.

bool Intersects(const Box& a, const Box& b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

Box Outline(const Obstacle& o) { return {o.x0, o.y0, o.x1, o.y1}; }

constexpr float kPropScale = 5.7f;  // pixels per cm^0.55 of a thing at the front of the floor

class Dresser {
 public:
  Dresser(int place, const std::string& theme, Rng& rng, Scene* scene, Composer* comp)
      : rng_(rng),
        scene_(*scene),
        comp_(*comp),
        sprites_(*comp->sprites),
        use_(sprites_.size(), 0),
        seed_(uint32_t(rng.Next())),
        theme_(theme) {
    std::vector<std::string> own = {theme}, extra = PlaceExtraTags(place);
    auto pool = [&](const std::vector<std::string>& spots,
                    const std::function<bool(const Sprite&)>& ok) {
      Pool p;
      for (int i : SpritesFor(sprites_, spots, own))
        if (ok(sprites_[size_t(i)])) p.own.push_back(i);
      for (int i : SpritesFor(sprites_, spots, extra))
        if (ok(sprites_[size_t(i)]) && std::find(p.own.begin(), p.own.end(), i) == p.own.end())
          p.extra.push_back(i);
      return p;
    };
    auto any = [](const Sprite&) { return true; };
    floor_ = pool({"floor"}, any);
    // Big things only where they are part of the place (a piano in a tavern, a tree in a park).
    big_ = pool({"big"}, [&](const Sprite& s) { return s.HasTag(theme) && s.size < 800; });
    big_.extra.clear();
    table_ = pool({"table"}, any);
    wall_ = pool({"wall"}, any);
    // Only living things fly: no balloons, planets or paper planes.
    sky_ = pool({"sky"}, [](const Sprite& s) {
      return s.HasTag("bird") || s.HasTag("bug") || s.HasTag("animal");
    });
    if (sky_.own.empty() && sky_.extra.empty())
      sky_.extra = SpritesFor(sprites_, {"sky"}, {"bird"});
    // Outdoor water carries birds and boats; fish belong in the aquarium.
    bool tank = !scene_.outdoors;
    water_ = pool({"water"}, [&](const Sprite& s) { return s.HasTag("fish") == tank; });
    // Household things when the place's own run short.
    std::vector<std::string> common = scene_.outdoors
                                          ? std::vector<std::string>{"bird", "bug"}
                                          : std::vector<std::string>{"attic", "basement"};
    auto has = [](const std::vector<int>& v, int i) {
      return std::find(v.begin(), v.end(), i) != v.end();
    };
    for (int i : SpritesFor(sprites_, {"floor"}, common))
      if (sprites_[size_t(i)].size <= 80.0f && !has(floor_.own, i) && !has(floor_.extra, i))
        floor_.spare.push_back(i);
    for (const Prop& p : comp_.props) ++use_[size_t(p.sprite)];
    // Shelves the place painted are taken wall space.
    for (const Surface& sf : scene_.surfaces)
      if (sf.kind == Surface::kShelf) {
        taken_.push_back({sf.x0 - 4, sf.y0 - sf.maxH - 4, sf.x1 + 4, sf.y0 + 12});
        boards_.push_back({sf.x0 - 6, sf.y0 - 1, sf.x1 + 6, sf.y0 + 15});
      }
    MeasureBackground();
  }

  // The first dressing: shelves and tables filled, a few things on walls, in the sky and on
  // water, and things scattered over the floor.
  void DressSurfaces() {
    std::vector<Surface> surfaces = scene_.surfaces;
    for (const Surface& sf : surfaces) {
      switch (sf.kind) {
        case Surface::kShelf: FillShelf(sf); break;
        case Surface::kWall: break;  // bare wall is filled later, shelves first
        case Surface::kSky:
          for (int i = 0; i < 2; ++i) {
            float x = rng_.Range(sf.x0, sf.x1);
            AddFlyer(x, rng_.Range(sf.y0 + 10, std::max(sf.y0 + 11, sf.y1)));
          }
          break;
        case Surface::kWater:
          for (int i = 0; i < 2; ++i) {
            float x = rng_.Range(sf.x0, sf.x1);
            AddFloater(sf, x, rng_.Range(sf.y0, sf.y1));
          }
          break;
        case Surface::kFloor: {
          if (rng_.Chance(0.6f)) AddBig(sf);
          int n = int((sf.x1 - sf.x0) * (sf.y1 - sf.y0) / 2000.0f);
          for (int i = 0, placed = 0; i < n * 3 && placed < n; ++i) {
            float foot = rng_.Range(sf.y0, sf.y1);
            placed += AddOnFloor(sf, rng_.Range(sf.x0, sf.x1), foot) ? 1 : 0;
          }
          break;
        }
      }
    }
  }

  // Gives the plain 50x50 square at (fx, fy) something that belongs there; false when nothing
  // fitted.
  bool Fill(int fx, int fy) {
    float cx = fx + 25.0f, cy = fy + 25.0f;
    for (const Surface& sf : scene_.surfaces)
      if (sf.kind == Surface::kWater && cx >= sf.x0 && cx <= sf.x1 && cy >= sf.y0 - 30 &&
          cy <= sf.y1 + 10 && floaters_ < 6)
        if (AddFloater(sf, cx, std::min(sf.y1, std::max(sf.y0, cy + 12)))) return true;
    for (const Surface& sf : scene_.surfaces)
      if (sf.kind == Surface::kShelf && sf.sparse && cx > sf.x0 + 8 && cx < sf.x1 - 8 &&
          sf.y0 > fy + 15 && sf.y0 < fy + 65 && AddOnShelf(sf, cx))
        return true;
    for (const Surface& sf : scene_.surfaces) {
      if (sf.kind != Surface::kFloor || cx < sf.x0 - 10 || cx > sf.x1 + 10) continue;
      if (fy + 50 < sf.y0 - 20) continue;
      for (int attempt = 0; attempt < 10; ++attempt) {
        float foot = std::min(sf.y1, std::max(sf.y0, cy + rng_.Range(5.0f, 30.0f)));
        float x = cx + rng_.Range(-12.0f, 12.0f);
        if (AddOnFloor(sf, x, foot, relaxed_ ? 0.75f : 0.6f)) return true;
      }
      // Furniture in the way: something standing just in front of it.
      for (const Obstacle& o : scene_.obstacles)
        if (o.x0 < cx && cx < o.x1 && o.y0 < fy + 50 && o.y1 > fy - 20 && o.y1 + 4 < sf.y1)
          for (int attempt = 0; attempt < 4; ++attempt) {
            float x = cx + rng_.Range(-12.0f, 12.0f);
            if (AddOnFloor(sf, x, o.y1 + rng_.Range(4.0f, 16.0f), 0.6f)) return true;
          }
    }
    if (cy < scene_.skyLine) {
      float x = cx + rng_.Range(-8.0f, 8.0f);
      if (AddFlyer(x, cy + rng_.Range(-8.0f, 8.0f))) return true;
    }
    if (scene_.outdoors) return false;
    if (cy > scene_.floorLine - 12) return false;
    if (AddShelf(cx, cy)) return true;
    if (HangOnWall(cx, cy)) return true;
    return HangPainting(cx, cy);
  }

  // Last resort for squares still plain in the stored file: a little more crowding and a
  // couple more things on the walls and in the sky.
  void Relax() { relaxed_ = true; }

  // Where nothing more can stand or hang, a painted detail of the place in the square at
  // (fx, fy): a cloud in open sky, ripples and a leaf or lily pads on water, stones or fallen
  // leaves on the ground, on a wall some small thing of the place. False when none fits.
  bool AddDetail(int fx, int fy) {
    if (details_ >= 50) return false;
    Raster& bg = scene_.background;
    for (int attempt = 0; attempt < 4; ++attempt) {
      float cx = fx + 25.0f + rng_.Range(-12.0f, 12.0f),
            cy = fy + 25.0f + rng_.Range(-12.0f, 12.0f);
      Box b{cx - 13, cy - 11, cx + 13, cy + 11};
      if (b.x0 < 1 || b.y0 < 1 || b.x1 > scene_.w - 1 || b.y1 > scene_.h - 1) continue;
      // Painted into the background, a detail may lie behind props, but not across painted
      // furniture, windows and the like, nor across another detail or a shelf; on a stage's
      // painted sky, a painted cloud.
      bool backdrop = false;
      for (const Obstacle& o : scene_.backdrops)
        backdrop = backdrop || (b.x0 > o.x0 && b.x1 < o.x1 && b.y0 > o.y0 && b.y1 < o.y1);
      bool clear = true;
      for (const std::vector<Obstacle>* list : {&scene_.fixtures, &scene_.obstacles})
        for (const Obstacle& o : *list) clear = clear && (backdrop || !Intersects(b, Outline(o)));
      for (const Box& t : detailBoxes_) clear = clear && !Intersects(b, t);
      if (!clear) continue;
      Color under = bg.At(int(cx), int(cy));
      uint32_t seed = uint32_t(HashSeed(seed_, 500 + details_));
      bool water = false;
      for (const Surface& sf : scene_.surfaces)
        water = water || (sf.kind == Surface::kWater && cx > sf.x0 && cx < sf.x1 &&
                          cy > sf.y0 - 32 && cy < sf.y1 + 5);
      if ((scene_.outdoors && cy < scene_.skyLine - 8) || backdrop) {
        if (!OpenSky(b)) continue;
        PaintCloudlet(bg, cx, cy, rng_.Range(9.0f, 15.0f), under, seed);
      } else if (water) {
        PaintRipples(bg, cx, cy, under, theme_ == "swamp", seed);
      } else if (scene_.outdoors || cy > scene_.floorLine + 4) {
        PaintGroundBits(bg, cx, cy, under, seed);
      } else {
        bool shelf = false;
        for (const Box& t : boards_) shelf = shelf || Intersects(b, t);
        if (shelf) continue;
        WallThing kind;
        if (!NextWallThing(&kind)) return false;
        PaintWallThing(bg, kind, cx, cy, under, seed);
      }
      detailBoxes_.push_back(b);
      ++details_;
      return true;
    }
    return false;
  }

  // Where nothing can be added, the light falls differently on the square at (fx, fy): a
  // patch of sun from a gap, or on what is already light (a bright sky too: the shadow of a
  // cloud) a soft shade; stronger where such a patch was not enough before.
  bool AddLightOrShade(int fx, int fy) {
    if (spots_.size() >= 80) return false;
    float cx = 0.0f, cy = 0.0f;
    bool free = false;
    for (int attempt = 0; attempt < 6 && !free; ++attempt) {
      cx = fx + 25.0f + rng_.Range(-16.0f, 16.0f);
      cy = fy + 25.0f + rng_.Range(-16.0f, 16.0f);
      free = true;
      for (const Box& o : spots_)
        free = free && !(std::fabs(o.x0 - cx) < 14.0f && std::fabs(o.y0 - cy) < 14.0f);
    }
    const Color& c =
        scene_.background.At(std::min(scene_.w - 1, int(cx)), std::min(scene_.h - 1, int(cy)));
    bool shade = 30 * c.r + 59 * c.g + 11 * c.b > 150 * 100;
    int before = 0;
    for (const Box& o : spots_)
      before += std::fabs(o.x0 - cx) < 30.0f && std::fabs(o.y0 - cy) < 30.0f;
    float strength = (shade ? -0.3f : 0.4f) * (1.0f + 0.35f * float(std::min(before, 3)));
    AddGlow(scene_, cx, cy, shade ? rng_.Range(34.0f, 40.0f) : rng_.Range(26.0f, 34.0f), strength);
    spots_.push_back({cx, cy, cx, cy});
    return true;
  }

 private:
  struct Pool {
    std::vector<int> own, extra, spare;
  };

  // A sprite of the pool, the place's own more often than not, each used at most a few times.
  int Pick(const Pool& p) {
    for (int attempt = 0; attempt < 24; ++attempt) {
      const std::vector<int>* v = &p.own;
      if (p.own.empty() || (!p.extra.empty() && rng_.Chance(0.3f))) v = &p.extra;
      if (attempt % 3 == 2 && !p.spare.empty()) v = &p.spare;
      if (v->empty()) continue;
      int s = rng_.Pick(*v);
      int limit = 1 + attempt / 8;
      if (use_[size_t(s)] < limit) return s;
    }
    return -1;
  }

  float Depth(float foot) const {
    float span = std::max(1.0f, float(scene_.h) - scene_.floorLine);
    float t = std::min(1.0f, std::max(0.0f, (foot - scene_.floorLine) / span));
    return 0.55f + 0.45f * t;
  }

  // The sprite's largest side in pixels when it stands at floor height `foot`.
  float PixelSize(int sp, float foot, float boost) const {
    float k = kPropScale * scene_.zoom * Depth(foot) * boost;
    return k * std::pow(sprites_[size_t(sp)].size, 0.55f);
  }

  // Where a shelf's things stand in depth: the table's feet, or the back wall.
  float ShelfFoot(const Surface& sf) const {
    if (sf.zBase > scene_.floorLine + 1) return std::min(sf.zBase, float(scene_.h));
    return scene_.floorLine;
  }

  void Dims(int sp, float side, float* w, float* h) const {
    const Raster& im = sprites_[size_t(sp)].img;
    float k = side / float(std::max(im.w, im.h));
    *w = im.w * k;
    *h = im.h * k;
  }

  void Add(int sp, float x, float y, float w, float h, int shadow, float z) {
    Prop p;
    p.sprite = sp;
    p.x = x; p.y = y; p.w = w; p.h = h;
    p.shadow = shadow;
    p.z = z;
    p.mirror = !sprites_[size_t(sp)].noMirror && rng_.Chance(0.5f);
    comp_.props.push_back(p);
    comp_.prepared.push_back(PrepareProp(p, sprites_));
    ++use_[size_t(sp)];
    boxes_.push_back({x, y, x + w, y + h});
  }

  // Clutter may overlap, but nothing hides most of another thing.
  bool Crowded(const Box& b, float share) const {
    for (const Box& o : boxes_)
      if (OverlapShare(b, o) > share) return true;
    return false;
  }

  bool AddOnFloor(const Surface& sf, float cx, float foot, float crowding = 0.45f) {
    int sp = Pick(floor_);
    if (sp < 0) return false;
    // Large plain things would leave plain squares of their own.
    // Large plain things would leave plain squares of their own; what would outgrow its
    // limit is left out rather than shrunk, so that sizes stay true to each other.
    float plain = sprites_[size_t(sp)].plainness;
    float cap = (plain > 0.6f ? 30.0f : (plain > 0.45f ? 40.0f : 64.0f)) * scene_.zoom;
    float natural = std::max(14.0f, PixelSize(sp, foot, 1.0f));
    if (natural > cap * 1.15f) return false;
    float side = std::min(cap, natural);
    float w, h;
    Dims(sp, side, &w, &h);
    float x = cx - w * rng_.Range(0.3f, 0.7f);
    Box b{x, foot - h, x + w, foot};
    if (x < -w * 0.2f || x + w > scene_.w + w * 0.2f || foot > scene_.h - 1) return false;
    if (cx < sf.x0 || cx > sf.x1) return false;
    for (const Obstacle& o : scene_.obstacles)
      if (Intersects(b, Outline(o)) && foot <= o.y1 + 3) return false;
    if (Crowded(b, crowding)) return false;
    Add(sp, x, foot - h, w, h, 2, foot);
    return true;
  }

  // One big thing of the place (furniture, a tree) at the back of the floor.
  void AddBig(const Surface& sf) {
    for (int attempt = 0; attempt < 6; ++attempt) {
      int sp = Pick(big_);
      if (sp < 0) return;
      float foot = sf.y0 + rng_.Range(0.0f, 0.3f) * (sf.y1 - sf.y0);
      float side = std::min(120.0f * scene_.zoom, PixelSize(sp, foot, 1.0f));
      float w, h;
      Dims(sp, side, &w, &h);
      float x = rng_.Range(sf.x0, std::max(sf.x0, sf.x1 - w));
      Box b{x, foot - h, x + w, foot};
      bool clear = true;
      for (const Obstacle& o : scene_.obstacles)
        clear = clear && !(Intersects(b, Outline(o)) && foot <= o.y1 + 3);
      if (!clear || Crowded(b, 0.3f)) continue;
      Add(sp, x, foot - h, w, h, 2, foot);
      return;
    }
  }

  // Things side by side along a shelf or table top, some touching or a little in front of
  // their neighbours.
  void FillShelf(const Surface& sf) {
    float foot = ShelfFoot(sf);
    float x = sf.x0 + rng_.Range(0.0f, sf.sparse ? 60.0f : 6.0f);
    int misses = 0;
    while (x < sf.x1 - 12 && misses < 6) {
      int sp = Pick(table_);
      if (sp < 0) break;
      float side = std::max(14.0f, PixelSize(sp, foot, 1.3f));
      float w, h;
      Dims(sp, side, &w, &h);
      float k = std::min({1.0f, sf.maxH / h, 56.0f / w});
      w *= k; h *= k;
      if (x + w > sf.x1 + 2 || h < 11) {
        ++misses;
        continue;
      }
      Add(sp, x, sf.y0 - h, w, h, 1, sf.zBase + 0.5f);
      x += w + (sf.sparse ? rng_.Range(30.0f, 110.0f) : rng_.Range(-0.2f * w, 6.0f));
    }
  }

  // One thing on a shelf whose things stand apart, where there is room near cx.
  bool AddOnShelf(const Surface& sf, float cx) {
    float foot = ShelfFoot(sf);
    int sp = Pick(table_);
    if (sp < 0) return false;
    float w, h;
    Dims(sp, std::max(14.0f, PixelSize(sp, foot, 1.3f)), &w, &h);
    float k = std::min({1.0f, sf.maxH / h, 56.0f / w});
    w *= k; h *= k;
    if (h < 11) return false;
    for (float dx : {0.0f, -18.0f, 18.0f, -32.0f, 32.0f}) {
      float x = std::min(sf.x1 - w, std::max(sf.x0, cx + dx - w * 0.5f));
      if (Crowded({x, sf.y0 - h, x + w, sf.y0}, relaxed_ ? 0.5f : 0.25f)) continue;
      Add(sp, x, sf.y0 - h, w, h, 1, sf.zBase + 0.5f);
      return true;
    }
    return false;
  }

  // Wall space that is bare: inside the wall, clear of painted fixtures, furniture, shelves
  // and pictures, and plain in the background.
  bool WallFree(const Box& b) const {
    if (b.x0 < 2 || b.x1 > scene_.w - 2 || b.y0 < 2 || b.y1 > scene_.floorLine - 10) return false;
    for (const Obstacle& o : scene_.fixtures)
      if (Intersects(b, Outline(o))) return false;
    for (const Obstacle& o : scene_.obstacles)
      if (Intersects(b, Outline(o))) return false;
    for (const Box& t : taken_)
      if (Intersects(b, t)) return false;
    for (const Box& t : boxes_)
      if (Intersects(b, t)) return false;
    return EdgeShare(b) < wallEdges_ * 1.5f + 0.03f;
  }

  bool HangOnWall(float cx, float cy) {
    if (wallProps_ >= (relaxed_ ? 4 : 2)) return false;
    for (int attempt = 0; attempt < 4; ++attempt) {
      int sp = Pick(wall_);
      if (sp < 0) return false;
      bool clock = sprites_[size_t(sp)].name.find("clock") != std::string::npos;
      if (clock && clocks_ > 0) continue;
      float side = std::min(44.0f, std::max(18.0f, PixelSize(sp, scene_.floorLine, 1.4f)));
      float w, h;
      Dims(sp, side, &w, &h);
      Box b{cx - w * 0.5f, cy - h * 0.5f, cx + w * 0.5f, cy + h * 0.5f};
      if (!WallFree({b.x0 - 4, b.y0 - 4, b.x1 + 4, b.y1 + 4})) continue;
      Add(sp, b.x0, b.y0, w, h, 1, 0.25f);
      taken_.push_back(b);
      ++wallProps_;
      clocks_ += clock ? 1 : 0;
      return true;
    }
    return false;
  }

  // A shelf on bare wall under the square, filled with the place's things.
  bool AddShelf(float cx, float cy) {
    if (shelves_ >= 10) return false;
    for (int attempt = 0; attempt < 14; ++attempt) {
      float len = rng_.Range(attempt < 7 ? 60.0f : 40.0f, attempt < 7 ? 120.0f : 70.0f);
      // Shelves keep to a few heights, as if put up together.
      float level = std::round((scene_.floorLine - 42.0f - cy) / 50.0f) + float(attempt % 3 == 2);
      float y = scene_.floorLine - 30.0f - 50.0f * level;
      if (y < cy - 2 || y > cy + 40) y = std::floor(cy + rng_.Range(4.0f, 18.0f));
      y = std::max(y, 42.0f);  // room above for the things on it
      if (y > cy + 30) continue;
      float x0 = std::floor(cx - len * rng_.Range(0.15f, 0.85f));
      Box zone{x0 - 3, y - 37, x0 + len + 3, y + 13};
      if (!WallFree(zone)) continue;
      PaintShelf(scene_.background, x0, x0 + len, y, scene_.shelfColor);
      Surface sf;
      sf.kind = Surface::kShelf;
      sf.x0 = x0 + 3; sf.x1 = x0 + len - 3;
      sf.y0 = sf.y1 = y;
      sf.maxH = 34;
      sf.zBase = 0;
      scene_.surfaces.push_back(sf);
      taken_.push_back(zone);
      boards_.push_back({x0 - 1, y - 1, x0 + len + 1, y + 15});
      FillShelf(sf);
      ++shelves_;
      return true;
    }
    return false;
  }

  bool HangPainting(float cx, float cy) {
    if (paintings_ >= (relaxed_ ? 4 : 3) || theme_ == "cave") return false;  // no frames on rock
    for (int attempt = 0; attempt < 6; ++attempt) {
      float w = rng_.Range(36.0f, 60.0f), h = w * rng_.Range(0.7f, 1.25f);
      Box b{std::floor(cx - w * 0.5f), std::floor(cy - h * 0.5f), std::floor(cx + w * 0.5f),
            std::floor(cy + h * 0.5f)};
      if (!WallFree({b.x0 - 4, b.y0 - 4, b.x1 + 6, b.y1 + 6})) continue;
      Color frame = rng_.Chance(0.5f) ? Rgb(175, 135, 55) : Rgb(95, 60, 35);
      uint32_t seed = uint32_t(HashSeed(seed_, 40 + paintings_));
      PaintPainting(scene_.background, {b.x0, b.y0, b.x1, b.y1}, frame, seed, 0.5f);
      taken_.push_back(b);
      ++paintings_;
      return true;
    }
    return false;
  }

  bool AddFlyer(float cx, float cy) {
    if (flyers_ >= (relaxed_ ? 10 : 3)) return false;
    int sp = Pick(sky_);
    if (sp < 0) return false;
    float w, h;
    Dims(sp, rng_.Range(16.0f, 26.0f) * scene_.zoom, &w, &h);
    Box b{cx - w * 0.5f, cy - h * 0.5f, cx + w * 0.5f, cy + h * 0.5f};
    if (b.y1 > scene_.skyLine - 4 || b.y0 < 2 || b.x0 < 2 || b.x1 > scene_.w - 2) return false;
    // Nothing flies through a trunk or a painted fixture.
    for (const std::vector<Obstacle>* list : {&scene_.obstacles, &scene_.fixtures})
      for (const Obstacle& o : *list)
        if (Intersects({b.x0 - 6, b.y0 - 6, b.x1 + 6, b.y1 + 6}, Outline(o))) return false;
    if (Crowded({b.x0 - 20, b.y0 - 20, b.x1 + 20, b.y1 + 20}, 0.0f)) return false;
    Add(sp, b.x0, b.y0, w, h, 0, 0.1f);
    ++flyers_;
    return true;
  }

  bool AddFloater(const Surface& sf, float cx, float foot) {
    int sp = Pick(water_);
    if (sp < 0) return false;
    float side = scene_.outdoors ? std::min(70.0f, std::max(16.0f, PixelSize(sp, foot, 1.0f)))
                                 : rng_.Range(sf.minH, sf.maxH);
    float w, h;
    Dims(sp, side, &w, &h);
    float x = cx - w * 0.5f;
    if (x < sf.x0 - w * 0.2f || x + w > sf.x1 + w * 0.2f) return false;
    Box b{x, foot - h, x + w, foot};
    if (Crowded(b, 0.15f)) return false;
    Add(sp, x, foot - h, w, h, 0, sf.zBase + foot);
    ++floaters_;
    return true;
  }

  // The small wall things of this place in turn, a few of each; false when all are used up.
  bool NextWallThing(WallThing* out) {
    using W = WallThing;
    static const std::vector<std::pair<std::string, std::vector<W>>> kByPlace = {
        {"attic", {W::kPicture, W::kHorseshoe, W::kHook, W::kWeb, W::kNote, W::kCalendar}},
        {"library", {W::kPicture, W::kScroll, W::kNote, W::kCalendar}},
        {"tavern", {W::kPicture, W::kHorseshoe, W::kHook, W::kNote, W::kMoss}},
        {"museum", {W::kPicture, W::kScroll, W::kPoster}},
        {"theatre", {W::kPoster, W::kPicture, W::kNote}},
        {"motel", {W::kPicture, W::kMirror, W::kNote, W::kHook, W::kCalendar}},
        {"church", {W::kMoss, W::kPicture, W::kScroll}},
        {"spooky", {W::kWeb, W::kPicture, W::kMirror, W::kNote}},
        {"prison", {W::kMoss, W::kWeb, W::kNote}},
        {"restaurant", {W::kScroll, W::kPicture, W::kPan, W::kCalendar}},
        {"cave", {W::kCavePainting, W::kMoss, W::kWeb}},
        {"barber", {W::kPoster, W::kPicture, W::kMirror, W::kCalendar}},
        {"school", {W::kPoster, W::kNote, W::kPicture, W::kCalendar}},
        {"kitchen", {W::kPan, W::kNote, W::kCalendar, W::kPicture}},
        {"basement", {W::kNote, W::kWeb, W::kCalendar, W::kHorseshoe, W::kHook}},
    };
    const std::vector<W>* kinds = nullptr;
    for (const auto& entry : kByPlace)
      if (entry.first == theme_) kinds = &entry.second;
    static const std::vector<W> kAny = {W::kPicture, W::kNote, W::kWeb};
    if (!kinds) kinds = &kAny;
    for (size_t n = 0; n < kinds->size(); ++n) {
      W k = (*kinds)[(wallThings_ + n) % kinds->size()];
      int& used = wallThingCount_[int(k)];
      if (used >= (k == W::kCalendar ? 2 : 4)) continue;
      ++used;
      ++wallThings_;
      *out = k;
      return true;
    }
    return false;
  }

  // Only sky and clouds in the box: nothing much darker than its middle (a tree, a roof, a
  // moon's edge) and nothing of another colour altogether.
  bool OpenSky(const Box& b) const {
    const Raster& bg = scene_.background;
    auto luma = [](const Color& c) { return 30 * c.r + 59 * c.g + 11 * c.b; };
    Color c0 = bg.At(int(b.x0 + b.x1) / 2, int(b.y0 + b.y1) / 2);
    for (int y = int(b.y0); y < int(b.y1); y += 2)
      for (int x = int(b.x0); x < int(b.x1); x += 2) {
        const Color& c = bg.At(x, y);
        if (ColorDistance(c, c0) > 150 || luma(c) * 10 < luma(c0) * 7) return false;
      }
    return true;
  }

  // Share of strong brightness edges in a box of the background: painted detail.
  float EdgeShare(const Box& b) const {
    int x0 = std::max(0, int(b.x0)), y0 = std::max(0, int(b.y0));
    int x1 = std::min(scene_.w, int(b.x1)), y1 = std::min(scene_.h, int(b.y1));
    if (x1 <= x0 || y1 <= y0) return 1.0f;
    auto at = [&](int x, int y) { return edges_[size_t(y) * size_t(scene_.w + 1) + size_t(x)]; };
    int n = at(x1, y1) - at(x0, y1) - at(x1, y0) + at(x0, y0);
    return float(n) / float((x1 - x0) * (y1 - y0));
  }

  void MeasureBackground() {
    const Raster& bg = scene_.background;
    int W = scene_.w + 1;
    edges_.assign(size_t(W) * size_t(scene_.h + 1), 0);
    auto luma = [&](int x, int y) {
      const Color& c = bg.At(x, y);
      return (30 * c.r + 59 * c.g + 11 * c.b) / 100;
    };
    for (int y = 0; y < scene_.h; ++y)
      for (int x = 0; x < scene_.w; ++x) {
        int l = luma(x, y);
        int d = std::max(x + 1 < scene_.w ? std::abs(luma(x + 1, y) - l) : 0,
                         y + 1 < scene_.h ? std::abs(luma(x, y + 1) - l) : 0);
        size_t i = size_t(y + 1) * size_t(W) + size_t(x + 1);
        edges_[i] = (d > 40 ? 1 : 0) + edges_[i - 1] + edges_[i - size_t(W)] -
                    edges_[i - size_t(W) - 1];
      }
    // The wall's texture (planks, wallpaper) is the median of its squares.
    std::vector<float> shares;
    for (float y = 4; y + 40 < scene_.floorLine - 10; y += 20)
      for (float x = 4; x + 40 < scene_.w; x += 20)
        shares.push_back(EdgeShare({x, y, x + 40, y + 40}));
    if (!shares.empty()) {
      std::nth_element(shares.begin(), shares.begin() + long(shares.size() / 2), shares.end());
      wallEdges_ = shares[shares.size() / 2];
    }
  }

  Rng& rng_;
  Scene& scene_;
  Composer& comp_;
  const std::vector<Sprite>& sprites_;
  std::vector<int> use_;
  uint32_t seed_;
  Pool floor_, big_, table_, wall_, sky_, water_;
  std::vector<Box> boxes_;   // every prop placed here
  std::vector<Box> taken_;   // wall space in use
  std::vector<int> edges_;   // summed-area table of strong edges in the background
  float wallEdges_ = 0.0f;   // the usual edge share of the bare wall's own texture
  int wallProps_ = 0, clocks_ = 0, shelves_ = 0, paintings_ = 0, flyers_ = 0, floaters_ = 0;
  std::string theme_;
  std::vector<Box> boards_;  // shelf boards with their brackets
  int details_ = 0;
  std::vector<Box> detailBoxes_;  // painted details
  size_t wallThings_ = 0;         // wall things painted, and of each kind
  int wallThingCount_[16] = {};
  std::vector<Box> spots_;  // patches of light or shade added (their centres)
  bool relaxed_ = false;
};

// The look-alikes among the cut squares of a picture as stored: a coarse grid finds most of
// them at a quarter of the cost; when it finds none, the full grid decides.
std::vector<Twin> TwinsInStored(const std::vector<uint8_t>& png) {
  Raster stored;
  if (!DecodePng(png, &stored)) throw std::runtime_error("a pieces picture does not decode");
  std::vector<uint32_t> argb(stored.px.size());
  for (size_t i = 0; i < argb.size(); ++i) {
    const Color& c = stored.px[i];
    argb[i] = 0xFF000000u | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | uint32_t(c.b);
  }
  LookalikeFinder finder(argb.data(), stored.w, stored.h);
  std::vector<Twin> twins = finder.FindTwins(PieceCuts(10), kLookalikeDifference, false);
  if (twins.empty()) twins = finder.FindTwins(PieceCuts(5), kLookalikeDifference, false);
  return twins;
}

// No square where a piece can be cut may look like another square. Each look-alike pair
// gets, on one side, something that belongs to the place; where nothing more fits, the light
// falls differently there. Throws when look-alikes remain, so that no such picture is built.
void SeparateLookalikes(int place, Dresser& dresser, Composer* comp, Raster* a,
                        std::vector<uint8_t>* png) {
  std::vector<std::pair<int, int>> changed;  // squares changed so far
  auto changedNear = [&](int x, int y) {
    for (const auto& c : changed)
      if (std::abs(c.first - x) < 20 && std::abs(c.second - y) < 20) return true;
    return false;
  };
  for (int phase = 0; phase < 2; ++phase) {
    for (int round = 0; round < (phase == 0 ? 12 : 30); ++round) {
      std::vector<Twin> twins = TwinsInStored(*png);
      if (twins.empty()) return;
      std::sort(twins.begin(), twins.end(),
                [](const Twin& x, const Twin& y) { return x.difference < y.difference; });
      std::vector<std::pair<int, int>> picked;
      bool any = false;
      for (const Twin& t : twins) {
        // One change to each pair, on one side: changing both alike would keep them alike.
        bool near = false;
        for (const auto& q : picked)
          near = near || (std::abs(q.first - t.px) < 28 && std::abs(q.second - t.py) < 28) ||
                 (std::abs(q.first - t.qx) < 28 && std::abs(q.second - t.qy) < 28);
        if (near) continue;
        picked.push_back({t.px, t.py});
        picked.push_back({t.qx, t.qy});
        // Keep changing the side changed before, so that the two grow apart.
        bool swap = changedNear(t.qx, t.qy) && !changedNear(t.px, t.py);
        int ax = swap ? t.qx : t.px, ay = swap ? t.qy : t.py;
        int bx = swap ? t.px : t.qx, by = swap ? t.py : t.qy;
        bool ok = phase == 0 ? dresser.Fill(ax, ay) || dresser.Fill(bx, by) ||
                                   dresser.AddDetail(ax, ay) || dresser.AddDetail(bx, by)
                             : dresser.AddLightOrShade(ax, ay) || dresser.AddLightOrShade(bx, by);
        if (ok) changed.push_back({ax, ay});
        any = any || ok;
      }
      if (!any) break;
      *a = comp->Render();
      *png = EncodePalettePng(*a, PictureOptions());
    }
  }
  if (!TwinsInStored(*png).empty())
    throw std::runtime_error("a pieces picture of place " + std::to_string(place) +
                             " keeps squares that look like others");
}

// Dresses the scene, then fills plain squares until none is left, then checks the picture as
// it is stored: the palette can merge near colours into one, so squares that became plain in
// the file get things too. Last, look-alike squares are told apart.
std::vector<uint8_t> MakePiecesPicture(int place, const std::string& theme, Rng& rng, Scene* scene,
                                       Composer* comp, Raster* a) {
  Dresser dresser(place, theme, rng, scene, comp);
  dresser.DressSurfaces();
  *a = comp->Render();
  for (int pass = 0; pass < 16; ++pass) {
    std::vector<std::pair<int, int>> flat = FindFlatWindows(*a, kMaxOneColourShare);
    if (flat.empty()) break;
    bool any = false;
    for (const auto& f : flat) any = dresser.Fill(f.first, f.second) || any;
    if (!any) break;
    *a = comp->Render();
  }
  std::vector<uint8_t> png = EncodePalettePng(*a, PictureOptions());
  for (int round = 0; round < 8; ++round) {
    Raster stored;
    if (!DecodePng(png, &stored)) break;
    std::vector<std::pair<int, int>> flat = FindFlatWindows(stored, kMaxOneColourShareStored);
    if (flat.empty()) break;
    if (round >= 2) dresser.Relax();
    bool any = false;
    for (const auto& f : flat) any = dresser.Fill(f.first, f.second) || any;
    if (!any) break;
    *a = comp->Render();
    png = EncodePalettePng(*a, PictureOptions());
  }
  SeparateLookalikes(place, dresser, comp, a, &png);
  return png;
}

// Mistakes pictures: five changes of varied kinds whose rectangles fit the limits, show
// clearly and do not overlap (except items 2 and 4 of picture 166, which must).
void ChooseChanges(int picture, int place, const std::string& theme, Rng& rng, const Composer& comp,
                   const Raster& a, std::vector<Change>* changes, Rect rects[5]) {
  const std::vector<Sprite>& sprites = *comp.sprites;
  std::vector<ChangeKind> order = {ChangeKind::kRemove, ChangeKind::kAdd, ChangeKind::kSwap,
                                   ChangeKind::kRecolor, ChangeKind::kMirror, ChangeKind::kMove};
  rng.Shuffle(order);
  std::vector<int> usedProps;
  for (int j = 0; j < 5; ++j) {
    bool done = false;
    for (int attempt = 0; attempt < 600 && !done; ++attempt) {
      // Prefer the planned kind; fall back to the kinds that always work.
      ChangeKind k = order[size_t(j)];
      if (attempt >= 20) k = attempt % 2 ? ChangeKind::kRemove : ChangeKind::kAdd;
      if (attempt >= 80) k = attempt % 3 == 0 ? ChangeKind::kSwap : (attempt % 3 == 1 ? ChangeKind::kRemove : ChangeKind::kAdd);
      Change c;
      if (attempt >= 160) k = ChangeKind::kAdd;  // a crowded scene: any sprite that fits
      if (!ProposeChange(comp, k, rng, theme, PlaceExtraTags(place), attempt >= 160, usedProps, &c)) continue;
      // Picture 166 keeps an overlap between items 2 and 4: item 4 is added across a
      // corner of item 2's rectangle.
      bool wantOverlap = picture == 166 && j == 4;
      if (wantOverlap) {
        c.kind = ChangeKind::kAdd;
        c.index = -1;
        const Rect& r2 = rects[2];
        Prop p = c.after;
        const Raster& im = sprites[size_t(p.sprite)].img;
        p.h = 30; p.w = 30.0f * float(im.w) / float(im.h);
        if (p.w > 45) { p.w = 45; p.h = 45.0f * float(im.h) / float(im.w); }
        p.x = float(r2.x2) - 12.0f;
        p.y = float(r2.y2) - 12.0f;
        if (p.x + p.w > kPicW - 2) p.x = float(r2.x1) - p.w + 12.0f;
        if (p.y + p.h > kPicH - 2) p.y = float(r2.y1) - p.h + 12.0f;
        p.z = 2e6f;
        p.shadow = 1;
        c.after = p;
      }
      Evaluated ev = Evaluate(comp, a, c);
      if (!ev.ok) continue;
      bool clash = false;
      for (int q = 0; q < j; ++q) {
        bool ov = Overlap(ev.rect, rects[q]);
        if (wantOverlap && q == 2) clash = clash || !ov;
        else clash = clash || ov;
      }
      // Changes must not touch each other's props either.
      if (c.index >= 0)
        for (const Change& o : *changes) clash = clash || o.index == c.index;
      if (clash) continue;
      rects[j] = ev.rect;
      changes->push_back(c);
      if (c.index >= 0) usedProps.push_back(c.index);
      done = true;
    }
    if (!done) throw std::runtime_error("picture " + std::to_string(picture) + ": no room for change " + std::to_string(j));
  }
}

PictureResult MakePicture(int picture, const std::vector<Sprite>& sprites) {
  int place = picture / 10 + 1, position = picture % 10;
  bool pieces = picture % 4 == 3;
  uint64_t seed = HashSeed(0x51A7E5u, uint64_t(picture));
  Scene scene = BuildPlaceScene(place, position, pieces, kPicW, kPicH, sprites, seed);
  std::string theme = PlaceTheme(place);
  Rng rng(HashSeed(seed, 77));
  PictureResult res;

  Composer comp;
  comp.scene = &scene;
  comp.sprites = &sprites;
  comp.props = scene.props;
  std::vector<Change> changes;
  const Rect* fixed = FixedRects(picture);
  if (fixed) AddFixedChanges(fixed, picture, theme, rng, &scene, &comp, &changes, res.rects);
  for (const Prop& p : comp.props) comp.prepared.push_back(PrepareProp(p, sprites));
  Raster a = comp.Render();

  if (pieces) {
    res.pngA = MakePiecesPicture(place, theme, rng, &scene, &comp, &a);
    return res;
  }
  if (!fixed) ChooseChanges(picture, place, theme, rng, comp, a, &changes, res.rects);

  std::vector<Prop> propsB = comp.props;
  std::vector<PreparedProp> prepB = comp.prepared;
  for (const Change& c : changes) ApplyChange(c, sprites, &propsB, &prepB);
  Raster b;
  RenderScene(scene, propsB, prepB, &b);
  // Outside the rectangles B is A, exactly.
  for (int y = 0; y < kPicH; ++y)
    for (int x = 0; x < kPicW; ++x) {
      bool inside = false;
      for (const Rect& r : res.rects) inside = inside || (x >= r.x1 && x < r.x2 && y >= r.y1 && y < r.y2);
      if (!inside) b.At(x, y) = a.At(x, y);
    }
  EncodePalettePngPair(a, b, &res.pngA, &res.pngB, PictureOptions());
  return res;
}

std::vector<uint8_t> MakePlaceImage(int place, const std::vector<Sprite>& sprites) {
  Scene scene = BuildPlaceScene(place, -1, false, 400, 300, sprites, HashSeed(0x91ACEu, uint64_t(place)));
  std::vector<PreparedProp> prepared;
  for (const Prop& p : scene.props) prepared.push_back(PrepareProp(p, sprites));
  Raster out;
  RenderScene(scene, scene.props, prepared, &out);
  return EncodePalettePng(out, PictureOptions());
}

std::string LevelData(const std::vector<PictureResult>& results) {
  std::string s;
  char buf[32];
  for (int i = 0; i < kPictures; ++i)
    for (int j = 0; j < 5; ++j) {
      const Rect& r = results[size_t(i)].rects[j];
      for (int v : {r.x1, r.x2, r.y1, r.y2}) {
        std::snprintf(buf, sizeof buf, "%d\r\n", v);
        s += buf;
      }
    }
  return s;
}

}  // namespace

void GeneratePictures(const Paths& paths) {
  std::vector<Sprite> sprites = LoadSprites(paths.assets);
  std::vector<PictureResult> results(kPictures);
  std::vector<std::vector<uint8_t>> placeImages(kPlaces);

  // Jobs: the pieces pictures first (they take longest), then the place images, then the
  // other pictures; each job has its own seed, so the bytes do not depend on the number of
  // threads or the order they run in.
  std::vector<int> order;  // picture index, or -place for a place image
  for (int i = 3; i < kPictures; i += 4) order.push_back(i);
  for (int p = 1; p <= kPlaces; ++p) order.push_back(-p);
  for (int i = 0; i < kPictures; ++i)
    if (i % 4 != 3) order.push_back(i);
  const int jobCount = int(order.size());
  std::atomic<int> next{0};
  std::mutex errorLock;
  std::string error;
  auto worker = [&]() {
    for (;;) {
      int k = next.fetch_add(1);
      if (k >= jobCount) return;
      int j = order[size_t(k)];
      try {
        if (j < 0)
          placeImages[size_t(-j - 1)] = MakePlaceImage(-j, sprites);
        else
          results[size_t(j)] = MakePicture(j, sprites);
      } catch (const std::exception& e) {
        std::lock_guard<std::mutex> lock(errorLock);
        if (error.empty()) error = e.what();
      }
    }
  };
  unsigned n = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < n; ++t) threads.emplace_back(worker);
  for (std::thread& t : threads) t.join();
  if (!error.empty()) throw std::runtime_error(error);

  for (int p = 0; p < kPlaces; ++p)
    WriteFile(paths, "data/screens/place" + std::to_string(p + 1) + ".png", placeImages[size_t(p)]);
  for (int i = 0; i < kPictures; ++i) {
    std::string base = "data/pics/bild" + std::to_string(i + 1);
    WriteFile(paths, base + "a.png", results[size_t(i)].pngA);
    if (i % 4 != 3) WriteFile(paths, base + "b.png", results[size_t(i)].pngB);
  }
  std::string level = LevelData(results);
  WriteFile(paths, "data/data/leveldata.dat", std::vector<uint8_t>(level.begin(), level.end()));
}

}  // namespace mediagen
