// Unit drawing: the composite layer by layer in its COF's order, and the one
// image of missiles and items.
#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "VqClient/ENGINE/Particle.h"
#include "VqClient/DRAW/DrawStandIns.h"
#include "VqClient/ENGINE/GfxCof.h"
#include "VqClient/ENGINE/GfxUtil.h"
#include "VqClient/ENGINE/GfxOverlay.h"
#include "VqClient/ENGINE/GfxUnit.h"
#include "VqClient/ENGINE/GfxShadow.h"
#include "VqClient/ENGINE/PalShift.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/View.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/Gfx.h"
#include "VqClient/GAME/Select.h"
#include "VqClient/UNIT/UnitDraw.h"
#include "VqCommon/COMPOSIT/Composit.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/Missiles.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitAnim.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/Units.h"
#include "media/VqCMPCel.h"
#include "media/VqCMPSprite.h"
#include "media/VqGfx.h"

namespace {

constexpr u32 kBlendNormal = 5;
constexpr u32 kBlendGhost = 1;
constexpr u32 kBlendHighlight = 7;
constexpr u32 kComponentOwner = 14;  // S7: the owner is drawn in this layer
constexpr u32 kComponentBlood = 15;  // S8
constexpr i32 kGreenStateFlag = 34;
constexpr i32 kGoldItemType = 4;
constexpr u32 kOwnerState = 143;

// Perspective switched off for one draw comes back on at every exit.
struct PerspectiveHold {
  bool off = false;
  ~PerspectiveHold() {
    if (off) VqGfxSetPerspectiveAllowed(1);
  }
};

// A gold pile's image variant by its size; false for other units. An item
// class the items table lacks came from outside: no pile.
bool GoldVariant(Unit* item, u32* variant) {
  const ItemsRecord* row = item->eType == UNIT_ITEM ? DataTablesGetItemsRecord(static_cast<i32>(item->dwClassId)) : nullptr;
  if (!row || row->nType != kGoldItemType) return false;
  *variant = GfxGoldVariant(StatsGetUnitStat(item, STATS_GOLD, 0));
  return true;
}

// A blood layer turns green for a green-blooded monster while the local
// colour file asks for it.
const u8* BloodTable(Unit* unit) {
  if (!unit || unit->eType != UNIT_MONSTER || !ClientGetColorFileFlag()) return nullptr;
  const MonStats2Record* row = DataTablesGetMonStats2Record(static_cast<i32>(unit->dwClassId));
  return row && row->nLocalBlood ? PalShiftGetGreenBloodTable() : nullptr;
}

void ScreenPoint(i32 x, i32 y, i32* sx, i32* sy) {
  *sx = x - ViewGetOriginX();
  *sy = y - ViewGetOriginY();
  if (VqGfxIsPerspectiveOn()) {
    i32 width = 640, height = 480;
    VqGfxGetResolutionSize(VqGfxGetResolution(), &width, &height);
    const u32 shift = VqGfxGetViewShiftMode();
    if (shift == 1) *sx -= width / 4;
    if (shift == 2) *sx += width / 4;
  }
}

}  // namespace

