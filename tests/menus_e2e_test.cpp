// The title's side screens in the whole game: the highscore list and the options, each left
// and the title shown again.
#include <gtest/gtest.h>

#include "game_fixture.h"
#include "platform/canvas.h"

using plat::HeadlessBackend;

namespace {

// The side screens stand on the plain background; the title has its own picture.
bool OnBackground(const std::vector<uint32_t>& frame) {
  const size_t at = 5 * plat::kFrameWidth + 5;
  return (frame[at] & 0xFFFFFFu) == (Shell.BackgroundImage->pixels[at] & 0xFFFFFFu);
}

}  // namespace

class MenusGameTest : public GameTest {};

TEST_F(MenusGameTest, HighscoresAndOptionsLeadBackToTheTitle) {
  WriteDisk("data/settings.dat", "7\r\n8\r\nno\r\n0\r\n");
  enum Phase { kTitle, kHighscores, kTitleAgain, kOptions, kOptionsOk, kTitleLast, kDone };
  Phase phase = kTitle;
  int titleVisits = 0;
  hb.onPresent = [&](HeadlessBackend& b) {
    const bool title = Game.GameState == "wait" && !OnBackground(b.lastFrame);
    switch (phase) {
      case kTitle:
        if (title) {
          ++titleVisits;
          b.Click(200, 487);  // HIGHSCORES
          phase = kHighscores;
        }
        break;
      case kHighscores:
        if (Game.GameState == "highscores" && OnBackground(b.lastFrame)) {
          b.RequestQuit();  // the list takes the close request for itself
          phase = kTitleAgain;
        }
        break;
      case kTitleAgain:
        if (title) {
          ++titleVisits;
          b.Click(400, 487);  // OPTIONS
          phase = kOptions;
        }
        break;
      case kOptions:
        if (Game.GameState == "wait" && OnBackground(b.lastFrame)) {
          b.Click(690, 205);  // music +
          phase = kOptionsOk;
        }
        break;
      case kOptionsOk:
        b.Click(675, 540);  // OK
        phase = kTitleLast;
        break;
      case kTitleLast:
        if (title) {
          ++titleVisits;
          b.Click(600, 487);  // EXIT
          phase = kDone;
        }
        break;
      case kDone:
        break;
    }
  };
  EXPECT_EQ(RunWholeGame(), 0);
  EXPECT_EQ(phase, kDone);
  EXPECT_EQ(titleVisits, 3);
  EXPECT_EQ(DiskBytes("data/settings.dat"), "8\r\n8\r\nno\r\n0\r\n");
}
