/*
 * Runs skill use on the server in two phases. The start phase checks target, mana, place and line
 * of sight before calling the row's start function; the do phase calls the row's do function and
 * fires its missile. The row's flags decide which of the two takes the mana. Auras and periodic
 * skills keep going through unit events: a pulse handler runs the do phase and books the next
 * pulse, or removes the event once its condition has gone. Choosing a right-hand skill ends the
 * old aura before the new one starts, since both share one pulse key.
 */
#include "VqGame/SKILLS/Skills.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <utility>

#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/ItemStatCost.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DATATBLS/States.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/PLAYER/Player.h"
#include "VqGame/PLAYER/PlrModes.h"
#include "VqGame/SKILLS/SkillAssassin.h"
#include "VqGame/SKILLS/SkillTables.h"
#include "VqGame/UNIT/SUnitDmg.h"
#include "VqGame/UNIT/SUnitMode.h"

#include "VqCommon/DATATBLS/CharStats.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitTarget.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/MONSTER/Monster.h"

namespace {

constexpr i32 kStatNewStats = 4, kStatNewSkills = 5;

// Life, stamina and mana carry 8 fraction bits.
constexpr i32 kFractionBits = 8;

}  // namespace

void SkillsStateHook(Unit*, i32, BOOL) {}
void SkillsRefreshSkill(KGAMEDATA*, Unit*, i32) {}

u16 MonsterGetDataWord(Unit* monster) { return MonsterGetNameSeed(monster); }

// stand-in (skill services): no unit reflects damage yet.

i32 SkillsRefreshInGameSkill(Unit*, Skill*) { return 0; }

// ---- skill use ----

namespace {

// Skills flag bits by the loader's numbers.
enum : i32 {
  kFlagDecQuant = 0,
  kFlagLob = 1,
  kFlagAura = 5,
  kFlagPeriodic = 6,
  kFlagInTown = 8,
  kFlagImmediate = 15,
  kFlagTargetableOnly = 20,
  kFlagTargetCorpse = 24,
  kFlagTargetPet = 25,
  kFlagTargetAlly = 26,
  kFlagUseManaOnDo = 37,
};
// A mask for a unit's dwFlags, unlike the bit numbers above, which index a skill row's flag bytes.
constexpr u32 kFlagSelectable = 0x2;
constexpr u32 kSequenceAnim = 18;
// Lower bound in frames for a pulse period; it also keeps the division in SkillsGetNextPulseFrame
// from meeting a zero.
constexpr i32 kMinPeriod = 5;
// The do row whose mana check is waived while the unit is shapeshifted.
constexpr i32 kDisguiseDoRow = 116;
constexpr i32 kStatMana = 8;
// Read with the skill's number as the layer.
constexpr i32 kStatItemAuraLevel = 151;
// The layer packs skill number and level, the value packs maximum and remaining charges;
// SkillsSpendCharge takes both apart.
constexpr i32 kStatChargedSkill = 204;
constexpr i32 kStatQuantity = 70;
constexpr i32 kStatDurability = 72;
constexpr i32 kStatMaxDurability = 73;
constexpr i32 kStatThrowable = 125;
constexpr i32 kItemTypeNoHandCheckA = 27;
constexpr i32 kItemTypeNoHandCheckB = 35;
constexpr u32 kMonsterCorpseMode = 12;

// One watcher per thread, borrowed and not owned: it must outlive its use here or be replaced
// through SkillsSetWatcher. Null turns reporting off.
thread_local const SkillsWatcher* tWatcher = nullptr;

const SkillsRecord* Row(i32 id) { return DataTablesGetSkillsRecord(id); }
// A null row has no flag set, so callers may pass a failed lookup. Bit 37 is bit 5 of byte 4.
bool Flag(const SkillsRecord* row, i32 bit) { return row && ((row->abFlags[bit / 8] >> (bit % 8)) & 1); }
bool IsPlayer(const Unit* u) { return u && u->eType == UNIT_PLAYER; }
bool IsActor(const Unit* u) { return u && (u->eType == UNIT_PLAYER || u->eType == UNIT_MONSTER); }
Skill* Used(Unit* u) { return u && u->pSkills ? UnitGetUsedSkill(u) : nullptr; }
// A unit without a room counts as in town, so a skill lacking the in-town flag is refused for it.
bool InTownOrNowhere(Unit* u) {
  GameRoom* room = UnitGetRoom(u);
  return !room || DungeonIsTownRoom(room);
}
bool StRowInTable(i32 row) { return row >= 0 && row < SKILLS_ST_ROWS; }
bool DoRowInTable(i32 row) { return row >= 0 && row < SKILLS_DO_ROWS; }
// Callers add in 64 bits and clamp here, so a sum that is too large becomes INT32_MAX instead of
// wrapping to a negative frame.
i32 ClampFrame(i64 frame) { return static_cast<i32>(std::clamp<i64>(frame, 0, INT32_MAX)); }

// A refused player use falls back to town neutral, forced and skill-less.
void FallBack(KGAMEDATA* game, Unit* unit) {
  if (IsPlayer(unit)) StartModeXY(game, unit, PLRMODES_NO_SKILL, PLRMODE_TOWNNEUTRAL, 0, 0, 1);
}

// Hands the result back unchanged, so that a caller can report and return in one statement.
i32 ReportUse(Unit* unit, i32 skillId, i32 result) {
  if (tWatcher && tWatcher->pfnUse) tWatcher->pfnUse(tWatcher->pContext, unit, skillId, result);
  return result;
}

// The state list of a state on the unit, or a new one linked to it.
StatList* StateList(Unit* owner, i32 state, u32 flags, i32 expiry) {
  StatList* list = StatsGetListWithState(owner, state);
  if (list) return list;
  list = StatsAllocList(owner->pMemPool, flags, expiry, owner->eType, owner->dwUnitId, __FILE__, __LINE__);
  if (!list) return nullptr;
  StatsListSetState(list, state);
  StatsListSetRemoveCallback(list, SkillsEndStateDefault);
  StatsListLinkToUnit(owner, list, 1);
  return list;
}

bool Pulses(const SkillsRecord* row) { return Flag(row, kFlagPeriodic) || Flag(row, kFlagAura); }

// The unit's pending event of the type and first argument, moved to the frame.
void Reschedule(KGAMEDATA* game, Unit* unit, i32 type, i32 frame, u32 arg1, u32 arg2) {
  EventRemoveUnitEventsOfType(game, unit, type, arg1);
  EventAddToUnit(game, unit, type, frame, arg1, arg2);
}

}  // namespace

