// Files, streams and the registry of built-in files.
//
//   plat::RegisterBuiltinFile("data/data/map.dat", bytes, size);
//   plat::StreamPtr s = plat::OpenRead("incbin::data/data/map.dat");
//   while (s && !s->Eof()) { plat::Text line = plat::ReadLine(*s); ... }
//   plat::StreamPtr out = plat::OpenWrite("data/settings.dat");
//   plat::WriteLine(*out, "5");
//   if (!out->Close()) say(plat::DescribeWriteFailure("data/settings.dat", out->Error()));
//
// A name "word::path" picks a source by its protocol word (case-insensitive); "incbin" is the
// registry of built-in files, whose paths must match exactly. A name without "::" is a disk
// file relative to the working directory. Streams are released when their last reference goes;
// a written file is put in place only by Close.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/text.h"

namespace plat {

class Stream {
 public:
  virtual ~Stream() = default;
  // Reads up to count bytes; returns how many were read (0 at the end or on error).
  virtual size_t Read(void* dst, size_t count) = 0;
  // Writes count bytes; returns how many were written. Read-only streams write nothing.
  virtual size_t Write(const void* src, size_t count) = 0;
  virtual bool Eof() = 0;
  // Byte position from the start; false when the stream cannot seek there.
  virtual bool Seek(int64_t pos) = 0;
  virtual int64_t Tell() = 0;
  virtual int64_t Size() = 0;
  // Releases the file; later reads and writes do nothing. A stream opened for writing puts
  // what was written in place here and nowhere else: true when the whole new file now stands
  // under its name; false when anything failed, and then the earlier file is as it was and
  // Error() says why. A writing stream that goes away unclosed (an early return, an exception)
  // replaces nothing. Later calls give the first call's answer.
  virtual bool Close() { return true; }
  // The errno of the first read or write that failed, 0 while none has.
  virtual int Error() const { return 0; }
};
using StreamPtr = std::shared_ptr<Stream>;

// Registers a built-in file under its path. The bytes are not copied and must outlive the
// program's use of them. A name registered before keeps its first entry (returns false).
bool RegisterBuiltinFile(const std::string& path, const uint8_t* bytes, size_t size);
// Empties the registry (tests only).
void ClearBuiltinFiles();
size_t BuiltinFileCount();

// Null when the file cannot be opened, the path is not registered, or a built-in file is
// opened for writing; errno then says why. Only regular files open; OpenRead leaves in errno
// ENOENT, an error of the system, EISDIR for a folder, EINVAL for a pipe, a device or the like.
// Opening for writing creates the file or replaces its whole content. What is written goes
// to a new file beside it, created afresh (never a stale file or a link left there), which
// replaces the name when the stream is closed: a link under the name is itself replaced, never
// followed. A file replaced keeps its permissions (and its owner and group where the process
// may set them); a new one gets those of the umask.
StreamPtr OpenRead(const std::string& name);
StreamPtr OpenWrite(const std::string& name);
// Why OpenRead failed, from its errno, as words to follow the file's name: "not found",
// "is a folder", "is not a regular file", "cannot be opened (Permission denied)".
std::string DescribeOpenFailure(int error);
// Why writing `path` failed, from the errno of OpenWrite or of the stream: the reason alone
// ("No space left on device"), and as a whole phrase: "cannot write data/x.dat (No space left
// on device); it keeps its earlier content".
std::string WriteFailureReason(const std::string& path, int error);
std::string DescribeWriteFailure(const std::string& path, int error);

// Whether this run found the disk file `path` but could not read it: opening it failed for
// any reason but "no such file" or "not a regular file", or a read from it failed. What cannot
// be read must not be written over unseen, so such a file stays as it is for the rest of the
// run, or until it is removed from outside: OpenWrite, DeleteFile and RenameFile refuse it
// (errno EPERM).
bool FileUnreadable(const std::string& path);

// Reads a line up to LF, a NUL byte or the end; every CR byte is dropped. At the end of the
// stream it gives the empty text. A line keeps at most kMaxLineBytes; the rest of a longer
// one is read and dropped, so a damaged file cannot fill the memory with one endless line.
constexpr size_t kMaxLineBytes = 4096;
Text ReadLine(Stream& s);
// Writes the low 8 bits of each unit, then CR LF.
void WriteLine(Stream& s, const Text& line);

// Disk files only; names with "::" are never disk files.
bool IsFile(const std::string& path);  // an existing regular file
bool DeleteFile(const std::string& path);
bool RenameFile(const std::string& from, const std::string& to);

// One program at a time per folder of files: an exclusive lock on the file `path` (created
// when missing, never through a link), held until ReleaseLock or the end of the process,
// however it ends, so a lock left by a program that died never blocks. Taking a lock lets go
// of the one held before.
enum class LockResult { kTaken, kHeldElsewhere, kUnavailable /* errno says why */ };
LockResult TakeLock(const std::string& path);
void ReleaseLock();

// Removes from `folder` the temporary files that writes of the files `names` (plain names in
// that folder) left behind when they were cut short (a kill, a crash, a power cut): regular
// files and links, a link removed itself and never followed. Only for a folder whose lock is
// held, so that no write of another program is under way. Returns how many went.
int RemoveLeftoverTemporaries(const std::string& folder, const std::vector<std::string>& names);

// ---- failures on demand (tests) ----

// The steps of reading and writing a disk file at which the system can fail.
enum class FileStep { kOpen, kRead, kCreate, kWrite, kSync, kClose, kRename };
// The next `times` times `step` is taken for a disk file whose name contains `nameSubstring`,
// it fails with `error` as if the system had said so.
void InjectFileFailure(FileStep step, int error, const std::string& nameSubstring = "",
                       int times = 1);
// Forgets the failures still to come and the files found unreadable (a fresh run).
void ResetFileFailures();

}  // namespace plat
