// The item and map tables, the story texts and the effect sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "game_fixture.h"
#include "platform/canvas.h"

class GameDataTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // LoadGameData has to run after GameTest::SetUp, because that setup replaces Game with a fresh
    // GameData{} and rebuilds its tables, which would wipe any data loaded earlier.
    game.LoadGameData();
  }
};

// Spot-checks the item rectangles of five pictures against fixed values. Pictures 3 and 199 are
// all zero because every index with i % 4 == 3 is expected to be empty, as the next test requires.
TEST_F(GameDataTest, TheItemTableHoldsTheGivenRows) {
  struct Row {
    int picture;
    // The order here is x1, x2, y1, y2, not the map table's x1, y1, x2, y2, so a row has to be
    // copied with its columns in this order.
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
      // Each failure message carries the picture and item as "picture/item", for example "198/2",
      // so a wrong cell can be found in the table.
      EXPECT_EQ(Game.ItemX1[r.picture][j], r.rect[j][0]) << r.picture << "/" << j;
      EXPECT_EQ(Game.ItemX2[r.picture][j], r.rect[j][1]) << r.picture << "/" << j;
      EXPECT_EQ(Game.ItemY1[r.picture][j], r.rect[j][2]) << r.picture << "/" << j;
      EXPECT_EQ(Game.ItemY2[r.picture][j], r.rect[j][3]) << r.picture << "/" << j;
    }
}

// Indices 3, 7, …, 199 must have all four coordinates zero. Every other picture's five items need
// strictly ordered corners inside 370 by 320. For example, picture 198 (198 % 4 == 2), item 0,
// passes: 180 < 195, 275 < 310, 195 ≤ 370, 310 ≤ 320.
TEST_F(GameDataTest, EveryMistakesItemIsARealRectangleAndPiecesPicturesAreEmpty) {
  for (int i = 0; i < PictureCount; ++i)
    for (int j = 0; j < 5; ++j) {
      if (i % 4 == 3) {
        // The bitwise OR of the four values is zero only when each of them is zero, so one check
        // covers all four coordinates.
        EXPECT_EQ(Game.ItemX1[i][j] | Game.ItemX2[i][j] | Game.ItemY1[i][j] | Game.ItemY2[i][j], 0)
            << i;
      } else {
        EXPECT_LT(Game.ItemX1[i][j], Game.ItemX2[i][j]) << i << "/" << j;
        EXPECT_LT(Game.ItemY1[i][j], Game.ItemY2[i][j]) << i << "/" << j;
        // The bounds are inclusive, so an item may end exactly at x 370 or y 320.
        EXPECT_LE(Game.ItemX2[i][j], 370) << i << "/" << j;
        EXPECT_LE(Game.ItemY2[i][j], 320) << i << "/" << j;
      }
    }
}

TEST_F(GameDataTest, TheMapTableHoldsTheGivenRecords) {
  struct Rec {
    int r, x1, y1, x2, y2;
  };
  // Each record is listed as r, x1, y1, x2, y2. Record 4, for example, is the rectangle from (58,
  // 402) to (179, 513).
  for (Rec k : {Rec{0, 166, 544, 186, 558}, Rec{1, 138, 540, 159, 555}, Rec{2, 111, 533, 132, 550},
                Rec{3, 91, 514, 109, 535}, Rec{4, 58, 402, 179, 513}, Rec{5, 182, 439, 202, 452},
                Rec{9, 181, 350, 270, 416}, Rec{94, 444, 383, 527, 473}}) {
    EXPECT_EQ(Game.MapX1[k.r], k.x1) << k.r;
    EXPECT_EQ(Game.MapY1[k.r], k.y1) << k.r;
    EXPECT_EQ(Game.MapX2[k.r], k.x2) << k.r;
    EXPECT_EQ(Game.MapY2[k.r], k.y2) << k.r;
  }
  // Every record, not just the spot-checked ones, must enclose some area. A record whose corners
  // share an x or a y fails here.
  for (int r = 0; r < MapRecordCount; ++r) {
    EXPECT_LT(Game.MapX1[r], Game.MapX2[r]) << r;
    EXPECT_LT(Game.MapY1[r], Game.MapY2[r]) << r;
  }
}

