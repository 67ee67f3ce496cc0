// Preset map files: the reader over the file versions, the object
// conversions and the drops, every cut of a file refused without a read past
// it, broken files, the cache by name, and the kit's maps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/MemPool.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Support.h"
#include "Platform/PlatProcess.h"
#include "Tessel/KBytes.h"
#include "Tessel/KFile.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/LevelGen.h"
#include "VqCommon/DRLG/DrlgRoom.h"
#include "VqCommon/DRLG/PresetMap.h"
#include "VqTest.h"
#include "WorldGrid.h"
#include "kit/PresetMapWriter.h"
#include "media/VqCMPTileCache.h"

namespace {

using vqdata::PresetMapSource;

constexpr i32 kTownDef = 103;  // the kit's lvlprest row of the first town

// Fatal ends show their log line in the death tests.
const bool kLogEcho = (setenv("VQ_LOG_TO_STDERR", "1", 1), true);

// A 3 x 2 map using every field its version has: two wall layers from
// version 4, two floor layers from 16, a tag layer and a group from 10 (tag
// type 1), act 1 from 8. Cells say which layer they belong to.
PresetMapSource Rich(i32 version) {
  PresetMapSource m;
  m.version = version;
  m.sizeX = 3;
  m.sizeY = 2;
  m.act = version >= 8 ? 1 : 0;
  m.tagType = version >= 10 ? 1 : 0;
  m.files = {"a.dt1", "bb.dt1"};
  m.Resize(version >= 4 ? 2 : 1, version >= 16 ? 2 : 1);
  for (u32 k = 0; k < 12; ++k) {
    for (u32 i = 0; i < m.walls.size(); ++i) {
      m.walls[i][k] = 0x1000 * (i + 1) + k;
      m.orientations[i][k] = 14 + k;  // 14..25: old numbers that change
    }
    for (u32 j = 0; j < m.floors.size(); ++j) m.floors[j][k] = 0x3000 * (j + 1) + k;
    m.shadow[k] = 0x5000 + k;
    m.tag[k] = 0x6000 + k;
  }
  m.objects = {{1, 5, 10, 11, 0x10}, {2, 3, 20, 21, 0x20}, {2, 200, 22, 23, 0}, {2, 573, 24, 25, 0},
               {4, 0, 26, 27, 0},    {3, 9, 28, 29, 0},    {2, -5, 30, 31, 0}, {1, -1, 32, 33, 0},
               {4, 1, 34, 35, 0},    {4, -2, 36, 37, 0}};
  m.groupLead = 77;
  m.groups = {{1, 2, 3, 4, 99}};
  m.paths = {{20, 21, {{1, 2, 5}, {3, 4, 6}}}, {99, 99, {{7, 8, 9}}}, {20, 21, {}}};
  return m;
}

// The bytes in a block of exactly their size, so a read past it is caught.
struct Block {
  explicit Block(const std::vector<u8>& bytes, size_t size) : size(static_cast<u32>(size)) {
    data = static_cast<u8*>(MEM_ALLOC(this->size ? this->size : 1));
    if (size) std::memcpy(data, bytes.data(), size);
  }
  u8* data;
  u32 size;
};

struct Parsed {
  bool ok;
  std::string why;
  PresetMapFile file;
};
Parsed Parse(const std::vector<u8>& bytes, size_t size) {
  Block b(bytes, size);
  Parsed p{};
  char why[160] = "";
  p.ok = PresetParseMapFile(&p.file, b.data, b.size, why, sizeof(why));
  p.why = why;
  return p;
}
Parsed Parse(const std::vector<u8>& bytes) { return Parse(bytes, bytes.size()); }

using Unit = std::tuple<i32, i32, i32, i32, i32, u32>;  // type, id, mode, x, y, flags
// The kit town's units in file order: the start object (objects row 1), the
// seller (monstats row 148, in mode 1) and the crate (objects row 7).
const std::vector<Unit> kTownUnits = {{2, 1, 0, 60, 60, 0}, {1, 148, 1, 45, 75, 0}, {2, 7, 0, 56, 60, 0},
                                      {2, 9, 0, 104, 62, 0}, {2, 10, 0, 94, 62, 0}};

std::vector<Unit> Units(const PresetMapFile& f) {
  std::vector<Unit> out;
  for (const PresetUnit* u = f.ptPresetUnits; u; u = u->ptNext)
    out.insert(out.begin(), Unit{u->nUnitType, u->nClassId, u->nMode, u->nX, u->nY, u->dwFlags});
  return out;
}

TEST(PresetMapReader, VersionsLayersAndObjects) {
  struct Case {
    i32 version;
    i32 walls, floors;
    std::vector<Unit> units;  // in file order
  };
  const Unit other{3, 9, 0, 28, 29, 0};
  const std::vector<Case> cases = {
      {1, 1, 1, {}},  // no objects
      // No monsters; ids as they are but 573; items of old files keep theirs.
      {4, 2, 1, {{2, 3, 0, 20, 21, 0}, {2, 200, 0, 22, 23, 0}, {4, 0, 3, 26, 27, 0},
                 other, {4, 1, 3, 34, 35, 0}}},
      // Monsters; 150 and above unchanged, 573 dropped; item codes without an
      // item table name no item, index 1 none at all.
      {5, 2, 1, {{1, 5, 1, 10, 11, 0}, {2, 3, 0, 20, 21, 0}, {2, 200, 0, 22, 23, 0}, other}},
      // Object ids through the act's table (act 0), flags kept.
      {6, 2, 1, {{1, 5, 1, 10, 11, 0x10}, {2, 35, 0, 20, 21, 0x20}, {2, 50, 0, 22, 23, 0}, {2, 423, 0, 24, 25, 0},
                 other}},
      {8, 2, 1, {{1, 5, 1, 10, 11, 0x10}, {2, 304, 0, 20, 21, 0x20}, {2, 50, 0, 22, 23, 0},
                 {2, 423, 0, 24, 25, 0}, other}},
      {16, 2, 2, {{1, 5, 1, 10, 11, 0x10}, {2, 304, 0, 20, 21, 0x20}, {2, 50, 0, 22, 23, 0},
                  {2, 423, 0, 24, 25, 0}, other}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    Parsed p = Parse(vqdata::BuildPresetMapFile(Rich(c.version)));
    ASSERT_TRUE(p.ok) << p.why;
    const PresetMapFile& f = p.file;
    EXPECT_EQ(f.nSizeX, 3);
    EXPECT_EQ(f.nSizeY, 2);
    EXPECT_EQ(f.nWallLayers, c.walls);
    EXPECT_EQ(f.nFloorLayers, c.floors);
    for (i32 i = 0; i < c.walls; ++i) {
      EXPECT_EQ(f.pWallLayers[i][11], 0x1000u * (i + 1) + 11);
      // Before version 7 the orientations are converted: 14 -> 9, 24 -> 20, 25 -> 0.
      EXPECT_EQ(f.pOrientationLayers[i][0], c.version < 7 ? 9u : 14u);
      EXPECT_EQ(f.pOrientationLayers[i][10], c.version < 7 ? 20u : 24u);
      EXPECT_EQ(f.pOrientationLayers[i][11], c.version < 7 ? 0u : 25u);
    }
    for (i32 j = 0; j < c.floors; ++j) EXPECT_EQ(f.pFloorLayers[j][5], 0x3000u * (j + 1) + 5);
    EXPECT_EQ(f.pShadowLayer[7], 0x5007u);
    EXPECT_EQ(f.pTagLayer != nullptr, c.version >= 10);
    if (f.pTagLayer) {
      EXPECT_EQ(f.pTagLayer[3], 0x6003u);
    }
    EXPECT_EQ(Units(f), c.units);
    // Groups from version 12 with a tag layer: x, y, w, h, 0, and the extra
    // value from 13.
    if (c.version >= 12) {
      ASSERT_EQ(f.nClusters, 1);
      EXPECT_EQ(std::vector<i32>(f.pClusters, f.pClusters + 6), (std::vector<i32>{1, 2, 3, 4, 0, 99}));
    } else {
      EXPECT_EQ(f.nClusters, 0);
    }
    // Paths from version 14 join the unit standing at their point; actions
    // from 15 (1 before).
    for (const PresetUnit* u = f.ptPresetUnits; u; u = u->ptNext) {
      const auto* path = static_cast<const PresetUnitPath*>(u->ptPath);
      if (c.version < 14 || u->nX != 20) {
        EXPECT_EQ(path, nullptr);
        continue;
      }
      ASSERT_NE(path, nullptr);
      ASSERT_EQ(path->nPoints, 2);
      EXPECT_EQ(path->pPoints[0].nX, 1);
      EXPECT_EQ(path->pPoints[1].nAction, c.version >= 15 ? 6 : 1);
      EXPECT_EQ(path->pPoints[1].nX, 3);
      EXPECT_EQ(path->pPoints[1].nY, 4);
    }
    PresetFreeMapContents(&p.file);
  }
}

TEST(PresetMapReader, ActsAboveFourReadTheLastTable) {
  struct Case {
    i32 act, id, expected;
  };
  for (const Case& c : {Case{0, 0, 12}, Case{1, 3, 304}, Case{4, 0, 452}, Case{7, 0, 452}, Case{3, 100, 0},
                        Case{2, 149, 0}, Case{4, 149, 397}, Case{0, 150, 0}}) {
    PresetMapSource m;
    m.version = 8;
    m.sizeX = m.sizeY = 1;
    m.act = c.act;
    m.Resize(1, 1);
    m.objects = {{2, c.id, 1, 1, 0}};
    Parsed p = Parse(vqdata::BuildPresetMapFile(m));
    ASSERT_TRUE(p.ok) << p.why;
    EXPECT_EQ(p.file.nAct, c.act > 4 ? 4 : c.act);
    ASSERT_NE(p.file.ptPresetUnits, nullptr);
    EXPECT_EQ(p.file.ptPresetUnits->nClassId, c.expected) << "act " << c.act << " id " << c.id;
    PresetFreeMapContents(&p.file);
  }
}

TEST(PresetMapReader, EveryCutIsRefused) {
  for (i32 v = 1; v <= 18; ++v) {
    std::vector<u32> boundaries;
    const std::vector<u8> bytes = vqdata::BuildPresetMapFile(Rich(v), &boundaries);
    ASSERT_EQ(boundaries.back(), bytes.size());
    Parsed whole = Parse(bytes);
    ASSERT_TRUE(whole.ok) << v << ": " << whole.why;
    PresetFreeMapContents(&whole.file);
    // Every length short of the whole, field boundaries and inside fields.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
      Parsed p = Parse(bytes, cut);
      ASSERT_FALSE(p.ok) << "version " << v << " cut at " << cut;
      EXPECT_EQ(p.why.rfind("cut in the ", 0), 0u) << p.why;
      EXPECT_EQ(p.file.ptPresetUnits, nullptr);
      EXPECT_EQ(p.file.pCellBlock, nullptr);
      EXPECT_EQ(p.file.pFileData, nullptr);
    }
  }
  Parsed none = Parse({}, 0);
  EXPECT_FALSE(none.ok);
}

TEST(PresetMapReader, InconsistentFilesAreRefusedWithTheirReason) {
  auto map = [](i32 walls, i32 floors) {
    PresetMapSource m;
    m.version = 16;
    m.sizeX = 3;
    m.sizeY = 2;
    m.Resize(walls, floors);
    m.objects = {{2, 1, 0, 0, 0}};
    return vqdata::BuildPresetMapFile(m);
  };
  const u32 objects = 32 + 4 * 12 * 4;  // header, then wall, orientation, floor, shadow
  auto patched = [&](u32 at, i32 value) {
    std::vector<u8> b = map(1, 1);
    KStore32(b.data() + at, static_cast<u32>(value));
    return b;
  };
  struct Case {
    const char* what;
    std::vector<u8> bytes;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"five wall layers", map(5, 1), "5 wall layers (at most 4)"},
      {"three floor layers", map(1, 3), "3 floor layers (at most 2)"},
      {"negative wall layers", patched(24, -1), "-1 wall layers (at most 4)"},
      {"version 0", patched(0, 0), "version 0 is not one of 1..18"},
      {"version 19", patched(0, 19), "version 19 is not one of 1..18"},
      {"negative width", patched(4, -3), "a negative size (-3)"},
      {"huge size", patched(8, 0x7FFFFFFF), "cut in the layers"},
      {"negative act", patched(12, -1), "act -1"},
      {"file list past the end", patched(20, 0x40000000), "cut in the file list (1073741824 names)"},
      {"objects past the end", patched(objects, 2), "cut in the objects (2 objects)"},
      {"negative objects", patched(objects, -1), "cut in the objects (-1 objects)"},
      {"paths past the end", patched(objects + 24, 1), "cut in the paths (1 paths)"},
  };
  for (const Case& c : cases) {
    Parsed p = Parse(c.bytes);
    EXPECT_FALSE(p.ok) << c.what;
    EXPECT_EQ(p.why, c.reason) << c.what;
  }
  // A path of a negative point count.
  PresetMapSource m;
  m.version = 16;
  m.sizeX = m.sizeY = 1;
  m.Resize(1, 1);
  m.paths = {{0, 0, {{1, 1, 1}}}};
  std::vector<u32> at;
  std::vector<u8> b = vqdata::BuildPresetMapFile(m, &at);
  KStore32(b.data() + at[at.size() - 7], static_cast<u32>(-4));  // the path's point count
  Parsed p = Parse(b);
  EXPECT_FALSE(p.ok);
  EXPECT_EQ(p.why, "cut in the paths (a path of -4 points)");
}

