// The graphics of the sample data kit as the game reads them: every cel,
// animation file, tile file and code-page map loads through its reader
// without a log line; every tile the world's builders pick has pixels; the
// shapes stand where their tiles block; the floor's rarities look apart; the
// class figure's animation and cel files hold the same frames; the world's
// dumps stay as they were; two makes give the same archives.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "Corbel/Src/Checksum.h"
#include "Corbel/Src/MemPool.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Support.h"
#include "Corbel/Src/Unicode.h"
#include "Tessel/KBytes.h"
#include "VqCommon/DATATBLS/AnimData.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Tokens.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/DrlgRoom.h"
#include "VqCommon/DRLG/DrlgTiles.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "KitFrames.h"
#include "VqTest.h"
#include "WorldBuild.h"
#include "WorldGrid.h"
#include "kit/Kit.h"
#include "kit/KitCache.h"
#include "kit/KitText.h"
#include "kit/TileShapes.h"
#include "media/GfxHash.h"
#include "media/VqCMPApi.h"
#include "media/VqCMPCel.h"
#include "media/VqCMPTile.h"
#include "media/VqCMPTileCache.h"
#include "media/VqCMPVcc.h"
#include "tools/yaq/YaqArchive.h"

namespace {

namespace fs = std::filesystem;

// The CRC-32s of "vqworld DIR gen --level L --seed 1234 --dump F" over the
// sample world: the tiles' pictures change nothing the world reads. After a
// deliberate change of the world or its data, take them anew from the dumps.
struct DumpCrc {
  i32 level;
  u32 crc;
};
constexpr DumpCrc kDumpCrcs[] = {{1, 0x742E8D16}, {21, 0xFBBF8236}};

const bool kLogToStderr = (setenv("VQ_LOG_TO_STDERR", "1", 1), true);
// The client's tile data cache.
constexpr u32 kTileCacheBytes = 6291456;

class KitAssets : public testing::Test {
 protected:
  // The kit made once into a folder that becomes the working folder, its
  // archives open and the tables loaded, as the world tests do.
  static void SetUpTestSuite() {
    s_root = new vqtest::TempRoot;
    std::string why;
    ASSERT_TRUE(vqworld::GridOpenKit(vqtest::SourceDir() + "/data", Dir(), &why)) << why;
    s_patch = ArchiveOpen("patch_vq.yaq", 0, nullptr, 5000);
    s_char = ArchiveOpen("vqchar.yaq", 0, nullptr, 1000);
    StringTableForgetLanguage();
    ASSERT_TRUE(StringTableLoad("ENG", 0));
    DataTablesSetBinOnly(0);
    DataTablesLoadAll(nullptr, 0, 0);
    VqCMPStartTileCache(nullptr, kTileCacheBytes);
  }
  static void TearDownTestSuite() {
    VqCMPTileShutdown(1);
    DataTablesFreeAll();
    DataTablesSetBinOnly(1);
    while (StringTableIsLoaded()) StringTableUnload();
    StringTableForgetLanguage();
    ArchiveClose(s_char);
    ArchiveClose(s_patch);
    vqworld::GridCloseArchives();
    delete s_root;
  }
  void SetUp() override { ASSERT_TRUE(kLogToStderr); }

  static std::string Dir() { return *s_root / "s"; }
  static std::vector<std::string> Names(const std::string& archive) {
    yaq::Reader reader;
    std::vector<std::string> names;
    std::string error;
    EXPECT_TRUE(reader.Open(Dir() + "/" + archive, &error) && reader.Names(&names, &error)) << archive << ": " << error;
    return names;
  }
  static std::vector<u8> Load(const std::string& name) {
    u32 size = 0;
    void* data = ArchiveLoadFile(nullptr, name.c_str(), &size);
    EXPECT_NE(data, nullptr) << name;
    if (!data) return {};
    std::vector<u8> bytes(static_cast<u8*>(data), static_cast<u8*>(data) + size);
    MEM_FREE(data);
    return bytes;
  }

