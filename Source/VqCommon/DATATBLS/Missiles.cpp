/*
 * Reads the missiles table into one record per row, compiles its formula cells into one byte
 * buffer and hands out records, speeds and formula code by row number or offset. State lives in
 * the shared sgtDataTables: the name index, the record array with its count, and the code buffer
 * with its size and capacity. Loading runs in a fixed order: index, rows, code, then a pass that
 * clamps and checks them. While rows are read, formula columns call back into this code, which
 * resolves function and symbol names for the formula compiler. Records store offsets into the
 * buffer rather than pointers. The getters check their argument against the loaded sizes, so
 * before a load and after a free they find nothing.
 */
#include "VqCommon/DATATBLS/Missiles.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "Corbel/Src/ExcelIndex.h"
#include "Corbel/Src/ExcelTable.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Formula.h"

// These must be the same seven fields that kColumns fills through DataTablesCompileMissileFormula.
// A formula column added there but not here would load without its offset being checked. The array
// size is fixed by NUM_MISSILE_FORMULAS, so raising that number without adding an entry leaves a 0
// at the end, and the check would then read the start of the record, wMissile, as a formula
// offset.
const u32 kMissileFormulaOffsets[NUM_MISSILE_FORMULAS] = {offsetof(MissilesRecord, nSrvCalc1), offsetof(MissilesRecord, nCltCalc1), offsetof(MissilesRecord, nSHitCalc1), offsetof(MissilesRecord, nCHitCalc1), offsetof(MissilesRecord, nDmgCalc1), offsetof(MissilesRecord, nDmgSymPerCalc), offsetof(MissilesRecord, nEDmgSymPerCalc)};

