/*
 * Keeps the linked list of skill records of a unit and answers which record and level count for a
 * skill. A record ties a table row to an owner: the unit itself or an item. Adding, levelling and
 * removing go through functions that also repair the left, right and used pointers and, for the
 * unit's own skills, mostly rebuild the stat list of a passive skill. That rebuild runs skill
 * formulas, which in turn ask for levels here. The rest maps modes between player and monster
 * forms, removes disguises and reseeds the unit. The list itself must already exist.
 */
#include "VqCommon/SKILLS/SkillList.h"

#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/CharStats.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DATATBLS/States.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqCommon/UNITS/Units.h"

namespace {

// The nOwnerId of a skill the unit has by itself; a record granted by an item holds the item's id
// instead.
constexpr i32 kOwnSkill = -1;
constexpr i32 kStateExtraLevels = 134;
constexpr i32 kSkillNoSequence = 199;
// Compared with a skill id in SkillsAddSkill, not with a class.
constexpr i32 kDruidSummon = 5;
constexpr i32 kAssassinClass = 6;
// Assigned to eMode directly, without the range test of SetModeChecked.
constexpr i32 kAssassinSummonMode = 16;
constexpr i32 kUnarmedAttackFrames = 19;

// The return value gives the conditional expressions in the list getters a Skill pointer on both
// branches.
Skill* Halt(int line) {
  ERROR_HALT(line);
  return nullptr;
}

// A template so that const and plain pointers both keep their type. The line is the caller's, so a
// halt reports the accessor and not this helper.
template <typename S>
S* Need(S* skill, int line) {
  if (!skill) ERROR_HALT(line);
  return skill;
}

// Sums of stats wrap like the 32-bit values they are.
i32 Add(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) + static_cast<u32>(b)); }

bool IsOwn(const Skill* s) { return s->nOwnerId == kOwnSkill; }

// Passes over item records of the same skill. Rows are compared by address, which works because
// records store the table's own pointer. A null row gives null, so a failed lookup can be handed
// straight in.
Skill* OwnRecord(Unit* unit, const SkillsRecord* row) {
  if (!unit || !unit->pSkills || !row) return nullptr;
  for (Skill* s = unit->pSkills->pFirstSkill; s; s = s->pNextSkill)
    if (s->pSkillsTxt == row && IsOwn(s)) return s;
  return nullptr;
}

// The unsigned comparison also rejects negative modes. A rejected mode leaves eMode as it was,
// which is 0 on a new record.
void SetModeChecked(Skill* s, i32 mode) {
  if (static_cast<u32>(mode) <= static_cast<u32>(SKILLS_MAX_MODE)) s->eMode = mode;
}

// The unit must have a list; callers check that. Appending at the end keeps the records in the
// order they were added. The new record starts as the unit's own, with level 0.
Skill* NewRecord(Unit* unit, const SkillsRecord* row) {
  SkillList* list = unit->pSkills;
  auto* s = static_cast<Skill*>(MemPoolAlloc(list->pMemPool, sizeof(Skill), __FILE__, __LINE__));
  // Zeroing also makes pNextSkill null, which ends the list once this record is its tail.
  std::memset(static_cast<void*>(s), 0, sizeof(Skill));
  s->pSkillsTxt = row;
  s->nOwnerId = kOwnSkill;
  // Walks the links rather than the records, so an empty list needs no case of its own.
  Skill** tail = &list->pFirstSkill;
  while (*tail) tail = &(*tail)->pNextSkill;
  *tail = s;
  return s;
}

// The record must belong to this unit's list, as its memory goes back to that list's pool. Callers
// that want a hand to fall back to the attack must arrange it themselves.
void Unlink(Unit* unit, Skill* record) {
  SkillList* list = unit->pSkills;
  for (Skill** at = &list->pFirstSkill; *at; at = &(*at)->pNextSkill)
    if (*at == record) {
      *at = record->pNextSkill;
      break;
    }
  // Clears the three shortcuts before the memory is freed, so that none is left pointing at it.
  if (list->pLeftSkill == record) list->pLeftSkill = nullptr;
  if (list->pRightSkill == record) list->pRightSkill = nullptr;
  if (list->pUsedSkill == record) list->pUsedSkill = nullptr;
  MemPoolFree(list->pMemPool, record, __FILE__, __LINE__);
}

// Skill 0 serves as the fallback for an emptied hand. Null if the unit has no such record of its
// own.
Skill* OwnAttack(Unit* unit) { return SkillsGetSkillByIdAndOwner(unit, 0, kOwnSkill); }

