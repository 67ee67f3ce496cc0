/*
 * Draws the character panel and handles its mouse presses and releases. Each draw reads the
 * controlled unit's stats afresh, works out a value, colour and font choice per table row, and
 * adds hit chance boxes when the mouse is over certain areas. Chances are worked out against the
 * last hovered monster class, or a default one if there is none. A press sets flags that choose
 * the pressed pictures; a release closes the panel or sends spent stat points as commands, so the
 * shown numbers change when the unit's stats do.
 */
#include "VqClient/UI/charpanel.h"

#include <algorithm>
#include <cstdio>

#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Unicode.h"
#include "Platform/PlatInput.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/CORE/ClientMouse.h"
#include "VqClient/ENGINE/GfxUnit.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/Roster.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/GAME/Select.h"
#include "VqClient/Sound/SoundPlay.h"
#include "VqClient/UI/LevelUp.h"
#include "VqClient/UI/Panel.h"
#include "VqClient/UI/PanelText.h"
#include "VqClient/UI/SkillDesc.h"
#include "VqClient/UI/SkillDescPanel.h"
#include "VqClient/UI/UIPanels.h"
#include "VqClient/UI/UIShared.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UI/invclick.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/COMPOSIT/Composit.h"
#include "VqCommon/DATATBLS/CharStats.h"
#include "VqCommon/DATATBLS/DifficultyLevels.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/Units.h"
#include "VqWin/Src/VqWinFont.h"
#include "VqWin/Src/VqWinImage.h"
#include "media/VqGfx.h"