namespace {

// Short name for the shared tables. kColumns takes the addresses of index pointers inside it, not
// their values, so the table can be built before any index exists.
DataTables& T = sgtDataTables;

// Each entry gives the column name, cell type, a number whose meaning depends on the type, the
// field's offset and an optional link. For bit columns the number is the bit in dwFlags and has to
// agree with the MISSILE_ flags: "Pierce" has 2, which is 1 << 2 = 4, MISSILE_PIERCE. For
// "CelFile" it is 63, one less than the 64 bytes of szCelFile. The cell type must suit the width
// of the field, since the offset alone says nothing about size. The "end" entry closes the list
// and has to stay last.
const DataTableColumn kColumns[] = {
    {"Missile", EXCEL_TYPE_NAME_KEY_WORD, 0, offsetof(MissilesRecord, wMissile), ExcelLinkIndex(&T.pMissilesIndex)},
    {"LastCollide", EXCEL_TYPE_BIT, 0, offsetof(MissilesRecord, dwFlags), nullptr},
    {"Explosion", EXCEL_TYPE_BIT, 1, offsetof(MissilesRecord, dwFlags), nullptr},
    {"Pierce", EXCEL_TYPE_BIT, 2, offsetof(MissilesRecord, dwFlags), nullptr},
    {"CanSlow", EXCEL_TYPE_BIT, 3, offsetof(MissilesRecord, dwFlags), nullptr},
    {"CanDestroy", EXCEL_TYPE_BIT, 4, offsetof(MissilesRecord, dwFlags), nullptr},
    {"ClientSend", EXCEL_TYPE_BIT, 5, offsetof(MissilesRecord, dwFlags), nullptr},
    {"GetHit", EXCEL_TYPE_BIT, 6, offsetof(MissilesRecord, dwFlags), nullptr},
    {"SoftHit", EXCEL_TYPE_BIT, 7, offsetof(MissilesRecord, dwFlags), nullptr},
    {"ApplyMastery", EXCEL_TYPE_BIT, 8, offsetof(MissilesRecord, dwFlags), nullptr},
    {"ReturnFire", EXCEL_TYPE_BIT, 9, offsetof(MissilesRecord, dwFlags), nullptr},
    {"Town", EXCEL_TYPE_BIT, 10, offsetof(MissilesRecord, dwFlags), nullptr},
    {"SrcTown", EXCEL_TYPE_BIT, 11, offsetof(MissilesRecord, dwFlags), nullptr},
    {"NoMultiShot", EXCEL_TYPE_BIT, 12, offsetof(MissilesRecord, dwFlags), nullptr},
    {"NoUniqueMod", EXCEL_TYPE_BIT, 13, offsetof(MissilesRecord, dwFlags), nullptr},
    {"Half2HSrc", EXCEL_TYPE_BIT, 14, offsetof(MissilesRecord, dwFlags), nullptr},
    {"MissileSkill", EXCEL_TYPE_BIT, 15, offsetof(MissilesRecord, dwFlags), nullptr},
    {"pCltDoFunc", EXCEL_TYPE_SHORT, 0, offsetof(MissilesRecord, nCltDoFunc), nullptr},
    {"pCltHitFunc", EXCEL_TYPE_SHORT, 0, offsetof(MissilesRecord, nCltHitFunc), nullptr},
    {"pSrvDoFunc", EXCEL_TYPE_SHORT, 0, offsetof(MissilesRecord, nSrvDoFunc), nullptr},
    {"pSrvHitFunc", EXCEL_TYPE_SHORT, 0, offsetof(MissilesRecord, nSrvHitFunc), nullptr},
    {"pSrvDmgFunc", EXCEL_TYPE_SHORT, 0, offsetof(MissilesRecord, nSrvDmgFunc), nullptr},
    {"TravelSound", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(MissilesRecord, wTravelSound), ExcelLinkIndex(&T.pSoundsIndex)},
    {"HitSound", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(MissilesRecord, wHitSound), ExcelLinkIndex(&T.pSoundsIndex)},
    {"ExplosionMissile", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(MissilesRecord, wExplosionMissile), ExcelLinkIndex(&T.pMissilesIndex)},
    {"SubMissile1", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(MissilesRecord, wSubMissile1), ExcelLinkIndex(&T.pMissilesIndex)},
    {"SubMissile2", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(MissilesRecord, wSubMissile2), ExcelLinkIndex(&T.pMissilesIndex)},
    {"SubMissile3", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(MissilesRecord, wSubMissile3), ExcelLinkIndex(&T.pMissilesIndex)},
    {"CltSubMissile1", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(MissilesRecord, wCltSubMissile1), ExcelLinkIndex(&T.pMissilesIndex)},
    {"CltSubMissile2", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(MissilesRecord, wCltSubMissile2), ExcelLinkIndex(&T.pMissilesIndex)},
    {"CltSubMissile3", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(MissilesRecord, wCltSubMissile3), ExcelLinkIndex(&T.pMissilesIndex)},
    {"HitSubMissile1", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(MissilesRecord, wHitSubMissile1), ExcelLinkIndex(&T.pMissilesIndex)},
    {"HitSubMissile2", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(MissilesRecord, wHitSubMissile2), ExcelLinkIndex(&T.pMissilesIndex)},
    {"HitSubMissile3", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(MissilesRecord, wHitSubMissile3), ExcelLinkIndex(&T.pMissilesIndex)},
    {"HitSubMissile4", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(MissilesRecord, wHitSubMissile4), ExcelLinkIndex(&T.pMissilesIndex)},
    {"CltHitSubMissile1", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(MissilesRecord, wCltHitSubMissile1), ExcelLinkIndex(&T.pMissilesIndex)},
    {"CltHitSubMissile2", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(MissilesRecord, wCltHitSubMissile2), ExcelLinkIndex(&T.pMissilesIndex)},
    {"CltHitSubMissile3", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(MissilesRecord, wCltHitSubMissile3), ExcelLinkIndex(&T.pMissilesIndex)},
    {"CltHitSubMissile4", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(MissilesRecord, wCltHitSubMissile4), ExcelLinkIndex(&T.pMissilesIndex)},
    {"ProgSound", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(MissilesRecord, wProgSound), ExcelLinkIndex(&T.pSoundsIndex)},
    {"ProgOverlay", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(MissilesRecord, wProgOverlay), ExcelLinkIndex(&T.pOverlayIndex)},
    {"Param1", EXCEL_TYPE_INT, 0, offsetof(MissilesRecord, nParam1), nullptr},
    {"Param2", EXCEL_TYPE_INT, 0, offsetof(MissilesRecord, nParam2), nullptr},
    {"Param3", EXCEL_TYPE_INT, 0, offsetof(MissilesRecord, nParam3), nullptr},
    {"Param4", EXCEL_TYPE_INT, 0, offsetof(MissilesRecord, nParam4), nullptr},
    {"Param5", EXCEL_TYPE_INT, 0, offsetof(MissilesRecord, nParam5), nullptr},
    {"sHitPar1", EXCEL_TYPE_INT, 0, offsetof(MissilesRecord, nSHitPar1), nullptr},
    {"sHitPar2", EXCEL_TYPE_INT, 0, offsetof(MissilesRecord, nSHitPar2), nullptr},
    {"sHitPar3", EXCEL_TYPE_INT, 0, offsetof(MissilesRecord, nSHitPar3), nullptr},
    {"CltParam1", EXCEL_TYPE_INT, 0, offsetof(MissilesRecord, nCltParam1), nullptr},
    {"CltParam2", EXCEL_TYPE_INT, 0, offsetof(MissilesRecord, nCltParam2), nullptr},
    {"CltParam3", EXCEL_TYPE_INT, 0, offsetof(MissilesRecord, nCltParam3), nullptr},
    {"CltParam4", EXCEL_TYPE_INT, 0, offsetof(MissilesRecord, nCltParam4), nullptr},
    {"CltParam5", EXCEL_TYPE_INT, 0, offsetof(MissilesRecord, nCltParam5), nullptr},
    {"cHitPar1", EXCEL_TYPE_INT, 0, offsetof(MissilesRecord, nCHitPar1), nullptr},
    {"cHitPar2", EXCEL_TYPE_INT, 0, offsetof(MissilesRecord, nCHitPar2), nullptr},
    {"cHitPar3", EXCEL_TYPE_INT, 0, offsetof(MissilesRecord, nCHitPar3), nullptr},
    {"dParam1", EXCEL_TYPE_INT, 0, offsetof(MissilesRecord, nDParam1), nullptr},
    {"dParam2", EXCEL_TYPE_INT, 0, offsetof(MissilesRecord, nDParam2), nullptr},
    {"SrvCalc1", EXCEL_TYPE_CALLBACK_C, 0, offsetof(MissilesRecord, nSrvCalc1), ExcelLinkColumn(DataTablesCompileMissileFormula)},
    {"CltCalc1", EXCEL_TYPE_CALLBACK_C, 0, offsetof(MissilesRecord, nCltCalc1), ExcelLinkColumn(DataTablesCompileMissileFormula)},
    {"SHitCalc1", EXCEL_TYPE_CALLBACK_C, 0, offsetof(MissilesRecord, nSHitCalc1), ExcelLinkColumn(DataTablesCompileMissileFormula)},
    {"CHitCalc1", EXCEL_TYPE_CALLBACK_C, 0, offsetof(MissilesRecord, nCHitCalc1), ExcelLinkColumn(DataTablesCompileMissileFormula)},
    {"DmgCalc1", EXCEL_TYPE_CALLBACK_C, 0, offsetof(MissilesRecord, nDmgCalc1), ExcelLinkColumn(DataTablesCompileMissileFormula)},
    {"HitClass", EXCEL_TYPE_BYTE, 0, offsetof(MissilesRecord, nHitClass), nullptr},
    {"Range", EXCEL_TYPE_SHORT, 0, offsetof(MissilesRecord, nRange), nullptr},
    {"LevRange", EXCEL_TYPE_SHORT, 0, offsetof(MissilesRecord, nLevRange), nullptr},
    {"Vel", EXCEL_TYPE_BYTE, 0, offsetof(MissilesRecord, nVel), nullptr},
    {"VelLev", EXCEL_TYPE_BYTE, 0, offsetof(MissilesRecord, nVelLev), nullptr},
    {"MaxVel", EXCEL_TYPE_BYTE, 0, offsetof(MissilesRecord, nMaxVel), nullptr},
    {"Accel", EXCEL_TYPE_SHORT, 0, offsetof(MissilesRecord, nAccel), nullptr},
    {"animrate", EXCEL_TYPE_SHORT, 0, offsetof(MissilesRecord, nAnimRate), nullptr},
    {"xoffset", EXCEL_TYPE_SHORT, 0, offsetof(MissilesRecord, nXOffset), nullptr},
    {"yoffset", EXCEL_TYPE_SHORT, 0, offsetof(MissilesRecord, nYOffset), nullptr},
    {"zoffset", EXCEL_TYPE_SHORT, 0, offsetof(MissilesRecord, nZOffset), nullptr},
    {"HitFlags", EXCEL_TYPE_UINT, 0, offsetof(MissilesRecord, nHitFlags), nullptr},
    {"ResultFlags", EXCEL_TYPE_SHORT, 0, offsetof(MissilesRecord, nResultFlags), nullptr},
    {"KnockBack", EXCEL_TYPE_BYTE, 0, offsetof(MissilesRecord, nKnockBack), nullptr},
    {"MinDamage", EXCEL_TYPE_INT, 0, offsetof(MissilesRecord, nMinDamage), nullptr},
    {"MaxDamage", EXCEL_TYPE_INT, 0, offsetof(MissilesRecord, nMaxDamage), nullptr},
    {"MinLevDam1", EXCEL_TYPE_INT, 0, offsetof(MissilesRecord, nMinLevDam1), nullptr},
    {"MinLevDam2", EXCEL_TYPE_INT, 0, offsetof(MissilesRecord, nMinLevDam2), nullptr},
    {"MinLevDam3", EXCEL_TYPE_INT, 0, offsetof(MissilesRecord, nMinLevDam3), nullptr},
    {"MinLevDam4", EXCEL_TYPE_INT, 0, offsetof(MissilesRecord, nMinLevDam4), nullptr},
    {"MinLevDam5", EXCEL_TYPE_INT, 0, offsetof(MissilesRecord, nMinLevDam5), nullptr},
    {"MaxLevDam1", EXCEL_TYPE_INT, 0, offsetof(MissilesRecord, nMaxLevDam1), nullptr},
    {"MaxLevDam2", EXCEL_TYPE_INT, 0, offsetof(MissilesRecord, nMaxLevDam2), nullptr},
    {"MaxLevDam3", EXCEL_TYPE_INT, 0, offsetof(MissilesRecord, nMaxLevDam3), nullptr},
    {"MaxLevDam4", EXCEL_TYPE_INT, 0, offsetof(MissilesRecord, nMaxLevDam4), nullptr},
    {"MaxLevDam5", EXCEL_TYPE_INT, 0, offsetof(MissilesRecord, nMaxLevDam5), nullptr},
    {"DmgSymPerCalc", EXCEL_TYPE_CALLBACK_C, 0, offsetof(MissilesRecord, nDmgSymPerCalc), ExcelLinkColumn(DataTablesCompileMissileFormula)},
    {"EType", EXCEL_TYPE_CODE_TO_BYTE, 0, offsetof(MissilesRecord, nEType), ExcelLinkIndex(&T.pElemTypesIndex)},
    {"EMin", EXCEL_TYPE_INT, 0, offsetof(MissilesRecord, nEMin), nullptr},
    {"EMax", EXCEL_TYPE_INT, 0, offsetof(MissilesRecord, nEMax), nullptr},
    {"MinELev1", EXCEL_TYPE_INT, 0, offsetof(MissilesRecord, nMinELev1), nullptr},
    {"MinELev2", EXCEL_TYPE_INT, 0, offsetof(MissilesRecord, nMinELev2), nullptr},
    {"MinELev3", EXCEL_TYPE_INT, 0, offsetof(MissilesRecord, nMinELev3), nullptr},
    {"MinELev4", EXCEL_TYPE_INT, 0, offsetof(MissilesRecord, nMinELev4), nullptr},
    {"MinELev5", EXCEL_TYPE_INT, 0, offsetof(MissilesRecord, nMinELev5), nullptr},
    {"MaxELev1", EXCEL_TYPE_INT, 0, offsetof(MissilesRecord, nMaxELev1), nullptr},
    {"MaxELev2", EXCEL_TYPE_INT, 0, offsetof(MissilesRecord, nMaxELev2), nullptr},
    {"MaxELev3", EXCEL_TYPE_INT, 0, offsetof(MissilesRecord, nMaxELev3), nullptr},
    {"MaxELev4", EXCEL_TYPE_INT, 0, offsetof(MissilesRecord, nMaxELev4), nullptr},
    {"MaxELev5", EXCEL_TYPE_INT, 0, offsetof(MissilesRecord, nMaxELev5), nullptr},
    {"EDmgSymPerCalc", EXCEL_TYPE_CALLBACK_C, 0, offsetof(MissilesRecord, nEDmgSymPerCalc), ExcelLinkColumn(DataTablesCompileMissileFormula)},
    {"ELen", EXCEL_TYPE_INT, 0, offsetof(MissilesRecord, nELen), nullptr},
    {"ELevLen1", EXCEL_TYPE_INT, 0, offsetof(MissilesRecord, nELevLen1), nullptr},
    {"ELevLen2", EXCEL_TYPE_INT, 0, offsetof(MissilesRecord, nELevLen2), nullptr},
    {"ELevLen3", EXCEL_TYPE_INT, 0, offsetof(MissilesRecord, nELevLen3), nullptr},
    {"CltSrcTown", EXCEL_TYPE_BYTE, 0, offsetof(MissilesRecord, nCltSrcTown), nullptr},
    {"SrcDamage", EXCEL_TYPE_BYTE, 0, offsetof(MissilesRecord, nSrcDamage), nullptr},
    {"SrcMissDmg", EXCEL_TYPE_BYTE, 0, offsetof(MissilesRecord, nSrcMissDmg), nullptr},
    {"Holy", EXCEL_TYPE_BYTE, 0, offsetof(MissilesRecord, nHoly), nullptr},
    {"Light", EXCEL_TYPE_BYTE, 0, offsetof(MissilesRecord, nLight), nullptr},
    {"Flicker", EXCEL_TYPE_BYTE, 0, offsetof(MissilesRecord, nFlicker), nullptr},
    {"Red", EXCEL_TYPE_BYTE, 0, offsetof(MissilesRecord, nRed), nullptr},
    {"Green", EXCEL_TYPE_BYTE, 0, offsetof(MissilesRecord, nGreen), nullptr},
    {"Blue", EXCEL_TYPE_BYTE, 0, offsetof(MissilesRecord, nBlue), nullptr},
    {"InitSteps", EXCEL_TYPE_BYTE, 0, offsetof(MissilesRecord, nInitSteps), nullptr},
    {"Activate", EXCEL_TYPE_BYTE, 0, offsetof(MissilesRecord, nActivate), nullptr},
    {"LoopAnim", EXCEL_TYPE_BYTE, 0, offsetof(MissilesRecord, nLoopAnim), nullptr},
    {"CelFile", EXCEL_TYPE_ASCII, 63, offsetof(MissilesRecord, szCelFile), nullptr},
    {"AnimLen", EXCEL_TYPE_BYTE, 0, offsetof(MissilesRecord, nAnimLen), nullptr},
    {"RandStart", EXCEL_TYPE_INT, 0, offsetof(MissilesRecord, nRandStart), nullptr},
    {"SubLoop", EXCEL_TYPE_BYTE, 0, offsetof(MissilesRecord, nSubLoop), nullptr},
    {"SubStart", EXCEL_TYPE_BYTE, 0, offsetof(MissilesRecord, nSubStart), nullptr},
    {"SubStop", EXCEL_TYPE_BYTE, 0, offsetof(MissilesRecord, nSubStop), nullptr},
    {"CollideType", EXCEL_TYPE_BYTE, 0, offsetof(MissilesRecord, nCollideType), nullptr},
    {"Collision", EXCEL_TYPE_BYTE, 0, offsetof(MissilesRecord, nCollision), nullptr},
    {"ClientCol", EXCEL_TYPE_BYTE, 0, offsetof(MissilesRecord, nClientCol), nullptr},
    {"CollideKill", EXCEL_TYPE_BYTE, 0, offsetof(MissilesRecord, nCollideKill), nullptr},
    {"CollideFriend", EXCEL_TYPE_BYTE, 0, offsetof(MissilesRecord, nCollideFriend), nullptr},
    {"NextHit", EXCEL_TYPE_BYTE, 0, offsetof(MissilesRecord, nNextHit), nullptr},
    {"NextDelay", EXCEL_TYPE_BYTE, 0, offsetof(MissilesRecord, nNextDelay), nullptr},
    {"Size", EXCEL_TYPE_BYTE, 0, offsetof(MissilesRecord, nSize), nullptr},
    {"ToHit", EXCEL_TYPE_BYTE, 0, offsetof(MissilesRecord, nToHit), nullptr},
    {"AlwaysExplode", EXCEL_TYPE_BYTE, 0, offsetof(MissilesRecord, nAlwaysExplode), nullptr},
    {"Trans", EXCEL_TYPE_BYTE, 0, offsetof(MissilesRecord, nTrans), nullptr},
    {"Qty", EXCEL_TYPE_BYTE, 0, offsetof(MissilesRecord, nQty), nullptr},
    {"SpecialSetup", EXCEL_TYPE_INT, 0, offsetof(MissilesRecord, nSpecialSetup), nullptr},
    {"Skill", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(MissilesRecord, wSkill), ExcelLinkIndex(&T.pSkillNameListIndex)},
    {"HitShift", EXCEL_TYPE_BYTE, 0, offsetof(MissilesRecord, nHitShift), nullptr},
    {"DamageRate", EXCEL_TYPE_INT, 0, offsetof(MissilesRecord, nDamageRate), nullptr},
    {"NumDirections", EXCEL_TYPE_BYTE, 0, offsetof(MissilesRecord, nNumDirections), nullptr},
    {"AnimSpeed", EXCEL_TYPE_BYTE, 0, offsetof(MissilesRecord, nAnimSpeed), nullptr},
    {"LocalBlood", EXCEL_TYPE_BYTE, 0, offsetof(MissilesRecord, nLocalBlood), nullptr},
    {"end", EXCEL_TYPE_END, 0, 0, nullptr},
};

// The values are positions in kNames of DataTablesMissileFormulaFunction, so both lists must keep
// the same order. Swapping "skill" and "miss" in one of them would make skill names be looked up
// among the missiles.
enum : i32 { kFuncMin, kFuncMax, kFuncRand, kFuncSkill, kFuncMiss };

}  // namespace

