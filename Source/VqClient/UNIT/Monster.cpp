// Client monsters: the set-up, the server's mode commands and the per-frame
// update. Missiles, sounds, skills, unique modifiers and family effects are
// reached through their modules' entries.
#include "VqClient/UNIT/Missile.h"
#include "VqClient/UNIT/Monster.h"
#include "VqClient/UNIT/MonUnique.h"
#include "VqClient/UNIT/MonsterFamily.h"

#include "Corbel/Src/LogManager.h"
#include "VqClient/DRAW/dLightMap.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/HandOver.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/UnitMode.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/DifficultyLevels.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/Monsters/Monsters.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqClient/SKILLS/Skills.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqClient/ENGINE/Particle.h"
#include "VqClient/ENGINE/GfxOverlay.h"
#include "VqClient/ENGINE/GfxUnit.h"
#include "VqClient/UNIT/UnitDraw.h"
#include "Corbel/Src/StringTable.h"
#include "VqCommon/UNITS/UnitAnim.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"

// clang-format off
const MonsterCommandRow MonsterModeCommandTable[NUM_MONSTER_COMMANDS] = {
    {2, 0},   // 0 walk to a unit
    {2, 0},   // 1 walk to a point
    {-1, 0},  // 2 no mode: back to neutral
    {-1, 0},  // 3 no mode: back to neutral
    {7, 1},   // 4 cast at a point
    {7, 1},   // 5 cast at a unit
    {3, 0},   // 6 get hit
    {1, 0},   // 7 stand (also revive and resync)
    {0, 0},   // 8 die
    {12, 0},  // 9 be dead
    {4, 1},   // 10 attack 1 at a unit
    {4, 1},   // 11 attack 1 at a point
    {8, 1},   // 12 skill 1 at a point
    {8, 1},   // 13 skill 1 at a unit
    {9, 1},   // 14 skill 2 at a point
    {9, 1},   // 15 skill 2 at a unit
    {5, 1},   // 16 attack 2 at a unit
    {5, 1},   // 17 attack 2 at a point
    {6, 0},   // 18 block
    {-1, 0},  // 19 a blow without a mode change
    {13, 0},  // 20 knock-back
    {14, 0},  // 21 use a skill at a point
    {14, 0},  // 22 use a skill on a unit
    {15, 0},  // 23 run to a point
    {15, 0},  // 24 run to a unit
    {8, 0},   // 25 no action: as command 2
    {10, 1},  // 26 skill 3 at a point
    {10, 1},  // 27 skill 3 at a unit
    {11, 1},  // 28 skill 4 at a point
    {11, 1},  // 29 skill 4 at a unit
};

// Columns are movement, animation and end, as MonsterClientUpdate reads them, and the row index is
// the mode number. Movement 1 steps the path. Animation 0 wraps, 1 reports its end, 2 freezes on
// the last frame. End 1 waits for arrival, 2 and 3 for the animation, 4 for both, and 0 leaves the
// mode running. Walk, {1, 0, 1}, therefore steps, loops its frames and ends on arrival.
const MonsterClientModeRecord MonsterModeTableStandard[NUM_CLIENT_MONSTER_MODES] = {
    {0, 2, 0},  // DT death: hold the last frame
    {0, 0, 0},  // NU neutral: loop
    {1, 0, 1},  // WL walk: ends on arrival
    {0, 1, 2},  // GH get hit
    {2, 1, 3},  // A1 attack 1
    {2, 1, 3},  // A2 attack 2
    {0, 1, 2},  // BL block
    {0, 1, 2},  // SC cast
    {0, 1, 2},  // S1
    {0, 1, 2},  // S2
    {0, 2, 0},  // S3: hold the last frame
    {0, 0, 0},  // S4: loop
    {0, 2, 0},  // DD dead
    {1, 2, 2},  // KB knock-back
    {2, 1, 2},  // SQ sequence
    {1, 0, 1},  // RN run: ends on arrival
};

// MonsterClientGetModeRecord picks from here by mode number when the class's dwModeMoves has that
// mode's bit. It also takes rows 0, 6 and 7 by fixed index for certain classes and one family, so
// rows 6 and 7 can serve modes 11 and 10, and the rows must not be reordered.
const MonsterClientModeRecord MonsterModeTableMoving[NUM_CLIENT_MONSTER_MODES] = {
    {1, 2, 0},  // 0 DT of a moving family
    {0, 1, 2},  // 1 NU
    {0, 1, 2},  // 2 WL
    {0, 1, 2},  // 3 GH
    {1, 0, 4},  // 4 A1 moving: arrival and the animation's end
    {1, 0, 4},  // 5 A2 moving
    {2, 1, 3},  // 6 S4 of the classes that step in it
    {1, 0, 4},  // 7 SC moving, and S3 of the classes that step in it
    {1, 0, 4},  // 8 S1 moving
    {1, 0, 4},  // 9 S2 moving
    {0, 2, 0},  // 10 S3
    {1, 2, 0},  // 11 S4 moving
    {0, 1, 2},  // 12 DD
    {0, 1, 2},  // 13 KB
    {0, 1, 2},  // 14 SQ
    {0, 1, 2},  // 15 RN
};
// clang-format on

