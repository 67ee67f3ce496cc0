// Any bytes as a unit graphic's file, a cel file for one monster and an
// animation file for another and for the local player: every game direction
// and frame asked for through VqCMPLoadCelContext of a freshly started cache
// (with the second group fetched ahead), and every frame found drawn. A file
// that fails a check draws nothing; none ends the program, and the sanitizers
// catch any access outside the bytes read.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Corbel/Src/AsyncData.h"
#include "Corbel/Src/FileSystem.h"
#include "Platform/PlatPath.h"
#include "Tessel/KFile.h"
#include "fuzz/FuzzRoot.h"
#include "media/VqCMPApi.h"
#include "media/VqCMPCel.h"
#include "media/VqCMPSprite.h"

namespace {

u32 Token(const char* t) {
  u32 v = 0x20202020;
  for (u32 i = 0; t[i] && i < 4; ++i) v = (v & ~(0xFFu << (8 * i))) | static_cast<u32>(static_cast<u8>(t[i])) << (8 * i);
  return v;
}

CelContext Unit(u32 type, const char* unit, u32 classId, u8 flags) {
  CelContext c{};
  c.tUnitInfo.eUnitType = type;
  c.tUnitInfo.nClassId = classId;
  c.tUnitInfo.nMode = 3;
  c.tUnitInfo.bUnitFlags = flags;
  c.tUnitInfo.dwUnitToken = Token(unit);
  c.tUnitInfo.dwComponentToken = Token("TR");
  c.tUnitInfo.dwStyleToken = Token("lit");
  c.tUnitInfo.dwModeToken = Token("nu");
  c.tUnitInfo.dwWClassToken = Token("hth");
  return c;
}

bool Write(const std::string& gamePath, const uint8_t* data, size_t size) {
  std::string host = gamePath;
  for (char& ch : host)
    if (ch == '\\') ch = '/';
  const std::filesystem::path p = std::filesystem::path(FuzzRoot()) / host;
  std::error_code ec;
  std::filesystem::create_directories(p.parent_path(), ec);
  FILE* f = std::fopen(p.string().c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && written;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FileSystemStart(1, 0);
  KFileSetBasePath((PlatHostToGamePath(FuzzRoot()) + "\\").c_str());
  AsyncDataStart(0);  // background loads are made at once: one run, one order
  VqCMPSetCompressedData(1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  if (!Write("DATA\\GLOBAL\\MONSTERS\\CL\\TR\\CLTRlitnuhth.vc6", data, size) ||
      !Write("DATA\\GLOBAL\\MONSTERS\\AN\\TR\\ANTRlitnuhth.vcc", data, size) ||
      !Write("DATA\\GLOBAL\\CHARS\\PL\\TR\\PLTRlitnuhth.vcc", data, size))
    return 0;  // a full disk is no find
  VqCMPInit(nullptr, 4u << 20, 65536, 256u << 20);
  const CelContext units[] = {Unit(1, "CL", 242, 0), Unit(1, "AN", 5, 0), Unit(0, "PL", 0, 8)};
  static std::vector<u8> buffer(300 * 300);
  for (const CelContext& unit : units)
    for (u32 d = 0; d < 64; ++d)
      for (u32 frame = 0; frame < 8; ++frame) {
        CelContext c = unit;
        c.nDirection = d;
        c.nFrame = frame;
        if (!VqCMPLoadCelContext(&c, 0, 1)) {
          if (frame == 0) break;
          continue;
        }
        FuzzCheck(c.pFrame && VqCMPCelGetWidth(c.pFrame) <= 256 && VqCMPCelGetHeight(c.pFrame) <= 256);
        VqCMPCelDrawFrame(&c, 20, 280, 0, 300, buffer.data(), 300, 300, nullptr, nullptr, nullptr);
        if (frame + 1 >= c.nFramesPerDir) break;
      }
  VqCMPShutdown(1);
  return 0;
}
