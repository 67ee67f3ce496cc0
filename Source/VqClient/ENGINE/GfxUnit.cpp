// The unit graphics record, composites and the geometry of unit drawing.
#include "VqClient/ENGINE/GfxUnit.h"

#include <cstring>
#include <set>
#include <string>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqClient/ENGINE/GfxCof.h"
#include "VqClient/ENGINE/GfxOverlay.h"
#include "VqClient/ENGINE/GfxUtil.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/Player.h"
#include "VqCommon/COMPOSIT/Composit.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitAnim.h"
#include "VqCommon/UNITS/Units.h"
#include "media/VqGfx.h"

namespace {

// Keeps a unit's graphics record and its list of composite entries, which tie a mode and weapon
// class to a cached COF, and answers which type, class, mode and inventory a unit is drawn with. A
// setup call resolves the mode and goes through GfxBuildComposite, which asks for the COF path,
// finds or loads the file in a cache and links an entry into the record. The ready flags let
// monsters and objects skip that work once it has succeeded. The screen and hit tests then read
// the box of the COF. A record has to be attached to the unit before setup, since several paths
// halt without one; entries belong to the record, while COFs stay with their caches.
constexpr i32 kBossInvFlag = 37;
constexpr u32 kPathSize = 260;
constexpr u32 kMonsterModes = 16;
constexpr u32 kObjectModes = 8;
constexpr u32 kDeathMode = 0;
constexpr u32 kDeadMode = 12;
constexpr u32 kPlayerDeadMode = 17;

UnitGfxRecord* RecordOf(Unit* unit) { return unit ? static_cast<UnitGfxRecord*>(unit->pGfxData) : nullptr; }

UnitGfxRecord* RequireRecord(Unit* unit) {
  UnitGfxRecord* record = RecordOf(unit);
  if (!record) ERROR_HALT(__LINE__);
  return record;
}

// Bytes of graphics records and composite entries alive, for the debug overlay.
u32 gGfxBytes = 0;

// The link pointer addresses whichever pointer leads to the current entry, the head or a next
// field, so an entry is unlinked without tracking its predecessor. With keepDeath set, modes 0 and
// 17 stay: a list of 17, 5, 0 becomes 17, 0. The ready flags are not touched here, so a caller
// that wants the modes built again has to clear them as well.
void FreeList(UnitGfxRecord* record, bool keepDeath) {
  CompositeEntry** link = &record->composites;
  while (*link) {
    CompositeEntry* e = *link;
    if (keepDeath && (e->mode == kDeathMode || e->mode == kPlayerDeadMode)) {
      link = &e->next;
      continue;
    }
    *link = e->next;
    MEM_FREE(e);
    gGfxBytes -= sizeof(CompositeEntry);
  }
}

// Matches the mode alone and ignores the weapon class; GfxBuildComposite compares the class itself
// to decide between reuse and replacement.
CompositeEntry* FirstOfMode(UnitGfxRecord* record, u32 mode) {
  for (CompositeEntry* e = record->composites; e; e = e->next)
    if (e->mode == mode) return e;
  return nullptr;
}

// Object COFs that could not be loaded, each logged once.
std::set<std::string>& MissingObjectCofs() {
  static std::set<std::string> paths;
  return paths;
}

void SetupMonsterMode(Unit* unit, i32 monClass, u32 mode) {
  if (!DataTablesMonsterHasMode(monClass, static_cast<i32>(mode))) ERROR_HALT(__LINE__);
  UnitGfxRecord* record = RequireRecord(unit);
  // A ready mode returns before any path lookup or list walk, so a changed weapon class is not
  // noticed here until the flag is cleared.
  if (record->ready[mode][0]) return;
  // The flag is set only after a successful build, so a failed one is tried again on the next
  // call.
  if (GfxBuildComposite(unit, static_cast<i32>(mode))) record->ready[mode][0] = 1;
}

// The class and mode of an object come from the server: one without its row
// or with the mode off is not drawn in that mode, with a log line.
void SetupObjectMode(Unit* unit, u32 mode) {
  const i32 classId = GfxGetUnitClass(unit);
  const ObjectsRecord* row = GfxObjectRow(classId);
  // The order matters: the null and range tests run before nMode is read with the mode as its
  // index.
  if (!row || mode >= kObjectModes || row->nMode[mode] != 1) {
    LogPrintf("Object class %d has no graphics for mode %u; it is not drawn in that mode.", classId, mode);
    return;
  }
  UnitGfxRecord* record = RequireRecord(unit);
  if (record->ready[mode][0]) return;
  // An object whose COF cannot be loaded is not drawn in that mode.
  if (GfxBuildComposite(unit, static_cast<i32>(mode))) record->ready[mode][0] = 1;
}

// The ready flag is not consulted for players: the build runs on each call and compares weapon
// classes, so a change of weapon replaces the entry. The slot test guards the flag array against a
// mode beyond its 20 slots.
void SetupPlayerMode(Unit* unit, u32 mode) {
  UnitGfxRecord* record = RequireRecord(unit);
  if (GfxBuildComposite(unit, static_cast<i32>(mode)) && mode < GFX_MODE_SLOTS) record->ready[mode][0] = 1;
}

}  // namespace

