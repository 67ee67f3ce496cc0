/*
 * Describes the columns of monstats2, loads the table into the shared sgtDataTables and answers
 * questions about a monster class's body components, variant codes and modes. When the text is
 * compiled, MonStats2VariantToken turns each variant cell into compcode row numbers, and the
 * lookups later turn those rows back into codes. The lookups take a monstats class number, not a
 * monstats2 row, so monstats has to be loaded as well. The forms that take a unit first check that
 * it is a monster; the code lookup then lets the second act's lists replace the class's own code.
 */
#include "VqCommon/DATATBLS/MonStats2.h"

#include <cstring>

#include "Corbel/Src/ExcelIndex.h"
#include "Corbel/Src/ExcelTable.h"
#include "VqCommon/DATATBLS/CodeLists.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/Monsters/Monsters.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"

namespace {

DataTables& T = sgtDataTables;

// Keeps the sum within a byte. Counts written by MonStats2VariantToken stop at 12, so they reach
// at most 16 * 11 = 176; only other counts can meet this cap.
constexpr u8 kMaxExtraVariants = 254;

// The third value of a column depends on its type: a bit number for EXCEL_TYPE_BIT, the component
// for the callback, otherwise 0. M2_VARIANT gives offset 0 because its callback works from the
// start of the record and finds its place by slot.
#define M2(name, type, size, field, link) {name, type, size, offsetof(MonStats2Record, field), link}
#define M2_BYTE(name, field) M2(name, EXCEL_TYPE_BYTE, 0, field, nullptr)
#define M2_SHORT(name, field) M2(name, EXCEL_TYPE_SHORT, 0, field, nullptr)
#define M2_BIT(name, field, bit) M2(name, EXCEL_TYPE_BIT, bit, field, nullptr)
#define M2_VARIANT(name, slot) {name, EXCEL_TYPE_CALLBACK, slot, 0, ExcelLinkColumn(MonStats2VariantToken)}
// The numbers here tie columns together: "HDv" has slot 0 and "HD" bit 0 of dwComponents, just as
// "mA1", "dA1" and "A1mv" all use mode 4. A change to one must be made in its partners, and the
// flag bits must agree with MONSTATS2_*. Links hold the address of an index pointer, so the index
// itself may be created later. The "end" entry closes the list, since the loader is given no
// count.
const DataTableColumn kMonStats2Columns[] = {
    M2("Id", EXCEL_TYPE_NAME_KEY_WORD, 0, wId, ExcelLinkIndex(&T.pMonStats2Index)),
    M2_BIT("noGfxHitTest", dwFlags, 0),
    M2_BIT("noMap", dwFlags, 1),
    M2_BIT("noOvly", dwFlags, 2),
    M2_BIT("isSel", dwFlags, 3),
    M2_BIT("alSel", dwFlags, 4),
    M2_BIT("noSel", dwFlags, 5),
    M2_BIT("shiftSel", dwFlags, 6),
    M2_BIT("corpseSel", dwFlags, 7),
    M2_BIT("revive", dwFlags, 8),
    M2_BIT("isAtt", dwFlags, 9),
    M2_BIT("small", dwFlags, 10),
    M2_BIT("large", dwFlags, 11),
    M2_BIT("soft", dwFlags, 12),
    M2_BIT("critter", dwFlags, 13),
    M2_BIT("shadow", dwFlags, 14),
    M2_BIT("noUniqueShift", dwFlags, 15),
    M2_BIT("compositeDeath", dwFlags, 16),
    M2_BIT("inert", dwFlags, 17),
    M2_BIT("objCol", dwFlags, 18),
    M2_BIT("deadCol", dwFlags, 19),
    M2_BIT("unflatDead", dwFlags, 20),
    M2_BYTE("SizeX", nSizeX),
    M2_BYTE("SizeY", nSizeY),
    M2_BYTE("spawnCol", nSpawnCol),
    M2_BYTE("Height", nHeight),
    M2_BYTE("overlayHeight", nOverlayHeight),
    M2_BYTE("pixHeight", nPixHeight),
    M2_BYTE("MeleeRng", nMeleeRng),
    M2("BaseW", EXCEL_TYPE_CODE, 0, dwBaseW, nullptr),
    M2_BYTE("HitClass", nHitClass),
    M2_VARIANT("HDv", 0),
    M2_VARIANT("TRv", 1),
    M2_VARIANT("LGv", 2),
    M2_VARIANT("Rav", 3),
    M2_VARIANT("Lav", 4),
    M2_VARIANT("RHv", 5),
    M2_VARIANT("LHv", 6),
    M2_VARIANT("SHv", 7),
    M2_VARIANT("S1v", 8),
    M2_VARIANT("S2v", 9),
    M2_VARIANT("S3v", 10),
    M2_VARIANT("S4v", 11),
    M2_VARIANT("S5v", 12),
    M2_VARIANT("S6v", 13),
    M2_VARIANT("S7v", 14),
    M2_VARIANT("S8v", 15),
    M2_BIT("HD", dwComponents, 0),
    M2_BIT("TR", dwComponents, 1),
    M2_BIT("LG", dwComponents, 2),
    M2_BIT("RA", dwComponents, 3),
    M2_BIT("LA", dwComponents, 4),
    M2_BIT("RH", dwComponents, 5),
    M2_BIT("LH", dwComponents, 6),
    M2_BIT("SH", dwComponents, 7),
    M2_BIT("S1", dwComponents, 8),
    M2_BIT("S2", dwComponents, 9),
    M2_BIT("S3", dwComponents, 10),
    M2_BIT("S4", dwComponents, 11),
    M2_BIT("S5", dwComponents, 12),
    M2_BIT("S6", dwComponents, 13),
    M2_BIT("S7", dwComponents, 14),
    M2_BIT("S8", dwComponents, 15),
    M2_BYTE("TotalPieces", nTotalPieces),
    M2_BIT("mDT", dwModes, 0),
    M2_BIT("mNU", dwModes, 1),
    M2_BIT("mWL", dwModes, 2),
    M2_BIT("mGH", dwModes, 3),
    M2_BIT("mA1", dwModes, 4),
    M2_BIT("mA2", dwModes, 5),
    M2_BIT("mBL", dwModes, 6),
    M2_BIT("mSC", dwModes, 7),
    M2_BIT("mS1", dwModes, 8),
    M2_BIT("mS2", dwModes, 9),
    M2_BIT("mS3", dwModes, 10),
    M2_BIT("mS4", dwModes, 11),
    M2_BIT("mDD", dwModes, 12),
    M2_BIT("mKB", dwModes, 13),
    M2_BIT("mSQ", dwModes, 14),
    M2_BIT("mRN", dwModes, 15),
    M2_BYTE("dDT", anModeDirs[0]),
    M2_BYTE("dNU", anModeDirs[1]),
    M2_BYTE("dWL", anModeDirs[2]),
    M2_BYTE("dGH", anModeDirs[3]),
    M2_BYTE("dA1", anModeDirs[4]),
    M2_BYTE("dA2", anModeDirs[5]),
    M2_BYTE("dBL", anModeDirs[6]),
    M2_BYTE("dSC", anModeDirs[7]),
    M2_BYTE("dS1", anModeDirs[8]),
    M2_BYTE("dS2", anModeDirs[9]),
    M2_BYTE("dS3", anModeDirs[10]),
    M2_BYTE("dS4", anModeDirs[11]),
    M2_BYTE("dDD", anModeDirs[12]),
    M2_BYTE("dKB", anModeDirs[13]),
    M2_BYTE("dSQ", anModeDirs[14]),
    M2_BYTE("dRN", anModeDirs[15]),
    M2_BIT("A1mv", dwModeMoves, 4),
    M2_BIT("A2mv", dwModeMoves, 5),
    M2_BIT("SCmv", dwModeMoves, 7),
    M2_BIT("S1mv", dwModeMoves, 8),
    M2_BIT("S2mv", dwModeMoves, 9),
    M2_BIT("S3mv", dwModeMoves, 10),
    M2_BIT("S4mv", dwModeMoves, 11),
    M2_BYTE("InfernoLen", nInfernoLen),
    M2_BYTE("InfernoAnim", nInfernoAnim),
    M2_BYTE("InfernoRollback", nInfernoRollback),
    M2("ResurrectMode", EXCEL_TYPE_CODE_TO_BYTE, 0, nResurrectMode, ExcelLinkIndex(&T.pMonModeIndex)),
    M2("ResurrectSkill", EXCEL_TYPE_NAME_TO_WORD, 0, wResurrectSkill, ExcelLinkIndex(&T.pSkillsIndex)),
    M2_SHORT("htTop", nHtTop),
    M2_SHORT("htLeft", nHtLeft),
    M2_SHORT("htWidth", nHtWidth),
    M2_SHORT("htHeight", nHtHeight),
    M2("automapCel", EXCEL_TYPE_INT, 0, nAutomapCel, nullptr),
    M2_BYTE("localBlood", nLocalBlood),
    M2_BYTE("bleed", nBleed),
    M2_BYTE("light", nLight),
    M2_BYTE("light-r", nLightR),
    M2_BYTE("light-g", nLightG),
    M2_BYTE("light-b", nLightB),
    M2_BYTE("Utrans", anUtrans[0]),
    M2_BYTE("Utrans(N)", anUtrans[1]),
    M2_BYTE("Utrans(H)", anUtrans[2]),
    M2("Heart", EXCEL_TYPE_CODE, 0, dwHeart, nullptr),
    M2("BodyPart", EXCEL_TYPE_CODE, 0, dwBodyPart, nullptr),
    M2_BYTE("restore", nRestore),
    {"end", EXCEL_TYPE_END, 0, 0, nullptr},
};
#undef M2_VARIANT
#undef M2_BIT
#undef M2_SHORT
#undef M2_BYTE
#undef M2

// The second act's replacement lists; an entry of 0 is the empty code.
struct ReplacementList {
  const char* const* codes;  // null: no list
  i32 count;                 // -1: the empty code at every variant
};

// The variant number is the index into these lists, so repeated entries let several variants share
// one code: variants 0 and 1 of kRightHandA both give "axe", 8 and 9 both "scm".
constexpr const char* kHeadA[] = {"lit", "lit", "des", "des", "hvy", "hvy", "hvy"};
constexpr const char* kTorso[] = {"lit", "med", "hvy"};
constexpr const char* kLimbs[] = {"lit", "des", "hvy"};
constexpr const char* kRightHandA[] = {"axe", "axe", "fla", "fla", "hax", "hax", "mac", "mac", "scm", "scm"};
constexpr const char* kShieldA[] = {"", "buc", "lrg", "kit", "sml"};
constexpr const char* kLeftHandB[] = {"sbw"};

#define LIST(a) {a, static_cast<i32>(sizeof(a) / sizeof(a[0]))}
// Both have null codes and differ only in count: kNone leaves the monster its own code, kEmpty
// takes the code away.
constexpr ReplacementList kNone = {nullptr, 0};
constexpr ReplacementList kEmpty = {nullptr, -1};
// Entries stand in component order, the same as the slots of "HDv" to "S8v": entry 5 is the right
// hand (RH), 6 the left hand (LH), 7 the shield (SH). Both tables need all 16 places filled in
// that order.
const ReplacementList kTableA[NUM_MONSTER_COMPONENTS] = {
    LIST(kHeadA), LIST(kTorso), LIST(kLimbs), LIST(kLimbs), LIST(kLimbs), LIST(kRightHandA), kNone, LIST(kShieldA),
    kEmpty,       kEmpty,       kNone,        kNone,        kNone,        kNone,             kNone, kNone};
const ReplacementList kTableB[NUM_MONSTER_COMPONENTS] = {
    LIST(kLimbs), LIST(kTorso), LIST(kLimbs), LIST(kLimbs), LIST(kLimbs), kNone, LIST(kLeftHandB), kNone,
    kEmpty,       kEmpty,       kNone,        kNone,        kNone,        kNone, kNone,            kNone};
#undef LIST

// These are monstats row numbers, compared with the unit's base class. A row inserted before 170
// would part the second family from its lists.
constexpr i32 kFamilyA = 0;
constexpr i32 kFamilyB = 170;
// Acts count from 0.
constexpr i32 kSecondAct = 1;

// Accepts null, so the unit lookups need no test of their own. The class number of another unit
// type must not be used as a monstats row.
bool IsMonster(const Unit* unit) { return unit && unit->eType == UNIT_MONSTER; }

// The act of the level the unit stands in; -1 when it stands in no room.
i32 UnitAct(const Unit* unit) {
  // The -1 for a unit without a room differs from kSecondAct, so such a unit keeps its own codes.
  const GameRoom* room = UnitGetRoom(unit);
  return room ? DungeonGetActFromLevelId(DungeonGetLevelId(room)) : -1;
}

// Does no range checks: callers must have tested component and variant against the arrays first.
// The marker 255 gives 0 without asking the code list.
u32 CodeOfVariant(const MonStats2Record* row, i32 component, i32 variant) {
  u8 index = row->anVariantCodes[component][variant];
  if (index == COMPONENT_CODE_NONE) return 0;
  return DataTablesGetCompCode(index);
}

}  // namespace

