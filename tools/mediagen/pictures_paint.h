// GENERATOR-INTERNAL: painted scenery for the pictures: textures (planks, bricks, tiles,
// wallpaper), room furniture and outdoor features that the clip art lacks. Every painter
// draws into a Raster with its own seed, so scenes stay deterministic.
#pragma once
#include <cstdint>

#include "pictures_scene.h"
#include "raster.h"

namespace mediagen {

struct Rc { float x0, y0, x1, y1; };

// Textures filling a rectangle.
void PaintPlanks(Raster& r, Rc a, Color base, bool vertical, float plank, uint32_t seed);
void PaintBricks(Raster& r, Rc a, Color brick, Color mortar, float bw, float bh, uint32_t seed);
void PaintStones(Raster& r, Rc a, Color stone, Color mortar, float size, uint32_t seed);
void PaintTiles(Raster& r, Rc a, Color c1, Color c2, float size, Color grout, uint32_t seed);
void PaintWallpaper(Raster& r, Rc a, Color base, Color accent, int pattern, uint32_t seed);
void PaintPlaster(Raster& r, Rc a, Color base, float grain, uint32_t seed);
void PaintRock(Raster& r, Rc a, Color base, uint32_t seed);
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
void PaintCumulus(Raster& r, Rc a, Daytime t, uint32_t seed);
// A branch reaching in from the top corner (left or right), leafy unless leaf.a is 0.
void PaintOverhang(Raster& r, float w, bool left, float reach, Color leaf, uint32_t seed);
void PaintWater(Raster& r, Rc a, Color deep, Color light, uint32_t seed);
void PaintFogBand(Raster& r, Rc a, Color c, uint32_t seed);

// Room pieces.
void PaintWindow(Raster& r, Rc a, Daytime t, Color frame, bool arched, bool curtains, Color curtain, uint32_t seed);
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
void PaintColumn(Raster& r, float x, float w, float yTop, float yBottom, Color stone);
void PaintPedestal(Raster& r, float x, float w, float yTop, float yBottom, Color stone);
void PaintCurtain(Raster& r, Rc a, Color c, bool leftSide);
void PaintBars(Raster& r, Rc a, float spacing, Color metal);
void PaintChalkboard(Raster& r, Rc a, uint32_t seed);
void PaintPipes(Raster& r, Rc a, Color metal, uint32_t seed);
void PaintMirror(Raster& r, Rc a, Color frame, Color reflect);
void PaintBarberChair(Raster& r, float x, float yFloor, float s, Color seat);
void PaintBarberPole(Raster& r, float x, float y, float h);
void PaintStove(Raster& r, float x, float yFloor, float w, float h);
void PaintCabinets(Raster& r, Rc a, Color wood, uint32_t seed);
void PaintFireplace(Raster& r, Rc a, Color stone, uint32_t seed);
void PaintStainedGlass(Raster& r, Rc a, uint32_t seed);
void PaintRafters(Raster& r, int w, float hz, Color wood);
void PaintBoiler(Raster& r, float x, float yFloor, float w, float h);
void PaintPortal(Raster& r, float cx, float cy, float rx, float ry, uint32_t seed);
void PaintConsole(Raster& r, Rc a, uint32_t seed);
void PaintAquarium(Raster& r, Rc a, uint32_t seed);

// Outdoor pieces.
enum class TreeKind { kLeafy, kPine, kDead, kWillow };
void PaintTree(Raster& r, float x, float yBottom, float h, TreeKind k, Color leaf, uint32_t seed);
void PaintBush(Raster& r, float x, float yBottom, float w, Color leaf, uint32_t seed);
void PaintGravestone(Raster& r, float x, float yBottom, float w, float h, int style, Color stone, uint32_t seed);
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
