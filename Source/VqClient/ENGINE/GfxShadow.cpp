/*
 * Draws ground shadows and life-coloured outlines by placing a unit on the screen and drawing its
 * images a second time. Units of type UNIT_MISSILE and above have one image and go through
 * SingleScreenPoint and ImageContext; the others have a composite, which UnitLayers resolves into
 * a layer order that is then drawn layer by layer. Both ways work out the point first, with
 * separate arithmetic for the flat and the perspective view, and draw only what passes an
 * on-screen test. The outline colours are looked up once and shared by all later calls.
 */
#include "VqClient/ENGINE/GfxShadow.h"

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "VqClient/ENGINE/GfxCof.h"
#include "VqClient/ENGINE/GfxUnit.h"
#include "VqClient/ENGINE/GfxUtil.h"
#include "VqClient/ENGINE/Particle.h"
#include "VqClient/UI/ViewOrigin.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/COMPOSIT/Composit.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitAnim.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/Units.h"
#include "VqWin/Src/VqWinPalette.h"
#include "media/VqCMPCel.h"
#include "media/VqCMPSprite.h"
#include "media/VqGfx.h"

namespace {

constexpr u32 kNoShadowFlag = 1u << 5;
constexpr i32 kNoShadowState = 146;
constexpr i32 kLifeStat = 6;
constexpr u32 kImageComponent = 1;

struct HealthColours {
  bool found = false;
  u8 green = 0, yellow = 0, red = 0, blue = 0;
};
// Filled by the first GfxGetHealthColor call and never reset, so the indices stay those found at
// that time.
HealthColours gColours;

// Perspective switched off for one draw comes back on at every exit.
struct PerspectiveHold {
  bool off = false;
  ~PerspectiveHold() {
    if (off) VqGfxSetPerspectiveAllowed(1);
  }
};

// A quarter of the screen width, signed by the shift mode: at 800 pixels, mode 1 gives -200 and
// mode 2 gives 200. The callers add it in perspective only.
i32 ViewShift() {
  i32 width = 640, height = 480;
  VqGfxGetResolutionSize(VqGfxGetResolution(), &width, &height);
  const u32 shift = VqGfxGetViewShiftMode();
  if (shift == 1) return -width / 4;
  if (shift == 2) return width / 4;
  return 0;
}

// A layered unit's composite of its mode, its file direction and its layer
// order for the current frame; false when it has none yet.
struct Layers {
  const u8* cof = nullptr;
  const u8* order = nullptr;
  u32 count = 0;
  u32 direction = 0;
  u32 frame = 0;
};
// The -1 stands in place of a mode number in all three composite calls. On false the output may be
// partly filled and must not be used.
bool UnitLayers(Unit* unit, Layers* out) {
  const u32 weaponClass = COMPOSITGetWeaponClass(unit, GfxGetUnitInventory(unit, nullptr), nullptr, -1, 0);
  CompositeEntry* entry = GfxFindComposite(unit, weaponClass, -1);
  if (!entry) entry = GfxSetupComposite(unit, weaponClass, -1);
  if (!entry || !entry->cof) return false;
  out->cof = entry->cof->data;
  i32 frame = 0, frames = 0;
  UnitGetAnimFrame(unit, &frame, &frames);
  out->frame = static_cast<u32>(frame);
  out->direction = UnitGetDirection(unit) & 63;
  u32 fileDirection = 0, count = 0;
  // The direction goes in by address, and LayerContext later uses whatever value is left there;
  // only the layer order is read with the file direction.
  GfxResolveDirection(unit, &out->direction, &fileDirection, &count, CofGetDirectionCount(out->cof), 1);
  // A frame past the file's frames draws nothing, as the unit itself does.
  out->order = CofGetFrameOrder(out->cof, fileDirection, out->frame);
  if (!out->order) return false;
  out->count = CofGetLayerCount(out->cof);
  return true;
}

bool LayerContext(Unit* unit, const Layers& layers, u32 component, CelContext* context) {
  i32 itemRow = 0;
  return GfxSetupUnitCel(context, unit, nullptr, layers.direction, layers.frame, &itemRow, component,
                         static_cast<i32>(GfxGetUnitMode(unit))) != 0;
}

// How many layers of the frame have their image in the sprite cache.
u32 CountLoadedLayers(Unit* unit, const Layers& layers) {
  u32 loaded = 0;
  for (u32 i = 0; i < layers.count; ++i) {
    const u32 c = layers.order[i];
    if (c >= COF_COMPONENTS) continue;
    CelContext context{};
    if (LayerContext(unit, layers, c, &context) && VqCMPLoadCelContext(&context, 1, 0)) ++loaded;
  }
  return loaded;
}

// The image of a single-image unit at its direction and frame.
bool ImageContext(Unit* unit, CelContext* context) {
  i32 frame = 0, frames = 0;
  UnitGetAnimFrame(unit, &frame, &frames);
  i32 itemRow = 0;
  if (!GfxSetupUnitCel(context, unit, nullptr, UnitGetDirection(unit) & 63, static_cast<u32>(frame), &itemRow,
                       kImageComponent, -1))
    return false;
  return VqCMPLoadCelContext(context, 0, 0) != 0;
}

// Leaves the outputs untouched when it returns false.
bool SingleScreenPoint(Unit* unit, i32* sx, i32* sy) {
  i32 x = UnitGetPixelX(unit) + ParticleGetScreenX(unit);
  i32 y = UnitGetPixelY(unit) + ParticleGetScreenY(unit);
  if (GfxGetUnitType(unit) == UNIT_OBJECT) {
    const ObjectsRecord* row = GfxObjectRow(GfxGetUnitClass(unit));
    const u32 mode = GfxGetUnitMode(unit);
    // The mode is checked against NUM_OBJECT_MODES before it indexes the per-mode array.
    if (!row || !row->nDraw || mode >= NUM_OBJECT_MODES || !row->nBlocksLight[mode]) return false;
    x += row->nXoffset;
    y += row->nYoffset;
  }
  *sx = x - ViewGetOriginX();
  *sy = y - ViewGetOriginY();
  if (VqGfxIsPerspectiveOn()) {
    *sx += ViewShift();
    *sy += 16;
  }
  return true;
}

}  // namespace

