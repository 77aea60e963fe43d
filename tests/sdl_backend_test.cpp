// The real SDL backend, run through SDL's offscreen video and dummy audio drivers so that it is
// covered without a display or a sound card. Each test runs in its own process (CTest).
#include <SDL.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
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

// SDL's wait goes back to sleep when a signal interrupts it: a wait for window messages with no
// time limit (the highscore list's) must still end at a termination signal. In a child process,
// which the alarm ends should the wait never look for the signal.
TEST(SdlBackendTest, AWaitWithNoTimeLimitEndsAtATerminationSignal) {
  const pid_t child = fork();
  if (child == 0) {
    alarm(60);
    SdlSession sdl("offscreen");
    if (!OpenDisplay(800, 600, 0, 60)) _exit(12);
    std::thread signaller([] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));  // into the wait, mostly
      kill(getpid(), SIGTERM);
    });
    do {
      WaitForEvents(-1);
    } while (!QuitSignalPending());  // the window's own messages end a wait too
    signaller.join();
    _exit(AppTerminate() ? 10 : 11);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 10);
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

// ---- the window surface ---------------------------------------------------------------------

namespace {

// Four quarters of distinct colours, so a scaled frame can be checked away from their edges.
constexpr uint32_t kQuarters[4] = {0xC83214u, 0x1E9650u, 0x2846DCu, 0xF0DC3Cu};

void DrawQuarters() {
  SetBlend(kBlendSolid);
  for (int q = 0; q < 4; ++q) {
    const uint32_t c = kQuarters[q];
    SetColor(int(c >> 16), int((c >> 8) & 255), int(c & 255));
    DrawRect(float(q % 2 * 400), float(q / 2 * 300), 400, 300);
  }
}

uint32_t SurfacePixel(SDL_Surface* s, int x, int y) {
  Uint8 r, g, b;
  Uint32 px;
  std::memcpy(&px, static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4, 4);
  SDL_GetRGB(px, s->format, &r, &g, &b);
  return uint32_t(r) << 16 | uint32_t(g) << 8 | b;
}

// The quarter colours at the middle of each quarter, where the frame lands in the surface.
void ExpectQuartersAt(SDL_Surface* s, const FrameFit& fit) {
  for (int q = 0; q < 4; ++q) {
    const int x = fit.x + (q % 2 * 2 + 1) * fit.width / 4;
    const int y = fit.y + (q / 2 * 2 + 1) * fit.height / 4;
    EXPECT_EQ(SurfacePixel(s, x, y), kQuarters[q]) << "quarter " << q << " at " << x << "," << y;
  }
}

// Where frame pixel (x, y) is seen on the surface, and where a pointer there is taken to be.
void ExpectPointerMapsBack(const FrameFit& fit, int fx, int fy) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = fit.x + (2 * fx + 1) * fit.width / 1600;
  e.motion.y = fit.y + (2 * fy + 1) * fit.height / 1200;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  EXPECT_NEAR(MouseX(), fx, 1) << "from surface x " << e.motion.x;
  EXPECT_NEAR(MouseY(), fy, 1) << "from surface y " << e.motion.y;
}

// Opens the display (depth 0: a window), presents the four quarters and gives the window.
SDL_Window* ShowQuarters(int depth) {
  if (!OpenDisplay(800, 600, depth, 60)) {
    ADD_FAILURE() << CurrentBackend().error();
    return nullptr;
  }
  DrawQuarters();
  Flip();
  return TheWindow();
}

}  // namespace

TEST(SdlBackendTest, ShowsTheFrameThroughTheWindowSurfaceWithoutGl) {
  SdlSession sdl("offscreen");
  SDL_Window* w = ShowQuarters(0);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(SDL_GetRenderer(w), nullptr);
  EXPECT_EQ(SDL_GetWindowFlags(w) & SDL_WINDOW_OPENGL, 0u);
  SDL_Surface* s = SDL_GetWindowSurface(w);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->w, 800);
  ASSERT_EQ(s->h, 600);
  for (int y = 0; y < 600; y += 7)
    for (int x = 0; x < 800; x += 5)
      ASSERT_EQ(SurfacePixel(s, x, y), FramePixels()[y * 800 + x] & 0xFFFFFFu) << x << "," << y;
}

