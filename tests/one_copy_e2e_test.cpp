// One copy of the game at a time on a data/ folder: a second one started meanwhile says so and
// ends without touching a file, and the first goes on undisturbed. The copy that holds the
// folder clears what writes cut short by a kill or a power cut left behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "game_fixture.h"

namespace fs = std::filesystem;

class OneCopyTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    SaveChosenPlayer([] {
      Game.PlayerName = "Ann";
      Game.PlayingTime = 9;
    });
    shell.ResetHighscores();
    shell.SaveHighscores();
  }

  // Every entry of data/ with its bytes (a link with where it points).
  static std::vector<std::string> Listing() {
    std::vector<std::string> entries;
    for (const auto& e : fs::directory_iterator("data")) {
      const std::string name = e.path().filename().string();
      if (fs::is_symlink(e.path()))
        entries.push_back(name + " -> " + fs::read_symlink(e.path()).string());
      else
        entries.push_back(name + ": " + DiskBytes(e.path().string()));
    }
    std::sort(entries.begin(), entries.end());
    return entries;
  }
};

TEST_F(OneCopyTest, ASecondCopySaysSoAndEndsWithoutTouchingAFile) {
  // The other copy: a lock held on data/'s lock file through a file of its own.
  WriteDisk("data/savegame1.dat.tmp-77-0", "the other copy is writing this");
  const int other = open("data/quorvane.lock", O_RDWR | O_CREAT, 0666);
  ASSERT_GE(other, 0);
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  const std::vector<std::string> before = Listing();

  std::string message;
  int code = 0;
  bool played = false;
  hb.onPresent = [&](plat::HeadlessBackend&) { played = true; };
  try {
    RunGame();
  } catch (const plat::ProgramEnd& end) {
    code = end.code;
    message = end.message;
  }
  hb.onPresent = nullptr;
  EXPECT_NE(code, 0);
  EXPECT_EQ(message, "another copy of the game is using data/");
  EXPECT_FALSE(played);
  EXPECT_FALSE(hb.windowOpen);
  EXPECT_EQ(Listing(), before);
  // The first copy still holds the folder.
  const int probe = open("data/quorvane.lock", O_RDONLY);
  ASSERT_GE(probe, 0);
  EXPECT_NE(flock(probe, LOCK_EX | LOCK_NB), 0);
  close(probe);
  close(other);
}

TEST_F(OneCopyTest, TheCopyThatStartsClearsTheLeftoversOfCutShortWritesAndNothingElse) {
  fs::create_directory("outside");
  WriteDisk("outside/keep.dat", "not the game's");
  const std::vector<std::string> leftovers = {
      "data/savegame1.dat.tmp-4242-0", "data/settings.dat.tmp-17-3",
      "data/highscores.dat.tmp-9-12", "data/savegame6.dat.tmp-1-1"};
  for (const std::string& path : leftovers) WriteDisk(path, "cut short");
  ASSERT_EQ(symlink("../outside/keep.dat", "data/savegame2.dat.tmp-5-5"), 0);
  WriteDisk("data/notes.txt.tmp-1-1", "the player's own");
  fs::create_directory("data/savegame3.dat.tmp-2-2");

  EXPECT_EQ(PlayWholeGame({{OnTitle, ClickExit}}), 0);
  for (const std::string& path : leftovers) EXPECT_FALSE(fs::exists(path)) << path;
  EXPECT_FALSE(fs::is_symlink("data/savegame2.dat.tmp-5-5"));
  EXPECT_EQ(DiskBytes("outside/keep.dat"), "not the game's");
  EXPECT_EQ(DiskBytes("data/notes.txt.tmp-1-1"), "the player's own");
  EXPECT_TRUE(fs::is_directory("data/savegame3.dat.tmp-2-2"));
  EXPECT_EQ(SaveLine(1, 7), "Ann");
}

TEST_F(OneCopyTest, ALockLeftByACopyThatDiedNeverBlocks) {
  // A copy that took the lock and was killed: its lock went with it; the file stays.
  const pid_t died = fork();
  ASSERT_GE(died, 0);
  if (died == 0) {
    const bool taken = plat::TakeLock("data/quorvane.lock") == plat::LockResult::kTaken;
    _exit(taken ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(died, &status, 0), died);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_TRUE(fs::exists("data/quorvane.lock"));
  EXPECT_EQ(PlayWholeGame({{OnTitle, ClickExit}}), 0);
  EXPECT_EQ(stepsTaken, 1u);
}
