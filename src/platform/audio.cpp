// Short sounds are decoded whole when loaded, into 16-bit PCM at the mix rate, so playing them
// only adds samples. Long ones keep their compressed bytes: each play of one gets a voice, a
// ring of decoded frames that the feeder thread keeps full, decoding from the first page to the
// last in order and from the first again when the sound loops. The audio thread only copies out
// of rings: it never decodes, reads a file, allocates or frees.
//
// Before anything is decoded, every page of a file is checked (checksum, order, one stream at
// a time, a whole last page) and its length is read from its last page, so a damaged, cut or
// absurdly long file is refused before memory is spent on it. Nothing is ever seeked.
//
// One mutex guards every channel's state; a mix call holds it while it mixes, never while it
// waits for the feeder. Sounds, channels and voices that stop are released on the game thread
// at its next audio call, or on the feeder thread.
#include "platform/audio.h"

#include <ogg/ogg.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/files.h"

namespace plat {
namespace {

constexpr int kMinRate = 1000;
constexpr int kMaxRate = 384000;
// Ten minutes at Vorbis's highest bit rate take far less.
constexpr size_t kMaxFileBytes = size_t(64) << 20;
// Frames decoded in one step; ov_read gives at most one packet per call anyway.
constexpr long kStepFrames = 4096;
// Decoded frames a voice holds ahead of the mixer: 0.74 s, 128 KB in stereo.
constexpr int64_t kRingFrames = int64_t(1) << 15;
// ov_read writes samples in the byte order it is told; ours is the host's.
constexpr int kBigEndian = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__ ? 1 : 0;

using Bytes = std::vector<uint8_t>;

// The pages of a sound and where each of its links (streams one after another) ends; each
// link starts where the one before it ends.
struct Pages {
  Bytes bytes;
  std::vector<size_t> link_ends;
};

struct Voice;

}  // namespace

struct Sound {
  int channels = 0;    // 1 or 2
  int rate = 0;        // the file's
  int64_t frames = 0;  // at `rate`: as decoded, or as the pages claim for a streamed sound
  bool loop = false;
  std::string name;
  // Decoded whole: at kMixRate, `channels` samples per frame.
  std::vector<int16_t> pcm;
  int64_t pcm_frames = 0;
  // Streamed: the pages of the sound, decoded afresh by every play.
  std::shared_ptr<const Pages> pages;
};

struct Channel {
  // Guarded by the mixer's mutex.
  float volume = 1.0f;
  SoundPtr sound;
  std::shared_ptr<Voice> voice;  // while a streamed sound plays
  int64_t pos = 0;               // in a whole sound's pcm
  bool playing = false;
  bool in_mix = false;  // listed in Mixer::active
};

namespace {

std::string g_failure_reason;

SoundPtr Fail(const std::string& name, const std::string& why) {
  g_failure_reason = why + ": " + name;
  std::fprintf(stderr, "quorvane: no sound from %s: %s\n", name.c_str(), why.c_str());
  return nullptr;
}

// ---- checking the pages ------------------------------------------------------------------

// What a file's pages say, before anything is decoded.
struct PageScan {
  int channels = 0;
  int rate = 0;
  int64_t frames = 0;  // the sum of its links' last positions
  std::vector<size_t> link_ends;  // of the links that make the sound
};

// The layout from the identification header that opens a Vorbis stream's first page.
bool ReadIdHeader(const ogg_page& page, int* channels, uint32_t* rate) {
  const unsigned char* b = page.body;
  if (page.body_len < 16 || b[0] != 1 || std::memcmp(b + 1, "vorbis", 6) != 0) return false;
  if (b[7] | b[8] | b[9] | b[10]) return false;  // version 0 is the only one
  *channels = b[11];
  *rate = b[12] | uint32_t(b[13]) << 8 | uint32_t(b[14]) << 16 | uint32_t(b[15]) << 24;
  return true;
}

// Walks every page of the file. Links (streams one after another) of the first one's layout
// make the sound; it ends before a link of another layout, as the decoder would. Returns why
// the file is refused, or nothing.
std::string ScanPages(const uint8_t* data, size_t size, PageScan* scan) {
  struct Sync {
    Sync() { ogg_sync_init(&state); }
    ~Sync() { ogg_sync_clear(&state); }
    ogg_sync_state state;
  } owner;
  ogg_sync_state& sync = owner.state;
  std::string why;
  size_t fed = 0, consumed = 0;
  bool in_link = false, first = true, rest_ignored = false;
  long serial = 0, next_page = 0;
  int64_t position = 0;
  for (;;) {
    ogg_page page;
    const long n = ogg_sync_pageseek(&sync, &page);
    if (n == 0) {
      if (fed == size) break;
      const size_t step = std::min<size_t>(size - fed, 1 << 16);
      char* buffer = ogg_sync_buffer(&sync, long(step));
      if (!buffer) {
        why = "out of memory";
        break;
      }
      std::memcpy(buffer, data + fed, step);
      if (ogg_sync_wrote(&sync, long(step)) != 0) {
        why = "out of memory";
        break;
      }
      fed += step;
      continue;
    }
    if (n < 0) {  // bytes that are no page: garbage, or a page whose checksum fails
      why = first && !in_link ? "not an Ogg Vorbis stream"
                              : "damaged at byte " + std::to_string(consumed);
      break;
    }
    const size_t at = consumed;
    consumed += size_t(n);
    if (!in_link) {
      int channels = 0;
      uint32_t rate = 0;
      const bool vorbis = ogg_page_bos(&page) && ReadIdHeader(page, &channels, &rate);
      if (first) {
        if (!vorbis) {
          why = "not an Ogg Vorbis stream";
          break;
        }
        if (channels < 1 || channels > 2) {
          why = "unsupported channel count " + std::to_string(channels);
          break;
        }
        if (rate < uint32_t(kMinRate) || rate > uint32_t(kMaxRate)) {
          why = "unsupported rate " + std::to_string(rate);
          break;
        }
        scan->channels = channels;
        scan->rate = int(rate);
      } else if (!vorbis || channels != scan->channels || rate != uint32_t(scan->rate)) {
        rest_ignored = true;  // the sound ends before this link
        break;
      }
      // A link must not reuse the serial number of the one before it: a decoder takes such
      // pages for the same stream, with pages missing.
      if (!first && ogg_page_serialno(&page) == serial) {
        why = "damaged: a stream starting again at byte " + std::to_string(at);
        break;
      }
      in_link = true;
      serial = ogg_page_serialno(&page);
      next_page = 0;
      position = 0;
    } else if (ogg_page_bos(&page) || ogg_page_serialno(&page) != serial) {
      why = "damaged: more than one stream at byte " + std::to_string(at);
      break;
    }
    if (ogg_page_pageno(&page) != next_page) {
      why = "damaged: pages missing at byte " + std::to_string(at);
      break;
    }
    ++next_page;
    const int64_t granule = ogg_page_granulepos(&page);
    if (granule != -1) {
      if (granule < position) {
        why = "damaged: positions going back at byte " + std::to_string(at);
        break;
      }
      position = granule;
      const int64_t limit = int64_t(kMaxSoundSeconds) * scan->rate;
      if (position > limit - scan->frames) {
        char claim[96];
        std::snprintf(claim, sizeof claim, "longer than %d minutes (its pages claim %.0f s)",
                      kMaxSoundSeconds / 60,
                      (double(position) + double(scan->frames)) / scan->rate);
        why = claim;
        break;
      }
    }
    if (ogg_page_eos(&page)) {
      scan->frames += position;
      scan->link_ends.push_back(consumed);
      in_link = false;
      first = false;
    }
  }
  if (why.empty() && !rest_ignored) {
    if (first && consumed == 0) why = "not an Ogg Vorbis stream";
    else if (in_link || first || consumed < size) why = "cut short";
  }
  if (why.empty() && scan->frames == 0) why = "no audio data";
  return why;
}

// ---- decoding in order ---------------------------------------------------------------------

struct ByteSource {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

size_t ReadBytes(void* dst, size_t size, size_t count, void* source) {
  auto* s = static_cast<ByteSource*>(source);
  if (size == 0 || count == 0) return 0;
  const size_t items = std::min(count, (s->size - s->pos) / size);
  std::memcpy(dst, s->data + s->pos, items * size);
  s->pos += items * size;
  return items;
}

long TellBytes(void* source) { return long(static_cast<ByteSource*>(source)->pos); }

// Without a seek function vorbisfile reads strictly in order, never jumping about the file.
const ov_callbacks kInOrder{ReadBytes, nullptr, nullptr, TellBytes};

const char* VorbisError(long code) {
  switch (code) {
    case OV_HOLE: return "pages missing";
    case OV_EBADLINK: return "a broken link";
    case OV_EREAD: return "a read error";
    case OV_ENOTVORBIS: return "not Vorbis data";
    case OV_EBADHEADER: return "a bad header";
    case OV_EVERSION: return "an unknown Vorbis version";
    case OV_EFAULT: return "a decoder fault";
    case OV_EINVAL: return "an invalid request";
    default: return "a decoding error";
  }
}

// One pass over a sound, from its first frame to its last, at kMixRate. Each link is opened
// on its own, so vorbisfile never sees a chain. Other rates are interpolated linearly: output
// frame i lies at source position i * rate / kMixRate; past the last source frame a looping
// sound interpolates towards frame 0, so the seam stays smooth.
class PassReader {
 public:
  // A pass that decodes more than max_frames source frames is damaged. `pages` must outlive
  // the reader.
  PassReader(const Pages& pages, int channels, int rate, bool loop, int64_t max_frames)
      : pages_(pages), channels_(channels), rate_(rate), loop_(loop), max_frames_(max_frames) {}
  ~PassReader() { Close(); }
  PassReader(const PassReader&) = delete;
  PassReader& operator=(const PassReader&) = delete;

