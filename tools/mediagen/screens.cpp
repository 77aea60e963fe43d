// GENERATOR-INTERNAL: the screens other than the pictures and places: background, button,
// title screen, the uncle's letter, the two maps, the mark and hint strips, the splash and
// the logo (disk files), and the font.
//
// Palette images are drawn without pure black: once the game has opened its window it loads
// images "masked", and pure black pixels of an image without alpha would turn transparent.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "map_layout.h"
#include "mediagen.h"
#include "raster.h"
#include "text_render.h"

namespace mediagen {
namespace {

// Renders the game's fixed screens and writes them as PNG files: the backdrop, the button, the
// title screen, the letter, two maps, two animation strips, the splash and the logo. It also
// copies a font file into the game data. GenerateScreens is the only entry point. It opens the
// drawing font once and hands it to each Make function, which builds its own Raster with the
// shared helpers (parchment, burnt edges, centred text, the emblem) and writes it through
// WritePalette, WriteRgba or WriteFile. Random placement uses Rng objects and noise calls with
// fixed seeds, so reordering the rng calls inside a function moves everything drawn after them.
// The second map is a copy of the first, with marks added only inside the record boxes that
// MapRecords supplies.
constexpr float kPi = 3.14159265358979f;

// Outline colour shared by the map helpers (Building, SmallHouse, the tracks' flags, the compass)
// so the whole map reads as drawn with one pen.
const Color kInk = Rgb(74, 52, 34);          // map and letter drawing ink
// Used for the footsteps, the place rings, the flags and the compass's north point, so everything
// the walk adds stands out from kInk.
const Color kRedInk = Rgb(172, 34, 28);      // the walk drawn on the map
const Color kParchment = Rgb(236, 221, 186);

// The rounded face draws the artwork; the game's own texts use a narrow face so that its
// longest lines fit the frame.
std::string FontPath(const Paths& paths) { return paths.assets + "/font/Quicksand-Bold.ttf"; }
// This file is only copied byte for byte into the data folder by GenerateScreens; none of the
// artwork here is drawn with it.
std::string GameFontPath(const Paths& paths) { return paths.assets + "/font/PTN77F.ttf"; }

// Loads the whole file as raw bytes and throws if it cannot be opened; an empty file yields an
// empty vector.
std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  // The extra parentheses around the first iterator keep the line from being parsed as a function
  // declaration.
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Encodes r as a palette PNG and stores it under rel. An empty encoder result is treated as
// failure and throws, so no empty file is ever written through this path.
void WritePalette(const Paths& paths, const std::string& rel, const Raster& r, bool dither = true) {
  PaletteOptions opt;
  opt.dither = dither;
  std::vector<uint8_t> png = EncodePalettePng(r, opt);
  if (png.empty()) throw std::runtime_error("cannot encode " + rel);
  WriteFile(paths, rel, png);
}

// Used for the images that need real alpha (button, mark and hint strips, logo); like
// WritePalette, it throws on an empty encoding.
void WriteRgba(const Paths& paths, const std::string& rel, const Raster& r) {
  std::vector<uint8_t> png = EncodeRgbaPng(r);
  if (png.empty()) throw std::runtime_error("cannot encode " + rel);
  WriteFile(paths, rel, png);
}

// Text centred on cx with its line top at y, optionally outlined and shadowed.
void DrawText(Raster& dst, TextFont& font, const std::string& text, int px, float cx, float y, Color color,
              int outline = 0, Color outlineColor = Rgb(40, 28, 16), Color shadow = Color{}) {
  // The glyphs are rendered once at full colour; x centres the raster on cx, so a 300 px wide
  // render with cx 400 starts at x 250.
  Raster t = font.Render(text, px, color);
  int x = int(std::lround(cx - t.w * 0.5f)), yy = int(std::lround(y));
  // The shadow pass runs only when the shadow colour has non-zero alpha, so the default argument
  // gives plain text.
  if (shadow.a) {
    // room around the glyphs so the blur fades out inside the raster
    int blur = std::max(1, px / 20), pad = 4 * blur;
    // The shadow is rendered with padding so the blur has room, then thickened by px/24. For px
    // 124 that gives blur 6, pad 24 and an outline of 5.
    Raster s = Outline(font.Render(text, px, color, pad), std::max(1, px / 24), shadow);
    BoxBlur(s, blur);
    // The padded shadow raster is centred over the text raster, then pushed down-right by px/24
    // and px/20; for px 124 that is 5 px right and 6 px down.
    Draw(dst, s, x - s.w / 2 + t.w / 2 + px / 24, yy - s.h / 2 + t.h / 2 + px / 20);
  }
  if (outline > 0) {
    // The outline raster grows by outline pixels on every side, so it is drawn that far up and
    // left to sit under the glyphs.
    Raster o = Outline(t, outline, outlineColor);
    Draw(dst, o, x - outline, yy - outline);
  }
  // The glyphs go last so that neither the outline nor the shadow covers them.
  Draw(dst, t, x, yy);
}

// Paper: a warm base with cloudy stains and fine fibres.
void PaintParchment(Raster& r, uint32_t seed, Color base, float stains) {
  for (int y = 0; y < r.h; ++y)
    for (int x = 0; x < r.w; ++x) {
      // Low-frequency noise on a 160 px scale gives broad stains; the stains argument sets how far
      // they move the brightness.
      float cloud = Fbm(seed, x / 160.0f, y / 160.0f, 4) - 0.5f;
      // The integer y/3 makes each hash value repeat over three rows, which gives short vertical
      // fibre strokes.
      float fibre = HashNoise(seed + 1, x, y / 3) - 0.5f;
      // The brightness factor sits around 1; for example cloud +0.1 with stains 0.16 and fibre
      // +0.2 gives 1 + 0.016 + 0.007 = 1.023.
      float f = 1.0f + cloud * stains + fibre * 0.035f;
      r.At(x, y) = Shade(base, f);
    }
}

// Darkens towards the edges like old paper.
void BurnEdges(Raster& r, float width, float strength, uint32_t seed) {
  for (int y = 0; y < r.h; ++y)
    for (int x = 0; x < r.w; ++x) {
      // d is the distance in pixels to the nearest raster edge, so corners get the smallest
      // values.
      float d = float(std::min(std::min(x, r.w - 1 - x), std::min(y, r.h - 1 - y)));
      // Noise shifts the burn front by up to a fraction of width, which makes the dark border
      // ragged instead of a straight band.
      float wobble = (Fbm(seed, x / 40.0f, y / 40.0f, 3) - 0.5f) * width * 0.6f;
      // t falls from 1 at the edge to 0 at width pixels in. With width 70 and no wobble, d 35
      // gives t 0.5.
      float t = std::clamp(1.0f - (d + wobble) / width, 0.0f, 1.0f);
      // Squaring t keeps the darkening gentle inward. In the example above, strength 0.28 gives a
      // factor of 1 - 0.28 * 0.25 = 0.93, while the very edge gets 0.72.
      if (t > 0) r.At(x, y) = Shade(r.At(x, y), 1.0f - strength * t * t);
    }
}

// Builds an n-point polygon of an ellipse with radii rx, ry, turned by angle radians around its
// centre; the footsteps use it for the ball and the heel.
std::vector<Pt> RotatedEllipse(float cx, float cy, float rx, float ry, float angle, int n = 24) {
  std::vector<Pt> pts;
  float c = std::cos(angle), s = std::sin(angle);
  for (int i = 0; i < n; ++i) {
    float a = 2 * kPi * float(i) / float(n);
    float x = rx * std::cos(a), y = ry * std::sin(a);
    pts.push_back({cx + x * c - y * s, cy + x * s + y * c});
  }
  return pts;
}

// ---- the emblem: a magnifying glass over a little picture ------------------------------

void DrawEmblem(Raster& r, float cx, float cy, float size) {
  // The lens radius is 0.34 of size and its centre sits 0.08 size up and left of (cx, cy), leaving
  // the lower right for the handle. For size 92 the radius is about 31 px.
  float rad = size * 0.34f;
  float gx = cx - size * 0.08f, gy = cy - size * 0.08f;
  // handle
  float hx0 = gx + rad * 0.72f, hy0 = gy + rad * 0.72f;
  // The handle goes first so the lens covers its inner end; the thinner, lighter second line is
  // its highlight.
  DrawLine(r, hx0, hy0, cx + size * 0.46f, cy + size * 0.46f, size * 0.13f, Rgb(92, 52, 24));
  DrawLine(r, hx0 + size * 0.06f, hy0 + size * 0.06f, cx + size * 0.44f, cy + size * 0.44f, size * 0.05f,
           Rgb(150, 96, 50));
  // lens with a view of hills and a sun
  FillCircle(r, gx, gy, rad, Rgb(170, 214, 232));
  // A sun in the upper right of the lens, drawn before the hills so the ridge can pass in front of
  // it.
  FillCircle(r, gx + rad * 0.35f, gy - rad * 0.25f, rad * 0.22f, Rgb(255, 222, 120));
  std::vector<Pt> hill;
  // The ridge has 21 points across the lens diameter, with 1.5 sine periods giving a rise and a
  // dip.
  for (int i = 0; i <= 20; ++i) {
    float a = float(i) / 20.0f;
    float x = gx - rad + 2 * rad * a;
    hill.push_back({x, gy + rad * (0.25f - 0.18f * std::sin(a * kPi * 1.5f))});
  }
  // These two corners close the hill polygon along the bottom of the lens's bounding square.
  hill.push_back({gx + rad, gy + rad});
  hill.push_back({gx - rad, gy + rad});
  // The hills go into a scratch raster of the same size, so the coordinates match. Only the pixels
  // inside the lens circle are copied across, which clips the hills to the glass.
  Raster lens(r.w, r.h);
  FillPolygon(lens, hill, Rgb(110, 160, 90));
  for (int y = int(gy - rad); y <= int(gy + rad); ++y)
    for (int x = int(gx - rad); x <= int(gx + rad); ++x) {
      if (!r.Inside(x, y)) continue;
      float dx = x + 0.5f - gx, dy = y + 0.5f - gy;
      float d = std::sqrt(dx * dx + dy * dy);
      // The 0.5 px inset leaves the copied area just short of the rim, and the rim strokes below
      // cover the boundary.
      if (d < rad - 0.5f) BlendPixel(r.At(x, y), lens.At(x, y));
    }
  // glint and rim
  StrokeEllipse(r, gx - rad * 0.25f, gy - rad * 0.25f, rad * 0.55f, rad * 0.55f, rad * 0.08f, Rgba(255, 255, 255, 110));
  // The gold rim is drawn after the clipped hills so it hides their cut edge; the thin darker ring
  // just outside it gives the rim a border.
  StrokeEllipse(r, gx, gy, rad, rad, size * 0.09f, Rgb(196, 146, 52));
  StrokeEllipse(r, gx, gy, rad + size * 0.045f, rad + size * 0.045f, size * 0.02f, Rgb(110, 70, 24));
}

// ---- background and button -------------------------------------------------------------

void MakeBackground(const Paths& paths) {
  // The plain parchment backdrop used behind the game's screens, at 800 by 600.
  Raster r(800, 600);
  PaintParchment(r, 101, kParchment, 0.16f);
  // The edge darkening runs after the paper so it shades the stained colours. Each paint call has
  // its own seed, so changing one leaves the other unchanged.
  BurnEdges(r, 70, 0.28f, 102);
  // Two translucent frames 5 px apart, drawn last so the burn does not dim them.
  StrokeRect(r, 10, 10, 790, 590, 2.0f, Rgba(120, 84, 44, 150));
  StrokeRect(r, 15, 15, 785, 585, 1.0f, Rgba(120, 84, 44, 110));
  WritePalette(paths, "data/screens/background.png", r);
}

void MakeButton(const Paths& paths) {
  // 200 by 50 button; the face gradient runs from light at the top to darker at the bottom row
  // (y/49 reaches 1 at y 49).
  Raster r(200, 50);
  // Light face so the brown label reads well; the grey highlight tint halves it visibly.
  ShadeRect(r, 0, 0, 200, 50, [](int, int y) { return Mix(Rgb(252, 238, 200), Rgb(226, 196, 132), y / 49.0f); });
  Raster face(200, 50);
  FillRoundRect(face, 0.5f, 0.5f, 199.5f, 49.5f, 12, Rgb(255, 255, 255));
  // Only the alpha of the rounded shape is copied into the gradient, which cuts the corners to
  // transparency while keeping the gradient colours.
  for (size_t i = 0; i < r.px.size(); ++i) r.px[i].a = face.px[i].a;
  // rim and a soft shine along the top
  Raster rim(200, 50);
  FillRoundRect(rim, 0.5f, 0.5f, 199.5f, 49.5f, 12, Rgb(140, 98, 40));
  Raster inner(200, 50);
  FillRoundRect(inner, 3.0f, 3.0f, 197.0f, 47.0f, 10, Rgb(255, 255, 255));
  for (size_t i = 0; i < r.px.size(); ++i) {
    // The ring weight is the rim's coverage minus the inner shape's: about 1 in the 3 px border, 0
    // inside and also 0 outside, where both are empty.
    float ring = std::max(0.0f, rim.px[i].a / 255.0f - inner.px[i].a / 255.0f);
    Color c = r.px[i];
    BlendPixel(c, rim.px[i], ring);
    // The alpha is put back from the face, so the rim blend leaves the button's outline as it was
    // set above.
    c.a = r.px[i].a;
    r.px[i] = c;
  }
  // A translucent white rounded bar near the top acts as the shine; it is drawn after the rim so
  // it lies over the face.
  FillRoundRect(r, 8, 5, 192, 16, 6, Rgba(255, 255, 255, 70));
  WriteRgba(paths, "data/screens/button.png", r);
}

// ---- title screen ----------------------------------------------------------------------

// Rolling hills: a ridge line from noise, filled below.
void FillHills(Raster& r, uint32_t seed, float baseY, float amplitude, float scale, Color c) {
  // Samples the ridge every 5 px from 10 px left of the raster to 10 px past its right edge, so
  // the polygon covers the full width.
  std::vector<Pt> pts;
  for (int x = -10; x <= r.w + 10; x += 5)
    pts.push_back({float(x), baseY - amplitude * Fbm(seed, x / scale, 0.5f, 3)});
  // Two corners below the bottom edge close the polygon, so everything under the ridge is filled.
  pts.push_back({float(r.w + 10), float(r.h + 10)});
  pts.push_back({-10.0f, float(r.h + 10)});
  FillPolygon(r, pts, c);
}

// A house of width w and height h standing on ground at x, with a triangular roof overhanging 3 px
// on each side.
void DrawHouse(Raster& r, float x, float ground, float w, float h, Color wall, Color roof, Rng& rng, bool lit) {
  FillRect(r, x, ground - h, x + w, ground, wall);
  FillPolygon(r, {{x - 3, ground - h}, {x + w * 0.5f, ground - h - w * 0.55f}, {x + w + 3, ground - h}}, roof);
  // The window grid has one window per 16 px of height and per 14 px of width, at least one each;
  // w 20 and h 30 give a single window.
  int rows = std::max(1, int(h / 16)), cols = std::max(1, int(w / 14));
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < cols; ++i) {
      float wx = x + (i + 0.5f) * w / cols - 3, wy = ground - h + 6 + j * 16;
      // The rng is asked only for lit houses because of short-circuiting, so switching lit changes
      // every random value drawn after this call.
      bool on = lit && rng.Chance(0.55f);
      FillRect(r, wx, wy, wx + 6, wy + 7, on ? Rgb(255, 214, 120) : Shade(wall, 0.8f));
    }
}

void MakeTitleScreen(const Paths& paths, TextFont& font) {
  // The title screen is drawn back to front: sky, glow, clouds, far hill with the town, middle
  // hill with trees, near hill, fireflies, stars, then the emblem and the name.
  Raster r(800, 600);
  // evening sky, mid-toned at the top where the scores (black) and the greeting (gold with a
  // black outline) are written, so that both read well
  ShadeRect(r, 0, 0, 800, 600, [](int x, int y) {
    // The sky blends between two colour pairs that meet at 55% of the height, with faint noise on
    // top.
    float t = y / 600.0f;
    Color c = t < 0.55f ? Mix(Rgb(232, 184, 146), Rgb(250, 212, 156), t / 0.55f)
                        : Mix(Rgb(250, 212, 156), Rgb(226, 150, 110), (t - 0.55f) / 0.45f);
    return Shade(c, 1.0f + 0.03f * (Fbm(7, x / 90.0f, y / 50.0f, 3) - 0.5f));
  });
  // A warm radial glow centred below the name lights the middle of the scene.
  FillRadialGradient(r, 400, 360, 260, Rgba(255, 246, 210, 170), Rgba(255, 246, 210, 0));
  // clouds
  Rng rng(2024, 3);
  for (int i = 0; i < 9; ++i) {
    // Nine cloud banks, each made of five translucent ellipses spread across its width w and
    // jittered 6 px up or down.
    float cx = rng.Range(20, 780), cy = rng.Range(130, 330), w = rng.Range(60, 140);
    for (int k = 0; k < 5; ++k) {
      float ry = rng.Range(9, 17), rx = w * rng.Range(0.25f, 0.45f), y = cy + rng.Range(-6, 6);
      FillEllipse(r, cx + rng.Range(-w * 0.5f, w * 0.5f), y, rx, ry, Rgba(255, 250, 240, 60));
    }
  }
  // The far hill: seed 11, base 420, amplitude 70, scale 260. The town below repeats these numbers
  // to find its ground.
  FillHills(r, 11, 420, 70, 260, Rgb(196, 150, 140));
  // the town on the far hill
  for (int i = 0; i < 26; ++i) {
    // Twenty-six houses spaced 29 px apart from x 30 with 6 px of jitter, reaching to about x 755.
    float x = 30 + i * 29 + rng.Range(-6, 6);
    // The ground height recomputes the far ridge from the same seed, base, amplitude and scale,
    // sunk 8 px so the houses sit in the slope. If FillHills' arguments change, these must follow.
    float ground = 420 - 70 * Fbm(11, x / 260.0f, 0.5f, 3) + 8;
    float h = rng.Range(14, 34);
    DrawHouse(r, x, ground, rng.Range(16, 26), h, Rgb(150, 112, 118), Rgb(122, 88, 98), rng, true);
  }
  // church spire and the uncle's mansion
  FillRect(r, 38, 318, 52, 380, Rgb(138, 100, 108));
  // The spire roof over the rectangle drawn just before it, at the left end of the far hill.
  FillPolygon(r, {{34, 318}, {45, 276}, {56, 318}}, Rgb(118, 84, 96));
  // The middle hill is drawn after the town, so it covers the lower parts of the nearer houses.
  FillHills(r, 12, 470, 55, 200, Rgb(150, 110, 112));
  // The mansion stands alone on the middle hill, larger than the town houses.
  DrawHouse(r, 640, 440, 90, 52, Rgb(120, 86, 92), Rgb(96, 66, 76), rng, true);
  // trees along the middle hills
  for (int i = 0; i < 22; ++i) {
    float x = rng.Range(0, 800);
    // The trees find the middle ridge the same way, reusing seed 12, base 470, amplitude 55 and
    // scale 200, and are sunk 6 px.
    float ground = 470 - 55 * Fbm(12, x / 200.0f, 0.5f, 3) + 6;
    float s = rng.Range(10, 18);
    FillRect(r, x - 1.5f, ground - s * 0.5f, x + 1.5f, ground + 2, Rgb(120, 84, 90));
    FillCircle(r, x, ground - s * 0.8f, s * 0.5f, Rgb(128, 92, 98));
  }
  // The near hill covers the foot of the middle hill's trees; the fireflies after it lie in its
  // band, y 520 to 595.
  FillHills(r, 13, 530, 40, 150, Rgb(112, 80, 86));
  // fireflies over the near hill
  for (int i = 0; i < 40; ++i) {
    // Each firefly is a soft glow of radius 5 with a small bright core.
    float x = rng.Range(10, 790), y = rng.Range(520, 595);
    FillRadialGradient(r, x, y, 5, Rgba(255, 230, 140, 140), Rgba(255, 230, 140, 0));
    FillCircle(r, x, y, 1.2f, Rgb(255, 240, 190));
  }
  // a sprinkle of evening stars in the upper sky
  for (int i = 0; i < 30; ++i) {
    // The stars are kept to a band around the name, x 210 to 590 and y 118 to 200, and are drawn
    // before the emblem and text so these cover them.
    float x = rng.Range(210, 590), y = rng.Range(118, 200);
    FillCircle(r, x, y, rng.Range(0.8f, 1.6f), Rgba(255, 255, 255, 150));
  }
  // the name
  DrawEmblem(r, 400, 166, 92);
  // A gold name with a 4 px brown outline and a soft translucent shadow; at 124 px the shadow
  // offset is 5 px right and 6 px down.
  DrawText(r, font, "Quorvane", 124, 400, 176, Rgb(236, 176, 58), 4, Rgb(88, 50, 16), Rgba(60, 30, 10, 120));
  // Outline 0 and an empty shadow colour give plain text for the subtitle.
  DrawText(r, font, "A PICTURE-PUZZLE ADVENTURE", 26, 400, 322, Rgb(110, 62, 24), 0, Color{}, Color{});
  WritePalette(paths, "data/screens/titlescreen.png", r);
}

// ---- the uncle's letter ------------------------------------------------------------------

// Paragraphs of the uncle's letter, wrapped to the sheet when drawn.
const char* const kLetter[] = {
    "My dear child,",
    "if you are reading this, I am long gone, and I could tell no one where to. For many "
    "years I worked on a machine that opens a way through time. It is hidden where nobody "
    "would ever look for it.",
    "I left you a trail. In every place that we loved, a clue is waiting in the pictures. "
    "Look closely, find what has changed, put the pieces back where they belong, and the "
    "letters will tell you where to go next.",
    "Follow the clues to the very end. The last one is the code that wakes the machine.",
};

// Greedy word wrap: words are added to the line until the next one would make it wider than width.
// A single word wider than width still gets its own line, because a break needs a non-empty line.
// An empty text yields no lines.
std::vector<std::string> WrapText(TextFont& font, const std::string& text, int px, int width) {
  std::vector<std::string> lines;
  std::string line, word;
  size_t i = 0;
  // The loop runs one step past the last character so the final word is flushed as if a space
  // followed it.
  while (i <= text.size()) {
    if (i == text.size() || text[i] == ' ') {
      std::string candidate = line.empty() ? word : line + " " + word;
      // Measuring the whole candidate line, not the word alone, keeps the font's spacing between
      // words in the width test.
      if (!line.empty() && font.Width(candidate, px) > width) {
        lines.push_back(line);
        line = word;
      } else {
        line = candidate;
      }
      word.clear();
    } else {
      word += text[i];
    }
    ++i;
  }
  // The last partial line is added here, since the loop pushes a line only when the next word
  // overflows.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

void MakeLetter(const Paths& paths, TextFont& font) {
  // The raster starts transparent, and the palette encoder is asked to keep that transparency
  // below.
  Raster r(800, 600);  // transparent around the sheet
  // The sheet's rectangle; the aging pass measures the distance to these same edges.
  const float x0 = 112, y0 = 26, x1 = 688, y1 = 578;
  // deckled edge: the outline wobbles a little
  std::vector<Pt> edge;
  // The wobble is a fixed hash of the point index, so the deckled outline comes out the same on
  // every run.
  auto wobble = [](int i) { return (HashNoise(505, i, 0) - 0.5f) * 3.0f; };
  int n = 0;
  // Points every 6 px clockwise around the four sides. The shared counter n gives each point its
  // own wobble, even at the corners.
  for (float x = x0; x < x1; x += 6) edge.push_back({x, y0 + wobble(n++)});
  for (float y = y0; y < y1; y += 6) edge.push_back({x1 + wobble(n++), y});
  for (float x = x1; x > x0; x -= 6) edge.push_back({x, y1 + wobble(n++)});
  for (float y = y1; y > y0; y -= 6) edge.push_back({x0 + wobble(n++), y});
  // a hard shadow to the lower right: the sheet lies on top of the scene
  std::vector<Pt> shadow = edge;
  // The shadow is the same outline shifted 6 px right and down. It is filled first, so the sheet
  // covers all of it except the lower-right strip.
  for (Pt& p : shadow) p.x += 6, p.y += 6;
  FillPolygon(r, shadow, Rgb(58, 44, 36));
  Raster paper(800, 600);
  PaintParchment(paper, 506, Rgb(240, 228, 196), 0.18f);
  // The sheet is filled by sampling a full-size parchment raster at the same coordinates, which
  // clips the paper to the wobbly outline.
  ShadePolygon(r, edge, [&](int x, int y) { return paper.At(x, y); });
  // age: darker towards the sheet's edges, a fold across the middle
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      Color& c = r.At(x, y);
      // Only painted pixels are aged; the transparent surround stays untouched.
      if (c.a == 0) continue;
      // Shadow pixels outside the sheet rectangle get a negative d, so t clamps to 1 and they take
      // the full 0.22 darkening.
      float d = std::min(std::min(x - x0, x1 - x), std::min(y - y0, y1 - y));
      float t = std::clamp(1.0f - d / 40.0f, 0.0f, 1.0f);
      float fold = std::fabs(y - 302.0f);
      // A horizontal crease at y 302: within 1.5 px it darkens by 0.08, and from 1.5 to 3.5 px it
      // brightens by 0.04 to give the fold a lit edge.
      float f = 1.0f - 0.22f * t * t - (fold < 1.5f ? 0.08f : 0.0f) + (fold >= 1.5f && fold < 3.5f ? 0.04f : 0.0f);
      Color shaded = Shade(c, f);
      // The shading is applied to the colour only; the pixel's original alpha is kept.
      shaded.a = c.a;
      c = shaded;
    }
  const Color ink = Rgb(44, 48, 96);
  float y = 56;
  for (const char* paragraph : kLetter) {
    // Lines start at x 152 and wrap at 494 px, so the text ends by x 646, inside the sheet's right
    // edge at 688.
    for (const std::string& line : WrapText(font, paragraph, 22, 494)) {
      Raster t = font.Render(line, 22, ink);
      Draw(r, t, 152, int(y));
      // The line pitch is 28 px for 22 px text, with 12 px more between paragraphs.
      y += 28;
    }
    y += 12;
  }
  // The closing lines follow the last paragraph, indented to the right half of the sheet, with the
  // name larger at 34 px.
  Raster sign = font.Render("With all my love,", 22, ink);
  Draw(r, sign, 384, int(y + 6));
  Raster name = font.Render("your uncle", 34, ink);
  Draw(r, name, 414, int(y + 34));
  // wax seal
  FillCircle(r, 214, 520, 27, Rgb(150, 30, 34));
  StrokeEllipse(r, 214, 520, 19, 19, 2.5f, Rgb(112, 18, 24));
  DrawText(r, font, "Q", 26, 214, 503, Rgb(196, 70, 66));
  PaletteOptions opt;
  opt.dither = true;
  // Transparent output lets the game draw the sheet over another screen; the shadow stays opaque.
  opt.transparent = true;
  WriteFile(paths, "data/screens/letter.png", EncodePalettePng(r, opt));
}

// ---- the map ---------------------------------------------------------------------------

bool Overlaps(float x0, float y0, float x1, float y1, const MapBox& b, float margin) {
  // A strict overlap test between a rectangle and a box grown by margin on each side. Equal x0 and
  // x1 (or y0 and y1) turn it into a point test, which the track dots use.
  return x0 < b.x2 + margin && b.x1 - margin < x1 && y0 < b.y2 + margin && b.y1 - margin < y1;
}

// Keeps scenery off the places, the walk and each other.
struct Occupancy {
  // Everything already claimed on the map: record boxes, the first place's box, track segments,
  // the compass area and every scenery item placed so far.
  std::vector<MapBox> boxes;
  // Returns false as soon as any claimed box, grown by margin, overlaps the candidate rectangle.
  bool Free(float x0, float y0, float x1, float y1, float margin) const {
    for (const MapBox& b : boxes)
      if (Overlaps(x0, y0, x1, y1, b, margin)) return false;
    return true;
  }
  void Add(float x0, float y0, float x1, float y1) {
    // Floors the low corner and ceils the high corner, so the stored integer box always contains
    // the float rectangle.
    boxes.push_back({int(std::floor(x0)), int(std::floor(y0)), int(std::ceil(x1)), int(std::ceil(y1))});
  }
};

// The dotted track of each leg, between the places' marks.
std::vector<std::vector<Pt>> WalkTracks() {
  // Returns one polyline per leg, starting at the leg's place box centre and passing through the
  // centres of that leg's five records.
  std::vector<std::vector<Pt>> tracks;
  const auto& rec = MapRecords();
  const auto& places = MapPlaces();
  // There are 19 legs with 5 records each, so this reads records 0 to 94 and places 0 to 18; the
  // layout tables must be at least that long.
  for (int leg = 0; leg < 19; ++leg) {
    std::vector<Pt> t;
    const MapBox& from = places[size_t(leg)].box;
    // Each leg starts at the centre of its own place's box, places[leg].
    t.push_back({from.Cx(), from.Cy()});
    // The first four records of a leg follow in order. The fifth is added on the next line, so
    // each track has six points.
    for (int s = 0; s < 4; ++s) t.push_back({rec[size_t(leg * 5 + s)].box.Cx(), rec[size_t(leg * 5 + s)].box.Cy()});
    t.push_back({rec[size_t(leg * 5 + 4)].box.Cx(), rec[size_t(leg * 5 + 4)].box.Cy()});
    tracks.push_back(t);
  }
  return tracks;
}

// A round-canopy tree whose trunk foot is near (x, y + 0.3s), with a lighter highlight blob and a
// dark outline for the map's ink style.
void Tree(Raster& r, float x, float y, float s, Color leaf) {
  FillRect(r, x - s * 0.08f, y - s * 0.2f, x + s * 0.08f, y + s * 0.3f, Rgb(110, 78, 46));
  FillCircle(r, x, y - s * 0.35f, s * 0.38f, leaf);
  FillCircle(r, x - s * 0.12f, y - s * 0.45f, s * 0.16f, Shade(leaf, 1.15f));
  StrokeEllipse(r, x, y - s * 0.35f, s * 0.38f, s * 0.38f, 1.0f, Shade(leaf, 0.6f));
}

// A pine made of two stacked triangles, the upper one lighter, over a short trunk.
void Pine(Raster& r, float x, float y, float s, Color leaf) {
  FillRect(r, x - s * 0.06f, y - s * 0.1f, x + s * 0.06f, y + s * 0.15f, Rgb(96, 66, 40));
  FillPolygon(r, {{x - s * 0.32f, y - s * 0.05f}, {x, y - s * 0.75f}, {x + s * 0.32f, y - s * 0.05f}}, leaf);
  FillPolygon(r, {{x - s * 0.24f, y - s * 0.35f}, {x, y - s * 0.95f}, {x + s * 0.24f, y - s * 0.35f}}, Shade(leaf, 1.1f));
}

// The house body spans 0.7s vertically around y; the roof overhangs by 0.12s on each side.
void SmallHouse(Raster& r, float x, float y, float s, Color roof) {
  FillRect(r, x - s * 0.5f, y - s * 0.5f, x + s * 0.5f, y + s * 0.2f, Rgb(222, 196, 150));
  StrokeRect(r, x - s * 0.5f, y - s * 0.5f, x + s * 0.5f, y + s * 0.2f, 1.0f, kInk);
  FillPolygon(r, {{x - s * 0.62f, y - s * 0.48f}, {x, y - s * 0.95f}, {x + s * 0.62f, y - s * 0.48f}}, roof);
}

// A filled rectangle with the map's ink outline, which the place icons use for walls.
void Building(Raster& r, float x0, float y0, float x1, float y1, Color wall) {
  FillRect(r, x0, y0, x1, y1, wall);
  StrokeRect(r, x0, y0, x1, y1, 1.2f, kInk);
}

// Divides the rectangle into a cols by rows grid and insets one window in each cell by a quarter
// of the cell width and about a fifth of its height.
void Windows(Raster& r, float x0, float y0, float x1, float y1, int cols, int rows, Color c) {
  float w = (x1 - x0) / cols, h = (y1 - y0) / rows;
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < cols; ++i)
      FillRect(r, x0 + i * w + w * 0.25f, y0 + j * h + h * 0.2f, x0 + (i + 1) * w - w * 0.25f, y0 + (j + 1) * h - h * 0.25f, c);
}

