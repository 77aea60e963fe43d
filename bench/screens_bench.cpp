// One frame of each real screen, drawn by the game's own code on the headless backend with
// presenting reduced to its callback (the frame is not copied anywhere).
//
// Screens that redraw every frame (title, name entry, album, picture, options) run their own
// loop; after a few frames to settle, each presented frame is one iteration. "Unchanged" frames
// run with the clock standing still and the pointer still, so each frame is the one before.
// Frames of the timed sequences (a map step, an intro frame) are timed from the end of the wait
// before them to their present; every wait is cut short by an Esc press.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <functional>
#include <string>

#include "builtin_files.h"
#include "game/game.h"
#include "platform/audio.h"
#include "platform/backend_headless.h"
#include "platform/canvas.h"
#include "platform/input.h"
#include "platform/platform.h"
#include "shell/shell.h"

namespace {

using Clock = std::chrono::steady_clock;

struct StopScreen {};

// The headless backend without the copy of each presented frame; its clock can stand still.
class FrameBackend : public plat::HeadlessBackend {
 public:
  bool timeStands = false;
  void Present(const uint32_t*, int, int, bool) override {
    ++presentCount;
    if (onPresent) onPresent(*this);
  }
  uint32_t Millisecs() override { return timeStands ? NowMs() : HeadlessBackend::Millisecs(); }
  void Sleep(int ms) override {
    if (!timeStands) HeadlessBackend::Sleep(ms);
  }
};

std::string ProgramFolder() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : exe.parent_path().string();
}

// The game brought up as RunGame brings it up, in a scratch folder with a player "Kim" in slot 1
// and the built program's logo.
class World {
 public:
  World() {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd)) oldCwd_ = cwd;
    const std::string logo = ProgramFolder() + "/data/logo.png";
    char tmpl[] = "/tmp/quorvane-bench-XXXXXX";
    if (mkdtemp(tmpl)) dir_ = tmpl;
    if (dir_.empty() || chdir(dir_.c_str()) != 0) return;
    std::filesystem::create_directory("data");
    std::error_code ec;
    std::filesystem::copy_file(logo, "data/logo.png", ec);

    plat::UseBackend(&hb);
    plat::InitPlatform();
    plat::ResetInput();
    RegisterBuiltinFiles();
    Shell = ShellData{};
    InitShellModule();
    plat::StopAllChannels();
    Game = GameData{};
    CreateGameTables();
    ShellInstance = &shell;
    GameInstance = &game;
    shell.LoadButtons();
    shell.OpenGraphics();
    shell.UseGameFont();
    game.LoadGameData();
    game.LoadSoundEffects();

    game.StartNewGame();
    Game.PlayerName = "Kim";
    Game.Score = 1275;
    game.SaveGame(1);
    Shell.CurrentPlayer = 1;
    hb.MoveMouse(795, 5);  // on no button
  }
  ~World() {
    hb.onPresent = nullptr;
    hb.onPoll = nullptr;
    plat::ShutdownPlatform();
    plat::UseBackend(nullptr);
    if (!oldCwd_.empty() && chdir(oldCwd_.c_str()) != 0) return;
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  FrameBackend hb;
  GameShell shell;
  PuzzleGame game;

 private:
  std::string oldCwd_, dir_;
};

enum FrameKind { kUnchanged, kChanged };
constexpr int kSettleFrames = 8;

// Runs a screen that redraws itself every frame; each frame after the first few is one
// iteration. `script` acts at the start of frame n (from 1), as a player would.
void TimeScreenFrames(benchmark::State& state, World& w, FrameKind kind,
                      const std::function<void()>& screen,
                      const std::function<void(int)>& script = nullptr) {
  w.hb.timeStands = kind == kUnchanged;
  int frame = 0;
  w.hb.onPresent = [&](plat::HeadlessBackend&) {
    ++frame;
    if (script) script(frame);
    if (frame < kSettleFrames) return;
    if (!state.KeepRunning()) throw StopScreen{};
    // Drawn in full however little it changed: the cost of a frame that did change.
    if (kind == kChanged) plat::ForgetShownFrame();
  };
  try {
    screen();
  } catch (const StopScreen&) {
  }
  w.hb.onPresent = nullptr;
  w.hb.timeStands = false;
}

