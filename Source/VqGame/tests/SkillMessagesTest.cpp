// The client's skill requests as the server's dispatcher takes them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DamageKit.h"
#include "PlayerClientKit.h"
#include "SkillScript.h"
#include "Tessel/KBytes.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/PLAYER/PlrMsg.h"
#include "VqGame/PLAYER/PlrMsgSkill.h"
#include "VqGame/UNIT/SUnit.h"

namespace {

// Feeds raw client messages to the server's dispatcher and checks the result code and whatever is
// queued back for the client. Word lays out the nine-byte requests, Send hands the bytes to
// PlrMsgDispatch for a player, and Sent takes the replies. Taking the replies empties the queue,
// so a test calls Sent once after its setup lines to drop what they queued, then again after the
// request it examines. The checks expect 0 for a request that was handled and 3 for one that is
// malformed or names something the player cannot use.
class SkillMessages : public srvtest::SessionKit<vqsrv::SkillSession> {
 protected:
  i32 Send(Unit* player, std::vector<u8> m) {
    return PlrMsgDispatch(Game(), player, m.data(), static_cast<i32>(m.size()));
  }
  // Both values go in low byte first, a in bytes 1 to 4 and b in bytes 5 to 8. Word(0x3C, 180,
  // 0xFFFFFFFF) gives 3C B4 00 00 00 FF FF FF FF.
  static std::vector<u8> Word(u8 id, u32 a, u32 b) {
    std::vector<u8> m(9, 0);
    m[0] = id;
    for (int i = 0; i < 4; ++i) m[1 + i] = static_cast<u8>(a >> (8 * i)), m[5 + i] = static_cast<u8>(b >> (8 * i));
    return m;
  }
  std::vector<std::vector<u8>> Sent(Unit* player) { return srvtest::TakeQueuedMessages(SUnitGetClient(player)); }
};

TEST_F(SkillMessages, EveryRequestOfTheWrongLengthIsMalformed) {
  Unit* p = Player("P", 1);
  Lines({"skill P 180 1"});
  // Each size counts the id byte too, and the loop tries one byte less and one byte more.
  const struct {
    u8 id;
    u32 size;
  } rows[] = {{0x05, 5}, {0x06, 9}, {0x07, 9}, {0x08, 5}, {0x09, 9}, {0x0A, 9}, {0x0C, 5}, {0x0D, 9}, {0x0E, 9},
              {0x0F, 5}, {0x10, 9}, {0x11, 9}, {0x12, 1}, {0x3A, 3}, {0x3B, 3}, {0x3C, 9}, {0x4C, 5}, {0x51, 9}};
  for (const auto& r : rows)
    for (u32 size : {r.size - 1, r.size + 1}) {
      // The one-byte request 0x12 minus one leaves no byte to hold the id.
      if (size == 0) continue;
      std::vector<u8> m(size, 0);
      m[0] = r.id;
      EXPECT_EQ(Send(p, m), 3) << std::hex << int{r.id} << " of " << std::dec << size;
    }
}

TEST_F(SkillMessages, ChoosingASkillIsHandledEvenForTheDeadAndRemembered) {
  Unit* p = Player("P", 1);
  Lines({"skill P 180 1"});
  Sent(p);
  p->dwMode = PLRMODE_DEAD;
  ASSERT_EQ(Send(p, Word(0x3C, 180, 0xFFFFFFFFu)), 0);
  const auto m = Sent(p);
  ASSERT_FALSE(m.empty());
  EXPECT_EQ(m.back()[0], 0x23);
  EXPECT_EQ(m.back()[6], 0) << "the right hand";
  EXPECT_EQ(KLoad16(m.back().data() + 7), 180);
  // Both start at values the checks don't expect, so the getter has to write them.
  i32 skill = -1;
  u32 owner = 0;
  PlayerGetRememberedRightSkill(p, &skill, &owner);
  EXPECT_EQ(skill, 180);
  EXPECT_EQ(owner, 0xFFFFFFFFu);
  EXPECT_EQ(Send(p, Word(0x3C, 181, 0xFFFFFFFFu)), 3) << "a skill the player lacks";
  EXPECT_EQ(Send(p, Word(0x3C, 0x7FFFFFFFu, 0xFFFFFFFFu)), 3) << "past the skill count";
  EXPECT_EQ(Send(p, Word(0x3C, 180, 7)), 3) << "no item grants it";
  EXPECT_EQ(Send(p, Word(0x05, 0, 0)), 0) << "a skill at a point waits for the living";
}

TEST_F(SkillMessages, HotKeysStoreASkillOrNone) {
  Unit* p = Player("P", 1);
  Lines({"skill P 180 1"});
  ClientRecord* client = SUnitGetClient(p);
  // The word packs the key into the high 16 bits, the side into bit 15 and the skill into the low
  // 15 bits. 0x000380B4 is key 3, side 1, skill 180, while 0x7FFF in the low bits clears the key
  // and reads back as -1.
  const struct {
    u32 word;
    i32 result;
    i16 stored;
    u8 side;
  } cases[] = {
      {3u << 16 | 0x8000 | 180, 0, 180, 1},
      {4u << 16 | 0x7FFF, 0, -1, 0},   // no skill
      {5u << 16 | 181, 3, 0, 0},       // one the player lacks
      {16u << 16 | 180, 3, 0, 0},      // no seventeenth key
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Send(p, Word(0x51, c.word, 0xFFFFFFFFu)), c.result) << std::hex << c.word;
    if (c.result != 0) continue;
    i16 skill = 0;
    u8 side = 9;
    u32 item = 0;
    ClientGetHotKey(client, c.word >> 16, &skill, &side, &item);
    EXPECT_EQ(skill, c.stored);
    EXPECT_EQ(side, c.side);
    EXPECT_EQ(item, 0xFFFFFFFFu);
  }
}