// A transformed unit is reported as the kind of its form, monster or player, whatever eType holds.
// Null gives GFX_NO_UNIT_TYPE, which sends the type switches of the setup calls to their default
// branch.
u32 GfxGetUnitType(Unit* unit) {
  if (!unit) return GFX_NO_UNIT_TYPE;
  if (unit->dwFlagsEx & UNIT_FLAG_EX_TRANSFORMED) {
    i32 monsterForm = 0, formClass = 0;
    u32 mode = 0;
    UnitGetTransformForm(unit, &monsterForm, &formClass, &mode, 0, 0);
    return monsterForm ? UNIT_MONSTER : UNIT_PLAYER;
  }
  return unit->eType;
}

// The class only makes sense together with GfxGetUnitType, because a transformed unit answers with
// the class of its form. The -1 for null is outside the range GfxObjectRow accepts.
i32 GfxGetUnitClass(Unit* unit) {
  if (!unit) return -1;
  if (unit->dwFlagsEx & UNIT_FLAG_EX_TRANSFORMED) {
    i32 monsterForm = 0, formClass = 0;
    u32 mode = 0;
    UnitGetTransformForm(unit, &monsterForm, &formClass, &mode, 0, 0);
    return formClass;
  }
  return unit->dwClassId;
}

// The 0 for a null unit is also a real mode number (kDeathMode), so the result cannot be used to
// detect a missing unit.
u32 GfxGetUnitMode(Unit* unit) {
  if (!unit) return 0;
  if (unit->dwFlagsEx & UNIT_FLAG_EX_TRANSFORMED) {
    i32 monsterForm = 0, formClass = 0;
    u32 mode = 0;
    UnitGetTransformForm(unit, &monsterForm, &formClass, &mode, 0, 0);
    return mode;
  }
  return UnitGetAnimOrSeqMode(unit);
}

Inventory* GfxGetUnitInventory(Unit* unit, u32* fromOwner) {
  if (fromOwner) *fromOwner = 0;
  if (!unit) return nullptr;
  // Both the transformed flag and the state flag are needed before the owner's inventory is used.
  // A unit without an owner falls through to its own, and fromOwner then stays 0.
  if ((unit->dwFlagsEx & UNIT_FLAG_EX_TRANSFORMED) && StatsUnitHasStateFlag(unit, kBossInvFlag))
    if (Unit* owner = UnitGetOwnerUnit(unit)) {
      if (fromOwner) *fromOwner = 1;
      return owner->pInventory;
    }
  return unit->pInventory;
}

const ObjectsRecord* GfxObjectRow(i32 classId) {
  return classId >= 0 && classId < DataTablesGetObjectsCount() ? DataTablesGetObjectsRecord(classId) : nullptr;
}

UnitGfxRecord* GfxAllocUnitGfx() {
  auto* record = static_cast<UnitGfxRecord*>(MEM_ALLOC(sizeof(UnitGfxRecord)));
  gGfxBytes += sizeof(UnitGfxRecord);
  // Zeroing gives empty composite and overlay lists and no ready modes; the list walks depend on
  // the null ends. Only the two palette transforms start at another value, 2.
  std::memset(record, 0, sizeof(*record));
  record->paletteTransform = record->paletteTransform2 = 2;
  return record;
}

// Both lists go first because they are reached through the record. Clearing pGfxData makes later
// lookups see no record, so a second call returns early. The displacement pointer is not freed
// here.
void GfxFreeUnitGfx(Unit* unit) {
  UnitGfxRecord* record = RecordOf(unit);
  if (!record) return;
  FreeList(record, false);
  GfxFreeOverlays(record);
  MEM_FREE(record);
  gGfxBytes -= sizeof(UnitGfxRecord);
  unit->pGfxData = nullptr;
}

UnitGfxRecord* GfxGetRecord(Unit* unit) { return RecordOf(unit); }

void* GfxGetDisplacement(Unit* unit) {
  UnitGfxRecord* record = RecordOf(unit);
  return record ? record->displacement : nullptr;
}
void GfxSetDisplacement(Unit* unit, void* displacement) {
  if (UnitGfxRecord* record = RecordOf(unit)) record->displacement = displacement;
}

