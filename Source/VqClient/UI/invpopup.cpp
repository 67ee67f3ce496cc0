/*
 * Builds the text, colour and anchor of the popup for the hovered item, and sets the hover texts
 * of the panel buttons. InvPanelDrawHoverInfo drives it: the button texts go first, then
 * ItemPopupBuild checks the hover and hands on to ItemPopupCompose, which picks one form by the
 * item's kind. A form fills separate line buffers through the ItemDesc helpers and appends them to
 * one text from the bottom line to the top, with a shop's price line after the name. Place comes
 * last in each form because it measures the finished text.
 */
#include "VqClient/UI/invpopup.h"
#include "VqClient/UI/UIShared.h"

#include <set>

#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Unicode.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/UI/CmdTbl.h"
#include "VqClient/UI/Panel.h"
#include "VqClient/UI/PanelStandIns.h"
#include "VqClient/UI/UIPanels.h"
#include "VqClient/UI/UIStandIn.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UI/inv.h"
#include "VqClient/UI/invtext.h"
#include "VqClient/UI/itemdesc.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UI/npcmenu.h"
#include "VqClient/UI/npcshop.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/Sets.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemRequirements.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemSets.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Monsters/Monsters.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitMath.h"
#include "VqCommon/UNITS/Units.h"
#include "VqWin/Src/VqWinFont.h"

