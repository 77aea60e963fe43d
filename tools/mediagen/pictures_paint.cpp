// GENERATOR-INTERNAL: the painters of pictures_paint.h.
#include "pictures_paint.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace mediagen {

namespace {
constexpr float kPi = 3.14159265f;
// Xi rounds towards minus infinity, unlike int(v), which truncates towards zero: Xi(-0.5f) is -1
// where int(-0.5f) is 0. Every painter passes its float bounds through Xi, so an area that starts
// left of or above the origin still keeps its edge on the correct pixel.
inline int Xi(float v) { return int(std::floor(v)); }
// Jitter is Shade under another name; the painters use it where a colour is scaled by a per-pixel
// factor that mixes tone and noise.
inline Color Jitter(Color c, float f) { return Shade(c, f); }
}  // namespace

// ---- textures ---------------------------------------------------------------------------
namespace {

// Edges of pieces of random length laid end to end from `from` past `to`: planks across a
// wall, stones along a course, boards along a plank.
std::vector<float> RandomCourse(Rng& rng, float from, float to, float shortest, float longest) {
  // Edges come out ascending as long as `shortest` is positive, because every step adds a fresh
  // Range(shortest, longest) draw to the last edge.
  std::vector<float> edges;
  // The first edge is drawn up to `longest` before `from`, so the first piece is cut at a random
  // point rather than always starting flush with the area. Pieces keep coming until an edge
  // reaches or passes `to`.
  for (float e = from - rng.Range(0.0f, longest); e < to; e += rng.Range(shortest, longest))
    edges.push_back(e);
  // Two sentinel edges are added past `to`, so the vector always holds at least two entries and
  // PieceAt always finds a right edge. Example: from 0, to 100, shortest 40, longest 140, with
  // draws 12, 42, 41, 37. The edges are -12, 30, 71, 108, then 240 and 380.
  edges.push_back(to + longest);
  edges.push_back(to + 2.0f * longest);
  return edges;
}

// The piece of the course that holds v, and where in it v lies.
int PieceAt(const std::vector<float>& edges, float v, float* inside, float* length) {
  // upper_bound returns the first edge strictly greater than v, so the piece that holds v starts
  // one entry before it.
  size_t k = size_t(std::upper_bound(edges.begin(), edges.end(), v) - edges.begin());
  // The clamp keeps k within 0..size-2, so edges[k + 1] always exists. A v below the first edge
  // maps to piece 0 with a negative *inside; a v beyond the last edge maps to the last piece with
  // *inside larger than *length. Example: edges {-12, 30, 71, 108, 240} and v = 50 give
  // upper_bound index 2 and k = 1, so inside is 62 and length 41.
  k = std::min(std::max<size_t>(k, 1), edges.size() - 1) - 1;
  *inside = v - edges[k];
  *length = edges[k + 1] - edges[k];
  // The returned index keys the per-piece hashes and indexes the vectors that callers build with
  // one entry per edge. It is always below edges.size(), so those lookups stay in range.
  return int(k);
}

// A piece's own colour: its tone, and a tint towards one of a few colours the material takes
// with age (weathered grey, a warmer or a cooler cast, soot).
Color Weathered(Color base, uint32_t seed, int a, int b, float toneLo, float toneHi) {
  // The tone interpolates from toneLo to toneHi by a hash keyed on the seed and the piece's two
  // coordinates (a, b). Each board, stone or brick therefore gets its tone from where it sits.
  float tone = toneLo + (toneHi - toneLo) * HashNoise(seed, a, b);
  // The four casts sit in a function-local static and are built once. The pick on the next lines
  // chooses one of them per piece.
  static const Color kCasts[4] = {Rgb(150, 150, 145), Rgb(170, 110, 60), Rgb(95, 105, 125),
                                  Rgb(60, 50, 45)};
  // Offsetting the seed by 17 for the amount and by 29 for the choice keeps the cast's strength
  // and its colour from following the tone hash.
  float cast = HashNoise(seed + 17u, a, b);
  // The & 3 keeps the index within 0..3 even if the scaled hash reaches 4. The mix weight is 0.35
  // times the cast amount, so the cast colour only tints the base.
  Color c = Mix(base, kCasts[int(HashNoise(seed + 29u, a, b) * 4.0f) & 3], 0.35f * cast);
  // The tone is applied after the cast, so a dark piece darkens its cast along with its base
  // colour.
  return Shade(c, tone);
}

// Plank bands of fixed width `plank` run across u, which is x for vertical planks and y otherwise.
// Each band is toned by a hash of its index, given stretched grain, a dark gap and a lit edge at
// its start, and sometimes a knot.
void PaintPlanksEven(Raster& r, Rc a, Color base, bool vertical, float plank, uint32_t seed) {
  ShadeRect(r, Xi(a.x0), Xi(a.y0), Xi(a.x1), Xi(a.y1), [&](int x, int y) {
    // u runs across the planks and v along them. Swapping them by `vertical` lets one body shade
    // both orientations.
    float u = vertical ? float(x) : float(y), v = vertical ? float(y) : float(x);
    int idx = int(std::floor((u - a.x0) / plank));
    // This is the position inside the plank. Adding 1000*plank keeps fmod's first argument
    // positive for pixels left of or above the start, because fmod keeps the sign of that
    // argument. Example: plank 20 and an offset of -5 give fmod(19995, 20) = 15.
    float inPlank = std::fmod(u - (vertical ? a.x0 : a.y0) + 1000.0f * plank, plank);
    float tone = 0.82f + 0.3f * HashNoise(seed, idx, 7);
    // The grain samples u at 0.35 and v at 0.025, so its streaks run long along the plank. Seeding
    // by idx*31 and offsetting v by idx*3.1 gives neighbouring planks different grain.
    float grain = Fbm(seed + uint32_t(idx) * 31u, u * 0.35f, v * 0.025f + idx * 3.1f, 3);
    float f = tone * (0.85f + 0.3f * grain);
    // The first 1.2 units of each plank are darkened to 55% as the gap. The next unit is
    // brightened by 8% as the edge that catches the light.
    if (inPlank < 1.2f) f *= 0.55f;            // the gap between planks
    else if (inPlank < 2.2f) f *= 1.08f;       // a lit edge
    // A knot now and then.
    float kx = HashNoise(seed, idx, 11) * 200.0f;
    // The knot repeats every 200 units along v. Adding 1000 keeps the fmod argument positive, as
    // at the plank offset above.
    float kd = std::fabs(std::fmod(v + 1000.0f, 200.0f) - kx);
    // A knot shades pixels within 3 units of its position along v and within 2.5 of the plank's
    // centre line across it, darkening them to 70%.
    if (kd < 3.0f && std::fabs(inPlank - plank * 0.5f) < 2.5f) f *= 0.7f;
    return Jitter(base, f);
  });
}

// Courses of blocks are each 0.7*size tall. Every row gets its own horizontal offset and block
// width, so the vertical joints do not line up from row to row.
void PaintStonesEven(Raster& r, Rc a, Color stone, Color mortar, float size, uint32_t seed) {
  // Irregular blocks: rows of varying height, blocks of varying width.
  ShadeRect(r, Xi(a.x0), Xi(a.y0), Xi(a.x1), Xi(a.y1), [&](int x, int y) {
    float ly = y - a.y0;
    // Row height is 0.7*size. For size 20 the rows are 14 tall, so ly = 30 falls in row 2 with iv
    // = 2.
    int row = int(std::floor(ly / (size * 0.7f)));
    float rowH = size * 0.7f;
    float iv = ly - row * rowH;
    // The per-row shift slides the whole row sideways by up to a hashed fraction of size. This
    // staggers the joints between rows.
    float shift = HashNoise(seed, row, 3) * size;
    float u = x - a.x0 + shift;
    // Block width is 0.9*size plus 0.6*size times a per-row hash, so all blocks in one row share a
    // width.
    float bw = size * (0.9f + 0.6f * HashNoise(seed, row, 5));
    int col = int(std::floor(u / bw));
    float iu = u - col * bw;
    float n = Fbm(seed + 9u, x * 0.15f, y * 0.15f, 3);
    // The value noise is centred on zero and doubled. Its offset changes the 2-unit mortar width
    // from pixel to pixel, so the joints look hand-laid.
    float wob = (ValueNoise(seed + 4u, x * 0.3f, y * 0.3f) - 0.5f) * 2.0f;
    // Mortar is drawn only along the left and top of each block. The next block's left edge and
    // the next row's top edge supply the right and bottom joints.
    if (iu < 2.0f + wob || iv < 2.0f + wob) return Jitter(mortar, 0.8f + 0.4f * n);
    // The stone's tone is keyed by column and row*13, so blocks in different rows draw different
    // hashes even when their column numbers match.
    float tone = 0.75f + 0.45f * HashNoise(seed, col, row * 13);
    // The top and left 4 units are lit by 12%, and the bottom and right 3 units are shaded to 80%.
    // Together they read as a raised bevel.
    float bevel = (iv < 4.0f || iu < 4.0f) ? 1.12f : ((iv > rowH - 3.0f || iu > bw - 3.0f) ? 0.8f : 1.0f);
    return Jitter(stone, tone * bevel * (0.8f + 0.4f * n));
  });
}

// A square checkerboard of side `size` is drawn in c1 and c2, with grout lines, a lit rim and two
// layers of noise.
void PaintTilesEven(Raster& r, Rc a, Color c1, Color c2, float size, Color grout, uint32_t seed) {
  ShadeRect(r, Xi(a.x0), Xi(a.y0), Xi(a.x1), Xi(a.y1), [&](int x, int y) {
    float u = x - a.x0, v = y - a.y0;
    int i = int(std::floor(u / size)), j = int(std::floor(v / size));
    float iu = u - i * size, iv = v - j * size;
    // Grout fills the first 1.2 units along the left and top of each tile and is returned
    // unshaded. The neighbouring tiles supply the other two sides.
    if (iu < 1.2f || iv < 1.2f) return grout;
    // (i + j) & 1 alternates the two colours in a checkerboard.
    Color c = ((i + j) & 1) ? c2 : c1;
    float shine = (iu < 3.0f || iv < 3.0f) ? 1.08f : 1.0f;
    // There are three factors: the lit rim, a per-tile hash tone around 0.93..1.05, and fine value
    // noise around 0.96..1.04.
    return Jitter(c, shine * (0.93f + 0.12f * HashNoise(seed, i, j)) * (0.96f + 0.08f * ValueNoise(seed, x * 0.2f, y * 0.2f)));
  });
}

// Planks of random widths, each made of boards of random lengths butted end to end, every
// board its own tone and cast, with knots and the nails that hold it: no stretch of the wall
// repeats.
void PaintPlanksDistinct(Raster& r, Rc a, Color base, bool vertical, float plank, uint32_t seed) {
  // The Rng is keyed by the seed and 41. All courses are drawn before any pixel is shaded, so the
  // lambda only looks them up.
  Rng rng(seed, 41);
  // u runs across the planks and v along them. The two spans are swapped by orientation, just as
  // the pixel coordinates are.
  float u0 = vertical ? a.x0 : a.y0, u1 = vertical ? a.x1 : a.y1;
  float v0 = vertical ? a.y0 : a.x0, v1 = vertical ? a.y1 : a.x1;
  // Plank widths are drawn between 0.7 and 1.4 times `plank`.
  std::vector<float> planks = RandomCourse(rng, u0, u1, plank * 0.7f, plank * 1.4f);
  std::vector<std::vector<float>> boards;
  // One course of board joints is built for every plank edge, including the two sentinel planks.
  // boards[idx] therefore exists for any index PieceAt returns.
  for (size_t i = 0; i < planks.size(); ++i)
    boards.push_back(RandomCourse(rng, v0, v1, 45.0f, 150.0f));
  ShadeRect(r, Xi(a.x0), Xi(a.y0), Xi(a.x1), Xi(a.y1), [&](int x, int y) {
    float u = vertical ? float(x) : float(y), v = vertical ? float(y) : float(x);
    float inPlank, width, inBoard, length;
    // This lookup finds which plank holds u, how far into it the pixel lies, and that plank's
    // width.
    int idx = PieceAt(planks, u, &inPlank, &width);
    // This lookup is made within that plank's own joint course, so the boards of neighbouring
    // planks break at different places.
    int board = PieceAt(boards[size_t(idx)], v, &inBoard, &length);
    // Weathered is keyed by (plank, board), so each board gets its own tone between 0.68 and 1.22
    // and its own cast.
    Color c = Weathered(base, seed, idx, board, 0.68f, 1.22f);
    // The grain seed mixes the plank and board indices, so two boards butted end to end do not
    // share a grain pattern.
    float grain =
        Fbm(seed + uint32_t(idx * 131 + board) * 31u, u * 0.35f, v * 0.025f + idx * 3.1f, 3);
    float f = 0.85f + 0.3f * grain;
    if (inPlank < 1.2f)
      f *= 0.55f;  // the gap between planks
    else if (inPlank < 2.2f)
      f *= 1.08f;                   // a lit edge
    // The first unit of every board is darkened to half, which marks the butt joint across the
    // plank.
    if (inBoard < 1.0f) f *= 0.5f;  // the joint between boards
    // Nails by the joints, knots here and there.
    float mid = width * 0.5f;
    // Nails sit 4 units in from either end of the board, measured as inBoard or length - inBoard,
    // and on the plank's centre line. They return directly, so knots are never drawn over them.
    if ((std::fabs(inBoard - 4.0f) < 1.0f || std::fabs(length - inBoard - 4.0f) < 1.0f) &&
        std::fabs(inPlank - mid) < 1.0f)
      return Shade(Rgb(60, 55, 50), 0.8f + 0.4f * grain);
    // Each board has two candidate knots. A candidate is dropped when its fourth hash is below
    // 0.45.
    for (int k = 0; k < 2; ++k) {
      // A knot's place along the board is scaled by the board's length. Its place across is the
      // plank middle plus up to a quarter of the width either way, keyed by hash.
      float kv = HashNoise(seed + 5u, idx * 7 + k, board) * length;
      float ku = mid + (HashNoise(seed + 6u, idx * 7 + k, board) - 0.5f) * width * 0.5f;
      float rad = 1.5f + 3.0f * HashNoise(seed + 7u, idx * 7 + k, board);
      if (HashNoise(seed + 8u, idx * 7 + k, board) < 0.45f) continue;
      // This is the distance in knot radii. Along the board the radius is 1.6 times larger, so
      // knots are elongated with the grain.
      float du = (inPlank - ku) / rad, dv = (inBoard - kv) / (rad * 1.6f);
      float d = du * du + dv * dv;
      // Inside a knot, the core (d < 0.45) is darkened to 55% and the ring to 75%. Where two knots
      // overlap, their factors multiply.
      if (d < 1.0f) f *= d < 0.45f ? 0.55f : 0.75f;
    }
    return Shade(c, f);
  });
}

// Stones of random sizes in courses of random heights, every stone its own tone and cast; a
// few mossy or sooted.
void PaintStonesDistinct(Raster& r, Rc a, Color stone, Color mortar, float size, uint32_t seed) {
  // Courses are 0.5 to 0.85 times size tall. Each one gets its own row of stone widths from 0.55
  // to 1.6 times size, one row per course edge, so stones[row] is always in range.
  Rng rng(seed, 43);
  std::vector<float> rows = RandomCourse(rng, a.y0, a.y1, size * 0.5f, size * 0.85f);
  std::vector<std::vector<float>> stones;
  for (size_t i = 0; i < rows.size(); ++i)
    stones.push_back(RandomCourse(rng, a.x0, a.x1, size * 0.55f, size * 1.6f));
  ShadeRect(r, Xi(a.x0), Xi(a.y0), Xi(a.x1), Xi(a.y1), [&](int x, int y) {
    float iv, rowH, iu, bw;
    // iv and rowH describe the pixel's course, and iu and bw its stone within that course.
    int row = PieceAt(rows, float(y), &iv, &rowH);
    int col = PieceAt(stones[size_t(row)], float(x), &iu, &bw);
    float n = Fbm(seed + 9u, x * 0.15f, y * 0.15f, 3);
    float wob = (ValueNoise(seed + 4u, x * 0.3f, y * 0.3f) - 0.5f) * 2.0f;
    // Mortar uses the same wobbling 2-unit joint on the left and top as the even stones.
    if (iu < 2.0f + wob || iv < 2.0f + wob) return Jitter(mortar, 0.8f + 0.4f * n);
    // The tone is keyed as (col, row*13), matching the even variant's keying, with a tone span
    // from 0.62 to 1.25.
    Color c = Weathered(stone, seed, col, row * 13, 0.62f, 1.25f);
    // A stone whose kind hash is below 0.08 gets moss where the patch noise exceeds 0.4. A kind
    // hash from 0.08 to 0.15 gets soot. A moss stone's pixels with patch at or below 0.4 also fall
    // through to the soot branch.
    float kind = HashNoise(seed + 11u, col, row);
    float patch = ValueNoise(seed + 12u, x * 0.25f, y * 0.25f);
    if (kind < 0.08f && patch > 0.4f)
      c = Mix(c, Rgb(80, 110, 50), 0.55f);  // moss
    else if (kind < 0.15f)
      c = Shade(c, 0.6f + 0.3f * patch);  // soot
    // The bevel rule matches the even variant but uses this stone's own course height and width.
    float bevel =
        (iv < 4.0f || iu < 4.0f) ? 1.12f : ((iv > rowH - 3.0f || iu > bw - 3.0f) ? 0.8f : 1.0f);
    return Jitter(c, bevel * (0.8f + 0.4f * n));
  });
}

// Hand-made tiles: every tile its own shade of its glaze, some in a third colour, some cracked,
// grime in the joints.
void PaintTilesDistinct(Raster& r, Rc a, Color c1, Color c2, float size, Color grout,
                        uint32_t seed) {
  // The tile grid is the same as PaintTilesEven. Every tile then varies by its own hashes for odd
  // colour, tone and cracks.
  ShadeRect(r, Xi(a.x0), Xi(a.y0), Xi(a.x1), Xi(a.y1), [&](int x, int y) {
    float u = x - a.x0, v = y - a.y0;
    int i = int(std::floor(u / size)), j = int(std::floor(v / size));
    float iu = u - i * size, iv = v - j * size;
    // The grime noise is low frequency, so it forms broad patches that darken the grout and, where
    // strong, dirty the tiles too.
    float grime = Fbm(seed + 5u, x * 0.04f, y * 0.04f, 3);
    // Grout brightness runs 1.15 - 0.5*grime, so clean joints are lighter than the grout colour
    // and grimy ones darker.
    if (iu < 1.2f || iv < 1.2f) return Shade(grout, 1.15f - 0.5f * grime);
    Color c = ((i + j) & 1) ? c2 : c1;
    // A pick hash below 0.12 mixes the tile 45% towards c1 with its hue shifted by 180 degrees. A
    // pick from 0.12 to 0.2 yellows it and darkens it slightly. Other tiles keep their checker
    // colour.
    float pick = HashNoise(seed + 6u, i, j);
    if (pick < 0.12f)
      c = Mix(c, HueShift(c1, 180.0f), 0.45f);  // an odd tile
    else if (pick < 0.2f)
      c = Shade(Mix(c, Rgb(200, 170, 110), 0.4f), 0.9f);  // yellowed
    float tone = 0.8f + 0.3f * HashNoise(seed, i, j);
    float shine = (iu < 3.0f || iv < 3.0f) ? 1.08f : 1.0f;
    // A crack from one corner.
    float crack = HashNoise(seed + 7u, i, j);
    // A tile whose crack hash is below 0.15 gets a crack. The same hash sets the crack's slope, so
    // steeper cracks come with larger hashes.
    if (crack < 0.15f) {
      // line is the vertical distance, in tile sizes, from a curve leaving the tile's left edge at
      // iv = 0. Its slope is 0.2 + 3*crack, plus a sine wiggle. Example: crack 0.1 gives slope
      // 0.5. At t = 0.5 the curve lies at 0.25 - 0.1*sin(4.5), which is about 0.35, so a pixel at
      // iv/size = 0.35 falls on it.
      float t = iu / size, line = iv / size - (0.2f + 3.0f * crack) * t - 0.1f * std::sin(t * 9.0f);
      // Pixels within 0.05 tile sizes of the curve are darkened to 55% and returned before grime,
      // so cracks are never dirtied.
      if (std::fabs(line) < 0.05f) return Shade(c, 0.55f);
    }
    c = Jitter(c, shine * tone * (0.96f + 0.08f * ValueNoise(seed, x * 0.2f, y * 0.2f)));
    // Grime above 0.55 pulls the tile towards a dirty brown, by 1.2 times the excess.
    return Mix(c, Rgb(90, 80, 60), std::max(0.0f, grime - 0.55f) * 1.2f);
  });
}

}  // namespace

// Both variants share one signature, so the conditional yields a single function pointer, which is
// then called with the caller's arguments.
void PaintPlanks(Raster& r, Rc a, Color base, bool vertical, float plank, uint32_t seed,
                 bool distinct) {
  (distinct ? PaintPlanksDistinct : PaintPlanksEven)(r, a, base, vertical, plank, seed);
}

// Bricks of size bw by bh are laid in running bond, with an even mode and a distinct mode that
// share the grid and lighting.
void PaintBricks(Raster& r, Rc a, Color brick, Color mortar, float bw, float bh, uint32_t seed,
                 bool distinct) {
  ShadeRect(r, Xi(a.x0), Xi(a.y0), Xi(a.x1), Xi(a.y1), [&](int x, int y) {
    int row = int(std::floor((y - a.y0) / bh));
    // Odd rows are shifted by half a brick. For negative rows row % 2 is -1, which also tests
    // true, so the offset pattern continues above a.y0.
    float off = (row % 2) ? bw * 0.5f : 0.0f;
    float u = x - a.x0 + off;
    int col = int(std::floor(u / bw));
    float iu = u - col * bw, iv = (y - a.y0) - row * bh;
    float n = Fbm(seed, x * 0.2f, y * 0.2f, 2);
    // The top 3 units of each brick are lit by 10% and the bottom 2.5 units are shaded to 85%.
    float edge = (iv < 3.0f) ? 1.1f : (iv > bh - 2.5f ? 0.85f : 1.0f);
    // Even mode gives each brick a hashed tone. The mortar is 1.5 units wide on the left and top,
    // as in the other masonry.
    if (!distinct) {
      if (iu < 1.5f || iv < 1.5f) return Jitter(mortar, 0.85f + 0.3f * n);
      float tone = 0.78f + 0.4f * HashNoise(seed, col, row);
      return Jitter(brick, tone * edge * (0.88f + 0.24f * n));
    }
    // Every brick its own: tone and cast, some burnt dark, some chipped at a corner (showing
    // the mortar behind), and salt bloom where damp comes through.
    float chip = HashNoise(seed + 3u, col, row);
    // A chip hash below 0.12 chips the top-left corner, measured by iu. A hash from 0.12 to 0.24
    // chips the top-right corner, measured by bw - iu. Any other hash gives 99, which no threshold
    // reaches, so the brick stays whole.
    float chipU = chip < 0.12f ? iu : (chip < 0.24f ? bw - iu : 99.0f);
    // The chip is a triangle where the distance from the corner plus iv stays under 4 + 30*|chip -
    // 0.12|. Example: chip 0.05 gives a threshold of 6.1, so the pixel at iu 2, iv 2 (sum 4) shows
    // mortar.
    bool chipped = chipU + iv < 4.0f + 30.0f * std::fabs(chip - 0.12f);
    if (iu < 1.5f || iv < 1.5f || chipped) return Jitter(mortar, 0.85f + 0.3f * n);
    Color c = Weathered(brick, seed, col, row, 0.6f, 1.25f);
    // Bricks whose second hash is below 0.1 are mixed towards a dark purple-brown and shaded to
    // 80%, as if burnt.
    if (HashNoise(seed + 4u, col, row) < 0.1f) c = Shade(Mix(c, Rgb(50, 30, 35), 0.5f), 0.8f);
    c = Jitter(c, edge * (0.88f + 0.24f * n));
    // The bloom noise is stretched wider than tall. Above 0.62 it whitens the brick by 4 times the
    // excess, capped at a 0.6 mix.
    float bloom = Fbm(seed + 9u, x * 0.03f, y * 0.05f, 3);
    if (bloom > 0.62f) c = Mix(c, Rgb(225, 220, 205), std::min(0.6f, (bloom - 0.62f) * 4.0f));
    return c;
  });
}

