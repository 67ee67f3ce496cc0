// The movement skills on both sides at once: the kit's leap, rush and spin
// started by the client's own right click, the request handed to the
// in-process server, both sides stepped frame by frame. When the server's
// end (0xA5) arrives the client's unit stands on the server's square with
// its own footprint and block mask back a frame later; when it never
// arrives the client's watchdog ends the spin within its 50 frames on that
// same square.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "Corbel/Src/ExcelIndex.h"
#include "CrossSideClient.h"
#include "PlayerClientKit.h"
#include "Platform/PlatTime.h"
#include "Tessel/KBytes.h"
#include "VqClient/CORE/ClientMouse.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/Msg.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/GAME/View.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/Player.h"
#include "VqClient/UNIT/UnitMode.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonCoords.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/PLAYER/PlrMsg.h"
#include "VqGame/SKILLS/SkillServices.h"
#include "VqGame/SKILLS/Skills.h"
#include "VqGame/UNIT/SUnit.h"
#include "net/SRC/VqNet.h"

namespace {

constexpr u8 kSkillEnd = 0xA5;
constexpr u16 kPlayerFootprint = 0x80, kPlayerBlockMask = 0x1C09;
constexpr i32 kWatchdogFrames = 50;
// The skills row flag that lets a skill be used in a town room.
constexpr i32 kFlagInTown = 8;

std::vector<std::vector<u8>> gSent;
u32 Catch(const u8* bytes, u32 length) {
  gSent.emplace_back(bytes, bytes + length);
  return length;
}

class ClientMovementSkillCrossSide : public srvtest::PlayerClientKit {
 protected:
  void SetUp() override {
    PlayerClientKit::SetUp();
    if (HasFatalFailure()) return;
    PlatTestClockEnable(true);
    CrossSideResetClientSettings();
    ClientGameInit();
    PlayerClickReset();
    ClientSetRoundTripMs(0);
    gSent.clear();
    ClientSetTransportSend(Catch);
    SendResetLastMessage();
    GameRoom* room = UnitGetRoom(m_player);
    ASSERT_NE(room, nullptr);
    SCmdSendActInfo(m_client, 0, m_game->dwInitSeed, m_game->dwObjectGroupInfo,
                    static_cast<u16>(DungeonGetTownLevelId(0)));
    GameRoom** near = nullptr;
    u32 count = 0;
    DungeonGetAdjacentRooms(room, &near, &count);
    for (u32 i = 0; i < count; ++i) {
      RoomCoords coords{};
      DungeonGetRoomCoords(near[i], &coords);
      SCmdSendLoadRoom(m_client, static_cast<u8>(DungeonGetLevelId(near[i])), static_cast<u16>(coords.nTileX),
                       static_cast<u16>(coords.nTileY));
    }
    SCmdSendPlayerAppear(m_client, UnitGetId(m_player), 0, "c", static_cast<u16>(UnitGetX(m_player)),
                         static_cast<u16>(UnitGetY(m_player)));
    ClientSendOwnUnit(m_client, m_player);
    Deliver(false);
    m_own = GetPlayerUnit();
    ASSERT_NE(m_own, nullptr);
    GameRoom* clientRoom = UnitGetRoom(m_own);
    ASSERT_NE(clientRoom, nullptr);
    DungeonGetRoomGameRect(clientRoom, &m_rect);
    // The kit's town is the harness's only level: the three rows may be used there.
    for (const char* name : {"kit_leap", "kit_rush", "kit_spin"}) {
      const i32 skill = ExcelIndexGetIndexFromStr(sgtDataTables.pSkillsIndex, name, 0);
      ASSERT_GT(skill, 0) << name;
      SkillsRecord* row = DataTablesGetSkillsRecord(skill);
      m_kept.push_back(*row);
      row->abFlags[kFlagInTown / 8] |= static_cast<u8>(1u << (kFlagInTown % 8));
      m_skills.push_back(skill);
      SkillsAddSkillToUnit(m_player, skill, 1, 0);
      SCmdSendSkillLevel(m_client, m_player, skill, 1, 0);
    }
    Deliver(false);
  }
  void TearDown() override {
    for (size_t i = 0; i < m_skills.size(); ++i) *DataTablesGetSkillsRecord(m_skills[i]) = m_kept[i];
    ClientSetTransportSend(nullptr);
    ClientShutdown();
    PlatTestClockEnable(false);
    PlayerClientKit::TearDown();
  }
  // The server's queued blocks to the client, message by message; with
  // withhold the movement's end is dropped. True when an end for the own
  // unit was among them.
  bool Deliver(bool withhold) {
    bool ended = false;
    for (ClientMessageBlock* b = ClientQueueGetHead(m_client); b; b = b->pNext) {
      const u8* bytes = b->abData;
      const u32 total = b->nUsed;
      for (u32 at = 0; at < total;) {
        const NetSize s = NetServerMessageSize(bytes + at, total - at);
        if (s.kind != NetSizeKind::kSize || s.size == 0 || s.size > total - at) {
          ADD_FAILURE() << "a server block the client cannot split";
          break;
        }
        const bool end = bytes[at] == kSkillEnd && KLoad32(bytes + at + 2) == UnitGetId(m_player);
        ended = ended || end;
        if (!(end && withhold)) DispatchServerMessages(bytes + at, static_cast<i32>(s.size));
        at += s.size;
      }
    }
    ClientQueueFreeAll(m_client);
    return ended;
  }
  // Both sides' squares of the player.
  void Squares(i32* cx, i32* cy, i32* sx, i32* sy) {
    ClientUnitGetSquare(m_own, cx, cy);
    *sx = UnitGetX(m_player);
    *sy = UnitGetY(m_player);
  }
  void Frame() {
    PlatTestClockAdvanceTo(PlatTestClockNow() + 40);
    ClientGameFrame();
    SrvGameFrame(m_game);
  }
  // Moving, leap pending or airborne, and not yet marked done.
  bool Moving() {
    Skill* used = UnitGetUsedSkill(m_own);
    const u32 flags = used ? SkillsGetFlags(used) : 0;
    return (flags & 0x181u) != 0 && !(flags & 0x2u);
  }
  UnitPath* OwnPath() { return static_cast<UnitPath*>(m_own->hPath); }

