// The game's start-up, run whole on the headless backend.
#include <gtest/gtest.h>

#include <filesystem>

#include "game_fixture.h"
#include "platform/audio.h"
#include "platform/canvas.h"

class StartupTest : public GameTest {};

TEST_F(StartupTest, MusicWindowSplashAndDataComeInOrderThenTheTitleCanQuit) {
  std::filesystem::copy_file(QV_MEDIA_DIR "/data/splash.png", "data/splash.png");
  // The settings are read before the window opens: the music volume 6 and effects volume 8 come
  // back in the checks below, and "no" keeps the window out of full screen.
  WriteDisk("data/settings.dat", "6\r\n8\r\nno\r\n0\r\n");
  bool musicBeforeFirstFrame = false;
  bool tablesEmptyDuringSplash = true;
  uint32_t splashCentre = 0;
  hb.onPresent = [&](plat::HeadlessBackend& b) {
    if (b.presentCount == 1) musicBeforeFirstFrame = plat::ChannelPlaying(Shell.MusicChannel);
    if (b.presentCount == 53) {  // after three black frames: the splash at full alpha
      splashCentre = b.Pixel(400, 300);
      // A zero item coordinate and a null sound show both tables still unloaded while the splash
      // is up; the checks after the run find them filled.
      tablesEmptyDuringSplash = Game.ItemX1[0][0] == 0 && Game.Sounds[0] == nullptr;
    }
    if (b.presentCount > 53) b.RequestQuit();  // the title reads it as EXIT
  };
  EXPECT_EQ(RunWholeGame(), 0);
  EXPECT_TRUE(musicBeforeFirstFrame);
  EXPECT_EQ(hb.title, "Quorvane");
  EXPECT_FALSE(hb.fullscreen);
  EXPECT_EQ(Shell.MusicVolume, 6);
  EXPECT_EQ(Shell.FxVolume, 8);
  EXPECT_EQ(Shell.ButtonCount, 48);
  // Any colour bits at the centre mean the splash image was drawn there rather than black.
  EXPECT_NE(splashCentre & 0xFFFFFFu, 0u);
  EXPECT_TRUE(tablesEmptyDuringSplash);
  EXPECT_EQ(Game.ItemX1[0][0], 290);
  EXPECT_EQ(Game.ClueText[19].size(), 50u);
  for (int k = 0; k < ChannelCount; ++k) EXPECT_NE(Game.Sounds[k], nullptr) << k;
  EXPECT_TRUE(hb.pointerVisible);
  EXPECT_EQ(plat::CurrentFont(), Shell.GameFont);
}

TEST_F(StartupTest, WithoutADisplayTheGameEndsWithAnErrorCode) {
  hb.failOpen = true;
  // When the window fails to open, the run returns 255 without presenting a frame.
  EXPECT_EQ(RunWholeGame(), 255);
  EXPECT_EQ(hb.presentCount, 0);
}
