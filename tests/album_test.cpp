// The album, the completion of a place, and whole games played through it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "screen_fixture.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/image.h"
#include "platform/input.h"

using plat::HeadlessBackend;

namespace {

using Frame = std::vector<uint32_t>;

// Whole frame pixels, opaque, with red, green and blue in the bytes that FullyCovered shifts them
// to.
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;
// What the frame around a photo reads while the pointer is over it and it is unsolved.
constexpr uint32_t kGold = 0xFFDCC864u;
// Top-left corners of the album's ten photos, three, four and three to a row; each photo is 150
// wide, so its middle column is x + 75.
constexpr int kPhotoX[10] = {125, 325, 525, 25, 225, 425, 625, 125, 325, 525};
constexpr int kPhotoY[10] = {85, 85, 85, 240, 240, 240, 240, 395, 395, 395};

struct Rgb {
  int r, g, b;
};
constexpr Rgb kBrownText{140, 100, 0};
constexpr Rgb kGoldText{220, 200, 100};
constexpr Rgb kBlackText{0, 0, 0};

// Frames are stored row after row of kFrameWidth pixels, so (3, 2) is index 2 * kFrameWidth + 3.
uint32_t At(const Frame& f, int x, int y) { return f[size_t(y) * plat::kFrameWidth + x]; }

// Draws the text alone on a magenta frame and returns where its fill colour covers whole
// pixels; a frame that shows the text has that colour at every one of them.
std::vector<int> FullyCovered(GameShell& shell, const Text& align, int x, int y, const Text& text,
                              float size, Rgb c) {
  // Full viewport, alpha blend and full alpha make the text draw as a screen draws it, on a
  // magenta ground that none of the text colours used here matches.
  plat::SetViewport(0, 0, plat::kFrameWidth, plat::kFrameHeight);
  plat::SetBlend(plat::kBlendAlpha);
  plat::SetAlpha(1);
  plat::SetClsColor(255, 0, 255);
  plat::Cls();
  // Put back to black for whatever clears the frame next.
  plat::SetClsColor(0, 0, 0);
  // Drawn without an outline, so the only pixels of exactly the fill colour are those the glyphs
  // cover fully; edge pixels blend with the magenta and drop out.
  shell.DrawTextScaled(align, x, y, text, size, c.r, c.g, c.b, 0, 0, 0, 0);
  // For kBrownText this gives alpha FF, red 140, green 100 and blue 0.
  const uint32_t want = 0xFF000000u | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | uint32_t(c.b);
  std::vector<int> at;
  const uint32_t* px = plat::FramePixels();
  for (int i = 0; i < plat::kFrameWidth * plat::kFrameHeight; ++i)
    if (px[i] == want) at.push_back(i);
  return at;
}

// A few edge pixels may differ with the renderer's cached glyph levels, so a small share of
// misses is allowed; a different text or position misses far more.
bool Shows(GameShell& shell, const Frame& f, const Text& align, int x, int y, const Text& text,
           float size, Rgb c) {
  // Drawing the reference overwrites the live frame, which is why `f` has to be a kept copy.
  std::vector<int> at = FullyCovered(shell, align, x, y, text, size, c);
  // A text covering fewer than ten whole pixels is too small to measure, so it never counts as
  // shown.
  if (at.size() < 10) return false;
  const uint32_t want = 0xFF000000u | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | uint32_t(c.b);
  size_t misses = 0;
  for (int i : at)
    if (f[size_t(i)] != want) ++misses;
  // At most 3 in 100 may miss: with 400 covered pixels, 12 misses pass and 13 fail.
  return misses * 100 <= at.size() * 3;
}

// The backdrop of a place as it fills the frame.
Frame Backdrop(int place) {
  // The place's picture, drawn from the top-left at double scale and with the solid blend so that
  // its own alpha does not mix with the frame beneath it.
  plat::ImagePtr img =
      plat::LoadImage("incbin::data/screens/place" + plat::IntToText(place) + ".png");
  EXPECT_NE(img, nullptr);
  plat::SetViewport(0, 0, plat::kFrameWidth, plat::kFrameHeight);
  plat::SetColor(255, 255, 255);
  plat::SetBlend(plat::kBlendSolid);
  plat::SetScale(2, 2);
  plat::DrawImage(*img, 0, 0);
  // Scale 1 and the alpha blend are put back, since the text helpers that run afterwards expect
  // them.
  plat::SetScale(1, 1);
  plat::SetBlend(plat::kBlendAlpha);
  const uint32_t* px = plat::FramePixels();
  return Frame(px, px + plat::kFrameWidth * plat::kFrameHeight);
}

// A completion screen without its texts: the frame before it with the top strip, and the
// bottom one too when asked, redrawn from the backdrop.
Frame Restored(const Frame& before, int place, bool bottomToo) {
  plat::ImagePtr img =
      plat::LoadImage("incbin::data/screens/place" + plat::IntToText(place) + ".png");
  EXPECT_NE(img, nullptr);
  // Starts from the earlier frame itself, written straight into the frame buffer, so that only the
  // strips drawn next can differ from it.
  std::copy(before.begin(), before.end(), plat::FramePixels());
  plat::SetColor(255, 255, 255);
  plat::SetBlend(plat::kBlendSolid);
  plat::SetScale(2, 2);
  // The viewport clips the backdrop to the top 60 rows, where the headline, score and place name
  // sit; the bottom strip is rows 540 to 599.
  plat::SetViewport(0, 0, 800, 60);
  plat::DrawImage(*img, 0, 0);
  if (bottomToo) {
    plat::SetViewport(0, 540, 800, 60);
    plat::DrawImage(*img, 0, 0);
  }
  plat::SetViewport(0, 0, plat::kFrameWidth, plat::kFrameHeight);
  plat::SetScale(1, 1);
  plat::SetBlend(plat::kBlendAlpha);
  const uint32_t* px = plat::FramePixels();
  return Frame(px, px + plat::kFrameWidth * plat::kFrameHeight);
}

// Whether the frame is `want` everywhere but where the texts draw (outlines included, with a
// pixel to spare).
bool SameOutsideTexts(const Frame& got, const Frame& want, const std::function<void()>& texts) {
  plat::SetViewport(0, 0, plat::kFrameWidth, plat::kFrameHeight);
  plat::SetClsColor(255, 0, 255);
  plat::Cls();
  plat::SetClsColor(0, 0, 0);
  texts();
  const uint32_t* px = plat::FramePixels();
  // Any pixel that is no longer this colour was drawn by one of the texts.
  const uint32_t magenta = 0xFFFF00FFu;
  for (int y = 0; y < plat::kFrameHeight; ++y)
    for (int x = 0; x < plat::kFrameWidth; ++x) {
      // A pixel counts as text when it or any of its eight neighbours is not magenta; every other
      // pixel must match exactly.
      bool nearText = false;
      for (int dy = -1; dy <= 1 && !nearText; ++dy)
        for (int dx = -1; dx <= 1 && !nearText; ++dx) {
          int xx = x + dx, yy = y + dy;
          nearText = xx >= 0 && yy >= 0 && xx < plat::kFrameWidth && yy < plat::kFrameHeight &&
                     px[yy * plat::kFrameWidth + xx] != magenta;
        }
      size_t i = size_t(y) * plat::kFrameWidth + x;
      if (!nearText && got[i] != want[i]) return false;
    }
  return true;
}

// Whether the effect's channel is playing at the moment of the call, not whether it ever played.
bool Playing(int effect) { return plat::ChannelPlaying(Game.Channels[effect]); }

}  // namespace

class AlbumTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    game.LoadGameData();
    game.StartNewGame();
    Game.PlayerName = "Ann";
    Game.GameState = "play game";
    // Sounds started during setup are stopped, so that Playing reports only what the album itself
    // starts.
    plat::StopAllChannels();
  }

  // The photos of a place are ten consecutive entries: place 3 holds indices 20 to 29.
  static int Base(int place) { return (place - 1) * 10; }
  // Solves the given photos of the place, as the puzzle would.
  static void Solve(int place, std::initializer_list<int> photos) {
    // Each listed photo takes one from PicturesLeft, so a photo listed twice is counted twice.
    for (int i : photos) {
      Game.ItemsLeft[Base(place) + i] = 0;
      Game.ItemFound[Base(place) + i].fill(1);
      --Game.PicturesLeft;
    }
  }
  static void SolveAll(int place) { Solve(place, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}); }

  // Runs the album once; `act` is called after each of its presented frames with the frame's
  // number from 1, and every frame is kept.
  void RunAlbum(std::function<void(HeadlessBackend&, int)> act = nullptr) {
    frames.clear();
    rightPlayingAtPresent.clear();
    // Each present records the frame and whether the right sound is playing at that instant, then
    // calls `act`; the number passed equals frames.size(), and the frame it follows is already
    // kept.
    hb.onPresent = [this, act](HeadlessBackend& b) {
      frames.push_back(b.lastFrame);
      rightPlayingAtPresent.push_back(Playing(kFxRight));
      if (act) act(b, int(frames.size()));
    };
    game.RunAlbumScreen();
    // Cleared so that presents made outside the album run are not added to its frames.
    hb.onPresent = nullptr;
  }
  // Leaves the album with Esc after its first frame.
  static void EscAtOnce(HeadlessBackend& b, int n) {
    // The album presents one more frame after this, so runs that leave this way record two frames.
    if (n == 1) b.PressKey(plat::kKeyEscape);
  }

  bool Shows(const Frame& f, const Text& align, int x, int y, const Text& text, float size,
             Rgb c) {
    return ::Shows(shell, f, align, x, y, text, size, c);
  }
  bool ShowsTime(const Frame& f, const Text& time) {
    return Shows(f, "c", 400, 550, "TIME: " + time, 32, kBrownText);
  }
  bool ShowsScore(const Frame& f, int score) {
    return Shows(f, "0", 50, 20, "SCORE: " + plat::IntToText(score), 32, kBrownText);
  }
  bool ShowsHeadline(const Frame& f, const Text& text) {
    return Shows(f, "c", 400, 20, text, 32, kGoldText);
  }
  bool ShowsClue(const Frame& f, int place, int photo) {
    // Each place's clue text holds five letters per photo: photo 3 takes letters 15 to 19.
    Text letters = Game.ClueText[place - 1].substr(size_t(photo) * 5, 5);
    // Centred on the photo's middle column, 47 rows below its top.
    return Shows(f, "c", kPhotoX[photo] + 75, kPhotoY[photo] + 47, letters, 32, kBlackText);
  }
  // The clue strip: a white band across the photo, under the letters.
  static bool HasClueStrip(const Frame& f, int photo) {
    // Samples the band's four corners: columns x and x + 149, rows 50 and 79 below the photo's
    // top.
    for (int x = kPhotoX[photo]; x < kPhotoX[photo] + 150; x += 149)
      for (int y = kPhotoY[photo] + 50; y < kPhotoY[photo] + 80; y += 29)
        if (At(f, x, y) != kWhite) return false;
    return true;
  }

  std::vector<Frame> frames;
  std::vector<bool> rightPlayingAtPresent;
};

