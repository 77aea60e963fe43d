// The progress record and the save files.
#include <gtest/gtest.h>

#include <filesystem>

#include "game_fixture.h"

namespace {

// Builds the bytes of a save made right after a new game: six numbers (score 0, place 1, time
// 1500, pictures left 200, hints 4, playing time 0), the name line, then six lines per picture,
// its items left at 5 and five zero found flags.
std::string NewGameSave(const std::string& name) {
  std::string s = "0\r\n1\r\n1500\r\n200\r\n4\r\n0\r\n" + name + "\r\n";
  for (int i = 0; i < PictureCount; ++i) s += "5\r\n0\r\n0\r\n0\r\n0\r\n0\r\n";
  return s;
}

}  // namespace

class ProgressTest : public GameTest {};

TEST_F(ProgressTest, ANewGameSavedAtOnceIsTwelveHundredSevenLines) {
  Game.PlayerName = "Ann";
  game.StartNewGame();
  game.SaveGame(3);
  std::string bytes = DiskBytes("data/savegame3.dat");
  EXPECT_EQ(bytes, NewGameSave("Ann"));
  // With "Ann": 23 bytes of numbers, 5 for the name line and 18 for each picture, so 200 pictures
  // make 23 + 5 + 3600 = 3628.
  EXPECT_EQ(bytes.size(), 3628u);
}

// The empty name is an empty line of its own: read back as empty, and the pictures' lines
// after it must not slip up a line.
TEST_F(ProgressTest, SavingAndLoadingKeepEveryField) {
  // Each name ends with a CRLF of its own, so padding spaces must survive and an empty name must
  // still take exactly one line.
  for (const char* name : {" a  b ", ""}) {
    game.StartNewGame();
    Game.Score = -75;
    Game.Place = 7;
    Game.TimeLeft = 613;
    Game.PicturesLeft = 137;
    Game.HintsLeft = 2;
    Game.PlayingTime = 7384;
    Game.PlayerName = name;
    Game.ItemsLeft[0] = 2;  // the line right after the name
    Game.ItemFound[0] = {1, 0, 1, 1, 0};
    // Pictures 66 and 199 check a middle block and the last one, so an offset error would show
    // there.
    Game.ItemsLeft[66] = 3;
    Game.ItemFound[66] = {1, 0, 1, 0, 0};
    Game.ItemsLeft[199] = 0;
    Game.ItemFound[199] = {1, 1, 1, 1, 1};
    game.SaveGame(2);
    // The copy is taken before the reset, and the name is changed to "other", so any field the
    // load fails to write back differs from the copy.
    GameData saved = Game;
    game.StartNewGame();
    Game.PlayerName = "other";
    game.LoadGame(2);
    EXPECT_EQ(Game.Score, saved.Score) << '"' << name << '"';
    EXPECT_EQ(Game.Place, saved.Place) << '"' << name << '"';
    EXPECT_EQ(Game.TimeLeft, saved.TimeLeft) << '"' << name << '"';
    EXPECT_EQ(Game.PicturesLeft, saved.PicturesLeft) << '"' << name << '"';
    EXPECT_EQ(Game.HintsLeft, saved.HintsLeft) << '"' << name << '"';
    EXPECT_EQ(Game.PlayingTime, saved.PlayingTime) << '"' << name << '"';
    EXPECT_EQ(Game.PlayerName, name);
    EXPECT_EQ(Game.ItemsLeft, saved.ItemsLeft) << '"' << name << '"';
    EXPECT_EQ(Game.ItemFound, saved.ItemFound) << '"' << name << '"';
    // On disk: six numbers, the name line, then picture 0's six lines.
    const std::string head = "-75\r\n7\r\n613\r\n137\r\n2\r\n7384\r\n" + std::string(name) +
                             "\r\n2\r\n1\r\n0\r\n1\r\n1\r\n0\r\n";
    EXPECT_EQ(DiskBytes("data/savegame2.dat").substr(0, head.size()), head);
  }
}

TEST_F(ProgressTest, SavingReplacesALongerFileWhole) {
  // The old file is far longer than a new save, so the equality check also proves the tail was
  // dropped rather than left after the new bytes.
  WriteDisk("data/savegame1.dat", std::string(20000, 'x'));
  Game.PlayerName = "";
  game.StartNewGame();
  game.SaveGame(1);
  EXPECT_EQ(DiskBytes("data/savegame1.dat"), NewGameSave(""));
  EXPECT_FALSE(std::filesystem::exists("data/savegame1.dat.tmp"));
}

