#pragma once
// The client's side of the movement skills (leap, leap attack, whirl,
// charge), which move the unit itself along a path and keep a small state
// machine in its used skill record, and of a set of melee and corpse
// effects. Slots of the skill start and do tables, called with (unit, skill,
// level); the finishers end a movement when the server says so or the
// watchdog runs out.
#include "Platform/PlatTypes.h"

struct Skill;
struct Unit;
struct WorldPoint;

// The used skill's flag word of a movement skill.
enum : u32 {
  SKILL_MOVE_MOVING = 0x1,
  SKILL_MOVE_DONE = 0x2,
  SKILL_MOVE_LEAP_PENDING = 0x80,
  SKILL_MOVE_AIRBORNE = 0x100,
  SKILL_MOVE_STARTED = 0x1000,
};
// Footprint bits and block masks of walking players and monsters.
inline constexpr u16 kPlayerFootprint = 0x80, kPlayerBlockMask = 0x1C09;
inline constexpr u16 kMonsterFootprint = 0x100, kMonsterBlockMask = 0x3C01;

i32 SkillCltStart25(Unit* unit, i32 skill, i32 level);
i32 SkillCltStart26(Unit* unit, i32 skill, i32 level);
i32 SkillCltStart27(Unit* unit, i32 skill, i32 level);
i32 SkillCltStart28(Unit* unit, i32 skill, i32 level);
i32 SkillCltStart29(Unit* unit, i32 skill, i32 level);
i32 SkillCltStart30(Unit* unit, i32 skill, i32 level);
i32 SkillCltStart31(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo34(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo35(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo36(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo37(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo38(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo39(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo40(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo41(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo42(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo43(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo44(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo45(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo85(Unit* unit, i32 skill, i32 level);
i32 SkillCltDo86(Unit* unit, i32 skill, i32 level);

// Landing gravity by leap distance (never below 500).
i32 ClientLeapGravity(i32 distance);
// The player's landing point toward (x, y) within the skill's range: the
// point itself or one step to either side; 0 (speech 19) when none fits.
i32 ClientLeapFindLanding(Unit* unit, i32 skill, i32 level, i32 x, i32 y, WorldPoint* landing);
// 1 once the unit is down (collision restored, landing sounds played).
i32 ClientLeapCheckLanding(Unit* unit, Skill* skill, BOOL overlay);
// The unit's own footprint bit, block mask and path type come back; the
// landing footprint (when x and y are given) goes while the unit still flies.
void ClientLeapRestoreCollision(Unit* unit, i32 x, i32 y);
// The movement's end by the server (0xA5) or the watchdog.
void ClientChargeFinish(Unit* unit, i32 skill);
void ClientWhirlFinish(Unit* unit, i32 skill);
void ClientLeapFinish(Unit* unit, i32 skill);
// The run's restart frame of the charge: the frame before the skill
// sequence's first frame without an event, 7 without one.
i32 ClientChargeGetLoopFrame(Unit* unit);
// The skill's sound among the four of the monster's sound row; 0 for none.
i32 ClientMonsterGetSkillSound(Unit* unit, i32 skill);
// Drawn by the state effects around the unit: the image turned a sixth to
// either side, and the charge's afterimages behind it (side set: those
// behind the unit's back when it moves down the screen).
void ClientSkillDrawTurnedImage(Unit* unit, BOOL side);
void ClientSkillDrawAfterimages(Unit* unit, Skill* skill, BOOL side);
// The square the unit's movement holds (its landing or destination) goes
// back; a unit standing there keeps its own footprint. Nothing without one.
void ClientSkillReleaseHeldSquare(Unit* unit);
// A game start forgets the self-bleed's last frame and the held squares.
void ClientSkillMoveFxReset();
