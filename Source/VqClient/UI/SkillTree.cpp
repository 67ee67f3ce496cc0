// The skill tree panel: background, tabs, slots, the point counter and the
// clicks that spend points or pick the right-hand skill.
#include "VqClient/UI/SkillTree.h"

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/StringTable.h"
#include "Tessel/KMsg.h"
#include "VqClient/CORE/ClientArchive.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/CORE/ClientMouse.h"
#include "VqClient/ENGINE/GfxUnit.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/Sound/SoundPlay.h"
#include "VqClient/UI/Panel.h"
#include "VqClient/UI/PanelText.h"
#include "VqClient/UI/SkillDesc.h"
#include "VqClient/UI/UIPanels.h"
#include "VqClient/UI/UIShared.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UI/spellsel.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/Units.h"
#include "VqWin/Src/VqWinFont.h"
#include "VqWin/Src/VqWinPalette.h"
#include "media/VqCMPCel.h"
#include "media/VqGfx.h"

namespace {

constexpr u32 kClasses = 7;
// Size of the per-slot state and colour arrays. SkillCount clamps to it, so a loop bounded by
// SkillCount can't index past their ends.
constexpr u32 kSlots = 128;
constexpr u32 kBlend = 5;
constexpr i32 kIcon = 48;
constexpr i32 kStatSkillPoints = 5;
constexpr i32 kStateNoSpending = 54;
constexpr i32 kFlagPassive = 4;
constexpr u8 kMsgSpendPoint = 0x3B, kMsgChooseSkill = 0x3C;
constexpr i32 kSoundTab = 6, kSoundClose = 4, kSoundPress = 5;
// A slot's state decides both its look and whether it takes clicks. A left press moves kNormal to
// kPressed and the release moves it back; kLocked takes no press.
constexpr i32 kLocked = -1, kNormal = 0, kPressed = 1;

// The image stays null until SkillTreeLoad fills it, and goes back to null in SkillTreeFree, so
// null means "not loaded".
struct Background {
  CelFile* image;
  const char* name;
};
Background gBackgrounds[kClasses] = {
    {nullptr, "Spells\\skltree_a_back"}, {nullptr, "Spells\\skltree_s_back"}, {nullptr, "Spells\\skltree_n_back"},
    {nullptr, "Spells\\skltree_p_back"}, {nullptr, "Spells\\skltree_b_back"}, {nullptr, "Spells\\skltree_d_back"},
    {nullptr, "Spells\\skltree_i_back"}};

// Close-button offsets from R by class and page.
constexpr i32 kCloseOffset[kClasses][3] = {{-149, -220, -305}, {-305, -305, -149}, {-305, -149, -305},
                                           {-305, -220, -305}, {-149, -305, -149}, {-149, -149, -149},
                                           {-220, -149, -305}};

struct TabLabel {
  u16 id;
  i32 v;
};
const std::vector<TabLabel> kTabLabels[kClasses] = {
    {{4232, 150}, {4233, 162}, {4230, 174}, {4234, 258}, {4235, 270}, {4230, 282}, {4236, 359}, {4237, 371},
     {4230, 383}},
    {{4249, 156}, {4231, 168}, {4250, 264}, {4231, 276}, {4251, 370}, {4231, 382}},
    {{4242, 156}, {4231, 168}, {4243, 258}, {4244, 270}, {4231, 282}, {4245, 376}},
    {{4238, 156}, {4239, 168}, {4240, 264}, {4239, 276}, {4241, 370}, {4230, 382}},
    {{4246, 162}, {4247, 264}, {4248, 276}, {4247, 370}, {4230, 382}},
    {{22512, 162}, {22510, 264}, {22511, 276}, {22509, 370}},
    {{22516, 150}, {22517, 162}, {22514, 264}, {22515, 276}, {22513, 370}},
};

// Runs from 1 to 3. The close-button table is indexed with gPage - 1 and the background frames
// with 4 * gPage, so a value outside that range must never get in.
i32 gPage = 1;
// Indexed by the skill's position in its class list, not by skill id. SkillTreeDraw refreshes just
// the entries of the page on show, and the mouse handlers read what it left there.
i32 gSlotState[kSlots] = {};
u32 gSlotColour[kSlots] = {};
// Which of the three close-button positions was drawn last: 1 for -149, 2 for -220, 3 for -305.
// SkillTreeDraw sets it and InClose turns it back into an offset, so the hit test follows the
// button on screen.
i32 gCloseVariant = 1;
bool gClosePressed = false;
// Set by the first draw after SkillTreeLoad. Until then slot states and the close position may be
// left from an earlier showing, so the mouse handlers swallow the clicks they would otherwise act
// on.
bool gDrawn = false;
u8 gBlack = 0;
std::set<i32> gMisplacedLogged;

struct Geometry {
  i32 w, h, r, x, y;  // screen, right edge, panel offsets
};

Geometry Geo() {
  Geometry g{640, 480, 0, UIGetPanelOffsetX(), UIGetPanelOffsetY()};
  ClientGetScreenSize(&g.w, &g.h);
  // Horizontal positions in the panel are counted leftwards from r. A screen 800 wide with an x
  // offset of 80 gives r = 720, and the panel's left edge, r - 320, is then 400.
  g.r = g.w - g.x;
  return g;
}

// Returns -1 for a class outside the seven the tables cover, which callers must test before
// indexing gBackgrounds, kCloseOffset or kTabLabels.
i32 ClassOf(Unit* unit) {
  const i32 c = UnitGetClassId(unit);
  return c >= 0 && c < static_cast<i32>(kClasses) ? c : -1;
}

// Class -1 gives 0, so loops over the skills simply don't run for it.
i32 SkillCount(i32 cls) {
  const i32 n = cls >= 0 ? SkillsGetCountByClass(cls) : 0;
  return n < static_cast<i32>(kSlots) ? n : static_cast<i32>(kSlots);
}

const SkillDescRecord* DescOf(i32 skill) { return SkillsGetSkillDescRecord(skill); }

// The slot box's corner; false (logged once per skill) when the row or
// column lies outside the tables, so the icon neither draws nor takes clicks.
bool SlotAt(i32 skill, const SkillDescRecord* d, i32* x, i32* y) {
  *x = SkillTreeGetColumnX(d->nSkillColumn);
  *y = SkillTreeGetRowY(d->nSkillRow);
  // Zero is the out-of-range answer of both position helpers, so it can't serve as a real
  // coordinate here.
  if (*x != 0 && *y != 0) return true;
  if (gMisplacedLogged.insert(skill).second)
    LogPrintf("Skill %d has no place in the skill tree (row %u, column %u); it is not shown.", skill,
              d->nSkillRow, d->nSkillColumn);
  return false;
}

// The slot's y is its bottom edge, so the box reaches upwards. The borders don't count: for x =
// 335 and y = 62 the hits are 336 to 382 across and 15 to 61 down.
bool InSlot(i32 mx, i32 my, i32 x, i32 y) { return mx > x && mx < x + kIcon && my > y - kIcon && my < y; }

i32 OwnBaseLevel(Unit* unit, i32 skill) { return SkillsGetOwnBaseLevel(unit, skill); }

i32 ShownLevel(Unit* unit, i32 skill) {
  Skill* own = SkillsGetSkillByIdAndOwner(unit, skill, -1);
  return own ? SkillsGetLevel(unit, own, 1) : 0;
}

i32 Cost(Unit* unit, const SkillsRecord* row, i32 skill) {
  // A cost field of -1 means there is no formula and the skill costs one point. Otherwise the
  // formula is evaluated at the unit's own base level, so the price can change from level to
  // level.
  return row->nSkpoints == -1 ? 1 : SkillsEvalCalc(unit, row->nSkpoints, skill, OwnBaseLevel(unit, skill));
}

bool InClose(const Geometry& g, i32 mx, i32 my) {
  const i32 x = g.r + (gCloseVariant == 1 ? -149 : gCloseVariant == 2 ? -220 : -305);
  // Both borders count here, unlike in InSlot, which makes the button 35 by 35 pixels.
  return mx >= x && mx <= x + 34 && my >= g.h + g.y - 97 && my <= g.h + g.y - 63;
}

void Draw(CelFile* cel, u32 frame, i32 x, i32 y) {
  // A background that isn't loaded is skipped, and the rest of the panel still draws.
  if (!cel) return;
  CelContext context{};
  context.hCel = cel;
  context.nFrame = frame;
  if (!VqCMPCelContextIsValid(&context)) return;
  DrawImage(&context, x, y, VqGfxLightOfLevel(255), kBlend, nullptr);
}

std::u16string Number(i32 value) {
  std::u16string s;
  for (char c : std::to_string(value)) s += static_cast<char16_t>(c);
  return s;
}

void DrawSkill(Unit* unit, i32 skill, u32 index, i32 shown, i32 state, u32 colour) {
  const SkillDescRecord* d = DescOf(skill);
  const SkillsRecord* row = DataTablesGetSkillsRecord(skill);
  i32 x = 0, y = 0;
  if (!d || !row || !SlotAt(skill, d, &x, &y)) return;
  const bool over = InSlot(GetMouseX(), GetMouseY(), x, y);
  const i32 base = OwnBaseLevel(unit, skill);
  const i32 bonus = SkillsGetUnitBonusLevels(unit, skill);
  // The order of these three tests sets the priority, as a later one overwrites an earlier one:
  // the hover colour gives way to the colour for a skill without the in-game flag, and a skill
  // held through bonus levels alone beats both unless its slot is locked.
  if (over) colour = 3;
  if (!SkillsRowHasFlag(row, SKILL_FLAG_INGAME)) colour = 1;
  if (base == 0 && bonus != 0 && state != kLocked) colour = 3;
  gSlotColour[index] = colour;
  CelContext context{};
  context.hCel = SkillIconGetCel(nullptr);
  // The pressed picture is the frame right after the normal one.
  context.nFrame = d->nIconCel + (state == kPressed ? 1 : 0);
  if (context.hCel && VqCMPCelContextIsValid(&context)) DrawImageRecolored(&context, x, y, VqGfxLightOfLevel(255), kBlend, colour);
  if (over) {
    if (state != kLocked) SkillDescShowTreeHover(unit, skill, shown, 0, x, y);
    else SkillDescShowLockedTreeHover(unit, skill, shown, 0, x, y);
  }
  // A skill with no points and no level shows no number. With base 0 but a shown level of 2 the
  // number is still drawn.
  if (base == 0 && shown == 0) return;
  const std::u16string text = Number(shown).substr(0, 9);
  const FontId before = VqWinSetFont(shown > 9 ? 4 : 1);
  // Levels above 9 use another font and start 4 pixels further left, at x + 44 instead of x + 48.
  // The colour tells the sign of the bonus: 3 for a gain, 1 for a loss, 0 for none.
  VqWinDrawText(text.c_str(), x + 48 - (shown > 9 ? 4 : 0), y + 12, bonus >= 1 ? 3 : bonus < 0 ? 1 : 0, 0);
  VqWinSetFont(before);
}

// The popup's box is see-through: text drawn under it would show through.
bool UnderHover(i32 x1, i32 y1, i32 x2, i32 y2) {
  i32 l, t, r, b;
  // The box is read only once the call reports that there is one. Rectangles that merely touch
  // don't overlap.
  return VqWinGetHoverTextBox(&l, &t, &r, &b) && x1 < r && x2 > l && y1 < b && y2 > t;
}

void DrawLabel(i32 x1, i32 y, i32 x2, const char16_t* text) {
  // The text stands on y and grows upwards, so its top is y less its height.
  if (!text || UnderHover(x1, y - VqWinGetTextBlockHeight(text), x2, y)) return;
  DrawTextCentered(x1, y, x2, text, 0);
}

void DrawTabHints(const Geometry& g) {
  VqWinSetFont(1);
  const i32 mx = GetMouseX(), my = GetMouseY();
  if (mx < g.r - 89 || mx > g.r + 1) return;
  struct Tab {
    i32 page, top, bottom;
    // The tabs run from page 3 at the top to page 1 at the bottom, each 108 pixels high.
    // Neighbours share a border row, where the first entry that passes the test wins.
    u16 hint;
  } tabs[] = {{3, g.h + g.y - 372, g.h + g.y - 264, 4224},
              {2, g.h + g.y - 264, g.h + g.y - 156, 4225},
              {1, g.h + g.y - 156, g.h + g.y - 48, 4226}};
  for (const Tab& t : tabs) {
    // The open page's own tab gets no hint.
    if (t.page == gPage || my < t.top || my > t.bottom) continue;
    if (UnderHover(g.r - 89, t.top + 5, g.r + 1, t.top + 25)) return;
    GfxDrawRectangle(g.r - 89, t.top + 5, 90, 20, SkillTreeUpdateBlackColour(), 6);
    DrawTextCentered(g.r - 89, t.top + 20, g.r, StringTableGetString(t.hint), 0);
    return;
  }
}

void Handled(void* message) { CtrlPanelConsume(message); }

}  // namespace

