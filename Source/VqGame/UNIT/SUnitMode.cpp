/*
 * Turns a unit's animation into timed server events and keeps the marks and references that go
 * with its mode. SUnitResetAnimation loads the sequence or animation record, then
 * SUnitScheduleModeEvents walks it ahead of time and queues an event for each coded frame it
 * reaches and one for the end. The reschedulers work out the frames played so far from nAnimFrame,
 * drop the queued events and queue the rest again through Restart. They need
 * SUnitScheduleModeEvents to have run first, because the reset of a plain animation leaves
 * nAnimFrame at 0 and only scheduling stores the mode's starting frame there.
 */
#include "VqGame/UNIT/SUnitMode.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "Corbel/Src/ErrorManager.h"
#include "Tessel/KStr.h"
#include "VqCommon/DATATBLS/AnimData.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/SKILLS/SkillSequence.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitAnim.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Arena.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/ITEMS/InvMode.h"
#include "VqGame/ITEMS/Items.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitDmg.h"
#include "VqGame/UNIT/SUnitMsg.h"

namespace {

// Animation positions, lengths and rates count 1/256 of a frame: a rate of 256 plays one animation
// frame per game frame, 128 one every second game frame.
constexpr i64 kFrameOne = 256;
constexpr i64 kFarFrames = i64{1} << 40;
constexpr i64 kLastEventFrame = UNIT_ANIM_EVENT_FRAMES - 1;
constexpr u32 kFlagsChanged = 0x11;
// Holds SUNIT_FLAG_PENDING_EVENT (0x400), so a pending event ends with SUnitClearChanges.
constexpr u32 kFlagsEventMarks = 0x8400;
// Bits 11 and 16 are the two jump flags that SUnitTeleport sets.
constexpr u32 kFlagsExMarks = (1u << 11) | (1u << 12) | (1u << 16) | (1u << 21);
constexpr u32 kFlagUnitRefresh = 0x100;
constexpr u32 kFlagMonsterDataMark = 0x800;
constexpr u32 kFlagItemChanged = 0x1000;
constexpr u32 kFlagExMonsterMark = 1u << 16;
constexpr u32 kItemFlagsChanged = 0x20 | 0x2000;
constexpr u32 kPlayerSequenceMode = 18;
constexpr u32 kMonsterSequenceMode = 14;

// Saturates instead of wrapping, so a due frame too large for 32 bits stays far in the future and
// does not turn negative.
i32 ToS32(i64 v) {
  return static_cast<i32>(std::clamp<i64>(v, std::numeric_limits<i32>::min(), std::numeric_limits<i32>::max()));
}

// The event code of animation frame f of the mode being played: from the
// skill sequence, else the animation record. Frames outside 0-143 have none.
i32 FrameEvent(const Unit* unit, i64 f) {
  // Guards the abEvents index below; the callers' 64-bit frame numbers can run past the table.
  if (f < 0 || f > kLastEventFrame) return 0;
  if (const auto* seq = static_cast<const SkillSequence*>(unit->hAnimSequence)) {
    i32 ev = 0;
    // The sequence is asked by position, not by frame number: frame 10 is passed as 2560.
    SequenceGetFrameEvent(seq, static_cast<i32>(f * kFrameOne), &ev);
    return ev;
  }
  return unit->pAnimData ? unit->pAnimData->abEvents[f] : 0;
}

void AddModeEvent(KGAMEDATA* game, Unit* unit, i32 type, i64 due, u32 arg1, u32 arg2) {
  EventAddToUnit(game, unit, type, ToS32(due), arg1, arg2);
}

// What the schedulers walk: total length and advance per game frame, both in 1/256 frame.
struct Play {
  i64 length;
  i64 rate;
};

// The sequence's length and rate while one plays, else the animation's; a
// rate below 1 plays nothing.
Play PlayOf(const Unit* unit) {
  if (unit->hAnimSequence) return {unit->nSeqLength, unit->nSeqRate};
  return {unit->nFrameCount, unit->nAnimRate};
}

// Steps of b needed to cover a, for positive a and b: 2304 by 256 gives 9, 2305 gives 10. Both
// callers sit inside loops whose condition keeps a above zero.
i64 CeilDiv(i64 a, i64 b) { return (a + b - 1) / b; }

// The reschedulers' loop from k frames played: E, F and P as the schedule
// reads them; stretches with no frame 0-143 ahead are counted, not walked.
void RescheduleFrom(KGAMEDATA* game, Unit* unit, i64 k) {
  const Play play = PlayOf(unit);
  // Without this a zero or negative rate would keep the loop below from ever reaching the length.
  if (play.rate <= 0) {
    AddModeEvent(game, unit, SUNIT_EVENT_MODE_END, static_cast<i64>(game->nFrame) + 1, 0, 0);
    return;
  }
  const i64 now = game->nFrame;
  // Here e is the game frame of the current step, f the next animation frame to read and p the
  // position. Starting f at k - 1 reads one frame before the current one again: with k = 4 and
  // rate 256 the first step reads frames 3, 4 and 5.
  i64 e = now, f = k - 1, p = k * kFrameOne;
  while (p + play.rate < play.length) {
    // Steps still to take before the end; with length 2560, rate 256 and p = 0 that is 9, which
    // puts the end event at now + 10.
    const i64 left = CeilDiv(play.length - p - play.rate, play.rate);
    const i64 next = p + play.rate;
    if (f > kLastEventFrame) {
      e += left;
      break;
    }
    // Division truncates toward zero, so a position above -256 already counts as frame 0. From k =
    // -4 at rate 256 three steps are skipped, p becomes -256, and the fourth step lands on frame
    // 0.
    if (next <= -kFrameOne) {
      // Below frame 0 nothing is read; jump to the first step that reaches it.
      const i64 skip = std::min(left, (-kFrameOne - next) / play.rate + 1);
      e += skip;
      p += skip * play.rate;
      continue;
    }
    e += 1;
    p = next;
    const i64 last = p / kFrameOne;
    // A rate above 256 passes several frames in one step; all of them are read and fall due on the
    // same game frame.
    for (i64 g = std::max<i64>(f, 0); g <= std::min(last, kLastEventFrame); ++g) {
      const i32 code = FrameEvent(unit, g);
      if (code >= 1 && code <= 4)
        AddModeEvent(game, unit, SUNIT_EVENT_MODE_FRAME, e, static_cast<u32>(code), 0);
    }
    // Keeps a slow rate from raising a frame's event again while p stays within that frame.
    if (last >= f) f = last + 1;
  }
  // An animation too short for a single step still ends two frames from now, not at once.
  AddModeEvent(game, unit, SUNIT_EVENT_MODE_END, e == now ? now + 2 : e + 1, 0, 0);
}

// The frames that count as played before a reschedule, with the mode's new
// beginning stored; events of types 0 and 1 go first.
void Restart(KGAMEDATA* game, Unit* unit, i64 k) {
  // Far past any animation either way; keeps k x 256 within 64 bits.
  k = std::clamp<i64>(k, -kFarFrames, kFarFrames);
  // Stores the beginning that fits k played frames, so a later Elapsed returns k plus the frames
  // since. At game frame 100 with k = 7 the beginning is frame 93, stored as 23808.
  unit->nAnimFrame = static_cast<i32>((static_cast<i64>(game->nFrame) - k) * kFrameOne);
  RescheduleFrom(game, unit, k);
}

// Game frames since the stored beginning; reads nAnimFrame as a game-frame stamp, not as an
// animation position.
i64 Elapsed(KGAMEDATA* game, Unit* unit) {
  return static_cast<i64>(game->nFrame) - unit->nAnimFrame / static_cast<i32>(kFrameOne);
}

void NeedGameAndUnit(KGAMEDATA* game, Unit* unit) {
  if (!game || !unit) ERROR_HALT(__LINE__);
}

ObjectData* PortalData(Unit* portal) {
  if (!portal || portal->eType != UNIT_OBJECT || !portal->uTypeData) ERROR_HALT(__LINE__);
  return static_cast<ObjectData*>(portal->uTypeData);
}

// The types whose hPath is read as a UnitPath here; for others it must not be cast.
bool IsMover(const Unit* unit) {
  return unit->eType == UNIT_PLAYER || unit->eType == UNIT_MONSTER || unit->eType == UNIT_MISSILE;
}

}  // namespace

