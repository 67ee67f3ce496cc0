/*
 * Schedules the work of a game's units by frame and runs it. An add takes a record from the
 * manager's blocks and links it twice: into the unit's own list, and into an every-frame list or
 * the slot list of its frame. EventRunFrame walks the frame lists and calls handlers, which may
 * themselves add or remove events; the manager's iterator and the record flags keep that walk
 * valid. Records return to the free list only through EventRemove. EventManagerInit has to run
 * first, because Manager halts without a manager. Monster data accessors and a per-thread report
 * hook close the code.
 */
#include "VqGame/GAME/Event.h"

#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/MISSILES/MissMode.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/OBJECTS/Objects.h"
#include "VqGame/PLAYER/PlrModes.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

constexpr i32 kStateFrozenAlive = 54;
constexpr i32 kEventTypeAi = 2;

// Unit type -> event class.
constexpr i32 kClassOfType[UNIT_NONE] = {0, 1, 3, 2, 4, -1};
// The order a frame runs the classes in: missiles, players, monsters,
// objects, items.
constexpr u32 kRunOrder[EVENT_CLASSES] = {2, 0, 1, 3, 4};
// The default handler of each class.
constexpr EventCallback kDefaultHandler[EVENT_CLASSES] = {
    EventRunDefaultHandler,    // players: the player modes
    MonsterEventDispatch,      // monsters
    MissileSrvDoFuncDispatchEvent,  // missiles
    ObjectsRunTimedEvent,      // objects
    ItemModeRunItemEvent,      // items
};

EventManager* Manager(KGAMEDATA* game) {
  if (!game || !game->pEvents) ERROR_HALT(__LINE__);
  return game->pEvents;
}

// Chains the records in index order, the last one ending the list with null. The caller links the
// block into the manager's chain.
EventBlock* NewBlock(PoolSystem* pool) {
  auto* block = static_cast<EventBlock*>(MEM_POOL_ALLOC_ZERO(pool, sizeof(EventBlock)));
  for (u32 i = 0; i < EVENT_BLOCK_RECORDS; ++i) {
    TimedEventRecord* r = &block->aRecords[i];
    r->wFlags = EVENT_FLAGS_FREE;
    r->pNext = i + 1 < EVENT_BLOCK_RECORDS ? &block->aRecords[i + 1] : nullptr;
  }
  block->pFreeList = &block->aRecords[0];
  return block;
}

// The range test has to precede the table lookup; a type whose entry is -1 halts too, so the
// result can index the class arrays.
i32 ClassOf(const Unit* unit) {
  if (!unit || unit->eType >= UNIT_NONE || kClassOfType[unit->eType] < 0) ERROR_HALT(__LINE__);
  return kClassOfType[unit->eType];
}

// Freed records go back to the first block; a later block is only ever
// drawn down, and a new one is made only when all are empty. So at most the
// first and the newest (chained second) have free records.
TimedEventRecord* NewRecord(KGAMEDATA* game, EventManager* m, Unit* unit) {
  EventBlock* first = m->pBlocks;
  // With both candidates empty, a new block goes in right behind the first: first, old becomes
  // first, new, old. The old one drops out of the search, which loses nothing because its records
  // come back through the first block's free list.
  EventBlock* from = first->pFreeList ? first : first->pNext && first->pNext->pFreeList ? first->pNext : nullptr;
  if (!from) {
    from = NewBlock(game->pMemPool);
    from->pNext = first->pNext;
    first->pNext = from;
  }
  TimedEventRecord* r = from->pFreeList;
  from->pFreeList = r->pNext;
  // The next add takes the new head: fetch it while this one is filled in.
  if (from->pFreeList) __builtin_prefetch(from->pFreeList, 1);
  std::memset(r, 0, sizeof(*r));
  r->pUnit = unit;
  r->dwUnitId = unit->dwUnitId;
  r->dwUnitType = unit->eType;
  // Pushed at the head of the unit's list; pUnitPrev is already null from the memset.
  r->pUnitNext = unit->pTimedEvents;
  if (unit->pTimedEvents) unit->pTimedEvents->pUnitPrev = r;
  unit->pTimedEvents = r;
  r->wFlags &= static_cast<u16>(~EVENT_FLAG_FREE_MARK);
  return r;
}

