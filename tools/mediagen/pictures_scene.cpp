// GENERATOR-INTERNAL: sprite loading, prop placement and scene composition.
#include "pictures_scene.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numeric>
#include <sstream>
#include <stdexcept>

namespace mediagen {

// Exact, case-sensitive match against each tag in turn; a sprite with no tags never matches.
bool Sprite::HasTag(const std::string& t) const {
  return std::find(tags.begin(), tags.end(), t) != tags.end();
}

namespace {

// std::getline keeps empty fields between two separators ("a,,b" gives "a", "", "b"), but a
// trailing separator adds no empty field, and an empty string yields an empty vector.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string cur;
  std::istringstream in(s);
  while (std::getline(in, cur, sep)) out.push_back(cur);
  return out;
}

// Fills three statistics over the pixels with alpha 128 or more. Plainness is the share held by
// the most common colour. Colorfulness is the mean saturation. Asymmetry is the share of pixels
// that differ from their left-right mirror. All three stay 0 for a sprite with no such pixel.
void Measure(Sprite* sp) {
  const Raster& r = sp->img;
  double sat = 0;
  long opaque = 0, flipped = 0;
  for (int y = 0; y < r.h; ++y)
    for (int x = 0; x < r.w; ++x) {
      const Color& c = r.At(x, y);
      if (c.a < 128) continue;
      ++opaque;
      // Saturation is (max - min) / max, so (200, 100, 50) gives 150 / 200 = 0.75, and black
      // counts as 0.
      int mx = std::max(c.r, std::max(c.g, c.b)), mn = std::min(c.r, std::min(c.g, c.b));
      sat += mx > 0 ? double(mx - mn) / mx : 0.0;
      // The mirror pixel is compared even when it is transparent, and its alpha difference counts
      // too, so an opaque pixel facing empty space adds at least 127 + to the sum.
      const Color& m = r.At(r.w - 1 - x, y);
      int d = std::abs(c.r - m.r) + std::abs(c.g - m.g) + std::abs(c.b - m.b) + std::abs(c.a - m.a);
      // A summed difference over 90 across the four channels marks the pixel as unlike its mirror;
      // small shading noise stays below that.
      if (d > 90) ++flipped;
    }
  std::vector<int> counts(4096, 0);
  int most = 0;
  for (const Color& c : r.px)
    if (c.a >= 128) {
      // Colours are bucketed at 4 bits per channel into 4096 keys, e.g. (255, 128, 0) gives (15 <<
      // 8) | (8 << 4) | 0 = 3968.
      size_t key = size_t(((c.r >> 4) << 8) | ((c.g >> 4) << 4) | (c.b >> 4));
      most = std::max(most, ++counts[key]);
    }
  // If 600 of 1000 opaque pixels share one bucket, plainness is 0.6.
  sp->plainness = opaque ? float(most) / float(opaque) : 0.0f;
  sp->colorfulness = opaque ? float(sat / double(opaque)) : 0.0f;
  // PopulateSurfaces only lets a sprite be mirrored when this exceeds 0.2.
  sp->asymmetry = opaque ? float(double(flipped) / double(opaque)) : 0.0f;
}


// Rough real sizes (largest dimension, cm) so that props of a scene share one scale: a rose
// never outgrows a deer. Flowers are blooms, not whole plants. Sprites not listed take their
// placement's usual size.
float RealSize(const std::string& stem, const std::string& spot) {
  struct Entry { const char* name; float cm; };
  static const Entry kSizes[] = {
      // floor
      {"abc-blocks", 25}, {"acorn", 4}, {"ammo-box", 40}, {"anchor", 100}, {"anchor-2", 100},
      {"ball", 25}, {"basket", 40}, {"beach-ball", 45}, {"beagle-leash", 70},
      {"bear-walking", 180}, {"bin-empty", 50}, {"bin-full", 55}, {"black-lab", 90},
      {"blocks", 25}, {"boot", 30}, {"box-closed", 50}, {"box-flaps", 50}, {"box-folders", 45},
      {"box-open", 50}, {"box-papers", 45}, {"box-stuffed", 55}, {"broom", 130},
      {"bucket-sponge", 35}, {"cage", 50}, {"campfire", 60}, {"cardboard-box", 50},
      {"cat-black", 45}, {"cat-grey", 45}, {"cat-pumpkin", 45}, {"cat-siamese", 45},
      {"cat-sleeping", 45}, {"cat-walking", 50}, {"cherry-blossom", 30}, {"crate", 60},
      {"crow", 40}, {"dachshund", 60}, {"daffodil", 25}, {"daisy", 15}, {"deer", 150},
      {"djembe", 60}, {"dog-brown", 80}, {"dog-yellow", 80}, {"drum-carved", 60}, {"fawn", 100},
      {"flower-blue", 18}, {"flower-pot", 35}, {"flower-red", 18}, {"flower-white", 18},
      {"football", 22}, {"fox", 80}, {"frog-sitting", 12}, {"frog", 12}, {"geranium", 30},
      {"hedgehog", 25}, {"heron", 100}, {"jack-in-box", 30}, {"jack-o-lantern", 35},
      {"ladybug", 4}, {"lion", 200}, {"lizard", 25}, {"magnolia", 30}, {"mushroom-brown", 12},
      {"mushroom", 12}, {"orange-flower", 18}, {"owl", 45}, {"paper-bag", 35}, {"pigeon", 30},
      {"puffin", 30}, {"pumpkin", 40}, {"rabbit", 40}, {"raccoon", 70}, {"rake", 150},
      {"rat", 25}, {"red-flower", 18}, {"rose-red", 25}, {"rose", 25}, {"roses", 35},
      {"salamander", 20}, {"scorpion", 10}, {"seedling", 15}, {"shovel", 110}, {"skull", 20},
      {"sled", 100}, {"snail", 8}, {"spider-angry", 10}, {"spider-cartoon", 10}, {"spider", 10},
      {"suitcase", 60}, {"sunflowers", 80}, {"teddy-2", 40}, {"teddy-3", 40}, {"teddy", 40},
      {"toadstool", 15}, {"toy-train", 45}, {"tulips", 30}, {"turtle", 35}, {"vacuum", 100},
      {"wagon", 80},
      // big
      {"autumn-tree", 600}, {"bamboo-2", 250}, {"barrel", 100}, {"bicycle", 170}, {"cello", 120},
      {"chair-wooden", 90}, {"column-capital", 80}, {"cypress-2", 700}, {"cypress", 700},
      {"desk", 120}, {"drum-kit", 150}, {"fern", 80}, {"fir", 700}, {"harp", 170},
      {"ironing-board", 130}, {"jukebox", 150}, {"lighthouse-2", 2000}, {"lighthouse", 2000},
      {"mountain-bike", 170}, {"penny-farthing", 150}, {"piano", 150}, {"potted-tree", 180},
      {"reeds", 150}, {"round-tree", 600}, {"satellite-dish", 200}, {"scarecrow", 180},
      {"stepladder", 170}, {"table-plain", 120}, {"table-square", 100}, {"table-wooden", 120},
      {"tree-roots", 400},
      // water
      {"angelfish", 15}, {"brown-fish", 20}, {"cichlid", 15}, {"clown-loach", 15},
      {"dolphin", 200}, {"duck-2", 40}, {"duck-white", 40}, {"duck", 40}, {"goldfish", 10},
      {"gourami", 12}, {"orange-fish", 12}, {"sailboat", 500}, {"schooner", 1500},
      {"seahorse", 10}, {"seal", 150}, {"swan", 70}, {"trawler", 1500},
      // wall
      {"bear", 60}, {"brush-red", 30}, {"clock-black", 30}, {"clock-blue", 30},
      {"clock-silver", 30}, {"cog", 25}, {"cross", 40}, {"dartboard", 45}, {"egyptian-bird", 40},
      {"garden-gloves", 25}, {"gear-bronze", 25}, {"gears-blue", 30}, {"gears-bronze", 30},
      {"hedge-shears", 60}, {"key", 10}, {"keyring", 12}, {"leaf-maple", 10}, {"leaf", 10},
      {"leaves", 20}, {"lizard-ornament", 30}, {"parchment", 40}, {"picture-frame", 50},
      {"pliers", 20}, {"pruner", 20}, {"saw", 60}, {"scissors-black", 15}, {"scissors", 15},
      {"tape-measure", 10}, {"target", 50}, {"tools", 50}, {"wall-clock", 35}, {"wreath", 50},
      {"wrench-hammer", 35},
      // table
      {"alarm-clock", 15}, {"anvil", 40}, {"apple-bitten", 8}, {"apple-pie", 25}, {"apple", 8},
      {"bananas", 20}, {"battery-2", 6}, {"battery", 6}, {"beer-glass", 15}, {"beer-mug", 15},
      {"bible", 25}, {"binoculars", 15}, {"books-green", 30}, {"books-row", 40},
      {"books-stack-tall", 40}, {"books-stack", 30}, {"bottle-yellow", 30}, {"bottle", 25},
      {"bow-tie", 12}, {"bow", 15}, {"bowl-eggs", 20}, {"bread-loaf", 30}, {"bread-roll", 10},
      {"bulb-glowing", 12}, {"bulb", 12}, {"camera", 15}, {"capacitors", 10}, {"card-jack", 9},
      {"card-jester", 9}, {"card-king", 9}, {"card-queen", 9}, {"carrot", 18},
      {"cash-register-old", 45}, {"cash-register", 40}, {"cheese", 15}, {"cherries", 6},
      {"chili-peppers", 12}, {"cocktail", 18}, {"coffee-maker", 35}, {"coffee-mug", 10},
      {"compass", 10}, {"crayfish", 15}, {"desk-lamp", 45}, {"diamond", 5}, {"die", 3},
      {"door-lock-2", 12}, {"door-lock", 12}, {"flute", 60}, {"fountain-pen", 14},
      {"french-horn", 50}, {"fried-egg", 12}, {"frying-pan", 40}, {"garlic", 6}, {"gem", 5},
      {"globe", 40}, {"gold-coins", 12}, {"grapes", 15}, {"guitar-acoustic", 100},
      {"guitar", 100}, {"film-projector", 40}, {"ink-pen", 14}, {"lemon", 8}, {"lobster", 30},
      {"magnet", 12}, {"mug-white", 10}, {"onion", 8}, {"orange", 8}, {"padlock-brass", 10},
      {"padlock-steel", 10}, {"padlock", 10}, {"pear", 10}, {"pencil", 18}, {"plums", 10},
      {"pocket-compass", 8}, {"pool-ball", 6}, {"rubber-duck", 10}, {"screws", 5},
      {"soda-can", 12}, {"strawberry", 4}, {"teacup", 10}, {"television-old", 45},
      {"television", 50}, {"ticket", 10}, {"tiffany-lamp", 50}, {"trombone", 70},
      {"trumpet", 50}, {"umbrella", 90}, {"violin", 60}, {"water-glass", 12}, {"yarn-2", 12},
      {"xylophone", 40}, {"record-player", 40}, {"place-setting", 40}, {"roast-platter", 40}};
  // Linear search for an exact stem match. When nothing matches, the placement spot picks a
  // fallback, and an unknown spot gets 30.
  for (const Entry& e : kSizes)
    if (stem == e.name) return e.cm;
  if (spot == "big") return 150.0f;
  if (spot == "floor") return 40.0f;
  if (spot == "water") return 60.0f;
  if (spot == "table") return 22.0f;
  return 30.0f;
}

}  // namespace