u32 GfxDrawCompositeUnit(Unit* unit, i32 x, i32 y, u32 light, u32 ghost, u32 overlays) {
  const u32 type = GfxGetUnitType(unit);
  const i32 classId = GfxGetUnitClass(unit);
  const u32 mode = GfxGetUnitMode(unit);
  i32 sx = 0, sy = 0;
  ScreenPoint(x, y, &sx, &sy);
  PerspectiveHold hold;
  if (VqGfxIsPerspectiveCapable() && VqGfxIsPerspectiveOn() && unit == GetPlayerUnit() && type == UNIT_PLAYER) {
    VqGfxSetPerspectiveAllowed(0);
    hold.off = true;
  }
  if (!GfxUnitOnScreen(unit, sx, sy, 0)) return 0;
  const u32 lift = hold.off ? 1 : 0;
  if (overlays) GfxDrawUnitOverlays(unit, light, 1, -1, -1, lift);
  i32 frame = 0, frames = 0;
  UnitGetAnimFrame(unit, &frame, &frames);
  const u8* table = nullptr;
  const u32 weaponClass = COMPOSITGetWeaponClass(unit, GfxGetUnitInventory(unit, nullptr), nullptr, -1, 0);
  CompositeEntry* entry = GfxFindComposite(unit, weaponClass, -1);
  if (!entry) entry = GfxSetupComposite(unit, weaponClass, -1);
  if (!entry || !entry->cof) return 0;
  const u8* cof = entry->cof->data;
  if (!table) table = PalShiftGetUnitTable(unit);
  const bool highlighted = UnitIsHoverDrawTarget(unit) != 0;
  u32 direction = UnitGetDirection(unit) & 63, fileDirection = 0, count = 0;
  GfxResolveDirection(unit, &direction, &fileDirection, &count, CofGetDirectionCount(cof), 1);
  // The animation's frame may lie past the file's frames: the unit is not drawn then.
  const u8* order = CofGetFrameOrder(cof, fileDirection, static_cast<u32>(frame));
  if (!order) return 0;
  bool flat = false;
  if (type == UNIT_OBJECT && VqGfxIsPerspectiveOn() && mode < NUM_OBJECT_MODES)
    if (const ObjectsRecord* row = GfxObjectRow(classId)) flat = row->nOrderFlag[mode] == 1;
  const bool itemTables = !(StatsUnitHasStateFlag(unit, kGreenStateFlag) && unit != GetPlayerUnit());
  for (u32 i = 0; i < CofGetLayerCount(cof); ++i) {
    const u32 c = order[i];
    if (c == kComponentOwner) {
      if (unit->dwFlagsEx & 0x400) {
        Unit* owner = UnitGetOwnerUnit(unit);
        if (owner && (owner->eType == UNIT_MISSILE || UnitHasState(owner, kOwnerState))) DrawListDrawUnit(owner, light, 1);
      }
      continue;
    }
    const u8* layerTable = c == kComponentBlood ? BloodTable(unit) : table;
    CelContext context{};
    i32 weaponIndex = 0;
    if (!GfxSetupUnitCel(&context, unit, nullptr, direction, static_cast<u32>(frame), &weaponIndex, c,
                         static_cast<i32>(mode)))
      continue;
    u32 blend = kBlendNormal;
    const u32 forced = GfxGetUnitTranslucency(unit, c, &blend, weaponIndex);
    if (itemTables) layerTable = GfxGetComponentPalette(unit, c, layerTable);
    if (CofLayerHasOwnBlend(cof, c)) {
      const u32 own = ghost ? kBlendGhost : (forced ? blend : CofLayerGetBlend(cof, c));
      if (flat)
        DrawImagePerspective(&context, sx, sy, light, own, VqGfxGetViewShiftMode(), layerTable);
      else
        DrawImage(&context, sx, sy, light, own, layerTable);
    } else if (!highlighted && !forced) {
      if (ghost)
        DrawImage(&context, sx, sy, light, kBlendGhost, layerTable);
      else if (flat)
        DrawImagePerspective(&context, sx, sy, light, kBlendNormal, VqGfxGetViewShiftMode(), layerTable);
      else
        DrawImage(&context, sx, sy, light, kBlendNormal, layerTable);
    } else if (ghost) {
      DrawImage(&context, sx, sy, light, kBlendGhost, layerTable);
    } else if (highlighted && !forced) {
      DrawImage(&context, sx, sy, GfxHoverLight(light), kBlendHighlight, layerTable);
    } else {
      DrawImage(&context, sx, sy, light, blend, layerTable);
    }
  }
  if (overlays) GfxDrawUnitOverlays(unit, light, 0, -1, -1, lift);
  return 1;
}

