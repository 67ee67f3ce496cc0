// The cutscene on the two hardware renderers (their layers' recording
// backends): every frame reaches the screen in order with its number in the
// band, at its due tick, the last held to 500 ms after the start.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Platform/PlatD3D.h"
#include "Platform/PlatGlide.h"
#include "Platform/PlatPath.h"
#include "Platform/PlatTime.h"
#include "Platform/PlatVideo.h"
#include "Platform/PlatWindow.h"
#include "Tessel/KFile.h"
#include "VqDirect3D/Src/D3DLocal.h"
#include "VqDirect3D/Src/Direct3D.h"
#include "VqGlide/Src/Glide.h"
#include "VqGlide/Src/GlideLocal.h"
#include "VqTest.h"
#include "kit/VideoWriter.h"
#include "media/VqGfxBlit.h"
#include "tools/yaq/YaqArchive.h"

namespace {

using ::testing::HasSubstr;

// Plays cutscenes and panel videos on the Glide and Direct3D renderers under a test clock, then
// decodes the number drawn in each frame from the pixels that came out. For a cutscene, Play
// stores the movie's rectangle and start time in globals, the renderer calls Pass during playback,
// and Pass reads the screen through gRead and adds to gSeen, which Play then checks. A test must
// set gRead before Play, since Pass calls it without testing for an empty function. The panel
// tests skip that path and inspect recorded draws and texture contents. The variable below is set
// during static initialisation, before any test runs.
const bool kLogToStderr = (setenv("VQ_LOG_TO_STDERR", "1", 1), true);

// One change of picture: the number decoded from the band and the milliseconds from gStart to the
// pass that first saw it.
struct Seen {
  int band;
  u64 at;
};

// What the per-pass callback reads: the screen as RGB, by renderer.
std::function<bool(std::vector<u8>*)> gRead;
// Holds no two equal neighbours, so its size matches the frame count only if no frame is missed
// and none comes back later.
std::vector<Seen> gSeen;
u64 gStart = 0;
// The movie's rectangle on the 640x480 screen. Pass takes no arguments, so Play hands it over here
// before playback.
u32 gX = 0, gY = 0, gW = 0, gH = 0;

void Pass() {
  std::vector<u8> rgb;
  if (!gRead(&rgb)) return;
  // Only the movie's own rectangle is decoded, packed without padding, so the stride given to the
  // decoder is gW * 3.
  std::vector<u8> part(static_cast<std::size_t>(gW) * gH * 3);
  for (u32 r = 0; r < gH; ++r)
    std::copy(rgb.begin() + ((gY + r) * 640 + gX) * 3, rgb.begin() + ((gY + r) * 640 + gX + gW) * 3,
              part.begin() + r * gW * 3);
  const int band = vqdata::VideoBandNumber(part.data(), gW, gH, gW * 3);
  // A negative number means no band could be read, as on a screen without the movie, and is not
  // recorded. Repeated passes over one frame keep the time of the first.
  if (band >= 0 && (gSeen.empty() || gSeen.back().band != band)) gSeen.push_back({band, PlatTestClockNow() - gStart});
}

bool ReadGlide(std::vector<u8>* rgb) {
  // Sized before the call because the renderer writes through a bare pointer.
  rgb->assign(640 * 480 * 3, 0);
  return gtGlideRenderer.ReadFrameBuffer(rgb->data()) != 0;
}

bool ReadD3DPrimary(std::vector<u8>* rgb) {
  PlatD3DSurfaceDesc d;
  // On a failed lock Pass drops this pass and records nothing.
  if (PlatD3DLock(Direct3DPrimary(), &d, DDLOCK_WAIT | DDLOCK_READONLY) != D3D_OK) return false;
  rgb->assign(640 * 480 * 3, 0);
  const u32 bytes = d.format.bitCount / 8;
  for (u32 y = 0; y < 480 && y < d.height; ++y)
    for (u32 x = 0; x < 640 && x < d.width; ++x) {
      // Rows are stepped by the surface's pitch, which may be larger than width times bytes per
      // pixel.
      const u8* p = static_cast<const u8*>(d.surface) + static_cast<std::size_t>(y) * d.pitch + x * bytes;
      u8* o = &(*rgb)[(y * 640 + x) * 3];
      if (bytes >= 3) {
        // With three or four bytes a pixel, blue comes first in memory, so the order is reversed
        // for RGB.
        o[0] = p[2], o[1] = p[1], o[2] = p[0];
      } else {
        const u32 v = p[0] | p[1] << 8;
        // A green mask of 0x3E0 covers bits 5 to 9, which puts red at bit 10; otherwise green has
        // six bits and red starts at bit 11.
        const bool five = d.format.greenMask == 0x3E0;
        // Channels are widened by shifting, so full red 31 becomes 248, not 255; the low bits stay
        // zero.
        o[0] = static_cast<u8>(((v >> (five ? 10 : 11)) & 31) << 3);
        o[1] = static_cast<u8>(five ? ((v >> 5) & 31) << 3 : ((v >> 5) & 63) << 2);
        o[2] = static_cast<u8>((v & 31) << 3);
      }
    }
  PlatD3DUnlock(Direct3DPrimary());
  return true;
}

class Cutscene : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kLogToStderr);
    PlatLayerSetHeadless(true);
    PlatTestClockEnable(true);
    VqGfxBlitInit(&m_callbacks);
    m_window = PlatWindowCreate(PlatDefWindowProc);
    KFileSetBasePath((PlatHostToGamePath(m_dir.Path()) + "\\").c_str());
  }
  void TearDown() override {
    // Still null in the panel tests, which use loose files and never call Archive.
    if (m_archive) KFileCloseArchive(m_archive);
    KFileSetBasePath("");
    PlatWindowDestroy(m_window);
    PlatTestClockEnable(false);
    // Keeps one test's reader from carrying over into the next.
    gRead = nullptr;
  }
  // Packs the bytes uncompressed as the only entry of videos.yaq and leaves the archive open until
  // TearDown. It returns void because the ASSERT macros need that.
  void Archive(const std::string& name, const std::vector<u8>& bytes) {
    yaq::SourceFile f;
    f.name = name;
    f.data = bytes;
    yaq::PackOptions options;
    options.compression = yaq::Compression::None;
    std::string why;
    ASSERT_TRUE(yaq::WriteArchive(m_dir / "videos.yaq", {f}, options, nullptr, &why)) << why;
    ASSERT_TRUE(KFileOpenArchive((PlatHostToGamePath(m_dir.Path()) + "\\videos.yaq").c_str(), 0, 0, &m_archive));
  }
  // Plays the movie and checks what the screen showed.
  void Play(RendererInterface* r, const vqdata::VideoCard& card, u64 endAt) {
    gSeen.clear();
    gW = card.width, gH = card.height;
    // Centres the movie: 320x96 lands at x 160, y 192.
    gX = (640 - gW) / 2, gY = (480 - gH) / 2;
    gStart = PlatTestClockNow();
    testing::internal::CaptureStderr();
    r->PlayCutscene("movie.bik", 0, Pass);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(PlatTestClockNow() - gStart, endAt);
    // The loop may end on the pass after the last frame: the screen keeps it.
    Pass();
    // The extra pass above cannot add a duplicate, because Pass ignores a number equal to the last
    // one. If it does add the last frame, that entry still has to carry the frame's due time.
    ASSERT_EQ(gSeen.size(), card.frames) << log;
    for (u32 k = 0; k < card.frames; ++k) {
      EXPECT_EQ(gSeen[k].band, static_cast<int>(k));
      // Multiplied before dividing to keep whole milliseconds: frame 3 at 25 fps is due at 75 - 75
      // + 120 = 120 ms.
      EXPECT_EQ(gSeen[k].at, k * 1000u / card.fps);
    }
    EXPECT_THAT(log, HasSubstr("Video: cutscene movie.bik ended at frame " + std::to_string(card.frames)));
    EXPECT_EQ(r->IsCutscenePlaying(), 0u);
  }

  vqtest::TempRoot m_root;
  vqtest::TempDir m_dir;
  HKARCHIVE m_archive = nullptr;
  FrontDisplaySettings m_settings{};
  SoftwareBlitCallbacks m_callbacks{};
  PlatHwnd m_window = 0;
};

