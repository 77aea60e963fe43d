#include "platform/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "builtin_files.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(plat::Stream& s) {
  std::string out;
  char buf[64];
  size_t n;
  while ((n = s.Read(buf, sizeof buf)) > 0) out.append(buf, n);
  return out;
}

std::string DiskBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteDisk(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The names in a folder, sorted.
std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Runs each test in a fresh temporary directory as the working directory, since disk names
// are relative to it.
class FilesDiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    oldCwd_ = cwd;
    char tmpl[] = "/tmp/quorvane-files-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    plat::ResetFileFailures();
  }
  void TearDown() override {
    plat::ResetFileFailures();
    plat::ReleaseLock();
    if (!oldCwd_.empty()) {
      EXPECT_EQ(chdir(oldCwd_.c_str()), 0);
    }
    if (!dir_.empty()) fs::remove_all(dir_);
  }

 private:
  std::string oldCwd_;
  std::string dir_;
};

// Built-in files shared by the registry tests. The registry lives for the whole program,
// so the bytes are static; registering again is harmless and survives a cleared registry.
uint8_t g_mapBytes[] = {'M', 'A', 'P'};
const uint8_t g_pictureBytes[] = {'P', 'I', 'C'};
const uint8_t g_shadowBytes[] = {'R', 'E', 'G'};

void RegisterTestFiles() {
  plat::RegisterBuiltinFile("filestest/data/map.dat", g_mapBytes, sizeof g_mapBytes);
  plat::RegisterBuiltinFile("filestest/bild4a.png", g_pictureBytes, sizeof g_pictureBytes);
  plat::RegisterBuiltinFile("data/filestest-shadow.dat", g_shadowBytes, sizeof g_shadowBytes);
}

class FilesRegistryTest : public FilesDiskTest {
 protected:
  void SetUp() override {
    FilesDiskTest::SetUp();
    RegisterTestFiles();
  }
};

TEST_F(FilesRegistryTest, NamesSelectTheirSource) {
  struct Case {
    const char* name;
    const char* content;  // null: no stream
  };
  const Case cases[] = {
      {"incbin::filestest/data/map.dat", "MAP"},
      {"INCBIN::filestest/data/map.dat", "MAP"},
      {"InCbIn::filestest/bild4a.png", "PIC"},
      // paths match exactly: case, leading zeros, slashes, dots and spaces all count
      {"incbin::filestest/data/MAP.dat", nullptr},
      {"incbin::Filestest/data/map.dat", nullptr},
      {"incbin::filestest/bild04a.png", nullptr},
      {"incbin::filestest//data/map.dat", nullptr},
      {"incbin::./filestest/data/map.dat", nullptr},
      {"incbin::/filestest/data/map.dat", nullptr},
      {"incbin::filestest\\data\\map.dat", nullptr},
      {"incbin:: filestest/data/map.dat", nullptr},
      {"incbin::filestest/data/map.dat ", nullptr},
      {"incbin::", nullptr},
      // unknown protocol words
      {"zip::filestest/data/map.dat", nullptr},
      {"incbin2::filestest/data/map.dat", nullptr},
      {" incbin::filestest/data/map.dat", nullptr},
      {"::filestest/data/map.dat", nullptr},
      // no "::": a disk name, which does not exist here
      {"incbin:filestest/data/map.dat", nullptr},
      {"filestest/data/map.dat", nullptr},
  };
  for (const Case& c : cases) {
    plat::StreamPtr s = plat::OpenRead(c.name);
    if (!c.content) {
      EXPECT_EQ(s, nullptr) << c.name;
    } else {
      EXPECT_NE(s, nullptr) << c.name;
      if (s) {
        EXPECT_EQ(ReadAll(*s), c.content) << c.name;
      }
    }
  }
}

