// Ogg Vorbis loading from any bytes, also with their page checksums put right, through the
// public loading call. A file either gives a sound the mixer can play or no sound and a reason;
// playing the start of it (looping or not, by the input's length, so both kinds are tried)
// stays inside the sound.
#include <algorithm>
#include <vector>

#include "fuzz_support.h"
#include "platform/audio.h"
#include "platform/files.h"

namespace {

// The registry points into the bytes until the next input clears it; the sound holds a copy of
// its own.
std::vector<uint8_t> g_bytes;
plat::SoundPtr g_sound;

void CheckOgg(const std::vector<uint8_t>& bytes) {
  plat::StopAllChannels();
  g_sound.reset();
  plat::ClearBuiltinFiles();
  g_bytes = bytes;
  FUZZ_CHECK(plat::RegisterBuiltinFile("fuzz.ogg", g_bytes.data(), g_bytes.size()));

  g_sound = plat::LoadSound("incbin::fuzz.ogg", bytes.size() % 2 == 1);
  if (!g_sound) {
    FUZZ_CHECK(!plat::SoundFailureReason().empty());
    return;
  }
  const int channels = plat::SoundChannels(*g_sound);
  FUZZ_CHECK(channels == 1 || channels == 2);
  FUZZ_CHECK(plat::SoundRate(*g_sound) > 0);
  FUZZ_CHECK(plat::SoundFrames(*g_sound) >= 0);

  plat::ChannelPtr channel = plat::AllocChannel();
  plat::PlaySound(g_sound, channel);
  std::vector<int16_t> out(2 * 4096);
  for (int block = 0; block < 4 && plat::ChannelPlaying(channel); ++block)
    plat::MixAudio(out.data(), 4096);
  plat::StopAllChannels();
}

}  // namespace

// The bytes as they are, then with their checksums put right when that changes them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  CheckOgg(bytes);
  fuzz::FixOggPageChecksums(bytes);
  if (!std::equal(bytes.begin(), bytes.end(), data)) CheckOgg(bytes);
  return 0;
}
