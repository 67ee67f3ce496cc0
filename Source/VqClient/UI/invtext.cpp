/*
 * Turns item data into the text lines that item popups are made of: names, damage, defence,
 * requirements, durability and the like. Lines are put together as std::u16string from string
 * table entries and numbers, then leave through Put, which cuts them to the caller's buffer. Line
 * builders such as ItemDescDamage empty that buffer first, so an empty result means no such line,
 * while TextAppend and ItemPopupBuildName add to what is there. Names pass through the templates
 * of TextFormatTemplate, which also picks word forms by tag. Stats that depend on the holder are
 * read while ActiveOnViewer has the item's list linked to the viewer.
 */
#include "VqClient/UI/invtext.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>

#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Unicode.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/UI/TextFormat.h"
#include "VqClient/UI/UIShared.h"
#include "VqClient/UI/itemdesc.h"
#include "VqCommon/DATATBLS/Affixes.h"
#include "VqCommon/DATATBLS/CharStats.h"
#include "VqCommon/DATATBLS/Gems.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/QualityItems.h"
#include "VqCommon/DATATBLS/Sets.h"
#include "VqCommon/DATATBLS/UniqueItems.h"
#include "VqCommon/ENVIRONMENT/Environment.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemSets.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/SKILLS/MissileData.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitMath.h"
#include "VqCommon/UNITS/Units.h"

namespace {

constexpr u32 kArgLimit = 200;  // characters kept of one template argument
// A placeholder is % and one digit, %0 to %9, so ten arguments are the most a template can name.
constexpr i32 kMaxArgs = 10;
// Picks the article's form when the noun brings no tag of its own.
constexpr char16_t kDefaultTag[] = u"[ms]";

using Text = std::u16string;

// A missing string becomes empty text, so the results can be joined without null checks.
Text Str(u16 id) {
  const char16_t* s = StringTableGetString(id);
  return s ? Text(s) : Text();
}

// Keeps at most size - 1 characters and terminates the result: "abcde" into size 4 leaves "abc".
// The source is a separate string, so it may have been built from what out held before.
void Put(char16_t* out, u32 size, const Text& text) {
  if (!out || size == 0) return;
  const u32 n = static_cast<u32>(text.size()) < size - 1 ? static_cast<u32>(text.size()) : size - 1;
  for (u32 i = 0; i < n; ++i) out[i] = text[i];
  out[n] = 0;
}

Text Number(i32 value) {
  // The longest value, -2147483648, takes 11 characters and a terminator.
  char digits[16];
  std::snprintf(digits, sizeof(digits), "%d", value);
  Text t;
  for (const char* p = digits; *p; ++p) t += static_cast<char16_t>(*p);
  return t;
}

// The colour must be 0 to 9 to give a digit. Empty text comes back without a code, so it still
// tests as empty afterwards.
Text Coloured(const Text& text, u32 colour) {
  if (text.empty()) return text;
  return Str(3994) + static_cast<char16_t>(u'0' + colour) + text;
}

// A value raised by a bonus: colour 3, then back to colour 0.
Text Marked(const Text& text) { return Coloured(text, 3) + Str(3994) + u"0"; }

Text Compose(u16 format, std::initializer_list<Text> args) {
  // One place more than the arguments can fill, so the list always ends with the null that
  // TextFormatTemplate stops at. The pointers stay valid because the argument list lives until
  // this call returns.
  const char16_t* list[kMaxArgs + 1] = {};
  i32 n = 0;
  for (const Text& a : args)
    if (n < kMaxArgs) list[n++] = a.c_str();
  char16_t out[512];
  TextFormatTemplate(out, 512, StringTableGetString(format), list);
  return out;
}

// An item without a stored name gives empty text.
Text OwnerName(Unit* item) {
  const char* name = ITEMSDataGetPlayerName(item);
  char16_t wide[ITEM_NAME_SIZE + 1] = {};
  if (name) Unicode::toUnicode(wide, name, ITEM_NAME_SIZE + 1);
  return wide;
}

Text Possessive(Unit* item, const Text& name) {
  // Starts out empty, so there is valid text to return even if nothing gets composed. The language
  // is passed on because the form of the possessive depends on it.
  char16_t out[512];
  out[0] = 0;
  Unicode::composePossessive(out, OwnerName(item).c_str(), name.c_str(), 512, StringTableGetLanguage());
  return out;
}

// An affix's text: its name string, or its raw name in parentheses.
Text AffixText(u16 nameStr, const char* rawName) {
  if (nameStr) return Str(nameStr);
  Text t = u"(";
  // Stops after 32 bytes even without a terminator. The step through u8 keeps bytes above 127 from
  // turning into negative values when widened.
  for (i32 i = 0; i < 32 && rawName[i]; ++i) t += static_cast<char16_t>(static_cast<u8>(rawName[i]));
  return t + u")";
}

Text MagicAffix(u16 id) {
  // An id of 0 means no affix and is not looked up. The empty text then fills its place in the
  // name template.
  const MagicAffixRecord* row = id ? DataTablesGetMagicAffixRecord(id) : nullptr;
  return row ? AffixText(row->wNameStr, row->szName) : Text();
}

Text RareAffix(u16 id) {
  const RareAffixRecord* row = DataTablesGetRareAffixRecord(id);
  return row ? AffixText(row->wNameStr, row->szName) : Text();
}

// One log line per item for names built from bytes the server sent.
void LogOnce(Unit* item, const char* what) {
  // Keyed by unit id, so an item whose name is rebuilt every frame is logged once, for the first
  // reason met.
  static std::set<u32> logged;
  if (logged.insert(item->dwUnitId).second) LogPrintf("Item %u: %s; its name is shown plain.", item->dwUnitId, what);
}

// The type tests run from the top and the first match decides; an item that matches none keeps its
// base name.
Text NormalName(Unit* item, const Text& base) {
  const bool book = ITEMSGetType(item) == 18;
  if (ItemDescIsA(item, 22) || ItemDescIsA(item, 18)) {
    // The suffix picks the pair of strings and type 18 takes the first of each pair: suffix 1
    // gives 2201 for type 18 and 2202 otherwise. Any other suffix gives an empty name.
    switch (ITEMSGetSuffix(item, 0)) {
      case 0: return Str(book ? 2199 : 2200);
      case 1: return Str(book ? 2201 : 2202);
      default: return Text();
    }
  }
  if (ItemDescIsA(item, 7)) {
    // Built from the bottom line up: string 5126 if flag 0x8000 is set, the level, the class word,
    // and on top the base name with its owner.
    Text t;
    if (ITEMSDataTestFlags(item, 0x8000)) t += Str(5126) + Str(TEXT_LINE_END);
    t += Str(4141) + Str(TEXT_SEPARATOR) + Number(ITEMSDataGetNameLevel(item)) + Str(TEXT_LINE_END);
    t += Text(ItemDescClassOnly(ITEMSGetFileIndex(item))) + Str(TEXT_LINE_END);
    return t + Possessive(item, base);
  }
  if (ItemDescIsA(item, 40)) {
    const MonStatsRecord* monster = DataTablesGetMonStatsRecord(ITEMSGetFileIndex(item));
    // Without a monster row the template still runs, with empty text for the monster's name.
    return Compose(1716, {monster ? Str(monster->wNameStr) : Text(), base});
  }
  // Takes at least one item in the sockets; an item with only empty sockets keeps its base name.
  if (ITEMSDataTestFlags(item, ITEMFLAG_SOCKETED) && item->pInventory && INVENTORYGetItemCount(item->pInventory) > 0)
    return Compose(1715, {Str(1728), base});
  return base;
}

}  // namespace

