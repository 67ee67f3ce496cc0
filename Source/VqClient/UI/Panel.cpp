// The control panel: its pictures, the orbs and their smoothing, the bars,
// the buttons, the item warnings and UI state 0's click handlers.
#include "VqClient/UI/Panel.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Unicode.h"
#include "Tessel/KMsg.h"
#include "Tessel/KReg.h"
#include "VqClient/CORE/ClientArchive.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/CORE/ClientMouse.h"
#include "VqClient/ENGINE/GfxUnit.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/Roster.h"
#include "VqClient/Sound/ClientSound.h"
#include "VqClient/UI/CmdTbl.h"
#include "VqClient/UI/PanelStandIns.h"
#include "VqClient/UI/UIShared.h"
#include "VqClient/UI/UIStandIn.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UI/invclick.h"
#include "VqClient/UI/ViewOrigin.h"
#include "VqClient/UI/spellsel.h"
#include "VqClient/UI/trade.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/DATATBLS/CharStats.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/Units.h"
#include "VqWin/Src/VqWinFont.h"
#include "VqWin/Src/VqWinImage.h"
#include "VqWin/Src/VqWinPalette.h"
#include "media/VqCMPCel.h"
#include "media/VqGfx.h"

namespace {

// Loads, draws and frees the control panel and turns left mouse presses and releases on it into
// actions. CtrlPanelLoad fills one shared table of pictures, CtrlPanelDraw layers borders, strips,
// orbs, bars, buttons and belt from it, and CtrlPanelFree empties it. Orbs, stamina bar and orb
// texts take their values from CtrlPanelGetSmoothedStat, which keeps a small record per stat
// between calls. A press sets flags that draw the held button and that the release needs before it
// acts on a button or the belt. Everything is placed from the current screen size, apart from the
// border pieces, which have fixed positions.
constexpr const char* kProductKey = "Vharune II";
constexpr u32 kBlend = 5;
constexpr u32 kButtonSound = 4;
constexpr u32 kPlayerDeadMode = 17;
// Height in rows of a full orb. A fill is value * 80 / maximum, so half life gives 40 rows counted
// from the bottom.
constexpr i32 kOrbRows = 80;

// A null picture is skipped by the draw helpers. The strips and borders are loaded by the first
// draw that needs them, the rest by CtrlPanelLoad. CtrlPanelFree names every field by hand, so a
// new picture has to be added there too.
struct Images {
  CelFile* button = nullptr;
  CelFile* inventory = nullptr;
  CelFile* arrow = nullptr;
  CelFile* warnings = nullptr;
  CelFile* durability = nullptr;
  CelFile* socket = nullptr;
  CelFile* popBelt = nullptr;
  CelFile* orbs = nullptr;
  CelFile* orbCap = nullptr;
  CelFile* menu = nullptr;
  CelFile* menuPanel = nullptr;
  CelFile* skillPoints = nullptr;
  CelFile* run = nullptr;
  CelFile* hostile = nullptr;
  CelFile* strips640 = nullptr;
  CelFile* strips800 = nullptr;
  CelFile* borders = nullptr;
};
Images gImages;

// One glide from start to target. targetFrame is the game frame of the last change, and its
// distance from startFrame gives the length of the glide. The entries are 0 life, 1 mana and 2
// stamina.
struct OrbSmoothing {
  i32 target = 0;
  u32 targetFrame = 0;
  i32 start = 0;
  u32 startFrame = 0;
};
OrbSmoothing gOrbs[3];

u32 gShowLifeText = 0, gShowManaText = 0;
// Set by the button press and cleared by the next accepted release or by CtrlPanelFree. The first
// lets the release act; the other two choose the pressed picture while the mouse stays over the
// button.
u32 gPressedInPanel = 0, gMenuPressed = 0, gRunPressed = 0;
// Places taken in the row of warning icons. CtrlPanelDrawQuantityWarnings clears them at its start
// and DrawWarningIcon takes them one by one.
u8 gWarningSlots[6] = {};
// Palette indexes of red, gold and blue. A zero in the first entry means not looked up yet, which
// DrawStaminaBar tests.
u8 gStaminaColors[3] = {};
u8 gBeltColors[4] = {};

// Takes the address so that the table entry becomes null. The load on first use in DrawStrips and
// DrawBorder depends on that, and a second call does nothing.
void Free(CelFile** cel) {
  if (*cel) FreeArchiveFile(*cel);
  *cel = nullptr;
}

// The sizes are preset so that they hold usable numbers even if the call below writes nothing.
void Screen(i32* w, i32* h) {
  *w = 640;
  *h = 480;
  ClientGetScreenSize(w, h);
}

bool Wide() { return VqGfxGetResolution() == 2; }
bool Open(u32 state) { return GetUIStateUnchecked(state) != 0; }

void Draw(CelFile* cel, u32 frame, i32 x, i32 y, u32 blend) {
  if (cel) VqWinDrawCelFrame(cel, frame, x, y, blend);
}

// Rows [first, first + count) of a frame, counted from its bottom.
void DrawRows(CelFile* cel, u32 frame, i32 x, i32 y, i32 first, i32 count, u32 blend) {
  // An empty orb comes here with a count of 0 and draws nothing.
  if (!cel || count <= 0) return;
  CelContext context{};
  context.hCel = cel;
  context.nFrame = frame;
  if (!VqCMPCelContextIsValid(&context)) return;
  DrawImageRows(&context, x, y, first, count, blend);
}

// All four edges belong to the box, so a box from 30 to 110 is 81 pixels wide.
bool Within(i32 x, i32 y, i32 left, i32 right, i32 top, i32 bottom) {
  return x >= left && x <= right && y >= top && y <= bottom;
}

bool MouseWithin(i32 left, i32 right, i32 top, i32 bottom) {
  return Within(GetMouseX(), GetMouseY(), left, right, top, bottom);
}

bool LivingPlayer(Unit* unit) { return unit && unit->eType == UNIT_PLAYER && unit->dwMode != kPlayerDeadMode; }

// Takes the channel number of gOrbs, not a stat id. Any channel other than 0 and 1 gives stamina,
// so the caller must have ruled out unknown stats.
i32 MaxOf(Unit* unit, u32 channel) {
  switch (channel) {
    case 0: return StatsGetUnitMaxHitPoints(unit);
    case 1: return StatsGetUnitMaxMana(unit);
    default: return StatsGetUnitMaxStamina(unit);
  }
}

void Format(char16_t (&out)[100], u32 id, i32 a, i32 b) {
  out[0] = 0;
  Unicode::sprintfChecked(100, out, StringTableGetString(id), "dd", a, b);
}

// The caller gives the upper edge. One that has already tested the row passes y itself, which
// makes that edge always match; the others pass h - 48.
bool LeftSkillBox(i32 x, i32 y, i32 h, i32 top) { return Within(x, y, 117, 165, top, h); }
bool RightSkillBox(i32 x, i32 y, i32 w, i32 h, i32 top) { return Within(x, y, w - 165, w - 117, top, h); }
bool RunButton(i32 x, i32 y, i32 w, i32 h) { return Within(x, y, w / 2 - 145, w / 2 - 128, h - 28, h - 8); }
bool MenuButton(i32 x, i32 y, i32 w, i32 h) { return Within(x, y, w / 2 - 8, w / 2 + 5, h - 39, h - 13); }
bool BeltRow(i32 x, i32 y, i32 w, i32 h) { return Within(x, y, w / 2 + 23, w / 2 + 145, h - 39, h - 10); }

void ToggleMiniPanel() { SetUIState(UIStateMiniPanel, Open(UIStateMiniPanel) ? 1 : 2, 0); }

// BeltOnClick ignores clicks in cursor state 6, so the release handler calls this before it.
void CancelCursorAction() {
  if (CursorGetState() == 6) CancelUseCursor();
}

void SaveFlag(const char* name, u32 value) { KRegSaveValue(kProductKey, name, 0, value); }
// A missing value gives 0 and any stored non-zero value gives 1. The press handler flips the flag
// with ^= 1, which works as a switch only for exactly 0 and 1.
u32 LoadFlag(const char* name) {
  u32 value = 0;
  return KRegLoadValue(kProductKey, name, 0, &value) && value ? 1 : 0;
}

// ---- drawing ----

void DrawLifeOrb(Unit* unit, i32 h) {
  // Without a maximum neither fill nor cap is drawn, which also keeps the divisions below from
  // dividing by zero.
  const i32 m = StatsGetUnitMaxHitPoints(unit);
  if (m <= 0) return;
  const i32 s = CtrlPanelGetSmoothedStat(STATS_HITPOINTS);
  // The product is taken in 64 bits because values are in 256ths: 30,000,000 * 80 would no longer
  // fit in 32. For 12800 of 25600 the result is 40 rows.
  i32 f = static_cast<i32>(static_cast<i64>(s) * kOrbRows / m);
  // A single row is raised to two for a living player, so very low life is easier to see.
  if (f == 1 && LivingPlayer(unit)) f = 2;
  const i32 x = VqGfxGetVideoMode() == 6 ? 28 : 29;
  // In state 100 a second band continues above the fill. Stat 74 is read as a percentage of the
  // orb: 60 gives row 48, so with a fill of 20 rows the band covers the 28 rows from 20 up.
  // Nothing is added when the fill already reaches that high.
  if (UnitHasState(unit, 100)) {
    i32 band = StatsGetUnitStat(unit, 74, 0) * kOrbRows / 100;
    if (band > kOrbRows) band = kOrbRows;
    if (band > f) DrawRows(gImages.orbs, 0, x, h - 13, f, band - f, 0);
  }
  DrawRows(gImages.orbs, UnitHasState(unit, 2) ? 2 : 0, 29, h - 13, 0, f, kBlend);
  Draw(gImages.orbCap, 0, 28, h - 5, kBlend);
}

// Works like the life orb, mirrored to the right edge, with picture 1, state 106 and stat 26 for
// the band, and no minimum fill.
void DrawManaOrb(Unit* unit, i32 w, i32 h) {
  const i32 m = StatsGetUnitMaxMana(unit);
  if (m <= 0) return;
  i32 s = CtrlPanelGetSmoothedStat(8);
  if (s > m) s = m;
  const i32 f = static_cast<i32>(static_cast<i64>(s) * kOrbRows / m);
  const i32 x = VqGfxGetVideoMode() == 6 ? w - 112 : w - 111;
  if (UnitHasState(unit, 106)) {
    i32 band = StatsGetUnitStat(unit, 26, 0) * kOrbRows / 100;
    if (band > kOrbRows) band = kOrbRows;
    if (band > f) DrawRows(gImages.orbs, 1, x, h - 13, f, band - f, 0);
  }
  DrawRows(gImages.orbs, 1, w - 111, h - 13, 0, f, kBlend);
  Draw(gImages.orbCap, 1, w - 110, h - 9, kBlend);
}

void DrawStaminaBar(Unit* unit, i32 w, i32 h) {
  // The colours are looked up on the first draw and then kept.
  if (gStaminaColors[0] == 0) CtrlPanelInitStaminaColors();
  const i32 s = CtrlPanelGetSmoothedStat(10);
  const i32 m = StatsGetUnitMaxStamina(unit);
  u8 colour = gStaminaColors[1];
  i32 denominator = m;
  // With state flag 24 the value serves as its own maximum, so any positive stamina fills the
  // whole bar in blue.
  if (s > m + 5 || StatsUnitHasStateFlag(unit, 24)) {
    colour = gStaminaColors[2];
    denominator = s;
  }
  i32 width = 0;
  // Covers a maximum of zero as well as a value of zero under the state flag, where the division
  // below would fail. The bar then has width 0.
  if (denominator <= 0) {
    colour = gStaminaColors[0];
  } else {
    // The bar is 102 pixels wide and turns red below 25, about a quarter. 5120 of 25600 gives 20
    // and is red; 7680 gives 30 and keeps its colour.
    width = static_cast<i32>(static_cast<i64>(s) * 102 / denominator);
    if (width < 25) colour = gStaminaColors[0];
  }
  GfxDrawRectangle(w / 2 - 127, h - 27, width, 18, colour, 2);
  if (MouseWithin(w / 2 - 127, w / 2 - 25, h - 27, h - 9)) {
    // Stats are in 256ths, the text shows whole points.
    i32 c = s / 256;
    const i32 x = m / 256;
    u32 textColour = 0;
    // In state 136 the text shows the maximum on both sides, in text colour 3.
    if (c > x || UnitHasState(unit, 136)) {
      c = x;
      textColour = 3;
    }
    char16_t text[100];
    Format(text, 4164, c, x);
    VqWinSetHoverText(text, w / 2 - 76, h - 52, textColour, 1);
  }
}

void DrawExperienceBar(Unit* unit, i32 w, i32 h) {
  const i32 k = unit ? unit->dwClassId : -1;
  const i32 level = StatsGetUnitStat(unit, 12, 0);
  const u32 x = static_cast<u32>(StatsGetUnitStat(unit, 13, 0));
  const u32 next = DataTablesGetExperienceForLevel(k, StatsGetUnitBaseStat(unit, 12, 0));
  const u32 prev = DataTablesGetExperienceForLevel(k, level - 1);
  u32 span = next - prev;
  // Both values are unsigned, so experience below the level's start must become 0 here rather than
  // wrap to a huge number.
  u32 progress = x > prev ? x - prev : 0;
  // The text is set before the early returns below, so it still appears when there is no bar to
  // draw.
  if (MouseWithin(w / 2 - 146, w / 2 - 23, h - 43, h - 34)) {
    char16_t text[100] = {};
    Unicode::sprintfChecked(100, text, StringTableGetString(4163), "uu", x, next);
    VqWinSetHoverText(text, w / 2 - 146, h - 51, 0, 1);
  }
  if (span == 0) return;
  // Keeps progress * 119 within 32 bits. 36092162 * 119 is 4294967278, just under 2^32, and one
  // more would overflow. Shifting both numbers by 7 keeps their ratio, but can bring a small span
  // to 0, hence the second test.
  if (progress >= 36092162u) {
    progress >>= 7;
    span >>= 7;
    if (span == 0) return;
  }
  // The bar is 119 pixels long: 500 of 1000 gives 59. A result beyond 119 draws no bar instead of
  // one that runs past its frame.
  u32 width = progress * 119 / span;
  if (width > 119) width = 0;
  // At the highest level the bar stays empty. The two lines below lie on neighbouring rows and
  // form a bar two pixels high.
  if (static_cast<u32>(level) < DataTablesGetMaxLevel(k) && width > 0) {
    const i32 x0 = w / 2 - 144;
    DrawLine(x0, h - 38, x0 + static_cast<i32>(width), h - 38, 255, 255);
    DrawLine(x0, h - 37, x0 + static_cast<i32>(width), h - 37, 255, 255);
  }
}

void DrawRunButton(i32 w, i32 h) {
  const bool over = MouseWithin(w / 2 - 145, w / 2 - 128, h - 28, h - 8);
  // Frames come in pairs: 0 and 1 for walking, 2 and 3 for running, the odd one while the button
  // is held with the mouse over it. Dragging off the button shows it released.
  const u32 frame = (ClientGetAlwaysRun() ? 2 : 0) + (gRunPressed && over ? 1 : 0);
  Draw(gImages.run, frame, w / 2 - 145, h - 10, kBlend);
  if (!over) return;
  std::u16string text;
  if (const char16_t* s = StringTableGetString(4179)) text = s;
  // Each bound key adds its own piece to the text, binding 1 before binding 0; a key of -1 is
  // unbound and is skipped.
  for (u32 slot : {1u, 0u}) {
    if (KeyBindingGetKey(CmdToggleRun, slot) == -1) continue;
    char16_t name[30] = {}, piece[30] = {};
    // At most 29 characters are copied into the zeroed buffer of 30, so the name keeps its
    // terminator.
    if (const char16_t* n = KeyBindingGetKeyName(CmdToggleRun, slot)) std::u16string(n).substr(0, 29).copy(name, 29);
    Unicode::sprintfChecked(30, piece, StringTableGetString(4178), "s", name);
    text += piece;
  }
  VqWinSetHoverText(text.c_str(), w / 2 - 145, h - 23, 0, 1);
}

void DrawMenuButton(i32 w, i32 h) {
  const bool over = MouseWithin(w / 2 - 8, w / 2 + 5, h - 39, h - 13);
  // Same pairing as the run button, with the open mini panel choosing the second pair.
  const u32 frame = (Open(UIStateMiniPanel) ? 2 : 0) + (gMenuPressed && over ? 1 : 0);
  Draw(gImages.menu, frame, w / 2 - 8, h - 16, kBlend);
}

void DrawMenuHoverText(i32 w, i32 h) {
  if (!MouseWithin(w / 2 - 8, w / 2 + 5, h - 39, h - 13)) return;
  VqWinSetHoverText(StringTableGetString(Open(UIStateMiniPanel) ? 4168 : 4167), w / 2 - 1, h - 39, 0, 1);
}

void DrawSkillButton(Unit* unit, Skill* skill, i32 x, i32 y, u32 isLeft) {
  if (!unit || !skill) return;
  const SkillsRecord* row = SkillsGetSkillsTxt(skill);
  if (!row) return;
  CelFile* icon = SkillIconGetCel(row);
  const u32 state = SkillIconGetColour(unit, skill);
  i32 owner = -1, skillId = 0, level = 0, charges = 0;
  i32 quantity = 0;
  // For a skill that comes from an item this call supplies owner, level and charges, and quantity
  // stays 0. Otherwise the owner is put back to -1, and the level and quantity come from the
  // unit's own skill.
  if (!SkillsGetItemSkillInfo(skill, &owner, &skillId, &level, &charges)) {
    owner = -1;
    level = SkillsGetLevel(unit, skill, 1);
    quantity = SkillsGetQuantity(skill);
  }
  SkillIconDrawForPanel(icon, row, owner, charges, state, x, y, isLeft);
  // A quantity takes the place of the tooltip with level and charges, so an item's skill gets the
  // latter.
  if (quantity != 0) SkillShowQuantityTooltip(row, state, quantity, x, y);
  else SkillIconShowTooltip(row, state, level, charges, x, y);
}

void DrawSkillButtons(Unit* unit, i32 w, i32 h) {
  if (!unit) return;
  // A skill without a level falls back to the basic skill.
  Skill* left = UnitGetLeftSkill(unit);
  // Skill 0 is left out because it is the fallback itself; without that test a basic skill below
  // level 1 would be set again on every draw. The skill is read again afterwards, since the old
  // pointer still names the rejected one.
  if (left && SkillsGetSkillId(left) != 0 && SkillsGetLevel(unit, left, 1) < 1) {
    SkillsSetLeftSkill(unit, 0, -1);
    left = UnitGetLeftSkill(unit);
  }
  Skill* right = UnitGetRightSkill(unit);
  if (right && SkillsGetSkillId(right) != 0 && SkillsGetLevel(unit, right, 1) < 1) {
    SkillsSetRightSkill(unit, 0, -1);
    right = UnitGetRightSkill(unit);
  }
  DrawSkillButton(unit, left, 117, h, 1);
  DrawSkillButton(unit, right, w - 165, h, 0);
}

void DrawStrips(i32 w, i32 h) {
  // In video mode 3 the two outer pieces sit one pixel higher than the middle ones.
  const i32 d = VqGfxGetVideoMode() == 3 ? 1 : 0;
  if (Wide()) {
    // Each layout releases the strips of the other, so after a change of resolution the first draw
    // swaps the pictures and just one set stays loaded.
    Free(&gImages.strips640);
    if (!gImages.strips800) gImages.strips800 = LoadUIImage("Panel\\800CtrlPnl7");
    const i32 xs[6] = {0, w / 2 - 235, w / 2 - 107, w / 2 + 21, w / 2 + 149, w - 117};
    for (u32 i = 0; i < 6; ++i) Draw(gImages.strips800, i, xs[i], i == 0 || i == 5 ? h - d : h, kBlend);
    return;
  }
  if (!gImages.strips640) gImages.strips640 = LoadUIImage("Panel\\CtrlPnl7");
  Free(&gImages.strips800);
  // The borders are drawn in the wide layout alone, so they go with it.
  Free(&gImages.borders);
  const i32 xs[5] = {0, w / 2 - 155, w / 2 - 27, w / 2 + 101, w - 117};
  for (u32 i = 0; i < 5; ++i) Draw(gImages.strips640, i, xs[i], i == 0 || i == 4 ? h - d : h, kBlend);
}

// Frames 0 to 4 make the left half of the border and 5 to 9 the right half, so the caller passes 0
// or 5. The positions are absolute and fit an 800 x 600 screen.
void DrawBorder(u32 first) {
  if (!gImages.borders) gImages.borders = LoadUIImage("Panel\\800BorderFrame");
  static constexpr i32 kAt[10][2] = {{0, 253},   {256, 63},  {0, 484},   {0, 553},   {256, 553},
                                     {400, 63},  {544, 253}, {713, 484}, {544, 553}, {400, 553}};
  for (u32 i = first; i < first + 5; ++i) Draw(gImages.borders, i, kAt[i][0], kAt[i][1], kBlend);
}

// Warning icons fill slots leftwards from the right edge.
void DrawWarningIcon(u32 frame) {
  i32 w = 0, h = 0;
  Screen(&w, &h);
  // This is the place of slot 0 and also the fallback: with all six slots taken a further icon is
  // drawn over the first. On a screen 800 wide the slots lie at 745, 705, 665 and so on.
  i32 x = w - 55;
  for (u32 i = 0; i < 6; ++i) {
    if (gWarningSlots[i]) continue;
    gWarningSlots[i] = 1;
    x = w - 55 - 40 * static_cast<i32>(i);
    break;
  }
  // The row moves down when the automap is open, and further when a hostile player is in the
  // roster as well.
  const i32 y = !Open(UIStateAutomap) ? 155 : RosterAnyoneHostileToOwn() ? 228 : 185;
  Draw(gImages.warnings, frame, x, y, kBlend);
}

// Three consecutive frames, the first for the mildest warning. The thresholds fall from left to
// right and must stay in that order, because the strictest is tested first.
struct QuantityRow {
  u32 firstFrame;
  i32 thresholds[3];
};
// Indexed by the item's warning kind minus 1.
constexpr QuantityRow kQuantityRows[5] = {
    {0, {50, 25, 10}}, {3, {15, 10, 5}}, {6, {5, 4, 2}}, {9, {15, 10, 5}}, {12, {5, 4, 2}}};

// The item types table writes -1 for "shoots nothing".
bool Shoots(Unit* shooter, Unit* other) {
  // True when the shooter needs ammunition and the other hand is empty or holds something of
  // another type.
  if (!shooter) return false;
  const i32 type = ITEMSGetShoots(shooter);
  return type > 0 && (!other || !ITEMSIsA(other, type));
}

bool MagicOrBetter(Unit* item) {
  const i32 quality = ITEMSGetQuality(item);
  return quality >= 4 && quality <= 9;
}

}  // namespace

