// The client's skill requests: a left or right skill at a point or a unit
// (with their repeats), spending stat and skill points, choosing the left or
// right skill, binding a skill to a hot key and ending an item-targeting
// skill. Results: 0 taken, 1 and 2 refused, 3 malformed.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct Skill;

i32 PlrMsgOnLeftSkillAtLocation(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
i32 PlrMsgOnLeftSkillAtUnit(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
i32 PlrMsgOnLeftSkillAtUnitInPlace(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
i32 PlrMsgOnLeftSkillAtLocationRepeat(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
i32 PlrMsgOnLeftSkillAtUnitRepeat(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
i32 PlrMsgOnLeftSkillAtUnitInPlaceRepeat(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
i32 PlrMsgOnRightSkillAtLocation(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
i32 PlrMsgOnRightSkillAtUnit(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
i32 PlrMsgOnRightSkillAtUnitInPlace(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
i32 PlrMsgOnRightSkillAtLocationRepeat(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
i32 PlrMsgOnRightSkillAtUnitRepeat(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
i32 PlrMsgOnRightSkillAtUnitInPlaceRepeat(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
i32 PlrMsgOnClearState12(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
i32 PlrMsgOnSpendStatPoints(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
i32 PlrMsgOnSpendSkillPoint(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
i32 PlrMsgOnSelectSkill(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
i32 PlrMsgOnItemTargetSkill(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
i32 PlrMsgOnSetHotKey(KGAMEDATA* game, Unit* player, const u8* message, i32 length);

// 0 or 2.
i32 PlrMsgUseSkillAtLocation(KGAMEDATA* game, Unit* player, Skill* skill, i32 x, i32 y);
i32 PlrMsgUseSkillAtUnit(KGAMEDATA* game, Unit* player, Skill* skill, u32 type, u32 id, BOOL rangeStep);
// With two qualifying weapons the basic attack alternates with skill 5; a
// player without skill 5 keeps the basic attack (said once in the log).
Skill* PlrMsgPickDualWieldSkill(Unit* player, Skill* skill);
// 0, 2 or 3.
i32 PlrMsgCheckSkillPoint(Unit* player, i32 skillId);
