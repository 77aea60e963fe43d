// GENERATOR-INTERNAL: FreeType text for the generated screens.
#include "text_render.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace mediagen {

// Kept behind a pointer so that the header needs no FreeType include.
struct TextFont::Impl {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
};

// If either step fails, the destructor will not run for this half-built object. So the library (if
// it was initialised) and impl_ are freed here before throwing.
TextFont::TextFont(const std::string& path) : impl_(new Impl) {
  if (FT_Init_FreeType(&impl_->lib) != 0 || FT_New_Face(impl_->lib, path.c_str(), 0, &impl_->face) != 0) {
    if (impl_->lib) FT_Done_FreeType(impl_->lib);
    delete impl_;
    throw std::runtime_error("cannot read the font " + path);
  }
}

TextFont::~TextFont() {
  FT_Done_Face(impl_->face);
  FT_Done_FreeType(impl_->lib);
  delete impl_;
}

// Each byte is looked up as its own character code, and bytes whose glyph fails to load are
// skipped. Advances add up in 26.6 fixed point and are rounded up: a pen of 1000 gives
// (1000+63)/64 = 16 pixels.
int TextFont::Width(const std::string& text, int px) {
  FT_Set_Pixel_Sizes(impl_->face, 0, FT_UInt(px));
  long pen = 0;
  for (unsigned char ch : text) {
    if (FT_Load_Char(impl_->face, ch, FT_LOAD_DEFAULT) != 0) continue;
    pen += impl_->face->glyph->advance.x;
  }
  return int((pen + 63) / 64);
}

Raster TextFont::Render(const std::string& text, int px, Color color, int pad) {
  FT_Face face = impl_->face;
  FT_Set_Pixel_Sizes(face, 0, FT_UInt(px));
  // Both metrics are rounded up to whole pixels. FreeType's descender is negative, hence the
  // negation, and their sum is the raster's text height.
  int ascender = int((face->size->metrics.ascender + 63) / 64);
  int descender = int((-face->size->metrics.descender + 63) / 64);
  Raster out(Width(text, px) + 2 * pad, ascender + descender + 2 * pad);
  long pen = 0;  // 26.6 fixed point
  for (unsigned char ch : text) {
    if (FT_Load_Char(face, ch, FT_LOAD_RENDER) != 0) continue;
    const FT_GlyphSlot g = face->glyph;
    const FT_Bitmap& bm = g->bitmap;
    // The pen is rounded to the nearest pixel (+32). The baseline sits at pad+ascender, and
    // bitmap_top counts upward from it.
    int ox = pad + int((pen + 32) / 64) + g->bitmap_left;
    int oy = pad + ascender - g->bitmap_top;
    for (unsigned y = 0; y < bm.rows; ++y)
      for (unsigned x = 0; x < bm.width; ++x) {
        // Rows are read at the bitmap's pitch, and each byte is coverage, turned into 0 to 1 for
        // blending. Zero coverage is skipped.
        uint8_t cov = bm.buffer[y * unsigned(bm.pitch) + x];
        if (cov) BlendAt(out, ox + int(x), oy + int(y), color, cov / 255.0f);
      }
    pen += g->advance.x;
  }
  return out;
}

// Grows the text by a disc: each output pixel takes the highest alpha within radius of it, with
// the text placed radius pixels in. The limit radius²+radius rounds the disc. For radius 1 it is
// 2, so all eight neighbours count. Rows of the search stop once 255 is found.
Raster Outline(const Raster& text, int radius, Color color) {
  Raster out(text.w + 2 * radius, text.h + 2 * radius);
  for (int y = 0; y < out.h; ++y)
    for (int x = 0; x < out.w; ++x) {
      int best = 0;
      for (int dy = -radius; dy <= radius && best < 255; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
          if (dx * dx + dy * dy > radius * radius + radius) continue;
          int sx = x - radius + dx, sy = y - radius + dy;
          if (sx < 0 || sy < 0 || sx >= text.w || sy >= text.h) continue;
          best = std::max(best, int(text.At(sx, sy).a));
        }
      // The alpha scales by the colour's own: best 255 with color.a 128 gives 128.
      out.At(x, y) = WithAlpha(color, best * color.a / 255);
    }
  return out;
}

}  // namespace mediagen
