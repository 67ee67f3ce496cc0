// Skill animation sequences: per-frame scripts of the mode, frame and event
// a unit shows while it uses a skill. Players take them from the built-in
// table by sequence number and weapon class, monsters from monseq.
#pragma once

#include "Platform/PlatTypes.h"
#include "VqCommon/DATATBLS/MonSounds.h"

struct Unit;

// One frame of a sequence, 6 bytes: two bytes not read here (monseq keeps
// its sequence number there), then mode, frame, a third value and the event
// (0 none). Players' and monsters' lists share the record.
using SequenceFrame = MonSeqRecord;
static_assert(sizeof(SequenceFrame) == 6);

// A frame list (SkillSequence, beside the monster sequences' records)
// carries its count, so reads past its end answer 0 rather than running into
// whatever follows it.

// What a sequence lookup finds: the list, its rate (whole frames a tick) and
// its frame count.
struct SequenceEntry {
  const SkillSequence* pList;  // null: no sequence for that weapon class
  i32 nRate;
  i32 nFrames;
};

inline constexpr i32 NUM_PLAYER_SEQUENCES = 24;  // slot 0 empty
inline constexpr i32 NUM_SEQUENCE_WEAPON_CLASSES = 14;

// The weapon-class index of a weapon class number (0..13); -1 outside.
i32 SequenceGetWeaponClassIndex(i32 weaponClassNumber);
// The player table's entry, null for a slot or index outside the table (an
// entry with a null list means no such sequence).
const SequenceEntry* SequenceGetPlayerEntry(i32 sequence, i32 weaponIndex);

// The sequence of the skill the unit is using: its frame list, null when
// none; its rate << 8, 0 when none; its frame count, 0 when none.
const SkillSequence* UnitGetSkillSequence(Unit* unit);
i32 UnitGetSkillSequenceRate(Unit* unit);
i32 UnitGetSkillSequenceFrames(Unit* unit);

// Mode, frame and third value of frame f >> 8 (8.8); the event is that
// frame's when f == prev, else the last non-zero event of the frames after
// prev up to f, so a step that skips frames loses none. All 0 for a null
// list and for frames at or past the list's count.
void SequenceGetFrameData(const SkillSequence* list, i32 frame, i32 previousFrame, i32* mode, i32* frameOut,
                          i32* value, i32* event);
// The event of frame >> 8; 0 for a null list and past its count.
void SequenceGetFrameEvent(const SkillSequence* list, i32 frame, i32* event);
