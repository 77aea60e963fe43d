// Frames as draw lists: a frame made by the same draws as the frame shown last is not sent
// again, and nothing that changes what a frame shows may pass for the same.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <vector>

#include "headless_fixture.h"
#include "platform/canvas.h"
#include "platform/display.h"
#include "platform/image.h"

using namespace plat;

namespace {

using Frame = std::vector<uint32_t>;

// Each pixel a different colour, half of them see-through.
Image Pattern(int w, int h, int frames, uint32_t seed) {
  std::vector<uint32_t> pixels(size_t(w) * h * frames);
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = (uint32_t(i) * 2654435761u + seed * 40503u) | ((i & 1) ? 0xFF000000u : 0);
  return Image(w, h, frames, std::move(pixels), 0, true);
}

Frame Shown(const HeadlessBackend& hb) { return hb.lastFrame; }

Frame Current() {
  const uint32_t* p = FramePixels();
  return Frame(p, p + kFrameWidth * kFrameHeight);
}

// A frame drawn from scratch with every kind of draw, each with its own state.
struct Scene {
  Scene() : placed(new (storage) Image(Pattern(16, 12, 1, 1))) {}
  ~Scene() { placed->~Image(); }
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  void Draw() {
    SetViewport(0, 0, kFrameWidth, kFrameHeight);
    SetClsColor(clsR, 40, 60);
    Cls();
    SetBlend(blend);
    SetColor(r, g, b);
    SetAlpha(alpha);
    SetScale(sx, sx);
    SetViewport(vx, 0, kFrameWidth, kFrameHeight);
    DrawImage(*strip, x, 20, frame);
    DrawImage(*placed, 200, 20);
    DrawRect(300, 20, 20, 10);
    SetFont(font);
    DrawText(text, 100, 100);
    SetViewport(0, 0, kFrameWidth, kFrameHeight);
    SetScale(1, 1);
  }

  ImagePtr strip = std::make_shared<Image>(Pattern(20, 20, 2, 7));
  alignas(Image) unsigned char storage[sizeof(Image)];
  Image* placed;
  int clsR = 20, r = 200, g = 100, b = 50, vx = 0, frame = 0;
  float alpha = 0.5f, sx = 1.5f, x = 10;
  BlendMode blend = kBlendAlpha;
  Text text = "AB";
  FontPtr font;  // the default font
};

class FramesTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    ASSERT_TRUE(OpenDisplay(800, 600, 0, 60));
  }
  // The frame the plain route draws: every draw at once, pixel by pixel.
  static Frame DrawnPlainly(const std::function<void()>& draw) {
    SetRenderRoute(kRoutePlain);
    draw();
    Frame f = Current();
    SetRenderRoute(kRouteFast);
    return f;
  }
};

TEST_F(FramesTest, TheSameDrawsAgainAreCountedAndCalledBackButNotSent) {
  Scene s;
  int callbacks = 0;
  hb.onPresent = [&](HeadlessBackend&) { ++callbacks; };
  const int presents = hb.presentCount, sent = hb.changedPresentCount;
  for (int i = 0; i < 4; ++i) {
    s.Draw();
    Flip();
  }
  EXPECT_EQ(hb.presentCount - presents, 4);
  EXPECT_EQ(callbacks, 4);
  EXPECT_EQ(hb.changedPresentCount - sent, 1);
  EXPECT_EQ(Shown(hb), DrawnPlainly([&] { s.Draw(); }));
}

TEST_F(FramesTest, AFrameWithNothingDrawnIsTheFrameShownAndIsNotSent) {
  Scene s;
  s.Draw();
  Flip();
  const Frame shown = Shown(hb);
  const int sent = hb.changedPresentCount;
  Flip();
  Flip();
  EXPECT_EQ(hb.changedPresentCount, sent);
  EXPECT_EQ(Current(), shown);
}

TEST_F(FramesTest, AFrameReadMidwayThenDrawnAsTheLastOneEndsWithTheLastOnesPixels) {
  // A read carries out the draws so far; a later clear of the whole frame starts the list again,
  // so the frame's draws equal the last ones while its pixels still hold the earlier clear.
  Scene s;
  s.Draw();
  Flip();
  const Frame shown = Shown(hb);
  SetClsColor(0, 0, 255);
  Cls();
  ASSERT_NE(GrabImage(0, 0, 4, 4), nullptr);
  s.Draw();
  Flip();
  EXPECT_EQ(Current(), shown);
}

