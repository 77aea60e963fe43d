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

TEST(ProgramTest, StartsAndRunsOnSdlsOffscreenDisplayInItsOwnFolder) {
  const std::string err = ::testing::TempDir() + "quorvane-offscreen.txt";
  // Started from another folder, as a desktop launcher may: it works in its own folder, where
  // the build put its settings and highscores, and leaves the starting folder alone.
  const std::string elsewhere = ::testing::TempDir() + "quorvane-elsewhere";
  ASSERT_EQ(RunShell("rm -rf " + elsewhere + " && mkdir " + elsewhere), 0);
  // It either reaches its end by itself or is still running when the time is up (124):
  // anything else is a crash or an error.
  int code = RunShell("cd " + elsewhere + " && timeout 6 env SDL_VIDEODRIVER=offscreen " +
                      "SDL_AUDIODRIVER=dummy " + kProgram + " 2> " + err);
  EXPECT_TRUE(code == 0 || code == 124) << code << ": " << ReadFile(err);
  EXPECT_EQ(ReadFile(err).find("not found"), std::string::npos) << ReadFile(err);
  EXPECT_EQ(RunShell("test -z \"$(ls -A " + elsewhere + ")\""), 0) << "files left in the folder";
}
