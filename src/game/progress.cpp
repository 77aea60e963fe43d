#include <cstdio>

#include "game/game.h"
#include "platform/files.h"

Text SaveGamePath(int32_t slot) { return "data/savegame" + plat::IntToText(slot) + ".dat"; }

namespace {

// The last place a save can name: 21 once the twentieth place is completed.
constexpr int32_t kFinishedPlace = PlaceCount + 1;

// A hand-edited or damaged save may name a place outside the adventure; every screen forms
// picture, text and map indexes from Place, so it is brought to the nearest real one, and the
// rest of the save is kept. Only the place after the last means a finished adventure.
void KeepPlaceInRange() {
  if (Game.Place < 1) Game.Place = 1;
  if (Game.Place > kFinishedPlace) Game.Place = PlaceCount;
}

}  // namespace

void PuzzleGame::LoadGame(int32_t slot) {
  plat::StreamPtr in = plat::OpenRead(SaveGamePath(slot));
  if (!in) {
    // Only slots that the player menu created are loaded; a file removed from outside
    // becomes a fresh game for its slot.
    std::fprintf(stderr, "quorvane: %s not found; starting that player anew\n",
                 SaveGamePath(slot).c_str());
    StartNewGame();
    Game.PlayerName.clear();
    return;
  }
  Game.Score = plat::TextToInt(plat::ReadLine(*in));
  Game.Place = plat::TextToInt(plat::ReadLine(*in));
  Game.TimeLeft = plat::TextToInt(plat::ReadLine(*in));
  Game.PicturesLeft = plat::TextToInt(plat::ReadLine(*in));
  Game.HintsLeft = plat::TextToInt(plat::ReadLine(*in));
  Game.PlayingTime = plat::TextToInt(plat::ReadLine(*in));
  Game.PlayerName = plat::ReadLine(*in);
  for (int i = 0; i < PictureCount; ++i) {
    Game.ItemsLeft[i] = plat::TextToInt(plat::ReadLine(*in));
    for (int j = 0; j < ItemsPerPicture; ++j)
      Game.ItemFound[i][j] = plat::TextToInt(plat::ReadLine(*in));
  }
  in->Close();
  KeepPlaceInRange();
}

void PuzzleGame::SaveGame(int32_t slot) {
  plat::StreamPtr out = plat::OpenWrite(SaveGamePath(slot));
  if (!out) {
    std::fprintf(stderr, "quorvane: cannot write %s\n", SaveGamePath(slot).c_str());
    return;
  }
  plat::WriteLine(*out, plat::IntToText(Game.Score));
  plat::WriteLine(*out, plat::IntToText(Game.Place));
  plat::WriteLine(*out, plat::IntToText(Game.TimeLeft));
  plat::WriteLine(*out, plat::IntToText(Game.PicturesLeft));
  plat::WriteLine(*out, plat::IntToText(Game.HintsLeft));
  plat::WriteLine(*out, plat::IntToText(Game.PlayingTime));
  plat::WriteLine(*out, Game.PlayerName);
  for (int i = 0; i < PictureCount; ++i) {
    plat::WriteLine(*out, plat::IntToText(Game.ItemsLeft[i]));
    for (int j = 0; j < ItemsPerPicture; ++j)
      plat::WriteLine(*out, plat::IntToText(Game.ItemFound[i][j]));
  }
  out->Close();
}

void PuzzleGame::StartNewGame() {
  Game.Score = 0;
  Game.Place = 1;
  Game.MapProgress = 0;
  Game.TimeLeft = PlaceTimeBase;
  Game.PicturesLeft = PictureCount;
  Game.HintsLeft = 4;
  Game.PlayingTime = 0;
  for (int i = 0; i < PictureCount; ++i) {
    Game.ItemsLeft[i] = ItemsPerPicture;
    Game.ItemFound[i].fill(0);
  }
}

void PuzzleGame::ContinueGame() {
  LoadGame(Shell.CurrentPlayer);
  if (Game.TimeLeft == 0) {  // saved at a time-up: the place's clock starts again
    Game.Score = 0;
    Game.TimeLeft = PlaceTimeBase - 60 * Game.Place;
  }
}
