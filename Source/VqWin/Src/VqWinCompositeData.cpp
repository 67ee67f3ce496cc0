/*
 * Turns the appearance bytes of a menu figure into graphics codes, weapon classes and colour maps.
 * VqWinCompositeLoadData reads the item tables from the data archive and VqWinCompositeBuildData
 * numbers the figures they name into appearance rows. VqWinNormalizeAppearance then converts bytes
 * that name rows of the fixed table, and VqWinCompositeWeaponClass merges what both hands hold
 * into one class. All of it works on one shared state, so the tables must be loaded before the
 * lookups mean anything; when loading fails the rows stay empty. The item palettes live in the
 * same state but are loaded and freed on their own.
 */
#include "VqWin/Src/VqWinCompositeData.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "Corbel/Src/Support.h"
#include "VqCommon/DATATBLS/ItemTypes.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqWin/Src/VqWinArchive.h"
#include "VqWin/Src/VqWinComposite.h"

// The menus read the same compiled records the game's tables write.
static_assert(sizeof(ItemTypesRecord) == ITEMTYPES_RECORD_SIZE && sizeof(ItemsRecord) == ITEM_RECORD_SIZE);
// Records are read below by raw byte offset, not through the structs, so a moved field must stop
// the build here rather than yield wrong parents or codes at run time.
static_assert(offsetof(ItemTypesRecord, nEquiv1) == ITEMTYPE_EQUIV1_AT &&
              offsetof(ItemTypesRecord, nEquiv2) == ITEMTYPE_EQUIV2_AT);
static_assert(offsetof(ItemsRecord, dwCode) == ITEM_CODE_AT && offsetof(ItemsRecord, dwAlternategfx) == ITEM_ALTGFX_AT &&
              offsetof(ItemsRecord, dwWclass) == ITEM_WCLASS_AT &&
              offsetof(ItemsRecord, dwX2handedwclass) == ITEM_2HWCLASS_AT && offsetof(ItemsRecord, nType) == ITEM_TYPE_AT);