TEST(PresetMapReader, KeptBrokenMaps) {
  struct Case {
    const char* file;
    bool ok;
    const char* reason;
    i32 sizeX;
    std::vector<Unit> units;
  };
  // The narrow map keeps the town's start object alone.
  for (const Case& c : {Case{"map-cut.vpm", false, "cut in the objects (5 objects)", 0, {}},
                        Case{"map-size.vpm", true, "", 23, {{2, 1, 0, 60, 60, 0}}},
                        Case{"map-negid.vpm", true, "", 24, kTownUnits}}) {
    const std::string text = vqtest::ReadText(vqtest::SourceDir() + "/data/broken/" + c.file);
    Parsed p = Parse(std::vector<u8>(text.begin(), text.end()));
    EXPECT_EQ(p.ok, c.ok) << c.file;
    EXPECT_EQ(p.why, c.reason) << c.file;
    if (!p.ok) continue;
    EXPECT_EQ(p.file.nSizeX, c.sizeX);
    // The id -5 is dropped.
    EXPECT_EQ(Units(p.file), c.units) << c.file;
    PresetFreeMapContents(&p.file);
  }
}

// ---- the cache ----------------------------------------------------------------------

class PresetMapCache : public testing::Test {
 protected:
  void SetUp() override {
    m_old = PlatGetCurrentFolder();
    ASSERT_TRUE(PlatSetCurrentFolder(m_dir.Path().c_str()));
    FileSystemStart(1, 0);
  }
  void TearDown() override {
    EXPECT_EQ(PresetMapCacheCount(nullptr), 0);
    KFileDestroy();
    PlatSetCurrentFolder(m_old.c_str());
  }
  void Put(const std::string& rel, const std::vector<u8>& bytes) {
    std::filesystem::create_directories(std::filesystem::path(m_dir / rel).parent_path());
    vqtest::WriteText(m_dir / rel, std::string(bytes.begin(), bytes.end()));
  }
  vqtest::TempDir m_dir;
  std::string m_old;
};

