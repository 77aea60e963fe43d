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
//
// Draws are recorded, each with the state it uses, and carried out when the frame ends or is
// read (FramePixels, GrabImage). A frame whose draws are those of the frame shown last is not
// drawn again: EndFrame says so, and the display does not send it. A draw of an image keeps the
// image's pixels as they were (image.h), so what becomes of the image afterwards changes
// nothing of it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/font.h"
#include "platform/image.h"
#include "platform/text.h"

namespace plat {

constexpr int kFrameWidth = 800;
constexpr int kFrameHeight = 600;

enum BlendMode : int32_t { kBlendMask, kBlendSolid, kBlendAlpha };

// A rectangle of frame pixels: columns x0 to x1 and rows y0 to y1, x1 and y1 excluded.
struct FrameArea {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Empty() const { return x0 >= x1 || y0 >= y1; }
};
constexpr FrameArea kWholeFrame{0, 0, kFrameWidth, kFrameHeight};

// The frame being drawn: kFrameWidth * kFrameHeight pixels 0xFFRRGGBB, row by row, with every
// draw so far carried out. What is written through it is kept, and the frame is sent at its
// end. Later draws show only through a new call.
uint32_t* FramePixels();

// Back to the state a newly opened display has: colour white, alpha 1, mask blending, clear
// colour black, scale 1, whole-frame viewport, default font; and the next frame is sent
// whatever it holds (ForgetShownFrame).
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
// The outline of a text: copies of it at every whole-pixel offset from -width to width on
// both axes, in the current colour, drawn one after another (dx outer, dy inner).
void DrawTextOutline(const Text& text, float x, float y, int width);

// Unscaled metrics of the current font, in whole pixels.
int TextWidth(const Text& text);
int TextHeight();

// Copies a rectangle of the frame being drawn into a new opaque image (no transparency).
ImagePtr GrabImage(int x, int y, int width, int height);

// ---- frames (the display, tests and benchmarks) ----

// Ends the frame being drawn: its pixels are then those to show, and stay as the start of the
// next frame. False when the frame is the one shown last (nothing was drawn, or the same draws
// that gave the last frame from scratch): then it was not drawn again.
bool EndFrame();
// The pixels of the frame ended last, to be sent: valid until the next draw or read.
const uint32_t* EndedFramePixels();
// The next EndFrame reports a change whatever was drawn, as after opening a new window.
void ForgetShownFrame();
// Where the frame ended last may differ from the frame ended when this was asked before (the
// whole frame the first time and after ForgetShownFrame); empty when nowhere. Known from the
// frames' draws, without comparing pixels.
FrameArea TakeChangedArea();

enum DrawKind : int32_t { kDrawCls, kDrawImage, kDrawRect, kDrawText, kDrawTextOutline };

// The drawing state a draw uses.
struct DrawState {
  int32_t r = 255, g = 255, b = 255;
  float alpha = 1.0f;
  BlendMode blend = kBlendMask;
  uint32_t clsColor = 0xFF000000u;
  float sx = 1.0f, sy = 1.0f;
  int32_t vx = 0, vy = 0, vw = kFrameWidth, vh = kFrameHeight;  // viewport
};

// How a draw is made: its kind, the drawing state and its arguments, with the parts its kind
// does not use at their defaults. Frames compare it as a whole, byte for byte, so a field added
// here counts by itself; every field takes 4 bytes, which leaves no padding to compare.
struct DrawSetup {
  DrawKind kind = kDrawCls;
  DrawState state;
  float x = 0, y = 0, w = 0, h = 0;  // position; w and h: a rectangle's size
  int32_t frame = 0;                 // of an image
  int32_t outline = 0;               // width of a text outline
  uint32_t imageFlags = 0;           // in force when the image was drawn
};
static_assert(sizeof(DrawSetup) == 20 * 4, "DrawSetup is compared byte for byte: 4-byte fields");
bool SameSetup(const DrawSetup& a, const DrawSetup& b);

// One draw: how it is made, and what it draws.
struct DrawCall {
  DrawSetup setup;
  std::shared_ptr<const ImageContent> image;  // the image's pixels as they were at the draw
  const Font* font = nullptr;                 // kept alive by the list
  uint32_t textAt = 0, textSize = 0;          // the text, in DrawList::text
};

// A frame's draws since it last started from scratch (a draw that sets every pixel).
struct DrawList {
  std::vector<DrawCall> calls;
  std::string text;
  std::vector<FontPtr> fonts;
  bool fromScratch = false;  // the first call sets every pixel: the list alone makes the frame
  Text TextOf(const DrawCall& c) const { return text.substr(c.textAt, c.textSize); }
};

// The draws of the frame ended last.
const DrawList& LastFrameDraws();

// ---- routes (tests and benchmarks) ----

// kRouteFast: the game's route. kRoutePlain: every draw carried out at once pixel by pixel,
// samples computed afresh, outlines as copies, every frame sent. kRouteChecked: the fast route,
// with the plain one drawn alongside and the two compared at every EndFrame.
enum RenderRoute { kRouteFast, kRoutePlain, kRouteChecked };
void SetRenderRoute(RenderRoute route);

// What the checked route has found since it was chosen: every frame must be the same, byte for
// byte, by both routes.
struct RouteCheck {
  int frames = 0;               // ends compared
  int pixelsDiffering = 0;      // over all of them
  int maxDifference = 0;        // largest difference of a channel (alpha included)
  int firstDifferingFrame = -1; // from 0
  // And each changed area taken: pixels changed since the one before outside it.
  int areasTaken = 0;
  int pixelsChangedOutside = 0;
  int firstAreaMissing = -1;  // the first area taken that missed some, from 0
};
const RouteCheck& RouteCheckResult();

}  // namespace plat
