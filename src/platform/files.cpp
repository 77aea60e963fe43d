#include "platform/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <unordered_map>

namespace plat {

namespace {

// Our streams know how to read a whole line at once, without a virtual call per byte.
class LineStream : public Stream {
 public:
  virtual void ReadLineInto(Text& out) = 0;
};

// Read-only view over bytes held in memory (built-in files); nothing is copied.
class MemoryStream final : public LineStream {
 public:
  MemoryStream(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}

  size_t Read(void* dst, size_t count) override {
    size_t n = count < size_ - pos_ ? count : size_ - pos_;
    if (n > 0) std::memcpy(dst, bytes_ + pos_, n);
    pos_ += n;
    return n;
  }
  size_t Write(const void*, size_t) override { return 0; }
  bool Eof() override { return pos_ >= size_; }
  bool Seek(int64_t pos) override {
    if (pos < 0 || uint64_t(pos) > size_) return false;
    pos_ = size_t(pos);
    return true;
  }
  int64_t Tell() override { return int64_t(pos_); }
  int64_t Size() override { return int64_t(size_); }
  void Close() override { pos_ = size_ = 0; }

  void ReadLineInto(Text& out) override {
    size_t end = pos_;
    while (end < size_ && bytes_[end] != '\n' && bytes_[end] != 0) ++end;
    out.reserve(end - pos_);
    for (size_t i = pos_; i < end; ++i) {
      if (bytes_[i] != '\r') out.push_back(char(bytes_[i]));
    }
    pos_ = end < size_ ? end + 1 : end;  // the terminator is consumed
  }

 private:
  const uint8_t* bytes_;
  size_t size_;
  size_t pos_ = 0;
};

// A disk file through stdio, whose own buffer makes byte-wise line reading cheap.
class FileStream final : public LineStream {
 public:
  FileStream(FILE* f, bool writable) : f_(f), writable_(writable) {}
  // Writes go to tempPath; Close moves the finished file over finalPath in one step, so a
  // crash or a full disk never leaves a damaged or empty file behind.
  FileStream(FILE* f, std::string tempPath, std::string finalPath)
      : f_(f), writable_(true), tempPath_(std::move(tempPath)), finalPath_(std::move(finalPath)) {}
  ~FileStream() override { Close(); }

  size_t Read(void* dst, size_t count) override {
    return f_ && !writable_ ? std::fread(dst, 1, count, f_) : 0;
  }
  size_t Write(const void* src, size_t count) override {
    return f_ && writable_ ? std::fwrite(src, 1, count, f_) : 0;
  }
  bool Eof() override {
    if (!f_ || writable_) return true;
    int c = std::getc(f_);
    if (c == EOF) return true;
    std::ungetc(c, f_);
    return false;
  }
  bool Seek(int64_t pos) override {
    return f_ && pos >= 0 && fseeko(f_, off_t(pos), SEEK_SET) == 0;
  }
  int64_t Tell() override { return f_ ? int64_t(ftello(f_)) : 0; }
  int64_t Size() override {
    if (!f_) return 0;
    if (writable_) std::fflush(f_);
    struct stat st;
    return fstat(fileno(f_), &st) == 0 ? int64_t(st.st_size) : 0;
  }
  void Close() override {
    if (!f_) return;
    if (finalPath_.empty()) {
      std::fclose(f_);  // flushes
      f_ = nullptr;
      return;
    }
    bool ok = std::fflush(f_) == 0 && !std::ferror(f_) && fsync(fileno(f_)) == 0;
    ok = std::fclose(f_) == 0 && ok;
    f_ = nullptr;
    if (!ok || std::rename(tempPath_.c_str(), finalPath_.c_str()) != 0) {
      // Said plainly, since the game goes on as if it had been written.
      std::fprintf(stderr, "quorvane: cannot write %s (%s); it keeps its earlier content\n",
                   finalPath_.c_str(), std::strerror(errno));
      std::remove(tempPath_.c_str());  // the old file stays as it was
    }
  }

