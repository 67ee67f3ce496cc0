// The general popup of a rare kit sword with eight properties and two
// sockets, built for its owner each iteration (ItemPopupBuild), against the
// same texts and numbers written with snprintf into one buffer
// (ItemPopupSnprintf). Compare ItemPopupBuild with ItemPopupSnprintf.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BenchKit.h"
#include "Platform/PlatTime.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/UI/invpopup.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemSets.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"

namespace {

// Each row is a stat id and its value, which Holder writes into the sword's property list as they
// stand: {7, 20} sets stat 7 to 20.
constexpr i32 kProperties[][2] = {{0, 5}, {1, 4}, {2, 3}, {3, 6}, {7, 20}, {9, 15}, {20, 10}, {89, 2}};

// Builds a client with one player holding the sword, and takes it down again. An early return in
// the constructor leaves ok false but the object still counts as constructed, so the destructor
// runs on a half-built holder; that is why it tests player and item for null. Callers must check
// ok before using hover.
struct Holder {
  Unit* player = nullptr;
  Unit* item = nullptr;
  ItemPopupHover hover;
  bool ok = false;
  Holder() {
    if (!benchkit::StartKit("bench_client")) return;
    PlatTestClockEnable(true);
    ClientResetSettings();
    ClientGameInit();
    player = ClientCreatePlayer(1, 0, 0, 0, "Hero");
    if (!player) return;
    SetPlayerUnit(player);
    if (!player->pInventory) INVENTORYAlloc(nullptr, player);
    const i32 row = DataTablesGetItemsIndexFromCode(ItemCode("swd "));
    if (row < 0) return;
    item = UnitAlloc(nullptr, UNIT_ITEM, __FILE__, __LINE__);
    item->eType = UNIT_ITEM;
    item->dwUnitId = 500;
    item->dwClassId = row;
    ITEMSDataInit(nullptr, item);
    ITEMSSetQuality(item, ITEM_QUALITY_RARE);
    ITEMSDataSetFlags(item, ITEMFLAG_IDENTIFIED | ITEMFLAG_SOCKETED, 1);
    StatsAllocUnitList(item, 0x40, nullptr, nullptr, __FILE__, __LINE__);
    StatsSetUnitStat(item, 194, 2, 0);
    StatsSetUnitStat(item, 72, 20, 0);
    StatsSetUnitStat(item, 73, 30, 0);
    // The eight properties go into a list of their own, linked to the item once filled, while
    // stats 194, 72 and 73 are set directly on the unit.
    StatList* props = StatsAllocList(nullptr, ITEM_PROPERTY_LIST_FLAGS, 0, UNIT_ITEM, item->dwUnitId, __FILE__, __LINE__);
    StatsListSetState(props, 0);
    for (const auto& p : kProperties) StatsListSetStat(props, p[0], p[1], 0);
    StatsListLinkToUnit(item, props, 1);
    if (!INVENTORYAutoPlaceItemInPage(player->pInventory, item, 0, 0)) return;
    hover.item = item;
    hover.onGrid = true;
    hover.centreX = 320;
    hover.top = 300;
    hover.bottom = 360;
    ok = true;
  }
  ~Holder() {
    // The inventory goes first, while the sword placed in it still exists; clearing the pointer
    // keeps later teardown from reaching freed memory through the player.
    if (player && player->pInventory) {
      INVENTORYFree(player->pInventory);
      player->pInventory = nullptr;
    }
    if (item) {
      ITEMSDataRelease(nullptr, item);
      UnitFree(item, __FILE__, __LINE__);
    }
    ClientShutdown();
    PlatTestClockEnable(false);
  }
};

void BenchItemPopupBuild(benchmark::State& state) {
  Holder h;
  if (!h.ok) return state.SkipWithError("the kit's sword could not be held");
  ItemPopup popup;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ItemPopupBuild(h.player, h.player, h.hover, &popup));
    benchmark::ClobberMemory();
  }
}

// Each line of the built popup as its text around its first number.
struct Piece {
  // A line without digits keeps its whole text in before, with number false. "Durability 20 of 30"
  // would split into "Durability ", 20 and " of 30": later numbers stay as plain text in after.
  std::string before, after;
  bool number;
  int value;
};

void BenchItemPopupSnprintf(benchmark::State& state) {
  Holder h;
  if (!h.ok) return state.SkipWithError("the kit's sword could not be held");
  ItemPopup popup;
  // Built once, ahead of the timed loop, so that only the formatting is measured.
  if (!ItemPopupBuild(h.player, h.player, h.hover, &popup)) return state.SkipWithError("no popup");
  std::vector<Piece> pieces;
  std::string line;
  // The loop has no end condition because the terminator must still pass through the body: it
  // closes the last line as a newline would, and the break follows after that piece is stored.
  for (const char16_t* p = popup.text;; ++p) {
    if (*p && *p != u'\n') {
      line += static_cast<char>(*p & 0x7F);
      continue;
    }
    Piece piece{line, "", false, 0};
    const std::size_t at = line.find_first_of("0123456789");
    if (at != std::string::npos) {
      std::size_t end = at;
      while (end < line.size() && line[end] >= '0' && line[end] <= '9') ++end;
      // Only digits reach stoi, so a sign stays in the text before: "+5" gives "+" and 5.
      piece = {line.substr(0, at), line.substr(end), true, std::stoi(line.substr(at, end - at))};
    }
    pieces.push_back(piece);
    line.clear();
    if (!*p) break;
  }
  state.counters["lines"] = static_cast<double>(pieces.size());
  char buffer[1024];
  for (auto _ : state) {
    int n = 0;
    for (const Piece& p : pieces) {
      // snprintf returns the length it wanted to write, even when it cut the text short, so n can
      // pass 1024. Without this check the unsigned size left would then wrap to a huge value.
      if (n >= static_cast<int>(sizeof(buffer))) break;
      n += p.number ? std::snprintf(buffer + n, sizeof(buffer) - n, "%s%d%s\n", p.before.c_str(), p.value,
                                    p.after.c_str())
                    : std::snprintf(buffer + n, sizeof(buffer) - n, "%s\n", p.before.c_str());
    }
    benchmark::DoNotOptimize(buffer);
    benchmark::ClobberMemory();
  }
}

}  // namespace

BENCHMARK(BenchItemPopupBuild)->Name("ItemPopupBuild");
BENCHMARK(BenchItemPopupSnprintf)->Name("ItemPopupSnprintf");
