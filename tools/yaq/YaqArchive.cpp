/*
 * Packs named files into one archive of enciphered tables and optionally packed, enciphered
 * sectors, and reads such archives back. WriteArchive leaves room for the header, streams each
 * file's stored form through packOne, then writes the hash table and the block table, and fills in
 * the header last, once their places are known. Reader goes the other way: Open finds the header
 * and loads both tables into m_slots and m_blocks, Find turns a name into a block index, and
 * Decode streams that block's sectors to a sink. Extract and Names are built on Decode. Writer and
 * reader must agree on the table layouts, the key given to each sector and the rule that marks a
 * sector stored as is.
 */
#include "YaqArchive.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <new>
#include <tuple>

#include "Platform/PlatError.h"
#include "Platform/PlatFile.h"
#include "Tessel/KArchiveConfig.h"
#include "Tessel/KArchiveCrypt.h"
#include "Tessel/KCodecConfig.h"
#include "Tessel/KComp.h"
#include "Tessel/KImplode.h"
#include "Tessel/KMd5.h"

namespace yaq {
namespace {

constexpr u8 kMagic[4] = {'Y', 'A', 'Q', 0x1A};
constexpr u32 kHeaderBytes = 32;
constexpr u32 kSlotBytes = 16;
constexpr u32 kBlockBytes = 16;
// Both values stand in a slot's block field in place of a block number. The writer fills the table
// with 0xFF bytes, so an untouched slot reads as kEmpty without being set.
constexpr u32 kEmpty = 0xFFFFFFFF;
constexpr u32 kDeleted = 0xFFFFFFFE;
// Covers the bits of YAQ_IMPLODED and YAQ_COMPRESSED. When none of them is set, the block is raw
// bytes with no sector table in front.
constexpr u32 kMethodMask = 0x0000FF00;
// Seconds from 1601 to 1970. Walk adds it to a Unix time and scales to 100 ns units, so Unix time
// 0 becomes 116444736000000000.
constexpr u64 kFileTimeEpoch = 11644473600ULL;

void Put16(std::vector<u8>& v, std::size_t at, u32 x) {
  v[at] = static_cast<u8>(x);
  v[at + 1] = static_cast<u8>(x >> 8);
}
// Writes the low byte first whatever the host's byte order, and needs no alignment. The four bytes
// must already exist in v; Append32 makes room for them first.
void Put32(std::vector<u8>& v, std::size_t at, u32 x) {
  for (int i = 0; i < 4; ++i) v[at + i] = static_cast<u8>(x >> (8 * i));
}
void Append32(std::vector<u8>& v, u32 x) {
  v.resize(v.size() + 4);
  Put32(v, v.size() - 4, x);
}
u32 Get16(const u8* p) { return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8); }
u32 Get32(const u8* p) { return Get16(p) | (Get16(p + 2) << 16); }

// Folds ASCII letters only and leaves other bytes alone, whatever the locale. WriteArchive
// compares names through it, so two names that differ only in case count as one.
std::string Upper(const std::string& s) {
  std::string u = s;
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return u;
}

// One record per stored block, not per file, since shared names point at the same one. Position,
// sizes and flags go to the block table; the CRC, time and MD5 go only to the attributes file.
struct Written {
  u32 position;  // from the archive start
  u32 storedSize;
  u32 fileSize;
  u32 flags;
  u32 crc;
  u64 fileTime;
  u8 md5[16];
};

// Packs one sector with the chosen method; a sector that does not shrink is
// stored as it is (its stored length then equals its decoded length).
std::vector<u8> PackSector(const u8* in, u32 n, Compression method) {
  std::vector<u8> out(n + 1);
  u32 size = n;
  bool packed = false;
  if (method == Compression::Implode) {
    // The dictionary follows the sector length: 1000 bytes take 1024, 2000 take 2048, and 3072 or
    // more take 4096.
    u32 dict = n < 1536 ? 1024 : n < 3072 ? 2048 : 4096;
    size = static_cast<u32>(out.size());
    packed = KImplodeBuffer(out.data(), &size, in, n, KIMPLODE_BINARY, dict) == 0 && size < n;
  } else {
    u32 mask = method == Compression::Zlib ? KCOMP_ZLIB : KCOMP_HUFFMAN;
    u32 hint = 0;
    size = n;
    // The result must be strictly shorter than the input. Decode takes a stored length equal to
    // the decoded one to mean raw bytes, so a packed sector of equal length would be handed out
    // undecoded.
    packed = KCompCompress(out.data(), &size, in, n, mask, &hint, 0) && size < n;
  }
  if (!packed) return std::vector<u8>(in, in + n);
  out.resize(size);
  return out;
}

// The stored form of a file: the bytes to write at its position.
std::vector<u8> Encode(const std::vector<u8>& data, u32 flags, u32 key, u32 sectorSize, Compression method) {
  const u32 size = static_cast<u32>(data.size());
  const bool encrypt = (flags & YAQ_ENCRYPTED) != 0;
  // An unpacked file keeps its size and has no table, but is still enciphered sector by sector,
  // each with key + i, so that a reader can decipher any sector without the ones before it.
  if (!(flags & kMethodMask)) {
    std::vector<u8> out = data;
    if (encrypt)
      for (u32 at = 0, i = 0; at < size; at += sectorSize, ++i)
        KArchiveEncipher(out.data() + at, std::min(sectorSize, size - at), key + i);
    return out;
  }
  // Rounds up in 64 bits, so a size near 4 GiB does not wrap. With 4096-byte sectors, 10000 bytes
  // give 3 sectors and a table of 4 words, so the first sector starts at offset 16. An empty file
  // gives no sectors and a table of one word.
  const u32 sectors = static_cast<u32>((static_cast<u64>(size) + sectorSize - 1) / sectorSize);
  std::vector<u8> table((sectors + 1) * 4);
  std::vector<u8> body;
  u32 offset = static_cast<u32>(table.size());
  for (u32 i = 0; i < sectors; ++i) {
    u32 at = i * sectorSize;
    std::vector<u8> sector = PackSector(data.data() + at, std::min(sectorSize, size - at), method);
    // Enciphering comes after packing, since enciphered bytes would hardly shrink. The index i
    // starts at 0 for each file and must match the one Decode uses.
    if (encrypt) KArchiveEncipher(sector.data(), static_cast<u32>(sector.size()), key + i);
    Put32(table, i * 4, offset);
    offset += static_cast<u32>(sector.size());
    body.insert(body.end(), sector.begin(), sector.end());
  }
  // The extra last word is the end of the last sector, so that each length is the difference of
  // two neighbouring words.
  Put32(table, sectors * 4, offset);
  // The table is enciphered only once all its offsets are filled in. It takes key - 1, which keeps
  // it apart from sector 0, which takes key itself.
  if (encrypt) KArchiveEncipher(table.data(), static_cast<u32>(table.size()), key - 1);
  table.insert(table.end(), body.begin(), body.end());
  return table;
}

bool LoadSource(const SourceFile& f, std::vector<u8>* out, std::string* error) {
  if (f.hostPath.empty()) {
    *out = f.data;
    return true;
  }
  if (!PlatFileReadAll(f.hostPath.c_str(), out)) {
    *error = f.hostPath + ": cannot be read";
    return false;
  }
  return true;
}

void Md5Of(const std::vector<u8>& data, u8 digest[16]) {
  KMd5Context ctx;
  KMd5Init(&ctx);
  KMd5Update(&ctx, data.data(), static_cast<u32>(data.size()));
  KMd5Final(&ctx, digest);
}

// Goes down the tree depth first, building host paths with "/" and archive names with "\". The
// first folder that cannot be listed clears *ok, and each caller up the recursion then stops,
// leaving the files found so far in the list.
void Walk(const std::string& root, const std::string& rel, std::vector<SourceFile>* files, bool* ok,
          std::string* error) {
  std::string dir = rel.empty() ? root : root + "/" + rel;
  std::vector<PlatDirEntry> entries;
  if (!PlatListDirectory(dir.c_str(), &entries)) {
    *ok = false;
    *error = dir + ": cannot be listed";
    return;
  }
  for (const PlatDirEntry& e : entries) {
    std::string childRel = rel.empty() ? e.name : rel + "/" + e.name;
    std::string host = root + "/" + childRel;
    if (e.isDirectory) {
      Walk(root, childRel, files, ok, error);
      if (!*ok) return;
    } else if (PlatIsRegularFile(host.c_str())) {
      SourceFile f;
      f.name = childRel;
      std::replace(f.name.begin(), f.name.end(), '/', '\\');
      f.hostPath = host;
      f.fileTime = (static_cast<u64>(e.modified) + kFileTimeEpoch) * 10000000ULL;
      files->push_back(std::move(f));
    }
  }
}

}  // namespace