u8 GfxGetHealthColor(Unit* unit) {
  if (!gColours.found) {
    gColours.green = VqWinGetNearestPaletteIndex(0, 192, 0);
    gColours.yellow = VqWinGetNearestPaletteIndex(224, 224, 0);
    gColours.red = VqWinGetNearestPaletteIndex(224, 0, 0);
    gColours.blue = VqWinGetNearestPaletteIndex(0, 0, 192);
    gColours.found = true;
  }
  if (!unit || GfxGetUnitType(unit) != UNIT_MONSTER) return gColours.green;
  const MonStatsRecord* row = DataTablesGetMonStatsRecord(GfxGetUnitClass(unit));
  // This comes before the life test, so such a monster is blue however much life it has left.
  if (row && (row->dwFlags & (1u << MONSTATS_FLAG_INTERACT))) return gColours.blue;
  const i64 most = StatsGetUnitMaxHitPoints(unit);
  // Also keeps the division below from dividing by zero.
  if (most == 0) return gColours.green;
  // Multiplied in 64 bits, since life times 100 can pass the 32-bit range. The share is cut to a
  // whole number: of 200 points, 65 give 32 and red, 66 give 33 and yellow, 132 give 66 and green.
  const i64 share = static_cast<i64>(StatsGetUnitStat(unit, kLifeStat, 0)) * 100 / most;
  if (share < 33) return gColours.red;
  if (share < 66) return gColours.yellow;
  return gColours.green;
}

