// The headless backend: no window, frames kept in memory, input injected by the test, and
// virtual time that moves only when the game reads the clock (a little per read), sleeps or
// waits for window messages, so a five-minute wait costs milliseconds and every run is
// repeatable.
//
//   plat::HeadlessBackend hb;
//   plat::UseBackend(&hb);
//   plat::InitPlatform();
//   hb.onPresent = [&](plat::HeadlessBackend& b) { if (b.presentCount == 3) b.Click(400, 300); };
//   RunGame();   // or any screen
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace plat {

class HeadlessBackend : public Backend {
 public:
  // --- time ---
  uint64_t nowMicros = 0;
  int microsPerClockRead = 100;  // how far one clock read moves virtual time
  // How far one wait for window messages moves virtual time at most (never past its limit):
  // as if the window woke the game that often, so input that a test injects at a virtual time
  // is seen that late at worst.
  int64_t microsPerWakeUp = 1000;
  int waitCount = 0;          // waits for window messages so far
  uint64_t waitedMicros = 0;  // virtual time spent in them
  uint64_t sleptMicros = 0;   // virtual time spent sleeping

  // --- display ---
  bool failOpen = false;  // makes OpenWindow fail, as without a display
  bool windowOpen = false;
  bool fullscreen = false;
  std::string title;
  int openCount = 0;
  int presentCount = 0;             // every present, changed or not
  int changedPresentCount = 0;      // those whose pixels changed
  std::vector<uint32_t> lastFrame;  // the last presented frame, as a display shows it
  FrameArea lastChanged;            // what the last present changed of it
  int frameWidth = 0, frameHeight = 0;
  bool pointerVisible = false;

  // Called after each present (the frame is in lastFrame) and at each event pump.
  std::function<void(HeadlessBackend&)> onPresent;
  std::function<void(HeadlessBackend&)> onPoll;

  // --- injected input (goes straight into the input module) ---
  void MoveMouse(int x, int y);
  void Click(int x, int y, int button = 1);  // move, press and release
  void TypeText(const std::string& text);     // characters only
  void PressKey(int code);                    // a key hit and, for 8/13/27, its character
  void RequestQuit();
  void ChangeFocus();

  uint32_t Pixel(int x, int y) const { return lastFrame[size_t(y) * frameWidth + x]; }
  uint32_t NowMs() const { return uint32_t(nowMicros / 1000); }

  // Backend
  void Init() override {}
  void Shutdown() override { CloseWindow(); }
  bool OpenWindow(int width, int height, bool fullscreen, const std::string& title) override;
  void CloseWindow() override { windowOpen = false; }
  const std::string& error() const override { return error_; }
  // Copies only the part that changed, as a real display does.
  void Present(const uint32_t* pixels, int width, int height, const FrameArea& changed) override;
  void SetPointerVisible(bool visible) override { pointerVisible = visible; }
  void PumpEvents() override;
  void WaitEvents(int milliseconds) override;
  uint32_t Millisecs() override;
  void Sleep(int milliseconds) override;

 private:
  std::string error_;
  bool inCallback_ = false;
};

}  // namespace plat