namespace {

enum : i32 {
  // Life and maximum life are kept in 256ths of a point, so code here shifts by 8 when writing or
  // comparing whole points: 51 points are stored as 51 << 8 = 13056.
  kStatLife = 6,
  kStatMaxLife = 7,
  kStatLevel = 12,
  kStatVelocity = 67,
  kStatAttackRate = 68,
  kStatOther = 69,
  kStatBloodCount = 140,
};
// The order must match the columns array in ApplyResistances, which pairs the two by index.
constexpr i32 kResistStats[6] = {36, 37, 39, 41, 43, 45};
constexpr u32 kFlagMonster = 0x8;
constexpr u32 kFlagHireling = 0x200;
// Bit of dwTypeFlags that MonsterClientSetHitFlag writes; GetHit and Blow take it from bit 7 of
// the life byte.
constexpr u32 kTypeHit = 0x100;
constexpr i32 kMissileBlood = 18;
// The 16-bit empty mark of the class tables, tested on both the skill slots and the minion slot.
constexpr u32 kNoRow = 0xFFFF;

// Gives null for a null unit or one that is not a monster. The small accessors at the end of the
// file rest on this test and need no type check of their own.
MonsterData* Data(Unit* unit) {
  return unit && unit->eType == UNIT_MONSTER ? static_cast<MonsterData*>(unit->uTypeData) : nullptr;
}
UnitPath* PathOf(Unit* unit) { return unit ? static_cast<UnitPath*>(unit->hPath) : nullptr; }

// Reads the unit without a null test, so callers check it through Data first. A class without its
// first table row also gives null, even if the second table has one.
const MonStats2Record* Second(Unit* unit) {
  return DataTablesGetMonStatsRecord(unit->dwClassId) ? DataTablesGetMonStats2Record(unit->dwClassId) : nullptr;
}

// A missing row gives -1, which matches none of the family numbers tested in this file.
i32 Family(const MonStatsRecord* row) { return row ? row->wBaseId : -1; }

// Falls back to column 0 when the number is too high, so the result can index the per-difficulty
// arrays. MonsterClientInit does not use this: it refuses such a game instead.
i32 Difficulty() {
  const i32 d = ClientGetDifficulty();
  return d < NUM_MONSTAT_DIFFICULTIES ? d : 0;
}

// A life byte: hit flag in bit 7, the life below; 0 leaves the life alone.
i32 LifeOf(i32 byte) {
  // The byte 0xB2 carries the hit flag and 0x32 = 50, which becomes 51. The values 0 and 1 stay as
  // they are, and the top value 127 becomes 128.
  i32 life = byte & 0x7F;
  if (life > 1) ++life;
  return life;
}

void ApplyResistances(Unit* unit, const MonStatsRecord* row, i32 d) {
  // Each entry points to an array with one value per difficulty, so d must already be within
  // range.
  const i16* columns[6] = {row->nResDm, row->nResMa, row->nResFi, row->nResLi, row->nResCo, row->nResPo};
  for (i32 i = 0; i < 6; ++i) StatsSetUnitStat(unit, kResistStats[i], columns[i][d], 0);
}

// Apart from the shadow bit, which is set when the row lacks a shadow, each flag is set when the
// row asks for it. Nothing is cleared here, so a unit that had another class must have its old
// bits removed first, as MonsterClientChangeClass does.
void ApplyFlags(Unit* unit, const MonStats2Record* row2) {
  if (row2->dwFlags & MONSTATS2_ISSEL) unit->dwFlags |= UNIT_FLAG_SELECTABLE;
  if (!(row2->dwFlags & MONSTATS2_SHADOW)) unit->dwFlags |= UNIT_FLAG_NO_SHADOW;
  unit->dwFlags |= kFlagMonster;
  if (row2->dwFlags & MONSTATS2_ISATT) unit->dwFlags |= UNIT_FLAG_ATTACKABLE;
}

void FreeLight(Unit* unit) {
  MonsterData* d = Data(unit);
  if (!d || !d->pLight) return;
  LightFree(static_cast<LightRecord*>(d->pLight));
  // Clearing the pointer makes a second call harmless, which matters because death, dead, a class
  // change and the final free can all reach this for the same unit.
  d->pLight = nullptr;
  ClientUnitSetLightRadius(unit, 0);
}

void RandomStartFrame(Unit* unit) {
  // A unit with no frames is skipped and leaves its seed untouched. Otherwise the random start
  // keeps monsters of one class from animating in step.
  if (unit->nFrameCount > 0) unit->nAnimFrame = static_cast<i32>(SeedRoll(&unit->tSeed, unit->nFrameCount));
}

void SetModeNoOverlay(Unit* unit, u32 mode) { ClientUnitSetModeNoOverlay(unit, mode); }

void SetMissing(const char* what, Unit* unit, u32 command) {
  LogPrintf("Monster %u: command %u came without %s; it is ignored.", unit->dwUnitId, command, what);
}

// MonsterClientEndMode reads this bit: a unit not marked local that has it set stays in its
// finished mode. Walk sets it, and the handlers that start other modes clear it.
void ClientPath(Unit* unit, bool on) {
  if (on)
    unit->dwFlagsEx |= UNIT_FLAGEX_CLIENT_PATH;
  else
    unit->dwFlagsEx &= ~UNIT_FLAGEX_CLIENT_PATH;
}

void Centre(Unit* unit) {
  if (UnitPath* p = PathOf(unit)) PathCenterOnSquare(p);
}

// The mode of a command, the moving rule of its row.
i32 CommandMode(u32 command) { return command < NUM_MONSTER_COMMANDS ? MonsterModeCommandTable[command].mode : -1; }

// The class a split-death class carries on as, or -1.
i32 SplitMinion(const MonStatsRecord* row) {
  const i32 minion = row->wMinion[0];
  // Both table rows are required because MonsterClientChangeClass does nothing without them. Death
  // and the stand command can therefore treat a result of 0 or more as a class they can switch to.
  if (row->nSplEndDeath != 1 || minion == static_cast<i32>(kNoRow) || !DataTablesGetMonStatsRecord(minion) ||
      !DataTablesGetMonStats2Record(minion))
    return -1;
  return minion;
}

// Sets life to 0, settles the hit class from the unit's states, then either splits the unit into a
// dying copy and a living minion or hands the death to the family code. The hit class must be
// final before the split, since the copy receives it too.
void Death(Unit* unit, const i32* p, const MonStatsRecord* row, const MonStats2Record* row2) {
  ClientPath(unit, false);
  u32 hitClass = static_cast<u32>(p[6]);
  StatsSetUnitStat(unit, kStatLife, 0, 0);
  if (StatsUnitHasHideState(unit)) {
    unit->dwFlagsEx |= UNIT_FLAGEX_HIDDEN;
    unit->dwFlags &= ~UNIT_FLAG_SELECTABLE;
    unit->dwFlags |= UNIT_FLAG_NO_SHADOW;
  }
  if (StatsUnitHasShatterState(unit)) {
    MonsterClientShatter(unit);
    // Keeps the low four bits and replaces the rest with 0xA0, so 0x35 becomes 0xA5.
    hitClass = (hitClass & 0xF) | 0xA0;
  }
  ClientUnitSetHitClass(unit, hitClass);
  if (!(row2->dwFlags & MONSTATS2_DEADCOL)) PathSetUnitCorpseCollision(unit, 0);
  if (const i32 minion = SplitMinion(row); minion >= 0) {
    i32 x, y;
    // The square and the class number are read before MonsterClientChangeClass, which overwrites
    // dwClassId; afterwards the copy would be made as the minion.
    ClientUnitGetSquare(unit, &x, &y);
    // The copy plays the old class's death while the unit lives on as the minion.
    if (Unit* copy = ClientCreateLocalUnit(static_cast<u32>(unit->dwClassId), x, y, UNIT_MONSTER, 0)) {
      copy->dwFlags &= ~UNIT_FLAG_SELECTABLE;
      ClientUnitSetHitClass(copy, hitClass);
      SetModeNoOverlay(copy, MONMODE_DEATH);
    }
    MonsterClientChangeClass(unit, static_cast<u32>(minion));
  } else {
    MonsterClientFamilyDeath(unit, Family(row));
  }
  // These two steps follow the split because MonsterClientChangeClass can make the unit selectable
  // again and give it the minion's light. A later stand command sets the selectable flag anew from
  // the minion's row.
  unit->dwFlags &= ~UNIT_FLAG_SELECTABLE;
  FreeLight(unit);
}

void Dead(Unit* unit, const MonStats2Record* row2) {
  ClientPath(unit, false);
  if (!(row2->dwFlags & MONSTATS2_DEADCOL)) PathSetUnitCorpseCollision(unit, 0);
  StatsSetUnitStat(unit, kStatLife, 0, 0);
  // If the local player's path still has this monster as its target, the target is dropped, so the
  // player is not left pursuing a corpse.
  if (Unit* control = GetPlayerUnit(); control && control != unit) {
    if (UnitPath* cp = PathOf(control); cp && PathGetTargetUnit(cp) == unit) PathSetTargetUnit(cp, nullptr);
  }
  SetModeNoOverlay(unit, MONMODE_DEAD);
  ClientUnitSetDead(unit);
  unit->dwFlags &= ~UNIT_FLAG_SELECTABLE;
  unit->dwFlags |= UNIT_FLAG_NO_SHADOW;
  FreeLight(unit);
}

// The command's first two parameters are a unit reference when toUnit is set and a square
// otherwise. A monster flagged as still takes the new target but gets no path, so found stays 0
// and it goes to neutral, where it turns to face that target.
void Walk(Unit* unit, u32 command, const i32* p, bool toUnit) {
  ClientPath(unit, true);
  const bool still = MonsterClientTestClientFlag(unit, MONSTER_CLIENT_FLAG_STILL);
  i32 found = 0;
  if (toUnit) {
    ClientUnitSetTargetById(unit, static_cast<u32>(p[1]), static_cast<u32>(p[0]));
    if (!still) found = ClientUnitPathToUnit(unit, static_cast<u32>(p[0]), static_cast<u32>(p[1]));
  } else if (!still) {
    found = ClientUnitPathToPoint(unit, p[0], p[1]);
  }
  // The walk mode starts just when a path was found; without one the monster would play its walk
  // on the spot.
  if (found)
    SetModeNoOverlay(unit, static_cast<u32>(CommandMode(command)));
  else
    MonsterClientReturnToNeutral(unit);
}

// Shared by the attack, cast and skill commands aimed at a square. The mode is set for all of
// them, while a path is searched just for modes in which this class moves.
void AtPoint(Unit* unit, u32 command, const i32* p) {
  ClientPath(unit, false);
  UnitPath* path = PathOf(unit);
  // A leftover target unit would win over the point, because FireModeMissile aims at the path's
  // target unit when there is one.
  if (path) PathSetTargetUnit(path, nullptr);
  i32 x, y;
  ClientUnitGetSquare(unit, &x, &y);
  // A point of (0, 0) or the monster's own square gives no direction to turn to, so the current
  // facing stays.
  if ((p[0] != 0 || p[1] != 0) && (p[0] != x || p[1] != y)) UnitFaceTowards(unit, p[0], p[1]);
  SetModeNoOverlay(unit, static_cast<u32>(CommandMode(command)));
  if (path && MonsterClientIsMovingCommand(&MonsterModeCommandTable[command], unit)) {
    PathSetTargetCoords(path, p[0], p[1]);
    PathFindPath(path, unit, 0);
  }
}

void AtUnit(Unit* unit, u32 command, const i32* p, i32 family) {
  ClientPath(unit, false);
  // This family ignores the command apart from losing its client-path bit: target, facing and mode
  // stay as they were.
  if (family == 231) return;
  ClientUnitSetTargetById(unit, static_cast<u32>(p[1]), static_cast<u32>(p[0]));
  ClientUnitFaceTarget(unit, 1);
  if (family == 110) MonsterClientBurrow(unit, command);
  UnitPath* path = PathOf(unit);
  // Certain families and classes have a fixed facing for skill 1 (command 13) and skill 2 (command
  // 15). It is applied after ClientUnitFaceTarget, which would otherwise overrule it. Class 405
  // gets direction 52 for the first and 48 for the second.
  if (path && command == 13) {
    if (family == 154) PathSetDirection(path, 56);
    if (unit->dwClassId == 405 || family == 155) PathSetDirection(path, 52);
    if (family == 178) PathSetDirection(path, 4);
  }
  if (path && unit->dwClassId == 405 && command == 15) PathSetDirection(path, 48);
  SetModeNoOverlay(unit, static_cast<u32>(CommandMode(command)));
  if (path && MonsterClientIsMovingCommand(&MonsterModeCommandTable[command], unit)) PathFindPath(path, unit, 0);
}

void GetHit(Unit* unit, const i32* p) {
  MonsterClientSetHitFlag(unit, (p[2] & 0x80) != 0);
  const i32 life = LifeOf(p[2]);
  bool same = false;
  if (life != 0) {
    // Compares whole points. If the server repeats the life already known, the stat is not written
    // and no blood is shed. A life of 0 in the byte means no news, so same stays false and blood
    // may still appear.
    same = life == (StatsGetUnitStat(unit, kStatLife, 0) >> 8);
    if (!same) StatsSetUnitStat(unit, kStatLife, life << 8, 0);
  }
  ClientPath(unit, false);
  ClientUnitSetHitClass(unit, static_cast<u32>(p[6]));
  Centre(unit);
  ClientUnitSetMode(unit, MONMODE_GETHIT);
  // Comes after the mode change because MonsterClientSpawnBlood looks at the mode: in get hit just
  // one roll in three goes on to make blood.
  if (!same) MonsterClientSpawnBlood(unit, 1, 0);
  MonUniqueModEventGetHit(unit);
}

// Also serves as revive and resync. p is null when the server sent no parameters; then life and
// position are left alone and just the flags and the mode are put right.
void Stand(Unit* unit, const i32* p, const MonStats2Record* row2) {
  ClientPath(unit, false);
  // Here the value is plain whole points, not a life byte: there is no hit flag to mask off and no
  // step up by one.
  if (p && p[2] != 0) StatsSetUnitStat(unit, kStatLife, p[2] << 8, 0);
  if ((unit->dwFlags & kFlagHireling) || (row2->dwFlags & MONSTATS2_ISSEL))
    unit->dwFlags |= UNIT_FLAG_SELECTABLE;
  else
    unit->dwFlags &= ~UNIT_FLAG_SELECTABLE;
  if (row2->dwFlags & MONSTATS2_SHADOW)
    unit->dwFlags &= ~UNIT_FLAG_NO_SHADOW;
  else
    unit->dwFlags |= UNIT_FLAG_NO_SHADOW;
  ClientUnitResetDeathFlags(unit);
  if (p) {
    ClientUnitSetModeFromServer(unit, p[0], p[1], CLIENT_REPORT_TOLERANT, 0, 0);
    i32 x, y;
    ClientUnitGetSquare(unit, &x, &y);
    // One square of difference on either axis is tolerated. At (10, 10), a server position of (11,
    // 9) leaves the monster standing, while (12, 10) makes it walk over if its class can walk.
    const bool far = x - p[0] > 1 || p[0] - x > 1 || y - p[1] > 1 || p[1] - y > 1;
    if (far && !MonsterClientTestClientFlag(unit, MONSTER_CLIENT_FLAG_STILL) &&
        DataTablesMonsterHasMode(unit->dwClassId, MONMODE_WALK) && ClientUnitPathToPoint(unit, p[0], p[1])) {
      // The client-path bit was cleared above, so when this walk arrives MonsterClientEndMode
      // returns the monster to neutral without waiting for the server.
      SetModeNoOverlay(unit, MONMODE_WALK);
      return;
    }
  }
  // A stand revives: the return to neutral leaves a death mode alone.
  if (unit->dwMode == MONMODE_DEATH || unit->dwMode == MONMODE_DEAD) {
    if (PathOf(unit)) PathCenterOnSquare(PathOf(unit));
    SetModeNoOverlay(unit, MONMODE_NEUTRAL);
    return;
  }
  MonsterClientReturnToNeutral(unit);
}

void Knockback(Unit* unit, const i32* p) {
  if (p[5] != 0) StatsSetUnitStat(unit, kStatLife, p[5] << 8, 0);
  ClientUnitSetHitClass(unit, static_cast<u32>(p[6]));
  ClientPath(unit, false);
  UnitPath* path = PathOf(unit);
  // Without a path the new life and hit class still count, but the monster is not moved and keeps
  // its mode.
  if (!path) return;
  PathCenterOnSquare(path);
  // The type is temporary. MonsterClientSetMode restores the previous one when a new command
  // interrupts the knock-back, and MonsterClientEndMode does so when it runs out, except for
  // family 78.
  PathSetType(path, 11);
  PathSetDistance(path, p[2] & 0xFF);
  PathSetTargetCoords(path, p[0] & 0xFFFF, p[1]);
  PathFindPath(path, unit, 0);
  SetModeNoOverlay(unit, MONMODE_KNOCKBACK);
}

// Has its own parameter layout: the hit class is in p[0] and the life byte in p[1], where GetHit
// reads them from p[6] and p[2]. The running mode is not touched.
void Blow(Unit* unit, const i32* p) {
  MonsterClientSetHitFlag(unit, (p[1] & 0x80) != 0);
  if (const i32 life = LifeOf(p[1]); life != 0) StatsSetUnitStat(unit, kStatLife, life << 8, 0);
  ClientUnitSetHitClass(unit, static_cast<u32>(p[0]));
  MonsterClientSpawnBlood(unit, 1, 1);
  ClientUnitHitOverlay(unit, MONMODE_KNOCKBACK);
  MonUniqueModEventGetHit(unit);
}

void UseSkill(Unit* unit, u32 command, i32* p) {
  ClientPath(unit, false);
  if (command == 21)
    if (UnitPath* path = PathOf(unit)) PathSetTargetUnit(path, nullptr);
  // The level is set before the lookup, so that a skill the monster did not have yet can be found
  // by the next line.
  SkillsSetLevel(unit, p[0], p[4], 1, 0, 0);
  Skill* skill = SkillsGetSkillByIdAndOwner(unit, p[0], -1);
  UnitSetUsedSkill(unit, skill);
  const i32 mode = skill ? SkillsGetSkillMode(unit, skill) : MONMODE_NEUTRAL;
  // Overwrites the caller's parameter block, so the start record below carries -1 instead of the
  // value that was sent.
  p[1] = -1;
  // Without the skill the mode is neutral. A skill mode outside the monster range leaves the
  // current mode running, but the skill is started either way.
  if (mode >= 0 && mode < NUM_CLIENT_MONSTER_MODES) SetModeNoOverlay(unit, static_cast<u32>(mode));
  SkillStartRecord r{p[0], p[1], p[2], p[3], p[4]};
  if (command == 21)
    ClientSkillStartAtPoint(unit, &r);
  else
    StartsStartSkillID(unit, &r);
}

bool NeedsParams(u32 command) {
  // Commands listed here can arrive without parameters. MonsterClientSetMode then treats them
  // differently: 6 is dropped quietly, 8 and 9 read zeros, 7 stands in place, and 2, 3 and 25
  // never read any. Numbers past the table are let through because they are handled as command 2.
  return command != 2 && command != 3 && command != 6 && command != 7 && command != 8 && command != 9 &&
         command != 25 && command < NUM_MONSTER_COMMANDS;
}

// Holds the unit id rather than a pointer, so each request looks the unit up again and does not
// depend on the unit still existing.
struct ActiveNpc {
  u32 id = 0;
  i32 classId = 0;
  bool valid = false;
};
ActiveNpc gActiveNpc;

}  // namespace

