// The per-class NPC records of a game: a vendor's goods outlive the NPC unit
// that stands for the class, so they are kept by class, with the server-wide
// vendor stock lists built once from the item table.
#pragma once

#include "Platform/PlatTypes.h"
#include "VqCommon/RANDOM/Seed.h"

struct KGAMEDATA;
struct Unit;
struct Inventory;
struct NpcRecord;

inline constexpr u32 NPC_PROXY_ENTRIES = 64;
inline constexpr u32 VENDOR_SLOTS = 17;
inline constexpr u32 NPC_RESTOCK_MS = 240000;

// One stock record of a vendor slot.
struct VendorStockRecord {
  u8 nMin;
  u8 nMax;
  u8 nMagicMin;
  u8 nMagicMax;
  u32 dwCode;
  u8 nMagicLvl;
};

// The per-player store (and the player's dealing state) of an NPC class.
struct NpcPlayerStore {
  Inventory* pStore;  // null until the player gambles there
  u32 dwPlayerId;
  u8 bGambling;
  NpcPlayerStore* pNext;
};

struct NpcProxyQueued {
  Unit* pUnit;
  u32 dwValue;
  u32 bPending;
  u32 nKind;  // 1: an item the NPC took
  NpcProxyQueued* pNext;
};

struct NpcProxyVisitor {
  u32 dwPlayerId;
  NpcProxyVisitor* pNext;
};

struct NpcProxy {
  u32 nClassId;  // 0: not taken
  Inventory* pStore;
  NpcPlayerStore* pPlayerStores;
  u32 bPerPlayerStores;
  void* pExtra;
  NpcProxyQueued* pQueue;
  NpcProxyVisitor* pVisitors;
  u32 nActive;
  u8 bStockBuilt;
  u8 bCleared;
  u8 nNpcAct;
  u8 bVendor;
  u8 bFlagB;
  u8 bFlagC;
  u8 bExtra;
  u8 bRestockPending;
  u32 nRestockTick;
  VendorStockRecord* pStock;
  u32 nStock;
  u32* pStockCodes;
  u32 nStockCodes;
  u32 nNpcUnitId;
  // The dealings' own fields.
  void* pHireList;
  u8 bHireListBuilt;
  u32 bStoreOpened;
};

struct NpcProxyTable {
  u32 nEntries;
  NpcProxy* pEntries;  // NPC_PROXY_ENTRIES
  SeedRecord tSeed;
  u32 nClasses;
  void* pLastBought;  // the dealings' last bought item of each player
};

// The vendor slot of a monster class, -1 for none.
i32 NpcVendorSlot(i32 classId);
// The town level of an act (0..4), -1 outside.
i32 NpcTownLevel(i32 act);
// A server-wide slot's lists (null before they are built or above slot 16).
const VendorStockRecord* VendorStockGet(i32 slot, u32* count, const u32** codes, u32* codeCount);

void VendorStockBuildAll();
void VendorStockFreeAll();

void NpcProxyTableCreate(KGAMEDATA* game);
void NpcProxyTableFree(KGAMEDATA* game);
NpcProxyTable* NpcProxyGetTable(KGAMEDATA* game);

NpcProxy* NpcProxyFind(KGAMEDATA* game, i32 classId, i32* index);
NpcProxy* NpcProxyFindForUnit(KGAMEDATA* game, Unit* npc, i32* index);
Inventory* NpcProxyGetStore(KGAMEDATA* game, i32 classId);
Inventory* NpcProxyGetPlayerStore(KGAMEDATA* game, i32 classId, Unit* player);
SeedRecord* NpcProxyGetSeed(KGAMEDATA* game);
// The player's node at the entry, made on demand when create is set.
NpcPlayerStore* NpcProxyGetPlayerNode(KGAMEDATA* game, NpcProxy* entry, Unit* player, BOOL create);

// Links a newly made NPC unit to its class's entry: the shared store is its
// inventory. False when the class has no entry.
BOOL NpcProxyLinkUnit(KGAMEDATA* game, Unit* npc);
// Whether the monster's inventory is its class's store (not the unit's to free).
BOOL NpcProxyOwnsInventory(KGAMEDATA* game, Unit* npc);

void NpcProxyReleaseStores(KGAMEDATA* game, NpcProxy* entry);
void NpcProxyResetStore(KGAMEDATA* game, NpcProxy* entry, Unit* npc);
void NpcProxyAddVisitor(NpcProxy* entry, Unit* player);
void NpcProxyQueueItem(KGAMEDATA* game, Unit* npc, Unit* item, u32 value);
void NpcProxyQueueForAllVendors(KGAMEDATA* game, Unit* unit);

// Drops the player's own store and visitor entry of the class's NPC.
void NpcProxyEndPlayer(KGAMEDATA* game, i32 classId, Unit* player);
void NpcProxyDropPlayerStore(KGAMEDATA* game, i32 classId, Unit* player);
void NpcProxySendStores(KGAMEDATA* game, i32 classId, Unit* player);

void NpcProxyTownLeft(KGAMEDATA* game, Unit* player, i32 oldLevel, i32 newLevel);
void NpcProxyPlayerLeftGame(KGAMEDATA* game, Unit* player);
// The restock of one act's vendors.
void NpcProxyRestockAct(KGAMEDATA* game, i32 act, BOOL townEmpty);

const NpcRecord* MonsterGetNpcRecord(Unit* unit);
