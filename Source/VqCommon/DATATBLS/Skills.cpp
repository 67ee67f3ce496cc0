/*
 * Loads the skills and skilldesc tables, compiles their formula cells into two byte code buffers,
 * and derives the lists that group skills by class, by passive state and by pet type. While text
 * tables are compiled, the loader calls back into the formula functions here, which append code to
 * a buffer and resolve names through the shared indexes. Skills loads before skilldesc, because
 * description formulas may name skills; name lists that skills needs from tables not yet loaded
 * are read in briefly and dropped again. Once both code buffers are in place, the build checks the
 * stored formula offsets against the buffer sizes and then fills the lists. The getters at the end
 * do bounds checks only and return pointers into the shared tables, which hold until the skills
 * are freed.
 */
#include "VqCommon/DATATBLS/Skills.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "Corbel/Src/ExcelIndex.h"
#include "Corbel/Src/ExcelTable.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/DifficultyLevels.h"

// Each entry is the place of a formula field within a skills record, and DataTablesBuildSkills
// hands the list to the offset check. A formula column added to kSkillColumns needs an entry here
// too, or its offsets go unchecked. The array size is fixed by NUM_SKILL_FORMULAS: extra entries
// do not compile, but missing ones become 0 and would make the check read the start of the record
// as if it were a formula offset.
const u32 kSkillFormulaOffsets[NUM_SKILL_FORMULAS] = {
    offsetof(SkillsRecord, nPrgcalc1),
    offsetof(SkillsRecord, nPrgcalc2),
    offsetof(SkillsRecord, nPrgcalc3),
    offsetof(SkillsRecord, nAuralencalc),
    offsetof(SkillsRecord, nAurarangecalc),
    offsetof(SkillsRecord, nAurastatcalc1),
    offsetof(SkillsRecord, nAurastatcalc2),
    offsetof(SkillsRecord, nAurastatcalc3),
    offsetof(SkillsRecord, nAurastatcalc4),
    offsetof(SkillsRecord, nAurastatcalc5),
    offsetof(SkillsRecord, nAurastatcalc6),
    offsetof(SkillsRecord, nPassivecalc1),
    offsetof(SkillsRecord, nPassivecalc2),
    offsetof(SkillsRecord, nPassivecalc3),
    offsetof(SkillsRecord, nPassivecalc4),
    offsetof(SkillsRecord, nPassivecalc5),
    offsetof(SkillsRecord, nPetmax),
    offsetof(SkillsRecord, nSumsk1calc),
    offsetof(SkillsRecord, nSumsk2calc),
    offsetof(SkillsRecord, nSumsk3calc),
    offsetof(SkillsRecord, nSumsk4calc),
    offsetof(SkillsRecord, nSumsk5calc),
    offsetof(SkillsRecord, nCltcalc1),
    offsetof(SkillsRecord, nCltcalc2),
    offsetof(SkillsRecord, nCltcalc3),
    offsetof(SkillsRecord, nPerdelay),
    offsetof(SkillsRecord, nCalc1),
    offsetof(SkillsRecord, nCalc2),
    offsetof(SkillsRecord, nCalc3),
    offsetof(SkillsRecord, nCalc4),
    offsetof(SkillsRecord, nSkpoints),
    offsetof(SkillsRecord, nDelay),
    offsetof(SkillsRecord, nToHitCalc),
    offsetof(SkillsRecord, nDmgSymPerCalc),
    offsetof(SkillsRecord, nEDmgSymPerCalc),
    offsetof(SkillsRecord, nELenSymPerCalc)};

// The same kind of list for skilldesc, with byte steps written out because the fields are arrays
// of 4-byte offsets. The first 8 entries cover the two damage formulas and the three minimum and
// three maximum element formulas. The other 34 are the A and B formulas of 17 text lines, in
// pairs: line slot 5 has its pair at nCalcA + 20 and nCalcB + 20, as 5 * 4 = 20. That makes 42
// entries, which have to match the callback columns of kSkillDescColumns.
const u32 kSkillDescFormulaOffsets[NUM_SKILLDESC_FORMULAS] = {
    offsetof(SkillDescRecord, nDdamCalc),
    offsetof(SkillDescRecord, nDdamCalc) + 4,
    offsetof(SkillDescRecord, nDmMin) + 0,
    offsetof(SkillDescRecord, nDmMin) + 4,
    offsetof(SkillDescRecord, nDmMin) + 8,
    offsetof(SkillDescRecord, nDmMax) + 0,
    offsetof(SkillDescRecord, nDmMax) + 4,
    offsetof(SkillDescRecord, nDmMax) + 8,
    offsetof(SkillDescRecord, nCalcA) + 0,
    offsetof(SkillDescRecord, nCalcB) + 0,
    offsetof(SkillDescRecord, nCalcA) + 4,
    offsetof(SkillDescRecord, nCalcB) + 4,
    offsetof(SkillDescRecord, nCalcA) + 8,
    offsetof(SkillDescRecord, nCalcB) + 8,
    offsetof(SkillDescRecord, nCalcA) + 12,
    offsetof(SkillDescRecord, nCalcB) + 12,
    offsetof(SkillDescRecord, nCalcA) + 16,
    offsetof(SkillDescRecord, nCalcB) + 16,
    offsetof(SkillDescRecord, nCalcA) + 20,
    offsetof(SkillDescRecord, nCalcB) + 20,
    offsetof(SkillDescRecord, nCalcA) + 24,
    offsetof(SkillDescRecord, nCalcB) + 24,
    offsetof(SkillDescRecord, nCalcA) + 28,
    offsetof(SkillDescRecord, nCalcB) + 28,
    offsetof(SkillDescRecord, nCalcA) + 32,
    offsetof(SkillDescRecord, nCalcB) + 32,
    offsetof(SkillDescRecord, nCalcA) + 36,
    offsetof(SkillDescRecord, nCalcB) + 36,
    offsetof(SkillDescRecord, nCalcA) + 40,
    offsetof(SkillDescRecord, nCalcB) + 40,
    offsetof(SkillDescRecord, nCalcA) + 44,
    offsetof(SkillDescRecord, nCalcB) + 44,
    offsetof(SkillDescRecord, nCalcA) + 48,
    offsetof(SkillDescRecord, nCalcB) + 48,
    offsetof(SkillDescRecord, nCalcA) + 52,
    offsetof(SkillDescRecord, nCalcB) + 52,
    offsetof(SkillDescRecord, nCalcA) + 56,
    offsetof(SkillDescRecord, nCalcB) + 56,
    offsetof(SkillDescRecord, nCalcA) + 60,
    offsetof(SkillDescRecord, nCalcB) + 60,
    offsetof(SkillDescRecord, nCalcA) + 64,
    offsetof(SkillDescRecord, nCalcB) + 64};