  Unit* m_own = nullptr;
  DungeonRect m_rect{};
  std::vector<i32> m_skills;
  std::vector<SkillsRecord> m_kept;
};

TEST_F(ClientMovementSkillCrossSide, TheMovementEndsOnTheServersSquareByItsEndOrTheWatchdog) {
  StatsSetUnitStat(m_player, 10, 1000 << 8, 0);
  StatsSetUnitStat(m_own, 10, 1000 << 8, 0);
  i32 started = 0, endedByServer = 0, endedByWatchdog = 0;
  for (const u32 seed : {1u, 4242u, 20270101u}) {
    std::mt19937 rng(seed);
    SeedInit(&m_game->tSeed, seed);
    for (const bool withhold : {false, true}) {
      for (size_t k = 0; k < m_skills.size(); ++k) {
        const i32 skill = m_skills[k];
        // Without the server's end only the spin is held to the server's square here.
        if (withhold && k != 2) continue;
        SCOPED_TRACE(testing::Message() << "seed " << seed << " skill " << skill << (withhold ? " withheld" : ""));
        // Both sides stand, the skill on the right hand.
        UnitSetUsedSkill(m_own, nullptr);
        m_own->dwMode = PlayerNeutralMode(m_own);
        SkillsSetActiveSkill(m_player, 1, skill, 0xFFFFFFFFu);
        SkillsSetActiveSkill(m_player, 0, skill, 0xFFFFFFFFu);
        Deliver(false);
        ASSERT_NE(UnitGetRightSkill(m_own), nullptr);
        ASSERT_EQ(SkillsGetSkillId(UnitGetRightSkill(m_own)), skill);
        // A point of the room, a few squares off.
        i32 cx, cy, sx, sy;
        Squares(&cx, &cy, &sx, &sy);
        const i32 w = std::max(m_rect.nRight - m_rect.nLeft - 6, 1), h = std::max(m_rect.nBottom - m_rect.nTop - 6, 1);
        i32 tx = m_rect.nLeft + 3 + static_cast<i32>(rng() % static_cast<u32>(w));
        i32 ty = m_rect.nTop + 3 + static_cast<i32>(rng() % static_cast<u32>(h));
        if (std::abs(tx - cx) + std::abs(ty - cy) < 3) tx = cx + (tx < cx ? -4 : 4);
        i32 wx = tx, wy = ty, ox, oy;
        DungeonGameToScreenCoords(&wx, &wy);
        ViewGetOrigin(&ox, &oy);
        gSent.clear();
        SendResetLastMessage();
        PlayerClickFrameReset();
        PlayerHandleClick(CLICK_RIGHT_PRESS, wx - ox, wy - oy, 0);
        PlayerHandleClick(CLICK_RIGHT_RELEASE, wx - ox, wy - oy, 0);
        if (!Moving()) {
          // The client found no way there (a refused start is the Parts' own answer).
          for (i32 f = 0; f < 30; ++f) Frame(), Deliver(false);
          continue;
        }
        ++started;
        ASSERT_FALSE(gSent.empty()) << "the click sent no request";
        for (const std::vector<u8>& m : gSent) PlrMsgDispatch(m_game, m_player, m.data(), static_cast<i32>(m.size()));
        gSent.clear();
        i32 endFrame = -1, stoppedFrame = -1;
        for (i32 frame = 0; frame < 200; ++frame) {
          Frame();
          if (Deliver(withhold) && endFrame < 0) endFrame = frame;
          if (!Moving() && stoppedFrame < 0) stoppedFrame = frame;
          if (endFrame >= 0 && (!withhold || stoppedFrame >= 0)) break;
        }
        ASSERT_GE(endFrame, 0) << "the server never ended the movement";
        if (!withhold) {
          // One client frame after the end.
          Frame();
          Deliver(false);
          ++endedByServer;
        } else {
          EXPECT_LE(stoppedFrame, kWatchdogFrames + 1) << "the watchdog took longer than its frames";
          ++endedByWatchdog;
        }
        Squares(&cx, &cy, &sx, &sy);
        EXPECT_EQ(cx, sx);
        EXPECT_EQ(cy, sy);
        EXPECT_FALSE(Moving());
        EXPECT_EQ(PathGetFootprintFlag(OwnPath()), kPlayerFootprint);
        EXPECT_EQ(PathGetBlockMask(OwnPath()), kPlayerBlockMask);
        // Settle both sides before the next case.
        for (i32 f = 0; f < 20; ++f) Frame(), Deliver(false);
      }
    }
  }
  EXPECT_GT(endedByServer, 0);
  EXPECT_GT(endedByWatchdog, 0);
  EXPECT_GE(started, 9) << "most clicks start their movement";
}

}  // namespace
