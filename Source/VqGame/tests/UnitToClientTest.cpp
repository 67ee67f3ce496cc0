// What a client learns about a unit: the introduction by type (players and
// their corpses, monsters, objects, room tiles) and a player's state of the
// frame with its position forms, items, notices and public stats.
#include <gtest/gtest.h>

#include <algorithm>

#include "Tessel/KBytes.h"
#include "ItemKit.h"
#include "UnitMsgKit.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/DATATBLS/States.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqGame/Ai/AiGeneral.h"
#include "VqGame/PLAYER/Pets.h"
#include "VqGame/PLAYER/PlrIntro.h"
#include "VqGame/UNIT/SUnitMsg.h"

namespace {

using IdList = std::vector<std::string>;

// Puts players, monsters and objects into a chosen state, sends them to one of two clients, and
// reads back the queued messages. m_clients[0] belongs to m_players[0] and m_clients[1] to
// m_players[1], so the same send can be checked on a unit's own client and on a stranger's.
// Introductions go through SUnitSendToClient and the per-frame state through
// PlrModesSendPlayerState. Tests compare message ids in order and then single bytes. The case
// loops need each read to empty the queue, since they compare exact lists or sizes after every
// send.
class UnitToClient : public srvtest::UnitMsgKit {};

TEST_F(UnitToClient, APlayerIsIntroducedWithItsStatesModeAndText) {
  SUnitSendToClient(m_game, m_players[1], m_clients[0]);
  // Its roster entry follows its appearance.
  EXPECT_EQ(Ids(0), (IdList{"59", "75", "20", "20", "20", "20", "20", "aa", "0d", "76"}));
  // Its own client knows it from elsewhere.
  SUnitSendToClient(m_game, m_players[1], m_clients[1]);
  EXPECT_TRUE(Sent(1).empty());
}

TEST_F(UnitToClient, ACorpseNamesItsOwnerOrGoesWithoutOneThatLeft) {
  // The corpse is player 1 itself, put into mode 17 with state 7, so the rest of the list matches
  // a living player's introduction.
  Unit* corpse = m_players[1];
  ASSERT_NE(corpse->pInventory, nullptr);
  corpse->dwMode = 17;  // dead
  UnitSetState(corpse, 7, 1);
  const struct Case {
    u32 owner;
    u32 flagsEx;
    // The owner id expected in the link: the inventory's owner id while that player is in the
    // game, else 0xFFFFFFFF.
    u32 wantOwner;
    u8 wantFlag;
  } cases[] = {
      {UnitGetId(m_players[0]), 0, UnitGetId(m_players[0]), 0},
      {UnitGetId(m_players[0]), 0x1000, UnitGetId(m_players[0]), 1},
      {0x7777, 0, 0xFFFFFFFF, 0},  // the owner left the game: no link, no halt
  };
  for (const Case& c : cases) {
    INVENTORYSetOwnerId(corpse->pInventory, static_cast<i32>(c.owner));
    // The flag is set for this one send and taken off again, so the 0x1000 of the second case
    // can't reach the third, which wants 0.
    corpse->dwFlagsEx |= c.flagsEx;
    SUnitSendToClient(m_game, corpse, m_clients[0]);
    corpse->dwFlagsEx &= ~c.flagsEx;
    const auto got = Sent(0);
    IdList ids;
    for (const auto& m : got) ids.push_back(Hex({m[0]}));
    // The link takes the equipment's place.
    ASSERT_EQ(ids, (IdList{"59", "75", "20", "20", "20", "20", "20", "74", "aa", "0d", "76"})) << c.owner;
    // 0x59, 0x75 and the five 0x20 fill places 0 to 6, so the link is at 7. It holds the flag in
    // byte 1, the owner's id in bytes 2 to 5 and the corpse's id from byte 6.
    const std::vector<u8>& link = got[7];
    EXPECT_EQ(link[1], c.wantFlag);
    EXPECT_EQ(KLoad32(link.data() + 2), c.wantOwner);
    EXPECT_EQ(KLoad32(link.data() + 6), UnitGetId(corpse));
  }
}

TEST_F(UnitToClient, AMonsterIsIntroducedUnlessItIsDeadAndHidden) {
  Unit* m = New(UNIT_MONSTER, MonsterClass(), SUNIT_CREATE_PLACE, 1, 0, true);
  ASSERT_NE(m, nullptr);
  constexpr i32 kHide = 12;
  // Gives state 12 the hide flag in the state data. The monster mode 12 used below only shares the
  // number. Neither condition is enough alone: mode 1 with the state and mode 0 without it are
  // both introduced.
  StateFlag(STATE_FLAG_HIDE, kHide, true);
  const struct Case {
    u32 mode;
    bool hidden;
    bool introduced;
  } cases[] = {
      {1, false, true}, {1, true, true}, {0, false, true}, {12, false, true}, {0, true, false}, {12, true, false},
  };
  for (const Case& c : cases) {
    m->dwMode = c.mode;
    UnitSetState(m, kHide, c.hidden);
    // Zeroed before each send, so the value checked below can't be left over from the case before.
    StatsSetUnitStat(m, 328, 0, 0);
    SUnitSendToClient(m_game, m, m_clients[0]);
    const IdList ids = Ids(0);
    if (!c.introduced) {
      EXPECT_TRUE(ids.empty()) << c.mode;
      continue;
    }
    ASSERT_GE(ids.size(), 2u) << c.mode;
    EXPECT_EQ(ids.front(), "ac");
    EXPECT_EQ(ids.back(), "aa");
    // The position just sent, kept for the monster code.
    EXPECT_EQ(StatsGetUnitStat(m, 328, 0), (UnitGetX(m) + UnitGetY(m)) & 0xFFFF);
  }
}

// A hireling's worn items come with it to the client that equips it, as
// 0x9D action 6 naming the hireling; no other client and no ordinary monster
// carrying an item is told.
TEST_F(UnitToClient, AHirelingsWornItemsComeWithItToItsOwnersClient) {
  struct Worn {
    u32 item;
    u8 action, ownerType;
    u32 owner;
  };
  const auto worn = [&](u32 client) {
    std::vector<Worn> out;
    // In 0x9D the action is byte 1, the item's id starts at byte 4, the owner's type is byte 8 and
    // the owner's id starts at byte 9. Other messages of the introduction are passed over.
    for (const auto& m : Sent(client))
      if (m[0] == 0x9D) out.push_back({KLoad32(m.data() + 4), m[1], m[8], KLoad32(m.data() + 9)});
    return out;
  };
  enum Owner { kNone, kByAi, kOnRoster };
  const struct Case {
    const char* what;
    i32 cls;
    Owner owner;
  } cases[] = {{"a hireling of the first player", 271, kByAi},
               {"a saved hireling on its owner's roster before its AI names the owner", 271, kOnRoster},
               {"a hireling without an owner", 271, kNone},
               {"an ordinary monster", -1, kByAi}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Unit* m = New(UNIT_MONSTER, c.cls < 0 ? MonsterClass() : c.cls, SUNIT_CREATE_PLACE, 1, 0, true);
    ASSERT_NE(m, nullptr);
    // A monster may come without an inventory, and the two items below need one to be worn in.
    if (!m->pInventory) INVENTORYAlloc(m_game->pMemPool, m);
    // The two ways a hireling can be tied to the player are set up separately, so each must be
    // enough by itself for the items to be sent.
    if (c.owner == kByAi) AiGeneralSetOwner(m_game, m, UnitGetId(m_players[0]), UNIT_PLAYER, 0, 0);
    if (c.owner == kOnRoster) PlayerPetsAddHireling(m_game, m_players[0], m, PET_KIND_MERCENARY, 1, 2, 3);
    Unit* bow = srvtest::WearNew(m_game, m, "bow", 4, 1);
    Unit* helm = srvtest::WearNew(m_game, m, "cap", 1, 1);
    ASSERT_NE(bow, nullptr);
    ASSERT_NE(helm, nullptr);
    SUnitSendToClient(m_game, m, m_clients[0]);
    const std::vector<Worn> got = worn(0);
    if (c.cls == 271 && c.owner != kNone) {
      ASSERT_EQ(got.size(), 2u);
      std::vector<u32> ids;
      for (const Worn& w : got) {
        EXPECT_EQ(w.action, 6);
        EXPECT_EQ(w.ownerType, UNIT_MONSTER);
        EXPECT_EQ(w.owner, UnitGetId(m));
        ids.push_back(w.item);
      }
      // The order in which the two items arrive is left open: the received ids are sorted and
      // compared with the smaller and the larger expected id.
      std::sort(ids.begin(), ids.end());
      EXPECT_EQ(ids, (std::vector<u32>{std::min(UnitGetId(bow), UnitGetId(helm)),
                                       std::max(UnitGetId(bow), UnitGetId(helm))}));
    } else {
      EXPECT_TRUE(got.empty());
    }
    // Sent in all four cases, with the items still worn: the second client gets no 0x9D even when
    // the first got two.
    SUnitSendToClient(m_game, m, m_clients[1]);
    EXPECT_TRUE(worn(1).empty()) << "the other player's client";
  }
}

TEST_F(UnitToClient, AnObjectTellsItsInteractionWhenItsRowAsks) {
  Unit* o = New(UNIT_OBJECT, 3);
  ASSERT_NE(o, nullptr);
  ObjectsRecord* row = DataTablesGetObjectsRecord(3);
  ASSERT_NE(row, nullptr);
  // The row belongs to the shared object table, so its value is kept here and put back after the
  // loop for whatever reads class 3 next.
  const u8 saved = row->nSubClass;
  // 0x5 sets the bits on both sides of 0x2 but not 0x2 itself. It must give one message like 0,
  // which shows that the single bit is tested and not a nonzero value.
  for (u8 sub : {u8{0}, u8{0x2}, u8{0x5}}) {
    row->nSubClass = sub;
    SUnitSendToClient(m_game, o, m_clients[0]);
    const auto got = Sent(0);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0][0], 0x51);
    EXPECT_EQ(got[0][1], UNIT_OBJECT);
    EXPECT_EQ(KLoad32(got[0].data() + 2), UnitGetId(o));
    EXPECT_EQ(KLoad16(got[0].data() + 6), 3);
    EXPECT_EQ(got.size(), (sub & 0x2) ? 2u : 1u) << int(sub);
    if (got.size() == 2) {
      EXPECT_EQ(got[1][0], 0x60);
    }
  }
  row->nSubClass = saved;
}

