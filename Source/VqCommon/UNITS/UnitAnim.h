// Unit animation: the per-tick advance of frames and sequences with the
// events the frames carry, and the frame and event queries. Frames and rates
// are 8.8 fixed point (0x100 one frame).
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;

inline constexpr i32 UNIT_ANIM_EVENT_FRAMES = 144;
inline constexpr i32 UNIT_ANIM_MAX_RATE = 0x7FFF;

// One tick: frames move by the rate, the events of the frames passed are
// recorded (the last wins); a sequence moves its own frame instead. A frame
// count of 0 or less ends at frame 0 with no event.
void UnitAdvanceAnimation(Unit* unit);
// The animation record of that type, class and mode with the unit's
// inventory, stored in the unit.
void UnitSetAnimDataRecord(Unit* unit, u32 type, i32 classId, u32 mode);
void UnitSetAnimRecord(Unit* unit, u32 type, i32 classId, u32 mode);  // the same
// Starts the used skill's sequence when it has one.
void UnitStartSequence(Unit* unit);
// The used skill's sequence from its start (rate one frame a tick, the frame
// count its length, flag 0x4000), nothing read from it yet; nothing without
// a sequence. A null unit is fatal.
void UnitStartSkillSequence(Unit* unit);
// The sequence's mode, frame and event between the old and the current
// sequence frame into the unit; 1 when the shown mode changed.
i32 UnitEvalSequencePosition(Unit* unit, i32 oldFrame);
// A running sequence's mode for players and monsters, else the mode; 0 for
// null.
u32 UnitGetAnimOrSeqMode(Unit* unit);
void UnitSetAnimOrSeqMode(Unit* unit, u32 mode);  // fatal for null
void UnitSetAnimSpeed(Unit* unit, i32 rate);      // clamped to 0..0x7FFF
void UnitSetAnimSeqFrame(Unit* unit, i32 frame);  // whole frames; fatal for null
i32 UnitIsAnimFinished(Unit* unit);               // fatal for null
// Whole frames (fatal for null) and the 8.8 values (0, 0 for null); objects
// count the frames of their objects row.
void UnitGetAnimFrame(Unit* unit, i32* frame, i32* count);
void UnitGetAnimFrameRaw(Unit* unit, i32* frame, i32* count);
// The event of a whole frame (0 from frame 144); a sequence's for a player in
// mode 18 or a monster in mode 14. Fatal for null.
u8 UnitGetAnimEventAt(Unit* unit, i32 frame);
void UnitStepAnimFrame(Unit* unit);
void UnitStepAnimFrameInLoop(Unit* unit, i32 firstFrame, i32 lastFrame);