// Builds a monster in a fixed order: stats, path, inventory, mode, flags, monster data, light,
// skills and facing. The unit must already be of monster type with its type data attached, since
// the owner id is written through Data.
void MonsterClientInit(Unit* unit, GameRoom* room, i32 x, i32 y, u32 classId, u32 mode) {
  const MonStatsRecord* row = DataTablesGetMonStatsRecord(static_cast<i32>(classId));
  const MonStats2Record* row2 = row ? DataTablesGetMonStats2Record(static_cast<i32>(classId)) : nullptr;
  if (!unit || !row || !row2) return;
  const u32 difficulty = ClientGetDifficulty();
  // Levels and resistances are read from per-difficulty arrays, so a number past the third would
  // read outside them.
  if (difficulty >= NUM_MONSTAT_DIFFICULTIES) {
    LogPrintf("Monster %u: the game's difficulty %u is none of the three; the monster is not made.", unit->dwUnitId,
              difficulty);
    return;
  }
  const i32 d = static_cast<i32>(difficulty);
  if (!unit->pStatList) StatsAllocUnitList(unit, 0, nullptr, nullptr, __FILE__, __LINE__);
  StatsSetUnitStat(unit, kStatLevel, row->nLevel[d], 0);
  StatsSetUnitStat(unit, kStatAttackRate, 100, 0);
  StatsSetUnitStat(unit, kStatVelocity, 75, 0);
  StatsSetUnitStat(unit, kStatOther, 100, 0);
  ApplyResistances(unit, row, d);
  // 0x6400 is 100 points in 256ths, and current life starts equal to the maximum until the server
  // reports a value.
  StatsSetUnitStat(unit, kStatMaxLife, 0x6400, 0);
  StatsSetUnitStat(unit, kStatLife, 0x6400, 0);

  UnitPath* path = PathCreate(nullptr, room, x, y, unit, 1);
  if (path) PathSetVelocity(path, row->nVelocity << 8);
  if (!unit->pInventory && (DataTablesMonStatsHasFlag(static_cast<i32>(classId), MONSTATS_FLAG_INTERACT) || classId == 291 ||
                            classId == 357 || classId == 417 || classId == 418))
    unit->pInventory = INVENTORYAlloc(nullptr, unit);

  UnitSetMode(unit, mode);
  if (MonsterIsDeadOrDying(unit) && !(row2->dwFlags & MONSTATS2_DEADCOL)) PathSetUnitCorpseCollision(unit, 0);
  RandomStartFrame(unit);
  ApplyFlags(unit, row2);
  ClientUnitResetDeathFlags(unit);
  // Must follow ApplyFlags, which sets the attackable flag from the class row whether or not the
  // monster is alive.
  if (MonsterIsDeadOrDying(unit)) unit->dwFlags &= ~UNIT_FLAG_ATTACKABLE;

  MonsterClientResetData(unit, 0);
  Data(unit)->nOwnerId = -1;
  MonsterClientClassInitHook(unit, classId);
  MonsterClientSetLight(unit);
  if (!unit->pSkills) unit->pSkills = SkillsAllocList(nullptr, __FILE__, __LINE__);
  MonUniqueModsInit(unit);
  const DifficultyLevelsRecord* level = DataTablesGetDifficultyLevelsRecord(d);
  const i32 bonus = level ? level->nMonsterSkillBonus : 0;
  for (i32 i = 0; i < NUM_MONSTAT_SKILLS; ++i) {
    if (row->wSkill[i] == kNoRow || row->nSkillLevel[i] == 0) continue;
    // The difficulty's bonus is added to the row's level: a level of 3 with a bonus of 2 gives 5.
    // Slots with level 0 were skipped above, so the bonus alone does not grant a skill.
    SkillsSetLevel(unit, row->wSkill[i], row->nSkillLevel[i] + bonus, 1, 0, 0);
    SkillsSetSkillMode(SkillsGetSkillByIdAndOwner(unit, row->wSkill[i], -1), row->nSkillMode[i]);
  }
  if (DataTablesMonStatsHasFlag(static_cast<i32>(classId), MONSTATS_FLAG_NPC) || !path) return;

  i32 direction = 0;
  // Classes that can walk get a random facing from the low six bits of the stepped seed, 0 to 63;
  // others start at 0. The family and class cases below overrule this, the class switch last of
  // all.
  if (DataTablesMonsterHasMode(static_cast<i32>(classId), MONMODE_WALK)) {
    SeedStep(&unit->tSeed);
    direction = static_cast<i32>(unit->tSeed.dwLow & 0x3F);
  }
  if (row->wBaseId == 96) direction = 7;
  if (row->wBaseId == 301) direction = MonsterFindGuardDirectionNear(unit);
  switch (classId) {
    case 351:
      direction = 24;
      break;
    case 353:
      direction = 40;
      break;
    case 352:
    case 357:
    case 344:
      direction = 0;
      break;
    default:
      break;
  }
  PathSetDirection(path, direction);
}