u32 GfxDrawUnit(Unit* unit, u32 light, i32 x, i32 y, u32 ghost, u32 overlays) {
  if (!unit || unit->eType == UNIT_ROOMTILE) return 0;
  if (ClientUnitTickOutlineFlash(unit)) GfxDrawUnitOutline(unit);
  x += ParticleGetScreenX(unit);
  y += ParticleGetScreenY(unit) + ParticleGetHeight(unit);
  const u32 type = GfxGetUnitType(unit);
  if (type == UNIT_OBJECT) {
    // A class the objects table lacks came from the server: nothing is drawn;
    // nor is an object the client's object set-up has not given its data,
    // whose frames and modes would be read from it.
    const ObjectsRecord* row = GfxObjectRow(GfxGetUnitClass(unit));
    if (!row || !row->nDraw || !unit->uTypeData) return 0;
    x += row->nXoffset;
    y += row->nYoffset;
  }
  if (type <= UNIT_OBJECT) return GfxDrawCompositeUnit(unit, x, y, light, ghost, overlays);

  u32 direction = UnitGetDirection(unit);
  i32 frame = 0, frames = 0;
  UnitGetAnimFrame(unit, &frame, &frames);
  GoldVariant(unit, &direction);
  CelContext context{};
  i32 weaponIndex = 0;
  if (!GfxSetupUnitCel(&context, unit, nullptr, direction, static_cast<u32>(frame), &weaponIndex, 1,
                       static_cast<i32>(GfxGetUnitMode(unit))) ||
      !VqCMPLoadCelContext(&context, 0, 1))
    return 0;
  i32 sx = 0, sy = 0;
  ScreenPoint(x, y, &sx, &sy);
  const bool hovered = unit == GetHoverUnit();
  if (hovered) light = GfxHoverLight(light);
  u32 blend = kBlendNormal;
  const u8* table = nullptr;
  if (unit->eType == UNIT_MISSILE) {
    if (const MissilesRecord* row = DataTablesGetMissileRecord(unit->dwClassId)) {
      if (row->nTrans == 1) blend = 3;
      if (row->nTrans == 2) blend = 4;
      if (row->nLocalBlood && ClientGetColorFileFlag()) table = PalShiftGetGreenBloodTable();
    }
  }
  if (hovered) blend = kBlendHighlight;
  DrawImage(&context, sx, sy, light, blend, table);
  if (unit->eType != UNIT_MISSILE && overlays) GfxDrawUnitOverlays(unit, light, 0, -1, -1, 0);
  return 1;
}

namespace {

// The current composite of a unit drawn by one (players, monsters, objects).
CompositeEntry* CurrentComposite(Unit* unit) {
  if (!unit || !GfxGetRecord(unit) || !GfxUnitHasLayeredAnim(unit)) return nullptr;
  const u32 weaponClass = COMPOSITGetWeaponClass(unit, GfxGetUnitInventory(unit, nullptr), nullptr, -1, 0);
  CompositeEntry* entry = GfxFindComposite(unit, weaponClass, -1);
  if (!entry) entry = GfxSetupComposite(unit, weaponClass, -1);
  return entry && entry->cof ? entry : nullptr;
}

// The image of one component of the unit at a frame, as the drawing takes
// it: a composite's layer at the composite's direction of the unit's facing,
// or the one picture of a missile or an item. Loaded at once; false without
// an image or that frame.
bool LoadComponentCel(Unit* unit, u32 component, i32 frame, CelContext* context) {
  if (!unit || frame < 0 || component >= COF_COMPONENTS) return false;
  u32 direction = UnitGetDirection(unit);
  if (GfxUnitHasLayeredAnim(unit)) {
    CompositeEntry* entry = CurrentComposite(unit);
    if (!entry) return false;
    direction &= 63;
    u32 fileDirection = 0, count = 0;
    GfxResolveDirection(unit, &direction, &fileDirection, &count, CofGetDirectionCount(entry->cof->data), 1);
  } else {
    GoldVariant(unit, &direction);
  }
  i32 weaponIndex = 0;
  if (!GfxSetupUnitCel(context, unit, nullptr, direction, static_cast<u32>(frame), &weaponIndex, component,
                       static_cast<i32>(GfxGetUnitMode(unit))))
    return false;
  return VqCMPLoadCelContext(context, 0, 0) && context->pFrame;
}

}  // namespace

