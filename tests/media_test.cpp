// The generated media: the set of built-in files, their formats, the tables, the maps, the
// sounds, the disk files beside the program, and the generator's determinism.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "builtin_files.h"
#include "platform/files.h"

namespace {

namespace fs = std::filesystem;

// A view into a built-in file's bytes that owns nothing; the default {nullptr, 0} stands for a
// name not in the table.
struct Bytes {
  const uint8_t* data = nullptr;
  size_t size = 0;
};

// Builds a name-sorted map from the built-in table on each call; a name listed twice would keep
// its later entry.
std::map<std::string, Bytes> Files() {
  size_t count = 0;
  const BuiltinFileEntry* table = BuiltinFileTable(&count);
  std::map<std::string, Bytes> files;
  for (size_t i = 0; i < count; ++i) files[table[i].name] = {table[i].begin, table[i].Size()};
  return files;
}

// Rebuilds the whole map for each lookup and returns an empty Bytes when the name is absent.
Bytes File(const std::string& name) {
  auto files = Files();
  auto it = files.find(name);
  return it == files.end() ? Bytes{} : it->second;
}

// Returns the bytes unchanged, CR LF included, which CrLfLines relies on to tell bare LF apart.
std::string Text(const std::string& name) {
  Bytes b = File(name);
  return std::string(reinterpret_cast<const char*>(b.data), b.size);
}

// Reads in binary mode so line ends arrive untouched; a file that cannot be opened gives an empty
// string.
std::string DiskBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every name the game may open, formed by the game's own rules.
std::set<std::string> ExpectedNames() {
  std::set<std::string> names;
  for (const char* s : {"music", "gameover", "geschafft", "klick", "right", "wrong", "switchpage",
                        "timewarning", "usehint", "step", "klingel"})
    names.insert(std::string("data/sounds/") + s + ".ogg");
  for (const char* t : {"buttons", "leveldata", "map"}) names.insert(std::string("data/data/") + t + ".dat");
  for (const char* s : {"background.png", "button.png", "font.ttf", "titlescreen.png", "letter.png",
                        "map1.png", "map2.png", "mark.png", "hint.png"})
    names.insert(std::string("data/screens/") + s);
  for (int p = 1; p <= 21; ++p) names.insert("data/screens/place" + std::to_string(p) + ".png");
  // Picture n has an altered 'b' copy only when n is not a multiple of 4, so 150 'b' names join
  // the 200 'a' names.
  for (int n = 1; n <= 200; ++n) {
    names.insert("data/pics/bild" + std::to_string(n) + "a.png");
    if (n % 4 != 0) names.insert("data/pics/bild" + std::to_string(n) + "b.png");
  }
  return names;
}

TEST(MediaSet, HoldsExactlyTheFilesTheGameOpens) {
  std::set<std::string> expected = ExpectedNames();
  // Guards the expected list itself: 11 sounds + 3 tables + 9 screens + 21 places + 200 + 150
  // pictures = 394.
  ASSERT_EQ(expected.size(), 394u);
  std::set<std::string> actual;
  for (const auto& f : Files()) {
    actual.insert(f.first);
    EXPECT_GT(f.second.size, 0u) << f.first;
  }
  std::vector<std::string> missing, extra;
  // Both ranges come from std::set and are sorted, as set_difference requires; missing holds
  // expected names absent from the table, and extra holds the reverse.
  std::set_difference(expected.begin(), expected.end(), actual.begin(), actual.end(), std::back_inserter(missing));
  std::set_difference(actual.begin(), actual.end(), expected.begin(), expected.end(), std::back_inserter(extra));
  EXPECT_TRUE(missing.empty()) << "missing, e.g. " << (missing.empty() ? "" : missing.front());
  EXPECT_TRUE(extra.empty()) << "unexpected, e.g. " << (extra.empty() ? "" : extra.front());
}

TEST(MediaSet, RegistersEveryFileForIncbinReading) {
  // Clearing first makes the count reflect this one registration, whatever earlier tests
  // registered.
  plat::ClearBuiltinFiles();
  RegisterBuiltinFiles();
  // Each table entry must become exactly one registered file.
  EXPECT_EQ(plat::BuiltinFileCount(), Files().size());
  plat::StreamPtr s = plat::OpenRead("incbin::data/data/buttons.dat");
  ASSERT_TRUE(s);
  EXPECT_EQ(size_t(s->Size()), File("data/data/buttons.dat").size);
  // 4 is a multiple of 4, so bild4b is never built in and opening it must fail.
  EXPECT_FALSE(plat::OpenRead("incbin::data/pics/bild4b.png"));
}

// ---- PNG -------------------------------------------------------------------------------

struct PngInfo {
  bool ok = false;
  int width = 0, height = 0, colorType = -1, bitDepth = 0;
  int transparentEntries = 0;  // palette entries with alpha 0
  // Counts palette entries whose alpha lies strictly between 0 and 255.
  int partlyTransparentEntries = 0;
  std::vector<uint8_t> rgba;   // decoded, 4 bytes a pixel
};

struct MemReader {
  const uint8_t* data;
  size_t size, pos;
};

// Feeds libpng from memory; on a short read png_error does not return but jumps back to the setjmp
// in ReadPng.
void ReadFromMemory(png_structp png, png_bytep out, png_size_t n) {
  auto* r = static_cast<MemReader*>(png_get_io_ptr(png));
  if (r->pos + n > r->size) png_error(png, "truncated");
  std::memcpy(out, r->data + r->pos, n);
  r->pos += n;
}

PngInfo ReadPng(const uint8_t* data, size_t size) {
  PngInfo info;
  // Anything shorter than the 8-byte PNG signature, or not starting with it, is rejected before
  // libpng is set up, and ok stays false.
  if (size < 8 || png_sig_cmp(data, 0, 8) != 0) return info;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop pi = png_create_info_struct(png);
  MemReader reader{data, size, 0};
  std::vector<png_bytep> rows;
  // Every libpng error after this point lands here and yields an empty PngInfo with ok false.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &pi, nullptr);
    return PngInfo{};
  }
  png_set_read_fn(png, &reader, ReadFromMemory);
  png_read_info(png, pi);
  info.width = int(png_get_image_width(png, pi));
  info.height = int(png_get_image_height(png, pi));
  info.colorType = png_get_color_type(png, pi);
  info.bitDepth = png_get_bit_depth(png, pi);
  png_bytep trans = nullptr;
  int numTrans = 0;
  // Transparency is counted from the stored chunk before the transforms below fold it into the
  // alpha channel; only per-entry alpha values are tallied.
  if (png_get_tRNS(png, pi, &trans, &numTrans, nullptr) && trans) {
    for (int i = 0; i < numTrans; ++i) {
      if (trans[i] == 0) ++info.transparentEntries;
      else if (trans[i] < 255) ++info.partlyTransparentEntries;
    }
  }
  // These four transforms turn every input into 8-bit RGBA: palette and low-depth images are
  // expanded, 16-bit samples are cut to 8, gray is widened to RGB and an opaque alpha is added
  // where none exists. The result matches the buffer of 4 bytes per pixel.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  // Applies the transforms to pi, so the row layout read next is the converted one.
  png_read_update_info(png, pi);
  info.rgba.resize(size_t(info.width) * size_t(info.height) * 4);
  // Each row pointer points into rgba at y * width * 4.
  for (int y = 0; y < info.height; ++y) rows.push_back(info.rgba.data() + size_t(y) * size_t(info.width) * 4);
  png_read_image(png, rows.data());
  png_destroy_read_struct(&png, &pi, nullptr);
  info.ok = true;
  return info;
}