TEST_F(PresetMapCache, SharedByNameAndFreedWithTheLastReference) {
  Put("maps/a.vpm", vqdata::BuildPresetMapFile(Rich(16)));
  Put("maps/A.vpm", vqdata::BuildPresetMapFile(Rich(4)));
  const i32 reads = PresetMapReadCount();
  PresetMapFile* first = nullptr;
  PresetMapFile* second = nullptr;
  PresetMapFile* upper = nullptr;
  char why[160];
  ASSERT_TRUE(PresetTryGetMapFile(&first, nullptr, "maps/a.vpm", why, sizeof(why))) << why;
  PresetGetMapFile(&second, nullptr, "maps/a.vpm");
  EXPECT_EQ(first, second);
  EXPECT_EQ(PresetMapReadCount(), reads + 1);
  ASSERT_NE(PresetFindCacheEntry("maps/a.vpm"), nullptr);
  EXPECT_EQ(PresetFindCacheEntry("maps/b.vpm"), nullptr);
  // Names are compared with case: another entry (here another file).
  PresetGetMapFile(&upper, nullptr, "maps/A.vpm");
  EXPECT_NE(upper, first);
  EXPECT_EQ(upper->nWallLayers, 2);
  i32 refs = 0;
  EXPECT_EQ(PresetMapCacheCount(&refs), 2);
  EXPECT_EQ(refs, 3);

  PresetReleaseMapFile(&first);
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(PresetMapCacheCount(&refs), 2);
  PresetReleaseMapFile(&second);
  EXPECT_EQ(PresetFindCacheEntry("maps/a.vpm"), nullptr);
  PresetReleaseMapFile(&second);  // null: nothing
  PresetReleaseMapFile(nullptr);
  PresetReleaseMapFile(&upper);
}

