// A player's dealings with a town NPC: the actions asked of it, the vendor's
// shared stock and each player's gamble stock, how they are filled and
// refilled, and what the player buys, sells and has done there. Every answer
// of a transaction is message 0x2A.
#pragma once

#include "Platform/PlatTypes.h"
#include "VqGame/PLAYER/PlrHire.h"

struct KGAMEDATA;
struct Unit;
struct SeedRecord;
struct Inventory;
struct NpcProxy;
struct ClientRecord;

// The results of message 0x2A.
enum : u8 {
  NPC_RESULT_BOUGHT = 0,
  NPC_RESULT_SOLD = 1,
  NPC_RESULT_REPAIRED = 2,
  NPC_RESULT_IDENTIFIED = 3,
  NPC_RESULT_HIRED = 5,
  NPC_RESULT_NO_ITEM = 7,
  NPC_RESULT_REFUSED = 9,
  NPC_RESULT_NO_ROOM = 10,
  NPC_RESULT_NOT_YOURS = 11,
  NPC_RESULT_NO_GOLD = 12,
};
// Its kinds.
enum : u8 {
  NPC_KIND_NONE = 0,
  NPC_KIND_SOLD = 3,
  NPC_KIND_NEW_ITEM = 4,
  NPC_KIND_STACK = 5,
};
// Where a bought item comes from (the buffer word of 0x32).
enum : u32 { NPC_BUFFER_STORE = 0, NPC_BUFFER_GAMBLE = 2 };
// Items a store fill may fail to make before it stops.
inline constexpr i32 NPC_FILL_FAILURES = 32;
// Items tried for one gamble stock.
inline constexpr i32 NPC_GAMBLE_ITEMS = 14;

// ---- store rules ----
// The store's item level: in difficulty 0 capped by the NPC's act (12, 20,
// 28, 36, 45 for acts 0 to 4), else the level itself.
i32 NpcCapStoreLevel(KGAMEDATA* game, Unit* npc, i32 level);
// One step of the store seed: 1 (low), 2 (normal) or 3 (superior).
i32 NpcRollStoreQuality(SeedRecord* seed, i32 itemLevel);
// Whether the vendor keeps the item in its store when bought.
BOOL NpcIsPermanentStoreItem(KGAMEDATA* game, Unit* npc, Unit* item);
// Whether a store item may be shown to the player: in the store when it is
// identified; while gambling a withdrawn item always, another one only from
// the player's own gamble stock.
BOOL NpcCanSeeStoreItem(KGAMEDATA* game, Unit* player, Unit* npc, Unit* item, i32 withdrawn);

// A low-quality item named "Cracked" (in any case).
BOOL NpcIsCrackedItem(Unit* item);
// A unique item whose row allows one to be carried ("carry1").
BOOL NpcItemIsCarryOneUnique(Unit* item);

// ---- actions and stores ----
// Message 0x38's action at the NPC of that id; nothing is sent back unless
// an action says so.
void NpcOnActionRequest(KGAMEDATA* game, Unit* player, u32 action, u32 npcId, u32 argument);
void NpcOpenStore(KGAMEDATA* game, Unit* player, Unit* npc, BOOL soleCustomer, BOOL gamble);
void NpcPrepareStore(KGAMEDATA* game, Unit* player, Unit* npc, BOOL gamble);
void NpcFillStore(KGAMEDATA* game, Unit* player, Unit* npc, NpcProxy* proxy);
void NpcFillGambleStore(KGAMEDATA* game, Unit* player, NpcProxy* proxy);
// One item of the code in the NPC's grid, marked as store stock; null when
// it could not be made or placed (then it waits in the pending list).
Unit* NpcCreateStoreItem(KGAMEDATA* game, Unit* npc, u32 code, BOOL announce, i32 quality, i32 itemLevel,
                         i32 playerLevel);
void NpcAnnounceStoreItems(Unit* npc, Inventory* inventory);
void NpcMarkStoreItem(KGAMEDATA* game, Unit* item, Unit* npc, BOOL announce);
// The row code the gamble upgrade gives (expansion games only).
u32 NpcGambleUpgradeCode(KGAMEDATA* game, u32 code, i32 level);
// A player starts talking to the NPC: healing NPCs heal.
void NpcOnInteractStart(Unit* player, Unit* npc);
// The player leaves the NPC: no interaction target, out of its talking list.
void NpcEndInteraction(Unit* player, Unit* npc);
// Five template picks from the store seed; always 0.
BOOL NpcCheckPendingItem(KGAMEDATA* game, Unit* npc, i32 level, Unit* item);

// ---- transactions ----
// Carried gold first, then the stash; 0 and nothing taken when both together
// fall short.
BOOL NpcTakeGold(KGAMEDATA* game, Unit* player, i64 amount);
void NpcRepairItem(KGAMEDATA* game, Unit* item, Unit* player);
void NpcOnBuyRequest(KGAMEDATA* game, Unit* player, u32 npcId, u32 itemId, u32 buffer, BOOL fill);
BOOL NpcBuyItem(KGAMEDATA* game, Unit* player, Unit* npc, u32 itemId, u32 buffer, BOOL fill);
// A stack of the player's that can take the item and is not full, with the
// room left in it.
Unit* NpcFindPartialStack(KGAMEDATA* game, Unit* player, Unit* item, i32* room);
void NpcAfterSale(KGAMEDATA* game, Unit* npc, Unit* item, Unit* player, u32 buffer);
void NpcRemoveStoreItem(KGAMEDATA* game, Unit* npc, Unit* item, BOOL announce);
void NpcRemovePlayerStoreItem(KGAMEDATA* game, Unit* item, Unit* npc, BOOL announce);
void NpcOnSellRequest(KGAMEDATA* game, Unit* player, u32 npcId, u32 itemId, u32 mode);
void NpcOnRepairRequest(KGAMEDATA* game, Unit* player, u32 npcId, u32 itemId, BOOL all);
void NpcOnIdentifyAllRequest(KGAMEDATA* game, Unit* player, u32 npcId);
// The id of the item the player bought last (-1 none); freed with the game's
// NPC records.
u32 NpcGetLastBoughtItem(KGAMEDATA* game, Unit* player);
void NpcFreeLastBought(KGAMEDATA* game);
void NpcOnIdentifyBoughtItem(KGAMEDATA* game, Unit* player, u32 itemId);
void NpcHealPlayer(Unit* player, Unit* npc);
BOOL NpcHealPet(Unit* pet);
// Every curse state's stat list off the unit; whether any was.
BOOL NpcRemoveCurses(Unit* unit);
