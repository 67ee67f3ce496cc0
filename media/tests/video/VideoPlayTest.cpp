// The renderers' panel videos and cutscenes over the video layer: every frame
// in order with its number in the band, panels clipped to the frame, the
// picture panel, the cutscene loop's timing, skips and failures.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Corbel/Src/SysInfo.h"
#include "Platform/PlatDDraw.h"
#include "Platform/PlatDisplay.h"
#include "Platform/PlatFile.h"
#include "Platform/PlatPath.h"
#include "Platform/PlatTime.h"
#include "Platform/PlatVideo.h"
#include "Platform/PlatWindow.h"
#include "Tessel/KFile.h"
#include "Tessel/KReg.h"
#include "VqDDraw/Src/DDraw.h"
#include "VqDDraw/Src/Raster.h"
#include "VqTest.h"
#include "gdi/GdiRenderer.h"
#include "kit/VideoWriter.h"
#include "media/VqGfxBlit.h"
#include "media/VqVideoPlay.h"
#include "tools/yaq/YaqArchive.h"

namespace {

using ::testing::HasSubstr;

const bool kLogToStderr = (setenv("VQ_LOG_TO_STDERR", "1", 1), true);
constexpr const char* kConfig = "Vharune II\\VideoConfig";

std::vector<u8> Card(const vqdata::VideoCard& card) {
  std::vector<u8> file;
  std::string why;
  EXPECT_TRUE(vqdata::BuildVideo(card, &file, &why)) << why;
  return file;
}

const PaletteEntry* FixedPalette() {
  static PaletteEntry p[256];
  static const bool made = [] {
    u8 rgb[768];
    PlatVideoFixedPalette(rgb);
    for (u32 i = 0; i < 256; ++i) p[i] = {rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2], 0};
    return true;
  }();
  (void)made;
  return p;
}

// The band of a w x h panel whose bottom-left corner is at (x, bottom) of an
// 8-bit frame in a palette; -1 when it is not there.
int FrameBand(const u8* frame, i32 pitch, const PaletteEntry* palette, i32 x, i32 bottom, u32 w, u32 h) {
  std::vector<u8> rgb(static_cast<std::size_t>(w) * h * 3);
  for (u32 r = 0; r < h; ++r)
    for (u32 c = 0; c < w; ++c) {
      const PaletteEntry& e = palette[frame[static_cast<std::size_t>(bottom - static_cast<i32>(h) + r) * pitch + x + c]];
      u8* o = &rgb[(static_cast<std::size_t>(r) * w + c) * 3];
      o[0] = e.red, o[1] = e.green, o[2] = e.blue;
    }
  return vqdata::VideoBandNumber(rgb.data(), w, h, w * 3);
}

// A folder with the videos as loose files and in a plain archive.
class VideoFolder {
 public:
  VideoFolder() {
    KFileSetBasePath((PlatHostToGamePath(m_root.Path()) + "\\").c_str());
  }
  ~VideoFolder() {
    for (HKARCHIVE a : m_archives) KFileCloseArchive(a);
    KFileSetBasePath("");
  }
  void Loose(const std::string& name, const std::vector<u8>& bytes) {
    ASSERT_TRUE(PlatFileWriteAtomic((m_root / name).c_str(), bytes.data(), bytes.size()));
  }
  // A plain archive (read in place) or a packed one (read whole).
  void Archive(const std::vector<std::pair<std::string, std::vector<u8>>>& files, bool packed = false) {
    std::vector<yaq::SourceFile> sources;
    for (const auto& [name, data] : files) {
      yaq::SourceFile f;
      f.name = name;
      f.data = data;
      sources.push_back(f);
    }
    yaq::PackOptions options;
    options.compression = packed ? yaq::Compression::Zlib : yaq::Compression::None;
    std::string why;
    const std::string name = "videos" + std::to_string(m_archives.size()) + ".yaq";
    ASSERT_TRUE(yaq::WriteArchive(m_root / name, sources, options, nullptr, &why)) << why;
    HKARCHIVE archive = nullptr;
    ASSERT_TRUE(KFileOpenArchive((PlatHostToGamePath(m_root.Path()) + "\\" + name).c_str(), 0, 0, &archive));
    m_archives.push_back(archive);
  }

