/*
 * Builds the property text of items by turning stat lists into localised lines in the caller's
 * buffer. ItemDescAppendStatLines is the centre: it merges the lists of one state, an optional
 * second state and the socketed items into a temporary list, then walks the stats in description
 * order. Non-zero entries go first to the range pairs, then to ItemDescBuildStatLine, which
 * follows the stat's table row. Set bonuses enter with set states, ordinary properties with the
 * item's own list and its runeword state. The socketable path puts trial mods on the item,
 * describes them the same way and restores its list.
 */
#include "VqClient/UI/itemdesc.h"

#include <cstdio>
#include <set>
#include <string>

#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Unicode.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/Sound/SoundSystem.h"
#include "VqClient/UI/TextFormat.h"
#include "VqClient/UI/invtext.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/DATATBLS/CharStats.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Gems.h"
#include "VqCommon/DATATBLS/ItemStatCost.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonTypes.h"
#include "VqCommon/DATATBLS/Sets.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/ENVIRONMENT/Environment.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemMods.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemSets.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"

namespace {

using Text = std::u16string;

constexpr u32 kLine = 128;    // one line, terminator included
constexpr u32 kPart = 256;    // one formatted part
constexpr u32 kBlock = 1024;  // one property block
// The most layers of one stat that a description walk reads at a time; it sizes the entry array on
// the stack in ItemDescAppendStatLines.
constexpr i32 kMaxEntries = 511;
constexpr u16 kPlus = 4002, kPercent = 4001;

// A missing table text becomes an empty one, because building a u16string from a null pointer is
// undefined. Callers can therefore join texts without checking them.
Text Str(u16 id) {
  const char16_t* s = StringTableGetString(id);
  return s ? Text(s) : Text();
}

// "%i" into at most 10 bytes, widened to at most 9 characters.
Text Number(i32 value) {
  char digits[10];
  std::snprintf(digits, sizeof(digits), "%i", value);
  Text t;
  for (const char* p = digits; *p; ++p) t += static_cast<char16_t>(*p);
  return t;
}

void Put(char16_t* out, u32 size, const Text& text) {
  if (!out || size == 0) return;
  // One character is kept back for the terminator: with size 4, "hello" is stored as "hel".
  const u32 n = static_cast<u32>(text.size()) < size - 1 ? static_cast<u32>(text.size()) : size - 1;
  for (u32 i = 0; i < n; ++i) out[i] = text[i];
  out[n] = 0;
}

void Append(char16_t* out, u32 size, const Text& text) { TextAppend(out, size, text.c_str()); }

Text Format(u16 id, std::initializer_list<TextFormatArg> args) {
  char16_t part[kPart];
  TextFormatString(id, part, kPart, args);
  return part;
}

// The stat lists of a unit, active or switched off, by state and flags.
StatList* FindList(Unit* unit, i32 state, u32 flags) {
  StatList* list = StatsGetListWithStateAndFlag(unit, state, flags);
  // The switched-off list is asked for when no active one exists, so an active list wins if the
  // unit has both.
  return list ? list : StatsGetListWithStateAndFlag(unit, state, flags | STATLIST_INACTIVE);
}

// Null when the skill has no skills row or no description row; callers test for it before joining
// the name into a text.
const char16_t* SkillName(i32 skill) {
  if (!DataTablesGetSkillsRecord(skill)) return nullptr;
  const SkillDescRecord* desc = SkillsGetSkillDescRecord(skill);
  return desc ? StringTableGetString(desc->wStrName) : nullptr;
}

// Reads layer 0, so the group check and the range pairs, which both use it, do not see values
// stored under other layers.
i32 Get(StatList* list, i32 stat) { return StatsListGetBaseStat(list, stat, 0); }

}  // namespace