// Like PaintPlanks, this picks the stone variant through a function pointer.
void PaintStones(Raster& r, Rc a, Color stone, Color mortar, float size, uint32_t seed,
                 bool distinct) {
  (distinct ? PaintStonesDistinct : PaintStonesEven)(r, a, stone, mortar, size, seed);
}

// Like PaintPlanks, this picks the tile variant through a function pointer.
void PaintTiles(Raster& r, Rc a, Color c1, Color c2, float size, Color grout, uint32_t seed,
                bool distinct) {
  (distinct ? PaintTilesDistinct : PaintTilesEven)(r, a, c1, c2, size, grout, seed);
}

namespace {

// The printed pattern at (u, v); vary: every motif printed a little apart from the next (its
// own shade, a little off its place), as an old hand-blocked paper is.
Color WallpaperMotif(int pattern, Color base, Color accent, float u, float v, uint32_t seed,
                     bool vary) {
  // Without vary, cellTone is exactly 1, so an even wallpaper prints its accent colour unchanged.
  auto cellTone = [&](int i, int j) {
    return vary ? 0.75f + 0.5f * HashNoise(seed + 21u, i, j) : 1.0f;
  };
  // k selects a separate seed per axis (22 + k), so a motif's horizontal and vertical offsets come
  // from separate hashes. Each offset is 2.4 times the hash minus one half.
  auto cellShift = [&](int i, int j, int k) {
    return vary ? 2.4f * (HashNoise(seed + 22u + uint32_t(k), i, j) - 0.5f) : 0.0f;
  };
  // A negative pattern gives a negative remainder and falls through to the checks under default.
  switch (pattern % 4) {
    case 0: {  // stripes
      // Stripes repeat every 22 units. The first 5 units are accent, a thin half-mixed line runs
      // from 10 to 11.5, and the rest is base.
      int i = int(std::floor(u / 22.0f));
      float s = u - 22.0f * float(i);
      if (s < 5.0f) return Shade(accent, cellTone(i, 0));
      if (s > 10.0f && s < 11.5f) return Mix(base, accent, 0.5f);
      return base;
    }
    case 1: {  // diamonds of dots
      // Dots sit in rows 14 apart. Odd rows are shifted by 9, half the 18-unit column step, which
      // puts the dots on a diamond lattice.
      int j = int(std::floor(v / 14.0f));
      float su = u + ((j & 1) ? 9.0f : 0.0f);
      int i = int(std::floor(su / 18.0f));
      // gu and gv measure from the cell centre at (9, 7), moved by the motif's own shift when
      // varied.
      float gu = su - 18.0f * float(i) - 9.0f - cellShift(i, j, 0);
      float gv = v - 14.0f * float(j) - 7.0f - cellShift(i, j, 1);
      // A dot is drawn where the squared radius is below 7 times a tone, about 2.6 units across
      // the radius when unvaried. Keying the size by j + 99 keeps a dot's size from following its
      // shade.
      if (gu * gu + gv * gv < 7.0f * cellTone(i, j + 99)) return Shade(accent, cellTone(i, j));
      return base;
    }
    case 2: {  // damask-like lobes
      // Damask cells are 26 by 30 units, and each lobe is centred at (13, 15) within its cell.
      int i = int(std::floor(u / 26.0f)), j = int(std::floor(v / 30.0f));
      float gu = u - 26.0f * float(i) - 13.0f - cellShift(i, j, 0);
      float gv = v - 30.0f * float(j) - 15.0f - cellShift(i, j, 1);
      float ang = std::atan2(gv, gu), rad = std::sqrt(gu * gu + gv * gv);
      // The petal radius is 7 + 4*cos(4*ang): 11 on the axes and 3 on the diagonals, which gives
      // four lobes. A ring of thickness `line` inside that radius, plus a small heart, takes the
      // accent.
      float petal = (7.0f + 4.0f * std::cos(4.0f * ang)) *
                    (vary ? 0.85f + 0.3f * HashNoise(seed + 25u, i, j) : 1.0f);
      float line = vary ? 3.4f : 2.2f, heart = vary ? 3.2f : 2.0f;  // bolder where varied
      if ((rad < petal && rad > petal - line) || rad < heart) return Shade(accent, cellTone(i, j));
      return base;
    }
    default: {  // checks
      // The checks are 8-unit squares. Odd squares mix 35% accent, and under vary each gets its
      // own hashed shade.
      int i = int(std::floor(u / 8.0f)), j = int(std::floor(v / 8.0f));
      if ((i + j) & 1)
        return Shade(Mix(base, accent, 0.35f),
                     vary ? 0.85f + 0.3f * HashNoise(seed + 21u, i, j) : 1.0f);
      return base;
    }
  }
}

// Marks of age on a wall: water stains, patches where the top layer has come away, patches
// faded or sooted, about one to each spacing x spacing.
struct Blemish {
  // x and y are the mark's centre in pixels, and rx, ry are its radii. Blemished divides by the
  // radii, so a mark's ellipse boundary lies at normalised distance 1.
  float x, y, rx, ry;
  int kind;  // 0 stain, 1 torn, 2 faded or sooted
  // Each case in Blemished scales strength differently. For faded-or-sooted marks it also decides
  // which one the mark is, with 0.8 as the split.
  float strength;
};

std::vector<Blemish> ScatterBlemishes(Rc a, float spacing, uint32_t seed) {
  // The Rng is keyed by the seed and 53. Cells are visited row by row from a.y0 and a.x0, each
  // cell consuming draws only if its Chance(0.8) succeeds.
  Rng rng(seed, 53);
  std::vector<Blemish> marks;
  for (float y = a.y0; y < a.y1; y += spacing)
    for (float x = a.x0; x < a.x1; x += spacing) {
      // One cell in five, by Chance(0.8), gets no mark.
      if (!rng.Chance(0.8f)) continue;
      Blemish b;
      // The mark's centre lands anywhere inside its spacing-by-spacing cell, so marks can sit
      // close together near cell borders.
      b.x = x + rng.Range(0.0f, spacing);
      b.y = y + rng.Range(0.0f, spacing);
      // Mostly stains and faded patches; now and then the top layer has come away.
      float pick = rng.Float();
      // Pick thresholds: below 0.5 gives a stain (kind 0), 0.5 to 0.85 a faded or sooted patch
      // (kind 2), and above 0.85 a torn patch (kind 1).
      b.kind = pick < 0.5f ? 0 : (pick < 0.85f ? 2 : 1);
      // rx is 0.15 to 0.42 of the spacing, reduced to 60% for torn patches. ry is rx times 0.6 to
      // 1.6, so marks can be wide or tall.
      b.rx = spacing * rng.Range(0.15f, 0.42f) * (b.kind == 1 ? 0.6f : 1.0f);
      b.ry = b.rx * rng.Range(0.6f, 1.6f);
      b.strength = rng.Range(0.6f, 1.0f);
      marks.push_back(b);
    }
  return marks;
}

// The wall's colour c at (x, y) with the marks on it; under: what shows where the top is gone.
Color Blemished(Color c, const std::vector<Blemish>& marks, int x, int y, Color under,
                uint32_t seed) {
  // Every mark is tested at every pixel. Each mark updates c in turn, so later marks paint over
  // earlier ones where they overlap.
  for (const Blemish& b : marks) {
    // Taking the pixel centre and dividing by the radii puts the nominal rim at distance 1.
    float dx = (x + 0.5f - b.x) / b.rx, dy = (y + 0.5f - b.y) / b.ry;
    // Pixels beyond a squared distance of 2 are skipped before any noise is sampled. That is the
    // fast path for most marks at most pixels.
    if (dx * dx + dy * dy > 2.0f) continue;
    float ragged =
        ValueNoise(seed, x * 0.15f, y * 0.15f) + 0.5f * ValueNoise(seed + 2u, x * 0.5f, y * 0.5f);
    // The ragged noise shifts the distance by 0.3*(ragged - 0.75), so the rims wander instead of
    // tracing a perfect ellipse.
    float d = std::sqrt(dx * dx + dy * dy) + 0.3f * (ragged - 0.75f);
    switch (b.kind) {
      case 0:  // a water stain, darkest at its rim
        // A stain is a light tint inside 0.88 and a darker one from 0.88 to 1.0. Because the rim
        // is darker, the mark reads as a dried tide line.
        if (d < 0.88f)
          c = Mix(c, Rgb(110, 85, 50), 0.25f * b.strength);
        else if (d < 1.0f)
          c = Mix(c, Rgb(85, 60, 35), 0.5f * b.strength);
        break;
      case 1:  // the top layer come away: what lies under, and the torn edge
        // Inside 0.9 the under colour shows with its own noise. From 0.9 to 1.0 it is darkened as
        // the torn edge, and from 1.0 to 1.12 the wall itself is lightened as lifted paper.
        if (d < 0.9f)
          c = Shade(under, 0.85f + 0.25f * ValueNoise(seed + 1u, x * 0.3f, y * 0.3f));
        else if (d < 1.0f)
          c = Shade(under, 0.6f);
        else if (d < 1.12f)
          c = Shade(c, 1.3f);
        break;
      default:  // a patch faded by the sun, or soot
        // Strength above 0.8 makes soot, shading from 0.65 at the centre to 1 at the rim.
        // Otherwise the patch fades towards a pale cream, strongest at the centre and zero at the
        // rim.
        if (d < 1.0f)
          c = b.strength > 0.8f ? Shade(c, 0.65f + 0.35f * d)
                                : Mix(c, Rgb(235, 230, 215), 0.35f * (1.0f - d));
        break;
    }
  }
  return c;
}

}  // namespace

// The even mode prints one unbroken motif over the whole area. The distinct mode cuts it into hung
// strips.
void PaintWallpaper(Raster& r, Rc a, Color base, Color accent, int pattern, uint32_t seed,
                    bool distinct) {
  // The even mode uses only the motif and gentle low-frequency noise, with no strips, seams or
  // marks.
  if (!distinct) {
    ShadeRect(r, Xi(a.x0), Xi(a.y0), Xi(a.x1), Xi(a.y1), [&](int x, int y) {
      float n = 0.9f + 0.18f * Fbm(seed, x * 0.05f, y * 0.05f, 3);
      return Jitter(WallpaperMotif(pattern, base, accent, x - a.x0, y - a.y0, seed, false), n);
    });
    return;
  }
  // Hung in strips, each matched to the next a little off and faded its own way, with the
  // seams showing; stained, torn and faded here and there.
  Rng rng(seed, 47);
  // Strips are drawn 44 to 62 pixels wide across x.
  std::vector<float> strips = RandomCourse(rng, a.x0, a.x1, 44.0f, 62.0f);
  std::vector<float> drop, shift, tone;
  // One drop, shift and tone are drawn per strip edge. Any strip index PieceAt returns, sentinels
  // included, therefore has an entry.
  for (size_t k = 0; k < strips.size(); ++k) {
    drop.push_back(rng.Range(0.0f, 40.0f));
    shift.push_back(rng.Range(0.0f, 30.0f));
    tone.push_back(rng.Range(0.86f, 1.1f));
  }
  // Marks use spacing 58 and seed + 3, a different offset from the strips' Rng seeding, so mark
  // placement does not mirror strip placement.
  std::vector<Blemish> marks = ScatterBlemishes(a, 58.0f, seed + 3u);
  // The under colour shows through torn patches.
  Color under = Rgb(205, 195, 170);
  ShadeRect(r, Xi(a.x0), Xi(a.y0), Xi(a.x1), Xi(a.y1), [&](int x, int y) {
    float in, w;
    size_t k = size_t(PieceAt(strips, float(x), &in, &w));
    // Each strip's motif is offset by its shift and drop, which misaligns the pattern across
    // seams. Seeding by k*977 gives every strip its own per-motif variation.
    Color c = WallpaperMotif(pattern, base, accent, x - a.x0 + shift[k], y - a.y0 + drop[k],
                             seed + uint32_t(k) * 977u, true);
    c = Jitter(c, tone[k] * (0.9f + 0.18f * Fbm(seed, x * 0.05f, y * 0.05f, 3)));
    // The first pixel column of each strip is darkened to 70% and the last is brightened by 15%,
    // so each seam shows as a shadow beside a highlight.
    if (in < 1.0f)
      c = Shade(c, 0.7f);
    else if (in > w - 1.0f)
      c = Shade(c, 1.15f);
    // Blemishes go on last, so stains and tears cross the seams.
    return Blemished(c, marks, x, y, under, seed + 5u);
  });
}

// Plaster is noise, grain and hairline cracks, plus stains, fallen patches and fades in distinct
// mode.
void PaintPlaster(Raster& r, Rc a, Color base, float grain, uint32_t seed, bool distinct) {
  std::vector<Blemish> marks;
  // Marks are scattered only in distinct mode, with spacing 52. In even mode the vector stays
  // empty and Blemished is never called.
  if (distinct) marks = ScatterBlemishes(a, 52.0f, seed + 3u);
  ShadeRect(r, Xi(a.x0), Xi(a.y0), Xi(a.x1), Xi(a.y1), [&](int x, int y) {
    float n = Fbm(seed, x * 0.03f, y * 0.03f, 4);
    float fine = HashNoise(seed + 1u, x, y);
    // A hairline crack sits where the value noise lies within 0.008 of 0.5, so cracks follow one
    // contour of the noise field. Those pixels are darkened to 75%.
    float crack = std::fabs(ValueNoise(seed + 2u, x * 0.05f, y * 0.05f) - 0.5f) < 0.008f ? 0.75f : 1.0f;
    // grain scales a per-pixel hash centred on zero. Grain 0 gives smooth plaster; larger values
    // give coarser speckle.
    Color c = Jitter(base, (0.8f + 0.35f * n + grain * (fine - 0.5f)) * crack);
    // Old plaster: stains, bare brick where it has fallen, patches faded or sooted.
    return distinct ? Blemished(c, marks, x, y, Rgb(150, 85, 60), seed + 5u) : c;
  });
}

void PaintRock(Raster& r, Rc a, Color base, uint32_t seed, bool distinct) {
  // The Rng is keyed by the seed and 97. The beds are drawn before the pixel loop even in even
  // mode, which ignores them.
  Rng rng(seed, 97);
  // The bed course runs 30 beyond both edges, so lookups moved by `bend` still land on real beds
  // instead of clamping to the end pieces.
  std::vector<float> beds = RandomCourse(rng, a.y0 - 30.0f, a.y1 + 30.0f, 6.0f, 20.0f);
  ShadeRect(r, Xi(a.x0), Xi(a.y0), Xi(a.x1), Xi(a.y1), [&](int x, int y) {
    float n = Fbm(seed, x * 0.035f, y * 0.05f, 5);
    // ridge is 1 - |2n - 1|, which peaks at 1 where the Fbm sits at 0.5 and falls off either side.
    // It gives sharp crests.
    float ridge = 1.0f - std::fabs(Fbm(seed + 5u, x * 0.02f, y * 0.03f, 3) * 2.0f - 1.0f);
    // The streak noise is sampled ten times finer in x than in y, so it makes vertical streaks.
    float streak = 0.9f + 0.2f * ValueNoise(seed + 7u, x * 0.4f, y * 0.04f);
    // The same factor f shades both the base and, later, the bed colour, so beds keep the rock's
    // relief.
    float f = (0.55f + 0.7f * n) * (0.8f + 0.35f * ridge) * streak;
    Color c = Jitter(base, f);
    if (!distinct) return c;
    // Beds of rock of their own colours and thicknesses, bent; stains of ochre, rust and
    // copper green; pale flowstone where water seeps down; here and there a vein or a crack.
    float bend = 14.0f * Fbm(seed + 11u, x * 0.01f, 0.5f, 3) + 6.0f * std::sin(x * 0.03f);
    float inBed, thick;
    int layer = PieceAt(beds, y + bend, &inBed, &thick);
    static const Color kBeds[5] = {Rgb(150, 120, 95), Rgb(95, 90, 105), Rgb(170, 155, 130),
                                   Rgb(115, 80, 70), Rgb(125, 125, 110)};
    // The bed colour is chosen per layer by hash. The % 5 keeps the index in range, and the colour
    // is shaded by f and mixed 60% into the rock.
    c = Mix(c, Shade(kBeds[int(HashNoise(seed + 12u, layer, 0) * 5.0f) % 5], f), 0.6f);
    // The first 1.2 units of each bed are darkened to 70%, marking the parting between beds.
    if (inBed < 1.2f) c = Shade(c, 0.7f);
    float stain = Fbm(seed + 18u, x * 0.05f, y * 0.05f, 3);
    if (stain > 0.64f) {
      static const Color kStains[3] = {Rgb(190, 130, 60), Rgb(150, 70, 45), Rgb(80, 140, 120)};
      // The stain colour is chosen per 40-by-40-pixel block through integer division, so one stain
      // patch can change hue at block borders.
      int pick = int(HashNoise(seed + 19u, int(x) / 40, int(y) / 40) * 3.0f) % 3;
      c = Mix(c, kStains[pick], std::min(0.6f, (stain - 0.64f) * 4.0f));
    }
    float flow = ValueNoise(seed + 15u, x * 0.1f, y * 0.018f);
    // The flow noise is sampled five times finer in x than in y, giving long vertical runs. Above
    // 0.78 it whitens the rock by 4 times the excess, capped at 0.6.
    if (flow > 0.78f) c = Mix(c, Rgb(225, 215, 190), std::min(0.6f, (flow - 0.78f) * 4.0f));
    float vein = std::fabs(Fbm(seed + 13u, x * 0.05f, y * 0.05f, 3) - 0.5f);
    // A vein needs both a thin contour of the Fbm and a second noise above 0.45, so veins appear
    // in broken lengths.
    if (vein < 0.008f && ValueNoise(seed + 16u, x * 0.03f, y * 0.03f) > 0.45f)
      c = Mix(c, Rgb(225, 220, 200), 0.6f);
    float crack = std::fabs(ValueNoise(seed + 14u, x * 0.07f, y * 0.03f) - 0.5f);
    // A crack is a thin contour of stretched value noise, gated like the veins, and darkened to
    // half.
    if (crack < 0.01f && ValueNoise(seed + 17u, x * 0.03f, y * 0.03f) > 0.45f) c = Shade(c, 0.5f);
    return c;
  });
}

void PaintGrass(Raster& r, Rc a, Color base, uint32_t seed) {
  ShadeRect(r, Xi(a.x0), Xi(a.y0), Xi(a.x1), Xi(a.y1), [&](int x, int y) {
    // The noise is sampled twice as fine in y as in x, so its blotches come out wider than tall.
    float n = Fbm(seed, x * 0.04f, y * 0.08f, 4);
    // Integer division by 3 holds the blade hash constant over three rows, so each blade is a
    // three-pixel vertical dash.
    float blade = HashNoise(seed + 3u, x, y / 3);
    // depth is 0 at the top and 1 at the bottom, and the max(1, ...) guards a zero-height area. It
    // lightens the nearer grass.
    float depth = (y - a.y0) / std::max(1.0f, a.y1 - a.y0);
    float f = (0.7f + 0.5f * n) * (0.85f + 0.25f * blade) * (0.85f + 0.3f * depth);
    Color c = Jitter(base, f);
    // Blades whose hash exceeds 0.93 are tinted towards a pale yellow-green as catching the light.
    if (blade > 0.93f) c = Mix(c, Rgb(230, 240, 150), 0.3f);
    return c;
  });
  // Tufts along the surface.
  Rng rng(seed, 5);
  // There is one tuft per 90 square pixels, so a 300-by-60 area gets 200 tufts. They are drawn
  // over the shaded field.
  int n = int((a.x1 - a.x0) * (a.y1 - a.y0) / 90.0f);
  for (int i = 0; i < n; ++i) {
    // Tufts start at least 2 pixels below the top, so their lines rise from inside the field.
    float x = rng.Range(a.x0, a.x1), y = rng.Range(a.y0 + 2, a.y1);
    float depth = (y - a.y0) / std::max(1.0f, a.y1 - a.y0);
    // A tuft is 3 pixels long plus up to 6*depth, so tufts near the top stay short and lower ones
    // can reach 9.
    float len = 3.0f + 6.0f * depth * rng.Float();
    Color c = Shade(base, rng.Range(0.7f, 1.35f));
    DrawLine(r, x, y, x + rng.Range(-2.0f, 2.0f), y - len, 1.0f, c);
  }
}

void PaintFloorPlanks(Raster& r, Rc a, Color base, uint32_t seed) {
  // The top of the area is the horizon, and cx is the vanishing column.
  float hz = a.y0, cx = (a.x0 + a.x1) * 0.5f;
  ShadeRect(r, Xi(a.x0), Xi(a.y0), Xi(a.x1), Xi(a.y1), [&](int x, int y) {
    // The +18 keeps d at 18 or more, so the horizon row does not divide by zero and the far planks
    // stay finite.
    float d = (y - hz) + 18.0f;             // distance below the horizon
    // Dividing by d spreads the planks in floor units near the horizon and narrows them lower
    // down, which converges them on cx.
    float u = (x - cx) / d * 60.0f;         // floor coordinates
    // v is floor depth. Example: at y = hz, d is 18 and v is about 133; 102 rows below, d is 120
    // and v is 20. Far rows therefore cover more floor.
    float v = 2400.0f / d;
    int plank = int(std::floor(u / 14.0f));
    float iu = u - plank * 14.0f;
    float seg = std::floor((v + HashNoise(seed, plank, 1) * 80.0f) / 80.0f);
    float iv = v + HashNoise(seed, plank, 1) * 80.0f - seg * 80.0f;
    float tone = 0.78f + 0.35f * HashNoise(seed, plank, int(seg));
    float grain = 0.88f + 0.24f * ValueNoise(seed + uint32_t(plank), u * 0.8f, v * 0.05f);
    // Rows are darker near the horizon and brighter towards the bottom, on top of tone and grain.
    float f = tone * grain * (0.7f + 0.45f * (y - hz) / std::max(1.0f, a.y1 - hz));
    // The first 0.9 floor units of every plank and board are darkened to 55%, which draws both
    // sets of joints.
    if (iu < 0.9f || iv < 0.9f) f *= 0.55f;
    return Jitter(base, f);
  });
}

