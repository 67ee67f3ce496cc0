// Stat, skill, state, item, NPC, trade, roster, quest and text messages into
// a client session, with its renderer, over the sample data: act 0 with its entry room, a
// controlled player with stats and skills, another player, a monster made by
// the monster creation, an item and a portal. Nothing halts or leaks, the
// controlled unit stays the one the tables hold, and the game is shut down
// whole after each input.
//
// Input: records of a control byte (bit 0: the units' update after it), one
// message id, a 16-bit byte count n (at most 511) and n bytes: the message is
// the id and those bytes, so every record reaches a handler.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "DataHost.h"
#include "Platform/PlatTime.h"
#include "Platform/PlatWindow.h"
#include "Tessel/KBytes.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/HandOver.h"
#include "VqClient/GAME/Msg.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/DrlgRoom.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"
#include "fuzz/FuzzSampleHost.h"
#include "kit/Kit.h"
#include "media/VqCMPTileCache.h"
#include "media/VqGfx.h"
#include "media/testing/VqGfxTestRenderers.h"

namespace {

u32 Taken(const u8*, u32 length) { return length; }

// From a buffer of exactly the message's size, so that a read past it is caught.
void Game(const std::vector<u8>& m) {
  std::unique_ptr<u8[]> exact(new u8[m.size()]);
  std::copy(m.begin(), m.end(), exact.get());
  DispatchServerMessages(exact.get(), static_cast<i32>(m.size()));
}

void GiveStatsAndSkills(Unit* unit) {
  if (!unit->pStatList) StatsAllocUnitList(unit, 0, nullptr, nullptr, __FILE__, __LINE__);
  if (!unit->pSkills) unit->pSkills = SkillsAllocList(nullptr, __FILE__, __LINE__);
  SkillsAddSkill(unit, 0);
  SkillsAddSkill(unit, 3);
}

void StartGame() {
  ClientResetSettings();
  std::snprintf(ClientGetSettings().userName, CLIENT_NAME_SIZE, "Fuzz");
  ClientGameInit();
  HandOverClear();
  Game({0x01, 0, 0, 0, 0, 0, 1, 0});
  Game({0x03, 0, 7, 0, 0, 0, 1, 0, 0, 0, 0, 0});
  FuzzCheck(ClientGetCurrentAct() != nullptr);
  // The room past the town's corner row and column, where the act's layout put the town.
  const DrlgRect town = DrlgLevelGetRect(DrlgGetLevel(ActGetDrlg(ClientGetCurrentAct()), 1));
  const i32 tx = town.nX + 8, ty = town.nY + 8;
  Game({0x07, static_cast<u8>(tx), static_cast<u8>(tx >> 8), static_cast<u8>(ty), static_cast<u8>(ty >> 8), 1});
  GameRoom* room = ClientGetCurrentAct() ? ActGetFirstRoom(ClientGetCurrentAct()) : nullptr;
  FuzzCheck(room != nullptr);
  DungeonRect r{};
  DungeonGetRoomGameRect(room, &r);
  const i32 x = r.nLeft + 2, y = r.nTop + 2;
  Unit* player = ClientCreatePlayer(1, 0, x, y, "Fuzz");
  FuzzCheck(player != nullptr);
  SetPlayerUnit(player);
  GiveStatsAndSkills(player);
  Unit* other = ClientCreatePlayer(2, 1, x + 1, y, "Other");
  FuzzCheck(other != nullptr);
  GiveStatsAndSkills(other);
  const ClientMonsterRecord record{5, 1, x + 2, y, 0, 0, 1};
  Unit* monster = ClientCreateMonster(&record, nullptr, nullptr, 0, 0, 0);
  FuzzCheck(monster != nullptr);
  GiveStatsAndSkills(monster);
  ClientCreateUnit(3, 0, x + 3, y, UNIT_ITEM, 0);
  if (Unit* portal = ClientCreateUnit(4, 59, x, y + 1, UNIT_OBJECT, 0)) portal->dwClassId = 59;
  Game({0x04});
  FuzzCheck(ClientIsStarted() != 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzDataHostScope host;
  FuzzStartSampleHost("client_messages");
  // A client in a game always has its renderer: the resolution it sets
  // after a cinematic needs one.
  PlatLayerSetHeadless(true);
  vqgfxtest::InstallRenderer(1, vqgfxtest::MemoryRenderer());
  if (!VqGfxInitialize(nullptr, nullptr, 1, 1)) std::abort();
  PlatTestClockEnable(true);
  ClientSetTransportSend(Taken);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192) return 0;
  StartGame();
  std::vector<u8> m;
  for (size_t at = 0; at + 4 <= size;) {
    const u8 control = data[at];
    const size_t n = std::min<size_t>(std::min<size_t>(KLoad16(data + at + 2), 511), size - at - 4);
    m.assign(1, data[at + 1]);
    m.insert(m.end(), data + at + 4, data + at + 4 + n);
    Game(m);
    if (control & 1) ClientUnitsUpdateAll();
    if (Unit* control = GetPlayerUnit()) FuzzCheck(FindClientUnit(control->dwUnitId, control->eType) == control);
    FuzzCheck(HandOverLog().size() <= 256);
    at += 4 + n;
  }
  ClientShutdown();
  VqCMPTileProjectFreeAll();
  return 0;
}
