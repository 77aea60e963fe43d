/*
 * Holds the story text of every place and fills the shared Game tables from it and from two data
 * files. CreateGameTables sizes each table and resets the running state. PuzzleGame::LoadGameData
 * then writes item rectangles, story texts and map records into those tables by index, so it must
 * run after CreateGameTables. The map travel and picture screens read the tables later.
 */
#include "game/game.h"
#include "platform/files.h"

namespace {

// One row per place, in play order. Game place n (counted from 1) is row n-1, which is the index
// the picture screen uses for names and clues.
struct PlaceTexts {
  const char* name;
  const char* clue;   // exactly 50 characters: ten pictures of five letters
  const char* reply;  // the player's answer to the clue (places 1 to 19)
  const char* found;  // the line on arriving at the next place (places 1 to 19)
};

// Trailing spaces of the clues belong to them.
const PlaceTexts kPlaces[PlaceCount] = {
    {"YOUR ATTIC", "CAN YOU REMEMBER OUR FAVOURITE PLACE IN THE PARK? ", "Of course I remember that place! Let's go!", "Under that bench you find another envelope ..."},
    {"IN THE PARK", "THE LIBRARY, FIND THE BOOK I USED TO READ FOR YOU.", "Oh yes, I remember that old book very well.", "Inside the book there's another envelope ..."},
    {"LIBRARY", "CHECK TOM'S TAVERN, GUESTROOM BEHIND THE PAINTING.", "That was the place he used to sit and relax.", "At the back of that old paining: The next envelope ..."},
    {"TOM'S TAVERN", "THE OLD MUSEUM'S MAIN ROOM AT YOUR FAVOURITE SPOT.", "Yes, I liked that statue very much. See if it's still there.", "Only the base of the statue is left. And there's the envelope ..."},
    {"MUSEUM", "WE HAD SO MUCH FUN AT THE MOVIES. GO CHECK THERE. ", "Yes, that old theatre we used to go. Let's go.", "Inside the ticket-counter is another envelope ..."},
    {"THEATRE", "ABYSS MOTEL, ROOM 261 UNDER THE LOOSE FLOOR-PANEL.", "How scary that place is! But ok, let's find it.", "Right, just under that panel is the next envelope ..."},
    {"ABYSS MOTEL", "GO TO THE CITY'S CEMETRY AND FIND GRANDMA'S GRAVE.", "Man, I haven't been here since ages. On my way.", "How long must that envelope been lying here?"},
    {"CITY CEMETRY", "REMEMBER THE CHURCH THAT ALWAYS USED TO SCARE YOU?", "Oh yes, and it still does. Don't want to go there, but ...", "The priest gave me the next envelope ..."},
    {"SCARY CHURCH", "THE HARBOUR IS A FOGGY PLACE. GO CHECK THE SHEILA.", "So, on to the harbour. SHEILA is an old ship there.", "The captain handed me the next envelope ..."},
    {"FOGGY HARBOUR", "FIND THE CLUE IN THAT SPOOKY OLD HOUSE BY THE SEA.", "That house used to scare me a lot. Let's see ...", "Just inside the house waits the next envelope."},
    {"SPOOKY HOUSE", "NOW MOVE AHEAD THROUGH THE FOREST. UNDER THE TREE.", "Oh, I do remember the tree we always climbed.", "And right at the bottom is an envelope. Strange."},
    {"DARK FOREST", "MAKE YOUR WAY TO THE SWAMP, UNDER THAT OLD BRIDGE.", "That swamp has only one bridge, see if I can find it.", "Right, just under the bridge is the next envelope."},
    {"SWAMP", "ARRIVE AT LOST CITY. GO CHECK THE PRISON CELL 612.", "That city is long lost. Used to be uncle's home.", "In cell 612 lies another envelope for me ..."},
    {"LOST PRISON", "THERE'S THAT OLD CHINESE RESTAURANT IN LOST CITY. ", "The Golden Dragon was one of the best, but long closed.", "Just inside on a table is another envelope ..."},
    {"RESTAURANT", "JUST OUTSIDE LOST CITY IS THAT CREEPY OLD CAVERN. ", "Uh, I've never been there. Mom wouldn't allow.", "Man, that cave is huge. But still, here's the envelope."},
    {"LOST CAVE", "GO BACK TO LOST CITY, WHERE THE BARBER USED TO BE.", "Uncle took me there once when I was a child.", "Just on that old barber's chair is another envelope."},
    {"BARBER'S PLACE", "IN THE CENTER OF LOST CITY, THE ABANDONED SCHOOL. ", "Good luck I never had to go to THAT school.", "In the abandoned classroom is another envelope."},
    {"LOST SCHOOL", "NOW GO TO MY OLD MANSION AND CHECK IN THE KITCHEN.", "Oh yes, uncle used to live here. Let's see.", "In the kitchen under the window, there the envelope."},
    {"THE KITCHEN", "IN THE BASEMENT THERE'S A SECRET ROOM IN THE BACK.", "Let's check. I'll have to remove that garbage first.", "Wow, really, there's the portal! And an envelope."},
    {"THE BASEMENT", "ACTIVATE THE MACHINE WITH THE CODE 480-375-904-857", "", ""},
};

}  // namespace

