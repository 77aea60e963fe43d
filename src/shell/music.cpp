#include "platform/files.h"
#include "platform/platform.h"
#include "shell/shell.h"

void GameShell::PlayMusic(const Text& name) {
  Shell.MusicSound = plat::LoadSound(name, true);
  Shell.MusicChannel = plat::AllocChannel();
  plat::SetChannelVolume(Shell.MusicChannel, ChannelVolume(Shell.MusicVolume));
  plat::PlaySound(Shell.MusicSound, Shell.MusicChannel);
}

void GameShell::QuitGame() {
  // The last chance in this run for what a failed write kept from the files (the disk may have
  // room again); a file that could not be read is never written over.
  if (Shell.SettingsUnsaved && !plat::FileUnreadable(kSettingsFile)) SaveSettings();
  if (Shell.HighscoresUnsaved && !plat::FileUnreadable(kHighscoreFile)) SaveHighscores();
  // From the playing volume to silence in steps of 25 ms: 0.2 of the 0..10 scale a step, so
  // a full volume fades over 51 steps and a silent one passes at once.
  const float volume = VolumeInRange(Shell.MusicVolume);
  const float playing = ChannelVolume(volume);
  const int steps = int(volume * 5 + 0.5f);
  for (int k = steps; k >= 0; --k) {
    plat::SetChannelVolume(Shell.MusicChannel, steps ? playing * float(k) / float(steps) : 0);
    WaitOrClick(25, 0);
  }
  plat::SetChannelVolume(Shell.MusicChannel, 0);
  plat::EndProgram(0);
}
