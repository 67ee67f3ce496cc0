// The quest log's, the screen actions' and the waypoint panel's server
// messages (0x50 with any action, 0x52, 0x5D, 0x5E, 0x61, 0x63, 0x89, the
// scroll line of chat type 7) built from
// the input in a town room, with the player's quest flags (0x28), a hireling
// or pets coming and going in the roster, clicks and keys over the screen
// (the portraits and the hireling's inventory among them) and drawn frames
// between. Nothing halts or leaks, and the quest log keeps one of its three
// states.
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
#include "VqClient/GAME/Roster.h"
#include "VqClient/UI/CmdTbl.h"
#include "VqClient/UI/hireportraits.h"
#include "VqClient/UI/UIPanels.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UI/questlog.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqWin/Src/VqWinFont.h"
#include "fuzz/ClientFuzzSession.h"
#include "media/VqGfx.h"
#include "media/testing/VqGfxTestRenderers.h"

namespace {

enum : u32 {
  kAction, kStates, kEvent, kAvailable, kWaypoint, kEffect, kFlags, kScroll, kClick, kRightClick, kKey, kTimePasses,
  kCinematic, kHireling, kKinds
};
constexpr u8 kIds[] = {0x50, 0x52, 0x5D, 0x5E, 0x63, 0x89, 0x28};
constexpr u8 kSizes[] = {15, 42, 6, 38, 21, 2, 103};
constexpr u16 kActions[] = {1, 2, 3, 4, 6, 13, 23, 36};
// The last stands for the hireling display's bound key.
constexpr u32 kKeys[] = {'Q', PLAT_VK_ESCAPE, 'C', PLAT_VK_SPACE, PLAT_VK_TAB, PLAT_VK_F11, 0};
constexpr u32 kHirelingId = 90;
// The kit's mercenary classes, and one no pet-type row names.
constexpr u32 kHirelingClasses[] = {271, 338, 359, 560, 5};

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

u32 KeyOf(u8 pick) {
  const u32 key = kKeys[pick % (sizeof(kKeys) / sizeof(kKeys[0]))];
  if (key) return key;
  i16 bound = KeyBindingGetKey(CmdHirelingDisplay, 1);
  if (bound == -1) bound = KeyBindingGetKey(CmdHirelingDisplay, 0);
  return bound == -1 ? 'Q' : static_cast<u32>(bound);
}

// A hireling (its monster beside the player and its roster record) or a
// pet of any type comes, or the roster's pets go.
void Hireling(const std::vector<u8>& b, u16 x, u16 y) {
  switch (b[0] & 3) {
    case 0: {
      const u32 cls = kHirelingClasses[b[1] % (sizeof(kHirelingClasses) / sizeof(kHirelingClasses[0]))];
      const ClientMonsterRecord record{kHirelingId, cls, x + (b[2] & 3), y + ((b[2] >> 2) & 3), 0, 0, 1};
      ClientCreateMonster(&record, nullptr, nullptr, 0, 0, 0);
      RosterPetsAdd(kHirelingId, 1, ROSTER_PET_HIRELING, cls);
      RosterPetsSetLifeAndArea(kHirelingId, b[2] % 101, 1);
      break;
    }
    case 1:
      RosterPetsAdd(100u + (b[1] & 7), 1, b[1] >> 3, 0);
      RosterPetsSetLifeAndArea(100u + (b[1] & 7), b[2], 1);
      break;
    case 2: RosterPetsRemove(b[1] & 1 ? kHirelingId : 100u + (b[1] & 7)); break;
    default: HireStart(); break;
  }
}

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
  RosterAddPlayer(1, 0, "Hero", 20, ROSTER_NO_PARTY, 1, "");
  // The first byte's top bit makes an expansion game (the text scroll and the
  // fifth act's tab).
  SysSetExpansionInstalled(1);
  ClientSetExpansionGame(data[0] & 0x80 ? 1 : 0);
  for (size_t at = 0; at < size;) {
    const u8 selector = data[at++];
    const u32 kind = (selector & 15) % kKinds;
    if (kind <= kFlags) {
      FuzzClientDispatch(Message(kind, data, size, &at));
    } else if (kind == kCinematic) {
      // Mostly past the table, now and then one that plays.
      const std::vector<u8> b = Take(data, size, &at, 1);
      FuzzClientDispatch({0x61, static_cast<u8>(b[0] & 0x80 ? b[0] & 7 : b[0])});
    } else if (kind == kHireling) {
      Hireling(Take(data, size, &at, 3), x, y);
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
      // Either half; the left holds the quest log, the waypoint panel, the
      // portraits and the hireling's inventory.
      const i32 px = e[1] * 320 / 256 + (e[0] & 8 ? 320 : 0), py = e[2] * 480 / 256;
      ClientSetMousePos(px, py);
      const PlatLParam point = static_cast<PlatLParam>((static_cast<u32>(py) << 16) | static_cast<u32>(px));
      if (kind == kKey) {
        const u32 key = KeyOf(e[0]);
        PlatPostMessage(gWindow, PLAT_WM_KEYDOWN, key, 0);
        PlatPostMessage(gWindow, PLAT_WM_KEYUP, key, 0);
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
  RosterPetsFreeAll();
  RosterFreeAll();
  ClientSetExpansionGame(0);
  SetPlayerUnit(nullptr);
  ClientShutdown();
  VqCMPTileProjectFreeAll();
  return 0;
}
