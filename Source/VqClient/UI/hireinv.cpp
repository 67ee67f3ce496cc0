/*
 * Draws and handles two left-side panels of the expansion game: a scroll with a message, and the
 * hireling's inventory with its values and worn items. The hireling is looked up afresh through
 * the roster rather than stored, as it may vanish between events. Mouse moves record the hovered
 * item in gInvPanel, and drawing checks that record before using it. Clicks never move an item
 * directly: they mark it pending and send a command to the server. Slot positions come from the
 * shared inventory layout, which is refreshed before the slots are read. One function frees the
 * images of both panels.
 */
#include "VqClient/UI/hireinv.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "VqClient/CORE/ClientArchive.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/CORE/ClientMouse.h"
#include "VqClient/ENGINE/GfxUnit.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/Roster.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/Sound/SoundPlay.h"
#include "VqClient/UI/Panel.h"
#include "VqClient/UI/PanelText.h"
#include "VqClient/UI/UIPanels.h"
#include "VqClient/UI/UIShared.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UI/inv.h"
#include "VqClient/UI/invpopup.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/CUnitName.h"
#include "VqClient/UNIT/Item.h"
#include "VqClient/UNIT/ItemPending.h"
#include "VqClient/UNIT/UnitSnd.h"
#include "VqCommon/DATATBLS/DifficultyLevels.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemRequirements.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqCommon/UNITS/Units.h"
#include "VqWin/Src/VqWinFont.h"
#include "VqWin/Src/VqWinImage.h"

namespace {

constexpr i32 kFont = 4;
char16_t gText[SCROLL_MESSAGE_TEXT] = {};
u32 gColour = 0;
CelFile* gScroll = nullptr;

}  // namespace

// Copies the text, so the caller's buffer need not live on, and cuts it at SCROLL_MESSAGE_TEXT - 1
// characters to keep room for the ending zero. A null text gives an empty message but still opens
// the scroll.
void ScrollMessageShow(const char16_t* text, u32 colour) {
  u32 n = 0;
  if (text)
    for (; text[n] && n + 1 < SCROLL_MESSAGE_TEXT; ++n) gText[n] = text[n];
  gText[n] = 0;
  gColour = colour;
  SetUIState(UIStateScrollMessage, 0, 0);
}

void ScrollMessageDraw() {
  if (!ClientIsExpansionGame()) return;
  // Loaded by the first draw and kept until ScrollMessageFree.
  if (!gScroll) gScroll = LoadUIImage("menu\\recipescroll");
  UIDrawLeftPanelPicture(gScroll);
  const i32 px = UIGetPanelOffsetX(), py = UIPanelTop();
  const auto font = VqWinSetFont(static_cast<FontId>(kFont));
  VqWinDrawText(gText, px + 80, py + 130, gColour, 0);
  VqWinSetFont(font);
}

void ScrollMessageOnLeftButtonDown(void* message) {
  i32 x = 0, y = 0, w = 0, h = 0;
  CtrlPanelMessagePoint(message, &x, &y);
  UIGetScreenSize(&w, &h);
  // Clicks outside the left half, or in the bottom 49 rows, pass through unconsumed. At 640 x 480
  // the scroll takes x 0 to 320 and y 0 to 431; a click there dismisses it.
  if (x < 0 || x > w / 2 || y < 0 || y > h - 49) return;
  SetUIState(UIStateScrollMessage, 1, 0);
  ClientClearMouseHeld();
  CtrlPanelConsume(message);
}

void ScrollMessageOnMouseMove(void*) {}