i32 SkillTreeGetRowY(i32 row) {
  static const i32 kRow[] = {418, 350, 282, 214, 145, 77};
  // Rows count from 1. On a screen 480 high with no y offset, row 1 gives 62 and row 6 gives 403.
  if (row < 1 || row > 6) return 0;
  const Geometry g = Geo();
  return g.h + g.y - kRow[row - 1];
}

i32 SkillTreeGetColumnX(i32 column) {
  static const i32 kColumn[] = {305, 236, 167};
  // Columns count from 1, left to right: with r = 640 they start at 335, 404 and 473.
  if (column < 1 || column > 3) return 0;
  return Geo().r - kColumn[column - 1];
}

i32 SkillTreeGetPage() { return gPage; }
void SkillTreeSetPage(i32 page) {
  // Other values are ignored and the current page stays.
  if (page >= 1 && page <= 3) gPage = page;
}

void SkillTreeLoad() {
  const i32 cls = ClassOf(GetPlayerUnit());
  if (cls < 0) return;
  if (!gBackgrounds[cls].name) ERROR_HALT(__LINE__);
  // An image that is already loaded is kept, so repeated calls don't load it twice.
  if (!gBackgrounds[cls].image) gBackgrounds[cls].image = LoadUIImage(gBackgrounds[cls].name);
  gDrawn = false;
}