// The kept hot key goes back as 0x7B (slot, skill word, owner); a cleared
// slot as a word past the skill rows; a refused one sends nothing.
TEST_F(SkillMessages, AStoredHotKeyGoesBackToItsClient) {
  Unit* p = Player("P", 1);
  Lines({"skill P 180 1"});
  // Drops the setup's messages, so the count below covers the hot key reply alone.
  Sent(p);
  const struct {
    u32 word;
    // The skill word goes out low byte first with the side in its top bit, so 180 on side 1 is B4
    // 80 and the cleared slot's 0x8FFF is FF 8F.
    std::vector<u8> back;  // empty: nothing sent
  } cases[] = {
      {3u << 16 | 0x8000 | 180, {0x7B, 3, 180, 0x80, 0xFF, 0xFF, 0xFF, 0xFF}},
      {7u << 16 | 180, {0x7B, 7, 180, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},
      {4u << 16 | 0xFFFF, {0x7B, 4, 0xFF, 0x8F, 0xFF, 0xFF, 0xFF, 0xFF}},
      {5u << 16 | 181, {}},
      {16u << 16 | 180, {}},
  };
  for (const auto& c : cases) {
    Send(p, Word(0x51, c.word, 0xFFFFFFFFu));
    const auto m = Sent(p);
    if (c.back.empty()) {
      EXPECT_TRUE(m.empty()) << std::hex << c.word;
      continue;
    }
    ASSERT_EQ(m.size(), 1u) << std::hex << c.word;
    EXPECT_EQ(m[0], c.back) << std::hex << c.word;
  }
}

TEST_F(SkillMessages, PointsAndStatesAreCheckedBeforeAnythingIsSpent) {
  Unit* p = Player("P", 1);
  Sent(p);
  // A skill id outside the table: refused with the 0x21 of skill 0.
  EXPECT_EQ(Send(p, {0x3B, 0xFF, 0x7F}), 2);
  const auto m = Sent(p);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0][0], 0x21);
  EXPECT_EQ(KLoad16(m[0].data() + 7), 0);
  EXPECT_EQ(Send(p, {0x3A, 16, 0}), 3) << "no stat index 16";
  EXPECT_EQ(Send(p, {0x3A, 0, 100}), 3) << "at most 99 more";
  // The state is set by hand so that the one-byte request 0x12 has something to end.
  UnitSetState(p, 12, 1);
  EXPECT_EQ(Send(p, {0x12}), 0);
  EXPECT_FALSE(UnitHasState(p, 12));
  EXPECT_EQ(Send(p, {0x4C, 0x10, 0, 0, 0}), 1) << "no such item";
  EXPECT_EQ(Send(p, {0x4C, 0xFF, 0xFF, 0xFF, 0xFF}), 0) << "the end of targeting without an item";
}

}  // namespace