// Reads the manifest line by line. The first line is taken as a header. Each later line holds at
// least three tab-separated fields (file name, comma-separated tags, spot), and any further fields
// are ignored. Throws on an unreadable manifest, a short line, a failed PNG load, or when no
// sprite survives.
std::vector<Sprite> LoadSprites(const std::string& assetsDir) {
  std::string dir = assetsDir + "/sprites";
  std::ifstream man(dir + "/MANIFEST.tsv");
  if (!man) throw std::runtime_error("cannot open " + dir + "/MANIFEST.tsv");
  std::vector<Sprite> out;
  std::string line;
  bool header = true;
  while (std::getline(man, line)) {
    // Strips a CR so files with CRLF endings give the same fields and the empty-line test below
    // still works.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (header) { header = false; continue; }
    if (line.empty()) continue;
    std::vector<std::string> f = Split(line, '\t');
    // Because Split drops a trailing empty field, a line whose spot column is empty also counts as
    // short and throws.
    if (f.size() < 3) throw std::runtime_error("bad manifest line: " + line);
    Sprite sp;
    sp.name = f[0];
    sp.tags = Split(f[1], ',');
    sp.spot = f[2];
    std::string err;
    if (!LoadPngFile(dir + "/" + f[0], &sp.img, &err))
      throw std::runtime_error("sprite " + f[0] + ": " + err);
    int x0, y0, x1, y1;
    if (!OpaqueBounds(sp.img, 128, &x0, &y0, &x1, &y1)) continue;  // blank: never used
    // Cropping before Measure means the statistics, and the aspect ratio later used for sizing,
    // cover only the visible part of the sprite.
    sp.img = Cropped(sp.img, x0, y0, x1 - x0, y1 - y0);
    Measure(&sp);
    // The stem drops the last extension ("rose.png" gives "rose"); a name without a dot is kept
    // whole, since substr with npos takes the rest.
    sp.size = RealSize(sp.name.substr(0, sp.name.rfind('.')), sp.spot);
    // Sprites showing letters or numbers are never mirrored. These entries are prefixes of the
    // file name, so "card-" covers every card and "clock" covers "clock-black" and the other
    // "clock-" sprites.
    static const char* const kLettered[] = {"ticket", "slate", "abc-blocks", "clock", "alarm-clock",
                                            "wall-clock", "cash-register", "telephone", "pool-ball",
                                            "bible", "dartboard", "die", "card-", "notebook", "envelope"};
    for (const char* prefix : kLettered)
      sp.noMirror = sp.noMirror || sp.name.compare(0, std::string(prefix).size(), prefix) == 0;
    out.push_back(std::move(sp));
  }
  if (out.empty()) throw std::runtime_error("no sprites in " + dir);
  return out;
}

