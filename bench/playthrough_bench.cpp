// A whole playthrough on the headless backend: a new player, the intro, all 200 pictures in
// both modes, every album, place completion and map walk, the ending, the title and quitting.
// Reports the process's peak resident memory over it (the real program adds SDL and the
// display's shared memory, which scripts/bench measures under Xvfb).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "builtin_files.h"
#include "game/game.h"
#include "game/picture_puzzle.h"
#include "platform/audio.h"
#include "platform/backend_headless.h"
#include "platform/input.h"
#include "platform/platform.h"

namespace {

// kB of a /proc/self/status line such as "VmHWM".
long StatusKb(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const size_t n = std::strlen(key);
  while (std::getline(in, line))
    if (line.compare(0, n, key) == 0 && line.size() > n && line[n] == ':')
      return std::atol(line.c_str() + n + 1);
  return -1;
}

// Forgets the peak so far, so that the figure is this run's alone.
void ResetPeakMemory() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

// Plays as a person who knows every answer: clicks PLAY GAME, types a name, opens the first
// unsolved photo of each album, clicks each item's zone, and clicks every timed wait away.
class Player {
 public:
  explicit Player(plat::HeadlessBackend& hb) : hb_(hb) {}

  void OnPresent() {
    OnFrame();
    switch (phase_) {
      case Phase::kTitle:
        if (Game.GameState != "wait") break;  // the splash is still up
        hb_.Click(400, 415);                  // PLAY GAME
        phase_ = Phase::kName;
        break;
      case Phase::kName:  // until the intro's first wait
        hb_.TypeText("Bench");
        hb_.PressKey(plat::kKeyEnter);
        break;
      case Phase::kPlay:
        if (const PictureSession* s = OpenPictureSession()) {
          for (int k = 0; k < ItemsPerPicture; ++k)
            if (!Game.ItemFound[s->picture][k]) {
              ClickRow(k);
              break;
            }
        } else if (Game.Place > PlaceCount) {
          // Back on the title after the ending (not during it, where Esc only skips a frame).
          if (Game.GameState == "wait") hb_.PressKey(plat::kKeyEscape);
        } else {
          ClickFirstUnsolvedPhoto();
        }
        ++frames;
        break;
    }
  }

  // Once into each timed wait (many polls since the last frame): a click ends it, and is
  // harmless where it does not.
  void OnPoll() {
    if (++pollsSinceFrame_ != kPollsOfAWait || phase_ == Phase::kTitle) return;
    if (phase_ == Phase::kName) phase_ = Phase::kPlay;  // the intro has begun
    hb_.Click(400, 300);
  }
  void OnFrame() { pollsSinceFrame_ = 0; }

  long frames = 0;

 private:
  enum class Phase { kTitle, kName, kPlay };

  static bool InRow(int row, int x, int y) {
    return x >= Shell.ButtonX1[row] && x <= Shell.ButtonX2[row] && y >= Shell.ButtonY1[row] &&
           y <= Shell.ButtonY2[row];
  }

  // A point of the item's zone that no earlier row claims (the earliest matching row wins).
  void ClickRow(int row) {
    const int x1 = Shell.ButtonX1[row], x2 = Shell.ButtonX2[row];
    const int y1 = Shell.ButtonY1[row], y2 = Shell.ButtonY2[row];
    for (int step = 0; step <= 8; ++step)
      for (int gy = 0; gy <= step; ++gy)
        for (int gx = 0; gx <= step; ++gx) {
          const int x = x1 + (x2 - x1) * (2 * gx + 1) / (2 * step + 2);
          const int y = y1 + (y2 - y1) * (2 * gy + 1) / (2 * step + 2);
          bool claimed = false;
          for (int j = 0; j < row && !claimed; ++j) claimed = InRow(j, x, y);
          if (!claimed) {
            hb_.Click(x, y);
            return;
          }
        }
    hb_.Click((x1 + x2) / 2, (y1 + y2) / 2);
  }

  void ClickFirstUnsolvedPhoto() {
    static const int kX[] = {125, 325, 525, 25, 225, 425, 625, 125, 325, 525};
    static const int kY[] = {85, 85, 85, 240, 240, 240, 240, 395, 395, 395};
    const int base = (Game.Place - 1) * 10;
    for (int i = 0; i < 10; ++i)
      if (Game.ItemsLeft[base + i] > 0) {
        hb_.Click(kX[i] + 70, kY[i] + 60);
        return;
      }
  }

  static constexpr int kPollsOfAWait = 200;  // a frame polls a few times
  plat::HeadlessBackend& hb_;
  Phase phase_ = Phase::kTitle;
  int pollsSinceFrame_ = 0;
};

void BM_WholePlaythroughPeakMemory(benchmark::State& state) {
  char cwd[PATH_MAX];
  if (!getcwd(cwd, sizeof cwd)) return;
  char tmpl[] = "/tmp/quorvane-bench-XXXXXX";
  if (!mkdtemp(tmpl) || chdir(tmpl) != 0) return;
  std::filesystem::create_directory("data");
  long peakKb = 0, endKb = 0, frames = 0, solved = 0, maxAnonKb = 0, maxFileKb = 0;
  int code = -1;
  for (auto _ : state) {
    std::filesystem::remove_all("data");
    std::filesystem::create_directory("data");
    plat::HeadlessBackend hb;
    Player player(hb);
    hb.onPresent = [&](plat::HeadlessBackend&) {
      player.OnPresent();
      if (player.frames % 200 == 0) {  // where the memory lies, now and then
        const long anon = StatusKb("RssAnon"), file = StatusKb("RssFile");
        maxAnonKb = std::max(maxAnonKb, anon);
        maxFileKb = std::max(maxFileKb, file);
      }
    };
    hb.onPoll = [&](plat::HeadlessBackend&) { player.OnPoll(); };
    plat::UseBackend(&hb);
    plat::StopAllChannels();
    Shell = ShellData{};
    Game = GameData{};
    ResetPeakMemory();
    try {
      RunGame();
    } catch (const plat::ProgramEnd& end) {
      code = end.code;
    }
    peakKb = StatusKb("VmHWM");
    endKb = StatusKb("VmRSS");
    frames = player.frames;
    solved = PictureCount - Game.PicturesLeft;
    plat::ShutdownPlatform();
  }
  plat::UseBackend(nullptr);
  state.counters["peak_MB"] = double(peakKb) / 1024;
  state.counters["end_MB"] = double(endKb) / 1024;
  state.counters["frames"] = double(frames);
  state.counters["anon_MB"] = double(maxAnonKb) / 1024;  // heap and other private memory
  state.counters["file_MB"] = double(maxFileKb) / 1024;  // the program's and libraries' pages
  state.counters["solved"] = double(solved);
  if (code != 0 || solved != PictureCount) state.SkipWithError("the playthrough did not finish");
  if (chdir(cwd) != 0) return;
  std::filesystem::remove_all(tmpl);
}
BENCHMARK(BM_WholePlaythroughPeakMemory)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
