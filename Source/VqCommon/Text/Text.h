// Lists of message ids tagged with a kind (0, 1 or 2), and their flat form of
// 34 bytes that crosses from the server's quest code to the client, which
// imports it, sorts it and looks messages up by kind.
#pragma once

#include "Platform/PlatTypes.h"

struct PoolSystem;

inline constexpr i32 MAX_TEXT_LIST_NODES = 8;
inline constexpr i32 TEXT_MSG_LIST_BYTES = 34;
inline constexpr u16 TEXT_NO_KIND2_ID = 3724;
inline constexpr u16 TEXT_NO_ID = 0xFFFF;

struct TextListNode {
  u16 wMessageId;
  u32 dwKind;
  TextListNode* pNext;
};

struct TextList {
  PoolSystem* pMemPool;  // the nodes come from it
  u16 wCount;
  TextListNode* pFirst;
};

// bCount, a zero, then 8 entries of {kind byte, zero, u16 id}, little-endian.
struct TextMsgList {
  u8 abBytes[TEXT_MSG_LIST_BYTES];
};
static_assert(sizeof(TextMsgList) == TEXT_MSG_LIST_BYTES);

u8 TextMsgListGetCount(const TextMsgList* pMsgList);
void TextMsgListSetCount(TextMsgList* pMsgList, u8 count);
// Entry i (0..7) of the flat form.
u8 TextMsgListGetKind(const TextMsgList* pMsgList, i32 i);
u16 TextMsgListGetId(const TextMsgList* pMsgList, i32 i);
void TextMsgListSetEntry(TextMsgList* pMsgList, i32 i, u8 kind, u16 id);

TextList* TextAllocList(PoolSystem* pool);
void TextClearList(TextList* pTextHead);
void TextFreeList(TextList* pTextHead);
// Puts the node first; no capacity check (the flat form bounds itself).
void TextAddNode(TextList* pTextHead, u16 messageId, u32 kind);
// The first node from the front with that id; none: nothing happens.
void TextRemoveNode(TextList* pTextHead, u16 messageId);
i32 TextCountKind2Nodes(const TextList* pTextHead);
// The id of the n-th node of that kind from the front (n from 0); 3724 for
// kind 2 and 0xFFFF for kinds 0 and 1 when there are not that many.
u16 TextGetKind0Id(const TextList* pTextHead, i32 n);
u16 TextGetKind1Id(const TextList* pTextHead, i32 n);
u16 TextGetKind2Id(const TextList* pTextHead, i32 n);
// Writes min(count, 8) as bCount and that many entries front to back.
void TextExportList(const TextList* pTextHead, TextMsgList* pMsgList);
// Replaces the nodes by the first min(bCount, 8) entries, each put first (so
// the list reads back to front).
void TextImportList(TextList* pTextHead, const TextMsgList* pMsgList);
// Ascending unsigned id, equal ids in their order; nodes keep their places.
void TextSortList(TextList* pTextHead);