// Returns indices in manifest order. An empty spots list accepts any spot, an empty tags list
// accepts any tags, and otherwise one shared tag is enough.
std::vector<int> SpritesFor(const std::vector<Sprite>& sprites, const std::vector<std::string>& spots,
                            const std::vector<std::string>& tags) {
  std::vector<int> out;
  for (size_t i = 0; i < sprites.size(); ++i) {
    const Sprite& s = sprites[i];
    if (!spots.empty() && std::find(spots.begin(), spots.end(), s.spot) == spots.end()) continue;
    bool ok = tags.empty();
    for (const std::string& t : tags) ok = ok || s.HasTag(t);
    if (ok) out.push_back(int(i));
  }
  return out;
}

PreparedProp PrepareProp(const Prop& p, const std::vector<Sprite>& sprites) {
  PreparedProp pp;
  const Raster& src = sprites[size_t(p.sprite)].img;
  // Sizes round to whole pixels and never fall below 1, so p.w = 0.4 still gives a one-pixel-wide
  // image.
  int w = std::max(1, int(std::lround(p.w))), h = std::max(1, int(std::lround(p.h)));
  pp.img = Scaled(src, w, h);
  if (p.mirror) pp.img = MirroredX(pp.img);
  // Recolor runs only when hue or brightness differ from neutral; saturation is always passed as
  // 1.
  if (p.hue != 0.0f || p.brightness != 1.0f) Recolor(pp.img, p.hue, 1.0f, p.brightness);
  pp.x = int(std::lround(p.x));
  pp.y = int(std::lround(p.y));
  pp.bx0 = pp.x; pp.by0 = pp.y; pp.bx1 = pp.x + w; pp.by1 = pp.y + h;
  if (p.shadow == 0) return pp;

  // The shadow: the prop's silhouette, softened, offset down-right; floor props also get a
  // dark contact ellipse so they stand on the ground instead of floating.
  int blur = std::max(1, std::min(3, h / 25));
  // In PopulateSurfaces, shadow 2 is given to floor props and 1 to wall and shelf props; floor
  // shadows sit closer to the prop.
  int offX = p.shadow == 2 ? 3 : 4, offY = p.shadow == 2 ? 2 : 4;
  // The padding leaves room for the blur to spread, e.g. 11 pixels when blur is 3.
  int pad = blur * 3 + 2;
  // Floor shadows get cw extra rows under the feet for the contact ellipse, e.g. 10 for h = 100.
  int cw = p.shadow == 2 ? std::max(4, h / 10) : 0;
  // For w = 50, h = 100 and shadow 2, this gives 50 + 22 + 3 = 75 by 100 + 22 + 2 + 10 = 134.
  Raster m(w + 2 * pad + offX, h + 2 * pad + offY + cw);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t a = pp.img.At(x, y).a;
      if (p.shadow == 2 && y < h * 2 / 3) a = uint8_t(a / 3);  // tall props cast a faint upper shadow
      m.At(x + pad + offX, y + pad + offY) = Rgba(0, 0, 0, a);
    }
  // The ellipse is centred under the prop's base without the down-right offset, so it stays at the
  // feet while the silhouette falls aside. Its half-width is 0.48 w and its half-height is at
  // least 2.5.
  if (p.shadow == 2)
    FillEllipse(m, pad + w * 0.5f + 1.0f, pad + h - 1.0f, w * 0.48f, std::max(2.5f, cw * 0.8f),
                Rgba(0, 0, 0, 200));
  BoxBlur(m, blur);
  // Fading comes after the blur, so a blurred alpha of 200 ends at 84 for floor props and 76 for
  // others.
  for (Color& c : m.px) c.a = uint8_t(c.a * (p.shadow == 2 ? 0.42f : 0.38f));
  pp.shadow = std::move(m);
  // The shadow raster starts pad pixels left of and above the prop. Inside it the silhouette sits
  // at pad plus the offset, so on screen it lands offX, offY down-right.
  pp.sx = pp.x - pad;
  pp.sy = pp.y - pad;
  // The bounds grow to cover the shadow too, so RenderScene does not cull a prop whose shadow
  // alone reaches the clip rectangle.
  pp.bx0 = std::min(pp.bx0, pp.sx);
  pp.by0 = std::min(pp.by0, pp.sy);
  pp.bx1 = std::max(pp.bx1, pp.sx + pp.shadow.w);
  pp.by1 = std::max(pp.by1, pp.sy + pp.shadow.h);
  return pp;
}

