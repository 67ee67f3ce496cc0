// What a used potion, scroll or tome does: the row its books or items row
// names in the item-use table, and the town portal a scroll or tome opens.
#include "VqGame/SKILLS/SkillItem.h"

#include <algorithm>
#include <cstdlib>

#include "Corbel/Src/LogManager.h"
#include "VqCommon/DATATBLS/Books.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/ItemStatCost.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/GAME/SCmdPlayers.h"
#include "VqGame/ITEMS/ItemEffects.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/ITEMS/ItemUse.h"
#include "VqGame/OBJECTS/Objects.h"
#include "VqGame/PLAYER/PlrModesUpkeep.h"
#include "VqGame/PLAYER/PlrTrade.h"
#include "VqGame/PLAYER/Player.h"
#include "VqGame/PLAYER/PlrStash.h"
#include "VqGame/SKILLS/SkillNec.h"
#include "VqGame/SKILLS/SkillServices.h"
#include "VqGame/SKILLS/Skills.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitMsg.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "VqGame/UNIT/SUnitTarget.h"
#include "VqGame/QUESTS/A5Scripts.h"
#include "VqGame/QUESTS/Quests.h"

namespace {

// Carries out the effect of a used item. SkillItemRunUseRow gets a row number from
// SkillItemGetUseRow, indexes ItemUseTable with it and calls the row's start or use function. The
// ITEM_MODE_FLAG_TARGETING mark on the item links the two requests of a row with a start step: the
// first sets it, the second finds it and goes on to the use. Potions work through UsePotion or
// ItemUseTimedState, which change stats directly or fill a state's list and schedule an event for
// its end. The remaining functions find the tome or scroll for a skill, end an item cursor, and
// start or stop the aura skills of items.
constexpr i32 kTypeTome = 18, kTypeScroll = 22;
constexpr u16 kEventPortalRefused = 24, kEventPortalOpened = 7;
constexpr i32 kLevelWithoutPortals = 136;
constexpr i32 kTownPortalClass = 59;
constexpr u8 kMsgUseEnded = 0x7C;
constexpr u8 kTradeCodeScreenClosed = 17, kTradeCodeItemScreen = 21;

// Does nothing for a null unit or item, a unit that is not a player, or a player without a client,
// so callers need no checks of their own.
void TellUseEnded(Unit* unit, Unit* item) {
  if (ClientRecord* client = unit && unit->eType == UNIT_PLAYER ? SUnitGetClient(unit) : nullptr)
    if (item) SCmdSendUnitRef(client, kMsgUseEnded, item);
}

constexpr i32 kStatEnergy = 1, kStatVitality = 3, kStatLife = 6, kStatMana = 8, kStatStamina = 10,
              kStatMaxStamina = 11, kStatManaRegen = 26, kStatStaminaBoost = 28, kStatFileValue = 71,
              kStatLifeRegen = 74, kStatLifeSent = 352;
constexpr i32 kEventRegenerate = 3;
constexpr i32 kItemCastSkill = 47;
// Smallest change of the life percent, against the last one sent, that a potion other than a
// percent one reports.
constexpr i32 kLifeSentStep = 5;
constexpr u32 kTimedList = 2;
constexpr i32 kStatQuantity = 70;
constexpr u32 kFlagExItemCursor = 0x40;
constexpr u16 kEventTransmogrified = 4;
// A bit number in the abFlags bytes: 15 means byte 15 / 8 = 1, bit 15 % 8 = 7.
constexpr i32 kSkillFlagImmediate = 15;

i32 StatCount() { return sgtDataTables.nNumItemStatCost; }
bool ValidStat(i32 stat) { return stat >= 0 && stat < StatCount(); }
// State 0 is refused like a negative one, so a 0 in a state column counts as no state.
bool ValidState(i32 state) { return state > 0 && state < StatesGetNumStates(); }
// Saturates instead of wrapping. Sums and products are formed in i64 and pass through here before
// they are stored as a stat or a frame.
i32 Clamp32(i64 v) { return static_cast<i32>(std::clamp<i64>(v, INT32_MIN, INT32_MAX)); }

// The stat whose value caps the stat ("maxstat"), -1 for none.
i32 MaxStatOf(i32 stat) {
  const ItemStatCostRecord* row = DataTablesGetItemStatCostRecord(stat);
  return row && ValidStat(row->nMaxStat) ? row->nMaxStat : -1;
}

// Frames left of the unit's list of the state (0 without one).
i32 FramesLeft(KGAMEDATA* game, Unit* unit, i32 state) {
  StatList* list = StatsGetListWithState(unit, state);
  // An end frame already passed would give a negative count, so it is held at 0. An end at 1200
  // seen in frame 1000 leaves 200.
  return list ? std::max(StatsListGetExpireFrame(list) - game->nFrame, 0) : 0;
}

// The unit's list of the state, or a new timed one of its own linked with the
// default end.
StatList* TimedStateList(KGAMEDATA* game, Unit* unit, i32 state, i32 expiry, bool restartRegen) {
  // An existing list comes back as it is, with expiry and restartRegen ignored. Callers must
  // therefore set the end frame themselves after this call.
  if (StatList* list = StatsGetListWithState(unit, state)) return list;
  StatList* list = StatsAllocList(game->pMemPool, kTimedList, expiry, unit->eType, unit->dwUnitId, __FILE__, __LINE__);
  if (!list) return nullptr;
  StatsListSetState(list, state);
  UnitSetState(unit, state, 1);
  // Only a newly made list gets here. The old regenerate event is removed before one is added for
  // the next frame, so the unit does not have to wait for the old event's frame and does not end
  // up with two.
  if (restartRegen && unit->eType != UNIT_PLAYER) {
    EventRemoveUnitEventsOfType(game, unit, kEventRegenerate, 0);
    EventAddToUnit(game, unit, kEventRegenerate, game->nFrame + 1, 0, 0);
  }
  // Set before the list is linked, so the unit does not hold a list that lacks its end function.
  StatsListSetRemoveCallback(list, SkillsEndStateDefault);
  StatsListLinkToUnit(unit, list, 1);
  return list;
}

// A class's share of a life or mana potion, in halves: two, three or four.
i32 RestoreHalves(Unit* unit, bool life) {
  // The caller multiplies by the result and divides by 2, so 2 is the plain amount, 3 is one and a
  // half times and 4 is double. Units other than players get double life and plain mana.
  if (unit->eType != UNIT_PLAYER) return life ? 4 : 2;
  switch (unit->dwClassId) {
    case 0: case 3: case 6: return 3;
    case 4: return life ? 4 : 2;
    case 1: case 2: case 5: return life ? 2 : 4;
    default: return 2;
  }
}

// Selects how UsePotion reads the calcs. kHealing and kRestore take them as amounts and stop at
// the first invalid stat; kPercent takes them as percents of the max stat and skips an entry it
// can't use.
enum class PotionKind { kHealing, kRestore, kPercent };

// The potion rows: up to three stats raised at once or, with a "len", as a
// rate over a timed state that a second potion of the state lengthens.
i32 UsePotion(KGAMEDATA* game, Unit* unit, Unit* item, PotionKind kind) {
  const ItemsRecord* row = ITEMSGetItemsRecord(item);
  if (!row) return 0;
  // A length of 0 or less makes the potion instant, and the state column is then not checked at
  // all.
  const i32 duration = ITEMSCalcEvaluate(unit, item, row->nLen);
  const i32 state = row->nState;
  if (duration > 0 && !ValidState(state)) return 0;
  // Read once, before the loop moves the list's end. Read inside the loop, it would count this
  // potion's own duration for the second and third stat.
  const i32 remaining = duration > 0 ? FramesLeft(game, unit, state) : 0;
  const i64 span = i64{remaining} + std::max(duration, 0);
  const i32 stats[3] = {row->nStat1, row->nStat2, row->nStat3};
  const i32 calcs[3] = {row->nCalc1, row->nCalc2, row->nCalc3};
  bool applied = false, lifeTouched = false, expiryEvent = false;
  for (i32 k = 0; k < 3; ++k) {
    const i32 stat = stats[k];
    i64 amount = ITEMSCalcEvaluate(unit, item, calcs[k]);
    const i32 maxStat = ValidStat(stat) ? MaxStatOf(stat) : -1;
    if (kind == PotionKind::kPercent) {
      if (!ValidStat(stat) || maxStat < 0 || amount < 1) continue;
      // The maximum is already a stored stat value, so no shift is applied here: 35 percent of
      // 25600 gives 8960.
      amount = i64{StatsGetUnitStat(unit, maxStat, 0)} * amount / 100;
    } else {
      // The first invalid stat ends the loop, so a stat placed after a gap in the columns is not
      // read.
      if (!ValidStat(stat)) break;
      const bool life = stat == kStatLife || stat == kStatLifeRegen;
      const bool mana = stat == kStatMana || stat == kStatManaRegen;
      // This factor is for the two regeneration stats only. The shift from the stat's own row is
      // still applied on top of it below.
      if (stat == kStatLifeRegen || stat == kStatManaRegen) amount *= 256;
      if (kind == PotionKind::kHealing && (life || mana)) {
        // Multiplying before halving keeps the half share: 45 * 3 / 2 gives 67, while 3 / 2 taken
        // first would be 1 and give just 45.
        amount = amount * RestoreHalves(unit, life) / 2;
        // The more vitality (life) or energy (mana), the likelier a double
        // draught; none never doubles.
        if (const i32 a = StatsGetUnitStat(unit, life ? kStatVitality : kStatEnergy, 0); a > 0) {
          // With 60 vitality the first roll is on 60. If it gives 40, h is 20, and the amount
          // doubles when the roll on 100 comes out below 20. Both rolls draw from the unit's own
          // seed.
          const i64 h = SeedRoll(&unit->tSeed, a) / 2;
          if (i64{SeedRoll(&unit->tSeed, 100)} < h) amount *= 2;
        }
      }
      // Table values: within i32 before the shift, so the shift stays in 64 bits.
      const ItemStatCostRecord* cost = DataTablesGetItemStatCostRecord(stat);
      const i32 shift = cost ? std::min<i32>(cost->nValShift, 24) : 0;
      // An amount of 40 with a shift of 8 becomes 10240. A product with a power of two is used
      // because it is also well defined for a negative amount.
      amount = std::clamp<i64>(amount, INT32_MIN, INT32_MAX) * (i64{1} << shift);
    }
    // Amounts of zero or less are dropped here and the next column is still tried.
    if (amount <= 0) continue;
    i32 value = Clamp32(amount);
    // Life regeneration does not set this, so a potion that gives only a rate sends no life update
    // at the end.
    if (stat == kStatLife) lifeTouched = true;
    // The call's result replaces the amount, and this comes before the limit at the maximum, so
    // that limit works on the player's own share.
    if ((stat == kStatLife || stat == kStatLifeRegen) && unit->eType == UNIT_PLAYER)
      value = SkillsShareHealWithMercenary(game, unit, value);
    if (duration > 0) {
      // In frame 1000, with 60 frames left and a duration of 100, the end is 1160.
      const i32 end = Clamp32(i64{game->nFrame} + span);
      StatList* list = TimedStateList(game, unit, state, end, true);
      if (!list) continue;
      // Needed for a list that existed before, since TimedStateList leaves its end alone.
      StatsListSetExpireFrame(list, end);
      // One event is enough, because all stats of the potion share one list and one end.
      if (!expiryEvent) EventAddToUnit(game, unit, SKILLS_EVENT_TIMED_STATS, end, 0, 0);
      expiryEvent = true;
      // The list holds a rate per frame over the whole span.
      const i64 old = StatsListGetStat(list, stat, 0);
      // What the old rate still had to give is added to the new amount and spread over the joined
      // span. A rate of 10 with 60 frames left plus 1000 over 100 more frames gives (600 + 1000) /
      // 160 = 10. The span is at least 1 here because duration is above 0; the remainder of the
      // division is dropped.
      StatsListSetStat(list, stat, Clamp32((old * remaining + value) / span), 0);
    } else {
      i64 add = value;
      // The gain stops at the room left: at 900 of 1000, a gain of 300 adds 100. A stat already
      // above its maximum has room 0 and is not pulled down. Without a max stat the full gain is
      // added.
      if (maxStat >= 0)
        add = std::min<i64>(add, std::max<i64>(i64{StatsGetUnitStat(unit, maxStat, 0)} - StatsGetUnitStat(unit, stat, 0), 0));
      StatsAddUnitStat(unit, stat, Clamp32(add), 0);
    }
    applied = true;
  }
  if (lifeTouched && unit->eType == UNIT_PLAYER) {
    const i32 f = PlrModesGetLifePercent(unit) & 0xFF;
    const i32 sent = StatsGetUnitStat(unit, kStatLifeSent, 0) & 0xFF;
    // With 50 sent last, a change to 54 stays silent and a change to 55 is sent. Percent potions
    // report whatever the difference.
    if (kind == PotionKind::kPercent || std::abs(f - sent) >= kLifeSentStep) {
      SUnitMsgQueueUpdate(unit, static_cast<u8>(unit->eType), unit->dwUnitId, static_cast<u8>(f));
      // Stored together with the message, so the next comparison measures from what was last sent.
      StatsSetUnitStat(unit, kStatLifeSent, f, 0);
    }
  }
  return applied ? 1 : 0;
}

}  // namespace

