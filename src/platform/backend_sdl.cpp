// The real backend: an SDL2 window shown through its window surface (shared memory, no GL),
// SDL events, and the audio device.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/backend.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/raster.h"
#include "platform/x11_window_manager.h"

namespace plat {
namespace {

constexpr int kWindowPos = 32;
// How long a wait for window messages sleeps at most before it looks for a termination signal.
constexpr int kSignalCheckMs = 100;
// About 23 ms at 44.1 kHz: the audio thread wakes 43 times a second rather than 172, which
// is most of what it costs while the game waits; an effect still starts within a buffer.
constexpr int kAudioFrames = 1024;

// Whether SDL's audio thread has called the game yet: it reads SDL's hints, unguarded, before
// its first call.
struct AudioStart {
  std::atomic<bool> called{false};
  std::mutex mutex;
  std::condition_variable cv;

  void Reset() { called.store(false, std::memory_order_relaxed); }
  void Note() {
    if (called.load(std::memory_order_relaxed)) return;  // after the first call: no lock
    {
      std::lock_guard<std::mutex> lock(mutex);
      called.store(true, std::memory_order_relaxed);
    }
    cv.notify_all();
  }
  void Await(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(mutex);
    cv.wait_for(lock, limit, [this] { return called.load(std::memory_order_relaxed); });
  }
};

void AudioCallback(void* start, Uint8* stream, int len) {
  MixAudioForDevice(reinterpret_cast<int16_t*>(stream), len / 4);
  static_cast<AudioStart*>(start)->Note();
}

// UTF-8 text from the keyboard; the game's texts hold units 0..255 only.
void PostUtf8(const char* text) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    unsigned cp;
    int extra;
    if (*p < 0x80) { cp = *p; extra = 0; }
    else if ((*p & 0xE0) == 0xC0) { cp = *p & 0x1F; extra = 1; }
    else if ((*p & 0xF0) == 0xE0) { cp = *p & 0x0F; extra = 2; }
    else if ((*p & 0xF8) == 0xF0) { cp = *p & 0x07; extra = 3; }
    else { ++p; continue; }
    ++p;
    int got = 0;
    for (; got < extra && (*p & 0xC0) == 0x80; ++got, ++p) cp = (cp << 6) | (*p & 0x3F);
    // A cut-off or overlong sequence is no character at all, not a stray one.
    static const unsigned kLeast[] = {0, 0x80, 0x800, 0x10000};
    if (got < extra || cp < kLeast[extra]) continue;
    if (cp >= 32 && cp <= 255 && cp != 127) PostChar(int(cp));
  }
}

bool DriverWasAskedFor(const char* driver) {
  const char* wanted = std::getenv("SDL_VIDEODRIVER");
  return wanted && SDL_strcasecmp(wanted, driver) == 0;
}

// Frame rows (0xFFRRGGBB) go to the surface unchanged when it holds 32-bit XRGB or ARGB.
bool SameLayoutAsFrame(const SDL_Surface* s) {
  return s->format->format == SDL_PIXELFORMAT_RGB888 ||
         s->format->format == SDL_PIXELFORMAT_ARGB8888;
}

// QUORVANE_PRESENT_LOG=path: one line per present as it ends (wall-clock microseconds, 1 when the
// frame changed, the processor time of the presenting thread so far in microseconds) for
// scripts/bench to time the start-up, follow the screens and cost the frames.
class PresentLog {
 public:
  PresentLog() {
    if (const char* path = std::getenv("QUORVANE_PRESENT_LOG")) file_ = std::fopen(path, "a");
  }
  ~PresentLog() {
    if (file_) std::fclose(file_);
  }
  void Note(bool changed) {
    if (!file_) return;
    timespec ts, cpu;
    clock_gettime(CLOCK_REALTIME, &ts);
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
    std::fprintf(file_, "%lld %d %lld\n", (long long)ts.tv_sec * 1000000 + ts.tv_nsec / 1000,
                 changed ? 1 : 0, (long long)cpu.tv_sec * 1000000 + cpu.tv_nsec / 1000);
    std::fflush(file_);
  }

 private:
  FILE* file_ = nullptr;
};

class SdlBackend : public Backend {
 public:
  ~SdlBackend() override { Shutdown(); }

  void Init() override {
    if (initialised_) return;
    initialised_ = true;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The window surface must be plain shared memory: SDL would otherwise put a GL renderer
    // behind it, which without a GPU is a software rasteriser with a dozen threads.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // A click on the window while another has the focus is a click for the game too: SDL would
    // drop it by default, and the player would have to click twice.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_Init(0);  // no SDL timers: the clock and sleeping need none, and their thread would idle
    // The video before the audio: starting it adds to SDL's hints, which the audio thread reads
    // as it starts. A failure is reported when a window is asked for.
    videoUp_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    OpenAudio();
  }

