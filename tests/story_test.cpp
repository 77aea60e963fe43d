// The intro at a new game and the ending after the last place.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "sequence_fixture.h"
#include "platform/canvas.h"
#include "platform/image.h"
#include "platform/input.h"

using plat::HeadlessBackend;

namespace {

// One story line to draw: the y passed to the centred text call, and its text.
struct Line {
  int y;
  Text text;
};

using Frame = std::vector<uint32_t>;

// Mean difference per channel between a frame and a 400x300 backdrop blown up to fill it.
double DistanceToBackdrop(const Frame& frame, const plat::Image& backdrop) {
  // Each frame pixel (x, y) is compared with backdrop pixel (x/2, y/2), so every backdrop pixel
  // covers a 2x2 block. The three low byte differences are summed and averaged over all 1,440,000
  // channel samples. A frame off by 6 in every channel scores 6.0, the threshold used below.
  double sum = 0;
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 800; ++x) {
      uint32_t f = frame[size_t(y) * 800 + x];
      uint32_t b = backdrop.Pixels()[size_t(y / 2) * 400 + x / 2];
      for (int shift : {0, 8, 16}) sum += std::abs(int((f >> shift) & 255) - int((b >> shift) & 255));
    }
  }
  return sum / (800.0 * 600.0 * 3.0);
}

}  // namespace

class StoryTest : public SequenceTest {
 protected:
  // Runs a sequence; returns the virtual milliseconds it took.
  uint32_t Run(void (PuzzleGame::*sequence)()) {
    uint32_t start = hb.NowMs();
    (game.*sequence)();
    NoteSounds();
    // The end time is kept in a member so the last frame's hold, which no later frame bounds, can
    // be measured up to the sequence's return.
    end = hb.NowMs();
    return end - start;
  }

  // The base frame with the story lines over it: size 48, centred on 400.
  Frame WithLines(const Frame& base, const std::vector<Line>& lines, int shade, int outline) {
    // The base is copied into the frame buffer with the full viewport, alpha blending and alpha 1
    // set, so the lines land as the game draws them over that frame; the result is read back as a
    // new Frame.
    std::copy(base.begin(), base.end(), plat::FramePixels());
    plat::SetViewport(0, 0, plat::kFrameWidth, plat::kFrameHeight);
    plat::SetBlend(plat::kBlendAlpha);
    plat::SetAlpha(1);
    for (const Line& l : lines)
      shell.DrawTextScaled("c", 400, l.y, l.text, 48, shade, shade, shade, 0, 0, 0, outline);
    const uint32_t* px = plat::FramePixels();
    return Frame(px, px + plat::kFrameWidth * plat::kFrameHeight);
  }

  // The ending's black lines on a white frame.
  Frame OnWhite(const std::vector<Line>& lines) {
    return WithLines(Frame(size_t(plat::kFrameWidth) * plat::kFrameHeight, 0xFFFFFFFFu), lines,
                     0, 0);
  }

  // Frame k is held from times[k] until the next frame's time, or until end for the last frame.
  // The hold must be longer than waits[k] and shorter than waits[k] plus 40 ms, so a 2000 ms wait
  // passes with a hold of 2001 to 2039 ms.
  void CheckWaits(const std::vector<uint32_t>& waits) {
    ASSERT_EQ(times.size(), waits.size());
    for (size_t k = 0; k < waits.size(); ++k) {
      uint32_t until = k + 1 < times.size() ? times[k + 1] : end;
      EXPECT_GT(until - times[k], waits[k]) << "frame " << k + 1;
      EXPECT_LT(until - times[k], waits[k] + 40) << "frame " << k + 1;
    }
  }

};

const std::vector<Line> kEnvelopeLines = {{150, "In the darkest corner of your attic,"},
                                          {200, "you've found an old envelope."}};
const std::vector<Line> kUncleLines = {{150, "In the darkest corner of your attic,"},
                                       {200, "you've found an old envelope."},
                                       {300, "Upon opening it, a message"},
                                       {350, "from your lost uncle reveals itself:"}};

