#include <cerrno>
#include <cstdio>

#include "platform/files.h"
#include "shell/shell.h"

void GameShell::LoadHighscores() {
  plat::StreamPtr in = plat::OpenRead(kHighscoreFile);
  if (!in) {
    std::fprintf(stderr, "quorvane: %s %s; starting with the default table\n", kHighscoreFile,
                 plat::DescribeOpenFailure(errno).c_str());
    ResetHighscores();
    return;
  }
  for (int i = 0; i < kHighscoreCount; ++i) {
    Shell.HighscoreScores[i] = plat::TextToInt(plat::ReadLine(*in));
    Shell.HighscoreNames[i] = plat::ReadLine(*in);
  }
  in->Close();
}

void GameShell::SaveHighscores() {
  plat::StreamPtr out = plat::OpenWrite(kHighscoreFile);
  if (!out) {
    std::fprintf(stderr, "quorvane: cannot write %s\n", kHighscoreFile);
    return;
  }
  for (int i = 0; i < kHighscoreCount; ++i) {
    plat::WriteLine(*out, plat::IntToText(Shell.HighscoreScores[i]));
    plat::WriteLine(*out, Shell.HighscoreNames[i]);
  }
  out->Close();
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
  for (int i = 0; i < kHighscoreCount; ++i)
    if (Shell.HighscoreScores[i] == score && Shell.HighscoreNames[i] == name) return;
  // Strictly lower only: an equal score goes below the one already there.
  int place = -1;
  for (int i = kHighscoreCount - 1; i >= 0; --i)
    if (Shell.HighscoreScores[i] < score) place = i;
  if (place < 0) return;
  for (int i = kHighscoreCount - 2; i >= place; --i) {
    Shell.HighscoreScores[i + 1] = Shell.HighscoreScores[i];
    Shell.HighscoreNames[i + 1] = Shell.HighscoreNames[i];
  }
  Shell.HighscoreScores[place] = score;
  Shell.HighscoreNames[place] = name;
  SaveHighscores();
}
