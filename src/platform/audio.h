// Sounds, channels and the mixer.
//
//   plat::SoundPtr music = plat::LoadSound("incbin::data/sounds/music.ogg", true);
//   plat::ChannelPtr ch = plat::AllocChannel();
//   plat::SetChannelVolume(ch, 0.7f);   // 1 = the sound's own level; not clamped
//   plat::PlaySound(music, ch);         // stops what ch played, starts from the beginning
//
// Output is 44,100 Hz stereo 16-bit. The backend's audio thread calls MixAudio; without a
// device nothing calls it and every call above still succeeds.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace plat {

constexpr int kMixRate = 44100;

struct Sound;
using SoundPtr = std::shared_ptr<Sound>;
struct Channel;
using ChannelPtr = std::shared_ptr<Channel>;

// Null when the stream cannot be opened or decoded; SoundFailureReason() then says why.
// Mono and stereo only. A damaged or cut-short file gives null: no half sound, no click.
SoundPtr LoadSound(const std::string& name, bool loop);
const std::string& SoundFailureReason();
int SoundChannels(const Sound& s);
int SoundRate(const Sound& s);
int64_t SoundFrames(const Sound& s);  // length in sample frames

// A channel whose last reference the game drops keeps playing until its sound ends (a
// looping sound: until StopAllChannels), so effects can be fired and forgotten.
ChannelPtr AllocChannel();
void SetChannelVolume(const ChannelPtr& ch, float volume);
// Null sound or channel: nothing happens.
void PlaySound(const SoundPtr& sound, const ChannelPtr& ch);
void StopChannel(const ChannelPtr& ch);
bool ChannelPlaying(const ChannelPtr& ch);

// Fills frames stereo frames (2 * frames samples) with the mix of every playing channel.
// Safe to call from the audio thread while the game thread uses the calls above.
void MixAudio(int16_t* out, int frames);
// Stops every channel (program end, tests).
void StopAllChannels();

}  // namespace plat
