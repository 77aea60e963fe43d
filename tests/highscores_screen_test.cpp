// The highscore list: drawn once, held until a click, the close box or Esc.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "platform/audio.h"
#include "platform/canvas.h"
#include "platform/input.h"

using plat::HeadlessBackend;

namespace {
// Upper bound on polls counted after the first present; past it the poll hook throws, so a list
// that never closes ends the test with a failure instead of hanging it.
constexpr int kRunawayPolls = 100000;
}  // namespace

// Each test starts with the game window open, sound effects loaded and the state word set, so the
// list draws a full frame and its click sound has a channel to play on.
class HighscoreScreenTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    OpenGameWindow();
    game.LoadSoundEffects();
    Game.GameState = "highscores";
  }

  // Shows the list; `atPresent` runs after the one present, `atPoll` at every poll after it.
  void Show(std::function<void()> atPresent, std::function<void(int)> atPoll = nullptr) {
    // Stopping the click channel first means a later ChannelPlaying check can only see a sound
    // started by this showing.
    plat::StopChannel(Game.Channels[kFxKlick]);
    presents = 0;
    polls = 0;
    hb.onPresent = [&](HeadlessBackend&) {
      ++presents;
      if (atPresent) atPresent();
    };
    hb.onPoll = [&](HeadlessBackend&) {
      // Polls before the first present are not counted, so the numbers passed to atPoll start at 1
      // once the list is on screen.
      if (presents == 0) return;
      ++polls;
      // The exception unwinds out of ShowHighscores and is caught below, turning a runaway wait
      // into a reported failure.
      if (polls > kRunawayPolls) throw std::runtime_error("the list did not close");
      if (atPoll) atPoll(polls);
    };
    try {
      game.ShowHighscores();
    } catch (const std::runtime_error& e) {
      ADD_FAILURE() << e.what();
    }
    // Both hooks capture this call's atPresent and atPoll by reference, so they are cleared before
    // those parameters go out of scope.
    hb.onPresent = nullptr;
    hb.onPoll = nullptr;
  }

  int presents = 0;
  int polls = 0;
};

TEST_F(HighscoreScreenTest, ListsAllTenLinesAtTheirPlacesWhateverTheyHold) {
  Shell.HighscoreScores = {9100, 8000, 700, 650, 0, 0, -5, 30, 2, 123456789};
  Shell.HighscoreNames = {"Alice", "", "Bob", "0", "Dee", "", "Neg", "x y z", "Ed", "Last One"};
  Show([&] { hb.Click(10, 10); });
  EXPECT_EQ(presents, 1);
  // Copied now because the redraw below overwrites the frame buffer.
  std::vector<uint32_t> shown = hb.lastFrame;

  plat::Cls();
  plat::DrawImage(*Shell.BackgroundImage, 0, 0);
  shell.DrawTextScaled("c", 400, 30, "HIGHSCORES", 48, 0, 0, 0, 0, 0, 0, 0);
  const char* places[] = {"1)", "2)", "3)", "4)", "5)", "6)", "7)", "8)", "9)", "10)"};
  const char* scores[] = {"9100", "8000", "700", "650", "0", "0", "-5", "30", "2", "123456789"};
  for (int i = 0; i < 10; ++i) {
    int y = 100 + 40 * i;
    shell.DrawTextScaled("0", 250, y, places[i], 32, 140, 100, 0, 0, 0, 0, 0);
    shell.DrawTextScaled("0", 300, y, scores[i], 32, 140, 100, 0, 0, 0, 0, 0);
    shell.DrawTextScaled("0", 400, y, Shell.HighscoreNames[i], 32, 140, 100, 0, 0, 0, 0, 0);
  }
  shell.DrawTextScaled("c", 400, 520, "CLICK TO CONTINUE", 32, 0, 0, 0, 0, 0, 0, 0);
  const uint32_t* expected = plat::FramePixels();
  EXPECT_TRUE(shown == std::vector<uint32_t>(expected, expected + shown.size()));
}

TEST_F(HighscoreScreenTest, IsDrawnOnceAndHeldWhileNothingHappens) {
  Show(nullptr, [&](int poll) {
    if (poll == 5000) hb.Click(400, 300);
  });
  EXPECT_EQ(presents, 1);
  EXPECT_GE(polls, 5000);
  EXPECT_TRUE(plat::ChannelPlaying(Game.Channels[kFxKlick]));
}

// The early click must be thrown away on entry. Otherwise it would close the list at once and the
// Escape at poll 50 would never be reached.
TEST_F(HighscoreScreenTest, APressBeforeTheListOpensIsDiscarded) {
  hb.Click(400, 300);
  Show(nullptr, [&](int poll) {
    if (poll == 50) hb.PressKey(plat::kKeyEscape);
  });
  EXPECT_GE(polls, 50);
  EXPECT_EQ(plat::KeyHit(plat::kKeyEscape), 0);
}

// Events are injected in the order click, close, Esc, so the first one that is set ends the list
// and is consumed. For example, {false, true, true} is ended by the close request, so AppTerminate
// is false and one Esc hit stays pending.
TEST_F(HighscoreScreenTest, TheFirstOfClickCloseAndEscEndsItAndTheOthersStayPending) {
  struct Case {
    bool click, close, esc;
  };
  const Case cases[] = {
      {true, true, true},   {false, true, true},  {false, false, true},
      {true, false, false}, {false, true, false}, {true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "click " << c.click << " close " << c.close << " esc " << c.esc);
    // Cleared between cases so that events left pending by the previous case do not carry over.
    plat::ResetInput();
    Show([&] {
      if (c.click) hb.Click(100, 100);
      if (c.close) hb.RequestQuit();
      if (c.esc) hb.PressKey(plat::kKeyEscape);
    });
    // The click sound plays however the list is left, and the state word is untouched.
    EXPECT_TRUE(plat::ChannelPlaying(Game.Channels[kFxKlick]));
    EXPECT_EQ(Game.GameState, "highscores");
    EXPECT_EQ(plat::MouseHit(plat::kMouseLeft), 0);
    EXPECT_EQ(plat::AppTerminate(), c.close && c.click);
    EXPECT_EQ(plat::KeyHit(plat::kKeyEscape), (c.esc && (c.click || c.close)) ? 1 : 0);
  }
}