// Times frame `target` (from 1) of a sequence held by timed waits, from the last input poll of
// the wait before it to its present.
void TimeSequenceFrame(benchmark::State& state, World& w, int target,
                       const std::function<void()>& sequence) {
  for (auto _ : state) {
    int frame = 0;
    Clock::time_point lastPoll = Clock::now();
    double seconds = 0;
    w.hb.onPoll = [&](plat::HeadlessBackend&) { lastPoll = Clock::now(); };
    w.hb.onPresent = [&](plat::HeadlessBackend& b) {
      if (++frame == target)
        seconds = std::chrono::duration<double>(Clock::now() - lastPoll).count();
      b.PressKey(plat::kKeyEscape);
    };
    sequence();
    w.hb.onPoll = nullptr;
    w.hb.onPresent = nullptr;
    state.SetIterationTime(seconds);
  }
}

void BM_TitleFrame(benchmark::State& state) {
  World w;
  TimeScreenFrames(state, w, FrameKind(state.range(0)), [&] { w.game.RunTitleScreen(); });
}

void BM_NameEntryFrame(benchmark::State& state) {
  World w;
  TimeScreenFrames(state, w, FrameKind(state.range(0)), [&] { w.shell.EnterPlayerName("Kim"); });
}

void BM_OptionsFrame(benchmark::State& state) {
  World w;
  TimeScreenFrames(state, w, FrameKind(state.range(0)), [&] { w.game.RunOptionsScreen(); });
}

// The album of the first place with two photos solved, showing their clue letters.
void BM_AlbumFrame(benchmark::State& state) {
  World w;
  Game.ItemsLeft[0] = Game.ItemsLeft[1] = 0;
  TimeScreenFrames(state, w, FrameKind(state.range(0)), [&] { w.game.RunAlbumScreen(); });
}

// A picture with one item found and a hint given, whose mark keeps running; picture 0 is in the
// mistakes mode, picture 3 in the pieces mode.
void PictureFrames(benchmark::State& state, int picture) {
  World w;
  Game.CurrentPicture = picture;
  Game.TimeLeft = 100000;
  const FrameKind kind = FrameKind(state.range(0));
  TimeScreenFrames(state, w, kind, [&] { w.game.PlayPicture(); }, [&](int frame) {
    if (frame == 2)
      w.hb.Click((Shell.ButtonX1[0] + Shell.ButtonX2[0]) / 2,
                 (Shell.ButtonY1[0] + Shell.ButtonY2[0]) / 2);
    if (frame == 3) w.hb.Click(165, 570);  // HINTS
    if (frame == 4) w.hb.MoveMouse(795, 5);
  });
}
void BM_PictureMistakesFrame(benchmark::State& state) { PictureFrames(state, 0); }
void BM_PicturePiecesFrame(benchmark::State& state) { PictureFrames(state, 3); }

// The third step of the walk from place 2 to place 3: the map, its marks and two lines.
void BM_MapStepFrame(benchmark::State& state) {
  World w;
  TimeSequenceFrame(state, w, 5, [&] {
    Game.Place = 3;
    w.game.ShowMapTravel();
  });
}

// The intro's third frame: the attic with four outlined lines.
void BM_IntroFrame(benchmark::State& state) {
  World w;
  TimeSequenceFrame(state, w, 3, [&] { w.game.ShowIntro(); });
}

void ScreenArgs(benchmark::internal::Benchmark* b) {
  b->ArgName("changed")->Arg(kUnchanged)->Arg(kChanged)->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_TitleFrame)->Apply(ScreenArgs);
BENCHMARK(BM_NameEntryFrame)->Apply(ScreenArgs);
BENCHMARK(BM_OptionsFrame)->Apply(ScreenArgs);
BENCHMARK(BM_AlbumFrame)->Apply(ScreenArgs);
BENCHMARK(BM_PictureMistakesFrame)->Apply(ScreenArgs);
BENCHMARK(BM_PicturePiecesFrame)->Apply(ScreenArgs);
BENCHMARK(BM_MapStepFrame)->UseManualTime()->Iterations(60)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IntroFrame)->UseManualTime()->Iterations(60)->Unit(benchmark::kMicrosecond);

}  // namespace
