// Opening a picture: its images, the random pieces of the pieces mode and the item zones.
#include "game/picture_puzzle.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/random.h"

namespace {

const char* const kPicturePrefix = "incbin::";

// Piece spots on the right-hand panel, as centres; the corner depends on the margin.
constexpr int kSpotCentreX[ItemsPerPicture] = {598, 498, 698, 498, 698};
constexpr int kSpotCentreY[ItemsPerPicture] = {245, 145, 145, 345, 345};

bool PiecesOverlap(int32_t p, int j, int k) {
  return Game.ItemX1[p][j] < Game.ItemX2[p][k] && Game.ItemX2[p][j] > Game.ItemX1[p][k] &&
         Game.ItemY1[p][j] < Game.ItemY2[p][k] && Game.ItemY2[p][j] > Game.ItemY1[p][k];
}

// Pieces are drawn as a whole again until no two overlap, so each one can be told apart.
void PlacePieces(int32_t p, int32_t m) {
  const int32_t side = 50 + 2 * m;
  for (;;) {
    for (int j = 0; j < ItemsPerPicture; ++j) {
      Game.ItemX1[p][j] = plat::Rand(0, 290) + 15 - m;
      Game.ItemX2[p][j] = Game.ItemX1[p][j] + side;
      Game.ItemY1[p][j] = plat::Rand(0, 240) + 15 - m;
      Game.ItemY2[p][j] = Game.ItemY1[p][j] + side;
    }
    bool overlap = false;
    for (int j = 0; j < ItemsPerPicture && !overlap; ++j)
      for (int k = j + 1; k < ItemsPerPicture && !overlap; ++k) overlap = PiecesOverlap(p, j, k);
    if (!overlap) return;
  }
}

void SetButtonRect(int row, int32_t x1, int32_t x2, int32_t y1, int32_t y2) {
  Shell.ButtonX1[row] = x1;
  Shell.ButtonX2[row] = x2;
  Shell.ButtonY1[row] = y1;
  Shell.ButtonY2[row] = y2;
}

// Rows 0..4 cover the items on the left picture; rows 5..9 the right-hand copy, or repeat
// rows 0..4 in the pieces mode, where only the left picture takes clicks.
void WriteItemZones(const PictureSession& s) {
  const int32_t p = s.picture, m = s.margin;
  for (int j = 0; j < ItemsPerPicture; ++j) {
    const int32_t x1 = Game.ItemX1[p][j], x2 = Game.ItemX2[p][j];
    const int32_t top = Game.ItemY1[p][j] + kPictureY - m;
    const int32_t bottom = Game.ItemY2[p][j] + kPictureY + m;
    SetButtonRect(j, x1 + kLeftPictureX - m, x2 + kLeftPictureX + m, top, bottom);
    const int32_t copyX = s.pieces ? kLeftPictureX : kRightPictureX;
    SetButtonRect(j + 5, x1 + copyX - m, x2 + copyX + m, top, bottom);
  }
}

}  // namespace

void PieceSpot(const PictureSession& s, int j, int* x, int* y) {
  *x = kSpotCentreX[j] - 25 - s.margin;
  *y = kSpotCentreY[j] - 25 - s.margin;
}

void SetUpPicture(PictureSession& s) {
  s.marks = plat::LoadAnimImage("incbin::data/screens/mark.png", 50, 50, 0, kLastMarkFrame + 1);
  s.hints = plat::LoadAnimImage("incbin::data/screens/hint.png", 50, 50, 0, kHintFrames);
  s.markFrame.fill(0);
  s.hintedItem = kNoItem;
  s.lastStepTime = 0;
  s.pictureB = nullptr;
  s.frameCopy = plat::CreateImage(plat::kFrameWidth, plat::kFrameHeight, 1);

  s.picture = Game.CurrentPicture;
  s.pieces = IsPiecesPicture(s.picture);
  // A save can name place 21 once the adventure is over; texts exist for places 1..20 only.
  s.placeIndex = Game.Place < 1 ? 0 : (Game.Place > PlaceCount ? PlaceCount - 1 : Game.Place - 1);
  s.margin = ClickMargin(s.picture);

  const Text name = kPicturePrefix + Text("data/pics/bild") + plat::IntToText(s.picture + 1);
  s.pictureA = plat::LoadImage(name + "a.png");
  if (s.pieces)
    PlacePieces(s.picture, s.margin);
  else
    s.pictureB = plat::LoadImage(name + "b.png");

  WriteItemZones(s);

  plat::FlushMouse();  // the album click that opened the picture is not a click on it
  s.lastTickTime = plat::Millisecs();
}
