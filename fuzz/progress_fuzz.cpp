// The arithmetic of play over a save from any bytes: the input's first byte says how many of
// the next bytes are moves (an item found, a wrong click, a second of the clock, a hint, a
// solved picture, a pieces picture left, playing time, the two bonuses of a completed place),
// and the rest is player 1's save. Whatever numbers the save holds, no sum may leave 32 bits
// (the sanitizers stop at the first that does; without them the checks below see it wrap),
// each move must do what it says, and the record must then save and load back unchanged.
// Hundreds of inputs a second, where the whole game plays about one.
#include <algorithm>
#include <cstdint>
#include <tuple>

#include "fuzz_support.h"
#include "game/game.h"
#include "game_support.h"
#include "platform/files.h"

namespace {

enum Move { kItem, kWrongClick, kSecond, kHint, kSolved, kPiecesLeft, kPlayingTime, kHintBonus,
            kTimeBonus, kMoveCount };

auto Record() {
  return std::make_tuple(Game.Score, Game.Place, Game.TimeLeft, Game.PicturesLeft, Game.HintsLeft,
                         Game.PlayingTime, Game.PlayerName, Game.ItemsLeft, Game.ItemFound);
}

void Play(uint8_t move) {
  // A picture of the place in play, as the album would open it.
  const int32_t place = std::min<int32_t>(Game.Place, PlaceCount);
  const int32_t picture = (place - 1) * 10 + (move / kMoveCount) % 10;
  const int item = (move / kMoveCount) % ItemsPerPicture;
  const int32_t score = Game.Score, time = Game.TimeLeft, hints = Game.HintsLeft;
  const int32_t played = Game.PlayingTime, pictures = Game.PicturesLeft;
  const int32_t itemsLeft = Game.ItemsLeft[picture];
  switch (move % kMoveCount) {
    case kItem:
      if (Game.ItemFound[picture][item] != 0) return;  // a found item's zone counts nothing
      CountFoundItem(picture, item);
      FUZZ_CHECK(Game.Score >= score && Game.Score - int64_t(score) <= kPointsPerItem);
      FUZZ_CHECK(Game.ItemFound[picture][item] == 1);
      FUZZ_CHECK(Game.ItemsLeft[picture] <= itemsLeft);
      break;
    case kWrongClick:
      CountWrongClick();
      FUZZ_CHECK(Game.TimeLeft >= 1 && Game.TimeLeft <= std::max(time, 1));
      break;
    case kSecond:
      CountClockSecond();
      FUZZ_CHECK(Game.TimeLeft == (time > 0 ? time - 1 : 0));
      FUZZ_CHECK(Game.PlayingTime >= played);
      break;
    case kHint:
      CountHintUsed();
      FUZZ_CHECK(Game.HintsLeft == (hints > 0 ? hints - 1 : hints));
      break;
    case kSolved:
      CountSolvedPicture();
      FUZZ_CHECK(Game.PicturesLeft <= pictures);
      break;
    case kPiecesLeft:
      GiveBackPieces(picture);
      FUZZ_CHECK(Game.ItemsLeft[picture] == ItemsPerPicture);
      FUZZ_CHECK(itemsLeft > ItemsPerPicture ? Game.Score >= score : Game.Score <= score);
      break;
    case kPlayingTime:
      AddPlayingTime(int64_t(move) << 20);
      FUZZ_CHECK(Game.PlayingTime >= played);
      break;
    case kHintBonus:
      PayHintBonus();
      FUZZ_CHECK(Game.HintsLeft == 0);
      FUZZ_CHECK(hints >= 0 ? Game.Score >= score : Game.Score <= score);
      break;
    case kTimeBonus:
      PayTimeBonus();
      FUZZ_CHECK(Game.TimeLeft == 0);
      FUZZ_CHECK(time >= 0 ? Game.Score >= score : Game.Score <= score);
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t moves = std::min<size_t>(data[0], size - 1);
  // The platform and the shell once; the record afresh for every input.
  static const bool ready = (fuzz::ResetGame(), true);
  (void)ready;
  Game = GameData{};
  CreateGameTables();
  plat::ResetFileFailures();
  fuzz::ScratchFolder here;
  fuzz::WriteFile(SaveGamePath(1), data + 1 + moves, size - 1 - moves);
  PuzzleGame game;
  game.LoadGame(1);
  for (size_t i = 0; i < moves; ++i) Play(data[1 + i]);
  const auto played = Record();
  game.SaveGame(1);
  game.LoadGame(1);
  FUZZ_CHECK(Record() == played);
  return 0;
}