namespace {

// ---- the hireling's inventory ----

constexpr u32 kBlend = 5;
constexpr u32 kItemIdentified = 0x10, kItemRefused = 0x100;
constexpr u32 kSoundWrongKind = 85, kSoundRequirements = 86;
constexpr u32 kClassRogue = 271;
constexpr u16 kFirstLabel = 9050;

// The two x values choose the alignment: x1 of 0 ends the text at x2, x2 of 0 starts it at x1, and
// two non-zero values centre it between them. A maxWidth of 0 sets no limit.
struct ValueRow {
  i32 x1, x2, y, maxWidth, stat;
  u16 label;  // 0: none
};
// The index here is the row number HirelingInvGetValue takes, so reordering entries changes what
// its callers get.
constexpr ValueRow kRows[12] = {
    {0, 120, 254, 0, 13, kFirstLabel},       {0, 175, 254, 0, 12, kFirstLabel + 1},
    {0, 305, 254, 0, 30, 0},                 {0, 154, 282, 48, 0, kFirstLabel + 2},
    {0, 154, 306, 48, 2, kFirstLabel + 3},   {0, 154, 330, 48, 21, kFirstLabel + 4},
    {0, 154, 354, 48, 31, kFirstLabel + 5},  {0, 309, 282, 48, 39, kFirstLabel + 6},
    {0, 309, 306, 48, 43, kFirstLabel + 7},  {0, 309, 330, 48, 41, kFirstLabel + 8},
    {0, 309, 354, 48, 45, kFirstLabel + 9},  {210, 305, 215, 0, 6, kFirstLabel + 10},
};

// The empty slots' pictures by body location: the picture's name, its frame
// and its offset from the slot's bottom left.
struct EmptySlot {
  i32 location;
  const char* picture;
  u32 frame;
  i32 dx, dy;
};
// Locations without a row show nothing when empty. Images are kept per row, so the two weapon rows
// each load their own copy.
constexpr EmptySlot kEmptySlots[] = {
    {1, "Panel\\inv_helm_glove", 1, 0, -1}, {2, "Panel\\inv_ring_amulet", 0, 0, -1},
    {3, "Panel\\inv_armor", 0, 2, -2},      {4, "Panel\\inv_weapons", 0, 0, -2},
    {5, "Panel\\inv_weapons", 0, 0, -2},    {8, "Panel\\inv_belt", 0, 0, -1},
    {9, "Panel\\inv_boots", 0, -1, -4},     {10, "Panel\\inv_helm_glove", 0, -1, -2},
};
constexpr u32 kEmptyPictures = sizeof(kEmptySlots) / sizeof(kEmptySlots[0]);

// The images belong to this struct and are freed in ScrollMessageFree. The hover pointer is only
// borrowed from the hireling's inventory, and a hoverLoc of 0 means none.
struct HireInv {
  CelFile* background = nullptr;
  CelFile* empty[kEmptyPictures] = {};
  bool closePressed = false;
  Unit* hover = nullptr;
  i32 hoverLoc = 0;
} gInvPanel;

i32 Ox() { return UIGetPanelOffsetX(); }
i32 Oy() { return UIGetPanelOffsetY(); }
i32 ScreenH() {
  i32 w = 640, h = 480;
  UIGetScreenSize(&w, &h);
  return h;
}
bool LeftHalf(i32 x, i32 y) {
  i32 w = 640, h = 480;
  UIGetScreenSize(&w, &h);
  return 0 <= x && x <= w / 2 && 0 <= y && y <= h - 49;
}
bool OnClose(i32 x, i32 y) {
  const i32 h = ScreenH();
  // A box of 32 by 32 whose lower edge, oy + h - 63, is the y at which HirelingInvDraw places the
  // button's frame.
  return Ox() + 272 <= x && x <= Ox() + 304 && Oy() + h - 95 <= y && y <= Oy() + h - 63;
}

// Returns null for a location the hireling layout does not have, marked by a left edge of 0 or
// less. The location itself is not range-checked, so callers stay below INV_BODY_LOCS.
const InvBodyLocRect* Slot(i32 location) {
  const InvBodyLocRect& s = InvGetLayout(INV_LAYOUT_HIRELING).body[location];
  return s.left > 0 ? &s : nullptr;
}
// The first hireling slot holding the point; 0 none.
i32 SlotAt(i32 x, i32 y) {
  // Starts at 1 because 0 is the answer for no slot. Edges are inclusive, so where two slots touch
  // the lower location wins.
  for (i32 n = 1; n < INV_BODY_LOCS; ++n)
    if (const InvBodyLocRect* s = Slot(n))
      if (s->left <= x && x <= s->right && s->top <= y && y <= s->bottom) return n;
  return 0;
}

Inventory* Carried(Unit* h) { return h ? h->pInventory : nullptr; }
Unit* Worn(Unit* h, i32 location) {
  Inventory* inventory = Carried(h);
  return inventory ? INVENTORYGetItemFromBodyLoc(inventory, location) : nullptr;
}

void Fill(const InvBodyLocRect& s, u32 colour) {
  GfxDrawRectangle(s.left, s.top, s.right - s.left, s.bottom - s.top, InvGetHighlightColor(colour), 0);
}

// Widens byte by byte, which suits the plain digits and signs passed in, and stops after 31
// characters to leave room for the ending zero.
void Put(HirelingInvValue* v, const std::string& text) {
  u32 n = 0;
  for (; n < text.size() && n + 1 < 32; ++n) v->text[n] = static_cast<char16_t>(text[n]);
  v->text[n] = 0;
}

i32 Stat(Unit* u, i32 stat) { return StatsGetUnitStat(u, stat, 0); }

// Zero or negative, and added to a resistance as it is. The expansion takes it from the difficulty
// table, with 0 for a missing record; otherwise difficulties 1 and 2 give -20 and -50.
i32 ResistPenalty() {
  const i32 d = ClientGetDifficulty();
  if (ClientIsExpansionGame()) {
    const DifficultyLevelsRecord* r = DataTablesGetDifficultyLevelsRecord(d);
    return r ? r->nResistPenalty : 0;
  }
  return d == 1 ? -20 : d == 2 ? -50 : 0;
}

// Builds the damage range in steps: pick the base range, gather percentages, scale, then add flat
// amounts that the percentages must not raise.
void DamageValue(Unit* h, HirelingInvValue* v) {
  i32 percent = Stat(h, 25);
  const i32 a1 = Stat(h, 18), a2 = Stat(h, 17);
  // Judged before the item and attribute bonuses join percent, so those do not colour the value. A
  // later step that adds damage replaces this colour.
  v->colour = a1 + percent > 0 ? 3 : a1 + percent < 0 ? 1 : 0;
  i64 n = Stat(h, 21), x = Stat(h, 22);
  i32 flat = 0;
  if (Unit* item = Worn(h, 4)) {
    // Two-handed weapons keep their range in a separate pair of stats.
    if (ITEMSIsTwoHanded(item)) {
      n = Stat(h, 23);
      x = Stat(h, 24);
    }
    // The item's bonus is a percentage of the attribute, and the division drops the fraction: 55
    // points at 75 give 41.
    percent += Stat(h, 0) * ITEMSGetStrengthBonus(item) / 100;
    percent += Stat(h, 2) * ITEMSGetDexterityBonus(item) / 100;
    percent += SkillsGetItemTypeBonus(h, item, nullptr, 1);
    flat = Stat(item, 111);
  } else {
    // With nothing at location 4 the attribute counts in full, one percent a point; class 271 uses
    // stat 2 and the others stat 0.
    percent += h->dwClassId == static_cast<i32>(kClassRogue) ? Stat(h, 2) : Stat(h, 0);
  }
  // The floor applies before a1 and a2 are added, so on its own it leaves a tenth of the base
  // damage.
  percent = std::max(percent, -90);
  // With a1 10, percent 40, a base of 20 and flat 3 this is 150 * 20 / 100 + 3 = 33. The 64-bit
  // type keeps the product from overflowing.
  n = (a1 + percent + 100) * n / 100 + flat;
  x = (a2 + percent + 100) * x / 100 + flat;
  static constexpr struct {
    i32 low, high;
    u32 colour;
  } kPairs[] = {{48, 49, 1}, {50, 51, 9}, {52, 53, 3}, {54, 55, 3}};
  // The amounts add up, but there is a single colour, so the last pair that is not zero decides
  // it.
  for (const auto& pair : kPairs) {
    const i32 low = Stat(h, pair.low), high = Stat(h, pair.high);
    if (low == 0 && high == 0) continue;
    v->colour = pair.colour;
    n += low;
    x += high;
  }
  if (Stat(h, 57) != 0 || Stat(h, 58) != 0) {
    // At least 1, because the total length is divided by it.
    const i32 d = std::max(1, Stat(h, 326));
    const i64 length = Stat(h, 59) / d;
    // The rates are in 256ths, hence the shift after multiplying: length 50 at rate 128 gives 6400
    // >> 8 = 25. Shifting the rate first would lose that fraction.
    n += (length * Stat(h, 57)) >> 8;
    x += (length * Stat(h, 58)) >> 8;
    v->colour = 2;
  }
  Put(v, std::to_string(n) + "-" + std::to_string(x));
}

void DrawValues(Unit* h) {
  const FontId before = VqWinGetFont();
  for (const ValueRow& r : kRows) {
    const HirelingInvValue v = HirelingInvGetValue(h, static_cast<u32>(&r - kRows));
    VqWinSetFont(0);
    i32 y = r.y - Oy() - 2;
    // A value too wide for its field changes to font 6 and moves down a pixel. The width has to be
    // measured again afterwards, since right alignment depends on the font in use.
    if (r.maxWidth && VqWinGetTextWidth(v.text) > r.maxWidth) {
      VqWinSetFont(6);
      ++y;
    }
    const i32 width = VqWinGetTextWidth(v.text);
    if (r.x1 == 0) VqWinDrawText(v.text, r.x2 + Ox() - width, y, v.colour, 0);
    else if (r.x2 == 0) VqWinDrawText(v.text, r.x1 + Ox(), y, v.colour, 0);
    else DrawTextCentered(r.x1 + Ox(), y, r.x2 + Ox(), v.text, v.colour);
    // Its label ends left of the value's field.
    if (r.label) {
      VqWinSetFont(0);
      const char16_t* label = UIString(r.label);
      // Leaves the field's width and a gap of 8 free: a row with x2 154 and width 48 has its label
      // end at 98 from the panel's left, and rows without a limit count as 40 wide.
      const i32 right = r.x2 + Ox() - (r.maxWidth ? r.maxWidth : 40) - 8;
      if (r.x1 == 0) VqWinDrawText(label, right - VqWinGetTextWidth(label), r.y - Oy() - 2, 0, 0);
      else DrawTextCentered(r.x1 + Ox(), r.y - Oy() - 16, r.x2 + Ox(), label, 0);
    }
  }
  VqWinSetFont(before);
}

void DrawName(Unit* h) {
  // A copy, so trimming it to fit leaves the unit's own name alone; a missing name draws as empty.
  std::u16string name;
  if (const char16_t* n = ClientUnitGetName(h)) name = n;
  const FontId before = VqWinSetFont(0);
  // Cut to the field above the values.
  while (!name.empty() && VqWinGetTextWidth(name.c_str()) > 280) name.pop_back();
  DrawTextCentered(Ox() + 20, UIPanelTop() + 80, Ox() + 300, name.c_str(), 0);
  VqWinSetFont(before);
}

void DrawEmpty(Unit* h) {
  for (u32 k = 0; k < kEmptyPictures; ++k) {
    const EmptySlot& e = kEmptySlots[k];
    const InvBodyLocRect* s = Slot(e.location);
    // A worn item takes the place of the picture, so an image is loaded only once its slot has
    // been seen empty.
    if (!s || Worn(h, e.location)) continue;
    if (!gInvPanel.empty[k]) gInvPanel.empty[k] = LoadUIImage(e.picture);
    if (gInvPanel.empty[k]) VqWinDrawCelFrame(gInvPanel.empty[k], e.frame, s->left + e.dx, s->bottom + e.dy, kBlend);
  }
}

void DrawItems(Unit* h) {
  // The size of a grid box comes from the player's layout, while the slots come from the
  // hireling's.
  const InvGridInfo& g = InvGetLayout(INV_LAYOUT_PLAYER).grid;
  for (i32 n = 1; n < INV_BODY_LOCS; ++n) {
    const InvBodyLocRect* s = Slot(n);
    Unit* item = s ? Worn(h, n) : nullptr;
    if (!item) continue;
    u8 w = 1, hh = 1;
    ITEMSGetItemDimensions(item, &w, &hh);
    // Centres the item: a slot 56 wide holding one box of 29 starts it 13 pixels in. An item
    // larger than the slot gets a negative offset and overhangs both sides.
    const i32 x = s->left + (((s->right - s->left) - w * g.boxWidth) >> 1);
    const i32 y = s->top + (((s->bottom - s->top) - hh * g.boxHeight) >> 1);
    if (item == gInvPanel.hover) Fill(*s, INV_GREEN);
    GfxDrawItem(item, x, y);
    InvDrawSocketedItems(item, g, x, y);
  }
}

// Both item checks run before the combined test, and HirelingCanWearItem comes first in it, so the
// two outputs are filled in even when the answer is no. The click handler needs them to choose its
// sound.
bool Fits(Unit* h, Unit* item, i32 location, u32* kindFits, bool* requirementsOk) {
  const bool place = ITEMSCheckBodyLocation(item, location) != 0;
  const bool needs = ITEMSCheckRequirements(item, h, 0, nullptr, nullptr, nullptr) != 0;
  if (requirementsOk) *requirementsOk = needs;
  return HirelingCanWearItem(h, item, kindFits) && place && needs;
}

void DrawTarget(Unit* h) {
  Unit* cursor = GetCursorItem();
  if (!cursor) return;
  const i32 n = SlotAt(GetMouseX(), GetMouseY());
  if (!n) return;
  // Green where the carried item would be accepted and red where it would not, by the same test
  // the click uses.
  Fill(*Slot(n), Fits(h, cursor, n, nullptr, nullptr) ? INV_GREEN : INV_RED);
}

// Called without a hovered item too; the popup then gets an empty hover that carries only the
// panel mode.
void DrawHover(Unit* h) {
  ItemPopupHover hover;
  if (gInvPanel.hover && gInvPanel.hoverLoc) {
    const InvBodyLocRect* s = Slot(gInvPanel.hoverLoc);
    hover.item = gInvPanel.hover;
    hover.onBodyLoc = true;
    hover.centreX = (s->left + s->right) / 2;
    hover.top = s->top;
    hover.bottom = s->bottom;
  }
  hover.panelMode = InvGetPanelMode();
  InvPanelDrawHoverInfo(h, 0, hover);
}

void ClearHover() {
  gInvPanel.hover = nullptr;
  gInvPanel.hoverLoc = 0;
}

}  // namespace

