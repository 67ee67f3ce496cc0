// Glide detection: whether a board is usable through the Glide library,
// rated by its texture memory, in candidate slot 4.
#include <cstring>

#include "Platform/PlatGlide.h"
#include "Platform/PlatModule.h"
#include "VqVidTst/Src/VidTestTool.h"
#include "VqVidTst/VidTestConfig.h"

namespace {

constexpr u32 kMinTexture = 3670016;    // 3.5 MB
constexpr u32 kRecommended = 5242880;  // 5 MB
constexpr u32 kHardware = 161, kRenderer = 162, kVendor = 163, kVersion = 164;

// Filled by name from the library. The number after @ in a symbol is the size of its arguments in
// bytes, so each signature must agree: winOpen's seven 4-byte parameters make 28.
struct Entry {
  void (*init)();
  void (*shutdown)();
  i32 (*winClose)(u32);
  u32 (*texMax)(i32);
  u32 (*texMin)(i32);
  u32 (*winOpen)(u32, i32, i32, i32, i32, i32, i32);
  const char* (*getString)(u32);
  u32 (*get)(u32, u32, i32*);
  void (*select)(i32);
};

// F is deduced from the field, which gives the raw address that field's own signature. False means
// the symbol is absent.
template <typename F>
bool Resolve(PlatModuleHandle m, const char* name, F*& out) {
  out = reinterpret_cast<F*>(PlatModuleSymbol(m, name));
  return out != nullptr;
}

const char* Text(const char* s) { return s ? s : ""; }

// Hands the rating back so that each exit of GlideDetect stores and returns the same value: 0
// unusable, 1 enabled, 2 recommended.
i32 SetSlot(i32 recommend) {
  gVidTestCandidates[4].recommend = recommend;
  return recommend;
}

}  // namespace

i32 GlideDetect() {
  VidTestLog("Detecting boards which support Glide...");
  // The library stays loaded until the tool ends.
  PlatModuleHandle lib = PlatModuleLoad("glide3x.dll");
  if (!lib) {
    VidTestLog("Missing glide3x.dll.  Assuming no 3dfx boards present!");
    return SetSlot(0);
  }
  Entry e{};
  const bool all = Resolve(lib, "_grGlideInit@0", e.init) && Resolve(lib, "_grGlideShutdown@0", e.shutdown) &&
                   Resolve(lib, "_grSstWinClose@4", e.winClose) && Resolve(lib, "_grTexMaxAddress@4", e.texMax) &&
                   Resolve(lib, "_grTexMinAddress@4", e.texMin) && Resolve(lib, "_grSstWinOpen@28", e.winOpen) &&
                   Resolve(lib, "_grGetString@4", e.getString) && Resolve(lib, "_grGet@12", e.get) &&
                   Resolve(lib, "_grSstSelect@4", e.select);
  if (!all) {
    VidTestLog("Missing or incomplete glide3x.dll.  Assuming no 3dfx boards present!");
    return SetSlot(0);
  }
  // Tells the catch block whether shutdown is due.
  bool initialised = false;
  u32 context = 0;
  PlatHwnd window = 0;
  // Clearing context makes a second call do nothing, so both the success path and the clean-up may
  // call it.
  auto closeWindow = [&] {
    if (!context) return;
    const i32 closed = e.winClose(context);
    if (closed != 1) VidTestLog("grSstWinClose failed, context= %d", static_cast<i32>(context));
    context = 0;
  };
  try {
    i32 boards = 0;
    // Asked before init, so with no board there is nothing to shut down yet.
    e.get(GR_NUM_BOARDS, 4, &boards);
    if (boards < 1) return SetSlot(0);
    e.init();
    initialised = true;
    e.select(0);
    VidTestLog("\tHardware: %s", Text(e.getString(kHardware)));
    VidTestLog("\tVendor: %s", Text(e.getString(kVendor)));
    VidTestLog("\tRenderer: %s", Text(e.getString(kRenderer)));
    VidTestLog("\tVersion: %s", Text(e.getString(kVersion)));
    u32 textureBytes = 0;
    bool failed = false;
    window = VidTestCreateEnumWindow("Glide Enumeration", true);
    if (!window) {
      e.shutdown();
      VidTestLog("Destroyed bad Glide window.");
      return SetSlot(0);
    }
    context = e.winOpen(static_cast<u32>(window), GR_RESOLUTION_640x480, GR_REFRESH_60Hz, GR_COLORFORMAT_RGBA, GR_ORIGIN_UPPER_LEFT, 2, 0);
    if (context) {
      i32 tmus = 0;
      e.get(GR_NUM_TMU, 4, &tmus);
      VidTestLog("\tTMU Count= %d", tmus);
      if (tmus < 1) {
        failed = true;
      } else {
        // Added in 64 bits and capped at the 32-bit maximum, so a large total can't wrap to a
        // small one. Two units of 2097152 bytes give 4194304, which is above kMinTexture but not
        // kRecommended: the result is 1.
        u64 sum = 0;
        for (i32 t = 0; t < tmus; ++t) sum += e.texMax(t) - e.texMin(t);
        textureBytes = sum > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<u32>(sum);
        VidTestLog("\tTotal Texture Memory= %3.2f", textureBytes / 1048576.0);
        if (textureBytes < kMinTexture) {
          VidTestLog("\t\tDoesn't have enough video memory (3.5 MB) to adequately run Vharune II!\n");
          failed = true;
        } else {
          closeWindow();
        }
      }
    }
    if (failed) {
      closeWindow();
      e.shutdown();
      VidTestDestroyEnumWindow(window);
      VidTestLog("Destroyed bad Glide window.");
      return SetSlot(0);
    }
    // No context is open by now; the library is shut down before the window it was given is
    // destroyed.
    e.shutdown();
    VidTestLog("\tPassed requirements for Vharune II.");
    VidTestDestroyEnumWindow(window);
    VidTestLog("Destroyed Glide window.");
    std::memset(gVidTestCandidates[4].name, 0, sizeof(gVidTestCandidates[4].name));
    std::strcpy(gVidTestCandidates[4].name, "3dfx Glide");
    // Strictly more is needed: exactly 5242880 bytes is rated 1.
    if (textureBytes > kRecommended) {
      VidTestLog(" Glide: Sufficient Texture memory, recommended. ");
      return SetSlot(2);
    }
    VidTestLog(" Glide: InSufficient Texture memory, enabled. ");
    return SetSlot(1);
  } catch (...) {
    VidTestLog(" ** Caught a failure in GlideDetect ** ");
    // Clean-up calls into the same library that may have just failed, so it has its own guard and
    // a second failure still ends in rating 0.
    try {
      closeWindow();
      if (initialised) e.shutdown();
      VidTestDestroyEnumWindow(window);
    } catch (...) {
      VidTestLog(" ** Couldn't clean up GlideDetect ** ");
    }
    return SetSlot(0);
  }
}