void SkillsSetWatcher(const SkillsWatcher* watcher) { tWatcher = watcher; }

// The cost has eight fraction bits, like the mana stat it is compared with. With nMana 10,
// nLvlmana 1, level 5 and shift 8 the base is 10 + 4 = 14 and the cost 14 * 256 = 3584, which is
// 14 points. Levels below 1 cost the same as level 1.
i32 SkillsGetUseManaCost(const SkillsRecord* row, i32 level, i32 withMinimum) {
  if (!row) return 0;
  const i64 base = std::clamp<i64>(i64{row->nMana} + i64{row->nLvlmana} * std::max(level - 1, 0), -(i64{1} << 32),
                                   i64{1} << 32);
  i64 cost = base * (i64{1} << (row->nManashift & 31));
  // The minimum is stored in whole points, hence the factor 256.
  if (withMinimum) cost = std::max<i64>(cost, i64{row->nMinmana} * 256);
  // A negative per-level mana can push the cost below zero; it then ends at 0 and never gives mana
  // back.
  return static_cast<i32>(std::clamp<i64>(cost, 0, INT32_MAX));
}

// Units other than players are never short of mana. For a player the used skill decides: one owned
// by an item (owner other than -1) needs a charge left, the others need the mana.
i32 SkillsHasEnoughMana(Unit* unit) {
  if (!IsPlayer(unit)) return 1;
  Skill* used = Used(unit);
  if (!used) return 0;
  if (SkillsGetOwnerId(used) != -1) return used->nCharges > 0 ? 1 : 0;
  const SkillsRecord* row = SkillsGetSkillsTxt(used);
  if (!row) return 0;
  if (row->nSrvdofunc == kDisguiseDoRow && (unit->dwFlagsEx & UNIT_FLAGEX_SHAPESHIFTED)) return 1;
  return StatsGetUnitStat(unit, kStatMana, 0) >= SkillsGetUseManaCost(row, SkillsGetLevel(unit, used, 1), 0);
}

// Returns 1 when the cost was paid or the unit is no player. 0 covers both a cost that could not
// be paid and a row that has no mana cost, so it is not by itself a failure; the start and do
// phases here ignore it.
i32 SkillsChargeMana(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  if (!IsPlayer(unit)) return 1;
  Skill* used = Used(unit);
  // The charge is spent only if the used skill is the very one being paid for; another skill
  // number is paid from mana even while an item skill is in use.
  if (used && SkillsGetSkillId(used) == skillId && SkillsGetOwnerId(used) != -1)
    return SkillsSpendCharge(game, used, unit);
  const SkillsRecord* row = Row(skillId);
  if (!row || (row->nMana == 0 && row->nLvlmana == 0)) return 0;
  const i32 cost = SkillsGetUseManaCost(row, level, 1);
  // In this state life pays, and the mana stat is not looked at.
  if (UnitHasState(unit, SKILLS_STATE_BLOOD_MANA)) return SkillsPayCostWithLife(unit, cost);
  if (StatsGetUnitStat(unit, kStatMana, 0) < cost) return 0;
  StatsAddUnitStat(unit, kStatMana, -cost, 0);
  return 1;
}

