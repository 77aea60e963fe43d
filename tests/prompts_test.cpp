// The name entry and the NEW GAME / CONTINUE GAME prompt, driven by a scripted player.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "screen_fixture.h"
#include "platform/canvas.h"
#include "platform/input.h"

using plat::HeadlessBackend;

namespace {

constexpr int kRunawayFrames = 300;

}  // namespace

class PromptTest : public ScreenTest {
 protected:

  // Runs `screen` with `script` called after each frame it presents (frame numbers from 1);
  // returns how many frames it presented. A screen that does not return fails the test.
  int RunFrames(const std::function<void()>& screen, std::function<void(int)> script) {
    int start = hb.presentCount;
    hb.onPresent = [&](HeadlessBackend& b) {
      int frame = b.presentCount - start;
      if (frame > kRunawayFrames) throw std::runtime_error("the screen did not return");
      frames.push_back(b.lastFrame);
      script(frame);
    };
    try {
      screen();
    } catch (const std::runtime_error& e) {
      ADD_FAILURE() << e.what();
    }
    hb.onPresent = nullptr;
    return hb.presentCount - start;
  }

  std::vector<uint32_t> NameEntryFrame(const std::string& shown) {
    return Reference([&] {
      shell.DrawTextScaled("c", 400, 100, "PLEASE ENTER YOUR NAME:", 48, 0, 0, 0, 0, 0, 0, 0);
      shell.DrawTextScaled("c", 400, 300, shown, 64, 70, 50, 0, 0, 0, 0, 0);
    });
  }

  std::vector<std::vector<uint32_t>> frames;  // every presented frame, in order
};

// ---- name entry ---------------------------------------------------------------------------

