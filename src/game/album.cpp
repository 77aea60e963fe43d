// The album: the ten photos of the current place, the way into a picture, and the completion of
// the place once all ten are solved.
#include "game/game.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/image.h"
#include "platform/input.h"

namespace {

// Photo i of a place is picture (Place - 1) * 10 + i, so place 3 shows pictures 20 to 29.
constexpr int kPhotosPerPlace = 10;
// Top-left corners of the thumbnails: three, then four, then three in a row. Each frame reaches
// from (x - 5, y - 5) over 159 by 139 pixels.
constexpr int kPhotoX[kPhotosPerPlace] = {125, 325, 525, 25, 225, 425, 625, 125, 325, 525};
constexpr int kPhotoY[kPhotosPerPlace] = {85, 85, 85, 240, 240, 240, 240, 395, 395, 395};
// Each solved photo shows its own five letters of the place's clue, so photo 2 shows letters 10 to
// 14.
constexpr int kCluePerPhoto = 5;
// A new place's clock is PlaceTimeBase minus 60 seconds per place number: entering place 2 gives
// 1500 - 120 = 1380 seconds, shown as 23:00.
constexpr int kPlaceTimePerPlace = 60;
constexpr int kHintsPerPlace = 4;

struct Rgb {
  int r, g, b;
};
constexpr Rgb kBrown{140, 100, 0};
constexpr Rgb kGold{220, 200, 100};
constexpr Rgb kLabel{70, 50, 0};

// Place 7 reads incbin::data/screens/place7.png. A null result is passed on, and DrawPlaceBackdrop
// then draws no image.
plat::ImagePtr LoadBackdrop(int32_t place) {
  return plat::LoadImage("incbin::data/screens/place" + plat::IntToText(place) + ".png");
}

// Redraws only a horizontal band of the backdrop through the viewport, then opens the viewport to
// the whole frame again so later drawing is not clipped.
void RestoreStrip(const plat::ImagePtr& backdrop, int y, int height) {
  plat::SetViewport(0, y, plat::kFrameWidth, height);
  DrawPlaceBackdrop(backdrop);
  plat::SetViewport(0, 0, plat::kFrameWidth, plat::kFrameHeight);
}

// Minutes without leading zeros, seconds always two digits: 1380 -> "23:00", 65 -> "1:05".
Text TimeText(int32_t seconds) {
  Text minutes = plat::IntToText(seconds / 60);
  Text rest = plat::IntToText(seconds % 60);
  if (rest.size() == 1) rest = "0" + rest;
  return minutes + ":" + rest;
}

void DrawStatus(GameShell& shell, const Text& text, const Text& align, int x, int y) {
  shell.DrawTextScaled(align, x, y, text, 32, kBrown.r, kBrown.g, kBrown.b, 0, 0, 0, 2);
}

void DrawScore(GameShell& shell) {
  DrawStatus(shell, "SCORE: " + plat::IntToText(Game.Score), "0", 50, 20);
}
void DrawPlaceName(GameShell& shell) {
  DrawStatus(shell, Game.PlaceNames[Game.Place - 1], "0", 600, 20);
}
void DrawHints(GameShell& shell) {
  DrawStatus(shell, "HINTS: " + plat::IntToText(Game.HintsLeft), "0", 50, 550);
}
void DrawTime(GameShell& shell, const Text& time) {
  DrawStatus(shell, "TIME: " + time, "c", 400, 550);
}

void DrawHeadline(GameShell& shell, const Text& text, float size, int y) {
  shell.DrawTextScaled("c", 400, y, text, size, kGold.r, kGold.g, kGold.b, 0, 0, 0, 2);
}

// The five letters of the place's clue that photo i reveals; a short clue gives fewer.
Text ClueLetters(int32_t place, int photo) {
  const Text& clue = Game.ClueText[place - 1];
  size_t from = size_t(photo) * kCluePerPhoto;
  // A start at or past the clue's end gives empty text. A short last group is cut, so a 12-letter
  // clue gives photo 2 only letters 10 and 11.
  return from < clue.size() ? clue.substr(from, kCluePerPhoto) : Text();
}

// Place 0, or one past the last after a finished adventure, has no photos, names or backdrop to
// index.
bool IsRealPlace(int32_t place) { return place >= 1 && place <= PlaceCount; }

}  // namespace

