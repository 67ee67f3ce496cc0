// Both ends of the skill messages and the skill tree's requests: the skill requests the client's actions
// build pass the server's length check and reach its handlers with the
// client's fields, and the server's skill levels and hand choices reach the
// client's handlers, which then hold that skill at that level in that hand.
#include <gtest/gtest.h>

#include <vector>

#include "Corbel/Src/ExcelIndex.h"
#include "CrossSideClient.h"
#include "PlayerClientKit.h"
#include "Platform/PlatTime.h"
#include "Platform/PlatInput.h"
#include "Platform/PlatWindow.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/CORE/ClientPump.h"
#include "VqClient/UI/SkillTree.h"
#include "VqClient/UI/UIPanels.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UI/spellsel.h"
#include "VqWin/Src/VqWinFont.h"
#include "media/VqGfx.h"
#include "media/testing/VqGfxTestRenderers.h"
#include "Tessel/KBytes.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/Msg.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/SKILLS/Skills.h"
#include "VqClient/SKILLS/States.h"
#include "VqClient/UNIT/Player.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/PLAYER/PlrMsg.h"
#include "VqGame/PLAYER/PlrMsgSkill.h"
#include "VqGame/SKILLS/SkillServices.h"
#include "VqGame/SKILLS/Skills.h"
#include "VqGame/UNIT/SUnit.h"
#include "net/SRC/VqNet.h"