// Tests for null, for another kind of unit and for a missing row before it asks for the type, so
// callers can pass any unit.
bool ItemDescIsA(Unit* item, i32 type) {
  return item && item->eType == UNIT_ITEM && ITEMSGetItemsRecord(item) && ITEMSIsA(item, type);
}

void TextAppend(char16_t* out, u32 size, const char16_t* src) {
  if (!out || size == 0 || !src) return;
  u32 n = 0;
  while (n + 1 < size && out[n]) ++n;
  // Size 8 holding "abc" takes four more characters and the terminator. A full buffer is left as
  // it was.
  for (; *src && n + 1 < size; ++n) out[n] = *src++;
  out[n] = 0;
}

void TextAppendString(char16_t* out, u32 size, u16 id) { TextAppend(out, size, StringTableGetString(id)); }

void TextAppendNumber(char16_t* out, u32 size, i32 value) { TextAppend(out, size, Number(value).c_str()); }

// Returns a pointer into the same text, just past its last four-character tag: "[ms]abc" gives
// "abc". Text whose last ']' has no '[' three places before it comes back whole.
const char16_t* TextSkipTagPrefix(const char16_t* text) {
  if (!text) return text;
  i32 last = -1;
  for (i32 i = 0; text[i]; ++i)
    if (text[i] == u']') last = i;
  return last >= 3 && text[last - 3] == u'[' ? text + last + 1 : text;
}

void TextReplaceArg(char16_t* text, u32 size, i32 n, const char16_t* insert) {
  if (!text || size == 0 || !insert || n < 0 || n > 9) return;
  Text t(text);
  const char16_t placeholder[] = {u'%', static_cast<char16_t>(u'0' + n), 0};
  // Only the first occurrence is replaced. Without one the text stays untouched.
  const std::size_t at = t.find(placeholder);
  if (at == Text::npos) return;
  Text ins(insert);
  if (ins.size() > kArgLimit) ins.resize(kArgLimit);
  std::size_t after = at + 2;
  // Avoids a double space: "%0 sword" with "red " gives "red sword". An empty insert leaves the
  // template's space where it is.
  if (!ins.empty() && ins.back() == u' ' && after < t.size() && t[after] == u' ') ++after;
  Put(text, size, t.substr(0, at) + ins + t.substr(after));
}

// Reduces the text in place to the part behind the tag, up to the next '['. From "[ms]le[fs]la"
// the tag "[fs]" leaves "la". Text without the tag is not changed.
void TextPickTaggedVariant(char16_t* text, const char16_t* tag) {
  if (!text || !tag || Unicode::strlen(tag) != 4) return;
  Text t(text);
  const std::size_t at = t.find(tag, 0, 4);
  if (at == Text::npos) return;
  Text rest = t.substr(at + 4);
  const std::size_t end = rest.find(u'[');
  if (end != Text::npos) rest.resize(end);
  // The result is shorter than the text it came from, so the old length is enough room.
  Put(text, static_cast<u32>(t.size()) + 1, rest);
}