 private:
  vqtest::TempDir m_root;
  std::vector<HKARCHIVE> m_archives;
};

std::string Captured(const std::function<void()>& call) {
  testing::internal::CaptureStderr();
  call();
  return testing::internal::GetCapturedStderr();
}

// ---- the software panels ------------------------------------------------------------------

class SoftwareVideo : public testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(kLogToStderr);
    PlatLayerSetHeadless(true);
    PlatDisplayReset();
    SysFillSystemInfo();
    PlatDDClearFaults();
    VqGfxBlitInit(&m_callbacks);
    PlatTestClockEnable(true);
    m_window = PlatWindowCreateEx("VideoTest", "VideoTest", 0, 0, 0, 0, 640, 480, PlatDefWindowProc);
  }
  void TearDown() override {
    if (m_open) {
      r->ReleaseDisplay();
      r->Shutdown();
    }
    PlatWindowDestroy(m_window);
    PlatTestClockEnable(false);
  }
  void Use(RendererInterface* renderer) {
    r = renderer;
    if (r == &gtDDrawRenderer) {
      // 32-bit cutscenes on the primary driver.
      KRegSaveString(kConfig, "DeviceName", 0, "Card");
      KRegSaveValue(kConfig, "dwFlags", 0, 1 | 2);
    }
    ASSERT_EQ(r->Initialize(nullptr), 1u);
    ASSERT_EQ(r->OpenDisplay(&m_settings, &m_callbacks), 1u);
    ASSERT_EQ(r->CreateDisplay(m_window, 0), 1u);
    m_open = true;
    r->SetPalette(FixedPalette());
  }
  // One frame drawn over a cleared buffer: the panel's call and a copy of the frame.
  std::vector<u8> DrawOnce(VideoRecord* v) {
    EXPECT_EQ(r->BeginScene(0, 0, 0, 0), 1u);
    std::memset(gpFrameBuffer, 7, static_cast<std::size_t>(gnBufferWidth) * gnBufferHeight);
    r->VideoDrawFrame(v);
    std::vector<u8> frame(gpFrameBuffer, gpFrameBuffer + static_cast<std::size_t>(gnBufferWidth) * gnBufferHeight);
    EXPECT_EQ(r->EndScene(), 1u);
    return frame;
  }

  RendererInterface* r = nullptr;
  FrontDisplaySettings m_settings{};
  SoftwareBlitCallbacks m_callbacks{};
  PlatHwnd m_window = 0;
  bool m_open = false;
  vqtest::TempRoot m_home;  // the registry the device choice is read from
};

struct Renderer {
  const char* name;
  RendererInterface* table;
  bool closeClearsKind;
};
const Renderer kSoftware[] = {{"GdiVideo", &gtGdiRenderer, true}, {"DDrawVideo", &gtDDrawRenderer, false}};

class GdiVideo : public SoftwareVideo {};
class DDrawVideo : public SoftwareVideo {};

