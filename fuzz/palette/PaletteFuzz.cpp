// Any bytes as an act's "pal.pl2" through the load step, and as a palette file
// through the quantiser. A file too short is refused with nothing changed; a
// long enough one (or the input repeated up to the size) loads, and its
// computed tables answer valid indices. The sanitizers catch any read past a
// buffer.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "VqWin/Src/VqWinPalette.h"
#include "media/VqCMPColor.h"
#include "fuzz/FuzzRoot.h"

namespace {

std::string gDir;
std::string gFile;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gDir = FuzzRoot();
  gFile = gDir + "/palette.pcx";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > PL2_SIZE + 4096) return 0;
  u32 n = static_cast<u32>(size);

  // The load step, on the bytes as they are.
  std::vector<u8> before(reinterpret_cast<const u8*>(VqWinGetPalette()),
                         reinterpret_cast<const u8*>(VqWinGetPalette()) + 1024);
  std::vector<u8> exact(data, data + size);  // a buffer of exactly the file's size
  bool taken = VqWinPaletteTakeFile(exact.data(), n);
  FuzzCheck(taken == (n >= PL2_SIZE));
  if (!taken) FuzzCheck(std::memcmp(before.data(), VqWinGetPalette(), 1024) == 0);

  // Repeated up to a whole file, it always loads.
  if (n > 0 && n < PL2_SIZE) {
    std::vector<u8> whole(PL2_SIZE);
    for (u32 i = 0; i < PL2_SIZE; ++i) whole[i] = data[i % n];
    FuzzCheck(VqWinPaletteTakeFile(whole.data(), PL2_SIZE));
    const PaletteEntry* p = VqWinGetPalette();
    for (u32 i = 0; i < 256; ++i) {
      FuzzCheck(p[i].flags == 5 && p[i].red == whole[i * 4] && p[i].blue == whole[i * 4 + 2]);
      FuzzCheck(VqWinGetColorTable(71)[i] == VqCMPGetNearestColor(p, 256, p[i].red, 0, 0));
    }
    FuzzCheck(std::memcmp(VqWinGetUnitColorTable(127), whole.data() + PL2_UNIT + 127 * 256, 256) == 0);
  }

  // The same bytes as a palette file of the quantiser.
  {
    std::ofstream f(gFile, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  u32 highest = n ? data[0] : 255;
  if (VqCMPQuantizerInit(gFile.c_str(), 0, static_cast<i32>(highest))) {
    u8 pixels[16];
    for (u32 i = 0; i < 16; ++i) pixels[i] = n ? data[(i * 7) % n] : 0;
    u8 out[4];
    VqCMPQuantizePixels(pixels, out, 4, nullptr);
    for (u8 index : out) FuzzCheck(index <= highest && (index >= 1 || highest == 0));
  }
  return 0;
}
