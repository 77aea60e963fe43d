// The real SDL backend, run through SDL's offscreen video and dummy audio drivers so that it is
// covered without a display or a sound card. Each test runs in its own process (CTest).
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

#include "ogg_encode.h"
#include "platform/audio.h"
#include "platform/backend.h"
#include "platform/canvas.h"
#include "platform/display.h"
#include "platform/files.h"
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
  // Pacing itself is checked on the headless backend's virtual time.
  for (int i = 0; i < 10; ++i) {
    Flip();
    MouseHit(kMouseLeft);  // pumps the event queue
  }
  EXPECT_EQ(FramePixels()[0] & 0xFFFFFFu, 0xC86432u);
  CloseDisplay();
  EXPECT_FALSE(DisplayOpen());
}

// The one window the backend made, found through SDL itself.
static SDL_Window* TheWindow() {
  for (Uint32 id = 1; id < 64; ++id)
    if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
  return nullptr;
}

TEST(SdlBackendTest, TheWindowHasItsCaptionPlaceAndFixedSize) {
  SdlSession sdl("offscreen");
  SetAppTitle("Quorvane");
  ASSERT_TRUE(OpenDisplay(800, 600, 0, 60)) << CurrentBackend().error();
  SDL_Window* w = TheWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_STREQ(SDL_GetWindowTitle(w), "Quorvane");
  int x = 0, y = 0, width = 0, height = 0;
  SDL_GetWindowPosition(w, &x, &y);
  SDL_GetWindowSize(w, &width, &height);
  EXPECT_EQ(x, 32);
  EXPECT_EQ(y, 32);
  EXPECT_EQ(width, 800);
  EXPECT_EQ(height, 600);
  const Uint32 flags = SDL_GetWindowFlags(w);
  EXPECT_EQ(flags & SDL_WINDOW_RESIZABLE, 0u);
  EXPECT_EQ(flags & SDL_WINDOW_FULLSCREEN, 0u);
}

TEST(SdlBackendTest, ReopensTheDisplayAsFullScreenAndBack) {
  SdlSession sdl("offscreen");
  ASSERT_TRUE(OpenDisplay(800, 600, 0, 60)) << CurrentBackend().error();
  ASSERT_TRUE(OpenDisplay(800, 600, 24, 60)) << CurrentBackend().error();
  EXPECT_TRUE(DisplayFullscreen());
  ASSERT_NE(TheWindow(), nullptr);
  EXPECT_NE(SDL_GetWindowFlags(TheWindow()) & SDL_WINDOW_FULLSCREEN, 0u);
  Flip();
  ASSERT_TRUE(OpenDisplay(800, 600, 0, 60)) << CurrentBackend().error();
  EXPECT_FALSE(DisplayFullscreen());
  ASSERT_NE(TheWindow(), nullptr);
  EXPECT_EQ(SDL_GetWindowFlags(TheWindow()) & SDL_WINDOW_FULLSCREEN, 0u);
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

TEST(SdlBackendTest, TheAudioDeviceMixesAShortSoundToItsEnd) {
  SdlSession sdl(nullptr);  // sound needs no window
  static const std::vector<uint8_t> ogg = [] {
    std::vector<float> tone(kMixRate / 10);  // 0.1 s
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.3f * std::sin(0.06f * float(i));
    return EncodeOgg(tone, 1, kMixRate, 0.3f);
  }();
  ASSERT_FALSE(ogg.empty());
  RegisterBuiltinFile("test/sdl_short_tone.ogg", ogg.data(), ogg.size());
  SoundPtr tone = LoadSound("incbin::test/sdl_short_tone.ogg", false);
  ASSERT_TRUE(tone) << SoundFailureReason();
  ChannelPtr ch = AllocChannel();
  PlaySound(tone, ch);
  // Only the device's callback moves the channel to the end; waits up to ten seconds for it.
  for (int i = 0; i < 1000 && ChannelPlaying(ch); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(ChannelPlaying(ch)) << "the audio callback never consumed the sound";
}
