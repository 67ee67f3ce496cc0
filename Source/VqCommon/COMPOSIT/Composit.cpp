/*
 * Works out which weapon class a unit shows and joins it with a type token and a mode token into
 * an animation name or a .COF path. Classes and tokens travel as short character codes packed into
 * a u32. The entry points that take a unit first settle its type, class and mode, swapping in the
 * form of a shape-shifted unit, then call the functions that take these as explicit values.
 * Players need the most work, since their class depends on the items in body locations 4 and 5.
 * Nothing is cached here, but pairing two weapons may set the inventory's wield item.
 */
#include "VqCommon/COMPOSIT/Composit.h"

#include <cstdio>
#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/ExcelIndex.h"
#include "VqCommon/DATATBLS/CharStats.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/Tokens.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemTypesIsA.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/UNITS/UnitAnim.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqCommon/UNITS/Units.h"

namespace {

// The array of 5 is four characters and the NUL, so a literal of any other length does not
// compile; shorter codes are padded with a space, as in "hth ".
constexpr u32 Code(const char (&s)[5]) { return ExcelMakeCode(s[0], s[1], s[2], s[3]); }

constexpr u32 kHandToHand = Code("hth ");
// Mode numbers belong to a unit type: dead is 12 for a monster and 17 for a player, so a mode is
// compared only with the constants of its own type.
constexpr i32 kMonsterDeath = 0;
constexpr i32 kMonsterDead = 12;
constexpr i32 kPlayerDeath = 0;
constexpr i32 kPlayerThrow = 11;
constexpr i32 kPlayerDead = 17;
constexpr i32 kComponentRightHand = 5;
constexpr i32 kComponentLeftHand = 6;

const char* const kPlayerFolder = "DATA\\GLOBAL\\CHARS";
const char* const kMonsterFolder = "DATA\\GLOBAL\\MONSTERS";
const char* const kObjectFolder = "DATA\\GLOBAL\\OBJECTS";

// The numbers do not follow the order of the table: "stf " stands tenth and has number 4.
struct ClassNumber {
  u32 code;
  i32 number;
};
// Searched in this order.
constexpr ClassNumber kClassNumbers[] = {
    {Code("1hs "), 2},  {Code("1ht "), 3},  {Code("bow "), 1},  {Code("2hs "), 5}, {Code("2ht "), 6},
    {Code("1js "), 8},  {Code("1jt "), 9},  {Code("1ss "), 10}, {Code("1st "), 11}, {Code("stf "), 4},
    {Code("xbw "), 7},  {Code("ht1 "), 12}, {Code("ht2 "), 13},
};

// Replaces the token of one mode of one unit type. Both must match, so mode 13 of a player keeps
// its own token.
struct ModeOverride {
  u32 unitType;
  i32 mode;
  u32 token;
};
// Every matching entry applies; the last one wins.
constexpr ModeOverride kModeOverrides[] = {
    {UNIT_PLAYER, 18, ExcelMakeCode('g', 'h')},
    {UNIT_PLAYER, 19, ExcelMakeCode('g', 'h')},
    {UNIT_MONSTER, 13, ExcelMakeCode('g', 'h')},
};

// The one-handed classes a throw keeps; any other shows hand to hand.
constexpr u32 kThrowClasses[] = {Code("1hs "), Code("1ht "), Code("1js "), Code("1jt "), Code("1ss "), Code("1st ")};

u32 OverrideModeToken(u32 unitType, i32 mode, u32 token) {
  for (const ModeOverride& o : kModeOverrides)
    if (o.unitType == unitType && o.mode == mode) token = o.token;
  return token;
}

// A token as names take it: at most three characters, up to its first space.
void Cut(u32 token, char out[4]) {
  // The first character is in the lowest byte. "1hs " gives "1hs", a code of two letters gives
  // two, and a code of 0 gives an empty text.
  i32 n = 0;
  for (; n < 3; ++n) {
    const char c = static_cast<char>((token >> (8 * n)) & 0xFF);
    if (c == ' ' || c == 0) break;
    out[n] = c;
  }
  // n is at most 3 here, so the NUL always fits in the four characters.
  out[n] = 0;
}

// Lets a resolver return the code and fill in its number in one step, so that the two agree. The
// returns of 0 in ResolvePlayer bypass it and leave *number as it was.
u32 SetNumber(u32 code, i32* number) {
  if (number) *number = COMPOSITGetWeaponClassNumber(code);
  return code;
}

// An inactive item counts as an empty location, so it neither decides a weapon class nor forms a
// pair.
Unit* ActiveAt(Inventory* inventory, i32 location) {
  Unit* item = INVENTORYGetItemFromBodyLoc(inventory, location);
  return item && ITEMSIsActive(item) ? item : nullptr;
}

// False for an empty arm and for an item that is no weapon, such as a shield, so neither leads to
// a pairing.
bool IsWeapon(Unit* item) { return item && item->eType == UNIT_ITEM && ITEMSIsA(item, ITEMTYPE_WEAPON_TYPE); }

// Two weapons held by the class that pairs them by what each one does.
u32 PairedClass(Inventory* inventory, Unit* right, Unit* left) {
  Unit* wield = INVENTORYGetWieldItem(inventory);
  // Without a wield item the right weapon is made the wielding one. This writes to the inventory,
  // so asking for a weapon class is not always a pure read.
  if (!wield) {
    INVENTORYUpdateWieldOnEquip(inventory, right);
    wield = right;
  }
  // From here on the roles count, not the arms: the wield item may be in either one.
  Unit* other = wield == right ? left : right;
  const i32 a = ITEMSGetWeaponClassNumber(wield);
  const i32 b = ITEMSGetWeaponClassNumber(other);
  // 2 is "1hs " and 3 is "1ht ", and the order matters: wielding 2 beside 3 gives "1js ", wielding
  // 3 beside 2 gives "1st ". Two of number 2, like every pair not listed, end as "1ss ".
  if (a == 2 && b == 3) return Code("1js ");
  if (a == 3 && b == 3) return Code("1jt ");
  if (a == 3 && b == 2) return Code("1st ");
  return Code("1ss ");
}

// First finds the one item that decides the class, right arm before left, then goes through the
// cases in order: no row, death or nothing in a hand, a pair of weapons, and last the single held
// item.
u32 ResolvePlayer(Unit* unit, i32 unitClass, i32 mode, Inventory* inventory, i32* number) {
  Unit* held = nullptr;
  i32 heldComponent = -1;
  // Each arm is looked up once: nothing below moves an item.
  Unit* const right = inventory ? ActiveAt(inventory, 4) : nullptr;
  Unit* const left = inventory ? ActiveAt(inventory, 5) : nullptr;
  if (inventory) {
    if (right && right->eType != UNIT_ITEM) return 0;
    const i32 component = right ? ITEMSGetComponent(right) : -1;
    // Only an item drawn in a hand decides from location 4. A shield there (component 7) passes
    // the choice on to location 5.
    if (component == kComponentRightHand || component == kComponentLeftHand) {
      held = right;
      heldComponent = component;
    } else if (left) {
      if (left->eType != UNIT_ITEM) return 0;
      held = left;
      heldComponent = ITEMSGetComponent(left);
    }
  }
  // Classes come in messages: one without a row shows nothing.
  const CharStatsRecord* row = DataTablesGetCharStatsRecord(unitClass);
  if (!row) return 0;
  // A player who holds only a shield has a held item but no hand component, and so shows the base
  // class too.
  if (mode == kPlayerDeath || mode == kPlayerDead || !held ||
      (heldComponent != kComponentRightHand && heldComponent != kComponentLeftHand))
    return SetNumber(row->dwBaseWClass, number);
  // Only two classes pair the weapons of both arms.
  const bool twoWeapons = (unitClass == 4 || unitClass == 6) && IsWeapon(right) && IsWeapon(left);
  // Class 4 derives its code from both weapons, while class 6 shows "ht2 " whatever the two
  // weapons are.
  if (unitClass == 4 && twoWeapons) return SetNumber(PairedClass(inventory, right, left), number);
  if (unitClass == 6 && twoWeapons) return SetNumber(Code("ht2 "), number);
  // A weapon that can be held either way has two classes; state 2 selects the two-handed one.
  const u32 code = INVENTORYGetTwoHandedState(unit, inventory) == 2 ? ITEMSGetTwoHandedWeaponClass(held)
                                                                     : ITEMSGetWeaponClass(held);
  return SetNumber(code, number);
}

const TokenRecord* Token(u32 unitType, i32 number, i32 kind) {
  // The sign has to be tested before the cast below, which would turn -1 into 4294967295.
  if (number < 0 || unitType > UNIT_OBJECT) return nullptr;
  // A type whose tokens are not read (a tool without them) forms no names.
  const TokenDataTblDesc* table = DataTablesGetTokenTable(static_cast<i32>(unitType));
  if (!table || !table->ptTokenStats) return nullptr;
  const u32 n = static_cast<u32>(number);
  switch (unitType) {
    case UNIT_PLAYER: return DataTablesGetPlayerTokenRecord(n, kind);
    case UNIT_MONSTER: return DataTablesGetMonsterTokenRecord(n, kind);
    case UNIT_OBJECT: return DataTablesGetObjectTokenRecord(n, kind);
    default: return nullptr;
  }
}

}  // namespace