// One small picture per place, about s pixels across, centred on (x, y).
void DrawPlaceIcon(Raster& r, PlaceKind kind, float x, float y, float s) {
  // h is half the icon size, so the coordinates below are in half-widths around the centre (x, y),
  // mostly within about ±1.2h.
  const Color wall = Rgb(226, 200, 156), roof = Rgb(168, 84, 60), glass = Rgb(120, 150, 170);
  float h = s * 0.5f;
  switch (kind) {
    // A house with a lit round window under the roof and a door.
    case PlaceKind::kAttic: {
      Building(r, x - h * 0.8f, y - h * 0.3f, x + h * 0.8f, y + h * 0.8f, wall);
      FillPolygon(r, {{x - h, y - h * 0.28f}, {x, y - h * 1.15f}, {x + h, y - h * 0.28f}}, roof);
      FillCircle(r, x, y - h * 0.55f, h * 0.18f, Rgb(255, 214, 110));
      FillRect(r, x - h * 0.15f, y + h * 0.3f, x + h * 0.15f, y + h * 0.8f, Rgb(120, 80, 50));
      break;
    }
    case PlaceKind::kPark: {
      FillEllipse(r, x, y + h * 0.55f, h * 1.1f, h * 0.35f, Rgb(150, 182, 104));
      Tree(r, x - h * 0.55f, y + h * 0.2f, s * 0.7f, Rgb(96, 150, 76));
      Tree(r, x + h * 0.55f, y + h * 0.1f, s * 0.8f, Rgb(84, 140, 70));
      FillRect(r, x - h * 0.3f, y + h * 0.35f, x + h * 0.3f, y + h * 0.45f, Rgb(120, 80, 46));
      FillRect(r, x - h * 0.25f, y + h * 0.45f, x - h * 0.2f, y + h * 0.62f, Rgb(120, 80, 46));
      FillRect(r, x + h * 0.2f, y + h * 0.45f, x + h * 0.25f, y + h * 0.62f, Rgb(120, 80, 46));
      break;
    }
    // The library and the museum share one body with five columns. Only the stone tint and the top
    // differ: a pediment for the library, a dome with a ledge for the museum.
    case PlaceKind::kLibrary:
    case PlaceKind::kMuseum: {
      Color stone = kind == PlaceKind::kLibrary ? Rgb(210, 200, 182) : Rgb(222, 210, 176);
      Building(r, x - h, y - h * 0.2f, x + h, y + h * 0.75f, stone);
      for (int i = 0; i < 5; ++i) {
        float cx = x - h * 0.8f + i * h * 0.4f;
        FillRect(r, cx - h * 0.06f, y - h * 0.1f, cx + h * 0.06f, y + h * 0.7f, Rgb(160, 150, 136));
      }
      if (kind == PlaceKind::kLibrary) {
        FillPolygon(r, {{x - h * 1.1f, y - h * 0.2f}, {x, y - h * 0.8f}, {x + h * 1.1f, y - h * 0.2f}}, Rgb(120, 132, 150));
      } else {
        FillEllipse(r, x, y - h * 0.25f, h * 0.55f, h * 0.5f, Rgb(112, 150, 130));
        FillRect(r, x - h * 1.05f, y - h * 0.3f, x + h * 1.05f, y - h * 0.15f, Rgb(150, 140, 120));
      }
      FillRect(r, x - h * 1.1f, y + h * 0.7f, x + h * 1.1f, y + h * 0.82f, Rgb(150, 140, 120));
      break;
    }
    case PlaceKind::kTavern: {
      Building(r, x - h * 0.85f, y - h * 0.25f, x + h * 0.7f, y + h * 0.8f, Rgb(214, 180, 130));
      FillPolygon(r, {{x - h, y - h * 0.2f}, {x - h * 0.1f, y - h * 0.95f}, {x + h * 0.85f, y - h * 0.2f}}, Rgb(130, 88, 56));
      Windows(r, x - h * 0.8f, y - h * 0.1f, x + h * 0.6f, y + h * 0.4f, 2, 1, Rgb(255, 206, 110));
      DrawLine(r, x + h * 0.7f, y, x + h * 1.05f, y, 1.5f, kInk);
      FillRect(r, x + h * 0.82f, y + h * 0.05f, x + h * 1.08f, y + h * 0.4f, Rgb(230, 170, 60));
      break;
    }
    case PlaceKind::kTheatre: {
      Building(r, x - h, y - h * 0.5f, x + h, y + h * 0.8f, Rgb(220, 170, 150));
      FillEllipse(r, x, y + h * 0.25f, h * 0.6f, h * 0.55f, Rgb(170, 40, 44));
      FillRect(r, x - h * 0.6f, y + h * 0.25f, x + h * 0.6f, y + h * 0.8f, Rgb(170, 40, 44));
      DrawLine(r, x, y - h * 0.2f, x, y + h * 0.8f, 1.2f, Rgb(110, 20, 24));
      FillRect(r, x - h, y - h * 0.62f, x + h, y - h * 0.45f, Rgb(230, 190, 80));
      break;
    }
    case PlaceKind::kMotel: {
      Building(r, x - h * 1.1f, y, x + h * 1.1f, y + h * 0.7f, Rgb(214, 196, 168));
      FillRect(r, x - h * 1.2f, y - h * 0.12f, x + h * 1.2f, y + h * 0.02f, Rgb(120, 110, 100));
      Windows(r, x - h * 1.05f, y + h * 0.1f, x + h * 1.05f, y + h * 0.6f, 4, 1, Rgb(150, 160, 130));
      DrawLine(r, x + h * 0.9f, y, x + h * 0.9f, y - h * 0.8f, 1.5f, kInk);
      FillRect(r, x + h * 0.45f, y - h * 1.05f, x + h * 1.2f, y - h * 0.7f, Rgb(200, 70, 60));
      break;
    }
    case PlaceKind::kCemetery: {
      FillEllipse(r, x, y + h * 0.6f, h * 1.1f, h * 0.3f, Rgb(150, 160, 120));
      for (int i = 0; i < 3; ++i) {
        // Three headstones spaced 0.7h apart, with the middle one raised by 0.15h.
        float gx = x - h * 0.7f + i * h * 0.7f, gy = y + h * 0.5f - (i == 1 ? h * 0.15f : 0);
        FillRoundRect(r, gx - h * 0.22f, gy - h * 0.6f, gx + h * 0.22f, gy, h * 0.2f, Rgb(170, 170, 176));
        StrokeRect(r, gx - h * 0.22f, gy - h * 0.35f, gx + h * 0.22f, gy, 0.8f, Rgb(110, 110, 118));
      }
      DrawLine(r, x, y - h * 0.95f, x, y - h * 0.45f, 2.0f, Rgb(120, 110, 110));
      DrawLine(r, x - h * 0.18f, y - h * 0.8f, x + h * 0.18f, y - h * 0.8f, 2.0f, Rgb(120, 110, 110));
      break;
    }
    case PlaceKind::kChurch: {
      Building(r, x - h * 0.7f, y - h * 0.1f, x + h * 0.7f, y + h * 0.8f, Rgb(206, 198, 186));
      FillPolygon(r, {{x - h * 0.8f, y - h * 0.05f}, {x, y - h * 0.5f}, {x + h * 0.8f, y - h * 0.05f}}, Rgb(110, 100, 120));
      Building(r, x - h * 0.2f, y - h * 0.7f, x + h * 0.2f, y + h * 0.1f, Rgb(196, 188, 176));
      FillPolygon(r, {{x - h * 0.28f, y - h * 0.68f}, {x, y - h * 1.3f}, {x + h * 0.28f, y - h * 0.68f}}, Rgb(96, 86, 110));
      FillEllipse(r, x, y + h * 0.45f, h * 0.18f, h * 0.3f, Rgb(110, 70, 50));
      FillCircle(r, x, y - h * 0.35f, h * 0.1f, Rgb(220, 200, 120));
      break;
    }
    case PlaceKind::kHarbour: {
      FillRect(r, x - h * 1.1f, y + h * 0.3f, x + h * 0.2f, y + h * 0.45f, Rgb(140, 100, 60));
      // Four pier posts hang under the deck, spaced 0.38h apart.
      for (int i = 0; i < 4; ++i) FillRect(r, x - h + i * h * 0.38f, y + h * 0.45f, x - h + i * h * 0.38f + 2, y + h * 0.75f, Rgb(110, 80, 50));
      FillPolygon(r, {{x, y + h * 0.35f}, {x + h * 1.05f, y + h * 0.35f}, {x + h * 0.85f, y + h * 0.7f}, {x + h * 0.15f, y + h * 0.7f}}, Rgb(150, 70, 50));
      DrawLine(r, x + h * 0.5f, y + h * 0.35f, x + h * 0.5f, y - h * 0.9f, 1.6f, kInk);
      FillPolygon(r, {{x + h * 0.55f, y - h * 0.85f}, {x + h * 1.1f, y + h * 0.2f}, {x + h * 0.55f, y + h * 0.2f}}, Rgb(240, 232, 210));
      FillCircle(r, x - h * 0.8f, y - h * 0.1f, h * 0.14f, Rgb(250, 200, 90));
      DrawLine(r, x - h * 0.8f, y + h * 0.05f, x - h * 0.8f, y + h * 0.3f, 1.5f, kInk);
      break;
    }
    case PlaceKind::kSeaHouse: {
      std::vector<Pt> body = {{x - h * 0.6f, y + h * 0.8f}, {x - h * 0.7f, y - h * 0.3f}, {x + h * 0.55f, y - h * 0.4f}, {x + h * 0.65f, y + h * 0.8f}};
      FillPolygon(r, body, Rgb(150, 140, 150));
      FillPolygon(r, {{x - h * 0.85f, y - h * 0.25f}, {x - h * 0.1f, y - h * 1.2f}, {x + h * 0.8f, y - h * 0.4f}}, Rgb(84, 72, 90));
      FillRect(r, x - h * 0.45f, y - h * 0.1f, x - h * 0.15f, y + h * 0.2f, Rgb(230, 220, 150));
      FillRect(r, x + h * 0.15f, y - h * 0.15f, x + h * 0.42f, y + h * 0.15f, Rgb(70, 60, 74));
      FillRect(r, x - h * 0.1f, y + h * 0.4f, x + h * 0.15f, y + h * 0.8f, Rgb(70, 50, 40));
      break;
    }
    case PlaceKind::kForest: {
      for (int i = 0; i < 5; ++i) {
        // Five pines in alternating heights and two shades, so the row looks uneven.
        float px = x - h * 0.9f + i * h * 0.45f, py = y + h * (i % 2 ? 0.55f : 0.8f);
        Pine(r, px, py, s * 0.7f, i % 2 ? Rgb(54, 96, 60) : Rgb(66, 110, 66));
      }
      break;
    }
    case PlaceKind::kSwamp: {
      FillEllipse(r, x - h * 0.3f, y + h * 0.4f, h * 0.7f, h * 0.28f, Rgb(110, 130, 100));
      FillEllipse(r, x + h * 0.5f, y + h * 0.1f, h * 0.45f, h * 0.2f, Rgb(104, 126, 96));
      for (int i = 0; i < 7; ++i) {
        float rx = x - h * 0.9f + i * h * 0.3f;
        // Seven reeds lean ±2 px, with their tops stepping through three heights; each gets a
        // small brown seed head.
        DrawLine(r, rx, y + h * 0.5f, rx + (i % 2 ? 2 : -2), y - h * 0.2f - (i % 3) * 3, 1.3f, Rgb(90, 110, 60));
        FillEllipse(r, rx + (i % 2 ? 2 : -2), y - h * 0.25f - (i % 3) * 3, 1.5f, 4, Rgb(120, 84, 50));
      }
      break;
    }
    case PlaceKind::kPrison: {
      Building(r, x - h * 0.9f, y - h * 0.6f, x + h * 0.9f, y + h * 0.8f, Rgb(170, 166, 160));
      FillRect(r, x - h * 1.0f, y - h * 0.75f, x + h * 1.0f, y - h * 0.6f, Rgb(120, 118, 116));
      for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 3; ++i) {
          float wx = x - h * 0.7f + i * h * 0.55f, wy = y - h * 0.4f + j * h * 0.6f;
          FillRect(r, wx, wy, wx + h * 0.3f, wy + h * 0.35f, Rgb(70, 66, 70));
          // Two light bars across each dark window.
          for (int b = 1; b < 3; ++b) DrawLine(r, wx + b * h * 0.1f, wy, wx + b * h * 0.1f, wy + h * 0.35f, 1.0f, Rgb(190, 190, 190));
        }
      break;
    }
    case PlaceKind::kRestaurant: {
      Building(r, x - h * 0.75f, y - h * 0.1f, x + h * 0.75f, y + h * 0.8f, Rgb(230, 200, 150));
      FillPolygon(r, {{x - h * 1.15f, y - h * 0.2f}, {x - h * 0.9f, y - h * 0.1f}, {x + h * 0.9f, y - h * 0.1f}, {x + h * 1.15f, y - h * 0.2f}, {x + h * 0.6f, y - h * 0.65f}, {x - h * 0.6f, y - h * 0.65f}}, Rgb(180, 40, 36));
      FillPolygon(r, {{x - h * 0.75f, y - h * 0.65f}, {x + h * 0.75f, y - h * 0.65f}, {x + h * 0.4f, y - h * 1.0f}, {x - h * 0.4f, y - h * 1.0f}}, Rgb(160, 30, 30));
      FillCircle(r, x - h * 0.5f, y + h * 0.25f, h * 0.14f, Rgb(240, 90, 50));
      FillCircle(r, x + h * 0.5f, y + h * 0.25f, h * 0.14f, Rgb(240, 90, 50));
      FillRect(r, x - h * 0.2f, y + h * 0.3f, x + h * 0.2f, y + h * 0.8f, Rgb(120, 60, 40));
      break;
    }
    case PlaceKind::kCave: {
      FillPolygon(r, {{x - h * 1.2f, y + h * 0.8f}, {x - h * 0.5f, y - h * 0.7f}, {x + h * 0.1f, y - h * 0.9f}, {x + h * 0.8f, y - h * 0.3f}, {x + h * 1.2f, y + h * 0.8f}}, Rgb(160, 140, 120));
      FillPolygon(r, {{x - h * 0.5f, y - h * 0.7f}, {x - h * 0.25f, y - h * 0.4f}, {x + h * 0.1f, y - h * 0.9f}}, Rgb(236, 232, 226));
      FillEllipse(r, x, y + h * 0.45f, h * 0.45f, h * 0.4f, Rgb(56, 46, 44));
      FillRect(r, x - h * 0.45f, y + h * 0.45f, x + h * 0.45f, y + h * 0.8f, Rgb(56, 46, 44));
      break;
    }
    case PlaceKind::kBarber: {
      Building(r, x - h * 0.8f, y - h * 0.3f, x + h * 0.6f, y + h * 0.8f, Rgb(220, 210, 196));
      FillRect(r, x - h * 0.9f, y - h * 0.45f, x + h * 0.7f, y - h * 0.3f, Rgb(80, 110, 150));
      FillRect(r, x - h * 0.6f, y - h * 0.1f, x, y + h * 0.4f, glass);
      float px = x + h * 0.85f;
      FillRoundRect(r, px - h * 0.13f, y - h * 0.5f, px + h * 0.13f, y + h * 0.6f, 3, Rgb(245, 245, 245));
      // Four diagonal red stripes on the white pole, each rising to the right by 0.15h.
      for (int i = 0; i < 4; ++i) DrawLine(r, px - h * 0.12f, y - h * 0.35f + i * h * 0.27f, px + h * 0.12f, y - h * 0.5f + i * h * 0.27f, 2.0f, Rgb(200, 40, 40));
      break;
    }
    case PlaceKind::kSchool: {
      Building(r, x - h, y - h * 0.1f, x + h, y + h * 0.8f, Rgb(214, 150, 120));
      Windows(r, x - h * 0.95f, y, x + h * 0.95f, y + h * 0.6f, 4, 1, glass);
      Building(r, x - h * 0.25f, y - h * 0.7f, x + h * 0.25f, y - h * 0.1f, Rgb(204, 140, 110));
      FillPolygon(r, {{x - h * 0.35f, y - h * 0.68f}, {x, y - h * 1.1f}, {x + h * 0.35f, y - h * 0.68f}}, roof);
      FillCircle(r, x, y - h * 0.4f, h * 0.12f, Rgb(230, 190, 80));
      break;
    }
    case PlaceKind::kMansion: {
      Building(r, x - h * 1.05f, y - h * 0.2f, x + h * 1.05f, y + h * 0.8f, Rgb(210, 196, 170));
      FillPolygon(r, {{x - h * 1.15f, y - h * 0.15f}, {x - h * 0.7f, y - h * 0.7f}, {x + h * 0.7f, y - h * 0.7f}, {x + h * 1.15f, y - h * 0.15f}}, Rgb(100, 90, 100));
      FillRect(r, x + h * 0.45f, y - h * 0.95f, x + h * 0.65f, y - h * 0.55f, Rgb(130, 90, 70));
      Windows(r, x - h * 0.95f, y - h * 0.05f, x + h * 0.95f, y + h * 0.5f, 5, 1, Rgb(255, 210, 120));
      FillRect(r, x - h * 0.15f, y + h * 0.4f, x + h * 0.15f, y + h * 0.8f, Rgb(110, 70, 50));
      break;
    }
    case PlaceKind::kCellar: {
      // a cellar hatch in the ground with steps going down
      FillEllipse(r, x, y + h * 0.55f, h * 1.1f, h * 0.35f, Rgb(170, 150, 110));
      FillPolygon(r, {{x - h * 0.7f, y + h * 0.55f}, {x - h * 0.45f, y - h * 0.25f}, {x + h * 0.45f, y - h * 0.25f}, {x + h * 0.7f, y + h * 0.55f}}, Rgb(60, 48, 44));
      // The steps grow 0.07h wider each time they go down into the opening.
      for (int i = 0; i < 3; ++i) {
        float sy = y - h * 0.1f + i * h * 0.22f;
        FillRect(r, x - h * 0.45f - i * h * 0.07f, sy, x + h * 0.45f + i * h * 0.07f, sy + h * 0.07f, Rgb(150, 130, 110));
      }
      // The two open hatch doors fold outward to the left and right of the opening.
      FillPolygon(r, {{x - h * 0.45f, y - h * 0.25f}, {x - h * 1.05f, y - h * 0.75f}, {x - h * 0.9f, y - h * 0.95f}, {x - h * 0.3f, y - h * 0.3f}}, Rgb(140, 96, 60));
      FillPolygon(r, {{x + h * 0.45f, y - h * 0.25f}, {x + h * 1.05f, y - h * 0.75f}, {x + h * 0.9f, y - h * 0.95f}, {x + h * 0.3f, y - h * 0.3f}}, Rgb(140, 96, 60));
      // The glow's core is drawn before its soft halo.
      FillCircle(r, x + h * 0.4f, y - h * 0.85f, h * 0.2f, Rgb(120, 220, 220));  // the portal's glow
      FillRadialGradient(r, x + h * 0.4f, y - h * 0.85f, h * 0.5f, Rgba(160, 250, 240, 120), Rgba(160, 250, 240, 0));
      break;
    }
  }
}

