// A fixture for one screen of the game driven by a scripted player: the button table, the
// window with the game font and the effect sounds are ready, and `Then` queues one step for
// after each presented frame.
#pragma once
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "game_fixture.h"
#include "platform/audio.h"
#include "platform/canvas.h"
#include "platform/image.h"

class ScreenTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    shell.LoadButtons();
    OpenGameWindow();
    game.LoadSoundEffects();
  }

  void Then(std::function<void()> step) { steps.push_back(std::move(step)); }
  void Idle(int frames) {
    for (int i = 0; i < frames; ++i) Then([] {});
  }
  void ClickAt(int x, int y) {
    Then([=] { hb.Click(x, y); });
  }
  // A click whose pointer has moved on to (toX, toY) by the time the next frame reads it.
  void ClickMovingOn(int x, int y, int toX, int toY) {
    Then([=] {
      hb.Click(x, y);
      hb.MoveMouse(toX, toY);
    });
  }

  // Runs `screen` with the queued steps, one after each presented frame; notes the frames
  // (from 1) during which the click sound started and how many frames were presented. A screen
  // that runs away, or ends before its script, fails the test.
  void RunScripted(const std::function<void()>& screen, const std::string& what) {
    constexpr int kRunawayFrames = 200;
    plat::StopChannel(Game.Channels[kFxKlick]);
    klickFrames.clear();
    const int start = hb.presentCount;
    hb.onPresent = [&](plat::HeadlessBackend& b) {
      const int frame = b.presentCount - start;
      if (plat::ChannelPlaying(Game.Channels[kFxKlick])) klickFrames.push_back(frame);
      plat::StopChannel(Game.Channels[kFxKlick]);
      if (frame > kRunawayFrames) throw std::runtime_error(what + " did not end");
      if (!steps.empty()) {
        auto step = steps.front();
        steps.pop_front();
        step();
      }
    };
    try {
      screen();
    } catch (const std::runtime_error& e) {
      ADD_FAILURE() << e.what();
    }
    hb.onPresent = nullptr;
    presented = hb.presentCount - start;
    EXPECT_TRUE(steps.empty()) << what << " ended before the script";
    steps.clear();
  }

  // The frame as it must look with only the background and `draw` on it.
  std::vector<uint32_t> Reference(const std::function<void()>& draw) {
    plat::Cls();
    plat::DrawImage(*Shell.BackgroundImage, 0, 0);
    draw();
    const uint32_t* p = plat::FramePixels();
    return std::vector<uint32_t>(p, p + plat::kFrameWidth * plat::kFrameHeight);
  }

  std::deque<std::function<void()>> steps;
  std::vector<int> klickFrames;  // frames during which the click sound started
  int presented = 0;
};
