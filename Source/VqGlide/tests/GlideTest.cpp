// The Glide renderer on the recording board: binding, windows at each
// resolution id, the frame protocol and options, the state cache by the call
// log, gamma, read-back, the texture memory plan and the caches, image
// textures and quads, tiles, primitives, the debug font and the projection.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Platform/PlatGlide.h"
#include "Platform/PlatLock.h"
#include "Platform/PlatModule.h"
#include "Platform/PlatWindow.h"
#include "Tessel/KBytes.h"
#include "VqGlide/Src/Glide.h"
#include "VqGlide/Src/GlideLocal.h"
#include "VqTest.h"
#include "GfxFixtures.h"
#include "kit/CelWriter.h"
#include "media/VqCMPCel.h"
#include "media/VqGfxBlit.h"

namespace {

using ::testing::HasSubstr;

// Set during static initialisation, before any test body runs, so that the log goes to stderr
// where Logged can capture it. The comma expression yields true, which SetUp asserts.
const bool kLogToStderr = (setenv("VQ_LOG_TO_STDERR", "1", 1), true);
// One global renderer serves every test, so whatever state a test leaves behind has to be undone
// by TearDown.
RendererInterface* const r = &gtGlideRenderer;

using Cel = vqtest::GfxCel;
using vqtest::GfxTile;

// Runs the renderer against a recording board: calls and draws are kept in a log that the tests
// query through Count and LastDraw. SetUp prepares the board, window, settings and tables but does
// not open anything; most tests do that with Open.
class Glide : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kLogToStderr);
    PlatLayerSetHeadless(true);
    PlatGlideUseRecording(m_board);
    VqGfxBlitInit(&m_callbacks);
    m_window = PlatWindowCreate(PlatDefWindowProc);
    m_settings.perspectiveCapable = 1;
    m_settings.blendedShadows = 1;
    // A reversed table differs from the identity at each index, so a lookup through it is
    // distinguishable from none.
    for (int i = 0; i < 256; ++i) m_tableBytes[i] = static_cast<u8>(255 - i);
    // The values wrap as bytes from index 26 on: 260 becomes 4. The outline test relies on the
    // first three, 0, 10 and 20.
    for (int i = 0; i < 39; ++i) m_textColors[i] = static_cast<u8>(10 * i);
    for (auto& t : m_tables) t = m_tableBytes;
    // Replaces the general table for this one slot, after the loop has pointed all of them at the
    // same bytes.
    m_tables[COLOR_TABLE_TEXT_COLORS] = m_textColors;
  }
  void TearDown() override {
    // The renderer shuts down while its board and window still exist; only then are they taken
    // away.
    r->Shutdown();
    PlatGlideUseDefault();
    PlatWindowDestroy(m_window);
  }
  // Bound, opened and the window made at the id.
  u32 Open(u32 id) {
    // Installed again because a test may have altered m_board since SetUp, as the one on boards
    // that are too small does.
    PlatGlideUseRecording(m_board);
    if (!r->Initialize(nullptr)) return 0;
    if (!r->OpenDisplay(&m_settings, &m_callbacks)) return 0;
    const u32 made = r->CreateDisplay(m_window, id);
    r->SetColorTables(m_tables);
    PaletteEntry p[256];
    // A grey ramp, in which each entry's colour equals its index. It is set after CreateDisplay
    // because the renderer does not keep a palette given without a window.
    for (int i = 0; i < 256; ++i) p[i] = PaletteEntry{static_cast<u8>(i), static_cast<u8>(i), static_cast<u8>(i), 0};
    r->SetPalette(p);
    // Drops the calls made while opening, so that counts start from the test's own work.
    PlatGlideClearLog();
    return made;
  }
  // Returns what the call wrote to stderr. Expectations can sit inside the call, so one statement
  // checks both the result and the message.
  std::string Logged(const std::function<void()>& call) {
    testing::internal::CaptureStderr();
    call();
    return testing::internal::GetCapturedStderr();
  }
  static size_t Count(const std::string& prefix) {
    const auto& log = PlatGlideCallLog();
    // A match at position 0 means the line starts with the prefix, so a bare function name counts
    // calls with whatever arguments, and a longer prefix narrows it to certain values.
    return static_cast<size_t>(std::count_if(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
  }
  static const PlatGlideDraw& LastDraw() {
    // An ASSERT cannot be used in a function that returns a value. The expectation records a
    // failure but does not stop, so a test must have drawn something before calling this.
    EXPECT_FALSE(PlatGlideDraws().empty());
    return PlatGlideDraws().back();
  }
  // y grows downwards, so the top is the smallest y among the vertices.
  static float Top(const PlatGlideDraw& d) {
    float v = 1e9f;
    for (const auto& x : d.vertices) v = std::min(v, x.y);
    return v;
  }
  static float Bottom(const PlatGlideDraw& d) {
    float v = -1e9f;
    for (const auto& x : d.vertices) v = std::max(v, x.y);
    return v;
  }
  static float Left(const PlatGlideDraw& d) {
    float v = 1e9f;
    for (const auto& x : d.vertices) v = std::min(v, x.x);
    return v;
  }

  PlatGlideBoard m_board;
  // Handed to the renderer by pointer. Tests change fields such as perspectiveOn and lightQuality
  // after Open and expect the next draw to follow them.
  FrontDisplaySettings m_settings{};
  SoftwareBlitCallbacks m_callbacks{};
  PlatHwnd m_window = 0;
  u8 m_tableBytes[256];
  u8 m_textColors[39];
  const u8* m_tables[COLOR_TABLE_COUNT] = {};
};

// ---- binding and windows -------------------------------------------------------------

TEST_F(Glide, InitializeNeedsTheLibraryAndABoard) {
  // A table without a name or exports stands for an absent library.
  static const PlatModuleTable kHidden = {nullptr, nullptr, 0};
  PlatModuleOverride("glide3x.dll", &kHidden);
  EXPECT_EQ(r->Initialize(nullptr), 0u);
  PlatModuleOverride("glide3x.dll", nullptr);
  PlatGlideBoard none;
  // The library is present here but reports no boards, which must fail too. The last step shows
  // that neither failure prevents a later success.
  none.boards = 0;
  PlatGlideUseRecording(none);
  EXPECT_EQ(r->Initialize(nullptr), 0u);
  PlatGlideUseRecording(m_board);
  EXPECT_EQ(r->Initialize(nullptr), 1u);
}

void BindLacking() {
  // Every entry but one that is resolved and used.
  static std::vector<PlatModuleExport> kept;
  // Static storage, because the module table below keeps a raw pointer to these elements after the
  // function returns.
  kept.assign(PlatGlideModule()->exports, PlatGlideModule()->exports + 45);
  // Removing one of 45 entries leaves the 44 that the table declares.
  kept.erase(kept.begin() + 20);
  static const PlatModuleTable lacking = {"glide3x.dll", kept.data(), 44};
  PlatModuleOverride("glide3x.dll", &lacking);
  r->Initialize(nullptr);
}

TEST_F(Glide, ALibraryLackingAnEntryEndsTheProgram) {
  // The body runs in a child process, so neither the exit nor the module override reaches the
  // other tests.
  EXPECT_EXIT(BindLacking(), testing::ExitedWithCode(255), "");
}

TEST_F(Glide, ResolutionIdsChooseTheSizeAndTheFloorCaches) {
  struct Case {
    u32 id;
    i32 width, height;
    u32 floors;
  } cases[] = {{0, 640, 480, 1}, {1, 800, 600, 0}, {2, 800, 600, 1}, {3, 800, 600, 0}};
  // Ids 1, 2 and 3 share a size, so the floor caches are what tells id 2 from the others. Each
  // round shuts down so that the next Open starts afresh.
  for (const Case& c : cases) {
    ASSERT_EQ(Open(c.id), 1u) << c.id;
    i32 w = 0, h = 0;
    r->GetScreenSize(&w, &h);
    EXPECT_EQ(w, c.width) << c.id;
    EXPECT_EQ(h, c.height) << c.id;
    EXPECT_EQ(GlideFloorCachesOn(), c.floors) << c.id;
    EXPECT_EQ(gtFloorCache.tItems != nullptr, c.floors != 0) << c.id;
    r->Shutdown();
  }
}

TEST_F(Glide, TheFrameProtocolAndItsOptions) {
  ASSERT_EQ(Open(0), 1u);
  // Starts at neither 0 nor 1, so the check below proves that the option wrote to it.
  u32 flag = 7;
  // Option 10 takes an address in its integer argument and reports there whether a scene is in
  // progress.
  EXPECT_EQ(r->SetOption(10, reinterpret_cast<std::uintptr_t>(&flag)), 1u);
  EXPECT_EQ(flag, 0u);
  ASSERT_EQ(r->BeginScene(0, 0, 0, 0), 1u);
  EXPECT_EQ(r->SetOption(10, reinterpret_cast<std::uintptr_t>(&flag)), 1u);
  EXPECT_EQ(flag, 1u);
  EXPECT_EQ(r->EndScene(), 1u);
  EXPECT_EQ(r->SetOption(8, 1), 0u);
  EXPECT_EQ(r->SetOption(11, 40), 1u);
  // Minimising closes the board's window, and the scene that follows must be refused without
  // holding the pause section.
  r->SetMinimized(m_window, 0, 1);
  EXPECT_FALSE(GlideIsWindowOpen());
  EXPECT_EQ(r->BeginScene(0, 0, 0, 0), 0u) << "minimised";
  EXPECT_EQ(r->SetOption(10, reinterpret_cast<std::uintptr_t>(&flag)), 1u);
  EXPECT_EQ(flag, 0u);
  // The section was not entered: another thread takes it at once.
  EXPECT_TRUE(GlidePauseSection()->TryEnter());
  // Gives back what the successful TryEnter took, so that the section is free for the remaining
  // calls.
  GlidePauseSection()->Leave();
  r->SetMinimized(m_window, 0, 0);
  EXPECT_TRUE(GlideIsWindowOpen());
  EXPECT_EQ(r->IsGammaSupported(), 1u);
  EXPECT_EQ(r->SetFullScreen(1), 0u);
}

TEST_F(Glide, ReadFrameBufferExpandsTruncated565) {
  ASSERT_EQ(Open(0), 1u);
  ASSERT_EQ(r->BeginScene(1, 255, 255, 255), 1u);
  r->EndScene();
  // Filled with 1, a value that a read of a white screen cannot leave behind.
  std::vector<u8> rgb(640 * 480 * 3, 1);
  ASSERT_EQ(r->ReadFrameBuffer(rgb.data()), 1u);
  // Five bits of red and blue and six of green survive, and the lost bits come back as zeros: 255
  // gives 31 * 8 = 248 and 63 * 4 = 252.
  EXPECT_EQ(rgb[0], 248);
  EXPECT_EQ(rgb[1], 252);
  EXPECT_EQ(rgb[2], 248);
  EXPECT_EQ(rgb[rgb.size() - 1], 248);
  // Makes the next read-back fail. The caller's buffer must then keep its contents.
  PlatGlideFailNext(0, 0, 1);
  std::vector<u8> untouched(640 * 480 * 3, 9);
  EXPECT_EQ(r->ReadFrameBuffer(untouched.data()), 0u);
  EXPECT_EQ(untouched[0], 9);
}

TEST_F(Glide, TheStateCacheCallsTheBoardOnlyForChanges) {
  ASSERT_EQ(Open(0), 1u);
  Cel cel(8, 8);
  ASSERT_EQ(r->BeginScene(0, 0, 0, 0), 1u);
  // Cleared after BeginScene, so only the calls caused by the two draws are counted.
  PlatGlideClearLog();
  r->DrawImage(&cel.context, 100, 100, 0xFFFFFFFFu, 5, nullptr);
  // Same cel and blend at another position: neither a mode change nor a new texture is needed.
  r->DrawImage(&cel.context, 120, 100, 0xFFFFFFFFu, 5, nullptr);
  EXPECT_EQ(Count("grColorCombine"), 1u);
  EXPECT_EQ(Count("grAlphaCombine"), 1u);
  EXPECT_EQ(Count("grTexFilterMode"), 2u) << "both units, once";
  EXPECT_EQ(Count("grTexDownloadMipMap"), 1u) << "built once, then a hit";
  r->EndScene();
  // A new scene sets the colour modes again even though the draw is the same, while the texture
  // unit's setup carries over.
  ASSERT_EQ(r->BeginScene(0, 0, 0, 0), 1u);
  PlatGlideClearLog();
  r->DrawImage(&cel.context, 100, 100, 0xFFFFFFFFu, 5, nullptr);
  EXPECT_EQ(Count("grColorCombine"), 1u) << "a scene forgets the modes";
  EXPECT_EQ(Count("grTexCombine"), 0u) << "the unit stays known";
  r->EndScene();
}

TEST_F(Glide, PaletteAndGamma) {
  PlatGlideUseRecording(m_board);
  ASSERT_EQ(r->Initialize(nullptr), 1u);
  ASSERT_EQ(r->OpenDisplay(&m_settings, &m_callbacks), 1u);
  PaletteEntry p[256] = {};
  p[3] = PaletteEntry{1, 2, 3, 0};
  // Set before CreateDisplay on purpose: the entry must still read 0 afterwards.
  r->SetPalette(p);
  EXPECT_EQ(GlidePaletteTable()[3], 0u) << "no window: not kept";
  ASSERT_EQ(r->CreateDisplay(m_window, 0), 1u);
  r->SetPalette(p);
  EXPECT_EQ(GlidePaletteTable()[3], 0xFF010203u);
  PlatGlideClearLog();
  r->SetGamma(100);
  EXPECT_EQ(Count("guGammaCorrectionRGB 1 1 1"), 1u) << "contrast 0: neutral correction";
  // A contrast beyond 100 builds the ramp of 100.
  u8 at100[3][256], at250[3][256];
  r->SetOption(11, 100);
  r->SetGamma(155);
  PlatGlideGammaTable(at100[0], at100[1], at100[2]);
  // Both ramps are built at the same gamma of 155, so only the contrast could make them differ.
  r->SetOption(11, 250);
  r->SetGamma(155);
  PlatGlideGammaTable(at250[0], at250[1], at250[2]);
  EXPECT_EQ(std::memcmp(at100, at250, sizeof(at100)), 0);
  PlatGlideBoard quiet = m_board;
  quiet.gammaQueries = false;
  // The renderer is shut down before the board is exchanged, since it has to bind and query the
  // new one from the beginning.
  r->Shutdown();
  PlatGlideUseRecording(quiet);
  ASSERT_EQ(r->Initialize(nullptr), 1u);
  ASSERT_EQ(r->OpenDisplay(&m_settings, &m_callbacks), 1u);
  ASSERT_EQ(r->CreateDisplay(m_window, 0), 1u);
  r->SetOption(11, 100);
  PlatGlideClearLog();
  r->SetGamma(155);
  EXPECT_EQ(Count("grLoadGammaTable"), 0u) << "the queries failing change nothing";
}

TEST_F(Glide, AFailedOpenIsLoggedAndTheNextOneWorks) {
  PlatGlideUseRecording(m_board);
  ASSERT_EQ(r->Initialize(nullptr), 1u);
  ASSERT_EQ(r->OpenDisplay(&m_settings, &m_callbacks), 1u);
  // The three arguments count coming failures of window opens, window closes and buffer reads, in
  // that order.
  PlatGlideFailNext(1, 0, 0);
  EXPECT_THAT(Logged([&] { EXPECT_EQ(r->CreateDisplay(m_window, 0), 0u); }), HasSubstr("Opening Glide window failed!"));
  EXPECT_EQ(r->CreateDisplay(m_window, 0), 1u);
  PlatGlideFailNext(0, 100, 0);
  EXPECT_EQ(r->ReleaseDisplay(), 1u) << "100 failed closes count as closed";
  EXPECT_FALSE(GlideIsWindowOpen());
  EXPECT_EQ(r->Shutdown(), 1u);
  EXPECT_EQ(r->Shutdown(), 1u) << "a second shut-down does nothing";
}

// ---- texture memory and caches ------------------------------------------------------

TEST_F(Glide, TheTwoMegabyteRule) {
  struct Case {
    // Blocks of 1 MB are laid from start. usable is what can still be handed out once the rule has
    // set blocks aside.
    u32 start, blocks;
    i32 usable;
  } cases[] = {{0, 5, 5}, {0x180000, 5, 5}, {0x80000, 5, 4}};
  for (const Case& c : cases) {
    TextureCache cache{};
    CacheCreate(&cache, c.start, c.start + c.blocks * 0x100000, 0x100000, GLIDE_CACHE_SUBTILE, 0);
    EXPECT_EQ(cache.nMaxNumItems, 5) << c.start;
    // A block set aside counts as used from creation, while nMaxNumItems still includes it. From
    // 0x80000 one of five goes, leaving 4.
    EXPECT_EQ(cache.nMaxNumItems - cache.usedCount, c.usable) << c.start;
    CacheRelease(&cache, 0);
    CacheCreate(&cache, c.start, c.start + c.blocks * 0x100000, 0x100000, GLIDE_CACHE_SUBTILE, 1);
    EXPECT_EQ(cache.usedCount, 0) << "UMA boards have no rule";
    CacheRelease(&cache, 0);
  }
}

TEST_F(Glide, EvictionTakesTheOldestAndClearsItsOwner) {
  TextureCache& cache = gtSpriteCaches[SPRITE_CACHE_SMALL];
  // Room for exactly three blocks, so the fourth allocation has to evict.
  CacheCreate(&cache, 0, 3 * 4096, 4096, GLIDE_CACHE_SPRITE, 1);
  CelFrameSlot slots[3] = {};
  for (i32 i = 0; i < 3; ++i) {
    const i32 b = CacheAllocate(&cache);
    // Block numbers start at 1, so the item index is one less. That leaves 0 free to mean no
    // block.
    cache.tItems[b - 1].owner = &slots[i];
    cache.tItems[b - 1].row = 1;
    // An entry holds the block number in its upper 32 bits. The item's row names the entry of the
    // owner that eviction must clear, here entries[1].
    slots[i].entries[1] = 3 | static_cast<u64>(b) << 32;
  }
  CacheTouch(&cache, 1);  // slot 0's block is now the newest
  const i32 again = CacheAllocate(&cache);
  // After the touch the order from oldest is 2, 3, 1.
  EXPECT_EQ(again, 2) << "slot 1's block was the least recently touched";
  EXPECT_EQ(slots[1].entries[1], 0u);
  EXPECT_NE(slots[0].entries[1], 0u);
  // A released slot leaves its block in use, without an owner.
  GlideReleaseFrameSlot(&slots[2]);
  EXPECT_EQ(cache.usedCount, 3);
  EXPECT_EQ(cache.tItems[2].owner, nullptr);
  CacheRelease(&cache, 1);
}

TEST_F(Glide, AFlushClearsEveryOwnerAndTheFloorCacheFillsAgain) {
  ASSERT_EQ(Open(0), 1u);
  const i32 blocks = gtFloorCache.nMaxNumItems;
  ASSERT_GT(gtFloorCache.usedCount, 0) << "the default board has a block across 2 MB";
  // Two more records than blocks, so the second round of allocations is certain to outgrow the
  // cache.
  std::vector<std::vector<u8>> records(static_cast<size_t>(blocks) + 2, std::vector<u8>(TILE_RECORD_SIZE, 0));
  std::vector<TileHandle> tiles(records.size());
  for (size_t i = 0; i < tiles.size(); ++i) tiles[i].record = records[i].data();
  auto take = [&](size_t i) {
    const i32 b = CacheAllocate(&gtFloorCache);
    gtFloorCache.tItems[b - 1].owner = &tiles[i];
    // A tile remembers its block inside its own record, and the flush has to write 0 there.
    KStore16(records[i].data() + TILE_CACHE_INDEX, static_cast<u16>(b));
  };
  // One block fewer than the total, because the one across 2 MB is never handed out.
  for (i32 i = 0; i < blocks - 1; ++i) take(static_cast<size_t>(i));
  r->FlushTextureCaches();
  for (const auto& rec : records) EXPECT_EQ(KLoad16(rec.data() + TILE_CACHE_INDEX), 0);
  // Every usable block and then one more: an eviction, never a halt.
  for (size_t i = 0; i < tiles.size(); ++i) take(i);
  // The count stops at the total, the block set aside included, however many more tiles asked.
  EXPECT_EQ(gtFloorCache.usedCount, blocks);
  // The cache items point at this test's local tiles, so the caches are released before those go
  // out of scope.
  r->ReleaseDisplay();
}

TEST_F(Glide, TheMemoryPlanOfTwoUnitsAtId1) {
  ASSERT_EQ(Open(1), 1u);
  EXPECT_EQ(gtSpriteCaches[1].tItems[0].address, 0u) << "the large cache fills unit 1";
  // 4 MB in blocks of 64 KB makes 64 items.
  EXPECT_EQ(gtSpriteCaches[1].nMaxNumItems, 0x400000 / 65536);
  EXPECT_EQ(gtSpriteCaches[2].tItems[0].address, 2u * 32768) << "after the two video textures on unit 0";
  EXPECT_EQ(r->GetCacheStats()->spriteBytes[0], 0x400000u);
  EXPECT_EQ(GlideTmuCount(), 2);
}

TEST_F(Glide, ABoardTooSmallForThePlanFailsTheOpen) {
  m_board.tmus = 3;
  // Three units of 1.5 MB fail on the plan; the single unit of 3 MB further down fails with the
  // other message, about the total amount.
  m_board.tmuBytes = 0x180000;
  EXPECT_THAT(Logged([&] { EXPECT_EQ(Open(0), 0u); }), HasSubstr("cannot hold"));
  r->Shutdown();
  m_board.tmus = 1;
  m_board.tmuBytes = 0x300000;
  EXPECT_THAT(Logged([&] { EXPECT_EQ(Open(0), 0u); }), HasSubstr("Doesn't have enough video memory (3.5 MB)"));
}

// ---- images -------------------------------------------------------------------------

TEST_F(Glide, FramesGetTexturesOfPowersOfTwo) {
  // The expected endings are the log2 of the longer side, the log2 aspect and the texture format.
  // 10 x 200 gives 256 high, 2^8, and at the narrowest aspect of 1:8 a width of 32. 1 x 1 still
  // takes 8 x 8, and 300 wide stays at 256.
  ASSERT_EQ(Open(0), 1u);
  struct Case {
    u32 w, h;
    const char* download;
  } cases[] = {{1, 1, " 3 0 5"}, {10, 200, " 8 -3 5"}, {200, 10, " 8 3 5"}, {300, 4, " 8 3 5"}};
  ASSERT_EQ(r->BeginScene(0, 0, 0, 0), 1u);
  for (const Case& c : cases) {
    Cel cel(c.w, c.h);
    PlatGlideClearLog();
    EXPECT_EQ(r->DrawImage(&cel.context, 50, 300, 0xFFFFFFFFu, 5, nullptr), 1u);
    bool found = false;
    // Compares the end of the line only, since the address earlier in it depends on where the
    // cache placed the block.
    for (const auto& l : PlatGlideCallLog())
      if (l.rfind("grTexDownloadMipMap", 0) == 0 && l.size() > 6 && l.find(c.download) == l.size() - std::strlen(c.download))
        found = true;
    EXPECT_TRUE(found) << c.w << " x " << c.h;
  }
  r->EndScene();
}

TEST_F(Glide, ARemapTableRebuildsInTheSameBlock) {
  ASSERT_EQ(Open(0), 1u);
  Cel cel(8, 8);
  u8 a[256], b[256];
  // The two tables have equal contents, so a rebuild can only come from the different pointer.
  for (int i = 0; i < 256; ++i) a[i] = b[i] = static_cast<u8>(i);
  ASSERT_EQ(r->BeginScene(0, 0, 0, 0), 1u);
  std::vector<std::string> downloads;
  for (const u8* t : {a, b, a}) {
    PlatGlideClearLog();
    r->DrawImage(&cel.context, 50, 50, 0xFFFFFFFFu, 5, t);
    for (const auto& l : PlatGlideCallLog())
      if (l.rfind("grTexDownloadMipMap", 0) == 0) downloads.push_back(l);
  }
  ASSERT_EQ(downloads.size(), 3u);
  // Equal lines mean equal addresses too: each rebuild overwrites the frame's block instead of
  // taking another. Returning to the first table uploads again, as only the latest version is
  // kept.
  EXPECT_EQ(downloads[0], downloads[1]);
  EXPECT_EQ(downloads[1], downloads[2]);
  r->EndScene();
}

TEST_F(Glide, BlendSixKeepsTheAlphaOfTheDrawBefore) {
  ASSERT_EQ(Open(0), 1u);
  Cel cel(8, 8);
  ASSERT_EQ(r->BeginScene(0, 0, 0, 0), 1u);
  // Blend 6 is tried after two different predecessors, so a fixed alpha of its own could not
  // satisfy both rounds.
  for (u32 before : {1u, 2u}) {
    r->DrawImage(&cel.context, 50, 50, 0xFFFFFFFFu, before, nullptr);
    r->DrawImage(&cel.context, 50, 50, 0xFFFFFFFFu, 6, nullptr);
    EXPECT_EQ(LastDraw().constant & 0xFF, before == 1 ? 0x80u : 0xC0u);
    EXPECT_EQ(LastDraw().blend[1], static_cast<u32>(GR_BLEND_ONE_MINUS_SRC_ALPHA));
  }
  r->EndScene();
}

TEST_F(Glide, ImagesOffTheScreenAndOnTheirAnchor) {
  ASSERT_EQ(Open(0), 1u);
  // The frame is 10 x 20 with an offset of 2, -3, which enters each position below.
  Cel cel(10, 20, 2, -3);
  ASSERT_EQ(r->BeginScene(0, 0, 0, 0), 1u);
  // 639 + 2 = 641 is past 640 and refused, while one pixel less lands on 640 and is still
  // accepted.
  EXPECT_EQ(r->DrawImage(&cel.context, 640 - 2 + 1, 100, 0xFFFFFFFFu, 5, nullptr), 0u) << "left edge past the screen";
  EXPECT_EQ(r->DrawImage(&cel.context, 640 - 2, 100, 0xFFFFFFFFu, 5, nullptr), 1u) << "left edge at the width";
  // The left edge is -13 + 2 = -11, and ten columns further the right edge is -1.
  EXPECT_EQ(r->DrawImage(&cel.context, -13, 100, 0xFFFFFFFFu, 5, nullptr), 0u) << "right edge at -1";
  PlatGlideClearLog();
  EXPECT_EQ(r->DrawImage(&cel.context, 100, 200, 0xFFFFFFFFu, 5, nullptr), 1u);
  EXPECT_EQ(Bottom(LastDraw()), 200 - 3 + 1) << "the bottom row lies at y + offset y";
  // The frame occupies y 178 to 198, the lower edge being one past the bottom row at 197.
  EXPECT_EQ(Top(LastDraw()), 200 - 3 + 1 - 20);
  EXPECT_EQ(Left(LastDraw()), 102);
  r->EndScene();
}

TEST_F(Glide, ClippedImages) {
  ASSERT_EQ(Open(2), 1u);
  Cel cel(10, 20);
  ASSERT_EQ(r->BeginScene(0, 0, 0, 0), 1u);
  // The top bound is 10, and drawing begins two rows below it at 12. The frame spans 6 to 26, so
  // 14 rows remain.
  GfxClipRect clip{0, 400, 10, 100};
  PlatGlideClearLog();
  r->DrawImageClipped(&cel.context, 5, 25, &clip, 5);
  EXPECT_EQ(Bottom(LastDraw()) - Top(LastDraw()), 14) << "25 - 12 + 1 rows, none cut at the bottom";
  const GfxClipRect wide{0, 400, 0, 300};
  PlatGlideClearLog();
  // Uncut, the frame would reach 405 on the right and 311 at the bottom.
  r->DrawImageClipped(&cel.context, 395, 310, &wide, 5);
  EXPECT_EQ(Left(LastDraw()), 395);
  float right = 0;
  for (const auto& v : LastDraw().vertices) right = std::max(right, v.x);
  EXPECT_EQ(right, 400) << "the second value is the right edge";
  EXPECT_EQ(Bottom(LastDraw()), 302) << "rows below the row after the bottom bound are cut, as in software";
  PlatGlideClearLog();
  const GfxClipRect above{0, 400, 50, 300};
  // The frame ends at 41, before the first visible row at 52, so no draw may be issued.
  r->DrawImageClipped(&cel.context, 5, 40, &above, 5);
  EXPECT_TRUE(PlatGlideDraws().empty()) << "above the top bound + 2";
  r->DrawImageRows(&cel.context, 100, 100, 0, 20, 5);
  EXPECT_EQ(Bottom(LastDraw()) - Top(LastDraw()), 20) << "cut 0 and every row: the whole frame";
  r->EndScene();
}

TEST_F(Glide, PerspectiveImagesMoveWithTheViewShift) {
  ASSERT_EQ(Open(2), 1u);
  // Switched on after Open, which works because the renderer reads the settings through its
  // pointer.
  m_settings.perspectiveOn = 1;
  Cel cel(16, 16);
  r->PerspectiveSetCenter(0, 0);
  ASSERT_EQ(r->BeginScene(0, 0, 0, 0), 1u);
  r->DrawImagePerspective(&cel.context, 0, 0, 0xFFFFFFFFu, 5, 0, nullptr);
  const float plain = Left(LastDraw());
  r->DrawImagePerspective(&cel.context, 0, 0, 0xFFFFFFFFu, 5, 2, nullptr);
  // Comparing two draws at one position cancels the projection itself and leaves only the shift.
  EXPECT_EQ(Left(LastDraw()) - plain, 200);
  r->EndScene();
}

TEST_F(Glide, ShadowsAndOutlines) {
  ASSERT_EQ(Open(0), 1u);
  Cel cel(8, 8);
  ASSERT_EQ(r->BeginScene(0, 0, 0, 0), 1u);
  r->DrawShadow(&cel.context, 100, 100);
  EXPECT_EQ(LastDraw().constant & 0xFF, 0xC0u) << "blended shadows";
  for (const auto& v : LastDraw().vertices) EXPECT_EQ(v.argb, 0u);
  r->DrawImageOutline(&cel.context, 100, 100, 9);
  // With the text colours 0, 10 and 20 the expected word is 0xFF000A14.
  EXPECT_EQ(LastDraw().vertices[0].argb, 0xFF000000u + m_textColors[0] * 65536u + m_textColors[1] * 256u + m_textColors[2]);
  r->EndScene();
}

// ---- tiles --------------------------------------------------------------------------

TEST_F(Glide, FloorsTakeTheCornersOrEveryVertex) {
  ASSERT_EQ(Open(0), 1u);
  GfxTile floor(GfxTile::Columns({1}, 0), 0, BLOCK_FORMAT_8BIT);
  u8 grid[36 * 12] = {};
  // Each of the 36 lights is 12 bytes, of which the first four are set to full.
  for (u32 e = 0; e < 36; ++e) grid[e * 12] = grid[e * 12 + 1] = grid[e * 12 + 2] = grid[e * 12 + 3] = 255;
  ASSERT_EQ(r->BeginScene(0, 0, 0, 0), 1u);
  PlatGlideClearLog();
  // Quality 1 draws the floor as one fan over its four corners; quality 0 below needs five draws
  // to use each light vertex.
  m_settings.lightQuality = 1;
  EXPECT_EQ(r->DrawFloorBlock(&floor.handle, grid, 0, 0, 0, 0, 255, 0, 0), 1u);
  ASSERT_EQ(PlatGlideDraws().size(), 1u);
  EXPECT_EQ(LastDraw().primitive, static_cast<u32>(GR_TRIANGLE_FAN));
  EXPECT_EQ(LastDraw().vertices.size(), 4u);
  PlatGlideClearLog();
  m_settings.lightQuality = 0;
  r->DrawFloorBlock(&floor.handle, grid, 0, 0, 0, 0, 255, 0, 0);
  ASSERT_EQ(PlatGlideDraws().size(), 5u);
  EXPECT_EQ(LastDraw().vertices.size(), 12u);
  // The first draw uploaded the texture, and changing the light quality must not upload it again.
  EXPECT_EQ(Count("grTexDownloadMipMap"), 0u) << "the floor texture is cached";
  r->EndScene();
  // Released while the floor tile still exists, because the cache item refers to it.
  r->ReleaseDisplay();
}

TEST_F(Glide, WallBlocksPastTheColumnsOrTypesDrawNothing) {
  ASSERT_EQ(Open(0), 1u);
  const u32 lights[6] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
  ASSERT_EQ(r->BeginScene(0, 0, 0, 0), 1u);
  GfxTile flat(GfxTile::Columns({0, 5}), 1, GfxTile::kWall);
  // Without perspective, column 5 is accepted although only six light words are supplied.
  EXPECT_EQ(r->DrawTile(&flat.handle, 100, 200, lights, 0), 1u) << "flat walls read the nearest column's lights";
  // With perspective on, the same column number is refused and logged, as is a wall type of 10.
  m_settings.perspectiveOn = 1;
  r->PerspectiveSetCenter(0, 0);
  GfxTile column5(GfxTile::Columns({5}), 1, GfxTile::kWall);
  EXPECT_THAT(Logged([&] { EXPECT_EQ(r->DrawTile(&column5.handle, 0, 0, lights, 0), 0u); }), HasSubstr("column 5"));
  GfxTile type10(GfxTile::Columns({0}), 10, GfxTile::kWall);
  EXPECT_THAT(Logged([&] { EXPECT_EQ(r->DrawTile(&type10.handle, 0, 0, lights, 0), 0u); }), HasSubstr("wall type 10"));
  r->EndScene();
  r->ReleaseDisplay();
}

// ---- primitives, font and projection --------------------------------------------------

void Print(i32 x, i32 y, const char* format, ...) {
  // DebugPrintf takes a va_list, so this wrapper turns ordinary arguments into one.
  va_list args;
  va_start(args, format);
  r->DebugPrintf(x, y, format, args);
  va_end(args);
}

TEST_F(Glide, FilledRectanglesDotsAndLines) {
  ASSERT_EQ(Open(0), 1u);
  ASSERT_EQ(r->BeginScene(0, 0, 0, 0), 1u);
  struct Blend {
    u32 blend;
    // Blend 5 and 7 check that values outside the three translucent ones come out opaque.
    u32 alpha;
  } blends[] = {{0, 0x40}, {1, 0x80}, {2, 0xC0}, {5, 0xFF}, {7, 0xFF}};
  for (const Blend& b : blends) {
    r->DrawFilledRect(10, 10, 20, 20, 3, b.blend);
    EXPECT_EQ(LastDraw().constant & 0xFF, b.alpha) << b.blend;
    EXPECT_EQ(LastDraw().chromaOn, 0u);
  }
  const GfxPoint p{30, 40};
  r->DrawDot(&p, 1, 3);
  EXPECT_EQ(Bottom(LastDraw()) - Top(LastDraw()), 1);
  r->DrawDot(&p, 3, 3);
  // Size 3 reaches two pixels to each side of the centre: 28 to 33 across, 38 to 43 down.
  EXPECT_EQ(Bottom(LastDraw()) - Top(LastDraw()), 5);
  EXPECT_EQ(Left(LastDraw()), 28);
  PlatGlideClearLog();
  r->DrawDot(&p, 0, 3);
  // Both ends are left of the screen, so it is rejected. The line after the check has one end
  // inside and must be drawn.
  r->DrawLine(-5, 10, -1, 20, 3, 255);
  EXPECT_TRUE(PlatGlideDraws().empty());
  r->DrawLine(-5, 10, 5, 10, 3, 255);
  EXPECT_EQ(LastDraw().primitive, static_cast<u32>(GR_LINES));
  // Equal ends select the point primitive, and an alpha below 255 must appear in the constant's
  // low byte.
  r->DrawLine(7, 7, 7, 7, 3, 128);
  EXPECT_EQ(LastDraw().primitive, static_cast<u32>(GR_POINTS));
  EXPECT_EQ(LastDraw().constant & 0xFF, 128u);
  r->EndScene();
}

TEST_F(Glide, DebugTextStartsALineFeedBelowAtTheStart) {
  ASSERT_EQ(Open(0), 1u);
  ASSERT_EQ(r->BeginScene(0, 0, 0, 0), 1u);
  PlatGlideClearLog();
  Print(40, 50, "%s", "a\nb");
  ASSERT_EQ(PlatGlideDraws().size(), 2u);
  // The second glyph starts at the original x, not after the advance of the first.
  EXPECT_EQ(Left(PlatGlideDraws()[1]), 40);
  EXPECT_EQ(Top(PlatGlideDraws()[1]) - Top(PlatGlideDraws()[0]), 12);
  r->EndScene();
}

TEST_F(Glide, TheProjectionsNumbers) {
  ASSERT_EQ(Open(0), 1u);
  i32 sx = 0, sy = 0;
  // Positions are 16.16 fixed point, so these are tile 10, 20 with no fraction.
  r->PerspectiveSetCenter(10 << 16, 20 << 16);
  r->PerspectiveProject(10 << 16, 20 << 16, 0, &sx, &sy);
  // Projecting the centre itself gives the middle column, 640 / 2, and a row 32 above the middle.
  EXPECT_EQ(sx, 320);
  EXPECT_EQ(sy, 240 - 32);
  // a = 1, b = 0: d = 0, the divisor -1024, and 0.707 truncated to 0.
  r->PerspectiveProject((10 << 16) + 2731, 20 << 16, 0, &sx, &sy);
  EXPECT_EQ(sx, 320);
  EXPECT_EQ(r->PerspectiveProjectScaled(10 << 16, 20 << 16, 0, &sx, &sy, 0), 240 - 16);
  // The scaled projection leaves its sprite scale in the shared record; the flag alone changes it
  // from 254 to 277 at the same position.
  EXPECT_EQ(gGlidePerspective.spriteScale, 254);
  r->PerspectiveProjectScaled(10 << 16, 20 << 16, 0, &sx, &sy, 1);
  EXPECT_EQ(gGlidePerspective.spriteScale, 277);
  r->PerspectiveResetScale();
  EXPECT_EQ(gGlidePerspective.spriteScale, 256);
}

}  // namespace
