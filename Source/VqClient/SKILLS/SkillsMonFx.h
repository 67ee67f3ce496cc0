#pragma once
// The client's effects of the monsters' skills: remembered target points,
// the burrowed monster's client flags, a counted variable, the used skill's
// flags cleared, a plain shot, a ring of eight and a rain of 64. Slots of the skill start table, called
// with (unit, skill, level).
#include "Platform/PlatTypes.h"

struct Unit;

// The client flags a burrowed monster carries while under.
inline constexpr u32 kMonsterUnderFlags = 0xE;

i32 SkillCltStart34(Unit* unit, i32 skill, i32 level);
i32 SkillCltStart37(Unit* unit, i32 skill, i32 level);
i32 SkillCltStart38(Unit* unit, i32 skill, i32 level);
i32 SkillCltStart39(Unit* unit, i32 skill, i32 level);
i32 SkillCltStart40(Unit* unit, i32 skill, i32 level);
i32 SkillCltStart41(Unit* unit, i32 skill, i32 level);
i32 SkillCltStart42(Unit* unit, i32 skill, i32 level);
i32 SkillCltStart43(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo55(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo61(Unit* unit, i32 skill, i32 level);
// The movement step of a walker holding state 13: when it moved, one
// missile of the state's skill where it stands.
void ClientSkillStateTrailSkill(Unit* unit);