namespace {

// Alias for the global table record that the loads, the formula callbacks and the getters all
// share. Column lists store addresses of its members, so replacing an index pointer later is seen
// by the loader without touching the lists.
DataTables& T = sgtDataTables;

// Only while compiling: the range codes, and the names of monster classes
// and skill descriptions, whose tables load later.
ExcelIndex* sRangeIndex = nullptr;
// Filled from the "Id" column of monstats. The "summon" column of skills is resolved through it,
// so it has to be complete before the skills table is read.
ExcelIndex* sMonStatsNames = nullptr;
// Stands in for T.pSkillDescIndex while skills is read. The two tables refer to each other: skills
// names its description rows, and description formulas name skills. Reading the names of skilldesc
// first and the whole table afterwards breaks that circle.
ExcelIndex* sSkillDescNames = nullptr;
// The record arrays behind the two name lists. Nothing reads them after the load; they are kept
// only so that FreeTemporaries can release them.
u16* sMonStatsNameRows = nullptr;
u16* sSkillDescNameRows = nullptr;

// The third value is the bit number for the flag columns, which all share abFlags. Bits 0 to 38
// are in use, so the flags do not fit a single 32-bit word: "interrupt" is bit 31 and
// "TgtPlaceCheck" is bit 32. Columns with DataTablesCompileSkillFormula hold a formula, whose
// field receives a place in the skills code buffer. "range", "summon" and "skilldesc" use the
// temporary indexes, while "sumskill" and "reqskill" columns look in the very index that the
// "skill" column of this table fills. The other indexes belong to tables that must be loaded
// already.
const DataTableColumn kSkillColumns[] = {
    {"skill", EXCEL_TYPE_NAME_KEY_WORD, 0, offsetof(SkillsRecord, wSkill), ExcelLinkIndex(&T.pSkillsIndex)},
    {"decquant", EXCEL_TYPE_BIT, 0, offsetof(SkillsRecord, abFlags), nullptr},
    {"lob", EXCEL_TYPE_BIT, 1, offsetof(SkillsRecord, abFlags), nullptr},
    {"progressive", EXCEL_TYPE_BIT, 2, offsetof(SkillsRecord, abFlags), nullptr},
    {"finishing", EXCEL_TYPE_BIT, 3, offsetof(SkillsRecord, abFlags), nullptr},
    {"passive", EXCEL_TYPE_BIT, 4, offsetof(SkillsRecord, abFlags), nullptr},
    {"aura", EXCEL_TYPE_BIT, 5, offsetof(SkillsRecord, abFlags), nullptr},
    {"periodic", EXCEL_TYPE_BIT, 6, offsetof(SkillsRecord, abFlags), nullptr},
    {"prgstack", EXCEL_TYPE_BIT, 7, offsetof(SkillsRecord, abFlags), nullptr},
    {"InTown", EXCEL_TYPE_BIT, 8, offsetof(SkillsRecord, abFlags), nullptr},
    {"Kick", EXCEL_TYPE_BIT, 9, offsetof(SkillsRecord, abFlags), nullptr},
    {"InGame", EXCEL_TYPE_BIT, 10, offsetof(SkillsRecord, abFlags), nullptr},
    {"repeat", EXCEL_TYPE_BIT, 11, offsetof(SkillsRecord, abFlags), nullptr},
    {"stsuccessonly", EXCEL_TYPE_BIT, 12, offsetof(SkillsRecord, abFlags), nullptr},
    {"stsounddelay", EXCEL_TYPE_BIT, 13, offsetof(SkillsRecord, abFlags), nullptr},
    {"weaponsnd", EXCEL_TYPE_BIT, 14, offsetof(SkillsRecord, abFlags), nullptr},
    {"immediate", EXCEL_TYPE_BIT, 15, offsetof(SkillsRecord, abFlags), nullptr},
    {"noammo", EXCEL_TYPE_BIT, 16, offsetof(SkillsRecord, abFlags), nullptr},
    {"enhanceable", EXCEL_TYPE_BIT, 17, offsetof(SkillsRecord, abFlags), nullptr},
    {"durability", EXCEL_TYPE_BIT, 18, offsetof(SkillsRecord, abFlags), nullptr},
    {"UseAttackRate", EXCEL_TYPE_BIT, 19, offsetof(SkillsRecord, abFlags), nullptr},
    {"TargetableOnly", EXCEL_TYPE_BIT, 20, offsetof(SkillsRecord, abFlags), nullptr},
    {"SearchEnemyXY", EXCEL_TYPE_BIT, 21, offsetof(SkillsRecord, abFlags), nullptr},
    {"SearchEnemyNear", EXCEL_TYPE_BIT, 22, offsetof(SkillsRecord, abFlags), nullptr},
    {"SearchOpenXY", EXCEL_TYPE_BIT, 23, offsetof(SkillsRecord, abFlags), nullptr},
    {"TargetCorpse", EXCEL_TYPE_BIT, 24, offsetof(SkillsRecord, abFlags), nullptr},
    {"TargetPet", EXCEL_TYPE_BIT, 25, offsetof(SkillsRecord, abFlags), nullptr},
    {"TargetAlly", EXCEL_TYPE_BIT, 26, offsetof(SkillsRecord, abFlags), nullptr},
    {"TargetItem", EXCEL_TYPE_BIT, 27, offsetof(SkillsRecord, abFlags), nullptr},
    {"AttackNoMana", EXCEL_TYPE_BIT, 28, offsetof(SkillsRecord, abFlags), nullptr},
    {"ItemTgtDo", EXCEL_TYPE_BIT, 29, offsetof(SkillsRecord, abFlags), nullptr},
    {"leftskill", EXCEL_TYPE_BIT, 30, offsetof(SkillsRecord, abFlags), nullptr},
    {"interrupt", EXCEL_TYPE_BIT, 31, offsetof(SkillsRecord, abFlags), nullptr},
    {"TgtPlaceCheck", EXCEL_TYPE_BIT, 32, offsetof(SkillsRecord, abFlags), nullptr},
    {"ItemCheckStart", EXCEL_TYPE_BIT, 33, offsetof(SkillsRecord, abFlags), nullptr},
    {"ItemCltCheckStart", EXCEL_TYPE_BIT, 34, offsetof(SkillsRecord, abFlags), nullptr},
    {"general", EXCEL_TYPE_BIT, 35, offsetof(SkillsRecord, abFlags), nullptr},
    {"scroll", EXCEL_TYPE_BIT, 36, offsetof(SkillsRecord, abFlags), nullptr},
    {"usemanaondo", EXCEL_TYPE_BIT, 37, offsetof(SkillsRecord, abFlags), nullptr},
    {"warp", EXCEL_TYPE_BIT, 38, offsetof(SkillsRecord, abFlags), nullptr},
    {"charclass", EXCEL_TYPE_CODE_TO_BYTE, 0, offsetof(SkillsRecord, nCharclass), ExcelLinkIndex(&T.pPlayerClassIndex)},
    {"anim", EXCEL_TYPE_CODE_TO_BYTE, 0, offsetof(SkillsRecord, nAnim), ExcelLinkIndex(&T.pPlrModeIndex)},
    {"monanim", EXCEL_TYPE_CODE_TO_BYTE, 0, offsetof(SkillsRecord, nMonanim), ExcelLinkIndex(&T.pMonModeIndex)},
    {"seqtrans", EXCEL_TYPE_CODE_TO_BYTE, 0, offsetof(SkillsRecord, nSeqtrans), ExcelLinkIndex(&T.pPlrModeIndex)},
    {"seqnum", EXCEL_TYPE_BYTE, 0, offsetof(SkillsRecord, nSeqnum), nullptr},
    {"range", EXCEL_TYPE_CODE_TO_BYTE, 0, offsetof(SkillsRecord, nRange), ExcelLinkIndex(&sRangeIndex)},
    {"SelectProc", EXCEL_TYPE_BYTE, 0, offsetof(SkillsRecord, nSelectProc), nullptr},
    {"seqinput", EXCEL_TYPE_BYTE, 0, offsetof(SkillsRecord, nSeqinput), nullptr},
    {"itypea1", EXCEL_TYPE_CODE_TO_WORD, 0, offsetof(SkillsRecord, nItypea1), ExcelLinkIndex(&T.pItemTypesIndex)},
    {"itypea2", EXCEL_TYPE_CODE_TO_WORD, 0, offsetof(SkillsRecord, nItypea2), ExcelLinkIndex(&T.pItemTypesIndex)},
    {"itypea3", EXCEL_TYPE_CODE_TO_WORD, 0, offsetof(SkillsRecord, nItypea3), ExcelLinkIndex(&T.pItemTypesIndex)},
    {"itypeb1", EXCEL_TYPE_CODE_TO_WORD, 0, offsetof(SkillsRecord, nItypeb1), ExcelLinkIndex(&T.pItemTypesIndex)},
    {"itypeb2", EXCEL_TYPE_CODE_TO_WORD, 0, offsetof(SkillsRecord, nItypeb2), ExcelLinkIndex(&T.pItemTypesIndex)},
    {"itypeb3", EXCEL_TYPE_CODE_TO_WORD, 0, offsetof(SkillsRecord, nItypeb3), ExcelLinkIndex(&T.pItemTypesIndex)},
    {"etypea1", EXCEL_TYPE_CODE_TO_WORD, 0, offsetof(SkillsRecord, nEtypea1), ExcelLinkIndex(&T.pItemTypesIndex)},
    {"etypea2", EXCEL_TYPE_CODE_TO_WORD, 0, offsetof(SkillsRecord, nEtypea2), ExcelLinkIndex(&T.pItemTypesIndex)},
    {"etypeb1", EXCEL_TYPE_CODE_TO_WORD, 0, offsetof(SkillsRecord, nEtypeb1), ExcelLinkIndex(&T.pItemTypesIndex)},
    {"etypeb2", EXCEL_TYPE_CODE_TO_WORD, 0, offsetof(SkillsRecord, nEtypeb2), ExcelLinkIndex(&T.pItemTypesIndex)},
    {"srvstfunc", EXCEL_TYPE_SHORT, 0, offsetof(SkillsRecord, nSrvstfunc), nullptr},
    {"srvdofunc", EXCEL_TYPE_SHORT, 0, offsetof(SkillsRecord, nSrvdofunc), nullptr},
    {"srvprgfunc1", EXCEL_TYPE_SHORT, 0, offsetof(SkillsRecord, nSrvprgfunc1), nullptr},
    {"srvprgfunc2", EXCEL_TYPE_SHORT, 0, offsetof(SkillsRecord, nSrvprgfunc2), nullptr},
    {"srvprgfunc3", EXCEL_TYPE_SHORT, 0, offsetof(SkillsRecord, nSrvprgfunc3), nullptr},
    {"prgcalc1", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillsRecord, nPrgcalc1), ExcelLinkColumn(DataTablesCompileSkillFormula)},
    {"prgcalc2", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillsRecord, nPrgcalc2), ExcelLinkColumn(DataTablesCompileSkillFormula)},
    {"prgcalc3", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillsRecord, nPrgcalc3), ExcelLinkColumn(DataTablesCompileSkillFormula)},
    {"prgdam", EXCEL_TYPE_BYTE, 0, offsetof(SkillsRecord, nPrgdam), nullptr},
    {"srvmissile", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(SkillsRecord, nSrvmissile), ExcelLinkIndex(&T.pMissilesIndex)},
    {"srvmissilea", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(SkillsRecord, nSrvmissilea), ExcelLinkIndex(&T.pMissilesIndex)},
    {"srvmissileb", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(SkillsRecord, nSrvmissileb), ExcelLinkIndex(&T.pMissilesIndex)},
    {"srvmissilec", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(SkillsRecord, nSrvmissilec), ExcelLinkIndex(&T.pMissilesIndex)},
    {"srvoverlay", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(SkillsRecord, nSrvoverlay), ExcelLinkIndex(&T.pOverlayIndex)},
    {"aurafilter", EXCEL_TYPE_INT, 0, offsetof(SkillsRecord, nAurafilter), nullptr},
    {"aurastat1", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(SkillsRecord, nAurastat1), ExcelLinkIndex(&T.pItemStatCostIndex)},
    {"aurastat2", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(SkillsRecord, nAurastat2), ExcelLinkIndex(&T.pItemStatCostIndex)},
    {"aurastat3", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(SkillsRecord, nAurastat3), ExcelLinkIndex(&T.pItemStatCostIndex)},
    {"aurastat4", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(SkillsRecord, nAurastat4), ExcelLinkIndex(&T.pItemStatCostIndex)},
    {"aurastat5", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(SkillsRecord, nAurastat5), ExcelLinkIndex(&T.pItemStatCostIndex)},
    {"aurastat6", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(SkillsRecord, nAurastat6), ExcelLinkIndex(&T.pItemStatCostIndex)},
    {"auralencalc", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillsRecord, nAuralencalc), ExcelLinkColumn(DataTablesCompileSkillFormula)},
    {"aurarangecalc", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillsRecord, nAurarangecalc), ExcelLinkColumn(DataTablesCompileSkillFormula)},
    {"aurastatcalc1", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillsRecord, nAurastatcalc1), ExcelLinkColumn(DataTablesCompileSkillFormula)},
    {"aurastatcalc2", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillsRecord, nAurastatcalc2), ExcelLinkColumn(DataTablesCompileSkillFormula)},
    {"aurastatcalc3", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillsRecord, nAurastatcalc3), ExcelLinkColumn(DataTablesCompileSkillFormula)},
    {"aurastatcalc4", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillsRecord, nAurastatcalc4), ExcelLinkColumn(DataTablesCompileSkillFormula)},
    {"aurastatcalc5", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillsRecord, nAurastatcalc5), ExcelLinkColumn(DataTablesCompileSkillFormula)},
    {"aurastatcalc6", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillsRecord, nAurastatcalc6), ExcelLinkColumn(DataTablesCompileSkillFormula)},
    {"aurastate", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(SkillsRecord, nAurastate), ExcelLinkIndex(&T.pStatesIndex)},
    {"auratargetstate", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(SkillsRecord, nAuratargetstate), ExcelLinkIndex(&T.pStatesIndex)},
    {"auraevent1", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(SkillsRecord, nAuraevent1), ExcelLinkIndex(&T.pEventsIndex)},
    {"auraevent2", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(SkillsRecord, nAuraevent2), ExcelLinkIndex(&T.pEventsIndex)},
    {"auraevent3", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(SkillsRecord, nAuraevent3), ExcelLinkIndex(&T.pEventsIndex)},
    {"auraeventfunc1", EXCEL_TYPE_SHORT, 0, offsetof(SkillsRecord, nAuraeventfunc1), nullptr},
    {"auraeventfunc2", EXCEL_TYPE_SHORT, 0, offsetof(SkillsRecord, nAuraeventfunc2), nullptr},
    {"auraeventfunc3", EXCEL_TYPE_SHORT, 0, offsetof(SkillsRecord, nAuraeventfunc3), nullptr},
    {"auratgtevent", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(SkillsRecord, nAuratgtevent), ExcelLinkIndex(&T.pEventsIndex)},
    {"auratgteventfunc", EXCEL_TYPE_SHORT, 0, offsetof(SkillsRecord, nAuratgteventfunc), nullptr},
    {"passivestate", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(SkillsRecord, nPassivestate), ExcelLinkIndex(&T.pStatesIndex)},
    {"passiveitype", EXCEL_TYPE_CODE_TO_WORD, 0, offsetof(SkillsRecord, nPassiveitype), ExcelLinkIndex(&T.pItemTypesIndex)},
    {"passivestat1", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(SkillsRecord, nPassivestat1), ExcelLinkIndex(&T.pItemStatCostIndex)},
    {"passivestat2", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(SkillsRecord, nPassivestat2), ExcelLinkIndex(&T.pItemStatCostIndex)},
    {"passivestat3", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(SkillsRecord, nPassivestat3), ExcelLinkIndex(&T.pItemStatCostIndex)},
    {"passivestat4", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(SkillsRecord, nPassivestat4), ExcelLinkIndex(&T.pItemStatCostIndex)},
    {"passivestat5", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(SkillsRecord, nPassivestat5), ExcelLinkIndex(&T.pItemStatCostIndex)},
    {"passivecalc1", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillsRecord, nPassivecalc1), ExcelLinkColumn(DataTablesCompileSkillFormula)},
    {"passivecalc2", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillsRecord, nPassivecalc2), ExcelLinkColumn(DataTablesCompileSkillFormula)},
    {"passivecalc3", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillsRecord, nPassivecalc3), ExcelLinkColumn(DataTablesCompileSkillFormula)},
    {"passivecalc4", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillsRecord, nPassivecalc4), ExcelLinkColumn(DataTablesCompileSkillFormula)},
    {"passivecalc5", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillsRecord, nPassivecalc5), ExcelLinkColumn(DataTablesCompileSkillFormula)},
    {"passiveevent", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(SkillsRecord, nPassiveevent), ExcelLinkIndex(&T.pEventsIndex)},
    {"passiveeventfunc", EXCEL_TYPE_SHORT, 0, offsetof(SkillsRecord, nPassiveeventfunc), nullptr},
    {"summon", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(SkillsRecord, nSummon), ExcelLinkIndex(&sMonStatsNames)},
    {"pettype", EXCEL_TYPE_NAME_TO_BYTE, 0, offsetof(SkillsRecord, nPettype), ExcelLinkIndex(&T.pPetTypeIndex)},
    {"summode", EXCEL_TYPE_CODE_TO_BYTE, 0, offsetof(SkillsRecord, nSummode), ExcelLinkIndex(&T.pMonModeIndex)},
    {"petmax", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillsRecord, nPetmax), ExcelLinkColumn(DataTablesCompileSkillFormula)},
    {"sumskill1", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(SkillsRecord, nSumskill1), ExcelLinkIndex(&T.pSkillsIndex)},
    {"sumskill2", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(SkillsRecord, nSumskill2), ExcelLinkIndex(&T.pSkillsIndex)},
    {"sumskill3", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(SkillsRecord, nSumskill3), ExcelLinkIndex(&T.pSkillsIndex)},
    {"sumskill4", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(SkillsRecord, nSumskill4), ExcelLinkIndex(&T.pSkillsIndex)},
    {"sumskill5", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(SkillsRecord, nSumskill5), ExcelLinkIndex(&T.pSkillsIndex)},
    {"sumsk1calc", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillsRecord, nSumsk1calc), ExcelLinkColumn(DataTablesCompileSkillFormula)},
    {"sumsk2calc", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillsRecord, nSumsk2calc), ExcelLinkColumn(DataTablesCompileSkillFormula)},
    {"sumsk3calc", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillsRecord, nSumsk3calc), ExcelLinkColumn(DataTablesCompileSkillFormula)},
    {"sumsk4calc", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillsRecord, nSumsk4calc), ExcelLinkColumn(DataTablesCompileSkillFormula)},
    {"sumsk5calc", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillsRecord, nSumsk5calc), ExcelLinkColumn(DataTablesCompileSkillFormula)},
    {"sumumod", EXCEL_TYPE_SHORT, 0, offsetof(SkillsRecord, nSumumod), nullptr},
    {"sumoverlay", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(SkillsRecord, nSumoverlay), ExcelLinkIndex(&T.pOverlayIndex)},
    {"cltmissile", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(SkillsRecord, nCltmissile), ExcelLinkIndex(&T.pMissilesIndex)},
    {"cltmissilea", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(SkillsRecord, nCltmissilea), ExcelLinkIndex(&T.pMissilesIndex)},
    {"cltmissileb", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(SkillsRecord, nCltmissileb), ExcelLinkIndex(&T.pMissilesIndex)},
    {"cltmissilec", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(SkillsRecord, nCltmissilec), ExcelLinkIndex(&T.pMissilesIndex)},
    {"cltmissiled", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(SkillsRecord, nCltmissiled), ExcelLinkIndex(&T.pMissilesIndex)},
    {"cltstfunc", EXCEL_TYPE_SHORT, 0, offsetof(SkillsRecord, nCltstfunc), nullptr},
    {"cltdofunc", EXCEL_TYPE_SHORT, 0, offsetof(SkillsRecord, nCltdofunc), nullptr},
    {"cltprgfunc1", EXCEL_TYPE_SHORT, 0, offsetof(SkillsRecord, nCltprgfunc1), nullptr},
    {"cltprgfunc2", EXCEL_TYPE_SHORT, 0, offsetof(SkillsRecord, nCltprgfunc2), nullptr},
    {"cltprgfunc3", EXCEL_TYPE_SHORT, 0, offsetof(SkillsRecord, nCltprgfunc3), nullptr},
    {"stsound", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(SkillsRecord, nStsound), ExcelLinkIndex(&T.pSoundsIndex)},
    {"stsoundclass", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(SkillsRecord, nStsoundclass), ExcelLinkIndex(&T.pSoundsIndex)},
    {"dosound", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(SkillsRecord, nDosound), ExcelLinkIndex(&T.pSoundsIndex)},
    {"dosound a", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(SkillsRecord, nDosoundA), ExcelLinkIndex(&T.pSoundsIndex)},
    {"dosound b", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(SkillsRecord, nDosoundB), ExcelLinkIndex(&T.pSoundsIndex)},
    {"castoverlay", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(SkillsRecord, nCastoverlay), ExcelLinkIndex(&T.pOverlayIndex)},
    {"tgtoverlay", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(SkillsRecord, nTgtoverlay), ExcelLinkIndex(&T.pOverlayIndex)},
    {"tgtsound", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(SkillsRecord, nTgtsound), ExcelLinkIndex(&T.pSoundsIndex)},
    {"prgoverlay", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(SkillsRecord, nPrgoverlay), ExcelLinkIndex(&T.pOverlayIndex)},
    {"prgsound", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(SkillsRecord, nPrgsound), ExcelLinkIndex(&T.pSoundsIndex)},
    {"cltoverlaya", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(SkillsRecord, nCltoverlaya), ExcelLinkIndex(&T.pOverlayIndex)},
    {"cltoverlayb", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(SkillsRecord, nCltoverlayb), ExcelLinkIndex(&T.pOverlayIndex)},
    {"cltcalc1", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillsRecord, nCltcalc1), ExcelLinkColumn(DataTablesCompileSkillFormula)},
    {"cltcalc2", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillsRecord, nCltcalc2), ExcelLinkColumn(DataTablesCompileSkillFormula)},
    {"cltcalc3", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillsRecord, nCltcalc3), ExcelLinkColumn(DataTablesCompileSkillFormula)},
    {"ItemTarget", EXCEL_TYPE_BYTE, 0, offsetof(SkillsRecord, nItemTarget), nullptr},
    {"ItemCastSound", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(SkillsRecord, nItemCastSound), ExcelLinkIndex(&T.pSoundsIndex)},
    {"ItemCastOverlay", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(SkillsRecord, nItemCastOverlay), ExcelLinkIndex(&T.pOverlayIndex)},
    {"perdelay", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillsRecord, nPerdelay), ExcelLinkColumn(DataTablesCompileSkillFormula)},
    {"maxlvl", EXCEL_TYPE_SHORT, 0, offsetof(SkillsRecord, nMaxlvl), nullptr},
    {"ResultFlags", EXCEL_TYPE_SHORT, 0, offsetof(SkillsRecord, nResultFlags), nullptr},
    {"HitFlags", EXCEL_TYPE_UINT, 0, offsetof(SkillsRecord, nHitFlags), nullptr},
    {"HitClass", EXCEL_TYPE_UINT, 0, offsetof(SkillsRecord, nHitClass), nullptr},
    {"calc1", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillsRecord, nCalc1), ExcelLinkColumn(DataTablesCompileSkillFormula)},
    {"calc2", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillsRecord, nCalc2), ExcelLinkColumn(DataTablesCompileSkillFormula)},
    {"calc3", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillsRecord, nCalc3), ExcelLinkColumn(DataTablesCompileSkillFormula)},
    {"calc4", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillsRecord, nCalc4), ExcelLinkColumn(DataTablesCompileSkillFormula)},
    {"Param1", EXCEL_TYPE_INT, 0, offsetof(SkillsRecord, nParam1), nullptr},
    {"Param2", EXCEL_TYPE_INT, 0, offsetof(SkillsRecord, nParam2), nullptr},
    {"Param3", EXCEL_TYPE_INT, 0, offsetof(SkillsRecord, nParam3), nullptr},
    {"Param4", EXCEL_TYPE_INT, 0, offsetof(SkillsRecord, nParam4), nullptr},
    {"Param5", EXCEL_TYPE_INT, 0, offsetof(SkillsRecord, nParam5), nullptr},
    {"Param6", EXCEL_TYPE_INT, 0, offsetof(SkillsRecord, nParam6), nullptr},
    {"Param7", EXCEL_TYPE_INT, 0, offsetof(SkillsRecord, nParam7), nullptr},
    {"Param8", EXCEL_TYPE_INT, 0, offsetof(SkillsRecord, nParam8), nullptr},
    {"weapsel", EXCEL_TYPE_BYTE, 0, offsetof(SkillsRecord, nWeapsel), nullptr},
    {"ItemEffect", EXCEL_TYPE_SHORT, 0, offsetof(SkillsRecord, nItemEffect), nullptr},
    {"ItemCltEffect", EXCEL_TYPE_SHORT, 0, offsetof(SkillsRecord, nItemCltEffect), nullptr},
    {"skpoints", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillsRecord, nSkpoints), ExcelLinkColumn(DataTablesCompileSkillFormula)},
    {"reqlevel", EXCEL_TYPE_SHORT, 0, offsetof(SkillsRecord, nReqlevel), nullptr},
    {"reqstr", EXCEL_TYPE_SHORT, 0, offsetof(SkillsRecord, nReqstr), nullptr},
    {"reqdex", EXCEL_TYPE_SHORT, 0, offsetof(SkillsRecord, nReqdex), nullptr},
    {"reqint", EXCEL_TYPE_SHORT, 0, offsetof(SkillsRecord, nReqint), nullptr},
    {"reqvit", EXCEL_TYPE_SHORT, 0, offsetof(SkillsRecord, nReqvit), nullptr},
    {"reqskill1", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(SkillsRecord, nReqskill1), ExcelLinkIndex(&T.pSkillsIndex)},
    {"reqskill2", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(SkillsRecord, nReqskill2), ExcelLinkIndex(&T.pSkillsIndex)},
    {"reqskill3", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(SkillsRecord, nReqskill3), ExcelLinkIndex(&T.pSkillsIndex)},
    {"startmana", EXCEL_TYPE_SHORT, 0, offsetof(SkillsRecord, nStartmana), nullptr},
    {"minmana", EXCEL_TYPE_SHORT, 0, offsetof(SkillsRecord, nMinmana), nullptr},
    {"manashift", EXCEL_TYPE_SHORT, 0, offsetof(SkillsRecord, nManashift), nullptr},
    {"mana", EXCEL_TYPE_SHORT, 0, offsetof(SkillsRecord, nMana), nullptr},
    {"lvlmana", EXCEL_TYPE_SHORT, 0, offsetof(SkillsRecord, nLvlmana), nullptr},
    {"attackrank", EXCEL_TYPE_BYTE, 0, offsetof(SkillsRecord, nAttackrank), nullptr},
    {"lineofsight", EXCEL_TYPE_BYTE, 0, offsetof(SkillsRecord, nLineofsight), nullptr},
    {"delay", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillsRecord, nDelay), ExcelLinkColumn(DataTablesCompileSkillFormula)},
    {"skilldesc", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(SkillsRecord, nSkilldesc), ExcelLinkIndex(&sSkillDescNames)},
    {"ToHit", EXCEL_TYPE_INT, 0, offsetof(SkillsRecord, nToHit), nullptr},
    {"LevToHit", EXCEL_TYPE_INT, 0, offsetof(SkillsRecord, nLevToHit), nullptr},
    {"ToHitCalc", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillsRecord, nToHitCalc), ExcelLinkColumn(DataTablesCompileSkillFormula)},
    {"HitShift", EXCEL_TYPE_BYTE, 0, offsetof(SkillsRecord, nHitShift), nullptr},
    {"SrcDam", EXCEL_TYPE_BYTE, 0, offsetof(SkillsRecord, nSrcDam), nullptr},
    {"MinDam", EXCEL_TYPE_INT, 0, offsetof(SkillsRecord, nMinDam), nullptr},
    {"MaxDam", EXCEL_TYPE_INT, 0, offsetof(SkillsRecord, nMaxDam), nullptr},
    {"MinLevDam1", EXCEL_TYPE_INT, 0, offsetof(SkillsRecord, nMinLevDam1), nullptr},
    {"MinLevDam2", EXCEL_TYPE_INT, 0, offsetof(SkillsRecord, nMinLevDam2), nullptr},
    {"MinLevDam3", EXCEL_TYPE_INT, 0, offsetof(SkillsRecord, nMinLevDam3), nullptr},
    {"MinLevDam4", EXCEL_TYPE_INT, 0, offsetof(SkillsRecord, nMinLevDam4), nullptr},
    {"MinLevDam5", EXCEL_TYPE_INT, 0, offsetof(SkillsRecord, nMinLevDam5), nullptr},
    {"MaxLevDam1", EXCEL_TYPE_INT, 0, offsetof(SkillsRecord, nMaxLevDam1), nullptr},
    {"MaxLevDam2", EXCEL_TYPE_INT, 0, offsetof(SkillsRecord, nMaxLevDam2), nullptr},
    {"MaxLevDam3", EXCEL_TYPE_INT, 0, offsetof(SkillsRecord, nMaxLevDam3), nullptr},
    {"MaxLevDam4", EXCEL_TYPE_INT, 0, offsetof(SkillsRecord, nMaxLevDam4), nullptr},
    {"MaxLevDam5", EXCEL_TYPE_INT, 0, offsetof(SkillsRecord, nMaxLevDam5), nullptr},
    {"DmgSymPerCalc", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillsRecord, nDmgSymPerCalc), ExcelLinkColumn(DataTablesCompileSkillFormula)},
    {"EType", EXCEL_TYPE_CODE_TO_BYTE, 0, offsetof(SkillsRecord, nEType), ExcelLinkIndex(&T.pElemTypesIndex)},
    {"EMin", EXCEL_TYPE_INT, 0, offsetof(SkillsRecord, nEMin), nullptr},
    {"EMax", EXCEL_TYPE_INT, 0, offsetof(SkillsRecord, nEMax), nullptr},
    {"EMinLev1", EXCEL_TYPE_INT, 0, offsetof(SkillsRecord, nEMinLev1), nullptr},
    {"EMinLev2", EXCEL_TYPE_INT, 0, offsetof(SkillsRecord, nEMinLev2), nullptr},
    {"EMinLev3", EXCEL_TYPE_INT, 0, offsetof(SkillsRecord, nEMinLev3), nullptr},
    {"EMinLev4", EXCEL_TYPE_INT, 0, offsetof(SkillsRecord, nEMinLev4), nullptr},
    {"EMinLev5", EXCEL_TYPE_INT, 0, offsetof(SkillsRecord, nEMinLev5), nullptr},
    {"EMaxLev1", EXCEL_TYPE_INT, 0, offsetof(SkillsRecord, nEMaxLev1), nullptr},
    {"EMaxLev2", EXCEL_TYPE_INT, 0, offsetof(SkillsRecord, nEMaxLev2), nullptr},
    {"EMaxLev3", EXCEL_TYPE_INT, 0, offsetof(SkillsRecord, nEMaxLev3), nullptr},
    {"EMaxLev4", EXCEL_TYPE_INT, 0, offsetof(SkillsRecord, nEMaxLev4), nullptr},
    {"EMaxLev5", EXCEL_TYPE_INT, 0, offsetof(SkillsRecord, nEMaxLev5), nullptr},
    {"EDmgSymPerCalc", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillsRecord, nEDmgSymPerCalc), ExcelLinkColumn(DataTablesCompileSkillFormula)},
    {"ELen", EXCEL_TYPE_INT, 0, offsetof(SkillsRecord, nELen), nullptr},
    {"ELevLen1", EXCEL_TYPE_INT, 0, offsetof(SkillsRecord, nELevLen1), nullptr},
    {"ELevLen2", EXCEL_TYPE_INT, 0, offsetof(SkillsRecord, nELevLen2), nullptr},
    {"ELevLen3", EXCEL_TYPE_INT, 0, offsetof(SkillsRecord, nELevLen3), nullptr},
    {"ELenSymPerCalc", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillsRecord, nELenSymPerCalc), ExcelLinkColumn(DataTablesCompileSkillFormula)},
    {"restrict", EXCEL_TYPE_BYTE, 0, offsetof(SkillsRecord, nRestrict), nullptr},
    {"state1", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(SkillsRecord, nState1), ExcelLinkIndex(&T.pStatesIndex)},
    {"state2", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(SkillsRecord, nState2), ExcelLinkIndex(&T.pStatesIndex)},
    {"state3", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(SkillsRecord, nState3), ExcelLinkIndex(&T.pStatesIndex)},
    {"aitype", EXCEL_TYPE_BYTE, 0, offsetof(SkillsRecord, nAitype), nullptr},
    {"aibonus", EXCEL_TYPE_SHORT, 0, offsetof(SkillsRecord, nAibonus), nullptr},
    {"cost mult", EXCEL_TYPE_INT, 0, offsetof(SkillsRecord, nCostMult), nullptr},
    {"cost add", EXCEL_TYPE_INT, 0, offsetof(SkillsRecord, nCostAdd), nullptr},
    {"end", EXCEL_TYPE_END, 0, 0, nullptr},
};

