/*
 * Moves a unit's animation one tick at a time and answers which mode, frame and event it shows. A
 * plain animation moves nAnimFrame up toward nFrameCount; a running sequence moves nSeqFrame
 * instead, derives nAnimFrame from it and counts nFrameCount down as the time left.
 * UnitAdvanceAnimation chooses between the two by hAnimSequence and clears the last event first,
 * so an event lasts until the next tick. Plain events come from the record in pAnimData; without
 * one the frames still move but carry no events.
 */
#include "VqCommon/UNITS/UnitAnim.h"

#include "Corbel/Src/ErrorManager.h"
#include "VqCommon/DATATBLS/AnimData.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/SKILLS/SkillSequence.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/Units.h"

namespace {

bool Mover(const Unit* unit) { return unit->eType == UNIT_PLAYER || unit->eType == UNIT_MONSTER; }

bool InSequence(const Unit* unit) { return unit->hAnimSequence && Mover(unit); }

// An event byte 1..4 of a frame becomes the unit's event; a later frame wins.
inline void RecordEvent(Unit* unit, i32 frame) {
  const AnimDataRecord* data = unit->pAnimData;
  // The unsigned comparison turns away negative frames as well as those past the event bytes.
  if (!data || static_cast<u32>(frame) >= static_cast<u32>(UNIT_ANIM_EVENT_FRAMES)) return;
  const u8 e = data->abEvents[frame];
  if (e >= 1 && e <= 4) unit->nAnimEvent = e;
}

inline void RecordEvents(Unit* unit, i32 from, i32 to) {
  if (!unit->pAnimData) return;
  if (from < 0) from = 0;
  if (to >= UNIT_ANIM_EVENT_FRAMES) to = UNIT_ANIM_EVENT_FRAMES - 1;
  for (i32 f = from; f <= to; ++f) RecordEvent(unit, f);
}

// The row's count is passed on unshifted as an 8.8 value; a mode outside the row's array gives 0.
i32 ObjectFrameCount(Unit* unit) {
  const ObjectsRecord* row = ObjectGetTxt(unit);
  return row && unit->dwMode < NUM_OBJECT_MODES_ANIM ? row->nFrameCnt[unit->dwMode] : 0;
}

}  // namespace

void UnitSetAnimDataRecord(Unit* unit, u32 type, i32 classId, u32 mode) {
  if (!unit) ERROR_HALT(__LINE__);
  unit->pAnimData = DataTablesGetUnitAnimInfo(unit, classId, static_cast<i32>(mode), type, unit->pInventory);
}

void UnitSetAnimRecord(Unit* unit, u32 type, i32 classId, u32 mode) {
  UnitSetAnimDataRecord(unit, type, classId, mode);
}

// nSeqFrame must already hold the new position, while oldFrame is the one before the step. The
// shown frame is set whole, without a fraction.
i32 UnitEvalSequencePosition(Unit* unit, i32 oldFrame) {
  i32 mode = 0, frame = 0, third = 0, event = 0;
  SequenceGetFrameData(static_cast<const SkillSequence*>(unit->hAnimSequence), unit->nSeqFrame, oldFrame, &mode,
                       &frame, &third, &event);
  unit->nAnimFrame = frame << 8;
  const bool changed = unit->dwSeqMode != static_cast<u32>(mode);
  unit->dwSeqMode = static_cast<u32>(mode);
  unit->nAnimEvent = static_cast<u8>(event);
  return changed;
}

void UnitStartSequence(Unit* unit) {
  if (!unit) ERROR_HALT(__LINE__);
  const SkillSequence* sequence = UnitGetSkillSequence(unit);
  if (!sequence) return;
  const i32 frames = UnitGetSkillSequenceFrames(unit);
  unit->hAnimSequence = const_cast<SkillSequence*>(sequence);
  unit->nSeqLength = frames << 8;
  unit->nSeqFrame = 0;
  unit->nSeqRate = 0x100;
  unit->nFrameCount = frames << 8;
  // Reads the sequence and its position from the unit, so those fields must be set before it. Its
  // result is not needed, as the switch flag is set next in any case.
  UnitEvalSequencePosition(unit, 0);
  unit->dwFlags |= UNIT_FLAG_SEQ_SWITCHED;
}

// Unlike UnitStartSequence, leaves the shown frame, mode and event as they were until the first
// advance.
void UnitStartSkillSequence(Unit* unit) {
  if (!unit) ERROR_HALT(__LINE__);
  const SkillSequence* sequence = UnitGetSkillSequence(unit);
  if (!sequence) return;
  const i64 frames = UnitGetSkillSequenceFrames(unit);
  unit->hAnimSequence = const_cast<SkillSequence*>(sequence);
  unit->nSeqLength = static_cast<i32>(frames << 8);
  unit->nSeqFrame = 0;
  unit->nSeqRate = 0x100;
  unit->nFrameCount = static_cast<i32>(frames << 8);
  unit->dwFlags |= UNIT_FLAG_SEQ_SWITCHED;
}