// ---- load, free, colours ----

void CtrlPanelLoad() {
  // The table entries are simply overwritten, so a second load has to follow CtrlPanelFree or the
  // earlier pictures stay allocated.
  gImages.button = LoadUIImage("Panel\\btn");
  const bool six = SysIsExpansionInstalled() && ClientIsExpansionGame();
  // Four languages keep their own inventory background under DATA\LOCAL.
  const int language = StringTableGetLanguage();
  if (language >= 6 && language <= 9) {
    char path[64];
    std::snprintf(path, sizeof(path), "%s\\UI\\%s", "DATA\\LOCAL", six ? "InvChar6" : "InvChar");
    gImages.inventory = LoadArchiveFile(path, 0);
  } else {
    gImages.inventory = LoadUIImage(six ? "Panel\\InvChar6" : "Panel\\InvChar");
  }
  gImages.arrow = LoadUIImage("Panel\\Arrow");
  gImages.warnings = LoadUIImage("Panel\\Invwarn");
  gImages.durability = LoadUIImage("Panel\\DuroIcon");
  gImages.socket = LoadUIImage("Panel\\GemSocket");
  gImages.popBelt = LoadUIImage("Panel\\ctrlpnl_popbelt");
  gImages.orbs = LoadUIImage("Panel\\Hlthmana");
  gImages.orbCap = LoadUIImage("Panel\\overlap");
  gImages.menu = LoadUIImage("Panel\\menubutton");
  gImages.menuPanel = LoadUIImage("Panel\\menupanel");
  gImages.skillPoints = LoadUIImage("Panel\\skillpoints");
  gImages.run = LoadUIImage("Panel\\runbutton");
  gImages.hostile = LoadUIImage("Panel\\hostilepic");
  gShowLifeText = LoadFlag("Show HP Text");
  gShowManaText = LoadFlag("Show MP Text");
  // Clears the values of an earlier game, so the orbs don't glide from them.
  for (OrbSmoothing& orb : gOrbs) orb = OrbSmoothing{};
}