TEST_F(FilesRegistryTest, DiskNamesNeverReachTheRegistry) {
  // Registered as "data/filestest-shadow.dat" too, but a name without "::" is the disk's.
  EXPECT_EQ(plat::OpenRead("data/filestest-shadow.dat"), nullptr);
  EXPECT_FALSE(plat::IsFile("data/filestest-shadow.dat"));

  fs::create_directory("data");
  WriteDisk("data/filestest-shadow.dat", "DISK");
  plat::StreamPtr disk = plat::OpenRead("data/filestest-shadow.dat");
  ASSERT_NE(disk, nullptr);
  EXPECT_EQ(ReadAll(*disk), "DISK");
  plat::StreamPtr builtin = plat::OpenRead("incbin::data/filestest-shadow.dat");
  ASSERT_NE(builtin, nullptr);
  EXPECT_EQ(ReadAll(*builtin), "REG");
}

TEST_F(FilesRegistryTest, BuiltinFilesAreReadOnly) {
  EXPECT_EQ(plat::OpenWrite("incbin::filestest/data/map.dat"), nullptr);
  EXPECT_EQ(plat::OpenWrite("INCBIN::filestest/data/map.dat"), nullptr);
  EXPECT_EQ(plat::OpenWrite("zip::out.dat"), nullptr);
  EXPECT_FALSE(fs::exists("out.dat"));

  plat::StreamPtr s = plat::OpenRead("incbin::filestest/data/map.dat");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Write("XYZ", 3), 0u);
  EXPECT_EQ(std::string(g_mapBytes, g_mapBytes + 3), "MAP");
  EXPECT_EQ(ReadAll(*s), "MAP");
}

TEST_F(FilesRegistryTest, StreamsViewTheRegisteredBytesWithoutCopying) {
  plat::StreamPtr s = plat::OpenRead("incbin::filestest/data/map.dat");
  ASSERT_NE(s, nullptr);
  g_mapBytes[1] = 'O';  // seen by an already open stream only if it reads the original
  std::string seen = ReadAll(*s);
  g_mapBytes[1] = 'A';
  EXPECT_EQ(seen, "MOP");
}

TEST_F(FilesRegistryTest, RegisteringANameTwiceKeepsTheFirst) {
  static const uint8_t first[] = {'1'};
  static const uint8_t second[] = {'2', '2'};
  static int run = 0;  // a fresh name on every run, as the registry outlives the test
  const std::string name = "filestest/twice" + std::to_string(run++) + ".dat";
  EXPECT_TRUE(plat::RegisterBuiltinFile(name, first, sizeof first));
  size_t count = plat::BuiltinFileCount();
  EXPECT_FALSE(plat::RegisterBuiltinFile(name, second, sizeof second));
  EXPECT_EQ(plat::BuiltinFileCount(), count);
  plat::StreamPtr s = plat::OpenRead("incbin::" + name);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(ReadAll(*s), "1");

  // A name differing only in case is a different file.
  std::string upper = name;
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_TRUE(plat::RegisterBuiltinFile(upper, second, sizeof second));
  EXPECT_EQ(plat::BuiltinFileCount(), count + 1);
}

// Once enough built-in files have been read, the pages they lie on are given back to the
// system. The files read the same afterwards, and bytes held anywhere else (a test's own
// buffer, registered as a built-in file too) are never touched.
TEST_F(FilesRegistryTest, BuiltinFilesReadTheSameAfterTheirPagesAreGivenBack) {
  RegisterBuiltinFiles();
  static std::vector<uint8_t> own(64 * 1024);  // several whole pages, on the heap
  for (size_t i = 0; i < own.size(); ++i) own[i] = uint8_t(i * 7 + 1);
  const std::vector<uint8_t> ownBefore = own;
  plat::RegisterBuiltinFile("filestest/own.bin", own.data(), own.size());

  std::vector<std::string> names;
  for (int n = 1; n <= 200; ++n)
    for (const char* side : {"a", "b"})
      names.push_back("incbin::data/pics/bild" + std::to_string(n) + side + ".png");
  auto readAll = [&] {
    std::vector<std::string> contents;
    size_t total = 0;
    for (const std::string& name : names) {
      plat::StreamPtr s = plat::OpenRead(name);
      contents.push_back(s ? ReadAll(*s) : std::string());
      total += contents.back().size();
    }
    EXPECT_GT(total, size_t(12) << 20);  // enough to give pages back more than once
    return contents;
  };
  const std::vector<std::string> first = readAll();
  // Read often enough that it would be given back too, were it counted.
  const std::string ownBytes(ownBefore.begin(), ownBefore.end());
  for (int i = 0; i < 100; ++i) {
    plat::StreamPtr s = plat::OpenRead("incbin::filestest/own.bin");
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(ReadAll(*s) == ownBytes) << "read " << i;
  }
  EXPECT_TRUE(own == ownBefore);
  const std::vector<std::string> second = readAll();
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); ++i) EXPECT_TRUE(first[i] == second[i]) << names[i];
}

