#include "platform/random.h"

namespace plat {
namespace {

// PCG32: small, fast, and the same sequence on every machine for a given seed.
struct Pcg32 {
  uint64_t state = 0x853c49e6748fea9bULL;
  static constexpr uint64_t kInc = 0xda3e39cb94b95bdbULL;

  void Seed(uint64_t seed) {
    state = 0;
    Next();
    state += seed;
    Next();
  }
  uint32_t Next() {
    uint64_t old = state;
    state = old * 6364136223846793005ULL + kInc;
    uint32_t xorshifted = uint32_t(((old >> 18u) ^ old) >> 27u);
    uint32_t rot = uint32_t(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32 - rot) & 31));
  }
};
Pcg32 g_rng;

}  // namespace

void SeedRnd(uint32_t seed) { g_rng.Seed(seed); }

int Rand(int lo, int hi) {
  if (lo > hi) {
    int t = lo;
    lo = hi;
    hi = t;
  }
  uint64_t span = uint64_t(int64_t(hi) - int64_t(lo)) + 1;  // 1 .. 2^32
  // Rejection sampling keeps every value equally likely.
  uint64_t limit = (uint64_t(1) << 32) - ((uint64_t(1) << 32) % span);
  uint64_t r;
  do {
    r = g_rng.Next();
  } while (r >= limit);
  return int(int64_t(lo) + int64_t(r % span));
}

}  // namespace plat