i32 ItemUseIdentifyStart(KGAMEDATA*, Unit* unit, Unit* item, Unit*, i32, i32, i32 param) {
  // This mark makes SkillItemRunUseRow skip the start step on the next request for the item.
  ITEMSDataSetFlags(item, ITEM_MODE_FLAG_TARGETING, 1);
  const i32 icon = ITEMSGetSpellIcon(item);
  // An item with a negative icon sends no event, yet the start still succeeds and the mark stays.
  if (icon >= 0)
    if (ClientRecord* client = unit->eType == UNIT_PLAYER ? SUnitGetClient(unit) : nullptr)
      SCmdSendItemEvent(client, item, static_cast<u8>(icon), 0, static_cast<u16>(param));
  return 1;
}

i32 ItemUseIdentify(KGAMEDATA* game, Unit* unit, Unit*, Unit* target, i32, i32, i32) {
  // The target's unit type is tested before its item flags are read below.
  if (unit->eType != UNIT_PLAYER || !target || target->eType != UNIT_ITEM) return 0;
  if (PlrTradeIsInteractingWithPlayer(game, unit, 1)) return 0;
  if (ITEMSDataTestFlags(target, ITEMFLAG_IDENTIFIED) || !SkillItemIsInInventory(unit, target)) return 0;
  ItemModeIdentifyItem(game, unit, target);
  return 1;
}

