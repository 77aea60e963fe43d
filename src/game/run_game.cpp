#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "builtin_files.h"
#include "game/game.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/platform.h"
#include "platform/random.h"

namespace {

constexpr char kDataFolder[] = "data";
constexpr char kLockFile[] = "data/quorvane.lock";

std::string FileName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

bool SaveIsUntouched() {
  return Game.Place == 1 && Game.PicturesLeft == PictureCount && Game.PlayingTime == 0 &&
         Game.Score == 0;
}

void StartFreshAdventure(PuzzleGame& game) {
  game.StartNewGame();
  game.ShowIntro();
  game.ShowMapTravel();
}

// Back to the title instead of playing: the chosen player's save cannot be read, so a game
// played now could never be saved over it (a notice has said so).
void GoBackToTitle() { Game.GameState = "wait"; }

void StartOrResumeGame(PuzzleGame& game, GameShell& shell) {
  if (!PlayerChosen()) {
    Shell.CurrentPlayer = game.RunPlayerMenu(0);
    shell.SaveSettings();
    // The menu has made a new player, unless all six slots were taken and the player picked
    // one of them: then that player's own save goes on, never a new game over it.
    if (plat::IsFile(SaveGamePath(Shell.CurrentPlayer))) game.LoadGame(Shell.CurrentPlayer);
    if (!PlayerChosen()) return GoBackToTitle();
  }
  if (SaveIsUntouched()) {
    StartFreshAdventure(game);
  } else if (shell.AskNewOrContinue() == "newgame") {
    PlayEffect(kFxKlick);
    StartFreshAdventure(game);
  } else {
    PlayEffect(kFxKlick);
    game.ContinueGame();
    // Read again, and unreadable now (a failing disk): nothing of it can be played.
    if (!PlayerChosen()) GoBackToTitle();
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

// One copy of the game at a time on data/: two would each write the highscores and the saves
// from their own memory over the other's. Holding the lock, nothing else is writing there, so
// what a cut-short write left behind can go.
void ClaimDataFolder() {
  switch (plat::TakeLock(kLockFile)) {
    case plat::LockResult::kTaken:
      break;
    case plat::LockResult::kHeldElsewhere:
      plat::RuntimeError("another copy of the game is using data/");
    case plat::LockResult::kUnavailable:
      // No folder to lock, or none that can be written: nothing to lose by going on.
      std::fprintf(stderr, "quorvane: %s cannot be locked (%s); going on without it\n", kLockFile,
                   std::strerror(errno));
      return;
  }
  std::vector<std::string> names;
  for (const char* path : {kSettingsFile, kHighscoreFile}) names.push_back(FileName(path));
  for (int32_t slot = 1; slot <= PlayerSlotCount; ++slot)
    names.push_back(FileName(SaveGamePath(slot)));
  plat::RemoveLeftoverTemporaries(kDataFolder, names);
}

}  // namespace

void RunGame() {
  RegisterBuiltinFiles();
  ClaimDataFolder();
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
    if (Game.GameState == "exit") {
      game.SaveUnsavedProgress();
      shell.QuitGame();
    }
  }
}