  // Reads the first link's headers; false, with why, when they are unusable.
  bool Open(std::string* why) { return OpenLink(0, why); }
  // Reads link k's headers and goes on from there.
  bool OpenLink(size_t k, std::string* why) {
    Close();
    if (k >= pages_.link_ends.size()) {
      *why = "no such link";
      return false;
    }
    const size_t begin = k ? pages_.link_ends[k - 1] : 0;
    source_ = ByteSource{pages_.bytes.data() + begin, pages_.link_ends[k] - begin, 0};
    const int err = ov_open_callbacks(&source_, &vf_, nullptr, 0, kInOrder);
    if (err != 0) {  // vorbisfile has cleared vf_ itself
      *why = std::string("unreadable headers (") + VorbisError(err) + ")";
      return false;
    }
    open_ = true;
    link_ = k;
    const vorbis_info* vi = ov_info(&vf_, -1);
    if (!vi || vi->channels != channels_ || vi->rate != rate_) {
      *why = "headers that disagree with its pages";
      return false;
    }
    return true;
  }

  // Up to max frames at kMixRate: how many, 0 at the end of the pass, -1 (with why) when the
  // data turns out damaged.
  long Read(int16_t* out, long max, std::string* why) {
    if (rate_ == kMixRate) return Decode(out, max, why);
    const int ch = channels_;
    long produced = 0;
    while (produced < max) {
      const int64_t num = out_ * rate_;
      const int64_t a = num / kMixRate;
      const int64_t frac = num % kMixRate;
      const int64_t held_end = hold_first_ + int64_t(hold_.size()) / ch;
      if (!ended_ && a + 1 >= held_end) {
        // Frames before a are done with; decode more after the rest.
        const int64_t drop = std::min(a - hold_first_, held_end - hold_first_);
        hold_.erase(hold_.begin(), hold_.begin() + drop * ch);
        hold_first_ += drop;
        const size_t keep = hold_.size();
        hold_.resize(keep + size_t(kStepFrames) * ch);
        const long got = Decode(hold_.data() + keep, kStepFrames, why);
        hold_.resize(keep + size_t(std::max(got, 0L)) * ch);
        if (got < 0) return -1;
        continue;
      }
      if (a >= held_end) break;  // every frame of the pass is out
      const int16_t* fa = hold_.data() + (a - hold_first_) * ch;
      const int16_t* fb = a + 1 < held_end ? fa + ch : loop_ ? first_ : fa;
      for (int c = 0; c < ch; ++c) {
        const int64_t sa = fa[c], sb = fb[c];
        out[produced * ch + c] = int16_t(sa + (sb - sa) * frac / kMixRate);
      }
      ++out_;
      ++produced;
    }
    return produced;
  }