// A template may open with a header that names the article and noun arguments. With "a0n1:%0 %1",
// "[ms]le[fs]la" and "[fs]epee", the noun gives up its tag "[fs]", the article becomes "la", and
// the result is "la epee".
void TextFormatTemplate(char16_t* out, u32 size, const char16_t* templ, const char16_t* const* args) {
  if (!out || size == 0) return;
  out[0] = 0;
  if (!templ) return;
  Text list[kMaxArgs];
  i32 count = 0;
  for (; args && args[count] && count < kMaxArgs; ++count) {
    // Arguments are copied because the header step below changes them, while the caller's strings
    // must stay as they are.
    list[count] = args[count];
    if (list[count].size() > kArgLimit) list[count].resize(kArgLimit);
  }
  Text body(templ);
  const std::size_t colon = body.find(u':');
  if (colon != Text::npos) {
    const Text head = body.substr(0, colon);
    i32 article = -1, noun = -1;
    for (std::size_t i = 0; i + 1 < head.size(); ++i) {
      const char16_t c = head[i], d = head[i + 1];
      if (d < u'0' || d > u'9') continue;
      if (c == u'a') article = d - u'0';
      if (c == u'n') noun = d - u'0';
    }
    // A header may name an argument the caller did not give; it is then ignored, as its place in
    // the list is empty.
    if (article >= count) article = -1;
    if (noun >= count) noun = -1;
    body = body.substr(colon + 1);
    auto pick = [&](const Text& tag) {
      // An article that does not begin with a tag has no forms to choose from and is used as
      // given.
      if (list[article].empty() || list[article][0] != u'[') return;
      char16_t buffer[kArgLimit + 1];
      Put(buffer, kArgLimit + 1, list[article]);
      TextPickTaggedVariant(buffer, tag.c_str());
      list[article] = buffer;
    };
    if (article >= 0 && noun >= 0) {
      Text tag = kDefaultTag;
      // The noun's own tag decides the article's form, and it is cut off so that it does not show
      // in the result.
      if (!list[noun].empty() && list[noun][0] == u'[' && list[noun].size() >= 4) {
        tag = list[noun].substr(0, 4);
        list[noun] = list[noun].substr(4);
      }
      pick(tag);
    } else if (article >= 0) {
      pick(kDefaultTag);
    } else if (noun >= 0) {
      list[noun] = list[noun].size() > 4 ? list[noun].substr(4) : Text();
    }
  }
  // Each argument goes in once, in order; the buffer holds the longest body
  // the output can keep.
  Text buffer = body;
  for (i32 i = 0; i < count; ++i) {
    Text work = buffer;
    // Makes room for one more argument of full length, since TextReplaceArg cuts its result to the
    // size it is given.
    work.resize(work.size() + kArgLimit + 2, 0);
    TextReplaceArg(work.data(), static_cast<u32>(work.size()), i, list[i].c_str());
    // Reading up to the first zero drops the padding added above, so the text does not keep
    // growing with each argument.
    buffer = work.c_str();
  }
  Put(out, size, buffer);
}

const char16_t* ItemDescClassOnly(i32 charClass) {
  // The ids fall as the class rises: class 0 has 4011 and class 4 has 4007. Classes 5 and 6
  // continue at 10097 and 10098.
  static const u16 kIds[] = {4011, 4010, 4009, 4008, 4007, 10097, 10098};
  // The class comes from the item's bytes: a class without a word has none.
  if (charClass < 0 || charClass > 6) return u"";
  return StringTableGetString(kIds[charClass]);
}

// An item that is both gets string 22745, a comma, string 3453 and the count from stat 194 in
// parentheses, such as "(3)", all on one line. An item that is neither leaves out empty.
void ItemDescEtherealSocketed(Unit* item, char16_t* out, u32 size) {
  if (!out || size == 0) return;
  out[0] = 0;
  Text t;
  const bool ethereal = ITEMSDataTestFlags(item, ITEMFLAG_ETHEREAL);
  if (ethereal) t += Str(22745);
  if (ITEMSDataTestFlags(item, ITEMFLAG_SOCKETED)) {
    if (ethereal) t += u", ";
    char digits[16];
    std::snprintf(digits, sizeof(digits), "(%i)", StatsGetUnitStat(item, 194, 0));
    t += Str(3453) + Str(TEXT_SEPARATOR);
    for (const char* p = digits; *p; ++p) t += static_cast<char16_t>(*p);
  }
  if (!t.empty()) t += Str(TEXT_LINE_END);
  Put(out, size, t);
}

bool ItemDescPersonalizedName(Unit* item, char16_t* out, u32 size, const char16_t* name) {
  if (!out || size == 0 || !name || !ITEMSDataTestFlags(item, ITEMFLAG_PERSONALIZED)) return false;
  const i32 quality = ITEMSGetQuality(item);
  // ItemPopupBuildName leaves the same range out of its closing possessive step. On false, out
  // keeps its contents.
  if (quality >= 5 && quality <= 9) return false;
  Put(out, size, Possessive(item, name));
  return true;
}

