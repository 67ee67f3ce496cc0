#include "DataLoad.h"

#include "DataHost.h"

#include <cstdarg>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "Corbel/Src/Checksum.h"
#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/ExcelIndex.h"
#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Support.h"
#include "Corbel/Src/Unicode.h"
#include "Platform/PlatProcess.h"
#include "VqCommon/DATATBLS/Affixes.h"
#include "VqCommon/DATATBLS/Belts.h"
#include "VqCommon/DATATBLS/Books.h"
#include "VqCommon/DATATBLS/CharStats.h"
#include "VqCommon/DATATBLS/CodeLists.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/DifficultyLevels.h"
#include "VqCommon/DATATBLS/Gems.h"
#include "VqCommon/DATATBLS/ItemStatCost.h"
#include "VqCommon/DATATBLS/ItemTypes.h"
#include "VqCommon/DATATBLS/Inventory.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/Missiles.h"
#include "VqCommon/DATATBLS/MonSounds.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/DATATBLS/Overlay.h"
#include "VqCommon/DATATBLS/QualityItems.h"
#include "VqCommon/DATATBLS/Sets.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DATATBLS/States.h"
#include "VqCommon/DATATBLS/Tokens.h"
#include "VqCommon/DATATBLS/UniqueItems.h"

namespace vqdata {

const char kLoadHelp[] =
    "usage: vqdata load DIR [--txt] [--dump FILE] [--twice]\n"
    "Loads the data tables from the sample data in DIR (as \"vqdata make DIR\"\n"
    "writes it) the way the game does, then frees them again.\n"
    "\n"
    "DIR is the working folder of the run: the archives are opened there and the\n"
    "compiled twins are written to and read from DIR/DATA/GLOBAL/EXCEL; loose\n"
    "files there stand in for the archived ones.\n"
    "\n"
    "  --txt         compile every table from its text into its twin first\n"
    "                (without it only the twins are read)\n"
    "  --dump FILE   write a canonical dump of the loaded tables to FILE: row\n"
    "                counts, record CRCs and fields, derived data; what only a\n"
    "                compile from text builds follows the line \"" "[compile-only]" "\"\n"
    "  --twice       load, free and load again; both loads must dump the same\n"
    "\n"
    "Exit status 0 when the tables loaded, 1 for a usage or set-up error, 255\n"
    "when a check of the loader failed (the reason is in the log; set\n"
    "VQ_LOG_TO_STDERR=1 to see it on standard error).\n";

const char kCompileOnlyMark[] = "[compile-only]\n";

namespace {

void Appendf(std::string* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Appendf(std::string* out, const char* format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof(line), format, args);
  va_end(args);
  *out += line;
}

// Bytes as a quoted text, unprintable ones as \xNN, at most max of them up to a NUL.
std::string Quote(const char* bytes, std::size_t max) {
  std::string out = "\"";
  for (std::size_t i = 0; i < max && bytes[i]; ++i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c >= 32 && c < 127 && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof(hex), "\\x%02X", c);
      out += hex;
    }
  }
  return out + "\"";
}

std::string Code(u32 code) {
  char c[4];
  std::memcpy(c, &code, 4);
  std::string out = "\"";
  for (char ch : c) {
    unsigned char u = static_cast<unsigned char>(ch);
    if (u >= 32 && u < 127 && u != '"' && u != '\\') {
      out += ch;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof(hex), "\\x%02X", u);
      out += hex;
    }
  }
  return out + "\"";
}

void TableHead(std::string* out, const char* name, const void* records, i32 rows, u32 recordSize) {
  u32 bytes = rows > 0 ? static_cast<u32>(rows) * recordSize : 0;
  Appendf(out, "table %s rows %d record %u crc %08x\n", name, rows, recordSize,
          records && bytes ? Crc32(records, bytes) : 0u);
}

