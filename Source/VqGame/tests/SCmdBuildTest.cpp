// The message builders: each one's bytes, written out by hand, and its
// length as the transport's size table tells it.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "ServerFixture.h"
#include "Tessel/KBytes.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqTest.h"
#include "WorldGrid.h"
#include "WorldKit.h"
#include "media/VqCMPTileCache.h"
#include "VqGame/GAME/Arena.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmd.h"
#include "net/SRC/VqNet.h"

namespace {

// Each case gets a game with one joined client, and the game stays locked for the whole case.
// Builders write into that client's queue; Queued turns the queue into text and empties it, so
// every comparison covers just the messages built since the last call.
class SCmdBuild : public srvtest::ServerFixture {
 protected:
  void SetUp() override {
    srvtest::ServerFixture::SetUp();
    m_handle = Create("g");
    m_client = Join(1, Connect(), "c");
    ASSERT_NE(m_client, nullptr);
    m_game = SrvLockGame(m_handle);
  }
  void TearDown() override {
    // The lock is given back before the base fixture takes the server down.
    SrvUnlockGame(m_game);
    srvtest::ServerFixture::TearDown();
  }
  // The bytes queued since the last call, spaced hex.
  std::string Queued() {
    // Walks the queue's blocks from head to tail and joins them into one string, with no mark
    // where a message or a block ends.
    std::string s;
    for (ClientMessageBlock* b = ClientQueueGetHead(m_client); b; b = b->pNext) {
      for (u32 i = 0; i < b->nUsed; ++i) {
        // Four characters hold a space, two hex digits and the closing zero; the first byte has no
        // space before it.
        char h[4];
        std::snprintf(h, sizeof(h), "%s%02x", s.empty() ? "" : " ", b->abData[i]);
        s += h;
      }
      // Overwritten for each block, so after the walk it holds the last block only, while the
      // string holds them all. An empty queue leaves the bytes of the call before.
      m_lastBytes.assign(b->abData, b->abData + b->nUsed);
    }
    // Emptying the queue here is what makes each call begin with the next message built.
    ClientQueueFreeAll(m_client);
    return s;
  }

