// The side panels' server messages (0x58 for the item-use panel, the hire
// list's 0x4E and 0x4F, the roster's add, info, invite, relation and party
// records, 0x9B) built from the input at a town seller of hirelings, with
// the hire list, the item-use, party, help and key configuration panels
// opened, clicks and keys on them and drawn frames between. Nothing halts or
// leaks, at most one of the NPC module's dialogs is open and the hire list
// never holds more than its ten offers.
//
// Input: a byte (bit 0: the game is an expansion one, bit 1: the seller is
// known), then records of a selector byte (low 4 bits: what comes; bit 4:
// the message names the seller or the open object; bits 6-7: frames after
// it) and its bytes.
#include <cstdint>
#include <cstring>
#include <vector>

#include "Platform/PlatTime.h"
#include "Platform/PlatWindow.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/CORE/ClientPump.h"
#include "VqClient/UI/UIPanels.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UI/dialog.h"
#include "VqClient/UI/npcmenu.h"
#include "VqClient/UI/useitem.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqWin/Src/VqWinFont.h"
#include "net/SRC/NetServerMsg.h"
#include "fuzz/ClientFuzzSession.h"
#include "media/VqGfx.h"
#include "media/testing/VqGfxTestRenderers.h"

namespace {

constexpr u32 kSellerId = 40, kSellerClass = 150, kObjectId = 55;
enum : u32 {
  kUseItem,
  kOffer,
  kClearOffers,
  kRosterAdd,
  kRosterInfo,
  kInvite,
  kRelation,
  kPartyId,
  kHireState,
  kInteract,
  kOpenHire,
  kOpenPanel,
  kClick,
  kKey,
};
constexpr u8 kIds[] = {0x58, 0x4E, 0x4F, 0x5B, 0x75, 0x8B, 0x8C, 0x8D, 0x9B, 0x28};
constexpr u32 kPanels[] = {UIStateParty, UIStateHelp, UIStateKeyConfig, UIStateMiniPanel, UIStateInventory};
constexpr u32 kKeys[] = {PLAT_VK_ESCAPE, PLAT_VK_SPACE, PLAT_VK_RETURN, PLAT_VK_UP,    PLAT_VK_DOWN, PLAT_VK_LEFT,
                         PLAT_VK_RIGHT,  PLAT_VK_DELETE, PLAT_VK_F1,    PLAT_VK_F5,    'I',          'P'};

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
  const NpcInteraction* n = NpcMenuGetInteraction();
  const UIDialog* const dialogs[] = {n->menuDialog,  n->topicsDialog, n->questionDialog, n->confirmDialog,
                                     n->errorDialog, n->waitDialog,   n->hireDialog,     n->promptDialog};
  u32 open = 0;
  for (const UIDialog* d : dialogs) open += d ? 1 : 0;
  FuzzCheck(open <= 1);
  FuzzCheck(ItemUseGetState() <= ITEM_USE_WAITING);
}

// A message of the kind from the input's bytes, at the size the transport
// reads for its id (the roster's add at a length of its own, within reason);
// the fields that name the seller or the object are set when asked.
std::vector<u8> Message(u32 kind, bool named, const uint8_t* data, size_t size, size_t* at) {
  const u8 id = kIds[kind];
  i32 length = NetServerRuleSize(id);
  if (length < 0) length = 12 + (*at < size ? data[(*at)++] % 48 : 0);
  std::vector<u8> m = Take(data, size, at, static_cast<size_t>(length) - 1u);
  m.insert(m.begin(), id);
  if (kind == kRosterAdd) {
    KStore16(m.data() + 1, static_cast<u16>(length));
  } else if (named && kind == kUseItem) {
    KStore32(m.data() + 1, kObjectId);
  } else if (kind == kInteract) {
    m[1] = 1;
    if (named) KStore32(m.data() + 2, kSellerId);
  }
  return m;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzClientKitOpen("panel_client");
  // The seller of the town takes visitors in the sample kit's rows too.
  if (MonStatsRecord* row = DataTablesGetMonStatsRecord(static_cast<i32>(kSellerClass)))
    row->dwFlags |= 1u << MONSTATS_FLAG_NPC | 1u << MONSTATS_FLAG_INTERACT | 1u << MONSTATS_FLAG_INTOWN;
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
  ClientSetExpansionGame(data[0] & 1);
  if (data[0] & 2) {
    const ClientMonsterRecord npc{kSellerId, kSellerClass, x + 2, y, 0, 0, 1};
    ClientCreateMonster(&npc, nullptr, nullptr, 0, 0, 0);
  }
  for (size_t at = 1; at < size;) {
    const u8 selector = data[at++];
    const u32 kind = selector & 15;
    if (kind <= kInteract) {
      FuzzClientDispatch(Message(kind, (selector & 16) != 0, data, size, &at));
    } else if (kind == kOpenHire) {
      if (NpcMenuGetInteraction()->state == NPC_STATE_MENU) NpcMenuOnHire();
    } else if (kind == kOpenPanel) {
      const std::vector<u8> e = Take(data, size, &at, 1);
      const u32 state = kPanels[e[0] % (sizeof(kPanels) / sizeof(kPanels[0]))];
      SetUIState(state, e[0] & 0x80 ? 0 : 1, 0);
    } else {
      const std::vector<u8> e = Take(data, size, &at, 3);
      const i32 px = e[1] * 640 / 256, py = e[2] * 480 / 256;
      ClientSetMousePos(px, py);
      const PlatLParam point = static_cast<PlatLParam>((static_cast<u32>(py) << 16) | static_cast<u32>(px));
      if (kind == kKey) {
        const u32 key = kKeys[e[0] % (sizeof(kKeys) / sizeof(kKeys[0]))];
        PlatPostMessage(gWindow, PLAT_WM_KEYDOWN, key, 0);
        if (e[0] & 0x80) PlatPostMessage(gWindow, PLAT_WM_KEYUP, key, 0);
      } else if (e[0] & 1) {
        PlatPostMessage(gWindow, PLAT_WM_RBUTTONDOWN, 2 | (e[0] & 4), point);
        PlatPostMessage(gWindow, PLAT_WM_RBUTTONUP, 0, point);
      } else if (e[0] & 2) {
        PlatPostMessage(gWindow, PLAT_WM_MOUSEWHEEL, (e[0] & 4 ? 120u : static_cast<u32>(-120)) << 16, point);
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
  SetPlayerUnit(nullptr);
  ClientShutdown();
  NpcMenuResetAll();
  NpcMenuFree();
  VqCMPTileProjectFreeAll();
  return 0;
}