// Compares without regard to case and over the whole word: "MAX" gives 1, while "mi" and "minimum"
// both give -1, because the comparison takes in the terminating zero of the shorter word. The
// result comes back to DataTablesMissileFormulaSymbol as its function argument.
i32 DataTablesMissileFormulaFunction(const char* name) {
  static const char* const kNames[] = {"min", "max", "rand", "skill", "miss"};
  // The bound is written out, so a name added to kNames is not found until the 5 is raised with
  // it.
  for (i32 i = 0; i < 5; ++i)
    if (strncasecmp(name, kNames[i], 32) == 0) return i;
  return -1;
}

// Resolves a name in a formula to a number, or -1 if it is unknown. What the number means depends
// on *constant: 1 is stored when the result is itself a skill or missile row, and otherwise
// *constant keeps the value the caller gave it and the result is an entry of a calc code index.
// The same word can therefore resolve differently inside skill(), inside miss() and elsewhere.
i32 DataTablesMissileFormulaSymbol(const char* name, i32* constant, i32 op, i32 function) {
  // With any other op the function argument is ignored and the name goes straight to the missile
  // calc codes at the end.
  const bool inCall = op == 1;
  if (inCall && function == kFuncSkill && T.pSkillNameListIndex) {
    i32 skill = ExcelIndexGetIndexFromStr(T.pSkillNameListIndex, name, 0);
    // Row 0 is a valid skill, so the test is for 0 or more, not for non-zero.
    if (skill >= 0) {
      *constant = 1;
      return skill;
    }
    // Inside skill() a word that is no skill name is tried as a skill calc code and the search
    // ends there. It does not fall through to the missile codes, so a code known only to the
    // missile index gives -1 here.
    return T.pSkillCalcIndex ? ExcelIndexGetIndexFromCode(T.pSkillCalcIndex, DataTablesMakeCode(name), 0) : -1;
  }
  // Unlike the skill case, a word that is no missile name falls through to the missile calc codes
  // below, because miss() and a plain formula share that one code index.
  if (inCall && function == kFuncMiss && T.pMissilesIndex) {
    i32 missile = ExcelIndexGetIndexFromStr(T.pMissilesIndex, name, 0);
    if (missile >= 0) {
      *constant = 1;
      return missile;
    }
  }
  // Reached by plain symbols, by unmatched words in miss(), by words in the other functions, and
  // by words in skill() when no skill name index is loaded.
  return T.pMissCalcIndex ? ExcelIndexGetIndexFromCode(T.pMissCalcIndex, DataTablesMakeCode(name), 0) : -1;
}

