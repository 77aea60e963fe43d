#include <algorithm>
#include <cstdint>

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

// A sum in 64 bits brought back into the 32 bits of a record field: a value from a hand-edited
// save may stand next to the end of the range, and the sum then stops at the end.
int32_t Saturated(int64_t value) {
  return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

void PuzzleGame::LoadGame(int32_t slot) {
  if (slot != 0 && slot == Game.UnsavedSlot) return;  // what is in play is newer than the file
  Game.UnsavedSlot = 0;  // the record is replaced
  const Text path = SaveGamePath(slot);
  const bool read = ReadPlayerFile(
      path,
      [](plat::Stream& in) {
        Game.Score = plat::TextToInt(plat::ReadLine(in));
        Game.Place = plat::TextToInt(plat::ReadLine(in));
        Game.TimeLeft = plat::TextToInt(plat::ReadLine(in));
        Game.PicturesLeft = plat::TextToInt(plat::ReadLine(in));
        Game.HintsLeft = plat::TextToInt(plat::ReadLine(in));
        Game.PlayingTime = plat::TextToInt(plat::ReadLine(in));
        Game.PlayerName = plat::ReadLine(in);
        for (int i = 0; i < PictureCount; ++i) {
          Game.ItemsLeft[i] = plat::TextToInt(plat::ReadLine(in));
          for (int j = 0; j < ItemsPerPicture; ++j)
            Game.ItemFound[i][j] = plat::TextToInt(plat::ReadLine(in));
        }
      },
      "THE SAVED GAME OF PLAYER " + plat::IntToText(slot),
      // Only slots that the player menu created are loaded; a file removed from outside
      // becomes a fresh game for its slot.
      "starting that player anew", "that player cannot be played in this run");
  if (read) {
    KeepPlaceInRange();
    return;
  }
  // Nothing of a save that could not be read whole is used: the record holds a fresh game
  // without a name, which is never written over the file (the files layer refuses).
  StartNewGame();
  Game.PlayerName.clear();
}

bool SaveUnreadable(int32_t slot) { return plat::FileUnreadable(SaveGamePath(slot)); }

bool PlayerChosen() { return Shell.CurrentPlayer != 0 && !SaveUnreadable(Shell.CurrentPlayer); }

void PuzzleGame::SaveGame(int32_t slot) {
  const bool written = WritePlayerFile(
      SaveGamePath(slot),
      [](plat::Stream& out) {
        plat::WriteLine(out, plat::IntToText(Game.Score));
        plat::WriteLine(out, plat::IntToText(Game.Place));
        plat::WriteLine(out, plat::IntToText(Game.TimeLeft));
        plat::WriteLine(out, plat::IntToText(Game.PicturesLeft));
        plat::WriteLine(out, plat::IntToText(Game.HintsLeft));
        plat::WriteLine(out, plat::IntToText(Game.PlayingTime));
        plat::WriteLine(out, Game.PlayerName);
        for (int i = 0; i < PictureCount; ++i) {
          plat::WriteLine(out, plat::IntToText(Game.ItemsLeft[i]));
          for (int j = 0; j < ItemsPerPicture; ++j)
            plat::WriteLine(out, plat::IntToText(Game.ItemFound[i][j]));
        }
      },
      "YOUR PROGRESS");
  if (!written) Game.UnsavedSlot = slot;
  else if (slot == Game.UnsavedSlot) Game.UnsavedSlot = 0;
}

void PuzzleGame::SaveUnsavedProgress() {
  if (Game.UnsavedSlot != 0) SaveGame(Game.UnsavedSlot);
}

void PuzzleGame::StartNewGame() {
  Game.UnsavedSlot = 0;  // a new game replaces what was in play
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

void CountFoundItem(int32_t picture, int item) {
  Game.Score = Saturated(int64_t(Game.Score) + kPointsPerItem);
  Game.ItemFound[picture][item] = 1;
  Game.ItemsLeft[picture] = Saturated(int64_t(Game.ItemsLeft[picture]) - 1);
}

void CountWrongClick() {
  Game.TimeLeft = std::max<int32_t>(Saturated(int64_t(Game.TimeLeft) - kWrongClickSeconds), 1);
}

void CountClockSecond() {
  // A place clock that had already run out when the picture opened stops at 0.
  Game.TimeLeft = Game.TimeLeft > 0 ? Game.TimeLeft - 1 : 0;
  AddPlayingTime(1);
}

void CountHintUsed() {
  if (Game.HintsLeft > 0) --Game.HintsLeft;
}

void CountSolvedPicture() { Game.PicturesLeft = Saturated(int64_t(Game.PicturesLeft) - 1); }

void GiveBackPieces(int32_t picture) {
  const int64_t found = ItemsPerPicture - int64_t(Game.ItemsLeft[picture]);
  Game.Score = Saturated(int64_t(Game.Score) - kPointsPerItem * found);
  Game.ItemsLeft[picture] = ItemsPerPicture;
  Game.ItemFound[picture].fill(0);
}

void AddPlayingTime(int64_t seconds) {
  Game.PlayingTime = Saturated(int64_t(Game.PlayingTime) + seconds);
}

void PayHintBonus() {
  Game.Score = Saturated(int64_t(Game.Score) + kPointsPerHintLeft * int64_t(Game.HintsLeft));
  Game.HintsLeft = 0;
}

void PayTimeBonus() {
  Game.Score = Saturated(int64_t(Game.Score) + int64_t(Game.TimeLeft));
  Game.TimeLeft = 0;
}