namespace {
// Draws src at (x, y) only inside [cx0, cx1) by [cy0, cy1) by narrowing the source loop range, so
// no per-pixel test is needed. The caller must already have clipped that rectangle to dst; fully
// transparent pixels are skipped.
void DrawClipped(Raster& dst, const Raster& src, int x, int y, int cx0, int cy0, int cx1, int cy1) {
  int sx0 = std::max(0, cx0 - x), sy0 = std::max(0, cy0 - y);
  int sx1 = std::min(src.w, cx1 - x), sy1 = std::min(src.h, cy1 - y);
  for (int sy = sy0; sy < sy1; ++sy)
    for (int sx = sx0; sx < sx1; ++sx) {
      const Color& c = src.At(sx, sy);
      if (c.a) BlendPixel(dst.At(x + sx, y + sy), c);
    }
}
}  // namespace

// Builds a pointer list over prepared so both overloads share one renderer.
void RenderScene(const Scene& s, const std::vector<Prop>& props,
                 const std::vector<PreparedProp>& prepared, Raster* out, int cx0, int cy0,
                 int cx1, int cy1) {
  std::vector<const PreparedProp*> ptrs;
  for (const PreparedProp& pp : prepared) ptrs.push_back(&pp);
  RenderScene(s, props, ptrs, out, cx0, cy0, cx1, cy1);
}

