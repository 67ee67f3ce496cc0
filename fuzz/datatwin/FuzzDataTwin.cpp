// Takes any bytes as the compiled twin of one of the loaded tables (the first
// byte picks the table): the twin must be refused by the loader's checks or be
// read within its records, never beyond them.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Corbel/Src/ExcelIndex.h"
#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/MemPool.h"
#include "Corbel/Src/StringTable.h"
#include "Platform/PlatProcess.h"
#include "VqCommon/DATATBLS/CodeLists.h"
#include "VqCommon/DATATBLS/CubeMain.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Formula.h"
#include "VqCommon/DATATBLS/DifficultyLevels.h"
#include "VqCommon/DATATBLS/ItemStatCost.h"
#include "VqCommon/DATATBLS/ItemTypes.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/Tokens.h"
#include "VqCommon/DATATBLS/Affixes.h"
#include "VqCommon/DATATBLS/Automap.h"
#include "VqCommon/DATATBLS/LevelGen.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DATATBLS/Books.h"
#include "VqCommon/DATATBLS/Gems.h"
#include "VqCommon/DATATBLS/QualityItems.h"
#include "VqCommon/DATATBLS/Sets.h"
#include "VqCommon/DATATBLS/UniqueItems.h"
#include "VqCommon/DATATBLS/Missiles.h"
#include "VqCommon/DATATBLS/Hireling.h"
#include "VqCommon/DATATBLS/MonSounds.h"
#include "VqCommon/DATATBLS/MonTypes.h"
#include "VqCommon/DATATBLS/SuperUniques.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/TreasureClass.h"
#include "VqCommon/DATATBLS/Overlay.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DATATBLS/States.h"
#include "VqCommon/DATATBLS/Belts.h"
#include "VqCommon/DATATBLS/CharStats.h"
#include "VqCommon/DATATBLS/Inventory.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/UNITS/Units.h"
#include "fuzz/FuzzRoot.h"
#include "kit/StringTableWriter.h"