bool CollectFolder(const std::string& folder, std::vector<SourceFile>* files, std::string* error) {
  if (!PlatIsDirectory(folder.c_str())) {
    *error = folder + ": not a folder";
    return false;
  }
  bool ok = true;
  Walk(folder, "", files, &ok, error);
  // Sorting makes the order of blocks and names independent of the order in which the host lists
  // its folders. It covers the whole vector, including entries the caller had there before.
  std::sort(files->begin(), files->end(), [](const SourceFile& a, const SourceFile& b) { return a.name < b.name; });
  return ok;
}

bool WriteArchive(const std::string& outPath, const std::vector<SourceFile>& input, const PackOptions& options,
                  const Progress& progress, std::string* error) {
  if (options.sectorShift > kMaxSectorShift) {
    *error = "the sector shift must be 0 to " + std::to_string(kMaxSectorShift);
    return false;
  }
  const u32 sectorSize = 512u << options.sectorShift;

  // The files, then "(names)", then "(attributes)" last.
  // Pointers, so the bytes given are packed where they lie.
  std::vector<const SourceFile*> files;
  for (const SourceFile& f : input) files.push_back(&f);
  // A deque, because files keeps pointers to its elements and push_back on a deque does not move
  // them.
  std::deque<SourceFile> own;
  std::map<std::tuple<std::string, u16, u8>, std::string> seen;
  for (const SourceFile& f : input) {
    if (f.name.empty() || f.name.size() >= 260) {
      *error = "\"" + f.name + "\": names must be 1 to 259 bytes";
      return false;
    }
    // The archive's own files cannot be given: a second copy would stand in for them.
    const std::string upper = Upper(f.name);
    if ((options.writeNames && upper == Upper(KARCHIVE_NAMES_NAME)) ||
        (options.writeAttributes && upper == Upper(KARCHIVE_ATTRIBUTES_NAME))) {
      *error = "\"" + f.name + "\" is a name the archive keeps for itself";
      return false;
    }
    // Locale and platform are part of the key, so one name may be given several times for
    // different locales. "Data\A.txt" and "data\a.txt" with the same locale and platform are
    // refused.
    auto key = std::make_tuple(upper, f.locale, f.platform);
    auto it = seen.find(key);
    if (it != seen.end()) {
      *error = "\"" + it->second + "\" and \"" + f.name + "\" have the same archive name";
      return false;
    }
    seen[key] = f.name;
  }
  const std::size_t userFiles = files.size();
  // Lists only the caller's names, one per line ended by CR LF, as Names splits them.
  if (options.writeNames) {
    SourceFile names;
    names.name = KARCHIVE_NAMES_NAME;
    for (std::size_t i = 0; i < userFiles; ++i) {
      names.data.insert(names.data.end(), files[i]->name.begin(), files[i]->name.end());
      names.data.push_back('\r');
      names.data.push_back('\n');
    }
    own.push_back(std::move(names));
    files.push_back(&own.back());
  }
  // Counts the attributes file ahead of time: it is packed after all others but needs a slot too.
  const std::size_t count = files.size() + (options.writeAttributes ? 1 : 0);

  u32 hashSize = options.hashSize;
  // Doubles from 4 until about a quarter of the slots stay free, which keeps the probing short: 10
  // files need 14 slots and get 16. A size given by the caller may be filled completely, and must
  // be a power of two because slots are picked with a mask.
  if (hashSize == 0) {
    hashSize = 4;
    while (hashSize < count + count / 3 + 1) hashSize *= 2;
  } else if ((hashSize & (hashSize - 1)) != 0 || hashSize < count) {
    *error = "the hash size must be a power of two of at least " + std::to_string(count);
    return false;
  }

  PlatFile* out = PlatFileOpen(outPath.c_str(), PLAT_FILE_WRITE | PLAT_FILE_CREATE | PLAT_FILE_TRUNCATE);
  if (!out) {
    *error = outPath + ": cannot be written";
    return false;
  }
  // Each failure after the file is opened goes through here, so no half-written archive is left
  // behind. It returns false so that callers can return its result directly.
  auto fail = [&](const std::string& why) {
    PlatFileClose(out);
    PlatDeleteFile(outPath.c_str());
    *error = why;
    return false;
  };

  // The archive starts on a multiple of 512 because Open looks for the magic only there: a prefix
  // of 600 bytes puts it at 1024.
  const u64 start = (static_cast<u64>(options.prefix) + 511) / 512 * 512;
  // The header's 32 bytes stay zero until the tables are written, so a file cut short earlier has
  // no magic there and Open does not take it for an archive.
  std::vector<u8> lead(start + kHeaderBytes, 0);
  for (u32 i = 0; i < options.prefix; ++i) lead[i] = static_cast<u8>("not an archive "[i % 15]);
  if (!PlatFileWrite(out, lead.data(), static_cast<u32>(lead.size()))) return fail(outPath + ": write failed");

  u32 flagsBase = YAQ_EXISTS | (options.encrypt ? YAQ_ENCRYPTED : 0u) |
                  (options.encrypt && options.adjustKey ? YAQ_KEY_ADJUSTED : 0u);
  u32 method = options.compression == Compression::None      ? 0u
               : options.compression == Compression::Implode ? YAQ_IMPLODED
                                                             : YAQ_COMPRESSED;
  std::vector<Written> written;
  std::vector<u32> blockOf;  // by file: the block its name points at
  // By CRC and size: the blocks stored so far with their bytes, for sharing.
  std::map<std::pair<u32, u32>, std::vector<std::pair<u32, const std::vector<u8>*>>> sharedBlocks;
  std::deque<std::vector<u8>> readCopies;  // the bytes of shared blocks read from host files
  // CRC and size only narrow the search; packOne compares the bytes before it shares a block.
  const bool share = options.shareIdentical && !options.encrypt;
  u64 at = kHeaderBytes;  // from the archive start
  u64 bytesDone = 0;
  // kept: whether data outlives the call (else a shared block keeps a copy).
  auto packOne = [&](const std::string& name, const std::vector<u8>& data, u64 fileTime, bool shareable, bool kept) {
    if (data.size() > 0xFFFFFFFFu || at > 0xFFFFFFFFu) return fail(name + ": too large for an archive");
    Written w{};
    // The position is fixed before encoding because an adjusted key depends on it. It counts from
    // the archive start, so the prefix does not change the keys.
    w.position = static_cast<u32>(at);
    w.fileSize = static_cast<u32>(data.size());
    w.flags = flagsBase | method;
    w.fileTime = fileTime;
    // CRC and MD5 are taken over the file's own bytes, before packing and enciphering.
    w.crc = static_cast<u32>(crc32(crc32(0L, Z_NULL, 0), data.data(), static_cast<uInt>(data.size())));
    if (share && shareable) {
      auto& same = sharedBlocks[{w.crc, w.fileSize}];
      for (const auto& [block, bytes] : same)
        if (bytes == &data || *bytes == data) {
          // A shared file adds an entry to blockOf but none to written and moves no offset. It
          // takes on the first file's block, including that file's time in the attributes.
          blockOf.push_back(block);
          return true;
        }
      // The copy is needed because the caller's buffer ends with its loop turn, while later files
      // still compare against these bytes.
      if (!kept) readCopies.push_back(data);
      same.emplace_back(static_cast<u32>(written.size()), kept ? &data : &readCopies.back());
    }
    Md5Of(data, w.md5);
    u32 key = KArchiveFileKey(name.c_str());
    if (w.flags & YAQ_KEY_ADJUSTED) key = KArchiveAdjustKey(key, w.position, w.fileSize);
    std::vector<u8> stored = Encode(data, w.flags, key, sectorSize, options.compression);
    if (at + stored.size() > 0xFFFFFFFFu) return fail("the archive would pass 4 GiB");
    w.storedSize = static_cast<u32>(stored.size());
    if (!stored.empty() && !PlatFileWrite(out, stored.data(), w.storedSize)) return fail(outPath + ": write failed");
    at += stored.size();
    // Must come before written grows: its size is the index this block is about to get. blockOf
    // gains one entry per file, in the order of files, which the hash table loop relies on.
    blockOf.push_back(static_cast<u32>(written.size()));
    written.push_back(w);
    return true;
  };

  for (std::size_t i = 0; i < files.size(); ++i) {
    std::vector<u8> loaded;
    const SourceFile& f = *files[i];
    if (!f.bytes && !f.hostPath.empty() && !LoadSource(f, &loaded, error)) return fail(*error);
    // A bytes pointer wins over a host path, and a host path over data. Only loaded dies with this
    // turn, hence the last argument of packOne below.
    const std::vector<u8>& data = f.bytes ? *f.bytes : f.hostPath.empty() ? f.data : loaded;
    if (!packOne(f.name, data, f.fileTime, i < userFiles, &data != &loaded)) return false;
    bytesDone += data.size();
    if (progress && i < userFiles) progress(i + 1, userFiles, bytesDone);
  }
  // Has to follow all other files, since it records their CRCs, times and MD5s. With 5 blocks
  // written n is 6, and the file is 8 + 24 + 48 + 96 = 176 bytes.
  if (options.writeAttributes) {
    // CRC-32, file time and MD5 of every block, this file's own left zero.
    const u32 n = static_cast<u32>(written.size() + 1);
    std::vector<u8> attr;
    Append32(attr, 100);
    Append32(attr, 0x7);
    for (u32 i = 0; i < n; ++i) Append32(attr, i < written.size() ? written[i].crc : 0);
    for (u32 i = 0; i < n; ++i) {
      u64 t = i < written.size() ? written[i].fileTime : 0;
      Append32(attr, static_cast<u32>(t));
      Append32(attr, static_cast<u32>(t >> 32));
    }
    for (u32 i = 0; i < n; ++i) {
      const u8* d = i < written.size() ? written[i].md5 : nullptr;
      for (int j = 0; j < 16; ++j) attr.push_back(d ? d[j] : 0);
    }
    SourceFile a;
    a.name = KARCHIVE_ATTRIBUTES_NAME;
    a.data = attr;
    own.push_back(a);
    files.push_back(&own.back());
    // Not shareable, so it is sure to add the one block that n already counts.
    if (!packOne(a.name, attr, 0, false, false)) return false;
  }

  // The hash table: each name at the first free slot from its offset hash.
  std::vector<u8> slots(static_cast<std::size_t>(hashSize) * kSlotBytes, 0xFF);
  const u32 mask = hashSize - 1;
  // Probes upward and wraps at the end: in a table of 8, a name whose slot 7 is taken goes on to
  // slot 0. The search ends because the table has at least as many slots as there are files.
  for (u32 b = 0; b < files.size(); ++b) {
    const char* name = files[b]->name.c_str();
    u32 slot = KArchiveHashName(name, KARCHIVE_HASH_OFFSET) & mask;
    while (Get32(&slots[slot * kSlotBytes + 12]) != kEmpty) slot = (slot + 1) & mask;
    std::size_t p = static_cast<std::size_t>(slot) * kSlotBytes;
    Put32(slots, p, KArchiveHashName(name, KARCHIVE_HASH_CHECK_A));
    Put32(slots, p + 4, KArchiveHashName(name, KARCHIVE_HASH_CHECK_B));
    Put16(slots, p + 8, files[b]->locale);
    slots[p + 10] = files[b]->platform;
    slots[p + 11] = 0;
    Put32(slots, p + 12, blockOf[b]);
  }
  // Enciphering must wait until all names are placed, since the probing above reads the block
  // fields in plain form.
  KArchiveEncipher(slots.data(), static_cast<u32>(slots.size()),
                   KArchiveHashName(KARCHIVE_HASH_TABLE_NAME, KARCHIVE_HASH_KEY));
  std::vector<u8> blocks(written.size() * kBlockBytes);
  for (std::size_t b = 0; b < written.size(); ++b) {
    Put32(blocks, b * kBlockBytes, written[b].position);
    Put32(blocks, b * kBlockBytes + 4, written[b].storedSize);
    Put32(blocks, b * kBlockBytes + 8, written[b].fileSize);
    Put32(blocks, b * kBlockBytes + 12, written[b].flags);
  }
  KArchiveEncipher(blocks.data(), static_cast<u32>(blocks.size()),
                   KArchiveHashName(KARCHIVE_BLOCK_TABLE_NAME, KARCHIVE_HASH_KEY));
  // The tables follow the last block directly. These offsets count from the archive start, and
  // Open adds m_start to them.
  const u64 hashAt = at, blockAt = at + slots.size(), end = blockAt + blocks.size();
  if (end > 0xFFFFFFFFu) return fail("the archive would pass 4 GiB");
  if (!PlatFileWrite(out, slots.data(), static_cast<u32>(slots.size())) ||
      (!blocks.empty() && !PlatFileWrite(out, blocks.data(), static_cast<u32>(blocks.size()))))
    return fail(outPath + ": write failed");

  std::vector<u8> header(kHeaderBytes, 0);
  std::memcpy(header.data(), kMagic, 4);
  Put32(header, 4, kHeaderBytes);
  Put32(header, 8, static_cast<u32>(end));
  Put16(header, 12, 0);
  Put16(header, 14, options.sectorShift);
  Put32(header, 16, static_cast<u32>(hashAt));
  Put32(header, 20, static_cast<u32>(blockAt));
  Put32(header, 24, hashSize);
  Put32(header, 28, static_cast<u32>(written.size()));
  // Seeks to the archive start, which lies past the prefix, and overwrites the zeros left there.
  if (!PlatFileSeek(out, static_cast<i64>(start), PLAT_SEEK_BEGIN, nullptr) ||
      !PlatFileWrite(out, header.data(), kHeaderBytes) || !PlatFileFlush(out))
    return fail(outPath + ": write failed");
  PlatFileClose(out);
  return true;
}