TEST_F(AlbumTest, NoSolvedPhotoShowsTenWhiteFramesAndAsksForAPhoto) {
  Game.Place = 5;
  Game.Score = 1234;
  Game.HintsLeft = 2;
  Game.TimeLeft = 754;
  // The pointer rests in a corner, away from every photo, so none of them is drawn gold.
  hb.MoveMouse(2, 2);
  RunAlbum(EscAtOnce);
  EXPECT_EQ(Game.GameState, "save+exit");
  ASSERT_EQ(frames.size(), 2u);
  const Frame& f = frames[0];
  for (int i = 0; i < 10; ++i) {
    // Three pixels above and to the left of each photo is its white frame, and 155 right and 135
    // down is its black shadow.
    EXPECT_EQ(At(f, kPhotoX[i] - 3, kPhotoY[i] - 3), kWhite) << i;
    EXPECT_EQ(At(f, kPhotoX[i] + 155, kPhotoY[i] + 135), kBlack) << i;  // the shadow
    EXPECT_FALSE(ShowsClue(f, 5, i)) << i;
  }
  EXPECT_TRUE(Shows(f, "c", 400, 15, "SELECT A PHOTO", 40, kGoldText));
  EXPECT_TRUE(ShowsScore(f, 1234));
  // PlaceNames is indexed from 0, so place 5's name is entry 4.
  EXPECT_TRUE(Shows(f, "0", 600, 20, Game.PlaceNames[4], 32, kBrownText));
  EXPECT_TRUE(Shows(f, "0", 50, 550, "HINTS: 2", 32, kBrownText));
  EXPECT_TRUE(ShowsTime(f, "12:34"));
  EXPECT_TRUE(Playing(kFxSwitchpage));
  EXPECT_FALSE(Playing(kFxKlick));  // Esc leaves without a sound
  EXPECT_EQ(Game.Place, 5);
  EXPECT_EQ(Game.Score, 1234);
}

TEST_F(AlbumTest, TheClockShowsMinutesAndTwoDigitSeconds) {
  // Minutes are unpadded and seconds take two digits: 754 is 12 × 60 + 34, and 65 is one minute
  // and five seconds, shown as 1:05.
  const std::pair<int, const char*> cases[] = {
      {754, "12:34"}, {600, "10:00"}, {59, "0:59"}, {65, "1:05"}, {1380, "23:00"}, {5, "0:05"}};
  for (auto [seconds, shown] : cases) {
    Game.TimeLeft = seconds;
    RunAlbum(EscAtOnce);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_TRUE(ShowsTime(frames[0], shown)) << seconds;
  }
  // frames[0] comes from the last case, 5 seconds, whose seconds must read 05 and not 5.
  EXPECT_FALSE(ShowsTime(frames[0], "0:5"));
}

TEST_F(AlbumTest, ThePhotoUnderThePointerIsGoldUnlessItIsSolved) {
  Game.Place = 3;
  Solve(3, {6});
  const int lit = 4, solved = 6;
  // The photo's centre: half of its 150 width across and 65 rows down.
  auto centre = [](int i) { return std::pair<int, int>{kPhotoX[i] + 75, kPhotoY[i] + 65}; };
  hb.MoveMouse(centre(lit).first, centre(lit).second);
  RunAlbum([&](HeadlessBackend& b, int n) {
    // Frame 2 is drawn with the pointer over the solved photo and frame 3 with it over no photo,
    // which gives the plain pixels compared below.
    if (n == 1) b.Click(centre(solved).first, centre(solved).second);  // does nothing
    if (n == 2) b.Click(10, 300);                                      // on no photo
    if (n == 3) b.PressKey(plat::kKeyEscape);
  });
  ASSERT_EQ(frames.size(), 4u);
  EXPECT_EQ(Game.GameState, "save+exit");
  EXPECT_FALSE(Playing(kFxKlick));
  const Frame &overLit = frames[0], &overSolved = frames[1], &away = frames[2];

  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(At(overLit, kPhotoX[i] - 3, kPhotoY[i] - 3), i == lit ? kGold : kWhite) << i;
    EXPECT_EQ(At(overSolved, kPhotoX[i] - 3, kPhotoY[i] - 3), kWhite) << i;
  }
  // The hovered photo is tinted by the gold (each channel times gold / 255).
  int tinted = 0;
  // Every seventh pixel of the photo is checked: each channel of the hovered frame must equal the
  // plain value times the gold factor over 255, within 1 for rounding, so a plain red of 255
  // becomes 220.
  for (int y = kPhotoY[lit]; y < kPhotoY[lit] + 128; y += 7)
    for (int x = kPhotoX[lit]; x < kPhotoX[lit] + 148; x += 7) {
      uint32_t plain = At(away, x, y), gold = At(overLit, x, y);
      const int shift[3] = {16, 8, 0}, factor[3] = {220, 200, 100};
      for (int c = 0; c < 3; ++c) {
        int p = int(plain >> shift[c] & 255), g = int(gold >> shift[c] & 255);
        ASSERT_NEAR(g, p * factor[c] / 255, 1) << x << "," << y;
      }
      if (gold != plain) ++tinted;
    }
  // Rules out a stretch of samples the tint leaves unchanged, where the check above would pass
  // without testing anything.
  EXPECT_GT(tinted, 0);
  // Over the solved photo nothing changes but the position of the pointer.
  for (int y = kPhotoY[solved] - 5; y < kPhotoY[solved] + 137; ++y)
    for (int x = kPhotoX[solved] - 5; x < kPhotoX[solved] + 157; ++x)
      ASSERT_EQ(At(overSolved, x, y), At(away, x, y)) << x << "," << y;
  // The solved photo carries its clue strip and its letters; the unsolved one that was lit shows
  // no letters.
  EXPECT_TRUE(HasClueStrip(away, solved));
  EXPECT_TRUE(ShowsClue(away, 3, solved));
  EXPECT_FALSE(ShowsClue(away, 3, lit));
}

