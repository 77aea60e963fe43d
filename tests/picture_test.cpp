// The picture puzzle in both modes, played by a scripted player on the headless backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/picture_puzzle.h"
#include "screen_fixture.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/image.h"
#include "platform/input.h"
#include "platform/random.h"

using plat::HeadlessBackend;
using Pixels = std::vector<uint32_t>;

namespace {

constexpr int kW = plat::kFrameWidth;
constexpr int kH = plat::kFrameHeight;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// What one presented frame of the picture left behind.
struct FrameRecord {
  std::string state;
  int32_t timeLeft = 0, score = 0, hints = 0;
  std::array<int32_t, ItemsPerPicture> marks{};
  int32_t hinted = kNoItem;
  PictureItems found{};
  std::set<int> effects;  // effects started since the previous frame
};

// Near black: letter ink, darker than any part of a mark (whose darkest red is (60, 10, 10)).
bool Dark(uint32_t px) {
  return ((px >> 16) & 0xFF) < 40 && ((px >> 8) & 0xFF) < 40 && (px & 0xFF) < 40;
}

int CountMismatches(const Pixels& a, const Pixels& b, int x0, int y0, int x1, int y1) {
  int bad = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) bad += a[size_t(y) * kW + x] != b[size_t(y) * kW + x];
  return bad;
}

struct Rect {
  int x1, x2, y1, y2;
};

}  // namespace

class PictureTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    game.LoadGameData();
    game.StartNewGame();
  }

  // Opens picture p in its place and plays it to the end. The script runs after each
  // presented frame (0 is the first frame of the loop); input it injects reaches the next frame.
  // Frames listed in keep are kept whole in kept; the last three always are.
  void Play(int32_t p, std::function<void(HeadlessBackend&, int)> script, std::set<int> keep = {}) {
    Game.CurrentPicture = p;
    Game.Place = p / 10 + 1;
    Game.GameState = "playpicture";
    frames.clear();
    kept.clear();
    recent.clear();
    StopEffects();
    hb.onPresent = [&](HeadlessBackend& b) {
      FrameRecord r;
      r.state = Game.GameState;
      r.timeLeft = Game.TimeLeft;
      r.score = Game.Score;
      r.hints = Game.HintsLeft;
      r.found = Game.ItemFound[p];
      if (const PictureSession* s = OpenPictureSession()) {
        r.marks = s->markFrame;
        r.hinted = s->hintedItem;
        decoys = s->decoys;
      }
      r.effects = StopEffects();
      const int n = int(frames.size());
      frames.push_back(r);
      if (keep.count(n)) kept[n] = b.lastFrame;
      recent.push_back(b.lastFrame);
      if (recent.size() > 3) recent.erase(recent.begin());
      if (n > 5000) {  // a script that never ends the picture
        ADD_FAILURE() << "the picture did not end";
        b.RequestQuit();
        return;
      }
      if (script) script(b, n);
    };
    game.PlayPicture();
    hb.onPresent = nullptr;
    afterEffects = StopEffects();
  }

  std::set<int> StopEffects() {
    std::set<int> playing;
    for (int k = 0; k < ChannelCount; ++k) {
      if (plat::ChannelPlaying(Game.Channels[k])) playing.insert(k);
      plat::StopChannel(Game.Channels[k]);
    }
    return playing;
  }

  // The item rectangle of item j on the left picture, in frame pixels.
  static Rect ItemOnScreen(int32_t p, int j, int x = kLeftPictureX) {
    return {Game.ItemX1[p][j] + x, Game.ItemX2[p][j] + x, Game.ItemY1[p][j] + kPictureY,
            Game.ItemY2[p][j] + kPictureY};
  }
  static void SetItem(int32_t p, int j, int x1, int x2, int y1, int y2) {
    Game.ItemX1[p][j] = x1;
    Game.ItemX2[p][j] = x2;
    Game.ItemY1[p][j] = y1;
    Game.ItemY2[p][j] = y2;
  }
  // Five apart, 60x60, so a clue letter fits inside its item.
  static void SpreadItems(int32_t p) {
    const int xs[ItemsPerPicture] = {20, 150, 280, 60, 230};
    const int ys[ItemsPerPicture] = {20, 30, 20, 200, 220};
    for (int j = 0; j < ItemsPerPicture; ++j) SetItem(p, j, xs[j], xs[j] + 60, ys[j], ys[j] + 60);
  }
  // Centre of button row r, as the set-up wrote it.
  static void ClickRow(HeadlessBackend& b, int row) {
    b.Click((Shell.ButtonX1[row] + Shell.ButtonX2[row]) / 2,
            (Shell.ButtonY1[row] + Shell.ButtonY2[row]) / 2);
  }
  static bool InItemZone(int x, int y) {
    for (int r = 0; r < 2 * ItemsPerPicture; ++r)
      if (Shell.ButtonX1[r] <= x && x <= Shell.ButtonX2[r] && Shell.ButtonY1[r] <= y &&
          y <= Shell.ButtonY2[r])
        return true;
    return false;
  }
  // A point in [x0, x1) x [y0, y1) outside every item zone.
  static std::pair<int, int> FreePoint(int x0, int x1, int y0, int y1) {
    for (int y = y0; y < y1; y += 3)
      for (int x = x0; x < x1; x += 3)
        if (!InItemZone(x, y)) return {x, y};
    ADD_FAILURE() << "no free point";
    return {x0, y0};
  }
  // Frame pixels of `base` with `draw` done over it, drawn as the picture screen draws.
  Pixels Render(const Pixels& base, const std::function<void()>& draw) {
    std::copy(base.begin(), base.end(), plat::FramePixels());
    plat::SetViewport(0, 0, kW, kH);
    plat::SetBlend(plat::kBlendAlpha);
    plat::SetColor(255, 255, 255);
    draw();
    return Pixels(plat::FramePixels(), plat::FramePixels() + size_t(kW) * kH);
  }
  static Pixels Filled(uint32_t color) { return Pixels(size_t(kW) * kH, color); }
  static int FrameWhere(const std::vector<FrameRecord>& fs,
                        const std::function<bool(const FrameRecord&)>& pred) {
    for (size_t i = 0; i < fs.size(); ++i)
      if (pred(fs[i])) return int(i);
    return -1;
  }

  std::vector<FrameRecord> frames;
  std::map<int, Pixels> kept;
  std::vector<Pixels> recent;  // the last three presented frames, oldest first
  std::vector<DecoyLetter> decoys;
  std::set<int> afterEffects;  // effects started after the closing frame
};

