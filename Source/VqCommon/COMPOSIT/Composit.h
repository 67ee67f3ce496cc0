// Composite graphics names: the path of a unit's composite description file
// and its animation name, both from the type token, the mode token and the
// weapon class of a type, class and mode.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;

// Writes the full path (fullPath set) or the animation name of the class and
// mode of a unit type into buffer (size bytes, always terminated; a name that
// does not fit is refused and leaves it empty). The weapon class goes to
// *code (resolved for monsters). Nothing is written for a monster class
// outside monstats or a mode without a token, nor for the types not yet
// handled here (players and objects come with the unit rules).
void COMPOSITGetAnimName(const Unit* unit, i32 unitClass, i32 mode, u32 unitType, void* inventory, char* buffer,
                         u32 size, u32* code, BOOL fullPath, BOOL resolve);
// A monster class's weapon class for a mode: "hth " without a monstats2 row
// and in death (0) and dead (12) without "compositeDeath", else its "BaseW".
u32 COMPOSITResolveMonsterWeaponClass(i32 monClass, i32 mode);
