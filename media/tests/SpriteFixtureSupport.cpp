/*
 * Builds sprite cache contexts and in-memory cel files, and runs the file system, background
 * loader and cache over a temporary root. Both file builders write the direction and frame into
 * each frame's offsets, so a test can tell which frame it was given. SpriteRoot's constructor
 * starts the services on which Put and later cache calls rely, and its destructor stops them. The
 * clock is one process-wide value that roots share.
 */
#include <atomic>
#include <filesystem>
#include <fstream>

#include "Corbel/Src/AsyncData.h"
#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/MemPool.h"
#include "Platform/PlatPath.h"
#include "Platform/PlatTime.h"
#include "SpriteFixture.h"
#include "Tessel/KBytes.h"
#include "Tessel/KFile.h"
#include "Tessel/KReg.h"
#include "kit/VccWriter.h"
#include "media/FastCmp.h"
#include "media/VqCMPApi.h"

namespace spritetest {

namespace {

std::atomic<u64> gNow{1000000};

u64 Clock() { return gNow.load(); }

CelContext Unit(u32 type, const char* unit, const char* component) {
  CelContext c{};
  c.tUnitInfo.eUnitType = type;
  c.tUnitInfo.dwUnitToken = Token(unit);
  c.tUnitInfo.dwComponentToken = Token(component);
  c.tUnitInfo.dwStyleToken = Token("lit");
  c.tUnitInfo.dwModeToken = Token("nu");
  c.tUnitInfo.dwWClassToken = Token("hth");
  return c;
}

}  // namespace

u32 Token(const char* t) {
  u32 v = 0x20202020;
  // Each character replaces one space, lowest byte first: "AM" gives 0x20204D41. Text past four
  // characters is ignored.
  for (u32 i = 0; t[i] && i < 4; ++i) v = (v & ~(0xFFu << (8 * i))) | static_cast<u32>(static_cast<u8>(t[i])) << (8 * i);
  return v;
}

CelContext Player(u32 mode, u32 direction, u8 unitFlags) {
  CelContext c = Unit(0, "AM", "HD");
  c.tUnitInfo.nMode = mode;
  c.tUnitInfo.bUnitFlags = unitFlags;
  c.nDirection = direction;
  return c;
}

CelContext Monster(const char* unit, u32 classId, u32 mode, u32 direction) {
  CelContext c = Unit(1, unit, "TR");
  c.tUnitInfo.nClassId = classId;
  c.tUnitInfo.nMode = mode;
  c.nDirection = direction;
  return c;
}

// The context keeps the caller's pointer, so the name must outlive it. The tokens stay zero.
CelContext Item(const char* name, u32 classId, u32 direction, u32 mode) {
  CelContext c{};
  c.tUnitInfo.eUnitType = 4;
  c.tUnitInfo.nClassId = classId;
  c.tUnitInfo.nMode = mode;
  c.tUnitInfo.pszFileName = name;
  c.nDirection = direction;
  return c;
}

// In here the plain name CelFile means this function, hence ::CelFile for the type.
Bytes CelFile(u32 directions, u32 frames, u32 w, u32 h) {
  ::CelFile* built = VqCMPCelBuiltCreate(directions, frames, 0);
  const Bytes px(static_cast<size_t>(w) * h, 7);
  for (u32 d = 0; d < directions; ++d)
    for (u32 f = 0; f < frames; ++f) {
      u32 length = 0;
      u8* runs = FastCmpEncodeFrame(px.data(), w, h, 0, &length);
      // Frames lie direction by direction: of 2 directions with 3 frames, direction 1 frame 2 is
      // index 5, with offsets 101 and 2.
      built->frames[d * frames + f] =
          VqCMPCelFrameAlloc(0, w, h, kDirectionMark + static_cast<i32>(d), static_cast<i32>(f), runs, length, nullptr, 0);
      MEM_FREE(runs);
    }
  u8* image = nullptr;
  u32 size = 0;
  VqCMPCelFlatten(built, &image, &size);
  VqCMPCelFileFree(built);
  Bytes out(image, image + size);
  VqCMPCelBufferFree(image);
  return out;
}

Bytes VccFile(u32 directions, u32 frames, u32 w, u32 h) {
  std::vector<std::vector<vqdata::VccFrameSource>> dirs(directions);
  for (u32 d = 0; d < directions; ++d)
    for (u32 f = 0; f < frames; ++f) {
      vqdata::VccFrameSource s;
      s.width = w;
      s.height = h;
      s.offsetX = kDirectionMark + static_cast<i32>(d);
      s.offsetY = static_cast<i32>(f);
      // Values run from 1 to 3, never 0, and shift with direction and frame: direction 1 frame 1
      // starts at 3.
      for (u32 i = 0; i < w * h; ++i) s.pixels.push_back(static_cast<u8>(1 + (i + d + f) % 3));
      dirs[d].push_back(s);
    }
  Bytes file;
  std::string why;
  vqdata::BuildVccFile(dirs, vqdata::VccOptions{}, &file, nullptr, &why);
  return file;
}

// Byte 24 holds the first frame's offset, so the file needs at least one frame.
u32 CelFrameBytes(const Bytes& cel) { return static_cast<u32>(cel.size() - KLoad32(cel.data() + 24)); }

SpriteRoot::SpriteRoot(u32 limit, u32 available) {
  // Undoes any Advance made under an earlier root.
  gNow = 1000000;
  PlatSetClockSource(Clock);
  FileSystemStart(1, 0);
  KFileSetBasePath((PlatHostToGamePath(Path()) + "\\").c_str());
  AsyncDataStart(1);
  KFileSetReadRate(0);  // background reads are served at once, whatever the clock says
  KRegSaveValue("Vharune II", "CompressedData", 0, 1);
  VqCMPSetCompressedData(1);
  VqCMPInit(nullptr, limit, 512000, available);
}

SpriteRoot::~SpriteRoot() {
  // The cache goes down while the loader, files and test clock are still in place.
  VqCMPShutdown(1);
  AsyncDataStop();
  KFileDestroy();
  PlatSetClockSource(nullptr);
}

void SpriteRoot::Put(const std::string& gamePath, const Bytes& bytes) const {
  std::string host = gamePath;
  // Turns the game path's separators into host ones, so its folders become real directories.
  for (char& c : host)
    if (c == '\\') c = '/';
  const std::filesystem::path p = std::filesystem::path(Path()) / host;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void SpriteRoot::Advance(u32 ms) { gNow += ms; }

}  // namespace spritetest
