// The player menu and its delete confirmation, driven by a scripted player.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "screen_fixture.h"
#include "platform/audio.h"
#include "platform/canvas.h"
#include "platform/input.h"

using plat::HeadlessBackend;

namespace {

// Where the scripted player clicks.
constexpr int kCreateX = 400, kCreateY = 125;
constexpr int kSelectX = 200, kSelectY = 545;
constexpr int kRenameX = 400, kRenameY = 545;
constexpr int kDeleteX = 600, kDeleteY = 545;
constexpr int kConfirmX = 400, kConfirmY = 230;
constexpr int kCancelX = 400, kCancelY = 330;
int RowY(int b) { return 125 + 50 * b; }

std::string NewGameSave(const std::string& name) {
  std::string s = "0\r\n1\r\n1500\r\n200\r\n4\r\n0\r\n" + name + "\r\n";
  for (int i = 0; i < PictureCount; ++i) s += "5\r\n0\r\n0\r\n0\r\n0\r\n0\r\n";
  return s;
}

using Rows = std::array<std::string, PlayerSlotCount>;

}  // namespace

class PlayerMenuTest : public ScreenTest {
 protected:

  static std::string Path(int slot) { return SaveGamePath(slot); }

  // A save with progress of its own, so that every player's file differs.
  std::string WriteSave(int slot, const std::string& name) {
    game.StartNewGame();
    Game.PlayerName = name;
    Game.Score = 100 * slot + 7;
    Game.Place = 2 + slot;
    Game.PlayingTime = 1000 + slot;
    Game.ItemsLeft[10 * slot] = 3;
    Game.ItemFound[10 * slot] = {1, 0, 1, 0, 0};
    game.SaveGame(slot);
    saves[slot] = DiskBytes(Path(slot));
    return saves[slot];
  }
  void WriteSaves(const std::string& names) {  // one letter a player, slots from 1
    for (size_t i = 0; i < names.size(); ++i) WriteSave(int(i) + 1, std::string(1, names[i]));
  }
  // Between the cases of a table: no saves, no input left over.
  void ClearSlots() {
    for (int s = 1; s <= PlayerSlotCount; ++s) std::filesystem::remove_all(Path(s));
    saves.clear();
    plat::ResetInput();
  }
  // The slots that hold a file, with their bytes.
  std::map<int, std::string> Disk() const {
    std::map<int, std::string> files;
    for (int s = 1; s <= PlayerSlotCount; ++s)
      if (std::filesystem::is_regular_file(Path(s))) files[s] = DiskBytes(Path(s));
    return files;
  }

  // Compares the save files with `expected` slot by slot, naming what differs (the files are
  // too long to print).
  void ExpectDisk(const std::map<int, std::string>& expected) {
    std::map<int, std::string> actual = Disk();
    for (int s = 1; s <= PlayerSlotCount; ++s) {
      bool want = expected.count(s) > 0, have = actual.count(s) > 0;
      if (want != have) {
        ADD_FAILURE() << "slot " << s << (want ? " is missing" : " should not exist");
      } else if (want && expected.at(s) != actual.at(s)) {
        ADD_FAILURE() << "slot " << s << " differs; name line " << NameLine(actual.at(s))
                      << ", expected " << NameLine(expected.at(s));
      }
    }
  }
  static std::string NameLine(const std::string& save) {
    size_t at = 0;
    for (int line = 0; line < 6 && at != std::string::npos; ++line) {
      at = save.find('\n', at);
      if (at != std::string::npos) ++at;
    }
    if (at == std::string::npos) return "(none)";
    return '"' + save.substr(at, save.find('\r', at) - at) + '"';
  }

  // A click that opens the name entry, then the name, typed once the entry is open (what was
  // typed before it opened does not count), and Enter once the entry has taken the last
  // character.
  void ClickThenName(int x, int y, const std::string& name) {
    ClickAt(x, y);
    NameAtOnce(name);
  }
  // For a name entry that opens before the first frame.
  void NameAtOnce(const std::string& name) {
    Then([=] { hb.TypeText(name); });
    Idle(int(std::max<size_t>(name.size(), 1)) - 1);
    Then([=] { hb.PressKey(plat::kKeyEnter); });
  }