namespace {

constexpr u32 kBlend = 5;
constexpr i32 kStatPoints = 4, kLevel = 12, kDefenceBonus = 33, kBlockByType = 348;
constexpr i32 kShieldType = 51, kShieldState = 101, kBlockWeaponClass = 13;
// Used when no monster class has been hovered yet, so the hit chances still have an opponent to be
// worked out against.
constexpr i32 kDefaultMonster = 19;

// Positions are offsets from the panel's corner. The text is centred between x1 and x2, and the
// last field is a string id.
struct Label {
  i32 x1, y, x2;
  u16 text;
};
constexpr Label kLabels[] = {
    {11, 44, 52, 4057},    {65, 44, 180, 4058},   {193, 44, 308, 4059},  {10, 97, 73, 4060},
    {10, 160, 73, 4062},   {174, 207, 268, 4064}, {10, 245, 73, 4066},   {174, 245, 228, 4067},
    {174, 269, 228, 4068}, {10, 307, 73, 4069},   {174, 307, 228, 4070}, {190, 346, 268, 4071},
    {190, 370, 268, 4072}, {190, 395, 268, 4073}, {190, 419, 268, 4074},
};

struct ValueRow {
  i32 x1, y, x2, stat;
};
// The index in this table is the row number CharPanelGetValue and the recorder use, so reordering
// it changes what their callers see. Keep its length equal to CHARPANEL_VALUE_ROWS: missing
// entries would become zeroed rows showing stat 0.
constexpr ValueRow kValues[CHARPANEL_VALUE_ROWS] = {
    {13, 59, 53, 12},    {67, 59, 180, 13},   {195, 59, 308, 30},  {77, 99, 112, 0},    {77, 161, 112, 2},
    {273, 209, 307, 31}, {77, 247, 112, 3},   {232, 246, 267, 11}, {273, 246, 308, 10}, {232, 270, 267, 7},
    {273, 270, 308, 6},  {77, 308, 112, 1},   {232, 308, 267, 9},  {273, 308, 308, 8},  {273, 348, 307, 39},
    {273, 372, 307, 43}, {273, 396, 307, 41}, {273, 420, 307, 45},
};

struct StatButton {
  i32 x, y, stat;
};
// Here y is the button's lower edge, as ButtonAt tests the 22 pixels above it. The index is shared
// with gButtonPressed.
constexpr StatButton kButtons[] = {{117, 105, 0}, {117, 167, 2}, {117, 253, 3}, {117, 315, 1}};

struct HitBox {
  i32 boxX, boxY, captionX, captionY, valueX, valueY;
};
// Entry 0 serves the left skill's attack rating, entry 1 the right one's.
constexpr HitBox kHitBoxes[2] = {{154, 115, 159, 128, 159, 140}, {154, 130, 159, 143, 159, 155}};

u32 gClosePressed = 0;
u32 gButtonPressed[4] = {};
// Shared by the difficulty and the monster check, so one bad reference of either kind silences
// later messages of both. Without it a line would be logged on every draw.
bool gBadReferenceLogged = false;
CharPanelValueRecorder gRecorder = nullptr;

void Screen(i32* w, i32* h) { UIGetScreenSize(w, h); }
i32 Px() { return UIGetPanelOffsetX(); }
i32 Py() { return UIPanelTop(); }

const char16_t* T(u16 id) { return UIString(id); }

// A null unit counts as having no points, which lets the mouse handlers pass GetControlUnit
// straight in.
i32 UnspentPoints(Unit* unit) { return unit ? StatsGetUnitBaseStat(unit, kStatPoints, 0) : 0; }

void FormatInt(char16_t* out, u32 size, i64 value) {
  char bytes[32];
  std::snprintf(bytes, sizeof(bytes), "%lld", static_cast<long long>(value));
  Unicode::win2Unicode(out, bytes, size);
}

// The difficulty, or -1 (logged once) when no figure can be made from it.
i32 CheckedDifficulty() {
  const i32 d = ClientGetDifficulty();
  // The result indexes the per-difficulty monster levels, so callers must turn away negative
  // values before using it.
  if (d < 3) return d;
  if (!gBadReferenceLogged) LogPrintf("Character panel: difficulty %d has no hit chance.", d);
  gBadReferenceLogged = true;
  return -1;
}
const MonStatsRecord* ReferenceMonster(i32 cls) {
  const MonStatsRecord* m = DataTablesGetMonStatsRecord(cls);
  if (!m && !gBadReferenceLogged) LogPrintf("Character panel: monster class %d is no reference.", cls);
  if (!m) gBadReferenceLogged = true;
  return m;
}
i32 HitChanceClass() {
  // Class 0 means nothing was hovered, so a hovered monster of class 0 is also replaced by the
  // default.
  const u32 cls = LastHoveredMonsterClass();
  return cls ? static_cast<i32>(cls) : kDefaultMonster;
}
i32 BeHitClass() {
  const u32 cls = LastHoveredActiveMonsterClass();
  return cls ? static_cast<i32>(cls) : kDefaultMonster;
}

// R against D as a percent, each raised to 0 by the other taking its deficit.
i32 RatingPercent(i64 r, i64 d) {
  // With r 50 and d -30 this gives 80 against 0, so 100 percent. With r -50 and d -30, r becomes
  // -20 here and the next step turns that into 0 against 20, so 0 percent.
  if (d < 0) {
    r -= d;
    d = 0;
  }
  if (r < 0) {
    d -= r;
    r = 0;
  }
  // Keeps the division below from dividing by zero; two zero ratings count as 100.
  if (r == 0 && d == 0) return 100;
  return static_cast<i32>(r * 100 / (r + d));
}

// The resistance row's penalty of the difficulty.
i32 ResistPenalty() {
  const i32 d = ClientGetDifficulty();
  // The expansion reads the penalty from the difficulty table, 0 if the record is missing; the
  // classic game uses fixed numbers.
  if (ClientIsExpansionGame()) {
    const DifficultyLevelsRecord* r = DataTablesGetDifficultyLevelsRecord(d);
    return r ? r->nResistPenalty : 0;
  }
  return d == 1 ? -20 : d == 2 ? -50 : 0;
}

// Colour 3 marks a value above its base, 1 a value below it and 0 an unchanged one.
u32 Compare(i32 v, i32 b) { return v > b ? 3 : v < b ? 1 : 0; }

bool HoldsShieldWithState(Unit* unit) {
  Unit* shield = nullptr;
  if (!unit->pInventory || !INVENTORYGetSecondaryArmItem(unit->pInventory, &shield) || !shield) return false;
  return ITEMSIsA(shield, kShieldType) && UnitHasState(unit, kShieldState);
}

void DrawValueRow(Unit* unit, i32 row) {
  CharPanelValue v{};
  if (!CharPanelGetValue(unit, row, &v)) return;
  if (gRecorder) gRecorder(row, v);
  const ValueRow& r = kValues[row];
  // Both branches yield the current font, so it can be put back the same way whether or not the
  // row needed the smaller one.
  const FontId kept = v.narrow ? VqWinSetFont(0) : VqWinGetFont();
  DrawTextCentered(Px() + r.x1, Py() + r.y, Px() + r.x2, v.text, v.colour);
  VqWinSetFont(kept);
}

void DrawLabels() {
  const FontId kept = VqWinSetFont(6);
  for (const Label& l : kLabels) {
    char16_t text[100];
    // The copy is needed because the text may be split in place, and the end is set by hand in
    // case the string fills all 99 places.
    Unicode::strncpy(text, T(l.text), 99);
    text[99] = 0;
    char16_t* rest = nullptr;
    const i32 x1 = Px() + l.x1, x2 = Px() + l.x2, y = Py() + l.y;
    if (TextSplitAtLineBreak(text, &rest)) {
      DrawTextCentered(x1, y - 4, x2, text, 0);
      DrawTextCentered(x1, y + 4, x2, rest, 0);
    } else {
      DrawTextCentered(x1, y, x2, text, 0);
    }
  }
  VqWinSetFont(kept);
}

void DrawStatPoints(Unit* unit) {
  const i32 points = UnspentPoints(unit);
  // With nothing to spend, the four stat buttons are left out together with the counter.
  if (points == 0) return;
  const i32 px = Px(), py = Py();
  if (CelFile* cel = CtrlPanelGetSkillPoints()) VqWinDrawCelFrame(cel, 0, px + 3, py + 364, kBlend);
  FontId kept = VqWinSetFont(6);
  DrawTextCentered(px + 11, py + 355, px + 11 + 77, T(4075), 1);
  DrawTextCentered(px + 11, py + 363, px + 11 + 77, T(4076), 1);
  VqWinSetFont(1);
  char16_t number[16];
  FormatInt(number, 16, points);
  DrawTextCentered(px + 92, py + 360, px + 92 + 35, number, 0);
  VqWinSetFont(kept);
  for (u32 i = 0; i < 4; ++i) {
    const StatButton& b = kButtons[i];
    if (CelFile* socket = LevelUpGetSocketCel()) VqWinDrawCelFrame(socket, 0, px + b.x + 5, py + b.y + 5, kBlend);
    if (CelFile* button = LevelUpGetButtonCel())
      VqWinDrawCelFrame(button, gButtonPressed[i] ? 1 : 0, px + b.x + 8, py + b.y + 1, kBlend);
  }
}

const char16_t* MonsterName(i32 cls) {
  const MonStatsRecord* m = DataTablesGetMonStatsRecord(cls);
  return m ? T(m->wNameStr) : u"";
}

void DrawHitChanceBox(i32 x, i32 y, i32 left, i32 right) {
  const i32 px = Px(), py = Py();
  if (x < px + 162 || x > px + 320) return;
  i32 row = -1;
  // A chance of 0 means the skill has no attack rating to judge, so its row shows no box.
  if (left != 0 && y >= py + 146 && y <= py + 165) row = 0;
  else if (right != 0 && y >= py + 172 && y <= py + 191) row = 1;
  if (row < 0) return;
  const i32 cls = HitChanceClass();
  if (!ReferenceMonster(cls)) return;
  const i32 chance = std::clamp(row == 0 ? left : right, 5, 95);
  const HitBox& b = kHitBoxes[row];
  GfxDrawRectangle(px + b.boxX, py + b.boxY, 155, 30, 0, 2);
  VqWinDrawText(T(4159), px + b.captionX, py + b.captionY, 0, 0);
  char16_t text[128];
  SkillDescFormatString(text, 128, 10103, "si", MonsterName(cls), chance);
  VqWinDrawText(text, px + b.valueX, py + b.valueY, 0, 0);
}

// Uses the unit's own block chance if positive. Otherwise, for one weapon class, it takes the
// highest entry whose layer is 0 or names an item type held in either arm slot. Entries of 10 on
// layer 0 and 25 on a matching type give 25, not 35.
i32 BlockChance(Unit* unit) {
  i32 k = UnitGetBlockChance(unit, ClientIsExpansionGame());
  if (k > 0) return k;
  if (!unit->pInventory) return 0;
  i32 number = 0;
  if (static_cast<i32>(COMPOSITGetWeaponClass(unit, unit->pInventory, &number, -1, 0)) != kBlockWeaponClass &&
      number != kBlockWeaponClass)
    return k;
  Unit* arms[2] = {INVENTORYGetItemFromBodyLoc(unit->pInventory, 4), INVENTORYGetItemFromBodyLoc(unit->pInventory, 5)};
  StatEntry entries[16];
  const i32 n = StatsGetUnitStatEntries(unit, kBlockByType, entries, 16);
  // The second bound protects the array should the returned count exceed the 16 places offered.
  for (i32 i = 0; i < n && i < 16; ++i) {
    const i32 layer = entries[i].wLayer;
    bool counts = layer == 0;
    for (Unit* arm : arms) counts = counts || (arm && ITEMSIsA(arm, layer));
    if (counts) k = std::max(k, entries[i].nValue);
  }
  return k;
}

void DrawBeHitBox(Unit* unit, i32 chance, i32 x, i32 y) {
  const i32 px = Px(), py = Py();
  if (x < px + 173 || x > px + 311 || y < py + 194 || y > py + 213) return;
  const i32 cls = BeHitClass();
  if (!ReferenceMonster(cls)) return;
  // CharPanelCalcChanceToBeHit returns its figure unclamped, so the limits of 5 and 95 are applied
  // here.
  const i32 c = std::clamp(chance, 5, 95);
  const i32 k = BlockChance(unit);
  char16_t text[128];
  if (k > 0)
    SkillDescFormatString(text, 128, 10105, "iisi", k, c, MonsterName(cls), c);
  else
    SkillDescFormatString(text, 128, 10104, "si", MonsterName(cls), c);
  VqWinDrawFramedText(text, px + 139, py + 165, 0, 2, 0);
}

void DrawNames(Unit* unit) {
  if (unit->eType != UNIT_PLAYER) return;
  const i32 px = Px(), py = Py();
  if (const CharStatsRecord* cls = DataTablesGetCharStatsRecord(unit->dwClassId))
    DrawTextCentered(px + 193, py + 25, px + 193 + 117, cls->wszClassName, 0);
  char16_t name[128] = {};
  if (const char* bytes = RosterGetUnitName(unit)) Unicode::win2Unicode(name, bytes, 128);
  const i32 c = Unicode::strlen(name);
  // Longer names get another font to fit the 147 pixel field: up to 10 characters use font 1, 11
  // or 12 use font 0, more use font 6.
  VqWinSetFont(c <= 10 ? 1 : c <= 12 ? 0 : 6);
  DrawTextCentered(px + 13, py + 25, px + 13 + 147, name, 0);
  // The value rows are drawn next in whatever font is current, so this has to be put back.
  VqWinSetFont(1);
}

bool InPanel(i32 x, i32 y) {
  i32 w = 0, h = 0;
  Screen(&w, &h);
  const i32 ox = UIGetPanelOffsetX(), oy = UIGetPanelOffsetY();
  // Covers the left half of the screen: at a width of 800, x runs up to 399.
  return x >= ox && x <= w / 2 - 1 && y >= oy && y <= oy + h - 49;
}

i32 ButtonAt(i32 x, i32 y) {
  for (i32 i = 0; i < 4; ++i) {
    const i32 bx = Px() + kButtons[i].x, by = Py() + kButtons[i].y;
    // The edges are excluded. For the first button at (117, 105) the hit area is x 118 to 156 and
    // y 84 to 104, relative to the panel.
    if (x > bx && x < bx + 40 && y > by - 22 && y < by) return i;
  }
  return -1;
}

// Clicks outside the panel's area at 800 x 600 that would reach the world.
void GuardWideClick(void* message, i32 x, i32 y) {
  if (VqGfxGetResolution() != 2) return;
  i32 w = 0, h = 0;
  Screen(&w, &h);
  if (BeltIsPointOverAt(x, y) || x > w / 2 || y >= h - 47) return;
  if (CursorGetState() == CURSOR_TRADE_ITEM) CancelUseCursor();
  CtrlPanelConsume(message);
}

// One command carries at most 32 points, with the stat in the low byte and the count less one in
// the high byte. Spending 70 points on stat 2 sends 0x1F02 twice (32 each) and then 0x0502 (6). A
// total of 0 or less sends nothing.
void SendPoints(i32 stat, i32 points) {
  while (points > 0) {
    const i32 n = std::min(points, 32);
    SendCmdW(CHARPANEL_MSG_SPEND, static_cast<u16>(stat | (n - 1) << 8));
    points -= n;
  }
}

}  // namespace

