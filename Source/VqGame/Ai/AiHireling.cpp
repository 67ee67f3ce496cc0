/*
 * Gives a hired mercenary its level, stats and skills from its hireling row, reports them to the
 * owner's client, and decides on its thinks whether it follows, fights or waits. Hiring puts the
 * monster among the player's pets first, then sets its level and sends the stats, because the row
 * is found through the pet record. A think with an owner weighs the distance to that owner and
 * looks for a target, then ends in a follow move, an attack or an idle. AI value 3 holds the last
 * owner's id for when the owner link is lost. AI value 1 is shared: it picks the caster branch,
 * sets follow distances and gathers fight chance, so a change to one use reaches the others.
 */
#include "VqGame/Ai/AiHireling.h"

#include <algorithm>
#include <limits>

#include "Corbel/Src/ErrorManager.h"
#include "VqCommon/DATATBLS/CharStats.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Hireling.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/Monsters/Hireling.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/PLAYER/Pets.h"
#include "VqGame/SKILLS/SkillServices.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "Corbel/Src/LogManager.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqGame/Ai/AiGeneral.h"
#include "VqGame/Ai/AiNpc.h"
#include "VqGame/Ai/AiTatics.h"
#include "VqGame/Ai/AiThinkMelee.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/GAME/SCmdPlayers.h"
#include "VqGame/GAME/Targets.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/SKILLS/Skills.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitMove.h"
#include "VqGame/UNIT/SUnitMsg.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

constexpr i32 kMostSkillLevel = 32;
// A row slot with a mode above this ends the row's skill list, both when skills are given and when
// one is chosen.
constexpr i32 kLastSkillMode = 15;
// Life is held in 256ths, so 10240 is 40 points, the floor for a mercenary of any level.
constexpr i32 kLeastLife = 10240;
constexpr i32 kLeastAttribute = 10;

// Callers work in 64 bits and narrow only here, so a large per-level product is held at the limit
// instead of wrapping.
i32 Clamp(i64 v, i64 least, i64 most = std::numeric_limits<i32>::max()) {
  return static_cast<i32>(std::clamp<i64>(v, least, most));
}

// Experience travels as an unsigned stat.
i32 ExperienceStat(i64 v) {
  // Values above 2147483647 come out as a negative i32 with the same bits: 3000000000 is returned
  // as -1294967296. Cast back to u32 before comparing, as MonsterAISetMercLevel does.
  return static_cast<i32>(static_cast<u32>(std::clamp<i64>(v, 0, std::numeric_limits<u32>::max())));
}

// C++ division drops toward zero; this rounds down, so -10 / 32 gives -1 and not 0. The divisor
// must not be 0.
i64 FloorDiv(i64 a, i64 b) { return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0); }

// The hireling id comes from the player's pet record of this mercenary, so a monster that is not
// yet among the pets has no row.
const HirelingRecord* RowOf(KGAMEDATA* game, Unit* player, Unit* mercenary, i32 level) {
  const PetRecord* pet = PlayerPetsGetPetData(player, mercenary->dwUnitId);
  if (!pet) return nullptr;
  return DataTablesGetHirelingRecord(game->bExpansion, static_cast<i32>(pet->dwHirelingId), level);
}

constexpr u32 kFlagsHired = 0x4020200;
constexpr u32 kFlagPet = 0x80000000;
constexpr i32 kAlignmentHired = 2;
constexpr u32 kNoOwner = 0xFFFFFFFF;
// Size of the id buffer used when a dismissed mercenary's followers are released.
constexpr i32 kMostFollowers = 256;

Unit* MercenaryOf(KGAMEDATA* game, Unit* player) {
  return PlayerPetsGetMercenary(game, player, PET_KIND_MERCENARY, 1);
}

}  // namespace

MercLevelStats MercLevelStatsFor(const HirelingRecord& row, i32 level, i32 maxLevel) {
  // Levels above the row's own first level; negative when the mercenary is below it, which lowers
  // the stats until the floors hold them.
  const i64 dl = static_cast<i64>(level) - row.nLevel;
  MercLevelStats s{};
  s.nExperience = ExperienceStat(ExpCalcCubic(level, row.nExpPerLvl));
  // With maxLevel 99, level 98 already gives 0 and level 97 gives the experience of level 98.
  s.nNextExperience = level >= maxLevel - 1 ? 0 : ExperienceStat(ExpCalcCubic(static_cast<i64>(level) + 1, row.nExpPerLvl));
  // The per-level gain is in eighths and is multiplied before it is divided: 50 strength with 10
  // per level, 3 levels on, gives 50 + 30 / 8 = 53.
  s.nStrength = Clamp(row.nStr + static_cast<i64>(row.nStrPerLvl) * dl / 8, kLeastAttribute);
  s.nDexterity = Clamp(row.nDex + static_cast<i64>(row.nDexPerLvl) * dl / 8, kLeastAttribute);
  // Points are held at 0 or more before scaling, and the scaled value is clamped again, so the
  // multiplication by 256 cannot wrap. 100 points with 8 per level, 5 levels on, gives 140 * 256 =
  // 35840.
  s.nLife = Clamp(static_cast<i64>(Clamp(row.nHp + static_cast<i64>(row.nHpPerLvl) * dl, 0)) * 256, kLeastLife);
  s.nDefense = Clamp(row.nDefense + static_cast<i64>(row.nDefPerLvl) * dl, 0);
  // Both damage ends grow by the same per-level value, in eighths; the maximum is kept at 1 or
  // more.
  s.nMinDamage = Clamp(row.nDmgMin + static_cast<i64>(row.nDmgPerLvl) * dl / 8, 0);
  s.nMaxDamage = Clamp(row.nDmgMax + static_cast<i64>(row.nDmgPerLvl) * dl / 8, 1);
  s.nToHit = Clamp(row.nAr + static_cast<i64>(row.nArPerLvl) * dl, 0);
  // Resistance grows in quarters per level, and the one value serves all four resistances.
  s.nResist = Clamp(row.nResist + static_cast<i64>(row.nResistPerLvl) * dl / 4, 0);
  return s;
}