namespace {

constexpr u32 kBlock = 512;  // characters of one block
// Characters of a single-line buffer, terminator included; helpers given this size cut longer
// text.
constexpr u32 kLine = 256;

// Modes 1 to 9 get a price line; mode 0 and the grid panels from 11 up do not.
bool ShopMode(i32 mode) { return mode >= 1 && mode <= 9; }

// One log line per item class for items the tables cannot describe: their
// bytes came from the server.
void LogClassOnce(u32 classId, const char* what) {
  // Keyed by class alone and kept while the program runs, so a popup rebuilt every frame logs a
  // class once, for the first reason met.
  static std::set<u32> logged;
  if (logged.insert(classId).second) LogPrintf("Item class %u: %s.", classId, what);
}

// Appends a block in its colour; an empty block gets no code.
void Add(char16_t* out, const char16_t* block, u32 colour) {
  // Callers can therefore pass buffers that no helper filled. A text made of empty blocks stays
  // empty, which ItemPopupCompose reads as no popup.
  if (!block || !block[0]) return;
  u32 n = static_cast<u32>(Unicode::strlen(out));
  auto put = [&](const char16_t* s) {
    // Stops at index 1023 at the latest, which leaves that place for the terminator; longer text
    // is cut without notice.
    for (; s && *s && n < ITEM_POPUP_MAX; ++s) out[n++] = *s;
  };
  // The colour becomes one digit behind string 3994, so 4 gives '4'. Only 0 to 9 make a digit.
  const char16_t digit[] = {static_cast<char16_t>(u'0' + colour), 0};
  put(StringTableGetString(3994));
  put(digit);
  put(block);
  out[n] = 0;
}

// Joins the string and its line end in one block first, so that a single colour code covers both.
void AddString(char16_t* out, u16 id, u32 colour) {
  char16_t block[kLine] = {};
  TextAppendString(block, kLine, id);
  TextAppendString(block, kLine, TEXT_LINE_END);
  Add(out, block, colour);
}

// UIQualityTextColour has the first say. Only when it returns false do the socketed and ethereal
// flags count, giving 5, or 0 with neither set.
u32 QualityColour(Unit* item) {
  u32 colour = 0;
  if (UIQualityTextColour(ITEMSGetQuality(item), &colour)) return colour;
  return ITEMSDataTestFlags(item, ITEMFLAG_SOCKETED) || ITEMSDataTestFlags(item, ITEMFLAG_ETHEREAL) ? 5 : 0;
}

// The trailing space belongs to each four-character code. General paints these items' names in
// colour 8.
bool MarkedCode(u32 code) {
  static const u32 kCodes[] = {ItemCode("ceh "), ItemCode("bet "), ItemCode("tes "), ItemCode("fed "),
                               ItemCode("toa "), ItemCode("dhn "), ItemCode("bey "), ItemCode("mbr "),
                               ItemCode("pk1 "), ItemCode("pk2 "), ItemCode("pk3 ")};
  for (u32 c : kCodes)
    if (c == code) return true;
  return false;
}

// Anchors the popup on the item's top, or below the item when it would
// leave the top of the screen.
void Place(const ItemPopupHover& hover, ItemPopup* popup, u32 centre) {
  // The height is taken from popup->text as it stands, so lines added after this call would not be
  // counted in the position.
  i32 width = 0, height = 0;
  VqWinGetTextSize(popup->text, &width, &height);
  popup->x = hover.centreX;
  // With top 200 and height 150 the difference is 50, so y is 200. With top 100, bottom 130 and
  // the same height it is negative, so y becomes 280. A difference of exactly 0 also goes below.
  popup->y = hover.top - height > 0 ? hover.top : hover.bottom + height;
  popup->centre = centre;
}

// The requirement lines both the general and the set popup show.
struct Requirements {
  char16_t level[kLine] = {};
  char16_t strength[kLine] = {};
  char16_t dexterity[kLine] = {};
  char16_t classLine[kLine] = {};
  // Nonzero means met. AddRequirements turns that into colour 0, and a zero into colour 1.
  i32 strengthOk = 0, dexterityOk = 0, levelOk = 0;
  u32 classColour = 0;
};

// Fills the lines without placing them, so each form can choose where they go. The row must not be
// null, which ItemPopupCompose and the set popup check beforehand; the viewer may be null as far
// as the class line is concerned.
void BuildRequirements(Unit* item, Unit* viewer, const ItemsRecord* row, Requirements* r) {
  ITEMSCheckRequirements(item, viewer, 0, &r->strengthOk, &r->dexterityOk, &r->levelOk);
  const i32 cls = ITEMSGetTypeClass(item);
  // Class 7 gets no line. The others count up from string 10917, so class 3 shows string 10920.
  if (cls != 7) {
    TextAppendString(r->classLine, kLine, static_cast<u16>(10917 + cls));
    TextAppendString(r->classLine, kLine, TEXT_LINE_END);
    // Without a viewer the class counts as not matching, and the line gets colour 1.
    r->classColour = !viewer || UnitGetClassId(viewer) != cls ? 1 : 0;
  }
  // An unidentified item shows no level line, and a requirement of 1 or less is left out as well.
  if (ITEMSDataTestFlags(item, ITEMFLAG_IDENTIFIED)) {
    const i32 level = ITEMSGetLevelRequirement(item, viewer);
    if (level > 1) ItemDescRequiredLevel(level, r->level, kLine);
  }
  if (ItemDescIsA(item, 45) || ItemDescIsA(item, 50)) {
    // Stat 91 is a percentage of the row's requirement. A row value of 50 with stat 91 at -20
    // gives -10, and an ethereal item loses 10 more, so the line shows 50 - 20 = 30. Base and
    // bonus are passed apart and added by the helper, which writes nothing when the sum is not
    // positive.
    const i32 pct = StatsGetUnitStat(item, 91, 0);
    const i32 cut = ITEMSDataTestFlags(item, ITEMFLAG_ETHEREAL) ? 10 : 0;
    if (row->nReqdex > 0)
      ItemDescRequiredDexterity(row->nReqdex, MathMulDiv(row->nReqdex, pct, 100) - cut, r->dexterity, kLine);
    if (row->nReqstr > 0)
      ItemDescRequiredStrength(row->nReqstr, MathMulDiv(row->nReqstr, pct, 100) - cut, r->strength, kLine);
  }
}

// The text runs from the bottom line up, so the level ends lowest of the four and the class line
// highest.
void AddRequirements(char16_t* out, const Requirements& r) {
  Add(out, r.level, r.levelOk ? 0 : 1);
  Add(out, r.strength, r.strengthOk ? 0 : 1);
  Add(out, r.dexterity, r.dexterityOk ? 0 : 1);
  Add(out, r.classLine, r.classColour);
}

// The weapon, block and defence lines of items of types 45, 51 and 50.
struct CombatLines {
  // All buffers start empty and stay so unless their test passes, so the forms add them without
  // asking which apply.
  char16_t tier[kLine] = {};
  char16_t damage[kBlock] = {};
  char16_t throwDamage[kLine] = {};
  char16_t percent[kLine] = {};
  char16_t defense[kLine] = {};
};

// bootKick: the boots' line for class 6 (the set popup has none).
void BuildCombatLines(Unit* item, Unit* viewer, const ItemsRecord* row, CombatLines* c, bool bootKick) {
  // Items of neither type 45 nor 50 leave the whole struct empty.
  if (!(ItemDescIsA(item, 45) || ItemDescIsA(item, 50))) return;
  if (ItemDescIsA(item, 45)) {
    // A negative value in either stat drops the damage block, but the tier line is still built.
    if (StatsGetUnitStat(item, 21, 0) >= 0 && StatsGetUnitStat(item, 22, 0) >= 0)
      ItemDescDamage(item, viewer, c->damage, kBlock);
    ItemDescQualityTier(item, viewer, c->tier, kLine);
  }
  const i32 cls = ITEMSGetTypeClass(item);
  // With no viewer the class is -1, which matches neither of the class tests below.
  const i32 viewerClass = viewer ? UnitGetClassId(viewer) : -1;
  // Needs a viewer of class 3 and an item that is either open to all classes (7) or bound to class
  // 3.
  if (ItemDescIsA(item, 51) && viewerClass == 3 && (cls == 7 || cls == 3)) {
    ItemDescThrowDamage(item, row, viewer, c->throwDamage, kLine);
    ItemDescPercentLine(item, viewer, c->percent, kLine, row->nBlock);
  } else if (bootKick && ItemDescIsA(item, 15) && viewerClass == 6) {
    ItemDescThrowDamage(item, row, viewer, c->throwDamage, kLine);
  }
  if (ItemDescIsA(item, 50) && StatsGetUnitStat(item, 31, 0) > 0) ItemDescDefense(item, viewer, c->defense, kLine);
}

// Builds the name in its own empty buffer, because ItemPopupBuildName appends and the name needs a
// colour code of its own. The size is capped at that buffer.
void AddName(char16_t* out, Unit* item, u32 size, u32 colour) {
  char16_t name[kLine] = {};
  ItemPopupBuildName(item, name, size < kLine ? size : kLine);
  Add(out, name, colour);
}

// The short forms' name lines: 128 characters on top of text.
void NameLines(Unit* item, char16_t* text) {
  // Text of 30 characters gives a size of 158, so the name can add 127 characters and the
  // terminator. The cap keeps the size within the forms' buffers.
  const u32 size = static_cast<u32>(Unicode::strlen(text)) + 128;
  ItemPopupBuildName(item, text, size < ITEM_POPUP_MAX + 1 ? size : ITEM_POPUP_MAX + 1);
}

void Finish(Unit* item, const ItemPopupHover& hover, ItemPopup* popup, const char16_t* text, bool refuseEthereal) {
  // The shop branch copies the text into the popup itself. The other branch compares pointers
  // first, since clearing popup->text would wipe the source if both were the same buffer.
  if (ShopMode(hover.panelMode))
    ItemPopupAppendPriceLine(item, hover.panelMode, popup->text, ITEM_POPUP_MAX + 1, text, refuseEthereal);
  else if (popup->text != text) {
    popup->text[0] = 0;
    TextAppend(popup->text, ITEM_POPUP_MAX + 1, text);
  }
}

// Shows string 3455, a class line, the name and the price, and none of the item's stats. The price
// function is called directly because ItemPopupCompose comes here only in a shop mode.
bool Gamble(const ItemPopupHover& hover, ItemPopup* popup) {
  Unit* item = hover.item;
  char16_t text[ITEM_POPUP_MAX + 1] = {};
  TextAppendString(text, ITEM_POPUP_MAX + 1, 3455);
  TextAppendString(text, ITEM_POPUP_MAX + 1, TEXT_LINE_END);
  static const struct {
    i32 types[3];
    u16 id;
  } kClassLines[] = {{{60, 85, 86}, 10917}, {{87, -1, -1}, 10917}, {{64, 68, -1}, 10918}, {{62, 69, -1}, 10919},
                     {{63, 70, -1}, 10920}, {{61, 71, -1}, 10921}, {{66, 72, 73}, 10922}, {{65, 67, 88}, 10923}};
  // The class line is looked up by item type, with -1 filling unused places. Type 68 finds string
  // 10918; a type in no row gets no class line.
  const i32 type = ITEMSGetType(item);
  for (const auto& c : kClassLines)
    if (type == c.types[0] || type == c.types[1] || type == c.types[2]) {
      TextAppendString(text, ITEM_POPUP_MAX + 1, c.id);
      TextAppendString(text, ITEM_POPUP_MAX + 1, TEXT_LINE_END);
      break;
    }
  NameLines(item, text);
  char16_t coloured[ITEM_POPUP_MAX + 1] = {};
  // The lines were joined without a colour, so one code in front covers them all.
  Add(coloured, text, 0);
  ItemPopupAppendPriceLine(item, hover.panelMode, popup->text, ITEM_POPUP_MAX + 1, coloured);
  popup->colour = 0;
  Place(hover, popup, 1);
  return true;
}

// Works in two passes: it first fills one buffer per line, then appends them in screen order. The
// row is used unchecked, as ItemPopupCompose has already turned away items without one.
bool General(Unit* viewer, const ItemPopupHover& hover, ItemPopup* popup) {
  Unit* item = hover.item;
  const ItemsRecord* row = ITEMSGetItemsRecord(item);
  const bool identified = ITEMSDataTestFlags(item, ITEMFLAG_IDENTIFIED);
  Requirements req;
  BuildRequirements(item, viewer, row, &req);
  CombatLines combat;
  BuildCombatLines(item, viewer, row, &combat, true);

  char16_t socket[kLine] = {}, durability[kLine] = {}, socketable[kBlock] = {}, letters[kLine] = {};
  char16_t type13[kLine] = {}, stack[kLine] = {}, charges[kBlock] = {}, properties[kBlock * 2] = {};
  if (ItemDescIsA(item, 45) || ItemDescIsA(item, 50)) ItemDescEtherealSocketed(item, socket, kLine);
  if (!ITEMSIsAmmunition(item)) ItemDescDurability(item, durability, kLine);
  if (ItemDescIsA(item, 53)) ItemDescSocketableMods(item, socketable, kBlock);
  if (ITEMSHasInventory(item)) ItemDescSocketedNames(item, letters, kLine);
  if (ItemDescIsA(item, 13)) ItemDescEmptyLine(type13, kLine);
  if (identified) {
    // A socketed item shows no stack count, and an unidentified one shows neither count nor
    // properties.
    if (!ITEMSDataTestFlags(item, ITEMFLAG_SOCKETED)) ItemDescStackCount(item, stack, kLine);
    ItemDescAppendProperties(item, properties, kBlock * 2, 1, nullptr);
  }
  // The use line shares the stack count's block: kinds 1-3 take its place,
  // kind 4 follows it.
  ItemDescCharges(row, item, viewer, charges, kBlock);
  if (charges[0] && row->nSpelldesc <= 3) stack[0] = 0;
  TextAppend(stack, kLine, charges);

  // Later tests override earlier ones. A broken item ends in colour 1 whatever its quality, and an
  // unidentified item on the NPC's side of a shop drops to 0 unless it is marked, of type 74 or
  // broken.
  u32 nameColour = QualityColour(item);
  if (!identified && ShopMode(hover.panelMode) && hover.npcSide) nameColour = 0;
  if (MarkedCode(row->dwCode) || ItemDescIsA(item, 74)) nameColour = 8;
  if (ITEMSDataTestFlags(item, ITEMFLAG_BROKEN)) nameColour = 1;

  char16_t text[ITEM_POPUP_MAX + 1] = {};
  // The first block added is the lowest on screen and the name, added last, is at the top. To move
  // a line on screen, move its Add call.
  Add(text, socket, 3);
  Add(text, properties, 3);
  if (!identified) AddString(text, 3455, 1);
  Add(text, combat.tier, 0);
  AddRequirements(text, req);
  Add(text, durability, 0);
  Add(text, socketable, 0);
  Add(text, type13, 0);
  Add(text, stack, 0);
  Add(text, combat.damage, 0);
  Add(text, combat.throwDamage, 0);
  Add(text, combat.percent, 0);
  Add(text, combat.defense, 0);
  Add(text, letters, 4);
  AddName(text, item, 256, nameColour);

  // Runs before the quest step below, so that a price line is taken into the quest colour too.
  Finish(item, hover, popup, text, true);
  popup->colour = 0;
  if (row->nQuest && row->dwCode != ItemCode("leg ")) {
    char16_t quest[ITEM_POPUP_MAX + 1] = {};
    if (hover.panelMode == 0 && UnitGetMode(item) == 0) {
      // Two codes have a hint string; 0 means no hint. It is shown with the inventory alone and
      // the item in mode 0.
      const u16 id = row->dwCode == ItemCode("bkd ") ? 2205 : row->dwCode == ItemCode("box ") ? 2204 : 0;
      if (id) {
        TextAppendString(quest, ITEM_POPUP_MAX + 1, id);
        TextAppendString(quest, ITEM_POPUP_MAX + 1, TEXT_LINE_END);
      }
    }
    // The finished text is copied behind the hint, which puts the hint at the bottom. The copy
    // must exist before popup->text is cleared, because Add then writes it back under colour 4.
    TextAppend(quest, ITEM_POPUP_MAX + 1, popup->text);
    popup->text[0] = 0;
    Add(popup->text, quest, 4);
    popup->colour = 4;
  }
  Place(hover, popup, 1);
  return true;
}

}  // namespace

