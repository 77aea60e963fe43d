// The two story sequences around the adventure: the attic and the uncle's letter at a new
// game, and the machine and the portal once the last place is done.
#include "game/game.h"
#include "platform/canvas.h"
#include "platform/display.h"
#include "platform/image.h"

namespace {

// Backdrops are 400x300 and fill the frame at twice their size.
void DrawBackdrop(const plat::ImagePtr& image) {
  plat::SetBlend(plat::kBlendSolid);
  plat::SetColor(255, 255, 255);
  plat::SetScale(2, 2);
  if (image) plat::DrawImage(*image, 0, 0);
  plat::SetScale(1, 1);
  plat::SetBlend(plat::kBlendAlpha);
}

void DrawWhiteLine(int y, const Text& text) {
  ShellInstance->DrawTextScaled("c", 400, y, text, 48, 255, 255, 255, 0, 0, 0, 2);
}

void DrawBlackLine(int y, const Text& text) {
  ShellInstance->DrawTextScaled("c", 400, y, text, 48, 0, 0, 0, 0, 0, 0, 0);
}

void ClearToWhite() {
  plat::SetClsColor(255, 255, 255);
  plat::Cls();
}

void PresentAndHold(int milliseconds) {
  plat::Flip();
  ShellInstance->WaitOrClick(milliseconds, 1);
}

// Hours, minutes and seconds, none of them padded.
Text PlayingTimeLine(int32_t seconds) {
  int32_t h = seconds / 3600;
  int32_t m = (seconds - 3600 * h) / 60;
  int32_t s = seconds - 3600 * h - 60 * m;
  return "Your total playing time: " + plat::IntToText(h) + ":" + plat::IntToText(m) + ":" +
         plat::IntToText(s) + ".";
}

}  // namespace

void PuzzleGame::ShowIntro() {
  plat::ImagePtr attic = plat::LoadImage("incbin::data/screens/place1.png");
  plat::ImagePtr letter = plat::LoadImage("incbin::data/screens/letter.png");

  DrawBackdrop(attic);
  PresentAndHold(2000);

  DrawBackdrop(attic);
  DrawWhiteLine(150, "In the darkest corner of your attic,");
  DrawWhiteLine(200, "you've found an old envelope.");
  PresentAndHold(5000);

  DrawBackdrop(attic);
  DrawWhiteLine(150, "In the darkest corner of your attic,");
  DrawWhiteLine(200, "you've found an old envelope.");
  DrawWhiteLine(300, "Upon opening it, a message");
  DrawWhiteLine(350, "from your lost uncle reveals itself:");
  PresentAndHold(5000);

  // The letter lies over the attic frame just shown; its see-through edges let it show.
  if (letter) plat::DrawImage(*letter, 0, 0);
  PlayEffect(kFxSwitchpage);
  PresentAndHold(300000);
}

void PuzzleGame::ShowEnding() {
  GameShell& shell = *ShellInstance;
  plat::ImagePtr lastPlace = plat::LoadImage("incbin::data/screens/place20.png");
  plat::ImagePtr portal = plat::LoadImage("incbin::data/screens/place21.png");

  DrawBackdrop(lastPlace);
  PresentAndHold(2000);

  DrawBackdrop(lastPlace);
  DrawWhiteLine(250, "... so you type in the code");
  DrawWhiteLine(300, "and see what happens ...");
  PresentAndHold(5000);

  DrawBackdrop(portal);
  plat::Flip();
  PlayEffect(kFxGeschafft);
  shell.WaitOrClick(2000, 1);

  DrawBackdrop(portal);
  DrawWhiteLine(250, "The machine works!");
  DrawWhiteLine(300, "Slowly you walk into the portal ...");
  PresentAndHold(5000);

  ClearToWhite();
  DrawBlackLine(150, "You disappeared in time ...");
  plat::Flip();
  PlayEffect(kFxKlingel);
  shell.WaitOrClick(2000, 1);

  ClearToWhite();
  DrawBlackLine(150, "You disappeared in time ...");
  DrawBlackLine(200, "Will you meet your uncle?");
  PresentAndHold(2000);

  ClearToWhite();
  DrawBlackLine(150, "You disappeared in time ...");
  DrawBlackLine(200, "Will you meet your uncle?");
  DrawBlackLine(250, "Watch out for Part 2 of this adventure!");
  PresentAndHold(5000);

  ClearToWhite();
  DrawBlackLine(150, "You disappeared in time ...");
  DrawBlackLine(200, "Will you meet your uncle?");
  DrawBlackLine(250, "Watch out for Part 2 of this adventure!");
  DrawBlackLine(350, PlayingTimeLine(Game.PlayingTime));
  DrawBlackLine(400, "Can you do it in less time?");
  PresentAndHold(5000);
}
