/*
 * Takes a monster from its last hit to a corpse on the floor. Entering mode 0 cleans the unit up,
 * drops its treasure, counts the kill and applies the class's death damage, in that order; leaving
 * it sets mode 12 and may turn the monster into another class or kill its owner. The clean-up
 * belongs to whichever of the two modes comes first, so a monster sent straight to mode 12 gets it
 * there and one that was dying does not get it again. The regeneration tick runs apart from this,
 * rescheduling itself from frame to frame, and is where steady life loss becomes a kill.
 */
#include "VqGame/SKILLS/SkillMonst.h"
#include "VqGame/MONSTER/MonsterDeath.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/Chat/Chat.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/DifficultyLevels.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/SuperUniques.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/QuestRecord/QuestRecord.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/UnitSearch.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/Ai/AiGeneral.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/ITEMS/Items.h"
#include "VqGame/ITEMS/Treasure.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/MONSTER/MonsterRow.h"
#include "VqGame/MONSTER/MonsterRegion.h"
#include "VqGame/SKILLS/Skills.h"
#include "VqGame/SKILLS/SkillsMonster.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitDmg.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "VqGame/UNIT/SUnitMsg.h"

namespace {

constexpr i32 kEventAi = 2;
constexpr i32 kEventRegen = 3;
constexpr i32 kEventSkillA = 8;
constexpr i32 kEventSkillB = 9;
constexpr u32 kFlagAttackable = 0x4;
constexpr u32 kFlagHittable = 0x8;
constexpr u32 kFlagHidden = 0x2;
constexpr u32 kFlagOverheadChanged = 0x100;
constexpr u32 kFlagHitPending = 0x8000;
constexpr u32 kFlagNoDrop = 0x20000;
constexpr u16 kNoDropSquare = 0x801;
constexpr u16 kReachMask = 0x3C01;
constexpr u32 kStats2NoCorpse = 1u << 19;
constexpr u32 kTypeSuperUnique = 0x2, kTypeChampion = 0x4, kTypeUnique = 0x8;
constexpr i32 kNoDropClass = 344;
constexpr i32 kBlastFamily = 212, kOwnerFamily = 441;
constexpr i32 kBlastMissile = 117;
constexpr i32 kBlastRadius = 5;
constexpr u32 kBlastSearch = 0x581;
constexpr i32 kNearDeath = 2;
constexpr u32 kPlayerModeDead = 17;
constexpr i32 kStateNoGetHit = 54;
constexpr i32 kStateDeathPending = 92;
constexpr i32 kStateNoRegen = 52;
constexpr i32 kStatePoisoned = 2, kStateBurning = 62;
constexpr i32 kStatLife = 6, kStatRegen = 74, kStatLifeSent = 352;
constexpr i32 kLifeStep = 5;
constexpr i32 kOnePoint = 256;
constexpr i32 kEventDeathEnd = 13, kEventKilled = 10, kEventKiller = 9;
constexpr u16 kNoRow = 0xFFFF;

i32 Difficulty(KGAMEDATA* game) { return std::clamp<i32>(game->bDifficulty, 0, 2); }
bool IsDeadOrDying(Unit* u) {
  if (u->eType == UNIT_PLAYER) return u->dwMode == 0 || u->dwMode == kPlayerModeDead;
  return u->dwMode == 0 || u->dwMode == 12;
}

void LogOnce(std::atomic<bool>& flag, const char* text, i32 value) {
  if (!flag.exchange(true)) LogPrintf(text, value);
}

// stand-in (skill use of the AI tactics): the owner's skill from a death is
// refused, so the owner is killed.
BOOL UseSkillFromDeath(KGAMEDATA*, Unit*, i32, i32, i32, i32) { return 0; }

// Family 441: the owner takes the dying monster's place with its first skill,
// or dies.
void DeathOwnerStep(KGAMEDATA* game, Unit* unit) {
  Unit* owner = AiGeneralGetOwner(game, unit);
  if (!owner) return;
  const MonStatsRecord* row = owner->eType == UNIT_MONSTER ? MonsterRowOf(owner) : nullptr;
  bool used = false;
  if (row && UnitGetAlignment(unit) == 0) {
    WorldPoint at{UnitGetX(owner), UnitGetY(owner)};
    GameRoom* room = UnitGetRoom(owner);
    if (room && CollisionFindFreeCoord(room, &at, UnitGetSizeX(owner), kReachMask, 0) &&
        UseSkillFromDeath(game, owner, row->wSkill[0], row->nSkillMode[0], at.nX, at.nY)) {
      EventRemoveUnitEventsOfType(game, owner, kEventAi, 0);
      used = true;
    }
  }
  if (!used) SUnitDmgKillUnit(game, owner, nullptr, 0);
}

void Blast(KGAMEDATA* game, Unit* unit) {
  if (!SkillsFireMonsterMissile(game, unit, kBlastMissile, 1, UnitGetX(unit), UnitGetY(unit))) return;
  MonsterLevelStats stats{};
  DataTablesCalcMonsterLevelStats(static_cast<i32>(unit->dwClassId), game->bLadder != 0, Difficulty(game),
                                  StatsGetUnitStat(unit, STATS_LEVEL, 0), MONLVL_LIFE, &stats);
  const DifficultyLevelsRecord* diff = DataTablesGetDifficultyLevelsRecord(Difficulty(game));
  const i64 base = MonsterDeathBlastBase(stats.nMaxHP, diff ? diff->nMonsterCEDamagePercent : 0);
  // Taken by subtraction so that the fixed part and the rest add up to the base despite rounding:
  // base 7 gives 4 and 3.
  const i64 rest = base - base * 60 / 100;
  const u32 roll = SeedRoll(&unit->tSeed, static_cast<i32>(std::clamp<i64>(rest, 0, INT32_MAX)));
  DamageRecord record{};
  record.nDam = MonsterDeathBlastDamage(base, roll);
  SUnitDmgDamageArea(game, unit, UnitGetX(unit), UnitGetY(unit), kBlastRadius, &record, 0, 0, nullptr, kBlastSearch);
}

// Every other family's death hurts the players beside it by a 32nd of their life.
void NearbyHurt(KGAMEDATA* game, Unit* unit) {
  GameRoom* room = UnitGetRoom(unit);
  if (!room) return;
  // Only the dying monster's own room is walked, so a player just across a room border is not hurt
  // however near.
  for (Unit* u = *DungeonGetRoomUnitList(room); u; u = u->ptRoomNext) {
    if (u->eType != UNIT_PLAYER || u->dwMode == kPlayerModeDead) continue;
    if (UnitGetDistance(unit, u) > kNearDeath) continue;
    if (!CollisionLineIsClear(UnitGetX(unit), UnitGetY(unit), UnitGetX(u), UnitGetY(u), room, kReachMask)) continue;
    DamageRecord record{};
    record.wResultFlags = static_cast<u16>(1 | (UnitHasState(u, kStateNoGetHit) ? 0 : 4));
    // A 32nd of the life left, not of the maximum: at 6400 life the record holds 200, at 6200 it
    // holds 193.
    record.nDam = StatsGetUnitStat(u, kStatLife, 0) / 32;
    SUnitDmgApplyDamage(game, unit, u, 1, &record);
    SUnitDmgApplyHitResult(game, unit, u, &record);
  }
}

// A player killer, or the player that owns a monster killer (or owns the
// killer's state-11 list).
Unit* PlayerKiller(KGAMEDATA* game, Unit* killer) {
  if (killer && killer->eType == UNIT_MONSTER) {
    Unit* owner = AiGeneralGetOwner(game, killer);
    if (!owner || owner == killer) {
      StatList* list = StatsGetListWithState(killer, 11);
      owner = list ? StatsListGetOwnerUnit(list) : nullptr;
    }
    killer = owner;
  }
  // Ownership is followed one step only, so a monster owned by another monster yields null.
  return killer && killer->eType == UNIT_PLAYER ? killer : nullptr;
}

}  // namespace