TimedEventRecord* AddEveryFrame(KGAMEDATA* game, Unit* unit, i32 type, EventCallback callback, u32 arg1, u32 arg2) {
  if (type < 0 || static_cast<u32>(type) >= EVENT_TYPES) return nullptr;
  EventManager* m = Manager(game);
  const i32 c = ClassOf(unit);
  TimedEventRecord* r = NewRecord(game, m, unit);
  r->nType = static_cast<u8>(type);
  r->wFlags |= EVENT_FLAG_EVERY_FRAME;
  r->nFrame = EVENT_EVERY_FRAME;
  r->dwArg1 = arg1;
  r->dwArg2 = arg2;
  r->pfnCallback = callback;
  // Also pushed at the head, so an event added while this same list is being run lies behind the
  // walk and first runs on the next frame.
  r->pNext = m->apEveryFrame[c];
  if (r->pNext) r->pNext->pPrev = r;
  m->apEveryFrame[c] = r;
  return r;
}

// Frames 2, 66 and 130 all share slot 2. The unsigned cast keeps the index within 0 to 63.
u32 SlotOf(i32 frame) { return static_cast<u32>(frame) % EVENT_SLOTS; }

void UnlinkFromUnit(TimedEventRecord* r) {
  Unit* unit = r->pUnit;
  // A record that EventRemoveAllUnitEvents detached while it ran has no unit, and its old unit may
  // be gone, so there is nothing to unlink.
  if (!unit) return;
  if (r->pUnitPrev) r->pUnitPrev->pUnitNext = r->pUnitNext;
  else if (unit->pTimedEvents == r) unit->pTimedEvents = r->pUnitNext;
  if (r->pUnitNext) r->pUnitNext->pUnitPrev = r->pUnitPrev;
  r->pUnitNext = r->pUnitPrev = nullptr;
}

// Runs one list: the every-frame list of a class, or one of its slot lists.
void RunList(KGAMEDATA* game, EventManager* m, TimedEventRecord* head, u32 cls, bool everyFrame) {
  for (TimedEventRecord* r = head; r; r = m->pIterator) {
    // The successor is kept in the manager and not in a local because a handler may remove that
    // very record; EventRemove then moves the iterator on.
    m->pIterator = r->pNext;
    // A run is a walk of scattered records: what the next one will touch
    // (its successor and its unit-list neighbours) is fetched while this one
    // runs.
    if (const TimedEventRecord* n = r->pNext) {
      __builtin_prefetch(n->pNext);
      __builtin_prefetch(n->pUnitPrev);
      __builtin_prefetch(n->pUnitNext);
    }
    // A slot list also holds later rounds: at frame 66, an event for 130 in slot 2 is passed over
    // and stays. The test is for equality, so an event whose frame is never run stays unrun.
    if (!everyFrame && r->nFrame != game->nFrame) continue;
    EventCallback handler = r->pfnCallback ? r->pfnCallback : kDefaultHandler[cls];
    // While this flag is set, EventRemove only marks the record, so it stays linked and readable
    // until the handler returns.
    r->wFlags |= EVENT_FLAG_RUNNING;
    handler(game, r->pUnit, r->nType, r->dwArg1, r->dwArg2);
    // The handler may have freed the unit: only the record is read now, whose
    // unit pointer the unit's release has cleared.
    r->wFlags &= static_cast<u16>(~EVENT_FLAG_RUNNING);
    // The running flag must be cleared before this call, or the removal would merely be deferred
    // again. One-shot events go in any case, every-frame ones only when marked.
    if (!everyFrame || (r->wFlags & EVENT_FLAG_REMOVE_LATER)) EventRemove(game, r);
  }
  m->pIterator = nullptr;
}

}  // namespace

i32 EventClassOfUnitType(u32 type) { return type < UNIT_NONE ? kClassOfType[type] : -1; }

void EventManagerInit(KGAMEDATA* game) {
  if (!game) ERROR_HALT(__LINE__);
  if (game->pEvents) EventManagerFree(game);
  auto* m = static_cast<EventManager*>(MEM_POOL_ALLOC_ZERO(game->pMemPool, sizeof(EventManager)));
  m->pBlocks = NewBlock(game->pMemPool);
  game->pEvents = m;
}

void EventManagerFree(KGAMEDATA* game) {
  if (!game) ERROR_HALT(__LINE__);
  EventManager* m = game->pEvents;
  if (!m) return;
  // The blocks go first, since their chain starts in the manager. Units' list heads are not
  // touched and must not be followed afterwards.
  for (EventBlock* b = m->pBlocks; b;) {
    EventBlock* next = b->pNext;
    MEM_POOL_FREE(game->pMemPool, b);
    b = next;
  }
  MEM_POOL_FREE(game->pMemPool, m);
  game->pEvents = nullptr;
}