  // Runs the menu with the script; returns its result, or -1 when it does not return.
  int RunMenu(int current) {
    int result = -1;
    RunScripted([&] { result = game.RunPlayerMenu(current); }, "the menu");
    return result;
  }

  static bool SameRegion(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int x1,
                         int y1, int x2, int y2) {
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x)
        if (a[size_t(y) * plat::kFrameWidth + x] != b[size_t(y) * plat::kFrameWidth + x])
          return false;
    return true;
  }
  // The six rows of the last frame, with the bar on row `bar` (0: none).
  void ExpectRows(const Rows& rows, int bar) {
    std::vector<uint32_t> ref = Reference([&] {
      for (int b = 1; b <= PlayerSlotCount; ++b) {
        if (b == bar) {
          plat::SetColor(255, 128, 128);
          plat::DrawRect(200, float(110 + 50 * b), 400, 40);
          plat::SetColor(255, 255, 255);
        }
        shell.DrawTextScaled("c", 400, 110 + 50 * b, rows[b - 1], 32, 70, 50, 0, 0, 0, 0, 0);
      }
    });
    EXPECT_TRUE(SameRegion(hb.lastFrame, ref, 0, 151, 799, 519)) << "rows differ";
  }
  // Nothing but the background in that rectangle of the last frame.
  void ExpectNoButton(int x1, int y1, int x2, int y2) {
    EXPECT_TRUE(SameRegion(hb.lastFrame, Reference([] {}), x1, y1, x2, y2));
  }

  std::map<int, std::string> saves;  // bytes written by WriteSave, by slot
};

// ---- the first player -----------------------------------------------------------------------

TEST_F(PlayerMenuTest, FirstStartAsksANameSavesANewGameInSlotOneAndReturnsOne) {
  for (std::string name : {"Ann", "", "Zoe Q 12"}) {
    SCOPED_TRACE(name);
    ClearSlots();
    NameAtOnce(name);
    EXPECT_EQ(RunMenu(0), 1);
    ExpectDisk((std::map<int, std::string>{{1, NewGameSave(name)}}));
    EXPECT_EQ(Game.PlayerName, name);
    // The name entry's frames (the first before anything is typed), then the menu's first
    // frame, finished and presented.
    EXPECT_EQ(presented, int(std::max<size_t>(name.size(), 1)) + 2);
    EXPECT_TRUE(klickFrames.empty());
  }
}

TEST_F(PlayerMenuTest, WithoutAChosenPlayerTheNewOneTakesTheFirstFreeSlotAfterTheLast) {
  struct Case {
    std::vector<int> inUse;
    int current;  // 0, out of range, or a slot whose save has gone while none is left
    int expected;
  };
  const Case cases[] = {
      {{1, 2}, 0, 3}, {{1, 3}, 0, 4}, {{1, 2}, -1, 3}, {{1, 2}, 7, 3},
      {{}, 99, 1},    {{}, 5, 1},     {{1, 2, 3, 4, 5}, 0, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "current " << c.current << ", expected " << c.expected);
    ClearSlots();
    for (int s : c.inUse) WriteSave(s, "P" + std::to_string(s));
    std::map<int, std::string> before = Disk();
    NameAtOnce("New");
    EXPECT_EQ(RunMenu(c.current), c.expected);
    std::map<int, std::string> after = before;
    after[c.expected] = NewGameSave("New");
    ExpectDisk(after);
  }
}

TEST_F(PlayerMenuTest, SixPlayersAndNoneChosenOpenTheMenuOnTheFirstRow) {
  WriteSaves("ABCDEF");
  ClickAt(kSelectX, kSelectY);
  EXPECT_EQ(RunMenu(0), 1);
  ExpectDisk(saves);
  ExpectRows({"A", "B", "C", "D", "E", "F"}, 1);
}

// The current player's save removed from outside: the others stay choosable, nothing is made.
TEST_F(PlayerMenuTest, ACurrentSlotWhoseSaveHasGoneOpensTheMenuOnTheFirstRow) {
  for (int current : {3, 4, 6}) {
    SCOPED_TRACE(current);
    ClearSlots();
    WriteSaves("AB");
    ClickAt(kSelectX, kSelectY);
    EXPECT_EQ(RunMenu(current), 1);
    ExpectDisk(saves);
    ExpectRows({"A", "B", "empty", "empty", "empty", "empty"}, 1);
  }
}

