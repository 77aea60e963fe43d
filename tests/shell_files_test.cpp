// The settings and highscore files.
#include <gtest/gtest.h>

#include <filesystem>

#include "game_fixture.h"

class SettingsTest : public GameTest {};

// The file holds four CRLF lines: music volume, effects volume, the full-screen word and the
// player number. Loading and saving again must give back the same bytes.
TEST_F(SettingsTest, SavingWritesFourLinesWithCrLf) {
  Shell.MusicVolume = 7;
  Shell.FxVolume = 5;
  Shell.Fullscreen = "no";
  Shell.CurrentPlayer = 2;
  shell.SaveSettings();
  EXPECT_EQ(DiskBytes("data/settings.dat"), "7\r\n5\r\nno\r\n2\r\n");
  shell.LoadSettings();
  shell.SaveSettings();
  EXPECT_EQ(DiskBytes("data/settings.dat"), "7\r\n5\r\nno\r\n2\r\n");
}

TEST_F(SettingsTest, LoadingTakesEachLineAsTheConversionsSay) {
  struct Case {
    const char* file;
    float music, fx;
    const char* fullscreen;
    int player;
  };
  // Numbers take only leading digits with their sign, after skipping leading spaces: "7.5" gives
  // 7, "  3" gives 3 and "abc" gives 0. The full-screen word is kept exactly, trailing space
  // included. Volumes are clamped, so 99 gives 10 and -4 gives 0.
  const Case cases[] = {
      {"7\r\n5\r\nno\r\n2\r\n", 7, 5, "no", 2},
      {"7\n5\nno\n2\n", 7, 5, "no", 2},                  // LF alone reads the same
      {"7\r\n5\r\nyes\r\n2\r\nextra\r\n", 7, 5, "yes", 2},  // a fifth line is never read
      {"", 0, 0, "", 0},                                 // empty: all zero, a window
      {"7.5\r\n10 \r\nYES\r\n-2\r\n", 7, 10, "YES", -2},  // digits only, sign honoured
      {"abc\r\n  3\r\n", 0, 3, "", 0},                   // short file: missing lines empty
      {"99\r\n-4\r\nyes \r\n9\r\n", 10, 0, "yes ", 9},   // volumes brought into 0..10
  };
  for (const Case& c : cases) {
    WriteDisk("data/settings.dat", c.file);
    shell.LoadSettings();
    EXPECT_EQ(Shell.MusicVolume, c.music) << c.file;
    EXPECT_EQ(Shell.FxVolume, c.fx) << c.file;
    EXPECT_EQ(Shell.Fullscreen, c.fullscreen) << c.file;
    EXPECT_EQ(Shell.CurrentPlayer, c.player) << c.file;
  }
}

