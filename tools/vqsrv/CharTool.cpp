#include "CharTool.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "Corbel/Src/SysTime.h"
#include "Tessel/KBytes.h"
#include "VqGame/PLAYER/PlrSave2.h"

namespace vqsrv {

namespace {

int Bad(const std::string& why) {
  std::fprintf(stderr, "vqsrv: char: %s (vqsrv --help)\n", why.c_str());
  return 1;
}

int Refused(const std::string& why) {
  std::fprintf(stderr, "vqsrv: char: %s\n", why.c_str());
  return 2;
}

bool ReadImage(const std::string& path, std::vector<u8>* out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  out->assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  return true;
}

bool WriteImage(const std::string& path, const std::vector<u8>& image) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  return static_cast<bool>(f);
}

int New(const std::vector<std::string>& a) {
  long cls = -1;
  std::string name, out;
  u32 flags = SAVE_CHAR_NEW;
  for (std::size_t i = 1; i < a.size(); ++i) {
    const bool more = i + 1 < a.size();
    if (a[i] == "--class" && more) {
      char* end = nullptr;
      cls = std::strtol(a[++i].c_str(), &end, 10);
      if (*end || cls < 0 || cls > 6) return Bad("--class takes 0 to 6");
    } else if (a[i] == "--name" && more) {
      name = a[++i];
    } else if (a[i] == "--out" && more) {
      out = a[++i];
    } else if (a[i] == "--expansion") {
      flags |= SAVE_CHAR_EXPANSION;
    } else if (a[i] == "--hardcore") {
      flags |= SAVE_CHAR_HARDCORE;
    } else if (a[i] == "--ladder") {
      flags |= SAVE_CHAR_LADDER;
    } else {
      return Bad("new: unknown option " + a[i]);
    }
  }
  if (cls < 0 || out.empty()) return Bad("new needs --class C, --name N and --out F");
  if (name.empty() || name.size() > 15) return Bad("--name takes 1 to 15 characters");
  SaveHeader h{};
  h.dwMagic = SAVE_MAGIC;
  h.dwVersion = SAVE_VERSION;
  h.dwSize = SAVE_HEADER_BYTES;
  std::memcpy(h.szName, name.data(), name.size());
  h.dwCharFlags = flags;
  h.nClass = static_cast<u8>(cls);
  h.nStatMaskWidth = SAVE_STAT_MASK_WIDTH;
  h.nSkillSlots = PlrSaveSkillSlots();
  h.nLevel = 1;
  h.dwTime = SysGetTimeSeconds();
  h.dwReserved = 0xFFFFFFFFu;
  for (SaveSkillSlot& k : h.aHotKeys) k = {-1, 0, 0};
  for (SaveSkillSlot& k : h.aSkills) k = {-1, 0, 0};
  std::memset(h.abAppearance, 0xFF, sizeof(h.abAppearance));
  std::memset(h.abColours, 0xFF, sizeof(h.abColours));
  h.abLastAct[0] = SAVE_ACT_VISITED;
  std::vector<u8> image(SAVE_HEADER_BYTES);
  SaveHeaderWrite(h, image.data());
  PlrSaveStoreChecksum(image.data(), SAVE_HEADER_BYTES);
  if (!WriteImage(out, image)) return Bad("cannot write " + out);
  return 0;
}

int Resum(const std::vector<std::string>& a) {
  if (a.size() != 2) return Bad("resum F");
  std::vector<u8> image;
  if (!ReadImage(a[1], &image)) return Bad("cannot read " + a[1]);
  if (image.size() < SAVE_AT_CHECKSUM + 4) return Refused(a[1] + ": too short for a size and a checksum");
  if (image.size() > SAVE_IMAGE_MAX) return Refused(a[1] + ": longer than 8192 bytes");
  KStore32(&image[SAVE_AT_SIZE], static_cast<u32>(image.size()));
  PlrSaveStoreChecksum(image.data(), static_cast<u32>(image.size()));
  if (!WriteImage(a[1], image)) return Bad("cannot write " + a[1]);
  return 0;
}

int Dump(const std::vector<std::string>& a) {
  if (a.size() != 2) return Bad("dump F");
  std::vector<u8> image;
  if (!ReadImage(a[1], &image)) return Bad("cannot read " + a[1]);
  if (image.size() < SAVE_HEADER_BYTES) return Refused(a[1] + ": shorter than the header");
  SaveHeader h;
  SaveHeaderRead(image.data(), &h);
  const u32 sum = PlrSaveChecksum(image.data(), static_cast<u32>(image.size()));
  std::printf("bytes %zu\nmagic 0x%08X\nversion %u\nsize %u\nchecksum 0x%08X\nchecksum-ok %u\n", image.size(), h.dwMagic,
              h.dwVersion, h.dwSize, h.dwChecksum, sum == h.dwChecksum ? 1u : 0u);
  std::printf("flags %u\nname %s\ncharflags 0x%04X\nclass %u\nlevel %u\nskillslots %u\nenter %u\n", h.dwFlags, h.szName,
              h.dwCharFlags, h.nClass, h.nLevel, h.nSkillSlots, h.dwEnterValue);
  std::printf("acts 0x%02X 0x%02X 0x%02X\nmapseed %u\n", h.abLastAct[0], h.abLastAct[1], h.abLastAct[2], h.dwMapSeed);
  std::printf("mercflags 0x%08X\nmercseed %u\nmercname %u\nhireling %u\nmercexp %u\nheaderbyte %u\n", h.dwMercFlags,
              h.dwMercSeed, h.wMercNameIndex, h.wHirelingId, h.dwMercExperience, h.bHeaderByte);
  return 0;
}

}  // namespace

bool CharArgIsPath(const std::vector<std::string>& args, std::size_t i) {
  if (args.empty() || i == 0 || i >= args.size()) return false;
  if (args[0] == "new") return args[i - 1] == "--out";
  return (args[0] == "resum" || args[0] == "dump" || args[0] == "check") && i == 1;
}

int RunChar(const std::vector<std::string>& args) {
  if (args.empty()) return Bad("no char command");
  if (args[0] == "new") return New(args);
  if (args[0] == "resum") return Resum(args);
  if (args[0] == "dump") return Dump(args);
  return Bad("unknown char command \"" + args[0] + "\"");
}

}  // namespace vqsrv