// ---- the reader -----------------------------------------------------------------------

Reader::~Reader() {
  if (m_file) PlatFileClose(m_file);
}

// A short read counts as a failure, so callers need not check how much arrived.
bool Reader::ReadAt(u64 offset, void* buffer, u32 size) {
  u32 got = 0;
  return PlatFileReadAt(m_file, offset, buffer, size, &got) && got == size;
}

// Call it once per Reader, before looking up names: it appends to m_slots and m_blocks and
// replaces m_file. After a failure the file stays open until the destructor closes it.
bool Reader::Open(const std::string& hostPath, std::string* error) {
  m_file = PlatFileOpen(hostPath.c_str(), PLAT_FILE_READ);
  if (!m_file || !PlatFileGetSize(m_file, &m_fileSize)) {
    *error = hostPath + ": cannot be opened";
    return false;
  }
  u8 h[kHeaderBytes];
  bool found = false;
  // Tries each multiple of 512, so data in front of the archive is skipped. The first place with
  // the magic and a large enough header size wins.
  for (u64 s = 0; s + kHeaderBytes < m_fileSize; s += 512) {
    if (!ReadAt(s, h, kHeaderBytes)) break;
    if (std::memcmp(h, kMagic, 4) == 0 && Get32(h + 4) >= kHeaderBytes) {
      m_start = s;
      found = true;
      break;
    }
  }
  if (!found) {
    *error = hostPath + ": no archive header";
    return false;
  }
  m_archiveSize = Get32(h + 8);
  u32 shift = Get16(h + 14) & 0x1F;
  u32 hashCount = Get32(h + 24), blockCount = Get32(h + 28);
  u64 hashAt = m_start + Get32(h + 16), blockAt = m_start + Get32(h + 20);
  if (shift > kMaxSectorShift) {
    *error = hostPath + ": damaged archive header: sectors of 512 << " + std::to_string(shift) + " bytes (at most " +
             std::to_string(kMaxSectorShift) + ")";
    return false;
  }
  // Find masks with the slot count minus 1, which works only for a power of two. The sums are
  // 64-bit: 0x10000000 slots of 16 bytes would come to 0 in 32 bits and pass the check.
  if (hashCount == 0 || (hashCount & (hashCount - 1)) != 0 ||
      hashAt + static_cast<u64>(hashCount) * kSlotBytes > m_fileSize ||
      blockAt + static_cast<u64>(blockCount) * kBlockBytes > m_fileSize) {
    *error = hostPath + ": damaged archive header";
    return false;
  }
  m_sectorSize = 512u << shift;
  std::vector<u8> raw(static_cast<std::size_t>(hashCount) * kSlotBytes);
  if (!ReadAt(hashAt, raw.data(), static_cast<u32>(raw.size()))) {
    *error = hostPath + ": the hash table cannot be read";
    return false;
  }
  KArchiveDecipher(raw.data(), static_cast<u32>(raw.size()), KArchiveHashName(KARCHIVE_HASH_TABLE_NAME, KARCHIVE_HASH_KEY));
  for (u32 i = 0; i < hashCount; ++i) {
    const u8* p = &raw[i * kSlotBytes];
    m_slots.push_back({Get32(p), Get32(p + 4), static_cast<u16>(Get16(p + 8)), p[10], Get32(p + 12)});
  }
  raw.assign(static_cast<std::size_t>(blockCount) * kBlockBytes, 0);
  if (!raw.empty() && !ReadAt(blockAt, raw.data(), static_cast<u32>(raw.size()))) {
    *error = hostPath + ": the block table cannot be read";
    return false;
  }
  KArchiveDecipher(raw.data(), static_cast<u32>(raw.size()),
                   KArchiveHashName(KARCHIVE_BLOCK_TABLE_NAME, KARCHIVE_HASH_KEY));
  for (u32 i = 0; i < blockCount; ++i) {
    const u8* p = &raw[i * kBlockBytes];
    m_blocks.push_back({i, Get32(p), Get32(p + 4), Get32(p + 8), Get32(p + 12)});
  }
  return true;
}