// The per-level gain is in 32nds and rounded down: 10 per level, 5 levels on, adds 50 / 32 = 1 to
// the slot's base level. One level below the row it adds -1. The result may be negative, so
// callers test for more than 0.
i32 MercSkillLevelFor(const HirelingRecord& row, i32 slot, i32 level) {
  if (slot < 0 || slot >= NUM_HIRELING_SKILLS) return 0;
  const i64 dl = static_cast<i64>(level) - row.nLevel;
  return Clamp(FloorDiv(row.nLvlPerLvl[slot] * dl, 32) + row.nSkillLevel[slot], std::numeric_limits<i32>::min(),
               kMostSkillLevel);
}

void MonsterAISetMercLevel(KGAMEDATA* game, Unit* player, Unit* mercenary, i32 level) {
  if (!game || !player || player->eType != UNIT_PLAYER) ERROR_HALT(__LINE__);
  Unit* merc = mercenary ? mercenary : MercenaryOf(game, player);
  if (!merc) return;
  if (level <= 0) level = StatsGetUnitStat(merc, STATS_LEVEL, 0) + 1;
  // The level is stored before the row is looked up, so without a row the mercenary still has its
  // new level while the stats below are left alone.
  StatsSetUnitStat(merc, STATS_LEVEL, level, 0);
  const HirelingRecord* row = RowOf(game, player, merc, level);
  if (!row) return;
  const MercLevelStats s = MercLevelStatsFor(*row, level, static_cast<i32>(DataTablesGetMaxLevel(0)));
  StatsSetUnitStat(merc, 30, s.nNextExperience, 0);
  // Compared as unsigned, since large experience is negative as an i32. Experience is only ever
  // raised here; what was earned beyond the start of the level stays.
  if (static_cast<u32>(StatsGetUnitBaseStat(merc, STATS_EXPERIENCE, 0)) < static_cast<u32>(s.nExperience))
    StatsSetUnitStat(merc, STATS_EXPERIENCE, s.nExperience, 0);
  StatsSetUnitStat(merc, STATS_STRENGTH, s.nStrength, 0);
  StatsSetUnitStat(merc, STATS_DEXTERITY, s.nDexterity, 0);
  StatsSetUnitStat(merc, STATS_MAXHP, s.nLife, 0);
  // Current life is set along with the maximum, so setting a level also heals the mercenary fully.
  StatsSetUnitStat(merc, STATS_HITPOINTS, s.nLife, 0);
  StatsSetUnitStat(merc, STATS_ARMORCLASS, s.nDefense, 0);
  StatsSetUnitStat(merc, STATS_SECONDARY_MINDAMAGE, s.nMinDamage, 0);
  StatsSetUnitStat(merc, STATS_SECONDARY_MAXDAMAGE, s.nMaxDamage, 0);
  StatsSetUnitStat(merc, STATS_TOHIT, s.nToHit, 0);
  for (i32 stat : {STATS_FIRE_RESIST, STATS_LIGHT_RESIST, STATS_COLD_RESIST, STATS_POISON_RESIST})
    StatsSetUnitStat(merc, stat, s.nResist, 0);
  // Read back from the maximum life just stored, so it must follow that write: 35840 / 2000 = 17.
  // The least life, 10240, gives 5.
  StatsSetUnitStat(merc, STATS_HEAL_RATE, std::max(0, StatsGetUnitBaseStat(merc, STATS_MAXHP, 0) / 2000), 0);

  for (i32 slot = 0; slot < NUM_HIRELING_SKILLS; ++slot) {
    const i32 skill = row->nSkill[slot];
    // An empty or invalid slot ends the list, so skills placed after a gap in the row are not
    // given.
    if (skill <= 0 || skill >= sgtDataTables.nNumSkills || row->nMode[slot] > kLastSkillMode) break;
    const SkillsRecord* rec = DataTablesGetSkillsRecord(skill);
    // A skill whose required level is not reached is passed over, and later slots are still tried;
    // it can be given at a higher level.
    if (!rec || rec->nReqlevel > level) continue;
    const i32 skillLevel = MercSkillLevelFor(*row, slot, level);
    if (skillLevel > 0) SkillsAddSkillToUnit(merc, skill, skillLevel, 1);
  }
}

BOOL MonsterAIHireMercenary(KGAMEDATA* game, Unit* player, Unit* monster, i32 hirelingId, i32 level,
                            BOOL noTargetList) {
  // The monster is taken out of its room's care and removed from the game, so callers must not use
  // it after this 0. The other refusals below leave it in place.
  if (game && !player && monster && monster->eType == UNIT_MONSTER) {
    // Made for a player who left before the hire: nobody would own it.
    LogPrintf("[MonsterAIHireMercenary] monster %u: its player has left; it is removed", monster->dwUnitId);
    if (GameRoom* room = UnitGetRoom(monster)) DungeonAddRoomPendingEntry(room, UNIT_MONSTER, monster->dwUnitId);
    SUnitRemove(game, monster);
    return 0;
  }
  if (!game || !player || player->eType != UNIT_PLAYER || !monster || monster->eType != UNIT_MONSTER) return 0;
  // Hiring the monster that is already the mercenary skips the dismissal, so it is not cut off
  // from its own followers.
  if (Unit* was = MercenaryOf(game, player); was && was != monster) {
    // A player without a client record is still handled; only the message is skipped.
    if (ClientRecord* client = SUnitGetClient(player)) SCmdSendPetEvent(client, 0xFFFF, 0);
    AiGeneralSetOwner(game, was, kNoOwner, UNIT_MONSTER, 0, 0);
    // Monsters that followed it are left without a leader, not with a gone one.
    u32 ids[kMostFollowers];
    // The ids are copied out first, because clearing an owner may change the follower list while
    // it is being walked. Each id is then looked up again, and one with no unit is skipped.
    const i32 n = AiGeneralGetFollowers(was, ids, kMostFollowers);
    for (i32 i = 0; i < n; ++i)
      if (Unit* f = SUnitFindUnit(game, UNIT_MONSTER, ids[i]); f && f != was)
        AiGeneralSetOwner(game, f, kNoOwner, UNIT_MONSTER, 0, 0);
    AiGeneralFreeFollowers(game, AiGeneralGetControl(was));
    // The old mercenary has to leave the pets before the new one is reported:
    // MonsterAISendMercStats looks the mercenary up by player and would otherwise find the old
    // one.
    PlayerPetsRemoveMercenary(game, player);
  }
  monster->dwFlags |= kFlagsHired;
  SUnitSetAlignment(monster, kAlignmentHired, 1);
  // The list number is checked as unsigned against the count of player lists, so a player holding
  // no such list adds nothing.
  if (!noTargetList && player->dwTargetList < static_cast<u32>(TARGET_PLAYER_LISTS))
    TargetsAddUnitToList(game, monster, 0, static_cast<i32>(player->dwTargetList));
  // A monster already held as the mercenary is not entered a second time.
  if (MercenaryOf(game, player) != monster)
    PlayerPetsAddHireling(game, player, monster, PET_KIND_MERCENARY, 0, 0, static_cast<u32>(hirelingId));
  monster->dwFlags |= kFlagPet;
  AiGeneralSetOwner(game, monster, player->dwUnitId, UNIT_PLAYER, 0, 0);
  // 0xFFFF is no hireling row at all.
  if (hirelingId >= 0 && hirelingId < 0xFFFF) {
    // A level of 0 or less would mean "one above the present level" to MonsterAISetMercLevel, so
    // it is raised to 1 here.
    MonsterAISetMercLevel(game, player, monster, std::max(1, level));
    // Sent after the level is set, since the values are read back from the mercenary's stats.
    MonsterAISendMercStats(game, player, 1);
  }
  return 1;
}

