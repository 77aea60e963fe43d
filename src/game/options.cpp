// The options screen: music and effects volume in whole steps, full screen or window. Volume
// changes are heard at once; the settings file is written once, when the screen is left.
#include "game/game.h"
#include "platform/audio.h"
#include "platform/canvas.h"
#include "platform/display.h"
#include "platform/input.h"

namespace {

void VolumeDown(float& volume) { volume = VolumeInRange(volume - 1); }

void VolumeUp(float& volume) { volume = VolumeInRange(volume + 1); }

// One star per whole step, from 0 to the volume.
void DrawStars(GameShell& shell, float volume, int y) {
  const int whole = int(VolumeInRange(volume));
  for (int i = 0; i <= whole; ++i)
    shell.DrawTextScaled("0", 340 + 30 * i, y, "*", 48, 0, 0, 0, 0, 0, 0, 0);
}

// Draws the button, highlighted under the pointer; true when the frame's click was pressed on it.
bool Button(GameShell& shell, float x1, float y1, float x2, float y2, const Text& label,
            const Text& row, const Text& clicked) {
  bool hovered = Shell.HoveredButton == row;
  shell.DrawButton(x1, y1, x2, y2, label, 48, 70, 50, 0, hovered ? 1 : 0);
  return clicked == row;
}

void RunOptionsFrame(GameShell& shell) {
  ClearToBackground();
  shell.DrawTextScaled("c", 400, 30, "GAME OPTIONS", 64, 140, 100, 0, 0, 0, 0, 0);
  shell.DrawTextScaled("0", 100, 130, "MUSIC VOLUME", 48, 0, 0, 0, 0, 0, 0, 0);
  shell.DrawTextScaled("0", 100, 260, "FX VOLUME", 48, 0, 0, 0, 0, 0, 0, 0);
  shell.DrawTextScaled("0", 100, 390, "FULLSCREEN/WINDOWED", 48, 0, 0, 0, 0, 0, 0, 0);
  shell.FindHoveredButton("options");
  int clicks = plat::MouseHit(plat::kMouseLeft);
  if (clicks > 0) plat::FlushMouse();
  const Text clicked = clicks > 0 ? shell.FindClickedButton("options") : Text();
  Game.GameState = "wait";

  if (Button(shell, 285, 185, 335, 225, "-", "musicvolumedown", clicked)) {
    PlayEffect(kFxKlick);
    VolumeDown(Shell.MusicVolume);
  }
  if (Button(shell, 665, 185, 715, 225, "+", "musicvolumeup", clicked)) {
    PlayEffect(kFxKlick);
    VolumeUp(Shell.MusicVolume);
  }
  // Every frame, so the music follows the setting even without a click.
  plat::SetChannelVolume(Shell.MusicChannel, ChannelVolume(Shell.MusicVolume));

  // The click comes after the new volume, so it is heard at it.
  if (Button(shell, 285, 315, 335, 355, "-", "soundvolumedown", clicked)) {
    VolumeDown(Shell.FxVolume);
    ApplyEffectsVolume();
    PlayEffect(kFxKlick);
  }
  if (Button(shell, 665, 315, 715, 355, "+", "soundvolumeup", clicked)) {
    VolumeUp(Shell.FxVolume);
    ApplyEffectsVolume();
    PlayEffect(kFxKlick);
  }

  if (Button(shell, 535, 435, 715, 485, "SWITCH", "switchfullscreen", clicked)) {
    PlayEffect(kFxKlick);
    Shell.Fullscreen = Shell.Fullscreen == "yes" ? "no" : "yes";
    Game.GameState = "geswitched";
  }
  if (Button(shell, 635, 515, 715, 565, "OK", "ok", clicked)) {
    PlayEffect(kFxKlick);
    Game.GameState = "ok";
  }
  // The close request is read first; Esc is left pending when it was there.
  if (plat::AppTerminate() || plat::KeyHit(plat::kKeyEscape) > 0) Game.GameState = "ok";

  DrawStars(shell, Shell.MusicVolume, 185);
  DrawStars(shell, Shell.FxVolume, 315);
  plat::Flip();
}

}  // namespace

void PuzzleGame::RunOptionsScreen() {
  GameShell& shell = *ShellInstance;
  // The buttons step within 0..10, so they start from volumes inside it.
  Shell.MusicVolume = VolumeInRange(Shell.MusicVolume);
  Shell.FxVolume = VolumeInRange(Shell.FxVolume);
  for (;;) {
    plat::FlushMouse();
    do {
      RunOptionsFrame(shell);
    } while (Game.GameState != "ok" && Game.GameState != "geswitched");
    if (Game.GameState == "ok") break;
    // Reopening resets the drawing state, the font among it; the new pass redraws everything.
    shell.OpenGraphics();
    shell.UseGameFont();
  }
  shell.SaveSettings();
}