// Takes one charge from the item that owns the skill and keeps three places in step: the item's
// stat, the skill's own counter, which SkillsHasEnoughMana reads, and the player's client. Returns
// 0 with nothing changed if the item is gone or has no charge.
i32 SkillsSpendCharge(KGAMEDATA* game, Skill* skill, Unit* unit) {
  if (!game || !skill || !unit) return 0;
  Unit* item = SUnitFindUnit(game, UNIT_ITEM, static_cast<u32>(SkillsGetOwnerId(skill)));
  if (!item) return 0;
  const i32 id = SkillsGetSkillId(skill);
  const i32 level = SkillsGetLevel(unit, skill, 0);
  // The level fills the low ITEM_SKILL_LEVEL_SHIFT bits and the skill number sits above them. A
  // different level would address another layer and miss the item's charges.
  const i32 layer = (id << ITEM_SKILL_LEVEL_SHIFT) + (level & ((1 << ITEM_SKILL_LEVEL_SHIFT) - 1));
  const i32 value = StatsGetUnitStat(item, kStatChargedSkill, layer);
  // The low byte holds what is left, the bits above it the maximum: 5125 is 20 * 256 + 5, so 5 of
  // 20. After one use 5124 is stored.
  const i32 charges = value & 0xFF, maximum = value >> 8;
  if (charges <= 0 || maximum < 1 || maximum > 255) return 0;
  // A count above the maximum is cut back as well: 12 of 10 becomes 10, not 11.
  const i32 left = std::min(std::max(charges - 1, 0), maximum);
  const i32 now = (maximum << 8) + left;
  StatsSetUnitStat(item, kStatChargedSkill, now, layer);
  SkillsSetCharges(skill, left);
  if (ClientRecord* client = SUnitGetClient(unit))
    SCmdSendItemStat(client, item, 1, kStatChargedSkill, static_cast<u32>(now), static_cast<u32>(layer));
  return 1;
}

// Returns the quantity from before the use, so 1 means that the last piece was just taken and 0
// that there was none. The stored quantity stops at 0.
i32 SkillsDecrementItemQuantity(KGAMEDATA*, Unit* unit, Unit* item) {
  if (!item) return 0;
  const i32 before = StatsGetUnitStat(item, kStatQuantity, 0);
  StatsSetUnitStat(item, kStatQuantity, std::max(before - 1, 0), 0);
  ClientRecord* client = SUnitGetClient(unit);
  if (client) SCmdSendItemStat(client, item, 1, kStatQuantity, static_cast<u32>(std::max(before - 1, 0)), 0);
  // Each use also puts the durability back to its maximum; the client hears of it only when the
  // value changes.
  const i32 maximum = StatsGetUnitStat(item, kStatMaxDurability, 0);
  if (StatsGetUnitStat(item, kStatDurability, 0) != maximum) {
    StatsSetUnitStat(item, kStatDurability, maximum, 0);
    if (client) SCmdSendItemStat(client, item, 1, kStatDurability, static_cast<u32>(maximum), 0);
  }
  return before > 0 ? before : 0;
}

namespace {

bool Throwable(Unit* item) {
  return item && (ITEMSIsStackable(item) || ITEMSIsThrowable(item) || StatsGetUnitStat(item, kStatThrowable, 0));
}

// The hand item that carries the weapon's quantity, or null.
Unit* QuantityItem(Unit* unit, Unit* weapon, bool anyHand) {
  if (!unit->pInventory) return nullptr;
  for (i32 location : {4, 5}) {
    Unit* item = INVENTORYGetItemFromBodyLoc(unit->pInventory, location);
    if (item && (item == weapon || anyHand) && Throwable(item)) return item;
  }
  return nullptr;
}

}  // namespace

i32 SkillsConsumeQuantity(KGAMEDATA* game, Unit* unit) {
  if (!IsPlayer(unit)) return 0;
  Unit* weapon = PlayerGetSkillWeapon(unit);
  // For these two weapon types the quantity may sit on the item in the other hand, so the match
  // with the weapon is dropped.
  const bool anyHand = weapon && (ITEMSIsA(weapon, kItemTypeNoHandCheckA) || ITEMSIsA(weapon, kItemTypeNoHandCheckB));
  Unit* item = QuantityItem(unit, weapon, anyHand);
  return item ? SkillsDecrementItemQuantity(game, unit, item) : 0;
}

// Units other than players need no ammunition. A player needs both a weapon and a used skill, and
// the item that carries the quantity must have some left.
i32 SkillsHasAmmo(Unit* unit) {
  if (!unit) return 0;
  if (!IsPlayer(unit)) return 1;
  Unit* weapon = PlayerGetSkillWeapon(unit);
  Skill* used = Used(unit);
  if (!weapon || !used) return 0;
  bool anyHand = false;
  if (ITEMSGetShoots(weapon)) {
    // A shooting weapon draws on a separate stack, which may lie in either hand.
    anyHand = true;
    // Skill 0 needs no ammunition when the weapon has this stat.
    if (SkillsGetSkillId(used) == 0 && StatsGetUnitStat(weapon, 157, 0)) return 1;
  }
  Unit* item = QuantityItem(unit, weapon, anyHand);
  return item ? ITEMSHasQuantityLeft(item) : 0;
}

