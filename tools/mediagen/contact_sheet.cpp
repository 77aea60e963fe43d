// GENERATOR-INTERNAL: one PNG that shows the generated pictures to a person: for every place its
// place image, a mistakes picture beside its altered copy (changed areas outlined in red), a
// pieces picture and the place's last picture.
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "mediagen.h"
#include "raster.h"
#include "text_render.h"

namespace mediagen {
namespace {

constexpr int kPlaceW = 213, kPicW = 185, kRowH = 160, kGap = 6, kColumns = 5;

Raster Load(const std::string& path) {
  Raster r;
  std::string error;
  if (!LoadPngFile(path, &r, &error)) throw std::runtime_error(path + ": " + error);
  return r;
}

// The item rectangles of every picture, from the generated table (x1, x2, y1, y2 per item).
std::vector<int> LoadItems(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::vector<int> v;
  for (std::string line; std::getline(in, line);) v.push_back(std::atoi(line.c_str()));
  // Each picture takes 20 lines (five item rectangles of four values), so 4000 lines cover 200
  // pictures; atoi reads any line that is not a number as 0.
  if (v.size() != 4000) throw std::runtime_error(path + ": not 4000 lines");
  return v;
}

void OutlineItems(Raster& pic, const std::vector<int>& items, int picture, float scale) {
  for (int j = 0; j < 5; ++j) {
    const int* r = &items[size_t(picture * 20 + j * 4)];
    // The table's coordinates are scaled by one factor on both axes to the shrunk picture.
    StrokeRect(pic, r[0] * scale, r[2] * scale, r[1] * scale, r[3] * scale, 1.5f,
               Rgb(230, 30, 30));
  }
}

}  // namespace

void WriteContactSheet(const Paths& paths, const std::string& outPng) {
  const std::string data = paths.out + "/data/";
  const std::vector<int> items = LoadItems(data + "data/leveldata.dat");
  TextFont font(paths.assets + "/font/Quicksand-Bold.ttf");
  // With these constants the sheet is 6 + 213 + 4 × 191 + 6 = 989 pixels wide and, over 21 rows of
  // 166, 3492 tall.
  const int width = kGap + kPlaceW + (kColumns - 1) * (kPicW + kGap) + kGap;
  const int rows = 21;
  Raster sheet(width, kGap + rows * (kRowH + kGap), Rgb(40, 40, 46));
  const float picScale = float(kPicW) / 370.0f;

  for (int p = 1; p <= rows; ++p) {
    int y = kGap + (p - 1) * (kRowH + kGap);
    Raster place = Load(data + "screens/place" + std::to_string(p) + ".png");
    Blit(sheet, place, kGap, float(y), kPlaceW, kRowH);
    Raster label = font.Render(std::to_string(p), 28, Rgb(255, 255, 255), 2);
    // The outline is drawn first and two pixels further up and left, so the white number sits
    // inside its black border.
    Draw(sheet, Outline(label, 2, Rgb(0, 0, 0)), kGap + 2, y + 2);
    Draw(sheet, label, kGap + 4, y + 4);
    // Place 21 gets only its place image and number; the four picture columns are for places 1 to
    // 20.
    if (p > 20) continue;

    int first = (p - 1) * 10;
    int mistakes = first % 4 == 3 ? first + 1 : first;
    // pieces is the first index from first on whose remainder by 4 is 3: for p = 2, first = 10, so
    // mistakes = 10, pieces = 11 and the last is 19, giving bild11a, bild11b, bild12a and bild20a.
    int pieces = first + (3 - first % 4 + 4) % 4;
    int shown[kColumns - 1] = {mistakes, mistakes, pieces, first + 9};
    for (int c = 0; c < kColumns - 1; ++c) {
      int n = shown[c] + 1;
      bool altered = c == 1;
      Raster pic = Load(data + "pics/bild" + std::to_string(n) + (altered ? "b" : "a") + ".png");
      Raster small = Scaled(pic, kPicW, kRowH);
      // Only the altered copy in column 1 gets outlines, found by the 0-based index, while file
      // names count from 1.
      if (altered) OutlineItems(small, items, shown[c], picScale);
      Draw(sheet, small, kGap + kPlaceW + kGap + c * (kPicW + kGap), y);
    }
  }
  std::vector<uint8_t> png = EncodeRgbaPng(sheet);
  std::ofstream out(outPng, std::ios::binary);
  out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  // The stream's state after writing catches both a file that would not open and a failed write.
  if (!out) throw std::runtime_error("cannot write " + outPng);
}

}  // namespace mediagen
