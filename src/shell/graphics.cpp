/*
 * Opens the game's 800 by 600 window at 60 Hz, full screen at depth 24 when the setting is "yes".
 * A failed full-screen open is reported and retried as a window, and a failure of both stops the
 * program. The game font is loaded on first use only, and then selected on every call.
 */
#include <cstdio>

#include "platform/backend.h"
#include "platform/canvas.h"
#include "platform/display.h"
#include "platform/platform.h"
#include "shell/shell.h"

void GameShell::OpenGraphics() {
  plat::SetAppTitle(Shell.WindowTitle);
  bool fullscreen = Shell.Fullscreen == "yes";
  bool opened = plat::OpenDisplay(800, 600, fullscreen ? 24 : 0, 60);
  if (!opened && fullscreen) {
    std::fprintf(stderr, "quorvane: full screen is not available (%s); using a window\n",
                 plat::CurrentBackend().error().c_str());
    opened = plat::OpenDisplay(800, 600, 0, 60);
    fullscreen = false;
  }
  if (!opened)
    plat::RuntimeError("cannot open the game's window: " + plat::CurrentBackend().error());
  if (fullscreen) WaitOrClick(1000, 0);
  plat::SetBlend(plat::kBlendAlpha);
}

void GameShell::UseGameFont() {
  if (!Shell.gameFontTried) {
    Shell.gameFontTried = true;
    // The flag is set before loading, so a font that fails to load is not tried again in this run;
    // SetFont then gets the empty result.
    Shell.GameFont = plat::LoadImageFont("incbin::data/screens/font.ttf", 64, plat::kFontSmooth);
  }
  plat::SetFont(Shell.GameFont);  // none selects the platform's own font
}