void MonsterAISendMercStats(KGAMEDATA* game, Unit* player, i32) {
  Unit* merc = game && player ? MercenaryOf(game, player) : nullptr;
  if (!merc) return;
  // The base value leaves out what other stat sources add; level, life and experience are sent as
  // they stand now instead.
  auto base = [merc](i32 stat) { return StatsGetUnitBaseStat(merc, stat, 0); };
  auto now = [merc](i32 stat) { return StatsGetUnitStat(merc, stat, 0); };
  // The size is fixed at MERC_STATS_SENT. An entry too many does not compile, but one too few
  // leaves a zeroed pair that would be sent as stat 0, so change the constant and the list
  // together. Each damage value sums the secondary and the plain stat and goes out under the plain
  // stat's number.
  const struct {
    i32 stat;
    i32 value;
  } sent[MERC_STATS_SENT] = {
      {STATS_LEVEL, now(STATS_LEVEL)},
      {STATS_STRENGTH, base(STATS_STRENGTH)},
      {STATS_DEXTERITY, base(STATS_DEXTERITY)},
      {STATS_MAXHP, base(STATS_MAXHP)},
      {STATS_HITPOINTS, now(STATS_HITPOINTS)},
      {STATS_ARMORCLASS, base(STATS_ARMORCLASS)},
      {STATS_EXPERIENCE, now(STATS_EXPERIENCE)},
      // The kit's stat 30 carries an operation of its own: its base is the
      // value the level set.
      {30, base(30)},
      {STATS_MINDAMAGE, base(STATS_SECONDARY_MINDAMAGE) + base(STATS_MINDAMAGE)},
      {STATS_MAXDAMAGE, base(STATS_SECONDARY_MAXDAMAGE) + base(STATS_MAXDAMAGE)},
      {STATS_FIRE_RESIST, base(STATS_FIRE_RESIST)},
      {STATS_LIGHT_RESIST, base(STATS_LIGHT_RESIST)},
      {STATS_COLD_RESIST, base(STATS_COLD_RESIST)},
      {STATS_POISON_RESIST, base(STATS_POISON_RESIST)},
  };
  // Queued on the owner, whose client always sees its own player.
  for (const auto& s : sent) SUnitMsgQueueStat(player, merc->dwUnitId, s.stat, static_cast<u32>(s.value));
}