// The owner decides between the unit's own record and an item's for the same skill. If no record
// matches, the hand keeps what it had.
void SetHand(Unit* unit, i32 skillId, i32 ownerId, bool right) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  if (!unit || !unit->pSkills || !row) return;
  for (Skill* s = unit->pSkills->pFirstSkill; s; s = s->pNextSkill)
    if (s->pSkillsTxt == row && s->nOwnerId == ownerId) {
      (right ? unit->pSkills->pRightSkill : unit->pSkills->pLeftSkill) = s;
      return;
    }
}

i32 StatesCount() { return sgtDataTables.nNumStates; }

}  // namespace

// ---- lists and records ----

Skill* SkillsGetFirstSkill(SkillList* list) { return list ? list->pFirstSkill : nullptr; }
Skill* SkillsGetFirstSkillEx(SkillList* list) { return SkillsGetFirstSkill(list); }
// The two hand getters halt on a null list, while the first-skill and used-skill getters return
// null.
Skill* SkillsGetLeftSkillOfList(SkillList* list) { return list ? list->pLeftSkill : Halt(__LINE__); }
Skill* SkillsGetRightSkillOfList(SkillList* list) { return list ? list->pRightSkill : Halt(__LINE__); }
void SkillsSetUsedSkillOfList(SkillList* list, Skill* skill) {
  if (list) list->pUsedSkill = skill;
}
Skill* SkillsGetUsedSkillOfList(SkillList* list) { return list ? list->pUsedSkill : nullptr; }

u32 SkillsSwapListValue(Unit* unit, u32 value) {
  if (!unit || !unit->pSkills) return 0;
  const u32 old = unit->pSkills->dwValue;
  unit->pSkills->dwValue = value;
  return old;
}
u32 SkillsGetListValue(Unit* unit) { return unit && unit->pSkills ? unit->pSkills->dwValue : 0; }

const SkillsRecord* SkillsGetSkillsTxt(const Skill* skill) { return skill ? skill->pSkillsTxt : nullptr; }
i32 SkillsGetSkillMode(Unit*, const Skill* skill) { return skill ? skill->eMode : 0; }
i32 SkillsGetSkillModeEx(const Skill* skill) { return skill ? skill->eMode : 0; }
void SkillsSetSkillMode(Skill* skill, i32 mode) {
  if (skill) SetModeChecked(skill, mode);
}
// Reading flags from null gives 0, but SkillsSetFlags and the variable, parameter and quantity
// accessors below halt on null.
u32 SkillsGetFlags(const Skill* skill) { return skill ? skill->dwFlags : 0; }
void SkillsSetFlags(Skill* skill, u32 flags) { Need(skill, __LINE__)->dwFlags = flags; }

i32 SkillsGetSkillVar1(const Skill* skill) { return Need(skill, __LINE__)->nVar[0]; }
i32 SkillsGetSkillVar2(const Skill* skill) { return Need(skill, __LINE__)->nVar[1]; }
i32 SkillsGetSkillVar3(const Skill* skill) { return Need(skill, __LINE__)->nVar[2]; }
i32 SkillsGetSkillVar4(const Skill* skill) { return Need(skill, __LINE__)->nVar[3]; }
void SkillsSetSkillVar1(Skill* skill, i32 value) { Need(skill, __LINE__)->nVar[0] = value; }
void SkillsSetSkillVar2(Skill* skill, i32 value) { Need(skill, __LINE__)->nVar[1] = value; }
void SkillsSetSkillVar3(Skill* skill, i32 value) { Need(skill, __LINE__)->nVar[2] = value; }
void SkillsSetSkillVar4(Skill* skill, i32 value) { Need(skill, __LINE__)->nVar[3] = value; }
i32 SkillsGetSkillParamX(const Skill* skill) { return Need(skill, __LINE__)->nParamX; }
i32 SkillsGetSkillParamY(const Skill* skill) { return Need(skill, __LINE__)->nParamY; }
void SkillsSetSkillParamX(Skill* skill, i32 value) { Need(skill, __LINE__)->nParamX = value; }
void SkillsSetSkillParamY(Skill* skill, i32 value) { Need(skill, __LINE__)->nParamY = value; }
void SkillsClearSkillParams(Skill* skill) {
  Need(skill, __LINE__)->nParamX = 0;
  skill->nParamY = 0;
}
i32 SkillsGetQuantity(const Skill* skill) { return Need(skill, __LINE__)->nQuantity; }
void SkillsSetQuantity(Skill* skill, i32 value) { Need(skill, __LINE__)->nQuantity = value; }