TEST_F(GameDataTest, TheStoryTextsAreThoseOfThePlaces) {
  struct Place {
    const char* name;
    // Trailing blanks count: every clue must be exactly 50 characters long.
    const char* clue;   // ten pictures of five letters, trailing blanks included
    const char* reply;  // empty for the last place: nothing follows it
    const char* found;
  };
  // The array is sized PlaceCount, so listing more places than that does not compile.
  const Place places[PlaceCount] = {
      {"YOUR ATTIC", "CAN YOU REMEMBER OUR FAVOURITE PLACE IN THE PARK? ",
       "Of course I remember that place! Let's go!",
       "Under that bench you find another envelope ..."},
      {"IN THE PARK", "THE LIBRARY, FIND THE BOOK I USED TO READ FOR YOU.",
       "Oh yes, I remember that old book very well.",
       "Inside the book there's another envelope ..."},
      {"LIBRARY", "CHECK TOM'S TAVERN, GUESTROOM BEHIND THE PAINTING.",
       "That was the place he used to sit and relax.",
       "At the back of that old paining: The next envelope ..."},
      {"TOM'S TAVERN", "THE OLD MUSEUM'S MAIN ROOM AT YOUR FAVOURITE SPOT.",
       "Yes, I liked that statue very much. See if it's still there.",
       "Only the base of the statue is left. And there's the envelope ..."},
      {"MUSEUM", "WE HAD SO MUCH FUN AT THE MOVIES. GO CHECK THERE. ",
       "Yes, that old theatre we used to go. Let's go.",
       "Inside the ticket-counter is another envelope ..."},
      {"THEATRE", "ABYSS MOTEL, ROOM 261 UNDER THE LOOSE FLOOR-PANEL.",
       "How scary that place is! But ok, let's find it.",
       "Right, just under that panel is the next envelope ..."},
      {"ABYSS MOTEL", "GO TO THE CITY'S CEMETRY AND FIND GRANDMA'S GRAVE.",
       "Man, I haven't been here since ages. On my way.",
       "How long must that envelope been lying here?"},
      {"CITY CEMETRY", "REMEMBER THE CHURCH THAT ALWAYS USED TO SCARE YOU?",
       "Oh yes, and it still does. Don't want to go there, but ...",
       "The priest gave me the next envelope ..."},
      {"SCARY CHURCH", "THE HARBOUR IS A FOGGY PLACE. GO CHECK THE SHEILA.",
       "So, on to the harbour. SHEILA is an old ship there.",
       "The captain handed me the next envelope ..."},
      {"FOGGY HARBOUR", "FIND THE CLUE IN THAT SPOOKY OLD HOUSE BY THE SEA.",
       "That house used to scare me a lot. Let's see ...",
       "Just inside the house waits the next envelope."},
      {"SPOOKY HOUSE", "NOW MOVE AHEAD THROUGH THE FOREST. UNDER THE TREE.",
       "Oh, I do remember the tree we always climbed.",
       "And right at the bottom is an envelope. Strange."},
      {"DARK FOREST", "MAKE YOUR WAY TO THE SWAMP, UNDER THAT OLD BRIDGE.",
       "That swamp has only one bridge, see if I can find it.",
       "Right, just under the bridge is the next envelope."},
      {"SWAMP", "ARRIVE AT LOST CITY. GO CHECK THE PRISON CELL 612.",
       "That city is long lost. Used to be uncle's home.",
       "In cell 612 lies another envelope for me ..."},
      {"LOST PRISON", "THERE'S THAT OLD CHINESE RESTAURANT IN LOST CITY. ",
       "The Golden Dragon was one of the best, but long closed.",
       "Just inside on a table is another envelope ..."},
      {"RESTAURANT", "JUST OUTSIDE LOST CITY IS THAT CREEPY OLD CAVERN. ",
       "Uh, I've never been there. Mom wouldn't allow.",
       "Man, that cave is huge. But still, here's the envelope."},
      {"LOST CAVE", "GO BACK TO LOST CITY, WHERE THE BARBER USED TO BE.",
       "Uncle took me there once when I was a child.",
       "Just on that old barber's chair is another envelope."},
      {"BARBER'S PLACE", "IN THE CENTER OF LOST CITY, THE ABANDONED SCHOOL. ",
       "Good luck I never had to go to THAT school.",
       "In the abandoned classroom is another envelope."},
      {"LOST SCHOOL", "NOW GO TO MY OLD MANSION AND CHECK IN THE KITCHEN.",
       "Oh yes, uncle used to live here. Let's see.",
       "In the kitchen under the window, there the envelope."},
      {"THE KITCHEN", "IN THE BASEMENT THERE'S A SECRET ROOM IN THE BACK.",
       "Let's check. I'll have to remove that garbage first.",
       "Wow, really, there's the portal! And an envelope."},
      {"THE BASEMENT", "ACTIVATE THE MACHINE WITH THE CODE 480-375-904-857",
       "", ""},
  };
  // These assertions stop the test before the loop below can index past the end of a shorter
  // table.
  ASSERT_EQ(Game.PlaceNames.size(), size_t(PlaceCount));
  ASSERT_EQ(Game.ClueText.size(), size_t(PlaceCount));
  ASSERT_EQ(Game.ReplyText.size(), size_t(PlaceCount));
  ASSERT_EQ(Game.FoundText.size(), size_t(PlaceCount));
  for (int p = 0; p < PlaceCount; ++p) {
    // Messages count places from 1, so "place 1" is the attic.
    EXPECT_EQ(Game.PlaceNames[p], places[p].name) << "place " << p + 1;
    EXPECT_EQ(Game.ClueText[p], places[p].clue) << "place " << p + 1;
    EXPECT_EQ(Game.ReplyText[p], places[p].reply) << "place " << p + 1;
    EXPECT_EQ(Game.FoundText[p], places[p].found) << "place " << p + 1;
    // The clues for places 1, 5, 14, 15 and 17 keep a trailing blank. For place 1, the last
    // non-blank character sits at index 48 and index 49 is a space, which gives the length of 50.
    EXPECT_EQ(Game.ClueText[p].size(), 50u) << p + 1;
  }
  // The clues that end in a space keep it.
  for (int p : {1, 5, 14, 15, 17}) EXPECT_EQ(Game.ClueText[p - 1].find_last_not_of(' '), 48u) << p;
}