void ItemPopupAppendPriceLine(Unit* item, i32 shopKind, char16_t* dest, u32 size, const char16_t* text,
                              bool refuseEthereal) {
  if (!dest || size == 0) return;
  // dest may be the text itself, in which case the lines are appended in place and nothing is
  // cleared.
  if (dest != text) {
    dest[0] = 0;
    TextAppend(dest, size, text);
  }
  char16_t line[kLine] = {};
  if (refuseEthereal && shopKind == 4 && ITEMSDataTestFlags(item, ITEMFLAG_ETHEREAL)) {
    TextAppendString(dest, size, TEXT_LINE_END);
    TextAppendString(line, kLine, 22746);
    Add(dest, line, 1);
  }
  char16_t price[65] = {};
  Unit* player = GetPlayerUnit();
  // Is 1 when the player's own inventory holds the item, and 0 otherwise, also when there is no
  // player or no inventory.
  const u32 mine = player && player->pInventory && INVENTORYIsItemInInventory(player->pInventory, item) ? 1 : 0;
  i32 cost = 0;
  // A true result with an empty price adds nothing. A false result adds the refusal, string 3333,
  // except in shop kind 4.
  if (NpcShopGetPriceText(item, mine, &cost, price, 65)) {
    if (price[0]) {
      // The text ends with the name, which has no line end of its own, so the line end has to come
      // before the price.
      TextAppendString(dest, size, TEXT_LINE_END);
      TextAppend(dest, size, price);
    }
  } else if (shopKind != 4) {
    TextAppendString(dest, size, TEXT_LINE_END);
    char16_t refusal[kLine] = {};
    TextAppendString(refusal, kLine, 3333);
    Add(dest, refusal, 1);
  }
}

