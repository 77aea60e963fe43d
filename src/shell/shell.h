// The game shell: the layer every screen stands on. Module data in one struct with one global
// instance (so a test resets the shell with one assignment), and GameShell, a type with
// operations only, called on its one instance.
//
//   InitShellModule();
//   GameShell shell;
//   shell.LoadButtons();
//   shell.DrawTextScaled("c", 400, 100, "HELLO", 48, 0, 0, 0, 0, 0, 0, 0);
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/files.h"
#include "platform/font.h"
#include "platform/image.h"
#include "platform/text.h"

using plat::Text;

constexpr int kButtonRows = 100;
constexpr int kHighscoreCount = 10;

struct ShellData {
  float MusicVolume = 0;      // 0..10; the music channel plays at MusicVolume / 10
  float FxVolume = 0;         // 0..10; every effect channel plays at FxVolume / 10
  Text Fullscreen;            // exactly "yes" selects full screen
  int32_t CurrentPlayer = 0;  // 0: no player chosen yet; 1..6: the slot
  // The volumes as the settings file holds them, possibly outside 0..10 after a hand edit;
  // the file keeps them until the player sets other volumes.
  int32_t MusicVolumeInFile = 0;
  int32_t FxVolumeInFile = 0;

  std::vector<int32_t> HighscoreScores;  // best first
  std::vector<Text> HighscoreNames;

  plat::SoundPtr MusicSound;
  plat::ChannelPtr MusicChannel;
  plat::ImagePtr BackgroundImage;
  plat::ImagePtr ButtonImage;

  // ButtonTable: parallel columns, inclusive rectangles in frame pixels.
  std::vector<Text> ButtonScreen;
  std::vector<int32_t> ButtonX1, ButtonX2, ButtonY1, ButtonY2;
  std::vector<Text> ButtonName;
  int32_t ButtonCount = 0;
  Text HoveredButton;

  Text WindowTitle;
  // Each problem with a file beside the program already said on the error output, so that a
  // screen entered again and again does not repeat it.
  std::vector<std::string> ProblemsSaid;
  // The highscore table holds an entry that has not reached the file yet (a failed write).
  bool HighscoresUnsaved = false;
  // The settings in use have not reached the file since their last write failed.
  bool SettingsUnsaved = false;
  // Lines telling the player that a file could not be read or saved; each shows for a few
  // seconds from the first frame that draws it.
  struct Notice {
    Text text;
    bool shown = false;
    uint32_t since = 0;
  };
  std::vector<Notice> Notices;
  plat::FontPtr GameFont;
  bool gameFontTried = false;
  bool initialised = false;
};
extern ShellData Shell;

// Brings up the platform and creates the shell data that exists from the start. A second call
// changes nothing.
void InitShellModule();

class GameShell {
 public:
  void LoadSettings();
  void SaveSettings();
  Text EnterPlayerName(const Text& preset);
  Text AskNewOrContinue();
  void LoadHighscores();
  void SaveHighscores();
  void ResetHighscores();
  void InsertHighscore(int32_t score, const Text& name);
  void PlayMusic(const Text& name);
  [[noreturn]] void QuitGame();
  void UseGameFont();
  void DrawTextScaled(const Text& align, int x, int y, const Text& text, float size, int r, int g,
                      int b, int outlineR, int outlineG, int outlineB, int outlineWidth);
  void DrawButton(float x1, float y1, float x2, float y2, const Text& label, float size, int r,
                  int g, int b, int highlight);
  void OpenGraphics();
  void WaitOrClick(int milliseconds, int clickable);
  void ShowSplash();
  void LoadButtons();
  void FindHoveredButton(const Text& screen);
  // The same test where the frame's click was pressed (the last MouseHit of the left button
  // that counted presses), whatever the pointer has done since: screens highlight what is
  // hovered and act on what was clicked. Sets nothing.
  Text FindClickedButton(const Text& screen);
};

// A volume setting brought into 0..10 (not a number counts as 0).
float VolumeInRange(float volume);
// The level a channel plays at for a volume setting: the setting brought into 0..10, divided
// by 10, so never above the sound's own level.
float ChannelVolume(float volume);

// Clears the frame and draws the shell's 800x600 background over it, as the menu-like screens
// begin each frame.
void ClearToBackground();

// Loads a picture kept beside the program (the splash, the logo). When it cannot be used, says
// why on the error output with what the game does instead (`without`), once per run for each
// file and problem: a screen entered again and again does not repeat it.
plat::ImagePtr LoadDiskPicture(const char* path, const char* without);

// A copy of the frame being drawn, taken while a screen of its own runs inside that frame and
// put back afterwards. Copies are kept for each depth of nesting (the title keeps one while the
// player menu keeps another) and reused, so opening a nested screen costs no fresh 2 MB.
class KeptFrame {
 public:
  KeptFrame();
  ~KeptFrame();
  KeptFrame(const KeptFrame&) = delete;
  KeptFrame& operator=(const KeptFrame&) = delete;
  // Draws the copy back over the whole frame, pixel for pixel, whatever the nested screen left
  // in the drawing state; the state is as before afterwards.
  void PutBack() const;

 private:
  plat::ImagePtr copy_;
};

// Runs a screen of its own from inside the frame a screen is drawing (the player menu from the
// title; the name entry or the delete confirmation from the menu), then puts that frame back as
// it was, so that the caller finishes it on its own picture rather than the other screen's.
template <typename Screen>
auto RunNestedScreen(Screen&& screen) {
  const KeptFrame kept;
  auto result = screen();
  kept.PutBack();
  return result;
}

// True the first time a problem is said in this run (`key` names the file and the problem).
bool FirstTimeSaid(const std::string& key);

// A line on the screens that follow, in the game's font and colours, for a few seconds: what
// went wrong with one of the player's files. The game goes on; nothing waits for it.
void PostNotice(const Text& text);
// Draws the notices that are due over the frame; the title, the album and the player menu
// call it last before presenting. Leaves the drawing state as it found it.
void DrawNotices();

// Reads one of the player's files (settings, highscores, a save) with `read`; true when it was
// read whole. Otherwise nothing `read` took may be used, and the error output says what the
// game does instead: `missing` for a file that is not there, `unreadable` for one that is but
// cannot be opened or read. Such a file is also shown in a notice "<what> CANNOT BE READ:
// <REASON>", once per run, and is left as it is for the run (files.h).
bool ReadPlayerFile(const std::string& path, const std::function<void(plat::Stream&)>& read,
                    const Text& what, const char* missing, const char* unreadable);
// Writes one of the player's files with `write`, all of it or nothing; true when it is in
// place. A failure is said with its cause on the error output and in a notice "<what> COULD NOT
// BE SAVED: <REASON>".
bool WritePlayerFile(const std::string& path, const std::function<void(plat::Stream&)>& write,
                     const Text& what);

// Takes the Esc presses made on a screen that has no use for them (the name entry, the
// new-or-continue prompt, the player menu), so that they do not act on the screen after it.
void IgnoreEscape();

// Paths of the shell's disk files, relative to the program's folder.
extern const char* const kSettingsFile;
extern const char* const kHighscoreFile;
extern const char* const kSplashFile;
extern const char* const kLogoFile;