bool ItemDescPersonalized(Unit* item, char16_t* out, u32 size) {
  if (!out || size == 0) return false;
  // out is both the input and the target, so the name is copied before it is overwritten.
  const Text name(out);
  return ItemDescPersonalizedName(item, out, size, name.c_str());
}

void ItemDescDurability(Unit* item, char16_t* out, u32 size) {
  if (!out || size == 0) return;
  out[0] = 0;
  if (!ITEMSGetItemsRecord(item)) return;
  const i32 max = StatsGetUnitMaxDurability(item);
  // Throwable items get no durability line, nor do items whose maximum is below 1.
  if (!ITEMSHasDurability(item) || max < 1 || ITEMSIsThrowable(item)) return;
  const Text sep = Str(TEXT_SEPARATOR);
  Text maxText = Number(max);
  // Any nonzero stat 75 marks the maximum as changed; the current value from stat 72 is never
  // marked.
  if (StatsGetUnitStat(item, 75, 0)) maxText = Marked(maxText);
  Put(out, size,
      Str(3457) + sep + Number(StatsGetUnitStat(item, 72, 0)) + sep + Str(3463) + sep + maxText + Str(TEXT_LINE_END));
}

// Writes the line for whatever level it gets; leaving out low levels is up to the caller.
void ItemDescRequiredLevel(i32 level, char16_t* out, u32 size) {
  Put(out, size, Str(3469) + Str(TEXT_SEPARATOR) + Number(level) + Str(TEXT_LINE_END));
}

namespace {
void Requirement(u16 label, i32 value, char16_t* out, u32 size) {
  if (!out || size == 0) return;
  out[0] = 0;
  // A bonus can bring the sum to 0 or below, as with 12 and -15, and the item then shows no such
  // line.
  if (value > 0) Put(out, size, Str(label) + Str(TEXT_SEPARATOR) + Number(value) + Str(TEXT_LINE_END));
}

// The item's stat list made active on the viewer while its numbers are
// read: stats that grow with the holder (per level) count only there. A list
// not yet under the viewer goes back where it was. A list without such stats
// reads the same anywhere and is left alone (linking would also stir the
// viewer's own stats and their callbacks every frame).
class ActiveOnViewer {
 public:
  ActiveOnViewer(Unit* viewer, Unit* item) : m_viewer(viewer), m_item(item) {
    if (!viewer || !item || !item->pStatList) return;
    if (!(StatsListGetFlags(item->pStatList) & STATLIST_OWNER_OPS)) return;
    // The former owner and the applied value are kept, since the destructor needs both to link the
    // list back.
    m_before = StatsGetUnitParentListOwner(item, &m_applied);
    // A list already under the viewer is not touched, and as m_moved stays false the destructor
    // leaves it there too.
    if (m_before == viewer) return;
    StatsSetItemListActive(viewer, item, 1);
    m_moved = true;
  }
  ~ActiveOnViewer() {
    if (!m_moved) return;
    // The list has to come off the viewer before it can be linked to its former owner. A list that
    // had no owner ends up with none again.
    StatsRemoveItemStats(m_viewer, m_item);
    if (m_before) StatsListLinkToUnit(m_before, m_item->pStatList, m_applied);
  }
  // A copy would undo the same move a second time.
  ActiveOnViewer(const ActiveOnViewer&) = delete;
  ActiveOnViewer& operator=(const ActiveOnViewer&) = delete;

