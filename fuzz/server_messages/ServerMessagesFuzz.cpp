// Server bytes into the client: each input starts a game over the sample
// data with act 0 built, its entry room active, a controlled player standing
// in it and a few other units known; then the input's records go to the game
// queue's dispatcher or to the system queue's handler, with the units'
// updates (which replay their queued messages) between them. Nothing halts
// or leaks, the controlled unit is always one the tables hold, and the game
// is shut down whole after each input.
//
// Input: records of a control byte (bit 0: system queue, bit 1: the units'
// update after it), a 16-bit length n (at most 512, as the receive step's
// buffers) and n bytes (at most what is left).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "DataHost.h"
#include "Platform/PlatTime.h"
#include "Tessel/KBytes.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/Msg.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/DrlgRoom.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/UNITS/Units.h"
#include "fuzz/FuzzSampleHost.h"
#include "kit/Kit.h"
#include "media/VqCMPTileCache.h"

namespace {

u32 Taken(const u8*, u32 length) { return length; }

void Game(const std::vector<u8>& m) { DispatchServerMessages(m.data(), static_cast<i32>(m.size())); }

// The game every input starts from.
void StartGame() {
  ClientResetSettings();
  std::snprintf(ClientGetSettings().userName, CLIENT_NAME_SIZE, "Fuzz");
  ClientGameInit();
  Game({0x01, 0, 0, 0, 0, 0, 1, 0});
  Game({0x03, 0, 7, 0, 0, 0, 1, 0, 0, 0, 0, 0});
  FuzzCheck(ClientGetCurrentAct() != nullptr);
  // The room past the town's corner row and column, where the act's layout put the town.
  const DrlgRect town = DrlgLevelGetRect(DrlgGetLevel(ActGetDrlg(ClientGetCurrentAct()), 1));
  const i32 tx = town.nX + 8, ty = town.nY + 8;
  Game({0x07, static_cast<u8>(tx), static_cast<u8>(tx >> 8), static_cast<u8>(ty), static_cast<u8>(ty >> 8), 1});
  GameRoom* room = ClientGetCurrentAct() ? ActGetFirstRoom(ClientGetCurrentAct()) : nullptr;
  FuzzCheck(room != nullptr);
  DungeonRect r{};
  DungeonGetRoomGameRect(room, &r);
  std::vector<u8> appear(26, 0);
  appear[0] = 0x59;
  appear[1] = 1;
  appear[6] = 'F';
  KStore16(appear.data() + 22, static_cast<u16>(r.nLeft + 2));
  KStore16(appear.data() + 24, static_cast<u16>(r.nTop + 2));
  Game(appear);
  Game({0x0B, 0, 1, 0, 0, 0});
  FuzzCheck(GetPlayerUnit() != nullptr);
  // An object and an item in the room, a missile without a position.
  std::vector<u8> object(11, 0);
  object[0] = 0x09;
  object[1] = UNIT_OBJECT;
  object[2] = 2;
  KStore16(object.data() + 7, static_cast<u16>(r.nLeft + 3));
  KStore16(object.data() + 9, static_cast<u16>(r.nTop + 3));
  Game(object);
  object[1] = UNIT_ITEM;
  object[2] = 3;
  Game(object);
  Game({0x09, UNIT_MISSILE, 4, 0, 0, 0, 0, 0, 0, 0, 0});
  // A monster as the monster creation will make one: known, without a position.
  Unit* monster = UnitAlloc(nullptr, UNIT_MONSTER, __FILE__, __LINE__);
  monster->eType = UNIT_MONSTER;
  monster->dwUnitId = 5;
  FuzzCheck(ClientUnitTableInsert(monster) == 1);
  Game({0x04});
  FuzzCheck(ClientIsStarted() != 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzDataHostScope host;
  FuzzStartSampleHost("server_messages");
  PlatTestClockEnable(true);
  ClientSetTransportSend(Taken);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192) return 0;
  StartGame();
  for (size_t at = 0; at + 3 <= size;) {
    const u8 control = data[at];
    const size_t n = std::min<size_t>(std::min<size_t>(KLoad16(data + at + 1), 512), size - at - 3);
    const u8* m = data + at + 3;
    if (control & 1)
      ClientHandleSystemMessage(m, static_cast<i32>(n));
    else
      DispatchServerMessages(m, static_cast<i32>(n));
    if (control & 2) ClientUnitsUpdateAll();
    // The controlled unit is one the tables hold.
    if (Unit* control = GetPlayerUnit()) FuzzCheck(FindClientUnit(control->dwUnitId, control->eType) == control);
    at += 3 + n;
  }
  ClientShutdown();
  // The act's tile files are loaded again by the next input's act.
  VqCMPTileProjectFreeAll();
  return 0;
}