// Turns a living unit into another class in place, keeping its id, position and path. Graphics and
// light of the old class go first, then stats, flags, skills and graphics are built again from the
// new row. An unknown class changes nothing.
void MonsterClientChangeClass(Unit* unit, u32 classId) {
  MonsterData* d = Data(unit);
  const MonStatsRecord* row = DataTablesGetMonStatsRecord(static_cast<i32>(classId));
  const MonStats2Record* row2 = row ? DataTablesGetMonStats2Record(static_cast<i32>(classId)) : nullptr;
  if (!d || !row || !row2) return;
  GfxFreeUnitGfx(unit);
  FreeLight(unit);
  unit->dwClassId = static_cast<i32>(classId);
  d->pMonStatsTxt = row;
  MonsterSetName(unit, StringTableGetString(row->wNameStr));
  UnitPath* path = PathOf(unit);
  if (!path) return;
  PathSetVelocity(path, row->nVelocity << 8);
  PathAddFootprintIfAny(unit);
  if (!unit->pInventory && DataTablesMonStatsHasFlag(static_cast<i32>(classId), MONSTATS_FLAG_INTERACT))
    unit->pInventory = INVENTORYAlloc(nullptr, unit);
  if (!unit->pStatList) StatsAllocUnitList(unit, 0, nullptr, nullptr, __FILE__, __LINE__);
  StatsSetUnitStat(unit, kStatAttackRate, 100, 0);
  StatsSetUnitStat(unit, kStatVelocity, 100, 0);
  StatsSetUnitStat(unit, kStatOther, 100, 0);
  ApplyResistances(unit, row, Difficulty());
  // 0x8000 is 128 points, the highest life that LifeOf can produce.
  StatsSetUnitStat(unit, kStatMaxLife, 0x8000, 0);
  StatsSetUnitStat(unit, kStatLife, 0x8000, 0);
  UnitSetMode(unit, MONMODE_NEUTRAL);
  RandomStartFrame(unit);
  unit->dwFlagsEx &= ~UNIT_FLAGEX_HIDDEN;
  // ApplyFlags does not clear, so whatever the old class had set must be removed before it runs.
  unit->dwFlags &= ~(UNIT_FLAG_SELECTABLE | UNIT_FLAG_NO_SHADOW | UNIT_FLAG_ATTACKABLE);
  ApplyFlags(unit, row2);
  // The 0 drops the old class's client flags, MONSTER_CLIENT_FLAG_STILL among them, so the new
  // class is not held in place by them.
  MonsterClientResetData(unit, 0);
  MonsterClientClassInitHook(unit, classId);
  MonsterClientSetLight(unit);
  MonUniqueModsInit(unit);
  // The new class's skills at their plain levels.
  if (unit->pSkills) SkillsFreeList(unit);
  unit->pSkills = SkillsAllocList(nullptr, __FILE__, __LINE__);
  for (i32 i = 0; i < NUM_MONSTAT_SKILLS; ++i)
    if (row->wSkill[i] != kNoRow && row->nSkillLevel[i] != 0) SkillsSetLevel(unit, row->wSkill[i], row->nSkillLevel[i], 1, 0, 0);
  if (!DataTablesMonStatsHasFlag(static_cast<i32>(classId), MONSTATS_FLAG_NPC)) {
    SeedStep(&unit->tSeed);
    PathSetDirection(path, static_cast<i32>(unit->tSeed.dwLow & 0x3F));
  }
  ClientUnitSetupGraphics(unit);
  // Row levels are shifted up by 2 and results of 8 or more fall back to 2: level 3 gives 5, while
  // level 6 gives 8 and then 2. Four classes take 2 to 4 by difficulty instead, and class 333 has
  // a fixed 5.
  u32 mark = row->nTransLvl < 8 ? row->nTransLvl + 2u : 2u;
  if (classId == 156 || classId == 211 || classId == 242 || classId == 243) mark = 2 + static_cast<u32>(Difficulty());
  if (classId == 333) mark = 5;
  if (mark >= 8) mark = 2;
  ClientUnitSetPaletteTransform(unit, static_cast<u8>(mark));
  ClientUnitSetPaletteTransform2(unit, static_cast<u8>(mark));
  if (classId == 527) GfxUnitAddOverlay(unit, 227, 5, 0, 0, 0, 0, 0);
}

