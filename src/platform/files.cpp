#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <set>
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
  bool Close() override {
    pos_ = size_ = 0;
    return true;
  }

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

// ---- files this run could not read, and failures on demand ----

std::set<std::string>& UnreadableFiles() {
  static std::set<std::string> names;
  return names;
}

void NoteUnreadable(const std::string& path) { UnreadableFiles().insert(path); }

struct InjectedFailure {
  FileStep step;
  int error;
  std::string nameSubstring;
  int times;
};

std::vector<InjectedFailure>& InjectedFailures() {
  static std::vector<InjectedFailure> failures;
  return failures;
}

// The error that `step` on `path` is to fail with, or 0 when it is to go on.
int InjectedError(FileStep step, const std::string& path) {
  auto& failures = InjectedFailures();
  for (auto it = failures.begin(); it != failures.end(); ++it) {
    if (it->step != step || path.find(it->nameSubstring) == std::string::npos) continue;
    const int error = it->error;
    if (--it->times <= 0) failures.erase(it);
    return error;
  }
  return 0;
}

// The errno of a failed call, never 0.
int LastError() { return errno ? errno : EIO; }

// A disk file through stdio, whose own buffer makes byte-wise line reading cheap. A reader
// that meets a failed read notes its file as unreadable. A writer writes to a temporary file
// beside the final one, and Close alone moves the finished file over the final name in one
// step, so a crash, a full disk or an early return never leaves a damaged or empty file.
class FileStream final : public LineStream {
 public:
  FileStream(FILE* f, std::string path) : f_(f), writable_(false), path_(std::move(path)) {}
  FileStream(FILE* f, std::string tempPath, std::string finalPath)
      : f_(f), writable_(true), path_(std::move(finalPath)), tempPath_(std::move(tempPath)) {}
  ~FileStream() override {
    if (!f_) return;
    std::fclose(f_);
    if (writable_) unlink(tempPath_.c_str());  // never closed: nothing replaces the file
  }

