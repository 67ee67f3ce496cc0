// The server's builders about other players, the party roster and NPC
// dealings, queued one after another into one client's blocks as a game
// sends them: the client's cutter passes each at its size (the message after
// them still takes effect), and each handler keeps the fields the builder was
// given.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "CrossSideClient.h"
#include "PlayerClientKit.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/Msg.h"
#include "VqClient/GAME/Roster.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/UI/npcmenu.h"
#include "VqCommon/QuestRecord/QuestRecord.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/GAME/SCmdPlayers.h"

namespace {

constexpr i32 kStatLevel = 12;

std::vector<std::vector<u8>> gSent;
u32 Catch(const u8* bytes, u32 length) {
  gSent.emplace_back(bytes, bytes + length);
  return length;
}

class SCmdPlayersNpcsCrossSide : public srvtest::PlayerClientKit {
 protected:
  void SetUp() override {
    PlayerClientKit::SetUp();
    if (HasFatalFailure()) return;
    m_ownPlayer = m_player;
    m_otherPlayer = New(UNIT_PLAYER, 3, SUNIT_CREATE_PLACE, 1, 0, true);
    ASSERT_NE(m_otherPlayer, nullptr);
    std::strcpy(UnitGetPlayerData(m_otherPlayer)->szName, "other");
    m_other = srvtest::AttachClient(m_game, m_otherPlayer);
    ASSERT_NE(m_other, nullptr);
    m_own = m_client;
    ClientQueueFreeAll(m_own);
    gSent.clear();
    ClientSetTransportSend(Catch);
    SendResetLastMessage();
    CrossSideResetClientSettings();
    ClientGameInit();
  }
  void TearDown() override {
    ClientShutdown();
    ClientSetTransportSend(nullptr);
    srvtest::DetachClient(m_game, m_otherPlayer, m_other);
    PlayerClientKit::TearDown();
  }
  // Every block the server queued for the own client, as the transport hands
  // them over: the client cuts them itself.
  void Deliver() {
    for (ClientMessageBlock* b = ClientQueueGetHead(m_own); b; b = b->pNext)
      DispatchServerMessages(b->abData, static_cast<i32>(b->nUsed));
    ClientQueueFreeAll(m_own);
  }

  ClientRecord* m_own = nullptr;
  ClientRecord* m_other = nullptr;
  Unit* m_ownPlayer = nullptr;
  Unit* m_otherPlayer = nullptr;
};

TEST_F(SCmdPlayersNpcsCrossSide, EveryBuildersFieldsReachTheClientsHandlers) {
  const u32 other = m_otherPlayer->dwUnitId;
  ClientSetHeaderTag(m_other, "Tg");
  ClientSetHeaderText(m_other, "a header of its own");
  StatsSetUnitStat(m_otherPlayer, kStatLevel, 7, 0);
  u8 quests[QUEST_RECORD_BYTES], stranger[QUEST_RECORD_BYTES];
  for (i32 i = 0; i < QUEST_RECORD_BYTES; ++i) {
    quests[i] = static_cast<u8>(i * 37 + 1);
    stranger[i] = static_cast<u8>(0xFF - i);
  }
  const u32 nobody = 0x00ABCDEFu;

  // 0x5B introduces the other player; 0x75 then brings its new level.
  SCmdSendPlayerInfo(m_own, m_otherPlayer, m_other);
  StatsSetUnitStat(m_otherPlayer, kStatLevel, 9, 0);
  SCmdSendRosterUpdate(m_ownPlayer, m_otherPlayer);
  SCmdSendPlayerByte(m_own, other, 3);  // 0x8B: the party button's state
  SCmdSendPartyId(m_own, other, 5);     // 0x8D
  // 0x2A with no menu action waiting: dropped with a log line, and cut at its size.
  SCmdSendNpcResult(m_own, 12, 4321, 77, 0);
  // 0x28 of unit type 6 carries only the quest record; of an NPC the client
  // does not have, it answers with the end of the talk.
  SCmdSendQuestInfo(m_own, 6, 0, quests, 0);
  SCmdSendQuestInfo(m_own, 1, nobody, stranger, 1);
  // Last, the own player: seen only when every message before it was cut right.
  SCmdSendPlayerInfo(m_own, m_ownPlayer, m_own);
  Deliver();

  RosterEntry* entry = RosterFind(other);
  ASSERT_NE(entry, nullptr) << "0x5B";
  EXPECT_STREQ(entry->name, "other") << "0x5B's name";
  EXPECT_EQ(RosterGetClass(entry), 3u);
  EXPECT_STREQ(entry->tag, "Tg") << "0x5B's texts";
  EXPECT_EQ(RosterGetLevel(entry), 9u) << "0x75's level";
  EXPECT_EQ(RosterGetPartyState(entry), 3u) << "0x8B";
  EXPECT_EQ(entry->partyId, 5u) << "0x8D";
  EXPECT_NE(RosterFind(m_ownPlayer->dwUnitId), nullptr) << "a message was cut at a wrong size";

  EXPECT_EQ(NpcMenuGetInteraction()->state, NPC_STATE_NONE);
  ASSERT_NE(ClientGetQuestRecord(), nullptr);
  u8 kept[QUEST_RECORD_BYTES];
  QUESTRECORDCopyToBuffer(ClientGetQuestRecord(), kept, QUEST_RECORD_BYTES);
  EXPECT_EQ(std::memcmp(kept, quests, QUEST_RECORD_BYTES), 0) << "0x28's quest record";
  std::vector<u8> end = {0x30, 1, 0, 0, 0, 0, 0, 0, 0};
  std::memcpy(end.data() + 5, &nobody, 4);
  ASSERT_EQ(gSent.size(), 1u);
  EXPECT_EQ(gSent[0], end) << "0x28 of an unknown NPC";
}

}  // namespace
