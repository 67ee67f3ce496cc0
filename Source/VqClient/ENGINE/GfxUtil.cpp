// Unit graphics helpers.
#include "VqClient/ENGINE/GfxUtil.h"

#include <algorithm>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Platform/PlatTime.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/ENGINE/GfxCof.h"
#include "VqClient/ENGINE/GfxOverlay.h"
#include "VqClient/ENGINE/GfxPreload.h"
#include "VqClient/ENGINE/GfxUnit.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/COMPOSIT/Composit.h"
#include "VqCommon/DATATBLS/Missiles.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/DATATBLS/Overlay.h"
#include "VqCommon/DATATBLS/Sets.h"
#include "VqCommon/DATATBLS/UniqueItems.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemColor.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Monsters/Monsters.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqClient/UI/ViewOrigin.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/Tokens.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitAnim.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/Units.h"
#include "media/VqCMPCel.h"
#include "media/VqCMPSprite.h"
#include "media/VqGfx.h"

namespace {

// Turns a unit, or a bare monster class, into the request by which its image is loaded:
// four-character codes for layered units, a file name for missiles, items and overlays.
// GfxSetupUnitCel fills the context and hands layered kinds to SetupLayered and items to
// SetupItem; SetupLayered needs the composite that the unit's graphics record already holds for
// the mode. The codes come from tables copied once from the token data, on first need. Other
// functions choose directions, palettes and blends, and test frames against the screen by loading
// the same kind of request. A separate timer drives a short fading screen flash.
constexpr i32 kStatTranslucent = 181;
// The codes hold four characters with the first in the lowest byte: 0x6C, 0x69, 0x74, 0x20 read as
// "lit ". Shorter words end in blanks, not zeros, so codes can be compared as whole numbers.
constexpr u32 kLit = 0x2074696C;    // "lit "
constexpr u32 kNone = 0x20787878;   // "xxx "
constexpr u32 kCrossbow = 0x20776278;  // "xbw "
constexpr u32 kBow = 0x20776F62;       // "bow "
constexpr u32 kShield = 0x20687368;    // "hsh "
constexpr u32 kBlanks = 0x20202020;
constexpr u32 kDeathLookFlag = 16;     // second monster row: dying monsters keep their variants
constexpr i32 kStateSecondaryShield = 101;
constexpr u32 kKindOverlay = 6;
constexpr u32 kFlashMs = 500;
constexpr i32 kGoldItemType = 4;  // a gold pile's picture varies with its size

// The filled flag is separate from the values because an entry of 0 is a legal result: it marks a
// missing table row.
struct CodeTables {
  bool filled = false;
  u32 components[GFX_CODE_COMPONENTS] = {};
  u32 playerModes[GFX_CODE_PLAYER_MODES] = {};
  u32 monsterModes[GFX_CODE_MONSTER_MODES] = {};
  u32 objectModes[GFX_CODE_OBJECT_MODES] = {};
  u32 armorTypes[GFX_CODE_ARMOR_TYPES] = {};
};
CodeTables gCodes;
// The tick at which the flash ends; 0 means no flash is running.
u32 gFlashEnd = 0;

// A missing row and a row with an empty code are treated alike. The result is kept in the tables,
// so the message appears when they are filled and not at each drawing.
u32 Code(const TokenRecord* row, const char* table, i32 index) {
  if (row && row->dwToken) return row->dwToken;
  LogPrintf("The %s token table has no row %d; units needing it are not drawn.", table, index);
  return 0;
}

void EnsureCodes() {
  // GfxUtilInit may return without filling while the token tables are not loaded. The flag then
  // stays false, the lookups give 0, and the next call tries again.
  if (!gCodes.filled) GfxUtilInit();
}

// The mode lookups halt on a table that is not loaded: a client started
// before its data fills its codes when it first needs them.
bool TokenTablesLoaded() {
  for (i32 which = 0; which < 3; ++which)
    if (!DataTablesGetTokenTable(which)->ptTokenStats) return false;
  return true;
}

// Blanks for the characters after a text's end.
u32 Padded(u32 code) {
  // Bytes are scanned from the lowest, which holds the first character. From the first zero byte
  // on, 0x20 is put into each place: "bow" followed by a zero, 0x00776F62, becomes 0x20776F62, and
  // a code without a zero byte is returned as it is.
  for (u32 i = 0; i < 4; ++i)
    if (((code >> (8 * i)) & 0xFF) == 0) {
      for (u32 j = i; j < 4; ++j) code |= 0x20u << (8 * j);
      break;
    }
  return code;
}

// The composite of the unit's mode, from its graphics record.
const u8* ModeComposite(Unit* unit, u32 mode) {
  // Unlike GfxGetCompositeCof, this passes over an entry without COF data and goes on to the next
  // one of the same mode.
  const UnitGfxRecord* record = GfxGetRecord(unit);
  if (!record) return nullptr;
  for (const CompositeEntry* e = record->composites; e; e = e->next)
    if (e->mode == mode && e->cof && e->cof->data) return e->cof->data;
  return nullptr;
}

// The layer record of a component: the search ends at a slot of 16 or more.
const u8* FindLayer(const u8* cof, u32 component) {
  for (u32 i = 0; i < CofGetLayerCount(cof); ++i) {
    const u8* layer = cof + COF_HEADER_SIZE + COF_LAYER_SIZE * i;
    // A slot number outside the component range ends the search with null, even if later records
    // would match.
    if (layer[0] >= COF_COMPONENTS) return nullptr;
    if (layer[0] == component) return layer;
  }
  return nullptr;
}

u32 ItemCode(Unit* item) {
  const ItemsRecord* row = item ? DataTablesGetItemsRecord(static_cast<i32>(item->dwClassId)) : nullptr;
  return row ? row->dwCode : 0;
}

// The player's armor code of one component in one mode.
u32 PlayerArmorCode(Unit* unit, Inventory* inventory, u32 component, u32 mode, u32 weaponClass) {
  constexpr i32 kDeath = 0, kDead = 17;
  // Body pieces have no items of their own: the armor worn at component 1 decides the look of
  // components 1 to 4, 8 and 9.
  Unit* armor = INVENTORYFindBodyItemByComponent(inventory, 1);
  const ItemsRecord* armorRow =
      armor && ITEMSIsActive(armor) ? DataTablesGetItemsRecord(static_cast<i32>(armor->dwClassId)) : nullptr;
  // Stays -1 for components that are not body pieces. Without active armor a body piece becomes 0,
  // which still selects the first armor type.
  i32 piece = -1;
  switch (component) {
    case 1: piece = armorRow ? armorRow->nTorso : 0; break;
    case 2: piece = armorRow ? armorRow->nLegs : 0; break;
    case 3: piece = armorRow ? armorRow->nRArm : 0; break;
    case 4: piece = armorRow ? armorRow->nLArm : 0; break;
    case 8: piece = armorRow ? armorRow->nRspad : 0; break;
    case 9: piece = armorRow ? armorRow->nLspad : 0; break;
    default: break;
  }
  if (piece >= 0) {
    // In modes 0 and 17 body pieces use "lit " whatever armor is worn.
    if (static_cast<i32>(mode) == kDeath || static_cast<i32>(mode) == kDead) return kLit;
    return piece < GFX_CODE_ARMOR_TYPES ? gCodes.armorTypes[piece] : 0;
  }
  // With a crossbow, components 5 and 6 both take their code from the item at component 5.
  if (weaponClass == kCrossbow && (component == 5 || component == 6)) {
    Unit* bow = INVENTORYFindBodyItemByComponent(inventory, 5);
    const ItemsRecord* row = bow ? DataTablesGetItemsRecord(static_cast<i32>(bow->dwClassId)) : nullptr;
    if (!row) return kLit;
    return row->dwAlternategfx ? row->dwAlternategfx : row->dwCode;
  }
  if (weaponClass == kBow && component == 5) return kLit;
  Unit* second = nullptr;
  // This test precedes the ordinary item lookup, so while the state lasts and a second arm item
  // exists, component 7 shows the shield code instead of the code of its own item.
  if (component == 7 && UnitHasState(unit, kStateSecondaryShield) && INVENTORYGetSecondaryArmItem(inventory, &second) &&
      second)
    return kShield;
  Unit* item = INVENTORYFindBodyItemByComponent(inventory, static_cast<i32>(component));
  if (item && ITEMSIsActive(item)) {
    const ItemsRecord* row = DataTablesGetItemsRecord(static_cast<i32>(item->dwClassId));
    // An item's alternate graphics code, when set, wins over its own code, so several items can
    // share one picture.
    if (row) return row->dwAlternategfx ? row->dwAlternategfx : row->dwCode;
  }
  return kLit;
}

// Kinds 0-2: the codes of a layered animation. 0 when not drawable.
u32 SetupLayered(CelContext* context, Unit* unit, u32 kind, i32 classId, u32 mode, i32* itemRow) {
  // Fields are written as they become known, so after a result of 0 the context may be partly
  // filled and should not be loaded.
  CelUnitInfo& info = context->tUnitInfo;
  const u32 component = info.nComponent;
  info.dwComponentToken = GfxGetComponentCode(static_cast<i32>(component));
  Inventory* inventory = GfxGetUnitInventory(unit, nullptr);
  const u32 weaponClass = COMPOSITGetWeaponClass(unit, inventory, nullptr, static_cast<i32>(mode), 0);
  const u8* cof = ModeComposite(unit, mode);
  // Nothing is built here: the composite must already be in the record, or the component is not
  // drawn.
  if (!cof || !GfxGetRecord(unit)) return 0;
  info.dwStyleToken = kLit;
  u32 token = 0;
  if (kind == UNIT_PLAYER) {
    const TokenRecord* r = DataTablesGetPlayerTokenRecord(static_cast<u32>(classId), TOKEN_KIND_TYPE);
    token = r ? r->dwToken : 0;
  } else if (kind == UNIT_MONSTER) {
    token = DataTablesGetMonClassCode(classId);
  } else {
    const TokenRecord* r = DataTablesGetObjectTokenRecord(static_cast<u32>(classId), TOKEN_KIND_TYPE);
    token = r ? r->dwToken : 0;
  }
  info.dwUnitToken = token;
  // A component the COF has no layer for is refused before its style is worked out.
  if (!FindLayer(cof, component)) return 0;
  u32 modeCode = 0;
  if (kind == UNIT_MONSTER) {
    modeCode = mode < GFX_CODE_MONSTER_MODES ? gCodes.monsterModes[mode] : 0;
    constexpr u32 kDeath = 0, kDead = 12;
    // In modes 0 and 12 the style stays "lit " unless the class has the flag that keeps its
    // variants; in other modes the component's variant picks the code.
    if ((mode != kDeath && mode != kDead) || MonsterTestStats2Flag(classId, kDeathLookFlag)) {
      // uTypeData is read as monster data only when the unit itself is a monster. A player in a
      // monster form also arrives here as kind monster, but its type data has another layout, so
      // variant 0 is used.
      const MonsterData* data =
          unit->eType == UNIT_MONSTER ? static_cast<const MonsterData*>(unit->uTypeData) : nullptr;
      const u32 variant = data && component < NUM_COMPONENTS ? data->anComponents[component] : 0;
      info.dwStyleToken = MONSTERGetClassComponentCode(classId, component, variant);
    }
  } else if (kind == UNIT_OBJECT) {
    modeCode = mode < GFX_CODE_OBJECT_MODES ? gCodes.objectModes[mode] : 0;
  } else {
    if (unit == GetPlayerUnit()) info.bUnitFlags |= 0x08;
    if (!inventory) return 0;
    modeCode = mode < GFX_CODE_PLAYER_MODES ? gCodes.playerModes[mode] : 0;
    info.dwStyleToken = PlayerArmorCode(unit, inventory, component, mode, weaponClass);
  }
  // A weapon class of 0 becomes four blanks, and a short one has its end filled with blanks.
  info.dwWClassToken = Padded(weaponClass ? weaponClass : kBlanks);
  // The component and unit codes have no substitute, so a 0 in either refuses the request; the
  // mode and style codes below fall back to "xxx " and "lit ".
  if (!info.dwComponentToken || !info.dwUnitToken) return 0;
  info.dwModeToken = modeCode ? modeCode : kNone;
  if (!info.dwStyleToken) info.dwStyleToken = kLit;
  // The row is reported only when the style code is also an item code, as with a held weapon. The
  // caller's value otherwise stays at the -1 set by GfxSetupUnitCel, and GfxGetUnitTranslucency
  // then skips its item test.
  i32 row = -1;
  if (DataTablesGetItemsRecordFromCode(info.dwStyleToken, &row) && itemRow) *itemRow = row;
  return 1;
}

// Kind 4: the ground picture (modes 3 and 5) or the inventory one.
u32 SetupItem(CelContext* context, Unit* item, u32 mode) {
  CelUnitInfo& info = context->tUnitInfo;
  // Item modes are reduced to two: 3 and 5 become 3, the ground picture, and the others become 4,
  // the inventory picture.
  info.nMode = mode == 3 || mode == 5 ? 3 : 4;
  const ItemsRecord* row = DataTablesGetItemsRecord(static_cast<i32>(item->dwClassId));
  if (!row) return 1;
  const i32 quality = ITEMSGetQuality(item);
  const bool hasData = ITEMSGetItemData(item) != nullptr;
  // The file index is asked for only for set and unique items that have item data; -1 keeps both
  // table lookups below from running.
  const i32 index =
      hasData && (quality == ITEM_QUALITY_SET || quality == ITEM_QUALITY_UNIQUE) ? ITEMSGetFileIndex(item) : -1;
  const UniqueItemsRecord* unique =
      quality == ITEM_QUALITY_UNIQUE && index >= 0 ? DataTablesGetUniqueItemsRecord(index) : nullptr;
  const SetItemsRecord* set = quality == ITEM_QUALITY_SET && index >= 0 ? DataTablesGetSetItemsRecord(index) : nullptr;
  if (info.nMode == 3) {
    // The base item's file is the default, replaced when the set or unique row names its own.
    // Identification is not asked for on the ground, only for the inventory picture.
    info.pszFileName = row->szFlippyfile;
    if (unique && unique->szFlippyFile[0]) info.pszFileName = unique->szFlippyFile;
    if (set && set->szFlippyFile[0]) info.pszFileName = set->szFlippyFile;
    return 1;
  }
  const bool identified = ITEMSDataTestFlags(item, ITEMFLAG_IDENTIFIED) != 0;
  // The set piece's own file comes first, then the file the base item keeps for set pieces. When
  // both are empty the item falls through to its ordinary pictures.
  if (identified && quality == ITEM_QUALITY_SET && ((set && set->szInvFile[0]) || row->szSetinvfile[0])) {
    info.pszFileName = set && set->szInvFile[0] ? set->szInvFile : row->szSetinvfile;
    info.bUnitFlags |= 0x10;
    return 1;
  }
  if (identified && quality == ITEM_QUALITY_UNIQUE && index > 0 &&
      ((unique && unique->szInvFile[0]) || row->szUniqueinvfile[0])) {
    info.pszFileName = unique && unique->szInvFile[0] ? unique->szInvFile : row->szUniqueinvfile;
    info.bUnitFlags |= 0x01;
    return 1;
  }
  // Reached by items without a special picture. An empty variant name falls back to the base
  // inventory file.
  if (ITEMSGetVarInvGfx(item) > 0) {
    const char* variant = ITEMSGetVarInvGfxFile(item, ITEMSDataGetInvGfxVariant(item));
    if (variant && variant[0]) {
      info.pszFileName = variant;
      return 1;
    }
  }
  info.pszFileName = row->szInvfile;
  return 1;
}

}  // namespace

