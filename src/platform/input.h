// Polled input.
//
//   if (plat::MouseHit(plat::kMouseLeft) > 0) click(plat::MouseHitPosition(plat::kMouseLeft));
//   highlight(plat::MousePosition());
//   if (plat::KeyHit(plat::kKeyEscape)) leave();
//   if (plat::AppTerminate()) leave();          // the window's close box
//   for (int c; (c = plat::GetChar()) != 0;) type(c);
//   while (!plat::AppTerminate()) plat::WaitForEvents(-1);   // a wait that sleeps
//
// Every query first processes the window's pending messages, so a loop that keeps asking keeps
// the window responsive. Hit counts and the quit request are cleared by reading them. Losing or
// regaining the focus clears key hits, mouse hits and typed characters.
//
// A click is judged where its press was made: the pointer may have moved on by the time a frame
// reads the press count, and the pointer position is for what follows the pointer (highlights).
#pragma once
#include <cstdint>

namespace plat {

enum MouseButton { kMouseLeft = 1, kMouseRight = 2, kMouseMiddle = 3 };
enum KeyCode { kKeyBackspace = 8, kKeyEnter = 13, kKeyEscape = 27 };
constexpr int kCharQueueSize = 256;

struct MousePoint {
  int x = 0, y = 0;
};

int MouseHit(int button);  // presses since the last query
// Where the first of the presses counted by the last MouseHit(button) above 0 was made, in frame
// pixels: the first, as a frame coming between the presses would have acted on it. Processes no
// messages: it answers for a count already read.
MousePoint MouseHitPosition(int button);
bool MouseDown(int button);
MousePoint MousePosition();  // frame pixels, from the last move; x and y of one moment
int MouseX();                // the same, a coordinate at a time; asking changes nothing
int MouseY();
void FlushMouse();         // button states, press counts and the wheel; keeps the position
int GetChar();             // oldest typed character, 0 when none
int KeyHit(int key);       // presses (not repeats) since the last query
void FlushKeys();          // key hits and typed characters
bool AppTerminate();       // the quit request; reading clears it
void ShowPointer();
void HidePointer();
// Processes pending window messages without asking anything else.
void PollSystem();
// Sleeps until a window message arrives or `milliseconds` have passed (negative: no limit), for
// loops that only wait: they block here between their queries instead of spinning. Reads and
// clears nothing, so the queries after it see what arrived in the order it came.
void WaitForEvents(int milliseconds);

// SIGTERM (logout, shutdown), SIGINT (Ctrl+C) and SIGHUP (the terminal closed) ask the game to
// close as the window's close box does, and go on asking: a quit request is raised at once and
// again after each presented frame until the program ends, so every screen that tests for it
// leaves as it leaves by the close box (the album saving) until the title ends the program. A
// second signal of the same kind while the first is honoured ends the program at once. A signal
// ignored when the program started stays ignored. Whichever thread the signal lands in, the
// game's thread sees it at its next query (a wait for window messages asks a few times a
// second). Called by InitPlatform.
void CatchQuitSignals();

// --- fed by the backends and the display ---
void PostMouseMove(int x, int y);
void PostMouseButton(int button, bool down);  // a press is placed at the last move
void PostChar(int c);               // typed characters, repeats included
void PostKeyHit(int key);           // presses, no repeats
void PostQuitRequest();
void PostFocusChange();             // lost or regained
void PostFramePresented();          // a frame was presented (after a termination signal, asks again)
bool QuitSignalPending();           // a termination signal waits to be turned into a quit request
void ResetInput();                  // everything back to nothing pending, no signal (start-up, tests)
bool PointerShown();

}  // namespace plat
