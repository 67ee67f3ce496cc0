// Unit graphics helpers: a client unit (or an overlay) as the description of
// one image the cel codec loads, the animation code tables behind it, the
// layer blend and on-screen rules, and a short full-screen flash.
#pragma once

#include "Platform/PlatTypes.h"

struct CelContext;
struct CelFrame;
struct Unit;

inline constexpr i32 GFX_CODE_COMPONENTS = 16;
inline constexpr i32 GFX_CODE_PLAYER_MODES = 20;
inline constexpr i32 GFX_CODE_MONSTER_MODES = 16;
inline constexpr i32 GFX_CODE_OBJECT_MODES = 8;
inline constexpr i32 GFX_CODE_ARMOR_TYPES = 3;

// Fills the code tables from the token tables; a missing row leaves its code
// empty (units needing it are not drawn), one log line per code. Before the
// token tables load it does nothing: the first lookup after fills them.
void GfxUtilInit();
// The four-character codes; 0 for an empty or unknown one.
u32 GfxGetComponentCode(i32 component);
u32 GfxGetMonsterModeCode(i32 mode);

// A forced blend for a component: 1 with the blend, else 0.
u32 GfxGetUnitTranslucency(Unit* unit, u32 component, u32* blend, i32 itemRow);
// Whether a frame drawn at (x, y) overlaps the screen; wide reaches its
// height further left.
u32 GfxIsFrameOnScreen(const CelFrame* frame, i32 x, i32 y, u32 wide);

// A 500 ms fade of the world view from black.
void GfxFlashStart();
void GfxFlashDraw();
void GfxFlashStop();
// The flash's alpha now, 0 without one.
u32 GfxFlashGetAlpha();
