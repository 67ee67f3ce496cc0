// Pack, then open: the archive tool's writer packs files made from the input
// with options the input picks, and the game's reader must give each back
// byte for byte (whole, in pieces through the sector cache, in the caller's
// thread or through the read worker), with its CRC-32, and find the neutral
// copy of a name stored in several languages, or nothing when there is none.
//
// Input: an options byte (packing, cipher, key adjusting, sector shift), a
// second one (no names list, no attributes, worker reads, prefix), a piece
// size byte, then files: a name byte (low 7 bits its length, bit 7 a second
// language), the name, a 16-bit size and the data.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Tessel/KArchiveConfig.h"
#include "Tessel/KErr.h"
#include "Tessel/KFile.h"
#include "tools/yaq/YaqArchive.h"
#include "fuzz/FuzzRoot.h"

namespace {

constexpr u16 kSecondLanguage = 0x409;

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

struct Cursor {
  const u8* p;
  std::size_t left;
  bool Take(std::size_t n, const u8** out) {
    if (n > left) return false;
    *out = p;
    p += n;
    left -= n;
    return true;
  }
};

void ReadBack(HKARCHIVE a, const std::string& name, const std::vector<u8>* want, u32 piece, bool crc) {
  void* data = nullptr;
  u32 size = 0;
  BOOL loaded = KFileLoadFileEx(a, name.c_str(), &data, &size, 0, 0, nullptr);
  if (!want) {  // only a copy in another language: the neutral lookup finds nothing
    if (loaded || KErrGetLastError() != 2) std::abort();
    return;
  }
  if (!loaded || size != want->size() || (size && std::memcmp(data, want->data(), size) != 0)) std::abort();
  KFileFreeFile(data);

  HKFILE f = nullptr;
  if (KFileOpenFileEx(a, name.c_str(), 0, &f) != KFILE_IN_ARCHIVE) std::abort();
  if (crc && KFileGetFileCrc(f) != static_cast<u32>(crc32(crc32(0L, Z_NULL, 0), want->data(), static_cast<uInt>(want->size()))))
    std::abort();
  std::vector<u8> got, buf(piece);
  for (;;) {
    u32 n = 0;
    BOOL ok = KFileReadFile(f, buf.data(), piece, &n, nullptr);
    got.insert(got.end(), buf.begin(), buf.begin() + n);
    if (!ok || n == 0 || got.size() > want->size()) break;
  }
  if (got != *want) std::abort();
  KFileCloseFile(f);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzRoot();
  KFileSetIoErrorMode(KFILE_IO_STOP, nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3 || size > (256u << 10)) return 0;
  Cursor in{data + 3, size - 3};
  yaq::PackOptions options;
  const u8 o = data[0], o2 = data[1];
  const yaq::Compression packings[] = {yaq::Compression::None, yaq::Compression::Zlib, yaq::Compression::Implode,
                                       yaq::Compression::Huffman};
  options.compression = packings[o & 3];
  options.encrypt = (o & 4) != 0;
  options.adjustKey = (o & 8) != 0;
  options.sectorShift = (o >> 4) & 7;
  options.writeNames = !(o2 & 1);
  options.writeAttributes = !(o2 & 2);
  options.prefix = (o2 >> 3) * 97u;
  const bool worker = (o2 & 4) != 0;
  const u32 piece = 1 + data[2] * 37u;

  std::vector<yaq::SourceFile> files;
  std::set<std::pair<std::string, u16>> seen;
  while (files.size() < 16) {
    const u8* head = nullptr;
    if (!in.Take(1, &head)) break;
    const u8* nameBytes = nullptr;
    const u8* sizeBytes = nullptr;
    const u8* body = nullptr;
    if (!in.Take(*head & 0x7F, &nameBytes) || !in.Take(2, &sizeBytes)) break;
    std::size_t n = sizeBytes[0] | (sizeBytes[1] << 8);
    if (n > in.left) n = in.left;
    in.Take(n, &body);
    yaq::SourceFile f;
    f.name.assign(reinterpret_cast<const char*>(nameBytes), *head & 0x7F);
    for (char& c : f.name)
      if (c == 0) c = '_';
    if (f.name.empty()) f.name = "f" + std::to_string(files.size());
    f.locale = (*head & 0x80) ? kSecondLanguage : 0;
    f.data.assign(body, body + n);
    const std::string upper = Upper(f.name);
    if (upper == Upper(KARCHIVE_NAMES_NAME) || upper == Upper(KARCHIVE_ATTRIBUTES_NAME)) continue;
    if (!seen.insert({upper, f.locale}).second) continue;
    files.push_back(std::move(f));
  }

  static const std::string path = FuzzRoot() + "/packed.yaq";
  std::string error;
  if (!yaq::WriteArchive(path, files, options, nullptr, &error)) std::abort();

  HKARCHIVE a = nullptr;
  if (!KFileOpenArchive(path.c_str(), 0, worker ? u32{KFILE_ARCHIVE_WORKER_READS} : 0u, &a)) std::abort();
  yaq::Reader reader;
  if (!reader.Open(path, &error)) std::abort();
  // Each name once: its neutral copy, when there is one, is what both readers give.
  std::map<std::string, const std::vector<u8>*> neutral;
  for (const yaq::SourceFile& f : files) {
    auto it = neutral.emplace(Upper(f.name), nullptr).first;
    if (f.locale == 0) it->second = &f.data;
  }
  for (const yaq::SourceFile& f : files) {
    const std::vector<u8>* want = neutral[Upper(f.name)];
    ReadBack(a, f.name, want, piece, options.writeAttributes);
    std::vector<u8> extracted;
    if (want && (!reader.Extract(f.name, &extracted, &error) || extracted != *want)) std::abort();
  }
  KFileCloseArchive(a);
  return 0;
}
