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

}  // namespace

void GameShell::LoadSettings() {
  plat::StreamPtr in = plat::OpenRead(kSettingsFile);
  if (!in) {
    std::fprintf(stderr, "quorvane: %s %s; using the default settings\n", kSettingsFile,
                 plat::DescribeOpenFailure(errno).c_str());
    Shell.MusicVolumeInFile = kDefaultMusicVolume;
    Shell.FxVolumeInFile = kDefaultFxVolume;
    Shell.Fullscreen = "no";
    Shell.CurrentPlayer = 0;
  } else {
    Shell.MusicVolumeInFile = plat::TextToInt(plat::ReadLine(*in));
    Shell.FxVolumeInFile = plat::TextToInt(plat::ReadLine(*in));
    Shell.Fullscreen = plat::ReadLine(*in);
    Shell.CurrentPlayer = plat::TextToInt(plat::ReadLine(*in));
    in->Close();
  }
  // A volume beyond 0..10 from a hand-edited file would play clipped, or stuck where the
  // options screen cannot reach it: the game uses it brought into range.
  Shell.MusicVolume = VolumeInRange(float(Shell.MusicVolumeInFile));
  Shell.FxVolume = VolumeInRange(float(Shell.FxVolumeInFile));
}

void GameShell::SaveSettings() {
  plat::StreamPtr out = plat::OpenWrite(kSettingsFile);
  if (!out) {
    std::fprintf(stderr, "quorvane: cannot write %s; the settings are kept for this run only\n",
                 kSettingsFile);
    return;
  }
  Shell.MusicVolumeInFile = VolumeForFile(Shell.MusicVolume, Shell.MusicVolumeInFile);
  Shell.FxVolumeInFile = VolumeForFile(Shell.FxVolume, Shell.FxVolumeInFile);
  plat::WriteLine(*out, plat::IntToText(Shell.MusicVolumeInFile));
  plat::WriteLine(*out, plat::IntToText(Shell.FxVolumeInFile));
  plat::WriteLine(*out, Shell.Fullscreen);
  plat::WriteLine(*out, plat::IntToText(Shell.CurrentPlayer));
  out->Close();
}