// Returns 1 when the context names an image to load and 0 when there is nothing to draw. A
// negative mode means the unit's current one. For overlays, nOverlayId must be set in the context
// by the caller, because it is read here and never written.
u32 GfxSetupUnitCel(CelContext* context, Unit* unit, CelFile* cel, u32 direction, u32 frame, i32* itemRow,
                    u32 component, i32 mode) {
  if (!context) return 0;
  EnsureCodes();
  context->hCel = cel;
  context->nDirection = direction;
  context->nFrame = frame;
  CelUnitInfo& info = context->tUnitInfo;
  info.nComponent = static_cast<u8>(component);
  // Reset before any early return that follows, so a caller never sees a row left over from an
  // earlier component.
  if (itemRow) *itemRow = -1;
  if (!unit) {
    // The overlay named in the context.
    info.eUnitType = kKindOverlay;
    const OverlayRecord* row = GfxGetOverlayRecord(static_cast<i32>(info.nOverlayId));
    if (!row || !row->szFilename[0]) return 0;
    info.bUnitFlags |= 0x02;
    info.nMode = mode < 0 ? 0 : static_cast<u32>(mode);
    info.pszFileName = row->szFilename;
    return 1;
  }
  const u32 kind = GfxGetUnitType(unit);
  const i32 classId = GfxGetUnitClass(unit);
  const u32 shown = mode < 0 ? GfxGetUnitMode(unit) : static_cast<u32>(mode);
  if (kind > kKindOverlay) return 0;
  info.eUnitType = kind;
  info.nClassId = static_cast<u32>(classId);
  info.nMode = shown;
  switch (kind) {
    case UNIT_PLAYER:
    case UNIT_MONSTER:
    case UNIT_OBJECT:
      // Only layered kinds check the component, since it selects a COF layer there; the file-named
      // kinds do not use it to choose a picture.
      if (component >= COF_COMPONENTS) return 0;
      return SetupLayered(context, unit, kind, classId, shown, itemRow);
    case UNIT_MISSILE: {
      const MissilesRecord* row = DataTablesGetMissileRecord(static_cast<u32>(classId));
      if (!row) return 0;
      info.pszFileName = row->szCelFile;
      return 1;
    }
    case UNIT_ITEM:
      return SetupItem(context, unit, shown);
    case kKindOverlay: {
      const OverlayRecord* row = GfxGetOverlayRecord(static_cast<i32>(info.nOverlayId));
      if (!row || !row->szFilename[0]) return 0;
      info.bUnitFlags |= 0x02;
      info.pszFileName = row->szFilename;
      return 1;
    }
    default:
      return 0;  // room tiles
  }
}

