// The automap file: the index's slot choice, the slot file's blocks and
// chains, the cuts of a broken chain, and the files of a character in the
// save folder.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/StartOptions.h"
#include "Platform/PlatFile.h"
#include "Platform/PlatPath.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/UI/Automap.h"
#include "VqClient/UI/AutomapFile.h"
#include "VqTest.h"

namespace {

// Reads a little-endian value, so the bytes 90 01 00 00 (hex) give 400. The top byte is made
// unsigned before the shift, because 0x80 << 24 does not fit an int. There is no bounds check: at
// + 3 must lie inside the vector.
u32 At32(const std::vector<u8>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<u32>(b[at + 3]) << 24;
}
// Overwrites four bytes in place, low byte first, and does not grow the vector.
void Set32(std::vector<u8>* b, size_t at, u32 v) {
  for (int i = 0; i < 4; ++i) (*b)[at + i] = static_cast<u8>(v >> (8 * i));
}
// Builds the 24 bytes of an index file: the version at 0, the next slot at 4, and the first seed
// of slot n's game at 8 + 4 * n.
std::vector<u8> Index(u32 version, u32 next, u32 a, u32 b, u32 c, u32 d) {
  std::vector<u8> out(24);
  const u32 v[6] = {version, next, a, b, c, d};
  for (int i = 0; i < 6; ++i) Set32(&out, 4 * i, v[i]);
  return out;
}

// A game is known by its first seed. A new one takes the slot named by next, and the mask has the
// bit of each slot file to delete: slot 1 gives 2, slot 3 gives 8, and starting anew gives 0xF for
// all four. A broken next of 0xFFFFFFFF comes down to slot 3, and the one after it is 0.
TEST(AutomapFile, TheIndexGivesEachGameASlotAndForgetsTheOldest) {
  struct Case {
    const char* what;
    std::vector<u8> index;
    u32 seed1;
    u32 slot;
    bool rewrite;
    u32 deleteMask;
    std::vector<u8> after;
  };
  const Case cases[] = {
      {"a known game keeps its slot and file", Index(12, 1, 5, 6, 7, 0), 7, 2, false, 0, Index(12, 1, 5, 6, 7, 0)},
      {"a new game takes the next slot", Index(12, 1, 5, 0, 0, 0), 9, 1, true, 2, Index(12, 2, 5, 9, 0, 0)},
      {"the fifth game rolls over from 3 to 0", Index(12, 3, 5, 6, 7, 8), 9, 3, true, 8, Index(12, 0, 5, 6, 7, 9)},
      {"then slot 0's game is forgotten", Index(12, 0, 5, 6, 7, 9), 4, 0, true, 1, Index(12, 1, 4, 6, 7, 9)},
      {"a short index starts anew", std::vector<u8>(10, 0), 9, 0, true, 0xF, Index(12, 1, 9, 0, 0, 0)},
      {"another version starts anew", Index(11, 2, 9, 9, 9, 9), 9, 0, true, 0xF, Index(12, 1, 9, 0, 0, 0)},
      {"a broken next slot still names one of four", Index(12, 0xFFFFFFFF, 1, 2, 3, 4), 5, 3, true, 8,
       Index(12, 0, 1, 2, 3, 5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The index is changed in place, so each case works on a copy and compares it with what is
    // expected afterwards.
    std::vector<u8> index = c.index;
    bool rewrite = false;
    u32 mask = 0;
    EXPECT_EQ(AutomapIndexPickSlot(&index, c.seed1, &rewrite, &mask), c.slot);
    EXPECT_EQ(rewrite, c.rewrite);
    EXPECT_EQ(mask, c.deleteMask);
    EXPECT_EQ(index, c.after);
  }
}

// The argument order is the tree order in the file: floors 0, walls 1, units 2, town 3. The first
// number of a cell is its frame.
AutomapBlockCells Cells(std::vector<AutomapFileCell> floors, std::vector<AutomapFileCell> walls = {},
                        std::vector<AutomapFileCell> units = {}, std::vector<AutomapFileCell> town = {}) {
  AutomapBlockCells c;
  c.trees[0] = std::move(floors);
  c.trees[1] = std::move(walls);
  c.trees[2] = std::move(units);
  c.trees[3] = std::move(town);
  return c;
}

struct Read {
  std::vector<std::pair<i32, i32>> cells;  // tree, frame
};
// The loader passes context through untouched, so it must point to a Read. Positions are dropped,
// because the tests compare only the order, tree and frame.
void Collect(i32 tree, const AutomapFileCell& cell, void* context) {
  static_cast<Read*>(context)->cells.emplace_back(tree, cell.frame);
}

// The frame counts per tree: floors may use frames below 100, the other trees below 30.
const AutomapSheetFrames kFrames{{100, 30, 30, 30}};

// The file starts with a table of 100 offsets of 4 bytes, which makes 400. Each block then has a
// 32-byte header and 6 bytes for each cell. Four cells put the second block at 400 + 56 = 456, and
// its one cell puts the third at 456 + 38 = 494.
TEST(AutomapFile, BlocksOfALayerChainInTheOrderTheyWereSaved) {
  std::vector<u8> file;
  ASSERT_TRUE(AutomapSlotAppend(&file, 3, 1, 77, Cells({{1, 10, 20}}, {{2, 0, 0}}, {{3, 5, 5}}, {{4, -8, 9}})));
  ASSERT_TRUE(AutomapSlotAppend(&file, 5, 0, 77, Cells({{9, 0, 0}})));
  ASSERT_TRUE(AutomapSlotAppend(&file, 3, 1, 77, Cells({{6, 1, 1}, {7, 2, 2}})));
  ASSERT_EQ(file.size(), 400u + (32 + 24) + (32 + 6) + (32 + 12));
  EXPECT_EQ(At32(file, 3 * 4), 400u);
  EXPECT_EQ(At32(file, 5 * 4), 456u);
  EXPECT_EQ(At32(file, 400), 494u);  // the first block names the third
  EXPECT_EQ(At32(file, 400 + 4), 3u);
  EXPECT_EQ(At32(file, 400 + 8), 1u);
  EXPECT_EQ(At32(file, 400 + 12), 77u);
  EXPECT_EQ(At32(file, 400 + 16), 6u);
  Read read;
  const std::vector<u8> before = file;
  // False means that nothing had to be cut, so the file must come out byte for byte the same.
  EXPECT_FALSE(AutomapSlotLoad(&file, 3, 77, kFrames, Collect, &read));
  EXPECT_EQ(file, before);
  const std::vector<std::pair<i32, i32>> want = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {0, 6}, {0, 7}};
  EXPECT_EQ(read.cells, want);
  // Nothing new writes nothing; layers of 100 and more have no table entry.
  EXPECT_FALSE(AutomapSlotAppend(&file, 3, 0, 77, Cells({})));
  EXPECT_FALSE(AutomapSlotAppend(&file, 100, 0, 77, Cells({{1, 0, 0}})));
  EXPECT_EQ(file, before);
  Read none;
  // An entry for layer 100 would lie at byte 400, which is already the first block, so the load
  // must not look there.
  EXPECT_FALSE(AutomapSlotLoad(&file, 100, 77, kFrames, Collect, &none));
  EXPECT_TRUE(none.cells.empty());
}

// The block was saved with second seed 41 and is loaded with 42. The unit cells, frames 3 and 4,
// are left out, but the town cell behind them is still read, so their 12 bytes have to be stepped
// over. A differing seed is no damage, so nothing is cut.
TEST(AutomapFile, AnotherSecondSeedSkipsOnlyTheObjectCells) {
  std::vector<u8> file;
  ASSERT_TRUE(AutomapSlotAppend(&file, 2, 0, 41, Cells({{1, 0, 0}}, {{2, 0, 0}}, {{3, 0, 0}, {4, 0, 0}}, {{5, 0, 0}})));
  Read read;
  EXPECT_FALSE(AutomapSlotLoad(&file, 2, 42, kFrames, Collect, &read));
  const std::vector<std::pair<i32, i32>> want = {{0, 1}, {1, 2}, {3, 5}};
  EXPECT_EQ(read.cells, want);
}

// Two blocks of layer 4 at 400 and 438 (one floor cell each, frames 1 and 2).
std::vector<u8> TwoBlocks() {
  std::vector<u8> file;
  // Layer 4's table entry, at byte 16, names this block at 400; the second append then writes 438
  // into this block's first word.
  AutomapSlotAppend(&file, 4, 0, 1, Cells({{1, 0, 0}}));
  AutomapSlotAppend(&file, 4, 0, 1, Cells({{2, 0, 0}}));
  return file;
}

// A cut clears whatever led to the broken block: the table entry for the first block, or the first
// block's next offset for the second. A broken block delivers none of its cells, while the blocks
// before it are still read.
TEST(AutomapFile, ABrokenBlockCutsTheChainBeforeIt) {
  struct Case {
    const char* what;
    void (*spoil)(std::vector<u8>*);
    std::vector<i32> frames;  // what was read
    u32 tableEntry;           // afterwards
    u32 firstNext;
  };
  // Byte 438 + 32 is the low byte of the second block's frame, and 200 is past the 100 floor
  // frames. Setting the high byte to 0x80 makes a 16-bit frame negative. The size 600 is a
  // multiple of 6, so only the check against the file's end can refuse it. In the comeback case
  // both blocks are sound and read once, and the cut falls after the second.
  const Case cases[] = {
      {"a frame the sheet lacks in the second block", [](std::vector<u8>* f) { (*f)[438 + 32] = 200; }, {1}, 400, 0},
      {"a frame below 0 in the first block", [](std::vector<u8>* f) { (*f)[400 + 33] = 0x80; }, {}, 0, 438},
      {"a first block of another layer", [](std::vector<u8>* f) { Set32(f, 404, 5); }, {}, 0, 438},
      {"a second block past the end", [](std::vector<u8>* f) { Set32(f, 400, 5000); }, {1}, 400, 0},
      {"a table entry inside the table", [](std::vector<u8>* f) { Set32(f, 16, 8); }, {}, 0, 438},
      {"a cell array past the end", [](std::vector<u8>* f) { Set32(f, 438 + 16, 600); }, {1}, 400, 0},
      {"a size not a multiple of 6", [](std::vector<u8>* f) { Set32(f, 438 + 16, 5); }, {1}, 400, 0},
      {"a chain that comes back", [](std::vector<u8>* f) { Set32(f, 438, 400); }, {1, 2}, 400, 438},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<u8> file = TwoBlocks();
    c.spoil(&file);
    const size_t size = file.size();
    Read read;
    EXPECT_TRUE(AutomapSlotLoad(&file, 4, 1, kFrames, Collect, &read));
    std::vector<i32> frames;
    for (auto& [tree, frame] : read.cells) frames.push_back(frame);
    EXPECT_EQ(frames, c.frames);
    EXPECT_EQ(At32(file, 16), c.tableEntry);
    // The first block's next offset is compared only while the table still leads to that block.
    if (c.tableEntry == 400) EXPECT_EQ(At32(file, 400), c.firstNext);
    EXPECT_EQ(file.size(), size);  // cut blocks stay, unreferenced
    // The cut chain loads cleanly the next time.
    Read again;
    // A second load that cuts nothing shows that the first one mended the file completely.
    EXPECT_FALSE(AutomapSlotLoad(&file, 4, 1, kFrames, Collect, &again));
  }
  // The comeback case's second block now ends the chain.
  std::vector<u8> loop = TwoBlocks();
  Set32(&loop, 438, 400);
  Read read;
  AutomapSlotLoad(&loop, 4, 1, kFrames, Collect, &read);
  EXPECT_EQ(At32(loop, 438), 0u);
}

// Whatever the last block's next offset says, the append neither fails nor loops, and the file
// grows by one block of 38 bytes to 514.
TEST(AutomapFile, AnAppendBehindABrokenChainStillLandsInTheFile) {
  for (u32 bad : {5000u, 8u, 400u}) {
    SCOPED_TRACE(bad);
    std::vector<u8> file = TwoBlocks();
    Set32(&file, 438, bad);  // past the end, inside the table, back to the first
    ASSERT_TRUE(AutomapSlotAppend(&file, 4, 0, 1, Cells({{3, 0, 0}})));
    EXPECT_EQ(file.size(), 400u + 38 * 3);
  }
  // A file shorter than the table gets a fresh one: layer 1's entry names the block at 400, and
  // layer 0's is 0 instead of the old filler bytes.
  std::vector<u8> shortTable(100, 0xEE);
  ASSERT_TRUE(AutomapSlotAppend(&shortTable, 1, 0, 1, Cells({{3, 0, 0}})));
  EXPECT_EQ(At32(shortTable, 4), 400u);
  EXPECT_EQ(At32(shortTable, 0), 0u);
}

// The files of the character "Hero" in the save folder of a fresh root.
class AutomapFiles : public testing::Test {
 protected:
  void SetUp() override {
    std::memset(&m_options, 0, sizeof(m_options));
    std::strcpy(m_options.name, "Hero");
    ClientSetStartOptions(&m_options);
    ClientGameInit();  // the seed pair lives with the game
    // The first seed, 1000, is the one that identifies the game in the index.
    ClientSetActSeeds(1000, 2000);
    AutomapCellsInit();
    // Gives the frame counts directly, so no sheet has to be loaded; without counts a saved layer
    // would not be read.
    AutomapFileSetSheetFrames(AutomapSheetFrames{{600, 20, 4, 6}});
  }
  void TearDown() override {
    AutomapCellsShutdown();
    ClientShutdown();
    // m_options goes away with the fixture, so the pointer to it is withdrawn here.
    ClientSetStartOptions(nullptr);
    AutomapFileSetSheetFrames(AutomapSheetFrames{{0, 0, 0, 0}});
  }
  std::string SaveFile(const std::string& name) {
    char save[260] = {};
    EXPECT_TRUE(SysGetSavePath(save, sizeof(save)));
    // The name is appended directly, so the save path has to end in a separator.
    return PlatPathToHost((std::string(save) + name).c_str());
  }
  std::vector<u8> Bytes(const std::string& name) {
    std::vector<u8> out;
    // The result of the read is not looked at; callers judge by the size or the contents.
    PlatFileReadAll(SaveFile(name).c_str(), &out);
    return out;
  }
  vqtest::TempRoot m_root;
  StartOptions m_options;
};

// Cells read from the file count as saved, and leaving a layer writes only those that are not. The
// first visit makes 400 + 32 + 12 = 444 bytes, the second adds nothing, and the third adds 32 + 6
// for its one new cell.
TEST_F(AutomapFiles, ALayerSavedOnLeavingComesBackMarkedSaved) {
  AutomapSetLevel(7);
  AutomapAddCell(5, 10, 10, AUTOMAP_TREE_FLOORS, 0);
  AutomapAddCell(6, 20, 10, AUTOMAP_TREE_WALLS, 0);
  AutomapSetLevel(8);  // saves layer 7
  const std::vector<u8> index = Bytes("Hero.map");
  ASSERT_EQ(index.size(), 24u);
  EXPECT_EQ(At32(index, 0), 12u);
  EXPECT_EQ(At32(index, 8), 1000u);
  EXPECT_EQ(Bytes("Hero.ma0").size(), 400u + 32 + 12);
  EXPECT_EQ(AutomapCountCells(), 0u);
  AutomapSetLevel(7);
  EXPECT_EQ(AutomapCountCells(), 2u);
  bool allSaved = true;
  // The flag starts true, and a single cell not marked saved turns it false for good.
  AutomapWalkTree(AUTOMAP_TREE_FLOORS, [](const AutomapCell* c, void* all) {
    *static_cast<bool*>(all) &= c->saved == 1;
  }, &allSaved);
  EXPECT_TRUE(allSaved);
  // Leaving again without new cells writes nothing.
  AutomapSetLevel(8);
  EXPECT_EQ(Bytes("Hero.ma0").size(), 400u + 32 + 12);
  // A new cell appends one block of just that cell.
  AutomapSetLevel(7);
  AutomapAddCell(9, 30, 30, AUTOMAP_TREE_FLOORS, 0);
  AutomapSetLevel(8);
  EXPECT_EQ(Bytes("Hero.ma0").size(), 400u + 32 + 12 + 32 + 6);
}

// Games 100 to 103 fill slots 0 to 3. Game 104 rolls over to slot 0, which leaves next at 1 and
// seed 104 in place of 100.
TEST_F(AutomapFiles, TheFifthGameReusesTheOldestSlotAndDeletesItsFile) {
  for (u32 game = 0; game < 5; ++game) {
    SCOPED_TRACE(game);
    // The seed has to be set before the level, because choosing a level is what looks the game up
    // in the index.
    ClientSetActSeeds(100 + game, 1);
    AutomapSetLevel(1);
    AutomapAddCell(1, 0, 0, AUTOMAP_TREE_FLOORS, 0);
    AutomapCellsInit();  // the game ends: saved
  }
  const std::vector<u8> index = Bytes("Hero.map");
  EXPECT_EQ(index, Index(12, 1, 104, 101, 102, 103));
  // Slot 0's file was deleted and written again by the fifth game alone.
  EXPECT_EQ(Bytes("Hero.ma0").size(), 400u + 38);
  // The second game's cells are still there; the first game's are gone.
  ClientSetActSeeds(101, 1);
  AutomapSetLevel(1);
  EXPECT_EQ(AutomapCountCells(), 1u);
  AutomapCellsInit();
  // This lookup comes last on purpose. Game 100 is unknown by now, so it takes the next slot, 1,
  // which is where game 101 was kept.
  ClientSetActSeeds(100, 1);
  AutomapSetLevel(1);
  EXPECT_EQ(AutomapCountCells(), 0u);
}

// Saving the same layer twice in one game gives a chain of two blocks, at 400 and 438. The second
// is spoilt on disk with frame 0x7FFF, and choosing the level both reads the sound block and
// writes the cut back to the file.
TEST_F(AutomapFiles, ABrokenSlotFileIsCutAndTheGameGoesOn) {
  AutomapSetLevel(2);
  AutomapAddCell(1, 0, 0, AUTOMAP_TREE_FLOORS, 0);
  AutomapCellsInit();
  AutomapSetLevel(2);
  AutomapAddCell(2, 0, 8, AUTOMAP_TREE_FLOORS, 0);
  AutomapCellsInit();
  std::vector<u8> file = Bytes("Hero.ma0");
  ASSERT_EQ(file.size(), 400u + 38 * 2);
  file[438 + 32] = 0xFF;  // frame 0x??FF past the sheet's 600
  file[438 + 33] = 0x7F;
  ASSERT_TRUE(PlatFileWriteAtomic(SaveFile("Hero.ma0").c_str(), file.data(), file.size()));
  AutomapSetLevel(2);
  EXPECT_EQ(AutomapCountCells(), 1u);
  EXPECT_EQ(At32(Bytes("Hero.ma0"), 400), 0u);
  // Garbage in place of the index starts the history anew.
  AutomapCellsInit();
  // Seven bytes are too few for an index of 24, so a new one is written with this game in slot 0
  // and the old slot files are deleted.
  const std::vector<u8> junk(7, 0x55);
  ASSERT_TRUE(PlatFileWriteAtomic(SaveFile("Hero.map").c_str(), junk.data(), junk.size()));
  AutomapSetLevel(2);
  EXPECT_EQ(AutomapCountCells(), 0u);
  EXPECT_EQ(Bytes("Hero.map"), Index(12, 1, 1000, 0, 0, 0));
  EXPECT_FALSE(PlatFileExists(SaveFile("Hero.ma0").c_str()));
}

// With frame counts of 0 every saved frame would look out of range and the chain would be cut. The
// load therefore reads nothing and leaves the file alone, so the cells can still come back once
// the sheet is known.
TEST_F(AutomapFiles, WithoutTheGeneralSheetTheFileIsLeftWhole) {
  AutomapSetLevel(2);
  AutomapAddCell(1, 0, 0, AUTOMAP_TREE_FLOORS, 0);
  AutomapCellsInit();
  const std::vector<u8> before = Bytes("Hero.ma0");
  AutomapFileSetSheetFrames(AutomapSheetFrames{{0, 0, 0, 0}});
  AutomapSetLevel(2);
  EXPECT_EQ(AutomapCountCells(), 0u);
  EXPECT_EQ(Bytes("Hero.ma0"), before);
}

// The name becomes part of a file name in the save folder, so a parent folder, either kind of
// separator and an empty name must all give an empty result.
TEST_F(AutomapFiles, ANameThatWouldLeaveTheFolderWritesNothing) {
  for (const char* name : {"..", "a\\b", "a/b", ""}) {
    SCOPED_TRACE(name);
    // SetUp handed over a pointer to m_options, so changing the name in place is enough.
    std::strcpy(m_options.name, name);
    EXPECT_TRUE(AutomapOpenFile().empty());
  }
}

}  // namespace