void MonsterClientFree(Unit* unit) {
  // A monster that leaves the client must not stay behind as a block on its
  // room's map, where it would stop the client's later walks there.
  if (unit && unit->hPath && UnitGetRoom(unit)) PathRemoveUnitFootprint(unit, 1);
  // The footprint above is removed for a unit of whatever type, but just monsters own a light.
  if (!Data(unit)) return;
  FreeLight(unit);
}

// A radius of 0 returns before FreeLight, so a light the unit already has stays.
// MonsterClientChangeClass therefore frees the old class's light itself before coming here.
void MonsterClientSetLight(Unit* unit) {
  const MonStats2Record* row2 = Data(unit) ? Second(unit) : nullptr;
  const MonStatsRecord* row = row2 ? DataTablesGetMonStatsRecord(unit->dwClassId) : nullptr;
  if (!row) return;
  i32 radius = row2->nLight;
  // The quest log's level-8 light comes with the client quest states.
  if (radius == 0) return;
  LightRecord* light = LightCreate(unit, LIGHT_KIND_PLAIN, radius, 255, row2->nLightR, row2->nLightG, row2->nLightB);
  // Must run before the new light is stored, or it would free that one; it also sets the radius to
  // 0, so the radius is written last. If no light could be made, the radius remains 0.
  FreeLight(unit);
  Data(unit)->pLight = light;
  ClientUnitSetLightRadius(unit, light ? static_cast<u32>(radius) : 0);
}

