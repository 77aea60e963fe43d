// Volumes far beyond 0 to 10 from a hand-edited settings file, through the whole game: every
// channel plays at most at its sound's own level, quitting fades from there, the options screen
// starts from 10, and the file keeps its own values until the player sets other volumes.
#include <gtest/gtest.h>

#include <string>

#include "game_fixture.h"

using plat::HeadlessBackend;

namespace {

constexpr char kHandEdited[] = "2147483647\r\n99\r\nno\r\n0\r\n";

void ClickOptions(HeadlessBackend& b) { b.Click(400, 487); }
void ClickMusicDown(HeadlessBackend& b) { b.Click(310, 205); }
void ClickOptionsOk(HeadlessBackend& b) { b.Click(675, 540); }

}  // namespace

class VolumeGameTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    WriteDisk("data/settings.dat", kHandEdited);
  }
  static bool EffectsAt(float volume) {
    for (int k = 0; k < ChannelCount; ++k)
      if (!PlaysAt(Game.Channels[k], volume)) return false;
    return true;
  }
  static bool Exiting(HeadlessBackend&) { return Game.GameState == "exit"; }
};

TEST_F(VolumeGameTest, EveryChannelPlaysAtMostAtFullLevelAndQuittingFadesFromThere) {
  bool musicAtFull = false, effectsAtFull = false;
  uint32_t quitAt = 0;
  EXPECT_EQ(PlayWholeGame({
                {OnTitle,
                 [&](HeadlessBackend& b) {
                   musicAtFull = PlaysAt(Shell.MusicChannel, 1);
                   effectsAtFull = EffectsAt(1);
                   ClickExit(b);
                 }},
                {Exiting, [&](HeadlessBackend& b) { quitAt = b.NowMs(); }},
            }),
            0);
  EXPECT_EQ(stepsTaken, 2u);
  EXPECT_TRUE(musicAtFull);
  EXPECT_TRUE(effectsAtFull);
  // The whole fade from the top volume: 51 steps of 25 ms.
  EXPECT_GE(hb.NowMs() - quitAt, 51u * 25);
  EXPECT_LE(hb.NowMs() - quitAt, 51u * 27);
  EXPECT_EQ(DiskBytes("data/settings.dat"), kHandEdited);
}

TEST_F(VolumeGameTest, TheFileKeepsItsVolumesUntilTheOptionsScreenChangesOne) {
  std::string afterFirstPlayer;
  float musicShown = -1, fxShown = -1;
  bool musicLowered = false;
  EXPECT_EQ(PlayWholeGame({
                {OnTitle, ClickPlayGame},
                {OnPlayGameScreen, [](HeadlessBackend&) {}},
                TypingName("Kim", {[&](HeadlessBackend& b) { return NameTyped() && InAlbum(b); },
                                   [&](HeadlessBackend& b) {
                                     afterFirstPlayer = DiskBytes("data/settings.dat");
                                     ClickSaveExit(b);
                                   }}),
                {OnTitle, ClickOptions},
                {[](HeadlessBackend& b) { return Waiting(b) && OnBackground(b.lastFrame); },
                 [&](HeadlessBackend& b) {
                   musicShown = Shell.MusicVolume;
                   fxShown = Shell.FxVolume;
                   ClickMusicDown(b);
                 }},
                {[](HeadlessBackend&) { return true; },
                 [&](HeadlessBackend& b) {
                   musicLowered = PlaysAt(Shell.MusicChannel, 0.9f);
                   ClickOptionsOk(b);
                 }},
                {OnTitle, ClickExit},
            }),
            0);
  EXPECT_EQ(stepsTaken, 7u);
  // Saving the first player's slot leaves the volumes as the file has them.
  EXPECT_EQ(afterFirstPlayer, "2147483647\r\n99\r\nno\r\n1\r\n");
  EXPECT_EQ(musicShown, 10);
  EXPECT_EQ(fxShown, 10);
  EXPECT_TRUE(musicLowered);
  // The music changed on the options screen; the effects keep the file's value.
  EXPECT_EQ(DiskBytes("data/settings.dat"), "9\r\n99\r\nno\r\n1\r\n");
}
