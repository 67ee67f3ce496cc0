// World objects (objects: one record per object class), the groups of
// objects a level is populated with (objgroup), and the shrine kinds
// (shrines).
#pragma once

#include <cstddef>

#include "Platform/PlatTypes.h"
#include "Tessel/KFile.h"

inline constexpr i32 NUM_OBJECT_MODES = 8;
inline constexpr i32 NUM_OBJECT_LAYERS = 16;  // HD TR LG RA LA RH LH SH S1 .. S8
inline constexpr i32 NUM_OBJECT_PARMS = 8;
inline constexpr i32 NUM_OBJGROUP_OBJECTS = 8;
// Characters of an object's name text, its final 0 included.
inline constexpr u32 OBJECTS_NAME_CHARS = 64;
// Frame counts are kept in 1/256 frames once loaded.
inline constexpr i32 OBJECTS_FRAME_SCALE = 256;

// objects, 448 bytes a record; the row is the object class.
struct ObjectsRecord {
  char szName[64];                         // string key of the name
  char16_t wszName[OBJECTS_NAME_CHARS];    // filled at load; 0 in the twin
  char szToken[3];
  u8 nSpawnMax;
  u8 nSelectable[NUM_OBJECT_MODES];
  u8 nTrapProb;
  u8 reserved205[3];
  i32 nSizeX;
  i32 nSizeY;
  i32 nFrameCnt[NUM_OBJECT_MODES];  // scaled by OBJECTS_FRAME_SCALE at load; unscaled in the twin
  i16 nFrameDelta[NUM_OBJECT_MODES];
  u8 nCycleAnim[NUM_OBJECT_MODES];
  u8 nLit[NUM_OBJECT_MODES];
  u8 nBlocksLight[NUM_OBJECT_MODES];
  u8 nHasCollision[NUM_OBJECT_MODES];
  u8 nIsAttackable;
  u8 nStart[NUM_OBJECT_MODES];
  u8 nOrderFlag[NUM_OBJECT_MODES];
  u8 nEnvEffect;
  u8 nIsDoor;
  u8 nBlocksVis;
  u8 nOrientation;
  u8 nPreOperate;
  u8 nTrans;
  u8 nMode[NUM_OBJECT_MODES];
  u8 reserved327;
  i32 nXoffset;
  i32 nYoffset;
  u8 nDraw;
  u8 nLayers[NUM_OBJECT_LAYERS];
  u8 nTotalPieces;
  u8 nXSpace;
  u8 nYSpace;
  u8 nRed;
  u8 nGreen;
  u8 nBlue;
  u8 nSubClass;
  i32 nNameOffset;
  u8 reserved364;
  u8 nMonsterOK;
  u8 nOperateRange;
  u8 nShrineFunction;
  u8 nAct;
  u8 nLockable;
  u8 nGore;
  u8 nRestore;
  u8 nRestoreVirgins;
  u8 nSync;
  u8 reserved374[2];
  i32 nParm[NUM_OBJECT_PARMS];
  u8 nTgtFX;
  u8 nTgtFY;
  u8 nTgtBX;
  u8 nTgtBY;
  u8 nDamage;
  u8 nCollisionSubst;
  u8 reserved414[2];
  i32 nLeft;
  i32 nTop;
  i32 nWidth;
  i32 nHeight;
  u8 nBeta;
  u8 nInitFn;
  u8 nPopulateFn;
  u8 nOperateFn;
  u8 nClientFn;
  u8 nOverlay;
  u8 nBlockMissile;
  u8 nDrawUnder;
  u8 nOpenWarp;
  u8 reserved441[3];
  i32 nAutoMap;
};
static_assert(sizeof(ObjectsRecord) == 448);
static_assert(offsetof(ObjectsRecord, wszName) == 64 && offsetof(ObjectsRecord, szToken) == 192 &&
              offsetof(ObjectsRecord, nSpawnMax) == 195 && offsetof(ObjectsRecord, nTrapProb) == 204 &&
              offsetof(ObjectsRecord, nSizeX) == 208 && offsetof(ObjectsRecord, nFrameCnt) == 216 &&
              offsetof(ObjectsRecord, nFrameDelta) == 248 && offsetof(ObjectsRecord, nHasCollision) == 288 &&
              offsetof(ObjectsRecord, nIsAttackable) == 296 && offsetof(ObjectsRecord, nOrderFlag) == 305 &&
              offsetof(ObjectsRecord, nIsDoor) == 314 && offsetof(ObjectsRecord, nMode) == 319 &&
              offsetof(ObjectsRecord, nXoffset) == 328 && offsetof(ObjectsRecord, nDraw) == 336 &&
              offsetof(ObjectsRecord, nTotalPieces) == 353 && offsetof(ObjectsRecord, nSubClass) == 359 &&
              offsetof(ObjectsRecord, nNameOffset) == 360 && offsetof(ObjectsRecord, nMonsterOK) == 365 &&
              offsetof(ObjectsRecord, nSync) == 373 && offsetof(ObjectsRecord, nParm) == 376 &&
              offsetof(ObjectsRecord, nTgtFX) == 408 && offsetof(ObjectsRecord, nCollisionSubst) == 413 &&
              offsetof(ObjectsRecord, nLeft) == 416 && offsetof(ObjectsRecord, nBeta) == 432 &&
              offsetof(ObjectsRecord, nClientFn) == 436 && offsetof(ObjectsRecord, nOpenWarp) == 440 &&
              offsetof(ObjectsRecord, nAutoMap) == 444);