i32 ItemUseHealingPotion(KGAMEDATA* game, Unit* unit, Unit* item, Unit*, i32, i32, i32) {
  return UsePotion(game, unit, item, PotionKind::kHealing);
}
i32 ItemUseRestorePotion(KGAMEDATA* game, Unit* unit, Unit* item, Unit*, i32, i32, i32) {
  return UsePotion(game, unit, item, PotionKind::kRestore);
}
i32 ItemUsePercentPotion(KGAMEDATA* game, Unit* unit, Unit* item, Unit*, i32, i32, i32) {
  return UsePotion(game, unit, item, PotionKind::kPercent);
}

i32 ItemUseTimedState(KGAMEDATA* game, Unit* unit, Unit* item, Unit*, i32, i32, i32) {
  const ItemsRecord* row = ITEMSGetItemsRecord(item);
  if (!row || !ValidState(row->nState)) return 0;
  const i32 state = row->nState;
  const i32 duration = ITEMSCalcEvaluate(unit, item, row->nLen);
  if (duration < 1) return 0;
  // Comes before FramesLeft is asked, so the time added below is only what this removal leaves of
  // the state.
  SkillsRemoveStateGroup(unit, state, 0);
  const i32 end = Clamp32(i64{game->nFrame} + FramesLeft(game, unit, state) + duration);
  // The 0 is just a stand-by value: the real end is set right after, for a new list and for an old
  // one alike. The regenerate event is left alone.
  StatList* list = TimedStateList(game, unit, state, 0, false);
  if (!list) return 0;
  StatsListSetExpireFrame(list, end);
  EventAddToUnit(game, unit, SKILLS_EVENT_TIMED_STATS, end, 0, 0);
  const i32 stats[3] = {row->nStat1, row->nStat2, row->nStat3};
  const i32 calcs[3] = {row->nCalc1, row->nCalc2, row->nCalc3};
  for (i32 k = 0; k < 3; ++k) {
    // An invalid stat is skipped, so later columns still count, unlike the flat potions in
    // UsePotion.
    if (!ValidStat(stats[k])) continue;
    const i32 value = ITEMSCalcEvaluate(unit, item, calcs[k]);
    if (!value) continue;
    // Set and not added: a second dose lengthens the state but does not stack its stats. Negative
    // values are stored too; only 0 is passed over.
    StatsListSetStat(list, stats[k], value, 0);
    if (stats[k] == kStatStaminaBoost && value >= 1) {
      // A positive boost also refills stamina, to 256 above the maximum, but only when it is below
      // the maximum. The sum is made in i64, so a huge maximum saturates.
      const i32 most = StatsGetUnitStat(unit, kStatMaxStamina, 0);
      if (StatsGetUnitStat(unit, kStatStamina, 0) < most) StatsSetUnitStat(unit, kStatStamina, Clamp32(i64{most} + 256), 0);
    }
  }
  return 1;
}

