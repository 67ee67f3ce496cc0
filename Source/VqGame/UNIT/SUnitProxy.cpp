/*
 * Gives a game one entry per NPC monster class, up to a fixed number, holding its shop inventory,
 * the stores of single players, its visitors and the items queued for it. VendorStockBuildAll
 * first fills stock lists shared by all games from the item table; NpcProxyTableCreate copies them
 * into the game's own pool, so vendors get stock only if it runs second. NpcProxyLinkUnit lends
 * the store to a live NPC, while the entry goes on owning it. When players leave a town,
 * NpcProxyRestockAct resets vendor stores or marks them for a restock. NpcProxyTableFree returns
 * everything to the game's pool.
 */
#include "VqGame/Ai/AiNpc.h"
#include "VqGame/UNIT/SUnitProxy.h"

#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Hireling.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/ITEMS/InvMode.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/OBJECTS/Objects.h"
#include "VqGame/PLAYER/PlrNpc.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/UNIT/SUnit.h"

namespace {

struct SlotOfClass {
  i32 nClass;
  i32 nSlot;
};
// Maps a monster class to its column in the item table's store data. Classes 512 and 514 share
// slot 16, and slot 11 has no class. Slots must stay below VENDOR_SLOTS, or BuildSlot halts.
constexpr SlotOfClass kVendorSlots[] = {
    {148, 0},  {147, 1},  {154, 2},  {178, 3},  {202, 4},  {177, 5},  {253, 6},  {254, 7},  {255, 8},
    {199, 9},  {252, 10}, {257, 12}, {405, 13}, {513, 14}, {511, 15}, {512, 16}, {514, 16},
};

struct NpcSetting {
  i32 nClass;
  u8 bVendor;
  u8 nAct;
  u8 bExtra;
};
// Acts count from 0, as in kTownLevels. An NPC class missing here still gets an entry, with act 0
// and no vendor flag.
constexpr NpcSetting kSettings[] = {
    {148, 1, 0, 1}, {146, 0, 0, 0}, {154, 1, 0, 0}, {150, 0, 0, 0}, {147, 1, 0, 0}, {155, 0, 0, 0},
    {266, 0, 0, 0}, {175, 0, 1, 0}, {176, 0, 1, 0}, {177, 1, 1, 1}, {178, 1, 1, 0}, {202, 1, 1, 0},
    {200, 0, 1, 0}, {210, 0, 1, 0}, {201, 0, 1, 0}, {198, 0, 1, 0}, {199, 1, 1, 0}, {377, 0, 1, 0},
    {378, 0, 1, 0}, {265, 0, 0, 0}, {244, 0, 1, 0}, {251, 0, 2, 0}, {252, 1, 2, 0}, {253, 1, 2, 0},
    {254, 1, 2, 0}, {255, 1, 2, 1}, {264, 0, 2, 0}, {246, 0, 3, 0}, {406, 0, 3, 0}, {367, 0, 3, 0},
    {408, 0, 3, 0}, {257, 1, 3, 1}, {405, 1, 3, 1}, {297, 0, 2, 0}, {331, 0, 1, 0}, {513, 1, 4, 1},
    {512, 1, 4, 0}, {511, 1, 4, 0}, {514, 1, 4, 0}, {515, 0, 4, 0}, {521, 0, 4, 0}, {520, 0, 4, 0},
    {245, 0, 2, 0},
};
static_assert(sizeof(kSettings) / sizeof(kSettings[0]) == 43);

// Consulted only for classes that kSettings marks as vendors, as is kFlagBcClasses.
constexpr i32 kPerPlayerClasses[] = {147, 199, 254, 405, 512, 514};
constexpr i32 kFlagBcClasses[] = {147, 154, 178, 252, 253, 257, 405, 511, 512};
// The index is the act, so the order matters: level 40 is the town of act 1. NpcTownLevel and
// ActOfTown read the table in opposite directions.
constexpr i32 kTownLevels[] = {1, 40, 75, 103, 109};

template <size_t N>
bool Listed(const i32 (&list)[N], i32 v) {
  for (i32 x : list)
    if (x == v) return true;
  return false;
}

const NpcSetting* SettingOf(i32 classId) {
  for (const NpcSetting& s : kSettings)
    if (s.nClass == classId) return &s;
  return nullptr;
}

// The stock of one slot, built once and shared by all games. Each array is null when its count is
// 0.
struct VendorStockRow {
  VendorStockRecord* pStock;
  u32 nStock;
  u32* pStockCodes;
  u32 nStockCodes;
  u8 bBuilt;
};
VendorStockRow gVendorStock[VENDOR_SLOTS];

i32 gQuiverBolts = -1;
i32 gQuiverArrows = -1;
bool gQuiversLooked = false;

// Packs four characters with the first in the lowest byte: "cqv " gives 0x20767163. The array
// reference of size 5 makes the compiler reject codes that are not four characters plus the
// terminator.
constexpr u32 Code(const char (&s)[5]) {
  return static_cast<u32>(static_cast<u8>(s[0])) | static_cast<u32>(static_cast<u8>(s[1])) << 8 |
         static_cast<u32>(static_cast<u8>(s[2])) << 16 | static_cast<u32>(static_cast<u8>(s[3])) << 24;
}

bool IsNpcClass(const MonStatsRecord* row) { return row && (row->dwFlags & (1u << MONSTATS_FLAG_NPC)); }

// Columns 1 and 3 hold the upper limits for plain and magic stock. If both are 0 the vendor never
// offers the item, whatever the minimums say.
bool RowSells(const ItemsRecord* r, i32 slot) {
  return r->nSpawnable && (r->abStore[1][slot] != 0 || r->abStore[3][slot] != 0);
}

// Goes through the item table twice: the first pass counts so that both arrays can be allocated at
// their exact size, the second fills them. Both passes must apply the same tests, or the second
// would write past the end.
void BuildSlot(i32 slot) {
  if (slot < 0 || slot >= static_cast<i32>(VENDOR_SLOTS)) ERROR_HALT(__LINE__);
  VendorStockRow& row = gVendorStock[slot];
  // Reached for a slot that two classes share: the second class finds the work done.
  if (row.bBuilt) return;
  u32 records = 0, codes = 0;
  for (i32 i = 0;; ++i) {
    const ItemsRecord* r = DataTablesGetItemsRecord(i);
    if (!r) break;
    if (!RowSells(r, slot)) continue;
    (r->nPermStoreItem ? codes : records) += 1;
  }
  // Allocated without a pool, since the lists belong to no single game; VendorStockFreeAll frees
  // them the same way.
  row.pStock = records ? static_cast<VendorStockRecord*>(MEM_POOL_ALLOC_ZERO(nullptr, records * sizeof(VendorStockRecord)))
                       : nullptr;
  row.pStockCodes = codes ? static_cast<u32*>(MEM_POOL_ALLOC_ZERO(nullptr, codes * sizeof(u32))) : nullptr;
  row.nStock = row.nStockCodes = 0;
  for (i32 i = 0;; ++i) {
    const ItemsRecord* r = DataTablesGetItemsRecord(i);
    if (!r) break;
    if (!RowSells(r, slot)) continue;
    // A permanent item needs only its code. It gets no stock record, so its limits and magic level
    // are not kept.
    if (r->nPermStoreItem) {
      row.pStockCodes[row.nStockCodes++] = r->dwCode;
      continue;
    }
    VendorStockRecord& s = row.pStock[row.nStock++];
    s.nMin = r->abStore[0][slot];
    s.nMax = r->abStore[1][slot];
    s.nMagicMin = r->abStore[2][slot];
    s.nMagicMax = r->abStore[3][slot];
    s.dwCode = r->dwCode;
    s.nMagicLvl = r->abStore[4][slot];
  }
  row.bBuilt = 1;
}

// Null stands for an empty copy, so callers set their count from the result and not from the
// source. T is copied bytewise and must hold nothing that needs a copy of its own.
template <typename T>
T* Copy(const T* from, u32 n, PoolSystem* pool) {
  if (!from || !n) return nullptr;
  T* to = static_cast<T*>(MEM_POOL_ALLOC(pool, n * sizeof(T)));
  std::memcpy(to, from, n * sizeof(T));
  return to;
}

// The stored items are removed while the inventory still exists to list them; freeing it comes
// last.
void ReleaseInventory(KGAMEDATA* game, Inventory* inventory) {
  if (!inventory) return;
  SUnitRemoveStoredItems(game, inventory, nullptr);
  INVENTORYFree(inventory);
}

Inventory* FreshStore(KGAMEDATA* game, Unit* npc) {
  // With the NPC as owner the rules library links the store as its inventory.
  return INVENTORYAlloc(game->pMemPool, npc);
}

// Finds a player's node together with the pointer that leads to it, so a caller can unlink the
// node without a special case for the head. When no node matches, the link is the null pointer at
// the end of the list.
NpcPlayerStore* NodeOf(NpcProxy* entry, u32 playerId, NpcPlayerStore*** link) {
  NpcPlayerStore** at = &entry->pPlayerStores;
  for (; *at; at = &(*at)->pNext)
    if ((*at)->dwPlayerId == playerId) break;
  if (link) *link = at;
  return *at;
}

// Argument and result of CountPlayerInLevel. pSkip leaves out a player who is going but still has
// a room; null counts everyone.
struct CountInLevel {
  i32 nLevel;
  Unit* pSkip;
  i32 nCount;
};
i32 CountPlayerInLevel(KGAMEDATA*, Unit* unit, void* argument) {
  auto* c = static_cast<CountInLevel*>(argument);
  if (unit == c->pSkip) return 0;
  GameRoom* room = UnitGetRoom(unit);
  if (room && DungeonGetLevelId(room) == c->nLevel) ++c->nCount;
  return 0;
}

i32 ActOfTown(i32 level) {
  for (i32 a = 0; a < 5; ++a)
    if (kTownLevels[a] == level) return a;
  return -1;
}

}  // namespace