// Counts of 3, 2, 1 and 0 give 2 + 1 = 3. The test for at least 2 matters for 0, which would
// otherwise take one away from the sum. The sum is an i32 so that it cannot wrap before it is
// capped.
u8 MonStats2ExtraVariants(const u8 counts[NUM_MONSTER_COMPONENTS]) {
  i32 sum = 0;
  for (i32 c = 0; c < NUM_MONSTER_COMPONENTS; ++c)
    if (counts[c] >= 2) sum += counts[c] - 1;
  return static_cast<u8>(sum > kMaxExtraVariants ? kMaxExtraVariants : sum);
}

// Parses one cell such as "lit,med,hvy" into three compcode rows and a count of 3. The result goes
// into the record, and the return value is 0 on every path.
i32 MonStats2VariantToken(const char* text, void* record, u32, u32 slot, i32, i32) {
  // The slot indexes both variant arrays, so it is checked before anything is written.
  if (!record || slot >= static_cast<u32>(NUM_MONSTER_COMPONENTS)) return 0;
  MonStats2Record* row = static_cast<MonStats2Record*>(record);
  row->anVariantCount[slot] = 0;
  // Clearing comes first so that an empty or null cell leaves count 0 and unused places read as
  // "none" instead of row 0.
  std::memset(row->anVariantCodes[slot], COMPONENT_CODE_NONE, MAX_COMPONENT_VARIANTS);
  if (text) {
    // A leading quote is skipped; any later one ends the text.
    if (*text == '"') ++text;
    // From here on end bounds every read, whether the cell closes with a quote or with the
    // terminator.
    const char* end = text;
    while (*end && *end != '"') ++end;
    u8 count = 0;
    const char* piece = text;
    // After the last piece stop equals end, so piece becomes end + 1 and the loop finishes. Pieces
    // after the twelfth are dropped.
    while (count < MAX_COMPONENT_VARIANTS && piece <= end) {
      const char* stop = piece;
      while (stop < end && *stop != ',') ++stop;
      const std::size_t length = static_cast<std::size_t>(stop - piece);
      // An empty piece or one of more than four characters ends the parse but keeps what came
      // before: "lit,,hvy" gives a count of 1. Spaces are not trimmed and count towards the four.
      if (length == 0 || length > 4) break;
      // Codes are four characters padded with spaces, so "lit" is looked up as "lit" and one
      // space.
      char code[4] = {' ', ' ', ' ', ' '};
      std::memcpy(code, piece, length);
      const u32 value = ExcelMakeCode(code[0], code[1], code[2], code[3]);
      // Without a compcode index, as when cells are parsed on their own, each piece becomes "none"
      // but is still counted.
      i32 index = T.pCompCodeIndex ? ExcelIndexGetIndexFromCode(T.pCompCodeIndex, value, 0) : -1;
      // An unknown code keeps its place, so later variants hold the numbers they have in the cell.
      // Row 255 and above are treated as unknown too: they do not fit the byte beside the marker
      // 255.
      row->anVariantCodes[slot][count++] = index < 0 || index >= COMPONENT_CODE_NONE ? COMPONENT_CODE_NONE
                                                                                      : static_cast<u8>(index);
      piece = stop + 1;
    }
    row->anVariantCount[slot] = count;
  }
  // Every column recomputes the sum, so it holds whichever variant column
  // comes last in the file and when some are missing.
  row->nExtraVariants = MonStats2ExtraVariants(row->anVariantCount);
  return 0;
}

