// The inventory panel: the layout cache of every item grid, the hover state
// the item panels share, and the drawing of grid pages, equipped items,
// sockets and the panel itself.
#include "VqClient/UI/inv.h"
#include "VqClient/UI/invpopup.h"

#include <cstdio>
#include <set>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/LogManager.h"
#include "VqClient/CORE/ClientArchive.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/ENGINE/GfxUnit.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/UI/Panel.h"
#include "VqClient/UI/PanelStandIns.h"
#include "VqClient/UI/npcmenu.h"
#include "VqClient/UI/shop.h"
#include "VqClient/UI/stashcube.h"
#include "VqClient/UI/trade.h"
#include "VqClient/UI/UIPanels.h"
#include "VqClient/UI/UIShared.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UI/invclick.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/Gfx.h"
#include "VqClient/UNIT/ItemPending.h"
#include "VqClient/UNIT/Monster.h"
#include "VqCommon/DATATBLS/Inventory.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemRequirements.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/QuestRecord/QuestRecord.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"
#include "VqWin/Src/VqWinFont.h"
#include "VqWin/Src/VqWinImage.h"
#include "VqWin/Src/VqWinPalette.h"
#include "media/VqGfx.h"

namespace {

// Bits passed to ITEMSDataTestFlags, so each must match the flag layout of the item data.
constexpr u32 kFlagUnusable = 0x4;
constexpr u32 kFlagIdentified = 0x10;
constexpr u32 kFlagNoSocketing = 0x100;
constexpr u32 kFlagSocketed = 0x800;
constexpr i32 kGoldStat = 14;
constexpr u32 kDrawMode = 5;
// Item codes are four characters padded with spaces, the first one in the lowest byte: 0x62 'b',
// 0x6F 'o', 0x78 'x', 0x20 ' '.
constexpr u32 kCubeCode = 0x20786F62;  // "box "

// Body locations of the layout's ten slot columns.
constexpr i32 kSlotLocation[NUM_INVENTORY_BODY_SLOTS] = {4, 3, 5, 1, 2, 6, 7, 8, 9, 10};

// Pictures owned here: InvLoadImages fills them and InvFreeImages releases them. Null is a valid
// value, because DrawFrame skips it; the last two stay null unless the expansion is shown.
struct Images {
  CelFile* armor = nullptr;
  CelFile* belt = nullptr;
  CelFile* boots = nullptr;
  CelFile* helmGlove = nullptr;
  CelFile* ringAmulet = nullptr;
  CelFile* weapons = nullptr;
  CelFile* tradeButton = nullptr;
  CelFile* goldButton = nullptr;
  CelFile* weaponTabs = nullptr;
  CelFile* npcInventory = nullptr;
};

// The one state shared by layout, hover and drawing. The hover holds plain item pointers it does
// not own, so it has to be cleared when an item goes away (InvForgetItem).
struct State {
  InvLayoutRow rows[INV_LAYOUT_KINDS] = {};
  // The screen mode the rows were copied for; -1 matches no mode and so forces the next
  // InvLayoutRefresh to copy them.
  i32 cachedMode = -1;
  // Set while the NPC row still has to be copied. It is kept apart from cachedMode because the
  // active NPC can change while the screen mode does not.
  u32 npcStale = 1;
  i32 panelMode = 0;
  // The grid page being drawn. InvDrawPanel and InvOnMouseMove change it for the length of a call
  // and put it back.
  u8 page = 0;
  InvHoverState hover = {nullptr, nullptr, 0, 0, -1, -1, -1, -1, -1, -1, 0, 0, 1, 0, 0};
  // Palette indices, not RGB values; they mean nothing until InvInitHighlightColors has run, and
  // depend on the palette loaded at that time.
  u8 colours[INV_COLOURS] = {};
  u32 weaponSetShown = 0;
  Images images;
};
State gInv;

// Ids of units whose socket layout was already reported, so that drawing every frame does not
// repeat the log line.
std::set<u32> gLoggedSockets;

// The layout tables know two modes: resolution 2 reads mode 1, every other resolution reads mode
// 0.
i32 ScreenMode() { return VqGfxGetResolution() == 2 ? 1 : 0; }
// The outputs start at 640 x 480, so they hold a usable size even if the call below leaves them
// alone.
void Screen(i32* w, i32* h) {
  *w = 640;
  *h = 480;
  ClientGetScreenSize(w, h);
}
bool Open(u32 state) { return GetUIStateUnchecked(state) != 0; }
bool ExpansionGame() { return ClientIsExpansionGame() != 0; }
bool ExpansionShown() { return SysIsExpansionInstalled() && ExpansionGame(); }

// Copies one table row for the current screen mode. The output is cleared first, so with body off,
// or for a location no slot maps to, the rectangles stay zero, which InvBodyLocAt reads as no
// slot.
void CopyRow(i32 row, InvLayoutRow* out, bool body) {
  const i32 mode = ScreenMode();
  InventoryRect rect{};
  InventoryGridInfo grid{};
  DataTablesGetInventoryRect(row, mode, &rect);
  DataTablesGetInventoryGridInfo(row, mode, &grid);
  *out = InvLayoutRow{};
  out->rect = {rect.nLeft, rect.nRight, rect.nTop, rect.nBottom};
  out->grid = {grid.nGridX,     grid.nGridY,        grid.nGridLeft,        grid.nGridRight,
               grid.nGridTop,   grid.nGridBottom,   grid.nGridBoxWidth,    grid.nGridBoxHeight};
  if (!body) return;
  for (i32 slot = 0; slot < NUM_INVENTORY_BODY_SLOTS; ++slot) {
    InventoryBodyRect b{};
    DataTablesGetInventoryBodyRect(row, mode, &b, slot);
    // Stored by body location and not by table column: column 0 lands in body[4] and column 3 in
    // body[1]. No column maps to location 0, so body[0] stays zero and 0 can mean "no slot".
    out->body[kSlotLocation[slot]] = {b.nLeft, b.nRight, b.nTop, b.nBottom, b.nWidth, b.nHeight};
  }
}

const InvLayoutRow& Row(InvLayoutKind kind) { return gInv.rows[kind]; }
const InvLayoutRow& Player() { return Row(INV_LAYOUT_PLAYER); }
const InvGridInfo& StashGrid() {
  return Row(ExpansionGame() ? INV_LAYOUT_STASH_EXPANSION : INV_LAYOUT_STASH_CLASSIC).grid;
}

Inventory* PlayerInventory() {
  Unit* player = GetPlayerUnit();
  return player ? player->pInventory : nullptr;
}

bool Refused() { return ClientIsGameEnding() || IsPlayerDead(); }

void Point(void* message, i32* x, i32* y) { CtrlPanelMessagePoint(message, x, y); }
void Handled(void* message) { CtrlPanelConsume(message); }

void Dimensions(Unit* item, i32* w, i32* h) {
  u8 iw = 1, ih = 1;
  ITEMSGetItemDimensions(item, &iw, &ih);
  *w = iw;
  *h = ih;
}

// Tests a single point, in practice the top left corner of a fill. The bottom 40 pixel rows are
// left out: on a 480 high screen y may be 0 to 439.
bool InView(i32 x, i32 y) {
  i32 w = 0, h = 0;
  Screen(&w, &h);
  return x >= 0 && x < w && y >= 0 && y < h - 40;
}

// The colour is an INV_ index into gInv.colours and is not range checked here, so it must be below
// INV_COLOURS.
void FillCell(i32 x, i32 y, const InvGridInfo& g, u32 colour) {
  if (InView(x, y)) GfxDrawRectangle(x, y, g.boxWidth, g.boxHeight, gInv.colours[colour], 0);
}

// The footprint w x h at cell (cx, cy).
void FillFootprint(const InvGridInfo& g, i32 cx, i32 cy, i32 w, i32 h, u32 colour) {
  // The cells are filled one by one, so a footprint that is partly out of view loses just those
  // cells.
  for (i32 y = 0; y < h; ++y)
    for (i32 x = 0; x < w; ++x)
      FillCell(g.left + g.boxWidth * (cx + x), g.top + g.boxHeight * (cy + y), g, colour);
}

// Uses the cell stored in the item, so the item must lie in the very grid that g describes.
void FillItem(const InvGridInfo& g, Unit* item, u32 colour) {
  i32 w = 1, h = 1;
  Dimensions(item, &w, &h);
  FillFootprint(g, INVENTORYItemStaticX(item), INVENTORYItemStaticY(item), w, h, colour);
}

void FillSlot(const InvBodyLocRect& s, u32 colour) {
  if (InView(s.left, s.top))
    GfxDrawRectangle(s.left, s.top, s.right - s.left, s.bottom - s.top, gInv.colours[colour], 0);
}

bool Pending(Unit* item) { return item && ItemIsPending(item) != 0; }
// The rules refuse every unidentified item; its fill shows unidentified
// unless its strength, dexterity or level needs fail.
bool RequirementsFail(Unit* item, Unit* player) {
  i32 s = 0, d = 0, l = 0;
  if (ITEMSCheckRequirements(item, player, 0, &s, &d, &l)) return false;
  // An identified item that was refused always fails. An unidentified one fails only if a single
  // need is unmet: results 1, 1, 1 give false, while 0, 1, 1 give true.
  return ITEMSDataTestFlags(item, kFlagIdentified) || !(s && d && l);
}

void DrawFrame(CelFile* cel, u32 frame, i32 x, i32 y) {
  if (cel) VqWinDrawCelFrame(cel, frame, x, y, kDrawMode);
}

// Ends a body slot hover only: onGrid, the box and the target cell keep their values, unlike in
// InvResetSelection.
void ClearHover() {
  gInv.hover.onBodyLoc = 0;
  gInv.hover.item = gInv.hover.lastItem = nullptr;
}

// ---- socket positions ----
// A row per item width (1-2), height (1-4) and socket count (1-6): six pairs
// of socket centres in half cells; rows of layouts that do not fit are empty.
constexpr i32 kSocketRows = 48;
// Each row holds x at even and y at odd places. A real centre is at least 1, so a zero in the
// first place marks a layout that does not exist.
struct SocketTable {
  i8 v[kSocketRows][12];
};
constexpr SocketTable MakeSocketTable() {
  SocketTable t{};
  for (i32 w = 1; w <= 2; ++w)
    for (i32 h = 1; h <= 4; ++h)
      for (i32 n = 1; n <= 6; ++n) {
        // Numbers the rows without gaps: height moves by 1, width by 4, count by 8. Width 1,
        // height 1, count 1 gives 1 + 12 - 13 = 0, and 2, 4, 6 gives 4 + 56 - 13 = 47, the last
        // row. InvDrawSocketedItems repeats this formula, so both must change together.
        const i32 row = h + (w + 2 * n) * 4 - 13;
        const i32 cols = n < w ? n : w;
        // Rounds up, so a partly filled last row counts: 5 sockets in 2 columns need 3 rows.
        const i32 rows = (n + cols - 1) / cols;
        // More rows than the item is high, such as 3 sockets on a 1 x 2 item; the row keeps its
        // zeros.
        if (rows > h) continue;
        for (i32 i = 0; i < n; ++i) {
          const i32 r = i / cols;
          // The last row may hold fewer sockets, and its own count is what centres it.
          const i32 inRow = r == rows - 1 ? n - r * cols : cols;
          const i32 c = i % cols;
          // Centres each row across the item. With width 2, height 3 and 5 sockets, the full rows
          // get x 1 and 3, the single last socket x 2, and the rows y 1, 3 and 5.
          t.v[row][2 * i] = static_cast<i8>(w - (inRow - 1) + 2 * c);
          t.v[row][2 * i + 1] = static_cast<i8>(h - (rows - 1) + 2 * r);
        }
      }
  return t;
}
constexpr SocketTable kSockets = MakeSocketTable();

}  // namespace

