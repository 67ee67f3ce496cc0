// Skill target acquisition: corpses, the nearest pickable unit around the
// clicked point, and a skill without search.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/GAME/Select.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/UNITS/Units.h"
#include "WorldKit.h"

namespace {

constexpr i32 kClass = 0;
// Bit numbers within the skill record's abFlags, as Flag takes them, not masks.
enum : i32 { kInGame = 10, kSearchEnemyNear = 22, kTargetCorpse = 24 };

// The skill and monster records belong to tables opened once for the whole suite, so each test
// edits them in place and must put them back. Paths and monsters live in the fixture's own
// vectors, while the room and the units link them by raw pointer.
class ClientAcquire : public vqtest::WorldKit {
 protected:
  static void SetUpTestSuite() { OpenKit(true); }
  static void TearDownTestSuite() { CloseKit(); }
  void SetUp() override {
    m_row = DataTablesGetSkillsRecord(0);
    m_second = DataTablesGetMonStats2Record(kClass);
    ASSERT_NE(m_row, nullptr);
    ASSERT_NE(m_second, nullptr);
    m_keepRow = *m_row;
    m_keepSecond = *m_second;
    // Starting from no flags at all, a test sees only the behaviour of the bits it sets itself.
    std::memset(m_row->abFlags, 0, sizeof(m_row->abFlags));
    Flag(kInGame, true);
    m_second->dwFlags = MONSTATS2_ALSEL;
    // The room is its own sole neighbour, so going through the adjacent rooms leads back to the
    // units placed here.
    m_adjacent[0] = &m_room;
    m_room.ppAdjacentRooms = m_adjacent;
    m_room.nAdjacentRooms = 1;
    m_room.tRoomCoords.nSizeGameX = 100;
    m_room.tRoomCoords.nSizeGameY = 100;
    m_player = UnitAlloc(nullptr, UNIT_PLAYER, __FILE__, __LINE__);
    m_player->dwUnitId = 1;
    m_player->dwMode = 1;
    Place(m_player, 20, 20);
    m_player->pSkills = SkillsAllocList(nullptr, __FILE__, __LINE__);
    // Skill 0 matches the record fetched into m_row, which is why Flag changes how this skill
    // acquires its target.
    m_skill = SkillsAddSkill(m_player, 0);
    ASSERT_NE(m_skill, nullptr);
    // A skill the rules let the player use: in game and learned.
    m_skill->nSkillLevel = 1;
    SetPlayerUnit(m_player);
    ClientSetMousePos(10, 10);
  }
  void TearDown() override {
    SetPlayerUnit(nullptr);
    // The path is owned by m_paths, so it is detached before UnitFree gets the unit.
    m_player->hPath = nullptr;
    UnitFree(m_player, __FILE__, __LINE__);
    *m_row = m_keepRow;
    *m_second = m_keepSecond;
  }
  // The high part of the number picks the byte and the low three bits the place in it: 22 is byte
  // 2, bit 6.
  void Flag(i32 bit, bool on) {
    if (on) {
      m_row->abFlags[bit >> 3] |= static_cast<u8>(1u << (bit & 7));
    } else {
      m_row->abFlags[bit >> 3] &= static_cast<u8>(~(1u << (bit & 7)));
    }
  }
  // Call this once per unit: it pushes the unit at the head of the room's list, and placing the
  // head again would link it to itself.
  void Place(Unit* u, i32 x, i32 y) {
    auto path = std::make_unique<UnitPath>();
    path->hRoom = &m_room;
    // Coordinates are 16.16 fixed point, so 20 is stored as 0x140000.
    path->tGameCoord.dwX = static_cast<u32>(x) << 16;
    path->tGameCoord.dwY = static_cast<u32>(y) << 16;
    u->hPath = path.get();
    m_paths.push_back(std::move(path));
    u->ptRoomNext = m_room.ptUnitFirst;
    m_room.ptUnitFirst = u;
  }
  Unit* Monster(u32 id, i32 x, i32 y, u32 mode = 1) {
    auto u = std::make_unique<Unit>();
    u->eType = UNIT_MONSTER;
    u->dwUnitId = id;
    u->dwClassId = kClass;
    u->dwMode = mode;
    u->dwFlags = UNIT_FLAG_SELECTABLE | UNIT_FLAG_ATTACKABLE;
    u->dwFlagsEx = UNIT_FLAGEX_VISIBLE;
    Place(u.get(), x, y);
    m_units.push_back(std::move(u));
    // The pointer stays good when m_units grows, since only the owning pointers move.
    return m_units.back().get();
  }
  SkillsRecord* m_row = nullptr;
  MonStats2Record* m_second = nullptr;
  SkillsRecord m_keepRow{};
  MonStats2Record m_keepSecond{};
  GameRoom m_room{};
  GameRoom* m_adjacent[1] = {};
  std::vector<std::unique_ptr<UnitPath>> m_paths;
  std::vector<std::unique_ptr<Unit>> m_units;
  Unit* m_player = nullptr;
  Skill* m_skill = nullptr;
};

TEST_F(ClientAcquire, ACorpseSkillKeepsTheCorpseAndAnyOtherAimsAtItsSquare) {
  Unit* corpse = Monster(2, 7, 8, 12);
  i32 x = 0, y = 0;
  Flag(kTargetCorpse, true);
  EXPECT_EQ(SkillAcquireTarget(m_skill, corpse, &x, &y, 0, 1), corpse);
  // Keeping the corpse leaves the point untouched; the refusal below returns null and moves it to
  // the corpse's square, 7, 8.
  EXPECT_EQ(x, 0);
  Flag(kTargetCorpse, false);
  EXPECT_EQ(SkillAcquireTarget(m_skill, corpse, &x, &y, 0, 1), nullptr);
  EXPECT_EQ(x, 7);
  EXPECT_EQ(y, 8);
  // A dead player is the target whatever the skill.
  Unit dead{};
  dead.eType = UNIT_PLAYER;
  dead.dwMode = 17;
  EXPECT_EQ(SkillAcquireTarget(m_skill, &dead, &x, &y, 0, 1), &dead);
  // A living unit without search flags stays the target.
  Unit* living = Monster(3, 30, 30);
  EXPECT_EQ(SkillAcquireTarget(m_skill, living, &x, &y, 0, 1), living);
}

TEST_F(ClientAcquire, TheNearSearchTakesTheNearestPickableUnitWithinNine) {
  Flag(kSearchEnemyNear, true);
  // Both monsters lie within nine, so distance alone decides until the nearer one loses its flag.
  Unit* far = Monster(2, 25, 20);   // 5 from the point (20, 20)
  Unit* near = Monster(3, 23, 20);  // 3 from it
  i32 x = 20, y = 20;
  EXPECT_EQ(SkillAcquireTarget(m_skill, nullptr, &x, &y, 0, 1), near);
  near->dwFlagsEx = 0;  // no longer pickable
  EXPECT_EQ(SkillAcquireTarget(m_skill, nullptr, &x, &y, 0, 1), far);
  // Nothing within 9 of the point keeps the clicked unit (or none).
  x = 60;
  y = 60;
  EXPECT_EQ(SkillAcquireTarget(m_skill, nullptr, &x, &y, 0, 1), nullptr);
  Unit* clicked = Monster(4, 70, 70);
  // Unpickable and 10 away on both axes, this unit can only come back because it was the one
  // clicked.
  clicked->dwFlagsEx = 0;
  EXPECT_EQ(SkillAcquireTarget(m_skill, clicked, &x, &y, 0, 1), clicked);
  EXPECT_EQ(x, 70) << "the point became the clicked unit's square";
}

}  // namespace
