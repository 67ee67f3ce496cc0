// The builders of the messages about other players, parties, trade, pets,
// NPC dealings and quests: each one's bytes and length as the transport cuts
// them, the checks that halt, the roster entry behind a player's appearance,
// the pets behind a player's information, and when a party member's update
// is worth sending.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "PlayerClientKit.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/UnitSearch.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/GAME/SCmdPlayers.h"
#include "VqGame/PLAYER/Pets.h"
#include "net/SRC/NetServerMsg.h"

namespace {

using srvtest::PlayerClientKit;

// The result has the form of the expected strings: two lowercase digits a byte, single spaces,
// none in front.
std::string HexOf(const std::vector<u8>& m) {
  std::string s;
  for (u8 b : m) {
    char h[4];
    std::snprintf(h, sizeof(h), "%s%02x", s.empty() ? "" : " ", b);
    s += h;
  }
  return s;
}

class SCmdPlayersNpcs : public PlayerClientKit {
 protected:
  // The one message the step queued, in hex.
  std::string One(const std::function<void()>& send) {
    send();
    auto all = Messages();
    // A wrong count or size comes back as text in place of the bytes, so the caller's comparison
    // fails and prints the reason.
    if (all.size() != 1) return "count " + std::to_string(all.size());
    const i32 rule = NetServerRuleSize(all[0][0]);
    // The size is compared just for ids whose rule gives a positive number; for others the bytes
    // alone decide.
    if (rule > 0 && static_cast<size_t>(rule) != all[0].size()) return "size " + std::to_string(all[0].size());
    return HexOf(all[0]);
  }
  std::vector<u8> Prepared(u8 id) {
    // Meant for ids with a fixed size: the rule's number becomes the buffer's length, so it must
    // be positive.
    std::vector<u8> m(static_cast<size_t>(NetServerRuleSize(id)), 0);
    m[0] = id;
    // Each byte holds its own offset, so a byte that is lost, moved or overwritten on the way
    // shows up.
    for (size_t i = 1; i < m.size(); ++i) m[i] = static_cast<u8>(i);
    return m;
  }
  static void SetLife(Unit* u, i32 percent) {
    // With a maximum of 100 points the life in points is also the percentage.
    StatsSetUnitStat(u, 7, 100 << 8, 0);
    StatsSetUnitStat(u, 6, percent << 8, 0);
  }
  Unit* PetOfPlayer() {
    Unit* pet = New(UNIT_MONSTER, PlainMonsterClass(), SUNIT_CREATE_PLACE, 1, 0, true);
    // Ownership is written straight into the unit: owner type, owner id and the flag that says
    // they count.
    pet->dwOwnerType = UNIT_PLAYER;
    pet->dwOwnerId = m_player->dwUnitId;
    UnitSetFlagEx(pet, UNIT_FLAGEX_HAS_OWNER, 1);
    return pet;
  }
};

// The arguments mostly have distinct bytes, so swapped fields show, and several layouts do differ
// from the argument order. The npc result sends its last argument 4 first, then 12, four zero
// bytes, the third argument and finally the second, low byte first.
TEST_F(SCmdPlayersNpcs, EveryBuilderWritesItsLayout) {
  ClientRecord*& c = m_client;
  const struct Case {
    const char* name;
    std::function<void()> send;
    const char* bytes;
  } cases[] = {
      {"npc result", [&] { SCmdSendNpcResult(c, 12, 0x01020304, 0xA0B0C0D0, 4); },
       "2a 04 0c 00 00 00 00 d0 c0 b0 a0 04 03 02 01"},
      {"player gone", [&] { SCmdSendPlayerGone(c, 0x11223344); }, "5c 44 33 22 11"},
      {"trade action", [&] { SCmdSendTradeAction(c, 21); }, "77 15"},
      {"trade value", [&] { SCmdSendTradeValue(c, 0x01020304, 9); }, "79 09 04 03 02 01"},
      {"pet info", [&] { SCmdSendPetInfo(c, 1, 2, 0x03030303, 0x04040404, 0x0505); },
       "7a 01 02 05 05 04 04 04 04 03 03 03 03"},
      {"pet details", [&] { SCmdSendPetDetails(c, 1, 0x02020202, 0x03030303, 0x0404, 0x05050505, 0x06060606); },
       "81 01 04 04 03 03 03 03 02 02 02 02 05 05 05 05 06 06 06 06"},
      {"pet event", [&] { SCmdSendPetEvent(c, 0x0102, 0x03040506); }, "9b 02 01 06 05 04 03"},
      {"player byte", [&] { SCmdSendPlayerByte(c, 0x01020304, 7); }, "8b 04 03 02 01 07"},
      {"relation", [&] { SCmdSendRelation(c, 1, 2, 0x0304); }, "8c 01 00 00 00 02 00 00 00 04 03"},
      {"party id, none", [&] { SCmdSendPartyId(c, 0xFFFFFFFFu, 0xFFFF); }, "8d ff ff ff ff ff ff"},
      {"quest byte", [&] { SCmdSendQuestByte(c, 5); }, "61 05"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(One(k.send), k.bytes);
  }
}

TEST_F(SCmdPlayersNpcs, TheQuestRecordAndThePreparedMessagesGoWhole) {
  u8 record[96];
  for (u32 i = 0; i < 96; ++i) record[i] = static_cast<u8>(0x80 + i);
  SCmdSendQuestInfo(m_client, 3, 0x01020304, record, 9);
  auto all = Messages();
  ASSERT_EQ(all.size(), 1u);
  // Seven bytes of head and the 96 of the record.
  ASSERT_EQ(all[0].size(), 103u);
  EXPECT_EQ(HexOf({all[0].begin(), all[0].begin() + 7}), "28 03 04 03 02 01 09");
  EXPECT_EQ(std::memcmp(all[0].data() + 7, record, 96), 0);

  const struct {
    u8 id;
    void (*send)(ClientRecord*, const u8*);
  } prepared[] = {{0x27, SCmdSendNpcInfo},   {0x29, SCmdSendRecord97},   {0x4E, SCmdSendNpcRecord7},
                  {0x50, SCmdSendRecord15},  {0x52, SCmdSendRecord42},   {0x58, SCmdSendRecord7},
                  {0x5D, SCmdSendQuestState}, {0x5E, SCmdSendRecord38},  {0x89, SCmdSendRecord2},
                  {0x8A, SCmdSendRecord6},   {0x91, SCmdSendRecord26},   {0x78, SCmdSendTradeRecord}};
  // The caller has already laid out these messages, id included, and the builder must pass them on
  // unchanged. It does check the id, as BrokenInvariantsHalt shows.
  for (const auto& p : prepared) {
    SCOPED_TRACE(p.id);
    const std::vector<u8> m = Prepared(p.id);
    p.send(m_client, m.data());
    auto out = Messages();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], m);
  }
}

