// The view: the window onto the world the client draws each frame, its
// camera offset, the screen shake and its rumble, the light-level ramps and
// the fixed order of the world-drawing passes.
#pragma once

#include "Platform/PlatTypes.h"
#include "VqClient/GAME/RoomDraw.h"
#include "VqClient/GAME/Wall2.h"
#include "VqClient/UI/ViewOrigin.h"

struct Unit;

inline constexpr u32 VIEW_FLAG_DIRTY = 0x1;
// Pass flags: the optional room passes, as the draw list's flags give them.
inline constexpr u32 VIEW_PASS_FIRST = DRAWLIST_HAS_LOWER;
inline constexpr u32 VIEW_PASS_LAST = DRAWLIST_HAS_ROOFS;
inline constexpr u32 VIEW_PASS_WALL_PRE = DRAWLIST_HAS_EARLY;

inline constexpr u32 VIEW_LEVELS = 32;
inline constexpr u32 VIEW_SHADE_TABLE_SIZE = 12544;  // 49 rows of 256
inline constexpr u32 VIEW_RUMBLE_SOUND = 452;

struct ViewRect {
  i32 left, top, right, bottom;
};

struct ClientView {
  u32 flags;
  ViewRect screen;
  ViewRect draw;     // the screen enlarged: rooms and units inside it are drawn
  i32 offsetX, offsetY;  // world pixel at the screen's top-left
  const u8* const* shadeRowRamp;
  const u8* levelRamp16;
  const u8* levelRamp32;
  ViewDrawList drawList;  // its flags choose the optional passes
};

// ---- light ramps (once per session) ----
// Building twice is fatal; freeing without ramps does nothing.
void ViewBuildLightRamps();
void ViewFreeLightRamps();
// Entry k of a pair's ramps (k < 9, 16 and 32).
const u8* ViewShadeRow(u32 a, u32 b, u32 k);
u8 ViewLevel16(u32 a, u32 b, u32 k);
u8 ViewLevel32(u32 a, u32 b, u32 k);
// The shade table's row of a level, for comparison with ViewShadeRow.
const u8* ViewShadeTableRow(u32 level);

// ---- the record ----
ClientView* ViewCreateRecord();
void ViewFreeRecord(ClientView* view);
void ViewSetRect(ClientView* view, i32 left, i32 top, i32 right, i32 bottom);
ViewRect ViewGetRect(const ClientView* view);
void ViewSetOffset(ClientView* view, i32 x, i32 y);
void ViewGetOffset(const ClientView* view, i32* x, i32* y);
void ViewMarkDirty(ClientView* view);
void ViewUpdate(ClientView* view, u32 argument);
void ViewDraw(ClientView* view);

// ---- the game's view, as the client frame drives it ----
void ViewCreate();
void ViewFree();
ClientView* ViewGetClientView();
// The seed of the client's decoration rolls while there is no controlled unit.
void ViewSeedDecoration(u32 seed);
// The seed of the client's decoration rolls: the controlled unit's, else the session's.
struct SeedRecord* ViewGetDecorationSeed();
void ViewResetOffset();
// Camera on the controlled unit, shake, offset, update, draw.
void ViewDrawWorld();
// The world view's size in pixels; the game's view takes it as its screen rectangle.
void ViewSetSize(i32 width, i32 height);
i32 ViewGetWidth();
i32 ViewGetHeight();
// The world pixel the view's top-left shows (the camera of the last drawn frame).
void ViewGetOrigin(i32* x, i32* y);

// ---- sky backdrops ----
inline constexpr i32 VIEW_STARS = 256;
inline constexpr i32 VIEW_STARS_LEVEL = 74;
inline constexpr i32 VIEW_SUMMIT_LEVEL = 120;
// The star field: placed on first use, a one-pixel line each, moved left by
// its speed at most every 41 ms.
void ViewDrawStarField();
struct ViewStar {
  i32 x, y, speed;
  u8 colour;
};
const ViewStar* ViewGetStars();
// The summit's backdrop and clouds for the unit's pixel x.
void ViewDrawSummitClouds(Unit* unit);
// The backdrop's scroll for a pixel x: the first frame's screen x and frame.
void ViewSummitScroll(i32 pixelX, i32* offset, i32* frame);
// Frees the two sky images when loaded.
void ViewFreeSkyImages();
u32 ViewSkyImagesLoaded();

// ---- screen shake ----
void ViewStartShake(u32 amplitude, u32 rampUp, u32 hold, u32 rampDown);
void ViewApplyShake(i32* x, i32* y);
// The offsets while the amplitude is nonzero; active says whether.
void ViewGetShakeOffset(i32* dx, i32* dy, u32* active);
void ViewStopShake();
void ViewSetRumble(u32 amplitude);
// The rumble's handle (0 when silent).
u32 ViewGetRumbleHandle();

// ---- window points as squares ----
inline constexpr i32 CLIENT_VIEW_WIDTH = 640;
inline constexpr i32 CLIENT_VIEW_HEIGHT = 440;
