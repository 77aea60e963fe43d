#include <cerrno>
#include <cstdio>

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


void UseDefaultSettings() {
  Shell.MusicVolumeInFile = kDefaultMusicVolume;
  Shell.FxVolumeInFile = kDefaultFxVolume;
  Shell.Fullscreen = "no";
  Shell.CurrentPlayer = 0;
}

}  // namespace

void GameShell::LoadSettings() {
  plat::StreamPtr in = plat::OpenRead(kSettingsFile);
  const int openError = in ? 0 : errno;
  if (in) {
    Shell.MusicVolumeInFile = plat::TextToInt(plat::ReadLine(*in));
    Shell.FxVolumeInFile = plat::TextToInt(plat::ReadLine(*in));
    Shell.Fullscreen = plat::ReadLine(*in);
    Shell.CurrentPlayer = plat::TextToInt(plat::ReadLine(*in));
    in->Close();
  }
  if (!in && openError == ENOENT) {
    std::fprintf(stderr, "quorvane: %s not found; using the default settings\n", kSettingsFile);
    UseDefaultSettings();
  } else if (!in || in->Error()) {
    // Nothing half read is used, and the file is not written over in this run.
    UseDefaultSettings();
    ReportUnreadable(kSettingsFile, in ? in->Error() : openError, "THE SETTINGS",
                     "the default settings are used");
  }
  // A volume beyond 0..10 from a hand-edited file would play clipped, or stuck where the
  // options screen cannot reach it: the game uses it brought into range.
  Shell.MusicVolume = VolumeInRange(float(Shell.MusicVolumeInFile));
  Shell.FxVolume = VolumeInRange(float(Shell.FxVolumeInFile));
}

void GameShell::SaveSettings() {
  plat::StreamPtr out = plat::OpenWrite(kSettingsFile);
  if (!out) return ReportWriteFailure(kSettingsFile, errno, "THE SETTINGS");
  Shell.MusicVolumeInFile = VolumeForFile(Shell.MusicVolume, Shell.MusicVolumeInFile);
  Shell.FxVolumeInFile = VolumeForFile(Shell.FxVolume, Shell.FxVolumeInFile);
  plat::WriteLine(*out, plat::IntToText(Shell.MusicVolumeInFile));
  plat::WriteLine(*out, plat::IntToText(Shell.FxVolumeInFile));
  plat::WriteLine(*out, Shell.Fullscreen);
  plat::WriteLine(*out, plat::IntToText(Shell.CurrentPlayer));
  if (!out->Close()) ReportWriteFailure(kSettingsFile, out->Error(), "THE SETTINGS");
}
