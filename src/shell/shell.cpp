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

namespace {
// The name of `screen`'s row that holds (x, y), or the empty text.
Text ButtonAt(const Text& screen, plat::MousePoint at) {
  Text name;
  // From the last row to the first, without stopping: the smallest matching row wins.
  for (int i = Shell.ButtonCount - 1; i >= 0; --i) {
    if (Shell.ButtonScreen[i] == screen && Shell.ButtonX1[i] <= at.x && at.x <= Shell.ButtonX2[i] &&
        Shell.ButtonY1[i] <= at.y && at.y <= Shell.ButtonY2[i])
      name = Shell.ButtonName[i];
  }
  return name;
}
}  // namespace

void GameShell::FindHoveredButton(const Text& screen) {
  Shell.HoveredButton = ButtonAt(screen, plat::MousePosition());
}

Text GameShell::FindClickedButton(const Text& screen) {
  return ButtonAt(screen, plat::MouseHitPosition(plat::kMouseLeft));
}

void ClearToBackground() {
  plat::Cls();
  if (Shell.BackgroundImage) plat::DrawImage(*Shell.BackgroundImage, 0, 0);
}

void IgnoreEscape() { plat::KeyHit(plat::kKeyEscape); }

namespace {
std::vector<plat::ImagePtr> g_keptFrames;  // by depth of nesting
size_t g_keptDepth = 0;
}  // namespace

KeptFrame::KeptFrame() {
  if (g_keptDepth == g_keptFrames.size())
    g_keptFrames.push_back(plat::CreateImage(plat::kFrameWidth, plat::kFrameHeight, 1, 0));
  copy_ = g_keptFrames[g_keptDepth++];
  if (!copy_) return;
  const uint32_t* frame = plat::FramePixels();
  copy_->ChangePixels([frame](uint32_t* to) {
    for (size_t i = 0; i < size_t(plat::kFrameWidth) * plat::kFrameHeight; ++i)
      to[i] = frame[i] | 0xFF000000u;
  });
}

KeptFrame::~KeptFrame() { --g_keptDepth; }

void KeptFrame::PutBack() const {
  if (!copy_) return;
  int r, g, b, vx, vy, vw, vh;
  float sx, sy;
  plat::GetColor(&r, &g, &b);
  plat::GetScale(&sx, &sy);
  plat::GetViewport(&vx, &vy, &vw, &vh);
  const float alpha = plat::GetAlpha();
  const plat::BlendMode blend = plat::GetBlend();
  plat::SetColor(255, 255, 255);
  plat::SetScale(1, 1);
  plat::SetViewport(0, 0, plat::kFrameWidth, plat::kFrameHeight);
  plat::SetAlpha(1);
  plat::SetBlend(plat::kBlendSolid);
  plat::DrawImage(*copy_, 0, 0);
  plat::SetBlend(blend);
  plat::SetAlpha(alpha);
  plat::SetViewport(vx, vy, vw, vh);
  plat::SetScale(sx, sy);
  plat::SetColor(r, g, b);
}
