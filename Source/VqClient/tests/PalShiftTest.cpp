// Monster colour variants over the sample kit: the class files, the random
// transforms and the green blood, which table a monster is drawn with, the
// drawing handing it over, and the kit's short files refused or zero-filled.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Corbel/Src/FileSystem.h"
#include "Platform/PlatPath.h"
#include "Platform/PlatTime.h"
#include "Tessel/KFile.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/ENGINE/GfxUnit.h"
#include "VqClient/ENGINE/PalShift.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/Msg.h"
#include "VqClient/GAME/Roster.h"
#include "VqClient/UI/ViewOrigin.h"
#include "VqClient/GAME/View.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/Gfx.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/Units.h"
#include "VqTest.h"
#include "WorldKit.h"
#include "ClientTownRoom.h"
#include "kit/PalShiftWriter.h"
#include "media/VqCMPApi.h"
#include "media/VqGfx.h"
#include "media/testing/VqGfxTestRenderers.h"
#include "tools/yaq/YaqArchive.h"

namespace {

constexpr i32 kZombie = 2;   // no palshift.dat
constexpr i32 kHusk = 690;   // HK: 8 tables, green-blooded
constexpr i32 kThrall = 691;  // TL: a 1024-byte file

// The comma expression sets the variable while globals are initialised, before any test runs, and
// then yields true. SetUp asserts on it.
const bool kLogToStderr = (setenv("VQ_LOG_TO_STDERR", "1", 1), true);

std::vector<const u8*> gTables;  // the table of each drawn layer
// Takes the place of the renderer's DrawImage. It keeps only the pointer, so a check can tell
// which table was handed over and not just that the bytes are alike.
u32 NoteTable(CelContext*, i32, i32, u32, u32, const u8* table) {
  gTables.push_back(table);
  return 1;
}

// The suites derived from this choose which kit to open, whole or with a named kind of damage. The
// kit stays open for a whole suite, so tests needing different kits cannot share one. Each test
// still starts its own client game and town room.
class PalShiftKit : public vqtest::WorldKit {
 protected:
  static void Open(const std::string& broken) { OpenKit(true, broken); }
  static void TearDownTestSuite() { CloseKit(); }
  void SetUp() override {
    ASSERT_TRUE(kLogToStderr);
    PlatTestClockEnable(true);
    ClientResetSettings();
    ClientGameInit();
    GameRoom* r = vqtest::ClientLoadTownRoom();
    ASSERT_NE(r, nullptr);
    DungeonRect rect{};
    DungeonGetRoomGameRect(r, &rect);
    // The middle of the room leaves space for the monsters, which are placed two squares further
    // along x.
    m_x = (rect.nLeft + rect.nRight) / 2;
    m_y = (rect.nTop + rect.nBottom) / 2;
  }
  void TearDown() override {
    // Only a test that called ColourFile and did not close the archive itself still has one open
    // here.
    if (m_colour) KFileCloseArchive(m_colour);
    m_colour = nullptr;
    RosterFreeAll();
    ClientShutdown();
    PlatTestClockEnable(false);
  }
  Unit* Monster(i32 classId, u8 transform) {
    // The class's tables are loaded before the unit exists, so a lookup right after creation can
    // find them.
    PalShiftLoadClass(classId);
    // Each monster takes the next id from 40 on, so several in one test stay apart from each other
    // and from player 1.
    const ClientMonsterRecord record{m_nextId++, static_cast<u32>(classId), m_x + 2, m_y, 0, 0, 1};
    Unit* unit = ClientCreateMonster(&record, nullptr, nullptr, 0, 0, 0);
    if (unit) ClientUnitSetPaletteTransform2(unit, transform);
    return unit;
  }
  // A data archive holding "Data\Local\Color.txt", as a player's install
  // may, read again as a new game reads it.
  void ColourFile(const std::string& text) {
    yaq::SourceFile f;
    f.name = "Data\\Local\\Color.txt";
    f.data.assign(text.begin(), text.end());
    yaq::PackOptions options;
    std::string why;
    // The path is the same on each call, and m_colour is overwritten below. A caller must
    // therefore close the previous archive before calling again.
    const std::string path = KitDir() + "/colour.yaq";
    ASSERT_TRUE(yaq::WriteArchive(path, {f}, options, nullptr, &why)) << why;
    // The archive writer takes a path of the host system, while the game's file layer takes a game
    // path, hence the conversion.
    ASSERT_TRUE(KFileOpenArchive(PlatHostToGamePath(path).c_str(), 9000, 0, &m_colour));
    // Opening or closing the archive does not change the flag by itself; it follows the file only
    // when this is called.
    ClientReadColorFile();
  }
  HKARCHIVE m_colour = nullptr;
  i32 m_x = 0, m_y = 0;
  u32 m_nextId = 40;
};

class PalShifts : public PalShiftKit {
 protected:
  static void SetUpTestSuite() { Open(""); }
};

// A suite of its own, because its damaged kit must be open when the client loads the shared
// tables.
class ShortPalShifts : public PalShiftKit {
 protected:
  static void SetUpTestSuite() { Open("palshift-short"); }
};

// Cuts table i out of a run of 256-byte tables: i = 3 gives bytes 768 to 1023. The run must hold
// at least i + 1 tables.
std::vector<u8> Table(const std::vector<u8>& tables, u32 i) {
  return std::vector<u8>(tables.begin() + i * 256, tables.begin() + (i + 1) * 256);
}
// Turns a null pointer into an empty vector, so "no table" can be compared like any other result.
// Any other pointer must have 256 readable bytes.
std::vector<u8> Bytes(const u8* table) { return table ? std::vector<u8>(table, table + 256) : std::vector<u8>{}; }

TEST_F(PalShifts, AClassFileIsReadOnceAndAShortOneLeavesItsLastTablesZero) {
  PalShiftLoadClass(kZombie);
  EXPECT_EQ(PalShiftFind(kZombie), nullptr);
  PalShiftLoadClass(kHusk);
  PalShiftRecord* husk = PalShiftFind(kHusk);
  ASSERT_NE(husk, nullptr);
  PalShiftLoadClass(kHusk);
  // The same pointer after a second load shows that the record was kept and not built again.
  EXPECT_EQ(PalShiftFind(kHusk), husk);
  const std::vector<u8> shifts = vqdata::BuildRampShifts(8);
  for (u32 t = 0; t < 8; ++t) EXPECT_EQ(Bytes(husk->shift[t]), Table(shifts, t)) << t;

  PalShiftLoadClass(kThrall);
  PalShiftRecord* thrall = PalShiftFind(kThrall);
  ASSERT_NE(thrall, nullptr);
  EXPECT_EQ(Bytes(thrall->shift[3]), Table(shifts, 3));
  // 1024 bytes make four tables of 256, numbers 0 to 3; tables 4 to 7 are not in the file and stay
  // zero.
  for (u32 t = 4; t < 8; ++t) EXPECT_EQ(Bytes(thrall->shift[t]), std::vector<u8>(256, 0)) << t;
  // Only the green-blooded class has green variants.
  EXPECT_EQ(Bytes(thrall->greenBlood[3]), std::vector<u8>(256, 0));
  const std::vector<u8> green = vqdata::BuildGreenBlood();
  for (u32 e = 0; e < 256; ++e) {
    const u8 shifted = husk->shift[3][e];
    // The green variant is applied on top of the shift. If the shift turns 10 into 20, entry 10
    // becomes green[20], or stays 20 when green[20] is 0.
    EXPECT_EQ(husk->greenBlood[3][e], green[shifted] ? green[shifted] : shifted) << e;
  }
}

// Which table a unit is drawn with, by class, transform index and the local
// colour flag.
TEST_F(PalShifts, AMonsterIsDrawnWithTheTableItsTransformNames) {
  // Transforms from 8 on index these 30 tables, less 8: transform 8 is table 0 and 37 is table 29,
  // the last.
  const std::vector<u8> random = vqdata::BuildRampShifts(30);
  // Both helpers use PalShiftFind's result unchecked and run while the case list is being built,
  // so the classes must be loaded before it.
  auto shift = [](i32 c, u32 t) { return Bytes(PalShiftFind(c)->shift[t]); };
  auto green = [](i32 c, u32 t) { return Bytes(PalShiftFind(c)->greenBlood[t]); };
  PalShiftLoadClass(kHusk);
  PalShiftLoadClass(kThrall);
  ASSERT_NE(PalShiftFind(kHusk), nullptr);
  const struct {
    i32 classId;
    u8 transform;
    bool colourOn;
    std::vector<u8> want;  // empty: no table
  } cases[] = {
      {kHusk, 0, false, {}},  // the first two tables serve two other classes only
      {kHusk, 1, false, {}},
      {kHusk, 3, false, shift(kHusk, 3)},
      {kHusk, 7, false, shift(kHusk, 7)},
      {kHusk, 3, true, green(kHusk, 3)},
      {kThrall, 3, true, shift(kThrall, 3)},  // not green-blooded
      {kHusk, 8, false, Table(random, 0)},
      {kThrall, 37, false, Table(random, 29)},
      {kHusk, 38, false, {}},  // past the last random table: drawn plain
      {kZombie, 3, false, {}},  // no file for the class
  };
  for (const auto& c : cases) {
    // The flag is switched only where a case needs the other state: off for the first four, on for
    // the two green-blood cases, then off again for the rest.
    if (c.colourOn != (ClientGetColorFileFlag() != 0)) {
      if (m_colour) KFileCloseArchive(m_colour);
      m_colour = nullptr;
      if (c.colourOn) ColourFile("1\r\n");
      else ClientReadColorFile();
    }
    // An assertion failing inside ColourFile ends only that helper, so the flag is checked again
    // before the case relies on it.
    ASSERT_EQ(ClientGetColorFileFlag() != 0, c.colourOn);
    Unit* unit = Monster(c.classId, c.transform);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(Bytes(PalShiftGetUnitTable(unit)), c.want) << c.classId << " " << int{c.transform} << " " << c.colourOn;
  }
  EXPECT_EQ(PalShiftGetUnitTable(nullptr), nullptr);
}

TEST_F(PalShifts, OnlyAColourFileStartingWithOneSetsTheFlag) {
  // The first character alone decides: "10" sets the flag, while " 1" begins with a space and does
  // not.
  for (const auto& [text, on] : {std::pair{"1", true}, {"0", false}, {" 1", false}, {"10", true}}) {
    ColourFile(text);
    EXPECT_EQ(ClientGetColorFileFlag() != 0, on) << text;
    KFileCloseArchive(m_colour);
    m_colour = nullptr;
  }
  // With the archive closed there is no colour file to find, and reading again clears the flag.
  ClientReadColorFile();
  EXPECT_EQ(ClientGetColorFileFlag(), 0u);
}

TEST_F(PalShifts, TheRandomTransformRepeatsForTheSameClassAndValue) {
  Unit* a = Monster(kHusk, 0);
  // Two monsters of one class with different ids; equal rolls show that the unit's id plays no
  // part.
  Unit* b = Monster(kHusk, 0);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  std::vector<u32> seen;
  for (u32 value : {0u, 1u, 77u, 0x12345u, 0xFFFFu}) {
    const u32 i = PalShiftRollRandomTransform(a, value);
    EXPECT_EQ(PalShiftRollRandomTransform(b, value), i) << value;
    EXPECT_GE(i, 9u);
    EXPECT_LE(i, 38u);
    seen.push_back(i);
  }
  // Only the low 16 bits of the value count.
  EXPECT_EQ(PalShiftRollRandomTransform(a, 0x10000u), PalShiftRollRandomTransform(a, 0u));
  // Without a unit the result is the lowest of the range, whatever the value.
  EXPECT_EQ(PalShiftRollRandomTransform(nullptr, 5), 9u);
}

// The drawing hands the unit's table to every layer but the blood layer.
TEST_F(PalShifts, TheDrawingHandsTheUnitsTableToItsLayers) {
  // A copy, so that only DrawImage is replaced for this test and the shared memory renderer keeps
  // its own.
  RendererInterface table = *vqgfxtest::MemoryRenderer();
  table.DrawImage = NoteTable;
  vqgfxtest::InstallRenderer(1, &table);
  ASSERT_TRUE(VqGfxSelectRenderer(1));
  VqCMPInit(nullptr, 1 << 22, 65536, 512u << 20);
  Unit* player = ClientCreatePlayer(1, 0, m_x, m_y, "Hero");
  ASSERT_NE(player, nullptr);
  SetPlayerUnit(player);
  // The view origin is worked out after the player is set and before the husk's pixel position is
  // asked for.
  ViewUpdateOrigin();
  Unit* husk = Monster(kHusk, 5);
  ASSERT_NE(husk, nullptr);
  gTables.clear();
  GfxDrawUnit(husk, 0xFFFFFFFF, UnitGetPixelX(husk), UnitGetPixelY(husk), 0, 0);
  // Without this check the loop below would pass even if nothing had been drawn.
  ASSERT_FALSE(gTables.empty()) << "the husk's figure was not drawn";
  // Transform 5 names table 5 directly, and the pointers must be equal: each recorded layer gets
  // the record's own table, not a copy.
  for (const u8* t : gTables) EXPECT_EQ(t, PalShiftFind(kHusk)->shift[5]);
  VqCMPShutdown(1);
  VqGfxClearRenderer();
  vqgfxtest::ClearRenderers();
}

TEST_F(ShortPalShifts, ShortSharedFilesAreRefusedAndAShortClassFileZeroFilled) {
  EXPECT_EQ(PalShiftGetGreenBloodTable(), nullptr);
  Unit* husk = Monster(kHusk, 8);
  ASSERT_NE(husk, nullptr);
  // Transform 8 is the first that needs the shared random tables; with that file refused the
  // monster gets no table.
  EXPECT_EQ(PalShiftGetUnitTable(husk), nullptr);  // no random transforms
  PalShiftRecord* record = PalShiftFind(kHusk);
  ASSERT_NE(record, nullptr);
  const std::vector<u8> shifts = vqdata::BuildRampShifts(1);
  // The class file ends after 100 bytes, inside the first table. Those bytes are kept, and the
  // other 156 of the 256 are zero.
  EXPECT_TRUE(std::equal(shifts.begin(), shifts.begin() + 100, record->shift[0]));
  EXPECT_EQ(std::vector<u8>(record->shift[0] + 100, record->shift[0] + 256), std::vector<u8>(156, 0));
  EXPECT_EQ(Bytes(record->shift[1]), std::vector<u8>(256, 0));
}

}  // namespace