// Null both when the roster has no hireling and when its unit cannot be found on the client, so
// callers have to test the result.
Unit* HirelingInvGetHireling() {
  const u32 id = RosterFindPetId(GetPlayerUnit(), ROSTER_PET_HIRELING, 0);
  return id == ROSTER_NO_ID ? nullptr : FindClientUnit(id, UNIT_MONSTER);
}

void HirelingInvClose() {
  ClearHover();
  gInvPanel.closePressed = false;
  // Changes the state only while the panel is on, which lets this be called whether or not it is
  // open.
  if (GetUIStateUnchecked(UIStateHirelingInventory)) SetUIState(UIStateHirelingInventory, 1, 0);
}

HirelingInvValue HirelingInvGetValue(Unit* h, u32 row) {
  HirelingInvValue v{};
  // An unknown row or a missing hireling gives an empty text in colour 0; the limit matches the
  // number of entries in kRows.
  if (!h || row >= 12) return v;
  const ValueRow& r = kRows[row];
  const i32 value = Stat(h, r.stat), base = StatsGetUnitBaseStat(h, r.stat, 0);
  // The general rule is 3 above the base value, 1 below and 0 when equal; the cases that follow
  // may replace both colour and text.
  v.colour = value > base ? 3 : value < base ? 1 : 0;
  Put(&v, std::to_string(value));
  switch (r.stat) {
    case 6: {
      const i32 most = StatsGetUnitMaxHitPoints(h) >> 8;
      // Current life is worked out from the roster's percentage, not read from the unit: 75
      // percent of 160 shows as 120 / 160. Hit points are stored in 256ths, hence the shift above.
      i32 now = static_cast<i32>(static_cast<i64>(most) * static_cast<i32>(RosterPetGetLifePercent(h->dwUnitId)) / 100);
      if (now < 0 && !ClientUnitIsDead(h)) now = 1;
      if ((StatsGetUnitBaseStat(h, 7, 0) >> 8) < most) v.colour = 3;
      Put(&v, std::to_string(now) + " / " + std::to_string(most));
      break;
    }
    case 21: DamageValue(h, &v); break;
    case 31:
      if (StatsUnitHasArmblueState(h)) v.colour = 3;
      // Shows the calculated defense instead of the raw stat, although the colour still starts
      // from the raw stat's comparison.
      Put(&v, std::to_string(UnitCalcDefense(h)));
      break;
    case 39: case 41: case 43: case 45: {
      for (const PanelResist& e : kPanelResists) {
        if (e.stat != r.stat) continue;
        // Red is tested after blue, so it wins when both apply.
        if (e.blue(h)) v.colour = 3;
        if (e.red(h)) v.colour = 1;
        // The cap is 75 plus the hireling's bonus, but never over 95: a bonus of 10 gives 85 and
        // one of 30 gives 95.
        const i32 ceiling = std::min(95, 75 + Stat(h, e.maxStat));
        const i32 shown = std::max(value + ResistPenalty(), -100);
        // The penalty is taken off before the cap, so resistance above the cap offsets it: 140
        // with a penalty of -50 is 90, shown as 75 in colour 4, while 60 becomes 10.
        if (shown >= ceiling) {
          v.colour = 4;
          Put(&v, std::to_string(ceiling));
        } else {
          if (shown < 0) v.colour = 1;
          Put(&v, std::to_string(shown));
        }
      }
      break;
    }
    default: break;
  }
  return v;
}

