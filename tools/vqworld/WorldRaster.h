// A built level as a raster of game squares: which squares a room holds,
// their collision words and the warp tiles, for vqworld gen's --map, --png
// and the checks that walk squares.
#pragma once

#include <string>
#include <vector>

#include "Platform/PlatTypes.h"

struct DrlgLevel;
struct DrlgRoom;

namespace vqworld {

class LevelRaster {
 public:
  // The level's rectangle in squares; rooms without a game room hold none.
  explicit LevelRaster(const DrlgLevel* level);

  i32 Width() const { return m_w; }
  i32 Height() const { return m_h; }
  i32 OriginX() const { return m_x; }  // the level's first square
  i32 OriginY() const { return m_y; }
  bool Held(i32 x, i32 y) const { return In(x, y) && m_room[At(x, y)] != nullptr; }
  // The collision word (0xFFFF outside every room).
  u16 Word(i32 x, i32 y) const { return Held(x, y) ? m_word[At(x, y)] : 0xFFFF; }
  bool Warp(i32 x, i32 y) const { return In(x, y) && m_warp[At(x, y)]; }
  const DrlgRoom* RoomAt(i32 x, i32 y) const { return In(x, y) ? m_room[At(x, y)] : nullptr; }
  bool Free(i32 x, i32 y, u16 mask) const { return Held(x, y) && !(Word(x, y) & mask); }
  // The square and its four neighbours free of the mask: a player's cross.
  bool CrossFree(i32 x, i32 y, u16 mask) const;

  // One character a square, rows by y: ' ' no room, 'W' warp tile, '#'
  // collision bit 0x1, '.' free.
  std::string Text() const;
  // The same a pixel a square as a PNG image; on outdoor levels the road
  // (the first act's road shapes) and water (the kit's river floor) have
  // colours of their own.
  std::vector<u8> Png() const;

 private:
  bool In(i32 x, i32 y) const { return x >= m_x && y >= m_y && x < m_x + m_w && y < m_y + m_h; }
  size_t At(i32 x, i32 y) const { return static_cast<size_t>(y - m_y) * static_cast<size_t>(m_w) + static_cast<size_t>(x - m_x); }
  char Glyph(i32 x, i32 y) const;

  i32 m_x = 0, m_y = 0, m_w = 0, m_h = 0;
  std::vector<const DrlgRoom*> m_room;
  std::vector<u16> m_word;
  std::vector<u8> m_warp;
  std::vector<u8> m_ground;  // 1 road, 2 water
};

}  // namespace vqworld
