#include "platform/files.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <unordered_map>

// The program file's data in memory, from its start to the end of its initialised data (symbols
// the GNU linker provides).
extern "C" char __executable_start;
extern "C" char edata;

namespace plat {

namespace {

void ReleaseProgramPages(const uint8_t* bytes, size_t size);

// Our streams know how to read a whole line at once, without a virtual call per byte.
class LineStream : public Stream {
 public:
  virtual void ReadLineInto(Text& out) = 0;
};

// Read-only view over bytes held in memory (built-in files); nothing is copied.
class MemoryStream final : public LineStream {
 public:
  MemoryStream(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size), whole_(size) {}
  ~MemoryStream() override { ReleaseProgramPages(bytes_, whole_); }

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
    out.reserve(std::min(end - pos_, kMaxLineBytes));
    for (size_t i = pos_; i < end && out.size() < kMaxLineBytes; ++i) {
      if (bytes_[i] != '\r') out.push_back(char(bytes_[i]));
    }
    pos_ = end < size_ ? end + 1 : end;  // the terminator is consumed
  }

 private:
  const uint8_t* bytes_;
  size_t size_;
  size_t pos_ = 0;
  const size_t whole_;
};

// Makes a rename in the file's folder durable.
void SyncFolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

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
    // The data reaches the disk before the name does, so a power cut leaves the old file or
    // the new one, never an empty one.
    int error = 0;
    errno = 0;  // an error flagged by an earlier write leaves no errno of its own here
    if (std::fflush(f_) != 0 || std::ferror(f_)) error = errno ? errno : EIO;
    if (!error && fsync(fileno(f_)) != 0) error = errno;
    if (std::fclose(f_) != 0 && !error) error = errno;
    f_ = nullptr;
    if (!error && std::rename(tempPath_.c_str(), finalPath_.c_str()) != 0) error = errno;
    if (error) {
      // Said plainly, since the game goes on as if it had been written.
      std::fprintf(stderr, "quorvane: cannot write %s (%s); it keeps its earlier content\n",
                   finalPath_.c_str(), std::strerror(error));
      unlink(tempPath_.c_str());  // the old file stays as it was
      return;
    }
    SyncFolderOf(finalPath_);
  }

  void ReadLineInto(Text& out) override {
    if (!f_ || writable_) return;
    int c;
    while ((c = getc_unlocked(f_)) != EOF && c != '\n' && c != 0) {
      if (c != '\r' && out.size() < kMaxLineBytes) out.push_back(char(c));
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

// Where registered bytes lie, start -> end, to find the run of built-in files around one.
std::map<uintptr_t, uintptr_t>& Extents() {
  static std::map<uintptr_t, uintptr_t> extents;
  return extents;
}

// The built-in files lie in the program's read-only data, one after another: pages of the
// program file. Reading one maps its pages (and some around them) into the process, and they
// stay: over a playthrough the pictures would add up to most of the program file. So once a few
// megabytes have been read, the pages of the whole run of built-in files are given back (the
// system keeps them cached and maps them again at the next reading). Not after every file:
// the album reads the same ten photos again each time it opens. Only whole pages inside a run
// of built-in files in the program's own data are given back, never other bytes.
void ReleaseProgramPages(const uint8_t* bytes, size_t size) {
  constexpr size_t kReadBeforeRelease = size_t(4) << 20;
  constexpr uintptr_t kPadding = 16;  // at most between two built-in files
  static size_t readSinceRelease = 0;
  static const uintptr_t kPage = uintptr_t(sysconf(_SC_PAGESIZE));
  const uintptr_t from = reinterpret_cast<uintptr_t>(bytes), to = from + size;
  const uintptr_t image = reinterpret_cast<uintptr_t>(&__executable_start);
  const uintptr_t imageEnd = reinterpret_cast<uintptr_t>(&edata);
  if (kPage == 0 || size == 0 || from < image || to > imageEnd) return;
  readSinceRelease += size;
  if (readSinceRelease < kReadBeforeRelease) return;
  readSinceRelease = 0;
  const auto& extents = Extents();
  auto it = extents.find(from);
  if (it == extents.end()) return;
  uintptr_t runFrom = from, runTo = to;
  for (auto left = it; left != extents.begin();) {
    --left;
    if (left->second > runFrom || runFrom - left->second > kPadding) break;
    runFrom = left->first;
  }
  for (auto right = std::next(it); right != extents.end(); ++right) {
    if (right->first < runTo || right->first - runTo > kPadding) break;
    runTo = right->second;
  }
  if (runFrom < image || runTo > imageEnd) return;
  const uintptr_t first = (runFrom + kPage - 1) / kPage * kPage, last = runTo / kPage * kPage;
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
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

// Opens a disk file for reading. Only regular files count: a folder sets errno to EISDIR and
// anything else that is not a regular file (a pipe, a device) to EINVAL.
StreamPtr OpenDiskForReading(const std::string& name) {
  if (name.empty()) {
    errno = ENOENT;
    return nullptr;
  }
  // Non-blocking, so that a pipe without a writer cannot stall the open; it is refused below.
  int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  int error = 0;
  if (fstat(fd, &st) != 0) error = errno;
  else if (S_ISDIR(st.st_mode)) error = EISDIR;
  else if (!S_ISREG(st.st_mode)) error = EINVAL;
  if (error) {
    close(fd);
    errno = error;
    return nullptr;
  }
  int fl = fcntl(fd, F_GETFL);
  if (fl != -1) fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  FILE* f = fdopen(fd, "rb");
  if (!f) {
    close(fd);
    return nullptr;
  }
  return std::make_shared<FileStream>(f, false);
}

// Creates a temporary file beside name under a fresh name. O_EXCL makes it a new file in any
// case: a stale file or a link left under that name (even one pointing elsewhere) is never
// opened, so nothing outside the game's folder can be written through it. The mode is that of
// any new file under the user's umask.
int CreateTemporaryBeside(const std::string& name, std::string* temp) {
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    *temp = name + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    int fd = open(temp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

bool RegisterBuiltinFile(const std::string& path, const uint8_t* bytes, size_t size) {
  if (!Registry().emplace(path, BuiltinFile{bytes, size}).second) return false;
  const uintptr_t at = reinterpret_cast<uintptr_t>(bytes);
  uintptr_t& end = Extents()[at];
  end = std::max(end, at + size);
  return true;
}

void ClearBuiltinFiles() {
  Registry().clear();
  Extents().clear();
}

size_t BuiltinFileCount() { return Registry().size(); }

StreamPtr OpenRead(const std::string& name) {
  std::string_view word, path;
  if (!SplitProtocol(name, &word, &path)) return OpenDiskForReading(name);
  auto it = IsBuiltinWord(word) ? Registry().find(std::string(path)) : Registry().end();
  if (it == Registry().end()) {
    errno = ENOENT;
    return nullptr;
  }
  return std::make_shared<MemoryStream>(it->second.bytes, it->second.size);
}

StreamPtr OpenWrite(const std::string& name) {
  // Built-in files are read-only and no other protocol is writable.
  if (HasProtocol(name) || name.empty()) return nullptr;
  // The finished file replaces whatever entry bears the name: a link there is replaced itself,
  // never followed. A folder, a pipe or a device under the name is left alone.
  struct stat st;
  if (lstat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
    return nullptr;
  }
  std::string temp;
  int fd = CreateTemporaryBeside(name, &temp);
  if (fd < 0) return nullptr;
  FILE* f = fdopen(fd, "wb");
  if (!f) {
    close(fd);
    unlink(temp.c_str());
    return nullptr;
  }
  return std::make_shared<FileStream>(f, temp, name);
}

std::string DescribeOpenFailure(int error) {
  switch (error) {
    case ENOENT: return "not found";
    case EISDIR: return "is a folder";
    case EINVAL: return "is not a regular file";
    default: return std::string("cannot be opened (") + std::strerror(error) + ")";
  }
}

Text ReadLine(Stream& s) {
  Text line;
  if (auto* ls = dynamic_cast<LineStream*>(&s)) {
    ls->ReadLineInto(line);
    return line;
  }
  unsigned char c;
  while (s.Read(&c, 1) == 1 && c != '\n' && c != 0) {
    if (c != '\r' && line.size() < kMaxLineBytes) line.push_back(char(c));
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
