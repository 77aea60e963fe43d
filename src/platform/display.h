// The display: an 800x600 window or full screen, and presenting the frame.
//
//   plat::SetAppTitle("Quorvane");
//   if (!plat::OpenDisplay(800, 600, 0, 60)) ...   // depth 0: a window
//   ... draw into the frame (canvas.h) ...
//   plat::Flip();                                  // paced to 60 frames a second
#pragma once
#include <string>

namespace plat {

void SetAppTitle(const std::string& title);
const std::string& AppTitle();

// depth 0 opens a window, any other depth full screen. Closes the display open before, resets
// the drawing state, makes masked | filtered the default image flags, then clears the frame
// to black and presents it twice. False when no display could be opened.
bool OpenDisplay(int width, int height, int depth, int hz, unsigned flags = 0);
void CloseDisplay();
bool DisplayOpen();
bool DisplayFullscreen();

// Presents the frame being drawn; its content stays as the start of the next frame. Paced to
// 60 frames a second by sleeping to the next sixtieth of a second, in a window and in full
// screen alike, since the backends' displays have no vertical sync to wait for (a late frame
// restarts the schedule instead of catching up).
void Flip();

// Where a frame lands on a display surface of another size (desktop full screen): scaled to
// fit, keeping its shape, centred between black bars.
struct FrameFit {
  int x = 0, y = 0, width = 0, height = 0;
};
FrameFit FitFrame(int frameWidth, int frameHeight, int surfaceWidth, int surfaceHeight);
// A surface position (a pointer on the display) in frame pixels; positions on the bars fall
// outside the frame.
void SurfaceToFrame(const FrameFit& fit, int frameWidth, int frameHeight, int* x, int* y);

}  // namespace plat