// Gives the number a reader sees for a raw stat value. For ops 2-5 the raw value is a rate applied
// to a base stat of the local player, not of the unit described. With a base of 20, a raw value of
// 12 and an op parameter of 3, the result is 20 * 12 >> 3 = 30. A missing base row counts as 0.
// The stat's own shift follows in either case.
i32 ItemDescConvertStatValue(Unit* unit, i32 stat, const ItemStatCostRecord* row, i32 raw) {
  if (!row) return raw;
  i32 value = raw;
  if (row->nOp >= 2 && row->nOp <= 5) {
    const ItemStatCostRecord* base = DataTablesGetItemStatCostRecord(row->nOpBase);
    i32 b = 0;
    if (base) b = StatsGetUnitStat(GetPlayerUnit(), row->nOpBase, 0) >> base->nValShift;
    // The product is taken in 64 bits, since base times rate can pass the 32-bit range before the
    // shift brings it down.
    value = static_cast<i32>((static_cast<i64>(b) * raw) >> row->nOpParam);
  }
  value >>= row->nValShift;
  // Items of type 57 carry a built-in 50 on stat 122, so a shifted value of 30 reads 80. An item
  // without the stat has no entry to convert; ItemDescAppendStatLines writes a line for that case
  // itself.
  if (stat == 122 && unit && unit->eType == UNIT_ITEM && ItemDescIsA(unit, 57)) value += 50;
  return value;
}

// Tells whether the stats sharing this row's group number all convert to the same value, so that
// one group line can replace their single lines. One differing member, including one that is
// absent and reads 0, breaks up the group.
bool ItemDescCheckStatGroup(Unit* unit, StatList* merged, i32 stat, i32 value, const ItemStatCostRecord* row,
                            bool* showing) {
  if (showing) *showing = false;
  if (!row || row->nDgrp == 0) return false;
  i32 lowest = -1;
  for (i32 s = sgtDataTables.nNumItemStatCost - 1; s >= 0; --s) {
    const ItemStatCostRecord* member = DataTablesGetItemStatCostRecord(s);
    if (!member || member->nDgrp != row->nDgrp) continue;
    if (ItemDescConvertStatValue(unit, s, member, Get(merged, s)) != value) return false;
    // The walk runs from the highest id down, so the last one kept is the lowest member. That
    // member alone gets showing set: if stats 0 to 3 all read 5, stat 0 carries the group line and
    // 1 to 3 stay silent.
    lowest = s;
  }
  if (showing) *showing = lowest == stat;
  return true;
}

void ItemDescCollectRangePairs(Unit* unit, StatList* merged, ItemDescRangePairs* pairs) {
  *pairs = {};
  ItemDescRangePair* p = pairs->pair;
  // Stats 21 and 22 have priority, with 23 and 24 standing in for whichever of them is 0. The
  // skips for 23 and 24 in ItemDescAppendStatLines follow the same priority.
  p[0].first = Get(merged, 21) ? Get(merged, 21) : Get(merged, 23);
  p[0].second = Get(merged, 22) ? Get(merged, 22) : Get(merged, 24);
  // Row k fills pair k + 1, and ItemDescAppendRangeLine addresses the pairs by those fixed
  // positions. Reordering the rows means changing its cases too.
  const i32 stats[6][2] = {{18, 17}, {54, 55}, {50, 51}, {48, 49}, {57, 58}, {52, 53}};
  for (i32 k = 0; k < 6; ++k) {
    p[k + 1].first = Get(merged, stats[k][0]);
    p[k + 1].second = Get(merged, stats[k][1]);
  }
  p[5].third = Get(merged, 59);
  // Read from the unit itself, unlike the other values, which come from the merged list. It
  // becomes the divisor for pair 5.
  p[5].fourth = StatsGetUnitStat(unit, 326, 0);
  // A pair needs both halves above zero. With just one half present, its stat falls through to an
  // ordinary line.
  for (ItemDescRangePair& e : pairs->pair) e.shown = e.first > 0 && e.second > 0;
}

