// The quest log's, the screen actions' and the waypoint panel's server
// messages (0x50 with any action, 0x52, 0x5D, 0x5E, 0x63, 0x89, the scroll
// line of chat type 7) built from
// the input in a town room, with the player's quest flags (0x28), clicks
// and keys over the left half and drawn frames between. Nothing halts or
// leaks, and the quest log keeps one of its three states.
//
// Input: records of a selector byte (low 4 bits: what comes; bits 6-7:
// frames after it) and its bytes.
#include <cstdint>
#include <cstring>
#include <vector>

#include "Corbel/Src/FileSystem.h"
#include "Platform/PlatTime.h"
#include "Platform/PlatWindow.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/CORE/ClientPump.h"
#include "VqClient/UI/UIPanels.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UI/questlog.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqWin/Src/VqWinFont.h"
#include "fuzz/ClientFuzzSession.h"
#include "media/VqGfx.h"
#include "media/testing/VqGfxTestRenderers.h"

namespace {

enum : u32 { kAction, kStates, kEvent, kAvailable, kWaypoint, kEffect, kFlags, kScroll, kClick, kRightClick, kKey, kTimePasses };
constexpr u8 kIds[] = {0x50, 0x52, 0x5D, 0x5E, 0x63, 0x89, 0x28};
constexpr u8 kSizes[] = {15, 42, 6, 38, 21, 2, 103};
constexpr u16 kActions[] = {1, 2, 3, 4, 6, 13, 23, 36};
constexpr u32 kKeys[] = {'Q', PLAT_VK_ESCAPE, 'C', PLAT_VK_SPACE, PLAT_VK_TAB};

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

void Check() { FuzzCheck(QuestLogGetState() <= 2); }

std::vector<u8> Message(u32 kind, const uint8_t* data, size_t size, size_t* at) {
  std::vector<u8> m = Take(data, size, at, kSizes[kind] - 1u);
  m.insert(m.begin(), kIds[kind]);
  if (kind == kAction && !(m[2] & 0x80)) {
    // Mostly the actions the screens know, now and then any.
    m[1] = static_cast<u8>(kActions[m[1] % (sizeof(kActions) / sizeof(kActions[0]))]);
    m[2] = 0;
  }
  // The player's quest flags alone (unit type 6).
  if (kind == kFlags) m[1] = 6;
  return m;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzClientKitOpen("quest_client");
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
  // The first byte's top bit makes an expansion game (the text scroll and the
  // fifth act's tab).
  SysSetExpansionInstalled(1);
  ClientSetExpansionGame(data[0] & 0x80 ? 1 : 0);
  for (size_t at = 0; at < size;) {
    const u8 selector = data[at++];
    const u32 kind = (selector & 15) % (kTimePasses + 1);
    if (kind <= kFlags) {
      FuzzClientDispatch(Message(kind, data, size, &at));
    } else if (kind == kScroll) {
      // A scroll line (chat type 7): a colour byte, a length byte and that
      // many text bytes, terminated.
      const std::vector<u8> head = Take(data, size, &at, 2);
      std::vector<u8> text = Take(data, size, &at, head[1] % 64);
      for (u8& c : text)
        if (c == 0) c = ' ';
      std::vector<u8> m = {0x26, 7, 0, 1, 0, 0, 0, 0, head[0], 0, 0};
      m.insert(m.end(), text.begin(), text.end());
      m.push_back(0);
      FuzzClientDispatch(m);
    } else if (kind == kTimePasses) {
      PlatTestClockAdvanceTo(PlatTestClockNow() + 700);
    } else {
      const std::vector<u8> e = Take(data, size, &at, 3);
      // The left half, where the quest log and the waypoint panel lie.
      const i32 px = e[1] * 320 / 256 + (e[0] & 8 ? 320 : 0), py = e[2] * 480 / 256;
      ClientSetMousePos(px, py);
      const PlatLParam point = static_cast<PlatLParam>((static_cast<u32>(py) << 16) | static_cast<u32>(px));
      if (kind == kKey) {
        PlatPostMessage(gWindow, PLAT_WM_KEYDOWN, kKeys[e[0] % (sizeof(kKeys) / sizeof(kKeys[0]))], 0);
        PlatPostMessage(gWindow, PLAT_WM_KEYUP, kKeys[e[0] % (sizeof(kKeys) / sizeof(kKeys[0]))], 0);
      } else if (kind == kRightClick) {
        PlatPostMessage(gWindow, PLAT_WM_RBUTTONDOWN, 2, point);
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
  UICloseAllPanels(1, 0);
  ClientSetExpansionGame(0);
  SetPlayerUnit(nullptr);
  ClientShutdown();
  VqCMPTileProjectFreeAll();
  return 0;
}