// ---- layout ----

void InvLayoutRefresh() {
  // Drawing and mouse handling both call this before they read a rectangle; once the rows are
  // cached it costs two comparisons.
  Unit* player = GetPlayerUnit();
  const i32 mode = ScreenMode();
  // Without a player nothing is copied and cachedMode stays as it was, so a later call tries
  // again.
  if (gInv.cachedMode != mode && player) {
    const i32 expansion = ExpansionGame() ? 1 : 0;
    // The player's row depends on the unit and on the game type, while the rows below are fixed
    // table rows. Only the player and the hireling have body slots to copy.
    CopyRow(UnitGetInventoryRecordIndex(player, 0, expansion), &gInv.rows[INV_LAYOUT_PLAYER], true);
    CopyRow(13, &gInv.rows[INV_LAYOUT_HIRELING], true);
    CopyRow(6, &gInv.rows[INV_LAYOUT_TRADE_OTHER], false);
    CopyRow(7, &gInv.rows[INV_LAYOUT_TRADE_OWN], false);
    CopyRow(8, &gInv.rows[INV_LAYOUT_STASH_CLASSIC], false);
    CopyRow(12, &gInv.rows[INV_LAYOUT_STASH_EXPANSION], false);
    CopyRow(9, &gInv.rows[INV_LAYOUT_CUBE], false);
    gInv.cachedMode = mode;
    // The NPC's row was read for the old screen mode too, so it has to be copied again.
    gInv.npcStale = 1;
  }
  // The flag is cleared only after a copy. With no panel mode or no active NPC the work waits for
  // a later call.
  if (gInv.npcStale && gInv.panelMode != 0) {
    if (Unit* npc = NpcMenuGetActiveNpc()) {
      CopyRow(UnitGetInventoryRecordIndex(npc, 0, ExpansionGame() ? 1 : 0), &gInv.rows[INV_LAYOUT_NPC], false);
      gInv.npcStale = 0;
    }
  }
}

