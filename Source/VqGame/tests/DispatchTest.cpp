// The dispatch of clients' game messages: the table's rows, who may send
// what when, the activity time, and the checks the handlers share. Client
// bytes of any id and length never halt and answer 0-3.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "UnitKit.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/ITEMS/Items.h"
#include "VqGame/PLAYER/PlrMsg.h"

namespace {

constexpr u32 kPlace = SUNIT_CREATE_PLACE;
constexpr u32 kNeutral = 1;

// The world comes from the kit; this fixture adds one player in a room and a client bound to it.
// Tests drive either the whole dispatcher through Send or a single parser or check directly, and a
// new fixture is built for each test.
class Dispatch : public srvtest::UnitKit {
 protected:
  void SetUp() override {
    UnitKit::SetUp();
    m_player = New(UNIT_PLAYER, 0, kPlace, kNeutral, 0, true);
    ASSERT_NE(m_player, nullptr);
    // Every player the dispatcher sees has its client.
    m_client = ClientCreate(m_game, 2, 0, "d", "");
    ASSERT_NE(m_client, nullptr);
    // The link runs both ways: the player's data points at the client here, and the next line
    // gives the client its unit.
    UnitGetPlayerData(m_player)->pClient = m_client;
    ClientSetPlayerUnit(m_client, m_player);
  }
  void TearDown() override {
    // gtest calls TearDown even when an assertion in SetUp has failed. The client is made only
    // after the player is known to exist, so a non-null client also vouches for m_player.
    if (m_client) {
      // The player outlives the client here, so its pointer is cleared before the record is freed
      // and the kit's own teardown cannot follow a dangling one.
      UnitGetPlayerData(m_player)->pClient = nullptr;
      ClientQueueFreeAll(m_client);
      ClientUnlinkAndFree(m_game, m_client);
    }
    UnitKit::TearDown();
  }
  // A message of the id, the length long, the rest zero.
  static std::vector<u8> Msg(u8 id, i32 length) {
    // At least one byte is allocated, so writing the id stays in bounds even for a length of 0.
    std::vector<u8> m(static_cast<size_t>(length > 0 ? length : 1), 0);
    m[0] = id;
    return m;
  }
  // A negative length stands for the vector's own size; any other value is passed on as given.
  i32 Send(const std::vector<u8>& m, i32 length = -1) {
    return PlrMsgDispatch(m_game, m_player, m.data(), length < 0 ? static_cast<i32>(m.size()) : length);
  }
  static std::vector<u8> Move(u8 id, i32 x, i32 y) {
    // Five bytes: the id, then x and y as 16 bits each, low byte first. An x of 300 (0x012C) is
    // sent as 2C 01, and higher bits are dropped.
    return {id, static_cast<u8>(x), static_cast<u8>(x >> 8), static_cast<u8>(y), static_cast<u8>(y >> 8)};
  }
  // Nine bytes: the id, the type in bytes 1-4 and the unit id in bytes 5-8, both low byte first. A
  // uid of 0x1234 becomes 34 12 00 00.
  static std::vector<u8> ToUnit(u8 id, u32 type, u32 uid) {
    std::vector<u8> m(9, 0);
    m[0] = id;
    for (int i = 0; i < 4; ++i) {
      m[1 + i] = static_cast<u8>(type >> (8 * i));
      m[5 + i] = static_cast<u8>(uid >> (8 * i));
    }
    return m;
  }