TEST_F(PresetMapCache, MissingAndBrokenFilesGetNoEntry) {
  std::vector<u8> cut = vqdata::BuildPresetMapFile(Rich(16));
  cut.resize(cut.size() - 3);
  Put("maps/cut.vpm", cut);
  struct Case {
    const char* name;
    const char* why;
  };
  for (const Case& c : {Case{"maps/none.vpm", "maps/none.vpm: it cannot be read"},
                        Case{"maps/cut.vpm", "maps/cut.vpm: cut in the paths"}}) {
    PresetMapFile* f = reinterpret_cast<PresetMapFile*>(8);
    char why[160] = "";
    EXPECT_FALSE(PresetTryGetMapFile(&f, nullptr, c.name, why, sizeof(why)));
    EXPECT_EQ(f, nullptr);
    EXPECT_STREQ(why, c.why);
    EXPECT_EQ(PresetFindCacheEntry(c.name), nullptr);
    EXPECT_EXIT(PresetGetMapFile(&f, nullptr, c.name), testing::ExitedWithCode(255), "");
  }
}

// A caller that cannot go on without the map ends through the data-table
// loader's fatal, which names the file and the reason.
TEST_F(PresetMapCache, ABrokenMapEndsTheRunThroughTheDataTableFatal) {
  std::vector<u8> cut = vqdata::BuildPresetMapFile(Rich(16));
  cut.resize(cut.size() - 3);
  Put("maps/cut.vpm", cut);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  PresetMapFile* f = nullptr;
  EXPECT_EXIT(PresetGetMapFile(&f, nullptr, "maps/cut.vpm"), testing::ExitedWithCode(255),
              "Data table lvlprest: maps/cut.vpm: cut in the paths");
}

