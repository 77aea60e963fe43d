// Pictures of one colour, as small as zlib makes them, written a row at a time so that even a
// huge one costs little to make. For tests and benchmarks of hostile picture files.
#pragma once
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <vector>

// Every byte of the image data is `fill`; empty on failure.
inline std::vector<uint8_t> PlainPng(png_uint_32 width, png_uint_32 height, int bitDepth,
                                     int colorType = PNG_COLOR_TYPE_GRAY, png_byte fill = 0) {
  struct Out {
    static void Append(png_structp png, png_bytep data, png_size_t size) {
      auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
      out->insert(out->end(), data, data + size);
    }
  };
  int channels = 1;  // gray, palette
  if (colorType == PNG_COLOR_TYPE_GRAY_ALPHA) channels = 2;
  if (colorType == PNG_COLOR_TYPE_RGB) channels = 3;
  if (colorType == PNG_COLOR_TYPE_RGBA) channels = 4;
  std::vector<uint8_t> out;
  std::vector<png_byte> row((size_t(width) * channels * bitDepth + 7) / 8, fill);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, Out::Append, nullptr);
  png_set_compression_level(png, 9);
  png_set_IHDR(png, info, width, height, bitDepth, colorType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (png_uint_32 y = 0; y < height; ++y) png_write_row(png, row.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}