bool ItemPopupShowSetItem(Unit* shown, const ItemPopupHover& hover, ItemPopup* popup) {
  Unit* item = hover.item;
  Unit* viewer = shown;
  // A monster without a special class does not serve as viewer. The controlled unit takes its
  // place for requirements, bonuses and the member list.
  if (shown && shown->eType == UNIT_MONSTER && !MonsterGetSpecialClass(shown)) viewer = GetControlUnit();
  const ItemsRecord* row = ITEMSGetItemsRecord(item);
  const SetItemsRecord* setItem = ITEMSGetSetItemsRecord(item);
  // A negative set number is never looked up. Without a set the function returns false before it
  // touches the popup.
  const SetsRecord* set = setItem && setItem->nSet >= 0 ? DataTablesGetSetsRecord(setItem->nSet) : nullptr;
  if (!row || !set) return false;

  Requirements req;
  BuildRequirements(item, viewer, row, &req);
  CombatLines combat;
  BuildCombatLines(item, viewer, row, &combat, false);
  char16_t durability[kLine] = {}, socket[kLine] = {}, properties[kBlock * 2] = {};
  char16_t partial[kBlock * 2] = {}, full[kBlock * 2] = {}, members[kBlock] = {}, setName[kLine] = {};
  ItemDescDurability(item, durability, kLine);
  if (ITEMSDataTestFlags(item, ITEMFLAG_SOCKETED)) {
    ItemDescEtherealSocketed(item, socket, kLine);
    ItemDescAppendProperties(item, properties, kBlock * 2, 1, nullptr);
  }
  ItemDescAppendSetBonusLines(viewer, item, partial, kBlock * 2);
  if (UnitGetMode(item) == 1) ItemDescAppendFullSetBonusLines(viewer, item, full, kBlock * 2);
  for (i32 k = 0; k < set->nMembers; ++k) {
    const SetItemsRecord* member = DataTablesGetSetMember(set->wIndex, k);
    // Members without a row or a name string are left out of the list.
    if (!member || !member->wNameStr) continue;
    const char16_t* args[] = {StringTableGetString(member->wNameStr), nullptr};
    char16_t line[kLine] = {};
    TextFormatTemplate(line, kLine, StringTableGetString(10089), args);
    TextAppendString(line, kLine, TEXT_LINE_END);
    // The search accepts a null inventory, so only the viewer needs a test. A member that is found
    // shows in colour 2, a missing one in colour 1.
    const bool worn = viewer && InvFindSetItemInInventory(viewer->pInventory, member->wRow);
    Add(members, line, worn ? 2 : 1);
  }
  TextAppendString(setName, kLine, set->wName);
  TextAppendString(setName, kLine, TEXT_LINE_END);

  char16_t text[ITEM_POPUP_MAX + 1] = {};
  // Each member line already begins with its own colour code, which follows the 2 given here and
  // takes over from it.
  Add(text, members, 2);
  Add(text, setName, 4);
  if (full[0]) {
    // The set name already ended its line, so this adds an empty line before the full set's
    // bonuses, and only when there are some.
    TextAppendString(text, ITEM_POPUP_MAX + 1, TEXT_LINE_END);
    Add(text, full, 4);
  }
  TextAppendString(text, ITEM_POPUP_MAX + 1, TEXT_LINE_END);
  Add(text, partial, 2);
  Add(text, socket, 3);
  Add(text, properties, 3);
  AddRequirements(text, req);
  Add(text, durability, 0);
  Add(text, combat.tier, 0);
  Add(text, combat.damage, 0);
  Add(text, combat.throwDamage, 0);
  Add(text, combat.percent, 0);
  Add(text, combat.defense, 0);
  AddName(text, item, 256, ITEMSDataTestFlags(item, ITEMFLAG_BROKEN) ? 1 : 2);
  Finish(item, hover, popup, text, false);
  popup->colour = 0;
  Place(hover, popup, 1);
  return true;
}

