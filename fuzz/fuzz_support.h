// What the fuzz targets share: a check that ends the run as a crash does (so libFuzzer keeps
// the input and the replay in the test suite fails), the input as a file of its own, and a
// scratch folder with an empty data/ in it for the game's disk files.
//
//   extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
//     fuzz::ScratchFolder here;                   // cwd is a fresh folder until it goes
//     fuzz::WriteFile("data/settings.dat", data, size);
//     FUZZ_CHECK(SomethingThatMustHold());
//     return 0;
//   }
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#define FUZZ_CHECK(condition)                                                          \
  do {                                                                                 \
    if (!(condition)) {                                                                \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                    \
    }                                                                                  \
  } while (0)

namespace fuzz {

// Enters a folder of its own, made once per process, with data/ emptied; the previous working
// folder comes back when it goes, so libFuzzer's relative paths keep their meaning.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

 private:
  std::string previous_;
};

void WriteFile(const std::string& path, const uint8_t* data, size_t size);
std::string ReadFile(const std::string& path);

// A mutated file seldom keeps its checksums, and the libraries drop what fails them before any
// of our code sees it. These put the checksum of every whole PNG chunk or Ogg page right, so
// the fuzzer reaches what lies behind; bytes that do not parse as such are left as they are.
void FixPngChunkChecksums(std::vector<uint8_t>& bytes);
void FixOggPageChecksums(std::vector<uint8_t>& bytes);

// The game's own files, all of which a damaged one must leave alone.
extern const char* const kGameFiles[4];

// Puts the input in `path` and a file of its own in every other game file, then loads, saves
// and loads again: the second load must give the values of the first, and the other files
// must keep their bytes.
template <typename Load, typename Save, typename Values>
void CheckRoundTrip(const std::string& path, const uint8_t* data, size_t size, Load load,
                    Save save, Values values) {
  ScratchFolder here;
  WriteFile(path, data, size);
  auto ownBytes = [](const std::string& file) { return "left alone: " + file + "\r\n"; };
  for (const char* other : kGameFiles) {
    const std::string own = ownBytes(other);
    if (other != path) WriteFile(other, reinterpret_cast<const uint8_t*>(own.data()), own.size());
  }
  load();
  const auto first = values();
  save();
  load();
  FUZZ_CHECK(values() == first);
  for (const char* other : kGameFiles) {
    if (other != path) FUZZ_CHECK(ReadFile(other) == ownBytes(other));
  }
}

}  // namespace fuzz
