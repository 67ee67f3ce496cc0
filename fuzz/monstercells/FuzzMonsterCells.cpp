// Takes any cell text through the cell rules of the monster tables, over a
// small set of codes and names: each rule writes only its own fields, and
// what it stores names a row of its list or "none".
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
#include "VqCommon/DATATBLS/MonStats.h"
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

// The rules, one a kind; new cell rules of the monster tables join here.
void (*const kRules[])(u8 options, const char* text) = {
    SkillModeCell,
    MonStatsHeader,
};
constexpr std::size_t kRuleCount = sizeof(kRules) / sizeof(kRules[0]);

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzRoot();
  DataTables& t = sgtDataTables;
  t.pMonModeIndex = ExcelIndexCreate(__FILE__, __LINE__);
  for (const char* code : kMonModeCodes) ExcelIndexAddCode(t.pMonModeIndex, DataTablesMakeCode(code));
  t.pMonSeqIndex = Names({"raise_seq", "spin_seq", "SQ"});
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