void CodeHead(std::string* out, const char* name, const u8* code, i32 size) {
  Appendf(out, "code %s size %d crc %08x\n", name, size,
          code && size > 0 ? Crc32(code, static_cast<u32>(size)) : 0u);
}

void NameNodes(const ExcelNameNode* node, std::string* out) {
  if (!node) return;
  NameNodes(node->pLeft, out);
  Appendf(out, "  %s %d\n", Quote(node->szName, sizeof(node->szName)).c_str(), node->nValue);
  NameNodes(node->pRight, out);
}

// An index as a sorted list: codes by value of the code, names in tree order
// (byte order of the folded names).
void Index(std::string* out, const char* name, const ExcelIndex* index) {
  if (!index) {
    Appendf(out, "index %s none\n", name);
    return;
  }
  Appendf(out, "index %s count %d\n", name, index->nCount);
  if (index->pCodes)
    for (i32 i = 0; i < index->nCount && i < index->nCapacity; ++i)
      Appendf(out, "  %s %d\n", Code(index->pCodes[i].dwCode).c_str(), index->pCodes[i].nValue);
  NameNodes(index->pNameRoot, out);
}

void CodeListRecords(std::string* out, const CodeListInfo& list) {
  const void* records = list.names ? static_cast<const void*>(*list.values) : static_cast<const void*>(*list.codes);
  if (!records) {
    Appendf(out, "table %s none\n", list.file);
    return;
  }
  // Most lists keep no row count; the twin's count stands before the records.
  u32 rows = 0;
  std::memcpy(&rows, static_cast<const u8*>(records) - 4, 4);
  if (list.count && *list.count != static_cast<i32>(rows)) Appendf(out, "table %s count %d\n", list.file, *list.count);
  TableHead(out, list.file, records, static_cast<i32>(rows), list.names ? 2 : 4);
  for (u32 r = 0; r < rows; ++r) {
    if (list.names)
      Appendf(out, "  %u %u\n", r, (*list.values)[r]);
    else
      Appendf(out, "  %u %s\n", r, Code((*list.codes)[r]).c_str());
  }
}


// ---- classes, experience, objects, inventory and belts ----------------------------

// A 16-bit text of at most chars characters as quoted UTF-8.
std::string Utf8(const char16_t* text, std::size_t chars) {
  std::u16string copy(text, chars);
  copy.resize(std::char_traits<char16_t>::length(copy.c_str()));
  char utf8[1024];
  Unicode::toUtf(utf8, copy.c_str(), sizeof(utf8));
  return Quote(utf8, sizeof(utf8));
}

void DumpCharStats(std::string* out) {
  const DataTables& t = sgtDataTables;
  TableHead(out, "charstats", t.ptCharStats, t.nNumCharStats, sizeof(CharStatsRecord));
  for (i32 r = 0; r < t.nNumCharStats; ++r) {
    const CharStatsRecord& c = t.ptCharStats[r];
    Appendf(out, "  %d %s name %s tohit %d block %u walk %u run %u life/vit %u stamina/vit %u mana/magic %u wclass %s",
            r, Quote(c.szClassName, sizeof(c.szClassName)).c_str(),
            Utf8(c.wszClassName, CHARSTATS_NAME_CHARS).c_str(), c.nToHitFactor, c.nBlockFactor, c.nWalkVelocity,
            c.nRunVelocity, c.nLifePerVitality, c.nStaminaPerVitality, c.nManaPerMagic, Code(c.dwBaseWClass).c_str());
    *out += " items";
    for (const CharStatsStartItem& i : c.aStartItems)
      Appendf(out, " {%s %u %u}", Code(i.dwItemCode).c_str(), i.nBodyLoc, i.nCount);
    Appendf(out, " start %u skills", c.wStartSkill);
    for (u16 k : c.awSkills) Appendf(out, " %u", k);
    Appendf(out, " texts %u %u %u %u %u\n", c.wStrAllSkills, c.wStrSkillTab[0], c.wStrSkillTab[1], c.wStrSkillTab[2],
            c.wStrClassOnly);
  }
}

