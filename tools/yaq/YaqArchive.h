// The archive tool's own writer and reader. They share only the cipher, the
// name hashes, the file keys and the codecs with the game's reader: the
// layout (header, tables, sector tables) is written and read here from
// scratch, so a layout fault in one cannot hide in the other.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Platform/PlatTypes.h"

struct PlatFile;

namespace yaq {

// Sectors of at most 16 MiB, as the game's reader takes them.
inline constexpr u32 kMaxSectorShift = 15;
// The largest file held in memory whole: the core heaps serve no larger block.
inline constexpr u32 kLargestHeld = 0x7FFFFFFF;

enum class Compression { None, Zlib, Implode, Huffman };

struct PackOptions {
  Compression compression = Compression::Zlib;
  bool encrypt = false;
  bool adjustKey = false;
  u32 sectorShift = 3;   // sectors of 512 << shift bytes, shift at most kMaxSectorShift
  u32 hashSize = 0;      // 0: chosen from the number of files
  u32 prefix = 0;        // bytes of other data before the archive
  bool writeNames = true;       // store "(names)" for listing
  bool writeAttributes = true;  // store "(attributes)"
  // Names whose bytes are the same share one stored block (never when
  // encrypted: the key follows the name).
  bool shareIdentical = false;
};

// One file to pack. Either the bytes or a host path to read them from.
struct SourceFile {
  std::string name;  // the archive name, "\" between folders
  std::vector<u8> data;
  const std::vector<u8>* bytes = nullptr;  // bytes the caller keeps, in place of data
  std::string hostPath;
  u16 locale = 0;
  u8 platform = 0;
  u64 fileTime = 0;  // a Windows file time
};

// Packs every file under a host folder, named by path relative to it.
bool CollectFolder(const std::string& folder, std::vector<SourceFile>* files, std::string* error);

// Called after each packed file with the count done and the total.
using Progress = std::function<void(std::size_t done, std::size_t total, u64 bytes)>;

// Writes the archive; false with a one-line reason.
bool WriteArchive(const std::string& outPath, const std::vector<SourceFile>& files, const PackOptions& options,
                  const Progress& progress, std::string* error);

// An archive read by the tool.
struct Entry {
  u32 block;
  u32 position;  // from the archive start
  u32 storedSize;
  u32 fileSize;
  u32 flags;
};

class Reader {
 public:
  Reader() = default;
  ~Reader();
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  bool Open(const std::string& hostPath, std::string* error);
  // The block of a name (locale and platform 0 or their neutral copies), or -1.
  i64 Find(const std::string& name) const;
  const Entry& Block(u32 index) const { return m_blocks[index]; }
  u32 BlockCount() const { return static_cast<u32>(m_blocks.size()); }
  // Why a block cannot hold what it declares (its stored bytes past the
  // archive's end, a size more than they can hold, a damaged sector table),
  // or empty. Nothing of the declared size is allocated. An enciphered
  // sector table is checked only when the block's name is given (its key).
  std::string Damage(const Entry& entry, const std::string* name);
  // Hands the decoded bytes of a name to sink a sector at a time (false from
  // sink stops it); what was handed before a damaged sector stays handed.
  using Sink = std::function<bool(const u8* data, u32 size)>;
  bool Decode(const std::string& name, const Sink& sink, std::string* error);
  // The decoded bytes of a name, up to kLargestHeld of them.
  bool Extract(const std::string& name, std::vector<u8>* out, std::string* error);
  // The names of "(names)", none when the archive has no such file; false
  // when it is damaged.
  bool Names(std::vector<std::string>* names, std::string* error);
  u64 ArchiveStart() const { return m_start; }
  u32 ArchiveSize() const { return m_archiveSize; }
  u32 SectorSize() const { return m_sectorSize; }

 private:
  struct Slot {
    u32 checkA, checkB;
    u16 locale;
    u8 platform;
    u32 block;
  };
  bool ReadAt(u64 offset, void* buffer, u32 size);
  // The key of a named block's sectors.
  u32 KeyOf(const Entry& entry, const std::string& name) const;
  // A packed block's sector offsets, checked to rise within its stored bytes.
  bool SectorTable(const Entry& entry, const std::string& name, std::vector<u32>* offsets, std::string* why);

  PlatFile* m_file = nullptr;
  u64 m_start = 0;
  u64 m_fileSize = 0;
  u32 m_archiveSize = 0;
  u32 m_sectorSize = 0;
  std::vector<Slot> m_slots;
  std::vector<Entry> m_blocks;
};

// Block flags as the writer sets them.
enum : u32 {
  YAQ_IMPLODED = 0x00000100,
  YAQ_COMPRESSED = 0x00000200,
  YAQ_ENCRYPTED = 0x00010000,
  YAQ_KEY_ADJUSTED = 0x00020000,
  YAQ_EXISTS = 0x80000000,
};

}  // namespace yaq
