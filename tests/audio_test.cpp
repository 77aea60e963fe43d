// Sounds, channels and the mixer, on small Ogg files made here with libvorbisenc.
//
// The reference for every level check is the same file decoded by vorbisfile straight from
// memory: at volume 1 a lone channel must reproduce it sample for sample.
#include "platform/audio.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <new>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "ogg_encode.h"

// ---- allocation probe --------------------------------------------------------------------
//
// Every operator new of the test program passes here. While a test arms the probe it records
// the largest request and the sum of requests, and refuses any request above kCap, so a loader
// that believes a file's claims shows up as a number instead of gigabytes taken from the
// machine. Every form of new and delete is replaced, so each pair matches under any allocator.
namespace alloc_probe {
std::atomic<bool> armed{false};
std::atomic<size_t> largest{0};
std::atomic<size_t> total{0};
constexpr size_t kCap = size_t(256) << 20;

void* Allocate(size_t n) {
  if (armed.load(std::memory_order_relaxed)) {
    total.fetch_add(n, std::memory_order_relaxed);
    size_t seen = largest.load(std::memory_order_relaxed);
    while (n > seen && !largest.compare_exchange_weak(seen, n, std::memory_order_relaxed)) {
    }
    if (n > kCap) return nullptr;
  }
  return std::malloc(n ? n : 1);
}

// Arms the probe for its lifetime.
struct Scope {
  Scope() {
    largest = 0;
    total = 0;
    armed = true;
  }
  ~Scope() { armed = false; }
};
}  // namespace alloc_probe