namespace {

// A row's position is the appearance value itself, so rows must not be sorted, removed or merged,
// even where a code such as "spr" or "hal" occurs twice.
struct FixedRow {
  const char* code;
  // 0 for figures that are not held as weapons; otherwise an index as VqWinWeaponClassToken takes
  // it.
  u32 weaponClass;
  // Row number in the itemtypes table, the starting point for VqWinItemTypeIsA.
  u32 itemType;
};

// Older appearance bytes name these rows directly.
constexpr FixedRow kFixed[COMPOSITE_FIXED_ROWS] = {
    {"", 0, 1}, {"lit", 0, 1}, {"med", 0, 1}, {"hvy", 0, 1}, {"cap", 0, 37}, {"skp", 0, 37}, {"hlm", 0, 37},
    {"fhl", 0, 37}, {"ghm", 0, 37}, {"crn", 0, 37}, {"msk", 0, 37}, {"cpe", 0, 3}, {"clk", 0, 3}, {"rob", 0, 3},
    {"qui", 0, 3}, {"lea", 0, 3}, {"hla", 0, 3}, {"stu", 0, 3}, {"rng", 0, 3}, {"scl", 0, 3}, {"chn", 0, 3},
    {"brs", 0, 3}, {"spl", 0, 3}, {"plt", 0, 3}, {"fld", 0, 3}, {"gth", 0, 3}, {"ful", 0, 3}, {"buc", 0, 2},
    {"lrg", 0, 2}, {"kit", 0, 2}, {"tow", 0, 2}, {"lgl", 0, 16}, {"mgl", 0, 16}, {"hgl", 0, 16}, {"lbt", 0, 15},
    {"mbt", 0, 15}, {"hbt", 0, 15}, {"lbl", 0, 19}, {"mbl", 0, 19}, {"hbl", 0, 19}, {"bhm", 0, 37},
    {"bsh", 0, 2}, {"spk", 0, 2}, {"wnd", 4, 25}, {"ywn", 4, 25}, {"bwn", 4, 25}, {"clb", 4, 29}, {"hax", 4, 43},
    {"ssd", 4, 30}, {"scm", 4, 30}, {"mac", 4, 36}, {"axe", 4, 28}, {"flc", 4, 30}, {"lsd", 4, 30},
    {"fla", 4, 36}, {"hdm", 4, 31}, {"whm", 4, 31}, {"crs", 4, 30}, {"fls", 4, 30}, {"gpl", 2, 38},
    {"gps", 2, 38}, {"opl", 2, 38}, {"ops", 2, 38}, {"dgr", 2, 32}, {"d33", 2, 32}, {"g33", 2, 32},
    {"dir", 2, 32}, {"jav", 2, 33}, {"glv", 2, 33}, {"pil", 2, 33}, {"clm", 5, 30}, {"gsd", 5, 30},
    {"spr", 3, 33}, {"tri", 3, 33}, {"pik", 3, 33}, {"spr", 3, 33}, {"sbw", 6, 27}, {"lbw", 6, 27},
    {"sbb", 6, 27}, {"lbb", 6, 27}, {"sst", 8, 26}, {"lst", 8, 26}, {"cst", 8, 26}, {"bst", 8, 26},
    {"lax", 8, 28}, {"scy", 8, 34}, {"gix", 8, 28}, {"btx", 8, 28}, {"hal", 8, 34}, {"mau", 8, 31},
    {"pax", 8, 34}, {"hal", 8, 34}, {"hxb", 7, 35}, {"lxb", 7, 35}, {"tax", 4, 43}, {"spc", 4, 29},
    {"sbr", 4, 30}, {"mst", 4, 36}, {"scp", 4, 24}, {"gpm", 2, 38}, {"opm", 2, 38}, {"tkf", 2, 42},
    {"bld", 2, 32}, {"bsd", 4, 30}, {"bsw", 4, 30}, {"2hs", 5, 30}, {"brn", 3, 33}, {"hbw", 6, 27},
    {"cbw", 6, 27}, {"swb", 6, 27}, {"lwb", 6, 27}, {"wst", 8, 26}, {"bax", 8, 28}, {"bar", 8, 34},
    {"gax", 8, 28}, {"rxb", 7, 35}, {"mxb", 7, 35}, {"zbt", 0, 1}, {"aar", 0, 3}, {"ltp", 0, 3}, {"sml", 0, 2},
    {"gts", 0, 3}, {"aqv", 0, 40}, {"cqv", 0, 40}, {"vbl", 0, 19}, {"tbl", 0, 19}, {"vgl", 0, 16},
    {"tgl", 0, 16}, {"vbt", 0, 15}, {"tbt", 0, 15}, {"flb", 5, 30}, {"mpi", 4, 28}, {"bal", 4, 43},
    {"leg", 4, 29}, {"qlt", 0, 3}, {"2ax", 4, 28}, {"wax", 4, 28}, {"gwn", 4, 36}, {"gma", 8, 36},
    {"wsd", 4, 30}, {"gis", 5, 30}, {"bld", 2, 32}, {"bkf", 2, 32}, {"ssp", 2, 33}, {"tsp", 2, 33},
    {"spe", 3, 33}, {"vou", 8, 34}, {"wsc", 8, 34}, {"kri", 2, 32}, {"spt", 2, 33}, {"gsc", 2, 24},
    {"wsp", 2, 24}, {"hst", 3, 26}, {"msf", 3, 26}, {"hfh", 4, 36}, {"9ha", 4, 28}, {"9ax", 4, 28},
    {"92a", 4, 28}, {"9mp", 4, 28}, {"9wa", 4, 28}, {"9la", 8, 28}, {"9ba", 8, 28}, {"9bt", 8, 28},
    {"9ga", 8, 28}, {"9gi", 8, 28}, {"9wn", 4, 25}, {"9yw", 4, 25}, {"9bw", 4, 25}, {"9gw", 4, 25},
    {"9cl", 4, 36}, {"9sc", 4, 24}, {"9qs", 4, 24}, {"9ws", 4, 24}, {"9sp", 4, 36}, {"9ma", 4, 36},
    {"9mt", 4, 36}, {"9fl", 4, 36}, {"9wh", 4, 36}, {"9m9", 8, 36}, {"9gm", 8, 36}, {"9ss", 4, 30},
    {"9sm", 4, 30}, {"9sb", 4, 30}, {"9fc", 4, 30}, {"9cr", 4, 30}, {"9bs", 4, 30}, {"9ls", 4, 30},
    {"9wd", 4, 30}, {"92h", 4, 30}, {"9cm", 4, 30}, {"9gs", 4, 30}, {"9b9", 4, 30}, {"9fb", 4, 30},
    {"9gd", 4, 30}, {"9dg", 2, 32}, {"9di", 2, 32}, {"9kr", 2, 32}, {"9bl", 2, 32}, {"9tk", 2, 42},
    {"9ta", 4, 43}, {"9bk", 2, 42}, {"9b8", 4, 43}, {"9ja", 2, 33}, {"9pi", 2, 33}, {"9s9", 2, 33},
    {"9gl", 2, 33}, {"9ts", 2, 33}, {"9sr", 3, 33}, {"9tr", 3, 33}, {"9br", 3, 33}, {"9st", 3, 33},
    {"9p9", 3, 33}, {"9b7", 8, 34}, {"9vo", 8, 34}, {"9s8", 8, 34}, {"9pa", 8, 34}, {"9h9", 8, 34},
    {"9wc", 8, 34}, {"8ss", 8, 26}, {"8ls", 8, 26}, {"8cs", 8, 26}, {"8bs", 8, 26}, {"8ws", 8, 26},
    {"8sb", 6, 27}, {"8hb", 6, 27}, {"8lb", 6, 27}, {"8cb", 6, 27}, {"8s8", 6, 27}, {"8l8", 6, 27},
    {"8sw", 6, 27}, {"8lw", 6, 27}, {"8lx", 7, 35}, {"8mx", 7, 35}, {"8hx", 7, 35}, {"8rx", 7, 35},
    {"xap", 0, 37}, {"xkp", 0, 37}, {"xlm", 0, 37}, {"xhl", 0, 37}, {"xhm", 0, 37}, {"xrn", 0, 37},
    {"xsk", 0, 37}, {"xui", 0, 3}, {"xea", 0, 3}, {"xla", 0, 3}, {"xtu", 0, 3}, {"xng", 0, 3}, {"xcl", 0, 3},
    {"xhn", 0, 3}, {"xrs", 0, 3}, {"xpl", 0, 3}, {"xlt", 0, 3}, {"xld", 0, 3}, {"xth", 0, 3}, {"xul", 0, 3}
};

// Position decides the slot: name 0 fills slot 1, because slots count from 1.
constexpr const char* kPaletteNames[COMPOSITE_PALETTE_SLOTS] = {"grey",    "grey2",    "gold",    "brown",
                                                           "greybrown", "invgrey", "invgrey2", "invgreybrown"};
// One map is 256 bytes, an entry for each palette index; a palette file holds its maps back to
// back.
constexpr u32 kPaletteBytes = COMPOSITE_COLOR_MAPS * 256;

// Row numbers of the itemtypes table. They are compared with the parent links read from that
// table, so they hold only as long as its row order does.
constexpr u32 kTypeArmor = 3, kTypeBoots = 15, kTypeGloves = 16, kTypeHelm = 37, kTypeAnyWeapon = 45,
              kTypeMissileWeapon = 50, kTypeAnyArmor = 51, kTypeThrown = 75;

// The two parent types of an item type; zero or a negative number means no parent.
struct Equiv {
  i32 first, second;
};

// rowCount works as a switch: 0 while no table is available, the full row count once one has been
// built or a row set by hand. The palettes have one entry more than there are slots, so slots
// index directly from 1 and entry 0 stays empty.
struct State {
  CompositeItemCode fixed[COMPOSITE_FIXED_ROWS]{};
  bool fixedMade = false;
  CompositeItemEntry rows[COMPOSITE_APPEARANCE_ROWS]{};
  u32 rowCount = 0;
  bool loaded = false;
  std::vector<Equiv> equivs;
  bool walkTooDeep = false;
  std::vector<u8> palettes[COMPOSITE_PALETTE_SLOTS + 1];
};

// Fills the fixed codes on the first call, so every access has to come through here. They never
// change afterwards and survive VqWinCompositeFreeData.
State& S() {
  static State state;
  if (!state.fixedMade) {
    for (u32 i = 0; i < COMPOSITE_FIXED_ROWS; ++i)
      state.fixed[i] = {kFixed[i].code[0] ? VqWinMakeToken(kFixed[i].code) : 0u, kFixed[i].weaponClass,
                        kFixed[i].itemType};
    state.fixedMade = true;
  }
  return state;
}

// The fifth byte stays zero and ends the text when all four are used. Going through VqWinMakeToken
// makes a code padded with zeros equal to one padded with blanks; a field that starts with zero
// gives 0, "no code".
u32 TokenAt(const u8* record, size_t offset) {
  char text[5] = {};
  std::memcpy(text, record + offset, 4);
  return text[0] ? VqWinMakeToken(text) : 0u;
}

// Copies the bytes because the offset may be unaligned. The sign is kept, so 0xFFFF comes back as
// -1 and not 65535.
i32 I16At(const u8* record, size_t offset) {
  i16 value;
  std::memcpy(&value, record + offset, sizeof(value));
  return value;
}

// Also drops rowCount to 0, which tells callers that no table is available.
void ClearRows(State& s) {
  std::memset(s.rows, 0, sizeof(s.rows));
  s.rowCount = 0;
}

// Row below end whose style is the code, or 0.
u32 RowOfCode(const State& s, u32 code, u32 end) {
  // Empty rows have style 0, so a search for code 0 would match one of them. The search starts at
  // row 1, which leaves 0 free to mean "not found".
  if (code == 0) return 0;
  for (u32 k = 1; k < end && k < COMPOSITE_APPEARANCE_ROWS; ++k)
    if (s.rows[k].style == code) return k;
  return 0;
}

// The file is a 32-bit record count followed by the records. A missing file, a damaged one and one
// with no records all return an empty vector and a count of 0.
std::vector<u8> LoadTable(const char* name, u32 recordSize, u32* count) {
  *count = 0;
  char path[96];
  std::snprintf(path, sizeof(path), "DATA\\GLOBAL\\EXCEL\\%s.bin", name);
  u32 length = 0;
  u8* image = static_cast<u8*>(ArchiveLoadFile(VqWinGetDataArchive(0), path, &length));
  if (!image) return {};
  std::vector<u8> records;
  u32 records_in = 0;
  if (length >= 4) std::memcpy(&records_in, image, 4);
  // Dividing the length avoids the overflow that count times record size could have. With 104
  // bytes and records of 10, up to 10 records pass and 11 are refused; bytes left over at the end
  // are ignored.
  if (length < 4 || records_in > (length - 4) / recordSize) {
    LogPrintf("Composite data: %s holds %u bytes, too few for its records", path, length);
  } else {
    records.assign(image + 4, image + 4 + static_cast<size_t>(records_in) * recordSize);
    *count = records_in;
  }
  // The records were copied above, so the archive's buffer can go on both paths.
  MEM_FREE(image);
  return records;
}

}  // namespace

