#include "platform/files.h"
#include "shell/shell.h"

namespace {
// Used when the settings file is missing: sound on, a window, no player yet.
constexpr int32_t kDefaultMusicVolume = 7;
constexpr int32_t kDefaultFxVolume = 8;
constexpr float kVolumeMax = 10;
}  // namespace

float VolumeInRange(float volume) {
  if (!(volume > 0)) return 0;  // NaN too
  return volume < kVolumeMax ? volume : kVolumeMax;
}

float ChannelVolume(float volume) { return VolumeInRange(volume) / kVolumeMax; }

namespace {

// What the file gets for a volume: the value it already holds while the volume is still the
// one brought in from it, so that a hand-edited value stays as it is until the player sets
// another; otherwise the volume in whole steps.
int32_t VolumeForFile(float volume, int32_t inFile) {
  const float inRange = VolumeInRange(volume);
  if (inRange == VolumeInRange(float(inFile))) return inFile;
  return int32_t(inRange);  // 0..10: truncated toward zero, never out of range
}

// Also what a settings file that cannot be read gives: nothing half read is used.
void UseDefaultSettings() {
  Shell.MusicVolumeInFile = kDefaultMusicVolume;
  Shell.FxVolumeInFile = kDefaultFxVolume;
  Shell.Fullscreen = "no";
  Shell.CurrentPlayer = 0;
}

}  // namespace

void GameShell::LoadSettings() {
  const bool read = ReadPlayerFile(
      kSettingsFile,
      [](plat::Stream& in) {
        Shell.MusicVolumeInFile = plat::TextToInt(plat::ReadLine(in));
        Shell.FxVolumeInFile = plat::TextToInt(plat::ReadLine(in));
        Shell.Fullscreen = plat::ReadLine(in);
        Shell.CurrentPlayer = plat::TextToInt(plat::ReadLine(in));
      },
      "THE SETTINGS", "using the default settings", "the default settings are used");
  if (!read) UseDefaultSettings();
  // A volume beyond 0..10 from a hand-edited file would play clipped, or stuck where the
  // options screen cannot reach it: the game uses it brought into range.
  Shell.MusicVolume = VolumeInRange(float(Shell.MusicVolumeInFile));
  Shell.FxVolume = VolumeInRange(float(Shell.FxVolumeInFile));
}

void GameShell::SaveSettings() {
  Shell.SettingsUnsaved = !WritePlayerFile(
      kSettingsFile,
      [](plat::Stream& out) {
        Shell.MusicVolumeInFile = VolumeForFile(Shell.MusicVolume, Shell.MusicVolumeInFile);
        Shell.FxVolumeInFile = VolumeForFile(Shell.FxVolume, Shell.FxVolumeInFile);
        plat::WriteLine(out, plat::IntToText(Shell.MusicVolumeInFile));
        plat::WriteLine(out, plat::IntToText(Shell.FxVolumeInFile));
        plat::WriteLine(out, Shell.Fullscreen);
        plat::WriteLine(out, plat::IntToText(Shell.CurrentPlayer));
      },
      "THE SETTINGS");
}