  void Shutdown() override {
    if (!initialised_) return;
    CloseWindow();
    if (audio_) SDL_CloseAudioDevice(audio_);
    audio_ = 0;
    SDL_Quit();
    initialised_ = false;
    videoUp_ = false;
  }

  bool OpenWindow(int width, int height, bool fullscreen, const std::string& title) override {
    Init();
    CloseWindow();
    if (!videoUp_) {
      // Started again: the audio thread may still be reading the hints this adds to.
      if (audio_) audioStart_.Await(std::chrono::seconds(1));
      if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return Fail(std::string("no display: ") + SDL_GetError());
      videoUp_ = true;
    }
    // SDL quietly falls back to drivers that show nothing when there is no X or Wayland
    // display; only the tests ask for them.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        !DriverWasAskedFor(driver)) {
      return Fail("no display: no X11 or Wayland display could be opened (is DISPLAY set?)");
    }

    Uint32 flags = SDL_WINDOW_SHOWN;
    bool exactMode = false;
    SDL_Rect place = {kWindowPos, kWindowPos, width, height};
    if (fullscreen && !WindowManagerRunning()) {
      // Nothing would make the window full screen: a plain window covers the display instead,
      // the frame scaled into it as on a desktop.
      SDL_Rect display;
      if (SDL_GetDisplayBounds(0, &display) == 0) place = display;
      flags |= SDL_WINDOW_BORDERLESS;
    } else if (fullscreen) {
      exactMode = HasExactMode(width, height);
      // Without an exact mode the frame is scaled into the desktop, letter-boxed.
      flags |= exactMode ? SDL_WINDOW_FULLSCREEN : SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    window_ = SDL_CreateWindow(title.c_str(), place.x, place.y, place.w, place.h, flags);
    if (!window_) return Fail(std::string("cannot open the window: ") + SDL_GetError());
    if (exactMode) {
      SDL_DisplayMode mode = {SDL_PIXELFORMAT_RGB888, width, height, 60, nullptr};
      SDL_SetWindowDisplayMode(window_, &mode);
    }
    frameWidth_ = width;
    frameHeight_ = height;
    frame_ = nullptr;
    if (!Surface()) return Fail(std::string("cannot draw into the window: ") + SDL_GetError());
    SDL_ShowCursor(pointerVisible_ ? SDL_ENABLE : SDL_DISABLE);
    SDL_StartTextInput();
    return true;
  }

  void CloseWindow() override {
    if (window_) SDL_DestroyWindow(window_);  // takes its surface along
    window_ = nullptr;
    surface_ = nullptr;
    fit_ = FrameFit{};
    frame_ = nullptr;
    scaledFrom_.clear();
    scaledFrom_.shrink_to_fit();
  }

  const std::string& error() const override { return error_; }

  void Present(const uint32_t* pixels, int width, int height, const FrameArea& changed) override {
    if (window_ && width == frameWidth_ && height == frameHeight_) {
      frame_ = pixels;
      if (!changed.Empty() || !surface_ || freshSurface_) Show(pixels, changed);
    }
    log_.Note(!changed.Empty());
  }

  void SetPointerVisible(bool visible) override {
    pointerVisible_ = visible;
    if (videoUp_) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
  }