  static inline vqtest::TempRoot* s_root = nullptr;
  static inline ArchiveRecord* s_patch = nullptr;
  static inline ArchiveRecord* s_char = nullptr;
};

bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// Every frame of an animation file of the archives by file direction, its
// header read as the sprite cache reads it.
std::vector<std::string> DecodedFrames(const std::string& name, SpriteHeader* h) {
  *h = SpriteHeader{};
  if (!VqCMPReadVccHeader(name.c_str(), h)) return {};
  u32 size = 0;
  auto* file = static_cast<u8*>(ArchiveLoadFile(nullptr, name.c_str(), &size));
  if (!file) return {};
  const std::vector<u8> bytes(file, file + size);
  MEM_FREE(file);
  return kitframes::AnimationFrames(bytes, name.c_str());
}

TEST_F(KitAssets, EveryGraphicLoadsThroughItsGameReader) {
  u32 cels = 0, animations = 0, tileFiles = 0, tiles = 0, maps = 0;
  // A figure's files repeat under each weapon class: the same bytes are read once.
  std::set<std::vector<u8>> read;
  for (const char* archive : {"vqdata.yaq", "vqchar.yaq"})
    for (const std::string& name : Names(archive)) {
      SCOPED_TRACE(name);
      if ((EndsWith(name, ".vc6") || EndsWith(name, ".vcc")) && !read.insert(Load(name)).second) {
        ++(EndsWith(name, ".vc6") ? cels : animations);
        continue;
      }
      testing::internal::CaptureStderr();
      if (EndsWith(name, ".vc6")) {
        std::vector<u8> bytes = Load(name);
        ASSERT_EQ(VqCMPCelFileValidate(bytes.data(), static_cast<u32>(bytes.size()), name.c_str()), 1u)
            << VqCMPCelValidateReason();
        CelFile* cel = nullptr;
        VqCMPCelFileCreate(bytes.data(), static_cast<u32>(bytes.size()), &cel, __FILE__, __LINE__, -1);
        ASSERT_NE(cel, nullptr);
        VqCMPCelFileFree(cel);
        ++cels;
      } else if (EndsWith(name, ".zi1")) {
        // The whole file parsed at once, and through the registry with each
        // tile's blocks read on demand into the tile data cache.
        std::vector<u8> bytes = Load(name);
        TileFile* whole = nullptr;
        char reason[200] = "";
        ASSERT_EQ(VqCMPTileFileParseWhole(bytes.data(), static_cast<u32>(bytes.size()), &whole, name.c_str(), reason,
                                          sizeof(reason)),
                  1u)
            << reason;
        VqCMPTileFileFree(whole, 0);
        TileFileSet set{};
        TileFile* file = VqCMPTileFileLoad(&set, name.c_str());
        ASSERT_NE(file, nullptr);
        for (u32 i = 0; i < file->count; ++i) {
          TileHandle* t = &file->tiles[i];
          // Only the invisible wall has no pixels.
          const bool invisible = VqCMPTileGetOrientation(t) == 1 && VqCMPTileGetMainIndex(t) == 31 &&
                                 VqCMPTileGetSubIndex(t) == 0;
          EXPECT_EQ(KLoad32(t->record + TILE_BLOCK_COUNT) == 0, invisible) << "tile " << i;
          if (invisible) continue;
          EXPECT_EQ(VqCMPGetTileData(t), 1u) << "tile " << i;
          ++tiles;
        }
        VqCMPTileFileUnload(&set, file);
        ++tileFiles;
      } else if (EndsWith(name, ".vcc")) {
        SpriteHeader h;
        const std::vector<std::string> frames = DecodedFrames(name, &h);
        EXPECT_EQ(frames.size(), h.directions * h.framesPerDir);
        EXPECT_GT(frames.size(), 0u);
        ++animations;
      } else if (EndsWith(name, "default.map")) {
        EXPECT_TRUE(Unicode::loadCodePageMap(nullptr, name.c_str()));
        ++maps;
      }
      EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a log line";
    }
  EXPECT_GE(cels, 6u + 27u);
  // The seven class figures' 3 layers of 16 modes under 14 weapon classes (and
  // the two classes' second tokens the menus use), the menus' eight other
  // figures' 3 layers of 2 modes, the zombie figure's 2 (one
  // layer, 2 modes), the three melee monsters' 3 x 24 (3 layers, 8 modes),
  // the deep maze's 24 fighters' 24 x 42 (3 layers, 14 modes),
  // the town seller's 6 (3 layers, 2 modes), the overlays' 3 (the glow, the
  // shield ring, the portal's swirl), the arrow's, its burst's and the bolt's
  // 3, the crate's 3 (one layer, 3 modes), the torches' 2 (one layer, 2
  // modes), the chest's, the door's, the waypoint's and the portal's 3 each,
  // the well's 2, the shrine's, the barrel's, the basket's, the urn's, the
  // log's and the stash's 3 each, the floor trap's 2, the spark's and the
  // charge marks' one each, the simple door's 3, the gem object's 4 and the two summons' 2 each (one layer, 2 modes).
  EXPECT_EQ(animations, 9u * 3u * 16u * 14u + 8u * 3u * 2u + 2u + 3u * 24u + 24u * 42u + 6u + 3u + 3u + 3u + 2u + 4u * 3u + 2u +
                            6u * 3u + 2u + 2u + 3u + 4u + 2u * 2u);
  EXPECT_GE(tileFiles, 10u);
  EXPECT_GE(tiles, 20u);
  EXPECT_GE(maps, 1u);
}

using Key = std::array<u32, 3>;  // orientation, main, sub
const Key kInvisibleWall = {1, 31, 0};

TEST_F(KitAssets, EveryTileTheWorldPicksHasPixels) {
  // The town and the maze over many seeds, so every chamber comes up.
  struct Case {
    i32 level;
    u32 seeds;
  };
  std::set<Key> picked;
  for (const Case c : {Case{1, 2}, Case{21, 120}})
    for (u32 seed = 0; seed < c.seeds; ++seed) {
      testing::internal::CaptureStderr();
      WorldAct* act = vqworld::WorldMakeActOfLevel(c.level, seed, false);
      DrlgLevel* level = vqworld::WorldBuildLevel(act, c.level);
      vqworld::WorldActivateRooms(vqworld::WorldLevelRooms(level));
      auto check = [&](const DrlgTile& t) {
        if (!t.ptTile) return;
        const Key key = {VqCMPTileGetOrientation(t.ptTile), VqCMPTileGetMainIndex(t.ptTile),
                         VqCMPTileGetSubIndex(t.ptTile)};
        picked.insert(key);
        // The tile asked for, not the builder's stand-in for a missing one.
        EXPECT_EQ(static_cast<i32>(key[0]), t.nOrientation) << "level " << c.level << " seed " << seed;
        if (key == kInvisibleWall) return;
        ASSERT_EQ(VqCMPGetTileData(t.ptTile), 1u) << key[0] << " " << key[1] << " " << key[2];
        EXPECT_GT(VqCMPTileGetBlockCount(t.ptTile), 0u);
      };
      for (const DrlgRoom* r = level->ptRoomFirst; r; r = r->ptNext) {
        ASSERT_NE(r->ptTiles, nullptr);
        const RoomTileLists& l = r->ptTiles->tLists;
        for (const RoomTileList* list : {&l.tFloors, &l.tWalls, &l.tRoofs})
          for (i32 i = 0; i < list->nCount; ++i) check(list->ptTiles[i]);
      }
      check(*ActGetFillerTile(act));
      ActFree(act);
      EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "level " << c.level << " seed " << seed;
    }
  // The floors, the walls with their corners, the house, the gate and the stairs.
  for (const Key& k : {Key{0, 0, 0}, Key{0, 0, 1}, Key{1, 1, 0}, Key{2, 1, 0}, Key{3, 1, 0}, Key{4, 1, 0},
                       Key{14, 1, 0}, Key{10, 0, 0}, Key{1, 2, 0}, Key{2, 2, 0}})
    EXPECT_TRUE(picked.count(k)) << k[0] << " " << k[1] << " " << k[2];
}

// The lines of every tile list of the kit's sources, with their file.
struct ListLine {
  std::string file;
  std::vector<std::string> words;
};

std::vector<ListLine> TileListLines() {
  std::vector<ListLine> out;
  for (const auto& e : fs::recursive_directory_iterator(vqtest::SourceDir() + "/data/tiles")) {
    if (!e.is_regular_file() || e.path().extension() != ".txt") continue;
    std::ifstream in(e.path(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const std::string& line : vqdata::SplitLines(text)) {
      std::vector<std::string> w = vqdata::SourceWords(line);
      if (!w.empty()) out.push_back({e.path().string(), w});
    }
  }
  return out;
}

TEST_F(KitAssets, WallsStandOnTheSquaresTheirTilesBlock) {
  // Byte (4 - dy) x 5 + dx is the square in column dx, row dy.
  auto square = [](u32 dx, u32 dy) { return (4 - dy) * 5 + dx; };
  u32 walls = 0;
  for (const ListLine& l : TileListLines()) {
    ASSERT_EQ(l.words.size(), 31u) << l.file;
    vqdata::TileShape shape;
    std::string why;
    ASSERT_TRUE(vqdata::ParseTileShape(l.words[30], &shape, &why)) << l.file << ": " << why;
    if (shape.form != vqdata::TileShape::Form::Wall) continue;
    ++walls;
    for (u32 k = 0; k < 5; ++k) {
      const u32 at[4] = {square(0, k), square(k, 0), square(4, k), square(k, 4)};
      const u8 edges[4] = {vqdata::kEdgeW, vqdata::kEdgeN, vqdata::kEdgeE, vqdata::kEdgeS};
      for (u32 e = 0; e < 4; ++e) {
        if (!(shape.edges & edges[e])) continue;
        EXPECT_NE(std::strtol(l.words[5 + at[e]].c_str(), nullptr, 0), 0)
            << l.file << ": " << l.words[30] << " over an open square";
      }
    }
  }
  EXPECT_GE(walls, 6u);
}

TEST_F(KitAssets, TheRaritiesOfTheFloorLookApart) {
  for (const char* name : {"DATA\\GLOBAL\\Tiles\\Act1\\Town\\Floor.zi1", "DATA\\GLOBAL\\Tiles\\Act1\\Maze\\Floor.zi1"}) {
    SCOPED_TRACE(name);
    std::vector<u8> bytes = Load(name);
    TileFile* file = nullptr;
    char reason[200] = "";
    ASSERT_EQ(VqCMPTileFileParseWhole(bytes.data(), static_cast<u32>(bytes.size()), &file, name, reason, sizeof(reason)),
              1u);
    std::vector<std::vector<u8>> areas;
    for (u32 i = 0; i < file->count; ++i) {
      const TileHandle* t = &file->tiles[i];
      if (VqCMPTileGetOrientation(t) || VqCMPTileGetMainIndex(t) || VqCMPTileGetSubIndex(t)) continue;
      areas.emplace_back(t->area, t->area + t->areaLength);
    }
    VqCMPTileFileFree(file, 0);
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_NE(areas[0], areas[1]);
  }
}

u32 Token(const std::string& t) {
  u32 v = 0x20202020;
  for (size_t i = 0; i < t.size(); ++i) v = (v & ~(0xFFu << (8 * i))) | static_cast<u32>(static_cast<u8>(t[i])) << (8 * i);
  return v;
}

TEST_F(KitAssets, TheClassFigureDecodesAlikeFromBothFiles) {
  // Player class 0 in its modes, a graphic for each of its three layers.
  const TokenRecord* unit = DataTablesGetPlayerTokenRecord(0, TOKEN_KIND_TYPE);
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->dwToken, Token("AM"));
  for (const char* component : {"HD", "TR", "LG"})
    for (const std::string mode : {"NU", "WL", "RN", "TN", "TW", "GH", "BL", "DT", "DD"}) {
      SCOPED_TRACE(std::string(component) + " " + mode);
      CelContext c{};
      c.tUnitInfo.eUnitType = 0;
      c.tUnitInfo.dwUnitToken = unit->dwToken;
      c.tUnitInfo.dwComponentToken = Token(component);
      c.tUnitInfo.dwStyleToken = Token("lit");
      c.tUnitInfo.dwModeToken = Token(mode);
      c.tUnitInfo.dwWClassToken = Token("hth");
      for (u32 n = 0; const TokenRecord* r = DataTablesGetPlayerTokenRecord(n, TOKEN_KIND_MODE); ++n)
        if (r->dwToken == Token(mode)) c.tUnitInfo.nMode = n;
      char base[260] = "", path[260] = "";
      ASSERT_TRUE(VqCMPBuildSpriteName(&c, base) && VqCMPBuildSpritePath(&c, base, path));
      const std::string vcc = path, stem = vcc.substr(0, vcc.size() - 4);
      EXPECT_EQ(vcc, std::string("DATA\\GLOBAL\\CHARS\\AM\\") + component + "\\AM" + component + "lit" + mode + "hth.vcc");
      testing::internal::CaptureStderr();
      SpriteHeader h;
      const std::vector<std::string> decoded = DecodedFrames(vcc, &h);
      const std::vector<std::string> cel = kitframes::CelFrames(Load(stem + ".vc6"));
      EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
      // Sixteen directions load in groups of eight, one by one in the death
      // modes; the frames are the animation data's.
      ASSERT_EQ(h.directions, 16u);
      u32 group = 0;
      GfxHashDirectionGroup(&c, &h, &group);
      EXPECT_EQ(group, mode == "DT" || mode == "DD" ? 1u : 8u);
      char name[16];
      std::snprintf(name, sizeof(name), "AM%shth", mode.c_str());
      const AnimDataRecord* anim = AnimDataFind(name);
      ASSERT_NE(anim, nullptr);
      EXPECT_EQ(h.framesPerDir, anim->dwFrames);
      ASSERT_EQ(decoded.size(), 16u * anim->dwFrames);
      ASSERT_EQ(cel.size(), decoded.size());
      for (size_t i = 0; i < decoded.size(); ++i) {
        ASSERT_EQ(decoded[i], cel[i]) << "direction " << i / h.framesPerDir << " frame " << i % h.framesPerDir;
        const u8* header = reinterpret_cast<const u8*>(decoded[i].data());
        EXPECT_EQ(KLoad32(header), 0u) << "flip";
        EXPECT_LE(KLoad32(header + 4), 256u);
        EXPECT_LE(KLoad32(header + 8), 256u);
      }
    }
}

TEST_F(KitAssets, TheWorldsDumpsStayAsTheyWere) {
  vqtest::TempDir out;
  for (const DumpCrc& d : kDumpCrcs) {
    const std::string dump = out / ("level" + std::to_string(d.level));
    vqtest::RunResult r = vqtest::RunProgram({vqtest::BinDir() + "/vqworld", Dir(), "gen", "--level",
                                              std::to_string(d.level), "--seed", "1234", "--dump", dump},
                                             {"VHARUNE2_ROOT=" + *s_root / "root"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string text = vqtest::ReadText(dump);
    EXPECT_EQ(Crc32(text.data(), static_cast<u32>(text.size())), d.crc) << "level " << d.level;
  }
}

TEST_F(KitAssets, TwoMakesGiveTheSameArchives) {
  vqtest::TempDir again;
  std::string why;
  vqdata::KitCacheOff off;  // a make, not a copy of the suite's
  ASSERT_TRUE(vqdata::MakeSampleData(vqtest::SourceDir() + "/data", again.Path(), &why)) << why;
  u32 archives = 0;
  for (const auto& e : fs::directory_iterator(again.Path())) {
    if (e.path().extension() != ".yaq") continue;
    EXPECT_EQ(vqtest::ReadText(e.path().string()), vqtest::ReadText(Dir() + "/" + e.path().filename().string()))
        << e.path().filename();
    ++archives;
  }
  EXPECT_GE(archives, 6u);
}

}  // namespace