 private:
  Unit* m_viewer;
  Unit* m_item;
  Unit* m_before = nullptr;
  i32 m_applied = 0;
  bool m_moved = false;
};

// The item's value of a stat, and whether a bonus raised it above the item's
// own base.
void DamageStat(Unit* item, i32 stat, i32* value, bool* changed) {
  *value = StatsGetUnitStat(item, stat, 0);
  // Sets the flag but never clears it, so one raised stat of a pair is enough. The caller must
  // start it at false.
  if (StatsGetUnitBaseStat(item, stat, 0) < *value) *changed = true;
}

// The player's time-of-day bonuses on a value: a flat stat and a percent
// stat, each packed by the time of day and read at the act's hour.
i32 TimeOfDayBonus(Unit* player, i32 flatStat, i32 percentStat, i32 value) {
  // Without a player or an act the value comes back unchanged.
  WorldAct* act = ClientGetCurrentAct();
  if (!player || !act) return value;
  i32 position = 0;
  EnvGetTimeOfDay(act, &position);
  // The flat bonus goes in first, so the percentage applies to it as well: 10 with 5 flat and 20
  // percent gives 15, then 18.
  if (const i32 flat = StatsGetUnitStat(player, flatStat, 0)) value += StatsGetTimeOfDayValue(flat, position);
  if (const i32 pct = StatsGetUnitStat(player, percentStat, 0))
    value += MathMulDiv(value, StatsGetTimeOfDayValue(pct, position), 100);
  return value;
}

// A thrown weapon shows what its missile does: physical and elemental
// damage at level 1, poison spread over its seconds, the minimum in the
// element's colour.
Text MissileDamageLine(Unit* item, Unit* player) {
  const i32 m = ITEMSGetMissileType(item);
  // Summed wide: two large rows must not overflow.
  i64 min = i64{MissilesGetMinPhysicalDamage(nullptr, player, m, 1)} + MissilesGetElementalMinDamage(nullptr, player, m, 1);
  i64 max = i64{MissilesGetMaxPhysicalDamage(nullptr, player, m, 1)} + MissilesGetElementalMaxDamage(nullptr, player, m, 1);
  u32 colour = 0;
  switch (MissilesGetElementType(m)) {
    case 1: colour = 1; break;
    case 2: colour = 4; break;
    case 4: colour = 3; break;
    case 5: {
      colour = 2;
      // The length is divided by 25 to get seconds. Lengths under 25 would give 0, so at least 1
      // is used as the divisor.
      const i32 seconds = std::max(1, MissilesGetElementalLength(nullptr, player, m, 1) / 25);
      min /= seconds;
      max /= seconds;
      break;
    }
    default: break;
  }
  // The figures carry eight fractional bits: 1280 shows as 5. Poison of 3072 over a length of 75
  // becomes 1024 a second and shows as 4.
  const i32 low = static_cast<i32>(min >> 8), high = static_cast<i32>(max >> 8);
  const Text sep = Str(TEXT_SEPARATOR);
  Text t = Str(3467) + sep + (colour ? Coloured(Number(low), colour) + Str(3994) + u"0" : Number(low));
  // Equal ends show one number and no range.
  if (high != low) t += sep + Str(3464) + sep + Number(high);
  return t + Str(TEXT_LINE_END);
}

// The viewer's skill 117 while state 101 is on; null otherwise.
Skill* ShieldSkill(Unit* player) {
  if (!player || !UnitHasState(player, 101)) return nullptr;
  return SkillsGetUnitSkill(player, 117);
}

Text DamageLine(Unit* item, Unit* player, u16 label, i32 minStat, i32 maxStat, bool raiseMax = true) {
  i32 min = 0, max = 0;
  bool changed = false;
  ItemDescCalcDamage(item, player, minStat, maxStat, &min, &max, &changed);
  // Keeps the range from closing: 4 and 4 shows as 4 to 5. Callers that pass false get the figures
  // as they are.
  if (raiseMax && max <= min) max = min + 1;
  const Text sep = Str(TEXT_SEPARATOR);
  Text minText = Number(min);
  // A raise in either stat sets the flag, but only the minimum is painted.
  if (changed) minText = Marked(minText);
  return Str(label) + sep + minText + sep + Str(3464) + sep + Number(max) + Str(TEXT_LINE_END);
}
}  // namespace

void ItemDescCalcDamage(Unit* item, Unit* player, i32 minStat, i32 maxStat, i32* min, i32* max, bool* changed) {
  *min = *max = 0;
  *changed = false;
  if (!item) return;
  {
    // The inner scope ends the temporary link before the player's stats 272 and 273 are read
    // below, so a list linked just for this reading does not count in them.
    ActiveOnViewer active(player, item);
    DamageStat(item, minStat, min, changed);
    DamageStat(item, maxStat, max, changed);
  }
  *min = TimeOfDayBonus(player, 272, 273, *min);
  *max = TimeOfDayBonus(player, 272, 273, *max);
}

void ItemDescRequiredStrength(i32 rowValue, i32 bonus, char16_t* out, u32 size) {
  Requirement(3458, rowValue + bonus, out, size);
}

void ItemDescRequiredDexterity(i32 rowValue, i32 bonus, char16_t* out, u32 size) {
  Requirement(3459, rowValue + bonus, out, size);
}

void ItemDescDamage(Unit* item, Unit* player, char16_t* out, u32 size) {
  if (!out || size == 0) return;
  out[0] = 0;
  const ItemsRecord* row = ITEMSGetItemsRecord(item);
  if (!row) return;
  // Items of type 38 show their missile's damage and nothing of their own.
  if (ItemDescIsA(item, 38)) {
    Put(out, size, MissileDamageLine(item, player));
    return;
  }
  Text t;
  // A weapon held either way shows both grips to a player.
  if (player && player->eType == UNIT_PLAYER && row->nX1or2handed)
    t = DamageLine(item, player, 3465, 21, 22, false) + DamageLine(item, player, 3466, 23, 24, false);
  else
    t = ITEMSIsTwoHanded(item) ? DamageLine(item, player, 3466, 23, 24) : DamageLine(item, player, 3465, 21, 22);
  // A throwable item gets a further line from stats 159 and 160, which stands above the others on
  // screen.
  if (ITEMSIsThrowable(item)) t += DamageLine(item, player, 3467, 159, 160);
  Put(out, size, t);
}

void ItemDescDefense(Unit* item, Unit* player, char16_t* out, u32 size) {
  if (!out || size == 0) return;
  out[0] = 0;
  if (!item) return;
  i32 value = 0;
  bool changed = false;
  {
    ActiveOnViewer active(player, item);
    value = StatsGetUnitStat(item, 31, 0);
    // A value that differs from its base in either direction is marked. The test comes before the
    // time-of-day bonus, so that bonus alone does not mark the number.
    changed = StatsGetUnitBaseStat(item, 31, 0) != value;
  }
  value = TimeOfDayBonus(player, 268, 269, value);
  Text number = Number(value);
  if (changed) number = Marked(number);
  Put(out, size, Str(3461) + Str(TEXT_SEPARATOR) + number + Str(TEXT_LINE_END));
}

