/*
 * Keeps quest flags as single bits in a pool-allocated byte block reached through the record's
 * pCurrent. The single-flag calls turn quest and bit into one bit number, drop it when out of
 * range, and pass the rest to the bit-array helpers. The buffer copies move the whole block at
 * once, and the load can then adjust flags in place. All of them take pCurrent as the start of the
 * block, so it must not be moved.
 */
#include "VqCommon/QuestRecord/QuestRecord.h"

#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/DataTbls.h"

namespace {

// The bit number of a flag, or -1 when it lies outside the record.
i32 FlagBit(i32 quest, i32 bit) {
  // Both parts are checked, as bit 16 of quest 3 would otherwise land on bit 0 of quest 4. The
  // highest result is 47 * 16 + 15 = 767.
  if (bit < 0 || bit > 15 || quest < 0 || quest >= NUM_QUEST_WORDS) return -1;
  return quest * 16 + bit;
}

// The caller passes its own line, so the halt reports the accessor and not this helper.
u8* Bytes(QuestRecord* record, int line) {
  if (!record) ERROR_HALT(line);
  return record->pCurrent;
}

}  // namespace

QuestRecord* QUESTRECORDAlloc(PoolSystem* pool, const char* file, int line) {
  auto* record = static_cast<QuestRecord*>(MemPoolAlloc(pool, sizeof(QuestRecord), file, line));
  auto* bytes = static_cast<u8*>(MemPoolAlloc(pool, QUEST_RECORD_BYTES, file, line));
  std::memset(bytes, 0, QUEST_RECORD_BYTES);
  BitBufferInit(record, bytes, QUEST_RECORD_BYTES);
  return record;
}

void QUESTRECORDFree(PoolSystem* pool, QuestRecord* record, const char* file, int line) {
  if (!record) return;
  // The bytes go first because their address is held in the record.
  MemPoolFree(pool, record->pCurrent, file, line);
  MemPoolFree(pool, record, file, line);
}

i32 QUESTRECORDGetQuestState(QuestRecord* record, i32 quest, i32 bit) {
  u8* bytes = Bytes(record, __LINE__);
  i32 n = FlagBit(quest, bit);
  return n >= 0 && BitArrayTest(bytes, static_cast<u32>(n)) ? 1 : 0;
}

void QUESTRECORDSetQuestState(QuestRecord* record, i32 quest, i32 bit) {
  u8* bytes = Bytes(record, __LINE__);
  i32 n = FlagBit(quest, bit);
  if (n >= 0) BitArraySet(bytes, static_cast<u32>(n));
}

void QUESTRECORDClearQuestState(QuestRecord* record, i32 quest, i32 bit) {
  u8* bytes = Bytes(record, __LINE__);
  i32 n = FlagBit(quest, bit);
  if (n >= 0) BitArrayClear(bytes, static_cast<u32>(n));
}

void QUESTRECORDClearQuestProgress(QuestRecord* record, i32 quest) {
  u8* bytes = Bytes(record, __LINE__);
  for (i32 bit = 2; bit <= 11; ++bit) {
    i32 n = FlagBit(quest, bit);
    if (n >= 0) BitArrayClear(bytes, static_cast<u32>(n));
  }
}

void QUESTRECORDCopyFromBuffer(QuestRecord* record, const u8* source, u16 wBufSize, i32 normalise) {
  if (wBufSize != QUEST_RECORD_BYTES) ERROR_HALT(__LINE__);
  u8* bytes = Bytes(record, __LINE__);
  std::memcpy(bytes, source, QUEST_RECORD_BYTES);
  if (!normalise) return;
  for (i32 q = 0; q < QUEST_NORMALISED_QUESTS; ++q) {
    // For quest 2 this clears bits 45 and 46, then sets 47 if 33 is set. A bit 15 already in the
    // source stays even when bit 1 is clear.
    BitArrayClear(bytes, static_cast<u32>(q * 16 + 13));
    BitArrayClear(bytes, static_cast<u32>(q * 16 + 14));
    if (BitArrayTest(bytes, static_cast<u32>(q * 16 + 1))) BitArraySet(bytes, static_cast<u32>(q * 16 + 15));
  }
}

void QUESTRECORDCopyToBuffer(QuestRecord* record, u8* destination, u16 wBufSize) {
  if (wBufSize != QUEST_RECORD_BYTES) ERROR_HALT(__LINE__);
  std::memcpy(destination, Bytes(record, __LINE__), QUEST_RECORD_BYTES);
}

i32 DataTablesGetPropertiesCount() { return sgtDataTables.nNumProperties; }
