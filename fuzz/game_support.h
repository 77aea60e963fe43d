// The shell and the game on the headless backend, for the targets that read the game's files
// or play the whole game.
#pragma once
#include "platform/backend_headless.h"

namespace fuzz {

// The backend every game target runs on.
plat::HeadlessBackend& Headless();

// Starts the platform, the shell and the game's tables afresh on a fresh headless backend, as
// a new program would find them.
void ResetGame();

}  // namespace fuzz
