// The player menu: the six save slots, choosing, creating, renaming and deleting players.
// Esc does nothing here and is taken, so that it does not end the program when the title comes
// back; a close request made here waits for the next screen that tests it.
#include <array>

#include "game/game.h"
#include "platform/canvas.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/input.h"

namespace {

using SlotNameList = std::array<Text, PlayerSlotCount>;

bool SlotInUse(int32_t slot) { return plat::IsFile(SaveGamePath(slot)); }

// A row that can be chosen: a slot in use whose save could be read.
bool Choosable(int32_t slot, int32_t slotCount) {
  return slot >= 1 && slot <= slotCount && !SaveUnreadable(slot);
}

// The first row that can be chosen, or `fallback` when none can.
int32_t FirstChoosable(int32_t slotCount, int32_t fallback) {
  for (int32_t s = 1; s <= slotCount; ++s)
    if (Choosable(s, slotCount)) return s;
  return fallback;
}

// The name entry opens inside one of the menu's frames, which is then finished on the menu's
// own picture.
Text AskName(GameShell& shell, const Text& preset) {
  return RunNestedScreen([&] { return shell.EnterPlayerName(preset); });
}

// Fills the names of the slots in use and returns the highest one; the progress record ends
// as that slot's save.
int32_t ScanSlots(PuzzleGame& game, SlotNameList& names) {
  game.SaveUnsavedProgress();  // the record is about to be read over
  int32_t highest = 0;
  names.fill(Text());
  for (int32_t s = 1; s <= PlayerSlotCount; ++s) {
    if (SlotInUse(s)) {
      highest = s;
      game.LoadGame(s);
      names[s - 1] = Game.PlayerName;
    }
  }
  return highest;
}


// The confirmation borrows the prompt's rows, so its DELETE zone is wider than the button.
bool ConfirmDelete(GameShell& shell, const Text& name) {
  Text answer = "wait";
  plat::FlushMouse();
  while (answer == "wait") {
    ClearToBackground();
    shell.DrawTextScaled("c", 400, 30, "DELETE PLAYER?", 48, 0, 0, 0, 0, 0, 0, 0);
    shell.DrawTextScaled("c", 400, 100, name, 64, 70, 50, 0, 0, 0, 0, 0);
    shell.DrawTextScaled("c", 400, 260, "Choosing DELETE will delete your saved game!", 24, 0, 0, 0,
                         0, 0, 0, 0);
    shell.FindHoveredButton("neworcontinue");
    int clicks = plat::MouseHit(plat::kMouseLeft);
    if (clicks > 0) plat::FlushMouse();
    const Text clicked = clicks > 0 ? shell.FindClickedButton("neworcontinue") : Text();
    IgnoreEscape();
    bool onDelete = Shell.HoveredButton == "continuegame";
    shell.DrawButton(300, 200, 500, 260, "DELETE", 48, 70, 50, 0, onDelete ? 1 : 0);
    if (clicked == "continuegame") answer = "delete";
    bool onCancel = Shell.HoveredButton == "newgame";
    shell.DrawButton(300, 300, 500, 360, "CANCEL", 48, 70, 50, 0, onCancel ? 1 : 0);
    if (clicked == "newgame") answer = "cancel";
    plat::Flip();
  }
  return answer == "delete";
}

// Deletes the slot's save and moves every later save down by one, each onto the name the step
// before has freed. A move never lands on an existing file: if a step could not free its name
// (a failed delete or rename), the moves stop there, so an interruption or a failure leaves at
// worst a gap and never costs another player's save. Returns false when the moves stopped.
bool DeleteAndCloseUp(int32_t slot, int32_t slotCount, SlotNameList& names) {
  plat::DeleteFile(SaveGamePath(slot));
  for (int32_t s = slot + 1; s <= slotCount; ++s) {
    Text from = SaveGamePath(s);
    Text to = SaveGamePath(s - 1);
    if (plat::IsFile(to)) return false;
    if (plat::IsFile(from) && !plat::RenameFile(from, to)) return false;
    names[s - 2] = names[s - 1];  // a gap moves down with the rest
  }
  return true;
}

}  // namespace