void* operator new(size_t n) {
  if (void* p = alloc_probe::Allocate(n)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t n) { return operator new(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept { return alloc_probe::Allocate(n); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept {
  return alloc_probe::Allocate(n);
}
// GCC cannot tell that the operator new above comes from malloc.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpragmas"
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

using Bytes = std::vector<uint8_t>;

// ---- making and reading Ogg files ----------------------------------------------------

Bytes EncodeOgg(const std::vector<float>& samples, int channels, int rate) {
  return ::EncodeOgg(samples, channels, rate, 0.5f);
}

// Tones with a different pitch per channel, so swapped or mixed-up channels show.
std::vector<float> Tones(int channels, int rate, long frames, float amplitude) {
  std::vector<float> s(static_cast<size_t>(frames * channels));
  for (long i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      s[i * channels + c] =
          amplitude * std::sin(2.0f * 3.14159265f * (440.0f + 220.0f * c) * i / rate);
  return s;
}

struct MemoryFile {
  const Bytes* bytes;
  size_t pos;
};

size_t MemRead(void* dst, size_t size, size_t count, void* src) {
  auto* f = static_cast<MemoryFile*>(src);
  size_t n = std::min(size * count, f->bytes->size() - f->pos);
  std::memcpy(dst, f->bytes->data() + f->pos, n);
  f->pos += n;
  return n / size;
}

int MemSeek(void* src, ogg_int64_t offset, int whence) {
  auto* f = static_cast<MemoryFile*>(src);
  ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f->pos : f->bytes->size();
  if (base + offset < 0 || base + offset > static_cast<ogg_int64_t>(f->bytes->size())) return -1;
  f->pos = static_cast<size_t>(base + offset);
  return 0;
}

long MemTell(void* src) { return static_cast<long>(static_cast<MemoryFile*>(src)->pos); }

struct Reference {
  int channels = 0;
  long rate = 0;
  std::vector<int16_t> pcm;  // interleaved
  long frames() const { return channels ? static_cast<long>(pcm.size()) / channels : 0; }
  // Left and right as the mixer plays this frame at volume 1.
  int16_t Left(long i) const { return pcm[i * channels]; }
  int16_t Right(long i) const { return pcm[i * channels + channels - 1]; }
};

// Plain vorbisfile decoding from the first sample to the end, across holes.
Reference DecodeReference(const Bytes& bytes) {
  MemoryFile f{&bytes, 0};
  ov_callbacks cb{MemRead, MemSeek, nullptr, MemTell};
  OggVorbis_File vf;
  Reference ref;
  if (ov_open_callbacks(&f, &vf, nullptr, 0, cb) != 0) return ref;
  ref.channels = ov_info(&vf, -1)->channels;
  ref.rate = ov_info(&vf, -1)->rate;
  char buf[8192];
  int link;
  for (long got; (got = ov_read(&vf, buf, sizeof buf, 0, 2, 1, &link)) != 0;) {
    if (got == OV_HOLE) continue;
    if (got < 0) break;
    auto* s = reinterpret_cast<int16_t*>(buf);
    ref.pcm.insert(ref.pcm.end(), s, s + got / 2);
  }
  ov_clear(&vf);
  return ref;
}

// Built-in files keep pointers to their bytes, so every registered file lives on.
std::string RegisterOgg(const Bytes& bytes) {
  static std::deque<Bytes> keep;
  static int counter = 0;
  keep.push_back(bytes);
  std::string path = "test/audio_" + std::to_string(counter++) + ".ogg";
  EXPECT_TRUE(plat::RegisterBuiltinFile(path, keep.back().data(), keep.back().size()));
  return "incbin::" + path;
}

std::vector<int16_t> Mix(long frames, int chunk = 256) {
  std::vector<int16_t> out(static_cast<size_t>(frames * 2));
  for (long done = 0; done < frames; done += chunk)
    plat::MixAudio(out.data() + 2 * done, static_cast<int>(std::min<long>(chunk, frames - done)));
  return out;
}

int16_t Clamp16(double v) {
  return static_cast<int16_t>(std::clamp(std::lround(v), -32768L, 32767L));
}

bool IsSilent(const std::vector<int16_t>& mix) {
  return std::all_of(mix.begin(), mix.end(), [](int16_t v) { return v == 0; });
}

// Mixed frame i must be frame f(i) of the reference at `volume`, within `tolerance`.
template <typename FrameOf>
void ExpectMixMatches(const std::vector<int16_t>& mix, const Reference& ref, FrameOf frame_of,
                      double volume, int tolerance = 0) {
  long frames = static_cast<long>(mix.size()) / 2;
  int reported = 0;
  for (long i = 0; i < frames && reported < 5; ++i) {
    long f = frame_of(i);
    int16_t l = Clamp16(ref.Left(f) * volume), r = Clamp16(ref.Right(f) * volume);
    if (std::abs(mix[2 * i] - l) > tolerance || std::abs(mix[2 * i + 1] - r) > tolerance) {
      ADD_FAILURE() << "mixed frame " << i << " is (" << mix[2 * i] << ", " << mix[2 * i + 1]
                    << "), expected (" << l << ", " << r << ") from sound frame " << f;
      ++reported;
    }
  }
}

// ---- fixture ---------------------------------------------------------------------------

constexpr int kRate = plat::kMixRate;

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override { plat::StopAllChannels(); }
  void TearDown() override { plat::StopAllChannels(); }

  struct Made {
    std::string name;
    Bytes bytes;
    Reference ref;
  };
  static Made Make(int channels, long frames, float amplitude = 0.5f, int rate = kRate) {
    Made m;
    m.bytes = EncodeOgg(Tones(channels, rate, frames, amplitude), channels, rate);
    m.name = RegisterOgg(m.bytes);
    m.ref = DecodeReference(m.bytes);
    return m;
  }
};

// ---- decoding --------------------------------------------------------------------------

struct DecodeCase {
  const char* what;
  int channels;
  int rate;
  long frames;
  bool from_disk;
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.what; }

class AudioDecodeTest : public AudioTest, public ::testing::WithParamInterface<DecodeCase> {};

TEST_P(AudioDecodeTest, KeepsLayoutAndLengthAndPlaysEveryFrame) {
  const DecodeCase& c = GetParam();
  Made m = Make(c.channels, c.frames, 0.5f, c.rate);
  ASSERT_EQ(m.ref.frames(), c.frames) << "the encoder should keep the exact length";
  std::string name = m.name;
  std::string disk_path;
  if (c.from_disk) {
    disk_path = ::testing::TempDir() + "quorvane_audio_" + std::to_string(c.frames) + ".ogg";
    std::ofstream(disk_path, std::ios::binary)
        .write(reinterpret_cast<const char*>(m.bytes.data()), m.bytes.size());
    name = disk_path;
  }

  plat::SoundPtr s = plat::LoadSound(name, false);
  ASSERT_TRUE(s) << plat::SoundFailureReason();
  EXPECT_EQ(plat::SoundChannels(*s), c.channels);
  EXPECT_EQ(plat::SoundRate(*s), c.rate);
  EXPECT_EQ(plat::SoundFrames(*s), c.frames);

  plat::ChannelPtr ch = plat::AllocChannel();
  plat::PlaySound(s, ch);
  long played = c.frames * kRate / c.rate;
  std::vector<int16_t> mix = Mix(played);
  if (c.rate == kRate) {
    ExpectMixMatches(mix, m.ref, [](long i) { return i; }, 1.0);
  } else {
    // Linear resampling: mixed frames that fall on a sound frame play it as it is.
    long step = kRate / c.rate;
    std::vector<int16_t> on_grid;
    for (long i = 0; i < played; i += step) {
      on_grid.push_back(mix[2 * i]);
      on_grid.push_back(mix[2 * i + 1]);
    }
    ExpectMixMatches(on_grid, m.ref, [](long i) { return i; }, 1.0);
    // ... and those in between lie between their neighbours.
    for (long i = 1; i + 1 < played; i += step) {
      int lo = std::min(mix[2 * (i - 1)], mix[2 * (i + 1)]);
      int hi = std::max(mix[2 * (i - 1)], mix[2 * (i + 1)]);
      ASSERT_GE(mix[2 * i], lo) << "frame " << i;
      ASSERT_LE(mix[2 * i], hi) << "frame " << i;
    }
  }
  EXPECT_TRUE(IsSilent(Mix(1000))) << "a sound that is not looped ends after its last frame";
  EXPECT_FALSE(plat::ChannelPlaying(ch));
  if (!disk_path.empty()) std::remove(disk_path.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    AudioLayouts, AudioDecodeTest,
    ::testing::Values(DecodeCase{"mono", 1, kRate, 12345, false},
                      DecodeCase{"stereo", 2, kRate, 23456, false},
                      DecodeCase{"stereo_disk_file", 2, kRate, 7000, true},
                      DecodeCase{"mono_22050", 1, 22050, 11025, false},
                      DecodeCase{"stereo_11025", 2, 11025, 5000, false}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(AudioTest, LongSoundDecodesCompletely) {
  // Long enough to be decoded in parts side by side: the seams between parts must not show.
  const long frames = 13 * kRate + 17;
  Made m = Make(2, frames);
  plat::SoundPtr s = plat::LoadSound(m.name, false);
  ASSERT_TRUE(s) << plat::SoundFailureReason();
  EXPECT_EQ(plat::SoundFrames(*s), frames);
  plat::PlaySound(s, plat::AllocChannel());
  ExpectMixMatches(Mix(frames, 4096), m.ref, [](long i) { return i; }, 1.0);
}

// ---- bad input -------------------------------------------------------------------------

TEST_F(AudioTest, MissingNameGivesNullWithReason) {
  for (const char* name : {"incbin::test/no_such_sound.ogg", "no/such/dir/sound.ogg",
                           "nosuchproto::sound.ogg"}) {
    EXPECT_FALSE(plat::LoadSound(name, false)) << name;
    EXPECT_FALSE(plat::SoundFailureReason().empty()) << name;
  }
}

TEST_F(AudioTest, UnsupportedLayoutGivesNull) {
  // More than two channels: the mixer has no placement for them.
  long frames = 4000;
  Bytes bytes = EncodeOgg(Tones(3, kRate, frames, 0.3f), 3, kRate);
  EXPECT_FALSE(plat::LoadSound(RegisterOgg(bytes), false));
  EXPECT_NE(plat::SoundFailureReason().find("channel"), std::string::npos)
      << plat::SoundFailureReason();
}

struct Damage {
  const char* what;
  // Turns a good file into a bad one.
  Bytes (*apply)(const Bytes&);
};

const Damage kDamages[] = {
    {"empty", [](const Bytes&) { return Bytes{}; }},
    {"not_ogg", [](const Bytes& b) { return Bytes(b.size(), 0x5A); }},
    {"header_garbled",
     [](const Bytes& b) {
       Bytes d = b;
       for (size_t i = 0; i < 200 && i < d.size(); ++i) d[i] ^= 0xA5;
       return d;
     }},
    {"cut_inside_headers", [](const Bytes& b) { return Bytes(b.begin(), b.begin() + 40); }},
    {"cut_in_half",
     [](const Bytes& b) { return Bytes(b.begin(), b.begin() + b.size() / 2); }},
    {"cut_one_byte_short", [](const Bytes& b) { return Bytes(b.begin(), b.end() - 1); }},
    {"audio_pages_garbled",
     [](const Bytes& b) {
       Bytes d = b;
       for (size_t i = d.size() / 3; i < d.size() / 3 + 300; ++i) d[i] ^= 0xFF;
       return d;
     }},
    {"random_bytes_flipped",
     [](const Bytes& b) {
       Bytes d = b;
       std::mt19937 rng(7);
       for (int i = 0; i < 50; ++i) d[rng() % d.size()] ^= static_cast<uint8_t>(1 + rng() % 255);
       return d;
     }},
};

void PrintTo(const Damage& d, std::ostream* os) { *os << d.what; }

class AudioDamageTest : public AudioTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(AudioDamageTest, GivesNoSoundAndSaysWhy) {
  // Long enough for the parallel decoder, which must not pass damage off as sound either.
  const long frames = 8 * kRate;
  static const Bytes good = EncodeOgg(Tones(2, kRate, frames, 0.5f), 2, kRate);
  ASSERT_TRUE(plat::LoadSound(RegisterOgg(good), true));
  EXPECT_FALSE(plat::LoadSound(RegisterOgg(GetParam().apply(good)), true));
  EXPECT_FALSE(plat::SoundFailureReason().empty());
}

INSTANTIATE_TEST_SUITE_P(AudioFiles, AudioDamageTest, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(AudioTest, AFileCutAnywhereGivesNoSound) {
  const long frames = kRate / 2;
  const Bytes good = EncodeOgg(Tones(1, kRate, frames, 0.5f), 1, kRate);
  ASSERT_TRUE(plat::LoadSound(RegisterOgg(good), false));
  // Fine steps through the headers and the first pages, then coarser, and the last bytes.
  std::vector<size_t> cuts;
  for (size_t cut = 0; cut < good.size(); cut += cut < 6000 ? 97 : 1001) cuts.push_back(cut);
  for (size_t back = 1; back <= 40 && back < good.size(); ++back) cuts.push_back(good.size() - back);
  for (size_t cut : cuts) {
    EXPECT_FALSE(plat::LoadSound(RegisterOgg(Bytes(good.begin(), good.begin() + cut)), false))
        << "cut at " << cut;
  }
}

// ---- files that once broke the loader ---------------------------------------------------

struct ReproCase {
  const char* file;
  const char* reason;  // what the refusal must say
};

void PrintTo(const ReproCase& c, std::ostream* os) { *os << c.file; }

class AudioReproTest : public AudioTest, public ::testing::WithParamInterface<ReproCase> {};

TEST_P(AudioReproTest, IsRefusedWithAReasonAndNoLargeAllocation) {
  const std::string path = std::string(QV_SOURCE_DIR "/tests/data/repro/") + GetParam().file;
  ASSERT_TRUE(plat::IsFile(path)) << path;
  plat::SoundPtr s;
  size_t largest = 0;
  {
    alloc_probe::Scope probe;
    s = plat::LoadSound(path, true);
    largest = alloc_probe::largest;
  }
  EXPECT_FALSE(s);
  EXPECT_NE(plat::SoundFailureReason().find(GetParam().reason), std::string::npos)
      << plat::SoundFailureReason();
  // The files are about 15 KB: nothing they hold needs a large block.
  EXPECT_LT(largest, size_t(1) << 20);
}

INSTANTIATE_TEST_SUITE_P(
    AudioRepro, AudioReproTest,
    ::testing::Values(
        // Damaged pages that crashed libogg when the decoder seeked into them.
        ReproCase{"ogg-negative-memmove.ogg", "damaged"},
        ReproCase{"ogg-negative-memmove-2.ogg", "damaged"},
        ReproCase{"ogg-negative-memmove-3.ogg", "damaged"},
        // 10.8 KB whose last page claims 30 minutes at 384 kHz.
        ReproCase{"ogg-claims-30min-at-384khz.ogg", "longer than"}),
    [](const auto& info) {
      std::string name = info.param.file;
      name = name.substr(0, name.size() - 4);
      for (char& c : name)
        if (c == '-') c = '_';
      return name;
    });

// ---- channels and volume ---------------------------------------------------------------

struct VolumeCase {
  const char* what;
  float volume;
};

void PrintTo(const VolumeCase& c, std::ostream* os) { *os << c.what; }

class AudioVolumeTest : public AudioTest, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(AudioVolumeTest, ScalesEverySampleAndClampsOnlyTheMix) {
  // Loud enough that doubling clips on the peaks but not on the slopes.
  static const Made m = Make(2, 20000, 0.9f);
  float volume = GetParam().volume;
  plat::SoundPtr s = plat::LoadSound(m.name, false);
  ASSERT_TRUE(s);
  plat::ChannelPtr ch = plat::AllocChannel();
  plat::SetChannelVolume(ch, volume);
  plat::PlaySound(s, ch);
  std::vector<int16_t> mix = Mix(20000);
  ExpectMixMatches(mix, m.ref, [](long i) { return i; }, volume, 1);
  if (volume == 0.0f) {
    EXPECT_TRUE(IsSilent(mix));
  }
  if (volume > 1.0f) {
    EXPECT_EQ(*std::max_element(mix.begin(), mix.end()), 32767);
    EXPECT_EQ(*std::min_element(mix.begin(), mix.end()), -32768);
  }
}

INSTANTIATE_TEST_SUITE_P(AudioLevels, AudioVolumeTest,
                         ::testing::Values(VolumeCase{"silent", 0.0f}, VolumeCase{"half", 0.5f},
                                           VolumeCase{"own_level", 1.0f},
                                           VolumeCase{"double", 2.0f},
                                           VolumeCase{"inverted", -1.0f}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(AudioTest, VolumeSetBeforeFirstPlayHoldsForLaterPlays) {
  Made m = Make(1, 5000);
  plat::SoundPtr s = plat::LoadSound(m.name, false);
  ASSERT_TRUE(s);
  plat::ChannelPtr ch = plat::AllocChannel();
  plat::SetChannelVolume(ch, 0.25f);
  for (int play = 0; play < 3; ++play) {
    SCOPED_TRACE("play " + std::to_string(play));
    plat::PlaySound(s, ch);
    ExpectMixMatches(Mix(5000), m.ref, [](long i) { return i; }, 0.25, 1);
  }
}

TEST_F(AudioTest, VolumeChangeAppliesToAPlayingSound) {
  Made m = Make(2, 8000);
  plat::SoundPtr s = plat::LoadSound(m.name, false);
  plat::ChannelPtr ch = plat::AllocChannel();
  plat::PlaySound(s, ch);
  ExpectMixMatches(Mix(3000), m.ref, [](long i) { return i; }, 1.0);
  plat::SetChannelVolume(ch, 0.5f);
  ExpectMixMatches(Mix(3000), m.ref, [](long i) { return 3000 + i; }, 0.5, 1);
}

TEST_F(AudioTest, ReplayRestartsInsteadOfOverlapping) {
  Made m = Make(2, 10000);
  plat::SoundPtr s = plat::LoadSound(m.name, false);
  plat::ChannelPtr ch = plat::AllocChannel();
  plat::PlaySound(s, ch);
  Mix(4321);
  plat::PlaySound(s, ch);
  ExpectMixMatches(Mix(10000), m.ref, [](long i) { return i; }, 1.0);
  EXPECT_TRUE(IsSilent(Mix(500)));
}

TEST_F(AudioTest, PlayingAnotherSoundReplacesTheFirst) {
  Made a = Make(2, 10000);
  Made b = Make(1, 6000, 0.3f);
  plat::ChannelPtr ch = plat::AllocChannel();
  plat::PlaySound(plat::LoadSound(a.name, true), ch);
  Mix(1234);
  plat::PlaySound(plat::LoadSound(b.name, false), ch);
  ExpectMixMatches(Mix(6000), b.ref, [](long i) { return i; }, 1.0);
  EXPECT_TRUE(IsSilent(Mix(500))) << "the looping sound must not come back";
}

TEST_F(AudioTest, ChannelsMixBySumAndClampOnlyTheTotal) {
  Made a = Make(2, 9000, 0.7f);
  Made b = Make(1, 9000, 0.7f);
  plat::ChannelPtr ca = plat::AllocChannel(), cb = plat::AllocChannel();
  plat::SetChannelVolume(cb, 1.5f);
  plat::PlaySound(plat::LoadSound(a.name, false), ca);
  plat::PlaySound(plat::LoadSound(b.name, false), cb);
  std::vector<int16_t> mix = Mix(9000);
  bool clipped = false;
  for (long i = 0; i < 9000; ++i) {
    // Each channel's own level may pass the int16 range; only the sum is clamped.
    int16_t l = Clamp16(a.ref.Left(i) + 1.5 * b.ref.Left(i));
    int16_t r = Clamp16(a.ref.Right(i) + 1.5 * b.ref.Right(i));
    clipped |= l == 32767 || l == -32768;
    ASSERT_NEAR(mix[2 * i], l, 1) << "frame " << i;
    ASSERT_NEAR(mix[2 * i + 1], r, 1) << "frame " << i;
  }
  EXPECT_TRUE(clipped) << "the case should reach the clamp";
}

TEST_F(AudioTest, OppositeChannelsCancelBeforeTheClamp) {
  // Clamping each channel first would leave a residue; clamping the sum gives silence.
  Made m = Make(2, 4000, 0.9f);
  plat::SoundPtr s = plat::LoadSound(m.name, false);
  plat::ChannelPtr up = plat::AllocChannel(), down = plat::AllocChannel();
  plat::SetChannelVolume(up, 3.0f);
  plat::SetChannelVolume(down, -3.0f);
  plat::PlaySound(s, up);
  plat::PlaySound(s, down);
  EXPECT_TRUE(IsSilent(Mix(4000)));
}

class AudioLoopTest : public AudioTest, public ::testing::WithParamInterface<int> {};

TEST_P(AudioLoopTest, WrapsSampleExactlyWhateverTheMixChunk) {
  static const Made m = Make(2, 7000);
  plat::SoundPtr s = plat::LoadSound(m.name, true);
  plat::ChannelPtr ch = plat::AllocChannel();
  plat::PlaySound(s, ch);
  const long n = m.ref.frames();
  ExpectMixMatches(Mix(3 * n + 500, GetParam()), m.ref, [n](long i) { return i % n; }, 1.0);
  EXPECT_TRUE(plat::ChannelPlaying(ch));
}

INSTANTIATE_TEST_SUITE_P(AudioChunks, AudioLoopTest, ::testing::Values(1, 256, 999, 7000, 30000));

TEST_F(AudioTest, LoopSeamMatchesTheSoundAcrossAMixCallBoundary) {
  Made m = Make(1, 3000);
  plat::SoundPtr s = plat::LoadSound(m.name, true);
  plat::PlaySound(s, plat::AllocChannel());
  const long n = m.ref.frames();
  Mix(n - 100);
  // The 200 frames around the seam: the last 100 frames then the first 100.
  ExpectMixMatches(Mix(200, 200), m.ref, [n](long i) { return (n - 100 + i) % n; }, 1.0);
}

TEST_F(AudioTest, ResampledLoopInterpolatesAcrossTheSeam) {
  // At half the mix rate every other mixed frame lies halfway between two sound frames,
  // and the one after the last frame lies halfway towards frame 0.
  Made m = Make(1, 3001, 0.5f, kRate / 2);
  plat::PlaySound(plat::LoadSound(m.name, true), plat::AllocChannel());
  const long n = m.ref.frames();
  std::vector<int16_t> mix = Mix(4 * n + 10, 777);
  for (long i = 0; i < 4 * n + 10; ++i) {
    long a = (i / 2) % n, b = (a + 1) % n;
    double expected = i % 2 ? (m.ref.Left(a) + m.ref.Left(b)) / 2.0 : m.ref.Left(a);
    ASSERT_NEAR(mix[2 * i], expected, 1.0) << "mixed frame " << i;
  }
}

TEST_F(AudioTest, StopSilencesAChannelAndLeavesOthers) {
  Made a = Make(2, 6000), b = Make(1, 6000);
  plat::ChannelPtr ca = plat::AllocChannel(), cb = plat::AllocChannel();
  plat::PlaySound(plat::LoadSound(a.name, true), ca);
  plat::PlaySound(plat::LoadSound(b.name, true), cb);
  Mix(1000);
  plat::StopChannel(ca);
  EXPECT_FALSE(plat::ChannelPlaying(ca));
  EXPECT_TRUE(plat::ChannelPlaying(cb));
  ExpectMixMatches(Mix(2000), b.ref, [](long i) { return 1000 + i; }, 1.0);
  plat::StopAllChannels();
  EXPECT_FALSE(plat::ChannelPlaying(cb));
  EXPECT_TRUE(IsSilent(Mix(1000)));
}

TEST_F(AudioTest, NullSoundOrChannelDoesNothing) {
  Made m = Make(1, 6000);
  plat::SoundPtr s = plat::LoadSound(m.name, false);
  plat::ChannelPtr ch = plat::AllocChannel();
  plat::PlaySound(nullptr, ch);
  EXPECT_FALSE(plat::ChannelPlaying(ch));
  EXPECT_TRUE(IsSilent(Mix(500)));

  plat::PlaySound(s, ch);
  Mix(1000);
  plat::PlaySound(nullptr, ch);  // neither stops nor restarts what plays
  plat::PlaySound(s, nullptr);
  plat::SetChannelVolume(nullptr, 0.0f);
  plat::StopChannel(nullptr);
  EXPECT_FALSE(plat::ChannelPlaying(nullptr));
  EXPECT_TRUE(plat::ChannelPlaying(ch));
  ExpectMixMatches(Mix(2000), m.ref, [](long i) { return 1000 + i; }, 1.0);
}

TEST_F(AudioTest, MixWithNothingPlayingIsSilence) {
  std::vector<int16_t> out(2000, 123);
  plat::MixAudio(out.data(), 1000);
  EXPECT_TRUE(IsSilent(out));
}

// ---- ownership and threads ---------------------------------------------------------------

TEST_F(AudioTest, DroppedChannelAndSoundPlayToTheEndThenAreReleased) {
  Made m = Make(2, 5000);
  std::weak_ptr<plat::Sound> sound_alive;
  std::weak_ptr<plat::Channel> channel_alive;
  {
    plat::SoundPtr s = plat::LoadSound(m.name, false);
    plat::ChannelPtr ch = plat::AllocChannel();
    plat::PlaySound(s, ch);
    sound_alive = s;
    channel_alive = ch;
  }
  ExpectMixMatches(Mix(5000), m.ref, [](long i) { return i; }, 1.0);
  EXPECT_TRUE(IsSilent(Mix(100)));
  plat::AllocChannel();  // the game thread's next call releases what has finished
  EXPECT_TRUE(sound_alive.expired());
  EXPECT_TRUE(channel_alive.expired());
}

TEST_F(AudioTest, DroppedLoopKeepsPlayingUntilStopAll) {
  Made m = Make(1, 2000);
  std::weak_ptr<plat::Sound> sound_alive;
  {
    plat::SoundPtr s = plat::LoadSound(m.name, true);
    plat::PlaySound(s, plat::AllocChannel());
    sound_alive = s;
  }
  ExpectMixMatches(Mix(5000), m.ref, [](long i) { return i % 2000; }, 1.0);
  plat::StopAllChannels();
  EXPECT_TRUE(IsSilent(Mix(100)));
  EXPECT_TRUE(sound_alive.expired());
}

TEST_F(AudioTest, GameThreadCallsRaceSafelyWithTheAudioThread) {
  Made a = Make(2, 3000), b = Make(1, 700);
  std::atomic<bool> stop{false};
  std::atomic<long> mixed{0};
  std::thread audio([&] {
    std::vector<int16_t> buf(2 * 256);
    while (!stop) {
      plat::MixAudio(buf.data(), 256);
      mixed += 256;
    }
  });
  plat::SoundPtr loop = plat::LoadSound(a.name, true);
  plat::ChannelPtr music = plat::AllocChannel();
  plat::PlaySound(loop, music);
  for (int i = 0; i < 1000; ++i) {
    // Effects fired and forgotten, sounds dropped while they play, volumes changing.
    plat::SoundPtr fx = plat::LoadSound(i % 10 ? b.name : a.name, false);
    plat::ChannelPtr ch = plat::AllocChannel();
    plat::SetChannelVolume(ch, 0.1f * (i % 7));
    plat::PlaySound(fx, ch);
    if (i % 3 == 0) plat::StopChannel(ch);
    if (i % 50 == 0) plat::PlaySound(loop, music);
    plat::SetChannelVolume(music, 1.0f - 0.001f * (i % 100));
    ASSERT_TRUE(plat::ChannelPlaying(music));
  }
  plat::StopAllChannels();
  long before = mixed;
  while (mixed < before + 1024) std::this_thread::yield();  // a full block after the stop
  stop = true;
  audio.join();
  EXPECT_TRUE(IsSilent(Mix(1000)));
}

}  // namespace
