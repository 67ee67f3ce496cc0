/*
 * Builds the joined item table at load time and answers lookups on it by item index, item code,
 * old index and formula offset. The column list steers the reading of three tables with one record
 * layout; the loader copies them into one block, fills the code index if needed, then has
 * DataTablesBuildItems check the formulas and derive the old index list. State is split in two:
 * the descriptor in this source holds the records and the list, while the code index and formula
 * bytes sit in the shared DataTables. Lookups by index or code give null or -1 until a load has
 * run and again after DataTablesFreeItems.
 */
#include "VqCommon/DATATBLS/Items.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/ExcelIndex.h"
#include "Corbel/Src/ExcelTable.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/DataTbls.h"

// The same five fields that kColumns compiles through DataTablesCompileItemFormula.
// DataTablesBuildItems hands this list to the offset check, so a new formula column needs an entry
// here and a higher NUM_ITEM_FORMULAS, or its offsets go unchecked.
const u32 kItemFormulaOffsets[NUM_ITEM_FORMULAS] = {offsetof(ItemsRecord, nCalc1), offsetof(ItemsRecord, nCalc2), offsetof(ItemsRecord, nCalc3), offsetof(ItemsRecord, nLen), offsetof(ItemsRecord, nSpelldesccalc)};

namespace {

// Short name for the shared root record; the column links below take addresses of its members.
DataTables& T = sgtDataTables;
// Starts zeroed, so nSize is 0 and the index lookups reject any input before the first load.
ItemStatsDataTblDesc sgtItemStatsDataTblDesc{};

// One layout serves weapons, armor and misc. Index links hold the address of a DataTables pointer,
// not its value, so the list can exist before the indexes do. Text columns allow 31 characters in
// a 32 byte field, which leaves room for the terminator. The shop columns address abStore as a
// flat run of five groups of 17: Min from 0, Max from 17, MagicMin from 34, MagicMax from 51,
// MagicLvl from 68. ZuruMagicMin is shop 3 of group 2, so 2 * 17 + 3 = 37. The loader gets no
// column count, so the "end" row must stay last.
const DataTableColumn kColumns[] = {
    {"flippyfile", EXCEL_TYPE_ASCII, 31, offsetof(ItemsRecord, szFlippyfile), nullptr},
    {"invfile", EXCEL_TYPE_ASCII, 31, offsetof(ItemsRecord, szInvfile), nullptr},
    {"uniqueinvfile", EXCEL_TYPE_ASCII, 31, offsetof(ItemsRecord, szUniqueinvfile), nullptr},
    {"setinvfile", EXCEL_TYPE_ASCII, 31, offsetof(ItemsRecord, szSetinvfile), nullptr},
    {"code", EXCEL_TYPE_CODE_KEY, 0, offsetof(ItemsRecord, dwCode), ExcelLinkIndex(&T.pItemsCodeIndex)},
    {"normcode", EXCEL_TYPE_CODE, 0, offsetof(ItemsRecord, dwNormcode), nullptr},
    {"ubercode", EXCEL_TYPE_CODE, 0, offsetof(ItemsRecord, dwUbercode), nullptr},
    {"ultracode", EXCEL_TYPE_CODE, 0, offsetof(ItemsRecord, dwUltracode), nullptr},
    {"alternategfx", EXCEL_TYPE_CODE, 0, offsetof(ItemsRecord, dwAlternategfx), nullptr},
    {"pSpell", EXCEL_TYPE_INT, 0, offsetof(ItemsRecord, nPSpell), nullptr},
    {"state", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(ItemsRecord, nState), ExcelLinkIndex(&T.pStatesIndex)},
    {"cstate1", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(ItemsRecord, nCstate1), ExcelLinkIndex(&T.pStatesIndex)},
    {"cstate2", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(ItemsRecord, nCstate2), ExcelLinkIndex(&T.pStatesIndex)},
    {"stat1", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(ItemsRecord, nStat1), ExcelLinkIndex(&T.pItemStatCostIndex)},
    {"stat2", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(ItemsRecord, nStat2), ExcelLinkIndex(&T.pItemStatCostIndex)},
    {"stat3", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(ItemsRecord, nStat3), ExcelLinkIndex(&T.pItemStatCostIndex)},
    {"calc1", EXCEL_TYPE_CALLBACK_C, 0, offsetof(ItemsRecord, nCalc1), ExcelLinkColumn(DataTablesCompileItemFormula)},
    {"calc2", EXCEL_TYPE_CALLBACK_C, 0, offsetof(ItemsRecord, nCalc2), ExcelLinkColumn(DataTablesCompileItemFormula)},
    {"calc3", EXCEL_TYPE_CALLBACK_C, 0, offsetof(ItemsRecord, nCalc3), ExcelLinkColumn(DataTablesCompileItemFormula)},
    {"len", EXCEL_TYPE_CALLBACK_C, 0, offsetof(ItemsRecord, nLen), ExcelLinkColumn(DataTablesCompileItemFormula)},
    {"spelldesc", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, nSpelldesc), nullptr},
    {"spelldescstr", EXCEL_TYPE_STRING_KEY, 0, offsetof(ItemsRecord, wSpelldescstr), ExcelLinkStringKey(DataTablesGetStringIndex)},
    {"spelldesccalc", EXCEL_TYPE_CALLBACK_C, 0, offsetof(ItemsRecord, nSpelldesccalc), ExcelLinkColumn(DataTablesCompileItemFormula)},
    {"BetterGem", EXCEL_TYPE_CODE, 0, offsetof(ItemsRecord, dwBetterGem), nullptr},
    {"wclass", EXCEL_TYPE_CODE, 0, offsetof(ItemsRecord, dwWclass), nullptr},
    {"2handedwclass", EXCEL_TYPE_CODE, 0, offsetof(ItemsRecord, dwX2handedwclass), nullptr},
    {"TMogType", EXCEL_TYPE_CODE, 0, offsetof(ItemsRecord, dwTMogType), nullptr},
    {"minac", EXCEL_TYPE_INT, 0, offsetof(ItemsRecord, nMinac), nullptr},
    {"maxac", EXCEL_TYPE_INT, 0, offsetof(ItemsRecord, nMaxac), nullptr},
    {"gamble cost", EXCEL_TYPE_INT, 0, offsetof(ItemsRecord, nGambleCost), nullptr},
    {"speed", EXCEL_TYPE_INT, 0, offsetof(ItemsRecord, nSpeed), nullptr},
    {"bitfield1", EXCEL_TYPE_INT, 0, offsetof(ItemsRecord, nBitfield1), nullptr},
    {"cost", EXCEL_TYPE_INT, 0, offsetof(ItemsRecord, nCost), nullptr},
    {"minstack", EXCEL_TYPE_INT, 0, offsetof(ItemsRecord, nMinstack), nullptr},
    {"maxstack", EXCEL_TYPE_INT, 0, offsetof(ItemsRecord, nMaxstack), nullptr},
    {"spawnstack", EXCEL_TYPE_INT, 0, offsetof(ItemsRecord, nSpawnstack), nullptr},
    {"gemoffset", EXCEL_TYPE_INT, 0, offsetof(ItemsRecord, nGemoffset), nullptr},
    {"namestr", EXCEL_TYPE_STRING_KEY, 0, offsetof(ItemsRecord, wNamestr), ExcelLinkStringKey(DataTablesGetStringIndex)},
    {"version", EXCEL_TYPE_SHORT, 0, offsetof(ItemsRecord, nVersion), nullptr},
    {"auto prefix", EXCEL_TYPE_SHORT, 0, offsetof(ItemsRecord, nAutoPrefix), nullptr},
    {"missiletype", EXCEL_TYPE_SHORT, 0, offsetof(ItemsRecord, nMissiletype), nullptr},
    {"rarity", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, nRarity), nullptr},
    {"level", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, nLevel), nullptr},
    {"mindam", EXCEL_TYPE_UBYTE, 0, offsetof(ItemsRecord, nMindam), nullptr},
    {"maxdam", EXCEL_TYPE_UBYTE, 0, offsetof(ItemsRecord, nMaxdam), nullptr},
    {"minmisdam", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, nMinmisdam), nullptr},
    {"maxmisdam", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, nMaxmisdam), nullptr},
    {"2handmindam", EXCEL_TYPE_UBYTE, 0, offsetof(ItemsRecord, nX2handmindam), nullptr},
    {"2handmaxdam", EXCEL_TYPE_UBYTE, 0, offsetof(ItemsRecord, nX2handmaxdam), nullptr},
    {"rangeadder", EXCEL_TYPE_UBYTE, 0, offsetof(ItemsRecord, nRangeadder), nullptr},
    {"strbonus", EXCEL_TYPE_SHORT, 0, offsetof(ItemsRecord, nStrbonus), nullptr},
    {"dexbonus", EXCEL_TYPE_SHORT, 0, offsetof(ItemsRecord, nDexbonus), nullptr},
    {"reqstr", EXCEL_TYPE_SHORT, 0, offsetof(ItemsRecord, nReqstr), nullptr},
    {"reqdex", EXCEL_TYPE_SHORT, 0, offsetof(ItemsRecord, nReqdex), nullptr},
    {"absorbs", EXCEL_TYPE_UBYTE, 0, offsetof(ItemsRecord, nAbsorbs), nullptr},
    {"invwidth", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, nInvwidth), nullptr},
    {"invheight", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, nInvheight), nullptr},
    {"block", EXCEL_TYPE_UBYTE, 0, offsetof(ItemsRecord, nBlock), nullptr},
    {"durability", EXCEL_TYPE_UBYTE, 0, offsetof(ItemsRecord, nDurability), nullptr},
    {"nodurability", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, nNodurability), nullptr},
    {"missile", EXCEL_TYPE_UBYTE, 0, offsetof(ItemsRecord, nMissile), nullptr},
    {"component", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, nComponent), nullptr},
    {"rArm", EXCEL_TYPE_UBYTE, 0, offsetof(ItemsRecord, nRArm), nullptr},
    {"lArm", EXCEL_TYPE_UBYTE, 0, offsetof(ItemsRecord, nLArm), nullptr},
    {"torso", EXCEL_TYPE_UBYTE, 0, offsetof(ItemsRecord, nTorso), nullptr},
    {"legs", EXCEL_TYPE_UBYTE, 0, offsetof(ItemsRecord, nLegs), nullptr},
    {"rspad", EXCEL_TYPE_UBYTE, 0, offsetof(ItemsRecord, nRspad), nullptr},
    {"lspad", EXCEL_TYPE_UBYTE, 0, offsetof(ItemsRecord, nLspad), nullptr},
    {"2handed", EXCEL_TYPE_UBYTE, 0, offsetof(ItemsRecord, nX2handed), nullptr},
    {"useable", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, nUseable), nullptr},
    {"type", EXCEL_TYPE_CODE_TO_WORD, 0, offsetof(ItemsRecord, nType), ExcelLinkIndex(&T.pItemTypesIndex)},
    {"type2", EXCEL_TYPE_CODE_TO_WORD, 0, offsetof(ItemsRecord, nType2), ExcelLinkIndex(&T.pItemTypesIndex)},
    {"subtype", EXCEL_TYPE_UBYTE, 0, offsetof(ItemsRecord, nSubtype), nullptr},
    {"dropsound", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(ItemsRecord, nDropsound), ExcelLinkIndex(&T.pSoundsIndex)},
    {"usesound", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(ItemsRecord, nUsesound), ExcelLinkIndex(&T.pSoundsIndex)},
    {"dropsfxframe", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, nDropsfxframe), nullptr},
    {"unique", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, nUnique), nullptr},
    {"quest", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, nQuest), nullptr},
    {"questdiffcheck", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, nQuestdiffcheck), nullptr},
    {"transparent", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, nTransparent), nullptr},
    {"transtbl", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, nTranstbl), nullptr},
    {"lightradius", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, nLightradius), nullptr},
    {"belt", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, nBelt), nullptr},
    {"autobelt", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, nAutobelt), nullptr},
    {"stackable", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, nStackable), nullptr},
    {"spawnable", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, nSpawnable), nullptr},
    {"spellicon", EXCEL_TYPE_UBYTE, 0, offsetof(ItemsRecord, nSpellicon), nullptr},
    {"durwarning", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, nDurwarning), nullptr},
    {"qntwarning", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, nQntwarning), nullptr},
    {"hasinv", EXCEL_TYPE_UBYTE, 0, offsetof(ItemsRecord, nHasinv), nullptr},
    {"gemsockets", EXCEL_TYPE_UBYTE, 0, offsetof(ItemsRecord, nGemsockets), nullptr},
    {"Transmogrify", EXCEL_TYPE_UBYTE, 0, offsetof(ItemsRecord, nTransmogrify), nullptr},
    {"TMogMin", EXCEL_TYPE_UBYTE, 0, offsetof(ItemsRecord, nTMogMin), nullptr},
    {"TMogMax", EXCEL_TYPE_UBYTE, 0, offsetof(ItemsRecord, nTMogMax), nullptr},
    {"hit class", EXCEL_TYPE_CODE_TO_BYTE, 0, offsetof(ItemsRecord, nHitClass), ExcelLinkIndex(&T.pHitClassIndex)},
    {"1or2handed", EXCEL_TYPE_UBYTE, 0, offsetof(ItemsRecord, nX1or2handed), nullptr},
    {"gemapplytype", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, nGemapplytype), nullptr},
    {"levelreq", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, nLevelreq), nullptr},
    {"magic lvl", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, nMagicLvl), nullptr},
    {"Transform", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, nTransform), nullptr},
    {"InvTrans", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, nInvTrans), nullptr},
    {"compactsave", EXCEL_TYPE_UBYTE, 0, offsetof(ItemsRecord, nCompactsave), nullptr},
    {"SkipName", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, nSkipName), nullptr},
    {"Nameable", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, nNameable), nullptr},
    {"NightmareUpgrade", EXCEL_TYPE_CODE, 0, offsetof(ItemsRecord, dwNightmareUpgrade), nullptr},
    {"HellUpgrade", EXCEL_TYPE_CODE, 0, offsetof(ItemsRecord, dwHellUpgrade), nullptr},
    {"PermStoreItem", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, nPermStoreItem), nullptr},
    {"multibuy", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, nMultibuy), nullptr},
    {"DezuvMin", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 0, nullptr},
    {"ZivodMin", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 1, nullptr},
    {"RuziroMin", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 2, nullptr},
    {"ZuruMin", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 3, nullptr},
    {"VevoroveMin", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 4, nullptr},
    {"ZozozavMin", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 5, nullptr},
    {"DeraziMin", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 6, nullptr},
    {"RidevMin", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 7, nullptr},
    {"ZeruzMin", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 8, nullptr},
    {"ZidizMin", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 9, nullptr},
    {"DovedadMin", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 10, nullptr},
    {"ZoraMin", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 11, nullptr},
    {"ZuvorMin", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 12, nullptr},
    {"VovarizMin", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 13, nullptr},
    {"ZurivMin", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 14, nullptr},
    {"DizoraMin", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 15, nullptr},
    {"DuzezaMin", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 16, nullptr},
    {"DezuvMax", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 17, nullptr},
    {"ZivodMax", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 18, nullptr},
    {"RuziroMax", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 19, nullptr},
    {"ZuruMax", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 20, nullptr},
    {"VevoroveMax", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 21, nullptr},
    {"ZozozavMax", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 22, nullptr},
    {"DeraziMax", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 23, nullptr},
    {"RidevMax", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 24, nullptr},
    {"ZeruzMax", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 25, nullptr},
    {"ZidizMax", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 26, nullptr},
    {"DovedadMax", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 27, nullptr},
    {"ZoraMax", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 28, nullptr},
    {"ZuvorMax", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 29, nullptr},
    {"VovarizMax", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 30, nullptr},
    {"ZurivMax", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 31, nullptr},
    {"DizoraMax", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 32, nullptr},
    {"DuzezaMax", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 33, nullptr},
    {"DezuvMagicMin", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 34, nullptr},
    {"ZivodMagicMin", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 35, nullptr},
    {"RuziroMagicMin", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 36, nullptr},
    {"ZuruMagicMin", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 37, nullptr},
    {"VevoroveMagicMin", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 38, nullptr},
    {"ZozozavMagicMin", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 39, nullptr},
    {"DeraziMagicMin", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 40, nullptr},
    {"RidevMagicMin", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 41, nullptr},
    {"ZeruzMagicMin", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 42, nullptr},
    {"ZidizMagicMin", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 43, nullptr},
    {"DovedadMagicMin", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 44, nullptr},
    {"ZoraMagicMin", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 45, nullptr},
    {"ZuvorMagicMin", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 46, nullptr},
    {"VovarizMagicMin", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 47, nullptr},
    {"ZurivMagicMin", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 48, nullptr},
    {"DizoraMagicMin", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 49, nullptr},
    {"DuzezaMagicMin", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 50, nullptr},
    {"DezuvMagicMax", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 51, nullptr},
    {"ZivodMagicMax", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 52, nullptr},
    {"RuziroMagicMax", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 53, nullptr},
    {"ZuruMagicMax", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 54, nullptr},
    {"VevoroveMagicMax", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 55, nullptr},
    {"ZozozavMagicMax", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 56, nullptr},
    {"DeraziMagicMax", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 57, nullptr},
    {"RidevMagicMax", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 58, nullptr},
    {"ZeruzMagicMax", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 59, nullptr},
    {"ZidizMagicMax", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 60, nullptr},
    {"DovedadMagicMax", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 61, nullptr},
    {"ZoraMagicMax", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 62, nullptr},
    {"ZuvorMagicMax", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 63, nullptr},
    {"VovarizMagicMax", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 64, nullptr},
    {"ZurivMagicMax", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 65, nullptr},
    {"DizoraMagicMax", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 66, nullptr},
    {"DuzezaMagicMax", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 67, nullptr},
    {"DezuvMagicLvl", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 68, nullptr},
    {"ZivodMagicLvl", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 69, nullptr},
    {"RuziroMagicLvl", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 70, nullptr},
    {"ZuruMagicLvl", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 71, nullptr},
    {"VevoroveMagicLvl", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 72, nullptr},
    {"ZozozavMagicLvl", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 73, nullptr},
    {"DeraziMagicLvl", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 74, nullptr},
    {"RidevMagicLvl", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 75, nullptr},
    {"ZeruzMagicLvl", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 76, nullptr},
    {"ZidizMagicLvl", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 77, nullptr},
    {"DovedadMagicLvl", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 78, nullptr},
    {"ZoraMagicLvl", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 79, nullptr},
    {"ZuvorMagicLvl", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 80, nullptr},
    {"VovarizMagicLvl", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 81, nullptr},
    {"ZurivMagicLvl", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 82, nullptr},
    {"DizoraMagicLvl", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 83, nullptr},
    {"DuzezaMagicLvl", EXCEL_TYPE_BYTE, 0, offsetof(ItemsRecord, abStore) + 84, nullptr},
    {"end", EXCEL_TYPE_END, 0, 0, nullptr},
};

