// One frame of each real screen, drawn by the game's own code on the headless backend with
// presenting reduced to its callback (the frame is not copied anywhere); and the same frames'
// recorded draw lists replayed through our renderer and through SDL2's software renderer, in two
// ways: "sdl2_prepared" as SDL2 programmers draw such frames (what never changes, text lines
// with their outlines and images at a fixed scale, made into textures once; opaque images
// copied without blending), and "sdl2_per_glyph" drawing every glyph and every copy of an
// outline every frame. Each SDL2 line prints sdl2/ours: its time over ours, how many times
// faster ours is.
// BM_Floor/MemcpyOfTheFrame: one copy of an 800x600 frame, the least any changed frame costs.
//
// Screens that redraw every frame (title, name entry, album, picture, options) run their own
// loop; after a few frames to settle, each presented frame is one iteration. "Unchanged" frames
// run with the clock standing still and the pointer still, so each frame is the one before;
// "changed" frames are drawn in full however little changed. Frames of the timed sequences (a
// map step, an intro frame) are timed from the end of the wait before them to their present;
// every wait is cut short by an Esc press.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "draw_list_replay.h"
#include "game_world.h"
#include "platform/canvas.h"
#include "platform/input.h"

namespace {

using bench::StopScreen;
using bench::World;
using Clock = std::chrono::steady_clock;

// A real screen: how the game is set up for it, how it runs, what the player does at frame n
// (from 1), and which frame is measured.
struct Scene {
  const char* name;
  std::function<void(World&)> prepare;
  std::function<void(World&)> run;
  std::function<void(World&, int)> script;
  bool sequence;  // a timed sequence: one frame per wait
  int frame;      // for a sequence, the frame measured; for a loop, the frame recorded
};

void ClickItem(World& w, int row) {
  w.hb.Click((Shell.ButtonX1[row] + Shell.ButtonX2[row]) / 2,
             (Shell.ButtonY1[row] + Shell.ButtonY2[row]) / 2);
}

// A picture with one item found and a hint given, whose mark keeps running.
void PictureScript(World& w, int frame) {
  if (frame == 2) ClickItem(w, 0);
  if (frame == 3) w.hb.Click(165, 570);  // HINTS
  if (frame == 4) w.hb.MoveMouse(795, 5);
}

void OpenPicture(int picture) {
  Game.CurrentPicture = picture;
  Game.TimeLeft = 100000;
}

const std::vector<Scene>& Scenes() {
  static const std::vector<Scene> scenes = {
      {"Title", nullptr, [](World& w) { w.game.RunTitleScreen(); }, nullptr, false, 12},
      {"NameEntry", nullptr, [](World& w) { w.shell.EnterPlayerName("Kim"); }, nullptr, false,
       12},
      {"Options", nullptr, [](World& w) { w.game.RunOptionsScreen(); }, nullptr, false, 12},
      // The first place with two photos solved, showing their clue letters.
      {"Album", [](World&) { Game.ItemsLeft[0] = Game.ItemsLeft[1] = 0; },
       [](World& w) { w.game.RunAlbumScreen(); }, nullptr, false, 12},
      // Picture 0 is in the mistakes mode, picture 3 in the pieces mode.
      {"PictureMistakes", [](World&) { OpenPicture(0); },
       [](World& w) { w.game.PlayPicture(); }, PictureScript, false, 12},
      {"PicturePieces", [](World&) { OpenPicture(3); }, [](World& w) { w.game.PlayPicture(); },
       PictureScript, false, 12},
      // The third step of the walk from place 2 to place 3: the map, its marks, two lines.
      {"MapStep", [](World&) { Game.Place = 3; }, [](World& w) { w.game.ShowMapTravel(); },
       nullptr, true, 5},
      // The intro's third frame: the attic with four outlined lines.
      {"IntroFrame", nullptr, [](World& w) { w.game.ShowIntro(); }, nullptr, true, 3},
  };
  return scenes;
}

enum FrameKind { kUnchanged, kChanged };
constexpr int kSettleFrames = 8;

// A screen that redraws itself every frame: each frame after the first few is one iteration.
void TimeScreenFrames(benchmark::State& state, const Scene& scene, FrameKind kind) {
  World w;
  if (scene.prepare) scene.prepare(w);
  w.hb.timeStands = kind == kUnchanged;
  int frame = 0;
  w.hb.onPresent = [&](plat::HeadlessBackend&) {
    ++frame;
    if (scene.script) scene.script(w, frame);
    if (frame < kSettleFrames) return;
    if (!state.KeepRunning()) throw StopScreen{};
    if (kind == kChanged) plat::ForgetShownFrame();
  };
  try {
    scene.run(w);
  } catch (const StopScreen&) {
  }
  w.hb.onPresent = nullptr;
}

// One frame of a sequence held by timed waits, from the last input poll of the wait before it
// to its present.
void TimeSequenceFrame(benchmark::State& state, const Scene& scene) {
  World w;
  for (auto _ : state) {
    if (scene.prepare) scene.prepare(w);
    int frame = 0;
    Clock::time_point lastPoll = Clock::now();
    double seconds = 0;
    w.hb.onPoll = [&](plat::HeadlessBackend&) { lastPoll = Clock::now(); };
    w.hb.onPresent = [&](plat::HeadlessBackend& b) {
      if (++frame == scene.frame)
        seconds = std::chrono::duration<double>(Clock::now() - lastPoll).count();
      b.PressKey(plat::kKeyEscape);
    };
    scene.run(w);
    w.hb.onPoll = nullptr;
    w.hb.onPresent = nullptr;
    state.SetIterationTime(seconds);
  }
}

// The draw list of the scene's recorded frame, with copies of its images.
bench::CapturedFrame Record(const Scene& scene) {
  World w;
  if (scene.prepare) scene.prepare(w);
  bench::CapturedFrame captured;
  int frame = 0;
  w.hb.onPresent = [&](plat::HeadlessBackend& b) {
    ++frame;
    if (scene.script) scene.script(w, frame);
    if (scene.sequence) b.PressKey(plat::kKeyEscape);
    else plat::ForgetShownFrame();
    if (frame < scene.frame) return;
    captured = bench::Capture(plat::LastFrameDraws());
    throw StopScreen{};
  };
  try {
    scene.run(w);
  } catch (const StopScreen&) {
  }
  w.hb.onPresent = nullptr;
  return captured;
}

// Our renderer's time per replay of each scene's list, for the ratio printed by SDL2's.
std::map<std::string, double>& OursSeconds() {
  static std::map<std::string, double> m;
  return m;
}

double SecondsPerIteration(benchmark::State& state, Clock::time_point t0) {
  const double s = std::chrono::duration<double>(Clock::now() - t0).count();
  return state.iterations() ? s / double(state.iterations()) : 0;
}

void ReplayOurs(benchmark::State& state, const Scene& scene) {
  const bench::CapturedFrame frame = Record(scene);
  if (frame.list.calls.empty()) {
    state.SkipWithError("nothing recorded");
    return;
  }
  bench::ReplayOurs(frame);  // the first draws build what the renderer keeps
  const auto t0 = Clock::now();
  for (auto _ : state) bench::ReplayOurs(frame);
  OursSeconds()[scene.name] = SecondsPerIteration(state, t0);
  state.counters["calls"] = double(frame.list.calls.size());
}

template <class Peer>
void ReplaySdl(benchmark::State& state, const Scene& scene) {
  const bench::CapturedFrame frame = Record(scene);
  Peer sdl(frame);
  if (frame.list.calls.empty() || !sdl.ok()) {
    state.SkipWithError("nothing recorded, or no SDL software renderer");
    return;
  }
  sdl.Run();
  const auto t0 = Clock::now();
  for (auto _ : state) sdl.Run();
  const double theirs = SecondsPerIteration(state, t0);
  const auto ours = OursSeconds().find(scene.name);
  if (ours != OursSeconds().end() && ours->second > 0)
    state.counters["sdl2/ours"] = theirs / ours->second;
}

void MemcpyOfTheFrame(benchmark::State& state) {
  std::vector<uint32_t> from(size_t(plat::kFrameWidth) * plat::kFrameHeight, 0xFF102030u);
  std::vector<uint32_t> to(from.size(), 0);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size() * 4);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}