// Pixel size of the place names, shared by the drawing in DrawMapBase and the label boxes used by
// the marks on the second map.
constexpr int kNamePx = 11;

// Where a place's name is written: centred at the bottom of its box.
MapBox NameBox(const MapPlace& p, TextFont& font) {
  // The label is centred on the box horizontally and starts 14 px above the box's bottom edge.
  int w = font.Width(p.mapName, kNamePx);
  // The height of a rendered capital is used as the label height, so all names get the same box
  // height.
  Raster probe = font.Render("A", kNamePx, Rgb(0, 0, 0));
  int x1 = int(p.box.Cx()) - w / 2, y1 = p.box.y2 - 14;
  return {x1, y1, x1 + w, y1 + probe.h};
}

// The map without the walk: land, sea, scenery, the places with their names, the tracks.
Raster DrawMapBase(TextFont& font) {
  // Layers, bottom to top: parchment, bay, lost-city wash, dotted tracks, scenery, place icons
  // with names, star, compass, burnt edge, frame.
  Raster r(800, 600);
  PaintParchment(r, 301, Rgb(232, 214, 170), 0.2f);
  const auto& places = MapPlaces();
  const auto& records = MapRecords();

  // Regions: the bay in the south, woods in the south-east, the lost city's ground.
  std::vector<Pt> bay;
  // The bay's shoreline has 25 points from x 282 to 458, bowed 10 px upward in the middle with a
  // little noise.
  for (int i = 0; i <= 24; ++i) {
    float a = float(i) / 24.0f;
    float x = 282 + a * 176;
    float y = 553 - 10 * std::sin(a * kPi) + 6 * (Fbm(303, a * 5, 0) - 0.5f);
    bay.push_back({x, y});
  }
  // Two points below the raster close the water polygon.
  bay.push_back({458, 610});
  bay.push_back({282, 610});
  // Diagonal sine bands on the water give faint wave stripes.
  ShadePolygon(r, bay, [](int x, int y) {
    float wave = 0.5f + 0.5f * std::sin(x * 0.09f + y * 0.6f);
    return Mix(Rgb(126, 170, 178), Rgb(150, 190, 194), wave * 0.4f);
  });
  for (int k = 0; k < 3; ++k) {
    std::vector<Pt> shore = bay;
    // Dropping the two closing points leaves just the shoreline. It is traced three times, each 4
    // px lower and fainter, with alpha 150, 110 and 70.
    shore.resize(25);
    for (size_t i = 0; i + 1 < shore.size(); ++i)
      DrawLine(r, shore[i].x, shore[i].y + k * 4.0f, shore[i + 1].x, shore[i + 1].y + k * 4.0f, 1.0f,
               Rgba(70, 110, 120, 150 - k * 40));
  }
  // lost city ground: a faint grey wash
  for (int y = 130; y < 480; ++y)
    for (int x = 415; x < 720; ++x) {
      // An ellipse centred at (565, 300) with radii 160 and 190, made ragged by noise.
      float dx = (x - 565) / 160.0f, dy = (y - 300) / 190.0f;
      float d = dx * dx + dy * dy + 0.25f * (Fbm(304, x / 40.0f, y / 40.0f, 3) - 0.5f);
      // The wash strength is 0.35 wherever d is 0.75 or less, and fades linearly to 0 at the rim;
      // d 0.9, for example, gives 0.35 * 0.4 = 0.14.
      if (d < 1.0f) r.At(x, y) = Mix(r.At(x, y), Rgb(196, 186, 168), 0.35f * std::min(1.0f, (1.0f - d) * 4));
    }

  // Scenery must avoid everything registered here, so all the layout boxes are claimed before
  // anything is scattered.
  Occupancy occ;
  // Every record box is claimed, so the walk's marks on the second map never land on scenery.
  for (const MapRecord& rec : records) occ.boxes.push_back(rec.box);
  // Only the first place's box is claimed outright. The other places are kept clear by the records
  // and tracks that lead to them.
  occ.boxes.push_back(places[0].box);

  // The tracks, dotted, under everything else.
  for (const auto& track : WalkTracks())
    for (size_t i = 0; i + 1 < track.size(); ++i) {
      // Each segment is dotted every 6 px along its length, starting at its first point.
      float x0 = track[i].x, y0 = track[i].y, x1 = track[i + 1].x, y1 = track[i + 1].y;
      float len = std::hypot(x1 - x0, y1 - y0);
      for (float d = 0; d < len; d += 6) {
        float px = x0 + (x1 - x0) * d / len, py = y0 + (y1 - y0) * d / len;
        bool inPlace = false;
        for (const MapPlace& p : places)
          if (Overlaps(px, py, px, py, p.box, 1)) inPlace = true;
        if (!inPlace) FillCircle(r, px, py, 1.3f, Rgba(120, 86, 50, 170));
      }
    }
  // The tracks are rebuilt to claim a box around each segment, padded 3 px, so no scenery sits on
  // a dotted line.
  for (const auto& track : WalkTracks())
    for (size_t i = 0; i + 1 < track.size(); ++i)
      occ.Add(std::min(track[i].x, track[i + 1].x) - 3, std::min(track[i].y, track[i + 1].y) - 3,
              std::max(track[i].x, track[i + 1].x) + 3, std::max(track[i].y, track[i + 1].y) + 3);
  // Reserves the north-east corner where the compass is drawn later.
  occ.Add(702, 20, 800, 150);  // the compass

  // Scenery in the free spaces.
  Rng rng(305, 1);
  // Tries random spots in the given area and places an item only where its footprint (1.2 times
  // size wide, from size above to 0.4 size below the point) is free with a 2 px margin. It gives
  // up after 40 tries per wanted item. Earlier calls take space first, and every call shares one
  // rng.
  auto scatter = [&](int count, float x0, float y0, float x1, float y1, float size, auto draw) {
    for (int i = 0, tries = 0; i < count && tries < count * 40; ++tries) {
      float x = rng.Range(x0, x1), y = rng.Range(y0, y1);
      // Rejected spots still use up rng values, so any change to the free space moves later items.
      if (!occ.Free(x - size * 0.6f, y - size, x + size * 0.6f, y + size * 0.4f, 2)) continue;
      draw(x, y, size);
      // Each placed item claims its footprint, so later items keep clear of it.
      occ.Add(x - size * 0.6f, y - size, x + size * 0.6f, y + size * 0.4f);
      ++i;
    }
  };
  // the dark forest and woods along the east
  scatter(40, 560, 440, 790, 595, 15, [&](float x, float y, float s) { Pine(r, x, y, s, rng.Chance(0.5f) ? Rgb(58, 98, 62) : Rgb(72, 112, 70)); });
  scatter(14, 706, 160, 792, 440, 14, [&](float x, float y, float s) { Pine(r, x, y, s, Rgb(70, 110, 70)); });
  // the town: small houses between the places in the west
  scatter(34, 30, 30, 320, 480, 11, [&](float x, float y, float s) {
    // The draw callbacks also call rng, which moves the values that the following positions
    // receive.
    SmallHouse(r, x, y, s, rng.Chance(0.5f) ? Rgb(176, 90, 64) : Rgb(140, 100, 80));
  });
  // trees around the town and the countryside
  scatter(26, 20, 20, 440, 590, 12, [&](float x, float y, float s) { Tree(r, x, y, s, Rgb(104, 150, 82)); });
  // ruins in the lost city
  scatter(16, 420, 120, 700, 480, 11, [&](float x, float y, float s) {
    // The left wall of the ruin has a random height between 0.4 and 0.9 of size.
    FillRect(r, x - s * 0.5f, y - s * rng.Range(0.4f, 0.9f), x - s * 0.2f, y, Rgb(170, 160, 150));
    FillRect(r, x - s * 0.2f, y - s * 0.3f, x + s * 0.5f, y, Rgb(160, 150, 140));
    StrokeRect(r, x - s * 0.5f, y - s * 0.3f, x + s * 0.5f, y, 0.8f, kInk);
  });
  // hills around the cave in the north
  scatter(10, 330, 20, 600, 130, 16, [&](float x, float y, float s) {
    // A hill with a crest line in translucent ink.
    FillPolygon(r, {{x - s, y}, {x - s * 0.2f, y - s * 0.9f}, {x + s * 0.2f, y - s * 0.7f}, {x + s, y}}, Rgb(176, 156, 126));
    DrawLine(r, x - s * 0.2f, y - s * 0.9f, x + s * 0.1f, y, 1.0f, Rgba(90, 70, 50, 120));
  });
  // reeds by the swamp
  scatter(12, 600, 250, 720, 400, 8, [&](float x, float y, float s) {
    // Each reed clump is three stalks that fan out slightly toward the top.
    for (int k = -1; k <= 1; ++k) DrawLine(r, x + k * 2.5f, y, x + k * 3.5f, y - s, 1.0f, Rgb(96, 116, 64));
  });
  // waves
  for (int i = 0; i < 12; ++i) {
    // The wave marks are not checked against the occupancy, but they are kept to the bay's band, x
    // 300 to 440 and y 572 to 596.
    float x = rng.Range(300, 440), y = rng.Range(572, 596);
    DrawLine(r, x, y, x + 5, y - 2, 1.0f, Rgba(250, 250, 250, 160));
    DrawLine(r, x + 5, y - 2, x + 10, y, 1.0f, Rgba(250, 250, 250, 160));
  }

  // The places and their names.
  for (const MapPlace& p : places) {
    const MapBox& b = p.box;
    float labelH = 13;
    // The icon fits in 72% of the box width and 80% of the height left above a 13 px label strip;
    // a 60 by 50 box gives min(43.2, 29.6) = 29.6.
    float iconSize = std::min(float(b.W()) * 0.72f, (float(b.H()) - labelH) * 0.8f);
    float cx = b.Cx(), cy = float(b.y1) + (float(b.H()) - labelH) * 0.52f;
    // A translucent ground shadow under the icon, at 0.42 of its size below the centre.
    FillEllipse(r, cx, cy + iconSize * 0.42f, iconSize * 0.55f, iconSize * 0.12f, Rgba(90, 60, 30, 50));
    DrawPlaceIcon(r, p.kind, cx, cy, iconSize);
    Raster name = font.Render(p.mapName, kNamePx, Rgb(84, 54, 28));
    // A 1 px light halo behind each name keeps it readable over icons and scenery.
    Raster halo = Outline(name, 1, Rgba(240, 228, 196, 200));
    // NameBox gives the same position that the marks on the second map use to leave gaps for the
    // label.
    const MapBox nb = NameBox(p, font);
    Draw(r, halo, nb.x1 - 1, nb.y1 - 1);
    Draw(r, name, nb.x1, nb.y1);
  }
  // "You are here": a star beside the attic
  const MapBox& attic = places[0].box;
  {
    // Ten points alternating between radius 7 and 3, starting at the top, make a five-pointed
    // star. It sits 6 px in from the attic box's right edge and 9 px below its top.
    std::vector<Pt> star;
    for (int i = 0; i < 10; ++i) {
      float a = -kPi / 2 + i * kPi / 5, rad = i % 2 ? 3.0f : 7.0f;
      star.push_back({float(attic.x2) - 6 + rad * std::cos(a), float(attic.y1) + 9 + rad * std::sin(a)});
    }
    FillPolygon(r, star, Rgb(214, 160, 40));
  }

  // Compass rose in the free strip on the east.
  float ccx = 752, ccy = 84;
  // The compass sits inside the corner reserved earlier, with a 30 px and a 24 px ring.
  StrokeEllipse(r, ccx, ccy, 30, 30, 1.5f, kInk);
  StrokeEllipse(r, ccx, ccy, 24, 24, 0.8f, kInk);
  for (int i = 0; i < 4; ++i) {
    float a = i * kPi / 2 - kPi / 2;
    float ca = std::cos(a), sa = std::sin(a), cp = std::cos(a + kPi / 2), sp = std::sin(a + kPi / 2);
    // Each of the four spikes is two triangles, a dark side and a light side. i 0 points up, since
    // its angle is -pi/2, and gets the red ink for north.
    FillPolygon(r, {{ccx + ca * 34, ccy + sa * 34}, {ccx + cp * 6, ccy + sp * 6}, {ccx, ccy}}, i == 0 ? kRedInk : kInk);
    FillPolygon(r, {{ccx + ca * 34, ccy + sa * 34}, {ccx - cp * 6, ccy - sp * 6}, {ccx, ccy}}, Rgb(200, 180, 140));
  }
  // The N is centred 56 px above the compass centre, just outside the 34 px spikes.
  DrawText(r, font, "N", 14, ccx, ccy - 56, kInk);

  // The burnt edge comes after all the content, so icons and scenery near the border darken with
  // the paper.
  BurnEdges(r, 60, 0.3f, 306);
  StrokeRect(r, 6, 6, 794, 594, 2.0f, Rgba(90, 60, 30, 170));
  StrokeRect(r, 11, 11, 789, 589, 1.0f, Rgba(90, 60, 30, 130));
  return r;
}