// The return value tells whether the unit got as far as drawing, not whether pixels changed: a
// single-image unit gives 1 even when its shadow is off screen.
u32 GfxDrawUnitShadow(Unit* unit) {
  if (!unit || (unit->dwFlags & kNoShadowFlag) || UnitHasState(unit, kNoShadowState)) return 0;
  if (unit->eType >= UNIT_MISSILE) {
    GfxDrawSingleShadow(unit);
    return 1;
  }
  PerspectiveHold hold;
  // Only the player's own unit has perspective switched off. This has to precede the position
  // arithmetic, because each later branch asks again whether perspective is on.
  if (VqGfxIsPerspectiveCapable() && VqGfxIsPerspectiveOn() && unit == GetPlayerUnit() &&
      GfxGetUnitType(unit) == UNIT_PLAYER) {
    VqGfxSetPerspectiveAllowed(0);
    hold.off = true;
  }
  i32 x = 0, y = 0;
  if (!VqGfxIsPerspectiveOn()) {
    // Height moves the shadow right and down by half: a unit at height 20 throws it 10 pixels each
    // way.
    const i32 h = ParticleGetHeight(unit);
    x = UnitGetPixelX(unit) + h / 2;
    y = UnitGetPixelY(unit) + h / 2;
  } else {
    const i32 z = ParticleGetRawZ(unit);
    // Here the height is taken off the world position before projecting, and the point is
    // projected at height 0 so that the shadow lies on the ground.
    const i32 px = static_cast<i32>(UnitGetPreciseX(unit)) - z / 2;
    const i32 py = static_cast<i32>(UnitGetPreciseY(unit)) - z / 2;
    if (!VqGfxProjectPointInRange(px, py)) return 0;
    i32 screenX = 0, screenY = 0;
    PerspectiveProject(px, py, 0, &screenX, &screenY);
    // The projection gives a screen point; adding the origin brings it into the same terms as the
    // flat branch, as the origin is subtracted for both below.
    x = screenX + ViewGetOriginX();
    y = screenY + 16 + ViewGetOriginY();
  }
  if (hold.off) y -= 8;
  x += ParticleGetScreenX(unit);
  y += ParticleGetScreenY(unit);
  i32 sx = x - ViewGetOriginX() - 2;
  i32 sy = y - ViewGetOriginY();
  if (GfxGetUnitType(unit) == UNIT_OBJECT) {
    // A class the server named that the table lacks, an object that is never
    // drawn or one not yet set up throws no shadow.
    const ObjectsRecord* row = GfxObjectRow(GfxGetUnitClass(unit));
    if (!row || !row->nDraw || !unit->uTypeData) return 0;
    sx += row->nXoffset;
    sy += row->nYoffset;
  }
  // Only x is shifted, since the 16 pixels on y were already added in the perspective branch.
  if (VqGfxIsPerspectiveOn()) sx += ViewShift();
  // Tested before the composite is looked up, so a unit off screen never causes one to be set up.
  if (!GfxUnitOnScreen(unit, sx, sy, 1)) return 0;
  Layers layers;
  if (!UnitLayers(unit, &layers) || CountLoadedLayers(unit, layers) == 0) return 0;
  for (u32 i = 0; i < layers.count; ++i) {
    const u32 c = layers.order[i];
    // The order is kept while layers that cast no shadow, by the composite's own marking, are left
    // out.
    if (c >= COF_COMPONENTS || !CofLayerCastsShadow(layers.cof, c)) continue;
    CelContext context{};
    if (LayerContext(unit, layers, c, &context)) DrawShadow(&context, sx, sy);
  }
  return 1;
}

u32 GfxDrawUnitOutline(Unit* unit) {
  if (!unit) return 0;
  if (unit->eType >= UNIT_MISSILE) {
    GfxDrawSingleOutline(unit);
    return 1;
  }
  i32 x = 0, y = 0;
  if (!VqGfxIsPerspectiveOn()) {
    x = UnitGetPixelX(unit) - ViewGetOriginX() + ParticleGetScreenX(unit);
    // The outline follows the raised body, not the ground: the flat view adds the height to y, and
    // the perspective view hands it to the projection.
    y = UnitGetPixelY(unit) - ViewGetOriginY() + ParticleGetScreenY(unit) + ParticleGetHeight(unit);
  } else {
    PerspectiveProject(static_cast<i32>(UnitGetPreciseX(unit)), static_cast<i32>(UnitGetPreciseY(unit)),
                       ParticleGetHeight(unit), &x, &y);
    x += ViewShift() + ParticleGetScreenX(unit);
    y += 16 + ParticleGetScreenY(unit);
  }
  if (!GfxUnitOnScreen(unit, x, y, 0)) return 0;
  // Worked out once, so that all layers of the unit share one colour.
  const u8 colour = GfxGetHealthColor(unit);
  Layers layers;
  if (!UnitLayers(unit, &layers) || CountLoadedLayers(unit, layers) == 0) return 0;
  for (u32 i = 0; i < layers.count; ++i) {
    const u32 c = layers.order[i];
    // Layers the composite does not mark as selectable get no outline.
    if (c >= COF_COMPONENTS || !GfxGetLayerSelectable(layers.cof, c)) continue;
    CelContext context{};
    if (LayerContext(unit, layers, c, &context)) DrawImageOutline(&context, x, y, colour);
  }
  return 1;
}

void GfxDrawSingleShadow(Unit* unit) {
  i32 sx = 0, sy = 0;
  CelContext context{};
  // The point is tested first, so a unit that has none never causes its image to be loaded.
  if (!SingleScreenPoint(unit, &sx, &sy) || !ImageContext(unit, &context)) return;
  if (GfxIsFrameOnScreen(context.pFrame, sx, sy, 1)) DrawShadow(&context, sx, sy);
}

void GfxDrawSingleOutline(Unit* unit) {
  i32 sx = 0, sy = 0;
  CelContext context{};
  if (!SingleScreenPoint(unit, &sx, &sy) || !ImageContext(unit, &context)) return;
  // The last argument of the screen test is 0 for outlines and 1 for shadows, as in the layered
  // functions.
  if (GfxIsFrameOnScreen(context.pFrame, sx, sy, 0)) DrawImageOutline(&context, sx, sy, GfxGetHealthColor(unit));
}
