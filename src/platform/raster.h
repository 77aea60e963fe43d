// The renderer's pixel work, apart from the drawing state and the frame's draw list (canvas.cpp):
// each function carries out one draw into a frame buffer of kFrameWidth x kFrameHeight pixels.
//
//   raster::Target t{frame, /*plain=*/false};
//   raster::DrawImage(t, state, img->Content(), img->flags, 0, 10.0f, 20.0f);
//
// Two routes give the same pixels. The plain route works pixel by pixel and computes every
// sample afresh; the fast route copies rows where a copy is exact, blends four pixels at a time,
// keeps samples of repeated scaled draws, and draws a text's outline from what it keeps of it.
// Internal to the platform layer.
#pragma once
#include <cstdint>
#include <string_view>

#include "platform/canvas.h"

namespace plat::raster {

using State = DrawState;

struct Target {
  uint32_t* px;
  bool plain;
};

void Cls(const Target& t, const State& s);
void DrawRect(const Target& t, const State& s, float x, float y, float width, float height);
// `flags` stands for the image's flags: those in force when the draw was made.
void DrawImage(const Target& t, const State& s, const ImageContent& image, unsigned flags,
               int frame, float x, float y);
void DrawText(const Target& t, const State& s, const FontPtr& font, std::string_view text,
              float x, float y);
// Copies of the text at every whole-pixel offset up to `width` on each axis, in the state's
// colour. The fast route draws them from what it keeps of the text when the blending allows.
void DrawTextOutline(const Target& t, const State& s, const FontPtr& font, std::string_view text,
                     float x, float y, int width);

using Area = FrameArea;
bool IsWholeFrame(const Area& a);
Area Intersect(const Area& a, const Area& b);
Area Union(const Area& a, const Area& b);  // the smallest rectangle holding both

// The frame pixels a draw touches, clipped to the viewport, and whether it sets every one of
// them to a value that does not depend on what was there.
struct Reach {
  Area area;
  bool whole = false;
};
Reach ClsReach(const State& s);
Reach RectReach(const State& s, float x, float y, float width, float height);
Reach ImageReach(const State& s, const ImageContent& image, int frame, float x, float y);
// The frame pixels a text, or its outline of `width` (0: the text itself), may touch.
Area TextReach(const State& s, const FontPtr& font, std::string_view text, float x, float y,
               int width);

bool ImageDrawable(const ImageContent& image, int frame);

}  // namespace plat::raster
