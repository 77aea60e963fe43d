// The real SDL backend, run through SDL's offscreen video and dummy audio drivers so that it is
// covered without a display or a sound card. Each test runs in its own process (CTest).
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/backend.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/platform.h"

using namespace plat;

namespace {

struct SdlSession {
  explicit SdlSession(const char* videoDriver) {
    if (videoDriver) setenv("SDL_VIDEODRIVER", videoDriver, 1);
    else unsetenv("SDL_VIDEODRIVER");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    UseSdlBackend();
    InitPlatform();
  }
  ~SdlSession() { ShutdownPlatform(); }
};

}  // namespace

TEST(SdlBackendTest, OpensDrawsPresentsAndClosesAWindow) {
  SdlSession sdl("offscreen");
  SetAppTitle("Quorvane");
  ASSERT_TRUE(OpenDisplay(800, 600, 0, 60)) << CurrentBackend().error();
  EXPECT_TRUE(DisplayOpen());
  SetBlend(kBlendSolid);
  SetColor(200, 100, 50);
  DrawRect(0, 0, 800, 600);
  uint32_t start = Millisecs();
  for (int i = 0; i < 10; ++i) {
    Flip();
    MouseHit(kMouseLeft);  // pumps the event queue
  }
  // Ten paced frames take about a sixth of a second.
  EXPECT_GE(Millisecs() - start, 140u);
  EXPECT_EQ(FramePixels()[0] & 0xFFFFFFu, 0xC86432u);
  CloseDisplay();
  EXPECT_FALSE(DisplayOpen());
}

TEST(SdlBackendTest, ReopensTheDisplayAsFullScreenAndBack) {
  SdlSession sdl("offscreen");
  ASSERT_TRUE(OpenDisplay(800, 600, 0, 60)) << CurrentBackend().error();
  ASSERT_TRUE(OpenDisplay(800, 600, 24, 60)) << CurrentBackend().error();
  EXPECT_TRUE(DisplayFullscreen());
  Flip();
  ASSERT_TRUE(OpenDisplay(800, 600, 0, 60)) << CurrentBackend().error();
  EXPECT_FALSE(DisplayFullscreen());
  Flip();
}

TEST(SdlBackendTest, WithoutAnyDisplayOpeningFailsWithAReason) {
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  SdlSession sdl(nullptr);
  EXPECT_FALSE(OpenDisplay(800, 600, 0, 60));
  EXPECT_FALSE(DisplayOpen());
  EXPECT_NE(CurrentBackend().error().find("no display"), std::string::npos)
      << CurrentBackend().error();
  Flip();  // harmless
}