// Pads with blanks to four bytes, so "lit" becomes 'l','i','t',' ' in memory order. Characters
// after the fourth are dropped.
u32 VqWinMakeToken(const char* text) {
  u8 bytes[4] = {' ', ' ', ' ', ' '};
  for (u32 i = 0; i < 4 && text[i]; ++i) bytes[i] = static_cast<u8>(text[i]);
  u32 token;
  std::memcpy(&token, bytes, 4);
  return token;
}

// The reverse of VqWinMakeToken, with the first character in the lowest byte. Blanks and zeros are
// left out wherever they stand.
void VqWinTokenText(u32 token, char out[5]) {
  u32 n = 0;
  for (u32 i = 0; i < 4; ++i) {
    char c = static_cast<char>((token >> (8 * i)) & 0xFF);
    if (c != ' ' && c != 0) out[n++] = c;
  }
  out[n] = 0;
}

// A row out of range gives row 0, which has no code and weapon class 0, so the reference is always
// valid.
const CompositeItemCode& VqWinFixedItemCode(u32 row) {
  State& s = S();
  return s.fixed[row < COMPOSITE_FIXED_ROWS ? row : 0];
}

// The pointer leads into the shared table, so its contents change when the data is rebuilt or
// freed. A row within range may still be empty, with style 0.
const CompositeItemEntry* VqWinAppearanceRow(u32 row) {
  State& s = S();
  return row < COMPOSITE_APPEARANCE_ROWS ? &s.rows[row] : nullptr;
}

