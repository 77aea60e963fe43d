#include "platform/display.h"

#include "platform/backend.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/image.h"
#include "platform/input.h"
#include "platform/platform.h"

namespace plat {
namespace {

struct DisplayState {
  std::string title;
  bool open = false;
  bool fullscreen = false;
  // Frame n of the schedule is due at base + n * 1000 / 60.
  bool scheduleStarted = false;
  uint32_t base = 0;
  int n = 0;
};
DisplayState g;

// Ends the frame and sends what changed of it: nothing when it is the frame shown last.
void PresentNow() {
  EndFrame();
  const FrameArea changed = TakeChangedArea();
  CurrentBackend().Present(EndedFramePixels(), kFrameWidth, kFrameHeight, changed);
}

// Sleeps to the next sixtieth of a second; a late frame restarts the schedule instead of
// catching up with a burst of quick frames.
void PresentPacedBySleep() {
  Backend& b = CurrentBackend();
  uint32_t now = b.Millisecs();
  if (!g.scheduleStarted) {  // the first frame of a schedule has nothing to wait for
    g.scheduleStarted = true;
    g.base = now;
    g.n = 0;
    PresentNow();
    return;
  }
  uint32_t due = g.base + uint32_t((g.n + 1) * 1000 / 60);
  int32_t wait = int32_t(due - now);
  if (wait >= 0) {
    if (wait > 0) b.Sleep(wait);
    if (++g.n == 60) {  // rebase every second so the count never grows large
      g.base += 1000;
      g.n = 0;
    }
  } else {
    g.base = now;
    g.n = 0;
  }
  PresentNow();
}

}  // namespace

void SetAppTitle(const std::string& title) { g.title = title; }
const std::string& AppTitle() { return g.title; }

bool OpenDisplay(int width, int height, int depth, int hz, unsigned flags) {
  Backend& b = CurrentBackend();
  if (g.open) b.CloseWindow();
  g.open = false;
  bool fs = depth != 0;
  if (!b.OpenWindow(kFrameWidth, kFrameHeight, fs, g.title)) return false;
  g.open = true;
  g.fullscreen = fs;
  g.scheduleStarted = false;

  ResetDrawState();
  SetDefaultImageFlags(kImageMasked | kImageFiltered);
  Cls();
  Flip();
  Flip();
  return true;
}

void CloseDisplay() {
  if (!g.open) return;
  CurrentBackend().CloseWindow();
  g.open = false;
}

bool DisplayOpen() { return g.open; }
bool DisplayFullscreen() { return g.open && g.fullscreen; }

void Flip() {
  if (!g.open) return;
  PostFramePresented();
  PresentPacedBySleep();
}

FrameFit FitFrame(int frameWidth, int frameHeight, int surfaceWidth, int surfaceHeight) {
  FrameFit fit;
  if (frameWidth <= 0 || frameHeight <= 0 || surfaceWidth <= 0 || surfaceHeight <= 0) return fit;
  const int64_t fw = frameWidth, fh = frameHeight, sw = surfaceWidth, sh = surfaceHeight;
  if (sw * fh <= sh * fw) {  // the width limits: bars above and below
    fit.width = surfaceWidth;
    fit.height = int((sw * fh + fw / 2) / fw);
  } else {  // the height limits: bars left and right
    fit.height = surfaceHeight;
    fit.width = int((sh * fw + fh / 2) / fh);
  }
  fit.width = fit.width < 1 ? 1 : fit.width;
  fit.height = fit.height < 1 ? 1 : fit.height;
  fit.x = (surfaceWidth - fit.width) / 2;
  fit.y = (surfaceHeight - fit.height) / 2;
  return fit;
}

namespace {
// Rounds toward minus infinity, so a position left of the frame never maps onto column 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
}  // namespace

void SurfaceToFrame(const FrameFit& fit, int frameWidth, int frameHeight, int* x, int* y) {
  if (fit.width <= 0 || fit.height <= 0) return;
  // The frame pixel under the middle of the surface pixel.
  *x = int(FloorDiv((int64_t(*x - fit.x) * 2 + 1) * frameWidth, int64_t(fit.width) * 2));
  *y = int(FloorDiv((int64_t(*y - fit.y) * 2 + 1) * frameHeight, int64_t(fit.height) * 2));
}

}  // namespace plat