  int64_t SourceFrames() const { return decoded_; }

 private:
  void Close() {
    if (open_) ov_clear(&vf_);
    open_ = false;
  }

  // Up to max frames at the file's rate.
  long Decode(int16_t* dst, long max, std::string* why) {
    if (ended_ || max <= 0) return 0;
    if (!open_) {
      *why = "no stream";
      return -1;
    }
    const long frame_bytes = 2L * channels_;
    long got = 0;
    for (;;) {
      int link = 0;
      got = ov_read(&vf_, reinterpret_cast<char*>(dst), int(max * frame_bytes), kBigEndian, 2,
                    1, &link);
      if (got < 0) {
        *why = VorbisError(got);
        return -1;
      }
      if (got > 0) break;
      if (link_ + 1 == pages_.link_ends.size()) {
        ended_ = true;
        return 0;
      }
      if (!OpenLink(link_ + 1, why)) return -1;
    }
    if (got > max * frame_bytes || got % frame_bytes != 0) {
      *why = "a decoding error";
      return -1;
    }
    const long frames = got / frame_bytes;
    if (decoded_ == 0) std::copy(dst, dst + channels_, first_);
    decoded_ += frames;
    if (decoded_ > max_frames_) {
      *why = "more audio than its pages claim";
      return -1;
    }
    return frames;
  }

