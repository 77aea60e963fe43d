// Every place where the game only waits sleeps instead of polling: timed waits, the highscore
// list, the splash, the story sequences, the map walk, the place completion, PICTURE SOLVED,
// the full-screen switch and the music fade. On the headless backend a wait for window messages
// moves virtual time, and here the "window" wakes the game ten times a second: a wait that
// sleeps spends nearly all of its time asleep and asks for input a few times per wake-up; one
// that spins reads the clock and the input tens of thousands of times a second.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "game/picture_puzzle.h"
#include "platform/audio.h"
#include "platform/input.h"
#include "screen_fixture.h"

using plat::HeadlessBackend;

namespace {

// What a case's scripted player does at each poll and each present.
struct Player {
  std::function<void(HeadlessBackend&)> onPoll, onPresent;
};

struct WaitCase {
  const char* name;
  // Runs the waiting part of the game, with a player where it needs one.
  std::function<void(GameShell&, PuzzleGame&, Player&)> run;
  uint32_t minMs;  // at least this much virtual time passes
};

void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }

// A click on the highscore list once it has been up for three seconds.
void ShowHighscoresForThreeSeconds(GameShell&, PuzzleGame& game, Player& player) {
  bool shown = false;
  uint32_t shownAt = 0;
  int polls = 0;
  player.onPresent = [&](HeadlessBackend& b) {  // the list's own frame, not a later one
    if (!shown) shownAt = b.NowMs();
    shown = true;
  };
  player.onPoll = [&](HeadlessBackend& b) {
    // A list that never lets time pass still gets its click, so the test ends and tells.
    if ((shown && b.NowMs() - shownAt >= 3000) || ++polls > 200000) b.Click(10, 10);
  };
  game.ShowHighscores();
}

// Picture 0 with four items found: the fifth is clicked, the marks run out and PICTURE SOLVED
// holds for its ten seconds.
void SolveThePicture(GameShell&, PuzzleGame& game, Player& player) {
  Game.CurrentPicture = 0;
  Game.Place = 1;
  Game.ItemFound[0] = {1, 1, 1, 1, 0};
  Game.ItemsLeft[0] = 1;
  player.onPresent = [](HeadlessBackend& b) {
    if (Game.ItemFound[0][4] == 0) {
      b.Click((Shell.ButtonX1[4] + Shell.ButtonX2[4]) / 2,
              (Shell.ButtonY1[4] + Shell.ButtonY2[4]) / 2);
    }
  };
  game.PlayPicture();
}

// The album of a place whose ten photos are solved: the completion, the map walk to the next
// place and the hold on its backdrop.
void CompleteThePlace(GameShell&, PuzzleGame& game, Player&) {
  Game.Place = 2;
  for (int p = 10; p < 20; ++p) {
    Game.ItemsLeft[p] = 0;
    Game.ItemFound[p].fill(1);
  }
  Game.PicturesLeft = 180;
  game.RunAlbumScreen();
}

const WaitCase kWaits[] = {
    {"TimedWaitThatAClickEnds",
     [](GameShell& shell, PuzzleGame&, Player&) { shell.WaitOrClick(3000, 1); }, 3000},
    {"TimedWaitThatNoClickEnds",
     [](GameShell& shell, PuzzleGame&, Player&) { shell.WaitOrClick(3000, 0); }, 3000},
    {"FullScreenSwitch",
     [](GameShell& shell, PuzzleGame&, Player&) {
       Shell.Fullscreen = "yes";
       shell.OpenGraphics();
     },
     1000},
    {"MusicFadeAtQuitting",
     [](GameShell& shell, PuzzleGame&, Player&) {
       Shell.MusicVolume = 10;
       shell.PlayMusic("incbin::data/sounds/music.ogg");
       EXPECT_THROW(shell.QuitGame(), plat::ProgramEnd);
     },
     51 * 25},
    {"Splash",
     [](GameShell& shell, PuzzleGame&, Player&) {
       std::filesystem::copy_file(QV_MEDIA_DIR "/data/splash.png", "data/splash.png");
       shell.ShowSplash();
     },
     2050},
    {"HighscoreList", ShowHighscoresForThreeSeconds, 3000},
    {"Intro", [](GameShell&, PuzzleGame& game, Player&) { game.ShowIntro(); },
     312000},
    {"MapWalk",
     [](GameShell&, PuzzleGame& game, Player&) {
       Game.Place = 3;
       game.ShowMapTravel();
     },
     20000},
    {"Ending", [](GameShell&, PuzzleGame& game, Player&) { game.ShowEnding(); },
     28000},
    {"PictureSolved", SolveThePicture, 10000},
    {"PlaceCompletion", CompleteThePlace, 31000},
};

class SleepingWaitTest : public ScreenTest, public ::testing::WithParamInterface<WaitCase> {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    game.LoadGameData();
    game.StartNewGame();
    hb.microsPerWakeUp = 100000;
  }
};

TEST_P(SleepingWaitTest, SleepsThroughItsTime) {
  const WaitCase& c = GetParam();
  Player player;
  int polls = 0, presents = 0;
  hb.onPoll = [&](HeadlessBackend& b) {
    ++polls;
    if (player.onPoll) player.onPoll(b);
  };
  hb.onPresent = [&](HeadlessBackend& b) {
    ++presents;
    if (player.onPresent) player.onPresent(b);
  };
  const uint64_t start = hb.nowMicros, asleepBefore = hb.waitedMicros + hb.sleptMicros;
  const int wakeUpsBefore = hb.waitCount;
  c.run(shell, game, player);
  hb.onPoll = nullptr;
  hb.onPresent = nullptr;

  const double elapsed = double(hb.nowMicros - start);
  const double asleep = double(hb.waitedMicros + hb.sleptMicros - asleepBefore);
  const int wakeUps = hb.waitCount - wakeUpsBefore;
  EXPECT_GE(elapsed, c.minMs * 1000.0);
  EXPECT_GE(asleep, 0.98 * elapsed) << "awake " << (elapsed - asleep) / 1000 << " ms of "
                                    << elapsed / 1000 << " ms";
  // A pass asks for at most the click, the close request and Esc; frames ask a few more.
  EXPECT_LE(polls, 4 * wakeUps + 12 * presents + 20)
      << wakeUps << " wake-ups, " << presents << " frames";
}

INSTANTIATE_TEST_SUITE_P(Waits, SleepingWaitTest, ::testing::ValuesIn(kWaits),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