// True means the stat is dealt with, either by a line written now or because its partner stat
// carries the line, and the caller then builds no line of its own. False sends the stat on to
// ItemDescBuildStatLine.
bool ItemDescAppendRangeLine(ItemDescRangePairs* pairs, i32 stat, char16_t* out, u32 size) {
  ItemDescRangePair* p = pairs->pair;
  auto range = [&](const ItemDescRangePair& e, u16 one, u16 two) {
    if (!e.shown) return false;
    // A minimum that reaches the maximum leaves no range, so the one-number text is used with the
    // second value: 10 and 10 print a single 10, while 5 and 10 print both.
    if (e.first >= e.second)
      Append(out, size, Format(one, {TextArgNumber(e.second)}));
    else
      Append(out, size, Format(two, {TextArgNumber(e.first), TextArgNumber(e.second)}));
    return true;
  };
  switch (stat) {
    case 17:
      return p[1].shown != 0;
    case 18:
      if (!p[1].shown) return false;
      Append(out, size, Str(kPlus) + Number(p[1].first) + Str(kPercent) + Str(TEXT_SEPARATOR) + Str(10023));
      return true;
    case 21:
    case 22:
    case 23:
      // Up to four stats feed this pair. The written flag lets the first of them to come up print
      // the line and makes the later ones count as done.
      if (p[0].written) return true;
      if (!p[0].shown) return false;
      if (p[0].first >= p[0].second) {
        // Without a real range the pair is withdrawn, so its stats fall back to ordinary lines.
        p[0].shown = p[0].written = 0;
        return false;
      }
      Append(out, size, Format(3623, {TextArgNumber(p[0].first), TextArgNumber(p[0].second)}));
      p[0].written = 1;
      return true;
    case 24:
      return p[0].written || p[0].shown;
    case 48:
      return range(p[4], 3612, 3613);
    case 50:
      return range(p[3], 3616, 3617);
    case 52:
      return range(p[6], 3618, 3619);
    case 54:
      return range(p[2], 3614, 3615);
    case 49:
      return p[4].shown != 0;
    case 51:
      return p[3].shown != 0;
    case 53:
      return p[6].shown != 0;
    case 55:
      return p[2].shown != 0;
    case 57: {
      if (!p[5].shown) return false;
      // A stat 326 of zero or less counts as 1, which keeps the division below defined.
      const i32 divisor = p[5].fourth > 0 ? p[5].fourth : 1;
      const i32 d = p[5].third / divisor;
      // Adding 128 before the shift by 8 rounds to the nearest whole number. With first 256,
      // second 512 and d 75, the minimum is (19200 + 128) >> 8 = 75, the maximum is 150, and the
      // last number printed is 75 / 25 = 3.
      const i32 min = static_cast<i32>((static_cast<i64>(p[5].first) * d + 128) >> 8);
      const i32 max = static_cast<i32>((static_cast<i64>(p[5].second) * d + 128) >> 8);
      if (min >= max)
        Append(out, size, Format(3620, {TextArgNumber(max), TextArgNumber(d / 25)}));
      else
        Append(out, size, Format(3621, {TextArgNumber(min), TextArgNumber(max), TextArgNumber(d / 25)}));
      return true;
    }
    case 58:
    case 59:
      return p[5].shown != 0;
    default:
      return false;
  }
}