i32 ItemUseCurePotion(KGAMEDATA* game, Unit* unit, Unit* item, Unit* target, i32 x, i32 y, i32 param) {
  const ItemsRecord* row = ITEMSGetItemsRecord(item);
  if (!row) return 0;
  bool handled = false;
  for (const i32 state : {i32{row->nCstate1}, i32{row->nCstate2}}) {
    if (!ValidState(state)) continue;
    if (StatList* list = StatsGetListWithState(unit, state)) {
      // Unlinked before it is freed, so the unit keeps no pointer to freed memory.
      StatsRemoveListFromUnit(unit, list);
      StatsFreeNonUnitList(list);
    }
    // Cleared even when there was no list. A valid state column counts as handled whether or not
    // the unit had the state, so the use succeeds either way.
    UnitSetState(unit, state, 0);
    handled = true;
  }
  // ItemUseTimedState has to stand on the left: with handled first, the || would skip the timed
  // state after a cure. The conditional applies to the whole || expression.
  return ItemUseTimedState(game, unit, item, target, x, y, param) || handled ? 1 : 0;
}

i32 ItemUseAddStatByIndex(KGAMEDATA*, Unit* unit, Unit* item, Unit*, i32, i32, i32) {
  const i32 stat = ITEMSGetFileIndex(item);
  const i32 value = StatsGetUnitStat(item, kStatFileValue, 0);
  // The item's file index serves directly as the stat number, so an index outside the stat table,
  // or a value of 0, refuses the use.
  if (!ValidStat(stat) || !value) return 0;
  StatsAddUnitStat(unit, stat, value, 0);
  return 1;
}

