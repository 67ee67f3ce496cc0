// Unit overlays: short animations run on top of (or under) a unit, each by
// one of ten lifetime rules, with the overlays of several states taking
// turns so that one state shows at a time.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;
struct UnitGfxRecord;
struct OverlayRecord;
struct LightRecord;

enum : u32 {
  OVERLAY_KIND_MODE = 0,       // removed once the unit's mode changes
  OVERLAY_KIND_COUNTDOWN = 1,  // parameter 1 updates, looping
  OVERLAY_KIND_ONCE = 2,
  OVERLAY_KIND_LOOP = 3,
  OVERLAY_KIND_FOLLOW = 4,     // removed at its end; parameters 1 and 2 follow as loops
  OVERLAY_KIND_HOLD = 5,       // stops on its last frame
  OVERLAY_KIND_WAIT = 6,       // loops with a pause of LoopWaitTime
  OVERLAY_KIND_CHAIN = 7,      // removed at its end; 140 follows with 141 and 142
  OVERLAY_KIND_STATE = 8,      // shows while its state has the turn
  OVERLAY_KIND_STATE_FOLLOW = 9,
};

inline constexpr u32 OVERLAY_TURN_UPDATES = 50;

struct UnitOverlay {
  u32 kind;
  u32 overlay;
  i32 param1, param2, param3;
  i32 rate;       // 8.8 frames per update
  i32 position;   // 8.8
  i32 frameCount; // frames x 256, 1 when the image cannot be loaded
  i32 xOffset, yOffset;
  u32 loopWait;
  u32 updateStamp;
  u32 waitStart;
  u32 drawnBefore;
  u32 state;
  u32 active;
  LightRecord* light;
  UnitOverlay* next;
};

void GfxUnitAddOverlay(Unit* unit, u32 overlay, u32 kind, i32 randomStart, i32 param1, i32 param2, i32 param3,
                       i32 randomRate);
void GfxUnitRemoveOverlay(Unit* unit, u32 overlay);
void GfxUnitRemoveAllOverlays(Unit* unit);
u32 GfxUnitHasOverlay(Unit* unit, u32 overlay);
void GfxUnitFreeOverlay(Unit* unit, UnitOverlay* entry);
void GfxUpdateUnitOverlays(Unit* unit);
void GfxFreeOverlays(UnitGfxRecord* record);
// Draws one pass (1: the entries drawn before the unit, 0: the others); x
// and y are an item's point outside the world (-1: its own); lift raises
// the overlays by 8 pixels.
void GfxDrawUnitOverlays(Unit* unit, u32 light, u32 pass, i32 x, i32 y, u32 lift);
// The unit's overlays of one id at a screen point, for the panels.
void GfxDrawOverlayAt(Unit* unit, u32 overlay, i32 x, i32 y);
// A waiting kind-6 entry and an inactive kind-8 entry are not drawn.
u32 GfxOverlayIsShown(const UnitOverlay* entry, u32 now);
// Frames per direction of the overlay's image x 256; 1 when there is none.
i32 GfxGetOverlayFrameCount(Unit* unit, const UnitOverlay* entry);

// What the overlays read of the world: the overlay table's rows, the
// unit's states and the frames per direction of a row's picture, 0 without
// one (test seam: null restores the data tables, stats and pictures; a null
// imageFrames loads the picture).
struct OverlayWorld {
  const OverlayRecord* (*row)(i32 overlay);
  i32 (*hasState)(Unit* unit, i32 state);
  u32 (*imageFrames)(const OverlayRecord* row) = nullptr;
};
void GfxSetOverlayWorld(const OverlayWorld* world);
const OverlayRecord* GfxGetOverlayRecord(i32 overlay);
