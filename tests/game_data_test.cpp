// The item and map tables, the story texts and the effect sounds.
#include <gtest/gtest.h>

#include <algorithm>

#include "game_fixture.h"
#include "platform/canvas.h"

class GameDataTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    game.LoadGameData();
  }
};

TEST_F(GameDataTest, TheItemTableHoldsTheGivenRows) {
  struct Row {
    int picture;
    int rect[5][4];  // x1, x2, y1, y2 per item
  };
  const Row rows[] = {
      {0, {{290, 325, 10, 30}, {25, 50, 75, 125}, {250, 280, 200, 225}, {160, 225, 205, 240},
           {65, 100, 15, 45}}},
      {1, {{50, 70, 35, 70}, {305, 330, 205, 240}, {285, 315, 85, 110}, {190, 215, 150, 180},
           {30, 50, 100, 120}}},
      {3, {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
      {198, {{180, 195, 275, 310}, {170, 180, 145, 155}, {220, 235, 35, 55}, {260, 275, 175, 190},
             {15, 30, 140, 160}}},
      {199, {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
  };
  for (const Row& r : rows)
    for (int j = 0; j < 5; ++j) {
      EXPECT_EQ(Game.ItemX1[r.picture][j], r.rect[j][0]) << r.picture << "/" << j;
      EXPECT_EQ(Game.ItemX2[r.picture][j], r.rect[j][1]) << r.picture << "/" << j;
      EXPECT_EQ(Game.ItemY1[r.picture][j], r.rect[j][2]) << r.picture << "/" << j;
      EXPECT_EQ(Game.ItemY2[r.picture][j], r.rect[j][3]) << r.picture << "/" << j;
    }
}

TEST_F(GameDataTest, EveryMistakesItemIsARealRectangleAndPiecesPicturesAreEmpty) {
  for (int i = 0; i < PictureCount; ++i)
    for (int j = 0; j < 5; ++j) {
      if (i % 4 == 3) {
        EXPECT_EQ(Game.ItemX1[i][j] | Game.ItemX2[i][j] | Game.ItemY1[i][j] | Game.ItemY2[i][j], 0)
            << i;
      } else {
        EXPECT_LT(Game.ItemX1[i][j], Game.ItemX2[i][j]) << i << "/" << j;
        EXPECT_LT(Game.ItemY1[i][j], Game.ItemY2[i][j]) << i << "/" << j;
        EXPECT_LE(Game.ItemX2[i][j], 370) << i << "/" << j;
        EXPECT_LE(Game.ItemY2[i][j], 320) << i << "/" << j;
      }
    }
}

TEST_F(GameDataTest, TheMapTableHoldsTheGivenRecords) {
  struct Rec {
    int r, x1, y1, x2, y2;
  };
  for (Rec k : {Rec{0, 166, 544, 186, 558}, Rec{1, 138, 540, 159, 555}, Rec{2, 111, 533, 132, 550},
                Rec{3, 91, 514, 109, 535}, Rec{4, 58, 402, 179, 513}, Rec{5, 182, 439, 202, 452},
                Rec{9, 181, 350, 270, 416}, Rec{94, 444, 383, 527, 473}}) {
    EXPECT_EQ(Game.MapX1[k.r], k.x1) << k.r;
    EXPECT_EQ(Game.MapY1[k.r], k.y1) << k.r;
    EXPECT_EQ(Game.MapX2[k.r], k.x2) << k.r;
    EXPECT_EQ(Game.MapY2[k.r], k.y2) << k.r;
  }
  for (int r = 0; r < MapRecordCount; ++r) {
    EXPECT_LT(Game.MapX1[r], Game.MapX2[r]) << r;
    EXPECT_LT(Game.MapY1[r], Game.MapY2[r]) << r;
  }
}

TEST_F(GameDataTest, TheStoryTextsAreThoseOfThePlaces) {
  EXPECT_EQ(Game.PlaceNames[0], "YOUR ATTIC");
  EXPECT_EQ(Game.PlaceNames[19], "THE BASEMENT");
  EXPECT_EQ(Game.ClueText[0], "CAN YOU REMEMBER OUR FAVOURITE PLACE IN THE PARK? ");
  EXPECT_EQ(Game.ClueText[19], "ACTIVATE THE MACHINE WITH THE CODE 480-375-904-857");
  EXPECT_EQ(Game.ReplyText[2], "That was the place he used to sit and relax.");
  EXPECT_EQ(Game.FoundText[18], "Wow, really, there's the portal! And an envelope.");
  EXPECT_EQ(Game.ReplyText[19], "");
  EXPECT_EQ(Game.FoundText[19], "");
  for (int p = 0; p < PlaceCount; ++p) {
    EXPECT_EQ(Game.ClueText[p].size(), 50u) << p + 1;
    if (p < PlaceCount - 1) {
      EXPECT_FALSE(Game.ReplyText[p].empty()) << p + 1;
      EXPECT_FALSE(Game.FoundText[p].empty()) << p + 1;
    }
  }
  // The clues that end in a space keep it.
  for (int p : {1, 5, 14, 15, 17}) EXPECT_EQ(Game.ClueText[p - 1].back(), ' ') << p;
}

TEST_F(GameDataTest, EachEffectHasItsOwnChannelAtTheEffectsVolume) {
  Shell.FxVolume = 0;
  game.LoadSoundEffects();
  for (int k = 0; k < ChannelCount; ++k) {
    ASSERT_NE(Game.Sounds[k], nullptr) << k;
    ASSERT_NE(Game.Channels[k], nullptr) << k;
    for (int other = 0; other < k; ++other) EXPECT_NE(Game.Channels[k], Game.Channels[other]);
  }
  EXPECT_EQ(plat::SoundChannels(*Game.Sounds[kFxStep]), 2);
  EXPECT_EQ(plat::SoundChannels(*Game.Sounds[kFxKlick]), 1);
  // At volume 0 an effect plays and is not heard.
  PlayEffect(kFxRight);
  EXPECT_TRUE(plat::ChannelPlaying(Game.Channels[kFxRight]));
  std::vector<int16_t> mix(2 * 4410);
  plat::MixAudio(mix.data(), 4410);
  for (int16_t s : mix) ASSERT_EQ(s, 0);
}

TEST_F(GameDataTest, AnEffectRestartsInsteadOfOverlappingAndOthersMixIn) {
  Shell.FxVolume = 10;
  game.LoadSoundEffects();
  PlayEffect(kFxKlick);
  std::vector<int16_t> first(2 * 2000), again(2 * 2000);
  plat::MixAudio(first.data(), 2000);
  PlayEffect(kFxKlick);  // from the beginning, alone
  plat::MixAudio(again.data(), 2000);
  EXPECT_EQ(first, again);
  PlayEffect(kFxKlick);
  PlayEffect(kFxRight);
  std::vector<int16_t> both(2 * 2000);
  plat::MixAudio(both.data(), 2000);
  EXPECT_NE(both, first);
  EXPECT_TRUE(plat::ChannelPlaying(Game.Channels[kFxKlick]));
  EXPECT_TRUE(plat::ChannelPlaying(Game.Channels[kFxRight]));
}

// Every story line, place name and label must fit where the game draws it in the game's font:
// a wide face cut the longest lines off at the frame's edges.
TEST_F(GameDataTest, EveryTextFitsWhereItIsDrawn) {
  OpenGameWindow();
  struct Line {
    Text text;
    float size;
    int room;  // pixels available
  };
  std::vector<Line> lines;
  for (int p = 0; p < PlaceCount; ++p) {
    lines.push_back({"CLUE: " + Game.ClueText[p], 24, 800});
    lines.push_back({Game.ReplyText[p], 24, 800});
    lines.push_back({Game.FoundText[p], 32, 800});
    lines.push_back({Game.PlaceNames[p], 32, 200});  // the album starts it at x 600
  }
  for (const char* t : {"In the darkest corner of your attic,", "you've found an old envelope.",
                        "Upon opening it, a message", "from your lost uncle reveals itself:",
                        "... so you type in the code", "and see what happens ...",
                        "The machine works!", "Slowly you walk into the portal ...",
                        "You disappeared in time ...", "Will you meet your uncle?",
                        "Watch out for Part 2 of this adventure!",
                        "Your total playing time: 99:59:59.", "Can you do it in less time?"})
    lines.push_back({t, 48, 800});
  lines.push_back({"At the back of the letter is a map ...", 32, 800});
  lines.push_back(
      {"You are at your attic. Now find the first clue to find out where to go next.", 24, 800});
  // Button labels inside their buttons.
  lines.push_back({"HIGHSCORES", 32, 160});
  lines.push_back({"SAVE+EXIT", 32, 160});
  lines.push_back({"OTHER PICTURE", 32, 210});
  lines.push_back({"PLAY GAME", 48, 200});
  lines.push_back({"CONTINUE GAME", 48, 300});

  // The inked columns of the text drawn from the frame's left edge; a text cut off at the
  // right edge inks the last column.
  for (const Line& l : lines) {
    if (l.text.empty()) continue;  // the last place has no reply or arrival text
    plat::SetBlend(plat::kBlendAlpha);
    plat::Cls();
    shell.DrawTextScaled("0", 0, 0, l.text, l.size, 255, 255, 255, 0, 0, 0, 0);
    const uint32_t* px = plat::FramePixels();
    int first = plat::kFrameWidth, last = -1;
    for (int y = 0; y < plat::kFrameHeight; ++y)
      for (int x = 0; x < plat::kFrameWidth; ++x)
        if ((px[y * plat::kFrameWidth + x] & 0xFFFFFFu) != 0) {
          first = std::min(first, x);
          last = std::max(last, x);
        }
    ASSERT_GE(last, 0) << l.text;
    EXPECT_LT(last, plat::kFrameWidth - 1) << '"' << l.text << "\" is cut off";
    EXPECT_LE(last - first + 1, l.room) << '"' << l.text << "\" at " << l.size;
  }
}