namespace {

[[gnu::noinline]] void AdvanceSequence(Unit* unit) {
  // The flag speaks for this tick alone: cleared here, set again below only if the shown mode
  // changed.
  unit->dwFlags &= ~UNIT_FLAG_SEQ_SWITCHED;
  const i32 old = unit->nSeqFrame;
  i32 frame = old + unit->nSeqRate;
  if (frame >= unit->nSeqLength) frame -= unit->nSeqLength;
  unit->nSeqFrame = frame;
  // The time left keeps falling even when the sequence frame wraps; UnitIsAnimFinished relies on
  // it reaching 0.
  unit->nFrameCount -= unit->nSeqRate;
  if (UnitEvalSequencePosition(unit, old)) unit->dwFlags |= UNIT_FLAG_SEQ_SWITCHED;
}

// Any tick: the frames passed, every wrap with the loop start, and the
// events of them all.
[[gnu::noinline]] void AdvanceFrames(Unit* unit) {
  const i32 count = unit->nFrameCount;
  // A record of no frames (or a broken count) rests on frame 0.
  if (count <= 0) {
    unit->nAnimFrame = 0;
    return;
  }
  const i32 rate = unit->nAnimRate;
  // At a rate of a full frame or more, the current frame was already counted on the tick that
  // reached it, so events start at the next one. A slower rate reads the current frame again: from
  // 0x300 at rate 0x80, k is 3 and so is the frame reached.
  i32 k = (unit->nAnimFrame >> 8) + (rate >= 0x100 ? 1 : 0);
  i32 frame = unit->nAnimFrame + rate;
  if (frame >= count) {
    // Only what shows as a player restarts its loops past 0.
    i32 loop = unit->eType == UNIT_PLAYER || (unit->dwFlagsEx & UNIT_FLAGEX_SHAPESHIFTED)
                   ? UnitGetLoopStartFrame(unit) << 8
                   : 0;
    // A loop start at or past the end would never leave the loop.
    if (loop >= count) loop = 0;
    const AnimDataRecord* data = unit->pAnimData;
    // With count 0xA00, frame 0xA80 and loop 0, end is 9 and after is 0x80.
    const i32 end = (count >> 8) - 1, after = frame - count + loop;
    if (data && k >= end && k <= end + 1 && after < count && (after >> 8) <= 1 && end < UNIT_ANIM_EVENT_FRAMES - 1) {
      // One wrap over at most one frame before the end and two from 0.
      const u8 last = k <= end ? data->abEvents[end] : 0, zero = data->abEvents[0],
               one = data->abEvents[after >> 8];
      // Subtracting 1 as a byte turns 0 into 255, so one comparison accepts exactly 1 to 4. The
      // later frames are tested after it and override it.
      u8 event = static_cast<u8>(last - 1) < 4 ? last : 0;
      if (static_cast<u8>(zero - 1) < 4) event = zero;
      if (static_cast<u8>(one - 1) < 4) event = one;
      unit->nAnimEvent = event;
      unit->nAnimFrame = after;
      return;
    }
    // loop is below count, so each lap brings the frame closer to the end of the loop. Events
    // restart from frame 0 rather than the loop start, as in the single-wrap branch above.
    do {
      RecordEvents(unit, k, (count >> 8) - 1);
      frame -= count;
      k = 0;
      frame += loop;
    } while (frame >= count);
  }
  RecordEvents(unit, k, frame >> 8);
  unit->nAnimFrame = frame;
}

}  // namespace

void UnitAdvanceAnimation(Unit* unit) {
  unit->nAnimEvent = 0;
  if (unit->hAnimSequence) return AdvanceSequence(unit);
  const i32 count = unit->nFrameCount, rate = unit->nAnimRate, old = unit->nAnimFrame;
  const AnimDataRecord* data = unit->pAnimData;
  const i32 sum = old + rate;
  // The usual tick stays before the end and passes one or two frames within
  // the event bytes; it reads only the animation fields of the unit and
  // picks the event without branching on the bytes, so that the ticks of
  // many units overlap. Wraps and the rest take the full road.
  if (!data || static_cast<u32>(rate) >= 0x200 || static_cast<u32>(old) >= static_cast<u32>(count) ||
      count >= (UNIT_ANIM_EVENT_FRAMES << 8) || sum >= count)
    return AdvanceFrames(unit);
  // From 0x3C0 at rate 0x180, k is 4 and the sum 0x540 reaches frame 5. The checks above keep both
  // indexes inside the event bytes.
  const i32 k = (old >> 8) + (rate >= 0x100 ? 1 : 0), reached = sum >> 8;  // k <= reached <= k + 1
  const u8 first = data->abEvents[k], second = data->abEvents[reached];
  // All ones for an event byte of 1 to 4, otherwise zero.
  const u32 firstMask = 0u - static_cast<u32>(static_cast<u8>(first - 1) < 4);
  const u32 secondMask = 0u - static_cast<u32>(static_cast<u8>(second - 1) < 4);
  // The later frame wins when it has an event: bytes 2 and 3 give 3, bytes 2 and 0 give 2.
  unit->nAnimEvent = static_cast<u8>((second & secondMask) | (first & firstMask & ~secondMask));
  unit->nAnimFrame = sum;
}