u32 VqWinAppearanceRowCount() { return S().rowCount; }

// Blank or unknown codes give 1, so a built row never has class 0; only an empty row does.
u32 VqWinWeaponClassFromCode(u32 code) {
  char text[5];
  VqWinTokenText(code, text);
  for (u32 i = 1; i < COMPOSITE_WEAPON_CLASSES; ++i)
    if (std::strcmp(text, VqWinWeaponClassToken(i)) == 0) return i;
  return 1;
}

// Walks up both parents of each type, depth first, until the wanted type turns up. A type is its
// own ancestor, so equal numbers match even with no table loaded. Wanted type 0 matches
// everything, while type 0 matches nothing else.
u32 VqWinItemTypeIsA(u32 type, u32 wanted) {
  if (wanted == 0) return 1;
  if (type == 0) return 0;
  State& s = S();
  u32 stack[ITEMTYPE_WALK_DEPTH];
  u32 depth = 0;
  stack[depth++] = type;
  while (depth > 0) {
    u32 entry = stack[--depth];
    if (entry == wanted) return 1;
    // A type beyond the table has no known parents, so that branch ends here.
    if (entry >= s.equivs.size()) continue;
    for (i32 next : {s.equivs[entry].first, s.equivs[entry].second}) {
      if (next <= 0) continue;
      if (depth == ITEMTYPE_WALK_DEPTH) {
        // A looped or absurdly deep table: show every figure plain.
        if (!s.walkTooDeep)
          LogPrintf("Composite data: the walk from item type %u goes deeper than %u; figures are drawn plain", type,
                    ITEMTYPE_WALK_DEPTH);
        // The failure reaches beyond this query: the rows are emptied for everyone, and the flag
        // lets a build in progress notice it. The flag also keeps the log to one line until the
        // next build or free.
        s.walkTooDeep = true;
        ClearRows(s);
        return 0;
      }
      stack[depth++] = static_cast<u32>(next);
    }
  }
  return 0;
}

