// What a server unit shows of itself from frame to frame: the pending event
// of its next update, the change marks that live one frame, the mode setter,
// the animation reset of a new mode, and the translation of a mode's
// animation into timed events (type 0 for each event frame, type 1 for the
// mode's end), so the server knows when an attack hits or a mode ends without
// drawing anything. Beside them the accessors the mode code shares: the
// path's target, a portal's partner, the host's unit summary.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct TimedEventRecord;

inline constexpr i32 SUNIT_EVENT_MODE_FRAME = 0;
inline constexpr i32 SUNIT_EVENT_MODE_END = 1;

// dwFlags bits.
enum : u32 {
  SUNIT_FLAG_PENDING_EVENT = 0x400,
};

// The host's summary of a unit, 52 bytes a record.
struct SUnitSummary {
  u32 dwType;
  u32 dwClassId;
  u32 dwUnitId;
  u32 dwMode;
  u32 dwX;
  u32 dwY;
  u32 dwOwnerType;
  u32 dwOwnerId;
  u32 dwReserved;  // not written here
  char szName[16];
};
static_assert(sizeof(SUnitSummary) == 52);

// Stores the pending event, marks the unit changed (null is fatal).
void SUnitSetEventId(Unit* unit, u16 eventId, u32 argument);
// Clears the unit's one-frame change marks once its changes went out (null
// is fatal).
void SUnitClearChanges(KGAMEDATA* game, Unit* unit);
// Drops the unit's pending hits (an interrupted attack never lands), then
// sets the mode.
i32 SUnitSetMode(KGAMEDATA* game, Unit* unit, u32 mode);
// Sets up the animation of the unit's new mode (null is fatal).
void SUnitResetAnimation(Unit* unit);
// Drops a path target that is gone or now worn or belted (a null game, unit
// or position record is fatal; units without a path have no target).
void SUnitValidatePathTarget(KGAMEDATA* game, Unit* unit);
// The validated path target; null for none or the unit itself.
Unit* SUnitGetTargetUnit(KGAMEDATA* game, Unit* unit);

// Schedules the frame events and the end of the mode that just started; the
// mode's beginning (nFrame x 256) goes into nAnimFrame. Frames from 144 on
// raise no events.
void SUnitScheduleModeEvents(KGAMEDATA* game, Unit* unit);
// Reschedule the current mode as if only (100 - percent) % of its frames so
// far had passed; as if it began `frames` frames later (below 1: nothing);
// as if it began `frame` frames ago. Only frames 0-143 raise events.
void SUnitRescheduleModeEventsByPercent(KGAMEDATA* game, Unit* unit, i32 percent);
void SUnitRescheduleModeEventsByFrames(KGAMEDATA* game, Unit* unit, i32 frames);
void SUnitRestartModeEventsAt(KGAMEDATA* game, Unit* unit, i32 frame);
// The unit's events of types 0 and 1.
void SUnitRemoveModeEvents(KGAMEDATA* game, Unit* unit);
// Its type-0 events replaced by one every-frame event (walking and running).
void SUnitSetEveryFrameModeEvent(KGAMEDATA* game, Unit* unit);
void SUnitSetTimedEvents(Unit* unit, TimedEventRecord* head);  // null unit ignored
TimedEventRecord* SUnitGetTimedEvents(Unit* unit);           // null for null

// Each portal keeps the other's square and room tile point (null is fatal).
void SUnitLinkPortals(Unit* a, Unit* b);
// The partner portal (its owner reference), its room activated first.
Unit* SUnitGetPortalPartner(KGAMEDATA* game, Unit* portal);
void SUnitGetSummary(Unit* unit, SUnitSummary* summary);

// A null unit is fatal for these.
void SUnitSetLinkedMonsterId(Unit* monster, u32 id);
u32 SUnitGetLinkedMonsterId(Unit* monster);
void SUnitSetOperateByte(Unit* unit, u8 value);
u8 SUnitGetOperateByte(Unit* unit);