void SUnitSetEventId(Unit* unit, u16 eventId, u32 argument) {
  if (!unit) ERROR_HALT(__LINE__);
  // There is one slot: a second event before SUnitClearChanges replaces the first.
  unit->wPendingEvent = eventId;
  unit->dwPendingEventArg = argument;
  UnitMarkChanged(unit);
  unit->dwFlags |= SUNIT_FLAG_PENDING_EVENT;
}

// Must run after the unit's changes were sent and after SUnitUpdateVisibility, which does nothing
// once the collision flag is down.
void SUnitClearChanges(KGAMEDATA* game, Unit* unit) {
  if (!unit) ERROR_HALT(__LINE__);
  StatsFreeChangeList(unit);
  SUnitMsgFreeQueue(unit);
  unit->dwFlags &= ~kFlagsChanged;
  UnitSetCollisionFlag(unit, 0);
  unit->dwFlags &= ~kFlagsEventMarks;
  unit->dwFlagsEx &= ~kFlagsExMarks;
  StatesClearChanged(unit);
  InvModeClearUnitItemUpdates(unit);
  ItemsClearHeldChanges(game, unit);
  StatsClearChanged(unit);
  switch (unit->eType) {
    case UNIT_PLAYER:
      StatsSetUnitStat(unit, STATS_EXPERIENCE_GAINED, -1, 0);
      unit->dwFlags &= ~kFlagUnitRefresh;
      ArenaClearScoreChanged(unit);
      break;
    case UNIT_MONSTER:
      unit->dwFlags &= ~kFlagUnitRefresh;
      if (unit->dwFlags & kFlagMonsterDataMark) {
        unit->dwFlags &= ~kFlagMonsterDataMark;
        MonsterSetDataFlags(unit, 1, 0);
      }
      unit->dwFlagsEx &= ~kFlagExMonsterMark;
      break;
    case UNIT_OBJECT:
      unit->dwFlags &= ~kFlagUnitRefresh;
      break;
    case UNIT_ITEM:
      unit->dwFlags &= ~kFlagItemChanged;
      ITEMSDataSetFlags(unit, kItemFlagsChanged, 0);
      break;
    default:
      break;
  }
}

