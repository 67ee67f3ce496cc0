// The client session the client's message fuzz targets start from: the sample
// kit opened in the run's folder with its tables and strings (closed before
// the leak check at exit), then per input a fresh client holding act 1, the
// room past its town's corner and the player "Hero" (id 1) at that room's
// middle.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Support.h"
#include "Platform/PlatTime.h"
#include "Tessel/KBytes.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/Msg.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/UNIT/Player.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/DrlgRoom.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "WorldGrid.h"
#include "fuzz/FuzzRoot.h"
#include "media/VqCMPTileCache.h"

inline void FuzzClientDispatch(std::vector<u8> m) { DispatchServerMessages(m.data(), static_cast<i32>(m.size())); }

// From LLVMFuzzerInitialize; aborts without the sample data.
inline void FuzzClientKitOpen(const char* program) {
  // The kit enters its folder; the run's own folders are named from the start one.
  FuzzDataHostScope host;
  static ArchiveRecord* patch = nullptr;
  const std::string dir = FuzzRoot() + "/s";
  std::string why;
  if (!vqworld::GridOpenKit(VQ_DATA_SOURCE_DIR, dir, &why)) {
    std::fprintf(stderr, "%s: no sample data: %s\n", program, why.c_str());
    std::abort();
  }
  patch = ArchiveOpen("patch_vq.yaq", 0, nullptr, 5000);
  StringTableForgetLanguage();
  if (!StringTableLoad("ENG", 0)) std::abort();
  DataTablesSetBinOnly(0);
  DataTablesLoadAll(nullptr, 0, 0);
  PlatTestClockEnable(true);
  // What the run keeps open is closed before the leak check at exit.
  std::atexit([] {
    DataTablesFreeAll();
    while (StringTableIsLoaded()) StringTableUnload();
    if (patch) ArchiveClose(patch);
    VqCMPTileProjectFreeAll();
    vqworld::GridCloseArchives();
  });
}

// A fresh client with the act, the room and the player "Hero" appeared (not
// yet the controlled unit); the room, with its middle in x and y.
inline GameRoom* FuzzClientSessionStart(u32 (*send)(const u8*, u32), u16* x, u16* y) {
  ClientResetSettings();
  ClientGameInit();
  PlayerClickReset();
  ClientSetTransportSend(send);
  FuzzClientDispatch({0x03, 0, 7, 0, 0, 0, 1, 0, 0, 0, 0, 0});
  FuzzCheck(ClientGetCurrentAct() != nullptr);
  // The room past the town's corner row and column, where the act's layout put the town.
  const DrlgRect town = DrlgLevelGetRect(DrlgGetLevel(ActGetDrlg(ClientGetCurrentAct()), 1));
  const i32 tx = town.nX + 8, ty = town.nY + 8;
  FuzzClientDispatch(
      {0x07, static_cast<u8>(tx), static_cast<u8>(tx >> 8), static_cast<u8>(ty), static_cast<u8>(ty >> 8), 1});
  GameRoom* room = ActGetFirstRoom(ClientGetCurrentAct());
  FuzzCheck(room != nullptr);
  DungeonRect r{};
  DungeonGetRoomGameRect(room, &r);
  *x = static_cast<u16>((r.nLeft + r.nRight) / 2);
  *y = static_cast<u16>((r.nTop + r.nBottom) / 2);
  std::vector<u8> appear(26, 0);
  appear[0] = 0x59;
  appear[1] = 1;
  std::memcpy(appear.data() + 6, "Hero", 4);
  KStore16(appear.data() + 22, *x);
  KStore16(appear.data() + 24, *y);
  FuzzClientDispatch(appear);
  return room;
}

// Kit monsters of classes 690, 691, ... appearing (0xAC) east of (x, y), one
// square apart, with full life.
inline void FuzzClientAddMonsters(const u32* ids, u32 count, u16 x, u16 y) {
  for (u32 i = 0; i < count; ++i) {
    std::vector<u8> m(13, 0);
    m[0] = 0xAC;
    KStore32(m.data() + 1, ids[i]);
    KStore16(m.data() + 5, static_cast<u16>(690 + i));
    KStore16(m.data() + 7, static_cast<u16>(x + 3 + i));
    KStore16(m.data() + 9, y);
    m[11] = 128;
    m[12] = 13;
    FuzzClientDispatch(m);
  }
}