TEST_F(SCmdPlayersNpcs, ChatAndPlayerInfoAreAsLongAsTheirTexts) {
  SCmdChatRecord chat{};
  chat.abHead[1] = 2;
  chat.abHead[4] = 0x44;
  std::strcpy(chat.szName, "Speaker");
  // 255 letters and the zero left by the initialiser fill 256 bytes, the longest text accepted;
  // 256 letters halt in BrokenInvariantsHalt.
  std::memset(chat.szText, 'x', 255);
  chat.bFlag = 1;
  SCmdSendChat(m_client, &chat);
  // The builder writes to the caller's record: the flag is cleared by sending.
  EXPECT_EQ(chat.bFlag, 0);
  auto all = Messages();
  ASSERT_EQ(all.size(), 1u);
  // Ten bytes of head, "Speaker" with its zero, and the text with its zero: 274 in all.
  ASSERT_EQ(all[0].size(), 10u + 8 + 256);
  EXPECT_EQ(all[0][0], 0x26);
  EXPECT_EQ(all[0][1], 2);
  EXPECT_EQ(all[0][4], 0x44);
  EXPECT_STREQ(reinterpret_cast<const char*>(all[0].data() + 10), "Speaker");

  ClientSetHeaderWord(m_client, 0x0203);
  ClientSetHeaderTag(m_client, "tg");
  ClientSetHeaderText(m_client, "header");
  StatsSetUnitStat(m_player, 12, 31, 0);
  SCmdSendPlayerInfo(m_client, m_player, m_client);
  all = Messages();
  ASSERT_EQ(all.size(), 1u);
  const std::vector<u8>& m = all[0];
  // The 36 are 34 fixed bytes and the zeros that end the two texts. "tg" starts at 34 and ends
  // with the zero at 36, so "header" starts at 37 and the message is 44 long.
  ASSERT_EQ(m.size(), 36u + 2 + 6);
  EXPECT_EQ(m[0], 0x5B);
  EXPECT_EQ(m[1] | m[2] << 8, 44);
  EXPECT_EQ(static_cast<u32>(m[3] | m[4] << 8 | m[5] << 16 | m[6] << 24), m_player->dwUnitId);
  EXPECT_STREQ(reinterpret_cast<const char*>(m.data() + 8), UnitGetPlayerData(m_player)->szName);
  EXPECT_EQ(m[24], 31);
  EXPECT_EQ(m[26] | m[27] << 8, 0xFFFF);
  EXPECT_EQ(m[32] | m[33] << 8, 0x0203);
  EXPECT_STREQ(reinterpret_cast<const char*>(m.data() + 34), "tg");
  EXPECT_STREQ(reinterpret_cast<const char*>(m.data() + 37), "header");
}

