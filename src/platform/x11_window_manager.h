// Whether a window manager runs on the X display named by DISPLAY: the root names a check
// window that names itself (a manager that has gone may leave the root's name behind). Only a
// manager makes a window full screen; without one the window keeps its windowed place and size.
// True when the display cannot be asked.
#pragma once

namespace plat {

bool X11WindowManagerRunning();

}  // namespace plat
