// The splash and the logo beside the program, missing, empty, damaged or far too large, in the
// whole game: it starts, shows the title twice and ends normally, and each file's problem is
// said once on the error output, not at every entry of the title.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "plain_png.h"
#include "platform/canvas.h"
#include "platform/image.h"

using plat::HeadlessBackend;

namespace {

// How a picture file is spoilt, and the words that must say so.
struct Spoilt {
  const char* what;
  void (*make)(const std::string& path);
  const char* said;
};

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

const Spoilt kSpoilt[] = {
    {"missing", [](const std::string&) {}, "not found"},
    {"empty", [](const std::string& path) { WriteBytes(path, ""); }, "is empty"},
    {"a folder", [](const std::string& path) { std::filesystem::create_directory(path); },
     "is a folder"},
    {"not a picture", [](const std::string& path) { WriteBytes(path, "GIF89a..."); },
     "is not a PNG file"},
    // 8192x8192 in a few kilobytes: refused from its header, never decoded.
    {"8192x8192",
     [](const std::string& path) {
       const std::vector<uint8_t> png = PlainPng(8192, 8192, 1);
       WriteBytes(path, std::string(png.begin(), png.end()));
     },
     "is 8192x8192 pixels, larger than the game can use (4096x4096 at most)"},
};

std::vector<std::string> LinesAbout(const std::string& said, const std::string& file) {
  std::vector<std::string> lines;
  std::istringstream in(said);
  for (std::string line; std::getline(in, line);)
    if (line.find(file) != std::string::npos) lines.push_back(line);
  return lines;
}

}  // namespace

class DiskPicturesGameTest : public GameTest {};

TEST_F(DiskPicturesGameTest, EachSpoiltPictureIsSaidOnceAndTheGamePlaysOn) {
  for (size_t i = 0; i < std::size(kSpoilt); ++i) {
    // The splash and the logo spoilt in two different ways at once.
    const Spoilt& splash = kSpoilt[i];
    const Spoilt& logo = kSpoilt[(i + 1) % std::size(kSpoilt)];
    SCOPED_TRACE(std::string("splash ") + splash.what + ", logo " + logo.what);
    std::filesystem::remove_all("data");
    std::filesystem::create_directory("data");
    WriteDisk("data/settings.dat", "7\r\n8\r\nno\r\n0\r\n");
    splash.make(kSplashFile);
    logo.make(kLogoFile);
    Shell = ShellData{};
    InitShellModule();

    int titleVisits = 0;
    auto titleThenClick = [&titleVisits](int x, int y) {
      return [&titleVisits, x, y](HeadlessBackend& b) {
        ++titleVisits;
        b.Click(x, y);
      };
    };
    testing::internal::CaptureStderr();
    const int code = PlayWholeGame({
        {OnTitle, titleThenClick(400, 487)},  // OPTIONS
        {[](HeadlessBackend& b) { return Waiting(b) && OnBackground(b.lastFrame); },
         [](HeadlessBackend& b) { b.Click(675, 540); }},  // OK on the options screen
        {OnTitle, titleThenClick(600, 487)},  // EXIT
    });
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 0);
    EXPECT_EQ(titleVisits, 2);

    const std::vector<std::string> aboutSplash = LinesAbout(said, kSplashFile);
    const std::vector<std::string> aboutLogo = LinesAbout(said, kLogoFile);
    ASSERT_EQ(aboutSplash.size(), 1u) << said;
    ASSERT_EQ(aboutLogo.size(), 1u) << said;
    EXPECT_EQ(aboutSplash[0], std::string("quorvane: ") + kSplashFile + " " + splash.said +
                                  "; the splash is skipped");
    EXPECT_EQ(aboutLogo[0], std::string("quorvane: ") + kLogoFile + " " + logo.said +
                                "; the title goes without the logo");
  }
}