u32 UnitGetAnimOrSeqMode(Unit* unit) {
  if (!unit) return 0;
  return InSequence(unit) ? unit->dwSeqMode : unit->dwMode;
}

void UnitSetAnimOrSeqMode(Unit* unit, u32 mode) {
  if (!unit) ERROR_HALT(__LINE__);
  (InSequence(unit) ? unit->dwSeqMode : unit->dwMode) = mode;
}

void UnitSetAnimSpeed(Unit* unit, i32 rate) {
  if (!unit) return;
  // The rate is stored in 16 signed bits, so an unclamped 40000 would turn negative.
  unit->nAnimRate = static_cast<i16>(rate < 0 ? 0 : rate > UNIT_ANIM_MAX_RATE ? UNIT_ANIM_MAX_RATE : rate);
}

void UnitSetAnimSeqFrame(Unit* unit, i32 frame) {
  if (!unit) ERROR_HALT(__LINE__);
  // Keeps the fraction: 0x2C0 set to frame 5 becomes 0x5C0.
  unit->nSeqFrame = static_cast<i32>((static_cast<u32>(frame) << 8) | (static_cast<u32>(unit->nSeqFrame) & 0xFF));
}

i32 UnitIsAnimFinished(Unit* unit) {
  if (!unit) ERROR_HALT(__LINE__);
  if (unit->hAnimSequence) return unit->nFrameCount <= 0;
  // True already on the tick before the wrap: frame 0x900 at rate 0x100 with count 0xA00 is
  // finished.
  return unit->nAnimFrame + unit->nAnimRate >= unit->nFrameCount;
}

void UnitGetAnimFrame(Unit* unit, i32* frame, i32* count) {
  if (!unit) ERROR_HALT(__LINE__);
  i32 f = 0, c = 0;
  UnitGetAnimFrameRaw(unit, &f, &c);
  if (frame) *frame = f >> 8;
  if (count) *count = c >> 8;
}

void UnitGetAnimFrameRaw(Unit* unit, i32* frame, i32* count) {
  i32 f = 0, c = 0;
  if (unit) {
    f = unit->nAnimFrame;
    c = unit->eType == UNIT_OBJECT ? ObjectFrameCount(unit) : unit->nFrameCount;
  }
  if (frame) *frame = f;
  if (count) *count = c;
}

u8 UnitGetAnimEventAt(Unit* unit, i32 frame) {
  if (!unit) ERROR_HALT(__LINE__);
  if (static_cast<u32>(frame) >= static_cast<u32>(UNIT_ANIM_EVENT_FRAMES)) return 0;
  // Decided by the unit's mode and not by hAnimSequence; the sequence reader takes the frame in
  // 8.8, hence the shift.
  if ((unit->eType == UNIT_PLAYER && unit->dwMode == PLRMODE_SEQUENCE) ||
      (unit->eType == UNIT_MONSTER && unit->dwMode == MONMODE_SEQUENCE)) {
    i32 event = 0;
    SequenceGetFrameEvent(UnitGetSkillSequence(unit), frame << 8, &event);
    return static_cast<u8>(event);
  }
  return unit->pAnimData ? unit->pAnimData->abEvents[frame] : 0;
}

// Wraps by a single subtraction and leaves events and sequences alone.
void UnitStepAnimFrame(Unit* unit) {
  if (!unit) return;
  unit->nAnimFrame += unit->nAnimRate;
  if (unit->nAnimFrame >= unit->nFrameCount) unit->nAnimFrame -= unit->nFrameCount;
}

void UnitStepAnimFrameInLoop(Unit* unit, i32 firstFrame, i32 lastFrame) {
  if (!unit) return;
  unit->nAnimFrame += unit->nAnimRate;
  // The overshoot carries over: with frames 2 to 6, 0x680 becomes 0x280, so lastFrame itself is
  // not shown.
  if (unit->nAnimFrame >= lastFrame << 8) unit->nAnimFrame = (firstFrame << 8) + (unit->nAnimFrame - (lastFrame << 8));
}
