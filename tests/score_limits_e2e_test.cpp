// Hand-edited saves whose numbers stand at the end of their 32 bits, played to where the game
// adds to them: an item found, a wrong click, the hint bonus and the time bonus of a completed
// place. Every sum stops at the end of the range instead of wrapping around (and the sanitizer
// build would stop at any overflow).
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/picture_puzzle.h"
#include "game_fixture.h"

using plat::HeadlessBackend;

namespace {

struct LimitCase {
  const char* file;  // a save of place 1 whose picture 9 lacks only its first item
  bool wrongClick;   // else the item is found, which completes the place
  const char* score, *place, *timeLeft;  // lines 1 to 3 of the save at the end
  int32_t scoreInPlay;  // right after the picture's click
};
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.file; }

const LimitCase kCases[] = {
    // 25 points for the item on top of the largest score: it stays the largest.
    {"ub-score-2147483647-item-hit.dat", false, "2147483647", "2", "1380", INT32_MAX},
    // Ten seconds off a clock at the lowest value: the clock shows 1 second, then the time is up.
    {"ub-timeleft-min-wrong-click.dat", true, "5000", "1", "0", 5000},
    // 250 points for each of a hundred million hints left.
    {"ub-hintsleft-huge-place-bonus.dat", false, "2147483647", "2", "1380", 5025},
    // 900 seconds left as points on top of a score near the largest.
    {"ub-score-max-time-bonus.dat", false, "2147483647", "2", "1380", 2147483025},
};

std::string Repro(const std::string& file) {
  std::ifstream in(QV_SOURCE_DIR "/fuzz/regress/whole_game/" + file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool PictureOpen(HeadlessBackend&) { return OpenPictureSession() != nullptr; }

}  // namespace

class ScoreLimitTest : public GameTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(ScoreLimitTest, SumsStopAtTheEndOfTheRange) {
  const LimitCase& c = GetParam();
  const std::string save = Repro(c.file);
  ASSERT_FALSE(save.empty());
  WriteDisk("data/savegame1.dat", save);
  WriteDisk("data/settings.dat", "0\r\n0\r\nno\r\n1\r\n");
  int32_t scoreInPlay = 0, timeInPlay = 0;
  bool clicked = false;
  auto albumWaiting = [](HeadlessBackend& b) { return InAlbum(b) && Waiting(b); };
  std::vector<Step> steps = {
      {OnTitle, ClickPlayGame},
      {OnPlayGameScreen, ClickContinueGame},
      {albumWaiting, [](HeadlessBackend& b) { ClickPhoto(b, 9); }},
      {PictureOpen,
       [&](HeadlessBackend& b) {
         if (c.wrongClick) b.Click(30, 95);
         else ClickZone(b, 0);
         clicked = true;
       }},
      {[&](HeadlessBackend&) { return clicked; },
       [&](HeadlessBackend&) {
         scoreInPlay = Game.Score;
         timeInPlay = Game.TimeLeft;
       }},
  };
  // A completed place leads to the album of the next, which SAVE+EXIT leaves; a time-up saves
  // and leads to the title.
  if (!c.wrongClick)
    steps.push_back({[&](HeadlessBackend& b) { return albumWaiting(b) && Game.Place == 2; },
                     ClickSaveExit});
  steps.push_back({OnTitle, ClickExit});
  EXPECT_EQ(PlayWholeGame(steps), 0);
  EXPECT_EQ(stepsTaken, steps.size());
  EXPECT_EQ(scoreInPlay, c.scoreInPlay);
  if (c.wrongClick) {
    EXPECT_EQ(timeInPlay, 1);
  }
  EXPECT_EQ(SaveLine(1, 1), c.score);
  EXPECT_EQ(SaveLine(1, 2), c.place);
  EXPECT_EQ(SaveLine(1, 3), c.timeLeft);
}

INSTANTIATE_TEST_SUITE_P(Saves, ScoreLimitTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LimitCase>& info) {
                           std::string name;
                           for (const char* p = info.param.file; *p && *p != '.'; ++p)
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           return name;
                         });
