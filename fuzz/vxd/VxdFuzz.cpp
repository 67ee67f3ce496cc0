// Any bytes as a driver file: the version reader and the version it gives.
// Every offset inside comes from the file; the sanitizers catch a read past it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/PlatPath.h"
#include "fuzz/FuzzRoot.h"
#include "media/VqSound.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzRoot();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  static const std::string host = FuzzRoot() + "/DRIVER.VXD";
  static const std::string path = PlatHostToGamePath(host);
  FILE* f = std::fopen(host.c_str(), "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  const u32 need = VqSoundGetVxdVersionSize(path.c_str());
  std::vector<u8> buffer(need + 16);
  u32 got = static_cast<u32>(buffer.size());
  if (VqSoundReadVxdVersion(path.c_str(), &got, buffer.data()) && got != need) std::abort();
  u32 major = 0, minor = 0, build = 0;
  if (VqSoundGetDriverVersion(path.c_str(), &major, &minor, &build) && (major > 0xFFFF || minor > 0xFFFF))
    std::abort();
  return 0;
}