// A name not in the table has size 0 and so fails the signature check.
PngInfo ReadPng(const std::string& name) {
  Bytes b = File(name);
  return ReadPng(b.data, b.size);
}

struct ImageCase {
  std::string name;
  bool palette;
  int width, height;
};

// Covers every built-in PNG by the game's naming rule: 8 screens, 21 places, 200 'a' and 150 'b'
// pictures, 379 cases.
std::vector<ImageCase> ImageCases() {
  std::vector<ImageCase> cases = {
      {"data/screens/background.png", true, 800, 600}, {"data/screens/button.png", false, 200, 50},
      {"data/screens/titlescreen.png", true, 800, 600}, {"data/screens/letter.png", true, 800, 600},
      {"data/screens/map1.png", true, 800, 600},        {"data/screens/map2.png", true, 800, 600},
      {"data/screens/mark.png", false, 600, 50},        {"data/screens/hint.png", false, 250, 50},
  };
  for (int p = 1; p <= 21; ++p) cases.push_back({"data/screens/place" + std::to_string(p) + ".png", true, 400, 300});
  for (int n = 1; n <= 200; ++n) {
    cases.push_back({"data/pics/bild" + std::to_string(n) + "a.png", true, 370, 320});
    if (n % 4 != 0) cases.push_back({"data/pics/bild" + std::to_string(n) + "b.png", true, 370, 320});
  }
  return cases;
}