i32 ItemUseCastAtTarget(KGAMEDATA* game, Unit* unit, Unit* item, Unit*, i32, i32, i32) {
  // The items row must exist, but none of its columns are read; the skill and its level are fixed.
  if (!ITEMSGetItemsRecord(item)) return 0;
  // A unit without a path skips the target lookup and casts at the point instead.
  if (Unit* target = unit->hPath ? SUnitGetTargetUnit(game, unit) : nullptr)
    return SkillsCastItemSkillOnUnit(unit, kItemCastSkill, 1, target, 0);
  i32 x = 0, y = 0;
  SkillsGetTargetPoint(game, unit, &x, &y);
  return SkillsCastItemSkillAt(unit, kItemCastSkill, 1, x, y, 0);
}

i32 ItemUseCastAtPoint(KGAMEDATA*, Unit* unit, Unit* item, Unit*, i32 x, i32 y, i32) {
  if (!ITEMSGetItemsRecord(item)) return 0;
  return SkillsCastItemSkillAt(unit, kItemCastSkill, 1, x, y, 0);
}

i32 SkillItemIsInInventory(Unit* player, Unit* item) {
  return player && player->pInventory && item && INVENTORYIsItemInInventory(player->pInventory, item) ? 1 : 0;
}

void SkillItemCancelUse(Unit* player) { ItemModeCancelItemTargeting(player); }