TEST_F(AlbumTest, AClickOnAnUnsolvedPhotoOpensIt) {
  struct Case {
    int place, photo, x, y;
    int alsoPending;  // 0 nothing, 1 Esc, 2 the close box
  };
  // The clickable zone reaches past each photo: photo 0 at (125, 85) is hit at (120, 80), five
  // short in each direction, and photo 9 at (525, 395) is hit at (680, 530), 155 and 135 past its
  // corner.
  const Case cases[] = {
      {1, 0, 120, 80, 0},    // the zone's top-left corner
      {7, 9, 680, 530, 0},   // the bottom-right corner
      {20, 3, 100, 300, 0},  //
      {4, 5, 500, 300, 1},   // the photo test comes after Esc
      {4, 6, 700, 300, 2},   // and after the close box
  };
  for (const Case& c : cases) {
    game.StartNewGame();
    Game.Place = c.place;
    // Solves a photo other than the clicked one, photo 1 when photo 0 is clicked and photo 0
    // otherwise, so the clicked photo stays unsolved.
    Solve(c.place, {c.photo == 0 ? 1 : 0});
    plat::StopAllChannels();
    hb.MoveMouse(c.x, c.y);
    hb.Click(c.x, c.y);  // before the album: discarded on entry
    RunAlbum([&](HeadlessBackend& b, int n) {
      if (n != 1) return;
      b.Click(c.x, c.y);
      if (c.alsoPending == 1) b.PressKey(plat::kKeyEscape);
      if (c.alsoPending == 2) b.RequestQuit();
    });
    EXPECT_EQ(frames.size(), 2u) << c.place << "/" << c.photo;
    EXPECT_EQ(Game.GameState, "playpicture") << c.place << "/" << c.photo;
    // The picture's index is the place's base plus the photo: place 20 and photo 3 give 193.
    EXPECT_EQ(Game.CurrentPicture, Base(c.place) + c.photo);
    EXPECT_TRUE(Playing(kFxKlick));
  }
}

TEST_F(AlbumTest, SaveExitEscAndTheCloseBoxLeaveTheAlbum) {
  struct Case {
    const char* how;
    bool click;
  };
  // SAVE+EXIT, clicked at (590, 590), plays the click sound; Esc and the close box leave without
  // it.
  for (Case c : {Case{"SAVE+EXIT", true}, Case{"Esc", false}, Case{"close box", false}}) {
    plat::StopAllChannels();
    const Text how = c.how;
    RunAlbum([&](HeadlessBackend& b, int n) {
      if (n == 1 && how == "SAVE+EXIT") b.Click(590, 590);
      if (n == 1 && how == "Esc") b.PressKey(plat::kKeyEscape);
      if (n == 1 && how == "close box") b.RequestQuit();
    });
    EXPECT_EQ(frames.size(), 2u) << c.how;
    EXPECT_EQ(Game.GameState, "save+exit") << c.how;
    EXPECT_EQ(Playing(kFxKlick), c.click) << c.how;
    // Neither the close request nor the Esc press may be left pending for the screen that follows
    // the album.
    EXPECT_FALSE(plat::AppTerminate());
    EXPECT_EQ(plat::KeyHit(plat::kKeyEscape), 0);
  }
}

TEST_F(AlbumTest, OnlyTheTimeSpentChoosingCountsAsPlayingTime) {
  Game.PlayingTime = 100;
  // Esc is pressed once 2.5 seconds of the backend's clock have passed, and PlayingTime grows by
  // 2, from 100 to 102.
  uint32_t start = hb.NowMs();
  RunAlbum([&](HeadlessBackend& b, int) {
    if (b.NowMs() - start >= 2500) b.PressKey(plat::kKeyEscape);
  });
  EXPECT_EQ(Game.PlayingTime, 102);
  EXPECT_LT(hb.NowMs() - start, 3000u);

  // A completed place takes more than eleven seconds, all of it the album's own show.
  SolveAll(1);
  // `start` is not reset, so the 11-second bound covers the first run as well; PlayingTime still
  // stays at 102 through the completion.
  RunAlbum();
  EXPECT_GT(hb.NowMs() - start, 11000u);
  EXPECT_EQ(Game.PlayingTime, 102);
}