TEST(MediaImages, EachHasItsFormatAndSize) {
  for (const ImageCase& c : ImageCases()) {
    SCOPED_TRACE(c.name);
    PngInfo png = ReadPng(c.name);
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.width, c.width);
    EXPECT_EQ(png.height, c.height);
    EXPECT_EQ(png.bitDepth, 8);
    // Bit depth and colour type were read before the transforms, so they describe the stored file.
    EXPECT_EQ(png.colorType, c.palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGBA);
    // Only the letter has see-through parts among the palette images: exactly one entry.
    bool letter = c.name == "data/screens/letter.png";
    // Transparency counts are checked only for palette images; the RGBA images may carry alpha
    // freely.
    if (c.palette) {
      EXPECT_EQ(png.transparentEntries, letter ? 1 : 0);
      EXPECT_EQ(png.partlyTransparentEntries, 0);
    }
  }
}

// The game loads these images "masked": pure black would turn into holes.
TEST(MediaImages, MaskedScreensHaveNoPureBlack) {
  for (const char* name : {"data/screens/titlescreen.png", "data/screens/letter.png", "data/screens/map1.png",
                           "data/screens/map2.png"}) {
    SCOPED_TRACE(name);
    PngInfo png = ReadPng(name);
    ASSERT_TRUE(png.ok);
    size_t black = 0;
    for (size_t i = 0; i < png.rgba.size(); i += 4)
      if (png.rgba[i + 3] == 255 && png.rgba[i] == 0 && png.rgba[i + 1] == 0 && png.rgba[i + 2] == 0) ++black;
    EXPECT_EQ(black, 0u);
  }
}

TEST(MediaImages, LetterIsASheetOnTransparentSurroundings) {
  PngInfo png = ReadPng("data/screens/letter.png");
  ASSERT_TRUE(png.ok);
  // Indexes the decoded RGBA buffer assuming the 800-pixel width checked in
  // EachHasItsFormatAndSize.
  auto alpha = [&](int x, int y) { return png.rgba[(size_t(y) * 800 + size_t(x)) * 4 + 3]; };
  // All four corners must be fully transparent and the centre pixel fully opaque.
  for (auto corner : {std::pair<int, int>{0, 0}, {799, 0}, {0, 599}, {799, 599}}) EXPECT_EQ(alpha(corner.first, corner.second), 0);
  EXPECT_EQ(alpha(400, 300), 255);
}

// A strip frame: how many pixels show, and whether the middle (the item) stays visible.
struct FrameStats {
  int visible = 0;
  int centreVisible = 0;
};

// Frame k occupies columns 50k to 50k + 49 of rows 0 to 49; for k = 2 that is columns 100 to 149.
// Pixels with alpha below 40 count as hidden, and the centre is the 19x19 block where x and y both
// lie in 16..34.
FrameStats Frame(const PngInfo& png, int k) {
  FrameStats s;
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 50; ++x) {
      uint8_t a = png.rgba[(size_t(y) * size_t(png.width) + size_t(50 * k + x)) * 4 + 3];
      if (a < 40) continue;
      ++s.visible;
      if (std::abs(x - 25) < 10 && std::abs(y - 25) < 10) ++s.centreVisible;
    }
  return s;
}

TEST(MediaImages, StripFramesShowARingAroundAClearMiddle) {
  struct Strip {
    const char* name;
    int frames;
  };
  for (Strip strip : {Strip{"data/screens/mark.png", 12}, Strip{"data/screens/hint.png", 5}}) {
    SCOPED_TRACE(strip.name);
    PngInfo png = ReadPng(strip.name);
    ASSERT_TRUE(png.ok);
    // Frames are 50 pixels wide, so 12 mark frames need 600 columns and 5 hint frames need 250,
    // the widths ImageCases expects.
    ASSERT_EQ(png.width, 50 * strip.frames);
    for (int k = 0; k < strip.frames; ++k) {
      FrameStats f = Frame(png, k);
      // More than 20 visible pixels make a ring, and none of them may fall in the centre block.
      EXPECT_GT(f.visible, 20) << "frame " << k;
      EXPECT_EQ(f.centreVisible, 0) << "frame " << k;
    }
  }
  // The mark grows as it is drawn: the last frame shows more than the first.
  PngInfo mark = ReadPng("data/screens/mark.png");
  // Frame 11 is the last of the 12 and must show over twice the visible pixels of frame 0.
  EXPECT_GT(Frame(mark, 11).visible, 2 * Frame(mark, 0).visible);
}

// ---- tables ----------------------------------------------------------------------------

// Lines of a CR LF text; `trailing` tells whether the text ended with a line end.
std::vector<std::string> CrLfLines(const std::string& text, bool* trailing, bool* bareLf) {
  std::vector<std::string> lines;
  *bareLf = false;
  size_t start = 0;
  while (true) {
    size_t lf = text.find('\n', start);
    if (lf == std::string::npos) break;
    // An LF at the very start, or one not preceded by CR, is a bare LF.
    if (lf == 0 || text[lf - 1] != '\r') *bareLf = true;
    // The character before the LF is dropped as the CR. For "a\r\nb" this gives "a", then after
    // the loop "b" with trailing false.
    lines.push_back(text.substr(start, lf - start - 1));
    start = lf + 1;
  }
  *trailing = start == text.size();
  if (!*trailing) lines.push_back(text.substr(start));
  return lines;
}

