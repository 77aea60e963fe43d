// The real program, started as a player would start it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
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

// A copy of the program with a data/ folder of its own, so that runs of it never meet another
// copy of the game on the same data/ (the tests run side by side, and a player may be playing
// the build's own copy).
class ProgramCopy {
 public:
  explicit ProgramCopy(const std::string& name) : folder_(::testing::TempDir() + name) {
    RunShell("rm -rf " + folder_ + " && mkdir -p " + folder_ + " && cp " + kProgram + " " +
             folder_ + "/ && cp -r " QV_BINARY_DIR "/data " + folder_ + "/");
  }
  ~ProgramCopy() { RunShell("rm -rf " + folder_); }
  // Starts it on SDL's offscreen display, its error output in `err`; returns its process.
  pid_t Start(const std::string& err) const {
    const pid_t pid = fork();
    if (pid == 0) {
      setenv("SDL_VIDEODRIVER", "offscreen", 1);
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      setenv("QUORVANE_PRESENT_LOG", (err + ".presents").c_str(), 1);
      if (!freopen(err.c_str(), "w", stderr)) _exit(126);
      const std::string program = folder_ + "/quorvane";
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    return pid;
  }
  const std::string& folder() const { return folder_; }
  // Waits up to `seconds` for the run started with `err` to present its first frame (by then
  // it holds its folder and heeds the termination signals); false if it does not.
  static bool Presented(const std::string& err, int seconds) {
    for (int i = 0; i < seconds * 20; ++i) {
      if (!ReadFile(err + ".presents").empty()) return true;
      usleep(50000);
    }
    return false;
  }

 private:
  std::string folder_;
};

// The exit code of a process that has ended or ends within `seconds`; -1 for a process that
// was still running (then it is killed), -2 for one that a signal ended.
int ExitWithin(pid_t pid, int seconds) {
  for (int i = 0; i < seconds * 20; ++i) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid)
      return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
    usleep(50000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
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
  // its settings and highscores lie, and leaves the starting folder alone.
  const std::string elsewhere = ::testing::TempDir() + "quorvane-elsewhere";
  ASSERT_EQ(RunShell("rm -rf " + elsewhere + " && mkdir " + elsewhere), 0);
  // It either reaches its end by itself or is still running when the time is up (124):
  // anything else is a crash or an error.
  const ProgramCopy copy("quorvane-own-folder");
  int code = RunShell("cd " + elsewhere + " && timeout 6 env SDL_VIDEODRIVER=offscreen " +
                      "SDL_AUDIODRIVER=dummy " + copy.folder() + "/quorvane 2> " + err);
  EXPECT_TRUE(code == 0 || code == 124) << code << ": " << ReadFile(err);
  EXPECT_EQ(ReadFile(err).find("not found"), std::string::npos) << ReadFile(err);
  EXPECT_EQ(RunShell("test -z \"$(ls -A " + elsewhere + ")\""), 0) << "files left in the folder";
}


TEST(ProgramTest, ATerminationSignalEndsItAsTheCloseBoxWouldWithZero) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sig);
    ProgramCopy copy("quorvane-signal");
    const std::string err = copy.folder() + "/err.txt";
    const pid_t game = copy.Start(err);
    EXPECT_TRUE(ProgramCopy::Presented(err, 30)) << ReadFile(err);
    sleep(1);  // into the splash or the title
    ASSERT_EQ(kill(game, sig), 0);
    EXPECT_EQ(ExitWithin(game, 10), 0) << ReadFile(err);
  }
}

TEST(ProgramTest, ASecondCopyOnTheSameDataSaysSoAndTheFirstGoesOn) {
  ProgramCopy copy("quorvane-two-copies");
  const pid_t first = copy.Start(copy.folder() + "/first.txt");
  EXPECT_TRUE(ProgramCopy::Presented(copy.folder() + "/first.txt", 30));
  const std::string settings = ReadFile(copy.folder() + "/data/settings.dat");
  const pid_t second = copy.Start(copy.folder() + "/second.txt");
  EXPECT_EQ(ExitWithin(second, 10), 255);
  EXPECT_EQ(ReadFile(copy.folder() + "/second.txt"),
            "quorvane: another copy of the game is using data/\n");
  EXPECT_EQ(ReadFile(copy.folder() + "/data/settings.dat"), settings);
  // The first is still running, and ends as it would have.
  int status = 0;
  EXPECT_EQ(waitpid(first, &status, WNOHANG), 0);
  kill(first, SIGTERM);
  EXPECT_EQ(ExitWithin(first, 10), 0) << ReadFile(copy.folder() + "/first.txt");
}
