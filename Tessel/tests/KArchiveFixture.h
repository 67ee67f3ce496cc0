// Archives for the archive tests: whole ones from the archive tool's writer,
// and hand-laid ones (with the shared cipher) for layouts the writer never
// makes: damaged tables and sectors, locales, deleted slots.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Platform/PlatFile.h"
#include "Tessel/KArchiveConfig.h"
#include "Tessel/KArchiveCrypt.h"
#include "Tessel/KComp.h"
#include "Tessel/KErr.h"
#include "Tessel/KFile.h"
#include "VqTest.h"
#include "tools/yaq/YaqArchive.h"

namespace karchivetest {

using Bytes = std::vector<u8>;

// Text with some noise: packs well, but not to nothing.
inline Bytes Pattern(std::size_t size, u32 seed) {
  std::mt19937 rng(seed);
  static const char kWords[] = "the quick brown fox jumps over a lazy dog while seven wizards quietly hex ";
  Bytes b(size);
  for (std::size_t i = 0; i < size; ++i)
    b[i] = (rng() % 11 == 0) ? static_cast<u8>(rng()) : static_cast<u8>(kWords[(i * 7 + seed) % (sizeof(kWords) - 1)]);
  return b;
}

inline yaq::SourceFile File(const std::string& name, const Bytes& data, u16 locale = 0) {
  yaq::SourceFile f;
  f.name = name;
  f.data = data;
  f.locale = locale;
  return f;
}

// Packs files with the archive tool's writer into dir/name; returns the host path.
inline std::string Pack(const vqtest::TempDir& dir, const std::string& name, const std::vector<yaq::SourceFile>& files,
                        const yaq::PackOptions& options = {}) {
  std::string path = dir / name;
  std::string error;
  EXPECT_TRUE(yaq::WriteArchive(path, files, options, nullptr, &error)) << error;
  return path;
}

inline void Put32(Bytes& b, std::size_t at, u32 v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<u8>(v >> (8 * i));
}
inline u32 Get32(const Bytes& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<u32>(b[at + 3]) << 24);
}

// Block flags of the layout.
enum : u32 {
  kImploded = 0x100,
  kCompressed = 0x200,
  kEncrypted = 0x10000,
  kKeyAdjusted = 0x20000,
  kExists = 0x80000000,
};

// One entry of a hand-laid archive: its stored bytes as they go into the file.
struct RawEntry {
  std::string name;
  Bytes stored;
  u32 fileSize = 0;
  u32 flags = kExists;
  u16 locale = 0;
  u8 platform = 0;
  i64 slot = -1;        // a slot of its own choosing, else the first free one from its hash
  bool noSlot = false;  // a block no name leads to
  i64 storedSizeOverride = -1;  // a stored size that is not the stored bytes' length
  i64 positionOverride = -1;    // a data position that is not where the bytes went
};

// A compressed file's stored bytes (plain): the offset table, then each
// sector packed by the dispatch with mask (stored when it does not shrink).
inline Bytes PackedSectors(const Bytes& data, u32 sectorSize, u32 mask, std::vector<u32>* offsets = nullptr) {
  u32 sectors = static_cast<u32>((data.size() + sectorSize - 1) / sectorSize);
  Bytes table((sectors + 1) * 4), body;
  u32 at = static_cast<u32>(table.size());
  for (u32 i = 0; i < sectors; ++i) {
    u32 n = static_cast<u32>(std::min<std::size_t>(sectorSize, data.size() - i * sectorSize));
    Bytes out(n + 1);
    u32 size = n, hint = 0;
    EXPECT_TRUE(KCompCompress(out.data(), &size, data.data() + i * sectorSize, n, mask, &hint, 0));
    out.resize(size);
    Put32(table, i * 4, at);
    at += size;
    body.insert(body.end(), out.begin(), out.end());
  }
  Put32(table, sectors * 4, at);
  if (offsets)
    for (u32 i = 0; i <= sectors; ++i) offsets->push_back(Get32(table, i * 4));
  table.insert(table.end(), body.begin(), body.end());
  return table;
}

struct RawArchive {
  u32 sectorShift = 3;
  u32 hashSize = 16;
  u32 prefix = 0;       // bytes before the archive (the start is rounded up to 512)
  u32 headerSize = 32;
  std::vector<RawEntry> entries;
  std::vector<i64> deletedSlots;  // slots marked deleted