i32 SUnitSetMode(KGAMEDATA* game, Unit* unit, u32 mode) {
  SUnitDmgClearPendingHits(game, unit);
  return UnitSetMode(unit, mode);
}

// Picks between a skill sequence and a plain animation. A player or monster in its sequence mode
// without a skill sequence falls through to the plain case.
void SUnitResetAnimation(Unit* unit) {
  if (!unit) ERROR_HALT(__LINE__);
  unit->nAnimEvent = 0;
  const bool sequenceMode = (unit->eType == UNIT_PLAYER && unit->dwMode == kPlayerSequenceMode) ||
                            (unit->eType == UNIT_MONSTER && unit->dwMode == kMonsterSequenceMode);
  if (sequenceMode && UnitGetSkillSequence(unit)) {
    UnitStartSkillSequence(unit);
    UnitSetAnimData(unit, __FILE__, __LINE__);
    return;
  }
  // PlayOf and FrameEvent prefer the sequence whenever this is set, so one left over from the
  // previous mode would drive the new mode's timing.
  unit->hAnimSequence = nullptr;
  unit->nAnimFrame = 0;
  if (unit->hPath) UnitSetAnimData(unit, __FILE__, __LINE__);
  else UnitSetAnimRecord(unit, unit->eType, unit->dwClassId, unit->dwMode);
  // A record of 10 frames gives a length of 2560. Without a record the length is 0, and at a
  // positive rate scheduling then queues just the end event, two frames ahead.
  const i64 frames = unit->pAnimData ? static_cast<i64>(unit->pAnimData->dwFrames) : 0;
  unit->nFrameCount = static_cast<i32>(frames * kFrameOne);
}

void SUnitValidatePathTarget(KGAMEDATA* game, Unit* unit) {
  if (!game || !unit || !unit->hPath) ERROR_HALT(__LINE__);
  if (!IsMover(unit)) return;
  auto* path = static_cast<UnitPath*>(unit->hPath);
  Unit* target = path->hTarget;  // read in place: every step of every mover asks
  if (!target) return;
  u32 type = 0, id = 0;
  PathGetTargetTypeAndId(path, &type, &id);
  // The target pointer may be stale, so it is compared with the unit found by type and id and
  // never dereferenced here.
  Unit* found = SUnitFindUnit(game, type, id);
  const bool worn = found && found->eType == UNIT_ITEM &&
                    (found->dwMode == ITEM_MODE_BODY || found->dwMode == ITEM_MODE_BELT);
  if (found != target || worn) PathSetTargetUnit(path, nullptr);
}