// Draws into dst only inside box: the marks of map2 never spill outside their records.
template <class Fn>
void DrawInside(Raster& dst, const MapBox& box, Fn fn) {
  // Works on a crop of box, so nothing fn draws can reach outside the box. fn gets offsets that
  // turn map coordinates into crop coordinates, and every crop pixel is then written back.
  Raster sub = Cropped(dst, box.x1, box.y1, box.W(), box.H());
  fn(sub, float(-box.x1), float(-box.y1));
  for (int y = 0; y < sub.h; ++y)
    for (int x = 0; x < sub.w; ++x) dst.At(box.x1 + x, box.y1 + y) = sub.At(x, y);
}

void DrawFootstep(Raster& r, const MapRecord& rec, float ox, float oy) {
  // The footprint is centred in its record box, with the offsets moving it into the crop's
  // coordinates.
  float cx = rec.box.Cx() + ox, cy = rec.box.Cy() + oy;
  // The length is capped at 17 and kept 1 px under the box's larger side.
  float len = std::min(17.0f, std::max(float(rec.box.W()), float(rec.box.H())) - 1.0f);
  float c = std::cos(rec.angle), s = std::sin(rec.angle);
  // Left feet turn by -0.12 rad and right feet by +0.12, so the print angles outward from the
  // walking direction.
  float side = rec.leftFoot ? -1.0f : 1.0f;
  // ball of the foot ahead, heel behind, slightly turned out
  float turn = rec.angle + side * 0.12f;
  // The ball lies 0.17 of the length ahead of the centre and the heel 0.27 behind. With length 17
  // that is about 2.9 px ahead and 4.6 px behind.
  float bx = cx + c * len * 0.17f, by = cy + s * len * 0.17f;
  float hx = cx - c * len * 0.27f, hy = cy - s * len * 0.27f;
  // The ball is an 18-point ellipse, radii 4.8 by 3.2 at length 17; the heel below it is 2.9 by
  // 2.6, both slightly translucent.
  FillPolygon(r, RotatedEllipse(bx, by, len * 0.28f, len * 0.19f, turn, 18), Rgba(kRedInk.r, kRedInk.g, kRedInk.b, 230));
  FillPolygon(r, RotatedEllipse(hx, hy, len * 0.17f, len * 0.15f, turn, 14), Rgba(kRedInk.r, kRedInk.g, kRedInk.b, 230));
}

