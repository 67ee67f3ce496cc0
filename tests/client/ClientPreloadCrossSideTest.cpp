// Animation preloading in a running game: the server's class preloads (0xA4)
// load pictures and mark nothing; its introductions (0xAC) of every kit
// monster class beside the player then leave the client's preload table with
// exactly those classes' listed modes done, once the sprite cache has them.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Corbel/Src/Support.h"
#include "CrossSideGame.h"
#include "VqClient/ENGINE/GfxPreload.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitMsg.h"
#include "media/VqCMPSprite.h"

namespace vqtest {
namespace {

constexpr u32 kModeNeutral = 1;
// Figures whose every mode fits the sprite cache together, with the town's.
constexpr size_t kFigures = 8;
// Every monster mode is preloaded but the one (14) no pass ever asks for.
bool Listed(u32 mode) { return mode < 16 && mode != 14; }

bool ArchiveHolds(const char* path) {
  HKFILE file = nullptr;
  if (!ArchiveOpenFile(nullptr, path, &file, 1)) return false;
  ArchiveCloseFile(nullptr, file);
  return true;
}

std::string Hex16(u32 v) {
  char text[8];
  std::snprintf(text, sizeof(text), "%02x%02x", v & 0xFF, v >> 8 & 0xFF);
  return text;
}

class ClientPreloadCrossSide : public CrossSideGame {
 protected:
  // The monster classes whose figure the kit makes (the client finds their
  // standing composite), and one class without a figure. Classes of one
  // figure share its pictures; the figures are kept to what the game's
  // sprite cache holds at once, or the passes would only ever evict and load
  // again what the last one loaded.
  void SetUp() override {
    CrossSideGame::SetUp();
    if (HasFatalFailure()) return;
    std::set<u32> figures;
    for (i32 c = 0; c < DataTablesGetMonStatsCount(); ++c) {
      if (!DataTablesGetMonStats2Record(c)) continue;
      if (!HasComposite(c, kModeNeutral)) {
        if (m_bare < 0) m_bare = c;
        continue;
      }
      const u32 figure = DataTablesGetMonStatsRecord(c)->dwCode;
      if (!figures.count(figure) && figures.size() >= kFigures) continue;
      figures.insert(figure);
      m_kit.push_back(c);
    }
  }
  // The server's new monster of the class beside the player (0: none stood).
  u32 Spawn(i32 cls, i32 dx, i32 dy) {
    return OnServer([&](KGAMEDATA* game, Unit* player) -> u32 {
      if (!player) return 0;
      const i32 x = UnitGetX(player) + dx, y = UnitGetY(player) + dy;
      GameRoom* room = RoomFindContainingPoint(UnitGetRoom(player), x, y);
      Unit* m = room ? SUnitCreate(game, UNIT_MONSTER, cls, x, y, room, SUNIT_CREATE_PLACE, 1, 0) : nullptr;
      return m ? m->dwUnitId : 0;
    });
  }
  static bool HasComposite(i32 cls, u32 mode) {
    char path[260] = "", weaponClass[5] = "";
    return GfxGetMonsterCofPath(cls, mode, path, sizeof(path), weaponClass) && ArchiveHolds(path);
  }
  // The done and queued flags the class should hold once its pictures are in:
  // a mode its row names but its figure lacks is tried at every pass and
  // never done.
  static std::string Expected(i32 cls) {
    const MonStats2Record* row = DataTablesGetMonStats2Record(cls);
    if (!row) return "no row";
    std::string flags;
    for (u32 m = 0; m < GFX_PRELOAD_MODES; ++m)
      flags += Listed(m) && (row->dwModes >> m & 1u) && HasComposite(cls, m) ? '1' : '0';
    return flags + " " + flags;
  }
  static std::string Flags(i32 cls) {
    const AnimPreloadRow* row = GfxGetMonsterPreloadRow(cls);
    if (!row) return "no row";
    std::string done, queued;
    for (u32 m = 0; m < GFX_PRELOAD_MODES; ++m) {
      done += row->done[m] ? '1' : '0';
      queued += row->queued[m] ? '1' : '0';
    }
    return done + " " + queued;
  }
  static std::string Empty() { return std::string(GFX_PRELOAD_MODES, '0') + " " + std::string(GFX_PRELOAD_MODES, '0'); }