Unit* SUnitGetTargetUnit(KGAMEDATA* game, Unit* unit) {
  // Validation can clear the path's target, so this getter may change the unit's path.
  SUnitValidatePathTarget(game, unit);
  if (!IsMover(unit)) return nullptr;
  Unit* target = PathGetTargetUnit(static_cast<UnitPath*>(unit->hPath));
  return target == unit ? nullptr : target;
}

void SUnitScheduleModeEvents(KGAMEDATA* game, Unit* unit) {
  NeedGameAndUnit(game, unit);
  const i64 now = game->nFrame;
  // A mode may start partway in: start frame 3 gives s = 768, and the scan begins at frame 3.
  const i64 s = static_cast<i64>(UnitGetModeStartFrame(unit)) * kFrameOne;
  const Play play = PlayOf(unit);
  if (play.rate <= 0) {
    AddModeEvent(game, unit, SUNIT_EVENT_MODE_END, now + 1, 0, 0);
    return;
  }
  u32 counter = 0;
  i64 e = now, f = s / kFrameOne, p = s + play.rate;
  while (p < play.length) {
    if (f > kLastEventFrame) {
      // The scan has stopped for good: only the count of frames is left.
      e += CeilDiv(play.length - p, play.rate);
      break;
    }
    e += 1;
    // With length 2560 and rate 512, frames 0 to 2 fall due at now + 1, frames 3 and 4 at now + 2,
    // and the end at now + 5.
    for (; f <= p / kFrameOne && f <= kLastEventFrame; ++f) {
      const i32 code = FrameEvent(unit, f);
      // Codes 1, 2 and 4 carry a running number from 0 as second argument; code 3 carries 0 and
      // does not advance it.
      if (code == 1 || code == 2 || code == 4)
        AddModeEvent(game, unit, SUNIT_EVENT_MODE_FRAME, e, static_cast<u32>(code), counter++);
      else if (code == 3)
        AddModeEvent(game, unit, SUNIT_EVENT_MODE_FRAME, e, 3, 0);
    }
    p += play.rate;
  }
  AddModeEvent(game, unit, SUNIT_EVENT_MODE_END, e == now ? now + 2 : e + 1, 0, 0);
  // Written last, as the beginning that Elapsed measures from.
  unit->nAnimFrame = static_cast<i32>(now * kFrameOne);
}

// With 10 frames played and percent 30 the mode goes on as if 7 had passed. Above 100 the count
// turns negative, which puts the beginning in the future.
void SUnitRescheduleModeEventsByPercent(KGAMEDATA* game, Unit* unit, i32 percent) {
  NeedGameAndUnit(game, unit);
  SUnitRemoveModeEvents(game, unit);
  Restart(game, unit, Elapsed(game, unit) * (100 - static_cast<i64>(percent)) / 100);
}

void SUnitRescheduleModeEventsByFrames(KGAMEDATA* game, Unit* unit, i32 frames) {
  NeedGameAndUnit(game, unit);
  if (frames < 1) return;
  SUnitRemoveModeEvents(game, unit);
  // 10 frames played less 4 leaves 6, so the end moves 4 frames later.
  Restart(game, unit, Elapsed(game, unit) - frames);
}

void SUnitRestartModeEventsAt(KGAMEDATA* game, Unit* unit, i32 frame) {
  NeedGameAndUnit(game, unit);
  // The old events must go first, or hits and the mode's end would come twice.
  SUnitRemoveModeEvents(game, unit);
  Restart(game, unit, frame);
}

void SUnitRemoveModeEvents(KGAMEDATA* game, Unit* unit) {
  EventRemoveUnitEventsOfType(game, unit, SUNIT_EVENT_MODE_FRAME, 0);
  EventRemoveUnitEventsOfType(game, unit, SUNIT_EVENT_MODE_END, 0);
}

// The end event stays queued; only the frame events are replaced.
void SUnitSetEveryFrameModeEvent(KGAMEDATA* game, Unit* unit) {
  EventRemoveUnitEventsOfType(game, unit, SUNIT_EVENT_MODE_FRAME, 0);
  EventAddEveryFrameToUnit(game, unit, SUNIT_EVENT_MODE_FRAME, 0, 0);
}

