#include "VqCommon/SKILLS/SkillCalc.h"

// Stand-in until the skill formula evaluator is built: every formula is 0, so
// passive lists carry only the skill and level they were built for.
i32 SkillsEvalCalc(Unit*, i32, i32, i32) { return 0; }
