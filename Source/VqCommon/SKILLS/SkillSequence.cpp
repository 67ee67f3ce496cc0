/*
 * Finds the frame list for the skill a unit is using, and reads modes, frames and events out of
 * such a list. The three unit getters each run Resolve afresh and cache nothing, so a skill or
 * weapon change between two calls can give answers from different sequences. The frame readers
 * need no unit: they take a list and an 8.8 position.
 */
#include "VqCommon/SKILLS/SkillSequence.h"

#include "Corbel/Src/ErrorManager.h"
#include "VqCommon/COMPOSIT/Composit.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/SKILLS/SkillSequenceTable.h"
#include "VqCommon/UNITS/Units.h"

// seam: declared by skilllist (SKILLS/SkillList.h)
i32 SkillsGetSequenceId(Unit* unit, const Skill* skill);

namespace {

// Monster sequences keep no rate: one frame a tick.
constexpr i32 kMonsterSequenceRate = 1;

// A null list means nothing was found; the getters test it, not the rate or count.
struct Found {
  const SkillSequence* list = nullptr;
  i32 rate = 0;
  i32 frames = 0;
};

Found Resolve(Unit* unit) {
  Found f;
  if (!unit || (unit->eType != UNIT_PLAYER && unit->eType != UNIT_MONSTER)) return f;
  const Skill* used = UnitGetUsedSkill(unit);
  if (!used) return f;
  const i32 s = SkillsGetSequenceId(unit, used);
  if (s <= 0) return f;
  if (unit->eType == UNIT_PLAYER) {
    i32 number = 0;
    COMPOSITGetWeaponClass(unit, unit->pInventory, &number, -1, 1);
    const i32 index = SequenceGetWeaponClassIndex(number);
    // A number outside 0..13 stops here; the entry lookup would otherwise turn the -1 into a plain
    // "no sequence".
    if (index < 0) ERROR_HALT(__LINE__);
    // seqnum is a skills-table value: one past the table finds no sequence.
    const SequenceEntry* e = SequenceGetPlayerEntry(s, index);
    if (!e || !e->pList) return f;
    f.list = e->pList;
    f.rate = e->nRate;
    f.frames = e->nFrames;
    return f;
  }
  if (!DataTablesGetMonStatsRecord(unit->dwClassId)) return f;
  const MonSeqRange* range = DataTablesGetMonSeqSequence(s);
  if (!range || !range->pFirst) return f;
  f.list = range;
  f.rate = kMonsterSequenceRate;
  f.frames = range->nFrames;
  return f;
}

}  // namespace

i32 SequenceGetWeaponClassIndex(i32 number) {
  // Indexed by class number, giving the table column: number 1 gives column 5, so sequence 4 finds
  // its volley there, while number 0 gives column 0 and finds none.
  static constexpr i32 kIndex[NUM_SEQUENCE_WEAPON_CLASSES] = {0, 5, 3, 1, 7, 4, 2, 6, 8, 9, 10, 11, 12, 13};
  if (number < 0 || number >= NUM_SEQUENCE_WEAPON_CLASSES) return -1;
  return kIndex[number];
}

const SequenceEntry* SequenceGetPlayerEntry(i32 sequence, i32 weaponIndex) {
  if (sequence < 0 || sequence >= NUM_PLAYER_SEQUENCES || weaponIndex < 0 ||
      weaponIndex >= NUM_SEQUENCE_WEAPON_CLASSES)
    return nullptr;
  return &skillseq::kPlayerSequences[sequence].e[weaponIndex];
}

const SkillSequence* UnitGetSkillSequence(Unit* unit) { return Resolve(unit).list; }

i32 UnitGetSkillSequenceRate(Unit* unit) {
  const Found f = Resolve(unit);
  // Whole frames to 8.8, the scale of the readers' positions: rate 2 gives 512.
  return f.list ? f.rate << 8 : 0;
}

i32 UnitGetSkillSequenceFrames(Unit* unit) {
  const Found f = Resolve(unit);
  return f.list ? f.frames : 0;
}

void SequenceGetFrameData(const SkillSequence* list, i32 frame, i32 previousFrame, i32* mode, i32* frameOut,
                          i32* value, i32* event) {
  i32 m = 0, fr = 0, v = 0, ev = 0;
  const i32 whole = frame >> 8;
  // Lists are table data: a frame past the count reads nothing.
  if (list && list->pFirst && whole >= 0 && whole < list->nLength) {
    const SequenceFrame& r = list->pFirst[whole];
    m = r.nMode;
    fr = r.nFrame;
    v = r.nDir;
    // An unmoved position needs its own case, as the scan below would start past it and find
    // nothing.
    if (frame == previousFrame) {
      ev = r.nEvent;
    } else {
      // Starts after the frame already reported: 0x0800 to 0x0880 yields no event again, while
      // 0x0600 to 0x0900 scans 7, 8 and 9.
      i32 from = (previousFrame >> 8) + 1;
      if (from < 0) from = 0;
      for (i32 i = from; i <= whole; ++i)
        if (list->pFirst[i].nEvent) ev = list->pFirst[i].nEvent;
    }
  }
  if (mode) *mode = m;
  if (frameOut) *frameOut = fr;
  if (value) *value = v;
  if (event) *event = ev;
}

void SequenceGetFrameEvent(const SkillSequence* list, i32 frame, i32* event) {
  i32 ev = 0;
  const i32 whole = frame >> 8;
  if (list && list->pFirst && whole >= 0 && whole < list->nLength) ev = list->pFirst[whole].nEvent;
  if (event) *event = ev;
}