void DumpExperience(std::string* out) {
  const DataTables& t = sgtDataTables;
  TableHead(out, "experience", t.ptExperience, t.nNumExperience, sizeof(ExperienceRecord));
  if (!t.ptExperience || t.nNumExperience <= 0) return;
  *out += "  max levels";
  for (i32 c = 0; c < NUM_CHARSTATS_CLASSES; ++c) Appendf(out, " %u", DataTablesGetMaxLevel(c));
  Appendf(out, " ratio %d\n", t.ptExperience[0].nExpRatio);
}

void DumpObjects(std::string* out) {
  const ObjectDataTable& o = sgtObjectDataTable;
  TableHead(out, "objects", o.ptObjects, o.nObjectCount, sizeof(ObjectsRecord));
  for (i32 r = 0; r < o.nObjectCount; ++r) {
    const ObjectsRecord& b = o.ptObjects[r];
    Appendf(out, "  %d %s text %s size %d %d subclass %02x door %u sync %u frames", r,
            Quote(b.szName, sizeof(b.szName)).c_str(), Utf8(b.wszName, OBJECTS_NAME_CHARS).c_str(), b.nSizeX,
            b.nSizeY, b.nSubClass, b.nIsDoor, b.nSync);
    for (i32 f : b.nFrameCnt) Appendf(out, " %d", f);
    *out += "\n";
  }
}

void DumpObjGroup(std::string* out) {
  const ObjGroupDataTable& g = sgtObjGroupDataTable;
  TableHead(out, "objgroup", g.ptObjGroups, g.nObjGroupCount, sizeof(ObjGroupRecord));
}

void DumpShrines(std::string* out) {
  const ShrineDataTable& s = sgtShrineDataTable;
  TableHead(out, "shrines", s.ptShrines, s.nShrineCount, sizeof(ShrinesRecord));
}

void DumpInventory(std::string* out) {
  TableHead(out, "inventory", sgptInventoryInitStats, nInventoryInitStats, sizeof(InventoryRecord));
  for (i32 r = 0; r < nInventoryInitStats; ++r) {
    const InventoryGridInfo& g = sgptInventoryInitStats[r].tGrid;
    Appendf(out, "  %d grid %u x %u\n", r, g.nGridX, g.nGridY);
  }
}

void DumpBelts(std::string* out) {
  // The row count is not kept; the twin's stands before the rows.
  u32 rows = 0;
  if (sgptBeltInitStats) std::memcpy(&rows, reinterpret_cast<const u8*>(sgptBeltInitStats) - 4, 4);
  TableHead(out, "belts", sgptBeltInitStats, static_cast<i32>(rows), sizeof(BeltsRecord));
  for (u32 r = 0; r < rows; ++r) Appendf(out, "  %u boxes %u\n", r, sgptBeltInitStats[r].nBoxes);
}

}  // namespace

