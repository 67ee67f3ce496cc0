// Bytes as a video file through both faces of the video layer: opened, every
// frame decoded into a buffer (8-bit and 5-5-5) or copied into a surface in
// every format, closed. The sanitizers catch any write past a buffer; the
// frame number never passes the frame count.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/PlatFile.h"
#include "Platform/PlatVideo.h"
#include "fuzz/FuzzRoot.h"

namespace {

std::string gFile;
void Quiet(const char*) {}

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gFile = FuzzRoot() + "/video.ogv";
  PlatVideoSetLog(Quiet);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  // The panel face, into a buffer smaller than some pictures.
  if (PlatVideoHandle* v = PlatVideoOpen("fuzz", data, size)) {
    Check(v->width > 0 && v->height > 0 && v->frames > 0);
    std::vector<u8> small(200 * 40);
    std::vector<u16> wide(100 * 30);
    for (u32 k = 0; k < v->frames && k < 300; ++k) {
      PlatVideoToBuffer(v, 7, 3, 200, 40, small.data(), 0);
      if (k % 3 == 2) PlatVideoToBuffer(v, 90, 25, 200, 30, wide.data(), PLAT_VIDEO_BUFFER_555);
      const u32 before = v->frameNum;
      PlatVideoDoFrame(v);
      Check(v->frameNum <= v->frames);
      if (v->frameNum == before) break;  // damage ended it
      PlatVideoNextFrame(v);
    }
    PlatVideoClose(v);
  }
  // The movie face, from a file, rows doubled on odd sizes.
  if (!PlatFileWriteAtomic(gFile.c_str(), data, size)) return 0;
  PlatFile* file = PlatFileOpen(gFile.c_str(), PLAT_FILE_READ);
  if (!file) return 0;
  PlatVideoHandle* m = PlatMovieOpen(file, size % 2 ? PLAT_MOVIE_DOUBLE_ROWS : 0, "fuzz");
  PlatFileClose(file);
  if (!m) return 0;
  u32 rate = 0, channels = 0;
  const std::vector<i16>& sound = PlatMovieSound(m, &rate, &channels);
  Check(sound.empty() || channels > 0);
  std::vector<u8> surface(160 * 4 * 90);
  const u32 formats[] = {PLAT_MOVIE_COPY_32, PLAT_MOVIE_COPY_24, PLAT_MOVIE_COPY_565, PLAT_MOVIE_COPY_555};
  for (u32 k = 0; k < m->frames && k < 300; ++k) {
    const u32 before = m->frameNum;
    PlatMovieDoFrame(m);
    Check(m->frameNum <= m->frames);
    const u32 f = formats[k % 4];
    const u32 bpp = f == PLAT_MOVIE_COPY_32 ? 4 : f == PLAT_MOVIE_COPY_24 ? 3 : 2;
    PlatMovieCopyToBuffer(m, surface.data(), 160 * bpp, 90, k % 5, k % 7, f);
    if (m->frameNum == before) break;
    PlatMovieNextFrame(m);
  }
  PlatMovieClose(m);
  return 0;
}