// Returns 0 and leaves the outputs alone for the unit's own skill. Outputs passed as null are
// skipped, and the level is the stored one, without bonuses.
i32 SkillsGetItemSkillInfo(const Skill* skill, i32* owner, i32* skillId, i32* baseLevel, i32* charges) {
  if (IsOwn(Need(skill, __LINE__))) return 0;
  if (owner) *owner = skill->nOwnerId;
  if (skillId) *skillId = SkillsGetSkillId(skill);
  if (baseLevel) *baseLevel = skill->nSkillLevel;
  if (charges) *charges = skill->nCharges;
  return 1;
}

// Refused for the unit's own records. bCharged stays set even at 0 charges, and it hides the
// record from SkillsGetUnitSkill.
i32 SkillsSetCharges(Skill* skill, i32 charges) {
  if (IsOwn(Need(skill, __LINE__))) return 0;
  skill->bCharged = 1;
  skill->nCharges = charges;
  return 1;
}

i32 SkillsGetRangeColumn(const Skill* skill) {
  return skill && skill->pSkillsTxt ? skill->pSkillsTxt->nRange : 0;
}

// ---- finding ----

Skill* SkillsGetUnitSkill(Unit* unit, i32 skillId) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  if (!unit || !unit->pSkills || !row) return nullptr;
  // The unit's own record wins whatever its level. Among item records the highest level wins, the
  // earlier one on a tie: levels 3 and 5 give the 5, but an own record at level 1 beats both.
  Skill* best = nullptr;
  for (Skill* s = unit->pSkills->pFirstSkill; s; s = s->pNextSkill) {
    // Charged records are not considered here; SkillsGetSkillByIdAndOwner finds them.
    if (s->pSkillsTxt != row || s->bCharged) continue;
    if (!best)
      best = s;
    else if (!IsOwn(best) && (IsOwn(s) || s->nSkillLevel > best->nSkillLevel))
      best = s;
  }
  return best;
}

Skill* SkillsGetSkillByIdAndOwner(Unit* unit, i32 skillId, i32 ownerId) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  if (!unit || !unit->pSkills || !row) return nullptr;
  for (Skill* s = unit->pSkills->pFirstSkill; s; s = s->pNextSkill)
    if (s->pSkillsTxt == row && s->nOwnerId == ownerId) return s;
  return nullptr;
}

i32 SkillsUnitHasSkillRow(Unit* unit, const SkillsRecord* row) {
  // A missing unit or list halts here instead of giving 0. The search takes records of any owner,
  // charged ones included.
  if (!unit || !unit->pSkills) ERROR_HALT(__LINE__);
  for (Skill* s = unit->pSkills->pFirstSkill; s; s = s->pNextSkill)
    if (s->pSkillsTxt == row) return 1;
  return 0;
}

// Also 0 for a record that exists merely to carry extra levels.
i32 SkillsGetOwnBaseLevel(Unit* unit, i32 skillId) {
  const Skill* s = OwnRecord(unit, DataTablesGetSkillsRecord(skillId));
  return s ? s->nSkillLevel : 0;
}

// ---- changing ----

Skill* SkillsAddSkill(Unit* unit, i32 skillId) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  if (!unit || !row || !unit->pSkills) return nullptr;
  const i32 passive = SkillsGetPassiveState(skillId);
  // The state is set before the record changes, whether the skill is new or gains a level.
  if (passive > 0) UnitSetState(unit, passive, 1);
  if (Skill* own = OwnRecord(unit, row)) {
    // At the maximum the level stays, but the record is still returned, so the result does not
    // tell whether a level was gained. Monsters are not held to the maximum.
    if (own->nSkillLevel < SkillsGetMaxLevel(skillId) || unit->eType == UNIT_MONSTER) ++own->nSkillLevel;
    SkillsRefreshPassiveList(unit, skillId);
    return own;
  }
  Skill* s = NewRecord(unit, row);
  if (unit->eType == UNIT_MONSTER)
    SetModeChecked(s, row->nMonanim);
  else if (unit->eType == UNIT_PLAYER && unit->dwClassId == kAssassinClass && skillId == kDruidSummon)
    s->eMode = kAssassinSummonMode;
  else
    SetModeChecked(s, row->nAnim);
  // Must come before the refresh, which computes the passive stats from the level and drops the
  // list at level 0.
  s->nSkillLevel = 1;
  SkillsRefreshPassiveList(unit, skillId);
  return s;
}

