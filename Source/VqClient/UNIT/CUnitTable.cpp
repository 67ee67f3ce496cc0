// The client's two unit tables: six rows of 128 buckets each, a bucket's
// chain in descending id order. They own no memory; units are freed through
// the lifecycle. Beside each bucket head the table keeps the ids of the
// chain's first units, so most lookups read one line of the table and the
// unit found, not every unit of the chain.
#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"

namespace {

constexpr u32 kMirrored = 4;
// The chain's first units of a bucket: their ids in one small array (four
// buckets a cache line), the units in another.
struct UnitTable {
  ClientUnitRow rows[CLIENT_UNIT_TYPES];
  alignas(64) u32 ids[CLIENT_UNIT_TYPES][CLIENT_UNIT_BUCKETS][kMirrored];
  Unit* units[CLIENT_UNIT_TYPES][CLIENT_UNIT_BUCKETS][kMirrored];
  u8 count[CLIENT_UNIT_TYPES][CLIENT_UNIT_BUCKETS];  // of the chain's first units
  u8 more[CLIENT_UNIT_TYPES][CLIENT_UNIT_BUCKETS];   // the chain goes on behind them
};
UnitTable gServerUnits{};
UnitTable gLocalUnits{};

UnitTable& TableOf(const Unit* unit) { return unit->dwFlags & UNIT_FLAG_LOCAL ? gLocalUnits : gServerUnits; }

void Mirror(UnitTable& table, u32 type, u32 bucket) {
  u32 n = 0;
  Unit* u = table.rows[type][bucket];
  for (; u && n < kMirrored; u = u->pHashNext, ++n) {
    table.ids[type][bucket][n] = u->dwUnitId;
    table.units[type][bucket][n] = u;
  }
  for (u32 i = n; i < kMirrored; ++i) {
    table.ids[type][bucket][i] = 0;
    table.units[type][bucket][i] = nullptr;
  }
  table.count[type][bucket] = static_cast<u8>(n);
  table.more[type][bucket] = u ? 1 : 0;
}

// A unit of another type met along a chain is a miss: only a broken record
// could put one there, and server bytes never stop the program.
inline Unit* Checked(Unit* u, u32 type) { return u->eType == type ? u : nullptr; }

// Ids fall along a chain, so the walk stops at the first lower one.
inline Unit* Find(const UnitTable& table, u32 id, u32 type) {
  if (type >= CLIENT_UNIT_TYPES) return nullptr;
  const u32 bucket = id & (CLIENT_UNIT_BUCKETS - 1);
  const u32* ids = table.ids[type][bucket];
  const u32 n = table.count[type][bucket];
  // The four slots at once: no branch per slot.
  u32 hit = 0;
  for (u32 i = 0; i < kMirrored; ++i) hit |= (ids[i] == id && i < n) ? 1u << i : 0u;
  // A row holds only units of its type (insertion files them by it), so the
  // unit found here is not read.
  if (hit) return table.units[type][bucket][__builtin_ctz(hit)];
  if (!table.more[type][bucket] || ids[kMirrored - 1] < id) return nullptr;
  for (Unit* u = table.units[type][bucket][kMirrored - 1]->pHashNext; u; u = u->pHashNext) {
    if (u->dwUnitId > id) continue;
    if (u->dwUnitId < id) return nullptr;
    return Checked(u, type);
  }
  return nullptr;
}

// Takes the unit with (id, type) out of its bucket; null when none.
Unit* Unlink(UnitTable& table, u32 id, u32 type) {
  if (type >= CLIENT_UNIT_TYPES) return nullptr;
  const u32 bucket = id & (CLIENT_UNIT_BUCKETS - 1);
  for (Unit** link = &table.rows[type][bucket]; *link; link = &(*link)->pHashNext) {
    Unit* u = *link;
    if (u->dwUnitId != id || u->eType != type) continue;
    *link = u->pHashNext;
    u->pHashNext = nullptr;
    Mirror(table, type, bucket);
    return u;
  }
  return nullptr;
}

void RemoveFrom(UnitTable& table, u32 id, u32 type) {
  // The inventory panel's hover and selection of an item go with the panels.
  if (Unit* u = Unlink(table, id, type)) ClientUnitFree(u);
}

void FreeTable(UnitTable& table) {
  static constexpr u32 kOrder[CLIENT_UNIT_TYPES] = {UNIT_MONSTER, UNIT_PLAYER,  UNIT_OBJECT,
                                                    UNIT_MISSILE, UNIT_ITEM,    UNIT_ROOMTILE};
  for (u32 type : kOrder) {
    for (u32 bucket = 0; bucket < CLIENT_UNIT_BUCKETS; ++bucket) {
      // Lookups during a unit's freeing see the table without it.
      while (Unit* u = table.rows[type][bucket]) {
        table.rows[type][bucket] = u->pHashNext;
        u->pHashNext = nullptr;
        Mirror(table, type, bucket);
        ClientUnitFree(u);
      }
    }
  }
}

}  // namespace

