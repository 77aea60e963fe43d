/*
 * Keeps one headless backend for the whole process and rebuilds platform, input, files, shell and
 * game state on it, platform first and game tables last, before each input.
 */
#include "game_support.h"

#include "game/game.h"
#include "platform/audio.h"
#include "platform/files.h"
#include "platform/image.h"
#include "platform/input.h"
#include "platform/platform.h"
#include "shell/shell.h"

namespace fuzz {

plat::HeadlessBackend& Headless() {
  static plat::HeadlessBackend backend;
  return backend;
}

void ResetGame() {
  plat::ShutdownPlatform();
  // Assigned rather than replaced, so references taken from Headless stay valid.
  Headless() = plat::HeadlessBackend();
  plat::UseBackend(&Headless());
  plat::InitPlatform();
  plat::ResetInput();
  plat::SetDefaultImageFlags(0);
  plat::ResetFileFailures();
  Shell = ShellData{};
  InitShellModule();
  plat::StopAllChannels();
  Game = GameData{};
  CreateGameTables();
}

}  // namespace fuzz
