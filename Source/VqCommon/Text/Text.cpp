/*
 * Keeps singly linked lists of message ids and converts them to and from a fixed block of bytes.
 * The head, the nodes and the sort's scratch array come from the pool the list remembers, and go
 * back to it. Export and import reach the bytes through the same bounds-checked entry functions,
 * so both agree on the layout. Adding puts a node first and import adds in byte order, so export
 * followed by import reverses a list; sorting then gives an order that no longer depends on that.
 */
#include "VqCommon/Text/Text.h"

#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "Tessel/KBytes.h"

namespace {

// Entry i starts at byte 2 + 4 * i, so entry 7 covers bytes 30 to 33 and ends the 34-byte form
// exactly.
constexpr i32 kEntryOffset = 2;
constexpr i32 kEntrySize = 4;

// The caller passes its own line, so a halt on a bad index points at the accessor that was called.
i32 EntryAt(i32 i, int line) {
  if (i < 0 || i >= MAX_TEXT_LIST_NODES) ERROR_HALT(line);
  return kEntryOffset + kEntrySize * i;
}

// n counts down only on nodes of the wanted kind, because the kind is tested first: n = 1 over
// kinds 2, 0, 2 returns the third node for kind 2.
u16 NthOfKind(const TextList* list, u32 kind, i32 n, u16 none) {
  if (!list || n < 0) return none;
  for (const TextListNode* node = list->pFirst; node; node = node->pNext)
    if (node->dwKind == kind && n-- == 0) return node->wMessageId;
  return none;
}

struct Pair {
  u16 wMessageId;
  u32 dwKind;
};

i32 CompareIds(const Pair& a, const Pair& b) {
  return a.wMessageId > b.wMessageId ? 1 : a.wMessageId < b.wMessageId ? -1 : 0;
}

}  // namespace

u8 TextMsgListGetCount(const TextMsgList* pMsgList) {
  if (!pMsgList) ERROR_HALT(__LINE__);
  return pMsgList->abBytes[0];
}

void TextMsgListSetCount(TextMsgList* pMsgList, u8 count) {
  if (!pMsgList) ERROR_HALT(__LINE__);
  pMsgList->abBytes[0] = count;
}

u8 TextMsgListGetKind(const TextMsgList* pMsgList, i32 i) {
  if (!pMsgList) ERROR_HALT(__LINE__);
  return pMsgList->abBytes[EntryAt(i, __LINE__)];
}

u16 TextMsgListGetId(const TextMsgList* pMsgList, i32 i) {
  if (!pMsgList) ERROR_HALT(__LINE__);
  return KLoad16(pMsgList->abBytes + EntryAt(i, __LINE__) + 2);
}

// The id sits two bytes into the entry, after the kind and the zero; kinds above 255 cannot be
// held.
void TextMsgListSetEntry(TextMsgList* pMsgList, i32 i, u8 kind, u16 id) {
  if (!pMsgList) ERROR_HALT(__LINE__);
  u8* e = pMsgList->abBytes + EntryAt(i, __LINE__);
  e[0] = kind;
  e[1] = 0;
  KStore16(e + 2, id);
}

TextList* TextAllocList(PoolSystem* pool) {
  auto* list = static_cast<TextList*>(MemPoolAlloc(pool, sizeof(TextList), __FILE__, __LINE__));
  list->pMemPool = pool;
  list->wCount = 0;
  list->pFirst = nullptr;
  return list;
}

// Leaves the head allocated and empty, ready for new nodes.
void TextClearList(TextList* pTextHead) {
  if (!pTextHead) return;
  for (TextListNode* node = pTextHead->pFirst; node;) {
    // The link has to be read before the node is freed.
    TextListNode* next = node->pNext;
    MemPoolFree(pTextHead->pMemPool, node, __FILE__, __LINE__);
    node = next;
  }
  pTextHead->pFirst = nullptr;
  pTextHead->wCount = 0;
}

void TextFreeList(TextList* pTextHead) {
  if (!pTextHead) return;
  // Nodes go first: their chain and their pool are both reached through the head.
  TextClearList(pTextHead);
  MemPoolFree(pTextHead->pMemPool, pTextHead, __FILE__, __LINE__);
}

void TextAddNode(TextList* pTextHead, u16 messageId, u32 kind) {
  if (!pTextHead) ERROR_HALT(__LINE__);
  auto* node = static_cast<TextListNode*>(MemPoolAlloc(pTextHead->pMemPool, sizeof(TextListNode), __FILE__, __LINE__));
  node->wMessageId = messageId;
  node->dwKind = kind;
  node->pNext = pTextHead->pFirst;
  pTextHead->pFirst = node;
  ++pTextHead->wCount;
}

