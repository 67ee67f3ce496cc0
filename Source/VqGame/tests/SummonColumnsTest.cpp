// What a new pet gets from its skill and its owner: the life bonus, its
// level with the monster-level defence and to-hit, the passive, aura and
// skill columns, the owner's resistances and its equipment rows.
#include "MissileKit.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/MonTypes.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqGame/PLAYER/Pets.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/SKILLS/SkillNec.h"
#include "VqGame/SKILLS/Skills.h"

namespace {

using namespace missiletest;

using SummonColumns = MissileKit;

// Applies a skill's summon columns to a kit monster owned by a kit player and compares the
// monster's stats, states, skills and items with values worked out by hand. The loaded tables are
// shared, so a test first silences the skill row, switches on the columns it reads, and has the
// row restored when the helper goes out of scope. Formula columns are set to a formula that reads
// one of the row's parameters, so writing that parameter afterwards sets the formula's result. The
// last test runs the whole summon and follows the owner's pet list.
constexpr i32 kSkill = 180;  // any kit skill row; the tests set the columns they read
constexpr i32 kStatLife = 6, kStatMaxLife = 7, kStatLevel = 12, kStatToHit = 19, kStatDefense = 31;

// Every summon column of kSkill off; the tests switch on what they read.
struct QuietSkill {
  // Points at the live table row. It must stay declared before the copy below, because members are
  // initialised in the order they are declared.
  SkillsRecord* skill = DataTablesGetSkillsRecord(kSkill);
  SkillsRecord saved = *skill;
  QuietSkill() {
    // Stat, state, event, formula and skill columns are off at -1, while the two columns at the
    // end are off at 0.
    skill->nPassivestat1 = skill->nPassivestat2 = skill->nPassivestat3 = skill->nPassivestat4 =
        skill->nPassivestat5 = -1;
    skill->nAurastat1 = skill->nAurastat2 = skill->nAurastat3 = skill->nAurastat4 = skill->nAurastat5 =
        skill->nAurastat6 = -1;
    skill->nAurastate = -1;
    skill->nAuraevent1 = -1;
    skill->nCalc1 = -1;
    skill->nSumskill1 = skill->nSumskill2 = skill->nSumskill3 = skill->nSumskill4 = skill->nSumskill5 = -1;
    skill->nSumumod = 0;
    skill->nSumoverlay = 0;
  }
  // Puts the whole row back, so a test may change any column without listing it.
  ~QuietSkill() { *skill = saved; }
};

// The class's equipment rows, rewritten for the test to one place each.
struct EquipRows {
  MonEquipRecord* rows = nullptr;
  std::vector<MonEquipRecord> saved;
  explicit EquipRows(i32 classId) {
    const i32 first = DataTablesGetMonFirstEquip(classId);
    // A class without rows leaves the pointer null and the copy empty, and then None and the
    // destructor loop over nothing.
    if (first < 0) return;
    rows = sgptDataTables->ptMonEquip + first;
    // A class's rows stand next to each other, so the copy ends at the first row of another class
    // or at the end of the table.
    for (i32 r = first; r < sgptDataTables->nNumMonEquip && sgptDataTables->ptMonEquip[r].wMonster == classId; ++r)
      saved.push_back(sgptDataTables->ptMonEquip[r]);
  }
  ~EquipRows() {
    for (size_t i = 0; i < saved.size(); ++i) rows[i] = saved[i];
  }
  // No place at all: the pet stays as the test made it.
  void None() {
    for (size_t i = 0; i < saved.size(); ++i) rows[i].nLoc[0] = rows[i].nLoc[1] = rows[i].nLoc[2] = 0;
  }
  // Sets up row i with one item at one place and switches the other two places off. The index is
  // not checked here, so a caller must first know that the class has that many rows.
  void One(size_t i, i16 level, u8 onInit, const char* code, u8 loc) {
    MonEquipRecord& e = rows[i];
    e.nLevel = level;
    e.nOnInit = onInit;
    e.dwItem[0] = DataTablesMakeCode(code);
    e.nLoc[0] = loc;
    e.nLoc[1] = e.nLoc[2] = 0;
    e.nMod[0] = 0;
  }
};

TEST_F(SummonColumns, TheLifeBonusGrowsMostAndPresentLifeByItsPercentInThreeOrders) {
  Lines({"new P player 0", "new M monster 0"});
  Unit* p = U("P");
  Unit* m = U("M");
  QuietSkill q;
  EquipRows bare(static_cast<i32>(m->dwClassId));
  // No equipment is handed out, so the life changes come from the bonus alone.
  bare.None();
  // The formula reads nParam1 when it is evaluated, so each case sets the percent by writing that
  // parameter.
  q.skill->nCalc1 = ParamReading(p, kSkill, &q.skill->nParam1);
  const struct {
    i32 most, percent, want;
  } cases[] = {
      {256000, 50, 384000},
      {256000, -50, 128000},
      // Above 0x10000 percent the percent is divided first.
      {256000, 0x20000, 256000 + 1310 * 256000},
      // Above 0x100000 life the life is divided first: 1048577 / 100 * 33, not 1048577 * 33 / 100.
      {0x100001, 33, 0x100001 + 10485 * 33},
      {256000, 0, 0},
  };
  // In the plain order 256000 * 50 / 100 adds 128000. The product 256000 * 0x20000 would not fit
  // 32 bits, so 131072 / 100 = 1310 is taken first. For 1048577 life and 33 percent, dividing the
  // life first adds 346005, where multiplying first would add 346030, so the row tells the two
  // orders apart.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.percent);
    // What the pet wears adds to its maximum on top of what is set.
    Set(m, kStatMaxLife, 0);
    const i32 worn = Stat(m, kStatMaxLife);
    Set(m, kStatMaxLife, c.most - worn);
    // Present life starts at half, so a pet that merely grew by the same percent would be caught:
    // 128000 would become 192000, not the 384000 expected.
    Set(m, kStatLife, c.most / 2);
    q.skill->nParam1 = c.percent;
    const i32 before = Stat(m, kStatMaxLife);
    EXPECT_EQ(SkillsApplySummonColumns(Game(), p, m, kSkill, 1, 1), 1);
    if (c.percent == 0) {
      EXPECT_EQ(Stat(m, kStatMaxLife), before) << "no bonus leaves the maximum alone";
      continue;
    }
    EXPECT_EQ(Stat(m, kStatMaxLife) - worn, c.want);
    EXPECT_EQ(StatsGetUnitBaseStat(m, kStatLife, 0), c.want) << "a grown pet stands at its full life";
  }
  EXPECT_EQ(SkillsApplySummonColumns(Game(), p, m, 0, 1, 1), 0) << "skill 0 does nothing";
}