void PaintFloorChecker(Raster& r, Rc a, Color c1, Color c2, uint32_t seed) {
  float hz = a.y0, cx = (a.x0 + a.x1) * 0.5f;
  ShadeRect(r, Xi(a.x0), Xi(a.y0), Xi(a.x1), Xi(a.y1), [&](int x, int y) {
    // The perspective mapping matches the plank floor, with an offset of 20 and a depth scale of
    // 2000.
    float d = (y - hz) + 20.0f;
    float u = (x - cx) / d * 60.0f, v = 2000.0f / d;
    // Squares are 20 floor units each way. Example: at the horizon row, v = 2000/20 = 100, so that
    // row is j = 5.
    int i = int(std::floor(u / 20.0f)), j = int(std::floor(v / 20.0f));
    Color c = ((i + j) & 1) ? c2 : c1;
    float iu = u - i * 20.0f, iv = v - j * 20.0f;
    float f = (0.75f + 0.35f * (y - hz) / std::max(1.0f, a.y1 - hz)) * (0.94f + 0.1f * ValueNoise(seed, u * 0.2f, v * 0.2f));
    // The joints are shaded to 80% where iu is below 0.8 or iv below 0.6, so they are thinner than
    // the plank joints.
    if (iu < 0.8f || iv < 0.6f) f *= 0.8f;
    return Jitter(c, f);
  });
}

void PaintCarpet(Raster& r, Rc a, Color base, Color border, uint32_t seed) {
  // The plank floor is painted first, so the carpet is shaded only inside its bounds and the
  // boards show elsewhere.
  PaintFloorPlanks(r, a, Rgb(110, 75, 45), seed);
  float hz = a.y0, cx = (a.x0 + a.x1) * 0.5f;
  // The carpet's shading starts 8 pixels below the horizon, with the same perspective mapping as
  // the planks.
  ShadeRect(r, Xi(a.x0), Xi(a.y0 + 8), Xi(a.x1), Xi(a.y1), [&](int x, int y) {
    float d = (y - hz) + 18.0f;
    float u = (x - cx) / d * 60.0f, v = 2400.0f / d;
    // Outside 150 floor units either side of cx, or outside v from 50 to 260, the pixel is fully
    // transparent, leaving the planks.
    if (std::fabs(u) > 150.0f || v < 50.0f || v > 260.0f) return Rgba(0, 0, 0, 0);
    // The border band is 15 units wide at the sides and 12 at the near and far ends.
    bool edge = std::fabs(u) > 135.0f || v < 62.0f || v > 248.0f;
    // The product of two sines gives a grid of spots. Where it exceeds 0.55, the field is mixed
    // 60% towards the border colour.
    float pat = std::sin(u * 0.2f) * std::sin(v * 0.2f);
    Color c = edge ? border : (pat > 0.55f ? Mix(base, border, 0.6f) : base);
    return Jitter(c, 0.85f + 0.2f * HashNoise(seed, x, y));
  });
}

// ---- sky and distance ----------------------------------------------------------------------
void PaintSky(Raster& r, Rc a, Daytime t, uint32_t seed, bool clouds, float coverage) {
  Color top, bottom;
  // Any Daytime other than day or dusk takes the night colours under default.
  switch (t) {
    case Daytime::kDay: top = Rgb(70, 130, 215); bottom = Rgb(185, 220, 245); break;
    case Daytime::kDusk: top = Rgb(70, 60, 130); bottom = Rgb(245, 160, 100); break;
    default: top = Rgb(10, 14, 40); bottom = Rgb(45, 55, 95); break;
  }
  // Both gradient x coordinates are 0, so the gradient runs vertically from a.y0 to a.y1 only.
  FillLinearGradient(r, Xi(a.x0), Xi(a.y0), Xi(a.x1), Xi(a.y1), 0, a.y0, top, 0, a.y1, bottom);
  if (t == Daytime::kNight) {
    Rng rng(seed, 9);
    // The night sky gets one star per 160 square pixels.
    int n = int((a.x1 - a.x0) * (a.y1 - a.y0) / 160.0f);
    for (int i = 0; i < n; ++i) {
      float x = rng.Range(a.x0, a.x1), y = rng.Range(a.y0, a.y1);
      float b = rng.Range(0.3f, 1.0f);
      BlendAt(r, Xi(x), Xi(y), Rgb(255, 255, 230), b);
      // Stars drawn above 0.93 brightness also get a small translucent disc.
      if (b > 0.93f) FillCircle(r, x, y, 1.2f, Rgba(255, 255, 230, 200));
    }
  }
  if (!clouds) return;
  // The cloud colour follows the time of day: white by day, warm at dusk, dull blue at night.
  Color cc = t == Daytime::kDay ? Rgb(255, 255, 255) : (t == Daytime::kDusk ? Rgb(250, 190, 170) : Rgb(90, 95, 130));
  ShadeRect(r, Xi(a.x0), Xi(a.y0), Xi(a.x1), Xi(a.y1), [&](int x, int y) {
    float n = Fbm(seed + 17u, x * 0.012f, y * 0.03f, 5);
    // The threshold drops from 0.65 at coverage 0 to 0.2 at coverage 1, and k is three times the
    // excess. Example: coverage 1 and n = 0.5 give k = 0.9 and alpha 207. Alpha tops out at 230.
    float k = std::max(0.0f, (n - (0.65f - coverage * 0.45f)) * 3.0f);
    float shade = 0.85f + 0.3f * Fbm(seed + 19u, x * 0.03f, y * 0.05f, 2);
    return WithAlpha(Shade(cc, shade), int(std::min(1.0f, k) * 230));
  });
}

void PaintCumulus(Raster& r, Rc a, Daytime t, uint32_t seed, float areaPerCloud) {
  Color lit = t == Daytime::kDay    ? Rgb(255, 255, 255)
              : t == Daytime::kDusk ? Rgb(255, 205, 175)
                                    : Rgb(120, 125, 160);
  Color belly = t == Daytime::kDay    ? Rgb(170, 185, 210)
                : t == Daytime::kDusk ? Rgb(150, 110, 140)
                                      : Rgb(60, 65, 95);
  Rng rng(seed, 21);
  // At least two clouds are drawn however small the area, then one per areaPerCloud square pixels.
  int n = std::max(2, int((a.x1 - a.x0) * (a.y1 - a.y0) / areaPerCloud));
  for (int i = 0; i < n; ++i) {
    // Cloud centres may fall 10 pixels outside either side. The base sits between 14 below the top
    // and 4 above the bottom.
    float cx = rng.Range(a.x0 - 10, a.x1 + 10), base = rng.Range(a.y0 + 14, a.y1 - 4);
    float depth = (base - a.y0) / std::max(1.0f, a.y1 - a.y0);
    // Size is 10 to 20, times 0.6 near the top rising to 1.2 near the bottom, so lower clouds are
    // larger.
    float size = rng.Range(10.0f, 20.0f) * (0.6f + 0.6f * depth);
    int puffs = rng.Int(3, 6);
    std::vector<std::pair<Pt, float>> p;
    for (int k = 0; k < puffs; ++k) {
      // Puffs are centred on cx. For four puffs the offsets are -1.2, -0.4, 0.4 and 1.2 times
      // size.
      float off = (k - (puffs - 1) * 0.5f) * size * 0.8f;
      // The radius shrinks with distance from the middle, so the cloud is highest in the centre
      // and tapers at the ends.
      float rad = size * rng.Range(0.6f, 1.1f) * (1.0f - std::fabs(off) / (size * puffs));
      // Each puff's centre is raised 0.6 of its radius above the base line, keeping the bottoms
      // roughly level.
      p.push_back({{cx + off, base - rad * 0.6f}, rad});
    }
    // All the bellies are drawn first, 2 pixels lower, so the lit puffs cover their tops and leave
    // a dark underside.
    for (const auto& q : p)
      FillEllipse(r, q.first.x, q.first.y + 2, q.second, q.second * 0.8f, WithAlpha(belly, 235));
    for (const auto& q : p) {
      float rad = q.second;
      int x0 = Xi(q.first.x - rad), y0 = Xi(q.first.y - rad);
      ShadeRect(r, x0, y0, Xi(q.first.x + rad), Xi(q.first.y + rad), [&](int x, int y) {
        // The offsets are normalised to the puff's ellipse, whose vertical radius is 0.8 of rad,
        // and d is the squared distance.
        float dx = (x + 0.5f - q.first.x) / rad, dy = (y + 0.5f - q.first.y) / (rad * 0.8f);
        float d = dx * dx + dy * dy;
        if (d > 1.0f) return Rgba(0, 0, 0, 0);
        // The light falls from the upper left and is clamped to the range 0 to 1, from the belly
        // colour to the lit colour.
        float light = std::min(1.0f, std::max(0.0f, 0.75f - dy * 0.6f - dx * 0.2f));
        // Alpha reaches full wherever (1 - d)*6 is at least 1, i.e. wherever d is at most 5/6.
        // Only the outer rim fades out.
        return WithAlpha(Mix(belly, lit, light), int(255 * std::min(1.0f, (1.0f - d) * 6.0f)));
      });
    }
    // A faint flat strip along the base squares off the cloud's bottom.
    FillRect(r, cx - size * puffs * 0.45f, base - 1, cx + size * puffs * 0.45f, base + 1.5f,
             WithAlpha(belly, 120));
  }
}

void PaintOverhang(Raster& r, float w, bool left, float reach, Color leaf, uint32_t seed) {
  Rng rng(seed, 22);
  // The bough starts 8 pixels outside the chosen edge, and dir points back into the picture.
  float sx = left ? -8.0f : w + 8.0f, dir = left ? 1.0f : -1.0f;
  Color bark = Rgb(70, 52, 38);
  // The main bough sags from the corner; twigs and leaves hang from it.
  Pt prev{sx, rng.Range(-6.0f, 10.0f)};
  // The bough is built from twelve segments.
  int steps = 12;
  for (int i = 1; i <= steps; ++i) {
    float t = float(i) / steps;
    // Each step drops 0.5 to 4, plus 3 in the first half and minus 1 in the second. The bough sags
    // steeply near its root, then levels out.
    Pt cur{sx + dir * reach * t, prev.y + rng.Range(0.5f, 4.0f) + (t < 0.5f ? 3.0f : -1.0f)};
    // Thickness tapers from about 7.9 on the first segment to 1.5 at the tip.
    DrawLine(r, prev.x, prev.y, cur.x, cur.y, 7.0f * (1.0f - t) + 1.5f, bark);
    // Every second step grows a twig.
    if (i % 2 == 0) {
      float tx = cur.x + dir * rng.Range(4.0f, 24.0f), ty = cur.y + rng.Range(-14.0f, 22.0f);
      DrawLine(r, cur.x, cur.y, tx, ty, 1.8f, bark);
      // A leaf colour with zero alpha gives bare branches: each twig ends in a further bare spur
      // instead of a leaf cluster.
      if (leaf.a > 0) {
        for (int k = 0; k < 7; ++k) {
          float lx = tx + rng.Range(-12.0f, 12.0f), ly = ty + rng.Range(-9.0f, 9.0f);
          Color lc = Shade(leaf, rng.Range(0.65f, 1.3f));
          float rx = rng.Range(4.0f, 7.0f), ry = rng.Range(2.5f, 4.0f);
          FillEllipse(r, lx, ly, rx, ry, lc);
          FillEllipse(r, lx - 1, ly - 1, 2.0f, 1.2f, Shade(lc, 1.3f));
        }
      } else {
        float ex = tx + dir * rng.Range(3.0f, 10.0f);
        DrawLine(r, tx, ty, ex, ty + rng.Range(-10.0f, 4.0f), 1.0f, bark);
      }
    }
    // When leaves are on, every step adds four more leaves around the bough itself.
    if (leaf.a > 0)
      for (int k = 0; k < 4; ++k) {
        float lx = cur.x + rng.Range(-10.0f, 10.0f), ly = cur.y + rng.Range(-6.0f, 12.0f);
        float rx = rng.Range(4.0f, 7.0f), ry = rng.Range(2.5f, 4.0f);
        FillEllipse(r, lx, ly, rx, ry, Shade(leaf, rng.Range(0.65f, 1.3f)));
      }
    prev = cur;
  }
}

void PaintHills(Raster& r, Rc a, Color c, float roughness, uint32_t seed) {
  std::vector<Pt> pts;
  // The polygon starts at the bottom-left corner and closes at the bottom-right, so the hill fills
  // everything below the ridge.
  pts.push_back({a.x0, a.y1});
  // The ridge is sampled every 4 pixels up to x1 + 4, so the last sample lies past the right edge.
  for (float x = a.x0; x <= a.x1 + 4; x += 4) {
    float n = Fbm(seed, x * 0.008f * roughness, 0.5f, 4);
    // Higher noise lifts the ridge towards a.y0. Roughness scales the x frequency, so larger
    // values give more bumps.
    pts.push_back({x, a.y0 + (a.y1 - a.y0) * (1.0f - n) * 0.9f});
  }
  pts.push_back({a.x1, a.y1});
  ShadePolygon(r, pts, [&](int x, int y) {
    return Shade(c, 0.9f + 0.2f * ValueNoise(seed + 3u, x * 0.08f, y * 0.08f));
  });
}

void PaintWater(Raster& r, Rc a, Color deep, Color light, uint32_t seed, bool distinct) {
  ShadeRect(r, Xi(a.x0), Xi(a.y0), Xi(a.x1), Xi(a.y1), [&](int x, int y) {
    float depth = (y - a.y0) / std::max(1.0f, a.y1 - a.y0);
    float wave = ValueNoise(seed, x * 0.05f, y * 0.6f);
    float w2 = ValueNoise(seed + 1u, x * 0.12f, y * 1.1f);
    // The water mixes from 35% deep at the top to fully deep at the bottom.
    Color c = Mix(light, deep, 0.35f + 0.65f * depth);
    float f = 0.86f + 0.28f * wave;
    // Where the finer wave noise exceeds 0.8, the water whitens as a glint.
    if (w2 > 0.8f) c = Mix(c, Rgb(240, 245, 255), (w2 - 0.8f) * 2.5f);
    if (distinct) {
      // Broad reflections of what stands on the banks, dark and light, broken by the waves;
      // patches of weed and scum drifting.
      float reflect = Fbm(seed + 2u, x * 0.04f, y * 0.015f + 0.3f * wave, 3);
      // A low reflection value shades the water by 0.6 plus that value; a high one mixes it
      // towards pale. Values from 0.38 to 0.66 leave the water unchanged.
      if (reflect < 0.38f)
        c = Shade(c, 0.6f + reflect);
      else if (reflect > 0.66f)
        c = Mix(c, Rgb(230, 230, 215), (reflect - 0.66f) * 1.6f);
      float weed = Fbm(seed + 3u, x * 0.06f, y * 0.12f, 3);
      // Where the weed noise exceeds 0.63, the water greens by 5 times the excess, up to a 0.8
      // mix.
      if (weed > 0.63f) c = Mix(c, Rgb(150, 175, 70), std::min(0.8f, (weed - 0.63f) * 5.0f));
    }
    return Shade(c, f);
  });
}

void PaintFogBand(Raster& r, Rc a, Color c, uint32_t seed) {
  ShadeRect(r, Xi(a.x0), Xi(a.y0), Xi(a.x1), Xi(a.y1), [&](int x, int y) {
    float t = (y - a.y0) / std::max(1.0f, a.y1 - a.y0);
    // The sine envelope is zero at the top and bottom of the band and 1 in the middle, so the fog
    // has no hard edges.
    float env = std::sin(t * kPi);
    float n = Fbm(seed, x * 0.015f, y * 0.06f, 4);
    // Alpha peaks at 170, so the fog never fully hides what lies behind it.
    return WithAlpha(c, int(std::min(1.0f, env * (0.3f + n)) * 170));
  });
}

// ---- room pieces -----------------------------------------------------------------------
void PaintWindow(Raster& r, Rc a, Daytime t, Color frame, bool arched, bool curtains, Color curtain,
                 uint32_t seed, bool distinct) {
  float w = a.x1 - a.x0;
  // The pane is a separate raster truncated to the window's size. Its sky and hills are then
  // copied into the opening.
  Raster pane(int(w), int(a.y1 - a.y0));
  PaintSky(pane, {0, 0, float(pane.w), float(pane.h)}, t, seed, true);
  // At night a moon is added in the upper right of the pane, with a radius of at least 4.
  if (t == Daytime::kNight) PaintMoon(pane, pane.w * 0.7f, pane.h * 0.3f, std::max(4.0f, w * 0.1f));
  PaintHills(pane, {0, pane.h * 0.6f, float(pane.w), float(pane.h)},
             t == Daytime::kNight ? Rgb(20, 30, 40) : (t == Daytime::kDusk ? Rgb(80, 60, 90) : Rgb(90, 140, 90)), 2.0f, seed + 1u);
  // Recess and frame.
  FillRect(r, a.x0 - 5, a.y0 - 5, a.x1 + 5, a.y1 + 7, Shade(frame, 0.6f));
  std::vector<Pt> shape;
  // For an arched window, the round head is as tall as half the width.
  float archH = arched ? w * 0.5f : 0.0f;
  for (int y = 0; y < pane.h; ++y)
    for (int x = 0; x < pane.w; ++x) {
      float dy = y - archH;
      // Rows above archH keep only pixels inside the circle of radius w/2 centred at (w/2, archH).
      // This cuts the semicircular head.
      if (arched && dy < 0) {
        float dx = x - w * 0.5f;
        if (dx * dx + dy * dy > (w * 0.5f) * (w * 0.5f)) continue;
      }
      // Pane pixels are blended onto r at the window's integer origin.
      BlendAt(r, Xi(a.x0) + x, Xi(a.y0) + y, pane.At(x, y));
    }
  if (arched) StrokeEllipse(r, a.x0 + w * 0.5f, a.y0 + archH, w * 0.5f, archH, 3.0f, frame);
  // The frame rectangle starts below the arch, so the ellipse above supplies the head's outline.
  StrokeRect(r, a.x0, a.y0 + archH, a.x1, a.y1, 3.0f, frame);
  DrawLine(r, a.x0 + w * 0.5f, a.y0 + 2, a.x0 + w * 0.5f, a.y1, 2.5f, frame);
  // The transom sits midway between the arch's base and the bottom, and crosses the vertical bar
  // drawn above.
  DrawLine(r, a.x0, (a.y0 + archH + a.y1) * 0.5f, a.x1, (a.y0 + archH + a.y1) * 0.5f, 2.5f, frame);
  // The sill sticks out 8 pixels each side, with a dark line under it.
  FillRect(r, a.x0 - 8, a.y1, a.x1 + 8, a.y1 + 6, Shade(frame, 1.1f));  // sill
  FillRect(r, a.x0 - 8, a.y1 + 5, a.x1 + 8, a.y1 + 7, Shade(frame, 0.6f));
  // Each curtain gets its own seed in distinct mode. A seed of 0 makes PaintCurtain draw its plain
  // sine folds.
  if (curtains) {
    PaintCurtain(r, {a.x0 - 14, a.y0 - 10, a.x0 + w * 0.28f, a.y1 + 20}, curtain, true,
                 distinct ? seed + 101u : 0u);
    PaintCurtain(r, {a.x1 - w * 0.28f, a.y0 - 10, a.x1 + 14, a.y1 + 20}, curtain, false,
                 distinct ? seed + 103u : 0u);
    // The curtain rail covers the curtains' tops.
    FillRect(r, a.x0 - 18, a.y0 - 13, a.x1 + 18, a.y0 - 9, Shade(frame, 0.8f));
  }
}

void PaintDoor(Raster& r, Rc a, Color wood, uint32_t seed) {
  // The dark frame extends 5 pixels out on the top and sides.
  FillRect(r, a.x0 - 5, a.y0 - 5, a.x1 + 5, a.y1, Shade(wood, 0.55f));
  // With a plank width of a third of the door's width, the door shows three vertical planks.
  PaintPlanks(r, a, wood, true, (a.x1 - a.x0) / 3.0f, seed);
  float w = a.x1 - a.x0, h = a.y1 - a.y0;
  // There are two recessed panels, one in the upper half and one in the lower half, each inset 15%
  // from the sides.
  StrokeRect(r, a.x0 + w * 0.15f, a.y0 + h * 0.08f, a.x1 - w * 0.15f, a.y0 + h * 0.45f, 2.0f, Shade(wood, 0.7f));
  StrokeRect(r, a.x0 + w * 0.15f, a.y0 + h * 0.52f, a.x1 - w * 0.15f, a.y0 + h * 0.92f, 2.0f, Shade(wood, 0.7f));
  // The knob sits 14% in from the right edge, at mid-height, with a small highlight up and to the
  // left.
  FillCircle(r, a.x1 - w * 0.14f, a.y0 + h * 0.5f, 2.8f, Rgb(210, 180, 80));
  FillCircle(r, a.x1 - w * 0.14f - 0.8f, a.y0 + h * 0.5f - 0.8f, 1.0f, Rgb(255, 240, 170));
}

void PaintShelf(Raster& r, float x0, float x1, float y, Color wood) {
  // A translucent shadow is offset 2 to the right and 5 down, under the board.
  FillRect(r, x0 + 2, y + 5, x1 + 2, y + 9, Rgba(0, 0, 0, 60));
  FillRect(r, x0, y, x1, y + 5, wood);
  FillRect(r, x0, y, x1, y + 1.5f, Shade(wood, 1.25f));
  FillRect(r, x0, y + 4, x1, y + 5, Shade(wood, 0.65f));
  // Triangular brackets are placed 8 in from the left and 12 in from the right.
  for (float bx : {x0 + 8, x1 - 12}) {
    FillPolygon(r, {{bx, y + 5}, {bx + 4, y + 5}, {bx + 4, y + 14}}, Shade(wood, 0.7f));
  }
}

void PaintBookcase(Raster& r, Rc a, Color wood, uint32_t seed) {
  Rng rng(seed, 3);
  // The outer case is drawn first. The dark interior shows through gaps between books.
  FillRect(r, a.x0 - 4, a.y0 - 6, a.x1 + 4, a.y1, Shade(wood, 0.8f));
  FillRect(r, a.x0, a.y0, a.x1, a.y1, Shade(wood, 0.35f));
  float rowH = 34.0f;
  // Shelves are 34 pixels apart, and rows continue while a whole row fits, allowing 1 pixel of
  // slack at the bottom.
  for (float y = a.y0; y + rowH <= a.y1 + 1; y += rowH) {
    float x = a.x0 + 1;
    while (x < a.x1 - 3) {
      float bw = rng.Range(3.5f, 8.0f), bh = rng.Range(rowH * 0.6f, rowH - 5);
      // A book that would pass x1 - 1 ends the row instead of being clipped.
      if (x + bw > a.x1 - 1) break;
      float value = rng.Range(0.35f, 0.75f), saturation = rng.Range(0.35f, 0.75f);
      Color c = FromHsv(rng.Range(0, 360), saturation, value);
      // One book in about twelve, by Chance(0.08), leans as a parallelogram reaching bh*0.5 to the
      // right. The row then advances past its full slant.
      if (rng.Chance(0.08f)) {  // a leaning book
        FillPolygon(r, {{x, y + rowH - 4}, {x + bh * 0.5f, y + rowH - 4 - bh * 0.86f},
                        {x + bh * 0.5f + bw, y + rowH - 4 - bh * 0.86f + 2}, {x + bw, y + rowH - 4}}, c);
        x += bh * 0.5f + bw + 2;
        continue;
      }
      FillRect(r, x, y + rowH - 4 - bh, x + bw, y + rowH - 4, c);
      FillRect(r, x, y + rowH - 4 - bh, x + 1, y + rowH - 4, Shade(c, 1.3f));
      float band = y + rowH - 4 - bh * rng.Range(0.6f, 0.85f);
      FillRect(r, x, band, x + bw, band + 1.5f, Rgb(220, 190, 90));
      // After most books the gap is 0.5 pixels; one in ten leaves a gap of 3 to 9.
      x += bw + (rng.Chance(0.1f) ? rng.Range(3.0f, 9.0f) : 0.5f);
    }
    // The shelf board is drawn across the bottom of each row, over the books' feet.
    FillRect(r, a.x0 - 2, y + rowH - 4, a.x1 + 2, y + rowH, wood);
    FillRect(r, a.x0 - 2, y + rowH - 4, a.x1 + 2, y + rowH - 3, Shade(wood, 1.3f));
  }
  // The side posts go on last and cover the ends of the rows.
  FillRect(r, a.x0 - 4, a.y0 - 6, a.x0, a.y1, wood);
  FillRect(r, a.x1, a.y0 - 6, a.x1 + 4, a.y1, wood);
}

