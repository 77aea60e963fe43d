// The picture screen: its frame loop, the clue reveal and the closing frame.
#include "game/picture_puzzle.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/random.h"

namespace {

const PictureSession* g_openSession = nullptr;

// Publishes the opening while it runs.
struct OpenSessionScope {
  explicit OpenSessionScope(const PictureSession* s) { g_openSession = s; }
  ~OpenSessionScope() { g_openSession = nullptr; }
};

const char* const kDecoyAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.";
constexpr int kDecoyAlphabetSize = 37;

bool PictureEnded() {
  return Game.GameState == "gameover" || Game.GameState == "backtoalbum" ||
         Game.GameState == "finished";
}

// The item a hint points at: the highest one not found yet, or -1 when all are found.
int HighestUnfoundItem(int32_t p) {
  for (int j = ItemsPerPicture - 1; j >= 0; --j)
    if (Game.ItemFound[p][j] == 0) return j;
  return -1;
}

void DrawBrownText(const Text& align, int x, int y, const Text& text, float size) {
  ShellInstance->DrawTextScaled(align, x, y, text, size, 70, 50, 0, 0, 0, 0, 0);
}

void DrawGoldText(int x, int y, const Text& text, float size, int outline) {
  ShellInstance->DrawTextScaled("c", x, y, text, size, 220, 200, 100, 0, 0, 0, outline);
}

void DrawSolid(const plat::ImagePtr& image, int x, int y) {
  plat::SetBlend(plat::kBlendSolid);
  if (image) plat::DrawImage(*image, float(x), float(y));
  plat::SetBlend(plat::kBlendAlpha);
}

// Backdrop, bars, both frames and the left picture, then the right-hand side of the mode.
void DrawPictures(const PictureSession& s) {
  const int32_t p = s.picture;
  if (Shell.BackgroundImage) plat::DrawImage(*Shell.BackgroundImage, 0, 0);
  plat::SetBlend(plat::kBlendSolid);
  plat::SetColor(80, 60, 0);
  plat::DrawRect(0, 540, 800, 60);
  plat::SetColor(0, 0, 0);
  plat::DrawRect(8, 78, 390, 340);
  plat::DrawRect(406, 78, 390, 340);
  plat::SetColor(255, 255, 255);
  plat::DrawRect(5, 75, 390, 340);
  plat::DrawRect(403, 75, 390, 340);
  DrawSolid(s.pictureA, kLeftPictureX, kPictureY);

  if (!s.pieces) {
    // Picture A everywhere, picture B only inside the five item rectangles.
    DrawSolid(s.pictureA, kRightPictureX, kPictureY);
    for (int j = 0; j < ItemsPerPicture; ++j) {
      plat::SetViewport(Game.ItemX1[p][j] + kRightPictureX, Game.ItemY1[p][j] + kPictureY,
                        Game.ItemX2[p][j] - Game.ItemX1[p][j],
                        Game.ItemY2[p][j] - Game.ItemY1[p][j]);
      DrawSolid(s.pictureB, kRightPictureX, kPictureY);
    }
  } else {
    const int side = 50 + 2 * s.margin;
    for (int j = 0; j < ItemsPerPicture; ++j) {
      int sx, sy;
      PieceSpot(s, j, &sx, &sy);
      plat::SetViewport(sx, sy, side, side);
      DrawSolid(s.pictureA, sx - Game.ItemX1[p][j], sy - Game.ItemY1[p][j]);
    }
  }
  plat::SetViewport(0, 0, plat::kFrameWidth, plat::kFrameHeight);
}

Text ClockText(int32_t t) {
  Text seconds = plat::IntToText(t % 60);
  if (seconds.size() == 1) seconds = "0" + seconds;
  return "TIME: " + plat::IntToText(t / 60) + ":" + seconds;
}

// One second of the place clock, at most once a frame: a late frame does not catch up.
void TickPlaceClock(PictureSession& s) {
  if (uint32_t(plat::Millisecs() - s.lastTickTime) <= 1000u) return;
  // A place clock that had already run out when the picture opened ends it at this tick
  // rather than running on below zero.
  CountClockSecond();
  s.lastTickTime = plat::Millisecs();
  const int32_t t = Game.TimeLeft;
  if (t > 20 && t < 61 && t % 10 == 0) PlayEffect(kFxTimewarning);
  if (t <= 20 && t % 5 == 0) PlayEffect(kFxTimewarning);
  if (t == 0) {
    Game.GameState = "gameover";
    PlayEffect(kFxGameover);
    DrawGoldText(400, 200, "TIME UP", 64, 3);
    DrawGoldText(400, 260, "SAVING PROGRESS", 32, 2);
  }
}

void GiveHint(PictureSession& s) {
  PlayEffect(kFxUsehint);
  CountHintUsed();
  s.hintedItem = HighestUnfoundItem(s.picture);
  s.markFrame[s.hintedItem] = 0;
}

void HitItem(PictureSession& s, int j) {
  const int32_t p = s.picture;
  if (Game.ItemFound[p][j] != 0) return;  // its zone still keeps the click from being wrong
  CountFoundItem(p, j);
  PlayEffect(kFxRight);
  s.lastStepTime = plat::Millisecs();
  if (s.hintedItem == j) s.hintedItem = kNoItem;
}

// The picture's five clue letters on the whited-out left picture, hidden among decoys.
void RevealClue(PictureSession& s) {
  const int32_t p = s.picture;
  plat::SetColor(255, 255, 255);
  plat::SetBlend(plat::kBlendSolid);
  plat::DrawRect(kLeftPictureX, kPictureY, kPictureW, kPictureH);
  plat::SetBlend(plat::kBlendAlpha);
  const Text& clue = Game.ClueText[s.placeIndex];
  for (int j = 0; j < ItemsPerPicture; ++j) {
    const size_t at = size_t(p % 10) * ItemsPerPicture + j;
    const Text letter = at < clue.size() ? clue.substr(at, 1) : Text();
    const int32_t x1 = Game.ItemX1[p][j], x2 = Game.ItemX2[p][j];
    const int32_t y1 = Game.ItemY1[p][j], y2 = Game.ItemY2[p][j];
    ShellInstance->DrawTextScaled("c", x1 + 15 + (x2 - x1) / 2, y1 + 69 + (y2 - y1) / 2, letter, 32,
                                  0, 0, 0, 0, 0, 0, 0);
  }
  s.decoys = PickDecoys(p);
  for (const DecoyLetter& d : s.decoys)
    ShellInstance->DrawTextScaled("c", d.x, d.y - 15, Text(1, d.letter), 32, 0, 0, 0, 0, 0, 0, 0);
}

// Each found or hinted item's mark on both sides; at most one of them steps each 20 ms.
void DrawMarks(PictureSession& s) {
  const int32_t p = s.picture;
  for (int j = 0; j < ItemsPerPicture; ++j) {
    if (Game.ItemFound[p][j] != 1 && s.hintedItem != j) continue;
    const plat::ImagePtr& strip = s.hintedItem == j ? s.hints : s.marks;
    const int32_t x1 = Game.ItemX1[p][j], x2 = Game.ItemX2[p][j];
    const int32_t y1 = Game.ItemY1[p][j], y2 = Game.ItemY2[p][j];
    plat::SetScale(float(x2 - x1 + 20) / 52.0f, float(y2 - y1 + 20) / 52.0f);
    if (strip) {
      plat::DrawImage(*strip, float(x1 + 5), float(y1 + 75), s.markFrame[j]);
      if (s.pieces) {
        int sx, sy;
        PieceSpot(s, j, &sx, &sy);
        plat::DrawImage(*strip, float(sx - 10), float(sy - 10), s.markFrame[j]);
      } else {
        plat::DrawImage(*strip, float(x1 + 403), float(y1 + 75), s.markFrame[j]);
      }
    }
    plat::SetScale(1, 1);
    if (uint32_t(plat::Millisecs() - s.lastStepTime) > 20u && s.markFrame[j] < kLastMarkFrame) {
      s.lastStepTime = plat::Millisecs();
      ++s.markFrame[j];
      if (s.markFrame[j] == kHintFrames && s.hintedItem == j) s.markFrame[j] = 0;
    }
  }
}

void RunFrame(PictureSession& s) {
  GameShell& shell = *ShellInstance;
  const int32_t p = s.picture;

  DrawPictures(s);
  DrawBrownText("c", 600, 20,
                Game.PlaceNames[s.placeIndex] + ", PICTURE " + plat::IntToText(p % 10 + 1), 32);
  DrawBrownText("0", 100, 20, "SCORE: " + plat::IntToText(Game.Score), 32);
  DrawBrownText("c", 400, 450, s.pieces ? "MATCH 5 PICTURE-PIECES" : "FIND AND MARK 5 MISTAKES",
                48);
  TickPlaceClock(s);
  DrawGoldText(400, 550, ClockText(Game.TimeLeft), 32, 0);

  const bool click = plat::MouseHit(plat::kMouseLeft) > 0;
  shell.FindHoveredButton("game");
  // Highlights follow the pointer; the click acts where it was pressed.
  const Text clicked = click ? shell.FindClickedButton("game") : Text();

  const bool onOtherPicture = Shell.HoveredButton == "backtoalbum";
  shell.DrawButton(530, 550, 740, 590, "OTHER PICTURE", 32, 70, 50, 0, onOtherPicture ? 1 : 0);
  if (clicked == "backtoalbum") {
    PlayEffect(kFxKlick);
    Game.GameState = "backtoalbum";
  }

  if (plat::AppTerminate() || plat::KeyHit(plat::kKeyEscape) > 0) Game.GameState = "backtoalbum";

  // With every item found there is nothing to point at, so no hint is offered or spent.
  const bool canHint = Game.HintsLeft > 0 && HighestUnfoundItem(p) >= 0;
  const bool hintOffered = Shell.HoveredButton == "hint" && canHint;
  if (clicked == "hint" && canHint) GiveHint(s);
  shell.DrawButton(60, 550, 270, 590, "HINTS: " + plat::IntToText(Game.HintsLeft), 32, 70, 50, 0,
                   hintOffered ? 1 : 0);

  if (click) {
    for (int r = 1; r <= 2 * ItemsPerPicture; ++r)
      if (clicked == plat::IntToText(r)) HitItem(s, r > 5 ? r - 6 : r - 1);
  }

  bool allMarksDone = true;
  for (int32_t f : s.markFrame) allMarksDone = allMarksDone && f == kLastMarkFrame;
  if (allMarksDone) Game.GameState = "finished";
  if (Game.GameState == "finished") RevealClue(s);

  if (clicked == "wrongclick" && (!s.pieces || plat::MouseHitPosition(plat::kMouseLeft).x < 385)) {
    PlayEffect(kFxWrong);
    CountWrongClick();
  }

  DrawMarks(s);

  if (click) plat::FlushMouse();
  if (PictureEnded()) s.frameCopy = plat::GrabImage(0, 0, plat::kFrameWidth, plat::kFrameHeight);
  plat::Flip();
}

// The last frame again with the mode text painted over, the outcome, and its wait.
void CloseEndedPicture(PictureSession& s) {
  const int32_t p = s.picture;
  if (s.frameCopy) plat::DrawImage(*s.frameCopy, 0, 0);
  plat::SetViewport(0, 420, plat::kFrameWidth, 100);
  if (Shell.BackgroundImage) plat::DrawImage(*Shell.BackgroundImage, 0, 0);
  plat::SetViewport(0, 0, plat::kFrameWidth, plat::kFrameHeight);

  if (Game.GameState == "finished") {
    PlayEffect(kFxGeschafft);
    DrawGoldText(400, 440, "PICTURE SOLVED", 64, 3);
    CountSolvedPicture();
  }
  if (Game.GameState != "finished" && s.pieces) {
    // Pieces are placed anew at every opening, so progress on them cannot be kept: a pieces
    // picture left unsolved, by a time-up too, gives back what was found in it.
    GiveBackPieces(p);
  }
  plat::Flip();

  if (Game.GameState == "gameover" || Game.GameState == "finished") {
    ShellInstance->WaitOrClick(10000, 1);
    PlayEffect(kFxKlick);
  }
}

bool BoxTouchesAnItem(int32_t p, int x, int y) {
  for (int k = 0; k < ItemsPerPicture; ++k) {
    if (Game.ItemX1[p][k] + kLeftPictureX < x + 25 && Game.ItemX2[p][k] + kLeftPictureX > x - 25 &&
        Game.ItemY1[p][k] + kPictureY < y + 25 && Game.ItemY2[p][k] + kPictureY > y - 25)
      return true;
  }
  return false;
}

}  // namespace

std::vector<DecoyLetter> PickDecoys(int32_t p) {
  std::vector<DecoyLetter> decoys(kDecoyCount);
  for (DecoyLetter& d : decoys) {
    do {
      d.x = plat::Rand(0, 340) + 30;
      d.y = plat::Rand(0, 290) + 115;
      d.letter = kDecoyAlphabet[plat::Rand(0, kDecoyAlphabetSize - 1)];
    } while (BoxTouchesAnItem(p, d.x, d.y));
  }
  return decoys;
}

const PictureSession* OpenPictureSession() { return g_openSession; }

void PuzzleGame::PlayPicture() {
  PictureSession s;
  OpenSessionScope scope(&s);
  SetUpPicture(s);
  do {
    RunFrame(s);
  } while (!PictureEnded());
  CloseEndedPicture(s);
}