void DrawPlaceBackdrop(const plat::ImagePtr& backdrop) {
  plat::SetBlend(plat::kBlendSolid);
  plat::SetColor(255, 255, 255);
  plat::SetScale(2, 2);
  if (backdrop) plat::DrawImage(*backdrop, 0, 0);
  plat::SetScale(1, 1);
  plat::SetBlend(plat::kBlendAlpha);
}

void PuzzleGame::RunAlbumScreen() {
  GameShell& shell = *ShellInstance;

  // A finished adventure (saved after the last place) has no album to return to: continuing it
  // starts the adventure anew under the same name, as NEW GAME would.
  if (!IsRealPlace(Game.Place)) {
    StartNewGame();
    ShowIntro();
    ShowMapTravel();
    Game.GameState = "wait";
    return;
  }

  // Unsigned, so the elapsed milliseconds stay right even if the counter wraps while the album is
  // open.
  const uint32_t enteredAt = plat::Millisecs();
  const int32_t base = (Game.Place - 1) * kPhotosPerPlace;
  // The clock does not run here, so the time text is made once for every frame.
  const Text timeText = TimeText(Game.TimeLeft);

  plat::ImagePtr thumbs[kPhotosPerPlace];
  int solved = 0;
  for (int i = 0; i < kPhotosPerPlace; ++i) {
    thumbs[i] =
        plat::LoadImage("incbin::data/pics/bild" + plat::IntToText(base + i + 1) + "a.png");
    // Counted once: nothing in the loop changes ItemsLeft, so a complete place draws one frame and
    // goes on to its completion.
    if (Game.ItemsLeft[base + i] == 0) ++solved;
  }
  plat::ImagePtr backdrop = LoadBackdrop(Game.Place);
  plat::FlushMouse();
  PlayEffect(kFxSwitchpage);

  for (;;) {
    DrawPlaceBackdrop(backdrop);
    DrawScore(shell);
    DrawPlaceName(shell);
    if (solved < kPhotosPerPlace) DrawHeadline(shell, "SELECT A PHOTO", 40, 15);
    DrawHints(shell);
    DrawTime(shell, timeText);

    shell.FindHoveredButton("album");
    const int clicks = plat::MouseHit(plat::kMouseLeft);
    const Text clicked = clicks > 0 ? shell.FindClickedButton("album") : Text();
    // Reset every frame, so only this frame's button, key or photo choice can end the loop.
    Game.GameState = "wait";

    const bool onSaveExit = Shell.HoveredButton == "save+exit";
    shell.DrawButton(590, 550, 750, 590, "SAVE+EXIT", 32, kLabel.r, kLabel.g, kLabel.b,
                     onSaveExit ? 1 : 0);
    if (clicked == "save+exit") {
      PlayEffect(kFxKlick);
      Game.GameState = "save+exit";
    }
    // Esc and a request to close the program save and leave like the button, but without its click
    // sound.
    if (plat::AppTerminate() || plat::KeyHit(plat::kKeyEscape) > 0) Game.GameState = "save+exit";

    int hovered = -1, clickedPhoto = -1;
    for (int i = 0; i < kPhotosPerPlace; ++i) {
      // Photo buttons are matched by name, picture0 to picture9, among the album's buttons.
      if (Shell.HoveredButton == "picture" + plat::IntToText(i)) hovered = i;
      if (clicked == "picture" + plat::IntToText(i)) clickedPhoto = i;
    }

    for (int i = 0; i < kPhotosPerPlace; ++i) {
      const int x = kPhotoX[i], y = kPhotoY[i];
      const bool unsolved = Game.ItemsLeft[base + i] > 0;
      // Only unsolved photos light up or open, and clicking a solved one does nothing.
      const bool lit = i == hovered && unsolved;
      plat::SetScale(1, 1);
      plat::SetColor(0, 0, 0);
      plat::SetBlend(plat::kBlendSolid);
      plat::DrawRect(float(x - 2), float(y - 2), 159, 139);
      if (lit) plat::SetColor(kGold.r, kGold.g, kGold.b);
      else plat::SetColor(255, 255, 255);
      plat::DrawRect(float(x - 5), float(y - 5), 159, 139);
      // Still in the frame's colour, so the photo under the pointer is tinted gold too.
      plat::SetScale(0.4f, 0.4f);
      if (thumbs[i]) plat::DrawImage(*thumbs[i], float(x), float(y));
      plat::SetBlend(plat::kBlendAlpha);
      plat::SetScale(1, 1);
      plat::SetColor(255, 255, 255);
      // Choosing sets the state partway through the loop, but the remaining photos are still
      // drawn, so the last frame is whole.
      if (i == clickedPhoto && unsolved) {
        PlayEffect(kFxKlick);
        Game.GameState = "playpicture";
        Game.CurrentPicture = base + i;
      }
      // A white bar (the colour set above) goes across a solved photo, with its clue letters drawn
      // in black.
      if (Game.ItemsLeft[base + i] == 0) {
        plat::DrawRect(float(x), float(y + 50), 150, 30);
        shell.DrawTextScaled("c", x + 75, y + 47, ClueLetters(Game.Place, i), 32, 0, 0, 0, 0, 0,
                             0, 0);
      }
    }
    DrawNotices();
    plat::Flip();
    if (Game.GameState == "playpicture" || Game.GameState == "save+exit" ||
        solved == kPhotosPerPlace)
      break;
  }
  // Only the time spent choosing counts; the completion below runs by itself.
  AddPlayingTime(uint32_t(plat::Millisecs() - enteredAt) / 1000u);
  // Playing time is already counted, and only a complete place goes on.
  if (solved < kPhotosPerPlace) return;

  // The place is complete: the photos stay, only the top and bottom strips change.
  RestoreStrip(backdrop, 0, 60);
  DrawHeadline(shell, "ALL CLUES FOUND", 32, 20);
  DrawScore(shell);
  DrawPlaceName(shell);
  plat::Flip();
  shell.WaitOrClick(2000, 1);

  RestoreStrip(backdrop, 0, 60);
  RestoreStrip(backdrop, 540, 80);
  // PayHintBonus leaves HintsLeft at 0, so the hint count drawn below shows 0.
  if (Game.HintsLeft > 0) {
    DrawHeadline(shell, "HINT-BONUS", 32, 20);
    PayHintBonus();
  } else {
    DrawHeadline(shell, "NO HINT-BONUS", 32, 20);
  }
  DrawScore(shell);
  DrawPlaceName(shell);
  DrawHints(shell);
  DrawTime(shell, timeText);
  plat::Flip();
  PlayEffect(kFxRight);
  shell.WaitOrClick(2000, 1);

  RestoreStrip(backdrop, 0, 60);
  RestoreStrip(backdrop, 540, 80);
  DrawHeadline(shell, "TIME-BONUS", 32, 20);
  PayTimeBonus();
  DrawScore(shell);
  DrawPlaceName(shell);
  DrawHints(shell);
  // Drawn as a literal, since timeText still holds the time from entry while PayTimeBonus has left
  // TimeLeft at 0.
  DrawTime(shell, "0:00");
  plat::Flip();
  PlayEffect(kFxRight);
  shell.WaitOrClick(2000, 1);

  ++Game.Place;
  // Past the last place, or with no pictures left, the adventure ends, and PicturesLeft is set to
  // 0 in both cases.
  if (Game.PicturesLeft == 0 || !IsRealPlace(Game.Place)) {
    Game.GameState = "gameover";
    Game.PicturesLeft = 0;
    return;
  }

  ShowMapTravel();
  backdrop = LoadBackdrop(Game.Place);
  DrawPlaceBackdrop(backdrop);
  plat::Flip();
  shell.WaitOrClick(5000, 1);
  // The clock and hints are given afresh only after the map travel and the new backdrop, for the
  // place just entered.
  Game.TimeLeft = PlaceTimeBase - kPlaceTimePerPlace * Game.Place;
  Game.HintsLeft = kHintsPerPlace;
}