// Does for a bare monster class what SetupLayered does for a unit. With no unit or record to ask,
// the caller supplies the COF, the class code and the variants, and each refusal after the context
// check is logged.
u32 GfxSetupMonsterCel(CelContext* context, u32 direction, u32 frame, u32 component, u32 mode,
                       const char* weaponClass, const u8* cof, i32 classId, u32 token, const u8* variants,
                       u32 variantSet) {
  if (!context) return 0;
  EnsureCodes();
  context->nDirection = direction;
  context->nFrame = frame;
  CelUnitInfo& info = context->tUnitInfo;
  info.nComponent = static_cast<u8>(component);
  info.eUnitType = UNIT_MONSTER;
  info.nClassId = static_cast<u32>(classId & 0xFFFF);
  info.nMode = mode;
  info.dwStyleToken = kLit;
  info.dwUnitToken = token;
  info.dwComponentToken = GfxGetComponentCode(static_cast<i32>(component));
  // The kit's own data reach here: what is missing is logged, not fatal.
  if (!weaponClass || !cof) {
    LogPrintf("Monster class %d has no composite for mode %u; its preview is not drawn.", classId, mode);
    return 0;
  }
  const u8* layer = component < COF_COMPONENTS ? FindLayer(cof, component) : nullptr;
  if (!layer) {
    LogPrintf("Monster class %d has no layer %u in mode %u; it is not drawn.", classId, component, mode);
    return 0;
  }
  info.dwModeToken = mode < GFX_CODE_MONSTER_MODES ? gCodes.monsterModes[mode] : 0;
  if ((mode != 0 && mode != 12) || MonsterTestStats2Flag(classId, kDeathLookFlag)) {
    // The variants form rows of COF_COMPONENTS bytes, one row per set. With 16 components, set 2
    // and component 5 read byte 2 * 16 + 5 = 37. Without a table the variant is 0.
    const u32 variant = variants && component < COF_COMPONENTS ? variants[variantSet * COF_COMPONENTS + component] : 0;
    info.dwStyleToken = MONSTERGetClassComponentCode(classId, component, variant);
  }
  u32 wc = 0;
  // The layer record holds the weapon class in bytes 5 to 8, first character first. The bytes
  // "hth" and a zero give 0x00687468, which Padded turns into 0x20687468.
  for (u32 i = 0; i < 4; ++i) wc |= static_cast<u32>(layer[5 + i]) << (8 * i);
  info.dwWClassToken = Padded(wc ? wc : kBlanks);
  if (!info.dwComponentToken || !info.dwUnitToken) {
    LogPrintf("Monster class %d lacks a component or class code; it is not drawn.", classId);
    return 0;
  }
  if (!info.dwStyleToken) info.dwStyleToken = kNone;
  if (!info.dwModeToken) info.dwModeToken = kNone;
  return 1;
}