// The whole u32 is compared, so the padding space of a code is part of the match.
i32 COMPOSITGetWeaponClassNumber(u32 code) {
  for (const ClassNumber& c : kClassNumbers)
    if (c.code == code) return c.number;
  return 0;
}

// Only the class row and the mode decide; what the monster carries plays no part.
u32 COMPOSITResolveMonsterWeaponClass(i32 monClass, i32 mode) {
  const MonStats2Record* row = DataTablesGetMonStats2Record(monClass);
  if (!row) return kHandToHand;
  if ((mode == kMonsterDeath || mode == kMonsterDead) && !(row->dwFlags & MONSTATS2_COMPOSITEDEATH)) return kHandToHand;
  return row->dwBaseW;
}

// Unit and inventory are used only for players, so a monster or object can be resolved from its
// class and mode alone.
u32 COMPOSITResolveWeaponClass(Unit* unit, u32 unitType, i32 unitClass, i32 mode, Inventory* inventory,
                               i32* number) {
  switch (unitType) {
    case UNIT_MONSTER: return SetNumber(COMPOSITResolveMonsterWeaponClass(unitClass, mode), number);
    case UNIT_OBJECT: return SetNumber(kHandToHand, number);
    case UNIT_PLAYER: return ResolvePlayer(unit, unitClass, mode, inventory, number);
    default:
      if (number) *number = 0;
      return 0;
  }
}

