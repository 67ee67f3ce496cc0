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

enum class Compression { None, Zlib, Implode, Huffman };

struct PackOptions {
  Compression compression = Compression::Zlib;
  bool encrypt = false;
  bool adjustKey = false;
  u32 sectorShift = 3;   // sectors of 512 << shift bytes
  u32 hashSize = 0;      // 0: chosen from the number of files
  u32 prefix = 0;        // bytes of other data before the archive
  bool writeNames = true;       // store "(names)" for listing
  bool writeAttributes = true;  // store "(attributes)"
};

// One file to pack. Either the bytes or a host path to read them from.
struct SourceFile {
  std::string name;  // the archive name, "\" between folders
  std::vector<u8> data;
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
  // The decoded bytes of a name.
  bool Extract(const std::string& name, std::vector<u8>* out, std::string* error);
  // The names of "(names)", empty when the archive has none.
  std::vector<std::string> Names();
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
