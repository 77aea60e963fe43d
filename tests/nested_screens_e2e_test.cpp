// A screen that opens another from inside one of its frames (the title the player menu; the
// menu the name entry or its delete confirmation) finishes that frame, once the other returns,
// on its own picture: the frame shown right after is the one shown right before the click.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game_fixture.h"

using plat::HeadlessBackend;

namespace {

struct Point {
  int x, y;
};
struct Rect {
  int x1, y1, x2, y2;  // inclusive; x2 < x1 for none
};

constexpr Point kChangePlayer{400, 90}, kSelect{200, 545}, kRename{400, 545};
constexpr Point kDelete{600, 545}, kCreate{400, 125}, kCancel{400, 330};
constexpr Rect kNothingElse{0, 0, -1, -1};
// With a second player the menu gains its DELETE button in the frame that creates them.
constexpr Rect kDeleteButton{540, 520, 660, 570};

using Act = void (*)(HeadlessBackend&);
void ClickCancel(HeadlessBackend& b) { b.Click(kCancel.x, kCancel.y); }
void ClickSelect(HeadlessBackend& b) { b.Click(kSelect.x, kSelect.y); }

struct NestedCase {
  const char* what;
  int players;              // saves in slots 1 and up; player 1 is chosen
  bool fromMenu;            // the button is on the player menu, else on the title
  Point button;             // opens the nested screen
  std::vector<Act> inside;  // one act a frame of the nested screen, the last presented included
  Rect changed;             // what the caller itself draws differently after the return
};
void PrintTo(const NestedCase& c, std::ostream* os) { *os << c.what; }

const NestedCase kCases[] = {
    {"PlayerMenuFromTheTitle", 2, false, kChangePlayer, {ClickSelect, GameTest::Nothing},
     kNothingElse},
    {"NameEntryForRename", 2, true, kRename, {GameTest::PressEnter}, kNothingElse},
    {"NameEntryForANewPlayer", 1, true, kCreate, {GameTest::PressEnter}, kDeleteButton},
    {"DeleteConfirmationCancelled", 2, true, kDelete, {ClickCancel, GameTest::Nothing},
     kNothingElse},
};

}  // namespace

class NestedScreenGameTest : public GameTest, public ::testing::WithParamInterface<NestedCase> {};

TEST_P(NestedScreenGameTest, TheCallersFrameIsFinishedOnItsOwnPicture) {
  const NestedCase& c = GetParam();
  for (int slot = 1; slot <= c.players; ++slot) {
    game.StartNewGame();
    Game.PlayerName = "P" + std::to_string(slot);
    game.SaveGame(slot);
  }
  WriteDisk("data/settings.dat", "0\r\n0\r\nno\r\n1\r\n");

  auto always = [](HeadlessBackend&) { return true; };
  std::vector<uint32_t> before, after;
  std::vector<Step> steps;
  if (c.fromMenu) {
    steps.push_back(
        {OnTitle, [](HeadlessBackend& b) { b.Click(kChangePlayer.x, kChangePlayer.y); }});
  }
  // The pointer rests on the button for a frame, so the click's frame looks the same.
  steps.push_back({c.fromMenu ? always : OnTitle,
                   [&](HeadlessBackend& b) { b.MoveMouse(c.button.x, c.button.y); }});
  steps.push_back({always, [&](HeadlessBackend& b) {
                     before = b.lastFrame;
                     b.Click(c.button.x, c.button.y);
                   }});
  for (Act act : c.inside) steps.push_back({always, act});
  steps.push_back({always, [&](HeadlessBackend& b) { after = b.lastFrame; }});
  if (c.fromMenu) steps.push_back({always, ClickSelect});
  steps.push_back({OnTitle, ClickExit});
  EXPECT_EQ(PlayWholeGame(steps), 0);
  EXPECT_EQ(stepsTaken, steps.size());

  ASSERT_EQ(before.size(), size_t(plat::kFrameWidth * plat::kFrameHeight));
  ASSERT_EQ(after.size(), before.size());
  int differing = 0, changedByCaller = 0;
  for (int y = 0; y < plat::kFrameHeight; ++y)
    for (int x = 0; x < plat::kFrameWidth; ++x) {
      const size_t i = size_t(y) * plat::kFrameWidth + x;
      const bool inChanged =
          x >= c.changed.x1 && x <= c.changed.x2 && y >= c.changed.y1 && y <= c.changed.y2;
      if (before[i] == after[i]) continue;
      ++(inChanged ? changedByCaller : differing);
    }
  EXPECT_EQ(differing, 0);
  if (c.changed.x2 >= c.changed.x1) {
    EXPECT_GT(changedByCaller, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, NestedScreenGameTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<NestedCase>& info) {
                           return std::string(info.param.what);
                         });