// The 17 text lines of a description share five parallel arrays. "descline1" to "descline6" use
// slots 0 to 5, "dsc2line1" to "dsc2line4" slots 6 to 9, and "dsc3line1" to "dsc3line7" slots 10
// to 16. The byte step depends on the field width: 1 for nLineKind, 2 for wTextA and wTextB, 4 for
// nCalcA and nCalcB. So "dsc3line2" is slot 11 and its parts lie at + 11, + 22 and + 44. A wrong
// step would quietly overwrite a neighbouring line.
const DataTableColumn kSkillDescColumns[] = {
    {"skilldesc", EXCEL_TYPE_NAME_KEY_WORD, 0, offsetof(SkillDescRecord, wSkillDesc), ExcelLinkIndex(&T.pSkillDescIndex)},
    {"skillpage", EXCEL_TYPE_BYTE, 0, offsetof(SkillDescRecord, nSkillPage), nullptr},
    {"skillrow", EXCEL_TYPE_BYTE, 0, offsetof(SkillDescRecord, nSkillRow), nullptr},
    {"skillcolumn", EXCEL_TYPE_BYTE, 0, offsetof(SkillDescRecord, nSkillColumn), nullptr},
    {"ListRow", EXCEL_TYPE_BYTE, 0, offsetof(SkillDescRecord, nListRow), nullptr},
    {"ListPool", EXCEL_TYPE_BYTE, 0, offsetof(SkillDescRecord, nListPool), nullptr},
    {"iconcel", EXCEL_TYPE_BYTE, 0, offsetof(SkillDescRecord, nIconCel), nullptr},
    {"str name", EXCEL_TYPE_STRING_KEY, 0, offsetof(SkillDescRecord, wStrName), ExcelLinkStringKey(DataTablesGetStringIndex)},
    {"str short", EXCEL_TYPE_STRING_KEY, 0, offsetof(SkillDescRecord, wStrShort), ExcelLinkStringKey(DataTablesGetStringIndex)},
    {"str long", EXCEL_TYPE_STRING_KEY, 0, offsetof(SkillDescRecord, wStrLong), ExcelLinkStringKey(DataTablesGetStringIndex)},
    {"str alt", EXCEL_TYPE_STRING_KEY, 0, offsetof(SkillDescRecord, wStrAlt), ExcelLinkStringKey(DataTablesGetStringIndex)},
    {"str mana", EXCEL_TYPE_STRING_KEY, 0, offsetof(SkillDescRecord, wStrMana), ExcelLinkStringKey(DataTablesGetStringIndex)},
    {"descdam", EXCEL_TYPE_SHORT, 0, offsetof(SkillDescRecord, nDescDam), nullptr},
    {"descatt", EXCEL_TYPE_SHORT, 0, offsetof(SkillDescRecord, nDescAtt), nullptr},
    {"ddam calc1", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillDescRecord, nDdamCalc), ExcelLinkColumn(DataTablesCompileSkillDescFormula)},
    {"ddam calc2", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillDescRecord, nDdamCalc) + 4, ExcelLinkColumn(DataTablesCompileSkillDescFormula)},
    {"p1dmelem", EXCEL_TYPE_CODE_TO_BYTE, 0, offsetof(SkillDescRecord, nDmElem) + 0, ExcelLinkIndex(&T.pElemTypesIndex)},
    {"p2dmelem", EXCEL_TYPE_CODE_TO_BYTE, 0, offsetof(SkillDescRecord, nDmElem) + 1, ExcelLinkIndex(&T.pElemTypesIndex)},
    {"p3dmelem", EXCEL_TYPE_CODE_TO_BYTE, 0, offsetof(SkillDescRecord, nDmElem) + 2, ExcelLinkIndex(&T.pElemTypesIndex)},
    {"p1dmmin", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillDescRecord, nDmMin) + 0, ExcelLinkColumn(DataTablesCompileSkillDescFormula)},
    {"p2dmmin", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillDescRecord, nDmMin) + 4, ExcelLinkColumn(DataTablesCompileSkillDescFormula)},
    {"p3dmmin", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillDescRecord, nDmMin) + 8, ExcelLinkColumn(DataTablesCompileSkillDescFormula)},
    {"p1dmmax", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillDescRecord, nDmMax) + 0, ExcelLinkColumn(DataTablesCompileSkillDescFormula)},
    {"p2dmmax", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillDescRecord, nDmMax) + 4, ExcelLinkColumn(DataTablesCompileSkillDescFormula)},
    {"p3dmmax", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillDescRecord, nDmMax) + 8, ExcelLinkColumn(DataTablesCompileSkillDescFormula)},
    {"descmissile1", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(SkillDescRecord, nDescMissile) + 0, ExcelLinkIndex(&T.pMissilesIndex)},
    {"descmissile2", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(SkillDescRecord, nDescMissile) + 2, ExcelLinkIndex(&T.pMissilesIndex)},
    {"descmissile3", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(SkillDescRecord, nDescMissile) + 4, ExcelLinkIndex(&T.pMissilesIndex)},
    {"descline1", EXCEL_TYPE_BYTE, 0, offsetof(SkillDescRecord, nLineKind) + 0, nullptr},
    {"desctexta1", EXCEL_TYPE_STRING_KEY, 0, offsetof(SkillDescRecord, wTextA) + 0, ExcelLinkStringKey(DataTablesGetStringIndex)},
    {"desctextb1", EXCEL_TYPE_STRING_KEY, 0, offsetof(SkillDescRecord, wTextB) + 0, ExcelLinkStringKey(DataTablesGetStringIndex)},
    {"desccalca1", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillDescRecord, nCalcA) + 0, ExcelLinkColumn(DataTablesCompileSkillDescFormula)},
    {"desccalcb1", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillDescRecord, nCalcB) + 0, ExcelLinkColumn(DataTablesCompileSkillDescFormula)},
    {"descline2", EXCEL_TYPE_BYTE, 0, offsetof(SkillDescRecord, nLineKind) + 1, nullptr},
    {"desctexta2", EXCEL_TYPE_STRING_KEY, 0, offsetof(SkillDescRecord, wTextA) + 2, ExcelLinkStringKey(DataTablesGetStringIndex)},
    {"desctextb2", EXCEL_TYPE_STRING_KEY, 0, offsetof(SkillDescRecord, wTextB) + 2, ExcelLinkStringKey(DataTablesGetStringIndex)},
    {"desccalca2", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillDescRecord, nCalcA) + 4, ExcelLinkColumn(DataTablesCompileSkillDescFormula)},
    {"desccalcb2", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillDescRecord, nCalcB) + 4, ExcelLinkColumn(DataTablesCompileSkillDescFormula)},
    {"descline3", EXCEL_TYPE_BYTE, 0, offsetof(SkillDescRecord, nLineKind) + 2, nullptr},
    {"desctexta3", EXCEL_TYPE_STRING_KEY, 0, offsetof(SkillDescRecord, wTextA) + 4, ExcelLinkStringKey(DataTablesGetStringIndex)},
    {"desctextb3", EXCEL_TYPE_STRING_KEY, 0, offsetof(SkillDescRecord, wTextB) + 4, ExcelLinkStringKey(DataTablesGetStringIndex)},
    {"desccalca3", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillDescRecord, nCalcA) + 8, ExcelLinkColumn(DataTablesCompileSkillDescFormula)},
    {"desccalcb3", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillDescRecord, nCalcB) + 8, ExcelLinkColumn(DataTablesCompileSkillDescFormula)},
    {"descline4", EXCEL_TYPE_BYTE, 0, offsetof(SkillDescRecord, nLineKind) + 3, nullptr},
    {"desctexta4", EXCEL_TYPE_STRING_KEY, 0, offsetof(SkillDescRecord, wTextA) + 6, ExcelLinkStringKey(DataTablesGetStringIndex)},
    {"desctextb4", EXCEL_TYPE_STRING_KEY, 0, offsetof(SkillDescRecord, wTextB) + 6, ExcelLinkStringKey(DataTablesGetStringIndex)},
    {"desccalca4", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillDescRecord, nCalcA) + 12, ExcelLinkColumn(DataTablesCompileSkillDescFormula)},
    {"desccalcb4", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillDescRecord, nCalcB) + 12, ExcelLinkColumn(DataTablesCompileSkillDescFormula)},
    {"descline5", EXCEL_TYPE_BYTE, 0, offsetof(SkillDescRecord, nLineKind) + 4, nullptr},
    {"desctexta5", EXCEL_TYPE_STRING_KEY, 0, offsetof(SkillDescRecord, wTextA) + 8, ExcelLinkStringKey(DataTablesGetStringIndex)},
    {"desctextb5", EXCEL_TYPE_STRING_KEY, 0, offsetof(SkillDescRecord, wTextB) + 8, ExcelLinkStringKey(DataTablesGetStringIndex)},
    {"desccalca5", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillDescRecord, nCalcA) + 16, ExcelLinkColumn(DataTablesCompileSkillDescFormula)},
    {"desccalcb5", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillDescRecord, nCalcB) + 16, ExcelLinkColumn(DataTablesCompileSkillDescFormula)},
    {"descline6", EXCEL_TYPE_BYTE, 0, offsetof(SkillDescRecord, nLineKind) + 5, nullptr},
    {"desctexta6", EXCEL_TYPE_STRING_KEY, 0, offsetof(SkillDescRecord, wTextA) + 10, ExcelLinkStringKey(DataTablesGetStringIndex)},
    {"desctextb6", EXCEL_TYPE_STRING_KEY, 0, offsetof(SkillDescRecord, wTextB) + 10, ExcelLinkStringKey(DataTablesGetStringIndex)},
    {"desccalca6", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillDescRecord, nCalcA) + 20, ExcelLinkColumn(DataTablesCompileSkillDescFormula)},
    {"desccalcb6", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillDescRecord, nCalcB) + 20, ExcelLinkColumn(DataTablesCompileSkillDescFormula)},
    {"dsc2line1", EXCEL_TYPE_BYTE, 0, offsetof(SkillDescRecord, nLineKind) + 6, nullptr},
    {"dsc2texta1", EXCEL_TYPE_STRING_KEY, 0, offsetof(SkillDescRecord, wTextA) + 12, ExcelLinkStringKey(DataTablesGetStringIndex)},
    {"dsc2textb1", EXCEL_TYPE_STRING_KEY, 0, offsetof(SkillDescRecord, wTextB) + 12, ExcelLinkStringKey(DataTablesGetStringIndex)},
    {"dsc2calca1", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillDescRecord, nCalcA) + 24, ExcelLinkColumn(DataTablesCompileSkillDescFormula)},
    {"dsc2calcb1", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillDescRecord, nCalcB) + 24, ExcelLinkColumn(DataTablesCompileSkillDescFormula)},
    {"dsc2line2", EXCEL_TYPE_BYTE, 0, offsetof(SkillDescRecord, nLineKind) + 7, nullptr},
    {"dsc2texta2", EXCEL_TYPE_STRING_KEY, 0, offsetof(SkillDescRecord, wTextA) + 14, ExcelLinkStringKey(DataTablesGetStringIndex)},
    {"dsc2textb2", EXCEL_TYPE_STRING_KEY, 0, offsetof(SkillDescRecord, wTextB) + 14, ExcelLinkStringKey(DataTablesGetStringIndex)},
    {"dsc2calca2", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillDescRecord, nCalcA) + 28, ExcelLinkColumn(DataTablesCompileSkillDescFormula)},
    {"dsc2calcb2", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillDescRecord, nCalcB) + 28, ExcelLinkColumn(DataTablesCompileSkillDescFormula)},
    {"dsc2line3", EXCEL_TYPE_BYTE, 0, offsetof(SkillDescRecord, nLineKind) + 8, nullptr},
    {"dsc2texta3", EXCEL_TYPE_STRING_KEY, 0, offsetof(SkillDescRecord, wTextA) + 16, ExcelLinkStringKey(DataTablesGetStringIndex)},
    {"dsc2textb3", EXCEL_TYPE_STRING_KEY, 0, offsetof(SkillDescRecord, wTextB) + 16, ExcelLinkStringKey(DataTablesGetStringIndex)},
    {"dsc2calca3", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillDescRecord, nCalcA) + 32, ExcelLinkColumn(DataTablesCompileSkillDescFormula)},
    {"dsc2calcb3", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillDescRecord, nCalcB) + 32, ExcelLinkColumn(DataTablesCompileSkillDescFormula)},
    {"dsc2line4", EXCEL_TYPE_BYTE, 0, offsetof(SkillDescRecord, nLineKind) + 9, nullptr},
    {"dsc2texta4", EXCEL_TYPE_STRING_KEY, 0, offsetof(SkillDescRecord, wTextA) + 18, ExcelLinkStringKey(DataTablesGetStringIndex)},
    {"dsc2textb4", EXCEL_TYPE_STRING_KEY, 0, offsetof(SkillDescRecord, wTextB) + 18, ExcelLinkStringKey(DataTablesGetStringIndex)},
    {"dsc2calca4", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillDescRecord, nCalcA) + 36, ExcelLinkColumn(DataTablesCompileSkillDescFormula)},
    {"dsc2calcb4", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillDescRecord, nCalcB) + 36, ExcelLinkColumn(DataTablesCompileSkillDescFormula)},
    {"dsc3line1", EXCEL_TYPE_BYTE, 0, offsetof(SkillDescRecord, nLineKind) + 10, nullptr},
    {"dsc3texta1", EXCEL_TYPE_STRING_KEY, 0, offsetof(SkillDescRecord, wTextA) + 20, ExcelLinkStringKey(DataTablesGetStringIndex)},
    {"dsc3textb1", EXCEL_TYPE_STRING_KEY, 0, offsetof(SkillDescRecord, wTextB) + 20, ExcelLinkStringKey(DataTablesGetStringIndex)},
    {"dsc3calca1", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillDescRecord, nCalcA) + 40, ExcelLinkColumn(DataTablesCompileSkillDescFormula)},
    {"dsc3calcb1", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillDescRecord, nCalcB) + 40, ExcelLinkColumn(DataTablesCompileSkillDescFormula)},
    {"dsc3line2", EXCEL_TYPE_BYTE, 0, offsetof(SkillDescRecord, nLineKind) + 11, nullptr},
    {"dsc3texta2", EXCEL_TYPE_STRING_KEY, 0, offsetof(SkillDescRecord, wTextA) + 22, ExcelLinkStringKey(DataTablesGetStringIndex)},
    {"dsc3textb2", EXCEL_TYPE_STRING_KEY, 0, offsetof(SkillDescRecord, wTextB) + 22, ExcelLinkStringKey(DataTablesGetStringIndex)},
    {"dsc3calca2", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillDescRecord, nCalcA) + 44, ExcelLinkColumn(DataTablesCompileSkillDescFormula)},
    {"dsc3calcb2", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillDescRecord, nCalcB) + 44, ExcelLinkColumn(DataTablesCompileSkillDescFormula)},
    {"dsc3line3", EXCEL_TYPE_BYTE, 0, offsetof(SkillDescRecord, nLineKind) + 12, nullptr},
    {"dsc3texta3", EXCEL_TYPE_STRING_KEY, 0, offsetof(SkillDescRecord, wTextA) + 24, ExcelLinkStringKey(DataTablesGetStringIndex)},
    {"dsc3textb3", EXCEL_TYPE_STRING_KEY, 0, offsetof(SkillDescRecord, wTextB) + 24, ExcelLinkStringKey(DataTablesGetStringIndex)},
    {"dsc3calca3", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillDescRecord, nCalcA) + 48, ExcelLinkColumn(DataTablesCompileSkillDescFormula)},
    {"dsc3calcb3", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillDescRecord, nCalcB) + 48, ExcelLinkColumn(DataTablesCompileSkillDescFormula)},
    {"dsc3line4", EXCEL_TYPE_BYTE, 0, offsetof(SkillDescRecord, nLineKind) + 13, nullptr},
    {"dsc3texta4", EXCEL_TYPE_STRING_KEY, 0, offsetof(SkillDescRecord, wTextA) + 26, ExcelLinkStringKey(DataTablesGetStringIndex)},
    {"dsc3textb4", EXCEL_TYPE_STRING_KEY, 0, offsetof(SkillDescRecord, wTextB) + 26, ExcelLinkStringKey(DataTablesGetStringIndex)},
    {"dsc3calca4", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillDescRecord, nCalcA) + 52, ExcelLinkColumn(DataTablesCompileSkillDescFormula)},
    {"dsc3calcb4", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillDescRecord, nCalcB) + 52, ExcelLinkColumn(DataTablesCompileSkillDescFormula)},
    {"dsc3line5", EXCEL_TYPE_BYTE, 0, offsetof(SkillDescRecord, nLineKind) + 14, nullptr},
    {"dsc3texta5", EXCEL_TYPE_STRING_KEY, 0, offsetof(SkillDescRecord, wTextA) + 28, ExcelLinkStringKey(DataTablesGetStringIndex)},
    {"dsc3textb5", EXCEL_TYPE_STRING_KEY, 0, offsetof(SkillDescRecord, wTextB) + 28, ExcelLinkStringKey(DataTablesGetStringIndex)},
    {"dsc3calca5", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillDescRecord, nCalcA) + 56, ExcelLinkColumn(DataTablesCompileSkillDescFormula)},
    {"dsc3calcb5", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillDescRecord, nCalcB) + 56, ExcelLinkColumn(DataTablesCompileSkillDescFormula)},
    {"dsc3line6", EXCEL_TYPE_BYTE, 0, offsetof(SkillDescRecord, nLineKind) + 15, nullptr},
    {"dsc3texta6", EXCEL_TYPE_STRING_KEY, 0, offsetof(SkillDescRecord, wTextA) + 30, ExcelLinkStringKey(DataTablesGetStringIndex)},
    {"dsc3textb6", EXCEL_TYPE_STRING_KEY, 0, offsetof(SkillDescRecord, wTextB) + 30, ExcelLinkStringKey(DataTablesGetStringIndex)},
    {"dsc3calca6", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillDescRecord, nCalcA) + 60, ExcelLinkColumn(DataTablesCompileSkillDescFormula)},
    {"dsc3calcb6", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillDescRecord, nCalcB) + 60, ExcelLinkColumn(DataTablesCompileSkillDescFormula)},
    {"dsc3line7", EXCEL_TYPE_BYTE, 0, offsetof(SkillDescRecord, nLineKind) + 16, nullptr},
    {"dsc3texta7", EXCEL_TYPE_STRING_KEY, 0, offsetof(SkillDescRecord, wTextA) + 32, ExcelLinkStringKey(DataTablesGetStringIndex)},
    {"dsc3textb7", EXCEL_TYPE_STRING_KEY, 0, offsetof(SkillDescRecord, wTextB) + 32, ExcelLinkStringKey(DataTablesGetStringIndex)},
    {"dsc3calca7", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillDescRecord, nCalcA) + 64, ExcelLinkColumn(DataTablesCompileSkillDescFormula)},
    {"dsc3calcb7", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SkillDescRecord, nCalcB) + 64, ExcelLinkColumn(DataTablesCompileSkillDescFormula)},
    {"end", EXCEL_TYPE_END, 0, 0, nullptr},
};

