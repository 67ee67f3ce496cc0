// A player's pets: the limits that end the oldest, the groups that exclude
// each other, what a teleport does to each pet type, and the mercenary that
// waits through deaths with its resurrection cost.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "MonsterKit.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/DifficultyLevels.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/UnitSearch.h"
#include "VqGame/PLAYER/Pets.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

// The kit's pet types these cases use.
constexpr i32 kSkeletons = 2, kWolves = 4, kRavens = 5, kSpirits = 6;

// Checks the pet roster functions against a live game with one owner standing at 0,0. The tests
// spawn monsters at offsets from that point, enter them through PlayerPetsAddPet or
// PlayerPetsAddHireling, and then change a limit, add a rival type, report a move or report a
// death. Results are read from both sides, the owner's roster and the game's unit table. Unit ids
// are copied before a step that may end a pet, because its unit may no longer exist afterwards.
class PetRoster : public srvtest::MonsterKit {
 protected:
  void SetUp() override {
    srvtest::MonsterKit::SetUp();
    // The mercenary's row has to lie inside the loaded table; a fatal failure here keeps the test
    // body from running.
    ASSERT_GT(sgtDataTables.nNumPetType, PET_KIND_MERCENARY);
    m_player = NewPlayer(0, 0);
    ASSERT_NE(m_player, nullptr);
  }
  // A failed spawn is recorded here but still returns null, so callers check the pointer before
  // using it.
  Unit* Pet(i32 dx, i32 dy = 0) {
    Unit* m = Spawn("husk", dx, dy);
    EXPECT_NE(m, nullptr) << dx << " " << dy;
    return m;
  }
  // The lookup gives the pet type the id is listed under, and 0 for none. It reads the id through
  // the pointer, so it suits only pets whose unit still exists.
  bool Listed(Unit* pet) { return PlayerPetsFindByType(m_player, pet->dwUnitId) != 0; }
  // Out of the roster and dead or gone.
  bool Ended(u32 id) {
    Unit* u = SUnitFindUnit(Game(), UNIT_MONSTER, id);
    // Both halves are needed: a pet struck from the roster but still alive in the world has not
    // ended.
    return PlayerPetsFindByType(m_player, id) == 0 && (!u || SUnitIsDead(u));
  }
  Unit* m_player = nullptr;
};

TEST_F(PetRoster, APetBeyondItsTypesLimitEndsTheOldest) {
  struct Case {
    i32 limit, added;
  };
  for (const Case c : {Case{1, 3}, Case{2, 3}, Case{3, 3}, Case{3, 5}}) {
    std::vector<u32> ids;
    for (i32 i = 0; i < c.added; ++i) {
      // Steps of two squares give each pet of a case its own place.
      Unit* pet = Pet(2 + 2 * i, 2 * c.limit);
      ASSERT_NE(pet, nullptr);
      ids.push_back(pet->dwUnitId);
      PlayerPetsAddPet(Game(), m_player, pet, kSkeletons, c.limit);
    }
    for (i32 i = 0; i < c.added; ++i) {
      // With limit 3 and 5 added, 5 - 3 = 2, so pets 0 and 1 must have ended and 2 to 4 remain.
      const bool kept = i >= c.added - c.limit;
      EXPECT_EQ(!Ended(ids[i]), kept) << "limit " << c.limit << " pet " << i;
    }
    EXPECT_EQ(PlayerPetsCountAll(m_player), c.limit);
    // This also empties the roster, so the next case counts from zero.
    PlayerPetsSetMax(Game(), m_player, kSkeletons, 0);
    EXPECT_EQ(PlayerPetsCountAll(m_player), 0) << "a limit of 0 ends them all";
  }
}

TEST_F(PetRoster, LoweringALimitEndsTheOldestButNeverTheMercenary) {
  std::vector<u32> ids;
  for (i32 i = 0; i < 4; ++i) {
    Unit* pet = Pet(2 + 2 * i, 1);
    ASSERT_NE(pet, nullptr);
    ids.push_back(pet->dwUnitId);
    PlayerPetsAddPet(Game(), m_player, pet, kSkeletons, 4);
  }
  Unit* merc = Pet(2, 4);
  ASSERT_NE(merc, nullptr);
  // The 11 and 22 are read back below as dwSeed and dwNameId, which shows that the record outlives
  // both limit changes.
  PlayerPetsAddHireling(Game(), m_player, merc, PET_KIND_MERCENARY, 11, 22, 1);
  PlayerPetsSetMax(Game(), m_player, kSkeletons, 2);
  EXPECT_TRUE(Ended(ids[0]));
  EXPECT_TRUE(Ended(ids[1]));
  EXPECT_FALSE(Ended(ids[2]));
  EXPECT_FALSE(Ended(ids[3]));
  // The same limit of 0 that ends every skeleton must leave the mercenary in place.
  PlayerPetsSetMax(Game(), m_player, PET_KIND_MERCENARY, 0);
  EXPECT_EQ(PlayerPetsGetMercenary(Game(), m_player, PET_KIND_MERCENARY, 0), merc);
  const PetRecord* words = PlayerPetsGetPetData(m_player, merc->dwUnitId);
  ASSERT_NE(words, nullptr);
  EXPECT_EQ(words->dwSeed, 11u);
  EXPECT_EQ(words->dwNameId, 22u);
}