TEST_F(UnitToClient, TheOwnClientNeverGetsThePlainPosition) {
  Unit* a = m_players[0];
  // 0x10000 sends the position with flag 1 to both clients. 0x800 alone sends it with flag 0, and
  // only to the other client. With both set (0x10800) the own client still gets flag 1, so the
  // forced form wins.
  const struct Case {
    u32 flagsEx;
    u32 client;
    const char* want;  // "" none, else the flag byte of 0x15
  } cases[] = {
      {0x10000, 0, "1"}, {0x10000, 1, "1"}, {0x800, 0, ""}, {0x800, 1, "0"}, {0x10800, 0, "1"}, {0, 1, ""},
  };
  for (const Case& c : cases) {
    a->dwFlagsEx |= c.flagsEx;
    PlrModesSendPlayerState(m_game, a, m_clients[c.client], 0);
    a->dwFlagsEx &= ~c.flagsEx;
    const auto got = Sent(c.client);
    if (!*c.want) {
      EXPECT_TRUE(got.empty()) << c.flagsEx << " " << c.client;
      continue;
    }
    ASSERT_EQ(got.size(), 1u) << c.flagsEx << " " << c.client;
    EXPECT_EQ(got[0][0], 0x15);
    EXPECT_EQ(got[0][10], *c.want - '0');
  }
}

