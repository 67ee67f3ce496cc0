// The single lines of an item's description and its name lines, as the item
// popup, the belt and the shops put them together, and the two routines that
// fill localised name templates. Every builder writes 16-bit text into the
// caller's buffer (size in characters, terminator included) and cuts there;
// texts are composed bottom line first, each line closed by the line end.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;
struct Inventory;
struct ItemsRecord;

// String ids with a fixed role in the description texts.
inline constexpr u16 TEXT_SEPARATOR = 3995;
inline constexpr u16 TEXT_LINE_END = 3998;
inline constexpr u16 TEXT_LIST_SEPARATOR = 3852;

// ---- text helpers ----
// Appends src to out as far as it fits.
void TextAppend(char16_t* out, u32 size, const char16_t* src);
// Appends a string table text.
void TextAppendString(char16_t* out, u32 size, u16 id);
// Appends a number printed with "%d".
void TextAppendNumber(char16_t* out, u32 size, i32 value);

// Whether an item with an items row is of the item type (an item whose
// class names no row, as server bytes may, is of none).
bool ItemDescIsA(Unit* item, i32 type);

// ---- templates ----
// The text after a four-character grammar tag such as "[ms]" ending at its
// last ']'; else the whole text.
const char16_t* TextSkipTagPrefix(const char16_t* text);
// Replaces the first "%n" of text by insert (an insert ending in a space eats
// a space after the placeholder); nothing when there is none. The result is
// cut at size.
void TextReplaceArg(char16_t* text, u32 size, i32 n, const char16_t* insert);
// Where the four-character tag occurs, text becomes what follows it up to
// the next '['.
void TextPickTaggedVariant(char16_t* text, const char16_t* tag);
// Fills a name template ("a0n1:%0 %1" or a plain body) with a null-ended
// list of at most ten arguments, each cut at 200 characters.
void TextFormatTemplate(char16_t* out, u32 size, const char16_t* templ, const char16_t* const* args);

// ---- single lines ----
// The class-restriction word of class 0-6; empty for any other class.
const char16_t* ItemDescClassOnly(i32 charClass);
void ItemDescEtherealSocketed(Unit* item, char16_t* out, u32 size);
// The item's name (out's current text) in its owner's possessive form, for a
// personalised item of a quality outside 5-9; false leaves out alone.
bool ItemDescPersonalized(Unit* item, char16_t* out, u32 size);
// The same for a given name.
bool ItemDescPersonalizedName(Unit* item, char16_t* out, u32 size, const char16_t* name);
void ItemDescDurability(Unit* item, char16_t* out, u32 size);
void ItemDescRequiredLevel(i32 level, char16_t* out, u32 size);
void ItemDescRequiredStrength(i32 rowValue, i32 bonus, char16_t* out, u32 size);
void ItemDescRequiredDexterity(i32 rowValue, i32 bonus, char16_t* out, u32 size);
// A stat pair of the item with its stat list active on the player (stats that
// grow with the holder count), changed when a bonus raised either above the
// item's base, then the player's time-of-day damage bonuses.
void ItemDescCalcDamage(Unit* item, Unit* player, i32 minStat, i32 maxStat, i32* min, i32* max, bool* changed);
// The weapon damage lines of the item as the player holds it.
void ItemDescDamage(Unit* item, Unit* player, char16_t* out, u32 size);
void ItemDescDefense(Unit* item, Unit* player, char16_t* out, u32 size);
// The block chance line: the item's stat 20 plus the viewer's class bonus,
// at most 75; nothing for 0; the number in colour 3 above the limit.
void ItemDescPercentLine(Unit* item, Unit* player, char16_t* out, u32 size, i32 limit);
void ItemDescStackCount(Unit* item, char16_t* out, u32 size);
// The quantity line of a stack of item (at least one), then the row's name.
void ItemDescQuantityLine(const ItemsRecord* row, Unit* item, char16_t* out, u32 size);
// The shield's bash and the boot's kick: the row's damage, a shield's raised
// by the viewer's own skill 117 while state 101 is on.
void ItemDescThrowDamage(Unit* item, const ItemsRecord* row, Unit* player, char16_t* out, u32 size);
// The weapon's grade for the viewer: the kind's label, string 3996 and the
// tier word.
void ItemDescQualityTier(Unit* item, Unit* player, char16_t* out, u32 size);
// The row's use line (its spelldesc kind 1-4, string and formula); the
// formula reads the item first, the player second.
void ItemDescCharges(const ItemsRecord* row, Unit* item, Unit* player, char16_t* out, u32 size);
// A socketable's four socket groups, closed by string 11080.
void ItemDescSocketableMods(Unit* item, char16_t* out, u32 size);
void ItemDescEmptyLine(char16_t* out, u32 size);
// The letters of the jewels socketed in the unit.
void ItemDescSocketedNames(Unit* unit, char16_t* out, u32 size);
// The first identified set item on the worn or carried pages whose set-item
// row is setItemRow; null when none.
Unit* InvFindSetItemInInventory(Inventory* inventory, i32 setItemRow);
// Whether the mouse lies in the box of width and height whose bottom is y.
bool InvMouseInRect(i32 x, i32 y, i32 width, i32 height);

// ---- name lines ----
// The item's one or two name lines (nothing for a null item).
void ItemPopupBuildName(Unit* item, char16_t* out, u32 size);