// Requires a non-empty string of digits only, with no leading zero unless the whole string is "0":
// "0" and "15" pass, "05" and "" fail.
bool AllDigits(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
         (s.size() == 1 || s[0] != '0');
}

struct ButtonRow {
  const char* screen;
  const char* name;
  int x1, x2, y1, y2;
};

// The button table as the game's screens expect it, row by row.
const ButtonRow kButtons[] = {
    {"game", "1", 0, 0, 0, 0}, {"game", "2", 0, 0, 0, 0}, {"game", "3", 0, 0, 0, 0}, {"game", "4", 0, 0, 0, 0},
    {"game", "5", 0, 0, 0, 0}, {"game", "6", 0, 0, 0, 0}, {"game", "7", 0, 0, 0, 0}, {"game", "8", 0, 0, 0, 0},
    {"game", "9", 0, 0, 0, 0}, {"game", "10", 0, 0, 0, 0}, {"game", "wrongclick", 15, 782, 85, 405},
    {"game", "hint", 60, 270, 550, 590}, {"game", "backtoalbum", 530, 740, 550, 590},
    {"neworcontinue", "continuegame", 250, 550, 200, 260}, {"neworcontinue", "newgame", 300, 500, 300, 360},
    {"playermenu", "new player", 270, 530, 100, 150}, {"playermenu", "player1", 300, 500, 150, 200},
    {"playermenu", "player2", 300, 500, 200, 250}, {"playermenu", "player3", 300, 500, 250, 300},
    {"playermenu", "player4", 300, 500, 300, 350}, {"playermenu", "player5", 300, 500, 350, 400},
    {"playermenu", "player6", 300, 500, 400, 450}, {"playermenu", "select", 140, 260, 520, 570},
    {"playermenu", "rename", 340, 460, 520, 570}, {"playermenu", "delete", 540, 660, 520, 570},
    {"title", "changeplayer", 200, 600, 75, 105}, {"title", "playgame", 300, 500, 380, 450},
    {"title", "highscores", 120, 280, 465, 510}, {"title", "options", 320, 480, 465, 510},
    {"title", "exit", 520, 680, 465, 510}, {"options", "musicvolumedown", 285, 335, 185, 225},
    {"options", "musicvolumeup", 665, 715, 185, 225}, {"options", "soundvolumedown", 285, 335, 315, 355},
    {"options", "soundvolumeup", 665, 715, 315, 355}, {"options", "switchfullscreen", 535, 715, 435, 485},
    {"options", "ok", 635, 715, 515, 565}, {"highscores", "back", 0, 0, 0, 0},
    {"album", "save+exit", 590, 750, 550, 590}, {"album", "picture0", 120, 280, 80, 220},
    {"album", "picture1", 320, 480, 80, 220}, {"album", "picture2", 520, 680, 80, 220},
    {"album", "picture3", 20, 180, 235, 375}, {"album", "picture4", 220, 380, 235, 375},
    {"album", "picture5", 420, 580, 235, 375}, {"album", "picture6", 620, 780, 235, 375},
    {"album", "picture7", 120, 280, 390, 530}, {"album", "picture8", 320, 480, 390, 530},
    {"album", "picture9", 520, 680, 390, 530},
};

TEST(MediaTables, ButtonsFileHoldsTheRowsInSevenLineRecords) {
  bool trailing, bareLf;
  std::vector<std::string> lines = CrLfLines(Text("data/data/buttons.dat"), &trailing, &bareLf);
  EXPECT_TRUE(trailing);  // ends with the CR LF of the last button name
  EXPECT_FALSE(bareLf);
  // There are 48 rows, so the file must hold 48 * 7 - 1 = 335 lines.
  const size_t rows = sizeof kButtons / sizeof kButtons[0];
  ASSERT_EQ(lines.size(), rows * 7 - 1);  // no separator after the last record
  for (size_t r = 0; r < rows; ++r) {
    SCOPED_TRACE("row " + std::to_string(r));
    // Each record is seven lines: screen, x1, x2, y1, y2, name and a separator; the last record
    // has no separator.
    const std::string* rec = &lines[r * 7];
    EXPECT_EQ(rec[0], kButtons[r].screen);
    EXPECT_EQ(rec[1], std::to_string(kButtons[r].x1));
    EXPECT_EQ(rec[2], std::to_string(kButtons[r].x2));
    EXPECT_EQ(rec[3], std::to_string(kButtons[r].y1));
    EXPECT_EQ(rec[4], std::to_string(kButtons[r].y2));
    EXPECT_EQ(rec[5], kButtons[r].name);
    if (r + 1 < rows) {
      // A separator is 10 to 12 dashes and nothing else.
      EXPECT_GE(rec[6].size(), 10u);
      EXPECT_LE(rec[6].size(), 12u);
      EXPECT_EQ(rec[6].find_first_not_of('-'), std::string::npos);
    }
  }
}