void DrawPlaceMark(Raster& r, const MapRecord& rec, float ox, float oy, TextFont& font) {
  const MapBox& b = rec.box;
  float cx = b.Cx() + ox, cy = b.Cy() + oy;
  // The ring is inset 3 px from the record box so its 2.6 px stroke fits inside the crop.
  float rx = b.W() * 0.5f - 3.0f, ry = b.H() * 0.5f - 3.0f;
  // a hand-drawn ring: the pen goes round a little more than once, wobbling
  std::vector<Pt> pts;
  const int n = 72;
  // n + 8 steps cover a full turn plus 40 degrees, starting at -2.2 rad, so the pen's end overlaps
  // its start.
  for (int i = 0; i <= n + 8; ++i) {
    float a = -2.2f + 2 * kPi * float(i) / float(n);
    // Three gentle lobes, phased by the place number, make each ring a different shape. Over the 8
    // extra steps the radius shrinks by up to 5%, so the end passes inside the start.
    float wob = 1.0f - 0.035f * std::sin(a * 3.0f + float(rec.place)) - (i > n ? 0.05f * float(i - n) / 8.0f : 0.0f);
    pts.push_back({cx + rx * wob * std::cos(a), cy + ry * wob * std::sin(a)});
  }
  // the ring breaks where the place's name is written on the map
  const MapBox label = NameBox(MapPlaces()[size_t(rec.place - 1)], font);
  auto onLabel = [&](const Pt& p) {
    // Points are moved back to map coordinates before being tested against the label, which is
    // padded 3 px.
    return p.x - ox > label.x1 - 3 && p.x - ox < label.x2 + 3 && p.y - oy > label.y1 - 3 && p.y - oy < label.y2 + 3;
  };
  // A segment is drawn only when neither end lies on the label, so the ring opens where the name
  // is written.
  for (size_t i = 0; i + 1 < pts.size(); ++i)
    if (!onLabel(pts[i]) && !onLabel(pts[i + 1]))
      DrawLine(r, pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y, 2.6f, kRedInk);
  // a small flag at the top right: reached
  float fx = cx + rx * 0.62f, fy = cy - ry * 0.62f;
  DrawLine(r, fx, fy + 4, fx, fy - 11, 1.4f, kInk);
  FillPolygon(r, {{fx, fy - 11}, {fx + 9, fy - 8}, {fx, fy - 5}}, kRedInk);
}

