#include <cerrno>
#include <cstdio>

#include "platform/files.h"
#include "shell/shell.h"

namespace {
// Used when the settings file is missing: sound on, a window, no player yet.
constexpr float kDefaultMusicVolume = 7;
constexpr float kDefaultFxVolume = 8;
}  // namespace

void GameShell::LoadSettings() {
  plat::StreamPtr in = plat::OpenRead(kSettingsFile);
  if (!in) {
    std::fprintf(stderr, "quorvane: %s %s; using the default settings\n", kSettingsFile,
                 plat::DescribeOpenFailure(errno).c_str());
    Shell.MusicVolume = kDefaultMusicVolume;
    Shell.FxVolume = kDefaultFxVolume;
    Shell.Fullscreen = "no";
    Shell.CurrentPlayer = 0;
    return;
  }
  Shell.MusicVolume = float(plat::TextToInt(plat::ReadLine(*in)));
  Shell.FxVolume = float(plat::TextToInt(plat::ReadLine(*in)));
  Shell.Fullscreen = plat::ReadLine(*in);
  Shell.CurrentPlayer = plat::TextToInt(plat::ReadLine(*in));
  in->Close();
}

void GameShell::SaveSettings() {
  plat::StreamPtr out = plat::OpenWrite(kSettingsFile);
  if (!out) {
    std::fprintf(stderr, "quorvane: cannot write %s; the settings are kept for this run only\n",
                 kSettingsFile);
    return;
  }
  plat::WriteLine(*out, plat::IntToText((long long)Shell.MusicVolume));
  plat::WriteLine(*out, plat::IntToText((long long)Shell.FxVolume));
  plat::WriteLine(*out, Shell.Fullscreen);
  plat::WriteLine(*out, plat::IntToText(Shell.CurrentPlayer));
  out->Close();
}