// Puts the stack count lowest, then two hint strings when the inventory is open alone, then the
// name. Unlike the general form it is not centred on its anchor.
bool ItemPopupShowType18(const ItemPopupHover& hover, ItemPopup* popup) {
  Unit* item = hover.item;
  if (ITEMSGetType(item) != 18 || !ITEMSGetItemsRecord(item)) return false;
  char16_t text[ITEM_POPUP_MAX + 1] = {};
  ItemDescStackCount(item, text, kLine);
  if (hover.panelMode == 0) {
    TextAppendString(text, ITEM_POPUP_MAX + 1, 2203);
    TextAppendString(text, ITEM_POPUP_MAX + 1, TEXT_LINE_END);
    TextAppendString(text, ITEM_POPUP_MAX + 1, 2206);
    TextAppendString(text, ITEM_POPUP_MAX + 1, TEXT_LINE_END);
  }
  NameLines(item, text);
  char16_t coloured[ITEM_POPUP_MAX + 1] = {};
  Add(coloured, text, 0);
  Finish(item, hover, popup, coloured, true);
  popup->colour = 0;
  Place(hover, popup, 0);
  return true;
}

bool ItemPopupShowTransmogrify(const ItemPopupHover& hover, ItemPopup* popup) {
  Unit* item = hover.item;
  const ItemsRecord* row = ITEMSGetItemsRecord(item);
  if (!row || !row->nTransmogrify) return false;
  char16_t text[ITEM_POPUP_MAX + 1] = {};
  // Looks up the item this one turns into by its code. Its name is the lowest line, with string
  // 5387 above it and the item's own name on top.
  const ItemsRecord* target = DataTablesGetItemsRecord(DataTablesGetItemsIndexFromCode(row->dwTMogType));
  if (target) {
    TextAppend(text, ITEM_POPUP_MAX + 1, TextSkipTagPrefix(StringTableGetString(target->wNamestr)));
    TextAppendString(text, ITEM_POPUP_MAX + 1, TEXT_LINE_END);
  } else {
    // The popup stays useful without the line the tables cannot fill.
    LogClassOnce(item->dwClassId, "its transmogrify type names no items row");
  }
  TextAppendString(text, ITEM_POPUP_MAX + 1, 5387);
  TextAppendString(text, ITEM_POPUP_MAX + 1, TEXT_LINE_END);
  NameLines(item, text);
  char16_t coloured[ITEM_POPUP_MAX + 1] = {};
  Add(coloured, text, 0);
  Finish(item, hover, popup, coloured, true);
  popup->colour = 0;
  Place(hover, popup, 0);
  return true;
}

