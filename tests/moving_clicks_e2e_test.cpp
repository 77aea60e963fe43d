// A player who clicks while moving: every press is followed by a move onto something else
// before the game's next frame reads it. Each click must act where it was pressed.
#include <gtest/gtest.h>

#include <utility>

#include "game/picture_puzzle.h"
#include "game_fixture.h"

using plat::HeadlessBackend;

namespace {

struct Spot {
  int x, y;
};

// Presses at `pressed`, then the pointer moves on to `movedTo` before the next frame.
std::function<void(HeadlessBackend&)> ClickMovingOn(Spot pressed, Spot movedTo) {
  return [=](HeadlessBackend& b) {
    b.Click(pressed.x, pressed.y);
    b.MoveMouse(movedTo.x, movedTo.y);
  };
}

Spot ZoneCentre(int row) {
  return {(Shell.ButtonX1[row] + Shell.ButtonX2[row]) / 2,
          (Shell.ButtonY1[row] + Shell.ButtonY2[row]) / 2};
}

// A point on the left picture outside every item zone: a wrong click.
Spot MissOnThePicture() {
  for (int y = 90; y < 400; y += 4)
    for (int x = 20; x < 380; x += 4) {
      bool inZone = false;
      for (int r = 0; r < 2 * ItemsPerPicture; ++r)
        inZone = inZone || (Shell.ButtonX1[r] <= x && x <= Shell.ButtonX2[r] &&
                            Shell.ButtonY1[r] <= y && y <= Shell.ButtonY2[r]);
      if (!inZone) return {x, y};
    }
  ADD_FAILURE() << "no point outside the item zones";
  return {0, 0};
}

constexpr Spot kPlayGame{400, 415}, kOptions{400, 487}, kExit{600, 487};
constexpr Spot kChangePlayer{400, 90};
constexpr Spot kContinueGame{400, 230}, kNewGame{400, 330};
constexpr Spot kSaveExit{670, 570}, kPhoto0{195, 145}, kPhoto1{395, 145};
constexpr Spot kOtherPicture{600, 570};
constexpr Spot kMusicUp{690, 205}, kMusicDown{310, 205}, kOk{675, 540};
constexpr Spot kSelect{200, 545}, kRename{400, 545};

}  // namespace

class MovingClicksGameTest : public GameTest {};

TEST_F(MovingClicksGameTest, EveryClickActsWhereItWasPressed) {
  SaveChosenPlayer([] {
    Game.PlayerName = "Ann";
    Game.Score = 1000;  // a game in progress: PLAY GAME asks NEW GAME or CONTINUE GAME
    Game.TimeLeft = 777;
  });

  auto inAlbum = [](HeadlessBackend& b) {
    return InAlbum(b) && Waiting(b) && !OpenPictureSession();
  };
  auto inPicture = [](HeadlessBackend&) { return OpenPictureSession() != nullptr; };
  auto onMenuScreen = [](HeadlessBackend& b) { return Waiting(b) && OnBackground(b.lastFrame); };
  int32_t timeBeforeMiss = -1, timeAfterMiss = -1;

  EXPECT_EQ(PlayWholeGame({
                {OnTitle, ClickMovingOn(kPlayGame, kExit)},
                {OnPlayGameScreen, ClickMovingOn(kContinueGame, kNewGame)},
                {inAlbum, ClickMovingOn(kPhoto0, kSaveExit)},
                {inPicture,
                 [](HeadlessBackend& b) { ClickMovingOn(ZoneCentre(0), kOtherPicture)(b); }},
                {inPicture,
                 [&](HeadlessBackend& b) {
                   timeBeforeMiss = Game.TimeLeft;
                   ClickMovingOn(MissOnThePicture(), ZoneCentre(1))(b);
                 }},
                {inPicture,
                 [&](HeadlessBackend& b) {
                   timeAfterMiss = Game.TimeLeft;
                   ClickMovingOn(kOtherPicture, ZoneCentre(2))(b);
                 }},
                {inAlbum, ClickMovingOn(kSaveExit, kPhoto1)},
                {OnTitle, ClickMovingOn(kOptions, kExit)},
                {onMenuScreen, ClickMovingOn(kMusicUp, kOk)},
                {Always, ClickMovingOn(kOk, kMusicDown)},
                {OnTitle, ClickMovingOn(kChangePlayer, kPlayGame)},
                {onMenuScreen, ClickMovingOn(kSelect, kRename)},
                {OnTitle, ClickMovingOn(kExit, kOptions)},
            }),
            0);
  EXPECT_EQ(stepsTaken, 13u);
  EXPECT_EQ(Game.CurrentPicture, 0);
  EXPECT_EQ(timeAfterMiss, timeBeforeMiss - 10);
  // The save: item 0 of the first picture found, no other item, the wrong click's 10 s gone.
  EXPECT_EQ(SaveLine(1, 1), "1025");
  EXPECT_EQ(SaveLine(1, 3), "767");
  EXPECT_EQ(SaveLine(1, ItemsLeftLine(0)), "4");
  for (int j = 0; j < ItemsPerPicture; ++j)
    EXPECT_EQ(SaveLine(1, ItemsLeftLine(0) + 1 + j), j == 0 ? "1" : "0") << j;
  EXPECT_EQ(DiskBytes("data/settings.dat"), "1\r\n0\r\nno\r\n1\r\n");
}
