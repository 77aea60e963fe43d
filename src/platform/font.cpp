// Image fonts: FreeType renders each of the 256 units once, at load time; drawing is then
// only image blits (canvas.cpp).
#include "platform/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <vector>

#include "platform/files.h"

namespace plat {
namespace {

int RoundPixels(FT_Pos v26_6) { return int((v26_6 + 32) >> 6); }

// Reads the stream whole: FreeType keeps reading from the buffer while the face is open.
bool ReadAll(Stream& s, std::vector<uint8_t>* out) {
  int64_t size = s.Size();
  if (size > 0 && size < (int64_t(1) << 30)) out->reserve(size_t(size));
  uint8_t chunk[16384];
  for (;;) {
    size_t n = s.Read(chunk, sizeof chunk);
    if (n == 0) break;
    out->insert(out->end(), chunk, chunk + n);
    if (out->size() > (size_t(1) << 30)) return false;
  }
  return !out->empty();
}

// White pixels with the glyph's coverage in alpha; none for a glyph without any (a bitmap
// font's space is a whole blank cell).
ImagePtr GlyphImage(const FT_Bitmap& bm, bool smooth) {
  if (bm.width == 0 || bm.rows == 0 || !bm.buffer) return nullptr;
  std::vector<uint32_t> pixels(size_t(bm.width) * bm.rows);
  for (unsigned y = 0; y < bm.rows; ++y) {
    const uint8_t* src = bm.buffer + ptrdiff_t(y) * bm.pitch;
    uint32_t* dst = pixels.data() + size_t(y) * bm.width;
    for (unsigned x = 0; x < bm.width; ++x) {
      uint32_t cover;
      if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
        cover = (src[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
      else if (bm.num_grays > 1 && bm.num_grays != 256)
        cover = uint32_t(src[x]) * 255 / (bm.num_grays - 1);
      else
        cover = src[x];
      dst[x] = (cover << 24) | 0x00FFFFFFu;
    }
  }
  // A glyph with no coverage at all (a bitmap font's space) gets no image.
  if (std::none_of(pixels.begin(), pixels.end(), [](uint32_t p) { return p >> 24 != 0; }))
    return nullptr;
  return std::make_shared<Image>(int(bm.width), int(bm.rows), 1, std::move(pixels),
                                 smooth ? unsigned(kImageFiltered) : 0u, true);
}

FontPtr RenderFont(FT_Face face, int pixelSize, unsigned style) {
  if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize)) != 0) return nullptr;
  const bool smooth = (style & kFontSmooth) != 0;
  auto font = std::make_shared<Font>();
  font->pixelSize = pixelSize;
  font->style = style;
  font->lineHeight = RoundPixels(face->size->metrics.height);
  const int ascender = RoundPixels(face->size->metrics.ascender);
  const FT_Int32 load = FT_LOAD_DEFAULT | (smooth ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO);
  const FT_Render_Mode render = smooth ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO;
  for (int u = 0; u < 256; ++u) {
    FT_UInt index = FT_Get_Char_Index(face, FT_ULong(u));
    if (index == 0) continue;  // missing: not present, no room
    if (FT_Load_Glyph(face, index, load) != 0) continue;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, render) != 0) continue;
    Glyph& g = font->glyphs[u];
    g.present = true;
    g.advance = RoundPixels(slot->advance.x);
    g.offsetX = slot->bitmap_left;
    g.offsetY = ascender - slot->bitmap_top;
    g.image = GlyphImage(slot->bitmap, smooth);
  }
  return font;
}

}  // namespace

FontPtr LoadImageFontFromBytes(const uint8_t* bytes, size_t size, int pixelSize, unsigned style) {
  if (pixelSize <= 0 || pixelSize > 1024) return nullptr;
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) != 0) return nullptr;
  FontPtr font;
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(lib, bytes, FT_Long(size), 0, &face) == 0) {
    // Units are U+0000..U+00FF, so a Unicode map is needed; fonts without one have no glyphs.
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0)
      font = RenderFont(face, pixelSize, style);
    FT_Done_Face(face);
  }
  FT_Done_FreeType(lib);
  return font;
}

FontPtr LoadImageFont(const std::string& name, int pixelSize, unsigned style) {
  StreamPtr s = OpenRead(name);
  if (!s) return nullptr;
  std::vector<uint8_t> bytes;
  if (!ReadAll(*s, &bytes)) return nullptr;
  return LoadImageFontFromBytes(bytes.data(), bytes.size(), pixelSize, style);
}

}  // namespace plat