TEST(MediaTables, LevelFileHasFourThousandPlainNumbersInSizedMultiplesOfFive) {
  bool trailing, bareLf;
  std::vector<std::string> lines = CrLfLines(Text("data/data/leveldata.dat"), &trailing, &bareLf);
  EXPECT_TRUE(trailing);  // the last line ends with CR LF too
  EXPECT_FALSE(bareLf);
  // 200 pictures x 5 items x 4 numbers = 4000 lines, the layout LoadItemTable reads.
  ASSERT_EQ(lines.size(), 4000u);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    EXPECT_TRUE(AllDigits(l)) << "line " << i + 1 << ": " << l;
  }
  for (int p = 0; p < 200; ++p) {
    for (int j = 0; j < 5; ++j) {
      const int at = 20 * p + 4 * j;
      const int x1 = std::atoi(lines[at].c_str()), x2 = std::atoi(lines[at + 1].c_str());
      const int y1 = std::atoi(lines[at + 2].c_str()), y2 = std::atoi(lines[at + 3].c_str());
      SCOPED_TRACE("picture " + std::to_string(p) + " item " + std::to_string(j));
      for (int v : {x1, x2, y1, y2}) EXPECT_EQ(v % 5, 0);
      if (p % 4 == 3) {  // pieces pictures carry no rectangles
        // The OR is zero only when all four values are zero.
        EXPECT_EQ(x1 | x2 | y1 | y2, 0);
        continue;
      }
      // Rectangles must fit the 370x320 picture, with widths 5..95 and heights 5..130.
      EXPECT_GE(x1, 0);
      EXPECT_LE(x2, 370);
      EXPECT_GE(y1, 0);
      EXPECT_LE(y2, 320);
      EXPECT_GE(x2 - x1, 5);
      EXPECT_LE(x2 - x1, 95);
      EXPECT_GE(y2 - y1, 5);
      EXPECT_LE(y2 - y1, 130);
    }
  }
}

// Fields run label, x1, y1, x2, y2, the order of the map file's lines, unlike the buttons' x1, x2,
// y1, y2.
struct MapRecord {
  std::string label;
  int x1, y1, x2, y2;
};

std::vector<MapRecord> MapRecords() {
  bool trailing, bareLf;
  std::vector<std::string> lines = CrLfLines(Text("data/data/map.dat"), &trailing, &bareLf);
  std::vector<MapRecord> recs;
  // Each record takes five lines; a trailing group shorter than five is dropped, and std::atoi
  // turns non-numbers into 0.
  for (size_t i = 0; i + 4 < lines.size(); i += 5)
    recs.push_back({lines[i], std::atoi(lines[i + 1].c_str()), std::atoi(lines[i + 2].c_str()),
                    std::atoi(lines[i + 3].c_str()), std::atoi(lines[i + 4].c_str())});
  return recs;
}

TEST(MediaTables, MapFileHas475LinesWithoutAFinalLineEnd) {
  bool trailing, bareLf;
  std::vector<std::string> lines = CrLfLines(Text("data/data/map.dat"), &trailing, &bareLf);
  // Unlike the other two tables, the map file must not end with a line end.
  EXPECT_FALSE(trailing);
  EXPECT_FALSE(bareLf);
  ASSERT_EQ(lines.size(), 475u);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i % 5 != 0) {
      EXPECT_TRUE(AllDigits(lines[i])) << "line " << i + 1 << ": " << lines[i];
    }
  }
}

TEST(MediaTables, MapKeepsTheFixedRows) {
  const MapRecord fixed[] = {
      {"step1", 166, 544, 186, 558}, {"step2", 138, 540, 159, 555},     {"step3", 111, 533, 132, 550},
      {"step4", 91, 514, 109, 535},  {"ORT2-PARK", 58, 402, 179, 513},  {"step 1", 182, 439, 202, 452},
  };
  std::vector<MapRecord> recs = MapRecords();
  // 475 lines give 95 records.
  ASSERT_EQ(recs.size(), 95u);
  auto same = [](const MapRecord& a, const MapRecord& b) {
    return a.label == b.label && a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
  };
  for (size_t i = 0; i < 6; ++i) EXPECT_TRUE(same(recs[i], fixed[i])) << "record " << i;
  EXPECT_TRUE(same(recs[9], MapRecord{"ORT3-LIBRARY", 181, 350, 270, 416}));
  EXPECT_TRUE(same(recs[94], MapRecord{"ORT20-BASEMENT", 444, 383, 527, 473}));
}

