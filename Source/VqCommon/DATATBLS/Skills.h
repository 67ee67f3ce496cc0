// Skills of players and monsters (needs, costs, functions, missiles, auras,
// passives, summons, damage and the formulas of every value that grows with
// the skill level) and their descriptions. One loader takes both tables and
// derives the class skill lists, the passive list and the pet types' summons.
#pragma once

#include <cstddef>

#include "Platform/PlatTypes.h"
#include "Tessel/KFile.h"

// Both tables hold fewer rows than this.
inline constexpr i32 MAX_SKILLS = 32767;
inline constexpr i32 NUM_PLAYER_CLASSES = 7;
inline constexpr i32 NUM_SKILL_FORMULAS = 36;
inline constexpr i32 NUM_SKILLDESC_LINES = 17;
inline constexpr i32 NUM_SKILLDESC_FORMULAS = 8 + 2 * NUM_SKILLDESC_LINES;

// Skill flags: flag n is bit n % 8 of byte n / 8 of the flag bytes.
enum SkillFlag : i32 {
  SKILL_FLAG_PASSIVE = 4,
  SKILL_FLAG_AURA = 5,
  SKILL_FLAG_WARP = 38,
};

// skills, 572 bytes a record. Links hold a row, -1 (0xFF for a byte) none;
// formulas an offset into the skills code, -1 none.
struct SkillsRecord {
  u16 wSkill;
  u8 reserved2[2];
  u8 abFlags[8];  // flags 0-38
  u8 nCharclass;
  u8 reserved13[3];
  u8 nAnim;
  u8 nMonanim;
  u8 nSeqtrans;
  u8 nSeqnum;
  u8 nRange;
  u8 nSelectProc;
  u8 nSeqinput;
  u8 reserved23[1];
  i16 nItypea1;
  i16 nItypea2;
  i16 nItypea3;
  i16 nItypeb1;
  i16 nItypeb2;
  i16 nItypeb3;
  i16 nEtypea1;
  i16 nEtypea2;
  i16 nEtypeb1;
  i16 nEtypeb2;
  i16 nSrvstfunc;
  i16 nSrvdofunc;
  i16 nSrvprgfunc1;
  i16 nSrvprgfunc2;
  i16 nSrvprgfunc3;
  u8 reserved54[2];
  i32 nPrgcalc1;
  i32 nPrgcalc2;
  i32 nPrgcalc3;
  u8 nPrgdam;
  u8 reserved69[1];
  i16 nSrvmissile;
  i16 nSrvmissilea;
  i16 nSrvmissileb;
  i16 nSrvmissilec;
  i16 nSrvoverlay;
  i32 nAurafilter;
  i16 nAurastat1;
  i16 nAurastat2;
  i16 nAurastat3;
  i16 nAurastat4;
  i16 nAurastat5;
  i16 nAurastat6;
  i32 nAuralencalc;
  i32 nAurarangecalc;
  i32 nAurastatcalc1;
  i32 nAurastatcalc2;
  i32 nAurastatcalc3;
  i32 nAurastatcalc4;
  i32 nAurastatcalc5;
  i32 nAurastatcalc6;
  i16 nAurastate;
  i16 nAuratargetstate;
  i16 nAuraevent1;
  i16 nAuraevent2;
  i16 nAuraevent3;
  i16 nAuraeventfunc1;
  i16 nAuraeventfunc2;
  i16 nAuraeventfunc3;
  i16 nAuratgtevent;
  i16 nAuratgteventfunc;
  i16 nPassivestate;
  i16 nPassiveitype;
  i16 nPassivestat1;
  i16 nPassivestat2;
  i16 nPassivestat3;
  i16 nPassivestat4;
  i16 nPassivestat5;
  u8 reserved162[2];
  i32 nPassivecalc1;
  i32 nPassivecalc2;
  i32 nPassivecalc3;
  i32 nPassivecalc4;
  i32 nPassivecalc5;
  i16 nPassiveevent;
  i16 nPassiveeventfunc;
  i16 nSummon;
  u8 nPettype;
  u8 nSummode;
  i32 nPetmax;
  i16 nSumskill1;
  i16 nSumskill2;
  i16 nSumskill3;
  i16 nSumskill4;
  i16 nSumskill5;
  u8 reserved206[2];
  i32 nSumsk1calc;
  i32 nSumsk2calc;
  i32 nSumsk3calc;
  i32 nSumsk4calc;
  i32 nSumsk5calc;
  i16 nSumumod;
  i16 nSumoverlay;
  i16 nCltmissile;
  i16 nCltmissilea;
  i16 nCltmissileb;
  i16 nCltmissilec;
  i16 nCltmissiled;
  i16 nCltstfunc;
  i16 nCltdofunc;
  i16 nCltprgfunc1;
  i16 nCltprgfunc2;
  i16 nCltprgfunc3;
  i16 nStsound;
  i16 nStsoundclass;
  i16 nDosound;
  i16 nDosoundA;
  i16 nDosoundB;
  i16 nCastoverlay;
  i16 nTgtoverlay;
  i16 nTgtsound;
  i16 nPrgoverlay;
  i16 nPrgsound;
  i16 nCltoverlaya;
  i16 nCltoverlayb;
  i32 nCltcalc1;
  i32 nCltcalc2;
  i32 nCltcalc3;
  u8 nItemTarget;
  u8 reserved289[1];
  i16 nItemCastSound;
  i16 nItemCastOverlay;
  u8 reserved294[2];
  i32 nPerdelay;
  i16 nMaxlvl;
  i16 nResultFlags;
  i32 nHitFlags;
  i32 nHitClass;
  i32 nCalc1;
  i32 nCalc2;
  i32 nCalc3;
  i32 nCalc4;
  i32 nParam1;
  i32 nParam2;
  i32 nParam3;
  i32 nParam4;
  i32 nParam5;
  i32 nParam6;
  i32 nParam7;
  i32 nParam8;
  u8 nWeapsel;
  u8 reserved361[1];
  i16 nItemEffect;
  i16 nItemCltEffect;
  u8 reserved366[2];
  i32 nSkpoints;
  i16 nReqlevel;
  i16 nReqstr;
  i16 nReqdex;
  i16 nReqint;
  i16 nReqvit;
  i16 nReqskill1;
  i16 nReqskill2;
  i16 nReqskill3;
  i16 nStartmana;
  i16 nMinmana;
  i16 nManashift;
  i16 nMana;
  i16 nLvlmana;
  u8 nAttackrank;
  u8 nLineofsight;
  i32 nDelay;
  i16 nSkilldesc;
  u8 reserved406[2];
  i32 nToHit;
  i32 nLevToHit;
  i32 nToHitCalc;
  u8 nHitShift;
  u8 nSrcDam;
  u8 reserved422[2];
  i32 nMinDam;
  i32 nMaxDam;
  i32 nMinLevDam1;
  i32 nMinLevDam2;
  i32 nMinLevDam3;
  i32 nMinLevDam4;
  i32 nMinLevDam5;
  i32 nMaxLevDam1;
  i32 nMaxLevDam2;
  i32 nMaxLevDam3;
  i32 nMaxLevDam4;
  i32 nMaxLevDam5;
  i32 nDmgSymPerCalc;
  u8 nEType;
  u8 reserved477[3];
  i32 nEMin;
  i32 nEMax;
  i32 nEMinLev1;
  i32 nEMinLev2;
  i32 nEMinLev3;
  i32 nEMinLev4;
  i32 nEMinLev5;
  i32 nEMaxLev1;
  i32 nEMaxLev2;
  i32 nEMaxLev3;
  i32 nEMaxLev4;
  i32 nEMaxLev5;
  i32 nEDmgSymPerCalc;
  i32 nELen;
  i32 nELevLen1;
  i32 nELevLen2;
  i32 nELevLen3;
  i32 nELenSymPerCalc;
  u8 nRestrict;
  u8 reserved553[1];
  i16 nState1;
  i16 nState2;
  i16 nState3;
  u8 nAitype;
  u8 reserved561[1];
  i16 nAibonus;
  i32 nCostMult;
  i32 nCostAdd;
};
static_assert(sizeof(SkillsRecord) == 572);
static_assert(offsetof(SkillsRecord, wSkill) == 0 &&
              offsetof(SkillsRecord, nSeqnum) == 19 &&
              offsetof(SkillsRecord, nItypea3) == 28 &&
              offsetof(SkillsRecord, nEtypeb1) == 40 &&
              offsetof(SkillsRecord, nSrvprgfunc3) == 52 &&
              offsetof(SkillsRecord, nSrvmissilea) == 72 &&
              offsetof(SkillsRecord, nAurastat2) == 86 &&
              offsetof(SkillsRecord, nAurarangecalc) == 100 &&
              offsetof(SkillsRecord, nAurastatcalc6) == 124 &&
              offsetof(SkillsRecord, nAuraeventfunc1) == 138 &&
              offsetof(SkillsRecord, nPassiveitype) == 150 &&
              offsetof(SkillsRecord, nPassivecalc1) == 164 &&
              offsetof(SkillsRecord, nPassiveeventfunc) == 186 &&
              offsetof(SkillsRecord, nSumskill2) == 198 &&
              offsetof(SkillsRecord, nSumsk3calc) == 216 &&
              offsetof(SkillsRecord, nCltmissilea) == 234 &&
              offsetof(SkillsRecord, nCltprgfunc1) == 246 &&
              offsetof(SkillsRecord, nDosoundA) == 258 &&
              offsetof(SkillsRecord, nPrgsound) == 270 &&
              offsetof(SkillsRecord, nItemTarget) == 288 &&
              offsetof(SkillsRecord, nHitFlags) == 304 &&
              offsetof(SkillsRecord, nParam1) == 328 &&
              offsetof(SkillsRecord, nParam7) == 352 &&
              offsetof(SkillsRecord, nReqlevel) == 372 &&
              offsetof(SkillsRecord, nReqskill2) == 384 &&
              offsetof(SkillsRecord, nLvlmana) == 396 &&
              offsetof(SkillsRecord, nLevToHit) == 412 &&
              offsetof(SkillsRecord, nMinLevDam1) == 432 &&
              offsetof(SkillsRecord, nMaxLevDam2) == 456 &&
              offsetof(SkillsRecord, nEMin) == 480 &&
              offsetof(SkillsRecord, nEMinLev5) == 504 &&
              offsetof(SkillsRecord, nEDmgSymPerCalc) == 528 &&
              offsetof(SkillsRecord, nRestrict) == 552 &&
              offsetof(SkillsRecord, nCostMult) == 564 &&
              offsetof(SkillsRecord, nCostAdd) == 568);