bool ItemDescBuildStatLine(Unit* unit, StatList* merged, i32 stat, i32 layer, i32 raw, char16_t* line) {
  // The buffer must hold kLine characters, since the Put at the end cuts at that size. Clearing it
  // first means that a false return leaves an empty string.
  line[0] = 0;
  const ItemStatCostRecord* row = DataTablesGetItemStatCostRecord(stat);
  if (!row) return false;
  const i32 v = ItemDescConvertStatValue(unit, stat, row, raw);
  bool showing = false;
  const bool group = ItemDescCheckStatGroup(unit, merged, stat, v, row, &showing);
  // The group's text stands for all its members, so those above the lowest id give no line.
  if (group && !showing) return false;
  const u8 func = group ? row->nDgrpFunc : row->nDescFunc;
  const u8 dv = group ? row->nDgrpVal : row->nDescVal;
  const u16 strPos = group ? row->wDgrpStrPos : row->wDescStrPos;
  const u16 strNeg = group ? row->wDgrpStrNeg : row->wDescStrNeg;
  const u16 str2 = group ? row->wDgrpStr2 : row->wDescStr2;
  const u16 sId = v >= 0 ? strPos : strNeg;
  const Text s = Str(sId), sep = Str(TEXT_SEPARATOR), plus = Str(kPlus), pct = Str(kPercent);
  // Puts the plus text before positive numbers; zeroSigned decides whether 0 gets one as well.
  // Negative numbers bring their own minus from Number.
  auto signedN = [&](i32 x, bool zeroSigned) { return (x > 0 || (zeroSigned && x >= 0) ? plus : Text()) + Number(x); };
  // The number part laid out by descval; `other` for any other descval.
  auto layout = [&](const Text& number, const Text& text, bool emptyOther) {
    if (dv == 1) return number + sep + text;
    if (dv == 2) return text + sep + number;
    return emptyOther ? Text() : text;
  };
  const i32 bits = sgtDataTables.nStatParamLevelBits;
  const i32 mask = sgtDataTables.nStatParamLevelMask;
  Text t;
  // The function number picks the layout. Functions 6, 7, 8, 9, 10 and 21 share the layout of 1,
  // 2, 4, 3, 5 and 20 in that order and gain a second string after this switch.
  switch (func) {
    case 1:
    case 6:
    case 12:
      t = layout(func == 12 && v == 1 ? Text() : signedN(v, false), s, true);
      break;
    case 2:
    case 7:
      t = layout(Number(v) + pct, s, false);
      break;
    case 3:
    case 9:
      t = layout(Number(v), s, false);
      break;
    case 4:
    case 8:
      t = layout(signedN(v, true) + pct, s, false);
      break;
    case 5:
    case 10:
      // The value counts in 128ths, so 64 prints as 50 percent; the product is widened because v *
      // 100 can overflow 32 bits.
      t = layout(Number(static_cast<i32>(static_cast<i64>(v) * 100 / 128)) + pct, s, false);
      break;
    case 11:
      if (v > 0) {
        // A larger value means a shorter time. A value of 100 gives 25, which is within 30 and
        // takes the short text; 10 gives 250, printed as (250 + 12) / 25 = 10. The 12 rounds to
        // the nearest whole, and v > 0 guards the division.
        const i32 time = 2500 / v;
        t = time <= 30 ? Format(21241, {TextArgNumber(1)})
                       : Format(21242, {TextArgNumber(1), TextArgNumber((time + 12) / 25)});
      } else {
        t = Format(21241, {TextArgNumber(25)});
      }
      break;
    case 13: {
      if (v == 0) return false;
      const CharStatsRecord* cls = DataTablesGetCharStatsRecord(layer);
      if (!cls) return false;
      t = layout(signedN(v, false), Str(cls->wStrAllSkills), true);
      break;
    }
    case 14: {
      // The layer packs the class above three bits of tab number: layer 10 is class 1, tab 2. Tabs
      // 3 to 7 fit the bits but lie outside the three names used here, so they are refused.
      const CharStatsRecord* cls = DataTablesGetCharStatsRecord(layer >> 3);
      const i32 tab = layer & 7;
      if (!cls || tab > 2) return false;
      t = Format(cls->wStrSkillTab[tab], {TextArgNumber(v)}) + sep + Str(cls->wStrClassOnly);
      break;
    }
    case 15: {
      // The layer holds the skill above its level, split by the bit count and mask of the data
      // tables. With 6 level bits, layer 3461 = 54 * 64 + 5 is skill 54 at level 5.
      const i32 skill = layer >> bits;
      const char16_t* name = skill > 0 ? SkillName(skill) : nullptr;
      if (!name) return false;
      t = Format(strPos, {TextArgNumber(v), TextArgNumber(0), TextArgNumber(layer & mask), TextArgText(name)});
      break;
    }
    case 16: {
      const char16_t* name = SkillName(layer);
      if (!name) return false;
      t = Format(sId, {TextArgNumber(v), TextArgText(name)});
      break;
    }
    case 17:
    case 18: {
      // Peak period in bits 0-1, the value at the opposite time in 2-11.
      const i32 peak = v & 3, opposite = ((v >> 2) & 0x3FF) - 256;
      i32 position = 0;
      // Without a current act there is no time of day to read, and the opposite value stands in.
      // For v = 1065 the peak is 1 and the opposite value is 266 - 256 = 10.
      WorldAct* act = ClientGetCurrentAct();
      if (act) EnvGetTimeOfDay(act, &position);
      const i32 x = act ? StatsGetTimeOfDayValue(v, position) : opposite;
      static const u16 kPeriods[4] = {21235, 21237, 21234, 21236};
      Text number;
      if (x >= 0)
        number = plus + Number(x);
      else if (v < 0)
        number = Number(x);
      if (func == 18) number += pct;
      t = Str(kPeriods[peak]) + Str(TEXT_LINE_END);
      if (dv == 1) t += number + sep + s;
      if (dv == 2) t += s + sep + number;
      break;
    }
    case 19:
      t = Format(sId, {TextArgNumber(v)});
      break;
    case 20:
    case 21:
      // The sign is turned round: a stored 25 prints as -25 percent and a stored -25 as +25
      // percent.
      t = layout(signedN(-v, true) + pct, s, false);
      break;
    case 22: {
      t = layout(signedN(v, true) + pct, s, false);
      if (const MonTypeRecord* type = DataTablesGetMonTypeRecord(layer))
        t += Str(3997) + sep + Str(type->wStrPlur);
      break;
    }
    case 23: {
      const MonStatsRecord* monster = DataTablesGetMonStatsRecord(layer);
      if (!monster) return false;
      t = layout(Number(v) + pct, s, false) + sep + Str(monster->wNameStr);
      break;
    }
    case 24: {
      const char16_t* name = SkillName(layer >> bits);
      if (!name) break;
      // The value carries two numbers, the first argument in its low byte and the second above it:
      // 5125 = 20 * 256 + 5 gives 5 and 20.
      t = Str(21249) + sep + Number(layer & mask) + sep + name + sep +
          Format(sId, {TextArgNumber(v & 255), TextArgNumber(v >> 8)});
      break;
    }
    case 25:
    case 26:
      t = layout(signedN(-v, false), s, true);
      break;
    case 27:
    case 28: {
      const i32 skill = layer;
      const char16_t* name = SkillName(skill);
      const Text word = Str(4003);
      if (v == 0 || !name || (func == 27 && word.empty())) break;
      i32 shown = v;
      if (func == 28) {
        // The viewer is the described unit if that is a player, else the local player. When the
        // skill belongs to the viewer's class the number shown stops at 3, so a stored 5 reads 3
        // for that class and 5 for others.
        Unit* viewer = unit && unit->eType == UNIT_PLAYER ? unit : GetPlayerUnit();
        if (SkillsGetClass(skill) == UnitGetClassId(viewer) && shown > 3) shown = 3;
      }
      t = signedN(shown, false) + sep + word + sep + name;
      if (func == 27) {
        const i32 cls = SkillsGetClass(skill);
        const CharStatsRecord* row27 = cls >= 0 && cls <= 6 ? DataTablesGetCharStatsRecord(cls) : nullptr;
        t += sep;
        if (row27) t += Str(row27->wStrClassOnly);
      }
      break;
    }
    default:
      return false;
  }
  switch (func) {
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 21:
      t += sep + Str(str2 == 5382 ? 11091 : str2);
      break;
    default:
      break;
  }
  Put(line, kLine, t);
  return true;
}

