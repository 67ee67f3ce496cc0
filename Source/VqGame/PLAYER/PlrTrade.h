// A player's dealings with NPCs and with other players, and the per-player NPC
// introduction records. Until the dealings and the trade screen are built the
// dealings are stand-ins: they do nothing and answer 0. The introduction
// record is real.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct Inventory;

// ---- NPC dealings ----
i32 SUnitNpcBuy(KGAMEDATA* game, Unit* player, u32 npcId, u32 itemId, u32 buyBits, u32 buyWord, u32 cost,
                BOOL buyFlag);
i32 SUnitNpcSell(KGAMEDATA* game, Unit* player, u32 npcId, u32 itemId, u32 itemMode, u32 value);
void SUnitNpcIdentifyAll(KGAMEDATA* game, Unit* player, u32 npcId);
void SUnitNpcRepair(KGAMEDATA* game, Unit* player, u32 npcId, u32 itemId, u16 word, u32 repairWord);
void SUnitNpcHire(KGAMEDATA* game, Unit* player, u32 npcId, u32 mercenaryNumber);
void SUnitNpcIdentifyItem(KGAMEDATA* game, Unit* player, u32 itemId);
void SUnitNpcMenuAction(KGAMEDATA* game, Unit* player, u32 action, u32 npcId, u32 argument);
void SUnitNpcResurrectMercenary(KGAMEDATA* game, Unit* player, u32 npcId);
void NpcEndTrade(KGAMEDATA* game, Unit* player, Unit* unit);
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

// ---- trade ----
void PlrTradeRequest(KGAMEDATA* game, Unit* player, Unit* other);
void PlrTradeOnAction(KGAMEDATA* game, Unit* player, i32 action, i32 value);
BOOL PlrTradeIsInteractingWithPlayer(KGAMEDATA* game, Unit* unit, i32 one);
void PlrTradeOnItemPlaced(KGAMEDATA* game, Unit* player, Unit* item);
void PlrTradeOnItemTaken(KGAMEDATA* game, Unit* player, Unit* item);
BOOL PlayerTradeCheckItemAction(KGAMEDATA* game, Unit* player, Unit* item);
void PlayerTradeEnd(KGAMEDATA* game, Unit* player);
u32 PlayerGetTradeSnapshot(Unit* player, u8* buffer, u32 room);