// Runs a test in a scratch folder where the offscreen driver writes a picture file for each
// update it is sent; puts everything back even when the test stops early.
struct SavedFramesFolder {
  SavedFramesFolder() {
    char tmpl[] = "/tmp/quorvane-sdl-XXXXXX";
    if (!mkdtemp(tmpl) || !getcwd(cwd, sizeof cwd) || chdir(tmpl) != 0) return;
    dir = tmpl;
    setenv("SDL_VIDEO_OFFSCREEN_SAVE_FRAMES", "1", 1);
  }
  ~SavedFramesFolder() {
    unsetenv("SDL_VIDEO_OFFSCREEN_SAVE_FRAMES");
    if (dir.empty()) return;
    if (chdir(cwd) == 0) std::filesystem::remove_all(dir);
  }
  int Sent() const {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(".")) n += e.path().extension() == ".bmp";
    return n;
  }
  char cwd[4096] = {};
  std::string dir;
};

TEST(SdlBackendTest, AFrameLikeTheOneShownIsNotSentAgain) {
  SavedFramesFolder frames;
  ASSERT_FALSE(frames.dir.empty());
  SdlSession sdl("offscreen");
  ASSERT_TRUE(OpenDisplay(800, 600, 0, 60)) << CurrentBackend().error();
  EXPECT_EQ(frames.Sent(), 1);  // opening presents black twice: the second one is the same
  for (int i = 0; i < 5; ++i) Flip();
  EXPECT_EQ(frames.Sent(), 1);
  SetBlend(kBlendSolid);
  SetColor(255, 0, 0);
  DrawRect(100, 200, 10, 10);
  Flip();
  Flip();
  EXPECT_EQ(frames.Sent(), 2);
}

TEST(SdlBackendTest, OnlyThePartOfAFrameThatChangedIsCopiedToTheWindow) {
  SdlSession sdl("offscreen");
  SDL_Window* w = ShowQuarters(0);
  ASSERT_NE(w, nullptr);
  SDL_Surface* s = SDL_GetWindowSurface(w);
  ASSERT_NE(s, nullptr);
  // Frames drawn from scratch, as the game's are, so the next one can tell what it changed.
  Cls();
  DrawQuarters();
  Flip();
  // A mark on the surface that no frame holds: a copy of more than what changed wipes it.
  const Uint32 mark = SDL_MapRGB(s->format, 255, 0, 255);
  std::memcpy(static_cast<Uint8*>(s->pixels) + 300 * s->pitch + 10 * 4, &mark, 4);
  Cls();
  DrawQuarters();
  SetColor(10, 20, 30);
  DrawRect(390, 290, 20, 20);  // across the four quarters
  Flip();
  EXPECT_EQ(SurfacePixel(s, 10, 300), 0xFF00FFu);
  for (int y = 280; y < 320; ++y)
    for (int x = 380; x < 420; ++x)
      ASSERT_EQ(SurfacePixel(s, x, y), FramePixels()[y * 800 + x] & 0xFFFFFFu) << x << "," << y;
}

struct SurfaceCase {
  const char* name;
  int width, height;  // the window's new size
  FrameFit fit;       // where the frame must land
};

void PrintTo(const SurfaceCase& c, std::ostream* os) { *os << c.name; }

class SdlSurfaceTest : public ::testing::TestWithParam<SurfaceCase> {};

