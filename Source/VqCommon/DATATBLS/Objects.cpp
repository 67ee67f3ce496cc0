/*
 * Turns three data tables (objects, object groups and shrines) into arrays of fixed-size records
 * and hands out pointers into them. A column array for each table ties a column name to a type and
 * a byte offset in the record, and the load functions pass it to the shared table loader. Object
 * and shrine texts are then checked, and object records get one more pass that fills the wide
 * names and scales the frame counts. The arrays and their row counts live in three globals that
 * the load functions set, the accessors read and the free functions clear, so a record can be
 * fetched only between load and free.
 */
#include "VqCommon/DATATBLS/Objects.h"

#include <cstdio>
#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/ExcelTable.h"
#include "VqCommon/DATATBLS/CharStats.h"
#include "VqCommon/DATATBLS/DataTbls.h"

// All three start zeroed, a null array and a count of 0, which is the same state the free
// functions restore. The accessors rely on it to recognise a table that is not loaded.
ObjectDataTable sgtObjectDataTable{};
ObjGroupDataTable sgtObjGroupDataTable{};
ShrineDataTable sgtShrineDataTable{};

namespace {

// The field argument may carry an index, so each array element gets its own column: nFrameCnt[3]
// gives offset 216 + 3 * 4 = 228.
#define OB(name, type, size, field) {name, type, size, offsetof(ObjectsRecord, field), nullptr}
// The type of a column has to match the width of its field: BYTE for u8, SHORT for i16, INT for
// i32. A wider type would spill into the neighbouring field. Text columns pass one less than the
// field size, 63 for szName and 2 for szToken, which leaves a byte for the final 0. wszName has no
// column because DataTablesBuildObjects fills it. The array is handed over without a length, so
// the "end" entry must stay last.
const DataTableColumn kObjectsColumns[] = {
    OB("Name", EXCEL_TYPE_ASCII, sizeof(ObjectsRecord::szName) - 1, szName),
    OB("Token", EXCEL_TYPE_ASCII, sizeof(ObjectsRecord::szToken) - 1, szToken),
    OB("SpawnMax", EXCEL_TYPE_BYTE, 0, nSpawnMax),
    OB("Selectable0", EXCEL_TYPE_BYTE, 0, nSelectable[0]),
    OB("Selectable1", EXCEL_TYPE_BYTE, 0, nSelectable[1]),
    OB("Selectable2", EXCEL_TYPE_BYTE, 0, nSelectable[2]),
    OB("Selectable3", EXCEL_TYPE_BYTE, 0, nSelectable[3]),
    OB("Selectable4", EXCEL_TYPE_BYTE, 0, nSelectable[4]),
    OB("Selectable5", EXCEL_TYPE_BYTE, 0, nSelectable[5]),
    OB("Selectable6", EXCEL_TYPE_BYTE, 0, nSelectable[6]),
    OB("Selectable7", EXCEL_TYPE_BYTE, 0, nSelectable[7]),
    OB("TrapProb", EXCEL_TYPE_BYTE, 0, nTrapProb),
    OB("SizeX", EXCEL_TYPE_INT, 0, nSizeX),
    OB("SizeY", EXCEL_TYPE_INT, 0, nSizeY),
    OB("FrameCnt0", EXCEL_TYPE_INT, 0, nFrameCnt[0]),
    OB("FrameCnt1", EXCEL_TYPE_INT, 0, nFrameCnt[1]),
    OB("FrameCnt2", EXCEL_TYPE_INT, 0, nFrameCnt[2]),
    OB("FrameCnt3", EXCEL_TYPE_INT, 0, nFrameCnt[3]),
    OB("FrameCnt4", EXCEL_TYPE_INT, 0, nFrameCnt[4]),
    OB("FrameCnt5", EXCEL_TYPE_INT, 0, nFrameCnt[5]),
    OB("FrameCnt6", EXCEL_TYPE_INT, 0, nFrameCnt[6]),
    OB("FrameCnt7", EXCEL_TYPE_INT, 0, nFrameCnt[7]),
    OB("FrameDelta0", EXCEL_TYPE_SHORT, 0, nFrameDelta[0]),
    OB("FrameDelta1", EXCEL_TYPE_SHORT, 0, nFrameDelta[1]),
    OB("FrameDelta2", EXCEL_TYPE_SHORT, 0, nFrameDelta[2]),
    OB("FrameDelta3", EXCEL_TYPE_SHORT, 0, nFrameDelta[3]),
    OB("FrameDelta4", EXCEL_TYPE_SHORT, 0, nFrameDelta[4]),
    OB("FrameDelta5", EXCEL_TYPE_SHORT, 0, nFrameDelta[5]),
    OB("FrameDelta6", EXCEL_TYPE_SHORT, 0, nFrameDelta[6]),
    OB("FrameDelta7", EXCEL_TYPE_SHORT, 0, nFrameDelta[7]),
    OB("CycleAnim0", EXCEL_TYPE_BYTE, 0, nCycleAnim[0]),
    OB("CycleAnim1", EXCEL_TYPE_BYTE, 0, nCycleAnim[1]),
    OB("CycleAnim2", EXCEL_TYPE_BYTE, 0, nCycleAnim[2]),
    OB("CycleAnim3", EXCEL_TYPE_BYTE, 0, nCycleAnim[3]),
    OB("CycleAnim4", EXCEL_TYPE_BYTE, 0, nCycleAnim[4]),
    OB("CycleAnim5", EXCEL_TYPE_BYTE, 0, nCycleAnim[5]),
    OB("CycleAnim6", EXCEL_TYPE_BYTE, 0, nCycleAnim[6]),
    OB("CycleAnim7", EXCEL_TYPE_BYTE, 0, nCycleAnim[7]),
    OB("Lit0", EXCEL_TYPE_BYTE, 0, nLit[0]),
    OB("Lit1", EXCEL_TYPE_BYTE, 0, nLit[1]),
    OB("Lit2", EXCEL_TYPE_BYTE, 0, nLit[2]),
    OB("Lit3", EXCEL_TYPE_BYTE, 0, nLit[3]),
    OB("Lit4", EXCEL_TYPE_BYTE, 0, nLit[4]),
    OB("Lit5", EXCEL_TYPE_BYTE, 0, nLit[5]),
    OB("Lit6", EXCEL_TYPE_BYTE, 0, nLit[6]),
    OB("Lit7", EXCEL_TYPE_BYTE, 0, nLit[7]),
    OB("BlocksLight0", EXCEL_TYPE_BYTE, 0, nBlocksLight[0]),
    OB("BlocksLight1", EXCEL_TYPE_BYTE, 0, nBlocksLight[1]),
    OB("BlocksLight2", EXCEL_TYPE_BYTE, 0, nBlocksLight[2]),
    OB("BlocksLight3", EXCEL_TYPE_BYTE, 0, nBlocksLight[3]),
    OB("BlocksLight4", EXCEL_TYPE_BYTE, 0, nBlocksLight[4]),
    OB("BlocksLight5", EXCEL_TYPE_BYTE, 0, nBlocksLight[5]),
    OB("BlocksLight6", EXCEL_TYPE_BYTE, 0, nBlocksLight[6]),
    OB("BlocksLight7", EXCEL_TYPE_BYTE, 0, nBlocksLight[7]),
    OB("HasCollision0", EXCEL_TYPE_BYTE, 0, nHasCollision[0]),
    OB("HasCollision1", EXCEL_TYPE_BYTE, 0, nHasCollision[1]),
    OB("HasCollision2", EXCEL_TYPE_BYTE, 0, nHasCollision[2]),
    OB("HasCollision3", EXCEL_TYPE_BYTE, 0, nHasCollision[3]),
    OB("HasCollision4", EXCEL_TYPE_BYTE, 0, nHasCollision[4]),
    OB("HasCollision5", EXCEL_TYPE_BYTE, 0, nHasCollision[5]),
    OB("HasCollision6", EXCEL_TYPE_BYTE, 0, nHasCollision[6]),
    OB("HasCollision7", EXCEL_TYPE_BYTE, 0, nHasCollision[7]),
    OB("IsAttackable0", EXCEL_TYPE_BYTE, 0, nIsAttackable),
    OB("Start0", EXCEL_TYPE_BYTE, 0, nStart[0]),
    OB("Start1", EXCEL_TYPE_BYTE, 0, nStart[1]),
    OB("Start2", EXCEL_TYPE_BYTE, 0, nStart[2]),
    OB("Start3", EXCEL_TYPE_BYTE, 0, nStart[3]),
    OB("Start4", EXCEL_TYPE_BYTE, 0, nStart[4]),
    OB("Start5", EXCEL_TYPE_BYTE, 0, nStart[5]),
    OB("Start6", EXCEL_TYPE_BYTE, 0, nStart[6]),
    OB("Start7", EXCEL_TYPE_BYTE, 0, nStart[7]),
    OB("OrderFlag0", EXCEL_TYPE_BYTE, 0, nOrderFlag[0]),
    OB("OrderFlag1", EXCEL_TYPE_BYTE, 0, nOrderFlag[1]),
    OB("OrderFlag2", EXCEL_TYPE_BYTE, 0, nOrderFlag[2]),
    OB("OrderFlag3", EXCEL_TYPE_BYTE, 0, nOrderFlag[3]),
    OB("OrderFlag4", EXCEL_TYPE_BYTE, 0, nOrderFlag[4]),
    OB("OrderFlag5", EXCEL_TYPE_BYTE, 0, nOrderFlag[5]),
    OB("OrderFlag6", EXCEL_TYPE_BYTE, 0, nOrderFlag[6]),
    OB("OrderFlag7", EXCEL_TYPE_BYTE, 0, nOrderFlag[7]),
    OB("EnvEffect", EXCEL_TYPE_BYTE, 0, nEnvEffect),
    OB("IsDoor", EXCEL_TYPE_BYTE, 0, nIsDoor),
    OB("BlocksVis", EXCEL_TYPE_BYTE, 0, nBlocksVis),
    OB("Orientation", EXCEL_TYPE_BYTE, 0, nOrientation),
    OB("PreOperate", EXCEL_TYPE_BYTE, 0, nPreOperate),
    OB("Trans", EXCEL_TYPE_BYTE, 0, nTrans),
    OB("Mode0", EXCEL_TYPE_BYTE, 0, nMode[0]),
    OB("Mode1", EXCEL_TYPE_BYTE, 0, nMode[1]),
    OB("Mode2", EXCEL_TYPE_BYTE, 0, nMode[2]),
    OB("Mode3", EXCEL_TYPE_BYTE, 0, nMode[3]),
    OB("Mode4", EXCEL_TYPE_BYTE, 0, nMode[4]),
    OB("Mode5", EXCEL_TYPE_BYTE, 0, nMode[5]),
    OB("Mode6", EXCEL_TYPE_BYTE, 0, nMode[6]),
    OB("Mode7", EXCEL_TYPE_BYTE, 0, nMode[7]),
    OB("Xoffset", EXCEL_TYPE_INT, 0, nXoffset),
    OB("Yoffset", EXCEL_TYPE_INT, 0, nYoffset),
    OB("Draw", EXCEL_TYPE_BYTE, 0, nDraw),
    OB("HD", EXCEL_TYPE_BYTE, 0, nLayers[0]),
    OB("TR", EXCEL_TYPE_BYTE, 0, nLayers[1]),
    OB("LG", EXCEL_TYPE_BYTE, 0, nLayers[2]),
    OB("RA", EXCEL_TYPE_BYTE, 0, nLayers[3]),
    OB("LA", EXCEL_TYPE_BYTE, 0, nLayers[4]),
    OB("RH", EXCEL_TYPE_BYTE, 0, nLayers[5]),
    OB("LH", EXCEL_TYPE_BYTE, 0, nLayers[6]),
    OB("SH", EXCEL_TYPE_BYTE, 0, nLayers[7]),
    OB("S1", EXCEL_TYPE_BYTE, 0, nLayers[8]),
    OB("S2", EXCEL_TYPE_BYTE, 0, nLayers[9]),
    OB("S3", EXCEL_TYPE_BYTE, 0, nLayers[10]),
    OB("S4", EXCEL_TYPE_BYTE, 0, nLayers[11]),
    OB("S5", EXCEL_TYPE_BYTE, 0, nLayers[12]),
    OB("S6", EXCEL_TYPE_BYTE, 0, nLayers[13]),
    OB("S7", EXCEL_TYPE_BYTE, 0, nLayers[14]),
    OB("S8", EXCEL_TYPE_BYTE, 0, nLayers[15]),
    OB("TotalPieces", EXCEL_TYPE_BYTE, 0, nTotalPieces),
    OB("XSpace", EXCEL_TYPE_BYTE, 0, nXSpace),
    OB("YSpace", EXCEL_TYPE_BYTE, 0, nYSpace),
    OB("Red", EXCEL_TYPE_BYTE, 0, nRed),
    OB("Green", EXCEL_TYPE_BYTE, 0, nGreen),
    OB("Blue", EXCEL_TYPE_BYTE, 0, nBlue),
    OB("SubClass", EXCEL_TYPE_BYTE, 0, nSubClass),
    OB("NameOffset", EXCEL_TYPE_INT, 0, nNameOffset),
    OB("MonsterOK", EXCEL_TYPE_BYTE, 0, nMonsterOK),
    OB("OperateRange", EXCEL_TYPE_BYTE, 0, nOperateRange),
    OB("ShrineFunction", EXCEL_TYPE_BYTE, 0, nShrineFunction),
    OB("Act", EXCEL_TYPE_BYTE, 0, nAct),
    OB("Lockable", EXCEL_TYPE_BYTE, 0, nLockable),
    OB("Gore", EXCEL_TYPE_BYTE, 0, nGore),
    OB("Restore", EXCEL_TYPE_BYTE, 0, nRestore),
    OB("RestoreVirgins", EXCEL_TYPE_BYTE, 0, nRestoreVirgins),
    OB("Sync", EXCEL_TYPE_BYTE, 0, nSync),
    OB("Parm0", EXCEL_TYPE_INT, 0, nParm[0]),
    OB("Parm1", EXCEL_TYPE_INT, 0, nParm[1]),
    OB("Parm2", EXCEL_TYPE_INT, 0, nParm[2]),
    OB("Parm3", EXCEL_TYPE_INT, 0, nParm[3]),
    OB("Parm4", EXCEL_TYPE_INT, 0, nParm[4]),
    OB("Parm5", EXCEL_TYPE_INT, 0, nParm[5]),
    OB("Parm6", EXCEL_TYPE_INT, 0, nParm[6]),
    OB("Parm7", EXCEL_TYPE_INT, 0, nParm[7]),
    OB("nTgtFX", EXCEL_TYPE_BYTE, 0, nTgtFX),
    OB("nTgtFY", EXCEL_TYPE_BYTE, 0, nTgtFY),
    OB("nTgtBX", EXCEL_TYPE_BYTE, 0, nTgtBX),
    OB("nTgtBY", EXCEL_TYPE_BYTE, 0, nTgtBY),
    OB("Damage", EXCEL_TYPE_BYTE, 0, nDamage),
    OB("CollisionSubst", EXCEL_TYPE_BYTE, 0, nCollisionSubst),
    OB("Left", EXCEL_TYPE_INT, 0, nLeft),
    OB("Top", EXCEL_TYPE_INT, 0, nTop),
    OB("Width", EXCEL_TYPE_INT, 0, nWidth),
    OB("Height", EXCEL_TYPE_INT, 0, nHeight),
    OB("Beta", EXCEL_TYPE_BYTE, 0, nBeta),
    OB("InitFn", EXCEL_TYPE_BYTE, 0, nInitFn),
    OB("PopulateFn", EXCEL_TYPE_BYTE, 0, nPopulateFn),
    OB("OperateFn", EXCEL_TYPE_BYTE, 0, nOperateFn),
    OB("ClientFn", EXCEL_TYPE_BYTE, 0, nClientFn),
    OB("Overlay", EXCEL_TYPE_BYTE, 0, nOverlay),
    OB("BlockMissile", EXCEL_TYPE_BYTE, 0, nBlockMissile),
    OB("DrawUnder", EXCEL_TYPE_BYTE, 0, nDrawUnder),
    OB("OpenWarp", EXCEL_TYPE_BYTE, 0, nOpenWarp),
    OB("AutoMap", EXCEL_TYPE_INT, 0, nAutoMap),
    {"end", EXCEL_TYPE_END, 0, 0, nullptr},
};
#undef OB

// The size is fixed at 0 because this record holds numbers only; a text column would need a size
// argument as in OB.
#define OG(name, type, field) {name, type, 0, offsetof(ObjGroupRecord, field), nullptr}
// One slot of a group is spread over three parallel arrays. OG_ROW(3) yields the columns ID3,
// DENSITY3 and PROB3 at offsets 12, 35 and 43. The argument must be a plain digit, since # turns
// it into text exactly as written.
#define OG_ROW(m)                                                                                      \
  OG("ID" #m, EXCEL_TYPE_INT, nId[m]), OG("DENSITY" #m, EXCEL_TYPE_BYTE, nDensity[m]),                 \
      OG("PROB" #m, EXCEL_TYPE_BYTE, nProb[m])
// The eight OG_ROW entries must keep step with NUM_OBJGROUP_OBJECTS: a slot added there without a
// row here would have no column to fill it.
const DataTableColumn kObjGroupColumns[] = {
    OG_ROW(0), OG_ROW(1), OG_ROW(2), OG_ROW(3), OG_ROW(4), OG_ROW(5), OG_ROW(6), OG_ROW(7),
    OG("SHRINES", EXCEL_TYPE_BYTE, nShrines),
    OG("WELLS", EXCEL_TYPE_BYTE, nWells),
    {"end", EXCEL_TYPE_END, 0, 0, nullptr},
};
#undef OG_ROW
#undef OG

// Same shape as OB, with offsets taken in ShrinesRecord.
#define SH(name, type, size, field) {name, type, size, offsetof(ShrinesRecord, field), nullptr}
// The two texts are limited to 31 and 127 characters, one less than their fields. The reset time
// is a single byte, so it cannot hold more than 255, while the duration is a full 32-bit number.
const DataTableColumn kShrinesColumns[] = {
    SH("Code", EXCEL_TYPE_BYTE, 0, nCode),
    SH("Arg0", EXCEL_TYPE_INT, 0, nArg0),
    SH("Arg1", EXCEL_TYPE_INT, 0, nArg1),
    SH("Duration in frames", EXCEL_TYPE_INT, 0, nDurationInFrames),
    SH("reset time in minutes", EXCEL_TYPE_BYTE, 0, nResetTimeInMinutes),
    SH("rarity", EXCEL_TYPE_BYTE, 0, nRarity),
    SH("view name", EXCEL_TYPE_ASCII, sizeof(ShrinesRecord::szViewName) - 1, szViewName),
    SH("niftyphrase", EXCEL_TYPE_ASCII, sizeof(ShrinesRecord::szNiftyPhrase) - 1, szNiftyPhrase),
    SH("effectclass", EXCEL_TYPE_BYTE, 0, nEffectClass),
    SH("LevelMin", EXCEL_TYPE_INT, 0, nLevelMin),
    {"end", EXCEL_TYPE_END, 0, 0, nullptr},
};
#undef SH

}  // namespace

// Names are checked over the whole table before tokens, and && stops at the first failure, so
// badRow and why describe that one alone. With a bad token in row 2 and a bad name in row 5, row 5
// is reported. A name without its final 0 would read on into wszName, which follows it directly.
bool DataTablesCheckObjects(const ObjectsRecord* records, i32 rows, i32* badRow, char* why, u32 whySize) {
  return DataTablesCheckTexts(records, rows, sizeof(ObjectsRecord), offsetof(ObjectsRecord, szName),
                              sizeof(ObjectsRecord::szName), "Name", badRow, why, whySize) &&
         DataTablesCheckTexts(records, rows, sizeof(ObjectsRecord), offsetof(ObjectsRecord, szToken),
                              sizeof(ObjectsRecord::szToken), "Token", badRow, why, whySize);
}

// Works like DataTablesCheckObjects, view names first. szNiftyPhrase starts right behind
// szViewName, at offset 50, so an unterminated view name would run on into the phrase.
bool DataTablesCheckShrines(const ShrinesRecord* records, i32 rows, i32* badRow, char* why, u32 whySize) {
  return DataTablesCheckTexts(records, rows, sizeof(ShrinesRecord), offsetof(ShrinesRecord, szViewName),
                              sizeof(ShrinesRecord::szViewName), "view name", badRow, why, whySize) &&
         DataTablesCheckTexts(records, rows, sizeof(ShrinesRecord), offsetof(ShrinesRecord, szNiftyPhrase),
                              sizeof(ShrinesRecord::szNiftyPhrase), "niftyphrase", badRow, why, whySize);
}

// Changes the records in place and must run just once per load: a second pass would scale the
// frame counts again, by 65536 in total.
void DataTablesBuildObjects(ObjectsRecord* records, i32 rows) {
  // An empty table returns here, before records is used, so the pointer does not matter in that
  // case.
  if (rows <= 0) return;
  // The two limits use different units: OBJECTS_NAME_CHARS counts 16-bit characters of the target
  // (64, or 128 bytes), the last argument counts bytes of the source field.
  DataTablesFillUnicodeNames(records, rows, sizeof(ObjectsRecord), offsetof(ObjectsRecord, szName),
                             offsetof(ObjectsRecord, wszName), OBJECTS_NAME_CHARS, sizeof(ObjectsRecord::szName));
  // Multiplying as unsigned makes a large count wrap instead of causing signed overflow, which is
  // undefined. A count of 10 becomes 2560 and -1 becomes -256; from 8388608 upwards the product no
  // longer fits a positive i32.
  for (i32 r = 0; r < rows; ++r)
    for (i32& frames : records[r].nFrameCnt)
      frames = static_cast<i32>(static_cast<u32>(frames) * static_cast<u32>(OBJECTS_FRAME_SCALE));
}

// The order matters: the records are loaded, their texts checked, and only then built, because the
// build reads szName as a terminated text.
void DataTablesLoadObjects(HKARCHIVE archive) {
  i32 rows = 0;
  // The loader reports the row count through rows. The record size passed here must belong to the
  // same struct as the offsets in the column array.
  sgtObjectDataTable.ptObjects = static_cast<ObjectsRecord*>(
      DataTablesLoadTable(archive, "objects", kObjectsColumns, &rows, sizeof(ObjectsRecord)));
  sgtObjectDataTable.nObjectCount = rows;
  char why[128];
  // Stays -1, which is no valid row, unless the check names one.
  i32 bad = -1;
  if (!DataTablesCheckObjects(sgtObjectDataTable.ptObjects, rows, &bad, why, sizeof(why)))
    DataTablesFatal("objects", bad, why, __LINE__);
  DataTablesBuildObjects(sgtObjectDataTable.ptObjects, rows);
}

// Needs no check or build step: the records hold no texts, and their values are used as loaded.
void DataTablesLoadObjGroup(HKARCHIVE archive) {
  i32 rows = 0;
  sgtObjGroupDataTable.ptObjGroups = static_cast<ObjGroupRecord*>(
      DataTablesLoadTable(archive, "objgroup", kObjGroupColumns, &rows, sizeof(ObjGroupRecord)));
  sgtObjGroupDataTable.nObjGroupCount = rows;
}

// Follows the object load up to the text check; shrine records need no build step afterwards.
void DataTablesLoadShrines(HKARCHIVE archive) {
  i32 rows = 0;
  sgtShrineDataTable.ptShrines = static_cast<ShrinesRecord*>(
      DataTablesLoadTable(archive, "shrines", kShrinesColumns, &rows, sizeof(ShrinesRecord)));
  sgtShrineDataTable.nShrineCount = rows;
  char why[128];
  i32 bad = -1;
  if (!DataTablesCheckShrines(sgtShrineDataTable.ptShrines, rows, &bad, why, sizeof(why)))
    DataTablesFatal("shrines", bad, why, __LINE__);
}

// The array is released before the reset, since the reset drops the pointer to it. Record pointers
// obtained earlier must not be used after this call. The other two free functions follow the same
// order.
void DataTablesFreeObjects() {
  DataTablesFreeRecords(sgtObjectDataTable.ptObjects);
  sgtObjectDataTable = ObjectDataTable{};
}

void DataTablesFreeObjGroup() {
  DataTablesFreeRecords(sgtObjGroupDataTable.ptObjGroups);
  sgtObjGroupDataTable = ObjGroupDataTable{};
}

void DataTablesFreeShrines() {
  DataTablesFreeRecords(sgtShrineDataTable.ptShrines);
  sgtShrineDataTable = ShrineDataTable{};
}

// Returns a pointer into the loaded array, not a copy, so writes through it change the table for
// every reader.
ObjectsRecord* DataTablesGetObjectsRecord(i32 objectClass) {
  const ObjectDataTable& t = sgtObjectDataTable;
  // The null test catches a call before the load or after the free. Valid classes run from 0 to
  // the count less one: with 3 rows, 2 passes and 3 halts.
  if (!t.ptObjects || objectClass < 0 || objectClass >= t.nObjectCount) ERROR_HALT(__LINE__);
  return &t.ptObjects[objectClass];
}

// Gives 0 while no table is loaded, so a range test against it then rejects every class.
i32 DataTablesGetObjectsCount() { return sgtObjectDataTable.nObjectCount; }

// Unlike the other two accessors this one does not halt, so callers have to test the result for
// null, which also covers a table that is not loaded.
ObjGroupRecord* DataTablesGetObjGroupRecord(i32 group) {
  const ObjGroupDataTable& t = sgtObjGroupDataTable;
  if (!t.ptObjGroups || group < 0 || group >= t.nObjGroupCount) return nullptr;
  return &t.ptObjGroups[group];
}

i32 DataTablesGetObjGroupCount() { return sgtObjGroupDataTable.nObjGroupCount; }

// Halts under the same conditions as DataTablesGetObjectsRecord. The argument is a row number, not
// the nCode value stored in the record.
ShrinesRecord* DataTablesGetShrinesRecord(i32 shrine) {
  const ShrineDataTable& t = sgtShrineDataTable;
  if (!t.ptShrines || shrine < 0 || shrine >= t.nShrineCount) ERROR_HALT(__LINE__);
  return &t.ptShrines[shrine];
}

// Bounds the rows DataTablesGetShrinesRecord accepts: a row is valid from 0 up to, but not
// including, this number.
i32 DataTablesGetShrinesCount() { return sgtShrineDataTable.nShrineCount; }
