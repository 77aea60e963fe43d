// The two story sequences around the adventure: the attic and the uncle's letter at a new
// game, and the machine and the portal once the last place is done.
#include <utility>
#include <vector>

#include "game/game.h"
#include "platform/canvas.h"
#include "platform/display.h"
#include "platform/image.h"

namespace {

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

// One frame of a sequence: a backdrop with white lines, or a white frame with black lines;
// presented, then held. Its sound, if any, starts between the present and the wait.
struct StoryFrame {
  const plat::ImagePtr* backdrop;  // null: a white frame
  std::vector<std::pair<int, Text>> lines;  // y, text
  int soundAfterPresent;  // an effect, or -1
  int holdMs;
};

void Show(const StoryFrame& frame) {
  if (frame.backdrop) DrawPlaceBackdrop(*frame.backdrop);
  else ClearToWhite();
  for (const auto& [y, text] : frame.lines) {
    if (frame.backdrop) DrawWhiteLine(y, text);
    else DrawBlackLine(y, text);
  }
  plat::Flip();
  if (frame.soundAfterPresent >= 0) PlayEffect(frame.soundAfterPresent);
  ShellInstance->WaitOrClick(frame.holdMs, 1);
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
  const std::pair<int, Text> envelope[] = {{150, "In the darkest corner of your attic,"},
                                           {200, "you've found an old envelope."}};
  Show({&attic, {}, -1, 2000});
  Show({&attic, {envelope[0], envelope[1]}, -1, 5000});
  Show({&attic,
        {envelope[0], envelope[1], {300, "Upon opening it, a message"},
         {350, "from your lost uncle reveals itself:"}},
        -1,
        5000});

  // The letter lies over the attic frame just shown; its see-through edges let it show.
  if (letter) plat::DrawImage(*letter, 0, 0);
  PlayEffect(kFxSwitchpage);
  plat::Flip();
  ShellInstance->WaitOrClick(300000, 1);
}

void PuzzleGame::ShowEnding() {
  plat::ImagePtr lastPlace = plat::LoadImage("incbin::data/screens/place20.png");
  plat::ImagePtr portal = plat::LoadImage("incbin::data/screens/place21.png");
  const std::pair<int, Text> gone = {150, "You disappeared in time ..."};
  const std::pair<int, Text> uncle = {200, "Will you meet your uncle?"};
  const std::pair<int, Text> sequel = {250, "Watch out for Part 2 of this adventure!"};
  Show({&lastPlace, {}, -1, 2000});
  Show({&lastPlace,
        {{250, "... so you type in the code"}, {300, "and see what happens ..."}},
        -1,
        5000});
  Show({&portal, {}, kFxGeschafft, 2000});
  Show({&portal,
        {{250, "The machine works!"}, {300, "Slowly you walk into the portal ..."}},
        -1,
        5000});
  Show({nullptr, {gone}, kFxKlingel, 2000});
  Show({nullptr, {gone, uncle}, -1, 2000});
  Show({nullptr, {gone, uncle, sequel}, -1, 5000});
  Show({nullptr,
        {gone, uncle, sequel, {350, PlayingTimeLine(Game.PlayingTime)},
         {400, "Can you do it in less time?"}},
        -1,
        5000});
}