// Carries out one server command: check the parameters, undo what the old mode left behind, apply
// the settings common to most commands, run the command's handler, then set the velocity and the
// modifier hook. The result is 1 on every path, including ignored commands.
i32 MonsterClientSetMode(Unit* unit, u32 command, ClientModeParams* params) {
  if (!Data(unit)) return 1;
  // Seven entries, because Death reads up to p[6].
  i32 zeros[7] = {};
  i32* p = params ? params->p : nullptr;
  if (!p && NeedsParams(command)) {
    SetMissing("its parameters", unit, command);
    return 1;
  }
  if (!p && command == 6) return 1;
  // Death and dead read their parameters as zeros when the server sent none.
  if (!p && (command == 8 || command == 9)) p = zeros;
  const bool given = params != nullptr;
  UnitPath* path = PathOf(unit);

  // The old path type comes back before the command may choose its own from p[3] below; the other
  // way round, the new type would be lost.
  if (unit->dwMode == MONMODE_KNOCKBACK && path) {
    PathCenterOnSquare(path);
    PathRestorePreviousType(path);
  }
  if (!ClientUnitIsDead(unit)) {
    PathAddFootprintIfAny(unit);
  } else if (command != 8 && command != 9) {
    PathAddFootprintIfAny(unit);
    MonsterClientSetLight(unit);
    unit->dwFlagsEx &= ~UNIT_FLAGEX_HIDDEN;
  }
  bool applyVelocity = false;
  // Commands 19, 21 and 22 lay out their parameters differently: for the skills p[4] is a level,
  // not a velocity. The zeros used in place of missing parameters are not settings either, hence
  // the test of given.
  if (command != 19 && command != 21 && command != 22 && given) {
    applyVelocity = true;
    // Type 0 and numbers outside the table leave the path's present type in force.
    if (path && p[3] > 0 && p[3] < NUM_PATH_TYPES) PathSetType(path, p[3]);
    if (path && command == 20) {
      PathSetMaxDistance(path, p[5] & 0xFF);
      PathSetStepLimit(path, p[2] & 0xFF);
    }
    UnitSetUsedSkill(unit, nullptr);
    MonUniqueModEventModeStart(unit);
  }
  const MonStatsRecord* row = DataTablesGetMonStatsRecord(unit->dwClassId);
  const MonStats2Record* row2 = Second(unit);
  if (!row || !row2) return 1;
  const i32 family = Family(row);
  const u32 c = command < NUM_MONSTER_COMMANDS ? command : 2;

  switch (c) {
    case 1:
    case 23:
      Walk(unit, c, p, false);
      break;
    case 0:
    case 24:
      Walk(unit, c, p, true);
      break;
    case 4:
    case 11:
    case 12:
    case 14:
    case 17:
    case 26:
    case 28:
      AtPoint(unit, c, p);
      if (family == 110) MonsterClientBurrow(unit, c);
      break;
    case 5:
    case 10:
    case 13:
    case 15:
    case 16:
    case 27:
    case 29:
      AtUnit(unit, c, p, family);
      break;
    case 6:
      GetHit(unit, p);
      break;
    case 7:
      // A split-death class the client saw only while it died (shown as it
      // fell, its death command never came) stands up on the server as its
      // minion.
      if (MonsterIsDeadOrDying(unit)) {
        if (const i32 minion = SplitMinion(row); minion >= 0) {
          MonsterClientChangeClass(unit, static_cast<u32>(minion));
          // The class has just changed, so the old row would give Stand the wrong selectable and
          // shadow flags.
          row2 = Second(unit);
        }
      }
      Stand(unit, given ? p : nullptr, row2);
      break;
    case 8:
      Death(unit, p, row, row2);
      break;
    case 9:
      Dead(unit, row2);
      break;
    case 18:
      ClientPath(unit, false);
      Centre(unit);
      ClientUnitSetTargetById(unit, static_cast<u32>(p[1]), static_cast<u32>(p[0]));
      ClientUnitFaceTarget(unit, 1);
      SetModeNoOverlay(unit, MONMODE_BLOCK);
      break;
    case 19:
      Blow(unit, p);
      break;
    case 20:
      Knockback(unit, p);
      break;
    case 21:
    case 22:
      UseSkill(unit, c, p);
      break;
    default:  // 2, 3, 25 and unknown commands
      ClientPath(unit, false);
      MonsterClientReturnToNeutral(unit);
      break;
  }

  // p[4] is the wanted velocity and 0 means no change. The difference is added, so going from 75
  // to 100 adds 25, and the animation data is then set up again for the new value.
  if (applyVelocity && p[4] != 0 && p[4] != StatsGetUnitStat(unit, kStatVelocity, 0)) {
    StatsAddUnitStat(unit, kStatVelocity, p[4] - StatsGetUnitStat(unit, kStatVelocity, 0), 0);
    UnitSetAnimData(unit, __FILE__, __LINE__);
  }
  MonUniqueModEventAfterMode(unit);
  // A still monster does not keep a mode the command gave it. Death and dead remain, since
  // MonsterClientReturnToNeutral refuses them, but the path steps are cleared in each case.
  if (MonsterClientTestClientFlag(unit, MONSTER_CLIENT_FLAG_STILL)) {
    if (unit->dwMode != MONMODE_NEUTRAL) MonsterClientReturnToNeutral(unit);
    if (UnitPath* still = PathOf(unit)) PathClearSteps(still);
  }
  return 1;
}

void MonsterClientReturnToNeutral(Unit* unit) {
  // Death modes are left alone so that a stray command cannot raise a corpse; Stand sets neutral
  // directly when it means to revive.
  if (!unit || unit->dwMode == MONMODE_DEATH || unit->dwMode == MONMODE_DEAD ||
      unit->dwMode >= NUM_CLIENT_MONSTER_MODES)
    return;
  if (PathOf(unit)) {
    ClientUnitFaceTarget(unit, 1);
    PathCenterOnSquare(PathOf(unit));
  }
  SetModeNoOverlay(unit, MONMODE_NEUTRAL);
}

// The order is the priority: class exceptions first, then the class's own moving bits, then family
// 78's moving death, then the standard row. The range check comes before them because the mode is
// used both as a shift and as an index.
const MonsterClientModeRecord* MonsterClientGetModeRecord(Unit* unit) {
  if (!Data(unit) || unit->dwMode >= NUM_CLIENT_MONSTER_MODES) return nullptr;
  const u32 mode = unit->dwMode;
  const i32 cls = unit->dwClassId;
  if ((cls == 243 || cls == 333) && mode == 11) return &MonsterModeTableMoving[6];
  if ((cls == 543 || cls == 544 || cls == 570) && mode == 10) return &MonsterModeTableMoving[7];
  const MonStats2Record* row2 = Second(unit);
  if (row2 && (row2->dwModeMoves & (1u << mode))) return &MonsterModeTableMoving[mode];
  if (mode == MONMODE_DEATH && Family(DataTablesGetMonStatsRecord(cls)) == 78) return &MonsterModeTableMoving[0];
  return &MonsterModeTableStandard[mode];
}

i32 MonsterClientIsMovingCommand(const MonsterCommandRow* row, Unit* unit) {
  // A mode of -1 must be turned away before it is used as a shift count below.
  if (!row || !row->moving || row->mode < 0 || !Data(unit)) return 0;
  const MonStats2Record* row2 = Second(unit);
  return row2 && (row2->dwModeMoves & (1u << row->mode)) ? 1 : 0;
}

namespace {
void Restart(Unit* unit, u32 mode) {
  SetModeNoOverlay(unit, mode);
  unit->nAnimFrame = 0;
}

// The families whose mode ends their own way; true when the mode is settled.
bool OwnEnd(Unit* unit, i32 family) {
  // These two families go from either attack or skill 2 into skill 1 and then restart skill 1 each
  // time it ends, until another command changes the mode.
  const bool stepper = family == 403 || family == 404;
  switch (unit->dwMode) {
    case MONMODE_WALK:
      return family == 231 || family == 118;
    case 4:  // A1
      if (stepper) {
        Restart(unit, MONMODE_SKILL1);
        return true;
      }
      // Fires its effects but returns false, so the attack still ends in the ordinary way.
      if (family == 497) {
        MonsterClientRunOwnerMissileHit(unit);
        MonsterClientSpawnRandomEffect(unit);
      }
      return false;
    case 5:  // A2
    case MONMODE_SKILL2:
      if (stepper) Restart(unit, MONMODE_SKILL1);
      return stepper;
    case MONMODE_SKILL1:
      if (stepper) Restart(unit, MONMODE_SKILL1);
      return stepper || family == 110;
    case 10:  // S3
      // Skill 3 runs on into mode 11, which then counts as settled and is not ended from here.
      if (family == 136) Restart(unit, 11);
      return family == 136;
    case 11:  // S4
      return family == 136;
    case MONMODE_DEAD:
      return family == 284;
    case 14:  // SQ
      return family == 247;
    default:
      return false;
  }
}
}  // namespace

