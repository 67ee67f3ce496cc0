// Bytes as the string-table texts of the name formats, the affix names and
// the description words, then the name lines and the description lines of
// kit items of every quality (and qualities and classes no item has) into
// 128- and 256-character buffers: nothing halts, nothing is written past a
// buffer, and every text ends inside its buffer.
//
// Input: texts separated by 0 bytes; text k becomes the text of id
// kIds[k % count] (bytes widened, so 0xFF starts colour codes). The byte
// after the last separator, when there is one, picks the item flags.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Corbel/Src/StringTable.h"
#include "VqClient/UI/invtext.h"
#include "VqClient/UI/itemdesc.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemSets.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"
#include "fuzz/ClientFuzzSession.h"

namespace {

const u16 kIds[] = {1711,  1712,  1714,  1715,  1716,  1718,  10089, 1727,  1728,  3994,  3995,  3998,  3852,
                    4001,  4002,  4003,  3997,  5412,  5413,  5410,  5411,  5418,  5416,  5420,  5431,  5434,
                    5850,  3623,  3612,  3613,  3620,  3621,  10023, 5800,  5815,  5818,  5824,  5825,  5829,
                    5844,  5845,  5848,  21241, 21242, 3457,  3463,  3453,  22745, 3469,  3458,  4141,  5126,
                    2199,  2200,  3498,  11091, 5852,  5849,  5841,  11073, 11080, 20438, 20506};
constexpr u32 kCount = sizeof(kIds) / sizeof(kIds[0]);
const char* const kCodes[] = {"spr", "swd", "hlm", "bl3", "gmr", "rin", "amu", "hp1"};
const i32 kStats[] = {0, 1, 17, 18, 21, 22, 23, 39, 43, 45, 48, 49, 57, 58, 59, 83, 89, 97, 98, 99, 107, 151, 188, 190, 201, 204, 214, 252, 305};

// Runs one builder into a buffer of size characters followed by guards.
template <typename F>
void Check(u32 size, F build) {
  std::vector<char16_t> buffer(size + 16, u'#');
  buffer[0] = 0;
  build(buffer.data(), size);
  u32 n = 0;
  while (n < size && buffer[n]) ++n;
  if (n >= size) std::abort();  // not terminated inside its buffer
  for (u32 i = size; i < size + 16; ++i)
    if (buffer[i] != u'#') std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzClientKitOpen("item_names");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192) return 0;
  u32 k = 0;
  std::u16string text;
  u8 flagsByte = 0;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      StringTableSetTestText(kIds[k++ % kCount], text.c_str());
      text.clear();
      flagsByte = i + 1 < size ? data[i + 1] : 0;
      continue;
    }
    text += static_cast<char16_t>(data[i]);
  }
  if (!text.empty()) StringTableSetTestText(kIds[k % kCount], text.c_str());

  const u32 flagChoices[] = {ITEMFLAG_IDENTIFIED, ITEMFLAG_SOCKETED, ITEMFLAG_ETHEREAL, ITEMFLAG_PERSONALIZED,
                             ITEMFLAG_RUNEWORD, 0x8000};
  u32 flags = 0;
  for (u32 b = 0; b < 6; ++b)
    if (flagsByte & (1u << b)) flags |= flagChoices[b];
  for (const char* code : kCodes) {
    const char c[5] = {code[0], code[1], code[2], ' ', 0};
    const i32 row = DataTablesGetItemsIndexFromCode(static_cast<u32>(c[0]) | static_cast<u32>(c[1]) << 8 |
                                                   static_cast<u32>(c[2]) << 16 | static_cast<u32>(c[3]) << 24);
    if (row < 0) continue;
    for (i32 quality = 0; quality <= 10; ++quality) {
      Unit* it = UnitAlloc(nullptr, UNIT_ITEM, __FILE__, __LINE__);
      it->eType = UNIT_ITEM;
      it->dwUnitId = 900;
      // Quality 10 stands for bytes whose class names no row.
      it->dwClassId = quality == 10 ? 99999 : row;
      ITEMSDataInit(nullptr, it);
      ITEMSSetQuality(it, quality);
      ITEMSDataSetFlags(it, flags | (quality & 1 ? ITEMFLAG_IDENTIFIED : 0), 1);
      ITEMSDataSetPlayerName(it, "Owner");
      ITEMSSetFileIndex(it, static_cast<i32>(flagsByte >> 6) + quality % 3 - 1);
      ITEMSSetPrefix(it, static_cast<u16>(quality % 4), 0);
      ITEMSSetSuffix(it, static_cast<u16>(quality % 3), 0);
      ITEMSSetRarePrefix(it, static_cast<u16>(quality % 5));
      ITEMSSetRareSuffix(it, static_cast<u16>(quality % 2));
      StatsAllocUnitList(it, 0x40, nullptr, nullptr, __FILE__, __LINE__);
      StatList* props = StatsAllocList(nullptr, ITEM_PROPERTY_LIST_FLAGS, 0, UNIT_ITEM, it->dwUnitId, __FILE__, __LINE__);
      StatsListLinkToUnit(it, props, 1);
      for (u32 s = 0; s < sizeof(kStats) / sizeof(kStats[0]); ++s)
        if ((s + quality) % 3 == 0) StatsListSetStat(props, kStats[s], static_cast<i32>(s * 37 % 11) - 3 + quality, s % 2);
      for (u32 bufferSize : {128u, 256u}) {
        Check(bufferSize, [&](char16_t* out, u32 n) { ItemPopupBuildName(it, out, n); });
        Check(bufferSize, [&](char16_t* out, u32 n) { ItemDescAppendProperties(it, out, n, 1, nullptr); });
        Check(bufferSize, [&](char16_t* out, u32 n) { ItemDescAppendProperties(it, out, n, 0, u"P "); });
        Check(bufferSize, [&](char16_t* out, u32 n) { ItemDescEtherealSocketed(it, out, n); });
        Check(bufferSize, [&](char16_t* out, u32 n) { ItemDescDurability(it, out, n); });
        Check(bufferSize, [&](char16_t* out, u32 n) { ItemDescDamage(it, nullptr, out, n); });
        Check(bufferSize, [&](char16_t* out, u32 n) { ItemDescSocketableMods(it, out, n); });
        Check(bufferSize, [&](char16_t* out, u32 n) { ItemDescPersonalized(it, out, n); });
        Check(bufferSize, [&](char16_t* out, u32 n) {
          const char16_t* args[] = {StringTableGetString(1727), StringTableGetString(5850), nullptr};
          TextFormatTemplate(out, n, StringTableGetString(1711), args);
        });
      }
      ITEMSDataRelease(nullptr, it);
      UnitFree(it, __FILE__, __LINE__);
    }
  }
  StringTableClearTestTexts();
  return 0;
}