TEST_F(UnitToClient, APlayersFrameStateComesInItsOrder) {
  Unit* a = m_players[0];
  SendStat(20, 8);
  // Items changed (only without the full state), a queued message, the
  // event, the overhead text, a hit, a changed state and the overlay.
  a->dwFlagsEx |= 0x1;
  SUnitMsgQueueMonsterPreload(a, 2);
  SUnitSetEventId(a, 30, 0);
  a->dwFlags |= 0x100 | 0x8000;
  InState(a, 3, {{20, 0, 5}});
  StatList* overlay = StatsAllocList(a->pMemPool, STATLIST_OVERLAY, 0, UNIT_PLAYER, UnitGetId(a), __FILE__, __LINE__);
  StatsListLinkToUnit(a, overlay, 1);
  StatsListSetStatValue(overlay, STATS_OVERLAY, 0, 0);
  StatsSetOverlayChanged(a);
  // A public stat changed: B's client hears of it, A's own not here.
  StatsSetUnitStat(a, 12, 7, 0);
  // The overlay message 0x11 is expected only when the overlay table has rows; without loaded rows
  // the list goes from 0xa8 straight to 0x20.
  const bool overlays = sgtDataTables.nNumOverlay > 0;
  // Both rounds use the same marks, since sending doesn't clear them. Other clients may still need
  // them in this frame. The full state differs only by leaving out 0x47 and 0x48.
  for (BOOL full : {0, 1}) {
    PlrModesSendPlayerState(m_game, a, m_clients[1], full);
    IdList want = full ? IdList{} : IdList{"47", "48"};
    for (const char* id : {"a4", "2c", "76", "0d", "a8"}) want.push_back(id);
    if (overlays) want.push_back("11");
    want.push_back("20");
    EXPECT_EQ(Ids(1), want) << full;
  }
  PlrModesSendPlayerState(m_game, a, m_clients[0], 1);
  const IdList own = Ids(0);
  // The own client gets the changed state (0xa8) but no 0x20 for the public stat.
  EXPECT_EQ(std::count(own.begin(), own.end(), "20"), 0);
  EXPECT_EQ(std::count(own.begin(), own.end(), "a8"), 1);
  // Clearing the changes leaves the item mark 0x1 alone, so it is taken off by hand. Only then
  // does a send without the full state have nothing left to tell.
  SUnitClearChanges(m_game, a);
  a->dwFlagsEx &= ~0x1u;  // the item modes' mark
  PlrModesSendPlayerState(m_game, a, m_clients[1], 0);
  EXPECT_TRUE(Sent(1).empty());
}

}  // namespace
