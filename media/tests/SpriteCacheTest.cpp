// The sprite cache: unit graphics found through their header and direction
// group, substitutes while a group is on its way, the second group fetched
// ahead, eviction under the byte limit and the node count, and files that
// fail their checks drawing nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "Corbel/Src/MemPool.h"
#include "SpriteFixture.h"
#include "Tessel/KBytes.h"
#include "Tessel/KFileInternal.h"
#include "kit/CelWriter.h"
#include "kit/VccWriter.h"
#include "media/VqCMPCel.h"
#include "media/VqCMPSprite.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using spritetest::Bytes;
using spritetest::kDirectionMark;
using spritetest::SpriteRoot;
const bool kLogToStderr = (setenv("VQ_LOG_TO_STDERR", "1", 1), true);

// Player contexts find this file in mode 0 and in mode 3 alike, so the tests can vary the mode
// without another file.
const char kPlayer[] = "DATA\\GLOBAL\\CHARS\\AM\\HD\\AMHDlitnuhth.vcc";

// The unit's name stands twice, as a folder and as the head of the file name: M8 with .vcc gives
// DATA\GLOBAL\MONSTERS\M8\TR\M8TRlitnuhth.vcc.
std::string MonsterPath(const char* unit, const char* extension) {
  return std::string("DATA\\GLOBAL\\MONSTERS\\") + unit + "\\TR\\" + unit + "TRlitnuhth" + extension;
}

std::string ItemPath(const std::string& name) { return "DATA\\GLOBAL\\items\\" + name + ".vc6"; }

// The file direction and frame the context's frame came from.
i32 FileDirection(const CelContext& c) { return c.pFrame ? VqCMPCelGetOffsetX(c.pFrame) - kDirectionMark : -1; }

// The context goes in by reference because the load fills it: the tests read pFrame, nFramesPerDir
// and nDirection from it afterwards.
u32 Load(CelContext& c, u32 async = 1) { return VqCMPLoadCelContext(&c, 0, async); }
// Tells whether the frame is there, without loading it or counting as a use, so a query does not
// shift the order of eviction. The context is a copy, and the caller's own stays as it was.
u32 Query(CelContext c) { return VqCMPLoadCelContext(&c, 1, 0); }