void PaintPainting(Raster& r, Rc a, Color frame, uint32_t seed, float brush) {
  // The drop shadow lies under the frame, offset 3 right and 4 down.
  FillRect(r, a.x0 + 3, a.y0 + 4, a.x1 + 4, a.y1 + 5, Rgba(0, 0, 0, 70));
  FillRect(r, a.x0, a.y0, a.x1, a.y1, frame);
  StrokeRect(r, a.x0 + 1, a.y0 + 1, a.x1 - 1, a.y1 - 1, 1.0f, Shade(frame, 1.4f));
  // The canvas is inset 5 pixels inside the frame, and the picture is rendered into its own raster
  // of that size.
  Rc in{a.x0 + 5, a.y0 + 5, a.x1 - 5, a.y1 - 5};
  Raster pic(int(in.x1 - in.x0), int(in.y1 - in.y0));
  Rng rng(seed, 1);
  // Kind 0 is a landscape, kind 1 a portrait and anything else a still life.
  int kind = rng.Int(0, 2);
  if (kind == 0) {
    PaintSky(pic, {0, 0, float(pic.w), float(pic.h)}, rng.Chance(0.5f) ? Daytime::kDay : Daytime::kDusk, seed, true);
    PaintHills(pic, {0, pic.h * 0.4f, float(pic.w), float(pic.h)}, FromHsv(rng.Range(80, 150), 0.5f, 0.5f), 2.5f, seed + 2u);
  } else if (kind == 1) {  // a portrait: a dark ground and a head and shoulders
    Fill(pic, FromHsv(rng.Range(0, 360), 0.4f, 0.3f));
    FillEllipse(pic, pic.w * 0.5f, pic.h * 1.05f, pic.w * 0.42f, pic.h * 0.4f, FromHsv(rng.Range(0, 360), 0.5f, 0.35f));
    FillEllipse(pic, pic.w * 0.5f, pic.h * 0.42f, pic.w * 0.2f, pic.h * 0.24f, Rgb(225, 185, 150));
    float hairValue = rng.Range(0.2f, 0.6f);
    FillEllipse(pic, pic.w * 0.5f, pic.h * 0.28f, pic.w * 0.23f, pic.h * 0.13f, FromHsv(rng.Range(20, 40), 0.6f, hairValue));
  } else {  // a still life
    Fill(pic, FromHsv(rng.Range(20, 60), 0.35f, 0.45f));
    FillRect(pic, 0, pic.h * 0.65f, pic.w, pic.h, FromHsv(rng.Range(0, 40), 0.4f, 0.3f));
    for (int i = 0; i < 3; ++i)
      FillCircle(pic, pic.w * (0.3f + 0.2f * i), pic.h * 0.6f, pic.w * 0.1f, FromHsv(rng.Range(0, 120), 0.75f, 0.8f));
  }
  // Brush texture.
  for (Color& c : pic.px) c = Shade(c, 1.0f - brush * 0.5f + brush * rng.Float());
  // The picture is drawn into r at the canvas origin, and the inner frame edge goes over its
  // border.
  Draw(r, pic, Xi(in.x0), Xi(in.y0));
  StrokeRect(r, in.x0 - 1, in.y0 - 1, in.x1 + 1, in.y1 + 1, 1.0f, Shade(frame, 0.6f));
}

void PaintCobweb(Raster& r, float cx, float cy, float size, int corner) {
  // Corners 1 and 3 flip x, and corners 2 and 3 flip y, so the web fans into the room from
  // whichever corner it sits in.
  float sx = (corner == 1 || corner == 3) ? -1.0f : 1.0f;
  float sy = (corner >= 2) ? -1.0f : 1.0f;
  Color c = Rgba(235, 235, 235, 150);
  const int spokes = 6;
  for (int i = 0; i < spokes; ++i) {
    // Six spokes span a quarter turn, at 0, 18, 36, 54, 72 and 90 degrees.
    float ang = (kPi * 0.5f) * (float(i) / float(spokes - 1));
    DrawLine(r, cx, cy, cx + sx * std::cos(ang) * size, cy + sy * std::sin(ang) * size, 0.8f, c);
  }
  for (int ring = 1; ring <= 5; ++ring) {
    // There are five rings at size*ring/5.5, so the outermost lies a little inside the spokes'
    // ends.
    float rad = size * ring / 5.5f;
    for (int i = 0; i + 1 < spokes; ++i) {
      float a0 = (kPi * 0.5f) * (float(i) / float(spokes - 1)), a1 = (kPi * 0.5f) * (float(i + 1) / float(spokes - 1));
      // Each ring segment is bent through a midpoint pulled in to 0.9 of the radius, so the silk
      // sags between spokes.
      float mx = (std::cos(a0) + std::cos(a1)) * 0.5f * rad * 0.9f, my = (std::sin(a0) + std::sin(a1)) * 0.5f * rad * 0.9f;
      DrawLine(r, cx + sx * std::cos(a0) * rad, cy + sy * std::sin(a0) * rad, cx + sx * mx, cy + sy * my, 0.7f, c);
      DrawLine(r, cx + sx * mx, cy + sy * my, cx + sx * std::cos(a1) * rad, cy + sy * std::sin(a1) * rad, 0.7f, c);
    }
  }
}

void PaintCandle(Raster& r, float x, float yBottom, float h, Color wax) {
  // The candle is at least 3 pixels wide, or 22% of its height if that is more.
  float w = std::max(3.0f, h * 0.22f);
  // The glow is centred just above the wick and drawn first, so the wax and flame sit on top of
  // it.
  FillRadialGradient(r, x, yBottom - h - 5, h * 0.9f, Rgba(255, 200, 100, 110), Rgba(255, 200, 100, 0));
  FillRect(r, x - w * 0.5f, yBottom - h, x + w * 0.5f, yBottom, wax);
  FillRect(r, x - w * 0.5f, yBottom - h, x - w * 0.5f + 1.2f, yBottom, Shade(wax, 1.2f));
  // The flame is an outer orange ellipse with a smaller, brighter core.
  FillEllipse(r, x, yBottom - h - 4, 2.2f, 4.5f, Rgb(255, 190, 60));
  FillEllipse(r, x, yBottom - h - 3.2f, 1.1f, 2.4f, Rgb(255, 250, 210));
  FillEllipse(r, x, yBottom, w * 1.2f, 2.0f, Rgb(170, 150, 90));
}

void PaintHangingLamp(Raster& r, float x, float yTop, float yLamp, Color shade) {
  // The cord runs from yTop to the shade, under the glow.
  DrawLine(r, x, yTop, x, yLamp, 1.2f, Rgb(40, 35, 30));
  FillRadialGradient(r, x, yLamp + 10, 60, Rgba(255, 230, 160, 90), Rgba(255, 230, 160, 0));
  // The shade is a trapezoid widening downwards, with its left quarter lightened.
  FillPolygon(r, {{x - 5, yLamp}, {x + 5, yLamp}, {x + 16, yLamp + 12}, {x - 16, yLamp + 12}}, shade);
  FillPolygon(r, {{x - 5, yLamp}, {x - 2, yLamp}, {x - 11, yLamp + 12}, {x - 16, yLamp + 12}}, Shade(shade, 1.25f));
  FillEllipse(r, x, yLamp + 13, 6, 3, Rgb(255, 245, 200));
}

void PaintLantern(Raster& r, float x, float y, float s, Color glass) {
  // The glow comes first, then the glass, the bright core and the dark frame, with a cap and a
  // base.
  FillRadialGradient(r, x, y, s * 2.6f, Rgba(255, 190, 90, 120), Rgba(255, 190, 90, 0));
  FillRect(r, x - s * 0.45f, y - s * 0.6f, x + s * 0.45f, y + s * 0.6f, glass);
  FillEllipse(r, x, y, s * 0.25f, s * 0.4f, Rgb(255, 245, 190));
  StrokeRect(r, x - s * 0.5f, y - s * 0.65f, x + s * 0.5f, y + s * 0.65f, 1.5f, Rgb(40, 35, 30));
  DrawLine(r, x, y - s * 0.65f, x, y + s * 0.65f, 1.0f, Rgb(40, 35, 30));
  FillPolygon(r, {{x - s * 0.65f, y - s * 0.62f}, {x + s * 0.65f, y - s * 0.62f}, {x, y - s * 1.1f}}, Rgb(45, 40, 35));
  FillRect(r, x - s * 0.55f, y + s * 0.6f, x + s * 0.55f, y + s * 0.75f, Rgb(45, 40, 35));
}

void PaintPaperLantern(Raster& r, float x, float y, float s, Color c) {
  FillRadialGradient(r, x, y, s * 2.2f, Rgba(255, 160, 80, 90), Rgba(255, 160, 80, 0));
  // The string runs from row 0 of the raster to the top of the lantern.
  DrawLine(r, x, 0, x, y - s * 0.6f, 1.0f, Rgb(40, 20, 10));
  FillEllipse(r, x, y, s * 0.75f, s * 0.6f, c);
  // Five ribs get narrower towards the sides, at widths of 1, 0.7 and 0.4 of the body width, never
  // under 1.
  for (int i = -2; i <= 2; ++i)
    StrokeEllipse(r, x, y, std::max(1.0f, s * 0.75f * (1.0f - std::fabs(float(i)) * 0.3f)), s * 0.6f, 0.8f, Shade(c, 0.7f));
  FillEllipse(r, x - s * 0.2f, y - s * 0.15f, s * 0.25f, s * 0.2f, WithAlpha(Rgb(255, 230, 160), 120));
  FillRect(r, x - s * 0.3f, y - s * 0.68f, x + s * 0.3f, y - s * 0.55f, Rgb(60, 30, 10));
  FillRect(r, x - s * 0.3f, y + s * 0.55f, x + s * 0.3f, y + s * 0.68f, Rgb(60, 30, 10));
  DrawLine(r, x, y + s * 0.68f, x, y + s * 1.1f, 1.5f, Rgb(220, 180, 40));
}

void PaintTable(Raster& r, float x0, float x1, float yTop, float legH, Color wood, bool cloth, Color clothC) {
  // The shadow ellipse sits at the floor line, yTop + legH.
  FillEllipse(r, (x0 + x1) * 0.5f, yTop + legH, (x1 - x0) * 0.55f, 5, Rgba(0, 0, 0, 70));
  // The legs start 4 below the top, so the tabletop covers their tops.
  for (float lx : {x0 + 6, x1 - 10}) FillRect(r, lx, yTop + 4, lx + 4, yTop + legH, Shade(wood, 0.7f));
  FillRect(r, x0, yTop, x1, yTop + 6, wood);
  FillRect(r, x0, yTop, x1, yTop + 1.5f, Shade(wood, 1.3f));
  if (cloth) {
    // The cloth hangs 55% of the way down the legs and flares 3 pixels wider at the hem than at
    // the top.
    FillPolygon(r, {{x0 - 4, yTop}, {x1 + 4, yTop}, {x1 + 7, yTop + legH * 0.55f}, {x0 - 7, yTop + legH * 0.55f}}, clothC);
    // A fold line every 9 pixels slants slightly as it runs down the cloth.
    for (float fx = x0; fx < x1; fx += 9)
      DrawLine(r, fx, yTop + 3, fx - 1, yTop + legH * 0.55f, 1.0f, Shade(clothC, 0.88f));
    FillRect(r, x0 - 4, yTop - 1, x1 + 4, yTop + 1.5f, Shade(clothC, 1.05f));
  }
}

void PaintCounter(Raster& r, Rc a, Color wood, uint32_t seed) {
  // The front below the top is vertical planks, 16 wide and a little darker than the top.
  PaintPlanks(r, {a.x0, a.y0 + 8, a.x1, a.y1}, Shade(wood, 0.85f), true, 16.0f, seed);
  FillRect(r, a.x0 - 4, a.y0, a.x1 + 4, a.y0 + 8, wood);
  FillRect(r, a.x0 - 4, a.y0, a.x1 + 4, a.y0 + 2, Shade(wood, 1.35f));
  // A shadow strip lies under the overhanging top.
  FillRect(r, a.x0, a.y0 + 8, a.x1, a.y0 + 11, Rgba(0, 0, 0, 80));
  // A panel outline is drawn every 40 pixels while room is left.
  for (float x = a.x0 + 20; x < a.x1 - 10; x += 40) StrokeRect(r, x, a.y0 + 16, x + 26, a.y1 - 8, 1.5f, Shade(wood, 0.6f));
}

void PaintBarrel(Raster& r, float x, float yBottom, float w, float h, Color wood) {
  FillEllipse(r, x + w * 0.5f + 3, yBottom, w * 0.55f, 4, Rgba(0, 0, 0, 90));
  std::vector<Pt> body;
  // The left side runs down from the top in 17 points, and the right side runs back up, giving one
  // closed outline. The bulge is a sine over height, at most 8% of the width at mid-height.
  for (int i = 0; i <= 16; ++i) {
    float t = i / 16.0f, bulge = std::sin(t * kPi) * w * 0.08f;
    body.push_back({x - bulge, yBottom - h + t * h});
  }
  for (int i = 16; i >= 0; --i) {
    float t = i / 16.0f, bulge = std::sin(t * kPi) * w * 0.08f;
    body.push_back({x + w + bulge, yBottom - h + t * h});
  }
  ShadePolygon(r, body, [&](int px, int py) {
    float u = (px - x) / w;
    // Shading follows a sine across the width, clamped to 0..1 so the bulging sides do not wrap.
    // It goes from 0.6 at the edges to 1.2 in the middle.
    float f = 0.6f + 0.6f * std::sin(std::max(0.0f, std::min(1.0f, u)) * kPi);
    // Seven staves are marked by a dark line over the first 8% of each stave.
    float stave = std::fmod(std::fabs(u * 7.0f), 1.0f) < 0.08f ? 0.7f : 1.0f;
    return Shade(wood, f * stave);
  });
  // Hoops sit at 15% and 85% of the height and stick out 4% on each side to cover the bulge.
  for (float t : {0.15f, 0.85f}) FillRect(r, x - w * 0.04f, yBottom - h + t * h - 2, x + w * 1.04f, yBottom - h + t * h + 2, Rgb(60, 60, 65));
  FillEllipse(r, x + w * 0.5f, yBottom - h, w * 0.5f, w * 0.12f, Shade(wood, 0.8f));
  StrokeEllipse(r, x + w * 0.5f, yBottom - h, w * 0.5f, w * 0.12f, 1.5f, Rgb(60, 60, 65));
}

void PaintCrate(Raster& r, float x, float yBottom, float s, Color wood, uint32_t seed) {
  FillEllipse(r, x + s * 0.5f + 3, yBottom, s * 0.6f, 3.5f, Rgba(0, 0, 0, 90));
  // Four horizontal planks fill the crate's face.
  PaintPlanks(r, {x, yBottom - s, x + s, yBottom}, wood, false, s / 4.0f, seed);
  StrokeRect(r, x, yBottom - s, x + s, yBottom, 3.0f, Shade(wood, 0.75f));
  // The diagonal brace runs from the bottom-left to the top-right.
  DrawLine(r, x + 2, yBottom - 2, x + s - 2, yBottom - s + 2, 3.0f, Shade(wood, 0.8f));
}

void PaintChest(Raster& r, float x, float yBottom, float w, float h, Color wood) {
  FillEllipse(r, x + w * 0.5f + 3, yBottom, w * 0.55f, 4, Rgba(0, 0, 0, 90));
  // The body's planks always use seed 77, so every chest shows the same planks, whatever the
  // caller.
  PaintPlanks(r, {x, yBottom - h * 0.65f, x + w, yBottom}, wood, false, h * 0.16f, 77u);
  // The domed lid is an ellipse centred on the body's top edge. The body is drawn first, so the
  // lid's lower half lies over it.
  FillEllipse(r, x + w * 0.5f, yBottom - h * 0.65f, w * 0.5f, h * 0.35f, Shade(wood, 0.9f));
  FillRect(r, x, yBottom - h * 0.66f, x + w, yBottom - h * 0.6f, Rgb(70, 60, 50));
  for (float fx : {x + w * 0.15f, x + w * 0.82f}) FillRect(r, fx, yBottom - h, fx + 4, yBottom, Rgb(80, 70, 55));
  FillRect(r, x + w * 0.45f, yBottom - h * 0.7f, x + w * 0.55f, yBottom - h * 0.5f, Rgb(200, 170, 70));
}

void PaintBed(Raster& r, float x0, float x1, float yFloor, Color blanket, uint32_t seed) {
  float w = x1 - x0;
  FillEllipse(r, (x0 + x1) * 0.5f, yFloor, w * 0.55f, 5, Rgba(0, 0, 0, 90));
  FillRect(r, x0, yFloor - 70, x0 + 8, yFloor, Rgb(100, 65, 40));  // headboard post
  FillRoundRect(r, x0, yFloor - 72, x0 + 10, yFloor - 30, 3, Rgb(120, 80, 50));
  // The mattress comes first, then the pillow near the headboard, then the blanket from 30 pixels
  // in.
  FillRect(r, x0 + 4, yFloor - 38, x1, yFloor - 12, Rgb(235, 235, 225));
  FillRoundRect(r, x0 + 10, yFloor - 46, x0 + 42, yFloor - 34, 5, Rgb(245, 245, 240));
  ShadeRect(r, Xi(x0 + 30), Xi(yFloor - 40), Xi(x1), Xi(yFloor - 8), [&](int x, int y) {
    float n = ValueNoise(seed, x * 0.1f, y * 0.3f);
    // The blanket stripes alternate every 10 pixels counted from x0, one stripe at full colour and
    // the next darkened to 85%.
    bool stripe = (int(std::floor((x - x0) / 10.0f)) & 1);
    return Shade(stripe ? blanket : Shade(blanket, 0.85f), 0.85f + 0.25f * n);
  });
  // The footboard post and side rail are drawn last, over the blanket's ends.
  FillRect(r, x1 - 6, yFloor - 40, x1, yFloor, Rgb(100, 65, 40));
  FillRect(r, x0 + 8, yFloor - 10, x1 - 6, yFloor - 6, Rgb(100, 65, 40));
}

void PaintPew(Raster& r, float x0, float x1, float yFloor, Color wood) {
  // From top to bottom: the backrest cap, the backrest, the seat sticking out 4 pixels each side,
  // and a dark strip under the seat.
  FillRect(r, x0, yFloor - 36, x1, yFloor - 30, Shade(wood, 1.15f));
  FillRect(r, x0, yFloor - 30, x1, yFloor - 16, wood);
  FillRect(r, x0 - 4, yFloor - 20, x1 + 4, yFloor - 15, Shade(wood, 1.25f));
  FillRect(r, x0, yFloor - 15, x1, yFloor - 12, Shade(wood, 0.6f));
  for (float lx : {x0, x1 - 6}) FillRect(r, lx, yFloor - 40, lx + 6, yFloor, Shade(wood, 0.8f));
  FillRect(r, x0, yFloor - 2, x1, yFloor + 1, Rgba(0, 0, 0, 80));
}

void PaintColumn(Raster& r, float x, float w, float yTop, float yBottom, Color stone,
                 uint32_t distinctSeed) {
  // A distinctSeed of 0 means a plain column with tone 1. Any other value hashes a per-column tone
  // and turns on the veining below.
  float tone = distinctSeed ? 0.85f + 0.3f * HashNoise(distinctSeed, 1, 2) : 1.0f;
  ShadeRect(r, Xi(x), Xi(yTop + 10), Xi(x + w), Xi(yBottom - 10), [&](int px, int py) {
    float u = (px - x) / w;
    // Sine shading across the shaft goes from 0.65 at its edges to 1.2 in the middle.
    float f = 0.65f + 0.55f * std::sin(u * kPi);
    // Six flutes are marked by a shaded first 12% of each one.
    float flute = std::fmod(u * 6.0f, 1.0f) < 0.12f ? 0.85f : 1.0f;
    // The fine speckle always uses seed 7, so it does not change between columns.
    Color c = Shade(stone, tone * f * flute * (0.95f + 0.1f * HashNoise(7u, px, py)));
    if (distinctSeed) {
      // Veined marble, and the stains and chips of years.
      float vein = std::fabs(Fbm(distinctSeed + 1u, px * 0.09f, py * 0.025f, 4) - 0.5f);
      // A vein sits where the Fbm is within 0.03 of 0.5, with a lighter halo out to 0.05. The
      // noise is stretched vertically, so the veins run down the shaft.
      if (vein < 0.03f)
        c = Shade(Mix(c, Rgb(110, 100, 110), 0.6f), 0.9f);
      else if (vein < 0.05f)
        c = Mix(c, Rgb(150, 140, 145), 0.3f);
      float stain = Fbm(distinctSeed + 2u, px * 0.05f, py * 0.03f, 3);
      // Stain above 0.64 darkens the stone by 1.5 times the excess.
      if (stain > 0.64f) c = Shade(c, 1.0f - (stain - 0.64f) * 1.5f);
    }
    return c;
  });
  // The capital and base each stick out 6 pixels past the shaft, with dark or light bands where
  // they meet it.
  FillRect(r, x - 6, yTop, x + w + 6, yTop + 10, Shade(stone, 1.05f));
  FillRect(r, x - 6, yTop + 8, x + w + 6, yTop + 10, Shade(stone, 0.7f));
  FillRect(r, x - 6, yBottom - 10, x + w + 6, yBottom, Shade(stone, 0.95f));
  FillRect(r, x - 6, yBottom - 10, x + w + 6, yBottom - 8, Shade(stone, 1.2f));
}

void PaintPedestal(Raster& r, float x, float w, float yTop, float yBottom, Color stone) {
  FillEllipse(r, x + w * 0.5f + 3, yBottom, w * 0.7f, 4, Rgba(0, 0, 0, 90));
  // The body is drawn first, then its lit left and shaded right sides, then the cap and plinth,
  // each 5 pixels wider each side.
  FillRect(r, x, yTop + 6, x + w, yBottom, stone);
  FillRect(r, x, yTop + 6, x + 3, yBottom, Shade(stone, 1.2f));
  FillRect(r, x + w - 4, yTop + 6, x + w, yBottom, Shade(stone, 0.75f));
  FillRect(r, x - 5, yTop, x + w + 5, yTop + 6, Shade(stone, 1.1f));
  FillRect(r, x - 5, yBottom - 5, x + w + 5, yBottom, Shade(stone, 0.9f));
}