std::string DumpDataTables() {
  const DataTables& t = sgtDataTables;
  std::string out;
  i32 listCount = 0;
  const CodeListInfo* lists = DataTablesGetCodeLists(&listCount);
  for (i32 i = 0; i < listCount; ++i)
    if (lists[i].always) CodeListRecords(&out, lists[i]);

  TableHead(&out, "itemtypes", t.ptItemTypes, t.nNumItemTypes, sizeof(ItemTypesRecord));
  TableHead(&out, "pettype", t.ptPetType, t.nNumPetType, sizeof(PetTypeRecord));
  for (i32 r = 0; r < t.nNumPetType; ++r) {
    const PetTypeRecord& p = t.ptPetType[r];
    Appendf(&out, "  %d type %u flags %02x group %d basemax %d name %u icontype %u icons %s %s %s %s %s", r,
            p.dwPetType, p.dwFlags, p.nGroup, p.nBaseMax, p.wName, p.nIconType,
            Quote(p.szBaseIcon, sizeof(p.szBaseIcon)).c_str(), Quote(p.szMIcon1, sizeof(p.szMIcon1)).c_str(),
            Quote(p.szMIcon2, sizeof(p.szMIcon2)).c_str(), Quote(p.szMIcon3, sizeof(p.szMIcon3)).c_str(),
            Quote(p.szMIcon4, sizeof(p.szMIcon4)).c_str());
    Appendf(&out, " mclass %d %d %d %d summons %d\n", p.nMClass1, p.nMClass2, p.nMClass3, p.nMClass4,
            p.nNumPetSkills);
  }

  TableHead(&out, "itemstatcost", t.ptItemStatCost, t.nNumItemStatCost, sizeof(ItemStatCostRecord));
  TableHead(&out, "properties", t.ptProperties, t.nNumProperties, sizeof(PropertiesRecord));
  TableHead(&out, "missiles", t.ptMissiles, t.nNumMissiles, sizeof(MissilesRecord));
  CodeHead(&out, "misscode", t.pbMissilesCode, t.nMissilesCodeSize);
  TableHead(&out, "states", t.ptStates, t.nNumStates, sizeof(StatesRecord));
  TableHead(&out, "skills", t.ptSkills, t.nNumSkills, sizeof(SkillsRecord));
  CodeHead(&out, "skillscode", t.pbSkillsCode, t.nSkillsCodeSize);
  TableHead(&out, "skilldesc", t.ptSkillDesc, t.nNumSkillDesc, sizeof(SkillDescRecord));
  CodeHead(&out, "skilldesccode", t.pbSkillDescCode, t.nSkillDescCodeSize);
  DumpCharStats(&out);
  TableHead(&out, "overlay", t.ptOverlay, t.nNumOverlay, sizeof(OverlayRecord));
  i32 arenaRows = 0;
  const ArenaRecord* arena = DataTablesArenaRows(&arenaRows);
  TableHead(&out, "arena", arena, arenaRows, sizeof(ArenaRecord));
  TableHead(&out, "chartemplate", DataTablesCharTemplateRows(), DataTablesGetCharTemplateCount(),
            sizeof(CharTemplateRecord));
  TableHead(&out, "monsounds", t.ptMonSounds, t.nNumMonSounds, sizeof(MonSoundsRecord));
  TableHead(&out, "monseq", t.ptMonSeq, t.nNumMonSeq, sizeof(MonSeqRecord));
  // The joined item array, a head line per file over its part.
  const ItemStatsDataTblDesc* items = DataTablesGetItemStatsTblDesc();
  TableHead(&out, "weapons", items->ptWeapons, items->nWeapons, sizeof(ItemsRecord));
  TableHead(&out, "armor", items->ptArmor, items->nArmor, sizeof(ItemsRecord));
  TableHead(&out, "misc", items->ptMisc, items->nMisc, sizeof(ItemsRecord));
  CodeHead(&out, "itemscode", t.pbItemsCode, t.nItemsCodeSize);
  const MagicItemModsDataTblDesc* magic = DataTablesGetMagicItemModsTblDesc();
  const i32 magicEnd = magic->nSize;
  TableHead(&out, "magicsuffix", magic->ptSuffixes, static_cast<i32>(magic->ptPrefixes - magic->ptSuffixes),
            sizeof(MagicAffixRecord));
  TableHead(&out, "magicprefix", magic->ptPrefixes, static_cast<i32>(magic->ptAutoMagic - magic->ptPrefixes),
            sizeof(MagicAffixRecord));
  TableHead(&out, "automagic", magic->ptAutoMagic,
            magic->ptItemMods ? static_cast<i32>(magic->ptItemMods + magicEnd - magic->ptAutoMagic) : 0,
            sizeof(MagicAffixRecord));
  const RareItemModsDataTblDesc* rare = DataTablesGetRareItemModsTblDesc();
  TableHead(&out, "raresuffix", rare->ptSuffixes, static_cast<i32>(rare->ptPrefixes - rare->ptSuffixes),
            sizeof(RareAffixRecord));
  TableHead(&out, "rareprefix", rare->ptPrefixes,
            rare->ptItemMods ? static_cast<i32>(rare->ptItemMods + rare->nSize - rare->ptPrefixes) : 0,
            sizeof(RareAffixRecord));
  TableHead(&out, "uniqueitems", t.ptUniqueItems, t.nNumUniqueItems, sizeof(UniqueItemsRecord));
  TableHead(&out, "sets", t.ptSets, t.nNumSets, sizeof(SetsRecord));
  TableHead(&out, "setitems", t.ptSetItems, t.nNumSetItems, sizeof(SetItemsRecord));
  const auto* gems = DataTablesGetGemsTblDesc();
  TableHead(&out, "gems", gems->ptItemMods, gems->nSize, sizeof(GemsRecord));
  const auto* runes = DataTablesGetRunesTblDesc();
  TableHead(&out, "runes", runes->ptItemMods, runes->nSize, sizeof(RunesRecord));
  const auto* quality = DataTablesGetQualityItemsTblDesc();
  TableHead(&out, "qualityitems", quality->ptItemMods, quality->nSize, sizeof(QualityItemsRecord));
  const auto* lowQuality = DataTablesGetLowQualityItemsTblDesc();
  TableHead(&out, "lowqualityitems", lowQuality->ptItemMods, lowQuality->nSize, sizeof(LowQualityItemsRecord));
  const auto* ratio = DataTablesGetItemRatioTblDesc();
  TableHead(&out, "itemratio", ratio->ptItemMods, ratio->nSize, sizeof(ItemRatioRecord));
  const BookItemModsDataTblDesc* books = DataTablesGetBooksTblDesc();
  TableHead(&out, "books", books->ptItemMods, books->nSize, sizeof(BooksRecord));
  // The joined token arrays, a head line per file over its part.
  const char* tokenFiles[3][2] = {{"plrtype", "plrmode"}, {"monmode", nullptr}, {"objtype", "objmode"}};
  for (i32 k = 0; k < 3; ++k) {
    const TokenDataTblDesc* d = DataTablesGetTokenTable(k);
    TableHead(&out, tokenFiles[k][0], d->ptTypeStats, d->nTypes, sizeof(TokenRecord));
    if (tokenFiles[k][1]) TableHead(&out, tokenFiles[k][1], d->ptModeStats, d->nModes, sizeof(TokenRecord));
  }
  i32 tokenRows = 0;
  const TokenRecord* tokens = DataTablesGetComponentTokens(&tokenRows);
  TableHead(&out, "composit", tokens, tokenRows, sizeof(TokenRecord));
  tokens = DataTablesGetArmorTokens(&tokenRows);
  TableHead(&out, "armtype", tokens, tokenRows, sizeof(TokenRecord));
  DumpExperience(&out);
  DumpObjects(&out);
  DumpObjGroup(&out);
  DumpShrines(&out);
  DumpInventory(&out);
  DumpBelts(&out);
  TableHead(&out, "difficultylevels", t.ptDifficultyLevels, t.nNumDifficultyLevels, sizeof(DifficultyLevelsRecord));
  for (i32 r = 0; r < t.nNumDifficultyLevels; ++r) {
    i32 fields[sizeof(DifficultyLevelsRecord) / 4];
    std::memcpy(fields, &t.ptDifficultyLevels[r], sizeof(fields));
    Appendf(&out, "  %d", r);
    for (i32 v : fields) Appendf(&out, " %d", v);
    out += "\n";
  }

  out += "derived\n";
  // The IsA matrix: per type, the types it is.
  Appendf(&out, "isa itemtypes words %d\n", t.nItemTypesIsAWords);
  for (i32 a = 0; a < t.nNumItemTypes; ++a) {
    Appendf(&out, "  %d:", a);
    for (i32 b = 0; b < t.nNumItemTypes; ++b)
      if (DataTablesItemTypeIsA(a, b)) Appendf(&out, " %d", b);
    out += "\n";
  }
  // The op relations of the stats that have any, the parameter split and the
  // description order.
  Appendf(&out, "itemstatcost param level bits %d mask %d\n", t.nStatParamLevelBits, t.nStatParamLevelMask);
  for (i32 s = 0; s < t.nNumItemStatCost; ++s) {
    const ItemStatCostRecord& r = t.ptItemStatCost[s];
    if (!r.nOpMember && !r.nOpTarget && !r.nBaseOp45 && !(r.dwFlags & STAT_FLAG_DERIVED)) continue;
    Appendf(&out, "  stat %d member %u target %u base45 %u flags %03x bases", s, r.nOpMember, r.nOpTarget,
            r.nBaseOp45, (r.dwFlags & STAT_FLAG_DERIVED) >> 5);
    for (i16 b : r.anOpBaseList)
      if (b >= 0) Appendf(&out, " %d", b);
    out += " targets";
    for (const StatOpTarget& o : r.aOpTargets)
      if (o.nOp) Appendf(&out, " {%d %d %u %u}", o.nOpBase, o.nStat, o.nOp, o.nOpParam);
    out += "\n";
  }
  Appendf(&out, "descpriority %d:", t.nDescPriorityStats);
  for (i32 i = 0; i < t.nDescPriorityStats; ++i) Appendf(&out, " %u", t.pwDescPriorityStats[i]);
  out += "\n";
  // The states of each flag (from the bit arrays) and the five state lists.
  const i32 stateWords = (t.nNumStates + 31) / 32;
  for (i32 f = 0; f < NUM_STATE_FLAGS && t.pStatesWithFlag[f]; ++f) {
    Appendf(&out, "state flag %d:", f);
    for (i32 s = 0; s < stateWords * 32; ++s)
      if ((t.pStatesWithFlag[f][s / 32] >> (s % 32)) & 1u) Appendf(&out, " %d", s);
    out += "\n";
  }
  const struct {
    const char* name;
    const u16* list;
    i16 count;
  } stateLists[] = {{"pgsv", t.pPgsvStates, t.nNumPgsvStates},
                    {"curse", t.pCurseStates, t.nNumCurseStates},
                    {"disguise", t.pDisguiseStates, t.nNumDisguiseStates},
                    {"active", t.pActiveStates, t.nNumActiveStates},
                    {"itemtype", t.pItemTypeStates, t.nNumItemTypeStates}};
  for (const auto& l : stateLists) {
    Appendf(&out, "states %s %d:", l.name, l.count);
    for (i16 i = 0; i < l.count; ++i) Appendf(&out, " %u", l.list[i]);
    out += "\n";
  }
  // The skills of each class, the passives, and the summons of each pet type.
  for (i32 c = 0; t.pClassSkillCount && c < NUM_PLAYER_CLASSES; ++c) {
    Appendf(&out, "class %d skills %d:", c, t.pClassSkillCount[c]);
    for (i32 i = 0; i < t.pClassSkillCount[c]; ++i) Appendf(&out, " %u", t.pClassSkillList[c * t.nClassSkillListSize + i]);
    out += "\n";
  }
  Appendf(&out, "class skill list size %d\n", t.nClassSkillListSize);
  Appendf(&out, "passive skills %d:", t.nNumPassiveSkills);
  for (i32 i = 0; i < t.nNumPassiveSkills; ++i) Appendf(&out, " %u", t.pPassiveSkills[i]);
  out += "\n";
  for (i32 p = 0; p < t.nNumPetType; ++p) {
    Appendf(&out, "pettype %d summons %d:", p, t.ptPetType[p].nNumPetSkills);
    for (i32 i = 0; i < t.ptPetType[p].nNumPetSkills; ++i) Appendf(&out, " %u", t.ptPetType[p].awPetSkills[i]);
    out += "\n";
  }
  // The sequence directory: first row, length, frames.
  Appendf(&out, "monseq sequences %d:", t.nNumMonSeqRanges);
  for (i32 q = 0; q < t.nNumMonSeqRanges; ++q) {
    const MonSeqRange& e = t.ptMonSeqRanges[q];
    Appendf(&out, " {%d %d %d}", e.pFirst ? static_cast<i32>(e.pFirst - t.ptMonSeq) : -1, e.nLength, e.nFrames);
  }
  out += "\n";
  for (i32 k = 0; k < 3; ++k) {
    const TokenDataTblDesc* d = DataTablesGetTokenTable(k);
    Appendf(&out, "tokens %s count %d types %d modes %d\n", tokenFiles[k][0], d->nTokenStats, d->nTypes, d->nModes);
  }
  Appendf(&out, "items old to current %d:", items->nSize);
  for (i32 i = 0; items->pwIndexOldToCurrent && i < items->nSize; ++i) Appendf(&out, " %u", items->pwIndexOldToCurrent[i]);
  out += "\n";
  // The string ids of the affix names.
  Appendf(&out, "magic affix names %d:", magic->nSize);
  for (i32 i = 0; i < magic->nSize; ++i) Appendf(&out, " %u", magic->ptItemMods[i].wNameStr);
  Appendf(&out, "\nrare affix names %d:", rare->nSize);
  for (i32 i = 0; i < rare->nSize; ++i) Appendf(&out, " %u", rare->ptItemMods[i].wNameStr);
  out += "\n";
  Appendf(&out, "unique items %d:", t.nNumUniqueItems);
  for (i32 i = 0; i < t.nNumUniqueItems; ++i) Appendf(&out, " {%u %u}", t.ptUniqueItems[i].wRow, t.ptUniqueItems[i].wNameStr);
  out += "\n";
  // The set links: each set's members, and each set item's row, name, version and place.
  for (i32 s = 0; s < t.nNumSets; ++s) {
    Appendf(&out, "set %d members %d:", s, t.ptSets[s].nMembers);
    for (i32 m = 0; m < t.ptSets[s].nMembers; ++m) Appendf(&out, " %u", t.ptSets[s].adwMembers[m]);
    out += "\n";
  }
  Appendf(&out, "set items %d:", t.nNumSetItems);
  for (i32 i = 0; i < t.nNumSetItems; ++i) {
    const SetItemsRecord& r = t.ptSetItems[i];
    Appendf(&out, " {%u %u %d %u}", r.wRow, r.wNameStr, r.nSetVersion, r.wSetPosition);
  }
  out += "\n";
  // The gem link of each item, and the rune words' name ids.
  out += "item gem links:";
  for (i32 i = 0; i < items->nSize; ++i) Appendf(&out, " %d", items->ptItemStats[i].nGemoffset);
  Appendf(&out, "\nrune word names %d:", runes->nSize);
  for (i32 i = 0; i < runes->nSize; ++i) Appendf(&out, " %u", runes->ptItemMods[i].wNameStr);
  out += "\n";
  Appendf(&out, "quality effects %d:", quality->nSize);
  for (i32 i = 0; i < quality->nSize; ++i)
    Appendf(&out, " {%u %u}", quality->ptItemMods[i].wEffect1Str, quality->ptItemMods[i].wEffect2Str);
  Appendf(&out, "\nlow quality names %d:", lowQuality->nSize);
  for (i32 i = 0; i < lowQuality->nSize; ++i) Appendf(&out, " %u", lowQuality->ptItemMods[i].wNameStr);
  out += "\n";
  // The gamble list and how much of it each level is offered.
  const GambleDataTblDesc* gamble = DataTablesGetGambleTblDesc();
  Appendf(&out, "gamble %d:", gamble->nSize);
  for (i32 i = 0; i < gamble->nSize; ++i) Appendf(&out, " %d", gamble->pnItems[i]);
  out += "\ngamble up to level";
  for (i32 l = 1; l < NUM_GAMBLE_LEVELS; ++l) Appendf(&out, " %d", gamble->anItemsUpToLevel[l]);
  out += "\n";
  // The first template row of each level that has rows.
  out += "chartemplate levels";
  const i32* first = DataTablesGetCharTemplateLevelFirst();
  for (i32 l = 0; l < NUM_CHARTEMPLATE_LEVELS; ++l)
    if (first[l]) Appendf(&out, " %d:%d", l, first[l]);
  out += "\n";
  out += "rebuilt indexes\n";
  Index(&out, "itemtypes", t.pItemTypesIndex);
  Index(&out, "items", t.pItemsCodeIndex);
  Index(&out, "uniqueitems", t.pUniqueItemsIndex);
  Index(&out, "setitems", t.pSetItemsIndex);

  out += kCompileOnlyMark;
  for (i32 i = 0; i < listCount; ++i) {
    if (!lists[i].always) CodeListRecords(&out, lists[i]);
    Index(&out, lists[i].file, *lists[i].index);
  }
  Index(&out, "pettype", t.pPetTypeIndex);
  Index(&out, "overlay", t.pOverlayIndex);
  Index(&out, "itemstatcost", t.pItemStatCostIndex);
  Index(&out, "properties", t.pPropertiesIndex);
  Index(&out, "sets", t.pSetsIndex);
  Index(&out, "missiles", t.pMissilesIndex);
  Index(&out, "states", t.pStatesIndex);
  Index(&out, "skills", t.pSkillsIndex);
  Index(&out, "skilldesc", t.pSkillDescIndex);
  Index(&out, "monsounds", t.pMonSoundsIndex);
  Index(&out, "monseq", t.pMonSeqIndex);
  return out;
}