i64 MonsterDeathBlastBase(i64 maxLife, i32 percent) { return maxLife * percent / 100; }

i32 MonsterDeathBlastDamage(i64 base, u32 roll) {
  // With base 100 and roll 39 this is (60 + 39) * 128 = 12672. The product is formed in 64 bits,
  // so the clamp sees the true value and a large base ends at INT32_MAX instead of wrapping.
  const i64 damage = (base * 60 / 100 + roll) * 128;
  return static_cast<i32>(std::clamp<i64>(damage, 0, INT32_MAX));
}

i32 MonsterDeathStart(KGAMEDATA* game, MonsterModeRequest* r) {
  Unit* unit = r->pUnit;
  // The mode goes first: MonsterDeathEnd acts only on a unit in mode 0, and MonsterDeadStart reads
  // it to know that the clean-up has been done.
  SUnitSetMode(game, unit, 0);
  SkillsBreakGrab(game, unit);
  MonsterDeathCleanUp(game, unit, r->nDirection);
  MonsterDeathDrop(game, unit, r);
  MonsterRegionCountKill(MonsterRegionsOf(game), unit);
  // stand-in (world: room death rings): the room keeps no ring of deaths yet.
  const MonStatsRecord* row = MonsterRowOf(unit);
  if (MonsterRowFlag(row, MONSTATS_FLAG_DEATHDMG)) {
    if (row->wBaseId == kBlastFamily) Blast(game, unit);
    else if (row->wBaseId == kOwnerFamily) DeathOwnerStep(game, unit);
    else NearbyHurt(game, unit);
  }
  // Nonzero tells MonsterModeSet that the mode was taken; 0 would make it clear the used skill and
  // start neutral.
  return 1;
}