class GlideVideo : public Cutscene {};
class D3DVideo : public Cutscene {};

TEST_F(GlideVideo, CutsceneFramesReachTheFrontBufferInOrder) {
  const vqdata::VideoCard card{320, 96, 10, 25, 0};
  Archive("movie.bik", [&] {
    std::vector<u8> file;
    std::string why;
    // EXPECT rather than ASSERT, since this lambda returns a value.
    EXPECT_TRUE(vqdata::BuildVideo(card, &file, &why));
    return file;
  }());
  PlatGlideBoard board;
  PlatGlideUseRecording(board);
  RendererInterface* r = &gtGlideRenderer;
  ASSERT_EQ(r->Initialize(nullptr), 1u);
  ASSERT_EQ(r->OpenDisplay(&m_settings, &m_callbacks), 1u);
  ASSERT_EQ(r->CreateDisplay(m_window, 0), 1u);
  ASSERT_EQ(r->SetCutsceneMode(), 1u);
  gRead = ReadGlide;
  // The last of ten frames is due at 9 * 40 = 360 ms, so the hold to 500 ms decides the end.
  Play(r, card, 500);
  r->Shutdown();
  PlatGlideUseDefault();
}

TEST_F(D3DVideo, CutsceneFramesReachThePrimarySurfaceInOrder) {
  const vqdata::VideoCard card{320, 96, 16, 25, 0};
  Archive("movie.bik", [&] {
    std::vector<u8> file;
    std::string why;
    EXPECT_TRUE(vqdata::BuildVideo(card, &file, &why));
    return file;
  }());
  PlatD3DDeviceInfo d = PlatD3DOpenGlDevice("test");
  PlatD3DUseTestDevices({d});
  // The device record is global, so it is cleared before this test sets its own flags.
  gD3DDevice = {};
  gD3DDevice.flags = D3D_FLAG_PRIMARY | D3D_FLAG_1555 | D3D_FLAG_CUTSCENE32;
  RendererInterface* r = &gtDirect3DRenderer;
  ASSERT_EQ(r->OpenDisplay(&m_settings, &m_callbacks), 1u);
  ASSERT_EQ(r->CreateDisplay(m_window, 0), 1u);
  ASSERT_EQ(r->SetCutsceneMode(), 1u);
  gRead = ReadD3DPrimary;
  // The last of sixteen frames is due at 15 * 40 = 600 ms, already past the 500 ms hold, so
  // playback ends there.
  Play(r, card, 600);
  r->Shutdown();
  PlatD3DUseDefault();
}