  const Pages& pages_;
  const int channels_;
  const int rate_;
  const bool loop_;
  const int64_t max_frames_;
  ByteSource source_{};
  OggVorbis_File vf_{};
  bool open_ = false;
  size_t link_ = 0;
  bool ended_ = false;
  int64_t decoded_ = 0;
  int16_t first_[2] = {0, 0};  // frame 0 of the pass
  // Resampling: the source frames from hold_first_ on, and the next output frame.
  std::vector<int16_t> hold_;
  int64_t hold_first_ = 0;
  int64_t out_ = 0;
};

// A pass may run a little past its claimed length (a last packet's rounding), never far.
int64_t MaxPassFrames(int64_t claimed, int rate) { return claimed + rate; }

// ---- streaming -----------------------------------------------------------------------------

// One play of a streamed sound. The feeder fills the ring, the mixer empties it; `written` and
// `read` only grow, and each is stored by one side alone.
struct Voice {
  explicit Voice(const Sound& s)
      : pages(s.pages),
        name(s.name),
        channels(s.channels),
        rate(s.rate),
        loop(s.loop),
        max_frames(MaxPassFrames(s.frames, s.rate)),
        ring(new int16_t[size_t(kRingFrames) * s.channels]) {}

  const std::shared_ptr<const Pages> pages;
  const std::string name;
  const int channels;
  const int rate;
  const bool loop;
  const int64_t max_frames;
  const std::unique_ptr<int16_t[]> ring;
  std::atomic<int64_t> written{0};
  std::atomic<int64_t> read{0};
  std::atomic<bool> ended{false};    // nothing more will be written
  std::atomic<bool> dropped{false};  // no channel plays it any more
  // The feeder's alone.
  std::unique_ptr<PassReader> pass;
};

// The thread that decodes every voice ahead of the mixer. Add and Stop come from the game
// thread.
class Feeder {
 public:
  // Starts filling v; false when no thread can be started for it.
  bool Add(std::shared_ptr<Voice> v) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!thread_.joinable()) {
      try {
        thread_ = std::thread(&Feeder::Run, this);
      } catch (const std::system_error&) {
        return false;
      }
    }
    voices_.push_back(std::move(v));
    work_ = true;
    work_cv_.notify_one();
    return true;
  }

