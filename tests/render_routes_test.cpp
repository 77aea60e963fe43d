// The renderer's fast route against its plain one: the same draws give the same frame, byte
// for byte, whatever the shapes, states, images and texts.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/canvas.h"
#include "platform/font.h"
#include "platform/image.h"

namespace {

using Frame = std::vector<uint32_t>;
using plat::kFrameHeight;
using plat::kFrameWidth;

const char kFontPath[] = QV_SOURCE_DIR "/assets/font/PTN77F.ttf";

plat::ImagePtr MakeImage(int w, int h, int frames, unsigned flags, bool opaque, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint32_t> pixels(size_t(w) * h * frames);
  for (uint32_t& p : pixels) {
    p = rng();
    if (opaque) p |= 0xFF000000u;
    else if (p >> 30 == 0) p &= 0x00FFFFFFu;  // some wholly see-through
    else if (p >> 30 == 1) p |= 0xFF000000u;  // some wholly opaque
  }
  return std::make_shared<plat::Image>(w, h, frames, std::move(pixels), flags, !opaque);
}

// Draws `draw` by one route and returns the frame; what the routes keep stays between calls.
Frame Draw(plat::RenderRoute route, const std::function<void()>& draw) {
  plat::SetRenderRoute(route);
  plat::ResetDrawState();
  plat::SetClsColor(30, 60, 90);
  plat::Cls();
  draw();
  const uint32_t* p = plat::FramePixels();
  Frame f(p, p + kFrameWidth * kFrameHeight);
  plat::SetRenderRoute(plat::kRouteFast);
  return f;
}

// The first pixel where two frames differ, as text, or empty.
std::string FirstDifference(const Frame& a, const Frame& b) {
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i])
      return "at " + std::to_string(i % kFrameWidth) + "," + std::to_string(i / kFrameWidth) +
             ": " + std::to_string(a[i]) + " against " + std::to_string(b[i]);
  return "";
}

class RenderRoutesTest : public ::testing::Test {
 protected:
  void TearDown() override {
    plat::SetRenderRoute(plat::kRouteFast);
    plat::ResetDrawState();
  }
};

TEST_F(RenderRoutesTest, RandomScenesDrawTheSameByBothRoutes) {
  // Copies of opaque rows, rows blended four pixels at a time, kept samples of repeated scaled
  // draws, and draws left out where later ones cover them: none may change a pixel.
  const plat::FontPtr font = plat::LoadImageFont(kFontPath, 64, plat::kFontSmooth);
  ASSERT_TRUE(font);
  const std::vector<plat::ImagePtr> images = {
      MakeImage(37, 29, 1, plat::kImageFiltered, true, 1),
      MakeImage(37, 29, 1, 0, true, 2),
      MakeImage(41, 23, 1, plat::kImageFiltered, false, 3),
      MakeImage(41, 23, 3, 0, false, 4),
      MakeImage(400, 300, 1, plat::kImageFiltered, true, 5),  // a backdrop at twice its size
      MakeImage(800, 600, 1, 0, true, 6),
      MakeImage(200, 150, 1, plat::kImageFiltered, false, 7),
  };
  const plat::BlendMode blends[] = {plat::kBlendMask, plat::kBlendSolid, plat::kBlendAlpha};
  const float scales[] = {1, 1, 2, 0.5f, 0.375f, 0.2f, 1.37f};
  const float alphas[] = {1, 1, 0.5f, 0, 0.9f};
  const char* const texts[] = {"SCORE: 1275", "Find the 5 mistakes!", "ffi Wavy"};
  std::mt19937 rng(20240611);
  auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
  for (int scene = 0; scene < 120; ++scene) {
    // A scene is a list of draws with their states, played the same way by both routes.
    std::vector<std::function<void()>> draws;
    const int count = 4 + pick(10);
    for (int k = 0; k < count; ++k) {
      const plat::BlendMode blend = blends[pick(3)];
      const int r = pick(2) ? 255 : pick(256), g = pick(2) ? 255 : pick(256);
      const int b = r == 255 && g == 255 ? 255 : pick(256);
      const float alpha = alphas[pick(5)], scale = scales[pick(7)];
      const bool clipped = pick(4) == 0;
      const int vx = pick(400), vy = pick(300), vw = 50 + pick(400), vh = 50 + pick(300);
      const float x = float(pick(900) - 100) + (pick(2) ? 0.0f : pick(8) / 8.0f);
      const float y = float(pick(700) - 100) + (pick(2) ? 0.0f : pick(8) / 8.0f);
      const int what = pick(6);
      const plat::ImagePtr img = images[size_t(pick(int(images.size())))];
      const int frame = pick(img->FrameCount());
      const char* text = texts[pick(3)];
      const int width = 1 + pick(3);
      const float w = float(10 + pick(500)), h = float(10 + pick(400));
      draws.push_back([=] {
        plat::SetBlend(blend);
        plat::SetColor(r, g, b);
        plat::SetAlpha(alpha);
        plat::SetViewport(clipped ? vx : 0, clipped ? vy : 0, clipped ? vw : kFrameWidth,
                          clipped ? vh : kFrameHeight);
        plat::SetScale(what == 4 ? 1.0f : scale, what == 4 ? 1.0f : scale);
        plat::SetFont(font);
        switch (what) {
          case 0:
            plat::SetClsColor(r, g, b);
            plat::Cls();
            break;
          case 1:
            plat::DrawRect(x, y, w, h);
            break;
          case 2:
          case 3:
            plat::DrawImage(*img, x, y, frame);
            break;
          case 4:
            plat::DrawImage(*images[5], 0, 0);  // whole frame
            break;
          default:
            plat::SetScale(scale / 2, scale / 2);
            plat::DrawTextOutline(text, std::floor(x), std::floor(y), width);
            plat::DrawText(text, std::floor(x), std::floor(y));
        }
      });
    }
    auto play = [&] {
      for (auto& d : draws) d();
    };
    // Twice each: the second time draws from what the first kept.
    for (int pass = 0; pass < 2; ++pass) {
      const Frame plain = Draw(plat::kRoutePlain, play), fast = Draw(plat::kRouteFast, play);
      ASSERT_EQ(FirstDifference(fast, plain), "") << "scene " << scene << " pass " << pass;
    }
  }
}