  // The file: [prefix][header][stored data...][hash table][block table].
  Bytes Build(u32* startOut = nullptr) const {
    const u32 start = (prefix + 511) / 512 * 512;
    Bytes file(start + 32, 0);
    std::vector<u32> positions;
    for (const RawEntry& e : entries) {
      positions.push_back(static_cast<u32>(file.size()) - start);
      file.insert(file.end(), e.stored.begin(), e.stored.end());
    }
    Bytes slots(hashSize * 16, 0xFF);
    for (i64 s : deletedSlots) Put32(slots, static_cast<std::size_t>(s) * 16 + 12, 0xFFFFFFFE);
    for (u32 i = 0; i < entries.size(); ++i) {
      const RawEntry& e = entries[i];
      if (e.noSlot) continue;
      u32 slot = e.slot >= 0 ? static_cast<u32>(e.slot) : KArchiveHashName(e.name.c_str(), KARCHIVE_HASH_OFFSET) & (hashSize - 1);
      while (e.slot < 0 && Get32(slots, slot * 16 + 12) < 0xFFFFFFFE) slot = (slot + 1) & (hashSize - 1);
      Put32(slots, slot * 16, KArchiveHashName(e.name.c_str(), KARCHIVE_HASH_CHECK_A));
      Put32(slots, slot * 16 + 4, KArchiveHashName(e.name.c_str(), KARCHIVE_HASH_CHECK_B));
      slots[slot * 16 + 8] = static_cast<u8>(e.locale);
      slots[slot * 16 + 9] = static_cast<u8>(e.locale >> 8);
      slots[slot * 16 + 10] = e.platform;
      slots[slot * 16 + 11] = 0;
      Put32(slots, slot * 16 + 12, i);
    }
    KArchiveEncipher(slots.data(), static_cast<u32>(slots.size()), KArchiveHashName(KARCHIVE_HASH_TABLE_NAME, KARCHIVE_HASH_KEY));
    Bytes blocks(entries.size() * 16);
    for (u32 i = 0; i < entries.size(); ++i) {
      const RawEntry& e = entries[i];
      Put32(blocks, i * 16, e.positionOverride >= 0 ? static_cast<u32>(e.positionOverride) : positions[i]);
      Put32(blocks, i * 16 + 4,
            e.storedSizeOverride >= 0 ? static_cast<u32>(e.storedSizeOverride) : static_cast<u32>(e.stored.size()));
      Put32(blocks, i * 16 + 8, entries[i].fileSize);
      Put32(blocks, i * 16 + 12, entries[i].flags);
    }
    KArchiveEncipher(blocks.data(), static_cast<u32>(blocks.size()),
                     KArchiveHashName(KARCHIVE_BLOCK_TABLE_NAME, KARCHIVE_HASH_KEY));
    u32 hashAt = static_cast<u32>(file.size()) - start;
    file.insert(file.end(), slots.begin(), slots.end());
    u32 blockAt = static_cast<u32>(file.size()) - start;
    file.insert(file.end(), blocks.begin(), blocks.end());
    std::memcpy(&file[start], "YAQ\x1A", 4);
    Put32(file, start + 4, headerSize);
    Put32(file, start + 8, static_cast<u32>(file.size()) - start);
    file[start + 14] = static_cast<u8>(sectorShift);
    file[start + 15] = 0;
    Put32(file, start + 16, hashAt);
    Put32(file, start + 20, blockAt);
    Put32(file, start + 24, hashSize);
    Put32(file, start + 28, static_cast<u32>(entries.size()));
    if (startOut) *startOut = start;
    return file;
  }
};

inline std::string WriteFile(const vqtest::TempDir& dir, const std::string& name, const Bytes& bytes) {
  std::string path = dir / name;
  EXPECT_TRUE(PlatFileWriteAtomic(path.c_str(), bytes.data(), bytes.size()));
  return path;
}

inline RawEntry Plain(const std::string& name, const Bytes& data) {
  RawEntry e;
  e.name = name;
  e.stored = data;
  e.fileSize = static_cast<u32>(data.size());
  return e;
}