// ---- the kit's maps -----------------------------------------------------------------

TEST(PresetMapKit, TownChambersAndBrokenMapsOverTheTown) {
  vqtest::TempDir dir;
  std::string why;
  const std::string source = std::filesystem::absolute(vqtest::SourceDir()).string();
  ASSERT_TRUE(vqworld::GridOpenKit(source + "/data", dir / "s", &why)) << why;
  ArchiveRecord* patch = ArchiveOpen("patch_vq.yaq", 0, nullptr, 5000);
  StringTableForgetLanguage();
  ASSERT_TRUE(StringTableLoad("ENG", 0));
  DataTablesSetBinOnly(0);
  DataTablesLoadLvlPrest(nullptr, 1);
  // The towns, the house, the gatehouse, every maze chamber and the outdoor
  // pieces, each file read once however many rows name it (the expansion's
  // rows load nothing here).
  const std::string chambers = vqtest::ReadText(source + "/data/chambers.txt");
  i32 listed = 0;
  for (size_t at = 0; (at = chambers.find("\nchamber ", at)) != std::string::npos; ++at) ++listed;
  std::set<std::string> named;
  i32 naming = 0;
  for (i32 row = 0; const LvlPrestRecord* r = DataTablesGetLvlPrestRecord(row); ++row) {
    if (r->nExpansion) continue;
    for (const auto& f : r->szFile)
      if (std::strlen(f) >= 2) ++naming, named.insert(f);
  }
  EXPECT_GT(naming, static_cast<i32>(named.size()));  // shared maps
  EXPECT_GT(static_cast<i32>(named.size()), 7 + listed);
  EXPECT_EQ(PresetMapCacheCount(nullptr), static_cast<i32>(named.size()));

  auto file = [](i32 def) { return DataTablesGetLvlPrestFiles(def)[0]; };
  auto cell = [](const u32* layer, const PresetMapFile* f, i32 x, i32 y) { return layer[y * (f->nSizeX + 1) + x]; };
  const PresetMapFile* town = file(kTownDef);
  ASSERT_NE(town, nullptr);
  EXPECT_EQ(town->nVersion, 16);
  EXPECT_EQ(town->nSizeX, 24);
  EXPECT_EQ(Units(*town), kTownUnits);
  // The kept broken cut is the town's start.
  const std::string cut = vqtest::ReadText(source + "/data/broken/map-cut.vpm");
  ASSERT_LT(cut.size(), town->nFileSize);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(town->pFileData), cut.size()), cut);
  struct Cell {
    i32 x, y;
    u32 wall, orientation, floor;
  };
  // The west and north walls but for their gates (tiles 1-7).
  for (const Cell& c : {Cell{0, 0, 0x100001, 3, 0x102}, Cell{0, 5, 0, 0, 0x102}, Cell{0, 12, 0x100001, 1, 0x102},
                        Cell{5, 0, 0, 0, 0x102}, Cell{12, 0, 0x100001, 2, 0x102}, Cell{10, 11, 0x100001, 14, 0x2},
                        Cell{15, 16, 0x100001, 2, 0x102}, Cell{20, 4, 0x1, 10, 0x2}, Cell{3, 3, 0, 0, 0x2},
                        Cell{24, 3, 0, 0, 0}}) {
    EXPECT_EQ(cell(town->pWallLayers[0], town, c.x, c.y), c.wall) << c.x << "," << c.y;
    EXPECT_EQ(cell(town->pOrientationLayers[0], town, c.x, c.y), c.orientation) << c.x << "," << c.y;
    EXPECT_EQ(cell(town->pFloorLayers[0], town, c.x, c.y), c.floor) << c.x << "," << c.y;
  }
  // Chamber 5 (def 172) is open west and south; stairs 3 (def 185) east and
  // west. A corner between two closed sides blocks both (its own key).
  struct Chamber {
    i32 def, x, y;
    u32 wall, orientation;
  };
  for (const Chamber& c : {Chamber{172, 0, 3, 0, 0}, Chamber{172, 3, 0, 0x100001, 2}, Chamber{172, 7, 3, 0x200001, 1},
                           Chamber{172, 3, 7, 0, 0}, Chamber{169, 0, 0, 0x100001, 3}, Chamber{169, 0, 4, 0x100001, 1},
                           Chamber{185, 4, 4, 0x1, 10}, Chamber{185, 4, 7, 0x200001, 2},
                           Chamber{172, 7, 0, 0x300001, 1}, Chamber{169, 0, 7, 0x500001, 1},
                           Chamber{176, 7, 7, 0x400001, 1}, Chamber{185, 7, 7, 0x200001, 2},
                           Chamber{182, 4, 4, 0, 0}}) {
    const PresetMapFile* f = file(c.def);
    ASSERT_NE(f, nullptr) << c.def;
    EXPECT_EQ(f->nSizeX, 8);
    EXPECT_EQ(cell(f->pWallLayers[0], f, c.x, c.y), c.wall) << c.def << " " << c.x << "," << c.y;
    EXPECT_EQ(cell(f->pOrientationLayers[0], f, c.x, c.y), c.orientation) << c.def << " " << c.x << "," << c.y;
  }
  DataTablesFreeLvlPrest();
  EXPECT_EQ(PresetMapCacheCount(nullptr), 0);

  // The broken maps laid over the town as loose files end the load naming
  // the town's row, the file and the reason. The file reader has a thread of
  // its own, so the dying load runs in a fresh process.
  // That process dies with the kit's archives open: no leak report there.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string oldAsan = asan ? asan : "";
  setenv("ASAN_OPTIONS", (oldAsan.empty() ? std::string("detect_leaks=0") : oldAsan + ":detect_leaks=0").c_str(), 1);
  struct Broken {
    const char* file;
    const char* fatal;  // empty: loads
  };
  for (const Broken& b : {Broken{"map-cut.vpm", "lvlprest, row 103: column File1: its map DATA.*town.vpm: cut in the objects"},
                          Broken{"map-size.vpm", "lvlprest, row 103: column File1: its map DATA.*town.vpm: size 23 x 24, "
                                                  "not the definition's 24 x 24"},
                          Broken{"map-negid.vpm", ""}}) {
    std::filesystem::create_directories(dir / "s/DATA/GLOBAL/TILES/Act1/Town");
    vqtest::CopyFile(source + "/data/broken/" + b.file, dir / "s/DATA/GLOBAL/TILES/Act1/Town/town.vpm");
    if (*b.fatal) {
      EXPECT_EXIT(DataTablesLoadLvlPrest(nullptr, 1), testing::ExitedWithCode(255), b.fatal) << b.file;
      continue;
    }
    DataTablesLoadLvlPrest(nullptr, 1);
    EXPECT_EQ(Units(*file(kTownDef)), kTownUnits);
    DataTablesFreeLvlPrest();
  }
  if (asan)
    setenv("ASAN_OPTIONS", oldAsan.c_str(), 1);
  else
    unsetenv("ASAN_OPTIONS");

  DataTablesFreeAll();
  DataTablesSetBinOnly(1);
  while (StringTableIsLoaded()) StringTableUnload();
  StringTableForgetLanguage();
  ArchiveClose(patch);
  VqCMPTileProjectFreeAll();
  vqworld::GridCloseArchives();
}

}  // namespace