// The palette accessors take the record itself and halt on null, whereas the displacement and
// ready accessors take a unit and quietly return null or 0, or do nothing, when it has no record.
void GfxSetPaletteTransform(UnitGfxRecord* record, u32 value) {
  if (!record) ERROR_HALT(__LINE__);
  record->paletteTransform = value;
}
u32 GfxGetPaletteTransform(const UnitGfxRecord* record) {
  if (!record) ERROR_HALT(__LINE__);
  return record->paletteTransform;
}
void GfxSetPaletteTransform2(UnitGfxRecord* record, u32 value) {
  if (!record) ERROR_HALT(__LINE__);
  record->paletteTransform2 = value;
}
u32 GfxGetPaletteTransform2(const UnitGfxRecord* record) {
  if (!record) ERROR_HALT(__LINE__);
  return record->paletteTransform2;
}

u32 GfxGetModeReady(Unit* unit, u32 mode) {
  UnitGfxRecord* record = RecordOf(unit);
  return record && mode < GFX_MODE_SLOTS ? record->ready[mode][0] : 0;
}
void GfxSetModeReady(Unit* unit, u32 mode, u32 value) {
  UnitGfxRecord* record = RecordOf(unit);
  if (record && mode < GFX_MODE_SLOTS) record->ready[mode][0] = static_cast<u8>(value);
}

// The new entry's memory is not cleared, so all four fields have to be assigned. No check for an
// existing entry of the same mode is made; GfxBuildComposite removes the old one beforehand.
CompositeEntry* GfxAddComposite(UnitGfxRecord* record, u32 mode, u32 weaponClass, CofCacheEntry* cof) {
  auto* e = static_cast<CompositeEntry*>(MEM_ALLOC(sizeof(CompositeEntry)));
  gGfxBytes += sizeof(CompositeEntry);
  e->mode = mode;
  e->weaponClass = weaponClass;
  e->cof = cof;
  e->next = record->composites;
  record->composites = e;
  return e;
}

void GfxRemoveComposite(UnitGfxRecord* record, const CofCacheEntry* cof) {
  CompositeEntry** link = &record->composites;
  while (*link && (*link)->cof != cof) link = &(*link)->next;
  if (!*link) ERROR_HALT(__LINE__);
  CompositeEntry* e = *link;
  *link = e->next;
  MEM_FREE(e);
  gGfxBytes -= sizeof(CompositeEntry);
}

u32 GfxGetUnitGfxMemory() { return gGfxBytes; }

// Returns the COF data of the mode, or null when the unit is not layered, has no path or record,
// or the file fails to load. An entry whose weapon class still matches is reused. Otherwise it is
// removed before the new file is looked up, so a failed load leaves the mode without it: an entry
// holding "hth " is dropped once the path call reports "bow ".
const u8* GfxBuildComposite(Unit* unit, i32 mode) {
  if (!GfxUnitHasLayeredAnim(unit)) return nullptr;
  char path[kPathSize] = {};
  u32 weaponClass = 0;
  if (!COMPOSITGetCofPath(unit, path, sizeof(path), &weaponClass, 1, 1, GfxGetUnitInventory(unit, nullptr), mode) ||
      !path[0])
    return nullptr;
  UnitGfxRecord* record = RecordOf(unit);
  if (!record) return nullptr;
  // Entries store real mode numbers, so a negative mode is resolved before the list is searched;
  // the path call above gets the mode as it was passed.
  const u32 shown = mode < 0 ? GfxGetUnitMode(unit) : static_cast<u32>(mode);
  if (CompositeEntry* first = FirstOfMode(record, shown)) {
    if (first->weaponClass == weaponClass) return GfxGetCompositeCof(unit, static_cast<i32>(shown));
    GfxRemoveComposite(record, first->cof);
  }
  // The cache follows the drawn type, so a player in a monster form loads from ActCofCache.
  CofCache* cache = GfxGetUnitType(unit) == UNIT_PLAYER ? &PlayerCofCache : &ActCofCache;
  CofCacheEntry* cof = CofCacheFind(cache, path);
  if (!cof) cof = CofCacheLoad(cache, path);
  if (!cof) {
    // The type is tested first, so only object paths enter the set, and insert reports true only
    // the first time a path is added.
    if (GfxGetUnitType(unit) == UNIT_OBJECT && MissingObjectCofs().insert(path).second)
      LogPrintf("The object animation file %s cannot be found or read; the object is not drawn in that mode.", path);
    return nullptr;
  }
  GfxAddComposite(record, shown, weaponClass, cof);
  return cof->data;
}