void HirelingInvDraw() {
  if (!ClientIsExpansionGame()) return;
  Unit* h = HirelingInvGetHireling();
  // A hireling that is gone closes the panel from within its own draw.
  if (!h) {
    HirelingInvClose();
    return;
  }
  // Has to precede the slot lookups below, which read positions from the layout.
  InvLayoutRefresh();
  // The hovered item may have left its slot since the mouse last moved.
  if (gInvPanel.hover && Worn(h, gInvPanel.hoverLoc) != gInvPanel.hover) ClearHover();
  if (!gInvPanel.background) gInvPanel.background = LoadUIImage("Panel\\NPCInv");
  const i32 ox = Ox(), oy = Oy(), sh = ScreenH();
  if (CelFile* bg = gInvPanel.background) {
    VqWinDrawCelFrame(bg, 0, ox, oy + sh - 224, kBlend);
    VqWinDrawCelFrame(bg, 1, ox + 256, oy + sh - 224, kBlend);
    VqWinDrawCelFrame(bg, 2, ox, oy + sh - 48, kBlend);
    VqWinDrawCelFrame(bg, 3, ox + 256, oy + sh - 48, kBlend);
  }
  if (CelFile* close = UIGetBuySellButtonCel())
    VqWinDrawCelFrame(close, gInvPanel.closePressed ? 11 : 10, ox + 272, oy + sh - 63, kBlend);
  // Later calls paint over earlier ones: the target tint covers a worn item, and the hover popup
  // comes last, on top of everything.
  DrawName(h);
  DrawValues(h);
  DrawEmpty(h);
  DrawItems(h);
  DrawTarget(h);
  DrawHover(h);
}