i32 NpcVendorSlot(i32 classId) {
  for (const SlotOfClass& s : kVendorSlots)
    if (s.nClass == classId) return s.nSlot;
  return -1;
}

i32 NpcTownLevel(i32 act) { return act >= 0 && act < 5 ? kTownLevels[act] : -1; }

// Null does not mean that there is nothing to sell: a built slot with only permanent items returns
// null with a count of 0, yet still hands out its codes. Each output may be null if the caller
// does not want it.
const VendorStockRecord* VendorStockGet(i32 slot, u32* count, const u32** codes, u32* codeCount) {
  if (slot < 0 || slot >= static_cast<i32>(VENDOR_SLOTS) || !gVendorStock[slot].bBuilt) {
    if (count) *count = 0;
    if (codes) *codes = nullptr;
    if (codeCount) *codeCount = 0;
    return nullptr;
  }
  const VendorStockRow& r = gVendorStock[slot];
  if (count) *count = r.nStock;
  if (codes) *codes = r.pStockCodes;
  if (codeCount) *codeCount = r.nStockCodes;
  return r.pStock;
}

void VendorStockBuildAll() {
  if (!sgptDataTables) return;
  for (i32 c = 0; c < sgptDataTables->nNumMonStats; ++c) {
    if (!IsNpcClass(DataTablesGetMonStatsRecord(c))) continue;
    const i32 slot = NpcVendorSlot(c);
    if (slot >= 0) BuildSlot(slot);
  }
}