namespace {

TEST(PresetMapKitText, SourcesRefusedWithTheirLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"floor 0 0 1 1 0 0\n", "line 1: the size comes first"},
      {"size 4 4\nsize 4 4\n", "line 2: a second size"},
      {"size 0 4\n", "line 1: size is WIDTH HEIGHT in tiles, 1..1024"},
      {"size 4 4\nact 5\n", "line 2: act is 0..4"},
      {"size 4 4\n# note\nfloor 0 0 5 0 0 0\n", "line 3: the cells lie outside the map's 5 x 5"},
      {"size 4 4\nfloor 2 0 1 0 0 0\n", "line 2: the cells lie outside the map's 5 x 5"},
      {"size 4 4\nwall 0 0 1 1 1 64 0\n", "line 2: main is 0..63 and sub 0..255"},
      {"size 4 4\nwall 0 0 1 1 1 1\n", "line 2: wall is X0 Y0 X1 Y1 ORIENTATION MAIN SUB"},
      {"size 4 4\nobject 2 x 0 0\n", "line 2: \"x\" is not a number"},
      {"size 4 4\nroof 0 0 0 0 0 0\n", "line 2: \"roof\" is not size, act, floor, wall, object, path, tag or group"},
      {"size 4 4\nobject 1 5 2 2\npath 2 2 1 3\n", "line 3: path is X Y KIND PX PY [KIND PX PY ...]"},
      {"size 4 4\nobject 1 5 2 2\npath 2 2 1 3 3 4\n", "line 3: path is X Y KIND PX PY [KIND PX PY ...]"},
      {"size 4 4\npath 2 2 1 3 3\nobject 1 5 2 2\n", "line 2: a path follows the object line of its unit's square"},
      {"size 4 4\ntag 3\n", "line 2: tag is the tag type 0..2"},
      {"size 4 4\ntag 1\ngroup 0 0 1\n", "line 3: group is X Y WIDTH HEIGHT VARIANTS"},
      {"size 4 4\ntag 1\ngroup 3 0 3 1 0\n",
       "line 3: a group lies inside the map's cells and has a variant count of 0 or more"},
      {"size 4 4\ntag 1\ngroup 0 0 1 1 -1\n",
       "line 3: a group lies inside the map's cells and has a variant count of 0 or more"},
      {"size 4 4\ngroup 0 0 1 1 0\n", "groups need a tag type of 1 or 2"},
      {"# nothing\n", "no size"},
  };
  for (const Case& c : cases) {
    vqdata::PresetMapSource m;
    std::string error;
    EXPECT_FALSE(vqdata::ParsePresetMapSource(c.text, &m, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
  // Later lines overwrite earlier ones; numbers may be hex.
  vqdata::PresetMapSource m;
  std::string error;
  ASSERT_TRUE(vqdata::ParsePresetMapSource("size 2 1\nact 3\nfloor 0 0 2 1 0 0\nwall 1 0 2 0 0xA 5 7\n"
                                           "floor 2 1 2 1 1 2\nobject 4 0 3 4 9\n",
                                           &m, &error))
      << error;
  EXPECT_EQ(m.act, 3);
  EXPECT_EQ(m.walls[0], (std::vector<u32>{0, 0x500701, 0x500701, 0, 0, 0}));
  EXPECT_EQ(m.orientations[0], (std::vector<u32>{0, 10, 10, 0, 0, 0}));
  EXPECT_EQ(m.floors[0], (std::vector<u32>{2, 2, 2, 2, 2, 0x100202}));
  ASSERT_EQ(m.objects.size(), 1u);
  EXPECT_EQ(m.objects[0].flags, 9);
  // A path's points, (kind, x, y) each, reach the reader as the unit's own.
  ASSERT_TRUE(vqdata::ParsePresetMapSource("size 8 8\nobject 1 40 10 12\nobject 1 41 20 20\n"
                                           "path 10 12 1 13 12 3 10 15 4 7 9\n",
                                           &m, &error))
      << error;
  Parsed p = Parse(vqdata::BuildPresetMapFile(m));
  ASSERT_TRUE(p.ok) << p.why;
  i32 withPath = 0;
  for (const PresetUnit* u = p.file.ptPresetUnits; u; u = u->ptNext) {
    if (!u->ptPath) continue;
    ++withPath;
    EXPECT_EQ(u->nX, 10);
    const auto* path = static_cast<const PresetUnitPath*>(u->ptPath);
    ASSERT_EQ(path->nPoints, 3);
    const PresetUnitPathPoint want[] = {{1, 13, 12}, {3, 10, 15}, {4, 7, 9}};
    for (i32 k = 0; k < 3; ++k) {
      EXPECT_EQ(path->pPoints[k].nAction, want[k].nAction) << k;
      EXPECT_EQ(path->pPoints[k].nX, want[k].nX) << k;
      EXPECT_EQ(path->pPoints[k].nY, want[k].nY) << k;
    }
  }
  EXPECT_EQ(withPath, 1);
  PresetFreeMapContents(&p.file);
}

}  // namespace