// Answers for the item's kind and requirements but not for a slot, which Fits adds. kindFits
// becomes 1 as soon as the kind is right, even if the requirements then fail, so the two refusals
// can be told apart.
u32 HirelingCanWearItem(Unit* hireling, Unit* item, u32* kindFits) {
  // Cleared first, so each early return leaves it defined.
  if (kindFits) *kindFits = 0;
  if (!ClientIsExpansionGame() || !hireling || !item) return 0;
  if (!ITEMSDataTestFlags(item, kItemIdentified) || ITEMSDataTestFlags(item, kItemRefused)) return 0;
  // Types 3 and 37 suit any hireling, and the class only adds to them; a class not listed is left
  // with just these two.
  bool fits = ITEMSIsA(item, 3) || ITEMSIsA(item, 37);
  switch (RosterPetGetClass(hireling->dwUnitId)) {
    case 271: fits = fits || ITEMSIsA(item, 27); break;
    case 338: fits = fits || ITEMSIsA(item, 33) || ITEMSIsA(item, 34); break;
    // The one-handed condition binds to type 30 alone, not to type 2; class 561 takes type 30 in
    // either form.
    case 359: fits = fits || ITEMSIsA(item, 2) || (ITEMSIsA(item, 30) && !ITEMSIsTwoHanded(item)); break;
    case 560: fits = fits || (ITEMSIsA(item, 28) && !ITEMSIsTwoHanded(item)) || ITEMSIsA(item, 71); break;
    case 561: fits = fits || ITEMSIsA(item, 30) || ITEMSIsA(item, 71); break;
    default: break;
  }
  if (!fits) return 0;
  if (kindFits) *kindFits = 1;
  return ITEMSCheckRequirements(item, hireling, 0, nullptr, nullptr, nullptr) ? 1 : 0;
}