  Unit* m_player = nullptr;
  ClientRecord* m_client = nullptr;
};

TEST_F(Dispatch, DispatchSweep) {
  std::vector<u8> m(516, 0);
  for (u32 id = 0; id < 256; ++id) {
    // The buffer is 516 bytes throughout and only the stated length varies. The game and player
    // are not reset between calls, so whatever one message changes is still there for the next.
    for (i32 length = 1; length <= 516; ++length) {
      m.assign(516, 0);
      m[0] = static_cast<u8>(id);
      const i32 r = PlrMsgDispatch(m_game, m_player, m.data(), length);
      ASSERT_GE(r, 0) << std::hex << id << " " << std::dec << length;
      ASSERT_LE(r, 3) << std::hex << id << " " << std::dec << length;
      // Ids outside the table and rows without a handler are refused.
      if (id == 0 || id > PLRMSG_LAST_ID || !ClientMessageTable[id].pfnHandler) {
        ASSERT_EQ(r, 3) << std::hex << id;
      }
    }
  }
  // The same bytes with filler in every field, and with no player at all.
  for (u32 id = 0; id < 256; ++id)
    for (i32 length = 1; length <= 516; length += 5) {
      // With every byte 0xFF, a 16-bit coordinate reads 65535 and a 32-bit field reads 0xFFFFFFFF,
      // which is -1 if taken as signed.
      m.assign(516, 0xFF);
      m[0] = static_cast<u8>(id);
      const i32 r = PlrMsgDispatch(m_game, m_player, m.data(), length);
      ASSERT_TRUE(r >= 0 && r <= 3) << std::hex << id;
      const i32 n = PlrMsgDispatch(m_game, nullptr, m.data(), length);
      ASSERT_TRUE(n >= 0 && n <= 3) << std::hex << id;
    }
}

TEST_F(Dispatch, RowsWithoutAHandlerFollowTheTable) {
  for (u8 id : {0x00, 0x2B, 0x4A, 0x4E, 0x55, 0x56, 0x57, 0x5A, 0x5B, 0x5C, 0x64, 0x65})
    EXPECT_EQ(ClientMessageTable[id].pfnHandler, nullptr) << std::hex << int(id);
  // The flag word is carried as the table gives it.
  const struct {
    u8 id;
    u32 flags;
  } kFlags[] = {{0x01, 0}, {0x13, 1}, {0x14, 0}, {0x16, 1}, {0x2A, 1}, {0x2C, 0}, {0x2E, 1}, {0x30, 0},
                {0x39, 0}, {0x3D, 1}, {0x41, 1}, {0x46, 0}, {0x48, 1}, {0x4A, 1}, {0x4F, 1}, {0x53, 0},
                {0x55, 1}, {0x5C, 1}, {0x5D, 0}, {0x60, 1}, {0x63, 1}, {0x64, 0}};
  // Flags and handlers are independent: 0x4A, 0x55 and 0x5C carry flag 1 although their rows have
  // no handler.
  for (const auto& f : kFlags) EXPECT_EQ(ClientMessageTable[f.id].dwFlags, f.flags) << std::hex << int(f.id);
}

TEST_F(Dispatch, TheGamesOwnIdsAnswerAsTheTableSays) {
  const struct {
    u8 id;
    i32 length;
    // Across these tests 3 means malformed or without a handler, 2 a unit that does not qualify,
    // and 1 a target not found or out of reach. 0 means taken, but also a player turned away
    // before the handler, so 0 alone does not prove that anything was done.
    i32 result;
  } kCases[] = {
      {0x0B, 1, 0}, {0x0B, 2, 3},                 // no effect, when one byte long
      {0x2C, 1, 3}, {0x2C, 9, 3},                 // refused, whatever its length
      {0x2D, 1, 3},                               //
      {0x2E, 3, 0}, {0x2E, 1, 3}, {0x2E, 4, 3},   // taken, when well formed
      {0x39, 5, 3},                               //
      {0x42, 1, 0}, {0x42, 2, 3},                 //
      {0x43, 1, 0}, {0x43, 3, 3},                 //
      {0x45, 9, 3}, {0x52, 5, 3},                 //
      {0x00, 1, 3}, {0x66, 1, 3}, {0xFF, 1, 3},   // outside the table
      {0x2B, 1, 3}, {0x64, 1, 3},                 // no handler
      {0x01, 5, 1}, {0x01, 4, 3}, {0x01, 6, 3},   // a walk to (0, 0): out of reach
      {0x53, 1, 0}, {0x53, 2, 3}, {0x5F, 5, 0},   // the switches and the report
      {0x13, 9, 1}, {0x16, 13, 1},                // interaction with no unit
      // later families: the length is checked
      {0x32, 17, 0}, {0x32, 16, 3},               //
  };
  for (const auto& c : kCases) EXPECT_EQ(Send(Msg(c.id, c.length)), c.result) << std::hex << int(c.id) << " " << c.length;
}

TEST_F(Dispatch, WhoMaySendWhat) {
  // A malformed message tells whether its handler ran (3) or the player was
  // refused first (0).
  const struct {
    u32 mode;
    bool frozen;
    u8 id;
    i32 result;
  } kCases[] = {
      {kNeutral, false, 0x01, 3},      {PLRMODE_DEAD, false, 0x01, 0}, {PLRMODE_DEATH, false, 0x01, 0},
      {kNeutral, true, 0x01, 0},       {PLRMODE_DEAD, false, 0x14, 3}, {PLRMODE_DEAD, false, 0x15, 3},
      {PLRMODE_DEAD, false, 0x3C, 3},  {PLRMODE_DEAD, false, 0x43, 3}, {kNeutral, true, 0x43, 3},
      {PLRMODE_DEAD, false, 0x41, 3},  {kNeutral, false, 0x41, 0},     {PLRMODE_DEATH, false, 0x41, 0},
  };
  // Length 2 is wrong for each id used here; 0x01 wants five bytes and 0x43 wants one. Id 0x41 is
  // the reverse of a walk: it passes in PLRMODE_DEAD alone and is refused both to a living player
  // and during PLRMODE_DEATH.
  for (const auto& c : kCases) {
    m_player->dwMode = c.mode;
    // State 54 is what the "frozen" column switches. Mode and state are both written on each pass,
    // so no case inherits from the one before.
    UnitSetState(m_player, 54, c.frozen);
    EXPECT_EQ(Send(Msg(c.id, 2)), c.result) << std::hex << int(c.id) << " mode " << std::dec << c.mode;
  }
  UnitSetState(m_player, 54, false);
  m_player->dwMode = kNeutral;
  // Without a player only the ids that always pass reach their handlers.
  EXPECT_EQ(PlrMsgDispatch(m_game, nullptr, Msg(0x01, 2).data(), 2), 0);
  // 0x41 depends on the player being dead, so having no player at all does not satisfy it.
  EXPECT_EQ(PlrMsgDispatch(m_game, nullptr, Msg(0x41, 2).data(), 2), 0);
  // The 3 comes from the length check, which shows that the handler was reached with a null
  // player. The temporary vector lives until the end of the full expression, so its data stays
  // valid during the call.
  EXPECT_EQ(PlrMsgDispatch(m_game, nullptr, Msg(0x3C, 2).data(), 2), 3);
}

TEST_F(Dispatch, TheActivityTimeIsRefreshedUnlessItHoldsZeroOrOne) {
  // 2 is the smallest value that gets replaced. The bound of 1000000000 lies far above 2 and 77,
  // so passing it takes a fresh large value, not a small increase of the old one.
  for (u32 before : {0u, 1u, 2u, 77u}) {
    m_game->dwActivitySeconds = before;
    Send(Msg(0x0B, 1));
    if (before <= 1)
      EXPECT_EQ(m_game->dwActivitySeconds, before);
    else
      EXPECT_GT(m_game->dwActivitySeconds, 1000000000u);
  }
  // A refused message leaves it alone.
  m_game->dwActivitySeconds = 77;
  // The same one-byte 0x0B refreshed the time a moment ago, so the player's mode is the only thing
  // that can hold it back now.
  m_player->dwMode = PLRMODE_DEAD;
  Send(Msg(0x0B, 1));
  EXPECT_EQ(m_game->dwActivitySeconds, 77u);
}

TEST_F(Dispatch, PointRangeIsASquareOverSixteenBitCoordinates) {
  const i32 x = UnitGetX(m_player), y = UnitGetY(m_player);
  // Each axis is compared on its own and the limit is inclusive. An offset of (50, 50) passes
  // range 50 although it is about 70 away in a straight line, while (51, 0) fails.
  const struct {
    i32 dx, dy, range, result;
  } kCases[] = {{0, 0, 0, 0},   {50, 50, 50, 0}, {-50, 50, 50, 0}, {51, 0, 50, 1},
                {0, -51, 50, 1}, {3, 3, 2, 1},   {2, -2, 2, 0}};
  for (const auto& c : kCases)
    EXPECT_EQ(PlrMsgCheckPointRange(m_player, x + c.dx, y + c.dy, c.range), c.result) << c.dx << "," << c.dy;
  // Coordinates are read as u16: 65536 past the unit is the unit itself.
  EXPECT_EQ(PlrMsgCheckPointRange(m_player, x + 65536, y - 65536, 0), 0);
}

TEST_F(Dispatch, MoveToLocation) {
  SUnitSetClient(m_player, nullptr);  // first without a client
  const i32 x = UnitGetX(m_player), y = UnitGetY(m_player);
  auto* data = static_cast<PlayerData*>(m_player->uTypeData);
  m_game->nFrame = 40;
  i32 ox = -1, oy = -1;
  EXPECT_EQ(PlrMsgParseMoveToLocation(m_game, m_player, Move(0x01, x + 10, y - 10).data(), 5, &ox, &oy), 0);
  EXPECT_EQ(ox, x + 10);
  EXPECT_EQ(oy, y - 10);
  EXPECT_EQ(data->nLastMoveFrame, 40);

  // 50 frames have passed since the last accepted move, more than a snap-back needs, so the
  // missing client is what leaves nLastMoveFrame at 40.
  m_game->nFrame = 90;
  // 51 is one past the reach of 50. A refusal also zeroes both outputs instead of leaving the
  // earlier target in them.
  EXPECT_EQ(PlrMsgParseMoveToLocation(m_game, m_player, Move(0x01, x + 51, y).data(), 5, &ox, &oy), 1);
  EXPECT_EQ(ox, 0);
  EXPECT_EQ(oy, 0);
  EXPECT_EQ(data->nLastMoveFrame, 40);  // no client to snap back: nothing kept

  EXPECT_EQ(PlrMsgParseMoveToLocation(m_game, m_player, Move(0x01, x, y).data(), 4, &ox, &oy), 3);

  // With a client: one snap-back to the server's position per 25 frames of
  // refused moves.
  ClientRecord* c = ClientCreate(m_game, 7, 0, "Snap", "");
  ASSERT_NE(c, nullptr);
  ClientSetPlayerUnit(c, m_player);
  SUnitSetClient(m_player, c);
  // The expected eleven bytes carry the unit's id and its unchanged position, low byte first, not
  // the x - 60 the client asked for.
  const u8 snap[] = {0x15, 0x00, static_cast<u8>(m_player->dwUnitId), static_cast<u8>(m_player->dwUnitId >> 8),
                     static_cast<u8>(m_player->dwUnitId >> 16), static_cast<u8>(m_player->dwUnitId >> 24),
                     static_cast<u8>(x), static_cast<u8>(x >> 8), static_cast<u8>(y), static_cast<u8>(y >> 8), 0x01};
  // The gap must exceed 25 frames. From 40, frame 65 is exactly 25 later and sends nothing; 66
  // sends and becomes the new mark, so 91 is again too early and 92 sends. A refusal that sends
  // nothing leaves the mark alone, otherwise 60 would have pushed 66 back.
  const struct {
    i32 frame;
    bool sent;
  } kFrames[] = {{60, false}, {65, false}, {66, true}, {67, false}, {91, false}, {92, true}};
  m_game->nFrame = 40;
  data->nLastMoveFrame = 40;
  for (const auto& f : kFrames) {
    m_game->nFrame = f.frame;
    EXPECT_EQ(PlrMsgParseMoveToLocation(m_game, m_player, Move(0x01, x - 60, y).data(), 5, &ox, &oy), 1);
    std::vector<u8> queued;
    for (ClientMessageBlock* b = ClientQueueGetHead(c); b; b = b->pNext) queued.insert(queued.end(), b->abData, b->abData + b->nUsed);
    // Emptied after each frame, so the next comparison sees only the bytes that frame queued.
    ClientQueueFreeAll(c);
    if (f.sent) {
      ASSERT_EQ(queued.size(), sizeof(snap)) << f.frame;
      EXPECT_EQ(0, std::memcmp(queued.data(), snap, sizeof(snap))) << f.frame;
    } else {
      EXPECT_TRUE(queued.empty()) << f.frame;
    }
  }
  // The player lets go of the client before the record is freed.
  SUnitSetClient(m_player, nullptr);
  ClientUnlinkAndFree(m_game, c);
  Unit* monster = New(UNIT_MONSTER, MonsterClass(), kPlace, 1, 0, true);
  ASSERT_NE(monster, nullptr);
  EXPECT_EQ(PlrMsgParseMoveToLocation(m_game, monster, Move(0x01, x, y).data(), 5, &ox, &oy), 2);
}

TEST_F(Dispatch, MoveToUnit) {
  Unit* monster = New(UNIT_MONSTER, MonsterClass(), kPlace, 1, 0, true);
  ASSERT_NE(monster, nullptr);
  u32 type = 9, id = 9;
  EXPECT_EQ(PlrMsgParseMoveToUnit(m_game, m_player, ToUnit(0x02, UNIT_MONSTER, monster->dwUnitId).data(), 9, &type, &id), 0);
  EXPECT_EQ(type, UNIT_MONSTER);
  EXPECT_EQ(id, monster->dwUnitId);

  // The length is judged first, then the type, then whether such a unit exists: a short message
  // gives 3, a type that names no kind of unit 2, and a valid type with an unknown id 1.
  const struct {
    u32 type, id;
    i32 length, result;
  } kCases[] = {{UNIT_MONSTER, monster->dwUnitId, 8, 3},
                {UNIT_NONE, monster->dwUnitId, 9, 2},
                {0xFFFFFFFFu, 1, 9, 2},
                {UNIT_MONSTER, monster->dwUnitId + 1000, 9, 1},
                {UNIT_OBJECT, 0xFFFFFFFFu, 9, 1}};
  for (const auto& c : kCases) {
    EXPECT_EQ(PlrMsgParseMoveToUnit(m_game, m_player, ToUnit(0x02, c.type, c.id).data(), c.length, &type, &id),
              c.result)
        << c.type << " " << c.id;
    // Each refusal clears both outputs, so a caller never sees the rejected type or id.
    EXPECT_EQ(type, 0u);
    EXPECT_EQ(id, 0u);
  }
  // Out of reach on one axis.
  EXPECT_EQ(PlrMsgCheckUnitTarget(m_game, m_player, UNIT_MONSTER, monster->dwUnitId, 0),
            UnitGetX(monster) == UnitGetX(m_player) && UnitGetY(monster) == UnitGetY(m_player) ? 0 : 1);
}

TEST_F(Dispatch, TheCursorItemIsInReachWhereverItLies) {
  const i32 row = DataTablesGetItemsIndexFromCode(ItemCode("swd "));
  ASSERT_GE(row, 0);
  Unit* item = New(UNIT_ITEM, row, kPlace, ITEM_MODE_CURSOR);
  ASSERT_NE(item, nullptr);
  ItemModePutOnCursor(m_game, m_player, item);
  ASSERT_EQ(INVENTORYGetCursorItem(m_player->pInventory), item);
  // Even a unit on the player's own spot is 0 away, which is more than -1, so no distance could
  // pass this range. The 0 shows that the cursor item skips the range check.
  EXPECT_EQ(PlrMsgCheckUnitTarget(m_game, m_player, UNIT_ITEM, item->dwUnitId, -1), 0);
}

TEST_F(Dispatch, SameActNeedsBothInRooms) {
  Unit* monster = New(UNIT_MONSTER, MonsterClass(), kPlace, 1, 0, true);
  ASSERT_NE(monster, nullptr);
  EXPECT_EQ(PlrMsgCheckSameAct(m_player, monster), 0);
  // The last argument is false here and true for the other units: this monster is created without
  // being placed in a room.
  Unit* loose = New(UNIT_MONSTER, MonsterClass(), kPlace, 1, 0, false);
  ASSERT_NE(loose, nullptr);
  EXPECT_EQ(PlrMsgCheckSameAct(m_player, loose), 2);
  // Asked in both orders, because the roomless unit must be caught on either side.
  EXPECT_EQ(PlrMsgCheckSameAct(loose, m_player), 2);
}

}  // namespace
