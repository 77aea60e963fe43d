// GENERATOR-INTERNAL: a small deterministic RGBA raster library for the media generator.
//
// Everything here is plain integer/float code with our own PRNG, so the same calls give the
// same bytes on every machine and with any thread count.
//
//   mediagen::Raster img(370, 320, mediagen::Rgb(40, 30, 20));
//   mediagen::Rng rng(1234);
//   mediagen::FillRoundRect(img, 10, 10, 120, 80, 8, mediagen::Rgb(200, 180, 120));
//   mediagen::FillEllipse(img, 200, 160, 40, 25, mediagen::Rgba(0, 0, 0, 90));
//   mediagen::Raster sprite;
//   if (mediagen::LoadPngFile("assets/sprites/lamp.png", &sprite))
//     mediagen::Blit(img, sprite, 50, 40, 64, 64);              // scaled, alpha-composited
//   std::vector<uint8_t> png = mediagen::EncodePalettePng(img);  // <= 256 colours
//
// Conventions: coordinates are floats in pixel units, pixel (x, y) covers [x, x+1) x [y, y+1);
// shapes are anti-aliased by coverage; every draw is source-over alpha compositing onto the
// destination and is clipped to it. Colours are straight (not premultiplied) RGBA8.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace mediagen {

// ---- colours ----------------------------------------------------------------------------
struct Color {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Color& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
  bool operator!=(const Color& o) const { return !(*this == o); }
};
constexpr Color Rgb(int r, int g, int b) {
  return Color{uint8_t(r), uint8_t(g), uint8_t(b), 255};
}
constexpr Color Rgba(int r, int g, int b, int a) {
  return Color{uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a)};
}
Color WithAlpha(Color c, int a);
Color Mix(Color a, Color b, float t);         // t = 0 gives a, 1 gives b (all four channels)
Color Shade(Color c, float f);                // multiplies r, g, b by f (f > 1 lightens), clamped
Color HueShift(Color c, float degrees);       // rotates hue, keeps lightness roughly
Color FromHsv(float hDegrees, float s, float v, int a = 255);

// ---- deterministic random numbers (PCG32) -------------------------------------------------
// Draw at most once per call's arguments or per operator's operands: the language leaves their
// order open and compilers differ (gcc goes right to left), so two draws there give different
// media from gcc and clang. Draw into named locals first; braced lists are ordered already.
class Rng {
 public:
  explicit Rng(uint64_t seed = 1, uint64_t stream = 0);
  uint32_t Next();                            // 32 random bits
  int Int(int lo, int hi);                    // inclusive range; lo > hi gives lo
  float Float();                              // [0, 1)
  float Range(float lo, float hi);            // [lo, hi)
  bool Chance(float p);                       // true with probability p
  template <class T> const T& Pick(const std::vector<T>& v) { return v[size_t(Int(0, int(v.size()) - 1))]; }
  template <class T> void Shuffle(std::vector<T>& v) {
    for (size_t i = v.size(); i > 1; --i) std::swap(v[i - 1], v[size_t(Int(0, int(i) - 1))]);
  }
 private:
  uint64_t state_, inc_;
};
uint64_t HashSeed(uint64_t a, uint64_t b = 0, uint64_t c = 0);  // mixes numbers into a seed

