// The item benchmarks' holder: a player in the town of a game of the items
// session, with a new identified item of a code on his cursor.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "BenchKit.h"
#include "ItemScript.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/ITEMS/ItemPlace.h"
#include "VqGame/UNIT/SUnit.h"

struct CursorItemKit {
  std::unique_ptr<vqsrv::ItemsSession> session;
  KGAMEDATA* game = nullptr;
  Unit* player = nullptr;
  Unit* item = nullptr;

  bool Start(const char* code) {
    if (!benchkit::StartKit("bench_server")) return false;
    session = std::make_unique<vqsrv::ItemsSession>();
    std::vector<std::string> out;
    std::string why;
    session->Run("player 0", &out, &why);
    session->Run(std::string("create ") + code + " quality 2", &out, &why);
    game = session->World().Game();
    player = SUnitFindUnit(game, UNIT_PLAYER, 1);
    item = out.size() == 2 ? SUnitFindUnit(game, UNIT_ITEM, static_cast<u32>(std::stoul(out[1].substr(5)))) : nullptr;
    if (!player || !item) return false;
    ITEMSDataSetFlags(item, ITEMFLAG_IDENTIFIED, 1);
    return ItemModePutOnCursor(game, player, item) == 1;
  }

  // A new character may lack the item's strength (the helm needs more than
  // the first class has): the holder gets at least what the item asks.
  bool MeetStrength() {
    const ItemsRecord* row = ITEMSGetItemsRecord(item);
    if (!row) return false;
    if (StatsGetUnitStat(player, STATS_STRENGTH, 0) < row->nReqstr)
      StatsSetUnitStat(player, STATS_STRENGTH, row->nReqstr, 0);
    return true;
  }
};
