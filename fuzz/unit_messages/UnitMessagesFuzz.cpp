// Bytes as the server's unit messages into a client session that holds an act,
// its entry room, a controlled player, a monster and another player, with game
// steps between: nothing halts or leaks, and every unit of the act stays in a
// room of that act.
//
// Input: records of a control byte (bits 0-4 pick the message id among the
// unit messages, bit 5: a game step after it), a length byte and that many
// bytes after the id (fewer when the input ends).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "Platform/PlatTime.h"
#include "Tessel/KBytes.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/Msg.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/Player.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "fuzz/ClientFuzzSession.h"

namespace {

constexpr u8 kIds[] = {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x15, 0x16, 0x18, 0x4C, 0x4D, 0x59, 0x67,
                       0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x73, 0x95, 0x96, 0x98, 0xAC, 0x51, 0x2C, 0xA4};

u32 Drop(const u8*, u32 length) { return length; }

void Dispatch(std::vector<u8> m) { FuzzClientDispatch(std::move(m)); }

const WorldAct* gAct = nullptr;
void InAct(Unit* unit) {
  GameRoom* room = UnitGetRoom(unit);
  if (!room) return;
  bool found = false;
  for (const GameRoom* r = ActGetFirstRoom(gAct); r && !found; r = r->ptNextInAct) found = r == room;
  FuzzCheck(found);
}

void CheckRooms() {
  gAct = ClientGetCurrentAct();
  if (!gAct) return;
  ClientForEachPlayerUnit(InAct);
  ClientForEachMonsterUnit(InAct);
  ClientForEachObjectUnit(InAct);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzClientKitOpen("unit_messages");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  u16 x = 0, y = 0;
  GameRoom* room = FuzzClientSessionStart(Drop, &x, &y);
  std::vector<u8> other(26, 0);
  other[0] = 0x59;
  other[1] = 2;
  std::memcpy(other.data() + 6, "Hero", 4);
  KStore16(other.data() + 22, static_cast<u16>(x + 3));
  KStore16(other.data() + 24, y);
  Dispatch(other);
  Dispatch({0x0B, UNIT_PLAYER, 1, 0, 0, 0});
  if (Unit* p = FindClientUnit(1, UNIT_PLAYER)) SetPlayerUnit(p);
  // Monster 50, made as the monster creation would (that creation comes later).
  Unit* monster = UnitAlloc(nullptr, UNIT_MONSTER, __FILE__, __LINE__);
  monster->eType = UNIT_MONSTER;
  monster->dwUnitId = 50;
  StatsAllocUnitList(monster, 0, nullptr, nullptr, __FILE__, __LINE__);
  PathCreate(nullptr, room, x - 3, y - 3, monster, 1);
  monster->dwFlags |= UNIT_FLAG_SELECTABLE;
  monster->dwMode = MONMODE_NEUTRAL;
  FuzzCheck(ClientUnitTableInsert(monster) == 1);

  for (size_t at = 0; at + 2 <= size;) {
    const u8 control = data[at];
    const size_t n = std::min<size_t>(data[at + 1], size - at - 2);
    std::vector<u8> m(1 + n);
    m[0] = kIds[(control & 0x1F) % sizeof(kIds)];
    std::copy(data + at + 2, data + at + 2 + n, m.begin() + 1);
    at += 2 + n;
    DispatchServerMessages(m.data(), static_cast<i32>(m.size()));
    if (control & 0x20) {
      PlatTestClockAdvanceTo(PlatTestClockNow() + 40);
      ClientGameFrame();
      PlayerClickFrameReset();
    }
    CheckRooms();
  }
  ClientGameFrame();
  CheckRooms();
  ClientSetTransportSend(nullptr);
  ClientShutdown();
  return 0;
}
