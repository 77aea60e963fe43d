// GENERATOR-INTERNAL: what each place looks like. Every place has one style family (its
// walls, floor, light and furniture); its ten pictures vary the layout, the camera height,
// the time of day and the props, and the place image shows the place as a whole.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "pictures_paint.h"
#include "pictures_scene.h"

namespace mediagen {

namespace {

// Per-build state handed to every place painter. s and rng are references, so painters write
// straight into the caller's Scene and advance the caller's Rng. That same Rng is later passed to
// PopulateSurfaces, so adding or removing one draw in a painter changes every later random choice,
// including where props go. scale is 1.25 for close-ups and enlarges floor and water props.
struct Ctx {
  Scene& s;
  Rng& rng;
  uint32_t seed;
  int place, position;
  bool dense, overview;
  float W, H;
  Daytime time;
  float scale;  // props grow in close-ups
};

// Derives a 32-bit sub-seed for one painting step from the context seed and a fixed key k. Because
// it does not touch c.rng, a step keyed this way looks the same however many rng draws came before
// it. Its seed does not change when other steps are added or removed.
uint32_t Sub(const Ctx& c, uint32_t k) { return uint32_t(HashSeed(c.seed, k)); }

// Adds a floor band: props stand with their bottoms between y0 and y1. Heights scale with c.scale.
// With maxH 78 in a close-up, maxH is 97.5 and minH is min(48.75, 42.5) = 42.5. wanted rises to
// 2n+1 in pieces pictures and to n+1 otherwise, so 5 becomes 11 or 6.
void FloorBand(Ctx& c, float x0, float x1, float y0, float y1, float maxH, int wanted) {
  Surface f;
  f.kind = Surface::kFloor;
  f.x0 = x0; f.x1 = x1; f.y0 = y0; f.y1 = y1;
  // Indoors a pieces picture uses the whole floor, up to the wall.
  if (c.dense && c.s.skyLine <= 0.0f) f.y0 = std::min(y0, c.s.floorLine + 10);
  f.maxH = maxH * c.scale; f.minH = std::min(f.maxH * 0.5f, 34.0f * c.scale);
  f.wanted = c.dense ? wanted * 2 + 1 : wanted + 1;
  c.s.surfaces.push_back(f);
}

// Adds a flat ledge at height y (y0 == y1) for props to stand on. It is not scaled by c.scale,
// unlike floor and water bands. minH is 60% of maxH, capped at 22: maxH 40 gives 22 and maxH 30
// gives 18. Pieces pictures try two more props.
void ShelfTop(Ctx& c, float x0, float x1, float y, float maxH, int wanted, float z) {
  Surface f;
  f.kind = Surface::kShelf;
  f.x0 = x0; f.x1 = x1; f.y0 = y; f.y1 = y;
  f.maxH = maxH; f.minH = std::min(maxH * 0.6f, 22.0f);
  f.wanted = c.dense ? wanted + 2 : wanted;
  // Callers pass the foot y of the thing the ledge belongs to (a chest, counter or table) or 0 for
  // wall shelves. Per the header, props on the ledge then draw above everything with a lower z.
  f.zBase = z;
  c.s.surfaces.push_back(f);
}

// Adds an area on a wall where props hang inside the whole box. An area narrower or shorter than
// 20 px is dropped without any surface being added. maxH is clipped to the area's height, so an
// area 30 px tall never asks for a 44 px prop.
void WallArea(Ctx& c, float x0, float y0, float x1, float y1, float maxH, int wanted) {
  if (x1 - x0 < 20 || y1 - y0 < 20) return;
  Surface f;
  f.kind = Surface::kWall;
  f.x0 = x0; f.x1 = x1; f.y0 = y0; f.y1 = y1;
  f.maxH = std::min(maxH, y1 - y0); f.minH = std::min(f.maxH, 22.0f);
  f.wanted = c.dense ? wanted + 1 : wanted;
  c.s.surfaces.push_back(f);
}

// Adds an area for flying props. Sizes are fixed at 16..34 px and are not scaled by c.scale.
void SkyArea(Ctx& c, float x0, float y0, float x1, float y1, int wanted) {
  Surface f;
  f.kind = Surface::kSky;
  f.x0 = x0; f.x1 = x1; f.y0 = y0; f.y1 = y1;
  f.maxH = 34; f.minH = 16;
  f.wanted = c.dense ? wanted + 2 : wanted;
  c.s.surfaces.push_back(f);
}

// Adds a band where floating props sit. maxH scales with close-ups (50 becomes 62.5), while minH
// stays at 24.
void WaterBand(Ctx& c, float x0, float x1, float y0, float y1, int wanted) {
  Surface f;
  f.kind = Surface::kWater;
  f.x0 = x0; f.x1 = x1; f.y0 = y0; f.y1 = y1;
  f.maxH = 50 * c.scale; f.minH = 24;
  f.wanted = c.dense ? wanted + 2 : wanted;
  c.s.surfaces.push_back(f);
}

// Splits [x0, x1) into n segments with some jitter; returns their left edges plus x1.
std::vector<float> Slots(Ctx& c, float x0, float x1, int n) {
  // Returns n + 1 edges for n slots. The outer edges stay exact and each inner edge moves by up to
  // 6% of the span. Example: 0..300 with n = 3 gives 0, 100±18, 200±18, 300. Since 2 × 0.06 is
  // below 1/n for every n the callers use (at most 5), neighbouring edges cannot cross. It takes n
  // − 1 draws from c.rng.
  std::vector<float> v;
  for (int i = 0; i <= n; ++i) {
    float t = float(i) / float(n);
    float j = (i == 0 || i == n) ? 0.0f : c.rng.Range(-0.06f, 0.06f);
    v.push_back(x0 + (x1 - x0) * (t + j));
  }
  return v;
}

// Picks the light of a picture from its position. Because 7 and 10 share no factor, k takes each
// value 0..9 exactly once over positions 0..9. An ordinary place therefore gets 5 day, 3 dusk and
// 2 night pictures, and a dark place gets 4 dusk and 6 night. Example: place 3, position 2 gives
// 17 % 10 = 7, which is dusk.
Daytime TimeFor(int position, int place) {
  // Cemetery, spooky house, swamp and forest lean to dusk and night.
  bool dark = place == 8 || place == 11 || place == 12 || place == 13;
  int k = (position * 7 + place) % 10;
  if (dark) return k < 4 ? Daytime::kDusk : Daytime::kNight;
  return k < 5 ? Daytime::kDay : (k < 8 ? Daytime::kDusk : Daytime::kNight);
}

// A shelf whose things stand apart (a bookcase row, a row of seats).
void SparseShelf(Ctx& c, float x0, float x1, float y, float maxH, float z) {
  // Like ShelfTop but flagged sparse, so its props stand apart. wanted stays at the default 3 and
  // is not raised for pieces pictures. minH is capped at 18 rather than 22.
  Surface f;
  f.kind = Surface::kShelf;
  f.x0 = x0; f.x1 = x1; f.y0 = y; f.y1 = y;
  f.maxH = maxH; f.minH = std::min(maxH * 0.6f, 18.0f);
  f.sparse = true;
  f.zBase = z;
  c.s.surfaces.push_back(f);
}

// Paints webs in the top-left corner, the top-right corner and, on an rng.Chance(0.5f), at the
// left end of the floor line. The third Range is drawn only when the chance holds, so the number
// of rng draws varies.
void Cobwebs(Ctx& c, float hz) {
  PaintCobweb(c.s.background, 0, 0, c.rng.Range(28.0f, 45.0f), 0);
  PaintCobweb(c.s.background, c.W, 0, c.rng.Range(22.0f, 40.0f), 1);
  if (c.rng.Chance(0.5f)) PaintCobweb(c.s.background, 0, hz, c.rng.Range(16.0f, 26.0f), 2);
}

// A textured baseboard between wall and floor.
void Baseboard(Ctx& c, float hz, Color wood) {
  // The board spans the 8 px above hz, with a 1.5 px strip shaded by 1.3 along its top edge. A
  // translucent black strip covers the first 3 px of floor below it.
  FillRect(c.s.background, 0, hz - 8, c.W, hz, wood);
  FillRect(c.s.background, 0, hz - 8, c.W, hz - 6.5f, Shade(wood, 1.3f));
  FillRect(c.s.background, 0, hz, c.W, hz + 3, Rgba(0, 0, 0, 70));
}

// Sets the camera height. The overview takes the middle of [lo, hi]. Other pictures index the
// steps table by position, so consecutive pictures jump around. Example: lo 0.6, hi 0.72, position
// 4 gives 0.72 H, and position 6 gives 0.612 H. Storing floorLine here is a side effect FloorBand
// relies on, so every painter calls Horizon first.
float Horizon(Ctx& c, float lo, float hi) {
  static const float steps[10] = {0.5f, 0.2f, 0.8f, 0.35f, 1.0f, 0.6f, 0.1f, 0.9f, 0.45f, 0.7f};
  float hz = c.overview ? c.H * (lo + hi) * 0.5f : c.H * (lo + (hi - lo) * steps[c.position % 10]);
  c.s.floorLine = hz;
  return hz;
}

// A painted thing standing on the floor at y1: props go in front of it, never across it.
void Obstruct(Ctx& c, float x0, float y0, float x1, float y1) {
  // Records a floor thing's box. Per the header, props may overlap it only if they stand below its
  // foot y1.
  c.s.obstacles.push_back({x0, y0, x1, y1});
}

// A painted thing on a wall that nothing may be hung or shelved over.
void Fixture(Ctx& c, float x0, float y0, float x1, float y1) {
  // Records a wall thing's box so that nothing is hung or shelved across it.
  c.s.fixtures.push_back({x0, y0, x1, y1});
}

// ---- the places ---------------------------------------------------------------------------

void Attic(Ctx& c) {
  // Attic: a plank wall, a floor, rafters, a round window with sky, a shelf, an optional chest and
  // a hanging bulb.
  Raster& bg = c.s.background;
  float hz = Horizon(c, 0.6f, 0.72f);
  Color wood = Rgb(150, 105, 65);
  PaintPlanks(bg, {0, 0, c.W, hz}, wood, true, 22.0f, Sub(c, 1), c.dense);
  PaintFloorPlanks(bg, {0, hz, c.W, c.H}, Rgb(140, 95, 55), Sub(c, 2));
  PaintRafters(bg, int(c.W), hz, Rgb(120, 80, 45));
  Baseboard(c, hz, Rgb(100, 65, 40));
  float wx = c.position % 2 ? c.W * 0.62f : c.W * 0.3f;
  float ws = 46;
  // A round window under the ridge.
  FillCircle(bg, wx, hz * 0.42f, ws * 0.62f, Rgb(90, 60, 35));
  // The sky is painted into its own ws × ws raster and then copied into the background through a
  // round mask. The test dx² + dy² < ws²/4 keeps only the pixels inside radius ws/2, centred on
  // (wx, 0.42 hz).
  Raster pane{int(ws), int(ws)};
  PaintSky(pane, {0, 0, ws, ws}, c.time, Sub(c, 3));
  for (int y = 0; y < pane.h; ++y)
    for (int x = 0; x < pane.w; ++x) {
      float dx = x - ws * 0.5f, dy = y - ws * 0.5f;
      if (dx * dx + dy * dy < ws * ws * 0.25f) BlendAt(bg, int(wx - ws * 0.5f) + x, int(hz * 0.42f - ws * 0.5f) + y, pane.At(x, y));
    }
  // Two 2.5 px bars cross at the window centre as mullions.
  DrawLine(bg, wx - ws * 0.5f, hz * 0.42f, wx + ws * 0.5f, hz * 0.42f, 2.5f, Rgb(90, 60, 35));
  DrawLine(bg, wx, hz * 0.42f - ws * 0.5f, wx, hz * 0.42f + ws * 0.5f, 2.5f, Rgb(90, 60, 35));
  // The fixture box reaches 0.65 ws from the centre, just outside the frame disc of radius 0.62 ws
  // painted above.
  Fixture(c, wx - ws * 0.65f, hz * 0.42f - ws * 0.65f, wx + ws * 0.65f, hz * 0.42f + ws * 0.65f);
  // Light falls in a dusty beam.
  if (c.time != Daytime::kNight)
    FillPolygon(bg, {{wx - ws * 0.4f, hz * 0.42f}, {wx + ws * 0.4f, hz * 0.42f}, {wx + ws * 1.6f, c.H}, {wx + ws * 0.2f, c.H}}, Rgba(255, 240, 200, 28));
  // A shelf on the other side, a chest, a bulb.
  float sx = c.position % 2 ? 20.0f : c.W * 0.58f;
  float sy = hz * 0.62f;
  PaintShelf(bg, sx, sx + 120, sy, Rgb(120, 80, 45));
  ShelfTop(c, sx + 4, sx + 116, sy, 40, 3, 0);
  // The chest appears in the overview and at every position except 2, 5 and 8.
  if (c.overview || c.position % 3 != 2) {
    float cx = c.position % 2 ? c.W * 0.08f : c.W * 0.78f;
    PaintChest(bg, cx, hz + 30, 70, 44, Rgb(120, 70, 35));
    // The chest's box runs from its lid (hz + 30 − 44) down to its foot at hz + 30. Its lid
    // becomes a one-prop ledge with zBase at that foot, so lid props sort with the chest's depth.
    Obstruct(c, cx, hz + 30 - 44, cx + 70, hz + 30);
    ShelfTop(c, cx + 8, cx + 62, hz + 30 - 44, 32, 1, hz + 30);
  }
  PaintHangingLamp(bg, c.W * 0.5f, 26, hz * 0.25f, Rgb(70, 70, 60));
  // Keeps props off the bulb and its cord: a 32 px column from the ceiling to 18 px below the
  // bulb's hang point.
  Fixture(c, c.W * 0.5f - 16, 0, c.W * 0.5f + 16, hz * 0.25f + 18);
  InitLight(c.s, c.time == Daytime::kNight ? 0.8f : 0.95f, 0.35f);
  AddGlow(c.s, c.W * 0.5f, hz * 0.25f + 14, 150, 0.3f);
  // Night leaves the window only a faint glow (0.05 instead of 0.25). The bulb keeps the same glow
  // at every hour.
  AddGlow(c.s, wx, hz * 0.42f, 110, c.time == Daytime::kNight ? 0.05f : 0.25f);
  Cobwebs(c, hz);
  // A wall area on the shelf's side of the room, from 0.7 hz down to 12 px above the floor line.
  // It lies below the shelf at 0.62 hz.
  WallArea(c, c.position % 2 ? c.W * 0.08f : c.W * 0.6f, hz * 0.7f, c.position % 2 ? c.W * 0.45f : c.W * 0.95f, hz - 12, 44, 1);
  FloorBand(c, 0, c.W, hz + 30, c.H - 4, 78, 5);
  c.s.lightTint = Rgb(255, 240, 215);
}

// Park: sky, hills, grass, a winding path, trees, an optional pond, bushes, a bench with a lamp
// post, and a fence.
void Park(Ctx& c) {
  Raster& bg = c.s.background;
  float hz = Horizon(c, 0.42f, 0.56f);
  // Setting skyLine makes the area above the horizon the only place for flying props. It also
  // keeps FloorBand's rule for indoor pieces pictures from applying here.
  c.s.skyLine = hz;
  PaintSky(bg, {0, 0, c.W, hz}, c.time, Sub(c, 1), true, c.dense ? 0.6f : 0.35f);
  if (c.time == Daytime::kNight) PaintMoon(bg, c.W * 0.8f, hz * 0.3f, 12);
  else FillRadialGradient(bg, c.W * 0.15f, hz * 0.25f, 40, Rgba(255, 250, 210, 230), Rgba(255, 250, 210, 0));
  if (c.dense) PaintCumulus(bg, {0, 0, c.W, hz - 30}, c.time, Sub(c, 60), 1500.0f);
  PaintHills(bg, {0, hz - 45, c.W, hz + 4}, Rgb(80, 125, 85), 1.5f, Sub(c, 2));
  PaintHills(bg, {0, hz - 22, c.W, hz + 6}, Rgb(70, 135, 70), 3.0f, Sub(c, 3));
  PaintGrass(bg, {0, hz, c.W, c.H}, Rgb(90, 150, 60), Sub(c, 4));
  // A gravel path winding to the front.
  float px = c.W * c.rng.Range(0.3f, 0.7f);
  std::vector<Pt> path = {{px - 8, hz}, {px + 8, hz}, {px + c.W * 0.25f, c.H}, {px - c.W * 0.2f, c.H}};
  ShadePolygon(bg, path, [&](int x, int y) { return Shade(Rgb(205, 185, 150), 0.85f + 0.25f * HashNoise(Sub(c, 5), x, y)); });
  // Trees at the back, a pond on some days.
  Rng& rng = c.rng;
  int trees = c.dense ? 7 : 4;
  for (int i = 0; i < trees; ++i) {
    float tx = rng.Range(0.0f, c.W), th = rng.Range(70.0f, 130.0f);
    // A tree within 30 px of the path is skipped after its x and height are drawn, so the other
    // trees still use the same rng draws.
    if (std::fabs(tx - px) < 30) continue;
    // Only pieces pictures register trees as obstacles. The box is the lower 55% of the tree and
    // 20% of its height wide, roughly its trunk, so props can stand beside the crown's painted
    // edge.
    if (!c.dense) {
      float value = rng.Range(0.45f, 0.65f);
      Color leaf = FromHsv(rng.Range(85, 130), 0.55f, value);
      TreeKind kind = rng.Chance(0.25f) ? TreeKind::kPine : TreeKind::kLeafy;
      PaintTree(bg, tx, hz + rng.Range(4.0f, 18.0f), th, kind, leaf, Sub(c, 10 + i));
      continue;
    }
    float foot = hz + rng.Range(4.0f, 18.0f);
    TreeKind kind = rng.Chance(0.25f) ? TreeKind::kPine : TreeKind::kLeafy;
    float hue = rng.Range(85, 130), value = rng.Range(0.45f, 0.65f);
    PaintTree(bg, tx, foot, th, kind, FromHsv(hue, 0.55f, value), Sub(c, 10 + i), true);
    Obstruct(c, tx - th * 0.1f, foot - th * 0.55f, tx + th * 0.1f, foot);
  }
  // The pond appears at positions 1, 4 and 7 and in the overview.
  bool pond = c.position % 3 == 1 || c.overview;
  if (pond) {
    // The pond goes on the half away from the path, centred at 0.75 W or 0.25 W.
    float pcx = px < c.W * 0.5f ? c.W * 0.75f : c.W * 0.25f;
    FillEllipse(bg, pcx, hz + 40, 75, 18, Rgb(60, 110, 70));
    // Water is painted into a 150 × 36 raster and blended through an ellipse with radii 72 × 16.
    // It sits 3 px inside the 75 × 18 grass rim painted just before, so a green edge shows around
    // it.
    Raster water(150, 36);
    PaintWater(water, {0, 0, 150, 36}, Rgb(50, 100, 150), Rgb(150, 200, 230), Sub(c, 6));
    for (int y = 0; y < 36; ++y)
      for (int x = 0; x < 150; ++x) {
        float dx = (x - 75) / 72.0f, dy = (y - 18) / 16.0f;
        if (dx * dx + dy * dy < 1.0f) BlendAt(bg, int(pcx - 75) + x, int(hz + 22) + y, water.At(x, y));
      }
    Obstruct(c, pcx - 75, hz + 22, pcx + 75, hz + 58);
    // In pieces pictures, up to one floating prop may sit on the pond, 20 px inside each end.
    if (c.dense) WaterBand(c, pcx - 55, pcx + 55, hz + 32, hz + 52, 1);
  }
  for (int i = 0; i < (c.dense ? 6 : 3); ++i) {
    if (!c.dense) {
      Color leaf = FromHsv(rng.Range(80, 140), 0.6f, 0.5f);
      float w = rng.Range(30.0f, 55.0f), foot = hz + rng.Range(20.0f, 60.0f);
      // The argument order of the three rng draws in this call is left to the compiler, unlike the
      // dense branch, which draws into named variables first.
      PaintBush(bg, rng.Range(0.0f, c.W - 40), foot, w, leaf, Sub(c, 20 + i));
      continue;
    }
    float x = rng.Range(0.0f, c.W - 40), foot = hz + rng.Range(20.0f, 60.0f), w = rng.Range(30.0f,
                                                                                            55.0f);
    PaintBush(bg, x, foot, w, FromHsv(rng.Range(80, 140), 0.6f, 0.5f), Sub(c, 20 + i));
    Obstruct(c, x, foot - w * 0.55f, x + w, foot);
  }
  // The bench is placed on the side away from the path. Its lamp post stands 14 px to its left.
  float bx = px < c.W * 0.5f ? c.W * 0.62f : c.W * 0.12f;
  PaintBench(bg, bx, hz + 58, 80, Rgb(150, 100, 60));
  Obstruct(c, bx, hz + 58 - 44, bx + 80, hz + 58);
  // A thin obstacle for the lamp post, 90 px tall from hz + 60, so props do not cover the post.
  Obstruct(c, bx - 20, hz + 60 - 90, bx - 8, hz + 60);
  // The seat becomes a one-prop ledge 20 px above the bench's foot, with zBase at the foot.
  ShelfTop(c, bx + 4, bx + 76, hz + 58 - 20, 34, 1, hz + 58);
  PaintLampPost(bg, bx - 14, hz + 60, 90, c.time == Daytime::kNight);
  PaintFence(bg, 0, c.W, hz + 12, 16, false, Rgb(230, 225, 210));
  if (c.dense) PaintOverhang(bg, c.W, px > c.W * 0.5f, c.W * 0.5f, Rgb(70, 125, 55), Sub(c, 61));
  // Three light levels: 0.62 at night, 0.85 at dusk, and 1.02 by day, slightly above 1.
  InitLight(c.s, c.time == Daytime::kNight ? 0.62f : (c.time == Daytime::kDusk ? 0.85f : 1.02f), 0.2f);
  // The glow sits near the lamp head (hz + 60 − 90 = hz − 30) and is added only at night.
  if (c.time == Daytime::kNight) AddGlow(c.s, bx - 14, hz - 25, 120, 0.45f);
  // Flying props are kept 40 px above the horizon so they stay over the hills, which start 45 px
  // above it.
  SkyArea(c, 10, 8, c.W - 10, hz - 40, 2);
  FloorBand(c, 0, c.W, hz + 40, c.H - 4, 54, 5);
  if (c.time == Daytime::kDusk) c.s.lightTint = Rgb(255, 215, 190);
}

// Library: bookcases across the wall, one replaced by a window in plain pictures, a carpet, and a
// reading table with a candle.
void Library(Ctx& c) {
  Raster& bg = c.s.background;
  float hz = Horizon(c, 0.64f, 0.76f);
  Color wood = Rgb(110, 70, 40);
  PaintPlanks(bg, {0, 0, c.W, hz}, Rgb(120, 80, 50), true, 30.0f, Sub(c, 1), c.dense);
  PaintCarpet(bg, {0, hz, c.W, c.H}, Rgb(130, 30, 35), Rgb(200, 160, 70), Sub(c, 2));
  // The overview gets five bays, pieces pictures four and other pictures three. win picks which
  // bay holds the window, cycling with position.
  int n = c.overview ? 5 : (c.dense ? 4 : 3);
  std::vector<float> sl = Slots(c, 8, c.W - 8, n);
  int win = c.position % n;
  for (int i = 0; i < n; ++i) {
    float x0 = sl[size_t(i)] + 4, x1 = sl[size_t(i) + 1] - 4;
    // Pieces pictures never show the window, so every bay is shelved.
    if (i == win && !c.dense) {
      PaintWindow(bg, {x0 + 10, 30, x1 - 10, hz - 60}, c.time, Rgb(90, 60, 35), true, true, Rgb(120, 30, 40), Sub(c, 3));
      Fixture(c, x0 + 4, 24, x1 - 4, hz - 56);
      AddGlow(c.s, (x0 + x1) * 0.5f, hz * 0.4f, 120, c.time == Daytime::kNight ? 0.0f : 0.25f);
      // A sill shelf 7 px below the window bottom and 3 px below its fixture box.
      ShelfTop(c, x0 + 2, x1 - 2, hz - 53, 34, 2, 0);
    } else {
      if (c.dense) {
        // Whole rows of books, cupboards under them.
        float y1 = 18 + 34.0f * std::floor((hz - 6 - 18 + 1) / 34.0f) - 1;
        PaintBookcase(bg, {x0, 18, x1, y1}, wood, Sub(c, 10 + i));
        if (hz - 6 - y1 > 6)
          PaintCabinets(bg, {x0 - 4, y1, x1 + 4, hz - 6}, Shade(wood, 1.2f), Sub(c, 70 + i), true);
      } else {
        PaintBookcase(bg, {x0, 18, x1, hz - 6}, wood, Sub(c, 10 + i));
      }
      // Things stand here and there in front of the books.
      if (c.dense)
        for (float y = 18; y + 34 <= hz - 6 + 1; y += 34) SparseShelf(c, x0 + 2, x1 - 2, y + 30,
                                                                      26, 0);
      Fixture(c, x0 - 4, 12, x1 + 4, hz - 6);
    }
  }
  Baseboard(c, hz, Rgb(80, 50, 30));
  // A reading table in front.
  float tx = c.W * (c.position % 2 ? 0.15f : 0.5f);
  PaintTable(bg, tx, tx + 130, hz + 18, 34, Rgb(120, 75, 40), false, Rgb(0, 0, 0));
  // The table's obstacle runs 2 px above the top to hz + 52. The top is a three-prop ledge whose
  // zBase is that foot.
  Obstruct(c, tx, hz + 16, tx + 130, hz + 52);
  ShelfTop(c, tx + 4, tx + 126, hz + 18, 42, 3, hz + 52);
  PaintCandle(bg, tx + 112, hz + 18, 14, Rgb(240, 230, 200));
  InitLight(c.s, c.time == Daytime::kNight ? 0.78f : 0.9f, 0.35f);
  AddGlow(c.s, tx + 112, hz, 110, 0.3f);
  // Floor props start 4 px below the table's foot, so they stand in front of it.
  FloorBand(c, 0, c.W, hz + 56, c.H - 4, 60, 3);
  c.s.lightTint = Rgb(255, 235, 205);
}

// Tavern: a plaster upper wall with beams over a stone lower wall, a bar with bottle shelves on
// one side, and a fireplace or barrels on the other.
void Tavern(Ctx& c) {
  Raster& bg = c.s.background;
  float hz = Horizon(c, 0.6f, 0.72f);
  PaintStones(bg, {0, hz * 0.55f, c.W, hz}, Rgb(140, 125, 105), Rgb(70, 60, 50), 22, Sub(c, 1),
              c.dense);
  PaintPlaster(bg, {0, 0, c.W, hz * 0.55f}, Rgb(215, 195, 155), 0.1f, Sub(c, 2), c.dense);
  // Vertical beams every 90 px across the plaster, then a horizontal beam where plaster meets
  // stone.
  for (float x = 20; x < c.W; x += 90) FillRect(bg, x, 0, x + 10, hz * 0.55f, Rgb(90, 60, 35));
  FillRect(bg, 0, hz * 0.55f - 8, c.W, hz * 0.55f, Rgb(90, 60, 35));
  PaintFloorPlanks(bg, {0, hz, c.W, c.H}, Rgb(110, 75, 45), Sub(c, 3));
  bool barLeft = c.position % 2 == 0;
  // The bar covers 55% of the width on the left for even positions and on the right for odd ones.
  float bx0 = barLeft ? 0 : c.W * 0.45f, bx1 = barLeft ? c.W * 0.55f : c.W;
  // Bottles on shelves behind the bar.
  for (int i = 0; i < 2; ++i) {
    // Two bottle shelves, at 0.2 hz and 42 px lower, each a four-prop ledge with zBase 0.
    float y = hz * 0.2f + i * 42;
    PaintShelf(bg, bx0 + 10, bx1 - 10, y, Rgb(100, 65, 35));
    ShelfTop(c, bx0 + 14, bx1 - 14, y, 36, 4, 0);
  }
  PaintCounter(bg, {bx0, hz - 30, bx1, hz + 26}, Rgb(120, 70, 35), Sub(c, 4));
  // The counter's obstacle is 4 px wider than the counter on each side. Its top ledge has zBase hz
  // + 27, one past the counter's foot.
  Obstruct(c, bx0 - 4, hz - 30, bx1 + 4, hz + 26);
  ShelfTop(c, bx0 + 6, bx1 - 6, hz - 30, 40, 3, hz + 27);
  // The fireplace or barrels go on the side opposite the bar.
  float fx = barLeft ? c.W * 0.66f : c.W * 0.06f;
  // The fireplace is shown at positions 0, 3, 6 and 9 and in the overview. Other pictures get two
  // barrels.
  if (c.position % 3 == 0 || c.overview) {
    PaintFireplace(bg, {fx, hz - 90, fx + 100, hz}, Rgb(150, 140, 125), Sub(c, 5));
    Fixture(c, fx, hz - 90, fx + 100, hz);
    AddGlow(c.s, fx + 50, hz - 20, 140, 0.0f);
  } else {
    PaintBarrel(bg, fx, hz + 10, 42, 56, Rgb(140, 90, 50));
    PaintBarrel(bg, fx + 48, hz + 14, 42, 56, Rgb(130, 85, 45));
    Obstruct(c, fx - 4, hz + 10 - 56, fx + 46, hz + 10);
    Obstruct(c, fx + 44, hz + 14 - 56, fx + 94, hz + 14);
    // One ledge across both barrel tops at hz − 48, for two props, with zBase just past the second
    // barrel's foot at hz + 14.
    ShelfTop(c, fx + 4, fx + 88, hz + 10 - 58, 30, 2, hz + 15);
    // With no fireplace, the wall above the barrels takes one hanging prop.
    WallArea(c, fx, 20, fx + 100, hz * 0.5f, 40, 1);
  }
  InitLight(c.s, 0.78f, 0.35f);
  // Two lanterns, each with a fixture box from the ceiling to just below it, a cord down to its
  // top, and a glow.
  for (float lx : {c.W * 0.25f, c.W * 0.7f}) {
    PaintLantern(bg, lx, hz * 0.22f, 10, Rgba(255, 210, 120, 230));
    Fixture(c, lx - 12, 0, lx + 12, hz * 0.22f + 14);
    DrawLine(bg, lx, 0, lx, hz * 0.22f - 11, 1.2f, Rgb(40, 30, 20));
    AddGlow(c.s, lx, hz * 0.22f, 130, 0.35f);
  }
  // The fireplace glow, added after InitLight with the same condition as the fireplace.
  if (c.position % 3 == 0 || c.overview) AddGlow(c.s, fx + 50, hz - 20, 150, 0.4f);
  FloorBand(c, 0, c.W, hz + 34, c.H - 4, 70, 4);
  c.s.lightTint = Rgb(255, 225, 185);
}

// Museum: a plaster wall with a rail, columns with paintings between them, pedestals with exhibits
// behind a rope, and a checkered floor.
void Museum(Ctx& c) {
  Raster& bg = c.s.background;
  float hz = Horizon(c, 0.62f, 0.74f);
  PaintPlaster(bg, {0, 0, c.W, hz}, Rgb(225, 215, 195), 0.06f, Sub(c, 1), c.dense);
  FillRect(bg, 0, hz * 0.15f, c.W, hz * 0.15f + 6, Rgb(190, 170, 130));
  PaintFloorChecker(bg, {0, hz, c.W, c.H}, Rgb(230, 225, 215), Rgb(90, 85, 80), Sub(c, 2));
  Baseboard(c, hz, Rgb(150, 140, 120));
  int n = c.overview ? 4 : 3;
  std::vector<float> sl = Slots(c, 0, c.W, n);
  for (int i = 0; i < n; ++i) {
    float x0 = sl[size_t(i)], x1 = sl[size_t(i) + 1];
    // A column at each slot's left edge. Pieces pictures give each column its own sub-seed; others
    // pass 0.
    PaintColumn(bg, x0 - 1, 18, 0, hz, Rgb(225, 220, 205), c.dense ? Sub(c, uint32_t(80 + i)) : 0u);
    Fixture(c, x0 - 1, 0, x0 + 17, hz);
    // Painting width is the slot width minus 50, and its height is 0.65 of that. Example: a 110 px
    // slot gives a 60 × 39 painting 30 px in. Slots of 90 px or less get no painting and no
    // fixture.
    float pw = (x1 - x0) - 50;
    if (pw > 40) PaintPainting(bg, {x0 + 30, hz * 0.22f, x0 + 30 + pw, hz * 0.22f + pw * 0.65f},
                               Rgb(180, 140, 50), Sub(c, 10 + i), c.dense ? 0.5f : 0.16f);
    if (pw > 40) Fixture(c, x0 + 26, hz * 0.22f - 4, x0 + 34 + pw, hz * 0.22f + pw * 0.65f + 6);
  }
  // Exhibits on pedestals, behind a rope.
  int ped = c.dense ? 4 : 3;
  std::vector<float> ps = Slots(c, 20, c.W - 20, ped);
  for (int i = 0; i < ped; ++i) {
    // Each pedestal is 44 px wide and centred in its slot. Its ledge is 6 px wider each side and
    // takes one prop up to 58 px tall, with zBase hz + 39.
    float x = (ps[size_t(i)] + ps[size_t(i) + 1]) * 0.5f - 22;
    float top = hz + 2 - 0.0f;
    PaintPedestal(bg, x, 44, top, hz + 38, Rgb(200, 195, 185));
    Obstruct(c, x - 4, top, x + 48, hz + 38);
    ShelfTop(c, x - 6, x + 50, top, 58, 1, hz + 39);
  }
  // One obstacle spans the whole rope line from hz + 46 to hz + 80. Floor props therefore start at
  // hz + 86, in front of it.
  Obstruct(c, 0, hz + 46, c.W, hz + 80);
  // Brass posts every 80 px with round caps.
  for (float x = 10; x < c.W; x += 80) {
    FillRect(bg, x, hz + 50, x + 4, hz + 80, Rgb(200, 170, 60));
    FillCircle(bg, x + 2, hz + 50, 4, Rgb(230, 200, 80));
  }
  // The rope between each pair of posts is 50 dots (t steps of 0.02) sagging up to 8 px at the
  // middle. The loop stops while x + 80 still fits, so there is no rope past the last post pair.
  for (float x = 12; x + 80 < c.W; x += 80)
    for (float t = 0; t < 1; t += 0.02f) FillCircle(bg, x + t * 78, hz + 56 + std::sin(t * 3.14159f) * 8, 1.6f, Rgb(150, 20, 30));
  InitLight(c.s, 0.98f, 0.3f);
  FloorBand(c, 0, c.W, hz + 86, c.H - 4, 60, 3);
  c.s.lightTint = Rgb(255, 248, 235);
}

// Theatre: a stage with a painted backdrop, curtains and a pelmet, footlights, and optional rows
// of seats in front.
void Theatre(Ctx& c) {
  Raster& bg = c.s.background;
  float hz = Horizon(c, 0.58f, 0.68f);
  // Flying props may use the backdrop above 0.8 hz. Pieces pictures later clear this.
  c.s.skyLine = hz * 0.8f;
  // A painted backdrop: a night town or a forest.
  if (c.position % 2) {
    PaintSky(bg, {0, 0, c.W, hz}, Daytime::kNight, Sub(c, 1), true, c.dense ? 0.6f : 0.35f);
    PaintMoon(bg, c.W * 0.5f, hz * 0.3f, 16);
    if (c.dense) PaintCumulus(bg, {0, 0, c.W, hz * 0.8f}, Daytime::kNight, Sub(c, 62));
    PaintHills(bg, {0, hz * 0.5f, c.W, hz}, Rgb(40, 50, 80), 2, Sub(c, 2));
    if (c.dense) {
      // A busier backdrop: a row of houses with lit windows.
      Rng town(Sub(c, 60), 1);
      // Houses are 26..40 px wide but advance by 34..52 px, so they may overlap or leave gaps.
      // Each base sits up to 10 px above the horizon.
      for (float x = -10; x < c.W; x += town.Range(34.0f, 52.0f)) {
        float hw = town.Range(26.0f, 40.0f), hh = town.Range(30.0f, 60.0f);
        float base = hz - town.Range(0.0f, 10.0f);
        float hue = town.Range(0, 360);
        Color wall = FromHsv(hue, 0.3f, town.Range(0.3f, 0.45f));
        FillRect(bg, x, base - hh, x + hw, base, wall);
        float top = base - hh;
        FillPolygon(bg, {{x - 3, top}, {x + hw + 3, top}, {x + hw * 0.5f, top - hw * 0.45f}},
                    Rgb(70, 40, 45));
        // A grid of 4 × 5 px windows every 8 px across and 10 px down. Each is lit or dark on an
        // even chance.
        for (float wy = top + 6; wy < base - 8; wy += 10)
          for (float wx = x + 4; wx < x + hw - 6; wx += 8) {
            Color pane = town.Chance(0.5f) ? Rgb(255, 215, 120) : Shade(wall, 0.5f);
            FillRect(bg, wx, wy, wx + 4, wy + 5, pane);
          }
      }
    }
  } else {
    PaintSky(bg, {0, 0, c.W, hz}, Daytime::kDusk, Sub(c, 1), true, c.dense ? 0.6f : 0.35f);
    if (c.dense) {
      PaintCumulus(bg, {0, 0, c.W, hz * 0.6f}, Daytime::kDusk, Sub(c, 61));
      // Nine small pines at 12% spacing, drawn before the six larger ones so they sit behind them.
      for (int i = 0; i < 9; ++i)
        PaintTree(bg, c.W * (0.02f + 0.12f * i), hz - 8, 60, TreeKind::kPine, Rgb(45, 70, 62),
                  Sub(c, 70 + i), true);
    }
    for (int i = 0; i < 6; ++i) PaintTree(bg, c.W * (0.1f + 0.16f * i), hz, 90, TreeKind::kPine, Rgb(60, 90, 70), Sub(c, 3 + i));
  }
  PaintFloorPlanks(bg, {0, hz, c.W, c.H}, Rgb(125, 85, 50), Sub(c, 4));
  FillRect(bg, 0, hz, c.W, hz + 3, Rgb(60, 40, 25));
  Color red = Rgb(160, 25, 35);
  // Curtains cover the outer 28% on each side. The fixtures below keep props off them and off the
  // top 34 px, the pelmet band.
  PaintCurtain(bg, {0, 0, c.W * 0.28f, hz + 4}, red, true, c.dense ? Sub(c, 66) : 0u);
  PaintCurtain(bg, {c.W * 0.72f, 0, c.W, hz + 4}, red, false, c.dense ? Sub(c, 67) : 0u);
  Fixture(c, 0, 0, c.W * 0.28f, hz + 4);
  Fixture(c, c.W * 0.72f, 0, c.W, hz + 4);
  Fixture(c, 0, 0, c.W, 34);
  if (c.dense) {
    // The pelmet hangs in swags of its own widths, worn in places.
    Rng swag(Sub(c, 68), 1);
    std::vector<float> pleats;
    // Pleat edges run from −10 to past W + 10, 6..13 px apart, so every x in [0, W) falls between
    // two edges.
    for (float x = -10; x < c.W + 10; x += swag.Range(6.0f, 13.0f)) pleats.push_back(x);
    ShadeRect(bg, 0, 0, int(c.W), 30, [&](int x, int y) {
      // upper_bound finds the first edge past x. The clamp keeps k − 1 and k inside the vector, so
      // t is x's place, from 0 to 1, inside its pleat. The sine then shades each pleat darker at
      // its edges.
      size_t k = size_t(std::upper_bound(pleats.begin(), pleats.end(), float(x)) - pleats.begin());
      k = std::max<size_t>(1, std::min(k, pleats.size() - 1));
      float t = (x - pleats[k - 1]) / (pleats[k] - pleats[k - 1]);
      float worn = Fbm(Sub(c, 69), x * 0.06f, y * 0.1f, 3);
      return Shade(red, (0.7f + 0.3f * std::sin(t * 3.14159f)) * (0.8f + 0.4f * worn));
    });
    // Swags of 16..32 px hang along the pelmet's lower edge at y = 30.
    for (float x = 0; x < c.W;) {
      float w = swag.Range(16.0f, 32.0f);
      Color fold = Shade(red, swag.Range(0.7f, 0.95f));
      FillEllipse(bg, x + w * 0.5f, 30, w * 0.5f, swag.Range(6.0f, 11.0f), fold);
      x += w;
    }
  } else {
    ShadeRect(bg, 0, 0, int(c.W), 30,
              [&](int x, int) { return Shade(red, 0.7f + 0.3f * std::sin(x * 0.25f)); });
    for (float x = 0; x < c.W; x += 24) FillEllipse(bg, x + 12, 30, 12, 8, Shade(red, 0.8f));
  }
  // A gold band at 28..31 covers the pelmet's lower edge.
  FillRect(bg, 0, 28, c.W, 31, Rgb(220, 180, 60));
  if (c.dense) {
    c.s.skyLine = 0.0f;  // the sky is painted cloth: nothing flies there
    // In pieces pictures the whole stage back between the curtains is a fixture. The backdrop box
    // marks its upper part, down to 0.75 hz for the town and 0.55 hz for the forest, where clouds
    // may be added.
    Fixture(c, c.W * 0.28f, 31, c.W * 0.72f, hz);
    c.s.backdrops.push_back({c.W * 0.28f, 31, c.W * 0.72f, hz * (c.position % 2 ? 0.75f : 0.55f)});
  }
  // Footlights and, in front, rows of seats.
  for (float x = 15; x < c.W; x += 40) {
    FillEllipse(bg, x, hz + 8, 7, 3, Rgb(255, 240, 190));
    AddGlow(c.s, x, hz + 4, 60, 0.0f);
  }
  // Seats appear everywhere except positions 0, 3, 6 and 9, and always in the overview.
  bool seats = c.position % 3 != 0 || c.overview;
  float seatY = c.H - 30;
  if (seats) {
    for (int row = 0; row < 2; ++row) {
      // Two rows of seats at H − 30 and H − 8. The second is shifted 14 px so its seats fall
      // between the first row's.
      float y = seatY + row * 22;
      for (float x = -10 + row * 14; x < c.W; x += 30) {
        FillRoundRect(bg, x, y - 26, x + 26, y, 6, Rgb(130, 20, 30));
        FillRoundRect(bg, x + 2, y - 24, x + 24, y - 14, 4, Rgb(170, 35, 45));
      }
      // Pieces pictures use each row's seat backs as a sparse ledge, with zBase at the row's foot.
      if (c.dense) SparseShelf(c, 0, c.W, y - 26, 26, y);
    }
  }
  InitLight(c.s, 0.7f, 0.35f);
  AddGlow(c.s, c.W * 0.5f, hz - 20, 200, 0.5f);
  // Stage props stand only between the curtains (0.2 W..0.8 W). When seats are shown they end 24
  // px above the first row.
  FloorBand(c, c.W * 0.2f, c.W * 0.8f, hz + 12, seats ? seatY - 24 : c.H - 4, 80, 4);
  WallArea(c, c.W * 0.3f, 40, c.W * 0.7f, hz * 0.55f, 40, 1);
  c.s.lightTint = Rgb(255, 230, 220);
}

// Motel room: wallpaper, carpet, a bed on one side with a nightstand and lamp, a window with
// half-drawn blinds, and a door on the other side.
void Motel(Ctx& c) {
  Raster& bg = c.s.background;
  float hz = Horizon(c, 0.6f, 0.72f);
  // The wallpaper pattern index cycles with position % 4.
  PaintWallpaper(bg, {0, 0, c.W, hz}, Rgb(110, 140, 120), Rgb(160, 180, 140), c.position % 4,
                 Sub(c, 1), c.dense);
  PaintCarpet(bg, {0, hz, c.W, c.H}, Rgb(120, 80, 70), Rgb(90, 60, 50), Sub(c, 2));
  ShadeRect(bg, 0, int(hz), int(c.W), int(c.H), [&](int x, int y) { return Shade(Rgb(125, 90, 75), 0.85f + 0.2f * HashNoise(Sub(c, 9), x, y)); });
  Baseboard(c, hz, Rgb(90, 70, 55));
  bool left = c.position % 2 == 0;
  // The bed is 180 px wide at x = 10 or W − 190. For the right-hand bed the two x arguments are
  // passed in swapped order.
  float bedX = left ? 10.0f : c.W - 190.0f;
  PaintBed(bg, left ? bedX : bedX + 180, left ? bedX + 180 : bedX, hz + 40, FromHsv(c.rng.Range(0, 360), 0.45f, 0.6f), Sub(c, 3));
  Obstruct(c, bedX, hz + 40 - 72, bedX + 180, hz + 40);
  float wx = left ? c.W * 0.62f : c.W * 0.12f;
  // The window never shows day: day pictures show dusk outside and all others night.
  PaintWindow(bg, {wx, 28, wx + 90, hz * 0.68f},
              c.time == Daytime::kDay ? Daytime::kDusk : Daytime::kNight, Rgb(200, 200, 195), false,
              true, Rgb(150, 110, 60), Sub(c, 4), c.dense);
  Fixture(c, wx - 6, 22, wx + 96, hz * 0.68f + 6);
  // Blinds half down and a neon sign outside.
  for (float y = 28; y < 28 + (hz * 0.68f - 28) * 0.4f; y += 4) FillRect(bg, wx, y, wx + 90, y + 2.5f, Rgb(225, 220, 200));
  FillRadialGradient(bg, wx + 60, hz * 0.55f, 30, Rgba(255, 60, 160, 150), Rgba(255, 60, 160, 0));
  // A nightstand with a lamp.
  float nx = left ? bedX + 190 : bedX - 55;
  FillRect(bg, nx, hz + 4, nx + 45, hz + 40, Rgb(120, 80, 50));
  Obstruct(c, nx, hz + 4, nx + 45, hz + 40);
  FillRect(bg, nx, hz + 4, nx + 45, hz + 7, Rgb(150, 105, 70));
  FillRect(bg, nx + 4, hz + 18, nx + 41, hz + 20, Rgb(80, 50, 30));
  ShelfTop(c, nx + 2, nx + 43, hz + 4, 36, 1, hz + 41);
  // The door stands on the side away from the bed, 148 px tall, ending 2 px above the floor line.
  PaintDoor(bg, {left ? c.W - 70.0f : 20.0f, hz - 150, left ? c.W - 15.0f : 75.0f, hz - 2}, Rgb(150, 110, 70), Sub(c, 5));
  Fixture(c, left ? c.W - 74.0f : 16.0f, hz - 154, left ? c.W - 11.0f : 79.0f, hz);
  InitLight(c.s, 0.8f, 0.4f);
  AddGlow(c.s, nx + 22, hz - 20, 130, 0.35f);
  WallArea(c, left ? 20.0f : c.W * 0.55f, 24, left ? c.W * 0.5f : c.W - 20, hz * 0.5f, 44, 1);
  FloorBand(c, 0, c.W, hz + 46, c.H - 4, 62, 4);
  c.s.lightTint = Rgb(255, 230, 210);
}

// Cemetery: night or dusk sky with a moon, a chapel on the hill, a dead tree, a fence, rows of
// gravestones and a fog band along the horizon.
void Cemetery(Ctx& c) {
  Raster& bg = c.s.background;
  float hz = Horizon(c, 0.4f, 0.55f);
  c.s.skyLine = hz;
  PaintSky(bg, {0, 0, c.W, hz}, c.time, Sub(c, 1), true, c.dense ? 0.6f : 0.35f);
  // The moon is always painted. TimeFor never gives this place day, so the sky is always dusk or
  // night.
  PaintMoon(bg, c.W * c.rng.Range(0.6f, 0.9f), hz * 0.3f, 15);
  if (c.dense) PaintCumulus(bg, {0, 0, c.W, hz - 40}, c.time, Sub(c, 60), 1500.0f);
  PaintHills(bg, {0, hz - 40, c.W, hz + 2}, Rgb(35, 40, 55), 2, Sub(c, 2));
  // A chapel silhouette on the hill.
  float chx = c.W * c.rng.Range(0.15f, 0.4f);
  FillRect(bg, chx, hz - 55, chx + 40, hz - 10, Rgb(30, 32, 45));
  FillPolygon(bg, {{chx - 4, hz - 55}, {chx + 44, hz - 55}, {chx + 20, hz - 78}}, Rgb(30, 32, 45));
  FillRect(bg, chx + 16, hz - 98, chx + 24, hz - 70, Rgb(30, 32, 45));
  FillRect(bg, chx + 12, hz - 92, chx + 28, hz - 88, Rgb(30, 32, 45));
  FillRect(bg, chx + 16, hz - 45, chx + 24, hz - 34, Rgb(255, 210, 120));
  PaintGrass(bg, {0, hz, c.W, c.H}, Rgb(70, 90, 60), Sub(c, 3));
  // The dead tree stands at 0.85 W or 0.12 W by parity. Its obstacle is a 24 px wide trunk, 85 px
  // tall.
  PaintTree(bg, c.W * (c.position % 2 ? 0.85f : 0.12f), hz + 30, 150, TreeKind::kDead, Rgb(0, 0, 0), Sub(c, 4));
  Obstruct(c, c.W * (c.position % 2 ? 0.85f : 0.12f) - 12, hz + 30 - 85,
           c.W * (c.position % 2 ? 0.85f : 0.12f) + 12, hz + 30);
  PaintFence(bg, 0, c.W, hz + 8, 28, true, Rgb(30, 30, 35));
  if (c.dense) PaintOverhang(bg, c.W, c.position % 2 == 0, c.W * 0.45f, Rgba(0, 0, 0, 0), Sub(c,
                                                                                              61));
  // Rows of graves, the nearer ones larger.
  Rng& rng = c.rng;
  int rows = 3;
  for (int row = 0; row < rows; ++row) {
    // Three rows, from hz + 25 down, spaced (H − hz − 30) / 3. Scale s is 0.6, 1.0 and 1.4, so
    // nearer rows have larger and wider-spaced stones.
    float y = hz + 25 + row * (c.H - hz - 30) / rows;
    float s = 0.6f + 0.4f * row;
    for (float x = rng.Range(-10.0f, 20.0f); x < c.W; x += rng.Range(55.0f, 90.0f) * s) {
      // About a quarter of the slots are left empty. The spacing draw still happens, so the row
      // keeps its rhythm.
      if (rng.Chance(0.25f)) continue;
      if (!c.dense) {
        int style = rng.Int(0, 5);
        PaintGravestone(bg, x, y, 26 * s, rng.Range(34.0f, 50.0f) * s, style, Rgb(150, 150, 145), Sub(c, uint32_t(100 + row * 20 + int(x))));
        continue;
      }
      float gh = rng.Range(34.0f, 50.0f) * s;
      int style = rng.Int(0, 5);
      // Stones of their own kinds: granite, sandstone, slate, marble.
      static const Color kStones[4] = {Rgb(150, 150, 145), Rgb(185, 160, 120), Rgb(105, 110, 120),
                                       Rgb(215, 212, 205)};
      // Each stone's look comes from a seed keyed on its row and x, so it does not depend on draw
      // order. own % 4 picks the material, and (own >> 4) % 100 sets the width between 0.8 and 1.2
      // of 26 s. Example: 50 gives exactly 26 s.
      uint32_t own = Sub(c, uint32_t(100 + row * 20 + int(x)));
      Color stone = kStones[own % 4u];
      float gw = 26 * s * (0.8f + 0.4f * float((own >> 4) % 100u) / 100.0f);
      PaintGravestone(bg, x, y, gw, gh, style, stone, own, true);
      // The obstacle is 6 s wider than the stone on each side.
      Obstruct(c, x - 6 * s, y - gh, x + gw + 6 * s, y);
    }
  }
  // The fog map has one value per pixel. A Gaussian band peaks 15 px below the horizon: 30 px away
  // it falls to e^−1 ≈ 0.37. It is then modulated by 0.4 + 0.6 × Fbm.
  c.s.fogMap.assign(size_t(c.W * c.H), 0.0f);
  for (int y = 0; y < int(c.H); ++y)
    for (int x = 0; x < int(c.W); ++x) {
      float band = std::exp(-std::pow((y - (hz + 15)) / 30.0f, 2.0f));
      c.s.fogMap[size_t(y) * size_t(c.W) + size_t(x)] = band * (0.4f + 0.6f * Fbm(Sub(c, 5), x * 0.02f, y * 0.05f, 3));
    }
  // The fog colour's alpha of 170 scales the whole map.
  c.s.fog = Rgba(190, 200, 215, 170);
  InitLight(c.s, c.time == Daytime::kNight ? 0.7f : 0.85f, 0.45f);
  SkyArea(c, 10, 5, c.W - 10, hz - 45, 2);
  FloorBand(c, 0, c.W, hz + 40, c.H - 4, 60, 4);
  // A cool tint at night and a warm one at dusk.
  c.s.lightTint = c.time == Daytime::kNight ? Rgb(200, 215, 255) : Rgb(255, 215, 200);
}

// Church: a stone wall with columns and stained-glass windows, a candle altar on one side, pews,
// and a checkered floor.
void Church(Ctx& c) {
  Raster& bg = c.s.background;
  float hz = Horizon(c, 0.62f, 0.74f);
  PaintStones(bg, {0, 0, c.W, hz}, Rgb(165, 155, 140), Rgb(95, 85, 75), 26, Sub(c, 1), c.dense);
  PaintFloorChecker(bg, {0, hz, c.W, c.H}, Rgb(170, 160, 145), Rgb(110, 100, 90), Sub(c, 2));
  int n = c.overview ? 4 : 3;
  std::vector<float> sl = Slots(c, 0, c.W, n);
  for (int i = 0; i < n; ++i) {
    float x0 = sl[size_t(i)], x1 = sl[size_t(i) + 1];
    PaintColumn(bg, x0 - 6, 16, 0, hz, Rgb(180, 170, 155), c.dense ? Sub(c, uint32_t(80 + i)) : 0u);
    Fixture(c, x0 - 6, 0, x0 + 10, hz);
    // Window width is the slot width minus 46, capped at 60. Example: a 100 px slot gives 54 px,
    // centred in the slot.
    float ww = std::min(60.0f, (x1 - x0) - 46);
    float cx = (x0 + x1) * 0.5f;
    PaintStainedGlass(bg, {cx - ww * 0.5f, 22, cx + ww * 0.5f, hz * 0.62f}, Sub(c, 10 + i));
    Fixture(c, cx - ww * 0.5f - 4, 18, cx + ww * 0.5f + 4, hz * 0.62f + 4);
    AddGlow(c.s, cx, hz * 0.4f, 90, 0.0f);
  }
  // Candles on a stand, pews in rows.
  float ax = c.position % 2 ? c.W * 0.1f : c.W * 0.62f;
  FillRect(bg, ax, hz - 40, ax + 110, hz - 34, Rgb(120, 80, 45));
  Obstruct(c, ax, hz - 40, ax + 110, hz + 6);
  FillRect(bg, ax + 8, hz - 34, ax + 102, hz + 6, Rgb(140, 95, 55));
  FillRect(bg, ax + 20, hz - 24, ax + 90, hz - 2, Rgb(170, 30, 40));
  FillRect(bg, ax + 50, hz - 24, ax + 60, hz - 2, Rgb(220, 180, 60));
  // Five candles 22 px apart on the top board, with heights alternating 10 and 16.
  for (int i = 0; i < 5; ++i) PaintCandle(bg, ax + 10 + i * 22, hz - 40, 10 + (i % 2) * 6, Rgb(240, 235, 215));
  // The altar top takes one prop, with zBase hz + 7 just past its foot.
  ShelfTop(c, ax + 2, ax + 108, hz - 40, 28, 1, hz + 7);
  float py = hz + 55;
  // Pews at hz + 55 and hz + 100. A row below the picture bottom is not drawn.
  for (int row = 0; row < 2; ++row) {
    float y = py + row * 45;
    if (y > c.H) break;
    // Pews fill the half opposite the altar's side: 0.45 W..W − 10 for odd positions and 10..0.55
    // W for even ones.
    PaintPew(bg, c.position % 2 ? c.W * 0.45f : 10, c.position % 2 ? c.W - 10 : c.W * 0.55f, y, Rgb(120, 75, 40));
    Obstruct(c, c.position % 2 ? c.W * 0.45f - 4 : 6, y - 40,
             c.position % 2 ? c.W - 6 : c.W * 0.55f + 4, y);
  }
  InitLight(c.s, 0.75f, 0.45f);
  // Window glows are added after InitLight, one per slot centre.
  for (int i = 0; i < n; ++i) AddGlow(c.s, (sl[size_t(i)] + sl[size_t(i) + 1]) * 0.5f, hz * 0.4f, 110, 0.3f);
  AddGlow(c.s, ax + 55, hz - 50, 120, 0.35f);
  FloorBand(c, 0, c.W, hz + 20, c.H - 4, 60, 3);
  c.s.lightTint = Rgb(245, 235, 255);
}

// Harbour: a sky, distant hills, water up to a pier in front, a lighthouse, a boat hull, crates, a
// bollard, a barrel and fog over the water.
void Harbour(Ctx& c) {
  Raster& bg = c.s.background;
  float hz = Horizon(c, 0.38f, 0.5f);
  c.s.skyLine = hz;
  PaintSky(bg, {0, 0, c.W, hz}, c.time, Sub(c, 1), true, c.dense ? 0.6f : 0.35f);
  if (c.dense) PaintCumulus(bg, {0, 0, c.W, hz - 30}, c.time, Sub(c, 60), 1500.0f);
  PaintHills(bg, {0, hz - 30, c.W, hz}, Rgb(110, 120, 135), 1.5f, Sub(c, 2));
  // The pier begins 45% of the way from the horizon to the bottom. Water props float above it and
  // floor props stand on it.
  float pierY = hz + (c.H - hz) * 0.45f;
  PaintWater(bg, {0, hz, c.W, c.H}, Rgb(30, 60, 80), Rgb(120, 150, 170), Sub(c, 3), c.dense);
  bool lhLeft = c.position % 2;
  // The lighthouse goes to the left edge for odd positions and the right for even ones. The
  // bollard and barrel take the opposite ends.
  PaintLighthouse(bg, lhLeft ? c.W * 0.12f : c.W * 0.88f, hz + 4, 110);
  Color hull = FromHsv(c.rng.Range(0, 360), 0.5f, 0.5f);
  PaintBoatHull(bg, c.W * c.rng.Range(0.25f, 0.55f), hz + 30, 120, hull, Sub(c, 4));
  // The pier in front: planks, posts, bollards, crates.
  PaintPier(bg, {0, pierY, c.W, c.H}, Rgb(130, 100, 70), Sub(c, 5));
  // Mooring posts every 60 px, 24 px tall across the pier edge. Each has a matching obstacle,
  // registered in the loop further down.
  for (float x = 6; x < c.W; x += 60) {
    FillRect(bg, x, pierY - 18, x + 10, pierY + 6, Rgb(90, 70, 50));
    FillEllipse(bg, x + 5, pierY - 18, 5, 2, Rgb(120, 95, 70));
  }
  PaintBollard(bg, c.W * (lhLeft ? 0.8f : 0.15f), pierY + 30, 16);
  Obstruct(c, c.W * (lhLeft ? 0.8f : 0.15f) - 10, pierY + 14, c.W * (lhLeft ? 0.8f : 0.15f) + 10,
           pierY + 30);
  for (float x = 6; x < c.W; x += 60) Obstruct(c, x, pierY - 20, x + 10, pierY + 6);
  // A crate stack: two crates side by side at pierY + 40 (44 and 38 px) and a 36 px crate above.
  // The obstacle covers 82 px, the two stacked heights.
  float cx = lhLeft ? c.W * 0.5f : c.W * 0.3f;
  PaintCrate(bg, cx, pierY + 40, 44, Rgb(170, 130, 80), Sub(c, 6));
  PaintCrate(bg, cx + 46, pierY + 40, 38, Rgb(160, 120, 75), Sub(c, 7));
  PaintCrate(bg, cx + 8, pierY, 36, Rgb(175, 135, 85), Sub(c, 8));
  Obstruct(c, cx, pierY + 40 - 82, cx + 84, pierY + 40);
  // The ledge sits at pierY + 2, which is pierY + 40 minus the 38 passed for the second crate.
  // That is where the stack's top crate does not reach.
  ShelfTop(c, cx + 48, cx + 82, pierY + 2, 30, 1, pierY + 41);
  PaintBarrel(bg, lhLeft ? c.W * 0.05f : c.W * 0.75f, pierY + 50, 36, 46, Rgb(120, 80, 45));
  Obstruct(c, (lhLeft ? c.W * 0.05f : c.W * 0.75f) - 4, pierY + 4,
           (lhLeft ? c.W * 0.05f : c.W * 0.75f) + 40, pierY + 50);
  c.s.fogMap.assign(size_t(c.W * c.H), 0.0f);
  for (int y = 0; y < int(c.H); ++y)
    for (int x = 0; x < int(c.W); ++x) {
      // Fog peaks at the horizon and falls linearly to zero 0.45 H away. Example H = 300: 67 px
      // from the horizon t = 0.5, and at 135 px it is 0.
      float t = std::max(0.0f, 1.0f - std::fabs(y - hz) / (c.H * 0.45f));
      c.s.fogMap[size_t(y) * size_t(c.W) + size_t(x)] = t * (0.35f + 0.65f * Fbm(Sub(c, 9), x * 0.015f, y * 0.04f, 4));
    }
  c.s.fog = Rgba(200, 205, 210, 190);
  InitLight(c.s, c.time == Daytime::kNight ? 0.7f : 0.95f, 0.3f);
  SkyArea(c, 10, 5, c.W - 10, hz - 30, 2);
  // Floating props sit between hz + 25 and 12 px above the pier. Floor props start 40 px into the
  // pier.
  WaterBand(c, 0, c.W, hz + 25, pierY - 12, 2);
  FloorBand(c, 0, c.W, pierY + 40, c.H - 4, 66, 4);
  c.s.lightTint = Rgb(235, 240, 245);
}

// Spooky house: dark wallpaper torn in places, a night window, a painting, a fireplace with a
// mantel, and cobwebs.
void SpookyHouse(Ctx& c) {
  Raster& bg = c.s.background;
  float hz = Horizon(c, 0.6f, 0.72f);
  // Pieces pictures get a much lighter second wallpaper colour.
  PaintWallpaper(bg, {0, 0, c.W, hz}, Rgb(85, 60, 90),
                 c.dense ? Rgb(150, 115, 150) : Rgb(60, 40, 65), 2, Sub(c, 1), c.dense);
  // Torn strips of wallpaper showing the boards beneath.
  Rng& rng = c.rng;
  // Four torn patches show planks beneath. Their position and size are drawn from c.rng.
  for (int i = 0; i < 4; ++i) {
    float x = rng.Range(0.0f, c.W - 40), y = rng.Range(10.0f, hz - 60);
    PaintPlanks(bg, {x, y, x + rng.Range(16.0f, 34.0f), y + rng.Range(20.0f, 50.0f)}, Rgb(90, 70, 50), true, 8, Sub(c, 30 + i));
  }
  PaintFloorPlanks(bg, {0, hz, c.W, c.H}, Rgb(85, 60, 45), Sub(c, 2));
  Baseboard(c, hz, Rgb(55, 40, 35));
  bool left = c.position % 2 == 0;
  float wx = left ? c.W * 0.6f : c.W * 0.1f;
  // The window shows night whatever the picture's time of day.
  PaintWindow(bg, {wx, 26, wx + 80, hz * 0.7f}, Daytime::kNight, Rgb(50, 40, 40), true, true,
              Rgb(70, 20, 30), Sub(c, 3), c.dense);
  Fixture(c, wx - 6, 20, wx + 86, hz * 0.7f + 6);
  float px = left ? c.W * 0.12f : c.W * 0.62f;
  PaintPainting(bg, {px, 30, px + 60, 110}, Rgb(120, 95, 40), Sub(c, 4), c.dense ? 0.5f : 0.16f);
  Fixture(c, px - 2, 28, px + 64, 116);
  // The fireplace is 110 px wide at the left or right end, and is both an obstacle and a fixture.
  // fx is its centre, and its mantel takes two props.
  PaintFireplace(bg, {left ? 20.0f : c.W - 130.0f, hz - 80, left ? 130.0f : c.W - 20.0f, hz}, Rgb(110, 100, 100), Sub(c, 5));
  Obstruct(c, left ? 20.0f : c.W - 130.0f, hz - 80, left ? 130.0f : c.W - 20.0f, hz);
  Fixture(c, left ? 20.0f : c.W - 130.0f, hz - 80, left ? 130.0f : c.W - 20.0f, hz);
  float fx = left ? 75.0f : c.W - 75.0f;
  ShelfTop(c, fx - 60, fx + 60, hz - 80, 34, 2, 0);
  Cobwebs(c, hz);
  // A low base light, then a strong fire glow and a weak window glow.
  InitLight(c.s, 0.55f, 0.5f);
  AddGlow(c.s, fx, hz - 20, 150, 0.55f);
  AddGlow(c.s, wx + 40, hz * 0.4f, 120, 0.2f);
  WallArea(c, left ? c.W * 0.3f : c.W * 0.35f, 20, left ? c.W * 0.55f : c.W * 0.6f, hz - 20, 44, 1);
  FloorBand(c, 0, c.W, hz + 30, c.H - 4, 66, 5);
  c.s.lightTint = Rgb(215, 210, 255);
}

// Forest: a sky, three layers of trees, grass with fallen leaves, big trunks in front, bushes,
// light shafts by day and ground fog.
void Forest(Ctx& c) {
  Raster& bg = c.s.background;
  float hz = Horizon(c, 0.45f, 0.58f);
  c.s.skyLine = hz;
  PaintSky(bg, {0, 0, c.W, hz}, c.time, Sub(c, 1), false);
  if (c.dense) PaintCumulus(bg, {0, 0, c.W, hz - 20}, c.time, Sub(c, 60), 1500.0f);
  Rng& rng = c.rng;
  // Layers of trees, paler with distance.
  for (int layer = 0; layer < 3; ++layer) {
    float k = 0.45f + 0.28f * layer;
    Color leaf = Shade(Rgb(50, 95, 70), k);
    int count = 9 - layer * 2;
    for (int i = 0; i < count; ++i) {
      float x = rng.Range(-20.0f, c.W + 20.0f);
      // Pieces pictures: every tree its own green, a few turning.
      Color own = leaf;
      if (c.dense) {
        // Each tree's colour has its own Rng. Pieces pictures therefore use the same c.rng draws
        // as plain ones, and trees keep their positions.
        Rng tint(Sub(c, uint32_t(200 + layer * 20 + i)), 1);
        // About 15% of trees get an orange-brown hue of 25..50 and are lifted by 1.3. The rest get
        // greens of 75..160 with their own shade and saturation.
        if (tint.Chance(0.15f)) {
          own = Shade(FromHsv(tint.Range(25.0f, 50.0f), 0.6f, 0.55f), k * 1.3f);
        } else {
          float shade = k * tint.Range(1.0f, 1.5f), saturation = tint.Range(0.35f, 0.65f);
          own = Shade(FromHsv(tint.Range(75.0f, 160.0f), saturation, 0.5f), shade);
        }
      }
      TreeKind kind = TreeKind::kPine;
      // Layer 0 is all pines and draws no chance from c.rng. Other layers are leafy unless
      // rng.Chance(0.4f) holds.
      if (layer != 0 && !rng.Chance(0.4f)) kind = TreeKind::kLeafy;
      PaintTree(bg, x, hz + 6 + layer * 14, rng.Range(120.0f, 190.0f) * (0.7f + 0.2f * layer), kind,
                own, Sub(c, uint32_t(10 + layer * 20 + i)), c.dense);
    }
  }
  PaintGrass(bg, {0, hz + 20, c.W, c.H}, Rgb(55, 85, 45), Sub(c, 2));
  ShadeRect(bg, 0, int(hz + 20), int(c.W), int(c.H), [&](int x, int y) {
    float n = Fbm(Sub(c, 3), x * 0.03f, y * 0.05f, 3);
    // Leaves are drawn only where the noise tops 0.62. Elsewhere a fully transparent colour is
    // returned.
    return n > 0.62f ? Rgba(110, 80, 45, 130) : Rgba(0, 0, 0, 0);  // fallen leaves
  });
  // Big trunks at the front.
  for (int i = 0; i < (c.dense ? 3 : 2); ++i) {
    // The first trunk is pinned near one edge by parity. Others fall in the middle 40%.
    float x = i == 0 ? (c.position % 2 ? c.W * 0.08f : c.W * 0.86f) : rng.Range(c.W * 0.3f, c.W * 0.7f);
    float tw = rng.Range(18.0f, 28.0f);
    float foot = c.H - rng.Range(10.0f, 40.0f);
    // A trunk reaches from the top of the picture to its foot, so its obstacle does too. Props may
    // only stand below that foot.
    Obstruct(c, x - tw, 0, x + tw, foot);
    ShadeRect(bg, int(x - tw), 0, int(x + tw), int(foot), [&](int px, int py) {
      // u runs from 0 at the trunk's left edge to 1 at its right, so shading grows from 0.45 to
      // 1.15 across it. Value noise varies that by ±20%.
      float u = (px - (x - tw)) / (2 * tw);
      float f = (0.45f + 0.7f * u) * (0.8f + 0.4f * ValueNoise(Sub(c, 40), px * 0.4f, py * 0.05f));
      if (c.dense) {
        // Furrowed bark, knots and moss, so that every part of a trunk is its own.
        float groove = ValueNoise(Sub(c, 41), px * 0.35f, py * 0.03f);
        // Grooves darken by 0.55. Knots above 0.8 darken by 0.6 up to 1.0. Moss replaces the bark
        // only on the left 60%, and lichen anywhere. Moss is tested before lichen, so it wins
        // where both fall.
        if (groove > 0.62f) f *= 0.55f;
        float knot = ValueNoise(Sub(c, 42), px * 0.12f, py * 0.12f);
        if (knot > 0.8f) f *= 0.6f + 2.0f * (knot - 0.8f);
        float moss = ValueNoise(Sub(c, 43), px * 0.08f, py * 0.05f);
        if (moss > 0.72f && u < 0.6f) return Shade(Rgb(85, 120, 55), f * 1.2f);
        float lichen = ValueNoise(Sub(c, 45), px * 0.15f, py * 0.12f);
        if (lichen > 0.78f) return Shade(Rgb(170, 180, 150), 0.7f + 0.5f * (lichen - 0.78f) * 4.0f);
      }
      return Shade(Rgb(80, 60, 45), f);
    });
    if (c.dense) {
      // Along the trunk: stubs of old branches, knot holes, bracket fungi and ivy, so that no
      // stretch of it is like another.
      Rng along(Sub(c, uint32_t(44 + i)), 1);
      // A feature every 18..32 px down the trunk, stopping 20 px above its foot. Each goes
      // randomly to the left or right side.
      for (float y = along.Range(5.0f, 20.0f); y < foot - 20; y += along.Range(18.0f, 32.0f)) {
        float side = along.Chance(0.5f) ? -1.0f : 1.0f;
        float fx = x + side * tw * along.Range(0.2f, 0.8f);
        switch (along.Int(0, 3)) {
          case 0: {  // a branch stub
            float tipY = y - along.Range(2.0f, 8.0f);
            DrawLine(bg, x + side * tw * 0.7f, y, x + side * (tw + along.Range(6.0f, 14.0f)), tipY,
                     5.0f, Rgb(70, 52, 38));
            FillCircle(bg, x + side * (tw + 10.0f), y - 5.0f, 2.5f, Rgb(150, 120, 85));
            break;
          }
          case 1:  // a knot hole
            FillEllipse(bg, fx, y, 4.5f, 6.5f, Rgb(120, 95, 70));
            FillEllipse(bg, fx, y + 0.5f, 3.0f, 5.0f, Rgb(25, 18, 14));
            break;
          case 2:  // bracket fungi
            for (int k = 0; k < along.Int(2, 3); ++k) {
              float by = y + k * 6.0f, bw = along.Range(5.0f, 9.0f);
              FillEllipse(bg, x + side * (tw - 2.0f), by, bw, 3.0f, Rgb(205, 150, 80));
              FillEllipse(bg, x + side * (tw - 2.0f), by - 1.0f, bw * 0.8f, 1.5f,
                          Rgb(235, 200, 130));
            }
            break;
          default:  // ivy
            for (int k = 0; k < 9; ++k) {
              float lx = fx + along.Range(-8.0f, 8.0f), ly = y + along.Range(-10.0f, 10.0f);
              FillEllipse(bg, lx, ly, 3.0f, 2.2f, Shade(Rgb(60, 120, 50), along.Range(0.7f, 1.3f)));
            }
            break;
        }
      }
    }
  }
  for (int i = 0; i < 3; ++i) {
    if (!c.dense) {
      float w = rng.Range(40.0f, 60.0f), foot = hz + rng.Range(40.0f, 80.0f);
      PaintBush(bg, rng.Range(0.0f, c.W - 50), foot, w, Rgb(50, 90, 55), Sub(c, 50 + i));
      continue;
    }
    float x = rng.Range(0.0f, c.W - 50), foot = hz + rng.Range(40.0f, 80.0f), w = rng.Range(40.0f,
                                                                                            60.0f);
    PaintBush(bg, x, foot, w, Rgb(50, 90, 55), Sub(c, 50 + i));
    Obstruct(c, x, foot - w * 0.55f, x + w, foot);
  }
  // Three faint light shafts, skipped at night. Their x positions come from c.rng.
  if (c.time != Daytime::kNight)
    for (int i = 0; i < 3; ++i) {
      float x = rng.Range(0.0f, c.W);
      FillPolygon(bg, {{x, 0}, {x + 30, 0}, {x + 90, c.H}, {x + 40, c.H}}, Rgba(255, 250, 200, 22));
    }
  c.s.fogMap.assign(size_t(c.W * c.H), 0.0f);
  for (int y = 0; y < int(c.H); ++y)
    for (int x = 0; x < int(c.W); ++x) {
      // The fog band is centred 20 px below the horizon, 40 px wide, and modulated by 0.3 + 0.7 ×
      // Fbm.
      float band = std::exp(-std::pow((y - hz - 20) / 40.0f, 2.0f));
      c.s.fogMap[size_t(y) * size_t(c.W) + size_t(x)] = band * (0.3f + 0.7f * Fbm(Sub(c, 6), x * 0.02f, y * 0.05f, 3));
    }
  c.s.fog = Rgba(170, 190, 190, 150);
  if (c.dense) {
    // Both sides get an overhang in pieces pictures, in two greens.
    PaintOverhang(bg, c.W, true, c.W * 0.45f, Rgb(55, 100, 50), Sub(c, 61));
    PaintOverhang(bg, c.W, false, c.W * 0.4f, Rgb(65, 110, 55), Sub(c, 62));
  }
  InitLight(c.s, c.time == Daytime::kNight ? 0.6f : 0.8f, 0.45f);
  SkyArea(c, 10, 5, c.W - 10, hz - 20, 1);
  FloorBand(c, 0, c.W, hz + 45, c.H - 4, 66, 5);
  c.s.lightTint = Rgb(215, 240, 220);
}

// Swamp: a sky, hills, murky water with lily pads, a muddy bank with grass, willows, a dead tree,
// reeds, an optional bridge and fog.
void Swamp(Ctx& c) {
  Raster& bg = c.s.background;
  float hz = Horizon(c, 0.42f, 0.55f);
  c.s.skyLine = hz;
  PaintSky(bg, {0, 0, c.W, hz}, c.time, Sub(c, 1), true, c.dense ? 0.6f : 0.35f);
  if (c.time == Daytime::kNight) PaintMoon(bg, c.W * 0.3f, hz * 0.35f, 12);
  if (c.dense) PaintCumulus(bg, {0, 0, c.W, hz - 30}, c.time, Sub(c, 60), 1500.0f);
  PaintHills(bg, {0, hz - 30, c.W, hz + 2}, Rgb(50, 70, 55), 3, Sub(c, 2));
  PaintWater(bg, {0, hz, c.W, c.H}, Rgb(35, 55, 35), Rgb(90, 115, 80), Sub(c, 3), c.dense);
  PaintLilyPads(bg, {0, hz + 10, c.W, c.H - 10}, Sub(c, 4));
  // Pieces pictures add three more lily-pad layers, each with its own sub-seed.
  if (c.dense)  // a pond grown over
    for (uint32_t k = 0; k < 3; ++k) PaintLilyPads(bg, {0, hz + 14, c.W, c.H - 10}, Sub(c, 90 + k));
  Rng& rng = c.rng;
  // Muddy banks with reeds and dead trees.
  float bankY = hz + (c.H - hz) * (c.position % 2 ? 0.55f : 0.65f);
  // The bank polygon goes from the bottom-left up to the bank line. It then follows a wavy edge
  // every 10 px to past the right edge (10 px sine plus 6 px noise) and closes at the
  // bottom-right.
  std::vector<Pt> bank = {{0, c.H}, {0, bankY}};
  for (float x = 0; x <= c.W + 10; x += 10) bank.push_back({x, bankY + 10 * std::sin(x * 0.03f + c.position) + 6 * ValueNoise(Sub(c, 5), x * 0.1f, 0)});
  bank.push_back({c.W, c.H});
  ShadePolygon(bg, bank, [&](int x, int y) { return Shade(Rgb(85, 80, 45), 0.75f + 0.35f * Fbm(Sub(c, 6), x * 0.05f, y * 0.05f, 3)); });
  // Grass starts 18 px below the bank line, leaving a strip of mud.
  PaintGrass(bg, {0, bankY + 18, c.W, c.H}, Rgb(80, 95, 45), Sub(c, 7));
  for (int i = 0; i < 2; ++i) {
    float h = rng.Range(100.0f, 150.0f), foot = hz + rng.Range(5.0f, 25.0f);
    PaintTree(bg, rng.Range(0.0f, c.W), foot, h, TreeKind::kWillow, Rgb(70, 95, 55), Sub(c, 8 + i),
              c.dense);
  }
  // The dead tree stands on the bank at 0.85 W or 0.1 W by parity, with a 26 px wide trunk
  // obstacle, 90 px tall.
  PaintTree(bg, c.position % 2 ? c.W * 0.85f : c.W * 0.1f, bankY + 10, 160, TreeKind::kDead, Rgb(0, 0, 0), Sub(c, 11));
  Obstruct(c, (c.position % 2 ? c.W * 0.85f : c.W * 0.1f) - 13, bankY + 10 - 90,
           (c.position % 2 ? c.W * 0.85f : c.W * 0.1f) + 13, bankY + 10);
  for (int i = 0; i < 6; ++i) {
    float h = rng.Range(30.0f, 55.0f), foot = bankY + rng.Range(0.0f, 20.0f);
    PaintReeds(bg, rng.Range(0.0f, c.W), foot, h, Sub(c, 20 + i));
  }
  // The bridge is shown at positions 0, 3, 6 and 9 and in the overview.
  if (c.position % 3 == 0 || c.overview) PaintBridge(bg, c.W * 0.3f, c.W * 0.8f, hz + 30, Rgb(110, 85, 60));
  c.s.fogMap.assign(size_t(c.W * c.H), 0.0f);
  for (int y = 0; y < int(c.H); ++y)
    for (int x = 0; x < int(c.W); ++x) {
      float band = std::exp(-std::pow((y - hz - 10) / 45.0f, 2.0f));
      c.s.fogMap[size_t(y) * size_t(c.W) + size_t(x)] = band * (0.3f + 0.7f * Fbm(Sub(c, 9), x * 0.02f, y * 0.05f, 3));
    }
  c.s.fog = Rgba(180, 200, 170, 160);
  if (c.dense) PaintOverhang(bg, c.W, c.position % 2 == 1, c.W * 0.45f, Rgb(80, 105, 55), Sub(c,
                                                                                              61));
  InitLight(c.s, c.time == Daytime::kNight ? 0.62f : 0.82f, 0.45f);
  SkyArea(c, 10, 5, c.W - 10, hz - 30, 2);
  // Floating props go between hz + 20 and 6 px above the bank. Floor props stand 30 px into the
  // bank.
  WaterBand(c, 0, c.W, hz + 20, bankY - 6, 2);
  FloorBand(c, 0, c.W, bankY + 30, c.H - 4, 60, 4);
  c.s.lightTint = Rgb(225, 240, 205);
}

// Prison: a stone wall and floor, a high barred window with a light beam, a cell behind bars on
// one side, a plank bed with chains, straw and a torch.
void Prison(Ctx& c) {
  Raster& bg = c.s.background;
  float hz = Horizon(c, 0.62f, 0.74f);
  // Pieces pictures: a lighter stone, so that its blocks tell apart.
  PaintStones(bg, {0, 0, c.W, hz}, c.dense ? Rgb(160, 155, 145) : Rgb(125, 125, 120),
              Rgb(70, 70, 68), 30, Sub(c, 1), c.dense);
  // The floor is noise-shaded before stones are painted over it.
  ShadeRect(bg, 0, int(hz), int(c.W), int(c.H), [&](int x, int y) { return Shade(Rgb(105, 100, 95), 0.75f + 0.4f * Fbm(Sub(c, 2), x * 0.05f, y * 0.08f, 4)); });
  PaintStones(bg, {0, hz, c.W, c.H}, Rgb(100, 98, 92), Rgb(60, 58, 55), 40, Sub(c, 3), c.dense);
  Baseboard(c, hz, Rgb(70, 70, 68));
  bool left = c.position % 2 == 0;
  // A small barred window high up, light falling through.
  float wx = left ? c.W * 0.6f : c.W * 0.2f;
  // The sky is painted into a 60 × 44 raster placed at (wx, 30). The bars cover the same
  // rectangle, 12 px apart.
  Raster pane(60, 44);
  PaintSky(pane, {0, 0, 60, 44}, c.time, Sub(c, 4));
  Draw(bg, pane, int(wx), 30);
  PaintBars(bg, {wx, 30, wx + 60, 74}, 12, Rgb(70, 70, 75));
  Fixture(c, wx - 4, 26, wx + 64, 78);
  // The beam, skipped at night, widens from the window's 60 px to a slanted band reaching the
  // bottom.
  if (c.time != Daytime::kNight) FillPolygon(bg, {{wx, 74}, {wx + 60, 74}, {wx + 120, c.H}, {wx + 20, c.H}}, Rgba(255, 250, 220, 25));
  // The cell bars on one side; a plank bed with chains.
  float cellX = left ? c.W * 0.0f : c.W * 0.72f;
  if (c.dense) {
    // Prisoners have scratched the walls; inside the cell a bunk, a bucket and a blanket.
    PaintScratches(bg, {6, 20, c.W - 20, hz - 14}, 38, Rgb(205, 200, 185), Sub(c, 71));
    // The bunk is placed inside the cell area, 0.16 W wide, 26 px above the floor line. A blanket
    // lies on it and a bucket stands in front.
    float bunkX = cellX + c.W * 0.28f * (left ? 0.15f : 0.3f), bunkY = hz - 26;
    FillRect(bg, bunkX, bunkY, bunkX + c.W * 0.16f, bunkY + 8, Rgb(100, 72, 48));
    FillRect(bg, bunkX, bunkY + 8, bunkX + 4, hz + 12, Rgb(80, 58, 40));
    FillRect(bg, bunkX + c.W * 0.16f - 4, bunkY + 8, bunkX + c.W * 0.16f, hz + 12, Rgb(80, 58, 40));
    FillRoundRect(bg, bunkX + 4, bunkY - 6, bunkX + c.W * 0.1f, bunkY + 2, 3, Rgb(90, 100, 70));
    FillRect(bg, bunkX + c.W * 0.02f, hz + 20, bunkX + c.W * 0.02f + 16, hz + 36,
             Rgb(120, 110, 95));
    FillEllipse(bg, bunkX + c.W * 0.02f + 8, hz + 20, 8, 2.5f, Rgb(60, 55, 50));
  }
  // Pieces pictures: bars further apart, so the cell behind them shows.
  PaintBars(bg, {cellX, 0, cellX + c.W * 0.28f, c.H - 10}, c.dense ? 28.0f : 18.0f, Rgb(60, 62, 68),
            c.dense ? Sub(c, 70) : 0u);
  Fixture(c, cellX, 0, cellX + c.W * 0.28f, c.H - 10);
  // The plank bed is 120 px wide. Legs stand 8 px in from each end, and its obstacle reaches the
  // legs' foot at hz + 20.
  float bx = left ? c.W * 0.38f : c.W * 0.3f;
  FillRect(bg, bx, hz - 10, bx + 120, hz, Rgb(110, 80, 55));
  Obstruct(c, bx, hz - 10, bx + 120, hz + 20);
  FillRect(bg, bx, hz - 10, bx + 120, hz - 8, Rgb(140, 105, 75));
  for (float lx : {bx + 8, bx + 108}) FillRect(bg, lx, hz, lx + 4, hz + 20, Rgb(80, 60, 40));
  ShelfTop(c, bx + 4, bx + 116, hz - 10, 34, 2, hz + 21);
  // A chain 14 px beyond each end of the bed: 9 links 8 px apart from hz − 90, each with a thin
  // fixture box.
  for (float cx : {bx - 14, bx + 134}) {
  Fixture(c, cx - 6, hz - 96, cx + 6, hz - 10);
    for (int k = 0; k < 9; ++k) StrokeEllipse(bg, cx, hz - 90 + k * 8, 2.5f, 4.5f, 1.2f, Rgb(90, 90, 95));
  }
  // Straw on the floor and a torch on the wall.
  for (int i = 0; i < 160; ++i) {
    float x = c.rng.Range(bx - 40, bx + 170), y = c.rng.Range(hz + 4, hz + 40);
    float a = c.rng.Range(-0.6f, 0.6f), l = c.rng.Range(5.0f, 12.0f);
    DrawLine(bg, x, y, x + std::cos(a) * l, y + std::sin(a) * l * 0.4f, 1.0f, Shade(Rgb(210, 180, 100), c.rng.Range(0.7f, 1.15f)));
  }
  float tx = left ? c.W * 0.92f : c.W * 0.06f;
  PaintTorch(bg, tx, hz * 0.45f, 15);
  Fixture(c, tx - 12, hz * 0.45f - 24, tx + 12, hz * 0.45f + 20);
  InitLight(c.s, 0.66f, 0.5f);
  AddGlow(c.s, wx + 30, 60, 140, c.time == Daytime::kNight ? 0.05f : 0.35f);
  AddGlow(c.s, tx, hz * 0.4f, 170, 0.5f);
  WallArea(c, left ? c.W * 0.3f : c.W * 0.05f, 90, left ? c.W * 0.9f : c.W * 0.65f, hz - 30, 40, 1);
  // Pieces pictures: things stand in front of the cell too.
  if (c.dense)
    FloorBand(c, 0, c.W, hz + 30, c.H - 4, 62, 5);
  else
    FloorBand(c, left ? c.W * 0.3f : 0, left ? c.W : c.W * 0.72f, hz + 30, c.H - 4, 62, 4);
  c.s.lightTint = Rgb(240, 228, 215);
}

// Restaurant: wallpaper over a wooden lower wall, a round lattice window, an aquarium on a
// cabinet, a table with a cloth and paper lanterns.
void Restaurant(Ctx& c) {
  Raster& bg = c.s.background;
  float hz = Horizon(c, 0.6f, 0.72f);
  // The wallpaper pattern is 1 for even positions and 3 for odd ones.
  PaintWallpaper(bg, {0, 0, c.W, hz}, Rgb(150, 30, 30), Rgb(200, 150, 50), 1 + (c.position % 2) * 2,
                 Sub(c, 1), c.dense);
  PaintPlanks(bg, {0, hz * 0.72f, c.W, hz}, Rgb(90, 40, 25), true, 26, Sub(c, 2), c.dense);
  if (c.dense) {  // raised panels, each of its own piece of wood, some with a brass boss
    // Panels every 44 px, each 36 px wide. Each gets its own wood colour and top from a separate
    // Rng. About 60% get a brass boss; the rest get a dark crack line.
    Rng panels(Sub(c, 64), 1);
    for (float x = 6; x + 30 < c.W; x += 44) {
      float shade = panels.Range(0.8f, 1.2f);
      Color wood = Shade(Mix(Rgb(90, 40, 25), Rgb(140, 80, 45), panels.Float()), shade);
      float top = hz * 0.72f + panels.Range(6.0f, 12.0f);
      FillRect(bg, x + 2, top + 2, x + 34, hz - 12, wood);
      StrokeRect(bg, x, top, x + 36, hz - 10, 2.0f, Rgb(125, 65, 40));
      StrokeRect(bg, x + 2, top + 2, x + 34, hz - 12, 1.0f, Rgb(50, 20, 12));
      if (panels.Chance(0.6f)) {
        float rad = panels.Range(2.0f, 4.0f);
        FillCircle(bg, x + 18, panels.Range(top + 8, hz - 18), rad, Rgb(200, 160, 50));
      } else {
        float x1 = x + panels.Range(6.0f, 30.0f);
        DrawLine(bg, x + panels.Range(6.0f, 30.0f), top + 4, x1, hz - 14, 1.0f,
                 Rgba(40, 15, 10, 150));
      }
    }
  }
  // A gold rail caps the lower wall's top.
  FillRect(bg, 0, hz * 0.72f - 6, c.W, hz * 0.72f, Rgb(200, 160, 50));
  PaintFloorChecker(bg, {0, hz, c.W, c.H}, Rgb(130, 40, 30), Rgb(60, 25, 20), Sub(c, 3));
  bool left = c.position % 2 == 0;
  // A round window screen, an aquarium, bamboo in a corner.
  float sx = left ? c.W * 0.55f : c.W * 0.1f;
  // A dark disc of radius 46 forms the frame. The paper inside radius 41 is drawn by the shader,
  // and pixels outside it stay transparent.
  FillCircle(bg, sx + 45, hz * 0.38f, 46, Rgb(60, 25, 15));
  ShadeRect(bg, int(sx), int(hz * 0.38f - 42), int(sx + 90), int(hz * 0.38f + 42), [&](int x, int y) {
    float dx = x - sx - 45, dy = y - hz * 0.38f;
    if (dx * dx + dy * dy > 41 * 41) return Rgba(0, 0, 0, 0);
    // Lattice bars 2 px wide every 15 px, in both directions.
    bool lattice = (int(x - sx) % 15 < 2) || (int(y) % 15 < 2);
    if (lattice) return Rgb(60, 25, 15);
    if (!c.dense) return Rgb(245, 225, 180);
    // Bamboo outside throws its shadow on the paper.
    float stalk = std::fabs(std::fmod(x - sx + 6.0f * std::sin(y * 0.05f), 23.0f) - 11.0f);
    float leaf = ValueNoise(Sub(c, 62), x * 0.15f, y * 0.3f);
    float shade = stalk < 2.0f ? 0.72f : (leaf > 0.62f ? 0.8f : 1.0f);
    return Shade(Rgb(245, 225, 180), shade * (0.92f + 0.1f * HashNoise(Sub(c, 63), x, y)));
  });
  // The aquarium goes on the side away from the window screen: at 20 when the screen is at 0.55 W,
  // at W − 150 when it is at 0.1 W.
  float ax = left ? 20.0f : c.W - 150.0f;
  PaintAquarium(bg, {ax, hz * 0.3f, ax + 120, hz * 0.68f}, Sub(c, 4));
  // The aquarium's fixture reaches down to hz − 4, over the cabinet beneath it as well.
  Fixture(c, ax - 6, hz * 0.3f - 4, ax + 126, hz - 4);
  Fixture(c, sx - 2, hz * 0.38f - 48, sx + 92, hz * 0.38f + 48);
  {
    // Fish props swim inside the tank's glass: a water area from 0.45 hz to 0.62 hz, 8 px inside
    // each side, with props 14..22 px tall.
    Surface f;
    f.kind = Surface::kWater;
    f.x0 = ax + 8; f.x1 = ax + 112; f.y0 = hz * 0.45f; f.y1 = hz * 0.62f;
    f.maxH = 22; f.minH = 14; f.wanted = c.dense ? 3 : 2;
    c.s.surfaces.push_back(f);
  }
  if (c.dense)
    PaintCabinets(bg, {ax - 4, hz * 0.68f + 3, ax + 124, hz - 4}, Rgb(110, 50, 30), Sub(c, 60),
                  true);
  else FillRect(bg, ax - 4, hz * 0.68f + 3, ax + 124, hz - 4, Rgb(80, 35, 20));
  // Round tables with white cloths.
  float tx = left ? c.W * 0.2f : c.W * 0.45f;
  // The table is 140 px wide with a cloth. Its obstacle runs 7 px past each side down to hz + 58,
  // and its top takes three props.
  PaintTable(bg, tx, tx + 140, hz + 22, 36, Rgb(90, 40, 20), true, Rgb(240, 235, 225));
  Obstruct(c, tx - 7, hz + 20, tx + 147, hz + 58);
  ShelfTop(c, tx + 4, tx + 136, hz + 22, 38, 3, hz + 60);
  // Three lanterns at fixed fractions of the width. Each gets a 44 × 50 fixture box and a glow
  // after InitLight.
  for (float lx : {c.W * 0.2f, c.W * 0.5f, c.W * 0.8f}) PaintPaperLantern(bg, lx, 26, 18, Rgb(220, 40, 30));
  for (float lx : {c.W * 0.2f, c.W * 0.5f, c.W * 0.8f}) Fixture(c, lx - 22, 0, lx + 22, 50);
  InitLight(c.s, 0.8f, 0.35f);
  for (float lx : {c.W * 0.2f, c.W * 0.5f, c.W * 0.8f}) AddGlow(c.s, lx, 30, 120, 0.3f);
  FloorBand(c, 0, c.W, hz + 64, c.H - 4, 56, 3);
  c.s.lightTint = Rgb(255, 225, 200);
}

// Cave: rock walls and floor, a dark passage with a blue glow, ledges, stalactites, an optional
// pool, crystals and two torches.
void Cave(Ctx& c) {
  Raster& bg = c.s.background;
  float hz = Horizon(c, 0.58f, 0.7f);
  // skyLine stays 0 while the cave is built, so FloorBand treats it as indoors. Pieces pictures
  // only open the roof to bats at the very end.
  c.s.skyLine = 0.0f;
  PaintRock(bg, {0, 0, c.W, hz}, Rgb(95, 88, 95), Sub(c, 1), c.dense);
  // The back of the cave: a dark passage with a faint blue glow.
  float ox = c.W * (0.3f + 0.4f * HashNoise(Sub(c, 7), c.position, 0));
  FillRadialGradient(bg, ox, hz - 20, 100, Rgba(10, 8, 14, 230), Rgba(10, 8, 14, 0));
  FillEllipse(bg, ox, hz - 18, 62, 46, Rgb(12, 10, 16));
  if (c.dense)  // the passage's own rocks, faintly lit
    ShadeRect(bg, int(ox - 62), int(hz - 64), int(ox + 62), int(hz + 28), [&](int x, int y) {
      // Pixels outside the 60 × 44 ellipse return transparent. Inside, Fbm shading dims toward the
      // rim: the factor falls from 1 at the centre to 0.4 at the edge.
      float dx = (x - ox) / 60.0f, dy = (y - hz + 18) / 44.0f;
      if (dx * dx + dy * dy > 1.0f) return Rgba(0, 0, 0, 0);
      float n = Fbm(Sub(c, 60), x * 0.08f, y * 0.08f, 4);
      return Shade(Rgb(60, 55, 70), 0.3f + 0.9f * n * (1.0f - 0.6f * (dx * dx + dy * dy)));
    });
  FillRadialGradient(bg, ox, hz - 10, 40, Rgba(80, 140, 200, 70), Rgba(80, 140, 200, 0));
  PaintRock(bg, {0, hz, c.W, c.H}, Rgb(130, 110, 90), Sub(c, 2), c.dense);
  // Ledges: light top edges on the floor rock.
  for (int i = 0; i < 4; ++i) {
    float y = hz + 10 + i * (c.H - hz) / 4.0f + c.rng.Range(-5.0f, 5.0f);
    for (float x = 0; x < c.W; x += 3)
      FillRect(bg, x, y + 4 * std::sin(x * 0.05f + i), x + 3, y + 2 + 4 * std::sin(x * 0.05f + i), Rgba(200, 180, 150, 70));
  }
  // The top half of the wall fades from dark to clear, so the roof recedes.
  FillLinearGradient(bg, 0, 0, int(c.W), int(hz * 0.5f), 0, 0, Rgba(20, 15, 20, 200), 0, hz * 0.5f, Rgba(20, 15, 20, 0));
  PaintStalactites(bg, {0, 0, c.W, hz * 0.42f}, Rgb(150, 135, 125), false, Sub(c, 3));
  PaintStalactites(bg, {c.W * 0.02f, hz - 40, c.W * 0.28f, hz + 12}, Rgb(150, 135, 120), true, Sub(c, 4));
  PaintStalactites(bg, {c.W * 0.72f, hz - 34, c.W * 0.98f, hz + 12}, Rgb(150, 135, 120), true, Sub(c, 5));
  // The pool appears at odd positions and in the overview. Its rim is an obstacle 224 px wide.
  bool pool = c.position % 2 == 1 || c.overview;
  if (pool) {
    FillEllipse(bg, c.W * 0.5f, hz + 42, 112, 20, Rgb(60, 50, 45));
    Obstruct(c, c.W * 0.5f - 112, hz + 22, c.W * 0.5f + 112, hz + 62);
    FillEllipse(bg, c.W * 0.5f, hz + 42, 106, 17, Rgb(25, 75, 100));
    FillEllipse(bg, c.W * 0.5f - 20, hz + 37, 60, 5, Rgba(140, 220, 240, 120));
  }
  Rng& rng = c.rng;
  // Crystal colours cycle through four in order of i.
  Color cc[4] = {Rgb(120, 210, 255), Rgb(220, 130, 255), Rgb(130, 255, 190), Rgb(255, 160, 200)};
  int crystals = c.dense ? 6 : 4;
  for (int i = 0; i < crystals; ++i) {
    if (!c.dense) {
      float sz = rng.Range(22.0f, 38.0f), foot = hz + rng.Range(0.0f, 90.0f);
      PaintCrystals(bg, rng.Range(20.0f, c.W - 20), foot, sz, cc[i % 4], Sub(c, 10 + i));
      continue;
    }
    float x = rng.Range(20.0f, c.W - 20), foot = hz + rng.Range(0.0f, 90.0f), sz = rng.Range(22.0f,
                                                                                             38.0f);
    PaintCrystals(bg, x, foot, sz, cc[i % 4], Sub(c, 10 + i));
    Obstruct(c, x - sz * 0.6f, foot - sz * 1.1f, x + sz * 0.6f, foot);
  }
  float t1 = c.W * 0.12f, t2 = c.W * 0.88f;
  PaintTorch(bg, t1, hz * 0.55f, 16);
  PaintTorch(bg, t2, hz * 0.5f, 16);
  Fixture(c, t1 - 12, hz * 0.55f - 26, t1 + 12, hz * 0.55f + 20);
  Fixture(c, t2 - 12, hz * 0.5f - 26, t2 + 12, hz * 0.5f + 20);
  // The passage's fixture box keeps hanging props off the dark opening.
  Fixture(c, ox - 66, hz - 68, ox + 66, hz + 30);
  InitLight(c.s, 0.62f, 0.45f);
  AddGlow(c.s, t1, hz * 0.5f, 170, 0.6f);
  AddGlow(c.s, t2, hz * 0.45f, 170, 0.6f);
  AddGlow(c.s, c.W * 0.5f, hz + 40, 160, 0.3f);
  WallArea(c, c.W * 0.2f, hz * 0.5f, c.W * 0.8f, hz - 10, 36, 1);
  FloorBand(c, 0, c.W, hz + 45, c.H - 4, 60, 4);
  c.s.lightTint = Rgb(255, 228, 200);
  // Per the header this colours shelves added to bare walls; here they are painted like rock.
  c.s.shelfColor = Rgb(120, 108, 100);  // rock ledges
  if (c.dense) c.s.skyLine = hz * 0.7f;     // bats under the roof
}

// Barber shop: wallpaper above tiles, mirrors with shelves and chairs, a barber pole and a
// checkered floor.
void Barber(Ctx& c) {
  Raster& bg = c.s.background;
  float hz = Horizon(c, 0.62f, 0.74f);
  PaintWallpaper(bg, {0, 0, c.W, hz * 0.45f}, Rgb(230, 220, 190), Rgb(120, 160, 150), 0, Sub(c, 1),
                 c.dense);
  PaintTiles(bg, {0, hz * 0.45f, c.W, hz}, Rgb(190, 225, 215), Rgb(240, 245, 240), 14,
             Rgb(150, 160, 155), Sub(c, 2), c.dense);
  PaintFloorChecker(bg, {0, hz, c.W, c.H}, Rgb(235, 235, 230), Rgb(40, 40, 45), Sub(c, 3));
  Baseboard(c, hz, Rgb(60, 60, 60));
  int n = c.overview ? 3 : 2;
  std::vector<float> sl = Slots(c, 20, c.W - 20, n);
  for (int i = 0; i < n; ++i) {
    float x0 = sl[size_t(i)] + 10, x1 = sl[size_t(i) + 1] - 10;
    float cx = (x0 + x1) * 0.5f;
    // Pieces pictures: mirrors bought at different times, each in its own frame.
    static const Color kFrames[3] = {Rgb(160, 120, 60), Rgb(90, 55, 35), Rgb(225, 220, 210)};
    // The frame colour is picked by (i + offset) % 3. With at most three mirrors, each mirror gets
    // a different frame.
    Color frame = c.dense ? kFrames[(i + int(Sub(c, 76) % 3u)) % 3] : Rgb(160, 120, 60);
    PaintMirror(bg, {cx - 45, 24, cx + 45, hz * 0.62f}, frame, Rgb(170, 195, 205));
    // Every other mirror gets a carved crest; which ones depends on the seed.
    if (c.dense && (i + int(Sub(c, 77) % 2u)) % 2 == 0) {  // a carved crest on top
      FillEllipse(bg, cx, 20, 16, 8, Shade(frame, 0.85f));
      FillEllipse(bg, cx, 19, 11, 5, Shade(frame, 1.15f));
      FillCircle(bg, cx, 18, 3, Shade(frame, 0.6f));
    }
    if (c.dense) {
      // The shop seen in the glass: tiles, a shelf of bottles, a lamp.
      float my = hz * 0.62f;
      for (float y = my - 6; y > my - (my - 24) * 0.45f; y -= 10) FillRect(bg, cx - 45, y, cx + 45, y + 1, Rgba(120, 140, 140, 110));
      for (float x = cx - 40; x < cx + 45; x += 10) FillRect(bg, x, my - (my - 24) * 0.45f, x + 1, my, Rgba(120, 140, 140, 110));
      {
        // The chairs behind, seen in the glass from this angle, and a towel on a rail.
        Rng seen(Sub(c, 75 + uint32_t(i)), 1);
        float chair = cx + seen.Range(-35.0f, 15.0f),
              ctop = my - (my - 24) * seen.Range(0.3f, 0.42f);
        FillRoundRect(bg, chair, ctop, chair + seen.Range(16.0f, 24.0f), my, 5,
                      Rgba(150, 30, 35, 170));
        float rail = cx + seen.Range(-40.0f, 20.0f);
        FillRect(bg, rail, my - 18, rail + 20, my - 16, Rgba(200, 200, 210, 180));
        float railY1 = my - seen.Range(3.0f, 8.0f);
        FillRect(bg, rail + 3, my - 16, rail + seen.Range(9.0f, 16.0f), railY1,
                 Rgba(240, 240, 235, 190));
        // Someone waiting on the bench behind, their back to the glass.
        float who = cx + seen.Range(-30.0f, 25.0f), shoulders = my - seen.Range(10.0f, 22.0f);
        float shirtValue = seen.Range(0.35f, 0.75f);
        Color shirt = WithAlpha(FromHsv(seen.Range(0.0f, 360.0f), 0.6f, shirtValue), 200);
        FillRoundRect(bg, who - 11, shoulders, who + 11, my, 5, shirt);
        float hairValue = seen.Range(0.2f, 0.6f);
        FillEllipse(bg, who, shoulders - 6, 6.0f, 7.0f,
                    WithAlpha(FromHsv(seen.Range(15.0f, 40.0f), 0.5f, hairValue), 210));
      }
      // The reflected bottle shelf sits 40% down the glass, with bottles 7..13 px apart.
      float sy = 24 + (my - 24) * 0.4f;
      FillRect(bg, cx - 40, sy, cx + 40, sy + 3, Rgba(230, 230, 230, 200));
      Rng glass(Sub(c, 60 + uint32_t(i)), 1);
      for (float x = cx - 36; x < cx + 32; x += glass.Range(7.0f, 13.0f)) {
        float bh = glass.Range(8.0f, 16.0f);
        FillRoundRect(bg, x, sy - bh, x + 5, sy, 2, WithAlpha(FromHsv(glass.Range(0, 360), 0.5f,
                                                                      0.7f), 170));
      }
      FillEllipse(bg, cx + glass.Range(-25.0f, 25.0f), 34, 9, 5, Rgba(255, 245, 200, 170));
      // Behind the chairs each glass shows its own part of the shop: the door, a coat on its
      // hook, a calendar, the towel cupboard.
      float top = 30, bottom = sy - 18;
      // Back-wall objects are drawn only when at least 16 px remain between y = 30 and 18 px above
      // the reflected shelf.
      if (bottom - top > 16) {
        float rx = glass.Range(cx - 38, cx + 10);
        // The back-wall scene rotates with i plus a seeded offset, so neighbouring mirrors show
        // different things.
        switch ((i + int(Sub(c, 65) % 4u)) % 4) {
          case 0:
            FillRect(bg, rx, top, rx + 26, sy - 2, Rgba(120, 85, 55, 150));
            FillCircle(bg, rx + 21, (top + sy) * 0.5f, 2, Rgba(230, 210, 120, 200));
            break;
          case 1:
            FillCircle(bg, rx + 10, top + 4, 2, Rgba(90, 90, 95, 200));
            FillPolygon(bg,
                        {{rx + 10, top + 5},
                         {rx + 22, top + 14},
                         {rx + 20, bottom},
                         {rx, bottom},
                         {rx - 2, top + 14}},
                        Rgba(70, 60, 110, 160));
            break;
          case 2:
            FillRect(bg, rx, top + 2, rx + 20, bottom, Rgba(245, 245, 235, 170));
            FillRect(bg, rx, top + 2, rx + 20, top + 8, Rgba(200, 40, 40, 170));
            for (float gy = top + 11; gy < bottom - 2; gy += 4)
              for (float gx = rx + 2; gx < rx + 18; gx += 4)
                FillRect(bg, gx, gy, gx + 2, gy + 2, Rgba(80, 80, 90, 120));
            break;
          default:
            FillRect(bg, rx, top, rx + 30, bottom, Rgba(200, 190, 170, 150));
            for (float ty = top + 3; ty < bottom - 4; ty += 6)
              FillRect(bg, rx + 3, ty, rx + 27, ty + 4,
                       Rgba(glass.Chance(0.5f) ? 90 : 230, 150, 200, 150));
            break;
        }
        // The glass itself: older in one corner, where the silver has gone grey.
        float fx = glass.Chance(0.5f) ? cx - 45 : cx + 45;
        FillRadialGradient(bg, fx, my, glass.Range(25.0f, 40.0f), Rgba(90, 95, 90, 150),
                           Rgba(90, 95, 90, 0));
      }
    }
    Fixture(c, cx - 52, 18, cx + 52, hz * 0.62f + 6);
    // A real shelf below each mirror at 0.7 hz, for three props.
    PaintShelf(bg, cx - 55, cx + 55, hz * 0.7f, Rgb(235, 235, 235));
    ShelfTop(c, cx - 52, cx + 52, hz * 0.7f, 30, 3, 0);
    PaintBarberChair(bg, cx, hz + 40, 60, Rgb(150, 30, 35));
    // The chair's obstacle is 54 px wide and 81 px tall, up to its foot at hz + 40.
    Obstruct(c, cx - 27, hz + 40 - 81, cx + 27, hz + 40);
    if (c.dense) {
      SparseShelf(c, cx - 20, cx + 20, hz + 40 - 37, 24, hz + 41);
      // Tufts on a 7 px grid. Every other row is shifted by 3.5 px because by steps by an odd 7.
      for (float by = hz + 40 - 68; by < hz + 40 - 42; by += 7)  // tufted leather
        for (float bx = cx - 14; bx <= cx + 14; bx += 7) FillCircle(bg, bx + (int(by) % 2) * 3.5f, by, 1.3f, Rgb(95, 15, 20));
    }
  }
  // The pole goes at the left edge for odd positions and the right for even ones.
  PaintBarberPole(bg, c.position % 2 ? 14.0f : c.W - 14.0f, 30, 90);
  Fixture(c, (c.position % 2 ? 14.0f : c.W - 14.0f) - 10, 22,
          (c.position % 2 ? 14.0f : c.W - 14.0f) + 10, 122);
  InitLight(c.s, 0.95f, 0.3f);
  FloorBand(c, 0, c.W, hz + 50, c.H - 4, 58, 4);
  WallArea(c, 0, 10, c.W, 22, 20, 0);
  c.s.lightTint = Rgb(255, 250, 240);
}

// Classroom: plaster above a panelled lower wall, a chalkboard, a window on the other side, and
// two pupils' desks.
void School(Ctx& c) {
  Raster& bg = c.s.background;
  float hz = Horizon(c, 0.62f, 0.74f);
  PaintPlaster(bg, {0, 0, c.W, hz * 0.6f}, Rgb(225, 215, 170), 0.05f, Sub(c, 1), c.dense);
  PaintPlanks(bg, {0, hz * 0.6f, c.W, hz}, Rgb(120, 150, 110), true, 14, Sub(c, 2), c.dense);
  FillRect(bg, 0, hz * 0.6f - 4, c.W, hz * 0.6f, Rgb(90, 70, 50));
  PaintFloorPlanks(bg, {0, hz, c.W, c.H}, Rgb(150, 110, 70), Sub(c, 3));
  Baseboard(c, hz, Rgb(90, 70, 50));
  bool left = c.position % 2 == 0;
  // The board is half the picture wide, at x = 20 or 0.42 W by parity. The window goes on the
  // other side.
  float bx = left ? 20.0f : c.W * 0.42f;
  PaintChalkboard(bg, {bx, 30, bx + c.W * 0.5f, hz * 0.55f}, Sub(c, 4));
  if (c.dense) {
    // A full board: a lesson's worth of lines, sums and drawings.
    Rng chalk(Sub(c, 60), 1);
    float x1 = bx + c.W * 0.5f - 8, y1 = hz * 0.55f - 6;
    ShadeRect(bg, int(bx), 30, int(bx + c.W * 0.5f), int(hz * 0.55f), [&](int x, int y) {
      return Rgba(230, 235, 225, int(10 + 45 * HashNoise(Sub(c, 61), x, y)));  // chalk dust
    });
    // 40 translucent smears with alpha 30..90, like half-wiped chalk.
    for (int i = 0; i < 40; ++i) {  // half-wiped chalk
      float x = chalk.Range(bx + 10, x1), y = chalk.Range(38.0f, y1);
      float rx = chalk.Range(8.0f, 22.0f), ry = chalk.Range(3.0f, 8.0f);
      FillEllipse(bg, x, y, rx, ry, Rgba(220, 230, 220, int(chalk.Range(30.0f, 90.0f))));
    }
    // Writing rows 9..13 px apart. Each row holds strokes of 6..26 px with gaps of 4..14, about a
    // quarter of them small circles. A row ends as soon as a stroke would pass the board's inner
    // edge.
    for (float y = 40; y < y1; y += chalk.Range(9.0f, 13.0f))
      for (float x = bx + 8 + chalk.Range(0.0f, 20.0f); x < x1 - 8;) {
        float len = chalk.Range(6.0f, 26.0f);
        if (x + len > x1) break;
        if (chalk.Chance(0.25f)) StrokeEllipse(bg, x + 4, y, 4, 4, 1.3f, Rgba(240, 240, 230, 200));
        else {
          float ya = y + chalk.Range(-1.5f, 1.5f), yb = y + chalk.Range(-1.5f, 1.5f);
          DrawLine(bg, x, ya, x + len, yb, 1.3f, Rgba(240, 240, 230, 200));
        }
        x += len + chalk.Range(4.0f, 14.0f);
      }
  }
  Fixture(c, bx - 6, 24, bx + c.W * 0.5f + 6, hz * 0.55f + 8);
  float wx = left ? c.W * 0.7f : c.W * 0.06f;
  PaintWindow(bg, {wx, 28, wx + 80, hz * 0.55f}, c.time, Rgb(240, 240, 235), false, false, Rgb(0, 0, 0), Sub(c, 5));
  Fixture(c, wx - 6, 22, wx + 86, hz * 0.55f + 6);
  // Two pupils' desks.
  for (int i = 0; i < 2; ++i) {
    // Desks at 0.08 W and 0.58 W, each moved up to ±10 px. The second is 8 px lower, and each top
    // takes two props.
    float dx = c.W * (0.08f + 0.5f * i) + c.rng.Range(-10.0f, 10.0f);
    float dy = hz + 30 + i * 8;
    PaintTable(bg, dx, dx + 110, dy, 32, Rgb(160, 120, 75), false, Rgb(0, 0, 0));
    Obstruct(c, dx, dy - 2, dx + 110, dy + 32);
    ShelfTop(c, dx + 4, dx + 106, dy, 34, 2, dy + 33);
  }
  InitLight(c.s, c.time == Daytime::kNight ? 0.72f : 0.96f, 0.35f);
  AddGlow(c.s, wx + 40, hz * 0.3f, 120, c.time == Daytime::kNight ? 0.0f : 0.25f);
  // A wall area between board and window, from 0.62 hz to 10 px above the floor line.
  WallArea(c, left ? c.W * 0.56f : c.W * 0.25f, hz * 0.62f, left ? c.W * 0.95f : c.W * 0.4f, hz - 10, 34, 1);
  FloorBand(c, 0, c.W, hz + 70, c.H - 4, 56, 3);
  c.s.lightTint = Rgb(255, 245, 225);
}

// Kitchen: a tiled wall, wall cabinets either side of a window, a counter with cupboards, a stove
// at one end and an open shelf.
void Kitchen(Ctx& c) {
  Raster& bg = c.s.background;
  float hz = Horizon(c, 0.64f, 0.76f);
  PaintTiles(bg, {0, 0, c.W, hz}, Rgb(235, 235, 225), Rgb(200, 215, 230), 16, Rgb(170, 170, 165),
             Sub(c, 1), c.dense);
  PaintFloorChecker(bg, {0, hz, c.W, c.H}, Rgb(200, 60, 50), Rgb(235, 230, 220), Sub(c, 2));
  bool left = c.position % 2 == 0;
  float wx = left ? c.W * 0.38f : c.W * 0.4f;
  // The wall cabinets stop 10 px short of the 100 px window on each side.
  PaintCabinets(bg, {0, 0, wx - 10, hz * 0.32f}, Rgb(170, 130, 85), Sub(c, 3), c.dense);
  PaintCabinets(bg, {wx + 110, 0, c.W, hz * 0.32f}, Rgb(170, 130, 85), Sub(c, 4), c.dense);
  PaintWindow(bg, {wx, 26, wx + 100, hz * 0.5f}, c.time, Rgb(245, 245, 240), false, true,
              Rgb(230, 90, 80), Sub(c, 5), c.dense);
  Fixture(c, 0, 0, wx - 10, hz * 0.32f);
  Fixture(c, wx + 110, 0, c.W, hz * 0.32f);
  Fixture(c, wx - 6, 20, wx + 106, hz * 0.5f + 6);
  // The counter with cupboards under it, a stove at one end.
  float cy = hz * 0.7f;
  PaintCabinets(bg, {0, cy + 6, c.W, hz}, Rgb(160, 120, 80), Sub(c, 6), c.dense);
  Fixture(c, 0, cy, c.W, hz);
  FillRect(bg, 0, cy, c.W, cy + 7, Rgb(90, 85, 80));
  FillRect(bg, 0, cy, c.W, cy + 2, Rgb(150, 145, 140));
  float sx = left ? c.W - 90.0f : 10.0f;
  PaintStove(bg, sx, hz + 4, 80, hz - cy + 4);
  // The counter ledge leaves out the stove's 90 px at the far end. Its zBase of 0.5 puts its props
  // above wall things with z 0.
  ShelfTop(c, left ? 6.0f : 100.0f, left ? c.W - 100 : c.W - 6, cy, 40, 5, 0.5f);
  // The open shelf hangs on the same side as the stove, above the counter.
  PaintShelf(bg, left ? c.W * 0.62f : 10.0f, left ? c.W - 10 : c.W * 0.38f, hz * 0.45f, Rgb(150, 110, 70));
  ShelfTop(c, left ? c.W * 0.62f + 4 : 14.0f, left ? c.W - 14 : c.W * 0.38f - 4, hz * 0.45f, 30, 3, 0);
  InitLight(c.s, c.time == Daytime::kNight ? 0.78f : 0.98f, 0.3f);
  AddGlow(c.s, wx + 50, hz * 0.3f, 120, c.time == Daytime::kNight ? 0.0f : 0.2f);
  FloorBand(c, 0, c.W, hz + 16, c.H - 4, 62, 4);
  c.s.lightTint = Rgb(255, 248, 235);
}

// Basement: a brick wall with pipes, a two-board shelf unit, a boiler or crates, a hanging bulb
// and cobwebs.
void Basement(Ctx& c) {
  Raster& bg = c.s.background;
  float hz = Horizon(c, 0.6f, 0.72f);
  PaintBricks(bg, {0, 0, c.W, hz}, Rgb(140, 80, 60), Rgb(110, 100, 90), 26, 11, Sub(c, 1), c.dense);
  ShadeRect(bg, 0, int(hz), int(c.W), int(c.H), [&](int x, int y) { return Shade(Rgb(125, 120, 115), 0.75f + 0.4f * Fbm(Sub(c, 2), x * 0.04f, y * 0.06f, 4)); });
  FillRect(bg, 0, hz, c.W, hz + 3, Rgba(0, 0, 0, 80));
  PaintPipes(bg, {0, 4, c.W, hz * 0.8f}, Rgb(150, 150, 150), Sub(c, 3));
  bool left = c.position % 2 == 0;
  float shx = left ? 10.0f : c.W * 0.5f;
  for (int i = 0; i < 2; ++i) {
    // Two boards 46 px apart, each a three-prop ledge, with uprights down to the floor line on
    // both ends.
    float y = hz * 0.42f + i * 46;
    PaintShelf(bg, shx, shx + c.W * 0.45f, y, Rgb(140, 110, 80));
    ShelfTop(c, shx + 4, shx + c.W * 0.45f - 4, y, 36, 3, 0);
  }
  FillRect(bg, shx + 2, hz * 0.42f, shx + 6, hz, Rgb(120, 95, 70));
  FillRect(bg, shx + c.W * 0.45f - 6, hz * 0.42f, shx + c.W * 0.45f - 2, hz, Rgb(120, 95, 70));
  float bx = left ? c.W * 0.72f : c.W * 0.1f;
  // The boiler is shown everywhere except positions 1, 4 and 7, which get a stack of two crates
  // instead.
  if (c.position % 3 != 1 || c.overview) {
    PaintBoiler(bg, bx, hz + 20, 70, 110);
    Obstruct(c, bx, hz + 20 - 125, bx + 70, hz + 20);
  } else {
    PaintCrate(bg, bx, hz + 30, 46, Rgb(160, 120, 75), Sub(c, 4));
    PaintCrate(bg, bx + 10, hz - 16, 36, Rgb(150, 115, 70), Sub(c, 5));
    Obstruct(c, bx, hz - 52, bx + 46, hz + 30);
  }
  PaintHangingLamp(bg, c.W * 0.5f, 0, 20, Rgb(60, 60, 60));
  Fixture(c, c.W * 0.5f - 16, 0, c.W * 0.5f + 16, 36);
  Cobwebs(c, hz);
  InitLight(c.s, 0.62f, 0.55f);
  AddGlow(c.s, c.W * 0.5f, 34, 200, 0.55f);
  FloorBand(c, 0, c.W, hz + 34, c.H - 4, 70, 5);
  c.s.lightTint = Rgb(245, 235, 215);
}

// Machine room: a brick wall with pipes, a glowing portal in the middle, two consoles with cables
// to it.
void Machine(Ctx& c) {
  Raster& bg = c.s.background;
  float hz = Horizon(c, 0.64f, 0.74f);
  PaintBricks(bg, {0, 0, c.W, hz}, Rgb(90, 70, 70), Rgb(60, 55, 55), 26, 11, Sub(c, 1));
  ShadeRect(bg, 0, int(hz), int(c.W), int(c.H), [&](int x, int y) { return Shade(Rgb(90, 90, 95), 0.7f + 0.4f * Fbm(Sub(c, 2), x * 0.04f, y * 0.06f, 4)); });
  PaintPipes(bg, {0, 4, c.W, 60}, Rgb(170, 140, 90), Sub(c, 3));
  float cx = c.W * 0.5f, cy = hz * 0.55f;
  PaintPortal(bg, cx, cy, c.W * 0.17f, hz * 0.38f, Sub(c, 4));
  // The portal's fixture box adds 10 px around its radii.
  Fixture(c, cx - c.W * 0.17f - 10, cy - hz * 0.38f - 10, cx + c.W * 0.17f + 10,
          cy + hz * 0.38f + 10);
  PaintConsole(bg, {c.W * 0.03f, hz - 50, c.W * 0.28f, hz + 14}, Sub(c, 5));
  PaintConsole(bg, {c.W * 0.72f, hz - 50, c.W * 0.97f, hz + 14}, Sub(c, 6));
  Obstruct(c, c.W * 0.03f, hz - 50, c.W * 0.28f, hz + 14);
  Obstruct(c, c.W * 0.72f, hz - 50, c.W * 0.97f, hz + 14);
  // Cables from the consoles to the ring.
  for (int i = 0; i < 3; ++i) {
    float y = hz + 4 + i * 5;
    for (float t = 0; t < 1; t += 0.01f) {
      FillCircle(bg, c.W * 0.28f + t * (cx - c.W * 0.28f - 40), y + std::sin(t * 3.14159f) * 12, 1.6f, Rgb(30 + i * 20, 30, 30));
      FillCircle(bg, c.W * 0.72f - t * (c.W * 0.72f - cx - 40), y + std::sin(t * 3.14159f) * 12, 1.6f, Rgb(30, 30 + i * 20, 30));
    }
  }
  // Console tops are two-prop ledges with zBase 0.
  ShelfTop(c, c.W * 0.04f, c.W * 0.27f, hz - 50, 30, 2, 0);
  ShelfTop(c, c.W * 0.73f, c.W * 0.96f, hz - 50, 30, 2, 0);
  InitLight(c.s, 0.6f, 0.5f);
  AddGlow(c.s, cx, cy, 220, 0.7f);
  FloorBand(c, 0, c.W, hz + 36, c.H - 4, 60, 4);
  c.s.lightTint = Rgb(220, 235, 255);
  c.s.shelfColor = Rgb(125, 128, 138);  // steel
}

// Keeps the columns [x0, x0 + w) of a scene that has no props yet.
void CropScene(Scene* s, int x0, int w) {
  // The fog and light maps are copied row by row using the old width s->w as the source stride.
  // s->w is therefore updated only at the end. Props are not moved, so this must run before any
  // are added.
  s->background = Cropped(s->background, x0, 0, w, s->h);
  auto cropMap = [&](std::vector<float>& m) {
    if (m.empty()) return;
    std::vector<float> out(size_t(w) * size_t(s->h));
    for (int y = 0; y < s->h; ++y)
      for (int x = 0; x < w; ++x) out[size_t(y) * size_t(w) + size_t(x)] = m[size_t(y) * size_t(s->w) + size_t(x + x0)];
    m.swap(out);
  };
  cropMap(s->light);
  cropMap(s->fogMap);
  std::vector<Surface> kept;
  for (Surface sf : s->surfaces) {
    // Surfaces are shifted into the new columns and clipped to [0, w]. Any left narrower than 24
    // px is dropped.
    sf.x0 = std::max(0.0f, sf.x0 - x0);
    sf.x1 = std::min(float(w), sf.x1 - x0);
    if (sf.x1 - sf.x0 >= 24.0f) kept.push_back(sf);
  }
  s->surfaces.swap(kept);
  // Obstacles, fixtures and backdrops are shifted but not clipped. Boxes may therefore lie partly
  // or wholly outside the new width.
  for (std::vector<Obstacle>* list : {&s->obstacles, &s->fixtures, &s->backdrops})
    for (Obstacle& o : *list) {
      o.x0 -= float(x0);
      o.x1 -= float(x0);
    }
  s->w = w;
}

}  // namespace

std::string PlaceTheme(int place) {
  // Index 0 is empty so places index directly. Places outside 1..21 get "attic".
  static const char* const kThemes[22] = {"", "attic", "park", "library", "tavern", "museum", "theatre",
                                          "motel", "cemetery", "church", "harbour", "spooky", "forest",
                                          "swamp", "prison", "restaurant", "cave", "barber", "school",
                                          "kitchen", "basement", "machine"};
  return (place >= 1 && place <= 21) ? kThemes[place] : "attic";
}

const std::vector<std::string>& PlaceExtraTags(int place) {
  // Clamped into 0..21: places below 1 get the empty list and places above 21 get place 21's list.
  static const std::vector<std::string> kExtra[22] = {
      {}, {"basement", "motel"}, {"bird", "plant", "bug"}, {"school", "attic"}, {"kitchen", "food"},
      {"theatre", "library"}, {"attic", "food"}, {"attic", "kitchen"}, {"spooky", "plant"},
      {"cemetery", "plant"}, {"fish", "bird"}, {"attic", "cemetery"}, {"animal", "plant", "bug"},
      {"bird", "bug", "plant"}, {"basement"}, {"kitchen", "food"}, {"forest", "spooky"},
      {"motel"}, {"library"}, {"food"}, {"attic", "tool"}, {"basement", "tool"}};
  return kExtra[std::min(21, std::max(0, place))];
}

Scene BuildPlaceScene(int place, int position, bool dense, int w, int h, const std::vector<Sprite>& sprites,
                      uint64_t seed) {
  // Most pictures look at part of a wider room: the camera pans from picture to picture.
  bool overviewShot = position < 0;
  // pan 0 shows the full width. Pans 1..3 build a 1.35× wider room and crop its left, middle or
  // right. Example: w = 400 gives fullW 540 and crop offsets 0, 70 or 140. Place 3, position 2
  // gives (10 + 3) % 4 = 1, the left part.
  int pan = overviewShot ? 0 : (position * 5 + place) % 4;  // 0: the whole width
  int fullW = pan == 0 ? w : int(std::lround(w * 1.35f));
  Scene s;
  s.w = fullW;
  s.h = h;
  s.background = Raster(fullW, h, Rgb(0, 0, 0));
  // c.rng is seeded from seed with 1, and the sub-seed base from HashSeed(seed, 2). Sub-seeded
  // painting steps thus do not follow from the rng's draw sequence.
  Rng rng(seed, 1);
  bool overview = overviewShot;
  // The overview is built as position 0 in every position-based choice, including time of day and
  // parity.
  int pos = overview ? 0 : position;
  Ctx c{s, rng, uint32_t(HashSeed(seed, 2)), place, pos, dense, overview, float(fullW), float(h),
        TimeFor(pos, place), (!overview && pos % 4 == 1) ? 1.25f : 1.0f};
  // This runs after TimeFor, so pieces pictures get dusk wherever a plain picture would get night.
  if (dense && c.time == Daytime::kNight) c.time = Daytime::kDusk;  // night hides the pieces
  switch (place) {
    case 1: Attic(c); break;
    case 2: Park(c); break;
    case 3: Library(c); break;
    case 4: Tavern(c); break;
    case 5: Museum(c); break;
    case 6: Theatre(c); break;
    case 7: Motel(c); break;
    case 8: Cemetery(c); break;
    case 9: Church(c); break;
    case 10: Harbour(c); break;
    case 11: SpookyHouse(c); break;
    case 12: Forest(c); break;
    case 13: Swamp(c); break;
    case 14: Prison(c); break;
    case 15: Restaurant(c); break;
    case 16: Cave(c); break;
    case 17: Barber(c); break;
    case 18: School(c); break;
    case 19: Kitchen(c); break;
    case 20: Basement(c); break;
    // Place 21 and any place outside 1..20 get the machine room.
    default: Machine(c); break;
  }
  // Cropping comes before PopulateSurfaces because CropScene does not move props.
  if (fullW != w) CropScene(&s, (fullW - w) * (pan - 1) / 2, w);
  // Park, cemetery, harbour, forest and swamp count as outdoors.
  s.outdoors = place == 2 || place == 8 || place == 10 || place == 12 || place == 13;
  s.zoom = c.scale;
  // Pieces pictures are dressed by the picture maker, prop by prop, where things belong.
  if (!dense) PopulateSurfaces(&s, sprites, PlaceTheme(place), PlaceExtraTags(place), rng);
  if (dense) {
    // Pieces must be found again: lift the darkness and thin the fog.
    for (float& l : s.light) l = 0.5f * (l + std::max(l, 0.95f));
    // Fog alpha is cut to 30%: 170 becomes 51.
    s.fog.a = uint8_t(s.fog.a * 0.3f);
  }
  return s;
}

}  // namespace mediagen