// One callback serves all seven formula columns; the offset from kColumns tells it which field of
// the record receives the result. The last three parameters are there to fit the callback
// signature and are not used.
i32 DataTablesCompileMissileFormula(const char* text, void* record, u32 offset, u32, i32, i32) {
  // Without a record there is no field to write the offset to, so nothing is compiled and the code
  // buffer stays as it was.
  if (!record) return 0;
  // The buffer pointer, size and capacity go in by address, so the compiler can add code and
  // replace the buffer while rows are still being read. This is why a record must hold an offset:
  // a pointer stored for an early row would be left dangling if the buffer moved later.
  return DataTablesCompileFormulaCell(text, static_cast<u8*>(record) + offset, &T.pbMissilesCode,
                                      &T.nMissilesCodeSize, &T.nMissilesCodeCapacity,
                                      DataTablesMissileFormulaFunction, nullptr, DataTablesMissileFormulaSymbol);
}

// Needs the rows and the final code size in place. The clamp changes the records directly and runs
// over all rows before the check, so collision types are already limited even when the function
// returns false. *badRow starts at -1, meaning no particular row.
bool DataTablesFixMissiles(char* why, u32 whySize, i32* badRow) {
  *badRow = -1;
  for (i32 r = 0; r < T.nNumMissiles; ++r) {
    MissilesRecord& m = T.ptMissiles[r];
    // A collision type of 12 becomes 8; values from 0 to 8 stay as they are.
    if (m.nCollideType > MISSILES_MAX_COLLIDE_TYPE) m.nCollideType = MISSILES_MAX_COLLIDE_TYPE;
  }
  return DataTablesCheckFormulaOffsets(T.ptMissiles, T.nNumMissiles, sizeof(MissilesRecord), kMissileFormulaOffsets,
                                       NUM_MISSILE_FORMULAS, T.nMissilesCodeSize, why, whySize, badRow);
}

