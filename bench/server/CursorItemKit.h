// The item benchmarks' holder: a player in the town of a game of the items
// session, with a new identified item of a code on his cursor.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "BenchKit.h"
#include "ItemScript.h"
#include "VqCommon/ITEMS/ItemsData.h"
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
};
