// Bytes read as an item record over the sample data's tables, in the message
// and in the save form, with the records of its socketed items (and theirs)
// after it. An accepted item is priced in all four modes for a trader, an NPC
// class, a difficulty and a quest record taken from the bytes, and each of
// its charged skills (and one skill and level from the bytes) is found and
// given new charges. Nothing halts or touches memory it does not own; every
// price lies in 1..0x7FFFFFFF (0 only for a repair), and charges that were
// set are the ones found next.
//
// Input: 8 header bytes, then the records, then the quest record (96 bytes,
// padded with zeros):
//   0-1  NPC monster class, i16 little-endian (-1: no NPC)
//   2    difficulty, i8
//   3    trader's level (1 + byte % 99)
//   4    trader's price reduction, i8
//   5    charges to set (bits 0-6); bit 7: no quest record
//   6-7  one more charged skill: bits 0-9 skill, 10-15 level
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "DataHost.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemMods.h"
#include "VqCommon/ITEMS/ItemPrice.h"
#include "VqCommon/ITEMS/ItemStream.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/QuestRecord/QuestRecord.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"
#include "fuzz/FuzzSampleHost.h"
#include "kit/Kit.h"

namespace {

constexpr std::size_t kHeader = 8;
constexpr i32 kMaxDepth = 2;  // socketed items of socketed items, as the charge search goes
constexpr i32 kMaxEntries = 64;

// The units of one input, freed together (inventories first: they unlink
// the items they hold).
struct Units {
  std::vector<Unit*> units;
  u32 nextId = 1;
  Units() = default;
  Units(const Units&) = delete;
  Units& operator=(const Units&) = delete;
  ~Units() {
    for (Unit* u : units)
      if (u->pInventory) INVENTORYFree(u->pInventory);
    for (Unit* u : units) {
      if (u->eType == UNIT_ITEM) {
        ITEMSDataRelease(nullptr, u);
        UnitFreeStaticPath(u, __FILE__, __LINE__);
      }
      UnitFree(u, __FILE__, __LINE__);
    }
  }
  Unit* New(u32 type) {
    Unit* u = UnitAlloc(nullptr, type, __FILE__, __LINE__);
    u->dwUnitId = nextId++;
    StatsAllocUnitList(u, 0, nullptr, nullptr, __FILE__, __LINE__);
    units.push_back(u);
    return u;
  }
  // A bare item unit on the null pool, as a reader gets it.
  Unit* Blank() {
    Unit* u = New(UNIT_ITEM);
    ITEMSDataInit(nullptr, u);
    UnitAllocStaticPath(u, __FILE__, __LINE__);
    return u;
  }
};

// One record at *at and, when accepted, the socketed items' records after
// it stored in its inventory; null when the reader refuses the first.
Unit* ReadItem(Units& units, const u8* data, i32 size, i32 save, i32 depth, i32* at) {
  Unit* it = units.Blank();
  i32 sockets = 0, error = 0;
  const i32 used = ITEMSReadFromSave(it, data + *at, size - *at, save, &sockets, ITEM_RECORD_VERSION, &error);
  if (error) return nullptr;
  FuzzCheck(used > 0 && used <= size - *at && sockets >= 0 && sockets <= 7);
  *at += used;
  if (depth >= kMaxDepth) return it;
  for (i32 k = 0; k < sockets && *at < size; ++k) {
    Unit* s = ReadItem(units, data, size, save, depth + 1, at);
    if (!s) break;
    if (!it->pInventory) INVENTORYAlloc(nullptr, it);
    INVENTORYStoreItem(it->pInventory, s);
  }
  return it;
}

void Price(Unit* trader, Unit* item, i32 difficulty, QuestRecord* quest, i32 npc) {
  for (i32 mode = ITEM_PRICE_BUY; mode <= ITEM_PRICE_REPAIR; ++mode) {
    const i32 p = ITEMSGetTransactionCost(trader, item, difficulty, quest, npc, mode);
    if (p < 1 && !(p == 0 && mode == ITEM_PRICE_REPAIR)) {
      std::fprintf(stderr, "item_value: row %u mode %d npc %d difficulty %d priced %d\n", item->dwClassId, mode, npc,
                   difficulty, p);
      std::abort();
    }
  }
}

// Finds the skill and level on the item and sets its charges; when found, the
// next search answers the charges clamped to the entry's maximum.
void Charge(Unit* item, i32 skill, i32 level, i32 charges) {
  i32 before = -1;
  StatList* list = nullptr;
  const i32 found = ITEMSFindChargedSkill(item, skill, level, &before, &list);
  FuzzCheck(found == 0 || (list != nullptr && before >= 0 && before <= 255));
  if (!ITEMSSetChargedSkillCharges(item, skill, level, charges)) return;
  FuzzCheck(found == 1);
  i32 after = -1;
  FuzzCheck(ITEMSFindChargedSkill(item, skill, level, &after, nullptr) == 1);
  const i32 most = StatsListGetStat(list, STATS_CHARGED_SKILL, (skill << sgptDataTables->nStatParamLevelBits) +
                                                                     (level & sgptDataTables->nStatParamLevelMask)) >>
                   8;
  FuzzCheck(after == (charges < most ? charges : most));
}

// Every charged skill of the item and of the items socketed in it.
void ChargeAll(Unit* item, i32 charges, i32 depth) {
  StatEntry entries[kMaxEntries];
  const i32 n = StatsGetUnitStatEntries(item, STATS_CHARGED_SKILL, entries, kMaxEntries);
  for (i32 k = 0; k < n && k < kMaxEntries; ++k) {
    const i32 layer = entries[k].wLayer;
    Charge(item, layer >> sgptDataTables->nStatParamLevelBits, layer & sgptDataTables->nStatParamLevelMask, charges);
  }
  if (depth >= kMaxDepth || !item->pInventory) return;
  for (Unit* s = INVENTORYGetFirstItem(item->pInventory); s; s = INVENTORYGetNextItem(s))
    ChargeAll(s, charges, depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzDataHostScope host;
  FuzzStartSampleHost("item_value");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeader || size > (4u << 10)) return 0;
  const i32 npc = static_cast<int16_t>(data[0] | data[1] << 8);
  const i32 difficulty = static_cast<int8_t>(data[2]);
  const i32 level = 1 + data[3] % 99;
  const i32 reduce = static_cast<int8_t>(data[4]);
  const i32 charges = data[5] & 0x7F;
  const bool noQuest = (data[5] & 0x80) != 0;
  const i32 extraSkill = data[6] | (data[7] & 3) << 8, extraLevel = data[7] >> 2;
  const u8* records = data + kHeader;
  const i32 n = static_cast<i32>(size - kHeader);
  for (i32 save = 0; save < 2; ++save) {
    Units units;
    i32 at = 0;
    Unit* item = ReadItem(units, records, n, save, 0, &at);
    if (!item) continue;
    u8 questBytes[QUEST_RECORD_BYTES] = {};
    std::memcpy(questBytes, records + at, static_cast<std::size_t>(n - at < QUEST_RECORD_BYTES ? n - at : QUEST_RECORD_BYTES));
    QuestRecord* quest = noQuest ? nullptr : QUESTRECORDAlloc(nullptr, __FILE__, __LINE__);
    if (quest) QUESTRECORDCopyFromBuffer(quest, questBytes, QUEST_RECORD_BYTES, 0);
    Unit* trader = units.New(UNIT_PLAYER);
    StatsSetUnitStat(trader, 12, level, 0);
    StatsSetUnitStat(trader, 87, reduce, 0);
    Price(trader, item, difficulty, quest, npc);
    ChargeAll(item, charges, 0);
    Charge(item, extraSkill, extraLevel, charges);
    // Charges spent or refilled change what the item is worth.
    Price(trader, item, difficulty, quest, npc);
    QUESTRECORDFree(nullptr, quest, __FILE__, __LINE__);
  }
  return 0;
}
