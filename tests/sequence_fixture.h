// A fixture for the screens that run by themselves between timed waits (the map travel, the
// intro and the ending): it records every presented frame with its time, and every effect heard
// in between, and can click once in each wait.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "platform/audio.h"

class SequenceTest : public GameTest {
 protected:
  using Frame = std::vector<uint32_t>;

  void SetUp() override {
    GameTest::SetUp();
    OpenGameWindow();
    game.LoadGameData();
    game.LoadSoundEffects();
    hb.onPresent = [this](plat::HeadlessBackend& b) {
      NoteSounds();
      log.push_back("present");
      frames.push_back(b.lastFrame);
      times.push_back(b.NowMs());
      clickedThisFrame_ = false;
      if (onFrame) onFrame(b);
    };
    hb.onPoll = [this](plat::HeadlessBackend& b) {
      NoteSounds();
      if (clickDuringWaits && !clickedThisFrame_ && !times.empty() &&
          b.NowMs() >= times.back() + clickDelayMs) {
        clickedThisFrame_ = true;
        b.Click(400, 300);
      }
    };
  }

  // An effect heard since the last look goes into the log, then its channel is stopped so the
  // next play of it shows again.
  void NoteSounds() {
    static const char* const kEffectNames[ChannelCount] = {
        "gameover", "geschafft",   "klick",   "right", "wrong",
        "switchpage", "timewarning", "usehint", "step",  "klingel"};
    for (int k = 0; k < ChannelCount; ++k) {
      if (plat::ChannelPlaying(Game.Channels[k])) {
        log.push_back(kEffectNames[k]);
        plat::StopChannel(Game.Channels[k]);
      }
    }
  }

  static int DifferingPixels(const Frame& a, const Frame& b) {
    int n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += (a[i] & 0xFFFFFFu) != (b[i] & 0xFFFFFFu);
    return n;
  }

  std::vector<std::string> log;  // "present" and the effects, in the order they happened
  std::vector<Frame> frames;
  std::vector<uint32_t> times;
  uint32_t end = 0;
  bool clickDuringWaits = false;
  uint32_t clickDelayMs = 50;  // how far into a wait its click comes
  std::function<void(plat::HeadlessBackend&)> onFrame;

 private:
  bool clickedThisFrame_ = false;
};
