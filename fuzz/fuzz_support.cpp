#include "fuzz_support.h"

#include <unistd.h>

#include <climits>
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

}  // namespace fuzz

namespace fuzz {

const char* const kGameFiles[4] = {"data/settings.dat", "data/highscores.dat",
                                   "data/savegame1.dat", "data/savegame2.dat"};

}  // namespace fuzz