TEST_F(ProgressTest, AShortOrOddFileLoadsWithZerosAndEmptyText) {
  // Each line yields its leading number, spaces skipped, and "abc" gives 0; lines absent from the
  // file read as zero or empty text.
  WriteDisk("data/savegame4.dat", "120 points\r\n  3\r\nabc\r\n");
  game.LoadGame(4);
  EXPECT_EQ(Game.Score, 120);
  EXPECT_EQ(Game.Place, 3);
  EXPECT_EQ(Game.TimeLeft, 0);
  EXPECT_EQ(Game.PicturesLeft, 0);
  EXPECT_EQ(Game.PlayerName, "");
  EXPECT_EQ(Game.ItemsLeft[0], 0);
  EXPECT_EQ(Game.ItemFound[199][4], 0);
}

TEST_F(ProgressTest, APlaceOutsideTheAdventureIsBroughtToTheNearestRealOne) {
  struct Case {
    const char* line;
    int32_t place;
  };
  // Place 0 or below becomes 1 and anything above 21 becomes 20, while 20 and 21, a finished game,
  // are kept as they are.
  for (Case c : {Case{"0", 1}, Case{"-4", 1}, Case{"999", 20}, Case{"22", 20}, Case{"21", 21},
                 Case{"20", 20}}) {
    WriteDisk("data/savegame5.dat", std::string("10\r\n") + c.line + "\r\n");
    game.LoadGame(5);
    EXPECT_EQ(Game.Place, c.place) << c.line;
  }
}

TEST_F(ProgressTest, AMissingSaveLoadsAsAFreshGame) {
  Game.Score = 900;
  Game.Place = 9;
  Game.PlayerName = "Zed";
  // Slot 6 has no file: the load resets the game to fresh values, clears the name, and does not
  // create the file.
  game.LoadGame(6);
  EXPECT_EQ(Game.Score, 0);
  EXPECT_EQ(Game.Place, 1);
  EXPECT_EQ(Game.PicturesLeft, PictureCount);
  EXPECT_EQ(Game.TimeLeft, PlaceTimeBase);
  EXPECT_EQ(Game.PlayerName, "");
  EXPECT_FALSE(std::filesystem::exists("data/savegame6.dat"));
}

TEST_F(ProgressTest, ANewGameResetsEverythingButTheNameAndPicture) {
  Game.PlayerName = "Keep Me";
  Game.CurrentPicture = 57;
  Game.Score = 5;
  Game.MapProgress = 40;
  Game.ItemFound[10][2] = 1;
  Game.ItemsLeft[10] = 4;
  game.StartNewGame();
  EXPECT_EQ(Game.PlayerName, "Keep Me");
  EXPECT_EQ(Game.CurrentPicture, 57);
  EXPECT_EQ(Game.Score, 0);
  EXPECT_EQ(Game.Place, 1);
  EXPECT_EQ(Game.MapProgress, 0);
  EXPECT_EQ(Game.TimeLeft, 1500);
  EXPECT_EQ(Game.PicturesLeft, 200);
  EXPECT_EQ(Game.HintsLeft, 4);
  EXPECT_EQ(Game.PlayingTime, 0);
  EXPECT_EQ(Game.ItemFound[10][2], 0);
  EXPECT_EQ(Game.ItemsLeft[10], 5);
}

TEST_F(ProgressTest, ContinuingAfterATimeUpRestartsThePlaceClock) {
  struct Case {
    int32_t place, timeLeft, expectedScore, expectedTime;
  };
  // After a time-up the score drops to 0 and the clock restarts at 1500 minus 60 per place, e.g.
  // place 2 gives 1500 - 120 = 1380.
  const Case cases[] = {
      {1, 0, 0, 1440}, {2, 0, 0, 1380}, {20, 0, 0, 300}, {21, 0, 0, 240},
      {4, 37, 880, 37},  // time left: everything as saved
  };
  for (const Case& c : cases) {
    game.StartNewGame();
    Game.Score = 880;
    Game.Place = c.place;
    Game.TimeLeft = c.timeLeft;
    Game.HintsLeft = 0;
    game.SaveGame(1);
    // Points ContinueGame at slot 1; the new game before it ensures every value checked comes from
    // the file.
    Shell.CurrentPlayer = 1;
    game.StartNewGame();
    game.ContinueGame();
    EXPECT_EQ(Game.Score, c.expectedScore) << c.place;
    EXPECT_EQ(Game.TimeLeft, c.expectedTime) << c.place;
    EXPECT_EQ(Game.HintsLeft, 0) << "hints are not restored";
    EXPECT_EQ(Game.Place, c.place);
  }
}