// The values are the positions in kNames of DataTablesItemFormulaFunction, so both lists must keep
// the same order. DataTablesItemFormulaSymbol relies on this when it compares against kFuncStat.
enum : i32 { kFuncMin, kFuncMax, kFuncRand, kFuncStat };

}  // namespace

// The position of the matching name is the function number, and -1 means the name is not a
// function.
i32 DataTablesItemFormulaFunction(const char* name) {
  static const char* const kNames[] = {"min", "max", "rand", "stat"};
  // The bound 4 is the length of kNames and must grow with it. The comparison ignores case and
  // covers the terminator of these short names, so "MAX" gives 1 while "maximum" gives -1.
  for (i32 i = 0; i < 4; ++i)
    if (strncasecmp(name, kNames[i], 32) == 0) return i;
  return -1;
}

// The function number is ignored because all four functions take two arguments; one with another
// count would need a real lookup here.
i32 DataTablesItemFormulaArgCount(i32) { return 2; }

// Resolves a bare name in a formula. The result alone is ambiguous: 1 can be stat row 1 or "base",
// and 0 can be stat row 0 or an unknown name. The constant flag tells them apart, as it is set to
// 1 only for a stat row and otherwise left as the caller had it.
i32 DataTablesItemFormulaSymbol(const char* name, i32* constant, i32 op, i32 function) {
  // Names mean something only for op 1 within stat(); anywhere else the answer is 0, even for a
  // valid stat name.
  if (op != 1 || function != kFuncStat) return 0;
  // Without a stat index the lookup counts as a miss, so "base" and "mod" still resolve.
  i32 stat = T.pItemStatCostIndex ? ExcelIndexGetIndexFromStr(T.pItemStatCostIndex, name, 0) : -1;
  if (stat >= 0) {
    *constant = 1;
    return stat;
  }
  // Tried after the stat names, so a stat row called "base" or "mod" would win over these words.
  if (strncasecmp(name, "base", 32) == 0) return 1;
  if (strncasecmp(name, "mod", 32) == 0) return 2;
  return 0;
}