// Effects loaded at volume 0 must still get a sound and a channel each. The inner loop compares
// each channel with every earlier one, so no two effects share a channel.
TEST_F(GameDataTest, EachEffectHasItsOwnChannelAtTheEffectsVolume) {
  Shell.FxVolume = 0;
  game.LoadSoundEffects();
  for (int k = 0; k < ChannelCount; ++k) {
    ASSERT_NE(Game.Sounds[k], nullptr) << k;
    ASSERT_NE(Game.Channels[k], nullptr) << k;
    for (int other = 0; other < k; ++other) EXPECT_NE(Game.Channels[k], Game.Channels[other]);
  }
  // The step sound is stereo and the click sound is mono; the mix has to handle both.
  EXPECT_EQ(plat::SoundChannels(*Game.Sounds[kFxStep]), 2);
  EXPECT_EQ(plat::SoundChannels(*Game.Sounds[kFxKlick]), 1);
  // At volume 0 an effect plays and is not heard.
  PlayEffect(kFxRight);
  // The channel reports playing even at volume 0: the volume scales the sound rather than skipping
  // it.
  EXPECT_TRUE(plat::ChannelPlaying(Game.Channels[kFxRight]));
  // MixAudio writes interleaved stereo, so 4410 frames fill 8820 samples, hence the factor of 2.
  std::vector<int16_t> mix(2 * 4410);
  plat::MixAudio(mix.data(), 4410);
  // ASSERT stops at the first non-zero sample instead of reporting thousands of them.
  for (int16_t s : mix) ASSERT_EQ(s, 0);
}