  // Ends the thread after its current step and waits for it. Voices it was filling end where
  // they are; the next Add starts a new thread.
  void Stop() {
    std::thread thread;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!thread_.joinable()) return;
      thread = std::move(thread_);
      stopping_.store(true, std::memory_order_relaxed);
    }
    work_cv_.notify_one();
    thread.join();
    std::vector<std::shared_ptr<Voice>> left;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_.store(false, std::memory_order_relaxed);
      work_ = false;
      left.swap(voices_);
      for (const std::shared_ptr<Voice>& v : left) v->ended.store(true, std::memory_order_release);
    }
    data_cv_.notify_all();
  }

  // From the audio thread, when a ring runs low. Takes no lock: a wake-up lost to a race is
  // made good by the next mix call, a few milliseconds later.
  void Nudge() {
    nudged_.store(true, std::memory_order_release);
    work_cv_.notify_one();
  }

  // After voices were dropped: free their decoders soon, and stop waiting for them.
  void Tidy() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      work_ = true;
    }
    work_cv_.notify_one();
    data_cv_.notify_all();
  }

  // Blocks until v has a frame past `read`, has ended or is dropped.
  void WaitFor(const Voice& v, int64_t read) {
    std::unique_lock<std::mutex> lock(mutex_);
    work_ = true;
    work_cv_.notify_one();
    data_cv_.wait(lock, [&] {
      return v.written.load(std::memory_order_acquire) > read ||
             v.ended.load(std::memory_order_acquire) ||
             v.dropped.load(std::memory_order_relaxed);
    });
  }

 private:
  void Run() {
    std::vector<std::shared_ptr<Voice>> batch, done;
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(mutex_);
        auto gone = std::partition(voices_.begin(), voices_.end(), [](const auto& v) {
          return !v->ended.load(std::memory_order_relaxed) &&
                 !v->dropped.load(std::memory_order_relaxed);
        });
        std::move(gone, voices_.end(), std::back_inserter(done));
        voices_.erase(gone, voices_.end());
        if (done.empty()) {
          work_cv_.wait(lock, [&] {
            return work_ || stopping_.load(std::memory_order_relaxed) ||
                   nudged_.exchange(false, std::memory_order_acquire);
          });
          work_ = false;
        }
        if (stopping_.load(std::memory_order_relaxed)) return;
        batch = voices_;
      }
      done.clear();  // decoders and rings are freed here, outside the lock
      for (bool more = true; more && !stopping_.load(std::memory_order_relaxed);) {
        more = false;
        for (const std::shared_ptr<Voice>& v : batch) more |= Step(*v);
      }
      batch.clear();
    }
  }

  // Decodes one step into v's ring; true when it could take more at once.
  bool Step(Voice& v) {
    if (v.ended.load(std::memory_order_relaxed) || v.dropped.load(std::memory_order_relaxed))
      return false;
    const int64_t w = v.written.load(std::memory_order_relaxed);
    const int64_t space = kRingFrames - (w - v.read.load(std::memory_order_acquire));
    if (space <= 0) return false;
    std::string why;
    try {
      if (!v.pass) {
        v.pass = std::make_unique<PassReader>(*v.pages, v.channels, v.rate, v.loop, v.max_frames);
        if (!v.pass->Open(&why)) return End(v, why);
      }
      const int64_t at = w % kRingFrames;
      const long want = long(std::min({space, kRingFrames - at, int64_t(kStepFrames)}));
      const long got = v.pass->Read(v.ring.get() + at * v.channels, want, &why);
      if (got < 0) return End(v, why);
      if (got == 0) {
        // A loop starts its next pass at the next step; a pass without a frame would spin.
        const bool again = v.loop && v.pass->SourceFrames() > 0;
        v.pass.reset();
        return again ? true : End(v, std::string());
      }
      v.written.store(w + got, std::memory_order_release);
    } catch (const std::bad_alloc&) {
      return End(v, "out of memory");
    }
    Announce();
    return true;
  }

  // Nothing more will come for v. Damage found while playing cannot take back what played:
  // the sound stops there, a looping one too, and says so.
  bool End(Voice& v, const std::string& why) {
    if (!why.empty())
      std::fprintf(stderr, "quorvane: %s is damaged (%s); it stops there\n", v.name.c_str(),
                   why.c_str());
    v.pass.reset();
    v.ended.store(true, std::memory_order_release);
    Announce();
    return false;
  }

  // Wakes a MixAudio waiting for data. Taking the lock orders the news before its check.
  void Announce() {
    { std::lock_guard<std::mutex> lock(mutex_); }
    data_cv_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable work_cv_;
  std::condition_variable data_cv_;
  std::vector<std::shared_ptr<Voice>> voices_;  // guarded
  bool work_ = false;                           // guarded
  std::thread thread_;                          // guarded
  std::atomic<bool> stopping_{false};           // written under the lock
  std::atomic<bool> nudged_{false};
};