// A kind past the end yields the player's row instead of reading outside the array.
const InvLayoutRow& InvGetLayout(InvLayoutKind kind) { return gInv.rows[kind < INV_LAYOUT_KINDS ? kind : INV_LAYOUT_PLAYER]; }

// Returns a reference into the cache, so its contents change when InvLayoutRefresh copies the rows
// again. Pages not named here use the player's own grid.
const InvGridInfo& InvGetPageGrid(u8 page) {
  switch (page) {
    case INV_PAGE_TRADE_OTHER: return Row(INV_LAYOUT_TRADE_OTHER).grid;
    case INV_PAGE_TRADE_OWN: return Row(INV_LAYOUT_TRADE_OWN).grid;
    case INV_PAGE_CUBE: return Row(INV_LAYOUT_CUBE).grid;
    case INV_PAGE_STASH: return StashGrid();
    default: return Player().grid;
  }
}

// Without this call the row of the previous NPC stays cached for as long as the screen mode is the
// same.
void InvMarkNpcLayoutStale() { gInv.npcStale = 1; }

// ---- state ----

i32 InvGetPanelMode() { return gInv.panelMode; }
void InvSetPanelMode(i32 mode) { gInv.panelMode = mode; }
u8 InvGetGridPage() { return gInv.page; }
void InvSetGridPage(u8 page) { gInv.page = page; }
const InvHoverState& InvGetHoverState() { return gInv.hover; }
Unit* InvGetHoverItem() { return gInv.hover.item; }

// Clears what is pointed at, but leaves the mouse position, bodyLoc, mouseInPanel and the enabled
// flag as they are.
void InvResetSelection() {
  InvHoverState& h = gInv.hover;
  h.boxX1 = h.boxY1 = h.boxX2 = h.boxY2 = -1;
  h.targetX = h.targetY = -1;
  h.onGrid = h.onBodyLoc = 0;
  h.item = h.lastItem = nullptr;
}

// The box and target keep old values; with lastItem null, the next hovered item counts as new and
// its box is worked out again.
void InvClearHoverFlags() {
  gInv.hover.onGrid = gInv.hover.onBodyLoc = 0;
  gInv.hover.item = gInv.hover.lastItem = nullptr;
}

void InvClearGridHover() { gInv.hover.onGrid = 0; }

// Call this while the pointer still identifies the item, before the hover could be read with a
// stale one. Testing item alone is enough, because lastItem is set together with it everywhere.
void InvForgetItem(Unit* item) {
  if (item && item == gInv.hover.item) InvResetSelection();
}

// While this is off InvOnMouseMove returns at once, so the selection is cleared here; nothing
// there would do it later.
void InvSetHoverEnabled(u32 on) {
  gInv.hover.enabled = on ? 1 : 0;
  if (!on) InvResetSelection();
}

void InvSetMousePos(i32 x, i32 y) {
  gInv.hover.mouseX = x;
  gInv.hover.mouseY = y;
}

void InvOpenForItemUse() {
  gInv.page = INV_PAGE_INVENTORY;
  gInv.panelMode = 19;
}

u32 InvIsWeaponSetShown() { return gInv.weaponSetShown; }

// Flips only the flag that the drawing code reads for its tabs and offsets; no item is moved here.
// Outside a shown expansion the call does nothing.
void InvToggleWeaponSet() {
  if (ExpansionShown()) gInv.weaponSetShown ^= 1;
}

// Also resets the click state, so a press begun in one mode does not carry over.
void InvPanelsReset() {
  gInv.panelMode = 0;
  gInv.page = 0;
  InvClickReset();
}

void InvInitHighlightColors() {
  // The order must match the INV_ colour constants, which index the result.
  static constexpr u8 kRgb[INV_COLOURS][3] = {{128, 0, 0}, {0, 128, 0}, {0, 0, 128}, {128, 128, 0}, {128, 64, 64}};
  for (u32 i = 0; i < INV_COLOURS; ++i)
    gInv.colours[i] = VqWinGetNearestPaletteIndex(kRgb[i][0], kRgb[i][1], kRgb[i][2]);
}

u8 InvGetHighlightColor(u32 colour) { return colour < INV_COLOURS ? gInv.colours[colour] : 0; }

// Overwrites the handles without releasing them, so InvFreeImages must run between two loads.
void InvLoadImages() {
  Images& im = gInv.images;
  im.armor = LoadUIImage("Panel\\inv_armor");
  im.belt = LoadUIImage("Panel\\inv_belt");
  im.boots = LoadUIImage("Panel\\inv_boots");
  im.helmGlove = LoadUIImage("Panel\\inv_helm_glove");
  im.ringAmulet = LoadUIImage("Panel\\inv_ring_amulet");
  im.weapons = LoadUIImage("Panel\\inv_weapons");
  im.tradeButton = LoadUIImage("Panel\\tradebtn");
  im.goldButton = LoadUIImage("Panel\\goldcoinbtn");
  if (ExpansionShown()) {
    im.weaponTabs = LoadUIImage("Panel\\invchar6Tab");
    im.npcInventory = LoadUIImage("Panel\\NPCInv");
  }
  gInv.weaponSetShown = 0;
  // The next game may have another character or game type, which the cached screen mode alone
  // would not reveal.
  gInv.cachedMode = -1;
  InvInitHighlightColors();
}

void InvFreeImages() {
  Images& im = gInv.images;
  for (CelFile** cel : {&im.armor, &im.belt, &im.boots, &im.helmGlove, &im.ringAmulet, &im.weapons, &im.tradeButton,
                        &im.goldButton, &im.weaponTabs, &im.npcInventory}) {
    // Each pointer is nulled after its release, which makes a second call harmless and lets
    // DrawFrame skip the picture.
    if (*cel) FreeArchiveFile(*cel);
    *cel = nullptr;
  }
}

// ---- points ----

bool InvPointInPanel(i32 x, i32 y) {
  // The left, top and bottom edges belong to the panel, the right edge does not.
  const InvRect& r = Player().rect;
  return r.left <= x && x < r.right && r.top <= y && y <= r.bottom;
}

bool InvPointInPlayerGrid(i32 x, i32 y) {
  // All four edges count here. The grids below each treat their left and right edges differently,
  // so the tests are not interchangeable.
  const InvGridInfo& g = Player().grid;
  return g.left <= x && x <= g.right && g.top <= y && y <= g.bottom;
}