// Blocks for the given number of frames from now: at frame 1000 a delay of 25 expires at 1025. A
// second call while the state is on moves the expiry of the same list instead of adding another.
// Only players get the state, and 0 frames does nothing.
void SkillsSetDelayState(KGAMEDATA* game, Unit* unit, i32 frames) {
  if (!game || !IsPlayer(unit) || frames == 0) return;
  const i32 expiry = ClampFrame(i64{game->nFrame} + frames);
  StatList* list = StatsGetListWithState(unit, SKILLS_STATE_DELAY);
  if (!list) {
    list = StateList(unit, SKILLS_STATE_DELAY, STATLIST_TIMED, expiry);
    if (!list) return;
    UnitSetState(unit, SKILLS_STATE_DELAY, 1);
  }
  // Needed for a list that was already there, which still carries its former expiry. The event
  // booked below makes the timed lists get looked at on that frame.
  StatsListSetExpireFrame(list, expiry);
  EventAddToUnit(game, unit, SKILLS_EVENT_TIMED_STATS, expiry, 0, 0);
}

void SkillsStartDelay(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = Row(skillId);
  if (!row) return;
  const i32 delay = SkillsEvalCalc(unit, row->nDelay, skillId, level);
  if (delay > 0) SkillsSetDelayState(game, unit, delay);
}

// A target unit's position goes before the path's target point, and a unit without a path has no
// point at all. The outputs are written even on failure. Since 0 stands for no point, the result
// is non-zero only if both coordinates are.
i32 SkillsGetTargetPoint(KGAMEDATA* game, Unit* unit, i32* x, i32* y) {
  i32 tx = 0, ty = 0;
  if (unit && unit->hPath) {
    if (Unit* target = SUnitGetTargetUnit(game, unit)) {
      tx = UnitGetX(target);
      ty = UnitGetY(target);
    } else if (unit->eType == UNIT_PLAYER || unit->eType == UNIT_MONSTER) {
      tx = PathGetTargetX(static_cast<UnitPath*>(unit->hPath));
      ty = PathGetTargetY(static_cast<UnitPath*>(unit->hPath));
    }
  }
  if (x) *x = tx;
  if (y) *y = ty;
  return tx != 0 && ty != 0;
}

// Returns 0 to refuse the use. It also has a side effect: a target that the skill may not keep is
// dropped, and the use goes on without it. SkillsGetTargetPoint then falls back to the path's
// target point.
i32 SkillsCheckTarget(i32 skillId, KGAMEDATA* game, Unit* unit) {
  Unit* target = SUnitGetTargetUnit(game, unit);
  if (!target) return 1;
  const SkillsRecord* row = Row(skillId);
  if (!row) return 0;
  // Such a skill takes a hostile target, or the unit's own pet or a party member if the row's
  // flags allow these.
  if (Flag(row, kFlagTargetableOnly)) {
    bool ok = SUnitsAreHostile(game, unit, target);
    if (!ok && Flag(row, kFlagTargetPet) && target->eType == UNIT_MONSTER) ok = AiGeneralGetOwner(game, target) == unit;
    if (!ok && Flag(row, kFlagTargetAlly) && IsPlayer(unit)) {
      // A monster is judged by its owner, so a party member's pet counts as an ally too.
      Unit* member = target->eType == UNIT_MONSTER ? AiGeneralGetOwner(game, target) : target;
      const u16 party = SUnitGetPartyId(unit);
      // 0xFFFF means no party; without this test two players without a party would pass as allies.
      ok = IsPlayer(member) && party != 0xFFFF && SUnitGetPartyId(member) == party;
    }
    if (!ok) return 0;
  }
  bool keep = false;
  if (target->dwFlags & kFlagSelectable) {
    const bool corpse = target->eType == UNIT_MONSTER && target->dwMode == kMonsterCorpseMode;
    // The corpse flag works both ways: with it only a monster corpse is kept, without it only a
    // target that is not one.
    keep = corpse ? Flag(row, kFlagTargetCorpse) : !Flag(row, kFlagTargetCorpse);
  }
  if (!keep) UnitSetTargetUnit(unit, nullptr);
  return 1;
}