// ---- buttons that are not there -------------------------------------------------------------

TEST_F(PlayerMenuTest, SixPlayersHaveNoCreateButtonAndAClickThereDoesNothing) {
  WriteSaves("ABCDEF");
  ClickAt(kCreateX, kCreateY);
  Idle(1);
  ClickAt(kSelectX, kSelectY);
  EXPECT_EQ(RunMenu(3), 3);
  ExpectDisk(saves);
  EXPECT_EQ(presented, 4);  // no name entry opened
  EXPECT_EQ(klickFrames, std::vector<int>{4});
  ExpectNoButton(270, 100, 530, 150);
}

TEST_F(PlayerMenuTest, OnePlayerHasNoDeleteButtonAndAClickThereDoesNothing) {
  WriteSaves("A");
  ClickAt(kDeleteX, kDeleteY);
  Idle(1);
  ClickAt(kSelectX, kSelectY);
  EXPECT_EQ(RunMenu(1), 1);
  ExpectDisk(saves);
  EXPECT_EQ(presented, 4);  // no confirmation opened
  EXPECT_EQ(klickFrames, std::vector<int>{4});
  ExpectNoButton(540, 520, 660, 570);
  ExpectRows({"A", "empty", "empty", "empty", "empty", "empty"}, 1);
}

// ---- choosing, creating, renaming -----------------------------------------------------------

TEST_F(PlayerMenuTest, SharedEdgesGoToTheEarlierRow) {
  WriteSaves("ABC");
  // (400, 150) is CREATE NEW PLAYER, not the row of slot 1.
  ClickThenName(400, 150, "Dan");
  EXPECT_EQ(RunMenu(3), 4);
  EXPECT_TRUE(Disk()[4] == NewGameSave("Dan"));
  EXPECT_EQ(Game.PlayerName, "Dan");
  // (400, 200) is the row of slot 1, not that of slot 2.
  ClickAt(400, 200);
  ClickAt(kSelectX, kSelectY);
  EXPECT_EQ(RunMenu(3), 1);
  ExpectRows({"A", "B", "C", "Dan", "empty", "empty"}, 1);
}

TEST_F(PlayerMenuTest, CreateNewPlayerTakesTheNextSlotClicksAndEndsTheMenu) {
  WriteSaves("AB");
  ClickThenName(kCreateX, kCreateY, "Cy");
  EXPECT_EQ(RunMenu(1), 3);
  std::map<int, std::string> expected = saves;
  expected[3] = NewGameSave("Cy");
  ExpectDisk(expected);
  EXPECT_EQ(klickFrames, std::vector<int>{5});  // after the name, in the frame that ends
}

TEST_F(PlayerMenuTest, ANamedRowTakesTheBarAndAnEmptyRowDoesNothing) {
  WriteSaves("AB");
  ClickAt(400, RowY(4));  // "empty"
  Idle(1);
  ClickAt(400, RowY(1));
  Idle(1);
  ClickAt(kSelectX, kSelectY);
  EXPECT_EQ(RunMenu(2), 1);
  EXPECT_EQ(klickFrames, (std::vector<int>{4, 6}));
  ExpectDisk(saves);
  ExpectRows({"A", "B", "empty", "empty", "empty", "empty"}, 1);
}

TEST_F(PlayerMenuTest, RenameOfALowerSlotChangesOnlyItsNameLine) {
  WriteSaves("AB");
  ClickThenName(kRenameX, kRenameY, "\bAmy");
  Idle(1);
  ClickAt(kSelectX, kSelectY);
  EXPECT_EQ(RunMenu(1), 1);
  std::string renamed = saves[1];
  size_t at = renamed.find("\r\nA\r\n");
  ASSERT_NE(at, std::string::npos);
  renamed.replace(at, 5, "\r\nAmy\r\n");
  ExpectDisk((std::map<int, std::string>{{1, renamed}, {2, saves[2]}}));
  ExpectRows({"Amy", "B", "empty", "empty", "empty", "empty"}, 1);
  EXPECT_EQ(klickFrames.size(), 2u);  // RENAME and SELECT
}

