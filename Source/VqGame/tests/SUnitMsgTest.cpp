// A unit's update messages: the queued ones with their bytes, the stat sizes,
// the life message's receivers, the state streams (clamping, the sent and
// unsent states and stats, the length limit of 0xAA, the three forms of a
// changed state) and the small notices.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>

#include "UnitMsgKit.h"
#include "Tessel/KBytes.h"
#include "VqCommon/Chat/Chat.h"
#include "VqCommon/DATATBLS/States.h"
#include "VqGame/UNIT/SUnitMsg.h"

namespace {

class SUnitMsg : public srvtest::UnitMsgKit {
 protected:
  // Bytes of a message: values of the given widths, little-endian.
  struct Bytes {
    std::vector<u8> b;
    // Keeps the low eight bits and returns the object, so a message can be written as one chain in
    // wire order.
    Bytes& U8(u32 v) {
      b.push_back(static_cast<u8>(v));
      return *this;
    }
    // Low byte first: 0x0155 becomes 55 01. The cast in U8 drops the higher bits, so no masking is
    // needed.
    Bytes& U16(u32 v) { return U8(v).U8(v >> 8); }
    Bytes& U32(u32 v) { return U16(v).U16(v >> 16); }
  };
  // GoogleTest allows ASSERT macros only in functions returning void, so this one merely records a
  // failure and the tests assert on the pointer themselves.
  Unit* Monster() {
    Unit* m = New(UNIT_MONSTER, PlainMonsterClass());
    EXPECT_NE(m, nullptr);
    return m;
  }
  // The only message client 0 got after sending the unit's queue.
  std::vector<u8> SentQueued(Unit* unit) {
    // Sending leaves the queue as it is. Without the free that follows, the next row of a table
    // would get this message again.
    SUnitMsgSendQueued(unit, m_clients[0]);
    SUnitMsgFreeQueue(unit);
    const auto got = Sent(0);
    EXPECT_EQ(got.size(), 1u);
    // A missing message becomes an empty vector, so the caller's byte comparison fails with
    // readable output.
    return got.empty() ? std::vector<u8>{} : got[0];
  }
};

TEST_F(SUnitMsg, QueuedMessagesCarryTheirContentAndTheUnitsIdentity) {
  Unit* u = Monster();
  ASSERT_NE(u, nullptr);
  const u32 id = UnitGetId(u);
  Unit* target = m_players[1];
  // The bytes do not follow the order of the arguments: skill select sends its last argument first
  // and its first argument last. Progress without a target writes type 6 and id 0xFFFFFFFF in the
  // target's place, and the preload message names no unit at all.
  const struct Case {
    const char* what;
    std::function<void()> queue;
    std::vector<u8> want;
  } cases[] = {
      {"skill select", [&] { SUnitMsgQueueSkillSelect(u, 0x11223344, 0x0155, 1); },
       Bytes{}.U8(0x23).U8(1).U32(id).U8(1).U16(0x0155).U32(0x11223344).b},
      {"skill on unit", [&] { SUnitMsgQueueSkillOnUnit(u, 0x0102, 7, 4, 0xABCDEF01, 9); },
       Bytes{}.U8(0x99).U8(1).U32(id).U16(0x0102).U8(7).U8(4).U32(0xABCDEF01).U16(9).b},
      {"skill at point", [&] { SUnitMsgQueueSkillAtPoint(u, 0x00030002, 5, 5000, 5100, 3); },
       Bytes{}.U8(0x9A).U8(1).U32(id).U32(0x00030002).U8(5).U16(5000).U16(5100).U16(3).b},
      {"progress at a target", [&] { SUnitMsgQueueSkillProgress(u, 44, 12, 2, target, 100, 200); },
       Bytes{}.U8(0xA3).U8(2).U16(44).U16(12).U8(1).U32(id).U8(0).U32(UnitGetId(target)).U32(100).U32(200).b},
      {"progress at a point", [&] { SUnitMsgQueueSkillProgress(u, 44, 12, 2, nullptr, 100, 200); },
       Bytes{}.U8(0xA3).U8(2).U16(44).U16(12).U8(1).U32(id).U8(6).U32(0xFFFFFFFF).U32(100).U32(200).b},
      {"monster preload", [&] { SUnitMsgQueueMonsterPreload(u, 0x1234); }, Bytes{}.U8(0xA4).U16(0x1234).b},
      {"skill end", [&] { SUnitMsgQueueSkillEnd(u, 0x66); }, Bytes{}.U8(0xA5).U8(1).U32(id).U16(0x66).b},
      {"life", [&] { SUnitMsgQueueUpdate(u, 1, id, 77); }, Bytes{}.U8(0xAB).U8(1).U32(id).U8(77).b},
  };
  for (const Case& c : cases) {
    // Queuing is wrapped in a function because it must happen inside the loop, one message at a
    // time, with the queue freed between rows.
    c.queue();
    EXPECT_EQ(Hex(SentQueued(u)), Hex(c.want)) << c.what;
  }
}

TEST_F(SUnitMsg, QueuingMarksTheUnitChangedAndKeepsTheOrder) {
  Unit* u = Monster();
  ASSERT_NE(u, nullptr);
  u->dwFlags &= ~UNIT_FLAG_CHANGED;
  // Ids outside 35-171 and ids no row sends are skipped.
  const u8 low[] = {0x10, 1, 2}, high[] = {0xB0, 1}, unknown[] = {0x50, 0, 0, 0, 0, 0, 0};
  // The three messages that are not sent stand before, between and after sendable ones. This shows
  // that a skipped entry does not end the walk through the queue: 0x10 is 16 and lies below the
  // range, 0xB0 is 176 and lies above it, and 0x50 lies inside but has no row.
  SUnitMsgQueue(u, low, sizeof(low));
  SUnitMsgQueueMonsterPreload(u, 3);
  SUnitMsgQueue(u, unknown, sizeof(unknown));
  SUnitMsgQueueSkillEnd(u, 4);
  SUnitMsgQueue(u, high, sizeof(high));
  SUnitMsgQueueMonsterPreload(u, 5);
  SUnitMsgSendQueued(u, m_clients[0]);
  EXPECT_EQ(Ids(0), (std::vector<std::string>{"a4", "a5", "a4"}));
  // The queue stays until it is freed: a second client gets the same.
  SUnitMsgSendQueued(u, m_clients[1]);
  EXPECT_EQ(Ids(1), (std::vector<std::string>{"a4", "a5", "a4"}));
  SUnitMsgFreeQueue(u);
  EXPECT_EQ(u->pFirstQueuedMsg, nullptr);
  EXPECT_EQ(u->pLastQueuedMsg, nullptr);
  // With the queue freed there is nothing left to send, and the call copes with an empty list.
  SUnitMsgSendQueued(u, m_clients[0]);
  EXPECT_TRUE(Sent(0).empty());
}

TEST_F(SUnitMsg, AStatGoesInTheSmallestMessageItsValueFits) {
  Unit* u = Monster();
  ASSERT_NE(u, nullptr);
  // The highest value of a width already moves on to the next one: 254 fits the byte form, 255
  // takes 16 bits, and 65535 takes 32. The messages are 7, 8 and 10 bytes long.
  const struct Case {
    u32 value;
    std::vector<u8> want;
  } cases[] = {
      {254, Bytes{}.U8(0x9E).U8(12).U32(0x55).U8(254).b},
      {255, Bytes{}.U8(0x9F).U8(12).U32(0x55).U16(255).b},
      {65534, Bytes{}.U8(0x9F).U8(12).U32(0x55).U16(65534).b},
      {65535, Bytes{}.U8(0xA0).U8(12).U32(0x55).U32(65535).b},
      {0xFFFFFFFF, Bytes{}.U8(0xA0).U8(12).U32(0x55).U32(0xFFFFFFFF).b},
  };
  for (const Case& c : cases) {
    SUnitMsgQueueStat(u, 0x55, 12, c.value);
    EXPECT_EQ(Hex(SentQueued(u)), Hex(c.want)) << c.value;
  }
  // The stat number travels in one byte and 254 is the highest allowed; 255 would still fit the
  // byte but halts.
  SUnitMsgQueueStat(u, 0x55, 254, 1);
  EXPECT_EQ(SentQueued(u)[1], 254);
  EXPECT_HALTS(SUnitMsgQueueStat(u, 0x55, 255, 1));
  EXPECT_HALTS(SUnitMsgQueueStat(nullptr, 0x55, 1, 1));
}

TEST_F(SUnitMsg, LifeGoesOnlyToHostilePlayersWithoutAPendingHit) {
  Unit* monster = Monster();
  ASSERT_NE(monster, nullptr);
  const struct Case {
    Unit* unit;
    u32 flags;
    bool sent;
  } cases[] = {
      {monster, 0, true},
      {monster, 0x8000, false},   // the hit update carries the life itself
      {m_players[1], 0, false},   // players are not hostile to each other here
  };
  for (const Case& c : cases) {
    // The flag is set for this row only and cleared below, because two rows share the monster.
    c.unit->dwFlags |= c.flags;
    SUnitMsgQueueUpdate(c.unit, static_cast<u8>(UnitGetType(c.unit)), UnitGetId(c.unit), 64);
    SUnitMsgSendQueued(c.unit, m_clients[0]);
    SUnitMsgFreeQueue(c.unit);
    c.unit->dwFlags &= ~c.flags;
    // The check looks at what arrives, so it does not tell whether a message was held back at
    // queuing or at sending.
    EXPECT_EQ(Ids(0), c.sent ? std::vector<std::string>{"ab"} : std::vector<std::string>{}) << c.flags;
  }
}

TEST_F(SUnitMsg, StatValuesAreClampedToTheirSendBitsNotCut) {
  Unit* u = Monster();
  ASSERT_NE(u, nullptr);
  constexpr i32 kStat = 20, kState = 3;
  // Cutting would give quite different numbers: 300 in eight bits would read 44, and -5 would read
  // 251. With all 32 bits there is nothing to clamp, so an unsigned -1 goes out whole and reads
  // back as -1.
  const struct Case {
    u8 bits;
    bool isSigned;
    i32 value, read;
  } cases[] = {
      {8, false, 200, 200},   {8, false, 300, 255},      {8, false, -5, 0},
      {8, true, 127, 127},    {8, true, 128, 127},       {8, true, -200, -128},
      {1, false, 7, 1},       {31, false, -1, 0},        {32, false, -1, -1},
      {32, true, INT32_MIN, INT32_MIN},
  };
  StatList* list = InState(u, kState, {{kStat, 0, 0}});
  for (const Case& c : cases) {
    // The send width belongs to the stat's table row and not to the list, so one list can serve
    // every case.
    SendStat(kStat, c.bits, 0, c.isSigned);
    StatsListSetStatValue(list, kStat, c.value, 0);
    u8 bytes[64] = {};
    BitBuffer w;
    BitBufferInit(&w, bytes, sizeof(bytes));
    ASSERT_TRUE(SUnitMsgWriteStateStats(&w, list));
    // A second buffer over the same bytes starts reading at the first bit, while the writer stands
    // behind the last entry.
    BitBuffer r;
    BitBufferInit(&r, bytes, sizeof(bytes));
    EXPECT_EQ(ReadEntries(&r), (std::vector<Entry>{{kStat, 0, c.read}})) << int(c.bits) << " " << c.value;
  }
}

TEST_F(SUnitMsg, AllStatesSkipNosendStatesAndStatsWithoutSendBits) {
  Unit* u = Monster();
  ASSERT_NE(u, nullptr);
  // Values have to fit the widths given here or they would be clamped: 500 is below 1024 for ten
  // bits, 33 is below 64 for six, and layer 5 is below 16 for four.
  SendStat(20, 10);
  SendStat(21, 0);       // never sent
  SendStat(22, 6, 4);    // with its layer
  InState(u, 3, {{20, 0, 500}, {21, 0, 9}, {22, 5, 33}});
  UnitSetState(u, 5, 1);  // no stat list
  InState(u, 9, {});      // a list without entries
  StateFlag(STATE_FLAG_NOSEND, 8, true);
  InState(u, 8, {{20, 0, 1}});
  SUnitMsgSendAllStates(u, m_clients[0]);
  const auto got = Sent(0);
  ASSERT_EQ(got.size(), 1u);
  const auto states = ReadAllStates(got[0]);
  // States 3, 5 and 9 arrive in ascending order. State 8 has a stat that could be sent, yet its
  // own flag keeps it out; state 9 has a list, but an empty one counts as no stats.
  ASSERT_EQ(states.size(), 3u);
  EXPECT_EQ(states[0].state, 3);
  EXPECT_TRUE(states[0].stats);
  EXPECT_EQ(states[0].entries, (std::vector<Entry>{{20, 0, 500}, {22, 5, 33}}));
  EXPECT_EQ(states[1].state, 5);
  EXPECT_FALSE(states[1].stats);
  EXPECT_EQ(states[2].state, 9);
  EXPECT_FALSE(states[2].stats);
  EXPECT_EQ(got[0][1], UNIT_MONSTER);
  // The header is the message id, the unit's type, then its id from byte 2 on.
  EXPECT_EQ(KLoad32(got[0].data() + 2), UnitGetId(u));
  // Without any state: the end mark alone.
  Unit* bare = Monster();
  SUnitMsgSendAllStates(bare, m_clients[0]);
  // The byte after the unit's id is the length of the whole message, 1 + 1 + 4 + 1 + 1 = 8 here,
  // and 255 ends the states.
  EXPECT_EQ(Hex(Sent(0).at(0)), Hex(Bytes{}.U8(0xAA).U8(1).U32(UnitGetId(bare)).U8(8).U8(255).b));
}

TEST_F(SUnitMsg, AllStatesBeginNoStateOnceTheStreamHolds212Bytes) {
  Unit* u = Monster();
  ASSERT_NE(u, nullptr);
  // Five 32-bit stats: each state takes 8 + 1 + 5 x 41 + 9 = 223 bits; seven
  // fill 196 bytes, eight 223, so the ninth and every later one are left out.
  for (i32 s = 20; s < 25; ++s) SendStat(s, 32);
  const i32 states = std::min(StatesGetNumStates(), 12);
  // At least states 1 to 9 must exist, or there would be no ninth state to leave out.
  ASSERT_GE(states, 10);
  for (i32 s = 1; s < states; ++s) InState(u, s, {{20, 0, s}, {21, 0, 1}, {22, 0, 2}, {23, 0, 3}, {24, 0, 4}});
  SUnitMsgSendAllStates(u, m_clients[0]);
  const auto got = Sent(0);
  ASSERT_EQ(got.size(), 1u);
  const auto read = ReadAllStates(got[0]);
  // The limit is tested before a state begins and does not cap the length. With seven states the
  // stream holds 196 bytes, below 212, so the eighth is written whole and takes it to 223.
  ASSERT_EQ(read.size(), 8u);
  for (size_t i = 0; i < read.size(); ++i) {
    EXPECT_EQ(read[i].state, static_cast<i32>(i + 1));
    // The eighth state has all five entries too, so none is broken off halfway.
    EXPECT_EQ(read[i].entries.size(), 5u);
  }
}

TEST_F(SUnitMsg, AChangedStateGoesWithItsStatsAloneOrAsGone) {
  Unit* u = Monster();
  ASSERT_NE(u, nullptr);
  SendStat(20, 12);
  InState(u, 3, {{20, 0, 1000}});
  UnitSetState(u, 5, 1);
  InState(u, 6, {{20, 0, 1}});
  UnitSetState(u, 7, 1);
  StateFlag(STATE_FLAG_NOSEND, 7, true);
  // Setting up the states marks them as changed. Without this the first send would not be empty.
  UnitClearStateUpdateBits(u);
  SUnitMsgSendChangedStates(u, m_clients[0]);
  EXPECT_TRUE(Sent(0).empty());  // nothing changed
  UnitSetState(u, 3, 0);
  UnitSetState(u, 3, 1);  // set again: its stats go along
  UnitSetState(u, 4, 1);  // new, without stats
  UnitSetState(u, 5, 0);  // gone
  UnitSetState(u, 7, 0);  // gone, but not sent
  // State 6 has a list but did not change, so it must be missing from the three messages that
  // follow.
  SUnitMsgSendStates(u, m_clients[0], 0);
  const auto got = Sent(0);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0][0], 0xA8);
  // This form varies in length, so byte 6 holds the size of the whole message. The state follows
  // in byte 7 and the stat entries begin at byte 8.
  EXPECT_EQ(got[0][6], got[0].size());
  EXPECT_EQ(got[0][7], 3);
  BitBuffer r;
  BitBufferInit(&r, const_cast<u8*>(got[0].data()) + 8, static_cast<i32>(got[0].size() - 8));
  EXPECT_EQ(ReadEntries(&r), (std::vector<Entry>{{20, 0, 1000}}));
  // The forms without stats have a fixed size of seven bytes and carry no length.
  EXPECT_EQ(Hex(got[1]), Hex(Bytes{}.U8(0xA7).U8(1).U32(UnitGetId(u)).U8(4).b));
  EXPECT_EQ(Hex(got[2]), Hex(Bytes{}.U8(0xA9).U8(1).U32(UnitGetId(u)).U8(5).b));
}