TEST(MediaTables, MapLegsFollowTheRules) {
  std::vector<MapRecord> recs = MapRecords();
  ASSERT_EQ(recs.size(), 95u);
  for (size_t r = 0; r < recs.size(); ++r) {
    SCOPED_TRACE("record " + std::to_string(r) + " " + recs[r].label);
    const MapRecord& m = recs[r];
    int w = m.x2 - m.x1, h = m.y2 - m.y1;
    EXPECT_GE(m.x1, 58);
    EXPECT_LE(m.x2, 704);
    EXPECT_GE(m.y1, 36);
    EXPECT_LE(m.y2, 577);
    // The 95 records form 19 legs of five: four steps, then a place. Record 5 is leg 1, position
    // 0, and is the only step labelled "step 1" with a space.
    int leg = int(r / 5), pos = int(r % 5);
    if (pos < 4) {
      std::string label = (r == 5) ? "step 1" : "step" + std::to_string(pos + 1);
      EXPECT_EQ(m.label, label);
      EXPECT_TRUE(w >= 11 && w <= 22 && h >= 10 && h <= 22) << w << "x" << h;
    } else {
      // Leg n ends at place ORT<n+2>-, so legs 0 to 18 name ORT2 to ORT20. Leg 13's place must be
      // exactly "ORT15-", and every other place has text after the dash.
      std::string prefix = "ORT" + std::to_string(leg + 2) + "-";
      // rfind from position 0 can match only at the start, so 0 means the label begins with the
      // prefix.
      EXPECT_EQ(m.label.rfind(prefix, 0), 0u);
      if (leg + 2 == 15) {
        EXPECT_EQ(m.label, "ORT15-");
      } else {
        EXPECT_GT(m.label.size(), prefix.size());
      }
      EXPECT_TRUE(w >= 59 && w <= 147 && h >= 66 && h <= 111) << w << "x" << h;
    }
  }
  // Marks drawn over each other would blur the walk: no two records overlap.
  for (size_t a = 0; a < recs.size(); ++a)
    for (size_t b = a + 1; b < recs.size(); ++b) {
      // Rectangles are half-open, so sharing an edge, as x2 == 100 against x1 == 100, is no
      // overlap.
      bool overlap = recs[a].x1 < recs[b].x2 && recs[b].x1 < recs[a].x2 && recs[a].y1 < recs[b].y2 &&
                     recs[b].y1 < recs[a].y2;
      EXPECT_FALSE(overlap) << "records " << a << " and " << b;
    }
}

TEST(MediaMaps, WalkMarksAreDrawnOnlyInsideTheirRecords) {
  PngInfo map1 = ReadPng("data/screens/map1.png");
  PngInfo map2 = ReadPng("data/screens/map2.png");
  ASSERT_TRUE(map1.ok && map2.ok);
  std::vector<MapRecord> recs = MapRecords();
  ASSERT_EQ(recs.size(), 95u);
  // Marks every pixel of the 800x600 map that any record covers, half-open like the records.
  std::vector<bool> inside(800 * 600, false);
  for (const MapRecord& m : recs)
    for (int y = m.y1; y < m.y2; ++y)
      for (int x = m.x1; x < m.x2; ++x) inside[size_t(y) * 800 + size_t(x)] = true;
  // Compares all four RGBA bytes of pixel p in the two decoded maps.
  auto differs = [&](size_t p) { return std::memcmp(&map1.rgba[p * 4], &map2.rgba[p * 4], 4) != 0; };
  size_t outsideDiffs = 0;
  for (size_t p = 0; p < inside.size(); ++p)
    if (!inside[p] && differs(p)) ++outsideDiffs;
  EXPECT_EQ(outsideDiffs, 0u);
  // Each record shows a footstep or a place mark: a real share of it changes.
  for (size_t r = 0; r < recs.size(); ++r) {
    const MapRecord& m = recs[r];
    int changed = 0, area = (m.x2 - m.x1) * (m.y2 - m.y1);
    for (int y = m.y1; y < m.y2; ++y)
      for (int x = m.x1; x < m.x2; ++x) changed += differs(size_t(y) * 800 + size_t(x));
    // More than a twentieth of each record must change; a 15x15 step has area 225, so it needs at
    // least 12 changed pixels.
    EXPECT_GT(changed, area / 20) << "record " << r << " " << m.label;
  }
}

// ---- sounds ----------------------------------------------------------------------------

struct OggMem {
  const uint8_t* data;
  size_t size, pos;
};