void DataTablesLoadMonStats2(HKARCHIVE archive) {
  // The index has to exist before the load, because the "Id" column reaches it through
  // T.pMonStats2Index.
  T.pMonStats2Index = ExcelIndexCreate(__FILE__, __LINE__);
  i32 rows = 0;
  T.ptMonStats2 = static_cast<MonStats2Record*>(
      DataTablesLoadTable(archive, "monstats2", kMonStats2Columns, &rows, sizeof(MonStats2Record)));
  T.nNumMonStats2 = rows;
  // The last two arguments match the offset and size of wId and must follow it if the record
  // changes.
  DataTablesLogKeyRepeat("monstats2", "Id", T.ptMonStats2, rows, sizeof(MonStats2Record), 0, 2);
}

// Clears the pointers and the count along with the memory, so that the shared tables do not go on
// naming released rows.
void DataTablesFreeMonStats2() {
  DataTablesFreeRecords(T.ptMonStats2);
  T.ptMonStats2 = nullptr;
  ExcelIndexFree(T.pMonStats2Index);
  T.pMonStats2Index = nullptr;
  T.nNumMonStats2 = 0;
}

u32 DataTablesGetMonClassCode(i32 monClass) {
  const MonStatsRecord* row = DataTablesGetMonStatsRecord(monClass);
  return row ? row->dwCode : 0;
}