namespace {

constexpr i32 kStatRequests = 328;

std::vector<std::vector<u8>> gSent;
u32 Catch(const u8* bytes, u32 length) {
  gSent.emplace_back(bytes, bytes + length);
  return length;
}

// The server's town with its player and client; the client holds the act,
// the player's room and its own player.
class SkillMessagesCrossSide : public srvtest::PlayerClientKit {
 protected:
  void SetUp() override {
    PlayerClientKit::SetUp();
    if (HasFatalFailure()) return;
    PlatTestClockEnable(true);
    CrossSideResetClientSettings();
    ClientGameInit();
    PlayerClickReset();
    gSent.clear();
    ClientSetTransportSend(Catch);
    SendResetLastMessage();
    GameRoom* room = UnitGetRoom(m_player);
    ASSERT_NE(room, nullptr);
    SCmdSendActInfo(m_client, 0, m_game->dwInitSeed, m_game->dwObjectGroupInfo,
                    static_cast<u16>(DungeonGetTownLevelId(0)));
    RoomCoords coords{};
    DungeonGetRoomCoords(room, &coords);
    SCmdSendLoadRoom(m_client, static_cast<u8>(DungeonGetLevelId(room)), static_cast<u16>(coords.nTileX),
                     static_cast<u16>(coords.nTileY));
    SCmdSendPlayerAppear(m_client, UnitGetId(m_player), 0, "c", static_cast<u16>(UnitGetX(m_player)),
                         static_cast<u16>(UnitGetY(m_player)));
    ClientSendOwnUnit(m_client, m_player);
    Deliver();
    m_own = GetPlayerUnit();
    ASSERT_NE(m_own, nullptr);
  }
  void TearDown() override {
    ClientSetTransportSend(nullptr);
    ClientShutdown();
    PlatTestClockEnable(false);
    PlayerClientKit::TearDown();
  }
  void Deliver() {
    for (ClientMessageBlock* b = ClientQueueGetHead(m_client); b; b = b->pNext)
      DispatchServerMessages(b->abData, static_cast<i32>(b->nUsed));
    ClientQueueFreeAll(m_client);
  }
  // The kit's missile skill that may be used in town, given on the server,
  // told to the client and put in both hands.
  void GiveSkill(i32 level) {
    m_skill = ExcelIndexGetIndexFromStr(sgtDataTables.pSkillsIndex, "Srv Town", 0);
    ASSERT_GT(m_skill, 0);
    SkillsAddSkillToUnit(m_player, m_skill, level, 0);
    SCmdSendSkillLevel(m_client, m_player, m_skill, level, 0);
    SkillsSetActiveSkill(m_player, 1, m_skill, 0xFFFFFFFFu);
    SkillsSetActiveSkill(m_player, 0, m_skill, 0xFFFFFFFFu);
    Deliver();
  }
  Unit* m_own = nullptr;
  i32 m_skill = -1;
};

TEST_F(SkillMessagesCrossSide, TheServersLevelsAndHandsReachTheClient) {
  GiveSkill(3);
  Skill* s = SkillsGetSkillByIdAndOwner(m_own, m_skill, -1);
  ASSERT_NE(s, nullptr) << "0x21 gave the client the skill";
  EXPECT_EQ(SkillsGetOwnBaseLevel(m_own, m_skill), 3);
  ASSERT_NE(UnitGetLeftSkill(m_own), nullptr);
  ASSERT_NE(UnitGetRightSkill(m_own), nullptr);
  EXPECT_EQ(SkillsGetSkillId(UnitGetLeftSkill(m_own)), m_skill);
  EXPECT_EQ(SkillsGetSkillId(UnitGetRightSkill(m_own)), m_skill);
  // A level change follows.
  SCmdSendSkillLevel(m_client, m_player, m_skill, 5, 0);
  Deliver();
  EXPECT_EQ(SkillsGetOwnBaseLevel(m_own, m_skill), 5);
}

TEST_F(SkillMessagesCrossSide, TheClientsRequestsReachTheServersHandlersWithTheirFields) {
  GiveSkill(1);
  const i32 x = UnitGetX(m_player) + 2, y = UnitGetY(m_player) + 1;
  // Point requests of both hands and their repeats; the unit forms name the
  // player itself, which both sides hold.
  const struct {
    u32 action;
    bool point;
  } cases[] = {{0x05, true},  {0x08, true},  {0x0C, true},  {0x0F, true},  {0x06, false}, {0x07, false},
               {0x09, false}, {0x0A, false}, {0x0D, false}, {0x0E, false}, {0x10, false}, {0x11, false}};
  for (const auto& c : cases) {
    gSent.clear();
    SendResetLastMessage();
    m_own->dwMode = PLRMODE_TOWNNEUTRAL;
    UnitSetUsedSkill(m_own, nullptr);
    m_player->dwMode = PLRMODE_TOWNNEUTRAL;
    if (c.point) ClientRequestAction(c.action, m_own, x, y);
    else ClientRequestAction(c.action, m_own, UNIT_PLAYER, static_cast<i32>(UnitGetId(m_player)));
    ASSERT_EQ(gSent.size(), 1u) << std::hex << c.action;
    const std::vector<u8>& m = gSent[0];
    ASSERT_EQ(m[0], c.action);
    EXPECT_EQ(NetGetClientMessageSize(m.data(), static_cast<u32>(m.size())), m.size()) << std::hex << c.action;
    if (c.point) {
      EXPECT_EQ(KLoad16(m.data() + 1), x);
      EXPECT_EQ(KLoad16(m.data() + 3), y);
    } else {
      EXPECT_EQ(KLoad32(m.data() + 1), static_cast<u32>(UNIT_PLAYER));
      EXPECT_EQ(KLoad32(m.data() + 5), UnitGetId(m_player));
    }
    const i32 before = StatsGetUnitBaseStat(m_player, kStatRequests, 0);
    const i32 r = PlrMsgDispatch(m_game, m_player, m.data(), static_cast<i32>(m.size()));
    EXPECT_EQ(r, 0) << std::hex << c.action;
    EXPECT_EQ(StatsGetUnitBaseStat(m_player, kStatRequests, 0), before + 1) << "counted once: " << std::hex << c.action;
  }
}

// The server's usable check on its player and the client's on its copy,
// built from the server's messages, answer alike (the client's local delay
// is held off): kit skills at random levels under random mana.
using ClientSkillUsableCrossSide = SkillMessagesCrossSide;

TEST_F(ClientSkillUsableCrossSide, BothSidesGiveTheSameReason) {
  const char* names[] = {"Attack",     "kit_bolt",  "kit_aura",      "Min Mana",     "Passive Stats",
                         "Phys Calc",  "Hit Calc",  "Delayed Cast",  "Disguise Cast", "Aura Passive"};
  std::vector<i32> skills;
  for (const char* n : names) {
    const i32 id = ExcelIndexGetIndexFromStr(sgtDataTables.pSkillsIndex, n, 0);
    ASSERT_GE(id, 0) << n;
    skills.push_back(id);
  }
  u32 seed = 20261229;
  auto roll = [&seed](u32 n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  std::vector<u32> seen(9, 0);
  for (i32 round = 0; round < 300; ++round) {
    const i32 skill = skills[roll(static_cast<u32>(skills.size()))];
    const i32 level = 1 + static_cast<i32>(roll(4));
    const u32 mana = roll(30) << 8;
    SkillsAddSkillToUnit(m_player, skill, level, 0);
    SCmdSendSkillLevel(m_client, m_player, skill, level, 0);
    StatsSetUnitStat(m_player, STATS_MANA, static_cast<i32>(mana), 0);
    SCmdSendOwnStat(m_client, STATS_MANA, mana);
    Deliver();
    Skill* server = SkillsGetSkillByIdAndOwner(m_player, skill, -1);
    Skill* client = SkillsGetSkillByIdAndOwner(m_own, skill, -1);
    ASSERT_NE(server, nullptr);
    ASSERT_NE(client, nullptr) << "0x21 gave the client skill " << skill;
    ASSERT_EQ(StatsGetUnitStat(m_own, STATS_MANA, 0), static_cast<i32>(mana));
    ClientSetSkillDelayEnd(0);
    const i32 want = SkillsCanUseSkill(m_player, server);
    EXPECT_EQ(ClientSkillCheckUsable(m_own, client), want) << "skill " << skill << " level " << level << " mana " << mana;
    ++seen[static_cast<u32>(want)];
  }
  // The rounds met usable skills and several refusals.
  EXPECT_GT(seen[SKILL_USE_OK], 0u);
  EXPECT_GT(seen[SKILL_USE_NO_MANA], 0u);
  EXPECT_GT(seen[SKILL_USE_AURA], 0u);
  EXPECT_GT(seen[SKILL_USE_PASSIVE], 0u);
}

// The skill tree over the same harness, on a window with the panels loaded:
// the server gives skill points with its own stat message, the player clicks
// every slot of the class's tree, and each point the tree asks for the
// server grants, so that both sides hold the same levels and points.
class SkillTreeCrossSide : public SkillMessagesCrossSide {
 protected:
  void SetUp() override {
    SkillMessagesCrossSide::SetUp();
    if (HasFatalFailure()) return;
    PlatLayerSetHeadless(true);
    PlatMsgReset();
    vqgfxtest::InstallRenderer(1, vqgfxtest::RecordingRenderer());
    ASSERT_EQ(VqGfxInitialize(nullptr, nullptr, 1, 1), 1u);
    VqGfxSetResolution(0, 1);
    m_window = PlatWindowCreate(ClientWindowProc);
    ClientSetMainWindowForTest(m_window);
    VqWinInitFonts();
  }
  void TearDown() override {
    UICloseAllPanels(1, 0);
    VqWinFreeFonts();
    KMsgUnregisterAllWindows();
    ClientSetMainWindowForTest(0);
    if (m_window) PlatWindowDestroy(m_window);
    VqGfxShutdown();
    vqgfxtest::ClearRenderers();
    SkillMessagesCrossSide::TearDown();
  }
  void Post(u32 message, i32 x, i32 y, PlatWParam wparam = 0) {
    PlatPostMessage(m_window, message, wparam, static_cast<PlatLParam>((static_cast<u32>(y) << 16) | (x & 0xFFFF)));
    PlatMsg msg{};
    while (PlatPeekMessage(&msg, true)) PlatDispatchMessage(&msg);
  }
  void Click(i32 x, i32 y) {
    ClientSetMousePos(x, y);
    Post(PLAT_WM_LBUTTONDOWN, x, y, PLAT_MK_LBUTTON);
    Post(PLAT_WM_LBUTTONUP, x, y);
    PlatTestClockAdvanceTo(PlatTestClockNow() + 250);
  }
  // The server's stat as its own stat message tells the client.
  void ServerStat(i32 stat, i32 value) {
    StatsSetUnitStat(m_player, stat, value, 0);
    SCmdSendOwnStat(m_client, static_cast<u8>(stat), static_cast<u32>(value));
    Deliver();
  }
  // Hands what the client sent to the server's dispatcher; the 0x3B among it.
  u32 Forward() {
    u32 spent = 0;
    for (const std::vector<u8>& m : gSent) {
      spent += m[0] == 0x3B;
      PlrMsgDispatch(m_game, m_player, m.data(), static_cast<i32>(m.size()));
    }
    gSent.clear();
    return spent;
  }
  PlatHwnd m_window = 0;
};

TEST_F(SkillTreeCrossSide, EveryPointTheTreeSpendsTheServerGrantsAndBothSidesAgree) {
  ServerStat(12, 30);
  ServerStat(5, 6);
  ASSERT_EQ(StatsGetUnitBaseStat(m_own, 5, 0), 6);
  const i32 cls = UnitGetClassId(m_own);
  SetUIState(UIStateSkillTree, 0, 0);
  u32 spent = 0;
  for (i32 round = 0; round < 3; ++round) {
    for (i32 page = 1; page <= 3; ++page) {
      SkillTreeSetPage(page);
      for (i32 i = 0; i < SkillsGetCountByClass(cls); ++i) {
        const i32 skill = SkillsGetClassSkillByIndex(cls, i);
        const SkillDescRecord* d = SkillsGetSkillDescRecord(skill);
        if (!d || d->nSkillPage != page) continue;
        const i32 x = SkillTreeGetColumnX(d->nSkillColumn), y = SkillTreeGetRowY(d->nSkillRow);
        if (!x || !y) continue;
        DrawUI(nullptr);
        Click(x + 24, y - 24);
        spent += Forward();
        SCmdSendOwnStat(m_client, 5, static_cast<u32>(StatsGetUnitBaseStat(m_player, 5, 0)));
        Deliver();
        ASSERT_EQ(SkillsGetOwnBaseLevel(m_own, skill), SkillsGetOwnBaseLevel(m_player, skill)) << "skill " << skill;
        ASSERT_EQ(StatsGetUnitBaseStat(m_own, 5, 0), StatsGetUnitBaseStat(m_player, 5, 0)) << "skill " << skill;
      }
    }
  }
  EXPECT_GT(spent, 0u) << "some kit skill of the class could be raised";
  EXPECT_EQ(StatsGetUnitBaseStat(m_player, 5, 0), 6 - static_cast<i32>(spent)) << "one point a request";
  // With no points left a click on a slot spends nothing.
  ServerStat(5, 0);
  for (i32 i = 0; i < SkillsGetCountByClass(cls); ++i) {
    const i32 skill = SkillsGetClassSkillByIndex(cls, i);
    const SkillDescRecord* d = SkillsGetSkillDescRecord(skill);
    if (!d || !SkillTreeGetColumnX(d->nSkillColumn) || !SkillTreeGetRowY(d->nSkillRow)) continue;
    SkillTreeSetPage(d->nSkillPage);
    DrawUI(nullptr);
    Click(SkillTreeGetColumnX(d->nSkillColumn) + 24, SkillTreeGetRowY(d->nSkillRow) - 24);
    EXPECT_EQ(Forward(), 0u) << "skill " << skill;
  }
}

// Hot keys the client stores are kept by the server and come back to the
// client as its 0x7B answers: same slot, skill, hand and owner.
TEST_F(SkillTreeCrossSide, HotKeysTheClientStoresTheServerKeeps) {
  GiveSkill(1);
  const struct {
    u32 slot;
    i32 hand;
  } keys[] = {{0, 0}, {7, 1}, {15, 0}};
  for (const auto& k : keys) SkillHotkeySet(k.slot, -1, -1, -1);
  for (const auto& k : keys) {
    SendCmdDD(0x51, static_cast<u32>(m_skill) | (k.hand ? 0x8000u : 0) | (k.slot << 16), 0xFFFFFFFFu);
    PlatTestClockAdvanceTo(PlatTestClockNow() + 250);
  }
  Forward();
  Deliver();
  for (const auto& k : keys) {
    i16 skill = -1;
    u8 side = 9;
    u32 item = 0;
    ClientGetHotKey(m_client, k.slot, &skill, &side, &item);
    EXPECT_EQ(skill, m_skill) << "the server keeps slot " << k.slot;
    EXPECT_EQ(side, k.hand) << k.slot;
  }
  // The client's slots were emptied: only the server's answers fill them.
  for (const auto& k : keys) {
    const SkillHotkey* h = SkillHotkeyGet(k.slot);
    EXPECT_EQ(h->skill, m_skill) << k.slot;
    EXPECT_EQ(h->hand, k.hand) << k.slot;
    EXPECT_EQ(h->owner, -1) << k.slot;
  }
}

}  // namespace
