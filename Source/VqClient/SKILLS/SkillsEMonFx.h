#pragma once
// The client's effects of the later monsters' skills: falling and lobbed
// debris, standing missiles at remembered points and trails of them, timed
// barrages, a view shake, a monster that keeps to its owner, a footprint
// trail, octagon rounds and an effect on every unit around. Slots of the
// skill start and do tables, called with (unit, skill, level).
#include "Platform/PlatTypes.h"

struct Unit;

i32 SkillCltStart45(Unit* unit, i32 skill, i32 level);
i32 SkillCltStart46(Unit* unit, i32 skill, i32 level);
i32 SkillCltStart47(Unit* unit, i32 skill, i32 level);
i32 SkillCltStart48(Unit* unit, i32 skill, i32 level);
i32 SkillCltStart49(Unit* unit, i32 skill, i32 level);
i32 SkillCltStart50(Unit* unit, i32 skill, i32 level);
i32 SkillCltStart51(Unit* unit, i32 skill, i32 level);
i32 SkillCltStart52(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo67(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo68(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo69(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo70(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo71(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo72(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo73(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo74(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo75(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo76(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo77(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo78(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo79(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo80(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo81(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo82(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo88(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo89(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo90(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo91(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo92(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo93(Unit* unit, i32 skill, i32 level);