TEST_F(SettingsTest, AVolumeOutsideZeroToTenStaysInTheFileUntilTheVolumeChanges) {
  struct Case {
    const char* what;
    float music, fx;     // set after loading
    const char* written;
    const char* thenBack;  // written after the volumes are set back to 10 and 0
  };
  // Traced: 2147483647 loads as music 10, and -5 loads as effects 0. While a volume still equals
  // its clamped value, saving writes the file's raw text back. Setting music to 9 writes 9, and
  // after that, returning to 10 writes 10.
  const Case cases[] = {
      {"unchanged", 10, 0, "2147483647\r\n-5\r\nno\r\n1\r\n",
       "2147483647\r\n-5\r\nno\r\n1\r\n"},
      {"music lowered", 9, 0, "9\r\n-5\r\nno\r\n1\r\n", "10\r\n-5\r\nno\r\n1\r\n"},
      {"effects raised", 10, 1, "2147483647\r\n1\r\nno\r\n1\r\n",
       "2147483647\r\n0\r\nno\r\n1\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteDisk("data/settings.dat", "2147483647\r\n-5\r\nno\r\n1\r\n");
    shell.LoadSettings();
    EXPECT_EQ(Shell.MusicVolume, 10);
    EXPECT_EQ(Shell.FxVolume, 0);
    Shell.MusicVolume = c.music;
    Shell.FxVolume = c.fx;
    shell.SaveSettings();
    EXPECT_EQ(DiskBytes("data/settings.dat"), c.written);
    // What was written is the file's value from then on.
    Shell.MusicVolume = 10;
    Shell.FxVolume = 0;
    shell.SaveSettings();
    EXPECT_EQ(DiskBytes("data/settings.dat"), c.thenBack);
  }
}

// Loading reads only four lines, so saving rewrites the file with four lines.
TEST_F(SettingsTest, AFifthLineIsDroppedOnTheNextSave) {
  WriteDisk("data/settings.dat", "3\r\n4\r\nno\r\n1\r\nold junk\r\n");
  shell.LoadSettings();
  shell.SaveSettings();
  EXPECT_EQ(DiskBytes("data/settings.dat"), "3\r\n4\r\nno\r\n1\r\n");
}

// Unlike an empty file, which loads all zeros, a missing file gives these defaults and is not
// created.
TEST_F(SettingsTest, AMissingFileGivesPleasantDefaultsAndWritesNothing) {
  shell.LoadSettings();
  EXPECT_EQ(Shell.MusicVolume, 7);
  EXPECT_EQ(Shell.FxVolume, 8);
  EXPECT_EQ(Shell.Fullscreen, "no");
  EXPECT_EQ(Shell.CurrentPlayer, 0);
  EXPECT_FALSE(std::filesystem::exists("data/settings.dat"));
}

TEST_F(SettingsTest, AnUnwritableFileKeepsTheRunGoing) {
  // A directory at the file's path makes the write fail. The save must neither throw nor change
  // the settings in memory.
  std::filesystem::create_directory("data/settings.dat");  // a folder where the file belongs
  Shell.MusicVolume = 3;
  shell.SaveSettings();  // says so on the error output, nothing else
  EXPECT_TRUE(std::filesystem::is_directory("data/settings.dat"));
  EXPECT_EQ(Shell.MusicVolume, 3);
}

class HighscoreTest : public GameTest {
 protected:
  // Returns a copy of the scores, so one snapshot can be compared against a later one.
  std::vector<int32_t> Scores() const { return Shell.HighscoreScores; }
};

TEST_F(HighscoreTest, InsertingFindsTheFirstStrictlyLowerEntry) {
  struct Case {
    int32_t score;
    std::vector<int32_t> expected;
    int at;  // where the new name lands, -1 when it does not place
  };
  // The default table runs from 10000 down to 1000 in steps of 1000. A new score goes before the
  // first entry strictly lower than it, and the last entry drops off. 1000 and -5 find no lower
  // entry, so they do not place.
  const Case cases[] = {
      {5500, {10000, 9000, 8000, 7000, 6000, 5500, 5000, 4000, 3000, 2000}, 5},
      // An equal score goes below the one already there.
      {5000, {10000, 9000, 8000, 7000, 6000, 5000, 5000, 4000, 3000, 2000}, 6},
      {12000, {12000, 10000, 9000, 8000, 7000, 6000, 5000, 4000, 3000, 2000}, 0},
      {1000, {10000, 9000, 8000, 7000, 6000, 5000, 4000, 3000, 2000, 1000}, -1},
      {-5, {10000, 9000, 8000, 7000, 6000, 5000, 4000, 3000, 2000, 1000}, -1},
      {1001, {10000, 9000, 8000, 7000, 6000, 5000, 4000, 3000, 2000, 1001}, 9},
  };
  for (const Case& c : cases) {
    shell.ResetHighscores();
    shell.InsertHighscore(c.score, "Ann");
    EXPECT_EQ(Scores(), c.expected) << c.score;
    for (int i = 0; i < kHighscoreCount; ++i)
      EXPECT_EQ(Shell.HighscoreNames[i], i == c.at ? "Ann" : "RADIVUZERURA") << c.score << " " << i;
  }
}

TEST_F(HighscoreTest, APlacingScoreMovesNamesWithScoresAndRewritesTheFile) {
  shell.ResetHighscores();
  // The trailing space in the name is kept, both in the table and in the file.
  shell.InsertHighscore(5500, "Ann Lee ");
  EXPECT_EQ(Shell.HighscoreNames[5], "Ann Lee ");
  EXPECT_EQ(Shell.HighscoreNames[6], "RADIVUZERURA");
  std::string expected;
  for (int i = 0; i < 10; ++i)
    expected += std::to_string(Shell.HighscoreScores[i]) + "\r\n" + Shell.HighscoreNames[i] + "\r\n";
  EXPECT_EQ(DiskBytes("data/highscores.dat"), expected);
}

TEST_F(HighscoreTest, AResultListedUnderTheSameNameIsNotListedAgainNorWritten) {
  struct Case {
    int32_t score;
    const char* name;
    bool listed;  // a second entry is made
  };
  // Only an exact match of both score and name counts as already listed, so case and a trailing
  // space make a new entry. 5000 and 2000 under the default name match default rows.
  const Case cases[] = {
      {5500, "Kim", false},          {5500, "Kim ", true}, {5500, "kim", true},
      {5501, "Kim", true},           {5000, "Kim", true},  {5000, "RADIVUZERURA", false},
      {2000, "RADIVUZERURA", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.score << " \"" << c.name << '"');
    shell.ResetHighscores();
    shell.InsertHighscore(5500, "Kim");
    // The file is deleted after the first insert, so its existence afterwards shows whether the
    // second insert wrote one.
    std::filesystem::remove("data/highscores.dat");
    const std::vector<int32_t> before = Scores();
    shell.InsertHighscore(c.score, c.name);
    EXPECT_EQ(Scores() != before, c.listed);
    EXPECT_EQ(std::filesystem::exists("data/highscores.dat"), c.listed);
    int entries = 0;
    for (int i = 0; i < kHighscoreCount; ++i)
      entries += Shell.HighscoreScores[i] == c.score && Shell.HighscoreNames[i] == c.name;
    // Either way, the table ends with exactly one entry of this score under this name.
    EXPECT_EQ(entries, 1);
  }
}

TEST_F(HighscoreTest, AScoreThatDoesNotPlaceWritesNothing) {
  shell.ResetHighscores();
  shell.InsertHighscore(1000, "Bob");
  EXPECT_FALSE(std::filesystem::exists("data/highscores.dat"));
}

TEST_F(HighscoreTest, AnEmptyTableTakesAnyPositiveScoreAndNegativeScoresRoundTrip) {
  WriteDisk("data/highscores.dat", "");
  shell.LoadHighscores();
  // An empty file loads zero scores with empty names. 0 is not strictly greater than 0, so it does
  // not place, while 25 goes first.
  shell.InsertHighscore(0, "Zero");
  EXPECT_EQ(Shell.HighscoreScores[0], 0);
  EXPECT_EQ(Shell.HighscoreNames[0], "");
  shell.InsertHighscore(25, "");
  EXPECT_EQ(Shell.HighscoreScores[0], 25);

  Shell.HighscoreScores[5] = -75;
  shell.SaveHighscores();
  // Every score is overwritten with 1 first, so the reload visibly restores 25 and -75 from the
  // file.
  Shell.HighscoreScores.assign(10, 1);
  shell.LoadHighscores();
  EXPECT_EQ(Shell.HighscoreScores[0], 25);
  EXPECT_EQ(Shell.HighscoreNames[0], "");
  EXPECT_EQ(Shell.HighscoreScores[5], -75);
}

TEST_F(HighscoreTest, AMissingFileStartsWithTheDefaultTable) {
  shell.LoadHighscores();
  EXPECT_EQ(Shell.HighscoreScores[0], 10000);
  EXPECT_EQ(Shell.HighscoreScores[9], 1000);
  EXPECT_EQ(Shell.HighscoreNames[3], "RADIVUZERURA");
}

// Loading does not sort. The 10 goes before the 5, the first strictly lower entry, even though 50
// follows further down.
TEST_F(HighscoreTest, AnUnorderedFileStaysAsRead) {
  WriteDisk("data/highscores.dat", "5\r\na\r\n50\r\nb\r\n");
  shell.LoadHighscores();
  EXPECT_EQ(Scores(), (std::vector<int32_t>{5, 50, 0, 0, 0, 0, 0, 0, 0, 0}));
  shell.InsertHighscore(10, "c");  // goes before the first lower entry
  EXPECT_EQ(Scores(), (std::vector<int32_t>{10, 5, 50, 0, 0, 0, 0, 0, 0, 0}));
}