// The level is stored without a check against the maximum; SkillsGetLevel limits it on reading.
// Level 0 without remove keeps the record, and the last two arguments are ignored.
void SkillsSetLevel(Unit* unit, i32 skillId, i32 level, i32 remove, i32, i32) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  if (!unit || !row || !unit->pSkills) return;
  if (level == 0 && remove) {
    SkillsRemoveSkill(unit, skillId, 0);
  } else {
    Skill* own = OwnRecord(unit, row);
    if (!own) {
      // This creates the record at level 1 and refreshes the passive for that level; the wanted
      // level is written just after.
      own = SkillsAddSkill(unit, skillId);
      if (!own) return;
    }
    own->nSkillLevel = level;
  }
  // Needed even after SkillsAddSkill, whose refresh ran before the final level was stored.
  SkillsRefreshPassiveList(unit, skillId);
}

// With lower set, one level is taken off while the level is above 1; otherwise the record goes.
void SkillsRemoveSkill(Unit* unit, i32 skillId, i32 lower) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  if (!unit || !row || !unit->pSkills) return;
  const i32 passive = SkillsGetPassiveState(skillId);
  // Cleared up front and set again below if the skill survives with a level less.
  if (passive > 0) UnitSetState(unit, passive, 0);
  SkillList* list = unit->pSkills;
  Skill* own = OwnRecord(unit, row);
  if (own) {
    // Looked up before the unlink. When skill 0 itself is removed this is the very record about to
    // go, and Unlink then empties the hand.
    Skill* attack = OwnAttack(unit);
    // The hands and the used skill are reset even when the skill merely loses a level.
    if (list->pLeftSkill == own) list->pLeftSkill = attack;
    if (list->pRightSkill == own) list->pRightSkill = attack;
    if (list->pUsedSkill == own) list->pUsedSkill = nullptr;
    if (lower && own->nSkillLevel > 1) {
      --own->nSkillLevel;
      // The skill is still known: its passive state stays with it.
      if (passive > 0) UnitSetState(unit, passive, 1);
    } else {
      Unlink(unit, own);  // also empties a hand that fell back to this very record
    }
  }
  // With the record gone, this also drops the passive's stat list, unless an uncharged item record
  // still grants the skill.
  SkillsRefreshPassiveList(unit, skillId);
}

void SkillsLowerSkillLevel(Unit* unit, i32 skillId, i32, i32) { SkillsRemoveSkill(unit, skillId, 1); }

// Adds or updates the charged record for one skill and item, or takes it away. It serves players
// alone, and the level test comes before the removal, so a removal too must pass a level of at
// least 1.
void SkillsAddItemSkill(Unit* unit, i32 itemId, i32 skillId, i32 level, i32 charges, i32 remove) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  if (!unit || unit->eType != UNIT_PLAYER || level < 1 || !row || !unit->pSkills) return;
  SkillList* list = unit->pSkills;
  Skill* record = SkillsGetSkillByIdAndOwner(unit, skillId, itemId);
  if (remove) {
    // Compares the row, not the record: a used skill with the same id is cleared whoever owns it,
    // even if this item has no record.
    if (list->pUsedSkill && list->pUsedSkill->pSkillsTxt == row) list->pUsedSkill = nullptr;
    if (!record) return;
    // Remembered now because Unlink empties both hands, and the attack is put in afterwards.
    const bool left = list->pLeftSkill == record, right = list->pRightSkill == record;
    Unlink(unit, record);
    if (left) list->pLeftSkill = OwnAttack(unit);
    if (right) list->pRightSkill = OwnAttack(unit);
    return;
  }
  if (!record) {
    record = NewRecord(unit, row);
    record->nOwnerId = itemId;
    const i32 anim = row->nAnim;
    // Modes 7, 8, 10, 11 and 18 are kept, anything else becomes 10: an nAnim of 3 gives 10.
    record->eMode = (anim == 7 || anim == 8 || anim == 10 || anim == 11 || anim == 18) ? anim : 10;
  }
  // Reached for new and existing records alike, so a repeated call updates level and charges but
  // leaves the mode.
  record->nSkillLevel = level;
  record->bCharged = 1;
  record->nCharges = charges;
}

// Replaces the extra levels. A positive amount creates a record with level 0 for a skill the unit
// has not learned, and setting the amount back to 0 does not remove that record.
void SkillsSetExtraLevels(Unit* unit, i32 skillId, i32 extra) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  if (!unit || !row || !unit->pSkills) return;
  Skill* own = OwnRecord(unit, row);
  if (!own && extra > 0) {
    own = NewRecord(unit, row);
    SetModeChecked(own, unit->eType == UNIT_MONSTER ? row->nMonanim : row->nAnim);
  }
  if (own) own->nExtraLevels = extra;
  SkillsRefreshPassiveList(unit, skillId);
}