// Slots hold no names, only two check hashes, and both must match. The counter n bounds the walk,
// so a full table with no empty slot still ends. The result is 64-bit so that -1 cannot be
// mistaken for a block number.
i64 Reader::Find(const std::string& name) const {
  const u32 mask = static_cast<u32>(m_slots.size()) - 1;
  const u32 first = KArchiveHashName(name.c_str(), KARCHIVE_HASH_OFFSET) & mask;
  const u32 a = KArchiveHashName(name.c_str(), KARCHIVE_HASH_CHECK_A);
  const u32 b = KArchiveHashName(name.c_str(), KARCHIVE_HASH_CHECK_B);
  // The neutral copy (locale 0, platform 0); deleted slots do not end the walk, empty ones do.
  for (u32 n = 0, slot = first; n < m_slots.size(); ++n, slot = (slot + 1) & mask) {
    const Slot& s = m_slots[slot];
    if (s.block == kEmpty) break;
    if (s.block == kDeleted || s.checkA != a || s.checkB != b || s.block >= m_blocks.size()) continue;
    if (s.locale == 0 && s.platform == 0) return s.block;
  }
  return -1;
}

// Must derive the key just as packOne does, from the same name, position and unpacked size.
u32 Reader::KeyOf(const Entry& e, const std::string& name) const {
  u32 key = KArchiveFileKey(name.c_str());
  if (e.flags & YAQ_KEY_ADJUSTED) key = KArchiveAdjustKey(key, e.position, e.fileSize);
  return key;
}