void CtrlPanelFree() {
  for (CelFile** cel :
       {&gImages.button, &gImages.inventory, &gImages.arrow, &gImages.warnings, &gImages.durability, &gImages.socket,
        &gImages.popBelt, &gImages.orbs, &gImages.orbCap, &gImages.menu, &gImages.menuPanel, &gImages.skillPoints,
        &gImages.run, &gImages.hostile, &gImages.strips640, &gImages.strips800, &gImages.borders})
    Free(cel);
  for (OrbSmoothing& orb : gOrbs) orb = OrbSmoothing{};
  // Forgets a press that was still held, so that a later release doesn't act on it.
  gPressedInPanel = gMenuPressed = gRunPressed = 0;
}

// The indexes are the nearest matches in the palette in use at the time of the call, so a new
// palette needs a new call.
void CtrlPanelInitStaminaColors() {
  gStaminaColors[0] = VqWinGetNearestPaletteIndex(255, 0, 0);
  gStaminaColors[1] = VqWinGetNearestPaletteIndex(244, 192, 76);
  gStaminaColors[2] = VqWinGetNearestPaletteIndex(0, 0, 255);
}

void CtrlPanelInitBeltColors() {
  gBeltColors[0] = VqWinGetNearestPaletteIndex(128, 0, 0);
  gBeltColors[1] = VqWinGetNearestPaletteIndex(0, 128, 0);
  gBeltColors[2] = VqWinGetNearestPaletteIndex(0, 0, 128);
  gBeltColors[3] = VqWinGetNearestPaletteIndex(128, 128, 0);
}