void ItemDescAppendFixedStatLines(Unit* item, char16_t* out, u32 size) {
  struct Row {
    i32 fileIndex;
    u16 text;
  };
  static const Row kRows[] = {{0, 3498}, {1, 3500}, {2, 3499}, {3, 3501}, {9, 3502}, {7, 3503}};
  const i32 index = ITEMSGetFileIndex(item);
  for (const Row& r : kRows) {
    if (r.fileIndex != index) continue;
    i32 value = StatsGetUnitStat(item, 71, 0);
    // For file indexes 6 to 11 the stat is kept in 256ths: a raw 1280 at index 7 shows as 5. The
    // remaining rows of the table use it unscaled.
    if (index >= 6 && index <= 11) value >>= 8;
    if (value == 0) continue;
    Append(out, size,
           Str(r.text) + Str(TEXT_SEPARATOR) + (value > 0 ? Str(kPlus) : Text()) + Number(value) + Str(TEXT_LINE_END));
  }
}

void ItemDescAppendStatLines(Unit* unit, char16_t* out, u32 size, u32 typeBonus, i32 state, i32 secondState, u32 flags,
                             u32 lineMode) {
  if (!out || size == 0) return;
  const bool isItem = unit && unit->eType == UNIT_ITEM;
  // Items of type 11 get their text from the fixed table alone; none of the list handling below
  // applies to them.
  if (isItem && ItemDescIsA(unit, 11)) {
    ItemDescAppendFixedStatLines(unit, out, size);
    return;
  }
  StatList* main = FindList(unit, state, flags);
  if (!main) return;
  // A scratch list that is linked to no unit, so summing into it leaves the unit's own lists as
  // they are. It has to be freed at the end, so a new early return after this point must free it
  // too. A null unit has no pool to ask for and gets a list with an all-ones owner id.
  StatList* merged = unit ? StatsAllocList(UnitGetMemoryPool(unit), 0, 0, unit->eType, unit->dwUnitId, __FILE__, __LINE__)
                          : StatsAllocList(nullptr, 0, 0, 6, 0xFFFFFFFFu, __FILE__, __LINE__);
  StatsListAddToList(merged, main);
  if (secondState != 0)
    if (StatList* second = FindList(unit, secondState, flags)) StatsListAddToList(merged, second);
  // Mods of socketed items count towards the item's totals, so their lists are merged before any
  // pair or line is computed. They are looked up under the first state alone.
  if (isItem && unit->pInventory)
    for (Unit* s = INVENTORYGetFirstItem(unit->pInventory); s; s = INVENTORYGetNextItem(s))
      if (s->eType == UNIT_ITEM)
        if (StatList* l = FindList(s, state, flags)) StatsListAddToList(merged, l);
  // The walk below skips zero values, so the built-in 50 that ItemDescConvertStatValue adds would
  // not appear on an item without stat 122. This line supplies it; when the stat is present, the
  // converted line already includes the 50.
  if (typeBonus && isItem && ItemDescIsA(unit, 57) && StatsGetUnitStat(unit, 122, 0) == 0)
    Append(out, size, Str(kPlus) + u"50" + Str(kPercent) + Str(TEXT_SEPARATOR) + Str(3554) + Str(TEXT_LINE_END));
  ItemDescRangePairs pairs;
  ItemDescCollectRangePairs(unit, merged, &pairs);
  bool written = false;
  // In line mode an entry is closed by a line end. Otherwise entries run on in one line, and the
  // written flag puts the list separator between them but not before the first.
  auto appendLine = [&](const char16_t* line) {
    if (lineMode) {
      Append(out, size, line);
      TextAppendString(out, size, TEXT_LINE_END);
    } else {
      if (written) {
        TextAppendString(out, size, TEXT_LIST_SEPARATOR);
        TextAppendString(out, size, TEXT_SEPARATOR);
      }
      Append(out, size, line);
    }
    written = true;
  };
  StatEntry entries[kMaxEntries];
  i32 count = 0;
  const u16* order = ItemStatCostDescOrder(&count);
  for (i32 k = 0; order && k < count; ++k) {
    const i32 stat = order[k];
    if (stat >= sgtDataTables.nNumItemStatCost) continue;
    const i32 n = StatsListGetStatEntries(merged, stat, entries, kMaxEntries);
    for (i32 e = 0; e < n; ++e) {
      if (entries[e].nValue == 0) continue;
      if (ItemDescAppendRangeLine(&pairs, stat, out, size)) continue;
      char16_t line[kLine];
      if (!ItemDescBuildStatLine(unit, merged, stat, entries[e].wLayer, entries[e].nValue, line)) continue;
      // Stat 23 repeats what stat 21 already says, and 24 what 22 says, so the second of each
      // couple is dropped when the first is non-zero.
      if (stat == 23 && Get(merged, 21) != 0) continue;
      if (stat == 24 && Get(merged, 22) != 0) continue;
      appendLine(line);
    }
  }
  if (isItem) {
    const ItemsRecord* row = ITEMSGetItemsRecord(unit);
    if (row && row->nDurability && !row->nNodurability && StatsGetUnitStat(unit, 152, 0) <= 0 &&
        StatsGetUnitMaxDurability(unit) == 0)
      appendLine(Str(21240).c_str());
  }
  StatsFreeNonUnitList(merged);
}