// The second act changes codes but not this count, so callers loop over the same number of
// variants in every act.
u8 DataTablesGetMonClassComponentCount(i32 monClass, i32 component) {
  if (component < 0 || component >= NUM_MONSTER_COMPONENTS) return 0;
  const MonStats2Record* row = DataTablesGetMonStats2Record(monClass);
  return row ? row->anVariantCount[component] : 0;
}

u8 DataTablesGetMonsterComponentCount(const Unit* unit, i32 component) {
  if (!IsMonster(unit)) return 0;
  return DataTablesGetMonClassComponentCount(unit->dwClassId, component);
}

u32 DataTablesGetMonClassComponentCode(i32 monClass, i32 component, i32 variant) {
  if (component < 0 || component >= NUM_MONSTER_COMPONENTS) return 0;
  const MonStats2Record* row = DataTablesGetMonStats2Record(monClass);
  // The count is a byte that could hold more than 12, so the array size is tested as well;
  // otherwise variant 12 would read the next component's first code. A result of 0 can mean a bad
  // index, a missing row or an unknown code.
  if (!row || variant < 0 || variant >= row->anVariantCount[component] || variant >= MAX_COMPONENT_VARIANTS) return 0;
  return CodeOfVariant(row, component, variant);
}

u32 DataTablesGetMonsterComponentCode(const Unit* unit, i32 component, i32 variant) {
  if (!IsMonster(unit)) return 0;
  if (component < 0 || component >= NUM_MONSTER_COMPONENTS) return 0;
  const MonStats2Record* row = DataTablesGetMonStats2Record(unit->dwClassId);
  // The range test comes before any replacement, so a variant the row lacks gives 0 in the second
  // act too, even where a list has an entry for it.
  if (!row || variant < 0 || variant >= row->anVariantCount[component] || variant >= MAX_COMPONENT_VARIANTS) return 0;
  const u32 code = CodeOfVariant(row, component, variant);
  const i32 act = UnitAct(unit);
  // Other acts return here without looking up the family.
  if (act != kSecondAct) return code;
  // The family counts only when it names a row.
  return MonStats2ActComponentCode(DataTablesCheckMonStatsId(MonsterGetBaseId(unit)), act, component, variant, code);
}