// An empty start slot counts as success, with result 1. With free set, mana is neither checked nor
// charged. Refusals fall back to neutral only in the town case; SkillsUseSkill does it for the
// others.
i32 SkillsStartSkill(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level, i32 free) {
  if (!game || !unit || !UnitGetRoom(unit)) return 0;
  const SkillsRecord* row = Row(skillId);
  if (!row) return 0;
  if (!free && !SkillsHasEnoughMana(unit)) return 0;
  if (!Flag(row, kFlagInTown) && InTownOrNowhere(unit)) {
    UnitSetUsedSkill(unit, nullptr);
    FallBack(game, unit);
    return 0;
  }
  i32 x = 0, y = 0;
  // Sight is tested only when there is a point to see; a skill used without one passes.
  if (row->nLineofsight && SkillsGetTargetPoint(game, unit, &x, &y)) {
    static constexpr u16 kMasks[] = {0, 0x4, 0x1C09, 0x180, 0x804, 0x805};
    // The row's value indexes the masks, so 1 to 5 are valid, and a larger one refuses the start
    // instead of reading past the array.
    if (row->nLineofsight >= std::size(kMasks)) return 0;
    if (!UnitLineToPointIsClear(x, y, unit, kMasks[row->nLineofsight])) return 0;
  }
  if (!StRowInTable(row->nSrvstfunc)) return 0;
  i32 result = 1;
  if (SrvStFunc start = SrvStFuncTable[row->nSrvstfunc]) {
    result = start(game, unit, skillId, level);
    if (!result) return 0;
    // Charged here only if a start function ran and the row does not put the cost off.
    // SkillsDoSkill tests the exact opposite, so that one of the two phases pays and not both.
    if (!Flag(row, kFlagUseManaOnDo) && !free) SkillsChargeMana(game, unit, skillId, level);
  }
  if (Flag(row, kFlagPeriodic)) EventRemoveUnitEventsOfType(game, unit, SKILLS_EVENT_PULSE, 0);
  return result;
}

// Checks and starts the skill the unit has in use, and reports the outcome to the watcher. The
// target check comes first because it may drop the target that the start would aim at.
i32 SkillsUseSkill(KGAMEDATA* game, Unit* unit) {
  Skill* used = Used(unit);
  if (!game || !used) return 0;
  const i32 id = SkillsGetSkillId(used);
  if (!SkillsCheckTarget(id, game, unit)) {
    FallBack(game, unit);
    return ReportUse(unit, id, 0);
  }
  const i32 level = SkillsGetLevel(unit, used, 1);
  i32 charges = 0;
  // An item skill without charges is refused without the fall back to neutral.
  if (SkillsGetItemSkillInfo(used, nullptr, nullptr, nullptr, &charges) && charges == 0) return ReportUse(unit, id, 0);
  const SkillsRecord* row = Row(id);
  if (!row) return ReportUse(unit, id, 0);
  if (!Flag(row, kFlagInTown) && InTownOrNowhere(unit)) {
    UnitSetUsedSkill(unit, nullptr);
    FallBack(game, unit);
    return ReportUse(unit, id, 0);
  }
  const i32 result = SkillsStartSkill(game, unit, id, level, 0);
  if (!result) FallBack(game, unit);
  return ReportUse(unit, id, result);
}

// With finish set, costs and delay are applied after the skill acted. itemOwned skips the test
// that the unit holds the skill, and together with fromItem it lets the row's item effect replace
// the do function. Returns the do function's result, or 1 once a missile was fired.
i32 SkillsDoSkill(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level, i32 finish, i32 itemOwned, i32 fromItem) {
  if (!game || !unit) return 0;
  const SkillsRecord* row = Row(skillId);
  if (!row) return 0;
  const bool actor = IsActor(unit);
  if (actor) {
    Skill* used = Used(unit);
    // A used skill with the moving flag may go on in town; another one is cleared and the player
    // falls back.
    if (used && !(SkillsGetFlags(used) & SKILLS_RECORD_MOVING) && !Flag(row, kFlagInTown) && InTownOrNowhere(unit)) {
      UnitSetUsedSkill(unit, nullptr);
      FallBack(game, unit);
      return 0;
    }
    if (!itemOwned) {
      // The used skill is tried first, then the unit's own list; either must have a level above 0.
      bool holds = used && SkillsGetSkillId(used) == skillId && SkillsGetLevel(unit, used, 1) > 0;
      if (!holds) {
        Skill* own = unit->pSkills ? SkillsGetUnitSkill(unit, skillId) : nullptr;
        holds = own && SkillsGetLevel(unit, own, 1) > 0;
      }
      if (!holds) return 0;
    }
  }
  if (!DoRowInTable(row->nSrvdofunc)) return 0;
  if (actor && Flag(row, kFlagUseManaOnDo) && !SkillsHasEnoughMana(unit)) return 0;
  i32 doRow = row->nSrvdofunc;
  // Only values from 2 up name a do row here; the replacement gets its own range test below.
  if (fromItem && itemOwned && row->nItemEffect >= 2) doRow = row->nItemEffect;
  i32 result = 0;
  if (DoRowInTable(doRow) && SrvDoFuncTable[doRow]) result = SrvDoFuncTable[doRow](game, unit, skillId, level);
  // A valid missile number makes the skill succeed even if the do slot is empty or its function
  // returned 0. A negative number means no missile.
  const i32 missile = row->nSrvmissile;
  if (missile >= 0 && sgptDataTables && missile < sgptDataTables->nNumMissiles) {
    unit->dwFlags |= SKILLS_UNIT_ACTION_DONE;
    i32 x = 0, y = 0, ax = 0, ay = 0;
    if (itemOwned && fromItem && SkillsGetTargetPoint(game, unit, &ax, &ay)) {
      // From the target point (an offset of the unit's position) to the
      // point mirrored through it.
      const i32 ux = UnitGetX(unit), uy = UnitGetY(unit);
      x = ax - ux;
      y = ay - uy;
      // With the unit at (100, 200) and the target at (110, 205) the offset is (10, 5) and the
      // mirrored point (120, 210). ClampFrame serves here only to keep the coordinates within 0
      // and INT32_MAX.
      ax = ClampFrame(2 * i64{ax} - ux);
      ay = ClampFrame(2 * i64{ay} - uy);
    }
    if (Flag(row, kFlagLob))
      SkillsFireLobMissile(game, missile, unit, skillId, level, x, y, ax, ay, 0);
    else
      SkillsFireMissileToTarget(game, missile, unit, skillId, level, x, y, ax, ay, 0);
    result = 1;
  } else if (!result) {
    // The watcher hears of a skill that ran without effect, but not of the refusals further up.
    if (tWatcher && tWatcher->pfnDo) tWatcher->pfnDo(tWatcher->pContext, unit, skillId, level, 0);
    return 0;
  }
  if (finish) {
    if (actor) {
      // The counterpart of the charge in SkillsStartSkill: rows without a start function were not
      // charged there and pay now.
      const bool emptyStart = !StRowInTable(row->nSrvstfunc) || !SrvStFuncTable[row->nSrvstfunc];
      if (emptyStart || Flag(row, kFlagUseManaOnDo)) SkillsChargeMana(game, unit, skillId, level);
      if (Flag(row, kFlagDecQuant)) SkillsConsumeQuantity(game, unit);
    }
    const i32 delay = SkillsEvalCalc(unit, row->nDelay, skillId, level);
    // In a sequence the delay is set only while the whole part of the sequence frame is 0, so
    // later hits of the same sequence do not renew it: 0x0180 is frame 1 and sets none.
    if (delay > 0 && IsPlayer(unit) && (row->nAnim != kSequenceAnim || (unit->nSeqFrame >> 8) == 0))
      SkillsSetDelayState(game, unit, delay);
  }
  if (tWatcher && tWatcher->pfnDo) tWatcher->pfnDo(tWatcher->pContext, unit, skillId, level, result);
  return result;
}