// Answers how many directions the unit is shown in, never 0: a missing row, an empty count or a
// negative mode gives 1.
u32 GfxGetDirectionCount(u32 kind, i32 classId, i32 mode, Unit* unit) {
  if (mode < 0) return 1;
  switch (kind) {
    case UNIT_PLAYER:
      // Only the client's own player turns in 16 steps; other players, and a call without a unit,
      // get 8.
      return unit && unit == GetPlayerUnit() ? 16 : 8;
    case UNIT_MONSTER: {
      const MonStats2Record* r = DataTablesGetMonStats2Record(classId);
      if (!r || mode >= NUM_MONSTER_MODES) return 1;
      const u32 count = r->anModeDirs[mode] ? r->anModeDirs[mode] : 1;
      // Eight directions wait for the mode's preload; before the tables exist the row holds.
      const u32* preloaded = ClientGetMonsterGfxInfo(classId);
      // Only a count of 8 is reduced, and only while a preload table exists and marks the mode as
      // not loaded; a class with 16 directions keeps them.
      if (count == 8 && preloaded && static_cast<u32>(mode) < GFX_PRELOAD_MODES && !preloaded[mode]) return 4;
      return count;
    }
    case UNIT_MISSILE: {
      const MissilesRecord* r = DataTablesGetMissileRecord(static_cast<u32>(classId));
      return r && r->nNumDirections ? r->nNumDirections : 1;
    }
    case kKindOverlay: {
      const OverlayRecord* r = GfxGetOverlayRecord(classId);
      return r && r->nNumDirections ? r->nNumDirections : 1;
    }
    default:
      return 1;
  }
}