void FormatGroupedNumber(char16_t* out, u32 size, i64 value) {
  if (!out || size == 0) return;
  char digits[32];
  // Negating as unsigned keeps the smallest i64 from overflowing.
  const unsigned long long magnitude =
      value < 0 ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  const int n = std::snprintf(digits, sizeof(digits), "%llu", magnitude);
  char grouped[48];
  int o = 0;
  if (value < 0) grouped[o++] = '-';
  for (int i = 0; i < n; ++i) {
    // A comma goes in where the digits left are a multiple of three: 1234567 has 7 digits, so
    // before indices 1 and 4, giving 1,234,567.
    if (i > 0 && (n - i) % 3 == 0) grouped[o++] = ',';
    grouped[o++] = digits[i];
  }
  grouped[o] = 0;
  Unicode::win2Unicode(out, grouped, std::min<u32>(size, 128));
}

u32 CharPanelGetValue(Unit* unit, i32 row, CharPanelValue* out) {
  if (!unit || !out || row < 0 || row >= CHARPANEL_VALUE_ROWS) return 0;
  const ValueRow& r = kValues[row];
  *out = CharPanelValue{};
  out->stat = r.stat;
  const i32 v = StatsGetUnitStat(unit, r.stat, 0), b = StatsGetUnitBaseStat(unit, r.stat, 0);
  i64 shown = v;
  bool narrowable = true, grouped = false;
  switch (r.stat) {
    case 12: case 0: case 2: case 3: case 1:
      out->colour = Compare(v, b);
      narrowable = false;
      break;
    case 13:
      grouped = true;
      narrowable = false;
      break;
    case 30: {
      const i32 level = StatsGetUnitBaseStat(unit, kLevel, 0);
      // This row shows the experience the next level needs. At the maximum level it keeps the
      // stat's own value, and the unsigned cast sends a negative level the same way.
      if (static_cast<u32>(level) < DataTablesGetMaxLevel(unit->dwClassId))
        shown = static_cast<u32>(DataTablesGetExperienceForLevel(unit->dwClassId, level));
      grouped = true;
      narrowable = false;
      break;
    }
    case 31:
      shown = UnitCalcDefense(unit);
      if (StatsUnitHasArmblueState(unit) || HoldsShieldWithState(unit)) out->colour = 3;
      // Tested last, so the lowering state wins over the raising one.
      if (StatsUnitHasArmredState(unit)) out->colour = 1;
      narrowable = shown >= 1000 || StringTableGetLanguage() == 6;
      break;
    case 11: case 7: case 9:
      // The stat carries 8 fraction bits, so 2560 shows as 10. The colour compares the full
      // values, so a difference smaller than one whole point still shows.
      shown = v >> 8;
      out->colour = Compare(v, b);
      break;
    case 10: case 8:
      shown = v >> 8;
      break;
    case 6:
      shown = v >> 8;
      // A living player with a fraction of a point left, say 100 >> 8 = 0, is shown as 1 and not
      // as dead.
      if (shown <= 1 && shown >= 0 && unit->eType == UNIT_PLAYER && unit->dwMode != PLRMODE_DEAD) shown = 1;
      break;
    default: {
      const PanelResist* res = nullptr;
      for (const PanelResist& x : kPanelResists)
        if (x.stat == r.stat) res = &x;
      if (!res) return 0;
      // A bonus of 10 gives a ceiling of 85; a bonus of 30 stops at 95.
      const i32 ceiling = std::min(75 + StatsGetUnitStat(unit, res->maxStat, 0), 95);
      // The penalty comes off before the limits apply: 100 with a penalty of -50 shows 50, not the
      // ceiling less 50.
      shown = static_cast<i64>(v) + ResistPenalty();
      if (res->blue(unit)) out->colour = 3;
      else if (res->red(unit)) out->colour = 1;
      if (shown < -100) shown = -100;
      if (shown >= ceiling) {
        shown = ceiling;
        // Colour 4 marks a value at its ceiling, but a blue state keeps its own colour.
        if (out->colour != 3) out->colour = 4;
      }
      // Comes last so that a negative result is coloured 1 even under a blue state.
      if (shown < 0) out->colour = 1;
      narrowable = false;
      break;
    }
  }
  if (grouped)
    FormatGroupedNumber(out->text, 32, shown);
  else
    FormatInt(out->text, 32, shown);
  // Defence decides by size or language alone, while the other narrowable rows also measure their
  // text against the column width.
  if (r.stat == 31)
    out->narrow = narrowable ? 1 : 0;
  else if (narrowable)
    out->narrow = shown >= 1000 || VqWinGetTextWidth(out->text) >= r.x2 - r.x1 ? 1 : 0;
  return 1;
}

