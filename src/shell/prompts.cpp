// The name entry and the NEW GAME / CONTINUE GAME prompt. Neither acts on Esc: each takes the
// press so that it does not reach the next screen. A close request stays pending for the next
// screen that tests it.
#include <cstring>

#include "platform/canvas.h"
#include "platform/display.h"
#include "platform/input.h"
#include "shell/shell.h"

namespace {
constexpr int kMaxNameLength = 10;
constexpr char kNameCharacters[] =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ";

bool IsNameCharacter(int c) {
  return c > 0 && c < 128 && std::strchr(kNameCharacters, c) != nullptr;
}

}  // namespace

Text GameShell::EnterPlayerName(const Text& preset) {
  Text name = preset;
  plat::FlushMouse();
  // Keys pressed before the entry opened were meant for another screen, not for the name.
  plat::FlushKeys();
  for (;;) {
    ClearToBackground();
    DrawTextScaled("c", 400, 100, "PLEASE ENTER YOUR NAME:", 48, 0, 0, 0, 0, 0, 0, 0);
    DrawTextScaled("c", 400, 300, name + "|", 64, 70, 50, 0, 0, 0, 0, 0);
    int c = plat::GetChar();  // one character a frame
    if (c == plat::kKeyBackspace) {
      if (!name.empty()) name.pop_back();
    } else if (IsNameCharacter(c) && int(name.size()) < kMaxNameLength) {
      name.push_back(char(c));
    }
    plat::Flip();
    const bool entered = plat::KeyHit(plat::kKeyEnter) > 0;
    IgnoreEscape();  // last: the Enter query may have fetched an Esc too
    if (entered) return name;
  }
}

Text GameShell::AskNewOrContinue() {
  Text answer = "wait";
  plat::FlushMouse();
  while (answer == "wait") {
    ClearToBackground();
    DrawTextScaled("c", 400, 30, "PLEASE SELECT:", 64, 0, 0, 0, 0, 0, 0, 0);
    DrawTextScaled("c", 400, 370, "Choosing NEW GAME will delete your saved game!", 32, 0, 0, 0,
                   0, 0, 0, 0);
    FindHoveredButton("neworcontinue");
    int clicks = plat::MouseHit(plat::kMouseLeft);
    if (clicks > 0) plat::FlushMouse();
    const Text clicked = clicks > 0 ? FindClickedButton("neworcontinue") : Text();
    IgnoreEscape();
    bool onContinue = Shell.HoveredButton == "continuegame";
    DrawButton(250, 200, 550, 260, "CONTINUE GAME", 48, 70, 50, 0, onContinue ? 1 : 0);
    if (clicked == "continuegame") answer = "continuegame";
    bool onNew = Shell.HoveredButton == "newgame";
    DrawButton(300, 300, 500, 360, "NEW GAME", 48, 70, 50, 0, onNew ? 1 : 0);
    if (clicked == "newgame") answer = "newgame";
    plat::Flip();
  }
  return answer;
}