// Column callback behind the three calc columns, len and spelldesccalc. It passes the address of
// the field inside the record together with the item vocabulary, and the code buffer, its size and
// its capacity go by address so that all formulas of the three files share one buffer. The last
// three parameters are not used.
i32 DataTablesCompileItemFormula(const char* text, void* record, u32 offset, u32, i32, i32) {
  // With no record there is no field to compile into.
  if (!record) return 0;
  return DataTablesCompileFormulaCell(text, static_cast<u8*>(record) + offset, &T.pbItemsCode, &T.nItemsCodeSize,
                                      &T.nItemsCodeCapacity, DataTablesItemFormulaFunction,
                                      DataTablesItemFormulaArgCount, DataTablesItemFormulaSymbol);
}

// Needs the joined array, nSize and the formula code in place, so DataTablesLoadItems calls it
// last. Both checks come before the allocation, so a false result leaves no new list behind. A
// badRow of -1 means the failure belongs to the whole table; otherwise it is a position in the
// joined array, not a row of one file.
bool DataTablesBuildItems(char* why, u32 whySize, i32* badRow) {
  ItemStatsDataTblDesc& d = sgtItemStatsDataTblDesc;
  *badRow = -1;
  // The count must stay below 65536 so that item indexes fit the u16 entries of the old index
  // list.
  if (d.nSize >= MAX_ITEMS) {
    std::snprintf(why, whySize, "the three item files hold %d rows, fewer than %d are allowed", d.nSize, MAX_ITEMS);
    return false;
  }
  // Formula fields are offsets into the shared code, so they are tested against its current size
  // before anything uses them.
  if (!DataTablesCheckFormulaOffsets(d.ptItemStats, d.nSize, sizeof(ItemsRecord), kItemFormulaOffsets,
                                     NUM_ITEM_FORMULAS, T.nItemsCodeSize, why, whySize, badRow))
    return false;
  // Two bytes per u16 entry, with one entry kept for an empty table so that the size is not zero.
  // DataTablesFreeItems releases the list.
  d.pwIndexOldToCurrent = static_cast<u16*>(MEM_ALLOC(static_cast<u32>(d.nSize > 0 ? d.nSize * 2 : 2)));
  // Fewer than nSize entries may be filled below, and the rest must read as zero.
  std::memset(d.pwIndexOldToCurrent, 0, d.nSize > 0 ? static_cast<std::size_t>(d.nSize) * 2 : 2);
  // Collects the positions of version 0 records in order. With versions 0, 100, 0, 0 the list
  // becomes 0, 2, 3, 0: old index 1 is now item 2, and the last entry is padding. At most nSize
  // entries are written, so n cannot run past the list.
  i32 n = 0;
  for (i32 i = 0; i < d.nSize; ++i)
    if (d.ptItemStats[i].nVersion == 0) d.pwIndexOldToCurrent[n++] = static_cast<u16>(i);
  return true;
}

