// Screens that are not built yet. Each leaves the flow where the top-level loop expects it, so
// the program starts, shows its splash and ends cleanly. Each goes when its screen lands.
#include "game/game.h"

void PuzzleGame::ShowMapTravel() {}
void PuzzleGame::ShowIntro() {}
void PuzzleGame::ShowEnding() {}
