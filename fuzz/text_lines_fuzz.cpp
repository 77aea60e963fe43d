// Text lines and numbers from any bytes. The three ways a line is read (a built-in file in
// memory, a disk file, any other stream) agree; a line never holds its terminators and loses
// no other byte; lines written and read again are the same lines; every number survives being
// written as text, white space before it changes nothing, and a minus sign negates it.
#include <algorithm>
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "platform/files.h"
#include "platform/text.h"

namespace {

// A stream with none of the platform's own line-reading shortcuts.
class PlainStream final : public plat::Stream {
 public:
  PlainStream(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  size_t Read(void* dst, size_t count) override {
    const size_t n = std::min(count, size_ - pos_);
    if (n > 0) std::memcpy(dst, data_ + pos_, n);
    pos_ += n;
    return n;
  }
  size_t Write(const void*, size_t) override { return 0; }
  bool Eof() override { return pos_ >= size_; }
  bool Seek(int64_t) override { return false; }
  int64_t Tell() override { return int64_t(pos_); }
  int64_t Size() override { return int64_t(size_); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

std::vector<plat::Text> AllLines(plat::Stream& s) {
  std::vector<plat::Text> lines;
  while (!s.Eof()) lines.push_back(plat::ReadLine(s));
  return lines;
}

void CheckNumber(const plat::Text& text) {
  const int32_t value = plat::TextToInt(text);
  FUZZ_CHECK(plat::TextToInt(plat::IntToText(value)) == value);
  FUZZ_CHECK(plat::TextToInt(" \t" + text) == value);
  if (!text.empty() && std::strchr(" \t\n\r\v\f+-", text[0]) == nullptr) {
    FUZZ_CHECK(plat::TextToInt("-" + text) == int32_t(0u - uint32_t(value)));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ScratchFolder here;
  plat::ClearBuiltinFiles();
  FUZZ_CHECK(plat::RegisterBuiltinFile("fuzz.txt", data, size));
  plat::StreamPtr memory = plat::OpenRead("incbin::fuzz.txt");
  FUZZ_CHECK(memory);
  const std::vector<plat::Text> lines = AllLines(*memory);

  fuzz::WriteFile("data/fuzz.txt", data, size);
  plat::StreamPtr disk = plat::OpenRead("data/fuzz.txt");
  FUZZ_CHECK(disk);
  FUZZ_CHECK(AllLines(*disk) == lines);
  PlainStream plain(data, size);
  FUZZ_CHECK(AllLines(plain) == lines);

  size_t kept = 0;
  for (const plat::Text& line : lines) {
    FUZZ_CHECK(line.find_first_of(std::string("\r\n\0", 3)) == plat::Text::npos);
    kept += line.size();
  }
  const size_t terminators = size_t(std::count_if(
      data, data + size, [](uint8_t c) { return c == '\r' || c == '\n' || c == 0; }));
  FUZZ_CHECK(kept == size - terminators);

  plat::StreamPtr out = plat::OpenWrite("data/lines.txt");
  FUZZ_CHECK(out);
  for (const plat::Text& line : lines) plat::WriteLine(*out, line);
  FUZZ_CHECK(out->Close());
  plat::StreamPtr back = plat::OpenRead("data/lines.txt");
  FUZZ_CHECK(back);
  FUZZ_CHECK(AllLines(*back) == lines);

  for (const plat::Text& line : lines) CheckNumber(line);
  CheckNumber(plat::Text(reinterpret_cast<const char*>(data), size));
  return 0;
}
