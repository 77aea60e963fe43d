/*
 * Checks the platform input queries against a headless backend, `hb`, which feeds clicks, moves,
 * keys, text, focus changes and quit requests as window messages. Mouse hits, key hits and the
 * quit request are counts or flags that are reset when read. The pointer position and the place of
 * the last left press survive reads. A focus change clears pending hits and typed characters, and
 * `FlushMouse` clears buttons. Every query first processes pending messages, so an `onPoll` hook
 * can inject input during the very query that reads it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless_fixture.h"
#include "platform/input.h"

using namespace plat;

class InputTest : public HeadlessTest {};

// Hits add up per button until read, and each read returns the count and zeroes it. Buttons 0 and
// 7 lie outside the known buttons and read as 0.
TEST_F(InputTest, MouseHitsAreCountedPerButtonAndClearedByReading) {
  hb.Click(10, 20, kMouseLeft);
  hb.Click(10, 20, kMouseLeft);
  hb.Click(30, 40, kMouseRight);
  EXPECT_EQ(MouseHit(kMouseLeft), 2);
  EXPECT_EQ(MouseHit(kMouseLeft), 0);
  EXPECT_EQ(MouseHit(kMouseMiddle), 0);
  EXPECT_EQ(MouseHit(kMouseRight), 1);
  EXPECT_EQ(MouseHit(kMouseRight), 0);
  EXPECT_EQ(MouseHit(0), 0);
  EXPECT_EQ(MouseHit(7), 0);
}

// Only the latest move counts, and repeated reads neither consume it nor shift it.
TEST_F(InputTest, PointerIsTheLastMoveAndAskingChangesNothing) {
  hb.MoveMouse(5, 6);
  hb.MoveMouse(123, 456);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(MouseX(), 123);
    EXPECT_EQ(MouseY(), 456);
  }
}

// ---- where a click was made ------------------------------------------------------------

// One input event of a case below, or a read of the left button's hit count.
struct InputStep {
  // `kFocus` fires a focus change through the backend, and `kFlush` calls `FlushMouse` directly.
  enum Kind { kMove, kPressLeft, kPressRight, kRead, kFlush, kFocus } kind;
  int x = 0, y = 0;  // kMove: where to; kPress*: where the press is made
};

struct HitPlaceCase {
  const char* name;
  std::vector<InputStep> steps;
  // This stays -1 if a case has no `kRead`.
  int lastRead;        // what the last kRead returned
  MousePoint hitAt;    // MouseHitPosition(kMouseLeft) afterwards
  MousePoint pointer;  // MousePosition() afterwards
};

TEST_F(InputTest, AHitIsPlacedWhereItsPressWasMadeWhereverThePointerWentSince) {
  using S = InputStep;
  // Example: two left presses before one read give a count of 2 and the first press's place,
  // (10,20). A later move to (70,80) changes only the pointer.
  const HitPlaceCase cases[] = {
      {"PressThenMoveOn", {{S::kPressLeft, 10, 20}, {S::kMove, 300, 400}, {S::kRead}},
       1, {10, 20}, {300, 400}},
      {"TwoPressesInOneFrameTakeTheFirst",
       {{S::kPressLeft, 10, 20}, {S::kPressLeft, 50, 60}, {S::kMove, 70, 80}, {S::kRead}},
       2, {10, 20}, {70, 80}},
      {"EachReadTakesItsOwnPress",
       {{S::kPressLeft, 10, 20}, {S::kRead}, {S::kPressLeft, 50, 60}, {S::kRead}},
       1, {50, 60}, {50, 60}},
      {"AReadOfNoPressKeepsTheLastPlace",
       {{S::kPressLeft, 10, 20}, {S::kRead}, {S::kMove, 90, 95}, {S::kRead}},
       0, {10, 20}, {90, 95}},
      {"AFlushedPressIsForgotten",
       {{S::kPressLeft, 10, 20}, {S::kFlush}, {S::kPressLeft, 50, 60}, {S::kMove, 1, 2},
        {S::kRead}},
       1, {50, 60}, {1, 2}},
      {"APressClearedByAFocusChangeIsForgotten",
       {{S::kPressLeft, 10, 20}, {S::kFocus}, {S::kPressLeft, 50, 60}, {S::kRead}},
       1, {50, 60}, {50, 60}},
      {"OtherButtonsDoNotMoveIt",
       {{S::kPressLeft, 10, 20}, {S::kPressRight, 50, 60}, {S::kRead}},
       1, {10, 20}, {50, 60}},
  };
  for (const HitPlaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one fixture, so without this reset hits and places from the previous case
    // would carry over.
    ResetInput();
    int read = -1;
    for (const InputStep& step : c.steps) {
      switch (step.kind) {
        case S::kMove: hb.MoveMouse(step.x, step.y); break;
        case S::kPressLeft: hb.Click(step.x, step.y, kMouseLeft); break;
        case S::kPressRight: hb.Click(step.x, step.y, kMouseRight); break;
        case S::kRead: read = MouseHit(kMouseLeft); break;
        case S::kFlush: FlushMouse(); break;
        case S::kFocus: hb.ChangeFocus(); break;
      }
    }
    EXPECT_EQ(read, c.lastRead);
    const MousePoint hitAt = MouseHitPosition(kMouseLeft);
    EXPECT_EQ(hitAt.x, c.hitAt.x);
    EXPECT_EQ(hitAt.y, c.hitAt.y);
    const MousePoint pointer = MousePosition();
    EXPECT_EQ(pointer.x, c.pointer.x);
    EXPECT_EQ(pointer.y, c.pointer.y);
    // `MouseX` must report the same x as `MousePosition`.
    EXPECT_EQ(MouseX(), c.pointer.x);  // the pointer keeps its meaning
  }
}

TEST_F(InputTest, ThePointerPositionIsOneMomentsXAndY) {
  // The pointer moves on at every pass over the window's messages, along y = x + 1000.
  int x = 0;
  // Each poll adds 7 to x, so after k polls the pointer is at (7k, 7k+1000). If x and y were taken
  // at two different polls, y would be off by 7 from x + 1000.
  hb.onPoll = [&](HeadlessBackend& b) {
    x += 7;
    b.MoveMouse(x, x + 1000);
  };
  for (int i = 0; i < 5; ++i) {
    const MousePoint p = MousePosition();
    EXPECT_EQ(p.y, p.x + 1000);
    EXPECT_EQ(p.x, x);  // the messages were processed first
  }
}

TEST_F(InputTest, FlushMouseClearsButtonsButKeepsThePosition) {
  hb.MoveMouse(200, 300);
  // This posts the button as held straight into the input state, without a release, so
  // `FlushMouse` must clear the held flag too.
  PostMouseButton(kMouseLeft, true);  // held down
  hb.Click(200, 300, kMouseRight);
  FlushMouse();
  EXPECT_EQ(MouseHit(kMouseLeft), 0);
  EXPECT_EQ(MouseHit(kMouseRight), 0);
  EXPECT_FALSE(MouseDown(kMouseLeft));
  EXPECT_EQ(MouseX(), 200);
  EXPECT_EQ(MouseY(), 300);
}

TEST_F(InputTest, TypedCharactersComeOldestFirstThenZero) {
  hb.TypeText("Ab 9");
  hb.PressKey(kKeyBackspace);
  hb.PressKey(kKeyEnter);
  std::string got;
  // `GetChar` returns 0 once the queue is empty, which ends the loop. Backspace and Enter arrive
  // as the control codes 8 and 13.
  for (int c; (c = GetChar()) != 0;) got.push_back(char(c));
  EXPECT_EQ(got, std::string("Ab 9\x08\x0d"));
  EXPECT_EQ(GetChar(), 0);
}

TEST_F(InputTest, CharacterQueueDropsWhatDoesNotFit) {
  // This posts 44 more characters than the queue holds. The overflow is dropped from the new end,
  // so the last character read is the one at index `kCharQueueSize - 1`.
  for (int i = 0; i < kCharQueueSize + 44; ++i) PostChar('a' + i % 26);
  int n = 0;
  int last = 0;
  for (int c; (c = GetChar()) != 0; ++n) last = c;
  EXPECT_EQ(n, kCharQueueSize);
  EXPECT_EQ(last, 'a' + (kCharQueueSize - 1) % 26);  // the first 256 were kept
  // After draining, the queue accepts characters again.
  PostChar('z');
  EXPECT_EQ(GetChar(), 'z');
}

TEST_F(InputTest, KeyHitsCountPressesAndAreClearedByReading) {
  hb.PressKey(kKeyEscape);
  hb.PressKey(kKeyEscape);
  hb.PressKey(kKeyEnter);
  EXPECT_EQ(KeyHit(kKeyEscape), 2);
  EXPECT_EQ(KeyHit(kKeyEscape), 0);
  EXPECT_EQ(KeyHit(kKeyEnter), 1);
  // Negative and very large key codes read as 0.
  EXPECT_EQ(KeyHit(-1), 0);
  EXPECT_EQ(KeyHit(100000), 0);
}

TEST_F(InputTest, QuitRequestIsClearedByReading) {
  EXPECT_FALSE(AppTerminate());
  hb.RequestQuit();
  // Two requests still give a single true read, because this is a flag and not a count.
  hb.RequestQuit();
  EXPECT_TRUE(AppTerminate());
  EXPECT_FALSE(AppTerminate());
}

TEST_F(InputTest, FocusChangeClearsKeysMouseHitsAndTypedCharacters) {
  hb.MoveMouse(77, 88);
  hb.Click(77, 88);
  hb.PressKey(kKeyEnter);
  hb.TypeText("abc");
  hb.RequestQuit();
  hb.ChangeFocus();
  EXPECT_EQ(MouseHit(kMouseLeft), 0);
  EXPECT_EQ(KeyHit(kKeyEnter), 0);
  EXPECT_EQ(GetChar(), 0);
  EXPECT_EQ(MouseX(), 77);      // the pointer stays where it was
  EXPECT_TRUE(AppTerminate());  // the close box is not a key
}

TEST_F(InputTest, EveryQueryProcessesPendingMessagesFirst) {
  int polls = 0;
  hb.onPoll = [&](HeadlessBackend& b) {
    // The click is injected only on the first poll, so the count is 1 only if `MouseHit` polls
    // before it reads.
    if (++polls == 1) b.Click(1, 2);
  };
  EXPECT_EQ(MouseHit(kMouseLeft), 1);  // the click arrived during this very query
  int before = polls;
  MouseX();
  GetChar();
  KeyHit(kKeyEscape);
  AppTerminate();
  FlushMouse();
  // Each of the five queries polls exactly once.
  EXPECT_EQ(polls, before + 5);
}

TEST_F(InputTest, ShowPointerReachesTheBackend) {
  // The pointer starts hidden in the fixture.
  EXPECT_FALSE(hb.pointerVisible);
  ShowPointer();
  EXPECT_TRUE(hb.pointerVisible);
  EXPECT_TRUE(PointerShown());
}
