/*
 * Loads sounds, monsounds and monseq into the shared sgtDataTables, frees them again and hands out
 * monsounds and monseq entries by number. The loaders create a table's name index before they read
 * its rows, since the key column links to that index, and store the row count afterwards. When
 * text is compiled, sounds has to be in place before monsounds, whose sound cells are looked up by
 * name. Loading monseq also builds a directory whose entries point into the loaded rows, so rows
 * and directory live and die together.
 */
#include "VqCommon/DATATBLS/MonSounds.h"

#include <cstdio>
#include <cstring>

#include "Corbel/Src/ExcelIndex.h"
#include "Corbel/Src/ExcelTable.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/DataTbls.h"

namespace {

DataTables& T = sgtDataTables;

// The link stores the address of the index pointer, not the pointer itself, so this constant array
// can be set up long before DataTablesLoadSounds creates the index.
const DataTableColumn kSoundsColumns[] = {
    {"Sound", EXCEL_TYPE_NAME_KEY_WORD, 0, offsetof(SoundsRecord, wSound), ExcelLinkIndex(&T.pSoundsIndex)},
    {"end", EXCEL_TYPE_END, 0, 0, nullptr},
};

#define MS(name, type, field, link) {name, type, 0, offsetof(MonSoundsRecord, field), link}
#define MS_INT(name, field) MS(name, EXCEL_TYPE_INT, field, nullptr)
#define MS_SOUND(name, field) MS(name, EXCEL_TYPE_NAME_TO_INT, field, ExcelLinkIndex(&T.pSoundsIndex))
#define MS_MODE(name, field) MS(name, EXCEL_TYPE_CODE_TO_BYTE, field, ExcelLinkIndex(&T.pMonModeIndex))
#define MS_SKILL(name, field) MS(name, EXCEL_TYPE_NAME_TO_INT, field, ExcelLinkIndex(&T.pSkillsIndex))
// The three Cvt cells that share a digit fill one aConvert element, with the digit one above the
// array index: CvtMo2, CvtTgt2 and CvtSk2 go to aConvert[1].
const DataTableColumn kMonSoundsColumns[] = {
    MS("Id", EXCEL_TYPE_NAME_KEY_WORD, wId, ExcelLinkIndex(&T.pMonSoundsIndex)),
    MS_SOUND("Attack1", nAttack1),
    MS_INT("Att1Del", nAtt1Del),
    MS_INT("Att1Prb", nAtt1Prb),
    MS_SOUND("Weapon1", nWeapon1),
    MS_INT("Wea1Del", nWea1Del),
    MS_INT("Wea1Vol", nWea1Vol),
    MS_SOUND("Attack2", nAttack2),
    MS_INT("Att2Del", nAtt2Del),
    MS_INT("Att2Prb", nAtt2Prb),
    MS_SOUND("Weapon2", nWeapon2),
    MS_INT("Wea2Del", nWea2Del),
    MS_INT("Wea2Vol", nWea2Vol),
    MS_SOUND("HitSound", nHitSound),
    MS_INT("HitDelay", nHitDelay),
    MS_SOUND("DeathSound", nDeathSound),
    MS_INT("DeaDelay", nDeaDelay),
    MS_SOUND("Skill1", nSkill[0]),
    MS_SOUND("Skill2", nSkill[1]),
    MS_SOUND("Skill3", nSkill[2]),
    MS_SOUND("Skill4", nSkill[3]),
    MS_SOUND("Footstep", nFootstep),
    MS_SOUND("FootstepLayer", nFootstepLayer),
    MS_INT("FsCnt", nFsCnt),
    MS_INT("FsOff", nFsOff),
    MS_INT("FsPrb", nFsPrb),
    MS_SOUND("Neutral", nNeutral),
    MS_INT("NeuTime", nNeuTime),
    MS_SOUND("Init", nInit),
    MS_SOUND("Taunt", nTaunt),
    MS_SOUND("Flee", nFlee),
    MS_MODE("CvtMo1", aConvert[0].nMode),
    MS_MODE("CvtTgt1", aConvert[0].nTarget),
    MS_SKILL("CvtSk1", aConvert[0].nSkill),
    MS_MODE("CvtMo2", aConvert[1].nMode),
    MS_MODE("CvtTgt2", aConvert[1].nTarget),
    MS_SKILL("CvtSk2", aConvert[1].nSkill),
    MS_MODE("CvtMo3", aConvert[2].nMode),
    MS_MODE("CvtTgt3", aConvert[2].nTarget),
    MS_SKILL("CvtSk3", aConvert[2].nSkill),
    {"end", EXCEL_TYPE_END, 0, 0, nullptr},
};
#undef MS_SKILL
#undef MS_MODE
#undef MS_SOUND
#undef MS_INT
#undef MS

const DataTableColumn kMonSeqColumns[] = {
    {"sequence", EXCEL_TYPE_NAME_KEY_WORD, 0, offsetof(MonSeqRecord, wSequence), ExcelLinkIndex(&T.pMonSeqIndex)},
    {"mode", EXCEL_TYPE_CODE_TO_BYTE, 0, offsetof(MonSeqRecord, nMode), ExcelLinkIndex(&T.pMonModeIndex)},
    {"frame", EXCEL_TYPE_BYTE, 0, offsetof(MonSeqRecord, nFrame), nullptr},
    {"dir", EXCEL_TYPE_BYTE, 0, offsetof(MonSeqRecord, nDir), nullptr},
    {"event", EXCEL_TYPE_BYTE, 0, offsetof(MonSeqRecord, nEvent), nullptr},
    {"end", EXCEL_TYPE_END, 0, 0, nullptr},
};

}  // namespace