u8 CtrlPanelGetBeltColor(u32 index) { return index < 4 ? gBeltColors[index] : 0; }

CelFile* CtrlPanelGetInventoryBackground() { return gImages.inventory; }
CelFile* CtrlPanelGetGemSocket() { return gImages.socket; }
CelFile* CtrlPanelGetSkillPoints() { return gImages.skillPoints; }
CelFile* CtrlPanelGetPopBelt() { return gImages.popBelt; }

// ---- the smoothed orb values ----

i32 CtrlPanelGetSmoothedStat(i32 stat) {
  // Maps the stat to its channel. Each call also updates the channel's record, but a second call
  // in the same game frame with an unchanged value finds nothing to update, so the orb and its
  // text agree.
  const u32 channel = stat == 6 ? 0 : stat == 8 ? 1 : stat == 10 ? 2 : 3;
  if (channel > 2) return 0;
  Unit* unit = GetControlUnit();
  const i32 m = MaxOf(unit, channel);
  if (m == 0) return 0;
  const i32 v = StatsGetUnitStat(unit, stat, 0);
  const u32 frame = ClientGetGameFrame();
  OrbSmoothing& orb = gOrbs[channel];
  // At the start of a game the current value is taken over without a glide.
  if (frame <= 1) orb.start = orb.target = v;
  // A loss of life shows at once.
  if (channel == 0 && v < orb.target) {
    orb.start = orb.target = v;
    orb.startFrame = orb.targetFrame = frame;
  }
  if (v != orb.target) {
    // orb.target is still the previous value here. A change smaller than an eighth of the maximum
    // glides from it, except on reaching the maximum, which shows at once. A larger change sets
    // start to the new value and so jumps.
    if (std::abs(static_cast<i64>(orb.target) - v) < m / 8) {
      orb.startFrame = orb.targetFrame;
      orb.start = v == m ? v : orb.target;
    } else {
      orb.start = v;
      orb.startFrame = frame;
    }
    orb.target = v;
    orb.targetFrame = frame;
  }
  const i64 elapsed = static_cast<i64>(frame) - orb.targetFrame;
  // The glide lasts as long as the gap between the last two changes, held between 7 and 15 frames.
  // Regular small gains therefore run into each other instead of moving in steps.
  i64 duration = static_cast<i64>(orb.targetFrame) - orb.startFrame;
  duration = duration < 7 ? 7 : duration > 15 ? 15 : duration;
  i64 shown = v;
  // The + 1 makes the first frame move already. From 1000 to 1080 over 8 frames the first shows
  // 1010 and the eighth 1080. A value of 0 is shown at once.
  if (v > 0 && elapsed < duration && orb.target != orb.start)
    shown = orb.start + static_cast<i64>(static_cast<double>(elapsed + 1) / static_cast<double>(duration) *
                                         static_cast<double>(orb.target - orb.start));
  // The result stays between 0 and the maximum, so the orbs never get more rows than they have.
  if (shown < 0) return 0;
  return shown > m ? m : static_cast<i32>(shown);
}

