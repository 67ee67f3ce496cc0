/*
 * Loads the "cubemain" table into recipe records, keeps them in two globals and hands them out by
 * row. When the text is compiled, the column list sends each input and output cell to a callback,
 * which parses it into its slot of the record. Whether compiled just now or not, the loaded
 * records are then checked, and an enabled recipe naming an unknown row is switched off. Both the
 * parsing and the check look rows up in the item, item type, unique and set tables, so those must
 * be loaded first.
 */
#include "VqCommon/DATATBLS/CubeMain.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/ExcelIndex.h"
#include "Corbel/Src/ExcelTable.h"
#include "Corbel/Src/LogManager.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/Sets.h"
#include "VqCommon/DATATBLS/UniqueItems.h"

// Points just behind the twin's four-byte row count, not at the start of its block, so it is
// released through DataTablesFreeRecords, which steps back.
CubeMainRecord* sgptCubeMain = nullptr;
i32 sgnCubeMain = 0;

namespace {

DataTables& T = sgtDataTables;

// The longest cell the interpreter hands a callback.
constexpr std::size_t kCellChars = 256;

struct Word {
  const char* text;
  u16 value;
};

const Word kQualities[] = {{"low", CUBE_QUALITY_LOW},     {"nor", CUBE_QUALITY_NORMAL},
                           {"hiq", CUBE_QUALITY_SUPERIOR}, {"mag", CUBE_QUALITY_MAGIC},
                           {"set", CUBE_QUALITY_SET},     {"rar", CUBE_QUALITY_RARE},
                           {"uni", CUBE_QUALITY_UNIQUE},  {"crf", CUBE_QUALITY_CRAFTED},
                           {"tmp", CUBE_QUALITY_TEMPERED}};
const Word kInputFlags[] = {{"nos", CUBE_IN_NOS}, {"sock", CUBE_IN_SOCK}, {"eth", CUBE_IN_ETH},
                            {"noe", CUBE_IN_NOE}, {"upg", CUBE_IN_UPG},   {"bas", CUBE_IN_BAS},
                            {"exc", CUBE_IN_EXC}, {"eli", CUBE_IN_ELI},   {"nru", CUBE_IN_NRU}};
// The bits differ from the input ones ("eth" is 0x0010 there, 0x0004 here), so the two lists
// cannot be swapped. "sock" and "reg" are absent because ReadOutputModifiers does more for them
// than set a bit.
const Word kOutputFlags[] = {{"eth", CUBE_OUT_ETH}, {"mod", CUBE_OUT_MOD}, {"uns", CUBE_OUT_UNS},
                             {"rem", CUBE_OUT_REM}, {"exc", CUBE_OUT_EXC}, {"eli", CUBE_OUT_ELI},
                             {"rep", CUBE_OUT_REP}, {"rch", CUBE_OUT_RCH}};

template <std::size_t N>
const Word* FindWord(const Word (&words)[N], const char* token) {
  // Whole words, case counting. An empty token matches nothing, which ends the modifier loops.
  for (const Word& w : words)
    if (std::strcmp(w.text, token) == 0) return &w;
  return nullptr;
}

// A cell worked on in place, in a copy of bounded size: a leading quote is
// skipped and any later quote ends the text.
struct Cell {
  char text[kCellChars + 1];
  // Points into this object's own text, so a copied Cell would still refer to the first one's
  // buffer.
  char* start;

