// The per-unit graphics record: which composite animation file each shown
// mode uses for the unit's weapon class, the set-up flags of its modes, its
// overlays, its displacement and palette transforms; the graphics identity
// a unit is drawn by; and the geometry of unit drawing (screen box, hit
// test, gold variants, hover light).
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;
struct Inventory;
struct CofCacheEntry;
struct UnitOverlay;

inline constexpr u32 GFX_MODE_SLOTS = 20;
inline constexpr u32 GFX_NO_UNIT_TYPE = 6;
inline constexpr u32 UNIT_FLAG_EX_TRANSFORMED = 0x8;
inline constexpr i32 GFX_HIT_MARGIN = 16;

struct CompositeEntry {
  u32 mode;
  u32 weaponClass;  // four characters, such as "hth "
  CofCacheEntry* cof;  // owned by its cache
  CompositeEntry* next;
};

struct UnitGfxRecord {
  u8 ready[GFX_MODE_SLOTS][2];  // first byte 1: the mode is set up
  CompositeEntry* composites;  // newest first
  UnitOverlay* overlays;
  void* displacement;
  u32 paletteTransform;
  u32 paletteTransform2;
};

// ---- identity ----
u32 GfxGetUnitType(Unit* unit);
i32 GfxGetUnitClass(Unit* unit);
u32 GfxGetUnitMode(Unit* unit);
Inventory* GfxGetUnitInventory(Unit* unit, u32* fromOwner);

// The objects-table row of an object class; null for a class the table
// lacks (classes come from the server).
const struct ObjectsRecord* GfxObjectRow(i32 classId);

// ---- record ----
UnitGfxRecord* GfxAllocUnitGfx();
void GfxFreeUnitGfx(Unit* unit);
UnitGfxRecord* GfxGetRecord(Unit* unit);
void* GfxGetDisplacement(Unit* unit);
void GfxSetDisplacement(Unit* unit, void* record);
void GfxSetPaletteTransform(UnitGfxRecord* record, u32 value);
u32 GfxGetPaletteTransform(const UnitGfxRecord* record);
void GfxSetPaletteTransform2(UnitGfxRecord* record, u32 value);
u32 GfxGetPaletteTransform2(const UnitGfxRecord* record);
u32 GfxGetModeReady(Unit* unit, u32 mode);
void GfxSetModeReady(Unit* unit, u32 mode, u32 value);

// ---- composites ----
const u8* GfxBuildComposite(Unit* unit, i32 mode);
CompositeEntry* GfxFindComposite(Unit* unit, u32 weaponClass, i32 mode);
const u8* GfxGetCompositeCof(Unit* unit, i32 mode);
CompositeEntry* GfxSetupComposite(Unit* unit, u32 weaponClass, i32 mode);
void GfxSetupCurrentMode(Unit* unit);
void GfxSetupMonsterComposite(Unit* unit, u32 mode);
// Unlinks and frees the first entry holding the cached COF (fatal when none).
void GfxRemoveComposite(UnitGfxRecord* record, const CofCacheEntry* cof);
// Adds an entry at the head (the build's last step).
CompositeEntry* GfxAddComposite(UnitGfxRecord* record, u32 mode, u32 weaponClass, CofCacheEntry* cof);

// ---- resets ----
void GfxFreeComposites(Unit* unit);
void GfxFreeCompositesExceptDeath(Unit* unit);
void GfxSetModeFlags(Unit* unit, u32 value);
void GfxClearUnitModes(Unit* unit, u32 mode);
void GfxResetComposites(Unit* unit, u32 mode);
void GfxResetAllComposites(Unit* unit);
// A living player starts its stand again, so new equipment shows at once.
void GfxRestartPlayerAnim(Unit* unit);

// ---- drawing geometry ----
// The box of a COF at a screen point against a screen of width x height.
u32 GfxBoxOnScreen(const u8* cof, i32 x, i32 y, u32 shadow, i32 width, i32 height);
u32 GfxBoxHit(const u8* cof, i32 x, i32 y, i32 pointX, i32 pointY);
u32 GfxUnitOnScreen(Unit* unit, i32 x, i32 y, u32 shadow);
u32 GfxUnitHitTest(Unit* unit, i32 x, i32 y, i32 pointX, i32 pointY);
// The image variant of a gold pile of so many pieces.
u32 GfxGoldVariant(i32 amount);
// A hovered unit's light: the low byte doubled, held within 64-255.
u32 GfxHoverLight(u32 light);
void GfxDrawRectangle(i32 x, i32 y, i32 width, i32 height, u8 colour, u32 blend);

// ---- drawing ----
// One unit of the world view at its isometric pixel position (the view's
// origin is taken off here): 1 drawn, 0 not.
u32 GfxDrawUnit(Unit* unit, u32 light, i32 x, i32 y, u32 ghost, u32 overlays);
// Bytes the units' graphics records and composite entries take.
u32 GfxGetUnitGfxMemory();
u32 GfxDrawCompositeUnit(Unit* unit, i32 x, i32 y, u32 light, u32 ghost, u32 overlays);
// The offsets of one component's image in the unit's current frame (for
// particles on a body part): 1 with x and y written, 0 (nothing written)
// when the unit has no such image.
u32 GfxGetUnitCelOffset(Unit* unit, u32 component, i32* x, i32* y);
// An item's picture with its top left at the screen point, then its
// overlays (the cursor, the panels): 1 drawn, 0 not.
u32 GfxDrawItem(Unit* item, i32 x, i32 y);
