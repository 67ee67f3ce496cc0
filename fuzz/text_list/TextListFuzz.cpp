// Any 34 bytes as a flat text list: imported, sorted, exported and imported
// again. The second list holds the first one's entries in descending order of
// id (each import puts every entry first), equal ids in their sorted order,
// and nothing halts whatever the count byte says.
//
// Input: up to 34 bytes of the flat form (a short input is padded with zeros).
#include <cstdint>
#include <cstring>
#include <vector>

#include "VqCommon/Text/Text.h"
#include "fuzz/FuzzRoot.h"

namespace {

struct Entry {
  u16 id;
  u32 kind;
  bool operator==(const Entry& o) const { return id == o.id && kind == o.kind; }
};

std::vector<Entry> Read(const TextList* list) {
  std::vector<Entry> out;
  for (const TextListNode* n = list->pFirst; n; n = n->pNext) out.push_back({n->wMessageId, n->dwKind});
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzRoot();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TextMsgList flat{};
  std::memcpy(flat.abBytes, data, size < sizeof(flat.abBytes) ? size : sizeof(flat.abBytes));
  TextList* list = TextAllocList(nullptr);
  TextImportList(list, &flat);
  const std::size_t n = flat.abBytes[0] < MAX_TEXT_LIST_NODES ? flat.abBytes[0] : MAX_TEXT_LIST_NODES;
  std::vector<Entry> imported = Read(list);
  FuzzCheck(imported.size() == n && list->wCount == n);
  for (std::size_t i = 0; i < n; ++i)
    FuzzCheck(imported[n - 1 - i] == Entry{TextMsgListGetId(&flat, static_cast<i32>(i)),
                                           TextMsgListGetKind(&flat, static_cast<i32>(i))});
  TextSortList(list);
  const std::vector<Entry> sorted = Read(list);
  // Ascending, stable: the same entries as an insertion sort of the import.
  std::vector<Entry> want = imported;
  for (std::size_t i = 1; i < want.size(); ++i)
    for (std::size_t j = i; j > 0 && want[j - 1].id > want[j].id; --j) std::swap(want[j - 1], want[j]);
  FuzzCheck(sorted == want);
  TextMsgList again;
  std::memset(again.abBytes, 0xCC, sizeof(again.abBytes));
  TextExportList(list, &again);
  FuzzCheck(again.abBytes[0] == n && again.abBytes[1] == 0);
  for (std::size_t i = n * 4 + 2; i < sizeof(again.abBytes); ++i) FuzzCheck(again.abBytes[i] == 0);
  TextList* back = TextAllocList(nullptr);
  TextImportList(back, &again);
  std::vector<Entry> reversed = Read(back);
  FuzzCheck(reversed.size() == n);
  for (std::size_t i = 0; i < n; ++i) FuzzCheck(reversed[n - 1 - i] == sorted[i]);
  TextFreeList(back);
  TextFreeList(list);
  return 0;
}