i32 ItemUseTownPortal(KGAMEDATA* game, Unit* unit, Unit* item, Unit*, i32, i32, i32) {
  if (!game || !unit || unit->eType != UNIT_PLAYER) return 0;
  // Marked before the checks, so a refused portal still counts as the unit's action.
  unit->dwFlags |= SKILLS_UNIT_ACTION_DONE;
  GameRoom* room = UnitGetRoom(unit);
  if (!room) return 0;
  const i32 level = DungeonGetLevelId(room);
  const i32 act = DungeonGetActFromLevelId(level);
  if (DungeonIsTownRoom(room) || level == kLevelWithoutPortals || act < 0 || act > 4) {
    SUnitSetEventId(unit, kEventPortalRefused, unit->dwUnitId);
    return 0;
  }
  const i32 town = DungeonGetTownLevelId(act);
  // The old pair is closed only after the refusals, so a refused use leaves it standing.
  PlayerClosePortal(game, unit);
  Unit* portal = nullptr;
  const i32 made = SkillsCreatePortalObject(game, unit, room, UnitGetX(unit), UnitGetY(unit), town, &portal,
                                            kTownPortalClass, 0);
  SUnitSetEventId(unit, kEventPortalOpened, 0);
  if (made) {
    PlayerSetPortalId(unit, portal ? portal->dwUnitId : 0xFFFFFFFFu);
    if (portal) {
      // The field end leads to the act's town; its twin back to the field.
      if (auto* data = static_cast<ObjectData*>(portal->uTypeData)) data->nObjectCode1 = static_cast<u8>(town);
      ObjectsSetOwnerId(portal, static_cast<i32>(unit->dwUnitId));
      // The other end is reached through the portal's owner link. It may be absent, and then only
      // this end is handled.
      Unit* twin = SUnitGetOwner(game, portal);
      if (twin) ObjectsSetOwnerId(twin, static_cast<i32>(unit->dwUnitId));
      // The trial of its level hears of both ends, the town's first.
      if (twin) A5Q5OnPortalOpened(game, twin);
      A5Q5OnPortalOpened(game, portal);
    }
  }
  // Sent from here because SkillItemRunUseRow does not send it after a successful use.
  TellUseEnded(unit, item);
  return made;
}

i32 ItemUseOpenItemScreen(KGAMEDATA* game, Unit* unit, Unit* item, Unit*, i32, i32, i32) {
  if (!game || !unit || unit->eType != UNIT_PLAYER || !item) return 0;
  ClientRecord* client = SUnitGetClient(unit);
  if (PlayerIsBusy(unit)) {
    // Only the open stash gives way to the item's screen.
    Unit* other = SUnitGetInteractUnit(game, unit);
    if (!other || other->eType != UNIT_OBJECT || other->dwClassId != static_cast<u32>(STASH_OBJECT_CLASS)) return 0;
    // The stash is fully left, with target cleared, items refreshed and client told, before the
    // item becomes the new interaction target.
    SUnitClearInteractTarget(unit);
    ItemModeRefreshItems(game, unit, 0);
    if (client) SCmdSendTradeAction(client, kTradeCodeScreenClosed);
  }
  SUnitSetInteractTarget(unit, UNIT_ITEM, item->dwUnitId);
  if (client) SCmdSendTradeAction(client, kTradeCodeItemScreen);
  ItemModeRefreshItems(game, unit, 0);
  // Never "used": the caller ends the use while the screen stays open.
  return 0;
}

