// The software renderer: one 800x600 frame and the one drawing state.
//
//   plat::SetClsColor(0, 0, 0); plat::Cls();
//   plat::SetBlend(plat::kBlendAlpha); plat::SetAlpha(0.5f);
//   plat::SetScale(2, 2); plat::DrawImage(*img, 0, 0);     // scaled from the top-left corner
//   plat::SetColor(255, 200, 0); plat::DrawText("SCORE", 10, 10);
//   plat::ImagePtr shot = plat::GrabImage(0, 0, 800, 600);
//
// The current colour tints images, rectangles and text (channel * colour / 255). Solid
// blending writes pixels whatever their alpha; alpha blending mixes by pixel alpha times the
// current alpha; mask blending writes only pixels whose alpha is at least one half. The
// viewport clips drawing and clearing and does not move coordinates.
#pragma once
#include <cstdint>

#include "platform/font.h"
#include "platform/image.h"
#include "platform/text.h"

namespace plat {

constexpr int kFrameWidth = 800;
constexpr int kFrameHeight = 600;

enum BlendMode { kBlendMask, kBlendSolid, kBlendAlpha };

// The frame being drawn: kFrameWidth * kFrameHeight pixels 0xFFRRGGBB, row by row.
uint32_t* FramePixels();

// Back to the state a newly opened display has: colour white, alpha 1, mask blending, clear
// colour black, scale 1, whole-frame viewport, default font.
void ResetDrawState();

void SetColor(int r, int g, int b);
void GetColor(int* r, int* g, int* b);
void SetAlpha(float alpha);
float GetAlpha();
void SetBlend(BlendMode mode);
BlendMode GetBlend();
void SetClsColor(int r, int g, int b);
void SetScale(float sx, float sy);
void GetScale(float* sx, float* sy);
void SetViewport(int x, int y, int width, int height);
void GetViewport(int* x, int* y, int* width, int* height);
void SetFont(FontPtr font);  // null selects the default font
FontPtr CurrentFont();

void Cls();  // fills the viewport with the clear colour
void DrawImage(const Image& image, float x, float y, int frame = 0);
void DrawRect(float x, float y, float width, float height);
void DrawText(const Text& text, float x, float y);

// Unscaled metrics of the current font, in whole pixels.
int TextWidth(const Text& text);
int TextHeight();

// Copies a rectangle of the frame being drawn into a new opaque image (no transparency).
ImagePtr GrabImage(int x, int y, int width, int height);

}  // namespace plat
