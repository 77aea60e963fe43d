// GENERATOR-INTERNAL: the look-alike search of lookalike.h.
//
// Comparing every cut square with every square of the picture cell by cell would cost about
// 10^11 operations per picture. A coarser view of a square bounds the difference from below:
// a block of n cells has the mean of its cells, and n times the squared difference of two
// blocks' means never exceeds the sum of the squared differences of their cells. Each square
// is seen as 4x4 blocks of cells; squares are grouped by position, 8x8 to a group and 4x4
// to a part, and each group and part keeps the range of its squares' block means. The search
// drops whole groups, then parts, whose ranges lie too far off, and compares cells only for
// the squares of the few parts that remain. The bounds are reckoned in floating point with a
// safety margin; the cells are compared exactly, in whole numbers.
#include "lookalike.h"

#include <algorithm>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mediagen {

namespace {

constexpr int kCells = kSquareSide / kCellSide;   // per side
constexpr int kCellValues = kCells * kCells * 3;  // one square's cells, three channels
constexpr int kCellPixels = kCellSide * kCellSide;
constexpr int kSplit[5] = {0, 3, 5, 7, 10};  // the 4x4 blocks' bounds, in cells

// Sum of the squared differences of the 30 values of a row of ten cells. Each square is at
// most 6375^2, so the 30 fit in 32 bits.
inline int32_t RowSquares(const int16_t* a, const int16_t* b) {
#if defined(__SSE2__)
  __m128i sum = _mm_setzero_si128();
  for (int i = 0; i < 24; i += 8) {
    __m128i d = _mm_sub_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i)),
                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i)));
    sum = _mm_add_epi32(sum, _mm_madd_epi16(d, d));
  }
  // The last six values; the two after them belong to another cell and are masked off.
  const __m128i lastSix = _mm_set_epi16(0, 0, -1, -1, -1, -1, -1, -1);
  __m128i d =
      _mm_and_si128(_mm_sub_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 24)),
                                  _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 24))),
                    lastSix);
  sum = _mm_add_epi32(sum, _mm_madd_epi16(d, d));
  sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(1, 0, 3, 2)));
  sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(2, 3, 0, 1)));
  return _mm_cvtsi128_si32(sum);
#else
  int32_t sum = 0;
  for (int i = 0; i < 30; ++i) {
    int32_t d = int32_t(a[i]) - int32_t(b[i]);
    sum += d * d;
  }
  return sum;
#endif
}

double ToDifference(int64_t squaredSums) {
  return std::sqrt(double(squaredSums) / (double(kCellValues) * kCellPixels * kCellPixels));
}
int64_t ToSquaredSums(double difference) {
  return int64_t(std::ceil(difference * difference * kCellValues * kCellPixels * kCellPixels));
}

// A bound in squared means only rules squares out when it clears the limit by more than
// floating point could have erred.
inline bool Exceeds(float bound, float limit) { return bound > limit * 1.0001f + 0.01f; }

// Lower bound of the squared differences of the cell means between a square with block
// means v and any square whose block means lie in [lo, hi]; weight[d] is the number of cells
// of value d. Four running sums, so that the compiler can use vector instructions.
float RangeBound(const float* v, const float* lo, const float* hi, const float* weight, int n) {
  float s[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  for (int d = 0; d < n; d += 4)
    for (int k = 0; k < 4; ++k) {
      float gap = std::max(0.0f, std::max(lo[d + k] - v[d + k], v[d + k] - hi[d + k]));
      s[k] += weight[d + k] * gap * gap;
    }
  return (s[0] + s[1]) + (s[2] + s[3]);
}

}  // namespace

CutGrid PieceCuts(int step) { return CutGrid{15, 305, 15, 255, step}; }