// Directions are on a scale of 64. The call gives the direction count and the direction inside the
// file and, with adjust set, may also rewrite the caller's direction and turn the unit itself.
void GfxResolveDirection(Unit* unit, u32* direction, u32* fileDirection, u32* count, u32 fileDirections,
                         u32 adjust) {
  if (*direction > 63) {
    *count = 1;
    *fileDirection = 0;
    return;
  }
  const u32 kind = GfxGetUnitType(unit);
  const i32 mode = static_cast<i32>(GfxGetUnitMode(unit));
  *count = GfxGetDirectionCount(kind, GfxGetUnitClass(unit), mode, unit);
  // Applies when the file has half the directions the unit is shown in. This also guarantees that
  // fileDirections is 4 or 8 in the division below.
  if (adjust && ((*count == 8 && fileDirections == 4) || (*count == 16 && fileDirections == 8))) {
    // The direction is snapped to one the file has and put back on the scale of 64: slot 1 of 4
    // becomes 1 * 16 = 16, and slot 3 of 8 becomes 3 * 8 = 24.
    const u32 turned = VqCMPQuantizeDirection(*direction, fileDirections) * (64 / fileDirections);
    const bool dying =
        (kind == UNIT_PLAYER && (mode == 0 || mode == 17)) || (kind == UNIT_MONSTER && (mode == 0 || mode == 12));
    // The new direction is written to the path only for a player or monster that has one. It is
    // tested by eType, not by the drawn form, because the cast to UnitPath depends on the real
    // unit.
    const bool mover = unit && unit->hPath && (unit->eType == UNIT_PLAYER || unit->eType == UNIT_MONSTER);
    if (turned != *direction && dying && mover)
      PathSetDirection(static_cast<UnitPath*>(unit->hPath), static_cast<i32>(turned));
    *direction = turned;
  }
  *fileDirection = fileDirections ? VqCMPMapDirection(*direction, fileDirections) : 0;
}

