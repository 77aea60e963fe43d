// GENERATOR-INTERNAL: the map's places and the walk. The first two legs' footsteps and the
// marks of the park, the library and the basement are fixed rows of map.dat; every other
// footstep is spread evenly along the straight line between two place marks.
#include "map_layout.h"

#include <algorithm>
#include <cmath>

namespace mediagen {
namespace {

const std::vector<MapPlace> kPlaces = {
    {1, PlaceKind::kAttic, "ATTIC", "", {196, 508, 280, 577}},
    {2, PlaceKind::kPark, "PARK", "PARK", {58, 402, 179, 513}},
    {3, PlaceKind::kLibrary, "LIBRARY", "LIBRARY", {181, 350, 270, 416}},
    {4, PlaceKind::kTavern, "TAVERN", "TAVERN", {60, 220, 140, 286}},
    {5, PlaceKind::kMuseum, "MUSEUM", "MUSEUM", {70, 80, 150, 146}},
    {6, PlaceKind::kTheatre, "THEATRE", "THEATRE", {215, 200, 295, 266}},
    {7, PlaceKind::kMotel, "MOTEL", "MOTEL", {180, 40, 260, 106}},
    {8, PlaceKind::kCemetery, "CEMETERY", "CEMETERY", {330, 165, 410, 231}},
    {9, PlaceKind::kChurch, "CHURCH", "CHURCH", {300, 300, 370, 372}},
    {10, PlaceKind::kHarbour, "HARBOUR", "HARBOUR", {300, 470, 390, 545}},
    {11, PlaceKind::kSeaHouse, "OLD HOUSE", "HOUSE", {460, 500, 535, 570}},
    {12, PlaceKind::kForest, "FOREST", "FOREST", {612, 480, 704, 570}},
    {13, PlaceKind::kSwamp, "SWAMP", "SWAMP", {634, 292, 704, 358}},
    {14, PlaceKind::kPrison, "PRISON", "PRISON", {615, 162, 685, 228}},
    {15, PlaceKind::kRestaurant, "RESTAURANT", "", {610, 36, 690, 102}},
    {16, PlaceKind::kCave, "CAVE", "CAVE", {440, 36, 540, 104}},
    {17, PlaceKind::kBarber, "BARBER", "BARBER", {430, 170, 496, 236}},
    {18, PlaceKind::kSchool, "SCHOOL", "SCHOOL", {556, 250, 622, 316}},
    {19, PlaceKind::kMansion, "MANSION", "KITCHEN", {590, 385, 655, 451}},
    {20, PlaceKind::kCellar, "BASEMENT", "BASEMENT", {444, 383, 527, 473}},
};

// The footsteps the table keeps as they are: the walk out of the attic and the first step
// after the park. The next three climb to the library's door, just above them.
const MapBox kFixedSteps[] = {{166, 544, 186, 558}, {138, 540, 159, 555}, {111, 533, 132, 550},
                              {91, 514, 109, 535},  {182, 439, 202, 452}, {204, 428, 217, 440},
                              {220, 423, 233, 435}, {236, 417, 249, 429}};

// Parameter t (0 = a's centre, 1 = b's centre) where the line from a to b leaves box a.
float LeaveBox(const MapBox& box, float dx, float dy) {
  float tx = dx != 0 ? (0.5f * float(box.W())) / std::fabs(dx) : 1e9f;
  float ty = dy != 0 ? (0.5f * float(box.H())) / std::fabs(dy) : 1e9f;
  return std::min(tx, ty);
}

// A footprint's box: a shoe about twice as long as wide, turned to the walking direction,
// never longer along the main axis of the walk than the room one step has there.
MapBox StepBox(float cx, float cy, float angle, float room) {
  float c = std::fabs(std::cos(angle)), s = std::fabs(std::sin(angle));
  float length = 17.0f, width = 9.0f;
  float w = length * c + width * s, h = length * s + width * c;
  if (c >= s) w = std::min(w, room);
  else h = std::min(h, room);
  int wi = std::clamp(int(std::lround(w)), 11, 22);
  int hi = std::clamp(int(std::lround(h)), 10, 22);
  int x1 = int(std::lround(cx - 0.5f * float(wi)));
  int y1 = int(std::lround(cy - 0.5f * float(hi)));
  return {x1, y1, x1 + wi, y1 + hi};
}

std::string StepLabel(int leg, int step) {
  if (leg == 1 && step == 0) return "step 1";
  return "step" + std::to_string(step + 1);
}

std::vector<MapRecord> BuildRecords() {
  std::vector<MapRecord> records;
  for (int leg = 0; leg < 19; ++leg) {
    const MapPlace& from = kPlaces[size_t(leg)];
    const MapPlace& to = kPlaces[size_t(leg + 1)];
    float ax = from.box.Cx(), ay = from.box.Cy(), bx = to.box.Cx(), by = to.box.Cy();
    float dx = bx - ax, dy = by - ay;
    float length = std::sqrt(dx * dx + dy * dy);
    float t0 = LeaveBox(from.box, dx, dy) + 3.0f / length;
    float t1 = 1.0f - LeaveBox(to.box, -dx, -dy) - 3.0f / length;
    float angle = std::atan2(dy, dx);
    // room of one step along the walk's main axis, less a pixel between neighbours
    float room = (t1 - t0) * std::max(std::fabs(dx), std::fabs(dy)) / 4.0f - 1.0f;
    for (int s = 0; s < 4; ++s) {
      MapRecord r;
      r.label = StepLabel(leg, s);
      r.footstep = true;
      r.leftFoot = (s % 2) == 0;
      if (leg < 2) {
        r.box = kFixedSteps[leg * 4 + s];
      } else {
        float t = t0 + (t1 - t0) * (float(s) + 0.5f) / 4.0f;
        // Feet sit a little to either side of the line, across the walk's main axis only,
        // so neighbouring steps never overlap along it.
        float side = r.leftFoot ? -2.0f : 2.0f;
        bool alongX = std::fabs(dx) >= std::fabs(dy);
        float cx = ax + dx * t + (alongX ? 0.0f : side);
        float cy = ay + dy * t + (alongX ? side : 0.0f);
        r.box = StepBox(cx, cy, angle, room);
      }
      r.angle = angle;
      records.push_back(r);
    }
    // The fixed steps bend; point each along its own stretch of the walk.
    if (leg < 2) {
      MapRecord* steps = &records[records.size() - 4];
      for (int s = 0; s < 4; ++s) {
        const MapBox& p = steps[s == 0 ? 0 : s - 1].box;
        const MapBox& n = steps[s == 0 ? 1 : s].box;
        steps[s].angle = std::atan2(n.Cy() - p.Cy(), n.Cx() - p.Cx());
      }
    }
    MapRecord mark;
    mark.label = "ORT" + std::to_string(to.number) + "-" + to.label;
    mark.box = to.box;
    mark.place = to.number;
    records.push_back(mark);
  }
  return records;
}

}  // namespace

const std::vector<MapPlace>& MapPlaces() { return kPlaces; }

const std::vector<MapRecord>& MapRecords() {
  static const std::vector<MapRecord> records = BuildRecords();
  return records;
}

}  // namespace mediagen
