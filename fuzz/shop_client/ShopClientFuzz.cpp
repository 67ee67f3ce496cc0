// The shop's and the talk's server messages (0x2A with any result and item
// id, 0x91, 0x28 and 0x27 with speech lists, store item messages 0x9C) built
// from the input at a kit vendor or smith, with the shop opened from its
// menu, and clicks, keys and drawn frames between. Nothing halts or leaks,
// and at most one of the module's dialogs is open.
//
// Input: a byte (bit 0: the NPC is the smith, bit 1: the NPC is known), then
// records of a selector byte (low 3 bits: what comes; bit 3: the message
// names the NPC; bits 6-7: frames after it) and its bytes.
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
#include "VqClient/UNIT/CUnit.h"
#include "VqWin/Src/VqWinFont.h"
#include "fuzz/ClientFuzzSession.h"
#include "media/VqGfx.h"
#include "media/testing/VqGfxTestRenderers.h"

namespace {

constexpr u32 kNpcId = 40;
enum : u32 { kVerdict, kNews, kInteract, kTextList, kStoreItem, kOpenShop, kClick, kKey };
constexpr u8 kSizes[] = {15, 26, 103, 40, 40};
constexpr u8 kIds[] = {0x2A, 0x91, 0x28, 0x27, 0x9C};
constexpr u32 kKeys[] = {PLAT_VK_ESCAPE, PLAT_VK_SPACE, PLAT_VK_RETURN, PLAT_VK_UP, PLAT_VK_DOWN};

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

// A message of the kind from the input's bytes; the fields that name the NPC
// and the store actions are set when asked.
std::vector<u8> Message(u32 kind, bool named, const uint8_t* data, size_t size, size_t* at) {
  std::vector<u8> m = Take(data, size, at, kSizes[kind] - 1u);
  m.insert(m.begin(), kIds[kind]);
  if (kind == kStoreItem) {
    m[1] = static_cast<u8>(11 + (m[1] & 1));
    m[2] = static_cast<u8>(m.size());
  } else if (named && (kind == kInteract || kind == kTextList)) {
    m[1] = 1;
    std::memcpy(m.data() + 2, &kNpcId, 4);
  } else if (named && kind == kVerdict && m.size() >= 11) {
    std::memcpy(m.data() + 7, &kNpcId, 4);
  }
  return m;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzClientKitOpen("shop_client");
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
  const u32 cls = data[0] & 1 ? 154 : 148;
  if (data[0] & 2) {
    const ClientMonsterRecord npc{kNpcId, cls, x + 2, y, 0, 0, 1};
    ClientCreateMonster(&npc, nullptr, nullptr, 0, 0, 0);
  }
  for (size_t at = 1; at < size;) {
    const u8 selector = data[at++];
    const u32 kind = selector & 7;
    if (kind <= kStoreItem) {
      FuzzClientDispatch(Message(kind, (selector & 8) != 0, data, size, &at));
    } else if (kind == kOpenShop) {
      if (NpcMenuGetInteraction()->state == NPC_STATE_MENU) NpcMenuFindRow(cls)->entryHandler[1]();
    } else {
      const std::vector<u8> e = Take(data, size, &at, 3);
      const i32 px = e[1] * 640 / 256, py = e[2] * 480 / 256;
      ClientSetMousePos(px, py);
      const PlatLParam point = static_cast<PlatLParam>((static_cast<u32>(py) << 16) | static_cast<u32>(px));
      if (kind == kKey) {
        PlatPostMessage(gWindow, PLAT_WM_KEYDOWN, kKeys[e[0] % (sizeof(kKeys) / sizeof(kKeys[0]))], 0);
      } else if (e[0] & 1) {
        PlatPostMessage(gWindow, PLAT_WM_RBUTTONDOWN, 2 | (e[0] & 4), point);
      } else {
        PlatPostMessage(gWindow, PLAT_WM_MOUSEMOVE, 0, point);
        PlatPostMessage(gWindow, PLAT_WM_LBUTTONDOWN, 1, point);
        PlatPostMessage(gWindow, PLAT_WM_LBUTTONUP, 0, point);
      }
      Pump();
    }
    CheckDialogs();
    for (u32 f = 0, frames = (selector >> 6) * 8; f < frames; ++f) {
      DrawUI(nullptr);
      PlatTestClockAdvanceTo(PlatTestClockNow() + 40);
      CheckDialogs();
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
