#include "shell/shell.h"

#include "platform/canvas.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/platform.h"

ShellData Shell;

const char* const kSettingsFile = "data/settings.dat";
const char* const kHighscoreFile = "data/highscores.dat";
const char* const kSplashFile = "data/splash.png";
const char* const kLogoFile = "data/logo.png";

void InitShellModule() {
  if (Shell.initialised) return;
  Shell.initialised = true;
  plat::InitPlatform();
  Shell.HighscoreScores.assign(kHighscoreCount, 0);
  Shell.HighscoreNames.assign(kHighscoreCount, Text());
  // No display is open yet, so these two load without the masked and filtered flags: the
  // backdrop stays fully opaque and the button face is stretched by nearest pixel.
  Shell.BackgroundImage = plat::LoadImage("incbin::data/screens/background.png");
  Shell.ButtonImage = plat::LoadImage("incbin::data/screens/button.png");
  Shell.ButtonScreen.assign(kButtonRows, Text());
  Shell.ButtonX1.assign(kButtonRows, 0);
  Shell.ButtonX2.assign(kButtonRows, 0);
  Shell.ButtonY1.assign(kButtonRows, 0);
  Shell.ButtonY2.assign(kButtonRows, 0);
  Shell.ButtonName.assign(kButtonRows, Text());
}

void GameShell::LoadButtons() {
  plat::StreamPtr in = plat::OpenRead("incbin::data/data/buttons.dat");
  int i = 0;
  if (in) {
    // The end is tested after whole records only; rows past the table's capacity are ignored.
    do {
      Text screen = plat::ReadLine(*in);
      int32_t x1 = plat::TextToInt(plat::ReadLine(*in));
      int32_t x2 = plat::TextToInt(plat::ReadLine(*in));
      int32_t y1 = plat::TextToInt(plat::ReadLine(*in));
      int32_t y2 = plat::TextToInt(plat::ReadLine(*in));
      Text name = plat::ReadLine(*in);
      plat::ReadLine(*in);  // separator
      if (i < kButtonRows) {
        Shell.ButtonScreen[i] = screen;
        Shell.ButtonX1[i] = x1;
        Shell.ButtonX2[i] = x2;
        Shell.ButtonY1[i] = y1;
        Shell.ButtonY2[i] = y2;
        Shell.ButtonName[i] = name;
        ++i;
      }
    } while (!in->Eof());
    in->Close();
  }
  Shell.ButtonCount = i;
}

void GameShell::FindHoveredButton(const Text& screen) {
  int mx = plat::MouseX();
  int my = plat::MouseY();
  Shell.HoveredButton.clear();
  // From the last row to the first, without stopping: the smallest matching row wins.
  for (int i = Shell.ButtonCount - 1; i >= 0; --i) {
    if (Shell.ButtonScreen[i] == screen && Shell.ButtonX1[i] <= mx && mx <= Shell.ButtonX2[i] &&
        Shell.ButtonY1[i] <= my && my <= Shell.ButtonY2[i])
      Shell.HoveredButton = Shell.ButtonName[i];
  }
}

void ClearToBackground() {
  plat::Cls();
  if (Shell.BackgroundImage) plat::DrawImage(*Shell.BackgroundImage, 0, 0);
}

void IgnoreEscape() { plat::KeyHit(plat::kKeyEscape); }