TEST_F(PetRoster, APetOfAGroupEndsThePetsOfTheOtherTypesOfThatGroup) {
  const PetTypeRecord* wolves = DataTablesGetPetTypeRecord(kWolves);
  const PetTypeRecord* spirits = DataTablesGetPetTypeRecord(kSpirits);
  ASSERT_TRUE(wolves && spirits);
  // Group 0 means no group, so two types that both had 0 would not exclude each other.
  ASSERT_GT(wolves->nGroup, 0);
  ASSERT_EQ(wolves->nGroup, spirits->nGroup);
  Unit* a = Pet(2, 1);
  Unit* b = Pet(4, 1);
  Unit* other = Pet(6, 1);
  ASSERT_TRUE(a && b && other);
  // The limit of 5 leaves room for both wolves, so only the group rule can end them.
  PlayerPetsAddPet(Game(), m_player, a, kWolves, 5);
  PlayerPetsAddPet(Game(), m_player, b, kWolves, 5);
  PlayerPetsAddPet(Game(), m_player, other, kRavens, 3);
  Unit* spirit = Pet(8, 1);
  ASSERT_NE(spirit, nullptr);
  const u32 ia = a->dwUnitId, ib = b->dwUnitId;
  PlayerPetsAddPet(Game(), m_player, spirit, kSpirits, 1);
  EXPECT_TRUE(Ended(ia));
  EXPECT_TRUE(Ended(ib));
  EXPECT_TRUE(Listed(other)) << "a type of no group stays";
  EXPECT_TRUE(Listed(spirit));
}

TEST_F(PetRoster, ATeleportKeepsRangePetsWithinFortySquaresAndBringsWarpPets) {
  // The cases below rest on these flags: ravens are judged by distance alone, while the mercenary
  // is brought along.
  ASSERT_TRUE(DataTablesGetPetTypeRecord(kRavens)->dwFlags & PETTYPE_RANGE);
  ASSERT_FALSE(DataTablesGetPetTypeRecord(kRavens)->dwFlags & PETTYPE_WARP);
  ASSERT_TRUE(DataTablesGetPetTypeRecord(PET_KIND_MERCENARY)->dwFlags & PETTYPE_WARP);
  // A pet stays up to a squared distance of 1600. The offset 25,32 gives 625 + 1024 = 1649 and
  // goes, though neither axis alone exceeds 40.
  struct Case {
    i32 dx, dy;
    bool stays;
  };
  // Squared distances 1521, 1600 and 1681; 24,32 is 40 away too.
  const Case cases[] = {{39, 0, true}, {40, 0, true}, {41, 0, false}, {24, 32, true}, {25, 32, false}};
  // Room for ten keeps the type limit from ending any of the five ravens.
  PlayerPetsSetMax(Game(), m_player, kRavens, 10);
  std::vector<std::pair<u32, bool>> ravens;
  for (const Case& c : cases) {
    Unit* pet = Pet(c.dx, c.dy);
    if (!pet) continue;
    // The cases sit right at the edge of the range, so a spawn shifted by one square would test
    // another distance.
    ASSERT_EQ(UnitGetX(pet) - UnitGetX(m_player), c.dx) << "the kit's level holds the square";
    ASSERT_EQ(UnitGetY(pet) - UnitGetY(m_player), c.dy);
    PlayerPetsAddPet(Game(), m_player, pet, kRavens, 10);
    ravens.emplace_back(pet->dwUnitId, c.stays);
  }
  ASSERT_GE(ravens.size(), 3u);
  Unit* merc = Pet(6, 6);
  ASSERT_NE(merc, nullptr);
  PlayerPetsAddHireling(Game(), m_player, merc, PET_KIND_MERCENARY, 1, 2, 3);
  // The owner stays where it is and its present square is passed, so the offsets of the table are
  // still the distances.
  PlayerPetsOnOwnerMoved(Game(), m_player, UnitGetX(m_player), UnitGetY(m_player));
  for (const auto& [id, stays] : ravens) EXPECT_EQ(!Ended(id), stays) << "raven " << id;
  EXPECT_LE(UnitGetDistance(merc, m_player), 3) << "the mercenary arrives beside its owner";
  // The unit's room must match its new coordinates, not the room it came from.
  EXPECT_EQ(UnitGetRoom(merc), RoomFindContainingPoint(UnitGetRoom(m_player), UnitGetX(merc), UnitGetY(merc)));
}