TEST_F(FilesRegistryTest, MemoryStreamsSeekWithinTheirBytes) {
  plat::StreamPtr s = plat::OpenRead("incbin::filestest/data/map.dat");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Size(), 3);
  EXPECT_FALSE(s->Eof());
  EXPECT_TRUE(s->Seek(2));
  EXPECT_EQ(s->Tell(), 2);
  EXPECT_EQ(ReadAll(*s), "P");
  EXPECT_TRUE(s->Eof());
  EXPECT_FALSE(s->Seek(4));
  EXPECT_FALSE(s->Seek(-1));
  EXPECT_TRUE(s->Seek(3));
  EXPECT_TRUE(s->Eof());
  EXPECT_TRUE(s->Seek(0));
  char c = 0;
  EXPECT_EQ(s->Read(&c, 1), 1u);
  EXPECT_EQ(c, 'M');
  s->Close();
  EXPECT_EQ(s->Read(&c, 1), 0u);
}

// A stream of some other module, to cover line reading through the plain Stream interface.
class StringStream : public plat::Stream {
 public:
  explicit StringStream(std::string bytes) : bytes_(std::move(bytes)) {}
  size_t Read(void* dst, size_t count) override {
    size_t n = std::min(count, bytes_.size() - pos_);
    std::memcpy(dst, bytes_.data() + pos_, n);
    pos_ += n;
    return n;
  }
  size_t Write(const void*, size_t) override { return 0; }
  bool Eof() override { return pos_ >= bytes_.size(); }
  bool Seek(int64_t) override { return false; }
  int64_t Tell() override { return int64_t(pos_); }
  int64_t Size() override { return int64_t(bytes_.size()); }

 private:
  std::string bytes_;
  size_t pos_ = 0;
};

using StreamMaker = std::function<plat::StreamPtr(const std::string& bytes)>;

class FilesLineTest : public FilesDiskTest {
 protected:
  // The same bytes as a built-in file, a disk file and a foreign stream.
  std::vector<std::pair<const char*, StreamMaker>> Sources() {
    return {
        {"builtin",
         [](const std::string& bytes) {
           held_.push_back(std::make_unique<std::string>(bytes));
           std::string name = "filestest/lines" + std::to_string(next_++);
           plat::RegisterBuiltinFile(name, reinterpret_cast<const uint8_t*>(held_.back()->data()),
                                     held_.back()->size());
           return plat::OpenRead("incbin::" + name);
         }},
        {"disk",
         [](const std::string& bytes) {
           std::string name = "lines" + std::to_string(next_++) + ".txt";
           WriteDisk(name, bytes);
           return plat::OpenRead(name);
         }},
        {"foreign",
         [](const std::string& bytes) { return std::make_shared<StringStream>(bytes); }},
    };
  }

 private:
  // Built-in bytes must outlive the registry, which outlives the test.
  static inline std::vector<std::unique_ptr<std::string>> held_;
  static inline int next_ = 0;
};

