// SIGTERM (a logout), SIGINT (Ctrl+C) and SIGHUP (the terminal closed) end the game as the
// window's close box does on every screen until the program ends: the album saves on its way,
// nothing the player has done is lost, and the program ends with 0.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "game/picture_puzzle.h"
#include "game_fixture.h"
#include "headless_fixture.h"
#include "platform/input.h"

using plat::HeadlessBackend;

class QuitSignalTest : public HeadlessTest {};

TEST_F(QuitSignalTest, ASignalAsksToQuitAtOnceAndAgainAfterEachPresentedFrame) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sig);
    plat::ResetInput();
    EXPECT_FALSE(plat::AppTerminate());
    raise(sig);
    EXPECT_TRUE(plat::AppTerminate());
    EXPECT_FALSE(plat::AppTerminate());  // read, and no frame presented since
    plat::PostFramePresented();
    plat::PostFramePresented();
    EXPECT_TRUE(plat::AppTerminate());
    EXPECT_FALSE(plat::AppTerminate());
  }
  plat::ResetInput();
  plat::PostFramePresented();
  EXPECT_FALSE(plat::AppTerminate());  // no signal, no request
}

// In a child process, since the outcome may be the end of the process.
int ExitOfChild(const std::function<void()>& body) {
  const pid_t child = fork();
  if (child == 0) {
    body();
    _exit(plat::AppTerminate() ? 10 : 11);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFSIGNALED(status)) return -WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
}

TEST_F(QuitSignalTest, TheSameSignalAgainEndsTheProgramAtOnceAnotherKindDoesNot) {
  struct Case {
    std::vector<int> signals;
    int outcome;  // the child's exit code (10: a quit request pending), or minus the signal
  };
  const Case cases[] = {
      {{SIGTERM}, 10},
      {{SIGTERM, SIGTERM}, -SIGTERM},
      {{SIGINT, SIGINT}, -SIGINT},
      {{SIGHUP, SIGHUP}, -SIGHUP},
      {{SIGTERM, SIGINT, SIGHUP}, 10},
      {{SIGINT, SIGTERM, SIGINT}, -SIGINT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.signals));
    EXPECT_EQ(ExitOfChild([&] {
                for (int sig : c.signals) raise(sig);
              }),
              c.outcome);
  }
}

TEST_F(QuitSignalTest, ASignalIgnoredWhenTheProgramStartedStaysIgnored) {
  EXPECT_EQ(ExitOfChild([] {
              signal(SIGHUP, SIG_IGN);  // as nohup leaves it
              plat::CatchQuitSignals();
              plat::ResetInput();
              raise(SIGHUP);
            }),
            11);
}

// ---- the whole game --------------------------------------------------------------------------

class QuitSignalGameTest : public GameTest {
 protected:
  void ChooseAnn() {
    SaveChosenPlayer([] {
      Game.PlayerName = "Ann";
      Game.Score = 300;
      Game.PlayingTime = 50;  // played before: CONTINUE GAME leads to the album
    });
  }
  static bool PictureOpen(HeadlessBackend&) { return OpenPictureSession() != nullptr; }
  static bool AlbumWaiting(HeadlessBackend& b) { return InAlbum(b) && Waiting(b); }
  // Clicks the five items of the first picture, one a frame.
  static Step FindAllFive() {
    auto found = std::make_shared<int>(0);
    return {[found](HeadlessBackend&) { return *found == 5; }, Nothing,
            [found](HeadlessBackend& b) {
              if (OpenPictureSession() && *found < 5) ClickZone(b, (*found)++);
            }};
  }
};

TEST_F(QuitSignalGameTest, OnTheAlbumAfterASolvedPictureTheSaveCountsIt) {
  ChooseAnn();
  EXPECT_EQ(PlayWholeGame({
                {OnTitle, ClickPlayGame},
                {OnPlayGameScreen, ClickContinueGame},
                {AlbumWaiting, [](HeadlessBackend& b) { ClickPhoto(b, 0); }},
                {PictureOpen, Nothing},
                FindAllFive(),
                {AlbumWaiting, [](HeadlessBackend&) { raise(SIGTERM); }},
            }),
            0);
  EXPECT_EQ(stepsTaken, 6u);
  EXPECT_EQ(SaveLine(1, 1), "425");  // 300 and five items
  EXPECT_EQ(SaveLine(1, 4), "199");  // one picture fewer left
  EXPECT_EQ(SaveLine(1, ItemsLeftLine(0)), "0");
}

// Each kind of signal, on each kind of screen: the game ends with 0 and keeps what was done.
struct SignalCase {
  const char* what;
  int sig;
  bool inPicture;  // else on the title
};
void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.what; }

class QuitSignalWhereTest : public QuitSignalGameTest,
                            public ::testing::WithParamInterface<SignalCase> {};

TEST_P(QuitSignalWhereTest, EndsTheGameWithZeroAndKeepsWhatWasDone) {
  const SignalCase& c = GetParam();
  ChooseAnn();
  const std::string settings = DiskBytes("data/settings.dat");
  std::vector<Step> steps;
  if (c.inPicture) {
    steps = {
        {OnTitle, ClickPlayGame},
        {OnPlayGameScreen, ClickContinueGame},
        {AlbumWaiting, [](HeadlessBackend& b) { ClickPhoto(b, 0); }},
        {PictureOpen, [](HeadlessBackend& b) { ClickZone(b, 2); }},
        {PictureOpen, [&c](HeadlessBackend&) { raise(c.sig); }},
    };
  } else {
    steps = {{OnTitle, [&c](HeadlessBackend&) { raise(c.sig); }}};
  }
  EXPECT_EQ(PlayWholeGame(steps), 0);
  EXPECT_EQ(stepsTaken, steps.size());
  if (c.inPicture) {
    EXPECT_EQ(SaveLine(1, 1), "325");
    EXPECT_EQ(SaveLine(1, ItemsLeftLine(0)), "4");
  } else {
    EXPECT_EQ(SaveLine(1, 1), "300");
  }
  EXPECT_EQ(DiskBytes("data/settings.dat"), settings);
}

INSTANTIATE_TEST_SUITE_P(Signals, QuitSignalWhereTest,
                         ::testing::Values(SignalCase{"TermInAPicture", SIGTERM, true},
                                           SignalCase{"IntInAPicture", SIGINT, true},
                                           SignalCase{"HupInAPicture", SIGHUP, true},
                                           SignalCase{"TermOnTheTitle", SIGTERM, false},
                                           SignalCase{"IntOnTheTitle", SIGINT, false},
                                           SignalCase{"HupOnTheTitle", SIGHUP, false}),
                         [](const ::testing::TestParamInfo<SignalCase>& info) {
                           return std::string(info.param.what);
                         });

// The name entry does not test the close box: a signal there waits for the name, then the
// story is skipped through, and the new player's game is saved on the way out.
TEST_F(QuitSignalGameTest, OnTheFirstNameEntryItWaitsForTheNameThenSavesTheNewPlayer) {
  EXPECT_EQ(PlayWholeGame({
                {OnTitle, ClickPlayGame},
                {OnPlayGameScreen, [](HeadlessBackend&) { raise(SIGTERM); }},
                TypingName("Tom", {[](HeadlessBackend&) { return false; }, Nothing}),
            }),
            0);
  EXPECT_TRUE(NameTyped());
  EXPECT_EQ(SaveLine(1, 7), "Tom");
  EXPECT_EQ(SaveLine(1, 2), "1");
  EXPECT_EQ(DiskBytes("data/settings.dat"), "7\r\n8\r\nno\r\n1\r\n");
}