void PaintCurtain(Raster& r, Rc a, Color c, bool leftSide, uint32_t distinctSeed) {
  // The max(1, ...) keeps t finite for a zero-height area.
  float w = a.x1 - a.x0, h = std::max(1.0f, a.y1 - a.y0);
  // A heavy old curtain: folds of their own widths and depths, fanning out from the rail and
  // swaying, each fold lit a little differently, the cloth faded and worn in streaks.
  std::vector<float> folds;
  std::vector<float> depth, tone;
  // Folds are only built when distinctSeed is not zero; the plain branch never reads them. The
  // course spans -w to 3w with folds 7 to 17 wide, so `along` stays inside it despite the widening
  // and sway below.
  if (distinctSeed != 0u) {
    Rng rng(distinctSeed, 61);
    folds = RandomCourse(rng, -w, 3.0f * w, 7.0f, 17.0f);
    for (size_t k = 0; k < folds.size(); ++k) {
      depth.push_back(rng.Range(0.2f, 0.5f));
      tone.push_back(rng.Range(0.82f, 1.12f));
    }
  }
  // A very dark cloth shows nothing of its folds: lift it a little.
  if (distinctSeed != 0u && 30 * c.r + 59 * c.g + 11 * c.b < 60 * 100) c = Shade(c, 1.6f);
  ShadeRect(r, Xi(a.x0), Xi(a.y0), Xi(a.x1), Xi(a.y1), [&](int x, int y) {
    float t = (y - a.y0) / h;
    // The curtain is gathered towards the lower outer corner.
    float edge = leftSide ? a.x0 + w * (1.0f - 0.45f * t * t) : a.x1 - w * (1.0f - 0.45f * t * t);
    // Pixels past the loose edge return full transparency, so whatever lies behind shows there.
    if (leftSide ? x > edge : x < edge) return Rgba(0, 0, 0, 0);
    float u = (x - a.x0) / w;
    if (distinctSeed == 0u) {
      // The plain curtain is a sine across its width, shifted slightly with height, giving shades
      // from 0.35 to 1.05.
      float fold = 0.7f + 0.35f * std::sin(u * 22.0f + t * 2.0f);
      return Shade(c, fold);
    }
    // Distance from the hanging side, narrower at the rail and swaying lower down.
    float from = leftSide ? x - a.x0 : a.x1 - x;
    float sway = 6.0f * std::sin(t * 4.1f + float(distinctSeed % 7u)) * t;
    // Dividing by 0.7 + 0.6t maps the same physical width to more fold units at the rail and fewer
    // at the hem, so the folds fan out. The sway grows with t, so the hem moves most.
    float along = from / (0.7f + 0.6f * t) + sway;
    float in, width;
    size_t k = size_t(PieceAt(folds, along, &in, &width));
    // s is 0 at a fold's two edges and 1 in its middle.
    float s = std::sin(3.14159265f * in / width);
    // Each fold catches the light its own way down its length, and is creased here and there.
    float light = 0.6f + 0.8f * ValueNoise(distinctSeed + uint32_t(k) * 31u, 0.5f, y * 0.05f);
    // depth sets how dark a fold's edges get. With depth 0.5, f runs from 0.5 at the edges to 1 at
    // the crest, times the fold's tone and light.
    float f = tone[k] * light * (1.0f - depth[k] + depth[k] * s);
    // Where s exceeds 0.85, brightness climbs by up to 25% at the crest.
    if (s > 0.85f) f *= 1.0f + 0.25f * (s - 0.85f) / 0.15f;  // the sheen on the fold's crest
    // Each fold has its own crease spacing, 29 to 53 pixels, and its own phase. The first 1.5 rows
    // of each period are darkened to 70%.
    float crease = std::fmod(y + 97.0f * HashNoise(distinctSeed + 5u, int(k), 0),
                             29.0f + 24.0f * HashNoise(distinctSeed + 6u, int(k), 0));
    if (crease < 1.5f) f *= 0.7f;
    float wear = Fbm(distinctSeed + 3u, x * 0.05f, y * 0.035f, 3);
    f *= 0.85f + 0.3f * wear;
    Color col = Shade(c, f);
    // Wear above 0.62 pulls the colour towards a faded pink, by 3.5 times the excess, capped at
    // 0.7.
    if (wear > 0.62f)
      col = Mix(col, Rgb(215, 165, 140), std::min(0.7f, (wear - 0.62f) * 3.5f));  // faded
    // Moth holes darned with whatever cloth was at hand.
    float darn = ValueNoise(distinctSeed + 4u, x * 0.08f, y * 0.06f);
    // Where the darn noise exceeds 0.78, the cloth is mixed towards a wine colour, and every third
    // row is darkened to look stitched.
    if (darn > 0.78f) col = Shade(Mix(col, Rgb(120, 40, 70), 0.6f), int(y) % 3 == 0 ? 0.7f : 1.0f);
    return col;
  });
}

void PaintBars(Raster& r, Rc a, float spacing, Color metal, uint32_t distinctSeed) {
  // The top and bottom rails are each 5 pixels tall.
  FillRect(r, a.x0, a.y0, a.x1, a.y0 + 5, Shade(metal, 0.9f));
  FillRect(r, a.x0, a.y1 - 5, a.x1, a.y1, Shade(metal, 0.9f));
  // The Rng is made even for a zero seed, but every draw from it sits behind a distinctSeed test.
  Rng rng(distinctSeed, 67);
  // Old bars, set by hand: each gap its own width.
  std::vector<float> xs;
  // Bars start half a spacing in. With a seed, each gap is 0.7 to 1.3 times the spacing; without
  // one the gaps are exact.
  for (float x = a.x0 + spacing * 0.5f; x < a.x1;
       x += distinctSeed ? spacing * rng.Range(0.7f, 1.3f) : spacing)
    xs.push_back(x);
  int bar = 0;
  for (float x : xs) {
    // The bar counter starts at 1 and keys each bar's rust hash.
    ++bar;
    // The bar's shadow is offset 2 to 6 pixels to the right of its body.
    FillRect(r, x + 2, a.y0, x + 6, a.y1, Rgba(0, 0, 0, 60));
    // Old bars: each rusted in its own places.
    float tone = distinctSeed ? rng.Range(0.8f, 1.2f) : 1.0f;
    ShadeRect(r, Xi(x - 2), Xi(a.y0), Xi(x + 3), Xi(a.y1), [&](int px, int py) {
      // Each bar is 5 pixels wide and shaded as a cylinder by a sine across u.
      float u = (px - (x - 2)) / 5.0f;
      Color c = Shade(metal, tone * (0.6f + 0.8f * std::sin(u * kPi)));
      if (distinctSeed) {
        // Rust varies only along y, sampled at column 0.5 of the noise, so each bar rusts in
        // horizontal bands of its own.
        float rust = ValueNoise(distinctSeed + uint32_t(bar) * 13u, 0.5f, py * 0.06f);
        if (rust > 0.6f) c = Mix(c, Rgb(150, 75, 35), std::min(0.8f, (rust - 0.6f) * 3.0f));
      }
      return c;
    });
  }
  // Plain bars stop here, before straps, hung things or a lock are drawn.
  if (!distinctSeed) return;
  // Cross straps at their own heights, riveted, and the lock.
  int straps = rng.Int(1, 2);
  for (int i = 0; i < straps; ++i) {
    // Strap i sits in the band from 0.2 + 0.4i to 0.45 + 0.4i of the height, so a second strap
    // always lies below the first.
    float y = a.y0 + (a.y1 - a.y0) * rng.Range(0.2f + 0.4f * i, 0.45f + 0.4f * i);
    FillRect(r, a.x0, y + 3, a.x1, y + 9, Rgba(0, 0, 0, 60));
    FillRect(r, a.x0, y, a.x1, y + 6, Shade(metal, 1.05f));
    FillRect(r, a.x0, y, a.x1, y + 1.5f, Shade(metal, 1.4f));
    // A rivet is placed where each bar crosses the strap.
    for (float x : xs) FillCircle(r, x + 0.5f, y + 3, 1.3f, Shade(metal, 0.6f));
  }
  // Things hung on the bars by their keepers and their prisoners: rags, a tin cup, a chain.
  for (float y = a.y0 + rng.Range(10.0f, 30.0f); y < a.y1 - 20; y += rng.Range(22.0f, 40.0f)) {
    // Each hung thing picks a bar by random index.
    float bx = xs[size_t(rng.Int(0, int(xs.size()) - 1))];
    switch (rng.Int(0, 2)) {
      case 0: {
        float value = rng.Range(0.45f, 0.8f);
        Color rag = FromHsv(rng.Range(0.0f, 360.0f), 0.35f, value);
        FillPolygon(r,
                    {{bx - 2, y},
                     {bx + 3, y},
                     {bx + 6, y + rng.Range(10.0f, 18.0f)},
                     {bx - 4, y + rng.Range(8.0f, 14.0f)}},
                    rag);
        break;
      }
      case 1:
        DrawLine(r, bx, y, bx + 2, y + 6, 1.0f, Rgb(150, 130, 100));
        FillRoundRect(r, bx - 3, y + 6, bx + 7, y + 15, 2, Rgb(170, 170, 175));
        FillRect(r, bx - 3, y + 6, bx + 7, y + 8, Rgb(210, 210, 215));
        break;
      default:
        for (int k = 0; k < 5; ++k)
          StrokeEllipse(r, bx + k * 3.0f, y + k * 4.0f, 2.0f, 3.0f, 1.0f, Rgb(130, 130, 135));
        break;
    }
  }
  // The lock sits near the left or right edge, between 40% and 60% of the height.
  float lx = rng.Chance(0.5f) ? a.x0 + 8 : a.x1 - 24,
        ly = a.y0 + (a.y1 - a.y0) * rng.Range(0.4f, 0.6f);
  FillRect(r, lx, ly, lx + 16, ly + 20, Shade(metal, 0.8f));
  StrokeRect(r, lx, ly, lx + 16, ly + 20, 1.0f, Shade(metal, 1.3f));
  FillCircle(r, lx + 8, ly + 8, 2.2f, Rgb(20, 20, 22));
  FillRect(r, lx + 7, ly + 8, lx + 9, ly + 14, Rgb(20, 20, 22));
}

void PaintScratches(Raster& r, Rc a, float spacing, Color c, uint32_t seed) {
  Rng rng(seed, 71);
  // The area is walked in spacing-sized cells, and 70% of them get a mark somewhere in their
  // upper-left 70%.
  for (float y = a.y0; y < a.y1; y += spacing)
    for (float x = a.x0; x < a.x1; x += spacing) {
      if (!rng.Chance(0.7f)) continue;
      float px = x + rng.Range(0.0f, spacing * 0.7f), py = y + rng.Range(0.0f, spacing * 0.7f);
      Color ink = WithAlpha(c, rng.Int(150, 230));
      // Values 0 and 1 both lead to tallies, so tallies are the most common of the three kinds of
      // mark.
      switch (rng.Int(0, 3)) {
        case 0:
        case 1: {  // days counted in fives
          int groups = rng.Int(1, 3), extra = rng.Int(0, 4);
          for (int g = 0; g <= groups; ++g) {
            // Every group but the last has four strokes; the last has `extra` strokes, which may
            // be none. Example: groups 2 and extra 3 give two crossed fours and then three
            // strokes.
            int n = g == groups ? extra : 4;
            float gx = px + g * 12.0f;
            for (int i = 0; i < n; ++i)
              DrawLine(r, gx + i * 2.5f, py, gx + i * 2.5f + 0.5f, py + 9, 1.0f, ink);
            // A slash is drawn across every complete group and never across the last.
            if (g < groups) DrawLine(r, gx - 1.5f, py + 7, gx + 9.5f, py + 2, 1.0f, ink);
          }
          break;
        }
        case 2: {  // a sun, a house or a face scratched for company
          float s = rng.Range(4.0f, 7.0f);
          StrokeEllipse(r, px + s, py + s, s, s, 1.0f, ink);
          // Half the circles get eight rays 0.785 radians apart, starting outside the circle; the
          // others get two eyes and a mouth.
          if (rng.Chance(0.5f))
            for (int i = 0; i < 8; ++i) {
              float ang = i * 0.785f;
              DrawLine(r, px + s + std::cos(ang) * s * 1.3f, py + s + std::sin(ang) * s * 1.3f,
                       px + s + std::cos(ang) * s * 1.8f, py + s + std::sin(ang) * s * 1.8f, 1.0f,
                       ink);
            }
          else {
            FillCircle(r, px + s * 0.65f, py + s * 0.8f, 0.9f, ink);
            FillCircle(r, px + s * 1.35f, py + s * 0.8f, 0.9f, ink);
            DrawLine(r, px + s * 0.6f, py + s * 1.35f, px + s * 1.4f, py + s * 1.35f, 1.0f, ink);
          }
          break;
        }
        default: {  // a row of marks, a cross, an arrow
          // A horizontal stroke of length 8 to 16 with a random tilt, plus a near-vertical stroke
          // through its middle.
          float len = rng.Range(8.0f, 16.0f);
          DrawLine(r, px, py + 4, px + len, py + 4 + rng.Range(-3.0f, 3.0f), 1.0f, ink);
          DrawLine(r, px + len * 0.5f, py, px + len * 0.5f + rng.Range(-2.0f, 2.0f), py + 9, 1.0f,
                   ink);
          break;
        }
      }
    }
}

void PaintCloudlet(Raster& r, float cx, float cy, float size, Color sky, uint32_t seed) {
  Rng rng(seed, 73);
  // The lit and belly colours derive from the sky colour passed in, so the cloudlet matches its
  // sky.
  Color lit = Mix(sky, Rgb(255, 250, 245), 0.6f), belly = Mix(sky, Rgb(120, 120, 140), 0.25f);
  int puffs = rng.Int(3, 5);
  for (int k = 0; k < puffs; ++k) {
    // Puffs are spaced 0.55*size apart around cx, and the radius shrinks towards the ends, as in
    // PaintCumulus.
    float off = (k - (puffs - 1) * 0.5f) * size * 0.55f;
    float rad = size * rng.Range(0.35f, 0.6f) * (1.0f - std::fabs(off) / (size * puffs * 0.6f));
    float px = cx + off, py = cy - rad * 0.3f + rng.Range(-2.0f, 2.0f);
    // For each puff the belly is drawn 1.5 pixels lower, then the lit part up and to the left, so
    // each puff keeps a dark underside.
    FillEllipse(r, px, py + 1.5f, rad, rad * 0.75f, belly);
    FillEllipse(r, px - rad * 0.15f, py - rad * 0.15f, rad * 0.85f, rad * 0.6f, lit);
  }
}

void PaintRipples(Raster& r, float cx, float cy, Color water, bool lilies, uint32_t seed) {
  Rng rng(seed, 79);
  Color ring = Mix(water, Rgb(235, 240, 245), 0.45f);
  // There are two rings, the outer one larger and fainter, with alpha 200 and then 130.
  for (int k = 0; k < 2; ++k)
    StrokeEllipse(r, cx, cy, 6.0f + 5.0f * k, 2.0f + 1.6f * k, 1.0f, WithAlpha(ring, 200 - 70 * k));
  if (lilies) {
    // rng.Int(2, 3) sits in the loop condition and is drawn anew on every pass, so both the count
    // and the following draws depend on each draw.
    for (int k = 0; k < rng.Int(2, 3); ++k) {
      float x = cx + rng.Range(-10.0f, 10.0f), y = cy + rng.Range(-4.0f, 4.0f),
            rx = rng.Range(4.0f, 7.0f);
      FillEllipse(r, x, y, rx, rx * 0.4f, Shade(Rgb(70, 130, 55), rng.Range(0.8f, 1.2f)));
      // A dark wedge marks the notch cut into each pad.
      FillPolygon(r, {{x, y}, {x + rx, y - rx * 0.15f}, {x + rx, y + rx * 0.15f}}, Rgb(40, 70, 50));
    }
    if (rng.Chance(0.5f))
      FillCircle(r, cx + rng.Range(-6.0f, 6.0f), cy - 2, 2.2f, Rgb(245, 200, 220));
  } else {  // a leaf or a bit of wood afloat
    float x = cx + rng.Range(-4.0f, 4.0f);
    Color c = rng.Chance(0.5f) ? Rgb(150, 110, 60) : Rgb(190, 140, 50);
    FillEllipse(r, x, cy, rng.Range(3.0f, 6.0f), 1.8f, c);
  }
}

void PaintGroundBits(Raster& r, float cx, float cy, Color ground, uint32_t seed) {
  Rng rng(seed, 83);
  if (rng.Chance(0.5f)) {  // stones
    // As with the lily pads, the stone count is drawn again on every pass of the loop condition.
    for (int k = 0; k < rng.Int(1, 3); ++k) {
      float x = cx + rng.Range(-9.0f, 9.0f), y = cy + rng.Range(-4.0f, 4.0f),
            rx = rng.Range(3.5f, 7.0f);
      // Stones take 70% of a grey into the ground colour and get their own shade.
      Color stone = Shade(Mix(ground, Rgb(150, 145, 140), 0.7f), rng.Range(0.8f, 1.2f));
      // Each stone is a shadow, the stone, then a highlight in its upper left.
      FillEllipse(r, x + 1.5f, y + 1.5f, rx, rx * 0.6f, Rgba(0, 0, 0, 80));
      FillEllipse(r, x, y, rx, rx * 0.6f, stone);
      FillEllipse(r, x - rx * 0.3f, y - rx * 0.2f, rx * 0.4f, rx * 0.2f, Shade(stone, 1.25f));
    }
  } else {  // fallen leaves
    // Seven leaves are drawn in autumn hues from 10 to 55 on the hue scale.
    for (int k = 0; k < 7; ++k) {
      float x = cx + rng.Range(-10.0f, 10.0f), y = cy + rng.Range(-5.0f, 5.0f);
      float value = rng.Range(0.45f, 0.85f), saturation = rng.Range(0.6f, 0.9f);
      Color leaf = FromHsv(rng.Range(10.0f, 55.0f), saturation, value);
      float ry = rng.Range(1.2f, 2.0f);
      FillEllipse(r, x, y, rng.Range(2.0f, 3.5f), ry, leaf);
    }
  }
}

