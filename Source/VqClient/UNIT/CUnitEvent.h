// Hooks on a client unit: a callback with two saved values, filed under an
// event kind and a two-value removal key. A missile hit triggers a kind's
// hooks, a state's removal removes its key's hooks, freeing the unit frees
// them all.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;

using ClientUnitEventCallback = u32 (*)(u32 kind, Unit* unit, Unit* other, u32 argument, u32 value1, u32 value2);

struct ClientUnitEvent {
  u32 kind;
  u32 key1;
  u32 key2;
  u32 value1;
  u32 value2;
  ClientUnitEventCallback callback;
  ClientUnitEvent* previous;
  ClientUnitEvent* next;
};

// The new hook at the head of the unit's list; null for a null unit.
ClientUnitEvent* ClientUnitAddEvent(Unit* unit, u32 kind, u32 value1, u32 value2, ClientUnitEventCallback callback,
                                    u32 key1, u32 key2);
void ClientUnitEventRemove(Unit* unit, u32 key1, u32 key2);
// Calls every hook of the kind, newest first (a callback may remove its own
// hook); the last one's result, 0 when none is called.
u32 ClientUnitEventTrigger(u32 kind, Unit* unit, Unit* other, u32 argument);
void ClientUnitEventFreeAll(Unit* unit);
ClientUnitEvent* ClientUnitGetEvents(Unit* unit);
