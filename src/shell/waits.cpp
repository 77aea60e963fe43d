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
    if (int64_t(uint32_t(plat::Millisecs() - start)) > int64_t(milliseconds)) return;
    if (clickable == 1 && plat::MouseHit(plat::kMouseLeft) > 0) return;
    if (plat::AppTerminate()) return;
    if (plat::KeyHit(plat::kKeyEscape) > 0) return;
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
    while (plat::Millisecs() - t <= 20u) {
    }
  }
  plat::SetAlpha(1);
  plat::DrawImage(*splash, 0, 0);
  plat::Flip();
  WaitOrClick(1000, 1);
}
