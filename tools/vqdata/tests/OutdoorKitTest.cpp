// The outdoor pieces' role table: its lines and their refusals, the shapes'
// cells (cliffs on the sides named, the next room's row left empty), and the
// rows it puts into lvlprest only where a placeholder stands.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "VqTest.h"
#include "kit/OutdoorKitWriter.h"

namespace {

using vqdata::OutdoorRole;
using vqdata::PresetMapSource;

// Follows the outdoor role table through its three stages: text parsed into roles, a role and a
// shape word built into a map, and roles applied to the rows of an lvlprest table. IsCliff and
// FloorMain read single cells of the built map, the lowest bit of the first wall layer and a
// six-bit field of the first floor layer. The tests share no state. The first two work in memory,
// while the last needs a data folder with maps/outdoor.txt in it before the roles are applied.
bool IsCliff(PresetMapSource& m, i32 x, i32 y) { return (m.Cell(m.walls[0], x, y) & 0x1u) != 0; }
// The shift binds tighter than the mask, so this takes bits 20 to 25: a cell holding 10 << 20
// gives 10.
u32 FloorMain(PresetMapSource& m, i32 x, i32 y) { return m.Cell(m.floors[0], x, y) >> 20 & 0x3F; }

TEST(OutdoorKit, LinesAndTheirRefusals) {
  std::vector<OutdoorRole> roles;
  std::string why;
  ASSERT_TRUE(vqdata::ParseOutdoorRoles("# pieces\n4-7 1x1 3 edge:s edge:s edge:s open\nground 0 1\n28 2x1 1 bridge\n",
                                        &roles, &why))
      << why;
  ASSERT_EQ(roles.size(), 2u);
  EXPECT_EQ(roles[0].firstDef, 4);
  EXPECT_EQ(roles[0].lastDef, 7);
  EXPECT_EQ(roles[0].files, 3);
  EXPECT_EQ(roles[0].shapes.size(), 4u);
  // A ground line counts from where it stands: the role above it keeps sub 0, the one below it
  // gets 1.
  EXPECT_EQ(roles[0].groundSub, 0);
  EXPECT_EQ(roles[1].cellsX, 2);
  EXPECT_EQ(roles[1].groundSub, 1);

  struct Case {
    const char* text;
    const char* reason;
  };
  // The first case puts its backward range on the second line to show that lines are counted. A
  // main of 64 is refused because the six bits FloorMain reads end at 63.
  const Case cases[] = {
      {"4 1x1 1 edge:s\n5-4 1x1 1 open\n", "line 2: a line is"},
      {"4 1x1 2 edge:s\n", "a shape for each of the 2 files"},
      {"4 1x1 1 edge:x\n", "\"edge:x\" is not a shape part"},
      {"4 1x1 1 nook:ns\n", "\"nook:ns\" is not a shape part"},
      {"4 1x1 1 tree\n", "\"tree\" is not a shape part"},
      {"4-6 1x1 1 open\n6 1x1 1 open\n", "line 2: def 6 is named twice"},
      {"ground 64 0\n", "ground is MAIN SUB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Emptied for each case, so a reason left by the one before cannot satisfy the search.
    why.clear();
    EXPECT_FALSE(vqdata::ParseOutdoorRoles(c.text, &roles, &why));
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
  }
}

TEST(OutdoorKit, ShapesWallTheSidesTheyNameAndLeaveTheNextRoomsRow) {
  OutdoorRole role;
  role.cellsX = 2;
  role.cellsY = 1;
  PresetMapSource m;
  std::string why;
  ASSERT_TRUE(vqdata::BuildOutdoorShape("edge:ne+stone", role, &m, &why)) << why;
  // A cell is 8 tiles a side, so 2x1 cells give 16 by 8.
  ASSERT_EQ(m.sizeX, 16);
  ASSERT_EQ(m.sizeY, 8);
  for (i32 x = 0; x < 16; ++x) EXPECT_TRUE(IsCliff(m, x, 0)) << x;        // north
  for (i32 y = 0; y < 8; ++y) EXPECT_TRUE(IsCliff(m, 15, y)) << y;        // east
  EXPECT_FALSE(IsCliff(m, 0, 4));                                          // west open
  EXPECT_FALSE(IsCliff(m, 4, 7));                                          // south open
  // The stone sits around the middle of the 16 by 8 map, between columns 7 and 8 and rows 3 and 4.
  EXPECT_TRUE(IsCliff(m, 7, 3) && IsCliff(m, 8, 4));                      // the stone
  EXPECT_FALSE(IsCliff(m, 6, 3));
  // Both loops run one past the size on purpose: column 16 and row 8 can be read in the floor
  // layer and must hold 0.
  for (i32 y = 0; y <= 8; ++y) EXPECT_EQ(m.Cell(m.floors[0], 16, y), 0u) << y;  // the next room's column
  for (i32 x = 0; x <= 16; ++x) EXPECT_EQ(m.Cell(m.floors[0], x, 8), 0u) << x;  // and row

  role.cellsX = 1;
  role.groundMain = 10;
  ASSERT_TRUE(vqdata::BuildOutdoorShape("water+bank:w", role, &m, &why)) << why;
  EXPECT_EQ(FloorMain(m, 0, 3), 10u);  // the bank: the role's ground
  EXPECT_EQ(FloorMain(m, 1, 3), 4u);   // water
  // In the path a colon becomes a dash and a plus an underscore. The g10-0 folder carries the
  // ground's main and sub, so the same shape on another ground gets another path.
  EXPECT_EQ(vqdata::OutdoorShapePath("water+bank:w", role), "Outdoors/Kit/g10-0/water_bank-w-1x1.vpm");
}

TEST(OutdoorKit, RowsGoWherePlaceholdersStand) {
  vqtest::TempDir data;
  std::filesystem::create_directories(data / "maps");
  vqtest::WriteText(data / "maps/outdoor.txt", "2-3 1x6 2 edge:w edge:sw+start\n");
  vqdata::ExcelTableSource table;
  std::string why;
  const std::string header =
      "Name\tDef\tLevelId\tPopulate\tLogicals\tOutdoors\tAnimate\tKillEdge\tFillBlanks\tExpansion\tSizeX\tSizeY\tAutoMap"
      "\tScan\tPops\tPopPad\tFiles\tFile1\tFile2\tFile3\tFile4\tFile5\tFile6\tZi1Mask\n";
  // The fill line makes five rows, Preset 0 to Preset 4, whose def equals their index, so rows[3]
  // is def 3, the second def of the role 2-3.
  ASSERT_TRUE(vqdata::ParseExcelTableSource(
      header + "@fill\t5\tPreset {n}\t{n}\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\n", &table,
      &why))
      << why;
  ASSERT_TRUE(vqdata::ApplyOutdoorRoles(data.Path(), &table, &why)) << why;
  const std::vector<std::string>& row = table.rows[3];
  EXPECT_EQ(row[1], "3");
  // 1x6 cells at 8 tiles each come to 8 by 48.
  EXPECT_EQ(row[10], "8");
  EXPECT_EQ(row[11], "48");
  EXPECT_EQ(row[13], "1");  // scanned: a start object
  EXPECT_EQ(row[16], "2");
  EXPECT_EQ(row[17], "Outdoors/Kit/edge-w-1x6.vpm");
  EXPECT_EQ(row[18], "Outdoors/Kit/edge-sw_start-1x6.vpm");
  // Def 4 lies outside the role's range and keeps its placeholder name.
  EXPECT_EQ(table.rows[4][0], "Preset 4");

  // A def that is a row of its own is refused, naming it.
  table.rows[2][0] = "Act 1 - Something";
  EXPECT_FALSE(vqdata::ApplyOutdoorRoles(data.Path(), &table, &why));
  EXPECT_NE(why.find("def 2 is already the lvlprest row \"Act 1 - Something\""), std::string::npos) << why;
}

}  // namespace