u32 COMPOSITGetWeaponClass(Unit* unit, Inventory* inventory, i32* number, i32 mode, BOOL takeFormMode) {
  if (!unit) return kHandToHand;
  u32 type = unit->eType;
  i32 unitClass = unit->dwClassId;
  // Done before the form is looked up, so that formMode below starts from a real mode and not from
  // -1.
  if (mode == -1) mode = static_cast<i32>(UnitGetAnimOrSeqMode(unit));
  if (unit->dwFlagsEx & UNIT_FLAGEX_SHAPESHIFTED) {
    // Type, class and mode start as the unit's own, so a value the call does not set keeps its
    // meaning.
    i32 monsterForm = type == UNIT_MONSTER ? 1 : 0;
    i32 formClass = unitClass;
    u32 formMode = static_cast<u32>(mode);
    UnitGetTransformForm(unit, &monsterForm, &formClass, &formMode, 0, 0);
    type = monsterForm ? UNIT_MONSTER : UNIT_PLAYER;
    unitClass = formClass;
    // With takeFormMode set, the form's mode replaces even a mode the caller passed explicitly.
    if (takeFormMode) mode = static_cast<i32>(formMode);
  }
  return COMPOSITResolveWeaponClass(unit, type, unitClass, mode, inventory, number);
}

i32 COMPOSITMayShowWeaponClass(Unit* unit, Inventory* inventory, u32 codeA, u32 codeB) {
  // The quick test rules out only plain players; for the rest 1 sends the caller on to the full
  // lookup.
  if (!unit || unit->eType != UNIT_PLAYER || (unit->dwFlagsEx & UNIT_FLAGEX_SHAPESHIFTED)) return 1;
  // A player shows its class's base class, a pairing of two weapons or one
  // of the classes of what its arms hold.
  auto either = [&](u32 code) { return code == codeA || code == codeB; };
  const CharStatsRecord* row = DataTablesGetCharStatsRecord(unit->dwClassId);
  bool may = row && either(row->dwBaseWClass);
  for (i32 location : {4, 5}) {
    Unit* item = inventory ? INVENTORYGetItemFromBodyLoc(inventory, location) : nullptr;
    if (!item || item->eType != UNIT_ITEM) continue;
    const ItemsRecord* r = ITEMSGetItemsRecord(item);
    if (!r) return 0;
    // The loop goes on after a match, because an item without a row in the other arm still turns
    // the answer into 0.
    may = may || either(r->dwWclass) || either(r->dwX2handedwclass);
  }
  return may ? 1 : 0;
}

