// The whole game on the headless backend with a save file from any bytes: the title, PLAY
// GAME, CONTINUE GAME (or the new adventure's story, clicked through), the album, the first
// unsolved picture of the place (a hint, an item, a wrong spot, Esc), SAVE+EXIT and Esc. The
// game must end normally, write a whole save, and leave another player's save alone.
#include <string>

#include "fuzz_support.h"
#include "game/game.h"
#include "game/picture_puzzle.h"
#include "game_support.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/platform.h"
#include "shell/shell.h"

namespace {

constexpr int kSaveLines = 7 + PictureCount * (1 + ItemsPerPicture);
constexpr int kPhotoX[10] = {125, 325, 525, 25, 225, 425, 625, 125, 325, 525};
constexpr int kPhotoY[10] = {85, 85, 85, 240, 240, 240, 240, 395, 395, 395};
// Far more frames than the script needs; past them a screen is taken as stuck.
constexpr int kMaxFrames = 20000;

const std::string kSettings = "0\r\n0\r\nno\r\n1\r\n";
const std::string kOtherSave = "300\r\n2\r\n900\r\n190\r\n3\r\n77\r\nBo\r\n";

void Write(const char* path, const std::string& bytes) {
  fuzz::WriteFile(path, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// The first unsolved photo of the place in play, or -1.
int FirstUnsolvedPhoto() {
  if (Game.Place < 1 || Game.Place > PlaceCount) return -1;
  for (int i = 0; i < 10; ++i)
    if (Game.ItemsLeft[size_t((Game.Place - 1) * 10 + i)] > 0) return i;
  return -1;
}

enum Phase { kTitle, kIntoAlbum, kPicture, kBackToAlbum, kLeaving, kEnding, kStuck };

// One step of the scripted player at each presented frame.
struct Player {
  Phase phase = kTitle;
  int frames = 0;
  int pictureFrames = 0;
  bool choseAPhoto = false;

  void OnFrame(plat::HeadlessBackend& b) {
    const bool waiting = Game.GameState == "wait";
    const bool inPicture = OpenPictureSession() != nullptr;
    if (++frames > kMaxFrames) phase = kStuck;
    switch (phase) {
      case kTitle:
        if (waiting) {
          b.Click(400, 415);  // PLAY GAME
          phase = kIntoAlbum;
        }
        break;
      case kIntoAlbum:
        // CONTINUE GAME on the prompt; the same click passes the story's waits.
        if (!waiting) {
          b.Click(400, 230);
        } else if (!inPicture) {
          const int photo = FirstUnsolvedPhoto();
          if (photo < 0) {
            phase = kLeaving;
          } else {
            b.Click(kPhotoX[photo] + 70, kPhotoY[photo] + 60);
            choseAPhoto = true;
            phase = kPicture;
          }
        }
        break;
      case kPicture:
        if (!inPicture) {
          if (waiting) phase = kLeaving;  // back without opening it
          break;
        }
        if (pictureFrames == 0) b.Click(165, 570);  // HINTS
        if (pictureFrames == 2) {
          b.Click((Shell.ButtonX1[0] + Shell.ButtonX2[0]) / 2,
                  (Shell.ButtonY1[0] + Shell.ButtonY2[0]) / 2);  // the first item
        }
        if (pictureFrames == 4) b.Click(30, 95);  // most likely a wrong spot
        if (pictureFrames == 6) {
          b.PressKey(plat::kKeyEscape);
          phase = kBackToAlbum;
        }
        ++pictureFrames;
        break;
      case kBackToAlbum:
        if (!inPicture && waiting) phase = kLeaving;
        break;
      case kLeaving:
        if (waiting) {
          b.Click(670, 570);  // SAVE+EXIT
          phase = kEnding;
        }
        break;
      case kEnding:
        // Esc ends the game on the title, and leaves the album if the click went astray.
        b.PressKey(plat::kKeyEscape);
        break;
      case kStuck:
        b.RequestQuit();
        b.PressKey(plat::kKeyEscape);
        break;
    }
  }
};

int LineCount(const std::string& bytes) {
  int n = 0;
  for (char c : bytes) n += c == '\n';
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ScratchFolder here;
  Write(kSettingsFile, kSettings);
  fuzz::WriteFile(SaveGamePath(1), data, size);
  Write("data/savegame2.dat", kOtherSave);

  fuzz::ResetGame();
  Player player;
  fuzz::Headless().onPresent = [&](plat::HeadlessBackend& b) { player.OnFrame(b); };
  int code = -1;
  try {
    RunGame();
  } catch (const plat::ProgramEnd& end) {
    code = end.code;
  }
  fuzz::Headless().onPresent = nullptr;

  FUZZ_CHECK(code == 0);
  FUZZ_CHECK(player.phase == kEnding);
  FUZZ_CHECK(player.choseAPhoto == (player.pictureFrames > 0));
  FUZZ_CHECK(LineCount(fuzz::ReadFile(SaveGamePath(1))) == kSaveLines);
  FUZZ_CHECK(fuzz::ReadFile("data/savegame2.dat") == kOtherSave);
  return 0;
}