TEST_F(FilesLineTest, SplitsLinesAndDropsEveryCr) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"a\nb\n", {"a", "b"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\rb\nc", {"ab", "c"}},           // a lone CR inside a line is dropped too
      {std::string("a\0b\n", 4), {"a", "b"}},  // NUL ends a line
      {std::string("x\0", 2), {"x"}},
      {"last", {"last"}},
      {"one\r\nlast", {"one", "last"}},
      {"\n\n", {"", ""}},
      {"\r\r\n\r", {"", ""}},
      {"", {}},
  };
  for (const auto& [source, make] : Sources()) {
    for (const Case& c : cases) {
      plat::StreamPtr s = make(c.bytes);
      ASSERT_NE(s, nullptr) << source;
      std::vector<std::string> lines;
      while (!s->Eof() && lines.size() < 10) lines.push_back(plat::ReadLine(*s));
      EXPECT_EQ(lines, c.lines) << source << " bytes \"" << c.bytes << "\"";
      EXPECT_EQ(plat::ReadLine(*s), "") << source;  // reading at the end gives empty text
      EXPECT_TRUE(s->Eof()) << source;
    }
  }
}

TEST_F(FilesLineTest, ManyLinesReadBackInOrder) {
  std::string bytes;
  for (int i = 0; i < 4000; ++i) bytes += "line " + std::to_string(i) + "\r\n";
  for (const auto& [source, make] : Sources()) {
    plat::StreamPtr s = make(bytes);
    ASSERT_NE(s, nullptr) << source;
    int i = 0;
    for (; !s->Eof() && i < 5000; ++i) {
      ASSERT_EQ(plat::ReadLine(*s), "line " + std::to_string(i)) << source;
    }
    EXPECT_EQ(i, 4000) << source;
  }
}

TEST_F(FilesLineTest, AnEndlessLineKeepsItsFirstBytesAndTheNextLineStillReads) {
  const std::string head = "12345 and then a very long line";
  std::string bytes = head + std::string(3 << 20, 'x') + "\r\nnext\r\n";
  std::string kept = head + std::string(plat::kMaxLineBytes - head.size(), 'x');
  for (const auto& [source, make] : Sources()) {
    plat::StreamPtr s = make(bytes);
    ASSERT_NE(s, nullptr) << source;
    const std::string line = plat::ReadLine(*s);
    EXPECT_EQ(line.size(), plat::kMaxLineBytes) << source;
    EXPECT_TRUE(line == kept) << source;
    EXPECT_EQ(plat::TextToInt(line), 12345) << source;
    EXPECT_EQ(plat::ReadLine(*s), "next") << source;
    EXPECT_TRUE(s->Eof()) << source;
  }
}

TEST_F(FilesDiskTest, WriteLineEndsWithCrLfAndHighBytesRoundTrip) {
  std::string high;
  for (int b = 128; b <= 255; ++b) high.push_back(char(b));
  const std::string lines[] = {"5", "", "Name with spaces", high, "\x01\x7F\t"};
  {
    plat::StreamPtr out = plat::OpenWrite("lines.dat");
    ASSERT_NE(out, nullptr);
    for (const std::string& line : lines) plat::WriteLine(*out, line);
    EXPECT_TRUE(out->Close());
  }
  std::string expected;
  for (const std::string& line : lines) expected += line + "\r\n";
  EXPECT_EQ(DiskBytes("lines.dat"), expected);

  plat::StreamPtr in = plat::OpenRead("lines.dat");
  ASSERT_NE(in, nullptr);
  for (const std::string& line : lines) EXPECT_EQ(plat::ReadLine(*in), line);
  EXPECT_TRUE(in->Eof());
}

TEST_F(FilesDiskTest, OpenWriteCreatesOrReplacesTheWholeFile) {
  WriteDisk("save.dat", "a much longer old content\r\n");
  plat::StreamPtr out = plat::OpenWrite("save.dat");
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->Write("new", 3), 3u);
  // Until the stream closes the old file stays whole: a crash mid-write loses nothing.
  EXPECT_EQ(DiskBytes("save.dat"), "a much longer old content\r\n");
  EXPECT_TRUE(out->Close());
  EXPECT_EQ(Entries("."), std::vector<std::string>{"save.dat"});  // no temporary left
  EXPECT_TRUE(out->Close());  // twice is harmless
  EXPECT_EQ(out->Write("more", 4), 0u);
  EXPECT_EQ(DiskBytes("save.dat"), "new");

  plat::StreamPtr created = plat::OpenWrite("fresh.dat");
  ASSERT_NE(created, nullptr);
  plat::WriteLine(*created, "1");
  EXPECT_TRUE(created->Close());
  EXPECT_EQ(DiskBytes("fresh.dat"), "1\r\n");
}