// ---- drawing ----

void CtrlPanelDraw() {
  i32 w = 0, h = 0;
  Screen(&w, &h);
  Unit* unit = GetControlUnit();
  if (Wide()) {
    const u32 shift = ViewGetShiftMode();
    // Shift mode 2 draws the left half of the border, 1 the right half and 3 both. They come
    // first, so the strips and controls are drawn over them.
    if (shift == 2 || shift == 3) DrawBorder(0);
    if (shift == 1 || shift == 3) DrawBorder(5);
  }
  DrawStrips(w, h);
  if (unit) {
    DrawLifeOrb(unit, h);
    DrawManaOrb(unit, w, h);
    DrawExperienceBar(unit, w, h);
  }
  DrawRunButton(w, h);
  if (unit) DrawStaminaBar(unit, w, h);
  DrawMenuButton(w, h);
  // Must come before BeltDrawHoverText: it refreshes the belt type and may hide the pop-up, and
  // the text depends on whether the pop-up shows.
  BeltDraw();
  DrawSkillButtons(unit, w, h);
  BeltDrawHoverText();
  DrawMenuHoverText(w, h);
}

void CtrlPanelDrawOrbTexts() {
  Unit* unit = GetControlUnit();
  if (!unit) return;
  i32 w = 0, h = 0;
  Screen(&w, &h);
  char16_t text[100];
  if (gShowLifeText || MouseWithin(30, 110, h - 75, h - 15)) {
    i32 shown = CtrlPanelGetSmoothedStat(STATS_HITPOINTS) >> 8;
    // Less than one point rounds down to 0; a living player sees 1 instead.
    if (LivingPlayer(unit) && shown <= 1) shown = 1;
    Format(text, 4165, shown, StatsGetUnitMaxHitPoints(unit) >> 8);
    // Centres the text on column 65: a text 40 pixels wide starts at 45.
    VqWinDrawText(text, 65 - VqWinGetTextWidth(text) / 2, h - 95, 0, 0);
  }
  if (gShowManaText || MouseWithin(w - 111, w - 31, h - 75, h - 15)) {
    Format(text, 4166, CtrlPanelGetSmoothedStat(8) >> 8, StatsGetUnitMaxMana(unit) >> 8);
    VqWinDrawText(text, w - 80 - VqWinGetTextWidth(text) / 2, h - 95, 0, 0);
  }
}