void DataTablesLoadMissiles(HKARCHIVE archive) {
  // The index has to exist before the rows are read: the "Missile" column enters names in it, and
  // the explosion and sub-missile columns look names up in it. The sound, overlay, element type
  // and skill indexes that kColumns links to are not created here, so links to them depend on what
  // those hold at this moment.
  T.pMissilesIndex = ExcelIndexCreate(__FILE__, __LINE__);
  i32 rows = 0;
  T.ptMissiles = static_cast<MissilesRecord*>(
      DataTablesLoadTable(archive, "missiles", kColumns, &rows, sizeof(MissilesRecord)));
  T.nNumMissiles = rows;
  // 0 and 2 are the offset and width in bytes of wMissile, the key field of the record.
  DataTablesLogKeyRepeat("missiles", "Missile", T.ptMissiles, rows, sizeof(MissilesRecord), 0, 2);
  // Comes after the rows, whose formula columns may add to this same buffer, and before the check,
  // which compares offsets with the final size.
  DataTablesLoadCodeBin(archive, "misscode", &T.pbMissilesCode, &T.nMissilesCodeSize, &T.nMissilesCodeCapacity);
  char why[160];
  i32 bad = -1;
  // A formula offset outside the code would make later readers run past the buffer, so a failed
  // check stops here with the row and the reason instead of leaving the table in use.
  if (!DataTablesFixMissiles(why, sizeof(why), &bad)) DataTablesFatal("missiles", bad, why, __LINE__);
}