// These numbers equal the positions of the names in DataTablesSkillFormulaFunction, which returns
// a position and not an enumerator. Changing the order in one place without the other would, for
// example, treat the arguments of "miss" as skill names.
enum : i32 { kFuncMin, kFuncMax, kFuncRand, kFuncSkill, kFuncMiss, kFuncStat, kFuncSkLvl };

// Reads just one key column of a table, to get its names into an index before the full table can
// be loaded. The index comes back through the pointer and the rows as the result, and the caller
// owns both; here FreeTemporaries releases them. The index is passed by address because the column
// link needs the address of the pointer.
u16* LoadNameList(HKARCHIVE archive, const char* table, const char* column, ExcelIndex** index) {
  *index = ExcelIndexCreate(__FILE__, __LINE__);
  // A record in this cut-down table is nothing but the 2-byte key at offset 0, which is why the
  // load below passes a record size of 2. The list is local, as the loader needs it only for the
  // length of the call.
  const DataTableColumn columns[] = {
      {column, EXCEL_TYPE_NAME_KEY_WORD, 0, 0, ExcelLinkIndex(index)},
      {"end", EXCEL_TYPE_END, 0, 0, nullptr},
  };
  // No row count is asked for: the rows are only kept to be freed, and the lookups go through the
  // index.
  return static_cast<u16*>(DataTablesLoadTable(archive, table, columns, nullptr, 2));
}

