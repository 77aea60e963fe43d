// Image fonts: a TrueType font rendered once at a pixel size into glyph images.
//
//   plat::FontPtr f = plat::LoadImageFont("incbin::data/screens/font.ttf", 64, plat::kFontSmooth);
//   plat::SetFont(f);                       // canvas.h; SetFont(nullptr) = the default font
//   int w = plat::TextWidth("HELLO");       // whole pixels at the loaded size
//
// Text units are 8-bit; unit u is the font's character U+00uu. A unit without a glyph draws
// nothing and takes no room.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/image.h"

namespace plat {

enum FontStyle : unsigned {
  kFontSmooth = 1,  // anti-aliased, filtered and mip-mapped glyph images
};

struct Glyph {
  bool present = false;
  int advance = 0;     // whole pixels at the loaded size
  int offsetX = 0;     // of the glyph image from the pen, at the loaded size
  int offsetY = 0;     // of the glyph image from the line's top (ascender line)
  ImagePtr image;      // white, coverage in alpha; null for blank glyphs such as space
};

struct Font {
  int pixelSize = 0;
  int lineHeight = 0;  // whole pixels at the loaded size
  unsigned style = 0;
  Glyph glyphs[256];
};
using FontPtr = std::shared_ptr<Font>;

// Null when the file cannot be opened or is not a font.
FontPtr LoadImageFont(const std::string& name, int pixelSize, unsigned style = kFontSmooth);
// The same from a font file's bytes in memory (TrueType, bitmap fonts, gzipped or not).
FontPtr LoadImageFontFromBytes(const uint8_t* bytes, size_t size, int pixelSize, unsigned style);
// The platform's own small font, used while no font is selected.
FontPtr DefaultFont();

}  // namespace plat
