#include "VqGame/PLAYER/PlrTrade.h"

#include <cstring>

#include "Corbel/Src/BitBuffer.h"
#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqGame/GAME/SCmdPlayers.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitTarget.h"

// stand-in (mercenary service).
void SUnitNpcHire(KGAMEDATA*, Unit*, u32, u32) {}
void SUnitNpcResurrectMercenary(KGAMEDATA*, Unit*, u32) {}
void CubeClose(KGAMEDATA*, Unit*, Unit*) {}
void PlayerClearNpcIntroduction(KGAMEDATA*, Unit*, i32) {}

NpcIntroRecord* NpcIntroAlloc() {
  return static_cast<NpcIntroRecord*>(MEM_POOL_ALLOC_ZERO(nullptr, sizeof(NpcIntroRecord)));
}
void NpcIntroFree(NpcIntroRecord* record) {
  if (record) MEM_POOL_FREE(nullptr, record);
}

namespace {
NpcIntroRecord* Need(NpcIntroRecord* r) {
  if (!r) ERROR_HALT(__LINE__);
  return r;
}
const NpcIntroRecord* Need(const NpcIntroRecord* r) {
  if (!r) ERROR_HALT(__LINE__);
  return r;
}
}  // namespace

void NpcIntroGetIntroduced(const NpcIntroRecord* r, u8* out) { std::memcpy(out, Need(r)->abIntroduced, 8); }
void NpcIntroGetGreeted(const NpcIntroRecord* r, u8* out) { std::memcpy(out, Need(r)->abGreeted, 8); }
void NpcIntroSetIntroduced(NpcIntroRecord* r, const u8* in) { std::memcpy(Need(r)->abIntroduced, in, 8); }
void NpcIntroSetGreeted(NpcIntroRecord* r, const u8* in) { std::memcpy(Need(r)->abGreeted, in, 8); }

namespace {
// {monster class, bit}; the first row stands for every class not listed.
constexpr i32 kIntroTable[35][2] = {
    {-1, 0},   {147, 1},  {148, 2},  {150, 3},  {155, 4},  {154, 5},  {265, 6},  {175, 7},  {176, 8},
    {177, 9},  {178, 10}, {202, 11}, {200, 12}, {210, 13}, {201, 14}, {198, 15}, {199, 16}, {244, 17},
    {245, 18}, {246, 19}, {251, 20}, {252, 21}, {253, 22}, {254, 23}, {255, 24}, {256, 25}, {257, 26},
    {264, 27}, {297, 28}, {511, 29}, {512, 30}, {513, 31}, {514, 32}, {515, 33}, {520, 34},
};
}  // namespace

i32 PlrIntroGetBit(i32 monsterClass) {
  for (const auto& row : kIntroTable)
    if (row[0] == monsterClass) return row[1];
  return 0;
}

BOOL PlrIntroRecordTest(const NpcIntroRecord* record, i32 monsterClass) {
  return BitArrayTest(Need(record)->abIntroduced, static_cast<u32>(PlrIntroGetBit(monsterClass))) ? 1 : 0;
}

void PlrIntroRecordSet(NpcIntroRecord* record, i32 monsterClass) {
  BitArraySet(Need(record)->abIntroduced, static_cast<u32>(PlrIntroGetBit(monsterClass)));
}

// stand-in (trade).
void PlrTradeRequest(KGAMEDATA*, Unit*, Unit*) {}
void PlrTradeOnAction(KGAMEDATA*, Unit*, i32, i32) {}
BOOL PlrTradeIsInteractingWithPlayer(KGAMEDATA* game, Unit* unit, i32) {
  u32 type = 0, id = 0;
  if (!game || !unit || !SUnitGetInteractTarget(unit, &type, &id) || type != UNIT_PLAYER) return 0;
  return SUnitFindUnit(game, UNIT_PLAYER, id) ? 1 : 0;
}
void PlrTradeOnItemPlaced(KGAMEDATA*, Unit*, Unit*) {}
void PlrTradeOnItemTaken(KGAMEDATA*, Unit*, Unit*) {}
// No trade runs yet, so no item of one needs protecting: every action may go.
BOOL PlayerTradeCheckItemAction(KGAMEDATA*, Unit*, Unit*) { return 1; }
void PlayerTradeEnd(KGAMEDATA*, Unit*) {}
u32 PlayerGetTradeSnapshot(Unit*, u8*, u32) { return 0; }

void PlrTradeSendNotice(Unit* player, u8 kind, const char* name) {
  ClientRecord* client = SUnitGetClient(player);
  if (!client) return;
  u8 notice[40] = {};
  notice[0] = 0x5A;
  notice[1] = kind;
  if (name) std::strncpy(reinterpret_cast<char*>(notice + 8), name, 15);
  SCmdSendNotice(client, notice);
}