// Runs at the end of each load, when the columns that need these names have been read, and again
// from DataTablesFreeSkills. All pointers are set to null afterwards, so the second run has
// nothing left to release. When no text is compiled they were never set and are null the whole
// time.
void FreeTemporaries() {
  ExcelIndexFree(sRangeIndex);
  ExcelIndexFree(sMonStatsNames);
  ExcelIndexFree(sSkillDescNames);
  sRangeIndex = sMonStatsNames = sSkillDescNames = nullptr;
  DataTablesFreeRecords(sMonStatsNameRows);
  DataTablesFreeRecords(sSkillDescNameRows);
  sMonStatsNameRows = sSkillDescNameRows = nullptr;
}

// Looks the name up as a short code in the skillcalc index, after DataTablesMakeCode has packed it
// into a number. This is the last resort for any name that is not a table row in its place.
// Without an index the answer is -1, the same value that DataTablesSkillFormulaFunction uses for
// an unknown name.
i32 SkillCalcSymbol(const char* name) {
  return T.pSkillCalcIndex ? ExcelIndexGetIndexFromCode(T.pSkillCalcIndex, DataTablesMakeCode(name), 0) : -1;
}

// Drops the lists made by DataTablesBuildSkills. The build calls it first, so it can run again on
// the same tables without leaking the earlier lists, and the pointers are checked because on a
// first build there are none. The pet type lists are not touched here: they live inside the pet
// type records and are cleared by the build.
void FreeDerived() {
  if (T.pClassSkillCount) MEM_FREE(T.pClassSkillCount);
  if (T.pClassSkillList) MEM_FREE(T.pClassSkillList);
  if (T.pPassiveSkills) MEM_FREE(T.pPassiveSkills);
  T.pClassSkillCount = nullptr;
  T.pClassSkillList = nullptr;
  T.pPassiveSkills = nullptr;
  // The size is the row width of the class list, so it has to go to 0 together with the list.
  T.nClassSkillListSize = 0;
  // More than tidying up: the build appends passive skills at this count, so a value left over
  // from an earlier build would make it write past the end of the newly sized list.
  T.nNumPassiveSkills = 0;
}

}  // namespace