// Each effect sounds its own file, on its own channel only, scaled by FxVolume / 10: the mix
// of PlayEffect(k) is the file played alone at full level, times the volume.
TEST_F(GameDataTest, PlayEffectPlaysItsOwnSoundOnItsOwnChannelAtTheEffectsVolume) {
  struct Case {
    int effect;
    const char* file;
    float fxVolume;
  };
  const Case cases[] = {
      {kFxGameover, "incbin::data/sounds/gameover.ogg", 7},
      {kFxGeschafft, "incbin::data/sounds/geschafft.ogg", 3},
      {kFxKlick, "incbin::data/sounds/klick.ogg", 7},
      {kFxRight, "incbin::data/sounds/right.ogg", 5},
      {kFxWrong, "incbin::data/sounds/wrong.ogg", 7},
      {kFxSwitchpage, "incbin::data/sounds/switchpage.ogg", 1},
      {kFxTimewarning, "incbin::data/sounds/timewarning.ogg", 7},
      {kFxUsehint, "incbin::data/sounds/usehint.ogg", 9},
      {kFxStep, "incbin::data/sounds/step.ogg", 7},
      {kFxKlingel, "incbin::data/sounds/klingel.ogg", 4},
  };
  // The effects are loaded at 7 and each case then sets its own volume through ApplyEffectsVolume,
  // so this also checks that the volume can change after loading.
  Shell.FxVolume = 7;
  game.LoadSoundEffects();
  ASSERT_EQ(Game.Channels.size(), size_t(ChannelCount));
  for (const Case& c : cases) {
    plat::SoundPtr own = plat::LoadSound(c.file, false);
    ASSERT_NE(own, nullptr) << c.file;
    // The whole sound, plus a little silence after it.
    const int frames =
        int(plat::SoundFrames(*own) * plat::kMixRate / plat::SoundRate(*own)) + 1000;

    // Stopping every channel first keeps sound left over from the previous case out of this mix.
    plat::StopAllChannels();
    Shell.FxVolume = c.fxVolume;
    ApplyEffectsVolume();
    PlayEffect(c.effect);
    // Exactly one channel plays, and it is the one whose index is the effect's own number.
    for (int k = 0; k < ChannelCount; ++k)
      EXPECT_EQ(plat::ChannelPlaying(Game.Channels[k]), k == c.effect)
          << "effect " << c.effect << ", channel " << k;
    std::vector<int16_t> played(2 * size_t(frames));
    plat::MixAudio(played.data(), frames);

    plat::StopAllChannels();
    // A fresh channel at volume 1 gives the file's full-level mix. Because it covers the same
    // number of frames, its samples line up one for one with the played mix.
    plat::ChannelPtr reference = plat::AllocChannel();
    plat::SetChannelVolume(reference, 1);
    plat::PlaySound(own, reference);
    std::vector<int16_t> full(2 * size_t(frames));
    plat::MixAudio(full.data(), frames);
    // This leaves nothing playing into the next case.
    plat::StopAllChannels();

    int loudest = 0;
    for (int16_t s : full) loudest = std::max(loudest, std::abs(int(s)));
    // The tolerance is 1 per sample, so a nearly silent file would match at any volume. A peak
    // above 1000 makes a wrong scale show up.
    ASSERT_GT(loudest, 1000) << c.file << " is too quiet to tell volumes apart";
    // A case with fxVolume 5 gives 0.5: a full-level sample of 2000 must mix to 1000 ± 1.
    const float volume = c.fxVolume / 10;
    for (size_t i = 0; i < full.size(); ++i) {
      const float want = full[i] * volume;
      ASSERT_NEAR(played[i], want, 1.0f)
          << "effect " << c.effect << " at FxVolume " << c.fxVolume << ", sample " << i;
    }
  }
}

