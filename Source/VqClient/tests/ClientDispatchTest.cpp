// The dispatcher: its table against the transport's length rule, buffers cut
// into messages and dropped from the first one that fails, and the unit
// queues that park unit-bound messages until the unit's update.
#include <gtest/gtest.h>

#include <vector>

#include "Platform/PlatTime.h"
#include "Tessel/KBytes.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/Msg.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/UNITS/Units.h"
#include "net/SRC/NetServerMsg.h"
#include "net/SRC/VqNet.h"

namespace {

void Dispatch(const std::vector<u8>& m) { DispatchServerMessages(m.data(), static_cast<i32>(m.size())); }

std::vector<u8> Join(std::initializer_list<std::vector<u8>> parts) {
  std::vector<u8> all;
  for (const std::vector<u8>& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Game info with the difficulty d: the message whose effect the buffer tests read.
std::vector<u8> Info(u8 d) { return {0x01, d, 0, 0, 0, 0, 0, 0}; }

TEST(ClientDispatchTable, TheTableAndTheLengthRuleAreOneList) {
  for (u32 id = 0; id < NET_SMSG_LIST_SIZE; ++id) {
    const i32 rule = NetServerSizeEntry(static_cast<u8>(id));
    const i32 table = id < SERVER_MESSAGE_ROWS ? ServerMessageTable[id].size : kNetServerMessageSizes[id];
    if (id == 0x17 || id == 0x80) {
      EXPECT_EQ(rule, NET_SIZE_NONE) << std::hex << id;
      EXPECT_NE(table, NET_SIZE_NONE) << std::hex << id;
    } else {
      EXPECT_EQ(rule, table) << std::hex << id;
    }
  }
  EXPECT_EQ(ServerMessageTable[0x17].size, SERVER_MESSAGE_VARIABLE);
  EXPECT_EQ(ServerMessageTable[0x80].size, 4);
  // Unit-bound rows have an empty handler; the slot takes the longest (0x68).
  for (u32 id : {0x0Cu, 0x0Du, 0x0Eu, 0x0Fu, 0x10u, 0x4Cu, 0x4Du, 0x67u, 0x6Du, 0x72u}) {
    EXPECT_NE(ServerMessageTable[id].unitHandler, nullptr) << std::hex << id;
    EXPECT_EQ(ServerMessageTable[id].handler, nullptr) << std::hex << id;
  }
  EXPECT_EQ(UnitMessageSlotSize(), 26u);
}

class ClientDispatch : public testing::Test {
 protected:
  void SetUp() override {
    PlatTestClockEnable(true);
    ClientResetSettings();
    ClientGameInit();
  }
  void TearDown() override {
    ClientShutdown();
    PlatTestClockEnable(false);
  }
  // A server unit of the type without a position, in its table.
  static Unit* Make(u32 type, u32 id) {
    Unit* u = UnitAlloc(nullptr, type, __FILE__, __LINE__);
    u->eType = type;
    u->dwUnitId = id;
    EXPECT_EQ(ClientUnitTableInsert(u), 1);
    return u;
  }
  static u32 Queued(Unit* u) {
    const UnitMessageQueue* q = ClientUnitGetQueuedMessage(u);
    return q ? q->count : 0;
  }
};

TEST_F(ClientDispatch, ABufferIsAppliedUpToItsFirstBadMessage) {
  const struct Case {
    const char* what;
    std::vector<u8> buffer;
    u8 difficulty;
  } cases[] = {
      {"two good messages", Join({Info(1), Info(2)}), 2},
      {"an id without a length (0x2B)", Join({Info(1), {0x2B, 0, 0, 0}, Info(2)}), 1},
      {"0x17, which the server never sends", Join({Info(1), {0x17, 0, 0, 0, 0, 0}, Info(2)}), 1},
      {"0x80, which the server never sends", Join({Info(1), {0x80, 0, 0, 0}, Info(2)}), 1},
      {"a system id in the game queue", Join({Info(1), {0xB0}, Info(2)}), 1},
      {"a message cut short", Join({Info(1), {0x01, 2, 0, 0}}), 1},
      {"a variable length past the end", Join({Info(1), {0x16, 40, 0, 1}, Info(2)}), 1},
      {"a variable length of 0", Join({Info(1), {0x3E, 0}, Info(2)}), 1},
  };
  for (const Case& c : cases) {
    ClientSetDifficulty(0);
    Dispatch(c.buffer);
    EXPECT_EQ(ClientGetDifficulty(), c.difficulty) << c.what;
  }
  // The empty queue's -1 does nothing.
  DispatchServerMessages(nullptr, -1);
}

TEST_F(ClientDispatch, UnitBoundMessagesWaitOnTheirUnitUntilItsUpdate) {
  Unit* object = Make(UNIT_OBJECT, 70);
  const std::vector<u8> mode = {0x0C, UNIT_OBJECT, 70, 0, 0, 0, 1, 2, 3};
  // A message for a unit the client does not know is dropped.
  Dispatch({0x0C, UNIT_OBJECT, 71, 0, 0, 0, 1, 2, 3});
  EXPECT_EQ(ClientUnitGetQueuedMessage(object), nullptr);

  // Four fit a new queue of five slots; the fifth grows it to ten first.
  Dispatch(Join({mode, mode, mode, mode}));
  ASSERT_NE(ClientUnitGetQueuedMessage(object), nullptr);
  EXPECT_EQ(ClientUnitGetQueuedMessage(object)->capacity, 5u);
  EXPECT_EQ(Queued(object), 4u);
  Dispatch(mode);
  EXPECT_EQ(ClientUnitGetQueuedMessage(object)->capacity, 10u);
  EXPECT_EQ(Queued(object), 5u);
  const u8* slot = ClientUnitGetQueuedMessage(object)->slots + 4 * UnitMessageSlotSize();
  EXPECT_EQ(std::vector<u8>(slot, slot + mode.size()), mode);

  // The update replays and empties the queue; the record stays.
  ClientUnitUpdate(object);
  EXPECT_EQ(Queued(object), 0u);
  EXPECT_EQ(ClientUnitGetQueuedMessage(object)->capacity, 10u);
}

TEST_F(ClientDispatch, AMonsterMessageNamesItsMonsterAtOffsetOne) {
  // Offsets 1-4 say 0x00000020; 2-5 would say 0x07000000.
  Unit* monster = Make(UNIT_MONSTER, 0x20);
  Unit* decoy = Make(UNIT_MONSTER, 0x07000000);
  std::vector<u8> m(16, 0);
  m[0] = 0x67;
  KStore32(m.data() + 1, 0x20);
  m[5] = 7;
  Dispatch(m);
  EXPECT_EQ(Queued(monster), 1u);
  EXPECT_EQ(Queued(decoy), 0u);
  // The messages without a unit reference are taken and have no effect.
  Dispatch({0x6E, 0x72});
  EXPECT_EQ(Queued(monster), 1u);
}

TEST_F(ClientDispatch, AUnitGoneFromItsTableIsNotReplayedAndItsQueueGoesWithIt) {
  Unit* first = Make(UNIT_OBJECT, 9);
  Dispatch({0x0C, UNIT_OBJECT, 9, 0, 0, 0, 1, 2, 3});
  ASSERT_EQ(Queued(first), 1u);
  // Announced again: the stale copy and its queue are freed.
  Unit* second = UnitAlloc(nullptr, UNIT_OBJECT, __FILE__, __LINE__);
  second->eType = UNIT_OBJECT;
  second->dwUnitId = 9;
  ASSERT_EQ(ClientUnitInsertOrReplace(second), second);
  EXPECT_EQ(FindClientUnit(9, UNIT_OBJECT), second);

  // A unit its update removed (here: one no table holds) keeps its queue unplayed.
  Unit* gone = UnitAlloc(nullptr, UNIT_OBJECT, __FILE__, __LINE__);
  gone->eType = UNIT_OBJECT;
  gone->dwUnitId = 10;
  const std::vector<u8> m = {0x0C, UNIT_OBJECT, 10, 0, 0, 0, 1, 2, 3};
  ASSERT_TRUE(UnitMessageQueueAppend(gone, m.data(), static_cast<u32>(m.size())));
  ClientUnitUpdate(gone);
  EXPECT_EQ(Queued(gone), 1u);
  ClientUnitFree(gone);
  // A message longer than a slot is refused.
  std::vector<u8> longer(UnitMessageSlotSize() + 1, 0x0C);
  EXPECT_FALSE(UnitMessageQueueAppend(second, longer.data(), static_cast<u32>(longer.size())));
}

}  // namespace

namespace {

TEST_F(ClientDispatch, ABrokenQueueIsEmptiedNotReplayed) {
  Unit* object = Make(UNIT_OBJECT, 80);
  const std::vector<u8> mode = {0x0C, UNIT_OBJECT, 80, 0, 0, 0, 1, 2, 3};
  Dispatch(Join({mode, mode}));
  UnitMessageQueue* q = ClientUnitGetQueuedMessage(object);
  ASSERT_NE(q, nullptr);
  // A count above the capacity, then a slot whose id no unit takes.
  q->count = q->capacity + 1;
  ClientUnitUpdate(object);
  EXPECT_EQ(q->count, 0u);
  Dispatch(mode);
  q->slots[0] = 0x01;
  ClientUnitUpdate(object);
  EXPECT_EQ(q->count, 0u);
}

}  // namespace