// skilldesc, 288 bytes a record; formulas are offsets into the description code.
struct SkillDescRecord {
  u16 wSkillDesc;
  u8 nSkillPage;
  u8 nSkillRow;
  u8 nSkillColumn;
  u8 nListRow;
  u8 nListPool;
  u8 nIconCel;
  u16 wStrName;
  u16 wStrShort;
  u16 wStrLong;
  u16 wStrAlt;
  u16 wStrMana;
  i16 nDescDam;
  i16 nDescAtt;
  u8 reserved22[2];
  i32 nDdamCalc[2];
  u8 nDmElem[3];   // element, 255 none
  u8 reserved35;
  i32 nDmMin[3];
  i32 nDmMax[3];
  i16 nDescMissile[3];
  u8 nLineKind[NUM_SKILLDESC_LINES];
  u8 reserved83;
  u16 wTextA[NUM_SKILLDESC_LINES];
  u16 wTextB[NUM_SKILLDESC_LINES];
  i32 nCalcA[NUM_SKILLDESC_LINES];
  i32 nCalcB[NUM_SKILLDESC_LINES];
};
static_assert(sizeof(SkillDescRecord) == 288);
static_assert(offsetof(SkillDescRecord, wStrName) == 8 && offsetof(SkillDescRecord, nDescAtt) == 20 &&
              offsetof(SkillDescRecord, nDdamCalc) == 24 && offsetof(SkillDescRecord, nDmElem) == 32 &&
              offsetof(SkillDescRecord, nDmMin) == 36 && offsetof(SkillDescRecord, nDmMax) == 48 &&
              offsetof(SkillDescRecord, nDescMissile) == 60 && offsetof(SkillDescRecord, nLineKind) == 66 &&
              offsetof(SkillDescRecord, wTextA) == 84 && offsetof(SkillDescRecord, wTextB) == 118 &&
              offsetof(SkillDescRecord, nCalcA) == 152 && offsetof(SkillDescRecord, nCalcB) == 220);

