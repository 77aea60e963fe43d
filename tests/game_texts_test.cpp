// Every text the game draws, at its own size, colours and outline width, drawn by both routes
// of the renderer: the story sequences, the map between every two places, the completion of
// every place, the album, pictures in both modes, the title, the options, the highscores and
// the name prompts. The fixture compares every frame byte for byte.
#include <gtest/gtest.h>

#include <iostream>
#include <set>
#include <string>

#include "game/picture_puzzle.h"
#include "game_fixture.h"
#include "platform/canvas.h"

namespace {

class GameTextsTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    shell.LoadButtons();
    OpenGameWindow();
    game.LoadGameData();
    game.LoadSoundEffects();
    hb.onPresent = [this](plat::HeadlessBackend& b) {
      const plat::DrawList& l = plat::LastFrameDraws();
      for (const plat::DrawCall& c : l.calls) {
        if (c.setup.kind == plat::kDrawTextOutline) outlined.insert(l.TextOf(c));
        if (c.setup.kind == plat::kDrawText) filled.insert(l.TextOf(c));
      }
      if (act) act(b, ++frame);
    };
  }

  void Run(const std::function<void()>& screen,
           std::function<void(plat::HeadlessBackend&, int)> script = nullptr) {
    frame = 0;
    act = std::move(script);
    screen();
    act = nullptr;
  }

  std::set<Text> outlined, filled;
  std::function<void(plat::HeadlessBackend&, int)> act;
  int frame = 0;
};

TEST_F(GameTextsTest, EveryTextTheGameDrawsIsTheSameByBothRoutes) {
  // The story around the adventure.
  game.StartNewGame();
  Game.PlayingTime = 3725;
  Run([&] { game.ShowIntro(); });
  Run([&] { game.ShowEnding(); });
  // The first look at the map, and the last clue's walk.
  Game.Place = 1;
  Run([&] { game.ShowMapTravel(); });
  Game.Place = 21;
  Run([&] { game.ShowMapTravel(); });
  // Every place completed, with and without hints left; each walks to the next place.
  for (int place = 1; place <= PlaceCount; ++place) {
    game.StartNewGame();
    Game.Place = place;
    Game.HintsLeft = place % 2;
    for (int i = 0; i < 10; ++i) Game.ItemsLeft[size_t((place - 1) * 10 + i)] = 0;
    Run([&] { game.RunAlbumScreen(); });
  }
  // The album while photos are left, two of them solved; left with Esc.
  game.StartNewGame();
  Game.ItemsLeft[0] = Game.ItemsLeft[1] = 0;
  Run([&] { game.RunAlbumScreen(); },
      [](plat::HeadlessBackend& b, int n) { if (n == 3) b.PressKey(plat::kKeyEscape); });
  // A mistakes picture whose time runs out, and a pieces picture solved.
  // (The album opens a picture with this state; the picture runs until it changes.)
  game.StartNewGame();
  Game.GameState = "playpicture";
  Game.CurrentPicture = 0;
  Game.TimeLeft = 1;
  Run([&] { game.PlayPicture(); });
  EXPECT_EQ(Game.GameState, "gameover");
  game.StartNewGame();
  Game.GameState = "playpicture";
  Game.Place = 7;
  Game.TimeLeft = 1000;
  Game.CurrentPicture = 63;
  ASSERT_TRUE(IsPiecesPicture(Game.CurrentPicture));
  Run([&] { game.PlayPicture(); },
      [this](plat::HeadlessBackend& b, int n) {
        if (n == 2) b.Click(165, 570);  // a hint
        if (n >= 3 && n <= 7) ClickZone(b, n - 3);
      });
  EXPECT_EQ(Game.GameState, "finished");
  // The title with a player, the pointer on the change line, then Esc.
  game.StartNewGame();
  Game.PlayerName = "Kim";
  Game.Score = 1275;
  game.SaveGame(1);
  Shell.CurrentPlayer = 1;
  Run([&] { game.RunTitleScreen(); }, [](plat::HeadlessBackend& b, int n) {
    if (n == 1) b.MoveMouse(400, 90);
    if (n == 3) b.PressKey(plat::kKeyEscape);
  });
  // The side screens and the prompts.
  Run([&] { game.RunOptionsScreen(); },
      [](plat::HeadlessBackend& b, int n) { if (n == 2) b.Click(675, 540); });
  Run([&] { game.ShowHighscores(); },
      [](plat::HeadlessBackend& b, int) { b.Click(400, 300); });  // held until a click
  Run([&] { shell.EnterPlayerName("Ki"); }, [](plat::HeadlessBackend& b, int n) {
    if (n == 1) b.TypeText("m");
    if (n == 3) b.PressKey(plat::kKeyEnter);
  });
  Run([&] { shell.AskNewOrContinue(); },
      [](plat::HeadlessBackend& b, int n) { if (n == 2) b.Click(400, 230); });

  // Each story text was drawn, outlined as the game outlines it (the last clue has no reply
  // and no arrival: it leads to the ending).
  for (int i = 0; i < PlaceCount; ++i) {
    EXPECT_EQ(outlined.count(Game.PlaceNames[size_t(i)]), 1u) << Game.PlaceNames[size_t(i)];
    EXPECT_EQ(outlined.count("CLUE: " + Game.ClueText[size_t(i)]), 1u) << i;
    if (i == PlaceCount - 1) continue;
    EXPECT_EQ(outlined.count(Game.ReplyText[size_t(i)]), 1u) << i;
    EXPECT_EQ(outlined.count(Game.FoundText[size_t(i)]), 1u) << i;
  }
  for (const char* text : {"SELECT A PHOTO", "ALL CLUES FOUND", "HINT-BONUS", "NO HINT-BONUS",
                           "TIME-BONUS", "TIME UP", "SAVING PROGRESS", "PICTURE SOLVED",
                           "Welcome Kim!"})
    EXPECT_EQ(outlined.count(text), 1u) << text;
  const plat::RouteCheck& check = plat::RouteCheckResult();
  EXPECT_GT(check.frames, 100);  // the routes were really compared
  EXPECT_EQ(check.pixelsDiffering, 0);
  EXPECT_GT(check.areasTaken, 100);  // and the areas sent checked
  EXPECT_EQ(check.pixelsChangedOutside, 0);
  std::cout << "[ texts    ] " << outlined.size() << " outlined and " << filled.size()
            << " other texts over " << check.frames << " frames, "
            << (check.pixelsDiffering == 0 ? "every frame the same by both routes"
                                           : "frames differing")
            << std::endl;
}

}  // namespace