void MakeMaps(const Paths& paths, TextFont& font) {
  // Both maps start from the same base, so the only pixels that differ are inside record boxes.
  Raster map1 = DrawMapBase(font);
  Raster map2 = map1;
  for (const MapRecord& rec : MapRecords())
    DrawInside(map2, rec.box, [&](Raster& sub, float ox, float oy) {
      // Each record gets either a footprint or a place ring; both are clipped to its box by
      // DrawInside.
      if (rec.footstep) DrawFootstep(sub, rec, ox, oy);
      else DrawPlaceMark(sub, rec, ox, oy, font);
    });
  PaletteOptions opt;
  opt.dither = true;
  std::vector<uint8_t> png1, png2;
  // The pair is encoded in a single call, and either result being empty counts as failure.
  EncodePalettePngPair(map1, map2, &png1, &png2, opt);
  if (png1.empty() || png2.empty()) throw std::runtime_error("cannot encode the maps");
  WriteFile(paths, "data/screens/map1.png", png1);
  WriteFile(paths, "data/screens/map2.png", png2);
}

// ---- strips ----------------------------------------------------------------------------

// The mark: a red ring drawn around the found item in frames 0 to 8, then a little bounce.
void MakeMarkStrip(const Paths& paths) {
  // Twelve frames of 50 by 50 in one row, each centred at 50k + 25.
  Raster r(600, 50);
  for (int k = 0; k < 12; ++k) {
    float cx = 50.0f * k + 25.0f, cy = 25.0f;
    // The linear progress reaches 1 at frame 8 and stays there.
    float sweep = std::min(1.0f, float(k + 1) / 9.0f);
    // An ease-out: frame 0 gets 1 - (8/9)^2 ≈ 0.21 of the ring, frame 4 gets 1 - (4/9)^2 ≈ 0.80,
    // and frame 8 completes it.
    sweep = 1.0f - (1.0f - sweep) * (1.0f - sweep);  // the pen slows as it closes the ring
    // The bounce is frame 9 at 106% radius, frame 10 at 102%, and frame 11 back at 100%; these
    // frames also use a thicker stroke.
    float grow = k == 9 ? 1.06f : (k == 10 ? 1.02f : 1.0f);
    float rad = 19.5f * grow, width = k >= 9 ? 4.0f : 3.5f;
    // The segment count follows the sweep, about 12 for frame 0 and 60 for a full ring, so each
    // segment spans about the same angle.
    int segments = std::max(1, int(60 * sweep));
    float start = -kPi * 0.75f;
    // A wider, dark, translucent pass under the bright red one gives the ring a dark border.
    for (int pass = 0; pass < 2; ++pass) {
      Color c = pass == 0 ? Rgba(60, 10, 10, 200) : Rgb(236, 48, 40);
      float w = pass == 0 ? width + 2.0f : width;
      for (int i = 0; i < segments; ++i) {
        float a0 = start + 2 * kPi * sweep * float(i) / segments;
        float a1 = start + 2 * kPi * sweep * float(i + 1) / segments;
        DrawLine(r, cx + rad * std::cos(a0), cy + rad * std::sin(a0), cx + rad * std::cos(a1), cy + rad * std::sin(a1), w, c);
      }
    }
    // The bounce frames add a thin pale inner ring as a highlight.
    if (k >= 9) StrokeEllipse(r, cx, cy, rad - 2.4f, rad - 2.4f, 1.0f, Rgba(255, 200, 190, 160));
  }
  WriteRgba(paths, "data/screens/mark.png", r);
}

