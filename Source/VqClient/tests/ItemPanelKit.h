// The trade, stash and cube tests' world: the NPC tests' town room with the
// player alive, the server's trade actions, clicks through the main window's
// queue and the 0x4F codes the client sent.
#pragma once

#include "NpcTownKit.h"
#include "VqCommon/UNITS/UnitMode.h"

namespace {

class ItemPanelKit : public NpcKit {
 protected:
  void SetUp() override {
    NpcKit::SetUp();
    if (HasFatalFailure()) return;
    m_player->dwMode = PLRMODE_TOWNNEUTRAL;
  }
  static void Action(u8 code) { Dispatch({0x77, code}); }
  // What was sent is forgotten, and so is the last message: a repeat of it
  // goes out again.
  static void Clear() {
    gSent.clear();
    SendResetLastMessage();
  }
  static std::vector<u16> Codes() {
    std::vector<u16> codes;
    for (const auto& m : gSent)
      if (m.size() == 7 && m[0] == 0x4F) codes.push_back(static_cast<u16>(m[1] | m[2] << 8));
    return codes;
  }
  void Click(i32 x, i32 y) {
    Post(PLAT_WM_MOUSEMOVE, x, y);
    Post(PLAT_WM_LBUTTONDOWN, x, y, PLAT_MK_LBUTTON);
    Post(PLAT_WM_LBUTTONUP, x, y);
  }
  static i32 Bottom() {
    i32 w = 640, h = 480;
    ClientGetScreenSize(&w, &h);
    return UIGetPanelOffsetY() + h;
  }
};

}  // namespace