// Indexed by the row number, so the order is fixed. Rows 12 to 30 have no initialiser and hold two
// null functions; SkillItemRunUseRow refuses them at its pfnUse test.
constexpr ItemUseRow ItemUseTable[ITEM_USE_ROWS] = {
    {nullptr, nullptr},             // 0
    {ItemUseIdentifyStart, ItemUseIdentify},  // 1 identify an item chosen with the cursor
    {nullptr, ItemUseTownPortal},             // 2
    {nullptr, ItemUseHealingPotion},          // 3 flat, class-scaled, may double
    {nullptr, ItemUseRestorePotion},          // 4 flat
    {nullptr, ItemUsePercentPotion},          // 5 a percent of each maximum
    {nullptr, ItemUseCurePotion},             // 6 two states ended, then row 9
    {nullptr, ItemUseOpenItemScreen},         // 7 the item's own screen
    {nullptr, ItemUseAddStatByIndex},         // 8 the item's value to a stat
    {nullptr, ItemUseTimedState},             // 9 a timed state of up to three stats
    {nullptr, ItemUseCastAtTarget},           // 10 skill 47 at the path's target
    {nullptr, ItemUseCastAtPoint},            // 11 skill 47 at the point
};

i32 SkillItemGetUseRow(Unit* item, i32* param) {
  // Preset, so that each return below that does not set a books value leaves -1.
  if (param) *param = -1;
  if (!item || item->eType != UNIT_ITEM) return 0;
  const i32 type = ITEMSGetType(item);
  // A tome or scroll without a books row, or whose books row names no use row, falls through to
  // its items row with param still -1.
  if (type == kTypeTome || type == kTypeScroll)
    if (const BooksRecord* book = DataTablesGetBooksRecord(ITEMSGetSuffix(item, 0)); book && book->nPSpell > 0) {
      if (param) *param = book->nBookSkill;
      return book->nPSpell;
    }
  const ItemsRecord* row = ITEMSGetItemsRecord(item);
  return row ? row->nPSpell : 0;
}

i32 SkillItemRunUseRow(KGAMEDATA* game, Unit* unit, Unit* item, Unit* target, i32 x, i32 y) {
  if (!game || !unit || (unit->eType != UNIT_PLAYER && unit->eType != UNIT_MONSTER)) return 0;
  if (!item || item->eType != UNIT_ITEM) return 0;
  i32 param = -1;
  const i32 row = SkillItemGetUseRow(item, &param);
  // Row 0 means the item has no use; the upper bound guards the table index.
  if (row < 1 || row >= ITEM_USE_ROWS) return 0;
  const ItemUseRow& use = ItemUseTable[row];
  // A row with a start step (a cursor to choose the target with) is used by
  // a second request, which finds the item marked.
  if (use.pfnStart && !ITEMSDataTestFlags(item, ITEM_MODE_FLAG_TARGETING)) {
    // The target is passed as null, since it is still to be chosen. A successful start leaves its
    // mark for the second request; a failed one is cancelled here.
    if (!use.pfnStart(game, unit, item, nullptr, x, y, param)) {
      SkillItemCancelUse(unit);
      TellUseEnded(unit, item);
    }
    return 0;
  }
  if (!use.pfnUse) return 0;
  // Set for rows without a start step as well. Success clears it below, failure clears it through
  // SkillItemCancelUse.
  ITEMSDataSetFlags(item, ITEM_MODE_FLAG_TARGETING, 1);
  if (use.pfnUse(game, unit, item, target, x, y, param)) {
    // Done: a tome that stays must not skip its start step next time.
    ITEMSDataSetFlags(item, ITEM_MODE_FLAG_TARGETING, 0);
    return 1;
  }
  // ItemUseOpenItemScreen ends here too, because it returns 0 even when the screen opens.
  SkillItemCancelUse(unit);
  TellUseEnded(unit, item);
  return 0;
}

BOOL SkillItemUseItem(KGAMEDATA* game, Unit* unit, Unit* item, Unit* target, i32 x, i32 y) {
  return SkillItemRunUseRow(game, unit, item, target, x, y) ? 1 : 0;
}