// Gives the number of a formula function, or -1 when the name is not one. The number is the
// position in the list and has the same meaning as the kFunc values: "skill" is at position 3,
// which is kFuncSkill. The formula compiler receives this function as a callback and passes the
// number on to the other two callbacks.
i32 DataTablesSkillFormulaFunction(const char* name) {
  static const char* const kNames[] = {"min", "max", "rand", "skill", "miss", "stat", "sklvl"};
  // The 7 is the length of the list and has to grow with it. Case is ignored, so "SkLvl" matches
  // "sklvl", and whole names are compared as long as they are shorter than 32 characters: "skill"
  // does not match "sklvl" or "skills".
  for (i32 i = 0; i < 7; ++i)
    if (strncasecmp(name, kNames[i], 32) == 0) return i;
  // Position 0 is a real function, "min", so a miss has to be negative. Callers must test for less
  // than zero and not for zero.
  return -1;
}

// Only "sklvl" takes three arguments. Any other number gives 2 without a check, so this should be
// asked only for a value that DataTablesSkillFormulaFunction accepted.
i32 DataTablesSkillFormulaArgCount(i32 function) { return function == kFuncSkLvl ? 3 : 2; }

// Turns a name in a formula into a number, depending on where it stands. When op is 1 inside
// "skill", "sklvl", "miss" or "stat", the name is first tried as a row of the matching table, and
// only then as a code or keyword. Everywhere else it is a skillcalc code. *constant is set to 1
// only when a table row was found and is left alone otherwise, so the caller has to give it a
// value beforehand.
i32 DataTablesSkillFormulaSymbol(const char* name, i32* constant, i32 op, i32 function) {
  // Both functions take a skill name in this position, so they share one branch. With op at any
  // other value, even these functions skip the name lookup and go straight to the skillcalc codes
  // at the end.
  if (op == 1 && (function == kFuncSkill || function == kFuncSkLvl)) {
    // A missing index counts as name not found, so the search goes on with the codes and does not
    // fail here.
    i32 skill = T.pSkillsIndex ? ExcelIndexGetIndexFromStr(T.pSkillsIndex, name, 0) : -1;
    // Row 0 is a valid skill, hence the test for zero or more. The table name is tried before the
    // code, so a skill whose name looks like a code wins over that code.
    if (skill >= 0) {
      *constant = 1;
      // The value is a skills row number. Together with the constant mark set above, this lets the
      // caller tell it from a code number, since the two ranges overlap: 5 may be skill row 5 or
      // calc code 5.
      return skill;
    }
    // Reached when the name is not a skill, such as the code that picks which value of the skill
    // is wanted. *constant stays as it was.
    return SkillCalcSymbol(name);
  }
  // Same pattern as for skills, but against the missiles table and its own list of codes.
  if (op == 1 && function == kFuncMiss) {
    i32 missile = T.pMissilesIndex ? ExcelIndexGetIndexFromStr(T.pMissilesIndex, name, 0) : -1;
    if (missile >= 0) {
      *constant = 1;
      // A missiles row number, marked as a constant in the same way as a skill row.
      return missile;
    }
    // Inside "miss" the codes come from the misscalc index and not from skillcalc. The same
    // letters can therefore mean a different number here than in the rest of the formula, and the
    // result must be read together with the function it stood in.
    return T.pMissCalcIndex ? ExcelIndexGetIndexFromCode(T.pMissCalcIndex, DataTablesMakeCode(name), 0) : -1;
  }
  // Stats have no code table. A name that is not a stat is compared with two fixed keywords, so
  // this branch never reaches the skillcalc lookup below.
  if (op == 1 && function == kFuncStat) {
    i32 stat = T.pItemStatCostIndex ? ExcelIndexGetIndexFromStr(T.pItemStatCostIndex, name, 0) : -1;
    if (stat >= 0) {
      *constant = 1;
      // The row number in the item stat cost table, marked as a constant. A stat that happened to
      // be called "base" or "mod" would be taken here, before the keywords are tried.
      return stat;
    }
    // The keywords give 1 and 2, without the constant mark. Case is ignored, as it is for function
    // names.
    if (strncasecmp(name, "base", 32) == 0) return 1;
    if (strncasecmp(name, "mod", 32) == 0) return 2;
    // An unknown name yields 0 in this branch, whereas the skill and missile branches yield -1
    // when their index is absent. A caller cannot detect a misspelled stat by looking for a
    // negative number.
    return 0;
  }
  // The general case: op is not 1, or the name stands in "min", "max", "rand" or outside a
  // function. Nothing is marked as constant here.
  return SkillCalcSymbol(name);
}