// objgroup, 52 bytes a record.
struct ObjGroupRecord {
  i32 nId[NUM_OBJGROUP_OBJECTS];
  u8 nDensity[NUM_OBJGROUP_OBJECTS];
  u8 nProb[NUM_OBJGROUP_OBJECTS];
  u8 nShrines;
  u8 nWells;
  u8 reserved50[2];
};
static_assert(sizeof(ObjGroupRecord) == 52);
static_assert(offsetof(ObjGroupRecord, nDensity) == 32 && offsetof(ObjGroupRecord, nProb) == 40 &&
              offsetof(ObjGroupRecord, nShrines) == 48 && offsetof(ObjGroupRecord, nWells) == 49);

// shrines, 184 bytes a record.
struct ShrinesRecord {
  u8 nCode;
  u8 reserved1[3];
  i32 nArg0;
  i32 nArg1;
  i32 nDurationInFrames;
  u8 nResetTimeInMinutes;
  u8 nRarity;
  char szViewName[32];
  char szNiftyPhrase[128];
  u8 nEffectClass;
  u8 reserved179;
  i32 nLevelMin;
};
static_assert(sizeof(ShrinesRecord) == 184);
static_assert(offsetof(ShrinesRecord, nArg0) == 4 && offsetof(ShrinesRecord, nDurationInFrames) == 12 &&
              offsetof(ShrinesRecord, nResetTimeInMinutes) == 16 && offsetof(ShrinesRecord, szViewName) == 18 &&
              offsetof(ShrinesRecord, szNiftyPhrase) == 50 && offsetof(ShrinesRecord, nEffectClass) == 178 &&
              offsetof(ShrinesRecord, nLevelMin) == 180);

// The tables of this module: the records first, the row count second.
struct ObjectDataTable {
  ObjectsRecord* ptObjects;
  i32 nObjectCount;
};
struct ObjGroupDataTable {
  ObjGroupRecord* ptObjGroups;
  i32 nObjGroupCount;
};
struct ShrineDataTable {
  ShrinesRecord* ptShrines;
  i32 nShrineCount;
};

// Loads objects, then fills the name texts (at most 63 characters and a
// final 0) and scales the frame counts.
void DataTablesLoadObjects(HKARCHIVE archive);
void DataTablesLoadObjGroup(HKARCHIVE archive);
void DataTablesLoadShrines(HKARCHIVE archive);
void DataTablesFreeObjects();
void DataTablesFreeObjGroup();
void DataTablesFreeShrines();
// The fix-up of loaded object records: name texts and scaled frame counts.
void DataTablesBuildObjects(ObjectsRecord* records, i32 rows);
// The checks of the object and shrine loads: every text ends inside its
// field. True when they hold, else false with the row and the reason.
bool DataTablesCheckObjects(const ObjectsRecord* records, i32 rows, i32* badRow, char* why, u32 whySize);
bool DataTablesCheckShrines(const ShrinesRecord* records, i32 rows, i32* badRow, char* why, u32 whySize);

// Object classes and shrine rows out of range are fatal in the record
// accessors: callers with numbers from messages or saves test them against
// the counts first. An object group row out of range gives null.
ObjectsRecord* DataTablesGetObjectsRecord(i32 objectClass);
i32 DataTablesGetObjectsCount();
ObjGroupRecord* DataTablesGetObjGroupRecord(i32 group);
i32 DataTablesGetObjGroupCount();
ShrinesRecord* DataTablesGetShrinesRecord(i32 shrine);
i32 DataTablesGetShrinesCount();

extern ObjectDataTable sgtObjectDataTable;
extern ObjGroupDataTable sgtObjGroupDataTable;
extern ShrineDataTable sgtShrineDataTable;