// ---- deleting ---------------------------------------------------------------------------------

TEST_F(PlayerMenuTest, DeletingAMiddleSlotMovesTheLaterSavesDown) {
  WriteSaves("ABC");
  ClickAt(kDeleteX, kDeleteY);
  ClickAt(kConfirmX, kConfirmY);
  Idle(2);
  ClickAt(kSelectX, kSelectY);
  EXPECT_EQ(RunMenu(2), 1);
  ExpectDisk((std::map<int, std::string>{{1, saves[1]}, {2, saves[3]}}));
  ExpectRows({"A", "C", "empty", "empty", "empty", "empty"}, 1);
  // DELETE clicks; the confirmation is silent; then SELECT.
  EXPECT_EQ(klickFrames, (std::vector<int>{2, 6}));
}

TEST_F(PlayerMenuTest, EachClickActsWhereItWasPressedWhereverThePointerWentSince) {
  WriteSaves("ABC");
  ClickMovingOn(400, RowY(3), kDeleteX, kDeleteY);    // chooses C
  ClickMovingOn(kDeleteX, kDeleteY, kSelectX, kSelectY);  // asks about C
  ClickMovingOn(kCancelX, kCancelY, kConfirmX, kConfirmY);
  Idle(2);
  ClickMovingOn(kSelectX, kSelectY, kRenameX, kRenameY);
  EXPECT_EQ(RunMenu(1), 3);
  ExpectDisk(saves);
  EXPECT_EQ(klickFrames, (std::vector<int>{2, 3, 7}));
}

TEST_F(PlayerMenuTest, DeletingTheHighestSlotMovesNothing) {
  WriteSaves("ABC");
  ClickAt(kDeleteX, kDeleteY);
  ClickAt(kConfirmX, kConfirmY);
  Idle(2);
  ClickAt(kSelectX, kSelectY);
  EXPECT_EQ(RunMenu(3), 1);
  ExpectDisk((std::map<int, std::string>{{1, saves[1]}, {2, saves[2]}}));
  ExpectRows({"A", "B", "empty", "empty", "empty", "empty"}, 1);
}