bool InvPointInRect(i32 x1, i32 y1, i32 x2, i32 y2) {
  const i32 x = GetMouseX(), y = GetMouseY();
  return x1 <= x && x <= x2 && y1 <= y && y <= y2;
}

Unit* HirelingInvGetHoverItem() { return gInvPanel.hover; }

void HirelingInvOnMouseMove(void* message) {
  Unit* h = HirelingInvGetHireling();
  if (!h) {
    HirelingInvClose();
    return;
  }
  i32 x = 0, y = 0;
  CtrlPanelMessagePoint(message, &x, &y);
  if (!LeftHalf(x, y)) return;
  // Leaving the button cancels the press, so coming back before the release no longer closes the
  // panel.
  if (gInvPanel.closePressed && !OnClose(x, y)) gInvPanel.closePressed = false;
  ClearHover();
  // Hovering ends while an item is carried; the target tint takes over then.
  if (GetCursorItem()) return;
  InvLayoutRefresh();
  const i32 n = SlotAt(x, y);
  if (Unit* item = n ? Worn(h, n) : nullptr) {
    gInvPanel.hover = item;
    gInvPanel.hoverLoc = n;
  }
}

void HirelingInvOnLeftButtonDown(void* message) {
  CursorOnButtonUp(message);
  gInvPanel.closePressed = false;
  i32 x = 0, y = 0;
  CtrlPanelMessagePoint(message, &x, &y);
  if (!LeftHalf(x, y)) return;
  // The whole left half swallows the click, slot or not, so it does not pass through the panel.
  CtrlPanelConsume(message);
  ClientClearMouseHeld();
  if (OnClose(x, y)) {
    gInvPanel.closePressed = true;
    return;
  }
  Unit* h = HirelingInvGetHireling();
  if (!h) return;
  InvLayoutRefresh();
  const i32 n = SlotAt(x, y);
  if (!n) return;
  if (Unit* cursor = GetCursorItem()) {
    u32 kind = 0;
    bool needs = false;
    if (Fits(h, cursor, n, &kind, &needs)) {
      ItemSetPending(cursor);
      SoundPlayAtUnit(ItemGetDropSound(cursor), nullptr, 0, 0, 0);
      // The same command serves both directions: 0 offers the carried item, and a slot number asks
      // for the item worn there. SlotAt uses 0 for no slot and that case has returned already, so
      // the two cannot be confused.
      SendCmdW(0x61, 0);
    } else {
      // A kind it may wear that only its requirements keep off.
      const bool onlyNeeds = kind && !needs && ITEMSCheckBodyLocation(cursor, n);
      UnitSndPlayEventSound(h->dwUnitId, UNIT_MONSTER, onlyNeeds ? kSoundRequirements : kSoundWrongKind);
    }
    return;
  }
  if (Unit* item = Worn(h, n)) {
    // An item still waiting for the server's answer is not requested a second time.
    if (ItemIsPending(item)) return;
    ItemSetPending(item);
    SendCmdW(0x61, static_cast<u16>(n));
    ClearHover();
  }
}

void HirelingInvOnLeftButtonUp(void* message) {
  i32 x = 0, y = 0;
  CtrlPanelMessagePoint(message, &x, &y);
  if (!LeftHalf(x, y)) return;
  // Worked out before the flag is cleared; the panel closes only if press and release both fell on
  // the button.
  const bool close = gInvPanel.closePressed && OnClose(x, y);
  gInvPanel.closePressed = false;
  CtrlPanelConsume(message);
  if (close) HirelingInvClose();
}

// Frees the hireling panel's images as well as the scroll. The pointers are nulled because the
// draws load whatever is null, and the hover goes too, so no item pointer is kept past this point.
void ScrollMessageFree() {
  if (gScroll) FreeArchiveFile(gScroll);
  gScroll = nullptr;
  if (gInvPanel.background) FreeArchiveFile(gInvPanel.background);
  gInvPanel.background = nullptr;
  for (CelFile*& cel : gInvPanel.empty) {
    if (cel) FreeArchiveFile(cel);
    cel = nullptr;
  }
  ClearHover();
}

// Points at the static buffer, so the text changes with the next ScrollMessageShow.
const char16_t* ScrollMessageGetText() { return gText; }
u32 ScrollMessageGetColour() { return gColour; }
