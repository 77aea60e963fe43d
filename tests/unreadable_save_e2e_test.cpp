// A save that is there but cannot be read (a failing disk, a file the player cannot open) is
// never taken for a missing one: the game says so, on screen and on the error output, plays
// nothing of it, and writes nothing over it in that run, whatever the player does.
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "platform/files.h"

using plat::FileStep;
using plat::HeadlessBackend;

namespace {

// A player at place 12 with 48,000 points.
std::string VeteranSave() {
  std::ifstream in(QV_SOURCE_DIR "/fuzz/regress/whole_game/veteran-place12.dat", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Failure {
  const char* what;
  FileStep step;
  int error;
  const char* reason;  // as the notice says it
};
void PrintTo(const Failure& f, std::ostream* os) { *os << f.what; }

const Failure kFailures[] = {
    {"OpeningFailsOnAFlakyDisk", FileStep::kOpen, EIO, "INPUT/OUTPUT ERROR"},
    {"OpeningIsNotPermitted", FileStep::kOpen, EACCES, "PERMISSION DENIED"},
    {"TooManyFilesAreOpen", FileStep::kOpen, EMFILE, "TOO MANY OPEN FILES"},
    {"AReadFailsMidway", FileStep::kRead, EIO, "INPUT/OUTPUT ERROR"},
};

bool NoticeShown(const std::string& text) {
  for (const ShellData::Notice& n : Shell.Notices)
    if (n.text == text && n.shown) return true;
  return false;
}

}  // namespace

class UnreadableSaveTest : public GameTest, public ::testing::WithParamInterface<Failure> {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    veteran = VeteranSave();
    ASSERT_GT(veteran.size(), 3600u);
    WriteDisk("data/savegame1.dat", veteran);
    WriteDisk("data/settings.dat", "0\r\n0\r\nno\r\n1\r\n");
  }
  std::string veteran;
};

// The current player's save fails once as the title reads it. No greeting; PLAY GAME makes a
// new player in the next free slot; SAVE+EXIT saves that player; the veteran's file is as it was.
TEST_P(UnreadableSaveTest, IsNeitherPlayedNorWrittenOverAndANewPlayerGetsAFreeSlot) {
  const Failure& f = GetParam();
  plat::InjectFileFailure(f.step, f.error, "savegame1");
  bool greeted = true, noticed = false;
  testing::internal::CaptureStderr();
  EXPECT_EQ(PlayWholeGame({
                {OnTitle,
                 [&](HeadlessBackend& b) {
                   greeted = PlayerChosen();
                   noticed = NoticeShown(std::string("THE SAVED GAME OF PLAYER 1 CANNOT BE READ: ") +
                                         f.reason);
                   ClickPlayGame(b);
                 }},
                {OnPlayGameScreen, Nothing},
                TypingName("Newbie", {[&](HeadlessBackend& b) { return NameTyped() && InAlbum(b); },
                                      ClickSaveExit}),
                {OnTitle, ClickExit},
            }),
            0);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(stepsTaken, 4u);
  EXPECT_FALSE(greeted);
  EXPECT_TRUE(noticed);
  EXPECT_NE(said.find("data/savegame1.dat cannot be read ("), std::string::npos) << said;
  EXPECT_EQ(DiskBytes("data/savegame1.dat"), veteran);
  EXPECT_EQ(SaveLine(2, 7), "Newbie");
  EXPECT_EQ(DiskBytes("data/settings.dat"), "0\r\n0\r\nno\r\n2\r\n");
}

INSTANTIATE_TEST_SUITE_P(Failures, UnreadableSaveTest, ::testing::ValuesIn(kFailures),
                         [](const ::testing::TestParamInfo<Failure>& info) {
                           return std::string(info.param.what);
                         });

// The title read the save, but CONTINUE GAME's reading of it fails: nothing is played, the
// game goes back to the title, and the save is not written over.
TEST_F(UnreadableSaveTest, ContinuingASaveThatFailsToReadGoesBackToTheTitle) {
  bool sawAlbum = false, greetedAgain = true;
  EXPECT_EQ(PlayWholeGame({
                {OnTitle, ClickPlayGame},
                {OnPlayGameScreen,
                 [](HeadlessBackend& b) {
                   plat::InjectFileFailure(FileStep::kOpen, EIO, "savegame1");
                   ClickContinueGame(b);
                 }},
                {[&](HeadlessBackend& b) {
                   sawAlbum = sawAlbum || InAlbum(b);
                   return OnTitle(b);
                 },
                 [&](HeadlessBackend& b) {
                   greetedAgain = PlayerChosen();
                   PressEsc(b);
                 }},
            }),
            0);
  EXPECT_EQ(stepsTaken, 3u);
  EXPECT_FALSE(sawAlbum);
  EXPECT_FALSE(greetedAgain);
  EXPECT_EQ(DiskBytes("data/savegame1.dat"), veteran);
  // Still the current player in the settings, to be played once the save can be read.
  EXPECT_EQ(DiskBytes("data/settings.dat"), "0\r\n0\r\nno\r\n1\r\n");
}
