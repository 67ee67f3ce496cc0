// Potions, scrolls and tomes used from any bytes: values written into the
// kit's rows of them (items "pSpell", states, stats, formulas, books rows),
// new ones put into the grid or the belt, then item uses 0x20, 0x26, 0x27
// and the cursor's end 0x4C with any ids, squares and pages, and frames run.
// After each step an item that left the player's inventory is gone from the
// game: none is used twice. Nothing halts or leaks.
//
// Input: eight bytes a step, the kind and seven bytes of its values.
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "CubeSoak.h"
#include "DataHost.h"
#include "ItemScript.h"
#include "PartyScript.h"
#include "Tessel/KBytes.h"
#include "VqCommon/DATATBLS/Books.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/ITEMS/ItemBelt.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/UNIT/SUnit.h"
#include "fuzz/FuzzSampleHost.h"
#include "kit/Kit.h"

namespace {

constexpr size_t kStep = 8, kMaxSteps = 40;
const char* const kCodes[] = {"hp1", "mp1", "hp3", "rvs", "rvl", "isc", "tsc", "ibk", "tbk"};
constexpr u32 kCodeWords[] = {ItemCode("hp1 "), ItemCode("mp1 "), ItemCode("hp3 "), ItemCode("rvs "), ItemCode("rvl "),
                              ItemCode("isc "), ItemCode("tsc "), ItemCode("ibk "), ItemCode("tbk ")};
constexpr size_t kNumCodes = sizeof(kCodes) / sizeof(kCodes[0]);

struct Kept {
  i32 row;
  ItemsRecord record;
};
std::vector<Kept> gItems;
std::vector<BooksRecord> gBooks;
std::vector<i32> gFormulas;  // offsets of the kit's item formulas

// One value of a potion's, scroll's or tome's row, or of a books row.
void WriteRow(const uint8_t* b) {
  const uint32_t v = KLoad32(b + 3);
  if ((b[1] & 0xF0) == 0xF0 && !gBooks.empty()) {
    BooksRecord* book = DataTablesGetBooksRecord(b[1] % static_cast<i32>(gBooks.size()));
    if (!book) return;
    switch (b[2] % 3) {
      case 0: book->nPSpell = static_cast<i32>(static_cast<i8>(v)); break;
      case 1: book->nBookSkill = static_cast<i32>(static_cast<i16>(v)); break;
      default: book->nScrollSkill = static_cast<i32>(static_cast<i16>(v)); break;
    }
    return;
  }
  ItemsRecord* row = DataTablesGetItemsRecord(gItems[b[1] % gItems.size()].row);
  if (!row) return;
  // Formulas are mostly the kit's own code, now and then any offset.
  const i32 formula = (b[7] & 3) == 3 || gFormulas.empty() ? static_cast<i32>(v)
                                                            : gFormulas[v % gFormulas.size()];
  switch (b[2] % 12) {
    case 0: row->nPSpell = static_cast<i32>(static_cast<i8>(v)); break;
    case 1: row->nState = static_cast<i16>(v); break;
    case 2: row->nCstate1 = static_cast<i16>(v); break;
    case 3: row->nCstate2 = static_cast<i16>(v); break;
    case 4: row->nStat1 = static_cast<i16>(v); break;
    case 5: row->nStat2 = static_cast<i16>(v); break;
    case 6: row->nStat3 = static_cast<i16>(v); break;
    case 7: row->nCalc1 = formula; break;
    case 8: row->nCalc2 = formula; break;
    case 9: row->nCalc3 = formula; break;
    case 10: row->nLen = formula; break;
    default: row->nPSpell = 1 + static_cast<i32>(v % 11); break;
  }
}

std::set<u32> Held(Unit* p) {
  std::set<u32> ids;
  for (Unit* it = INVENTORYGetFirstItem(p->pInventory); it; it = INVENTORYGetNextItem(it)) ids.insert(it->dwUnitId);
  return ids;
}

// An id for a message: mostly one of the player's items, now and then any.
u32 PickId(const std::vector<u32>& held, uint8_t pick, const uint8_t* raw) {
  if ((pick & 7) == 7 || held.empty()) return KLoad32(raw);
  return held[pick % held.size()];
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzDataHostScope host;
  FuzzStartSampleHost("item_use_spells");
  for (const u32 code : kCodeWords) {
    const i32 row = DataTablesGetItemsIndexFromCode(code);
    if (const ItemsRecord* r = DataTablesGetItemsRecord(row)) {
      gItems.push_back({row, *r});
      for (i32 f : {r->nCalc1, r->nCalc2, r->nCalc3, r->nLen})
        if (f >= 0) gFormulas.push_back(f);
    }
  }
  for (i32 i = 0; const BooksRecord* b = DataTablesGetBooksRecord(i); ++i) gBooks.push_back(*b);
  FuzzCheck(!gItems.empty());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kStep || size > kStep * kMaxSteps) return 0;
  // Each input starts from the kit's rows.
  for (const Kept& k : gItems) *DataTablesGetItemsRecord(k.row) = k.record;
  for (size_t i = 0; i < gBooks.size(); ++i) *DataTablesGetBooksRecord(static_cast<i32>(i)) = gBooks[i];
  vqsrv::PartySession s(vqsrv::kUnitGameSeed, vqsrv::ItemGameFlags({}));
  KGAMEDATA* game = s.World().Game();
  Unit* p = s.MakePlayer("Drinker", 20, 0, (data[0] & 1) != 0, {});
  FuzzCheck(p != nullptr);
  u32 made = 0;
  for (size_t at = 0; at + kStep <= size; at += kStep) {
    const uint8_t* b = data + at;
    const std::set<u32> before = Held(p);
    const std::vector<u32> held(before.begin(), before.end());
    switch (b[0] % 8) {
      case 0:
        WriteRow(b);
        break;
      case 1: {
        Unit* item = vqsrv::CubeMakeItem(game, kCodes[b[1] % kNumCodes], made++, 2);
        if (!item) break;
        ITEMSDataSetFlags(item, ITEMFLAG_IDENTIFIED, 1);
        if (!ItemModePutOnCursor(game, p, item)) {
          SUnitRemove(game, item);
          break;
        }
        BOOL out = 0;
        const bool placed = (b[2] & 1) ? ItemModePutInBelt(game, p, item->dwUnitId, b[3] % 16, 0, &out) != 0
                                       : ItemModeAutoPlaceInPage(game, p, item, 0, 0, __FILE__, __LINE__) != 0;
        if (!placed) ItemModeDropCursorItem(game, p, item);
        break;
      }
      case 2: {
        std::vector<u8> m(13, 0);
        m[0] = 0x20;
        KStore32(m.data() + 1, PickId(held, b[1], b + 3));
        KStore32(m.data() + 5, b[2]);
        KStore32(m.data() + 9, b[7]);
        if ((b[6] & 15) == 15) m.resize(1 + b[6] % 12);
        s.Send(p, m);
        break;
      }
      case 3: {
        std::vector<u8> m(13, 0);
        m[0] = 0x26;
        KStore32(m.data() + 1, PickId(held, b[1], b + 3));
        KStore32(m.data() + 5, b[2] & 1);
        if ((b[6] & 15) == 15) m.resize(1 + b[6] % 12);
        s.Send(p, m);
        break;
      }
      case 4: {
        std::vector<u8> m(9, 0);
        m[0] = 0x27;
        KStore32(m.data() + 1, PickId(held, b[1], b + 3));
        KStore32(m.data() + 5, PickId(held, b[2], b + 3));
        if ((b[7] & 15) == 15) m.resize(1 + b[7] % 8);
        s.Send(p, m);
        break;
      }
      case 5: {
        std::vector<u8> m(5, 0);
        m[0] = 0x4C;
        KStore32(m.data() + 1, (b[2] & 3) == 3 ? 0xFFFFFFFFu : PickId(held, b[1], b + 3));
        s.Send(p, m);
        break;
      }
      default:
        s.Frames(1 + b[1] % 4);
        break;
    }
    s.Received();
    // What left the inventory was used up, never kept for a second use.
    for (u32 id : before)
      if (!Held(p).count(id) && SUnitFindUnit(game, UNIT_ITEM, id)) {
        Unit* it = SUnitFindUnit(game, UNIT_ITEM, id);
        const bool inPlay = it->dwMode == ITEM_MODE_ON_GROUND || it->dwMode == ITEM_MODE_DROPPING;
        if (!inPlay) std::fprintf(stderr, "item_use_spells: item %u left the inventory but lives on\n", id);
        FuzzCheck(inPlay);
      }
  }
  for (const Kept& k : gItems) *DataTablesGetItemsRecord(k.row) = k.record;
  for (size_t i = 0; i < gBooks.size(); ++i) *DataTablesGetBooksRecord(static_cast<i32>(i)) = gBooks[i];
  return 0;
}
