// The platform's own small font, used until the game selects its own, so that anything drawn
// early is still readable: the public-domain fixed font 6x13 of the X distribution, in the
// file that Debian ships (assets/font/, assets/SOURCES.md), built into the platform library
// (default_font.S) and read through FreeType as the game's font is. Hard pixels: the glyphs
// are not smoothed, nor filtered when scaled.
#include <cstddef>
#include <cstdint>

#include "platform/font.h"

extern "C" const uint8_t qv_default_font[];
extern "C" const uint8_t qv_default_font_end[];

namespace plat {

namespace {

constexpr int kPixelSize = 13;

FontPtr BuildDefaultFont() {
  FontPtr font = LoadImageFontFromBytes(
      qv_default_font, size_t(qv_default_font_end - qv_default_font), kPixelSize, 0);
  if (!font) {  // a FreeType without gzip: no text rather than no program
    font = std::make_shared<Font>();
    font->pixelSize = kPixelSize;
    return font;
  }
  // The file keeps line-drawing glyphs at the control codes, which are no characters of a text.
  for (int u = 0; u < 32; ++u) font->glyphs[u] = Glyph{};
  return font;
}

}  // namespace

FontPtr DefaultFont() {
  static FontPtr font = BuildDefaultFont();
  return font;
}

}  // namespace plat
