// Process start-up: the program's folder becomes the working directory (the game's files live
// in data/ beside it), the game runs, and its end becomes the exit code.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "game/game.h"
#include "platform/platform.h"

namespace {

void EnterProgramFolder(const char* argv0) {
  std::string path;
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n > 0) path.assign(buf, size_t(n));
  else if (argv0) path = argv0;
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return;
  std::string folder = path.substr(0, slash);
  if (folder.empty()) folder = "/";
  if (chdir(folder.c_str()) != 0) std::perror("quorvane: cannot enter the program's folder");
}

}  // namespace

int main(int argc, char** argv) {
  EnterProgramFolder(argc > 0 ? argv[0] : nullptr);
  plat::UseSdlBackend();
  int code = 0;
  try {
    RunGame();
  } catch (const plat::ProgramEnd& end) {
    if (!end.message.empty()) std::fprintf(stderr, "quorvane: %s\n", end.message.c_str());
    code = end.code;
  }
  plat::ShutdownPlatform();
  return code;
}