bool InvPointInTradeOtherGrid(i32 x, i32 y) {
  const InvGridInfo& g = Row(INV_LAYOUT_TRADE_OTHER).grid;
  return g.left < x && x < g.right && g.top <= y && y <= g.bottom;
}
bool InvPointInTradeOwnGrid(i32 x, i32 y) {
  const InvGridInfo& g = Row(INV_LAYOUT_TRADE_OWN).grid;
  return g.left < x && x < g.right && g.top <= y && y <= g.bottom;
}
bool InvPointInCubeGrid(i32 x, i32 y) {
  const InvGridInfo& g = Row(INV_LAYOUT_CUBE).grid;
  return g.left <= x && x < g.right && g.top <= y && y <= g.bottom;
}
bool InvPointInStashGrid(i32 x, i32 y) {
  // Follows the game type, as the classic and expansion stashes have separate layout rows.
  const InvGridInfo& g = StashGrid();
  return g.left < x && x <= g.right && g.top <= y && y <= g.bottom;
}
bool InvPointInStashPanel(i32 x, i32 y) {
  const InvRect& r = Row(ExpansionGame() ? INV_LAYOUT_STASH_EXPANSION : INV_LAYOUT_STASH_CLASSIC).rect;
  return r.left <= x && x < r.right && r.top <= y && y <= r.bottom;
}
bool InvPointInCubePanel(i32 x, i32 y) {
  const InvRect& r = Row(INV_LAYOUT_CUBE).rect;
  return r.left <= x && x < r.right && 0 <= y && y <= r.bottom;
}

bool InvPointInCloseButton(i32 x, i32 y) {
  i32 w = 0, h = 0;
  Screen(&w, &h);
  const i32 ox = UIGetPanelOffsetX(), oy = UIGetPanelOffsetY();
  // Measured from the right and bottom of the screen, at the place where InvDrawPanel draws the
  // button. At 640 x 480 without offsets this is x 338 to 370 and y 384 to 416.
  return w - ox - 302 <= x && x <= w - ox - 270 && oy + h - 96 <= y && y <= oy + h - 64;
}

bool InvPointInGoldButton(i32 x, i32 y) {
  // With an item on the cursor the button does not react, so the click is free for the item.
  if (GetCursorItem()) return false;
  i32 w = 0, h = 0;
  Screen(&w, &h);
  const i32 ox = UIGetPanelOffsetX(), oy = UIGetPanelOffsetY();
  return w - ox - 237 <= x && x <= w - ox - 217 && oy + h - 87 <= y && y <= oy + h - 69;
}

// Takes y before x, the reverse of the other point tests. The tab is the strip of 24 pixels above
// either hand slot; the slot's own top row is excluded, so tab and slot do not overlap.
bool InvPointInWeaponTab(i32 y, i32 x) {
  for (i32 loc : {5, 4}) {
    const InvBodyLocRect& s = Player().body[loc];
    if (s.left <= x && x <= s.right && s.top - 24 <= y && y < s.top) return true;
  }
  return false;
}

i32 InvBodyLocAt(i32 x, i32 y) {
  for (i32 loc = 0; loc < INV_BODY_LOCS; ++loc) {
    const InvBodyLocRect& s = Player().body[loc];
    // An unfilled rectangle is all zeros and would otherwise match the point 0, 0.
    if (s.left == 0 && s.right == 0) continue;
    if (s.left <= x && x <= s.right && s.top <= y && y <= s.bottom) return loc;
  }
  // 0 doubles as "no slot", which works because body[0] is never filled.
  return 0;
}

namespace {
bool ModeIn(std::initializer_list<i32> modes) {
  for (i32 m : modes)
    if (gInv.panelMode == m) return true;
  return false;
}
}  // namespace

// Differs from the body version below in mode 15 alone, which allows taking worn items but not
// items in the grid.
bool InvModeAllowsGridPickup() { return ModeIn({0, 1, 2, 11, 12, 14, 19}); }
bool InvModeAllowsBodyPickup() { return ModeIn({0, 1, 2, 11, 12, 14, 15, 19}); }
bool InvModeIsPlainOrShop() { return ModeIn({0, 1, 2, 3, 4}); }
bool InvModeIsNotTrade() { return gInv.panelMode != 11; }
bool InvModeIsShopBuySell() { return ModeIn({1, 2}); }

i32 InvGetGoldButtonX() { return UIGetPanelOffsetX() + (ExpansionGame() ? 272 : 275); }
i32 InvGetGoldButtonY() {
  i32 w = 0, h = 0;
  Screen(&w, &h);
  return UIGetPanelOffsetY() + h - (ExpansionGame() ? 64 : 65);
}

// Finds the top left cell where the held item would land, keeping it centred on the pointer. The
// result is kept from going below 0 for items wider or higher than one cell, but not limited at
// the right or bottom; InvHoverGrid checks that. A null item halts the program.
void InvCellFromMouse(i32 x, i32 y, const InvGridInfo& g, Unit* item, i32* cellX, i32* cellY) {
  if (!item) ERROR_HALT(__LINE__);
  // A layout that is not loaded yet has zero box sizes, which would divide by zero.
  const i32 bw = g.boxWidth ? g.boxWidth : 1, bh = g.boxHeight ? g.boxHeight : 1;
  i32 w = 1, h = 1;
  Dimensions(item, &w, &h);
  i32 pw = 0, ph = 0;
  if (!GfxGetItemImageSize(item, &pw, &ph)) pw = ph = 0;
  // The unsigned division turns a point left of the grid into a huge column: with 29 pixel boxes,
  // one pixel outside gives 148102320. A signed division would round to 0 and accept it.
  i32 cx = static_cast<i32>(static_cast<u32>(x - g.left) / static_cast<u32>(bw));
  i32 cy = static_cast<i32>(static_cast<u32>(y - g.top) / static_cast<u32>(bh));
  // An even width has no middle cell, so a quarter of the picture is added to choose the nearer
  // cell border. With 29 pixel boxes and a 56 pixel picture, 20 pixels in gives 34 / 29 = 1, and
  // 44 pixels in gives 58 / 29 = 2; less half the width, columns 0 and 1.
  if (w % 2 == 0) cx = ((pw >> 2) - g.left + x) / bw;
  // An item as wide as the grid fits in one place only: half the grid width less half the item
  // width below gives column 0.
  if (w == g.gridX) cx = g.gridX >> 1;
  if (h % 2 == 0) cy = ((ph >> 2) - g.top + y) / bh;
  if (h == g.gridY) cy = g.gridY >> 1;
  // Goes from the cell under the pointer to the item's left column, stopping at 0 near the grid's
  // edge.
  if (w > 1) cx = cx - (w >> 1) > 0 ? cx - (w >> 1) : 0;
  if (h > 1) cy = cy - (h >> 1) > 0 ? cy - (h >> 1) : 0;
  *cellX = cx;
  *cellY = cy;
}