  void ReadLineInto(Text& out) override {
    if (!f_ || writable_) return;
    int c;
    while ((c = getc_unlocked(f_)) != EOF && c != '\n' && c != 0) {
      if (c != '\r') out.push_back(char(c));
    }
  }

 private:
  FILE* f_;
  bool writable_;
  std::string tempPath_;
  std::string finalPath_;
};

struct BuiltinFile {
  const uint8_t* bytes;
  size_t size;
};

std::unordered_map<std::string, BuiltinFile>& Registry() {
  static std::unordered_map<std::string, BuiltinFile> registry;
  return registry;
}

// Splits "word::path"; false for a plain disk name.
bool SplitProtocol(const std::string& name, std::string_view* word, std::string_view* path) {
  size_t sep = name.find("::");
  if (sep == std::string::npos) return false;
  *word = std::string_view(name).substr(0, sep);
  *path = std::string_view(name).substr(sep + 2);
  return true;
}

bool IsBuiltinWord(std::string_view word) {
  static const char kWord[] = "incbin";
  if (word.size() != sizeof(kWord) - 1) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    char c = word[i];
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c != kWord[i]) return false;
  }
  return true;
}

bool HasProtocol(const std::string& name) { return name.find("::") != std::string::npos; }

StreamPtr OpenDisk(const std::string& name, bool writable) {
  if (name.empty()) return nullptr;
  FILE* f = std::fopen(name.c_str(), writable ? "wb" : "rb");
  if (!f) return nullptr;
  // fopen happily opens a directory for reading; only regular files count.
  struct stat st;
  if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
    std::fclose(f);
    return nullptr;
  }
  return std::make_shared<FileStream>(f, writable);
}

}  // namespace

bool RegisterBuiltinFile(const std::string& path, const uint8_t* bytes, size_t size) {
  return Registry().emplace(path, BuiltinFile{bytes, size}).second;
}

void ClearBuiltinFiles() { Registry().clear(); }

size_t BuiltinFileCount() { return Registry().size(); }

StreamPtr OpenRead(const std::string& name) {
  std::string_view word, path;
  if (!SplitProtocol(name, &word, &path)) return OpenDisk(name, false);
  if (!IsBuiltinWord(word)) return nullptr;
  auto it = Registry().find(std::string(path));
  if (it == Registry().end()) return nullptr;
  return std::make_shared<MemoryStream>(it->second.bytes, it->second.size);
}

StreamPtr OpenWrite(const std::string& name) {
  // Built-in files are read-only and no other protocol is writable.
  if (HasProtocol(name) || name.empty()) return nullptr;
  struct stat st;
  if (stat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return nullptr;
  std::string temp = name + ".tmp";
  FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return nullptr;
  return std::make_shared<FileStream>(f, temp, name);
}

Text ReadLine(Stream& s) {
  Text line;
  if (auto* ls = dynamic_cast<LineStream*>(&s)) {
    ls->ReadLineInto(line);
    return line;
  }
  unsigned char c;
  while (s.Read(&c, 1) == 1 && c != '\n' && c != 0) {
    if (c != '\r') line.push_back(char(c));
  }
  return line;
}

void WriteLine(Stream& s, const Text& line) {
  // Text units are already 8 bits wide, so writing the bytes keeps the low 8 bits.
  Text out;
  out.reserve(line.size() + 2);
  out.append(line);
  out.append("\r\n");
  s.Write(out.data(), out.size());
}

bool IsFile(const std::string& path) {
  if (path.empty() || HasProtocol(path)) return false;
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DeleteFile(const std::string& path) {
  return IsFile(path) && std::remove(path.c_str()) == 0;
}

bool RenameFile(const std::string& from, const std::string& to) {
  if (from.empty() || to.empty() || HasProtocol(from) || HasProtocol(to)) return false;
  return std::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace plat
