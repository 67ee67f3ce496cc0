// A player's dealings with other players, the mercenary stand-ins, and the
// per-player NPC introduction records. Until the trade screen and the
// mercenaries are built those are stand-ins: they do nothing and answer 0.
// The introduction record is real.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct Inventory;

// ---- NPC dealings ----
// stand-ins until the mercenary service.
void SUnitNpcHire(KGAMEDATA* game, Unit* player, u32 npcId, u32 mercenaryNumber);
void SUnitNpcResurrectMercenary(KGAMEDATA* game, Unit* player, u32 npcId);
void CubeClose(KGAMEDATA* game, Unit* player, Unit* unit);
void PlayerClearNpcIntroduction(KGAMEDATA* game, Unit* player, i32 monsterClass);

// Two 64-bit flag sets: the NPCs that introduced themselves and those that
// greeted. From the global pool.
struct NpcIntroRecord {
  u8 abIntroduced[8];
  u8 abGreeted[8];
};
NpcIntroRecord* NpcIntroAlloc();
void NpcIntroFree(NpcIntroRecord* record);  // null is ignored
// Copies of a flag set, 8 bytes.
void NpcIntroGetIntroduced(const NpcIntroRecord* record, u8* out);
void NpcIntroGetGreeted(const NpcIntroRecord* record, u8* out);
void NpcIntroSetIntroduced(NpcIntroRecord* record, const u8* in);
void NpcIntroSetGreeted(NpcIntroRecord* record, const u8* in);
// The bit of an NPC class in the introduction set (0 for classes not listed).
i32 PlrIntroGetBit(i32 monsterClass);
BOOL PlrIntroRecordTest(const NpcIntroRecord* record, i32 monsterClass);
void PlrIntroRecordSet(NpcIntroRecord* record, i32 monsterClass);

// ---- trade ----
void PlrTradeRequest(KGAMEDATA* game, Unit* player, Unit* other);
void PlrTradeOnAction(KGAMEDATA* game, Unit* player, i32 action, i32 value);
BOOL PlrTradeIsInteractingWithPlayer(KGAMEDATA* game, Unit* unit, i32 one);
void PlrTradeOnItemPlaced(KGAMEDATA* game, Unit* player, Unit* item);
void PlrTradeOnItemTaken(KGAMEDATA* game, Unit* player, Unit* item);
BOOL PlayerTradeCheckItemAction(KGAMEDATA* game, Unit* player, Unit* item);
void PlayerTradeEnd(KGAMEDATA* game, Unit* player);
u32 PlayerGetTradeSnapshot(Unit* player, u8* buffer, u32 room);
// The 40-byte notice 0x5A of the kind to the player's client, with a name of
// up to 15 characters when one is given.
void PlrTradeSendNotice(Unit* player, u8 kind, const char* name);
