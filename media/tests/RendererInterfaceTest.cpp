// The renderer table: its slot order, the empty mode table, and the test
// library's memory and recording renderers that stand in for a real one.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "Tessel/KBytes.h"
#include "VqDDraw/Src/DDraw.h"
#include "VqDirect3D/Src/Direct3D.h"
#include "VqGlide/Src/Glide.h"
#include "gdi/GdiRenderer.h"
#include "media/VqCMPTile.h"
#include "media/VqGfx.h"
#include "media/testing/VqGfxTestRenderers.h"

namespace {

using vqgfxtest::kSlotNames;

// Calls slot k of a table by name with harmless arguments.
void CallSlot(RendererInterface* table, u32 k) {
  // The read-back buffer has room for 800 x 600 pixels at three bytes each, 1,440,000 bytes, the
  // largest size the tests here set. Static storage keeps it off the stack and starts the palette
  // and the pointer table zeroed.
  static u8 rgb[800 * 600 * 3];
  static PaletteEntry palette[256];
  static const u8* tables[72];
  static GfxRect rect = {1, 1, 2, 2};
  static const GfxPoint point = {1, 1};
  static const GfxClipRect clip = {0, 1, 0, 1};
  i32 a = 0, b = 0;
  // Case numbers are slot positions, so a slot that is moved or inserted in the table needs the
  // same change here. A number without a case makes no call; the log then stays empty and the
  // caller's size check fails for that slot.
  switch (k) {
    case 0: return (void)table->Initialize(nullptr);
    case 1: return (void)table->OpenDisplay(nullptr, nullptr);
    case 2: return (void)table->Shutdown();
    case 3: return (void)table->CreateDisplay(1, 0);
    case 4: return (void)table->ReleaseDisplay();
    case 5: return table->SetMinimized(1, 0, 0);
    case 6:
      table->BeginScene(0, 0, 0, 0);
      return;
    case 7: return (void)table->EndScene();
    case 8: return (void)table->PresentFrame();
    case 9: return (void)table->SetResolution(1, 0);
    case 10: return (void)table->ReadFrameBuffer(rgb);
    case 11: return (void)table->SetFullScreen(0);
    case 12: return (void)table->SetOption(3, 0);
    case 13: return (void)table->SetCutsceneMode();
    case 14: return table->PlayCutscene("v", 1, nullptr);
    case 15: return (void)table->IsCutscenePlaying();
    case 16: return table->VideoOpen("v", nullptr, 's');
    case 17: return table->VideoDrawFrame(nullptr);
    case 18: return table->VideoClose(nullptr);
    case 19: return (void)table->GetCacheStats();
    case 20: return table->GetScreenSize(&a, &b);
    case 21: return table->SetViewScale(256);
    case 22: return table->SetGamma(100);
    case 23: return (void)table->IsGammaSupported();
    case 24: return table->PerspectiveSetCenter(0, 0);
    case 25: return table->PerspectiveProject(0, 0, 0, &a, &b);
    case 26: return (void)table->PerspectiveProjectScaled(0, 0, 0, &a, &b, 0);
    case 27: return table->PerspectiveResetScale();
    case 28: return table->SetPalette(palette);
    case 29: return table->SetColorTables(tables);
    case 30: return table->SetAmbientColor(1, 2, 3);
    case 31: return (void)table->DrawFloorBlock(nullptr, nullptr, 0, 0, 0, 0, 255, 0, 0);
    case 32: return (void)table->DrawImagePerspective(nullptr, 0, 0, 255, 5, 0, nullptr);
    case 33: return (void)table->DrawImage(nullptr, 0, 0, 255, 5, nullptr);
    case 34: return (void)table->DrawImageRecolored(nullptr, 0, 0, 255, 5, 1);
    case 35: return table->DrawImageRows(nullptr, 0, 0, 0, 1, 5);
    case 36: return table->DrawShadow(nullptr, 0, 0);
    case 37: return table->DrawImageOutline(nullptr, 0, 0, 1);
    case 38: return table->DrawImageClipped(nullptr, 0, 0, &clip, 5);
    case 39: return (void)table->DrawTile(nullptr, 0, 0, nullptr, 0);
    case 40: return (void)table->DrawTileAlpha(nullptr, 0, 0, nullptr, 0, 128);
    case 41: return (void)table->DrawTileBlended(nullptr, 0, 0, 0, 0);
    case 42: return table->DrawDiamondFrame(&rect, 1);
    case 43: return table->DrawRectFrame(&rect, 1);
    case 44: return table->FillRectSolid(&rect, 1);
    case 45: return table->DrawDot(&point, 1, 1);
    case 46: return table->DrawFilledRect(0, 0, 1, 1, 1, 5);
    case 47: return table->DrawFilledRectAlpha(0, 0, 1, 1, 1, 255);
    case 48: return table->DrawLine(0, 0, 1, 1, 1, 255);
    case 49: return table->ClearScreen(0);
    case 50: {
      // va_list cannot be made by hand; the slot takes the pointer it decays to.
      auto call = [](RendererInterface* t, const char* f, ...) {
        // The lambda is variadic only to get a live va_list. va_start has to name the last fixed
        // parameter, f, and va_end runs before the lambda returns, so the slot may use args only
        // during the call.
        va_list args;
        va_start(args, f);
        t->DebugPrintf(0, 0, f, args);
        va_end(args);
      };
      return call(table, "%d", 1);
    }
    case 51: return table->DebugDrawLightGrid(nullptr, nullptr, 0, 0);
    case 52: return table->DrawRawBlock(1, 1);
    case 53: return table->FlushTextureCaches();
  }
}

TEST(RendererInterface, EverySlotOfTheTestTablesIsFilledAndRecordsItsName) {
  for (RendererInterface* table : {vqgfxtest::MemoryRenderer(), vqgfxtest::RecordingRenderer()}) {
    // Reads the table as a plain array of pointers. This holds only while the struct is made of
    // function pointers alone, one per slot, with no other member before or between them.
    void* const* slots = reinterpret_cast<void* const*>(table);
    for (u32 k = 0; k < RENDERER_SLOT_COUNT; ++k) EXPECT_NE(slots[k], nullptr) << kSlotNames[k];
  }
  vqgfxtest::RecordingReset();
  for (u32 k = 0; k < RENDERER_SLOT_COUNT; ++k) {
    // Emptying the log before each call means that the one line found afterwards must come from
    // slot k and not from an earlier slot.
    vqgfxtest::RecordingClear();
    CallSlot(vqgfxtest::RecordingRenderer(), k);
    // ASSERT rather than EXPECT, because the next line reads element 0 and must not run on an
    // empty log.
    ASSERT_EQ(vqgfxtest::RecordingLog().size(), 1u) << kSlotNames[k];
    const std::string& line = vqgfxtest::RecordingLog()[0];
    // The name is the text before the first space: "CreateDisplay 7 1 -> 1" gives "CreateDisplay".
    // A line without a space makes find return npos, and substr then takes the whole line.
    EXPECT_EQ(line.substr(0, line.find(' ')), kSlotNames[k]) << "slot " << k;
  }
  vqgfxtest::RecordingReset();
}

TEST(RendererInterface, TheModeTableHoldsTheRenderers) {
  // Compares addresses, so each entry must point at the renderer's own global table. Any mode
  // other than 1, 3, 4 and 6 must be null.
  for (u32 mode = 0; mode < VIDEO_MODE_COUNT; ++mode) {
    RendererInterface* expected = mode == 1   ? &gtGdiRenderer
                                  : mode == 3 ? &gtDDrawRenderer
                                  : mode == 4 ? &gtGlideRenderer
                                  : mode == 6 ? &gtDirect3DRenderer
                                              : nullptr;
    EXPECT_EQ(RendererModeTable[mode], expected) << mode;
  }
  vqgfxtest::InstallRenderer(3, vqgfxtest::MemoryRenderer());
  EXPECT_EQ(RendererModeTable[3], vqgfxtest::MemoryRenderer());
  // Clearing empties the entry and does not put gtDDrawRenderer back, so the loop over the
  // built-in table has to run before this call.
  vqgfxtest::ClearRenderers();
  EXPECT_EQ(RendererModeTable[3], nullptr);
}

TEST(RendererInterface, RecordedLinesShowArgumentsAndResults) {
  RendererInterface* r = vqgfxtest::RecordingRenderer();
  // The 2 makes the next two OpenDisplay calls report failure whatever their arguments: the three
  // calls below return 0, 0 and then 1.
  vqgfxtest::RecordingReset(2);
  FrontDisplaySettings settings = {};
  SoftwareBlitCallbacks callbacks = {};
  EXPECT_EQ(r->OpenDisplay(&settings, &callbacks), 0u);
  EXPECT_EQ(r->OpenDisplay(&settings, nullptr), 0u);
  EXPECT_EQ(r->OpenDisplay(&settings, &callbacks), 1u);
  r->CreateDisplay(7, 1);
  // The two coordinates are logged as signed and the fourth argument as unsigned, so -3 stays -3
  // while 0xFFFFFFFF appears as 4294967295.
  r->DrawImage(nullptr, -3, 40, 0xFFFFFFFFu, 5, nullptr);
  r->DrawFilledRectAlpha(1, 2, 3, 4, 200, 64);
  r->SetOption(11, 100);
  // Only null or not null reaches the log for this pointer, so any valid address will do. The cast
  // is sound only while nothing behind the slot reads through it as a CelContext.
  r->DrawShadow(reinterpret_cast<CelContext*>(&settings), 9, 8);
  // Tiles by their key: a warp's lit picture and its plain one differ only there.
  u8 lit[TILE_RECORD_SIZE] = {}, plain[TILE_RECORD_SIZE] = {};
  for (u8* record : {lit, plain}) {
    KStore32(record + TILE_ORIENTATION, 10);
    KStore32(record + TILE_RARITY, 2);
  }
  KStore32(lit + TILE_SUB_INDEX, 4);
  KStore32(plain + TILE_MAIN_INDEX, 0x10203);
  TileHandle litTile{lit, nullptr, 0, nullptr, nullptr, 0}, plainTile{plain, nullptr, 0, nullptr, nullptr, 0};
  // A handle that exists but has a null record offers no key to read, so its line falls back to
  // "ptr".
  TileHandle noRecord{};
  r->DrawTile(&litTile, 1, 2, nullptr, 0);
  r->DrawFloorBlock(&plainTile, lit, 3, 4, 0, 0, 255, 0, 0);
  r->DrawTileBlended(&noRecord, 5, 6, 200, 2);
  // Lines without "->" come from slots that return nothing. In the DrawFloorBlock line the second
  // argument is raw bytes and not a handle, so it is logged as "ptr" even though it points at a
  // tile record.
  const std::vector<std::string> expected = {
      "OpenDisplay ptr ptr -> 0",
      "OpenDisplay ptr null -> 0",
      "OpenDisplay ptr ptr -> 1",
      "CreateDisplay 7 1 -> 1",
      "DrawImage null -3 40 4294967295 5 null -> 0",
      "DrawFilledRectAlpha 1 2 3 4 200 64",
      "SetOption 11 100 -> 0",
      "DrawShadow ptr 9 8",
      "DrawTile tile:10.0.4.2 1 2 null 0 -> 0",
      "DrawFloorBlock tile:10.66051.0.2 ptr 3 4 0 0 255 0 0 -> 0",
      "DrawTileBlended ptr 5 6 200 2 -> 0",
  };
  EXPECT_EQ(vqgfxtest::RecordingLog(), expected);
  EXPECT_EQ(vqgfxtest::MemoryWidth(), 800);  // forwarded to the memory renderer
  vqgfxtest::RecordingReset();
}

// The present hook captures nothing and leaves its findings in these globals. 0xEE is no colour
// used by the fills, so a hook that did not run cannot pass for the expected 9.
u32 gPresents = 0;
u8 gPresentedCorner = 0xEE;

TEST(RendererInterface, TheMemoryRendererAnswersAsTheWindowedRenderer) {
  RendererInterface* m = vqgfxtest::MemoryRenderer();
  vqgfxtest::MemoryReset();
  // The calls run while the array is built, in the order written, and the loop below only
  // compares. The order matters: the refused CreateDisplay with id 3 comes before the one that
  // succeeds.
  struct Answer {
    const char* what;
    u32 got, expected;
  } answers[] = {
      {"Initialize", m->Initialize(nullptr), 1},
      {"SetOption 8", m->SetOption(8, 1), 0},
      {"SetOption 11", m->SetOption(11, 100), 0},
      {"SetFullScreen", m->SetFullScreen(1), 0},
      {"IsGammaSupported", m->IsGammaSupported(), 0},
      {"SetCutsceneMode", m->SetCutsceneMode(), 0},
      {"IsCutscenePlaying", m->IsCutscenePlaying(), 0},
      {"GetCacheStats", m->GetCacheStats() == nullptr, 1},
      {"CreateDisplay at id 3", m->CreateDisplay(1, 3), 0},
      {"CreateDisplay", m->CreateDisplay(1, 0), 1},
  };
  for (const Answer& a : answers) EXPECT_EQ(a.got, a.expected) << a.what;
  struct Size {
    u32 id;
    i32 w, h;
  } sizes[] = {{0, 640, 480}, {1, 800, 600}, {2, 800, 600}};
  for (const Size& s : sizes) {
    ASSERT_EQ(m->SetResolution(1, s.id), 1u);
    i32 w = 0, h = 0;
    m->GetScreenSize(&w, &h);
    EXPECT_EQ(w, s.w);
    EXPECT_EQ(h, s.h);
  }
  // Back to 640 x 480, because the pixel offsets below are computed with rows of 640 bytes.
  ASSERT_EQ(m->SetResolution(1, 0), 1u);

  // Fills are clipped, right and bottom exclusive; the partial clear keeps the panel.
  GfxRect all = {-10, -10, 700, 500}, small = {5, 6, 8, 9};
  // This rectangle reaches past the frame on all four sides, so an unclipped fill would write
  // outside the memory. The small one covers columns 5 to 7 and rows 6 to 8.
  m->FillRectSolid(&all, 7);
  m->FillRectSolid(&small, 9);
  const u8* f = vqgfxtest::MemoryFrame();
  EXPECT_EQ(f[6 * 640 + 5], 9);
  EXPECT_EQ(f[8 * 640 + 7], 9);
  EXPECT_EQ(f[9 * 640 + 7], 7);
  EXPECT_EQ(f[8 * 640 + 8], 7);
  EXPECT_EQ(f[479 * 640 + 639], 7);
  // The clear covers rows 0 to 432, which is 480 - 47 = 433 rows, so row 433 still holds the 7
  // from the first fill.
  ASSERT_EQ(m->BeginScene(1, 0, 0, 0), 1u);
  m->EndScene();
  EXPECT_EQ(f[432 * 640 + 3], 0);
  EXPECT_EQ(f[433 * 640 + 3], 7);  // the bottom 47 rows stay
  m->ClearScreen(0);
  EXPECT_EQ(f[479 * 640 + 639], 0);

  // Frames read back through the palette, three bytes a pixel, top row first.
  PaletteEntry palette[256] = {};
  palette[9] = {10, 20, 30, 0};
  m->SetPalette(palette);
  m->FillRectSolid(&small, 9);
  // Filled with 0xEE so that bytes left unwritten cannot pass for black. Pixel (5, 6) starts at (6
  // * 640 + 5) * 3 = 11535, with red there and blue two bytes on.
  std::vector<u8> rgb(640 * 480 * 3, 0xEE);
  ASSERT_EQ(m->ReadFrameBuffer(rgb.data()), 1u);
  EXPECT_EQ(rgb[(6 * 640 + 5) * 3], 10);
  EXPECT_EQ(rgb[(6 * 640 + 5) * 3 + 2], 30);
  EXPECT_EQ(rgb[0], 0);

  gPresents = 0;
  // The hook gets palette indices, not colours: the pixel reads 9, and its green, 20, comes from
  // the palette passed along with the frame.
  vqgfxtest::SetPresentHook([](const u8* frame, i32 w, i32 h, const PaletteEntry* p) {
    ++gPresents;
    gPresentedCorner = frame[6 * w + 5];
    EXPECT_EQ(h, 480);
    EXPECT_EQ(p[9].green, 20);
  });
  m->PresentFrame();
  // The hook is shared state, so it is removed before later tests can present a frame.
  vqgfxtest::SetPresentHook(nullptr);
  EXPECT_EQ(gPresents, 1u);
  EXPECT_EQ(gPresentedCorner, 9);
  EXPECT_EQ(vqgfxtest::MemoryPresentCount(), 1u);

  // While minimised no scene begins, and the pause section stays free for
  // another thread.
  m->SetMinimized(1, 0, 1);
  EXPECT_EQ(m->BeginScene(1, 0, 0, 0), 0u);
  // If the refused BeginScene had kept the section locked, this thread would block and the wait
  // would time out. The wait must also end before the next BeginScene, which needs the minimised
  // state cleared.
  auto other = std::async(std::launch::async, [m] { m->SetMinimized(1, 0, 0); });
  EXPECT_EQ(other.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(m->BeginScene(0, 0, 0, 0), 1u);
  m->EndScene();
  // Releasing the display takes the frame away, so f must not be read from here on, and a
  // read-back now reports 0.
  EXPECT_EQ(m->ReleaseDisplay(), 1u);
  EXPECT_EQ(vqgfxtest::MemoryFrame(), nullptr);
  EXPECT_EQ(m->ReadFrameBuffer(rgb.data()), 0u);
  vqgfxtest::MemoryReset();
}

TEST(RendererInterface, InvertedRectanglesAreFatal) {
  RendererInterface* m = vqgfxtest::MemoryRenderer();
  // The first has its left edge past its right and the second its top past its bottom. Equal edges
  // are allowed and must return normally, as the two calls below show.
  GfxRect wide = {5, 0, 4, 1}, tall = {0, 5, 1, 4}, empty = {3, 3, 3, 3};
  m->DrawDiamondFrame(&empty, 1);
  m->FillRectSolid(&empty, 1);
  for (GfxRect* r : {&wide, &tall}) {
    // The slots are plain function pointers, so they can be listed and called without the table.
    // Each EXPECT_EXIT runs its call in a child process, which lets the test go on after an exit
    // with code 255.
    for (auto slot : {m->DrawDiamondFrame, m->DrawRectFrame}) EXPECT_EXIT(slot(r, 1), testing::ExitedWithCode(255), "");
    EXPECT_EXIT(m->FillRectSolid(r, 1), testing::ExitedWithCode(255), "");
  }
}

}  // namespace