// Both the dying frame and the mode's end event lead here. The mode test lets the first call
// through, which leaves mode 0 at once, so a second call does nothing.
void MonsterDeathEnd(KGAMEDATA* game, Unit* unit) {
  if (!game || !MonsterDataOf(unit) || unit->dwMode != 0) return;
  SUnitSetMode(game, unit, 12);
  SUnitRemoveModeEvents(game, unit);
  SUnitEventTrigger(game, kEventDeathEnd, unit, nullptr, nullptr);
  const MonStatsRecord* row = MonsterRowOf(unit);
  if (!row) return;
  // Value 1 turns the monster into its first minion class. If there is none or the change fails,
  // the unit stays a corpse in mode 12.
  if (row->nSplEndDeath == 1 && row->wMinion[0] != kNoRow &&
      MonsterChangeClass(game, unit, row->wMinion[0], 1)) {
    // Undoes the corpse collision set by the clean-up, since the monster is standing again.
    PathRestoreMonsterCollision(unit, 0);
    EventRemoveUnitEventsOfType(game, unit, kEventAi, 0);
    // Read from the unit again because row was fetched before the class change.
    const i32 family = MonsterRowOf(unit) ? MonsterRowOf(unit)->wBaseId : -1;
    const bool thinks = unit->dwMode == 1 || ((family == 110 || family == 118 || family == 136 || family == 247) &&
                                               unit->dwMode != 0 && unit->dwMode != 12);
    if (thinks) EventAddToUnit(game, unit, kEventAi, game->nFrame + 2, 0, 0);
    return;
  }
  // Value 2 takes the owner down with the monster. The test against itself keeps a self-owned unit
  // from being killed from within its own death.
  if (row->nSplEndDeath == 2)
    if (Unit* owner = AiGeneralGetOwner(game, unit); owner && owner != unit) SUnitDmgKillUnit(game, owner, nullptr, 0);
}

i32 MonsterDeadStart(KGAMEDATA* game, MonsterModeRequest* r) {
  Unit* unit = r->pUnit;
  // A corpse asked to lie dead again is not cleaned up twice: each clean-up
  // would promote its group's leader again and copy the followers anew.
  if (unit->dwMode != 0 && unit->dwMode != 12) MonsterDeathCleanUp(game, unit, r->nDirection);
  SUnitSetMode(game, unit, 12);
  EventRemoveUnitEventsOfType(game, unit, kEventSkillA, 0);
  EventRemoveUnitEventsOfType(game, unit, kEventSkillB, 0);
  return 1;
}