TimedEventRecord* EventAdd(i32 type, i32 frame, KGAMEDATA* game, Unit* unit, EventCallback callback, u32 arg1,
                           u32 arg2) {
  if (type < 0 || static_cast<u32>(type) >= EVENT_TYPES) return nullptr;
  // Tested before the clamp below, which would otherwise turn -1 into the next frame. An
  // every-frame event with its own callback is added through EventAddEveryFrameWithCallback.
  if (frame == EVENT_EVERY_FRAME) return AddEveryFrame(game, unit, type, nullptr, arg1, arg2);
  EventManager* m = Manager(game);
  const i32 c = ClassOf(unit);
  // At frame 100, a request for 95 or 100 becomes 101. Left in the past, it would never equal the
  // game's frame in RunList.
  if (frame <= game->nFrame) frame = game->nFrame + 1;
  // Done before the new record exists, so whatever this call does to the unit's events cannot
  // touch the one being added.
  if (type == kEventTypeAi && unit->eType == UNIT_MONSTER && UnitHasState(unit, kStateFrozenAlive))
    SUnitClearStateAndMaybeKill(unit, 0);
  TimedEventRecord* r = NewRecord(game, m, unit);
  r->nType = static_cast<u8>(type);
  r->nFrame = frame;
  r->dwArg1 = arg1;
  r->dwArg2 = arg2;
  r->pfnCallback = callback;
  // Appended at the tail, so a class's events for one frame run in the order they were added. The
  // slot list is not sorted by frame: 130 may stand before 66.
  const u32 s = SlotOf(frame);
  r->pPrev = m->apTails[c][s];
  if (r->pPrev) r->pPrev->pNext = r;
  else m->apHeads[c][s] = r;
  m->apTails[c][s] = r;
  return r;
}

TimedEventRecord* EventAddToUnit(KGAMEDATA* game, Unit* unit, i32 type, i32 frame, u32 arg1, u32 arg2) {
  return EventAdd(type, frame, game, unit, nullptr, arg1, arg2);
}

TimedEventRecord* EventAddWithCallback(KGAMEDATA* game, Unit* unit, i32 type, i32 frame, EventCallback callback,
                                       u32 arg1, u32 arg2) {
  return EventAdd(type, frame, game, unit, callback, arg1, arg2);
}

TimedEventRecord* EventAddEveryFrameToUnit(KGAMEDATA* game, Unit* unit, i32 type, u32 arg1, u32 arg2) {
  return AddEveryFrame(game, unit, type, nullptr, arg1, arg2);
}

TimedEventRecord* EventAddEveryFrameWithCallback(KGAMEDATA* game, Unit* unit, i32 type, EventCallback callback,
                                                 u32 arg1, u32 arg2) {
  return AddEveryFrame(game, unit, type, callback, arg1, arg2);
}

void EventRemove(KGAMEDATA* game, TimedEventRecord* r) {
  EventManager* m = Manager(game);
  // The free mark catches a second removal of the same record, as long as it has not been handed
  // out again.
  if (!r || r->wFlags == EVENT_FLAGS_FREE) ERROR_HALT(__LINE__);
  if (r->wFlags & EVENT_FLAG_RUNNING) {
    r->wFlags |= EVENT_FLAG_REMOVE_LATER;
    return;
  }
  if (m->pIterator == r) m->pIterator = r->pNext;
  // Taken from the type saved in the record, because the unit pointer may already be null here.
  const i32 c = kClassOfType[r->dwUnitType];
  if (r->wFlags & EVENT_FLAG_EVERY_FRAME) {
    if (r->pPrev) r->pPrev->pNext = r->pNext;
    else m->apEveryFrame[c] = r->pNext;
    if (r->pNext) r->pNext->pPrev = r->pPrev;
  } else {
    // The slot is worked out again from nFrame, so that field must not change while the record is
    // linked.
    const u32 s = SlotOf(r->nFrame);
    if (r->pPrev) r->pPrev->pNext = r->pNext;
    else m->apHeads[c][s] = r->pNext;
    if (r->pNext) r->pNext->pPrev = r->pPrev;
    else m->apTails[c][s] = r->pPrev;
  }
  UnlinkFromUnit(r);
  EventBlock* first = m->pBlocks;
  // Zeroed again when handed out; a stale pointer finds it marked free.
  r->pUnit = nullptr;
  r->pfnCallback = nullptr;
  r->wFlags = EVENT_FLAGS_FREE;
  // Returned to the first block whichever block it came from, which is what NewRecord's search
  // relies on.
  r->pNext = first->pFreeList;
  first->pFreeList = r;
}

