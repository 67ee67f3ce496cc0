// What the interface tells about the unit under the cursor: a monster's name
// bar across the top of the world view with its title lines, the hover text
// of players, pets, objects, items and warps, the hireling's name label and
// the item label the ground-item labels reuse.
#pragma once

#include <cstddef>

#include "Platform/PlatTypes.h"

struct Unit;

inline constexpr u32 HOVER_TITLE_CHARS = 256;
inline constexpr u32 HOVER_LABEL_CHARS = 80;

// The part of the world view no side panel covers.
struct UIWorldViewSpan {
  i32 left, right;
};

// Start of a draw pass: the hover title and the immunity line emptied.
void UIHoverBeginPass();

void UIDrawHoverUnitInfo(Unit* unit);
void UIDrawMonsterInfo(Unit* monster);
bool UIGetMonsterModifierText(Unit* monster, u16 kindString);
void UIBuildImmunityLine(Unit* monster);
u32 UIGetUnitLifeBarFill(Unit* unit);
void UIGetPlayerLabel(Unit* player, char16_t* text, u32 capacity, u32* fill, u32* colour);
bool UIGetPetLabel(Unit* pet, char16_t* text, u32* fill, u32* colour);
void UIShowUnitNameLabel(Unit* unit, bool deferred);
void UIDrawNameLabel();
// Without a buffer the label becomes the hover text; with one it is put
// there behind its colour code, cut to the capacity.
void UIShowItemLabel(Unit* item, char16_t* buffer, std::size_t capacity);
void HirelingDisplayDraw();
bool UIGetWorldViewSpan(UIWorldViewSpan* span);
void UIDrawCentredTitle(const char16_t* text, u32 font, i32 y, u32 colour);
void UIDrawHoverTitles();
void UIDrawMonsterTitle();
void UISetHoverTitle(const char16_t* text, u32 colour);

// The modifier line under a unique monster's or a minion's name: the kind
// string (0 for none) then the names of its modifiers, cut at max characters.
void MonsterBuildModifierText(Unit* monster, char16_t* out, u32 max, u16 kindString);

// What the lines hold (tests and the run log).
const char16_t* UIGetHoverTitle(u32* colour);
const char16_t* UIGetModifierLine();
const char16_t* UIGetImmunityLine(u32* colour);
const char16_t* UIGetDeferredLabel(i32* x, i32* y);
u32 UIGetHoverFill();