// Allocates by the declared size, so Damage must have found that the table fits in the stored
// bytes first. Equal neighbouring offsets are accepted; falling ones would make a sector length
// wrap around.
bool Reader::SectorTable(const Entry& e, const std::string& name, std::vector<u32>* offsets, std::string* why) {
  const u32 sectors = static_cast<u32>((static_cast<u64>(e.fileSize) + m_sectorSize - 1) / m_sectorSize);
  std::vector<u8> table((static_cast<std::size_t>(sectors) + 1) * 4);  // within the stored bytes: checked
  if (!ReadAt(m_start + e.position, table.data(), static_cast<u32>(table.size()))) {
    *why = "its sector table cannot be read";
    return false;
  }
  if (e.flags & YAQ_ENCRYPTED) KArchiveDecipher(table.data(), static_cast<u32>(table.size()), KeyOf(e, name) - 1);
  offsets->resize(sectors + 1);
  for (u32 i = 0; i <= sectors; ++i) {
    (*offsets)[i] = Get32(&table[i * 4]);
    if ((i && (*offsets)[i] < (*offsets)[i - 1]) || (*offsets)[i] > e.storedSize) {
      *why = "damaged sector table";
      return false;
    }
  }
  return true;
}

std::string Reader::Damage(const Entry& e, const std::string* name) {
  if (e.fileSize == 0) return "";
  if (m_start + e.position + e.storedSize > m_fileSize) return "stored past the end of the archive";
  const std::string declared = "declares " + std::to_string(e.fileSize) + " bytes, ";
  if (!(e.flags & kMethodMask)) {
    if (e.fileSize > e.storedSize) return declared + "more than its " + std::to_string(e.storedSize) + " stored bytes";
    return "";
  }
  // A sector table of a word per sector, and one more, comes first.
  const u64 sectors = (static_cast<u64>(e.fileSize) + m_sectorSize - 1) / m_sectorSize;
  // A block that declares 1 GiB in 4096-byte sectors needs a table of 262145 words, 1048580 bytes;
  // with only 100 stored bytes it is refused here, before anything is allocated.
  if ((sectors + 1) * 4 > e.storedSize)
    return declared + "more than its " + std::to_string(e.storedSize) + " stored bytes hold in sectors of " +
           std::to_string(m_sectorSize);
  std::vector<u32> offsets;
  std::string why;
  // An enciphered table needs the block's name for its key.
  if ((name || !(e.flags & YAQ_ENCRYPTED)) && !SectorTable(e, name ? *name : std::string(), &offsets, &why)) return why;
  return "";
}

