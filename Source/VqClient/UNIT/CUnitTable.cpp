// The client's two unit tables: six rows of 128 buckets each, a bucket's
// chain in descending id order. They own no memory; units are freed through
// the lifecycle.
#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/UNITS/Units.h"

namespace {

struct UnitTable {
  ClientUnitRow rows[CLIENT_UNIT_TYPES];
};
UnitTable gServerUnits{};
UnitTable gLocalUnits{};

UnitTable& TableOf(const Unit* unit) { return unit->dwFlags & UNIT_FLAG_LOCAL ? gLocalUnits : gServerUnits; }

// Ids fall along a chain, so the walk stops at the first lower one. A unit
// of another type in the row is a miss: ids and types come from the server.
inline Unit* Find(const UnitTable& table, u32 id, u32 type) {
  if (type >= CLIENT_UNIT_TYPES) return nullptr;
  for (Unit* u = table.rows[type][id & (CLIENT_UNIT_BUCKETS - 1)]; u; u = u->pHashNext) {
    if (u->dwUnitId > id) continue;
    if (u->dwUnitId < id) return nullptr;
    return u->eType == type ? u : nullptr;
  }
  return nullptr;
}

// Takes the unit with (id, type) out of its bucket; null when none.
Unit* Unlink(UnitTable& table, u32 id, u32 type) {
  if (type >= CLIENT_UNIT_TYPES) return nullptr;
  for (Unit** link = &table.rows[type][id & (CLIENT_UNIT_BUCKETS - 1)]; *link; link = &(*link)->pHashNext) {
    Unit* u = *link;
    if (u->dwUnitId != id || u->eType != type) continue;
    *link = u->pHashNext;
    u->pHashNext = nullptr;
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
    for (Unit*& head : table.rows[type]) {
      while (Unit* u = head) {
        head = u->pHashNext;
        u->pHashNext = nullptr;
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
  Unit** link = &table.rows[unit->eType][unit->dwUnitId & (CLIENT_UNIT_BUCKETS - 1)];
  while (*link && (*link)->dwUnitId > unit->dwUnitId) link = &(*link)->pHashNext;
  unit->pHashNext = *link;
  *link = unit;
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