TEST_F(StoryTest, TheIntroShowsTheAtticTheTwoLineFramesAndTheLetterOverTheLastOne) {
  Run(&PuzzleGame::ShowIntro);
  EXPECT_EQ(log, (std::vector<std::string>{"present", "present", "present", "switchpage",
                                           "present"}));
  ASSERT_EQ(frames.size(), 4u);
  plat::ImagePtr attic = plat::LoadImage("incbin::data/screens/place1.png");
  plat::ImagePtr ending = plat::LoadImage("incbin::data/screens/place20.png");
  ASSERT_TRUE(attic && ending);
  // The first frame must be near the attic backdrop and far from place20, which rules out a check
  // that any backdrop would pass.
  EXPECT_LT(DistanceToBackdrop(frames[0], *attic), 6.0);
  EXPECT_GT(DistanceToBackdrop(frames[0], *ending), 20.0);
  // Frame 2 must equal frame 1 pixel for pixel with the two lines drawn white at size 48 with
  // outline 2; frame 3 adds the two letter lines below them.
  EXPECT_EQ(DifferingPixels(frames[1], WithLines(frames[0], kEnvelopeLines, 255, 2)), 0);
  EXPECT_EQ(DifferingPixels(frames[2], WithLines(frames[0], kUncleLines, 255, 2)), 0);

  // The letter: opaque parts replace frame 3, transparent ones let it show through.
  plat::ImagePtr letter = plat::LoadImage("incbin::data/screens/letter.png");
  ASSERT_TRUE(letter);
  int clear = 0, opaque = 0;
  // The letter image is indexed like the frame, so pixel i is compared directly; half-transparent
  // letter pixels are skipped because their blended value depends on both images.
  for (size_t i = 0; i < frames[3].size(); ++i) {
    uint32_t p = letter->Pixels()[i];
    if (p >> 24 == 0) {
      ++clear;
      ASSERT_EQ(frames[3][i] & 0xFFFFFFu, frames[2][i] & 0xFFFFFFu) << i;
    } else if (p >> 24 == 255) {
      ++opaque;
      ASSERT_EQ(frames[3][i] & 0xFFFFFFu, p & 0xFFFFFFu) << i;
    }
  }
  EXPECT_GT(clear, 10000);
  EXPECT_GT(opaque, 100000);
}

TEST_F(StoryTest, TheIntroHoldsTwelveSecondsThenTheLetterFiveMinutes) {
  Run(&PuzzleGame::ShowIntro);
  // These four holds add up to 312000 ms, the minimum that the sleeping-wait intro case expects.
  CheckWaits({2000, 5000, 5000, 300000});
}

TEST_F(StoryTest, TheEndingShowsItsEightFramesWithTheirSounds) {
  // 3725 seconds is 1 hour, 2 minutes and 5 seconds, which the last frame shows as 1:2:5.
  Game.PlayingTime = 3725;
  Run(&PuzzleGame::ShowEnding);
  // Sound names fall between presents, so each sound starts after the frame before it and before
  // the next one.
  EXPECT_EQ(log, (std::vector<std::string>{"present", "present", "present", "geschafft",
                                           "present", "present", "klingel", "present", "present",
                                           "present"}));
  ASSERT_EQ(frames.size(), 8u);
  plat::ImagePtr place20 = plat::LoadImage("incbin::data/screens/place20.png");
  plat::ImagePtr place21 = plat::LoadImage("incbin::data/screens/place21.png");
  ASSERT_TRUE(place20 && place21);
  EXPECT_LT(DistanceToBackdrop(frames[0], *place20), 6.0);
  EXPECT_GT(DistanceToBackdrop(frames[0], *place21), 20.0);
  // The backdrop changes at the third frame: place20 before it and place21 from then on, each
  // checked against the other.
  EXPECT_LT(DistanceToBackdrop(frames[2], *place21), 6.0);
  EXPECT_GT(DistanceToBackdrop(frames[2], *place20), 20.0);

  EXPECT_EQ(DifferingPixels(frames[1], WithLines(frames[0],
                                                 {{250, "... so you type in the code"},
                                                  {300, "and see what happens ..."}},
                                                 255, 2)),
            0);
  EXPECT_EQ(DifferingPixels(frames[3], WithLines(frames[2],
                                                 {{250, "The machine works!"},
                                                  {300, "Slowly you walk into the portal ..."}},
                                                 255, 2)),
            0);
  // The white frames build up: each one adds a line to the previous lines, and the last adds two.
  std::vector<Line> white = {{150, "You disappeared in time ..."}};
  EXPECT_EQ(DifferingPixels(frames[4], OnWhite(white)), 0);
  white.push_back({200, "Will you meet your uncle?"});
  EXPECT_EQ(DifferingPixels(frames[5], OnWhite(white)), 0);
  white.push_back({250, "Watch out for Part 2 of this adventure!"});
  EXPECT_EQ(DifferingPixels(frames[6], OnWhite(white)), 0);
  white.push_back({350, "Your total playing time: 1:2:5."});
  white.push_back({400, "Can you do it in less time?"});
  EXPECT_EQ(DifferingPixels(frames[7], OnWhite(white)), 0);

  // The clear colour stays white afterwards.
  plat::SetViewport(0, 0, plat::kFrameWidth, plat::kFrameHeight);
  // No clear colour is set here, so Cls fills with whatever colour the ending left behind.
  plat::Cls();
  EXPECT_EQ(plat::FramePixels()[0], 0xFFFFFFFFu);
}

