// Game rooms made by hand for the collision tests: zeroed records with their
// coordinates, adjacency arrays of every touching room (the room itself
// first) and tile lists whose tiles carry given subtile bytes.
#pragma once

#include <array>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "media/VqCMPTile.h"

namespace collision_test {

using Subtiles = std::array<u8, 25>;  // bottom row first, as tile records keep them

inline Subtiles AllSubtiles(u8 value) {
  Subtiles s;
  s.fill(value);
  return s;
}

// The bytes that put `value` on square (dx, dy) of the 5 x 5 block.
inline Subtiles OneSubtile(i32 dx, i32 dy, u8 value) {
  Subtiles s{};
  s[(4 - dy) * 5 + dx] = value;
  return s;
}

enum class TileList { Walls, Floors, Roofs };

class World {
 public:
  ~World() {
    for (auto& r : m_rooms) CollisionRoomFree(nullptr, &r->room);
  }

  // A room of w x h tiles whose top-left tile is (tileX, tileY).
  GameRoom* AddRoom(i32 tileX, i32 tileY, i32 w, i32 h) {
    auto r = std::make_unique<Room>();
    std::memset(&r->room, 0, sizeof(GameRoom));
    r->room.tRoomCoords = {tileX * 5, tileY * 5, w * 5, h * 5, tileX, tileY, w, h};
    m_rooms.push_back(std::move(r));
    return &m_rooms.back()->room;
  }

  // A tile entry at (tx, ty) relative to the room's tile origin.
  void AddTile(GameRoom* room, TileList list, i32 tx, i32 ty, const Subtiles& bytes, u32 flags = 0) {
    AddTile(room, list, tx, ty, NewTile(bytes), flags);
  }
  void AddTile(GameRoom* room, TileList list, i32 tx, i32 ty, TileHandle* tile, u32 flags = 0) {
    Room* r = Find(room);
    DrlgTile t{};
    t.nX = tx;
    t.nY = ty;
    t.dwFlags = flags;
    t.ptTile = tile;
    auto& v = list == TileList::Walls ? r->walls : list == TileList::Floors ? r->floors : r->roofs;
    v.push_back(t);
  }

  // A room's tile entry (stable once the maps are built).
  DrlgTile* Entry(GameRoom* room, TileList list, size_t i) {
    Room* r = Find(room);
    return &(list == TileList::Walls ? r->walls : list == TileList::Floors ? r->floors : r->roofs)[i];
  }

  TileHandle* NewTile(const Subtiles& bytes) {
    m_tiles.emplace_back();
    TestTile& t = m_tiles.back();
    std::memset(t.record, 0, sizeof(t.record));
    std::memcpy(t.record + TILE_SUBTILE_FLAGS, bytes.data(), bytes.size());
    t.handle = TileHandle{t.record, nullptr, 0, nullptr, nullptr, 0};
    return &t.handle;
  }

  // Links every pair of touching rooms and builds every room's map.
  void Build() {
    for (auto& r : m_rooms) {
      r->lists.tWalls = {r->walls.data(), static_cast<i32>(r->walls.size())};
      r->lists.tFloors = {r->floors.data(), static_cast<i32>(r->floors.size())};
      r->lists.tRoofs = {r->roofs.data(), static_cast<i32>(r->roofs.size())};
      r->room.ptTiles = &r->lists;
      r->adjacent.assign(1, &r->room);
      for (auto& o : m_rooms)
        if (o != r && Touch(r->room.tRoomCoords, o->room.tRoomCoords)) r->adjacent.push_back(&o->room);
      r->room.ppAdjacentRooms = r->adjacent.data();
      r->room.nAdjacentRooms = static_cast<u32>(r->adjacent.size());
    }
    for (auto& r : m_rooms) CollisionRoomAlloc(nullptr, &r->room);
  }

  // Every word of the room's map, row by row.
  static std::vector<u16> Words(const GameRoom* room) {
    const RoomCollision* m = room->ptCollision;
    return std::vector<u16>(m->pGrid, m->pGrid + m->tCoords.nSizeGameX * m->tCoords.nSizeGameY);
  }

  GameRoom* RoomAt(size_t i) { return &m_rooms[i]->room; }
  size_t RoomCount() const { return m_rooms.size(); }

 private:
  struct Room {
    GameRoom room;
    std::vector<DrlgTile> walls, floors, roofs;
    RoomTileLists lists{};
    std::vector<GameRoom*> adjacent;
  };
  struct TestTile {
    u8 record[TILE_RECORD_SIZE];
    TileHandle handle;
  };

  Room* Find(GameRoom* room) {
    for (auto& r : m_rooms)
      if (&r->room == room) return r.get();
    return nullptr;
  }
  // Rectangles that overlap or share an edge or a corner.
  static bool Touch(const RoomCoords& a, const RoomCoords& b) {
    return a.nGameX <= b.nGameX + b.nSizeGameX && b.nGameX <= a.nGameX + a.nSizeGameX &&
           a.nGameY <= b.nGameY + b.nSizeGameY && b.nGameY <= a.nGameY + a.nSizeGameY;
  }

  std::vector<std::unique_ptr<Room>> m_rooms;
  std::deque<TestTile> m_tiles;
};

}  // namespace collision_test
