// Event hooks on units and the rows the item properties name, and the game's
// target lists.
#include <gtest/gtest.h>

#include <vector>

#include "Corbel/Src/ExcelIndex.h"
#include "DamageKit.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqGame/Ai/AiGeneral.h"
#include "VqGame/MONSTER/Monster.h"
#include "SkillScript.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/Targets.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitDmg.h"
#include "VqGame/UNIT/SUnitEvent.h"

namespace {

using HookKit = srvtest::SessionKit<vqsrv::SkillSession>;
using UnitEventHooks = HookKit;
using TargetLists = HookKit;

// Not tied to one item property: the tests set this stat on the hook's carrier and pass it to the
// rows through kArg.
constexpr i32 kHookStat = 200;  // any stat can carry a hook's value
// A row's argument packs the stat into the high 16 bits and the layer into the low 16, so this is
// stat 200, layer 0. The item stat test below builds its key the same way.
constexpr i32 kArg = kHookStat << 16;

// The callbacks are plain functions and can't capture, so they report through this shared record.
// A test must reset g_seen before it counts runs, or it sees those of the part before.
struct Seen {
  i32 runs = 0;
  bool markedWhileRunning = false;
  EventHook* self = nullptr;
};
Seen g_seen;

// 7 is told apart from the 1 and 3 of the other callbacks, so a trigger's result shows whose
// answer came back.
i32 Count(KGAMEDATA*, i32, Unit*, Unit*, DamageRecord*, i32, i32) {
  ++g_seen.runs;
  return 7;
}
i32 RemoveSelf(KGAMEDATA* game, i32, Unit* unit, Unit*, DamageRecord*, i32, i32) {
  ++g_seen.runs;
  // The keys 2 and 99 must match those the test registers this callback under. The walk still
  // stands on this hook, so the removal may only mark it, and the lookup after it checks for that
  // mark.
  SUnitEventRemoveHooks(game, unit, 2, 99);
  g_seen.markedWhileRunning = SUnitEventFindHook(game, unit, 2, 99, 0) != nullptr &&
                              (SUnitEventFindHook(game, unit, 2, 99, 0)->wFlags & UNIT_EVENT_REMOVE_ASKED);
  return 1;
}
i32 AddAnother(KGAMEDATA* game, i32 kind, Unit* unit, Unit*, DamageRecord*, i32, i32) {
  ++g_seen.runs;
  // Same kind as the running walk but another key, 5 against its own 4. Every run adds one more
  // Count hook, so the run counts in the test depend on the number of triggers.
  SUnitEventAddHook(game, unit, kind, 0, 0, Count, 2, 5);
  return 3;
}

// Counts the whole chain whatever the kind, hooks marked for removal included.
i32 Hooks(Unit* u) {
  i32 n = 0;
  for (EventHook* h = u->ptEventHooks; h; h = h->pNext) ++n;
  return n;
}

TEST_F(UnitEventHooks, OneShotsRunOnceAndARemovalAskedWhileRunningWaits) {
  Unit* p = Player("P");
  g_seen = {};
  SUnitEventAddHook(Game(), p, 3, 0, 0, Count, UNIT_EVENT_KEY_ONCE, 0);
  SUnitEventAddHook(Game(), p, 4, 0, 0, Count, 2, 1);
  EXPECT_EQ(SUnitEventTrigger(Game(), 3, p, nullptr, nullptr), 7);
  // 0 is the answer when no hook of the kind is left. The kind 4 hook is still linked here but
  // must not run.
  EXPECT_EQ(SUnitEventTrigger(Game(), 3, p, nullptr, nullptr), 0) << "the one-shot is gone";
  EXPECT_EQ(g_seen.runs, 1);
  EXPECT_EQ(Hooks(p), 1) << "the hook of another kind stays";

  g_seen = {};
  SUnitEventAddHook(Game(), p, 1, 0, 0, RemoveSelf, 2, 99);
  EXPECT_EQ(SUnitEventTrigger(Game(), 1, p, nullptr, nullptr), 1);
  EXPECT_TRUE(g_seen.markedWhileRunning) << "kept, marked, until its callback returned";
  EXPECT_EQ(SUnitEventFindHook(Game(), p, 2, 99, 0), nullptr);

  // A hook added by a callback goes to the head and waits for the next walk.
  g_seen = {};
  SUnitEventAddHook(Game(), p, 6, 0, 0, AddAnother, 2, 4);
  EXPECT_EQ(SUnitEventTrigger(Game(), 6, p, nullptr, nullptr), 3);
  EXPECT_EQ(g_seen.runs, 1);
  // Count at the head answers 7 and AddAnother behind it answers 3, so the trigger returns the
  // result of the last hook it ran. Runs go from 1 to 3, as the hook added during this walk waits
  // again.
  EXPECT_EQ(SUnitEventTrigger(Game(), 6, p, nullptr, nullptr), 3) << "the new one at the head ran first";
  EXPECT_EQ(g_seen.runs, 3);
  EXPECT_EQ(SUnitEventTrigger(Game(), 6, nullptr, nullptr, nullptr), 0);

  EXPECT_EQ(SkillsRegisterEventHook(Game(), p, 1, 0, 0, 50, 2, 1), nullptr) << "past the table";
  EXPECT_EQ(SkillsRegisterEventHook(Game(), p, 1, 0, 0, -1, 2, 1), nullptr);
  EXPECT_EQ(SkillsRegisterEventHook(Game(), p, 1, 0, 0, 32, 2, 1), nullptr) << "an empty row";
  // Row 6 is filled and all else is as in the calls above, so their nulls come from the row number
  // alone.
  EXPECT_NE(SkillsRegisterEventHook(Game(), p, 1, 0, 0, 6, 2, 1), nullptr);
  // Removal goes by the two keys and names no kind. The kind 4 hook from the start of the test
  // carries the same 2 and 1.
  SUnitEventRemoveHooks(Game(), p, 2, 1);
  EXPECT_EQ(SUnitEventFindHook(Game(), p, 2, 1, 0), nullptr);
}

TEST_F(UnitEventHooks, EveryItemRowDoesNothingForAZeroValue) {
  Unit* p = Player("P");
  Unit* m = Monster("M");
  Set(p, kHookStat, 0);
  DamageRecord record{};
  // The record is a rolled hit with real damage, so that the zero stat value is the one reason
  // left for a row to do nothing.
  record.wResultFlags = DMG_RESULT_HIT | DMG_RESULT_GETHIT;
  record.dwHitFlags = DMG_HIT_ROLLED;
  record.nDam = 10 << 8;
  const i32 life = Stat(m, STATS_HITPOINTS);
  for (i32 row = 6; row <= 31; ++row) {
    // Leaves out rows 22 to 27, row 29 and rows without a function.
    if ((row > 21 && row < 28) || row == 29 || !SrvEventFuncTable[row]) continue;
    // Each row gets its own copy, since it may write to the record and so change what the next row
    // sees.
    DamageRecord r = record;
    EXPECT_EQ(SrvEventFuncTable[row](Game(), 5, p, m, &r, kArg, 0), 0) << "row " << row;
  }
  EXPECT_EQ(Stat(m, STATS_HITPOINTS), life);
  EXPECT_EQ(Hooks(m), 0);
}

TEST_F(UnitEventHooks, ReturnedDamageRunsNoHooksOfItsOwn) {
  Unit* p = Player("P");
  Unit* m = Monster("M");
  // Enough life to take every row's return without dying on the first.
  StatsSetUnitStat(m, STATS_MAXHP, 1000 << 8, 0);
  StatsSetUnitStat(m, STATS_HITPOINTS, 1000 << 8, 0);
  Set(p, kHookStat, 4);
  for (i32 kind : {1, 2, 5, 6, 9, 10}) {
    // Both units carry counting hooks for these kinds, so an event triggered by the returned
    // damage on either side would show in g_seen.runs.
    SUnitEventAddHook(Game(), m, kind, 0, 0, Count, 2, 1);
    SUnitEventAddHook(Game(), p, kind, 0, 0, Count, 2, 1);
  }
  g_seen = {};
  const i32 life = Stat(m, STATS_HITPOINTS);
  // The record is null here: these rows take their amount from the carrier's stat and must work
  // without one.
  for (i32 row : {6, 10, 11, 12}) EXPECT_EQ(SrvEventFuncTable[row](Game(), 1, p, m, nullptr, kArg, 0), 1) << row;
  EXPECT_LT(Stat(m, STATS_HITPOINTS), life);
  EXPECT_EQ(g_seen.runs, 0);
  // Nothing to return to a unit that cannot be attacked.
  m->dwFlags &= ~0x4u;
  // The stat still holds 4, so the 0 comes from the cleared flag alone.
  EXPECT_EQ(SrvEventReturnDamage(Game(), 1, p, m, nullptr, kArg, 0), 0);
}

TEST_F(UnitEventHooks, VitalRowsStopAtTheMaximumAndLifeCutsCanSpareALife) {
  Unit* p = Player("P");
  Unit* m = Monster("M");
  Set(p, kHookStat, 100);  // every roll of 100 succeeds
  DamageRecord record{};
  record.nDam = 8 << 8;
  Set(p, STATS_MANA, Stat(p, STATS_MAXMANA));
  EXPECT_EQ(SrvEventManaFromDamage(Game(), 1, p, m, &record, kArg, 0), 0) << "full mana";
  EXPECT_EQ(SrvEventRestoreMana(Game(), 1, p, m, nullptr, kArg, 0), 0);
  // Emptied first, so there is room to restore and the same call now answers 1.
  Set(p, STATS_MANA, 0);
  EXPECT_EQ(SrvEventRestoreMana(Game(), 1, p, m, nullptr, kArg, 0), 1);
  // Mana is kept in 256ths: a value of 100 adds 25600, cut to the maximum if that is lower.
  EXPECT_EQ(Stat(p, STATS_MANA), std::min(100 << 8, Stat(p, STATS_MAXMANA)));

  Set(m, 36, 100);
  const i32 life = Stat(m, STATS_HITPOINTS);
  // The answer is 1 even though no life is lost, so the result alone does not tell whether the cut
  // took anything.
  EXPECT_EQ(SrvEventTakeLifeFraction(Game(), 1, p, m, nullptr, kArg, 0), 1);
  EXPECT_EQ(Stat(m, STATS_HITPOINTS), life) << "a cut of 100 takes nothing";
  Set(m, 36, 0);
  SrvEventTakeLifeFraction(Game(), 1, p, m, nullptr, kArg, 0);
  // The quarter is rounded down before it is taken off: a life of 1001 would lose 250 and keep
  // 751.
  EXPECT_EQ(Stat(m, STATS_HITPOINTS), life - life / 4) << "a plain monster loses a quarter";
}

TEST_F(UnitEventHooks, AnItemStatRegistersItsHookOnceAndItsZeroRemovesIt) {
  Unit* p = Player("P");
  Unit* m = Monster("M");
  const i32 stat = ExcelIndexGetIndexFromStr(sgtDataTables.pItemStatCostIndex, "item_returndamage", 0);
  ASSERT_GT(stat, 0);
  const u32 key = static_cast<u32>(stat) << 16 | 3;
  // The stat must be set on the unit at the key's layer, 3, because the hook stores the key and
  // not the value 5.
  StatsSetUnitStat(p, stat, 5, 3);
  for (int i = 0; i < 2; ++i) SUnitEventOnItemStat(Game(), p, key, 5);
  ASSERT_EQ(Hooks(p), 1) << "one hook for the stat and layer";
  const EventHook* h = p->ptEventHooks;
  EXPECT_EQ(h->nKind, UNIT_EVENT_STRUCK);
  EXPECT_EQ(h->nKey1, UNIT_EVENT_KEY_ITEM_STAT);
  EXPECT_EQ(h->nKey2, static_cast<i32>(key));
  EXPECT_EQ(h->nArg1, static_cast<i32>(key));
  // Struck, the carrier returns its value as damage.
  const i32 life = Stat(m, STATS_HITPOINTS);
  DamageRecord record{};
  record.wResultFlags = DMG_RESULT_HIT;
  EXPECT_EQ(SUnitEventTrigger(Game(), UNIT_EVENT_STRUCK, p, m, &record), 1);
  EXPECT_LT(Stat(m, STATS_HITPOINTS), life);
  SUnitEventOnItemStat(Game(), p, key, 0);
  EXPECT_EQ(Hooks(p), 0);
}

TEST(UnitEventBands, TheBandedAmountGrowsBandByBand) {
  const i32 bands[5] = {9, 18, 27, 36, 45};
  // Levels 2 to 15 add 9 each, 16 to 30 add 18, 31 to 45 add 27, 46 to 60 add 36 and later ones
  // 45. Level 16 gives 14 * 9 + 18 = 144, and level 31 gives 126 + 15 * 18 + 27 = 423. The cases
  // sit at the edges of the bands.
  const struct {
    i32 level, want;
  } cases[] = {{1, 0}, {2, 9}, {15, 126}, {16, 144}, {30, 396}, {31, 423}, {46, 837}, {61, 1386}};
  for (const auto& c : cases) EXPECT_EQ(SUnitEventBandedAmount(c.level, bands), c.want) << c.level;
}

// ---- target lists ----

std::vector<Unit*> Members(KGAMEDATA* game, i32 list) {
  std::vector<Unit*> out;
  // Keeps the list's own order, head first, which the tests compare; a list without nodes gives an
  // empty vector.
  for (TargetListNode* n = TargetsGetList(game, list); n; n = n->pNext) out.push_back(n->pUnit);
  return out;
}

TEST_F(TargetLists, PlayersHeadTheirListsAndPetsFollow) {
  Unit* p = Player("P");
  Unit* q = Player("Q");
  ASSERT_LT(p->dwTargetList, 8u);
  ASSERT_LT(q->dwTargetList, 8u);
  EXPECT_NE(p->dwTargetList, q->dwTargetList);
  const i32 list = static_cast<i32>(p->dwTargetList);
  Unit* a = Monster("A");
  Unit* b = Monster("B");
  TargetsAddUnitToList(Game(), a, 0, list);
  TargetsAddUnitToList(Game(), b, 0, list);
  EXPECT_EQ(Members(Game(), list), (std::vector<Unit*>{p, b, a})) << "right behind the head";
  TargetsAddUnitToList(Game(), a, 0, static_cast<i32>(q->dwTargetList));
  EXPECT_EQ(a->dwTargetList, static_cast<u32>(list)) << "a unit in a list joins no other";

  TargetsRemoveUnit(Game(), p);
  EXPECT_EQ(Members(Game(), list).front(), p) << "the head is never taken out this way";
  EXPECT_EQ(p->dwTargetList, SUNIT_NO_TARGET_LIST);
  // The removal wiped p's list number but left the list standing with p at its head. The number is
  // put back by hand so that the free below, which is given only the unit, can find the list.
  p->dwTargetList = static_cast<u32>(list);

  // A monster that goes leaves its list.
  SUnitRemove(Game(), b);
  EXPECT_EQ(Members(Game(), list), (std::vector<Unit*>{p, a}));
  TargetsFreeList(Game(), p);
  EXPECT_TRUE(Members(Game(), list).empty());
  // Freeing the list also clears the number of the pets in it, so they can join another.
  EXPECT_EQ(a->dwTargetList, SUNIT_NO_TARGET_LIST);
  TargetsStartPlayerList(Game(), p, 0);
  // q still holds its own list, so the number p gave up is the one handed out again.
  EXPECT_EQ(p->dwTargetList, static_cast<u32>(list)) << "the first free list";
}

TEST_F(TargetLists, MonsterListsTakeOnlyMonstersAndPlayersAtTheHead) {
  Unit* m = Monster("M");
  Unit* n = Monster("N");
  const struct {
    // The accepted list comes last: once m is in list 8 it would count as taken in every later
    // case.
    i32 list;
    bool taken;
  } cases[] = {{7, false}, {10, false}, {-1, false}, {8, true}};
  for (const auto& c : cases) {
    TargetsAddUnit(Game(), m, 0, c.list);
    EXPECT_EQ(m->dwTargetList != SUNIT_NO_TARGET_LIST, c.taken) << c.list;
  }
  TargetsAddUnit(Game(), n, 0, 8);
  // A new monster goes in at the very front, unlike in a player's list, where it goes behind the
  // head.
  EXPECT_EQ(Members(Game(), 8), (std::vector<Unit*>{n, m}));
  TargetsRemoveUnit(Game(), n);
  // The head can be taken out here, and m moves up into its place.
  EXPECT_EQ(Members(Game(), 8), (std::vector<Unit*>{m}));
  TargetsAddUnitToList(Game(), n, 0, 5);
  EXPECT_EQ(n->dwTargetList, SUNIT_NO_TARGET_LIST) << "list 5 has no head";
}

// ---- a corpse that rises for a player ----

TEST_F(UnitEventHooks, ACorpseRisesAsThePlayersAndPlaysItsSequenceWhereItsClassRisesSo) {
  constexpr i32 kClass = 0;
  constexpr u32 kSequence = 14;
  auto* look = const_cast<MonStats2Record*>(DataTablesGetMonStats2Record(kClass));
  ASSERT_NE(look, nullptr);
  const u8 kept = look->nResurrectMode;
  // Spawn collision 3 lets every square take the risen.
  struct PutBack {
    MonStats2Record* row;
    MonStats2Record kept;
    // Runs even when an ASSERT leaves the test early. The row belongs to the shared tables, so a
    // change left in it would reach later tests.
    ~PutBack() { *row = kept; }
  } putBack{look, *look};
  look->nSpawnCol = 3;
  const struct {
    const char* name;
    // riseMode is written into the class row; mode is what the risen must be in right after the
    // event. The class's own value leads to neutral, while 14 is itself the mode played.
    u8 riseMode;
    u32 mode;
  } cases[] = {{"its own rising", kept, MONMODE_NEUTRAL}, {"a sequence", kSequence, kSequence}};
  for (const auto& c : cases) {
    Open({});
    look->nResurrectMode = c.riseMode;
    Unit* p = Player("P");
    Unit* corpse = Monster("M", kClass);
    Lines({"mode M 12"});
    ASSERT_TRUE(MonsterCorpseCanBeTargeted(corpse, 0)) << c.name;
    // Read before the event, to look for the risen in the list the player already heads.
    const u32 list = p->dwTargetList;
    // This row takes plain numbers, not a packed stat: the class to raise, then the unit id of the
    // player who will own it.
    ASSERT_EQ(SrvEventSpawnFromCorpse(Game(), 13, corpse, nullptr, nullptr, kClass, static_cast<i32>(p->dwUnitId)), 1)
        << c.name;
    const std::vector<Unit*> members = Members(Game(), static_cast<i32>(list));
    ASSERT_EQ(members.size(), 2u) << c.name;
    // The player heads the list at index 0, and a pet is put right behind, at index 1.
    Unit* risen = members[1];
    EXPECT_NE(risen, corpse);
    u32 ownerId = 0, ownerType = 0;
    AiGeneralGetOwnerRef(risen, &ownerId, &ownerType);
    EXPECT_EQ(ownerId, p->dwUnitId) << c.name;
    EXPECT_EQ(ownerType, static_cast<u32>(UNIT_PLAYER)) << c.name;
    EXPECT_NE(AiGeneralGetControl(risen), nullptr) << c.name;
    EXPECT_EQ(UnitGetMode(risen), c.mode) << c.name;
    if (c.mode == kSequence) {
      ASSERT_NE(risen->hPath, nullptr);
      EXPECT_EQ(PathGetStepLimit(static_cast<UnitPath*>(risen->hPath)), 1) << "one step toward the corpse";
      // Without the rising skill the sequence plays out all the same.
      Lines({"frames 200"});
      EXPECT_NE(UnitGetMode(risen), kSequence);
    }
    EXPECT_TRUE(UnitHasState(corpse, 173)) << c.name << ": the corpse is used";
    EXPECT_EQ(SrvEventSpawnFromCorpse(Game(), 13, corpse, nullptr, nullptr, kClass, 0), 0) << "no such player";
  }
}

}  // namespace