// Clearing the whole row also resets bBuilt, so a later VendorStockBuildAll builds the slot again.
void VendorStockFreeAll() {
  for (VendorStockRow& r : gVendorStock) {
    if (!r.bBuilt) continue;
    if (r.pStock) MEM_POOL_FREE(nullptr, r.pStock);
    if (r.pStockCodes) MEM_POOL_FREE(nullptr, r.pStockCodes);
    r = VendorStockRow{};
  }
}

NpcProxyTable* NpcProxyGetTable(KGAMEDATA* game) {
  return game ? static_cast<NpcProxyTable*>(game->pNpcProxies) : nullptr;
}

// A game that already has a table keeps it, so a repeated call changes nothing.
void NpcProxyTableCreate(KGAMEDATA* game) {
  if (!game) ERROR_HALT(__LINE__);
  if (game->pNpcProxies) return;
  PoolSystem* pool = game->pMemPool;
  auto* table = static_cast<NpcProxyTable*>(MEM_POOL_ALLOC_ZERO(pool, sizeof(NpcProxyTable)));
  table->pEntries = static_cast<NpcProxy*>(MEM_POOL_ALLOC_ZERO(pool, NPC_PROXY_ENTRIES * sizeof(NpcProxy)));
  // The table gets a random sequence of its own. Starting it takes one roll from the game's seed,
  // so moving this call changes what later users of that seed get.
  SeedInit(&table->tSeed, SeedRoll(&game->tSeed, 0x7FFFFFFF));
  if (!gQuiversLooked) {
    gQuiversLooked = true;
    gQuiverBolts = DataTablesGetItemsIndexFromCode(Code("cqv "));
    gQuiverArrows = DataTablesGetItemsIndexFromCode(Code("aqv "));
  }
  game->pNpcProxies = table;
  const i32 classes = sgptDataTables ? sgptDataTables->nNumMonStats : 0;
  for (i32 c = 0; c < classes; ++c) {
    if (!IsNpcClass(DataTablesGetMonStatsRecord(c))) continue;
    if (table->nEntries >= NPC_PROXY_ENTRIES) {
      // A monster table with more NPC classes than entries is a file's fault.
      SrvLog(3, "[NPC] class %d gets no proxy: more than %u NPC classes", c, NPC_PROXY_ENTRIES);
      continue;
    }
    NpcProxy& e = table->pEntries[table->nEntries++];
    e.nClassId = static_cast<u32>(c);
    // No NPC unit is named yet; NpcProxyLinkUnit sets the owner id once one exists.
    e.pStore = FreshStore(game, nullptr);
    ++table->nClasses;
    const NpcSetting* s = SettingOf(c);
    if (!s) continue;
    e.nNpcAct = s->nAct;
    e.bVendor = s->bVendor;
    e.bExtra = s->bExtra;
    if (!s->bVendor) continue;
    const i32 slot = NpcVendorSlot(c);
    if (slot >= 0 && gVendorStock[slot].bBuilt) {
      const VendorStockRow& r = gVendorStock[slot];
      // Each game holds its own copy, which NpcProxyTableFree releases without touching the shared
      // lists.
      e.pStock = Copy(r.pStock, r.nStock, pool);
      e.nStock = e.pStock ? r.nStock : 0;
      e.pStockCodes = Copy(r.pStockCodes, r.nStockCodes, pool);
      e.nStockCodes = e.pStockCodes ? r.nStockCodes : 0;
    }
    e.bFlagB = e.bFlagC = Listed(kFlagBcClasses, c) ? 1 : 0;
    e.bPerPlayerStores = Listed(kPerPlayerClasses, c) ? 1 : 0;
  }
}