// The offsets of the formula fields of each table's records.
extern const u32 kSkillFormulaOffsets[NUM_SKILL_FORMULAS];
extern const u32 kSkillDescFormulaOffsets[NUM_SKILLDESC_FORMULAS];

// Loads skills and skilldesc with their code twins "skillscode" and
// "skilldesccode" and builds the derived lists; too many rows, or a formula
// offset outside its code, end the load.
void DataTablesLoadSkills(HKARCHIVE archive);
void DataTablesFreeSkills();
// The column callbacks of the formula columns of skills and skilldesc.
i32 DataTablesCompileSkillFormula(const char* text, void* record, u32 offset, u32 sizeOrBit, i32 row, i32 column);
i32 DataTablesCompileSkillDescFormula(const char* text, void* record, u32 offset, u32 sizeOrBit, i32 row, i32 column);
// Formula vocabulary: "min" 0, "max" 1, "rand" 2, "skill" 3, "miss" 4,
// "stat" 5, "sklvl" 6 (three arguments; the others two); else -1.
i32 DataTablesSkillFormulaFunction(const char* name);
i32 DataTablesSkillFormulaArgCount(i32 function);
i32 DataTablesSkillFormulaSymbol(const char* name, i32* constant, i32 op, i32 function);
// The record, null outside the table.
SkillsRecord* DataTablesGetSkillsRecord(i32 skill);
// The description the skill names; null for a skill outside the table or one
// that names none within the descriptions.
SkillDescRecord* SkillsGetSkillDescRecord(i32 skill);
// The code of a formula offset and the bytes from there to the buffer's end;
// null for -1 or an offset outside the buffer.
const u8* DataTablesGetSkillCode(i32 offset, i32* length);
const u8* DataTablesGetSkillDescCode(i32 offset, i32* length);

// The post-load checks and derived data on the loaded rows and code: false
// with the table, row and reason when they break a rule.
bool DataTablesBuildSkills(const char** table, char* why, u32 whySize, i32* badRow);