// Adds the item's stat 20, the class's block factor and, with ShieldSkill, the skill's share. 30
// and 25 give 55%, marked when the limit is 30; 70 and 25 give 95, shown as 75%.
void ItemDescPercentLine(Unit* item, Unit* player, char16_t* out, u32 size, i32 limit) {
  if (!out || size == 0) return;
  out[0] = 0;
  if (!ITEMSGetItemsRecord(item)) return;
  // Summed wide: the item's stat comes from the server's bytes.
  i64 sum = StatsGetUnitStat(item, 20, 0);
  if (const CharStatsRecord* cls = player ? DataTablesGetCharStatsRecord(UnitGetClassId(player)) : nullptr)
    sum += cls->nBlockFactor;
  if (Skill* skill = ShieldSkill(player)) sum += SkillsGetParam12ByLevel(117, SkillsGetLevel(player, skill, 1));
  // The lower bound keeps the cast to 32 bits in range when the sum is far below zero.
  const i32 value = sum > 75 ? 75 : static_cast<i32>(std::max<i64>(sum, INT32_MIN));
  if (value == 0) return;
  const Text number = Number(value) + u"%";
  Put(out, size, Str(11018) + (value > limit ? Marked(number) : number) + u"\n");
}

void ItemDescStackCount(Unit* item, char16_t* out, u32 size) {
  if (!out || size == 0) return;
  out[0] = 0;
  if (!ITEMSGetItemsRecord(item)) return;
  const i32 count = StatsGetUnitStat(item, 70, 0);
  // An item that can stack shows its count even at 0; others show it only from 1 up.
  if (count >= 1 || ITEMSGetMaxStack(item) >= 1)
    Put(out, size, Str(3462) + Str(TEXT_SEPARATOR) + Number(count) + Str(TEXT_LINE_END));
}

// Puts the item's name above the count, without a line end after it. A count below 1 leaves out
// empty, name included.
void ItemDescQuantityLine(const ItemsRecord* row, Unit* item, char16_t* out, u32 size) {
  if (!out || size == 0) return;
  out[0] = 0;
  const i32 count = StatsGetUnitStat(item, 70, 0);
  if (!row || count < 1) return;
  Put(out, size,
      Str(3462) + Str(TEXT_SEPARATOR) + Number(count) + Str(TEXT_LINE_END) +
          TextSkipTagPrefix(StringTableGetString(row->wNamestr)));
}

// Serves items of type 51 and type 15, which differ in their label. The base range comes from the
// row, and only type 51 adds the damage of skill 117.
void ItemDescThrowDamage(Unit* item, const ItemsRecord* row, Unit* player, char16_t* out, u32 size) {
  if (!out || size == 0) return;
  out[0] = 0;
  const bool shield = ItemDescIsA(item, 51);
  if (!row || !(shield || ItemDescIsA(item, 15))) return;
  i32 min = row->nMindam, max = row->nMaxdam;
  if (Skill* skill = shield ? ShieldSkill(player) : nullptr) {
    const i32 level = SkillsGetLevel(player, skill, 1);
    // The skill's damage carries eight fractional bits, so 1536 adds 6.
    min += SkillsGetMinDamage(player, 117, level, 1) / 256;
    max += SkillsGetMaxDamage(player, 117, level, 1) / 256;
  }
  const Text sep = Str(TEXT_SEPARATOR);
  Put(out, size,
      Str(shield ? 3468 : 21782) + sep + Number(min) + sep + Str(3464) + sep + Number(max) + Str(TEXT_LINE_END));
}

namespace {
// The grade line's tables. Every weapon shows one; the five tier words run
// from the lowest; between values 10 and 27 the grade climbs a step every six,
// a step sooner for kind 35 (the second column of each five-byte row).
struct TierKind {
  i16 type;
  u16 label;
};
constexpr TierKind kTierKinds[] = {{45, 10210}};
constexpr u16 kTierWords[5] = {10211, 10212, 10213, 10214, 10215};
constexpr i32 kTierRows = 18;
// One row of five cells for each value from 10 to 27; only the first two cells of a row are filled
// and read.
struct TierGrid {
  u8 cell[kTierRows * 5];
};
constexpr TierGrid MakeTierGrid() {
  TierGrid g{};
  for (i32 k = 0; k < kTierRows; ++k) {
    g.cell[k * 5] = static_cast<u8>(2 + k / 6);
    // Adding 3 moves each step three values earlier: value 13 is row 3 and holds 2 in the first
    // column but 3 here. The cap matters from row 15 on, where the sum would reach 5.
    g.cell[k * 5 + 1] = static_cast<u8>(std::min(4, 2 + (k + 3) / 6));
  }
  return g;
}
constexpr TierGrid kTierGrid = MakeTierGrid();
}  // namespace