// Reads the three tables into separate arrays, joins them, then completes the code index and the
// formula code before the final checks. The steps depend on each other: the index must exist
// before the tables are read, and the descriptor and code size must be set before
// DataTablesBuildItems.
void DataTablesLoadItems(HKARCHIVE archive) {
  ItemStatsDataTblDesc& d = sgtItemStatsDataTblDesc;
  // Created first because the "code" column links to this pointer while the tables are read.
  T.pItemsCodeIndex = ExcelIndexCreate(__FILE__, __LINE__);
  i32 counts[3] = {};
  ItemsRecord* parts[3] = {};
  // This order decides the item indexes: weapons come first, then armor, then misc. The copy loop,
  // the three ranges and the file lookup for a bad row all assume it.
  const char* const files[3] = {"weapons", "armor", "misc"};
  for (int f = 0; f < 3; ++f)
    parts[f] = static_cast<ItemsRecord*>(DataTablesLoadTable(archive, files[f], kColumns, &counts[f], sizeof(ItemsRecord)));
  // Summed in 64 bits so that three large counts cannot overflow before the limit is tested.
  i64 total = static_cast<i64>(counts[0]) + counts[1] + counts[2];
  // Tested before the total is narrowed to 32 bits and used for the allocation.
  if (total >= MAX_ITEMS) {
    char why[128];
    std::snprintf(why, sizeof(why), "the three item files hold %lld rows, fewer than %d are allowed",
                  static_cast<long long>(total), MAX_ITEMS);
    // The limit concerns the sum of the files, so there is no single row to blame and -1 is
    // passed.
    DataTablesFatal("weapons", -1, why, __LINE__);
  }
  d.nSize = static_cast<i32>(total);
  // An empty set still asks for one byte, so the size passed is not zero.
  d.ptItemStats = static_cast<ItemsRecord*>(MEM_ALLOC(static_cast<u32>(total ? total * sizeof(ItemsRecord) : 1)));
  ItemsRecord* at = d.ptItemStats;
  // Copies the files end to end. Formula offsets point into the shared code buffer rather than
  // relative to a record, so they stay valid after the move.
  for (int f = 0; f < 3; ++f) {
    // An empty part is skipped because memcpy requires valid pointers even for zero bytes.
    if (counts[f]) std::memcpy(at, parts[f], static_cast<std::size_t>(counts[f]) * sizeof(ItemsRecord));
    at += counts[f];
    // The joined copy is the one that lives on, so the part is released as soon as it has been
    // copied.
    DataTablesFreeRecords(parts[f]);
  }
  // The three ranges are views into the joined block and own nothing. With 300 weapons and 200
  // armor records, ptArmor points at item 300 and ptMisc at item 500.
  d.ptWeapons = d.ptItemStats;
  d.nWeapons = counts[0];
  d.ptArmor = d.ptItemStats + counts[0];
  d.nArmor = counts[1];
  d.ptMisc = d.ptArmor + counts[1];
  d.nMisc = counts[2];
  // Must precede DataTablesBuildItems, which measures the formula offsets against nItemsCodeSize.
  DataTablesLoadCodeBin(archive, "itemscode", &T.pbItemsCode, &T.nItemsCodeSize, &T.nItemsCodeCapacity);
  // When the text was not compiled, the index is filled from the codes stored in the records.
  if (!sgfCompileTxt) {
    ExcelCodeBatch batch(T.pItemsCodeIndex, static_cast<u32>(d.nSize));
    // Codes are added in joined order, so that the position of a code is its item index.
    for (i32 i = 0; i < d.nSize; ++i) batch.Add(d.ptItemStats[i].dwCode);
  }
  char why[160];
  i32 bad = -1;
  // The reported row counts across the joined array and has to be turned back into a file and a
  // row of that file.
  if (!DataTablesBuildItems(why, sizeof(why), &bad)) {
    // Name the file of the row.
    const char* file = bad < d.nWeapons ? "weapons" : bad < d.nWeapons + d.nArmor ? "armor" : "misc";
    // Subtracts the files that come before. With 10 weapons and 5 armor records, bad row 12 is
    // armor row 2 and bad row 17 is misc row 2. The table-wide value -1 falls in the first branch
    // and is reported as weapons with row -1.
    i32 row = bad < d.nWeapons ? bad : bad < d.nWeapons + d.nArmor ? bad - d.nWeapons : bad - d.nWeapons - d.nArmor;
    DataTablesFatal(file, row, why, __LINE__);
  }
}

