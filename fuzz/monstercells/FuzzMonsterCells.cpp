// Takes any cell text through the cell rules of the monster tables, over a
// small set of codes and names: each rule writes only its own fields, and
// what it stores names a row of its list or "none". Variant lists stay within
// their twelve places; an item cell of a treasure class adds at most one
// entry, whose ranges keep the class's totals.
//
// Input: byte 0 picks the rule (mod the rule count), byte 1 a slot and its
// options, the rest is the cell text (cut to the 256 characters a cell
// callback receives).
#include <cstdint>
#include <cstring>
#include <string>
#include <strings.h>

#include "Corbel/Src/ExcelIndex.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/Sets.h"
#include "VqCommon/DATATBLS/TreasureClass.h"
#include "VqCommon/DATATBLS/UniqueItems.h"
#include "fuzz/FuzzRoot.h"

namespace {

volatile u32 gSink;

constexpr i32 kMonModes = 16;
const char* const kMonModeCodes[kMonModes] = {"DT", "NU", "WL", "GH", "A1", "A2", "BL", "SC",
                                              "S1", "S2", "S3", "S4", "DD", "KB", "SQ", "RN"};
constexpr i32 kSequences = 3;

ExcelIndex* Names(std::initializer_list<const char*> names) {
  ExcelIndex* index = ExcelIndexCreate(__FILE__, __LINE__);
  for (const char* n : names) ExcelIndexAddStr(index, n);
  return index;
}

// The skill mode cells of monstats: a slot of 0-7 takes a plain mode other
// than SQ without a sequence, or SQ with a sequence of monseq or none; any
// other slot, and every other field, is left alone.
void SkillModeCell(u8 options, const char* text) {
  MonStatsRecord record;
  std::memset(&record, 0xA5, sizeof(record));
  const u32 slot = options & 0x0F;
  if (slot < NUM_MONSTAT_SKILLS) record.wSkill[slot] = (options & 0x10) ? 0xFFFF : 3;
  MonStatsRecord before = record;
  MonStatsSkillModeToken((options & 0x20) ? nullptr : text, &record, offsetof(MonStatsRecord, nSkillMode), slot, 0, 0);
  if (slot >= NUM_MONSTAT_SKILLS) {
    FuzzCheck(std::memcmp(&record, &before, sizeof(record)) == 0);
    return;
  }
  const u8 mode = record.nSkillMode[slot];
  const u16 sequence = record.wSkillSequence[slot];
  FuzzCheck(mode < kMonModes);
  if (mode == MONMODE_SEQUENCE)
    FuzzCheck(sequence == 0xFFFF || sequence < kSequences);
  else
    FuzzCheck(sequence == 0xFFFF);
  // A skill of none, or no text, plays mode 0.
  if ((options & 0x30) || !*text) FuzzCheck(mode == 0);
  record.nSkillMode[slot] = before.nSkillMode[slot];
  record.wSkillSequence[slot] = before.wSkillSequence[slot];
  FuzzCheck(std::memcmp(&record, &before, sizeof(record)) == 0);
  gSink = gSink + mode + sequence;
}

// The header rule of monstats: the text as a header row; refused only with a
// reason.
void MonStatsHeader(u8, const char* text) {
  char why[160] = "";
  if (!DataTablesCheckMonStatsHeader(text, static_cast<u32>(std::strlen(text)), why, sizeof(why)))
    FuzzCheck(strncasecmp(why, "column sk", 9) == 0);
}

constexpr const char* kCompCodes[] = {"hd", "tr", "lit", "med", "hvy", "axe"};
constexpr i32 kCompCount = 6;
ItemsRecord gItems[3];
UniqueItemsRecord gUniques[2];
SetItemsRecord gSetItems[1];

// The component variant cells of monstats2: a slot of 0-15 lists at most 12
// codes of the component list or none, places past the count none, and the
// extra variants follow the counts; other slots and components are left alone.
void VariantCell(u8 options, const char* text) {
  const u32 slot = options % 18;
  MonStats2Record r;
  std::memset(&r, 0x5A, sizeof(r));
  for (u8& c : r.anVariantCount) c %= 13;
  const MonStats2Record before = r;
  MonStats2VariantToken(text, &r, 0, slot, 0, 0);
  for (i32 c = 0; c < NUM_MONSTER_COMPONENTS; ++c) {
    FuzzCheck(r.anVariantCount[c] <= MAX_COMPONENT_VARIANTS);
    if (static_cast<u32>(c) != slot) {
      FuzzCheck(r.anVariantCount[c] == before.anVariantCount[c] &&
                std::memcmp(r.anVariantCodes[c], before.anVariantCodes[c], MAX_COMPONENT_VARIANTS) == 0);
      continue;
    }
    for (i32 v = 0; v < MAX_COMPONENT_VARIANTS; ++v) {
      const u8 code = r.anVariantCodes[c][v];
      FuzzCheck(v >= r.anVariantCount[c] ? code == COMPONENT_CODE_NONE : code == COMPONENT_CODE_NONE || code < kCompCount);
    }
  }
  if (slot < static_cast<u32>(NUM_MONSTER_COMPONENTS)) {
    FuzzCheck(r.nExtraVariants == MonStats2ExtraVariants(r.anVariantCount));
    MonStats2VariantToken(nullptr, &r, 0, slot, 0, 0);
    FuzzCheck(r.anVariantCount[slot] == 0);
  } else {
    FuzzCheck(std::memcmp(&r, &before, sizeof(r)) == 0);
  }
}

// Every entry's range begins where the one before ended, the last ends at
// the total, and an expansion-only entry has no classic range.
void CheckTreasureClass(const TreasureClass& c) {
  u32 start = 0, classic = 0;
  for (i32 e = 0; e < c.nEntries; ++e) {
    const TreasureClassEntry& x = c.pEntries[e];
    FuzzCheck(x.dwStart == start && x.dwClassicStart == classic);
    FuzzCheck((x.wFlags & ~(TREASURE_UNIQUE | TREASURE_SET | TREASURE_CLASS | TREASURE_EXPANSION)) == 0);
    const u32 next = e + 1 < c.nEntries ? c.pEntries[e + 1].dwStart : c.dwTotal;
    const u32 nextClassic = e + 1 < c.nEntries ? c.pEntries[e + 1].dwClassicStart : c.dwClassicTotal;
    FuzzCheck(next > x.dwStart);
    FuzzCheck(!(x.wFlags & TREASURE_EXPANSION) || nextClassic == x.dwClassicStart);
    start = next;
    classic = nextClassic;
  }
  FuzzCheck(start == c.dwTotal && classic == c.dwClassicTotal);
}

// The item cells of treasureclassex, with byte 1 as the probability: class
// 0, a class that drops in classic games, one that drops only in the
// expansion, then the cell's own class (which its cell may name).
void TreasureItemCell(u8 options, const char* text) {
  DataTables& t = sgtDataTables;
  t.pTreasureClassIndex = ExcelIndexCreate(__FILE__, __LINE__);
  TreasureClassCreate("");
  TreasureClassParseItemCell("swd", TreasureClassCreate("gold"), 3);
  TreasureClassParseItemCell("ax2", TreasureClassCreate("late"), 2);
  TreasureClass* c = TreasureClassCreate("cell");
  const i32 probability = static_cast<i8>(options);
  TreasureClassParseItemCell(text, c, probability);
  c = &t.ptTreasureClass[t.nNumTreasureClass - 1];
  FuzzCheck(c->nEntries <= 1);
  if (c->nEntries) {
    FuzzCheck(probability >= 1 && c->dwTotal == static_cast<u32>(probability));
    const TreasureClassEntry& e = c->pEntries[0];
    // Only the earlier classes: never the cell's own.
    FuzzCheck((e.wFlags & TREASURE_CLASS) ? e.wItem >= 1 && e.wItem <= 2 : e.wItem <= 2);
  }
  for (i32 i = 0; i < t.nNumTreasureClass; ++i) CheckTreasureClass(t.ptTreasureClass[i]);
  DataTablesFreeTreasureClasses();
}

// The rules, one a kind; new cell rules of the monster tables join here.
void (*const kRules[])(u8 options, const char* text) = {
    SkillModeCell,
    MonStatsHeader,
    VariantCell,
    TreasureItemCell,
};
constexpr std::size_t kRuleCount = sizeof(kRules) / sizeof(kRules[0]);

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzRoot();
  DataTables& t = sgtDataTables;
  t.pMonModeIndex = ExcelIndexCreate(__FILE__, __LINE__);
  for (const char* code : kMonModeCodes) ExcelIndexAddCode(t.pMonModeIndex, DataTablesMakeCode(code));
  t.pMonSeqIndex = Names({"raise_seq", "spin_seq", "SQ"});
  // The component code list, three items (one of the expansion), a unique
  // item and a set item on them.
  t.pCompCodeIndex = ExcelIndexCreate(__FILE__, __LINE__);
  for (const char* c : kCompCodes) ExcelIndexAddCode(t.pCompCodeIndex, DataTablesMakeCode(c));
  t.pItemsCodeIndex = ExcelIndexCreate(__FILE__, __LINE__);
  for (const char* c : {"swd", "hlm", "ax2"}) ExcelIndexAddCode(t.pItemsCodeIndex, DataTablesMakeCode(c));
  gItems[2].nVersion = 100;
  *DataTablesGetItemStatsTblDesc() = {3, gItems, gItems, 3, nullptr, 0, nullptr, 0, nullptr};
  t.pUniqueItemsIndex = Names({"placeholder", "fang"});
  gUniques[1].dwCode = DataTablesMakeCode("swd");
  t.ptUniqueItems = gUniques;
  t.nNumUniqueItems = 2;
  t.pSetItemsIndex = Names({"crown"});
  gSetItems[0].dwItem = DataTablesMakeCode("hlm");
  t.ptSetItems = gSetItems;
  t.nNumSetItems = 1;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // The header rule reads a whole row; cells are cut as the parser cuts them.
  const std::size_t limit = data[0] % kRuleCount == 1 ? 4096 : 256;
  std::string text(reinterpret_cast<const char*>(data + 2), size - 2 < limit ? size - 2 : limit);
  text.resize(std::strlen(text.c_str()));  // a cell ends at its first NUL
  kRules[data[0] % kRuleCount](data[1], text.c_str());
  return 0;
}
