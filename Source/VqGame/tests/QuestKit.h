// The fixture of the quest framework tests: a damage session's game with its
// quest system, callbacks that record what they hear, and a player's queued
// messages.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "DamageKit.h"
#include "PlayerClientKit.h"
#include <algorithm>

#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/QuestRecord/QuestRecord.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqGame/ITEMS/Items.h"
#include "VqGame/QUESTS/QuestServices.h"
#include "VqCommon/Text/Text.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/PLAYER/Player.h"
#include "VqGame/QUESTS/QuestScripts.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/UNIT/SUnit.h"

namespace questtest {

// What the recording callbacks heard, in order: "ID:EVENT".
inline std::vector<std::string>& Heard() {
  static std::vector<std::string> heard;
  return heard;
}
inline void Record(QuestControl* quest, QuestEvent* event) {
  Heard().push_back(std::to_string(quest->dwQuestId) + ":" + std::to_string(event->nEvent));
}

// An item code of four letters (a literal of four takes the items' own).
inline u32 ItemCode(std::string_view c) {
  return static_cast<u32>(static_cast<u8>(c[0])) | static_cast<u32>(static_cast<u8>(c[1])) << 8 |
         static_cast<u32>(static_cast<u8>(c[2])) << 16 | static_cast<u32>(static_cast<u8>(c[3])) << 24;
}

class QuestKit : public srvtest::SessionKit<vqsrv::DamageSession> {
 protected:
  void SetUp() override {
    SessionKit::SetUp();
    QuestsCreateAll(Game());
    Heard().clear();
  }
  QuestControl* Q(i32 id) { return QuestsGetQuest(Game(), id); }
  void Hear(i32 id, i32 event) { Q(id)->apfnEvents[event] = Record; }
  BitBuffer* Flags(Unit* player) { return PlayerGetQuestFlags(Game(), player); }
  bool Bit(Unit* p, i32 index, i32 bit) { return QUESTRECORDGetQuestState(Flags(p), index, bit) != 0; }
  void SetBit(Unit* p, i32 index, i32 bit) { QUESTRECORDSetQuestState(Flags(p), index, bit); }
  Unit* Give(Unit* p, const char* code) {
    Unit* item = QuestsGiveItem(Game(), p, ItemCode(code), 0, 2, 0);
    EXPECT_NE(item, nullptr) << code;
    return item;
  }
  bool Holds(Unit* p, const char* code) { return ItemsFindByCode(Game(), p, ItemCode(code)) != nullptr; }
  // Items of the code on the ground of the unit's room and those beside it.
  i32 Lying(Unit* near, const char* code) {
    GameRoom* room = UnitGetRoom(near);
    GameRoom** list = nullptr;
    u32 count = 0;
    DungeonGetAdjacentRooms(room, &list, &count);
    std::vector<GameRoom*> rooms(list, list + count);
    if (std::find(rooms.begin(), rooms.end(), room) == rooms.end()) rooms.push_back(room);
    i32 n = 0;
    for (GameRoom* r : rooms)
      for (Unit* u = *DungeonGetRoomUnitList(r); u; u = u->ptRoomNext)
        if (u->eType == UNIT_ITEM && ITEMSGetItemsRecord(u) && ITEMSGetItemsRecord(u)->dwCode == ItemCode(code)) ++n;
    return n;
  }
  // The texts an NPC of the class offers the player, newest first.
  std::vector<u16> Talk(Unit* player, Unit* npc) {
    TextList* list = TextAllocList(Game()->pMemPool);
    QuestsTriggerEvent0(Game(), player, npc, list);
    std::vector<u16> out;
    for (TextListNode* n = list->pFirst; n; n = n->pNext) out.push_back(n->wMessageId);
    TextFreeList(list);
    return out;
  }
  // The client's message that a speech ended.
  void SpeechEnded(Unit* player, Unit* npc, u16 text) {
    u8 m[9] = {0x31};
    const u32 id = npc ? npc->dwUnitId : 0xFFFFFFFFu;
    std::memcpy(m + 1, &id, 4);
    std::memcpy(m + 5, &text, 2);
    ASSERT_EQ(QuestsOnNpcMessage(Game(), player, m, 9), 0);
  }
  std::vector<std::vector<u8>> Sent(Unit* player) { return srvtest::TakeQueuedMessages(SUnitGetClient(player)); }
  static const std::vector<u8>* Find(const std::vector<std::vector<u8>>& messages, u8 id) {
    for (const auto& m : messages)
      if (!m.empty() && m[0] == id) return &m;
    return nullptr;
  }
};

using Names = std::vector<std::string>;

// The fixture that also hears which scripts' stand-ins were reached.
class HookKit : public QuestKit {
 protected:
  static Names& Hooks() {
    static Names hooks;
    return hooks;
  }
  void SetUp() override {
    QuestKit::SetUp();
    Hooks().clear();
    QuestsSetScriptWatch([](const char* hook) { Hooks().push_back(hook); });
  }
  void TearDown() override {
    QuestsSetScriptWatch(nullptr);
    QuestKit::TearDown();
  }
  Names TakeHooks() {
    Names out = Hooks();
    Hooks().clear();
    return out;
  }
};

}  // namespace questtest