void CtrlPanelDrawQuantityWarnings() {
  // Cleared before the early returns, so places taken by the previous call never carry over.
  for (u8& slot : gWarningSlots) slot = 0;
  Unit* unit = GetControlUnit();
  Inventory* inventory = unit ? unit->pInventory : nullptr;
  if (!inventory) return;
  Unit* right = INVENTORYGetItemFromBodyLoc(inventory, 4);
  Unit* left = INVENTORYGetItemFromBodyLoc(inventory, 5);
  // Tried both ways round, since either hand may hold the shooter.
  if (Shoots(right, left) || Shoots(left, right)) DrawWarningIcon(2);
  for (Unit* item : {right, left}) {
    if (!item) continue;
    const i32 kind = ITEMSGetQntWarning(item);
    if (kind < 1 || kind > 5) continue;
    i32 count = StatsGetUnitStat(item, 70, 0);
    // Below magic quality, spare stacks with the same code on page 0 count too; from magic quality
    // up the item in hand counts alone.
    if (!MagicOrBetter(item)) {
      const u32 code = ITEMSGetCode(item);
      for (Unit* other = INVENTORYGetFirstItem(inventory); other; other = INVENTORYGetNextItem(other))
        if (other != item && ITEMSDataGetPage(other) == 0 && ITEMSGetCode(other) == code)
          count += StatsGetUnitStat(other, 70, 0);
    }
    // Kind 2 uses the limits 15, 10 and 5 with frames 3 to 5. With 5 in hand and 10 in a matching
    // stack the count is 15, which gives frame 3; a count of 5 would give frame 5.
    const QuantityRow& row = kQuantityRows[kind - 1];
    if (count <= row.thresholds[2]) DrawWarningIcon(row.firstFrame + 2);
    else if (count <= row.thresholds[1]) DrawWarningIcon(row.firstFrame + 1);
    else if (count <= row.thresholds[0]) DrawWarningIcon(row.firstFrame);
  }
}