// Needs both the mode and the weapon class to match, and halts on a unit without a record.
// GfxGetCompositeCof is the lenient counterpart: it matches the mode alone and gives null when
// there is no record.
CompositeEntry* GfxFindComposite(Unit* unit, u32 weaponClass, i32 mode) {
  UnitGfxRecord* record = RequireRecord(unit);
  const u32 wanted = mode < 0 ? GfxGetUnitMode(unit) : static_cast<u32>(mode);
  for (CompositeEntry* e = record->composites; e; e = e->next)
    if (e->mode == wanted && e->weaponClass == weaponClass) return e;
  return nullptr;
}

const u8* GfxGetCompositeCof(Unit* unit, i32 mode) {
  UnitGfxRecord* record = RecordOf(unit);
  if (!record) return nullptr;
  const u32 wanted = mode < 0 ? GfxGetUnitMode(unit) : static_cast<u32>(mode);
  CompositeEntry* e = FirstOfMode(record, wanted);
  return e && e->cof ? e->cof->data : nullptr;
}

void GfxSetupMonsterComposite(Unit* unit, u32 mode) {
  // Mode 14 is swapped for the unit's current mode before the tests below, so they judge the mode
  // that will really be set up.
  if (mode == 14) mode = GfxGetUnitMode(unit);
  const i32 monClass = GfxGetUnitClass(unit);
  // Leaving quietly here keeps a mode the class lacks from reaching the halt in SetupMonsterMode.
  if (mode >= kMonsterModes || !DataTablesMonsterHasMode(monClass, static_cast<i32>(mode))) return;
  // Setting up mode 12 drops the composites of all modes. The flags have to be cleared with them,
  // or a ready mode without an entry would skip its build.
  if (mode == kDeadMode) {
    GfxFreeComposites(unit);
    GfxSetModeFlags(unit, 0);
  }
  SetupMonsterMode(unit, monClass, mode);
}

CompositeEntry* GfxSetupComposite(Unit* unit, u32 weaponClass, i32 mode) {
  const u32 shown = mode < 0 ? GfxGetUnitMode(unit) : static_cast<u32>(mode);
  switch (GfxGetUnitType(unit)) {
    case UNIT_MONSTER:
      GfxSetupMonsterComposite(unit, shown);
      return GfxFindComposite(unit, weaponClass, static_cast<i32>(shown));
    case UNIT_PLAYER:
      SetupPlayerMode(unit, shown);
      return GfxFindComposite(unit, weaponClass, -1);
    case UNIT_OBJECT:
      SetupObjectMode(unit, shown);
      return GfxFindComposite(unit, weaponClass, -1);
    default:
      return nullptr;
  }
}

void GfxSetupCurrentMode(Unit* unit) {
  const u32 mode = GfxGetUnitMode(unit);
  switch (GfxGetUnitType(unit)) {
    case UNIT_PLAYER:
      SetupPlayerMode(unit, mode);
      break;
    case UNIT_MONSTER:
      GfxSetupMonsterComposite(unit, mode);
      break;
    case UNIT_OBJECT:
      SetupObjectMode(unit, mode);
      break;
    default:
      // Only the three layered kinds may come here; GfxSetupComposite returns null for other kinds
      // instead of halting.
      ERROR_HALT(__LINE__);
  }
}

void GfxFreeComposites(Unit* unit) { FreeList(RequireRecord(unit), false); }
void GfxFreeCompositesExceptDeath(Unit* unit) { FreeList(RequireRecord(unit), true); }

// Writes the first byte of all 20 slots and leaves the second byte alone; the value is cut to
// eight bits.
void GfxSetModeFlags(Unit* unit, u32 value) {
  UnitGfxRecord* record = RequireRecord(unit);
  for (auto& slot : record->ready) slot[0] = static_cast<u8>(value);
}

// The mode only decides whether the call does anything. When it is below 16, the flags of all
// modes counted for the unit's type are cleared, while the composite list stays, so the next build
// can reuse entries whose weapon class still matches.
void GfxClearUnitModes(Unit* unit, u32 mode) {
  if (mode >= 16) return;
  UnitGfxRecord* record = RequireRecord(unit);
  u32 count = 0;
  switch (GfxGetUnitType(unit)) {
    case UNIT_PLAYER: count = GFX_MODE_SLOTS; break;
    case UNIT_MONSTER: count = kMonsterModes; break;
    case UNIT_OBJECT: count = kObjectModes; break;
    default: ERROR_HALT(__LINE__);
  }
  for (u32 m = 0; m < count; ++m) record->ready[m][0] = 0;
}