namespace {

// Values read from the records are added up here. Because it is volatile the compiler must keep
// those reads, so a read outside the twin really takes place and can be caught. The sum itself
// means nothing and may wrap.
volatile u32 gSink;

// The first input byte modulo KIND_COUNT gives one of these. With 58 kinds, byte 60 picks 60 % 58
// = 2, KIND_PETTYPE. The order is shared with kRecordSize, and a change in it also changes which
// table a saved input drives. A new kind needs its own case in UseRecords or
// UseClassAndObjectTables, since the latter's default accepts it and does nothing.
enum Kind {
  KIND_CODES,
  KIND_NAMES,
  KIND_PETTYPE,
  KIND_DIFFICULTY,
  KIND_ITEMTYPES,
  KIND_ITEMSTATCOST,
  KIND_PROPERTIES,
  KIND_STATES,
  KIND_SKILLS,
  KIND_SKILLDESC,
  KIND_MISSILES,
  KIND_OVERLAY,
  KIND_ARENA,
  KIND_CHARTEMPLATE,
  KIND_MONSOUNDS,
  KIND_MONSEQ,
  KIND_ITEMS,
  KIND_BOOKS,
  KIND_GAMBLE,
  KIND_TOKENS,
  KIND_MAGICAFFIX,
  KIND_RAREAFFIX,
  KIND_GEMS,
  KIND_ITEMRATIO,
  KIND_UNIQUEITEMS,
  KIND_SETS,
  KIND_SETITEMS,
  KIND_QUALITYITEMS,
  KIND_LOWQUALITYITEMS,
  KIND_MONTYPE,
  KIND_MONPROP,
  KIND_MONUMOD,
  KIND_MONEQUIP,
  KIND_SUPERUNIQUES,
  KIND_MONPRESET,
  KIND_HIRELING,
  KIND_NPC,
  KIND_MONSTATS,
  KIND_MONLVL,
  KIND_MONSTATS2,
  KIND_TREASURECLASSEX,
  KIND_MONITEMPERCENT,
  KIND_LEVELS,
  KIND_LEVELDEFS,
  KIND_LVLTYPES,
  KIND_LVLPREST,
  KIND_LVLWARP,
  KIND_LVLMAZE,
  KIND_LVLSUB,
  KIND_AUTOMAP,
  KIND_CHARSTATS,
  KIND_EXPERIENCE,
  KIND_OBJECTS,
  KIND_OBJGROUP,
  KIND_SHRINES,
  KIND_INVENTORY,
  KIND_BELTS,
  KIND_CUBEMAIN,
  KIND_COUNT
};
// Indexed by Kind, so entries must stand in the order of the enum. A swapped pair would have the
// twin checked with one record size and then read as another type. Codes are plain u32 values and
// names plain u16 values, hence the bare 4 and 2.
const u32 kRecordSize[KIND_COUNT] = {4,
                                     2,
                                     sizeof(PetTypeRecord),
                                     sizeof(DifficultyLevelsRecord),
                                     sizeof(ItemTypesRecord),
                                     sizeof(ItemStatCostRecord),
                                     sizeof(PropertiesRecord),
                                     sizeof(StatesRecord),
                                     sizeof(SkillsRecord),
                                     sizeof(SkillDescRecord),
                                     sizeof(MissilesRecord),
                                     sizeof(OverlayRecord),
                                     sizeof(ArenaRecord),
                                     sizeof(CharTemplateRecord),
                                     sizeof(MonSoundsRecord),
                                     sizeof(MonSeqRecord),
                                     sizeof(ItemsRecord),
                                     sizeof(BooksRecord),
                                     sizeof(GambleRecord),
                                     sizeof(TokenRecord),
                                     sizeof(MagicAffixRecord),
                                     sizeof(RareAffixRecord),
                                     sizeof(GemsRecord),
                                     sizeof(ItemRatioRecord),
                                     sizeof(UniqueItemsRecord),
                                     sizeof(SetsRecord),
                                     sizeof(SetItemsRecord),
                                     sizeof(QualityItemsRecord),
                                     sizeof(LowQualityItemsRecord),
                                     sizeof(MonTypeRecord),
                                     sizeof(MonPropRecord),
                                     sizeof(MonUModRecord),
                                     sizeof(MonEquipRecord),
                                     sizeof(SuperUniquesRecord),
                                     sizeof(MonPresetRecord),
                                     sizeof(HirelingRecord),
                                     sizeof(NpcRecord),
                                     sizeof(MonStatsRecord),
                                     sizeof(MonLvlRecord),
                                     sizeof(MonStats2Record),
                                     sizeof(TreasureClassRecord),
                                     sizeof(MonItemPercentRecord),
                                     sizeof(LevelsRecord),
                                     sizeof(LevelDefsRecord),
                                     sizeof(LvlTypesRecord),
                                     sizeof(LvlPrestRecord),
                                     sizeof(LvlWarpRecord),
                                     sizeof(LvlMazeRecord),
                                     sizeof(LvlSubRecord),
                                     sizeof(AutomapRecord),
                                     sizeof(CharStatsRecord),
                                     sizeof(ExperienceRecord),
                                     sizeof(ObjectsRecord),
                                     sizeof(ObjGroupRecord),
                                     sizeof(ShrinesRecord),
                                     sizeof(InventoryRecord),
                                     sizeof(BeltsRecord),
                                     sizeof(CubeMainRecord)};
// A few item records for the gem links.
ItemsRecord gItems[8];
// The item type matrix costs rows squared walks: larger twins are cut.
constexpr i32 kMaxItemTypes = 96;

// A small formula code of the tables with formulas: a few constants, each
// ending, so that every offset inside it starts a valid evaluation.
u8 gCode[48];
// Fills gCode with 16 groups of three bytes: the group at 0 is 7, 0, 0, the one at 3 is 7, 3, 0
// and the last, at 45, is 7, 45, 0. The bytes are the same on each call, so two tables may share
// the buffer. It is static storage: a table pointed at it must not free it.
void SetCode(u8** buffer, i32* size) {
  for (std::size_t i = 0; i + 3 <= sizeof(gCode); i += 3) {
    gCode[i] = 7;  // a constant
    gCode[i + 1] = static_cast<u8>(i);
    gCode[i + 2] = 0;
  }
  *buffer = gCode;
  *size = static_cast<i32>(sizeof(gCode));
}

// Stands in for the game functions a formula may call. It sums its three arguments, so each of
// them is read.
i32 Call(i32 a, i32 b, i32 c, void*) { return a + b + c; }
// EvaluateFormulas passes the length of this list as a literal 7, which has to change together
// with the entries.
const FormulaFunction kFunctions[] = {{Call, 2}, {Call, 2}, {Call, 2}, {Call, 2}, {Call, 2}, {Call, 2}, {Call, 3}};

// Every formula of accepted records starts inside the code, and evaluates from
// an exact-size copy of the rest of it.
void EvaluateFormulas(const void* records, i32 rows, u32 recordSize, const u32* offsets, i32 count, const u8* code,
                      i32 size) {
  // Runs only on records the loader has accepted, so a bad offset found here means that the
  // loader's own check let it through. With no rows the records pointer is not touched and may be
  // null.
  for (i32 r = 0; r < rows; ++r) {
    for (i32 k = 0; k < count; ++k) {
      i32 offset = 0;
      // The field's place is given in bytes, so it is copied out rather than read through a typed
      // pointer. For row 2 of 100-byte records and a field at 12, the four bytes start at 2 * 100
      // + 12 = 212.
      std::memcpy(&offset, static_cast<const u8*>(records) + static_cast<std::size_t>(r) * recordSize + offsets[k], 4);
      // An offset of -1 marks a field without a formula. Other negative values are not skipped and
      // fail the check below.
      if (offset == -1) continue;
      FuzzCheck(offset >= 0 && offset < size);
      // With the 48-byte code, offset 45 leaves a copy of three bytes. Evaluating the copy makes a
      // read beyond the code leave a heap block of exact size, where gCode itself would be
      // followed by other static data.
      std::vector<u8> copy(code + offset, code + size);
      gSink = gSink + FormulaEvaluate(copy.data(), static_cast<i32>(copy.size()), nullptr, kFunctions, 7, nullptr);
    }
  }
}

// A few pet types for the skills' summons.
PetTypeRecord gPets[3];
// The other half of a set twin: a few sets for set items, a few set items
// (naming sets -1 to 4) for sets.
SetsRecord gSets[4];
SetItemsRecord gSetItems[16];

// Every member a set lists is a set item of that set at that position.
void CheckSetLinks() {
  const DataTables& t = sgtDataTables;
  i32 linked = 0;
  for (i32 s = 0; s < t.nNumSets; ++s) {
    const i32 members = t.ptSets[s].nMembers;
    // The count is checked before the loop below uses it, as it bounds the positions asked for.
    FuzzCheck(members >= 0 && members <= NUM_SET_MEMBERS);
    for (i32 k = 0; k < members; ++k) {
      const SetItemsRecord* m = DataTablesGetSetMember(s, k);
      FuzzCheck(m != nullptr && m->nSet == s && m->wSetPosition == k);
    }
    // The position just after the last member and position -1 must both give null, also for a full
    // set, where members equals NUM_SET_MEMBERS.
    FuzzCheck(DataTablesGetSetMember(s, members) == nullptr && DataTablesGetSetMember(s, -1) == nullptr);
    linked += members;
  }
  // Each set item belongs to at most one set, so the lists together cannot be longer than the
  // table. They may be shorter, since an item can name no existing set.
  FuzzCheck(linked <= t.nNumSetItems);
  FuzzCheck(DataTablesGetSetMember(-1, 0) == nullptr && DataTablesGetSetMember(t.nNumSets, 0) == nullptr);
  // These hold for every set item, linked or not: the loader has numbered the row, given it a name
  // string and kept its position below the limit.
  for (i32 i = 0; i < t.nNumSetItems; ++i) {
    const SetItemsRecord& r = t.ptSetItems[i];
    FuzzCheck(r.wRow == i && r.wNameStr != 0 && r.wSetPosition < NUM_SET_MEMBERS);
  }
}

// Animation speeds of every size, some beyond what a speed field holds.
u32 AnimSpeed(i32 classId, i32 mode) { return static_cast<u32>(classId) * 2654435761u >> (mode == 2 ? 14 : 12); }

// A few monster classes for the monster levels: one with "noRatio".
MonStatsRecord gLevelMonStats[2];

// Every level-scaled lookup fills only when the class and level have rows.
void CalcMonsterLevels(i32 classes, i32 levels) {
  // Goes from one class below the table to one past its end, so both bounds of the lookup are
  // tried along with the valid classes.
  for (i32 c = -1; c <= classes; ++c)
    for (i32 level : {-1, 0, 1, levels - 1, levels, 0x7FFFFFFF})
      for (i32 d : {-1, 0, 2, 7}) {
        // Cleared for each call, so that the sum below reads defined values also when the lookup
        // fills nothing.
        MonsterLevelStats out{};
        i32 filled = DataTablesCalcMonsterLevelStats(c, d & 1, d, level, 0x1FF, &out);
        // A level at or above the number of rows must still fill, even 0x7FFFFFFF, while a
        // negative level, an unknown class or an empty level table must not. The comparison also
        // requires the result to be exactly 0 or 1.
        FuzzCheck(filled == (c >= 0 && c < classes && level >= 0 && levels > 0));
        gSink = gSink + static_cast<u32>(out.nMaxHP) + static_cast<u32>(out.nTH) + static_cast<u32>(out.nElDur);
      }
}

// A few monster classes for the equipment links.
MonStatsRecord gEquipClasses[8];

// Every id's first row is a row of that id and version slot, and the lookups
// give rows of the id and version asked for.
void CheckHirelings() {
  const DataTables& t = sgtDataTables;
  for (i32 v = 0; v < 2; ++v) {
    for (i32 id = 0; id < NUM_HIRELING_IDS; ++id) {
      // A negative entry means that no row has this id in this version slot. Slot 1 holds rows of
      // HIRELING_EXPANSION_VERSION and above, slot 0 those below it.
      const i32 first = t.aHirelingFirstRow[v][id];
      if (first < 0) continue;
      FuzzCheck(first < t.nNumHireling && t.ptHireling[first].nId == id &&
                (t.ptHireling[first].nVersion >= HIRELING_EXPANSION_VERSION) == (v == 1));
      // A lookup may find nothing for a level, so null passes. A row that is returned must carry
      // the id and the exact version asked for.
      for (i32 level : {-1, 0, 1, 30, 99}) {
        const HirelingRecord* h = DataTablesGetHirelingRecord(v, id, level);
        if (h) FuzzCheck(h->nId == id && h->nVersion == (v ? HIRELING_EXPANSION_VERSION : 0));
      }
    }
  }
  FuzzCheck(DataTablesGetHirelingRecord(1, 256, 1) == nullptr && DataTablesGetHirelingRecord(0, -1, 1) == nullptr);
  for (BOOL v : {0, 1}) {
    i32 steps = 0;
    for (const HirelingRecord* h = DataTablesGetNextHirelingByAct(v, 0, 0, nullptr); h;
         h = DataTablesGetNextHirelingByAct(v, 0, 0, h)) {
      // The arguments count acts and difficulties from 0 while the rows count from 1, so asking
      // for 0 and 0 must give rows holding 1 and 1. The step count makes a walk that returns to an
      // earlier row fail instead of running forever.
      FuzzCheck(h->nAct == 1 && h->nDifficulty == 1 && ++steps <= t.nNumHireling);
    }
    steps = 0;
    // Walks the rows whose range of name ids contains 1, both ends included. The count of steps
    // starts again from 0, so this walk has its own limit of one visit per row.
    for (const HirelingRecord* h = DataTablesGetNextHirelingByName(v, 1, nullptr); h;
         h = DataTablesGetNextHirelingByName(v, 1, h))
      FuzzCheck(h->wNameFirstId <= 1 && h->wNameLastId >= 1 && ++steps <= t.nNumHireling);
  }
}

// A unit name always ends inside its buffer.
void CheckUnitName(u32 type, i32 classId) {
  char name[24];
  // The buffer is filled with a nonzero byte first, so a terminator found afterwards was written
  // by the call. Leftover zeros on the stack could otherwise hide a name that was never ended.
  // Callers also pass class ids outside their tables.
  std::memset(name, 'x', sizeof(name));
  DataTablesGetUnitNameByClass(type, classId, name, sizeof(name));
  FuzzCheck(std::memchr(name, 0, sizeof(name)) != nullptr);
}

// The tables of classes, experience, objects, layouts and belts: what their
// loaders derive and check, then every accessor at and past its ends.
void UseClassAndObjectTables(Kind kind, void* records, i32 rows) {
  DataTables& t = sgtDataTables;
  char why[160];
  i32 bad = -1;
  switch (kind) {
    case KIND_CHARSTATS: {
      CharStatsRecord* classes = static_cast<CharStatsRecord*>(records);
      // A refusal must come with a message and the number of the offending row. Leaving by break
      // rather than return keeps the clean-up after the switch in the path.
      if (!DataTablesCheckTexts(classes, rows, sizeof(CharStatsRecord), offsetof(CharStatsRecord, szClassName),
                                sizeof(CharStatsRecord::szClassName), "class", &bad, why, sizeof(why))) {
        FuzzCheck(why[0] != 0 && bad >= 0 && bad < rows);
        break;
      }
      // The wide names are made only from texts that passed the check above. The loop below then
      // verifies that the last wide character of each name is zero, so a name of full length is
      // still terminated.
      DataTablesFillUnicodeNames(classes, rows, sizeof(CharStatsRecord), offsetof(CharStatsRecord, szClassName),
                                 offsetof(CharStatsRecord, wszClassName), CHARSTATS_NAME_CHARS,
                                 sizeof(CharStatsRecord::szClassName));
      t.ptCharStats = classes;
      t.nNumCharStats = rows;
      for (i32 r = 0; r < rows; ++r) FuzzCheck(classes[r].wszClassName[CHARSTATS_NAME_CHARS - 1] == 0);
      // Tries -1 and, in tables of fewer than 64 rows, the first index past the end. The limit of
      // 64 keeps a twin with many rows from taking long.
      for (i32 c = -1; c <= rows && c < 64; ++c) {
        FuzzCheck((DataTablesGetCharStatsRecord(c) != nullptr) == (c >= 0 && c < rows));
        CheckUnitName(UNIT_PLAYER, c);
      }
      break;
    }
    case KIND_EXPERIENCE: {
      const ExperienceRecord* e = static_cast<const ExperienceRecord*>(records);
      if (!DataTablesCheckExperience(e, rows, &bad, why, sizeof(why))) {
        // Here the reported number is below the number of classes, not the number of rows, so it
        // names a class. A value of -1 reports a failure that belongs to no single class.
        FuzzCheck(why[0] != 0 && bad >= -1 && bad < NUM_CHARSTATS_CLASSES);
        break;
      }
      t.ptExperience = static_cast<ExperienceRecord*>(records);
      t.nNumExperience = rows;
      // The classes tried start at -1 and go past the last one, and the limits below hold for
      // those too: an unknown class must not yield a level outside the rows.
      for (i32 c = -1; c <= NUM_CHARSTATS_CLASSES + 1; ++c) {
        const u32 max = DataTablesGetMaxLevel(c);
        // At least one row must follow the row of the highest level. A table of 100 rows thus
        // allows a highest level of 98 at most.
        FuzzCheck(max + 1 < static_cast<u32>(rows));
        for (i32 level : {-1, 0, 1, static_cast<i32>(max), static_cast<i32>(max) + 1, rows, 0x7FFFFFFF})
          gSink = gSink + DataTablesGetExperienceForLevel(c, level);
        // The last value tried is taken from the table's final row, the edge of any search through
        // it. Classes outside 0 to 6 use column 0, so this test itself stays inside the record.
        for (u32 x : {0u, 1u, 1000u, 0xFFFFFFFFu, e[rows - 1].dwClass[c >= 0 && c < 7 ? c : 0]})
          FuzzCheck(DataTablesGetLevelFromExperience(c, x) <= max);
      }
      // The ratio lookup takes no class and has to cope with levels below 0 and past the last row.
      for (i32 level : {-5, 0, 1, rows - 2, rows - 1, rows, 0x7FFFFFFF}) gSink = gSink + DataTablesGetExperienceRatio(level);
      break;
    }
    case KIND_OBJECTS: {
      ObjectsRecord* objects = static_cast<ObjectsRecord*>(records);
      if (!DataTablesCheckObjects(objects, rows, &bad, why, sizeof(why))) {
        FuzzCheck(why[0] != 0 && bad >= 0 && bad < rows);
        break;
      }
      // The build changes the records in place and comes after the check. The table is published
      // only then, because the accessors used below read it from the global.
      DataTablesBuildObjects(objects, rows);
      sgtObjectDataTable = {objects, rows};
      for (i32 r = 0; r < rows; ++r) {
        FuzzCheck(DataTablesGetObjectsRecord(r)->wszName[OBJECTS_NAME_CHARS - 1] == 0);
        if (r < 64) CheckUnitName(UNIT_OBJECT, r);
      }
      // The loop above covers valid rows, at most 64 of them, so the two ids just outside the
      // table are tried apart.
      CheckUnitName(UNIT_OBJECT, -1);
      CheckUnitName(UNIT_OBJECT, rows);
      FuzzCheck(DataTablesGetObjectsCount() == rows);
      break;
    }
    // This table has no check that could refuse it: any contents are allowed, and only the row
    // index has to be guarded. The last element of the id array is read to reach far into each
    // record.
    case KIND_OBJGROUP:
      sgtObjGroupDataTable = {static_cast<ObjGroupRecord*>(records), rows};
      for (i32 r = -1; r <= rows; ++r) {
        const ObjGroupRecord* g = DataTablesGetObjGroupRecord(r);
        FuzzCheck((g != nullptr) == (r >= 0 && r < rows));
        if (g) gSink = gSink + g->nId[7] + g->nWells;
      }
      break;
    case KIND_SHRINES:
      // The table becomes visible to the accessors only after this check has passed, so a refused
      // one is never read through them.
      if (!DataTablesCheckShrines(static_cast<ShrinesRecord*>(records), rows, &bad, why, sizeof(why))) {
        FuzzCheck(why[0] != 0 && bad >= 0 && bad < rows);
        break;
      }
      sgtShrineDataTable = {static_cast<ShrinesRecord*>(records), rows};
      FuzzCheck(DataTablesGetShrinesCount() == rows);
      for (i32 r = 0; r < rows; ++r) gSink = gSink + DataTablesGetShrinesRecord(r)->nLevelMin;
      break;
    case KIND_INVENTORY:
      // The load ends for any other count.
      if (rows != NUM_INVENTORY_ROWS) break;
      // The accessors take a page and a screen mode and work out the row themselves. That is
      // within bounds only because the row count was just found to be the exact one, so each
      // combination of page, mode and body slot can be asked for.
      sgptInventoryInitStats = static_cast<InventoryRecord*>(records);
      nInventoryInitStats = rows;
      for (i32 m = 0; m < NUM_INVENTORY_SCREEN_MODES; ++m) {
        for (i32 p = 0; p < NUM_INVENTORY_PAGES; ++p) {
          InventoryRect rect;
          InventoryGridInfo grid;
          DataTablesGetInventoryRect(p, m, &rect);
          DataTablesGetInventoryGridInfo(p, m, &grid);
          gSink = gSink + rect.nBottom + grid.nGridBoxHeight;
          for (i32 s = 0; s < NUM_INVENTORY_BODY_SLOTS; ++s) {
            InventoryBodyRect body;
            DataTablesGetInventoryBodyRect(p, m, &body, s);
            gSink = gSink + body.nHeight;
          }
        }
      }
      break;
    case KIND_BELTS: {
      BeltsRecord* belts = static_cast<BeltsRecord*>(records);
      if (!DataTablesCheckBelts(belts, rows, &bad, why, sizeof(why))) {
        // A bad row of -1 is allowed here, for a failure that concerns the table as a whole.
        FuzzCheck(why[0] != 0 && bad >= -1 && bad < rows);
        break;
      }
      sgptBeltInitStats = belts;
      nBeltInitStats = rows;
      for (i32 m = 0; m < NUM_BELT_SCREEN_MODES; ++m) {
        for (i32 b = 0; b < NUM_BELT_TYPES; ++b) {
          BeltsRecord belt;
          // The record is copied out for one belt type and screen mode. Its number of boxes comes
          // from the twin and bounds the loop below, so it is checked against the size of the box
          // array first.
          DataTablesGetBeltRecord(b, m, &belt);
          FuzzCheck(belt.nBoxes <= NUM_BELT_BOXES);
          // Readers walk the slots the belt has.
          for (i32 s = 0; s < belt.nBoxes; ++s) {
            BeltBox box;
            DataTablesGetBeltSlotBox(b, m, &box, s);
            gSink = gSink + box.nBottom;
          }
        }
      }
      break;
    }
    default:
      break;
  }
  // These globals lie outside sgtDataTables, so the reset at the end of an input does not reach
  // them. They point into the twin, which is freed soon after, and must be cleared on every way
  // out of the switch, refusals included.
  sgtObjectDataTable = ObjectDataTable{};
  sgtObjGroupDataTable = ObjGroupDataTable{};
  sgtShrineDataTable = ShrineDataTable{};
  sgptInventoryInitStats = nullptr;
  nInventoryInitStats = 0;
  sgptBeltInitStats = nullptr;
  nBeltInitStats = 0;
}

// Each case follows one path: point the global tables at the records, run the loader's own build
// or check where there is one, and on refusal verify what it reports. Otherwise the lookups are
// tried at and past their ends. The records belong to the caller and lie inside its block, so they
// are never freed here. What a build allocates has to be released before returning, because the
// caller then wipes the table pointers.
void UseRecords(Kind kind, void* records, i32 rows) {
  DataTables& t = sgtDataTables;
  char why[160];
  switch (kind) {
    case KIND_CODES:
      t.ptCompCode = static_cast<u32*>(records);
      t.nNumCompCode = rows;
      // Two indices on either side of the table are tried as well, and those must answer 0 rather
      // than read a neighbour.
      for (i32 i = -2; i < rows + 2; ++i) {
        u32 code = DataTablesGetCompCode(i);
        if (i < 0 || i >= rows) FuzzCheck(code == 0);
        gSink = gSink + code;
      }
      break;
    case KIND_NAMES:
      for (i32 i = 0; i < rows; ++i) gSink = gSink + static_cast<u16*>(records)[i];
      break;
    case KIND_PETTYPE: {
      i32 bad = -1;
      // The check has to refuse a table whose skill counts or icon texts would lead a reader out
      // of its record, because the loop below trusts both.
      if (!DataTablesCheckPetTypes(static_cast<PetTypeRecord*>(records), rows, &bad, why, sizeof(why))) {
        FuzzCheck(why[0] != 0 && bad >= -1 && bad < rows);
        break;
      }
      t.ptPetType = static_cast<PetTypeRecord*>(records);
      t.nNumPetType = rows;
      for (i32 r = 0; r < rows; ++r) {
        const PetTypeRecord& p = t.ptPetType[r];
        // The group of a pet type must name a row of this same table. The comparison is unsigned,
        // so a negative value in the field counts as too large.
        FuzzCheck(p.dwPetType < static_cast<u32>(rows));
        for (i32 s = 0; s < p.nNumPetSkills; ++s) gSink = gSink + p.awPetSkills[s];
        // Accepted icons end inside their fields.
        FuzzCheck(std::strlen(p.szBaseIcon) < sizeof(p.szBaseIcon) && std::strlen(p.szMIcon1) < sizeof(p.szMIcon1) &&
              std::strlen(p.szMIcon4) < sizeof(p.szMIcon4));
      }
      break;
    }
    case KIND_DIFFICULTY:
      if (!DataTablesCheckDifficultyLevels(rows, why, sizeof(why))) {
        // Only the number of rows can make this table unacceptable, so a refusal with the right
        // number is itself an error.
        FuzzCheck(rows != NUM_DIFFICULTY_LEVELS && why[0] != 0);
        break;
      }
      t.ptDifficultyLevels = static_cast<DifficultyLevelsRecord*>(records);
      t.nNumDifficultyLevels = rows;
      // The result is used without a null test: the lookup must give a record for difficulties
      // outside the table too, here -1 and everything up to 7.
      for (i32 d = -1; d <= 7; ++d) gSink = gSink + DataTablesGetDifficultyLevelsRecord(d)->nGambleUltra;
      break;
    case KIND_ITEMTYPES: {
      t.ptItemTypes = static_cast<ItemTypesRecord*>(records);
      // Only the count is cut, so the later rows stay in the block but are not looked at. A twin
      // of 500 types is tested as one of 96.
      t.nNumItemTypes = rows < kMaxItemTypes ? rows : kMaxItemTypes;
      i32 bad = -1;
      if (!DataTablesBuildItemTypesIsA(why, sizeof(why), &bad)) {
        // After a refusal no matrix may be left behind, which is why this way out frees nothing.
        FuzzCheck(bad >= 0 && bad < t.nNumItemTypes && t.pdwItemTypesIsA == nullptr);
        break;
      }
      for (i32 a = 0; a < t.nNumItemTypes; ++a) {
        // Type 0 matches every type, and each type matches itself, whatever parents the records
        // name.
        FuzzCheck(DataTablesItemTypeIsA(a, 0) && DataTablesItemTypeIsA(a, a));
        for (i32 b = 1; b < t.nNumItemTypes; ++b) gSink = gSink + DataTablesItemTypeIsA(a, b);
      }
      FuzzCheck(!DataTablesItemTypeIsA(t.nNumItemTypes, 0) && DataTablesGetItemTypeStatsByIndex(-1) == nullptr);
      // The build allocated the matrix and the table holds the only pointer used to release it. It
      // has to go now, before the tables are wiped.
      MEM_FREE(t.pdwItemTypesIsA);
      break;
    }
    case KIND_ITEMSTATCOST: {
      t.ptItemStatCost = static_cast<ItemStatCostRecord*>(records);
      t.nNumItemStatCost = rows;
      if (!DataTablesBuildItemStatCost(why, sizeof(why))) {
        // Too many rows is the one accepted reason for refusal. Bad references inside a record
        // therefore cannot be refused: the build has to put them right, as the checks on
        // operators, bases and targets below require.
        FuzzCheck(rows > MAX_ITEMSTATCOST_ROWS);
        break;
      }
      FuzzCheck(t.nStatParamLevelBits >= 1 && t.nStatParamLevelBits <= 8 && t.nDescPriorityStats <= rows);
      for (i32 i = 0; i < t.nDescPriorityStats; ++i) FuzzCheck(t.pwDescPriorityStats[i] < rows);
      for (i32 s = 0; s < rows; ++s) {
        const ItemStatCostRecord& r = t.ptItemStatCost[s];
        FuzzCheck(r.nOp < 14);
        // A base stat is either -1, for none, or a row of this table. For the targets below, the
        // stat only has to be valid where an operator is set.
        for (i16 b : r.anOpBaseList) FuzzCheck(b == -1 || (b >= 0 && b < rows));
        for (const StatOpTarget& o : r.aOpTargets) FuzzCheck(o.nOp == 0 || (o.nStat >= 0 && o.nStat < rows));
      }
      MEM_FREE(t.pwDescPriorityStats);
      break;
    }
    case KIND_PROPERTIES:
      t.ptProperties = static_cast<PropertiesRecord*>(records);
      t.nNumProperties = rows;
      for (i32 r = 0; r < rows; ++r) gSink = gSink + t.ptProperties[r].nFunc[6] + t.ptProperties[r].nStat[6];
      break;
    case KIND_STATES: {
      t.ptStates = static_cast<StatesRecord*>(records);
      t.nNumStates = rows;
      i32 bad = -1;
      if (!DataTablesBuildStates(why, sizeof(why), &bad)) {
        // A refusal must leave the block of flag bits unallocated, since this path does not
        // release it.
        FuzzCheck(bad >= -1 && bad < rows && t.pStateFlagBits == nullptr);
        break;
      }
      // The two arrays run in parallel: entry l of the second is the length of list l in the
      // first. A new list has to be added to both and to the loop's limit of 5.
      const u16* lists[] = {t.pPgsvStates, t.pCurseStates, t.pDisguiseStates, t.pActiveStates, t.pItemTypeStates};
      const i16 counts[] = {t.nNumPgsvStates, t.nNumCurseStates, t.nNumDisguiseStates, t.nNumActiveStates,
                            t.nNumItemTypeStates};
      for (int l = 0; l < 5; ++l) {
        FuzzCheck(counts[l] >= 0 && counts[l] <= rows);
        for (i16 i = 0; i < counts[l]; ++i) FuzzCheck(lists[l][i] < rows);
        MEM_FREE(const_cast<u16*>(lists[l]));
      }
      // Compares the lookup with the raw bits for each state and flag. States are packed 32 to a
      // word, so state 37 is bit 5 of word 1.
      for (i32 s = 0; s < rows; ++s)
        for (i32 f = 0; f < NUM_STATE_FLAGS; ++f)
          FuzzCheck(DataTablesStateHasFlag(s, f) == (((t.pStatesWithFlag[f][s / 32] >> (s % 32)) & 1u) != 0));
      // The flags are released last, since the comparison above still reads them.
      MEM_FREE(t.pStateFlagBits);
      break;
    }
    case KIND_SKILLS:
    case KIND_SKILLDESC: {
      // Only one of the two tables is the twin. The other keeps a null pointer and a count of 0
      // from the reset after the previous input, so loops over it do nothing.
      if (kind == KIND_SKILLS) {
        t.ptSkills = static_cast<SkillsRecord*>(records);
        t.nNumSkills = rows;
      } else {
        t.ptSkillDesc = static_cast<SkillDescRecord*>(records);
        t.nNumSkillDesc = rows;
      }
      SetCode(&t.pbSkillsCode, &t.nSkillsCodeSize);
      SetCode(&t.pbSkillDescCode, &t.nSkillDescCodeSize);
      // The pet types are static and the build writes skill lists into them, so what the previous
      // input left must be cleared first. They are checked again further down.
      std::memset(gPets, 0, sizeof(gPets));
      t.ptPetType = gPets;
      t.nNumPetType = 3;
      const char* table = nullptr;
      i32 bad = -1;
      if (!DataTablesBuildSkills(&table, why, sizeof(why), &bad)) {
        // The name of the table at fault is reported as well, because one build covers both. A bad
        // row of -1 stands for a failure without a row.
        FuzzCheck(table != nullptr && bad >= -1 && bad < rows);
        break;
      }
      EvaluateFormulas(t.ptSkills, t.nNumSkills, sizeof(SkillsRecord), kSkillFormulaOffsets, NUM_SKILL_FORMULAS,
                       gCode, sizeof(gCode));
      EvaluateFormulas(t.ptSkillDesc, t.nNumSkillDesc, sizeof(SkillDescRecord), kSkillDescFormulaOffsets,
                       NUM_SKILLDESC_FORMULAS, gCode, sizeof(gCode));
      i32 listed = 0;
      // The lists of all classes lie in one block, each nClassSkillListSize entries long. With a
      // size of 30, entry 4 of class 2 is at 2 * 30 + 4 = 64. A count above that size would run
      // into the next class, so it is checked before the entries are.
      for (i32 c = 0; c < NUM_PLAYER_CLASSES; ++c) {
        FuzzCheck(t.pClassSkillCount[c] >= 0 && t.pClassSkillCount[c] <= t.nClassSkillListSize);
        for (i32 i = 0; i < t.pClassSkillCount[c]; ++i)
          FuzzCheck(t.pClassSkillList[c * t.nClassSkillListSize + i] < t.nNumSkills);
        listed += t.pClassSkillCount[c];
      }
      // A skill is listed under one class at most, so the lists together cannot exceed the number
      // of skills.
      FuzzCheck(listed <= t.nNumSkills && t.nNumPassiveSkills <= t.nNumSkills);
      for (i32 i = 0; i < t.nNumPassiveSkills; ++i) FuzzCheck(t.pPassiveSkills[i] < t.nNumSkills);
      for (const PetTypeRecord& p : gPets) {
        FuzzCheck(p.nNumPetSkills >= 0 && p.nNumPetSkills <= MAX_PET_SKILLS);
        for (i32 i = 0; i < p.nNumPetSkills; ++i) FuzzCheck(p.awPetSkills[i] < t.nNumSkills);
      }
      // A skill may lack a description, and the ids -1 and one past the end are asked for too, so
      // null is a valid answer.
      for (i32 s = -1; s <= t.nNumSkills; ++s) {
        const SkillDescRecord* d = SkillsGetSkillDescRecord(s);
        if (d) gSink = gSink + d->nLineKind[16];
      }
      MEM_FREE(t.pClassSkillCount);
      MEM_FREE(t.pClassSkillList);
      MEM_FREE(t.pPassiveSkills);
      break;
    }
    case KIND_MISSILES: {
      t.ptMissiles = static_cast<MissilesRecord*>(records);
      t.nNumMissiles = rows;
      SetCode(&t.pbMissilesCode, &t.nMissilesCodeSize);
      i32 bad = -1;
      // The pass works on the records in place and may refuse them. Its formulas are evaluated
      // only once it has accepted every offset.
      if (!DataTablesFixMissiles(why, sizeof(why), &bad)) {
        FuzzCheck(bad >= 0 && bad < rows);
        break;
      }
      EvaluateFormulas(records, rows, sizeof(MissilesRecord), kMissileFormulaOffsets, NUM_MISSILE_FORMULAS, gCode,
                       sizeof(gCode));
      for (i32 r = -1; r <= rows; ++r) {
        // The velocity is scaled by a level, so one high and one extremely low level are tried,
        // also on the rows just outside the table.
        gSink = gSink + DataTablesGetMissileVelocity(r, 255) + DataTablesGetMissileVelocity(r, -2147483647);
        if (r >= 0 && r < rows) FuzzCheck(t.ptMissiles[r].nCollideType <= MISSILES_MAX_COLLIDE_TYPE);
      }
      break;
    }
    case KIND_OVERLAY: {
      t.ptOverlay = static_cast<OverlayRecord*>(records);
      t.nNumOverlay = rows;
      for (i32 r = -1; r <= rows; ++r) {
        // The results start at 0, so the sum below stays defined even if the lookup leaves them
        // alone for a row outside the table.
        i32 init = 0, radius = 0;
        u8 red = 0, green = 0, blue = 0;
        gSink = gSink + DataTablesGetOverlayLight(r, &init, &radius, &red, &green, &blue) + init + radius + red +
                DataTablesGetOverlayFrames(r) + DataTablesGetOverlayTrans(r);
      }
      break;
    }
    case KIND_ARENA:
      // The table is meant to be a single record, so a twin with any other number of rows is not
      // read.
      if (rows == 1) gSink = gSink + static_cast<ArenaRecord*>(records)->nMonsterDeath;
      break;
    case KIND_CHARTEMPLATE: {
      i32 bad = -1;
      const CharTemplateRecord* templates = static_cast<const CharTemplateRecord*>(records);
      if (!DataTablesBuildCharTemplateLevels(templates, rows, why, sizeof(why), &bad)) {
        FuzzCheck(bad >= 0 && bad < rows);
        break;
      }
      const i32* first = DataTablesGetCharTemplateLevelFirst();
      // A first row of 0 is accepted even for an empty table. Any other value must be a row the
      // table has.
      for (i32 l = 0; l < NUM_CHARTEMPLATE_LEVELS; ++l) FuzzCheck(first[l] >= 0 && (first[l] == 0 || first[l] < rows));
      break;
    }
    case KIND_MONSOUNDS:
      t.ptMonSounds = static_cast<MonSoundsRecord*>(records);
      t.nNumMonSounds = rows;
      for (i32 r = -1; r <= rows; ++r) {
        const MonSoundsRecord* m = DataTablesGetMonSoundsRecord(r);
        FuzzCheck((m != nullptr) == (r >= 0 && r < rows));
        if (m) gSink = gSink + m->aConvert[2].nSkill;
      }
      break;
    case KIND_MONSEQ: {
      t.ptMonSeq = static_cast<MonSeqRecord*>(records);
      t.nNumMonSeq = rows;
      i32 bad = -1;
      // The build groups the rows by sequence number into a directory of ranges, each a pointer to
      // a first row and a length.
      bool ok = DataTablesBuildMonSeqDirectory(why, sizeof(why), &bad);
      if (!ok) FuzzCheck(bad >= 0 && bad < rows);
      if (ok) {
        // Every sequence's frames lie inside the rows.
        for (i32 q = 0; q < t.nNumMonSeqRanges; ++q) {
          const MonSeqRange* e = DataTablesGetMonSeqSequence(q);
          FuzzCheck(e != nullptr && e->nLength == e->nFrames);
          // A sequence number that no row uses still has an entry, with a null first row, and the
          // directory must not be read through it.
          if (!e->pFirst) continue;
          FuzzCheck(e->pFirst >= t.ptMonSeq && e->pFirst + e->nLength <= t.ptMonSeq + rows);
          // The rows of one sequence must lie next to each other, since a range is only a start
          // and a length. A row of another sequence inside it would break that.
          for (i32 i = 0; i < e->nLength; ++i) FuzzCheck(e->pFirst[i].wSequence == q);
        }
        FuzzCheck(DataTablesGetMonSeqSequence(t.nNumMonSeqRanges) == nullptr);
      }
      // Released after a refusal as well, since the build may already have allocated the ranges by
      // then.
      if (t.ptMonSeqRanges) MEM_FREE(t.ptMonSeqRanges);
      break;
    }
    case KIND_ITEMS: {
      ItemStatsDataTblDesc* d = DataTablesGetItemStatsTblDesc();
      // The three parts share one array and the remainder goes to the last. Ten rows give 3 from
      // row 0, 3 from row 3 and 4 from row 6; two rows give two empty parts and both in the last.
      ItemsRecord* items = static_cast<ItemsRecord*>(records);
      // Split as weapons, armour and misc.
      *d = {rows, items, items, rows / 3, items + rows / 3, rows / 3, items + 2 * (rows / 3), rows - 2 * (rows / 3), nullptr};
      SetCode(&t.pbItemsCode, &t.nItemsCodeSize);
      i32 bad = -1;
      if (!DataTablesBuildItems(why, sizeof(why), &bad)) {
        FuzzCheck(bad >= -1 && bad < rows && d->pwIndexOldToCurrent == nullptr);
        *d = ItemStatsDataTblDesc{};
        break;
      }
      EvaluateFormulas(items, rows, sizeof(ItemsRecord), kItemFormulaOffsets, NUM_ITEM_FORMULAS, gCode, sizeof(gCode));
      for (i32 i = -1; i <= rows; ++i) {
        // An old index may have no current item, which gives -1. The upper limit is 1 for an empty
        // table, so an answer of 0 passes there.
        i32 current = DataTablesGetItemIndexFromOldIndex(i);
        FuzzCheck(current >= -1 && current < (rows > 0 ? rows : 1));
        FuzzCheck((DataTablesGetItemsRecord(i) != nullptr) == (i >= 0 && i < rows));
      }
      MEM_FREE(d->pwIndexOldToCurrent);
      *d = ItemStatsDataTblDesc{};
      break;
    }
    case KIND_BOOKS: {
      BookItemModsDataTblDesc* d = DataTablesGetBooksTblDesc();
      *d = {rows, static_cast<BooksRecord*>(records)};
      for (i32 r = -1; r <= rows; ++r) {
        const BooksRecord* b = DataTablesGetBooksRecord(r);
        FuzzCheck((b != nullptr) == (r >= 0 && r < rows));
        if (b) gSink = gSink + b->nBookSkill;
      }
      *d = BookItemModsDataTblDesc{};
      break;
    }
    case KIND_GAMBLE: {
      // No items are loaded: every code names none, and the list stays empty.
      i32 bad = -1;
      bool ok = DataTablesBuildGamble(static_cast<GambleRecord*>(records), rows, why, sizeof(why), &bad);
      GambleDataTblDesc* g = DataTablesGetGambleTblDesc();
      // With no item to find, the first row already fails, so the reported row is 0. Only a table
      // without rows is accepted, and it allocates no list.
      FuzzCheck(ok == (rows == 0) && g->pnItems == nullptr && (ok || bad == 0));
      break;
    }
    case KIND_GEMS: {
      ItemStatsDataTblDesc* items = DataTablesGetItemStatsTblDesc();
      // The build writes links into these static items, so those of the previous input must be
      // gone before it runs.
      std::memset(gItems, 0, sizeof(gItems));
      *items = {8, gItems, gItems, 8, gItems + 8, 0, gItems + 8, 0, nullptr};
      ItemModsDataTblDesc<GemsRecord>* gems = DataTablesGetGemsTblDesc();
      *gems = {rows, static_cast<GemsRecord*>(records)};
      i32 bad = -1;
      if (!DataTablesBuildGemLinks(why, sizeof(why), &bad)) {
        FuzzCheck(bad >= 0 && bad < rows);
      } else {
        // Every item must end with -1 or a valid gem row. For an empty gem table the zero set
        // above would not pass, so the build has to write -1 itself.
        for (const ItemsRecord& item : gItems) FuzzCheck(item.nGemoffset >= -1 && item.nGemoffset < rows);
      }
      for (i32 r = -1; r <= rows; ++r) FuzzCheck((DataTablesGetGemsRecord(r) != nullptr) == (r >= 0 && r < rows));
      *gems = ItemModsDataTblDesc<GemsRecord>{};
      *items = ItemStatsDataTblDesc{};
      break;
    }
    case KIND_ITEMRATIO:
      for (i32 r = 0; r < rows; ++r) gSink = gSink + static_cast<ItemRatioRecord*>(records)[r].nClassSpecific;
      break;
    case KIND_UNIQUEITEMS:
      t.ptUniqueItems = static_cast<UniqueItemsRecord*>(records);
      t.nNumUniqueItems = rows;
      if (!DataTablesBuildUniqueItems(why, sizeof(why))) {
        // Only too many rows can make this table fail. Records with strange contents must be
        // accepted and still get their row number and a name string.
        FuzzCheck(rows >= MAX_UNIQUE_ITEMS && why[0] != 0);
        break;
      }
      for (i32 r = 0; r < rows; ++r) FuzzCheck(t.ptUniqueItems[r].wRow == r && t.ptUniqueItems[r].wNameStr != 0);
      ExcelIndexFree(t.pUniqueItemsIndex);
      break;
    case KIND_SETS:
    case KIND_SETITEMS: {
      std::memset(gSets, 0, sizeof(gSets));
      std::memset(gSetItems, 0, sizeof(gSetItems));
      // Links need both tables, so the twin takes the place of one and a small static table that
      // of the other. The static ones were cleared above because the build writes into set items
      // and sets.
      if (kind == KIND_SETS) {
        t.ptSets = static_cast<SetsRecord*>(records);
        t.nNumSets = rows;
        // Gives the set numbers -1, 0, 1, 2, 3, 4 and then again from -1. Set 0 thus gets items 1,
        // 7 and 13, while -1, and any number beyond the twin's sets, must be left unlinked.
        for (i32 i = 0; i < 16; ++i) gSetItems[i].nSet = static_cast<i16>(i % 6 - 1);
        t.ptSetItems = gSetItems;
        t.nNumSetItems = 16;
      } else {
        t.ptSets = gSets;
        t.nNumSets = 4;
        t.ptSetItems = static_cast<SetItemsRecord*>(records);
        t.nNumSetItems = rows;
      }
      const char* table = nullptr;
      if (!DataTablesBuildSets(&table, why, sizeof(why))) {
        FuzzCheck(table != nullptr && rows >= MAX_SETS);
      } else {
        CheckSetLinks();
      }
      // The index of names may exist after a refusal too, so it is released in both cases,
      // whenever it was made.
      if (t.pSetItemsIndex) ExcelIndexFree(t.pSetItemsIndex);
      break;
    }
    case KIND_QUALITYITEMS: {
      QualityDataTblDesc<QualityItemsRecord>* d = DataTablesGetQualityItemsTblDesc();
      *d = {rows, static_cast<QualityItemsRecord*>(records)};
      // This build cannot refuse. Whatever the texts hold, it has to leave each record with usable
      // string numbers.
      DataTablesBuildQualityItems();
      for (i32 r = -1; r <= rows; ++r) {
        const QualityItemsRecord* q = DataTablesGetQualityItemsRecord(r);
        FuzzCheck((q != nullptr) == (r >= 0 && r < rows));
        // An empty text names no string.
        if (q) FuzzCheck((q->szEffect1[0] || q->wEffect1Str == 0) && (q->szEffect2[0] || q->wEffect2Str == 0));
      }
      *d = QualityDataTblDesc<QualityItemsRecord>{};
      break;
    }
    case KIND_LOWQUALITYITEMS: {
      QualityDataTblDesc<LowQualityItemsRecord>* d = DataTablesGetLowQualityItemsTblDesc();
      *d = {rows, static_cast<LowQualityItemsRecord*>(records)};
      DataTablesBuildLowQualityItems();
      for (i32 r = -1; r <= rows; ++r) {
        const LowQualityItemsRecord* q = DataTablesGetLowQualityItemsRecord(r);
        FuzzCheck((q != nullptr) == (r >= 0 && r < rows));
        if (q) FuzzCheck(q->szName[0] || q->wNameStr == 0);
      }
      *d = QualityDataTblDesc<LowQualityItemsRecord>{};
      break;
    }
    case KIND_MONSTATS: {
      t.ptMonStats = static_cast<MonStatsRecord*>(records);
      t.nNumMonStats = rows;
      i32 bad = -1;
      // AnimSpeed is the source of animation speeds here. It spreads class ids over 18 bits for
      // mode 2 and 20 bits for other modes, so class 1 in mode 2 gives 162013, and the build must
      // bring such values down to what the record can hold.
      if (!DataTablesBuildMonStats(AnimSpeed, why, sizeof(why), &bad)) {
        FuzzCheck(bad >= -1 && bad < rows && why[0] != 0);
        break;
      }
      for (i32 r = 0; r < rows; ++r) {
        const MonStatsRecord& m = t.ptMonStats[r];
        // No family walk reached its limit: sizes fit their byte.
        FuzzCheck(m.wBaseId < rows && m.nFamilySize >= 1 && m.nFamilyPosition < m.nFamilySize);
        // This is where the oversized speeds from AnimSpeed must have been limited.
        FuzzCheck(m.wWalkSpeed <= MONSTATS_SPEED_LIMIT && m.wRunSpeed <= MONSTATS_SPEED_LIMIT);
      }
      for (i32 r = -1; r <= rows; ++r) {
        i32 size = -1, position = -1;
        // Inside the table the result is the position in the family, and the size is at least 1.
        // Outside it the call must overwrite both -1 values with 0.
        i32 got = DataTablesGetMonStatsPair(r, &size, &position);
        FuzzCheck(got == position && (r >= 0 && r < rows ? size >= 1 : size == 0 && position == 0));
        FuzzCheck(DataTablesValidateMonStatsId(r) == (r >= 0 && r < rows ? r : -1));
        // Neither of these tables is loaded in this case, so lookups that go through a class must
        // notice the missing table and give null.
        FuzzCheck(DataTablesGetMonStats2Record(r) == nullptr && DataTablesGetMonSoundsRecordForClass(r) == nullptr);
        // Bits -1 and 32 lie outside a 32-bit word of flags, and the class ids include -1 and one
        // past the end.
        for (i32 bit : {-1, 0, 2, 28, 31, 32}) gSink = gSink + DataTablesMonStatsHasFlag(r, bit);
        // This call writes, and it too gets -1 and one past the end, so it must ignore classes the
        // table does not have.
        DataTablesSetMonStatsVelocity(r, r);
      }
      // With no level rows loaded, every lookup must decline, for valid classes as well.
      CalcMonsterLevels(rows, 0);
      break;
    }
    case KIND_MONLVL:
      std::memset(gLevelMonStats, 0, sizeof(gLevelMonStats));
      gLevelMonStats[1].dwFlags = 1u << MONSTATS_FLAG_NORATIO;
      // The values are the lowest a 16-bit field can hold, -32768 to -32766 over the three
      // difficulties, so scaling by the twin's level rows starts from the extreme.
      for (MonStatsRecord& m : gLevelMonStats)
        for (i32 d = 0; d < 3; ++d) m.nMaxHP[d] = m.nElMinD[2][d] = static_cast<i16>(-32768 + d);
      t.ptMonStats = gLevelMonStats;
      t.nNumMonStats = 2;
      t.ptMonLvl = static_cast<MonLvlRecord*>(records);
      t.nNumMonLvl = rows;
      CalcMonsterLevels(2, rows);
      break;
    case KIND_LEVELS: {
      t.ptLevels = static_cast<LevelsRecord*>(records);
      t.nNumLevels = rows;
      char why[160];
      i32 bad = -1;
      if (!DataTablesBuildLevels(why, sizeof(why), &bad)) {
        FuzzCheck(why[0] != 0 && bad < rows);
        break;
      }
      FuzzCheck(rows < MAX_LEVELS);
      for (i32 r = -1; r <= rows; ++r) {
        const LevelsRecord* l = DataTablesGetLevelsRecord(r);
        // Row 0 is not a level: the lookup gives null for it although the table has the row.
        FuzzCheck((l != nullptr) == (r >= 1 && r < rows));
        gSink = gSink + static_cast<u32>(DataTablesGetLevelMonsterLevel(r, static_cast<u8>(r & 3), r & 4));
        u16 field = 0;
        // Only some levels have a waypoint. Its field must fit the history, and setting it in an
        // empty history must make it read as set, which tests both calls against each other.
        if (WaypointGetIndexFromLevel(r, &field)) {
          FuzzCheck(field < MAX_WAYPOINT_FIELDS);
          u16 history[8] = {};
          WaypointActivate(history, field);
          FuzzCheck(WaypointIsActivated(history, field) != 0);
        }
        if (!l) continue;
        FuzzCheck(l->wszLevelName[LEVEL_NAME_CHARS - 1] == 0 && l->wszLevelWarp[LEVEL_NAME_CHARS - 1] == 0);
        FuzzCheck(l->nNumNormMon <= NUM_LEVEL_MONSTERS && l->nNumNightMon <= NUM_LEVEL_MONSTERS &&
                  l->nNumUniqueMon <= NUM_LEVEL_MONSTERS);
        // Counted monsters come first in the array, and a negative id read as signed would mean
        // that the count includes an unused place.
        for (i32 i = 0; i < l->nNumNormMon; ++i) FuzzCheck(static_cast<i16>(l->wMon[i]) >= 0);
      }
      // Steps of 17 give 16 indices from 0 to 255, which covers valid waypoints as well as ones no
      // level has.
      for (u16 w = 0; w < 256; w += 17) {
        i32 level = -1;
        if (WaypointGetLevelFromIndex(w, &level)) FuzzCheck(level >= 1 && level < rows);
      }
      break;
    }
    case KIND_LEVELDEFS: {
      t.ptLevelDefs = static_cast<LevelDefsRecord*>(records);
      // The definitions have no count of their own and share the number of levels.
      t.nNumLevels = rows;
      DataTablesBuildPortalLevels();
      i32 count = 0;
      const i32* portals = DataTablesGetPortalLevels(&count);
      FuzzCheck(count >= 0 && count <= rows && (count == 0 || portals));
      // Each listed level must really be marked as a portal level in its record.
      for (i32 i = 0; i < count; ++i) FuzzCheck(portals[i] >= 0 && portals[i] < rows && t.ptLevelDefs[portals[i]].nPortal);
      // The pointer is cleared before the call that frees, so that call cannot reach the records,
      // which lie inside the caller's block.
      t.ptLevelDefs = nullptr;
      DataTablesFreeLevelDefs();
      break;
    }
    case KIND_LVLTYPES: {
      char why[192];
      i32 bad = -1;
      if (DataTablesBuildLvlTypes(static_cast<LvlTypesRecord*>(records), rows, why, sizeof(why), &bad)) {
        for (i32 r = 0; r < rows; ++r) {
          // Also asks for one file past the last. The result must end within the buffer, and a
          // name of two characters or more has to start with the tile folder; shorter ones count
          // as no file.
          for (i32 f = 0; f <= NUM_LVLTYPE_FILES; ++f) {
            char out[TILE_NAME_CHARS + 1];
            DataTablesGetLvlTypeFile(r, f, out);
            std::size_t n = strnlen(out, sizeof(out));
            FuzzCheck(n <= TILE_NAME_CHARS && (n < 2 || std::strncmp(out, TILE_FOLDER, std::strlen(TILE_FOLDER)) == 0));
          }
          gSink = gSink + static_cast<u32>(DataTablesLvlTypeIsInAct(r, 1));
        }
      } else {
        FuzzCheck(bad >= 0 && bad < rows && why[0] != 0);
      }
      // Building from no rows replaces what was made from this twin, so nothing of it can answer
      // for a later input after the block is freed. This is needed after a refusal too.
      DataTablesBuildLvlTypes(nullptr, 0, why, sizeof(why), &bad);
      break;
    }
    case KIND_LVLPREST: {
      t.ptLvlPrest = static_cast<LvlPrestRecord*>(records);
      t.nNumLvlPrest = rows;
      char why[192];
      i32 bad = -1;
      if (DataTablesBuildLvlPrest(0, why, sizeof(why), &bad)) {
        for (i32 r = -1; r <= rows; ++r) FuzzCheck((DataTablesGetLvlPrestRecord(r) != nullptr) == (r >= 0 && r < rows));
        // Level 1 may have no preset, so null is accepted, but a record for another level is not.
        const LvlPrestRecord* p = DataTablesGetLvlPrestForLevel(1);
        FuzzCheck(!p || p->nLevelId == 1);
      } else {
        FuzzCheck(bad >= 0 && bad < rows && why[0] != 0);
      }
      t.ptLvlPrest = nullptr;
      t.nNumLvlPrest = 0;
      break;
    }
    case KIND_LVLWARP:
      for (i32 r = 0; r < rows; ++r) gSink = gSink + static_cast<LvlWarpRecord*>(records)[r].szDirection[1];
      break;
    case KIND_LVLMAZE:
      for (i32 r = 0; r < rows; ++r) gSink = gSink + static_cast<u32>(static_cast<LvlMazeRecord*>(records)[r].nMerge);
      break;
    case KIND_LVLSUB: {
      auto* subs = static_cast<LvlSubRecord*>(records);
      char why[192];
      i32 bad = -1;
      if (DataTablesBuildLvlSub(subs, rows, 0, why, sizeof(why), &bad)) {
        i32 types = 0;
        const i32* starts = DataTablesGetLvlSubTypeStarts(&types);
        // No types and no list of starts go together: one without the other would make readers
        // follow a null pointer or miss the types.
        FuzzCheck(types >= 0 && types <= MAX_LVLSUB_TYPE + 1 && (types == 0) == (starts == nullptr));
        for (i32 type = 0; type < types; ++type) {
          FuzzCheck(starts[type] >= 0 && starts[type] < rows);
          const LvlSubRecord* first = DataTablesGetLvlSubRecord(type);
          FuzzCheck(first >= subs && first < subs + rows);
        }
      } else {
        FuzzCheck(bad >= 0 && bad < rows && why[0] != 0);
      }
      // As with the level types, building from nothing drops the starts and the records they refer
      // to before the twin is freed.
      DataTablesBuildLvlSub(nullptr, 0, 0, why, sizeof(why), &bad);
      break;
    }
    case KIND_AUTOMAP: {
      char why[128];
      i32 bad = -1;
      if (DataTablesBuildAutomap(static_cast<AutomapRecord*>(records), rows, why, sizeof(why), &bad)) {
        const AutomapTypeRange* ranges = DataTablesGetAutomapTypeRanges();
        for (i32 type = 0; type < NUM_LEVEL_TYPES; ++type) {
          // A range includes its first row and excludes its end. A level type without rows has -1
          // in both, never in just one.
          FuzzCheck((ranges[type].nFirst == -1) == (ranges[type].nEnd == -1));
          FuzzCheck(ranges[type].nFirst == -1 || (ranges[type].nFirst < ranges[type].nEnd && ranges[type].nEnd <= rows));
          i32 cel = DataTablesGetAutomapCel(type, type % NUM_BASE_TILES, 255, 0);
          gSink = gSink + static_cast<u32>(cel);
        }
        i32 count = 0;
        const AutomapCelRecord* cels = DataTablesGetAutomapCels(&count);
        // The list of cels is checked entry by entry. Cel numbers start at 1, so 0 is not valid,
        // while level types and tile kinds count from 0.
        for (i32 i = 0; i < count; ++i)
          FuzzCheck(cels[i].nCelNum >= 1 && cels[i].nCelNum <= NUM_AUTOMAP_CELS && cels[i].nLevelType >= 0 &&
                    cels[i].nLevelType < NUM_LEVEL_TYPES && cels[i].nTileKind >= 0 && cels[i].nTileKind < NUM_BASE_TILES);
        DataTablesFreeAutomap();
      } else {
        FuzzCheck(bad >= 0 && bad < rows && why[0] != 0);
      }
      break;
    }
    case KIND_CUBEMAIN: {
      // The recipes are parsed when compiled: the twin is read as it is,
      // through the accessors, within its rows.
      sgptCubeMain = static_cast<CubeMainRecord*>(records);
      sgnCubeMain = rows;
      // The accessors read these two globals, so both must be set before the first call.
      FuzzCheck(DataTablesGetCubeMainCount() == rows);
      for (i32 r = 0; r < rows; ++r) {
        const CubeMainRecord* c = DataTablesGetCubeMainRecord(r);
        FuzzCheck(c == &sgptCubeMain[r]);
        gSink = gSink + c->aInputs[NUM_CUBE_INPUTS - 1].nQuantity + c->aOutputs[2].aMods[4].nModChance;
      }
      // The recipe globals are separate from sgtDataTables and would otherwise keep pointing into
      // the freed twin.
      sgptCubeMain = nullptr;
      sgnCubeMain = 0;
      break;
    }
    // No loader check is run for this table, so any contents are allowed. Reading the last element
    // of an array in each row shows that whole records lie inside the block.
    case KIND_TOKENS:
      for (i32 r = 0; r < rows; ++r) gSink = gSink + static_cast<TokenRecord*>(records)[r].abDirs[15];
      break;
    case KIND_MAGICAFFIX:
    case KIND_RAREAFFIX:
      for (i32 r = 0; r < rows; ++r) {
        if (kind == KIND_MAGICAFFIX)
          gSink = gSink + static_cast<MagicAffixRecord*>(records)[r].aMods[2].nParam;
        else
          gSink = gSink + static_cast<RareAffixRecord*>(records)[r].nEType[3];
      }
      break;
    case KIND_MONSTATS2: {
      // Classes whose graphics rows are -1, 0 ... rows: the lookups stay in
      // the twin's rows and read only component codes the list holds.
      t.ptMonStats2 = static_cast<MonStats2Record*>(records);
      t.nNumMonStats2 = rows;
      const i32 classes = 8;
      static MonStatsRecord monstats[8];
      static u32 compcode[3] = {0x20746C, 0x206D64, 0x207668};
      // Class 0 gets 0xFFFF, which names no row. The others are spread evenly: with 7 rows,
      // classes 1 to 7 get 0, 2, 4, 6, 8, 10 and 12, so some are valid and some lie beyond the
      // twin.
      for (i32 c = 0; c < classes; ++c)
        monstats[c].wMonStatsEx = static_cast<u16>(c == 0 ? 0xFFFF : (c - 1) * (rows + 1) / 4);
      t.ptMonStats = monstats;
      t.nNumMonStats = classes;
      t.ptCompCode = compcode;
      t.nNumCompCode = 3;
      for (i32 c = -1; c <= classes; ++c) {
        const MonStats2Record* r = DataTablesGetMonStats2Record(c);
        if (r) FuzzCheck(r >= t.ptMonStats2 && r < t.ptMonStats2 + rows);
        for (i32 m = 0; m < 16; ++m) gSink = gSink + DataTablesMonsterHasMode(c, m);
        // One component past the last is included, and the variants below go up to 12, whatever
        // the record says it has.
        for (i32 k = 0; k <= NUM_MONSTER_COMPONENTS; ++k) {
          const u8 n = DataTablesGetMonClassComponentCount(c, k);
          // A class without a graphics row must report no components, so a reader never asks for
          // codes it cannot have.
          FuzzCheck(r || n == 0);
          for (i32 v = 0; v <= 12; ++v) {
            const u32 code = DataTablesGetMonClassComponentCode(c, k, v);
            FuzzCheck(code == 0 || code == compcode[0] || code == compcode[1] || code == compcode[2]);
            gSink = gSink + MonStats2ActComponentCode(0, 1, k, v, code);
          }
        }
      }
      break;
    }
    case KIND_TREASURECLASSEX: {
      // No item tables: class 0, then the twin's classes.
      DataTablesBuildTreasureClasses(static_cast<TreasureClassRecord*>(records), rows);
      // Class 0 always exists, even for an empty twin. The total may be lower than rows + 1, since
      // not every row has to become a class.
      FuzzCheck(t.nNumTreasureClass >= 1 && t.nNumTreasureClass <= rows + 1);
      for (i32 i = 0; i < t.nNumTreasureClass; ++i) {
        const TreasureClass& c = t.ptTreasureClass[i];
        FuzzCheck((i == 0 || c.nPicks != 0) && c.nEntries <= NUM_TREASURE_ITEMS);
        // An entry that refers to another class may only name an earlier one, and not class 0.
        // Following such references therefore always reaches an end and cannot loop.
        for (i32 e = 0; e < c.nEntries; ++e)
          if (c.pEntries[e].wFlags & TREASURE_CLASS) FuzzCheck(c.pEntries[e].wItem >= 1 && c.pEntries[e].wItem < i);
        // A lookup with a level may move on to a later class but not to an earlier one or out of
        // the table. Class 0 gives null at each level.
        for (i32 level : {-1, 0, 50, 1000}) {
          const TreasureClass* up = DataTablesGetTreasureClass(static_cast<u16>(i), level);
          FuzzCheck(i == 0 ? up == nullptr : (up >= &c && up < t.ptTreasureClass + t.nNumTreasureClass));
        }
      }
      for (i32 k = 0; k < NUM_CHEST_TREASURE_CLASSES; ++k) {
        // A chest may have no class. If it has one, it is a real class and never class 0.
        const TreasureClass* c = t.apChestTreasureClass[k];
        FuzzCheck(!c || (c > t.ptTreasureClass && c < t.ptTreasureClass + t.nNumTreasureClass));
      }
      FuzzCheck(DataTablesGetTreasureClass(static_cast<u16>(t.nNumTreasureClass), 5) == nullptr);
      // The classes were built into memory of their own, apart from the twin, and have to be
      // released before the tables are wiped.
      DataTablesFreeTreasureClasses();
      break;
    }
    case KIND_MONITEMPERCENT: {
      MonItemPercentDataTblDesc* d = DataTablesGetMonItemPercentTblDesc();
      *d = {rows, static_cast<MonItemPercentRecord*>(records)};
      for (i32 r = -2; r <= rows; ++r)
        FuzzCheck((DataTablesGetMonItemPercentRecord(r) != nullptr) == (r >= 0 && r < rows));
      *d = MonItemPercentDataTblDesc{};
      break;
    }
    case KIND_MONTYPE: {
      t.ptMonType = static_cast<MonTypeRecord*>(records);
      t.nNumMonType = rows < kMaxItemTypes ? rows : kMaxItemTypes;
      i32 bad = -1;
      if (!DataTablesBuildMonTypeEquiv(why, sizeof(why), &bad)) {
        FuzzCheck(bad >= 0 && bad < t.nNumMonType && t.pdwMonTypeEquiv == nullptr);
        break;
      }
      for (i32 a = 0; a < t.nNumMonType; ++a) {
        // Unlike with item types, type 0 matches nothing, not even itself, in either position.
        FuzzCheck(!DataTablesMonTypeIsA(a, 0) && !DataTablesMonTypeIsA(0, a));
        FuzzCheck(a == 0 || DataTablesMonTypeIsA(a, a));
        for (i32 b = 1; b < t.nNumMonType; ++b) gSink = gSink + DataTablesMonTypeIsA(a, b);
      }
      FuzzCheck(!DataTablesMonTypeIsA(t.nNumMonType, 1) && !DataTablesMonTypeIsA(-1, 1));
      MEM_FREE(t.pdwMonTypeEquiv);
      break;
    }
    case KIND_MONPROP:
      for (i32 r = 0; r < rows; ++r) gSink = gSink + static_cast<MonPropRecord*>(records)[r].nChance[2][5];
      break;
    case KIND_MONUMOD:
      // Only as many rows are read as MAX_MONUMOD_ROWS allows, although the twin may hold more.
      for (i32 r = 0; r < rows && r < MAX_MONUMOD_ROWS; ++r)
        gSink = gSink + static_cast<MonUModRecord*>(records)[r].nConstants;
      break;
    case KIND_MONEQUIP: {
      // The classes start with a nonzero pattern, so the build must set the first row of every
      // class itself. One that it forgot would show up as a number that is neither -1 nor the
      // right row.
      std::memset(gEquipClasses, 0x77, sizeof(gEquipClasses));
      t.ptMonStats = gEquipClasses;
      t.nNumMonStats = 8;
      t.ptMonEquip = static_cast<MonEquipRecord*>(records);
      t.nNumMonEquip = rows;
      if (!DataTablesLinkMonEquip(why, sizeof(why))) {
        FuzzCheck(rows >= MAX_MONEQUIP_ROWS);
        break;
      }
      // No items are loaded: only a place without an item keeps a location.
      const u32 empty = DataTablesMakeCode("");
      for (i32 r = 0; r < rows; ++r)
        for (i32 k = 0; k < 3; ++k) {
          const u8 loc = t.ptMonEquip[r].nLoc[k];
          FuzzCheck(loc <= MONEQUIP_LAST_LOCATION && (loc == 0 || t.ptMonEquip[r].dwItem[k] == empty));
        }
      // Proves that the linked row is the first one of its class. If a class has none, the last
      // loop runs over the whole table and must not find the class at all.
      for (i32 m = 0; m < 8; ++m) {
        const i32 first = DataTablesGetMonFirstEquip(m);
        FuzzCheck(first >= -1 && first < rows);
        if (first >= 0) FuzzCheck(t.ptMonEquip[first].wMonster == m);
        for (i32 r = 0; r < (first < 0 ? rows : first); ++r) FuzzCheck(t.ptMonEquip[r].wMonster != m);
      }
      break;
    }
    case KIND_SUPERUNIQUES: {
      t.ptSuperUniques = static_cast<SuperUniquesRecord*>(records);
      t.nNumSuperUniques = rows < MAX_SUPERUNIQUES ? rows : MAX_SUPERUNIQUES;
      const bool ok = DataTablesBuildSuperUniqueHcIdx(why, sizeof(why));
      // A refusal may go without a message only when the table has fewer rows than there are
      // indices to fill.
      FuzzCheck(ok || t.nNumSuperUniques < NUM_SUPERUNIQUE_HCIDX || why[0] != 0);
      for (i32 n = 0; n < NUM_SUPERUNIQUE_HCIDX; ++n) {
        const u16 row = t.awSuperUniqueByHcIdx[n];
        // 0xFFFF marks an index that no row has, which is possible only if the build refused the
        // table. The indices that were found are checked even then.
        if (row == 0xFFFF) {
          FuzzCheck(!ok);
          continue;
        }
        FuzzCheck(row < t.nNumSuperUniques && t.ptSuperUniques[row].nHcIdx == n);
        // If several rows carry the same index, the first one counts.
        for (i32 r = 0; r < row; ++r) FuzzCheck(t.ptSuperUniques[r].nHcIdx != n);
      }
      for (i32 r = -1; r <= t.nNumSuperUniques; ++r)
        FuzzCheck((DataTablesGetSuperUniquesRecord(r) != nullptr) == (r >= 0 && r < t.nNumSuperUniques));
      break;
    }
    case KIND_MONPRESET: {
      t.ptMonPreset = static_cast<MonPresetRecord*>(records);
      i32 bad = -2;
      if (!DataTablesSplitMonPreset(rows, why, sizeof(why), &bad)) {
        FuzzCheck(bad >= 0 && bad < rows);
        break;
      }
      i32 total = 0;
      for (i32 a = 0; a < NUM_MONPRESET_ACTS; ++a) {
        i32 count = -1;
        const MonPresetRecord* first = DataTablesGetMonPresetsForAct(a, &count);
        FuzzCheck(count >= 0 && (count == 0 || first != nullptr));
        if (first) FuzzCheck(first >= t.ptMonPreset && first + count <= t.ptMonPreset + rows);
        // Acts are asked for from 0 while the records count from 1. Rows with act 0 are given out
        // together with those of the first act.
        for (i32 i = 0; i < count; ++i) FuzzCheck(first[i].nAct == a + 1 || (a == 0 && first[i].nAct == 0));
        total += count;
      }
      // Every row must come out in exactly one act: a lower total means lost rows, a higher one
      // overlapping ranges.
      FuzzCheck(total == rows);
      break;
    }
    case KIND_HIRELING:
      t.ptHireling = static_cast<HirelingRecord*>(records);
      t.nNumHireling = rows;
      // Both modes are built over the same records, so the second build must cope with what the
      // first has written. A refusal in one does not skip the other.
      for (bool expansion : {true, false}) {
        i32 bad = -2;
        if (!DataTablesBuildHireling(expansion, why, sizeof(why), &bad)) {
          FuzzCheck(bad >= 0 && bad < rows);
          continue;
        }
        CheckHirelings();
      }
      break;
    case KIND_NPC:
      t.ptNpc = static_cast<NpcRecord*>(records);
      t.nNumNpc = rows;
      for (i32 c = -1; c < 4; ++c) {
        const NpcRecord* n = DataTablesGetNpcRecord(c);
        // The record is found by the number it carries, not by its row, so any class may be
        // missing.
        if (n) FuzzCheck(n->nNpc == c);
      }
      break;
    default:
      UseClassAndObjectTables(kind, records, rows);
      break;
  }
}

// Parses lines of number, key and text separated by tabs, builds the binary table from them and
// writes it out. A failure at any step halts the start, since builds that look up names would
// otherwise run without strings.
void WriteStrings(const std::string& path, const std::string& source) {
  std::vector<vqdata::StringEntry> entries;
  std::vector<u8> bytes;
  std::string error;
  FuzzCheck(vqdata::ParseStringSource(source, &entries, &error) && vqdata::BuildStringTable(entries, &bytes, &error));
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  FuzzCheck(static_cast<bool>(f));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The item tables name their texts: a small pair of string tables, loose
  // files below the run's root, answers them.
  const std::string dir = FuzzRoot() + "/strings";
  std::filesystem::create_directories(dir + "/data/local/lng/ENG");
  // The two files hold different numbers, 1 and 7, and different keys, so an entry of either can
  // be told from the other's.
  WriteStrings(dir + "/data/local/lng/ENG/string.tbl", "0\t\t\n1\tstrOk\tOK\n");
  WriteStrings(dir + "/data/local/lng/ENG/patchstring.tbl", "0\t\t\n7\tstrPatched\tPatched\n");
  // Loaded whole, so the fuzzer's own relative paths work again after.
  const std::string old = PlatGetCurrentFolder();
  // The tables are found by a path relative to the current folder, so the move has to come before
  // the file system starts and the strings are loaded.
  FuzzCheck(PlatSetCurrentFolder(dir.c_str()));
  FileSystemStart(1, 0);
  StringTableForgetLanguage();
  FuzzCheck(StringTableLoad("ENG", 0));
  FuzzCheck(PlatSetCurrentFolder(old.c_str()));
  return 0;
}

// Turns one input into one table: the kind byte, then the twin with its row count in front. The
// globals are left empty at the end, so each input starts from the same state.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  Kind kind = static_cast<Kind>(data[0] % KIND_COUNT);
  u32 twinSize = static_cast<u32>(size - 1);
  // The twin in a pool block of exactly its size, as a file read leaves it.
  u8* twin = static_cast<u8*>(MEM_ALLOC(twinSize ? twinSize : 1));
  // An empty twin still gets a block of one byte, so there is a valid pointer to hand over and
  // free, but nothing is copied into it.
  if (twinSize) std::memcpy(twin, data + 1, twinSize);
  i32 rows = -1;
  char why[160] = "";
  // This is the loader's first gate: it compares the size of the block with the row count and the
  // record size. UseRecords relies on its result and does not look at the size again.
  if (DataTablesCheckTwin(twin, twinSize, kRecordSize[kind], &rows, why, sizeof(why))) {
    // The records follow a header of four bytes, so 3 rows of 4 bytes need 4 + 12 = 16 bytes. The
    // product is taken in 64 bits, so a huge row count cannot wrap round and appear to fit.
    FuzzCheck(rows >= 0 && 4 + static_cast<u64>(rows) * kRecordSize[kind] <= twinSize);
    UseRecords(kind, twin + 4, rows);
  } else {
    // A refusal must also set the row count to 0, so a caller that went on regardless would read
    // nothing.
    FuzzCheck(rows == 0 && why[0] != 0);
  }
  // Every table pointer is dropped before the block goes, as many of them point into it. Only
  // pointers are lost here: whatever the builds allocated must have been freed by then.
  sgtDataTables = DataTables{};
  MEM_FREE(twin);
  return 0;
}
