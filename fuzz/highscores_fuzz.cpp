// The highscore file from any bytes, loaded, saved and loaded again.
#include <utility>

#include "fuzz_support.h"
#include "game_support.h"
#include "shell/shell.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResetGame();
  GameShell shell;
  fuzz::CheckRoundTrip(
      kHighscoreFile, data, size, [&] { shell.LoadHighscores(); },
      [&] { shell.SaveHighscores(); },
      [] { return std::make_pair(Shell.HighscoreScores, Shell.HighscoreNames); });
  return 0;
}