bool ItemPopupBuild(Unit* shown, Unit* viewer, const ItemPopupHover& hover, ItemPopup* popup) {
  if (!popup) return false;
  // Cleared before the tests, so a refused hover leaves an empty text and not that of the previous
  // frame.
  popup->text[0] = 0;
  Unit* item = hover.item;
  if (!item || item->eType != UNIT_ITEM || !(hover.onGrid || hover.onBodyLoc)) return false;
  // A unit that carries an item on its cursor gets no popup.
  if (!shown || !shown->pInventory || INVENTORYGetCursorItem(shown->pInventory)) return false;
  // While the trade panel is open, an item outside the shown unit's inventory is accepted too.
  if (!GetUIStateUnchecked(UIStateTrade) && !INVENTORYIsItemInInventory(shown->pInventory, item)) return false;
  return ItemPopupCompose(shown, viewer, hover, popup);
}

bool ItemPopupCompose(Unit* shown, Unit* viewer, const ItemPopupHover& hover, ItemPopup* popup) {
  if (!popup) return false;
  popup->text[0] = 0;
  Unit* item = hover.item;
  if (!item || item->eType != UNIT_ITEM) return false;
  if (!ITEMSGetItemsRecord(item)) {
    LogClassOnce(item->dwClassId, "it has no items row, so it shows no popup");
    return false;
  }
  bool shown_ = false;
  // The order of these tests decides the form. Gambling comes first, or a set or transmogrify item
  // offered there would get its own popup. An unidentified set item fails the set test and falls
  // through to the later ones.
  if (hover.onGrid && hover.npcSide && NpcShopIsGamble() && ShopMode(hover.panelMode))
    shown_ = Gamble(hover, popup);
  else if (ITEMSCanTransmogrify(item))
    shown_ = ItemPopupShowTransmogrify(hover, popup);
  else if (ITEMSGetQuality(item) == ITEM_QUALITY_SET && ITEMSDataTestFlags(item, ITEMFLAG_IDENTIFIED))
    shown_ = ItemPopupShowSetItem(shown, hover, popup);
  else if (ITEMSGetType(item) == 18)
    shown_ = ItemPopupShowType18(hover, popup);
  else
    shown_ = General(viewer, hover, popup);
  popup->text[ITEM_POPUP_MAX] = 0;
  // A form that succeeded but wrote no text still counts as no popup.
  return shown_ && popup->text[0];
}

