// GENERATOR-INTERNAL: look-alike squares of a pieces picture. A piece is a 50x50 square cut
// from the picture; the player has to find where it came from, so no other square of the
// picture may look like it. Used by the generator while it dresses a pieces picture, and by
// the tests on the pictures as the game loads them.
//
//   mediagen::LookalikeFinder finder(pixels, 370, 320);   // 0xAARRGGBB, alpha ignored
//   for (const mediagen::Twin& t : finder.FindTwins(mediagen::PieceCuts(5)))
//     printf("(%d,%d) looks like (%d,%d)\n", t.px, t.py, t.qx, t.qy);
//
// How two squares are compared: as a person sees them at a glance, each square reduced to
// 10x10 cells of 5x5 pixels (the cell's mean colour), so that grain, noise and single pixels
// drop out and shapes and colours remain. Their difference is the root mean square, over the
// 100 cells and the three channels, of the differences of the cell means, in steps of 0..255.
// Two squares whose difference is below kLookalikeDifference look alike.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace mediagen {

constexpr int kSquareSide = 50;  // the side of a piece without the click margin
constexpr int kCellSide = 5;     // 10x10 cells to a square
// Below this a person takes the two squares for the same place: the same texture at most a
// shade lighter, or the same planks or stones with a knot or a nail here and not there.
// From here on something seen at a glance differs: a thing that is in one square only, the
// wall's planks or stones laid out otherwise, another colour.
constexpr double kLookalikeDifference = 15.0;

// Top-left corners x0..x1 by y0..y1 (inclusive) in steps of `step`.
struct CutGrid {
  int x0, x1, y0, y1, step;
};
// Where the game cuts a piece: the 50x50 square at the piece's centre lies at 15..305 across
// and 15..255 down in the 370x320 picture, whatever the click margin.
CutGrid PieceCuts(int step);

// A cut square (px, py) and a square (qx, qy), overlapping it nowhere, that looks like it.
struct Twin {
  int px, py, qx, qy;
  double difference;
};

class LookalikeFinder {
 public:
  LookalikeFinder(const uint32_t* pixels, int width, int height);

  // The difference of the squares with top-left corners (ax, ay) and (bx, by).
  double Difference(int ax, int ay, int bx, int by) const;

  // Every square of the grid that has a look-alike anywhere in the picture (at any pixel
  // position, overlapping it nowhere), in grid order, with its closest look-alike or, when
  // closest is false, the first one found (faster where there are many).
  std::vector<Twin> FindTwins(const CutGrid& cuts, double threshold = kLookalikeDifference,
                              bool closest = true) const;

 private:
  static constexpr int kBlockValues = 48;  // 4x4 blocks of cells, three channels
  static constexpr int kGroup = 8;         // squares grouped 8x8 by position ...
  static constexpr int kPart = 4;          // ... and 4x4 within a group

  // The look-alike of the square at (px, py) closer than limit (in squared cell sums): the
  // closest, or the first found; false when there is none.
  bool Search(int px, int py, int64_t limit, bool closest, Twin* out) const;
  int32_t BoxSum(int channel, int x, int y, int w, int h) const;
  void BlockMeans(int x, int y, float* values) const;  // kBlockValues of the square at (x, y)
  int64_t SquaredCells(int ax, int ay, int bx, int by, int64_t limit) const;
  // Where the cell sums of the corner (x, y) lie in cells_.
  size_t CellIndex(int x, int y) const {
    return size_t(x % kCellSide) * phaseSize_ +
           (size_t(y) * size_t(phaseW_) + size_t(x / kCellSide)) * 3;
  }

  size_t stride_ = 0;
  std::vector<int32_t> sums_[3];         // summed-area table of each channel
  int phaseW_ = 0;                       // corners of one column phase (x modulo 5) in a row
  size_t phaseSize_ = 0;                 // values of one column phase
  std::vector<int16_t> cells_;           // sums of 5x5 pixels, three channels, at every corner
  int positionsW_ = 0, positionsH_ = 0;  // squares exist at 0..width-50 by 0..height-50
  float weight_[kBlockValues] = {};      // cells in the block of each value
  int groupsW_ = 0, groupsH_ = 0, partsW_ = 0, partsH_ = 0;
  std::vector<float> groupMin_, groupMax_;  // range of the block means over each group
  std::vector<float> partMin_, partMax_;    // and over each part
};

}  // namespace mediagen
