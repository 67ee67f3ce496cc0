// The trade's, stash's and cube's server messages (0x77 with any action,
// 0x78 and 0x79 of any bytes, item messages 0x9C onto pages 1-4) built from
// the input in a town room, with clicks, keys and drawn frames between.
// Nothing halts or leaks, the trade keeps one of its states and at most one
// of its two dialogs is open.
//
// Input: records of a selector byte (low 3 bits: what comes; bits 6-7:
// frames after it) and its bytes.
#include <cstdint>
#include <cstring>
#include <vector>

#include "Platform/PlatTime.h"
#include "Platform/PlatWindow.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/CORE/ClientPump.h"
#include "VqClient/UI/UIPanels.h"
#include "VqClient/UI/dialog.h"
#include "VqClient/UI/trade.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqWin/Src/VqWinFont.h"
#include "fuzz/ClientFuzzSession.h"
#include "media/VqGfx.h"
#include "media/testing/VqGfxTestRenderers.h"

namespace {

enum : u32 { kAction, kPartner, kGold, kItem, kClick, kRightClick, kKey, kTimePasses };
constexpr u8 kSizes[] = {2, 21, 6, 40};
constexpr u8 kIds[] = {0x77, 0x78, 0x79, 0x9C};
constexpr u32 kKeys[] = {PLAT_VK_ESCAPE, PLAT_VK_SPACE, PLAT_VK_RETURN, 0xC0, 0x57};

PlatHwnd gWindow = 0;

u32 Taken(const u8*, u32 length) { return length; }

std::vector<u8> Take(const uint8_t* data, size_t size, size_t* at, size_t n) {
  std::vector<u8> out(n, 0);
  for (size_t i = 0; i < n && *at < size; ++i) out[i] = data[(*at)++];
  return out;
}

void Pump() {
  PlatMsg msg{};
  while (PlatPeekMessage(&msg, true)) PlatDispatchMessage(&msg);
}

void Check() {
  const i32 s = TradeGetState();
  FuzzCheck(s == 0 || s == 1 || s == 2 || s == 3 || s == 5 || s == 7);
  FuzzCheck(!(TradeGetWaitDialog() && TradeGetRequestDialog()));
}

std::vector<u8> Message(u32 kind, const uint8_t* data, size_t size, size_t* at) {
  std::vector<u8> m = Take(data, size, at, kSizes[kind] - 1u);
  m.insert(m.begin(), kIds[kind]);
  if (kind == kItem) {
    // A store action onto one of the item panels' pages.
    m[1] = 4;
    m[2] = static_cast<u8>(m.size());
  }
  return m;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzClientKitOpen("trade_client");
  PlatLayerSetHeadless(true);
  vqgfxtest::InstallRenderer(1, vqgfxtest::MemoryRenderer());
  if (!VqGfxInitialize(nullptr, nullptr, 1, 1)) std::abort();
  VqWinInitFonts();
  gWindow = PlatWindowCreate(ClientWindowProc);
  ClientSetMainWindowForTest(gWindow);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 8192) return 0;
  u16 x = 0, y = 0;
  PlatMsgReset();
  FuzzClientSessionStart(Taken, &x, &y);
  SetPlayerUnit(FindClientUnit(1, 0));
  TradeReset();
  for (size_t at = 0; at < size;) {
    const u8 selector = data[at++];
    const u32 kind = selector & 7;
    if (kind <= kItem) {
      FuzzClientDispatch(Message(kind, data, size, &at));
    } else if (kind == kTimePasses) {
      PlatTestClockAdvanceTo(PlatTestClockNow() + 31000);
      TradeIsWaiting();
    } else {
      const std::vector<u8> e = Take(data, size, &at, 3);
      const i32 px = e[1] * 640 / 256, py = e[2] * 480 / 256;
      ClientSetMousePos(px, py);
      const PlatLParam point = static_cast<PlatLParam>((static_cast<u32>(py) << 16) | static_cast<u32>(px));
      if (kind == kKey) {
        PlatPostMessage(gWindow, PLAT_WM_KEYDOWN, kKeys[e[0] % (sizeof(kKeys) / sizeof(kKeys[0]))], 0);
      } else if (kind == kRightClick) {
        PlatPostMessage(gWindow, PLAT_WM_RBUTTONDOWN, 2 | (e[0] & 4), point);
        PlatPostMessage(gWindow, PLAT_WM_RBUTTONUP, 0, point);
      } else {
        PlatPostMessage(gWindow, PLAT_WM_MOUSEMOVE, 0, point);
        PlatPostMessage(gWindow, PLAT_WM_LBUTTONDOWN, 1, point);
        PlatPostMessage(gWindow, PLAT_WM_LBUTTONUP, 0, point);
      }
      Pump();
    }
    Check();
    for (u32 f = 0, frames = (selector >> 6) * 8; f < frames; ++f) {
      DrawUI(nullptr);
      PlatTestClockAdvanceTo(PlatTestClockNow() + 40);
      Check();
    }
  }
  vqgfxtest::RecordingClear();
  TradeReset();
  SetPlayerUnit(nullptr);
  ClientShutdown();
  VqCMPTileProjectFreeAll();
  return 0;
}
