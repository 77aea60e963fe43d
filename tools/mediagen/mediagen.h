// GENERATOR-INTERNAL: shared entry points of the media generator.
// mediagen writes every built-in file of the game (and the disk files data/splash.png and
// data/logo.png) into one output folder. Same inputs, same bytes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace mediagen {

struct Paths {
  std::string out;     // output folder; files go to out + "/" + "data/..."
  std::string assets;  // the repository's assets/ folder
};

// Writes bytes to paths.out + "/" + relPath, creating folders, only when the content differs
// from what is there (keeps timestamps of unchanged files).
void WriteFile(const Paths& paths, const std::string& relPath, const std::vector<uint8_t>& bytes);

// pictures.cpp: the 350 pictures data/pics/bild<n>a.png / bild<n>b.png, the 21 place images
// data/screens/place<p>.png, and data/data/leveldata.dat.
void GeneratePictures(const Paths& paths);

// The rest: sounds, buttons.dat and map.dat, the other screens and strips, splash and logo,
// the font.
void GenerateSounds(const Paths& paths);
void GenerateTables(const Paths& paths);
void GenerateScreens(const Paths& paths);

// contact_sheet.cpp: reads the generated media under paths.out and writes one PNG showing every
// place image and a few pictures of each place, for a person to look at.
void WriteContactSheet(const Paths& paths, const std::string& outPng);

}  // namespace mediagen