int32_t PuzzleGame::RunPlayerMenu(int32_t currentSlot) {
  GameShell& shell = *ShellInstance;
  SlotNameList names;
  int32_t selected = currentSlot;
  Text state = "wait";
  int32_t slotCount = ScanSlots(*this, names);
  // A slot from a hand-edited settings file is no player chosen. A slot whose save has gone
  // leaves the choice to the player: the menu opens on the first row, or asks for a first
  // player when no save is left.
  if (selected < 0 || selected > PlayerSlotCount) selected = 0;
  else if (selected > slotCount) selected = slotCount > 0 ? 1 : 0;
  // A save that cannot be read is never the one chosen while another can be.
  if (selected != 0 && SaveUnreadable(selected)) selected = FirstChoosable(slotCount, selected);
  // No player chosen and every slot up to the last taken: there is no free slot to create the
  // first player in without overwriting, so the menu opens on the first row instead.
  if (selected == 0 && slotCount == PlayerSlotCount) selected = FirstChoosable(slotCount, 1);
  plat::FlushMouse();

  // A slot inside the range in use but without a save (removed from outside) is filled with a
  // new game under a typed name before anyone loads it.
  auto fillEmptySlot = [&](int32_t slot) {
    Game.PlayerName = AskName(shell, Text());
    StartNewGame();
    SaveGame(slot);
    names[slot - 1] = Game.PlayerName;
    if (slot > slotCount) slotCount = slot;
  };

  while (state != "fertig") {
    ClearToBackground();
    shell.DrawTextScaled("c", 400, 20, "SELECT PLAYER:", 48, 0, 0, 0, 0, 0, 0, 0);
    if (slotCount > 0) {
      for (int32_t b = 1; b <= PlayerSlotCount; ++b) {
        int y = 110 + 50 * b;
        if (b == selected && b <= slotCount) {
          plat::SetColor(255, 128, 128);
          plat::DrawRect(200, float(y), 400, 40);
          plat::SetColor(255, 255, 255);
        }
        const Text& text = b > slotCount          ? Text("empty")
                           : SaveUnreadable(b) ? Text("unreadable")
                                               : names[b - 1];
        shell.DrawTextScaled("c", 400, y, text, 32, 70, 50, 0, 0, 0, 0, 0);
      }
    }
    shell.FindHoveredButton("playermenu");
    int clicks = plat::MouseHit(plat::kMouseLeft);
    if (clicks > 0) plat::FlushMouse();
    const Text clickedRow = clicks > 0 ? shell.FindClickedButton("playermenu") : Text();
    IgnoreEscape();
    auto clicked = [&](const Text& row) { return clickedRow == row; };

    if (selected == 0) {
      // The first player goes into the first free slot after the last one in use: slot 1 on a
      // first start, and never over an existing save.
      int32_t slot = slotCount + 1;
      Game.PlayerName = AskName(shell, Text());
      selected = slot;
      state = "fertig";
      StartNewGame();
      SaveGame(slot);
      slotCount = slot;
      names[slot - 1] = Game.PlayerName;
    }

    if (slotCount < PlayerSlotCount) {
      shell.DrawButton(270, 100, 530, 150, "CREATE NEW PLAYER", 32, 70, 50, 0,
                       Shell.HoveredButton == "new player" ? 1 : 0);
      if (clicked("new player")) {
        Game.PlayerName = AskName(shell, Text());
        selected = slotCount + 1;
        ++slotCount;
        state = "fertig";
        StartNewGame();
        SaveGame(selected);
        names[selected - 1] = Game.PlayerName;
        PlayEffect(kFxKlick);
      }
    }

    for (int32_t s = 1; s <= slotCount; ++s) {
      if (clicked("player" + plat::IntToText(s)) && Choosable(s, slotCount)) {
        selected = s;
        PlayEffect(kFxKlick);
      }
    }

    shell.DrawButton(140, 520, 260, 570, "SELECT", 32, 70, 50, 0,
                     Shell.HoveredButton == "select" ? 1 : 0);
    if (clicked("select")) {
      state = "fertig";
      PlayEffect(kFxKlick);
      if (!SlotInUse(selected)) fillEmptySlot(selected);
    }

    shell.DrawButton(340, 520, 460, 570, "RENAME", 32, 70, 50, 0,
                     Shell.HoveredButton == "rename" ? 1 : 0);
    // A save that cannot be read is neither renamed nor deleted: both would change it unseen.
    if (clicked("rename") && !SaveUnreadable(selected)) {
      PlayEffect(kFxKlick);
      if (SlotInUse(selected)) {
        LoadGame(selected);
        Game.PlayerName = AskName(shell, names[selected - 1]);
        names[selected - 1] = Game.PlayerName;
        SaveGame(selected);
      } else {
        fillEmptySlot(selected);
      }
    }

    if (slotCount > 1) {
      shell.DrawButton(540, 520, 660, 570, "DELETE", 32, 70, 50, 0,
                       Shell.HoveredButton == "delete" ? 1 : 0);
      if (clicked("delete") && !SaveUnreadable(selected)) {
        PlayEffect(kFxKlick);
        if (RunNestedScreen([&] { return ConfirmDelete(shell, names[selected - 1]); })) {
          bool closedUp = DeleteAndCloseUp(selected, slotCount, names);
          --slotCount;
          selected = FirstChoosable(slotCount, 1);
          // A move that could not be made leaves the files where they are: show them as they
          // are on disk.
          if (!closedUp) slotCount = ScanSlots(*this, names);
        }
      }
    }

    DrawNotices();
    plat::Flip();
  }
  return selected;
}