void TextRemoveNode(TextList* pTextHead, u16 messageId) {
  if (!pTextHead) return;
  // link is the pointer that leads to the node, either pFirst or a pNext, so unlinking the first
  // node needs no separate case.
  for (TextListNode** link = &pTextHead->pFirst; *link; link = &(*link)->pNext) {
    TextListNode* node = *link;
    if (node->wMessageId != messageId) continue;
    *link = node->pNext;
    MemPoolFree(pTextHead->pMemPool, node, __FILE__, __LINE__);
    --pTextHead->wCount;
    // The loop must end here, since its step would read through a freed node.
    return;
  }
}

i32 TextCountKind2Nodes(const TextList* pTextHead) {
  i32 n = 0;
  for (const TextListNode* node = pTextHead ? pTextHead->pFirst : nullptr; node; node = node->pNext)
    if (node->dwKind == 2) ++n;
  return n;
}

u16 TextGetKind0Id(const TextList* pTextHead, i32 n) { return NthOfKind(pTextHead, 0, n, TEXT_NO_ID); }
u16 TextGetKind1Id(const TextList* pTextHead, i32 n) { return NthOfKind(pTextHead, 1, n, TEXT_NO_ID); }
u16 TextGetKind2Id(const TextList* pTextHead, i32 n) { return NthOfKind(pTextHead, 2, n, TEXT_NO_KIND2_ID); }

void TextExportList(const TextList* pTextHead, TextMsgList* pMsgList) {
  if (!pTextHead || !pMsgList) ERROR_HALT(__LINE__);
  // Clears the unused entries too, so a short list sends no leftover bytes.
  std::memset(pMsgList->abBytes, 0, sizeof(pMsgList->abBytes));
  // The form has room for 8: a longer list says 8 and sends its first 8.
  i32 n = 0;
  for (const TextListNode* node = pTextHead->pFirst; node && n < MAX_TEXT_LIST_NODES; node = node->pNext, ++n)
    TextMsgListSetEntry(pMsgList, n, static_cast<u8>(node->dwKind & 0xFF), node->wMessageId);
  TextMsgListSetCount(pMsgList, static_cast<u8>(n));
}

void TextImportList(TextList* pTextHead, const TextMsgList* pMsgList) {
  if (!pTextHead || !pMsgList) ERROR_HALT(__LINE__);
  // A count past the form's 8 entries takes the 8 there are.
  const i32 n = TextMsgListGetCount(pMsgList) < MAX_TEXT_LIST_NODES ? TextMsgListGetCount(pMsgList)
                                                                     : MAX_TEXT_LIST_NODES;
  TextClearList(pTextHead);
  for (i32 i = 0; i < n; ++i)
    TextAddNode(pTextHead, TextMsgListGetId(pMsgList, i), TextMsgListGetKind(pMsgList, i));
}

// Sorts a copy of the ids and kinds, then writes them back over the nodes, so no link changes.
void TextSortList(TextList* pTextHead) {
  if (!pTextHead) ERROR_HALT(__LINE__);
  i32 n = 0;
  for (const TextListNode* node = pTextHead->pFirst; node; node = node->pNext) ++n;
  if (n < 2) return;
  auto* pairs = static_cast<Pair*>(
      MemPoolAlloc(pTextHead->pMemPool, static_cast<u32>(n) * static_cast<u32>(sizeof(Pair)), __FILE__, __LINE__));
  i32 k = 0;
  for (const TextListNode* node = pTextHead->pFirst; node; node = node->pNext, ++k)
    pairs[k] = {node->wMessageId, node->dwKind};
  for (i32 i = 1; i < n; ++i) {
    const Pair p = pairs[i];
    i32 j = i - 1;
    // Strictly greater stops at an equal id, which keeps equal ids in their order.
    while (j >= 0 && CompareIds(pairs[j], p) > 0) {
      pairs[j + 1] = pairs[j];
      --j;
    }
    pairs[j + 1] = p;
  }
  k = 0;
  for (TextListNode* node = pTextHead->pFirst; node; node = node->pNext, ++k) {
    node->wMessageId = pairs[k].wMessageId;
    node->dwKind = pairs[k].dwKind;
  }
  MemPoolFree(pTextHead->pMemPool, pairs, __FILE__, __LINE__);
}