// Empties the entry of its player stores, shared store and queue, but keeps its visitors, stock
// lists and settings. pStore is null afterwards until NpcProxyResetStore or NpcProxyLinkUnit makes
// a new one.
void NpcProxyReleaseStores(KGAMEDATA* game, NpcProxy* entry) {
  for (NpcPlayerStore* n = entry->pPlayerStores; n;) {
    NpcPlayerStore* next = n->pNext;
    ReleaseInventory(game, n->pStore);
    MEM_POOL_FREE(game->pMemPool, n);
    n = next;
  }
  entry->pPlayerStores = nullptr;
  if (entry->pStore) {
    // The NPC unit may still point at the store it stood for.
    if (Unit* npc = entry->nNpcUnitId ? SUnitFindUnit(game, UNIT_MONSTER, entry->nNpcUnitId) : nullptr;
        npc && npc->pInventory == entry->pStore)
      npc->pInventory = nullptr;
    ReleaseInventory(game, entry->pStore);
    entry->pStore = nullptr;
  }
  for (NpcProxyQueued* q = entry->pQueue; q;) {
    NpcProxyQueued* next = q->pNext;
    // Kind 1 nodes own their unit. Kind 0 nodes come from NpcProxyQueueForAllVendors, which puts
    // the same unit into several queues, so removing it here would pull it away from the others.
    if (q->nKind == 1 && q->pUnit && q->pUnit->eType < UNIT_NONE) SUnitRemove(game, q->pUnit);
    MEM_POOL_FREE(game->pMemPool, q);
    q = next;
  }
  entry->pQueue = nullptr;
}

