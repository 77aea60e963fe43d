// GENERATOR-INTERNAL: where the 20 places lie on the map and the walk between them.
// map.dat (tables.cpp) and the map images map1/map2 (screens.cpp) both come from here, so a
// record's rectangle always frames what map2 draws for it.
#pragma once
#include <string>
#include <vector>

namespace mediagen {

// Frame pixels; x2 and y2 lie just outside, as in map.dat.
struct MapBox {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int W() const { return x2 - x1; }
  int H() const { return y2 - y1; }
  float Cx() const { return 0.5f * float(x1 + x2); }
  float Cy() const { return 0.5f * float(y1 + y2); }
};

enum class PlaceKind {
  kAttic, kPark, kLibrary, kTavern, kMuseum, kTheatre, kMotel, kCemetery, kChurch, kHarbour,
  kSeaHouse, kForest, kSwamp, kPrison, kRestaurant, kCave, kBarber, kSchool, kMansion, kCellar
};

struct MapPlace {
  int number;           // 1 to 20
  PlaceKind kind;
  const char* mapName;  // written on the map
  const char* label;    // short name in the place mark's label ("ORT<n>-<label>")
  MapBox box;           // the place mark's record (place 1 has none: its drawing area)
};

struct MapRecord {
  std::string label;
  MapBox box;
  bool footstep = false;
  float angle = 0;        // walking direction of a footstep, radians (0 = east, y down)
  bool leftFoot = false;
  int place = 0;          // place mark: the place's number
};

const std::vector<MapPlace>& MapPlaces();    // places 1 to 20 in order
const std::vector<MapRecord>& MapRecords();  // the 95 records: 19 legs of 4 steps and a mark

}  // namespace mediagen
