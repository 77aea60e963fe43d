// The map travel between places and the first look at the map at a new game.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "sequence_fixture.h"
#include "platform/canvas.h"
#include "platform/image.h"
#include "platform/input.h"

using plat::HeadlessBackend;

namespace {

struct Line {
  int y;
  Text text;
  float size;
  int shade;
};

}  // namespace

class MapTravelTest : public SequenceTest {
 protected:
  void SetUp() override {
    SequenceTest::SetUp();
    clickDelayMs = 100;
    plain_ = plat::LoadImage("incbin::data/screens/map1.png");
    marked_ = plat::LoadImage("incbin::data/screens/map2.png");
    ASSERT_TRUE(plain_ && marked_);
  }

  // Runs the map travel at a place; returns the virtual milliseconds it took.
  uint32_t Travel(int place) {
    Game.Place = place;
    uint32_t start = hb.NowMs();
    game.ShowMapTravel();
    NoteSounds();
    end = hb.NowMs();
    return end - start;
  }

  // Scaled glyphs are sampled from mip levels that the renderer builds on first need, so the
  // same text can come out slightly differently the first time. A clicked-through run first
  // brings the renderer to the state in which the expected frames are drawn afterwards.
  void Rehearse(int place) {
    clickDuringWaits = true;
    Travel(place);
    clickDuringWaits = false;
    log.clear();
    frames.clear();
    times.clear();
  }

  // The frame expected with records 0 to last walked: built pixel by pixel from the two map
  // images, then the lines drawn over it.
  std::vector<uint32_t> ExpectedMap(int last, const std::vector<Line>& lines) {
    uint32_t* px = plat::FramePixels();
    for (int y = 0; y < plat::kFrameHeight; ++y) {
      for (int x = 0; x < plat::kFrameWidth; ++x) {
        bool walked = false;
        for (int r = 0; r <= last && !walked; ++r)
          walked = x >= Game.MapX1[r] && x < Game.MapX2[r] && y >= Game.MapY1[r] &&
                   y < Game.MapY2[r];
        const plat::Image& src = walked ? *marked_ : *plain_;
        px[y * plat::kFrameWidth + x] = 0xFF000000u | src.Pixels()[y * plat::kFrameWidth + x];
      }
    }
    return WithLines(lines);
  }

  // The frame being drawn with the lines over it, as the game's outlined centred text.
  std::vector<uint32_t> WithLines(const std::vector<Line>& lines) {
    plat::SetViewport(0, 0, plat::kFrameWidth, plat::kFrameHeight);
    plat::SetBlend(plat::kBlendAlpha);
    plat::SetAlpha(1);
    for (const Line& l : lines)
      shell.DrawTextScaled("c", 400, l.y, l.text, l.size, l.shade, l.shade, l.shade, 0, 0, 0, 2);
    const uint32_t* px = plat::FramePixels();
    return std::vector<uint32_t>(px, px + plat::kFrameWidth * plat::kFrameHeight);
  }

  static void SetFrame(const std::vector<uint32_t>& frame) {
    std::copy(frame.begin(), frame.end(), plat::FramePixels());
  }

  plat::ImagePtr plain_, marked_;
};

TEST_F(MapTravelTest, TheFirstPlaceShowsThePlainMapWithTheTwoLetterLines) {
  Rehearse(1);
  uint32_t took = Travel(1);
  EXPECT_EQ(log, (std::vector<std::string>{"present", "klick", "klick", "present"}));
  ASSERT_EQ(frames.size(), 2u);
  const Text letterLine = "At the back of the letter is a map ...";
  const Text atticLine =
      "You are at your attic. Now find the first clue to find out where to go next.";
  EXPECT_EQ(DifferingPixels(frames[0], ExpectedMap(-1, {{2, letterLine, 32, 255}})), 0);
  EXPECT_EQ(DifferingPixels(frames[1], ExpectedMap(-1, {{2, letterLine, 32, 128},
                                                         {40, atticLine, 24, 255}})),
            0);
  EXPECT_GT(times[1] - times[0], 5000u);
  EXPECT_GT(end - times[1], 5000u);
  EXPECT_LT(took, 10100u);
  EXPECT_EQ(Game.MapProgress, 0);
}

struct LegCase {
  int place;
  int entry;        // of the story texts
  int earlierLast;  // the last record walked before this leg
};

class MapTravelLegTest : public MapTravelTest, public ::testing::WithParamInterface<LegCase> {};

TEST_P(MapTravelLegTest, WalksTheLegRecordByRecordUnderTheClueAndReply) {
  const LegCase c = GetParam();
  Rehearse(c.place);
  uint32_t took = Travel(c.place);
  EXPECT_EQ(Game.MapProgress, 5 * (c.place - 1));
  EXPECT_EQ(log, (std::vector<std::string>{"present", "klick", "klick", "present", "step",
                                           "present", "step", "present", "step", "present",
                                           "step", "present", "step", "present", "klingel",
                                           "present"}));
  ASSERT_EQ(frames.size(), 8u);

  const Text clue = "CLUE: " + Game.ClueText[c.entry];
  const Text reply = Game.ReplyText[c.entry];
  EXPECT_EQ(DifferingPixels(frames[0], ExpectedMap(c.earlierLast, {{2, clue, 24, 255}})), 0);
  EXPECT_EQ(DifferingPixels(frames[1], ExpectedMap(c.earlierLast, {{2, clue, 24, 128},
                                                                   {30, reply, 24, 255}})),
            0);
  std::vector<uint32_t> lastStep;
  for (int s = 0; s < 5; ++s) {
    lastStep = ExpectedMap(c.earlierLast + 1 + s, {{2, clue, 24, 128}, {30, reply, 24, 128}});
    EXPECT_EQ(DifferingPixels(frames[2 + s], lastStep), 0) << "step " << s;
  }
  // The arrival line lies over the last step's frame, grey lines and all.
  SetFrame(lastStep);
  EXPECT_EQ(DifferingPixels(frames[7], WithLines({{560, Game.FoundText[c.entry], 32, 255}})), 0);

  const uint32_t waits[] = {5000, 5000, 1000, 1000, 1000, 1000, 1000};
  for (size_t k = 0; k < 7; ++k) {
    EXPECT_GT(times[k + 1] - times[k], waits[k]) << k;
    EXPECT_LT(times[k + 1] - times[k], waits[k] + 40) << k;
  }
  EXPECT_GT(end - times[7], 5000u);
  EXPECT_GT(took, 20000u);
}