// A window that changes size while the game only waits (nothing is presented) gets the last
// frame back at once, fitted and centred between black bars, and pointer positions on it are
// taken back to frame pixels.
TEST_P(SdlSurfaceTest, ASizeChangeShowsTheLastFrameFittedBetweenBars) {
  const SurfaceCase& c = GetParam();
  SdlSession sdl("offscreen");
  SDL_Window* w = ShowQuarters(0);
  ASSERT_NE(w, nullptr);
  SDL_SetWindowSize(w, c.width, c.height);
  PollSystem();
  SDL_Surface* s = SDL_GetWindowSurface(w);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->w, c.width);
  ASSERT_EQ(s->h, c.height);
  EXPECT_EQ(SurfacePixel(s, 0, 0), c.fit.x || c.fit.y ? 0u : kQuarters[0]);
  EXPECT_EQ(SurfacePixel(s, c.width - 1, c.height - 1), c.fit.x || c.fit.y ? 0u : kQuarters[3]);
  ExpectQuartersAt(s, c.fit);
  for (auto [fx, fy] : {std::pair{0, 0}, {399, 299}, {400, 300}, {799, 599}, {123, 456}})
    ExpectPointerMapsBack(c.fit, fx, fy);
  if (c.fit.x > 0) {  // a pointer on a bar lies outside the frame
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = c.fit.x / 2;
    e.motion.y = c.height / 2;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    EXPECT_LT(MouseX(), 0);
  }
}

const SurfaceCase kSurfaces[] = {
    {"TallerBarsAboveAndBelow", 800, 700, {0, 50, 800, 600}},
    {"WiderBarsLeftAndRight", 1000, 600, {100, 0, 800, 600}},
    {"SmallerScaledDown", 640, 480, {0, 0, 640, 480}},
    {"LargerScaledUpWithBars", 1000, 900, {0, 75, 1000, 750}},
    {"WideScreen", 1920, 1080, {240, 0, 1440, 1080}},
};

INSTANTIATE_TEST_SUITE_P(SdlBackend, SdlSurfaceTest, ::testing::ValuesIn(kSurfaces),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SdlBackendTest, DesktopFullScreenScalesTheFrameToTheDisplay) {
  SdlSession sdl("offscreen");  // its only mode is 1024x768: no exact 800x600 mode
  SDL_Window* w = ShowQuarters(24);
  ASSERT_NE(w, nullptr);
  SDL_Surface* s = SDL_GetWindowSurface(w);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->w, 1024);
  ASSERT_EQ(s->h, 768);
  const FrameFit fit{0, 0, 1024, 768};
  ExpectQuartersAt(s, fit);
  // Smoothly: across the edge between two quarters the colours blend.
  const uint32_t edge = SurfacePixel(s, 512, 192);
  EXPECT_NE(edge, kQuarters[0]);
  EXPECT_NE(edge, kQuarters[1]);
  ExpectPointerMapsBack(fit, 400, 300);
  ExpectPointerMapsBack(fit, 799, 599);
}

// A size change while a frame is half drawn (read part way, as a grab does) gets that half
// frame back on the new surface; the next present mends it, though its frame is the one shown
// before and so changed nothing.
TEST(SdlBackendTest, AHalfDrawnFrameShownAfterASizeChangeIsMendedByTheNextPresent) {
  SdlSession sdl("offscreen");
  SDL_Window* w = ShowQuarters(0);
  ASSERT_NE(w, nullptr);
  Cls();
  DrawQuarters();
  Flip();
  Cls();
  GrabImage(0, 0, 1, 1);  // the clearing is carried out: the frame is black so far
  SDL_SetWindowSize(w, 800, 700);
  PollSystem();
  DrawQuarters();
  Flip();
  ExpectQuartersAt(SDL_GetWindowSurface(w), FrameFit{0, 50, 800, 600});
}

TEST(SdlBackendTest, AnExposureShowsTheFramePresentedNotTheOneBeingDrawn) {
  SdlSession sdl("offscreen");
  SDL_Window* w = ShowQuarters(0);
  ASSERT_NE(w, nullptr);
  SetColor(255, 255, 255);
  DrawRect(0, 0, 800, 600);  // the next frame, half drawn
  FramePixels();             // and carried out, as a read of the frame does
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_EXPOSED;
  e.window.windowID = SDL_GetWindowID(w);
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  PollSystem();
  ExpectQuartersAt(SDL_GetWindowSurface(w), FrameFit{0, 0, 800, 600});
}
