/*
 * Fakes the display, clock and input for tests. Injected input goes straight to the input module's
 * Post* calls; OpenWindow resets the kept frame; Present copies only the changed rectangle into
 * lastFrame (the whole frame on a size change) and then runs onPresent. Time exists only in
 * nowMicros, which clock reads, waits and sleeps move forward.
 */
#include "platform/backend_headless.h"

#include <algorithm>

#include "platform/input.h"
#include "platform/raster.h"

namespace plat {

void HeadlessBackend::MoveMouse(int x, int y) { PostMouseMove(x, y); }

void HeadlessBackend::Click(int x, int y, int button) {
  PostMouseMove(x, y);
  PostMouseButton(button, true);
  PostMouseButton(button, false);
}

void HeadlessBackend::TypeText(const std::string& text) {
  for (unsigned char c : text) PostChar(c);
}

void HeadlessBackend::PressKey(int code) {
  PostKeyHit(code);
  // Only these three keys also arrive as characters, as the real backend posts them.
  if (code == kKeyBackspace || code == kKeyEnter || code == kKeyEscape) PostChar(code);
}

void HeadlessBackend::RequestQuit() { PostQuitRequest(); }
void HeadlessBackend::ChangeFocus() { PostFocusChange(); }

bool HeadlessBackend::OpenWindow(int width, int height, bool fs, const std::string& caption) {
  windowOpen = false;
  if (failOpen) {
    error_ = "no display (headless backend told to fail)";
    return false;
  }
  windowOpen = true;
  fullscreen = fs;
  title = caption;
  frameWidth = width;
  frameHeight = height;
  // Opaque black, so Pixel reads before the first present give black.
  lastFrame.assign(size_t(width) * height, 0xFF000000u);
  ++openCount;
  return true;
}

void HeadlessBackend::Present(const uint32_t* pixels, int width, int height,
                              const FrameArea& changed) {
  if (!windowOpen) return;
  lastChanged = changed;
  // A size change copies the whole frame whatever `changed` says, and counts as a changed present.
  if (width != frameWidth || height != frameHeight) {
    lastFrame.assign(pixels, pixels + size_t(width) * height);
    frameWidth = width;
    frameHeight = height;
    lastChanged = FrameArea{0, 0, width, height};
    ++changedPresentCount;
  } else if (!changed.Empty()) {
    const FrameArea a = raster::Intersect(changed, FrameArea{0, 0, width, height});
    for (int y = a.y0; !a.Empty() && y < a.y1; ++y)
      std::copy(pixels + size_t(y) * width + a.x0, pixels + size_t(y) * width + a.x1,
                lastFrame.begin() + ptrdiff_t(size_t(y) * width + a.x0));
    ++changedPresentCount;
  }
  ++presentCount;
  // inCallback_ keeps a callback that presents or pumps events from running itself again.
  if (onPresent && !inCallback_) {
    inCallback_ = true;
    onPresent(*this);
    inCallback_ = false;
  }
}

void HeadlessBackend::PumpEvents() {
  if (onPoll && !inCallback_) {
    inCallback_ = true;
    onPoll(*this);
    inCallback_ = false;
  }
}

void HeadlessBackend::WaitEvents(int milliseconds) {
  if (milliseconds == 0) return;
  ++waitCount;
  uint64_t step = uint64_t(microsPerWakeUp > 0 ? microsPerWakeUp : 1);
  // With microsPerWakeUp 5000, WaitEvents(2) moves 2000 µs and WaitEvents(-1) moves 5000.
  if (milliseconds > 0 && uint64_t(milliseconds) * 1000 < step) step = uint64_t(milliseconds) * 1000;
  nowMicros += step;
  waitedMicros += step;
}

uint32_t HeadlessBackend::Millisecs() {
  // At the default 100 µs per read, ten reads make one millisecond, so a loop polling the clock
  // reaches any deadline.
  nowMicros += uint64_t(microsPerClockRead);
  return uint32_t(nowMicros / 1000);
}

void HeadlessBackend::Sleep(int milliseconds) {
  if (milliseconds <= 0) return;
  nowMicros += uint64_t(milliseconds) * 1000;
  sleptMicros += uint64_t(milliseconds) * 1000;
}

}  // namespace plat
