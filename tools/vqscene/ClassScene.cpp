/*
 * Prepares a player figure as three sprite layers and draws it in sixteen directions. ClassViewOf
 * turns tokens from the data tables into one context per layer and tries to load each, so it has
 * to succeed before DrawClass uses the view. DrawClass then changes only direction and frame in
 * those contexts, which stay in the caller's view from one frame to the next.
 */
#include "tools/vqscene/ClassScene.h"

#include <cstring>

#include "VqCommon/DATATBLS/Tokens.h"
#include "media/VqCMPSprite.h"
#include "media/VqGfx.h"

namespace vqscene {

namespace {

// Four characters, blank-padded.
u32 Token(const char* text) {
  // Starts as four blanks and replaces bytes from the lowest up, so a short text keeps its
  // padding: "hth" becomes 0x20687468.
  u32 v = 0x20202020;
  for (u32 i = 0; i < 4 && text[i]; ++i)
    v = (v & ~(0xFFu << (8 * i))) | static_cast<u32>(static_cast<u8>(text[i])) << (8 * i);
  return v;
}

constexpr u32 kPlayer = 0;
constexpr u8 kLocalPlayer = 0x8;  // loads the second group of directions too

}  // namespace

bool ClassViewOf(const std::string& modeToken, ClassView* view, std::string* why) {
  if (modeToken.empty() || modeToken.size() > 3) {
    *why = "a mode token is one to three characters";
    return false;
  }
  const u32 wanted = Token(modeToken.c_str());
  // Stays -1 when no record matches, which is refused below. The loop has no early exit, so the
  // last of several equal tokens would win.
  i32 mode = -1;
  for (u32 n = 0; const TokenRecord* r = DataTablesGetPlayerTokenRecord(n, TOKEN_KIND_MODE); ++n)
    if (r->dwToken == wanted) mode = static_cast<i32>(n);
  const TokenRecord* unit = DataTablesGetPlayerTokenRecord(0, TOKEN_KIND_TYPE);
  const TokenRecord* armour = DataTablesGetArmorTokenRecord(0);
  if (mode < 0 || !unit || !armour) {
    *why = "no player mode " + modeToken + " (or no class or armour tokens) in the tables";
    return false;
  }
  // One index serves both the component table and the layers, so DrawClass can rely on 0 being the
  // head, 1 the torso and 2 the legs.
  for (i32 c = 0; c < 3; ++c) {
    const TokenRecord* component = DataTablesGetComponentTokenRecord(c);
    if (!component) {
      *why = "the tables name no component " + std::to_string(c);
      return false;
    }
    CelContext& ctx = view->layers[c];
    ctx = CelContext{};
    ctx.tUnitInfo.eUnitType = kPlayer;
    ctx.tUnitInfo.bUnitFlags = kLocalPlayer;
    ctx.tUnitInfo.nMode = static_cast<u32>(mode);
    ctx.tUnitInfo.dwUnitToken = unit->dwToken;
    ctx.tUnitInfo.dwComponentToken = component->dwToken;
    ctx.tUnitInfo.dwStyleToken = armour->dwToken;
    ctx.tUnitInfo.dwModeToken = wanted;
    ctx.tUnitInfo.dwWClassToken = Token("hth");
    // The first group loads now and, unasked for the background, the second with it.
    CelContext first = ctx;
    // The load works on a copy, so the context kept in the view holds just the fields set above.
    if (!VqCMPLoadCelContext(&first, 0, 0) || !first.pFrame) {
      *why = "the graphic of component " + std::to_string(c) + " in mode " + modeToken + " does not load";
      return false;
    }
  }
  return true;
}

void DrawClass(ClassView* view, u32 frame, i32 width, i32 height) {
  ClearScreen(0);
  const i32 cellW = width / 4, cellH = height / 4;
  for (u32 i = 0; i < 16; ++i) {
    // At 640 x 480 a cell is 160 x 120, so i = 5 lies in column 1 and row 1 and draws at x = 240,
    // y = 220.
    const i32 x = static_cast<i32>(i % 4) * cellW + cellW / 2, y = static_cast<i32>(i / 4 + 1) * cellH - 20;
    // Legs, then the torso over them, then the head.
    for (i32 c = 2; c >= 0; --c) {
      CelContext& layer = view->layers[c];
      layer.nDirection = 4 * i;
      // The frame count can still be 0 here, and a modulo by zero must not happen, so frame 0 is
      // used then.
      layer.nFrame = layer.nFramesPerDir ? frame % layer.nFramesPerDir : 0;
      DrawImage(&layer, x, y, 255, 5, nullptr);
    }
  }
}

}  // namespace vqscene