// The panel on the board: two textures of the frame's halves after the debug
// font's glyphs and ahead of the tile pools on a game screen, in the first
// block on a menu screen; the banner's quads at the video's size, then at the
// picture's.
TEST_F(GlideVideo, PanelTexturesAndQuads) {
  struct Case {
    u32 id;
    bool gameScreen;
  } cases[] = {{1, false}, {0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    PlatGlideBoard board;
    PlatGlideUseRecording(board);
    RendererInterface* r = &gtGlideRenderer;
    ASSERT_EQ(r->Initialize(nullptr), 1u);
    ASSERT_EQ(r->OpenDisplay(&m_settings, &m_callbacks), 1u);
    ASSERT_EQ(r->CreateDisplay(m_window, c.id), 1u);
    u8 rgb[768];
    PlatVideoFixedPalette(rgb);
    PaletteEntry palette[256];
    for (u32 i = 0; i < 256; ++i) palette[i] = {rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2], 0};
    r->SetPalette(palette);
    std::vector<u8> file;
    std::string why;
    ASSERT_TRUE(vqdata::BuildVideo({468, 60, 3, 25, 0}, &file, &why)) << why;
    vqtest::WriteText(m_dir / "panel.smk", std::string(file.begin(), file.end()));
    // The panel's left edge is x 100 and its bottom edge y 200, so a 60-row video starts at y 140.
    VideoRecord v{nullptr, 0, 100, 200};
    r->VideoOpen("panel.smk", &v, 's');
    ASSERT_NE(v.handle, nullptr);
    ASSERT_EQ(r->BeginScene(0, 0, 0, 0), 1u);
    // Cleared after BeginScene, so the draws counted below come only from the panel call and
    // EndScene.
    PlatGlideClearLog();
    r->VideoDrawFrame(&v);
    r->EndScene();
    const auto& draws = PlatGlideDraws();
    ASSERT_EQ(draws.size(), 4u);
    // Even draws are the left half, x 100 to 356, and odd ones the right half, 356 to 568: 256 +
    // 212 = 468 columns.
    for (u32 q = 0; q < 4; ++q) {
      const PlatGlideDraw& d = draws[q];
      ASSERT_EQ(d.vertices.size(), 4u);
      EXPECT_EQ(d.vertices[0].x, q % 2 ? 356.0f : 100.0f);
      EXPECT_EQ(d.vertices[0].y, 140.0f);
      EXPECT_EQ(d.vertices[2].x, q % 2 ? 568.0f : 356.0f);
      EXPECT_EQ(d.vertices[2].y, 200.0f);
      EXPECT_EQ(d.width, 256u);
      EXPECT_EQ(d.height, 64u);
    }
    const u32 left = draws[0].address, right = draws[1].address;
    EXPECT_EQ(right - left, 32768u);
    if (c.gameScreen) {
      EXPECT_GE(left, 96u * 128);
      // No floor tile may start before the end of the 32768 bytes counted from the right texture,
      // or tile uploads could overwrite the panel.
      for (i32 i = 0; i < gtFloorCache.nMaxNumItems; ++i) EXPECT_GE(gtFloorCache.tItems[i].address, right + 32768);
    } else {
      EXPECT_EQ(left, 0u);
    }
    // 40 ms on, the textures hold frame 1's halves through the game palette.
    PlatTestClockAdvanceTo(PlatTestClockNow() + 40);
    ASSERT_EQ(r->BeginScene(0, 0, 0, 0), 1u);
    r->VideoDrawFrame(&v);
    r->EndScene();
    const std::vector<u8>& memory = PlatGlideTextureMemory(0);
    std::vector<u8> frame(468 * 60 * 3);
    for (u32 y = 0; y < 60; ++y)
      for (u32 x = 0; x < 468; ++x) {
        // Texels are palette indices in rows of 256. Column 300 comes from the right texture at
        // offset 44 of its row.
        const u8 index = memory[(x < 256 ? left : right) + y * 256 + (x % 256)];
        std::memcpy(&frame[(y * 468 + x) * 3], &rgb[index * 3], 3);
      }
    EXPECT_EQ(vqdata::VideoBandNumber(frame.data(), 468, 60, 468 * 3), 1);
    r->VideoClose(&v);
    EXPECT_EQ(v.kind, 0);
    r->Shutdown();
  }
  PlatGlideUseDefault();
}

