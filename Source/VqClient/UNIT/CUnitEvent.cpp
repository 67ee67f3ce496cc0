/*
 * Keeps each unit's hooks in a doubly linked list whose head sits in the unit record and whose
 * nodes come from the unit's memory pool. New hooks go in at the head; removal by key and freeing
 * share one unlink step that mends the links before it returns the node to the pool.
 */
#include "VqClient/UNIT/CUnitEvent.h"

#include "Corbel/Src/MemPool.h"
#include "VqCommon/UNITS/Units.h"

namespace {

// The client's list takes the word the server keeps its own hooks in.
ClientUnitEvent*& Head(Unit* unit) { return reinterpret_cast<ClientUnitEvent*&>(unit->ptEventHooks); }

void Unlink(Unit* unit, ClientUnitEvent* e) {
  if (e->previous)
    e->previous->next = e->next;
  else
    Head(unit) = e->next;
  if (e->next) e->next->previous = e->previous;
  MEM_POOL_FREE(UnitGetMemoryPool(unit), e);
}

}  // namespace

ClientUnitEvent* ClientUnitGetEvents(Unit* unit) { return unit ? Head(unit) : nullptr; }

ClientUnitEvent* ClientUnitAddEvent(Unit* unit, u32 kind, u32 value1, u32 value2, ClientUnitEventCallback callback,
                                    u32 key1, u32 key2) {
  if (!unit) return nullptr;
  auto* e = static_cast<ClientUnitEvent*>(MEM_POOL_ALLOC(UnitGetMemoryPool(unit), sizeof(ClientUnitEvent)));
  *e = ClientUnitEvent{kind, key1, key2, value1, value2, callback, nullptr, Head(unit)};
  if (e->next) e->next->previous = e;
  Head(unit) = e;
  return e;
}

void ClientUnitEventRemove(Unit* unit, u32 key1, u32 key2) {
  if (!unit) return;
  for (ClientUnitEvent* e = Head(unit); e;) {
    ClientUnitEvent* next = e->next;
    // No stop at the first match: several hooks may share a key pair, and all of them go.
    if (e->key1 == key1 && e->key2 == key2) Unlink(unit, e);
    e = next;
  }
}

u32 ClientUnitEventTrigger(u32 kind, Unit* unit, Unit* other, u32 argument) {
  if (!unit) return 0;
  u32 result = 0;
  for (ClientUnitEvent* e = Head(unit); e;) {
    // Taken before the call, since the callback may free e. Hooks it adds land at the head, behind
    // this walk, and wait for the next trigger.
    ClientUnitEvent* next = e->next;
    if (e->kind == kind && e->callback) result = e->callback(kind, unit, other, argument, e->value1, e->value2);
    e = next;
  }
  return result;
}

void ClientUnitEventFreeAll(Unit* unit) {
  if (!unit) return;
  while (Head(unit)) Unlink(unit, Head(unit));
}
