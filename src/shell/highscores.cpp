#include "platform/files.h"
#include "shell/shell.h"

void GameShell::LoadHighscores() {
  const bool read = ReadPlayerFile(
      kHighscoreFile,
      [](plat::Stream& in) {
        for (int i = 0; i < kHighscoreCount; ++i) {
          Shell.HighscoreScores[i] = plat::TextToInt(plat::ReadLine(in));
          Shell.HighscoreNames[i] = plat::ReadLine(in);
        }
      },
      "THE HIGHSCORES", "starting with the default table", "the default table is shown");
  if (!read) ResetHighscores();
}

void GameShell::SaveHighscores() {
  const bool written = WritePlayerFile(
      kHighscoreFile,
      [](plat::Stream& out) {
        for (int i = 0; i < kHighscoreCount; ++i) {
          plat::WriteLine(out, plat::IntToText(Shell.HighscoreScores[i]));
          plat::WriteLine(out, Shell.HighscoreNames[i]);
        }
      },
      "THE HIGHSCORES");
  if (written) Shell.HighscoresUnsaved = false;
}

void GameShell::ResetHighscores() {
  for (int i = 0; i < kHighscoreCount; ++i) {
    Shell.HighscoreScores[i] = 10000 - 1000 * i;
    Shell.HighscoreNames[i] = "RADIVUZERURA";
  }
}

void GameShell::InsertHighscore(int32_t score, const Text& name) {
  // Every SAVE+EXIT offers the game's score again: a result already listed under the same
  // name is not listed twice.
  bool listed = false;
  for (int i = 0; i < kHighscoreCount; ++i)
    listed = listed || (Shell.HighscoreScores[i] == score && Shell.HighscoreNames[i] == name);
  // Strictly lower only: an equal score goes below the one already there.
  int place = -1;
  for (int i = kHighscoreCount - 1; !listed && i >= 0; --i)
    if (Shell.HighscoreScores[i] < score) place = i;
  if (place >= 0) {
    for (int i = kHighscoreCount - 2; i >= place; --i) {
      Shell.HighscoreScores[i + 1] = Shell.HighscoreScores[i];
      Shell.HighscoreNames[i + 1] = Shell.HighscoreNames[i];
    }
    Shell.HighscoreScores[place] = score;
    Shell.HighscoreNames[place] = name;
    Shell.HighscoresUnsaved = true;
  }
  // An entry whose write failed before goes to the file with this offer, placing or not.
  if (Shell.HighscoresUnsaved) SaveHighscores();
}