// Works from the inside out: the contents of each entry first, then the entry array, then the
// table. The game's pointer is cleared last because the steps before it may still look the table
// up.
void NpcProxyTableFree(KGAMEDATA* game) {
  NpcProxyTable* table = NpcProxyGetTable(game);
  if (!table) return;
  PoolSystem* pool = game->pMemPool;
  NpcFreeLastBought(game);
  for (u32 i = 0; i < table->nEntries; ++i) {
    NpcProxy& e = table->pEntries[i];
    for (NpcProxyVisitor* v = e.pVisitors; v;) {
      NpcProxyVisitor* next = v->pNext;
      MEM_POOL_FREE(pool, v);
      v = next;
    }
    NpcProxyReleaseStores(game, &e);
    if (e.pStock) MEM_POOL_FREE(pool, e.pStock);
    if (e.pStockCodes) MEM_POOL_FREE(pool, e.pStockCodes);
    if (e.pExtra) MEM_POOL_FREE(pool, e.pExtra);
    if (e.pHireList) MEM_POOL_FREE(pool, e.pHireList);
  }
  MEM_POOL_FREE(pool, table->pEntries);
  MEM_POOL_FREE(pool, table);
  game->pNpcProxies = nullptr;
}

// Looks an entry up by class and gives its index, or -1. The scan covers the unused tail of the
// array too, whose class reads 0; class 0 therefore counts only among the filled entries, and
// asking for it without such an entry is fatal. FindQuiet is the variant that simply returns null.
NpcProxy* NpcProxyFind(KGAMEDATA* game, i32 classId, i32* index) {
  if (index) *index = -1;
  NpcProxyTable* table = NpcProxyGetTable(game);
  if (table)
    for (u32 i = 0; i < NPC_PROXY_ENTRIES; ++i)
      if (table->pEntries[i].nClassId == static_cast<u32>(classId) && (classId != 0 || i < table->nEntries)) {
        if (index) *index = static_cast<i32>(i);
        return &table->pEntries[i];
      }
  if (classId == 0) ERROR_HALT(__LINE__);
  return nullptr;
}

namespace {
// The services that a unit's class names: class 0 is a monster's like any
// other there, not a broken invariant.
NpcProxy* FindQuiet(KGAMEDATA* game, i32 classId) {
  NpcProxyTable* table = NpcProxyGetTable(game);
  if (!table) return nullptr;
  for (u32 i = 0; i < table->nEntries; ++i)
    if (table->pEntries[i].nClassId == static_cast<u32>(classId)) return &table->pEntries[i];
  return nullptr;
}
}  // namespace

// Gives null and index -1 for a unit that is not a monster or a game without a table, so callers
// can pass a unit without testing it first.
NpcProxy* NpcProxyFindForUnit(KGAMEDATA* game, Unit* npc, i32* index) {
  // A client can name a monster of class 0: that is no broken invariant here.
  if (!npc || npc->eType != UNIT_MONSTER || npc->dwClassId == 0 || !NpcProxyGetTable(game)) {
    if (index) *index = -1;
    return nullptr;
  }
  return NpcProxyFind(game, static_cast<i32>(npc->dwClassId), index);
}