// ---- thinks ----
namespace {

constexpr i32 kEventThink = 2;
constexpr u32 kModeAttack = 4;
constexpr u32 kFlagTeleported = 0x10000;
constexpr u32 kFlagIgnored = 0x40000000;
constexpr i32 kStateHeld = 12;
constexpr i32 kSkillBounded = 41;
// The direction numbering's eight steps, and the order the ahead move tries
// them from the owner's heading.
constexpr i32 kDirX[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr i32 kDirY[8] = {0, 1, 1, 1, 0, -1, -1, -1};
// Steps added to the heading, beginning with the opposite direction and then turning one step at a
// time through the full circle.
constexpr i32 kAheadOrder[8] = {4, 3, 2, 1, 0, 7, 6, 5};

// Draws from the unit's own seed. A count of 0 or less answers 0 and leaves the seed alone, so
// adding or removing a roll shifts the later ones.
i32 Roll(Unit* u, i32 n) { return n > 0 ? static_cast<i32>(SeedRoll(&u->tSeed, n)) : 0; }
i32 Dist(Unit* a, Unit* b) { return AiTaticsGetUnitDistance(a, b); }
void DropThinks(KGAMEDATA* game, Unit* u) { EventRemoveUnitEventsOfType(game, u, kEventThink, 0); }
// The point is looked up from the unit's room; a unit without a room gives area 0, and two such
// units compare as being in the same area.
i32 AreaAt(Unit* u, i32 x, i32 y) {
  GameRoom* room = UnitGetRoom(u);
  return room ? DungeonGetRoomTileValueAt(room, x, y) : 0;
}
i32 AreaOf(Unit* u) { return AreaAt(u, UnitGetX(u), UnitGetY(u)); }
// Modes 2 and 15 count as being under way; AiThinkPetFollow leaves such a mercenary to finish its
// step.
bool Walks(Unit* u) { return u->dwMode == 2 || u->dwMode == 15; }
i32 Level(Unit* u) { return StatsGetUnitStat(u, STATS_LEVEL, 0); }

i32 MoveTo(KGAMEDATA* game, Unit* m, BOOL run, i32 x, i32 y) {
  return run ? AiTaticsRunToPoint(game, m, x, y) : AiTaticsWalkToPoint(game, m, x, y);
}

// An owner that is not a player counts as no owner, so callers may use the result with the player
// pet functions.
Unit* PlayerOwner(KGAMEDATA* game, Unit* m) {
  Unit* o = AiGeneralGetOwner(game, m);
  return o && o->eType == UNIT_PLAYER ? o : nullptr;
}

// The owner's heading: from the mercenary toward the owner when it has no
// way of its own.
i32 Heading(Unit* owner, Unit* merc) {
  i32 dx = UnitGetX(owner) - UnitGetX(merc), dy = UnitGetY(owner) - UnitGetY(merc);
  // Only the signs are kept, so any sideways offset makes a diagonal: an owner 20 squares along x
  // and 3 along y gives (1, 1), direction 1.
  dx = dx > 0 ? 1 : dx < 0 ? -1 : 0;
  dy = dy > 0 ? 1 : dy < 0 ? -1 : 0;
  for (i32 d = 0; d < 8; ++d)
    if (kDirX[d] == dx && kDirY[d] == dy) return d;
  // Reached when both stand on the same square, where (0, 0) matches no direction.
  return 0;
}

// Tries points 8 squares from the owner in kAheadOrder. With the mercenary at (0, 0) and the owner
// at (20, 0) the heading is 0, so the first is direction 4, the point (12, 0).
i32 Ahead(KGAMEDATA* game, Unit* owner, Unit* m, BOOL run, i32 speed) {
  const i32 ox = UnitGetX(owner), oy = UnitGetY(owner), area = AreaOf(owner), start = Heading(owner, m);
  for (i32 order : kAheadOrder) {
    const i32 d = (start + order) % 8;
    const i32 x = ox + 8 * kDirX[d], y = oy + 8 * kDirY[d];
    // A point in another area is skipped, which keeps the mercenary from being sent across an area
    // border.
    if (AreaAt(owner, x, y) != area) continue;
    AiTaticsSetMoveParams(m, 0, speed, 40);
    if (MoveTo(game, m, run, x, y)) return 1;
    // If the full way is refused, half of it is tried at a walk, whatever the run flag says.
    if (AiTaticsWalkToPoint(game, m, (UnitGetX(m) + x) / 2, (UnitGetY(m) + y) / 2)) return 1;
    // Think events are cleared between directions, so none left by a refused attempt carries over
    // to the next.
    DropThinks(game, m);
  }
  DropThinks(game, m);
  // With all eight directions refused it settles for less in turn: a short wander, half the way to
  // the owner, then the owner's own square.
  if (AiTaticsWanderNear(game, m, m, 4)) return 1;
  const i32 mx = (UnitGetX(m) + ox) / 2, my = (UnitGetY(m) + oy) / 2;
  if (MoveTo(game, m, run, mx, my)) return 1;
  return AiTaticsWalkToPoint(game, m, ox, oy);
}

// The owner's way as the mercenary knows it: its square (no record of its
// earlier squares is kept).
i32 Trail(KGAMEDATA* game, Unit* owner, Unit* m, BOOL run, i32 speed) {
  const i32 ox = UnitGetX(owner), oy = UnitGetY(owner);
  AiTaticsSetMoveParams(m, 0, speed, 100);
  if (MoveTo(game, m, run, ox, oy)) return 1;
  // The same way is asked for again with a different first move parameter before giving up on
  // reaching the owner.
  AiTaticsSetMoveParams(m, 15, speed, 100);
  if (MoveTo(game, m, run, ox, oy)) return 1;
  AiTaticsSetMoveParams(m, 0, 15, 0);
  // The wander widens with the distance: 40 squares from the owner gives 10, and 16 or fewer gives
  // 4.
  return AiTaticsWanderNear(game, m, m, std::max(4, Dist(m, owner) / 4));
}

i32 Teleport(KGAMEDATA* game, Unit* owner, Unit* m) {
  // The teleport itself moves to the nearest free square beside the owner.
  GameRoom* room = UnitGetRoom(owner);
  if (!room || !SUnitTeleport(game, m, room, UnitGetX(owner), UnitGetY(owner), 0, 1)) return 0;
  m->dwFlags |= UNIT_FLAG_CHANGED | kFlagTeleported;
  // Teleport asks for its own short idle, so Move returns its answer at once without adding the
  // longer one.
  AiTaticsIdle(game, m, 5);
  return 1;
}

struct Crowd {
  Unit* owner;
  i32 count;
};
// Callback for the pet walk; the argument is the caller's Crowd, which must outlive the walk. Pets
// within 2 squares of the owner are counted.
void CountCrowd(KGAMEDATA*, Unit*, Unit* pet, void* argument) {
  auto* c = static_cast<Crowd*>(argument);
  if (pet && Dist(pet, c->owner) <= 2) ++c->count;
}

// Carries out one follow move. The flag basic matters only for the trail's rolled speed;
// idleWhenStill decides whether a move that made no request ends in an idle, so a caller that
// clears it must choose the next action itself.
i32 Move(KGAMEDATA* game, Unit* owner, Unit* m, i32 move, BOOL run, i32 speed, i32 distance, bool basic,
         bool idleWhenStill = true) {
  if (!game || !owner || !m) return 0;
  i32 done = 0;
  switch (move) {
    case AI_HIRELING_AHEAD:
      done = Ahead(game, owner, m, run, speed);
      break;
    case AI_HIRELING_TRAIL:
      // A speed given by the caller is kept; 0 or less is replaced by a roll, 50 to 64 for the
      // basic variant and 40 to 79 otherwise.
      if (speed <= 0) speed = basic ? 50 + Roll(m, 15) : 40 + Roll(m, 40);
      done = Trail(game, owner, m, run, speed);
      break;
    case AI_HIRELING_LOITER:
      // Nine times in ten nothing is tried, and the idle at the end does the waiting.
      if (Roll(m, 100) < 10) {
        done = AiTaticsWanderNear(game, m, m, 3 + Roll(m, 3));
        if (!done) {
          AiTaticsSetMoveParams(m, 0, 0, 40);
          done = AiTaticsWalkToPoint(game, m, UnitGetX(owner), UnitGetY(owner));
        }
      }
      break;
    case AI_HIRELING_TELEPORT:
      return Teleport(game, owner, m);
    case AI_HIRELING_MAKE_ROOM: {
      Crowd c{owner, 0};
      PlayerPetsForEachPet(game, owner, &CountCrowd, &c);
      // With a pet crowding the owner it walks away from the owner; with none it only wanders
      // about its own place.
      done = c.count > 0 ? AiTaticsWalkAway(game, m, owner, distance, 1) : AiTaticsWanderNear(game, m, m, distance);
      break;
    }
    case AI_HIRELING_STEP_ASIDE:
      AiTaticsSetMoveParams(m, 7, 0, 0);
      done = AiTaticsWanderNearUnit(game, m, owner, distance);
      // Each try is made only if the one before was refused; walking to the owner's square is the
      // last resort.
      if (!done) done = AiTaticsWalkAway(game, m, owner, distance, 0);
      if (!done) {
        AiTaticsSetMoveParams(m, 0, 0, 40);
        done = AiTaticsWalkToPoint(game, m, UnitGetX(owner), UnitGetY(owner));
      }
      break;
    default:
      break;
  }
  if (!done && idleWhenStill) AiTaticsIdle(game, m, 15);
  return done;
}

// The row follows the mercenary's present level, so the same hireling id can give another row
// after a level gain. It may be null.
const HirelingRecord* MercRow(KGAMEDATA* game, Unit* m, i32 hirelingId) {
  return DataTablesGetHirelingRecord(game->bExpansion, hirelingId, Level(m));
}

// Gives -1 without an owner or a pet record.
i32 HirelingIdOf(KGAMEDATA* game, Unit* m, Unit* owner) {
  const PetRecord* pet = owner ? PlayerPetsGetPetData(owner, m->dwUnitId) : nullptr;
  (void)game;
  return pet ? static_cast<i32>(pet->dwHirelingId) : -1;
}

// Flags are packed eight to a byte, lowest bit first: flag 10 is bit 2 of byte 1.
bool HasFlag(const SkillsRecord* rec, i32 flag) { return (rec->abFlags[flag / 8] >> (flag % 8)) & 1; }

// 0xFFFF in the monster row marks an empty skill slot and becomes -1, as does a missing context or
// row. UseSkill1 relies on this: a result of 0 or more means the row is there to read.
i32 Skill1Of(const MonsterAiThinkContext* ctx) {
  const u16 s = ctx && ctx->pMonStats ? ctx->pMonStats->wSkill[0] : 0xFFFF;
  return s == 0xFFFF ? -1 : s;
}
i32 UseSkill1(KGAMEDATA* game, Unit* m, const MonsterAiThinkContext* ctx, Unit* target) {
  const i32 s = Skill1Of(ctx);
  if (s < 0) return 0;
  return AiTaticsUseSkill(game, m, ctx->pMonStats->nSkillMode[0], s, target, 0, 0);
}

// These classes fight at a fixed chance and shift about less often when crowded.
bool Loose(i32 cls) { return cls == 338 || cls == 560 || cls == 561; }
bool StrikesWithoutSkill(i32 cls) { return cls == 338 || cls == 359 || cls == 560 || cls == 561; }

// The mercenary's target near its owner: t2 a target near itself, else t1
// the one the search finds when it lies within reach of the mercenary.
struct Pick {
  Unit* target = nullptr;
  i32 distance = 0;
  u8 inRange = 0;
};

Pick PickTarget(KGAMEDATA* game, Unit* m, MonsterAiThinkContext* ctx, bool caster) {
  Pick t1, t2;
  t1.target = AiTaticsFindTarget(game, m, ctx->pControl, &t1.distance, &t1.inRange);
  // Only the general search is checked for this flag; the nearby search below is taken as it
  // comes.
  if (t1.target && (t1.target->dwFlags & kFlagIgnored)) t1.target = nullptr;
  if (caster)
    t2.target = AiTaticsFindTargetInRange(game, m, &t2.distance, &t2.inRange);
  else
    t2.target = AiTaticsFindTargetWithin(game, m, ctx->pControl, &t2.distance, &t2.inRange, 24);
  Pick out = t2;
  const i32 near = caster ? 16 : 7;
  // A nearby target wins while it is closer than 16 squares for a caster or 7 for a fighter.
  // Beyond that the general search may replace it: for a fighter, one at 10 squares gives way to a
  // general one at 30, but is kept if that one is at 40.
  if (!t2.target || t2.distance >= near) {
    const bool reach = t1.target && (caster ? AiTaticsNotInMeleeReach(m, t1.target) && t1.distance <= 20
                                            : t1.distance <= 36);
    if (reach) out = t1;
  }
  // A fighter whose way is blocked ends with no target at all, which lets the think follow the
  // owner instead.
  if (!caster && out.target && !AiTaticsIsApproachOpen(m, out.target)) out = Pick{};
  return out;
}

void ThinkOwned(KGAMEDATA* game, Unit* m, MonsterAiThinkContext* ctx, bool caster) {
  Unit* owner = PlayerOwner(game, m);
  if (!owner) {
    Unit* was = SUnitFindUnit(game, UNIT_PLAYER, static_cast<u32>(AiGeneralGetValue(m, 3)));
    // The owner link is gone, but the player remembered in AI value 3 may still be in the game;
    // the mercenary tries to rejoin that player and idles if it cannot.
    if (!was || !Teleport(game, was, m)) AiTaticsIdle(game, m, 10);
    return;
  }
  // Refreshed on each think with an owner, so the fallback above has the latest id.
  AiGeneralSetValue(m, 3, static_cast<i32>(owner->dwUnitId));
  const i32 d = Dist(m, owner);
  // Distance comes before any target: from 51 squares it teleports and from 29 it walks after the
  // owner, even with an enemy at hand.
  if (d >= 51) {
    Move(game, owner, m, AI_HIRELING_TELEPORT, 0, 0, 0, false);
    return;
  }
  if (d >= 29) {
    const MonStatsRecord* row = ctx->pMonStats;
    // The speed bonus is how much faster the row's run is than its walk, in percent, at most 100:
    // run 9 and velocity 6 give 150 - 100 = 50. Without a row or a velocity it is 100, which also
    // avoids dividing by 0.
    const i32 bonus = row && row->nVelocity > 0 ? std::min(100, row->nRun * 100 / row->nVelocity - 100) : 100;
    Move(game, owner, m, AI_HIRELING_AHEAD, 0, bonus, 0, false);
    return;
  }
  const Pick t = PickTarget(game, m, ctx, caster);
  const BOOL lazy = Roll(m, 100) < 15 ? 1 : 0;
  // A nonzero answer means a follow move was started and the think is over; 0 leaves the mercenary
  // free to fight.
  if (AiHirelingChooseMove(game, m, t.target, owner, t.inRange, ctx, lazy, lazy ? 8 : 7)) return;
  if (!t.target) {
    AiTaticsWanderNear(game, m, m, 4);
    return;
  }
  if (AiIsInTown(m)) {
    AiTaticsIdle(game, m, 20);
    return;
  }
  if (caster) {
    if (Roll(m, 100) < 80 && UseSkill1(game, m, ctx, t.target)) return;
    // Rolled anew when the skill was not used. If the skill never fails to start, it approaches in
    // 25% of the remaining 20%, or 5% of thinks.
    if (Roll(m, 100) < 25 && AiTaticsApproach(game, m, t.target, 3, 0)) return;
    AiTaticsIdle(game, m, 10);
    return;
  }
  if (!t.inRange) {
    AiTaticsSetMoveParams(m, 0, 0, 12);
    AiTaticsWalkToUnitDirect(game, m, t.target, 0);
  } else if (Roll(m, 100) < 80) {
    AiTaticsModeOnUnit(game, m, kModeAttack, t.target);
  } else {
    AiTaticsIdle(game, m, 10);
  }
}

void ThinkUnowned(KGAMEDATA* game, Unit* m, MonsterAiThinkContext* ctx, bool melee) {
  // Anything but mode 1 waits a little and thinks again, so an action under way is not cut short.
  if (m->dwMode != 1) {
    AiTaticsIdle(game, m, 5);
    return;
  }
  i32 d = 0;
  u8 inRange = 0;
  Unit* t = nullptr;
  // In town no search is made, so the target stays null and the mercenary can only wander or idle.
  if (!AiIsInTown(m))
    t = melee ? AiTaticsFindTarget(game, m, ctx->pControl, &d, &inRange)
              : AiTaticsFindTargetWithin(game, m, ctx->pControl, &d, &inRange, 20);
  if (!t) {
    if (!melee && Roll(m, 100) < 20 && AiTaticsWander(game, m, 5)) return;
    AiTaticsIdle(game, m, 10);
    return;
  }
  if (melee) {
    // In range it strikes 80 times in 100, out of range it walks up 30 times in 100; a failed roll
    // or a refused action falls to the idle.
    if (inRange ? Roll(m, 100) < 80 && AiTaticsModeOnUnit(game, m, kModeAttack, t)
                : Roll(m, 100) < 30 && AiTaticsWalkToUnit(game, m, t, 0))
      return;
    AiTaticsIdle(game, m, 10);
    return;
  }
  // The second roll comes only when the first fails, so it approaches in 30% of the other 70%, or
  // 21% of thinks. An attack that is refused goes to the idle, not to the approach.
  if (Roll(m, 100) < 30) {
    if (m->dwClassId == 271 ? UseSkill1(game, m, ctx, t) : AiTaticsModeOnUnit(game, m, kModeAttack, t)) return;
  } else if (Roll(m, 100) < 30 && AiTaticsApproach(game, m, t, 4, 0)) {
    return;
  }
  AiTaticsIdle(game, m, 10);
}

}  // namespace

i32 AiHirelingMove(KGAMEDATA* game, Unit* owner, Unit* mercenary, i32 move, BOOL run, i32 speed, i32 distance) {
  return Move(game, owner, mercenary, move, run, speed, distance, false);
}

i32 AiHirelingMoveQuiet(KGAMEDATA* game, Unit* owner, Unit* mercenary, i32 move, BOOL run, i32 speed, i32 distance) {
  return Move(game, owner, mercenary, move, run, speed, distance, false, false);
}

// The basic speed roll applies only when the speed passed in is 0 or less.
i32 AiHirelingMoveBasic(KGAMEDATA* game, Unit* owner, Unit* mercenary, i32 move, BOOL run, i32 speed,
                        i32 distance) {
  return Move(game, owner, mercenary, move, run, speed, distance, true);
}

i32 AiHirelingChooseMove(KGAMEDATA* game, Unit* mercenary, Unit* target, Unit* owner, BOOL inRange,
                         MonsterAiThinkContext*, BOOL lazy, i32 base) {
  Unit* h = mercenary;
  Unit* p = owner;
  if (!game || !h || !p) return 0;
  const i32 d = Dist(h, p);
  // More pets widen the allowed distance: base 7 with 3 pets gives 7 + 1 = 8, never above 36.
  const i32 limit = std::min(36, base + PlayerPetsCountAll(p) / 2);
  if (d < 2 && p->dwMode == 1 && !inRange) return Move(game, p, h, AI_HIRELING_STEP_ASIDE, 0, 0, limit, false);
  // Outside town a target means fighting, answered by 0, unless the owner is 81 squares or more
  // away.
  if (target && !AiIsInTown(h)) {
    if (d < 81) return 0;
    return Move(game, p, h, AI_HIRELING_TELEPORT, 0, 0, limit, false);
  }
  // Later tests override earlier ones, so their order matters. An owner walking 20 squares away
  // with a limit of 8 goes from ahead to trail and then, being within 28 squares, to make room.
  // Trail is thus left for 29 to 50 squares, and ahead for a moving owner inside the limit.
  i32 choice = AI_HIRELING_LOITER;
  if (p->dwMode == 2 || p->dwMode == 3 || p->dwMode == 6) choice = AI_HIRELING_AHEAD;
  if (AreaOf(p) != AreaOf(h)) choice = AI_HIRELING_TRAIL;
  if (d > limit) choice = AI_HIRELING_TRAIL;
  if (d > 50) choice = AI_HIRELING_TELEPORT;
  if (d <= 28) {
    if (choice == AI_HIRELING_TRAIL && d < 30) choice = AI_HIRELING_MAKE_ROOM;
    if (choice == AI_HIRELING_LOITER) choice = AI_HIRELING_MAKE_ROOM;
  }
  if (lazy && choice == AI_HIRELING_LOITER) return 0;
  return Move(game, p, h, choice, 0, 0, limit, false);
}

// Walks the running sum. With default 20 and weights 30, 0, 50, a roll of 19 gives -1, 45 gives
// slot 0 and 50 gives slot 2. A slot of weight 0 or less is never picked.
i32 AiHirelingPickSlot(const i32* weights, i32 count, i32 defaultChance, i32 roll) {
  if (roll < defaultChance) return -1;
  i64 sum = defaultChance;
  for (i32 i = 0; i < count; ++i) {
    sum += std::max(0, weights[i]);
    if (roll < sum) return i;
  }
  return -1;
}

i32 AiHirelingChooseSkill(KGAMEDATA* game, Unit* mercenary, i32 monsterClass, i32 hirelingId, Unit* target,
                          MonsterAiThinkContext* context) {
  Unit* h = mercenary;
  if (!game || !h || !target) return 0;
  const HirelingRecord* row = MercRow(game, h, hirelingId);
  i32 weights[NUM_HIRELING_SKILLS] = {};
  i32 count = 0;
  i32 defaultChance = 0;
  if (row) {
    defaultChance = std::max(0, row->nDefaultChance);
    for (; count < NUM_HIRELING_SKILLS; ++count) {
      const i32 skill = row->nSkill[count];
      // The same end-of-list test as in MonsterAISetMercLevel; keep the two alike, or skills given
      // there are not weighed here.
      if (skill <= 0 || skill >= sgtDataTables.nNumSkills || row->nMode[count] > kLastSkillMode) break;
      const SkillsRecord* rec = DataTablesGetSkillsRecord(skill);
      Skill* own = SkillsGetUnitSkill(h, skill);
      // Skipping still advances the count and leaves weight 0, which keeps weights lined up with
      // the row's slots.
      if (!rec || !own || SkillsGetLevel(h, own, 1) < 1) continue;
      // A skill of this kind is left out while its state is already on the mercenary, so it is not
      // cast over itself.
      if (rec->nAitype == 1 && rec->nAurastate >= 0 && UnitHasState(h, rec->nAurastate)) continue;
      // The distance allowed for this skill grows with its level: level 10 reaches 10 / 2 + 4 = 9
      // squares.
      if (skill == kSkillBounded && Dist(h, target) > SkillsGetLevel(h, own, 1) / 2 + 4) continue;
      // The per-level chance is in quarters: 20 with 3 per level, 10 levels above the row, gives
      // 20 + 30 / 4 = 27.
      weights[count] = Clamp(row->nChance[count] + static_cast<i64>(row->nChancePerLvl[count]) *
                                                       (Level(h) - static_cast<i64>(row->nLevel)) / 4,
                             0, 0xFFFF);
    }
  }
  i64 total = defaultChance;
  for (i32 i = 0; i < count; ++i) total += weights[i];
  // One more than the total is rolled over, so the highest roll picks nothing, and a total of 0
  // still makes a valid roll.
  const i32 slot = AiHirelingPickSlot(weights, count, defaultChance, Roll(h, Clamp(total + 1, 1)));
  if (slot >= 0) {
    const i32 skill = row->nSkill[slot];
    // A picked slot has a weight above 0, so its row and skill record were found in the loop and
    // are not null here. An aura is made the active skill and not aimed at the target.
    if (HasFlag(DataTablesGetSkillsRecord(skill), SKILL_FLAG_AURA)) {
      SkillsSetActiveSkill(h, 0, skill, static_cast<u32>(-1));
      AiTaticsIdle(game, h, 10);
      return 1;
    }
    return AiTaticsUseSkill(game, h, row->nMode[slot], skill, target, 0, 0);
  }
  // No slot was picked: this class falls back to its monster row's first skill, and the classes
  // that strike without a skill need the target in melee range.
  if (monsterClass == 271) return UseSkill1(game, h, context, target);
  if (StrikesWithoutSkill(monsterClass) && UnitsAreInMeleeRange(h, target, 0))
    return AiTaticsModeOnUnit(game, h, kModeAttack, target);
  AiTaticsIdle(game, h, 10);
  return 0;
}

i32 AiHirelingFightChance(i32 monsterClass, i32 value1, i32 level) {
  if (Loose(monsterClass)) return 98;
  // At level 10 with value 20 the chance is 40 + 20 + 20 = 80; from level 28 it is at the cap of
  // 95 even with value 0.
  return Clamp(40 + static_cast<i64>(value1) + 2 * static_cast<i64>(level), std::numeric_limits<i32>::min(), 95);
}

void AiHirelingFight(KGAMEDATA* game, Unit* mercenary, i32 monsterClass, Unit* owner, Unit* target,
                     MonsterAiThinkContext* context) {
  Unit* h = mercenary;
  if (!game || !h || !owner || !target) return;
  bool go = false;
  // Without a pet record no roll is made and the mercenary is never ready to strike.
  if (PlayerPetsGetPetData(owner, h->dwUnitId)) {
    const i32 v1 = AiGeneralGetValue(h, 1);
    if (Roll(h, 100) < AiHirelingFightChance(monsterClass, v1, Level(h))) {
      AiGeneralSetValue(h, 1, 0);
      go = true;
    } else {
      // Each failed roll adds 10 to the next chance and a success clears it, so level 10 goes 60,
      // 70, 80 until it strikes. AiThinkPetFollow and AiThinkHireling read this same value.
      AiGeneralSetValue(h, 1, Clamp(static_cast<i64>(v1) + 10, 0));
    }
  }
  const i32 hirelingId = HirelingIdOf(game, h, owner);
  const i32 d = Dist(h, target);
  // A nonzero parameter makes a close fighter, which runs up to its target; 0 makes one that keeps
  // its distance.
  if (AiThinkParam(game, context, 1)) {
    if (d <= 3 && UnitsAreInMeleeRange(h, target, 0) && go) {
      AiHirelingChooseSkill(game, h, monsterClass, hirelingId, target, context);
      return;
    }
    const i32 reach = context && context->pMonStats2 ? context->pMonStats2->nMeleeRng : 1;
    AiTaticsRunToUnitSteps(game, h, target, reach);
    return;
  }
  if (d <= 4 && Roll(h, 100) < 50) {
    // Backs off toward the owner first, then straight away from the target. If neither is possible
    // it fights even when the roll above failed.
    if (AiTaticsWanderNearUnit(game, h, owner, 4) || AiTaticsWalkAway(game, h, target, 4, 1)) return;
    AiHirelingChooseSkill(game, h, monsterClass, hirelingId, target, context);
    return;
  }
  if (go) {
    AiHirelingChooseSkill(game, h, monsterClass, hirelingId, target, context);
    return;
  }
  AiTaticsIdle(game, h, 10);
}

void AiThinkHireling(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context) {
  if (!game || !monster || !context || !context->pControl) return;
  DropThinks(game, monster);
  // AI value 1 chooses the behaviour: anything but 0 thinks as a caster.
  ThinkOwned(game, monster, context, AiGeneralGetValue(monster, 1) != 0);
}

void AiThinkHirelingMelee(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context) {
  if (game && monster && context && context->pControl) ThinkOwned(game, monster, context, false);
}

void AiThinkHirelingCaster(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context) {
  if (game && monster && context && context->pControl) ThinkOwned(game, monster, context, true);
}

void AiThinkPetFollow(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context) {
  Unit* h = monster;
  if (!game || !h || !context || !context->pControl) return;
  Unit* owner = PlayerOwner(game, h);
  if (!owner) {
    // Without a player owner it is handed a behaviour of its own, chosen by class, and the follow
    // rules below no longer apply.
    MonsterAIAssignOwn(game, h, h->dwClassId == 271 ? 5 : 6);
    AiTaticsIdle(game, h, 10);
    return;
  }
  UnitSetState(h, kStateHeld, 0);
  if (Walks(h)) return;
  const i32 v = AiGeneralGetValue(h, 1);
  const bool set = v >= 17 && v <= 19;
  // A value of 17 to 19 sets the distances: 18 gives far 36, near 18 and step 9. Any other value
  // gives 24, 16 and 5.
  const i32 far = set ? 2 * v : 24, near = set ? v : 16, step = set ? v / 2 : 5;
  const i32 d = Dist(h, owner);
  // The checks run from far to near and each ends the think, so a mercenary left behind catches up
  // before it looks for enemies.
  if (d > 100) {
    AiHirelingMove(game, owner, h, AI_HIRELING_TELEPORT, 0, 0, 0);
    return;
  }
  if (d > far) {
    AiHirelingMove(game, owner, h, AI_HIRELING_TRAIL, 1, 60, 0);
    return;
  }
  if (d > near && (owner->dwMode == 2 || owner->dwMode == 6)) {
    AiHirelingMove(game, owner, h, AI_HIRELING_AHEAD, 0, 0, 0);
    return;
  }
  if (d > near && owner->dwMode == 3) {
    AiHirelingMove(game, owner, h, AI_HIRELING_AHEAD, 1, 60, 0);
    return;
  }
  // From here on it must be standing; otherwise old thinks are dropped and it looks again shortly.
  if (h->dwMode != 1) {
    DropThinks(game, h);
    AiTaticsIdle(game, h, 5);
    return;
  }
  const bool close = !Loose(static_cast<i32>(h->dwClassId));
  bool crowded = false;
  if (CollisionTestPattern(UnitGetRoom(h), UnitGetX(h), UnitGetY(h), PathGetUnitSize(h), 64)) {
    crowded = true;
    // Crowded on its own squares, it moves off at once in 12 of 128 thinks, or 6 for the loose
    // classes; otherwise a target comes first.
    if (Roll(h, 128) < (close ? 12 : 6) && AiTaticsWanderNear(game, h, h, 5)) return;
  }
  if (!AiIsInTown(h)) {
    i32 td = 0;
    u8 inRange = 0;
    Unit* t = AiTaticsFindTargetWithin(game, h, context->pControl, &td, &inRange, 25);
    if (t) {
      AiHirelingFight(game, h, static_cast<i32>(h->dwClassId), owner, t, context);
      return;
    }
  }
  // With no enemy to fight, a crowded mercenary now tries to move off without a roll.
  if (crowded && AiTaticsWanderNear(game, h, h, 5)) return;
  if (AreaOf(owner) != AreaOf(h)) {
    AiHirelingMove(game, owner, h, AI_HIRELING_AHEAD, 1, 60, 0);
    return;
  }
  if (d < 2) {
    AiTaticsSetMoveParams(h, 7, 0, 0);
    // Standing on top of the owner, it looks for a place within step - 1 squares, 4 by default,
    // before walking away or through the owner's square.
    if (AiTaticsWanderNearUnit(game, h, owner, step - 1) || AiTaticsWalkAway(game, h, owner, step - 1, 0)) return;
    AiTaticsSetMoveParams(h, 0, 0, 40);
    if (AiTaticsWalkToPoint(game, h, UnitGetX(owner), UnitGetY(owner))) return;
  }
  if (Roll(h, 100) < 5 && AiTaticsWanderNearUnit(game, h, owner, near)) return;
  AiTaticsIdle(game, h, 5);
}

void AiThinkUnownedHireling(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context) {
  // The false flag searches within 20 squares, may wander when nothing is found, and lets class
  // 271 use its skill.
  if (game && monster && context && context->pControl) ThinkUnowned(game, monster, context, false);
}

void AiThinkUnownedHirelingMelee(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context) {
  // The true flag uses the general search, strikes or walks up by range, and idles without a
  // target.
  if (game && monster && context && context->pControl) ThinkUnowned(game, monster, context, true);
}
