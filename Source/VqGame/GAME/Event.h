// Timed events: how every server unit schedules work for a later frame. Each
// game keeps one event manager: per unit class 64 slot lists (the events due
// at a frame congruent to the slot), an every-frame list, and 600-record
// blocks that live until the game ends. The frame runs the due events of
// missiles, players, monsters, objects and items, in that order, each
// through its callback or the default handler of its class.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;

inline constexpr u32 EVENT_TYPES = 15;
inline constexpr u32 EVENT_CLASSES = 5;
inline constexpr u32 EVENT_SLOTS = 64;
inline constexpr u32 EVENT_BLOCK_RECORDS = 600;
inline constexpr i32 EVENT_EVERY_FRAME = -1;

// A handler: (game, unit, type, argument 1, argument 2).
using EventCallback = void (*)(KGAMEDATA* game, Unit* unit, i32 type, u32 arg1, u32 arg2);

// wFlags.
enum : u16 {
  EVENT_FLAG_RUNNING = 0x1,
  EVENT_FLAG_FREE_MARK = 0x2,    // cleared when the record is handed out
  EVENT_FLAG_EVERY_FRAME = 0x4,
  EVENT_FLAG_REMOVE_LATER = 0x8,  // removal asked for while it ran
  EVENT_FLAGS_FREE = 0x2,
};

struct TimedEventRecord {
  u8 nType;
  u16 wFlags;
  i32 nFrame;  // EVENT_EVERY_FRAME for every-frame events
  Unit* pUnit;  // null once the unit was freed while its handler ran
  u32 dwUnitId;
  u32 dwUnitType;
  u32 dwArg1;
  u32 dwArg2;
  TimedEventRecord* pNext;  // in its frame list, or the free list
  TimedEventRecord* pPrev;
  TimedEventRecord* pUnitNext;  // in the unit's own list
  TimedEventRecord* pUnitPrev;
  EventCallback pfnCallback;  // null: the class's default handler
};

struct EventBlock {
  TimedEventRecord aRecords[EVENT_BLOCK_RECORDS];
  TimedEventRecord* pFreeList;
  EventBlock* pNext;
};

struct EventManager {
  u32 nCurrentSlot;
  TimedEventRecord* apHeads[EVENT_CLASSES][EVENT_SLOTS];
  TimedEventRecord* apTails[EVENT_CLASSES][EVENT_SLOTS];
  TimedEventRecord* apEveryFrame[EVENT_CLASSES];  // newest first
  TimedEventRecord* pIterator;  // the record the run takes next
  EventBlock* pBlocks;
};

// Frees an existing manager first; a new one from the game's pool with its
// first block. A null game is a broken invariant (for every entry below).
void EventManagerInit(KGAMEDATA* game);
// Frees every block and the manager; nothing without one.
void EventManagerFree(KGAMEDATA* game);

// Adds an event of the unit (a null unit, a room tile or a freed record is a
// broken invariant). A type of 15 or more adds nothing (null). Frame -1 is an
// every-frame event that runs the default handler; a frame at or before the
// current one becomes the next. The record, or null.
TimedEventRecord* EventAdd(i32 type, i32 frame, KGAMEDATA* game, Unit* unit, EventCallback callback, u32 arg1,
                           u32 arg2);
TimedEventRecord* EventAddToUnit(KGAMEDATA* game, Unit* unit, i32 type, i32 frame, u32 arg1, u32 arg2);
TimedEventRecord* EventAddWithCallback(KGAMEDATA* game, Unit* unit, i32 type, i32 frame, EventCallback callback,
                                       u32 arg1, u32 arg2);
TimedEventRecord* EventAddEveryFrameToUnit(KGAMEDATA* game, Unit* unit, i32 type, u32 arg1, u32 arg2);
TimedEventRecord* EventAddEveryFrameWithCallback(KGAMEDATA* game, Unit* unit, i32 type, EventCallback callback,
                                                 u32 arg1, u32 arg2);

// Removes one record; a running one is removed once its handler returned.
void EventRemove(KGAMEDATA* game, TimedEventRecord* record);
// The unit's events of the type whose argument 1 equals arg1 (all of the type
// for 0).
void EventRemoveUnitEventsOfType(KGAMEDATA* game, Unit* unit, i32 type, u32 arg1);
void EventRemoveUnitEventsByCallback(KGAMEDATA* game, Unit* unit, i32 type, EventCallback callback);
// Every event of the unit; a running record loses its unit and goes when its
// handler returns. The unit's list is left empty.
void EventRemoveAllUnitEvents(KGAMEDATA* game, Unit* unit);
// The same when the unit has events; its list head is cleared in any case.
// Runs before a unit is freed.
void EventFreeUnitEvents(KGAMEDATA* game, Unit* unit);
// The smallest positive frame of the unit's events of the type; 0 for none.
i32 EventGetNextFrameOfType(Unit* unit, i32 type);

// Runs the events due at the game's nFrame.
void EventRunFrame(KGAMEDATA* game);

// The event class of a unit type (0 players, 1 monsters, 2 missiles, 3
// objects, 4 items); -1 for a type without events.
i32 EventClassOfUnitType(u32 type);

// Monster data accessors kept with the events: the AI control record (null
// for a non-monster or one without data), the AI parameter word before it,
// and one of the 16 component bytes (index below 16, monsters only).
void* MonsterGetAiRecord(Unit* monster);
void MonsterSetAiParam(Unit* monster, u32 value);
void MonsterSetByte(Unit* monster, u32 index, u8 value);

// Until the mode handlers of players, monsters, objects, missiles and items
// are built, their stand-ins report each call here (a driver or a test sets
// the reporter; per thread, since games run on their callers' threads).
using EventStandInReporter = void (*)(void* context, KGAMEDATA* game, Unit* unit, i32 type, u32 arg1, u32 arg2);
void EventSetStandInReporter(EventStandInReporter reporter, void* context);
void EventReportStandInCall(KGAMEDATA* game, Unit* unit, i32 type, u32 arg1, u32 arg2);