// Collects the property lines in a block first, because the prefix belongs in front of the last
// line, which is known only once the text is complete. As texts are composed from the bottom up,
// that line is the topmost on screen. An empty block gets no prefix, so a title does not stand
// alone.
void ItemDescAppendProperties(Unit* item, char16_t* out, u32 size, u32 lineMode, const char16_t* prefix) {
  if (!out || size == 0) return;
  char16_t block[kBlock] = {};
  ItemDescAppendStatLines(item, block, kBlock, 1, 0, RUNEWORD_STATE, ITEM_PROPERTY_LIST_FLAGS, lineMode);
  const Text b(block);
  if (!prefix || b.empty()) {
    Append(out, size, b);
    return;
  }
  std::size_t at = Text::npos;
  // The search starts before the final character, so the newline closing the block is passed over.
  // For "A\nB\n" it stops at index 1, and the prefix goes before "B"; a single line has no inner
  // newline and takes the prefix at its front.
  for (std::size_t i = b.size() >= 2 ? b.size() - 2 : 0; i >= 1 && i < b.size(); --i)
    if (b[i] == u'\n') {
      at = i;
      break;
    }
  if (at == Text::npos) {
    Append(out, size, Text(prefix) + b);
    return;
  }
  Text rest = b.substr(at + 1);
  if (!rest.empty() && rest.back() == u'\n') rest.pop_back();
  Append(out, size, b.substr(0, at) + Str(TEXT_LINE_END) + prefix + rest + Str(TEXT_LIST_SEPARATOR) + Str(TEXT_LINE_END));
}