i32 SrvDoUseBookOrScroll(KGAMEDATA* game, Unit* unit, i32 skillId, i32) {
  if (!game || !unit || !unit->pInventory) return 0;
  for (Unit* it = INVENTORYGetFirstItem(unit->pInventory); it; it = INVENTORYGetNextItem(it)) {
    const i32 type = ITEMSGetType(it);
    if (type != kTypeTome && type != kTypeScroll) continue;
    const BooksRecord* book = DataTablesGetBooksRecord(ITEMSGetSuffix(it, 0) & 0xFFFF);
    if (!book) continue;
    const bool fits = type == kTypeTome ? book->nBookSkill == skillId && StatsGetUnitStat(it, kStatQuantity, 0) > 0
                                        : book->nScrollSkill == skillId;
    if (!fits) continue;
    BOOL out = 0;
    // The item's mode decides the call. A fitting item in another mode ends the search with 0;
    // later items are not tried.
    if (it->dwMode == ITEM_MODE_STORED)
      ItemModeUseStoredItem(game, unit, it->dwUnitId, INVENTORYItemStaticX(it), INVENTORYItemStaticY(it), &out);
    else if (it->dwMode == ITEM_MODE_BELT)
      ItemModeUseBeltItem(game, unit, it->dwUnitId, INVENTORYItemStaticX(it), INVENTORYItemStaticY(it), &out, 0);
    else
      return 0;
    return 1;
  }
  return 0;
}

void SkillsCancelItemCursor(KGAMEDATA* game, Unit* player, Unit* item) {
  if (!game || !player) return;
  // The request names any item id: only one of her own is changed.
  if (item && !SkillItemIsInInventory(player, item)) {
    LogPrintf("Player %u ended an item cursor on item %u she does not hold: refused", player->dwUnitId,
              item->dwUnitId);
    return;
  }
  // Comes after the ownership test, so a refused request leaves the player unchanged.
  player->dwFlagsEx &= ~kFlagExItemCursor;
  if (item && item->eType == UNIT_ITEM) {
    // The id is copied first because the item may be gone after the call. Looking it up by id
    // avoids touching the old pointer.
    const u32 id = item->dwUnitId;
    ItemModeTransmogrify(game, player, item);
    if (!SUnitFindUnit(game, UNIT_ITEM, id)) SUnitSetEventId(player, kEventTransmogrified, 0);
  }
  if (ClientRecord* client = player->eType == UNIT_PLAYER ? SUnitGetClient(player) : nullptr)
    SCmdSendItemEvent(client, nullptr, 0, 1, 0xFFFF);
}

namespace {

// Gate shared by start and stop: null for a skill without a row, without the aura flag or without
// a valid aura state. Both functions then do nothing.
const SkillsRecord* ItemAuraRow(i32 skillId) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  if (!row || !((row->abFlags[SKILL_FLAG_AURA / 8] >> (SKILL_FLAG_AURA % 8)) & 1)) return nullptr;
  return ValidState(row->nAurastate) ? row : nullptr;
}

}  // namespace

void SkillsStartItemAura(KGAMEDATA* game, Unit* unit, u32 key, i32 skillId, i32 level) {
  const SkillsRecord* row = ItemAuraRow(skillId);
  if (!game || !unit || !row) return;
  // Removing the event with the same key first keeps a repeated start from leaving two pulses.
  // Events under other keys stay.
  EventRemoveUnitEventsOfType(game, unit, SKILLS_EVENT_ITEM_AURA, key);
  EventAddToUnit(game, unit, SKILLS_EVENT_ITEM_AURA, SkillsGetNextPulseFrame(game, unit, row, skillId, level), key,
                 static_cast<u32>(skillId));
  if ((row->abFlags[kSkillFlagImmediate / 8] >> (kSkillFlagImmediate % 8)) & 1)
    SkillsDoSkill(game, unit, skillId, level, 1, 1, 0);
}

void SkillsStopItemAura(KGAMEDATA* game, Unit* unit, u32 key, i32 skillId) {
  const SkillsRecord* row = ItemAuraRow(skillId);
  if (!game || !unit || !row) return;
  UnitSetState(unit, row->nAurastate, 0);
  // The list is looked up and unlinked before it is freed, so the unit is not left pointing at it.
  if (StatList* list = StatsGetListWithState(unit, row->nAurastate)) {
    StatsRemoveListFromUnit(unit, list);
    StatsFreeNonUnitList(list);
  }
  EventRemoveUnitEventsOfType(game, unit, SKILLS_EVENT_ITEM_AURA, key);
}