void CharPanelSetValueRecorder(CharPanelValueRecorder recorder) { gRecorder = recorder; }

i32 CharPanelCalcChanceToHit(i32 rating) {
  // Callers read this 0 as no chance to show, unlike a poor rating, which gives at least 5.
  if (rating == 0) return 0;
  Unit* unit = GetControlUnit();
  const i32 difficulty = CheckedDifficulty();
  const i32 cls = HitChanceClass();
  const MonStatsRecord* m = ReferenceMonster(cls);
  if (!unit || difficulty < 0 || !m) return 0;
  MonsterLevelStats s{};
  const i32 monLevel = m->nLevel[difficulty];
  DataTablesCalcMonsterLevelStats(cls, ClientGetGameRulesFlag(), difficulty, monLevel, MONLVL_DEFENSE, &s);
  i64 d = s.nAC;
  // In the classic game above the lowest difficulty, the defence is raised unless the monster is
  // flagged: 60 becomes 100.
  if (!ClientIsExpansionGame() && difficulty > 0 && !DataTablesMonStatsHasFlag(cls, MONSTATS_FLAG_NORATIO))
    d = d * 10 / 6;
  i64 r = rating;
  if (unit->eType == UNIT_PLAYER)
    if (const CharStatsRecord* c = DataTablesGetCharStatsRecord(unit->dwClassId)) r += c->nToHitFactor;
  const i64 p = RatingPercent(r, d);
  const i64 l = StatsGetUnitStat(unit, kLevel, 0);
  if (l + monLevel <= 0) return 5;
  // Rating 300 against defence 100 gives p 75; at player level 30 and monster level 20 that is 2 *
  // 75 * 30 / 50 = 90. The result is held between 5 and 95.
  return static_cast<i32>(std::clamp<i64>(2 * p * l / (l + monLevel), 5, 95));
}

