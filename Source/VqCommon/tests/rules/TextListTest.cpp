// Text lists: nodes put first, removal from the front, lookups by kind, the
// stable sort and the 34-byte flat form with its bound of 8 entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "VqCommon/Text/Text.h"

namespace {

using Entries = std::vector<std::pair<u16, u32>>;

// Follows the links from pFirst and never looks at wCount, so a test that compares both this
// result and wCount checks the chain and the counter separately.
Entries Read(const TextList* list) {
  Entries out;
  for (const TextListNode* n = list->pFirst; n; n = n->pNext) out.emplace_back(n->wMessageId, n->dwKind);
  return out;
}

// Adds the entries in order (so the list reads them back to front).
TextList* Make(const Entries& add) {
  TextList* list = TextAllocList(nullptr);
  // Because a new node goes to the front, the last entry written in a table is the first one a
  // lookup, a removal or Read meets.
  for (const auto& [id, kind] : add) TextAddNode(list, id, kind);
  return list;
}

TEST(TextList, AddRemoveAndClear) {
  struct Case {
    const char* what;
    Entries add;
    std::vector<u16> remove;
    Entries left;
  };
  // In the second row, adding 7/1, 4/0, 7/2 gives the list 7/2, 4/0, 7/1, so one removal of id 7
  // takes 7/2 and leaves 7/1 in place. The last row removes id 1 twice, so its second call runs on
  // an empty list.
  const Case cases[] = {
      {"added first", {{5, 0}, {9, 0}, {2, 0}}, {}, {{2, 0}, {9, 0}, {5, 0}}},
      {"twice: the one nearer the front", {{7, 1}, {4, 0}, {7, 2}}, {7}, {{4, 0}, {7, 1}}},
      {"absent: nothing", {{1, 0}, {2, 0}}, {3}, {{2, 0}, {1, 0}}},
      {"down to empty", {{1, 0}}, {1, 1}, {}},
  };
  for (const Case& c : cases) {
    TextList* list = Make(c.add);
    for (u16 id : c.remove) TextRemoveNode(list, id);
    EXPECT_EQ(Read(list), c.left) << c.what;
    EXPECT_EQ(list->wCount, c.left.size()) << c.what;
    TextFreeList(list);
  }
  TextList* list = Make({{1, 0}, {2, 0}, {3, 0}});
  TextClearList(list);
  EXPECT_EQ(list->pFirst, nullptr);
  EXPECT_EQ(list->wCount, 0);
  // A cleared list must stay usable: the next add has to link from an empty front and count from
  // 0.
  TextAddNode(list, 8, 2);
  EXPECT_EQ(Read(list), (Entries{{8, 2}}));
  EXPECT_EQ(list->wCount, 1);
  TextFreeList(list);
}

TEST(TextList, LookupsByKind) {
  TextList* list = Make({{10, 2}, {11, 0}, {12, 2}, {13, 1}, {14, 2}});  // front: 14 13 12 11 10
  EXPECT_EQ(TextCountKind2Nodes(list), 3);
  struct Case {
    u16 (*get)(const TextList*, i32);
    i32 n;
    u16 id;
  };
  // The index counts only nodes of the wanted kind, from the front: kind 2 sees 14, 12, 10, so
  // index 2 gives 10. A miss differs by getter: kind 2 answers 3724, kinds 0 and 1 answer 0xFFFF.
  const Case cases[] = {
      {TextGetKind2Id, 0, 14}, {TextGetKind2Id, 2, 10}, {TextGetKind2Id, 3, 3724}, {TextGetKind2Id, -1, 3724},
      {TextGetKind0Id, 0, 11}, {TextGetKind0Id, 1, 0xFFFF}, {TextGetKind1Id, 0, 13}, {TextGetKind1Id, 1, 0xFFFF},
  };
  for (const Case& c : cases) EXPECT_EQ(c.get(list, c.n), c.id) << c.n;
  TextList* none = Make({{1, 1}});
  EXPECT_EQ(TextGetKind2Id(none, 0), 3724);
  EXPECT_EQ(TextGetKind0Id(none, 0), 0xFFFF);
  EXPECT_EQ(TextCountKind2Nodes(none), 0);
  TextFreeList(none);
  TextFreeList(list);
}

TEST(TextList, SortIsAscendingAndStable) {
  struct Case {
    Entries add;
    Entries sorted;
  };
  // Expected orders start from the list as read, not as added. The last row reads 3/2, 0/2, 3/1,
  // 0xFFFF/1, 3/0 before the sort, so the three nodes with id 3 must stay in the order of kinds 2,
  // 1, 0. A signed 16-bit compare would put 0xFFFF before 0.
  const Case cases[] = {
      {{{5, 0}, {9, 0}, {2, 0}}, {{2, 0}, {5, 0}, {9, 0}}},
      {{}, {}},
      {{{4, 1}}, {{4, 1}}},
      // Equal ids keep their order front to back; ids compare unsigned.
      {{{3, 0}, {0xFFFF, 1}, {3, 1}, {0, 2}, {3, 2}}, {{0, 2}, {3, 2}, {3, 1}, {3, 0}, {0xFFFF, 1}}},
  };
  for (const Case& c : cases) {
    TextList* list = Make(c.add);
    TextSortList(list);
    EXPECT_EQ(Read(list), c.sorted);
    TextFreeList(list);
  }
}

std::vector<u8> Bytes(const TextMsgList& flat) { return {flat.abBytes, flat.abBytes + sizeof(flat.abBytes)}; }

TEST(TextList, FlatFormRoundTripsAndIsBoundedByEight) {
  TextList* list = Make({{5, 0}, {9, 0}, {2, 0}});
  TextMsgList flat;
  // Filling the buffer with a non-zero byte shows whether the export also clears the unused
  // entries, since the expected bytes after the third entry are zero.
  std::memset(flat.abBytes, 0xAA, sizeof(flat.abBytes));
  TextExportList(list, &flat);
  // The size is 2 bytes of head plus 8 entries of 4 bytes: 2 + 8 * 4 = 34. An entry is the kind
  // byte, a zero byte and the id as two bytes.
  std::vector<u8> want(34, 0);
  const u8 head[] = {3, 0, 0, 0, 2, 0, 0, 0, 9, 0, 0, 0, 5, 0};
  std::copy(std::begin(head), std::end(head), want.begin());
  EXPECT_EQ(Bytes(flat), want);
  TextList* back = TextAllocList(nullptr);
  TextAddNode(back, 77, 1);  // replaced by the import
  TextImportList(back, &flat);
  // The round trip reverses the order: the flat form holds 2, 9, 5 and the imported list reads 5,
  // 9, 2.
  EXPECT_EQ(Read(back), (Entries{{5, 0}, {9, 0}, {2, 0}}));
  EXPECT_EQ(back->wCount, 3);

  // Kinds travel as their low byte; ids as little-endian words.
  TextList* kinds = Make({{0x1234, 0x102}, {0xBEEF, 2}});
  TextExportList(kinds, &flat);
  // 0xBEEF was added last, so it is entry 0. Kind 0x102 keeps only its low byte and arrives as 2.
  const u8 kindHead[] = {2, 0, 2, 0, 0xEF, 0xBE, 2, 0, 0x34, 0x12};
  EXPECT_TRUE(std::equal(std::begin(kindHead), std::end(kindHead), flat.abBytes));
  EXPECT_EQ(TextMsgListGetId(&flat, 1), 0x1234);
  TextFreeList(kinds);

  // Nine nodes: 8 and the first eight; a count past 8 imports eight.
  TextList* nine = TextAllocList(nullptr);
  for (u16 id = 1; id <= 9; ++id) TextAddNode(nine, id, 0);
  TextExportList(nine, &flat);
  EXPECT_EQ(flat.abBytes[0], 8);
  // The list reads 9 down to 1, so the eight exported ids are 9 to 2 and id 1 is left out.
  for (i32 i = 0; i < 8; ++i) EXPECT_EQ(TextMsgListGetId(&flat, i), 9 - i) << i;
  // Nine entries would need 2 + 9 * 4 = 38 bytes, more than the 34 there are, so the count byte
  // has to be limited before entries are read. The last entry, id 2, ends up at the front.
  for (u8 count : {8, 9, 200, 255}) {
    flat.abBytes[0] = count;
    TextImportList(back, &flat);
    EXPECT_EQ(back->wCount, 8) << int(count);
    EXPECT_EQ(Read(back).front().first, 2) << int(count);
  }
  // A count of 0 must still empty the target, which holds eight nodes from the loop above.
  flat.abBytes[0] = 0;
  TextImportList(back, &flat);
  EXPECT_EQ(back->wCount, 0);
  EXPECT_EQ(back->pFirst, nullptr);
  TextFreeList(nine);
  TextFreeList(back);
  TextFreeList(list);
}

}  // namespace
