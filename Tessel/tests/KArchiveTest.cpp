// The archive layout as the reader applies it: the cipher and name hashes,
// where the header is found, how names are looked up, how sectors decode, and
// how every kind of damage fails the open or the read with a defined error.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

#include "KArchiveFixture.h"
#include "Tessel/KArchiveCrypt.h"
#include "Tessel/KErr.h"
#include "Tessel/KFile.h"
#include "Tessel/KImplode.h"
#include "Tessel/KMd5.h"

using namespace karchivetest;

namespace {

// The error a damage case expects when a sector lies within its bounds but its bytes cannot be
// decoded. Sizes and offsets that do not fit together give 13 instead.
constexpr u32 kUndecodable = 0x85100083;

// Lengths 0, 1 and 3 hold no whole word, so the cipher must leave them as they are; 5 and 4097
// have one byte after the last whole word. Deciphering with the same key must restore every
// length.
TEST(ArchiveCipher, DeciphersWholeWordsOnlyAndUndoesEncipher) {
  for (u32 length : {0u, 1u, 3u, 4u, 5u, 8u, 4097u}) {
    Bytes plain = Pattern(length, length);
    Bytes run = plain;
    KArchiveEncipher(run.data(), length, 0x1234567);
    // The division rounds down to whole words: for length 4097 the tail starts at 4096 and is one
    // byte long.
    for (u32 i = length / 4 * 4; i < length; ++i) {
      EXPECT_EQ(run[i], plain[i]) << "tail byte " << i << " of " << length;
    }
    if (length >= 4) {
      EXPECT_NE(Bytes(run.begin(), run.begin() + 4), Bytes(plain.begin(), plain.begin() + 4));
    }
    KArchiveDecipher(run.data(), length, 0x1234567);
    EXPECT_EQ(run, plain) << length;
  }
  // A key off by one gives other words: sectors and tables use keys k - 1, k, k + 1, ...
  Bytes a(64, 0), b(64, 0);
  KArchiveEncipher(a.data(), 64, 77);
  KArchiveEncipher(b.data(), 64, 78);
  EXPECT_NE(a, b);
}

// Each role must fold case alike, since a lookup hashes the asked name for the start slot and both
// check values; one role that differed would make a name unfindable in another case. A slash stays
// distinct from a backslash.
TEST(ArchiveHash, FoldsLettersButNotSlashes) {
  for (u32 role : {KARCHIVE_HASH_OFFSET, KARCHIVE_HASH_CHECK_A, KARCHIVE_HASH_CHECK_B, KARCHIVE_HASH_KEY}) {
    EXPECT_EQ(KArchiveHashName("Data\\Local\\Color.txt", role), KArchiveHashName("DATA\\LOCAL\\COLOR.TXT", role));
    EXPECT_NE(KArchiveHashName("Data\\Local\\Color.txt", role), KArchiveHashName("Data/Local/Color.txt", role));
  }
  EXPECT_NE(KArchiveHashName("a", KARCHIVE_HASH_CHECK_A), KArchiveHashName("a", KARCHIVE_HASH_CHECK_B));
  // The file key comes from the base name alone.
  EXPECT_EQ(KArchiveFileKey("Data\\Local\\Color.txt"), KArchiveHashName("Color.txt", KARCHIVE_HASH_KEY));
  // Both the colon and the backslash end a prefix, so only "File.dat" is hashed.
  EXPECT_EQ(KArchiveFileKey("x:Sub\\File.dat"), KArchiveFileKey("File.dat"));
  // The position is added before the size is mixed in: (100 + 20) ^ 7 is 127, while 100 + (20 ^ 7)
  // would be 119.
  EXPECT_EQ(KArchiveAdjustKey(100, 20, 7), (100u + 20u) ^ 7u);
}

// Both helpers write their bytes to the same t.yaq, so each test closes an archive before it asks
// for the next one.
class ArchiveFormat : public ArchiveTest {
 protected:
  // Opens the archive bytes and, when name is given, reads the whole file.
  u32 OpenError(const Bytes& bytes) {
    std::string path = WriteFile(m_dir, "t.yaq", bytes);
    HKARCHIVE a = nullptr;
    // Zero stands for an archive that opened; it is closed at once so that no handle outlives the
    // call. On failure the last error is read straight away, before another library call.
    if (KFileOpenArchive(path.c_str(), 0, 0, &a)) {
      KFileCloseArchive(a);
      return 0;
    }
    return KErrGetLastError();
  }
  // A failed open is recorded but does not stop the test, because gtest's fatal assertions need a
  // function that returns void. The caller then gets a null handle.
  HKARCHIVE Open(const Bytes& bytes, u32 flags = 0) {
    std::string path = WriteFile(m_dir, "t.yaq", bytes);
    HKARCHIVE a = nullptr;
    EXPECT_TRUE(KFileOpenArchive(path.c_str(), 0, flags, &a)) << KErrGetLastError();
    return a;
  }
};

TEST_F(ArchiveFormat, HeaderIsFoundOnlyAtMultiplesOf512) {
  RawArchive raw;
  raw.entries.push_back(Plain("a.txt", Pattern(100, 1)));
  // These prefixes are already multiples of 512, so Build keeps them and the header lies directly
  // behind them.
  for (u32 prefix : {0u, 512u, 1536u}) {
    raw.prefix = prefix;
    HKARCHIVE a = Open(raw.Build());
    HKFILE f = nullptr;
    EXPECT_EQ(KFileOpenFileEx(a, "a.txt", 0, &f), KFILE_IN_ARCHIVE) << prefix;
    Bytes got;
    EXPECT_TRUE(ReadAll(f, &got));
    EXPECT_EQ(got, Pattern(100, 1)) << prefix;
    KFileCloseFile(f);
    KFileCloseArchive(a);
  }
  // The same archive behind 1000 bytes of other data is not an archive.
  raw.prefix = 0;
  // The bytes are put in front by hand because Build would round a prefix of 1000 up to 1024,
  // where the header would be found.
  Bytes moved(1000, 0x55);
  Bytes body = raw.Build();
  moved.insert(moved.end(), body.begin(), body.end());
  EXPECT_EQ(OpenError(moved), KERR_NO_ARCHIVE_HEADER);
  EXPECT_EQ(OpenError(Bytes(4096, 0)), KERR_NO_ARCHIVE_HEADER);
}

TEST_F(ArchiveFormat, HeaderWithSizeFieldBelow32IsPassedOver) {
  RawArchive raw;
  raw.prefix = 512;
  raw.entries.push_back(Plain("a.txt", Pattern(10, 2)));
  Bytes bytes = raw.Build();
  // A false header goes into the zero-filled prefix at offset 0: the right signature, but a size
  // field of 31, one below the least taken. The search must go on to the real header at 512 and
  // not fail at the first signature.
  std::memcpy(bytes.data(), "YAQ\x1A", 4);
  Put32(bytes, 4, 31);
  HKARCHIVE a = Open(bytes);
  EXPECT_EQ(KFileExists(a, "a.txt", 0), KFILE_IN_ARCHIVE);
  KFileCloseArchive(a);
}

TEST_F(ArchiveFormat, NamesAreFoundWithoutCaseButNotWithOtherSlashes) {
  RawArchive raw;
  raw.entries.push_back(Plain("Data\\Local\\Color.txt", Pattern(40, 3)));
  HKARCHIVE a = Open(raw.Build());
  EXPECT_EQ(KFileExists(a, "Data\\Local\\Color.txt", 0), KFILE_IN_ARCHIVE);
  EXPECT_EQ(KFileExists(a, "DATA\\LOCAL\\COLOR.TXT", 0), KFILE_IN_ARCHIVE);
  EXPECT_EQ(KFileExists(a, "data\\local\\color.txt", 0), KFILE_IN_ARCHIVE);
  EXPECT_EQ(KFileExists(a, "Data/Local/Color.txt", 0), KFILE_NOT_FOUND);
  EXPECT_EQ(KErrGetLastError(), 2u);
  HKFILE f = nullptr;
  // The failed open must report the same error 2 as the existence check and leave the handle null.
  EXPECT_EQ(KFileOpenFileEx(a, "Data/Local/Color.txt", 0, &f), KFILE_NOT_FOUND);
  EXPECT_EQ(KErrGetLastError(), 2u);
  EXPECT_EQ(f, nullptr);
  KFileCloseArchive(a);
}

TEST_F(ArchiveFormat, LocaleFallsBackToTheNeutralCopy) {
  RawArchive both;
  RawEntry english = Plain("speech.txt", Bytes{'e', 'n'});
  english.locale = 0x409;
  RawEntry neutral = Plain("speech.txt", Bytes{'n', 'e', 'u'});
  // Both entries hash to the same start slot, and the English one is placed first, so it comes
  // first in the probe. Locale 0 must still give "neu", which shows that the lookup does not
  // simply take the first slot whose name matches.
  both.entries = {english, neutral};
  HKARCHIVE a = Open(both.Build());
  // Captures the handle by reference, so after the reassignment below it reads the second archive.
  // The text is copied before the loaded buffer is freed.
  auto content = [&]() {
    void* data = nullptr;
    u32 size = 0;
    if (!KFileLoadFileEx(a, "speech.txt", &data, &size, 0, 0, nullptr)) return std::string("<none>");
    std::string s(static_cast<char*>(data), size);
    KFileFreeFile(data);
    return s;
  };
  EXPECT_EQ(content(), "neu");
  KFileSetLocale(0x409);
  EXPECT_EQ(content(), "en");
  KFileSetLocale(0x407);  // no German copy: the neutral one
  EXPECT_EQ(content(), "neu");
  // The locale is set without an archive handle and outlasts this one, so it goes back to neutral
  // before the next archive is read.
  KFileSetLocale(0);
  KFileCloseArchive(a);

  RawArchive onlyEnglish;
  onlyEnglish.entries = {english};
  a = Open(onlyEnglish.Build());
  // The fallback leads only to a neutral copy: with locale 0 an English copy alone counts as no
  // file, error 2.
  EXPECT_EQ(content(), "<none>");
  EXPECT_EQ(KErrGetLastError(), 2u);
  KFileCloseArchive(a);
}

TEST_F(ArchiveFormat, DeletedSlotsContinueTheProbeEmptySlotsEndIt) {
  // The mask 15 matches the default table of 16 slots. The entry is put one slot past its hash,
  // wrapping from 15 to 0, so the lookup can reach it only by probing on from the start slot.
  const u32 start = KArchiveHashName("probe.txt", KARCHIVE_HASH_OFFSET) & 15;
  RawArchive raw;
  RawEntry e = Plain("probe.txt", Bytes{1, 2, 3});
  e.slot = (start + 1) & 15;
  raw.entries = {e};
  // A deleted slot holds block index 0xFFFFFFFE, while an empty one keeps the 0xFFFFFFFF fill.
  // Only the second tells the lookup that no further slot can hold the name.
  raw.deletedSlots = {start};
  HKARCHIVE a = Open(raw.Build());
  EXPECT_EQ(KFileExists(a, "probe.txt", 0), KFILE_IN_ARCHIVE);
  KFileCloseArchive(a);

  raw.deletedSlots.clear();  // the start slot is now empty
  a = Open(raw.Build());
  EXPECT_EQ(KFileExists(a, "probe.txt", 0), KFILE_NOT_FOUND);
  KFileCloseArchive(a);
}

TEST_F(ArchiveFormat, EntryWithoutExistsFlagIsFoundButDoesNotOpen) {
  RawArchive raw;
  RawEntry e = Plain("gone.txt", Bytes{1});
  e.flags = 0;
  raw.entries = {e};
  HKARCHIVE a = Open(raw.Build());
  HKFILE f = nullptr;
  EXPECT_EQ(KFileOpenFileEx(a, "gone.txt", 0, &f), KFILE_NOT_FOUND);
  // The name does lead to a block, so the error is 1006 and not the 2 of an unknown name, although
  // both return KFILE_NOT_FOUND.
  EXPECT_EQ(KErrGetLastError(), 1006u);
  KFileCloseArchive(a);
}

TEST_F(ArchiveFormat, SectorStoredAboveItsDecodedSizeGivesOnlyTheDecodedBytes) {
  // Two sectors of 4096: the second decodes to 100 bytes but is stored in 150.
  Bytes data = Pattern(4196, 4);
  // Three offsets bound two sectors, so the table takes 12 bytes and the first sector starts at
  // 12. The last offset, 4258, equals the stored length: 12 + 4196 data bytes + 50 filler bytes.
  Bytes stored(12, 0);
  Put32(stored, 0, 12);
  Put32(stored, 4, 12 + 4096);
  Put32(stored, 8, 12 + 4096 + 150);
  stored.insert(stored.end(), data.begin(), data.end());
  // The filler follows the second sector's 100 real bytes; any 0xEE in the result would mean the
  // stored size was used where the decoded one belongs.
  stored.insert(stored.end(), 50, 0xEE);
  RawEntry e;
  e.name = "over.bin";
  e.stored = stored;
  e.fileSize = 4196;
  e.flags = kExists | kCompressed;
  RawArchive raw;
  raw.entries = {e};
  HKARCHIVE a = Open(raw.Build());
  HKFILE f = nullptr;
  ASSERT_EQ(KFileOpenFileEx(a, "over.bin", 0, &f), KFILE_IN_ARCHIVE);
  Bytes got;
  // Pieces of 1000 make the fifth read start at 4000 and cross the sector boundary at 4096.
  EXPECT_TRUE(ReadAll(f, &got, 1000));
  EXPECT_EQ(got, data);
  KFileCloseFile(f);
  KFileCloseArchive(a);
}

TEST_F(ArchiveFormat, AttributesFillCrcAndDigestAndAreIgnoredWhenIllSized) {
  Bytes data = Pattern(5000, 5);
  std::string path = Pack(m_dir, "attr.yaq", {File("a.bin", data)});
  HKARCHIVE a = nullptr;
  ASSERT_TRUE(KFileOpenArchive(path.c_str(), 0, 0, &a));
  HKFILE f = nullptr;
  ASSERT_EQ(KFileOpenFileEx(a, "a.bin", 0, &f), KFILE_IN_ARCHIVE);
  // The inner crc32 call with a null buffer returns zlib's starting value. The digest and this sum
  // are computed from the source data, independently of the values in the archive.
  EXPECT_EQ(KFileGetFileCrc(f), static_cast<u32>(crc32(crc32(0, Z_NULL, 0), data.data(), 5000)));
  u8 md5[16], want[16];
  KMd5Context ctx;
  KMd5Init(&ctx);
  KMd5Update(&ctx, data.data(), 5000);
  KMd5Final(&ctx, want);
  EXPECT_TRUE(KFileGetFileMd5(f, md5));
  EXPECT_EQ(std::memcmp(md5, want, 16), 0);
  // Starts at 1 so that the check below proves the call wrote a zero.
  u32 high = 1;
  EXPECT_GT(KFileGetCompressedSize(f, &high), 0u);
  EXPECT_EQ(high, 0u);
  KFileCloseFile(f);
  KFileCloseArchive(a);

  // An "(attributes)" one byte too long changes nothing and fails nothing.
  RawArchive raw;
  raw.entries.push_back(Plain("a.bin", data));
  // Eight leading bytes and a 4-byte CRC for each of the two entries would be the exact size; the
  // extra byte makes it ill-sized. The first CRC is set to 0xDEADBEEF, so the 0 expected below
  // shows that the table was not applied.
  Bytes attr(8 + 4 * 2 + 1, 0);
  Put32(attr, 4, 1);
  Put32(attr, 8, 0xDEADBEEF);
  raw.entries.push_back(Plain(KARCHIVE_ATTRIBUTES_NAME, attr));
  a = Open(raw.Build());
  ASSERT_EQ(KFileOpenFileEx(a, "a.bin", 0, &f), KFILE_IN_ARCHIVE);
  EXPECT_EQ(KFileGetFileCrc(f), 0u);
  KFileCloseFile(f);
  KFileCloseArchive(a);
}

// ---- declared sizes ---------------------------------------------------------------------

// Each damaged declaration is refused with a file error where the table says,
// and no road to the file (open, whole load, read) tries to allocate it.
TEST_F(ArchiveFormat, DeclaredSizesTheArchiveCannotHoldAreRefused) {
  for (const HugeDeclaration& c : HugeDeclarations()) {
    SCOPED_TRACE(c.what);
    std::string path = WriteFile(m_dir, "huge.yaq", c.archive);
    // Each declaration is tried with plain reads and with worker reads, as both must refuse it in
    // the same way.
    for (u32 flags : {0u, u32{KFILE_ARCHIVE_WORKER_READS}}) {
      HKARCHIVE a = nullptr;
      BOOL opened = KFileOpenArchive(path.c_str(), 0, flags, &a);
      if (c.where == Refused::Open) {
        EXPECT_FALSE(opened);
        EXPECT_EQ(KErrGetLastError(), c.error);
        continue;
      }
      ASSERT_TRUE(opened) << KErrGetLastError();
      // The archive's other file is untouched by the damage.
      void* data = nullptr;
      u32 size = 0;
      ASSERT_TRUE(KFileLoadFileEx(a, "small.txt", &data, &size, 0, 0, nullptr));
      EXPECT_EQ(Bytes(static_cast<u8*>(data), static_cast<u8*>(data) + size), Pattern(100, 1));
      KFileFreeFile(data);

      // A non-null start value proves that the failed load itself clears the pointer, so a caller
      // cannot free or read something left over.
      data = reinterpret_cast<void*>(1);
      EXPECT_FALSE(KFileLoadFileEx(a, c.name, &data, &size, 16, 0, nullptr));
      EXPECT_EQ(KErrGetLastError(), c.error);
      EXPECT_EQ(data, nullptr);
      HKFILE f = nullptr;
      u32 where = KFileOpenFileEx(a, c.name, 0, &f);
      // Sizes that cannot fit are refused when the file is opened. The remaining rows open
      // normally, because their damage shows only when the sector table is used or a sector is
      // decoded.
      if (c.where == Refused::FileOpen) {
        EXPECT_EQ(where, KFILE_NOT_FOUND);
        EXPECT_EQ(KErrGetLastError(), c.error);
      } else {
        ASSERT_EQ(where, KFILE_IN_ARCHIVE);
        EXPECT_GE(KFileGetFileSize(f, nullptr), 0x80000000u);  // the declaration itself stands
        for (u32 at : {0u, 100u}) {  // whole sectors, and a partial one through the cache
          Bytes buf(65536);
          // Starts at 1 so that a read that fails without setting the count is noticed.
          u32 got = 1;
          KFileSetFilePointer(f, static_cast<i32>(at), nullptr, 0);
          EXPECT_FALSE(KFileReadFile(f, buf.data(), static_cast<u32>(buf.size()), &got, nullptr));
          EXPECT_EQ(got, 0u);
          // c.error was compared with the whole load above; a piecewise read only has to leave
          // some error.
          EXPECT_NE(KErrGetLastError(), 0u);
        }
        KFileCloseFile(f);
      }
      KFileCloseArchive(a);
    }
  }
}

// The largest sector taken is 16 MiB: a file in one such sector reads back.
TEST_F(ArchiveFormat, SixteenMegabyteSectorsAreTheLargestTaken) {
  Bytes data = Pattern(100000, 4);
  RawEntry e;
  e.name = "f.bin";
  // One sector of 512 << 15 bytes, 16 MiB, covers all 100000 bytes, so the offset table has just
  // two entries. The next shift, 16, means 32 MiB and must already fail the open.
  e.stored = PackedSectors(data, 16u << 20, KCOMP_ZLIB);
  e.fileSize = static_cast<u32>(data.size());
  e.flags = kExists | kCompressed;
  RawArchive raw;
  raw.entries = {e};
  raw.sectorShift = 15;
  HKARCHIVE a = Open(raw.Build());
  void* got = nullptr;
  u32 size = 0;
  ASSERT_TRUE(KFileLoadFileEx(a, "f.bin", &got, &size, 0, 0, nullptr));
  EXPECT_EQ(Bytes(static_cast<u8*>(got), static_cast<u8*>(got) + size), data);
  KFileFreeFile(got);
  KFileCloseArchive(a);
  raw.sectorShift = 16;
  EXPECT_EQ(OpenError(raw.Build()), 13u);
}

// ---- damage ---------------------------------------------------------------------------

// Where a damaged archive must fail, and with which error.
enum class FailsAt { Open, FileOpen, Read };

struct Damage {
  const char* what;
  FailsAt where;
  u32 error;
  // A plain function pointer suffices because the lambdas in the table capture nothing. The
  // archive is built when its test runs, so a failed expectation in a builder counts against that
  // test.
  Bytes (*make)();
  u32 goodBytes;  // for a failed read: the bytes delivered before the damage
};

RawArchive OneFile(const RawEntry& e) {
  RawArchive raw;
  raw.entries = {e};
  return raw;
}

// Gives a whole, decodable file for the cases to damage. offsets receives four values: the three
// sector starts, the first being 16, and the end. They count from the first stored byte, so off[i]
// indexes e.stored directly, and the table's own entry i lies at byte 4 * i.
RawEntry Zlib3Sectors(std::vector<u32>* offsets) {
  RawEntry e;
  e.name = "f.bin";
  Bytes data = Pattern(3 * 4096, 6);
  e.stored = PackedSectors(data, 4096, KCOMP_ZLIB, offsets);
  e.fileSize = static_cast<u32>(data.size());
  e.flags = kExists | kCompressed;
  return e;
}

// Overwrites one little-endian header field and leaves the rest valid, so an error can come only
// from that field. Without a prefix the archive starts at byte 0, and offset is also the file
// offset.
Bytes WithHeaderField(u32 offset, u32 value, u32 width = 4) {
  Bytes b = OneFile(Plain("f.bin", Pattern(64, 7))).Build();
  for (u32 i = 0; i < width; ++i) b[offset + i] = static_cast<u8>(value >> (8 * i));
  return b;
}

// The extreme header values are picked to wrap in 32 bits: 0x10000000 entries of 16 bytes are
// 2^32, which a 32-bit product turns into 0, a table that seems to fit. Likewise 512 << 23 is
// 2^32. A count of 12 cannot serve as a table size because slots are found with the mask count -
// 1, and 5000 blocks would need 80000 bytes in a file of 368.
const Damage kDamage[] = {
    {"sector shift 23", FailsAt::Open, 13, [] { return WithHeaderField(14, 23, 2); }, 0},
    {"sector shift 31", FailsAt::Open, 13, [] { return WithHeaderField(14, 31, 2); }, 0},
    {"hash count not a power of two", FailsAt::Open, 13, [] { return WithHeaderField(24, 12); }, 0},
    {"hash count of zero", FailsAt::Open, 13, [] { return WithHeaderField(24, 0); }, 0},
    {"hash table bytes overflow 32 bits", FailsAt::Open, 13, [] { return WithHeaderField(24, 0x10000000); }, 0},
    {"block table bytes overflow 32 bits", FailsAt::Open, 13, [] { return WithHeaderField(28, 0x10000000); }, 0},
    {"block table past the end of the file", FailsAt::Open, 13, [] { return WithHeaderField(28, 5000); }, 0},
    {"hash table past the end of the file", FailsAt::Open, 13, [] { return WithHeaderField(16, 0xFFFFFF00); }, 0},
    {"slot naming a block past the block count", FailsAt::Open, 13,
     [] {
       RawArchive raw = OneFile(Plain("f.bin", Pattern(64, 7)));
       RawEntry orphan = Plain("g.bin", Pattern(4, 7));
       raw.entries.push_back(orphan);
       Bytes b = raw.Build();
       // Only block 0 remains valid while g.bin's slot names block 1. The whole archive is refused
       // at the open, although f.bin itself is intact.
       Put32(b, 28, 1);  // the block count forgets the second block its slot names
       return b;
     },
     0},
    {"no header at all", FailsAt::Open, KERR_NO_ARCHIVE_HEADER, [] { return Bytes(2048, 'x'); }, 0},
    {"stored bytes past the end of the archive", FailsAt::FileOpen, 13,
     [] {
       RawEntry e = Plain("f.bin", Pattern(64, 7));
       e.storedSizeOverride = 1000000;
       return OneFile(e).Build();
     },
     0},
    {"data position beyond 32 bits from the archive start", FailsAt::FileOpen, 13,
     [] {
       RawEntry e = Plain("f.bin", Pattern(64, 7));
       e.positionOverride = 0xFFFFFF00;
       RawArchive raw = OneFile(e);
       // The prefix moves the archive start to 512, so the sum is 0xFFFFFF00 + 512 = 0x100000100.
       // Cut to 32 bits it would be 256, a position inside the file.
       raw.prefix = 512;
       return raw.Build();
     },
     0},
    {"uncompressed file larger than its stored bytes", FailsAt::FileOpen, 13,
     [] {
       RawEntry e = Plain("f.bin", Pattern(64, 7));
       e.fileSize = 65;
       return OneFile(e).Build();
     },
     0},
    {"compressed file whose offset table cannot fit", FailsAt::FileOpen, 13,
     [] {
       RawEntry e;
       e.name = "f.bin";
       // 100 sectors need 101 offsets, 404 bytes, but only 8 are stored, so the open can refuse
       // the file by its sizes alone.
       e.stored = Bytes(8, 0);
       e.fileSize = 100 * 4096;
       e.flags = kExists | kCompressed;
       return OneFile(e).Build();
     },
     0},
    {"offset table that decreases", FailsAt::Read, 13,
     [] {
       std::vector<u32> off;
       RawEntry e = Zlib3Sectors(&off);
       // Byte 8 is offset 2, the end of the second sector; one below off[1] gives that sector a
       // length of -1. No bytes are expected even though the first sector is good: the table is
       // checked as a whole before any sector is delivered.
       Put32(e.stored, 8, off[1] - 1);
       return OneFile(e).Build();
     },
     0},
    {"offset table ending past the stored size", FailsAt::Read, 13,
     [] {
       std::vector<u32> off;
       RawEntry e = Zlib3Sectors(&off);
       // Byte 12 is the last offset, the end of the third sector. One byte past the stored size is
       // enough to be refused.
       Put32(e.stored, 12, static_cast<u32>(e.stored.size()) + 1);
       return OneFile(e).Build();
     },
     0},
    {"damaged zlib sector", FailsAt::Read, kUndecodable,
     [] {
       std::vector<u32> off;
       RawEntry e = Zlib3Sectors(&off);
       // Starting at off[1] + 3 spares the codec mask and the two bytes of the zlib header, so the
       // damage lies in the packed data. The first sector stays whole, hence the 4096 good bytes.
       for (u32 i = off[1] + 3; i < off[2]; i += 7) e.stored[i] ^= 0x5A;
       return OneFile(e).Build();
     },
     4096},
    {"unknown codec mask", FailsAt::Read, kUndecodable,
     [] {
       std::vector<u32> off;
       RawEntry e = Zlib3Sectors(&off);
       // The first byte of a sector is its codec mask. Changing it in the first sector leaves
       // nothing to deliver before the failure.
       e.stored[off[0]] = 0x04;
       return OneFile(e).Build();
     },
     0},
    {"compression bits of no known method", FailsAt::Read, kUndecodable,
     [] {
       std::vector<u32> off;
       RawEntry e = Zlib3Sectors(&off);
       // The sectors are untouched; setting both method bits at once is what makes them
       // undecodable.
       e.flags = kExists | kCompressed | kImploded;
       return OneFile(e).Build();
     },
     0},
    {"damaged imploded sector", FailsAt::Read, kUndecodable,
     [] {
       Bytes data = Pattern(8192, 8);
       Bytes table(12), body;
       u32 at = 12;
       for (int i = 0; i < 2; ++i) {
         Bytes out(4096);
         u32 size = 4096;
         EXPECT_EQ(KImplodeBuffer(out.data(), &size, data.data() + i * 4096, 4096, KIMPLODE_BINARY, 4096), 0u);
         out.resize(size);
         if (i == 1) out.resize(size / 2);  // cut short: no end code
         // The offsets are taken after the cut, so table and stored size agree and the file opens.
         // The damage shows only when the second sector is decoded, after 4096 good bytes.
         Put32(table, i * 4, at);
         at += static_cast<u32>(out.size());
         body.insert(body.end(), out.begin(), out.end());
       }
       Put32(table, 8, at);
       RawEntry e;
       e.name = "f.bin";
       e.stored = table;
       e.stored.insert(e.stored.end(), body.begin(), body.end());
       e.fileSize = 8192;
       e.flags = kExists | kImploded;
       return OneFile(e).Build();
     },
     4096},
};

class ArchiveDamage : public ArchiveFormat, public ::testing::WithParamInterface<Damage> {};

// Runs one row of the table. Damage must show at exactly the stage the row names, so every earlier
// stage has to succeed, and a failed read must deliver the same number of good bytes whatever the
// piece size or read path.
TEST_P(ArchiveDamage, FailsWithADefinedErrorAndNoStaleBytes) {
  const Damage& d = GetParam();
  Bytes bytes = d.make();
  std::string path = WriteFile(m_dir, "d.yaq", bytes);
  HKARCHIVE a = nullptr;
  BOOL opened = KFileOpenArchive(path.c_str(), 0, 0, &a);
  if (d.where == FailsAt::Open) {
    EXPECT_FALSE(opened);
    EXPECT_EQ(KErrGetLastError(), d.error);
    EXPECT_EQ(a, nullptr);
    return;
  }
  ASSERT_TRUE(opened) << KErrGetLastError();
  HKFILE f = nullptr;
  u32 where = KFileOpenFileEx(a, "f.bin", 0, &f);
  if (d.where == FailsAt::FileOpen) {
    EXPECT_EQ(where, KFILE_NOT_FOUND);
    EXPECT_EQ(KErrGetLastError(), d.error);
  } else {
    ASSERT_EQ(where, KFILE_IN_ARCHIVE);
    // Whole-sector reads, a partial one through the cache, and the same again
    // through the read worker: each stops before the damage.
    for (u32 flags : {0u, u32{KFILE_ARCHIVE_WORKER_READS}}) {
      // The first round uses the handles opened above. Worker reads are chosen when the archive is
      // opened, so the second round closes both, the file before its archive, and opens them
      // again.
      if (flags) {
        KFileCloseFile(f);
        KFileCloseArchive(a);
        ASSERT_TRUE(KFileOpenArchive(path.c_str(), 0, flags, &a));
        ASSERT_EQ(KFileOpenFileEx(a, "f.bin", 0, &f), KFILE_IN_ARCHIVE);
      }
      for (u32 piece : {12288u, 1000u}) {
        // Each piece size starts again at the beginning, since the previous pass left the position
        // where it failed.
        KFileSetFilePointer(f, 0, nullptr, 0);
        Bytes buf(12288, 0xCC);
        u32 total = 0;
        BOOL ok = 1;
        while (ok && total < 12288) {
          u32 got = 0;
          ok = KFileReadFile(f, buf.data() + total, std::min(piece, 12288 - total), &got, nullptr);
          // The count is added even when the read failed, because a failing read may still deliver
          // bytes. With 4096 good bytes and pieces of 1000, four reads give 4000 and the fifth
          // fails after 96.
          total += got;
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(KErrGetLastError(), d.error) << "piece " << piece;
        EXPECT_EQ(total, d.goodBytes) << "piece " << piece;
        // Past the good data the buffer keeps what it held or is cleared.
        for (u32 i = total; i < buf.size(); ++i)
          if (buf[i] != 0xCC && buf[i] != 0) {
            ADD_FAILURE() << "decoded byte " << i << " left past the good data (piece " << piece << ")";
            break;
          }
      }
    }
    KFileCloseFile(f);
  }
  KFileCloseArchive(a);
}

INSTANTIATE_TEST_SUITE_P(Cases, ArchiveDamage, ::testing::ValuesIn(kDamage),
                         [](const ::testing::TestParamInfo<Damage>& i) {
                           std::string n;
                           // gtest allows only letters, digits and underscores in these names and
                           // needs them unique, so two rows must not differ in punctuation alone.
                           // The cast to u8 matters because isalnum is undefined for negative
                           // values.
                           for (const char* c = i.param.what; *c; ++c) n += std::isalnum(static_cast<u8>(*c)) ? *c : '_';
                           return n;
                         });

}  // namespace
