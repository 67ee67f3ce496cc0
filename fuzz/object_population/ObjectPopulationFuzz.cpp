// Room population driven by the fuzzer's bytes: they write objects, objgroup,
// levels and shrines values (populate rows, densities, chances, gore, the
// parameters, trap kinds, shrine codes, themes) into the loaded rows, then
// the maze's rooms are populated, every object is operated by the player or
// by nobody, door refreshes, waypoint travel and item panel actions arrive
// with any ids, and frames run. Nothing may halt, every object's mode stays
// below 8, and the rows are restored after each input.
#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

#include "DataHost.h"
#include "SrvScript.h"
#include "UnitScript.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/Level.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/OBJECTS/Objects.h"
#include "VqGame/UNIT/SUnit.h"
#include "fuzz/FuzzSampleHost.h"
#include "kit/Kit.h"

namespace {

// Both the level record that WriteValues changes and the level that is populated, so written
// object groups, chances and themes bear on the rooms built later.
constexpr i32 kMaze = 21;
// With at most 80 frames a step, one input runs no more than 40 * 80 = 3200 frames.
constexpr u32 kSteps = 40;

// Undo log for table rows: Touch copies a row before its first write and the destructor puts the
// copies back. Rows are held by address, so the tables must stay loaded and unmoved while a Keeper
// lives.
template <typename T>
struct Keeper {
  std::vector<std::pair<T*, T>> saved;
  T* Touch(T* row) {
    if (!row) return nullptr;
    // A row touched before is not copied again; a second copy would hold values the fuzzer already
    // wrote.
    for (const auto& s : saved)
      if (s.first == row) return row;
    saved.push_back({row, *row});
    return row;
  }
  ~Keeper() {
    for (auto it = saved.rbegin(); it != saved.rend(); ++it) *it->first = it->second;
  }
};

// Makes one change per call: picks a table, then a row, then a field. Each row goes through its
// Keeper before the write, since a row written directly would stay changed for the next input.
void WriteValues(vqsrv::Chooser& c, Keeper<ObjectsRecord>& objects, Keeper<ObjGroupRecord>& groups,
                 Keeper<LevelsRecord>& levels, Keeper<ShrinesRecord>& shrines) {
  switch (c.Next(4)) {
    case 0: {
      ObjectsRecord* row = objects.Touch(DataTablesGetObjectsRecord(static_cast<i32>(c.Next(12))));
      if (!row) break;
      switch (c.Next(6)) {
        case 0: row->nPopulateFn = static_cast<u8>(c.Next(256)); break;
        case 1: row->nGore = static_cast<u8>(c.Next(5)); break;
        // The right side of the assignment is evaluated first, so the value is drawn from the
        // input before the index. A draw of 0 stores -32768 and 65535 stores 32767.
        case 2: row->nParm[c.Next(8)] = static_cast<i32>(c.Next(65536)) - 32768; break;
        case 3: row->nOperateFn = static_cast<u8>(c.Next(256)); break;
        case 4: row->nSubClass = static_cast<u8>(c.Next(256)); break;
        default: row->nSizeX = static_cast<i32>(c.Next(12)); row->nSizeY = static_cast<i32>(c.Next(12)); break;
      }
      break;
    }
    case 1: {
      ObjGroupRecord* g = groups.Touch(DataTablesGetObjGroupRecord(static_cast<i32>(c.Next(8))));
      if (!g) break;
      const u32 j = c.Next(8);
      switch (c.Next(3)) {
        // Gives -10 to 589, so negative ids are tried too.
        case 0: g->nId[j] = static_cast<i32>(c.Next(600)) - 10; break;
        case 1: g->nDensity[j] = static_cast<u8>(c.Next(256)); break;
        default: g->nProb[j] = static_cast<u8>(c.Next(256)); break;
      }
      break;
    }
    case 2: {
      LevelsRecord* l = levels.Touch(DataTablesGetLevelsRecord(kMaze));
      if (!l) break;
      const u32 i = c.Next(8);
      switch (c.Next(3)) {
        case 0: l->nObjGrp[i] = static_cast<u8>(c.Next(256)); break;
        case 1: l->nObjPrb[i] = static_cast<u8>(c.Next(256)); break;
        default: l->nThemes = static_cast<i32>(c.Next(256)); break;
      }
      break;
    }
    default: {
      const i32 n = DataTablesGetShrinesCount();
      // With no shrine rows there is no index to draw, and the call changes nothing.
      if (n <= 0) break;
      ShrinesRecord* s = shrines.Touch(DataTablesGetShrinesRecord(static_cast<i32>(c.Next(static_cast<u32>(n)))));
      switch (c.Next(4)) {
        case 0: s->nCode = static_cast<u8>(c.Next(256)); break;
        case 1: s->nArg0 = static_cast<i32>(c.Next(400)) - 100; break;
        case 2: s->nArg1 = static_cast<i32>(c.Next(400)) - 100; break;
        default: s->nResetTimeInMinutes = static_cast<u8>(c.Next(3)); break;
      }
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzDataHostScope host;
  FuzzStartSampleHost("object_population");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  vqsrv::ByteChooser c(data, size);
  // The keepers are declared outside the world's block, so the world is gone before their
  // destructors restore the rows.
  Keeper<ObjectsRecord> objects;
  Keeper<ObjGroupRecord> groups;
  Keeper<LevelsRecord> levels;
  Keeper<ShrinesRecord> shrines;
  const u32 values = c.Next(24);
  // All writes come before the world exists, so population already works from the changed rows.
  for (u32 i = 0; i < values && !c.Done(); ++i) WriteValues(c, objects, groups, levels, shrines);
  {
    vqsrv::UnitWorld world;
    KGAMEDATA* game = world.Game();
    const std::vector<GameRoom*> rooms = world.PopulateLevel(kMaze);
    // Ids are kept instead of pointers because an object may be gone after a later step; each use
    // looks the unit up again. Objects created after this point are not in the list.
    std::vector<u32> ids;
    for (GameRoom* r : rooms)
      for (Unit* u = *DungeonGetRoomUnitList(r); u; u = u->ptRoomNext)
        if (u->eType == UNIT_OBJECT) ids.push_back(u->dwUnitId);
    i32 px = 0, py = 0;
    GameRoom* town = nullptr;
    Unit* player = nullptr;
    // A player in a game always has its client: what objects tell the
    // player goes there.
    ClientRecord* client = nullptr;
    if (world.TownSquare(0, &px, &py, &town)) {
      player = SUnitCreate(game, UNIT_PLAYER, 0, px, py, town, SUNIT_CREATE_PLACE, 1, 0);
      client = player ? ClientCreate(game, 2, 0, "fuzz", "") : nullptr;
      if (client) {
        UnitGetPlayerData(player)->pClient = client;
        ClientSetPlayerUnit(client, player);
        ClientSetState(client, CLIENT_STATE_PLAYING);
        ClientSetViewRoom(client, town);
      } else {
        // Without a client the player is not used at all: operations then come from nobody, and
        // the travel and panel steps do nothing.
        player = nullptr;
      }
    }
    for (u32 step = 0; step < kSteps && !c.Done(); ++step) {
      // About one pick in eight is an arbitrary id below 4096, which may name no object. With no
      // populated objects every pick is arbitrary.
      const u32 id = ids.empty() || c.Next(8) == 0 ? c.Next(4096) : ids[c.Next(static_cast<u32>(ids.size()))];
      switch (c.Next(6)) {
        case 0:
        case 1: {
          i32 handled = 0;
          // Only an id that resolves to an object is operated, whereas the door, waypoint and
          // panel calls below get the id unchecked.
          if (SUnitFindUnit(game, UNIT_OBJECT, id)) ObjectsOperate(game, c.Next(2) ? player : nullptr, UNIT_OBJECT, id, &handled);
          break;
        }
        case 2:
          ObjectsRefreshDoor(game, id);
          break;
        case 3:
          if (player) ObjectsWaypointTravel(game, player, id, static_cast<i32>(c.Next(140)));
          break;
        case 4:
          if (player)
            ObjectsItemPanelAction(game, player->dwUnitId, id, c.Next(4096), static_cast<i32>(c.Next(5)));
          break;
        default: {
          const u32 n = 1 + c.Next(80);
          for (u32 i = 0; i < n; ++i) {
            // The frame number moves on before the events run, so each pass handles a new frame.
            ++game->nFrame;
            EventRunFrame(game);
          }
          break;
        }
      }
      for (u32 oid : ids)
        if (Unit* o = SUnitFindUnit(game, UNIT_OBJECT, oid)) {
          // Printed before the check, which may end the run, so the object and its mode are known.
          if (o->dwMode >= 8) std::fprintf(stderr, "object_population: object %u in mode %u\n", oid, o->dwMode);
          FuzzCheck(o->dwMode < 8);
        }
      // Nothing here sends the queued messages, so they are dropped after each step and do not
      // pile up.
      if (client) ClientQueueFreeAll(client);
    }
    // The client is taken down while the game still exists: out of the rooms first, then its
    // queue, then the player's pointer to it, and only then is it freed. Otherwise the rooms or
    // the player would still point at freed memory when the world is destroyed.
    if (client) {
      LevelRemoveClientFromRooms(client->pViewRoom, client);
      ClientQueueFreeAll(client);
      if (Unit* p = ClientGetPlayerUnit(client, 0)) UnitGetPlayerData(p)->pClient = nullptr;
      ClientUnlinkAndFree(game, client);
    }
  }
  return 0;
}