TEST_F(SCmdPlayersNpcs, APlayersInformationBringsItsLivePets) {
  const i32 cls = PlainMonsterClass();
  Unit* merc = HirelingCreate(m_game, m_player, 7, 99, 1, cls, 0);
  Unit* golem = PetsCreateGolem(m_game, m_player, cls);
  ASSERT_TRUE(merc && golem);
  SCmdSendPlayerInfo(m_client, m_player, m_client);
  auto all = Messages();
  // One message for the player himself and one for each living pet, the mercenary ahead of the
  // golem.
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0][0], 0x5B);
  auto u32At = [](const std::vector<u8>& m, size_t at) {
    return static_cast<u32>(m[at] | m[at + 1] << 8 | m[at + 2] << 16 | m[at + 3] << 24);
  };
  // The mercenary with its words, then the golem as added.
  ASSERT_EQ(all[1].size(), 20u);
  EXPECT_EQ(all[1][0], 0x81);
  EXPECT_EQ(all[1][1], 7);
  EXPECT_EQ(all[1][2] | all[1][3] << 8, cls);
  EXPECT_EQ(u32At(all[1], 4), m_player->dwUnitId);
  EXPECT_EQ(u32At(all[1], 8), merc->dwUnitId);
  ASSERT_EQ(all[2].size(), 13u);
  EXPECT_EQ(all[2][0], 0x7A);
  EXPECT_EQ(all[2][1], 1);
  EXPECT_EQ(all[2][2], 3);
  EXPECT_EQ(u32At(all[2], 5), m_player->dwUnitId);
  EXPECT_EQ(u32At(all[2], 9), golem->dwUnitId);
  // A dead mercenary is not sent.
  HirelingSetDead(merc);
  // With the mercenary dead his 0x81 drops out, while the golem's 0x7A still follows.
  SCmdSendPlayerInfo(m_client, m_player, m_client);
  EXPECT_EQ(Ids(), (std::vector<u8>{0x5B, 0x7A}));
}

TEST_F(SCmdPlayersNpcs, APlayersAppearanceBringsItsRosterEntry) {
  Unit* other = New(UNIT_PLAYER, 1, SUNIT_CREATE_PLACE, 1, 0, true);
  // Stat 12 is given a value of its own so that it can be recognised in the roster entry, at bytes
  // 7 and 8.
  StatsSetUnitStat(other, 12, 17, 0);
  SCmdSendPlayerAppear(m_client, other->dwUnitId, 1, "other", 10, 20);
  auto all = Messages();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0][0], 0x59);
  ASSERT_EQ(all[1].size(), 13u);
  EXPECT_EQ(all[1][0], 0x75);
  EXPECT_EQ(static_cast<u32>(all[1][1] | all[1][2] << 8 | all[1][3] << 16 | all[1][4] << 24), other->dwUnitId);
  EXPECT_EQ(all[1][5] | all[1][6] << 8, 0xFFFF);
  EXPECT_EQ(all[1][7] | all[1][8] << 8, 17);
  // A player that is not in the game: no roster entry.
  SCmdSendPlayerAppear(m_client, 999999, 1, "gone", 10, 20);
  // The 0x59 message is built from the arguments, so it goes out even for an id without a unit;
  // the roster entry needs the unit itself.
  EXPECT_EQ(Ids(), std::vector<u8>{0x59});
}

