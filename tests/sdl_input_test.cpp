// The SDL backend's events as the game reads them: events pushed into SDL's own queue in an
// offscreen window, read back through the polled input.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/platform.h"

using namespace plat;

namespace {

// Every test runs the real SDL backend. Events are pushed straight into SDL's queue and then read
// back through the platform's polled input functions, so the event translation is the part under
// test.
class SdlInputTest : public ::testing::Test {
 protected:
  // The driver variables are set before the backend and platform start, because SDL reads its
  // driver choice when it initialises. The offscreen video and dummy audio drivers let the tests
  // run with no screen and no sound device.
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    UseSdlBackend();
    InitPlatform();
    ASSERT_TRUE(OpenDisplay(800, 600, 0, 60)) << CurrentBackend().error();
    PollSystem();  // what the window itself reported on opening
    // Discards whatever that first poll recorded, so nothing caused by opening the window counts
    // toward a test's hits or typed characters.
    ResetInput();
  }
  // The platform is shut down after each test, so the next SetUp initialises SDL afresh.
  void TearDown() override { ShutdownPlatform(); }

  // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a negative
  // value on error. Only 1 counts as success here.
  static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

  // Only the type, state, repeat flag and key symbol are set. The zeroed rest means no scancode
  // and no modifiers.
  static SDL_Event KeyDown(SDL_Keycode sym, bool repeat) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = sym;
    return e;
  }

  // SDL_strlcpy cuts the string to the fixed text buffer and always terminates it, so an input
  // that is too long would be cut short.
  static SDL_Event Text(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
    return e;
  }

  // No matching button-up event is ever pushed, so after this press the left button stays down.
  static SDL_Event LeftPress(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.x = x;
    e.button.y = y;
    return e;
  }
  static SDL_Event Window(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    return e;
  }

  // Drains the typed-character queue. The loop treats a 0 from GetChar as empty, which is why 0
  // can never appear as an expected typed value.
  static std::vector<int> TypedChars() {
    std::vector<int> typed;
    for (int c; (c = GetChar()) != 0;) typed.push_back(c);
    return typed;
  }
};

// ---- keys ---------------------------------------------------------------------------------

struct KeyCase {
  // The name also names the parameterised test through the instantiation lambda, so each one must
  // be unique and a valid identifier.
  const char* name;
  SDL_Keycode sym;
  bool repeat;
  int typed;  // 0: no character
  int hits;   // of the key `typed`
};

// gtest finds this overload by argument-dependent lookup and prints only the case name in failure
// messages, not the raw struct.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class SdlKeyTest : public SdlInputTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(SdlKeyTest, FeedsTypedCharactersWithRepeatsAndKeyHitsWithout) {
  const KeyCase& c = GetParam();
  Push(KeyDown(c.sym, c.repeat));
  // A case whose typed value is 0 expects an empty queue.
  EXPECT_EQ(TypedChars(), c.typed ? std::vector<int>{c.typed} : std::vector<int>{});
  // Each special key is checked. Only the key the case types may show hits, so one press never
  // registers as a different key. The same key codes double as typed characters.
  for (int key : {kKeyBackspace, kKeyEnter, kKeyEscape})
    EXPECT_EQ(KeyHit(key), key == c.typed ? c.hits : 0) << "key " << key;
}

