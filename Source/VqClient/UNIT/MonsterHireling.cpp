// A hireling's client record: its level, skills and name from the info the
// monster creation and the roster hold for it.
#include "VqClient/UNIT/Monster.h"

#include "Corbel/Src/StringTable.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/ItemEquip.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Hireling.h"
#include "VqCommon/Monsters/Hireling.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/UNITS/Units.h"

namespace {

constexpr u32 kHirelingFlags = 0x202;  // selectable, and marked a hireling
constexpr u16 kMercenaryName = 1057;
constexpr u16 kMercenaryFallback = 11021;
constexpr i32 kMostSkillLevel = 32;

}  // namespace

// The flags go on before the lookups that can fail, so a unit whose roll or row is missing is
// still marked but gets no skills or name here.
void MonsterClientApplyHirelingInfo(Unit* unit, const u32* info) {
  if (!unit || !info) return;
  unit->dwFlags |= kHirelingFlags;
  const BOOL expansion = ClientIsExpansionGame() ? 1 : 0;
  const u16 nameId = static_cast<u16>(info[0]);
  const i32 levelValue = HirelingGetAct(expansion, 0, nameId);
  HirelingStats stats{};
  if (!HirelingRollStats(expansion, GetPlayerUnit(), info[1], levelValue, ClientGetDifficulty(), &stats)) return;
  const HirelingRecord* row = DataTablesGetHirelingRecord(expansion, stats.nId, stats.nLevel);
  if (!row) return;
  // Levels gained beyond the row's own level. A rolled level at or below it counts as 0, so growth
  // is not applied backwards.
  const i64 d = stats.nLevel > row->nLevel ? static_cast<i64>(stats.nLevel) - row->nLevel : 0;
  for (i32 i = 0; i < NUM_HIRELING_SKILLS; ++i) {
    const i32 skill = row->nSkill[i];
    // The first skill number outside the table ends the list; slots after it are not read.
    if (skill < 1 || skill >= sgtDataTables.nNumSkills) break;
    // Growth is held in 32nds: with 10 per level, 7 levels gained and a base of 3, 70 >> 5 is 2
    // and the skill gets level 5.
    i64 level = ((static_cast<i64>(row->nLvlPerLvl[i]) * d) >> 5) + row->nSkillLevel[i];
    if (level > kMostSkillLevel) level = kMostSkillLevel;
    SkillsSetLevel(unit, skill, static_cast<i32>(level), 0, 0, 0);
    if (Skill* s = SkillsGetUnitSkill(unit, skill)) SkillsSetSkillMode(s, row->nMode[i]);
  }
  MonsterSetName(unit, StringTableGetString(nameId == kMercenaryName ? kMercenaryFallback : nameId));
  ItemRecheckUnit(unit);
}
