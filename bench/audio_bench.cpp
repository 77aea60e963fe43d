// Sounds: loading the game's music and an effect, the memory a sound holds, starting the music
// as the game does before its window opens, and the mixer's cost per device call.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "builtin_files.h"
#include "platform/audio.h"
#include "platform/files.h"
#include "../tests/ogg_encode.h"

namespace {

using Bytes = std::vector<uint8_t>;

const char kMusic[] = "incbin::data/sounds/music.ogg";
const char kEffect[] = "incbin::data/sounds/klingel.ogg";  // the longest stereo effect, 2.6 s
constexpr int kDeviceFrames = 1024;                        // what the SDL backend asks for

void RegisterGameSounds() {
  static const bool done = (RegisterBuiltinFiles(), true);
  (void)done;
}

// Bytes the allocator hands out now, in every arena, small and large.
double HeapMB() {
  struct mallinfo2 mi = mallinfo2();
  return double(mi.uordblks + mi.hblkhd) / (1 << 20);
}

Bytes EncodeOgg(const std::vector<float>& samples, int channels, int rate) {
  return ::EncodeOgg(samples, channels, rate, 0.4f);
}

// Chords with vibrato and a little noise: a bitrate like real music, unlike a pure tone.
std::vector<float> MusicLike(int channels, long frames) {
  std::vector<float> s(static_cast<size_t>(frames * channels));
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> noise(-0.05f, 0.05f);
  const float notes[] = {220.0f, 277.2f, 329.6f, 440.0f, 554.4f};
  for (long i = 0; i < frames; ++i) {
    float t = static_cast<float>(i) / plat::kMixRate;
    int chord = static_cast<int>(t * 2) % 3;
    for (int c = 0; c < channels; ++c) {
      float v = 0;
      for (int k = 0; k < 3; ++k) {
        float f = notes[(chord + k + c) % 5] * (1.0f + 0.003f * std::sin(6.0f * t));
        v += 0.18f * std::sin(2.0f * 3.14159265f * f * t);
      }
      s[i * channels + c] = v + noise(rng);
    }
  }
  return s;
}

const std::string& Register(const std::string& path, const Bytes& bytes) {
  static std::vector<Bytes*> keep;  // built-in files must outlive their use
  keep.push_back(new Bytes(bytes));
  plat::RegisterBuiltinFile(path, keep.back()->data(), keep.back()->size());
  static std::vector<std::string> names;
  names.push_back("incbin::" + path);
  return names.back();
}

const std::string& Music60s() {
  static const std::string name = Register(
      "bench/music60.ogg", EncodeOgg(MusicLike(2, 60L * plat::kMixRate), 2, plat::kMixRate));
  return name;
}

const std::string& Effect(int i) {
  static std::vector<std::string> names;
  while (static_cast<int>(names.size()) <= i) {
    int n = static_cast<int>(names.size());
    long frames = plat::kMixRate / 2 + 3000L * n;
    names.push_back(Register("bench/effect" + std::to_string(n) + ".ogg",
                             EncodeOgg(MusicLike(1, frames), 1, plat::kMixRate)));
  }
  return names[i];
}

// Plays `music` and ten effects, all looping, at volumes other than 1 so the multiply is not
// skipped. The channels hold their sounds.
std::vector<plat::ChannelPtr> PlayMusicAndEffects(const std::string& music) {
  plat::StopAllChannels();
  std::vector<plat::ChannelPtr> channels;
  for (int i = 0; i < 11; ++i) {
    channels.push_back(plat::AllocChannel());
    plat::SetChannelVolume(channels.back(), 0.3f + 0.05f * i);
    plat::PlaySound(plat::LoadSound(i ? Effect(i - 1) : music, true), channels.back());
  }
  return channels;
}

// Loading a sound; held_MB is what the loaded sound keeps while nothing plays it.
void LoadSoundBench(benchmark::State& state, const std::string& name) {
  plat::StopAllChannels();
  int64_t frames = 0;
  int rate = 1;
  for (auto _ : state) {
    plat::SoundPtr s = plat::LoadSound(name, true);
    if (!s) {
      state.SkipWithError(plat::SoundFailureReason().c_str());
      return;
    }
    frames = plat::SoundFrames(*s);
    rate = plat::SoundRate(*s);
    benchmark::DoNotOptimize(s);
  }
  const double before = HeapMB();
  plat::SoundPtr kept = plat::LoadSound(name, true);
  state.counters["held_MB"] = HeapMB() - before;
  state.counters["audio_s"] = double(frames) / rate;
}

void BM_LoadMusic(benchmark::State& state) {
  RegisterGameSounds();
  LoadSoundBench(state, kMusic);
}
BENCHMARK(BM_LoadMusic)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadEffect(benchmark::State& state) {
  RegisterGameSounds();
  LoadSoundBench(state, kEffect);
}
BENCHMARK(BM_LoadEffect)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Wall time: the old loader decoded long sounds in parts on several threads.
void BM_DecodeMusic60sStereo(benchmark::State& state) { LoadSoundBench(state, Music60s()); }
BENCHMARK(BM_DecodeMusic60sStereo)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the game does before its window opens (load, a channel, its volume, play), until the
// first device call's worth of the music is mixed. playing_MB: what the music holds while it
// plays, decoder and buffers included.
void BM_StartMusic(benchmark::State& state) {
  RegisterGameSounds();
  std::vector<int16_t> out(2 * kDeviceFrames);
  for (auto _ : state) {
    plat::StopAllChannels();
    plat::SoundPtr music = plat::LoadSound(kMusic, true);
    plat::ChannelPtr ch = plat::AllocChannel();
    plat::SetChannelVolume(ch, 0.7f);
    plat::PlaySound(music, ch);
    plat::MixAudio(out.data(), kDeviceFrames);
    benchmark::DoNotOptimize(out.data());
  }
  plat::StopAllChannels();
  plat::AllocChannel();  // releases what stopped; the decoder thread frees its part soon after
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const double before = HeapMB();
  {
    plat::SoundPtr music = plat::LoadSound(kMusic, true);
    plat::ChannelPtr ch = plat::AllocChannel();
    plat::PlaySound(music, ch);
    for (int i = 0; i < plat::kMixRate / kDeviceFrames; ++i)
      plat::MixAudio(out.data(), kDeviceFrames);
    state.counters["playing_MB"] = HeapMB() - before;
  }
  plat::StopAllChannels();
}
BENCHMARK(BM_StartMusic)->Unit(benchmark::kMillisecond)->UseRealTime();

// The mixer's own cost per device call with the game's music and ten effects playing. Between
// batches of calls that take a quarter of the music's ring (which is refilled from half empty)
// the clock stops while the decoder catches up, as it does in the game between the device's
// calls: what is timed is mixing alone.
void BM_MixCallback(benchmark::State& state) {
  RegisterGameSounds();
  const auto channels = PlayMusicAndEffects(kMusic);
  constexpr int kCalls = 8192 / kDeviceFrames;
  std::vector<int16_t> out(2 * kDeviceFrames);
  for (auto _ : state) {
    state.PauseTiming();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    state.ResumeTiming();
    for (int i = 0; i < kCalls; ++i) {
      plat::MixAudio(out.data(), kDeviceFrames);
      benchmark::ClobberMemory();
    }
  }
  state.counters["per_call"] = benchmark::Counter(
      kCalls, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  plat::StopAllChannels();
}
BENCHMARK(BM_MixCallback)->Unit(benchmark::kMicrosecond)->Iterations(300);

// One second of output as the device asks for it with the music and ten effects playing,
// without pauses: a streamed sound's decoding shows in the wall time.
void BM_Mix11Channels1s(benchmark::State& state) {
  const auto channels = PlayMusicAndEffects(Music60s());
  std::vector<int16_t> out(2 * kDeviceFrames);
  for (auto _ : state) {
    for (int done = 0; done < plat::kMixRate; done += kDeviceFrames) {
      plat::MixAudio(out.data(), std::min(kDeviceFrames, plat::kMixRate - done));
      benchmark::ClobberMemory();
    }
  }
  state.counters["x_realtime"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  plat::StopAllChannels();
}
BENCHMARK(BM_Mix11Channels1s)->Unit(benchmark::kMicrosecond);

// The game's music alone, one second of it per iteration, waiting for the decoder as needed:
// wall time is what decoding as it plays costs per second of music.
void BM_StreamMusic1s(benchmark::State& state) {
  RegisterGameSounds();
  plat::StopAllChannels();
  plat::SoundPtr music = plat::LoadSound(kMusic, true);
  plat::ChannelPtr ch = plat::AllocChannel();
  plat::PlaySound(music, ch);
  std::vector<int16_t> out(2 * kDeviceFrames);
  for (auto _ : state) {
    for (int done = 0; done < plat::kMixRate; done += kDeviceFrames)
      plat::MixAudio(out.data(), std::min(kDeviceFrames, plat::kMixRate - done));
    benchmark::ClobberMemory();
  }
  state.counters["x_realtime"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  plat::StopAllChannels();
}
BENCHMARK(BM_StreamMusic1s)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