TEST_F(RenderRoutesTest, AnOutlineIsExactlyItsCopies) {
  const plat::FontPtr game = plat::LoadImageFont(kFontPath, 64, plat::kFontSmooth);
  const plat::FontPtr hard = plat::LoadImageFont(kFontPath, 24, 0);
  ASSERT_TRUE(game && hard);
  // A font whose glyphs are not white: its copies blend their own colours, as drawn.
  auto tinted = std::make_shared<plat::Font>(*game);
  for (plat::Glyph& gl : tinted->glyphs)
    if (gl.image) {
      gl.image = std::make_shared<plat::Image>(*gl.image);
      const size_t n = gl.image->Pixels().size();
      gl.image->ChangePixels([n](uint32_t* px) {
        for (size_t i = 0; i < n; ++i) px[i] &= 0xFF80FFFFu;
      });
    }
  struct Case {
    const char* name;
    plat::FontPtr font;
    float size;  // of the 64-pixel font, as the game sizes its texts
    int width;
    float x, y;
    plat::BlendMode blend = plat::kBlendAlpha;
    float alpha = 1;
    int vx = 0, vy = 0, vw = kFrameWidth, vh = kFrameHeight;
  };
  const Case cases[] = {
      {"size 24, width 1", game, 24, 1, 203, 75},
      {"size 32, width 2", game, 32, 2, 50, 20},
      {"size 40, width 2", game, 40, 2, 251, 15},
      {"size 48, width 2", game, 48, 2, 120, 150},
      {"size 64, width 3", game, 64, 3, 230, 200},
      {"width 6", game, 48, 6, 100, 300},
      {"a fraction of a pixel", game, 48, 2, 100.3f, 250.6f},
      {"an odd scale", game, 37.3f, 2, 101, 251},
      {"off the left and top", game, 48, 2, -40, -12},
      {"off the right and bottom", game, 64, 3, 600, 570},
      {"in a viewport", game, 48, 2, 100, 100, plat::kBlendAlpha, 1, 150, 105, 200, 30},
      {"at half alpha", game, 48, 2, 100, 100, plat::kBlendAlpha, 0.5f},
      {"mask blending", game, 48, 2, 100, 100, plat::kBlendMask},
      {"solid blending", game, 32, 1, 100, 100, plat::kBlendSolid},
      {"an unfiltered font", hard, 64, 2, 100, 100},
      {"glyphs that are not white", tinted, 48, 2, 100, 100},
      {"glyphs wider than the frame", game, 2400, 3, -200, -900},
  };
  const plat::ImagePtr backdrop = MakeImage(400, 300, 1, plat::kImageFiltered, true, 11);
  const std::string text = "Upon opening it, a message ffi!";
  for (const Case& c : cases) {
    auto draw = [&](bool withOutline) {
      plat::SetScale(2, 2);
      plat::SetBlend(plat::kBlendSolid);
      plat::DrawImage(*backdrop, 0, 0);
      plat::SetFont(c.font);
      plat::SetBlend(c.blend);
      plat::SetAlpha(c.alpha);
      plat::SetViewport(c.vx, c.vy, c.vw, c.vh);
      plat::SetScale(c.size / 64, c.size / 64);
      plat::SetColor(10, 20, 30);
      if (withOutline) plat::DrawTextOutline(text, c.x, c.y, c.width);
      plat::SetColor(250, 240, 200);
      plat::DrawText(text, c.x, c.y);
    };
    const Frame plain = Draw(plat::kRoutePlain, [&] { draw(true); });
    for (int pass = 0; pass < 2; ++pass) {
      const Frame fast = Draw(plat::kRouteFast, [&] { draw(true); });
      EXPECT_EQ(FirstDifference(fast, plain), "") << c.name << " pass " << pass;
    }
    // The case does draw an outline.
    EXPECT_NE(Draw(plat::kRoutePlain, [&] { draw(false); }), plain) << c.name;
  }
}

}  // namespace
