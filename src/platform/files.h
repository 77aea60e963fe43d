// Files, streams and the registry of built-in files.
//
//   plat::RegisterBuiltinFile("data/data/map.dat", bytes, size);
//   plat::StreamPtr s = plat::OpenRead("incbin::data/data/map.dat");
//   while (s && !s->Eof()) { plat::Text line = plat::ReadLine(*s); ... }
//   plat::StreamPtr out = plat::OpenWrite("data/settings.dat");
//   plat::WriteLine(*out, "5");
//
// A name "word::path" picks a source by its protocol word (case-insensitive); "incbin" is the
// registry of built-in files, whose paths must match exactly. A name without "::" is a disk
// file relative to the working directory. Streams close when their last reference goes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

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
  // Flushes and releases the file; later reads and writes do nothing. Idempotent.
  virtual void Close() {}
};
using StreamPtr = std::shared_ptr<Stream>;

// Registers a built-in file under its path. The bytes are not copied and must outlive the
// program's use of them. A name registered before keeps its first entry (returns false).
bool RegisterBuiltinFile(const std::string& path, const uint8_t* bytes, size_t size);
// Empties the registry (tests only).
void ClearBuiltinFiles();
size_t BuiltinFileCount();

// Null when the file cannot be opened, the path is not registered, or a built-in file is
// opened for writing. Only regular files open; OpenRead leaves in errno why not: ENOENT, an
// error of the system, EISDIR for a folder, EINVAL for a pipe, a device or the like.
// Opening for writing creates the file or replaces its whole content. What is written goes
// to a new file beside it, created afresh (never a stale file or a link left there), which
// replaces the name when the stream closes: a link under the name is itself replaced, never
// followed. A write that cannot be finished says so and leaves the old file as it was.
StreamPtr OpenRead(const std::string& name);
StreamPtr OpenWrite(const std::string& name);
// Why OpenRead failed, from its errno, as words to follow the file's name: "not found",
// "is a folder", "is not a regular file", "cannot be opened (Permission denied)".
std::string DescribeOpenFailure(int error);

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

}  // namespace plat