Inventory* NpcProxyGetStore(KGAMEDATA* game, i32 classId) {
  NpcProxy* e = FindQuiet(game, classId);
  return e ? e->pStore : nullptr;
}

// A new node starts with a null store, which the caller has to supply. It goes to the head of the
// list, where the order does not matter because lookups go by player id.
NpcPlayerStore* NpcProxyGetPlayerNode(KGAMEDATA* game, NpcProxy* entry, Unit* player, BOOL create) {
  if (!entry || !player) return nullptr;
  NpcPlayerStore** link = nullptr;
  NpcPlayerStore* n = NodeOf(entry, player->dwUnitId, &link);
  if (n || !create) return n;
  n = static_cast<NpcPlayerStore*>(MEM_POOL_ALLOC_ZERO(game->pMemPool, sizeof(NpcPlayerStore)));
  n->dwPlayerId = player->dwUnitId;
  n->pNext = entry->pPlayerStores;
  entry->pPlayerStores = n;
  return n;
}

// Null can mean that the class keeps no stores per player or that this player has none yet.
Inventory* NpcProxyGetPlayerStore(KGAMEDATA* game, i32 classId, Unit* player) {
  NpcProxy* e = FindQuiet(game, classId);
  if (!e || !e->bPerPlayerStores || !player) return nullptr;
  NpcPlayerStore* n = NodeOf(e, player->dwUnitId, nullptr);
  return n ? n->pStore : nullptr;
}

SeedRecord* NpcProxyGetSeed(KGAMEDATA* game) {
  NpcProxyTable* table = NpcProxyGetTable(game);
  if (!table) ERROR_HALT(__LINE__);
  return &table->tSeed;
}

// Connects a live NPC to the entry of its class. The entry remembers the unit's id and not its
// address, so later steps look the unit up again and notice when it is gone. Linking a second unit
// of the class makes it the one remembered.
BOOL NpcProxyLinkUnit(KGAMEDATA* game, Unit* npc) {
  NpcProxyTable* table = NpcProxyGetTable(game);
  if (!table || !npc || npc->eType != UNIT_MONSTER || npc->dwClassId == 0) return 0;
  NpcProxy* e = NpcProxyFind(game, static_cast<i32>(npc->dwClassId), nullptr);
  if (!e) return 0;
  // NpcProxyReleaseStores leaves the entry without a store, so one is made before it is lent out.
  if (!e->pStore) e->pStore = FreshStore(game, nullptr);
  npc->pInventory = e->pStore;
  INVENTORYSetOwnerId(e->pStore, static_cast<i32>(npc->dwUnitId));
  e->nNpcUnitId = npc->dwUnitId;
  // Only an NPC in its town restocks.
  e->nActive = AiIsInTown(npc) ? 1 : 0;
  return 1;
}

// Tells whether the unit's inventory is the store lent by its entry, which the entry frees, or one
// of its own.
BOOL NpcProxyOwnsInventory(KGAMEDATA* game, Unit* npc) {
  NpcProxy* e = NpcProxyFindForUnit(game, npc, nullptr);
  return e && npc->pInventory && e->pStore == npc->pInventory ? 1 : 0;
}

// Discards all goods and starts with an empty store. Clearing bStockBuilt also takes the vendor
// out of NpcProxyRestockAct until its stock is built again. With a null NPC the store has no owner
// until NpcProxyLinkUnit sets one.
void NpcProxyResetStore(KGAMEDATA* game, NpcProxy* entry, Unit* npc) {
  if (!entry) return;
  // Must come before the new store is made: it detaches the old one from the NPC, and the
  // allocation below links the new one in its place.
  NpcProxyReleaseStores(game, entry);
  entry->bStockBuilt = 0;
  entry->nRestockTick = 0;
  entry->pStore = FreshStore(game, npc);
  if (npc) INVENTORYSetOwnerId(entry->pStore, static_cast<i32>(npc->dwUnitId));
}