BOOL DataTablesMonsterHasMode(i32 monClass, i32 mode) {
  const MonStats2Record* row = DataTablesGetMonStats2Record(monClass);
  if (!row || mode < 0 || mode >= NUM_MONSTER_MODES) return 0;
  // Reads dwModes byte by byte: mode 14 is bit 6 of byte 1, which on a little-endian machine is
  // bit 14 of the whole field.
  const u8* bits = reinterpret_cast<const u8*>(row) + offsetof(MonStats2Record, dwModes);
  return (bits[mode / 8] & (1u << (mode % 8))) != 0;
}

// For family 0 in act 1, component 5 and variant 3 give "fla", variant 10 keeps the given code,
// and component 8 always gives 0. For family 170, component 6 has a replacement for variant 0
// only.
u32 MonStats2ActComponentCode(i32 family, i32 act, i32 component, i32 variant, u32 code) {
  if (act != kSecondAct || component < 0 || component >= NUM_MONSTER_COMPONENTS || variant < 0) return code;
  // A family of -1, which the unit lookup passes when the base class is no monstats row, finds no
  // table and keeps its code.
  const ReplacementList* table = family == kFamilyA ? kTableA : family == kFamilyB ? kTableB : nullptr;
  if (!table) return code;
  const ReplacementList& list = table[component];
  // Must come before the null test below, since kEmpty has null codes too and would otherwise keep
  // the monster's own code.
  if (list.count < 0) return 0;
  // Past a list's end the row's own code stays: the counts of monstats2 may
  // outgrow these lists.
  if (!list.codes || variant >= list.count) return code;
  return list.codes[variant][0] ? DataTablesMakeCode(list.codes[variant]) : 0;
}
