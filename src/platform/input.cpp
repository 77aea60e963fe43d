#include "platform/input.h"

#include <signal.h>

#include <atomic>
#include <cstring>

#include "platform/backend.h"
#include "platform/platform.h"

namespace plat {
namespace {

constexpr int kButtons = 4;  // index 1..3
constexpr int kKeys = 512;

struct InputState {
  int mouseX = 0, mouseY = 0;
  int mouseHits[kButtons] = {};
  MousePoint pressedAt[kButtons];  // the first press not read yet, while mouseHits is above 0
  MousePoint hitAt[kButtons];      // the same, for the presses the last read counted
  bool mouseDown[kButtons] = {};
  int wheel = 0;
  int keyHits[kKeys] = {};
  int chars[kCharQueueSize] = {};
  int charHead = 0, charCount = 0;
  bool quitRequest = false;
  bool pointerShown = false;
  // After a termination signal: a quit request is due (at once, and after each present).
  bool signalAsksAgain = true;
};
InputState g;

bool ValidButton(int b) { return b >= 1 && b < kButtons; }

// ---- termination signals ----

constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int kQuitSignalCount = 3;

// Set by the handler only, in whichever thread it runs (lock-free atomics are safe there); the
// game's thread turns them into quit requests.
std::atomic<int> g_signalled{0};
std::atomic<int> g_signalSeen[kQuitSignalCount] = {};
static_assert(std::atomic<int>::is_always_lock_free);

void OnQuitSignal(int sig) {
  for (int i = 0; i < kQuitSignalCount; ++i) {
    if (kQuitSignals[i] != sig) continue;
    if (g_signalSeen[i]) {
      // The same signal again while the first is honoured: the sender insists. The default
      // action ends the program once this handler returns.
      struct sigaction dfl {};
      dfl.sa_handler = SIG_DFL;
      sigaction(sig, &dfl, nullptr);
      raise(sig);
      return;
    }
    g_signalSeen[i] = 1;
  }
  g_signalled = 1;
}

}  // namespace

void PollSystem() {
  CurrentBackend().PumpEvents();
  if (g_signalled && g.signalAsksAgain) {
    g.quitRequest = true;
    g.signalAsksAgain = false;
  }
}

void CatchQuitSignals() {
  struct sigaction sa {};
  sa.sa_handler = OnQuitSignal;
  sigemptyset(&sa.sa_mask);
  // The handler only sets flags, so calls it interrupts, a file's read or write among them, go
  // on as if nothing happened.
  sa.sa_flags = SA_RESTART;
  for (int sig : kQuitSignals) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;  // nohup
    sigaction(sig, &sa, nullptr);
  }
}


void WaitForEvents(int milliseconds) {
  if (milliseconds != 0) CurrentBackend().WaitEvents(milliseconds);
}

int MouseHit(int button) {
  PollSystem();
  if (!ValidButton(button)) return 0;
  int n = g.mouseHits[button];
  g.mouseHits[button] = 0;
  if (n > 0) g.hitAt[button] = g.pressedAt[button];
  return n;
}

MousePoint MouseHitPosition(int button) {
  return ValidButton(button) ? g.hitAt[button] : MousePoint{};
}

bool MouseDown(int button) {
  PollSystem();
  return ValidButton(button) && g.mouseDown[button];
}

MousePoint MousePosition() {
  PollSystem();
  return MousePoint{g.mouseX, g.mouseY};
}

int MouseX() {
  PollSystem();
  return g.mouseX;
}

int MouseY() {
  PollSystem();
  return g.mouseY;
}

void FlushMouse() {
  PollSystem();
  std::memset(g.mouseHits, 0, sizeof g.mouseHits);
  std::memset(g.mouseDown, 0, sizeof g.mouseDown);
  g.wheel = 0;
}

int GetChar() {
  PollSystem();
  if (g.charCount == 0) return 0;
  int c = g.chars[g.charHead];
  g.charHead = (g.charHead + 1) % kCharQueueSize;
  --g.charCount;
  return c;
}

int KeyHit(int key) {
  PollSystem();
  if (key < 0 || key >= kKeys) return 0;
  int n = g.keyHits[key];
  g.keyHits[key] = 0;
  return n;
}

void FlushKeys() {
  PollSystem();
  std::memset(g.keyHits, 0, sizeof g.keyHits);
  g.charHead = g.charCount = 0;
}

bool AppTerminate() {
  PollSystem();
  bool q = g.quitRequest;
  g.quitRequest = false;
  return q;
}

void ShowPointer() {
  g.pointerShown = true;
  CurrentBackend().SetPointerVisible(true);
}

void HidePointer() {
  g.pointerShown = false;
  CurrentBackend().SetPointerVisible(false);
}

bool PointerShown() { return g.pointerShown; }

void PostMouseMove(int x, int y) {
  g.mouseX = x;
  g.mouseY = y;
}

void PostMouseButton(int button, bool down) {
  if (!ValidButton(button)) return;
  if (down) {
    // The backends post the press's own position as a move just before it.
    if (g.mouseHits[button] == 0) g.pressedAt[button] = MousePoint{g.mouseX, g.mouseY};
    ++g.mouseHits[button];
  }
  g.mouseDown[button] = down;
}

void PostChar(int c) {
  if (g.charCount >= kCharQueueSize) return;  // a full queue drops further characters
  g.chars[(g.charHead + g.charCount) % kCharQueueSize] = c;
  ++g.charCount;
}

void PostKeyHit(int key) {
  if (key >= 0 && key < kKeys) ++g.keyHits[key];
}

void PostQuitRequest() { g.quitRequest = true; }

void PostFramePresented() { g.signalAsksAgain = true; }
bool QuitSignalPending() { return g_signalled && g.signalAsksAgain; }

void PostFocusChange() {
  std::memset(g.keyHits, 0, sizeof g.keyHits);
  std::memset(g.mouseHits, 0, sizeof g.mouseHits);
  std::memset(g.mouseDown, 0, sizeof g.mouseDown);
  g.wheel = 0;
  g.charHead = g.charCount = 0;
}

void ResetInput() {
  g = InputState{};
  g_signalled = 0;
  for (auto& seen : g_signalSeen) seen = 0;
}

}  // namespace plat