TEST_F(SummonColumns, APetsLevelIsThreeQuartersOfItsOwnersPlusTheSkillLevelWithinTheOwners) {
  Lines({"new P player 0", "new M monster 0"});
  Unit* p = U("P");
  Unit* m = U("M");
  const struct {
    i32 ownerLevel, level, skillLevel;
    // The expected return value as well: 0 means that the call changed nothing.
    BOOL set;
    i32 want;
  } cases[] = {
      {20, 0, 3, 1, 18},   // 15 + 3
      {20, 0, 9, 1, 20},   // 15 + 9 is past the owner
      {7, 0, 1, 1, 6},     // 7 * 3 / 4 = 5, + 1
      {1, 0, 0, 1, 1},     // at least 1
      {0, 0, 5, 0, -1},    // an owner of level 0 leaves the pet as it was
      {20, 4, 99, 1, 4},   // a level given is used as it stands
  };
  const MonLvlRecord* lvl = sgptDataTables->ptMonLvl;
  ASSERT_NE(lvl, nullptr);
  // Picks the column set the game reads: index 1 if either the game type or the ladder flag is
  // set, otherwise 0. The || binds before the ?, so both flags are tested.
  const i32 d = Game()->bDifficulty, l = Game()->bGameType || Game()->bLadder ? 1 : 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ownerLevel << "/" << c.level << "/" << c.skillLevel);
    Set(p, kStatLevel, c.ownerLevel);
    // No call can produce -1, since a level is at least 1, so this value surviving proves that the
    // stat was not written.
    Set(m, kStatLevel, -1);
    Set(m, kStatDefense, 0);
    Set(m, kStatToHit, 0);
    EXPECT_EQ(SkillsSetPetLevel(Game(), p, m, c.level, c.skillLevel), c.set);
    EXPECT_EQ(Stat(m, kStatLevel), c.want);
    if (!c.set) continue;
    // The table may end below the wanted level, and then its last row is used.
    const MonLvlRecord& row = lvl[std::min(c.want, sgptDataTables->nNumMonLvl - 1)];
    EXPECT_EQ(Stat(m, kStatDefense), row.nAC[l][d]);
    EXPECT_EQ(Stat(m, kStatToHit), row.nTH[l][d]);
  }
}

