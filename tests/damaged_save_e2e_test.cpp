// Hand-edited and damaged saves played in the whole game: continued, a picture opened, a hint
// asked for, items and wrong spots clicked, the picture left and the game saved again. None may
// stop the game or make it read outside its tables (the build checks every table index).
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "game/picture_puzzle.h"
#include "game_fixture.h"
#include "platform/files.h"

using plat::HeadlessBackend;

namespace {

constexpr int kSaveLines = 7 + PictureCount * (1 + ItemsPerPicture);

// A save as lines, before it is joined with CR LF.
struct SaveText {
  std::vector<std::string> lines;

  SaveText() {
    lines = {"120", "1", "1500", "200", "4", "30", "Ann"};
    for (int p = 0; p < PictureCount; ++p) {
      lines.push_back("5");
      for (int j = 0; j < ItemsPerPicture; ++j) lines.push_back("0");
    }
  }
  void SetItemsLeft(int p, std::string v) { lines[size_t(7 + 6 * p)].swap(v); }
  void SetFound(int p, int j, std::string v) { lines[size_t(8 + 6 * p + j)].swap(v); }
  std::string Bytes() const {
    std::string s;
    for (const std::string& line : lines) s += line + "\r\n";
    return s;
  }
};

struct DamagedSave {
  const char* what;
  std::function<std::string()> bytes;
};

std::string Edited(const std::function<void(SaveText&)>& edit) {
  SaveText s;
  edit(s);
  return s.Bytes();
}

std::string RandomBytes(unsigned seed, size_t size) {
  std::string s;
  for (size_t i = 0; i < size; ++i) {
    seed = seed * 1103515245u + 12345u;
    s += char(seed >> 16);
  }
  return s;
}

const DamagedSave kDamagedSaves[] = {
    {"items left below zero and found flags of 7",
     [] {
       return Edited([](SaveText& s) {
         for (int p = 0; p < PictureCount; ++p) {
           s.SetItemsLeft(p, "-3");
           for (int j = 0; j < ItemsPerPicture; ++j) s.SetFound(p, j, "7");
         }
       });
     }},
    {"items left of 99 and found flags of -1",
     [] {
       return Edited([](SaveText& s) {
         for (int p = 0; p < 10; ++p) {
           s.SetItemsLeft(p, "99");
           for (int j = 0; j < ItemsPerPicture; ++j) s.SetFound(p, j, "-1");
         }
       });
     }},
    {"every item found but none counted",
     [] {
       return Edited([](SaveText& s) {
         for (int p = 0; p < PictureCount; ++p)
           for (int j = 0; j < ItemsPerPicture; ++j) s.SetFound(p, j, "1");
       });
     }},
    {"no hints and the clock run out below zero",
     [] {
       return Edited([](SaveText& s) {
         s.lines[4] = "-5";
         s.lines[2] = "-100";
       });
     }},
    {"numbers far beyond 32 bits",
     [] {
       return Edited([](SaveText& s) {
         s.lines[0] = "99999999999999999999";
         s.lines[2] = "2147483647";
         s.lines[4] = "88888888888";
         s.lines[5] = "-77777777777";
       });
     }},
    {"place 0", [] { return Edited([](SaveText& s) { s.lines[1] = "0"; }); }},
    {"place 999", [] { return Edited([](SaveText& s) { s.lines[1] = "999"; }); }},
    {"place -7 with pictures left below zero",
     [] {
       return Edited([](SaveText& s) {
         s.lines[1] = "-7";
         s.lines[3] = "-3";
       });
     }},
    {"finished place with every picture unsolved",
     [] { return Edited([](SaveText& s) { s.lines[1] = "21"; }); }},
    {"a name of five thousand letters",
     [] { return Edited([](SaveText& s) { s.lines[6] = std::string(5000, 'W'); }); }},
    {"letters where numbers belong",
     [] {
       return Edited([](SaveText& s) {
         for (size_t i = 0; i < s.lines.size(); ++i)
           if (i != 6) s.lines[i] = "x" + std::to_string(i);
       });
     }},
    {"cut after three lines", [] { return std::string("500\r\n3\r\n900\r\n"); }},
    {"empty", [] { return std::string(); }},
    {"random bytes", [] { return RandomBytes(7, 6000); }},
    {"one huge line", [] { return std::string(200000, '9'); }},
};

int CountLines(const std::string& bytes) {
  int n = 0;
  for (char c : bytes) n += c == '\n';
  return n;
}

}  // namespace