// Only units drawn as players get item colours; the others keep defaultTable. Null is a separate
// answer, given when the item's code is "lit ", so callers must tell it from the default.
const u8* GfxGetComponentPalette(Unit* unit, u32 component, const u8* defaultTable) {
  if (!unit || GfxGetUnitType(unit) != UNIT_PLAYER || component >= COF_COMPONENTS) return defaultTable;
  Inventory* inventory = GfxGetUnitInventory(unit, nullptr);
  Unit* item = INVENTORYFindBodyItemByComponent(inventory, static_cast<i32>(component));
  const bool piece = component == 2 || component == 3 || component == 4 || component == 8 || component == 9;
  // Limbs and shoulders without an item of their own take the colour of the armor at component 1.
  // Hands and the other components do not, so an empty one keeps the default.
  if (!item && piece) item = INVENTORYFindBodyItemByComponent(inventory, 1);
  if (!item || ITEMSDataTestFlags(item, 0x100 | 0x4000)) return defaultTable;
  if (ItemCode(item) == kLit) return nullptr;
  u8 colour = 0;
  const u8* map = ITEMSGetColorMap(unit, item, &colour, 0);
  return map ? map : defaultTable;
}

// Returns without a trace when the token tables are not loaded, leaving the codes for a later call
// to fill.
void GfxUtilInit() {
  if (!TokenTablesLoaded()) return;
  for (i32 i = 0; i < GFX_CODE_COMPONENTS; ++i)
    gCodes.components[i] = Code(DataTablesGetComponentTokenRecord(i), "composit", i);
  for (i32 i = 0; i < GFX_CODE_PLAYER_MODES; ++i)
    gCodes.playerModes[i] = Code(DataTablesGetPlayerTokenRecord(static_cast<u32>(i), TOKEN_KIND_MODE), "plrmode", i);
  for (i32 i = 0; i < GFX_CODE_MONSTER_MODES; ++i)
    gCodes.monsterModes[i] = Code(DataTablesGetMonsterTokenRecord(static_cast<u32>(i), TOKEN_KIND_MODE), "monmode", i);
  for (i32 i = 0; i < GFX_CODE_OBJECT_MODES; ++i)
    gCodes.objectModes[i] = Code(DataTablesGetObjectTokenRecord(static_cast<u32>(i), TOKEN_KIND_MODE), "objmode", i);
  for (i32 i = 0; i < GFX_CODE_ARMOR_TYPES; ++i)
    gCodes.armorTypes[i] = Code(DataTablesGetArmorTokenRecord(i), "armtype", i);
  // Set last and even when rows were missing, so an incomplete table is not read and logged again
  // at each lookup.
  gCodes.filled = true;
}

