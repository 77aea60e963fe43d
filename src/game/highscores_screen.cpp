// The highscore list: drawn once, then held without redrawing until a click, the close box or
// Esc.
#include "game/game.h"
#include "platform/canvas.h"
#include "platform/display.h"
#include "platform/input.h"

void PuzzleGame::ShowHighscores() {
  GameShell& shell = *ShellInstance;
  plat::FlushMouse();  // a click made before the list opened does not close it
  ClearToBackground();
  shell.DrawTextScaled("c", 400, 30, "HIGHSCORES", 48, 0, 0, 0, 0, 0, 0, 0);
  for (int i = 0; i < kHighscoreCount; ++i) {
    int y = 100 + 40 * i;
    Text score = size_t(i) < Shell.HighscoreScores.size()
                     ? plat::IntToText(Shell.HighscoreScores[i])
                     : plat::IntToText(0);
    Text name = size_t(i) < Shell.HighscoreNames.size() ? Shell.HighscoreNames[i] : Text();
    shell.DrawTextScaled("0", 250, y, plat::IntToText(i + 1) + ")", 32, 140, 100, 0, 0, 0, 0, 0);
    shell.DrawTextScaled("0", 300, y, score, 32, 140, 100, 0, 0, 0, 0, 0);
    shell.DrawTextScaled("0", 400, y, name, 32, 140, 100, 0, 0, 0, 0, 0);
  }
  shell.DrawTextScaled("c", 400, 520, "CLICK TO CONTINUE", 32, 0, 0, 0, 0, 0, 0, 0);
  plat::Flip();
  // Each query pumps the window's messages, so the window stays responsive while it waits;
  // between passes it sleeps until the next message. A pass stops at the first test that
  // holds; the later inputs stay pending.
  for (;;) {
    if (plat::MouseHit(plat::kMouseLeft) > 0) break;
    if (plat::AppTerminate()) break;
    if (plat::KeyHit(plat::kKeyEscape) > 0) break;
    plat::WaitForEvents(-1);
  }
  PlayEffect(kFxKlick);
}