// Decides only whether the target could take the item; it changes nothing. Null arguments and
// panel modes 10 and 11 give false, so callers may pass the content of an empty slot.
bool InvCanSocketItem(Unit* target, Unit* cursor) {
  if (gInv.panelMode == 10 || gInv.panelMode == 11 || !target || !cursor) return false;
  if (!ITEMSIsA(cursor, 53)) return false;
  if (!ITEMSDataTestFlags(target, kFlagSocketed) || !ITEMSHasInventory(target)) return false;
  if (!ITEMSGetMaxSockets(target) || !ITEMSDataTestFlags(target, kFlagIdentified)) return false;
  if (ITEMSDataTestFlags(target, kFlagNoSocketing) || !target->pInventory) return false;
  // Needs a free socket: two sockets with one filled pass, with both filled they do not.
  return INVENTORYGetItemCount(target->pInventory) < ITEMSGetSocketCount(target);
}

bool InvQuestItemBlocked(Unit* item) {
  const ItemsRecord* row = item ? ITEMSGetItemsRecord(item) : nullptr;
  // Without an item record, or without a quest record below, nothing is blocked.
  if (!row) return false;
  QuestRecord* quests = ClientGetQuestRecord();
  if (!quests) return false;
  switch (row->dwCode) {
    case 0x20737361: return !QUESTRECORDGetQuestState(quests, 9, 5);   // "ass "
    case 0x207A7978: return !QUESTRECORDGetQuestState(quests, 20, 5);  // "xyz "
    case 0x20327274:                                                    // "tr2 "
      // Blocked at both ends: until state 8 of the quest is set, and again once state 7 is set.
      return !QUESTRECORDGetQuestState(quests, 37, 8) || QUESTRECORDGetQuestState(quests, 37, 7);
    default: return false;
  }
}

// ---- hover ----

void InvHoverGrid(const InvGridInfo& g, Unit* unit, Inventory* inventory, Unit* cursor, i32 x, i32 y, u8 page) {
  // Works in two ways: with a cursor item it records the cell where that item would land, without
  // one it finds the item under the pointer. Only the hover state changes; the drawing code reads
  // it later.
  InvHoverState& hv = gInv.hover;
  const u32 bw = g.boxWidth ? g.boxWidth : 1, bh = g.boxHeight ? g.boxHeight : 1;
  i32 cx = static_cast<i32>(static_cast<u32>(x - g.left) / bw);
  i32 cy = static_cast<i32>(static_cast<u32>(y - g.top) / bh);
  if (cursor) {
    InvCellFromMouse(x, y, g, cursor, &cx, &cy);
    i32 w = 1, h = 1;
    Dimensions(cursor, &w, &h);
    // A footprint that would leave the grid changes nothing, so the last target that fitted
    // remains. In a grid 10 wide, an item 2 wide at column 9 is such a case.
    if (w + cx > g.gridX || h + cy > g.gridY) return;
    hv.targetX = cx;
    hv.targetY = cy;
    hv.onGrid = 1;
    hv.item = hv.lastItem = nullptr;
    return;
  }
  Unit* item = nullptr;
  i32 ix = 0, iy = 0;
  if (unit && inventory)
    item = INVENTORYGetItemAtCell(inventory, cx, cy, &ix, &iy, UnitGetInventoryRecordIndex(unit, page, ExpansionGame()),
                                  page);
  if (!item) {
    hv.onGrid = 0;
    hv.item = hv.lastItem = nullptr;
    return;
  }
  hv.onGrid = 1;
  // The box is worked out only when the item changes. Both x values are the item's centre: with
  // left 100, 29 pixel boxes, column 3 and width 2 it is 100 + 87 + 29 = 216.
  if (item != hv.lastItem) {
    i32 w = 1, h = 1;
    Dimensions(item, &w, &h);
    hv.boxX1 = hv.boxX2 = g.left + g.boxWidth * ix + (w * g.boxWidth) / 2;
    hv.boxY1 = g.top + g.boxHeight * iy;
    hv.boxY2 = g.top + g.boxHeight * (iy + h);
    hv.item = hv.lastItem = item;
  }
}

void InvHoverSlot(Inventory* inventory, i32 n) {
  InvHoverState& hv = gInv.hover;
  // A held item selects the slot itself, not what lies in it; InvDrawBodyLocItems then colours
  // that slot.
  if (GetCursorItem()) {
    hv.targetX = hv.targetY = -1;
    hv.bodyLoc = n;
    hv.onBodyLoc = 1;
    hv.item = hv.lastItem = nullptr;
    return;
  }
  Unit* item = inventory ? INVENTORYGetItemFromBodyLoc(inventory, n) : nullptr;
  // A two-handed item lies in one hand but stands for both, so pointing at the other hand may have
  // to find it.
  if ((n == 4 || n == 5) && INVENTORYGetTwoHandedState(GetPlayerUnit(), inventory) == 2) {
    Unit* twoHander = INVENTORYGetItemFromBodyLoc(inventory, 4);
    if (!twoHander) twoHander = INVENTORYGetItemFromBodyLoc(inventory, 5);
    if (item) {
      // If either hand holds an item of type 35 or 27, the two hands are separate items and each
      // keeps its own. Otherwise both hands show the same item, location 4 being preferred.
      const bool special = ITEMSIsA(item, 35) || ITEMSIsA(item, 27) ||
                           (twoHander && (ITEMSIsA(twoHander, 35) || ITEMSIsA(twoHander, 27)));
      if (!special) item = twoHander;
    } else if (gInv.panelMode == 4) {
      item = twoHander;
    }
  }
  if (!item) {
    ClearHover();
    return;
  }
  hv.onBodyLoc = 1;
  if (item != hv.lastItem) {
    // The box is that of the slot pointed at, even if the item lies in the other hand. Moving
    // between the hands of one item keeps the first box.
    const InvBodyLocRect& s = Player().body[n];
    hv.boxX1 = hv.boxX2 = (s.left + s.right) / 2;
    hv.boxY1 = s.top;
    hv.boxY2 = s.bottom;
    hv.item = hv.lastItem = item;
  }
}