i32 CharPanelCalcChanceToBeHit() {
  Unit* unit = GetControlUnit();
  if (!unit) return 0;
  const i64 d = static_cast<i64>(UnitCalcDefense(unit)) + StatsGetUnitStat(unit, kDefenceBonus, 0);
  const i32 cls = BeHitClass();
  const MonStatsRecord* m = DataTablesGetMonStatsRecord(cls);
  const i32 difficulty = CheckedDifficulty();
  if (!m || difficulty < 0) return 0;
  const i32 monLevel = m->nLevel[difficulty];
  i64 r = 0;
  // Takes the first attack with a nonzero rating, in this order, and not the best of the three.
  for (u32 mask : {MONLVL_ATTACK1, MONLVL_ATTACK2, MONLVL_SKILL1}) {
    MonsterLevelStats s{};
    DataTablesCalcMonsterLevelStats(cls, ClientGetGameRulesFlag(), difficulty, monLevel, mask, &s);
    r = s.nTH;
    if (r != 0) break;
  }
  if (!ClientIsExpansionGame() && difficulty > 0 && !DataTablesMonStatsHasFlag(cls, MONSTATS_FLAG_NORATIO))
    r = r * 10 / 15;
  const i64 p = RatingPercent(r, d);
  const i64 l = StatsGetUnitStat(unit, kLevel, 0);
  if (monLevel + l <= 0) return 0;
  // The monster's level is on top here: p 50 with monster level 20 and player level 30 gives 2 *
  // 50 * 20 / 50 = 40.
  return static_cast<i32>(2 * p * monLevel / (monLevel + l));
}

