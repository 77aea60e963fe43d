// The title screen: the main menu, with the current player's last score, the best score and the
// way to change player.
#include <cstdio>

#include "game/game.h"
#include "platform/canvas.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/image.h"
#include "platform/input.h"

namespace {

struct TitleButton {
  float x1, y1, x2, y2;
  const char* label;
  float size;
  const char* row;
  const char* state;
};
constexpr TitleButton kButtons[] = {
    {300, 380, 500, 450, "PLAY GAME", 48, "playgame", "play game"},
    {320, 465, 480, 510, "OPTIONS", 32, "options", "options"},
    {120, 465, 280, 510, "HIGHSCORES", 32, "highscores", "highscores"},
    {520, 465, 680, 510, "EXIT", 32, "exit", "exit"},
};

void DrawBlack(GameShell& shell, int x, int y, const Text& text) {
  shell.DrawTextScaled("c", x, y, text, 32, 0, 0, 0, 0, 0, 0, 0);
}

}  // namespace

void PuzzleGame::RunTitleScreen() {
  GameShell& shell = *ShellInstance;
  plat::ImagePtr title = plat::LoadImage("incbin::data/screens/titlescreen.png");
  plat::ImagePtr logo = LoadDiskPicture(kLogoFile, "the title goes without the logo");
  plat::FlushMouse();
  // A hand-edited settings file may name a slot that cannot exist: treat it as no player yet.
  if (Shell.CurrentPlayer < 0 || Shell.CurrentPlayer > PlayerSlotCount) Shell.CurrentPlayer = 0;
  // So is a slot whose save has gone: no greeting for a nameless player, and PLAY GAME asks
  // for a name as on a first start, in a free slot. (A first save that failed to write has no
  // file yet, but its player is in play.)
  if (Shell.CurrentPlayer != 0 && Shell.CurrentPlayer != Game.UnsavedSlot &&
      !plat::IsFile(SaveGamePath(Shell.CurrentPlayer))) {
    std::fprintf(stderr, "quorvane: %s not found; no player is chosen\n",
                 SaveGamePath(Shell.CurrentPlayer).c_str());
    Shell.CurrentPlayer = 0;
  }
  if (Shell.CurrentPlayer != 0) LoadGame(Shell.CurrentPlayer);

  do {
    plat::Cls();
    if (title) plat::DrawImage(*title, 0, 0);
    if (logo) plat::DrawImage(*logo, 580, 500);
    DrawBlack(shell, 100, 45, "LAST SCORE");
    DrawBlack(shell, 100, 75, plat::IntToText(Game.Score));
    DrawBlack(shell, 700, 45, "HIGH SCORE");
    DrawBlack(shell, 700, 75,
              plat::IntToText(Shell.HighscoreScores.empty() ? 0 : Shell.HighscoreScores[0]));

    shell.FindHoveredButton("title");
    const int clicks = plat::MouseHit(plat::kMouseLeft);
    const Text clicked = clicks > 0 ? shell.FindClickedButton("title") : Text();
    Game.GameState = "wait";

    if (PlayerChosen()) {
      shell.DrawTextScaled("c", 400, 40, "Welcome " + Game.PlayerName + "!", 32, 220, 200, 100,
                           0, 0, 0, 1);
      const Text change = "If you are not " + Game.PlayerName + ", click here to change player.";
      shell.DrawTextScaled("c", 400, 75, change, 24, 220, 200, 100, 0, 0, 0, 1);
      if (Shell.HoveredButton == "changeplayer")
        shell.DrawTextScaled("c", 400, 75, change, 24, 140, 100, 0, 0, 0, 0, 1);
      if (clicked == "changeplayer") {
        PlayEffect(kFxKlick);
        Shell.CurrentPlayer = RunNestedScreen([&] { return RunPlayerMenu(Shell.CurrentPlayer); });
        shell.SaveSettings();
        LoadGame(Shell.CurrentPlayer);
      }
    }

    for (const TitleButton& button : kButtons) {
      const bool lit = Shell.HoveredButton == button.row;
      shell.DrawButton(button.x1, button.y1, button.x2, button.y2, button.label, button.size, 70,
                       50, 0, lit ? 1 : 0);
      if (clicked == button.row) {
        PlayEffect(kFxKlick);
        Game.GameState = button.state;
      }
    }
    if (plat::AppTerminate() || plat::KeyHit(plat::kKeyEscape) > 0) Game.GameState = "exit";
    DrawNotices();
    plat::Flip();
  } while (Game.GameState == "wait");
}