void SUnitSetTimedEvents(Unit* unit, TimedEventRecord* head) {
  // Just the head pointer changes; the previous list is neither walked nor freed.
  if (unit) unit->pTimedEvents = head;
}

TimedEventRecord* SUnitGetTimedEvents(Unit* unit) { return unit ? unit->pTimedEvents : nullptr; }

void SUnitLinkPortals(Unit* a, Unit* b) {
  // Both portals are checked before either is written.
  ObjectData* da = PortalData(a);
  ObjectData* db = PortalData(b);
  da->nPartnerX = UnitGetX(b);
  da->nPartnerY = UnitGetY(b);
  db->nPartnerX = UnitGetX(a);
  db->nPartnerY = UnitGetY(a);
  RoomCoords c{};
  // A portal without a room leaves the other's partner tile as it was.
  if (GameRoom* room = UnitGetRoom(b)) {
    DungeonGetRoomCoords(room, &c);
    da->nPartnerTileX = c.nTileX;
    da->nPartnerTileY = c.nTileY;
  }
  if (GameRoom* room = UnitGetRoom(a)) {
    DungeonGetRoomCoords(room, &c);
    db->nPartnerTileX = c.nTileX;
    db->nPartnerTileY = c.nTileY;
  }
}

Unit* SUnitGetPortalPartner(KGAMEDATA* game, Unit* portal) {
  ObjectData* d = PortalData(portal);
  if (!game) ERROR_HALT(__LINE__);
  const i32 act = DungeonGetActFromLevelId(d->nObjectCode1);
  // An act out of range or not loaded skips the activation, but the lookup below still runs.
  WorldAct* record = act >= 0 && act < static_cast<i32>(GAME_ACTS) ? game->apActs[act] : nullptr;
  if (record && !DungeonFindRoomInActByTile(record, d->nPartnerTileX, d->nPartnerTileY)) {
    if (GameRoom* room = DrlgActivateRoomAt(record, d->nPartnerTileX, d->nPartnerTileY))
      SrvActivateRoom(game, room);
  }
  // Looked up after the activation, so that units the room brings with it can be found.
  return SUnitFindUnit(game, portal->dwOwnerType, portal->dwOwnerId);
}

void SUnitGetSummary(Unit* unit, SUnitSummary* summary) {
  if (!unit || !summary) ERROR_HALT(__LINE__);
  // The caller's dwReserved survives the clearing, so it must hold a defined value on entry.
  const u32 reserved = summary->dwReserved;
  std::memset(summary, 0, sizeof(*summary));
  summary->dwReserved = reserved;
  summary->dwType = unit->eType;
  summary->dwClassId = static_cast<u32>(unit->dwClassId);
  summary->dwUnitId = unit->dwUnitId;
  summary->dwMode = unit->dwMode;
  summary->dwX = static_cast<u32>(UnitGetX(unit));
  summary->dwY = static_cast<u32>(UnitGetY(unit));
  summary->dwOwnerType = unit->dwOwnerType;
  summary->dwOwnerId = unit->dwOwnerId;
  if (unit->eType == UNIT_PLAYER && unit->uTypeData)
    KStrCopy(summary->szName, UnitGetPlayerData(unit)->szName, sizeof(summary->szName));
}

void SUnitSetLinkedMonsterId(Unit* monster, u32 id) {
  if (!monster) ERROR_HALT(__LINE__);
  if (monster->eType == UNIT_MONSTER && monster->uTypeData)
    static_cast<MonsterData*>(monster->uTypeData)->dwLinkedMonsterId = id;
}

// Returns 0 for other unit types and for a monster without data, the same as a stored id of 0.
u32 SUnitGetLinkedMonsterId(Unit* monster) {
  if (!monster) ERROR_HALT(__LINE__);
  if (monster->eType != UNIT_MONSTER || !monster->uTypeData) return 0;
  return static_cast<MonsterData*>(monster->uTypeData)->dwLinkedMonsterId;
}

void SUnitSetOperateByte(Unit* unit, u8 value) {
  if (!unit) ERROR_HALT(__LINE__);
  unit->nOperateByte = value;
}

u8 SUnitGetOperateByte(Unit* unit) {
  if (!unit) ERROR_HALT(__LINE__);
  return unit->nOperateByte;
}