void DataTablesLoadSounds(HKARCHIVE archive) {
  // The twins of the tables that name sounds hold their rows already.
  if (!sgfCompileTxt) return;
  T.pSoundsIndex = ExcelIndexCreate(__FILE__, __LINE__);
  i32 rows = 0;
  T.ptSounds = static_cast<SoundsRecord*>(
      DataTablesLoadTable(archive, "sounds", kSoundsColumns, &rows, sizeof(SoundsRecord)));
  T.nNumSounds = rows;
  DataTablesLogKeyRepeat("sounds", "Sound", T.ptSounds, rows, sizeof(SoundsRecord), 0, 2);
}

// Pointers and count are reset along with the memory, so nothing in the shared tables refers to
// freed rows and a later load starts from an empty state.
void DataTablesFreeSounds() {
  DataTablesFreeRecords(T.ptSounds);
  T.ptSounds = nullptr;
  ExcelIndexFree(T.pSoundsIndex);
  T.pSoundsIndex = nullptr;
  T.nNumSounds = 0;
}

void DataTablesLoadMonSounds(HKARCHIVE archive) {
  T.pMonSoundsIndex = ExcelIndexCreate(__FILE__, __LINE__);
  i32 rows = 0;
  T.ptMonSounds = static_cast<MonSoundsRecord*>(
      DataTablesLoadTable(archive, "monsounds", kMonSoundsColumns, &rows, sizeof(MonSoundsRecord)));
  T.nNumMonSounds = rows;
  DataTablesLogKeyRepeat("monsounds", "Id", T.ptMonSounds, rows, sizeof(MonSoundsRecord), 0, 2);
}

void DataTablesFreeMonSounds() {
  DataTablesFreeRecords(T.ptMonSounds);
  T.ptMonSounds = nullptr;
  ExcelIndexFree(T.pMonSoundsIndex);
  T.pMonSoundsIndex = nullptr;
  T.nNumMonSounds = 0;
}

// The null test covers a table that is not loaded, and the range test refuses -1, the value for no
// record.
MonSoundsRecord* DataTablesGetMonSoundsRecord(i32 row) {
  if (!T.ptMonSounds || row < 0 || row >= T.nNumMonSounds) return nullptr;
  return &T.ptMonSounds[row];
}

