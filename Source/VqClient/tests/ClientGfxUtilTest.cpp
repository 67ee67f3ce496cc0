// Unit graphics helpers: the animation code tables over the kit's token
// tables, the forced blends, the on-screen test of a frame, and the flash
// over the view's halves.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Corbel/Src/SysInfo.h"
#include "Platform/PlatMsgBox.h"
#include "Platform/PlatTime.h"
#include "Platform/PlatWindow.h"
#include "Tessel/KBytes.h"
#include "Tessel/KMsg.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/ENGINE/GfxUtil.h"
#include "VqClient/ENGINE/GfxCof.h"
#include "VqClient/ENGINE/GfxOverlay.h"
#include "VqClient/ENGINE/GfxPreload.h"
#include "VqClient/ENGINE/GfxUnit.h"
#include "VqCommon/COMPOSIT/Composit.h"
#include "VqCommon/DATATBLS/CodeLists.h"
#include "VqCommon/DATATBLS/Missiles.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/Overlay.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/ITEMS/ItemColor.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/PATH/Path.h"
#include "VqClient/UI/ViewOrigin.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/Tokens.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"
#include "VqWin/Src/VqWinMain.h"
#include "WorldKit.h"
#include "media/VqCMPCel.h"
#include "media/VqGfx.h"
#include "media/testing/VqGfxTestRenderers.h"