// The callback for formula columns of the skills table. It compiles the cell, appends the code to
// T.pbSkillsCode, which grows as needed through its size and capacity, and leaves the place of the
// code in the record at the given offset. Compiling changes shared state, so cells have to be
// compiled one after another. The unnamed parameters are there to fit the signature that
// ExcelLinkColumn expects.
i32 DataTablesCompileSkillFormula(const char* text, void* record, u32 offset, u32, i32, i32) {
  // There is no field to write to without a record, so no code is added to the buffer either.
  if (!record) return 0;
  return DataTablesCompileFormulaCell(text, static_cast<u8*>(record) + offset, &T.pbSkillsCode, &T.nSkillsCodeSize,
                                      &T.nSkillsCodeCapacity, DataTablesSkillFormulaFunction,
                                      DataTablesSkillFormulaArgCount, DataTablesSkillFormulaSymbol);
}

// Does the same for skilldesc with the same three language callbacks, so both tables accept
// exactly the same formulas. The buffer is a different one: an offset stored in a description
// record has a meaning only in T.pbSkillDescCode, and must be read with DataTablesGetSkillDescCode
// and never with DataTablesGetSkillCode.
i32 DataTablesCompileSkillDescFormula(const char* text, void* record, u32 offset, u32, i32, i32) {
  if (!record) return 0;
  return DataTablesCompileFormulaCell(text, static_cast<u8*>(record) + offset, &T.pbSkillDescCode,
                                      &T.nSkillDescCodeSize, &T.nSkillDescCodeCapacity,
                                      DataTablesSkillFormulaFunction, DataTablesSkillFormulaArgCount,
                                      DataTablesSkillFormulaSymbol);
}

// Checks the loaded rows and then makes all derived lists from scratch. It needs the skills,
// skilldesc and pet type rows and both code sizes to be in place. On failure it returns false with
// the table name and reason; badRow is for the offset checks to fill, and stays -1 when a whole
// table is at fault. The old lists are gone by then, so after a failure there are no class or
// passive lists at all.
bool DataTablesBuildSkills(const char** table, char* why, u32 whySize, i32* badRow) {
  *badRow = -1;
  *table = "skills";
  // Comes before every check, so no list from earlier rows can outlive a failed build. It also
  // resets the passive count, which is used below as the append position.
  FreeDerived();
  // The count must stay below MAX_SKILLS; reaching it is already too many. Both tables share the
  // limit, and a skills table that is too long is reported ahead of a skilldesc table.
  if (T.nNumSkills >= MAX_SKILLS || T.nNumSkillDesc >= MAX_SKILLS) {
    *table = T.nNumSkills >= MAX_SKILLS ? "skills" : "skilldesc";
    // The condition is repeated so that the number in the message belongs to the table named on
    // the line above.
    std::snprintf(why, whySize, "it holds %d rows, fewer than %d are allowed",
                  T.nNumSkills >= MAX_SKILLS ? T.nNumSkills : T.nNumSkillDesc, MAX_SKILLS);
    // badRow keeps its -1 here, since no single row is to blame.
    return false;
  }
  // Tests each formula field listed in kSkillFormulaOffsets, in each row, against the size of the
  // skills code. The table name was preset to "skills", which is why a failure here can return
  // without setting it.
  if (!DataTablesCheckFormulaOffsets(T.ptSkills, T.nNumSkills, sizeof(SkillsRecord), kSkillFormulaOffsets,
                                     NUM_SKILL_FORMULAS, T.nSkillsCodeSize, why, whySize, badRow))
    return false;
  // The second check uses the description records with the description code size. Mixing up the
  // two sizes would accept offsets that point past the end of the shorter buffer.
  if (!DataTablesCheckFormulaOffsets(T.ptSkillDesc, T.nNumSkillDesc, sizeof(SkillDescRecord),
                                     kSkillDescFormulaOffsets, NUM_SKILLDESC_FORMULAS, T.nSkillDescCodeSize, why,
                                     whySize, badRow)) {
    *table = "skilldesc";
    // Nothing has been allocated at this point, so leaving early needs no clean-up.
    return false;
  }
  // Class lists and the passive list: count, then fill in table order.
  T.pClassSkillCount = static_cast<i32*>(MEM_ALLOC(NUM_PLAYER_CLASSES * sizeof(i32)));
  // The counts serve twice: first to find out how long the lists must be, then, after being zeroed
  // once more, as the write positions while filling.
  std::memset(T.pClassSkillCount, 0, NUM_PLAYER_CLASSES * sizeof(i32));
  i32 passives = 0;
  for (i32 s = 0; s < T.nNumSkills; ++s) {
    // Read as signed, so a stored byte of 255 becomes -1 and means that the skill has no class.
    i8 c = static_cast<i8>(T.ptSkills[s].nCharclass);
    // Both bounds are needed: the lower one leaves out skills without a class, the upper one keeps
    // a number past the last class from writing behind the count array.
    if (c >= 0 && c < NUM_PLAYER_CLASSES) ++T.pClassSkillCount[c];
    // A skill belongs to the passive list when it has a passive state, that is a state row of 0 or
    // more. The "passive" flag bit is not looked at. The fill loop below repeats this exact test,
    // and the two must stay the same or the list would be too short.
    if (T.ptSkills[s].nPassivestate >= 0) ++passives;
  }
  i32 size = 0;
  // Every class gets a row of equal width, wide enough for the class with the most skills. With
  // counts of 30, 28 and 10 the width is 30, and the shorter rows keep unused places at the end.
  for (i32 c = 0; c < NUM_PLAYER_CLASSES; ++c) size = T.pClassSkillCount[c] > size ? T.pClassSkillCount[c] : size;
  T.nClassSkillListSize = size;
  // Two bytes for each entry, as the list holds u16 row numbers. The product is formed in size_t
  // so that it is not limited to the range of i32.
  std::size_t listBytes = static_cast<std::size_t>(NUM_PLAYER_CLASSES) * size * 2;
  // With no class skills at all the size is 0, and 2 bytes are requested in its place. The pointer
  // is then still backed by a block of its own, and FreeDerived can treat it like any other.
  T.pClassSkillList = static_cast<u16*>(MEM_ALLOC(static_cast<u32>(listBytes ? listBytes : 2)));
  // Unused places hold 0, which is also the number of the first skill. A reader must therefore
  // stop at T.pClassSkillCount for the class and must not look for an end mark.
  std::memset(T.pClassSkillList, 0, listBytes ? listBytes : 2);
  // Sized from the count of the first pass, again with at least 2 bytes. T.nNumPassiveSkills is
  // still 0 here and only grows as entries are written.
  T.pPassiveSkills = static_cast<u16*>(MEM_ALLOC(static_cast<u32>(passives ? passives * 2 : 2)));
  std::memset(T.pPassiveSkills, 0, passives ? passives * 2 : 2);
  // Without this second clearing, the fill loop would begin behind the counted entries and run out
  // of each class's row. When the loop ends, the counts are back at their full values.
  std::memset(T.pClassSkillCount, 0, NUM_PLAYER_CLASSES * sizeof(i32));
  for (i32 s = 0; s < T.nNumSkills; ++s) {
    i8 c = static_cast<i8>(T.ptSkills[s].nCharclass);
    // The list is a flat two-dimensional array: the entry for skill k of class c is at c * size +
    // k. With a width of 30, the fifth skill of class 2 goes to 2 * 30 + 4 = 64. The count is read
    // for the position and then raised, so skills of a class stay in table order.
    if (c >= 0 && c < NUM_PLAYER_CLASSES) T.pClassSkillList[c * size + T.pClassSkillCount[c]++] = static_cast<u16>(s);
    // The same test as in the counting pass, so the number of writes equals the number of places
    // allocated.
    if (T.ptSkills[s].nPassivestate >= 0) T.pPassiveSkills[T.nNumPassiveSkills++] = static_cast<u16>(s);
  }
  // The summons of each pet type: up to MAX_PET_SKILLS in table order.
  for (i32 p = 0; p < T.nNumPetType; ++p) {
    // Cleared for all pet types, including those no skill refers to, because the records may hold
    // numbers from an earlier build. The pet type table has to be loaded before the skills are
    // built, or there is nothing to attach the summons to.
    T.ptPetType[p].nNumPetSkills = 0;
    std::memset(T.ptPetType[p].awPetSkills, 0, sizeof(T.ptPetType[p].awPetSkills));
  }
  for (i32 s = 0; s < T.nNumSkills; ++s) {
    // Signed for the same reason as the class: a byte of 255 reads as -1, no pet type.
    i8 p = static_cast<i8>(T.ptSkills[s].nPettype);
    // Skips skills that summon nothing and numbers that lie outside the loaded pet types. If no
    // pet types are loaded the count is 0 and every skill is skipped here.
    if (p < 0 || p >= T.nNumPetType) continue;
    PetTypeRecord& pet = T.ptPetType[p];
    // Skills beyond MAX_PET_SKILLS for one pet type are dropped without a message, and the earlier
    // rows of the table win. The test comes before the write, so the array cannot overrun and the
    // count never passes the limit.
    if (pet.nNumPetSkills < MAX_PET_SKILLS) pet.awPetSkills[pet.nNumPetSkills++] = static_cast<u16>(s);
  }
  return true;
}