void SkillTreeFree() {
  for (Background& b : gBackgrounds) {
    if (b.image) FreeArchiveFile(b.image);
    b.image = nullptr;
  }
}

u8 SkillTreeUpdateBlackColour() { return gBlack = VqWinGetNearestPaletteIndex(0, 0, 0); }

// While the unit has this state the point counter changes colour and a release sends no spend
// message. Slots can still be pressed.
u32 SkillTreeIsLocked() {
  Unit* unit = GetControlUnit();
  return unit && UnitHasState(unit, kStateNoSpending) ? 1 : 0;
}

void SkillTreeDraw() {
  Unit* unit = GetControlUnit();
  const i32 cls = ClassOf(unit);
  if (cls < 0) return;
  const Geometry g = Geo();
  const FontId before = VqWinSetFont(1);
  gDrawn = true;
  CelFile* back = gBackgrounds[cls].image;
  const i32 xs[] = {g.r - 320, g.r - 64, g.r - 320, g.r - 64};
  const i32 ys[] = {g.h + g.y - 224, g.h + g.y - 224, g.h + g.y - 48, g.h + g.y - 48};
  for (u32 i = 0; i < 4; ++i) Draw(back, i, xs[i], ys[i]);
  // Frames 0 to 3 are the common background; each page lays its own four over the same corners, so
  // page 1 uses 4 to 7 and page 3 uses 12 to 15.
  for (u32 i = 0; i < 4; ++i) Draw(back, 4 * static_cast<u32>(gPage) + i, xs[i], ys[i]);

  const i32 points = StatsGetUnitBaseStat(unit, kStatSkillPoints, 0);
  const i32 count = SkillCount(cls);
  // The number of unspent points changes what kNormal means. With none, a slot is normal when the
  // skill has a level, and a click picks it; with some, it is normal when a point can be spent on
  // it now.
  if (points < 1) {
    for (i32 i = 0; i < count; ++i) {
      const i32 skill = SkillsGetClassSkillByIndex(cls, i);
      const SkillDescRecord* d = DescOf(skill);
      if (!d || d->nSkillPage != gPage) continue;
      gSlotState[i] = kLocked;
      gSlotColour[i] = 5;
      Skill* own = SkillsGetSkillByIdAndOwner(unit, skill, -1);
      const i32 level = own ? SkillsGetLevel(unit, own, 1) : 0;
      if (level > 0) {
        gSlotState[i] = kNormal;
        gSlotColour[i] = 0;
      }
      DrawSkill(unit, skill, static_cast<u32>(i), level, gSlotState[i], gSlotColour[i]);
    }
  } else {
    for (i32 i = 0; i < count; ++i) {
      const i32 skill = SkillsGetClassSkillByIndex(cls, i);
      const SkillDescRecord* d = DescOf(skill);
      const SkillsRecord* row = DataTablesGetSkillsRecord(skill);
      if (!d || !row || d->nSkillPage != gPage) continue;
      bool open = false;
      if (SkillsCanLearn(unit, skill)) {
        const bool raisable =
            OwnBaseLevel(unit, skill) < SkillsGetMaxLevel(skill) && SkillsMeetsStatRequirements(unit, skill);
        // With 2 points left, a skill that costs 3 stays locked even if every other requirement is
        // met.
        open = raisable && points >= Cost(unit, row, skill);
      }
      if (open) {
        // A pressed slot must survive the redraws between button down and button up, or the
        // release would find no pressed slot and spend nothing. If the skill stops being open
        // meanwhile, the branch below locks it and so drops the press.
        if (gSlotState[i] != kPressed) {
          gSlotState[i] = kNormal;
          gSlotColour[i] = 0;
        }
      } else {
        gSlotState[i] = kLocked;
        gSlotColour[i] = 5;
      }
      DrawSkill(unit, skill, static_cast<u32>(i), ShownLevel(unit, skill), gSlotState[i], gSlotColour[i]);
    }
  }

  // After the skills, so a skill's popup is known and the texts under it left out.
  if (points < 1) {
    DrawLabel(g.r - 65, g.h + g.y - 400, g.r - 25, u"0");
  } else {
    const std::u16string left = Number(points);
    const i32 y = g.h + g.y - 400;
    if (!UnderHover(g.r - 52, y - VqWinGetTextBlockHeight(left.c_str()), g.r - 52 + VqWinGetTextWidth(left.c_str()), y))
      VqWinDrawText(left.c_str(), g.r - 52, y, SkillTreeIsLocked() ? 1 : 0, 0);
  }
  const i32 top = g.h + g.y - 480;
  for (const TabLabel& l : {TabLabel{4227, 25}, TabLabel{4228, 37}, TabLabel{4229, 49}})
    DrawLabel(g.r - 90, top + l.v, g.r, StringTableGetString(l.id));
  for (const TabLabel& l : kTabLabels[cls]) DrawLabel(g.r - 90, top + l.v, g.r, StringTableGetString(l.id));

  // Must follow the drawn page, since InClose, called just below and by the mouse handlers,
  // depends on it.
  gCloseVariant = kCloseOffset[cls][gPage - 1] == -149 ? 1 : kCloseOffset[cls][gPage - 1] == -220 ? 2 : 3;
  const i32 closeX = g.r + kCloseOffset[cls][gPage - 1];
  Draw(UIGetBuySellButtonCel(), gClosePressed ? 11 : 10, closeX, g.h + g.y - 63);
  if (InClose(g, GetMouseX(), GetMouseY()))
    VqWinSetHoverText(StringTableGetString(4144), closeX + 15, g.h + g.y - 98, 0, 0);
  DrawTabHints(g);
  VqWinSetFont(before);
}

