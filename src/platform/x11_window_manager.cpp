// Asking the X display about its window manager, apart from the SDL backend so that Xlib's
// macros (None, Bool, Status...) stay out of everything else.
#include "platform/x11_window_manager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace plat {
namespace {

// The window property `name` of X window `w` when it holds one window id, else 0.
Window WindowProperty(Display* display, Window w, Atom name) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  Window value = 0;
  if (XGetWindowProperty(display, w, name, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                         &data) == Success &&
      type == XA_WINDOW && format == 32 && count == 1 && data)
    value = Window(*reinterpret_cast<unsigned long*>(data));
  if (data) XFree(data);
  return value;
}

int IgnoreXError(Display*, XErrorEvent*) { return 0; }

}  // namespace

bool X11WindowManagerRunning() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return true;  // cannot tell: leave full screen to SDL
  bool running = false;
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check != None) {
    // The check window may be gone: an error about it only means no manager.
    XErrorHandler before = XSetErrorHandler(IgnoreXError);
    const Window named = WindowProperty(display, DefaultRootWindow(display), check);
    running = named != 0 && WindowProperty(display, named, check) == named;
    XSync(display, False);
    XSetErrorHandler(before);
  }
  XCloseDisplay(display);
  return running;
}

}  // namespace plat