void PaintWallThing(Raster& r, WallThing kind, float cx, float cy, Color wall, uint32_t seed) {
  Rng rng(seed, 89);
  // No two alike: each its own size and shade.
  float k = rng.Range(0.8f, 1.25f);
  float tone = rng.Range(0.75f, 1.2f);
  // shadowed draws a translucent shadow offset 1.5 pixels, then the filled rectangle over it.
  auto shadowed = [&](float x0, float y0, float x1, float y1, Color c) {
    FillRect(r, x0 + 1.5f, y0 + 1.5f, x1 + 1.5f, y1 + 1.5f, Rgba(0, 0, 0, 60));
    FillRect(r, x0, y0, x1, y1, c);
  };
  // A thing that stands out from the wall it hangs on: lighter on a dark wall, darker on a
  // light one.
  auto standOut = [&](Color c) {
    auto luma = [](Color v) { return 0.3f * v.r + 0.59f * v.g + 0.11f * v.b; };
    float lw = luma(wall), lc = luma(c);
    // A colour whose luma already differs from the wall's by 70 or more is kept as it is.
    if (std::fabs(lc - lw) >= 70.0f) return c;
    // On a light wall the colour is scaled by (lw - 75)/lc, never below 0.2. Example: wall 150 and
    // colour 140 give 0.54. On a dark wall the colour is mixed towards near-white by (lw + 75 -
    // lc)/(255 - lc), capped at 0.8. Example: wall 60 and colour 80 give about 0.31.
    return lw > 128.0f ? Shade(c, std::max(0.2f, (lw - 75.0f) / std::max(1.0f, lc)))
                       : Mix(c, Rgb(250, 245, 235),
                             std::min(0.8f, (lw + 75.0f - lc) / std::max(1.0f, 255.0f - lc)));
  };
  switch (kind) {
    case WallThing::kNote: {
      float w = rng.Range(10.0f, 14.0f), h = rng.Range(12.0f, 16.0f);
      Color paper = standOut(rng.Chance(0.5f) ? Rgb(240, 235, 210) : Rgb(245, 225, 130));
      shadowed(cx - w * 0.5f, cy - h * 0.5f, cx + w * 0.5f, cy + h * 0.5f, paper);
      // Written lines every 2.5 pixels each end a random 2 to 5 pixels short of the right edge.
      for (float y = cy - h * 0.5f + 4; y < cy + h * 0.5f - 2; y += 2.5f)
        FillRect(r, cx - w * 0.5f + 2, y, cx + w * 0.5f - rng.Range(2.0f, 5.0f), y + 0.8f,
                 Rgba(60, 60, 90, 170));
      // A pin at the top centre takes a bright random hue.
      FillCircle(r, cx, cy - h * 0.5f + 1.5f, 1.5f, FromHsv(rng.Range(0.0f, 360.0f), 0.8f, 0.9f));
      break;
    }
    case WallThing::kCalendar: {
      // The calendar has a fixed 14-by-18 size and ignores the k and tone drawn above.
      float w = 14, h = 18;
      shadowed(cx - w * 0.5f, cy - h * 0.5f, cx + w * 0.5f, cy + h * 0.5f, Rgb(245, 245, 240));
      FillRect(r, cx - w * 0.5f, cy - h * 0.5f, cx + w * 0.5f, cy - h * 0.5f + 5,
               FromHsv(rng.Range(0.0f, 360.0f), 0.7f, 0.75f));
      // The grid of day squares fills the lower half, one every 3 pixels.
      for (float y = cy - 1; y < cy + h * 0.5f - 1; y += 3)
        for (float x = cx - w * 0.5f + 2; x < cx + w * 0.5f - 1; x += 3)
          FillRect(r, x, y, x + 1.5f, y + 1.5f, Rgba(70, 70, 80, 150));
      break;
    }
    case WallThing::kPicture: {
      Color frame = rng.Chance(0.5f) ? Rgb(175, 135, 55) : Rgb(95, 60, 35);
      // The picture calls PaintPainting with the same seed, at a random size of 18 to 26 pixels
      // each way and brush 0.4.
      PaintPainting(r,
                    {cx - rng.Range(9.0f, 13.0f), cy - rng.Range(8.0f, 11.0f),
                     cx + rng.Range(9.0f, 13.0f), cy + rng.Range(8.0f, 11.0f)},
                    frame, seed, 0.4f);
      break;
    }
    case WallThing::kPoster: {  // a bill with a bold heading and a picture
      float w = rng.Range(16.0f, 22.0f), h = rng.Range(20.0f, 26.0f);
      Color paper = Shade(Rgb(235, 225, 195), rng.Range(0.85f, 1.05f));
      shadowed(cx - w * 0.5f, cy - h * 0.5f, cx + w * 0.5f, cy + h * 0.5f, paper);
      Color ink = FromHsv(rng.Range(0.0f, 360.0f), 0.75f, 0.6f);
      FillRect(r, cx - w * 0.5f + 2, cy - h * 0.5f + 2, cx + w * 0.5f - 2, cy - h * 0.5f + 6, ink);
      FillEllipse(r, cx, cy + 1, w * 0.3f, h * 0.18f, FromHsv(rng.Range(0.0f, 360.0f), 0.6f, 0.7f));
      // Ruled lines of text run across the lower quarter, in the heading's ink at partial alpha.
      for (float y = cy + h * 0.25f; y < cy + h * 0.5f - 2; y += 2.5f)
        FillRect(r, cx - w * 0.35f, y, cx + w * 0.35f, y + 0.8f, WithAlpha(ink, 170));
      break;
    }
    case WallThing::kHorseshoe: {
      Color iron = standOut(Shade(rng.Chance(0.5f) ? Rgb(120, 115, 110) : Rgb(140, 90, 60), tone));
      FillCircle(r, cx, cy - 8 * k, 1.2f, Rgb(60, 55, 50));
      StrokeEllipse(r, cx, cy, 6.0f * k, 7.0f * k, 3.0f, iron);
      // A rectangle in the wall colour covers the lower part of the ring, which opens the shoe
      // downwards.
      FillRect(r, cx - 3 * k, cy + 4 * k, cx + 3 * k, cy + 9 * k, wall);  // the open end, down
      if (rng.Chance(0.5f))
        DrawLine(r, cx - 5 * k, cy + 9 * k, cx + 6 * k, cy + 13 * k, 1.0f,
                 Rgb(90, 70, 50));  // a string
      break;
    }
    case WallThing::kHook: {  // a hat or a bag hung on a peg
      FillRect(r, cx - 1, cy - 10, cx + 1, cy - 6, Rgb(90, 70, 50));
      float value = rng.Range(0.35f, 0.6f), saturation = rng.Range(0.4f, 0.7f);
      Color cloth = standOut(FromHsv(rng.Range(0.0f, 360.0f), saturation, value));
      if (rng.Chance(0.5f)) {
        FillEllipse(r, cx, cy + 2, 10.0f, 3.0f, Shade(cloth, 0.8f));
        FillRoundRect(r, cx - 6, cy - 7, cx + 6, cy + 2, 3, cloth);
        FillRect(r, cx - 6, cy - 2, cx + 6, cy, Shade(cloth, 0.6f));
      } else {
        DrawLine(r, cx, cy - 6, cx - 5, cy, 1.0f, Shade(cloth, 0.6f));
        DrawLine(r, cx, cy - 6, cx + 5, cy, 1.0f, Shade(cloth, 0.6f));
        FillRoundRect(r, cx - 8, cy, cx + 8, cy + 12, 3, cloth);
      }
      break;
    }
    case WallThing::kMirror: {
      float mw = 8.0f * k, mh = 11.0f * k * rng.Range(0.8f, 1.1f);
      FillEllipse(r, cx + 1.5f, cy + 1.5f, mw, mh, Rgba(0, 0, 0, 60));
      FillEllipse(r, cx, cy, mw, mh,
                  Shade(rng.Chance(0.5f) ? Rgb(170, 135, 60) : Rgb(110, 70, 45), tone));
      // The glass mixes a lightened wall colour 60% towards a cool grey-blue, as if reflecting the
      // room.
      FillEllipse(r, cx, cy, mw - 2, mh - 2, Mix(Shade(wall, 1.3f), Rgb(200, 215, 225), 0.6f));
      DrawLine(r, cx - 3, cy - 5, cx + 1, cy - 8, 1.2f, Rgba(255, 255, 255, 180));
      break;
    }
    case WallThing::kScroll: {  // a hanging scroll with a few brush strokes
      float h = rng.Range(20.0f, 26.0f);
      shadowed(cx - 6, cy - h * 0.5f, cx + 6, cy + h * 0.5f, Rgb(235, 225, 195));
      FillRect(r, cx - 7, cy - h * 0.5f - 1, cx + 7, cy - h * 0.5f + 1, Rgb(110, 60, 30));
      FillRect(r, cx - 7, cy + h * 0.5f - 1, cx + 7, cy + h * 0.5f + 1, Rgb(110, 60, 30));
      // Inside this loop k is the stroke counter and hides the size factor k.
      for (int k = 0; k < 4; ++k) {
        float y = cy - h * 0.35f + k * h * 0.2f;
        float y1 = y + rng.Range(1.0f, 3.0f), x1 = cx + rng.Range(1.0f, 3.0f);
        // Four brush strokes run down the scroll, each with its own length and slant.
        DrawLine(r, cx - rng.Range(1.0f, 3.0f), y, x1, y1, 1.3f, Rgb(30, 25, 25));
      }
      if (rng.Chance(0.5f))
        FillRect(r, cx + 1, cy + h * 0.3f, cx + 4, cy + h * 0.3f + 3, Rgb(200, 40, 30));
      break;
    }
    case WallThing::kCavePainting: {  // hands and a beast in ochre
      Color ochre = standOut(rng.Chance(0.5f) ? Rgb(170, 70, 40) : Rgb(200, 140, 60));
      if (rng.Chance(0.5f)) {
        // The number of hands is drawn again on every pass of the loop condition. Successive hands
        // step 7 pixels to the right.
        for (int k = 0; k < rng.Int(1, 3); ++k) {
          float hx = cx - 8 + k * 7.0f, hy = cy + rng.Range(-3.0f, 3.0f);
          FillEllipse(r, hx, hy + 2, 3.0f, 3.5f, ochre);
          // Four fingers fan up from each palm.
          for (int f = 0; f < 4; ++f)
            DrawLine(r, hx - 2.5f + f * 1.7f, hy, hx - 3.0f + f * 2.0f, hy - 5.0f, 1.0f, ochre);
        }
      } else {
        // The beast is a body ellipse, a head up and to the right, four legs and a horn.
        FillEllipse(r, cx, cy, 8.0f, 4.0f, ochre);
        FillEllipse(r, cx + 8, cy - 3, 3.0f, 2.5f, ochre);
        for (int f = 0; f < 4; ++f)
          DrawLine(r, cx - 6 + f * 4.0f, cy + 2, cx - 7 + f * 4.0f, cy + 8, 1.2f, ochre);
        DrawLine(r, cx + 9, cy - 5, cx + 12, cy - 9, 1.0f, ochre);
      }
      break;
    }
    case WallThing::kMoss: {
      // Fourteen small blobs of moss, each with its own shade, scatter over a 20-by-14 patch.
      for (int k = 0; k < 14; ++k) {
        float x = cx + rng.Range(-10.0f, 10.0f), y = cy + rng.Range(-7.0f, 7.0f);
        Color moss = Shade(Rgb(80, 115, 50), rng.Range(0.7f, 1.3f));
        float ry = rng.Range(1.5f, 3.0f);
        FillEllipse(r, x, y, rng.Range(2.0f, 4.0f), ry, moss);
      }
      break;
    }
    case WallThing::kWeb: {
      Color silk = Rgba(235, 235, 235, rng.Int(110, 190));
      float rad = rng.Range(7.0f, 14.0f);
      // Eight spokes are spaced 0.785 radians apart, each jittered a little.
      for (int k = 0; k < 8; ++k) {
        float ang = k * 0.785f + rng.Range(-0.1f, 0.1f);
        DrawLine(r, cx, cy, cx + std::cos(ang) * rad, cy + std::sin(ang) * rad, 0.8f, silk);
      }
      // The rings fall at 0.35, 0.65 and 0.95 of the radius.
      for (float q = 0.35f; q < 1.0f; q += 0.3f)
        StrokeEllipse(r, cx, cy, rad * q, rad * q, 0.8f, silk);
      FillCircle(r, cx + rad * 0.3f, cy + rad * 0.2f, 1.6f, Rgb(30, 25, 25));
      break;
    }
    case WallThing::kPan: {
      FillCircle(r, cx, cy - 9, 1.2f, Rgb(60, 55, 50));
      FillRect(r, cx - 1.2f, cy - 9, cx + 1.2f, cy - 2, Rgb(70, 70, 75));
      Color metal =
          standOut(Shade(rng.Chance(0.5f) ? Rgb(185, 110, 60) : Rgb(120, 120, 125), tone));
      // The pan is a dark rim circle with the lit pan face inside it, both scaled by k.
      FillCircle(r, cx, cy + 4, 7.0f * k, Shade(metal, 0.7f));
      FillCircle(r, cx, cy + 4, 5.5f * k, metal);
      FillEllipse(r, cx - 2, cy + 2, 2.0f, 1.2f, Shade(metal, 1.4f));
      break;
    }
  }
}

void PaintChalkboard(Raster& r, Rc a, uint32_t seed) {
  FillRect(r, a.x0 - 6, a.y0 - 6, a.x1 + 6, a.y1 + 6, Rgb(120, 80, 45));
  ShadeRect(r, Xi(a.x0), Xi(a.y0), Xi(a.x1), Xi(a.y1), [&](int x, int y) {
    // The board face is green-grey, shaded by slow Fbm to look rubbed.
    return Shade(Rgb(40, 70, 55), 0.85f + 0.3f * Fbm(seed, x * 0.04f, y * 0.04f, 3));
  });
  Rng rng(seed, 2);
  Color chalk = Rgba(235, 235, 225, 200);
  // Sums and a little drawing in chalk.
  for (int line = 0; line < 4; ++line) {
    // There are up to four rows of chalk, 12 pixels apart, stopping early when a row would pass 8
    // above the bottom.
    float y = a.y0 + 10 + line * 12;
    if (y > a.y1 - 8) break;
    float x = a.x0 + 10;
    int n = rng.Int(4, 9);
    // The glyphs in each row stop at 55% of the width, leaving the right side for the drawing.
    for (int i = 0; i < n && x < a.x0 + (a.x1 - a.x0) * 0.55f; ++i) {
      float gw = rng.Range(4.0f, 7.0f);
      // The four glyph shapes are an oval, a slash, a plus and an upright stroke.
      int g = rng.Int(0, 3);
      if (g == 0) StrokeEllipse(r, x + gw * 0.5f, y, gw * 0.45f, 4, 1.0f, chalk);
      else if (g == 1) DrawLine(r, x, y - 4, x + gw, y + 4, 1.0f, chalk);
      else if (g == 2) { DrawLine(r, x, y, x + gw, y, 1.0f, chalk); DrawLine(r, x + gw * 0.5f, y - 3, x + gw * 0.5f, y + 3, 1.0f, chalk); }
      else DrawLine(r, x + gw * 0.5f, y - 4, x + gw * 0.5f, y + 4, 1.0f, chalk);
      x += gw + 3;
    }
  }
  // The house drawing is centred at 75% of the width and half the height, with a sun up and to the
  // right.
  float hx = a.x0 + (a.x1 - a.x0) * 0.75f, hy = (a.y0 + a.y1) * 0.5f;
  StrokeRect(r, hx - 14, hy - 4, hx + 14, hy + 16, 1.2f, chalk);
  DrawLine(r, hx - 17, hy - 3, hx, hy - 16, 1.2f, chalk);
  DrawLine(r, hx, hy - 16, hx + 17, hy - 3, 1.2f, chalk);
  StrokeEllipse(r, hx + 22, hy - 16, 5, 5, 1.2f, chalk);
  // The chalk ledge runs under the board, with one stick of chalk on it.
  FillRect(r, a.x0, a.y1 + 2, a.x1, a.y1 + 6, Rgb(140, 100, 60));
  FillRect(r, a.x0 + 20, a.y1, a.x0 + 30, a.y1 + 3, Rgb(240, 240, 240));
}

void PaintPipes(Raster& r, Rc a, Color metal, uint32_t seed) {
  Rng rng(seed, 4);
  auto pipe = [&](float x0, float y0, float x1, float y1, float th) {
    // The pipe counts as horizontal when it spans more in x than in y. th is then added to its
    // height; otherwise it is added to its width.
    bool horizontal = std::fabs(y1 - y0) < std::fabs(x1 - x0);
    // The shadow is offset 3 pixels right and down and spans the same thickened box.
    FillRect(r, std::min(x0, x1) + 3, std::min(y0, y1) + 3, std::max(x0, x1) + (horizontal ? 3 : th + 3), std::max(y0, y1) + (horizontal ? th + 3 : 3), Rgba(0, 0, 0, 60));
    ShadeRect(r, Xi(std::min(x0, x1)), Xi(std::min(y0, y1)), Xi(std::max(x0, x1) + (horizontal ? 0 : th)), Xi(std::max(y0, y1) + (horizontal ? th : 0)), [&](int px, int py) {
      // u runs across the pipe's thickness and is clamped, so the sine shading gives a cylinder
      // from 0.55 at its edges to 1.3 in the middle.
      float u = horizontal ? (py - std::min(y0, y1)) / th : (px - std::min(x0, x1)) / th;
      return Shade(metal, 0.55f + 0.75f * std::sin(std::max(0.0f, std::min(1.0f, u)) * kPi));
    });
  };
  // Three horizontal pipes are stacked from 6 below the top. Each is 6 to 11 thick, with gaps of 4
  // to 10.
  float y = a.y0 + 6;
  for (int i = 0; i < 3; ++i) {
    float th = rng.Range(6.0f, 11.0f);
    pipe(a.x0, y, a.x1, y, th);
    // Brackets are clamped over each horizontal pipe every 50 to 110 pixels.
    for (float x = a.x0 + rng.Range(10, 40); x < a.x1; x += rng.Range(50, 110)) FillRect(r, x, y - 1, x + 5, y + th + 1, Shade(metal, 0.7f));
    y += th + rng.Range(4.0f, 10.0f);
  }
  // One vertical pipe, 9 thick, runs at a random 10% to 90% across, with a valve wheel at 60% of
  // its height.
  float vx = a.x0 + rng.Range(0.1f, 0.9f) * (a.x1 - a.x0);
  pipe(vx, a.y0, vx, a.y1, 9);
  FillCircle(r, vx + 4.5f, a.y0 + (a.y1 - a.y0) * 0.6f, 7, Rgb(160, 40, 30));
  FillCircle(r, vx + 4.5f, a.y0 + (a.y1 - a.y0) * 0.6f, 2.5f, Rgb(90, 20, 15));
}

void PaintMirror(Raster& r, Rc a, Color frame, Color reflect) {
  // The frame is a rounded rectangle 5 pixels outside the glass.
  FillRoundRect(r, a.x0 - 5, a.y0 - 5, a.x1 + 5, a.y1 + 5, 6, frame);
  // The glass runs a diagonal gradient from lighter at the top-left to darker at the bottom-right.
  FillLinearGradient(r, Xi(a.x0), Xi(a.y0), Xi(a.x1), Xi(a.y1), a.x0, a.y0, Shade(reflect, 1.2f), a.x1, a.y1, Shade(reflect, 0.7f));
  for (int i = 0; i < 2; ++i) {
    float ox = a.x0 + (a.x1 - a.x0) * (0.25f + 0.2f * i);
    // Two translucent white streaks slant from upper right to lower left, as glare.
    FillPolygon(r, {{ox, a.y0}, {ox + 8, a.y0}, {ox - 10, a.y1}, {ox - 18, a.y1}}, Rgba(255, 255, 255, 50));
  }
  StrokeRect(r, a.x0, a.y0, a.x1, a.y1, 1.0f, Shade(frame, 0.6f));
}

void PaintBarberChair(Raster& r, float x, float yFloor, float s, Color seat) {
  FillEllipse(r, x, yFloor, s * 0.5f, 4, Rgba(0, 0, 0, 100));
  FillRect(r, x - s * 0.3f, yFloor - 5, x + s * 0.3f, yFloor, Rgb(180, 180, 190));
  // The chair is built up from a base plate and a column, then the seat, back and headrest, then
  // two armrests and a highlight on the back.
  FillRect(r, x - 4, yFloor - s * 0.45f, x + 4, yFloor - 4, Rgb(200, 200, 210));
  FillRoundRect(r, x - s * 0.35f, yFloor - s * 0.62f, x + s * 0.35f, yFloor - s * 0.45f, 4, seat);
  FillRoundRect(r, x - s * 0.3f, yFloor - s * 1.2f, x + s * 0.3f, yFloor - s * 0.6f, 6, seat);
  FillRoundRect(r, x - s * 0.2f, yFloor - s * 1.35f, x + s * 0.2f, yFloor - s * 1.18f, 4, Shade(seat, 0.9f));
  FillRect(r, x - s * 0.45f, yFloor - s * 0.75f, x - s * 0.3f, yFloor - s * 0.6f, Rgb(210, 210, 220));
  FillRect(r, x + s * 0.3f, yFloor - s * 0.75f, x + s * 0.45f, yFloor - s * 0.6f, Rgb(210, 210, 220));
  FillRect(r, x - s * 0.28f, yFloor - s * 1.18f, x - s * 0.2f, yFloor - s * 0.62f, Shade(seat, 1.25f));
}

void PaintBarberPole(Raster& r, float x, float y, float h) {
  float w = 12;
  ShadeRect(r, Xi(x - w * 0.5f), Xi(y), Xi(x + w * 0.5f), Xi(y + h), [&](int px, int py) {
    float u = (px - (x - w * 0.5f)) / w;
    // The stripe phase grows with height and with u, which slants the stripes around the pole.
    // Adding 100 keeps fmod's argument positive. Each third of the 1.5 period is one colour: red,
    // white, then blue.
    float band = std::fmod((py - y) * 0.12f + u * 2.0f + 100.0f, 1.5f);
    Color c = band < 0.5f ? Rgb(210, 30, 30) : (band < 1.0f ? Rgb(245, 245, 245) : Rgb(30, 60, 170));
    // Sine shading across the width makes the pole look round.
    return Shade(c, 0.65f + 0.5f * std::sin(u * kPi));
  });
  FillRoundRect(r, x - w * 0.7f, y - 6, x + w * 0.7f, y, 2, Rgb(200, 200, 210));
  FillRoundRect(r, x - w * 0.7f, y + h, x + w * 0.7f, y + h + 6, 2, Rgb(200, 200, 210));
}

void PaintStove(Raster& r, float x, float yFloor, float w, float h) {
  FillEllipse(r, x + w * 0.5f, yFloor, w * 0.55f, 4, Rgba(0, 0, 0, 90));
  FillRect(r, x, yFloor - h, x + w, yFloor, Rgb(225, 225, 220));
  FillRect(r, x, yFloor - h, x + w, yFloor - h + 6, Rgb(60, 60, 65));
  FillRect(r, x + 6, yFloor - h * 0.7f, x + w - 6, yFloor - 8, Rgb(50, 50, 55));
  FillRect(r, x + 9, yFloor - h * 0.7f + 3, x + w - 9, yFloor - h * 0.4f, Rgb(90, 70, 60));
  FillRect(r, x + 10, yFloor - h * 0.78f, x + w - 10, yFloor - h * 0.74f, Rgb(190, 190, 200));
  // Four burners are spaced evenly across w - 16.
  for (int i = 0; i < 4; ++i) FillCircle(r, x + 8 + i * (w - 16) / 3.0f, yFloor - h + 12, 3, Rgb(40, 40, 40));
}

void PaintCabinets(Raster& r, Rc a, Color wood, uint32_t seed, bool distinct) {
  FillRect(r, a.x0 + 3, a.y1, a.x1 + 3, a.y1 + 5, Rgba(0, 0, 0, 70));
  float w = a.x1 - a.x0;
  // There is one door per 40 pixels of width, and at least one. Example: width 130 gives three
  // doors, each about 43.3 wide.
  int n = std::max(1, int(w / 40));
  float dw = w / n;
  Rng rng(seed, 59);
  for (int i = 0; i < n; ++i) {
    // Each door is inset 1 pixel on either side, which leaves a 2-pixel gap between neighbours.
    Rc d{a.x0 + i * dw + 1, a.y0, a.x0 + (i + 1) * dw - 1, a.y1};
    if (!distinct) {
      PaintPlanks(r, d, wood, true, dw / 2.0f, seed + uint32_t(i));
      StrokeRect(r, d.x0 + 4, d.y0 + 4, d.x1 - 4, d.y1 - 4, 1.5f, Shade(wood, 0.7f));
      // In plain mode the handles alternate: even doors have them near the right edge, odd doors
      // near the left.
      FillRoundRect(r, (i % 2 ? d.x0 + 6 : d.x1 - 9), (d.y0 + d.y1) * 0.5f - 5,
                    (i % 2 ? d.x0 + 9 : d.x1 - 6), (d.y0 + d.y1) * 0.5f + 5, 1.5f,
                    Rgb(200, 190, 160));
      continue;
    }
    // Doors replaced and mended over the years: each its own wood, panel and handle, and
    // what has been stuck on it.
    Color own = Weathered(wood, seed, i, 0, 0.8f, 1.15f);
    // Plank width is the door's width divided by 1.5 to 3.
    PaintPlanks(r, d, own, true, dw / rng.Range(1.5f, 3.0f), seed + uint32_t(i));
    float inset = rng.Range(3.0f, 7.0f);
    float dh = d.y1 - d.y0;
    // Doors taller than 30 get glass 40% of the time, with an inset of 3 to 7 pixels.
    if (rng.Chance(0.4f) && dh > 30) {  // glazed: cups and plates on the shelves inside
      Rc g{d.x0 + inset, d.y0 + inset, d.x1 - inset, d.y1 - inset};
      FillRect(r, g.x0, g.y0, g.x1, g.y1, Shade(own, 0.35f));
      // Shelves fall at half the glass height and at the bottom, so each glazed door shows two
      // shelves of ware.
      for (float sy = g.y0 + (g.y1 - g.y0) * 0.5f; sy <= g.y1; sy += (g.y1 - g.y0) * 0.5f) {
        FillRect(r, g.x0, sy - 1.5f, g.x1, sy, Shade(own, 0.8f));
        for (float px = g.x0 + rng.Range(1.0f, 4.0f); px < g.x1 - 5; px += rng.Range(5.0f, 9.0f)) {
          Color ware =
              rng.Chance(0.4f) ? Rgb(235, 235, 225) : FromHsv(rng.Range(0.0f, 360.0f), 0.5f, 0.8f);
          if (rng.Chance(0.5f))
            FillRoundRect(r, px, sy - 8, px + 5, sy - 1.5f, 1.5f, ware);
          else
            FillEllipse(r, px + 3, sy - 6, 3.0f, 4.5f, ware);
        }
      }
      // A faint blue-white wash and one glint go over the ware, so it reads as lying behind glass.
      FillRect(r, g.x0, g.y0, g.x1, g.y1, Rgba(200, 220, 230, 40));
      DrawLine(r, g.x0 + 2, g.y1 - 3, g.x0 + 9, g.y0 + 3, 1.0f, Rgba(255, 255, 255, 90));
      StrokeRect(r, g.x0, g.y0, g.x1, g.y1, 1.5f, Shade(own, 0.7f));
    } else if (rng.Chance(0.5f)) {
      StrokeRect(r, d.x0 + inset, d.y0 + inset, d.x1 - inset, d.y1 - inset, 1.5f, Shade(own, 0.7f));
    } else {  // two panels
      float split = d.y0 + dh * rng.Range(0.35f, 0.6f);
      StrokeRect(r, d.x0 + inset, d.y0 + inset, d.x1 - inset, split - 2, 1.5f, Shade(own, 0.7f));
      StrokeRect(r, d.x0 + inset, split + 2, d.x1 - inset, d.y1 - inset, 1.5f, Shade(own, 0.7f));
    }
    bool hingeLeft = rng.Chance(0.5f);
    // The handle sits 8 pixels in from the side away from the hinge, between 30% and 70% of the
    // height.
    float hx = hingeLeft ? d.x1 - 8 : d.x0 + 8, hy = d.y0 + dh * rng.Range(0.3f, 0.7f);
    Color metal = rng.Chance(0.5f) ? Rgb(200, 190, 160) : Rgb(120, 115, 110);
    switch (rng.Int(0, 2)) {
      case 0:
        FillRoundRect(r, hx - 1.5f, hy - 6, hx + 1.5f, hy + 6, 1.5f, metal);
        break;
      case 1:
        FillCircle(r, hx, hy, 2.6f, metal);
        FillCircle(r, hx - 0.7f, hy - 0.7f, 0.9f, Shade(metal, 1.3f));
        break;
      default:
        StrokeEllipse(r, hx, hy + 3, 3.0f, 3.5f, 1.2f, metal);
        FillCircle(r, hx, hy, 1.5f, metal);
        break;
    }
    if (rng.Chance(0.35f)) {  // a label or a note
      // The max guards keep each range's low end below its high end even on a narrow or short
      // door.
      float nx = rng.Range(d.x0 + 4, std::max(d.x0 + 5, d.x1 - 16)),
            ny = rng.Range(d.y0 + 4, std::max(d.y0 + 5, d.y1 - 14));
      FillRect(r, nx, ny, nx + 11, ny + 9,
               rng.Chance(0.5f) ? Rgb(235, 230, 200) : Rgb(240, 220, 120));
      for (float ly = ny + 3; ly < ny + 8; ly += 2)
        FillRect(r, nx + 2, ly, nx + 9, ly + 0.8f, Rgba(60, 60, 80, 160));
    }
  }
}

