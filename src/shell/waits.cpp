#include <algorithm>
#include <climits>

#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/input.h"
#include "shell/shell.h"

void GameShell::WaitOrClick(int milliseconds, int clickable) {
  uint32_t start = plat::Millisecs();
  if (clickable == 1) plat::FlushMouse();
  // Each pass stops at the first test that ends the wait, so later inputs stay pending.
  for (;;) {
    const int64_t elapsed = uint32_t(plat::Millisecs() - start);
    if (elapsed > int64_t(milliseconds)) return;
    if (clickable == 1 && plat::MouseHit(plat::kMouseLeft) > 0) return;
    if (plat::AppTerminate()) return;
    if (plat::KeyHit(plat::kKeyEscape) > 0) return;
    // Asleep until a message comes or the first moment the time test can end the wait.
    plat::WaitForEvents(int(std::min<int64_t>(int64_t(milliseconds) + 1 - elapsed, INT_MAX)));
  }
}

void GameShell::ShowSplash() {
  plat::SetClsColor(0, 0, 0);
  plat::Cls();
  plat::Flip();
  plat::ImagePtr splash = LoadDiskPicture(kSplashFile, "the splash is skipped");
  if (!splash) return;
  for (int k = 1; k <= 50; ++k) {
    uint32_t t = plat::Millisecs();
    plat::Cls();
    plat::SetAlpha(k / 50.0f);
    plat::DrawImage(*splash, 0, 0);
    plat::Flip();
    // The rest of the step reads the clock only: nothing else to wake for.
    for (uint32_t passed; (passed = plat::Millisecs() - t) <= 20u;) plat::Delay(int(21 - passed));
  }
  plat::SetAlpha(1);
  plat::DrawImage(*splash, 0, 0);
  plat::Flip();
  WaitOrClick(1000, 1);
}