LookalikeFinder::LookalikeFinder(const uint32_t* pixels, int width, int height) {
  positionsW_ = std::max(0, width - kSquareSide + 1);
  positionsH_ = std::max(0, height - kSquareSide + 1);
  if (positionsW_ == 0 || positionsH_ == 0) {
    positionsW_ = positionsH_ = 0;
    return;
  }
  // Summed-area tables, one per channel.
  stride_ = size_t(width) + 1;
  for (int c = 0; c < 3; ++c) {
    int shift = 16 - 8 * c;
    std::vector<int32_t>& t = sums_[c];
    t.assign(stride_ * size_t(height + 1), 0);
    for (int y = 0; y < height; ++y) {
      int32_t row = 0;
      for (int x = 0; x < width; ++x) {
        row += int32_t((pixels[size_t(y) * size_t(width) + size_t(x)] >> shift) & 255u);
        t[size_t(y + 1) * stride_ + size_t(x + 1)] = t[size_t(y) * stride_ + size_t(x + 1)] + row;
      }
    }
  }
  // Cell sums at every corner, stored by the corner's column modulo 5, so that the ten cells
  // of a square's row lie side by side: 30 values (at most 25 * 255, so 16 bits) to compare.
  int cellsW = width - kCellSide + 1, cellsH = height - kCellSide + 1;
  phaseW_ = (cellsW + kCellSide - 1) / kCellSide;
  phaseSize_ = size_t(phaseW_) * size_t(cellsH) * 3;
  cells_.assign(phaseSize_ * kCellSide + 8, 0);  // a row's last load reads two values past it
  for (int y = 0; y < cellsH; ++y)
    for (int x = 0; x < cellsW; ++x)
      for (int c = 0; c < 3; ++c)
        cells_[CellIndex(x, y) + size_t(c)] = int16_t(BoxSum(c, x, y, kCellSide, kCellSide));
  for (int b = 0; b < 16; ++b) {
    int cells = (kSplit[b % 4 + 1] - kSplit[b % 4]) * (kSplit[b / 4 + 1] - kSplit[b / 4]);
    for (int c = 0; c < 3; ++c) weight_[b * 3 + c] = float(cells);
  }

  groupsW_ = (positionsW_ + kGroup - 1) / kGroup;
  groupsH_ = (positionsH_ + kGroup - 1) / kGroup;
  partsW_ = (positionsW_ + kPart - 1) / kPart;
  partsH_ = (positionsH_ + kPart - 1) / kPart;
  groupMin_.assign(size_t(groupsW_) * size_t(groupsH_) * kBlockValues, 1e9f);
  groupMax_.assign(groupMin_.size(), -1e9f);
  partMin_.assign(size_t(partsW_) * size_t(partsH_) * kBlockValues, 1e9f);
  partMax_.assign(partMin_.size(), -1e9f);
  float v[kBlockValues];
  for (int y = 0; y < positionsH_; ++y)
    for (int x = 0; x < positionsW_; ++x) {
      BlockMeans(x, y, v);
      size_t g = (size_t(y / kGroup) * size_t(groupsW_) + size_t(x / kGroup)) * kBlockValues;
      size_t p = (size_t(y / kPart) * size_t(partsW_) + size_t(x / kPart)) * kBlockValues;
      for (int d = 0; d < kBlockValues; ++d) {
        groupMin_[g + size_t(d)] = std::min(groupMin_[g + size_t(d)], v[d]);
        groupMax_[g + size_t(d)] = std::max(groupMax_[g + size_t(d)], v[d]);
        partMin_[p + size_t(d)] = std::min(partMin_[p + size_t(d)], v[d]);
        partMax_[p + size_t(d)] = std::max(partMax_[p + size_t(d)], v[d]);
      }
    }
}

int32_t LookalikeFinder::BoxSum(int c, int x, int y, int w, int h) const {
  const int32_t* t = sums_[c].data();
  return t[size_t(y + h) * stride_ + size_t(x + w)] - t[size_t(y) * stride_ + size_t(x + w)] -
         t[size_t(y + h) * stride_ + size_t(x)] + t[size_t(y) * stride_ + size_t(x)];
}

void LookalikeFinder::BlockMeans(int x, int y, float* v) const {
  for (int b = 0; b < 16; ++b) {
    int bx = kSplit[b % 4] * kCellSide, w = (kSplit[b % 4 + 1] - kSplit[b % 4]) * kCellSide;
    int by = kSplit[b / 4] * kCellSide, h = (kSplit[b / 4 + 1] - kSplit[b / 4]) * kCellSide;
    for (int c = 0; c < 3; ++c)
      v[b * 3 + c] = float(BoxSum(c, x + bx, y + by, w, h)) / float(w * h);
  }
}

