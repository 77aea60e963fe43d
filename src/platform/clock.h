// The millisecond clock and sleeping.
//
//   uint32_t start = plat::Millisecs();
//   while (plat::Millisecs() - start <= 1000u) { ... }   // 32-bit wrap-around is fine
#pragma once
#include <cstdint>

namespace plat {

// Milliseconds since an arbitrary start, at 1 ms resolution; wraps around in 32 bits.
// On the headless backend it is virtual time that moves a little at each read.
uint32_t Millisecs();
// Sleeps (virtual time on the headless backend).
void Delay(int milliseconds);

}  // namespace plat