// ---- set-up ----------------------------------------------------------------------------

TEST_F(PictureTest, TheMarginWidensEveryZoneByPicture) {
  struct Case {
    int32_t picture, margin;
  };
  // 11, 91, 99 and 199 are pieces pictures: their zones are the piece (50 + 2m) plus m a side.
  const Case cases[] = {{0, 10}, {1, 9},  {10, 9}, {11, 8},  {20, 8},  {21, 7},  {31, 6},
                        {40, 6}, {41, 5}, {50, 5}, {51, 4},  {61, 3},  {70, 3},  {71, 2},
                        {80, 2}, {90, 1}, {91, 0}, {99, 0},  {100, 0}, {199, 0}};
  for (const Case& c : cases) {
    SetItem(c.picture, 0, 10, 40, 20, 60);
    Play(c.picture, [](HeadlessBackend& b, int) { b.PressKey(plat::kKeyEscape); });
    if (IsPiecesPicture(c.picture)) {
      EXPECT_EQ(Shell.ButtonX2[0] - Shell.ButtonX1[0], 50 + 4 * c.margin) << c.picture;
      EXPECT_EQ(Shell.ButtonY2[0] - Shell.ButtonY1[0], 50 + 4 * c.margin) << c.picture;
      EXPECT_EQ(Game.ItemX2[c.picture][0] - Game.ItemX1[c.picture][0], 50 + 2 * c.margin);
    } else {
      EXPECT_EQ(Shell.ButtonX1[0], 25 - c.margin) << c.picture;
      EXPECT_EQ(Shell.ButtonX2[0], 55 + c.margin) << c.picture;
      EXPECT_EQ(Shell.ButtonY1[0], 105 - c.margin) << c.picture;
      EXPECT_EQ(Shell.ButtonY2[0], 145 + c.margin) << c.picture;
    }
  }
}

TEST_F(PictureTest, ItemZonesOfPictureZeroOnBothPictures) {
  SetItem(0, 0, 10, 40, 20, 60);
  Play(0, [](HeadlessBackend& b, int) { b.PressKey(plat::kKeyEscape); });
  EXPECT_EQ((std::array<int32_t, 4>{Shell.ButtonX1[0], Shell.ButtonX2[0], Shell.ButtonY1[0],
                                    Shell.ButtonY2[0]}),
            (std::array<int32_t, 4>{15, 65, 95, 155}));
  EXPECT_EQ((std::array<int32_t, 4>{Shell.ButtonX1[5], Shell.ButtonX2[5], Shell.ButtonY1[5],
                                    Shell.ButtonY2[5]}),
            (std::array<int32_t, 4>{413, 463, 95, 155}));
  // Only the rectangles are written; the rows keep their screen and names.
  for (int r = 0; r < 10; ++r) {
    EXPECT_EQ(Shell.ButtonScreen[r], "game");
    EXPECT_EQ(Shell.ButtonName[r], plat::IntToText(r + 1));
  }
  // The other items follow the picture's own data.
  const int m = 10;
  EXPECT_EQ(Shell.ButtonX1[4], Game.ItemX1[0][4] + 15 - m);
  EXPECT_EQ(Shell.ButtonY2[9], Game.ItemY2[0][4] + 85 + m);
  EXPECT_EQ(Shell.ButtonX2[9], Game.ItemX2[0][4] + 413 + m);
}

TEST_F(PictureTest, PiecesArePlacedAnewAtEachOpeningAndNeverOverlap) {
  const int32_t p = 3;
  const int m = ClickMargin(p);
  std::set<std::array<int32_t, 10>> placements;
  const int openings = 12;
  for (int n = 0; n < openings; ++n) {
    Play(p, [](HeadlessBackend& b, int) { b.PressKey(plat::kKeyEscape); });
    std::array<int32_t, 10> placement{};
    for (int j = 0; j < ItemsPerPicture; ++j) {
      const Rect r = ItemOnScreen(p, j, 0);
      placement[2 * j] = r.x1;
      placement[2 * j + 1] = r.y1;
      EXPECT_EQ(r.x2 - r.x1, 50 + 2 * m);
      EXPECT_EQ(r.y2 - r.y1, 50 + 2 * m);
      EXPECT_GE(r.x1, 15 - m);
      EXPECT_LE(r.x1, 305 - m);
      EXPECT_GE(r.y1 - kPictureY, 15 - m);
      EXPECT_LE(r.y1 - kPictureY, 255 - m);
      for (int k = j + 1; k < ItemsPerPicture; ++k) {
        const Rect o = ItemOnScreen(p, k, 0);
        EXPECT_FALSE(r.x1 < o.x2 && r.x2 > o.x1 && r.y1 < o.y2 && r.y2 > o.y1) << j << " " << k;
      }
      // The pieces' zones on the right repeat those on the left.
      EXPECT_EQ(Shell.ButtonX1[j + 5], Shell.ButtonX1[j]);
      EXPECT_EQ(Shell.ButtonX2[j + 5], Shell.ButtonX2[j]);
      EXPECT_EQ(Shell.ButtonY1[j + 5], Shell.ButtonY1[j]);
      EXPECT_EQ(Shell.ButtonY2[j + 5], Shell.ButtonY2[j]);
      EXPECT_EQ(Shell.ButtonX1[j], r.x1 + 15 - m);
      EXPECT_EQ(Shell.ButtonY1[j], r.y1 - m);
    }
    placements.insert(placement);
  }
  EXPECT_EQ(placements.size(), size_t(openings));
}

