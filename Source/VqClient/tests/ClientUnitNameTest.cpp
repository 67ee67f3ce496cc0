// The display names of the kit's units: a monster's own name over its table
// name, an item's name, and an object named by its role (door by state,
// shrine by kind, a locked container as locked, else its row's name).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Corbel/Src/StringTable.h"
#include "Platform/PlatTime.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/Msg.h"
#include "VqClient/GAME/Roster.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/CUnitName.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/UNITS/Units.h"
#include "VqTest.h"
#include "WorldKit.h"
#include "ClientTownRoom.h"

namespace {

constexpr u32 kHusk = 690;
constexpr u32 kDoor = 2, kChest = 3, kShrine = 5;

std::u16string Text(const char16_t* t) { return t ? std::u16string(t) : u"(null)"; }
std::u16string String(u16 id) { return Text(StringTableGetString(id)); }

class ClientUnitName : public vqtest::WorldKit {
 protected:
  static void SetUpTestSuite() { OpenKit(true); }
  static void TearDownTestSuite() { CloseKit(); }
  void SetUp() override {
    PlatTestClockEnable(true);
    ClientResetSettings();
    ClientGameInit();
    GameRoom* r = vqtest::ClientLoadTownRoom();
    ASSERT_NE(r, nullptr);
    DungeonRect rect{};
    DungeonGetRoomGameRect(r, &rect);
    m_x = (rect.nLeft + rect.nRight) / 2;
    m_y = (rect.nTop + rect.nBottom) / 2;
  }
  void TearDown() override {
    RosterFreeAll();
    ClientShutdown();
    PlatTestClockEnable(false);
  }
  // An object standing in a mode (the modes the server's messages set).
  Unit* Object(u32 classId, u8 mode, u8 value = 0) {
    Unit* u = ClientCreateObject(m_nextId++, classId, m_x + 3, m_y + 3, UNIT_OBJECT, 0, mode, value);
    if (u) u->dwMode = mode;
    return u;
  }
  i32 m_x = 0, m_y = 0;
  u32 m_nextId = 60;
};

TEST_F(ClientUnitName, AMonsterShowsItsOwnNameOverItsTableName) {
  const ClientMonsterRecord record{50, kHusk, m_x + 2, m_y, 0, 0, 1};
  Unit* husk = ClientCreateMonster(&record, nullptr, nullptr, 0, 0, 0);
  ASSERT_NE(husk, nullptr);
  const MonStatsRecord* row = DataTablesGetMonStatsRecord(static_cast<i32>(kHusk));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(Text(ClientUnitGetName(husk)), String(row->wNameStr));
  MonsterSetName(husk, u"Gravewalker");
  EXPECT_EQ(Text(ClientUnitGetName(husk)), u"Gravewalker");
  MonsterSetName(husk, u"");
  EXPECT_EQ(Text(ClientUnitGetName(husk)), String(row->wNameStr));

  Unit* player = ClientCreatePlayer(1, 0, m_x, m_y, "Hero");
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(ClientUnitGetName(player), nullptr);
}

// Objects by their rows and modes.
TEST_F(ClientUnitName, AnObjectIsNamedByItsRole) {
  ObjectsRecord* shrine = DataTablesGetObjectsRecord(kShrine);
  ASSERT_NE(shrine, nullptr);
  vqtest::KeptRow<ObjectsRecord> keep;
  keep.Keep(shrine);
  shrine->nSubClass |= 1;  // a shrine-like object
  const std::u16string chest = Text(DataTablesGetObjectsRecord(kChest)->wszName);
  const struct {
    u32 classId;
    u8 mode;
    u8 value;  // the announcement's byte
    std::u16string want;
  } cases[] = {
      {kDoor, 0, 0, String(3225)},      {kDoor, 1, 0, String(3227)}, {kDoor, 2, 0, String(3227)},
      {kDoor, 4, 0, String(3228)},      {kDoor, 5, 0, String(3228)}, {kDoor, 6, 0, String(3229)},
      {kShrine, 0, 1, String(10810)},   {kChest, 0, 0, chest},       {kChest, 0, 0x80, String(3262)},
  };
  for (const auto& c : cases) {
    Unit* object = Object(c.classId, c.mode, c.value);
    ASSERT_NE(object, nullptr) << c.classId;
    EXPECT_EQ(Text(ClientUnitGetName(object)), c.want) << c.classId << " mode " << int{c.mode};
  }
  EXPECT_NE(String(3225), String(3227));  // a closed door and an opened one differ
}

}  // namespace