// ---- the raster -------------------------------------------------------------------------
struct Raster {
  int w = 0, h = 0;
  std::vector<Color> px;  // row-major, w * h
  Raster() = default;
  Raster(int width, int height, Color fill = Color{});
  bool Empty() const { return w <= 0 || h <= 0; }
  Color& At(int x, int y) { return px[size_t(y) * size_t(w) + size_t(x)]; }
  const Color& At(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
  Color GetClamped(int x, int y) const;       // edge pixels repeat outside
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
};

// Source-over: composites src onto dst with src.a scaled by coverage (0..1).
void BlendPixel(Color& dst, Color src, float coverage = 1.0f);
inline void BlendAt(Raster& r, int x, int y, Color c, float coverage = 1.0f) {
  if (r.Inside(x, y)) BlendPixel(r.At(x, y), c, coverage);
}

// ---- shapes (anti-aliased, composited) ----------------------------------------------------
struct Pt { float x = 0, y = 0; };

void Fill(Raster& r, Color c);                                  // replaces every pixel
void FillRect(Raster& r, float x0, float y0, float x1, float y1, Color c);
void FillRoundRect(Raster& r, float x0, float y0, float x1, float y1, float radius, Color c);
void FillEllipse(Raster& r, float cx, float cy, float rx, float ry, Color c);
inline void FillCircle(Raster& r, float cx, float cy, float rad, Color c) { FillEllipse(r, cx, cy, rad, rad, c); }
void StrokeEllipse(Raster& r, float cx, float cy, float rx, float ry, float width, Color c);
void FillPolygon(Raster& r, const std::vector<Pt>& pts, Color c);  // non-zero winding, 4x4 AA
void DrawLine(Raster& r, float x0, float y0, float x1, float y1, float width, Color c);  // round caps
void StrokeRect(Raster& r, float x0, float y0, float x1, float y1, float width, Color c);

// Paints pixels of [x0,x1) x [y0,y1) (integers, clipped) with fn(x, y), composited.
void ShadeRect(Raster& r, int x0, int y0, int x1, int y1, const std::function<Color(int, int)>& fn);
// Paints every pixel inside the polygon with fn(x, y), composited, anti-aliased edges.
void ShadePolygon(Raster& r, const std::vector<Pt>& pts, const std::function<Color(int, int)>& fn);

// Gradients: the colour runs from c0 at (x0,y0) to c1 at (x1,y1), painted over the rectangle
// [rx0,rx1) x [ry0,ry1).
void FillLinearGradient(Raster& r, int rx0, int ry0, int rx1, int ry1,
                        float x0, float y0, Color c0, float x1, float y1, Color c1);
// Radial: inner colour at the centre to outer colour at the radius; nothing beyond it.
// A transparent outer colour gives a soft glow.
void FillRadialGradient(Raster& r, float cx, float cy, float radius, Color inner, Color outer);

// ---- noise ------------------------------------------------------------------------------
float HashNoise(uint32_t seed, int x, int y);                   // white noise in [0, 1)
float ValueNoise(uint32_t seed, float x, float y);              // smooth, [0, 1)
float Fbm(uint32_t seed, float x, float y, int octaves = 4);    // fractal sum, about [0, 1)

// ---- sprites and whole-raster operations --------------------------------------------------
struct BlitOptions {
  bool mirrorX = false;
  float opacity = 1.0f;
  Color tint = Color{};      // when tint.a > 0: colour mixed into the sprite by tint.a / 255
  float hueShift = 0.0f;     // degrees
  float brightness = 1.0f;   // multiplies r, g, b
};
// Draws src scaled (bilinear, alpha-aware) into the rectangle (x, y, dw, dh) of dst.
void Blit(Raster& dst, const Raster& src, float x, float y, float dw, float dh,
          const BlitOptions& opt = BlitOptions{});
// Soft shadow of src's shape: src's alpha, blurred by `blur` pixels, drawn in `color`
// (its alpha is the shadow's strength) at (x + dx, y + dy, dw, dh).
void BlitShadow(Raster& dst, const Raster& src, float x, float y, float dw, float dh,
                float dx, float dy, float blur, Color color, bool mirrorX = false);

Raster Scaled(const Raster& src, int w, int h);                 // bilinear, alpha-aware
Raster MirroredX(const Raster& src);
Raster Cropped(const Raster& src, int x, int y, int w, int h);  // clipped to src
void Draw(Raster& dst, const Raster& src, int x, int y);        // 1:1 composite
void Recolor(Raster& r, float hueDegrees, float saturation = 1.0f, float brightness = 1.0f);
void Tint(Raster& r, Color c, float amount);                    // mixes rgb towards c
void BoxBlur(Raster& r, int radius);                            // all channels, 3 passes
void Vignette(Raster& r, float strength);                       // darkens the corners
// Bounding box of pixels with alpha >= minAlpha; false when there are none.
bool OpaqueBounds(const Raster& r, int minAlpha, int* x0, int* y0, int* x1, int* y1);

// ---- PNG ---------------------------------------------------------------------------------
// Decoding: any PNG to RGBA8. Returns false (and leaves *out empty) on damaged input.
bool DecodePng(const std::vector<uint8_t>& bytes, Raster* out, std::string* error = nullptr);
bool LoadPngFile(const std::string& path, Raster* out, std::string* error = nullptr);

// RGBA8 true-colour PNG.
std::vector<uint8_t> EncodeRgbaPng(const Raster& r);

struct PaletteOptions {
  int maxColors = 256;
  bool dither = false;        // ordered 4x4 dither by pixel position (same spot, same result)
  bool transparent = false;   // reserve one fully transparent entry (tRNS) for alpha < 128
  bool avoidBlack = false;    // no opaque entry is pure black (0,0,0): loaders that mask black
                              // as transparent would punch holes; it becomes (1,1,1)
};
// Palette PNG without alpha channel: pixels are treated as opaque (alpha ignored) unless
// opt.transparent. Quantised by median cut plus a few k-means rounds; a pixel's index depends
// only on its colour (and position, when dithering), never on its neighbours.
std::vector<uint8_t> EncodePalettePng(const Raster& r, const PaletteOptions& opt = PaletteOptions{});
// Two rasters of the same size sharing one palette: equal pixels at the same position get
// the same index, so the decoded images are identical wherever the inputs are.
void EncodePalettePngPair(const Raster& a, const Raster& b, std::vector<uint8_t>* pngA,
                          std::vector<uint8_t>* pngB, const PaletteOptions& opt = PaletteOptions{});

}  // namespace mediagen