TEST_F(SCmdPlayersNpcs, APetsSmallLifeChangesCountUntilTheSeventh) {
  Unit* pet = PetOfPlayer();
  SetLife(pet, 90);
  SCmdSendPartyMemberUpdate(m_client, pet);
  auto first = Messages();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0][0], 0x7F);
  EXPECT_EQ(first[0][1], 0);
  EXPECT_EQ(first[0][2], 90);
  // Three points a frame: six counted, the seventh sent.
  i32 life = 90;
  // Life falls from 90 to 69. At frame 3 it is 81, already 9 below the value last sent, yet
  // nothing goes: the limit of 8 applies to the step since the previous update, and smaller steps
  // are merely counted.
  for (i32 frame = 1; frame <= 7; ++frame) {
    SCOPED_TRACE(frame);
    life -= 3;
    SetLife(pet, life);
    SCmdSendPartyMemberUpdate(m_client, pet);
    EXPECT_EQ(Ids(), frame == 7 ? std::vector<u8>{0x7F} : std::vector<u8>{});
  }
  // No change sends nothing; a drop of more than 8 goes at once.
  SCmdSendPartyMemberUpdate(m_client, pet);
  EXPECT_TRUE(Ids().empty());
  // A step of 9, from 69 to 60, passes the limit in a single update and does not wait for the
  // count.
  SetLife(pet, life - 9);
  SCmdSendPartyMemberUpdate(m_client, pet);
  EXPECT_EQ(Ids(), std::vector<u8>{0x7F});
  // A monster the receiver does not own is no member of his.
  Unit* stray = New(UNIT_MONSTER, PlainMonsterClass(), SUNIT_CREATE_PLACE, 1, 0, true);
  SetLife(stray, 50);
  SCmdSendPartyMemberUpdate(m_client, stray);
  EXPECT_TRUE(Ids().empty());
}

TEST_F(SCmdPlayersNpcs, AFarPlayerMembersPositionFollowsEveryUpdate) {
  Unit* other = New(UNIT_PLAYER, 1, SUNIT_CREATE_PLACE, 1, 0, true);
  SCmdSendPartyMemberUpdate(m_client, other);
  EXPECT_TRUE(Ids().empty());  // near and in no party: nothing
  // 51 squares off along x, in the same room or not.
  auto* path = static_cast<UnitPath*>(other->hPath);
  // Only the position is changed and the room stays the same, so distance alone must bring about
  // the message.
  PathSetUnitPosition(path, 0, UnitGetRoom(other), UnitGetX(m_player) + 51, UnitGetY(m_player));
  // The position is read back, because the move may not have put the player where it was asked to.
  if (UnitGetDistance(other, m_player) <= 50) GTEST_SKIP() << "the town has no square 51 away";
  // The second round changes nothing and still expects a message: unlike a pet's life, the
  // position is not held back when it stays the same.
  for (i32 i = 0; i < 2; ++i) {
    SCmdSendPartyMemberUpdate(m_client, other);
    auto all = Messages();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0][0], 0x90);
    EXPECT_EQ(static_cast<i32>(all[0][5] | all[0][6] << 8 | all[0][7] << 16 | all[0][8] << 24), UnitGetX(other));
  }
}

TEST_F(SCmdPlayersNpcs, BrokenInvariantsHalt) {
  SCmdChatRecord chat{};
  // All 256 bytes are letters, so the text has no zero to end it.
  std::memset(chat.szText, 'x', 256);
  EXPECT_HALTS(SCmdSendChat(m_client, &chat));
  u8 notice[40] = {0x5A};
  // The sixteen bytes from 8 on hold no zero. One does follow at byte 24, so the halt shows that
  // the text has to end within its sixteen.
  std::memset(notice + 8, 'n', 16);
  EXPECT_HALTS(SCmdSendNotice(m_client, notice));
  // An id of 0x28 is handed to the builder of 0x27.
  u8 wrong[40] = {0x28};
  EXPECT_HALTS(SCmdSendNpcInfo(m_client, wrong));
  // A null unit halts here, whereas SCmdSendMonsterAppear passes over one quietly.
  EXPECT_HALTS(SCmdSendPartyMemberUpdate(m_client, nullptr));
}

}  // namespace