// Releases the three allocations and resets each pointer and count, which puts the state back to
// where DataTablesLoadMissiles can start again. Records and code pointers handed out earlier are
// invalid afterwards.
void DataTablesFreeMissiles() {
  if (T.pbMissilesCode) MEM_FREE(T.pbMissilesCode);
  // Pointer, size and capacity describe one buffer and are reset together; a leftover capacity
  // would claim room in a buffer that is gone.
  T.pbMissilesCode = nullptr;
  T.nMissilesCodeSize = 0;
  T.nMissilesCodeCapacity = 0;
  DataTablesFreeRecords(T.ptMissiles);
  T.ptMissiles = nullptr;
  ExcelIndexFree(T.pMissilesIndex);
  T.pMissilesIndex = nullptr;
  // DataTablesFixMissiles loops by this count without testing the array pointer, so the count must
  // not outlive the records.
  T.nNumMissiles = 0;
}

// Returns a pointer into the table itself, so a write through it changes the missile for every
// user. A link of 0xFFFF can be passed straight in: it arrives as 65535 and gives null as long as
// the table has no more than 65535 rows.
MissilesRecord* DataTablesGetMissileRecord(i32 missile) {
  if (!T.ptMissiles || missile < 0 || missile >= T.nNumMissiles) return nullptr;
  return &T.ptMissiles[missile];
}