TEST_F(SummonColumns, PassiveAndAuraStatsStateAndAnAuraSkillReachThePet) {
  Lines({"new P player 0", "new M monster 0"});
  Unit* p = U("P");
  Unit* m = U("M");
  QuietSkill q;
  // An aura row for the pet to be given.
  i32 aura = -1;
  // Takes the first row other than kSkill. It starts at 1 because skill 0 counts as no skill.
  for (i32 r = 1; r < sgptDataTables->nNumSkills && aura < 0; ++r)
    if (r != kSkill) aura = r;
  SkillsRecord* given = DataTablesGetSkillsRecord(aura);
  // Keeps the one byte that holds the flag, and the next line sets just that bit, so the row's
  // other flags stay as loaded during the test.
  srvtest::Keep<u8> flags(&given->abFlags[SKILL_FLAG_AURA / 8]);
  given->abFlags[SKILL_FLAG_AURA / 8] |= static_cast<u8>(1u << (SKILL_FLAG_AURA % 8));
  i32 state = -1;
  // A state the monster does not have yet, so finding it later proves that the summon set it.
  for (i32 s = 1; s < sgptDataTables->nNumStates && state < 0; ++s)
    if (!UnitHasState(m, s)) state = s;
  ASSERT_GT(state, 0);

  constexpr i32 kPassive = 0, kAuraStat = 2, kUnused = 3;  // strength, energy, dexterity
  // Apart while each reading is sought, so a formula of two parameters reads as neither.
  q.skill->nParam1 = 1000;
  q.skill->nParam3 = 3000;
  q.skill->nPassivestat1 = kPassive;
  q.skill->nPassivecalc1 = ParamReading(p, kSkill, &q.skill->nParam1);
  q.skill->nAurastat1 = kAuraStat;
  q.skill->nAurastatcalc1 = ParamReading(p, kSkill, &q.skill->nParam3);
  q.skill->nAurastat2 = kUnused;
  q.skill->nAurastatcalc2 = -1;  // no formula: 0
  q.skill->nAurastate = static_cast<i16>(state);
  q.skill->nSumskill1 = static_cast<i16>(aura);
  q.skill->nSumsk1calc = ParamReading(p, kSkill, &q.skill->nParam1);
  // The formulas are already chosen; these writes change what they yield. The passive stat and the
  // given skill's level both read 7, and the aura stat reads 11.
  q.skill->nParam1 = 7;
  q.skill->nParam3 = 11;
  const i32 passiveBefore = Stat(m, kPassive), auraBefore = Stat(m, kAuraStat), unusedBefore = Stat(m, kUnused);

  EXPECT_EQ(SkillsApplySummonColumns(Game(), p, m, kSkill, 1, 1), 1);
  EXPECT_EQ(Stat(m, kPassive), passiveBefore + 7);
  EXPECT_EQ(Stat(m, kAuraStat), auraBefore + 11);
  EXPECT_EQ(Stat(m, kUnused), unusedBefore) << "a value of 0 adds nothing";
  EXPECT_TRUE(UnitHasState(m, state));
  StatList* list = StatsGetListWithState(m, state);
  ASSERT_NE(list, nullptr) << "the aura stats' list carries the state";
  // The list holds just the 11 that was added, while the unit's total above also includes what the
  // monster had before.
  EXPECT_EQ(StatsListGetStat(list, kAuraStat, 0), 11);
  ASSERT_NE(UnitGetRightSkill(m), nullptr);
  EXPECT_EQ(SkillsGetSkillId(UnitGetRightSkill(m)), aura) << "a given aura becomes the pet's right-hand skill";
}