TEST_F(PictureTest, TheClickThatOpenedThePictureDoesNotCount) {
  SetItem(0, 0, 10, 40, 20, 60);
  hb.Click(40, 125);   // on item 0
  hb.Click(200, 390);  // and a wrong click
  Game.TimeLeft = 100;
  Play(0, [](HeadlessBackend& b, int) { b.PressKey(plat::kKeyEscape); });
  EXPECT_EQ(Game.ItemFound[0][0], 0);
  EXPECT_EQ(Game.Score, 0);
  EXPECT_EQ(frames[0].timeLeft, 100);
  EXPECT_EQ(frames[0].effects, std::set<int>{});
}

// ---- what the screen shows -------------------------------------------------------------

TEST_F(PictureTest, TheRightCopyShowsPictureBOnlyInsideTheItems) {
  const int32_t p = 5;
  Play(p, [](HeadlessBackend& b, int) { b.PressKey(plat::kKeyEscape); }, {0});
  const Pixels& f = kept.at(0);
  plat::ImagePtr a = plat::LoadImage("incbin::data/pics/bild6a.png");
  plat::ImagePtr bImg = plat::LoadImage("incbin::data/pics/bild6b.png");
  ASSERT_TRUE(a && bImg);
  int differing = 0;
  for (int y = 0; y < kPictureH; ++y) {
    for (int x = 0; x < kPictureW; ++x) {
      bool inItem = false;
      for (int j = 0; j < ItemsPerPicture; ++j)
        inItem = inItem || (Game.ItemX1[p][j] <= x && x < Game.ItemX2[p][j] &&
                            Game.ItemY1[p][j] <= y && y < Game.ItemY2[p][j]);
      const uint32_t av = a->Pixels()[size_t(y) * kPictureW + x] | 0xFF000000u;
      const uint32_t bv = bImg->Pixels()[size_t(y) * kPictureW + x] | 0xFF000000u;
      ASSERT_EQ(f[size_t(y + kPictureY) * kW + x + kLeftPictureX], av) << x << "," << y;
      ASSERT_EQ(f[size_t(y + kPictureY) * kW + x + kRightPictureX], inItem ? bv : av)
          << x << "," << y;
      differing += inItem && av != bv;
    }
  }
  EXPECT_GT(differing, 100);  // the two versions really differ there
}

TEST_F(PictureTest, ThePiecesPanelShowsEachPieceAtItsSpot) {
  const int32_t p = 7;
  const int m = ClickMargin(p), side = 50 + 2 * m;
  Play(p, [](HeadlessBackend& b, int) { b.PressKey(plat::kKeyEscape); }, {0});
  const Pixels& f = kept.at(0);
  plat::ImagePtr a = plat::LoadImage("incbin::data/pics/bild8a.png");
  ASSERT_TRUE(a);
  const int cx[5] = {598, 498, 698, 498, 698}, cy[5] = {245, 145, 145, 345, 345};
  Pixels expect = Filled(kWhite);
  for (int j = 0; j < ItemsPerPicture; ++j) {
    const int sx = cx[j] - 25 - m, sy = cy[j] - 25 - m;
    for (int dy = 0; dy < side; ++dy)
      for (int dx = 0; dx < side; ++dx)
        expect[size_t(sy + dy) * kW + sx + dx] =
            a->Pixels()[size_t(Game.ItemY1[p][j] + dy) * kPictureW + Game.ItemX1[p][j] + dx] |
            0xFF000000u;
  }
  // The whole white right-hand frame: pieces at their spots, white around them.
  EXPECT_EQ(CountMismatches(f, expect, 403, 75, 793, 415), 0);
}

TEST_F(PictureTest, TheClockTextShowsMinutesAndTwoDigitSeconds) {
  struct Case {
    int32_t seconds;
    const char* text;
  };
  const Case cases[] = {
      {1500, "TIME: 25:00"}, {65, "TIME: 1:05"}, {600, "TIME: 10:00"}, {9, "TIME: 0:09"}};
  for (const Case& c : cases) {
    Game.TimeLeft = c.seconds;
    Play(0, [](HeadlessBackend& b, int) { b.PressKey(plat::kKeyEscape); }, {0});
    const Pixels expect = Render(Filled(0xFF503C00u), [&] {
      shell.DrawTextScaled("c", 400, 550, c.text, 32, 220, 200, 100, 0, 0, 0, 0);
    });
    // Between the two buttons (the OTHER PICTURE label reaches past its button's left edge).
    EXPECT_EQ(CountMismatches(kept.at(0), expect, 280, 540, 510, 600), 0) << c.text;
  }
}

// ---- items and wrong clicks -------------------------------------------------------------