void SkillTreeOnLeftButtonDown(void* message) {
  Unit* unit = GetControlUnit();
  i32 mx = 0, my = 0;
  CtrlPanelMessagePoint(message, &mx, &my);
  const Geometry g = Geo();
  // These clicks return without being consumed: those over the belt, those in the bottom 48 rows,
  // and those that come when there is no control unit.
  if (BeltIsPointOver(message) || !unit || my > g.h - 48) return;
  if (!gDrawn) {
    ClientClearMouseHeld();
    Handled(message);
    return;
  }
  const i32 cls = ClassOf(unit);
  const i32 count = SkillCount(cls);
  const i32 points = StatsGetUnitBaseStat(unit, kStatSkillPoints, 0);
  bool handled = false;
  // With no points to spend, picking a skill happens at once on the press. Spending a point takes
  // a press and a release on the same slot.
  if (mx > g.r - 320 && mx < g.r - 88 && points < 1) {
    for (i32 i = 0; i < count; ++i) {
      const i32 skill = SkillsGetClassSkillByIndex(cls, i);
      const SkillDescRecord* d = DescOf(skill);
      const SkillsRecord* row = DataTablesGetSkillsRecord(skill);
      i32 x = 0, y = 0;
      if (!d || !row || d->nSkillPage != gPage || !SlotAt(skill, d, &x, &y) || !InSlot(mx, my, x, y)) continue;
      // Passive skills can't be picked, nor can slots that the last draw left locked.
      if (gSlotState[i] != kNormal || SkillsRowHasFlag(row, kFlagPassive)) continue;
      SendCmdDD(kMsgChooseSkill, static_cast<u32>(skill), 0xFFFFFFFFu);
      SetUIState(UIStateSkillTree, 1, 0);
    }
    handled = true;
  }
  if (mx >= g.r - 88) {
    i32 page = gPage;
    if (mx <= g.r) {
      // The strict comparisons leave narrow gaps between the tabs. A click there keeps the page
      // and plays no sound, but is still consumed.
      if (my > g.h + g.y - 372 && my < g.h + g.y - 265) page = 3;
      else if (my > g.h + g.y - 264 && my < g.h + g.y - 157) page = 2;
      else if (my > g.h + g.y - 156 && my < g.h - 49) page = 1;
    }
    if (page != gPage) {
      gPage = page;
      SoundPlayAtUnit(kSoundTab, nullptr, 0, 0, 0);
    }
    handled = true;
  }
  if (InClose(g, mx, my)) {
    SoundPlayAtUnit(kSoundClose, nullptr, 0, 0, 0);
    // This only arms the button; SkillTreeOnLeftButtonUp closes the panel if the release is on it
    // too.
    gClosePressed = true;
  }
  // Left of the panel the click is the game's; the tab column stays the
  // panel's (its clicks never walk the player behind it).
  if (mx <= g.r - 320 || mx >= g.r - 88) {
    if (handled) Handled(message);
    return;
  }
  if (points >= 1) {
    for (i32 i = 0; i < count; ++i) {
      const i32 skill = SkillsGetClassSkillByIndex(cls, i);
      const SkillDescRecord* d = DescOf(skill);
      i32 x = 0, y = 0;
      if (!d || d->nSkillPage != gPage || !SlotAt(skill, d, &x, &y) || !InSlot(mx, my, x, y)) continue;
      // The state from the last draw already covers level limit, requirements and cost, so they
      // aren't worked out again here.
      if (gSlotState[i] != kNormal) continue;
      gSlotState[i] = kPressed;
      gSlotColour[i] = 3;
      CursorOnButtonDown(message);
      SoundPlayAtUnit(kSoundPress, nullptr, 0, 0, 0);
      // At most one slot is pressed by a click.
      break;
    }
  }
  Handled(message);
}

