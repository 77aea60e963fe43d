// Bringing the platform up and down, choosing the backend, and ending the program.
//
//   int main() {
//     plat::UseSdlBackend();
//     try { plat::InitPlatform(); RunGame(); }
//     catch (const plat::ProgramEnd& end) { plat::ShutdownPlatform(); return end.code; }
//   }
#pragma once
#include <stdexcept>
#include <string>

namespace plat {

class Backend;

// Picks the backend; call before InitPlatform. Without a call, SDL is used.
void UseSdlBackend();
void UseBackend(Backend* backend);  // e.g. a HeadlessBackend owned by a test
Backend& CurrentBackend();

// Brings up the modules (audio output, input, clock); opens no window. Idempotent.
void InitPlatform();
// Closes the display and the audio, and ends the audio's decoder thread. Idempotent.
void ShutdownPlatform();

// Thrown by EndProgram and RuntimeError; main and the tests catch it. Never exit() deep inside.
struct ProgramEnd {
  int code;
  std::string message;  // empty for a normal end
};
[[noreturn]] void EndProgram(int code);
// Ends with code 255 after the message is written to the error output by main.
[[noreturn]] void RuntimeError(const std::string& message);

}  // namespace plat
