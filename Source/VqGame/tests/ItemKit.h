// The item tests' world: one game of the sample kit (classic unless asked),
// items made through the creation record, and table rows a test changes put
// back after it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "ItemScript.h"
#include "UnitKit.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Stats/Stats.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/ITEMS/Items.h"

namespace srvtest {

// The items table row of a code of up to four characters; -1 for none.
inline i32 ItemRowOf(const char* code) {
  char c[5] = {' ', ' ', ' ', ' ', 0};
  for (i32 i = 0; i < 4 && code[i]; ++i) c[i] = code[i];
  return DataTablesGetItemsIndexFromCode(ItemCode(c));
}

// A creation record of the code for the game's format, made in mode 4.
inline ItemCreateParams ItemParams(KGAMEDATA* game, const char* code, i32 quality, i32 level) {
  ItemCreateParams p{};
  p.hGame = game;
  p.nClassId = ItemRowOf(code);
  p.nMode = ITEM_MODE_CURSOR;
  p.wCreateFlags = SUNIT_CREATE_PLACE;
  p.wItemFormat = ItemsGetGameFormat(game);
  p.nQuality = quality;
  p.nItemLevel = level;
  return p;
}

// A new kit item of the code worn at the player's body location, in place
// of what was there; null when it cannot go there.
inline Unit* WearNew(KGAMEDATA* game, Unit* p, const char* code, i32 location, i32 quantity) {
  if (Unit* old = INVENTORYGetItemFromBodyLoc(p->pInventory, location)) {
    INVENTORYRemoveItemSafe(p->pInventory, old);
    INVENTORYUpdateWieldOnRemove(p->pInventory, old);
    SUnitRemove(game, old);
  }
  Unit* item = ItemsCreateBasic(p, ItemRowOf(code), game, ITEM_MODE_CURSOR, 2, 0, 0, 1, 0, 0, 0);
  if (!item) return nullptr;
  StatsSetUnitStat(item, STATS_QUANTITY, quantity, 0);
  if (!INVENTORYPlaceItemAtBodyLoc(p->pInventory, item, location)) return nullptr;
  ITEMSDataSetBodyLocation(item, location);
  item->dwMode = ITEM_MODE_BODY;
  INVENTORYUpdateWieldOnEquip(p->pInventory, item);
  return item;
}

class ItemKit : public UnitKit {
 protected:
  void TearDown() override {
    for (auto& undo : m_undo) undo();
    m_undo.clear();
    UnitKit::TearDown();
  }
  // A fresh game of that kind in place of the kit's.
  void UseGame(const vqsrv::ItemGameKind& kind) {
    m_world.reset();
    m_world = std::make_unique<vqsrv::UnitWorld>(vqsrv::kUnitGameSeed, vqsrv::ItemGameFlags(kind));
    m_game = m_world->Game();
  }
  static i32 Row(const char* code) { return ItemRowOf(code); }
  ItemCreateParams Params(const char* code, i32 quality = 0, i32 level = 1) const {
    return ItemParams(m_game, code, quality, level);
  }
  // A player in a town room, seeded from the game as a joining one is.
  Unit* SeededPlayer() {
    Unit* p = New(UNIT_PLAYER, 0, SUNIT_CREATE_PLACE, 1, 0, true);
    if (p) SUnitInitSeed(p, &m_game->tSeed);
    return p;
  }
  // An item of the code with both seeds given.
  Unit* Make(const char* code, i32 quality, i32 level, u32 unitSeed, u32 itemSeed, ItemCreateParams* out = nullptr) {
    ItemCreateParams p = Params(code, quality, level);
    p.nUnitSeed = unitSeed;
    p.nItemSeed = itemSeed;
    Unit* item = ItemsCreateItem(m_game, &p, 1);
    if (out) *out = p;
    return item;
  }
  // Sets a table value for this test only.
  template <typename T>
  void Change(T* field, T value) {
    const T old = *field;
    *field = value;
    m_undo.push_back([field, old] { *field = old; });
  }
  static i32 Stat(Unit* u, i32 stat) { return StatsGetUnitStat(u, stat, 0); }
  // Items in the game's store.
  i32 ItemCount() const {
    i32 n = 0;
    Unit** table = SUnitGetTable(m_game, UNIT_ITEM);
    for (u32 b = 0; b < GAME_UNIT_BUCKETS; ++b)
      for (Unit* u = table[b]; u; u = u->pHashNext) ++n;
    return n;
  }

  std::vector<std::function<void()>> m_undo;
};

}  // namespace srvtest
