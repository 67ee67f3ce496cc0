// The panel tests' world: the kit with its tables, the recording renderer,
// a main window, and a controlled player standing in a room of a level.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Platform/PlatTime.h"
#include "Platform/PlatWindow.h"
#include "Tessel/KMsg.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/CORE/ClientPump.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"
#include "KitItem.h"
#include "WorldKit.h"
#include "media/VqGfx.h"
#include "media/testing/VqGfxTestRenderers.h"

namespace vqtest {

class UIPanelKit : public WorldKit {
 protected:
  static void SetUpTestSuite() { OpenKit(true); }
  static void TearDownTestSuite() { CloseKit(); }
  void SetUp() override {
    PlatLayerSetHeadless(true);
    PlatMsgReset();
    PlatTestClockEnable(true);
    vqgfxtest::InstallRenderer(1, vqgfxtest::RecordingRenderer());
    vqgfxtest::RecordingReset();
    ASSERT_EQ(VqGfxInitialize(nullptr, nullptr, 1, 1), 1u);
    m_window = PlatWindowCreate(ClientWindowProc);
    ClientSetMainWindowForTest(m_window);
    m_level.eLevelId = 1;
    m_drlgRoom.ptDrlgLevel = &m_level;
    m_room.ptDrlgRoom = &m_drlgRoom;
    m_path.hRoom = &m_room;
    m_player.eType = UNIT_PLAYER;
    m_player.dwMode = 1;
    m_player.hPath = &m_path;
    StatsAllocUnitList(&m_player, 0, nullptr, nullptr, __FILE__, __LINE__);
    SetPlayerUnit(&m_player);
  }
  void TearDown() override {
    if (m_player.pInventory) INVENTORYFree(m_player.pInventory);
    m_player.pInventory = nullptr;
    for (Unit* it : m_items) {
      ITEMSDataRelease(nullptr, it);
      UnitFree(it, __FILE__, __LINE__);
    }
    m_items.clear();
    SetPlayerUnit(nullptr);
    StatsFreeUnitStats(&m_player);
    KMsgUnregisterAllWindows();
    ClientSetMainWindowForTest(0);
    PlatWindowDestroy(m_window);
    VqGfxShutdown();
    vqgfxtest::ClearRenderers();
    ClientSetStartOptions(nullptr);
    PlatTestClockEnable(false);
  }
  void Advance(u32 ms) { PlatTestClockAdvanceTo(PlatTestClockNow() + ms); }
  // The points a named picture was drawn at: "FRAME x y".
  static std::vector<std::string> Drawn(const std::string& name) { return vqgfxtest::RecordingDrawn(name); }
  // The rows the text layer's glyphs were drawn at, once each.
  static std::vector<i32> TextRows() {
    std::vector<i32> rows;
    const std::string glyph = "DrawImageRecolored ptr ";
    for (const std::string& line : vqgfxtest::RecordingLog()) {
      i32 x = 0, y = 0;
      if (line.rfind(glyph, 0) == 0 && std::sscanf(line.c_str() + glyph.size(), "%d %d", &x, &y) == 2 &&
          (rows.empty() || rows.back() != y))
        rows.push_back(y);
    }
    return rows;
  }
  // A normal item of the kit's row, freed at the end of the test (with the
  // player's inventory, when one was made).
  Unit* NewItem(const char* code, u32 mode) {
    Unit* it = NewKitItem(code, 700 + static_cast<u32>(m_items.size()), mode);
    m_items.push_back(it);
    return it;
  }
  std::vector<Unit*> m_items;
  PlatHwnd m_window = 0;
  DrlgLevel m_level{};
  DrlgRoom m_drlgRoom{};
  GameRoom m_room{};
  UnitPath m_path{};
  Unit m_player{};
};

}  // namespace vqtest
