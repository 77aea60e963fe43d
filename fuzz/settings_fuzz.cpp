// The settings file from any bytes, loaded, saved and loaded again.
#include <tuple>

#include "fuzz_support.h"
#include "game_support.h"
#include "shell/shell.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResetGame();
  GameShell shell;
  fuzz::CheckRoundTrip(
      kSettingsFile, data, size, [&] { shell.LoadSettings(); }, [&] { shell.SaveSettings(); },
      [] {
        return std::make_tuple(Shell.MusicVolume, Shell.FxVolume, Shell.Fullscreen,
                               Shell.CurrentPlayer);
      });
  return 0;
}