// Each special key appears with and without repeat. A repeat still types its character but adds no
// hit. A letter key types nothing, because letters arrive only as text events.
const KeyCase kKeys[] = {
    {"Return", SDLK_RETURN, false, kKeyEnter, 1},
    {"ReturnRepeated", SDLK_RETURN, true, kKeyEnter, 0},
    {"KeypadEnter", SDLK_KP_ENTER, false, kKeyEnter, 1},
    {"KeypadEnterRepeated", SDLK_KP_ENTER, true, kKeyEnter, 0},
    {"Escape", SDLK_ESCAPE, false, kKeyEscape, 1},
    {"EscapeRepeated", SDLK_ESCAPE, true, kKeyEscape, 0},
    {"Backspace", SDLK_BACKSPACE, false, kKeyBackspace, 1},
    {"BackspaceRepeated", SDLK_BACKSPACE, true, kKeyBackspace, 0},
    {"LetterComesAsTextOnly", SDLK_a, false, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(SdlInput, SdlKeyTest, ::testing::ValuesIn(kKeys),
                         [](const auto& info) { return std::string(info.param.name); });

// Traced: one fresh Return, three repeats and one fresh keypad Enter type five Enter characters.
// Only the two non-repeat presses count, so KeyHit reports 2.
TEST_F(SdlInputTest, AHeldKeyIsOneHitButTypesEveryRepeat) {
  Push(KeyDown(SDLK_RETURN, false));
  for (int i = 0; i < 3; ++i) Push(KeyDown(SDLK_RETURN, true));
  Push(KeyDown(SDLK_KP_ENTER, false));
  EXPECT_EQ(TypedChars(), std::vector<int>(5, kKeyEnter));
  EXPECT_EQ(KeyHit(kKeyEnter), 2);
}

// ---- text ---------------------------------------------------------------------------------

struct TextCase {
  const char* name;
  // Raw bytes handed to SDL as one text event. They may be malformed on purpose.
  const char* utf8;
  // Expected code points, one int each. Only those that fit in 8 bits and are not control
  // characters or delete survive.
  std::vector<int> typed;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class SdlTextTest : public SdlInputTest, public ::testing::WithParamInterface<TextCase> {};

// Text events only ever type. Even control bytes inside the text must never register as key hits.
TEST_P(SdlTextTest, TypesTheCharactersTheGameCanHold) {
  Push(Text(GetParam().utf8));
  EXPECT_EQ(TypedChars(), GetParam().typed);
  EXPECT_EQ(KeyHit(kKeyEnter) + KeyHit(kKeyEscape) + KeyHit(kKeyBackspace), 0);
}

// The malformed cases expect nothing for a broken or overlong sequence, while the well-formed
// character right after it is still typed.
const TextCase kTexts[] = {
    {"Ascii", "Ab 1~", {'A', 'b', ' ', '1', '~'}},
    {"TwoByteLatin", "N\xC3\xA4h \xC3\xA9\xC3\x9F\xC3\xBF",
     {'N', 0xE4, 'h', ' ', 0xE9, 0xDF, 0xFF}},
    {"NoBreakSpaceAndPound", "\xC2\xA0\xC2\xA3", {0xA0, 0xA3}},
    // U+0100, the euro sign and an emoji: beyond 8 bits
    {"BeyondEightBitsDropped", "\xC4\x80" "a\xE2\x82\xAC" "b\xF0\x9F\x98\x80" "c",
     {'a', 'b', 'c'}},
    {"ControlsAndDeleteDropped", "\t\x1B" "d\x7F" "e\r", {'d', 'e'}},
    {"StrayBytesSkipped", "\x80" "f\xFF" "g\xF8" "h", {'f', 'g', 'h'}},
    {"CutSequenceKeepsTheNextCharacter", "\xC3" "A", {'A'}},
    {"CutLongerSequenceTypesNothingOfItsOwn", "\xE2\x82" "x\xF0\x9F\x98" "y", {'x', 'y'}},
    {"OverlongFormsAreNoCharacters", "\xC0\xA0\xC1\xA1\xE0\x80\xA0" "z", {'z'}},
};

INSTANTIATE_TEST_SUITE_P(SdlInput, SdlTextTest, ::testing::ValuesIn(kTexts),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the window ---------------------------------------------------------------------------

TEST_F(SdlInputTest, QuittingRaisesTheQuitRequestOnce) {
  // With no quit pushed yet the request reads false. The first read after the quit event is true,
  // and the next read is false again, so reading the request consumes it.
  EXPECT_FALSE(AppTerminate());
  Push(SDL_Event{SDL_QUIT});
  EXPECT_TRUE(AppTerminate());
  EXPECT_FALSE(AppTerminate());
}

struct WindowCase {
  const char* name;
  Uint8 event;
  // Whether this window event discards input queued before it in the same pass.
  bool clearsInput;
};

void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

class SdlWindowTest : public SdlInputTest, public ::testing::WithParamInterface<WindowCase> {};

// A key press, a text event and a mouse press are all pushed before the window event, so they are
// read in one pass. A clearing event drops all of them, including the button's down state.
TEST_P(SdlWindowTest, OnlyAFocusChangeClearsPendingInput) {
  Push(KeyDown(SDLK_ESCAPE, false));
  Push(Text("z"));
  Push(LeftPress(10, 20));
  Push(Window(GetParam().event));
  bool kept = !GetParam().clearsInput;
  EXPECT_EQ(KeyHit(kKeyEscape), kept ? 1 : 0);
  // The Escape press types its key code as a character, ahead of the 'z' from the text event.
  EXPECT_EQ(TypedChars(), kept ? (std::vector<int>{kKeyEscape, 'z'}) : std::vector<int>{});
  EXPECT_EQ(MouseDown(kMouseLeft), kept);
  EXPECT_EQ(MouseHit(kMouseLeft), kept ? 1 : 0);
}

// Losing and gaining focus both clear input. Being exposed or moved does not.
const WindowCase kWindowEvents[] = {
    {"FocusLost", SDL_WINDOWEVENT_FOCUS_LOST, true},
    {"FocusGained", SDL_WINDOWEVENT_FOCUS_GAINED, true},
    {"Exposed", SDL_WINDOWEVENT_EXPOSED, false},
    {"Moved", SDL_WINDOWEVENT_MOVED, false},
};

INSTANTIATE_TEST_SUITE_P(SdlInput, SdlWindowTest, ::testing::ValuesIn(kWindowEvents),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the mouse ----------------------------------------------------------------------------

TEST_F(SdlInputTest, APressIsPlacedAtItsOwnPositionAndThePointerFollowsLaterMoves) {
  // The press at (10, 20) is followed by a motion to (300, 400). The hit keeps the press's own
  // position, while the pointer position follows the later move.
  Push(LeftPress(10, 20));
  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  move.motion.x = 300;
  move.motion.y = 400;
  Push(move);
  ASSERT_EQ(MouseHit(kMouseLeft), 1);  // reads both messages
  EXPECT_EQ(MouseHitPosition(kMouseLeft).x, 10);
  EXPECT_EQ(MouseHitPosition(kMouseLeft).y, 20);
  EXPECT_EQ(MousePosition().x, 300);
  EXPECT_EQ(MousePosition().y, 400);
}

// ---- waiting for events -------------------------------------------------------------------

TEST_F(SdlInputTest, AWaitForEventsEndsAtAPendingEventAndLeavesItToBeRead) {
  Push(KeyDown(SDLK_ESCAPE, false));
  Push(SDL_Event{SDL_QUIT});
  WaitForEvents(-1);  // without limit: it can only end because something is there
  // This second wait also returns at once. The first wait left both events in the queue, so they
  // are still pending.
  WaitForEvents(-1);
  // Both events are read only now: the quit request, the hit, and the Escape character.
  EXPECT_TRUE(AppTerminate());
  EXPECT_EQ(KeyHit(kKeyEscape), 1);
  EXPECT_EQ(TypedChars(), std::vector<int>{kKeyEscape});
  WaitForEvents(20);  // nothing pending: ends by its time
  EXPECT_FALSE(AppTerminate());
}

}  // namespace
