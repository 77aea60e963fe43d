// GENERATOR-INTERNAL: the text tables buttons.dat and map.dat, and the default settings and
// highscores that the build puts beside the program when the player has none yet.
#include <string>
#include <vector>

#include "map_layout.h"
#include "mediagen.h"

namespace mediagen {
namespace {

// One clickable zone: x1 to x2 across and y1 to y2 down on the named screen. The all-zero rows
// (item zones and the highscores "back") are written out as zeros like any other row.
struct ButtonRow {
  const char* screen;
  const char* name;
  int x1, x2, y1, y2;
};

// Rows 0 to 9 are the picture's item zones, filled in per picture; they come before
// "wrongclick" so that an item wins over the wrong-click zone around it.
const ButtonRow kButtons[] = {
    {"game", "1", 0, 0, 0, 0},
    {"game", "2", 0, 0, 0, 0},
    {"game", "3", 0, 0, 0, 0},
    {"game", "4", 0, 0, 0, 0},
    {"game", "5", 0, 0, 0, 0},
    {"game", "6", 0, 0, 0, 0},
    {"game", "7", 0, 0, 0, 0},
    {"game", "8", 0, 0, 0, 0},
    {"game", "9", 0, 0, 0, 0},
    {"game", "10", 0, 0, 0, 0},
    {"game", "wrongclick", 15, 782, 85, 405},
    {"game", "hint", 60, 270, 550, 590},
    {"game", "backtoalbum", 530, 740, 550, 590},
    {"neworcontinue", "continuegame", 250, 550, 200, 260},
    {"neworcontinue", "newgame", 300, 500, 300, 360},
    {"playermenu", "new player", 270, 530, 100, 150},
    {"playermenu", "player1", 300, 500, 150, 200},
    {"playermenu", "player2", 300, 500, 200, 250},
    {"playermenu", "player3", 300, 500, 250, 300},
    {"playermenu", "player4", 300, 500, 300, 350},
    {"playermenu", "player5", 300, 500, 350, 400},
    {"playermenu", "player6", 300, 500, 400, 450},
    {"playermenu", "select", 140, 260, 520, 570},
    {"playermenu", "rename", 340, 460, 520, 570},
    {"playermenu", "delete", 540, 660, 520, 570},
    {"title", "changeplayer", 200, 600, 75, 105},
    {"title", "playgame", 300, 500, 380, 450},
    {"title", "highscores", 120, 280, 465, 510},
    {"title", "options", 320, 480, 465, 510},
    {"title", "exit", 520, 680, 465, 510},
    {"options", "musicvolumedown", 285, 335, 185, 225},
    {"options", "musicvolumeup", 665, 715, 185, 225},
    {"options", "soundvolumedown", 285, 335, 315, 355},
    {"options", "soundvolumeup", 665, 715, 315, 355},
    {"options", "switchfullscreen", 535, 715, 435, 485},
    {"options", "ok", 635, 715, 515, 565},
    {"highscores", "back", 0, 0, 0, 0},
    {"album", "save+exit", 590, 750, 550, 590},
    {"album", "picture0", 120, 280, 80, 220},
    {"album", "picture1", 320, 480, 80, 220},
    {"album", "picture2", 520, 680, 80, 220},
    {"album", "picture3", 20, 180, 235, 375},
    {"album", "picture4", 220, 380, 235, 375},
    {"album", "picture5", 420, 580, 235, 375},
    {"album", "picture6", 620, 780, 235, 375},
    {"album", "picture7", 120, 280, 390, 530},
    {"album", "picture8", 320, 480, 390, 530},
    {"album", "picture9", 520, 680, 390, 530},
};

// Each char becomes one byte, and no terminating zero is added.
std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Each row becomes six CRLF lines in the order screen, x1, x2, y1, y2, name. For example, the
// first row gives "game", "0", "0", "0", "0", "1". Row order is table order, which the
// item-over-wrongclick priority depends on.
std::string ButtonsFile() {
  std::string s;
  bool first = true;
  for (const ButtonRow& b : kButtons) {
    // The dashed line separates records and so is skipped before the first. The last record still
    // ends with CRLF.
    if (!first) s += "----------\r\n";
    first = false;
    s += std::string(b.screen) + "\r\n";
    s += std::to_string(b.x1) + "\r\n" + std::to_string(b.x2) + "\r\n";
    s += std::to_string(b.y1) + "\r\n" + std::to_string(b.y2) + "\r\n";
    s += std::string(b.name) + "\r\n";
  }
  return s;
}

// Each map record gives five lines: label, x1, y1, x2, y2. The coordinate order differs from
// buttons.dat, which writes both x values first.
std::string MapFile() {
  std::vector<std::string> lines;
  for (const MapRecord& r : MapRecords()) {
    lines.push_back(r.label);
    lines.push_back(std::to_string(r.box.x1));
    lines.push_back(std::to_string(r.box.y1));
    lines.push_back(std::to_string(r.box.x2));
    lines.push_back(std::to_string(r.box.y2));
  }
  std::string s;
  // Lines are joined with CRLF between them only. With two records that is ten lines and nine line
  // ends.
  for (size_t i = 0; i < lines.size(); ++i) s += (i ? "\r\n" : "") + lines[i];
  return s;  // no line end after the last line
}

// Music 7, effects 8, a window, no player chosen yet.
std::string DefaultSettings() { return "7\r\n8\r\nno\r\n0\r\n"; }

// Ten entries of a score line and a name line, falling by 1000 per rank: i=0 gives 10000 and i=9
// gives 1000.
std::string DefaultHighscores() {
  std::string s;
  for (int i = 0; i < 10; ++i) s += std::to_string(10000 - 1000 * i) + "\r\nRADIVUZERURA\r\n";
  return s;
}

}  // namespace

// The two game tables go under data/data, and the player's starting settings and highscores go
// under defaults.
void GenerateTables(const Paths& paths) {
  WriteFile(paths, "data/data/buttons.dat", Bytes(ButtonsFile()));
  WriteFile(paths, "data/data/map.dat", Bytes(MapFile()));
  WriteFile(paths, "defaults/settings.dat", Bytes(DefaultSettings()));
  WriteFile(paths, "defaults/highscores.dat", Bytes(DefaultHighscores()));
}

}  // namespace mediagen