void ItemDescQualityTier(Unit* item, Unit* player, char16_t* out, u32 size) {
  if (!out || size == 0) return;
  out[0] = 0;
  const TierKind* kind = nullptr;
  for (const TierKind& k : kTierKinds)
    if (ItemDescIsA(item, k.type)) {
      kind = &k;
      break;
    }
  if (!kind) return;
  // The value comes from the player and not from the item, so the same item can show different
  // words to different viewers.
  const i32 v = ITEMSGetDescTier(player);
  i32 tier = 1;
  // Values of 28 and up take tier 5 and those below 10 keep tier 1, so the lookup stays within the
  // 18 rows. v * 5 - 50 is the start of row v - 10: 22 gives cell 60, which holds 4.
  if (v >= 28)
    tier = 5;
  else if (v >= 10)
    tier = kTierGrid.cell[v * 5 - 50 + (ItemDescIsA(item, 35) ? 1 : 0)];
  const Text sep = Str(TEXT_SEPARATOR);
  Put(out, size, Str(kind->label) + sep + Str(3996) + sep + Str(kTierWords[tier - 1]) + Str(TEXT_LINE_END));
}

void ItemDescCharges(const ItemsRecord* row, Unit* item, Unit* player, char16_t* out, u32 size) {
  if (!out || size == 0) return;
  out[0] = 0;
  // Kinds outside 1 to 4 have no line, and neither has a row that uses string 5382.
  if (!row || row->nSpelldesc < 1 || row->nSpelldesc > 4 || row->wSpelldescstr == 5382) return;
  const u16 id = row->wSpelldescstr;
  const Text end = Str(TEXT_LINE_END);
  // Kind 1 is plain text and returns before the formula is evaluated. Kind 4 puts the value inside
  // its string, while kinds 2 and 3 put it behind.
  if (row->nSpelldesc == 1) {
    Put(out, size, Str(id) + end);
    return;
  }
  const i32 value = ITEMSCalcEvaluate(item, player, row->nSpelldesccalc);
  if (row->nSpelldesc == 4) {
    char16_t line[512];
    TextFormatString(id, line, 512, {TextArgNumber(value)});
    Put(out, size, line + end);
    return;
  }
  Put(out, size, Str(id) + Str(TEXT_SEPARATOR) + Number(value) + end);
}

void ItemDescSocketableMods(Unit* item, char16_t* out, u32 size) {
  if (!out || size == 0) return;
  out[0] = 0;
  if (!ItemDescIsA(item, 53)) return;
  ItemDescBuildSocketableMods(item, out, size);
  // Comes after the lines built above, so string 11080 stands over them on screen.
  TextAppendString(out, size, 11080);
  TextAppendString(out, size, TEXT_LINE_END);
}

void ItemDescEmptyLine(char16_t* out, u32 size) {
  // Appends without clearing, so the caller has to pass a buffer that already holds terminated
  // text.
  TextAppendString(out, size, 20438);
  TextAppendString(out, size, TEXT_LINE_END);
}

void ItemDescSocketedNames(Unit* unit, char16_t* out, u32 size) {
  if (!out || size == 0) return;
  out[0] = 0;
  if (!unit || !unit->pInventory) return;
  Text t;
  bool any = false;
  for (Unit* it = INVENTORYGetFirstItem(unit->pInventory); it; it = INVENTORYGetNextItem(it)) {
    // Items of other types in the sockets are passed over, as are those without a gems row.
    if (!INVENTORYUnitIsItem(it) || !ItemDescIsA(it, 74)) continue;
    const ItemsRecord* row = ITEMSGetItemsRecord(it);
    const GemsRecord* gem = row ? DataTablesGetGemsRecord(row->nGemoffset) : nullptr;
    if (!gem) continue;
    // The opening string is written before the first name only, and the closing quote after the
    // last. Names "ab" and "cd" give string 20506 followed by abcd and the quote.
    if (!any) t += Str(20506);
    any = true;
    // Takes at most six bytes of the name, so a name that fills the field needs no terminator.
    for (i32 i = 0; i < 6 && gem->szName[i]; ++i) t += static_cast<char16_t>(static_cast<u8>(gem->szName[i]));
  }
  if (any) t += Text(u"'") + Str(TEXT_LINE_END);
  Put(out, size, t);
}

// Returns the first identified set item of the given row, or null, also for a null inventory. The
// set popup uses it to colour the member list.
Unit* InvFindSetItemInInventory(Inventory* inventory, i32 setItemRow) {
  for (Unit* it = inventory ? INVENTORYGetFirstItem(inventory) : nullptr; it; it = INVENTORYGetNextItem(it)) {
    if (!INVENTORYUnitIsItem(it) || ITEMSGetQuality(it) != ITEM_QUALITY_SET) continue;
    if (!ITEMSDataTestFlags(it, ITEMFLAG_IDENTIFIED)) continue;
    const u8 page = ITEMSDataGetPage(it);
    const i8 nodePage = INVENTORYGetItemNodePage(it);
    // Both page values must pass: the one in the item's data and the one on its inventory node.
    // The first is a single byte, so the last test means exactly 255.
    if (!(page == 0 || page == 3 || page == 4 || page >= 255)) continue;
    if (!(nodePage == 1 || nodePage == 3 || nodePage == 4)) continue;
    const SetItemsRecord* row = ITEMSGetSetItemsRecord(it);
    if (row && row->wRow == setItemRow) return it;
  }
  return nullptr;
}