// Adds to the present amount and stops at 0: 2 extra levels with a delta of -5 leave 0. Unlike
// SkillsSetExtraLevels it does not refresh the passive list, so a caller that needs the stats at
// once must do so.
void SkillsAddExtraLevels(Unit* unit, i32 skillId, i32 delta) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  if (!unit || !row || !unit->pSkills) return;
  Skill* own = OwnRecord(unit, row);
  const i32 extra = Add(own ? own->nExtraLevels : 0, delta);
  if (!own && extra > 0) {
    own = NewRecord(unit, row);
    SetModeChecked(own, unit->eType == UNIT_MONSTER ? row->nMonanim : row->nAnim);
  }
  if (own) own->nExtraLevels = extra < 0 ? 0 : extra;
}

void SkillsSetLeftSkill(Unit* unit, i32 skillId, i32 ownerId) { SetHand(unit, skillId, ownerId, false); }
void SkillsSetRightSkill(Unit* unit, i32 skillId, i32 ownerId) { SetHand(unit, skillId, ownerId, true); }

void SkillsInitPlayerSkills(Unit* unit) {
  if (!unit || !unit->pSkills) return;
  // The own attack marks the list as filled. Without this test a second call would raise the class
  // skills by a level, since SkillsAddSkill levels up what exists.
  if (!OwnAttack(unit)) {
    SkillsAddSkill(unit, 0);
    const CharStatsRecord* cls = DataTablesGetCharStatsRecord(unit->dwClassId);
    // 0xFFFF marks an empty slot. An unknown class leaves the unit with skill 0 alone.
    for (i32 k = 0; cls && k < NUM_CHARSTATS_SKILLS; ++k)
      if (DataTablesGetSkillsRecord(cls->awSkills[k]) && cls->awSkills[k] != 0xFFFF) SkillsAddSkill(unit, cls->awSkills[k]);
  }
  // Fills empty hands; a skill chosen earlier stays.
  if (!unit->pSkills->pLeftSkill) SkillsSetLeftSkill(unit, 0, kOwnSkill);
  if (!unit->pSkills->pRightSkill) SkillsSetRightSkill(unit, 0, kOwnSkill);
}

// ---- levels ----

i32 SkillsGetBonusLevels(Unit* unit, const Skill* skill) {
  if (!skill || !skill->pSkillsTxt) return 0;
  const SkillsRecord* row = skill->pSkillsTxt;
  const i32 id = row->wSkill;
  if (!DataTablesGetSkillsRecord(id)) return 0;
  i32 sum = skill->nExtraLevels;
  // Without a unit the record's own extra levels are still counted.
  if (!unit) return sum;
  if (UnitHasState(unit, kStateExtraLevels)) sum = Add(sum, 2);
  sum = Add(sum, StatsGetUnitStat(unit, STATS_ITEM_ALLSKILLS, 0));
  const i32 single = StatsGetUnitStat(unit, STATS_ITEM_SKILL, id);
  // The cap of 3 applies to a player's own class skills: a stat of 5 adds 3 there, but the full 5
  // to a skill of another class or of no class.
  const i32 capped = single < 3 ? single : 3;
  if (unit->eType == UNIT_PLAYER) {
    if (SkillsGetClass(id) == unit->dwClassId) {
      sum = Add(sum, StatsGetUnitStat(unit, STATS_CLASS_SKILLS, unit->dwClassId));
      // Pages count from 1 and each class has eight layers: class 2 with page 3 reads layer 2 * 8
      // + 3 - 1 = 18. Page 0 means no tab.
      const SkillDescRecord* desc = SkillsGetSkillDescRecord(id);
      if (desc && desc->nSkillPage)
        sum = Add(sum, StatsGetUnitStat(unit, STATS_ITEM_ADDSKILL_TAB, unit->dwClassId * 8 + desc->nSkillPage - 1));
      sum = Add(sum, capped);
    } else {
      sum = Add(sum, single);
    }
  } else {
    // Other units get the capped value for a skill they have a level in, the full one otherwise.
    sum = Add(sum, skill->nSkillLevel > 0 ? capped : single);
  }
  // The element number doubles as the stat's layer, and 0 means the skill has none.
  if (row->nEType) sum = Add(sum, StatsGetUnitStat(unit, STATS_ELEMENT_SKILLS, row->nEType));
  // Added in full, whatever the unit or class.
  return Add(sum, StatsGetUnitStat(unit, STATS_ITEM_SINGLESKILL, id));
}

