// Whole-file reads through the archives and opening data archives.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/MemPool.h"
#include "Corbel/Src/Support.h"
#include "Platform/PlatPath.h"
#include "Platform/PlatTime.h"
#include "Tessel/KCoreOptions.h"
#include "Tessel/KFile.h"
#include "Tessel/tests/KArchiveFixture.h"
#include "VqTest.h"
#include "tools/yaq/YaqArchive.h"

#if defined(VQ_SANITIZED) && __has_include(<sanitizer/lsan_interface.h>)
#include <sanitizer/lsan_interface.h>
// A halt ends the process with files still open, whose records the heaps
// drop at exit: not leaks of the code under test.
#define OPEN_FILES_AT_EXIT_ARE_EXPECTED() __lsan_disable()
#else
// Without the sanitizer the macro is an empty statement, so the death tests read the same in both
// builds. Where it does switch leak checking off, that happens inside the child process of
// EXPECT_EXIT and leaves the parent's checks on.
#define OPEN_FILES_AT_EXIT_ARE_EXPECTED() (void)0
#endif

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// The log goes to standard error as well, where the tests read it.
const bool kLogToStderr = (setenv("VQ_LOG_TO_STDERR", "1", 1), true);

std::string Game(const std::string& host) { return PlatHostToGamePath(host); }

// Loose files under a fresh folder, found through direct access.
class LooseFiles : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kLogToStderr);
    // The 1 turns on direct access, which lets loose files be found. The base path has to be set
    // afterwards: CoreSettings below shows it as ".\" once FileSystemStart has run.
    FileSystemStart(1, 0);
    KFileSetBasePath((Game(m_dir.Path()) + "\\").c_str());
  }
  void TearDown() override { KFileDestroy(); }
  vqtest::TempDir m_dir;
};