void MonsterClientEndMode(Unit* unit) {
  const MonStatsRecord* row = DataTablesGetMonStatsRecord(unit->dwClassId);
  UnitPath* path = PathOf(unit);
  // A finished knock-back passes into get hit instead of neutral, with the monster centred and its
  // earlier path type back. Family 78 skips this and ends like other modes.
  if (unit->dwMode == MONMODE_KNOCKBACK && Family(row) != 78) {
    if (path) {
      PathCenterOnSquare(path);
      PathRestorePreviousType(path);
    }
    SetModeNoOverlay(unit, MONMODE_GETHIT);
    return;
  }
  if (path) ClientUnitFaceTarget(unit, 1);
  // The family rules are asked just for rows that carry nSplClientEnd; a family number alone is
  // not enough.
  if (row && row->nSplClientEnd && OwnEnd(unit, Family(row))) return;
  // A server-known monster on a client-driven path keeps its mode until the
  // server speaks.
  if ((unit->dwFlags & UNIT_FLAG_LOCAL) || !(unit->dwFlagsEx & UNIT_FLAGEX_CLIENT_PATH)) {
    SetModeNoOverlay(unit, MONMODE_NEUTRAL);
    unit->nAnimFrame = 0;
  }
}

namespace {
// The mode's missile on its attack frame, at the path's target unit or point.
void FireModeMissile(Unit* unit, i32 missile) {
  UnitPath* path = PathOf(unit);
  if (!path) return;
  Unit* target = PathGetTargetUnit(path);
  i32 x = PathGetTargetX(path), y = PathGetTargetY(path);
  // A target unit's present square replaces the stored point, so the shot goes where the target is
  // now.
  if (target) ClientUnitGetSquare(target, &x, &y);
  // These two numbers are made as arcs and need a target unit; without one nothing is fired.
  if (missile == 238 || missile == 239) {
    if (target) ClientCreateMissileArc(unit, missile, 0, 0, x, y, 0, 1, 0);
    return;
  }
  // This number makes no missile of its own; the two effects below run in its place.
  if (missile == 406) {
    MonsterClientRunOwnerMissileHit(unit);
    MonsterClientSpawnRandomEffect(unit);
    return;
  }
  ClientMissileParams p{};
  p.flags = CLT_MISSILE_TARGET_POINT;
  if (missile >= 63 && missile <= 66) {
    p.flags = CLT_MISSILE_TARGET_POINT | CLT_MISSILE_VELOCITY | CLT_MISSILE_RAW_VELOCITY;
    p.velocity = 2;
  }
  p.owner = p.source = unit;
  p.missile = missile;
  p.targetX = x;
  p.targetY = y;
  p.level = 1;
  ClientCreateMissile(&p);
  MonsterClientFireVolley(unit, missile, x, y);
}
}  // namespace

// One frame of a monster: step the path, advance the animation, decide whether the mode is over,
// then run skill effects, missile, modifier hook and states. Movement other than 1 takes no path
// step.
void MonsterClientUpdate(Unit* unit) {
  if (!Data(unit) || unit->dwMode >= NUM_CLIENT_MONSTER_MODES) return;
  // State 1 holds a living monster's path and animation still; a dead one goes on, so its death
  // can finish.
  if (!ClientUnitIsDead(unit) && UnitHasState(unit, 1)) return;
  const MonsterClientModeRecord* record = MonsterClientGetModeRecord(unit);
  if (!record) return;
  const MonStatsRecord* row = DataTablesGetMonStatsRecord(unit->dwClassId);
  UnitPath* path = PathOf(unit);
  bool arrived = false;
  if (record->movement == 1 && path) arrived = ClientUnitStepPath(unit) != 0;

  // A split-death class that has played out its death is moved on to dead here, without a server
  // command. The return is needed because the record fetched above belongs to the old mode.
  if (row && row->nSplEndDeath == 1 && unit->dwMode == MONMODE_DEATH && UnitIsAnimFinished(unit)) {
    MonsterClientSetMode(unit, 9, nullptr);
    return;
  }
  // The animation step by the record's kind.
  bool animEnded = false;
  if (record->animation == 3) {
    unit->nAnimFrame = 256;
    unit->nAnimRate = 0;
  } else {
    UnitAdvanceAnimation(unit);
    if (unit->nAnimFrame >= unit->nFrameCount || UnitIsAnimFinished(unit)) {
      if (record->animation == 0) {
        // Frames count in 256ths, and the remainder keeps the overshoot so the loop stays smooth:
        // with 2560 units, a position of 2600 goes on from 40.
        if (unit->nFrameCount > 0) unit->nAnimFrame %= unit->nFrameCount;
      } else if (record->animation == 1) {
        animEnded = true;
      } else if (record->animation == 2 && unit->nFrameCount > 0) {
        // One whole frame before the end is the last picture: 2560 gives 2304. The rate of 0 keeps
        // it there.
        unit->nAnimFrame = unit->nFrameCount - 256;
        unit->nAnimRate = 0;
        if (unit->dwMode == MONMODE_DEATH) unit->dwFlags |= UNIT_FLAG_NO_SHADOW;
      }
    }
  }
  bool end = false;
  switch (record->end) {
    case 1:
      end = arrived;
      break;
    case 2:
    case 3:
      end = animEnded;
      break;
    case 4:
      end = arrived && UnitIsAnimFinished(unit);
      break;
    default:
      break;
  }
  // A skill's action frame shows its effect once; event 4 always does.
  Skill* used = unit->pSkills ? UnitGetUsedSkill(unit) : nullptr;
  if (used && SkillsGetSkillMode(unit, used) == static_cast<i32>(unit->dwMode) &&
      (unit->nAnimEvent == 4 || (unit->nAnimEvent >= 1 && unit->nAnimEvent <= 3 && !(unit->dwFlags & 0x40u))))
    ClientSkillDoUsedSkill(unit);
  const i32 missile = MonsterGetModeMissile(unit, 1);
  if (missile >= 0) FireModeMissile(unit, missile);
  MonUniqueModEventFrame(unit);
  if (StatsUnitHasActiveState(unit)) ClientSkillRunActiveStates(unit);
  if (path) PathTurnStep(path);
  // Comes last so that the skill, missile and modifier steps above still see the mode that is
  // ending.
  if (end) MonsterClientEndMode(unit);
}