void Register() {
  for (const Scene& scene : Scenes()) {
    const std::string name = scene.name;
    if (scene.sequence) {
      benchmark::RegisterBenchmark(("BM_Frame/" + name).c_str(),
                                   [&scene](benchmark::State& s) { TimeSequenceFrame(s, scene); })
          ->UseManualTime()
          ->Iterations(60)
          ->Unit(benchmark::kMicrosecond);
    } else {
      for (FrameKind kind : {kChanged, kUnchanged})
        benchmark::RegisterBenchmark(
            ("BM_Frame/" + name + (kind == kChanged ? "/changed" : "/unchanged")).c_str(),
            [&scene, kind](benchmark::State& s) { TimeScreenFrames(s, scene, kind); })
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark(("BM_Replay/" + name + "/ours").c_str(),
                                 [&scene](benchmark::State& s) { ReplayOurs(s, scene); })
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(
        ("BM_Replay/" + name + "/sdl2_prepared").c_str(),
        [&scene](benchmark::State& s) { ReplaySdl<bench::SdlPreparedReplay>(s, scene); })
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(
        ("BM_Replay/" + name + "/sdl2_per_glyph").c_str(),
        [&scene](benchmark::State& s) { ReplaySdl<bench::SdlPerGlyphReplay>(s, scene); })
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::RegisterBenchmark("BM_Floor/MemcpyOfTheFrame", MemcpyOfTheFrame)
      ->Unit(benchmark::kMicrosecond);
}

const int kRegistered = (Register(), 0);

}  // namespace
