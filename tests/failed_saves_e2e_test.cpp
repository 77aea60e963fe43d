// Saves that fail (a full disk, a read-only folder, data/ gone) in the whole game: the player
// is told on the screen that follows, one line a failed save for a few seconds, while the game
// goes on; the error output names the cause; and a highscore that could not be written is
// written at the next save of the table.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "platform/canvas.h"
#include "platform/files.h"
#include "platform/image.h"

using plat::FileStep;
using plat::HeadlessBackend;

namespace {

std::vector<Text> NoticesShown() {
  std::vector<Text> texts;
  for (const ShellData::Notice& n : Shell.Notices)
    if (n.shown) texts.push_back(n.text);
  return texts;
}

// Pixels of the top strip of a frame that differ from the plain title picture.
int TopStripChanged(const std::vector<uint32_t>& frame) {
  static const plat::ImagePtr title = plat::LoadImage("incbin::data/screens/titlescreen.png");
  int changed = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < plat::kFrameWidth; ++x) {
      const size_t i = size_t(y) * plat::kFrameWidth + x;
      changed += (frame[i] & 0xFFFFFFu) != (title->Pixels()[i] & 0xFFFFFFu);
    }
  return changed;
}

}  // namespace

class FailedSaveTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    SaveChosenPlayer([] {
      Game.PlayerName = "Kim";
      Game.Score = 5500;
      Game.PlayingTime = 60;
    });
    shell.ResetHighscores();
    shell.SaveHighscores();
    save = DiskBytes("data/savegame1.dat");
    highscores = DiskBytes("data/highscores.dat");
  }
  // PLAY GAME, CONTINUE GAME and SAVE+EXIT, and what the title shows after.
  std::vector<Step> SaveAndExit() {
    return {
        {OnTitle, ClickPlayGame},
        {OnPlayGameScreen, ClickContinueGame},
        {[](HeadlessBackend& b) { return InAlbum(b) && Waiting(b); },
         [](HeadlessBackend& b) {
           Game.Score = 5600;  // played on
           ClickSaveExit(b);
         }},
    };
  }
  // The default table with the 5,600 points of SaveAndExit's player listed.
  static std::string TableWithKim() {
    std::string table;
    for (int score : {10000, 9000, 8000, 7000, 6000, 5600, 5000, 4000, 3000, 2000})
      table += std::to_string(score) + "\r\n" + (score == 5600 ? "Kim" : "RADIVUZERURA") + "\r\n";
    return table;
  }
  std::string save, highscores;
};