// Polls for about five seconds at most, 500 rounds of 10 ms. The ASSERT leaves this function
// alone, so the calling test goes on after a failure.
void WaitForLoads() {
  for (u32 i = 0; i < 500 && VqCMPCountPendingLoads(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(VqCMPCountPendingLoads(), 0u);
}

TEST(SpriteCache, LocalPlayerOutsideTheFirstGroupShowsASubstituteWhileTheSecondArrives) {
  ASSERT_TRUE(kLogToStderr);
  SpriteRoot root;
  root.Put(kPlayer, spritetest::VccFile(16, 2));
  CelContext first = spritetest::Player(3, 0, 0);  // not the local player: nothing fetched ahead
  ASSERT_EQ(Load(first), 1u);
  EXPECT_EQ(FileDirection(first), 4);
  EXPECT_EQ(first.nFramesPerDir, 2u);
  EXPECT_EQ(VqCMPCountPendingLoads(), 0u);

  KFileHoldWorker(true);  // the second group stays on its way
  struct Case {
    const char* name;
    u8 unitFlags;
    i32 fileDirection;
  };
  // Direction 4 of 64 is step 1 of 16. The first table sends step 1 to step 0, which is direction
  // 0 with file direction 4; the second sends it to step 2, which is direction 8 with file
  // direction 0. Unit flag 4 picks the second table.
  const Case substitutes[] = {
      {"the first table", 8, 4},
      {"the second table", 8 | 4, 0},
  };
  for (const Case& c : substitutes) {
    SCOPED_TRACE(c.name);
    CelContext ctx = spritetest::Player(3, 4, c.unitFlags);  // file direction 8, group 1
    ASSERT_EQ(Load(ctx), 1u);
    EXPECT_EQ(FileDirection(ctx), c.fileDirection);
    EXPECT_EQ(ctx.nDirection, 4u);
    // Still 1 in the second case: a group already on its way is not asked for twice.
    EXPECT_EQ(VqCMPCountPendingLoads(), 1u);
    EXPECT_EQ(VqCMPIsLoadPending(0, 3, 0), 1u);
    EXPECT_EQ(VqCMPIsBlockPending(0, 4, 0), 0u);
  }
  KFileHoldWorker(false);
  WaitForLoads();
  CelContext arrived = spritetest::Player(3, 4, 8);
  ASSERT_EQ(Load(arrived), 1u);
  EXPECT_EQ(FileDirection(arrived), 8);
}

TEST(SpriteCache, ModeZeroLoadsEveryDirectionAloneAndNeverAhead) {
  SpriteRoot root;
  root.Put(kPlayer, spritetest::VccFile(16, 2));
  u32 used = VqCMPGetSpriteCacheUsed();
  // Steps of 4 through 64 directions hit each of the 16 file directions once. The first round has
  // to add a record for each, and the second must find them again.
  for (u32 round = 0; round < 2; ++round)
    for (u32 d = 0; d < 64; d += 4) {
      SCOPED_TRACE(d);
      CelContext ctx = spritetest::Player(0, d, 8);
      ASSERT_EQ(Load(ctx), 1u);
      EXPECT_EQ(FileDirection(ctx), static_cast<i32>(VqCMPMapDirection(d, 16)));
      EXPECT_EQ(ctx.nDirection, d);
      EXPECT_EQ(VqCMPCountPendingLoads(), 0u);
      // A record of its own the first time round, the same one the second.
      const u32 now = VqCMPGetSpriteCacheUsed();
      if (round == 0) {
        EXPECT_GT(now, used);
      } else {
        EXPECT_EQ(now, used);
      }
      used = now;
    }
}

TEST(SpriteCache, MonstersOfEightDirectionsFetchTheirSecondGroupAhead) {
  SpriteRoot root;
  root.Put(MonsterPath("M8", ".vcc"), spritetest::VccFile(8, 3));
  CelContext ctx = spritetest::Monster("M8", 5, 3, 8);  // file direction 0, group 0 of 4
  // Direction 8 is file direction 0, in the first group. The load hands the context back with
  // direction 0, which maps to file direction 4, the start of the second group, so a caller who
  // needs the direction asked for must keep it.
  ASSERT_EQ(Load(ctx), 1u);
  EXPECT_EQ(FileDirection(ctx), 0);
  EXPECT_EQ(ctx.nDirection, 0u);  // turned to the second group's first direction
  WaitForLoads();
  CelContext second = spritetest::Monster("M8", 5, 3, 0);  // file direction 4, group 1
  // The query comes first to show that the group is already there; a load alone would fetch it and
  // hide that nothing had been fetched ahead.
  EXPECT_EQ(Query(second), 1u);
  ASSERT_EQ(Load(second), 1u);
  EXPECT_EQ(FileDirection(second), 4);
}

TEST(SpriteCache, TheLimitEvictsTheLeastRecentlyUsed) {
  SpriteRoot root(8388608);
  const Bytes big = spritetest::CelFile(1, 20, 250, 250);
  // A record is charged 184 bytes on top of its frame data.
  const u32 charge = 184 + spritetest::CelFrameBytes(big);
  // Rounded down, so one item more passes the limit. Items 0, 1 and 2 are told apart below, hence
  // at least 3.
  const u32 fit = 8388608 / charge;
  ASSERT_GE(fit, 3u);
  std::vector<std::string> names;
  for (u32 i = 0; i < fit + 2; ++i) {
    names.push_back("big" + std::to_string(i));
    root.Put(ItemPath(names.back()), big);
  }
  auto item = [&](u32 i) { return spritetest::Item(names[i].c_str(), i, 0); };
  for (u32 i = 0; i < fit; ++i) {
    CelContext c = item(i);
    ASSERT_EQ(Load(c), 1u);
  }
  EXPECT_EQ(VqCMPGetSpriteCacheUsed(), fit * charge);
  // After this use the oldest is item 0, then item 2. So item fit pushes out 0, and item fit + 1
  // pushes out 2 and not 1. The queries in between do not save item 2.
  CelContext again = item(1);
  ASSERT_EQ(Load(again), 1u);  // item 1 is now used after item 2
  CelContext next = item(fit);
  ASSERT_EQ(Load(next), 1u);
  EXPECT_EQ(Query(item(0)), 0u);
  EXPECT_EQ(Query(item(1)), 1u);
  EXPECT_EQ(Query(item(2)), 1u);
  CelContext last = item(fit + 1);
  ASSERT_EQ(Load(last), 1u);
  EXPECT_EQ(Query(item(1)), 1u);
  EXPECT_EQ(Query(item(2)), 0u);
  EXPECT_LE(VqCMPGetSpriteCacheUsed(), VqCMPGetSpriteCacheLimit());
}

// A graphic found again is found without its name's search, until its record
// goes: then it loads anew rather than handing out what was freed.
TEST(SpriteCache, FramesFoundAgainFollowTheirRecordOut) {
  const Bytes big = spritetest::CelFile(1, 4, 250, 250);
  // Room for exactly two big items, so once both are in, the older monster record has to go.
  SpriteRoot root(2 * (184 + spritetest::CelFrameBytes(big)));
  root.Put(MonsterPath("M1", ".vcc"), spritetest::VccFile(16, 2));
  CelContext first = spritetest::Monster("M1", 5, 3, 8);
  ASSERT_EQ(Load(first), 1u);
  CelContext again = spritetest::Monster("M1", 5, 3, 8);
  ASSERT_EQ(Load(again), 1u);
  // The same address shows that the second load found the record and did not decode the file anew.
  EXPECT_EQ(again.pFrame, first.pFrame);
  EXPECT_EQ(again.nFramesPerDir, 2u);
  EXPECT_EQ(again.dwCelFlags & 1, 1u);  // set as the name sets it
  for (const char* name : {"b0", "b1"}) {
    root.Put(ItemPath(name), big);
    CelContext item = spritetest::Item(name, 1, 0);
    ASSERT_EQ(Load(item), 1u);
  }
  EXPECT_EQ(Query(spritetest::Monster("M1", 5, 3, 8)), 0u);  // evicted
  CelContext back = spritetest::Monster("M1", 5, 3, 8);
  ASSERT_EQ(Load(back), 1u);
  // Checked by its content, since the address of a new frame may happen to equal the freed one.
  EXPECT_EQ(FileDirection(back), 0);
  EXPECT_EQ(VqCMPCelGetWidth(back.pFrame), 4u);
}

// A first group found again while its second is there is remembered; once the
// second group has gone, a use of the first fetches it ahead again.
TEST(SpriteCache, AFirstGroupFoundAgainFetchesItsSecondAgainOnceItWent) {
  const Bytes file = spritetest::VccFile(8, 2);
  const Bytes item = spritetest::CelFile(1, 1, 16, 16);
  u32 groups = 0;  // what the two groups charge
  {
    // A first run in a root of its own measures both groups, because the limit of the second root
    // is derived from their size.
    SpriteRoot root;
    root.Put(MonsterPath("M8", ".vcc"), file);
    CelContext c = spritetest::Monster("M8", 5, 3, 8);
    ASSERT_EQ(Load(c), 1u);
    WaitForLoads();
    groups = VqCMPGetSpriteCacheUsed();
  }
  // One byte less than both groups and the item together, so loading the item forces a group out.
  SpriteRoot root(groups + 184 + spritetest::CelFrameBytes(item) - 1);  // the item leaves room for one group
  root.Put(MonsterPath("M8", ".vcc"), file);
  root.Put(ItemPath("i0"), item);
  auto first = [] { return spritetest::Monster("M8", 5, 3, 8); };  // file direction 0
  CelContext c = first();
  ASSERT_EQ(Load(c), 1u);
  WaitForLoads();
  ASSERT_EQ(VqCMPGetSpriteCacheUsed(), groups);  // both groups
  // Makes the uses that follow later than the second group's request, so that group is the older
  // one when the item needs room.
  SpriteRoot::Advance(1);
  for (u32 use = 0; use < 3; ++use) {  // found, then remembered
    SCOPED_TRACE(use);
    CelContext again = first();
    ASSERT_EQ(Load(again), 1u);
    EXPECT_EQ(again.pFrame, c.pFrame);
    EXPECT_EQ(again.nDirection, 0u);  // turned to the second group's first direction, as the first use
  }
  CelContext i0 = spritetest::Item("i0", 1, 0);
  ASSERT_EQ(Load(i0), 1u);  // evicts the second group, requested longest ago
  ASSERT_LT(VqCMPGetSpriteCacheUsed(), groups);
  ASSERT_EQ(Query(first()), 1u);
  // A fetch ahead evicts nothing used within the last 15 seconds. Without this step the item would
  // be too fresh to make room for the second group.
  SpriteRoot::Advance(15000);
  CelContext back = first();
  ASSERT_EQ(Load(back), 1u);
  EXPECT_EQ(FileDirection(back), 0);
  WaitForLoads();
  CelContext second = spritetest::Monster("M8", 5, 3, 0);
  ASSERT_EQ(Load(second), 1u);
  EXPECT_EQ(FileDirection(second), 4);  // its own, not a substitute: the use of the first fetched it
  EXPECT_EQ(Query(spritetest::Item("i0", 1, 0)), 0u);
}

TEST(SpriteCache, BackgroundRequestsEvictNothingUsedWithinFifteenSeconds) {
  const Bytes small = spritetest::CelFile(1, 1, 16, 16);
  const u32 charge = 184 + spritetest::CelFrameBytes(small);
  // The 100 bytes left over are less than the 184 a record costs before its frames, so a fourth
  // record needs an eviction.
  SpriteRoot root(3 * charge + 100);  // three items leave no room for a record
  root.Put(MonsterPath("M8", ".vcc"), spritetest::VccFile(8, 2));
  const char* names[] = {"s0", "s1", "s2"};
  for (u32 i = 0; i < 3; ++i) {
    root.Put(ItemPath(names[i]), small);
    CelContext c = spritetest::Item(names[i], i, 0);
    ASSERT_EQ(Load(c), 1u);
  }
  const u32 used = VqCMPGetSpriteCacheUsed();
  ASSERT_EQ(used, 3 * charge);
  CelContext monster = spritetest::Monster("M8", 5, 3, 8);
  // One millisecond short of the limit: the request is refused with 0 and nothing changes. The
  // further millisecond below makes the items 15000 old, and then the first of them gives way.
  SpriteRoot::Advance(14999);
  EXPECT_EQ(VqCMPRequestCelContext(&monster), 0u);
  EXPECT_EQ(VqCMPGetSpriteCacheUsed(), used);
  for (u32 i = 0; i < 3; ++i) EXPECT_EQ(Query(spritetest::Item(names[i], i, 0)), 1u) << i;
  SpriteRoot::Advance(1);
  EXPECT_EQ(VqCMPRequestCelContext(&monster), 1u);
  EXPECT_EQ(Query(spritetest::Item(names[0], 0, 0)), 0u);
  // Lets the accepted load end before root goes out of scope.
  WaitForLoads();
}

TEST(SpriteCache, TheNodeAfterTheLastEvictsOneBelowTheLimit) {
  SpriteRoot root;
  const Bytes tiny = spritetest::CelFile(32, 1, 1, 1);
  // Each direction of these files takes a record of its own, so 160 files of 32 directions make
  // 5120 records, the full node count. One file more is written for the load that goes over.
  const u32 files = 5120 / 32;
  std::vector<std::string> names;
  for (u32 f = 0; f <= files; ++f) {
    names.push_back("t" + std::to_string(f));
    root.Put(ItemPath(names.back()), tiny);
  }
  for (u32 f = 0; f < files; ++f)
    for (u32 d = 0; d < 32; ++d) {
      CelContext c = spritetest::Item(names[f].c_str(), f, d);
      ASSERT_EQ(Load(c), 1u) << f << " " << d;
      ASSERT_EQ(FileDirection(c), static_cast<i32>(d));
    }
  const u32 used = VqCMPGetSpriteCacheUsed();
  // Shows that there are bytes to spare for another record, so the eviction below comes from the
  // node count and not from the limit.
  EXPECT_LT(used + 184 + 64, VqCMPGetSpriteCacheLimit());
  EXPECT_EQ(Query(spritetest::Item(names[0].c_str(), 0, 0)), 1u);
  CelContext extra = spritetest::Item(names[files].c_str(), files, 0);
  // The oldest record goes, direction 0 of the first file, while its direction 1 stays. The files
  // are alike, so the newcomer costs what the evicted record freed and the total does not move.
  ASSERT_EQ(Load(extra), 1u);
  EXPECT_EQ(Query(spritetest::Item(names[0].c_str(), 0, 0)), 0u);
  EXPECT_EQ(Query(spritetest::Item(names[0].c_str(), 0, 1)), 1u);
  EXPECT_EQ(VqCMPGetSpriteCacheUsed(), used);
}

TEST(SpriteCache, FallbackTables) {
  struct Case {
    u32 n, g, second;
    std::vector<u32> substitutes;  // for a = 0 .. n - 1
  };
  // Directions go in pairs. For 8 in groups of 4 the first table gives a | 1 and the second that
  // plus 2, modulo 8: a = 6 gives 7, then 9 - 8 = 1. For 16 in groups of 8 the even one of the
  // pair is the base: a = 14 gives 14, then 16 - 16 = 0. The other shapes listed have no table and
  // give 0 throughout.
  const Case cases[] = {
      {8, 4, 0, {1, 1, 3, 3, 5, 5, 7, 7}},
      {8, 4, 1, {3, 3, 5, 5, 7, 7, 1, 1}},
      {16, 8, 0, {0, 0, 2, 2, 4, 4, 6, 6, 8, 8, 10, 10, 12, 12, 14, 14}},
      {16, 8, 1, {2, 2, 4, 4, 6, 6, 8, 8, 10, 10, 12, 12, 14, 14, 0, 0}},
      {16, 4, 0, std::vector<u32>(16, 0)},
      {8, 8, 1, std::vector<u32>(8, 0)},
      {32, 8, 0, std::vector<u32>(32, 0)},
  };
  for (const Case& c : cases)
    for (u32 a = 0; a < c.n; ++a)
      EXPECT_EQ(VqCMPDirectionFallback(a, c.n, c.g, c.second), c.substitutes[a])
          << c.n << " directions, groups of " << c.g << ", table " << c.second << ", a " << a;
}

TEST(SpriteCache, ObjectsAndItemsFindTheirFrames) {
  SpriteRoot root;
  root.Put("DATA\\GLOBAL\\OBJECTS\\OB\\TR\\OBTRlitnuhth.vcc", spritetest::VccFile(4, 3));
  root.Put(ItemPath("axe"), spritetest::CelFile(8, 1));
  struct Case {
    const char* name;
    CelContext ctx;
    u32 frame;
    u32 result;
    i32 fileDirection;
  };
  // Made from a monster context by changing its unit type. Its direction of 37 has no effect, as
  // the object is drawn from file direction 0.
  CelContext object = spritetest::Monster("OB", 1, 0, 37);
  object.tUnitInfo.eUnitType = 2;
  // The object has 3 frames and the item 8 directions, so frame 3 and direction 8 are the first
  // values past the end. A refused load leaves no frame, which FileDirection reports as -1.
  const Case cases[] = {
      {"an object shows file direction 0", object, 2, 1, 0},
      {"an object frame past its count", object, 3, 0, -1},
      {"an item's direction is its file direction", spritetest::Item("axe", 4, 5), 0, 1, 5},
      {"an item direction past the file's", spritetest::Item("axe", 4, 8), 0, 0, -1},
      {"an item in mode 1 has no graphic", spritetest::Item("axe", 4, 2, 1), 0, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CelContext ctx = c.ctx;
    ctx.nFrame = c.frame;
    EXPECT_EQ(Load(ctx), c.result);
    EXPECT_EQ(FileDirection(ctx), c.fileDirection);
    if (c.result) {
      // The fixture's frames carry their own number as vertical offset, so this tells which frame
      // was found.
      EXPECT_EQ(VqCMPCelGetOffsetY(ctx.pFrame), static_cast<i32>(c.frame));
    }
  }
}

TEST(SpriteCache, PendingLoadsAreCountedAndCancelled) {
  SpriteRoot root;
  root.Put(MonsterPath("M8", ".vcc"), spritetest::VccFile(8, 2));
  root.Put(MonsterPath("M6", ".vcc"), spritetest::VccFile(16, 2));
  KFileHoldWorker(true);
  CelContext m = spritetest::Monster("M8", 7, 3, 0);  // group 1: the first group is asked for
  EXPECT_EQ(VqCMPRequestCelContext(&m), 1u);
  // Turned from direction 0 to 8, which lies in the first group, so the query below asks about the
  // group that is on its way.
  EXPECT_EQ(m.nDirection, 8u);
  EXPECT_EQ(VqCMPCountPendingLoads(), 1u);
  // The last number is the class passed to Monster, so 7 has a load and 8 has none.
  EXPECT_EQ(VqCMPIsLoadPending(1, 3, 7), 1u);
  EXPECT_EQ(VqCMPIsLoadPending(1, 3, 8), 0u);
  EXPECT_EQ(Query(m), 0u);
  // A monster of single-direction groups is never loaded in the background.
  CelContext single = spritetest::Monster("M6", 9, 3, 0);
  EXPECT_EQ(VqCMPRequestCelContext(&single), 0u);
  // The held reader's cycles run here once another thread has taken the load
  // from its record: a cancelled read is over when a cycle has seen it.
  std::atomic<bool> done{false};
  // The cancel waits until the reader has seen it, and the reader is held, so doing both on one
  // thread would not end. This thread waits for the count to reach 0, then drives the reader with
  // KFileWorkerStep until done is set.
  std::thread cancel([&] {
    VqCMPCancelPendingLoads();
    done = true;
  });
  while (VqCMPCountPendingLoads()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  while (!done) {
    KFileWorkerStep();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  cancel.join();
  EXPECT_EQ(VqCMPCountPendingLoads(), 0u);
  KFileHoldWorker(false);
  CelContext after = m;
  EXPECT_EQ(Load(after), 0u);  // its record stays, without its load
}

// Files that fail a check: the graphic draws nothing, one log line names it
// and says why, and later draws stay quiet.
TEST(SpriteCache, BrokenFilesDrawNothing) {
  vqdata::CelSource mon16, flip;
  std::string why;
  ASSERT_TRUE(vqdata::ParseCelSource(vqtest::ReadText(vqtest::SourceDir() + "/data/gfx/cel/mon16.txt"), &mon16, &why));
  ASSERT_TRUE(vqdata::ParseCelSource(vqtest::ReadText(vqtest::SourceDir() + "/data/gfx/cel/flip.txt"), &flip, &why));
  // The bytes are taken by value and edited in place, so a case gets a spoiled copy of its own.
  auto broken = [](Bytes b, const char* how) {
    EXPECT_TRUE(vqdata::BreakCel(how, &b)) << how;
    return b;
  };
  auto vcc = [&](const char* how) {
    Bytes file;
    u32 reduced = 0;
    EXPECT_TRUE(vqdata::BuildVccFromCel(mon16, vqdata::VccOptions{}, how, &file, &reduced, &why)) << why;
    return file;
  };
  Bytes longTable = spritetest::CelFile(8, 2);
  // Offset 20 holds the frames per direction. Claiming 400 of them in a file built with 2 makes
  // the frame table longer than the data.
  KStore32(longTable.data() + 20, 400);
  Bytes manyFrames = spritetest::CelFile(8, 2);
  KStore32(manyFrames.data() + 20, 2048);  // 8 x 2048 = 16384
  Bytes longFrame = spritetest::CelFile(2, 1);
  KStore32(longFrame.data() + KLoad32(longFrame.data() + 24) + 28, 1000000);  // direction 0's frame runs into 1
  struct Case {
    const char* name;
    const char* unit;
    u32 classId;  // 242: a cel file
    Bytes file;   // empty: no file
    u32 direction;
    const char* log;
  };
  // Class 242 makes the unit load a .vc6 cel file, class 5 a .vcc animation. The expected log text
  // tells the checks apart, so a file has to fail at the intended check and not merely fail.
  const Case cases[] = {
      {"a cel of 33 directions", "C1", 242, broken(spritetest::CelFile(8, 2), "dirs33"), 0, "direction count"},
      {"direction offsets that fall", "C2", 242, broken(spritetest::CelFile(8, 2), "order"), 0, "do not rise"},
      {"a frame table past the end", "C3", 242, longTable, 0, "frame table passes the end"},
      {"directions x frames of 16384", "C8", 242, manyFrames, 0, "reach 16384"},
      {"a frame longer than its group", "CA", 242, longFrame, 24, "data past the end"},
      {"flipped frames", "C4", 242, vqdata::BuildCel(flip), 0, "flipped"},
      {"a frame wider than 256", "C5", 242, spritetest::CelFile(1, 1, 300, 2), 0, "above 256"},
      {"runs one row end short", "C6", 242, broken(spritetest::CelFile(1, 1), "rowends"), 0, "row ends short"},
      {"no file", "C7", 242, {}, 0, "does not open"},
      {"an animation box past 120000 pixels", "V1", 5, vcc("box"), 8, "Sprite Decompression Error -- File:"},
      {"an animation cut in its pixel codes", "V2", 5, vcc("cut"), 60, "Sprite Decompression Error -- File:"},
      {"an animation that is not one", "V3", 5, Bytes(64, 0x55), 0, "not a readable animation"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpriteRoot root;
    const std::string path = MonsterPath(c.unit, c.classId == 242 ? ".vc6" : ".vcc");
    if (!c.file.empty()) root.Put(path, c.file);
    CelContext ctx = spritetest::Monster(c.unit, c.classId, 3, c.direction);
    testing::internal::CaptureStderr();
    // Loaded without the background, so the log line is there when the capture ends.
    EXPECT_EQ(Load(ctx, 0), 0u);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_THAT(log, HasSubstr(c.log));
    EXPECT_THAT(log, HasSubstr(path));
    testing::internal::CaptureStderr();
    // A new context for the same file: the failure is remembered with the graphic and not with the
    // context, which keeps the second load quiet.
    CelContext again = spritetest::Monster(c.unit, c.classId, 3, c.direction);
    EXPECT_EQ(Load(again, 0), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
  SpriteRoot root;
  // The accepted side of the direction limit: 32 directions load where 33 were refused, asked for
  // with 63, the last of the 64 directions.
  root.Put(MonsterPath("C9", ".vc6"), spritetest::CelFile(32, 1));
  CelContext widest = spritetest::Monster("C9", 242, 3, 63);
  EXPECT_EQ(Load(widest), 1u);
  EXPECT_EQ(FileDirection(widest), static_cast<i32>(VqCMPMapDirection(63, 32)));
}

TEST(SpriteCache, APlayerOfThirtyTwoDirectionsIsNotFetchedAhead) {
  SpriteRoot root;
  root.Put(kPlayer, spritetest::VccFile(32, 1));
  testing::internal::CaptureStderr();
  // Flag 8 marks the local player, whose second group is otherwise fetched ahead. With 32
  // directions a log line takes the place of that fetch, and the capture spans two loads to show
  // that the line is not repeated.
  CelContext ctx = spritetest::Player(3, 0, 8);
  EXPECT_EQ(Load(ctx), 1u);
  CelContext again = spritetest::Player(3, 0, 8);
  EXPECT_EQ(Load(again), 1u);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_THAT(log, HasSubstr("AMHDlitnuhth: its second group is group 2 of 8 directions"));
  EXPECT_EQ(log.find("second group"), log.rfind("second group"));  // once
  EXPECT_EQ(VqCMPCountPendingLoads(), 0u);
}

}  // namespace
