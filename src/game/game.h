// The adventure: the game module's data in one struct with one global instance, and
// PuzzleGame, a type with operations only, called on its one instance.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "platform/audio.h"
#include "platform/image.h"
#include "platform/text.h"
#include "shell/shell.h"

constexpr int PictureCount = 200;
constexpr int PlaceCount = 20;
constexpr int ItemsPerPicture = 5;
constexpr int ChannelCount = 10;
constexpr int MapRecordCount = 95;
constexpr int PlaceTimeBase = 1500;
constexpr int PlayerSlotCount = 6;

// Effect sounds, by index.
enum Effect {
  kFxGameover = 0,
  kFxGeschafft = 1,
  kFxKlick = 2,
  kFxRight = 3,
  kFxWrong = 4,
  kFxSwitchpage = 5,
  kFxTimewarning = 6,
  kFxUsehint = 7,
  kFxStep = 8,
  kFxKlingel = 9,
};

using PictureItems = std::array<int32_t, ItemsPerPicture>;

struct GameData {
  Text GameState;

  // The progress record of the player in play.
  int32_t Score = 0;
  int32_t Place = 0;
  int32_t TimeLeft = 0;
  int32_t PicturesLeft = 0;
  int32_t HintsLeft = 0;
  int32_t PlayingTime = 0;
  Text PlayerName;
  std::vector<int32_t> ItemsLeft;       // [PictureCount]
  std::vector<PictureItems> ItemFound;  // [PictureCount][5]
  // The slot whose save failed to write while the record holds its progress (0: none): the
  // record is newer than that file, so nothing reads the file over it.
  int32_t UnsavedSlot = 0;
  int32_t CurrentPicture = 0;
  int32_t MapProgress = 0;

  // Tables filled once at start-up.
  std::vector<PictureItems> ItemX1, ItemX2, ItemY1, ItemY2;  // [PictureCount][5]
  std::vector<int32_t> MapX1, MapY1, MapX2, MapY2;           // [95]
  std::vector<Text> ClueText, ReplyText, FoundText;          // [20]
  std::vector<Text> PlaceNames;                              // [20]

  std::vector<plat::SoundPtr> Sounds;      // [ChannelCount]
  std::vector<plat::ChannelPtr> Channels;  // [ChannelCount]
};
extern GameData Game;

// The one shell instance the game calls through.
extern GameShell* ShellInstance;

class PuzzleGame {
 public:
  void LoadGame(int32_t slot);
  void SaveGame(int32_t slot);
  // Tries again to write the progress in play whose save failed (the disk may have room now).
  void SaveUnsavedProgress();
  void LoadGameData();
  void LoadSoundEffects();
  void RunTitleScreen();
  void ShowHighscores();
  void RunOptionsScreen();
  void RunAlbumScreen();
  void PlayPicture();
  void StartNewGame();
  void ShowMapTravel();
  void ShowIntro();
  void ContinueGame();
  void ShowEnding();
  int32_t RunPlayerMenu(int32_t currentSlot);
};
extern PuzzleGame* GameInstance;

// Creates the game's tables at their start values (start-up, and tests).
void CreateGameTables();
// Plays effect k on its own channel.
void PlayEffect(int k);
// Sets all ten effect channels to FxVolume / 10.
void ApplyEffectsVolume();
// Draws a 400x300 place backdrop over the whole frame at twice its size, replacing every pixel;
// leaves scale 1, colour white and alpha blending.
void DrawPlaceBackdrop(const plat::ImagePtr& backdrop);

// "data/savegame<slot>.dat"
Text SaveGamePath(int32_t slot);
// The slot's save is there but could not be read in this run: it cannot be played, and the
// game does not write over it, rename or delete it until the next run.
bool SaveUnreadable(int32_t slot);
// A current player whose save can be played. One whose save cannot be read counts as no player
// chosen in this run (no greeting; PLAY GAME makes a new player in a free slot), but stays the
// current player in the settings file, to be played again once the save can be read.
bool PlayerChosen();

// How play changes the progress record. Whatever a hand-edited save held, every sum stays
// within the 32 bits of its field: one that would leave them stops at their end.
constexpr int32_t kPointsPerItem = 25;
constexpr int32_t kPointsPerHintLeft = 250;
constexpr int32_t kWrongClickSeconds = 10;
// An item of a picture found: 25 points, the item marked, one item fewer left.
void CountFoundItem(int32_t picture, int item);
// A click beside every item: 10 seconds off the place clock, never below 1.
void CountWrongClick();
// A second of the place clock (never below 0) and of the playing time.
void CountClockSecond();
void CountHintUsed();
void CountSolvedPicture();
// A pieces picture left unsolved: its points and items given back.
void GiveBackPieces(int32_t picture);
void AddPlayingTime(int64_t seconds);
// At a place's completion: 250 points for each hint left, then the seconds left as points;
// each leaves its own count at 0.
void PayHintBonus();
void PayTimeBonus();

// The game's main body: start-up, then the top-level loop until the player quits.
[[noreturn]] void RunGame();
