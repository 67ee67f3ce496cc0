// World objects driven by the fuzzer's bytes: they write init, operate, mode
// and frame-count values into loaded objects rows, make objects of any class
// (also past the table) in any creation mode at town squares, have a player
// or nobody operate them, use quest items of any id and run frames. Nothing may halt, every object's
// mode stays below 8, and the rows are restored after each input.
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "DataHost.h"
#include "SrvScript.h"
#include "UnitScript.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/OBJECTS/Objects.h"
#include "VqGame/QUESTS/QuestServices.h"
#include "VqGame/UNIT/SUnit.h"
#include "fuzz/FuzzSampleHost.h"
#include "kit/Kit.h"

namespace {

constexpr u32 kMaxObjects = 12;
constexpr u32 kSteps = 60;

struct RowKeeper {
  std::vector<std::pair<i32, ObjectsRecord>> saved;
  ObjectsRecord* Touch(i32 cls) {
    ObjectsRecord* row = DataTablesGetObjectsRecord(cls);
    for (const auto& s : saved)
      if (s.first == cls) return row;
    saved.push_back({cls, *row});
    return row;
  }
  ~RowKeeper() {
    for (auto it = saved.rbegin(); it != saved.rend(); ++it) *DataTablesGetObjectsRecord(it->first) = it->second;
  }
};

i32 PickClass(vqsrv::Chooser& c) {
  const i32 rows = DataTablesGetObjectsCount();
  switch (c.Next(4)) {
    case 0:
      return static_cast<i32>(c.Next(static_cast<u32>(rows) + 20)) - 2;
    case 1:
      return 573 + static_cast<i32>(c.Next(12));
    default:
      return static_cast<i32>(c.Next(12));
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzDataHostScope host;
  FuzzStartSampleHost("object_requests");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192) return 0;
  vqsrv::ByteChooser c(data, size);
  RowKeeper rows;
  {
    vqsrv::UnitWorld world;
    KGAMEDATA* game = world.Game();
    i32 px = 0, py = 0;
    GameRoom* room = nullptr;
    Unit* player = nullptr;
    if (world.TownSquare(0, &px, &py, &room))
      player = SUnitCreate(game, UNIT_PLAYER, 0, px, py, room, SUNIT_CREATE_PLACE, 1, 0);
    std::vector<u32> ids;
    u32 square = 1;
    for (u32 step = 0; step < kSteps && !c.Done(); ++step) {
      switch (c.Next(6)) {
        case 0: {  // table values
          const i32 cls = static_cast<i32>(c.Next(12));
          ObjectsRecord* row = rows.Touch(cls);
          const u32 mode = c.Next(8);
          switch (c.Next(5)) {
            case 0: row->nInitFn = static_cast<u8>(c.Next(256)); break;
            case 1: row->nOperateFn = static_cast<u8>(c.Next(256)); break;
            case 2: row->nMode[mode] = static_cast<u8>(c.Next(2)); break;
            case 3: row->nFrameCnt[mode] = static_cast<i32>(c.Next(65536)) * 16; break;
            default: row->nPreOperate = static_cast<u8>(c.Next(2)); break;
          }
          break;
        }
        case 1:
        case 2: {  // a new object
          if (ids.size() >= kMaxObjects) break;
          i32 x = 0, y = 0;
          GameRoom* r = nullptr;
          const i32 cls = PickClass(c);
          const u32 mode = c.Next(256);
          if (!world.TownSquare(square++, &x, &y, &r)) break;
          if (Unit* o = SUnitCreate(game, UNIT_OBJECT, cls, x, y, r, SUNIT_CREATE_PLACE, mode, 0))
            ids.push_back(o->dwUnitId);
          break;
        }
        case 3:
        case 4: {  // an operation, by the player or by nobody, or a quest item's use (0x3E) of any id
          const u32 id = ids.empty() || c.Next(8) == 0 ? c.Next(65536) : ids[c.Next(static_cast<u32>(ids.size()))];
          const u32 who = c.Next(3);
          if (who < 2) {
            ObjectsOperateFromUnit(game, who ? player : nullptr, UNIT_OBJECT, id);
          } else if (player) {
            const u8 m[5] = {0x3E, static_cast<u8>(id), static_cast<u8>(id >> 8), static_cast<u8>(c.Next(256)),
                             static_cast<u8>(c.Next(256))};
            QuestsOnUseQuestItem(game, player, m, static_cast<i32>(4 + c.Next(2)));
          }
          break;
        }
        default: {
          const u32 n = 1 + c.Next(60);
          for (u32 i = 0; i < n; ++i) {
            ++game->nFrame;
            EventRunFrame(game);
          }
          break;
        }
      }
      for (u32 id : ids)
        if (Unit* o = SUnitFindUnit(game, UNIT_OBJECT, id)) {
          if (o->dwMode >= 8) std::fprintf(stderr, "object_requests: object %u in mode %u\n", id, o->dwMode);
          FuzzCheck(o->dwMode < 8);
        }
    }
  }
  return 0;
}
