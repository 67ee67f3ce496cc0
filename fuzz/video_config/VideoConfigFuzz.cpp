// Any bytes as the user's and the machine's settings stores (split at the
// first byte's offset), then the Direct3D renderer's Initialize over a test
// device on the recording layer and the video test tool's reading of its
// candidate slots: nothing halts and every name read stays terminated.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Corbel/Src/SysInfo.h"
#include "Platform/PlatD3D.h"
#include "Platform/PlatFile.h"
#include "Platform/PlatRegistry.h"
#include "Platform/PlatWindow.h"
#include "VqDirect3D/Src/Direct3D.h"
#include "VqVidTst/VidTestConfig.h"
#include "fuzz/FuzzRoot.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzRoot();
  for (PlatHive hive : {PLAT_HKEY_CURRENT_USER, PLAT_HKEY_LOCAL_MACHINE}) {
    const std::string store = PlatRegGetStorePath(hive);
    PlatMakeDirs(store.substr(0, store.rfind('/')).c_str());
  }
  PlatLayerSetHeadless(true);
  SysFillSystemInfo();
  PlatD3DUseTestDevices({PlatD3DOpenGlDevice("fuzz")});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const size_t split = size ? std::min<size_t>(data[0], size - 1) + 1 : 0;
  const std::string user = PlatRegGetStorePath(PLAT_HKEY_CURRENT_USER);
  const std::string machine = PlatRegGetStorePath(PLAT_HKEY_LOCAL_MACHINE);
  if (!PlatFileWriteAtomic(user.c_str(), data + (size ? 1 : 0), split ? split - 1 : 0)) return 0;
  if (!PlatFileWriteAtomic(machine.c_str(), data + split, size - split)) return 0;
  PlatRegResetCache();
  Direct3DResetDetection();
  Direct3DInitialize(nullptr);
  if (strnlen(Direct3DDeviceName(), 256) >= 256) std::abort();
  std::memset(gVidTestCandidates, 0, sizeof(gVidTestCandidates));
  VidTestLoadRecommendations();
  for (const VidTestCandidate& c : gVidTestCandidates)
    if (strnlen(c.name, sizeof(c.name)) >= sizeof(c.name)) std::abort();
  return 0;
}