// Picks the area under the pointer: the player's panel first, then the side grid that the panel
// mode has open. Where a grid or slot is hit, the message is consumed so that no other handler
// acts on it.
void InvOnMouseMove(void* message) {
  if (Refused() || !gInv.hover.enabled) return;
  i32 x = 0, y = 0;
  Point(message, &x, &y);
  InvSetMousePos(x, y);
  // Must come before the point tests, which read the cached rectangles.
  InvLayoutRefresh();
  Unit* player = GetPlayerUnit();
  Inventory* inventory = PlayerInventory();
  Unit* cursor = GetCursorItem();
  InvHoverState& hv = gInv.hover;
  // The belt may lie over the panel and wins there.
  if (!BeltIsPointOverAt(x, y) && InvPointInPanel(x, y)) {
    hv.mouseInPanel = 1;
    if (InvPointInPlayerGrid(x, y)) {
      Handled(message);
      InvHoverGrid(Player().grid, player, inventory, cursor, x, y, INV_PAGE_INVENTORY);
      hv.bodyLoc = 0;
      return;
    }
    if (const i32 loc = InvBodyLocAt(x, y)) {
      Handled(message);
      InvHoverSlot(inventory, loc);
      return;
    }
    // Elsewhere in the panel the move goes on to the other handlers.
    hv.bodyLoc = 0;
    InvResetSelection();
    return;
  }
  // Hovers a side grid with its page set, and puts the page back afterwards so that the panel's
  // own page is unchanged.
  auto grid = [&](const InvGridInfo& g, u8 page) {
    const u8 before = gInv.page;
    gInv.page = page;
    InvHoverGrid(g, player, inventory, cursor, x, y, page);
    gInv.page = before;
    Handled(message);
  };
  // Each case returns when its grid is hit; a miss breaks out to the reset at the end.
  switch (gInv.panelMode) {
    case 11:
      if (InvPointInTradeOtherGrid(x, y)) return grid(Row(INV_LAYOUT_TRADE_OTHER).grid, INV_PAGE_TRADE_OTHER);
      if (InvPointInTradeOwnGrid(x, y)) return grid(Row(INV_LAYOUT_TRADE_OWN).grid, INV_PAGE_TRADE_OWN);
      break;
    case 12:
      if (InvPointInStashGrid(x, y)) return grid(StashGrid(), INV_PAGE_STASH);
      break;
    case 14:
      if (InvPointInCubeGrid(x, y)) return grid(Row(INV_LAYOUT_CUBE).grid, INV_PAGE_CUBE);
      break;
    default:
      // The hover is left alone while the hireling's inventory is open, as clearing it here would
      // wipe a selection made there.
      if (!Open(UIStateHirelingInventory)) {
        InvResetSelection();
        hv.mouseInPanel = 0;
      }
      return;
  }
  InvResetSelection();
}

// The position is stored even when the point misses the panel. The result is 1 only if the move
// was passed on.
u32 InvOnMouseMoveFromItemUse(void* message) {
  i32 x = 0, y = 0;
  Point(message, &x, &y);
  InvSetMousePos(x, y);
  InvLayoutRefresh();
  if (!InvPointInPanel(x, y)) return 0;
  InvOnMouseMove(message);
  return 1;
}

// ---- drawing ----

void InvDrawSocketedItems(Unit* item, const InvGridInfo& g, i32 x, i32 y) {
  if (!item) return;
  i32 w = 1, h = 1;
  Dimensions(item, &w, &h);
  const i32 n = ITEMSGetSocketCount(item);
  if (n <= 0) return;
  // Sizes and counts without a row of positions draw no sockets.
  if (w < 1 || w > 2 || h < 1 || h > 4 || n > 6 || kSockets.v[h + (w + 2 * n) * 4 - 13][0] == 0) {
    // Insert reports true for a new id only, so each item is logged once. The range tests above
    // come before the table read, since the index is valid only for those sizes and counts.
    if (gLoggedSockets.insert(item->dwUnitId).second)
      LogPrintf("item %u: %d sockets on a %d x %d item have no positions; none drawn", item->dwUnitId, n, w, h);
    return;
  }
  // The same row formula as in MakeSocketTable.
  const i8* pos = kSockets.v[h + (w + 2 * n) * 4 - 13];
  Unit* socketed = item->pInventory ? INVENTORYGetFirstItem(item->pInventory) : nullptr;
  for (i32 i = 0; i < n; ++i) {
    const i32 sx = pos[2 * i], sy = pos[2 * i + 1];
    // Turns half cells into pixels. With 29 pixel boxes, sx 2 gives x + 14 - 1. The y below is the
    // picture's bottom edge, so sy 1 gives y + 29, and the item, drawn from its top, goes one box
    // higher.
    const i32 px = x + ((sx - 1) * g.boxWidth) / 2 - 1;
    const i32 py = y + ((sy + 1) * g.boxHeight) / 2;
    DrawFrame(CtrlPanelGetGemSocket(), 0, px, py);
    // Items take the sockets in inventory order; once they run out, the remaining sockets are
    // drawn empty.
    if (socketed) {
      GfxDrawItem(socketed, px + 1, py - g.boxHeight);
      socketed = INVENTORYGetNextItem(socketed);
    }
  }
}

namespace {

bool HasSockets(Unit* item) {
  return ITEMSHasInventory(item) && ITEMSGetMaxSockets(item) > 0 && ITEMSDataTestFlags(item, kFlagSocketed);
}

// Shows what dropping the held item would do: green for a free place, olive on the item it would
// swap with or go into, red otherwise. gInv.page must already be the page of g, and the unit must
// have an inventory.
void DrawPlacementPreview(const InvGridInfo& g, Unit* unit, Unit* cursor) {
  const InvHoverState& hv = gInv.hover;
  i32 w = 0, h = 0;
  Screen(&w, &h);
  if (!cursor || !hv.onGrid || hv.targetX < 0 || hv.targetY < 0 || gInv.page == INV_PAGE_NONE) return;
  if (hv.mouseY >= h - 39) return;
  // In these modes the left half of the screen belongs to another panel.
  if ((gInv.panelMode == 1 || gInv.panelMode == 19) && hv.mouseX < w / 2) return;
  Inventory* inventory = unit->pInventory;
  const i32 row = UnitGetInventoryRecordIndex(unit, gInv.page, ExpansionGame());
  i32 iw = 1, ih = 1;
  Dimensions(cursor, &iw, &ih);
  Unit* covered = nullptr;
  i32 count = 0;
  // On refusal this also reports the covered items, which the box test further down needs.
  if (INVENTORYTestGridLocation(inventory, cursor, hv.targetX, hv.targetY, row, &covered, &count, gInv.page)) {
    FillFootprint(g, hv.targetX, hv.targetY, iw, ih, INV_GREEN);
    return;
  }
  Unit* swap = nullptr;
  // Colours the swapped item's own cells, which can differ from the held item's footprint.
  if (INVENTORYFindSwapItem(inventory, cursor, hv.targetX, hv.targetY, row, &swap, gInv.page, 1) && swap) {
    FillItem(g, swap, INV_OLIVE);
    return;
  }
  // One covered item that is itself a container can receive the held item, so it is marked like a
  // swap. With two or more covered items the place stays red.
  if (count == 1 && covered && ITEMSGetCode(covered) == kCubeCode) {
    FillItem(g, covered, INV_OLIVE);
    return;
  }
  FillFootprint(g, hv.targetX, hv.targetY, iw, ih, INV_RED);
}

}  // namespace