TEST_F(PictureTest, AnItemHitScoresOnceAndItsMarkAnimatesOnBothPictures) {
  const int32_t p = 0;
  SpreadItems(p);
  Game.TimeLeft = 300;
  Play(p,
       [](HeadlessBackend& b, int n) {
         if (n == 0) ClickRow(b, 7);   // item 2 on the right-hand copy
         if (n == 10) ClickRow(b, 2);  // the same item on the left: already found
         if (n == 12) b.PressKey(plat::kKeyEscape);
       },
       {0, 1, 4, 9});
  EXPECT_EQ(frames[1].score, 25);
  EXPECT_EQ(frames[1].effects, std::set<int>{kFxRight});
  EXPECT_EQ(Game.ItemFound[p], (PictureItems{0, 0, 1, 0, 0}));
  EXPECT_EQ(Game.ItemsLeft[p], 4);
  // The second click: no points, no sound, no time.
  EXPECT_EQ(frames[11].score, 25);
  EXPECT_EQ(frames[11].effects, std::set<int>{});
  EXPECT_EQ(frames[11].timeLeft, 300);
  EXPECT_EQ(Game.Score, 25);  // a mistakes picture keeps what was found
  // The mark runs on from frame 0 and only item 2 has one.
  EXPECT_EQ(frames[1].marks[2], 0);
  for (int n = 2; n < 12; ++n) {
    EXPECT_GE(frames[n].marks[2], frames[n - 1].marks[2]);
    EXPECT_LE(frames[n].marks[2], frames[n - 1].marks[2] + 1);
  }
  EXPECT_GE(frames[9].marks[2], 3);
  for (int j : {0, 1, 3, 4}) EXPECT_EQ(frames[11].marks[j], 0);
  // It shows on both pictures, and it moves.
  const Rect left = ItemOnScreen(p, 2), right = ItemOnScreen(p, 2, kRightPictureX);
  for (const Rect& r : {left, right}) {
    const int x0 = r.x1 - 10, y0 = r.y1 - 10, x1 = r.x2 + 10, y1 = r.y2 + 10;
    EXPECT_GT(CountMismatches(kept.at(0), kept.at(1), x0, y0, x1, y1), 0);
    EXPECT_GT(CountMismatches(kept.at(1), kept.at(4), x0, y0, x1, y1), 0);
    EXPECT_GT(CountMismatches(kept.at(4), kept.at(9), x0, y0, x1, y1), 0);
  }
  // Nothing is drawn around the items not found.
  const Rect other = ItemOnScreen(p, 0);
  EXPECT_EQ(CountMismatches(kept.at(0), kept.at(9), other.x1 - 10, other.y1 - 10, other.x2 + 10,
                            other.y2 + 10),
            0);
}

TEST_F(PictureTest, WrongClicksCostTenSecondsWhereTheModeCountsThem) {
  struct Case {
    int32_t picture;
    int x0, x1;  // where to look for a point outside every item zone
    int presses;
    int32_t cost;
  };
  const Case cases[] = {
      {0, 15, 385, 1, 10},   // on the left picture
      {0, 385, 413, 1, 10},  // in the gap between the pictures
      {0, 413, 783, 1, 10},  // on the right-hand copy
      {0, 15, 385, 3, 10},   // several presses in one frame are one click
      {3, 15, 385, 1, 10},   // pieces: on the left picture
      {3, 385, 413, 1, 0},   // pieces: the gap and the right-hand panel take no clicks
      {3, 413, 783, 1, 0},
  };
  for (const Case& c : cases) {
    Game.TimeLeft = 200;
    Play(c.picture, [&](HeadlessBackend& b, int n) {
      if (n == 0) {
        const auto pt = FreePoint(c.x0, c.x1, 85, 406);
        for (int k = 0; k < c.presses; ++k) b.Click(pt.first, pt.second);
      }
      if (n == 1) b.PressKey(plat::kKeyEscape);
    });
    EXPECT_EQ(frames[1].timeLeft, 200 - c.cost) << c.picture << " " << c.x0;
    EXPECT_EQ(frames[1].effects.count(kFxWrong), size_t(c.cost > 0)) << c.picture << " " << c.x0;
    EXPECT_EQ(Game.Score, 0);
  }
}

TEST_F(PictureTest, AClickCountsWhereItWasPressedWhileTheHighlightFollowsThePointer) {
  // Each case presses at one spot and moves the pointer to another before the frame reads the
  // press.
  enum Spot { kItem2, kItem2Copy, kMissLeft, kMissRight, kHints, kOtherPicture };
  struct Case {
    const char* name;
    int32_t picture;
    Spot pressed, movedTo;
    bool found;    // item 2
    int32_t cost;  // seconds
    bool hinted;
    bool leaves;   // back to the album
  };
  const Case cases[] = {
      {"ItemThenOntoOtherPicture", 0, kItem2, kOtherPicture, true, 0, false, false},
      {"CopyThenOntoAMiss", 0, kItem2Copy, kMissRight, true, 0, false, false},
      {"ItemThenOntoHints", 0, kItem2, kHints, true, 0, false, false},
      {"MissThenOntoTheItem", 0, kMissLeft, kItem2, false, 10, false, false},
      {"MissThenOntoHints", 0, kMissRight, kHints, false, 10, false, false},
      {"HintsThenOntoAMiss", 0, kHints, kMissLeft, false, 0, true, false},
      {"OtherPictureThenOntoTheItem", 0, kOtherPicture, kItem2, false, 0, false, true},
      // Pieces: only the left picture takes wrong clicks, judged where the press was.
      {"PiecesMissThenOntoThePanel", 3, kMissLeft, kMissRight, false, 10, false, false},
      {"PiecesPanelThenOntoAMiss", 3, kMissRight, kMissLeft, false, 0, false, false},
      {"PiecesItemThenOntoThePanel", 3, kItem2, kMissRight, true, 0, false, false},
  };
  auto where = [](Spot spot) -> std::pair<int, int> {
    auto centre = [](int row) {
      return std::make_pair((Shell.ButtonX1[row] + Shell.ButtonX2[row]) / 2,
                            (Shell.ButtonY1[row] + Shell.ButtonY2[row]) / 2);
    };
    switch (spot) {
      case kItem2: return centre(2);
      case kItem2Copy: return centre(7);
      case kMissLeft: return FreePoint(15, 385, 85, 406);
      case kMissRight: return FreePoint(413, 783, 85, 406);
      case kHints: return {100, 560};
      case kOtherPicture: return {600, 570};
    }
    return {0, 0};
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plat::ResetInput();
    SpreadItems(c.picture);
    Game.ItemFound[c.picture].fill(0);
    Game.ItemsLeft[c.picture] = ItemsPerPicture;
    Game.Score = 0;
    Game.TimeLeft = 200;
    Game.HintsLeft = 4;
    Play(c.picture,
         [&](HeadlessBackend& b, int n) {
           if (n == 0) {
             const auto pressed = where(c.pressed), movedTo = where(c.movedTo);
             b.Click(pressed.first, pressed.second);
             b.MoveMouse(movedTo.first, movedTo.second);
           }
           if (n == 1) b.PressKey(plat::kKeyEscape);
         },
         {0, 1});
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames[1].found[2], c.found ? 1 : 0);
    EXPECT_EQ(frames[1].score, c.found ? 25 : 0);
    EXPECT_EQ(frames[1].effects.count(kFxRight), size_t(c.found));
    EXPECT_EQ(frames[1].timeLeft, 200 - c.cost);
    EXPECT_EQ(frames[1].effects.count(kFxWrong), size_t(c.cost > 0));
    EXPECT_EQ(frames[1].hinted != kNoItem, c.hinted);
    EXPECT_EQ(frames[1].hints, c.hinted ? 3 : 4);
    EXPECT_EQ(frames[1].state == "backtoalbum", c.leaves);
    // HINTS darkens under the pointer, whatever was clicked (its face apart from the label).
    const int tinted = CountMismatches(kept.at(0), kept.at(1), 62, 552, 100, 588);
    if (c.movedTo == kHints)
      EXPECT_GT(tinted, 500);
    else
      EXPECT_EQ(tinted, 0);
  }
}