TEST_F(SUnitMsg, NoticesOverlayEventSoundAndOverheadText) {
  Unit* a = m_players[0];
  Unit* b = m_players[1];
  // The overlay of the unit's overlay list, when the table has that row.
  StatList* overlay = StatsAllocList(b->pMemPool, STATLIST_OVERLAY, 0, UNIT_PLAYER, UnitGetId(b), __FILE__, __LINE__);
  StatsListLinkToUnit(b, overlay, 1);
  // The first and last rows of the table, then the two values just outside it.
  for (i32 v : {0, sgtDataTables.nNumOverlay - 1, sgtDataTables.nNumOverlay, -1}) {
    StatsListSetStatValue(overlay, STATS_OVERLAY, v, 0);
    SUnitMsgSendOverlay(b, m_clients[0]);
    const bool shown = v >= 0 && v < sgtDataTables.nNumOverlay;
    EXPECT_EQ(Hex(shown ? Sent(0).at(0) : std::vector<u8>{}),
              Hex(shown ? Bytes{}.U8(0x11).U8(0).U32(UnitGetId(b)).U16(static_cast<u32>(v)).b : std::vector<u8>{}))
        << v;
    // Reading also empties the client's messages, so nothing is carried into the next value.
    Sent(0);
  }
  // An event for everyone, then one for player A alone.
  SUnitSetEventId(b, 27, 0);
  SUnitMsgSendEventId(b, m_clients[0]);
  SUnitMsgSendEventId(b, m_clients[1]);
  EXPECT_EQ(Hex(Sent(0).at(0)), Hex(Bytes{}.U8(0x2C).U8(0).U32(UnitGetId(b)).U16(27).b));
  // This read also empties client 1, which the check for no message further down relies on.
  EXPECT_EQ(Sent(1).size(), 1u);
  // The argument now holds player A's unit id, which limits the event to that player's client; 0
  // addressed everyone.
  SUnitSetEventId(b, 15, UnitGetId(a));
  SUnitMsgSendEventId(b, m_clients[0]);
  SUnitMsgSendEventId(b, m_clients[1]);
  EXPECT_EQ(Sent(0).size(), 1u);
  EXPECT_TRUE(Sent(1).empty());
  // Overhead text: the text with the speaker; once gone, 0x76.
  b->pOverheadMsg = ChatAllocMessage(b->pMemPool, "hello there", 0);
  ChatSetLanguage(b->pOverheadMsg, 12);
  SUnitMsgSendOverheadMessage(b, m_clients[0]);
  // Eleven bytes of header: message id, 5, the language, the unit's type and id, and three zeros.
  // The text and its closing 0 follow.
  std::vector<u8> want = Bytes{}.U8(0x26).U8(5).U8(12).U8(0).U32(UnitGetId(b)).U8(0).U8(0).U8(0).b;
  for (const char* c = "hello there"; *c; ++c) want.push_back(static_cast<u8>(*c));
  want.push_back(0);
  EXPECT_EQ(Hex(Sent(0).at(0)), Hex(want));
  // A text of the record's full length ends within the message.
  std::memset(b->pOverheadMsg->szText, 'x', sizeof(b->pOverheadMsg->szText));
  SUnitMsgSendOverheadMessage(b, m_clients[0]);
  const auto longText = Sent(0).at(0);
  // Header, at most 255 characters and the closing 0 make 267 bytes.
  EXPECT_EQ(longText.size(), 11u + 255u + 1u);
  EXPECT_EQ(longText.back(), 0);
  ChatFreeMessage(b->pMemPool, b->pOverheadMsg);
  // The unit would otherwise keep a pointer to the freed message; null is what makes the next send
  // report the text as gone.
  b->pOverheadMsg = nullptr;
  SUnitMsgSendOverheadMessage(b, m_clients[0]);
  EXPECT_EQ(Hex(Sent(0).at(0)), Hex(Bytes{}.U8(0x76).U8(0).U32(UnitGetId(b)).b));
}

}  // namespace