void ItemDescAppendSetBonusLines(Unit* viewer, Unit* item, char16_t* out, u32 size) {
  if (ITEMSGetQuality(item) != ITEM_QUALITY_SET) return;
  const SetItemsRecord* row = ITEMSGetSetItemsRecord(item);
  if (!row) return;
  auto add = [&](i32 state) { ItemDescAppendStatLines(item, out, size, 0, state, 0, 0, 1); };
  if (row->nAddFunc == 2) {
    const u32 mask = ITEMSGetEquippedSetMask(viewer, item, 1);
    i32 count = 0;
    for (i32 i = 0; i < 6; ++i) count += (mask >> i) & 1;
    // One state fewer than the pieces counted: three pieces show the first two states, and one
    // piece or none shows nothing.
    for (i32 n = 0; n <= count - 2; ++n) add(SET_STATE_FIRST + n);
  } else if (row->nAddFunc == 1) {
    const u32 mask = ITEMSGetEquippedSetMask(viewer, item, 0);
    const i32 p = row->wSetPosition;
    // The item's own position has no state, so later positions move down by one. With the item at
    // position 2, pieces 0, 1 and 3 map to states 0, 1 and 2 from the first.
    for (i32 i = 0; i < 6; ++i)
      if (i != p && ((mask >> i) & 1)) add(i < p ? SET_STATE_FIRST + i : SET_STATE_FIRST + i - 1);
  }
}

void ItemDescAppendFullSetBonusLines(Unit* viewer, Unit* item, char16_t* out, u32 size) {
  if (ITEMSGetQuality(item) != ITEM_QUALITY_SET || !viewer) return;
  const SetItemsRecord* row = ITEMSGetSetItemsRecord(item);
  if (!row) return;
  for (i32 state = SET_STATE_FIRST; state < SET_STATE_FIRST + SET_STATE_COUNT; ++state) {
    StatList* list = FindList(viewer, state, 0);
    // The full bonus lives on the viewer, in one of the set states, and which state a set occupies
    // is not fixed. The stored set id identifies it, and the lines are then built from the viewer
    // instead of the item.
    if (list && StatsListGetBaseStat(list, STATS_SET_ID, 0) == row->nSet) {
      ItemDescAppendStatLines(viewer, out, size, 0, state, 0, 0, 1);
      return;
    }
  }
}