INSTANTIATE_TEST_SUITE_P(Places, MapTravelLegTest,
                         ::testing::Values(LegCase{2, 0, -1}, LegCase{20, 18, 89}));

TEST_F(MapTravelTest, EachStepFrameAddsExactlyOneRecord) {
  // Each record of a leg changes something on the map, so the frame comparisons above cannot
  // pass with a step left out.
  Travel(7);
  ASSERT_EQ(frames.size(), 8u);
  for (int s = 2; s < 7; ++s) EXPECT_GT(DifferingPixels(frames[s], frames[s + 1]), 0) << s;
  EXPECT_GT(DifferingPixels(frames[1], frames[2]), 0);
}

TEST_F(MapTravelTest, AClickInEachWaitPassesTheWholeSequence) {
  clickDuringWaits = true;
  uint32_t took = Travel(5);
  ASSERT_EQ(frames.size(), 8u);
  for (size_t k = 0; k < 7; ++k) EXPECT_LT(times[k + 1] - times[k], 150u) << k;
  EXPECT_LT(took, 8u * 150u);
  EXPECT_EQ(plat::MouseHit(plat::kMouseLeft), 0);
}

TEST_F(MapTravelTest, FiveClicksPassTheWalkAndNothingElse) {
  onFrame = [this](HeadlessBackend&) { clickDuringWaits = frames.size() >= 3 && frames.size() <= 7; };
  Travel(3);
  ASSERT_EQ(frames.size(), 8u);
  EXPECT_GT(times[2] - times[1], 5000u);
  for (size_t k = 2; k < 7; ++k) EXPECT_LT(times[k + 1] - times[k], 150u) << k;
  EXPECT_GT(end - times[7], 5000u);
}

TEST_F(MapTravelTest, AClickMadeBeforeAWaitDoesNotCutItShort) {
  onFrame = [](HeadlessBackend& b) { b.Click(100, 100); };
  Travel(2);
  ASSERT_EQ(frames.size(), 8u);
  EXPECT_GT(times[1] - times[0], 5000u);
  EXPECT_GT(times[3] - times[2], 1000u);
  EXPECT_GT(end - times[7], 5000u);
}

TEST_F(MapTravelTest, EscOrTheCloseBoxCutsOnlyTheWaitItFallsIn) {
  for (int kind = 0; kind < 2; ++kind) {
    frames.clear();
    times.clear();
    onFrame = [kind, this](HeadlessBackend& b) {
      if (frames.size() != 3) return;
      if (kind == 0) b.PressKey(plat::kKeyEscape);
      else b.RequestQuit();
    };
    Travel(4);
    ASSERT_EQ(frames.size(), 8u) << kind;
    EXPECT_LT(times[3] - times[2], 20u) << kind;
    EXPECT_GT(times[4] - times[3], 1000u) << kind;
    EXPECT_FALSE(plat::AppTerminate());
    EXPECT_EQ(plat::KeyHit(plat::kKeyEscape), 0);
  }
}

TEST_F(MapTravelTest, LeavesTheWholeFrameAlphaBlendingAndTheProgressAlone) {
  for (int place : {1, 12}) {
    Game.Score = 4321;
    Game.GameState = "play game";
    plat::SetViewport(10, 10, 20, 20);
    plat::SetBlend(plat::kBlendMask);
    clickDuringWaits = true;
    Travel(place);
    int x, y, w, h;
    plat::GetViewport(&x, &y, &w, &h);
    EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{0, 0, 800, 600})) << place;
    EXPECT_EQ(plat::GetBlend(), plat::kBlendAlpha) << place;
    float sx, sy;
    plat::GetScale(&sx, &sy);
    EXPECT_EQ(sx, 1.0f);
    EXPECT_EQ(sy, 1.0f);
    EXPECT_EQ(Game.Place, place);
    EXPECT_EQ(Game.Score, 4321);
    EXPECT_EQ(Game.GameState, "play game");
  }
}

TEST_F(MapTravelTest, APlaceOutsideTheStoryStillRunsToItsEnd) {
  // A damaged save can leave the place at 0 or 21.
  clickDuringWaits = true;
  Travel(0);
  EXPECT_EQ(frames.size(), 2u);
  frames.clear();
  times.clear();
  Rehearse(21);
  Travel(21);
  ASSERT_EQ(frames.size(), 8u);
  EXPECT_EQ(DifferingPixels(frames[6], ExpectedMap(94, {{2, "CLUE: " + Game.ClueText[19], 24, 128}})),
            0);
}