// Rows are handed out in item order, so the order of the tables passed in decides which appearance
// value a figure gets. Both arrays are only read during the call.
void VqWinCompositeBuildData(const u8* itemTypes, u32 itemTypeCount, const u8* items, u32 itemCount) {
  State& s = S();
  ClearRows(s);
  s.walkTooDeep = false;
  // The parents must all be in place before the first item is looked at, because the type checks
  // below walk them.
  s.equivs.assign(itemTypeCount, Equiv{0, 0});
  for (u32 i = 0; i < itemTypeCount; ++i) {
    const u8* record = itemTypes + static_cast<size_t>(i) * ITEMTYPES_RECORD_SIZE;
    s.equivs[i] = {I16At(record, ITEMTYPE_EQUIV1_AT), I16At(record, ITEMTYPE_EQUIV2_AT)};
  }
  const char* plain[] = {"lit", "med", "hvy"};
  // Rows 1 to 3 are the plain figures that VqWinNormalizeAppearance falls back on. Row 0 stays
  // empty.
  for (u32 k = 1; k <= 3; ++k) s.rows[k] = {VqWinMakeToken(plain[k - 1]), 1, kTypeArmor, 1};
  u32 next = 4;
  for (u32 i = 0; i < itemCount && next < COMPOSITE_APPEARANCE_ROWS; ++i) {
    const u8* record = items + static_cast<size_t>(i) * ITEM_RECORD_SIZE;
    // Items that share an alternate graphics code share one figure: the first gets the row and
    // later ones are skipped as already present.
    u32 code = TokenAt(record, ITEM_ALTGFX_AT);
    if (code == 0) code = TokenAt(record, ITEM_CODE_AT);
    i32 rawType = I16At(record, ITEM_TYPE_AT);
    u32 t = rawType > 0 ? static_cast<u32>(rawType) : 0;
    bool shown = (VqWinItemTypeIsA(t, kTypeAnyWeapon) || VqWinItemTypeIsA(t, kTypeArmor) ||
                  VqWinItemTypeIsA(t, kTypeAnyArmor) || VqWinItemTypeIsA(t, kTypeHelm)) &&
                 !VqWinItemTypeIsA(t, kTypeThrown);
    // The walk has just emptied the table. Going on would fill part of it again; returning leaves
    // rowCount at 0.
    if (s.walkTooDeep) return;
    if (!shown || code == 0 || RowOfCode(s, code, next) != 0) continue;
    bool weapon = VqWinItemTypeIsA(t, kTypeAnyWeapon), missile = VqWinItemTypeIsA(t, kTypeMissileWeapon);
    u32 k = next;
    // A weapon passes over rows whose fixed entry is a weapon too, and any item passes over rows
    // already taken. If type 25 descends from 45, a weapon arriving at row 43 ("wnd", type 25)
    // moves on to a later row.
    while (k < COMPOSITE_APPEARANCE_ROWS &&
           ((weapon && VqWinItemTypeIsA(s.fixed[k].itemType, kTypeAnyWeapon)) ||
            (missile && VqWinItemTypeIsA(s.fixed[k].itemType, kTypeMissileWeapon)) || s.rows[k].style != 0))
      ++k;
    if (s.walkTooDeep) return;
    // No suitable row was left, so the item takes the next one in sequence after all.
    if (k == COMPOSITE_APPEARANCE_ROWS) k = next;
    s.rows[k] = {code, VqWinWeaponClassFromCode(TokenAt(record, ITEM_WCLASS_AT)), t,
                 VqWinWeaponClassFromCode(TokenAt(record, ITEM_2HWCLASS_AT))};
    // A row filled further ahead does not move next, so the gap stays open for a later item that
    // fits it.
    if (k == next) ++next;
  }
  s.rowCount = COMPOSITE_APPEARANCE_ROWS;
}

