// The outdoor tests' levels: a server act of the level's act over the kit,
// and outdoor records of any grid size on any level id (the build's own
// grids replaced), with lvlprest rows patched to a size for the test and put
// back after it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "VqCommon/DATATBLS/LevelGen.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/DrlgGrid.h"
#include "VqCommon/DRLG/OutBuild.h"
#include "VqCommon/DRLG/Outdoor.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "WorldKit.h"

namespace vqtest {

class OutdoorKit : public WorldKit {
 protected:
  static void SetUpTestSuite() {
    setenv("VQ_LOG_TO_STDERR", "1", 1);
    OpenKit(true);
  }
  static void TearDownTestSuite() { CloseKit(); }
  void TearDown() override {
    if (m_act) ActFree(m_act);
    m_act = nullptr;
    for (const auto& [def, record] : m_saved) *DataTablesGetLvlPrestRecord(def) = record;
    m_saved.clear();
    OutdoorInstallActBuilders();
  }
  Drlg* Act(u8 actNo, u32 seed = 1234) {
    if (m_act) ActFree(m_act);
    m_act = ActCreate(actNo, seed, 0, nullptr, 0, nullptr, DungeonGetTownLevelId(actNo), nullptr, nullptr);
    return ActGetDrlg(m_act);
  }
  // An outdoor record of w x h empty cells on the level (of the act made last).
  DrlgLevel* Outdoor(i32 levelId, i32 w, i32 h, i32 levelType = 2) {
    Drlg* drlg = m_act ? ActGetDrlg(m_act) : Act(static_cast<u8>(DungeonGetActFromLevelId(levelId)));
    DrlgLevel* level = DrlgGetLevel(drlg, levelId);
    if (!OutdoorGetInfo(level)) {
      level->nDrlgType = OUTDOOR_DRLG_TYPE;
      OutdoorAllocInfo(level);
    }
    level->nLevelType = levelType;
    OutdoorFreeInfo(level, 1);
    DrlgOutdoorInfo* info = OutdoorGetInfo(level);
    // The act's layout gave the level its neighbours: a test's level has only
    // those the test gives it.
    info->ptExits = nullptr;
    info->dwFlags = 0;
    info->tRect = DrlgRect{0, 0, w, h};
    for (DrlgGrid* g : {&info->tPresetGrid, &info->tRoomFlagGrid, &info->tCellFlagGrid, &info->tExtraGrid})
      DrlgGridAlloc(drlg->ptMemPool, g, w, h);
    return level;
  }
  // The def's row with its size in tiles and files, for this test only.
  void Size(i32 def, i32 sizeX, i32 sizeY, i32 files = 1) {
    LvlPrestRecord* record = DataTablesGetLvlPrestRecord(def);
    ASSERT_NE(record, nullptr);
    if (!m_saved.count(def)) m_saved[def] = *record;
    record->nSizeX = sizeX;
    record->nSizeY = sizeY;
    record->nFiles = files;
  }
  static u32 Flags(const DrlgLevel* level, i32 x, i32 y) {
    return DrlgGridGet(&OutdoorGetInfo(level)->tCellFlagGrid, x, y);
  }
  static u32 Def(const DrlgLevel* level, i32 x, i32 y) { return DrlgGridGet(&OutdoorGetInfo(level)->tPresetGrid, x, y); }
  static u32 RoomFlags(const DrlgLevel* level, i32 x, i32 y) {
    return DrlgGridGet(&OutdoorGetInfo(level)->tRoomFlagGrid, x, y);
  }
  // The grid as rows of characters: c(x, y) for every cell.
  template <typename F>
  static std::string Picture(const DrlgLevel* level, F c) {
    const DrlgOutdoorInfo* info = OutdoorGetInfo(level);
    std::string out;
    for (i32 y = 0; y < info->tRect.nHeight; ++y) {
      for (i32 x = 0; x < info->tRect.nWidth; ++x) out += c(x, y);
      out += '\n';
    }
    return out;
  }

  WorldAct* m_act = nullptr;
  std::map<i32, LvlPrestRecord> m_saved;
};

// The frame's own tests: no act builder runs (the teardown puts them back),
// so a level is the frame's fields where the act's layout put it.
class OutdoorFrameKit : public OutdoorKit {
 protected:
  void SetUp() override {
    OutdoorInstall();  // before the first act would install the builders
    for (i32 a = 0; a < 5; ++a) OutdoorSetActBuilder(a, nullptr);
  }
};

}  // namespace vqtest