namespace {

int Usage(const std::string& why) {
  std::fprintf(stderr, "vqdata: load: %s (vqdata load --help)\n", why.c_str());
  return 1;
}

}  // namespace

int LoadCommand(const std::vector<std::string>& args) {
  namespace fs = std::filesystem;
  std::string dir, dump;
  bool txt = false, twice = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kLoadHelp, stdout);
      return 0;
    } else if (a == "--txt") {
      txt = true;
    } else if (a == "--twice") {
      twice = true;
    } else if (a == "--dump") {
      if (i + 1 >= args.size()) return Usage("--dump needs a file");
      dump = args[++i];
    } else if (!a.empty() && a[0] == '-') {
      return Usage("unknown option " + a);
    } else if (dir.empty()) {
      dir = a;
    } else {
      return Usage("one folder only");
    }
  }
  if (dir.empty()) return Usage("no folder");
  std::error_code ec;
  if (!dump.empty()) dump = fs::absolute(dump, ec).string();
  LogSetPrefix("VqData");
  std::string why;
  if (!DataHostStart(dir, "vqdata", &why)) return Usage(why);

  DataTablesSetBinOnly(txt ? 0 : 1);
  std::string first, text;
  for (int pass = 0; pass < (twice ? 2 : 1); ++pass) {
    DataTablesLoadAll(nullptr, 0, 0);
    text = DumpDataTables();
    DataTablesFreeAll();
    if (pass == 0) first = text;
  }
  DataHostStop();
  if (twice && text != first) {
    std::fprintf(stderr, "vqdata: load: the second load differs from the first\n");
    return 1;
  }
  if (!dump.empty()) {
    std::ofstream f(dump, std::ios::binary);
    f << text;
    if (!f) {
      std::fprintf(stderr, "vqdata: load: cannot write %s\n", dump.c_str());
      return 1;
    }
  }
  return 0;
}

}  // namespace vqdata