TEST_F(GameDataTest, AnEffectRestartsInsteadOfOverlappingAndOthersMixIn) {
  Shell.FxVolume = 10;
  game.LoadSoundEffects();
  // At volume 10 the effect plays at full level, so its mix is clearly non-zero.
  PlayEffect(kFxKlick);
  std::vector<int16_t> first(2 * 2000), again(2 * 2000);
  plat::MixAudio(first.data(), 2000);
  PlayEffect(kFxKlick);  // from the beginning, alone
  plat::MixAudio(again.data(), 2000);
  // Both buffers hold 2000 frames from the start of the sound. They are equal only if the second
  // PlayEffect restarted the click rather than continuing it or layering a second copy.
  EXPECT_EQ(first, again);
  PlayEffect(kFxKlick);
  PlayEffect(kFxRight);
  std::vector<int16_t> both(2 * 2000);
  plat::MixAudio(both.data(), 2000);
  // The click and the right sound sit on separate channels, so the mix of both differs from the
  // click alone and both channels report playing.
  EXPECT_NE(both, first);
  EXPECT_TRUE(plat::ChannelPlaying(Game.Channels[kFxKlick]));
  EXPECT_TRUE(plat::ChannelPlaying(Game.Channels[kFxRight]));
}

// Every story line, place name and label must fit where the game draws it in the game's font:
// a wide face cut the longest lines off at the frame's edges.
TEST_F(GameDataTest, EveryTextFitsWhereItIsDrawn) {
  // The window uses the game font, so the measured widths are the ones the game draws.
  OpenGameWindow();
  struct Line {
    Text text;
    float size;
    int room;  // pixels available
  };
  std::vector<Line> lines;
  for (int p = 0; p < PlaceCount; ++p) {
    // The clue is measured with its "CLUE: " prefix, exactly as it is drawn.
    lines.push_back({"CLUE: " + Game.ClueText[p], 24, 800});
    lines.push_back({Game.ReplyText[p], 24, 800});
    lines.push_back({Game.FoundText[p], 32, 800});
    // A place name has 200 pixels: from x 600 to the 800-pixel edge.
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
  // Each button label gets its button's width as its room.
  lines.push_back({"PLAY GAME", 48, 200});
  lines.push_back({"CONTINUE GAME", 48, 300});

  // The inked columns of the text drawn from the frame's left edge; a text cut off at the
  // right edge inks the last column.
  for (const Line& l : lines) {
    // Skipping empty texts also keeps the ASSERT_GE below from failing, since drawing nothing inks
    // no column.
    if (l.text.empty()) continue;  // the last place has no reply or arrival text
    plat::SetBlend(plat::kBlendAlpha);
    // Clearing the frame keeps the previous line's ink out of this measurement.
    plat::Cls();
    shell.DrawTextScaled("0", 0, 0, l.text, l.size, 255, 255, 255, 0, 0, 0, 0);
    const uint32_t* px = plat::FramePixels();
    // first starts past the right edge and last at -1, so any inked pixel moves both. If nothing
    // is drawn, last stays -1.
    int first = plat::kFrameWidth, last = -1;
    for (int y = 0; y < plat::kFrameHeight; ++y)
      for (int x = 0; x < plat::kFrameWidth; ++x)
        if ((px[y * plat::kFrameWidth + x] & 0xFFFFFFu) != 0) {
          first = std::min(first, x);
          last = std::max(last, x);
        }
    ASSERT_GE(last, 0) << l.text;
    // Ink in the last column means the text reached the frame's edge and may have been cut off
    // there.
    EXPECT_LT(last, plat::kFrameWidth - 1) << '"' << l.text << "\" is cut off";
    // The width is last - first + 1. Ink in columns 3 to 202, for example, is 200 pixels wide,
    // which still fits a room of 200.
    EXPECT_LE(last - first + 1, l.room) << '"' << l.text << "\" at " << l.size;
  }
}