TEST_F(AlbumTest, AFinishedAdventureStartsAnewUnderTheSameName) {
  // Place 21 with no pictures left is a finished adventure: the album starts it anew and keeps
  // PlayerName.
  SolveAll(1);
  Game.Place = 21;
  Game.PicturesLeft = 0;
  Game.TimeLeft = 240;
  Game.Score = 0;
  Game.PlayingTime = 5000;
  RunAlbum();
  EXPECT_EQ(Game.GameState, "wait");
  EXPECT_EQ(Game.Place, 1);
  EXPECT_EQ(Game.PicturesLeft, PictureCount);
  EXPECT_EQ(Game.TimeLeft, PlaceTimeBase);
  EXPECT_EQ(Game.HintsLeft, 4);
  EXPECT_EQ(Game.PlayingTime, 0);
  EXPECT_EQ(Game.ItemsLeft[0], 5);
  EXPECT_EQ(Game.PlayerName, "Ann");
  // The album that follows is that of the first place.
  RunAlbum(EscAtOnce);
  ASSERT_FALSE(frames.empty());
  EXPECT_TRUE(Shows(frames.back(), "0", 600, 20, Game.PlaceNames[0], 32, kBrownText));
  EXPECT_TRUE(LooksLikeAlbum(frames.back()));
}

class CompletionTest : public AlbumTest {};

TEST_F(CompletionTest, PaysTheBonusesThenShowsTheNextPlace) {
  struct Case {
    int hints;
    const char* headline;
    int scoreAfterHints;
  };
  // With 3 hints and 754 seconds left, 750 and then 754 points.
  for (Case c : {Case{3, "HINT-BONUS", 1750}, Case{0, "NO HINT-BONUS", 1000}}) {
    game.StartNewGame();
    Game.Place = 3;
    SolveAll(3);
    Game.Score = 1000;
    Game.HintsLeft = c.hints;
    Game.TimeLeft = 754;
    plat::StopAllChannels();
    RunAlbum();
    // Frames 0 to 3 are the album, ALL CLUES FOUND, the hint bonus and the time bonus; the last
    // frame is the next place's backdrop.
    ASSERT_GE(frames.size(), 5u) << c.hints;
    const Frame &album = frames[0], &allFound = frames[1], &hintBonus = frames[2],
                &timeBonus = frames[3];

    // All ten solved on entry: one album frame, no request to choose, every clue strip.
    EXPECT_FALSE(Shows(album, "c", 400, 15, "SELECT A PHOTO", 40, kGoldText));
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(ShowsClue(album, 3, i)) << i;

    EXPECT_TRUE(ShowsHeadline(allFound, "ALL CLUES FOUND"));
    EXPECT_TRUE(ShowsScore(allFound, 1000));

    EXPECT_TRUE(ShowsHeadline(hintBonus, c.headline)) << c.hints;
    EXPECT_TRUE(ShowsScore(hintBonus, c.scoreAfterHints)) << c.hints;
    EXPECT_TRUE(Shows(hintBonus, "0", 50, 550, "HINTS: 0", 32, kBrownText));
    EXPECT_TRUE(ShowsTime(hintBonus, "12:34"));
    // Index 2 is the hint bonus frame and index 3 the time bonus frame: the right sound is checked
    // at the instant each one was presented.
    EXPECT_FALSE(rightPlayingAtPresent[2]);
    EXPECT_TRUE(rightPlayingAtPresent[3]) << "right sounds after the hint bonus, paid or not";

    EXPECT_TRUE(ShowsHeadline(timeBonus, "TIME-BONUS"));
    EXPECT_TRUE(ShowsScore(timeBonus, c.scoreAfterHints + 754));
    EXPECT_TRUE(ShowsTime(timeBonus, "0:00"));

    // Only the strips change: the photos stay, and SAVE+EXIT goes with the bottom strip.
    auto text = [this](const Text& align, int x, int y, const Text& t, Rgb c) {
      // Drawn with a 2-pixel outline, so the mask that SameOutsideTexts builds covers each text
      // together with its outline.
      shell.DrawTextScaled(align, x, y, t, 32, c.r, c.g, c.b, 0, 0, 0, 2);
    };
    const Text placeName = Game.PlaceNames[2];
    EXPECT_TRUE(Shows(timeBonus, "0", 600, 20, placeName, 32, kBrownText));
    EXPECT_TRUE(Shows(timeBonus, "0", 50, 550, "HINTS: 0", 32, kBrownText));
    // ALL CLUES FOUND redraws only the top strip over the album frame, while the time bonus
    // redraws both strips over the hint bonus frame, taking SAVE+EXIT away with the bottom one.
    EXPECT_TRUE(SameOutsideTexts(allFound, Restored(album, 3, false), [&] {
      text("c", 400, 20, "ALL CLUES FOUND", kGoldText);
      text("0", 50, 20, "SCORE: 1000", kBrownText);
      text("0", 600, 20, placeName, kBrownText);
    }));
    const Text total = plat::IntToText(c.scoreAfterHints + 754);
    Frame bare = Restored(hintBonus, 3, true);
    EXPECT_TRUE(SameOutsideTexts(timeBonus, bare, [&] {
      text("c", 400, 20, "TIME-BONUS", kGoldText);
      text("0", 50, 20, "SCORE: " + total, kBrownText);
      text("0", 600, 20, placeName, kBrownText);
      text("0", 50, 550, "HINTS: 0", kBrownText);
      text("c", 400, 550, "TIME: 0:00", kBrownText);
    }));

    // The new place shows alone.
    EXPECT_TRUE(frames.back() == Backdrop(4));
    EXPECT_EQ(Game.Score, c.scoreAfterHints + 754);
    EXPECT_EQ(Game.Place, 4);
    // The new clock is 1500 − 60 × the new place, which is 1260 for place 4.
    EXPECT_EQ(Game.TimeLeft, 1500 - 60 * 4);
    EXPECT_EQ(Game.HintsLeft, 4);
    // The count StartNewGame set, less the ten that SolveAll took.
    EXPECT_EQ(Game.PicturesLeft, 190);
    EXPECT_EQ(Game.GameState, "wait");
  }
}