// Makes one pass to find the largest sequence number and a second to fill the entries. Rows
// numbered 0, 0, 2 give three entries: entry 0 with length 2, entry 1 empty, entry 2 with length
// 1. The reason in why is written only when the result is false.
bool DataTablesBuildMonSeqDirectory(char* why, u32 whySize, i32* badRow) {
  *badRow = -1;
  // Cleared before the early return, so an empty table succeeds with no directory and the getter
  // answers null.
  T.ptMonSeqRanges = nullptr;
  T.nNumMonSeqRanges = 0;
  const i32 rows = T.nNumMonSeq;
  if (rows <= 0) return true;
  // Sized from the largest number, not the last row's, so that every row
  // finds its entry.
  i32 largest = 0;
  for (i32 r = 0; r < rows; ++r)
    if (T.ptMonSeq[r].wSequence > largest) largest = T.ptMonSeq[r].wSequence;
  const i32 count = largest + 1;
  T.ptMonSeqRanges = static_cast<MonSeqRange*>(MEM_ALLOC(static_cast<u32>(count) * sizeof(MonSeqRange)));
  // The zero fill matters: a null pFirst is how the second pass recognises a sequence's first row,
  // and how a reader recognises a number that no row has.
  std::memset(T.ptMonSeqRanges, 0, static_cast<std::size_t>(count) * sizeof(MonSeqRange));
  T.nNumMonSeqRanges = count;
  for (i32 r = 0; r < rows; ++r) {
    MonSeqRecord* row = &T.ptMonSeq[r];
    MonSeqRange& e = T.ptMonSeqRanges[row->wSequence];
    // For rows numbered 0, 1, 0 the third row finds pFirst at row 0 and nLength 1, so row 1 was
    // expected; row 2 is reported instead of being counted.
    if (!e.pFirst) {
      e.pFirst = row;
    } else if (e.pFirst + e.nLength != row) {
      // A reader steps through a sequence's rows from its first one.
      *badRow = r;
      std::snprintf(why, whySize, "its sequence %u has rows elsewhere; the rows of a sequence stand together",
                    row->wSequence);
      return false;
    }
    ++e.nLength;
    ++e.nFrames;
  }
  return true;
}

void DataTablesLoadMonSeq(HKARCHIVE archive) {
  T.pMonSeqIndex = ExcelIndexCreate(__FILE__, __LINE__);
  i32 rows = 0;
  T.ptMonSeq =
      static_cast<MonSeqRecord*>(DataTablesLoadTable(archive, "monseq", kMonSeqColumns, &rows, sizeof(MonSeqRecord)));
  // The count must be stored before the directory is built, because the builder reads it from the
  // shared tables. No repeated key is logged here, as a sequence's name recurs on the row of each
  // of its frames.
  T.nNumMonSeq = rows;
  char why[128];
  i32 bad = -1;
  if (!DataTablesBuildMonSeqDirectory(why, sizeof(why), &bad)) DataTablesFatal("monseq", bad, why, __LINE__);
}

void DataTablesFreeMonSeq() {
  // An empty table has no directory, hence the test.
  if (T.ptMonSeqRanges) MEM_FREE(T.ptMonSeqRanges);
  T.ptMonSeqRanges = nullptr;
  T.nNumMonSeqRanges = 0;
  DataTablesFreeRecords(T.ptMonSeq);
  T.ptMonSeq = nullptr;
  ExcelIndexFree(T.pMonSeqIndex);
  T.pMonSeqIndex = nullptr;
  T.nNumMonSeq = 0;
}

// A number inside the range can still belong to no row; its entry is then returned with a null
// pFirst and length 0, so callers have to look at pFirst too.
MonSeqRange* DataTablesGetMonSeqSequence(i32 sequence) {
  if (!T.ptMonSeqRanges || sequence < 0 || sequence >= T.nNumMonSeqRanges) return nullptr;
  return &T.ptMonSeqRanges[sequence];
}