TEST_F(PlayerMenuTest, TheConfirmationDeletesInItsWideZoneAndCancelChangesNothing) {
  struct Case {
    int x, y;
    const char* result;  // "delete", "cancel", or "none" (then CANCEL is clicked)
  };
  const Case cases[] = {
      {275, 230, "delete"}, {250, 200, "delete"}, {550, 260, "delete"}, {249, 230, "none"},
      {551, 230, "none"},   {400, 280, "none"},   {400, 330, "cancel"}, {300, 360, "cancel"},
      {299, 330, "none"},   {501, 330, "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    ClearSlots();
    WriteSaves("ABC");
    std::string result = c.result;
    ClickAt(kDeleteX, kDeleteY);
    ClickAt(c.x, c.y);
    if (result == "none") ClickAt(kCancelX, kCancelY);
    Idle(2);
    ClickAt(kSelectX, kSelectY);
    if (result == "delete") {
      EXPECT_EQ(RunMenu(2), 1);
      ExpectDisk((std::map<int, std::string>{{1, saves[1]}, {2, saves[3]}}));
    } else {
      EXPECT_EQ(RunMenu(2), 2);
      ExpectDisk(saves);
      ExpectRows({"A", "B", "C", "empty", "empty", "empty"}, 2);
    }
  }
}

TEST_F(PlayerMenuTest, TheConfirmationShowsTheChosenPlayerAndHighlightsTheWideZone) {
  WriteSaves("ABC");
  std::vector<uint32_t> confirmation;
  ClickAt(kDeleteX, kDeleteY);
  Then([&] {
    confirmation = hb.lastFrame;
    hb.MoveMouse(260, 250);  // left of the drawn DELETE, inside its zone
  });
  Then([&] {
    confirmation = hb.lastFrame;
    hb.Click(kCancelX, kCancelY);
  });
  Idle(2);
  ClickAt(kSelectX, kSelectY);
  EXPECT_EQ(RunMenu(2), 2);
  EXPECT_TRUE(confirmation == Reference([&] {
                shell.DrawTextScaled("c", 400, 30, "DELETE PLAYER?", 48, 0, 0, 0, 0, 0, 0, 0);
                shell.DrawTextScaled("c", 400, 100, "B", 64, 70, 50, 0, 0, 0, 0, 0);
                shell.DrawTextScaled("c", 400, 260, "Choosing DELETE will delete your saved game!",
                                     24, 0, 0, 0, 0, 0, 0, 0);
                shell.DrawButton(300, 200, 500, 260, "DELETE", 48, 70, 50, 0, 1);
                shell.DrawButton(300, 300, 500, 360, "CANCEL", 48, 70, 50, 0, 0);
              }));
}

TEST_F(PlayerMenuTest, EscAndTheCloseBoxDoNothingInTheMenuOrTheConfirmationAndEscIsTaken) {
  WriteSaves("ABC");
  Then([&] {
    hb.PressKey(plat::kKeyEscape);
    hb.RequestQuit();
  });
  ClickAt(kDeleteX, kDeleteY);
  Then([&] {
    hb.PressKey(plat::kKeyEscape);
    hb.RequestQuit();
  });
  Idle(1);
  ClickAt(kCancelX, kCancelY);
  Idle(2);
  ClickAt(kSelectX, kSelectY);
  EXPECT_EQ(RunMenu(2), 2);
  ExpectDisk(saves);
  // The close request waits for the next screen that tests it; Esc is not passed on.
  EXPECT_TRUE(plat::AppTerminate());
  EXPECT_EQ(plat::KeyHit(plat::kKeyEscape), 0);
}

// ---- slots missing from outside, and interrupted deletes ------------------------------------

TEST_F(PlayerMenuTest, AGapShowsAnEmptyNameAndIsFilledBeforeItIsSelected) {
  WriteSave(1, "A");
  WriteSave(3, "C");
  ClickAt(400, RowY(2));
  Idle(1);
  ClickThenName(kSelectX, kSelectY, "Gus");
  EXPECT_EQ(RunMenu(1), 2);
  ExpectDisk((std::map<int, std::string>{{1, saves[1]}, {2, NewGameSave("Gus")}, {3, saves[3]}}));
  EXPECT_EQ(Game.PlayerName, "Gus");
}

TEST_F(PlayerMenuTest, RenameOnAGapFillsItAndKeepsTheMenuOpen) {
  WriteSave(1, "A");
  WriteSave(3, "C");
  ClickThenName(kRenameX, kRenameY, "Gus");
  Idle(1);
  ClickAt(kSelectX, kSelectY);
  EXPECT_EQ(RunMenu(2), 2);
  ExpectDisk((std::map<int, std::string>{{1, saves[1]}, {2, NewGameSave("Gus")}, {3, saves[3]}}));
  ExpectRows({"A", "Gus", "C", "empty", "empty", "empty"}, 2);
}

TEST_F(PlayerMenuTest, AfterAnInterruptedDeleteTheGapMovesDownAndNoSaveIsLost) {
  // What a delete of slot 2 leaves when the program stops before moving the later saves.
  WriteSave(1, "A");
  WriteSave(3, "C");
  WriteSave(4, "D");
  ClickAt(400, RowY(1));
  ClickAt(kDeleteX, kDeleteY);
  ClickAt(kConfirmX, kConfirmY);
  Idle(2);
  Then([&] { ExpectRows({"", "C", "D", "empty", "empty", "empty"}, 1); });
  ClickThenName(kSelectX, kSelectY, "Eve");  // slot 1 is now the gap: it is filled
  EXPECT_EQ(RunMenu(3), 1);
  ExpectDisk((std::map<int, std::string>{{1, NewGameSave("Eve")}, {2, saves[3]}, {3, saves[4]}}));
}

TEST_F(PlayerMenuTest, AMoveThatCannotBeMadeStopsTheDeleteWithoutOverwritingAnything) {
  WriteSave(1, "A");
  // Slot 2's name is taken by a folder: the move of slot 3 onto it fails.
  std::filesystem::create_directory(Path(2));
  WriteDisk(Path(2) + "/keep", "x");
  WriteSave(3, "C");
  WriteSave(4, "D");
  ClickAt(kDeleteX, kDeleteY);
  ClickAt(kConfirmX, kConfirmY);
  Idle(2);
  ClickAt(kSelectX, kSelectY);
  EXPECT_EQ(RunMenu(2), 1);
  ExpectDisk((std::map<int, std::string>{{1, saves[1]}, {3, saves[3]}, {4, saves[4]}}));
  EXPECT_EQ(DiskBytes(Path(2) + "/keep"), "x");
  ExpectRows({"A", "", "C", "D", "empty", "empty"}, 1);
}

// ---- saves that cannot be read ----------------------------------------------------------------

// A save that is there but cannot be read (here: its first opening fails) shows as
// "unreadable" and cannot be chosen, renamed, deleted, moved or written over in that run.
TEST_F(PlayerMenuTest, ASaveThatCannotBeReadCannotBeChosenAndIsNeverWrittenOver) {
  struct Case {
    const char* what;
    int current;
    int unreadable;
    std::function<void()> script;
    int returns;
    Rows rows;  // as shown at the end
  };
  const Case cases[] = {
      {"its row clicked, then SELECT", 1, 2,
       [this] {
         ClickAt(400, RowY(2));
         Idle(1);
         ClickAt(kSelectX, kSelectY);
       },
       1, {"A", "unreadable", "C", "empty", "empty", "empty"}},
      {"the current player: the menu opens on the first row that can be read", 1, 1,
       [this] { ClickAt(kSelectX, kSelectY); }, 2,
       {"unreadable", "B", "C", "empty", "empty", "empty"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearSlots();
    plat::ResetFileFailures();
    WriteSaves("ABC");
    plat::InjectFileFailure(plat::FileStep::kOpen, EIO, Path(c.unreadable));
    c.script();
    EXPECT_EQ(RunMenu(c.current), c.returns);
    ExpectDisk(saves);
    ExpectRows(c.rows, c.returns);
    EXPECT_EQ(klickFrames.size(), 1u);  // SELECT only
  }
}

TEST_F(PlayerMenuTest, DeletingBelowASaveThatCannotBeReadLeavesItWhereItIs) {
  WriteSaves("ABC");
  plat::InjectFileFailure(plat::FileStep::kRead, EIO, Path(2));
  ClickAt(kDeleteX, kDeleteY);  // the bar is on A
  ClickAt(kConfirmX, kConfirmY);
  Idle(2);
  // A is gone; the unreadable save is not moved onto its name. Slot 1 is left open, and is
  // filled before it is selected.
  Then([&] { ExpectRows({"", "unreadable", "C", "empty", "empty", "empty"}, 1); });
  ClickThenName(kSelectX, kSelectY, "Neo");
  EXPECT_EQ(RunMenu(1), 1);
  ExpectDisk((std::map<int, std::string>{{1, NewGameSave("Neo")}, {2, saves[2]}, {3, saves[3]}}));
}

// Six players, none of whose saves can be read, and none chosen: the bar has to stand on one
// of them, but RENAME and DELETE leave it alone.
TEST_F(PlayerMenuTest, WhenNoSaveCanBeReadRenameAndDeleteDoNothing) {
  WriteSaves("ABCDEF");
  plat::InjectFileFailure(plat::FileStep::kOpen, EACCES, "savegame", PlayerSlotCount);
  ClickAt(kRenameX, kRenameY);
  Idle(1);
  ClickAt(kDeleteX, kDeleteY);
  Idle(1);
  ClickAt(kConfirmX, kConfirmY);  // would confirm, were a confirmation open
  Idle(1);
  ClickAt(kSelectX, kSelectY);
  EXPECT_EQ(RunMenu(0), 1);
  ExpectDisk(saves);
  EXPECT_EQ(presented, 8);  // neither the name entry nor the confirmation opened
  EXPECT_EQ(klickFrames, std::vector<int>{8});
  ExpectRows({"unreadable", "unreadable", "unreadable", "unreadable", "unreadable", "unreadable"},
             1);
}
