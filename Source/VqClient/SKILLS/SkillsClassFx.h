#pragma once
// The client's effects of the class skills that mostly throw missiles,
// raise corpses and chain attacks: the starts check the target and keep what
// the do phase needs in the used skill's four variables; the do phases make
// client missiles in patterns (volleys with retargeting, walls, seeded
// spreads, discs and rings on random-walk paths). Slots of the skill start
// and do tables, called with (unit, skill, level).
#include "Platform/PlatTypes.h"

struct Unit;

i32 SkillCltStart5(Unit* unit, i32 skill, i32 level);
i32 SkillCltStart6(Unit* unit, i32 skill, i32 level);
i32 SkillCltStart7(Unit* unit, i32 skill, i32 level);
i32 SkillCltStart8(Unit* unit, i32 skill, i32 level);
i32 SkillCltStart9(Unit* unit, i32 skill, i32 level);
i32 SkillCltStart10(Unit* unit, i32 skill, i32 level);
i32 SkillCltStart11(Unit* unit, i32 skill, i32 level);
i32 SkillCltStart12(Unit* unit, i32 skill, i32 level);
i32 SkillCltStart13(Unit* unit, i32 skill, i32 level);
i32 SkillCltStart14(Unit* unit, i32 skill, i32 level);
i32 SkillCltStart18(Unit* unit, i32 skill, i32 level);
i32 SkillCltStart19(Unit* unit, i32 skill, i32 level);
i32 SkillCltStart20(Unit* unit, i32 skill, i32 level);
i32 SkillCltStart21(Unit* unit, i32 skill, i32 level);
i32 SkillCltStart22(Unit* unit, i32 skill, i32 level);
i32 SkillCltStart23(Unit* unit, i32 skill, i32 level);
i32 SkillCltStart24(Unit* unit, i32 skill, i32 level);
i32 SkillCltStart53(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo3(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo4(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo5(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo6(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo7(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo8(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo9(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo10(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo11(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo12(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo13(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo14(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo15(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo16(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo17(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo18(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo19(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo20(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo21(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo22(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo30(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo31(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo32(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo33(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo83(Unit* unit, i32 skill, i32 level);

// The channel: its overlay and sound when it begins, then a timed hold of
// state 12 that each repeat renews for a few frames.
i32 ClientSkillChannelStart(Unit* unit, i32 skill, i32 level);
// A corpse burst at (x, y): the burst missile scattered by the corpse class's
// size, its sub-missile, and the row's second and third missiles; 0 without
// the rows.
i32 ClientSkillCorpseBurst(Unit* unit, i32 skill, i32 level, i32 x, i32 y, i32 corpseClass);
// A missile at (x, y) with a ring of the second missile around it.
i32 ClientSkillCorpseNova(Unit* unit, i32 skill, i32 level, i32 x, i32 y, i32 corpseClass);

// Missiles in a disc of radius r around (cx, cy), r × r seeded tries, each
// kept only inside the circle and in a room; the number made.
i32 ClientSkillMissileDiscFill(Unit* unit, u32 seed, i32 missile, i32 cx, i32 cy, i32 r, i32 skill, i32 level);
// count missiles from (x, y) aimed at seeded offsets within 20 squares,
// never at the start itself; the number made.
i32 ClientSkillMissileSeededSpread(i32 count, u32 seed, Unit* unit, i32 x, i32 y, i32 skill, i32 level,
                                   i32 missile);
// Every step-th entry of the ring of 64 from (x, y), each missile on a
// seeded random-walk path; the number made.
i32 ClientSkillMissileRingRandomWalk(u32 seed, Unit* owner, i32 missile, i32 x, i32 y, i32 skill, i32 level,
                                     i32 step);
// A creation callback: the missile's frames capped at 77 and a random-walk
// path of that length from the argument's seed.
void ClientSkillRandomWalkPath(Unit* missile, u32 argument);
// A creation callback: a random walk as above, seeded by the missile's aim
// and the argument (its index in the pattern).
void ClientSkillRandomWalkFromTarget(Unit* missile, u32 argument);
// As the ring above, each missile on a seeded zigzag path.
i32 ClientSkillMissileRingZigzag(u32 seed, Unit* owner, i32 missile, i32 x, i32 y, i32 skill, i32 level,
                                 i32 step);
// A creation callback: frames capped at 77 and the path's steps written as a
// zigzag toward the target, the turn re-rolled and flipped every 15 steps.
void ClientSkillZigzagPath(Unit* missile, u32 argument);
