// Screens that are not built yet. Each leaves the flow where the top-level loop expects it, so
// the program starts, shows its splash and ends cleanly. Each goes when its screen lands.
#include "game/game.h"

void PuzzleGame::RunTitleScreen() { Game.GameState = "exit"; }
void PuzzleGame::ShowHighscores() {}
void PuzzleGame::RunOptionsScreen() { Game.GameState = "ok"; }
void PuzzleGame::RunAlbumScreen() { Game.GameState = "save+exit"; }
void PuzzleGame::PlayPicture() { Game.GameState = "backtoalbum"; }
void PuzzleGame::ShowMapTravel() {}
void PuzzleGame::ShowIntro() {}
void PuzzleGame::ShowEnding() {}
int32_t PuzzleGame::RunPlayerMenu(int32_t currentSlot) { return currentSlot > 0 ? currentSlot : 1; }
