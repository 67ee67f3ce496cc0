#pragma once
// The client's effects of the monsters' skills: breath sweeps, bursts,
// volleys, burrowing, channelled repeats, falling debris, animation driven
// straight from the skill row, and the trails two states leave on each step.
// Slots of the skill start and do tables, called with (unit, skill, level).
#include "Platform/PlatTypes.h"

struct Unit;
struct SkillsRecord;

// The client flags a burrowed monster carries while under.
inline constexpr u32 kMonsterUnderFlags = 0xE;

i32 SkillCltStart15(Unit* unit, i32 skill, i32 level);
i32 SkillCltStart16(Unit* unit, i32 skill, i32 level);
i32 SkillCltStart17(Unit* unit, i32 skill, i32 level);
i32 SkillCltStart32(Unit* unit, i32 skill, i32 level);
i32 SkillCltStart33(Unit* unit, i32 skill, i32 level);
i32 SkillCltStart35(Unit* unit, i32 skill, i32 level);
i32 SkillCltStart44(Unit* unit, i32 skill, i32 level);
i32 SkillCltStart34(Unit* unit, i32 skill, i32 level);
i32 SkillCltStart37(Unit* unit, i32 skill, i32 level);
i32 SkillCltStart38(Unit* unit, i32 skill, i32 level);
i32 SkillCltStart39(Unit* unit, i32 skill, i32 level);
i32 SkillCltStart40(Unit* unit, i32 skill, i32 level);
i32 SkillCltStart41(Unit* unit, i32 skill, i32 level);
i32 SkillCltStart42(Unit* unit, i32 skill, i32 level);
i32 SkillCltStart43(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo23(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo24(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo25(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo26(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo27(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo28(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo29(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo46(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo47(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo48(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo49(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo51(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo52(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo53(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo54(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo55(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo56(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo57(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo58(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo59(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo60(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo61(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo62(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo63(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo64(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo65(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo66(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo84(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo87(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo94(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo95(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo96(Unit* unit, i32 skill, i32 level);

// Do 24's shot: one missile over "calc1" squares, the animation held while
// state 12 lasts; the missile made, or null.
Unit* ClientSkillRangedShot(Unit* unit, i32 skill, i32 level);
// A missile from the unit to (x, y) at the row's speed plus a seeded pick
// of the five offsets, one in four lit, its range and frames fitted.
Unit* ClientSkillMonsterMissile(Unit* unit, i32 row, const i32* offsets, i32 x, i32 y, i32 skill, i32 level);
// The missile's distance, frames and animation fitted to "calc1" (or its
// row's range at the level), 1..255.
void ClientSkillMonsterMissileFit(Unit* missile, i32 skill, i32 level);
// The animation held on the monster's loop frames (players: a short loop).
void ClientSkillMonsterLoopFrames(const SkillsRecord* row, Unit* unit);
// A creation callback: frames capped at 77 and, four times in five, a
// random walk seeded by the aim and the argument.
void ClientSkillFallingRandomWalk(Unit* missile, u32 argument);
// The movement step of a unit holding state 22: when it moved, a short
// missile just ahead of it.
void ClientSkillStateTrail(Unit* unit);
// The movement step of a walker holding state 13: when it moved, one
// missile of the state's skill where it stands.
void ClientSkillStateTrailSkill(Unit* unit);
