// The real program, started as a player would start it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

const std::string kProgram = QV_BINARY_DIR "/quorvane";

int RunShell(const std::string& command) {
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(ProgramTest, WithoutADisplayItSaysSoAndEndsWithAnErrorCode) {
  const std::string err = ::testing::TempDir() + "quorvane-nodisplay.txt";
  int code = RunShell("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy " +
                      kProgram + " 2> " + err);
  EXPECT_EQ(code, 255);
  EXPECT_NE(ReadFile(err).find("no display"), std::string::npos) << ReadFile(err);
}

TEST(ProgramTest, StartsAndRunsOnSdlsOffscreenDisplay) {
  const std::string err = ::testing::TempDir() + "quorvane-offscreen.txt";
  // It either reaches its end by itself or is still running when the time is up (124):
  // anything else is a crash or an error.
  int code = RunShell("timeout 6 env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " +
                      kProgram + " 2> " + err);
  EXPECT_TRUE(code == 0 || code == 124) << code << ": " << ReadFile(err);
}