// Checks run from cheap to costly: the name, the flags, the sizes, then the sector table. An empty
// file succeeds without a call to sink.
bool Reader::Decode(const std::string& name, const Sink& sink, std::string* error) {
  i64 index = Find(name);
  if (index < 0) {
    *error = name + ": not in the archive";
    return false;
  }
  const Entry& e = m_blocks[index];
  auto damaged = [&](const std::string& what) {
    *error = name + ": " + what;
    return false;
  };
  if (!(e.flags & YAQ_EXISTS)) return damaged("deleted from the archive");
  // Every size is checked against the archive before anything of it is allocated.
  std::string why = Damage(e, nullptr);
  if (!why.empty()) return damaged(why);
  if (e.fileSize == 0) return true;
  std::vector<u32> offsets;
  const u32 method = e.flags & kMethodMask;
  if (method && !SectorTable(e, name, &offsets, &why)) return damaged(why);
  const u32 key = KeyOf(e, name);
  const bool encrypted = (e.flags & YAQ_ENCRYPTED) != 0;
  const u32 ss = m_sectorSize;
  const u64 at = m_start + e.position;
  // One sector at a time: what is held never passes a sector (16 MiB at most).
  const u32 sectors = static_cast<u32>((static_cast<u64>(e.fileSize) + ss - 1) / ss);
  std::vector<u8> in, out;
  for (u32 i = 0; i < sectors; ++i) {
    // The last sector is shorter: 10000 bytes in sectors of 4096 decode as 4096, 4096 and 1808.
    const u32 decoded = std::min(ss, e.fileSize - i * ss);
    // Without a table the sectors lie back to back, so sector i starts at i times the sector size.
    if (!method) {
      in.resize(decoded);
      if (!ReadAt(at + static_cast<u64>(i) * ss, in.data(), decoded)) return damaged("cannot be read");
      if (encrypted) KArchiveDecipher(in.data(), decoded, key + i);
      if (!sink(in.data(), decoded)) return damaged("its bytes could not be written");
      continue;
    }
    const u32 n = offsets[i + 1] - offsets[i];
    // A sector stored as is gives its first bytes; the word holding the last
    // of them is deciphered whole, as the whole stored sector would be.
    const u32 take = n >= decoded ? std::min(n, (decoded + 3) / 4 * 4) : n;
    in.resize(take);
    if (take && !ReadAt(at + offsets[i], in.data(), take)) return damaged("cannot be read");
    if (encrypted) KArchiveDecipher(in.data(), take, key + i);
    if (n >= decoded) {
      if (!sink(in.data(), decoded)) return damaged("its bytes could not be written");
      continue;
    }
    out.resize(decoded);
    // Goes in as the room in out and comes back as the length produced. Anything but the exact
    // sector length is refused, since a short sector would shift all that follows.
    u32 size = decoded;
    // Stays false when the method bits are neither of the two known values, such as both set at
    // once, so such a block is refused.
    bool ok = false;
    if (method == YAQ_IMPLODED)
      ok = KExplodeBuffer(out.data(), &size, in.data(), n) == 0 && size == decoded;
    else if (method == YAQ_COMPRESSED)
      ok = KCompDecompress(out.data(), &size, in.data(), n, name.c_str()) && size == decoded;
    if (!ok) return damaged("a sector cannot be decoded");
    if (!sink(out.data(), decoded)) return damaged("its bytes could not be written");
  }
  return true;
}