// The hint: a golden glow that swells and fades; frame 4 leads back into frame 0.
void MakeHintStrip(const Paths& paths) {
  // Five frames of 50 by 50, which the game can loop.
  Raster r(250, 50);
  for (int k = 0; k < 5; ++k) {
    float cx = 50.0f * k + 25.0f, cy = 25.0f;
    // The phase follows one cosine period over the five frames, so frame 4 (0.35) steps back
    // toward frame 0 (0) smoothly.
    float phase = 0.5f - 0.5f * std::cos(2 * kPi * k / 5.0f);  // 0, .35, .9, .9, .35
    // The radius grows from 16 to about 20 at peak phase; the glow alpha likewise runs from 40 to
    // about 94.
    float rad = 16.0f + 4.5f * phase;
    // a halo around the ring only: the hinted item itself stays in plain view
    float glow = 40.0f + 60.0f * phase;
    // Each frame's glow is painted only over its own 50 px column.
    ShadeRect(r, int(cx) - 25, 0, int(cx) + 25, 50, [&](int x, int y) {
      float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) - rad;
      // A Gaussian falloff around the ring's radius, with a tight fall inward and a wide one
      // outward. At d -4 the factor is about 0.02, at d +4 about 0.41, so the item stays clear.
      return Rgba(255, 236, 140, int(glow * std::exp(-d * d / (d < 0 ? 4.0f : 18.0f))));
    });
    // A gold ring whose width and opacity rise with the phase, then a thin pale line on top.
    StrokeEllipse(r, cx, cy, rad, rad, 3.0f + phase, Rgba(255, 214, 70, int(170 + 80 * phase)));
    StrokeEllipse(r, cx, cy, rad, rad, 1.2f, Rgba(255, 250, 220, 220));
    for (int i = 0; i < 4; ++i) {
      // Four sparkles on the diagonals, rotating 0.25 rad each frame.
      float a = kPi / 4 + i * kPi / 2 + k * 0.25f;
      float s = 2.0f + 2.0f * phase;
      // At peak phase rad + 3 is about 23, so the cap of 19 keeps each sparkle's 4 px arms inside
      // its 25 px half-frame.
      float dist = std::min(rad + 3.0f, 19.0f);  // sparkles stay inside their frame
      float sx = cx + dist * std::cos(a), sy = cy + dist * std::sin(a);
      DrawLine(r, sx - s, sy, sx + s, sy, 1.2f, Rgba(255, 255, 230, 230));
      DrawLine(r, sx, sy - s, sx, sy + s, 1.2f, Rgba(255, 255, 230, 230));
    }
  }
  WriteRgba(paths, "data/screens/hint.png", r);
}