void PaintFireplace(Raster& r, Rc a, Color stone, uint32_t seed) {
  // The whole area is stones of size 14, with mortar at half the stone's shade.
  PaintStones(r, a, stone, Shade(stone, 0.5f), 14.0f, seed);
  float w = a.x1 - a.x0, h = a.y1 - a.y0;
  // The opening is inset 20% from each side and runs from 35% down to the bottom.
  Rc hole{a.x0 + w * 0.2f, a.y0 + h * 0.35f, a.x1 - w * 0.2f, a.y1};
  FillRect(r, hole.x0, hole.y0, hole.x1, hole.y1, Rgb(25, 15, 10));
  // An ellipse on the opening's top edge rounds it into an arch.
  FillEllipse(r, (hole.x0 + hole.x1) * 0.5f, hole.y0, (hole.x1 - hole.x0) * 0.5f, h * 0.08f, Rgb(25, 15, 10));
  float cx = (hole.x0 + hole.x1) * 0.5f;
  // The glow centres 10 above the hearth floor and reaches 55% of the width.
  FillRadialGradient(r, cx, hole.y1 - 10, w * 0.55f, Rgba(255, 150, 50, 150), Rgba(255, 120, 40, 0));
  Rng rng(seed, 1);
  for (int i = 0; i < 7; ++i) {
    float fx = cx + rng.Range(-1.0f, 1.0f) * (hole.x1 - hole.x0) * 0.3f;
    float fh = rng.Range(0.3f, 0.6f) * (hole.y1 - hole.y0);
    int green = rng.Int(120, 200);
    // Each of the seven flames is a triangle with its own height and lean and a green channel from
    // 120 to 200, so flames range from red-orange to yellow.
    FillPolygon(r, {{fx - 6, hole.y1 - 6}, {fx + 6, hole.y1 - 6}, {fx + rng.Range(-3.0f, 3.0f), hole.y1 - 6 - fh}}, Rgba(255, green, 40, 220));
  }
  // The log is drawn across the base of the flames.
  FillRect(r, cx - 16, hole.y1 - 8, cx + 16, hole.y1 - 3, Rgb(80, 45, 25));
  FillRect(r, a.x0 - 6, a.y0, a.x1 + 6, a.y0 + 8, Shade(stone, 0.8f));
}

void PaintStainedGlass(Raster& r, Rc a, uint32_t seed) {
  float w = a.x1 - a.x0, archH = w * 0.5f;
  // The stone surround is a rectangle from near the arch's base down, plus an ellipse for the
  // head, both 6 pixels outside the glass.
  FillRect(r, a.x0 - 6, a.y0 + archH - 4, a.x1 + 6, a.y1 + 6, Rgb(70, 65, 60));
  FillEllipse(r, a.x0 + w * 0.5f, a.y0 + archH, w * 0.5f + 6, archH + 6, Rgb(70, 65, 60));
  static const Color pal[6] = {Rgb(200, 35, 45), Rgb(35, 80, 200), Rgb(235, 190, 50), Rgb(45, 160, 80), Rgb(130, 50, 170), Rgb(50, 170, 200)};
  // The hashed shift rotates the palette, so windows with different seeds use different colour
  // orders.
  int shift = int(HashNoise(seed, 1, 1) * 6);
  float cx = a.x0 + w * 0.5f;
  // The medallion's centre sits a quarter of the way down the straight part below the arch. Its
  // radius is 36% of the width.
  float my = a.y0 + archH + (a.y1 - a.y0 - archH) * 0.25f;  // the medallion's centre
  float mr = w * 0.36f;
  ShadeRect(r, Xi(a.x0), Xi(a.y0), Xi(a.x1), Xi(a.y1), [&](int x, int y) {
    float px = x + 0.5f, py = y + 0.5f;
    float dy = py - (a.y0 + archH), dx = px - cx;
    // Pixels above the arch's base and outside its circle are transparent.
    if (dy < 0 && dx * dx + dy * dy > archH * archH) return Rgba(0, 0, 0, 0);
    Color c;
    bool lead;
    float mdx = px - cx, mdy = py - my, md = std::sqrt(mdx * mdx + mdy * mdy);
    if (md < mr) {
      // A rose: rings of petals around a golden centre.
      float ang = std::atan2(mdy, mdx);
      // The rose has three rings of equal width (ring 0 to 2). Ring 0 is always gold.
      int ring = int(md / (mr / 3.0f));
      // The petal fraction gives eight petals per turn. Adding 8 keeps it positive, since atan2
      // can return negative angles. Adding ring*0.5 staggers the petals of each ring by half a
      // petal.
      float petal = std::fmod(ang / (2 * kPi) * 8.0f + 8.0f + ring * 0.5f, 1.0f);
      c = ring == 0 ? pal[2] : pal[(ring * 2 + (petal < 0.5f ? 0 : 1) + shift) % 6];
      // Lead lines the petal boundaries, the ring boundaries and the medallion's outer 1.5 pixels.
      lead = std::fabs(petal - 0.5f) > 0.46f || std::fabs(std::fmod(md, mr / 3.0f)) < 1.0f || md > mr - 1.5f;
    } else {
      // Diamonds, mirrored about the middle so the window is symmetric.
      float s = 10.0f, ax = std::fabs(dx);
      // Using |dx| mirrors the diamond grid about the centre line, and u and v run along its two
      // diagonals.
      float u = (ax + py) / s, v = (ax - py) / s;
      int iu = int(std::floor(u)), iv = int(std::floor(v));
      float fu = u - iu, fv = v - iv;
      // The diamonds take four consecutive palette entries starting at shift, chosen per diamond
      // by hash.
      c = pal[(int(HashNoise(seed, iu, iv) * 4) + shift) % 6];
      lead = fu < 0.1f || fv < 0.1f;
    }
    float glow = 0.85f + 0.3f * ValueNoise(seed + 3u, px * 0.2f, py * 0.2f);
    return lead ? Rgb(35, 32, 30) : Shade(c, glow);
  });
  // A vertical lead bar runs from near the arch top to the medallion, and another from below it to
  // the sill.
  DrawLine(r, cx, a.y0 + archH * 0.2f, cx, my - mr, 1.8f, Rgb(35, 32, 30));
  DrawLine(r, cx, my + mr, cx, a.y1, 1.8f, Rgb(35, 32, 30));
}

void PaintRafters(Raster& r, int w, float hz, Color wood) {
  // The roof slopes down on both sides; beams cross the top.
  float slope = hz * 0.55f;
  // The slopes are triangles in the top corners, each spanning 22% of the width.
  FillPolygon(r, {{0, 0}, {float(w) * 0.22f, 0}, {0, slope}}, Shade(wood, 0.55f));
  FillPolygon(r, {{float(w), 0}, {float(w) * 0.78f, 0}, {float(w), slope}}, Shade(wood, 0.55f));
  for (float t : {0.0f, 1.0f}) {
    float x0 = t == 0.0f ? 0.0f : float(w);
    float x1 = t == 0.0f ? float(w) * 0.22f : float(w) * 0.78f;
    // A thick rafter and a thin lit edge run along each slope.
    DrawLine(r, x1, 0, x0, slope, 9.0f, Shade(wood, 0.85f));
    DrawLine(r, x1 + (t == 0 ? -3.0f : 3.0f), 0, x0, slope - 4, 2.0f, Shade(wood, 1.2f));
  }
  // The tie beam runs 16 to 26 pixels down, with a lit top edge and a shadow under it.
  FillRect(r, 0, 16, float(w), 26, Shade(wood, 0.8f));
  FillRect(r, 0, 16, float(w), 18, Shade(wood, 1.15f));
  FillRect(r, 0, 26, float(w), 30, Rgba(0, 0, 0, 70));
}

void PaintBoiler(Raster& r, float x, float yFloor, float w, float h) {
  FillEllipse(r, x + w * 0.5f + 3, yFloor, w * 0.6f, 5, Rgba(0, 0, 0, 100));
  ShadeRect(r, Xi(x), Xi(yFloor - h), Xi(x + w), Xi(yFloor), [&](int px, int py) {
    float u = (px - x) / w;
    // The boiler body is copper-coloured, shaded as a cylinder by a sine across its width.
    return Shade(Rgb(150, 110, 70), 0.5f + 0.7f * std::sin(u * kPi));
  });
  FillEllipse(r, x + w * 0.5f, yFloor - h, w * 0.5f, w * 0.15f, Rgb(170, 130, 90));
  // Bands are placed at 20%, 50% and 80% of the height.
  for (float t : {0.2f, 0.5f, 0.8f}) FillRect(r, x, yFloor - h * t - 1.5f, x + w, yFloor - h * t + 1.5f, Rgb(90, 70, 50));
  // The gauge sits at 62% of the height, with a red needle pointing up and to the right.
  FillCircle(r, x + w * 0.5f, yFloor - h * 0.62f, w * 0.16f, Rgb(230, 230, 220));
  StrokeEllipse(r, x + w * 0.5f, yFloor - h * 0.62f, w * 0.16f, w * 0.16f, 2.0f, Rgb(60, 50, 40));
  DrawLine(r, x + w * 0.5f, yFloor - h * 0.62f, x + w * 0.58f, yFloor - h * 0.68f, 1.2f, Rgb(180, 20, 20));
  // The flue rises from the top, a little left of centre, and extends above the dome.
  FillRect(r, x + w * 0.35f, yFloor - h - w * 0.15f - 30, x + w * 0.5f, yFloor - h, Rgb(110, 100, 95));
}

void PaintPortal(Raster& r, float cx, float cy, float rx, float ry, uint32_t seed) {
  FillRadialGradient(r, cx, cy, rx * 2.0f, Rgba(120, 200, 255, 120), Rgba(120, 200, 255, 0));
  ShadeRect(r, Xi(cx - rx), Xi(cy - ry), Xi(cx + rx), Xi(cy + ry), [&](int x, int y) {
    // The offsets are normalised by the two radii, so d = 1 on the portal's rim, and pixels
    // outside return transparent.
    float dx = (x - cx) / rx, dy = (y - cy) / ry;
    float d = std::sqrt(dx * dx + dy * dy);
    if (d > 1.0f) return Rgba(0, 0, 0, 0);
    float ang = std::atan2(dy, dx);
    // The swirl combines three arms in angle with a twist in radius, and is scaled into 0..1.
    float swirl = std::sin(ang * 3.0f + d * 9.0f) * 0.5f + 0.5f;
    float n = Fbm(seed, dx * 3.0f + swirl, dy * 3.0f, 3);
    Color inner = Rgb(250, 250, 255), outer = Rgb(60, 90, 220);
    // The portal goes from near white at the centre to blue at the rim, tinted violet by the
    // swirl.
    Color c = Mix(inner, outer, d);
    c = Mix(c, Rgb(170, 80, 240), swirl * n * 0.7f);
    return c;
  });
  // Three rings step 5 pixels apart, each thinner and fainter than the one inside it.
  for (int i = 0; i < 3; ++i)
    StrokeEllipse(r, cx, cy, rx + 4 + i * 5, ry + 4 + i * 5, 3.0f - i * 0.6f, Rgba(140, 120, 90, 255 - i * 40));
  Rng rng(seed, 2);
  // Sixteen studs ring the portal 12 pixels outside it, each centred with green or amber.
  for (int i = 0; i < 16; ++i) {
    float ang = i * kPi * 2 / 16.0f;
    float bx = cx + std::cos(ang) * (rx + 12), by = cy + std::sin(ang) * (ry + 12);
    FillCircle(r, bx, by, 3.5f, Rgb(180, 160, 110));
    FillCircle(r, bx, by, 1.8f, rng.Chance(0.5f) ? Rgb(120, 255, 200) : Rgb(255, 200, 80));
  }
}

void PaintConsole(Raster& r, Rc a, uint32_t seed) {
  FillRect(r, a.x0 + 4, a.y1, a.x1 + 4, a.y1 + 5, Rgba(0, 0, 0, 90));
  FillRoundRect(r, a.x0, a.y0, a.x1, a.y1, 4, Rgb(85, 90, 100));
  FillRect(r, a.x0, a.y0, a.x1, a.y0 + 3, Rgb(130, 135, 145));
  Rng rng(seed, 6);
  // The screen fills the upper part down to 45% of the height.
  FillRect(r, a.x0 + 6, a.y0 + 8, a.x1 - 6, a.y0 + (a.y1 - a.y0) * 0.45f, Rgb(15, 40, 30));
  for (float x = a.x0 + 8; x < a.x1 - 8; x += 3) {
    // The trace is a sine across the screen. The seed, converted to float, shifts its phase.
    float y = a.y0 + 8 + (a.y1 - a.y0) * 0.2f + std::sin(x * 0.3f + seed) * 6.0f;
    BlendAt(r, Xi(x), Xi(y), Rgb(90, 255, 140));
  }
  for (int i = 0; i < 10; ++i) {
    // Ten lamps scatter over the lower part, from 55% of the height down. Each is a saturated hue
    // with a soft glow.
    float x = rng.Range(a.x0 + 6, a.x1 - 6), y = rng.Range(a.y0 + (a.y1 - a.y0) * 0.55f, a.y1 - 6);
    Color c = FromHsv(rng.Range(0, 360), 0.8f, 1.0f);
    FillCircle(r, x, y, 2.5f, c);
    FillRadialGradient(r, x, y, 6, WithAlpha(c, 90), WithAlpha(c, 0));
  }
}

void PaintAquarium(Raster& r, Rc a, uint32_t seed) {
  FillRect(r, a.x0 - 3, a.y0 - 3, a.x1 + 3, a.y1 + 3, Rgb(40, 40, 45));
  // The water is a vertical gradient from light at the top to deep at the bottom.
  FillLinearGradient(r, Xi(a.x0), Xi(a.y0), Xi(a.x1), Xi(a.y1), 0, a.y0, Rgb(110, 200, 230), 0, a.y1, Rgb(30, 90, 140));
  Rng rng(seed, 3);
  FillRect(r, a.x0, a.y1 - 7, a.x1, a.y1, Rgb(200, 180, 130));
  for (int i = 0; i < 5; ++i) {
    float x = rng.Range(a.x0 + 4, a.x1 - 4);
    // Each weed grows from the sand to a random height between 12 pixels and 80% of the tank.
    float top = a.y1 - rng.Range(12.0f, (a.y1 - a.y0) * 0.8f);
    DrawLine(r, x, a.y1 - 6, x + rng.Range(-4.0f, 4.0f), top, 2.0f, Rgb(40, 150, 60));
  }
  for (int i = 0; i < 8; ++i) {
    float y = rng.Range(a.y0 + 4, a.y1 - 10);
    StrokeEllipse(r, rng.Range(a.x0 + 4, a.x1 - 4), y, 1.5f, 1.5f, 0.8f, Rgba(230, 250, 255, 200));
  }
  // A translucent strip along the top marks the waterline.
  FillRect(r, a.x0, a.y0, a.x1, a.y0 + 3, Rgba(220, 240, 255, 120));
}

// ---- outdoor pieces ---------------------------------------------------------------------
void PaintTree(Raster& r, float x, float yBottom, float h, TreeKind k, Color leaf, uint32_t seed,
               bool distinct) {
  Rng rng(seed, 11);
  // Dead trees get greyer bark.
  Color bark = k == TreeKind::kDead ? Rgb(70, 60, 55) : Rgb(95, 70, 45);
  // Trunk width is 7% of the height, and the shadow reaches 25% of the height either side.
  float tw = h * 0.07f;
  FillEllipse(r, x + 4, yBottom, h * 0.25f, 4, Rgba(0, 0, 0, 70));
  if (k == TreeKind::kPine) {
    FillRect(r, x - tw * 0.4f, yBottom - h * 0.25f, x + tw * 0.4f, yBottom, bark);
    for (int i = 0; i < 4; ++i) {
      // Four tiers sit at t = 0, 0.25, 0.5 and 0.75. Each rises 0.175h above the last and narrows
      // from 0.32h to 0.275h half-width.
      float t = i / 4.0f;
      float yb = yBottom - h * 0.15f - t * h * 0.7f, wd = h * (0.32f - t * 0.06f);
      if (!distinct) {
        ShadePolygon(r, {{x - wd, yb}, {x + wd, yb}, {x, yb - h * 0.35f}}, [&](int px, int py) {
          float n = ValueNoise(seed, px * 0.2f, py * 0.2f);
          return Shade(leaf, (px < x ? 0.8f : 1.05f) * (0.8f + 0.35f * n));
        });
        continue;
      }
      // Each tier of branches its own: ragged tips, its own shade, a lighter tip here and there.
      std::vector<Pt> tier;
      int tips = rng.Int(4, 7);
      float top = yb - h * 0.35f;
      tier.push_back({x, top});
      // The outline goes from the apex down the right side and back up the left. Each step adds an
      // outer tip and an inner notch, so both edges come out jagged.
      for (int side = 1; side >= -1; side -= 2)
        for (int j = 1; j <= tips; ++j) {
          // On the right f climbs from 1/tips to 1; on the left it falls from 1 back to 1/tips, so
          // both sides meet the base corners.
          float f = side > 0 ? float(j) / tips : 1.0f - float(j - 1) / tips;
          float px = x + side * wd * f, py = top + (yb - top) * f;
          tier.push_back({px + side * rng.Range(0.0f, 5.0f), py + rng.Range(0.0f, 4.0f)});
          tier.push_back({px - side * rng.Range(3.0f, 8.0f), py - rng.Range(2.0f, 6.0f)});
        }
      float tone = rng.Range(0.75f, 1.2f);
      // Each tier shifts its hue by up to 15 degrees either way and gets its own tone.
      Color own = HueShift(leaf, rng.Range(-15.0f, 15.0f));
      ShadePolygon(r, tier, [&](int px, int py) {
        float n = ValueNoise(seed + uint32_t(i), px * 0.2f, py * 0.2f);
        return Shade(own, tone * (px < x ? 0.8f : 1.05f) * (0.75f + 0.45f * n));
      });
    }
    return;
  }
  // Trunk and branches.
  std::vector<Pt> trunk = {{x - tw, yBottom}, {x + tw, yBottom}, {x + tw * 0.5f, yBottom - h * 0.55f}, {x - tw * 0.5f, yBottom - h * 0.55f}};
  ShadePolygon(r, trunk, [&](int px, int py) {
    // Shading brightens from the trunk's left edge to its right.
    float u = (px - (x - tw)) / (2 * tw);
    return Shade(bark, (0.6f + 0.6f * u) * (0.85f + 0.3f * ValueNoise(seed, px * 0.5f, py * 0.08f)));
  });
  // Dead trees get seven branches, other trees five, alternating left and right.
  int nb = k == TreeKind::kDead ? 7 : 5;
  for (int i = 0; i < nb; ++i) {
    float by = yBottom - h * rng.Range(0.35f, 0.7f);
    float dir = (i % 2) ? 1.0f : -1.0f;
    float len = h * rng.Range(0.2f, 0.4f);
    float ex = x + dir * len, ey = by - len * rng.Range(0.4f, 1.0f);
    DrawLine(r, x, by, ex, ey, std::max(1.0f, tw * 0.5f), bark);
    // Dead branches also fork at their tips and grow a spur from their middle.
    if (k == TreeKind::kDead) {
      DrawLine(r, ex, ey, ex + dir * len * 0.4f, ey - len * 0.2f, 1.2f, bark);
      DrawLine(r, (x + ex) * 0.5f, (by + ey) * 0.5f, (x + ex) * 0.5f + dir * 6, (by + ey) * 0.5f - 12, 1.0f, bark);
    }
  }
  if (k == TreeKind::kDead) return;
  // Crown: overlapping blobs, lit from the upper left.
  int blobs = distinct ? 22 : 14;
  for (int i = 0; i < blobs; ++i) {
    float ang = rng.Range(0.0f, 2.0f * kPi), rad = rng.Range(0.0f, h * 0.28f);
    float bx = x + std::cos(ang) * rad * 1.2f, by = yBottom - h * 0.68f + std::sin(ang) * rad * 0.8f;
    float br = h * (distinct ? rng.Range(0.07f, 0.17f) : rng.Range(0.12f, 0.2f));
    // Willow blobs sit 8% of the height lower, which drops the crown.
    if (k == TreeKind::kWillow) by += h * 0.08f;
    // Clumps of leaves, young and old, in sun and shade.
    Color clump = leaf;
    if (distinct) {
      float shade = rng.Range(0.75f, 1.25f);
      clump = Shade(HueShift(leaf, rng.Range(-25.0f, 20.0f)), shade);
    }
    // A darker copy of each blob is drawn offset 2 right and 3 down, as its shadow.
    FillCircle(r, bx + 2, by + 3, br, Shade(clump, 0.55f));
    ShadeRect(r, Xi(bx - br), Xi(by - br), Xi(bx + br), Xi(by + br), [&](int px, int py) {
      float dx = px + 0.5f - bx, dy = py + 0.5f - by;
      float d = std::sqrt(dx * dx + dy * dy);
      if (d > br) return Rgba(0, 0, 0, 0);
      // The light comes from the upper left. Example: at the upper-left rim, -(dx + dy) is about
      // 1.41br, giving light about 1.06; at the lower-right rim it is about 0.44.
      float light = 0.75f + 0.4f * (-(dx + dy) / (br * 1.8f));
      float n = ValueNoise(seed + 3u, px * 0.35f, py * 0.35f);
      return Shade(clump, light * (0.8f + 0.4f * n));
    });
  }
  // Willow strands hang from across the crown, each 20% to 40% of the height long.
  if (k == TreeKind::kWillow)
    for (int i = 0; i < 24; ++i) {
      float sx = x + rng.Range(-h * 0.35f, h * 0.35f), sy = yBottom - h * rng.Range(0.55f, 0.8f);
      Color strand = Shade(leaf, rng.Range(0.6f, 1.1f));
      float y1 = sy + h * rng.Range(0.2f, 0.4f);
      DrawLine(r, sx, sy, sx + rng.Range(-3.0f, 3.0f), y1, 1.2f, strand);
    }
}