bool Reader::Extract(const std::string& name, std::vector<u8>* out, std::string* error) {
  out->clear();
  i64 index = Find(name);
  // An oversized block is refused here only if it is otherwise sound; for a damaged one Decode
  // goes on to report the damage itself.
  if (index >= 0 && m_blocks[index].fileSize > kLargestHeld && Damage(m_blocks[index], nullptr).empty()) {
    *error = name + ": declares " + std::to_string(m_blocks[index].fileSize) +
             " bytes, more than the tool holds in memory";
    return false;
  }
  // The buffer grows with what decodes, never past the declared size.
  const u64 declared = index >= 0 ? m_blocks[index].fileSize : 0;
  bool ok = Decode(
      name,
      [&](const u8* data, u32 size) {
        // Doubles the room but stops at the declared size: 10000 bytes in sectors of 4096 ask for
        // 4096, 8192 and then 10000.
        if (out->size() + size > out->capacity())
          out->reserve(std::min<u64>(declared, std::max<u64>(2 * out->capacity(), out->size() + size)));
        out->insert(out->end(), data, data + size);
        return true;
      },
      error);
  // Decode may have handed over sectors before it failed; clearing them keeps a caller from seeing
  // part of a file.
  if (!ok) out->clear();
  return ok;
}

// Splits at CR or LF and drops empty pieces, so CR LF does not yield blank names and a last line
// without an ending still counts.
bool Reader::Names(std::vector<std::string>* names, std::string* error) {
  names->clear();
  std::vector<u8> text;
  if (Find(KARCHIVE_NAMES_NAME) < 0) return true;
  if (!Extract(KARCHIVE_NAMES_NAME, &text, error)) return false;
  std::string cur;
  for (u8 c : text) {
    if (c == '\r' || c == '\n') {
      if (!cur.empty()) names->push_back(cur);
      cur.clear();
    } else {
      cur.push_back(static_cast<char>(c));
    }
  }
  if (!cur.empty()) names->push_back(cur);
  return true;
}

}  // namespace yaq
