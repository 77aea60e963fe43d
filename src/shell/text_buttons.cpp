/*
 * Draws text and button faces at a size measured against 64: each call sets the platform's scale
 * and colour, draws, then leaves scale 1 and white for whatever draws next. DrawTextScaled places
 * text by its left edge or its centre; DrawButton stretches the button image over a rectangle and
 * centres the label inside it.
 */
#include "platform/canvas.h"
#include "shell/shell.h"

void GameShell::DrawTextScaled(const Text& align, int x, int y, const Text& text, float size,
                               int r, int g, int b, int outlineR, int outlineG, int outlineB,
                               int outlineWidth) {
  float s = size / 64.0f;
  plat::SetScale(s, s);
  // The width at the drawn size: a TextWidth of 200 at size 32 gives 100, so "c" at x 400 starts
  // at 350.
  int w = int(double(plat::TextWidth(text)) * size / 64.0);
  if (align == "c") x = x - w / 2;
  if (outlineWidth > 0) {
    // The text at every offset up to the width, drawn as one shape.
    plat::SetColor(outlineR, outlineG, outlineB);
    plat::DrawTextOutline(text, float(x), float(y), outlineWidth);
  }
  plat::SetColor(r, g, b);
  plat::DrawText(text, float(x), float(y));
  plat::SetScale(1, 1);
  plat::SetColor(255, 255, 255);
}

void GameShell::DrawButton(float x1, float y1, float x2, float y2, const Text& label, float size,
                           int r, int g, int b, int highlight) {
  // Only a highlight of exactly 1 darkens the face to half brightness.
  if (highlight == 1) plat::SetColor(128, 128, 128);
  else plat::SetColor(255, 255, 255);
  if (Shell.ButtonImage) {
    const plat::Image& face = *Shell.ButtonImage;
    plat::SetScale((x2 - x1) / float(face.Width()), (y2 - y1) / float(face.Height()));
    plat::DrawImage(face, x1, y1);
  }
  float s = size / 64.0f;
  plat::SetScale(s, s);
  float tw = float(plat::TextWidth(label)) * size / 64.0f;
  float th = float(plat::TextHeight()) * size / 64.0f;
  float lx = x1 + ((x2 - x1) - tw) / 2;
  float ly = y1 + ((y2 - y1) - th) / 2;
  plat::SetColor(r, g, b);
  plat::DrawText(label, lx, ly);
  plat::SetScale(1, 1);
  plat::SetColor(255, 255, 255);
}