// Never destroyed, like the mixer; StopDecoderThread ends its thread.
Feeder& TheFeeder() {
  static Feeder* feeder = new Feeder;
  return *feeder;
}

// ---- loading -------------------------------------------------------------------------------

SoundPtr LoadFromBytes(Bytes bytes, const std::string& name, bool loop) try {
  PageScan scan;
  std::string why = ScanPages(bytes.data(), bytes.size(), &scan);
  if (!why.empty()) return Fail(name, why);

  auto pages = std::make_shared<Pages>();
  bytes.resize(scan.link_ends.back());  // what follows is no part of the sound
  bytes.shrink_to_fit();
  pages->bytes = std::move(bytes);
  pages->link_ends = std::move(scan.link_ends);
  auto sound = std::make_shared<Sound>();
  sound->channels = scan.channels;
  sound->rate = scan.rate;
  sound->loop = loop;
  sound->name = name;
  PassReader pass(*pages, scan.channels, scan.rate, loop, MaxPassFrames(scan.frames, scan.rate));
  if (!pass.Open(&why)) return Fail(name, why);

  if (scan.frames > int64_t(kWholeSoundSeconds) * scan.rate) {
    // Long: every link's headers are read now; the audio is decoded as it plays.
    for (size_t k = 1; k < pages->link_ends.size(); ++k)
      if (!pass.OpenLink(k, &why)) return Fail(name, why);
    sound->pages = std::move(pages);
    sound->frames = scan.frames;
    g_failure_reason.clear();
    return sound;
  }
  // Short: decode it all now. Its claimed length bounds what this takes.
  std::vector<int16_t>& pcm = sound->pcm;
  const int ch = scan.channels;
  pcm.reserve(size_t((scan.frames * kMixRate / scan.rate + kStepFrames) * ch));
  std::vector<int16_t> step(size_t(kStepFrames) * ch);
  for (long got; (got = pass.Read(step.data(), kStepFrames, &why)) != 0;) {
    if (got < 0) return Fail(name, "damaged (" + why + ")");
    pcm.insert(pcm.end(), step.begin(), step.begin() + got * ch);
  }
  if (pcm.empty()) return Fail(name, "no audio data");
  if (pcm.capacity() - pcm.size() > pcm.size() / 8) pcm.shrink_to_fit();
  sound->frames = pass.SourceFrames();
  sound->pcm_frames = int64_t(pcm.size()) / ch;
  g_failure_reason.clear();
  return sound;
} catch (const std::bad_alloc&) {
  return Fail(name, "out of memory");
}

// ---- channel bookkeeping ---------------------------------------------------------------------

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

// What the game thread lets go of under the mixer's lock, freed after it unlocks: declare one
// before the lock.
struct Released {
  std::vector<ChannelPtr> channels;
  std::vector<SoundPtr> sounds;
  std::vector<std::shared_ptr<Voice>> voices;

  void Drop(std::shared_ptr<Voice> v) {
    if (!v) return;
    v->dropped.store(true, std::memory_order_relaxed);
    voices.push_back(std::move(v));
  }
  ~Released() {
    if (voices.empty()) return;
    voices.clear();
    TheFeeder().Tidy();
  }
};

// Takes finished channels out of the mix. Called with the mutex held.
void PruneLocked(Mixer& m, Released* released) {
  auto keep = std::partition(m.active.begin(), m.active.end(),
                             [](const ChannelPtr& ch) { return ch->playing; });
  for (auto it = keep; it != m.active.end(); ++it) {
    (*it)->in_mix = false;
    released->sounds.push_back(std::move((*it)->sound));
    released->Drop(std::move((*it)->voice));
    released->channels.push_back(std::move(*it));
  }
  m.active.erase(keep, m.active.end());
}

// ---- mixing ----------------------------------------------------------------------------------

// Adds n frames of src (mono or stereo) at vol to acc (stereo float pairs).
void AddFrames(const int16_t* src, int channels, float vol, float* acc, int n) {
  if (channels == 1) {
    for (int i = 0; i < n; ++i) {
      const float v = src[i] * vol;
      acc[2 * i] += v;
      acc[2 * i + 1] += v;
    }
  } else {
    for (int i = 0; i < 2 * n; ++i) acc[i] += src[i] * vol;
  }
}

