// Sound decoding (the music is decoded before the window opens) and the mixer's cost.
#include <benchmark/benchmark.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/files.h"
#include "../tests/ogg_encode.h"

namespace {

using Bytes = std::vector<uint8_t>;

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

void BM_DecodeMusic60sStereo(benchmark::State& state) {
  const std::string& name = Music60s();
  int64_t frames = 0;
  for (auto _ : state) {
    plat::SoundPtr s = plat::LoadSound(name, true);
    if (!s) {
      state.SkipWithError(plat::SoundFailureReason().c_str());
      return;
    }
    frames = plat::SoundFrames(*s);
    benchmark::DoNotOptimize(s);
  }
  state.counters["audio_s"] = static_cast<double>(frames) / plat::kMixRate;
  state.counters["x_realtime"] = benchmark::Counter(
      static_cast<double>(frames) / plat::kMixRate * state.iterations(),
      benchmark::Counter::kIsRate);
}
// Wall time: long sounds are decoded in parts on several threads.
BENCHMARK(BM_DecodeMusic60sStereo)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// One second of output as the device asks for it (256-frame calls) with the music and ten
// effects playing, at volumes other than 1 so the multiply is not skipped.
void BM_Mix11Channels1s(benchmark::State& state) {
  plat::StopAllChannels();
  std::vector<plat::SoundPtr> sounds{plat::LoadSound(Music60s(), true)};
  for (int i = 0; i < 10; ++i) sounds.push_back(plat::LoadSound(Effect(i), true));
  std::vector<plat::ChannelPtr> channels;
  for (size_t i = 0; i < sounds.size(); ++i) {
    channels.push_back(plat::AllocChannel());
    plat::SetChannelVolume(channels.back(), 0.3f + 0.05f * i);
    plat::PlaySound(sounds[i], channels.back());
  }
  std::vector<int16_t> out(2 * 256);
  for (auto _ : state) {
    for (int done = 0; done < plat::kMixRate; done += 256) {
      plat::MixAudio(out.data(), std::min(256, plat::kMixRate - done));
      benchmark::ClobberMemory();
    }
  }
  state.counters["x_realtime"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  plat::StopAllChannels();
}
BENCHMARK(BM_Mix11Channels1s)->Unit(benchmark::kMicrosecond);

}  // namespace
