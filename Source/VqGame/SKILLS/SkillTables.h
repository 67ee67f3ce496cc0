// The server's three tables of skill functions, indexed by the skills rows'
// numbers (start, do and event functions), and the general rows that no
// character class owns: the basic attack, a fixed-damage strike, picking and
// dismissing an own pet, throwing and the ammunition check. An empty slot
// selects nothing; the class, item and hook code fill the other rows.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct DamageRecord;

inline constexpr i32 SKILLS_ST_ROWS = 91;
inline constexpr i32 SKILLS_DO_ROWS = 191;
inline constexpr i32 SKILLS_EVENT_ROWS = 50;

// 0 refuses the start.
using SrvStFunc = i32 (*)(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// Non-zero: the skill acted.
using SrvDoFunc = i32 (*)(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
using SrvEventHookFunc = i32 (*)(KGAMEDATA* game, i32 kind, Unit* unit, Unit* other, DamageRecord* record, i32 arg1,
                             i32 arg2);

extern const SrvStFunc SrvStFuncTable[SKILLS_ST_ROWS];
extern const SrvDoFunc SrvDoFuncTable[SKILLS_DO_ROWS];
extern const SrvEventHookFunc SrvEventFuncTable[SKILLS_EVENT_ROWS];

// The general rows.
i32 SrvStAttack(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
i32 SrvStFixedDamageHit(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
i32 SrvStPickOwnPet(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
i32 SrvStRequireAmmo(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
i32 SrvDoAttack(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
i32 SrvDoAttackWithStates(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
i32 SrvDoThrow(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
i32 SrvDoUnsummonPet(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
i32 SrvDoThrowOtherHand(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);

// stand-in (druid skills): the shape-form attack start refuses (0).
i32 SkillsStartFormAttack(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
