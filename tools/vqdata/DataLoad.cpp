/*
 * Loads the data tables, turns them into one long text and frees them, so that two loads can be
 * compared as strings or saved to a file. The command reads its options, starts the host and then
 * loads, dumps and frees once or twice. The dump is built by small writers that append to one
 * string and read the loader's global tables, so it has to be taken between the load and the free.
 * Its order is fixed: a head line per table with chosen fields, derived data, rebuilt indexes, and
 * last what a compile from text adds.
 */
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
#include "VqCommon/DATATBLS/AnimData.h"
#include "VqCommon/DATATBLS/Automap.h"
#include "VqCommon/DATATBLS/Belts.h"
#include "VqCommon/DATATBLS/Books.h"
#include "VqCommon/DATATBLS/CharStats.h"
#include "VqCommon/DATATBLS/CodeLists.h"
#include "VqCommon/DATATBLS/CubeMain.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/DifficultyLevels.h"
#include "VqCommon/DATATBLS/Gems.h"
#include "VqCommon/DATATBLS/Hireling.h"
#include "VqCommon/DATATBLS/ItemStatCost.h"
#include "VqCommon/DATATBLS/ItemTypes.h"
#include "VqCommon/DATATBLS/Inventory.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/LevelGen.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DATATBLS/Missiles.h"
#include "VqCommon/DATATBLS/MonSounds.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/MonTypes.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/DATATBLS/Overlay.h"
#include "VqCommon/DATATBLS/PathField.h"
#include "VqCommon/DATATBLS/QualityItems.h"
#include "VqCommon/DATATBLS/Sets.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DATATBLS/States.h"
#include "VqCommon/DATATBLS/SuperUniques.h"
#include "VqCommon/DATATBLS/Tokens.h"
#include "VqCommon/DATATBLS/TreasureClass.h"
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

// Divides the dump in two. A comparison of a run from text with a run from twins can stop at this
// line, since what follows it depends on the way the tables were loaded.
const char kCompileOnlyMark[] = "[compile-only]\n";