void EventRemoveUnitEventsOfType(KGAMEDATA* game, Unit* unit, i32 type, u32 arg1) {
  if (!unit) return;
  for (TimedEventRecord* r = unit->pTimedEvents; r;) {
    // Read before the removal, which clears the record's unit links.
    TimedEventRecord* next = r->pUnitNext;
    if (r->nType == type && (arg1 == 0 || r->dwArg1 == arg1))
      EventRemove(game, r);
    r = next;
  }
}

// A null callback selects the events that use the default handler.
void EventRemoveUnitEventsByCallback(KGAMEDATA* game, Unit* unit, i32 type, EventCallback callback) {
  if (!unit) return;
  for (TimedEventRecord* r = unit->pTimedEvents; r;) {
    TimedEventRecord* next = r->pUnitNext;
    if (r->nType == type && r->pfnCallback == callback)
      EventRemove(game, r);
    r = next;
  }
}

void EventRemoveAllUnitEvents(KGAMEDATA* game, Unit* unit) {
  if (!unit) return;
  for (TimedEventRecord* r = unit->pTimedEvents; r;) {
    TimedEventRecord* next = r->pUnitNext;
    if (r->wFlags & EVENT_FLAG_RUNNING) {
      // It stays in its frame list until its handler returns; the unit is
      // about to go, so the record forgets it now.
      r->wFlags |= EVENT_FLAG_REMOVE_LATER;
      r->pUnitNext = r->pUnitPrev = nullptr;
      r->pUnit = nullptr;
    } else {
      EventRemove(game, r);
    }
    r = next;
  }
  // Needed when a running record was the head: it was detached without UnlinkFromUnit, so the head
  // would still point at it.
  unit->pTimedEvents = nullptr;
}

void EventFreeUnitEvents(KGAMEDATA* game, Unit* unit) {
  if (!unit) return;
  if (unit->pTimedEvents) EventRemoveAllUnitEvents(game, unit);
  unit->pTimedEvents = nullptr;
}

i32 EventGetNextFrameOfType(Unit* unit, i32 type) {
  if (!unit) return 0;
  i32 best = 0;
  // Every-frame events carry -1 and are left out by the positive test; frames 120, -1 and 90 give
  // 90.
  for (const TimedEventRecord* r = unit->pTimedEvents; r; r = r->pUnitNext)
    if (r->nType == type && r->nFrame > 0 && (best == 0 || r->nFrame < best)) best = r->nFrame;
  return best;
}

void EventRunFrame(KGAMEDATA* game) {
  EventManager* m = Manager(game);
  m->nCurrentSlot = SlotOf(game->nFrame);
  // Each class's list heads are read when its turn comes. An every-frame event that a missile
  // handler adds to an item therefore still runs this frame, while one a handler adds to a class
  // already done waits for the next.
  for (u32 c : kRunOrder) {
    RunList(game, m, m->apEveryFrame[c], c, true);
    RunList(game, m, m->apHeads[c][m->nCurrentSlot], c, false);
  }
}

// ---- monster data kept with the events ----

namespace {
MonsterData* DataOf(Unit* monster) {
  return monster && monster->eType == UNIT_MONSTER ? static_cast<MonsterData*>(monster->uTypeData) : nullptr;
}
}  // namespace

void* MonsterGetAiRecord(Unit* monster) {
  MonsterData* d = DataOf(monster);
  return d ? d->pAiControl : nullptr;
}

void MonsterSetAiParam(Unit* monster, u32 value) {
  if (MonsterData* d = DataOf(monster)) d->dwAiParam = value;
}

void MonsterSetByte(Unit* monster, u32 index, u8 value) {
  MonsterData* d = DataOf(monster);
  if (d && index < NUM_COMPONENTS) d->anComponents[index] = value;
}

// ---- the stand-in handlers' reports ----

namespace {
thread_local EventStandInReporter tReporter = nullptr;
thread_local void* tReporterContext = nullptr;
}  // namespace

// The context is handed back as given on each report, so it must stay valid until replaced; a null
// reporter turns reporting off for this thread.
void EventSetStandInReporter(EventStandInReporter reporter, void* context) {
  tReporter = reporter;
  tReporterContext = context;
}

void EventReportStandInCall(KGAMEDATA* game, Unit* unit, i32 type, u32 arg1, u32 arg2) {
  if (tReporter) tReporter(tReporterContext, game, unit, type, arg1, arg2);
}