TEST_F(FailedSaveTest, EachFailedSaveIsShownOnTheNextScreenForAFewSecondsAndTheGameGoesOn) {
  struct Case {
    const char* what;
    FileStep step;
    int error;
    const char* failing;  // part of the files' names
    std::vector<Text> notices;
  };
  const Case cases[] = {
      {"a read-only folder", FileStep::kCreate, EROFS, "data/",
       {"YOUR PROGRESS COULD NOT BE SAVED: READ-ONLY FILE SYSTEM",
        "THE HIGHSCORES COULD NOT BE SAVED: READ-ONLY FILE SYSTEM"}},
      {"a full disk for the save", FileStep::kWrite, ENOSPC, "savegame1",
       {"YOUR PROGRESS COULD NOT BE SAVED: NO SPACE LEFT ON DEVICE"}},
      {"a failing disk for the highscores", FileStep::kSync, EIO, "highscores",
       {"THE HIGHSCORES COULD NOT BE SAVED: INPUT/OUTPUT ERROR"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plat::ResetFileFailures();
    Shell.Notices.clear();
    plat::InjectFileFailure(c.step, c.error, c.failing, 2);
    std::vector<Text> shown;
    std::vector<uint32_t> withNotice, afterIt;
    std::string saveThen, tableThen;
    std::vector<Step> steps = SaveAndExit();
    steps.push_back({OnTitle, [&](HeadlessBackend& b) {
                       shown = NoticesShown();
                       withNotice = b.lastFrame;
                       saveThen = DiskBytes("data/savegame1.dat");
                       tableThen = DiskBytes("data/highscores.dat");
                     }});
    steps.push_back({[](HeadlessBackend& b) { return OnTitle(b) && Shell.Notices.empty(); },
                     [&](HeadlessBackend& b) {
                       afterIt = b.lastFrame;
                       ClickExit(b);
                     }});
    testing::internal::CaptureStderr();
    EXPECT_EQ(PlayWholeGame(steps), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(stepsTaken, steps.size());
    EXPECT_EQ(shown, c.notices);
    EXPECT_GT(TopStripChanged(withNotice), 1000);
    EXPECT_EQ(TopStripChanged(afterIt), 0);
    const std::string cause = std::string("(") + std::strerror(c.error) + ")";
    EXPECT_NE(said.find(cause + "; it keeps its earlier content"), std::string::npos) << said;
    // What failed kept its earlier content; what did not was saved.
    const bool saveFailed = std::string(c.failing) != "highscores";
    const bool tableFailed = std::string(c.failing) != "savegame1";
    EXPECT_EQ(saveThen == save, saveFailed);
    EXPECT_EQ(tableThen == highscores, tableFailed);
    WriteDisk("data/savegame1.dat", save);
    WriteDisk("data/highscores.dat", highscores);
  }
}

TEST_F(FailedSaveTest, AFailedSettingsSaveIsShownOnTheTitle) {
  plat::InjectFileFailure(FileStep::kRename, EACCES, "settings");
  std::vector<Text> shown;
  EXPECT_EQ(PlayWholeGame({
                {OnTitle, [](HeadlessBackend& b) { b.Click(400, 487); }},  // OPTIONS
                {[](HeadlessBackend&) { return Game.GameState == "wait"; },
                 [](HeadlessBackend& b) { b.Click(675, 540); }},  // OK
                {OnTitle,
                 [&](HeadlessBackend& b) {
                   shown = NoticesShown();
                   ClickExit(b);
                 }},
            }),
            0);
  EXPECT_EQ(shown, std::vector<Text>{"THE SETTINGS COULD NOT BE SAVED: PERMISSION DENIED"});
  EXPECT_EQ(DiskBytes("data/settings.dat"), "0\r\n0\r\nno\r\n1\r\n");
}

// A save that failed leaves the progress in play, newer than the file: the title and CONTINUE
// GAME go on with it instead of reading the file over it, and it is written at the next save
// that succeeds, or when the game ends.
TEST_F(FailedSaveTest, TheProgressOfAFailedSaveStaysInPlayUntilItIsWritten) {
  struct Case {
    const char* what;
    bool playsAgain;  // PLAY GAME, CONTINUE GAME and SAVE+EXIT again before EXIT
  };
  for (const Case c : {Case{"saved again", true}, Case{"saved at the end", false}}) {
    SCOPED_TRACE(c.what);
    plat::ResetFileFailures();
    WriteDisk("data/savegame1.dat", save);
    plat::InjectFileFailure(FileStep::kWrite, ENOSPC, "savegame1");
    int32_t scoreOnTitle = 0, scoreInAlbum = 0;
    std::string fileOnTitle;
    std::vector<Step> steps = SaveAndExit();
    steps.push_back({OnTitle, [&](HeadlessBackend&) {
                       scoreOnTitle = Game.Score;
                       fileOnTitle = DiskBytes("data/savegame1.dat");
                     }});
    if (c.playsAgain) {
      steps.push_back({OnTitle, ClickPlayGame});
      steps.push_back({OnPlayGameScreen, ClickContinueGame});
      steps.push_back({[](HeadlessBackend& b) { return InAlbum(b) && Waiting(b); },
                       [&](HeadlessBackend& b) {
                         scoreInAlbum = Game.Score;
                         ClickSaveExit(b);
                       }});
    }
    steps.push_back({OnTitle, ClickExit});
    testing::internal::CaptureStderr();
    EXPECT_EQ(PlayWholeGame(steps), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(stepsTaken, steps.size());
    EXPECT_EQ(fileOnTitle, save);
    EXPECT_EQ(scoreOnTitle, 5600);
    if (c.playsAgain) {
      EXPECT_EQ(scoreInAlbum, 5600);
    }
    EXPECT_EQ(plat::TextToInt(DiskBytes("data/savegame1.dat").substr(0, 6)), 5600);
  }
}

// The disk has room again before the player leaves: what the failed write kept in memory, a
// volume set on the options screen or a new highscore, reaches its file as the game ends.
TEST_F(FailedSaveTest, WhatAFailedWriteKeptIsWrittenAtQuitting) {
  struct Case {
    const char* what;
    const char* failing;
    std::vector<Step> steps;
    const char* file;
    std::string expected;
  };
  const Case cases[] = {
      {"the settings",
       "settings",
       {{OnTitle, [](HeadlessBackend& b) { b.Click(400, 487); }},  // OPTIONS
        {[](HeadlessBackend&) { return Game.GameState == "wait"; },
         [](HeadlessBackend& b) { b.Click(690, 205); }},  // music +
        {[](HeadlessBackend&) { return Shell.MusicVolume == 1; },
         [](HeadlessBackend& b) { b.Click(675, 540); }}},  // OK
       "data/settings.dat",
       "1\r\n0\r\nno\r\n1\r\n"},
      {"a highscore", "highscores", SaveAndExit(), "data/highscores.dat", TableWithKim()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plat::ResetFileFailures();
    plat::InjectFileFailure(FileStep::kWrite, ENOSPC, c.failing);
    const std::string before = DiskBytes(c.file);
    std::string between;
    std::vector<Step> steps = c.steps;
    steps.push_back({OnTitle, [&](HeadlessBackend& b) {
                       between = DiskBytes(c.file);
                       ClickExit(b);
                     }});
    testing::internal::CaptureStderr();
    EXPECT_EQ(PlayWholeGame(steps), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(stepsTaken, steps.size());
    EXPECT_EQ(between, before);
    EXPECT_EQ(DiskBytes(c.file), c.expected);
  }
}

// The table kept the entry in memory while its write failed; the next SAVE+EXIT offers the same
// result again, which is already listed: it is written now.
TEST_F(FailedSaveTest, AHighscoreWhoseWriteFailedIsWrittenAtTheNextSave) {
  plat::InjectFileFailure(FileStep::kWrite, ENOSPC, "highscores");
  std::vector<Step> steps = SaveAndExit();
  std::string tableBetween;
  steps.push_back(
      {OnTitle, [&](HeadlessBackend&) { tableBetween = DiskBytes("data/highscores.dat"); }});
  for (const Step& step : SaveAndExit()) steps.push_back(step);
  steps.push_back({OnTitle, ClickExit});
  EXPECT_EQ(PlayWholeGame(steps), 0);
  EXPECT_EQ(stepsTaken, steps.size());
  EXPECT_EQ(tableBetween, highscores);
  EXPECT_EQ(DiskBytes("data/highscores.dat"), TableWithKim());
}