// A fread-like reader over memory: it copies at most what remains, advances pos and returns whole
// items, and a return of 0 tells libvorbisfile the data has ended.
size_t OggRead(void* dst, size_t size, size_t n, void* src) {
  auto* m = static_cast<OggMem*>(src);
  size_t want = std::min(size * n, m->size - m->pos);
  std::memcpy(dst, m->data + m->pos, want);
  m->pos += want;
  return size ? want / size : 0;
}

struct Decoded {
  bool ok = false;
  int channels = 0;
  long rate = 0;
  std::vector<float> left;  // first channel
};

Decoded DecodeOgg(const std::string& name) {
  Decoded d;
  Bytes b = File(name);
  OggMem mem{b.data, b.size, 0};
  // Only a read function is given, so the stream is opened as not seekable.
  ov_callbacks cb{OggRead, nullptr, nullptr, nullptr};
  OggVorbis_File vf;
  if (ov_open_callbacks(&mem, &vf, nullptr, 0, cb) != 0) return d;
  vorbis_info* vi = ov_info(&vf, -1);
  d.channels = vi->channels;
  d.rate = vi->rate;
  int section = 0;
  while (true) {
    float** pcm = nullptr;
    // Returns frames per channel, with pcm[channel][i] holding the samples. A negative value is a
    // decode error, which leaves ok false, and 0 marks the end.
    long n = ov_read_float(&vf, &pcm, 4096, &section);
    if (n < 0) {
      ov_clear(&vf);
      return d;
    }
    if (n == 0) break;
    // Only channel 0 is kept, so left.size() counts frames whatever the channel count.
    d.left.insert(d.left.end(), pcm[0], pcm[0] + n);
  }
  ov_clear(&vf);
  d.ok = true;
  return d;
}

TEST(MediaSounds, DecodeWithTheirChannelsAt44100Hz) {
  struct SoundCase {
    const char* name;
    int channels;
    double minSeconds, maxSeconds;
  };
  const SoundCase cases[] = {
      {"music", 2, 60, 120},       {"gameover", 1, 0.5, 4},   {"geschafft", 1, 0.5, 4},
      {"klick", 1, 0.02, 0.5},     {"right", 1, 0.2, 3},      {"wrong", 1, 0.2, 2},
      {"switchpage", 1, 0.2, 2},   {"timewarning", 1, 0.2, 2}, {"usehint", 1, 0.3, 3},
      {"step", 2, 0.1, 1},         {"klingel", 2, 0.5, 4},
  };
  for (const SoundCase& c : cases) {
    SCOPED_TRACE(c.name);
    Decoded d = DecodeOgg(std::string("data/sounds/") + c.name + ".ogg");
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.channels, c.channels);
    EXPECT_EQ(d.rate, 44100);
    // The length in seconds comes from the frame count; the rate has just been checked to be
    // 44100.
    double seconds = double(d.left.size()) / 44100.0;
    EXPECT_GE(seconds, c.minSeconds);
    EXPECT_LE(seconds, c.maxSeconds);
    float peak = 0;
    for (float v : d.left) peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.1f);  // audible
    EXPECT_LT(peak, 1.0f);  // not clipped
  }
}

TEST(MediaSounds, MusicLoopsWithoutAClick) {
  Decoded d = DecodeOgg("data/sounds/music.ogg");
  ASSERT_TRUE(d.ok);
  ASSERT_GT(d.left.size(), 44100u);
  // The jump from the last sample to the first is no larger than the jumps inside the music.
  float seam = std::fabs(d.left.front() - d.left.back());
  float largest = 0;
  // The largest step between neighbouring samples in the first second sets the bound for the jump
  // at the seam.
  for (size_t i = 1; i < 44100; ++i) largest = std::max(largest, std::fabs(d.left[i] - d.left[i - 1]));
  EXPECT_LE(seam, largest);
  // ... and the music does not fade out or in at the seam.
  auto rms = [&](size_t from, size_t n) {
    double s = 0;
    for (size_t i = from; i < from + n; ++i) s += double(d.left[i]) * d.left[i];
    return std::sqrt(s / double(n));
  };
  // The windows are 0.1 s at each end and 1 s from the halfway point; each end must keep over a
  // quarter of the middle's level.
  double end = rms(d.left.size() - 4410, 4410), start = rms(0, 4410), middle = rms(d.left.size() / 2, 44100);
  EXPECT_GT(end, middle * 0.25);
  EXPECT_GT(start, middle * 0.25);
}

// ---- disk files and the generator --------------------------------------------------------