// Redraws only the clip rectangle in four passes. It copies the background, draws props by
// ascending z (shadow first), applies light, tint and fog, then forces the result opaque. props
// and prepared are indexed in parallel; a null prepared entry draws nothing for its prop.
void RenderScene(const Scene& s, const std::vector<Prop>& props,
                 const std::vector<const PreparedProp*>& prepared, Raster* out, int cx0, int cy0,
                 int cx1, int cy1) {
  cx0 = std::max(0, cx0); cy0 = std::max(0, cy0);
  cx1 = std::min(s.w, cx1); cy1 = std::min(s.h, cy1);
  // The output is reallocated only when its size differs, so repeated calls with different
  // rectangles can fill one raster piece by piece.
  if (out->w != s.w || out->h != s.h) *out = Raster(s.w, s.h);
  for (int y = cy0; y < cy1; ++y)
    for (int x = cx0; x < cx1; ++x) out->At(x, y) = s.background.At(x, y);
  std::vector<size_t> order(props.size());
  std::iota(order.begin(), order.end(), size_t(0));
  // stable_sort keeps list order among props of equal z, so wall and shelf props, whose z is just
  // the surface's zBase, stack in the order they were added.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return props[a].z < props[b].z; });
  for (size_t i : order) {
    if (!prepared[i]) continue;
    const PreparedProp& pp = *prepared[i];
    // Uses the bounds from PrepareProp to skip props that lie wholly outside the clip rectangle.
    if (pp.bx1 <= cx0 || pp.bx0 >= cx1 || pp.by1 <= cy0 || pp.by0 >= cy1) continue;
    if (!pp.shadow.Empty()) DrawClipped(*out, pp.shadow, pp.sx, pp.sy, cx0, cy0, cx1, cy1);
    DrawClipped(*out, pp.img, pp.x, pp.y, cx0, cy0, cx1, cy1);
  }
  bool tint = s.lightTint != Rgb(255, 255, 255);
  for (int y = cy0; y < cy1; ++y)
    for (int x = cx0; x < cx1; ++x) {
      Color& c = out->At(x, y);
      // light and fogMap are read row-major with the scene width, so when non-empty they must hold
      // w * h entries.
      size_t i = size_t(y) * size_t(s.w) + size_t(x);
      if (!s.light.empty()) {
        float f = s.light[i];
        c = Shade(c, f);
      }
      if (tint) {
        // Integer tinting: red 200 under tint 128 becomes 200 * 128 / 255 = 100.
        c.r = uint8_t(c.r * s.lightTint.r / 255);
        c.g = uint8_t(c.g * s.lightTint.g / 255);
        c.b = uint8_t(c.b * s.lightTint.b / 255);
      }
      if (!s.fogMap.empty() && s.fog.a > 0) {
        // Fog strength is the map value scaled by the fog colour's alpha: a map value of 0.5 with
        // alpha 255 mixes halfway.
        float f = s.fogMap[i] * (s.fog.a / 255.0f);
        c = Mix(c, Rgb(s.fog.r, s.fog.g, s.fog.b), f);
      }
      c.a = 255;
    }
}