TEST_F(FramesTest, EachChangeOfWhatAFrameShowsIsSent) {
  struct Case {
    const char* name;
    std::function<void(Scene&)> change;
  };
  const Case cases[] = {
      {"colour", [](Scene& s) { s.g = 101; }},
      {"alpha", [](Scene& s) { s.alpha = 0.75f; }},
      {"blend mode", [](Scene& s) { s.blend = kBlendMask; }},
      {"viewport", [](Scene& s) { s.vx = 15; }},
      {"scale", [](Scene& s) { s.sx = 2; }},
      {"clear colour", [](Scene& s) { s.clsR = 21; }},
      {"position", [](Scene& s) { s.x = 11; }},
      {"frame of the strip", [](Scene& s) { s.frame = 1; }},
      {"text", [](Scene& s) { s.text = "AC"; }},
      {"font", [](Scene& s) {
         s.font = std::make_shared<Font>(*DefaultFont());
         s.font->glyphs['A'] = s.font->glyphs['X'];
       }},
      {"pixels changed", [](Scene& s) {
         s.strip->ChangePixels([](uint32_t* p) { p[5] = 0xFF0000FFu; });
       }},
      {"the image given other pixels of another size", [](Scene& s) {
         *s.strip = Pattern(22, 20, 2, 7);
       }},
      {"flags", [](Scene& s) { s.strip->flags = kImageFiltered; }},
      {"another image in the same place in memory", [](Scene& s) {
         s.placed->~Image();
         s.placed = new (s.storage) Image(Pattern(16, 12, 1, 2));
       }},
  };
  for (const Case& c : cases) {
    Scene s;
    s.Draw();
    Flip();
    const Frame before = Shown(hb);
    s.Draw();
    Flip();
    const int sent = hb.changedPresentCount;
    c.change(s);
    s.Draw();
    Flip();
    EXPECT_EQ(hb.changedPresentCount, sent + 1) << c.name;
    const Frame after = Shown(hb);
    EXPECT_NE(after, before) << c.name;
    EXPECT_EQ(after, DrawnPlainly([&] { s.Draw(); })) << c.name;
  }
}

// A frame of a few draws at known places, for what a change of one of them sends.
struct Layout {
  void Draw() {
    SetViewport(0, 0, kFrameWidth, kFrameHeight);
    SetScale(1, 1);
    SetColor(255, 255, 255);
    if (clear) {
      SetClsColor(0, 0, 40);
      Cls();
    }
    SetBlend(kBlendSolid);
    SetColor(200, rectG, 0);
    DrawRect(rectX, 100, 40, 30);
    SetBlend(kBlendAlpha);
    SetColor(255, 255, 255);
    DrawImage(*image, 500, imageY);
    SetFont(nullptr);
    SetScale(2, 2);
    DrawText(text, 100, 400);
    SetColor(outlineR, 0, 0);
    DrawTextOutline("OUT", 400, 450, 2);
    SetColor(255, 255, 255);
    DrawText("OUT", 400, 450);
    SetScale(1, 1);
    if (extra) DrawRect(700, 500, 20, 20);
  }

  bool clear = true, extra = false;
  float rectX = 100, imageY = 300;
  int rectG = 0, outlineR = 200;
  Text text = "AB";
  ImagePtr image = std::make_shared<Image>(Pattern(30, 20, 1, 5));
};

