/*
 * Checks the platform's seeded random numbers: one seed always replays one sequence, a range
 * covers both ends in either order, and the full int range yields both signs.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

#include "platform/random.h"

using namespace plat;

TEST(RandomTest, TheSameSeedGivesTheSameSequence) {
  SeedRnd(1234);
  std::vector<int> a, b;
  for (int i = 0; i < 50; ++i) a.push_back(Rand(0, 1000000));
  SeedRnd(1234);
  for (int i = 0; i < 50; ++i) b.push_back(Rand(0, 1000000));
  EXPECT_EQ(a, b);
  // A neighbouring seed must change at least one of the 50 draws.
  SeedRnd(1235);
  std::vector<int> c;
  for (int i = 0; i < 50; ++i) c.push_back(Rand(0, 1000000));
  EXPECT_NE(a, c);
}

TEST(RandomTest, RangesAreInclusiveAtBothEnds) {
  struct Case { int lo, hi; };
  // {9, 7} gives its bounds reversed; it must still cover 7 to 9, and {5, 5} only 5.
  for (Case k : {Case{0, 3}, Case{-2, 2}, Case{5, 5}, Case{9, 7}}) {
    SeedRnd(99);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
      int v = Rand(k.lo, k.hi);
      ASSERT_GE(v, std::min(k.lo, k.hi));
      ASSERT_LE(v, std::max(k.lo, k.hi));
      seen.insert(v);
    }
    // Each value must turn up in 2000 draws: -2..2 gives five.
    EXPECT_EQ(int(seen.size()), std::abs(k.hi - k.lo) + 1) << k.lo << ".." << k.hi;
  }
}

TEST(RandomTest, TheWidestRangeStaysInRange) {
  SeedRnd(7);
  bool negative = false, positive = false;
  for (int i = 0; i < 200; ++i) {
    // The width of this range does not fit in an int.
    int v = Rand(INT_MIN, INT_MAX);
    negative |= v < 0;
    positive |= v > 0;
  }
  EXPECT_TRUE(negative);
  EXPECT_TRUE(positive);
}