TEST_F(CompletionTest, TheNextPlacesClockDependsOnlyOnItsNumber) {
  struct Case {
    int from, timeLeft, clock;
    const char* shown;
  };
  // Place 2 gets 1380, place 10 gets 900 and place 20 gets 300, whatever time was left: 1500 − 60
  // × the place reached.
  const Case cases[] = {
      {1, 1200, 1380, "23:00"}, {1, 1, 1380, "23:00"}, {9, 500, 900, "15:00"},
      {19, 20, 300, "5:00"}};
  for (const Case& c : cases) {
    game.StartNewGame();
    Game.Place = c.from;
    SolveAll(c.from);
    Game.TimeLeft = c.timeLeft;
    RunAlbum();
    EXPECT_EQ(Game.Place, c.from + 1);
    EXPECT_EQ(Game.TimeLeft, c.clock) << c.from;
    EXPECT_EQ(Game.HintsLeft, 4);
    RunAlbum(EscAtOnce);  // the new place's album
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_TRUE(ShowsTime(frames[0], c.shown)) << c.from;
    // PlaceNames[c.from] is the new place's name, since the names are indexed from 0.
    EXPECT_TRUE(Shows(frames[0], "0", 600, 20, Game.PlaceNames[c.from], 32, kBrownText));
  }
}

TEST_F(CompletionTest, TheLastPlaceEndsTheGameWithoutAMap) {
  struct Case {
    int place, picturesLeft;
  };
  // The twentieth place, and any place once no picture is left.
  for (Case c : {Case{20, 10}, Case{20, 0}, Case{7, 0}}) {
    game.StartNewGame();
    Game.Place = c.place;
    SolveAll(c.place);
    Game.PicturesLeft = c.picturesLeft;
    Game.HintsLeft = 1;
    Game.TimeLeft = 100;
    Game.Score = 5;
    RunAlbum();
    EXPECT_EQ(Game.GameState, "gameover") << c.place;
    EXPECT_EQ(Game.PicturesLeft, 0);
    EXPECT_EQ(Game.Place, c.place + 1);
    // One hint pays 250 and 100 seconds pay 100, both added to the score of 5 even though the game
    // ends.
    EXPECT_EQ(Game.Score, 5 + 250 + 100);
    // The album frame and the three completion frames, nothing after.
    ASSERT_EQ(frames.size(), 4u) << c.place;
    EXPECT_TRUE(ShowsHeadline(frames.back(), "TIME-BONUS"));
  }
}

TEST_F(CompletionTest, EscDuringTheCompletionOnlyCutsItsWaitsShort) {
  Game.Place = 2;
  SolveAll(2);
  std::vector<uint32_t> at;
  RunAlbum([&](HeadlessBackend& b, int n) {
    at.push_back(b.NowMs());
    // Esc is pressed after every frame from the second on, and each press cuts the current wait
    // short.
    if (n >= 2) b.PressKey(plat::kKeyEscape);
  });
  const uint32_t end = hb.NowMs();
  ASSERT_GE(at.size(), 5u);
  EXPECT_LT(at[2] - at[1], 100u);  // ALL CLUES FOUND
  EXPECT_LT(at[3] - at[2], 100u);  // the hint bonus
  EXPECT_LT(end - at.back(), 100u);  // the new place
  EXPECT_TRUE(frames.back() == Backdrop(3));
  EXPECT_EQ(Game.GameState, "wait");
  EXPECT_EQ(Game.Place, 3);
  // Four hints pay 4 × 250 and a full clock pays PlaceTimeBase, one point per second.
  EXPECT_EQ(Game.Score, 4 * 250 + PlaceTimeBase);
  EXPECT_EQ(plat::KeyHit(plat::kKeyEscape), 0);
}

TEST_F(CompletionTest, SaveExitFromTheFrameBeforeSurvivesUnlessTheGameEnds) {
  for (int place : {6, 20}) {
    game.StartNewGame();
    Game.Place = place;
    SolveAll(place);
    // The album's one frame reads this Esc and picks save+exit; the completion keeps that state
    // unless place 20 ends the game.
    hb.PressKey(plat::kKeyEscape);  // read by the one album frame
    RunAlbum();
    EXPECT_EQ(Game.Place, place + 1);
    EXPECT_EQ(Game.GameState, place == 20 ? "gameover" : "save+exit") << place;
  }
}

