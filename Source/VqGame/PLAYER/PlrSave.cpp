#include "VqGame/PLAYER/PlrSave.h"

#include <atomic>
#include <cstdio>
#include <mutex>

#include "Corbel/Src/FileSystem.h"
#include "Platform/PlatError.h"
#include "Platform/PlatFile.h"
#include "Platform/PlatPath.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/PLAYER/PlrSave2.h"

namespace {

std::atomic<u32> gSaveSwitch{1};
std::mutex gFolderLock;
std::string gFolder;  // a host folder ending in '/', or empty

}  // namespace

u32 PlrSaveSaveCharacter(KGAMEDATA*, Unit* player, const char*, u32) { return player ? 1 : 0; }

void PlrSaveSetSaveSwitch(BOOL on) { gSaveSwitch.store(on ? 1 : 0); }
BOOL PlrSaveGetSaveSwitch() { return gSaveSwitch.load() ? 1 : 0; }

void PlrSaveSetFolder(const std::string& hostFolder) {
  std::lock_guard<std::mutex> lock(gFolderLock);
  gFolder = hostFolder;
  if (!gFolder.empty() && gFolder.back() != '/') gFolder += '/';
}

std::string PlrSaveFilePath(const char* name) {
  {
    std::lock_guard<std::mutex> lock(gFolderLock);
    if (!gFolder.empty()) return gFolder + name + ".vqs";
  }
  char folder[260];
  if (!SysGetSavePath(folder, sizeof(folder))) return {};
  char game[300];
  std::snprintf(game, sizeof(game), "%s%s.vqs", folder, name);
  return PlatPathToHost(game);
}

BOOL PlrSaveWriteFile(const char* name, const u8* image, u32 size) {
  const std::string path = PlrSaveFilePath(name);
  if (path.empty()) {
    SrvLog(9, "Unable to open player save file %s", name);
    return 0;
  }
  if (!PlatFileWriteAtomic(path.c_str(), image, size)) {
    // The old file stays as it was: only the temporary file was written.
    SrvLog(9, "Unable to write player save file %s (error %u)", path.c_str(), PlatGetLastError());
    return 0;
  }
  return 1;
}

u32 PlrSaveReadFile(const char* name, u8* buffer, u32 capacity) {
  const std::string path = PlrSaveFilePath(name);
  if (path.empty()) return 0;
  PlatFile* f = PlatFileOpen(path.c_str(), PLAT_FILE_READ);
  if (!f) return 0;
  if (capacity > SAVE_IMAGE_MAX) capacity = SAVE_IMAGE_MAX;
  u32 total = 0;
  for (;;) {
    u32 got = 0;
    if (!PlatFileRead(f, buffer + total, capacity - total, &got) || got == 0) break;
    total += got;
    if (total == capacity) break;
  }
  PlatFileClose(f);
  return total;
}
