// The real backend: an SDL2 window with a streaming texture, SDL events, and the audio device.
#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/audio.h"
#include "platform/backend.h"
#include "platform/input.h"

namespace plat {
namespace {

constexpr int kWindowPos = 32;
constexpr int kAudioFrames = 256;  // about 5.8 ms at 44.1 kHz

void AudioCallback(void*, Uint8* stream, int len) {
  MixAudioForDevice(reinterpret_cast<int16_t*>(stream), len / 4);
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

class SdlBackend : public Backend {
 public:
  ~SdlBackend() override { Shutdown(); }

  void Init() override {
    if (initialised_) return;
    initialised_ = true;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_Init(SDL_INIT_TIMER);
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
    if (fullscreen) {
      exactMode = HasExactMode(width, height);
      flags |= exactMode ? SDL_WINDOW_FULLSCREEN : SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    window_ = SDL_CreateWindow(title.c_str(), kWindowPos, kWindowPos, width, height, flags);
    if (!window_) return Fail(std::string("cannot open the window: ") + SDL_GetError());
    if (exactMode) {
      SDL_DisplayMode mode = {SDL_PIXELFORMAT_RGB888, width, height, 60, nullptr};
      SDL_SetWindowDisplayMode(window_, &mode);
    }
    // Desktop full screen scales the frame to fit, letter-boxed, smoothly.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) return Fail(std::string("cannot draw into the window: ") + SDL_GetError());
    SDL_RenderSetLogicalSize(renderer_, width, height);  // also maps mouse positions back
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 width, height);
    if (!texture_) return Fail(std::string("cannot create the frame texture: ") + SDL_GetError());
    SDL_ShowCursor(pointerVisible_ ? SDL_ENABLE : SDL_DISABLE);
    SDL_StartTextInput();
    return true;
  }

  void CloseWindow() override {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
  }

  const std::string& error() const override { return error_; }

  void Present(const uint32_t* pixels, int width, int height, bool changed) override {
    if (!changed || !texture_) return;
    SDL_UpdateTexture(texture_, nullptr, pixels, width * 4);
    ShowTexture();
  }

  bool SetVSync(bool on) override {
    return renderer_ && SDL_RenderSetVSync(renderer_, on ? 1 : 0) == 0;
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

  uint32_t Millisecs() override { return SystemMillisecs(); }
  void Sleep(int milliseconds) override { SDL_Delay(Uint32(milliseconds)); }

 private:
  bool Fail(const std::string& why) {
    error_ = why;
    CloseWindow();
    return false;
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

  void ShowTexture() {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
  }

  void OpenAudio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;  // no device: silent
    SDL_AudioSpec want{}, have{};
    want.freq = kMixRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = kAudioFrames;
    want.callback = AudioCallback;
    audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (audio_) SDL_PauseAudioDevice(audio_, 0);
  }

  void Handle(const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT:
        PostQuitRequest();
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
            e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
          PostFocusChange();
        else if (e.window.event == SDL_WINDOWEVENT_EXPOSED && texture_)
          ShowTexture();  // screens that only wait keep their last frame visible
        break;
      case SDL_MOUSEMOTION:
        PostMouseMove(e.motion.x, e.motion.y);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        int b = e.button.button == SDL_BUTTON_LEFT    ? kMouseLeft
                : e.button.button == SDL_BUTTON_RIGHT ? kMouseRight
                : e.button.button == SDL_BUTTON_MIDDLE ? kMouseMiddle
                                                       : 0;
        PostMouseMove(e.button.x, e.button.y);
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
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_AudioDeviceID audio_ = 0;
  std::string error_;
};

}  // namespace

std::unique_ptr<Backend> MakeSdlBackend() { return std::make_unique<SdlBackend>(); }

}  // namespace plat