void GfxResetComposites(Unit* unit, u32 mode) {
  if (mode >= 16) ERROR_HALT(__LINE__);
  UnitGfxRecord* record = RequireRecord(unit);
  for (u32 m = 0; m < 16; ++m) record->ready[m][0] = 0;
  FreeList(record, false);
}

void GfxResetAllComposites(Unit* unit) {
  // One reset clears every mode's flags and the whole list: the other fifteen
  // would find nothing left to do.
  GfxResetComposites(unit, 0);
}

void GfxRestartPlayerAnim(Unit* unit) {
  // The raw eType is tested, so a player in a monster form is restarted too.
  if (!unit || unit->eType != UNIT_PLAYER || ClientUnitIsDead(unit)) return;
  ClientModeParams p{};  // target 0
  PlayerClientModeFromMessage(7, unit, &p, 1);
}

// Shadow 1 moves the left edge out by half the box height. With a box from -20 to 20 across and
// -80 to 0 down, drawn at x 670 on a width of 640, the left edge is 650 and the box is off screen;
// with the shadow it is 650 - 40 = 610 and passes the horizontal test.
u32 GfxBoxOnScreen(const u8* cof, i32 x, i32 y, u32 shadow, i32 width, i32 height) {
  const i32 top = CofGetBoxTop(cof), bottom = CofGetBoxBottom(cof);
  i32 left = CofGetBoxLeft(cof) + x;
  if (shadow == 1) left -= (bottom - top) / 2;
  return left < width - 1 && CofGetBoxRight(cof) + x >= 0 && bottom + y >= 0 && top + y < height - 1 ? 1 : 0;
}

// The margin widens the box by 16 on each side, and the right and bottom limits are exclusive. A
// box from -20 to 20 at x 100 is hit for px 64 to 135.
u32 GfxBoxHit(const u8* cof, i32 x, i32 y, i32 px, i32 py) {
  return CofGetBoxLeft(cof) + x - GFX_HIT_MARGIN <= px && px < CofGetBoxRight(cof) + x + GFX_HIT_MARGIN &&
                 CofGetBoxTop(cof) + y - GFX_HIT_MARGIN <= py && py < CofGetBoxBottom(cof) + y + GFX_HIT_MARGIN
             ? 1
             : 0;
}

namespace {
// The composite of the unit's shown mode for its weapon class, set up when missing.
const u8* BoxCof(Unit* unit) {
  // This test has to come first, because GfxFindComposite halts on a unit without a record.
  if (!RecordOf(unit)) return nullptr;
  const u32 weaponClass = COMPOSITGetWeaponClass(unit, GfxGetUnitInventory(unit, nullptr), nullptr, -1, 1);
  CompositeEntry* e = GfxFindComposite(unit, weaponClass, -1);
  if (!e) e = GfxSetupComposite(unit, weaponClass, -1);
  return e && e->cof ? e->cof->data : nullptr;
}
}  // namespace

u32 GfxUnitOnScreen(Unit* unit, i32 x, i32 y, u32 shadow) {
  const u8* cof = BoxCof(unit);
  if (!cof) return 0;
  i32 width = 640, height = 480;
  VqGfxGetResolutionSize(VqGfxGetResolution(), &width, &height);
  return GfxBoxOnScreen(cof, x, y, shadow, width, height);
}

u32 GfxUnitHitTest(Unit* unit, i32 x, i32 y, i32 px, i32 py) {
  const u8* cof = BoxCof(unit);
  return cof ? GfxBoxHit(cof, x, y, px, py) : 0;
}

// Each limit belongs to the next variant: 99 gives 0, 100 gives 1, 4999 gives 2 and 5000 gives 3.
u32 GfxGoldVariant(i32 amount) {
  if (amount < 100) return 0;
  if (amount < 500) return 1;
  if (amount < 5000) return 2;
  return 3;
}

u32 GfxHoverLight(u32 light) {
  // Only the low byte changes; the upper 24 bits pass through. A low byte of 0x10 doubles to 32
  // and is raised to 64, 0x40 gives 128, and 0x90 doubles to 288 and is cut to 255.
  u32 low = (light & 0xFF) * 2;
  low = low < 64 ? 64 : (low > 255 ? 255 : low);
  return (light & ~0xFFu) | low;
}

void GfxDrawRectangle(i32 x, i32 y, i32 width, i32 height, u8 colour, u32 blend) {
  // The drawing call takes edges, not a size: x 10 with width 20 passes 30 as the right edge.
  DrawFilledRect(x, y, x + width, y + height, colour, blend);
}
