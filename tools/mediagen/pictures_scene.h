// GENERATOR-INTERNAL: scenes of the pictures: a painted background, sprite props placed on
// surfaces, lighting. Shared by pictures.cpp (the 200 pictures and the place images) and
// pictures_themes.cpp (what each place looks like).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "raster.h"

namespace mediagen {

// One clip-art drawing from assets/sprites/ with the tags of MANIFEST.tsv.
struct Sprite {
  std::string name;
  std::vector<std::string> tags;
  std::string spot;  // floor, table, wall, sky, water, big
  Raster img;
  float colorfulness = 0.0f;  // mean saturation of the opaque pixels, 0..1
  float asymmetry = 0.0f;     // share of opaque pixels that change under a mirror, 0..1
  bool noMirror = false;      // shows letters or digits, which must not read backwards
  float size = 30.0f;         // the real thing's largest dimension in cm, for a common scale
  float plainness = 0.0f;     // share of opaque pixels in its most common colour, 0..1
  bool HasTag(const std::string& t) const;
};

// Loads every sprite of the manifest; throws when the folder or the manifest is unusable.
std::vector<Sprite> LoadSprites(const std::string& assetsDir);

// A prop in the scene: a sprite scaled into (x, y, w, h), optionally mirrored or recoloured,
// with a soft shadow. Rendering order is by z, then by insertion.
struct Prop {
  int sprite = -1;
  float x = 0, y = 0, w = 0, h = 0;
  bool mirror = false;
  float hue = 0.0f;        // degrees
  float brightness = 1.0f;
  int shadow = 1;          // 0 none, 1 drop shadow on the surface behind, 2 contact (floor)
  float z = 0.0f;
  bool changeable = true;  // may be chosen for a mistake
};

// Where props can go: a horizontal line to stand on (floor, shelf, table), or an area on a
// wall, in the sky or on water.
struct Surface {
  enum Kind { kFloor, kShelf, kWall, kSky, kWater } kind = kFloor;
  float x0 = 0, x1 = 0;    // horizontal extent
  float y0 = 0, y1 = 0;    // floor / water / wall / sky: vertical band for the props' bottoms
                           // (floor, water) or the whole area (wall, sky); shelf: y0 = top
  float maxH = 60;         // tallest prop that fits
  float minH = 20;
  float zBase = 0;         // props on it are drawn above everything with a lower z
  int wanted = 3;          // how many props to try to place
  bool sparse = false;     // things stand apart, not side by side (a bookcase row)
};

// A painted thing standing on the floor (furniture, a trunk, a grave): a prop may overlap it
// only when it stands in front of it, lower in the picture than its foot y1.
struct Obstacle {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct Scene {
  int w = 0, h = 0;
  Raster background;               // everything painted that never changes
  std::vector<Prop> props;
  std::vector<Surface> surfaces;
  std::vector<float> light;        // per-pixel multiplier applied after composing (empty: none)
  Color lightTint = Rgb(255, 255, 255);  // multiplied into every pixel
  Color fog = Rgba(0, 0, 0, 0);    // fog colour; its alpha scales the fog map
  std::vector<float> fogMap;       // per-pixel fog amount 0..1 (empty: none)
  float skyLine = 0.0f;            // outdoors the horizon: above it only flying things belong
                                   // (in a cave: the roof, where bats hang about)
  bool outdoors = false;
  float floorLine = 0.0f;          // where the floor meets the back wall, or the far ground
  float zoom = 1.0f;               // close-ups show everything larger
  std::vector<Obstacle> obstacles;
  std::vector<Obstacle> fixtures;  // painted things on the walls (windows, mirrors, boards)
  std::vector<Obstacle> backdrops;  // painted skies inside (a stage's cloth): clouds may be added
  Color shelfColor = Rgb(125, 85, 50);  // shelves added to bare walls
};

// Props as they are drawn: scaled images and shadows, cached per prop.
struct PreparedProp {
  Raster img;
  int x = 0, y = 0;
  Raster shadow;
  int sx = 0, sy = 0;
  int bx0 = 0, by0 = 0, bx1 = 0, by1 = 0;  // bounds of image and shadow together
};
PreparedProp PrepareProp(const Prop& p, const std::vector<Sprite>& sprites);

// Composes background, props (in z order) and the lighting into out, limited to the clip
// rectangle [cx0,cx1) x [cy0,cy1) (pixels outside it are left alone).
// prepared[i] belongs to props[i]; a null entry is a prop that is not drawn.
void RenderScene(const Scene& s, const std::vector<Prop>& props,
                 const std::vector<const PreparedProp*>& prepared, Raster* out, int cx0, int cy0,
                 int cx1, int cy1);
void RenderScene(const Scene& s, const std::vector<Prop>& props,
                 const std::vector<PreparedProp>& prepared, Raster* out, int cx0, int cy0,
                 int cx1, int cy1);
inline void RenderScene(const Scene& s, const std::vector<Prop>& props,
                        const std::vector<PreparedProp>& prepared, Raster* out) {
  RenderScene(s, props, prepared, out, 0, 0, s.w, s.h);
}

// Fills the surfaces with sprites: mostly those tagged with `theme`, some from `extra` tags.
void PopulateSurfaces(Scene* s, const std::vector<Sprite>& sprites, const std::string& theme,
                      const std::vector<std::string>& extra, Rng& rng);

// Indices of sprites fit for a spot and tagged with any of the tags.
std::vector<int> SpritesFor(const std::vector<Sprite>& sprites, const std::vector<std::string>& spots,
                            const std::vector<std::string>& tags);

// Builds the scene of picture `position` (0..9) of place `place` (1..21), or the place image
// when position < 0. dense: a pieces picture, detailed everywhere.
Scene BuildPlaceScene(int place, int position, bool dense, int w, int h,
                      const std::vector<Sprite>& sprites, uint64_t seed);

// An axis-aligned box in picture pixels.
struct Box {
  float x0, y0, x1, y1;
};

// Overlap of two boxes as a share of the smaller one.
float OverlapShare(const Box& a, const Box& b);

// The theme tag of a place (1..21) used to pick its sprites, and the tags of the generic
// sprites that suit it too.
std::string PlaceTheme(int place);
const std::vector<std::string>& PlaceExtraTags(int place);

}  // namespace mediagen