TEST_F(PetRoster, TheMercenaryWaitsThroughItsDeathForItsCostAndComesBackUnderItsId) {
  struct Cost {
    i32 level, cost;
  };
  Unit* merc = Pet(3, 3);
  ASSERT_NE(merc, nullptr);
  // The costs fit level * level / 2 * 15 in whole numbers, held at 50000: level 81 gives 3280 * 15
  // = 49200, and level 82 would give 50430.
  for (const Cost c : {Cost{1, 0}, Cost{2, 30}, Cost{30, 6750}, Cost{81, 49200}, Cost{82, 50000}, Cost{99, 50000}}) {
    StatsSetUnitStat(merc, 12, c.level, 0);
    EXPECT_EQ(HirelingResurrectCost(merc), c.cost) << "level " << c.level;
  }
  // The loop left the level at 99.
  StatsSetUnitStat(merc, 12, 30, 0);
  PlayerPetsAddHireling(Game(), m_player, merc, PET_KIND_MERCENARY, 5, 6, 7);
  const u32 id = merc->dwUnitId;
  PlayerPetsOnPetDied(Game(), m_player, merc);
  // The last argument 0 finds only an active mercenary, while 1 finds a suspended one too.
  EXPECT_EQ(PlayerPetsGetMercenary(Game(), m_player, PET_KIND_MERCENARY, 0), nullptr) << "suspended";
  EXPECT_EQ(PlayerPetsGetMercenary(Game(), m_player, PET_KIND_MERCENARY, 1), merc);
  // A suspended mercenary keeps its roster entry, which is what lets it be reattached.
  EXPECT_EQ(PlayerPetsFindByType(m_player, id), PET_KIND_MERCENARY);
  EXPECT_TRUE(PlayerPetsReattachPet(Game(), m_player, merc));
  EXPECT_EQ(PlayerPetsGetMercenary(Game(), m_player, PET_KIND_MERCENARY, 0), merc);
  EXPECT_EQ(merc->dwUnitId, id);
}

TEST_F(PetRoster, TheOwnersDeathEndsTheSummonsAndSuspendsTheMercenary) {
  Unit* a = Pet(2, 2);
  Unit* b = Pet(4, 2);
  Unit* merc = Pet(6, 2);
  ASSERT_TRUE(a && b && merc);
  const u32 ia = a->dwUnitId, ib = b->dwUnitId;
  PlayerPetsAddPet(Game(), m_player, a, kSkeletons, 3);
  PlayerPetsAddPet(Game(), m_player, b, kRavens, 3);
  PlayerPetsAddHireling(Game(), m_player, merc, PET_KIND_MERCENARY, 1, 2, 3);
  ASSERT_EQ(PlayerPetsCountAll(m_player), 3);
  PlayerPetsOnOwnerDied(Game(), m_player);
  EXPECT_TRUE(Ended(ia));
  EXPECT_TRUE(Ended(ib));
  // The suspended mercenary still counts, so the total falls from 3 to 1 and not to 0.
  EXPECT_EQ(PlayerPetsCountAll(m_player), 1);
  EXPECT_EQ(PlayerPetsGetMercenary(Game(), m_player, PET_KIND_MERCENARY, 0), nullptr);
  EXPECT_EQ(PlayerPetsGetMercenary(Game(), m_player, PET_KIND_MERCENARY, 1), merc);
}

TEST_F(PetRoster, OperationsOnATypeOutsideTheTableOrAPlayerWithoutRosterDoNothing) {
  Unit* pet = Pet(2, 2);
  ASSERT_NE(pet, nullptr);
  // The row count itself is the first index past the end of the table.
  for (i32 type : {0, -1, sgtDataTables.nNumPetType, 300}) {
    PlayerPetsAddPet(Game(), m_player, pet, type, 1);
    EXPECT_EQ(PlayerPetsCountAll(m_player), 0) << type;
    EXPECT_EQ(PlayerPetsGetMercenary(Game(), m_player, type, 1), nullptr) << type;
    EXPECT_EQ(PlayerPetsGetMax(m_player, type), 0) << type;
    // Row 0 can be read but takes no pets, which leaves 0 free to mean "not listed" in
    // PlayerPetsFindByType.
    EXPECT_EQ(DataTablesGetPetTypeRecord(type) != nullptr, type == 0) << "row 0 is there, never used";
  }
  EXPECT_EQ(PlayerPetsFindByType(pet, pet->dwUnitId), 0) << "a monster keeps no roster";
  // From here the player has no roster, so the add must neither list the pet nor end it.
  PlayerPetsFreeRoster(Game(), m_player);
  PlayerPetsAddPet(Game(), m_player, pet, kSkeletons, 1);
  EXPECT_EQ(PlayerPetsCountAll(m_player), 0);
  EXPECT_NE(SUnitFindUnit(Game(), UNIT_MONSTER, pet->dwUnitId), nullptr) << "the pet is left alone";
  // The player leaves the test with a roster, as it entered it.
  PlayerPetsCreateRoster(Game(), m_player);
}

}  // namespace