// Only Close puts a written file in place: a stream dropped on the way (an early return, an
// exception) leaves the old file whole, or no file, and no temporary.
TEST_F(FilesDiskTest, AStreamDroppedUnclosedReplacesNothing) {
  WriteDisk("save.dat", "old\r\n");
  try {
    plat::StreamPtr out = plat::OpenWrite("save.dat");
    ASSERT_NE(out, nullptr);
    plat::WriteLine(*out, "cut");
    plat::StreamPtr fresh = plat::OpenWrite("fresh.dat");
    ASSERT_NE(fresh, nullptr);
    plat::WriteLine(*fresh, "cut");
    throw std::runtime_error("gone before closing");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(DiskBytes("save.dat"), "old\r\n");
  EXPECT_EQ(Entries("."), std::vector<std::string>{"save.dat"});
}

TEST_F(FilesDiskTest, AWriteThatCannotBeFinishedSaysWhyAndKeepsTheOldFile) {
  plat::StreamPtr out = plat::OpenWrite("save.dat");
  ASSERT_NE(out, nullptr);
  plat::WriteLine(*out, "1");
  // A folder takes the file's place meanwhile: the finished file cannot be moved there.
  fs::create_directories("save.dat/inside");
  EXPECT_FALSE(out->Close());
  EXPECT_FALSE(out->Close());  // and says so again
  EXPECT_NE(out->Error(), 0);
  EXPECT_TRUE(fs::is_directory("save.dat/inside"));
  EXPECT_EQ(Entries("."), std::vector<std::string>{"save.dat"});  // no temporary left
}

// Every step of a write can fail as a full disk, a read-only folder or a failing one would make
// it: the write says it failed and why, the old file keeps its bytes and mode, and nothing of
// the write is left behind.
TEST_F(FilesDiskTest, AFailureAtAnyStepOfAWriteKeepsTheOldFileAndNamesItsCause) {
  struct Case {
    plat::FileStep step;
    int error;
    const char* reason;
  };
  const Case cases[] = {
      {plat::FileStep::kCreate, EROFS, "Read-only file system"},
      {plat::FileStep::kCreate, EMFILE, "Too many open files"},
      {plat::FileStep::kCreate, ENOENT, "No such file or directory"},
      {plat::FileStep::kWrite, ENOSPC, "No space left on device"},
      {plat::FileStep::kSync, EIO, "Input/output error"},
      {plat::FileStep::kClose, EDQUOT, "Disk quota exceeded"},
      {plat::FileStep::kRename, EACCES, "Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    WriteDisk("save.dat", "old\r\n");
    ASSERT_EQ(chmod("save.dat", 0640), 0);
    plat::InjectFileFailure(c.step, c.error, "save.dat");
    errno = 0;
    plat::StreamPtr out = plat::OpenWrite("save.dat");
    int error = errno;
    if (out) {
      plat::WriteLine(*out, std::string(100000, 'n'));  // past stdio's buffer
      EXPECT_FALSE(out->Close());
      error = out->Error();
    }
    EXPECT_EQ(out == nullptr, c.step == plat::FileStep::kCreate);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(plat::DescribeWriteFailure("save.dat", error),
              std::string("cannot write save.dat (") + c.reason + "); it keeps its earlier content");
    EXPECT_EQ(DiskBytes("save.dat"), "old\r\n");
    struct stat st;
    ASSERT_EQ(stat("save.dat", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(Entries("."), std::vector<std::string>{"save.dat"});
  }
  // A file that was not there before is not there after.
  plat::InjectFileFailure(plat::FileStep::kWrite, ENOSPC);
  plat::StreamPtr out = plat::OpenWrite("new.dat");
  ASSERT_NE(out, nullptr);
  plat::WriteLine(*out, "1");
  EXPECT_FALSE(out->Close());
  EXPECT_EQ(plat::DescribeWriteFailure("new.dat", out->Error()),
            "cannot write new.dat (No space left on device); it is not created");
  EXPECT_EQ(Entries("."), std::vector<std::string>{"save.dat"});
}

TEST_F(FilesDiskTest, AReplacedFileKeepsItsPermissions) {
  const mode_t old = umask(022);
  for (mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0444), mode_t(0660)}) {
    WriteDisk("save.dat", "old");
    ASSERT_EQ(chmod("save.dat", mode), 0);
    plat::StreamPtr out = plat::OpenWrite("save.dat");
    ASSERT_NE(out, nullptr);
    plat::WriteLine(*out, "new");
    EXPECT_TRUE(out->Close());
    struct stat st;
    ASSERT_EQ(lstat("save.dat", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, mode) << std::oct << mode;
    EXPECT_EQ(st.st_uid, geteuid());
    EXPECT_EQ(DiskBytes("save.dat"), "new\r\n");
  }
  umask(old);
}

// Only "no such file" means that a file is missing. A file that is there but cannot be opened
// or read is left alone for the rest of the run: nothing the game has not seen is written over.
TEST_F(FilesDiskTest, AFileThatCannotBeReadIsNeverWrittenDeletedOrRenamed) {
  struct Case {
    const char* what;
    std::function<bool()> read;  // false when the reading failed
  };
  const Case cases[] = {
      {"open fails",
       [] {
         plat::InjectFileFailure(plat::FileStep::kOpen, EACCES, "save.dat");
         return plat::OpenRead("save.dat") != nullptr;
       }},
      {"a read fails midway",
       [] {
         plat::StreamPtr in = plat::OpenRead("save.dat");
         if (!in) return false;
         EXPECT_EQ(plat::ReadLine(*in), "first");
         plat::InjectFileFailure(plat::FileStep::kRead, EIO, "save.dat");
         EXPECT_EQ(plat::ReadLine(*in), "");
         EXPECT_TRUE(in->Eof());
         EXPECT_EQ(in->Error(), EIO);
         EXPECT_TRUE(in->Close() == false);
         return false;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plat::ResetFileFailures();
    WriteDisk("save.dat", "first\r\nsecond\r\n");
    WriteDisk("other.dat", "other");
    EXPECT_FALSE(c.read());
    EXPECT_TRUE(plat::FileUnreadable("save.dat"));
    EXPECT_FALSE(plat::FileUnreadable("other.dat"));
    errno = 0;
    EXPECT_EQ(plat::OpenWrite("save.dat"), nullptr);
    EXPECT_EQ(errno, EPERM);
    EXPECT_EQ(plat::DescribeWriteFailure("save.dat", EPERM),
              "cannot write save.dat (it could not be read in this run); it keeps its earlier "
              "content");
    EXPECT_FALSE(plat::DeleteFile("save.dat"));
    EXPECT_FALSE(plat::RenameFile("save.dat", "moved.dat"));
    EXPECT_FALSE(plat::RenameFile("other.dat", "save.dat"));
    EXPECT_EQ(DiskBytes("save.dat"), "first\r\nsecond\r\n");
    EXPECT_EQ(DiskBytes("other.dat"), "other");
    // It can still be read again, and is still left alone.
    plat::StreamPtr again = plat::OpenRead("save.dat");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(plat::ReadLine(*again), "first");
    EXPECT_EQ(plat::OpenWrite("save.dat"), nullptr);
    // Once it has gone (removed from outside), there is nothing left to keep: a new file may
    // take its name.
    ASSERT_EQ(std::remove("save.dat"), 0);
    EXPECT_FALSE(plat::FileUnreadable("save.dat"));
    plat::StreamPtr fresh = plat::OpenWrite("save.dat");
    ASSERT_NE(fresh, nullptr);
    plat::WriteLine(*fresh, "new");
    EXPECT_TRUE(fresh->Close());
    EXPECT_EQ(DiskBytes("save.dat"), "new\r\n");
  }
  // A missing file is only missing: it may be created.
  plat::ResetFileFailures();
  EXPECT_EQ(plat::OpenRead("missing.dat"), nullptr);
  EXPECT_FALSE(plat::FileUnreadable("missing.dat"));
  plat::StreamPtr out = plat::OpenWrite("missing.dat");
  ASSERT_NE(out, nullptr);
  EXPECT_TRUE(out->Close());
}

TEST_F(FilesDiskTest, OneLockAtATimeAndNoneLeftByAProgramThatDied) {
  using plat::LockResult;
  // Another program holding the lock, then gone however it ended.
  for (bool killed : {false, true}) {
    SCOPED_TRACE(killed ? "killed" : "ended");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
      const bool taken = plat::TakeLock("game.lock") == LockResult::kTaken;
      char c = taken ? 'y' : 'n';
      (void)!write(ready[1], &c, 1);
      if (killed) pause();
      sleep(1);
      _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    close(ready[1]);
    EXPECT_EQ(c, 'y');
    EXPECT_EQ(plat::TakeLock("game.lock"), LockResult::kHeldElsewhere);
    if (killed) kill(other, SIGKILL);
    int status;
    ASSERT_EQ(waitpid(other, &status, 0), other);
    EXPECT_EQ(plat::TakeLock("game.lock"), LockResult::kTaken);
    plat::ReleaseLock();
  }
  // Within one program too, each taking is its own: a second one waits for the first.
  ASSERT_EQ(plat::TakeLock("game.lock"), LockResult::kTaken);
  const int fd = open("game.lock", O_RDONLY);
  ASSERT_GE(fd, 0);
  EXPECT_NE(flock(fd, LOCK_EX | LOCK_NB), 0);
  plat::ReleaseLock();
  EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
  close(fd);
}

TEST_F(FilesDiskTest, ALockIsNeverTakenThroughALink) {
  fs::create_directory("elsewhere");
  ASSERT_EQ(symlink("elsewhere/target.lock", "game.lock"), 0);
  EXPECT_EQ(plat::TakeLock("game.lock"), plat::LockResult::kUnavailable);
  EXPECT_FALSE(fs::exists("elsewhere/target.lock"));
  EXPECT_EQ(plat::TakeLock("missing-folder/game.lock"), plat::LockResult::kUnavailable);
}

TEST_F(FilesDiskTest, LeftoverTemporariesOfTheGamesOwnFilesGoAndNothingElse) {
  fs::create_directory("data");
  fs::create_directory("outside");
  WriteDisk("outside/kept.dat", "kept");
  const std::vector<std::string> names = {"settings.dat", "savegame1.dat"};
  const std::pair<const char*, bool> entries[] = {
      {"settings.dat.tmp-123-0", true},
      {"savegame1.dat.tmp-99999-41", true},
      {"savegame1.dat.tmp-7-8-link", false},
      {"savegame1.dat.tmp-x-1", false},
      {"savegame1.dat.tmp--1", false},
      {"savegame2.dat.tmp-1-1", false},  // not a name given
      {"settings.dat", false},
      {"settings.dat.tmp", false},
      {"notes.tmp-1-2", false},
  };
  for (const auto& [name, goes] : entries) WriteDisk(std::string("data/") + name, "x");
  ASSERT_EQ(symlink("../outside/kept.dat", "data/settings.dat.tmp-5-6"), 0);
  fs::create_directory("data/savegame1.dat.tmp-1-2");  // not a file: left alone

  EXPECT_EQ(plat::RemoveLeftoverTemporaries("data", names), 3);
  for (const auto& [name, goes] : entries)
    EXPECT_EQ(fs::exists(std::string("data/") + name), !goes) << name;
  EXPECT_FALSE(fs::is_symlink("data/settings.dat.tmp-5-6"));
  EXPECT_EQ(DiskBytes("outside/kept.dat"), "kept");
  EXPECT_TRUE(fs::is_directory("data/savegame1.dat.tmp-1-2"));
  EXPECT_EQ(plat::RemoveLeftoverTemporaries("missing", names), 0);
}

TEST_F(FilesDiskTest, DiskStreamsReportPositionAndSize) {
  WriteDisk("f.bin", "0123456789");
  plat::StreamPtr s = plat::OpenRead("f.bin");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Size(), 10);
  EXPECT_TRUE(s->Seek(7));
  EXPECT_FALSE(s->Eof());
  EXPECT_EQ(s->Tell(), 7);
  EXPECT_EQ(ReadAll(*s), "789");
  EXPECT_TRUE(s->Eof());
  EXPECT_EQ(s->Write("x", 1), 0u);  // opened for reading
  s->Close();
  char c;
  EXPECT_EQ(s->Read(&c, 1), 0u);
}

TEST_F(FilesDiskTest, OnlyRegularFilesOpen) {
  fs::create_directory("dir");
  EXPECT_EQ(plat::OpenRead("dir"), nullptr);
  EXPECT_EQ(plat::OpenWrite("dir"), nullptr);
  EXPECT_EQ(plat::OpenRead("missing.dat"), nullptr);
  EXPECT_EQ(plat::OpenRead(""), nullptr);
  EXPECT_EQ(plat::OpenWrite("nodir/file.dat"), nullptr);
  EXPECT_FALSE(fs::exists("nodir"));
}

TEST_F(FilesDiskTest, OpenReadSaysWhyAnythingButARegularFileIsRefused) {
  fs::create_directory("dir");
  ASSERT_EQ(mkfifo("pipe", 0600), 0);  // no writer: a plain open would wait for one forever
  struct Case {
    const char* name;
    int error;
  };
  const Case cases[] = {
      {"missing.dat", ENOENT}, {"", ENOENT},      {"incbin::filestest/none", ENOENT},
      {"dir", EISDIR},         {"pipe", EINVAL},  {"/dev/null", EINVAL},
  };
  for (const Case& c : cases) {
    errno = 0;
    EXPECT_EQ(plat::OpenRead(c.name), nullptr) << c.name;
    EXPECT_EQ(errno, c.error) << c.name << ": " << std::strerror(errno);
  }
}

TEST_F(FilesDiskTest, NewFilesGetTheModeOfTheUmask) {
  for (mode_t mask : {mode_t(022), mode_t(077), mode_t(002)}) {
    const mode_t old = umask(mask);
    {
      plat::StreamPtr out = plat::OpenWrite("new.dat");
      ASSERT_NE(out, nullptr);
      plat::WriteLine(*out, "1");
      EXPECT_TRUE(out->Close());
    }
    umask(old);
    struct stat st;
    ASSERT_EQ(lstat("new.dat", &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << std::oct << mask;
    fs::remove("new.dat");
  }
}

TEST_F(FilesDiskTest, IsFileDeleteAndRenameTouchOnlyDiskFiles) {
  WriteDisk("file.dat", "x");
  fs::create_directory("dir");
  WriteDisk("odd::name", "y");  // a real file, but its name reads as a protocol

  const std::pair<const char*, bool> isFile[] = {
      {"file.dat", true}, {"dir", false},       {"missing.dat", false},
      {"", false},        {"odd::name", false}, {"incbin::filestest/data/map.dat", false},
  };
  for (const auto& [name, expected] : isFile) EXPECT_EQ(plat::IsFile(name), expected) << name;

  EXPECT_FALSE(plat::DeleteFile("odd::name"));
  EXPECT_FALSE(plat::RenameFile("odd::name", "plain"));
  EXPECT_FALSE(plat::RenameFile("file.dat", "odd::other"));
  EXPECT_TRUE(fs::exists("odd::name"));
  EXPECT_TRUE(fs::exists("file.dat"));

  EXPECT_FALSE(plat::DeleteFile("dir"));
  EXPECT_TRUE(fs::is_directory("dir"));
  EXPECT_FALSE(plat::DeleteFile("missing.dat"));

  EXPECT_TRUE(plat::RenameFile("file.dat", "moved.dat"));
  EXPECT_FALSE(plat::IsFile("file.dat"));
  EXPECT_EQ(DiskBytes("moved.dat"), "x");
  EXPECT_FALSE(plat::RenameFile("file.dat", "again.dat"));

  EXPECT_TRUE(plat::DeleteFile("moved.dat"));
  EXPECT_FALSE(plat::IsFile("moved.dat"));
  EXPECT_FALSE(plat::DeleteFile("moved.dat"));
}

}  // namespace