void InvDrawGridItems(Unit* unit) {
  // Draws the items on gInv.page only, so the caller sets the page first. A unit that is null, has
  // no grid or has no inventory draws nothing.
  InvLayoutRefresh();
  const u32 kind = unit ? unit->eType : 6;
  const InvGridInfo* grid = nullptr;
  if (kind == UNIT_PLAYER) grid = &InvGetPageGrid(gInv.page);
  else if (kind == UNIT_MONSTER) grid = &Row(INV_LAYOUT_NPC).grid;
  if (!grid || !unit->pInventory) return;
  const InvGridInfo& g = *grid;
  Unit* player = GetPlayerUnit();
  const InvHoverState& hv = gInv.hover;
  for (Unit* item = INVENTORYGetFirstItem(unit->pInventory); item; item = INVENTORYGetNextItem(item)) {
    if (INVENTORYGetItemNodePage(item) != 1 || ITEMSDataGetPage(item) != gInv.page) continue;
    const i32 x = g.left + g.boxWidth * INVENTORYItemStaticX(item);
    const i32 y = g.top + g.boxHeight * INVENTORYItemStaticY(item);
    // The hovered item is green whatever its state, and it is the only one whose sockets are
    // drawn.
    if (item == hv.item && hv.onGrid) {
      FillItem(g, item, INV_GREEN);
      GfxDrawItem(item, x, y);
      if (HasSockets(item)) InvDrawSocketedItems(item, g, x, y);
      continue;
    }
    // The first match wins: unusable for any reason is red, then unidentified is brown, then
    // blocked by a quest is red, and the rest stay blue.
    u32 colour = INV_BLUE;
    if (RequirementsFail(item, player) || ITEMSDataTestFlags(item, kFlagUnusable) || Pending(item) ||
        !ITEMSIsActive(item))
      colour = INV_RED;
    else if (!ITEMSDataTestFlags(item, kFlagIdentified))
      colour = INV_BROWN;
    else if (ITEMSGetItemsRecord(item) && ITEMSGetItemsRecord(item)->nQuest && InvQuestItemBlocked(item))
      colour = INV_RED;
    FillItem(g, item, colour);
    GfxDrawItem(item, x, y);
  }
  Unit* cursor = GetCursorItem();
  if (kind != UNIT_PLAYER || !cursor) return;
  const i32 mx = hv.mouseX, my = hv.mouseY;
  // One hover state serves the panel and the side grid, and this function runs once for each. The
  // pointer must be in the grid being drawn, or the preview would appear in both.
  bool over = true;
  switch (gInv.panelMode) {
    case 11:
      // Nothing can be dropped into the other player's half of the trade.
      if (gInv.page == INV_PAGE_TRADE_OTHER) over = false;
      else over = gInv.page == INV_PAGE_TRADE_OWN ? InvPointInTradeOwnGrid(mx, my) : InvPointInPanel(mx, my);
      break;
    case 12:
    case 13: over = gInv.page == INV_PAGE_STASH ? InvPointInStashGrid(mx, my) : InvPointInPanel(mx, my); break;
    case 14: over = gInv.page == INV_PAGE_CUBE ? InvPointInCubeGrid(mx, my) : InvPointInPanel(mx, my); break;
    default: break;
  }
  if (over) DrawPlacementPreview(g, unit, cursor);
}

void InvDrawBodyLocItems() {
  Unit* player = GetPlayerUnit();
  Inventory* inventory = PlayerInventory();
  if (!player || !inventory) return;
  // With the second weapon set shown, the hand slots' contents move 4 pixels right and 4 up, as
  // DrawEmptySlots does with the empty pictures.
  const bool shifted = ExpansionGame() && gInv.weaponSetShown;
  const i32 dx = shifted ? 4 : 0, dy = shifted ? -4 : 0;
  InvLayoutRefresh();
  const InvGridInfo& g = Player().grid;
  const InvHoverState& hv = gInv.hover;
  const i32 twoHanded = INVENTORYGetTwoHandedState(player, inventory);
  // Centres by the item's cells, not by its picture: one 29 pixel cell in a slot 56 wide starts
  // (56 - 29) >> 1 = 13 pixels in.
  auto centre = [&](Unit* item, const InvBodyLocRect& s, i32* x, i32* y) {
    i32 w = 1, h = 1;
    Dimensions(item, &w, &h);
    *x = s.left + (((s.right - s.left) - w * g.boxWidth) >> 1);
    *y = s.top + (((s.bottom - s.top) - h * g.boxHeight) >> 1);
  };
  for (i32 n = 0; n < INV_BODY_LOCS; ++n) {
    Unit* item = INVENTORYGetItemFromBodyLoc(inventory, n);
    if (!item) continue;
    const InvBodyLocRect& s = Player().body[n];
    i32 x = 0, y = 0;
    centre(item, s, &x, &y);
    switch (n) {
      case 2: case 6: case 7: case 10: y -= 2; break;
      case 3: x += 3; break;
      case 4: case 5: x += dx; y += dy; break;
      case 8: x += 2; y -= 2; break;
      case 9: x += 2; y -= 4; break;
      default: break;
    }
    if ((n == 4 || n == 5) && twoHanded == 2) {
      const i32 other = n == 4 ? 5 : 4;
      Unit* otherItem = INVENTORYGetItemFromBodyLoc(inventory, other);
      // A shooter with its ammunition really fills both hands. Any other two-handed item is drawn
      // a second time in the other hand, with red over it to show that the hand is taken.
      if (!ITEMSIsAmmunition(item) && !(otherItem && ITEMSIsAmmunition(otherItem))) {
        const InvBodyLocRect& o = Player().body[other];
        i32 ex = 0, ey = 0;
        centre(item, o, &ex, &ey);
        GfxDrawItem(item, ex + dx, ey + dy);
        FillSlot(o, INV_RED);
      }
    }
    if (item == hv.item && hv.onBodyLoc) {
      FillSlot(s, INV_GREEN);
      GfxDrawItem(item, x, y);
      if (HasSockets(item)) InvDrawSocketedItems(item, g, x, y);
      continue;
    }
    bool red = RequirementsFail(item, player) || Pending(item) || !ITEMSIsActive(item);
    // A shooter without ammunition, or ammunition without a shooter, cannot be used and turns red
    // while the other hand is empty.
    if ((n == 4 || n == 5) && !INVENTORYGetItemFromBodyLoc(inventory, n == 4 ? 5 : 4) &&
        (ITEMSGetShoots(item) > 0 || ITEMSIsAmmunition(item)))
      red = true;
    // A usable, identified item gets no fill here, unlike the blue in the grids.
    if (red) FillSlot(s, INV_RED);
    else if (!ITEMSDataTestFlags(item, kFlagIdentified)) FillSlot(s, INV_BROWN);
    GfxDrawItem(item, x, y);
  }
  // The slot under a cursor item.
  Unit* cursor = GetCursorItem();
  if (!cursor) return;
  i32 w = 0, h = 0;
  Screen(&w, &h);
  // Away from the right half, or down on the bottom bar, no slot is meant, so the remembered one
  // is dropped.
  if (hv.mouseX < w / 2 || hv.mouseY >= h - 39) {
    gInv.hover.bodyLoc = 0;
    return;
  }
  // Also guards the array index below; location 0 means no slot.
  if (!hv.onBodyLoc || hv.bodyLoc <= 0 || hv.bodyLoc >= INV_BODY_LOCS) return;
  const InvBodyLocRect& s = Player().body[hv.bodyLoc];
  Unit* there = INVENTORYGetItemFromBodyLoc(inventory, hv.bodyLoc);
  // Green if the item can be worn there with its needs met, or can go into a socket of the item
  // already there. An empty slot fails the second test, as a null target is refused.
  if (ITEMSCheckBodyLocation(cursor, hv.bodyLoc) && !RequirementsFail(cursor, player)) FillSlot(s, INV_GREEN);
  else if (InvCanSocketItem(there, cursor)) FillSlot(s, INV_GREEN);
  else FillSlot(s, INV_RED);
}

