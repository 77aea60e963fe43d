// Full screen on a real X display that has no window manager (a kiosk, a minimal session): the
// SDL backend on an X server of the test's own (Xvfb), the picture read back from the server.
// Each test runs in its own process (CTest).
#include <SDL.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ostream>
#include <string>
#include <thread>

#include "platform/backend.h"
#include "platform/canvas.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/platform.h"

// Last: Xlib's macros (None, Bool, Status...) would meet the names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace {

// An X server of the test's own with nothing else on it; the server picks a free display.
class XvfbServer {
 public:
  XvfbServer(int width, int height) {
    int fds[2];
    if (pipe(fds) != 0) return;
    const std::string fd = std::to_string(fds[1]);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const char* argv[] = {"Xvfb",          "-displayfd", fd.c_str(), "-screen", "0",
                          screen.c_str(), "-nolisten",  "tcp",      nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ) != 0)
      pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    // The server writes its display number once it takes connections.
    std::string number;
    char c;
    while (pid_ > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~XvfbServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  const std::string& display() const { return display_; }  // empty: no server

 private:
  pid_t pid_ = 0;
  std::string display_;
};

// Four quarters of distinct colours, so a scaled frame can be checked away from their edges.
constexpr uint32_t kQuarters[4] = {0xC83214u, 0x1E9650u, 0x2846DCu, 0xF0DC3Cu};

void DrawQuarters() {
  plat::SetBlend(plat::kBlendSolid);
  for (int q = 0; q < 4; ++q) {
    const uint32_t c = kQuarters[q];
    plat::SetColor(int(c >> 16), int((c >> 8) & 255), int(c & 255));
    plat::DrawRect(float(q % 2 * 400), float(q / 2 * 300), 400, 300);
  }
}

struct ScreenCase {
  const char* name;
  int width, height;    // the display
  plat::FrameFit fit;   // where the whole frame must be seen on it
};

void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

class X11FullScreenTest : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(X11FullScreenTest, WithoutAWindowManagerTheWholeFrameIsShownAndPointedAt) {
  const ScreenCase& c = GetParam();
  XvfbServer server(c.width, c.height);
  if (server.display().empty()) GTEST_SKIP() << "no Xvfb to make an X display with";
  setenv("DISPLAY", server.display().c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  // With no session bus named, libdbus (under SDL) would try to start one through this X
  // display, and keeps a buffer when it cannot.
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quorvane-test-bus", 0);
  struct Platform {  // closed before the server goes, whatever happens
    Platform() {
      plat::UseSdlBackend();
      plat::InitPlatform();
    }
    ~Platform() { plat::ShutdownPlatform(); }
  } platform;
  ASSERT_TRUE(plat::OpenDisplay(800, 600, 24, 60)) << plat::CurrentBackend().error();
  DrawQuarters();
  plat::Flip();

  Display* x = XOpenDisplay(server.display().c_str());
  ASSERT_NE(x, nullptr);
  const Window root = DefaultRootWindow(x);
  XImage* shown = XGetImage(x, root, 0, 0, unsigned(c.width), unsigned(c.height), AllPlanes,
                            ZPixmap);
  ASSERT_NE(shown, nullptr);
  auto at = [&](int px, int py) { return uint32_t(XGetPixel(shown, px, py)) & 0xFFFFFFu; };
  for (int q = 0; q < 4; ++q) {
    // Near each corner of the frame and in the middle of each quarter.
    const int cx = c.fit.x + (q % 2 ? c.fit.width - 3 : 2);
    const int cy = c.fit.y + (q / 2 ? c.fit.height - 3 : 2);
    EXPECT_EQ(at(cx, cy), kQuarters[q]) << "corner " << q << " at " << cx << "," << cy;
    const int mx = c.fit.x + (q % 2 * 2 + 1) * c.fit.width / 4;
    const int my = c.fit.y + (q / 2 * 2 + 1) * c.fit.height / 4;
    EXPECT_EQ(at(mx, my), kQuarters[q]) << "quarter " << q << " at " << mx << "," << my;
  }
  if (c.fit.x > 0) {  // black bars beside the frame
    EXPECT_EQ(at(c.fit.x / 2, c.height / 2), 0u);
    EXPECT_EQ(at(c.width - 1 - c.fit.x / 2, c.height / 2), 0u);
  }
  XDestroyImage(shown);

  // The pointer over frame pixel (700, 500) is taken to be there.
  const int sx = c.fit.x + (2 * 700 + 1) * c.fit.width / 1600;
  const int sy = c.fit.y + (2 * 500 + 1) * c.fit.height / 1200;
  XWarpPointer(x, 0, root, 0, 0, 0, 0, sx, sy);
  XSync(x, False);
  auto near = [](plat::MousePoint p) {
    return std::abs(p.x - 700) <= 1 && std::abs(p.y - 500) <= 1;
  };
  plat::MousePoint pointer = plat::MousePosition();
  for (int i = 0; i < 100 && !near(pointer); ++i) {  // until the server's message comes
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    pointer = plat::MousePosition();
  }
  EXPECT_TRUE(near(pointer)) << pointer.x << "," << pointer.y << " from " << sx << "," << sy;
  XCloseDisplay(x);
}

const ScreenCase kScreens[] = {
    {"LargerDisplayScaledUp", 1024, 768, {0, 0, 1024, 768}},
    {"DisplayOfTheFramesSize", 800, 600, {0, 0, 800, 600}},
    {"WideDisplayWithBars", 1280, 720, {160, 0, 960, 720}},
};

INSTANTIATE_TEST_SUITE_P(X11, X11FullScreenTest, ::testing::ValuesIn(kScreens),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
