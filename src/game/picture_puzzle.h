// The picture puzzle: one opening of a picture, from its set-up to the closing frame.
// PuzzleGame::PlayPicture runs SetUpPicture, then the frame loop of picture_play.cpp.
//
//   PictureSession s;
//   SetUpPicture(s);                   // images, pieces, item zones in button rows 0..9
//   ... frames ...
//   const PictureSession* open = OpenPictureSession();   // null between pictures
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "game/game.h"
#include "platform/image.h"

// Where the pictures lie on the screen: the left picture and the right-hand copy, 370x320.
constexpr int kPictureW = 370;
constexpr int kPictureH = 320;
constexpr int kLeftPictureX = 15;
constexpr int kRightPictureX = 413;
constexpr int kPictureY = 85;

constexpr int32_t kNoItem = 10;  // HintedItem when no hint is showing
constexpr int kLastMarkFrame = 11;
constexpr int kHintFrames = 5;
constexpr int kDecoyCount = 25;

// One picture in four is played by locating five pieces of it; the rest by spotting five
// differences between two versions.
inline bool IsPiecesPicture(int32_t picture) { return picture % 4 == 3; }

// Early pictures forgive imprecise clicks: every item zone grows by this many pixels a side.
inline int32_t ClickMargin(int32_t picture) { return picture < 100 ? (100 - picture) / 10 : 0; }

struct DecoyLetter {
  int x = 0, y = 0;  // centre of its 50x50 box
  char letter = ' ';
};

// The working state of one opening; nothing of it outlives the call.
struct PictureSession {
  int32_t picture = 0;
  int32_t placeIndex = 0;  // into PlaceNames and ClueText
  bool pieces = false;
  int32_t margin = 0;

  plat::ImagePtr pictureA, pictureB, marks, hints, frameCopy;

  std::array<int32_t, ItemsPerPicture> markFrame{};
  int32_t hintedItem = kNoItem;
  uint32_t lastStepTime = 0;
  uint32_t lastTickTime = 0;

  std::vector<DecoyLetter> decoys;  // filled by the clue reveal
};

// Loads everything one opening needs, places the pieces of a pieces picture, writes the item
// zones into button rows 0..9 and drops pending clicks.
void SetUpPicture(PictureSession& s);

// Top-left corner of piece spot j on the right-hand panel (pieces mode).
void PieceSpot(const PictureSession& s, int j, int* x, int* y);

// Draws 25 decoy letters for the clue reveal, each one's 50x50 box clear of every item
// rectangle of the left picture.
std::vector<DecoyLetter> PickDecoys(int32_t picture);

// The opening in progress, for observers such as tests; null when no picture is open.
const PictureSession* OpenPictureSession();