  explicit Cell(const char* from) {
    std::size_t n = 0;
    while (n < kCellChars && from[n]) ++n;
    std::memcpy(text, from, n);
    text[n] = 0;
    start = text;
    // The leading quote is skipped first, or the search below would find it and leave an empty
    // text: "abc,qty=2" in quotes becomes abc,qty=2.
    if (*start == '"') ++start;
    if (char* quote = std::strchr(start, '"')) *quote = 0;
  }
};

i32 ItemTypeOf(const char* part) {
  // A code holds four characters. A longer text would be packed from its first four and could
  // match a code it does not name, so it is refused.
  if (std::strlen(part) > 4 || !T.pItemTypesIndex) return -1;
  return ExcelIndexGetIndexFromCode(T.pItemTypesIndex, CubePackCode(part), 0);
}

i32 ItemOf(const char* part) {
  if (std::strlen(part) > 4) return -1;
  i32 item = -1;
  return DataTablesGetItemsRecordFromCode(CubePackCode(part), &item) ? item : -1;
}

// The item of a code, 0xFFFF when it names none.
u16 ItemOfCode(u32 code) {
  i32 item = -1;
  return DataTablesGetItemsRecordFromCode(code, &item) ? static_cast<u16>(item) : 0xFFFF;
}

struct Named {
  u16 item;
  u16 id;  // row + 1
  u8 quality;
  u8 level;
};

// A unique item, then a set item, by name.
bool NamedItemOf(const char* part, Named* out) {
  // Unique items are searched first, so a name found in both tables means the unique one. The row
  // is held against the table's count before it is used, and out stays untouched when neither
  // table has the name.
  if (T.pUniqueItemsIndex && T.ptUniqueItems) {
    i32 row = ExcelIndexGetIndexFromStr(T.pUniqueItemsIndex, part, 0);
    if (row >= 0 && row < T.nNumUniqueItems) {
      const UniqueItemsRecord& u = T.ptUniqueItems[row];
      *out = {ItemOfCode(u.dwCode), static_cast<u16>(row + 1), CUBE_QUALITY_UNIQUE, static_cast<u8>(u.nLvl)};
      return true;
    }
  }
  if (T.pSetItemsIndex && T.ptSetItems) {
    i32 row = ExcelIndexGetIndexFromStr(T.pSetItemsIndex, part, 0);
    if (row >= 0 && row < T.nNumSetItems) {
      const SetItemsRecord& s = T.ptSetItems[row];
      *out = {ItemOfCode(s.dwItem), static_cast<u16>(row + 1), CUBE_QUALITY_SET, static_cast<u8>(s.nLvl)};
      return true;
    }
  }
  return false;
}

// Reads words until the text ends or an unknown one comes; what was read before that word stays,
// the rest is ignored. "qty=3,sock" gives the word "qty", the number 3, then the flag 0x0008. Of
// several quality words the last one counts.
void ReadInputModifiers(char* cursor, CubeInput* in) {
  while (cursor) {
    const char* token = CubeNextToken(&cursor, "=,");
    if (std::strcmp(token, "qty") == 0) {
      // A bare "qty" at the end leaves the quantity alone; reading on would store 0.
      if (!cursor) return;  // no value follows
      in->nQuantity = static_cast<u8>(CubeNextNumber(&cursor, ","));
    } else if (const Word* q = FindWord(kQualities, token)) {
      in->nQuality = static_cast<u8>(q->value);
    } else if (const Word* f = FindWord(kInputFlags, token)) {
      in->wFlags |= f->value;
    } else {
      return;
    }
  }
}

// The next free slot of three, or null: a fourth number is read and dropped.
u16* FreeSlot(u16 (&slots)[NUM_CUBE_AFFIXES], u8* used) {
  return *used < NUM_CUBE_AFFIXES ? &slots[(*used)++] : nullptr;
}

void ReadOutputModifiers(char* cursor, CubeOutput* out) {
  // Counted anew for each cell, so prefixes and suffixes each fill their slots from the first.
  u8 prefixes = 0, suffixes = 0;
  while (cursor) {
    const char* token = CubeNextToken(&cursor, "=,");
    if (std::strcmp(token, "qty") == 0 || std::strcmp(token, "sock") == 0) {
      // Set before the test for a value, so a closing "sock" without a count still sets the flag.
      // Unlike in an input, the text after "sock" up to the next comma is taken as its number, and
      // it shares nQuantity with "qty": the later one stays.
      if (token[0] == 's') out->wFlags |= CUBE_OUT_SOCK;
      if (!cursor) return;
      out->nQuantity = static_cast<u8>(CubeNextNumber(&cursor, ","));
    } else if (std::strcmp(token, "pre") == 0 || std::strcmp(token, "suf") == 0) {
      if (!cursor) return;
      bool prefix = token[0] == 'p';
      // Read before a slot is sought: the cursor must pass the number even when the slots are
      // full, or it would be taken for the next word and end the loop.
      u16 value = static_cast<u16>(CubeNextNumber(&cursor, ","));
      if (u16* slot = prefix ? FreeSlot(out->wPrefix, &prefixes) : FreeSlot(out->wSuffix, &suffixes)) *slot = value;
    } else if (const Word* q = FindWord(kQualities, token)) {
      out->nQuality = static_cast<u8>(q->value);
    } else if (const Word* f = FindWord(kOutputFlags, token)) {
      out->wFlags |= f->value;
    } else if (std::strcmp(token, "reg") == 0) {
      out->wFlags |= CUBE_OUT_REG;
      // Replaces the kind that the cell's first part gave; wItem keeps its value.
      out->nType = CUBE_OUTPUT_USETYPE;
    } else {
      return;
    }
  }
}

// The columns: the recipe's own, then per output its levels and its five
// property modifiers under the output's prefix ("", "b ", "c ").
std::vector<DataTableColumn> BuildColumns(std::vector<std::string>* names) {
  struct Plain {
    const char* name;
    u32 type;
    u32 offset;
  };
  const Plain plain[] = {
      {"enabled", EXCEL_TYPE_BYTE, offsetof(CubeMainRecord, nEnabled)},
      {"ladder", EXCEL_TYPE_BYTE, offsetof(CubeMainRecord, nLadder)},
      {"min diff", EXCEL_TYPE_BYTE, offsetof(CubeMainRecord, nMinDiff)},
      {"op", EXCEL_TYPE_BYTE, offsetof(CubeMainRecord, nOp)},
      {"param", EXCEL_TYPE_INT, offsetof(CubeMainRecord, nParam)},
      {"value", EXCEL_TYPE_INT, offsetof(CubeMainRecord, nValue)},
      {"numinputs", EXCEL_TYPE_BYTE, offsetof(CubeMainRecord, nNumInputs)},
      {"version", EXCEL_TYPE_SHORT, offsetof(CubeMainRecord, nVersion)},
  };
  // Every name first, so that the pointers below stay put.
  names->reserve(64);
  // Seven input names and 28 per output make 91. The vector may still grow here, since no c_str()
  // is taken before the last name is in.
  for (i32 n = 1; n <= NUM_CUBE_INPUTS; ++n) names->push_back("input " + std::to_string(n));
  const char* prefix[NUM_CUBE_OUTPUTS] = {"", "b ", "c "};
  const char* outputName[NUM_CUBE_OUTPUTS] = {"output", "output b", "output c"};
  // The order of these names must match the order in which the column loops below take them: "b
  // lvl", for one, is name 7 + 28 = 35, counted from 0.
  for (i32 k = 0; k < NUM_CUBE_OUTPUTS; ++k) {
    for (const char* level : {"lvl", "plvl", "ilvl"}) names->push_back(std::string(prefix[k]) + level);
    for (i32 m = 1; m <= NUM_CUBE_MODS; ++m)
      for (const char* part : {"", " param", " min", " max", " chance"})
        names->push_back(std::string(prefix[k]) + "mod " + std::to_string(m) + part);
  }
  std::vector<DataTableColumn> columns;
  for (const Plain& p : plain) columns.push_back({p.name, p.type, 0, p.offset, nullptr});
  columns.push_back({"class", EXCEL_TYPE_CODE_TO_BYTE, 0, offsetof(CubeMainRecord, nClass),
                     ExcelLinkIndex(&T.pPlayerClassIndex)});
  // Steps through the names once for each column that takes one; a column added or moved below
  // needs the same change above.
  std::size_t at = 0;
  // For a callback column the offset is the number of the input or output, not a byte position.
  for (u32 n = 0; n < NUM_CUBE_INPUTS; ++n)
    columns.push_back({(*names)[at++].c_str(), EXCEL_TYPE_CALLBACK, 0, n, ExcelLinkColumn(CubeInputColumn)});
  for (u32 k = 0; k < NUM_CUBE_OUTPUTS; ++k) {
    // Outputs begin at bytes 76, 160 and 244 of the record.
    const u32 base = static_cast<u32>(offsetof(CubeMainRecord, aOutputs) + k * sizeof(CubeOutput));
    columns.push_back({outputName[k], EXCEL_TYPE_CALLBACK, 0, k, ExcelLinkColumn(CubeOutputColumn)});
    // nILvl has two writers, this "ilvl" column and the output cell when it names a unique or set
    // item.
    for (u32 field : {offsetof(CubeOutput, nLvl), offsetof(CubeOutput, nPLvl), offsetof(CubeOutput, nILvl)})
      columns.push_back({(*names)[at++].c_str(), EXCEL_TYPE_BYTE, 0, base + field, nullptr});
    constexpr u32 kMod = offsetof(CubeMod, nMod), kParam = offsetof(CubeMod, nModParam),
                  kMin = offsetof(CubeMod, nModMin), kMax = offsetof(CubeMod, nModMax),
                  kChance = offsetof(CubeMod, nModChance);
    for (u32 m = 0; m < NUM_CUBE_MODS; ++m) {
      // For the third modifier of "output b" this is 160 + 24 + 2 * 12 = 208, and its minimum lies
      // at 214.
      const u32 mod = base + static_cast<u32>(offsetof(CubeOutput, aMods) + m * sizeof(CubeMod));
      columns.push_back({(*names)[at++].c_str(), EXCEL_TYPE_NAME_TO_INT, 0, mod + kMod,
                         ExcelLinkIndex(&T.pPropertiesIndex)});
      columns.push_back({(*names)[at++].c_str(), EXCEL_TYPE_SHORT, 0, mod + kParam, nullptr});
      columns.push_back({(*names)[at++].c_str(), EXCEL_TYPE_SHORT, 0, mod + kMin, nullptr});
      columns.push_back({(*names)[at++].c_str(), EXCEL_TYPE_SHORT, 0, mod + kMax, nullptr});
      columns.push_back({(*names)[at++].c_str(), EXCEL_TYPE_BYTE, 0, mod + kChance, nullptr});
    }
  }
  // No column count is passed along, so this entry is what ends the list.
  columns.push_back({"end", EXCEL_TYPE_END, 0, 0, nullptr});
  return columns;
}

const DataTableColumn* Columns() {
  // Both are static because the columns point into the names; they are built on the first call and
  // must live as long as the columns are used.
  static std::vector<std::string> names;
  static const std::vector<DataTableColumn> columns = BuildColumns(&names);
  return columns.data();
}

}  // namespace

