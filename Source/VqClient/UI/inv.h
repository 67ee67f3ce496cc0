// The inventory panel and what every item panel shares with it: the cached
// screen layout of the item grids, the hover state of the grids and slots,
// and the drawing of a grid page's items with their cell highlights.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;
struct Inventory;

struct InvRect {
  i32 left, right, top, bottom;
};
// The pixel of cell (x, y) is (left + x * boxWidth, top + y * boxHeight).
struct InvGridInfo {
  u8 gridX, gridY;
  i32 left, right, top, bottom;
  u8 boxWidth, boxHeight;
};
struct InvBodyLocRect {
  i32 left, right, top, bottom;
  u8 width, height;
};
// One cached layout row; the body rects by body location (0 stays zero).
inline constexpr i32 INV_BODY_LOCS = 11;
struct InvLayoutRow {
  InvRect rect;
  InvGridInfo grid;
  InvBodyLocRect body[INV_BODY_LOCS];
};

// The rows the panels use.
enum InvLayoutKind : u32 {
  INV_LAYOUT_PLAYER,
  INV_LAYOUT_HIRELING,
  INV_LAYOUT_TRADE_OTHER,
  INV_LAYOUT_TRADE_OWN,
  INV_LAYOUT_STASH_CLASSIC,
  INV_LAYOUT_STASH_EXPANSION,
  INV_LAYOUT_CUBE,
  INV_LAYOUT_NPC,
  INV_LAYOUT_KINDS
};

// Grid pages.
inline constexpr u8 INV_PAGE_INVENTORY = 0;
inline constexpr u8 INV_PAGE_TRADE_OTHER = 1;
inline constexpr u8 INV_PAGE_TRADE_OWN = 2;
inline constexpr u8 INV_PAGE_CUBE = 3;
inline constexpr u8 INV_PAGE_STASH = 4;
inline constexpr u8 INV_PAGE_NONE = 255;

// Highlight colours.
enum : u32 { INV_RED, INV_GREEN, INV_BLUE, INV_OLIVE, INV_BROWN, INV_COLOURS };

struct InvHoverState {
  Unit* item;
  Unit* lastItem;
  u32 onGrid;
  u32 onBodyLoc;
  i32 targetX, targetY;
  i32 boxX1, boxY1, boxX2, boxY2;
  i32 bodyLoc;
  u32 mouseInPanel;
  u32 enabled;
  i32 mouseX, mouseY;
};

// ---- layout ----
void InvLayoutRefresh();
const InvLayoutRow& InvGetLayout(InvLayoutKind kind);
// The grid record of a page (1 trade other, 2 own offer, 3 cube, 4 stash,
// anything else the player's grid).
const InvGridInfo& InvGetPageGrid(u8 page);
// The shop leaves: its row is copied again when the next shop opens.
void InvMarkNpcLayoutStale();

// ---- state ----
i32 InvGetPanelMode();
void InvSetPanelMode(i32 mode);
u8 InvGetGridPage();
void InvSetGridPage(u8 page);
const InvHoverState& InvGetHoverState();
Unit* InvGetHoverItem();
void InvResetSelection();
// The two hover flags and the hovered items cleared (a click took them);
// the grid flag alone (an item was used).
void InvClearHoverFlags();
void InvClearGridHover();
void InvForgetItem(Unit* item);
void InvSetHoverEnabled(u32 on);
void InvSetMousePos(i32 x, i32 y);
void InvOpenForItemUse();
u32 InvIsWeaponSetShown();
// The server confirmed a weapon swap (expansion games).
void InvToggleWeaponSet();
// Mode, page, throttle and the gold button's press back to 0 (the
// inventory's table is being installed).
void InvPanelsReset();

void InvInitHighlightColors();
u8 InvGetHighlightColor(u32 colour);
void InvLoadImages();
void InvFreeImages();

// ---- points ----
bool InvPointInPanel(i32 x, i32 y);
bool InvPointInPlayerGrid(i32 x, i32 y);
bool InvPointInTradeOtherGrid(i32 x, i32 y);
bool InvPointInTradeOwnGrid(i32 x, i32 y);
bool InvPointInCubeGrid(i32 x, i32 y);
bool InvPointInStashGrid(i32 x, i32 y);
bool InvPointInStashPanel(i32 x, i32 y);
bool InvPointInCubePanel(i32 x, i32 y);
bool InvPointInCloseButton(i32 x, i32 y);
bool InvPointInGoldButton(i32 x, i32 y);
bool InvPointInWeaponTab(i32 y, i32 x);
// The first body location (1-10) whose slot holds the point; 0 none.
i32 InvBodyLocAt(i32 x, i32 y);
bool InvModeAllowsGridPickup();
bool InvModeAllowsBodyPickup();
bool InvModeIsPlainOrShop();
bool InvModeIsNotTrade();
bool InvModeIsShopBuySell();
i32 InvGetGoldButtonX();
i32 InvGetGoldButtonY();

// The cell the cursor item would be placed at for the mouse point.
void InvCellFromMouse(i32 x, i32 y, const InvGridInfo& grid, Unit* item, i32* cellX, i32* cellY);
bool InvCanSocketItem(Unit* target, Unit* cursor);
bool InvQuestItemBlocked(Unit* item);

// ---- hover and drawing ----
void InvOnMouseMove(void* message);
u32 InvOnMouseMoveFromItemUse(void* message);
void InvHoverGrid(const InvGridInfo& grid, Unit* unit, Inventory* inventory, Unit* cursor, i32 x, i32 y, u8 page);
void InvHoverSlot(Inventory* inventory, i32 location);
void InvDrawGridItems(Unit* unit);
void InvDrawBodyLocItems();
void InvDrawSocketedItems(Unit* item, const InvGridInfo& grid, i32 x, i32 y);
void InvDrawPanel();
