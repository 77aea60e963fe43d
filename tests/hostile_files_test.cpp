// The game's own files with things put in their way: links to files outside the game's folder,
// stale temporary files and folders left beside them, pipes and folders under their names.
// Nothing outside data/ may change, and the game's files end up regular files with the new
// content.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game_fixture.h"

namespace fs = std::filesystem;

namespace {

// lstat does not follow links, so a symlink at `path` counts as not regular even when its target
// is a regular file.
bool IsRegularFile(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Every name in data/ but the one given.
std::vector<std::string> OtherEntries(const std::string& keep) {
  // Each name is built as "data/" plus the entry's file name, so `keep` only matches when given in
  // that form. The list is sorted so that comparisons do not depend on directory order.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator("data")) {
    std::string name = "data/" + e.path().filename().string();
    if (name != keep) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// Links placed in data/ reach the sibling folder through "../outside/...", so this fixture creates
// that folder before each test.
class HostileFilesTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    fs::create_directory("outside");
  }

  // Each of the game's writers, with a change so that the new content differs from the old.
  struct Writer {
    const char* what;
    std::string path;
    std::function<void(GameShell&, PuzzleGame&)> write;
  };
  // Each writer changes some state first, so its output can never equal the "old content" line the
  // test puts in the file.
  std::vector<Writer> Writers() {
    return {
        {"settings", kSettingsFile,
         [](GameShell& shell, PuzzleGame&) {
           Shell.MusicVolume = 3;
           Shell.FxVolume = 4;
           Shell.Fullscreen = "no";
           Shell.CurrentPlayer = 1;
           shell.SaveSettings();
         }},
        {"highscores", kHighscoreFile,
         [](GameShell& shell, PuzzleGame&) {
           shell.ResetHighscores();
           shell.InsertHighscore(12345, "Eve");
         }},
        {"save", SaveGamePath(1),
         [](GameShell&, PuzzleGame& game) {
           game.StartNewGame();
           Game.PlayerName = "Eve";
           Game.Score = 4321;
           game.SaveGame(1);
         }},
    };
  }

  // What may be in the way of writing `path`; each returns the names it leaves in data/.
  struct Obstacle {
    const char* what;
    std::function<std::vector<std::string>(const std::string& path)> place;
  };
  // The names each obstacle returns are the entries besides the file itself. The test requires
  // exactly the same set to be present after the write.
  static std::vector<Obstacle> Obstacles() {
    auto linkTo = [](const char* target, const std::string& at) {
      // An EXPECT failure inside the lambda is recorded without leaving it, so the obstacle is
      // still returned and the test carries on.
      EXPECT_EQ(symlink(target, at.c_str()), 0) << at;
    };
    return {
        {"the old temporary name is a link to a file outside",
         [linkTo](const std::string& path) {
           // The link target is resolved from data/, so it points at outside/a.dat, whose bytes
           // the test checks are unchanged afterwards.
           linkTo("../outside/a.dat", path + ".tmp");
           return std::vector<std::string>{path + ".tmp"};
         }},
        {"the old temporary name is a link to where no file is yet",
         [linkTo](const std::string& path) {
           // A dangling link: creating a file through it would make outside/new.dat, which the
           // test requires never to appear.
           linkTo("../outside/new.dat", path + ".tmp");
           return std::vector<std::string>{path + ".tmp"};
         }},
        {"a stale temporary file",
         [](const std::string& path) {
           WriteDisk(path + ".tmp", "half a file");
           return std::vector<std::string>{path + ".tmp"};
         }},
        {"a folder under the old temporary name",
         [](const std::string& path) {
           fs::create_directory(path + ".tmp");
           return std::vector<std::string>{path + ".tmp"};
         }},
        {"the file itself is a link to a file outside",
         [linkTo](const std::string& path) {
           // The real file is removed first so that the link can take its name.
           fs::remove(path);
           linkTo("../outside/b.dat", path);
           return std::vector<std::string>{};
         }},
    };
  }

  static constexpr const char* kOutsideA = "outside/a.dat";
  static constexpr const char* kOutsideB = "outside/b.dat";
  static constexpr const char* kOutsideBytes = "not the game's\r\n";
};

// For each writer, the content written with nothing in the way is recorded first. Then, for every
// obstacle, data/ and the outside files are rebuilt from scratch, the obstacle is placed and the
// writer runs again. The outside files must be untouched and the file must be regular with the
// recorded bytes.
TEST_F(HostileFilesTest, WritersNeverFollowLinksOrStaleFilesOutOfTheirFolder) {
  for (const Writer& w : Writers()) {
    // The content written with nothing in the way.
    w.write(shell, game);
    const std::string expected = DiskBytes(w.path);
    // A non-empty result keeps the later byte comparison from passing trivially.
    ASSERT_FALSE(expected.empty()) << w.what;

    for (const Obstacle& o : Obstacles()) {
      SCOPED_TRACE(std::string(w.what) + ": " + o.what);
      // data/ is rebuilt for every obstacle so that obstacles from earlier rounds never pile up.
      fs::remove_all("data");
      fs::create_directory("data");
      fs::remove("outside/new.dat");
      WriteDisk(kOutsideA, kOutsideBytes);
      WriteDisk(kOutsideB, kOutsideBytes);
      WriteDisk(w.path, "old content\r\n");
      const std::vector<std::string> left = o.place(w.path);
      // This check confirms that the obstacle placed exactly the names it reported before the
      // writer runs.
      ASSERT_EQ(OtherEntries(w.path), left);
      w.write(shell, game);

      EXPECT_EQ(DiskBytes(kOutsideA), kOutsideBytes);
      EXPECT_EQ(DiskBytes(kOutsideB), kOutsideBytes);
      EXPECT_FALSE(fs::exists("outside/new.dat"));
      EXPECT_TRUE(IsRegularFile(w.path));
      EXPECT_EQ(DiskBytes(w.path), expected);
      EXPECT_EQ(OtherEntries(w.path), left);  // no temporary left behind
    }
    fs::remove_all("data");
    fs::create_directory("data");
  }
}

// Each reader is pointed at a pipe or a folder standing under its file's name. It must fall back
// to its defaults, and the settings and highscore readers must also name the path and the problem
// on stderr.
TEST_F(HostileFilesTest, ReadersTakeDefaultsForAPipeOrAFolderAndNeverWait) {
  struct Reader {
    const char* what;
    std::string path;
    std::function<void(GameShell&, PuzzleGame&)> read;
    std::function<bool()> tookDefaults;
  };
  const Reader readers[] = {
      {"settings", kSettingsFile, [](GameShell& shell, PuzzleGame&) { shell.LoadSettings(); },
       [] {
         return Shell.MusicVolume == 7 && Shell.Fullscreen == "no" && Shell.CurrentPlayer == 0;
       }},
      {"highscores", kHighscoreFile,
       [](GameShell& shell, PuzzleGame&) { shell.LoadHighscores(); },
       [] {
         return Shell.HighscoreScores[0] == 10000 && Shell.HighscoreNames[9] == "RADIVUZERURA";
       }},
      {"save", SaveGamePath(1), [](GameShell&, PuzzleGame& game) { game.LoadGame(1); },
       [] { return Game.Score == 0 && Game.Place == 1; }},
  };
  // Each pair holds the kind of entry to create and the phrase expected after the path in the
  // error output.
  const std::pair<const char*, const char*> kinds[] = {{"pipe", "is not a regular file"},
                                                       {"folder", "is a folder"}};
  for (const Reader& r : readers) {
    for (const auto& [kind, said] : kinds) {
      SCOPED_TRACE(std::string(r.what) + " as a " + kind);
      // A pipe without a writer: opening it plainly would wait for one forever.
      if (std::string(kind) == "pipe") ASSERT_EQ(mkfifo(r.path.c_str(), 0600), 0);
      else fs::create_directory(r.path);
      // Non-default values are set first, so tookDefaults can only pass if the reader actually
      // reset them.
      Shell.CurrentPlayer = 2;
      Shell.HighscoreScores.assign(kHighscoreCount, 5);
      Game.Score = 77;
      Game.Place = 3;
      testing::internal::CaptureStderr();
      r.read(shell, game);
      const std::string out = testing::internal::GetCapturedStderr();
      EXPECT_TRUE(r.tookDefaults());
      if (r.what != std::string("save")) {
        EXPECT_NE(out.find(r.path + " " + said), std::string::npos) << out;
      }
      EXPECT_FALSE(plat::IsFile(r.path));  // left as it was
      // remove_all clears either a pipe or a folder before the next kind is created.
      fs::remove_all(r.path);
    }
  }
}

// The settings file is a link to a file outside data/. Loading reads through the link, but saving
// must replace the link with a regular file and leave the target's bytes as they were. The first
// two CRLF lines are the music and effects volumes, as the checks show.
TEST_F(HostileFilesTest, ALinkIsReadThroughAndReplacedByTheNextWrite) {
  WriteDisk("outside/settings.dat", "2\r\n3\r\nno\r\n0\r\n");
  ASSERT_EQ(symlink("../outside/settings.dat", kSettingsFile), 0);
  shell.LoadSettings();
  EXPECT_EQ(Shell.MusicVolume, 2);
  EXPECT_EQ(Shell.FxVolume, 3);
  Shell.MusicVolume = 9;
  shell.SaveSettings();
  EXPECT_EQ(DiskBytes("outside/settings.dat"), "2\r\n3\r\nno\r\n0\r\n");
  EXPECT_TRUE(IsRegularFile(kSettingsFile));
  EXPECT_EQ(DiskBytes(kSettingsFile), "9\r\n3\r\nno\r\n0\r\n");
}