// Number and level are read before the do phase, which may clear the used skill. The next pulse is
// booked even if the do phase refused; for a skill that does not pulse the call does nothing.
void SkillsDoUsedSkill(KGAMEDATA* game, Unit* unit) {
  Skill* used = Used(unit);
  if (!used) return;
  const i32 id = SkillsGetSkillId(used);
  const i32 level = SkillsGetLevel(unit, used, 1);
  SkillsDoSkill(game, unit, id, level, 1, 0, 0);
  SkillsSchedulePeriodic(game, unit, id, level, 0);
}

// Calls the do function alone, with no test of ownership, no cost and no missile. The unsigned
// comparison also turns away negative rows.
i32 SkillsRunDoRow(KGAMEDATA* game, Unit* unit, i32 row, i32 skillId, i32 level) {
  if (static_cast<u32>(row) >= static_cast<u32>(SKILLS_DO_ROWS) || !SrvDoFuncTable[row]) return 0;
  return SrvDoFuncTable[row](game, unit, skillId, level);
}

// Pulses fall one frame after a multiple of the period, so units with equal periods pulse
// together. With period 25, frame 103 gives (103 + 24) / 25 = 5 and so 126; frame 100 gives 101,
// and from 101 the next is 126 again.
i32 SkillsGetNextPulseFrame(KGAMEDATA* game, Unit* unit, const SkillsRecord* row, i32 skillId, i32 level) {
  const i64 period = std::max(row ? SkillsEvalCalc(unit, row->nPerdelay, skillId, level) : 0, kMinPeriod);
  const i64 now = game ? game->nFrame : 0;
  return ClampFrame((now + period - 1) / period * period + 1);
}

namespace {

// The next pulse of a periodic skill or aura: the right-hand skill's, or the
// event of the type and arguments given; 0 for a skill that does not pulse.
i32 SchedulePulse(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level, i32 asRightSkill, i32 type, u32 arg1,
                  u32 arg2) {
  const SkillsRecord* row = Row(skillId);
  if (!game || !unit || !Pulses(row)) return 0;
  const i32 next = SkillsGetNextPulseFrame(game, unit, row, skillId, level);
  // The right hand uses one fixed key, whatever the type and arguments given, so it has at most
  // one pulse pending.
  if (asRightSkill)
    Reschedule(game, unit, SKILLS_EVENT_PULSE, next, SKILLS_PULSE_RIGHT, 0);
  else
    Reschedule(game, unit, type, next, arg1, arg2);
  return 1;
}

}  // namespace

// The skill's number is the first argument, which gives each skill its own pending pulse beside
// the right hand's.
i32 SkillsSchedulePeriodic(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level, i32 asRightSkill) {
  return SchedulePulse(game, unit, skillId, level, asRightSkill, SKILLS_EVENT_PULSE, static_cast<u32>(skillId),
                       static_cast<u32>(level));
}

