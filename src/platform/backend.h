// The one seam between the platform layer and the outside world. Two implementations:
// SdlBackend (backend_sdl.cpp: real window, events, audio device) and HeadlessBackend
// (backend_headless.h: frames in memory, injected input, virtual time) for the tests.
// The backend is chosen in one place: plat::UseSdlBackend / plat::UseBackend (platform.h).
#pragma once
#include <cstdint>
#include <string>

#include "platform/canvas.h"

namespace plat {

class Backend {
 public:
  virtual ~Backend() = default;

  // Brings up what is needed before any window: timing and the audio output (a missing audio
  // device is not an error: the game is silent). Idempotent.
  virtual void Init() = 0;
  // Closes the window and the audio output. Idempotent.
  virtual void Shutdown() = 0;

  // Opens the window (or full screen) showing a width x height frame, closing any open one.
  // False when no display can be opened; error() then says why.
  virtual bool OpenWindow(int width, int height, bool fullscreen, const std::string& title) = 0;
  virtual void CloseWindow() = 0;
  virtual const std::string& error() const = 0;
  // Shows a frame of 0xFFRRGGBB pixels, row by row; called once per presented frame. Outside
  // `changed` the pixels are those of the last call, and where it is empty the display need not
  // be touched. The pixels stay readable after the call (they are the canvas's frame), so a
  // display that loses its picture can show them again.
  virtual void Present(const uint32_t* pixels, int width, int height,
                       const FrameArea& changed) = 0;
  virtual void SetPointerVisible(bool visible) = 0;

  // Processes pending window messages, feeding the Post* functions of input.h.
  virtual void PumpEvents() = 0;
  // Blocks until a window message arrives or `milliseconds` have passed (negative: no limit),
  // processing at most what arrived, as PumpEvents would. It may end sooner with nothing to
  // show (the real backend looks for termination signals a few times a second); callers
  // loop until what they wait for is there.
  virtual void WaitEvents(int milliseconds) = 0;

  // Milliseconds, 32-bit wrap-around.
  virtual uint32_t Millisecs() = 0;
  virtual void Sleep(int milliseconds) = 0;
};

// The clock of a real backend: the system's monotonic clock in milliseconds, taken to 32 bits.
// It counts from a point that differs between runs (not from the program's start), so the
// random generator seeded from it at start-up gets a different seed each run.
uint32_t SystemMillisecs();

}  // namespace plat
