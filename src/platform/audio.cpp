// Sounds are decoded whole at load time into 16-bit PCM at the mix rate, so the audio thread
// only adds samples. One mutex guards every channel's state; the audio thread holds it for
// one MixAudio call and never allocates or frees under it. Sounds and channels that stop
// are released on the game thread, at its next audio call.
#include "platform/audio.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/files.h"

namespace plat {

struct Sound {
  int channels = 0;       // 1 or 2
  int rate = 0;           // as decoded
  int64_t frames = 0;     // as decoded
  bool loop = false;
  std::vector<int16_t> pcm;  // at kMixRate, `channels` samples per frame
  int64_t pcm_frames = 0;
};

struct Channel {
  // Guarded by the mixer's mutex.
  float volume = 1.0f;
  SoundPtr sound;
  int64_t pos = 0;
  bool playing = false;
  bool in_mix = false;  // listed in Mixer::active
};

namespace {

struct Mixer {
  std::mutex mutex;
  // Channels that play or played since the last prune; the mixer's own references keep
  // dropped channels playing.
  std::vector<ChannelPtr> active;
};

// Never destroyed: the audio thread may still mix while static objects are torn down.
Mixer& TheMixer() {
  static Mixer* mixer = new Mixer;
  return *mixer;
}

std::string g_failure_reason;

SoundPtr Fail(const std::string& reason) {
  g_failure_reason = reason;
  return nullptr;
}

// ---- decoding ------------------------------------------------------------------------

size_t ReadCallback(void* dst, size_t size, size_t count, void* source) {
  if (size == 0 || count == 0) return 0;
  return static_cast<Stream*>(source)->Read(dst, size * count) / size;
}

int SeekCallback(void* source, ogg_int64_t offset, int whence) {
  Stream* s = static_cast<Stream*>(source);
  int64_t base = 0;
  if (whence == SEEK_CUR) base = s->Tell();
  else if (whence == SEEK_END) base = s->Size();
  else if (whence != SEEK_SET) return -1;
  if (base < 0) return -1;
  int64_t target = base + offset;
  if (target < 0) return -1;
  return s->Seek(target) ? 0 : -1;
}

int CloseCallback(void* source) {
  static_cast<Stream*>(source)->Close();
  return 0;
}

long TellCallback(void* source) { return static_cast<long>(static_cast<Stream*>(source)->Tell()); }

// A damaged header may claim any length; reserving beyond this waits for the data to prove it.
constexpr int64_t kMaxReserveSeconds = 30 * 60;
constexpr int kMinRate = 1000;
constexpr int kMaxRate = 384000;
// ov_read gives at most one packet per call (8192 frames at most); ask for more than that.
constexpr size_t kReadChunkSamples = 1 << 16;
// ov_read writes samples in the byte order it is told; ours is the host's.
constexpr int kBigEndian = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__ ? 1 : 0;

// Decodes every sample; stops at a link whose layout differs. A gap or a hard error marks the
// sound damaged.
bool DecodeSequential(OggVorbis_File* vf, int channels, long rate, std::vector<int16_t>* pcm,
                      bool* damaged) {
  ogg_int64_t total = ov_pcm_total(vf, -1);
  size_t filled = 0;
  try {
    if (total > 0) {
      int64_t reserve = std::min<int64_t>(total, kMaxReserveSeconds * rate) * channels;
      pcm->resize(static_cast<size_t>(reserve) + kReadChunkSamples);
    }
    for (;;) {
      if (pcm->size() - filled < kReadChunkSamples)
        pcm->resize(filled + filled / 2 + kReadChunkSamples);
      int link = -1;
      long got = ov_read(vf, reinterpret_cast<char*>(pcm->data() + filled),
                         static_cast<int>(kReadChunkSamples * sizeof(int16_t)), kBigEndian, 2, 1,
                         &link);
      if (got == 0) break;
      if (got < 0) {  // a gap from lost or damaged pages, or a hard error
        *damaged = true;
        break;
      }
      vorbis_info* vi = ov_info(vf, link);
      if (!vi || vi->channels != channels || vi->rate != rate) break;
      filled += static_cast<size_t>(got) / sizeof(int16_t);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  filled -= filled % channels;
  pcm->resize(filled);
  if (pcm->capacity() - filled > filled / 8) pcm->shrink_to_fit();
  return true;
}

// Whether the file ends with the last page of its stream, whole: a file cut short (at a page
// boundary or inside a page) decodes without complaint but is not the sound it was meant to be.
bool EndsWithLastPage(const std::string& name) {
  StreamPtr in = OpenRead(name);
  if (!in) return false;
  const int64_t size = in->Size();
  constexpr int64_t kMaxPage = 27 + 255 + 255 * 255;
  const int64_t from = std::max<int64_t>(0, size - kMaxPage);
  std::vector<uint8_t> tail(static_cast<size_t>(size - from));
  if (!in->Seek(from) || in->Read(tail.data(), tail.size()) != tail.size()) return false;
  // The last page is the one that starts with a capture pattern and ends exactly at the end.
  for (size_t at = tail.size() >= 27 ? tail.size() - 27 : 0; at + 27 <= tail.size(); --at) {
    const uint8_t* h = tail.data() + at;
    if (h[0] == 'O' && h[1] == 'g' && h[2] == 'g' && h[3] == 'S' && h[4] == 0 &&
        at + 27 + h[26] <= tail.size()) {
      size_t body = 0;
      for (int i = 0; i < h[26]; ++i) body += h[27 + i];
      if (at + 27 + h[26] + body == tail.size()) return (h[5] & 0x04) != 0;
    }
    if (at == 0) break;
  }
  return false;
}

// ---- parallel decoding of long sounds ----
//
// Vorbis decoding after ov_pcm_seek gives the very samples a decoder running from the start
// gives, so a long, clean, single-link stream is cut into parts decoded side by side. Any
// surprise (a hole, an error, a length other than the header's) drops back to the plain
// decoder, so what is heard never depends on the path taken.

constexpr int64_t kMinPartSeconds = 3;
constexpr unsigned kMaxParts = 4;

struct Part {
  StreamPtr stream;
  int64_t first = 0;  // frame
  int64_t count = 0;  // frames
  bool last = false;
  bool ok = false;
};

void DecodePart(Part* part, int channels, long rate, int16_t* dst) {
  ov_callbacks callbacks{ReadCallback, SeekCallback, CloseCallback, TellCallback};
  OggVorbis_File vf;
  if (ov_open_callbacks(part->stream.get(), &vf, nullptr, 0, callbacks) != 0) return;
  vorbis_info* vi = ov_info(&vf, -1);
  bool ok = vi && vi->channels == channels && vi->rate == rate && ov_streams(&vf) == 1 &&
            (part->first == 0 || ov_pcm_seek(&vf, part->first) == 0);
  int64_t left = part->count * channels;  // samples
  while (ok && left > 0) {
    int link = -1;
    int want = static_cast<int>(std::min<int64_t>(left, kReadChunkSamples) * sizeof(int16_t));
    long got = ov_read(&vf, reinterpret_cast<char*>(dst), want, kBigEndian, 2, 1, &link);
    if (got <= 0) ok = false;  // a hole, an error or an early end
    got /= sizeof(int16_t);
    dst += got;
    left -= got;
  }
  if (ok && part->last) {
    // The plain decoder would go on past the header's length; so must we, or give up.
    char probe[64];
    int link = -1;
    ok = ov_read(&vf, probe, sizeof probe, kBigEndian, 2, 1, &link) == 0;
  }
  ov_clear(&vf);
  part->ok = ok;
}

unsigned PartsFor(OggVorbis_File* vf, int64_t total, long rate) {
  if (!ov_seekable(vf) || ov_streams(vf) != 1) return 1;
  if (total <= 0 || total > kMaxReserveSeconds * rate) return 1;
  unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  int64_t by_length = total / (kMinPartSeconds * rate);
  return static_cast<unsigned>(std::min<int64_t>({cores, kMaxParts, by_length}));
}

// True when the parallel path filled pcm; false leaves the work to DecodeSequential.
bool DecodeParallel(const std::string& name, OggVorbis_File* vf, int channels, long rate,
                    std::vector<int16_t>* pcm) {
  const int64_t total = ov_pcm_total(vf, -1);
  const unsigned n = PartsFor(vf, total, rate);
  if (n < 2) return false;
  std::vector<Part> parts(n);
  for (unsigned i = 0; i < n; ++i) {
    // Opened here, on the caller's thread: the workers touch nothing shared.
    parts[i].stream = OpenRead(name);
    if (!parts[i].stream) return false;
    parts[i].first = total * i / n;
    parts[i].count = total * (i + 1) / n - parts[i].first;
    parts[i].last = i + 1 == n;
  }
  try {
    pcm->resize(static_cast<size_t>(total * channels));
  } catch (const std::bad_alloc&) {
    return false;
  }
  std::vector<std::thread> workers;
  try {
    for (unsigned i = 1; i < n; ++i)
      workers.emplace_back(DecodePart, &parts[i], channels, rate,
                           pcm->data() + parts[i].first * channels);
  } catch (const std::system_error&) {
    // Fewer threads than asked: the parts without one are not ok and the caller starts over.
  }
  DecodePart(&parts[0], channels, rate, pcm->data());
  for (std::thread& t : workers) t.join();
  for (const Part& p : parts)
    if (!p.ok) {
      pcm->clear();
      return false;
    }
  return true;
}

// Linear interpolation to kMixRate; a looping sound interpolates its last frame towards
// frame 0 so the seam stays smooth.
std::vector<int16_t> ResampleLinear(const std::vector<int16_t>& in, int channels, int rate,
                                    bool loop, int64_t* out_frames) {
  int64_t frames = static_cast<int64_t>(in.size()) / channels;
  int64_t n = (frames * kMixRate + rate - 1) / rate;
  std::vector<int16_t> out(static_cast<size_t>(n * channels));
  for (int64_t i = 0; i < n; ++i) {
    int64_t num = i * rate;
    int64_t a = num / kMixRate;
    int64_t frac = num % kMixRate;
    int64_t b = a + 1 < frames ? a + 1 : (loop ? 0 : frames - 1);
    for (int c = 0; c < channels; ++c) {
      int64_t sa = in[a * channels + c];
      int64_t sb = in[b * channels + c];
      out[i * channels + c] = static_cast<int16_t>(sa + (sb - sa) * frac / kMixRate);
    }
  }
  *out_frames = n;
  return out;
}

// ---- channel bookkeeping ---------------------------------------------------------------

// Takes finished channels out of the mix. Called with the mutex held; what it moves into
// `released` is destroyed by the caller after unlocking.
void PruneLocked(Mixer& m, std::vector<ChannelPtr>* released, std::vector<SoundPtr>* sounds) {
  auto keep = std::partition(m.active.begin(), m.active.end(),
                             [](const ChannelPtr& ch) { return ch->playing; });
  for (auto it = keep; it != m.active.end(); ++it) {
    (*it)->in_mix = false;
    sounds->push_back(std::move((*it)->sound));
    released->push_back(std::move(*it));
  }
  m.active.erase(keep, m.active.end());
}

// Adds one channel's samples to acc (stereo float pairs) and advances it.
void MixChannel(Channel& ch, float* acc, int frames) {
  const Sound& s = *ch.sound;
  const float vol = ch.volume;
  int done = 0;
  while (done < frames) {
    if (ch.pos >= s.pcm_frames) {
      if (!s.loop || s.pcm_frames == 0) {
        ch.playing = false;
        return;
      }
      ch.pos = 0;  // sample-exact wrap: frame 0 follows the last frame
    }
    int n = static_cast<int>(std::min<int64_t>(frames - done, s.pcm_frames - ch.pos));
    float* dst = acc + 2 * done;
    if (s.channels == 1) {
      const int16_t* src = s.pcm.data() + ch.pos;
      for (int i = 0; i < n; ++i) {
        float v = src[i] * vol;
        dst[2 * i] += v;
        dst[2 * i + 1] += v;
      }
    } else {
      const int16_t* src = s.pcm.data() + 2 * ch.pos;
      for (int i = 0; i < 2 * n; ++i) dst[i] += src[i] * vol;
    }
    ch.pos += n;
    done += n;
  }
  if (ch.pos >= s.pcm_frames && !s.loop) ch.playing = false;
}

inline int16_t ClampToSample(float v) {
  if (!(v > -32768.0f)) return -32768;  // also catches NaN
  if (v >= 32767.0f) return 32767;
  // Round half up; the bias keeps the truncating conversion on positive values.
  return static_cast<int16_t>(static_cast<int32_t>(v + 32768.5f) - 32768);
}

}  // namespace

// ---- sounds ------------------------------------------------------------------------------

const std::string& SoundFailureReason() { return g_failure_reason; }

SoundPtr LoadSound(const std::string& name, bool loop) {
  StreamPtr stream = OpenRead(name);
  if (!stream) return Fail("cannot open " + name);

  ov_callbacks callbacks{ReadCallback, SeekCallback, CloseCallback, TellCallback};
  OggVorbis_File vf;
  if (ov_open_callbacks(stream.get(), &vf, nullptr, 0, callbacks) != 0)
    return Fail("not an Ogg Vorbis stream: " + name);

  auto sound = std::make_shared<Sound>();
  vorbis_info* vi = ov_info(&vf, -1);
  bool ok = vi != nullptr;
  std::string reason;
  if (!ok) {
    reason = "no stream information";
  } else if (vi->channels < 1 || vi->channels > 2) {
    ok = false;
    reason = "unsupported channel count " + std::to_string(vi->channels);
  } else if (vi->rate < kMinRate || vi->rate > kMaxRate) {
    ok = false;
    reason = "unsupported rate " + std::to_string(vi->rate);
  } else {
    sound->channels = vi->channels;
    sound->rate = static_cast<int>(vi->rate);
    bool damaged = !EndsWithLastPage(name);
    if (damaged) {
      ok = false;
      reason = "cut short";
    } else {
      ok = DecodeParallel(name, &vf, sound->channels, vi->rate, &sound->pcm) ||
           DecodeSequential(&vf, sound->channels, vi->rate, &sound->pcm, &damaged);
      if (!ok) reason = "out of memory";
      if (damaged) {
        ok = false;
        reason = "damaged";
      }
    }
  }
  ov_clear(&vf);
  if (!ok) return Fail(reason + ": " + name);
  if (sound->pcm.empty()) return Fail("no audio data: " + name);

  sound->loop = loop;
  sound->frames = static_cast<int64_t>(sound->pcm.size()) / sound->channels;
  sound->pcm_frames = sound->frames;
  if (sound->rate != kMixRate) {
    try {
      sound->pcm = ResampleLinear(sound->pcm, sound->channels, sound->rate, loop,
                                  &sound->pcm_frames);
    } catch (const std::bad_alloc&) {
      return Fail("out of memory: " + name);
    }
  }
  g_failure_reason.clear();
  return sound;
}

int SoundChannels(const Sound& s) { return s.channels; }
int SoundRate(const Sound& s) { return s.rate; }
int64_t SoundFrames(const Sound& s) { return s.frames; }

// ---- channels ----------------------------------------------------------------------------

ChannelPtr AllocChannel() {
  Mixer& m = TheMixer();
  std::vector<ChannelPtr> released;
  std::vector<SoundPtr> sounds;
  {
    std::lock_guard<std::mutex> lock(m.mutex);
    PruneLocked(m, &released, &sounds);
  }
  return std::make_shared<Channel>();
}

void SetChannelVolume(const ChannelPtr& ch, float volume) {
  if (!ch) return;
  if (!std::isfinite(volume)) volume = 0.0f;
  std::lock_guard<std::mutex> lock(TheMixer().mutex);
  ch->volume = volume;
}

void PlaySound(const SoundPtr& sound, const ChannelPtr& ch) {
  if (!sound || !ch) return;
  Mixer& m = TheMixer();
  std::vector<ChannelPtr> released;
  std::vector<SoundPtr> sounds;
  SoundPtr previous;
  {
    std::lock_guard<std::mutex> lock(m.mutex);
    PruneLocked(m, &released, &sounds);
    previous = std::move(ch->sound);
    ch->sound = sound;
    ch->pos = 0;
    ch->playing = true;
    if (!ch->in_mix) {
      ch->in_mix = true;
      m.active.push_back(ch);
    }
  }
}

void StopChannel(const ChannelPtr& ch) {
  if (!ch) return;
  Mixer& m = TheMixer();
  std::vector<ChannelPtr> released;
  std::vector<SoundPtr> sounds;
  std::lock_guard<std::mutex> lock(m.mutex);
  ch->playing = false;
  PruneLocked(m, &released, &sounds);
  // `released` and `sounds` are declared before the lock, so they are freed after unlocking.
}

bool ChannelPlaying(const ChannelPtr& ch) {
  if (!ch) return false;
  std::lock_guard<std::mutex> lock(TheMixer().mutex);
  return ch->playing;
}

void StopAllChannels() {
  Mixer& m = TheMixer();
  std::vector<ChannelPtr> released;
  std::vector<SoundPtr> sounds;
  std::lock_guard<std::mutex> lock(m.mutex);
  for (const ChannelPtr& ch : m.active) ch->playing = false;
  PruneLocked(m, &released, &sounds);
}

// ---- the mixer ---------------------------------------------------------------------------

void MixAudio(int16_t* out, int frames) {
  if (!out || frames <= 0) return;
  constexpr int kBlock = 512;
  float acc[2 * kBlock];
  Mixer& m = TheMixer();
  std::lock_guard<std::mutex> lock(m.mutex);
  for (int start = 0; start < frames; start += kBlock) {
    int n = std::min(kBlock, frames - start);
    std::fill(acc, acc + 2 * n, 0.0f);
    for (const ChannelPtr& ch : m.active)
      if (ch->playing) MixChannel(*ch, acc, n);
    int16_t* dst = out + 2 * start;
    for (int i = 0; i < 2 * n; ++i) dst[i] = ClampToSample(acc[i]);
  }
}

}  // namespace plat