void MonsterDeathCleanUp(KGAMEDATA* game, Unit* unit, u8 direction) {
  if (unit->pOverheadMsg) {
    ChatFreeMessage(unit->pMemPool, unit->pOverheadMsg);
    unit->pOverheadMsg = nullptr;
    UnitMarkChanged(unit);
    unit->dwFlags |= kFlagOverheadChanged;
  }
  AiGeneralOnLeaderDeath(unit);
  // The game's target lists hold no monsters yet, so none is left to clear.
  unit->dwFlags &= ~(kFlagHitPending | kFlagHittable | kFlagAttackable);
  StatsRemoveListsOnDeath(unit);
  UnitClearStatesOnDeath(unit, MonsterRowFlag(MonsterRowOf(unit), MONSTATS_FLAG_BOSS) ? 1 : 0);
  // Asked after the states were cleared, so only a hide state that lasts through death takes bit
  // 0x2 away.
  if (StatsUnitHasHideState(unit)) unit->dwFlags &= ~kFlagHidden;
  const MonStats2Record* row2 = DataTablesGetMonStats2Record(static_cast<i32>(unit->dwClassId));
  if (!row2 || !(row2->dwFlags & kStats2NoCorpse)) PathSetUnitCorpseCollision(unit, 0);
  if (UnitPath* path = static_cast<UnitPath*>(unit->hPath)) PathSetDirection(path, direction);
  // MonsterModeSet schedules the new mode's frame and end events after the start function returns,
  // so stopping events here does not cost the dying mode its own.
  MonsterStopEvents(game, unit);
}

void MonsterDeathDrop(KGAMEDATA* game, Unit* unit, MonsterModeRequest* request) {
  if (unit->dwFlags & kFlagNoDrop) return;
  GameRoom* room = UnitGetRoom(unit);
  if (!room || !MonsterRowOf(unit)) ERROR_HALT(__LINE__);
  if (CollisionGetFlagsAt(room, UnitGetX(unit), UnitGetY(unit), kNoDropSquare)) return;
  if (static_cast<i32>(unit->dwClassId) == kNoDropClass) {
    static std::atomic<bool> logged{false};
    LogOnce(logged, "[MonsterDeathDrop] class %d died without the no-drop flag: it drops nothing", kNoDropClass);
    return;
  }
  MonsterDropTreasure(game, unit, 0, request);
}

i32 MonsterPickTreasureClass(KGAMEDATA* game, Unit* unit, Unit* killer) {
  const MonStatsRecord* row = MonsterRowOf(unit);
  if (!game || !row) return -1;
  const i32 d = Difficulty(game);
  const u32 type = MonsterDataOf(unit)->dwTypeFlags;
  u16 tc = row->wTreasureClass[d][0];
  // The first matching bit wins: flags 0xA, super unique and unique at once, take the super
  // unique's class. Without a SuperUniques record column 2 serves instead.
  if (type & kTypeSuperUnique) {
    const SuperUniquesRecord* su = DataTablesGetSuperUniquesRecord(MonsterDataOf(unit)->wUniqueIndex);
    tc = su ? su->wTC[d] : row->wTreasureClass[d][2];
  } else if (type & kTypeChampion) {
    tc = row->wTreasureClass[d][1];
  } else if (type & kTypeUnique) {
    tc = row->wTreasureClass[d][2];
  }
  // The quest column replaces what was chosen above, but only for a player's kill while the quest
  // is open to that player in this difficulty.
  if (row->nTCQuestId && row->wTreasureClass[d][3] != kNoRow) {
    if (Unit* player = PlayerKiller(game, killer)) {
      auto* quests = reinterpret_cast<QuestRecord*>(UnitGetPlayerData(player)->pQuestData[d]);
      const i32 q = row->nTCQuestId;
      // Missing quest data counts as not done, so the quest drop is given. State 15, state 1 or
      // the class's own nTCQuestCP state closes it.
      const bool done = quests && (QUESTRECORDGetQuestState(quests, q, 15) || QUESTRECORDGetQuestState(quests, q, 1) ||
                                   QUESTRECORDGetQuestState(quests, q, row->nTCQuestCP));
      if (!done) tc = row->wTreasureClass[d][3];
    }
  }
  // 0xFFFF marks an empty column, also when a super unique's record supplied it; there is no
  // falling back to the class's normal column.
  return tc == kNoRow ? -1 : tc;
}