Unit* FindClientUnit(u32 id, u32 type) { return Find(gServerUnits, id, type); }
Unit* FindLocalClientUnit(u32 id, u32 type) { return Find(gLocalUnits, id, type); }

Unit* UnitGetOwnerUnit(Unit* unit) {
  if (!unit) ERROR_HALT(__LINE__);
  if (!(unit->dwFlagsEx & UNIT_FLAGEX_HAS_OWNER)) return nullptr;
  return unit->dwOwnerType == UNIT_MISSILE ? FindLocalClientUnit(unit->dwOwnerId, unit->dwOwnerType)
                                           : FindClientUnit(unit->dwOwnerId, unit->dwOwnerType);
}

i32 ClientUnitTableInsert(Unit* unit) {
  if (!unit || unit->eType >= CLIENT_UNIT_TYPES) ERROR_HALT(__LINE__);
  UnitTable& table = TableOf(unit);
  if (Find(table, unit->dwUnitId, unit->eType)) return 0;
  // The unit-sound references come with the unit sounds.
  const u32 bucket = unit->dwUnitId & (CLIENT_UNIT_BUCKETS - 1);
  Unit** link = &table.rows[unit->eType][bucket];
  while (*link && (*link)->dwUnitId > unit->dwUnitId) link = &(*link)->pHashNext;
  unit->pHashNext = *link;
  *link = unit;
  Mirror(table, unit->eType, bucket);
  return 1;
}

Unit* ClientUnitInsertOrReplace(Unit* unit) {
  if (ClientUnitTableInsert(unit)) return unit;
  // A server unit announced again replaces its stale copy. A local id that
  // is taken means the counter came round to a live unit: that one stays.
  if (!(unit->dwFlags & UNIT_FLAG_LOCAL)) {
    Unit* old = Find(gServerUnits, unit->dwUnitId, unit->eType);
    if (old == unit) ERROR_HALT(__LINE__);
    if (old) {
      Unlink(gServerUnits, old->dwUnitId, old->eType);
      ClientUnitFree(old);
      // The stale copy's footprint left the map with it, also where the new one stands.
      if (unit->eType == UNIT_MONSTER && unit->hPath && UnitGetRoom(unit)) PathAddUnitFootprint(unit);
      if (ClientUnitTableInsert(unit)) return unit;
    }
  }
  ClientUnitFree(unit);
  return nullptr;
}

void RemoveClientUnit(u32 id, u32 type) { RemoveFrom(gServerUnits, id, type); }
void RemoveLocalClientUnit(u32 id, u32 type) { RemoveFrom(gLocalUnits, id, type); }

void ClientUnitTablesClear() {
  std::memset(static_cast<void*>(&gServerUnits), 0, sizeof(gServerUnits));
  std::memset(static_cast<void*>(&gLocalUnits), 0, sizeof(gLocalUnits));
}

void ClientUnitsFreeAll() {
  FreeTable(gServerUnits);
  FreeTable(gLocalUnits);
}

void ClientUnitRowForEach(ClientUnitRow& row, ClientUnitFunction fn) {
  if (!fn) ERROR_HALT(__LINE__);
  for (Unit* head : row) {
    for (Unit* u = head; u;) {
      Unit* next = u->pHashNext;
      fn(u);
      u = next;
    }
  }
}

void ClientForEachPlayerUnit(ClientUnitFunction fn) { ClientUnitRowForEach(gServerUnits.rows[UNIT_PLAYER], fn); }
void ClientForEachMonsterUnit(ClientUnitFunction fn) { ClientUnitRowForEach(gServerUnits.rows[UNIT_MONSTER], fn); }
void ClientForEachObjectUnit(ClientUnitFunction fn) { ClientUnitRowForEach(gServerUnits.rows[UNIT_OBJECT], fn); }

ClientUnitRow& ClientUnitTableRow(u32 type) {
  if (type >= CLIENT_UNIT_TYPES) ERROR_HALT(__LINE__);
  return gServerUnits.rows[type];
}

ClientUnitRow& LocalClientUnitTableRow(u32 type) {
  if (type >= CLIENT_UNIT_TYPES) ERROR_HALT(__LINE__);
  return gLocalUnits.rows[type];
}
