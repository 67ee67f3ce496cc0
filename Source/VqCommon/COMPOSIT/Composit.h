// Composite graphics names: the weapon class a unit shows, the path of a
// unit's composite description file and its animation name (type token, mode
// token and weapon class), and the component queries of the body parts.
#pragma once

#include "Platform/PlatTypes.h"

struct Inventory;
struct Unit;

// Components of a composite body: HD TR LG RA LA RH LH SH, then S1..S8.
enum : i32 {
  COMPOSIT_HEAD = 0,
  COMPOSIT_TORSO = 1,
  COMPOSIT_LEGS = 2,
  COMPOSIT_RIGHT_ARM = 3,
  COMPOSIT_LEFT_ARM = 4,
  COMPOSIT_RIGHT_HAND = 5,
  COMPOSIT_LEFT_HAND = 6,
  COMPOSIT_SHIELD = 7,
  COMPOSIT_SPECIAL1 = 8,
  COMPOSIT_SPECIAL2 = 9,
};

// Buffer sizes of the two kinds of name: the animation data lookup keeps a
// name in 8 bytes and a NUL, the client asks for paths with 260.
inline constexpr u32 COMPOSIT_ANIM_NAME_SIZE = 9;
inline constexpr u32 COMPOSIT_PATH_SIZE = 260;

// The weapon class number of a code ("1hs " 2 ... "ht2 " 13); 0 for a code
// the table lacks, "hth " among them.
i32 COMPOSITGetWeaponClassNumber(u32 code);

// The weapon class code of an explicit type, class and mode. *number (may be
// null) receives its number whenever a code results. 0 (no code, number not
// written) for a player whose body location 4 holds a non-item, a player
// class without a charstats row, and the types without composites.
u32 COMPOSITResolveWeaponClass(Unit* unit, u32 unitType, i32 unitClass, i32 mode, Inventory* inventory,
                               i32* number);
// The unit's weapon class: mode -1 is its shown mode; a shape-shifted unit
// takes its form's type and class, and the form's mode with takeFormMode set.
// "hth " for a null unit, *number then untouched.
u32 COMPOSITGetWeaponClass(Unit* unit, Inventory* inventory, i32* number, i32 mode, BOOL takeFormMode);
// 0 when the unit's weapon class for its shown mode (as the call above with
// takeFormMode 0 finds it) can be neither code: a player not shape-shifted
// whose class's base class and whose arm items' classes are all others, or
// whose arm holds an item without a row. 1 when it may be one of them. A
// cheap test before the full lookup.
i32 COMPOSITMayShowWeaponClass(Unit* unit, Inventory* inventory, u32 codeA, u32 codeB);
// 1 when the unit's weapon class for its shown mode is a bow or crossbow
// class (numbers 1 and 7); a null unit is fatal.
i32 COMPOSITIsRangedAttack(Unit* unit);

// Writes the full path (fullPath set) or the animation name of the class and
// mode of a unit type into buffer (size bytes). The weapon class goes to
// *code: for players resolved with resolve set, else the one passed is used.
// Returns 1 when written; 0 and buffer untouched for a class or mode whose
// token table lacks it, a player class without a charstats row, a type
// without composites; 0 and buffer emptied when the text does not fit.
BOOL COMPOSITGetAnimName(const Unit* unit, i32 unitClass, i32 mode, u32 unitType, void* inventory, char* buffer,
                         u32 size, u32* code, BOOL fullPath, BOOL resolve);
// The same for a unit (fatal for null) in its shape-shifted form when it has
// one; mode -1 is its shown mode.
BOOL COMPOSITGetUnitAnimName(Unit* unit, char* buffer, u32 size, u32* code, BOOL fullPath, BOOL resolve,
                             Inventory* inventory, i32 mode);
// The path of a unit's composite animation file for a mode: the same.
inline BOOL COMPOSITGetCofPath(Unit* unit, char* buffer, u32 size, u32* code, BOOL fullPath, BOOL resolve,
                               Inventory* inventory, i32 mode) {
  return COMPOSITGetUnitAnimName(unit, buffer, size, code, fullPath, resolve, inventory, mode);
}

// A monster class's weapon class for a mode: "hth " without a monstats2 row
// and in death (0) and dead (12) without "compositeDeath", else its "BaseW".
u32 COMPOSITResolveMonsterWeaponClass(i32 monClass, i32 mode);

// 1 for the components drawn from a torso item's body parts (TR LG RA LA S1
// S2), else 0.
i32 COMPOSITIsArmorComponent(i32 component);
// The body-part byte of such a component from the six bytes of a torso
// item's row (rArm, lArm, torso, legs, rspad, lspad); any other component is
// fatal.
u8 COMPOSITGetArmorComponentType(i32 component, const u8 bodyParts[6]);

// The component in which the unit shows the item: the left hand for the
// unwielded one of two one-handed weapons held by a dual wielder, else the
// item row's component.
i32 UnitGetItemComponent(Unit* unit, Unit* item);
// Height class of overlays on the unit: 1 for players, a monster's
// "overlayHeight" - 1 (0 without a monstats2 row), else 0 (also for null).
i32 UnitGetOverlayHeight(Unit* unit);