void MonsterDropTreasure(KGAMEDATA* game, Unit* unit, BOOL force, MonsterModeRequest* request) {
  Unit* killer = request ? request->pTarget : nullptr;
  const i32 tc = MonsterPickTreasureClass(game, unit, killer);
  if (tc < 0) return;
  const i32 level = ItemsGetSourceLevel(unit, MonsterGetLevelId(unit));
  ItemsDropTreasureClassForUnit(game, unit, killer, tc, 0, level, force, nullptr, nullptr, 0);
}

void MonsterRegenTick(KGAMEDATA* game, Unit* unit) {
  if (!game || !MonsterDataOf(unit)) return;
  const i64 amount = StatsGetUnitStat(unit, kStatRegen, 0);
  // State 52 stops healing but not a loss. Returning here adds no new event, so the ticking ends
  // until something schedules it again.
  if (UnitHasState(unit, kStateNoRegen) && amount >= 0) return;
  // Clears duplicates first, so that at most one tick is pending, on the next frame.
  EventRemoveUnitEventsOfType(game, unit, kEventRegen, 0);
  if (amount == 0) return;
  EventAddToUnit(game, unit, kEventRegen, game->nFrame + 1, 0, 0);
  const i64 life = StatsGetUnitStat(unit, kStatLife, 0);
  const i64 max = StatsGetUnitStat(unit, STATS_MAXHP, 0);
  GameRoom* room = UnitGetRoom(unit);
  // In town, or with no room, a loss may not bring life under 256, which is one point: at 300 life
  // a loss of 50 is skipped and 300 stays. The next tick is already set, so the same test comes
  // again a frame later.
  if (amount < 0 && life + amount < kOnePoint && (!room || DungeonIsTownRoom(room))) return;
  i64 next = life + amount;
  if (next >= max) {
    next = max;
    EventRemoveUnitEventsOfType(game, unit, kEventRegen, 0);
  }
  next = std::max<i64>(next, 0);
  StatsSetUnitStat(unit, kStatLife, static_cast<i32>(next), 0);
  const i32 fraction = MonsterGetLifePercent(unit);
  // Compared with the last value sent, not with the last tick, so slow changes add up: after 80
  // was sent, 76 is held back and 75 goes out.
  if (std::abs(fraction - StatsGetUnitStat(unit, kStatLifeSent, 0)) >= kLifeStep) {
    SUnitMsgQueueUpdate(unit, static_cast<u8>(unit->eType), unit->dwUnitId, static_cast<u8>(fraction));
    StatsSetUnitStat(unit, kStatLifeSent, fraction, 0);
  }
  if (next > 0 || IsDeadOrDying(unit)) return;
  StatList* list = StatsGetListWithState(unit, kStatePoisoned);
  if (!list) list = StatsGetListWithState(unit, kStateBurning);
  Unit* killer = list ? StatsListGetOwnerUnit(list) : nullptr;
  unit->wLastHitWord = 0;
  // MonsterModeSet halts on a unit in state 54, so the death is only marked with state 92 here and
  // life stays at 0.
  if (UnitHasState(unit, kStateNoGetHit)) {
    UnitSetState(unit, kStateDeathPending, 1);
    return;
  }
  SUnitDmgKillUnit(game, unit, killer, 1);
  SUnitEventTrigger(game, kEventKilled, unit, killer, nullptr);
  if (killer) SUnitEventTrigger(game, kEventKiller, killer, unit, nullptr);
}