// Returns the intersection area divided by the smaller box's area. A 10x10 box at (0, 0) against a
// 20x20 box at (5, 5) overlaps 25 of 100, giving 0.25, and a small box wholly inside a large one
// gives 1.
float OverlapShare(const Box& a, const Box& b) {
  float ix = std::min(a.x1, b.x1) - std::max(a.x0, b.x0);
  float iy = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
  if (ix <= 0 || iy <= 0) return 0.0f;
  float aa = (a.x1 - a.x0) * (a.y1 - a.y0), ab = (b.x1 - b.x0) * (b.y1 - b.y0);
  // The floor of 1 keeps a zero-area box from dividing by zero.
  return ix * iy / std::max(1.0f, std::min(aa, ab));
}

// Appends props to every surface in turn, seeding the used-sprite and box lists with the scene's
// existing props so new ones avoid repeating or covering them. Rng is drawn in a fixed order, so
// equal seeds give equal scenes.
void PopulateSurfaces(Scene* s, const std::vector<Sprite>& sprites, const std::string& theme,
                      const std::vector<std::string>& extra, Rng& rng) {
  std::vector<int> used;
  std::vector<Box> boxes;
  for (const Prop& p : s->props) {
    used.push_back(p.sprite);
    boxes.push_back({p.x, p.y, p.x + p.w, p.y + p.h});
  }
  // Picks a sprite for the given spots: themed sprites carry the theme tag, others one of the
  // extra tags (or any tag when extra is empty). Unused sprites are preferred; from the eleventh
  // try on, repeats are accepted. Returns -1 when the chosen pool is empty.
  auto pickFrom = [&](const std::vector<std::string>& spots) -> int {
    std::vector<int> themed = SpritesFor(sprites, spots, {theme});
    std::vector<int> other = SpritesFor(sprites, spots, extra);
    for (int attempt = 0; attempt < 12; ++attempt) {
      // With both pools filled, the themed one wins 72% of the time; when one is empty, the other
      // is always used.
      const std::vector<int>& pool = (!themed.empty() && (other.empty() || rng.Chance(0.72f))) ? themed : other;
      if (pool.empty()) return -1;
      int c = rng.Pick(pool);
      if (std::find(used.begin(), used.end(), c) == used.end() || attempt > 9) return c;
    }
    return -1;
  };

  for (const Surface& sf : s->surfaces) {
    std::vector<std::string> spots;
    switch (sf.kind) {
      // Only floors at least 90 tall accept "big" sprites as well.
      case Surface::kFloor: spots = sf.maxH >= 90 ? std::vector<std::string>{"floor", "big"}
                                                  : std::vector<std::string>{"floor"}; break;
      case Surface::kShelf: spots = {"table"}; break;
      case Surface::kWall: spots = {"wall"}; break;
      case Surface::kSky: spots = {"sky"}; break;
      case Surface::kWater: spots = {"water"}; break;
    }
    int placed = 0;
    // A random start of up to 10 pixels keeps rows of shelf props from all lining up at the edge.
    float cursor = sf.x0 + rng.Range(0.0f, 10.0f);
    // Up to six tries per wanted prop, so wanted = 3 allows 18 tries before the surface is left
    // short.
    for (int attempt = 0; attempt < sf.wanted * 6 && placed < sf.wanted; ++attempt) {
      int sp = pickFrom(spots);
      if (sp < 0) break;
      const Raster& img = sprites[size_t(sp)].img;
      float aspect = float(img.w) / float(img.h);
      float h = rng.Range(sf.minH, sf.maxH);
      // Big sprites take the upper part of the height range: minH 20 and maxH 120 give 90..120.
      if (sprites[size_t(sp)].spot == "big") h = rng.Range(std::max(sf.minH, sf.maxH * 0.75f), sf.maxH);
      float bottom = sf.y0;
      if (sf.kind == Surface::kFloor || sf.kind == Surface::kWater) {
        bottom = rng.Range(sf.y0, sf.y1);
        // depth runs from 0 at the far edge y0 to 1 at y1, so the scale runs 0.75..1.10; a prop
        // halfway down gets 0.925. A band of zero height counts as nearest.
        float depth = sf.y1 > sf.y0 ? (bottom - sf.y0) / (sf.y1 - sf.y0) : 1.0f;
        h *= 0.75f + 0.35f * depth;  // nearer props are larger
      }
      float w = h * aspect;
      // Width is capped at 70 on shelves, 80 on walls and 120 elsewhere, and never wider than the
      // surface, keeping the aspect ratio.
      float maxW = std::min(sf.x1 - sf.x0, sf.kind == Surface::kShelf ? 70.0f : (sf.kind == Surface::kWall ? 80.0f : 120.0f));
      if (w > maxW) { w = maxW; h = w / aspect; }
      float x, y;
      if (sf.kind == Surface::kShelf) {
        x = cursor;
        if (x + w > sf.x1) {
          // Shrink to the room left on the shelf, unless that makes the prop too small.
          float room = sf.x1 - x;
          // With under 14 pixels left, or a prop that would fall below 60% of minH, the shelf
          // stops filling once anything is on it or the tries pass three per wanted prop.
          // Otherwise the next try, with the cursor unchanged, may draw a narrower sprite.
          if (room < 14.0f || room / aspect < sf.minH * 0.6f) {
            if (placed > 0 || attempt > sf.wanted * 3) break;
            continue;
          }
          w = room;
          h = w / aspect;
        }
        // Shelf props stand on the shelf line y0.
        y = sf.y0 - h;
        // Each shelf prop moves the cursor past itself plus a gap of 3 to 14 pixels.
        cursor = x + w + rng.Range(3.0f, 14.0f);
      } else if (sf.kind == Surface::kWall || sf.kind == Surface::kSky) {
        if (sf.y1 - sf.y0 < h) { h = sf.y1 - sf.y0; w = h * aspect; }
        // The max keeps the range valid when the prop is wider than the surface, pinning it to x0.
        x = rng.Range(sf.x0, std::max(sf.x0, sf.x1 - w));
        y = rng.Range(sf.y0, std::max(sf.y0, sf.y1 - h));
      } else {
        x = rng.Range(sf.x0, std::max(sf.x0, sf.x1 - w));
        y = bottom - h;
      }
      Box b{x, y, x + w, y + h};
      bool clash = false;
      // Floors allow 35% overlap, since props at different depths may stand in front of each
      // other; other surfaces allow 5%. Boxes from every surface and from earlier props all count.
      for (const Box& o : boxes) clash = clash || OverlapShare(b, o) > (sf.kind == Surface::kFloor ? 0.35f : 0.05f);
      if (clash) continue;
      Prop p;
      p.sprite = sp;
      p.x = x; p.y = y; p.w = w; p.h = h;
      // Only clearly asymmetric sprites without lettering are mirrored, and then 40% of the time.
      p.mirror = sprites[size_t(sp)].asymmetry > 0.2f && !sprites[size_t(sp)].noMirror && rng.Chance(0.4f);
      // Sky and water props cast no shadow, floor props shadow 2, and wall and shelf props shadow
      // 1.
      p.shadow = sf.kind == Surface::kSky ? 0 : (sf.kind == Surface::kFloor ? 2 : 1);
      if (sf.kind == Surface::kWater) p.shadow = 0;
      // Floor and water props sort by their bottom edge, so nearer props draw over farther ones;
      // others use zBase alone.
      p.z = sf.zBase + (sf.kind == Surface::kFloor || sf.kind == Surface::kWater ? y + h : 0.0f);
      s->props.push_back(p);
      used.push_back(sp);
      boxes.push_back(b);
      ++placed;
    }
  }
}

}  // namespace mediagen