  u32 m_handle = 0;
  ClientRecord* m_client = nullptr;
  KGAMEDATA* m_game = nullptr;
  std::vector<u8> m_lastBytes;
};

TEST_F(SCmdBuild, EveryBuilderWritesItsLayout) {
  ClientRecord*& c = m_client;
  // Numbers wider than a byte go out low byte first: 0xA1B2C3D4 is written d4 c3 b2 a1. A null
  // unit is written as type 06 with the id ff ff ff ff, except in the unit link, which has two
  // bare ids and no types.
  const struct Case {
    const char* name;
    // Some builders choose the message by the value. Own stats use 1d, 1e or 1f for one, two or
    // four bytes. Gold 354 after 100 is a gain of 254 and fits the short form 19 fe; a gain of 255
    // does not, so the whole amount 355 goes out as stat 14 instead: 1e 0e 63 01. Experience does
    // the same, with gains up to 254 in 1a, up to 65534 in 1b, and the full total in 1c from there
    // on or after a loss.
    std::function<void()> send;
    // Two packed layouts are worth tracing. Vitals 1, 2 and 3 at 15 bits each give 1 + (2 << 15) +
    // (3 << 30) = 0xC0010001, hence 01 00 01 c0 at the start of those fields; a life of 0x8001
    // loses its top bit and is sent as 1. A hot key's side is the top bit of its 16-bit word:
    // 0x0F36 on side 1 becomes 0x8F36, written 36 8f.
    const char* bytes;
  } cases[] = {
      {"byte 0x04", [&] { SCmdSendByte(c, SCMD_STARTACT); }, "04"},
      {"act info", [&] { SCmdSendActInfo(c, 2, 0x11223344, 0xA1B2C3D4, 0x0028); },
       "03 02 44 33 22 11 28 00 d4 c3 b2 a1"},
      {"load room", [&] { SCmdSendLoadRoom(c, 5, 0x0102, 0x0304); }, "07 02 01 04 03 05"},
      {"unload room", [&] { SCmdSendUnloadRoom(c, 0x81, 0xFFFF, 0); }, "08 ff ff 00 00 81"},
      {"unit appear", [&] { SCmdSendUnitAppear(c, 5, 0x01020304, 7, 0x1234, 0x5678); },
       "09 05 04 03 02 01 07 34 12 78 56"},
      {"remove unit", [&] { SCmdSendRemoveUnit(c, 1, 0x0A0B0C0D); }, "0a 01 0d 0c 0b 0a"},
      {"own unit, none", [&] { ClientSendOwnUnit(c, nullptr); }, "0b 06 ff ff ff ff"},
      {"unit ref 0x76", [&] { SCmdSendUnitRef(c, 0x76, nullptr); }, "76 06 ff ff ff ff"},
      {"unit event 9", [&] { SCmdSendUnitEvent9(c, 4, 9, 1, 2, 3); }, "0c 04 09 00 00 00 01 02 03"},
      {"mode at position", [&] { SCmdSendUnitModeAtPosition(c, 0, 1, 6, 0x100, 0x200, 8, 9); },
       "0d 00 01 00 00 00 06 00 01 00 02 08 09"},
      {"unit event 12", [&] { SCmdSendUnitEvent12(c, 2, 3, 4, 5, 0xDEADBEEF); },
       "0e 02 03 00 00 00 04 05 ef be ad de"},
      {"move to location", [&] { SCmdSendUnitMoveToLocation(c, 0, 2, 1, 10, 11, 0x17, 12, 13); },
       "0f 00 02 00 00 00 01 0a 00 0b 00 17 0c 00 0d 00"},
      {"move to unit, none", [&] { SCmdSendUnitMoveToUnit(c, 0, 2, 3, nullptr, 12, 13); },
       "10 00 02 00 00 00 03 06 ff ff ff ff 0c 00 0d 00"},
      {"unit value", [&] { SCmdSendUnitValue(c, 1, 0x100, 0xBEEF); }, "11 01 00 01 00 00 ef be"},
      {"set position", [&] { SCmdSendUnitSetPosition(c, 0, 1, 0x1388, 0x1389, 1); },
       "15 00 01 00 00 00 88 13 89 13 01"},
      {"own stat, byte", [&] { SCmdSendOwnStat(c, 12, 0xFE); }, "1d 0c fe"},
      {"own stat, u16", [&] { SCmdSendOwnStat(c, 14, 0x100); }, "1e 0e 00 01"},
      {"own stat, u32", [&] { SCmdSendOwnStat(c, 13, 0x10000); }, "1f 0d 00 00 01 00"},
      {"unit stat", [&] { SCmdSendUnitStat(c, 0x01020304, 67, 0xFFFFFFFF); }, "20 04 03 02 01 43 ff ff ff ff"},
      // Low bits first: life 1, mana 2, stamina 3 (15 bits each), then the
      // rest; the fields cross the byte borders.
      {"vitals full", [&] { SCmdSendPlayerVitalsFull(c, 1, 2, 3, 100, 127, 0x1234, 0x5678, 0xFE, 0x01); },
       "18 01 00 01 c0 00 80 fc a7 91 c0 b3 f2 0f 00"},
      {"vitals, life wraps to 15 bits", [&] { SCmdSendPlayerVitals(c, 0x8001, 0, 0x7FFF, 1, 2, 3, 4); },
       "95 01 00 00 c0 ff 3f 00 40 00 60 80 00"},
      {"stamina", [&] { SCmdSendPlayerStamina(c, 0x7FFF, 0xFFFF, 0, 0xFF, 0); }, "96 ff ff ff 7f 00 80 7f 00"},
      {"gold gain 254", [&] { SCmdSendOwnGold(c, 354, 100); }, "19 fe"},
      {"gold gain 255", [&] { SCmdSendOwnGold(c, 355, 100); }, "1e 0e 63 01"},
      {"gold loss", [&] { SCmdSendOwnGold(c, 5, 100); }, "1d 0e 05"},
      {"experience gain 254", [&] { SCmdSendOwnExperience(c, 354, 100); }, "1a fe"},
      {"experience gain 65534", [&] { SCmdSendOwnExperience(c, 65534, 0); }, "1b fe ff"},
      {"experience gain 65535", [&] { SCmdSendOwnExperience(c, 65535, 0); }, "1c ff ff 00 00"},
      {"experience loss", [&] { SCmdSendOwnExperience(c, 90, 100); }, "1c 5a 00 00 00"},
      {"skill item info", [&] { SCmdSendSkillItemInfo(c, 0, 1, 0x0203, 4, 7); },
       "22 00 01 00 00 00 03 02 04 01 00 00"},
      {"active skill side 1", [&] { SCmdSendActiveSkill(c, 0, 1, 1, 0x36, 0xFFFFFFFF); },
       "23 00 01 00 00 00 01 36 00 ff ff ff ff"},
      {"active skill side 0", [&] { SCmdSendActiveSkill(c, 0, 1, 0, 0, 5); }, "23 00 01 00 00 00 00 00 00 05 00 00 00"},
      {"skill at point", [&] { SCmdSendUnitSkillMessage(c, 1, 2, 0x3F, 4, 5, 6, 7, 0); },
       "4d 01 02 00 00 00 3f 00 00 00 04 05 00 06 00 07 00"},
      {"skill at point, alt", [&] { SCmdSendUnitSkillMessage(c, 1, 2, 0x3F, 4, 5, 6, 7, 1); },
       "9a 01 02 00 00 00 3f 00 00 00 04 05 00 06 00 07 00"},
      {"environment", [&] { SCmdSendEnvironment(c, 1, 0x02000000, 3); }, "53 01 00 00 00 00 00 00 02 03"},
      {"player appear", [&] { SCmdSendPlayerAppear(c, 1, 3, "Alpha", 0x1388, 0x1389); },
       "59 01 00 00 00 03 41 6c 70 68 61 00 00 00 00 00 00 00 00 00 00 00 88 13 89 13"},
      {"player appear, long name cut to 15",
       [&] { SCmdSendPlayerAppear(c, 2, 0, "ABCDEFGHIJKLMNOPQ", 1, 2); },
       "59 02 00 00 00 00 41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f 00 01 00 02 00"},
      {"dword 0x5F", [&] { SCmdSendDword(c, 0x5F, 0x00000003); }, "5f 03 00 00 00"},
      {"object interact", [&] { SCmdSendObjectInteract(c, 2, 9, 0x44); }, "60 02 09 44 00 00 00"},
      {"monster at point", [&] { SCmdSendMonsterAtPoint(c, 0x10, 1, 2, 3, 4, 5); },
       "69 10 00 00 00 01 02 00 03 00 04 05"},
      {"monster at unit", [&] { SCmdSendMonsterAtUnit(c, 0x10, 1, 2, 0x20, 3); }, "6a 10 00 00 00 01 02 20 00 00 00 03"},
      {"monster at point ex", [&] { SCmdSendMonsterAtPointEx(c, 0x10, 1, 2, 3, 4, 5, 0x0607, 0x0809); },
       "6b 10 00 00 00 01 02 00 03 00 04 05 07 06 09 08"},
      {"monster at unit ex", [&] { SCmdSendMonsterAtUnitEx(c, 0x10, 1, 2, 0x20, 3, 0x0405, 0x0607); },
       "6c 10 00 00 00 01 02 20 00 00 00 03 05 04 07 06"},
      {"monster position", [&] { SCmdSendMonsterPosition(c, 0x10, 0x0102, 0x0304, 5); }, "6d 10 00 00 00 02 01 04 03 05"},
      {"unit link, none", [&] { SCmdSendUnitLink(c, 1, nullptr, nullptr); }, "74 01 ff ff ff ff ff ff ff ff"},
      {"hot key side 1", [&] { SCmdSendHotKey(c, 3, 0x0F36, 1, 0xFFFFFFFF); }, "7b 03 36 8f ff ff ff ff"},
      {"hot key side 0", [&] { SCmdSendHotKey(c, 0, 0x0036, 0, 7); }, "7b 00 36 00 07 00 00 00"},
      {"after place", [&] { SCmdSendAfterPlace(c); }, "7e 00 00 00 00"},
      {"switch flag", [&] { SCmdSendSwitchFlag(c); }, "97"},
      {"unit word", [&] { SCmdSendUnitWord(c, 0x01020304, 0x0506); }, "98 04 03 02 01 06 05"},
      {"unit skill state", [&] { SCmdSendUnitSkillState(c, 1, 0x0203, 0x0405, 6, 0x0708090A, 0x0B, 1, 2, 3); },
       "a3 01 03 02 05 04 06 0a 09 08 07 0b 01 00 00 00 02 00 00 00 03 00 00 00"},
      {"unit state 16", [&] { SCmdSendUnitState16(c, 0x0102); }, "a4 02 01"},
      {"unit state word", [&] { SCmdSendUnitStateWord(c, 1, 2, 0x0304); }, "a5 01 02 00 00 00 04 03"},
      {"unit state byte a", [&] { SCmdSendUnitStateByte(c, 0xA7, 1, 2, 3); }, "a7 01 02 00 00 00 03"},
      {"unit state byte b", [&] { SCmdSendUnitStateByte(c, 0xA9, 1, 2, 3); }, "a9 01 02 00 00 00 03"},
      {"unit state byte ex", [&] { SCmdSendUnitStateByte(c, 0xAB, 1, 2, 3); }, "ab 01 02 00 00 00 03"},
      {"prepared 0x2C",
       [&] {
         // A message made by the caller goes out byte for byte, so the expected text is simply
         // this array.
         const u8 m[8] = {0x2C, 1, 2, 0, 0, 0, 3, 4};
         SCmdSendPrepared(c, m, sizeof(m));
       },
       "2c 01 02 00 00 00 03 04"},
  };
  // Every builder runs alone and its bytes are drained before the next one, so a wrong layout is
  // reported under its own name and does not spill into the following case.
  for (const Case& k : cases) {
    k.send();
    EXPECT_EQ(Queued(), k.bytes) << k.name;
    u32 size = 0;
    ASSERT_FALSE(m_lastBytes.empty()) << k.name;
    // The size is worked out from the bytes themselves and must equal what was queued. A builder
    // that wrote one byte too many or too few would make a reader lose its place in the messages
    // that follow.
    ASSERT_TRUE(NetGetServerMessageSize(m_lastBytes.data(), static_cast<u32>(m_lastBytes.size()), &size)) << k.name;
    EXPECT_EQ(size, m_lastBytes.size()) << k.name;
  }
}

TEST_F(SCmdBuild, GameInfoCarriesTheGameAndArenaFlags) {
  m_game->bDifficulty = 2;
  // The flag is set to a value whose low byte is zero. The message must still say 01, so the
  // builder has to test for nonzero; cutting the field down to a byte would send 00. The ladder's
  // 7 below checks the same rule, as it must also become 01.
  m_game->bExpansion = 0x100000;
  m_game->bLadder = 0;
  SCmdSendGameInfo(m_client, m_game);
  // The arena flags are read from the game and not assumed, then spelled out low byte first like
  // the other numbers.
  const u32 arena = ArenaGetFlags(m_game);
  char want[64];
  std::snprintf(want, sizeof(want), "01 02 %02x %02x %02x %02x 01 00", arena & 0xFF, (arena >> 8) & 0xFF,
                (arena >> 16) & 0xFF, arena >> 24);
  EXPECT_EQ(Queued(), want);
  // The two flags swap places, which shows that the last two bytes are expansion and then ladder.
  m_game->bExpansion = 0;
  m_game->bLadder = 7;
  SCmdSendGameInfo(m_client, m_game);
  std::snprintf(want, sizeof(want), "01 02 %02x %02x %02x %02x 00 01", arena & 0xFF, (arena >> 8) & 0xFF,
                (arena >> 16) & 0xFF, arena >> 24);
  EXPECT_EQ(Queued(), want);
}

TEST_F(SCmdBuild, NullClientAndMissilesSendNothing) {
  SCmdSendLoadRoom(nullptr, 1, 2, 3);
  SCmdSendPlayerAppear(nullptr, 1, 0, "x", 1, 1);
  // Here the client is valid and the unit type is what stops the message: type 3 is a missile,
  // whose removal is not sent.
  SCmdSendRemoveUnit(m_client, 3, 9);
  EXPECT_EQ(Queued(), "");
}

TEST_F(SCmdBuild, BrokenInvariantsHalt) {
  // Each statement runs in a process of its own, which has to end with code 255; the game of this
  // fixture carries on untouched. Unit types 6 and 7 are refused, and so is 0xA8, which lies
  // between the accepted 0xA7 and 0xA9.
  EXPECT_EXIT(SCmdSendUnitModeAtPosition(m_client, 6, 1, 0, 0, 0, 0, 0), testing::ExitedWithCode(255), "");
  EXPECT_EXIT(SCmdSendUnitMoveToLocation(m_client, 7, 1, 0, 0, 0, 0, 0, 0), testing::ExitedWithCode(255), "");
  EXPECT_EXIT(SCmdSendUnitStateByte(m_client, 0xA8, 1, 2, 3), testing::ExitedWithCode(255), "");
}

// Builders that look at the world: four rooms in a row, the client's player
// in room 0 (it sees rooms 0 and 1).
class SCmdBuildRooms : public SCmdBuild {
 protected:
  // The kit is opened once for the whole suite and shared by its cases; the grid and the units are
  // built anew for each one.
  static void SetUpTestSuite() { vqtest::WorldKit::OpenKit(false); }
  static void TearDownTestSuite() { vqtest::WorldKit::CloseKit(); }
  void SetUp() override {
    SCmdBuild::SetUp();
    vqworld::GridSpec spec;
    spec.width = 4;
    std::string why;
    m_grid = vqworld::GridCreate(spec, &why);
    ASSERT_NE(m_grid, nullptr) << why;
    // The grid's act takes the game's first slot before any unit is made, since Make places its
    // units in that act's rooms.
    m_game->apActs[0] = m_grid->act;
    // The client's player stands in room 0, which fixes what counts as near and far below: room 1
    // is in its sight and room 3 is not.
    ClientSetPlayerUnit(m_client, Make(UNIT_PLAYER, 0));
  }
  void TearDown() override {
    // Units go before the grid, because they stand in its rooms. The base TearDown comes last, as
    // it unlocks the game that these calls still use.
    SUnitRemoveAllOfType(m_game, UNIT_PLAYER);
    SUnitRemoveAllOfType(m_game, UNIT_MONSTER);
    m_game->apActs[0] = nullptr;  // the grid frees its act
    vqworld::GridFree(m_grid);
    SCmdBuild::TearDown();
  }
  // Creates a unit of class 0 in the middle of the given room: the room's corner plus half its
  // size in both directions. The cases check the result for null before using it.
  Unit* Make(u32 type, int room) {
    const RoomCoords& c = vqworld::GridRoom(m_grid, room, 0)->tRoomCoords;
    return SUnitCreate(m_game, type, 0, c.nGameX + c.nSizeGameX / 2, c.nGameY + c.nSizeGameY / 2,
                       vqworld::GridRoom(m_grid, room, 0), SUNIT_CREATE_PLACE, 0, 0);
  }
  vqworld::Grid* m_grid = nullptr;
};

TEST_F(SCmdBuildRooms, ASkillOnAFarTargetBecomesASkillAtItsPoint) {
  // Players stand in for any target with a path (the grid kit loads no
  // monster rows).
  Unit* near = Make(UNIT_PLAYER, 1);
  Unit* far = Make(UNIT_PLAYER, 3);
  ASSERT_NE(near, nullptr);
  ASSERT_NE(far, nullptr);
  // The far unit's path target is set to values that cannot be mistaken for its position, so 34 12
  // 78 56 in the message proves which point was taken.
  PathSetTargetCoords(static_cast<UnitPath*>(far->hPath), 0x1234, 0x5678);
  const u32 nearId = UnitGetId(near), farId = UnitGetId(far);
  // A target out of the client's sight turns 4C into 4D, and in the alternate form 99 into 9A. An
  // id that no unit has is no reason to change: the message keeps the unit form.
  const struct Case {
    u32 targetType, targetId;
    BOOL alt;
    u8 id;  // what goes out
  } cases[] = {
      {UNIT_PLAYER, nearId, 0, 0x4C},
      {UNIT_PLAYER, nearId, 1, 0x99},
      {UNIT_PLAYER, farId, 0, 0x4D},
      {UNIT_PLAYER, farId, 1, 0x9A},
      {UNIT_PLAYER, 0xDEAD, 0, 0x4C},  // no such unit: the message as asked
  };
  for (const Case& k : cases) {
    SCmdSendSkillOnUnit(m_client, UNIT_PLAYER, 1, k.targetType, k.targetId, 0x0102, 3, 0x0405, k.alt);
    // Called for its side effects: it fills m_lastBytes and empties the queue; the text is not
    // needed here.
    Queued();
    ASSERT_FALSE(m_lastBytes.empty());
    EXPECT_EQ(m_lastBytes[0], k.id) << k.targetId;
    u32 size = 0;
    ASSERT_TRUE(NetGetServerMessageSize(m_lastBytes.data(), static_cast<u32>(m_lastBytes.size()), &size));
    EXPECT_EQ(size, m_lastBytes.size());
  }
  // The far form carries the target's path target point.
  SCmdSendSkillOnUnit(m_client, UNIT_PLAYER, 1, UNIT_PLAYER, farId, 0x0102, 3, 0x0405, 0);
  // The two forms differ in more than the target. The 0x0102 takes four bytes in 4d and two in 4c,
  // so the messages are 17 and 16 bytes long.
  EXPECT_EQ(Queued(), "4d 00 01 00 00 00 02 01 00 00 03 34 12 78 56 05 04");
  SCmdSendSkillOnUnit(m_client, UNIT_PLAYER, 1, UNIT_PLAYER, nearId, 0x0102, 3, 0x0405, 0);
  char want[80];
  // The near unit's id is given out by the game, so the expected text is put together from it at
  // run time.
  std::snprintf(want, sizeof(want), "4c 00 01 00 00 00 02 01 03 00 %02x %02x %02x %02x 05 04", nearId & 0xFF,
                (nearId >> 8) & 0xFF, (nearId >> 16) & 0xFF, nearId >> 24);
  EXPECT_EQ(Queued(), want);
}

TEST_F(SCmdBuildRooms, MonsterMovesCarryTheirPathType) {
  Unit* monster = Make(UNIT_PLAYER, 1);  // any unit with a path
  ASSERT_NE(monster, nullptr);
  auto* path = static_cast<UnitPath*>(monster->hPath);
  // The plain forms take this distance from the path and send it in their last byte; the 9 is
  // looked for there below.
  PathSetMaxDistance(path, 9);
  // Read before any message is built, to be compared with the point that the plain moves of types
  // 5 and 6 send.
  const i32 lastX = PathGetLastStepX(path), lastY = PathGetLastStepY(path);
  // The velocity's clamp needs the stat tables, which the grid kit does not
  // load: it is not looked at here.
  const struct Case {
    i32 type;
    // Type 8 is sent as 11 by all four forms. Types 5 and 6 are sent as they are by the Ex forms
    // only; a plain move turns them into 1 towards a point and into 2 towards a unit. Type 2
    // passes unchanged everywhere.
    u8 point, toUnit, pointEx, toUnitEx;  // the type sent by each form
  } cases[] = {
      {2, 2, 2, 2, 2},
      {8, 11, 11, 11, 11},
      {5, 1, 2, 5, 5},
      {6, 1, 2, 6, 6},
  };
  for (const Case& k : cases) {
    path->eType = k.type;  // set by hand: a player may not take every type
    SCmdSendMonsterMoveToPoint(m_client, monster, 1, 0x0300, 0x0400, 7);
    SCmdSendMonsterMoveToPointEx(m_client, monster, 1, 0x0300, 0x0400, 7, 0xEE, 0xDD);
    SCmdSendMonsterMoveToUnit(m_client, monster, 1, 7, 0x55, 8);
    SCmdSendMonsterMoveToUnitEx(m_client, monster, 1, 7, 0x55, 8, 0xEE, 0xDD);
    Queued();
    const std::vector<u8>& b = m_lastBytes;
    // All four messages are queued before one drain, and m_lastBytes keeps just the last block.
    // The total of 74 bytes shows that they share a block, which the fixed offsets below depend
    // on.
    ASSERT_EQ(b.size(), 16u + 16u + 21u + 21u) << k.type;
    const u8* p = b.data();
    // The messages start at bytes 0, 16, 32 and 53, in the order they were sent: to a point, to a
    // point Ex, to a unit, to a unit Ex.
    const u8* pe = p + 16;
    const u8* u = pe + 16;
    const u8* ue = u + 21;
    for (const u8* m : {p, pe}) {
      EXPECT_EQ(m[0], 0x67);
      EXPECT_EQ(KLoad32(m + 1), UnitGetId(monster));
      EXPECT_EQ(m[5], 1);
      EXPECT_EQ(m[10], 7);
    }
    EXPECT_EQ(p[12], k.point) << k.type;
    EXPECT_EQ(pe[12], k.pointEx) << k.type;
    EXPECT_EQ(p[11], 0);
    EXPECT_EQ(p[15], 9);
    // The Ex forms send the caller's 0xEE and 0xDD in the two places where the plain forms put 0
    // and the path's distance of 9.
    EXPECT_EQ(pe[11], 0xEE);
    EXPECT_EQ(pe[15], 0xDD);
    // A plain move of path type 5 or 6 aims at the path's last step.
    const bool folded = k.type == 5 || k.type == 6;
    EXPECT_EQ(KLoad16(p + 6), folded ? static_cast<u16>(lastX) : 0x0300) << k.type;
    EXPECT_EQ(KLoad16(p + 8), folded ? static_cast<u16>(lastY) : 0x0400) << k.type;
    // The Ex form keeps the caller's point for every type, including 5 and 6, where the plain form
    // swaps it for the last step.
    EXPECT_EQ(KLoad16(pe + 6), 0x0300);
    // A move towards a unit carries the mover's own position at bytes 6 to 9, not the target's.
    // The target is named by its id alone, passed on as given.
    for (const u8* m : {u, ue}) {
      EXPECT_EQ(m[0], 0x68);
      EXPECT_EQ(KLoad16(m + 6), static_cast<u16>(UnitGetX(monster)));
      EXPECT_EQ(KLoad16(m + 8), static_cast<u16>(UnitGetY(monster)));
      EXPECT_EQ(KLoad32(m + 11), 0x55u);
      EXPECT_EQ(m[15], 8);
    }
    // The longer layout moves the path type to byte 17, from byte 12 in the point messages.
    EXPECT_EQ(u[17], k.toUnit) << k.type;
    EXPECT_EQ(ue[17], k.toUnitEx) << k.type;
    EXPECT_EQ(u[16], 0);
    EXPECT_EQ(u[20], 9);
    EXPECT_EQ(ue[16], 0xEE);
    EXPECT_EQ(ue[20], 0xDD);
  }
}

}  // namespace