// A whole sound: adds its frames and advances the channel.
void MixWhole(Channel& ch, float* acc, int frames) {
  const Sound& s = *ch.sound;
  int done = 0;
  while (done < frames) {
    if (ch.pos >= s.pcm_frames) {
      if (!s.loop || s.pcm_frames == 0) {
        ch.playing = false;
        return;
      }
      ch.pos = 0;  // sample-exact wrap: frame 0 follows the last frame
    }
    const int n = int(std::min<int64_t>(frames - done, s.pcm_frames - ch.pos));
    AddFrames(s.pcm.data() + ch.pos * s.channels, s.channels, ch.volume, acc + 2 * done, n);
    ch.pos += n;
    done += n;
  }
  if (ch.pos >= s.pcm_frames && !s.loop) ch.playing = false;
}

// A streamed sound: adds frames from its voice's ring. Frames not decoded yet are not waited
// for: the channel is silent for the rest of the call and goes on from the same frame at the
// next.
void MixStreamed(Channel& ch, float* acc, int frames) {
  Voice& v = *ch.voice;
  int done = 0;
  while (done < frames) {
    const int64_t r = v.read.load(std::memory_order_relaxed);
    const int64_t ready = v.written.load(std::memory_order_acquire) - r;
    if (ready == 0) {
      if (v.ended.load(std::memory_order_acquire)) {
        // `ended` is stored after the last frame, so this second look sees every frame.
        if (v.written.load(std::memory_order_acquire) == r) break;
        continue;
      }
      break;
    }
    const int64_t at = r % kRingFrames;
    const int n = int(std::min<int64_t>({frames - done, ready, kRingFrames - at}));
    AddFrames(v.ring.get() + at * v.channels, v.channels, ch.volume, acc + 2 * done, n);
    v.read.store(r + n, std::memory_order_release);
    done += n;
  }
  const int64_t r = v.read.load(std::memory_order_relaxed);
  if (v.ended.load(std::memory_order_acquire)) {
    // `written` is read after `ended`, so it is final.
    if (v.written.load(std::memory_order_acquire) == r) ch.playing = false;
  } else if (v.written.load(std::memory_order_acquire) - r < kRingFrames / 2) {
    TheFeeder().Nudge();
  }
}

inline int16_t ClampToSample(float v) {
  if (!(v > -32768.0f)) return -32768;  // also catches NaN
  if (v >= 32767.0f) return 32767;
  // Round half up; the bias keeps the truncating conversion on positive values.
  return static_cast<int16_t>(static_cast<int32_t>(v + 32768.5f) - 32768);
}

// A playing streamed channel that cannot give n frames and one more and has not ended.
// Called with the mutex held.
std::shared_ptr<Voice> VoiceBehind(const Mixer& m, int n) {
  for (const ChannelPtr& ch : m.active) {
    if (!ch->playing || !ch->voice) continue;
    const Voice& v = *ch->voice;
    if (v.ended.load(std::memory_order_acquire)) continue;
    if (v.written.load(std::memory_order_acquire) - v.read.load(std::memory_order_relaxed) <= n)
      return ch->voice;
  }
  return nullptr;
}

// Until every playing streamed channel can give n frames and one more, or has ended. The one
// more lets a sound whose last frame ends the block stop in this call, as a whole one would.
// The lock is let go while waiting, so the game thread's calls never wait for the decoder.
void WaitForDecoding(Mixer& m, std::unique_lock<std::mutex>& lock, int n) {
  while (std::shared_ptr<Voice> v = VoiceBehind(m, n)) {
    const int64_t needed = v->read.load(std::memory_order_relaxed) + n;
    lock.unlock();
    TheFeeder().WaitFor(*v, needed);
    v.reset();
    lock.lock();
  }
}

