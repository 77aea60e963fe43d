// The game's seeded random generator.
//
//   plat::SeedRnd(plat::Millisecs());
//   int x = plat::Rand(0, 319);   // inclusive at both ends
#pragma once
#include <cstdint>

namespace plat {

void SeedRnd(uint32_t seed);
// An integer from lo to hi inclusive; the bounds may come in either order.
int Rand(int lo, int hi);

}  // namespace plat