// Sum over the 100 cells and three channels of the squared differences of the cell sums;
// stops early once it reaches limit.
int64_t LookalikeFinder::SquaredCells(int ax, int ay, int bx, int by, int64_t limit) const {
  int64_t sum = 0;
  for (int j = 0; j < kCells; ++j) {
    sum += RowSquares(&cells_[CellIndex(ax, ay + kCellSide * j)],
                      &cells_[CellIndex(bx, by + kCellSide * j)]);
    if (sum >= limit) return sum;
  }
  return sum;
}

double LookalikeFinder::Difference(int ax, int ay, int bx, int by) const {
  return ToDifference(SquaredCells(ax, ay, bx, by, INT64_MAX));
}

std::vector<Twin> LookalikeFinder::FindTwins(const CutGrid& cuts, double threshold,
                                             bool closest) const {
  std::vector<Twin> twins;
  const int64_t limit = ToSquaredSums(threshold);
  for (int py = cuts.y0; py <= cuts.y1 && py < positionsH_; py += cuts.step)
    for (int px = cuts.x0; px <= cuts.x1 && px < positionsW_; px += cuts.step) {
      Twin t;
      if (Search(px, py, limit, closest, &t)) twins.push_back(t);
    }
  return twins;
}

bool LookalikeFinder::Search(int px, int py, int64_t limit, bool closest, Twin* out) const {
  float v[kBlockValues];
  BlockMeans(px, py, v);
  int64_t best = limit;  // only squares closer than the best so far are of interest
  int bestX = -1, bestY = -1;
  // The limit in squared means: cell sums hold 25 pixels each.
  auto meanLimit = [&]() { return float(double(best) / (kCellPixels * kCellPixels)); };
  auto allOverlap = [&](int x0, int y0, int x1, int y1) {
    return x0 > px - kSquareSide && x1 < px + kSquareSide && y0 > py - kSquareSide &&
           y1 < py + kSquareSide;
  };
  auto found = [&]() {
    *out = Twin{px, py, bestX, bestY, ToDifference(best)};
    return true;
  };
  for (int gy = 0; gy < groupsH_; ++gy)
    for (int gx = 0; gx < groupsW_; ++gx) {
      int gx0 = gx * kGroup, gy0 = gy * kGroup;
      int gx1 = std::min(gx0 + kGroup, positionsW_) - 1,
          gy1 = std::min(gy0 + kGroup, positionsH_) - 1;
      if (allOverlap(gx0, gy0, gx1, gy1)) continue;
      size_t g = (size_t(gy) * size_t(groupsW_) + size_t(gx)) * kBlockValues;
      if (Exceeds(RangeBound(v, &groupMin_[g], &groupMax_[g], weight_, kBlockValues), meanLimit()))
        continue;
      for (int ty = gy0 / kPart; ty * kPart <= gy1; ++ty)
        for (int tx = gx0 / kPart; tx * kPart <= gx1; ++tx) {
          int x0 = tx * kPart, y0 = ty * kPart;
          int x1 = std::min(x0 + kPart, positionsW_) - 1,
              y1 = std::min(y0 + kPart, positionsH_) - 1;
          if (allOverlap(x0, y0, x1, y1)) continue;
          size_t t = (size_t(ty) * size_t(partsW_) + size_t(tx)) * kBlockValues;
          if (Exceeds(RangeBound(v, &partMin_[t], &partMax_[t], weight_, kBlockValues),
                      meanLimit()))
            continue;
          for (int qy = y0; qy <= y1; ++qy)
            for (int qx = x0; qx <= x1; ++qx) {
              if (std::abs(qx - px) < kSquareSide && std::abs(qy - py) < kSquareSide) continue;
              int64_t sum = SquaredCells(px, py, qx, qy, best);
              if (sum >= best) continue;
              best = sum, bestX = qx, bestY = qy;
              if (!closest) return found();
            }
        }
    }
  return bestX >= 0 && found();
}

}  // namespace mediagen