namespace {

bool Open(u32 state) { return GetUIStateUnchecked(state) != 0; }

// The panel buttons' hover texts; the mouse rectangles are inclusive.
void ButtonHoverTexts(const ItemPopupHover& hover) {
  if (BeltIsPopupRowsShown()) return;
  i32 w = 0, h = 0;
  ClientGetScreenSize(&w, &h);
  const i32 offX = UIGetPanelOffsetX(), offY = UIGetPanelOffsetY();
  const i32 mx = GetMouseX(), my = GetMouseY();
  auto over = [&](i32 left, i32 right, i32 top, i32 bottom) {
    return left <= mx && mx <= right && top <= my && my <= bottom;
  };
  // This panel is measured from the left edge, so the offset is added. The tests after it measure
  // from the screen's right edge and subtract it.
  if (Open(UIStateHirelingInventory) && over(offX + 272, offX + 304, offY + h - 95, offY + h - 63))
    VqWinSetHoverText(StringTableGetString(4144), offX + 287, offY + h - 98, 0, 1);
  const bool right = Open(UIStateInventory) || Open(UIStateTrade) || Open(UIStateStash) || Open(UIStateShop) ||
                     Open(UIStateItemUse) || Open(UIStateCube);
  if (!right) return;
  // On an 800 by 600 screen with no offsets this covers x 498 to 530 and y 504 to 536, with the
  // text at 513, 501.
  if (over(w - offX - 302, w - offX - 270, offY + h - 96, offY + h - 64))
    VqWinSetHoverText(StringTableGetString(4144), w - offX - 287, offY + h - 99, 0, 1);
  if (!NpcMenuIsBusy() && over(w - offX - 237, w - offX - 217, offY + h - 87, offY + h - 69)) {
    const i32 mode = hover.panelMode;
    // Modes not named here, such as 0 and 14, get string 4125.
    const u16 id = mode == 1 ? 4099 : mode == 11 ? 4129 : (mode == 12 || mode == 13 || mode == 15) ? 4126 : 4125;
    VqWinSetHoverText(StringTableGetString(id), w - offX - 222, offY + h - 89, 0, 1);
  }
  if (ClientIsExpansionGame() && SysIsExpansionInstalled() && InvPointInWeaponTab(my, mx)) {
    char16_t text[kLine] = {};
    TextAppendString(text, kLine, 22726);
    // The swap key's name, its second binding first.
    for (u32 slot : {1u, 0u})
      if (KeyBindingIsSet(44, slot)) {
        TextAppendString(text, kLine, 3997);
        TextAppend(text, kLine, KeyBindingGetKeyName(44, slot));
        break;
      }
    VqWinSetHoverText(text, mx > offX + 500 ? offX + 600 : offX + 368, 21 - offY, 0, 1);
  }
}

}  // namespace