// A player is listed once however often the NPC is visited, so NpcProxyEndPlayer can stop at the
// first match.
void NpcProxyAddVisitor(NpcProxy* entry, Unit* player) {
  if (!entry || !player) return;
  for (NpcProxyVisitor* v = entry->pVisitors; v; v = v->pNext)
    if (v->dwPlayerId == player->dwUnitId) return;
  KGAMEDATA* game = SUnitGetGame(player);
  auto* v = static_cast<NpcProxyVisitor*>(MEM_POOL_ALLOC_ZERO(game ? game->pMemPool : nullptr, sizeof(NpcProxyVisitor)));
  v->dwPlayerId = player->dwUnitId;
  v->pNext = entry->pVisitors;
  entry->pVisitors = v;
}

// Takes the item over in each case: it either enters the queue as a node that owns it, or is
// removed at once when the NPC has no entry. The newest item stands first.
void NpcProxyQueueItem(KGAMEDATA* game, Unit* npc, Unit* item, u32 value) {
  NpcProxy* e = NpcProxyFindForUnit(game, npc, nullptr);
  if (!e) {
    if (item && item->eType < UNIT_NONE) SUnitRemove(game, item);
    return;
  }
  auto* q = static_cast<NpcProxyQueued*>(MEM_POOL_ALLOC_ZERO(game->pMemPool, sizeof(NpcProxyQueued)));
  q->pUnit = item;
  q->dwValue = value;
  q->nKind = 1;
  q->pNext = e->pQueue;
  e->pQueue = q;
}

// Gives each active vendor with built stock a node of its own that points at the same unit. Kind 0
// marks the unit as not owned by the node.
void NpcProxyQueueForAllVendors(KGAMEDATA* game, Unit* unit) {
  NpcProxyTable* table = NpcProxyGetTable(game);
  if (!table) return;
  for (u32 i = 0; i < table->nEntries; ++i) {
    NpcProxy& e = table->pEntries[i];
    if (!e.bVendor || !e.bStockBuilt || e.nActive != 1) continue;
    auto* q = static_cast<NpcProxyQueued*>(MEM_POOL_ALLOC_ZERO(game->pMemPool, sizeof(NpcProxyQueued)));
    q->pUnit = unit;
    q->dwValue = 4;
    q->bPending = 1;
    q->nKind = 0;
    q->pNext = e.pQueue;
    e.pQueue = q;
  }
}

// The node is unlinked before its store is released, so the list never leads to a node that is
// being taken down.
void NpcProxyDropPlayerStore(KGAMEDATA* game, i32 classId, Unit* player) {
  NpcProxy* e = player ? FindQuiet(game, classId) : nullptr;
  if (!e) return;
  NpcPlayerStore** link = nullptr;
  NpcPlayerStore* n = NodeOf(e, player->dwUnitId, &link);
  if (!n) return;
  *link = n->pNext;
  ReleaseInventory(game, n->pStore);
  MEM_POOL_FREE(game->pMemPool, n);
}

// Ends what the entry keeps for one player: the private store, then the place in the visitor list.
// Either may be absent.
void NpcProxyEndPlayer(KGAMEDATA* game, i32 classId, Unit* player) {
  if (!NpcProxyGetTable(game) || !player) return;
  NpcProxyDropPlayerStore(game, classId, player);
  NpcProxy* e = FindQuiet(game, classId);
  if (!e) return;
  for (NpcProxyVisitor** at = &e->pVisitors; *at; at = &(*at)->pNext)
    if ((*at)->dwPlayerId == player->dwUnitId) {
      NpcProxyVisitor* v = *at;
      *at = v->pNext;
      MEM_POOL_FREE(game->pMemPool, v);
      break;
    }
}

void NpcProxySendStores(KGAMEDATA* game, i32 classId, Unit* player) {
  NpcProxy* e = FindQuiet(game, classId);
  ClientRecord* client = SUnitGetClient(player);
  if (!e || !client) return;
  Unit* npc = e->nNpcUnitId ? SUnitFindUnit(game, UNIT_MONSTER, e->nNpcUnitId) : nullptr;
  if (!npc || !npc->pInventory) return;
  // The shared store goes first, then the player's own if there is one. Both are sent under the
  // same NPC unit, so nothing goes out unless that unit exists and has an inventory.
  InvModeSendPlayerItems(game, npc, client, e->pStore);
  if (Inventory* own = NpcProxyGetPlayerStore(game, classId, player)) InvModeSendPlayerItems(game, npc, client, own);
}