void MonsterClientSpawnBlood(Unit* unit, i32 count, BOOL withChance) {
  const MonStats2Record* row2 = Data(unit) ? Second(unit) : nullptr;
  if (!row2) return;
  // Just a roll of 0 out of 25 goes on. In get hit the roll of 3 below applies as well, and both
  // advance the unit's own seed.
  if (withChance && SeedRoll(&unit->tSeed, 25) != 0) return;
  if (unit->dwMode == MONMODE_GETHIT && SeedRoll(&unit->tSeed, 3) != 0) return;
  // A nonzero stat replaces the caller's count, and a negative one ends up making no blood.
  if (const i32 stat = StatsGetUnitStat(unit, kStatBloodCount, 0); stat != 0) count = stat;
  if (row2->nBleed == 0 || count < 1) return;
  // Offsets of the eight squares around the monster, indexed by direction; both tables must keep
  // the same order.
  static constexpr i32 kDx[8] = {0, -1, -2, -1, 0, 1, 2, 1};
  static constexpr i32 kDy[8] = {2, 1, 0, -1, -2, -1, 0, 1};
  i32 x, y;
  ClientUnitGetSquare(unit, &x, &y);
  GameRoom* room = UnitGetRoom(unit);
  for (i32 n = 0; n < count; ++n) {
    SeedStep(&unit->tSeed);
    const u32 r = unit->tSeed.dwLow;
    UnitPath* path = PathOf(unit);
    // A moving monster sheds blood within three steps of its facing: the 64 directions are reduced
    // to 8 and r % 7 - 3 adds -3 to 3. Direction 20 gives 2, and with -3 that is -1, which the
    // mask turns into 7. A standing one uses any of the eight.
    const i32 d = path && PathGetVelocity(path) != 0
                      ? (static_cast<i32>(UnitGetDirection(unit) >> 3) + static_cast<i32>(r % 7) - 3) & 7
                      : static_cast<i32>(r & 7);
    i32 taken = -1;
    // Starts at the chosen direction and tries seven of the eight squares for one without
    // collision bit 1. Without a room there is nothing to test, so the first is taken. If all
    // seven are blocked, the remaining drops are given up too.
    for (i32 k = 0; k < 7 && taken < 0; ++k) {
      const i32 dir = (d + k) & 7;
      if (!room || !(CollisionGetFlagsAt(room, x + kDx[dir], y + kDy[dir], 1) & 1)) taken = dir;
    }
    if (taken < 0) return;
    const i32 missile = kMissileBlood + static_cast<i32>(SeedRoll(&unit->tSeed, 2 * row2->nBleed));
    ClientCreateMissileFromUnit(unit, missile, x + kDx[taken], y + kDy[taken], 0, 1);
  }
}

// Reads seven bytes: the monster's id from bytes 1 to 4 and the owner from 5 and 6, low byte
// first, so 0x34 and 0x12 give 0x1234. An owner of 0xFFFF is stored as -1, and an unknown monster
// is ignored.
void MonsterClientSetOwnerFromMessage(const u8* m) {
  const u32 id = static_cast<u32>(m[1]) | static_cast<u32>(m[2]) << 8 | static_cast<u32>(m[3]) << 16 |
                 static_cast<u32>(m[4]) << 24;
  const u16 owner = static_cast<u16>(m[5] | m[6] << 8);
  Unit* monster = FindClientUnit(id, UNIT_MONSTER);
  if (!monster) return;
  MonsterClientSetOwnerId(monster, owner == 0xFFFF ? -1 : owner);
}

// Refreshes the table row from the current class and replaces all client flags. Type flags, name
// seed, owner and modifiers are kept.
void MonsterClientResetData(Unit* unit, u32 clientFlags) {
  MonsterData* d = Data(unit);
  if (!d) return;
  d->pMonStatsTxt = DataTablesGetMonStatsRecord(unit->dwClassId);
  d->dwClientFlags = clientFlags;
}
i32 MonsterClientTestClientFlag(Unit* unit, u32 flag) {
  const MonsterData* d = Data(unit);
  return d && (d->dwClientFlags & flag) ? 1 : 0;
}
void MonsterClientSetClientFlag(Unit* unit, u32 flags, BOOL on) {
  if (MonsterData* d = Data(unit)) d->dwClientFlags = on ? d->dwClientFlags | flags : d->dwClientFlags & ~flags;
}
i32 MonsterClientTestTypeFlag(Unit* unit, u32 flags) {
  const MonsterData* d = Data(unit);
  return d && (d->dwTypeFlags & flags) ? 1 : 0;
}
void MonsterClientSetTypeFlag(Unit* unit, u32 flags, BOOL on) {
  if (MonsterData* d = Data(unit)) d->dwTypeFlags = on ? d->dwTypeFlags | flags : d->dwTypeFlags & ~flags;
}
void MonsterClientSetHitFlag(Unit* unit, BOOL on) { MonsterClientSetTypeFlag(unit, kTypeHit, on); }
void MonsterClientSetNameSeed(Unit* unit, u16 seed) {
  if (MonsterData* d = Data(unit)) d->wNameSeed = seed;
}
u8* MonsterClientGetModifiers(Unit* unit) {
  MonsterData* d = Data(unit);
  return d ? static_cast<u8*>(d->pModifiers) : nullptr;
}
i32 MonsterClientGetUniqueIndex(Unit* unit) {
  const MonsterData* d = Data(unit);
  // Read as signed, so a stored 0xFFFF comes back as -1, the same answer as for a unit that is not
  // a monster.
  return d ? static_cast<i16>(d->wUniqueIndex) : -1;
}
void MonsterClientSetUniqueIndex(Unit* unit, i32 index) {
  if (MonsterData* d = Data(unit)) d->wUniqueIndex = static_cast<u16>(index);
}
// Points into the monster's own data, so callers can change the value in place but must not keep
// the pointer longer than that data lives.
i32* MonsterClientGetTimer(Unit* unit) {
  MonsterData* d = Data(unit);
  return d ? &d->nCritterTimer : nullptr;
}
i32* MonsterClientGetCritterState(Unit* unit) {
  MonsterData* d = Data(unit);
  return d ? &d->nCritterState : nullptr;
}
i32 MonsterClientGetOwnerId(Unit* unit) {
  const MonsterData* d = Data(unit);
  return d ? d->nOwnerId : -1;
}
void MonsterClientSetOwnerId(Unit* unit, i32 id) {
  if (MonsterData* d = Data(unit)) d->nOwnerId = id;
}
BOOL MonsterIsSuperUnique(Unit* unit) { return MonsterClientTestTypeFlag(unit, 0x2); }
BOOL MonsterIsChampion(Unit* unit) { return MonsterClientTestTypeFlag(unit, 0x4); }
BOOL MonsterIsUnique(Unit* unit) { return MonsterClientTestTypeFlag(unit, 0x8); }
BOOL MonsterIsMinion(Unit* unit) { return MonsterClientTestTypeFlag(unit, 0x10); }
BOOL MonsterIsResistantChampion(Unit* unit) { return MonsterClientTestTypeFlag(unit, 0x40); }
BOOL MonsterClientCanConvert(Unit* unit) {
  // Uniques and super-uniques are refused outright; champions and minions are left to the class
  // test below.
  if (!unit || unit->eType != UNIT_MONSTER || MonsterIsUnique(unit) || MonsterIsSuperUnique(unit)) return 0;
  return MonsterCanSwitchAI(static_cast<i32>(unit->dwClassId)) ? 1 : 0;
}

void NpcMenuSetActiveNpc(Unit* unit) {
  // A null unit ends the validity but leaves the id and class as they were, so
  // NpcMenuGetActiveNpcClass still reports the last one.
  gActiveNpc.valid = unit != nullptr;
  if (unit) {
    gActiveNpc.id = unit->dwUnitId;
    gActiveNpc.classId = unit->dwClassId;
  }
}
// Null also when the remembered monster is no longer found among the client's units.
Unit* NpcMenuGetActiveNpc() { return gActiveNpc.valid ? FindClientUnit(gActiveNpc.id, UNIT_MONSTER) : nullptr; }
i32 NpcMenuGetActiveNpcClass() { return gActiveNpc.classId; }
