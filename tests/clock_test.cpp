// Where the real backend's millisecond clock counts from. The game seeds its random generator
// once, from the clock at start-up, so the clock must read differently at the start of every
// run. (The headless backend keeps its virtual time, from 0 in every run: display_test.)
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/clock.h"
#include "platform/platform.h"

namespace {

// Starts a run of its own (a new process), brings up the real backend as the game does and
// reads its clock at once; 0 if the run could not be made.
uint32_t RealClockAtTheStartOfARun() {
  int fds[2];
  if (pipe(fds) != 0) return 0;
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    plat::UseSdlBackend();
    plat::InitPlatform();
    const uint32_t reading = plat::Millisecs();
    const bool written = write(fds[1], &reading, sizeof reading) == ssize_t(sizeof reading);
    _exit(written ? 0 : 1);
  }
  close(fds[1]);
  uint32_t reading = 0;
  if (child < 0 || read(fds[0], &reading, sizeof reading) != ssize_t(sizeof reading)) reading = 0;
  close(fds[0]);
  if (child > 0) waitpid(child, nullptr, 0);
  return reading;
}

}  // namespace

TEST(RealClockTest, ReadsDifferentlyAtTheStartOfEachRun) {
  constexpr int kBetweenRunsMs = 300;
  const uint32_t first = RealClockAtTheStartOfARun();
  std::this_thread::sleep_for(std::chrono::milliseconds(kBetweenRunsMs));
  const uint32_t second = RealClockAtTheStartOfARun();
  // The time between the two starts shows in the readings (with 32-bit wrap-around), rather
  // than the same few milliseconds since each program's start.
  const int32_t apart = int32_t(second - first);
  EXPECT_GE(apart, kBetweenRunsMs) << first << " then " << second;
  EXPECT_LT(apart, 60 * 1000) << first << " then " << second;
}