// Whole games, from the title through the album and back.
class AlbumGameTest : public AlbumTest {
 protected:
  void SetUp() override {
    AlbumTest::SetUp();
    // Settings in the order LoadSettings reads them, one per line: music 0, effects 0, fullscreen
    // "no", no player chosen.
    WriteDisk("data/settings.dat", "0\r\n0\r\nno\r\n0\r\n");
  }
};

TEST_F(AlbumGameTest, FromTheTitleToAPictureAndBackThenSaveAndExit) {
  // A player whose game is untouched: PLAY GAME leads to the album of the first place.
  Game.PlayerName = "Ann";
  game.StartNewGame();
  game.SaveGame(1);
  // The same settings, now naming player 1, whose save was just written to slot 1.
  WriteDisk("data/settings.dat", "0\r\n0\r\nno\r\n1\r\n");

  int albumVisits = 0;
  auto album = [](HeadlessBackend& b) { return LooksLikeAlbum(b.lastFrame); };
  EXPECT_EQ(PlayWholeGame({
                {Waiting, ClickPlayGame},
                {[&](HeadlessBackend& b) { return album(b) && Waiting(b); },
                 [&](HeadlessBackend& b) {
                   ++albumVisits;
                   b.Click(kPhotoX[0] + 70, kPhotoY[0] + 60);
                 }},
                {[](HeadlessBackend&) { return Game.GameState == "playpicture"; },
                 [](HeadlessBackend&) {}},
                {album,
                 [&](HeadlessBackend& b) {
                   ++albumVisits;
                   if (Waiting(b)) ClickSaveExit(b);
                 },
                 PressEsc},  // backs out of the picture
                {[&](HeadlessBackend& b) { return !album(b) && Waiting(b); }, ClickExit},
            }),
            0);
  EXPECT_EQ(stepsTaken, 5u);
  EXPECT_EQ(albumVisits, 2);
  EXPECT_EQ(Game.CurrentPicture, 0);
  EXPECT_EQ(Game.GameState, "exit");
  EXPECT_EQ(SaveLine(1, 2), "1");  // place 1
  EXPECT_EQ(SaveLine(1, 7), "Ann");
}

TEST_F(AlbumGameTest, AFirstStartGoesThroughTheNewPlayerIntoTheAlbum) {
  auto album = [](HeadlessBackend& b) { return LooksLikeAlbum(b.lastFrame); };
  EXPECT_EQ(PlayWholeGame({
                {Waiting, ClickPlayGame},
                {OnPlayGameScreen, [](HeadlessBackend&) {}},  // the name entry is open
                TypingName("Ann", {[&](HeadlessBackend& b) {
                                     return NameTyped() && album(b) && Waiting(b);
                                   },
                                   PressEsc}),
                {[&](HeadlessBackend& b) { return !album(b) && Waiting(b); }, PressEsc},
            }),
            0);
  EXPECT_EQ(stepsTaken, 4u);
  EXPECT_EQ(Shell.CurrentPlayer, 1);
  // Choosing the new player writes slot 1 into the settings, and the zero volumes read from the
  // file are written back unchanged.
  EXPECT_EQ(DiskBytes("data/settings.dat"), "0\r\n0\r\nno\r\n1\r\n");
  EXPECT_EQ(SaveLine(1, 7), "Ann");
  EXPECT_EQ(SaveLine(1, 2), "1");
  EXPECT_EQ(SaveLine(1, 4), "200");
}

TEST_F(AlbumGameTest, ContinuingAFinishedGameStartsTheAdventureAnew) {
  game.StartNewGame();
  // Every photo solved, place 21 and no pictures left: a finished adventure, saved to slot 1.
  for (int i = 0; i < PictureCount; ++i) Game.ItemsLeft[i] = 0;
  Game.Place = 21;
  Game.PicturesLeft = 0;
  Game.TimeLeft = 0;
  Game.Score = 98000;
  Game.PlayingTime = 7200;
  Game.PlayerName = "Ann";
  game.SaveGame(1);
  WriteDisk("data/settings.dat", "0\r\n0\r\nno\r\n1\r\n");

  auto album = [](HeadlessBackend& b) { return LooksLikeAlbum(b.lastFrame); };
  EXPECT_EQ(PlayWholeGame({
                {Waiting, ClickPlayGame},
                {[&](HeadlessBackend& b) { return album(b) && Waiting(b); },
                 [](HeadlessBackend& b) {
                   EXPECT_EQ(Game.Place, 1);
                   ClickSaveExit(b);
                 },
                 [&](HeadlessBackend& b) {
                   if (!album(b)) ClickContinueGame(b);  // once the prompt is up
                 }},
                {[&](HeadlessBackend& b) { return !album(b) && Waiting(b); },
                 [](HeadlessBackend& b) { b.RequestQuit(); }},
            }),
            0);
  EXPECT_EQ(stepsTaken, 3u);
  EXPECT_EQ(SaveLine(1, 1), "0");
  EXPECT_EQ(SaveLine(1, 2), "1");
  EXPECT_EQ(SaveLine(1, 4), "200");
  EXPECT_EQ(SaveLine(1, 7), "Ann");
}

