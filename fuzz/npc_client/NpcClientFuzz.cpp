// The NPC interaction's and the speech's server messages (0x27, 0x28, 0x29,
// 0x2A, 0x62, 0x8A, 0x9B and 0x50 with sub-code 4) built from the input, with
// the kit's vendor known to the client or not, mixed with clicks and keys on
// the main window and drawn frames. Nothing halts or leaks, and at most one
// of the module's dialogs is open.
//
// Input: a byte whose bit 0 makes vendor 40 known, then records of a selector
// byte (low 3 bits: the message; bit 3: the message names vendor 40; bit 4:
// a click or key follows; bit 5: frames follow) and the message's fields.
#include <cstdint>
#include <cstring>
#include <vector>

#include "Platform/PlatTime.h"
#include "Platform/PlatWindow.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/CORE/ClientPump.h"
#include "VqClient/UI/UIPanels.h"
#include "VqClient/UI/dialog.h"
#include "VqClient/UI/npcmenu.h"
#include "VqClient/UI/text.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqWin/Src/VqWinFont.h"
#include "fuzz/ClientFuzzSession.h"
#include "media/VqGfx.h"
#include "media/testing/VqGfxTestRenderers.h"

namespace {

constexpr u32 kVendorId = 40;
constexpr u8 kSizes[8] = {40, 103, 97, 15, 7, 6, 7, 15};
constexpr u8 kIds[8] = {0x27, 0x28, 0x29, 0x2A, 0x62, 0x8A, 0x9B, 0x50};
constexpr u32 kKeys[] = {PLAT_VK_ESCAPE, PLAT_VK_SPACE, PLAT_VK_RETURN, PLAT_VK_UP, PLAT_VK_DOWN, 'M'};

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

void CheckDialogs() {
  const NpcInteraction* n = NpcMenuGetInteraction();
  const UIDialog* const dialogs[] = {n->menuDialog,  n->topicsDialog, n->questionDialog, n->confirmDialog,
                                     n->errorDialog, n->waitDialog,   n->hireDialog,     n->promptDialog};
  u32 open = 0;
  for (const UIDialog* d : dialogs) open += d ? 1 : 0;
  FuzzCheck(open <= 1);
  FuzzCheck(DialogGetOpenCount() <= 1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzClientKitOpen("npc_client");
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
  if (data[0] & 1) {
    const ClientMonsterRecord vendor{kVendorId, 148, x + 2, y, 0, 0, 1};
    ClientCreateMonster(&vendor, nullptr, nullptr, 0, 0, 0);
  }
  for (size_t at = 1; at < size;) {
    const u8 selector = data[at++];
    const u32 kind = selector & 7;
    std::vector<u8> m = Take(data, size, &at, kSizes[kind] - 1u);
    m.insert(m.begin(), kIds[kind]);
    if (kind == 7) {
      m[1] = 4;
      m[2] = 0;
    }
    if ((selector & 8) && kind != 2 && kind != 3 && kind != 6 && kind != 7) {
      m[1] = 1;
      std::memcpy(m.data() + 2, &kVendorId, 4);
    }
    FuzzClientDispatch(m);
    CheckDialogs();
    if (selector & 0x10) {
      const std::vector<u8> e = Take(data, size, &at, 3);
      const i32 px = e[1] * 640 / 256, py = e[2] * 480 / 256;
      ClientSetMousePos(px, py);
      const PlatLParam point = static_cast<PlatLParam>((static_cast<u32>(py) << 16) | static_cast<u32>(px));
      switch (e[0] & 3) {
        case 0:
          PlatPostMessage(gWindow, PLAT_WM_LBUTTONDOWN, 1, point);
          PlatPostMessage(gWindow, PLAT_WM_LBUTTONUP, 0, point);
          break;
        case 1:
          PlatPostMessage(gWindow, PLAT_WM_RBUTTONDOWN, 2, point);
          break;
        default:
          PlatPostMessage(gWindow, PLAT_WM_KEYDOWN, kKeys[(e[0] >> 2) % (sizeof(kKeys) / sizeof(kKeys[0]))], 0);
          break;
      }
      Pump();
      CheckDialogs();
    }
    if (selector & 0x20) {
      const u32 frames = 1 + (selector >> 6) * 20;
      for (u32 f = 0; f < frames; ++f) {
        DrawUI(nullptr);
        PlatTestClockAdvanceTo(PlatTestClockNow() + 40);
        CheckDialogs();
      }
    }
  }
  vqgfxtest::RecordingClear();
  SetPlayerUnit(nullptr);
  ClientShutdown();
  NpcMenuResetAll();
  NpcMenuFree();
  VqCMPTileProjectFreeAll();
  return 0;
}
