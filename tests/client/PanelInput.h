// A player's mouse and keys for the panel tests: each goes into SDL's event
// queue as the desktop's would, and the game takes it on its next steps.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

#include <initializer_list>
#include <sstream>
#include <string>

#include "ClientHarness.h"
#include "Platform/PlatWindowLocal.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/CORE/ClientPump.h"

namespace vqtest {

inline u32 PanelInputWindowId() { return SDL_GetWindowID(platwin::SdlWindowOf(ClientGetMainWindow())); }

inline void PanelInputPush(SDL_Event& e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

inline void PanelInputMove(i32 x, i32 y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = PanelInputWindowId();
  e.motion.x = x;
  e.motion.y = y;
  PanelInputPush(e);
}

inline void PanelInputButton(i32 x, i32 y, u8 button, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.windowID = PanelInputWindowId();
  e.button.button = button;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = x;
  e.button.y = y;
  PanelInputPush(e);
}

inline void PanelInputKey(SDL_Scancode scancode, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = PanelInputWindowId();
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = scancode;
  e.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
  PanelInputPush(e);
}

// A click as a hand makes it: onto the point, down, a moment, up.
inline void PanelInputClick(ClientHarness& h, i32 x, i32 y, u8 button = SDL_BUTTON_LEFT) {
  PanelInputMove(x, y);
  h.Step(1);
  PanelInputButton(x, y, button, true);
  h.Step(2);
  PanelInputButton(x, y, button, false);
  h.Step(2);
}

inline void PanelInputTap(ClientHarness& h, SDL_Scancode scancode) {
  PanelInputKey(scancode, true);
  h.Step(1);
  PanelInputKey(scancode, false);
  h.Step(2);
}

// The client's sends with one of the ids after the given offset of its trace.
inline std::string PanelInputSentSince(const std::string& trace, std::size_t from, std::initializer_list<u32> ids) {
  std::istringstream in(trace.substr(from));
  std::string frame, dir, id, hex, found;
  while (in >> frame >> dir >> id >> hex) {
    if (dir != "c2s") continue;
    const u32 n = static_cast<u32>(std::stoul(id, nullptr, 16));
    for (u32 want : ids)
      if (n == want) found += id + " " + hex + "\n";
  }
  return found;
}

}  // namespace vqtest