TEST_F(SummonColumns, TheOwnersResistanceReachesThePetUnlessItsOwnMaximumIsRaised) {
  Lines({"new P player 0", "new M monster 0"});
  Unit* p = U("P");
  Unit* m = U("M");
  // The owner's stat 349 is the amount handed on, here 30 for each of the pet's resistances 39,
  // 41, 43 and 45.
  Set(p, 349, 30);
  Set(m, 142, 1);  // the fire maximum raised: fire stays as it was
  const i32 before[] = {Stat(m, 39), Stat(m, 41), Stat(m, 43), Stat(m, 45)};
  SkillsGivePetOwnerResists(p, m);
  EXPECT_EQ(Stat(m, 39), before[0]);
  EXPECT_EQ(Stat(m, 41), before[1] + 30);
  EXPECT_EQ(Stat(m, 43), before[2] + 30);
  EXPECT_EQ(Stat(m, 45), before[3] + 30);
  // With the stat at 0 a second call neither adds again nor takes back the 30 already given.
  Set(p, 349, 0);
  SkillsGivePetOwnerResists(p, m);
  EXPECT_EQ(Stat(m, 41), before[1] + 30) << "an owner without the stat gives nothing";
}

TEST_F(SummonColumns, EquipmentRowsFromTheFirstWithinTheLevelFillEmptyPlacesOnly) {
  Lines({"new P player 0", "new M monster 0"});
  Unit* p = U("P");
  Unit* m = U("M");
  // The places are read from the inventory, so a monster made without one is given one here.
  if (!m->pInventory) m->pInventory = INVENTORYAlloc(m->pMemPool, m);
  EquipRows e(static_cast<i32>(m->dwClassId));
  ASSERT_GE(e.saved.size(), 2u) << "the kit's first monster has two equipment rows";
  constexpr u8 kRightArm = 4, kLeftArm = 5;
  // Both codes come from the row as loaded, so they have to be read before One overwrites it.
  // Three characters of each four-byte code are kept, matching what At returns.
  const std::string swordCode(reinterpret_cast<const char*>(&e.saved[0].dwItem[0]), 3);
  const std::string shieldCode(reinterpret_cast<const char*>(&e.saved[0].dwItem[1]), 3);
  // Row 0 needs level 10 and is not made at init; row 1 needs no level and is. At level 5 the
  // first row that fits is therefore row 1.
  e.One(0, 10, 0, swordCode.c_str(), kRightArm);
  e.One(1, 0, 1, shieldCode.c_str(), kLeftArm);

  auto At = [&](u8 loc) -> std::string {
    Unit* item = INVENTORYGetItemFromBodyLoc(m->pInventory, loc);
    if (!item) return "-";
    const u32 code = ITEMSGetCode(item);
    return std::string(reinterpret_cast<const char*>(&code), 3);
  };
  SkillsEquipPet(Game(), p, m, kSkill, 5, 1, 1);
  EXPECT_EQ(At(kRightArm), "-") << "with the first row not made at init, on-init-only does nothing";
  SkillsEquipPet(Game(), p, m, kSkill, 5, 1, 0);
  EXPECT_EQ(At(kRightArm), "-") << "the first row is above the level: skipped";
  EXPECT_EQ(At(kLeftArm), shieldCode);
  // Level 10 meets row 0 exactly, so a row's level is a lower bound that includes itself.
  SkillsEquipPet(Game(), p, m, kSkill, 10, 1, 0);
  EXPECT_EQ(At(kRightArm), swordCode);
  // Compares the item itself and not its code, because a replacement made from the same row would
  // have the same code.
  Unit* held = INVENTORYGetItemFromBodyLoc(m->pInventory, kLeftArm);
  SkillsEquipPet(Game(), p, m, kSkill, 10, 1, 0);
  EXPECT_EQ(INVENTORYGetItemFromBodyLoc(m->pInventory, kLeftArm), held) << "a filled place keeps its item";

  e.One(0, 0, 1, "", 3);  // four blanks: the owner's item at the place, none here
  SkillsEquipPet(Game(), p, m, kSkill, 10, 1, 0);
  EXPECT_EQ(At(3), "-") << "an owner wearing nothing there gives nothing";
}