i32 SkillsGetLevel(Unit* unit, const Skill* skill, i32 withBonus) {
  if (!unit || !skill) return 0;
  i32 level = skill->nSkillLevel;
  // Bonuses count for the unit's own record; an item's skill keeps the level the item gives.
  if (withBonus && IsOwn(skill)) level = Add(level, SkillsGetBonusLevels(unit, skill));
  // The result is held between 0 and the table's limit: level 18 with 7 bonus levels under a limit
  // of 20 gives 20.
  if (level < 0) level = 0;
  const i32 cap = static_cast<i32>(DataTablesGetMaxLevel(0));
  return level > cap ? cap : level;
}

i32 SkillsGetUnitBonusLevels(Unit* unit, i32 skillId) {
  const Skill* own = OwnRecord(unit, DataTablesGetSkillsRecord(skillId));
  return own ? SkillsGetBonusLevels(unit, own) : 0;
}

i32 SkillsGetUnitSkillLevel(Unit* unit, i32 skillId) {
  const Skill* s = SkillsGetUnitSkill(unit, skillId);
  return s ? SkillsGetLevel(unit, s, 1) : 0;
}

i32 SkillsGetMaxLevel(i32 skillId) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  // A maximum of 0 or less in the table counts as unset.
  return row && row->nMaxlvl > 0 ? row->nMaxlvl : SKILLS_DEFAULT_MAX_LEVEL;
}

// ---- class lists and passives ----

i32 SkillsGetCountByClass(i32 charClass) {
  if (charClass < 0 || charClass >= NUM_PLAYER_CLASSES || !sgtDataTables.pClassSkillCount) return 0;
  return sgtDataTables.pClassSkillCount[charClass];
}

i32 SkillsGetClassSkillByIndex(i32 charClass, i32 index) {
  if (index < 0 || index >= SkillsGetCountByClass(charClass) || !sgtDataTables.pClassSkillList) return -1;
  // The class lists lie in one flat array with a fixed stride: with a stride of 30, class 2 and
  // index 5 read entry 65. A bad class has count 0, so the test above already returned -1.
  return sgtDataTables.pClassSkillList[charClass * sgtDataTables.nClassSkillListSize + index];
}

i32 SkillsGetClass(i32 skillId) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  // Folds a missing row and out-of-range class numbers into one value, so callers need a single
  // comparison.
  if (!row || row->nCharclass >= SKILLS_NO_CLASS) return SKILLS_NO_CLASS;
  return row->nCharclass;
}

BOOL SkillsGetClassEx(i32 skillId, i32* charClass) {
  if (!charClass) ERROR_HALT(__LINE__);
  *charClass = SkillsGetClass(skillId);
  return *charClass != SKILLS_NO_CLASS;
}

i32 SkillsGetPassiveState(i32 skillId) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  return row && row->nPassivestate > 0 ? row->nPassivestate : 0;
}

// Finds or makes the stat list tied to a state, or with create 0 removes it and returns null. Any
// nonzero create counts, so a level can be passed directly.
StatList* SkillsSetStateList(Unit* unit, i32 state, i32 create) {
  if (!unit) return nullptr;
  StatList* list = StatsGetListWithState(unit, state);
  if (!create) {
    if (list) {
      // Unhooked from the unit first, so that the unit does not hold a freed list.
      StatsRemoveListFromUnit(unit, list);
      StatsFreeNonUnitList(list);
    }
    return nullptr;
  }
  if (!list) {
    list = StatsAllocList(unit->pMemPool, 0, 0, unit->eType, unit->dwUnitId, __FILE__, __LINE__);
    // Without the state, a later call could not find this list and would make another.
    StatsListSetState(list, state);
    StatsListLinkToUnit(unit, list, 1);
  }
  return list;
}

// Brings the stat list of a passive skill in line with the skill's level. The order matters: drop
// the list if the skill is gone or suspended, find or make it otherwise, and fill it when the
// level has changed.
void SkillsRefreshPassiveList(Unit* unit, i32 skillId) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  const i32 state = SkillsGetPassiveState(skillId);
  if (!unit || !row || state <= 0 || state >= StatesCount()) return;
  const Skill* record = SkillsGetUnitSkill(unit, skillId);
  // While the row's nAurastate is active on the unit, the passive stats are withdrawn.
  if (!record || (row->nAurastate > 0 && UnitHasState(unit, row->nAurastate))) {
    SkillsSetStateList(unit, state, 0);
    return;
  }
  const i32 level = SkillsGetLevel(unit, record, 1);
  // The level doubles as the create flag: at level 0 the list is removed and null comes back.
  StatList* list = SkillsSetStateList(unit, state, level);
  // The list remembers the level it was filled for. An equal level ends the call, so the formulas
  // are not run again while the level stands still.
  if (!list || StatsListGetStat(list, STATS_PASSIVE_LEVEL, 0) == level) return;
  const i16 stats[5] = {row->nPassivestat1, row->nPassivestat2, row->nPassivestat3, row->nPassivestat4,
                        row->nPassivestat5};
  const i32 calcs[5] = {row->nPassivecalc1, row->nPassivecalc2, row->nPassivecalc3, row->nPassivecalc4,
                        row->nPassivecalc5};
  const i32 layer = row->nPassiveitype > 0 ? row->nPassiveitype : 0;
  for (i32 k = 0; k < 5; ++k) {
    // The first slot without a valid stat ends the loop; slots after it are not read.
    if (stats[k] < 0 || stats[k] >= sgtDataTables.nNumItemStatCost) break;
    StatsListSetStat(list, stats[k], SkillsEvalCalc(unit, calcs[k], skillId, level), layer);
  }
  StatsListSetStat(list, STATS_PASSIVE_SKILL, skillId, 0);
  // The mark that the test above compares on the next call.
  StatsListSetStat(list, STATS_PASSIVE_LEVEL, level, 0);
  UnitSetStateUpdateBit(unit, state, 1);
}