TEST_F(FramesTest, WhatAFrameChangedIsAllThatIsSent) {
  // The default font at scale 2: letters 12 pixels apart, 26 high; the outline 2 more a side.
  struct Case {
    const char* name;
    std::function<void(Layout&)> before, after;
    FrameArea within;  // where the changed draws were and are
  };
  const auto none = [](Layout&) {};
  const Case cases[] = {
      {"a rectangle moved", none, [](Layout& l) { l.rectX = 120; }, {100, 100, 160, 130}},
      {"a rectangle's colour", none, [](Layout& l) { l.rectG = 50; }, {100, 100, 140, 130}},
      {"an image moved", none, [](Layout& l) { l.imageY = 310; }, {500, 300, 530, 330}},
      {"an image's pixels", none,
       [](Layout& l) { l.image->ChangePixels([](uint32_t* p) { p[0] = 0xFF00FF00u; }); },
       {500, 300, 530, 320}},
      {"a text", none, [](Layout& l) { l.text = "AC"; }, {100, 400, 124, 426}},
      {"a longer text", none, [](Layout& l) { l.text = "ABCD"; }, {100, 400, 148, 426}},
      {"an outline's colour", none, [](Layout& l) { l.outlineR = 90; },
       {397, 447, 439, 479}},
      {"a draw added", none, [](Layout& l) { l.extra = true; }, {700, 500, 720, 520}},
      {"a draw left out", [](Layout& l) { l.extra = true; }, [](Layout& l) { l.extra = false; },
       {700, 500, 720, 520}},
      {"drawn over the frame shown", none, [](Layout& l) { l.clear = false; },
       {100, 100, 720, 520}},
  };
  for (const Case& c : cases) {
    Layout l;
    c.before(l);
    l.Draw();
    Flip();
    l.Draw();
    Flip();
    c.after(l);
    l.Draw();
    Flip();
    const FrameArea& sent = hb.lastChanged;
    EXPECT_FALSE(sent.Empty()) << c.name;
    EXPECT_TRUE(sent.x0 >= c.within.x0 && sent.y0 >= c.within.y0 && sent.x1 <= c.within.x1 &&
                sent.y1 <= c.within.y1)
        << c.name << ": sent " << sent.x0 << "," << sent.y0 << " to " << sent.x1 << ","
        << sent.y1;
    // And what is shown, sent only in part, is the whole frame.
    Layout plain;
    c.before(plain);
    plain.image = l.image;
    const Frame expected = DrawnPlainly([&] {
      plain.Draw();
      c.after(plain);
      plain.Draw();
    });
    EXPECT_EQ(Shown(hb), expected) << c.name;
  }
}

// Only the changed part is drawn again: a text under it, half covered by a later solid draw
// that changed, still shows its other half there.
TEST_F(FramesTest, ATextHalfCoveredInAChangedAreaKeepsItsUncoveredHalf) {
  int cover = 0;
  auto draw = [&] {
    SetViewport(0, 0, kFrameWidth, kFrameHeight);
    SetClsColor(0, 0, 40);
    Cls();
    SetBlend(kBlendSolid);
    SetColor(0, 200, cover);
    DrawRect(90, 95, 5, 5);  // changes too, so the area reaches past the text's left
    SetFont(nullptr);
    SetScale(2, 2);
    SetBlend(kBlendAlpha);
    SetColor(255, 255, 255);
    DrawText("AB", 100, 100);
    SetScale(1, 1);
    SetBlend(kBlendSolid);
    SetColor(200, cover, 0);
    DrawRect(112, 90, 30, 50);  // over the B
  };
  draw();
  Flip();
  cover = 90;
  draw();
  Flip();
  ASSERT_FALSE(hb.lastChanged.Empty());
  EXPECT_EQ(Shown(hb), DrawnPlainly(draw));
}

TEST_F(FramesTest, AGrabbedImageDrawnInPlaceOfTheLastOneIsSent) {
  // The picture screen's closing frame: a grab of the frame drawn over the next frame.
  ImagePtr grab;
  for (int i = 0; i < 3; ++i) {
    SetClsColor(10 * i, 0, 0);
    Cls();
    grab = GrabImage(0, 0, kFrameWidth, kFrameHeight);
    DrawImage(*grab, 0, 0);
    Flip();
    EXPECT_EQ(Shown(hb)[0], 0xFF000000u | uint32_t(10 * i) << 16) << i;
  }
}

TEST_F(FramesTest, DrawsOverTheLastFrameAreSentEveryTime) {
  // Half-transparent white over the last frame: each frame lighter than the one before.
  SetClsColor(0, 0, 0);
  Cls();
  Flip();
  SetBlend(kBlendAlpha);
  SetAlpha(0.5f);
  uint32_t last = Shown(hb)[0] & 255;
  for (int i = 0; i < 4; ++i) {
    const int sent = hb.changedPresentCount;
    DrawRect(0, 0, 10, 10);
    Flip();
    EXPECT_EQ(hb.changedPresentCount, sent + 1) << i;
    const uint32_t now = Shown(hb)[0] & 255;
    EXPECT_GT(now, last) << i;
    last = now;
  }
}

