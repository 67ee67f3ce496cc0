// The board library on its recording backend: texture memory and its
// downloads, the queries the board answers, the vertex layout a draw is read
// through, the state a draw takes and the frame-buffer lock.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Platform/PlatGlide.h"
#include "Platform/PlatModule.h"

namespace {

// The cast is unchecked, so Fn must match the entry's real signature. An unknown name gives null,
// and calling the result would crash.
template <class Fn>
Fn Entry(const char* name) {
  return reinterpret_cast<Fn>(PlatModuleSymbol(PlatModuleLoad("glide3x.dll"), name));
}

class PlatGlide : public testing::Test {
 protected:
  void SetUp() override {
    // Each texture unit gets only 64 KB, so the end of its memory is easy to reach and the address
    // queries have a known answer.
    PlatGlideBoard board;
    board.tmuBytes = 0x10000;
    // The backend is chosen before the library is started and a window opened on it. TearDown goes
    // the other way and shuts the library down before the default backend returns.
    PlatGlideUseRecording(board);
    Entry<GrVoidFn>("_grGlideInit@0")();
    ASSERT_NE(Entry<GrSstWinOpenFn>("_grSstWinOpen@28")(1, GR_RESOLUTION_640x480, 0, GR_COLORFORMAT_RGBA, 0, 2, 0), 0u);
  }
  void TearDown() override {
    Entry<GrVoidFn>("_grGlideShutdown@0")();
    PlatGlideUseDefault();
  }
};

TEST_F(PlatGlide, ADownloadReplacesWhatWasAtItsAddresses) {
  auto download = Entry<GrTexDownloadMipMapFn>("_grTexDownloadMipMap@16");
  std::vector<u8> a(64, 1), b(32 * 32, 2);
  GrTexInfo small{3, 3, 0, GR_TEXFMT_P_8, a.data()};  // 8 x 8
  GrTexInfo block{5, 5, 0, GR_TEXFMT_P_8, b.data()};  // 32 x 32
  download(GR_TMU0, 100, GR_MIPMAPLEVELMASK_BOTH, &small);
  // The first texture fills addresses 100 to 163 and this one starts at 132, inside it. So 131
  // keeps the old value, while 132 to 163 take the new one.
  download(GR_TMU0, 132, GR_MIPMAPLEVELMASK_BOTH, &block);
  // This is a reference to the unit's memory, so the checks after the next downloads see their
  // effect without fetching it again.
  const std::vector<u8>& m = PlatGlideTextureMemory(0);
  EXPECT_EQ(m[131], 1);
  EXPECT_EQ(m[132], 2);
  EXPECT_EQ(m[163], 2);
  // Past the unit's end a download keeps to its memory.
  download(GR_TMU0, 0x10000 - 10, GR_MIPMAPLEVELMASK_BOTH, &block);
  // Ten of the block's 1024 bytes fit before the end. They are written, the last byte included,
  // and the memory does not grow for the rest.
  EXPECT_EQ(m.size(), 0x10000u);
  EXPECT_EQ(m.back(), 2);
  download(GR_TMU2, 0, GR_MIPMAPLEVELMASK_BOTH, &block);  // no such unit: nothing
  u32 w = 0, h = 0;
  // The larger side is 2 to the 8th, 256, and the ratio of -3 makes the width the smaller one by
  // three halvings: 256 / 8 = 32.
  const GrTexInfo tall{8, 8, -3, GR_TEXFMT_P_8, nullptr};
  PlatGlideTexSize(&tall, &w, &h);
  EXPECT_EQ(w, 32u);
  EXPECT_EQ(h, 256u);
}

TEST_F(PlatGlide, TheBoardAnswersItsQueries) {
  auto get = Entry<GrGetFn>("_grGet@12");
  i32 v = -1;
  // The answer is the number of bytes written: 4 for a known query, and 0 for a buffer that is too
  // short or a query that is unknown.
  EXPECT_EQ(get(GR_NUM_BOARDS, 4, &v), 4u);
  EXPECT_EQ(v, 1);
  EXPECT_EQ(get(GR_NUM_TMU, 4, &v), 4u);
  EXPECT_EQ(v, 2);
  EXPECT_EQ(get(GR_TEXTURE_ALIGN, 4, &v), 4u);
  EXPECT_EQ(v, 8);
  EXPECT_EQ(get(GR_NUM_TMU, 2, &v), 0u) << "too few bytes";
  EXPECT_EQ(get(999, 4, &v), 0u);
  EXPECT_EQ(Entry<GrTexAddressFn>("_grTexMaxAddress@4")(1), 0x10000u);
  // The board has two units, numbered 0 and 1, so unit 2 has no memory to report.
  EXPECT_EQ(Entry<GrTexAddressFn>("_grTexMaxAddress@4")(2), 0u);
}

TEST_F(PlatGlide, DrawsAreReadThroughTheLayoutWithTheirState) {
  auto layout = Entry<GrVertexLayoutFn>("_grVertexLayout@12");
  // The offsets follow struct V: colour at 0, x and y from 4, s and t from 12. A field moved in V
  // needs its offset moved here too.
  layout(GR_PARAM_XY, 4, GR_PARAM_ENABLE);
  layout(GR_PARAM_PARGB, 0, GR_PARAM_ENABLE);
  layout(GR_PARAM_ST0, 12, GR_PARAM_ENABLE);
  Entry<GrCombineFn>("_grColorCombine@20")(GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_LOCAL,
                                            GR_COMBINE_LOCAL_ITERATED, GR_COMBINE_OTHER_TEXTURE, 0);
  GrTexInfo info{5, 5, 0, GR_TEXFMT_P_8, nullptr};
  Entry<GrTexSourceFn>("_grTexSource@16")(GR_TMU0, 2048, GR_MIPMAPLEVELMASK_BOTH, &info);
  Entry<GrConstantColorValueFn>("_grConstantColorValue@4")(0x11223344);
  struct V {
    u32 argb;
    float x, y, s, t;
  } v[3] = {{0xFF102030, 1, 2, 0, 0}, {0xFF102030, 30, 2, 256, 0}, {0xFF102030, 1, 40, 0, 256}};
  // Clearing the log drops the setup calls but not the state they set: the draw below still
  // reports the texture address and the constant colour.
  PlatGlideClearLog();
  Entry<GrDrawVertexArrayContiguousFn>("_grDrawVertexArrayContiguous@16")(GR_TRIANGLES, 3, v, sizeof(V));
  ASSERT_EQ(PlatGlideDraws().size(), 1u);
  const PlatGlideDraw& d = PlatGlideDraws()[0];
  EXPECT_EQ(d.vertices[1].x, 30);
  EXPECT_EQ(d.vertices[2].y, 40);
  EXPECT_EQ(d.vertices[1].s, 256);
  EXPECT_EQ(d.vertices[0].argb, 0xFF102030u);
  EXPECT_EQ(d.tmu, 0);
  EXPECT_EQ(d.address, 2048u);
  EXPECT_EQ(d.width, 32u);
  EXPECT_EQ(d.constant, 0x11223344u);
  // The entry ends with the vertex count, 3, and the stride, 20, which is four bytes of colour and
  // four floats.
  EXPECT_EQ(PlatGlideCallLog().back(), "grDrawVertexArrayContiguous 6 3 20");
}

TEST_F(PlatGlide, TheFrameBufferLockReads565) {
  // In the RGBA order chosen at open this is red 0xFF, green 0x80, blue 0xFF and alpha 0. Packed
  // as 565 it becomes 31, 32, 31, or 0xFC1F.
  Entry<GrBufferClearFn>("_grBufferClear@12")(0xFF80FF00u, 0, 0);
  auto lock = Entry<GrLfbLockFn>("_grLfbLock@24");
  auto unlock = Entry<GrLfbUnlockFn>("_grLfbUnlock@8");
  GrLfbInfo info{};
  ASSERT_EQ(lock(GR_LFB_READ_ONLY, GR_BUFFER_BACKBUFFER, GR_LFBWRITEMODE_ANY, 0, 0, &info), 1);
  // A row is 640 pixels of two bytes.
  EXPECT_EQ(info.strideInBytes, 1280u);
  EXPECT_EQ(static_cast<const u16*>(info.lfbPtr)[0], (31u << 11) | (0x80 >> 2) << 5 | 31);
  EXPECT_EQ(lock(GR_LFB_READ_ONLY, GR_BUFFER_BACKBUFFER, GR_LFBWRITEMODE_ANY, 0, 0, &info), 0) << "locked already";
  // The refused second lock did not add a level, so one unlock releases the buffer and another
  // finds nothing to release.
  EXPECT_EQ(unlock(GR_LFB_READ_ONLY, GR_BUFFER_BACKBUFFER), 1);
  EXPECT_EQ(unlock(GR_LFB_READ_ONLY, GR_BUFFER_BACKBUFFER), 0);
}

}  // namespace
