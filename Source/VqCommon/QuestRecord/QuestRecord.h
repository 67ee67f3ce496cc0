// A player's quest progress in one difficulty: sixteen flag bits a quest,
// quest q owning the little-endian word q of a 96-byte buffer. The buffer is
// what character saves and server messages carry, byte for byte.
#pragma once

#include "Corbel/Src/BitBuffer.h"
#include "Platform/PlatTypes.h"

struct PoolSystem;

inline constexpr i32 NUM_QUEST_WORDS = 48;
inline constexpr i32 QUEST_RECORD_BYTES = NUM_QUEST_WORDS * 2;
inline constexpr i32 QUEST_RECORD_BITS = QUEST_RECORD_BYTES * 8;
// Quests touched by the normalising load.
inline constexpr i32 QUEST_NORMALISED_QUESTS = 42;

// The header alone is the record; only its byte pointer is used.
using QuestRecord = BitBuffer;
static_assert(QUEST_RECORD_BYTES == 96);

// A zeroed record from the pool.
QuestRecord* QUESTRECORDAlloc(PoolSystem* pool, const char* file, int line);
// Null does nothing.
void QUESTRECORDFree(PoolSystem* pool, QuestRecord* record, const char* file, int line);
// Flag bit of a quest; a null record is fatal. A bit outside 0..15 or a flag
// past the record reads 0 and is never written (numbers come from requests
// and scripts).
i32 QUESTRECORDGetQuestState(QuestRecord* record, i32 quest, i32 bit);
void QUESTRECORDSetQuestState(QuestRecord* record, i32 quest, i32 bit);
void QUESTRECORDClearQuestState(QuestRecord* record, i32 quest, i32 bit);
// Clears bits 2..11 of the quest; 0, 1 and 12..15 stay.
void QUESTRECORDClearQuestProgress(QuestRecord* record, i32 quest);
// The buffer must be 96 bytes (fatal otherwise). With normalise set, quests
// 0..41 lose bits 13 and 14 and get bit 15 when bit 1 is set.
void QUESTRECORDCopyFromBuffer(QuestRecord* record, const u8* source, u16 wBufSize, i32 normalise);
void QUESTRECORDCopyToBuffer(QuestRecord* record, u8* destination, u16 wBufSize);

// The number of properties rows.
i32 DataTablesGetPropertiesCount();