u32 GfxGetUnitCelOffset(Unit* unit, u32 component, i32* x, i32* y) {
  if (!unit || !GfxGetRecord(unit) || !GfxUnitHasLayeredAnim(unit)) return 0;
  i32 frame = 0, frames = 0;
  UnitGetAnimFrame(unit, &frame, &frames);
  CelContext context{};
  if (!LoadComponentCel(unit, component, frame, &context)) {
    // An image with fewer frames than the animation came from a file: no
    // offset either, and a line in the log.
    static bool logged = false;
    if (context.nFramesPerDir && context.nFrame >= context.nFramesPerDir && !logged) {
      logged = true;
      LogPrintf("A unit's component image lacks the frame of its animation; it gives no offset.");
    }
    return 0;
  }
  *x = VqCMPCelGetOffsetX(context.pFrame);
  *y = VqCMPCelGetOffsetY(context.pFrame);
  return 1;
}

bool GfxGetComponentFrame(Unit* unit, u32 component, i32 frame, GfxComponentFrame* out) {
  CelContext context{};
  if (!LoadComponentCel(unit, component, frame, &context)) return false;
  out->width = static_cast<i32>(VqCMPCelGetWidth(context.pFrame));
  out->height = static_cast<i32>(VqCMPCelGetHeight(context.pFrame));
  out->offsetX = VqCMPCelGetOffsetX(context.pFrame);
  out->offsetY = VqCMPCelGetOffsetY(context.pFrame);
  out->frameCount = context.nFramesPerDir;
  return true;
}

// A unit graphics helper (GfxUtil.h) kept beside the drawing's screen point.
u32 GfxIsComponentSelectable(Unit* unit, u32 component) {
  const CompositeEntry* entry = CurrentComposite(unit);
  if (!entry) return 0;
  // A unit off the screen has no layer to pick.
  i32 sx = 0, sy = 0;
  ScreenPoint(UnitGetPixelX(unit), UnitGetPixelY(unit), &sx, &sy);
  if (!GfxUnitOnScreen(unit, sx, sy, 0)) return 0;
  return CofLayerIsSelectable(entry->cof->data, component);
}

namespace {
// An item's picture for its mode, through the unit set-up's item kind.
bool ItemCel(Unit* item, CelContext* context) {
  if (!item || item->eType != UNIT_ITEM) return false;
  u32 variant = 0;
  GoldVariant(item, &variant);
  i32 weaponIndex = 0;
  return GfxSetupUnitCel(context, item, nullptr, variant, 0, &weaponIndex, 1, static_cast<i32>(GfxGetUnitMode(item))) &&
         VqCMPLoadCelContext(context, 0, 1) && context->pFrame;
}
}  // namespace

bool GfxGetItemImageSize(Unit* item, i32* width, i32* height) {
  CelContext context{};
  if (!ItemCel(item, &context)) return false;
  *width = static_cast<i32>(VqCMPCelGetWidth(context.pFrame));
  *height = static_cast<i32>(VqCMPCelGetHeight(context.pFrame));
  return true;
}

u32 GfxDrawItem(Unit* item, i32 x, i32 y) {
  CelContext context{};
  if (!ItemCel(item, &context)) return 0;
  // (x, y) is the picture's top left; images are drawn from their bottom row.
  const i32 width = static_cast<i32>(VqCMPCelGetWidth(context.pFrame));
  const i32 height = static_cast<i32>(VqCMPCelGetHeight(context.pFrame));
  if (!GfxIsFrameOnScreen(context.pFrame, x, y + height, 0)) return 0;
  const u32 blend = ITEMSDataTestFlags(item, ITEMFLAG_ETHEREAL) ? kBlendGhost : kBlendNormal;
  // Item colour tables come with the item graphics.
  DrawImage(&context, x, y + height, 0xFFFFFFFF, blend, nullptr);
  GfxDrawUnitOverlays(item, 255, 0, x + width / 2, y + height / 2, 0);
  return 1;
}