  std::vector<i32> m_kit;
  i32 m_bare = -1;
};

TEST_F(ClientPreloadCrossSide, TheServersPreloadsAndIntroductionsMarkEveryKitClassesListedModesDone) {
  ASSERT_GE(m_kit.size(), 3u) << "the kit's monster figures";
  ASSERT_GE(m_bare, 0) << "a monster class without a figure";
  ASSERT_EQ(m_harness.Step(2), 2u);
  // Classes the town shows already (its seller) are marked by the passes.
  std::map<i32, bool> shown;
  static std::map<i32, bool>* gShown = nullptr;
  gShown = &shown;
  ClientForEachMonsterUnit([](Unit* m) { (*gShown)[m->dwClassId] = true; });

  // The class preloads, queued on the player as the server sends them.
  std::vector<i32> preloads = m_kit;
  preloads.push_back(m_bare);
  OnServer([&](KGAMEDATA*, Unit* player) {
    for (i32 c : preloads) SUnitMsgQueueMonsterPreload(player, static_cast<u32>(c));
    return 0;
  });
  ASSERT_EQ(m_harness.Step(3), 3u);
  for (i32 c : preloads) {
    EXPECT_NE(m_harness.ClientTrace().find(" s2c a4 a4" + Hex16(static_cast<u32>(c)) + "\n"), std::string::npos) << c;
    if (!shown.count(c)) {
      EXPECT_EQ(Flags(c), Empty()) << "class " << c << " was only preloaded";
    }
  }

  // One monster of every kit class beside the player.
  const i32 offsets[][2] = {{4, 0}, {-4, 3}, {2, -5}, {-3, -4}, {5, 4}, {0, 6}, {-6, 0}, {6, -3}};
  std::map<u32, i32> made;  // server id -> class
  for (size_t k = 0; k < m_kit.size(); ++k) {
    u32 id = 0;
    for (size_t t = 0; !id && t < std::size(offsets); ++t) {
      const auto& o = offsets[(k + t) % std::size(offsets)];
      id = Spawn(m_kit[k], o[0], o[1]);
    }
    ASSERT_NE(id, 0u) << "no class " << m_kit[k] << " monster stood beside the player";
    made[id] = m_kit[k];
  }

  // Two passes (600 ms apart) take each mode from nothing to queued to done;
  // each pass loads a share of the queue, so the budget grows with the kit.
  bool settled = false;
  const u32 budget = 150 + 25 * static_cast<u32>(m_kit.size());
  for (u32 steps = 0; !settled && steps < budget; steps += m_harness.Step(5)) {
    settled = true;
    for (i32 c : m_kit) settled = settled && Flags(c) == Expected(c);
  }
  for (const auto& [id, cls] : made) {
    const Unit* m = FindClientUnit(id, UNIT_MONSTER);
    ASSERT_NE(m, nullptr) << "the client never saw monster " << id;
    EXPECT_EQ(m->dwClassId, cls);
  }
  for (i32 c : m_kit) {
    EXPECT_EQ(Flags(c), Expected(c)) << "class " << c;
    for (u32 mode = 0; mode < GFX_PRELOAD_MODES; ++mode)
      if (GfxGetMonsterPreloadRow(c)->done[mode]) {
        EXPECT_FALSE(VqCMPIsBlockPending(UNIT_MONSTER, mode, static_cast<u32>(c))) << c << " " << mode;
      }
  }
  EXPECT_EQ(Flags(m_bare), Empty());
}

}  // namespace
}  // namespace vqtest
