/*
 * Tests for the headless backend's display and virtual clock, plus the pure arithmetic that fits
 * the 800x600 frame to another surface size. The display tests use the `hb` backend from the
 * fixture. They set drawing state, open or reopen the display, and call `Flip` or `Delay`. Then
 * they check the backend's counters, its last frame, and the virtual times recorded by the
 * `onPresent` hook. The clock tests drive virtual time directly through `microsPerClockRead` and
 * `nowMicros`. The `FitFrame` cases check both directions: where the frame lands on the surface,
 * and how `SurfaceToFrame` maps surface points back to the frame.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "headless_fixture.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/image.h"

using namespace plat;

// Adds a recorder of present times to the headless fixture; tests that use it clear `onPresent` or
// let the fixture end before the vector goes away.
class DisplayTest : public HeadlessTest {
 protected:
  // Virtual time of each present.
  std::vector<uint32_t> presentTimes;
  void RecordPresents() {
    // The hook replaces any earlier one, and each present appends the backend's virtual
    // millisecond count at that moment.
    hb.onPresent = [this](HeadlessBackend& b) { presentTimes.push_back(b.NowMs()); };
  }
};

TEST_F(DisplayTest, OpeningResetsTheDrawingStateAndPresentsBlackTwice) {
  // Every piece of drawing state is set away from its default first, so the checks after opening
  // show that `OpenDisplay` resets each one rather than leaving it as it was.
  SetDefaultImageFlags(0);
  SetColor(10, 20, 30);
  SetAlpha(0.25f);
  SetBlend(kBlendSolid);
  SetClsColor(255, 0, 0);
  SetScale(3, 4);
  SetViewport(10, 10, 20, 20);
  SetAppTitle("Quorvane");
  ASSERT_TRUE(OpenDisplay(800, 600, 0, 60));

  int r, g, b;
  GetColor(&r, &g, &b);
  EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{255, 255, 255}));
  EXPECT_FLOAT_EQ(GetAlpha(), 1.0f);
  EXPECT_EQ(GetBlend(), kBlendMask);
  float sx, sy;
  GetScale(&sx, &sy);
  EXPECT_FLOAT_EQ(sx, 1.0f);
  EXPECT_FLOAT_EQ(sy, 1.0f);
  int vx, vy, vw, vh;
  GetViewport(&vx, &vy, &vw, &vh);
  EXPECT_EQ((std::vector<int>{vx, vy, vw, vh}), (std::vector<int>{0, 0, 800, 600}));
  EXPECT_EQ(CurrentFont(), DefaultFont());
  EXPECT_EQ(DefaultImageFlags(), unsigned(kImageMasked | kImageFiltered));

  EXPECT_EQ(hb.presentCount, 2);
  EXPECT_EQ(hb.title, "Quorvane");
  EXPECT_FALSE(hb.fullscreen);
  // The mask drops the top byte, so only the colour channels must be black.
  for (uint32_t p : hb.lastFrame) ASSERT_EQ(p & 0xFFFFFFu, 0u);
}

TEST_F(DisplayTest, ANonZeroDepthOpensFullScreenAndReopeningReplacesTheDisplay) {
  ASSERT_TRUE(OpenDisplay(800, 600, 0, 60));
  EXPECT_FALSE(DisplayFullscreen());
  ASSERT_TRUE(OpenDisplay(800, 600, 24, 60));
  EXPECT_TRUE(DisplayFullscreen());
  EXPECT_TRUE(hb.fullscreen);
  // Reopening is a second open of the backend, not a change made to the first display.
  EXPECT_EQ(hb.openCount, 2);
}

TEST_F(DisplayTest, FailingToOpenLeavesNoDisplayAndFlipDoesNothing) {
  hb.failOpen = true;
  EXPECT_FALSE(OpenDisplay(800, 600, 0, 60));
  EXPECT_FALSE(DisplayOpen());
  EXPECT_FALSE(hb.error().empty());
  Flip();
  // With no display open, `Flip` presents nothing.
  EXPECT_EQ(hb.presentCount, 0);
}

TEST_F(DisplayTest, PresentingIsPacedToSixtyFramesASecondInAWindowAndInFullScreen) {
  for (int depth : {0, 24}) {
    SCOPED_TRACE(depth ? "full screen" : "window");
    ASSERT_TRUE(OpenDisplay(800, 600, depth, 60));
    presentTimes.clear();
    RecordPresents();
    // 121 presents give 120 gaps. At 60 fps a frame lasts 16.67 ms, so gaps of 16 or 17 are
    // allowed, and 120 of them total about 2000 ms.
    for (int i = 0; i < 121; ++i) Flip();
    hb.onPresent = nullptr;
    ASSERT_EQ(presentTimes.size(), 121u);
    for (size_t i = 1; i < presentTimes.size(); ++i) {
      uint32_t gap = presentTimes[i] - presentTimes[i - 1];
      EXPECT_TRUE(gap == 16 || gap == 17) << "gap " << gap << " before frame " << i;
    }
    EXPECT_NEAR(double(presentTimes.back() - presentTimes.front()), 2000.0, 2.0);
  }
}

TEST_F(DisplayTest, TheFirstFrameAfterOpeningIsShownAtOnce) {
  RecordPresents();
  const uint32_t opened = Millisecs();
  ASSERT_TRUE(OpenDisplay(800, 600, 0, 60));
  ASSERT_EQ(presentTimes.size(), 2u);
  // The first present happens during `OpenDisplay` itself, within 1 ms of the time read just
  // before.
  EXPECT_LE(presentTimes[0] - opened, 1u);
  EXPECT_GE(presentTimes[1] - presentTimes[0], 16u);  // the second is paced as ever
}

TEST_F(DisplayTest, ALateFrameRestartsTheScheduleInsteadOfCatchingUp) {
  ASSERT_TRUE(OpenDisplay(800, 600, 0, 60));
  RecordPresents();
  Flip();
  Delay(100);  // a slow frame
  Flip();      // late: shown at once
  Flip();
  Flip();
  ASSERT_EQ(presentTimes.size(), 4u);
  // The late frame goes out right after the 100 ms delay, with at most 1 ms more.
  EXPECT_LE(presentTimes[1] - presentTimes[0], 101u);
  EXPECT_GE(presentTimes[2] - presentTimes[1], 16u);  // no burst of quick frames
  EXPECT_GE(presentTimes[3] - presentTimes[2], 16u);
}

TEST_F(DisplayTest, PresentingKeepsTheFrameAsTheStartOfTheNext) {
  ASSERT_TRUE(OpenDisplay(800, 600, 0, 60));
  SetBlend(kBlendSolid);
  SetColor(0, 255, 0);
  DrawRect(0, 0, 10, 10);
  Flip();
  SetColor(0, 0, 255);
  DrawRect(100, 100, 10, 10);
  Flip();
  EXPECT_EQ(hb.Pixel(5, 5) & 0xFFFFFFu, 0x00FF00u);
  EXPECT_EQ(hb.Pixel(105, 105) & 0xFFFFFFu, 0x0000FFu);
}

TEST_F(DisplayTest, ImagesKeepTheirFlagsThroughAReopening) {
  ImagePtr before = CreateImage(4, 4);  // no display yet: no flags
  ASSERT_TRUE(OpenDisplay(800, 600, 0, 60));
  ImagePtr after = CreateImage(4, 4);
  ASSERT_TRUE(OpenDisplay(800, 600, 0, 60));
  EXPECT_EQ(before->flags, 0u);
  EXPECT_EQ(after->flags, unsigned(kImageMasked | kImageFiltered));
}

class ClockTest : public HeadlessTest {};

TEST_F(ClockTest, VirtualTimeMovesOnlyWhenReadOrSlept) {
  // Each clock read advances virtual time by 250 µs, so time passes only through reads and
  // `Delay`.
  hb.microsPerClockRead = 250;
  uint32_t a = Millisecs();
  for (int i = 0; i < 7; ++i) Millisecs();
  uint32_t b = Millisecs();
  EXPECT_EQ(b - a, 2u);  // 8 reads of 0.25 ms
  Delay(1000);
  EXPECT_EQ(Millisecs() - b, 1000u);
  Delay(-5);  // nothing
  Delay(0);
  EXPECT_EQ(Millisecs() - b, 1000u);
}

TEST_F(ClockTest, ElapsedTimeSurvivesTheThirtyTwoBitWrapAround) {
  hb.nowMicros = (uint64_t(0xFFFFFFFFu) - 10) * 1000;  // 11 ms before the wrap
  uint32_t start = Millisecs();
  Delay(25);
  uint32_t now = Millisecs();
  EXPECT_LT(now, start);          // the raw count wrapped
  // Unsigned subtraction wraps too. If the reads add no time, start is 4294967285 and now is 14,
  // and 14 - 4294967285 mod 2^32 is 25.
  EXPECT_EQ(now - start, 25u);    // the elapsed time did not
  EXPECT_TRUE(now - start > 20u);
}

// ---- fitting the frame to a display of another size -----------------------------------------

struct FitCase {
  const char* name;
  int surfaceW, surfaceH;
  FrameFit fit;
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class FitFrameTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitFrameTest, ScalesToFitKeepingTheShapeCentredBetweenBars) {
  const FitCase& c = GetParam();
  const FrameFit fit = FitFrame(800, 600, c.surfaceW, c.surfaceH);
  EXPECT_EQ((std::vector<int>{fit.x, fit.y, fit.width, fit.height}),
            (std::vector<int>{c.fit.x, c.fit.y, c.fit.width, c.fit.height}));
  // Frame pixels come back from where they are shown; exactly unless the frame is shrunk, when
  // one surface pixel shows more than one frame pixel.
  const int slack = 799 / fit.width;
  for (auto [fx, fy] : {std::pair{0, 0}, {799, 599}, {400, 300}, {13, 577}}) {
    // Places frame pixel fx at the centre of its span on the surface. For WideScreen, fx 400 gives
    // 801*1440/1600 = 720, plus the 240-pixel bar, which is 960.
    int x = fit.x + int((int64_t(fx) * 2 + 1) * fit.width / 1600);
    int y = fit.y + int((int64_t(fy) * 2 + 1) * fit.height / 1200);
    SurfaceToFrame(fit, 800, 600, &x, &y);
    EXPECT_NEAR(x, fx, slack) << fx << "," << fy;
    EXPECT_NEAR(y, fy, slack) << fx << "," << fy;
  }
  // Just outside the frame, on a bar or past the edge, is outside the frame.
  int x = fit.x - 1, y = fit.y - 1;
  SurfaceToFrame(fit, 800, 600, &x, &y);
  EXPECT_LT(x, 0);
  EXPECT_LT(y, 0);
  x = fit.x + fit.width;
  y = fit.y + fit.height;
  SurfaceToFrame(fit, 800, 600, &x, &y);
  EXPECT_GE(x, 800);
  EXPECT_GE(y, 600);
}

// Each expected fit scales by the smaller ratio and centres the result. For WideScreen, 1080/600 =
// 1.8 gives a width of 1440, with bars of (1920-1440)/2 = 240. For SixteenTenths, 800*800/600 =
// 1066.7 is taken as 1067, so the bar is 106. For Portrait, 600/800 gives a height of 450 and y =
// 175.
const FitCase kFits[] = {
    {"SameSize", 800, 600, {0, 0, 800, 600}},
    {"FourThirdsLarger", 1024, 768, {0, 0, 1024, 768}},
    {"WideScreen", 1920, 1080, {240, 0, 1440, 1080}},
    {"SixteenTenths", 1280, 800, {106, 0, 1067, 800}},
    {"FiveFourths", 1280, 1024, {0, 32, 1280, 960}},
    {"Portrait", 600, 800, {0, 175, 600, 450}},
    {"Smaller", 640, 480, {0, 0, 640, 480}},
    {"OddSizes", 1001, 601, {100, 0, 801, 601}},
};

// Names the cases by their `name` field, which must stay letters and digits for gtest to accept
// it.
INSTANTIATE_TEST_SUITE_P(Display, FitFrameTest, ::testing::ValuesIn(kFits),
                         [](const auto& info) { return std::string(info.param.name); });