  void PumpEvents() override {
    if (!videoUp_) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) Handle(e);
  }

  void WaitEvents(int milliseconds) override {
    if (milliseconds == 0) return;
    // A termination signal does not end SDL's wait (it goes back to sleep, and the signal may
    // land in another thread): the wait looks for one this often, and sleeps on otherwise, so
    // that the game's loop runs only when it has something to do.
    const uint32_t start = SystemMillisecs();
    for (;;) {
      int limit = kSignalCheckMs;
      if (milliseconds > 0) {
        const int64_t left = int64_t(milliseconds) - int64_t(uint32_t(SystemMillisecs() - start));
        if (left <= 0) return;
        limit = int(std::min<int64_t>(left, kSignalCheckMs));
      }
      if (!window_) {  // nothing can arrive (and SDL would wait by polling)
        SDL_Delay(Uint32(limit));
      } else if (SDL_Event e; SDL_WaitEventTimeout(&e, limit)) {
        Handle(e);
        return;
      }
      if (QuitSignalPending()) return;
    }
  }

  uint32_t Millisecs() override { return SystemMillisecs(); }
  void Sleep(int milliseconds) override { SDL_Delay(Uint32(milliseconds)); }

 private:
  bool Fail(const std::string& why) {
    error_ = why;
    CloseWindow();
    return false;
  }

  // Under X11 a full-screen window needs a window manager; other displays always have one.
  static bool WindowManagerRunning() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return !driver || std::strcmp(driver, "x11") != 0 || X11WindowManagerRunning();
  }

  static bool HasExactMode(int width, int height) {
    int n = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < n; ++i) {
      SDL_DisplayMode m;
      if (SDL_GetDisplayMode(0, i, &m) == 0 && m.w == width && m.h == height &&
          (m.refresh_rate == 60 || m.refresh_rate == 0))
        return true;
    }
    return false;
  }

  const uint32_t* Row(const uint32_t* pixels, int y) const {
    return pixels + size_t(y) * size_t(frameWidth_);
  }
  bool Scaled() const { return fit_.width != frameWidth_ || fit_.height != frameHeight_; }

  // The window's surface; a new one (opening, a size change) holds nothing yet: it gets black
  // bars, and the whole frame at the next Show.
  SDL_Surface* Surface() {
    SDL_Surface* s = SDL_GetWindowSurface(window_);
    if (!s) return nullptr;
    if (s != surface_ || s->w != surfaceWidth_ || s->h != surfaceHeight_) {
      surface_ = s;
      surfaceWidth_ = s->w;
      surfaceHeight_ = s->h;
      fit_ = FitFrame(frameWidth_, frameHeight_, s->w, s->h);
      if (!Scaled()) scaledFrom_.clear();  // ShowAgain must take the frame shown, not an old one
      if (fit_.width != s->w || fit_.height != s->h)
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
      freshSurface_ = true;
    }
    return s;
  }

  // Puts the frame `src`, of which `changed` differs from the frame on show, into the window
  // surface and sends what changed to the display.
  void Show(const uint32_t* src, const FrameArea& changed) {
    SDL_Surface* s = Surface();
    if (!s || !src || (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0)) {
      freshSurface_ = true;  // this frame's change is not shown: the next one sends all
      return;
    }
    const SDL_Rect sent = Scaled() ? DrawScaled(s, src) : DrawArea(s, src, changed);
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    if (freshSurface_) SDL_UpdateWindowSurface(window_);
    else if (sent.w > 0 && sent.h > 0) SDL_UpdateWindowSurfaceRects(window_, &sent, 1);
    freshSurface_ = false;
  }

  // The display lost what it showed (exposure, a size change) while the game may only be
  // waiting: put the last frame back.
  void ShowAgain() {
    if (!window_ || !frame_) return;
    SDL_Surface* s = Surface();
    if (!s) return;
    if (!freshSurface_) {
      SDL_UpdateWindowSurface(window_);  // the surface still holds it
    } else if (!scaledFrom_.empty()) {
      Show(scaledFrom_.data(), kWholeFrame);  // the copy of the frame last shown
    } else {
      // The canvas may be half way through its next frame: the next present sends all of it.
      Show(frame_, kWholeFrame);
      freshSurface_ = true;
    }
  }

  // Frame at 1:1: the surface holds the frame on show, so only the part that changed is copied
  // and sent; on most screens that is a little, if anything.
  SDL_Rect DrawArea(SDL_Surface* s, const uint32_t* src, const FrameArea& changed) {
    uint8_t* const top0 = static_cast<uint8_t*>(s->pixels) + size_t(fit_.y) * size_t(s->pitch) +
                          size_t(fit_.x) * s->format->BytesPerPixel;
    auto dst = [&](int y) { return top0 + size_t(y) * size_t(s->pitch); };
    if (!SameLayoutAsFrame(s)) {
      SDL_ConvertPixels(frameWidth_, frameHeight_, SDL_PIXELFORMAT_ARGB8888, src, frameWidth_ * 4,
                        s->format->format, top0, s->pitch);
      return SDL_Rect{fit_.x, fit_.y, fit_.width, fit_.height};
    }
    const FrameArea whole{0, 0, frameWidth_, frameHeight_};
    const FrameArea a = freshSurface_ ? whole : raster::Intersect(changed, whole);
    if (a.Empty()) return SDL_Rect{0, 0, 0, 0};
    const size_t bytes = size_t(a.x1 - a.x0) * 4;
    for (int y = a.y0; y < a.y1; ++y)
      std::memcpy(dst(y) + size_t(a.x0) * 4, Row(src, y) + a.x0, bytes);
    return SDL_Rect{fit_.x + a.x0, fit_.y + a.y0, a.x1 - a.x0, a.y1 - a.y0};
  }

  // Frame scaled to fit (desktop full screen): smooth (bilinear) scaling. The frame scaled
  // last is kept, to skip frames equal to it and to scale it again into a new surface.
  SDL_Rect DrawScaled(SDL_Surface* s, const uint32_t* src) {
    const size_t n = size_t(frameWidth_) * size_t(frameHeight_);
    if (src != scaledFrom_.data()) {
      if (!freshSurface_ && scaledFrom_.size() == n && std::memcmp(src, scaledFrom_.data(), n * 4) == 0)
        return SDL_Rect{0, 0, 0, 0};
      scaledFrom_.assign(src, src + n);
    }
    const bool direct = SameLayoutAsFrame(s);
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormatFrom(
        scaledFrom_.data(), frameWidth_, frameHeight_, 32, frameWidth_ * 4,
        direct ? s->format->format : Uint32(SDL_PIXELFORMAT_ARGB8888));
    if (!frame) return SDL_Rect{0, 0, 0, 0};
    SDL_Rect to = {fit_.x, fit_.y, fit_.width, fit_.height};
    if (direct) {
      SDL_SoftStretchLinear(frame, nullptr, s, &to);
    } else {
      SDL_SetSurfaceBlendMode(frame, SDL_BLENDMODE_NONE);
      SDL_BlitScaled(frame, nullptr, s, &to);  // unusual displays: converted, not smoothed
    }
    SDL_FreeSurface(frame);
    return to;
  }

  void OpenAudio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;  // no device: silent
    SDL_AudioSpec want{}, have{};
    want.freq = kMixRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = kAudioFrames;
    want.callback = AudioCallback;
    want.userdata = &audioStart_;
    audioStart_.Reset();
    audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (audio_) SDL_PauseAudioDevice(audio_, 0);
  }

  // Pointer positions from window pixels to frame pixels.
  void PostPointer(int x, int y) {
    if (fit_.width > 0) SurfaceToFrame(fit_, frameWidth_, frameHeight_, &x, &y);
    PostMouseMove(x, y);
  }

  void Handle(const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT:
        PostQuitRequest();
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_FOCUS_LOST:
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            PostFocusChange();
            break;
          // Screens that only wait draw nothing, so the window puts the last frame back itself.
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            surface_ = nullptr;  // SDL has made it invalid
            ShowAgain();
            break;
          case SDL_WINDOWEVENT_EXPOSED:
            ShowAgain();
            break;
          default:
            break;
        }
        break;
      case SDL_MOUSEMOTION:
        PostPointer(e.motion.x, e.motion.y);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        int b = e.button.button == SDL_BUTTON_LEFT    ? kMouseLeft
                : e.button.button == SDL_BUTTON_RIGHT ? kMouseRight
                : e.button.button == SDL_BUTTON_MIDDLE ? kMouseMiddle
                                                       : 0;
        PostPointer(e.button.x, e.button.y);
        if (b) PostMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN);
        break;
      }
      case SDL_TEXTINPUT:
        PostUtf8(e.text.text);
        break;
      case SDL_KEYDOWN: {
        int code = 0;
        switch (e.key.keysym.sym) {
          case SDLK_BACKSPACE: code = kKeyBackspace; break;
          case SDLK_RETURN:
          case SDLK_KP_ENTER: code = kKeyEnter; break;
          case SDLK_ESCAPE: code = kKeyEscape; break;
          default: break;
        }
        if (code) {
          PostChar(code);  // with repeats, as typed characters come
          if (!e.key.repeat) PostKeyHit(code);
        }
        break;
      }
      default:
        break;
    }
  }

  bool initialised_ = false;
  bool videoUp_ = false;
  bool pointerVisible_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;  // the window's, as last seen
  int surfaceWidth_ = 0, surfaceHeight_ = 0;
  bool freshSurface_ = false;  // the next Show fills and sends the whole surface, bars included
  FrameFit fit_;
  int frameWidth_ = 0, frameHeight_ = 0;
  // The frame last presented: the caller's, which lives on (the canvas), so that a display
  // that lost it can be given it again. Between presents it may be half drawn, so the present
  // after such a repair sends the whole frame; screens that only wait draw nothing.
  const uint32_t* frame_ = nullptr;
  std::vector<uint32_t> scaledFrom_;  // scaled mode only
  SDL_AudioDeviceID audio_ = 0;
  AudioStart audioStart_;
  std::string error_;
  PresentLog log_;
};

}  // namespace

std::unique_ptr<Backend> MakeSdlBackend() { return std::make_unique<SdlBackend>(); }

}  // namespace plat