void Mix(int16_t* out, int frames, bool wait) {
  if (!out || frames <= 0) return;
  constexpr int kBlock = 512;
  float acc[2 * kBlock];
  Mixer& m = TheMixer();
  std::unique_lock<std::mutex> lock(m.mutex);
  for (int start = 0; start < frames; start += kBlock) {
    const int n = std::min(kBlock, frames - start);
    if (wait) WaitForDecoding(m, lock, n);
    std::fill(acc, acc + 2 * n, 0.0f);
    for (const ChannelPtr& ch : m.active) {
      if (!ch->playing) continue;
      if (ch->voice) MixStreamed(*ch, acc, n);
      else MixWhole(*ch, acc, n);
    }
    int16_t* dst = out + 2 * start;
    for (int i = 0; i < 2 * n; ++i) dst[i] = ClampToSample(acc[i]);
  }
}

}  // namespace

// ---- sounds ----------------------------------------------------------------------------------

const std::string& SoundFailureReason() { return g_failure_reason; }

SoundPtr LoadSound(const std::string& name, bool loop) {
  StreamPtr stream = OpenRead(name);
  if (!stream) return Fail(name, DescribeOpenFailure(errno));
  const int64_t size = stream->Size();
  if (size > int64_t(kMaxFileBytes)) return Fail(name, "larger than 64 MB");
  Bytes bytes;
  try {
    bytes.resize(size_t(std::max<int64_t>(size, 0)));
    bytes.resize(stream->Read(bytes.data(), bytes.size()));
    // Whatever lies past the size it gave (a file that grew, a device) counts as well.
    uint8_t more[4096];
    while (const size_t got = stream->Read(more, sizeof more)) {
      if (bytes.size() + got > kMaxFileBytes) return Fail(name, "larger than 64 MB");
      bytes.insert(bytes.end(), more, more + got);
    }
  } catch (const std::bad_alloc&) {
    return Fail(name, "out of memory");
  }
  stream.reset();
  return LoadFromBytes(std::move(bytes), name, loop);
}

int SoundChannels(const Sound& s) { return s.channels; }
int SoundRate(const Sound& s) { return s.rate; }
int64_t SoundFrames(const Sound& s) { return s.frames; }

// ---- channels --------------------------------------------------------------------------------

ChannelPtr AllocChannel() {
  Mixer& m = TheMixer();
  Released released;
  {
    std::lock_guard<std::mutex> lock(m.mutex);
    PruneLocked(m, &released);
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
  // A streamed sound starts decoding before it joins the mix.
  std::shared_ptr<Voice> voice;
  if (sound->pages) {
    try {
      voice = std::make_shared<Voice>(*sound);
      if (!TheFeeder().Add(voice)) {
        std::fprintf(stderr, "quorvane: cannot start decoding %s; it stays silent\n",
                     sound->name.c_str());
        voice->ended = true;
      }
    } catch (const std::bad_alloc&) {
      std::fprintf(stderr, "quorvane: out of memory for %s; it stays silent\n",
                   sound->name.c_str());
      if (!voice) return;
      voice->ended = true;
    }
  }
  Mixer& m = TheMixer();
  Released released;
  std::lock_guard<std::mutex> lock(m.mutex);
  PruneLocked(m, &released);
  released.sounds.push_back(std::move(ch->sound));
  released.Drop(std::move(ch->voice));
  ch->sound = sound;
  ch->voice = std::move(voice);
  ch->pos = 0;
  ch->playing = true;
  if (!ch->in_mix) {
    ch->in_mix = true;
    m.active.push_back(ch);
  }
}

void StopChannel(const ChannelPtr& ch) {
  if (!ch) return;
  Mixer& m = TheMixer();
  Released released;
  std::lock_guard<std::mutex> lock(m.mutex);
  ch->playing = false;
  PruneLocked(m, &released);
}

bool ChannelPlaying(const ChannelPtr& ch) {
  if (!ch) return false;
  std::lock_guard<std::mutex> lock(TheMixer().mutex);
  return ch->playing;
}

void StopAllChannels() {
  Mixer& m = TheMixer();
  Released released;
  std::lock_guard<std::mutex> lock(m.mutex);
  for (const ChannelPtr& ch : m.active) ch->playing = false;
  PruneLocked(m, &released);
}

// ---- the mixer -------------------------------------------------------------------------------

void MixAudio(int16_t* out, int frames) { Mix(out, frames, true); }

void MixAudioForDevice(int16_t* out, int frames) { Mix(out, frames, false); }

void StopDecoderThread() { TheFeeder().Stop(); }

}  // namespace plat
