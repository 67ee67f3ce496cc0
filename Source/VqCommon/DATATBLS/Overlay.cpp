/*
 * Loads three data tables from an archive, checks them and hands out their rows: overlays, arena
 * scores and character templates. Each loader reads through a column table that ties column names
 * to record offsets, then refuses rows its readers could not use. Overlay rows, their count and
 * their name index live in the shared sgtDataTables, while the arena and template rows are statics
 * here. A template is found by level and number through an index of first rows that is built at
 * load. The free functions bring back the empty state the getters test for.
 */
#include "VqCommon/DATATBLS/Overlay.h"

#include <cstdio>
#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/ExcelIndex.h"
#include "Corbel/Src/ExcelTable.h"
#include "VqCommon/DATATBLS/DataTbls.h"

namespace {

DataTables& T = sgtDataTables;

// Null and 0 until DataTablesLoadArena runs and again after DataTablesFreeArena; pointer and count
// change together.
ArenaRecord* ptArena = nullptr;
i32 snArenaRows = 0;
CharTemplateRecord* ptCharTemplates = nullptr;
i32 sgnCharTemplates = 0;
// Row number of the first template of each level. It holds positions in ptCharTemplates, so it is
// valid only for the rows it was built from.
i32 anCharTemplateLevelFirst[NUM_CHARTEMPLATE_LEVELS] = {};

// A column without a link. The key column is written out in full below because it alone needs one.
#define OV(name, type, size, field) {name, type, size, offsetof(OverlayRecord, field), nullptr}
// This table is built before DataTablesLoadOverlay creates the index, so the key column takes the
// address of the index pointer and not its value. The file name width of 63 is one below the 64
// bytes of its field.
const DataTableColumn kOverlayColumns[] = {
    {"overlay", EXCEL_TYPE_NAME_KEY_WORD, 0, offsetof(OverlayRecord, wOverlay), ExcelLinkIndex(&T.pOverlayIndex)},
    OV("Filename", EXCEL_TYPE_ASCII, 63, szFilename),
    OV("version", EXCEL_TYPE_SHORT, 0, nVersion),
    OV("Frames", EXCEL_TYPE_INT, 0, nFrames),
    OV("PreDraw", EXCEL_TYPE_BYTE, 0, nPreDraw),
    OV("1ofN", EXCEL_TYPE_INT, 0, n1ofN),
    OV("Dir", EXCEL_TYPE_BYTE, 0, nDir),
    OV("Open", EXCEL_TYPE_BYTE, 0, nOpen),
    OV("Beta", EXCEL_TYPE_BYTE, 0, nBeta),
    OV("Xoffset", EXCEL_TYPE_INT, 0, nXOffset),
    OV("Yoffset", EXCEL_TYPE_INT, 0, nYOffset),
    OV("Height1", EXCEL_TYPE_INT, 0, nHeight[0]),
    OV("Height2", EXCEL_TYPE_INT, 0, nHeight[1]),
    OV("Height3", EXCEL_TYPE_INT, 0, nHeight[2]),
    OV("Height4", EXCEL_TYPE_INT, 0, nHeight[3]),
    OV("AnimRate", EXCEL_TYPE_INT, 0, nAnimRate),
    OV("InitRadius", EXCEL_TYPE_INT, 0, nInitRadius),
    OV("Radius", EXCEL_TYPE_INT, 0, nRadius),
    OV("LoopWaitTime", EXCEL_TYPE_INT, 0, nLoopWaitTime),
    OV("Trans", EXCEL_TYPE_BYTE, 0, nTrans),
    OV("Red", EXCEL_TYPE_BYTE, 0, nRed),
    OV("Green", EXCEL_TYPE_BYTE, 0, nGreen),
    OV("Blue", EXCEL_TYPE_BYTE, 0, nBlue),
    OV("NumDirections", EXCEL_TYPE_BYTE, 0, nNumDirections),
    OV("LocalBlood", EXCEL_TYPE_BYTE, 0, nLocalBlood),
    {"end", EXCEL_TYPE_END, 0, 0, nullptr},
};
#undef OV

#define AR(name, field) {name, EXCEL_TYPE_INT, 0, offsetof(ArenaRecord, field), nullptr}
const DataTableColumn kArenaColumns[] = {
    AR("Suicide", nSuicide),         AR("PlayerKill", nPlayerKill),     AR("PlayerKillPercent", nPlayerKillPercent),
    AR("MonsterKill", nMonsterKill), AR("PlayerDeath", nPlayerDeath),   AR("PlayerDeathPercent", nPlayerDeathPercent),
    AR("MonsterDeath", nMonsterDeath), {"end", EXCEL_TYPE_END, 0, 0, nullptr},
};
#undef AR

#define CT(name, type, size, field) {name, type, size, offsetof(CharTemplateRecord, field), nullptr}
#define CT_BYTE(name, field) CT(name, EXCEL_TYPE_BYTE, 0, field)
#define CT_INT(name, field) CT(name, EXCEL_TYPE_INT, 0, field)
// Columns count items from 1 and the array from 0: CT_ITEM(3) gives the columns item3, item3loc
// and item3count, stored in aItems[2].
#define CT_ITEM(k)                                                  \
  CT("item" #k, EXCEL_TYPE_CODE, 0, aItems[k - 1].dwCode),          \
      CT_BYTE("item" #k "loc", aItems[k - 1].nLoc), CT_BYTE("item" #k "count", aItems[k - 1].nCount)
// The class is the one linked column: its code is resolved through T.pPlayerClassIndex, which this
// code neither creates nor frees. Skill and level columns are numbered from 1 too, so Skill9 goes
// to nSkill[8].
const DataTableColumn kCharTemplateColumns[] = {
    CT("Name", EXCEL_TYPE_ASCII, 29, szName),
    {"class", EXCEL_TYPE_CODE_TO_BYTE, 0, offsetof(CharTemplateRecord, nClass), ExcelLinkIndex(&T.pPlayerClassIndex)},
    CT_BYTE("level", nLevel),
    CT_BYTE("act", nAct),
    CT_BYTE("str", nStr),
    CT_BYTE("dex", nDex),
    CT_BYTE("int", nInt),
    CT_BYTE("vit", nVit),
    CT_BYTE("Mana", nMana),
    CT_BYTE("Hitpoints", nHitpoints),
    CT_BYTE("ManaRegenBonus", nManaRegenBonus),
    CT_BYTE("Velocity", nVelocity),
    CT_BYTE("AttackRate", nAttackRate),
    CT_BYTE("OtherRate", nOtherRate),
    CT_INT("RightSkill", nRightSkill),
    CT_INT("Skill1", nSkill[0]),
    CT_INT("Skill2", nSkill[1]),
    CT_INT("Skill3", nSkill[2]),
    CT_INT("Skill4", nSkill[3]),
    CT_INT("Skill5", nSkill[4]),
    CT_INT("Skill6", nSkill[5]),
    CT_INT("Skill7", nSkill[6]),
    CT_INT("Skill8", nSkill[7]),
    CT_INT("Skill9", nSkill[8]),
    CT_INT("SkillLevel1", nSkillLevel[0]),
    CT_INT("SkillLevel2", nSkillLevel[1]),
    CT_INT("SkillLevel3", nSkillLevel[2]),
    CT_INT("SkillLevel4", nSkillLevel[3]),
    CT_INT("SkillLevel5", nSkillLevel[4]),
    CT_INT("SkillLevel6", nSkillLevel[5]),
    CT_INT("SkillLevel7", nSkillLevel[6]),
    CT_INT("SkillLevel8", nSkillLevel[7]),
    CT_INT("SkillLevel9", nSkillLevel[8]),
    CT_ITEM(1), CT_ITEM(2), CT_ITEM(3), CT_ITEM(4), CT_ITEM(5), CT_ITEM(6), CT_ITEM(7), CT_ITEM(8),
    CT_ITEM(9), CT_ITEM(10), CT_ITEM(11), CT_ITEM(12), CT_ITEM(13), CT_ITEM(14), CT_ITEM(15),
    {"end", EXCEL_TYPE_END, 0, 0, nullptr},
};
#undef CT_ITEM
#undef CT_INT
#undef CT_BYTE
#undef CT

// The one bounds check behind the overlay getters. With 10 rows, 0 to 9 give a row, while -1 and
// 10 give null, as does every number before the load.
const OverlayRecord* Overlay(i32 overlay) {
  if (!T.ptOverlay || overlay < 0 || overlay >= T.nNumOverlay) return nullptr;
  return &T.ptOverlay[overlay];
}

}  // namespace

void DataTablesLoadOverlay(HKARCHIVE archive) {
  // The index must exist before the table is read, since the key column links to it.
  T.pOverlayIndex = ExcelIndexCreate(__FILE__, __LINE__);
  i32 rows = 0;
  T.ptOverlay = static_cast<OverlayRecord*>(
      DataTablesLoadTable(archive, "overlay", kOverlayColumns, &rows, sizeof(OverlayRecord)));
  T.nNumOverlay = rows;
  DataTablesLogKeyRepeat("overlay", "overlay", T.ptOverlay, rows, sizeof(OverlayRecord), 0, 2);
  // Readers take the file name as a terminated text.
  for (i32 r = 0; r < rows; ++r)
    if (!std::memchr(T.ptOverlay[r].szFilename, 0, sizeof(T.ptOverlay[r].szFilename)))
      DataTablesFatal("overlay", r, "its file name has no end inside its field", __LINE__);
}

// Clearing the pointer and the count makes Overlay() answer null from here on. Row pointers handed
// out earlier are no longer valid.
void DataTablesFreeOverlay() {
  ExcelIndexFree(T.pOverlayIndex);
  T.pOverlayIndex = nullptr;
  DataTablesFreeRecords(T.ptOverlay);
  T.ptOverlay = nullptr;
  T.nNumOverlay = 0;
}

const OverlayRecord* DataTablesGetOverlayRecord(i32 overlay) { return Overlay(overlay); }

// A 0 can mean a missing row or a row that holds 0; use DataTablesGetOverlayRecord where the two
// must be told apart. The same goes for the other single-field getters below.
i32 DataTablesGetOverlayFrames(i32 overlay) {
  const OverlayRecord* o = Overlay(overlay);
  return o ? o->nFrames : 0;
}
i32 DataTablesGetOverlayPreDraw(i32 overlay) {
  const OverlayRecord* o = Overlay(overlay);
  return o ? o->nPreDraw : 0;
}
i32 DataTablesGetOverlay1ofN(i32 overlay) {
  const OverlayRecord* o = Overlay(overlay);
  return o ? o->n1ofN : 0;
}
i32 DataTablesGetOverlayDir(i32 overlay) {
  const OverlayRecord* o = Overlay(overlay);
  return o ? o->nDir : 0;
}
i32 DataTablesGetOverlayXOffset(i32 overlay) {
  const OverlayRecord* o = Overlay(overlay);
  return o ? o->nXOffset : 0;
}
i32 DataTablesGetOverlayYOffset(i32 overlay) {
  const OverlayRecord* o = Overlay(overlay);
  return o ? o->nYOffset : 0;
}
i32 DataTablesGetOverlayTrans(i32 overlay) {
  const OverlayRecord* o = Overlay(overlay);
  return o ? o->nTrans : 0;
}

// All five output pointers are written without a test, so none may be null.
i32 DataTablesGetOverlayLight(i32 overlay, i32* initRadius, i32* radius, u8* red, u8* green, u8* blue) {
  const OverlayRecord* o = Overlay(overlay);
  *initRadius = o ? o->nInitRadius : 0;
  *radius = o ? o->nRadius : 0;
  *red = o ? o->nRed : 0;
  *green = o ? o->nGreen : 0;
  *blue = o ? o->nBlue : 0;
  // The conditional binds last, so the whole test chooses between 1 and 0. Radii of 5 and 0 give
  // 1; a colour with both radii 0 gives 0.
  return o && (o->nInitRadius != 0 || o->nRadius != 0) ? 1 : 0;
}

void DataTablesLoadArena(HKARCHIVE archive) {
  i32 rows = 0;
  ptArena = static_cast<ArenaRecord*>(DataTablesLoadTable(archive, "arena", kArenaColumns, &rows, sizeof(ArenaRecord)));
  snArenaRows = rows;
  // The scores are read as row 0 alone.
  if (rows != 1) {
    char why[96];
    // The text is cut to the buffer if it is too long, and stays terminated.
    std::snprintf(why, sizeof(why), "it holds %d rows, exactly 1 is needed", rows);
    // The count is wrong for the table as a whole, so -1 stands in place of a row number.
    DataTablesFatal("arena", -1, why, __LINE__);
  }
}

void DataTablesFreeArena() {
  DataTablesFreeRecords(ptArena);
  ptArena = nullptr;
  snArenaRows = 0;
}

// Halts as well when arena is not loaded, so callers need no null test. The row is handed out
// writable, and a change to it is seen by every later reader.
ArenaRecord* DataTablesGetArenaRecord(i32 index) {
  if (index != 0 || !ptArena || snArenaRows < 1) ERROR_HALT(__LINE__);
  return ptArena;
}

// Unlike DataTablesGetArenaRecord this does not halt: without a loaded table it gives null and a
// count of 0. The rows pointer may be null when the count is not wanted.
const ArenaRecord* DataTablesArenaRows(i32* rows) {
  if (rows) *rows = snArenaRows;
  return ptArena;
}

// Reads the rows it is given but writes the static index, so a call with other rows replaces the
// index of the loaded table. On failure the index keeps the entries set before the bad row, and
// why is written only then.
bool DataTablesBuildCharTemplateLevels(const CharTemplateRecord* records, i32 rows, char* why, u32 whySize,
                                       i32* badRow) {
  *badRow = -1;
  // Drops the entries of an earlier build. Level 0 also relies on this: the loop never writes its
  // entry, and in ordered rows its first row can only be row 0.
  std::memset(anCharTemplateLevelFirst, 0, sizeof(anCharTemplateLevelFirst));
  i32 previous = 0;
  for (i32 r = 0; r < rows; ++r) {
    // The field is an unsigned byte, so a level cannot be negative and only the upper limit needs
    // a test.
    i32 level = records[r].nLevel;
    if (level >= NUM_CHARTEMPLATE_LEVELS) {
      *badRow = r;
      std::snprintf(why, whySize, "its level %d lies outside 0..%d", level, NUM_CHARTEMPLATE_LEVELS - 1);
      return false;
    }
    // Equal levels pass. Order matters because one first row a level can describe the table only
    // when the rows of a level stand together.
    if (level < previous) {
      *badRow = r;
      std::snprintf(why, whySize, "its level %d is below the level %d of the rows before it", level, previous);
      return false;
    }
    // Only the first row of a new level is noted. Levels 0, 0, 3, 3, 5 set entry 3 to row 2 and
    // entry 5 to row 4; entries 1, 2 and 4 stay 0.
    if (level > previous) {
      anCharTemplateLevelFirst[level] = r;
      previous = level;
    }
  }
  return true;
}

void DataTablesLoadCharTemplate(HKARCHIVE archive) {
  i32 rows = 0;
  ptCharTemplates = static_cast<CharTemplateRecord*>(
      DataTablesLoadTable(archive, "chartemplate", kCharTemplateColumns, &rows, sizeof(CharTemplateRecord)));
  sgnCharTemplates = rows;
  char why[128];
  i32 bad = -1;
  // Runs before any lookup by level can be answered, as DataTablesCharTemplateExists reads the
  // index built here.
  if (!DataTablesBuildCharTemplateLevels(ptCharTemplates, rows, why, sizeof(why), &bad))
    DataTablesFatal("chartemplate", bad, why, __LINE__);
  // The search stays inside the 30 bytes of the field, so a name that fills them with no closing
  // zero is refused and not read past its end.
  for (i32 r = 0; r < rows; ++r)
    if (!std::memchr(ptCharTemplates[r].szName, 0, sizeof(ptCharTemplates[r].szName)))
      DataTablesFatal("chartemplate", r, "its name has no end inside its field", __LINE__);
}

void DataTablesFreeCharTemplate() {
  DataTablesFreeRecords(ptCharTemplates);
  ptCharTemplates = nullptr;
  sgnCharTemplates = 0;
  // The index goes with the rows, or it would keep positions in a table that is gone.
  std::memset(anCharTemplateLevelFirst, 0, sizeof(anCharTemplateLevelFirst));
}

i32 DataTablesGetCharTemplateCount() { return sgnCharTemplates; }

// Has NUM_CHARTEMPLATE_LEVELS entries. An entry of 0 alone does not tell a level that starts at
// row 0 from one without rows.
const i32* DataTablesGetCharTemplateLevelFirst() { return anCharTemplateLevelFirst; }
const CharTemplateRecord* DataTablesCharTemplateRows() { return ptCharTemplates; }

bool DataTablesCharTemplateExists(i32 number, i32 level) {
  if (!ptCharTemplates || level < 0 || level >= NUM_CHARTEMPLATE_LEVELS || number < 1) return false;
  // The sum is made in 64 bits because number may come from outside and be close to the largest
  // i32. With a first row of 40, number 3 means row 42, which needs a table of at least 43 rows.
  i64 row = static_cast<i64>(anCharTemplateLevelFirst[level]) + number - 1;
  return row < sgnCharTemplates;
}

CharTemplateRecord* DataTablesGetCharTemplateRecord(i32 number, i32 level) {
  if (!DataTablesCharTemplateExists(number, level)) ERROR_HALT(__LINE__);
  // The check above has bounded the sum by the row count, so 32 bits are enough here.
  return &ptCharTemplates[anCharTemplateLevelFirst[level] + number - 1];
}

// Halts on a number or level that names no row, as the record getter does; 255 is a valid answer
// and means no class.
i32 DataTablesGetCharTemplateClass(i32 number, i32 level) {
  return DataTablesGetCharTemplateRecord(number, level)->nClass;
}