// The caller's key tells the events apart and the skill's number travels as the second argument,
// the order in which SkillsOnItemAuraEvent takes them.
i32 SkillsScheduleItemAura(KGAMEDATA* game, Unit* unit, u32 key, i32 skillId, i32 level, i32 asRightSkill) {
  return SchedulePulse(game, unit, skillId, level, asRightSkill, SKILLS_EVENT_ITEM_AURA, key, static_cast<u32>(skillId));
}

void SkillsOnPeriodicEvent(KGAMEDATA* game, Unit* unit, u32 a1, u32) {
  if (!game || !unit) return;
  if (a1 == SKILLS_PULSE_RIGHT) {
    Skill* right = unit->pSkills ? UnitGetRightSkill(unit) : nullptr;
    const SkillsRecord* row = right ? SkillsGetSkillsTxt(right) : nullptr;
    // The skill is looked up afresh, so a pulse follows whatever aura the right hand holds now, at
    // its present level. A dead unit or a skill that is no aura ends the chain.
    if (row && Flag(row, kFlagAura) && !SUnitIsDead(unit)) {
      const i32 id = SkillsGetSkillId(right);
      const i32 level = SkillsGetLevel(unit, right, 1);
      SkillsDoSkill(game, unit, id, level, 1, 0, 0);
      SkillsSchedulePeriodic(game, unit, id, level, 1);
    } else {
      EventRemoveUnitEventsOfType(game, unit, SKILLS_EVENT_PULSE, SKILLS_PULSE_RIGHT);
    }
    return;
  }
  const i32 id = static_cast<i32>(a1);
  if (id <= 0) return;
  const SkillsRecord* row = Row(id);
  // A pulse outside the right hand lives only as long as the skill's state is on the unit.
  StatList* list = row && row->nAurastate > 0 && row->nAurastate < StatesGetNumStates() && UnitHasState(unit, row->nAurastate)
                       ? StatsGetListWithState(unit, row->nAurastate)
                       : nullptr;
  // The list must still name this skill: if another skill has taken over the state, this pulse
  // ends. The level comes from the list, not from the event.
  if (list && StatsListGetStat(list, STATS_PASSIVE_SKILL, 0) == id && unit->pSkills && SkillsGetUnitSkill(unit, id)) {
    const i32 level = StatsListGetStat(list, STATS_PASSIVE_LEVEL, 0);
    SkillsDoSkill(game, unit, id, level, 1, 0, 0);
    SkillsSchedulePeriodic(game, unit, id, level, 0);
    return;
  }
  EventRemoveUnitEventsOfType(game, unit, SKILLS_EVENT_PULSE, a1);
}

void SkillsOnItemAuraEvent(KGAMEDATA* game, Unit* unit, u32 key, u32 skill) {
  if (!game || !unit) return;
  const i32 id = static_cast<i32>(skill);
  const SkillsRecord* row = Row(id);
  const bool valid = row && row->nAurastate > 0 && row->nAurastate < StatesGetNumStates() && !SUnitIsDead(unit);
  // The level is read from the unit's stats at each pulse, so the aura stops at the first pulse
  // after the stat has gone.
  const i32 level = valid ? StatsGetUnitStat(unit, kStatItemAuraLevel, id) : 0;
  if (level > 0) {
    // itemOwned is 1 because the unit need not have the skill itself; fromItem stays 0, so the
    // row's ordinary do function runs.
    SkillsDoSkill(game, unit, id, level, 1, 1, 0);
    SkillsScheduleItemAura(game, unit, key, id, level, 0);
    return;
  }
  EventRemoveUnitEventsOfType(game, unit, SKILLS_EVENT_ITEM_AURA, key);
}

// Starts the aura of a skill the unit holds at a level above 0 and books its right-hand pulse. An
// immediate aura acts at once; another only gets its state and a list naming skill and level, and
// first acts on the pulse.
void SkillsStartAura(KGAMEDATA* game, Unit* unit, i32 skillId) {
  const SkillsRecord* row = Row(skillId);
  if (!game || !unit || !unit->pSkills || !Flag(row, kFlagAura)) return;
  const i32 state = row->nAurastate;
  if (state <= 0 || state >= StatesGetNumStates()) return;
  Skill* skill = SkillsGetUnitSkill(unit, skillId);
  const i32 level = skill ? SkillsGetLevel(unit, skill, 1) : 0;
  if (level <= 0) return;
  if (Flag(row, kFlagImmediate)) {
    SkillsDoSkill(game, unit, skillId, level, 1, 0, 0);
  } else {
    UnitSetState(unit, state, 1);
    if (StatList* list = StateList(unit, state, 0, 0)) {
      StatsListSetStatValue(list, STATS_PASSIVE_SKILL, skillId, 0);
      StatsListSetStatValue(list, STATS_PASSIVE_LEVEL, level, 0);
    }
  }
  SkillsSchedulePeriodic(game, unit, skillId, level, 1);
}