TEST_F(LooseFiles, LoadingWholeFiles) {
  fs::create_directories(m_dir / "data/local");
  vqtest::WriteText(m_dir / "data/local/file.txt", "twelve bytes");
  vqtest::WriteText(m_dir / "data/local/empty.txt", "");

  u32 size = 0;
  // One capture spans all three loads; the log is taken and checked after the last of them.
  testing::internal::CaptureStderr();
  u8* buffer = static_cast<u8*>(ArchiveLoadFile(nullptr, "data\\local\\file.txt", &size));
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(size, 12u);
  EXPECT_EQ(std::memcmp(buffer, "twelve bytes", 12), 0);
  // The buffer is longer than the file: at least 800 zero bytes follow the 12 that were read,
  // beyond the reported size. The caller frees it with MEM_FREE.
  for (u32 i = 0; i < 800; ++i) ASSERT_EQ(buffer[12 + i], 0) << i;  // the zeroed slack
  MEM_FREE(buffer);

  EXPECT_EQ(ArchiveLoadFile(nullptr, "data\\local\\missing.txt", &size), nullptr);
  // size still held 12 from the load above, so this shows that a failed load resets it.
  EXPECT_EQ(size, 0u);
  // An empty file from data is refused, not fatal.
  EXPECT_EQ(ArchiveLoadFile(nullptr, "data\\local\\empty.txt", &size), nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_THAT(err, HasSubstr("Error opening file: data\\local\\missing.txt"));
  EXPECT_THAT(err, HasSubstr("data\\local\\empty.txt"));

  // Quiet: a missing file is not logged.
  HKFILE file = nullptr;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(ArchiveOpenFile(nullptr, "data\\local\\missing.txt", &file, 1));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // The same call with the quiet flag still opens a file that exists.
  ASSERT_TRUE(ArchiveOpenFile(nullptr, "data\\local\\file.txt", &file, 1));
  EXPECT_EQ(ArchiveGetFileSize(nullptr, file, nullptr), 12u);
  // "twelve " takes 7 characters, so offset 7 is the 'b' and the next 5 bytes read "bytes". The
  // sixth element of part stays zero and ends the string.
  EXPECT_EQ(ArchiveSetFilePointer(nullptr, file, 7, nullptr, 0), 7u);
  char part[6] = {};
  ArchiveReadFileData(nullptr, file, part, 5);
  EXPECT_STREQ(part, "bytes");
  ArchiveCloseFile(nullptr, file);

  char exact[12];
  // A buffer of exactly the file's size is enough here, with no room for a terminator or slack.
  EXPECT_EQ(ArchiveReadFile("data\\local\\file.txt", exact, 12), 12u);
  EXPECT_EQ(std::memcmp(exact, "twelve bytes", 12), 0);
}

// Damaged archives whose files declare 2 GiB or more than they hold: each
// whole-file read of the game refuses the file with a line in the log and
// the program goes on.
TEST_F(LooseFiles, DeclaredSizesTheArchiveCannotHoldAreRefused) {
  for (const karchivetest::HugeDeclaration& c : karchivetest::HugeDeclarations()) {
    // Archives that are already refused on opening have no file to read, so they do not belong to
    // this test.
    if (c.where == karchivetest::Refused::Open) continue;
    SCOPED_TRACE(c.what);
    std::string path = m_dir / "huge.yaq";
    vqtest::WriteText(path, std::string(c.archive.begin(), c.archive.end()));
    HKARCHIVE archive = nullptr;
    ASSERT_TRUE(KFileOpenArchive(path.c_str(), 0, 0, &archive));
    // Starts at 1 so that the 0 expected below must have been written by the call.
    u32 size = 1;
    testing::internal::CaptureStderr();
    EXPECT_EQ(ArchiveLoadFile(archive, c.name, &size), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr(c.name));
    // A sound file in the same damaged archive must still load after the refusal.
    void* small = ArchiveLoadFile(archive, "small.txt", &size);
    EXPECT_EQ(size, 100u);
    MEM_FREE(small);
    // The next round writes another archive to the same path, so this one is closed first.
    KFileCloseArchive(archive);
  }
}

// A halt ends the process with code 255, so the calls run in child processes and the test itself
// goes on. The files are created beforehand in the parent, where the children find them.
TEST_F(LooseFiles, BrokenCallsAreFatal) {
  fs::create_directories(m_dir / "d");
  vqtest::WriteText(m_dir / "d/f", "abc");
  vqtest::WriteText(m_dir / "d/e", "");
  EXPECT_EXIT(ArchiveCloseFile(nullptr, nullptr), testing::ExitedWithCode(255), "");
  EXPECT_EXIT(ArchiveGetFileSize(nullptr, nullptr, nullptr), testing::ExitedWithCode(255), "");
  // An empty file opens, but asking for its size is fatal, unlike ArchiveLoadFile, which returns
  // null for one.
  EXPECT_EXIT(
      {
        OPEN_FILES_AT_EXIT_ARE_EXPECTED();
        HKFILE f = nullptr;
        ArchiveOpenFile(nullptr, "d\\e", &f, 0);
        ArchiveGetFileSize(nullptr, f, nullptr);
      },
      testing::ExitedWithCode(255), "");
  // Asks for 8 bytes of a 3-byte file: a short read is fatal and is not reported to the caller.
  EXPECT_EXIT(
      {
        OPEN_FILES_AT_EXIT_ARE_EXPECTED();
        HKFILE f = nullptr;
        ArchiveOpenFile(nullptr, "d\\f", &f, 0);
        char b[8];
        ArchiveReadFileData(nullptr, f, b, 8);
      },
      testing::ExitedWithCode(255), "");
  // The file holds 3 bytes and the buffer 2. The call halts and does not cut the content short.
  EXPECT_EXIT(
      {
        OPEN_FILES_AT_EXIT_ARE_EXPECTED();
        char b[2];
        ArchiveReadFile("d\\f", b, 2);
      },
      testing::ExitedWithCode(255), "");
}

TEST(FileSystemStartUp, CoreSettings) {
  FileSystemStart(0, 0);
  EXPECT_EQ(FileGetDirectAccess(), 0u);
  EXPECT_EQ(KCoreGetOption(KOPT_AUDIO_BUFFER_SIZE), 32768u);
  EXPECT_EQ(KCoreGetOption(KOPT_HANDLE_LEAKS_TO_DEBUGGER), 1u);
  EXPECT_EQ(KCoreGetOption(KOPT_MEMORY_LEAKS_TO_DEBUGGER), 1u);
  char base[260];
  ASSERT_TRUE(KFileGetBasePath(base, sizeof(base)));
  EXPECT_STREQ(base, ".\\");
  // A second start without KFileDestroy in between is allowed and changes the direct access
  // setting.
  FileSystemStart(1, 0);
  EXPECT_EQ(FileGetDirectAccess(), 1u);
  KFileDestroy();
}

bool WriteEmptyArchive(const std::string& path) {
  std::string error;
  return yaq::WriteArchive(path, {}, yaq::PackOptions(), nullptr, &error);
}

int gRetries = 0;
// Answers yes to calls 1 and 2 and no to call 3. The counter is global because the callback takes
// no argument, so a test must reset it first.
BOOL RetryTwice() { return ++gRetries <= 2; }

TEST(DataArchives, OpenedFromTheInstallFolderOrNotAtAll) {
  vqtest::TempRoot root;
  FileSystemStart(0, 0);
  ASSERT_TRUE(WriteEmptyArchive(root.Install() + "/present.yaq"));
  ArchiveRecord* record = ArchiveOpen("present.yaq", 0, nullptr, 1000);
  ASSERT_NE(record, nullptr);
  EXPECT_NE(record->archive, nullptr);
  // The record keeps the full path in the game's form, not the bare name that was passed in.
  EXPECT_EQ(std::string(record->path), Game(root.Install()) + "\\present.yaq");
  i32 priority = 0;
  EXPECT_TRUE(KFileGetArchivePriority(record->archive, &priority));
  EXPECT_EQ(priority, 1000);
  ArchiveClose(record);
  // Closing a null record is allowed.
  ArchiveClose(nullptr);

  // A callback that answers yes twice: three attempts 100 ms apart, then null.
  gRetries = 0;
  u64 start = PlatMonotonicMs();
  EXPECT_EQ(ArchiveOpen("absent.yaq", 0, RetryTwice, 1000), nullptr);
  // Attempt, yes, wait, attempt, yes, wait, attempt, no: three questions but two waits, hence at
  // least 200 ms. The time has no upper bound, as a busy machine may take longer.
  EXPECT_EQ(gRetries, 3);
  EXPECT_GE(PlatMonotonicMs() - start, 200u);
  EXPECT_EQ(ArchiveOpen("absent.yaq", 1, nullptr, 1000), nullptr);
  KFileDestroy();
}

}  // namespace