bool CharPanelPointInClose(i32 x, i32 y) {
  const i32 px = Px(), py = Py();
  return px + 128 <= x && x <= px + 160 && py + 388 <= y && y <= py + 420;
}

void CharPanelDraw() {
  Unit* unit = GetControlUnit();
  const i32 px = Px(), py = Py();
  if (CelFile* bg = CtrlPanelGetInventoryBackground()) {
    VqWinDrawCelFrame(bg, 0, px, py + 256, kBlend);
    VqWinDrawCelFrame(bg, 1, px + 256, py + 256, kBlend);
    VqWinDrawCelFrame(bg, 2, px, py + 432, kBlend);
    VqWinDrawCelFrame(bg, 3, px + 256, py + 432, kBlend);
  }
  const i32 mx = GetMouseX(), my = GetMouseY();
  if (mx >= px + 128 && mx <= px + 160 && my >= py + 388 && my <= py + 420)
    VqWinSetHoverText(T(4144), px + 143, py + 385, 0, 1);
  // The background and the close button's hover text need no unit, so they are handled before this
  // test.
  if (!unit) return;
  DrawStatPoints(unit);
  DrawLabels();
  SkillDescDrawPanelSkills(unit);
  VqWinSetFont(0);
  const i32 left = CharPanelCalcChanceToHit(SkillDescGetPanelAttackRating(unit, 1));
  const i32 right = CharPanelCalcChanceToHit(SkillDescGetPanelAttackRating(unit, 0));
  const i32 beHit = CharPanelCalcChanceToBeHit();
  DrawHitChanceBox(mx, my, left, right);
  DrawBeHitBox(unit, beHit, mx, my);
  VqWinSetFont(1);
  if (CelFile* cel = UIGetBuySellButtonCel()) VqWinDrawCelFrame(cel, gClosePressed ? 11 : 10, px + 128, py + 420, kBlend);
  DrawNames(unit);
  for (i32 row = 0; row < CHARPANEL_VALUE_ROWS; ++row) DrawValueRow(unit, row);
}

