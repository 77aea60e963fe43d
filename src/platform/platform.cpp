/*
 * Keeps the backend the platform modules call, and brings those modules up and down.
 * CurrentBackend falls back to an owned SDL backend when none was chosen, and one flag makes
 * InitPlatform and ShutdownPlatform each take effect once per cycle.
 */
#include "platform/platform.h"

#include <memory>

#include "platform/audio.h"
#include "platform/backend.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/input.h"

namespace plat {

std::unique_ptr<Backend> MakeSdlBackend();  // backend_sdl.cpp

namespace {
Backend* g_backend = nullptr;
std::unique_ptr<Backend> g_ownedSdl;
bool g_up = false;
}  // namespace

void UseSdlBackend() {
  // The SDL backend is made once and kept, so switching away and back reuses it.
  if (!g_ownedSdl) g_ownedSdl = MakeSdlBackend();
  g_backend = g_ownedSdl.get();
}

void UseBackend(Backend* backend) { g_backend = backend; }

Backend& CurrentBackend() {
  if (!g_backend) UseSdlBackend();
  return *g_backend;
}

void InitPlatform() {
  if (g_up) return;
  g_up = true;
  // Input is reset before the handlers are installed, so a signal that arrives once they are is
  // not wiped out.
  ResetInput();
  CatchQuitSignals();
  CurrentBackend().Init();
}

void ShutdownPlatform() {
  if (!g_up) return;
  g_up = false;
  CloseDisplay();
  StopAllChannels();
  CurrentBackend().Shutdown();
  StopDecoderThread();  // after the device, whose thread mixes until then
  ReleaseLock();
}

void EndProgram(int code) { throw ProgramEnd{code, std::string()}; }

void RuntimeError(const std::string& message) { throw ProgramEnd{255, message}; }

}  // namespace plat