// Releases what the load built and clears the pointers and counts, so later lookups find an empty
// table. Record and code pointers handed out earlier are invalid from here on.
void DataTablesFreeItems() {
  ItemStatsDataTblDesc& d = sgtItemStatsDataTblDesc;
  ExcelIndexFree(T.pItemsCodeIndex);
  T.pItemsCodeIndex = nullptr;
  // The weapons, armor and misc pointers lie inside this block and must not be freed separately.
  if (d.ptItemStats) MEM_FREE(d.ptItemStats);
  if (d.pwIndexOldToCurrent) MEM_FREE(d.pwIndexOldToCurrent);
  // Clearing the whole descriptor also drops the three ranges and sets nSize to 0, which makes the
  // index lookups refuse any item.
  d = ItemStatsDataTblDesc{};
  if (T.pbItemsCode) MEM_FREE(T.pbItemsCode);
  T.pbItemsCode = nullptr;
  T.nItemsCodeSize = T.nItemsCodeCapacity = 0;
}

// Hands out the live descriptor itself, so its contents change with the next load or free.
ItemStatsDataTblDesc* DataTablesGetItemStatsTblDesc() { return &sgtItemStatsDataTblDesc; }

// The pointer leads into the joined array, which stays owned by the descriptor.
ItemsRecord* DataTablesGetItemsRecord(i32 item) {
  const ItemStatsDataTblDesc& d = sgtItemStatsDataTblDesc;
  // The unsigned comparison covers both ends at once: -1 turns into 4294967295 and is rejected
  // like any index that is too high.
  if (static_cast<u32>(item) >= static_cast<u32>(d.nSize)) return nullptr;
  // A count above zero without an array is a broken state rather than a bad index, so it halts
  // instead of returning null.
  if (!d.ptItemStats) ERROR_HALT(__LINE__);
  return &d.ptItemStats[item];
}