TEST(MediaDiskFiles, SplashAndLogoLieBesideTheProgram) {
  // A missing file reads as an empty string, which ReadPng rejects.
  std::string splash = DiskBytes(fs::path(QV_BINARY_DIR) / "data/splash.png");
  PngInfo s = ReadPng(reinterpret_cast<const uint8_t*>(splash.data()), splash.size());
  ASSERT_TRUE(s.ok);
  EXPECT_EQ(s.width, 800);
  EXPECT_EQ(s.height, 600);
  std::string logo = DiskBytes(fs::path(QV_BINARY_DIR) / "data/logo.png");
  PngInfo l = ReadPng(reinterpret_cast<const uint8_t*>(logo.data()), logo.size());
  ASSERT_TRUE(l.ok);
  // drawn unscaled at (580, 500): it must fit in the frame
  EXPECT_LE(l.width, 220);
  EXPECT_LE(l.height, 100);
}

class DiskDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps concurrent runs apart; leftovers from an earlier run are removed before
    // the data directory is created.
    dir_ = fs::temp_directory_path() / ("quorvane-media-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data");
  }
  void TearDown() override { fs::remove_all(dir_); }
  int Install() {
    // QV_MEDIA_DIR and QV_SOURCE_DIR are joined by adjacent-literal concatenation, so they must
    // expand to string literals; QV_CMAKE is appended with +.
    std::string cmd = std::string("\"") + QV_CMAKE + "\" -DMEDIA_OUT=\"" QV_MEDIA_DIR "\" -DDATA_DIR=\"" +
                      (dir_ / "data").string() + "\" -P \"" QV_SOURCE_DIR "/tools/mediagen/install_disk_data.cmake\"";
    // Returns the raw std::system status, and the tests expect 0.
    return std::system(cmd.c_str());
  }
  fs::path dir_;
};

TEST_F(DiskDataTest, CreatesDefaultSettingsAndHighscoresWhenMissing) {
  ASSERT_EQ(Install(), 0);
  // These are the exact bytes of the default settings, with CR LF line ends.
  EXPECT_EQ(DiskBytes(dir_ / "data/settings.dat"), "7\r\n8\r\nno\r\n0\r\n");
  std::string scores;
  // Builds ten records of score and name, the scores falling from 10000 to 1000 in steps of 1000.
  for (int i = 0; i < 10; ++i) scores += std::to_string(10000 - 1000 * i) + "\r\nRADIVUZERURA\r\n";
  EXPECT_EQ(DiskBytes(dir_ / "data/highscores.dat"), scores);
  EXPECT_TRUE(fs::exists(dir_ / "data/splash.png"));
  EXPECT_TRUE(fs::exists(dir_ / "data/logo.png"));
}

TEST_F(DiskDataTest, NeverReplacesThePlayersFiles) {
  const std::pair<const char*, const char*> files[] = {{"data/settings.dat", "3\r\n2\r\nyes\r\n4\r\n"},
                                                       {"data/highscores.dat", "42\r\nME\r\n"},
                                                       {"data/savegame1.dat", "progress"}};
  // The player files are written before installing; installing twice checks that neither run
  // touches them.
  for (const auto& f : files) std::ofstream(dir_ / f.first, std::ios::binary) << f.second;
  ASSERT_EQ(Install(), 0);
  ASSERT_EQ(Install(), 0);
  for (const auto& f : files) EXPECT_EQ(DiskBytes(dir_ / f.first), f.second) << f.first;
}

TEST(MediaGenerator, SameInputsGiveTheSameBytes) {
  fs::path out = fs::temp_directory_path() / ("quorvane-mediagen-" + std::to_string(::getpid()));
  fs::remove_all(out);
  std::string cmd = std::string("\"") + QV_MEDIAGEN + "\" --out \"" + out.string() + "\" --assets \"" QV_ASSETS_DIR "\"";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  size_t compared = 0;
  for (const auto& f : Files()) {
    std::string again = DiskBytes(out / f.first);
    // memcmp runs only when the sizes match; a file missing from the output reads as empty and
    // fails.
    EXPECT_TRUE(again.size() == f.second.size && std::memcmp(again.data(), f.second.data, again.size()) == 0)
        << f.first;
    ++compared;
  }
  EXPECT_EQ(compared, Files().size());
  fs::remove_all(out);
}

TEST(MediaGenerator, RefusesBadArguments) {
  // An unknown --only value must fail, and stderr is discarded.
  std::string cmd = std::string("\"") + QV_MEDIAGEN + "\" --only everything --out /tmp --assets /tmp 2>/dev/null";
  EXPECT_NE(std::system(cmd.c_str()), 0);
  // A nonexistent assets directory must fail too; the output directory it may have created is
  // removed afterwards.
  std::string noAssets = std::string("\"") + QV_MEDIAGEN + "\" --out /tmp/quorvane-noassets --assets /nonexistent --only screens 2>/dev/null";
  EXPECT_NE(std::system(noAssets.c_str()), 0);
  fs::remove_all("/tmp/quorvane-noassets");
}

}  // namespace