void VqWinCompositeLoadData() {
  State& s = S();
  if (s.loaded) return;
  // Set before reading, so a failed load is not repeated, with its log lines, until
  // VqWinCompositeFreeData clears it.
  s.loaded = true;
  u32 typeCount = 0;
  std::vector<u8> types = LoadTable("itemtypes", ITEMTYPES_RECORD_SIZE, &typeCount);
  std::vector<u8> items;
  u32 itemCount = 0;
  for (const char* name : {"weapons", "armor", "misc"}) {
    u32 count = 0;
    std::vector<u8> part = LoadTable(name, ITEM_RECORD_SIZE, &count);
    // One missing table drops them all: rows are numbered across the joined tables, so leaving one
    // out would shift the figures after it.
    if (count == 0 && part.empty()) {
      LogPrintf("Composite data: no %s table; figures are drawn plain", name);
      ClearRows(s);
      return;
    }
    items.insert(items.end(), part.begin(), part.end());
    itemCount += count;
  }
  if (typeCount == 0) {
    LogPrintf("Composite data: no itemtypes table; figures are drawn plain");
    ClearRows(s);
    return;
  }
  VqWinCompositeBuildData(types.data(), typeCount, items.data(), itemCount);
}

// Allows a fresh load. Palettes stay; VqWinFreeItemPalettes releases those.
void VqWinCompositeFreeData() {
  State& s = S();
  ClearRows(s);
  s.equivs.clear();
  s.loaded = false;
  s.walkTooDeep = false;
}

