#include "fuzz_support.h"

#include <unistd.h>
#include <zlib.h>

#include <array>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fuzz {

namespace {

// Made at the first use and removed when the process ends normally. Never destroyed, so the
// exit handler can still read it.
const std::string& ScratchRoot() {
  static const std::string* root = [] {
    std::string tmpl = std::filesystem::temp_directory_path() / "quorvane-fuzz-XXXXXX";
    if (!mkdtemp(tmpl.data())) {
      std::perror("quorvane-fuzz: cannot make a scratch folder");
      std::abort();
    }
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(ScratchRoot(), ignored);
    });
    return new std::string(tmpl);
  }();
  return *root;
}

}  // namespace

ScratchFolder::ScratchFolder() {
  char cwd[PATH_MAX];
  FUZZ_CHECK(getcwd(cwd, sizeof cwd) != nullptr);
  previous_ = cwd;
  const std::string& root = ScratchRoot();
  FUZZ_CHECK(chdir(root.c_str()) == 0);
  std::filesystem::remove_all("data");
  std::filesystem::create_directory("data");
}

ScratchFolder::~ScratchFolder() { FUZZ_CHECK(chdir(previous_.c_str()) == 0); }

void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  FUZZ_CHECK(out.good());
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

namespace {

uint32_t BigEndian32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Ogg's CRC-32: polynomial 0x04C11DB7, not reflected, starting from 0.
uint32_t OggCrc(const uint8_t* p, size_t n) {
  static const auto table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t r = i << 24;
      for (int k = 0; k < 8; ++k) r = r & 0x80000000u ? (r << 1) ^ 0x04C11DB7u : r << 1;
      t[i] = r;
    }
    return t;
  }();
  uint32_t crc = 0;
  for (size_t i = 0; i < n; ++i) crc = (crc << 8) ^ table[((crc >> 24) ^ p[i]) & 0xFF];
  return crc;
}

}  // namespace

void FixPngChunkChecksums(std::vector<uint8_t>& bytes) {
  // After the 8-byte signature: length, type, data, CRC of type and data.
  size_t at = 8;
  while (at + 12 <= bytes.size()) {
    const uint32_t length = BigEndian32(&bytes[at]);
    if (length > bytes.size() - at - 12) break;
    const uint32_t crc = uint32_t(crc32(0, &bytes[at + 4], uInt(length + 4)));
    for (int k = 0; k < 4; ++k) bytes[at + 8 + length + k] = uint8_t(crc >> (24 - 8 * k));
    at += 12 + size_t(length);
  }
}

void FixOggPageChecksums(std::vector<uint8_t>& bytes) {
  // A page: "OggS", 22 bytes of header with the CRC at 22, the segment count at 26, that many
  // lacing values, then the body; the CRC covers the page with its own field zeroed.
  size_t at = 0;
  while (at + 27 <= bytes.size()) {
    if (std::memcmp(&bytes[at], "OggS", 4) != 0) {
      ++at;
      continue;
    }
    const size_t segments = bytes[at + 26];
    size_t size = 27 + segments;
    if (at + size > bytes.size()) break;
    for (size_t s = 0; s < segments; ++s) size += bytes[at + 27 + s];
    if (at + size > bytes.size()) {
      ++at;
      continue;
    }
    std::memset(&bytes[at + 22], 0, 4);
    const uint32_t crc = OggCrc(&bytes[at], size);
    for (int k = 0; k < 4; ++k) bytes[at + 22 + k] = uint8_t(crc >> (8 * k));
    at += size;
  }
}

}  // namespace fuzz

namespace fuzz {

const char* const kGameFiles[4] = {"data/settings.dat", "data/highscores.dat",
                                   "data/savegame1.dat", "data/savegame2.dat"};

}  // namespace fuzz