namespace {

// Describes the group's mods as if the socketable sat in that kind of item.
// The item's own property list steps aside meanwhile and comes back after,
// so describing never costs the item its properties.
void DescribeGroup(Unit* item, const GemsRecord* gem, i32 group, i32 kind, char16_t* out, u32 size,
                   const char16_t* title, u32 lineMode) {
  if (!item || !gem || group < 0 || group > 2) return;
  StatList* own = StatsGetListWithStateAndFlag(item, 0, ITEM_PROPERTY_LIST_FLAGS);
  // While the own list is linked, the lookup after describing could return it in place of the
  // trial mods, and it would then be freed.
  if (own) StatsListUnlink(own);
  ITEMMODSApplyQualityMods(kind, nullptr, item, gem, group, 0);
  ItemDescAppendProperties(item, out, size, lineMode, title);
  if (StatList* applied = StatsGetListWithStateAndFlag(item, 0, ITEM_PROPERTY_LIST_FLAGS)) {
    // Unlinked before it is freed, so the item keeps no link to released memory.
    StatsListUnlink(applied);
    StatsFreeNonUnitList(applied);
  }
  // Comes last, after the trial list has gone, so the lookup above cannot pick up the item's own
  // list.
  if (own) StatsListLinkToUnit(item, own, 1);
}

void LogSocketable(Unit* item, const char* what) {
  // Remembers unit ids so that building the same description again does not repeat the message.
  // Null items share the all-ones id and are logged once between them.
  static std::set<u32> logged;
  if (logged.insert(item ? item->dwUnitId : 0xFFFFFFFFu).second)
    LogPrintf("Item %u %s; its socket groups are not shown.", item ? item->dwUnitId : 0xFFFFFFFFu, what);
}

}  // namespace

void ItemDescAppendModGroupJoined(Unit* item, const GemsRecord* gem, i32 group, char16_t* out, u32 size,
                                  const char16_t* title) {
  if (!out || size == 0) return;
  DescribeGroup(item, gem, group, 2, out, size, title, 0);
  const i32 n = Unicode::strlen(out);
  // The caller puts a line end before each group. If the group wrote nothing, this removes that
  // line end again, so an empty group leaves no blank line.
  if (n > 0 && out[n - 1] == u'\n') out[n - 1] = 0;
}

void ItemDescAppendModGroupLines(Unit* item, const GemsRecord* gem, i32 group, char16_t* out, u32 size,
                                 const char16_t* title) {
  if (!out || size == 0) return;
  char16_t block[kBlock] = {};
  // Differs from the joined form in the item kind passed on and in giving every mod its own line.
  // The separate block keeps the search for the title's place within this group's text.
  DescribeGroup(item, gem, group, 5, block, kBlock, title, 1);
  TextAppend(out, size, block);
  const i32 n = Unicode::strlen(out);
  if (n > 0 && out[n - 1] == u'\n') out[n - 1] = 0;
}

void ItemDescBuildSocketableMods(Unit* item, char16_t* out, u32 size) {
  if (!out || size == 0) return;
  // Starts the text afresh, unlike the appending routines above, so the early returns below leave
  // an empty string.
  out[0] = 0;
  // Socketables come from the server's bytes: a wrong one shows nothing.
  if (!item || item->eType != UNIT_ITEM || !ItemDescIsA(item, 53)) {
    LogSocketable(item, "is no socketable");
    return;
  }
  const ItemsRecord* row = ITEMSGetItemsRecord(item);
  const GemsRecord* gem = row ? DataTablesGetGemsRecord(row->nGemoffset) : nullptr;
  if (!row || !gem) {
    LogSocketable(item, row ? "has no gems row" : "has no items row");
    return;
  }
  // Type 20 lists a group's mods in one line, type 74 one mod per line. A socketable of neither
  // type ends with empty text and no log entry.
  const bool joined = ItemDescIsA(item, 20);
  if (!joined && !ItemDescIsA(item, 74)) return;
  const struct {
    u16 title;
    i32 group;
  } kBlocks[] = {{11074, 2}, {11073, 1}, {11076, 1}, {11075, 0}};
  for (const auto& b : kBlocks) {
    TextAppendString(out, size, TEXT_LINE_END);
    const Text title = Str(b.title) + Str(TEXT_SEPARATOR);
    if (joined)
      ItemDescAppendModGroupJoined(item, gem, b.group, out, size, title.c_str());
    else
      ItemDescAppendModGroupLines(item, gem, b.group, out, size, title.c_str());
  }
  TextAppendString(out, size, TEXT_LINE_END);
  TextAppendString(out, size, TEXT_LINE_END);
}
