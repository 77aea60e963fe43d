// The title's side screens in the whole game: the highscore list and the options, each left
// and the title shown again.
#include <gtest/gtest.h>

#include "game_fixture.h"
#include "platform/canvas.h"

using plat::HeadlessBackend;

class MenusGameTest : public GameTest {};

TEST_F(MenusGameTest, HighscoresAndOptionsLeadBackToTheTitle) {
  WriteDisk("data/settings.dat", "7\r\n8\r\nno\r\n0\r\n");
  int titleVisits = 0;
  auto title = [](HeadlessBackend& b) { return Waiting(b) && !OnBackground(b.lastFrame); };
  auto titleThenClick = [&](int x, int y) {
    return [&titleVisits, x, y](HeadlessBackend& b) {
      ++titleVisits;
      b.Click(x, y);
    };
  };
  EXPECT_EQ(PlayWholeGame({
                {title, titleThenClick(200, 487)},  // HIGHSCORES
                {[](HeadlessBackend& b) {
                   return Game.GameState == "highscores" && OnBackground(b.lastFrame);
                 },
                 // The list takes the close request for itself.
                 [](HeadlessBackend& b) { b.RequestQuit(); }},
                {title, titleThenClick(400, 487)},  // OPTIONS
                {[](HeadlessBackend& b) { return Waiting(b) && OnBackground(b.lastFrame); },
                 [](HeadlessBackend& b) { b.Click(690, 205); }},  // music +
                {[](HeadlessBackend&) { return true; },
                 [](HeadlessBackend& b) { b.Click(675, 540); }},  // OK
                {title, titleThenClick(600, 487)},                // EXIT
            }),
            0);
  EXPECT_EQ(stepsTaken, 6u);
  EXPECT_EQ(titleVisits, 3);
  EXPECT_EQ(DiskBytes("data/settings.dat"), "8\r\n8\r\nno\r\n0\r\n");
}