namespace {

void DrawEmptySlots(Inventory* inventory) {
  const Images& im = gInv.images;
  const bool shifted = ExpansionGame() && gInv.weaponSetShown;
  const i32 tx = shifted ? 4 : 0, ty = shifted ? -4 : 0;
  // Draws nothing for a filled slot, so the calls below need no test of their own. The y is taken
  // from the slot's bottom edge.
  auto at = [&](i32 loc, CelFile* cel, u32 frame, i32 dx, i32 dy) {
    if (INVENTORYGetItemFromBodyLoc(inventory, loc)) return;
    const InvBodyLocRect& s = Player().body[loc];
    DrawFrame(cel, frame, s.left + dx, s.bottom + dy);
  };
  at(3, im.armor, 0, 2, -2);
  at(8, im.belt, 0, 0, -1);
  at(9, im.boots, 0, -1, -4);
  at(1, im.helmGlove, 1, 0, -1);
  at(10, im.helmGlove, 0, -1, -2);
  at(2, im.ringAmulet, 0, 0, -1);
  at(6, im.ringAmulet, 1, 0, -1);
  at(7, im.ringAmulet, 1, 0, -1);
  Unit* right = INVENTORYGetItemFromBodyLoc(inventory, 4);
  Unit* left = INVENTORYGetItemFromBodyLoc(inventory, 5);
  const bool twoHander = INVENTORYGetTwoHandedState(GetPlayerUnit(), inventory) == 2;
  // An empty hand gets the shifted picture only if no two-handed item in the other hand claims it;
  // that case is handled last.
  if (!left && (!right || !twoHander)) at(5, im.weapons, 0, tx, -2 + ty);
  if (!right && (!left || !twoHander)) at(4, im.weapons, 0, tx, -2 + ty);
  // One hand holding a two-hander: the empty hand's picture without the shift.
  if (twoHander && (!left) != (!right)) at(left ? 4 : 5, im.weapons, 0, 0, -2);
}

void DrawGold(Unit* player) {
  i32 w = 0, h = 0;
  Screen(&w, &h);
  const i32 ox = UIGetPanelOffsetX(), oy = UIGetPanelOffsetY();
  // The previous font is put back at the end, so later text is not affected.
  const FontId before = VqWinSetFont(1);
  char digits[16];
  std::snprintf(digits, sizeof(digits), "%d", StatsGetUnitStat(player, kGoldStat, 0));
  char16_t text[16] = {};
  // Stops one short of the buffer, whose zeros then end the text. Even "-2147483648" needs only 12
  // places.
  for (u32 i = 0; digits[i] && i + 1 < 16; ++i) text[i] = static_cast<char16_t>(digits[i]);
  VqWinDrawText(text, w - ox - 212, oy + h - 72, 0, 0);
  const u32 pressed = InvGoldButtonIsPressed();
  // While pressed, the button uses its second frame and sits one pixel lower.
  DrawFrame(gInv.images.goldButton, pressed ? 1 : 0, w - ox - 237 + 1, oy + h - 69 - 2 + (pressed ? 1 : 0));
  VqWinSetFont(before);
}

}  // namespace

// Draws from back to front: side frame, background, weapon tabs, empty slots, grid, worn items,
// gold, close button and popup. Changing the order would hide the later parts.
void InvDrawPanel() {
  const i32 mode = gInv.panelMode;
  if (mode == 10) return;
  // The left half (the shop's modes 1-9, the trade's 11, the stash's and
  // cube's 12-14) draws first.
  if (mode >= 1 && mode <= 9) ShopDrawFrame();
  if (mode == 11) TradeDrawFrame();
  if (mode >= 12 && mode <= 14) StashCubeDrawFrame();
  Unit* player = GetPlayerUnit();
  Inventory* inventory = PlayerInventory();
  if (!player) return;
  i32 w = 0, h = 0;
  Screen(&w, &h);
  const i32 ox = UIGetPanelOffsetX(), oy = UIGetPanelOffsetY();
  // The panel takes the rightmost 320 pixels before the offset; at 640 wide without offset it
  // starts at x 320.
  const i32 r = w - ox - 320;
  CelFile* background = CtrlPanelGetInventoryBackground();
  DrawFrame(background, 4, r, oy + h - 224);
  DrawFrame(background, 5, r + 256, oy + h - 224);
  DrawFrame(background, 6, r, oy + h - 48);
  DrawFrame(background, 7, r + 256, oy + h - 48);
  // Must precede the tabs and slots, which read the player's rectangles.
  InvLayoutRefresh();
  if (ExpansionShown() && gInv.weaponSetShown) {
    const InvBodyLocRect& l = Player().body[5];
    const InvBodyLocRect& rr = Player().body[4];
    DrawFrame(gInv.images.weaponTabs, 0, l.left - 5, l.bottom + 4);
    DrawFrame(gInv.images.weaponTabs, 1, rr.left - 5, rr.bottom + 4);
  }
  if (inventory) DrawEmptySlots(inventory);
  const u8 page = gInv.page;
  // InvDrawGridItems filters by this page. The old value is restored so that a side panel keeps
  // the page it had chosen.
  gInv.page = INV_PAGE_INVENTORY;
  InvDrawGridItems(player);
  gInv.page = page;
  InvDrawBodyLocItems();
  DrawGold(player);
  DrawFrame(UIGetBuySellButtonCel(), InvCloseButtonIsPressed() ? 11 : 10, w - ox - 302, oy + h - 64);
  // The popup of the item under the pointer, from the panel's hover state.
  const InvHoverState& hv = InvGetHoverState();
  ItemPopupHover hover;
  hover.item = hv.item;
  hover.onGrid = hv.onGrid != 0;
  hover.onBodyLoc = hv.onBodyLoc != 0;
  hover.centreX = (hv.boxX1 + hv.boxX2) / 2;
  // The smaller of the two y values is the top, so the popup does not depend on the order in which
  // the box was stored.
  hover.top = hv.boxY1 < hv.boxY2 ? hv.boxY1 : hv.boxY2;
  hover.bottom = hv.boxY1 < hv.boxY2 ? hv.boxY2 : hv.boxY1;
  hover.panelMode = InvGetPanelMode();
  // Comes last so that the popup lies over the panel. It is called even when no item is hovered.
  InvPanelDrawHoverInfo(player, 0, hover);
}