// ---- the place clock --------------------------------------------------------------------

TEST_F(PictureTest, TheClockTicksAfterMoreThanASecondAndAtMostOnceAFrame) {
  Game.TimeLeft = 100;
  Game.PlayingTime = 7;
  const uint32_t opened = hb.NowMs();
  uint32_t firstTickAt = 0;
  Play(0, [&](HeadlessBackend& b, int n) {
    if (firstTickAt == 0 && Game.TimeLeft == 99) firstTickAt = b.NowMs();
    if (n >= 100) b.nowMicros += 5000000;  // late frames: five seconds each
    if (n == 110) b.PressKey(plat::kKeyEscape);
  });
  EXPECT_GT(firstTickAt - opened, 1000u);
  for (int n = 101; n <= 110; ++n) EXPECT_EQ(frames[n].timeLeft, frames[n - 1].timeLeft - 1) << n;
  // Every second of the clock counts as playing time.
  EXPECT_EQ(Game.PlayingTime - 7, 100 - Game.TimeLeft);
}

TEST_F(PictureTest, WarningsFallOnTheirSecondsAndTimeUpEndsTheGame) {
  Game.TimeLeft = 61;
  Play(0, [](HeadlessBackend& b, int) { b.nowMicros += 1000000; });
  std::vector<int32_t> warnedAt;
  for (const FrameRecord& f : frames)
    if (f.effects.count(kFxTimewarning)) warnedAt.push_back(f.timeLeft);
  EXPECT_EQ(warnedAt, (std::vector<int32_t>{60, 50, 40, 30, 20, 15, 10, 5, 0}));
  EXPECT_EQ(Game.GameState, "gameover");
  EXPECT_EQ(Game.TimeLeft, 0);
  const FrameRecord& last = frames[frames.size() - 2];  // the last frame of the loop
  EXPECT_EQ(last.state, "gameover");
  EXPECT_EQ(last.effects, (std::set<int>{kFxTimewarning, kFxGameover}));
  EXPECT_EQ(frames[frames.size() - 3].state, "playpicture");
  EXPECT_EQ(afterEffects, std::set<int>{kFxKlick});  // the wait ended
  // TIME UP and SAVING PROGRESS, drawn in that frame over what the frame before showed.
  const Pixels expect = Render(recent[0], [&] {
    shell.DrawTextScaled("c", 400, 200, "TIME UP", 64, 220, 200, 100, 0, 0, 0, 3);
    shell.DrawTextScaled("c", 400, 260, "SAVING PROGRESS", 32, 220, 200, 100, 0, 0, 0, 2);
  });
  EXPECT_EQ(CountMismatches(recent[1], expect, 0, 180, kW, 330), 0);
  EXPECT_GT(CountMismatches(recent[0], expect, 0, 180, kW, 330), 1000);
}

TEST_F(PictureTest, AWrongClickLeavesAtLeastOneSecondAndTheNextTickEndsThePicture) {
  Game.TimeLeft = 5;
  Play(0, [](HeadlessBackend& b, int n) {
    if (n == 0) {
      const auto pt = FreePoint(15, 385, 85, 406);
      b.Click(pt.first, pt.second);
    }
  });
  EXPECT_EQ(frames[1].timeLeft, 1);
  EXPECT_EQ(Game.GameState, "gameover");
  EXPECT_EQ(Game.TimeLeft, 0);
}

TEST_F(PictureTest, AClockAlreadyRunOutEndsThePictureAtItsFirstTick) {
  for (int32_t start : {0, -3}) {
    Game.TimeLeft = start;
    Play(0, nullptr);
    EXPECT_EQ(Game.GameState, "gameover") << start;
    EXPECT_EQ(Game.TimeLeft, 0) << start;
    EXPECT_GT(frames.size(), size_t(30)) << start;  // not before a second has passed
    EXPECT_EQ(frames[frames.size() - 2].effects, (std::set<int>{kFxTimewarning, kFxGameover}));
  }
}