u32 GfxGetComponentCode(i32 component) {
  EnsureCodes();
  return component >= 0 && component < GFX_CODE_COMPONENTS ? gCodes.components[component] : 0;
}
u32 GfxGetMonsterModeCode(i32 mode) {
  EnsureCodes();
  return mode >= 0 && mode < GFX_CODE_MONSTER_MODES ? gCodes.monsterModes[mode] : 0;
}

// Returns 1 and writes blend when the unit or item is translucent; on 0 blend is left as the
// caller had it. The unit's stat is tested before the item row, so it wins when both apply.
u32 GfxGetUnitTranslucency(Unit* unit, u32, u32* blend, i32 itemRow) {
  if (!unit || !blend) return 0;
  const i32 t = unit->pStatList ? StatsGetUnitStat(unit, kStatTranslucent, 0) : 0;
  // For players a value other than 0 counts, while monsters count only from 1 to 15: a monster
  // with 20 goes on to the item test.
  if ((unit->eType == UNIT_PLAYER && t != 0) || (unit->eType == UNIT_MONSTER && t >= 1 && t <= 15)) {
    *blend = 1;
    return 1;
  }
  if (itemRow >= 0) {
    if (const ItemsRecord* row = DataTablesGetItemsRecord(itemRow); row && row->nTransparent) {
      *blend = row->nTranstbl;
      return 1;
    }
  }
  // The worn items' own blends come with the client items.
  return 0;
}

u32 GfxIsFrameOnScreen(const CelFrame* frame, i32 x, i32 y, u32 wide) {
  if (!frame) return 0;
  i32 width = 640, height = 480;
  ClientGetScreenSize(&width, &height);
  // The sums are done in signed 64 bits so that a far position or a negative offset neither
  // overflows nor wraps.
  const i64 h = VqCMPCelGetHeight(frame);
  i64 left = static_cast<i64>(x) + VqCMPCelGetOffsetX(frame);
  i64 w = VqCMPCelGetWidth(frame);
  // The frame is stretched to the left by its height while its right edge stays in place: left 100
  // and width 50 with height 80 become left 20 and width 130.
  if (wide) {
    left -= h;
    w += h;
  }
  const i64 bottom = static_cast<i64>(y) + VqCMPCelGetOffsetY(frame);
  return left <= width && left + w >= 0 && bottom - h <= height && bottom + h >= 0 ? 1 : 0;
}

// Uses the raw type, not the drawn form, so a transformed player still counts as layered.
u32 GfxUnitHasLayeredAnim(const Unit* unit) { return unit && unit->eType <= UNIT_OBJECT ? 1 : 0; }

u32 GfxUnitHasComponent(Unit* unit, u32 component) {
  if (!unit || component >= COF_COMPONENTS) return 0;
  const i32 classId = GfxGetUnitClass(unit);
  switch (GfxGetUnitType(unit)) {
    case UNIT_PLAYER:
      return component <= 4 || component == 8 || component == 9 ? 1 : 0;
    case UNIT_MONSTER: {
      const MonStats2Record* row = DataTablesGetMonStats2Record(classId);
      // The row holds one bit for each component: component 5 is tested with bit 0x20. The shift
      // binds before the mask, so no inner brackets are needed.
      return row && (row->dwComponents >> component & 1) ? 1 : 0;
    }
    case UNIT_OBJECT: {
      const ObjectsRecord* row = GfxObjectRow(classId);
      return row && row->nLayers[component] == 1 ? 1 : 0;
    }
    case UNIT_ITEM:
      return component == 1 ? 1 : 0;
    default:
      return 0;
  }
}

u32 GfxGetLayerTranslucency(const u8* cof, u32 component) { return cof ? CofLayerHasOwnBlend(cof, component) : 0; }
u32 GfxGetLayerShadow(const u8* cof, u32 component) { return cof ? CofLayerCastsShadow(cof, component) : 0; }
u32 GfxGetLayerSelectable(const u8* cof, u32 component) { return cof ? CofLayerIsSelectable(cof, component) : 0; }
// Without a COF the draw effect is 5, not 0 as in the neighbouring lookups, so 0 must not be read
// as a missing file here.
u32 GfxGetLayerDrawEffect(const u8* cof, u32 component) { return cof ? CofLayerGetBlend(cof, component) : 5; }
const u8* GfxGetLayerOrder(const u8* cof, u32 direction, u32 frame) { return CofGetFrameOrder(cof, direction, frame); }

u32 GfxGetComponentByte(Unit* unit, u32 component) {
  return component < COF_COMPONENTS ? GfxGetModeReady(unit, component) : 0;
}
void GfxSetComponentByte(Unit* unit, u32 component, u32 value) {
  if (component < COF_COMPONENTS) GfxSetModeReady(unit, component, value);
}

