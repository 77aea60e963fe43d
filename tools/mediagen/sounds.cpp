// GENERATOR-INTERNAL: the music and the ten effect sounds, synthesised here and encoded as
// Ogg Vorbis at 44,100 Hz. Every random choice comes from fixed seeds, and libvorbisenc gives
// the same bytes for the same samples and settings, so the output never changes by itself.

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "mediagen.h"
#include "raster.h"  // Rng
#include "vorbis_encode.h"

namespace mediagen {
namespace {

constexpr int kRate = 44100;
constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2.0f * kPi;

float MidiHz(float note) { return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f); }
int Samples(float seconds) { return int(std::lround(seconds * float(kRate))); }

// ---- oscillators -----------------------------------------------------------------------

// One period of a waveform, read with linear interpolation: cheap enough for the long pads.
class Wavetable {
 public:
  // amplitude of harmonic n (1-based)
  template <class F>
  explicit Wavetable(int harmonics, F amplitude) : table_(kSize + 1) {
    for (int i = 0; i <= kSize; ++i) {
      double x = double(i) / kSize, v = 0;
      for (int n = 1; n <= harmonics; ++n) v += amplitude(n) * std::sin(2.0 * M_PI * n * x);
      table_[size_t(i)] = float(v);
    }
    float peak = 0;
    for (float v : table_) peak = std::max(peak, std::fabs(v));
    for (float& v : table_) v /= peak;
  }
  // phase in cycles, any value
  float At(double phase) const {
    double p = phase - std::floor(phase);
    double x = p * kSize;
    int i = int(x);
    float f = float(x - i);
    return table_[size_t(i)] + (table_[size_t(i) + 1] - table_[size_t(i)]) * f;
  }