i32 COMPOSITIsRangedAttack(Unit* unit) {
  if (!unit) ERROR_HALT(__LINE__);
  // Stays 0 when no code results, and the attack then counts as not ranged.
  i32 number = 0;
  COMPOSITGetWeaponClass(unit, unit->pInventory, &number, -1, 1);
  return number == 1 || number == 7 ? 1 : 0;
}

// Collects a type token, a mode token and a weapon class according to the unit type, then cuts and
// joins them. Failed lookups return from inside the switch, before *code or the buffer is written.
BOOL COMPOSITGetAnimName(const Unit* constUnit, i32 unitClass, i32 mode, u32 unitType, void* inventoryArg,
                         char* buffer, u32 size, u32* code, BOOL fullPath, BOOL resolve) {
  if (!buffer || size == 0) return 0;
  // The resolution reads the unit; only a wield choice changes the inventory.
  Unit* unit = const_cast<Unit*>(constUnit);
  Inventory* inventory = static_cast<Inventory*>(inventoryArg);
  u32 typeToken = 0;
  u32 weapon = 0;
  const char* folder = nullptr;
  // Null for a type without tokens; each case that forms a name tests it before use.
  const TokenRecord* modeRecord = Token(unitType, mode, TOKEN_KIND_MODE);
  switch (unitType) {
    case UNIT_OBJECT: {
      const TokenRecord* typeRecord = Token(unitType, unitClass, TOKEN_KIND_TYPE);
      if (!typeRecord || !modeRecord) return 0;
      typeToken = typeRecord->dwToken;
      weapon = COMPOSITResolveWeaponClass(unit, unitType, unitClass, mode, inventory, nullptr);
      folder = kObjectFolder;
      break;
    }
    case UNIT_MONSTER:
      if (unitClass < 0 || unitClass >= sgtDataTables.nNumMonStats || !modeRecord) return 0;
      // A monster's type token comes from its class, not from a token table, so the class is
      // checked against the number of monstats rows instead.
      typeToken = DataTablesGetMonClassCode(unitClass);
      weapon = COMPOSITResolveWeaponClass(unit, unitType, unitClass, mode, inventory, nullptr);
      folder = kMonsterFolder;
      break;
    case UNIT_PLAYER: {
      const TokenRecord* typeRecord = Token(unitType, unitClass, TOKEN_KIND_TYPE);
      if (!typeRecord || !modeRecord || !DataTablesGetCharStatsRecord(unitClass)) return 0;
      typeToken = typeRecord->dwToken;
      // Here *code is an input: the caller's class is used as it stands, and "hth " when there is
      // none.
      if (!resolve)
        weapon = code ? *code : kHandToHand;
      else if (mode == kPlayerDeath || mode == kPlayerDead)
        weapon = kHandToHand;
      else
        weapon = COMPOSITResolveWeaponClass(unit, unitType, unitClass, mode, inventory, nullptr);
      // Applies to a resolved class and a passed one alike: "bow " becomes "hth ", "1js " stays.
      if (mode == kPlayerThrow) {
        bool kept = false;
        for (u32 c : kThrowClasses) kept = kept || c == weapon;
        if (!kept) weapon = kHandToHand;
      }
      folder = kPlayerFolder;
      break;
    }
    default: return 0;
  }
  // Written before the length is checked, so the caller gets the class even when the name does not
  // fit. After a throw it is the adjusted one.
  if (code) *code = weapon;
  const u32 modeToken = OverrideModeToken(unitType, mode, modeRecord->dwToken);
  char type[4], modeText[4], weaponText[4];
  Cut(typeToken, type);
  Cut(modeToken, modeText);
  Cut(weapon, weaponText);
  // The longest path is 42 characters: 20 for the monster folder, 9 for the type folder and its
  // separators with COF, 9 for the name and 4 for the extension. It is therefore never cut here,
  // only refused below.
  char out[COMPOSIT_PATH_SIZE + 32];
  int n = 0;
  if (fullPath) {
    n = std::snprintf(out, sizeof(out), "%s\\%s\\COF\\%s%s%s.COF", folder, type, type, modeText, weaponText);
  } else {
    // The short name is asked for at every mode change: three pieces of at
    // most three characters each, joined without the formatter.
    for (const char* piece : {type, modeText, weaponText})
      for (const char* c = piece; *c; ++c) out[n++] = *c;
    out[n] = 0;
  }
  // A cut name would find another animation: none is written.
  if (n < 0 || static_cast<u32>(n) >= size) {
    // n leaves out the NUL, so the text needs n + 1 bytes: with a size of 9, eight characters fit
    // and nine do not.
    buffer[0] = 0;
    return 0;
  }
  std::memcpy(buffer, out, static_cast<std::size_t>(n) + 1);
  return 1;
}