TEST_F(StoryTest, TheEndingLastsTwentyEightSeconds) {
  uint32_t took = Run(&PuzzleGame::ShowEnding);
  // The eight holds total 28000 ms, and the whole run must take longer than that sum.
  CheckWaits({2000, 5000, 2000, 5000, 2000, 2000, 5000, 5000});
  EXPECT_GT(took, 28000u);
}

struct PlayingTimeCase {
  int32_t seconds;
  const char* shown;
};

class PlayingTimeTest : public StoryTest, public ::testing::WithParamInterface<PlayingTimeCase> {};

TEST_P(PlayingTimeTest, HoursMinutesAndSecondsWithoutLeadingZeros) {
  Game.PlayingTime = GetParam().seconds;
  // Clicks cut every wait so each case runs quickly; the last frame's text does not depend on the
  // holds.
  clickDuringWaits = true;
  Run(&PuzzleGame::ShowEnding);
  ASSERT_EQ(frames.size(), 8u);
  Frame expected = OnWhite({{150, "You disappeared in time ..."},
                            {200, "Will you meet your uncle?"},
                            {250, "Watch out for Part 2 of this adventure!"},
                            {350, Text("Your total playing time: ") + GetParam().shown + "."},
                            {400, "Can you do it in less time?"}});
  EXPECT_EQ(DifferingPixels(frames[7], expected), 0);
  // The ending only reads the playing time and leaves it unchanged.
  EXPECT_EQ(Game.PlayingTime, GetParam().seconds);
}

// Seconds split by 3600 and then by 60: 7384 is 2 hours (7200), 3 minutes (180) and 4 seconds,
// shown as 2:3:4. No part gets a leading zero, and 36000 shows hours past 9 as 10.
INSTANTIATE_TEST_SUITE_P(Times, PlayingTimeTest,
                         ::testing::Values(PlayingTimeCase{3725, "1:2:5"},
                                           PlayingTimeCase{59, "0:0:59"},
                                           PlayingTimeCase{36000, "10:0:0"},
                                           PlayingTimeCase{7384, "2:3:4"},
                                           PlayingTimeCase{0, "0:0:0"}));

struct SequenceCase {
  const char* name;
  void (PuzzleGame::*sequence)();
  size_t frames;
};

class StorySequenceTest : public StoryTest,
                          public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(StorySequenceTest, OneClickPerFramePassesIt) {
  clickDuringWaits = true;
  uint32_t took = Run(GetParam().sequence);
  ASSERT_EQ(frames.size(), GetParam().frames);
  // With a click during each wait, every frame must give way within 100 ms, and the whole run
  // stays under 100 ms per frame.
  for (size_t k = 0; k + 1 < times.size(); ++k) EXPECT_LT(times[k + 1] - times[k], 100u) << k;
  EXPECT_LT(end - times.back(), 100u);
  EXPECT_LT(took, GetParam().frames * 100u);
  // After the run no left-button hit may be left over for whatever runs next.
  EXPECT_EQ(plat::MouseHit(plat::kMouseLeft), 0);
}

TEST_P(StorySequenceTest, AClickMadeBeforeAWaitDoesNotCutIt) {
  onFrame = [](HeadlessBackend& b) { b.Click(10, 10); };
  Run(GetParam().sequence);
  ASSERT_EQ(frames.size(), GetParam().frames);
  // The click arrives at a present, before that frame's wait begins, yet the first two holds still
  // last their full 2000 and 5000 ms.
  EXPECT_GT(times[1] - times[0], 2000u);
  EXPECT_GT(times[2] - times[1], 5000u);
}

TEST_P(StorySequenceTest, EscOrTheCloseBoxOnlySkipsToTheNextFrame) {
  onFrame = [this](HeadlessBackend& b) {
    // The close request on frame 1 and Esc on frame 2 each end only that frame's wait. The third
    // frame still holds past 2000 ms, and the game is not told to terminate.
    if (frames.size() == 1) b.RequestQuit();
    if (frames.size() == 2) b.PressKey(plat::kKeyEscape);
  };
  Run(GetParam().sequence);
  ASSERT_EQ(frames.size(), GetParam().frames);
  EXPECT_LT(times[1] - times[0], 20u);
  EXPECT_LT(times[2] - times[1], 20u);
  EXPECT_GT(times[3] - times[2], 2000u);
  EXPECT_FALSE(plat::AppTerminate());
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, StorySequenceTest,
    ::testing::Values(SequenceCase{"Intro", &PuzzleGame::ShowIntro, 4},
                      SequenceCase{"Ending", &PuzzleGame::ShowEnding, 8}),
    [](const ::testing::TestParamInfo<SequenceCase>& info) { return info.param.name; });