void PanelPlaysEveryFrameAndEndsItself(SoftwareVideo* t, const Renderer& renderer) {
  VideoFolder folder;
  const vqdata::VideoCard card{468, 60, 12, 25, 0};
  folder.Loose("panel.smk", Card(card));
  t->Use(renderer.table);
  VideoRecord v{nullptr, 0, 86, 130};
  std::string log = Captured([&] { t->r->VideoOpen("panel.smk", &v, 's'); });
  ASSERT_NE(v.handle, nullptr);
  EXPECT_THAT(log, HasSubstr("Video: open panel.smk frames 12 468x60"));
  const u64 start = PlatTestClockNow();
  std::vector<int> bands;
  for (u32 k = 0; k < card.frames; ++k) {
    PlatTestClockAdvanceTo(start + k * 40);
    const std::vector<u8> frame = t->DrawOnce(&v);
    if (!v.handle) break;
    bands.push_back(FrameBand(frame.data(), gnBufferWidth, FixedPalette(), 86, 130, 468, 60));
    // Nothing beside the panel is touched.
    EXPECT_EQ(frame[static_cast<std::size_t>(129) * gnBufferWidth + 85], 7);
    EXPECT_EQ(frame[static_cast<std::size_t>(130) * gnBufferWidth + 86], 7);
    EXPECT_EQ(frame[static_cast<std::size_t>(69) * gnBufferWidth + 86], 7);
    // Between due ticks the same picture is drawn again.
    EXPECT_EQ(t->DrawOnce(&v), frame);
  }
  std::vector<int> expected;
  for (u32 k = 0; k + 1 < card.frames; ++k) expected.push_back(static_cast<int>(k));
  // The decode of the last frame closes the video before it is drawn.
  EXPECT_EQ(bands, expected);
  EXPECT_EQ(v.handle, nullptr);
  EXPECT_EQ(v.kind, renderer.closeClearsKind ? 0 : 's');
  // A closed record draws nothing.
  const std::vector<u8> after = t->DrawOnce(&v);
  EXPECT_EQ(after[static_cast<std::size_t>(100) * gnBufferWidth + 100], 7);
}

TEST_F(GdiVideo, PanelPlaysEveryFrameAndEndsItself) { PanelPlaysEveryFrameAndEndsItself(this, kSoftware[0]); }
TEST_F(DDrawVideo, PanelPlaysEveryFrameAndEndsItself) { PanelPlaysEveryFrameAndEndsItself(this, kSoftware[1]); }

