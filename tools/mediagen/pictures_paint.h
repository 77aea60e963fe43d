// GENERATOR-INTERNAL: painted scenery for the pictures: textures (planks, bricks, tiles,
// wallpaper), room furniture and outdoor features that the clip art lacks. Every painter
// draws into a Raster with its own seed, so scenes stay deterministic.
#pragma once
#include <cstdint>

#include "pictures_scene.h"
#include "raster.h"

namespace mediagen {

struct Rc { float x0, y0, x1, y1; };

// Textures filling a rectangle. distinct: every plank, board, brick, stone or tile visibly its
// own, so that no part of the wall looks like another part (the walls of pieces pictures).
void PaintPlanks(Raster& r, Rc a, Color base, bool vertical, float plank, uint32_t seed,
                 bool distinct = false);
void PaintBricks(Raster& r, Rc a, Color brick, Color mortar, float bw, float bh, uint32_t seed,
                 bool distinct = false);
void PaintStones(Raster& r, Rc a, Color stone, Color mortar, float size, uint32_t seed,
                 bool distinct = false);
void PaintTiles(Raster& r, Rc a, Color c1, Color c2, float size, Color grout, uint32_t seed,
                bool distinct = false);
void PaintWallpaper(Raster& r, Rc a, Color base, Color accent, int pattern, uint32_t seed,
                    bool distinct = false);
void PaintPlaster(Raster& r, Rc a, Color base, float grain, uint32_t seed, bool distinct = false);
// distinct: beds of rock of their own colours, veins, cracks and seeping water.
void PaintRock(Raster& r, Rc a, Color base, uint32_t seed, bool distinct = false);
void PaintGrass(Raster& r, Rc a, Color base, uint32_t seed);
// Floors seen in perspective from a horizon line at a.y0.
void PaintFloorPlanks(Raster& r, Rc a, Color base, uint32_t seed);
void PaintFloorChecker(Raster& r, Rc a, Color c1, Color c2, uint32_t seed);
void PaintCarpet(Raster& r, Rc a, Color base, Color border, uint32_t seed);

// Sky and distance.
enum class Daytime { kDay, kDusk, kNight };
// coverage: about the share of the sky under cloud.
void PaintSky(Raster& r, Rc a, Daytime t, uint32_t seed, bool clouds = true, float coverage = 0.35f);
void PaintHills(Raster& r, Rc a, Color c, float roughness, uint32_t seed);
// Heaped fair-weather clouds with lit tops and shaded bellies, spread over the rectangle.
void PaintCumulus(Raster& r, Rc a, Daytime t, uint32_t seed, float areaPerCloud = 2600.0f);
// A branch reaching in from the top corner (left or right), leafy unless leaf.a is 0.
void PaintOverhang(Raster& r, float w, bool left, float reach, Color leaf, uint32_t seed);
// distinct: reflections and drifting weed, so that no stretch of the water is like another.
void PaintWater(Raster& r, Rc a, Color deep, Color light, uint32_t seed, bool distinct = false);
void PaintFogBand(Raster& r, Rc a, Color c, uint32_t seed);

// Room pieces.
void PaintWindow(Raster& r, Rc a, Daytime t, Color frame, bool arched, bool curtains, Color curtain,
                 uint32_t seed, bool distinct = false);  // distinct: curtains of their own folds
void PaintDoor(Raster& r, Rc a, Color wood, uint32_t seed);
void PaintShelf(Raster& r, float x0, float x1, float y, Color wood);
void PaintBookcase(Raster& r, Rc a, Color wood, uint32_t seed);  // rows of books
// A framed picture; brush: how strongly the brush strokes show (0..1).
void PaintPainting(Raster& r, Rc a, Color frame, uint32_t seed, float brush = 0.16f);
void PaintCobweb(Raster& r, float cx, float cy, float size, int corner);  // corner 0..3
void PaintCandle(Raster& r, float x, float yBottom, float h, Color wax);
void PaintHangingLamp(Raster& r, float x, float yTop, float yLamp, Color shade);
void PaintLantern(Raster& r, float x, float y, float size, Color glass);  // iron lantern
void PaintPaperLantern(Raster& r, float x, float y, float size, Color c);
void PaintTable(Raster& r, float x0, float x1, float yTop, float legH, Color wood, bool cloth, Color clothC);
void PaintCounter(Raster& r, Rc a, Color wood, uint32_t seed);
void PaintBarrel(Raster& r, float x, float yBottom, float w, float h, Color wood);
void PaintCrate(Raster& r, float x, float yBottom, float s, Color wood, uint32_t seed);
void PaintChest(Raster& r, float x, float yBottom, float w, float h, Color wood);
void PaintBed(Raster& r, float x0, float x1, float yFloor, Color blanket, uint32_t seed);
void PaintPew(Raster& r, float x0, float x1, float yFloor, Color wood);
// distinctSeed: not 0 for a column of veined, stained marble of its own.
void PaintColumn(Raster& r, float x, float w, float yTop, float yBottom, Color stone,
                 uint32_t distinctSeed = 0u);
void PaintPedestal(Raster& r, float x, float w, float yTop, float yBottom, Color stone);
// distinctSeed: not 0 for a curtain whose every fold is its own (pieces pictures).
void PaintCurtain(Raster& r, Rc a, Color c, bool leftSide, uint32_t distinctSeed = 0u);
// distinctSeed: not 0 for bars each rusted its own way, with straps and a lock.
void PaintBars(Raster& r, Rc a, float spacing, Color metal, uint32_t distinctSeed = 0u);
void PaintChalkboard(Raster& r, Rc a, uint32_t seed);
// Small painted details, each about 25 pixels across, centred on (cx, cy), taking their
// colours from what they are painted on: a cloud, ripples with a leaf or lily pads afloat,
// stones or fallen leaves; on a wall something small that belongs there.
void PaintCloudlet(Raster& r, float cx, float cy, float size, Color sky, uint32_t seed);
void PaintRipples(Raster& r, float cx, float cy, Color water, bool lilies, uint32_t seed);
void PaintGroundBits(Raster& r, float cx, float cy, Color ground, uint32_t seed);
enum class WallThing {
  kNote,
  kCalendar,
  kPicture,
  kPoster,
  kHorseshoe,
  kHook,
  kMirror,
  kScroll,
  kCavePainting,
  kMoss,
  kWeb,
  kPan
};
// wall: the wall's colour there.
void PaintWallThing(Raster& r, WallThing kind, float cx, float cy, Color wall, uint32_t seed);
// Marks scratched into a wall: days counted in fives, little drawings; about one to each
// spacing x spacing.
void PaintScratches(Raster& r, Rc a, float spacing, Color c, uint32_t seed);
void PaintPipes(Raster& r, Rc a, Color metal, uint32_t seed);
void PaintMirror(Raster& r, Rc a, Color frame, Color reflect);
void PaintBarberChair(Raster& r, float x, float yFloor, float s, Color seat);
void PaintBarberPole(Raster& r, float x, float y, float h);
void PaintStove(Raster& r, float x, float yFloor, float w, float h);
void PaintCabinets(Raster& r, Rc a, Color wood, uint32_t seed, bool distinct = false);
void PaintFireplace(Raster& r, Rc a, Color stone, uint32_t seed);
void PaintStainedGlass(Raster& r, Rc a, uint32_t seed);
void PaintRafters(Raster& r, int w, float hz, Color wood);
void PaintBoiler(Raster& r, float x, float yFloor, float w, float h);
void PaintPortal(Raster& r, float cx, float cy, float rx, float ry, uint32_t seed);
void PaintConsole(Raster& r, Rc a, uint32_t seed);
void PaintAquarium(Raster& r, Rc a, uint32_t seed);

// Outdoor pieces.
enum class TreeKind { kLeafy, kPine, kDead, kWillow };
// distinct: every tier of a pine and every clump of leaves its own shape and shade.
void PaintTree(Raster& r, float x, float yBottom, float h, TreeKind k, Color leaf, uint32_t seed,
               bool distinct = false);
void PaintBush(Raster& r, float x, float yBottom, float w, Color leaf, uint32_t seed);
// distinct: every stone its own inscription, and some cracked or with flowers.
void PaintGravestone(Raster& r, float x, float yBottom, float w, float h, int style, Color stone,
                     uint32_t seed, bool distinct = false);
void PaintFence(Raster& r, float x0, float x1, float yBottom, float h, bool iron, Color c);
void PaintBench(Raster& r, float x, float yBottom, float w, Color wood);
void PaintLampPost(Raster& r, float x, float yBottom, float h, bool lit);
void PaintPier(Raster& r, Rc a, Color wood, uint32_t seed);
void PaintBollard(Raster& r, float x, float yBottom, float s);
void PaintLighthouse(Raster& r, float x, float yBottom, float h);
void PaintBoatHull(Raster& r, float x, float yWater, float w, Color hull, uint32_t seed);
void PaintStalactites(Raster& r, Rc a, Color rock, bool up, uint32_t seed);
void PaintCrystals(Raster& r, float x, float yBottom, float s, Color c, uint32_t seed);
void PaintTorch(Raster& r, float x, float y, float s);
void PaintLilyPads(Raster& r, Rc a, uint32_t seed);
void PaintReeds(Raster& r, float x, float yBottom, float h, uint32_t seed);
void PaintMoon(Raster& r, float x, float y, float rad);
void PaintBridge(Raster& r, float x0, float x1, float y, Color wood);

// Light: adds a warm glow around (x, y) to the scene's light map.
void AddGlow(Scene& s, float x, float y, float radius, float strength);
void InitLight(Scene& s, float ambient, float vignette);

}  // namespace mediagen
