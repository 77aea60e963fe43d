#include "platform/clock.h"

#include "platform/backend.h"
#include "platform/platform.h"

namespace plat {

uint32_t Millisecs() { return CurrentBackend().Millisecs(); }

void Delay(int milliseconds) {
  if (milliseconds > 0) CurrentBackend().Sleep(milliseconds);
}

}  // namespace plat