BOOL COMPOSITGetUnitAnimName(Unit* unit, char* buffer, u32 size, u32* code, BOOL fullPath, BOOL resolve,
                             Inventory* inventory, i32 mode) {
  if (!unit) ERROR_HALT(__LINE__);
  u32 type = unit->eType;
  i32 unitClass = unit->dwClassId;
  u32 shown = UnitGetAnimOrSeqMode(unit);
  if (unit->dwFlagsEx & UNIT_FLAGEX_SHAPESHIFTED) {
    i32 monsterForm = type == UNIT_MONSTER ? 1 : 0;
    UnitGetTransformForm(unit, &monsterForm, &unitClass, &shown, 0, 0);
    type = monsterForm ? UNIT_MONSTER : UNIT_PLAYER;
  }
  // Comes after the form lookup, so an explicit mode wins over the form's mode, the reverse of
  // COMPOSITGetWeaponClass with takeFormMode set.
  if (mode != -1) shown = static_cast<u32>(mode);
  return COMPOSITGetAnimName(unit, unitClass, static_cast<i32>(shown), type, inventory, buffer, size, code, fullPath, resolve);
}

// Accepts the same six components as COMPOSITGetArmorComponentType, so a caller can test here
// first and stay clear of its fatal default.
i32 COMPOSITIsArmorComponent(i32 component) {
  switch (component) {
    case COMPOSIT_TORSO:
    case COMPOSIT_LEGS:
    case COMPOSIT_RIGHT_ARM:
    case COMPOSIT_LEFT_ARM:
    case COMPOSIT_SPECIAL1:
    case COMPOSIT_SPECIAL2: return 1;
    default: return 0;
  }
}

// The bytes follow the order of the item row, not that of the components, so the index cannot be
// calculated: the torso is component 1 but byte 2.
u8 COMPOSITGetArmorComponentType(i32 component, const u8 bodyParts[6]) {
  // rArm, lArm, torso, legs, rspad, lspad
  switch (component) {
    case COMPOSIT_TORSO: return bodyParts[2];
    case COMPOSIT_LEGS: return bodyParts[3];
    case COMPOSIT_RIGHT_ARM: return bodyParts[0];
    case COMPOSIT_LEFT_ARM: return bodyParts[1];
    case COMPOSIT_SPECIAL1: return bodyParts[4];
    case COMPOSIT_SPECIAL2: return bodyParts[5];
    default: ERROR_HALT(__LINE__);
  }
  return 0;
}

i32 UnitGetItemComponent(Unit* unit, Unit* item) {
  const i32 location = ITEMSDataGetBodyLocation(item);
  Inventory* inventory = unit ? unit->pInventory : nullptr;
  if ((location == 4 || location == 5) && inventory) {
    Unit* right = ActiveAt(inventory, 4);
    Unit* left = ActiveAt(inventory, 5);
    // With the wield item in location 5, the weapon in location 4 is the one shown in the left
    // hand; the wield item keeps the component of its row.
    if (right && left && !ITEMSIsTwoHanded(right) && !ITEMSIsTwoHanded(left) && UnitCanDualWield(unit) &&
        item != INVENTORYGetWieldItem(inventory))
      return kComponentLeftHand;
  }
  return ITEMSGetComponent(item);
}

i32 UnitGetOverlayHeight(Unit* unit) {
  if (!unit) return 0;
  if (unit->eType == UNIT_PLAYER) return 1;
  if (unit->eType != UNIT_MONSTER) return 0;
  const MonStats2Record* row = DataTablesGetMonStats2Record(unit->dwClassId);
  // The column counts from 1 and the result from 0: a 3 in the row gives 2.
  return row ? row->nOverlayHeight - 1 : 0;
}
