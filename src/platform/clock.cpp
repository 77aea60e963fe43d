#include "platform/clock.h"

#include <time.h>

#include "platform/backend.h"
#include "platform/platform.h"

namespace plat {

uint32_t Millisecs() { return CurrentBackend().Millisecs(); }

uint32_t SystemMillisecs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Unsigned arithmetic: the wrap-around to 32 bits is defined and expected.
  return uint32_t(uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u);
}

void Delay(int milliseconds) {
  if (milliseconds > 0) CurrentBackend().Sleep(milliseconds);
}

}  // namespace plat