void SkillsRefreshPassives(Unit* unit) {
  for (i32 i = 0; i < SkillsGetPassiveCount(); ++i) {
    const i32 id = SkillsGetPassiveSkill(i);
    const i32 state = SkillsGetPassiveState(id);
    // Refreshes passives whose state is already set and whose skill the unit has; it does not
    // switch on new ones.
    if (state > 0 && UnitHasState(unit, state) && SkillsGetUnitSkill(unit, id)) SkillsRefreshPassiveList(unit, id);
  }
}

// ---- forms and seeds ----

u32 UnitGetMonsterModeFromPlayerMode(u32 playerMode, i32 monsterClass) {
  static const u8 kMap[20] = {0, 1, 2, 15, 3, 1, 2, 4, 5, 6, 7, 4, 11, 8, 9, 10, 11, 12, 14, 13};
  if (playerMode >= 20) return 1;
  u32 m = kMap[playerMode];
  const MonStats2Record* row = DataTablesGetMonStats2Record(monsterClass);
  // Looks for a mode the monster has, falling back to a simpler one each time. Player mode 3 maps
  // to 15; without that bit in dwModes it tries 2, then settles on 1, which is returned untested.
  // Without a row the chain also ends at 1.
  while (m != 1) {
    if (row && m < 32 && (row->dwModes & (1u << m))) return m;
    switch (m) {
      case 5: case 7: m = 4; break;
      case 6: m = 3; break;
      case 9: case 10: case 11: m = 8; break;
      case 15: m = 2; break;
      default: m = 1; break;
    }
  }
  return m;
}

u32 UnitGetPlayerModeFromMonsterMode(u32 monsterMode, i32 formClass) {
  // Not an exact inverse of the map above, as several player modes share a monster mode: player
  // mode 5 becomes 1 and comes back as 1.
  static const u8 kMap[16] = {0, 1, 2, 4, 7, 8, 9, 10, 13, 14, 15, 16, 17, 19, 18, 3};
  if (monsterMode >= 16) return 1;
  // Monster mode 4 would otherwise map to 7; for this class it is 12.
  if (formClass == kAssassinClass && monsterMode == 4) return 12;
  return kMap[monsterMode];
}

// The outputs are written when a matching state is found and left alone otherwise, so the caller
// must preset them. mode is both read and written. The last two arguments are ignored.
void UnitGetTransformForm(Unit* unit, i32* isMonsterForm, i32* formClass, u32* mode, i32, i32) {
  if (!unit || !UnitIsDisguised(unit)) return;
  // The order of the disguise table decides: the first active state with graphics type 1 or 2
  // wins.
  for (i32 i = 0; i < sgtDataTables.nNumDisguiseStates; ++i) {
    const i32 state = sgtDataTables.pDisguiseStates[i];
    const StatesRecord* row = DataTablesGetStatesRecord(state);
    if (!row || !UnitHasState(unit, state)) continue;
    if (row->nGfxType == 1) {
      if (isMonsterForm) *isMonsterForm = 1;
      if (formClass) *formClass = row->nGfxClass;
      // Converted just for a player in a monster form; a monster unit already uses monster modes.
      if (mode && unit->eType == UNIT_PLAYER) *mode = UnitGetMonsterModeFromPlayerMode(*mode, row->nGfxClass);
      return;
    }
    if (row->nGfxType == 2) {
      if (isMonsterForm) *isMonsterForm = 0;
      if (formClass) *formClass = row->nGfxClass;
      if (mode && unit->eType == UNIT_MONSTER) *mode = UnitGetPlayerModeFromMonsterMode(*mode, row->nGfxClass);
      return;
    }
  }
}

