// The codec's LRU cache and its two hashes.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "Corbel/Src/AsyncData.h"
#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/MemPool.h"
#include "Platform/PlatPath.h"
#include "Tessel/KFile.h"
#include "VqTest.h"
#include "media/FastCmp.h"
#include "media/GfxHash.h"
#include "media/LRUCache.h"
#include "media/VqCMPCel.h"

namespace {

// Shared by the LRU tests that install RecordDrop. It outlives a single test, so each of them
// clears it before its cache is initialised; otherwise owners from an earlier flush would be
// counted.
std::vector<void*> gDropped;
void RecordDrop(LRUCacheEntry* e) { gDropped.push_back(e->owner); }

// Turns a number into a pointer that is only compared, never followed. Owner(0) would be null, and
// an entry with a null owner is released without the callback, so callers use numbers from 1.
void* Owner(u32 n) { return reinterpret_cast<void*>(static_cast<uintptr_t>(n)); }

// Returning 1 keeps LRUCacheForEach walking; a 0 would end the walk after this entry.
u32 CollectSizes(LRUCacheEntry* e, void* arg) {
  static_cast<std::vector<u32>*>(arg)->push_back(e->size);
  return 1;
}

// The walk runs from least to most recently used, so comparing the returned vector checks which
// blocks survived and their order at once.
std::vector<u32> Sizes(LRUCache* c) {
  std::vector<u32> s;
  LRUCacheForEach(c, CollectSizes, &s);
  return s;
}

TEST(LruCache, DropsOnlyWhatMakesRoom) {
  struct Case {
    const char* name;
    u32 limit, slots;
    std::vector<u32> sizes;  // allocated in this order
    i32 touch;               // index touched before the last allocation, -1 none
    u32 last;
    std::vector<u32> after;  // sizes from least to most recently used
  };
  // In the first row 40 + 30 + 20 = 90 bytes are held and 50 more would make 140. Dropping 40
  // leaves 50 + 50 = 100, and a total equal to the limit is accepted. In the third row the touch
  // changes the order to 30, 20, 40: dropping 30 still gives 60 + 50 = 110, so 20 goes too and 40
  // + 50 = 90 remains.
  const Case cases[] = {
      {"50 fits exactly after dropping 40", 100, 8, {40, 30, 20}, -1, 50, {30, 20, 50}},
      {"slots full drops the oldest even with bytes left", 1000, 3, {10, 20, 30}, -1, 5, {20, 30, 5}},
      {"touched oldest survives, the next two go", 100, 8, {40, 30, 20}, 0, 50, {40, 50}},
      {"one block fills nearly all", 100, 8, {40, 30, 20}, -1, 99, {99}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LRUCache cache;
    gDropped.clear();
    LRUCacheInit(&cache, nullptr, c.limit, RecordDrop, c.slots);
    std::vector<LRUCacheEntry*> e;
    // Owners start at 1 so that each of these blocks reports its drop.
    for (u32 i = 0; i < c.sizes.size(); ++i) e.push_back(LRUCacheAlloc(&cache, c.sizes[i], Owner(i + 1)));
    if (c.touch >= 0) LRUCacheTouch(&cache, e[c.touch]);
    LRUCacheAlloc(&cache, c.last, nullptr);
    EXPECT_EQ(Sizes(&cache), c.after);
    u32 total = 0;
    for (u32 s : c.after) total += s;
    EXPECT_EQ(cache.bytesUsed, total);
    EXPECT_EQ(cache.entriesUsed, c.after.size());
    // Everything allocated, including the last block, minus what is left gives the number of
    // drops: 3 + 1 - 3 = 1 in the first row, 3 + 1 - 1 = 3 in the last.
    EXPECT_EQ(gDropped.size(), c.sizes.size() + 1 - c.after.size());
    LRUCacheFlush(&cache);
  }
}

TEST(LruCache, ReleaseCallbackAndCounters) {
  LRUCache cache;
  gDropped.clear();
  LRUCacheInit(&cache, nullptr, 100, RecordDrop, 4);
  // Releasing null is allowed, whereas LRUCacheTouch on null ends the program (see
  // FatalArguments).
  LRUCacheRelease(&cache, nullptr);  // empty: nothing
  EXPECT_EQ(cache.entriesUsed, 0u);
  LRUCacheEntry* a = LRUCacheAlloc(&cache, 10, nullptr);
  LRUCacheEntry* b = LRUCacheAlloc(&cache, 20, Owner(7));
  std::memset(a->data, 1, 10);
  LRUCacheTouch(&cache, a);
  EXPECT_EQ(cache.allocations, 2u);
  // An allocation counts as an access too: two allocations and one touch make 3.
  EXPECT_EQ(cache.accesses, 3u);
  LRUCacheRelease(&cache, a);  // owner 0: no callback
  EXPECT_TRUE(gDropped.empty());
  // The entry itself can still be read after its release, because slots go back to the cache's
  // free list; only its data pointer is cleared.
  EXPECT_EQ(a->data, nullptr);
  LRUCacheRelease(&cache, b);
  EXPECT_EQ(gDropped, std::vector<void*>{Owner(7)});
  EXPECT_EQ(cache.bytesUsed, 0u);
  // Every slot is back on the free list: four fit again without a drop.
  for (u32 i = 0; i < 4; ++i) LRUCacheAlloc(&cache, 10, nullptr);
  // 40 of 100 bytes are in use, so only the slot count could force a drop here. A slot lost by the
  // releases above would leave this below 4.
  EXPECT_EQ(cache.entriesUsed, 4u);
  LRUCacheFlush(&cache);
  EXPECT_EQ(cache.entries, nullptr);
}

// Counts the call first, then compares: the first call gives 1 < 2 and continues, the second gives
// 2 < 2, which is 0 and stops. With three entries in the cache, a count of 2 proves the walk ended
// early.
u32 StopAtSecond(LRUCacheEntry*, void* arg) { return ++*static_cast<u32*>(arg) < 2; }

TEST(LruCache, ForEachStopsAtZero) {
  LRUCache cache;
  LRUCacheInit(&cache, nullptr, 100, nullptr, 4);
  for (u32 i = 0; i < 3; ++i) LRUCacheAlloc(&cache, 5, nullptr);
  u32 calls = 0;
  LRUCacheForEach(&cache, StopAtSecond, &calls);
  EXPECT_EQ(calls, 2u);
  LRUCacheFlush(&cache);
}

// Packs up to four characters with the first in the lowest byte and pads with spaces, so "am"
// becomes 0x20206D61. Longer text is cut after four characters.
u32 Token(const char* t) {
  u32 v = 0x20202020;
  // The padding byte is masked out before the character is put in; merely OR-ing onto 0x20 would
  // turn 'A' (0x41) into 'a' (0x61). The cast through u8 stops a negative char from spreading into
  // the higher bytes.
  for (u32 i = 0; t[i] && i < 4; ++i) v = (v & ~(0xFFu << (8 * i))) | static_cast<u32>(static_cast<u8>(t[i])) << (8 * i);
  return v;
}

SpriteHeader Header(u32 state, u32 directions) {
  SpriteHeader h{};
  h.state = state;
  h.directions = directions;
  return h;
}

// Gives every context the same five tokens, a null file name and class number 0, so two contexts
// differ only in the arguments or in what a test changes afterwards.
CelContext Unit(u32 type, u32 mode, u32 direction) {
  CelContext c{};
  c.tUnitInfo.eUnitType = type;
  c.tUnitInfo.nMode = mode;
  c.tUnitInfo.dwUnitToken = Token("am");
  c.tUnitInfo.dwComponentToken = Token("hd");
  c.tUnitInfo.dwStyleToken = Token("lit");
  c.tUnitInfo.dwModeToken = Token("nu");
  c.tUnitInfo.dwWClassToken = Token("hth");
  c.nDirection = direction;
  return c;
}

TEST(GfxHash, DirectionGroups) {
  struct Case {
    const char* name;
    u32 type, mode, flags, unitFlags, state, directions;
    u32 direction;
    // Group times size is the first file direction the group holds: file direction 8 is in group 1
    // when groups hold 8, and is group 8 itself when each direction stands alone.
    u32 group, size;
  };
  // 16 directions: game direction 8 lies in sector 2, file direction 0; 4 in sector 1, file 8.
  const Case cases[] = {
      {"player mode 3 file dir 0", 0, 3, 0, 0, 0, 16, 8, 0, 8},
      {"player mode 3 file dir 8", 0, 3, 0, 0, 0, 16, 4, 1, 8},
      {"player mode 17 single", 0, 17, 0, 0, 0, 16, 4, 8, 1},
      {"player mode 0 single", 0, 0, 0, 0, 0, 16, 4, 8, 1},
      {"player no-group flag", 0, 3, 2, 0, 0, 16, 4, 8, 1},
      {"player failed file", 0, 3, 0, 0, 1, 16, 4, 0, 8},
      {"monster 8 dirs keeps four", 1, 3, 0, 0, 0, 8, 63, 1, 4},
      {"monster 16 dirs keeps one", 1, 3, 0, 0, 0, 16, 4, 8, 1},
      {"monster failed", 1, 3, 0, 0, 1, 8, 20, 0, 0},
      {"missile file direction", 3, 0, 0, 0, 0, 16, 4, 8, 1},
      {"missile failed", 3, 0, 0, 0, 1, 16, 4, 0, 1},
      {"item keeps game direction", 4, 0, 0, 0, 0, 16, 37, 37, 1},
      {"overlay with bit 1", 6, 0, 0, 2, 0, 16, 4, 8, 1},
      {"overlay without bit", 6, 0, 0, 0, 0, 16, 4, 0, 1},
      {"object", 2, 0, 0, 0, 0, 16, 4, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CelContext ctx = Unit(c.type, c.mode, c.direction);
    // Two separate flag words are tested: value 2 here takes a player out of the eight-direction
    // grouping, while value 2 in bUnitFlags makes an overlay depend on its direction.
    ctx.dwCelFlags = c.flags;
    ctx.tUnitInfo.bUnitFlags = static_cast<u8>(c.unitFlags);
    SpriteHeader h = Header(c.state, c.directions);
    // No row expects 99, so a path that forgets to write the size fails.
    u32 size = 99;
    EXPECT_EQ(GfxHashDirectionGroup(&ctx, &h, &size), c.group);
    EXPECT_EQ(size, c.size);
  }
}

TEST(GfxHash, FindInsertRemove) {
  static GfxHash table;
  GfxHashInit(&table);
  SpriteHeader h = Header(0, 16);
  // Zeroed records have no load and no frame index, so removing their entries leaves nothing else
  // to free.
  SpriteRecord r1{}, r2{}, r3{};
  u32 group, size;

  // Objects: direction is not part of the key.
  CelContext obj = Unit(2, 0, 3);
  GfxHashEntry* e1 = GfxHashInsert(nullptr, &table, &r1, &obj, &h);
  CelContext obj2 = Unit(2, 0, 40);
  // An object has group 0 whatever its direction, so direction 40 finds the entry inserted with
  // direction 3.
  EXPECT_EQ(GfxHashFind(&table, &obj2, &group, &size, &h), e1);

  // Items: direction is; the class number too.
  CelContext item = Unit(4, 0, 5);
  item.tUnitInfo.pszFileName = "invaxe";
  item.tUnitInfo.nClassId = 9;
  GfxHashEntry* e2 = GfxHashInsert(nullptr, &table, &r2, &item, &h);
  CelContext item6 = item;
  item6.nDirection = 6;
  EXPECT_EQ(GfxHashFind(&table, &item6, &group, &size, &h), nullptr);
  // The group is written even when the lookup misses. For an item it is the plain game direction.
  EXPECT_EQ(group, 6u);
  CelContext otherClass = item;
  otherClass.tUnitInfo.nClassId = 10;
  EXPECT_EQ(GfxHashFind(&table, &otherClass, &group, &size, &h), nullptr);
  EXPECT_EQ(GfxHashFind(&table, &item, &group, &size, &h), e2);

  // Equal token sums share a bucket and are told apart by the compare.
  CelContext swapped = obj;
  // Swapping two tokens changes the key but not their sum, which forces a collision in the bucket.
  std::swap(swapped.tUnitInfo.dwUnitToken, swapped.tUnitInfo.dwComponentToken);
  EXPECT_EQ(GfxHashFind(&table, &swapped, &group, &size, &h), nullptr);
  GfxHashEntry* e3 = GfxHashInsert(nullptr, &table, &r3, &swapped, &h);
  EXPECT_EQ(e3->bucket, e1->bucket);
  EXPECT_EQ(table.heads[e1->bucket], e3);  // newest at the head
  EXPECT_EQ(GfxHashFind(&table, &obj, &group, &size, &h), e1);
  EXPECT_EQ(GfxHashFind(&table, &swapped, &group, &size, &h), e3);

  // Removes the head of a chain of two, so the head must move on to e1. This has to come before e1
  // is removed, since the next check reads e1's bucket.
  GfxHashRemove(nullptr, &table, e3);
  EXPECT_EQ(table.heads[e1->bucket], e1);
  EXPECT_EQ(GfxHashFind(&table, &swapped, &group, &size, &h), nullptr);
  GfxHashRemove(nullptr, &table, e1);
  GfxHashRemove(nullptr, &table, e2);
  EXPECT_EQ(GfxHashFind(&table, &obj, &group, &size, &h), nullptr);
}

std::vector<CelFrameSlot*> gSlotsReleased;

// Removing an entry whose record holds a loaded group hands every frame slot
// still attached to the renderers' callback, in frame order, and frees the
// frame index and the load.
TEST(GfxHash, RemoveReleasesTheLoadedGroupsSlots) {
  vqtest::TempRoot root;
  FileSystemStart(1, 0);
  KFileSetBasePath((PlatHostToGamePath(root.Path()) + "\\").c_str());
  AsyncDataStart(0);
  // Two directions of three frames, with extra blocks of 0xFF bytes: a walk
  // that stepped wrongly would read a length of 0xFFFFFFFF and stop early.
  CelFile* built = VqCMPCelBuiltCreate(2, 3, 0);
  for (u32 i = 0; i < 6; ++i) {
    // Widths grow from 5 to 40 and only odd frames carry extra bytes (9, 27, 45), so no fixed step
    // from frame to frame could work.
    std::vector<u8> px(5 + i * 7, static_cast<u8>(1 + i)), extra(i % 2 ? 9 * i : 0, 0xFF);
    u32 length = 0;
    u8* runs = FastCmpEncodeFrame(px.data(), 5 + i * 7, 1, 0, &length);
    built->frames[i] = VqCMPCelFrameAlloc(0, 5 + i * 7, 1, 0, 0, runs, length, extra.data(), static_cast<u32>(extra.size()));
    MEM_FREE(runs);
  }
  u8* flat = nullptr;
  u32 size = 0;
  VqCMPCelFlatten(built, &flat, &size);
  VqCMPCelFileFree(built);
  // 24 + 4 * 6 = 48: four bytes for each of the six frames come before the first frame, and the
  // load below starts at this offset.
  const u32 frames = 24 + 4 * 6;  // the group's frames follow the table
  std::ofstream(root / "group.vc6", std::ios::binary).write(reinterpret_cast<const char*>(flat), size);
  VqCMPCelBufferFree(flat);

  struct Case {
    const char* name;
    u32 groupSize;
    // Counted through the whole group at three frames per direction: 5 is the last frame of the
    // second direction.
    std::vector<u32> attached;  // frames of the group with a slot
  };
  const Case cases[] = {
      {"both directions", 2, {0, 2, 5}},
      {"the first direction alone", 1, {1, 2}},
      {"no slot attached", 2, {}},
  };
  VqCMPSetFrameSlotCallback([](CelFrameSlot* s) { gSlotsReleased.push_back(s); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    static GfxHash table;
    GfxHashInit(&table);
    SpriteHeader h = Header(0, 2);
    SpriteRecord r{};
    r.load = AsyncDataLoadFile(nullptr, "group.vc6", 0, frames, 0, nullptr, nullptr, 0, __FILE__, __LINE__);
    ASSERT_NE(r.load, nullptr);
    r.framesPerDir = 3;
    r.groupSize = c.groupSize;
    const u32 n = c.groupSize * 3;
    // GfxHashRemove frees this array and clears the pointer, so it has to come from the pool
    // allocator. Zeroing it leaves every frame without a slot until one is attached.
    r.frameIndex = static_cast<SpriteFrame*>(MEM_POOL_ALLOC_ZERO(nullptr, n * sizeof(SpriteFrame)));
    std::vector<CelFrameSlot*> want;
    // Each slot lives inside the array that the removal frees, so the pointers in want are
    // afterwards compared but never followed.
    for (u32 f : c.attached) want.push_back(r.frameIndex[f].frame.slot = &r.frameIndex[f].slot);
    CelContext ctx = Unit(1, 3, 0);
    GfxHashEntry* e = GfxHashInsert(nullptr, &table, &r, &ctx, &h);
    gSlotsReleased.clear();
    GfxHashRemove(nullptr, &table, e);
    EXPECT_EQ(gSlotsReleased, want);
    EXPECT_EQ(r.load, nullptr);
    EXPECT_EQ(r.frameIndex, nullptr);
    u32 group, groupSize;
    EXPECT_EQ(GfxHashFind(&table, &ctx, &group, &groupSize, &h), nullptr);
  }
  // A record without a built frame index frees its load alone.
  static GfxHash table;
  GfxHashInit(&table);
  SpriteHeader h = Header(0, 2);
  SpriteRecord r{};
  r.load = AsyncDataLoadFile(nullptr, "group.vc6", 0, 0, 0, nullptr, nullptr, 0, __FILE__, __LINE__);
  CelContext ctx = Unit(1, 3, 0);
  gSlotsReleased.clear();
  GfxHashRemove(nullptr, &table, GfxHashInsert(nullptr, &table, &r, &ctx, &h));
  EXPECT_TRUE(gSlotsReleased.empty());
  EXPECT_EQ(r.load, nullptr);
  // The callback is global state, so it is taken out again before later tests run.
  VqCMPSetFrameSlotCallback(nullptr);
  AsyncDataStop();
  KFileDestroy();
}

TEST(CelDataHash, NamesFoundByExactBytes) {
  static CelDataHash table;
  CelDataHashInit(&table);
  SpriteHeader a{}, b{};
  // 31 characters is the longest name accepted; with 32 the insert returns null instead of storing
  // a shortened name.
  const std::string longest(31, 'x'), tooLong(32, 'y');
  ASSERT_NE(CelDataHashInsert(nullptr, &table, &a, "AMHDLITNUHTH"), nullptr);
  ASSERT_NE(CelDataHashInsert(nullptr, &table, &b, longest.c_str()), nullptr);
  EXPECT_EQ(CelDataHashInsert(nullptr, &table, &b, tooLong.c_str()), nullptr);
  struct Case {
    const char* name;
    SpriteHeader* found;
  };
  const Case cases[] = {
      {"AMHDLITNUHTH", &a}, {"amhdlitnuhth", nullptr}, {"AMHDLITNUHT", nullptr}, {"", nullptr},
      {longest.c_str(), &b}, {tooLong.c_str(), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CelDataHashEntry* e = CelDataHashFind(&table, c.name);
    EXPECT_EQ(e ? e->value : nullptr, c.found);
  }
  // The removal takes an entry and treats null as fatal, so a failed lookup here would end the
  // program.
  CelDataHashRemove(nullptr, &table, CelDataHashFind(&table, "AMHDLITNUHTH"));
  EXPECT_EQ(CelDataHashFind(&table, "AMHDLITNUHTH"), nullptr);
  CelDataHashClear(nullptr, &table);
  EXPECT_EQ(CelDataHashFind(&table, longest.c_str()), nullptr);
}

TEST(LruCacheDeath, FatalArguments) {
  struct Case {
    const char* name;
    void (*run)();
  };
  const Case cases[] = {
      {"block as large as the limit", [] {
         LRUCache c;
         LRUCacheInit(&c, nullptr, 100, nullptr, 4);
         // A single block must be smaller than the limit: 99 of 100 fits in
         // DropsOnlyWhatMakesRoom, 100 of 100 is fatal, although several blocks may together reach
         // 100.
         LRUCacheAlloc(&c, 100, nullptr);
       }},
      {"touch null", [] {
         LRUCache c;
         LRUCacheInit(&c, nullptr, 100, nullptr, 4);
         LRUCacheTouch(&c, nullptr);
       }},
      {"gfx remove null", [] {
         static GfxHash t;
         GfxHashRemove(nullptr, &t, nullptr);
       }},
      {"cel data remove null", [] {
         static CelDataHash t;
         CelDataHashRemove(nullptr, &t, nullptr);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The call runs in a child process, so its exit with code 255 leaves this one and the
    // remaining rows unaffected.
    EXPECT_EXIT(c.run(), testing::ExitedWithCode(255), "");
  }
}

}  // namespace