// Gives the largest y offset among the components whose images load, moved to the unit's place in
// the view, and returns how many loaded. When none does, the result is 0 and top is not written.
u32 GfxGetUnitTop(Unit* unit, u32 count, const u8* components, i32* top, u32 direction, u32 frame) {
  if (!unit || !components || !top) return 0;
  u32 loaded = 0;
  for (u32 i = 0; i < count; ++i) {
    // A component out of range halts, while an image that cannot be set up or loaded is only
    // skipped.
    if (components[i] >= COF_COMPONENTS) ERROR_HALT(__LINE__);
    CelContext context{};
    if (!GfxSetupUnitCel(&context, unit, nullptr, direction, frame, nullptr, components[i], -1) ||
        !VqCMPLoadCelContext(&context, 0, 0) || !context.pFrame)
      continue;
    // The first loaded component sets the value and later ones can only raise it, so top needs no
    // starting value from the caller.
    const i32 y = VqCMPCelGetOffsetY(context.pFrame) - ViewGetOriginY() + UnitGetPixelY(unit);
    *top = loaded++ ? std::max(*top, y) : y;
  }
  return loaded;
}

// Either output may be null when only one measure is wanted. On 0 neither is written.
u32 GfxGetCelSize(CelContext* request, i32* width, i32* height) {
  if (!request || !VqCMPLoadCelContext(request, 0, 0) || !request->pFrame) return 0;
  if (width) *width = static_cast<i32>(VqCMPCelGetWidth(request->pFrame));
  if (height) *height = static_cast<i32>(VqCMPCelGetHeight(request->pFrame));
  return 1;
}

u32 GfxIsUnitOnScreen(Unit* unit, i32 x, i32 y) {
  if (!unit) return 0;
  // Layered units are judged by the box of their composite, which needs no image loaded; the rest
  // of the function serves units drawn from a single file.
  if (GfxUnitHasLayeredAnim(unit)) return GfxUnitOnScreen(unit, x, y, 0);
  i32 frame = 0, frames = 0;
  UnitGetAnimFrame(unit, &frame, &frames);
  u32 direction = UnitGetDirection(unit);
  const ItemsRecord* row = unit->eType == UNIT_ITEM ? DataTablesGetItemsRecord(static_cast<i32>(unit->dwClassId)) : nullptr;
  // A gold pile's file keeps its size variants in place of directions, so the amount chooses the
  // direction: 600 pieces give variant 2.
  if (row && row->nType == kGoldItemType) direction = GfxGoldVariant(StatsGetUnitStat(unit, STATS_GOLD, 0));
  CelContext context{};
  // A negative frame is taken as 0 before the unsigned conversion, which would otherwise make it a
  // huge number.
  if (!GfxSetupUnitCel(&context, unit, nullptr, direction, static_cast<u32>(frame < 0 ? 0 : frame), nullptr, 1, -1) ||
      !VqCMPLoadCelContext(&context, 0, 0))
    return 0;
  return GfxIsFrameOnScreen(context.pFrame, x, y, 0);
}

void GfxFlashStart() { gFlashEnd = PlatGetTickCount() + kFlashMs; }
void GfxFlashStop() { gFlashEnd = 0; }

u32 GfxFlashGetAlpha() {
  if (!gFlashEnd) return 0;
  const u32 now = PlatGetTickCount();
  // The signed difference stays right when the tick counter wraps past zero during a flash;
  // comparing the two ticks directly would not.
  const i32 left = static_cast<i32>(gFlashEnd - now);
  if (left <= 0) return 0;
  // The alpha falls evenly to 0 over the flash: 500 ms left gives 255, 250 ms gives 127 and 1 ms
  // gives 0.
  return static_cast<u32>(left) * 255 / kFlashMs;
}

void GfxFlashDraw() {
  if (!gFlashEnd) return;
  // An expired flash is switched off here, so later frames leave at the first test without asking
  // for the time.
  if (static_cast<i32>(gFlashEnd - PlatGetTickCount()) <= 0) {
    gFlashEnd = 0;
    return;
  }
  i32 width = 640, height = 480;
  ClientGetScreenSize(&width, &height);
  // Only the part of the world view not given up by the shift mode is covered. On a width of 800,
  // mode 1 fills 0 to 400 and mode 2 fills 400 to 800; the bottom 47 rows are left out in each
  // case.
  i32 left = 0, right = width;
  if (ViewGetShiftMode() == 1) right = width - width / 2;
  if (ViewGetShiftMode() == 2) left = width / 2;
  DrawFilledRectAlpha(left, 0, right, height - 47, 0, static_cast<u8>(GfxFlashGetAlpha()));
}