// y is the lower edge and the box extends upwards from it. All edges count as inside: x 100, y 200
// and 28 each way cover 100 to 128 and 172 to 200.
bool InvMouseInRect(i32 x, i32 y, i32 width, i32 height) {
  const i32 mx = GetMouseX(), my = GetMouseY();
  return x <= mx && mx <= x + width && y - height <= my && my <= y;
}

// Appends the name behind the text already in out, without a line end after it. Two-part names put
// the base line first, so the item's own name stands above it on screen.
void ItemPopupBuildName(Unit* item, char16_t* out, u32 size) {
  if (!out || size == 0 || !item) return;
  const u32 start = static_cast<u32>(Unicode::strlen(out));
  // Stops when there is no room for even one character, so size - start is at least 2 at the end.
  if (start + 1 >= size) return;
  const ItemsRecord* row = ITEMSGetItemsRecord(item);
  if (!row) {
    LogOnce(item, "its class has no items row");
    return;
  }
  const Text base = TextSkipTagPrefix(StringTableGetString(row->wNamestr));
  const Text end = Str(TEXT_LINE_END);
  const bool personal = ITEMSDataTestFlags(item, ITEMFLAG_PERSONALIZED);
  Text name;
  bool check = true;  // the quality-below-5 possessive step applies
  // Tested before the identified flag and the quality, so neither changes the name of such an
  // item. If its own string is missing or empty, the separator takes that place.
  if (ITEMSDataTestFlags(item, ITEMFLAG_RUNEWORD)) {
    const char16_t* own = StringTableGetString(ITEMSGetPrefix(item, 0));
    name = base + end + Coloured(own && *own ? Text(own) : Str(TEXT_SEPARATOR), 4);
  } else if (!ITEMSDataTestFlags(item, ITEMFLAG_IDENTIFIED)) {
    // Only the base name is given, so the quality does not show in the words.
    name = base;
  } else {
    switch (ITEMSGetQuality(item)) {
      case ITEM_QUALITY_LOW: {
        const LowQualityItemsRecord* low = DataTablesGetLowQualityItemsRecord(ITEMSGetFileIndex(item));
        if (low) name = Compose(1712, {Str(low->wNameStr), base});
        break;
      }
      case ITEM_QUALITY_NORMAL:
        name = NormalName(item, base);
        break;
      case ITEM_QUALITY_HIGH:
        name = Compose(1711, {Str(1727), base});
        break;
      case ITEM_QUALITY_MAGIC:
        // An item may have just one of the two affixes; the other passes as empty text.
        name = Compose(1714, {MagicAffix(ITEMSGetPrefix(item, 0)), base, MagicAffix(ITEMSGetSuffix(item, 0))});
        break;
      case ITEM_QUALITY_SET: {
        const SetItemsRecord* set = ITEMSGetSetItemsRecord(item);
        if (!set) break;
        name = base + end;
        // The owner's name goes on the upper line, with the set item's own name, and not on the
        // base line.
        if (set->wNameStr) name += personal ? Possessive(item, Str(set->wNameStr)) : Compose(10089, {Str(set->wNameStr)});
        break;
      }
      case ITEM_QUALITY_RARE:
      case ITEM_QUALITY_CRAFTED:
      case ITEM_QUALITY_TEMPERED: {
        const Text rare = Compose(1718, {RareAffix(ITEMSGetRarePrefix(item)), RareAffix(ITEMSGetRareSuffix(item))});
        name = base + end + (personal ? Possessive(item, rare) : rare);
        break;
      }
      case ITEM_QUALITY_UNIQUE: {
        const i32 index = ITEMSGetFileIndex(item);
        // A negative index is never looked up. Without a row the item shows its base name.
        const UniqueItemsRecord* unique = index >= 0 ? DataTablesGetUniqueItemsRecord(index) : nullptr;
        if (!unique) {
          name = base;
          break;
        }
        // Rows with nSkipName set leave out the base line, so the unique name stands alone.
        if (row->nSkipName == 0) name = base + end;
        const Text own = TextSkipTagPrefix(StringTableGetString(unique->wNameStr));
        name += personal ? Possessive(item, own) : own;
        break;
      }
      default:
        LogOnce(item, "its quality is not one of 1-9");
        name = base;
        // A quality outside 1 to 9 would pass the range test below, so this flag is what keeps the
        // name plain.
        check = false;
        break;
    }
  }
  const i32 quality = ITEMSGetQuality(item);
  // The cases for qualities 5 to 9 handle the owner themselves, and a second possessive here would
  // name the owner twice.
  if (check && personal && (quality < 5 || quality > 9)) name = Possessive(item, name);
  if (row->nQuest) {
    // With the row's check on, stat 356 below the current difficulty gives colour 1, such as 1
    // against 2. Otherwise quest items get colour 4, apart from the code "leg ".
    if (row->nQuestdiffcheck && StatsGetUnitStat(item, 356, 0) < ClientGetDifficulty())
      name = Coloured(name, 1);
    else if (row->dwCode != ItemCode("leg "))
      name = Coloured(name, 4);
  }
  Put(out + start, size - start, name);
}