namespace {

// Checks the helpers that turn a unit, its mode and its data rows into the names, palettes,
// directions and blends used for drawing. Most tests open a shared kit of data tables, edit a few
// rows, attach a small hand-built composite to a unit and compare the filled cel context with
// codes read from the same tables. The screen tests need no kit; they start a headless window with
// a recording renderer and a clock that the test moves. Code pads short text with spaces, so
// Code("DT") equals the four characters "DT  ".
u32 Code(const char* text) {
  u32 v = 0x20202020;
  for (u32 i = 0; i < 4 && text[i]; ++i) v = (v & ~(0xFFu << (8 * i))) | static_cast<u32>(static_cast<u8>(text[i])) << (8 * i);
  return v;
}

// The kit is opened once for the whole suite, so its table rows are shared between tests. A test
// that edits a row has to put it back, or later tests see the change.
class ClientGfxUtil : public vqtest::WorldKit {
 protected:
  static void SetUpTestSuite() { OpenKit(true); }
  static void TearDownTestSuite() { CloseKit(); }
};

TEST_F(ClientGfxUtil, TheCodeTablesComeFromTheTokenTables) {
  GfxUtilInit();
  EXPECT_EQ(GfxGetComponentCode(0), DataTablesGetComponentTokenRecord(0)->dwToken);
  EXPECT_EQ(GfxGetComponentCode(15), DataTablesGetComponentTokenRecord(15)->dwToken);
  EXPECT_EQ(GfxGetMonsterModeCode(0), Code("DT"));
  EXPECT_EQ(GfxGetMonsterModeCode(12), Code("DD"));
  // An index outside the table on either side, 16 for modes or -1 for components, gives code 0 and
  // does not halt.
  EXPECT_EQ(GfxGetMonsterModeCode(16), 0u);
  EXPECT_EQ(GfxGetComponentCode(-1), 0u);
}

TEST_F(ClientGfxUtil, ForcedBlendsFollowTheTranslucencyStatAndTheItemRow) {
  struct Case {
    u32 type;
    i32 stat;
    i32 itemRow;
    u32 forced, blend;
  };
  ItemsRecord* row = DataTablesGetItemsRecord(0);
  ASSERT_NE(row, nullptr);
  // Both fields are saved before the edit and written back after the loop, because the row belongs
  // to the shared tables.
  const u8 transparent = row->nTransparent, table = row->nTranstbl;
  row->nTransparent = 1;
  row->nTranstbl = 4;
  // For a monster the stat forces blend 1 at 5 and 15 but not at 16, while a player still gets it
  // at 40 and an object does not at 5. The last case has no stat: item row 0 is marked
  // transparent, so its table number 4 becomes the blend.
  const Case cases[] = {
      {UNIT_MONSTER, 5, -1, 1, 1},  {UNIT_MONSTER, 15, -1, 1, 1}, {UNIT_MONSTER, 16, -1, 0, 0},
      {UNIT_MONSTER, 0, -1, 0, 0},  {UNIT_PLAYER, 1, -1, 1, 1},   {UNIT_PLAYER, 40, -1, 1, 1},
      {UNIT_OBJECT, 5, -1, 0, 0},   {UNIT_MONSTER, 0, 0, 1, 4},
  };
  for (const Case& c : cases) {
    Unit u{};
    u.eType = c.type;
    StatsAllocUnitList(&u, 0, nullptr, nullptr, __FILE__, __LINE__);
    // A stat of 0 is left unset, so those cases run on an empty stat list.
    if (c.stat) StatsSetUnitStat(&u, 181, c.stat, 0);
    u32 blend = 0;
    EXPECT_EQ(GfxGetUnitTranslucency(&u, 1, &blend, c.itemRow), c.forced) << c.type << " " << c.stat;
    EXPECT_EQ(blend, c.blend) << c.type << " " << c.stat;
    StatsFreeUnitStats(&u);
  }
  row->nTransparent = transparent;
  row->nTranstbl = table;
  u32 blend = 9;
  EXPECT_EQ(GfxGetUnitTranslucency(nullptr, 1, &blend, -1), 0u);
}

// A composite of layers for components 1 and 4 (weapon class "1hs " in
// the second), one frame, one direction.
std::vector<u8> TwoLayerCof() {
  // The header holds the layer count first, then fixed-size layer entries whose first byte is the
  // component. The second entry's weapon class starts at its byte 5. Only three characters are
  // copied, and the zeroed vector supplies the terminator.
  std::vector<u8> b(CofExpectedSize(2, 1, 1), 0);
  b[0] = 2;
  b[1] = 1;
  b[2] = 1;
  b[COF_HEADER_SIZE] = 1;
  b[COF_HEADER_SIZE + COF_LAYER_SIZE] = 4;
  std::memcpy(&b[COF_HEADER_SIZE + COF_LAYER_SIZE + 5], "1hs", 3);
  return b;
}

constexpr i32 kFigure = 2;  // the kit's monster figure

// A monster of the kit's figure with the two-layer composite in its mode.
class ClientGfxUtilUnits : public ClientGfxUtil {
 protected:
  void SetUp() override {
    m_bytes = TwoLayerCof();
    // The cache entry points into m_bytes, so tests may change bytes in place but must not resize
    // the vector while the composite is in use.
    m_cof.data = m_bytes.data();
    m_cof.size = static_cast<u32>(m_bytes.size());
    m_second = DataTablesGetMonStats2Record(kFigure);
    ASSERT_NE(m_second, nullptr);
    // The row is handed to m_keep before any test edits it, since the whole suite shares it.
    m_keep.Keep(m_second);
    m_unit.eType = UNIT_MONSTER;
    m_unit.dwClassId = kFigure;
    m_unit.uTypeData = &m_data;
    m_unit.hPath = &m_path;
    m_unit.pGfxData = GfxAllocUnitGfx();
  }
  void TearDown() override { GfxFreeUnitGfx(&m_unit); }
  // The composite is added with weapon class 0 under the given mode. Calls add up: after a loop
  // over several modes the unit has a composite for each of them.
  void InMode(u32 mode) {
    m_unit.dwMode = mode;
    GfxAddComposite(GfxGetRecord(&m_unit), mode, 0, &m_cof);
  }
  std::vector<u8> m_bytes;
  CofCacheEntry m_cof{};
  MonStats2Record* m_second = nullptr;
  vqtest::KeptRow<MonStats2Record> m_keep;
  MonsterData m_data{};
  UnitPath m_path{};
  Unit m_unit{};
};

TEST_F(ClientGfxUtilUnits, AMonsterLayerIsNamedByItsClassComponentVariantModeAndWeaponClass) {
  // Variant 1 of the torso names a compcode row; dying keeps it only with flag 16.
  i32 rows = 0;
  // Counts the rows up to the first missing one. The test uses row 1, so at least two are needed.
  for (; DataTablesGetCompCode(rows); ++rows) {
  }
  ASSERT_GE(rows, 2) << "the kit's compcode rows";
  // The first index is the component and the second the variant; the value is a compcode row. With
  // m_data choosing variant 1 for component 1, the lookup ends at compcode row 1.
  m_second->anVariantCodes[1][1] = 1;
  m_data.anComponents[1] = 1;
  const u32 variant = DataTablesGetCompCode(1);
  // In modes 0 and 12 the variant gives way to "lit" unless bit 16 of the flags is set. Component
  // 2 has no layer in the composite and component 16 is past the last one, so both give 0.
  const struct Case {
    u32 mode, flags, component;
    u32 result, armor;
  } cases[] = {
      {1, 0, 1, 1, variant}, {0, 0, 1, 1, Code("lit")}, {12, 0, 1, 1, Code("lit")},
      {0, 1u << 16, 1, 1, variant}, {1, 0, 2, 0, 0} /* no layer */, {1, 0, 16, 0, 0},
  };
  for (const Case& c : cases) {
    InMode(c.mode);
    m_second->dwFlags = c.flags;
    CelContext context{};
    // Starts at 7, a value no successful case expects by default, so a call that leaves the row
    // unwritten shows up.
    i32 row = 7;
    EXPECT_EQ(GfxSetupUnitCel(&context, &m_unit, nullptr, 40, 0, &row, c.component, -1), c.result)
        << c.mode << " " << c.component;
    // Checked before the failing cases are skipped: the direction is stored even when the call
    // answers 0.
    EXPECT_EQ(context.nDirection, 40u);
    if (!c.result) continue;
    const CelUnitInfo& info = context.tUnitInfo;
    EXPECT_EQ(info.eUnitType, static_cast<u32>(UNIT_MONSTER));
    EXPECT_EQ(info.nMode, c.mode);
    EXPECT_EQ(info.dwUnitToken, DataTablesGetMonClassCode(kFigure));
    EXPECT_EQ(info.dwComponentToken, GfxGetComponentCode(static_cast<i32>(c.component)));
    EXPECT_EQ(info.dwModeToken, GfxGetMonsterModeCode(static_cast<i32>(c.mode)));
    EXPECT_EQ(info.dwStyleToken, c.armor) << c.mode << " " << c.flags;
    u32 expected = COMPOSITGetWeaponClass(&m_unit, nullptr, nullptr, static_cast<i32>(c.mode), 0);
    // A weapon class of 0 is expected in the context as four spaces, not as 0.
    if (!expected) expected = Code("    ");
    EXPECT_EQ(info.dwWClassToken, expected);
    // An armor code that names no item must give row -1, so the expected value falls back to -1
    // when the lookup fails.
    i32 itemRow = -1;
    if (!DataTablesGetItemsRecordFromCode(c.armor, &itemRow)) itemRow = -1;
    EXPECT_EQ(row, itemRow) << "the items row of the armor code";
  }
  // A mode override names that mode's composite; one the unit lacks gives 0.
  CelContext context{};
  EXPECT_EQ(GfxSetupUnitCel(&context, &m_unit, nullptr, 0, 0, nullptr, 1, 5), 0u);
  // The loop left the unit in mode 1, but its mode 12 composite is still in the list. The override
  // finds it, and the context reports 12 instead of the unit's own mode.
  EXPECT_EQ(GfxSetupUnitCel(&context, &m_unit, nullptr, 0, 0, nullptr, 1, 12), 1u);
  EXPECT_EQ(context.tUnitInfo.nMode, 12u);
}

TEST_F(ClientGfxUtilUnits, SingleImageKindsNameTheirRowsFiles) {
  const ItemsRecord* item = DataTablesGetItemsRecord(0);
  const MissilesRecord* missile = DataTablesGetMissileRecord(0);
  const OverlayRecord* overlay = GfxGetOverlayRecord(0);
  ASSERT_TRUE(item && missile && overlay);
  // Items have just two shown modes. Modes 3 and 5 use the flippy file and are shown as 3; modes
  // 0, 4 and 6 use the inventory file and are shown as 4.
  const struct Case {
    u32 type, mode;
    const char* file;
    u32 shownMode;
  } cases[] = {
      {UNIT_ITEM, 3, item->szFlippyfile, 3}, {UNIT_ITEM, 5, item->szFlippyfile, 3},
      {UNIT_ITEM, 4, item->szInvfile, 4},    {UNIT_ITEM, 6, item->szInvfile, 4},
      {UNIT_ITEM, 0, item->szInvfile, 4},    {UNIT_MISSILE, 1, missile->szCelFile, 1},
  };
  for (const Case& c : cases) {
    Unit u{};
    u.eType = c.type;
    u.dwMode = c.mode;
    CelContext context{};
    ASSERT_EQ(GfxSetupUnitCel(&context, &u, nullptr, 0, 0, nullptr, 1, -1), 1u) << c.type << " " << c.mode;
    EXPECT_STREQ(context.tUnitInfo.pszFileName, c.file) << c.type << " " << c.mode;
    EXPECT_EQ(context.tUnitInfo.nMode, c.shownMode);
  }
  // Without a unit: the overlay already in the context, flagged as one.
  CelContext context{};
  context.tUnitInfo.nOverlayId = 0;
  // The result depends on the kit's row: an overlay without a file name gives 0. The unit type is
  // set to 6 in both cases.
  EXPECT_EQ(GfxSetupUnitCel(&context, nullptr, nullptr, 3, 2, nullptr, 1, -1), overlay->szFilename[0] ? 1u : 0u);
  EXPECT_EQ(context.tUnitInfo.eUnitType, 6u);
  if (overlay->szFilename[0]) {
    EXPECT_EQ(context.tUnitInfo.bUnitFlags & 0x02, 0x02);
    EXPECT_STREQ(context.tUnitInfo.pszFileName, overlay->szFilename);
  }
  Unit tile{};
  tile.eType = UNIT_ROOMTILE;
  EXPECT_EQ(GfxSetupUnitCel(&context, &tile, nullptr, 0, 0, nullptr, 1, -1), 0u);
}

TEST_F(ClientGfxUtilUnits, DirectionsSnapToTheFilesStepsAndTurnADyingMonster) {
  // These are the direction counts per mode that the expected counts below are read against: 8 for
  // modes 0 and 1, 4 for mode 2.
  m_second->anModeDirs[1] = 8;
  m_second->anModeDirs[0] = 8;
  m_second->anModeDirs[2] = 4;
  // Preloading: 0 its tables not made, 1 the mode not done yet, 2 done.
  const struct Case {
    // There are 64 directions, so a file with 4 has steps of 16, and 10 snaps to 16, the nearer of
    // 0 and 16. Snapping needs the flag and a file count that differs from the unit's: with 8 and
    // 8, or 4 and 4, the direction stays 10.
    u32 mode, direction, fileDirections, adjust, preload;
    u32 after, count;
    u8 facing;  // the path's direction after
  } cases[] = {
      {1, 10, 4, 1, 2, 16, 8, 3},   // snapped, the path left alone
      {1, 10, 4, 0, 2, 10, 8, 3},   // without the flag
      {1, 10, 8, 1, 2, 10, 8, 3},   // a file of the unit's own count
      {0, 10, 4, 1, 2, 16, 8, 16},  // dying: turned to it
      {0, 16, 4, 1, 2, 16, 8, 3},   // already on a step: not turned
      {1, 64, 4, 1, 2, 64, 1, 3},   // no direction
      {1, 10, 4, 1, 0, 16, 8, 3},   // no tables: the row's count
      {1, 10, 4, 1, 1, 10, 4, 3},   // not preloaded: four, nothing snaps
      {0, 10, 4, 1, 1, 10, 4, 3},   // nor turns a dying one
      {2, 10, 4, 1, 1, 10, 4, 3},   // four of the row's own
  };
  for (const Case& c : cases) {
    // Shutting down first gives each case fresh preload state. Without it, a done flag set by an
    // earlier case could carry over into one that expects the mode not to be loaded.
    GfxPreloadShutdown();
    if (c.preload) GfxPreloadInit();
    if (c.preload == 2) GfxGetMonsterPreloadRow(kFigure)->done[c.mode] = 1;
    m_unit.dwMode = c.mode;
    // Both path directions start at 3, which is none of the expected turned values, so a facing of
    // 3 means the path was not touched.
    m_path.nDirection = m_path.nNewDirection = 3;
    u32 direction = c.direction, file = 99, count = 0;
    GfxResolveDirection(&m_unit, &direction, &file, &count, c.fileDirections, c.adjust);
    EXPECT_EQ(direction, c.after) << c.mode << " " << c.direction << " " << c.fileDirections << " " << c.preload;
    EXPECT_EQ(count, c.count) << c.mode << " " << c.preload;
    // Directions above 63 mean no direction and give file direction 0. The others are mapped from
    // the direction after snapping, not from the one passed in.
    EXPECT_EQ(file, c.direction > 63 ? 0u : VqCMPMapDirection(c.after, c.fileDirections));
    EXPECT_EQ(m_path.nDirection, c.facing) << c.mode << " " << c.direction;
  }
  // Removes the tables made by the last case, so the following tests do not run with preloading
  // on.
  GfxPreloadShutdown();
}

TEST_F(ClientGfxUtilUnits, AMonsterClassWithoutAUnitTakesItsLayersWeaponClassAndVariantSet) {
  m_second->anVariantCodes[4][1] = 1;
  m_second->dwFlags = 0;
  u8 variants[32] = {};
  // Each variant set takes 16 bytes, one per component, so set 1 and component 4 meet at index 16
  // + 4 = 20. The value 1 there picks the compcode row set above.
  variants[16 + 4] = 1;  // set 1, component 4
  CelContext context{};
  ASSERT_EQ(GfxSetupMonsterCel(&context, 8, 0, 4, 1, "hth", m_bytes.data(), kFigure, Code("ZM"), variants, 1), 1u);
  // The layer for component 4 carries its own weapon class, and that wins over the "hth" passed
  // in.
  EXPECT_EQ(context.tUnitInfo.dwWClassToken, Code("1hs"));
  EXPECT_EQ(context.tUnitInfo.dwUnitToken, Code("ZM"));
  EXPECT_EQ(context.tUnitInfo.dwStyleToken, DataTablesGetCompCode(1));
  EXPECT_EQ(context.tUnitInfo.dwModeToken, GfxGetMonsterModeCode(1));
  EXPECT_EQ(context.tUnitInfo.eUnitType, static_cast<u32>(UNIT_MONSTER));
  // Dying without flag 16: the variant is not looked up.
  ASSERT_EQ(GfxSetupMonsterCel(&context, 8, 0, 4, 0, "hth", m_bytes.data(), kFigure, Code("ZM"), variants, 1), 1u);
  EXPECT_EQ(context.tUnitInfo.dwStyleToken, Code("lit"));
  // What file data lack answers 0, never a halt.
  EXPECT_EQ(GfxSetupMonsterCel(&context, 8, 0, 4, 1, "hth", nullptr, kFigure, Code("ZM"), variants, 1), 0u);
  // Like the call before it, each of these changes one argument of the first successful call: no
  // weapon class, a component without a layer, a component past the last, and a class token of 0.
  EXPECT_EQ(GfxSetupMonsterCel(&context, 8, 0, 4, 1, nullptr, m_bytes.data(), kFigure, Code("ZM"), variants, 1), 0u);
  EXPECT_EQ(GfxSetupMonsterCel(&context, 8, 0, 2, 1, "hth", m_bytes.data(), kFigure, Code("ZM"), variants, 1), 0u);
  EXPECT_EQ(GfxSetupMonsterCel(&context, 8, 0, 16, 1, "hth", m_bytes.data(), kFigure, Code("ZM"), variants, 1), 0u);
  EXPECT_EQ(GfxSetupMonsterCel(&context, 8, 0, 4, 1, "hth", m_bytes.data(), kFigure, 0, variants, 1), 0u);
}

TEST_F(ClientGfxUtilUnits, OnlyAPlayersWornItemsChangeAComponentsPalette) {
  // Only the address of this table matters. Getting the same pointer back means that no other
  // palette was chosen.
  const u8 table[4] = {};
  EXPECT_EQ(GfxGetComponentPalette(&m_unit, 1, table), table) << "a monster";
  Unit player{};
  player.eType = UNIT_PLAYER;
  // The inventory is made without an owner and attached by hand, so the test has to free it itself
  // at the end.
  player.pInventory = INVENTORYAlloc(nullptr, nullptr);
  EXPECT_EQ(GfxGetComponentPalette(&player, 1, table), table) << "nothing worn";
  EXPECT_EQ(GfxGetComponentPalette(&player, 16, table), table);
  EXPECT_EQ(GfxGetComponentPalette(nullptr, 1, table), table);
  // Without a worn item a player in its death mode still wears "lit ".
  player.pGfxData = GfxAllocUnitGfx();
  player.dwMode = 17;
  GfxAddComposite(GfxGetRecord(&player), 17, 0, &m_cof);
  CelContext context{};
  ASSERT_EQ(GfxSetupUnitCel(&context, &player, nullptr, 0, 0, nullptr, 1, -1), 1u);
  EXPECT_EQ(context.tUnitInfo.dwStyleToken, Code("lit"));
  // The pointer is kept aside while the player goes without an inventory, as it is still needed
  // for the final free. The call that just succeeded now gives 0, even in the death mode.
  Inventory* inventory = player.pInventory;
  player.pInventory = nullptr;
  EXPECT_EQ(GfxSetupUnitCel(&context, &player, nullptr, 0, 0, nullptr, 1, -1), 0u) << "no inventory";
  GfxFreeUnitGfx(&player);
  INVENTORYFree(inventory);
}

TEST_F(ClientGfxUtilUnits, TheLayerAccessorsReadTheComponentsEntryAndDefaultWithoutOne) {
  // Component 1: shadow, selectable, translucent, draw effect 3; component 4 none of them, effect 2.
  u8* first = &m_bytes[COF_HEADER_SIZE];
  // In a layer entry byte 0 is the component, bytes 1 to 3 are the three flags and byte 4 is the
  // draw effect; the weapon class follows from byte 5.
  first[1] = 1, first[2] = 1, first[3] = 1, first[4] = 3;
  m_bytes[COF_HEADER_SIZE + COF_LAYER_SIZE + 4] = 2;
  // Without an entry the flags read 0 and the draw effect reads 5, not 0. That holds for a
  // component with no layer, for component 16 and for a null composite.
  const struct Case {
    const u8* cof;
    u32 component;
    u32 translucency, shadow, selectable, effect;
  } cases[] = {
      {m_bytes.data(), 1, 1, 1, 1, 3}, {m_bytes.data(), 4, 0, 0, 0, 2}, {m_bytes.data(), 2, 0, 0, 0, 5},
      {m_bytes.data(), 16, 0, 0, 0, 5}, {nullptr, 1, 0, 0, 0, 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GfxGetLayerTranslucency(c.cof, c.component), c.translucency) << c.component;
    EXPECT_EQ(GfxGetLayerShadow(c.cof, c.component), c.shadow) << c.component;
    EXPECT_EQ(GfxGetLayerSelectable(c.cof, c.component), c.selectable) << c.component;
    EXPECT_EQ(GfxGetLayerDrawEffect(c.cof, c.component), c.effect) << c.component;
  }
  // The one frame's order follows the layers and the frame bytes.
  EXPECT_EQ(GfxGetLayerOrder(m_bytes.data(), 0, 0), m_bytes.data() + COF_HEADER_SIZE + 2 * COF_LAYER_SIZE + 1);
  // The composite has one direction and one frame, so index 1 in either place is past the end and
  // must give null instead of a pointer beyond the data.
  EXPECT_EQ(GfxGetLayerOrder(m_bytes.data(), 1, 0), nullptr);
  EXPECT_EQ(GfxGetLayerOrder(m_bytes.data(), 0, 1), nullptr);
}

TEST_F(ClientGfxUtilUnits, EachKindHasTheComponentsItsRowsGiveIt) {
  // Bits 1, 4 and 15 add up to 0x2 + 0x10 + 0x8000 = 0x8012, the monster mask expected below.
  m_second->dwComponents = 1u << 1 | 1u << 4 | 1u << 15;
  ObjectsRecord* object = const_cast<ObjectsRecord*>(GfxObjectRow(0));
  ASSERT_NE(object, nullptr);
  vqtest::KeptRow<ObjectsRecord> keptObject;
  keptObject.Keep(object);
  // The layers are cleared first, so the kit's own values cannot add components. Entries 0 and 7
  // then give 0x01 + 0x80 = 0x81, and the 2 in entry 8 adds nothing.
  std::memset(object->nLayers, 0, sizeof(object->nLayers));
  object->nLayers[0] = 1;
  object->nLayers[7] = 1;
  object->nLayers[8] = 2;  // only a 1 counts
  const struct Case {
    u32 type;
    u32 components;  // bit c: component c
  } cases[] = {
      {UNIT_PLAYER, 0x31F}, {UNIT_MONSTER, 0x8012}, {UNIT_OBJECT, 0x81}, {UNIT_ITEM, 0x2}, {UNIT_MISSILE, 0},
      {UNIT_ROOMTILE, 0},
  };
  for (const Case& c : cases) {
    Unit u{};
    u.eType = c.type;
    u.dwClassId = c.type == UNIT_MONSTER ? kFigure : 0;
    // Runs one past the last component, because 16 must answer 0 for every type.
    for (u32 component = 0; component <= 16; ++component)
      EXPECT_EQ(GfxUnitHasComponent(&u, component), component < 16 ? (c.components >> component & 1) : 0u)
          << c.type << " " << component;
  }
  EXPECT_EQ(GfxUnitHasComponent(nullptr, 1), 0u);
}

TEST_F(ClientGfxUtilUnits, AComponentsByteIsTheFirstOfItsPairInTheDrawingRecord) {
  GfxSetComponentByte(&m_unit, 3, 9);
  GfxSetComponentByte(&m_unit, 16, 7);  // past the components: nothing written
  EXPECT_EQ(GfxGetComponentByte(&m_unit, 3), 9u);
  EXPECT_EQ(GfxGetRecord(&m_unit)->ready[3][0], 9u);
  EXPECT_EQ(GfxGetRecord(&m_unit)->ready[3][1], 0u);
  EXPECT_EQ(GfxGetComponentByte(&m_unit, 16), 0u);
  // The record does have a slot 16, so a write that missed the range check would show here even
  // though the getter answers 0.
  EXPECT_EQ(GfxGetRecord(&m_unit)->ready[16][0], 0u);
  Unit bare{};
  GfxSetComponentByte(&bare, 3, 9);
  EXPECT_EQ(GfxGetComponentByte(&bare, 3), 0u) << "no drawing record";
}

// A player of the kit wearing its body armor (torso 2, right arm 2, left
// arm 1, right pad 1, no legs or left pad) on its torso, with a composite
// of a layer for each armor piece in every mode it is shown in.
class ClientGfxUtilWornArmor : public ClientGfxUtil {
 protected:
  // Builds the composite first, then the player with stats, inventory and record, then the armor
  // item, and wears it last. The item gets its data before its quality is set.
  void SetUp() override {
    m_bytes = std::vector<u8>(CofExpectedSize(6, 1, 1), 0);
    m_bytes[0] = 6, m_bytes[1] = 1, m_bytes[2] = 1;
    const u8 pieces[6] = {1, 2, 3, 4, 8, 9};
    for (u32 i = 0; i < 6; ++i) m_bytes[COF_HEADER_SIZE + COF_LAYER_SIZE * i] = pieces[i];
    m_cof.data = m_bytes.data();
    m_cof.size = static_cast<u32>(m_bytes.size());
    m_armorRow = DataTablesGetItemsIndexFromCode(Code("bdy"));
    ASSERT_GE(m_armorRow, 0) << "the kit's body armor";
    ItemsRecord* row = DataTablesGetItemsRecord(m_armorRow);
    m_keep.Keep(row);
    row->nComponent = 1;  // drawn on the torso
    m_player = UnitAlloc(nullptr, UNIT_PLAYER, __FILE__, __LINE__);
    StatsAllocUnitList(m_player, 0, nullptr, nullptr, __FILE__, __LINE__);
    INVENTORYAlloc(nullptr, m_player);
    m_player->pGfxData = GfxAllocUnitGfx();
    // The three modes are the ones ArmorCode is called with: 1 alive, 0 dying and 17 dead. In a
    // mode without a composite the call would fail and ArmorCode would return 0.
    for (u32 mode : {0u, 1u, 17u}) GfxAddComposite(GfxGetRecord(m_player), mode, 0, &m_cof);
    m_armor = UnitAlloc(nullptr, UNIT_ITEM, __FILE__, __LINE__);
    m_armor->dwUnitId = 2;
    m_armor->dwClassId = static_cast<u32>(m_armorRow);
    StatsAllocUnitList(m_armor, 0, nullptr, nullptr, __FILE__, __LINE__);
    ITEMSDataInit(nullptr, m_armor);
    UnitAllocStaticPath(m_armor, __FILE__, __LINE__);
    ITEMSSetQuality(m_armor, ITEM_QUALITY_NORMAL);
    ASSERT_EQ(INVENTORYPlaceItemAtBodyLoc(m_player->pInventory, m_armor, kTorso), 1);
  }
  // The color map function is global, so it is cleared for the tests that follow. The inventory is
  // freed while the armor still exists, and each unit is freed after the data attached to it.
  void TearDown() override {
    ITEMSSetColorMapFunction(nullptr);
    GfxFreeUnitGfx(m_player);
    INVENTORYFree(m_player->pInventory);
    ITEMSDataRelease(nullptr, m_armor);
    UnitFreeStaticPath(m_armor, __FILE__, __LINE__);
    UnitFree(m_armor, __FILE__, __LINE__);
    UnitFree(m_player, __FILE__, __LINE__);
  }
  // Puts the player in the mode and returns the armor code chosen for the component. A failed
  // setup gives 0, which no case expects, so it cannot pass as a real code.
  u32 ArmorCode(u32 component, u32 mode) {
    m_player->dwMode = mode;
    CelContext context{};
    if (!GfxSetupUnitCel(&context, m_player, nullptr, 0, 0, nullptr, component, -1)) return 0;
    return context.tUnitInfo.dwStyleToken;
  }
  // This is a body location of the inventory, a different numbering from the composite's
  // components, where the torso is 1.
  static constexpr i32 kTorso = 3;
  std::vector<u8> m_bytes;
  CofCacheEntry m_cof{};
  i32 m_armorRow = -1;
  vqtest::KeptRow<ItemsRecord> m_keep;
  Unit* m_player = nullptr;
  Unit* m_armor = nullptr;
};

TEST_F(ClientGfxUtilWornArmor, TheDeadWearNoArmorPiecesTheLivingWearTheirLevels) {
  auto type = [](i32 level) { return DataTablesGetArmorTokenRecord(level)->dwToken; };
  // Component 2 is the legs and 9 the left pad, which this armor lacks, so they fall to level 0.
  // The rest follow the item: torso 2, right arm 2, left arm 1, right pad 1.
  const struct Case {
    u32 component;
    i32 level;  // the armor-piece level the living wear
  } cases[] = {{1, 2}, {2, 0}, {3, 2}, {4, 1}, {8, 1}, {9, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(ArmorCode(c.component, 1), type(c.level)) << c.component;
    EXPECT_EQ(ArmorCode(c.component, 17), Code("lit")) << "dead, component " << c.component;
    EXPECT_EQ(ArmorCode(c.component, 0), Code("lit")) << "dying, component " << c.component;
  }
  // Broken armor is not worn: every piece at level 0.
  ITEMSDataSetFlags(m_armor, ITEMFLAG_BROKEN, 1);
  for (const Case& c : cases) EXPECT_EQ(ArmorCode(c.component, 1), type(0)) << c.component;
}

u8 gMap[256];
i32 gMapTable = -1;
// Stands in for the color map lookup: it notes the table it was asked for and returns gMap, whose
// address alone shows that the colored path was taken.
const u8* RecordingMap(i32 table, i32) {
  gMapTable = table;
  return gMap;
}

TEST_F(ClientGfxUtilWornArmor, AColouredArmorColoursItsPiecesAndNothingElse) {
  ITEMSSetColorMapFunction(RecordingMap);
  const u8 plain[256] = {};
  EXPECT_EQ(GfxGetComponentPalette(m_player, 1, plain), plain) << "an uncoloured armor";
  // A unique armor of the kit's first unique row with a body colour.
  ITEMSSetQuality(m_armor, ITEM_QUALITY_UNIQUE);
  // The quality and the file index together choose the unique row, and with it the color; the same
  // armor at normal quality kept the plain palette.
  ITEMSSetFileIndex(m_armor, 1);
  // Component 9 is colored although its piece is at level 0, so coloring goes by the component and
  // not by the armor level. Components 0 and 5 belong to other things and keep the default.
  const struct Case {
    u32 component;
    bool coloured;
  } cases[] = {{1, true}, {2, true}, {9, true}, {5, false}, {0, false}, {16, false}};
  for (const Case& c : cases) {
    // Cleared for each case, so a table number left by the previous component cannot satisfy the
    // check.
    gMapTable = -1;
    EXPECT_EQ(GfxGetComponentPalette(m_player, c.component, plain), c.coloured ? gMap : plain) << c.component;
    if (c.coloured) EXPECT_EQ(gMapTable, DataTablesGetItemsRecord(m_armorRow)->nTransform) << "the body's table";
  }
  ITEMSDataSetFlags(m_armor, 0x4000, 1);
  EXPECT_EQ(GfxGetComponentPalette(m_player, 1, plain), plain) << "flag 0x4000 keeps the default";
}

class ClientGfxUtilScreen : public testing::Test {
 protected:
  static u64 Clock() { return sNow; }
  // The headless switch, the clock and the renderer must be in place before graphics and window
  // start, since the start selects renderer 1 and opens the window. Resolution 0 gives the 640
  // wide view the tests count on.
  void SetUp() override {
    SysFillSystemInfo();
    PlatLayerSetHeadless(true);
    PlatMsgReset();
    PlatSetClockSource(Clock);
    vqgfxtest::InstallRenderer(1, vqgfxtest::RecordingRenderer());
    ASSERT_EQ(VqWinStartGraphics(nullptr, 1, 1, 1), 1u);
    ASSERT_EQ(VqWinInit(1, 0), 1u);
    ClientSetResolution(0);
  }
  void TearDown() override {
    GfxFlashStop();
    ViewSetShiftMode(0);
    VqWinShutdown();
    VqGfxShutdown();
    vqgfxtest::ClearRenderers();
    KMsgUnregisterAllWindows();
    PlatSetClockSource(nullptr);
  }
  // Returns only the blended rectangles, joined so that a second draw would change the text. It
  // also empties the log, so each call reports what was drawn since the one before.
  static std::string FlashCalls() {
    std::string out;
    for (const std::string& l : vqgfxtest::RecordingLog())
      if (l.rfind("DrawFilledRectAlpha", 0) == 0) out += (out.empty() ? "" : " | ") + l;
    vqgfxtest::RecordingClear();
    return out;
  }
  // Time moves only when a test adds to it. The value is shared by the fixture's tests and is not
  // reset, so it never runs backwards between them.
  static inline u64 sNow = 5000000;
};

TEST_F(ClientGfxUtilScreen, AFrameIsOnScreenWhileAnyOfItOverlapsIt) {
  // Width 20, height 30, drawn 10 left of and 5 above the point.
  CelFrame frame{};
  KStore32(frame.header + 4, 20);
  KStore32(frame.header + 8, 30);
  KStore32(frame.header + 12, static_cast<u32>(-10));
  KStore32(frame.header + 16, static_cast<u32>(-5));
  struct Case {
    i32 x, y;
    u32 wide, shown;
  };
  // Edges count as visible: x = 650 starts at 640 and x = -10 ends at -10 - 10 + 20 = 0. The wide
  // flag reaches 30 further left, so 680 - 10 - 30 = 640 still shows. Below, a whole frame height
  // is allowed: 515 - 5 - 30 = 480 shows and 516 does not.
  const Case cases[] = {
      {100, 100, 0, 1}, {650, 100, 0, 1},  {651, 100, 0, 0}, {-10, 100, 0, 1}, {-11, 100, 0, 0},
      {670, 100, 0, 0}, {680, 100, 1, 1},  {681, 100, 1, 0}, {100, 515, 0, 1}, {100, 516, 0, 0},
      {100, -25, 0, 1}, {100, -26, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GfxIsFrameOnScreen(&frame, c.x, c.y, c.wide), c.shown) << c.x << ", " << c.y << " wide " << c.wide;
  EXPECT_EQ(GfxIsFrameOnScreen(nullptr, 0, 0, 0), 0u);
}

TEST_F(ClientGfxUtilScreen, TheFlashFadesOverTheUncoveredHalf) {
  struct Case {
    u32 mode;
    const char* call;
  };
  // The flash lasts 500 ms and fades from 255, so at 250 ms the alpha is 255 * 250 / 500 = 127,
  // rounded down. Mode 1 leaves the left half, 0 to 320, and mode 2 the right half, 320 to 640.
  const Case cases[] = {{0, "DrawFilledRectAlpha 0 0 640 433 0 127"},
                        {1, "DrawFilledRectAlpha 0 0 320 433 0 127"},
                        {2, "DrawFilledRectAlpha 320 0 640 433 0 127"}};
  for (const Case& c : cases) {
    ViewSetShiftMode(c.mode);
    GfxFlashStart();
    sNow += 250;
    // Drops whatever was recorded before the draw, so the text compared below holds this case's
    // rectangle alone.
    vqgfxtest::RecordingClear();
    EXPECT_EQ(GfxFlashGetAlpha(), 127u);
    GfxFlashDraw();
    EXPECT_EQ(FlashCalls(), c.call) << c.mode;
    sNow += 250;
    GfxFlashDraw();
    EXPECT_EQ(FlashCalls(), "") << "ended at 500 ms";
    EXPECT_EQ(GfxFlashGetAlpha(), 0u);
  }
  // The clock does not move here, so the flash cannot have run out; the empty log comes from the
  // stop alone.
  GfxFlashStart();
  GfxFlashStop();
  GfxFlashDraw();
  EXPECT_EQ(FlashCalls(), "");
}

}  // namespace
