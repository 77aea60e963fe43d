// A player's save file from any bytes, loaded, saved and loaded again.
#include <tuple>

#include "fuzz_support.h"
#include "game/game.h"
#include "game_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResetGame();
  PuzzleGame game;
  fuzz::CheckRoundTrip(
      SaveGamePath(1), data, size, [&] { game.LoadGame(1); }, [&] { game.SaveGame(1); },
      [] {
        return std::make_tuple(Game.Score, Game.Place, Game.TimeLeft, Game.PicturesLeft,
                               Game.HintsLeft, Game.PlayingTime, Game.PlayerName, Game.ItemsLeft,
                               Game.ItemFound);
      });
  return 0;
}