void CtrlPanelDrawDurabilityWarnings() {
  Unit* unit = GetControlUnit();
  Inventory* inventory = unit ? unit->pInventory : nullptr;
  if (!inventory) return;
  static constexpr i32 kLocations[7] = {1, 3, 8, 9, 10, 4, 5};
  // durable marks an item with durability that doesn't stack; worn also requires a maximum above
  // 0, so that percent is a real reading. Without one percent stays 100 and causes no warning.
  struct Worn {
    Unit* item = nullptr;
    bool worn = false, durable = false;
    i32 percent = 100;
  } worn[7];
  bool low = false;
  for (u32 i = 0; i < 7; ++i) {
    Unit* item = INVENTORYGetItemFromBodyLoc(inventory, kLocations[i]);
    worn[i].item = item;
    if (!item || !ITEMSHasDurability(item) || ITEMSIsStackable(item)) continue;
    worn[i].durable = true;
    const i32 max = StatsGetUnitMaxDurability(item);
    if (max <= 0) continue;
    worn[i].worn = true;
    // Rounds down, so 5 of 24 is 20 percent and already counts as low.
    worn[i].percent = static_cast<i32>(100LL * StatsGetUnitStat(item, 72, 0) / max);
    low = low || worn[i].percent <= 20;
  }
  // One low item is enough to draw the whole figure; the parts in good order then appear with
  // their level 0 frames.
  if (!low) return;
  i32 w = 0, h = 0;
  Screen(&w, &h);
  const i32 y = !Open(UIStateAutomap) ? 110 : RosterAnyoneHostileToOwn() ? 183 : 140;
  for (u32 i = 0; i < 7; ++i) {
    const i32 location = kLocations[i];
    Unit* item = worn[i].item;
    // An empty hand is left out, while the other empty places are still drawn as parts of the
    // figure.
    if (!item && (location == 4 || location == 5)) continue;
    u32 level = 0;
    bool quiver = false, type51 = false;
    if (worn[i].worn) level = worn[i].percent <= 0 ? 2 : worn[i].percent <= 20 ? 1 : 0;
    if (worn[i].durable) {
      quiver = ITEMSIsAmmunition(item) != 0;
      type51 = ITEMSIsA(item, 51) != 0;
    }
    // Each damage level has 11 frames, and the offset picks the part within them. Location 3 at 10
    // percent is level 1 with offset 4, so frame 15. Location 10 uses the default offset 0. The
    // parts share one position and together form the figure.
    u32 offset = 0;
    switch (location) {
      case 1: offset = 1; break;
      case 3: offset = 4; break;
      case 4: offset = quiver ? 10 : type51 ? 7 : 6; break;
      case 5: offset = quiver ? 9 : type51 ? 5 : 8; break;
      case 8: offset = 2; break;
      case 9: offset = 3; break;
      default: offset = 0; break;
    }
    Draw(gImages.durability, 11 * level + offset, w - 60, y, 1);
  }
}

void CtrlPanelDrawHostilePicture() {
  if (!RosterAnyoneHostileToOwn()) return;
  for (u32 state : {UIStateStash, UIStateShop, UIStateMessageLog, UIStateInventory, UIStateSkillTree})
    if (Open(state)) return;
  // A trade that is still a pending request doesn't hide the picture.
  if (Open(UIStateTrade) && !TradeIsRequestPending()) return;
  i32 w = 0, h = 0;
  Screen(&w, &h);
  Draw(gImages.hostile, 0, w - 58, Open(UIStateAutomap) ? 115 : 45, 1);
}

