// Sounds, channels and the mixer, on small Ogg files made here with libvorbisenc.
//
// The reference for every level check is the same file decoded by vorbisfile straight from
// memory: at volume 1 a lone channel must reproduce it sample for sample.
#include "platform/audio.h"

#include <gtest/gtest.h>
#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/backend_headless.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "ogg_encode.h"

#if defined(__SANITIZE_THREAD__)
#define QV_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QV_THREAD_SANITIZER 1
#endif
#endif

// ---- allocation probe --------------------------------------------------------------------
//
// Every operator new of the test program passes here. While a test arms the probe it records
// the largest request and the sum of requests, and refuses any request above kCap, so a loader
// that believes a file's claims shows up as a number instead of gigabytes taken from the
// machine. Every unaligned form of new and delete is replaced, so each pair matches under any
// allocator; over-aligned requests (none of the loaders make one) keep the library's own.
//
// A gate stops the allocations of every other thread while it is closed: the decoder thread,
// which cannot start on a sound without allocating, then holds still.
//
// ThreadSanitizer's runtime defines every operator new itself, so its builds replace none and
// the tests that need the probe are skipped there.
namespace alloc_probe {
#ifdef QV_THREAD_SANITIZER
constexpr bool kWatching = false;
#else
constexpr bool kWatching = true;
#endif
std::atomic<bool> armed{false};
std::atomic<size_t> largest{0};
std::atomic<size_t> total{0};
constexpr size_t kCap = size_t(256) << 20;

std::mutex gate_mutex;
std::condition_variable gate_cv;
std::atomic<bool> gate_closed{false};
std::thread::id gate_keeper;  // the thread that closed it passes

void WaitAtGate() {
  if (!gate_closed.load(std::memory_order_acquire) || std::this_thread::get_id() == gate_keeper)
    return;
  std::unique_lock<std::mutex> lock(gate_mutex);
  gate_cv.wait(lock, [] { return !gate_closed.load(std::memory_order_relaxed); });
}

// Closed for its lifetime.
struct Gate {
  Gate() {
    gate_keeper = std::this_thread::get_id();
    gate_closed.store(true, std::memory_order_release);
  }
  ~Gate() {
    {
      std::lock_guard<std::mutex> lock(gate_mutex);
      gate_closed.store(false, std::memory_order_relaxed);
    }
    gate_cv.notify_all();
  }
  Gate(const Gate&) = delete;
  Gate& operator=(const Gate&) = delete;
};

void* Allocate(size_t n) {
  WaitAtGate();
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

// For tests whose point is what the loaders allocate.
#define SKIP_WITHOUT_ALLOC_PROBE()              \
  if (!alloc_probe::kWatching)                   \
  GTEST_SKIP() << "ThreadSanitizer keeps operator new to itself"

#ifndef QV_THREAD_SANITIZER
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
#endif

namespace {

using Bytes = std::vector<uint8_t>;

// ---- making and reading Ogg files ----------------------------------------------------

Bytes EncodeOgg(const std::vector<float>& samples, int channels, int rate) {
  return ::EncodeOgg(samples, channels, rate, 0.5f);
}

// Tones with a different pitch per channel, so swapped or mixed-up channels show; `offset`
// lifts them off zero.
std::vector<float> Tones(int channels, int rate, long frames, float amplitude,
                         float offset = 0.0f) {
  std::vector<float> s(static_cast<size_t>(frames * channels));
  for (long i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      s[i * channels + c] =
          offset + amplitude * std::sin(2.0f * 3.14159265f * (440.0f + 220.0f * c) * i / rate);
  return s;
}

// The same file with its pages' positions rewritten by `change` (their checksums made good).
template <typename Change>
Bytes WithGranules(const Bytes& file, Change change) {
  Bytes b = file;
  for (size_t at = 0; at + 27 <= b.size();) {
    const size_t header = 27 + b[at + 26];
    size_t body = 0;
    for (int i = 0; i < b[at + 26]; ++i) body += b[at + 27 + i];
    int64_t granule = 0;
    for (int i = 7; i >= 0; --i) granule = granule << 8 | b[at + 6 + i];
    const bool last = at + header + body == b.size();
    granule = change(granule, last);
    for (int i = 0; i < 8; ++i) b[at + 6 + i] = uint8_t(uint64_t(granule) >> (8 * i));
    ogg_page page{b.data() + at, long(header), b.data() + at + header, long(body)};
    ogg_page_checksum_set(&page);
    at += header + body;
  }
  return b;
}

// The last page claims `frames`.
Bytes WithLastGranule(const Bytes& file, int64_t frames) {
  return WithGranules(file, [=](int64_t g, bool last) { return last ? frames : g; });
}

// No page claims more than `frames`, while the audio goes on.
Bytes WithGranulesCapped(const Bytes& file, int64_t frames) {
  return WithGranules(file, [=](int64_t g, bool) { return std::min(g, frames); });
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
  // Encoded and registered once for each set of arguments.
  static const Made& Make(int channels, long frames, float amplitude = 0.5f, int rate = kRate,
                          float offset = 0.0f) {
    static std::map<std::tuple<int, long, float, int, float>, Made> made;
    const auto key = std::make_tuple(channels, frames, amplitude, rate, offset);
    auto it = made.find(key);
    if (it == made.end()) {
      Made m;
      m.bytes = EncodeOgg(Tones(channels, rate, frames, amplitude, offset), channels, rate);
      m.name = RegisterOgg(m.bytes);
      m.ref = DecodeReference(m.bytes);
      it = made.emplace(key, std::move(m)).first;
    }
    return it->second;
  }
};

// How a sound is held: decoded whole when loaded, or decoded as it plays.
enum class Held { kWhole, kStreamed };

std::string HeldName(Held h) { return h == Held::kWhole ? "whole" : "streamed"; }

// A test sound's length for n frames of interest at `rate`: a streamed one is the longest
// whole sound longer.
long Len(Held h, long n, int rate = kRate) {
  return h == Held::kStreamed ? n + long(plat::kWholeSoundSeconds) * rate : n;
}

// Every behaviour of channels holds for both kinds of sound.
class AudioPlayTest : public AudioTest, public ::testing::WithParamInterface<Held> {
 protected:
  long Len(long n, int rate = kRate) const { return ::Len(GetParam(), n, rate); }
};

INSTANTIATE_TEST_SUITE_P(AudioHeld, AudioPlayTest,
                         ::testing::Values(Held::kWhole, Held::kStreamed),
                         [](const auto& info) { return HeldName(info.param); });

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
  const Made& m = Make(c.channels, c.frames, 0.5f, c.rate);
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
  // Playing reads no file: a long sound holds its pages from loading on.
  if (!disk_path.empty()) std::remove(disk_path.c_str());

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
}

INSTANTIATE_TEST_SUITE_P(
    AudioLayouts, AudioDecodeTest,
    ::testing::Values(DecodeCase{"mono", 1, kRate, 12345, false},
                      DecodeCase{"stereo", 2, kRate, 23456, false},
                      DecodeCase{"stereo_disk_file", 2, kRate, 7000, true},
                      DecodeCase{"mono_22050", 1, 22050, 11025, false},
                      DecodeCase{"stereo_11025", 2, 11025, 5000, false},
                      // Longer than kWholeSoundSeconds: decoded as they play.
                      DecodeCase{"long_stereo", 2, kRate, 11 * kRate + 17, false},
                      DecodeCase{"long_stereo_disk_file", 2, kRate, 10 * kRate + 1, true},
                      DecodeCase{"long_mono_22050", 1, 22050, 11 * 22050 + 5, false}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(AudioTest, LongSoundDecodesCompletely) {
  // Mixed in large calls: the feeder's steps and the ring's wrap-arounds must not show.
  const long frames = 13 * kRate + 17;
  const Made& m = Make(2, frames);
  plat::SoundPtr s = plat::LoadSound(m.name, false);
  ASSERT_TRUE(s) << plat::SoundFailureReason();
  EXPECT_EQ(plat::SoundFrames(*s), frames);
  plat::PlaySound(s, plat::AllocChannel());
  ExpectMixMatches(Mix(frames, 4096), m.ref, [](long i) { return i; }, 1.0);
}

TEST_F(AudioTest, SoundsUpToTenSecondsAreDecodedWhenLoadedAndLongerOnesAsTheyPlay) {
  SKIP_WITHOUT_ALLOC_PROBE();
  const long whole = long(plat::kWholeSoundSeconds) * kRate;
  for (long frames : {whole, whole + 1}) {
    SCOPED_TRACE(frames);
    const Made& m = Make(1, frames);
    const size_t pcm_bytes = size_t(frames) * sizeof(int16_t);
    plat::SoundPtr s;
    size_t allocated = 0;
    {
      alloc_probe::Scope probe;
      s = plat::LoadSound(m.name, false);
      allocated = alloc_probe::total;
    }
    ASSERT_TRUE(s) << plat::SoundFailureReason();
    EXPECT_EQ(plat::SoundFrames(*s), frames);
    if (frames == whole) {
      EXPECT_GE(allocated, pcm_bytes) << "a short sound is decoded when loaded";
    } else {
      EXPECT_LT(allocated, pcm_bytes / 4) << "a long sound keeps only its pages";
    }
    // Either way every frame plays, and playing takes no block near the sound's size.
    std::vector<int16_t> mix(2 * size_t(frames + 1000));
    size_t largest = 0;
    {
      alloc_probe::Scope probe;
      plat::PlaySound(s, plat::AllocChannel());
      for (long done = 0; done < frames + 1000; done += 256)
        plat::MixAudio(mix.data() + 2 * done, int(std::min(256L, frames + 1000 - done)));
      largest = alloc_probe::largest;
    }
    EXPECT_LT(largest, size_t(256) << 10);
    ExpectMixMatches(std::vector<int16_t>(mix.begin(), mix.begin() + 2 * frames), m.ref,
                     [](long i) { return i; }, 1.0);
    EXPECT_TRUE(IsSilent(std::vector<int16_t>(mix.begin() + 2 * frames, mix.end())));
  }
}

TEST_F(AudioTest, LinksOfOneLayoutPlayInTurnAndALinkOfAnotherEndsTheSound) {
  // Streams chained one after another, each with its own serial number.
  auto link = [](int channels, long frames, float amplitude, int serial) {
    return EncodeVorbis(channels, frames, kRate, 0.5f, serial, nullptr, [&](int c, long i) {
      return amplitude * std::sin(2.0f * 3.14159265f * (330.0f + 110.0f * c) * i / kRate);
    });
  };
  struct Link {
    int channels;
    long frames;
    float amplitude;
    int serial;
  };
  struct Case {
    const char* what;
    std::vector<Link> links;
    size_t playing;  // links that make the sound
    bool accepted;
  };
  const long longer = Len(Held::kStreamed, 0);
  const Case cases[] = {
      {"two_mono_links", {{1, 5000, 0.5f, 11}, {1, 3000, 0.3f, 12}}, 2, true},
      {"stereo_after_mono", {{1, 5000, 0.5f, 11}, {2, 4000, 0.4f, 12}}, 1, true},
      {"mono_stereo_mono", {{1, 5000, 0.5f, 11}, {2, 4000, 0.4f, 12}, {1, 3000, 0.3f, 13}}, 1,
       true},
      {"long_links", {{2, longer, 0.5f, 11}, {2, 7000, 0.3f, 12}}, 2, true},
      // A stream that starts again under its own serial number lost its end: damaged.
      {"serial_repeated", {{1, 5000, 0.5f, 11}, {1, 3000, 0.3f, 11}}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes file;
    Reference ref;
    for (size_t k = 0; k < c.links.size(); ++k) {
      const Link& l = c.links[k];
      Bytes one = link(l.channels, l.frames, l.amplitude, l.serial);
      file.insert(file.end(), one.begin(), one.end());
      if (k < c.playing) {
        Reference r = DecodeReference(one);
        ref.channels = r.channels;
        ref.pcm.insert(ref.pcm.end(), r.pcm.begin(), r.pcm.end());
      }
    }
    plat::SoundPtr s = plat::LoadSound(RegisterOgg(file), false);
    if (!c.accepted) {
      EXPECT_FALSE(s);
      EXPECT_NE(plat::SoundFailureReason().find("damaged"), std::string::npos)
          << plat::SoundFailureReason();
      continue;
    }
    ASSERT_TRUE(s) << plat::SoundFailureReason();
    EXPECT_EQ(plat::SoundFrames(*s), ref.frames());
    plat::ChannelPtr ch = plat::AllocChannel();
    plat::PlaySound(s, ch);
    ExpectMixMatches(Mix(ref.frames()), ref, [](long i) { return i; }, 1.0);
    EXPECT_TRUE(IsSilent(Mix(1000)));
    EXPECT_FALSE(plat::ChannelPlaying(ch));
  }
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
    // A hole in the pages: vorbisfile reports it as a negative read result.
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
    {"junk_after_the_last_page",
     [](const Bytes& b) {
       Bytes d = b;
       d.insert(d.end(), 100, 0x5A);
       return d;
     }},
};

void PrintTo(const Damage& d, std::ostream* os) { *os << d.what; }

class AudioDamageTest : public AudioTest,
                        public ::testing::WithParamInterface<std::tuple<Damage, Held>> {};

TEST_P(AudioDamageTest, GivesNoSoundAndSaysWhy) {
  // A long sound is refused as well, from its pages, before any of it could play.
  const Held held = std::get<1>(GetParam());
  const Bytes& good = Make(2, Len(held, 8 * kRate)).bytes;
  ASSERT_TRUE(plat::LoadSound(RegisterOgg(good), true));
  EXPECT_FALSE(plat::LoadSound(RegisterOgg(std::get<0>(GetParam()).apply(good)), true));
  EXPECT_FALSE(plat::SoundFailureReason().empty());
}

INSTANTIATE_TEST_SUITE_P(AudioFiles, AudioDamageTest,
                         ::testing::Combine(::testing::ValuesIn(kDamages),
                                            ::testing::Values(Held::kWhole, Held::kStreamed)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).what) + "_" +
                                  HeldName(std::get<1>(info.param));
                         });

TEST_P(AudioPlayTest, AFileCutAnywhereGivesNoSound) {
  const Bytes& good = Make(1, Len(kRate / 2)).bytes;
  ASSERT_TRUE(plat::LoadSound(RegisterOgg(good), false));
  // Fine steps through the headers and the first pages, then coarser, and the last bytes.
  const size_t coarse = good.size() / 60;
  std::vector<size_t> cuts;
  for (size_t cut = 0; cut < good.size(); cut += cut < 6000 ? 97 : coarse) cuts.push_back(cut);
  for (size_t back = 1; back <= 40 && back < good.size(); ++back) cuts.push_back(good.size() - back);
  for (size_t cut : cuts) {
    EXPECT_FALSE(plat::LoadSound(RegisterOgg(Bytes(good.begin(), good.begin() + cut)), false))
        << "cut at " << cut;
  }
}

TEST_F(AudioTest, ALengthOverTenMinutesIsRefusedFromThePagesAlone) {
  SKIP_WITHOUT_ALLOC_PROBE();
  // Half a second of sound whose last page claims up to ten minutes and one frame.
  const Made& m = Make(2, kRate / 2);
  const int64_t limit = int64_t(plat::kMaxSoundSeconds) * kRate;
  for (int64_t claim : {limit, limit + 1}) {
    SCOPED_TRACE(claim);
    const std::string name = RegisterOgg(WithLastGranule(m.bytes, claim));
    plat::SoundPtr s;
    size_t largest = 0;
    {
      alloc_probe::Scope probe;
      s = plat::LoadSound(name, false);
      largest = alloc_probe::largest;
    }
    EXPECT_LT(largest, size_t(1) << 20) << "nothing is set aside for a length only claimed";
    if (claim > limit) {
      EXPECT_FALSE(s);
      EXPECT_NE(plat::SoundFailureReason().find("longer than 10 minutes"), std::string::npos)
          << plat::SoundFailureReason();
      continue;
    }
    ASSERT_TRUE(s) << plat::SoundFailureReason();
    EXPECT_EQ(plat::SoundFrames(*s), claim);
    // It plays what it holds, then ends.
    plat::ChannelPtr ch = plat::AllocChannel();
    plat::PlaySound(s, ch);
    ExpectMixMatches(Mix(m.ref.frames()), m.ref, [](long i) { return i; }, 1.0);
    Mix(kRate);
    EXPECT_FALSE(plat::ChannelPlaying(ch));
  }
}

TEST_F(AudioTest, AShortSoundWithMoreAudioThanItsPagesClaimIsRefused) {
  const Made& m = Make(1, 5 * kRate);
  EXPECT_FALSE(plat::LoadSound(RegisterOgg(WithGranulesCapped(m.bytes, 3 * kRate)), false));
  EXPECT_NE(plat::SoundFailureReason().find("more audio than its pages claim"),
            std::string::npos)
      << plat::SoundFailureReason();
}

TEST_F(AudioTest, ALongSoundWithMoreAudioThanItsPagesClaimStopsWhereTheClaimIsPassed) {
  // Found only while it plays, so it cannot be refused: it plays up to a second past its claim,
  // then stops for good, looping or not. Lifted off zero, so the end shows.
  const Made& m = Make(1, 14 * kRate, 0.2f, kRate, 0.3f);
  const long claim = 11 * kRate;
  plat::SoundPtr s = plat::LoadSound(RegisterOgg(WithGranulesCapped(m.bytes, claim)), true);
  ASSERT_TRUE(s) << plat::SoundFailureReason();
  plat::ChannelPtr ch = plat::AllocChannel();
  plat::PlaySound(s, ch);
  std::vector<int16_t> mix = Mix(14 * kRate);
  long end = 0;
  while (end < 14 * kRate && (mix[2 * end] != 0 || mix[2 * end + 1] != 0)) ++end;
  EXPECT_GT(end, claim);
  EXPECT_LE(end, claim + kRate);
  ExpectMixMatches(std::vector<int16_t>(mix.begin(), mix.begin() + 2 * end), m.ref,
                   [](long i) { return i; }, 1.0);
  EXPECT_TRUE(IsSilent(std::vector<int16_t>(mix.begin() + 2 * end, mix.end())));
  EXPECT_FALSE(plat::ChannelPlaying(ch));
}

// ---- files that once broke the loader ---------------------------------------------------

struct ReproCase {
  const char* file;
  const char* reason;  // what the refusal must say
};

void PrintTo(const ReproCase& c, std::ostream* os) { *os << c.file; }

class AudioReproTest : public AudioTest, public ::testing::WithParamInterface<ReproCase> {};

TEST_P(AudioReproTest, IsRefusedWithAReasonAndNoLargeAllocation) {
  SKIP_WITHOUT_ALLOC_PROBE();
  const std::string path = std::string(QV_SOURCE_DIR "/fuzz/regress/ogg/") + GetParam().file;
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
  const Made& m = Make(2, 20000, 0.9f);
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

TEST_P(AudioPlayTest, VolumeSetBeforeFirstPlayHoldsForLaterPlays) {
  const Made& m = Make(1, Len(5000));
  plat::SoundPtr s = plat::LoadSound(m.name, false);
  ASSERT_TRUE(s);
  plat::ChannelPtr ch = plat::AllocChannel();
  plat::SetChannelVolume(ch, 0.25f);
  for (int play = 0; play < 3; ++play) {
    SCOPED_TRACE("play " + std::to_string(play));
    plat::PlaySound(s, ch);
    ExpectMixMatches(Mix(Len(5000)), m.ref, [](long i) { return i; }, 0.25, 1);
  }
}

TEST_P(AudioPlayTest, VolumeChangeAppliesToAPlayingSound) {
  const Made& m = Make(2, Len(8000));
  plat::SoundPtr s = plat::LoadSound(m.name, false);
  plat::ChannelPtr ch = plat::AllocChannel();
  plat::PlaySound(s, ch);
  ExpectMixMatches(Mix(3000), m.ref, [](long i) { return i; }, 1.0);
  plat::SetChannelVolume(ch, 0.5f);
  ExpectMixMatches(Mix(3000), m.ref, [](long i) { return 3000 + i; }, 0.5, 1);
}

TEST_P(AudioPlayTest, ReplayRestartsInsteadOfOverlapping) {
  const Made& m = Make(2, Len(10000));
  plat::SoundPtr s = plat::LoadSound(m.name, false);
  plat::ChannelPtr ch = plat::AllocChannel();
  plat::PlaySound(s, ch);
  Mix(4321);
  plat::PlaySound(s, ch);
  ExpectMixMatches(Mix(Len(10000)), m.ref, [](long i) { return i; }, 1.0);
  EXPECT_TRUE(IsSilent(Mix(500)));
}

TEST_P(AudioPlayTest, PlayingAnotherSoundReplacesTheFirst) {
  const Made& a = Make(2, Len(10000));
  const Made& b = Make(1, Len(6000), 0.3f);
  plat::ChannelPtr ch = plat::AllocChannel();
  plat::PlaySound(plat::LoadSound(a.name, true), ch);
  Mix(1234);
  plat::PlaySound(plat::LoadSound(b.name, false), ch);
  ExpectMixMatches(Mix(Len(6000)), b.ref, [](long i) { return i; }, 1.0);
  EXPECT_TRUE(IsSilent(Mix(500))) << "the looping sound must not come back";
}

TEST_P(AudioPlayTest, ChannelsMixBySumAndClampOnlyTheTotal) {
  const long n = Len(9000);
  const Made& a = Make(2, n, 0.7f);
  const Made& b = Make(1, n, 0.7f);
  plat::ChannelPtr ca = plat::AllocChannel(), cb = plat::AllocChannel();
  plat::SetChannelVolume(cb, 1.5f);
  plat::PlaySound(plat::LoadSound(a.name, false), ca);
  plat::PlaySound(plat::LoadSound(b.name, false), cb);
  std::vector<int16_t> mix = Mix(n);
  bool clipped = false;
  for (long i = 0; i < n; ++i) {
    // Each channel's own level may pass the int16 range; only the sum is clamped.
    int16_t l = Clamp16(a.ref.Left(i) + 1.5 * b.ref.Left(i));
    int16_t r = Clamp16(a.ref.Right(i) + 1.5 * b.ref.Right(i));
    clipped |= l == 32767 || l == -32768;
    ASSERT_NEAR(mix[2 * i], l, 1) << "frame " << i;
    ASSERT_NEAR(mix[2 * i + 1], r, 1) << "frame " << i;
  }
  EXPECT_TRUE(clipped) << "the case should reach the clamp";
}

TEST_P(AudioPlayTest, OppositeChannelsCancelBeforeTheClamp) {
  // Clamping each channel first would leave a residue; clamping the sum gives silence.
  const Made& m = Make(2, Len(4000), 0.9f);
  plat::SoundPtr s = plat::LoadSound(m.name, false);
  plat::ChannelPtr up = plat::AllocChannel(), down = plat::AllocChannel();
  plat::SetChannelVolume(up, 3.0f);
  plat::SetChannelVolume(down, -3.0f);
  plat::PlaySound(s, up);
  plat::PlaySound(s, down);
  EXPECT_TRUE(IsSilent(Mix(Len(4000))));
}

TEST_P(AudioPlayTest, OneSoundOnTwoChannelsPlaysTwiceFromItsOwnStart) {
  const long n = Len(6000);
  const Made& m = Make(2, n, 0.4f);
  plat::SoundPtr s = plat::LoadSound(m.name, false);
  plat::ChannelPtr first = plat::AllocChannel(), second = plat::AllocChannel();
  plat::PlaySound(s, first);
  const long lead = 2500;
  Mix(lead);
  plat::PlaySound(s, second);
  std::vector<int16_t> mix = Mix(n - lead);
  for (long i = 0; i < n - lead; ++i) {
    ASSERT_NEAR(mix[2 * i], Clamp16(m.ref.Left(lead + i) + m.ref.Left(i)), 1) << "frame " << i;
    ASSERT_NEAR(mix[2 * i + 1], Clamp16(m.ref.Right(lead + i) + m.ref.Right(i)), 1)
        << "frame " << i;
  }
  EXPECT_FALSE(plat::ChannelPlaying(first));
  EXPECT_TRUE(plat::ChannelPlaying(second));
  ExpectMixMatches(Mix(lead), m.ref, [=](long i) { return n - lead + i; }, 1.0);
}

class AudioLoopTest : public AudioTest,
                      public ::testing::WithParamInterface<std::tuple<Held, int>> {};

TEST_P(AudioLoopTest, WrapsSampleExactlyWhateverTheMixChunk) {
  const Made& m = Make(2, Len(std::get<0>(GetParam()), 7000));
  plat::SoundPtr s = plat::LoadSound(m.name, true);
  plat::ChannelPtr ch = plat::AllocChannel();
  plat::PlaySound(s, ch);
  const long n = m.ref.frames();
  ExpectMixMatches(Mix(3 * n + 500, std::get<1>(GetParam())), m.ref,
                   [n](long i) { return i % n; }, 1.0);
  EXPECT_TRUE(plat::ChannelPlaying(ch));
}

INSTANTIATE_TEST_SUITE_P(AudioChunks, AudioLoopTest,
                         ::testing::Combine(::testing::Values(Held::kWhole, Held::kStreamed),
                                            ::testing::Values(1, 256, 999, 7000, 30000)),
                         [](const auto& info) {
                           return HeldName(std::get<0>(info.param)) + "_" +
                                  std::to_string(std::get<1>(info.param));
                         });

TEST_P(AudioPlayTest, LoopSeamMatchesTheSoundAcrossAMixCallBoundary) {
  const Made& m = Make(1, Len(3000));
  plat::SoundPtr s = plat::LoadSound(m.name, true);
  plat::PlaySound(s, plat::AllocChannel());
  const long n = m.ref.frames();
  Mix(n - 100);
  // The 200 frames around the seam: the last 100 frames then the first 100.
  ExpectMixMatches(Mix(200, 200), m.ref, [n](long i) { return (n - 100 + i) % n; }, 1.0);
}

TEST_P(AudioPlayTest, ResampledLoopInterpolatesAcrossTheSeam) {
  // At half the mix rate every other mixed frame lies halfway between two sound frames,
  // and the one after the last frame lies halfway towards frame 0.
  const Made& m = Make(1, Len(3001, kRate / 2), 0.5f, kRate / 2);
  plat::PlaySound(plat::LoadSound(m.name, true), plat::AllocChannel());
  const long n = m.ref.frames();
  std::vector<int16_t> mix = Mix(4 * n + 10, 777);
  for (long i = 0; i < 4 * n + 10; ++i) {
    long a = (i / 2) % n, b = (a + 1) % n;
    double expected = i % 2 ? (m.ref.Left(a) + m.ref.Left(b)) / 2.0 : m.ref.Left(a);
    ASSERT_NEAR(mix[2 * i], expected, 1.0) << "mixed frame " << i;
  }
}

TEST_P(AudioPlayTest, StopSilencesAChannelAndLeavesOthers) {
  const Made& a = Make(2, Len(6000));
  const Made& b = Make(1, Len(6000));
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

TEST_P(AudioPlayTest, NullSoundOrChannelDoesNothing) {
  const Made& m = Make(1, Len(6000));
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

TEST_F(AudioTest, TheDeviceMixNeverWaitsAndALongSoundGoesOnWhereItWas) {
  // Lifted off zero, so a silent frame can only be one that the decoder had not reached: the
  // frames heard must be the sound's, in order, none left out.
  const Made& m = Make(2, Len(Held::kStreamed, 20000), 0.2f, kRate, 0.3f);
  plat::ChannelPtr ch = plat::AllocChannel();
  plat::PlaySound(plat::LoadSound(m.name, false), ch);
  const long n = m.ref.frames();
  long next = 0;
  std::vector<int16_t> buf(2 * 256);
  for (long calls = 0; next < n && calls < 4000000; ++calls) {
    plat::MixAudioForDevice(buf.data(), 256);
    bool waited = false;
    for (int i = 0; i < 256; ++i) {
      if (buf[2 * i] == 0 && buf[2 * i + 1] == 0) {
        waited = true;
        continue;
      }
      ASSERT_LT(next, n) << "more frames than the sound has";
      ASSERT_EQ(buf[2 * i], m.ref.Left(next)) << "sound frame " << next;
      ASSERT_EQ(buf[2 * i + 1], m.ref.Right(next)) << "sound frame " << next;
      ++next;
    }
    if (waited) std::this_thread::yield();
  }
  EXPECT_EQ(next, n);
  // Silence after the last frame; the channel stops once the feeder has found the end.
  for (long calls = 0; plat::ChannelPlaying(ch) && calls < 1000000; ++calls) {
    plat::MixAudioForDevice(buf.data(), 256);
    ASSERT_TRUE(IsSilent(buf));
    std::this_thread::yield();
  }
  EXPECT_FALSE(plat::ChannelPlaying(ch));
}

// ---- ownership and threads ---------------------------------------------------------------

TEST_P(AudioPlayTest, DroppedChannelAndSoundPlayToTheEndThenAreReleased) {
  const Made& m = Make(2, Len(5000));
  std::weak_ptr<plat::Sound> sound_alive;
  std::weak_ptr<plat::Channel> channel_alive;
  {
    plat::SoundPtr s = plat::LoadSound(m.name, false);
    plat::ChannelPtr ch = plat::AllocChannel();
    plat::PlaySound(s, ch);
    sound_alive = s;
    channel_alive = ch;
  }
  ExpectMixMatches(Mix(Len(5000)), m.ref, [](long i) { return i; }, 1.0);
  EXPECT_TRUE(IsSilent(Mix(100)));
  plat::AllocChannel();  // the game thread's next call releases what has finished
  EXPECT_TRUE(sound_alive.expired());
  EXPECT_TRUE(channel_alive.expired());
}

TEST_P(AudioPlayTest, DroppedLoopKeepsPlayingUntilStopAll) {
  const Made& m = Make(1, Len(2000));
  const long n = m.ref.frames();
  std::weak_ptr<plat::Sound> sound_alive;
  {
    plat::SoundPtr s = plat::LoadSound(m.name, true);
    plat::PlaySound(s, plat::AllocChannel());
    sound_alive = s;
  }
  ExpectMixMatches(Mix(2 * n + 1000), m.ref, [n](long i) { return i % n; }, 1.0);
  plat::StopAllChannels();
  EXPECT_TRUE(IsSilent(Mix(100)));
  EXPECT_TRUE(sound_alive.expired());
}

// Mixes 256 frames at a time on a thread of its own, as the device's thread does, from its
// construction to its destruction, which joins it.
class MixingThread {
 public:
  explicit MixingThread(bool device)
      : thread_([this, device] {
          std::vector<int16_t> buf(2 * 256);
          while (!stop_) {
            if (device) plat::MixAudioForDevice(buf.data(), 256);
            else plat::MixAudio(buf.data(), 256);
            mixed_ += 256;
          }
        }) {}
  ~MixingThread() {
    stop_ = true;
    thread_.join();
  }
  long mixed() const { return mixed_; }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<long> mixed_{0};
  std::thread thread_;  // last: it starts once the flags exist
};

struct RaceCase {
  const char* what;
  Held held;  // of the looping sound
  bool device;
};

void PrintTo(const RaceCase& c, std::ostream* os) { *os << c.what; }

class AudioRaceTest : public AudioTest, public ::testing::WithParamInterface<RaceCase> {};

TEST_P(AudioRaceTest, GameThreadCallsRaceSafelyWithTheAudioThread) {
  const Made& a = Make(2, Len(GetParam().held, 3000));
  const Made& b = Make(1, 700);
  {
    MixingThread audio(GetParam().device);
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
    const long before = audio.mixed();
    while (audio.mixed() < before + 1024) std::this_thread::yield();  // a full block after the stop
  }
  EXPECT_TRUE(IsSilent(Mix(1000)));
}

INSTANTIATE_TEST_SUITE_P(
    AudioThreads, AudioRaceTest,
    ::testing::Values(RaceCase{"whole", Held::kWhole, false},
                      RaceCase{"streamed", Held::kStreamed, false},
                      RaceCase{"streamed_device", Held::kStreamed, true}),
    [](const auto& info) { return std::string(info.param.what); });

// This process's threads, by their kernel ids.
std::set<pid_t> Threads() {
  std::set<pid_t> ids;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/task"))
    ids.insert(pid_t(std::stol(e.path().filename().string())));
  return ids;
}

// The scheduler's state of one of this process's threads: 'R' running, 'S' asleep, ..., and '?'
// once it has ended (its file then fails to read with ESRCH, which a stream would throw for).
char ThreadState(pid_t tid) {
  const std::string path = "/proc/self/task/" + std::to_string(tid) + "/stat";
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return '?';
  char buf[512];
  const ssize_t got = read(fd, buf, sizeof buf);
  close(fd);
  if (got <= 0) return '?';
  const std::string stat(buf, size_t(got));
  const size_t name_end = stat.rfind(')');  // the name in brackets may hold anything
  return name_end != std::string::npos && name_end + 2 < stat.size() ? stat[name_end + 2] : '?';
}

// Joined when it goes, however the test ends.
class JoinedThread {
 public:
  template <typename F>
  explicit JoinedThread(F f) : thread_(std::move(f)) {}
  ~JoinedThread() { thread_.join(); }

 private:
  std::thread thread_;
};

TEST_F(AudioTest, WhileAMixWaitsForTheDecoderTheGameThreadsCallsGoOn) {
  SKIP_WITHOUT_ALLOC_PROBE();
  const Made& m = Make(2, Len(Held::kStreamed, 3000));
  plat::SoundPtr s = plat::LoadSound(m.name, false);
  ASSERT_TRUE(s) << plat::SoundFailureReason();
  plat::ChannelPtr music = plat::AllocChannel(), effects = plat::AllocChannel();
  std::vector<int16_t> mix(2 * 256);
  std::atomic<pid_t> mixer_id{0}, caller_id{0};
  std::atomic<bool> mixed{false}, called{false};
  std::optional<JoinedThread> mixer, caller;  // joined after the gate opens
  {
    alloc_probe::Gate gate;  // the decoder cannot start on the sound
    plat::PlaySound(s, music);
    mixer.emplace([&] {
      mixer_id = gettid();
      plat::MixAudio(mix.data(), 256);
      mixed = true;
    });
    // Nothing in a mix call sleeps but the wait for the decoder.
    while (!mixed && (mixer_id == 0 || ThreadState(mixer_id) != 'S')) std::this_thread::yield();
    ASSERT_FALSE(mixed) << "the mix did not wait for the sound's first frames";
    caller.emplace([&] {
      caller_id = gettid();
      plat::SetChannelVolume(effects, 0.5f);
      EXPECT_TRUE(plat::ChannelPlaying(music));
      called = true;
    });
    // The calls end, or fall asleep on a mixer that holds its lock while it waits.
    while (!called && (caller_id == 0 || ThreadState(caller_id) != 'S')) std::this_thread::yield();
    EXPECT_TRUE(called) << "a call of the game thread waited for the decoder";
  }
  mixer.reset();
  caller.reset();
  ExpectMixMatches(mix, m.ref, [](long i) { return i; }, 1.0);
}

// The platform up on the headless backend for its lifetime.
struct HeadlessPlatform {
  HeadlessPlatform() {
    plat::UseBackend(&backend);
    plat::InitPlatform();
  }
  ~HeadlessPlatform() {
    plat::ShutdownPlatform();
    plat::UseBackend(nullptr);
  }
  plat::HeadlessBackend backend;
};

TEST_F(AudioTest, ShuttingThePlatformDownEndsTheDecoderThreadAndTheNextPlayStartsItAgain) {
  const Made& m = Make(2, Len(Held::kStreamed, 3000));
  { HeadlessPlatform earlier; }  // ends a decoder thread left by earlier tests
  std::thread([] {}).join();     // a sanitizer may start a thread of its own with the first one
  const std::set<pid_t> before = Threads();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    {
      HeadlessPlatform platform;
      plat::PlaySound(plat::LoadSound(m.name, false), plat::AllocChannel());
      ExpectMixMatches(Mix(4096), m.ref, [](long i) { return i; }, 1.0);
      std::vector<pid_t> started;
      const std::set<pid_t> playing = Threads();
      std::set_difference(playing.begin(), playing.end(), before.begin(), before.end(),
                          std::back_inserter(started));
      EXPECT_EQ(started.size(), 1u) << "a long sound is decoded on a thread of its own";
    }
    // A joined thread may still be leaving the kernel's lists for a moment.
    for (int polls = 0; polls < 10000 && Threads() != before; ++polls)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(Threads(), before) << "the decoder thread outlives the platform";
  }
}

}  // namespace