// The do function comes from the state's row, not from the skill's own, and runs without cost or
// ownership checks.
void SkillsOnStateActiveEvent(KGAMEDATA* game, Unit* unit, u32 skill, u32 level) {
  const i32 id = static_cast<i32>(skill);
  const SkillsRecord* row = id > 0 ? Row(id) : nullptr;
  if (!row || row->nAurastate <= 0 || row->nAurastate >= StatesGetNumStates()) return;
  const StatesRecord* state = DataTablesGetStatesRecord(row->nAurastate);
  if (!state) return;
  SkillsRunDoRow(game, unit, state->nSrvActiveFunc, id, static_cast<i32>(level));
}

// Evaluates up to six pairs of stat and calculation from the row into the list. A negative or
// unknown stat number skips its pair, and the following ones still count.
void SkillsSetAuraStatsInList(StatList* list, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = Row(skillId);
  if (!list || !row) return;
  const i16 stats[] = {row->nAurastat1, row->nAurastat2, row->nAurastat3,
                       row->nAurastat4, row->nAurastat5, row->nAurastat6};
  const i32 calcs[] = {row->nAurastatcalc1, row->nAurastatcalc2, row->nAurastatcalc3,
                       row->nAurastatcalc4, row->nAurastatcalc5, row->nAurastatcalc6};
  for (i32 i = 0; i < 6; ++i) {
    if (stats[i] < 0 || !DataTablesGetItemStatCostRecord(stats[i])) continue;
    const i32 value = SkillsEvalCalc(unit, calcs[i], skillId, level);
    StatsListSetStatValue(list, stats[i], value, 0);
    // Stat 69 has to carry the same value as 68, so one entry in the row sets both.
    if (stats[i] == 68) StatsListSetStatValue(list, 69, value, 0);
  }
}

// Resolves the pending hit at once and marks the action as done; without a target unit it returns
// 0 and leaves the flag alone.
i32 SkillsResolveHitNow(KGAMEDATA* game, Unit* unit, i32) {
  Unit* target = SUnitGetTargetUnit(game, unit);
  if (!target) return 0;
  unit->dwFlags |= SKILLS_UNIT_ACTION_DONE;
  SUnitDmgResolvePendingHit(game, unit, target);
  return 1;
}

// ---- the active skills ----

namespace {

constexpr i32 kIgnoredSkill = 5;
constexpr i32 kStateClearedByRightHand = 85;

// The aura of a right-hand skill that is no longer chosen ends.
void EndRightAura(KGAMEDATA* game, Unit* unit, Skill* old) {
  const SkillsRecord* row = old ? SkillsGetSkillsTxt(old) : nullptr;
  // A null row has no aura flag, so past this line the row is known to exist.
  if (!Flag(row, kFlagAura)) return;
  const i32 state = row->nAurastate;
  if (state > 0 && state < StatesGetNumStates()) {
    if (StatList* list = StatsGetListWithState(unit, state)) {
      // The list is unlinked from the unit before it is freed, so that the unit keeps no pointer
      // to it.
      StatsRemoveListFromUnit(unit, list);
      StatsFreeNonUnitList(list);
    }
    UnitSetState(unit, state, 0);
  }
  if (game) EventRemoveUnitEventsOfType(game, unit, SKILLS_EVENT_PULSE, SKILLS_PULSE_RIGHT);
}

}  // namespace

// Skill 0 (or below) leaves the hand empty, as the item code asks.
void SkillsSetActiveSkill(Unit* unit, i32 leftHand, i32 skillId, u32 owner) {
  if (!unit || !unit->pSkills || skillId == kIgnoredSkill) return;
  KGAMEDATA* game = unit->pGame;
  if (!leftHand && UnitHasState(unit, kStateClearedByRightHand)) UnitSetState(unit, kStateClearedByRightHand, 0);
  // Read before the change, since EndRightAura needs the skill that is being replaced.
  Skill* old = unit->pSkills->pRightSkill;
  if (skillId <= 0) {
    (leftHand ? unit->pSkills->pLeftSkill : unit->pSkills->pRightSkill) = nullptr;
    if (!leftHand) EndRightAura(game, unit, old);
    return;
  }
  Skill* chosen = SkillsGetSkillByIdAndOwner(unit, skillId, static_cast<i32>(owner));
  if (!chosen) return;
  if (leftHand) SkillsSetLeftSkill(unit, skillId, static_cast<i32>(owner));
  else SkillsSetRightSkill(unit, skillId, static_cast<i32>(owner));
  // The placing tells a player its client does not have yet both hands.
  ClientRecord* client = IsPlayer(unit) ? SUnitGetClient(unit) : nullptr;
  if (client && !ClientIsUnitHeld(client))
    SCmdSendActiveSkill(client, static_cast<u8>(unit->eType), unit->dwUnitId, leftHand ? 1 : 0,
                        static_cast<u16>(skillId), owner);
  if (leftHand) return;
  // The old aura must end before the new one starts: both may use the same state and do use the
  // same pulse key, so the reverse order would wipe out the new aura. Choosing the same aura again
  // restarts it.
  EndRightAura(game, unit, old);
  if (game && Flag(SkillsGetSkillsTxt(chosen), kFlagAura)) SkillsStartAura(game, unit, skillId);
}