TEST_F(FramesTest, AnImageGoneBeforeTheFrameEndsIsDrawnAsItWas) {
  const Image kept = Pattern(30, 30, 1, 3);
  const Frame expected = DrawnPlainly([&] {
    SetClsColor(0, 0, 0);
    Cls();
    SetBlend(kBlendAlpha);
    DrawImage(kept, 50, 50);
    DrawImage(kept, 150, 50);
    DrawImage(kept, 250, 50);
  });
  SetClsColor(0, 0, 0);
  Cls();
  SetBlend(kBlendAlpha);
  // Images made after one goes take its memory, with other pixels.
  std::vector<Image> later;
  {
    const Image gone = Pattern(30, 30, 1, 3);
    DrawImage(gone, 50, 50);
  }
  later.push_back(Pattern(30, 30, 1, 9));
  {
    // A copy outlives the image drawn; the draw is still of the one that went.
    auto drawn = std::make_unique<Image>(Pattern(30, 30, 1, 3));
    DrawImage(*drawn, 150, 50);
    const Image copy = *drawn;
    drawn.reset();
    later.push_back(Pattern(30, 30, 1, 9));
    DrawImage(copy, 250, 50);
  }
  Flip();
  EXPECT_EQ(Shown(hb), expected);
}

TEST_F(FramesTest, AnImageChangedAfterADrawIsDrawnThereAsItWasAtTheDraw) {
  // Then drawn again as it is now, as drawing at once does.
  struct Case {
    const char* name;
    std::function<void(Image&)> change;
  };
  const Case cases[] = {
      {"pixels changed", [](Image& img) {
         img.ChangePixels([](uint32_t* p) { std::fill(p, p + 30 * 20, 0xFFFF0000u); });
       }},
      {"given other pixels", [](Image& img) { img = Pattern(20, 30, 1, 8); }},
      {"moved into another image that goes", [](Image& img) { Image taken = std::move(img); }},
  };
  for (const Case& c : cases) {
    auto draw = [&] {
      Image img = Pattern(30, 20, 1, 3);
      SetClsColor(0, 0, 0);
      Cls();
      SetBlend(kBlendAlpha);
      DrawImage(img, 50, 50);
      c.change(img);
      DrawImage(img, 150, 50);
    };
    const Frame expected = DrawnPlainly(draw);
    draw();
    Flip();
    EXPECT_EQ(Shown(hb), expected) << c.name;
  }
}

TEST_F(FramesTest, ReadingTheFrameSeesEveryDrawSoFar) {
  SetBlend(kBlendSolid);
  SetClsColor(0, 0, 0);
  Cls();
  SetColor(255, 0, 0);
  DrawRect(0, 0, 10, 10);
  ImagePtr grab = GrabImage(0, 0, 20, 20);
  EXPECT_EQ(grab->Pixels()[0], 0xFFFF0000u);
  EXPECT_EQ(grab->Pixels()[15], 0xFF000000u);
  SetColor(0, 255, 0);
  DrawRect(10, 0, 10, 10);
  EXPECT_EQ(FramePixels()[0], 0xFFFF0000u);
  EXPECT_EQ(FramePixels()[15], 0xFF00FF00u);
}

TEST_F(FramesTest, PixelsWrittenThroughTheFrameAreSentAndDrawnOverAfterwards) {
  Scene s;
  s.Draw();
  Flip();
  const Frame clean = Shown(hb);
  s.Draw();
  FramePixels()[0] = 0xFF123456u;
  int sent = hb.changedPresentCount;
  Flip();
  EXPECT_EQ(hb.changedPresentCount, sent + 1);
  EXPECT_EQ(Shown(hb)[0], 0xFF123456u);
  // The same draws again: the frame shown held a pixel of their own, so they are drawn.
  sent = hb.changedPresentCount;
  s.Draw();
  Flip();
  EXPECT_EQ(hb.changedPresentCount, sent + 1);
  EXPECT_EQ(Shown(hb), clean);
}

TEST_F(FramesTest, AWindowOpenedAgainIsSentItsFirstFrame) {
  // Opening clears to black and presents twice: the first is sent, the second is the same.
  for (int i = 0; i < 2; ++i) {
    const int sent = hb.changedPresentCount;
    ASSERT_TRUE(OpenDisplay(800, 600, 0, 60));
    EXPECT_EQ(hb.changedPresentCount, sent + 1) << i;
  }
}

}  // namespace