// Order is essential here: temporary names, skills, skilldesc, the code buffers, and then the
// build. Each step uses something the step before it left in the shared record. A build failure is
// fatal and is reported with the table, row and reason.
void DataTablesLoadSkills(HKARCHIVE archive) {
  // Names are only turned into numbers when the tables are compiled from text. Otherwise the three
  // temporary indexes stay null.
  if (sgfCompileTxt) {
    sRangeIndex = ExcelIndexCreate(__FILE__, __LINE__);
    // The "range" codes have no table of their own, so they are listed here. Keep their order:
    // this list is the only thing that ties a code to the number stored in nRange, and tables
    // compiled earlier already contain those numbers.
    for (const char* code : {"none", "h2h", "rng", "both", "loc"}) ExcelIndexAddCode(sRangeIndex, DataTablesMakeCode(code));
    // Must be finished before the skills table is read, because its "summon" and "skilldesc"
    // columns look into these two lists.
    sMonStatsNameRows = LoadNameList(archive, "monstats", "Id", &sMonStatsNames);
    sSkillDescNameRows = LoadNameList(archive, "skilldesc", "skilldesc", &sSkillDescNames);
  }
  // Created before the load, since the "skill" column fills it and the columns and formulas that
  // name other skills search it. The description formulas compiled further down depend on it as
  // well.
  T.pSkillsIndex = ExcelIndexCreate(__FILE__, __LINE__);
  // One local count serves both tables in turn, so it has to be copied into the shared record
  // before the second load overwrites it.
  i32 rows = 0;
  T.ptSkills =
      static_cast<SkillsRecord*>(DataTablesLoadTable(archive, "skills", kSkillColumns, &rows, sizeof(SkillsRecord)));
  T.nNumSkills = rows;
  // The key is the 2-byte name at the start of the record, given as offset 0 and width 2.
  DataTablesLogKeyRepeat("skills", "skill", T.ptSkills, rows, sizeof(SkillsRecord), 0, 2);
  T.nNumPassiveSkills = 0;
  // This is the lasting index, separate from sSkillDescNames, which holds the same names only for
  // the time the skills table is being read.
  T.pSkillDescIndex = ExcelIndexCreate(__FILE__, __LINE__);
  T.ptSkillDesc = static_cast<SkillDescRecord*>(
      DataTablesLoadTable(archive, "skilldesc", kSkillDescColumns, &rows, sizeof(SkillDescRecord)));
  T.nNumSkillDesc = rows;
  DataTablesLogKeyRepeat("skilldesc", "skilldesc", T.ptSkillDesc, rows, sizeof(SkillDescRecord), 0, 2);
  // Both tables are read at this point, so no column needs the temporary names any more. Doing it
  // earlier than the skills load would leave the "range", "summon" and "skilldesc" columns without
  // an index.
  FreeTemporaries();
  // Has to come after both tables, as compiling their formula cells is what grows these buffers,
  // and before the build, which compares every formula offset with the final sizes. Each table has
  // its own buffer with its own size and capacity.
  DataTablesLoadCodeBin(archive, "skillscode", &T.pbSkillsCode, &T.nSkillsCodeSize, &T.nSkillsCodeCapacity);
  DataTablesLoadCodeBin(archive, "skilldesccode", &T.pbSkillDescCode, &T.nSkillDescCodeSize,
                        &T.nSkillDescCodeCapacity);
  const char* table = "skills";
  // Larger than the message of a row count failure needs, since the offset checks write their own
  // reasons into it too.
  char why[160];
  i32 bad = -1;
  // The row stays -1 unless one of the offset checks set it, so the report can point at one record
  // or at the table as a whole.
  if (!DataTablesBuildSkills(&table, why, sizeof(why), &bad)) DataTablesFatal(table, bad, why, __LINE__);
}

// Undoes the load in full: temporaries, derived lists, code buffers, records and indexes. Every
// pointer is set to null and every count to 0, so the function can be called twice and a new load
// starts from nothing. Pointers returned by the getters below are invalid from here on.
void DataTablesFreeSkills() {
  FreeTemporaries();
  FreeDerived();
  // Goes through the addresses of the two buffer pointers, so that the shared fields themselves
  // are set to null and not just a local copy.
  for (u8** code : {&T.pbSkillsCode, &T.pbSkillDescCode}) {
    if (*code) MEM_FREE(*code);
    *code = nullptr;
  }
  // Capacity must go to 0 with the size. The formula compiler gets both along with the buffer
  // pointer, and an old capacity next to a null buffer would describe room that no longer exists.
  T.nSkillsCodeSize = T.nSkillsCodeCapacity = 0;
  T.nSkillDescCodeSize = T.nSkillDescCodeCapacity = 0;
  DataTablesFreeRecords(T.ptSkills);
  T.ptSkills = nullptr;
  ExcelIndexFree(T.pSkillsIndex);
  T.pSkillsIndex = nullptr;
  // The getters test the count as well as the pointer, so both have to be reset.
  T.nNumSkills = 0;
  DataTablesFreeRecords(T.ptSkillDesc);
  T.ptSkillDesc = nullptr;
  ExcelIndexFree(T.pSkillDescIndex);
  T.pSkillDescIndex = nullptr;
  T.nNumSkillDesc = 0;
}

// The usual way to a skill by number. It returns the live record, not a copy, and null when
// nothing is loaded or the number is outside the table, so -1 for no skill can be passed in
// without a check first.
SkillsRecord* DataTablesGetSkillsRecord(i32 skill) {
  if (!T.ptSkills || skill < 0 || skill >= T.nNumSkills) return nullptr;
  return &T.ptSkills[skill];
}

// Goes from a skill to its description in two steps, the second through the row number stored in
// nSkilldesc. The parameter is a skill number and not a description row.
SkillDescRecord* SkillsGetSkillDescRecord(i32 skill) {
  const SkillsRecord* s = DataTablesGetSkillsRecord(skill);
  // The stored row is checked as well, not just the skill: a skill without a description has a
  // negative number here, and null is a normal answer that callers have to expect.
  if (!s || !T.ptSkillDesc || s->nSkilldesc < 0 || s->nSkilldesc >= T.nNumSkillDesc) return nullptr;
  return &T.ptSkillDesc[s->nSkilldesc];
}

// Gives the compiled code at an offset taken from one of the formula fields of a skills record.
// The length is what remains of the whole buffer, not the length of this one formula, so it is a
// limit for reading and the formula's own end has to be found in the code. With 500 bytes of code,
// offset 480 gives a length of 20.
const u8* DataTablesGetSkillCode(i32 offset, i32* length) {
  *length = 0;
  // An offset equal to the size is refused, because no byte is left to read there. The length was
  // set to 0 beforehand, so a caller that looks only at the length also sees that there is no
  // code. The length pointer itself must not be null.
  if (!T.pbSkillsCode || offset < 0 || offset >= T.nSkillsCodeSize) return nullptr;
  *length = T.nSkillsCodeSize - offset;
  // Points into the shared buffer. It must not be kept while formulas are still being compiled,
  // since the buffer can be replaced when it grows.
  return T.pbSkillsCode + offset;
}

// The counterpart for formula fields of description records, with the same rule for the length.
// The offset does not tell which buffer it belongs to, so an offset from the wrong table would
// pass the check below and return unrelated code.
const u8* DataTablesGetSkillDescCode(i32 offset, i32* length) {
  *length = 0;
  // Also covers the time before a load and after a free, when the buffer is null and the size is
  // 0.
  if (!T.pbSkillDescCode || offset < 0 || offset >= T.nSkillDescCodeSize) return nullptr;
  *length = T.nSkillDescCodeSize - offset;
  // Remains valid until DataTablesFreeSkills releases the buffer or further compiling makes it
  // grow.
  return T.pbSkillDescCode + offset;
}
