#pragma once
// The client's effects of the later monsters' skills: standing missiles at
// remembered points, a trail of them, a timed hold, a view shake, a
// monster that keeps to its owner and a diagonal fall. Slots of the skill
// start and do tables, called with (unit, skill, level).
#include "Platform/PlatTypes.h"

struct Unit;

i32 SkillCltStart48(Unit* unit, i32 skill, i32 level);
i32 SkillCltStart50(Unit* unit, i32 skill, i32 level);
i32 SkillCltStart52(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo73(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo75(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo76(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo78(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo79(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo88(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo92(Unit* unit, i32 skill, i32 level);
