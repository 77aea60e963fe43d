/*
 * Loads one sound and one channel per effect number, then plays each effect only on its own
 * channel at the effects volume, so playing an effect again restarts it rather than overlapping
 * it.
 */
#include "game/game.h"

namespace {
const char* const kEffectFiles[ChannelCount] = {
    "incbin::data/sounds/gameover.ogg",   "incbin::data/sounds/geschafft.ogg",
    "incbin::data/sounds/klick.ogg",      "incbin::data/sounds/right.ogg",
    "incbin::data/sounds/wrong.ogg",      "incbin::data/sounds/switchpage.ogg",
    "incbin::data/sounds/timewarning.ogg", "incbin::data/sounds/usehint.ogg",
    "incbin::data/sounds/step.ogg",       "incbin::data/sounds/klingel.ogg",
};
}  // namespace

void PuzzleGame::LoadSoundEffects() {
  for (int k = 0; k < ChannelCount; ++k) {
    // Effects never loop; a file that fails to load leaves a null sound, which PlaySound ignores.
    Game.Sounds[k] = plat::LoadSound(kEffectFiles[k], false);
    Game.Channels[k] = plat::AllocChannel();
  }
  ApplyEffectsVolume();
}

void ApplyEffectsVolume() {
  for (int i = 0; i < ChannelCount; ++i)
    plat::SetChannelVolume(Game.Channels[i], ChannelVolume(Shell.FxVolume));
}

void PlayEffect(int k) {
  // Out-of-range effect numbers are ignored, and so is any call while Game.Sounds does not hold
  // one sound per channel.
  if (k < 0 || k >= ChannelCount || Game.Sounds.size() != size_t(ChannelCount)) return;
  plat::PlaySound(Game.Sounds[k], Game.Channels[k]);
}