// The shared game state, filled by the two functions below.
GameData Game;
// Other screens dereference ShellInstance without checking it, so it must be set before any of
// them runs.
GameShell* ShellInstance = nullptr;
PuzzleGame* GameInstance = nullptr;

// Each table is assigned its fixed count afresh, so a repeated call starts from reset tables.
// PlaceNames is cleared first so it is rebuilt rather than appended to.
void CreateGameTables() {
  Game.UnsavedSlot = 0;  // nothing in play yet
  Game.ItemFound.assign(PictureCount, PictureItems{});
  Game.ItemsLeft.assign(PictureCount, 0);
  Game.ClueText.assign(PlaceCount, Text());
  Game.ReplyText.assign(PlaceCount, Text());
  Game.FoundText.assign(PlaceCount, Text());
  // Map rectangles keep these zeros if map.dat cannot be opened.
  Game.MapX1.assign(MapRecordCount, 0);
  Game.MapX2.assign(MapRecordCount, 0);
  Game.MapY1.assign(MapRecordCount, 0);
  Game.MapY2.assign(MapRecordCount, 0);
  Game.ItemX1.assign(PictureCount, PictureItems{});
  Game.ItemX2.assign(PictureCount, PictureItems{});
  Game.ItemY1.assign(PictureCount, PictureItems{});
  Game.ItemY2.assign(PictureCount, PictureItems{});
  Game.PlaceNames.clear();
  // Names come straight from the table, so they are available before LoadGameData runs.
  for (const PlaceTexts& p : kPlaces) Game.PlaceNames.push_back(p.name);
  // One sound slot and one channel slot for each channel, all empty here.
  Game.Sounds.assign(ChannelCount, nullptr);
  Game.Channels.assign(ChannelCount, nullptr);
}

void PuzzleGame::LoadGameData() {
  // If the file does not open, the item rectangles keep the values CreateGameTables gave them, and
  // nothing is reported.
  if (plat::StreamPtr in = plat::OpenRead("incbin::data/data/leveldata.dat")) {
    for (int i = 0; i < PictureCount; ++i) {
      for (int j = 0; j < ItemsPerPicture; ++j) {
        // Each value sits on its own line, four per item in the order X1, X2, Y1, Y2. The five
        // items of a picture come together, and the pictures follow in order.
        Game.ItemX1[i][j] = plat::TextToInt(plat::ReadLine(*in));
        Game.ItemX2[i][j] = plat::TextToInt(plat::ReadLine(*in));
        Game.ItemY1[i][j] = plat::TextToInt(plat::ReadLine(*in));
        Game.ItemY2[i][j] = plat::TextToInt(plat::ReadLine(*in));
      }
    }
    in->Close();
  }
  for (int p = 0; p < PlaceCount; ++p) {
    Game.ClueText[p] = kPlaces[p].clue;
    // The last place has no reply or arrival line, so its entries stay the empty texts
    // CreateGameTables put there.
    if (p < PlaceCount - 1) {
      Game.ReplyText[p] = kPlaces[p].reply;
      Game.FoundText[p] = kPlaces[p].found;
    }
  }
  if (plat::StreamPtr in = plat::OpenRead("incbin::data/data/map.dat")) {
    for (int r = 0; r < MapRecordCount; ++r) {
      plat::ReadLine(*in);  // the label serves people who edit the file
      // This file uses a different order from leveldata.dat: after the label come X1, Y1, X2, Y2,
      // so each record is five lines.
      Game.MapX1[r] = plat::TextToInt(plat::ReadLine(*in));
      Game.MapY1[r] = plat::TextToInt(plat::ReadLine(*in));
      Game.MapX2[r] = plat::TextToInt(plat::ReadLine(*in));
      Game.MapY2[r] = plat::TextToInt(plat::ReadLine(*in));
    }
    in->Close();
  }
}
