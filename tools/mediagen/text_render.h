// GENERATOR-INTERNAL: text drawn into rasters with FreeType, from the game's own font.
//
//   TextFont font(paths.assets + "/font/Quicksand-Bold.ttf");
//   Raster label = font.Render("Quorvane", 96, Rgb(250, 210, 110));   // tight box, transparent
//   Draw(img, label, 400 - label.w / 2, 120);
#pragma once
#include <string>

#include "raster.h"

namespace mediagen {

class TextFont {
 public:
  explicit TextFont(const std::string& path);  // throws when the font cannot be read
  ~TextFont();
  TextFont(const TextFont&) = delete;
  TextFont& operator=(const TextFont&) = delete;

  // The text on a transparent raster as wide as its advance and as high as the font's line
  // (ascender to descender) at `px` pixels, plus `pad` pixels on every side.
  Raster Render(const std::string& text, int px, Color color, int pad = 0);
  int Width(const std::string& text, int px);

 private:
  struct Impl;
  Impl* impl_;
};

// A copy of a text raster grown by `radius` pixels in every direction, in one colour: drawn
// under the text it gives an outline.
Raster Outline(const Raster& text, int radius, Color color);

}  // namespace mediagen