  size_t Read(void* dst, size_t count) override {
    if (!Readable()) return 0;
    const size_t n = std::fread(dst, 1, count, f_);
    if (n < count) NoteReadError();
    return n;
  }
  size_t Write(const void* src, size_t count) override {
    if (!f_ || !writable_ || error_) return 0;
    if (const int injected = InjectedError(FileStep::kWrite, path_)) {
      error_ = injected;
      return 0;
    }
    errno = 0;
    const size_t n = std::fwrite(src, 1, count, f_);
    if (n < count) error_ = LastError();
    return n;
  }
  bool Eof() override {
    if (!Readable()) return true;
    int c = std::getc(f_);
    if (c == EOF) {
      NoteReadError();
      return true;
    }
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
  int Error() const override { return error_; }

  bool Close() override {
    if (!f_) return error_ == 0;
    FILE* f = f_;
    f_ = nullptr;
    if (!writable_) {
      std::fclose(f);
      return error_ == 0;
    }
    // The data reaches the disk before the name does, so a power cut leaves the old file or
    // the new one, never an empty one.
    errno = 0;  // an error flagged by an earlier write leaves no errno of its own here
    if (!error_ && (std::fflush(f) != 0 || std::ferror(f))) error_ = LastError();
    if (!error_) error_ = InjectedError(FileStep::kSync, path_);
    if (!error_ && fsync(fileno(f)) != 0) error_ = LastError();
    if (!error_) error_ = InjectedError(FileStep::kClose, path_);
    if (std::fclose(f) != 0 && !error_) error_ = LastError();
    if (!error_) error_ = InjectedError(FileStep::kRename, path_);
    if (!error_ && std::rename(tempPath_.c_str(), path_.c_str()) != 0) error_ = LastError();
    if (error_) {
      unlink(tempPath_.c_str());  // the old file stays as it was
      return false;
    }
    SyncFolderOf(path_);
    return true;
  }

  void ReadLineInto(Text& out) override {
    if (!Readable()) return;
    int c;
    while ((c = getc_unlocked(f_)) != EOF && c != '\n' && c != 0) {
      if (c != '\r' && out.size() < kMaxLineBytes) out.push_back(char(c));
    }
    if (c == EOF) NoteReadError();
  }

 private:
  // A reader whose reads have not failed yet; one that has failed reads nothing more, so that
  // what it gave stops at the failure.
  bool Readable() {
    if (!f_ || writable_ || error_) return false;
    if (const int injected = InjectedError(FileStep::kRead, path_)) {
      error_ = injected;
      NoteUnreadable(path_);
      return false;
    }
    return true;
  }
  // At the end of what stdio gave: a failure rather than the end of the file?
  void NoteReadError() {
    if (!std::ferror(f_) || error_) return;
    error_ = LastError();
    NoteUnreadable(path_);
  }

  FILE* f_;
  bool writable_;
  std::string path_;  // the file's name: the final one for a writer
  std::string tempPath_;
  int error_ = 0;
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
  // Anything but "no such file" or "not a file" means the file may be there with content the
  // game cannot see. (What is not a regular file, OpenWrite leaves alone anyway.)
  auto refuse = [&name](int error) -> StreamPtr {
    if (error != ENOENT && error != EISDIR && error != EINVAL) NoteUnreadable(name);
    errno = error;
    return nullptr;
  };
  if (const int injected = InjectedError(FileStep::kOpen, name)) return refuse(injected);
  // Non-blocking, so that a pipe without a writer cannot stall the open; it is refused below.
  int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return refuse(LastError());
  struct stat st;
  int error = 0;
  if (fstat(fd, &st) != 0) error = LastError();
  else if (S_ISDIR(st.st_mode)) error = EISDIR;
  else if (!S_ISREG(st.st_mode)) error = EINVAL;
  if (error) {
    close(fd);
    return refuse(error);
  }
  int fl = fcntl(fd, F_GETFL);
  if (fl != -1) fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  FILE* f = fdopen(fd, "rb");
  if (!f) {
    error = LastError();
    close(fd);
    return refuse(error);
  }
  return std::make_shared<FileStream>(f, name);
}

// Gives a new file the permissions of the one it replaces, and its owner and group where the
// process may set them: a group of the player's still, someone else's owner not (the new file
// is then the player's own).
void KeepOwnerAndMode(int fd, const struct stat& old) {
  if (fchown(fd, old.st_uid, old.st_gid) != 0) (void)!fchown(fd, uid_t(-1), old.st_gid);
  (void)!fchmod(fd, old.st_mode & 0777);
}

// Creates a temporary file beside name under a fresh name. O_EXCL makes it a new file in any
// case: a stale file or a link left under that name (even one pointing elsewhere) is never
// opened, so nothing outside the game's folder can be written through it. The mode is that of
// any new file under the user's umask.
constexpr char kTemporaryMark[] = ".tmp-";

int CreateTemporaryBeside(const std::string& name, std::string* temp) {
  static unsigned counter = 0;
  if (const int injected = InjectedError(FileStep::kCreate, name)) {
    errno = injected;
    return -1;
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    *temp = name + kTemporaryMark + std::to_string(getpid()) + "-" + std::to_string(counter++);
    int fd = open(temp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;  // errno: EEXIST, every name tried was taken
}

// Whether `entry` is a temporary file of a write of `name`: name.tmp-<digits>-<digits>.
bool IsTemporaryOf(const std::string& entry, const std::string& name) {
  const std::string head = name + kTemporaryMark;
  if (entry.compare(0, head.size(), head) != 0) return false;
  const std::string tail = entry.substr(head.size());
  const size_t dash = tail.find('-');
  auto digits = [](const std::string& t) {
    return !t.empty() && t.find_first_not_of("0123456789") == std::string::npos;
  };
  return dash != std::string::npos && digits(tail.substr(0, dash)) && digits(tail.substr(dash + 1));
}

int g_lockFd = -1;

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
  if (HasProtocol(name) || name.empty()) {
    errno = EINVAL;
    return nullptr;
  }
  if (FileUnreadable(name)) {
    errno = EPERM;
    return nullptr;
  }
  // The finished file replaces whatever entry bears the name: a link there is replaced itself,
  // never followed. A folder, a pipe or a device under the name is left alone.
  struct stat st;
  const bool exists = lstat(name.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return nullptr;
  }
  std::string temp;
  int fd = CreateTemporaryBeside(name, &temp);
  if (fd < 0) return nullptr;
  if (exists && S_ISREG(st.st_mode)) KeepOwnerAndMode(fd, st);
  FILE* f = fdopen(fd, "wb");
  if (!f) {
    const int error = LastError();
    close(fd);
    unlink(temp.c_str());
    errno = error;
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

std::string WriteFailureReason(const std::string& path, int error) {
  if (FileUnreadable(path)) return "it could not be read in this run";
  switch (error) {
    case EISDIR: return "a folder has its name";
    case EINVAL: return "something that is not a regular file has its name";
    case EEXIST: return "no temporary name beside it is free";
    default: return std::strerror(error ? error : EIO);
  }
}

std::string DescribeWriteFailure(const std::string& path, int error) {
  return "cannot write " + path + " (" + WriteFailureReason(path, error) + "); " +
         (IsFile(path) ? "it keeps its earlier content" : "it is not created");
}

bool FileUnreadable(const std::string& path) {
  auto& names = UnreadableFiles();
  const auto it = names.find(path);
  if (it == names.end()) return false;
  // Removed from outside since: nothing is left to keep, and a new file may take the name.
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 && errno == ENOENT) {
    names.erase(it);
    return false;
  }
  return true;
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
  if (FileUnreadable(path)) {
    errno = EPERM;
    return false;
  }
  return IsFile(path) && std::remove(path.c_str()) == 0;
}

bool RenameFile(const std::string& from, const std::string& to) {
  if (from.empty() || to.empty() || HasProtocol(from) || HasProtocol(to)) return false;
  if (FileUnreadable(from) || FileUnreadable(to)) {
    errno = EPERM;
    return false;
  }
  return std::rename(from.c_str(), to.c_str()) == 0;
}

LockResult TakeLock(const std::string& path) {
  ReleaseLock();
  // Read and write if it can be created or opened so; a lock file in a folder made read-only
  // still locks when opened for reading.
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0 && (errno == EACCES || errno == EROFS))
    fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return LockResult::kUnavailable;
  int result;
  do {
    result = flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    const int error = errno;
    close(fd);
    errno = error;
    return error == EWOULDBLOCK ? LockResult::kHeldElsewhere : LockResult::kUnavailable;
  }
  g_lockFd = fd;
  return LockResult::kTaken;
}

void ReleaseLock() {
  if (g_lockFd >= 0) close(g_lockFd);  // closing lets go of the lock
  g_lockFd = -1;
}

int RemoveLeftoverTemporaries(const std::string& folder, const std::vector<std::string>& names) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return 0;
  std::vector<std::string> leftovers;
  while (const dirent* e = readdir(dir)) {
    const std::string entry = e->d_name;
    for (const std::string& name : names)
      if (IsTemporaryOf(entry, name)) leftovers.push_back(folder + "/" + entry);
  }
  closedir(dir);
  int removed = 0;
  for (const std::string& path : leftovers) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))) continue;
    if (unlink(path.c_str()) == 0) ++removed;  // a link goes itself; what it names stays
  }
  return removed;
}

void InjectFileFailure(FileStep step, int error, const std::string& nameSubstring, int times) {
  if (times > 0) InjectedFailures().push_back({step, error, nameSubstring, times});
}

void ResetFileFailures() {
  InjectedFailures().clear();
  UnreadableFiles().clear();
}

}  // namespace plat