i32 SkillsRemoveDisguiseStates(Unit* unit) {
  if (!unit || !UnitIsDisguised(unit)) return 0;
  for (i32 i = 0; i < sgtDataTables.nNumDisguiseStates; ++i) {
    const i32 state = sgtDataTables.pDisguiseStates[i];
    if (!UnitHasState(unit, state)) continue;
    // A state may be set without a stat list, so the bit is cleared below in either case.
    if (StatList* list = StatsGetListWithState(unit, state)) {
      StatsRemoveListFromUnit(unit, list);
      StatsFreeNonUnitList(list);
    }
    UnitSetState(unit, state, 0);
  }
  return 1;
}

i32 SkillsGetDisguisedAttackRate(Unit* unit) {
  if (!unit || unit->eType != UNIT_PLAYER || !UnitIsDisguised(unit)) return 0;
  Unit* weapon = UnitGetWeaponForSkill(unit, 0);
  const i32 term = weapon ? ITEMSGetAttackFrames(unit, weapon) : kUnarmedAttackFrames;
  // Guards the division below against a frame count of 0.
  if (term <= 0) return 0;
  // The low eight bits are a fraction: 9728 is 38 frames, and with the unarmed 19 the result is 2.
  return (unit->nFrameCount >> 8) / term;
}

// Seeds the unit from its target, or from its own identity with byUnit, so that the same case
// gives the same rolls. It uses nVar[0] for the last key and nVar[1] for the seed, so the skill
// cannot keep other values there. A missing own record halts.
void SkillsReseedForTarget(Unit* unit, i32 byUnit, i32 skillId) {
  if (!unit) ERROR_HALT(__LINE__);
  Skill* own = OwnRecord(unit, DataTablesGetSkillsRecord(skillId));
  if (!own) ERROR_HALT(__LINE__);
  u32 key;
  if (byUnit) {
    key = (unit->eType << 16) + unit->dwUnitId;
  } else {
    // For objects, items and room tiles hPath is not read as a UnitPath; their key is 0.
    const UnitPath* path = unit->eType == UNIT_OBJECT || unit->eType == UNIT_ITEM || unit->eType == UNIT_ROOMTILE
                               ? nullptr
                               : static_cast<const UnitPath*>(unit->hPath);
    // Mixes both coordinates into one key: x 100 and y 50 give 250.
    key = path ? static_cast<u32>(PathGetTargetX(path)) + 3u * static_cast<u32>(PathGetTargetY(path)) : 0;
  }
  // A repeated key moves the seed on by 7, so repeats do not replay the same rolls: key 250 three
  // times in a row gives 250, 257, 264. A new key starts over from itself.
  if (static_cast<u32>(own->nVar[0]) == key)
    own->nVar[1] = Add(own->nVar[1], 7);
  else
    own->nVar[1] = static_cast<i32>(key);
  own->nVar[0] = static_cast<i32>(key);
  SeedInit(&unit->tSeed, static_cast<u32>(own->nVar[1]));
}

i32 SkillsGetSequenceId(Unit* unit, const Skill* skill) {
  if (!unit || !skill || !skill->pSkillsTxt) return 0;
  const SkillsRecord* row = skill->pSkillsTxt;
  if (row->wSkill == kSkillNoSequence) return 0;
  // Players take the sequence from the skill's row; monsters take it from the slot of their own
  // row that lists the skill.
  if (unit->eType == UNIT_PLAYER) return row->nSeqnum;
  if (unit->eType != UNIT_MONSTER) return 0;
  const MonStatsRecord* mon = DataTablesGetMonStatsRecord(unit->dwClassId);
  if (!mon) return 0;
  // The first slot with this skill decides; 0xFFFF there means no sequence and becomes 0.
  for (i32 k = 0; k < NUM_SKILLS_PER_MONSTER; ++k)
    if (mon->wSkill[k] == row->wSkill) return mon->wSkillSequence[k] == 0xFFFF ? 0 : mon->wSkillSequence[k];
  return 0;
}

void SkillsSetChargedSkill(Unit* unit, i32 itemId, i32 skillId, i32 level, i32 charges, i32 remove) {
  SkillsAddItemSkill(unit, itemId, skillId, level, charges, remove);
}
void SkillsGiveClassSkills(Unit* unit) { SkillsInitPlayerSkills(unit); }
i32 SkillsGetTotalLevel(Unit* unit, i32 skillId) { return SkillsGetUnitSkillLevel(unit, skillId); }
void SkillsReapplyPassiveState(Unit* unit, i32 skillId) { SkillsRefreshPassiveList(unit, skillId); }
