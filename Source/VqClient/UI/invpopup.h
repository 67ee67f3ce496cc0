// The item popup: the description box of the item under the mouse while the
// inventory or one of its grid panels is open, and the hover texts of the
// panel's buttons. Rebuilt every frame from the panel's hover state and
// handed to the window library's hover text.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;

// What the panel under the mouse knows of the hovered item this frame.
struct ItemPopupHover {
  Unit* item = nullptr;
  bool onGrid = false;
  bool onBodyLoc = false;
  // The item's screen box: its centre x, its top and its bottom y.
  i32 centreX = 0;
  i32 top = 0;
  i32 bottom = 0;
  // The mouse is over the NPC's side of a two-sided panel.
  bool npcSide = false;
  // 0 inventory alone, 1-9 the shop kinds, 11-15 the other grid panels.
  i32 panelMode = 0;
};

inline constexpr u32 ITEM_POPUP_MAX = 1023;  // characters a popup holds

// A composed popup: its text (bottom line first), anchor, colour and
// whether it is centred on the anchor.
struct ItemPopup {
  char16_t text[ITEM_POPUP_MAX + 1];
  i32 x;
  i32 y;
  u32 colour;
  u32 centre;
};

// Shows the buttons' hover texts and the hovered item's popup. The viewer
// is the shown unit, or the controlled unit when the switch is set.
void InvPanelDrawHoverInfo(Unit* shown, u32 useControlled, const ItemPopupHover& hover);
// A watcher of each frame's popup (tools): the item and its line count, or
// null and 0 when none is shown.
using ItemPopupWatcher = void (*)(Unit* item, u32 lines);
void ItemPopupSetWatcher(ItemPopupWatcher watcher);

// The popup of the hovered item for the viewer, placed; false when none
// is shown.
bool ItemPopupBuild(Unit* shown, Unit* viewer, const ItemPopupHover& hover, ItemPopup* popup);
// The same without the hover's own conditions (the mouse over a grid, the
// item held by the shown unit, its cursor empty).
bool ItemPopupCompose(Unit* shown, Unit* viewer, const ItemPopupHover& hover, ItemPopup* popup);

// dest = text with the shop's line on top (the refusal of an ethereal item
// in shop kind 4 only when refuseEthereal).
void ItemPopupAppendPriceLine(Unit* item, i32 shopKind, char16_t* dest, u32 size, const char16_t* text,
                              bool refuseEthereal = true);

// The special forms; false when the item has no such popup.
bool ItemPopupShowSetItem(Unit* viewer, const ItemPopupHover& hover, ItemPopup* popup);
bool ItemPopupShowType18(const ItemPopupHover& hover, ItemPopup* popup);
bool ItemPopupShowTransmogrify(const ItemPopupHover& hover, ItemPopup* popup);