// The panel: the frame in both textures (the band's cells across them), two
// quads for a wide video, one for a narrow one, larger ones cut to the panel.
TEST_F(D3DVideo, PanelQuadsAndTheirTextures) {
  // Expected quads from left to right. The top is 200 less the height, with the size cut to
  // 512x64: the 600x80 video gives two full quads and a top of 136.
  struct Case {
    u32 width, height;
    std::vector<std::pair<float, float>> quads;  // right edge and its u
    float top;
  } cases[] = {
      {468, 60, {{100 + 256, 1.0f}, {100 + 468, 212.0f / 256}}, 140},
      {200, 48, {{100 + 200, 200.0f / 256}}, 152},
      {600, 80, {{100 + 256, 1.0f}, {100 + 512, 1.0f}}, 136},
  };
  PlatD3DDeviceInfo d = PlatD3DOpenGlDevice("test");
  PlatD3DUseTestDevices({d});
  gD3DDevice = {};
  gD3DDevice.flags = D3D_FLAG_PRIMARY | D3D_FLAG_1555;
  RendererInterface* r = &gtDirect3DRenderer;
  ASSERT_EQ(r->OpenDisplay(&m_settings, &m_callbacks), 1u);
  ASSERT_EQ(r->CreateDisplay(m_window, 1), 1u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    std::vector<u8> file;
    std::string why;
    ASSERT_TRUE(vqdata::BuildVideo({c.width, c.height, 3, 25, 0}, &file, &why)) << why;
    // A separate file name for each width, as the cases share one folder.
    const std::string name = "panel" + std::to_string(c.width) + ".smk";
    vqtest::WriteText(m_dir / name, std::string(file.begin(), file.end()));
    VideoRecord v{nullptr, 0, 100, 200};
    r->VideoOpen(name.c_str(), &v, 's');
    ASSERT_NE(v.handle, nullptr);
    ASSERT_EQ(r->BeginScene(0, 0, 0, 0), 1u);
    // One display serves all the cases and the list of draws keeps growing, so each case looks
    // only at entries from this index on.
    const std::size_t before = PlatD3DDrawnPrimitives().size();
    r->VideoDrawFrame(&v);
    r->EndScene();
    const auto& drawn = PlatD3DDrawnPrimitives();
    ASSERT_EQ(drawn.size() - before, c.quads.size());
    float left = 100;
    for (std::size_t q = 0; q < c.quads.size(); ++q) {
      const PlatD3DDrawn& fan = drawn[before + q];
      ASSERT_EQ(fan.vertices.size(), 4u);
      EXPECT_EQ(fan.vertices[0].x, left);
      EXPECT_EQ(fan.vertices[0].y, c.top);
      EXPECT_EQ(fan.vertices[1].y, 200.0f);
      EXPECT_EQ(fan.vertices[2].x, c.quads[q].first);
      EXPECT_FLOAT_EQ(fan.vertices[2].u, c.quads[q].second);
      EXPECT_EQ(fan.vertices[2].v, 1.0f);
      // The next quad must start exactly where this one ended, leaving no gap or overlap at the
      // seam.
      left = c.quads[q].first;
    }
    // 40 ms on, frame 1 in the textures: its band's cells read across the two halves.
    PlatTestClockAdvanceTo(PlatTestClockNow() + 40);
    ASSERT_EQ(r->BeginScene(0, 0, 0, 0), 1u);
    r->VideoDrawFrame(&v);
    r->EndScene();
    // Both 256x64 textures side by side, so column 44 of the second becomes column 300 here.
    std::vector<u8> rgb(static_cast<std::size_t>(512) * 64 * 3);
    for (u32 half = 0; half < 2; ++half) {
      PlatD3DSurfaceDesc t;
      ASSERT_EQ(PlatD3DLock(Direct3DVideoTexture(half), &t, DDLOCK_WAIT | DDLOCK_READONLY), D3D_OK);
      for (u32 y = 0; y < 64; ++y)
        for (u32 x = 0; x < 256; ++x) {
          u16 px = 0;
          // Each texel is two bytes with five bits a channel, red on top; memcpy avoids an
          // unaligned read.
          std::memcpy(&px, static_cast<const u8*>(t.surface) + static_cast<std::size_t>(y) * t.pitch + x * 2, 2);
          u8* o = &rgb[(y * 512 + half * 256 + x) * 3];
          o[0] = static_cast<u8>(((px >> 10) & 31) << 3);
          o[1] = static_cast<u8>(((px >> 5) & 31) << 3);
          o[2] = static_cast<u8>((px & 31) << 3);
        }
      PlatD3DUnlock(Direct3DVideoTexture(half));
    }
    // The 600x80 video is larger than this 512x64 buffer, so decoding it at its full size would
    // read past the end.
    if (c.width <= 512) {
      EXPECT_EQ(vqdata::VideoBandNumber(rgb.data(), c.width, c.height, 512 * 3), 1);
    }
    r->VideoClose(&v);
    EXPECT_EQ(v.handle, nullptr);
  }
  r->Shutdown();
  PlatD3DUseDefault();
}

}  // namespace