// ---- input ----

void CtrlPanelMessagePoint(void* message, i32* x, i32* y) {
  // Both words are read as unsigned, so the coordinates lie between 0 and 65535.
  const u32 l = static_cast<u32>(KMsgParams(message)->lparam);
  *x = static_cast<i32>(l & 0xFFFF);
  *y = static_cast<i32>((l >> 16) & 0xFFFF);
}

void CtrlPanelConsume(void* message) {
  MSGPARAMS* m = KMsgParams(message);
  m->useResult = 1;
  m->result = 0;
  // Ends the handler chain, so handlers after this one don't get the message.
  KMsgBreakHandlerChain(m);
}

namespace {
void Point(void* message, i32* x, i32* y) { CtrlPanelMessagePoint(message, x, y); }
void Handled(void* message) { CtrlPanelConsume(message); }
bool Refused() { return ClientIsGameEnding() || IsPlayerDead(); }
}  // namespace

void CtrlPanelOnLeftButtonDown(void* message) {
  if (Refused()) return;
  i32 x = 0, y = 0, w = 0, h = 0;
  Point(message, &x, &y);
  Screen(&w, &h);
  // Tested before the row limit below, because the pop-up rows reach above the panel's 48 rows.
  if (BeltIsPointOver(message)) {
    gPressedInPanel = 1;
    Handled(message);
    return;
  }
  // Returns without consuming the message, so a press above the panel stays available to other
  // handlers.
  if (y <= h - 48) return;
  if (LeftSkillBox(x, y, h, y) || RightSkillBox(x, y, w, h, y)) {
    gPressedInPanel = 1;
  } else if (Within(x, y, 30, 110, h - 75, h - 15)) {
    gShowLifeText ^= 1;
    SaveFlag("Show HP Text", gShowLifeText);
  } else if (Within(x, y, w - 111, w - 31, h - 75, h - 15)) {
    gShowManaText ^= 1;
    SaveFlag("Show MP Text", gShowManaText);
  } else if (MenuButton(x, y, w, h)) {
    gMenuPressed = gPressedInPanel = 1;
    SoundPlayAtUnit(kButtonSound, nullptr, 0, 0, 0);
  } else if (RunButton(x, y, w, h)) {
    gRunPressed = gPressedInPanel = 1;
    SoundPlayAtUnit(kButtonSound, nullptr, 0, 0, 0);
  }
  // The panel's rows are the panel's, also between its controls.
  Handled(message);
}

void CtrlPanelOnLeftButtonUp(void* message) {
  if (Refused()) return;
  i32 x = 0, y = 0, w = 0, h = 0;
  Point(message, &x, &y);
  Screen(&w, &h);
  Unit* unit = GetControlUnit();
  Inventory* inventory = unit ? unit->pInventory : nullptr;
  // Copied before all flags are cleared, so every accepted release ends the press wherever it
  // happens. The flag doesn't tell which control was pressed; the position of the release alone
  // picks the action.
  const u32 pressed = gPressedInPanel;
  gMenuPressed = gRunPressed = gPressedInPanel = 0;
  if (!pressed) {
    // A release that didn't start on a control has one effect: over a skill box it acts on an open
    // skill selection. The message isn't consumed.
    if ((LeftSkillBox(x, y, h, h - 48) || RightSkillBox(x, y, w, h, h - 48)) && Open(UIStateSkillSelect))
      SetUIState(UIStateSkillSelect, 1, 0);
    return;
  }
  // With the pop-up shown the belt covers rows above the panel, so it is tested first and without
  // the row limit. Only a belt click is consumed in this branch.
  if (BeltIsPopupShown()) {
    if (BeltIsPointOver(message)) {
      CancelCursorAction();
      BeltOnClick(x, y, inventory);
      Handled(message);
    } else if (MenuButton(x, y, w, h)) {
      ToggleMiniPanel();
    } else if (LeftSkillBox(x, y, h, h - 48) || RightSkillBox(x, y, w, h, h - 48)) {
      SetUIState(UIStateSkillSelect, 0, 0);
      SkillSelectSetLeftSide(LeftSkillBox(x, y, h, h - 48) ? 1 : 0);
    } else if (RunButton(x, y, w, h)) {
      ClientSetAlwaysRun(ClientGetAlwaysRun() ? 0 : 1);
    }
    return;
  }
  // The button was pressed on a control but released above the panel, which cancels the press.
  if (y <= h - 48) return;
  if (BeltRow(x, y, w, h)) {
    CancelCursorAction();
    BeltOnClick(x, y, inventory);
  } else if (LeftSkillBox(x, y, h, y) || RightSkillBox(x, y, w, h, y)) {
    CancelCursorAction();
    SetUIState(UIStateSkillSelect, Open(UIStateSkillSelect) ? 1 : 0, 0);
    SkillSelectSetLeftSide(LeftSkillBox(x, y, h, y) ? 1 : 0);
  } else if (RunButton(x, y, w, h)) {
    ClientSetAlwaysRun(ClientGetAlwaysRun() ? 0 : 1);
  } else if (MenuButton(x, y, w, h)) {
    ToggleMiniPanel();
  }
  Handled(message);
}