void PaintBush(Raster& r, float x, float yBottom, float w, Color leaf, uint32_t seed) {
  Rng rng(seed, 12);
  FillEllipse(r, x + w * 0.5f, yBottom, w * 0.55f, 4, Rgba(0, 0, 0, 70));
  for (int i = 0; i < 8; ++i) {
    // Eight blobs are scattered across the middle 70% of the width and over the upper part of the
    // bush.
    float bx = x + rng.Range(0.15f, 0.85f) * w, by = yBottom - rng.Range(0.2f, 0.5f) * w * 0.6f;
    float br = w * rng.Range(0.15f, 0.25f);
    ShadeRect(r, Xi(bx - br), Xi(by - br), Xi(bx + br), Xi(by + br), [&](int px, int py) {
      float dx = px + 0.5f - bx, dy = py + 0.5f - by;
      if (dx * dx + dy * dy > br * br) return Rgba(0, 0, 0, 0);
      // The blobs are lit from the upper left like the tree crowns, with a slightly different base
      // and slope.
      float light = 0.8f + 0.35f * (-(dx + dy) / (br * 1.8f));
      return Shade(leaf, light * (0.8f + 0.4f * ValueNoise(seed, px * 0.4f, py * 0.4f)));
    });
  }
  // Half of the bushes get six flowers in warm hues.
  if (rng.Chance(0.5f))
    for (int i = 0; i < 6; ++i) {
      Color flower = FromHsv(rng.Range(0, 60), 0.7f, 1.0f);
      float fy = yBottom - rng.Range(0.15f, 0.45f) * w * 0.6f;
      FillCircle(r, x + rng.Range(0.15f, 0.85f) * w, fy, 1.6f, flower);
    }
}

void PaintGravestone(Raster& r, float x, float yBottom, float w, float h, int style, Color stone,
                     uint32_t seed, bool distinct) {
  FillEllipse(r, x + w * 0.5f + 4, yBottom, w * 0.7f, 3.5f, Rgba(0, 0, 0, 100));
  auto tex = [&](int px, int py) {
    float n = Fbm(seed, px * 0.15f, py * 0.15f, 3);
    float moss = ValueNoise(seed + 2u, px * 0.1f, py * 0.1f);
    Color c = Shade(stone, 0.7f + 0.5f * n);
    // Moss appears only in the lower 40% of the stone, where its noise exceeds 0.7.
    if (moss > 0.7f && py > yBottom - h * 0.4f) c = Mix(c, Rgb(80, 110, 60), (moss - 0.7f) * 2.0f);
    float u = (px - x) / w;
    // The stone is lit from the left: the factor goes from 1.15 at the left edge to 0.8 at the
    // right.
    return Shade(c, 0.8f + 0.35f * (1.0f - u));
  };
  // Styles cycle modulo 3: 0 is a rounded slab, 1 a cross and 2 a pointed slab.
  if (style % 3 == 0) {  // rounded top slab
    std::vector<Pt> pts = {{x, yBottom}, {x, yBottom - h + w * 0.5f}};
    for (int i = 0; i <= 10; ++i) {
      // Angles from pi to 2*pi have negative sines, so the eleven points trace the upper
      // semicircle across the top.
      float a = kPi + kPi * i / 10.0f;
      pts.push_back({x + w * 0.5f + std::cos(a) * w * 0.5f, yBottom - h + w * 0.5f + std::sin(a) * w * 0.5f});
    }
    pts.push_back({x + w, yBottom});
    ShadePolygon(r, pts, tex);
  } else if (style % 3 == 1) {  // cross
    float cw = w * 0.3f;
    // The upright of the cross is 30% of the width. The arm is cw thick and sits at 72% of the
    // height.
    ShadePolygon(r, {{x + w * 0.5f - cw * 0.5f, yBottom}, {x + w * 0.5f + cw * 0.5f, yBottom}, {x + w * 0.5f + cw * 0.5f, yBottom - h}, {x + w * 0.5f - cw * 0.5f, yBottom - h}}, tex);
    ShadePolygon(r, {{x, yBottom - h * 0.72f}, {x + w, yBottom - h * 0.72f}, {x + w, yBottom - h * 0.72f + cw}, {x, yBottom - h * 0.72f + cw}}, tex);
  } else {  // pointed obelisk-like slab
    ShadePolygon(r, {{x, yBottom}, {x + w, yBottom}, {x + w * 0.85f, yBottom - h * 0.85f}, {x + w * 0.5f, yBottom - h}, {x + w * 0.15f, yBottom - h * 0.85f}}, tex);
  }
  // Engraved lines: each stone its own name and dates.
  Rng rng(seed, 101);
  int lines = distinct ? rng.Int(2, 5) : 3;
  // Crosses get no engraved lines.
  if (style % 3 != 1)
    for (int i = 0; i < lines; ++i) {
      // Distinct stones start higher and space their lines tighter, with random ends. Plain stones
      // shorten each line by 10% of the width.
      float ly = yBottom - h * (distinct ? 0.66f : 0.6f) + i * h * (distinct ? 0.1f : 0.12f);
      float x0 = distinct ? w * rng.Range(0.2f, 0.35f) : w * 0.25f;
      float x1 = distinct ? w * rng.Range(0.55f, 0.8f) : w * (0.75f - 0.1f * i);
      DrawLine(r, x + x0, ly, x + x1, ly, 1.0f, Shade(stone, 0.45f));
    }
  // 40% of distinct stones get one extra mark: a dark crack down from near the top, or a coloured
  // wreath near the foot.
  if (distinct && rng.Chance(0.4f)) {  // a crack, or a wreath's faded ribbon
    float cx = x + w * rng.Range(0.3f, 0.7f);
    if (rng.Chance(0.5f))
      DrawLine(r, cx, yBottom - h * 0.9f, cx + rng.Range(-6.0f, 6.0f), yBottom - h * 0.4f, 1.2f,
               Shade(stone, 0.35f));
    else
      FillCircle(r, cx, yBottom - h * 0.25f, w * 0.18f,
                 FromHsv(rng.Range(0.0f, 360.0f), 0.5f, 0.6f));
  }
  // The plinth is drawn last, 3 pixels wider each side, and covers the foot of every shape.
  FillRect(r, x - 3, yBottom - 4, x + w + 3, yBottom, Shade(stone, 0.75f));
}

void PaintFence(Raster& r, float x0, float x1, float yBottom, float h, bool iron, Color c) {
  if (iron) {
    // Iron fences have two rails and a picket every 8 pixels, each topped with a spear point.
    FillRect(r, x0, yBottom - h * 0.85f, x1, yBottom - h * 0.8f, c);
    FillRect(r, x0, yBottom - h * 0.25f, x1, yBottom - h * 0.2f, c);
    for (float x = x0; x < x1; x += 8) {
      FillRect(r, x, yBottom - h, x + 2, yBottom, c);
      FillPolygon(r, {{x - 2, yBottom - h}, {x + 4, yBottom - h}, {x + 1, yBottom - h - 6}}, c);
    }
    return;
  }
  // Wooden fences have two rails and a pointed board every 12 pixels, each with a shadow and a lit
  // left edge.
  FillRect(r, x0, yBottom - h * 0.7f, x1, yBottom - h * 0.6f, Shade(c, 0.85f));
  FillRect(r, x0, yBottom - h * 0.35f, x1, yBottom - h * 0.25f, Shade(c, 0.85f));
  for (float x = x0; x < x1; x += 12) {
    FillRect(r, x + 2, yBottom - h + 2, x + 10, yBottom + 2, Rgba(0, 0, 0, 50));
    FillPolygon(r, {{x, yBottom}, {x, yBottom - h + 4}, {x + 4, yBottom - h}, {x + 8, yBottom - h + 4}, {x + 8, yBottom}}, c);
    FillRect(r, x, yBottom - h + 4, x + 2, yBottom, Shade(c, 1.15f));
  }
}

void PaintBench(Raster& r, float x, float yBottom, float w, Color wood) {
  FillEllipse(r, x + w * 0.5f + 3, yBottom, w * 0.55f, 4, Rgba(0, 0, 0, 80));
  // The metal legs come first, then two seat slats and three back slats, then the back supports
  // over the slats.
  for (float lx : {x + 4, x + w - 8}) FillRect(r, lx, yBottom - 20, lx + 4, yBottom, Rgb(50, 50, 55));
  for (int i = 0; i < 2; ++i) FillRect(r, x, yBottom - 22 + i * 4, x + w, yBottom - 19 + i * 4, Shade(wood, 1.0f - i * 0.1f));
  for (int i = 0; i < 3; ++i) FillRect(r, x, yBottom - 42 + i * 6, x + w, yBottom - 38 + i * 6, Shade(wood, 1.1f - i * 0.08f));
  for (float lx : {x + 6, x + w - 10}) FillRect(r, lx, yBottom - 44, lx + 3, yBottom - 20, Rgb(50, 50, 55));
}

void PaintLampPost(Raster& r, float x, float yBottom, float h, bool lit) {
  // Only a lit lamp gets the glow.
  if (lit) FillRadialGradient(r, x, yBottom - h + 8, h * 0.45f, Rgba(255, 230, 150, 130), Rgba(255, 230, 150, 0));
  FillRect(r, x - 2, yBottom - h + 10, x + 2, yBottom, Rgb(40, 45, 50));
  FillRect(r, x - 5, yBottom - 8, x + 5, yBottom, Rgb(40, 45, 50));
  // The head is a PaintLantern of size 9 with warm glass when lit and pale glass when not. The
  // lantern adds its own glow in both cases.
  PaintLantern(r, x, yBottom - h + 6, 9, lit ? Rgba(255, 220, 130, 230) : Rgba(200, 210, 220, 200));
}

void PaintPier(Raster& r, Rc a, Color wood, uint32_t seed) {
  // The deck is the plank floor in perspective, with a dark edge along its top.
  PaintFloorPlanks(r, a, wood, seed);
  FillRect(r, a.x0, a.y0, a.x1, a.y0 + 5, Shade(wood, 0.6f));
}

void PaintBollard(Raster& r, float x, float yBottom, float s) {
  FillEllipse(r, x + 2, yBottom, s * 0.7f, 3, Rgba(0, 0, 0, 90));
  // The post is a dark cylinder shaded by a sine across its width.
  ShadeRect(r, Xi(x - s * 0.4f), Xi(yBottom - s), Xi(x + s * 0.4f), Xi(yBottom), [&](int px, int) {
    float u = (px - (x - s * 0.4f)) / (s * 0.8f);
    return Shade(Rgb(50, 55, 60), 0.6f + 0.8f * std::sin(u * kPi));
  });
  FillEllipse(r, x, yBottom - s, s * 0.55f, s * 0.2f, Rgb(70, 75, 80));
  // The rope slants from the post down to the right, past its edge.
  DrawLine(r, x - s * 0.4f, yBottom - s * 0.6f, x + s * 1.5f, yBottom - s * 0.2f, 2.5f, Rgb(190, 170, 120));
}

void PaintLighthouse(Raster& r, float x, float yBottom, float h) {
  float w = h * 0.18f;
  ShadePolygon(r, {{x - w, yBottom}, {x + w, yBottom}, {x + w * 0.65f, yBottom - h * 0.8f}, {x - w * 0.65f, yBottom - h * 0.8f}}, [&](int, int py) {
    // The bands alternate red and white every 16% of the height, counted up from the base.
    int band = int((yBottom - py) / (h * 0.16f));
    return band % 2 ? Rgb(235, 235, 230) : Rgb(200, 50, 45);
  });
  FillRect(r, x - w * 0.8f, yBottom - h * 0.82f, x + w * 0.8f, yBottom - h * 0.78f, Rgb(40, 40, 40));
  // The lamp room sits between 82% and 95% of the height, with a gallery below it and a roof and
  // glow above.
  FillRect(r, x - w * 0.5f, yBottom - h * 0.95f, x + w * 0.5f, yBottom - h * 0.82f, Rgb(255, 240, 160));
  FillPolygon(r, {{x - w * 0.65f, yBottom - h * 0.95f}, {x + w * 0.65f, yBottom - h * 0.95f}, {x, yBottom - h * 1.05f}}, Rgb(40, 40, 40));
  FillRadialGradient(r, x, yBottom - h * 0.88f, h * 0.4f, Rgba(255, 250, 200, 140), Rgba(255, 250, 200, 0));
}

void PaintBoatHull(Raster& r, float x, float yWater, float w, Color hull, uint32_t seed) {
  float h = w * 0.22f;
  // The hull is a trapezoid with its bow end 20% higher, shaded by value noise.
  ShadePolygon(r, {{x, yWater - h}, {x + w, yWater - h * 1.2f}, {x + w * 0.85f, yWater + 2}, {x + w * 0.1f, yWater + 2}}, [&](int px, int py) {
    return Shade(hull, 0.8f + 0.3f * ValueNoise(seed, px * 0.2f, py * 0.2f));
  });
  FillRect(r, x + w * 0.02f, yWater - h - 2, x + w * 0.98f, yWater - h + 1, Rgb(235, 230, 210));
  // The cabin has two windows, with a mast aft of it and a shadow on the water.
  FillRect(r, x + w * 0.35f, yWater - h - w * 0.18f, x + w * 0.6f, yWater - h, Rgb(230, 225, 210));
  FillRect(r, x + w * 0.4f, yWater - h - w * 0.14f, x + w * 0.46f, yWater - h - w * 0.08f, Rgb(70, 90, 110));
  FillRect(r, x + w * 0.5f, yWater - h - w * 0.14f, x + w * 0.56f, yWater - h - w * 0.08f, Rgb(70, 90, 110));
  DrawLine(r, x + w * 0.7f, yWater - h, x + w * 0.7f, yWater - h - w * 0.45f, 2.0f, Rgb(90, 70, 50));
  FillEllipse(r, x + w * 0.5f, yWater + 4, w * 0.5f, 3, Rgba(0, 0, 0, 60));
}

void PaintStalactites(Raster& r, Rc a, Color rock, bool up, uint32_t seed) {
  Rng rng(seed, 13);
  float x = a.x0;
  while (x < a.x1) {
    float w = rng.Range(8.0f, 26.0f), len = rng.Range(0.3f, 1.0f) * (a.y1 - a.y0);
    // With `up` the spikes grow upwards from a.y1; otherwise they hang from a.y0.
    float base = up ? a.y1 : a.y0;
    float tip = up ? base - len : base + len;
    // Each spike is a triangle 8 to 26 wide, with its tip between 40% and 60% across and a length
    // of 30% to 100% of the area's height.
    ShadePolygon(r, {{x, base}, {x + w, base}, {x + w * rng.Range(0.4f, 0.6f), tip}}, [&](int px, int py) {
      float u = (px - x) / w;
      // Spikes are lighter on their left side, with noise stretched along their length.
      return Shade(rock, (0.6f + 0.6f * (1.0f - u)) * (0.85f + 0.3f * ValueNoise(seed, px * 0.3f, py * 0.1f)));
    });
    // The next spike starts 0.6 to 1.3 widths along, so spikes can overlap or leave gaps.
    x += w * rng.Range(0.6f, 1.3f);
  }
}

void PaintCrystals(Raster& r, float x, float yBottom, float s, Color c, uint32_t seed) {
  Rng rng(seed, 14);
  FillRadialGradient(r, x, yBottom - s * 0.5f, s * 1.6f, WithAlpha(c, 110), WithAlpha(c, 0));
  for (int i = 0; i < 5; ++i) {
    // Each of the five crystals leans up to 0.6 radians either way from vertical.
    float ang = rng.Range(-0.6f, 0.6f), len = s * rng.Range(0.5f, 1.1f), w = s * rng.Range(0.12f, 0.22f);
    float bx = x + rng.Range(-s * 0.3f, s * 0.3f);
    float tx = bx + std::sin(ang) * len, ty = yBottom - std::cos(ang) * len;
    // (nx, ny) is perpendicular to the crystal's axis and sets its half-width at the base.
    float nx = std::cos(ang) * w, ny = std::sin(ang) * w;
    FillPolygon(r, {{bx - nx, yBottom + ny}, {bx + nx, yBottom - ny}, {tx + nx * 0.6f, ty - ny * 0.6f + 2}, {tx, ty}, {tx - nx * 0.6f, ty + ny * 0.6f + 2}}, Shade(c, 0.75f));
    // The left half of each crystal is redrawn lighter, as a lit facet.
    FillPolygon(r, {{bx - nx, yBottom + ny}, {bx, yBottom}, {tx, ty}, {tx - nx * 0.6f, ty + ny * 0.6f + 2}}, Shade(c, 1.3f));
  }
}

void PaintTorch(Raster& r, float x, float y, float s) {
  FillRadialGradient(r, x, y - s * 0.6f, s * 4.0f, Rgba(255, 170, 70, 120), Rgba(255, 150, 60, 0));
  FillPolygon(r, {{x - s * 0.18f, y}, {x + s * 0.18f, y}, {x + s * 0.1f, y + s * 0.9f}, {x - s * 0.1f, y + s * 0.9f}}, Rgb(90, 60, 35));
  FillEllipse(r, x, y - s * 0.35f, s * 0.28f, s * 0.5f, Rgb(255, 140, 40));
  FillEllipse(r, x, y - s * 0.25f, s * 0.14f, s * 0.3f, Rgb(255, 240, 160));
  FillRect(r, x - s * 0.25f, y - s * 0.05f, x + s * 0.25f, y + s * 0.08f, Rgb(60, 55, 50));
}

void PaintLilyPads(Raster& r, Rc a, uint32_t seed) {
  Rng rng(seed, 15);
  // There is one pad per 18 pixels of width.
  int n = int((a.x1 - a.x0) / 18.0f);
  for (int i = 0; i < n; ++i) {
    float x = rng.Range(a.x0, a.x1), y = rng.Range(a.y0, a.y1);
    float depth = (y - a.y0) / std::max(1.0f, a.y1 - a.y0);
    // Pads near the bottom are larger, from 6 up to 14 radius, and flattened to 35%.
    float rx = 6 + 8 * depth, ry = rx * 0.35f;
    FillEllipse(r, x, y, rx, ry, Rgb(60, 120, 50));
    FillPolygon(r, {{x, y}, {x + rx, y - ry * 0.3f}, {x + rx, y + ry * 0.3f}}, Rgb(40, 70, 50));
    // 30% of the pads carry a flower, which is larger lower down.
    if (rng.Chance(0.3f)) FillCircle(r, x - rx * 0.3f, y - ry, 2.0f + depth * 2, Rgb(245, 200, 220));
  }
}

void PaintReeds(Raster& r, float x, float yBottom, float h, uint32_t seed) {
  Rng rng(seed, 16);
  for (int i = 0; i < 9; ++i) {
    // Each of the nine reeds starts within 10 pixels of x, leans up to 8 either way and reaches
    // 60% to 100% of h.
    float bx = x + rng.Range(-10.0f, 10.0f), lean = rng.Range(-8.0f, 8.0f);
    float hh = h * rng.Range(0.6f, 1.0f);
    DrawLine(r, bx, yBottom, bx + lean, yBottom - hh, 1.3f, Shade(Rgb(90, 120, 50), rng.Range(0.7f, 1.2f)));
    // Half the reeds carry a brown seed head near their tip.
    if (rng.Chance(0.5f)) FillEllipse(r, bx + lean * 0.9f, yBottom - hh * 0.85f, 2.0f, 6.0f, Rgb(110, 70, 40));
  }
}

void PaintMoon(Raster& r, float x, float y, float rad) {
  // The faint halo reaches four times the radius, and two darker craters sit on the disc.
  FillRadialGradient(r, x, y, rad * 4.0f, Rgba(230, 235, 255, 60), Rgba(230, 235, 255, 0));
  FillCircle(r, x, y, rad, Rgb(245, 245, 225));
  FillCircle(r, x + rad * 0.3f, y - rad * 0.2f, rad * 0.25f, Rgb(220, 220, 200));
  FillCircle(r, x - rad * 0.35f, y + rad * 0.3f, rad * 0.18f, Rgb(225, 225, 205));
}

void PaintBridge(Raster& r, float x0, float x1, float y, Color wood) {
  for (float x = x0; x < x1; x += 7) {
    // Planks are 6 wide every 7 pixels. Their shade hashes the plank's x with seed 5, so it does
    // not vary between bridges at the same x.
    FillRect(r, x, y, x + 6, y + 8, Shade(wood, 0.85f + 0.3f * HashNoise(5u, int(x), 0)));
  }
  FillRect(r, x0, y + 8, x1, y + 10, Rgba(0, 0, 0, 80));
  // Posts are placed at x0 and then every quarter of the span.
  for (float x = x0; x <= x1; x += (x1 - x0) / 4) {
    FillRect(r, x - 2, y - 22, x + 2, y + 26, Shade(wood, 0.7f));
  }
  // There are two handrails, the upper one heavier.
  DrawLine(r, x0, y - 18, x1, y - 18, 2.0f, Shade(wood, 0.9f));
  DrawLine(r, x0, y - 9, x1, y - 9, 1.5f, Shade(wood, 0.8f));
}

// ---- light ------------------------------------------------------------------------------
void InitLight(Scene& s, float ambient, float vignette) {
  // The buffer is sized w*h and filled with the ambient level before the vignette pass overwrites
  // every entry.
  s.light.assign(size_t(s.w) * size_t(s.h), ambient);
  // md is the half-diagonal, so the distance d reaches about 1 at the corners.
  float cx = s.w * 0.5f, cy = s.h * 0.5f, md = std::sqrt(cx * cx + cy * cy);
  for (int y = 0; y < s.h; ++y)
    for (int x = 0; x < s.w; ++x) {
      float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
      float d = std::sqrt(dx * dx + dy * dy) / md;
      // Light falls off with d squared. Example: vignette 0.4 leaves the centre at ambient and the
      // corners at 0.6*ambient.
      s.light[size_t(y) * size_t(s.w) + size_t(x)] = ambient * (1.0f - vignette * d * d);
    }
}

void AddGlow(Scene& s, float x, float y, float radius, float strength) {
  // If no light has been set up, the buffer is created at a flat 1.0 with no vignette, so glows
  // can be added in any order.
  if (s.light.empty()) InitLight(s, 1.0f, 0.0f);
  // The bounding box is clipped to the buffer, so glows near or past the edges write only pixels
  // that exist.
  int x0 = std::max(0, Xi(x - radius)), x1 = std::min(s.w, Xi(x + radius) + 1);
  int y0 = std::max(0, Xi(y - radius)), y1 = std::min(s.h, Xi(y + radius) + 1);
  for (int py = y0; py < y1; ++py)
    for (int px = x0; px < x1; ++px) {
      float dx = px + 0.5f - x, dy = py + 0.5f - y;
      float d = std::sqrt(dx * dx + dy * dy) / radius;
      if (d >= 1.0f) continue;
      // The falloff is (1 - d) squared: full strength at the centre, a quarter at half the radius,
      // and zero at the rim.
      float k = (1.0f - d) * (1.0f - d);
      float& l = s.light[size_t(py) * size_t(s.w) + size_t(px)];
      // A shade never turns anything black.
      l = strength < 0.0f ? std::max(0.35f, l + strength * k) : std::min(1.35f, l + strength * k);
    }
}

}  // namespace mediagen