// Small damaged archives in which one file declares 2 GiB or more: more than
// its stored bytes, its sector table or the sector size can hold, or a table
// whose sectors cannot decode. Every reader must refuse them without trying
// to allocate the declared size.
enum class Refused { Open, FileOpen, Load };
struct HugeDeclaration {
  const char* what;
  const char* name;  // the damaged file
  Bytes archive;
  Refused where;     // where the game's reader refuses it
  u32 error;         // and with which error
  bool looksWhole = false;  // sizes and sector table hold together: only decoding shows the damage
};

inline std::vector<HugeDeclaration> HugeDeclarations() {
  // With a "(names)" that lists the two files, as the archive tool writes it.
  auto one = [](RawEntry e, u32 shift = 3) {
    RawArchive raw;
    raw.sectorShift = shift;
    std::string names = "small.txt\r\nbig.bin\r\n";
    raw.entries = {Plain("small.txt", Pattern(100, 1)), e, Plain(KARCHIVE_NAMES_NAME, Bytes(names.begin(), names.end()))};
    return raw.Build();
  };
  auto entry = [](const char* name, Bytes stored, u32 fileSize, u32 flags) {
    RawEntry e;
    e.name = name;
    e.stored = std::move(stored);
    e.fileSize = fileSize;
    e.flags = flags;
    return e;
  };
  // A sector table of n sectors, each stored in one byte (a codec mask alone).
  auto table = [](u32 n, bool decreasing) {
    Bytes b((n + 1) * 4 + n, 0x02);
    for (u32 i = 0; i <= n; ++i) Put32(b, i * 4, (n + 1) * 4 + i);
    if (decreasing) Put32(b, 40, 3);
    return b;
  };
  const u32 k2G = 0x80000000u;
  std::vector<HugeDeclaration> v;
  v.push_back({"stored file of 2 GiB in 64 bytes", "big.bin", one(entry("big.bin", Pattern(64, 2), k2G, kExists)),
               Refused::FileOpen, 13});
  RawEntry past = entry("big.bin", Pattern(64, 3), 0xFFFFFFFFu, kExists);
  past.storedSizeOverride = 0xFFFFFFFFu;
  v.push_back({"stored file of 4 GiB stored past the end", "big.bin", one(past), Refused::FileOpen, 13});
  v.push_back({"packed file of 2 GiB whose sector table cannot fit", "big.bin",
               one(entry("big.bin", Bytes(4096, 0), k2G, kExists | kCompressed)), Refused::FileOpen, 13});
  v.push_back({"packed file of 2 GiB in one 2 GiB sector", "big.bin",
               one(entry("big.bin", table(1, false), k2G, kExists | kCompressed), 22), Refused::Open, 13});
  // 16 MiB sectors, the largest taken: 256 of them make 4 GiB.
  v.push_back({"packed file of 4 GiB with a damaged sector table", "big.bin",
               one(entry("big.bin", table(256, true), 0xFFFFFFFFu, kExists | kCompressed), 15), Refused::Load, 13});
  v.push_back({"packed file of 2 GiB whose sectors cannot decode", "big.bin",
               one(entry("big.bin", table(128, false), k2G, kExists | kCompressed), 15), Refused::Load, 8, true});
  v.push_back({"attributes of 2 GiB", KARCHIVE_ATTRIBUTES_NAME,
               one(entry(KARCHIVE_ATTRIBUTES_NAME, Bytes(40, 0), k2G, kExists)), Refused::FileOpen, 13});
  return v;
}

// Reads a whole open file with KFileReadFile in pieces of the given size.
inline bool ReadAll(HKFILE f, Bytes* out, u32 piece = 65536) {
  out->clear();
  Bytes buf(piece);
  for (;;) {
    u32 got = 0;
    BOOL ok = KFileReadFile(f, buf.data(), piece, &got, nullptr);
    out->insert(out->end(), buf.begin(), buf.begin() + got);
    if (!ok) return KErrGetLastError() == 38;  // the end of the file
    if (got == 0) return true;
  }
}

// Every test starts from the library's first state and leaves it so.
class ArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KFileDestroy();
    KFileSetIoErrorMode(KFILE_IO_STOP, nullptr);
  }
  void TearDown() override { KFileDestroy(); }
  vqtest::TempRoot m_root;
  vqtest::TempDir m_dir;
};

}  // namespace karchivetest