// Rewrites the byte in place from a fixed row to the built row with the same code. Only components
// 0 to 4 are converted; others, and values beyond the fixed table, keep their value.
void VqWinNormalizeAppearance(u32 component, u8* appearance) {
  State& s = S();
  u32 a = *appearance;
  if (a >= COMPOSITE_FIXED_ROWS) return;
  if (component >= 1 && component <= 4) {
    if (a <= 3) return;
    for (u32 type : {kTypeArmor, kTypeGloves, kTypeBoots, kTypeAnyArmor}) {
      if (!VqWinItemTypeIsA(s.fixed[a].itemType, type)) continue;
      u32 row = RowOfCode(s, s.fixed[a].code, COMPOSITE_APPEARANCE_ROWS);
      // With no row for the code, the value falls to one of the three plain rows: 16 gives 16 % 3
      // + 1 = 2, "med".
      a = row ? row : (a % 3) + 1;
    }
  } else if (component == 0) {
    // The value already names a helm in the built table, so it is kept; converting it again could
    // pick another figure.
    if (VqWinItemTypeIsA(s.rows[a].itemType, kTypeHelm)) return;
    if (VqWinItemTypeIsA(s.fixed[a].itemType, kTypeHelm)) {
      u32 row = RowOfCode(s, s.fixed[a].code, COMPOSITE_APPEARANCE_ROWS);
      a = row ? row : 1;
    } else {
      a = 1;
    }
  }
  *appearance = static_cast<u8>(a);
}

// Returns one weapon class for both hands, or 0 when the pair has no common pose. An appearance
// byte of 0xFF means the component is empty.
u32 VqWinCompositeWeaponClass(const u8* appearance, u32 playerClass) {
  State& s = S();
  constexpr u32 kRight = 5, kLeft = 6, kShield = 7;
  u32 index[2] = {appearance[kRight], appearance[kLeft]};
  bool holds[2] = {index[0] != 0xFF && index[0] < COMPOSITE_APPEARANCE_ROWS,
                   index[1] != 0xFF && index[1] < COMPOSITE_APPEARANCE_ROWS};
  u32 hand[2] = {0, 0};
  if (holds[0] && holds[1]) {
    // With both hands full each side counts by its two-handed class, and the pair table below
    // joins them.
    for (u32 h = 0; h < 2; ++h) hand[h] = s.rows[index[h]].twoHandedWeaponClass;
  } else if (holds[0]) {
    const CompositeItemEntry& row = s.rows[index[0]];
    hand[0] = row.weaponClass;
    // With the shield component empty, a lone right-hand weapon is held in its two-handed class.
    if (appearance[kShield] == 0xFF && row.twoHandedWeaponClass != hand[0]) hand[0] = row.twoHandedWeaponClass;
  } else if (holds[1]) {
    hand[1] = s.rows[index[1]].weaponClass;
  }
  for (u32 h = 0; h < 2; ++h) {
    if (!holds[h]) continue;
    bool claw = (hand[h] == 13 || hand[h] == 14) && playerClass != 6;
    // Missile weapons, and classes 13 and 14 on any player class but 6, take the class of the
    // fixed row with the same number instead of the built one.
    if (claw || VqWinItemTypeIsA(s.rows[index[h]].itemType, kTypeMissileWeapon))
      hand[h] = s.fixed[index[h]].weaponClass;
  }
  for (u32& value : hand)
    if ((value == 13 || value == 14) && playerClass != 6) value = 0;
  u32 r = hand[0], l = hand[1];
  // The order of these tests matters. An empty right hand leaves the choice to the left, and two
  // empty hands give 1. Class 8 on the right wins whatever the left holds, so it must be settled
  // before the pairs are searched.
  if (r == 0) return l ? l : 1;
  if (r == l && (r == 6 || r == 7)) return r;
  if (r == 8) return 8;
  if (l == 0) return r;
  struct Pair {
    u32 r, l, result;
  };
  // Order within a pair counts: right 4 with left 2 gives 9, right 2 with left 4 gives 12. A pair
  // not listed, such as 6 with 2, ends in 0.
  static constexpr Pair kPairs[] = {{4, 4, 11}, {4, 2, 9},  {2, 4, 12},   {2, 2, 10},   {2, 5, 11}, {4, 5, 11},
                                    {5, 2, 11}, {5, 4, 11}, {5, 5, 11},   {13, 13, 13}, {14, 14, 13}, {1, 1, 1}};
  for (const Pair& pair : kPairs)
    if (pair.r == r && pair.l == l) return pair.result;
  return 0;
}