// Gives -1 as well while no code index exists, so it can be called before a load.
i32 DataTablesGetItemsIndexFromCode(u32 code) {
  if (!T.pItemsCodeIndex) return -1;
  return ExcelIndexGetIndexFromCode(T.pItemsCodeIndex, code, 0);
}

// Goes from code to index to record, and the index passes the range check of
// DataTablesGetItemsRecord on the way.
ItemsRecord* DataTablesGetItemsRecordFromCode(u32 code, i32* item) {
  i32 index = DataTablesGetItemsIndexFromCode(code);
  ItemsRecord* record = index >= 0 ? DataTablesGetItemsRecord(index) : nullptr;
  // The index output is optional. Its 0 for a failed lookup is also the index of the first item,
  // so callers have to test the returned record instead.
  if (item) *item = record ? index : 0;
  return record;
}

// An old index is a position among the version 0 records. One that is inside the item count but
// past the last of those reads the zero padding and gives 0, the same answer as for the first
// item.
i32 DataTablesGetItemIndexFromOldIndex(i32 old) {
  const ItemStatsDataTblDesc& d = sgtItemStatsDataTblDesc;
  // Also covers an unloaded table, since nSize is then 0 and any old index is refused before the
  // list is touched.
  if (old < 0 || old >= d.nSize) return -1;
  if (!d.pwIndexOldToCurrent) ERROR_HALT(__LINE__);
  // Entries are unsigned 16-bit, so an index such as 40000 widens without turning negative.
  return d.pwIndexOldToCurrent[old];
}

// The length runs to the end of the whole buffer, not of one formula, so it is a reading limit.
// With 100 bytes of code, offset 40 gives length 60. The length pointer is written unconditionally
// and must not be null.
const u8* DataTablesGetItemCode(i32 offset, i32* length) {
  *length = 0;
  // An offset equal to the code size is refused too, so a returned pointer has at least one byte
  // behind it; a refused offset leaves the length at 0.
  if (!T.pbItemsCode || offset < 0 || offset >= T.nItemsCodeSize) return nullptr;
  *length = T.nItemsCodeSize - offset;
  return T.pbItemsCode + offset;
}
