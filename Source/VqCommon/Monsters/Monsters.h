// Monster accessors of the shared rules.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;

// The family of a monster: its class's "BaseId"; the class itself when the
// class has no row; -1 for a null unit or one that is no monster.
i32 MonsterGetBaseId(const Unit* unit);

struct GameRoom;
struct MonStatsRecord;

// Family and row flags.
i32 DataTablesGetMonsterBaseId(i32 classId);
i32 MonsterStepNextInClass(i32 classId, i32 steps);
// bit is a bit number of the second row's flags; its masked value, 0 beyond 31.
u32 MonsterTestStats2Flag(i32 classId, u32 bit);
// The code of a component's variant (a compcode row named by the second
// row); 0 without one. By the unit's class, or by a class.
u32 MONSTERGetComponentCode(Unit* monster, u32 component, u32 variant);
u32 MONSTERGetClassComponentCode(i32 classId, u32 component, u32 variant);
i32 MonsterIsDemon(const Unit* unit);
u32 MonsterIsPrimeEvil(const Unit* unit);
i32 MonsterIsUndead(const Unit* unit);
u32 MonsterIsBoss(const MonStatsRecord* row, const Unit* unit);
i32 MonsterIsNpcOrInTown(const Unit* unit);
i32 MonsterIsFamily78(const Unit* unit, i32 flag);
i32 MonsterIsDeadOrDying(const Unit* unit);
i32 MonsterIsSoft(const Unit* unit);
i32 UnitIsSelectableCorpse(Unit* unit);
i32 MonsterCanSwitchAI(i32 classId);
// 1 for class 271, 2 for 338, 3 for 359, 4 for 560 and 561, else 0.
i32 MonsterGetSpecialClass(const Unit* unit);

// Missiles and spawns.
i32 MonsterGetModeMissile(Unit* unit, i32 atEventFrame);
i32 MonsterGetSpawnInfo(Unit* unit, i32 useMonsterRow, i32 skillId, i32 ignored, i32* mode, i32* x, i32* y);
using MonsterClassCallback = i32 (*)(Unit* spawner);
void MonsterGetMinionSpawn(Unit* unit, i32* classId, i32* x, i32* y, i32* mode, i32 extra,
                           MonsterClassCallback callback);
i32 MonsterGetLevelClassOfFamily(GameRoom* room, i32 classId);

// Difficulty and rank.
void MonsterApplyDifficulty(Unit* unit, i32 flag, i32 difficulty);
// Fatal for a null unit or a non-monster; a rank past 3 (families are table
// data) answers the rank-3 pair, logged once per class.
void MonsterGetRankValues(Unit* unit, i32* a, i32* b);
i32 MonsterGetComponentLightRadius(Unit* unit);