 private:
  static constexpr int kSize = 4096;
  std::vector<float> table_;
};

const Wavetable& SineTable() {
  static const Wavetable t(1, [](int) { return 1.0; });
  return t;
}
// A soft sawtooth: few harmonics, so it needs no filter against aliasing.
const Wavetable& SoftSawTable() {
  static const Wavetable t(10, [](int n) { return 1.0 / n * std::exp(-0.18 * n); });
  return t;
}
// Odd harmonics: hollow, reed-like.
const Wavetable& SoftSquareTable() {
  static const Wavetable t(11, [](int n) { return (n % 2) ? 1.0 / n : 0.0; });
  return t;
}

// ---- filters ---------------------------------------------------------------------------

struct OnePoleLowpass {
  float a = 0, z = 0;
  void SetCutoff(float hz) { a = 1.0f - std::exp(-kTwoPi * hz / float(kRate)); }
  float Process(float x) { return z += a * (x - z); }
};

// State-variable filter (Chamberlin), band and low outputs.
struct Svf {
  float low = 0, band = 0;
  void Process(float x, float hz, float q, float* lowOut, float* bandOut) {
    float f = 2.0f * std::sin(kPi * std::min(hz, 0.2f * kRate) / float(kRate));
    low += f * band;
    float high = x - low - q * band;
    band += f * high;
    *lowOut = low;
    *bandOut = band;
  }
};

// A plate-like reverb: parallel damped combs into series all-passes, per channel.
class Reverb {
 public:
  Reverb(float roomSize, float damping, float width) : width_(width) {
    static const int kComb[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static const int kAllpass[4] = {556, 441, 341, 225};
    for (int ch = 0; ch < 2; ++ch) {
      int spread = ch * 23;
      for (int i = 0; i < 8; ++i) combs_[ch][i].Init(kComb[i] + spread, roomSize * 0.28f + 0.7f, damping);
      for (int i = 0; i < 4; ++i) allpasses_[ch][i].Init(kAllpass[i] + spread);
    }
  }
  void Process(float inL, float inR, float* outL, float* outR) {
    float in = (inL + inR) * 0.015f;
    float o[2] = {0, 0};
    for (int ch = 0; ch < 2; ++ch) {
      for (Comb& c : combs_[ch]) o[ch] += c.Process(in);
      for (Allpass& a : allpasses_[ch]) o[ch] = a.Process(o[ch]);
    }
    float w1 = 0.5f * (1.0f + width_), w2 = 0.5f * (1.0f - width_);
    *outL = o[0] * w1 + o[1] * w2;
    *outR = o[1] * w1 + o[0] * w2;
  }

 private:
  struct Comb {
    std::vector<float> buf;
    size_t i = 0;
    float store = 0, feedback = 0, damp = 0;
    void Init(int n, float fb, float d) { buf.assign(size_t(n), 0.0f), feedback = fb, damp = d; }
    float Process(float x) {
      float out = buf[i];
      store = out * (1.0f - damp) + store * damp;
      buf[i] = x + store * feedback;
      if (++i == buf.size()) i = 0;
      return out;
    }
  };
  struct Allpass {
    std::vector<float> buf;
    size_t i = 0;
    void Init(int n) { buf.assign(size_t(n), 0.0f); }
    float Process(float x) {
      float b = buf[i];
      buf[i] = x + b * 0.5f;
      if (++i == buf.size()) i = 0;
      return b - x;
    }
  };
  Comb combs_[2][8];
  Allpass allpasses_[2][4];
  float width_;
};

// ---- buffers ---------------------------------------------------------------------------

struct Stereo {
  std::vector<float> l, r;
  explicit Stereo(size_t n = 0) : l(n, 0.0f), r(n, 0.0f) {}
  size_t Size() const { return l.size(); }
};

// Adds reverb to a buffer. With loop, the reverb runs over the buffer twice and keeps the
// second pass, so the tail of the end rings on into the start and the seam is seamless.
void AddReverb(Stereo& s, float roomSize, float damping, float wet, bool loop) {
  Reverb rev(roomSize, damping, 1.0f);
  float l, r;
  if (loop)
    for (size_t i = 0; i < s.Size(); ++i) rev.Process(s.l[i], s.r[i], &l, &r);
  for (size_t i = 0; i < s.Size(); ++i) {
    rev.Process(s.l[i], s.r[i], &l, &r);
    s.l[i] += wet * l;
    s.r[i] += wet * r;
  }
}

void Normalize(std::vector<float>* channels[], int count, float peakTarget) {
  float peak = 1e-9f;
  for (int c = 0; c < count; ++c)
    for (float v : *channels[c]) peak = std::max(peak, std::fabs(v));
  float g = peakTarget / peak;
  for (int c = 0; c < count; ++c)
    for (float& v : *channels[c]) v *= g;
}
void Normalize(Stereo& s, float peak) {
  std::vector<float>* ch[2] = {&s.l, &s.r};
  Normalize(ch, 2, peak);
}
void Normalize(std::vector<float>& m, float peak) {
  std::vector<float>* ch[1] = {&m};
  Normalize(ch, 1, peak);
}

// Short fades so no effect starts or stops with a click.
void FadeEdges(std::vector<float>& m, float inSeconds, float outSeconds) {
  size_t in = size_t(Samples(inSeconds)), out = size_t(Samples(outSeconds));
  for (size_t i = 0; i < in && i < m.size(); ++i) m[i] *= float(i) / float(in);
  for (size_t i = 0; i < out && i < m.size(); ++i) m[m.size() - 1 - i] *= float(i) / float(out);
}

// ---- Ogg Vorbis ------------------------------------------------------------------------

std::vector<uint8_t> EncodeVorbis(const std::vector<const std::vector<float>*>& channels, float quality,
                                  int serial) {
  std::vector<uint8_t> out =
      ::EncodeVorbis(int(channels.size()), long(channels[0]->size()), kRate, quality, serial,
                     "mediagen", [&](int c, long i) {
                       return std::clamp((*channels[size_t(c)])[size_t(i)], -1.0f, 1.0f);
                     });
  if (out.empty()) throw std::runtime_error("vorbis encoder refused the settings");
  return out;
}

std::vector<uint8_t> EncodeMono(const std::vector<float>& m, int serial, float quality = 0.4f) {
  return EncodeVorbis({&m}, quality, serial);
}
std::vector<uint8_t> EncodeStereo(const Stereo& s, int serial, float quality) {
  return EncodeVorbis({&s.l, &s.r}, quality, serial);
}

// ---- instruments -----------------------------------------------------------------------

// Attack-decay-sustain-release envelope; t and the times in seconds.
float Adsr(float t, float attack, float decay, float sustain, float length, float release) {
  if (t < 0) return 0;
  float level;
  if (t < attack) level = t / attack;
  else if (t < attack + decay) level = 1.0f - (1.0f - sustain) * (t - attack) / decay;
  else level = sustain;
  if (t > length) {
    float r = 1.0f - (t - length) / release;
    if (r <= 0) return 0;
    // release from the level reached at the end of the note
    float endLevel = length < attack ? length / attack
                     : length < attack + decay ? 1.0f - (1.0f - sustain) * (length - attack) / decay
                                               : sustain;
    level = endLevel * r * r;
  }
  return level;
}

// A voice is rendered for a fixed time; whatever still rings then fades out over 20 ms
// instead of stopping with a click.
float TailFade(size_t i, size_t n) {
  const size_t fade = size_t(kRate / 50);
  return n - i < fade ? float(n - i) / float(fade) : 1.0f;
}

// Adds a note to a stereo buffer at sample `start`; past the end it wraps to the beginning
// (the music is a loop).
template <class Voice>
void AddNote(Stereo& s, size_t start, float seconds, float gain, float pan, Voice voice) {
  size_t n = size_t(Samples(seconds));
  float gl = gain * std::cos((pan + 1.0f) * 0.25f * kPi);
  float gr = gain * std::sin((pan + 1.0f) * 0.25f * kPi);
  for (size_t i = 0; i < n; ++i) {
    float v = voice(float(i) / float(kRate)) * TailFade(i, n);
    size_t k = (start + i) % s.Size();
    s.l[k] += v * gl;
    s.r[k] += v * gr;
  }
}

// Electric-piano-like bell: two-operator FM with a falling index.
auto BellVoice(float hz, float decay, float ratio = 1.0f, float index = 1.6f) {
  return [=](float t) {
    float env = std::exp(-t / decay) * std::min(1.0f, t / 0.004f);
    float mod = index * std::exp(-t / (decay * 0.35f)) * SineTable().At(double(hz) * ratio * t);
    return env * SineTable().At(double(hz) * t + mod / kTwoPi);
  };
}

// Soft flute: sine with a little second and third harmonic, breath and delayed vibrato.
auto FluteVoice(float hz, float length) {
  return [=](float t) {
    float vib = 1.0f + 0.004f * std::min(1.0f, t / 0.5f) * SineTable().At(5.0 * t);
    double ph = double(hz) * vib * t;
    float tone = SineTable().At(ph) + 0.18f * SineTable().At(2 * ph) + 0.06f * SineTable().At(3 * ph);
    return tone * Adsr(t, 0.07f, 0.2f, 0.8f, length, 0.25f);
  };
}

// ---- music -----------------------------------------------------------------------------

struct Note {
  float midi, beat, beats;
};

// 80 beats a minute: a beat is exactly 33,075 samples and a bar 3 seconds.
constexpr int kBeatSamples = 33075;
constexpr int kBars = 24;
constexpr int kBeatsPerBar = 4;

struct Chord {
  int bass;
  std::vector<int> pad;
};

// One chord a bar, the same eight bars three times: F, Dm7, Bb, C, F, Am7, Bb, C.
// The last C leads back into the first F, so the loop closes on a cadence.
const Chord& ChordOfBar(int bar) {
  static const Chord kF{41, {53, 57, 60, 64}}, kDm7{38, {50, 53, 57, 60}}, kBb{46, {50, 53, 58, 62}},
      kC{36, {52, 55, 60, 64}}, kAm7{45, {52, 55, 57, 60}};
  switch (bar % 8) {
    case 0: case 4: return kF;
    case 1: return kDm7;
    case 2: case 6: return kBb;
    case 5: return kAm7;
    default: return kC;
  }
}

const std::vector<Note>& Melody(int section) {
  static const std::vector<Note> kPhrases[3] = {
      {{72, 0, 1.5f}, {69, 1.5f, 0.5f}, {72, 2, 2}, {74, 4, 1.5f}, {72, 5.5f, 0.5f}, {69, 6, 2},
       {70, 8, 1}, {74, 9, 1}, {77, 10, 2}, {76, 12, 1.5f}, {74, 13.5f, 0.5f}, {72, 14, 2},
       {69, 16, 1}, {72, 17, 1}, {77, 18, 1.5f}, {76, 19.5f, 0.5f}, {76, 20, 1}, {74, 21, 1},
       {72, 22, 2}, {74, 24, 1.5f}, {72, 25.5f, 0.5f}, {70, 26, 1}, {69, 27, 1}, {67, 28, 2},
       {69, 30, 1}, {70, 31, 1}},
      {{77, 0, 2}, {76, 2, 1}, {72, 3, 1}, {74, 4, 2}, {77, 6, 1}, {81, 7, 1}, {79, 8, 1.5f},
       {77, 9.5f, 0.5f}, {74, 10, 2}, {76, 12, 1}, {79, 13, 1}, {76, 14, 1}, {72, 15, 1},
       {81, 16, 2}, {79, 18, 1}, {77, 19, 1}, {76, 20, 1.5f}, {72, 21.5f, 0.5f}, {69, 22, 2},
       {70, 24, 1}, {74, 25, 1}, {77, 26, 1}, {74, 27, 1}, {76, 28, 3}},
      {{72, 0, 3}, {74, 4, 1}, {72, 5, 1}, {69, 6, 2}, {65, 8, 1}, {69, 9, 1}, {74, 10, 2},
       {72, 12, 3}, {69, 16, 1}, {72, 17, 1}, {76, 18, 2}, {72, 20, 3}, {74, 24, 1.5f},
       {72, 25.5f, 0.5f}, {70, 26, 2}, {67, 28, 2}, {64, 30, 1}, {67, 31, 1}},
  };
  return kPhrases[section];
}

size_t BeatSample(float beat) { return size_t(std::lround(beat * kBeatSamples)); }

void AddPads(Stereo& mix, size_t total) {
  Stereo pad(total);
  const float detune[3] = {-0.0035f, 0.0f, 0.0042f};
  const float pans[3] = {-0.6f, 0.0f, 0.6f};
  const float beatSeconds = float(kBeatSamples) / kRate;
  for (int bar = 0; bar < kBars; ++bar) {
    float length = float(kBeatsPerBar) * beatSeconds;
    size_t start = BeatSample(float(bar * kBeatsPerBar));
    for (int note : ChordOfBar(bar).pad) {
      float hz = MidiHz(float(note));
      for (int v = 0; v < 3; ++v) {
        float f = hz * (1.0f + detune[v]);
        // each chord swells in and rings over into the next
        AddNote(pad, start, length + 1.6f, 0.05f, pans[v], [=](float t) {
          return SoftSawTable().At(double(f) * t) * Adsr(t, 0.7f, 0.5f, 0.85f, length, 1.6f);
        });
      }
    }
  }
  // Darken the pads; the filter runs over the loop twice so its state matches at the seam.
  OnePoleLowpass lp[2][2];
  for (auto& side : lp)
    for (auto& f : side) f.SetCutoff(1400.0f);
  for (int pass = 0; pass < 2; ++pass)
    for (size_t i = 0; i < total; ++i) {
      float l = lp[0][1].Process(lp[0][0].Process(pad.l[i]));
      float r = lp[1][1].Process(lp[1][0].Process(pad.r[i]));
      if (pass == 1) mix.l[i] += l, mix.r[i] += r;
    }
}

void AddBass(Stereo& mix) {
  for (int bar = 0; bar < kBars; ++bar)
    for (int half = 0; half < 2; ++half) {
      float hz = MidiHz(float(ChordOfBar(bar).bass));
      float length = 1.8f;
      AddNote(mix, BeatSample(float(bar * 4 + half * 2)), length + 0.4f, 0.2f, 0.0f, [=](float t) {
        double ph = double(hz) * t;
        float tone = SineTable().At(ph) + 0.35f * SineTable().At(2 * ph) + 0.12f * SineTable().At(3 * ph);
        return tone * Adsr(t, 0.015f, 0.35f, 0.55f, length, 0.4f);
      });
    }
}

// Broken chords on a soft bell, a little ahead or behind the beat like a player.
void AddArpeggio(Stereo& mix, Rng& rng) {
  static const int kPattern[8] = {0, 2, 1, 3, 2, 1, 3, 2};
  for (int bar = 0; bar < kBars; ++bar) {
    int section = bar / 8;
    for (int e = 0; e < 8; ++e) {
      if (section == 1 && e % 2 == 1) continue;  // the middle part leaves room for the melody
      const Chord& c = ChordOfBar(bar);
      float midi = float(c.pad[size_t(kPattern[e])] + 12);
      float beat = float(bar * 4) + 0.5f * float(e) + rng.Range(-0.01f, 0.01f);
      float gain = (e % 2 ? 0.045f : 0.06f) * rng.Range(0.85f, 1.0f);
      float pan = rng.Range(-0.35f, 0.35f);
      AddNote(mix, BeatSample(beat), 1.6f, gain, pan, BellVoice(MidiHz(midi), 0.45f, 1.0f, 1.4f));
    }
  }
}

void AddMelody(Stereo& mix) {
  for (int section = 0; section < 3; ++section)
    for (const Note& n : Melody(section)) {
      float beat = float(section * 32) + n.beat;
      float length = n.beats * float(kBeatSamples) / kRate * 0.92f;
      float hz = MidiHz(n.midi);
      if (section == 1) {
        // the middle part sings on the bell, doubled softly by the flute
        AddNote(mix, BeatSample(beat), length + 1.5f, 0.11f, 0.1f, BellVoice(hz, 0.7f, 2.0f, 1.1f));
        AddNote(mix, BeatSample(beat), length + 0.3f, 0.05f, -0.1f, FluteVoice(hz, length));
      } else {
        AddNote(mix, BeatSample(beat), length + 0.3f, 0.13f, -0.05f, FluteVoice(hz, length));
      }
    }
}

void AddPercussion(Stereo& mix, Rng& rng) {
  for (int bar = 0; bar < kBars; ++bar) {
    int section = bar / 8;
    bool kick = section > 0 || bar % 8 >= 4;
    for (int beat = 0; beat < kBeatsPerBar; ++beat) {
      if (kick && (beat == 0 || beat == 2)) {
        AddNote(mix, BeatSample(float(bar * 4 + beat)), 0.35f, 0.22f, 0.0f, [](float t) {
          // pitch falls from 120 Hz to 50 Hz
          double ph = 50.0 * t + 70.0 * 0.03 * (1.0 - std::exp(-t / 0.03f));
          return SineTable().At(ph) * std::exp(-t / 0.11f) * std::min(1.0f, t / 0.003f);
        });
      }
    }
    // Shaker on the eighths, accents on the off-beats.
    for (int e = 0; e < 8; ++e) {
      float gain = (e % 2 ? 0.05f : 0.028f) * (section == 0 ? 0.7f : 1.0f);
      uint64_t seed = rng.Next();
      float pan = e % 2 ? 0.3f : 0.2f;
      AddNote(mix, BeatSample(float(bar * 4) + 0.5f * float(e)), 0.09f, gain, pan, [seed](float t) mutable {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        float noise = float((seed >> 40) & 0xFFFF) / 32768.0f - 1.0f;
        return noise * std::exp(-t / 0.022f) * std::min(1.0f, t / 0.006f);
      });
    }
  }
}

std::vector<uint8_t> MakeMusic() {
  const size_t total = size_t(kBars) * kBeatsPerBar * kBeatSamples;
  Stereo mix(total);
  Rng rng(0x51ED2701, 7);
  AddPads(mix, total);
  AddBass(mix);
  AddArpeggio(mix, rng);
  AddMelody(mix);
  // Shaker noise is brightest; take its edge off before the reverb.
  Stereo perc(total);
  AddPercussion(perc, rng);
  OnePoleLowpass lp[2];
  lp[0].SetCutoff(6000.0f);
  lp[1].SetCutoff(6000.0f);
  for (int pass = 0; pass < 2; ++pass)
    for (size_t i = 0; i < total; ++i) {
      float l = lp[0].Process(perc.l[i]), r = lp[1].Process(perc.r[i]);
      if (pass == 1) mix.l[i] += l, mix.r[i] += r;
    }
  AddReverb(mix, 0.82f, 0.45f, 0.42f, true);
  Normalize(mix, 0.75f);
  return EncodeStereo(mix, 0x4D555349, 0.35f);
}

// ---- effects ---------------------------------------------------------------------------

std::vector<float> Mono(float seconds) { return std::vector<float>(size_t(Samples(seconds)), 0.0f); }

template <class Voice>
void AddMono(std::vector<float>& m, float at, float seconds, float gain, Voice voice) {
  size_t start = size_t(Samples(at));
  size_t n = size_t(Samples(seconds));
  for (size_t i = 0; i < n && start + i < m.size(); ++i) m[start + i] += gain * voice(float(i) / kRate) * TailFade(i, n);
}

// Mono effect with a small room around it.
void AddRoom(std::vector<float>& m, float size, float wet) {
  Stereo s(m.size());
  s.l = m;
  s.r = m;
  AddReverb(s, size, 0.5f, wet, false);
  for (size_t i = 0; i < m.size(); ++i) m[i] = 0.5f * (s.l[i] + s.r[i]);
}

float Noise(Rng& rng) { return rng.Float() * 2.0f - 1.0f; }

// A soft click: a short wooden tap.
std::vector<uint8_t> MakeKlick() {
  std::vector<float> m = Mono(0.09f);
  AddMono(m, 0, 0.09f, 0.6f, [](float t) { return SineTable().At(1750.0 * t) * std::exp(-t / 0.006f); });
  AddMono(m, 0, 0.09f, 0.5f, [](float t) { return SineTable().At(620.0 * t) * std::exp(-t / 0.012f); });
  Rng rng(21);
  OnePoleLowpass lp;
  lp.SetCutoff(3500.0f);
  AddMono(m, 0, 0.01f, 0.25f, [&](float t) { return lp.Process(Noise(rng)) * std::exp(-t / 0.002f); });
  FadeEdges(m, 0.0005f, 0.02f);
  Normalize(m, 0.6f);
  return EncodeMono(m, 0x4B4C4943);
}

// A bright two-note chime, a fifth apart.
std::vector<uint8_t> MakeRight() {
  std::vector<float> m = Mono(1.3f);
  auto chime = [](float hz) {
    return [hz](float t) {
      float v = SineTable().At(double(hz) * t) * std::exp(-t / 0.45f) +
                0.5f * SineTable().At(2.0 * hz * t) * std::exp(-t / 0.22f) +
                0.22f * SineTable().At(3.01 * hz * t) * std::exp(-t / 0.12f) +
                0.12f * SineTable().At(4.2 * hz * t) * std::exp(-t / 0.07f);
      return v * std::min(1.0f, t / 0.002f);
    };
  };
  AddMono(m, 0.0f, 1.2f, 0.5f, chime(MidiHz(88)));   // E6
  AddMono(m, 0.09f, 1.2f, 0.55f, chime(MidiHz(95)));  // B6
  AddRoom(m, 0.5f, 0.35f);
  FadeEdges(m, 0.0005f, 0.15f);
  Normalize(m, 0.7f);
  return EncodeMono(m, 0x52494748);
}

// A dull buzz: two hollow low tones beating against each other, muffled.
std::vector<uint8_t> MakeWrong() {
  std::vector<float> m = Mono(0.5f);
  AddMono(m, 0, 0.5f, 0.5f, [](float t) {
    float v = SoftSquareTable().At(98.0 * t) + SoftSquareTable().At(104.5 * t);
    return v * Adsr(t, 0.01f, 0.05f, 0.8f, 0.36f, 0.12f);
  });
  OnePoleLowpass a, b;
  a.SetCutoff(700.0f);
  b.SetCutoff(900.0f);
  for (float& v : m) v = b.Process(a.Process(v));
  FadeEdges(m, 0.002f, 0.03f);
  Normalize(m, 0.6f);
  return EncodeMono(m, 0x57524F4E);
}

// A page turn: a rising swish of paper, then the page settles with a soft flap.
std::vector<uint8_t> MakeSwitchPage() {
  std::vector<float> m = Mono(0.6f);
  Rng rng(55);
  Svf svf;
  for (size_t i = 0; i < m.size(); ++i) {
    float t = float(i) / kRate;
    float hz = 700.0f + 2800.0f * std::sin(std::min(1.0f, t / 0.42f) * kPi * 0.5f);
    float low, band;
    svf.Process(Noise(rng), hz, 0.9f, &low, &band);
    float env = t < 0.12f ? t / 0.12f : std::exp(-(t - 0.12f) / 0.11f);
    // paper crackle: the swish flickers
    env *= 0.75f + 0.25f * SineTable().At(37.0 * t + 0.3 * Noise(rng));
    m[i] = band * env;
  }
  AddMono(m, 0.33f, 0.12f, 0.6f, [&](float t) {
    return (Noise(rng) * 0.5f + SineTable().At(180.0 * t)) * std::exp(-t / 0.018f);
  });
  FadeEdges(m, 0.003f, 0.05f);
  Normalize(m, 0.55f);
  return EncodeMono(m, 0x50414745);
}

// Ticking: tick, tock, tick, like a clock that wants attention.
std::vector<uint8_t> MakeTimeWarning() {
  std::vector<float> m = Mono(0.75f);
  const float times[3] = {0.0f, 0.22f, 0.44f};
  const float pitch[3] = {2100.0f, 1600.0f, 2100.0f};
  Rng rng(66);
  for (int k = 0; k < 3; ++k) {
    float hz = pitch[k];
    AddMono(m, times[k], 0.12f, 0.6f, [hz](float t) {
      return (SineTable().At(double(hz) * t) + 0.4f * SineTable().At(2.7 * hz * t)) * std::exp(-t / 0.018f);
    });
    AddMono(m, times[k], 0.01f, 0.3f, [&](float t) { return Noise(rng) * std::exp(-t / 0.0015f); });
  }
  AddRoom(m, 0.3f, 0.2f);
  FadeEdges(m, 0.0005f, 0.05f);
  Normalize(m, 0.65f);
  return EncodeMono(m, 0x5449434B);
}

// A sparkle: quick high pings rising through a pentatonic scale, with a shimmer.
std::vector<uint8_t> MakeUseHint() {
  std::vector<float> m = Mono(1.4f);
  Rng rng(77);
  static const int kScale[] = {84, 86, 88, 91, 93, 96, 98, 100, 103, 105};
  for (int k = 0; k < 14; ++k) {
    float at = 0.045f * float(k) + rng.Range(0.0f, 0.02f);
    int idx = std::min(9, k * 10 / 14 + rng.Int(-1, 1));
    float hz = MidiHz(float(kScale[std::max(0, idx)]));
    float gain = 0.35f * (1.0f - 0.03f * float(k));
    AddMono(m, at, 0.6f, gain, [hz](float t) {
      return (SineTable().At(double(hz) * t) + 0.3f * SineTable().At(2.0 * hz * t) * std::exp(-t / 0.05f)) *
             std::exp(-t / 0.14f) * std::min(1.0f, t / 0.002f);
    });
  }
  AddRoom(m, 0.75f, 0.5f);
  FadeEdges(m, 0.001f, 0.25f);
  Normalize(m, 0.6f);
  return EncodeMono(m, 0x48494E54);
}

// Time is up: a falling phrase on a soft reed, the last note sinking away.
std::vector<uint8_t> MakeGameOver() {
  std::vector<float> m = Mono(2.6f);
  const Note phrase[4] = {{67, 0.0f, 0.32f}, {65, 0.34f, 0.32f}, {62, 0.68f, 0.32f}, {58, 1.02f, 1.1f}};
  for (int k = 0; k < 4; ++k) {
    const Note& n = phrase[k];
    bool last = k == 3;
    float hz = MidiHz(n.midi), length = n.beats;
    AddMono(m, n.beat, length + 0.4f, 0.4f, [=](float t) {
      float bend = last ? std::pow(2.0f, -std::max(0.0f, t - 0.35f) * 0.35f / 12.0f * 3.0f) : 1.0f;
      float vib = last ? 1.0f + 0.008f * std::min(1.0f, t / 0.6f) * SineTable().At(5.5 * t) : 1.0f;
      double ph = double(hz) * bend * vib * t;
      return (0.7f * SoftSawTable().At(ph) + 0.5f * SineTable().At(ph)) * Adsr(t, 0.03f, 0.15f, 0.7f, length, 0.35f);
    });
  }
  OnePoleLowpass a, b;
  a.SetCutoff(1600.0f);
  b.SetCutoff(2200.0f);
  for (float& v : m) v = b.Process(a.Process(v));
  AddRoom(m, 0.6f, 0.3f);
  FadeEdges(m, 0.002f, 0.3f);
  Normalize(m, 0.6f);
  return EncodeMono(m, 0x4F564552);
}

// A picture solved: a short brass-like fanfare, ta-ta-ta-taaa, with a shimmer on top.
std::vector<uint8_t> MakeGeschafft() {
  std::vector<float> m = Mono(2.0f);
  auto brass = [](float hz, float length) {
    return [=](float t) {
      // the tone opens up as it is blown
      float bright = std::min(1.0f, t / 0.06f);
      double ph = double(hz) * t;
      float v = SineTable().At(ph) + 0.6f * bright * SoftSawTable().At(ph);
      return v * Adsr(t, 0.02f, 0.1f, 0.75f, length, 0.25f);
    };
  };
  AddMono(m, 0.00f, 0.4f, 0.32f, brass(MidiHz(72), 0.12f));
  AddMono(m, 0.15f, 0.4f, 0.32f, brass(MidiHz(76), 0.12f));
  AddMono(m, 0.30f, 0.4f, 0.32f, brass(MidiHz(79), 0.12f));
  for (int note : {72, 76, 79, 84}) AddMono(m, 0.45f, 1.3f, 0.22f, brass(MidiHz(float(note)), 0.85f));
  AddMono(m, 0.45f, 1.4f, 0.18f, BellVoice(MidiHz(96), 0.4f, 3.0f, 0.8f));
  OnePoleLowpass lp;
  lp.SetCutoff(3500.0f);
  for (float& v : m) v = lp.Process(v);
  AddRoom(m, 0.7f, 0.35f);
  FadeEdges(m, 0.002f, 0.3f);
  Normalize(m, 0.7f);
  return EncodeMono(m, 0x46414E46);
}

// A footstep on a gravel path: a soft heel thud and the crunch of small stones.
std::vector<uint8_t> MakeStep() {
  Stereo s(size_t(Samples(0.32f)));
  Rng rng(88);
  for (int ch = 0; ch < 2; ++ch) {
    std::vector<float>& m = ch ? s.r : s.l;
    AddMono(m, 0.0f, 0.15f, 0.7f, [](float t) {
      return SineTable().At(70.0 * t + 40.0 * 0.02 * (1 - std::exp(-t / 0.02f))) * std::exp(-t / 0.035f) *
             std::min(1.0f, t / 0.003f);
    });
    Svf svf;
    for (int grain = 0; grain < 14; ++grain) {
      float f1 = rng.Float(), f2 = rng.Float();
      float at = 0.005f + 0.11f * f1 * f2;
      float hz = rng.Range(1500.0f, 4200.0f);
      float gain = rng.Range(0.15f, 0.45f);
      AddMono(m, at, 0.03f, gain, [&](float t) {
        float low, band;
        svf.Process(Noise(rng), hz, 0.5f, &low, &band);
        return band * std::exp(-t / 0.006f);
      });
    }
  }
  AddReverb(s, 0.3f, 0.6f, 0.15f, false);
  for (std::vector<float>* m : {&s.l, &s.r}) FadeEdges(*m, 0.0005f, 0.05f);
  Normalize(s, 0.6f);
  return EncodeStereo(s, 0x53544550, 0.4f);
}

// A door bell: ding (left), dong (right), two struck bars ringing out.
std::vector<uint8_t> MakeKlingel() {
  Stereo s(size_t(Samples(2.6f)));
  auto bar = [](float hz) {
    return [hz](float t) {
      float v = SineTable().At(double(hz) * t) * std::exp(-t / 0.9f) +
                0.35f * SineTable().At(2.0 * hz * t) * std::exp(-t / 0.4f) +
                0.18f * SineTable().At(2.76 * hz * t) * std::exp(-t / 0.18f) +
                0.08f * SineTable().At(5.4 * hz * t) * std::exp(-t / 0.06f);
      return v * std::min(1.0f, t / 0.002f);
    };
  };
  AddNote(s, 0, 2.0f, 0.45f, -0.35f, bar(MidiHz(76)));                      // E5
  AddNote(s, size_t(Samples(0.55f)), 2.0f, 0.45f, 0.35f, bar(MidiHz(72)));  // C5
  AddReverb(s, 0.6f, 0.4f, 0.3f, false);
  for (std::vector<float>* m : {&s.l, &s.r}) FadeEdges(*m, 0.0005f, 0.3f);
  Normalize(s, 0.65f);
  return EncodeStereo(s, 0x4B4C494E, 0.4f);
}

}  // namespace

void GenerateSounds(const Paths& paths) {
  // The music takes longest; the effects are made meanwhile.
  std::vector<uint8_t> music;
  std::string musicError;
  std::thread musicThread([&] {
    try {
      music = MakeMusic();
    } catch (const std::exception& e) {
      musicError = e.what();
    }
  });
  struct Effect {
    const char* name;
    std::vector<uint8_t> (*make)();
  };
  const Effect effects[] = {{"gameover", MakeGameOver}, {"geschafft", MakeGeschafft}, {"klick", MakeKlick},
                            {"right", MakeRight},       {"wrong", MakeWrong},         {"switchpage", MakeSwitchPage},
                            {"timewarning", MakeTimeWarning}, {"usehint", MakeUseHint}, {"step", MakeStep},
                            {"klingel", MakeKlingel}};
  try {
    for (const Effect& e : effects) WriteFile(paths, std::string("data/sounds/") + e.name + ".ogg", e.make());
  } catch (...) {
    musicThread.join();
    throw;
  }
  musicThread.join();
  if (!musicError.empty()) throw std::runtime_error("music: " + musicError);
  WriteFile(paths, "data/sounds/music.ogg", music);
}

}  // namespace mediagen