// ---- splash and logo (disk files) --------------------------------------------------------

void MakeSplash(const Paths& paths, TextFont& font) {
  // A night backdrop: a vertical blend from deep blue to purple with faint noise.
  Raster r(800, 600);
  ShadeRect(r, 0, 0, 800, 600, [](int x, int y) {
    float t = y / 600.0f;
    return Shade(Mix(Rgb(24, 30, 66), Rgb(70, 50, 90), t), 1.0f + 0.06f * (Fbm(401, x / 120.0f, y / 120.0f, 3) - 0.5f));
  });
  Rng rng(402, 1);
  // 160 stars of random size and brightness spread over the whole screen.
  for (int i = 0; i < 160; ++i) {
    int alpha = int(rng.Range(80, 220));
    float rad = rng.Range(0.5f, 1.5f), y = rng.Range(0, 600);
    FillCircle(r, rng.Range(0, 800), y, rad, Rgba(255, 250, 230, alpha));
  }
  // A warm glow behind the emblem and the name.
  FillRadialGradient(r, 400, 250, 260, Rgba(255, 220, 150, 70), Rgba(255, 220, 150, 0));
  // The emblem here is larger (150) than on the title screen, and the name starts 262 px down,
  // below it.
  DrawEmblem(r, 400, 170, 150);
  // At 110 px the shadow blur is 5 and its offset 4 px right and 5 px down.
  DrawText(r, font, "Quorvane", 110, 400, 262, Rgb(244, 190, 76), 3, Rgb(70, 36, 10), Rgba(0, 0, 20, 150));
  DrawText(r, font, "A PICTURE-PUZZLE ADVENTURE", 26, 400, 400, Rgb(230, 220, 240));
  WritePalette(paths, "data/splash.png", r);
}

void MakeLogo(const Paths& paths, TextFont& font) {
  // Drawn at (580, 500) on the title screen; its top-left corner lies under the EXIT button,
  // so the drawing keeps clear of the top 14 rows.
  Raster r(216, 96);
  // A translucent dark panel starting 18 px down, clear of the top 14 rows.
  FillRoundRect(r, 4, 18, 212, 92, 14, Rgba(60, 34, 20, 150));
  // The emblem fills the panel's left part; the name starts at x 70.
  DrawEmblem(r, 38, 54, 54);
  int px = 34;
  while (px > 12 && font.Width("Quorvane", px) > 216 - 70 - 8) --px;
  Raster name = font.Render("Quorvane", px, Rgb(250, 204, 100));
  Raster o = Outline(name, 2, Rgb(70, 36, 10));
  // The outline raster is 2 px larger on each side, so it is drawn 2 px up and left of the name.
  Draw(r, o, 70 - 2, 22 - 2);
  Draw(r, name, 70, 22);
  // The subtitle sits under the name, starting at x 72 and y 66.
  Raster sub = font.Render("picture puzzles", 14, Rgb(240, 226, 200));
  Draw(r, sub, 72, 66);
  WriteRgba(paths, "data/logo.png", r);
}

}  // namespace

// Writes every screen file; each Make function stands alone, and an exception from any of them
// stops the files after it.
void GenerateScreens(const Paths& paths) {
  // This face draws all the artwork; the one copied on the next line is only shipped for the
  // game's own texts.
  TextFont font(FontPath(paths));
  // Copies the game's text font as raw bytes; a missing file throws before any image is drawn.
  WriteFile(paths, "data/screens/font.ttf", ReadAll(GameFontPath(paths)));
  MakeBackground(paths);
  MakeButton(paths);
  MakeTitleScreen(paths, font);
  MakeLetter(paths, font);
  MakeMaps(paths, font);
  MakeMarkStrip(paths);
  MakeHintStrip(paths);
  MakeSplash(paths, font);
  MakeLogo(paths, font);
}

}  // namespace mediagen