// ---- hints ------------------------------------------------------------------------------

TEST_F(PictureTest, AHintPointsAtTheHighestUnfoundItemUntilItIsFound) {
  const int32_t p = 0;
  SpreadItems(p);
  Game.ItemFound[p][3] = Game.ItemFound[p][4] = 1;
  Game.ItemsLeft[p] = 3;
  Game.HintsLeft = 4;
  int again = -1;
  Play(p, [&](HeadlessBackend& b, int n) {
    if (n == 0) b.Click(100, 560);  // HINTS
    // Once the hint has run a while, hint again.
    if (again < 0 && n > 1 && OpenPictureSession()->markFrame[2] == 3) {
      b.Click(100, 560);
      again = n + 1;
    }
    if (n == 40) ClickRow(b, 2);  // find it
    if (n == 60) b.PressKey(plat::kKeyEscape);
  });
  EXPECT_EQ(frames[1].hinted, 2);
  EXPECT_EQ(frames[1].hints, 3);
  EXPECT_EQ(frames[1].effects, std::set<int>{kFxUsehint});
  for (int n = 1; n <= 40; ++n) {
    EXPECT_EQ(frames[n].hinted, 2) << n;
    EXPECT_LT(frames[n].marks[2], kHintFrames) << n;  // the hint loops over frames 0..4
  }
  EXPECT_TRUE(std::any_of(frames.begin() + 1, frames.begin() + 40,
                          [](const FrameRecord& f) { return f.marks[2] == 4; }));
  ASSERT_GT(again, 1);
  ASSERT_LT(again, 40);
  EXPECT_EQ(frames[again].hints, 2);
  EXPECT_LE(frames[again].marks[2], 1);  // restarted from 0
  EXPECT_EQ(frames[again].effects, std::set<int>{kFxUsehint});
  EXPECT_EQ(frames[41].hinted, kNoItem);
  EXPECT_EQ(frames[41].hints, 2);  // a hint stays spent
  EXPECT_EQ(frames[41].score, 25);
  // The hit holds the animation for that frame; the mark then goes on from the hint frame
  // it had reached up to frame 11.
  EXPECT_EQ(frames[41].marks[2], frames[40].marks[2]);
  EXPECT_EQ(frames[60].marks[2], kLastMarkFrame);
}

TEST_F(PictureTest, NoHintIsOfferedWithoutHintsOrWithoutAnUnfoundItem) {
  struct Case {
    int32_t hints;
    bool allFound;
    bool offered;
  };
  const Case cases[] = {{2, false, true}, {0, false, false}, {3, true, false}};
  for (const Case& c : cases) {
    const int32_t p = 0;
    Game.HintsLeft = c.hints;
    Game.ItemFound[p].fill(c.allFound ? 1 : 0);
    Game.ItemsLeft[p] = c.allFound ? 0 : 5;
    Play(p,
         [](HeadlessBackend& b, int n) {
           if (n == 0) b.MoveMouse(700, 500);  // nowhere
           if (n == 1) b.Click(100, 560);      // on HINTS
           if (n == 2) b.PressKey(plat::kKeyEscape);
         },
         {1, 2});
    EXPECT_EQ(Game.HintsLeft, c.hints - (c.offered ? 1 : 0)) << c.hints;
    EXPECT_EQ(frames[2].effects.count(kFxUsehint), size_t(c.offered)) << c.hints;
    EXPECT_EQ(frames[2].hinted, c.offered ? 4 : kNoItem) << c.hints;
    // The button face darkens only when a hint is offered; compare it apart from its label.
    const int tinted = CountMismatches(kept.at(1), kept.at(2), 62, 552, 100, 588);
    if (c.offered)
      EXPECT_GT(tinted, 500) << c.hints;
    else
      EXPECT_EQ(tinted, 0) << c.hints;
  }
}

TEST_F(PictureTest, LeavingThePictureForgetsTheHint) {
  const int32_t p = 0;
  Game.HintsLeft = 4;
  Play(p, [](HeadlessBackend& b, int n) {
    if (n == 0) b.Click(100, 560);
    if (n == 1) b.PressKey(plat::kKeyEscape);
  });
  EXPECT_EQ(frames[1].hinted, 4);
  Play(p, [](HeadlessBackend& b, int n) {
    if (n == 5) b.PressKey(plat::kKeyEscape);
  });
  EXPECT_EQ(frames[0].hinted, kNoItem);
  EXPECT_EQ(frames[5].marks, (std::array<int32_t, 5>{}));
  EXPECT_EQ(Game.HintsLeft, 3);
}

// ---- marks and completion ---------------------------------------------------------------

// Between two frames at most one mark moves, by one frame, and it is the lowest-numbered
// found item still short of frame 11.
void ExpectMarksStepInIndexOrder(const std::vector<FrameRecord>& frames) {
  int steps = 0;
  for (size_t n = 1; n < frames.size(); ++n) {
    int moved = 0;
    for (int j = 0; j < ItemsPerPicture; ++j) {
      const int d = frames[n].marks[j] - frames[n - 1].marks[j];
      if (d == 0) continue;
      ++moved;
      EXPECT_EQ(d, 1) << n << " item " << j;
      EXPECT_EQ(frames[n].found[j], 1) << n << " item " << j;
      for (int i = 0; i < j; ++i)
        EXPECT_TRUE(frames[n].found[i] == 0 || frames[n - 1].marks[i] == kLastMarkFrame) << n;
    }
    EXPECT_LE(moved, 1) << n;
    steps += moved;
  }
  EXPECT_GE(steps, kLastMarkFrame);
}