TEST_F(AlbumGameTest, WithSixPlayersAndNoneChosenTheOnePickedContinuesTheirOwnGame) {
  // Six saves beside a settings file that names no player: the menu cannot make a new player,
  // so the one picked there plays on from their own save, which is never replaced.
  std::vector<std::string> before;
  // Player A in slot 1 is at place 3 with 1000 points; every other slot is at place 1 with 1000 ×
  // its slot number.
  for (int slot = 1; slot <= PlayerSlotCount; ++slot) {
    game.StartNewGame();
    Game.PlayerName = std::string(1, char('A' + slot - 1));
    Game.Place = slot == 1 ? 3 : 1;
    Game.Score = 1000 * slot;
    Game.TimeLeft = 777;
    Game.ItemsLeft[20] = 0;
    game.SaveGame(slot);
    before.push_back(DiskBytes(SaveGamePath(slot)));
  }

  int32_t placeInAlbum = 0;
  auto album = [](HeadlessBackend& b) { return LooksLikeAlbum(b.lastFrame); };
  EXPECT_EQ(PlayWholeGame({
                {Waiting, ClickPlayGame},
                {[&](HeadlessBackend& b) { return album(b) && Waiting(b); },
                 [&](HeadlessBackend& b) {
                   placeInAlbum = Game.Place;
                   ClickSaveExit(b);
                 },
                 [](HeadlessBackend& b) {
                   // Until a player is chosen, the click picks the first row; once one is chosen,
                   // it continues the game.
                   if (Shell.CurrentPlayer == 0) b.Click(200, 545);  // SELECT, on the first row
                   else ClickContinueGame(b);
                 }},
                {[&](HeadlessBackend& b) { return !album(b) && Waiting(b); }, PressEsc},
            }),
            0);
  EXPECT_EQ(stepsTaken, 3u);
  EXPECT_EQ(placeInAlbum, 3);
  EXPECT_EQ(DiskBytes("data/settings.dat"), "0\r\n0\r\nno\r\n1\r\n");
  EXPECT_EQ(SaveLine(1, 1), "1000");
  EXPECT_EQ(SaveLine(1, 2), "3");
  EXPECT_EQ(SaveLine(1, 7), "A");
  // Every other slot must still hold exactly the bytes it was saved with.
  for (int slot = 2; slot <= PlayerSlotCount; ++slot)
    EXPECT_EQ(DiskBytes(SaveGamePath(slot)), before[size_t(slot - 1)]) << slot;
}

TEST_F(AlbumGameTest, ThePromptClicksThenStartsAnewOrGoesOnWithTheSave) {
  struct Case {
    int buttonY;  // NEW GAME or CONTINUE GAME
    bool story;   // the intro and the first map come before the album
    int32_t place, score;
  };
  // NEW GAME at y 330 starts place 1 with no score; CONTINUE GAME at y 230 resumes place 3 with
  // 1000 points.
  for (Case c : {Case{330, true, 1, 0}, Case{230, false, 3, 1000}}) {
    SCOPED_TRACE(c.buttonY);
    game.StartNewGame();
    Game.PlayerName = "Ann";
    Game.Place = 3;
    Game.Score = 1000;
    Game.TimeLeft = 777;
    game.SaveGame(1);
    WriteDisk("data/settings.dat", "0\r\n0\r\nno\r\n1\r\n");

    int afterAnswer = 0, framesBeforeAlbum = -1;
    bool klickAfterPrompt = false;
    int32_t placeInAlbum = 0, scoreInAlbum = -1;
    auto album = [](HeadlessBackend& b) { return LooksLikeAlbum(b.lastFrame); };
    EXPECT_EQ(
        PlayWholeGame({
            {Waiting, ClickPlayGame},
            // The prompt stands on the plain background; the title's last frame comes first.
            {[](HeadlessBackend& b) {
               // A corner pixel matching the background image, compared with alpha ignored,
               // identifies the prompt.
               return (At(b.lastFrame, 5, 5) & 0xFFFFFFu) ==
                      (Shell.BackgroundImage->Pixels()[5 * plat::kFrameWidth + 5] & 0xFFFFFFu);
             },
             [&](HeadlessBackend& b) { b.Click(400, c.buttonY); }},
            {[&](HeadlessBackend& b) {
               ++afterAnswer;
               // The prompt's last frame, then the sound, then what follows it.
               if (afterAnswer == 1) plat::StopChannel(Game.Channels[kFxKlick]);
               if (afterAnswer == 2)
                 klickAfterPrompt = plat::ChannelPlaying(Game.Channels[kFxKlick]);
               return album(b) && Waiting(b);
             },
             [&](HeadlessBackend& b) {
               // The frames counted after the answer, less the prompt's last frame and the album
               // frame itself.
               framesBeforeAlbum = afterAnswer - 2;
               placeInAlbum = Game.Place;
               scoreInAlbum = Game.Score;
               ClickSaveExit(b);
             },
             [](HeadlessBackend& b) { b.Click(10, 10); }},  // passes the story's waits
            {[&](HeadlessBackend& b) { return !album(b) && Waiting(b); }, PressEsc},
        }),
        0);
    EXPECT_EQ(stepsTaken, 4u);
    EXPECT_TRUE(klickAfterPrompt);
    EXPECT_EQ(placeInAlbum, c.place);
    EXPECT_EQ(scoreInAlbum, c.score);
    if (c.story) EXPECT_EQ(framesBeforeAlbum, 6);  // four intro frames, two map screens
    else EXPECT_EQ(framesBeforeAlbum, 0);
  }
}