// nMaxVel is not applied here, so a caller that needs the limit must apply it. With nVel 10 and
// nVelLev 3, level 5 gives 15 / 8 = 1 and a speed of 11; level -5 gives -1 and a speed of 9.
i32 DataTablesGetMissileVelocity(i32 missile, i32 level) {
  const MissilesRecord* m = DataTablesGetMissileRecord(missile);
  if (!m) return 0;
  // Multiplying before dividing keeps the small steps: 3 / 8 first would be 0 at every level. The
  // product is formed in 64 bits because 255 times a level above 8421504 no longer fits in 32.
  i64 step = static_cast<i64>(m->nVelLev) * level / 8;
  return static_cast<i32>(m->nVel + step);
}

// The length runs to the end of the whole buffer, not of the one formula: in a buffer of 100
// bytes, offset 40 gives 60, even if other formulas follow. It is a limit for reading, and the
// reader has to find the formula's own end in the code. It is set to 0 first, so a null result
// comes with length 0.
const u8* DataTablesGetMissileCode(i32 offset, i32* length) {
  *length = 0;
  // An offset equal to the size is refused too, so a non-null result has at least one byte to
  // read.
  if (!T.pbMissilesCode || offset < 0 || offset >= T.nMissilesCodeSize) return nullptr;
  *length = T.nMissilesCodeSize - offset;
  // The pointer holds until the buffer is freed or replaced, so keep the offset rather than the
  // pointer across a reload.
  return T.pbMissilesCode + offset;
}
