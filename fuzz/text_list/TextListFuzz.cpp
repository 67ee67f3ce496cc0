// Any 34 bytes as the flat text list the client imports: imported, sorted,
// exported and imported again. Both lists hold the same ids with the same
// kinds (the entries the count byte admits, at most 8), the sorted list runs
// in ascending id, and export after the round trip is a fixed point: the
// second list sorts and exports the same ids in the same order, the unused
// entries zero. Nothing halts.
//
// Input: exactly 34 bytes (other lengths are skipped).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "VqCommon/Text/Text.h"
#include "fuzz/FuzzRoot.h"

namespace {

using Entry = std::pair<u16, u32>;  // id, kind

std::vector<Entry> Entries(const TextList* list) {
  std::vector<Entry> out;
  for (const TextListNode* n = list->pFirst; n; n = n->pNext) out.emplace_back(n->wMessageId, n->dwKind);
  return out;
}

std::vector<Entry> Sorted(std::vector<Entry> v) {
  std::sort(v.begin(), v.end());
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzRoot();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size != TEXT_MSG_LIST_BYTES) return 0;
  TextMsgList flat;
  std::memcpy(flat.abBytes, data, TEXT_MSG_LIST_BYTES);
  const i32 n = std::min<i32>(TextMsgListGetCount(&flat), MAX_TEXT_LIST_NODES);
  std::vector<Entry> given;
  for (i32 i = 0; i < n; ++i) given.emplace_back(TextMsgListGetId(&flat, i), TextMsgListGetKind(&flat, i));

  TextList* first = TextAllocList(nullptr);
  TextImportList(first, &flat);
  const std::vector<Entry> imported = Entries(first);
  FuzzCheck(first->wCount == n && Sorted(imported) == Sorted(given));
  TextSortList(first);
  const std::vector<Entry> sorted = Entries(first);
  FuzzCheck(Sorted(sorted) == Sorted(given));
  for (std::size_t i = 1; i < sorted.size(); ++i) FuzzCheck(sorted[i - 1].first <= sorted[i].first);

  TextMsgList out;
  std::memset(out.abBytes, 0xA5, sizeof(out.abBytes));
  TextExportList(first, &out);
  FuzzCheck(TextMsgListGetCount(&out) == n);

  TextList* second = TextAllocList(nullptr);
  TextImportList(second, &out);
  const std::vector<Entry> again = Entries(second);
  FuzzCheck(second->wCount == n && Sorted(again) == Sorted(given));
  TextSortList(second);
  TextMsgList outAgain;
  std::memset(outAgain.abBytes, 0x5A, sizeof(outAgain.abBytes));
  TextExportList(second, &outAgain);
  // Equal ids may swap their kinds (each import reverses, the sort is stable).
  FuzzCheck(TextMsgListGetCount(&outAgain) == n);
  for (i32 i = 0; i < n; ++i) FuzzCheck(TextMsgListGetId(&out, i) == TextMsgListGetId(&outAgain, i));
  for (i32 i = n * 4 + 2; i < TEXT_MSG_LIST_BYTES; ++i) FuzzCheck(out.abBytes[i] == 0 && outAgain.abBytes[i] == 0);

  TextFreeList(second);
  TextFreeList(first);
  return 0;
}