void PanelsReachingOutsideAreClipped(SoftwareVideo* t, const Renderer& renderer) {
  VideoFolder folder;
  folder.Loose("panel.smk", Card({468, 60, 2, 25, 0}));
  t->Use(renderer.table);
  struct Case {
    i32 x, y;
  } cases[] = {{-100, 30}, {400, 470}, {200, 20}, {300, 520}, {-500, 30}, {700, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    VideoRecord v{nullptr, 0, c.x, c.y};
    t->r->VideoOpen("panel.smk", &v, 's');
    ASSERT_NE(v.handle, nullptr);
    const std::vector<u8> frame = t->DrawOnce(&v);
    // Inside the frame the panel's pixels are there: the bars below the band.
    const i32 px = std::max(c.x, 0) + 1, py = std::min(c.y, gnBufferHeight) - 2;
    const bool visible = c.x + 468 > 0 && c.x < gnBufferWidth && c.y - 60 < gnBufferHeight && c.y > 0;
    if (visible) {
      EXPECT_NE(frame[static_cast<std::size_t>(py) * gnBufferWidth + px], 7);
    }
    t->r->VideoClose(&v);
  }
}

TEST_F(GdiVideo, PanelsReachingOutsideAreClipped) { PanelsReachingOutsideAreClipped(this, kSoftware[0]); }
TEST_F(DDrawVideo, PanelsReachingOutsideAreClipped) { PanelsReachingOutsideAreClipped(this, kSoftware[1]); }

std::vector<u8> Pcx(u32 w, u32 h) {
  // A picture of the given size through the kit's PCX writer for 468 x 60
  // cards is not sized freely, so this one is written here: one colour run a row.
  std::vector<u8> out(128, 0);
  out[0] = 10, out[1] = 5, out[2] = 1, out[3] = 8;
  out[8] = static_cast<u8>(w - 1), out[9] = static_cast<u8>((w - 1) >> 8);
  out[10] = static_cast<u8>(h - 1), out[11] = static_cast<u8>((h - 1) >> 8);
  out[65] = 1;
  const u32 line = (w + 1) & ~1u;
  out[66] = static_cast<u8>(line), out[67] = static_cast<u8>(line >> 8);
  out[68] = 1;
  for (u32 y = 0; y < h; ++y)
    for (u32 x = 0; x < line;) {
      const u32 run = std::min<u32>(63, line - x);
      out.push_back(static_cast<u8>(0xC0 | run));
      out.push_back(static_cast<u8>(y < h / 2 ? 5 : 180));  // blue above, red below
      x += run;
    }
  out.push_back(12);
  u8 rgb[768];
  PlatVideoFixedPalette(rgb);
  out.insert(out.end(), rgb, rgb + 768);
  return out;
}

void PicturePanel(SoftwareVideo* t, const Renderer& renderer) {
  VideoFolder folder;
  folder.Loose("good.pcx", Pcx(468, 60));
  folder.Loose("tall.pcx", Pcx(468, 61));
  folder.Loose("narrow.pcx", Pcx(467, 60));
  t->Use(renderer.table);
  struct Case {
    const char* name;
    bool shown;
  } cases[] = {{"good.pcx", true}, {"tall.pcx", false}, {"narrow.pcx", false}, {"missing.pcx", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VideoRecord v{nullptr, 0, 50, 200};
    t->r->VideoOpen(c.name, &v, 'p');
    EXPECT_EQ(v.kind, 'p');
    const std::vector<u8> frame = t->DrawOnce(&v);
    const auto at = [&](i32 x, i32 y) { return frame[static_cast<std::size_t>(y) * gnBufferWidth + x]; };
    if (c.shown) {
      EXPECT_EQ(at(50, 140), 5);   // the first row at y - 60
      EXPECT_EQ(at(517, 199), 180);  // the last row on y - 1, the last column at x + 467
      EXPECT_EQ(at(50, 200), 7);
      EXPECT_EQ(at(518, 199), 7);
      EXPECT_EQ(at(50, 139), 7);
    } else {
      EXPECT_EQ(at(50, 140), 7);
      EXPECT_EQ(at(300, 199), 7);
    }
    t->r->VideoClose(&v);
  }
}

TEST_F(GdiVideo, PicturePanelOnlyAt468By60) { PicturePanel(this, kSoftware[0]); }
TEST_F(DDrawVideo, PicturePanelOnlyAt468By60) { PicturePanel(this, kSoftware[1]); }

TEST_F(GdiVideo, ACinematicIsSkippedInAWindow) {
  Use(&gtGdiRenderer);
  EXPECT_EQ(r->SetCutsceneMode(), 0u);
  const std::string log = Captured([&] { r->PlayCutscene("DATA\\LOCAL\\video\\ENG\\vqintro640x292.bik", 0, nullptr); });
  EXPECT_THAT(log, HasSubstr("Video: cutscene skipped (renderer 1)"));
  EXPECT_EQ(r->IsCutscenePlaying(), 0u);
}

TEST_F(DDrawVideo, APanelOutsideAFrameDrawsNothingAndADueFrameWaitsForTheWindow) {
  VideoFolder folder;
  folder.Loose("panel.smk", Card({468, 60, 3, 25, 0}));
  Use(&gtDDrawRenderer);
  VideoRecord v{nullptr, 0, 0, 60};
  r->VideoOpen("panel.smk", &v, 's');
  ASSERT_NE(v.handle, nullptr);
  r->VideoDrawFrame(&v);  // no frame buffer between scenes: decoded, not drawn
  EXPECT_EQ(v.handle->frameNum, 1u);
  // A second open on a record that holds a video keeps it.
  PlatVideoHandle* before = v.handle;
  r->VideoOpen("panel.smk", &v, 's');
  EXPECT_EQ(v.handle, before);
  r->VideoClose(&v);
  EXPECT_EQ(v.handle, nullptr);
}

// ---- the cutscene loop (the full-screen software renderer) --------------------------------

class Cutscene : public SoftwareVideo {
 protected:
  void SetUp() override {
    SoftwareVideo::SetUp();
    gSelf = this;
  }
  void TearDown() override {
    gSelf = nullptr;
    SoftwareVideo::TearDown();
  }
  // The band on the primary surface now, of a w x h movie at (x, y).
  int PrimaryBand(u32 x, u32 y, u32 w, u32 h) {
    PlatDDSurfaceDesc desc{};
    if (PlatDDLock(DDrawPrimarySurface(), nullptr, &desc, DDLOCK_WAIT) != DD_OK) return -2;
    std::vector<u8> rgb(static_cast<std::size_t>(w) * h * 3);
    for (u32 r = 0; r < h; ++r)
      for (u32 c = 0; c < w; ++c) {
        const u8* p = static_cast<const u8*>(desc.surface) + static_cast<std::size_t>(y + r) * desc.pitch + (x + c) * 4;
        u8* o = &rgb[(static_cast<std::size_t>(r) * w + c) * 3];
        o[0] = p[2], o[1] = p[1], o[2] = p[0];
      }
    PlatDDUnlock(DDrawPrimarySurface(), nullptr);
    return vqdata::VideoBandNumber(rgb.data(), w, h, w * 3);
  }
  static void Pass() {
    Cutscene* t = gSelf;
    ++t->m_passes;
    if (t->m_clickAt >= 0 && static_cast<int>(t->m_seen.size()) == t->m_clickAt + 1 && !t->m_clicked) {
      PlatPostMessage(t->m_window, PLAT_WM_LBUTTONDOWN, 1, 0);
      t->m_clicked = true;
    }
    const int band = t->PrimaryBand(t->m_x, t->m_y, t->m_w, t->m_h);
    if (band >= 0 && (t->m_seen.empty() || t->m_seen.back().first != band))
      t->m_seen.push_back({band, PlatTestClockNow() - t->m_start});
  }
  static Cutscene* gSelf;
  std::vector<std::pair<int, u64>> m_seen;  // band, ms after the start
  u64 m_start = 0;
  u32 m_x = 0, m_y = 0, m_w = 0, m_h = 0;
  int m_clickAt = -1;
  bool m_clicked = false;
  u32 m_passes = 0;
};
Cutscene* Cutscene::gSelf = nullptr;

TEST_F(Cutscene, FramesComeAtTheirDueTicksAndTheLastIsHeldTo500Ms) {
  VideoFolder folder;
  struct Case {
    vqdata::VideoCard card;
    u32 mode;
    u64 endAt;  // ms after the start the loop ends
  } cases[] = {
      {{320, 120, 8, 25, 440}, 0, 500},  // 280 ms of frames: held to 500
      {{160, 64, 20, 25, 0}, 0, 760},    // the last frame due at 760 ms
      {{160, 64, 6, 25, 0}, 2, 500},     // rows doubled
  };
  // The first two read in place from a plain archive, the third whole from a packed one.
  std::vector<std::pair<std::string, std::vector<u8>>> files;
  for (u32 i = 0; i < 2; ++i) files.push_back({"movie" + std::to_string(i) + ".bik", Card(cases[i].card)});
  folder.Archive(files);
  folder.Archive({{"movie2.bik", Card(cases[2].card)}}, true);
  Use(&gtDDrawRenderer);
  ASSERT_EQ(r->SetCutsceneMode(), 1u);
  for (u32 i = 0; i < 3; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(i);
    m_seen.clear();
    m_w = c.card.width;
    m_h = c.card.height * (c.mode == 2 ? 2 : 1);
    m_x = (640 - m_w) / 2;
    m_y = (480 - m_h) / 2;
    m_start = PlatTestClockNow();
    const std::string name = "movie" + std::to_string(i) + ".bik";
    const std::string log = Captured([&] { r->PlayCutscene(name.c_str(), c.mode, Pass); });
    EXPECT_EQ(PlatTestClockNow() - m_start, c.endAt);
    // The loop may end on the pass after the last frame: the screen keeps it.
    if (m_seen.size() + 1 == c.card.frames) m_seen.push_back({PrimaryBand(m_x, m_y, m_w, m_h), c.endAt});
    ASSERT_EQ(m_seen.size(), c.card.frames);
    for (u32 k = 0; k < c.card.frames; ++k) {
      EXPECT_EQ(m_seen[k].first, static_cast<int>(k));
      EXPECT_EQ(m_seen[k].second, k * 40u);
    }
    EXPECT_THAT(log, HasSubstr("Video: cutscene " + name + " ended at frame " + std::to_string(c.card.frames)));
    EXPECT_EQ(r->IsCutscenePlaying(), 0u);
    // The window shows the cutscene display: the last frame in its place.
    std::vector<u8> shown;
    u32 w = 0, h = 0;
    ASSERT_TRUE(PlatDisplayLastPresented(&shown, &w, &h));
    ASSERT_EQ(w, 640u);
    ASSERT_EQ(h, 480u);
    std::vector<u8> part(static_cast<std::size_t>(m_w) * m_h * 3);
    for (u32 row = 0; row < m_h; ++row)
      std::copy(shown.begin() + ((m_y + row) * 640 + m_x) * 3, shown.begin() + ((m_y + row) * 640 + m_x + m_w) * 3,
                part.begin() + row * m_w * 3);
    EXPECT_EQ(vqdata::VideoBandNumber(part.data(), m_w, m_h, m_w * 3), static_cast<int>(c.card.frames) - 1);
  }
}

TEST_F(Cutscene, AClickEndsItAtTheNextPassAndFailuresShowNothing) {
  VideoFolder folder;
  std::vector<u8> movie = Card({160, 64, 30, 25, 0});
  folder.Archive({{"movie.bik", movie}, {"text.bik", std::vector<u8>(100, 'x')}});
  Use(&gtDDrawRenderer);
  ASSERT_EQ(r->SetCutsceneMode(), 1u);
  m_w = 160, m_h = 64, m_x = 240, m_y = 208;
  m_clickAt = 3;
  m_start = PlatTestClockNow();
  const std::string log = Captured([&] { r->PlayCutscene("movie.bik", 0, Pass); });
  ASSERT_GE(m_seen.size(), 4u);
  EXPECT_LE(m_seen.size(), 5u);
  EXPECT_THAT(log, HasSubstr("Video: cutscene movie.bik ended at frame"));
  struct Case {
    const char* name;
    const char* logged;
  } failures[] = {{"missing.bik", "Video: refused missing.bik (no such file)"},
                  {"text.bik", "Video: refused text.bik (not an Ogg stream)"}};
  for (const Case& c : failures) {
    SCOPED_TRACE(c.name);
    m_passes = 0;
    const u64 before = PlatTestClockNow();
    const std::string failed = Captured([&] { r->PlayCutscene(c.name, 0, Pass); });
    EXPECT_THAT(failed, HasSubstr(c.logged));
    EXPECT_EQ(m_passes, 0u);
    EXPECT_EQ(PlatTestClockNow(), before);
  }
}

TEST(CutsceneRules, OpenFlagsAndPlacement) {
  struct Mode {
    u32 mode, flags;
  } modes[] = {{1, 0x30800000u}, {2, 0x10800000u}, {3, 0x40800000u}, {7, 0x00800000u}, {0, 0x00800000u}};
  for (const Mode& m : modes) EXPECT_EQ(VideoMovieFlags(m.mode), m.flags) << m.mode;
  struct Place {
    u32 screenW, screenH, w, h, x, y;
  } places[] = {{800, 600, 640, 292, 80, 154}, {800, 600, 634, 292, 84, 154}, {640, 480, 640, 480, 0, 0},
                {640, 480, 700, 500, 0, 0}, {640, 480, 321, 101, 160, 189}};
  for (const Place& p : places) {
    u32 x = 1, y = 1;
    VideoMoviePlace(p.screenW, p.screenH, p.w, p.h, &x, &y);
    EXPECT_EQ(x, p.x) << p.w;
    EXPECT_EQ(y, p.y) << p.h;
  }
}

}  // namespace
