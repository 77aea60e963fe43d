// PNG loading from any bytes, also with their chunk checksums put right. A file gives a whole
// image, or no image and a reason; an image without alpha is opaque, and masked it has no black
// left that is not transparent; cutting it into frames gives exactly its tiles, and asking for
// one frame more is refused.
#include <algorithm>
#include <vector>

#include "fuzz_support.h"
#include "platform/files.h"
#include "platform/image.h"

namespace {

constexpr const char* kName = "incbin::fuzz.png";

void CheckWhole(const plat::Image& img) {
  FUZZ_CHECK(img.Width() > 0 && img.Height() > 0 && img.FrameCount() > 0);
  FUZZ_CHECK(img.Pixels().size() == size_t(img.Width()) * img.Height() * img.FrameCount());
}

// What masking leaves of a pixel of an image without alpha.
uint32_t Masked(uint32_t px) { return (px & 0x00FFFFFFu) == 0 ? 0 : px; }

void CheckPng(const std::vector<uint8_t>& bytes) {
  plat::ClearBuiltinFiles();
  FUZZ_CHECK(plat::RegisterBuiltinFile("fuzz.png", bytes.data(), bytes.size()));

  const plat::ImagePtr sheet = plat::LoadImage(kName, 0);
  if (!sheet) {
    FUZZ_CHECK(!plat::ImageFailureReason().empty());
    return;
  }
  CheckWhole(*sheet);
  FUZZ_CHECK(sheet->FrameCount() == 1 && sheet->flags == 0);
  if (!sheet->hasAlpha) {
    for (uint32_t px : sheet->Pixels()) FUZZ_CHECK(px >> 24 == 0xFF);
  }

  // Tiles of about a third of each side, masked and filtered as once a display is open.
  const int w = std::max(1, sheet->Width() / 3), h = std::max(1, sheet->Height() / 3);
  const int columns = sheet->Width() / w, count = columns * (sheet->Height() / h);
  const unsigned flags = plat::kImageMasked | plat::kImageFiltered;
  const plat::ImagePtr strip = plat::LoadAnimImage(kName, w, h, 0, count, int(flags));
  FUZZ_CHECK(strip);
  CheckWhole(*strip);
  FUZZ_CHECK(strip->Width() == w && strip->Height() == h && strip->FrameCount() == count);
  FUZZ_CHECK(strip->flags == flags && strip->hasAlpha == sheet->hasAlpha);
  for (int f = 0; f < count; ++f) {
    const int x0 = f % columns * w, y0 = f / columns * h;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const uint32_t src = sheet->Pixels()[size_t(y0 + y) * sheet->Width() + x0 + x];
        FUZZ_CHECK(strip->Frame(f)[size_t(y) * w + x] == (sheet->hasAlpha ? src : Masked(src)));
      }
    }
  }
  FUZZ_CHECK(!plat::LoadAnimImage(kName, w, h, 1, count, int(flags)));
  FUZZ_CHECK(!plat::ImageFailureReason().empty());
}

}  // namespace

// The bytes as they are, then with their checksums put right when that changes them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  CheckPng(bytes);
  fuzz::FixPngChunkChecksums(bytes);
  if (!std::equal(bytes.begin(), bytes.end(), data)) CheckPng(bytes);
  return 0;
}
