// The archive tool's reader on arbitrary bytes: open, the list of names,
// every listed name and a few fixed ones extracted, and every block weighed
// against what the archive holds. A file it extracts has exactly its declared
// size, a block it finds sound never declares more than its bytes can hold,
// and where the game's reader also loads the file both give the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/PlatFile.h"
#include "Tessel/KArchiveConfig.h"
#include "Tessel/KFile.h"
#include "tools/yaq/YaqArchive.h"
#include "fuzz/FuzzRoot.h"

namespace {

const char* const kFixedNames[] = {KARCHIVE_ATTRIBUTES_NAME, KARCHIVE_NAMES_NAME, "a.bin", "Data\\x.txt", "empty"};

// What a sound block may declare: its stored bytes, or its sector table's room.
void CheckBounds(const yaq::Entry& e, u32 sectorSize) {
  if (e.fileSize == 0) return;
  if (!(e.flags & 0xFF00)) {
    if (e.fileSize > e.storedSize) std::abort();
    return;
  }
  u64 sectors = (static_cast<u64>(e.fileSize) + sectorSize - 1) / sectorSize;
  if ((sectors + 1) * 4 > e.storedSize) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzRoot();
  KFileSetIoErrorMode(KFILE_IO_STOP, nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  static const std::string path = FuzzRoot() + "/reader.yaq";
  if (!PlatFileWriteAtomic(path.c_str(), data, size)) std::abort();
  yaq::Reader reader;
  std::string error;
  if (!reader.Open(path, &error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  for (u32 i = 0; i < reader.BlockCount() && i < 4096; ++i) {
    const yaq::Entry& e = reader.Block(i);
    if (reader.Damage(e, nullptr).empty()) CheckBounds(e, reader.SectorSize());
  }
  std::vector<std::string> names;
  if (!reader.Names(&names, &error) && error.empty()) std::abort();
  if (names.size() > 64) names.resize(64);
  for (const char* n : kFixedNames) names.push_back(n);

  HKARCHIVE game = nullptr;
  if (!KFileOpenArchive(path.c_str(), 0, 0, &game)) game = nullptr;
  for (const std::string& name : names) {
    if (name.size() >= 260) continue;
    i64 index = reader.Find(name);
    if (index >= 0) reader.Damage(reader.Block(static_cast<u32>(index)), &name);
    std::vector<u8> bytes;
    error.clear();
    if (!reader.Extract(name, &bytes, &error)) {
      if (error.empty() || !bytes.empty()) std::abort();
      continue;
    }
    if (index < 0 || bytes.size() != reader.Block(static_cast<u32>(index)).fileSize) std::abort();
    void* loaded = nullptr;
    u32 loadedSize = 0;
    if (game && KFileLoadFileEx(game, name.c_str(), &loaded, &loadedSize, 0, 0, nullptr)) {
      if (loadedSize != bytes.size() || (loadedSize && std::memcmp(loaded, bytes.data(), loadedSize) != 0)) std::abort();
      KFileFreeFile(loaded);
    }
  }
  if (game) KFileCloseArchive(game);
  return 0;
}