class DamagedSaveTest : public GameTest, public ::testing::WithParamInterface<DamagedSave> {};

TEST_P(DamagedSaveTest, PlaysOnAndIsSavedWhole) {
  WriteDisk("data/settings.dat", "0\r\n0\r\nno\r\n1\r\n");
  WriteDisk("data/savegame1.dat", GetParam().bytes());
  // Another player's save must come through untouched.
  SaveText other;
  other.lines[6] = "Bo";
  WriteDisk("data/savegame2.dat", other.Bytes());

  enum Phase { kTitle, kIntoAlbum, kPicture, kBackToAlbum, kLeaving };
  Phase phase = kTitle;
  int k = 0, frames = 0;
  bool openedPicture = false, sawUnsolved = false;
  hb.onPresent = [&](HeadlessBackend& b) {
    const PictureSession* s = OpenPictureSession();
    const bool wait = Game.GameState == "wait";
    if (++frames > 20000) {  // a stuck screen: ask to close until the game ends
      b.RequestQuit();
      b.PressKey(plat::kKeyEscape);
      return;
    }
    switch (phase) {
      case kTitle:
        if (wait) {
          b.Click(400, 415);  // PLAY GAME
          phase = kIntoAlbum;
        }
        break;
      case kIntoAlbum:
        // CONTINUE GAME on the prompt; the same click passes the story's waits.
        if (!wait) {
          b.Click(400, 230);
          break;
        }
        if (s) break;
        for (int i = 0; i < 10; ++i) {
          if (Game.Place < 1 || Game.Place > PlaceCount) break;
          if (Game.ItemsLeft[size_t((Game.Place - 1) * 10 + i)] > 0) {
            ClickPhoto(b, i);
            sawUnsolved = true;
            phase = kPicture;
            k = 0;
            return;
          }
        }
        phase = kLeaving;  // nothing to open
        break;
      case kPicture:
        if (!s) {
          if (Game.GameState == "wait") phase = kLeaving;  // back without opening it
          break;
        }
        openedPicture = true;
        if (k == 0) b.Click(165, 570);  // HINTS
        if (k == 2) ClickZone(b, 0);
        if (k == 4) b.Click(30, 95);  // most likely a wrong spot
        if (k == 6) {
          b.PressKey(plat::kKeyEscape);
          phase = kBackToAlbum;
        }
        ++k;
        break;
      case kBackToAlbum:
        if (!s && wait) phase = kLeaving;
        break;
      case kLeaving:
        // Esc leaves the album (saving), cuts the waits of a completion or the ending short,
        // and ends the game on the title.
        b.PressKey(plat::kKeyEscape);
        break;
    }
  };
  EXPECT_EQ(RunWholeGame(), 0);
  EXPECT_LE(frames, 20000) << "a screen did not let the player go on";
  EXPECT_EQ(phase, kLeaving);

  const std::string saved = DiskBytes("data/savegame1.dat");
  EXPECT_EQ(CountLines(saved), kSaveLines);
  plat::StreamPtr in = plat::OpenRead("data/savegame1.dat");
  ASSERT_TRUE(in);
  plat::ReadLine(*in);
  const int32_t place = plat::TextToInt(plat::ReadLine(*in));
  EXPECT_GE(place, 1);
  EXPECT_LE(place, PlaceCount + 1);
  EXPECT_EQ(DiskBytes("data/savegame2.dat"), other.Bytes());
  // Where there was an unsolved photo, its picture opened.
  EXPECT_EQ(openedPicture, sawUnsolved);
}

INSTANTIATE_TEST_SUITE_P(Saves, DamagedSaveTest, ::testing::ValuesIn(kDamagedSaves),
                         [](const ::testing::TestParamInfo<DamagedSave>& info) {
                           std::string name;
                           for (const char* c = info.param.what; *c; ++c)
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           return name;
                         });
