// Composite character images of the menus: a class or special image (the
// token) of a set, with its component and colour codes, a mode, direction,
// frame, place and draw flags.
#pragma once

#include "Platform/PlatTypes.h"

struct VqWinComposite;

inline constexpr u32 VQWIN_COMPOSITE_CODES = 16;

// Null on failure. Components of 0 or 255 are absent; colours are stored
// plus one (255 absent).
VqWinComposite* VqWinCompositeCreate(u32 token, u32 set, const u8* components, const u8* colours);
void VqWinCompositeFree(VqWinComposite* image);
void VqWinCompositeFreeAll();
void VqWinCompositeSetMode(VqWinComposite* image, u32 mode);
void VqWinCompositeSetDirection(VqWinComposite* image, u32 direction);
void VqWinCompositeSetFrame(VqWinComposite* image, u32 frame);
u32 VqWinCompositeGetFrameCount(const VqWinComposite* image);
void VqWinCompositeSetX(VqWinComposite* image, i32 x);
void VqWinCompositeSetY(VqWinComposite* image, i32 y);
u32 VqWinCompositeGetFlags(const VqWinComposite* image);
void VqWinCompositeSetFlags(VqWinComposite* image, u32 flags);

// What an image was made of and is set to (tests and the preview drawer).
struct VqWinCompositeState {
  u32 token, set, mode, direction, frame, flags;
  i32 x, y;
  u8 components[VQWIN_COMPOSITE_CODES];
  u8 colours[VQWIN_COMPOSITE_CODES];
};
const VqWinCompositeState* VqWinCompositeGetState(const VqWinComposite* image);
// Images live at once (tests).
u32 VqWinCompositeCount();
// Tests: creation fails for the tokens whose bits are set (0: never).
void VqWinCompositeFailTokens(u32 mask);
