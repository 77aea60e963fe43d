#include "builtin_files.h"
#include "game/game.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/random.h"

namespace {

bool SaveIsUntouched() {
  return Game.Place == 1 && Game.PicturesLeft == PictureCount && Game.PlayingTime == 0 &&
         Game.Score == 0;
}

void StartFreshAdventure(PuzzleGame& game) {
  game.StartNewGame();
  game.ShowIntro();
  game.ShowMapTravel();
}

void StartOrResumeGame(PuzzleGame& game, GameShell& shell) {
  if (Shell.CurrentPlayer == 0) {
    Shell.CurrentPlayer = game.RunPlayerMenu(0);
    shell.SaveSettings();
    // The menu has made a new player, unless all six slots were taken and the player picked
    // one of them: then that player's own save goes on, never a new game over it.
    if (plat::IsFile(SaveGamePath(Shell.CurrentPlayer))) game.LoadGame(Shell.CurrentPlayer);
  }
  if (SaveIsUntouched()) {
    StartFreshAdventure(game);
  } else if (shell.AskNewOrContinue() == "newgame") {
    PlayEffect(kFxKlick);
    StartFreshAdventure(game);
  } else {
    PlayEffect(kFxKlick);
    game.ContinueGame();
  }
}

void Play(PuzzleGame& game) {
  for (;;) {
    do {
      game.RunAlbumScreen();
    } while (Game.GameState != "playpicture" && Game.GameState != "save+exit" &&
             Game.GameState != "gameover");
    if (Game.GameState == "playpicture") game.PlayPicture();
    if (Game.GameState == "gameover" || Game.GameState == "save+exit") return;
  }
}

}  // namespace

void RunGame() {
  RegisterBuiltinFiles();
  InitShellModule();
  CreateGameTables();
  plat::SeedRnd(plat::Millisecs());
  static GameShell shell;
  ShellInstance = &shell;
  Shell.WindowTitle = "Quorvane";
  shell.LoadButtons();
  shell.LoadSettings();
  shell.LoadHighscores();
  shell.PlayMusic("incbin::data/sounds/music.ogg");
  shell.OpenGraphics();
  shell.UseGameFont();
  shell.ShowSplash();
  static PuzzleGame game;
  GameInstance = &game;
  game.LoadGameData();
  game.LoadSoundEffects();
  plat::ShowPointer();

  for (;;) {
    game.RunTitleScreen();
    if (Game.GameState == "highscores") {
      game.ShowHighscores();
    } else if (Game.GameState == "options") {
      game.RunOptionsScreen();
    } else if (Game.GameState == "play game") {
      StartOrResumeGame(game, shell);
      if (Game.GameState == "play game") {
        Play(game);
        if (Game.GameState == "gameover" && Game.PicturesLeft == 0) game.ShowEnding();
        game.SaveGame(Shell.CurrentPlayer);
        shell.InsertHighscore(Game.Score, Game.PlayerName);
      }
    }
    if (Game.GameState == "exit") shell.QuitGame();
  }
}