TEST_F(PromptTest, NameEntryTakesOneCharacterAFrameWithinTheSetAndTheLength) {
  struct Case {
    const char* what;
    std::string preset;
    std::string typed;  // typed while the first frame is shown
    int enterAt;        // Enter hit during this frame's present
    std::string expected;
  };
  const Case cases[] = {
      {"empty preset, Enter at once", "", "", 1, ""},
      {"Enter in the first frame returns the preset", "Bob", "", 1, "Bob"},
      {"...plus the character taken in the frame that reads Enter", "Bob", "xy", 2, "Bobx"},
      {"eleven letters keep ten", "", "abcdefghijk", 12, "abcdefghij"},
      {"room made by Backspace takes letters again", "", "abcdefghijk\bz", 14, "abcdefghiz"},
      {"Backspace on an empty name does nothing", "", "\b\bab", 5, "ab"},
      {"one character deleted for each Backspace", "Robert", "\b\b\b", 4, "Rob"},
      {"characters outside the set are ignored", "", "a!b\tc\x1b\xe9-_.,d9 Z", 16, "abcd9 Z"},
      {"a preset longer than ten is kept", "Abcdefghijkl", "xy", 3, "Abcdefghijkl"},
      {"and takes letters only below ten", "Abcdefghijkl", "\b\b\bxy", 6, "Abcdefghix"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plat::ResetInput();
    Text name;
    int presented = RunFrames([&] { name = shell.EnterPlayerName(c.preset); },
                              [&](int frame) {
                                if (frame == 1) hb.TypeText(c.typed);
                                if (frame == c.enterAt) hb.PressKey(plat::kKeyEnter);
                              });
    EXPECT_EQ(name, c.expected);
    EXPECT_EQ(presented, c.enterAt);
  }
}

TEST_F(PromptTest, NameEntryShowsTheNameWithTheBarAndAChangeFromTheNextFrameOn) {
  Text name;
  RunFrames([&] { name = shell.EnterPlayerName("Ann"); },
            [&](int frame) {
              if (frame == 1) hb.TypeText("xy");
              if (frame == 3) hb.PressKey(plat::kKeyEnter);
            });
  // 'y', taken in the frame that read Enter, belongs to the name but was never drawn.
  EXPECT_EQ(name, "Annxy");
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_TRUE(frames[0] == NameEntryFrame("Ann|"));
  EXPECT_TRUE(frames[1] == NameEntryFrame("Ann|"));
  EXPECT_TRUE(frames[2] == NameEntryFrame("Annx|"));
}

TEST_F(PromptTest, NameEntryDropsKeysPressedBeforeItTakesEscAndLeavesTheCloseBoxPending) {
  // Meant for the screen before: none of it reaches the name.
  hb.Click(400, 300);
  hb.RequestQuit();
  hb.PressKey(plat::kKeyEscape);
  hb.PressKey(plat::kKeyEnter);
  hb.TypeText("zq");
  Text name;
  int presented = RunFrames([&] { name = shell.EnterPlayerName(""); },
                            [&](int frame) {
                              if (frame == 1) {
                                hb.TypeText("a");
                                hb.PressKey(plat::kKeyEscape);  // its character, 27, is no letter
                              }
                              if (frame == 2) hb.TypeText("bc");
                              if (frame == 4) hb.PressKey(plat::kKeyEnter);
                            });
  EXPECT_EQ(name, "ab");
  EXPECT_EQ(presented, 4);
  EXPECT_EQ(plat::GetChar(), 'c');
  EXPECT_EQ(plat::GetChar(), plat::kKeyEnter);
  EXPECT_TRUE(plat::AppTerminate());
  EXPECT_EQ(plat::KeyHit(plat::kKeyEscape), 0);
  EXPECT_EQ(plat::MouseHit(plat::kMouseLeft), 0);
}

TEST_F(PromptTest, NameEntryTakesAnEscThatArrivesWithItsEnter) {
  // Both keys come in the same window message read, the frame's second one: the name entry
  // ends and the Esc must not stay behind for the screen after it.
  int pollsAfterFrame = -1;
  hb.onPoll = [&](HeadlessBackend& b) {
    if (pollsAfterFrame < 0 || ++pollsAfterFrame != 2) return;
    b.PressKey(plat::kKeyEnter);
    b.PressKey(plat::kKeyEscape);
  };
  Text name;
  RunFrames([&] { name = shell.EnterPlayerName("Bo"); },
            [&](int frame) { if (frame == 1) pollsAfterFrame = 0; });
  hb.onPoll = nullptr;
  EXPECT_EQ(name, "Bo");
  EXPECT_EQ(plat::KeyHit(plat::kKeyEscape), 0);
}

// ---- new-or-continue prompt ---------------------------------------------------------------

TEST_F(PromptTest, PromptAnswersForAClickInsideAButtonItsEdgesIncluded) {
  struct Case {
    int x, y;
    const char* answer;  // nullptr: the click does nothing
  };
  const Case cases[] = {
      {400, 230, "continuegame"}, {250, 200, "continuegame"}, {550, 260, "continuegame"},
      {300, 300, "newgame"},      {500, 360, "newgame"},      {400, 360, "newgame"},
      {249, 230, nullptr},        {551, 230, nullptr},        {400, 280, nullptr},
      {299, 330, nullptr},        {400, 361, nullptr},        {400, 100, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    plat::ResetInput();
    Text answer;
    int presented = RunFrames([&] { answer = shell.AskNewOrContinue(); },
                              [&](int frame) {
                                if (frame == 1) hb.Click(c.x, c.y);
                                // A miss leaves the prompt open for another click.
                                if (frame == 2 && !c.answer) hb.Click(400, 330);
                              });
    EXPECT_EQ(answer, c.answer ? c.answer : "newgame");
    EXPECT_EQ(presented, c.answer ? 2 : 3);
  }
}

TEST_F(PromptTest, PromptDropsEarlierClicksAndTakesSeveralPressesAsOne) {
  hb.Click(400, 230);  // before the prompt opens: does not count
  Text answer;
  int presented = RunFrames([&] { answer = shell.AskNewOrContinue(); },
                            [&](int frame) {
                              if (frame == 3) {
                                hb.Click(400, 330);
                                hb.Click(400, 330);
                                hb.Click(400, 330);
                              }
                            });
  EXPECT_EQ(answer, "newgame");
  EXPECT_EQ(presented, 4);
  EXPECT_EQ(plat::MouseHit(plat::kMouseLeft), 0);  // the other presses went with the flush
}

TEST_F(PromptTest, PromptHighlightsTheHoveredButtonTakesEscAndLeavesTheCloseBoxPending) {
  hb.MoveMouse(550, 260);
  Text answer;
  RunFrames([&] { answer = shell.AskNewOrContinue(); },
            [&](int frame) {
              if (frame == 1) {
                hb.PressKey(plat::kKeyEscape);
                hb.RequestQuit();
              }
              if (frame == 3) hb.Click(550, 260);
            });
  EXPECT_EQ(answer, "continuegame");
  ASSERT_GE(frames.size(), 1u);
  EXPECT_TRUE(frames[0] == Reference([&] {
                shell.DrawTextScaled("c", 400, 30, "PLEASE SELECT:", 64, 0, 0, 0, 0, 0, 0, 0);
                shell.DrawTextScaled("c", 400, 370,
                                     "Choosing NEW GAME will delete your saved game!", 32, 0, 0, 0,
                                     0, 0, 0, 0);
                shell.DrawButton(250, 200, 550, 260, "CONTINUE GAME", 48, 70, 50, 0, 1);
                shell.DrawButton(300, 300, 500, 360, "NEW GAME", 48, 70, 50, 0, 0);
              }));
  EXPECT_TRUE(plat::AppTerminate());
  EXPECT_EQ(plat::KeyHit(plat::kKeyEscape), 0);
}