// While players remain in the town, stores are only marked, at most once per interval. In an empty
// town they are reset at once, except where a player still deals with the NPC. Vendors without
// built stock have nothing to replace and are passed over.
void NpcProxyRestockAct(KGAMEDATA* game, i32 act, BOOL townEmpty) {
  NpcProxyTable* table = NpcProxyGetTable(game);
  if (!table) return;
  const u32 now = SrvGetTickCount();
  for (u32 i = 0; i < table->nEntries; ++i) {
    NpcProxy& e = table->pEntries[i];
    if (e.nNpcAct != act || !e.bVendor || e.nActive != 1 || !e.bStockBuilt) continue;
    if (!townEmpty) {
      // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 100 it
      // is 116.
      if (now - e.nRestockTick > NPC_RESTOCK_MS) {
        e.bRestockPending = 1;
        e.nRestockTick = now;
      }
      continue;
    }
    Unit* npc = e.nNpcUnitId ? SUnitFindUnit(game, UNIT_MONSTER, e.nNpcUnitId) : nullptr;
    // The remembered id may no longer lead to an NPC of this class. The new store is then made
    // without an owner.
    if (!npc || static_cast<u32>(npc->dwClassId) != e.nClassId) {
      NpcProxyResetStore(game, &e, nullptr);
    } else if (!MonsterAIHasInteractingPlayer(MonsterAIGetInteractionList(npc))) {
      NpcProxyResetStore(game, &e, npc);
    } else {
      // Replacing the store now would free the goods that a player is looking at, so the reset is
      // left as a mark.
      e.bRestockPending = 1;
    }
  }
}

// Handles the town that was left and the one entered as two separate steps; either level may be no
// town at all.
void NpcProxyTownLeft(KGAMEDATA* game, Unit* player, i32 oldLevel, i32 newLevel) {
  if (!game || !player) return;
  if (const i32 act = ActOfTown(oldLevel); act >= 0) {
    // No player is skipped, so the one who moved must already be out of the old level, or the town
    // never counts as empty.
    CountInLevel c{oldLevel, nullptr, 0};
    GameForEachPlayer(game, CountPlayerInLevel, &c);
    NpcProxyRestockAct(game, act, c.nCount == 0);
  }
  const i32 act = ActOfTown(newLevel);
  // Act 3 (level 103) gets no notice of arrival here, neither for quests nor for objects.
  if (act < 0 || act == 3) return;
  QuestsTownEntered(game, player, act);
  if (act == 1) ObjectsTownEntered(game, player);
}

// Does the restock step for a player who is leaving the game. Games of type 3 are exempt, and a
// player without a room gives level -1, which is no town.
void NpcProxyPlayerLeftGame(KGAMEDATA* game, Unit* player) {
  if (!game || !player || game->bGameType == 3) return;
  GameRoom* room = UnitGetRoom(player);
  const i32 level = room ? DungeonGetLevelId(room) : -1;
  const i32 act = ActOfTown(level);
  if (act < 0) return;
  // The player still has a room at this point and would be counted, so a town with nobody else in
  // it is recognised only by skipping this unit.
  CountInLevel c{level, player, 0};
  GameForEachPlayer(game, CountPlayerInLevel, &c);
  NpcProxyRestockAct(game, act, c.nCount == 0);
}

// The type is tested first because a class id has its meaning only within its unit type: an
// object's class would pick an unrelated row.
const NpcRecord* MonsterGetNpcRecord(Unit* unit) {
  if (!unit || unit->eType != UNIT_MONSTER) return nullptr;
  return DataTablesGetNpcRecord(static_cast<i32>(unit->dwClassId));
}