void CharPanelOnLeftButtonDown(void* message) {
  i32 x = 0, y = 0;
  CtrlPanelMessagePoint(message, &x, &y);
  // Tested before InPanel, whose area contains the close button and would otherwise take the
  // press.
  if (CharPanelPointInClose(x, y)) {
    gClosePressed = 1;
    SoundPlayAtUnit(4, nullptr, 0, 0, 0);
    CtrlPanelConsume(message);
    return;
  }
  if (InPanel(x, y)) {
    if (UnspentPoints(GetControlUnit()) != 0) {
      const i32 b = ButtonAt(x, y);
      if (b >= 0) {
        gButtonPressed[b] = 1;
        CursorOnButtonDown(message);
        SoundPlayAtUnit(4, nullptr, 0, 0, 0);
      }
    }
    CtrlPanelConsume(message);
    return;
  }
  GuardWideClick(message, x, y);
}

void CharPanelOnLeftButtonUp(void* message) {
  CursorOnButtonUp(message);
  // Cleared wherever the release lands, so dragging off the close button doesn't leave it drawn as
  // pressed.
  gClosePressed = 0;
  i32 x = 0, y = 0;
  CtrlPanelMessagePoint(message, &x, &y);
  if (CharPanelPointInClose(x, y)) {
    for (u32& p : gButtonPressed) p = 0;
    // Mode 1 closes, and the last argument keeps the cursor where it is.
    SetUIState(UIStateCharacter, 1, 0);
    return;
  }
  if (InPanel(x, y)) {
    Unit* unit = GetControlUnit();
    if (UnspentPoints(unit) != 0) {
      for (i32 i = 0; i < 4; ++i) {
        gButtonPressed[i] = 0;
        if (ButtonAt(x, y) != i) continue;
        // The high bit of the key state means the key is down. Shift spends all the points on this
        // stat; a plain click spends one.
        const bool shift = (static_cast<u16>(PlatGetKeyState(PLAT_VK_SHIFT)) & 0x8000) != 0;
        SendPoints(kButtons[i].stat, shift ? StatsGetUnitStat(unit, kStatPoints, 0) : 1);
        break;
      }
    }
    ClientClearMouseHeld();
    CtrlPanelConsume(message);
    return;
  }
  GuardWideClick(message, x, y);
}
