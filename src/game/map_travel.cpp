// The map between two places: the clue just solved, the reply to it, the five marks of the
// walk and the arrival line. A new game gets a short first look at the map instead.
#include <algorithm>

#include "game/game.h"
#include "platform/canvas.h"
#include "platform/display.h"
#include "platform/image.h"

namespace {

constexpr int kWhite = 255;
constexpr int kGrey = 128;
constexpr const char* kLetterLine = "At the back of the letter is a map ...";
constexpr const char* kAtticLine =
    "You are at your attic. Now find the first clue to find out where to go next.";

// An entry of a story table, or nothing when a damaged save put the place out of range.
Text StoryText(const std::vector<Text>& table, int index) {
  if (index < 0 || size_t(index) >= table.size()) return Text();
  return table[size_t(index)];
}

void DrawLine(int y, const Text& text, float size, int shade) {
  ShellInstance->DrawTextScaled("c", 400, y, text, size, shade, shade, shade, 0, 0, 0, 2);
}

// The plain map with records 0 to last walked: each record's rectangle of the marked map is let
// through a clip onto the plain one, so the marks never spill outside their records.
void DrawMapWalked(const plat::ImagePtr& plain, const plat::ImagePtr& marked, int last) {
  plat::SetViewport(0, 0, plat::kFrameWidth, plat::kFrameHeight);
  plat::SetBlend(plat::kBlendSolid);
  if (plain) plat::DrawImage(*plain, 0, 0);
  last = std::min(last, int(Game.MapX1.size()) - 1);
  for (int r = 0; r <= last && marked; ++r) {
    plat::SetViewport(Game.MapX1[r], Game.MapY1[r], Game.MapX2[r] - Game.MapX1[r],
                      Game.MapY2[r] - Game.MapY1[r]);
    plat::DrawImage(*marked, 0, 0);
  }
  plat::SetViewport(0, 0, plat::kFrameWidth, plat::kFrameHeight);
  plat::SetBlend(plat::kBlendAlpha);
}

}  // namespace

void PuzzleGame::ShowMapTravel() {
  GameShell& shell = *ShellInstance;
  plat::ImagePtr plain = plat::LoadImage("incbin::data/screens/map1.png");
  plat::ImagePtr marked = plat::LoadImage("incbin::data/screens/map2.png");
  Game.MapProgress = 5 * (Game.Place - 1);
  const int earlierLegs = Game.MapProgress - 6;

  // A new game has no clue solved yet: the letter's map with two fixed lines instead.
  const bool firstPlace = Game.Place < 2;
  const int entry = Game.Place - 2;
  const Text top = firstPlace ? Text(kLetterLine) : "CLUE: " + StoryText(Game.ClueText, entry);
  const float topSize = firstPlace ? 32 : 24;
  const Text reply = firstPlace ? Text(kAtticLine) : StoryText(Game.ReplyText, entry);
  const int replyY = firstPlace ? 40 : 30;

  DrawMapWalked(plain, marked, earlierLegs);
  DrawLine(2, top, topSize, kWhite);
  plat::Flip();
  PlayEffect(kFxKlick);
  shell.WaitOrClick(5000, 1);

  DrawMapWalked(plain, marked, earlierLegs);
  DrawLine(2, top, topSize, kGrey);
  DrawLine(replyY, reply, 24, kWhite);
  PlayEffect(kFxKlick);
  plat::Flip();
  shell.WaitOrClick(5000, 1);
  if (firstPlace) return;

  for (int s = Game.MapProgress - 5; s <= Game.MapProgress - 1; ++s) {
    DrawMapWalked(plain, marked, s);
    DrawLine(2, top, 24, kGrey);
    DrawLine(30, reply, 24, kGrey);
    PlayEffect(kFxStep);
    plat::Flip();
    shell.WaitOrClick(1000, 1);
  }

  // The arrival line goes over the last step's frame as it stands.
  plat::SetViewport(0, 0, plat::kFrameWidth, plat::kFrameHeight);
  plat::SetBlend(plat::kBlendAlpha);
  DrawLine(560, StoryText(Game.FoundText, entry), 32, kWhite);
  PlayEffect(kFxKlingel);
  plat::Flip();
  shell.WaitOrClick(5000, 1);
}
