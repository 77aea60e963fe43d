// Sounds, channels and the mixer.
//
//   plat::SoundPtr music = plat::LoadSound("incbin::data/sounds/music.ogg", true);
//   plat::ChannelPtr ch = plat::AllocChannel();
//   plat::SetChannelVolume(ch, 0.7f);   // 1 = the sound's own level; not clamped
//   plat::PlaySound(music, ch);         // stops what ch played, starts from the beginning
//
// Output is 44,100 Hz stereo 16-bit. The backend's audio thread calls MixAudioForDevice;
// without a device nothing calls it and every call above still succeeds.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace plat {

constexpr int kMixRate = 44100;
// Longest sound accepted; a file whose pages claim more is refused before it is decoded.
constexpr int kMaxSoundSeconds = 10 * 60;
// Sounds up to this length are decoded whole when loaded; longer ones (the music) are decoded
// as they play, a little ahead of the mixer, on a thread of the audio module.
constexpr int kWholeSoundSeconds = 10;

struct Sound;
using SoundPtr = std::shared_ptr<Sound>;
struct Channel;
using ChannelPtr = std::shared_ptr<Channel>;

// Null when the stream cannot be opened, is damaged, cut short, not Ogg Vorbis, longer than
// kMaxSoundSeconds, or not mono or stereo; SoundFailureReason() then says why, and the same
// line goes to the error output. A sound is never a part of a file.
SoundPtr LoadSound(const std::string& name, bool loop);
const std::string& SoundFailureReason();
int SoundChannels(const Sound& s);
int SoundRate(const Sound& s);
int64_t SoundFrames(const Sound& s);  // length in sample frames at SoundRate

// A channel whose last reference the game drops keeps playing until its sound ends (a
// looping sound: until StopAllChannels), so effects can be fired and forgotten.
ChannelPtr AllocChannel();
void SetChannelVolume(const ChannelPtr& ch, float volume);
// Null sound or channel: nothing happens.
void PlaySound(const SoundPtr& sound, const ChannelPtr& ch);
void StopChannel(const ChannelPtr& ch);
bool ChannelPlaying(const ChannelPtr& ch);

// Fills frames stereo frames (2 * frames samples) with the mix of every playing channel.
// Safe to call from any thread while the game thread uses the calls above; those wait while a
// mix call mixes, never while it waits for the decoder.
//
// MixAudio waits for long sounds whose decoding is behind, so the same calls always give the
// same samples (headless runs and tests). MixAudioForDevice never waits: a long sound whose
// decoding is behind is silent for the rest of that call and goes on from the same frame in
// the next one.
void MixAudio(int16_t* out, int frames);
void MixAudioForDevice(int16_t* out, int frames);
// Stops every channel (program end, tests).
void StopAllChannels();
// Ends the thread that decodes long sounds and waits for it (program end, from the game
// thread, once nothing mixes any more). Long sounds still playing end where their decoding
// stopped; the next play of a long sound starts the thread again.
void StopDecoderThread();

}  // namespace plat