TEST_F(PictureTest, FoundItemsMarkOneStepAtATimeAndTheLastOneFinishes) {
  const int32_t p = 2;
  SpreadItems(p);
  const int32_t picturesLeft = Game.PicturesLeft;
  Play(p, [](HeadlessBackend& b, int n) {
    if (n < 5) ClickRow(b, 4 - n);  // found from the last item to the first
  });
  ExpectMarksStepInIndexOrder(frames);
  const int done = FrameWhere(frames, [](const FrameRecord& f) {
    return f.marks == std::array<int32_t, 5>{11, 11, 11, 11, 11};
  });
  ASSERT_GT(done, 0);
  EXPECT_EQ(frames[done].state, "playpicture");  // all at 11 after the completion test
  EXPECT_EQ(frames[done + 1].state, "finished");
  EXPECT_EQ(int(frames.size()), done + 3);  // that frame, then the closing frame
  EXPECT_EQ(Game.Score, 125);
  EXPECT_EQ(Game.ItemsLeft[p], 0);
  EXPECT_EQ(Game.PicturesLeft, picturesLeft - 1);
  EXPECT_EQ(frames.back().effects, std::set<int>{kFxGeschafft});
  EXPECT_EQ(afterEffects, std::set<int>{kFxKlick});
}

TEST_F(PictureTest, ItemsFoundEarlierMarkAgainFromFrameZero) {
  const int32_t p = 2;
  SpreadItems(p);
  Game.ItemFound[p][1] = Game.ItemFound[p][3] = 1;
  Game.ItemsLeft[p] = 3;
  plat::Delay(20);  // the clock has run longer than a mark step when a picture opens
  bool finishedEarly = false;
  Play(p, [&](HeadlessBackend& b, int n) {
    if (n < 70 && Game.GameState == "finished") finishedEarly = true;
    if (n == 70) ClickRow(b, 0);
    if (n == 71) ClickRow(b, 2);
    if (n == 72) ClickRow(b, 4);
  });
  EXPECT_FALSE(finishedEarly);
  // Item 1 was drawn at frame 0 and took the first step.
  EXPECT_EQ(frames[0].marks, (std::array<int32_t, 5>{0, 1, 0, 0, 0}));
  EXPECT_EQ(frames[70].marks, (std::array<int32_t, 5>{0, 11, 0, 11, 0}));
  ExpectMarksStepInIndexOrder(frames);
  EXPECT_EQ(Game.GameState, "finished");
  EXPECT_EQ(Game.Score, 75);
}

TEST_F(PictureTest, OtherPictureInTheFrameThatCompletesStillFinishes) {
  const int32_t p = 2;
  SpreadItems(p);
  Game.ItemFound[p].fill(1);
  Game.ItemsLeft[p] = 0;
  const int32_t picturesLeft = Game.PicturesLeft;
  Play(p, [](HeadlessBackend& b, int) {
    if (OpenPictureSession()->markFrame == std::array<int32_t, 5>{11, 11, 11, 11, 11})
      b.Click(600, 570);
  });
  EXPECT_EQ(Game.GameState, "finished");
  EXPECT_EQ(frames[frames.size() - 2].effects, std::set<int>{kFxKlick});
  EXPECT_EQ(Game.PicturesLeft, picturesLeft - 1);
}

TEST_F(PictureTest, TheClueRevealShowsTheLettersAmongDecoysClearOfTheItems) {
  const int32_t p = 2;  // letters 11 to 15 of the first place's clue
  SpreadItems(p);
  Game.ItemFound[p].fill(1);
  Game.ItemsLeft[p] = 0;
  Play(p, nullptr);
  ASSERT_EQ(Game.GameState, "finished");
  const Pixels& last = recent[1];  // the last frame of the loop
  ASSERT_EQ(decoys.size(), size_t(kDecoyCount));
  const std::string letters = Game.ClueText[0].substr(10, 5);
  ASSERT_EQ(letters, "MEMBE");

  // The left picture is white but for letters and marks; each clue letter sits in its item.
  const Pixels expect = Render(Filled(kWhite), [&] {
    for (int j = 0; j < ItemsPerPicture; ++j) {
      const Rect r = ItemOnScreen(p, j);
      shell.DrawTextScaled("c", r.x1 + 30, r.y1 - 16 + 30, letters.substr(j, 1), 32, 0, 0, 0, 0, 0,
                           0, 0);
    }
  });
  for (int j = 0; j < ItemsPerPicture; ++j) {
    const Rect r = ItemOnScreen(p, j);
    EXPECT_EQ(CountMismatches(last, expect, r.x1 + 16, r.y1 + 16, r.x2 - 16, r.y2 - 16), 0) << j;
  }
  // Every decoy's box misses every item; every dark pixel belongs to a letter.
  for (const DecoyLetter& d : decoys) {
    bool dark = false;
    for (int y = d.y - 25; y < d.y + 25; ++y)
      for (int x = d.x - 25; x < d.x + 25; ++x) dark = dark || Dark(last[size_t(y) * kW + x]);
    EXPECT_TRUE(dark) << d.x << "," << d.y << " " << d.letter;
    for (int j = 0; j < ItemsPerPicture; ++j) {
      const Rect r = ItemOnScreen(p, j);
      EXPECT_FALSE(r.x1 < d.x + 25 && r.x2 > d.x - 25 && r.y1 < d.y + 25 && r.y2 > d.y - 25);
    }
  }
  for (int y = kPictureY; y < kPictureY + kPictureH; ++y) {
    for (int x = kLeftPictureX; x < kLeftPictureX + kPictureW; ++x) {
      if (!Dark(last[size_t(y) * kW + x])) continue;
      bool owned = false;
      for (int j = 0; j < ItemsPerPicture && !owned; ++j) {
        const Rect r = ItemOnScreen(p, j);
        owned = r.x1 <= x && x < r.x2 && r.y1 <= y && y < r.y2;
      }
      for (const DecoyLetter& d : decoys)
        owned = owned || (d.x - 25 <= x && x < d.x + 25 && d.y - 25 <= y && y < d.y + 25);
      ASSERT_TRUE(owned) << x << "," << y << " " << std::hex << last[size_t(y) * kW + x];
    }
  }

  // The closing frame: the strip from y 420 shows the backdrop again, with PICTURE SOLVED.
  const Pixels closing = Render(last, [&] {
    plat::DrawImage(*Shell.BackgroundImage, 0, 0);
    shell.DrawTextScaled("c", 400, 440, "PICTURE SOLVED", 64, 220, 200, 100, 0, 0, 0, 3);
  });
  EXPECT_EQ(CountMismatches(recent[2], closing, 0, 420, kW, 520), 0);
  EXPECT_EQ(CountMismatches(recent[2], last, 0, 0, kW, 420), 0);
  EXPECT_EQ(CountMismatches(recent[2], last, 0, 520, kW, kH), 0);
}