using PetLimits = MissileKit;

TEST_F(PetLimits, ASummonPastTheSkillsMostEndsTheFirstAndJoinsItsOwnersList) {
  Lines({"new P player 0"});
  Unit* p = U("P");
  QuietSkill q;
  q.skill->nSummon = 0;  // the kit's first monster
  q.skill->nSummode = 1;
  q.skill->nPettype = 2;
  // The pet limit is a formula too; with nParam1 at 2 the third summon is one too many.
  q.skill->nPetmax = ParamReading(p, kSkill, &q.skill->nParam1);
  q.skill->nParam1 = 2;
  PathSetTargetCoords(static_cast<UnitPath*>(p->hPath), UnitGetX(p) + 4, UnitGetY(p));
  // Spawn collision 3 lets every square take the pet.
  auto* look = DataTablesGetMonStats2Record(0);
  ASSERT_NE(look, nullptr);
  srvtest::Keep<u8> spawnCol(&look->nSpawnCol);
  look->nSpawnCol = 3;
  // Collects the ids of the owner's pets through the callback's void pointer, as a lambda with
  // captures cannot become a plain function pointer. Sorting is needed by the set_difference
  // below.
  auto Pets = [&] {
    std::vector<u32> out;
    PlayerPetsForEachPet(
        Game(), p, [](KGAMEDATA*, Unit*, Unit* pet, void* a) { static_cast<std::vector<u32>*>(a)->push_back(pet->dwUnitId); },
        &out);
    std::sort(out.begin(), out.end());
    return out;
  };
  std::vector<u32> made;
  for (i32 i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const std::vector<u32> before = Pets();
    ASSERT_EQ(SrvDoSummon(Game(), p, kSkill, 1), 1);
    const std::vector<u32> after = Pets();
    std::vector<u32> fresh;
    // The third summon drops one pet and adds another, so the count stays at 2. Comparing ids
    // finds the new pet in every round.
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(fresh));
    ASSERT_EQ(fresh.size(), 1u);
    made.push_back(fresh[0]);
    Unit* pet = SUnitFindUnit(Game(), UNIT_MONSTER, fresh[0]);
    ASSERT_NE(pet, nullptr);
    EXPECT_EQ(PlayerPetsFindByType(p, fresh[0]), 2);
    EXPECT_EQ(pet->dwTargetList, p->dwTargetList) << "a summon joins its owner's target list";
    // The same level rule as above with skill level 1: an owner of level 20 would get a pet of 15
    // + 1 = 16, and an owner of level 1 a pet of 0 + 1 = 1.
    EXPECT_EQ(Stat(pet, kStatLevel), std::min(Stat(p, kStatLevel) * 3 / 4 + 1, Stat(p, kStatLevel)));
  }
  // Pets returns sorted ids, so this also relies on later summons getting higher ids.
  EXPECT_EQ(Pets(), (std::vector<u32>{made[1], made[2]})) << "the third summon ends the first";
  EXPECT_EQ(PlayerPetsGetMax(p, 2), 2);
}

}  // namespace