u32 CubePackCode(const char* text) { return DataTablesMakeCode(text); }

// Writes into the text, which is why the parsers work on a Cell. Neighbouring delimiters are not
// merged: "a,,b" gives "a", an empty token and "b". After "a," the cursor is at an empty text, not
// null, so one more empty token follows.
char* CubeNextToken(char** cursor, const char* delimiters) {
  char* token = *cursor;
  if (!token) return nullptr;
  char* end = token + std::strcspn(token, delimiters);
  if (*end) {
    *end = 0;
    *cursor = end + 1;
  } else {
    *cursor = nullptr;
  }
  return token;
}

i32 CubeNextNumber(char** cursor, const char* delimiters) {
  const char* token = CubeNextToken(cursor, delimiters);
  if (!token) return 0;
  // Text without digits gives 0. Where long is wider than 32 bits the limits below matter:
  // 3000000000 becomes 2147483647.
  long value = std::strtol(token, nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<i32>(value);
}

i32 CubeParseInput(const char* text, CubeInput* input) {
  if (!text || !input) ERROR_HALT(__LINE__);
  Cell cell(text);
  // An empty cell counts as taken and leaves the input as it was.
  if (!*cell.start) return 1;
  char* cursor = cell.start;
  // Only a comma ends the first part, so a name may hold spaces or an equals sign.
  const char* part = CubeNextToken(&cursor, ",");
  // Worked on as a copy, so a cell that names nothing leaves the caller's input unchanged.
  CubeInput in = *input;
  Named named{};
  i32 index;
  // The order decides for a text with several meanings: here an item type goes before an item,
  // while CubeParseOutput tries the item first.
  if (strcasecmp(part, "any") == 0) {
    in.wFlags |= CUBE_IN_ITEM;
    in.wItem = CUBE_ANY_ITEM;
  } else if ((index = ItemTypeOf(part)) >= 0) {
    in.wFlags |= CUBE_IN_TYPE;
    in.wItem = static_cast<u16>(index);
  } else if ((index = ItemOf(part)) >= 0) {
    in.wFlags |= CUBE_IN_ITEM;
    in.wItem = static_cast<u16>(index);
  } else if (NamedItemOf(part, &named)) {
    // Both flags are set, so the later check tests the base item as well as the unique or set row.
    in.wFlags |= CUBE_IN_ITEM | CUBE_IN_NAMED;
    in.nQuality = named.quality;
    in.wItemId = named.id;
    in.wItem = named.item;
  } else {
    return 0;
  }
  // Comes last, so a quality word in the cell replaces the quality a named item brought.
  ReadInputModifiers(cursor, &in);
  *input = in;
  return 1;
}

i32 CubeParseOutput(const char* text, CubeOutput* output) {
  if (!text || !output) ERROR_HALT(__LINE__);
  Cell cell(text);
  if (!*cell.start) return 1;
  char* cursor = cell.start;
  const char* part = CubeNextToken(&cursor, ",");
  CubeOutput out = *output;
  Named named{};
  i32 index;
  // The portal names ignore case; "usetype" and "useitem" must match exactly.
  if (strcasecmp(part, "Secret Portal") == 0) {
    out.nType = CUBE_OUTPUT_PORTAL;
  } else if (strcasecmp(part, "Underworld Portal") == 0) {
    out.nType = CUBE_OUTPUT_UNDERWORLD_PORTAL;
  } else if (strcasecmp(part, "Underworld Finale Portal") == 0) {
    out.nType = CUBE_OUTPUT_UNDERWORLD_FINALE_PORTAL;
  } else if (std::strcmp(part, "usetype") == 0) {
    out.nType = CUBE_OUTPUT_USETYPE;
  } else if (std::strcmp(part, "useitem") == 0) {
    out.nType = CUBE_OUTPUT_USEITEM;
  } else if ((index = ItemOf(part)) >= 0) {
    out.nType = CUBE_OUTPUT_ITEM;
    out.wItem = static_cast<u16>(index);
  } else if ((index = ItemTypeOf(part)) >= 0) {
    out.nType = CUBE_OUTPUT_TYPE;
    out.wItem = static_cast<u16>(index);
  } else if (NamedItemOf(part, &named)) {
    out.wFlags |= CUBE_OUT_NAMED;
    out.nType = CUBE_OUTPUT_ITEM;
    out.nQuality = named.quality;
    out.wItemId = named.id;
    out.wItem = named.item;
    out.nILvl = named.level;
  } else {
    return 0;
  }
  // Runs after the kind is set, since "reg" and the quality words may override what the first part
  // gave.
  ReadOutputModifiers(cursor, &out);
  *output = out;
  return 1;
}

i32 CubeInputColumn(const char* text, void* record, u32 offset, u32, i32, i32) {
  // Nothing is written for an empty cell. Compiling zeroes the records beforehand, so such an
  // input has no flags and such an output is CUBE_OUTPUT_NONE.
  if (!text || !*text) return 0;
  if (!record || offset >= NUM_CUBE_INPUTS) ERROR_HALT(__LINE__);
  return CubeParseInput(text, &static_cast<CubeMainRecord*>(record)->aInputs[offset]);
}

i32 CubeOutputColumn(const char* text, void* record, u32 offset, u32, i32, i32) {
  if (!text || !*text) return 0;
  if (!record || offset >= NUM_CUBE_OUTPUTS) ERROR_HALT(__LINE__);
  return CubeParseOutput(text, &static_cast<CubeMainRecord*>(record)->aOutputs[offset]);
}

namespace {

bool ItemRow(u32 item) { return DataTablesGetItemsRecord(static_cast<i32>(item)) != nullptr; }
bool TypeRow(u32 type) { return type < static_cast<u32>(T.nNumItemTypes); }
// A unique or set row + 1 of that quality, 0 for none.
bool NamedRow(u32 id, u8 quality) {
  // Ids are row + 1, so the count itself is still valid: with 10 set items, ids 1 to 10 pass. Any
  // quality but set is held against the unique items.
  if (!id) return true;
  if (quality == CUBE_QUALITY_SET) return id <= static_cast<u32>(T.nNumSetItems);
  return id <= static_cast<u32>(T.nNumUniqueItems);
}

}  // namespace

BOOL CubeRecipeNamesKnownRows(const CubeMainRecord* r) {
  if (!r) return 0;
  // Goes through all seven inputs whatever nNumInputs says; an unused one is all zero and passes.
  for (const CubeInput& in : r->aInputs) {
    if ((in.wFlags & CUBE_IN_ITEM) && in.wItem != CUBE_ANY_ITEM && !ItemRow(in.wItem)) return 0;
    if ((in.wFlags & CUBE_IN_TYPE) && !TypeRow(in.wItem)) return 0;
    // The id must be tested for 0 here, because NamedRow accepts 0 as "none".
    if ((in.wFlags & CUBE_IN_NAMED) && (!in.wItemId || !NamedRow(in.wItemId, in.nQuality))) return 0;
    if (in.nQuality > CUBE_QUALITY_TEMPERED) return 0;
  }
  for (const CubeOutput& out : r->aOutputs) {
    // Only these two kinds use wItem as a row; portals, "usetype" and "useitem" are not looked up.
    if (out.nType == CUBE_OUTPUT_ITEM && !ItemRow(out.wItem)) return 0;
    if (out.nType == CUBE_OUTPUT_TYPE && !TypeRow(out.wItem)) return 0;
    if (out.nQuality > CUBE_QUALITY_TEMPERED || !NamedRow(out.wItemId, out.nQuality)) return 0;
  }
  return 1;
}

void DataTablesLoadCubeMain(HKARCHIVE archive) {
  i32 rows = 0;
  sgptCubeMain =
      static_cast<CubeMainRecord*>(DataTablesLoadTable(archive, "cubemain", Columns(), &rows, sizeof(CubeMainRecord)));
  sgnCubeMain = rows;
  // Rows already disabled are not checked. A failing row is only switched off in memory, not
  // removed, so the other recipes keep their numbers.
  for (i32 i = 0; sgptCubeMain && i < rows; ++i)
    if (sgptCubeMain[i].nEnabled && !CubeRecipeNamesKnownRows(&sgptCubeMain[i])) {
      LogPrintf("cubemain: row %d names an item, type or named item the tables lack; skipped", i);
      sgptCubeMain[i].nEnabled = 0;
    }
}

void DataTablesFreeCubeMain() {
  // Accepts null, and pointer and count are reset together, so a second call does nothing.
  DataTablesFreeRecords(sgptCubeMain);
  sgptCubeMain = nullptr;
  sgnCubeMain = 0;
}

CubeMainRecord* DataTablesGetCubeMainRecord(i32 index) {
  if (!sgptCubeMain || index < 0 || index >= sgnCubeMain) ERROR_HALT(__LINE__);
  // Disabled recipes are returned too; the caller has to look at nEnabled.
  return &sgptCubeMain[index];
}

// Counts disabled recipes as well, and is 0 while no table is loaded.
i32 DataTablesGetCubeMainCount() { return sgnCubeMain; }