namespace {

// The attribute lets the compiler check the arguments against the format, which is parameter 2,
// with the values starting at parameter 3. Without it a wrong conversion would go unnoticed in
// these long formats.
void Appendf(std::string* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Appendf(std::string* out, const char* format, ...) {
  // One call adds at most 511 characters; vsnprintf cuts the rest and still ends the text. Long
  // dump lines are therefore put together from several calls, and lists add one item per call.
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
    // The byte has to be unsigned: a negative char would be widened to an int and print as eight
    // hex digits in place of two.
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    // The quote and the backslash are escaped as well, so the closing quote and the start of an
    // escape stay unambiguous. A quote inside the text comes out as \x22.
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

// Prints the four bytes of a code in memory order, with the escapes of Quote. Unlike Quote it does
// not stop at a NUL, so a short code shows its padding. On a little-endian machine 0x20657861
// prints as "axe " with its space, and 0x00657861 as "axe\x00".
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

// Writes the head line of a table. The CRC runs over the raw bytes of all rows, so a change in a
// field that is not printed still shows. Three rows of 4 bytes give a CRC over 12 bytes; a null
// table or a count of zero or less gives CRC 0, and the count is printed as it stands.
void TableHead(std::string* out, const char* name, const void* records, i32 rows, u32 recordSize) {
  u32 bytes = rows > 0 ? static_cast<u32>(rows) * recordSize : 0;
  Appendf(out, "table %s rows %d record %u crc %08x\n", name, rows, recordSize,
          records && bytes ? Crc32(records, bytes) : 0u);
}

// The counterpart of TableHead for a block of compiled code: it has no rows, so its size in bytes
// is printed and used for the CRC.
void CodeHead(std::string* out, const char* name, const u8* code, i32 size) {
  Appendf(out, "code %s size %d crc %08x\n", name, size,
          code && size > 0 ? Crc32(code, static_cast<u32>(size)) : 0u);
}

// Walks the left branch, the node, then the right branch, so the names come out in the order of
// the tree, whatever shape the insertions gave it. The recursion goes as deep as the tree is high.
void NameNodes(const ExcelNameNode* node, std::string* out) {
  if (!node) return;
  NameNodes(node->pLeft, out);
  Appendf(out, "  %s %d\n", Quote(node->szName, sizeof(node->szName)).c_str(), node->nValue);
  NameNodes(node->pRight, out);
}

// An index as a sorted list: codes by value of the code, names in tree order
// (byte order of the folded names).
void Index(std::string* out, const char* name, const ExcelIndex* index) {
  // An index that was not built prints "none", which keeps it apart from one that was built but is
  // empty and prints "count 0".
  if (!index) {
    Appendf(out, "index %s none\n", name);
    return;
  }
  Appendf(out, "index %s count %d\n", name, index->nCount);
  // Both kinds of content are tried, as an index may hold codes or names. The loop is held by the
  // count and by the capacity, so a count above the capacity cannot lead it past the array.
  if (index->pCodes)
    for (i32 i = 0; i < index->nCount && i < index->nCapacity; ++i)
      Appendf(out, "  %s %d\n", Code(index->pCodes[i].dwCode).c_str(), index->pCodes[i].nValue);
  NameNodes(index->pNameRoot, out);
}

// The row count of a table that keeps none: the twin's, before the records.
i32 TwinRows(const void* records) {
  // The pointer must be one whose records follow directly on a 4-byte row count, as in a twin held
  // in memory. With any other pointer the read would take unrelated bytes. A null table counts as
  // 0 rows.
  if (!records) return 0;
  i32 rows = 0;
  // A memcpy reads the count without asking for its alignment.
  std::memcpy(&rows, static_cast<const u8*>(records) - 4, 4);
  return rows;
}

void CodeListRecords(std::string* out, const CodeListInfo& list) {
  // The list's description points at the variables that hold the tables, so the extra dereference
  // picks up what the current load put there. A list with names is read through its values, any
  // other through its codes.
  const void* records = list.names ? static_cast<const void*>(*list.values) : static_cast<const void*>(*list.codes);
  if (!records) {
    Appendf(out, "table %s none\n", list.file);
    return;
  }
  // Most lists keep no row count.
  const u32 rows = static_cast<u32>(TwinRows(records));
  // The count line appears when the list keeps a count and it differs from the twin's. With 12
  // rows in the twin and a kept count of 10 the dump gets an extra "count 10"; with equal counts
  // it gets nothing.
  if (list.count && *list.count != static_cast<i32>(rows)) Appendf(out, "table %s count %d\n", list.file, *list.count);
  // The record size follows the same choice as the pointer above: 2 bytes for a value, 4 for a
  // code. The two choices have to stay in step, or the CRC covers the wrong number of bytes.
  TableHead(out, list.file, records, static_cast<i32>(rows), list.names ? 2 : 4);
  for (u32 r = 0; r < rows; ++r) {
    if (list.names)
      Appendf(out, "  %u %u\n", r, (*list.values)[r]);
    else
      Appendf(out, "  %u %s\n", r, Code((*list.codes)[r]).c_str());
  }
}

// monlvl: its head line; the rows are in its CRC.
void DumpMonLvl(std::string* out) {
  const DataTables& t = sgtDataTables;
  TableHead(out, "monlvl", t.ptMonLvl, t.nNumMonLvl, sizeof(MonLvlRecord));
}

// monstats: its head line, and per row what the load derives: the repaired
// base, the family size and position, the walk and run speeds and the first
// equipment row.
void DumpMonStats(std::string* out) {
  const DataTables& t = sgtDataTables;
  TableHead(out, "monstats", t.ptMonStats, t.nNumMonStats, sizeof(MonStatsRecord));
}
// Kept apart from the head line because it is printed in the derived part of the dump, while the
// CRC of the same table stands among the tables.
void DumpMonStatsDerived(std::string* out) {
  const DataTables& t = sgtDataTables;
  // The header names the columns in the order of the values below; a new field has to be added to
  // both.
  Appendf(out, "monstats derived %d: row base size position walk run firstequip\n", t.nNumMonStats);
  for (i32 r = 0; r < t.nNumMonStats; ++r) {
    const MonStatsRecord& m = t.ptMonStats[r];
    Appendf(out, "  %d %u %u %u %u %u %d\n", r, m.wBaseId, m.nFamilySize, m.nFamilyPosition, m.wWalkSpeed,
            m.wRunSpeed, m.nFirstEquip);
  }
}

// The animation data: the file's size and CRC, then each block's records
// with their frames, speed and event frames.
void DumpAnimData(std::string* out) {
  // A missing file is given its own line and ends the function, as the blocks below are read
  // through this pointer.
  const AnimDataTable* a = sgtDataTables.pAnimData;
  if (!a) {
    *out += "animdata none\n";
    return;
  }
  Appendf(out, "animdata size %u crc %08x\n", a->nFileSize, a->pFile && a->nFileSize ? Crc32(a->pFile, a->nFileSize) : 0u);
  for (i32 b = 0; b < ANIMDATA_BLOCKS; ++b) {
    u32 n = 0;
    // A block starts with a 32-bit record count, followed at once by the packed records. Both are
    // copied out with memcpy, so their alignment in the file does not matter.
    std::memcpy(&n, a->apBlocks[b], 4);
    // Empty blocks are left out. The block number is printed with the others, so a gap in the
    // numbers shows where they were.
    if (!n) continue;
    Appendf(out, "  block %d records %u:", b, n);
    for (u32 i = 0; i < n; ++i) {
      AnimDataRecord r;
      // Record i lies at 4 + i * sizeof(r) from the start of the block, the 4 being the count.
      std::memcpy(&r, a->apBlocks[b] + 4 + static_cast<std::size_t>(i) * sizeof(r), sizeof(r));
      Appendf(out, " {%s %u %u", Quote(r.szName, sizeof(r.szName)).c_str(), r.dwFrames, r.dwSpeed);
      // Event frames of zero are left out, so the position is printed with the value: a 2 in place
      // 3 comes out as e3=2.
      for (i32 f = 0; f < ANIMDATA_EVENT_FRAMES; ++f)
        if (r.abEvents[f]) Appendf(out, " e%d=%u", f, r.abEvents[f]);
      *out += "}";
    }
    *out += "\n";
  }
}

// ---- classes, experience, objects, inventory and belts ----------------------------

// A 16-bit text of at most chars characters as quoted UTF-8.
std::string Utf8(const char16_t* text, std::size_t chars) {
  // The field may fill all its characters without a closing NUL. Copying exactly that many into a
  // string adds one, so the length search on the next line stops inside the copy. A five-character
  // field with two NULs at its end is cut to three.
  std::u16string copy(text, chars);
  copy.resize(std::char_traits<char16_t>::length(copy.c_str()));
  char utf8[1024];
  Unicode::toUtf(utf8, copy.c_str(), sizeof(utf8));
  // Quote escapes the bytes beyond ASCII, so the dump itself stays plain ASCII: an accented e in
  // UTF-8 prints as \xC3\xA9.
  return Quote(utf8, sizeof(utf8));
}

void DumpCharStats(std::string* out) {
  const DataTables& t = sgtDataTables;
  // The CRC tells that something in the table changed; the fields printed per row below help to
  // find where. The same split is used for the other tables that list their rows.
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
  // Without a row there is nothing to read the ratio from, so the head line stands alone.
  if (!t.ptExperience || t.nNumExperience <= 0) return;
  *out += "  max levels";
  // The maximum levels are asked for through the loader's function, class by class, so the dump
  // shows its answers and not the raw record.
  for (i32 c = 0; c < NUM_CHARSTATS_CLASSES; ++c) Appendf(out, " %u", DataTablesGetMaxLevel(c));
  // The ratio is taken from the first row alone; the other rows are covered by the CRC.
  Appendf(out, " ratio %d\n", t.ptExperience[0].nExpRatio);
}

void DumpObjects(std::string* out) {
  // Objects have a table structure of their own, apart from the one most writers here read.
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

// The variant lists of monstats2: per row the count and codes of each
// component that has any, and the extra variants.
void DumpMonStats2Variants(std::string* out) {
  const DataTables& t = sgtDataTables;
  Appendf(out, "monstats2 variants %d\n", t.nNumMonStats2);
  for (i32 r = 0; r < t.nNumMonStats2; ++r) {
    const MonStats2Record& m = t.ptMonStats2[r];
    Appendf(out, "  %d extra %u:", r, m.nExtraVariants);
    for (i32 c = 0; c < NUM_MONSTER_COMPONENTS; ++c) {
      // Components without variants are skipped, which is why the component number is part of each
      // group, as in c2[1 4 7].
      if (!m.anVariantCount[c]) continue;
      Appendf(out, " c%d[", c);
      // The loop stops at the count or at the size of the code array, whichever comes first, so a
      // count above the array's size is not followed past its end.
      for (i32 v = 0; v < m.anVariantCount[c] && v < MAX_COMPONENT_VARIANTS; ++v)
        Appendf(out, v ? " %u" : "%u", m.anVariantCodes[c][v]);
      *out += "]";
    }
    *out += "\n";
  }
}

// Every treasure class with its entries, the automatic groups and the chest
// classes as class numbers (-1 none).
void DumpTreasureClasses(std::string* out) {
  const DataTables& t = sgtDataTables;
  Appendf(out, "treasure classes %d auto groups %d\n", t.nNumTreasureClass, DataTablesGetAutoTreasureClassGroups());
  // The entries are reached through the class's own pointer and count, so a class without entries
  // prints its numbers and an empty list after the colon.
  for (i32 i = 0; i < t.nNumTreasureClass; ++i) {
    const TreasureClass& c = t.ptTreasureClass[i];
    Appendf(out, "  %d group %u level %d entries %d classic %u total %u picks %d nodrop %d quality", i, c.wGroup,
            c.nLevel, c.nEntries, c.dwClassicTotal, c.dwTotal, c.nPicks, c.nNoDrop);
    for (i16 q : c.anQuality) Appendf(out, " %d", q);
    *out += ":";
    for (i32 e = 0; e < c.nEntries; ++e) {
      const TreasureClassEntry& x = c.pEntries[e];
      Appendf(out, " {%u %u item %u row %d flags %02x mods", x.dwClassicStart, x.dwStart, x.wItem, x.nRow, x.wFlags);
      for (i16 m : x.anMods) Appendf(out, " %d", m);
      *out += "}";
    }
    *out += "\n";
  }
  *out += "chest treasure classes:";
  // The pointers are turned into class numbers by subtracting the start of the array. An address
  // could change from one load to the next and make two equal loads look different; the number
  // does not.
  for (const TreasureClass* c : t.apChestTreasureClass)
    Appendf(out, " %d", c ? static_cast<i32>(c - t.ptTreasureClass) : -1);
  *out += "\n";
}

// ---- the monster types, modifiers, presets, names and hirelings ----

void MonTypeHead(std::string* out) {
  const DataTables& t = sgtDataTables;
  TableHead(out, "montype", t.ptMonType, t.nNumMonType, sizeof(MonTypeRecord));
}

// Indexed by kind, so the order has to match the numbering of the kinds. A kind added without a
// name here would leave a null pointer, which the writers below hand to %s.
const char* const kUniqueNameTables[NUM_UNIQUENAME_KINDS] = {"uniquetitle", "uniqueprefix", "uniquesuffix",
                                                              "uniqueappellation"};

void UniqueNameHeads(std::string* out) {
  for (i32 k = 0; k < NUM_UNIQUENAME_KINDS; ++k) {
    // The row function returns the records and sets the count; both go to TableHead together.
    i32 count = 0;
    const UniqueNamePartRecord* rows = DataTablesGetUniqueNameRows(k, &count);
    TableHead(out, kUniqueNameTables[k], rows, count, sizeof(UniqueNamePartRecord));
  }
}

void MonPropHead(std::string* out) {
  const DataTables& t = sgtDataTables;
  TableHead(out, "monprop", t.ptMonProp, t.nNumMonProp, sizeof(MonPropRecord));
}

void MonUModHead(std::string* out) {
  const DataTables& t = sgtDataTables;
  // The row count is capped; the twin's stands before the records.
  TableHead(out, "monumod", t.ptMonUMod, TwinRows(t.ptMonUMod), sizeof(MonUModRecord));
  // The extra line appears when the cap took effect or the two counts differ for another reason;
  // normally equal counts print nothing.
  if (TwinRows(t.ptMonUMod) != t.nNumMonUMod) Appendf(out, "monumod count %d\n", t.nNumMonUMod);
}

void SuperUniquesHead(std::string* out) {
  const DataTables& t = sgtDataTables;
  // The head line uses the twin's count, so the CRC covers every row in the twin even if the kept
  // count is another. The kept count then gets the line below.
  TableHead(out, "superuniques", t.ptSuperUniques, TwinRows(t.ptSuperUniques), sizeof(SuperUniquesRecord));
  if (TwinRows(t.ptSuperUniques) != t.nNumSuperUniques) Appendf(out, "superuniques count %d\n", t.nNumSuperUniques);
}

void MonPresetHead(std::string* out) {
  const DataTables& t = sgtDataTables;
  // The count is taken from the twin and no second count is compared with it.
  TableHead(out, "monpreset", t.ptMonPreset, TwinRows(t.ptMonPreset), sizeof(MonPresetRecord));
}

void HirelingHead(std::string* out) {
  const DataTables& t = sgtDataTables;
  TableHead(out, "hireling", t.ptHireling, t.nNumHireling, sizeof(HirelingRecord));
}

void NpcHead(std::string* out) {
  const DataTables& t = sgtDataTables;
  TableHead(out, "npc", t.ptNpc, t.nNumNpc, sizeof(NpcRecord));
}

void MonEquipHead(std::string* out) {
  const DataTables& t = sgtDataTables;
  TableHead(out, "monequip", t.ptMonEquip, t.nNumMonEquip, sizeof(MonEquipRecord));
}

// Per type, the types it counts as.
void MonTypeMatrix(std::string* out) {
  const DataTables& t = sgtDataTables;
  Appendf(out, "isa montype words %d\n", t.nMonTypeEquivWords);
  // Each pair of types is put to the loader's own test, so the line of a type lists each type for
  // which the test says yes. This checks the stored bits and the function that reads them at once,
  // at the cost of n * n calls.
  for (i32 a = 0; a < t.nNumMonType; ++a) {
    Appendf(out, "  %d:", a);
    for (i32 b = 0; b < t.nNumMonType; ++b)
      if (DataTablesMonTypeIsA(a, b)) Appendf(out, " %d", b);
    *out += "\n";
  }
}

void UniqueNameCounts(std::string* out) {
  *out += "unique names";
  for (i32 k = 0; k < NUM_UNIQUENAME_KINDS; ++k) {
    i32 count = 0;
    // Called for the count alone; the rows were covered by their head lines earlier in the dump.
    DataTablesGetUniqueNameRows(k, &count);
    Appendf(out, " %s %d", kUniqueNameTables[k], count);
  }
  *out += "\n";
}

// The equipment places as they stand after the load cleared the bad ones.
void MonEquipPlaces(std::string* out) {
  const DataTables& t = sgtDataTables;
  Appendf(out, "monequip places %d:", t.nNumMonEquip);
  for (i32 r = 0; r < t.nNumMonEquip; ++r) {
    // The places are printed even when they are zero, so a place that was cleared stays visible in
    // its position.
    const MonEquipRecord& e = t.ptMonEquip[r];
    Appendf(out, " {%u %u %u %u}", e.wMonster, e.nLoc[0], e.nLoc[1], e.nLoc[2]);
  }
  *out += "\n";
}

void SuperUniqueHcIdx(std::string* out) {
  const DataTables& t = sgtDataTables;
  *out += "superunique hcidx:";
  // The whole array is printed, with unused entries as well, so an entry's position in the line is
  // its index.
  for (u16 row : t.awSuperUniqueByHcIdx) Appendf(out, " %u", row);
  *out += "\n";
}

// Per act slot, its first row and count, then every row as kind, row and
// its common number.
void MonPresetSplit(std::string* out) {
  const DataTables& t = sgtDataTables;
  for (i32 a = 0; a < NUM_MONPRESET_ACTS; ++a) {
    i32 count = 0;
    // The rows of an act are one stretch of the table, given by a first row and a count.
    const MonPresetRecord* first = DataTablesGetMonPresetsForAct(a, &count);
    // The first row is printed as its number in the table, or -1 when the act has none, so the
    // line does not depend on where the table was loaded.
    Appendf(out, "monpreset act %d first %d count %d:", a,
            first ? static_cast<i32>(first - t.ptMonPreset) : -1, count);
    // The test of the pointer keeps an act without rows from being read, whatever its count says.
    for (i32 i = 0; first && i < count; ++i)
      Appendf(out, " {%u %u %d}", first[i].nKind, first[i].wRow,
              DataTablesGetMonPresetNumber(first[i].nKind, first[i].wRow));
    *out += "\n";
  }
}

// The first row of each id that has one, per version slot, and every row's
// name ids.
void HirelingIndex(std::string* out) {
  const DataTables& t = sgtDataTables;
  // An id without a row holds a negative number and is left out. Row 0 is a valid first row, so
  // the test is for at least 0; each pair prints as id:row.
  for (i32 v = 0; v < 2; ++v) {
    Appendf(out, "hireling first rows %d:", v);
    for (i32 id = 0; id < NUM_HIRELING_IDS; ++id)
      if (t.aHirelingFirstRow[v][id] >= 0) Appendf(out, " %d:%d", id, t.aHirelingFirstRow[v][id]);
    *out += "\n";
  }
  Appendf(out, "hireling names %d:", t.nNumHireling);
  for (i32 r = 0; r < t.nNumHireling; ++r)
    Appendf(out, " {%u %u}", t.ptHireling[r].wNameFirstId, t.ptHireling[r].wNameLastId);
  *out += "\n";
}


// A monster list up to its first unused entry.
void MonsterList(std::string* out, const char* name, const u16* list, i32 count) {
  Appendf(out, " %s", name);
  for (i32 i = 0; i < count; ++i) {
    // The ids are unsigned, but an unused entry is negative when read as signed: 0xFFFF becomes -1
    // and ends the list. Without the cast the test could not be true and the filler would be
    // printed as ids.
    if (static_cast<i16>(list[i]) < 0) break;
    Appendf(out, " %u", list[i]);
  }
}

// The level tables in their load order, with the portal list and the
// waypoint table.
void LevelTables(std::string* out) {
  const DataTables& t = sgtDataTables;
  TableHead(out, "levels", t.ptLevels, t.nNumLevels, sizeof(LevelsRecord));
  // The pointer is tested along with the count, so a table that was not loaded yields a head line
  // and no rows.
  for (i32 r = 0; t.ptLevels && r < t.nNumLevels; ++r) {
    const LevelsRecord& l = t.ptLevels[r];
    Appendf(out, "  %d act %u waypoint %u monlvl %d %d %d ex %d %d %d counts %u %u %u", r, l.nAct, l.nWaypoint,
            l.nMonLvl[0], l.nMonLvl[1], l.nMonLvl[2], l.nMonLvlEx[0], l.nMonLvlEx[1], l.nMonLvlEx[2], l.nNumNormMon,
            l.nNumNightMon, l.nNumUniqueMon);
    MonsterList(out, "mon", l.wMon, NUM_LEVEL_MONSTERS);
    MonsterList(out, "nmon", l.wNMon, NUM_LEVEL_MONSTERS);
    MonsterList(out, "umon", l.wUMon, NUM_LEVEL_MONSTERS);
    Appendf(out, " name %s warp %s\n", Utf8(l.wszLevelName, LEVEL_NAME_CHARS).c_str(),
            Utf8(l.wszLevelWarp, LEVEL_NAME_CHARS).c_str());
  }
  // This table is counted by the number of levels, having no count of its own here. When it is
  // missing, 0 is passed so that the head line does not claim rows that are not there.
  TableHead(out, "leveldefs", t.ptLevelDefs, t.ptLevelDefs ? t.nNumLevels : 0, sizeof(LevelDefsRecord));
  for (i32 r = 0; t.ptLevelDefs && r < t.nNumLevels; ++r) {
    const LevelDefsRecord& d = t.ptLevelDefs[r];
    // Rows in which all three are zero are left out to keep the dump short. They still count in
    // the head line and its CRC, and the row numbers show the gaps.
    if (!d.nDrlgType && !d.nPortal && !d.nLevelType) continue;
    Appendf(out, "  %d size %dx%d offset %d %d drlg %d type %d sub %d vis0 %d warp0 %d light %u %u %u %u portal %d\n",
            r, d.nSizeX[0], d.nSizeY[0], d.nOffsetX, d.nOffsetY, d.nDrlgType, d.nLevelType, d.nSubType, d.nVis[0],
            d.nWarp[0], d.nIntensity, d.nRed, d.nGreen, d.nBlue, d.nPortal);
  }
  // The count is set by the call on the next line, so the two have to stay in this order; the
  // tables below that are reached through functions work the same way.
  i32 portals = 0;
  const i32* portal = DataTablesGetPortalLevels(&portals);
  Appendf(out, "portal levels %d:", portals);
  for (i32 i = 0; i < portals; ++i) Appendf(out, " %d", portal[i]);
  i32 bits = 0;
  const WaypointBit* bit = WaypointGetBitTable(&bits);
  // The line break in front ends the portal list, which is written without one.
  Appendf(out, "\nwaypoint bits %d:", bits);
  // Each bit is shown as a word number and a mask in hex: bit 5 of word 1 is 1:0020.
  for (i32 i = 0; i < bits; ++i) Appendf(out, " %u:%04x", bit[i].wWord, bit[i].wMask);
  out->append("\n");

  i32 types = 0;
  const LvlTypesRecord* type = DataTablesGetLvlTypesRows(&types);
  TableHead(out, "lvltypes", type, types, sizeof(LvlTypesRecord));
  for (i32 r = 0; type && r < types; ++r) {
    const LvlTypesRecord* lt = &type[r];
    Appendf(out, "  %d act %u expansion %d files", r, lt->nAct, lt->nExpansion);
    for (i32 f = 0; f < NUM_LVLTYPE_FILES; ++f) {
      Appendf(out, " %s", Quote(lt->szFile[f], sizeof(lt->szFile[f])).c_str());
      // A file named "0" ends the list, and is itself printed before the loop stops. The
      // comparison includes the closing NUL, so a name that merely begins with 0 does not end it.
      if (std::strncmp(lt->szFile[f], "0", sizeof(lt->szFile[f])) == 0) break;
    }
    out->append("\n");
  }
  TableHead(out, "lvlprest", t.ptLvlPrest, t.nNumLvlPrest, sizeof(LvlPrestRecord));
  for (i32 r = 0; t.ptLvlPrest && r < t.nNumLvlPrest; ++r) {
    const LvlPrestRecord& p = t.ptLvlPrest[r];
    // A row is left out when it has neither files nor a level; either one is enough to print it.
    if (p.nFiles <= 0 && !p.nLevelId) continue;
    Appendf(out, "  %d def %d level %d populate %d scan %d size %dx%d expansion %d mask %d files %d", r, p.nDef,
            p.nLevelId, p.nPopulate, p.nScan, p.nSizeX, p.nSizeY, p.nExpansion, p.nZi1Mask, p.nFiles);
    // Bounded by the array as well as by the row's count, so a count that is too large is printed
    // above but not followed.
    for (i32 f = 0; f < NUM_LVLPREST_FILES && f < p.nFiles; ++f)
      Appendf(out, " %s", Quote(p.szFile[f], sizeof(p.szFile[f])).c_str());
    out->append("\n");
  }
  i32 warps = 0;
  const LvlWarpRecord* warp = DataTablesGetLvlWarpRows(&warps);
  TableHead(out, "lvlwarp", warp, warps, sizeof(LvlWarpRecord));
  for (i32 r = 0; warp && r < warps; ++r)
    Appendf(out, "  %d id %d offset %d %d direction %s\n", r, warp[r].nId, warp[r].nOffsetX, warp[r].nOffsetY,
            Quote(warp[r].szDirection, sizeof(warp[r].szDirection)).c_str());
  i32 mazes = 0;
  const LvlMazeRecord* maze = DataTablesGetLvlMazeRows(&mazes);
  TableHead(out, "lvlmaze", maze, mazes, sizeof(LvlMazeRecord));
  for (i32 r = 0; maze && r < mazes; ++r)
    Appendf(out, "  %d level %d rooms %d %d %d size %dx%d merge %d\n", r, maze[r].nLevel, maze[r].nRooms[0],
            maze[r].nRooms[1], maze[r].nRooms[2], maze[r].nSizeX, maze[r].nSizeY, maze[r].nMerge);
  i32 subs = 0;
  const LvlSubRecord* sub = DataTablesGetLvlSubRows(&subs);
  i32 typeCount = 0;
  // The type starts come with a count of their own, separate from the number of rows, and are
  // printed in a line after them.
  const i32* starts = DataTablesGetLvlSubTypeStarts(&typeCount);
  TableHead(out, "lvlsub", sub, subs, sizeof(LvlSubRecord));
  for (i32 r = 0; sub && r < subs; ++r)
    Appendf(out, "  %d type %d expansion %d file %s\n", r, sub[r].nType, sub[r].nExpansion,
            Quote(sub[r].szFile, sizeof(sub[r].szFile)).c_str());
  Appendf(out, "lvlsub types %d:", typeCount);
  for (i32 i = 0; starts && i < typeCount; ++i) Appendf(out, " %d", starts[i]);
  out->append("\n");

  i32 cels = 0;
  const AutomapCelRecord* cel = DataTablesGetAutomapCels(&cels);
  TableHead(out, "automap", cel, cels, sizeof(AutomapCelRecord));
  for (i32 r = 0; cel && r < cels; ++r) {
    const AutomapCelRecord& c = cel[r];
    Appendf(out, "  %d type %d tile %d style %u sequence %u..%u cels %d:", r, c.nLevelType, c.nTileKind, c.nStyle,
            c.nStartSequence, c.nEndSequence, c.nCelNum);
    for (i32 k = 0; k < c.nCelNum; ++k) Appendf(out, " %d", c.nCel[k]);
    out->append("\n");
  }
  const AutomapTypeRange* ranges = DataTablesGetAutomapTypeRanges();
  out->append("automap ranges:");
  // The range list has a fixed length of one entry per level type, so it is printed in full
  // without a count or a test for null.
  for (i32 i = 0; i < NUM_LEVEL_TYPES; ++i) Appendf(out, " %d:%d..%d", i, ranges[i].nFirst, ranges[i].nEnd);
  out->append("\n");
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
  // The inventory table lives in globals of its own; its grid sizes are printed and the rest of
  // each record is left to the CRC.
  for (i32 r = 0; r < nInventoryInitStats; ++r) {
    const InventoryGridInfo& g = sgptInventoryInitStats[r].tGrid;
    Appendf(out, "  %d grid %u x %u\n", r, g.nGridX, g.nGridY);
  }
}

void DumpBelts(std::string* out) {
  // The row count is not kept.
  const u32 rows = static_cast<u32>(TwinRows(sgptBeltInitStats));
  TableHead(out, "belts", sgptBeltInitStats, static_cast<i32>(rows), sizeof(BeltsRecord));
  for (u32 r = 0; r < rows; ++r) Appendf(out, "  %u boxes %u\n", r, sgptBeltInitStats[r].nBoxes);
}

// The path field: its sizes, centre and the CRC of its cells.
void DumpField(std::string* out) {
  i32 column = 0, row = 0;
  // The centre comes back through the two variables, so this call has to stand before the line
  // that prints them.
  FieldGetCenter(&column, &row);
  Appendf(out, "field expfield.vq size %d x %d centre %d %d crc %08x\n", FieldGetSizeX(), FieldGetSizeY(), column,
          row, FieldGetCrc());
}

// The recipes, each input and output as parsed.
void DumpCubeMain(std::string* out) {
  TableHead(out, "cubemain", sgptCubeMain, sgnCubeMain, sizeof(CubeMainRecord));
  for (i32 r = 0; r < sgnCubeMain; ++r) {
    const CubeMainRecord& c = sgptCubeMain[r];
    Appendf(out, "  %d op %u %d %d class %u inputs %u:", r, c.nOp, c.nParam, c.nValue, c.nClass, c.nNumInputs);
    // An input without flags is an unused slot and is skipped. The count printed before the list
    // comes from the record, so the two can be compared.
    for (const CubeInput& i : c.aInputs)
      if (i.wFlags) Appendf(out, " {%03x %u %u %u %u}", i.wFlags, i.wItem, i.wItemId, i.nQuality, i.nQuantity);
    out->append(" outputs:");
    for (const CubeOutput& o : c.aOutputs) {
      // A type of 0 marks an unused output.
      if (!o.nType) continue;
      Appendf(out, " {%d %03x %u %u %u %u lvl %u %u %u pre %u %u %u suf %u %u %u mods", o.nType, o.wFlags, o.wItem,
              o.wItemId, o.nQuality, o.nQuantity, o.nLvl, o.nPLvl, o.nILvl, o.wPrefix[0], o.wPrefix[1], o.wPrefix[2],
              o.wSuffix[0], o.wSuffix[1], o.wSuffix[2]);
      // An unused modifier is negative here, not zero: number 0 is a valid one and must be
      // printed.
      for (const CubeMod& m : o.aMods)
        if (m.nMod >= 0) Appendf(out, " %d/%d/%d/%d/%u", m.nMod, m.nModParam, m.nModMin, m.nModMax, m.nModChance);
      out->append("}");
    }
    out->append("\n");
  }
}

}  // namespace

// Builds the whole dump from the tables as they stand, and changes none of them. Call it between
// the load and the free: several tables are read without a test for null. The text is compared
// byte by byte, so a change in the order or in a format makes it differ from any dump saved
// before.
std::string DumpDataTables() {
  const DataTables& t = sgtDataTables;
  std::string out;
  i32 listCount = 0;
  const CodeListInfo* lists = DataTablesGetCodeLists(&listCount);
  // Lists marked as always present are written here. The others follow after the compile-only
  // mark, so a list appears once, on one side or the other.
  for (i32 i = 0; i < listCount; ++i)
    if (lists[i].always) CodeListRecords(&out, lists[i]);

  TableHead(&out, "itemtypes", t.ptItemTypes, t.nNumItemTypes, sizeof(ItemTypesRecord));
  MonTypeHead(&out);
  TableHead(&out, "pettype", t.ptPetType, t.nNumPetType, sizeof(PetTypeRecord));
  // The pet types are written out in full, as they have few fields; their summons, which the load
  // collects, follow in the derived part.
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
  // The compiled code of a table is kept in a separate block, so it needs a head line of its own
  // next to the table's.
  CodeHead(&out, "misscode", t.pbMissilesCode, t.nMissilesCodeSize);
  TableHead(&out, "states", t.ptStates, t.nNumStates, sizeof(StatesRecord));
  TableHead(&out, "skills", t.ptSkills, t.nNumSkills, sizeof(SkillsRecord));
  CodeHead(&out, "skillscode", t.pbSkillsCode, t.nSkillsCodeSize);
  TableHead(&out, "skilldesc", t.ptSkillDesc, t.nNumSkillDesc, sizeof(SkillDescRecord));
  CodeHead(&out, "skilldesccode", t.pbSkillDescCode, t.nSkillDescCodeSize);
  DumpCharStats(&out);
  TableHead(&out, "overlay", t.ptOverlay, t.nNumOverlay, sizeof(OverlayRecord));
  // Each of these tables is private to its module and is reached through a function that returns
  // the rows and sets the count.
  i32 arenaRows = 0;
  const ArenaRecord* arena = DataTablesArenaRows(&arenaRows);
  TableHead(&out, "arena", arena, arenaRows, sizeof(ArenaRecord));
  TableHead(&out, "chartemplate", DataTablesCharTemplateRows(), DataTablesGetCharTemplateCount(),
            sizeof(CharTemplateRecord));
  DumpMonLvl(&out);
  TableHead(&out, "monsounds", t.ptMonSounds, t.nNumMonSounds, sizeof(MonSoundsRecord));
  UniqueNameHeads(&out);
  MonPropHead(&out);
  TableHead(&out, "monseq", t.ptMonSeq, t.nNumMonSeq, sizeof(MonSeqRecord));
  MonUModHead(&out);
  SuperUniquesHead(&out);
  MonPresetHead(&out);
  HirelingHead(&out);
  NpcHead(&out);
  MonEquipHead(&out);
  DumpMonStats(&out);
  // The joined item array, a head line per file over its part.
  const ItemStatsDataTblDesc* items = DataTablesGetItemStatsTblDesc();
  // The three parts lie in one array, each with its own start and count, so a change in one file
  // shows in one head line.
  TableHead(&out, "weapons", items->ptWeapons, items->nWeapons, sizeof(ItemsRecord));
  TableHead(&out, "armor", items->ptArmor, items->nArmor, sizeof(ItemsRecord));
  TableHead(&out, "misc", items->ptMisc, items->nMisc, sizeof(ItemsRecord));
  CodeHead(&out, "itemscode", t.pbItemsCode, t.nItemsCodeSize);
  const MagicItemModsDataTblDesc* magic = DataTablesGetMagicItemModsTblDesc();
  const i32 magicEnd = magic->nSize;
  // The parts follow each other in one array, so the length of a part is the distance to the start
  // of the next. With suffixes at row 0, prefixes at 40 and automagic at 90 of 100 rows, the parts
  // have 40, 50 and 10 rows.
  TableHead(&out, "magicsuffix", magic->ptSuffixes, static_cast<i32>(magic->ptPrefixes - magic->ptSuffixes),
            sizeof(MagicAffixRecord));
  TableHead(&out, "magicprefix", magic->ptPrefixes, static_cast<i32>(magic->ptAutoMagic - magic->ptPrefixes),
            sizeof(MagicAffixRecord));
  // The last part has no next one to measure against, so it runs to the end of the joined array.
  // Without an array the count is 0.
  TableHead(&out, "automagic", magic->ptAutoMagic,
            magic->ptItemMods ? static_cast<i32>(magic->ptItemMods + magicEnd - magic->ptAutoMagic) : 0,
            sizeof(MagicAffixRecord));
  const RareItemModsDataTblDesc* rare = DataTablesGetRareItemModsTblDesc();
  // The same reckoning with two parts: the suffixes end where the prefixes begin, and the prefixes
  // run to the end of the array.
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
  // The index is the number of the token table, and the names above have to keep that order. A
  // null second name means that no head line is written for the modes of that table.
  for (i32 k = 0; k < 3; ++k) {
    const TokenDataTblDesc* d = DataTablesGetTokenTable(k);
    TableHead(&out, tokenFiles[k][0], d->ptTypeStats, d->nTypes, sizeof(TokenRecord));
    if (tokenFiles[k][1]) TableHead(&out, tokenFiles[k][1], d->ptModeStats, d->nModes, sizeof(TokenRecord));
  }
  i32 tokenRows = 0;
  // The count variable is used again by the next call, so the head line has to be written before
  // it.
  const TokenRecord* tokens = DataTablesGetComponentTokens(&tokenRows);
  TableHead(&out, "composit", tokens, tokenRows, sizeof(TokenRecord));
  tokens = DataTablesGetArmorTokens(&tokenRows);
  TableHead(&out, "armtype", tokens, tokenRows, sizeof(TokenRecord));
  DumpAnimData(&out);
  TableHead(&out, "monstats2", t.ptMonStats2, t.nNumMonStats2, sizeof(MonStats2Record));
  const MonItemPercentDataTblDesc* percent = DataTablesGetMonItemPercentTblDesc();
  TableHead(&out, "monitempercent", percent->ptPercent, percent->nPercent, sizeof(MonItemPercentRecord));
  LevelTables(&out);
  DumpExperience(&out);
  DumpObjects(&out);
  DumpObjGroup(&out);
  DumpShrines(&out);
  DumpInventory(&out);
  DumpBelts(&out);
  DumpField(&out);
  DumpCubeMain(&out);
  TableHead(&out, "difficultylevels", t.ptDifficultyLevels, t.nNumDifficultyLevels, sizeof(DifficultyLevelsRecord));
  for (i32 r = 0; r < t.nNumDifficultyLevels; ++r) {
    // The record is taken as a plain row of 32-bit numbers. The array's size is derived from the
    // record's, so a field added to the record is printed without a change here, as long as it is
    // 32 bits wide.
    i32 fields[sizeof(DifficultyLevelsRecord) / 4];
    std::memcpy(fields, &t.ptDifficultyLevels[r], sizeof(fields));
    Appendf(&out, "  %d", r);
    for (i32 v : fields) Appendf(&out, " %d", v);
    out += "\n";
  }

  // From here on the dump shows what the load worked out from the tables: relations, lists and
  // links between them.
  out += "derived\n";
  // The IsA matrix: per type, the types it is.
  Appendf(&out, "isa itemtypes words %d\n", t.nItemTypesIsAWords);
  for (i32 a = 0; a < t.nNumItemTypes; ++a) {
    Appendf(&out, "  %d:", a);
    // Both indexes run over the same types; the line of a lists the types b that it counts as.
    for (i32 b = 0; b < t.nNumItemTypes; ++b)
      if (DataTablesItemTypeIsA(a, b)) Appendf(&out, " %d", b);
    out += "\n";
  }
  MonTypeMatrix(&out);
  // The op relations of the stats that have any, the parameter split and the
  // description order.
  Appendf(&out, "itemstatcost param level bits %d mask %d\n", t.nStatParamLevelBits, t.nStatParamLevelMask);
  for (i32 s = 0; s < t.nNumItemStatCost; ++s) {
    const ItemStatCostRecord& r = t.ptItemStatCost[s];
    // A stat is printed when at least one of the four says something, so most gaps in the stat
    // numbers are stats without relations.
    if (!r.nOpMember && !r.nOpTarget && !r.nBaseOp45 && !(r.dwFlags & STAT_FLAG_DERIVED)) continue;
    // The shift moves the derived flags down by five bits before they are printed: a masked value
    // of 0x60 comes out as 003.
    Appendf(&out, "  stat %d member %u target %u base45 %u flags %03x bases", s, r.nOpMember, r.nOpTarget,
            r.nBaseOp45, (r.dwFlags & STAT_FLAG_DERIVED) >> 5);
    // An unused base is negative, since stat 0 is a valid base. The targets below are tested by
    // their operation instead, where 0 means none.
    for (i16 b : r.anOpBaseList)
      if (b >= 0) Appendf(&out, " %d", b);
    out += " targets";
    for (const StatOpTarget& o : r.aOpTargets)
      if (o.nOp) Appendf(&out, " {%d %d %u %u}", o.nOpBase, o.nStat, o.nOp, o.nOpParam);
    out += "\n";
  }
  Appendf(&out, "descpriority %d:", t.nDescPriorityStats);
  // The order of this list is the result being checked, so it is printed as it stands and not
  // sorted.
  for (i32 i = 0; i < t.nDescPriorityStats; ++i) Appendf(&out, " %u", t.pwDescPriorityStats[i]);
  out += "\n";
  // The states of each flag (from the bit arrays) and the five state lists.
  const i32 stateWords = (t.nNumStates + 31) / 32;
  // The loop ends at the first flag without an array, so flags after a gap would not be printed.
  for (i32 f = 0; f < NUM_STATE_FLAGS && t.pStatesWithFlag[f]; ++f) {
    Appendf(&out, "state flag %d:", f);
    // The bits are packed 32 to a word: state 37 is bit 5 of word 1. The number of words is
    // rounded up, so 100 states take 4 words and 128 bits are tested; a stray bit beyond the last
    // state would show in the dump.
    for (i32 s = 0; s < stateWords * 32; ++s)
      if ((t.pStatesWithFlag[f][s / 32] >> (s % 32)) & 1u) Appendf(&out, " %d", s);
    out += "\n";
  }
  // The five lists have the same form, so they are gathered with their names and counts and
  // printed by one loop.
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
    // The classes share one array in which each has a stretch of the same size. With a size of 30,
    // skill 4 of class 2 lies at 2 * 30 + 4 = 64. The loop runs to the class's own count, so the
    // unused end of a stretch is not printed.
    for (i32 i = 0; i < t.pClassSkillCount[c]; ++i) Appendf(&out, " %u", t.pClassSkillList[c * t.nClassSkillListSize + i]);
    out += "\n";
  }
  // The size of a stretch is printed too, because the positions in the array depend on it.
  Appendf(&out, "class skill list size %d\n", t.nClassSkillListSize);
  Appendf(&out, "passive skills %d:", t.nNumPassiveSkills);
  for (i32 i = 0; i < t.nNumPassiveSkills; ++i) Appendf(&out, " %u", t.pPassiveSkills[i]);
  out += "\n";
  for (i32 p = 0; p < t.nNumPetType; ++p) {
    Appendf(&out, "pettype %d summons %d:", p, t.ptPetType[p].nNumPetSkills);
    // The summons are kept inside the pet type record, with the count that bounds this loop.
    for (i32 i = 0; i < t.ptPetType[p].nNumPetSkills; ++i) Appendf(&out, " %u", t.ptPetType[p].awPetSkills[i]);
    out += "\n";
  }
  // The sequence directory: first row, length, frames.
  Appendf(&out, "monseq sequences %d:", t.nNumMonSeqRanges);
  for (i32 q = 0; q < t.nNumMonSeqRanges; ++q) {
    const MonSeqRange& e = t.ptMonSeqRanges[q];
    // The start of a sequence is stored as a pointer and printed as a row number, -1 for a number
    // without a sequence, so that two loads give the same text.
    Appendf(&out, " {%d %d %d}", e.pFirst ? static_cast<i32>(e.pFirst - t.ptMonSeq) : -1, e.nLength, e.nFrames);
  }
  out += "\n";
  UniqueNameCounts(&out);
  SuperUniqueHcIdx(&out);
  MonPresetSplit(&out);
  HirelingIndex(&out);
  MonEquipPlaces(&out);
  DumpMonStatsDerived(&out);
  // These counts come from the same three descriptions as the token head lines above, and add the
  // total that each keeps for its joined array.
  for (i32 k = 0; k < 3; ++k) {
    const TokenDataTblDesc* d = DataTablesGetTokenTable(k);
    Appendf(&out, "tokens %s count %d types %d modes %d\n", tokenFiles[k][0], d->nTokenStats, d->nTypes, d->nModes);
  }
  Appendf(&out, "items old to current %d:", items->nSize);
  // The map may be missing, in which case the line ends after the count.
  for (i32 i = 0; items->pwIndexOldToCurrent && i < items->nSize; ++i) Appendf(&out, " %u", items->pwIndexOldToCurrent[i]);
  out += "\n";
  // The string ids of the affix names.
  Appendf(&out, "magic affix names %d:", magic->nSize);
  // Runs over the joined array, so suffixes, prefixes and automagic come in one list in that
  // order.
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
    // The members are printed in the order in which the load placed them, which is part of what
    // the dump checks.
    for (i32 m = 0; m < t.ptSets[s].nMembers; ++m) Appendf(&out, " %u", t.ptSets[s].adwMembers[m]);
    out += "\n";
  }
  Appendf(&out, "set items %d:", t.nNumSetItems);
  for (i32 i = 0; i < t.nNumSetItems; ++i) {
    const SetItemsRecord& r = t.ptSetItems[i];
    // These four values are the set item's side of the link; the lines above show the same link
    // from the set.
    Appendf(&out, " {%u %u %d %u}", r.wRow, r.wNameStr, r.nSetVersion, r.wSetPosition);
  }
  out += "\n";
  // The gem link of each item, and the rune words' name ids.
  out += "item gem links:";
  // The links are printed as signed numbers for each item of the joined array, so the position in
  // the list is the item's number.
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
  // The list starts at level 1, and the entry for level 0 is not printed; the first number in the
  // line therefore belongs to level 1.
  for (i32 l = 1; l < NUM_GAMBLE_LEVELS; ++l) Appendf(&out, " %d", gamble->anItemsUpToLevel[l]);
  out += "\n";
  // The first template row of each level that has rows.
  out += "chartemplate levels";
  const i32* first = DataTablesGetCharTemplateLevelFirst();
  for (i32 l = 0; l < NUM_CHARTEMPLATE_LEVELS; ++l)
    if (first[l]) Appendf(&out, " %d:%d", l, first[l]);
  out += "\n";
  DumpTreasureClasses(&out);
  DumpMonStats2Variants(&out);
  // These indexes stand before the compile-only mark, so they are part of what a load from twins
  // has to show as well. Moving one across the mark changes what such a comparison covers.
  out += "rebuilt indexes\n";
  Index(&out, "itemtypes", t.pItemTypesIndex);
  Index(&out, "items", t.pItemsCodeIndex);
  Index(&out, "uniqueitems", t.pUniqueItemsIndex);
  Index(&out, "setitems", t.pSetItemsIndex);
  Index(&out, "treasureclass", t.pTreasureClassIndex);

  out += kCompileOnlyMark;
  // Every list gets its index here, but its records are written when the first part of the dump
  // left them out. An index that this load did not build prints "none".
  for (i32 i = 0; i < listCount; ++i) {
    if (!lists[i].always) CodeListRecords(&out, lists[i]);
    Index(&out, lists[i].file, *lists[i].index);
  }
  // The remaining indexes are read from the shared tables in the same way; a null one is allowed
  // here, since Index tests for it.
  Index(&out, "pettype", t.pPetTypeIndex);
  Index(&out, "overlay", t.pOverlayIndex);
  Index(&out, "itemstatcost", t.pItemStatCostIndex);
  Index(&out, "properties", t.pPropertiesIndex);
  Index(&out, "sets", t.pSetsIndex);
  Index(&out, "missiles", t.pMissilesIndex);
  Index(&out, "states", t.pStatesIndex);
  Index(&out, "montype", t.pMonTypeIndex);
  Index(&out, "monprop", t.pMonPropIndex);
  Index(&out, "monumod", t.pMonUModIndex);
  Index(&out, "superuniques", t.pSuperUniquesIndex);
  Index(&out, "skills", t.pSkillsIndex);
  Index(&out, "skilldesc", t.pSkillDescIndex);
  Index(&out, "monsounds", t.pMonSoundsIndex);
  Index(&out, "monseq", t.pMonSeqIndex);
  Index(&out, "monstats", t.pMonStatsIndex);
  Index(&out, "monstats2", t.pMonStats2Index);
  return out;
}

namespace {

// Returns the exit status for a usage or set-up error, so a caller can report and leave in one
// statement.
int Usage(const std::string& why) {
  std::fprintf(stderr, "vqdata: load: %s (vqdata load --help)\n", why.c_str());
  return 1;
}

}  // namespace

// Expects the arguments after the command's name, in any order. Nothing is loaded until all of
// them have been read, so a wrong option leaves the folder untouched.
int LoadCommand(const std::vector<std::string>& args) {
  namespace fs = std::filesystem;
  std::string dir, dump;
  bool txt = false, twice = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Help ends the command as soon as it is reached, even without a folder; a wrong argument
    // before it is reported first.
    if (a == "--help" || a == "-h") {
      std::fputs(kLoadHelp, stdout);
      return 0;
    } else if (a == "--txt") {
      txt = true;
    } else if (a == "--twice") {
      twice = true;
    } else if (a == "--dump") {
      // The test has to come before the index moves on, or a closing --dump would read past the
      // arguments.
      if (i + 1 >= args.size()) return Usage("--dump needs a file");
      // The next argument is taken as the file whatever it looks like, and the loop then goes on
      // behind it.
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
  // The start below changes the current folder, so a relative name is made absolute first.
  // Otherwise "out.txt" would be written into the data folder instead of where the command was
  // called.
  if (!dump.empty()) dump = fs::absolute(dump, ec).string();
  LogSetPrefix("VqData");
  std::string why;
  // A failed start has already closed what it opened, so there is nothing to stop here.
  if (!DataHostStart(dir, "vqdata", &why)) return Usage(why);

  // Set once for all passes: with --txt the second load compiles from text again, and without it
  // both loads read the twins.
  DataTablesSetBinOnly(txt ? 0 : 1);
  std::string first, text;
  for (int pass = 0; pass < (twice ? 2 : 1); ++pass) {
    DataTablesLoadAll(nullptr, 0, 0);
    // The dump is a copy in plain text, so it stays valid after the tables are freed on the next
    // line.
    text = DumpDataTables();
    DataTablesFreeAll();
    // The first pass is kept for the comparison, while text is overwritten and ends up as the last
    // pass.
    if (pass == 0) first = text;
  }
  // The rest works on the two strings alone, so the host can be stopped before the result is known
  // and each return below leaves it stopped.
  DataHostStop();
  // A difference ends the command before the dump is written, so no file is made from loads that
  // disagree.
  if (twice && text != first) {
    std::fprintf(stderr, "vqdata: load: the second load differs from the first\n");
    return 1;
  }
  if (!dump.empty()) {
    // Binary mode keeps the line breaks as they are, so the file has the same bytes on each
    // platform. A failed opening leaves the stream in a failed state, so the test after the write
    // reports that too.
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