namespace {
// Null means no watcher, and the draw function tests it before each call.
ItemPopupWatcher gPopupWatcher = nullptr;
}  // namespace

void ItemPopupSetWatcher(ItemPopupWatcher watcher) { gPopupWatcher = watcher; }

void InvPanelDrawHoverInfo(Unit* shown, u32 useControlled, const ItemPopupHover& hover) {
  ButtonHoverTexts(hover);
  Unit* viewer = shown;
  // Without a controlled unit the shown unit stays the viewer.
  if (useControlled && GetControlUnit()) viewer = GetControlUnit();
  // One buffer shared by all calls; ItemPopupBuild empties it before anything else.
  static ItemPopup popup;
  if (ItemPopupBuild(shown, viewer, hover, &popup)) {
    VqWinSetHoverText(popup.text, popup.x, popup.y, popup.colour, popup.centre);
    if (gPopupWatcher) {
      // Starts at 1 because the last line has no line end: two line ends make three lines.
      u32 lines = 1;
      for (const char16_t* c = popup.text; *c; ++c) lines += *c == u'\n';
      gPopupWatcher(hover.item, lines);
    }
  } else if (gPopupWatcher) {
    // Also called on frames without a popup, so the watcher learns that the last one is gone.
    gPopupWatcher(nullptr, 0);
  }
}