void SkillTreeOnLeftButtonUp(void* message) {
  Unit* unit = GetControlUnit();
  if (!unit) return;
  CursorOnButtonUp(message);
  if (BeltIsPointOver(message)) return;
  if (!gDrawn) {
    ClientClearMouseHeld();
    Handled(message);
    return;
  }
  i32 mx = 0, my = 0;
  CtrlPanelMessagePoint(message, &mx, &my);
  const Geometry g = Geo();
  if (gClosePressed) {
    // Disarmed before the position is tested, so letting go elsewhere cancels the close. The
    // return keeps this release from reaching the slots.
    gClosePressed = false;
    if (InClose(g, mx, my)) SetUIState(UIStateSkillTree, 2, 0);
    Handled(message);
    return;
  }
  if (mx <= g.w / 2) return;
  const i32 cls = ClassOf(unit);
  const i32 count = SkillCount(cls);
  const i32 points = StatsGetUnitBaseStat(unit, kStatSkillPoints, 0);
  if (points < 1 || count == 0) {
    ClientClearMouseHeld();
    Handled(message);
    return;
  }
  // Stays -1 unless the release falls on the very slot that was pressed, on the page now open.
  i32 target = -1;
  for (i32 i = 0; i < count; ++i) {
    const i32 skill = SkillsGetClassSkillByIndex(cls, i);
    const SkillDescRecord* d = DescOf(skill);
    i32 x = 0, y = 0;
    if (d && d->nSkillPage == gPage && gSlotState[i] == kPressed && SlotAt(skill, d, &x, &y) &&
        InSlot(mx, my, x, y)) {
      target = i;
      break;
    }
    // A press let go anywhere else spends nothing and ends.
    if (gSlotState[i] != kLocked) {
      gSlotState[i] = kNormal;
      gSlotColour[i] = 0;
    }
  }
  if (target < 0) {
    ClientClearMouseHeld();
    Handled(message);
    return;
  }
  const i32 skill = SkillsGetClassSkillByIndex(cls, target);
  const SkillsRecord* row = DataTablesGetSkillsRecord(skill);
  // The points are read anew at the release. A missing row or a cost of -1 needs no calculation,
  // because at least one point is known to be left by now.
  const bool affordable = !row || row->nSkpoints == -1 || Cost(unit, row, skill) <= points;
  if (affordable && OwnBaseLevel(unit, skill) <= SkillsGetMaxLevel(skill) && !SkillTreeIsLocked())
    SendCmdW(kMsgSpendPoint, static_cast<u16>(skill));
  // The slot returns to normal whether or not a message went out. No point is deducted here: the
  // next draw reads the stat again and locks the slot if it is no longer open.
  gSlotState[target] = kNormal;
  gSlotColour[target] = 0;
  Handled(message);
}

void SkillTreeOnClose() {
  const i32 count = SkillCount(ClassOf(GetControlUnit()));
  // Slot states outlive the panel, so a press left standing would still show when it opens again.
  // The colour needs no reset, as SkillTreeDraw sets it for slots that aren't pressed.
  for (i32 i = 0; i < count; ++i)
    if (gSlotState[i] == kPressed) gSlotState[i] = kNormal;
  gClosePressed = false;
}