void VqWinSetAppearanceRow(u32 row, const CompositeItemEntry& entry) {
  State& s = S();
  if (row >= COMPOSITE_APPEARANCE_ROWS) return;
  s.rows[row] = entry;
  // Even a single row set by hand marks the table as available.
  s.rowCount = COMPOSITE_APPEARANCE_ROWS;
}

// Copies kPaletteBytes from maps, so the caller keeps its buffer and must supply at least that
// many bytes. Null empties the slot.
void VqWinSetItemPalette(u32 slot, const u8* maps) {
  if (slot < 1 || slot > COMPOSITE_PALETTE_SLOTS) return;
  std::vector<u8>& held = S().palettes[slot];
  if (maps)
    held.assign(maps, maps + kPaletteBytes);
  else
    held.clear();
}

void VqWinLoadItemPalettes() {
  for (u32 slot = 1; slot <= COMPOSITE_PALETTE_SLOTS; ++slot) {
    char path[96];
    std::snprintf(path, sizeof(path), "Data\\Global\\Items\\Palette\\%s.dat", kPaletteNames[slot - 1]);
    u32 length = 0;
    u8* image = static_cast<u8*>(ArchiveLoadFile(VqWinGetDataArchive(0), path, &length));
    if (image && length == kPaletteBytes) {
      VqWinSetItemPalette(slot, image);
    } else {
      if (image) LogPrintf("Composite data: %s holds %u bytes, not %u", path, length, kPaletteBytes);
      // A missing or wrongly sized file empties the slot, so maps from an earlier load do not
      // linger.
      VqWinSetItemPalette(slot, nullptr);
    }
    if (image) MEM_FREE(image);
  }
}

void VqWinFreeItemPalettes() {
  for (u32 slot = 1; slot <= COMPOSITE_PALETTE_SLOTS; ++slot) VqWinSetItemPalette(slot, nullptr);
}

// The upper three bits of the selector choose the palette and the lower five the map. Selector 33
// is group 1, map 1: slot 1, 256 bytes in. Null means there is no map to apply. The pointer holds
// only until the slot is set or freed.
const u8* VqWinGetItemColorTable(u8 selector) {
  u32 group = selector / 32, map = selector % 32;
  if (map >= COMPOSITE_COLOR_MAPS) return nullptr;
  u32 slot;
  switch (group) {
    // Group 0 cannot use its own number, as slot 0 is never filled; it reads slot 8 instead.
    case 0: slot = 8; break;
    case 3:
    case 4: return nullptr;
    default: slot = group; break;
  }
  const std::vector<u8>& maps = S().palettes[slot];
  // An empty slot stops here, before the offset is added to its data.
  if (maps.size() != kPaletteBytes) return nullptr;
  return maps.data() + map * 256;
}
