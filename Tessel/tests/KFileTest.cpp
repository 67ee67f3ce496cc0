// File access over archives: round trips of every packing, the read and seek
// rules, the search order over archives and disk, whole-file loads, and the
// settings.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "KArchiveFixture.h"
#include "Platform/PlatFile.h"
#include "Platform/PlatPath.h"
#include "Tessel/KErr.h"
#include "Tessel/KFile.h"

using namespace karchivetest;

namespace {

// One row per compression method. The name becomes the last part of a test's name, so each must be
// unique and made of letters, digits or underscores, as GoogleTest requires.
struct Packing {
  const char* name;
  yaq::Compression compression;
};

const Packing kPackings[] = {
    {"none", yaq::Compression::None},
    {"zlib", yaq::Compression::Zlib},
    {"implode", yaq::Compression::Implode},
    {"huffman", yaq::Compression::Huffman},
};

// GetParam() hands each run one row of kPackings, while m_dir is the fixture folder the archives
// are packed into.
class FileRoundTrip : public ArchiveTest, public ::testing::WithParamInterface<Packing> {};

// Sizes around the 4096-byte sector, and a few megabytes.
const u32 kSizes[] = {0, 1, 4095, 4096, 8193, 2 * 1024 * 1024 + 3};

// Each packing is tried with three cipher settings and two ways of reading, so the archive is
// opened six times and all the sizes are checked each time. An adjusted key without encryption is
// not among the cases.
TEST_P(FileRoundTrip, EverySizeReadsBackByteIdentical) {
  std::vector<yaq::SourceFile> files;
  // The size goes into the file's name and into both Pattern arguments, so the expected bytes can
  // be rebuilt later from the size alone.
  for (u32 size : kSizes) files.push_back(File("Data\\size" + std::to_string(size) + ".bin", Pattern(size, size)));
  struct Cipher {
    bool encrypt, adjust;
  };
  for (Cipher c : {Cipher{false, false}, Cipher{true, false}, Cipher{true, true}}) {
    yaq::PackOptions options;
    options.compression = GetParam().compression;
    options.encrypt = c.encrypt;
    options.adjustKey = c.adjust;
    // Every cipher setting packs to the same archive name, so the handle opened on it is closed
    // before the next pass writes the file again.
    std::string path = Pack(m_dir, "rt.yaq", files, options);
    for (u32 flags : {0u, u32{KFILE_ARCHIVE_WORKER_READS}}) {
      SCOPED_TRACE(std::string("encrypt ") + (c.encrypt ? "on" : "off") + ", adjust " + (c.adjust ? "on" : "off") +
                   ", worker " + (flags ? "on" : "off"));
      HKARCHIVE a = nullptr;
      ASSERT_TRUE(KFileOpenArchive(path.c_str(), 0, flags, &a)) << KErrGetLastError();
      for (u32 size : kSizes) {
        const Bytes want = Pattern(size, size);
        HKFILE f = nullptr;
        ASSERT_EQ(KFileOpenFile(("Data\\size" + std::to_string(size) + ".bin").c_str(), &f), KFILE_IN_ARCHIVE);
        EXPECT_EQ(KFileGetFileSize(f, nullptr), size);
        Bytes got;
        EXPECT_TRUE(ReadAll(f, &got));
        EXPECT_TRUE(got == want) << "size " << size;
        // Reads after seeks, from each end and the middle, across sector boundaries.
        for (u32 pos : {0u, 1u, 4095u, 4096u, size / 2, size ? size - 1 : 0u}) {
          // Positions at or past the end are skipped, as no bytes would be left to compare. Size 1
          // keeps just position 0 (which comes up three times), size 4096 drops position 4096, and
          // size 0 skips them all.
          if (pos >= size) continue;
          EXPECT_EQ(KFileSetFilePointer(f, static_cast<i32>(pos), nullptr, 0), pos);
          // The length is cut to what is left, because a read that runs past the end returns false
          // even when it delivers bytes. For size 8193 at position 4096 this asks for 4097 bytes,
          // not 5000.
          u32 n = std::min(5000u, size - pos), read = 0;
          Bytes piece(n);
          EXPECT_TRUE(KFileReadFile(f, piece.data(), n, &read, nullptr));
          EXPECT_EQ(read, n);
          EXPECT_TRUE(std::equal(piece.begin(), piece.end(), want.begin() + pos)) << "size " << size << " at " << pos;
        }
        // An empty file has no last byte: size - 1 would wrap around and index outside the
        // expected data.
        if (size) {
          // Method 2 counts from the end, so -1 lands on the last byte.
          EXPECT_EQ(KFileSetFilePointer(f, -1, nullptr, 2), size - 1);
          u8 last = 0;
          u32 read = 0;
          EXPECT_TRUE(KFileReadFile(f, &last, 1, &read, nullptr));
          EXPECT_EQ(last, want[size - 1]);
          // Reading the last byte left the position at size. Method 1 counts from there, so one
          // step back gives size - 1 again.
          EXPECT_EQ(KFileSetFilePointer(f, -1, nullptr, 1), size - 1);
        }
        KFileCloseFile(f);
      }
      KFileCloseArchive(a);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Packings, FileRoundTrip, ::testing::ValuesIn(kPackings),
                         [](const ::testing::TestParamInfo<Packing>& i) { return std::string(i.param.name); });

// Gives each test one open archive with a file of several sectors and two tiny ones. Tests may
// close or replace m_archive themselves.
class FileRead : public ArchiveTest {
 protected:
  void SetUp() override {
    ArchiveTest::SetUp();
    // 12298 bytes: three full 4096-byte sectors and a tail of 10, so reads meet both sector
    // boundaries and a partly filled last sector.
    m_data = Pattern(3 * 4096 + 10, 9);
    m_path = Pack(m_dir, "r.yaq", {File("f.bin", m_data), File("five.bin", Bytes{1, 2, 3, 4, 5}),
                                   File("hundred.bin", Pattern(100, 10))});
    // A fatal failure here keeps the test body from running, so the tests can rely on m_archive
    // being open.
    ASSERT_TRUE(KFileOpenArchive(m_path.c_str(), 0, 0, &m_archive));
  }
  // Uses EXPECT because GoogleTest's ASSERT macros cannot be used in a function that returns a
  // value. After a failed open the test therefore goes on with whatever handle came back.
  HKFILE Open(const char* name) {
    HKFILE f = nullptr;
    EXPECT_EQ(KFileOpenFileEx(m_archive, name, 0, &f), KFILE_IN_ARCHIVE);
    return f;
  }
  Bytes m_data;
  std::string m_path;
  HKARCHIVE m_archive = nullptr;
};

// Ten bytes from 4090 take six from the first sector (4090 to 4095) and four from the second (4096
// to 4099).
TEST_F(FileRead, ReadAcrossASectorBoundaryComesFromBothSectors) {
  HKFILE f = Open("f.bin");
  EXPECT_EQ(KFileSetFilePointer(f, 4090, nullptr, 0), 4090u);
  u8 buf[10];
  u32 got = 0;
  EXPECT_TRUE(KFileReadFile(f, buf, 10, &got, nullptr));
  EXPECT_EQ(got, 10u);
  EXPECT_EQ(std::memcmp(buf, m_data.data() + 4090, 10), 0);
  // Moving by 0 from the current place changes nothing and returns the position, here 4090 + 10.
  EXPECT_EQ(KFileSetFilePointer(f, 0, nullptr, 1), 4100u);
  KFileCloseFile(f);
}

TEST_F(FileRead, SmallSequentialReadsAndZeroReads) {
  HKFILE f = Open("f.bin");
  Bytes got;
  u8 buf[7];
  u32 n = 0;
  // Asking for no bytes succeeds and does not count as reaching the end.
  EXPECT_TRUE(KFileReadFile(f, buf, 0, &n, nullptr));
  EXPECT_EQ(n, 0u);
  while (KFileReadFile(f, buf, 7, &n, nullptr)) got.insert(got.end(), buf, buf + n);
  // The read that ends the loop still delivered bytes. 12298 is 1756 * 7 + 6, so the last call
  // returns false with n at 6, and without this line those six bytes would be lost.
  got.insert(got.end(), buf, buf + n);
  EXPECT_EQ(KErrGetLastError(), 38u);
  EXPECT_EQ(got, m_data);
  KFileCloseFile(f);
}

TEST_F(FileRead, ShortReadDeliversWhatIsThereAndFails) {
  HKFILE f = Open("hundred.bin");
  KFileSetFilePointer(f, 50, nullptr, 0);
  u8 buf[100];
  u32 got = 0;
  EXPECT_FALSE(KFileReadFile(f, buf, 100, &got, nullptr));
  EXPECT_EQ(got, 50u);
  EXPECT_EQ(KErrGetLastError(), 38u);
  EXPECT_EQ(std::memcmp(buf, Pattern(100, 10).data() + 50, 50), 0);
  EXPECT_EQ(KFileSetFilePointer(f, 0, nullptr, 1), 100u);  // the position moved by what was delivered
  // At the very end nothing can be delivered. The count still holds 50 from the read before, so
  // the 0 checked next shows that a failed read writes it too.
  EXPECT_FALSE(KFileReadFile(f, buf, 1, &got, nullptr));
  EXPECT_EQ(got, 0u);
  KFileCloseFile(f);
}

// The steps build on each other, since each seek starts from the position the one before left. The
// file has five bytes, so -10 from the end would be -5.
TEST_F(FileRead, SeekRules) {
  HKFILE f = Open("five.bin");
  EXPECT_EQ(KFileSetFilePointer(f, -10, nullptr, 2), 0u);  // below 0 becomes 0
  EXPECT_EQ(KFileSetFilePointer(f, 3, nullptr, 0), 3u);
  // 3 + 2 is 5, just past the last byte, which is a valid position.
  EXPECT_EQ(KFileSetFilePointer(f, 2, nullptr, 1), 5u);
  EXPECT_EQ(KFileSetFilePointer(f, 100, nullptr, 0), 100u);  // no upper limit
  EXPECT_EQ(KFileSetFilePointer(f, 1, nullptr, 7), 100u);    // another method leaves it
  i32 high = 0;
  EXPECT_EQ(KFileSetFilePointer(f, 1, &high, 0), 1u);
  high = 1;
  // A high part of 1 asks for a position beyond 32 bits. The call fails, and 0xFFFFFFFF is its
  // failure result rather than a position.
  EXPECT_EQ(KFileSetFilePointer(f, 1, &high, 0), 0xFFFFFFFFu);
  EXPECT_EQ(KErrGetLastError(), 87u);
  // Seeking empties the read-ahead: the next read comes from the new place.
  u8 b = 0;
  u32 got = 0;
  KFileSetFilePointer(f, 0, nullptr, 0);
  EXPECT_TRUE(KFileReadFile(f, &b, 1, &got, nullptr));
  EXPECT_EQ(b, 1);
  KFileSetFilePointer(f, 3, nullptr, 0);
  EXPECT_TRUE(KFileReadFile(f, &b, 1, &got, nullptr));
  // Bytes left over from the read before would give 2, the one after position 0. The byte at
  // position 3 is 4.
  EXPECT_EQ(b, 4);
  KFileCloseFile(f);
}

// Closing the archive takes it out of the search by name at once, but a file opened from it
// earlier can still be read to its end.
TEST_F(FileRead, ClosedArchiveStillServesItsOpenFiles) {
  HKFILE f = Open("hundred.bin");
  EXPECT_TRUE(KFileCloseArchive(m_archive));
  Bytes got;
  EXPECT_TRUE(ReadAll(f, &got));
  EXPECT_EQ(got, Pattern(100, 10));
  HKFILE again = nullptr;
  EXPECT_EQ(KFileOpenFile("hundred.bin", &again), KFILE_NOT_FOUND);
  EXPECT_EQ(KErrGetLastError(), 2u);
  KFileCloseFile(f);
}

TEST_F(FileRead, LoadFileAddsZeroedExtraAndRefusesSizesPast32Bits) {
  void* data = nullptr;
  u32 size = 0;
  ASSERT_TRUE(KFileLoadFileEx(m_archive, "five.bin", &data, &size, 800, 0, nullptr));
  // The size reported is the file's own, without the 800 extra bytes, although the buffer holds
  // 805.
  EXPECT_EQ(size, 5u);
  const u8* p = static_cast<const u8*>(data);
  EXPECT_EQ(std::memcmp(p, "\1\2\3\4\5", 5), 0);
  for (u32 i = 5; i < 805; ++i) ASSERT_EQ(p[i], 0) << i;
  EXPECT_TRUE(KFileFreeFile(data));
  EXPECT_FALSE(KFileFreeFile(nullptr));
  EXPECT_EQ(KErrGetLastError(), 87u);

  // Starts from a non-null pointer, and size still holds 5 from the first load, so the checks
  // below prove that a failed load clears both.
  data = reinterpret_cast<void*>(1);
  // 5 + 0xFFFFFFFC is 0x100000001, which would wrap to 1 in 32 bits. The load must fail rather
  // than allocate one byte and write past it.
  EXPECT_FALSE(KFileLoadFileEx(m_archive, "five.bin", &data, &size, 0xFFFFFFFC, 0, nullptr));
  EXPECT_EQ(KErrGetLastError(), 8u);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_FALSE(KFileLoadFile("missing.bin", &data, &size, 0, nullptr));
  EXPECT_EQ(KErrGetLastError(), 2u);
}

TEST_F(FileRead, NamesAndInformation) {
  HKFILE f = Open("f.bin");
  char name[8];
  EXPECT_TRUE(KFileGetFileName(f, name, sizeof(name)));
  EXPECT_STREQ(name, "f.bin");
  char tiny[3];
  EXPECT_FALSE(KFileGetFileName(f, tiny, sizeof(tiny)));  // refused, never cut short
  HKARCHIVE a = nullptr;
  EXPECT_TRUE(KFileGetFileArchive(f, &a));
  EXPECT_EQ(a, m_archive);
  // Starts at -1 so that the expected 0 can only have been written by the call.
  i32 priority = -1;
  EXPECT_TRUE(KFileGetArchivePriority(m_archive, &priority));
  EXPECT_EQ(priority, 0);
  KFileCloseFile(f);
  std::string longName(300, 'a');
  EXPECT_EQ(KFileOpenFileEx(m_archive, longName.c_str(), 0, &f), KFILE_NOT_FOUND);
  EXPECT_EQ(KErrGetLastError(), 206u);
  EXPECT_EQ(KFileOpenFileEx(m_archive, "", 0, &f), KFILE_NOT_FOUND);
  EXPECT_EQ(KErrGetLastError(), 87u);
}

TEST_F(FileRead, DirectAccessHandsOutASystemFileAtTheData) {
  HKFILE f = nullptr;
  EXPECT_EQ(KFileOpenFileEx(m_archive, "five.bin", KFILE_SEARCH_DIRECT, &f), KFILE_NOT_FOUND);  // packed
  EXPECT_EQ(KErrGetLastError(), 1006u);
  KFileCloseArchive(m_archive);
  yaq::PackOptions plain;
  plain.compression = yaq::Compression::None;
  std::string path = Pack(m_dir, "plain.yaq", {File("five.bin", Bytes{1, 2, 3, 4, 5})}, plain);
  ASSERT_TRUE(KFileOpenArchive(path.c_str(), 0, 0, &m_archive));
  ASSERT_EQ(KFileOpenFileEx(m_archive, "five.bin", KFILE_SEARCH_DIRECT, &f), KFILE_IN_ARCHIVE);
  // With KFILE_SEARCH_DIRECT the handle is really a PlatFile, already placed at the file's first
  // byte. It must be read and closed with the PlatFile functions, not the KFile ones.
  auto* file = reinterpret_cast<PlatFile*>(f);
  u8 buf[5];
  u32 got = 0;
  EXPECT_TRUE(PlatFileRead(file, buf, 5, &got));
  EXPECT_EQ(std::memcmp(buf, "\1\2\3\4\5", 5), 0);
  PlatFileClose(file);
}

TEST_F(FileRead, OpenCallbackSeesTheCallersName) {
  static std::string seen;
  static void* user = nullptr;
  seen.clear();
  // A lambda that captures nothing converts to a plain function pointer, so its results go into
  // the static variables. The callback stays set until it is replaced, hence the reset at the end.
  KFileSetOpenCallback([](const char* name, void* u) { seen = name, user = u; }, &seen);
  HKFILE f = nullptr;
  // The file was packed as "five.bin": the search ignores case, while the callback gets the name
  // just as the caller spelled it.
  EXPECT_EQ(KFileOpenFileEx(nullptr, "FIVE.BIN", 0, &f), KFILE_IN_ARCHIVE);
  EXPECT_EQ(seen, "FIVE.BIN");
  EXPECT_EQ(user, &seen);
  KFileCloseFile(f);
  KFileSetOpenCallback(nullptr, nullptr);
}

// ---- the search over archives and disk ---------------------------------------------------

class FileSearch : public ArchiveTest {
 protected:
  std::string PackOne(const std::string& archive, const std::string& name, const Bytes& data) {
    return Pack(m_dir, archive, {File(name, data)});
  }
  // Opens the name once to learn where it was found, then loads it with the same flags to get its
  // text. The two marker strings tell a name not found from one that opened but could not be
  // loaded.
  std::string Content(const char* name, u32 flags, u32* where) {
    void* data = nullptr;
    u32 size = 0;
    HKFILE f = nullptr;
    *where = KFileOpenFileEx(nullptr, name, flags, &f);
    if (!*where) return "<none>";
    KFileCloseFile(f);
    if (!KFileLoadFileEx(nullptr, name, &data, &size, 0, flags, nullptr)) return "<unread>";
    std::string s(static_cast<char*>(data), size);
    KFileFreeFile(data);
    return s;
  }
};

TEST_F(FileSearch, HigherPriorityWinsAndTheLaterOpenedAmongEquals) {
  std::string low = PackOne("low.yaq", "Data\\x.txt", Bytes{'l', 'o', 'w'});
  std::string high = PackOne("high.yaq", "Data\\x.txt", Bytes{'h', 'i', 'g', 'h'});
  u32 where = 0;
  HKARCHIVE a = nullptr, b = nullptr;
  // The high-priority archive is opened first here and second in the next round. It wins both
  // times, so the order of opening does not matter when priorities differ.
  ASSERT_TRUE(KFileOpenArchive(high.c_str(), 1000, 0, &a));
  ASSERT_TRUE(KFileOpenArchive(low.c_str(), 0, 0, &b));
  EXPECT_EQ(Content("Data\\x.txt", 0, &where), "high");
  KFileCloseArchive(a);
  KFileCloseArchive(b);

  ASSERT_TRUE(KFileOpenArchive(low.c_str(), 0, 0, &b));
  ASSERT_TRUE(KFileOpenArchive(high.c_str(), 1000, 0, &a));
  EXPECT_EQ(Content("Data\\x.txt", 0, &where), "high");
  // A disabled archive is passed over; enabled again it wins again.
  EXPECT_TRUE(KFileEnableArchive(a, 0));
  EXPECT_EQ(Content("Data\\x.txt", 0, &where), "low");
  EXPECT_TRUE(KFileEnableArchive(a, 1));
  EXPECT_EQ(Content("Data\\x.txt", 0, &where), "high");
  KFileCloseArchive(a);
  KFileCloseArchive(b);

  // With equal priorities the order of opening decides, so "low", opened last, wins.
  ASSERT_TRUE(KFileOpenArchive(high.c_str(), 5, 0, &a));
  ASSERT_TRUE(KFileOpenArchive(low.c_str(), 5, 0, &b));
  EXPECT_EQ(Content("Data\\x.txt", 0, &where), "low");
  KFileCloseArchive(a);
  KFileCloseArchive(b);
}

TEST_F(FileSearch, LooseFilesStandInUnlessTheArchiveForbidsIt) {
  std::string archived = PackOne("a.yaq", "Data\\Local\\Color.txt", Bytes{'a', 'r', 'c'});
  std::string loose = m_dir.Path() + "/base";
  ASSERT_TRUE(PlatMakeDirs((loose + "/Data/Local").c_str()));
  vqtest::WriteText(loose + "/Data/Local/Color.txt", "disk");
  vqtest::WriteText(loose + "/Bare.txt", "bare");
  // The base path is set in the game's own form, so the host path is converted first. The names
  // looked up on disk below are resolved from this folder.
  ASSERT_TRUE(KFileSetBasePath(PlatHostToGamePath(loose).c_str()));

  u32 where = 0;
  // No archive open: KFileOpenFile looks on disk by path.
  HKFILE f = nullptr;
  EXPECT_EQ(KFileOpenFile("Data\\Local\\Color.txt", &f), KFILE_ON_DISK);
  char path[PLAT_MAX_PATH];
  EXPECT_TRUE(KFileGetFilePath(f, path, sizeof(path)));
  EXPECT_EQ(PlatPathToHost(path), loose + "/Data/Local/Color.txt");
  KFileCloseFile(f);

  HKARCHIVE a = nullptr;
  ASSERT_TRUE(KFileOpenArchive(archived.c_str(), 0, 0, &a));
  // With KFILE_SEARCH_PATH the loose file is taken before the archived one. Without the flag, the
  // same name comes from the archive.
  EXPECT_EQ(Content("Data\\Local\\Color.txt", KFILE_SEARCH_PATH, &where), "disk");
  EXPECT_EQ(where, KFILE_ON_DISK);
  EXPECT_EQ(Content("Data\\Local\\Color.txt", 0, &where), "arc");
  EXPECT_EQ(where, KFILE_IN_ARCHIVE);
  // KFILE_SEARCH_BARE_NAME drops the folders, so this finds Bare.txt directly in the base folder.
  EXPECT_EQ(Content("Some\\Folder\\Bare.txt", KFILE_SEARCH_BARE_NAME, &where), "bare");
  EXPECT_EQ(where, KFILE_ON_DISK);
  KFileCloseArchive(a);

  // The archive and the search flag are the same as before. Only the flag given when opening the
  // archive changes the result from "disk" to "arc".
  ASSERT_TRUE(KFileOpenArchive(archived.c_str(), 0, KFILE_ARCHIVE_NO_LOOSE_OVERRIDE, &a));
  EXPECT_EQ(Content("Data\\Local\\Color.txt", KFILE_SEARCH_PATH, &where), "arc");
  EXPECT_EQ(where, KFILE_IN_ARCHIVE);
  KFileCloseArchive(a);
}

TEST_F(FileSearch, BasePathRules) {
  // 258 characters is the longest folder accepted here: the added backslash makes it 259, or 260
  // bytes with the terminator. Nothing creates this folder, so setting a base path does not
  // require it to exist.
  std::string folder258(258, 'f');
  folder258[0] = '\\';
  EXPECT_TRUE(KFileSetBasePath(folder258.c_str()));
  char buffer[PLAT_MAX_PATH];
  EXPECT_TRUE(KFileGetBasePath(buffer, sizeof(buffer)));
  EXPECT_EQ(std::string(buffer), folder258 + "\\");
  std::string folder259(259, 'f');
  EXPECT_FALSE(KFileSetBasePath(folder259.c_str()));
  EXPECT_EQ(KErrGetLastError(), 161u);
  EXPECT_FALSE(KFileSetBasePath(nullptr));
  EXPECT_EQ(KErrGetLastError(), 87u);
  // Cleared, it is the program's own folder again.
  EXPECT_TRUE(KFileSetBasePath(""));
  EXPECT_TRUE(KFileGetBasePath(buffer, sizeof(buffer)));
  std::string base = buffer;
  ASSERT_FALSE(base.empty());
  EXPECT_EQ(base.back(), '\\');
  EXPECT_TRUE(PlatIsDirectory(PlatPathToHost(base.c_str()).c_str()));
}

TEST_F(FileSearch, ArchiveNamesResolveFromTheBaseFolder) {
  std::string path = PackOne("named.yaq", "x.txt", Bytes{'x'});
  ASSERT_TRUE(KFileSetBasePath(PlatHostToGamePath(m_dir.Path()).c_str()));
  HKARCHIVE a = nullptr;
  ASSERT_TRUE(KFileOpenArchive("named.yaq", 0, 0, &a));
  char name[PLAT_MAX_PATH];
  EXPECT_TRUE(KFileGetArchiveName(a, name, sizeof(name)));
  // The name handed back is the full resolved path, not the short one passed to the open.
  EXPECT_EQ(PlatPathToHost(name), path);
  KFileCloseArchive(a);
  // The variable still holds the closed archive's handle, so the null checked below was written by
  // the failed open.
  EXPECT_FALSE(KFileOpenArchive("missing.yaq", 0, 0, &a));
  EXPECT_EQ(KErrGetLastError(), 2u);
  EXPECT_EQ(a, nullptr);
}

TEST_F(FileSearch, NestedArchivesAndFolderViews) {
  std::string inner = PackOne("inner.yaq", "Deep\\file.txt", Bytes{'d', 'e', 'e', 'p'});
  Bytes innerBytes;
  ASSERT_TRUE(PlatFileReadAll(inner.c_str(), &innerBytes));
  yaq::PackOptions plain;
  // An archive inside another is read in place, so its bytes must be stored uncompressed in the
  // outer one.
  plain.compression = yaq::Compression::None;
  std::string outer = Pack(m_dir, "outer.yaq", {File("inner.yaq", innerBytes), File("Data\\a.txt", Bytes{'a'})}, plain);
  HKARCHIVE o = nullptr, n = nullptr, v = nullptr;
  ASSERT_TRUE(KFileOpenArchive(outer.c_str(), 0, 0, &o));
  ASSERT_TRUE(KFileOpenArchiveInArchive(o, "inner.yaq", 10, 0, &n));
  // The view makes "Data" its root, so "Data\a.txt" is found through it as "a.txt".
  ASSERT_TRUE(KFileOpenArchiveFolder(o, "Data", 20, 0, &v));
  KFileCloseArchive(o);  // both still read through it
  u32 where = 0;
  EXPECT_EQ(Content("Deep\\file.txt", 0, &where), "deep");
  EXPECT_EQ(Content("a.txt", 0, &where), "a");
  KFileCloseArchive(v);
  KFileCloseArchive(n);

  // A packed file cannot be an archive in place.
  std::string packed = Pack(m_dir, "packed.yaq", {File("inner.yaq", innerBytes)});
  ASSERT_TRUE(KFileOpenArchive(packed.c_str(), 0, 0, &o));
  // Fails with the same code, 1006, as direct access to a packed file, since both need the data to
  // lie unpacked in the archive.
  EXPECT_FALSE(KFileOpenArchiveInArchive(o, "inner.yaq", 0, 0, &n));
  EXPECT_EQ(KErrGetLastError(), 1006u);
  KFileCloseArchive(o);
}

}  // namespace