TEST(PictureDecoys, BoxesMissEveryItemEvenWhenTheItemsCrowdThePicture) {
  Game = GameData{};
  CreateGameTables();
  const int32_t p = 40;
  // Four corners and the centre taken: only narrow arms of a cross are left for the boxes.
  const int rects[5][4] = {{0, 150, 0, 120},
                           {220, 370, 0, 120},
                           {0, 150, 200, 320},
                           {220, 370, 200, 320},
                           {170, 200, 140, 160}};
  for (int j = 0; j < ItemsPerPicture; ++j) {
    Game.ItemX1[p][j] = rects[j][0];
    Game.ItemX2[p][j] = rects[j][1];
    Game.ItemY1[p][j] = rects[j][2];
    Game.ItemY2[p][j] = rects[j][3];
  }
  plat::SeedRnd(12345);
  std::set<char> seen;
  for (int round = 0; round < 40; ++round) {
    const std::vector<DecoyLetter> decoys = PickDecoys(p);
    ASSERT_EQ(decoys.size(), size_t(kDecoyCount));
    for (const DecoyLetter& d : decoys) {
      EXPECT_GE(d.x, 30);
      EXPECT_LE(d.x, 370);
      EXPECT_GE(d.y, 115);
      EXPECT_LE(d.y, 405);
      EXPECT_NE(std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.").find(d.letter),
                std::string::npos);
      seen.insert(d.letter);
      for (int j = 0; j < ItemsPerPicture; ++j)
        ASSERT_FALSE(rects[j][0] + 15 < d.x + 25 && rects[j][1] + 15 > d.x - 25 &&
                     rects[j][2] + 85 < d.y + 25 && rects[j][3] + 85 > d.y - 25)
            << d.x << "," << d.y;
    }
  }
  EXPECT_EQ(seen.size(), 37u);  // a thousand draws reach every character
}

// ---- leaving ----------------------------------------------------------------------------

TEST_F(PictureTest, LeavingUnsolvedTakesBackOnlyAPiecesPicturesProgress) {
  struct Case {
    int32_t picture;
    int leaveBy;  // 0 OTHER PICTURE, 1 Esc, 2 close box
    int32_t scoreBefore;
    int32_t scoreAfter;
    int itemsLeftAfter;
    bool klick;
  };
  const Case cases[] = {
      {0, 0, 0, 50, 3, true},  // mistakes: both items and their points stay
      {0, 2, 0, 50, 3, false},  {3, 0, 10, 10, 5, true},  // pieces: all of it goes back
      {3, 1, 10, 10, 5, false}, {3, 2, 0, 0, 5, false},
  };
  for (const Case& c : cases) {
    const int32_t p = c.picture;
    Game.Score = c.scoreBefore;
    Game.ItemFound[p].fill(0);
    Game.ItemsLeft[p] = 5;
    if (!IsPiecesPicture(p)) SpreadItems(p);
    Play(p, [&](HeadlessBackend& b, int n) {
      if (n == 0) ClickRow(b, 1);
      if (n == 1) ClickRow(b, 3);
      if (n == 3) {
        if (c.leaveBy == 0) b.Click(600, 570);
        if (c.leaveBy == 1) b.PressKey(plat::kKeyEscape);
        if (c.leaveBy == 2) b.RequestQuit();
      }
    });
    EXPECT_EQ(frames[3].score, c.scoreBefore + 50) << p << " " << c.leaveBy;
    EXPECT_EQ(Game.GameState, "backtoalbum");
    EXPECT_EQ(Game.Score, c.scoreAfter) << p << " " << c.leaveBy;
    EXPECT_EQ(Game.ItemsLeft[p], c.itemsLeftAfter) << p << " " << c.leaveBy;
    EXPECT_EQ(Game.ItemFound[p][1] + Game.ItemFound[p][3], c.itemsLeftAfter == 3 ? 2 : 0);
    EXPECT_EQ(frames[4].effects.count(kFxKlick), size_t(c.klick)) << p << " " << c.leaveBy;
    EXPECT_EQ(afterEffects, std::set<int>{});  // no wait after leaving
    EXPECT_EQ(frames.size(), size_t(6));
  }
}

TEST_F(PictureTest, LeavingAPiecesPictureOpenedWithProgressCanTakeTheScoreBelowZero) {
  // A time-up keeps a pieces picture's progress, and continuing after it starts at score 0.
  const int32_t p = 3;
  Game.Score = 0;
  Game.ItemFound[p] = {1, 1, 0, 0, 0};
  Game.ItemsLeft[p] = 3;
  Play(p, [](HeadlessBackend& b, int) { b.PressKey(plat::kKeyEscape); });
  EXPECT_EQ(Game.Score, -50);
  EXPECT_EQ(Game.ItemsLeft[p], 5);
  EXPECT_EQ(Game.ItemFound[p], (PictureItems{}));
}
