// The light map: grid, light list, plain and shadowed lights, the quality.
#include "VqClient/DRAW/dLightMap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "Platform/PlatTime.h"
#include "VqClient/DRAW/DrawStandIns.h"
#include "VqClient/GAME/ClientEvents.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DRLG/DrlgRoom.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/ENVIRONMENT/Environment.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "media/VqGfx.h"

namespace {

// The scratch grids put the light's square at index 32, which leaves 31 squares on the far side. A
// radius of 248 eighths is 31 squares and just fits, since 32 + 31 = 63.
constexpr i32 kOcclusionSize = 64;
constexpr i32 kOcclusionCentre = 32;
constexpr u16 kLightBlockMask = 0x22;
constexpr u32 kQualityHoldMs = 2000;

LightCell gGrid[LIGHT_GRID_SIZE * LIGHT_GRID_SIZE];
// Holds 65536 / n, so that LightMapAddToCell can multiply instead of divide. Entry 1 is nonzero
// once LightMapInit has run and doubles as the mark that the table is filled.
u32 gReciprocal[256];
// World square of the grid's top left cell. Light positions count eighths of a square, so they are
// shifted right by 3 before this is subtracted.
i32 gX0 = 0, gY0 = 0;
LightRecord* gLights = nullptr;
// Scratch shared by all shadow work: gOccluders holds the blocking squares, gWork the shade passed
// outward from the light. Their contents belong to one light at a time and must be used before the
// next light is computed.
u32 gOccluders[kOcclusionSize * kOcclusionSize];
u32 gWork[kOcclusionSize * kOcclusionSize];
u32 gQuality = 2;
u32 gQualityTime = 0;

// Dropping 13 bits turns 65536, one square, into 8; the 4 adds half a square. So 65536 gives 12.
i32 EighthOf(u32 precise) { return static_cast<i32>(precise >> 13) + 4; }

// The owner is looked up by id and type on each call, so a light holds no pointer that could
// outlive its unit. Null means no owner was ever set or the unit is not found.
Unit* OwnerOf(const LightRecord* light) {
  if (light->unitType == LIGHT_NO_UNIT_TYPE) return nullptr;
  return light->local ? FindLocalClientUnit(light->unitId, light->unitType)
                      : FindClientUnit(light->unitId, light->unitType);
}

void RequireLight(const LightRecord* light) {
  if (!light) ERROR_HALT(__LINE__);
}

// The square's size depends on the radius, so it has to go whenever the radius changes.
// ComputeStaticShadow allocates a new one when it next runs.
void DropShadowSquare(LightRecord* light) {
  if (light->shadowSquare) MEM_FREE(light->shadowSquare);
  light->shadowSquare = nullptr;
  light->shadowReady = 0;
}

u32* AllocShadowSquare(i32 radius) {
  // One entry for each square from -radius to +radius, centre included: a radius of 40 eighths is
  // 5 squares, so the side is 11 and the square has 121 entries.
  const i32 side = 2 * (radius / 8) + 1;
  auto* square = static_cast<u32*>(MEM_ALLOC(sizeof(u32) * side * side));
  std::memset(square, 0, sizeof(u32) * side * side);
  return square;
}

// Right and bottom are inclusive. Clamping moves a rectangle that lies outside onto the nearest
// edge cells instead of dropping it.
void FillRect(i32 left, i32 top, i32 right, i32 bottom, u8 intensity, u8 red, u8 green, u8 blue) {
  left = std::clamp(left, 0, LIGHT_GRID_SIZE - 1);
  right = std::clamp(right, 0, LIGHT_GRID_SIZE - 1);
  top = std::clamp(top, 0, LIGHT_GRID_SIZE - 1);
  bottom = std::clamp(bottom, 0, LIGHT_GRID_SIZE - 1);
  for (i32 row = top; row <= bottom; ++row)
    for (i32 column = left; column <= right; ++column) {
      LightCell& c = gGrid[row * LIGHT_GRID_SIZE + column];
      // This also clears the blocked flag, so MarkBlocked has to run after the ambient fill.
      c = LightCell{};
      c.intensity = intensity;
      c.red = red;
      c.green = green;
      c.blue = blue;
    }
}

void ResetAmbient(Unit* control, GameRoom* room) {
  if (!control || !room) {
    std::memset(gGrid, 0, sizeof(gGrid));
    return;
  }
  u8 i, r, g, b;
  RoomGetAmbientLight(room, &i, &r, &g, &b, 1);
  // The player's room supplies the default for the whole grid; adjacent rooms then overwrite their
  // own rectangles, and a later room wins where two overlap.
  FillRect(0, 0, LIGHT_GRID_SIZE - 1, LIGHT_GRID_SIZE - 1, i, r, g, b);
  GameRoom** rooms = nullptr;
  u32 count = 0;
  DungeonGetAdjacentRooms(room, &rooms, &count);
  for (u32 n = 0; n < count; ++n) {
    GameRoom* other = rooms[n];
    if (!other || other == room) continue;
    RoomCoords coords;
    DungeonGetRoomCoords(other, &coords);
    const i32 left = coords.nGameX - gX0, top = coords.nGameY - gY0;
    const i32 right = left + coords.nSizeGameX, bottom = top + coords.nSizeGameY;
    if (left > LIGHT_GRID_SIZE || top > LIGHT_GRID_SIZE || right < 0 || bottom < 0) continue;
    RoomGetAmbientLight(other, &i, &r, &g, &b, 1);
    FillRect(left, top, right, bottom, i, r, g, b);
  }
}

void MarkBlocked(GameRoom* start) {
  if (!start) return;
  GameRoom* room = start;
  for (i32 row = 0; row < LIGHT_GRID_SIZE; ++row)
    for (i32 column = 0; column < LIGHT_GRID_SIZE; ++column) {
      const i32 x = gX0 + column, y = gY0 + row;
      // The search starts from the room that held the previous square, as neighbouring squares
      // usually share one, and falls back to the starting room. Squares in no room stay unblocked.
      GameRoom* holder = RoomFindContainingPoint(room, x, y);
      if (!holder) holder = RoomFindContainingPoint(start, x, y);
      if (!holder) continue;
      room = holder;
      if (CollisionGetFlagsAt(holder, x, y, kLightBlockMask)) gGrid[row * LIGHT_GRID_SIZE + column].blocked = 1;
    }
}

// True only when the light's whole box misses the grid; a partial overlap is left to
// LightMapAddToCell, which drops single cells. With gX0 = 100, a light at x = 760 with r = 40 ends
// at 760, short of 800, and is outside.
bool OutsideGrid(const LightRecord* light, i32 r) {
  const i32 lx = (light->x & ~7) - r, ly = (light->y & ~7) - r;
  return lx + 2 * r < gX0 * 8 || lx >= (gX0 + LIGHT_GRID_SIZE) * 8 || ly + 2 * r < gY0 * 8 ||
         ly >= (gY0 + LIGHT_GRID_SIZE) * 8;
}

u32& Occ(u32* grid, i32 row, i32 column) { return grid[row * kOcclusionSize + column]; }
// A blocking square hides whatever shade was passed to it, so it reads as blocked both for the
// squares behind it and when the light is applied.
u32 Neighbour(i32 row, i32 column) {
  const u32 mask = Occ(gOccluders, row, column);
  return mask ? mask : Occ(gWork, row, column);
}

// One cell of ring 2 or more, (row, column) in the scratch grids around the
// light's square at (32, 32).
void LightShadowStep(const LightRecord* light, i32 row, i32 column) {
  // Centre of the cell in eighths, so the direction to the light follows its exact position within
  // its square.
  const i32 cx = ((light->x >> 3) + column - kOcclusionCentre) * 8 + 4;
  const i32 cy = ((light->y >> 3) + row - kOcclusionCentre) * 8 + 4;
  const i32 dx = light->x - cx, dy = light->y - cy;
  const i32 sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  const i32 ax = std::abs(dx), ay = std::abs(dy);
  u32 value;
  // Keeps the divisions below from dividing by zero.
  if (dx == 0 && dy == 0) return;
  if (dx == 0) {
    value = Neighbour(row + sy, column);
  } else if (dy == 0) {
    value = Neighbour(row, column + sx);
  } else if (ax >= ay) {
    // The cell takes a weighted mix of the two neighbours that face the light. With ax = 24 and ay
    // = 8, f is 85, so a clear side neighbour and a blocked diagonal one give about a third of
    // LIGHT_OCCLUDED. Two blocked neighbours give the full value, so solid shadow does not fade
    // with distance.
    const u32 f = static_cast<u32>((ay << 8) / ax);
    value = ((256 - f) * Neighbour(row, column + sx) + f * Neighbour(row + sy, column + sx)) >> 8;
  } else {
    const u32 f = static_cast<u32>((ax << 8) / ay);
    value = ((256 - f) * Neighbour(row + sy, column) + f * Neighbour(row + sy, column + sx)) >> 8;
  }
  Occ(gWork, row, column) = value;
}

// Rings 2..R; a ring's corners read its sides, so the sides come first.
void PropagateRings(const LightRecord* light, i32 rings) {
  // Working outward means each ring reads finished values from the one inside it. Rings 0 and 1
  // are never written to gWork, which must therefore be zeroed beforehand; there only the
  // occluders count.
  for (i32 k = 2; k <= rings; ++k) {
    for (i32 j = -k + 1; j <= k - 1; ++j) {
      LightShadowStep(light, kOcclusionCentre - k, kOcclusionCentre + j);
      LightShadowStep(light, kOcclusionCentre + k, kOcclusionCentre + j);
      LightShadowStep(light, kOcclusionCentre + j, kOcclusionCentre - k);
      LightShadowStep(light, kOcclusionCentre + j, kOcclusionCentre + k);
    }
    for (i32 sy : {-k, k})
      for (i32 sx : {-k, k}) LightShadowStep(light, kOcclusionCentre + sy, kOcclusionCentre + sx);
  }
}

u32 Occlusion(i32 row, i32 column) { return Neighbour(row, column); }

// Shadowed application; w comes from the scratch grids or a static light's square.
void ApplyWithOcclusion(const LightRecord* light, const u32* square) {
  const i32 r = light->radius;
  if (r < 1 || r > 255 || OutsideGrid(light, r)) return;
  // Intensity lost per eighth of distance, in 16-bit fixed point; i64 keeps the products below
  // from overflowing.
  const i64 k = 65536LL * light->intensity / r;
  const i32 n = ((2 * r) >> 3) + 1;
  const i32 bx = (light->x & ~7) - r, by = (light->y & ~7) - r;
  const i32 lx = light->x >> 3, ly = light->y >> 3;
  const i32 rings = r >> 3, side = 2 * rings + 1;
  for (i32 row = 0; row < n; ++row)
    for (i32 column = 0; column < n; ++column) {
      const i32 sx = bx + 8 * column, sy = by + 8 * row;
      // Offset in squares from the light's own square, the coordinate that both the scratch grids
      // and the static square are indexed by.
      const i32 ox = (sx >> 3) - lx, oy = (sy >> 3) - ly;
      u32 w;
      if (square) {
        if (std::abs(ox) > rings || std::abs(oy) > rings) continue;
        w = square[(oy + rings) * side + ox + rings];
      } else {
        w = Occlusion(oy + kOcclusionCentre, ox + kOcclusionCentre);
      }
      if (w >= LIGHT_OCCLUDED) continue;
      const i32 d = LightDistance(sx - light->x, sy - light->y);
      const i64 base = ((r - d) * k) >> 16;
      // Partial shade takes off an eighth of the light for every 2 in w. With a base of 63, w = 0
      // leaves 63 and w = 4 leaves (6 * 63) >> 3 = 47.
      const i32 amount = static_cast<i32>(((8 - static_cast<i32>(w) / 2) * base) >> 3);
      if (amount > 0) LightMapAddToCell(sx, sy, amount, light->red, light->green, light->blue);
    }
}

void BuildOccluders(const LightRecord* light) {
  // Reads the blocked flags of the light grid, so MarkBlocked must have run for the current
  // origin.
  const i32 r = light->radius;
  const i32 n = ((2 * r) >> 3) + 1;
  const i32 bx = (light->x & ~7) - r, by = (light->y & ~7) - r;
  const i32 lx = light->x >> 3, ly = light->y >> 3;
  std::memset(gOccluders, 0, sizeof(gOccluders));
  for (i32 row = 0; row < n; ++row)
    for (i32 column = 0; column < n; ++column) {
      const i32 sqx = (bx + 8 * column) >> 3, sqy = (by + 8 * row) >> 3;
      const i32 gc = sqx - gX0, gr = sqy - gY0;
      const bool outside = gc < 0 || gc >= LIGHT_GRID_SIZE || gr < 0 || gr >= LIGHT_GRID_SIZE;
      // Squares beyond the grid count as blocked, and the short circuit keeps their indices from
      // being used on gGrid.
      const bool blocked = outside || gGrid[gr * LIGHT_GRID_SIZE + gc].blocked;
      Occ(gOccluders, sqy - ly + kOcclusionCentre, sqx - lx + kOcclusionCentre) = blocked ? LIGHT_OCCLUDED : 0;
    }
}

// False when the owner is gone or stands in no room: the light is skipped.
bool ComputeStaticShadow(LightRecord* light) {
  // Reads collision from the rooms around the owner, not from gGrid, so the stored result does not
  // depend on where the grid stood at the time. Unlike in BuildOccluders, a square in no room
  // counts as clear.
  Unit* owner = OwnerOf(light);
  if (!owner) return false;
  GameRoom* room = UnitGetRoom(owner);
  if (!room) return false;
  i32 ux = 0, uy = 0;
  ClientUnitGetSquare(owner, &ux, &uy);
  std::memset(gWork, 0, sizeof(gWork));
  for (i32 row = 0; row < kOcclusionSize; ++row)
    for (i32 column = 0; column < kOcclusionSize; ++column) {
      const i32 x = ux - kOcclusionCentre + column, y = uy - kOcclusionCentre + row;
      GameRoom* holder = RoomFindContainingPoint(room, x, y);
      Occ(gOccluders, row, column) = holder && CollisionGetFlagsAt(holder, x, y, kLightBlockMask) ? LIGHT_OCCLUDED : 0;
    }
  const i32 rings = light->radius >> 3;
  PropagateRings(light, rings);
  // LightMapOnRoomChange only clears shadowReady, so a square of the right size may still be there
  // to refill.
  if (!light->shadowSquare) light->shadowSquare = AllocShadowSquare(light->radius);
  const i32 side = 2 * rings + 1;
  for (i32 oy = -rings; oy <= rings; ++oy)
    for (i32 ox = -rings; ox <= rings; ++ox)
      light->shadowSquare[(oy + rings) * side + ox + rings] = Occlusion(oy + kOcclusionCentre, ox + kOcclusionCentre);
  light->shadowReady = 1;
  return true;
}

}  // namespace

// Without an act only the table is filled, which is how other functions here call it on first use.
void LightMapInit(WorldAct* act) {
  // Rooms that come near a static light make its shadow recompute.
  if (act) ActSetRoomCallback(act, LightMapOnRoomChange);
  gReciprocal[0] = 0;
  for (u32 n = 1; n < 256; ++n) gReciprocal[n] = 65536 / n;
}

void LightMapClear() { std::memset(gGrid, 0, sizeof(gGrid)); }

void LightMapGetOrigin(i32* x0, i32* y0) {
  *x0 = gX0;
  *y0 = gY0;
}
void LightMapSetOrigin(i32 x0, i32 y0) {
  gX0 = x0;
  gY0 = y0;
}
// Takes grid cells, not world squares; both must lie from 0 to LIGHT_GRID_SIZE - 1.
LightCell* LightMapCell(i32 column, i32 row) { return &gGrid[row * LIGHT_GRID_SIZE + column]; }
LightRecord* LightGetFirst() { return gLights; }
void LightMapResetQuality() {
  gQuality = 2;
  gQualityTime = 0;
}

// Rebuilds the grid from nothing, and the order matters: the origin first, since everything is
// placed by it, then ambient light, then blocked flags, then the lights, which add to the ambient
// and read the flags. Without a player the old origin stays.
void LightMapUpdate() {
  if (!gReciprocal[1]) LightMapInit(nullptr);
  Unit* control = GetPlayerUnit();
  GameRoom* room = nullptr;
  if (control) {
    i32 x = 0, y = 0;
    ClientUnitGetSquare(control, &x, &y);
    gX0 = x - LIGHT_GRID_SIZE / 2;
    gY0 = y - LIGHT_GRID_SIZE / 2;
    room = UnitGetRoom(control);
  }
  ResetAmbient(control, room);
  MarkBlocked(room);
  const u32 quality = LightMapGetQuality();
  for (LightRecord* light = gLights; light;) {
    LightRecord* next = light->next;  // an update may free its light
    LightUpdate(light, quality);
    light = next;
  }
}

void LightMapGetAt(i32 x, i32 y, u8* intensity, u8* red, u8* green, u8* blue) {
  // The point is in eighths of a square. Points outside the grid get the nearest edge cell.
  const i32 column = std::clamp((x >> 3) - gX0, 0, LIGHT_GRID_SIZE - 1);
  const i32 row = std::clamp((y >> 3) - gY0, 0, LIGHT_GRID_SIZE - 1);
  const LightCell& c = gGrid[row * LIGHT_GRID_SIZE + column];
  *intensity = c.intensity;
  *red = c.red;
  *green = c.green;
  *blue = c.blue;
}

// The radius is given in squares and stored in eighths, so 5 becomes 40. Returns null for a radius
// of 0 or less. Without a unit the position stays 0, 0 and LightUpdate will not move it.
LightRecord* LightCreate(Unit* unit, u32 kind, i32 radius, u8 intensity, u8 red, u8 green, u8 blue) {
  if (radius <= 0) return nullptr;
  radius = std::min(radius, LIGHT_MAX_RADIUS);
  auto* light = static_cast<LightRecord*>(MEM_ALLOC(sizeof(LightRecord)));
  std::memset(light, 0, sizeof(*light));
  if (unit) {
    light->unitType = unit->eType;
    light->unitId = unit->dwUnitId;
    light->local = (unit->dwFlags & UNIT_FLAG_LOCAL) ? 1 : 0;
    light->x = EighthOf(UnitGetPreciseX(unit));
    light->y = EighthOf(UnitGetPreciseY(unit));
  } else {
    light->unitType = LIGHT_NO_UNIT_TYPE;
    light->unitId = 0xFFFFFFFF;
  }
  light->kind = kind;
  light->radius = light->targetRadius = radius * 8;
  light->intensity = intensity;
  light->red = red;
  light->green = green;
  light->blue = blue;
  if (kind == LIGHT_KIND_STATIC) light->shadowSquare = AllocShadowSquare(light->radius);
  light->next = gLights;
  gLights = light;
  return light;
}

// The change is gradual: LightUpdate moves the radius by one square per call, so going from 5 to 8
// takes three updates. A radius of 0 or less is ignored.
void LightSetTargetRadius(LightRecord* light, i32 radius) {
  RequireLight(light);
  if (radius <= 0) return;
  light->targetRadius = std::min(radius, LIGHT_MAX_RADIUS) * 8;
}

// Takes effect at once, and 0 is allowed: the light then adds nothing but stays in the list.
void LightSetRadius(LightRecord* light, i32 radius) {
  RequireLight(light);
  radius = std::clamp(radius, 0, LIGHT_MAX_RADIUS);
  light->radius = light->targetRadius = radius * 8;
  if (light->kind == LIGHT_KIND_STATIC) DropShadowSquare(light);
}

i32 LightGetRadius(const LightRecord* light) {
  RequireLight(light);
  return light->radius / 8;
}

void LightSetColor(LightRecord* light, u8 red, u8 green, u8 blue) {
  RequireLight(light);
  light->red = red;
  light->green = green;
  light->blue = blue;
}

// Lets the light fade where it stands, no longer following its unit. LightUpdate shrinks it and
// then frees it, so a radius of 40 is gone after five updates and the caller must not keep the
// pointer. Static lights halt here.
void LightDetach(LightRecord* light) {
  RequireLight(light);
  if (light->kind == LIGHT_KIND_STATIC) ERROR_HALT(__LINE__);
  light->detached = 1;
  light->targetRadius = 0;
}

// Null is ignored, but a light that is not in the list halts. Walking the links rather than the
// records lets the head be removed like any other.
void LightFree(LightRecord* light) {
  if (!light) return;
  LightRecord** link = &gLights;
  while (*link && *link != light) link = &(*link)->next;
  if (!*link) ERROR_HALT(__LINE__);
  *link = light->next;
  DropShadowSquare(light);
  MEM_FREE(light);
}

void LightFreeAll() {
  while (gLights) LightFree(gLights);
}

void RoomGetAmbientLight(GameRoom* room, u8* intensity, u8* red, u8* green, u8* blue, BOOL useOverride) {
  if (useOverride) {
    u8 r = 0, g = 0, b = 0;
    const u32 value = ClientEventGetLightOverride(room, &r, &g, &b);
    // An override counts only if it has a colour; one with just an intensity is ignored.
    if (r || g || b) {
      *intensity = static_cast<u8>(value);
      *red = r;
      *green = g;
      *blue = b;
      return;
    }
  }
  *intensity = *red = *green = *blue = 0;
  if (DrlgRoom* drlg = room ? DungeonGetDrlgRoom(room) : nullptr) DrlgRoomGetLight(drlg, intensity, red, green, blue);
  // A room whose light is black takes both colour and intensity from the act's environment, even
  // if it had an intensity of its own.
  if (!*red && !*green && !*blue) {
    WorldAct* act = ClientGetCurrentAct();
    EnvGetAmbientColor(act, red, green, blue);
    *intensity = static_cast<u8>(EnvGetIntensity(act));
  }
}

// Only marks the shadow stale; the next LightUpdate recomputes it. A room counts as near when it
// holds one of the four points a radius away along the axes: for radius 40 at (100, 50) these are
// (105, 50), (95, 50), (100, 55) and (100, 45).
void LightMapOnRoomChange(GameRoom* room) {
  for (LightRecord* light = gLights; light; light = light->next) {
    if (light->kind != LIGHT_KIND_STATIC) continue;
    Unit* owner = OwnerOf(light);
    if (!owner) continue;  // its unit frees it; until then it is skipped
    GameRoom* home = UnitGetRoom(owner);
    if (!home || home == room) continue;
    i32 x = 0, y = 0;
    ClientUnitGetSquare(owner, &x, &y);
    const i32 r = light->radius >> 3;
    const i32 points[4][2] = {{x + r, y}, {x - r, y}, {x, y + r}, {x, y - r}};
    for (const auto& p : points)
      if (RoomFindContainingPoint(home, p[0], p[1]) == room) {
        light->shadowReady = 0;
        break;
      }
  }
}

// Approximates the straight distance without a square root, weighting the longer side by about
// 0.96 and the shorter by about 0.4. For (30, 40) it gives (39320 + 12210) >> 10 = 50.
i32 LightDistance(i32 dx, i32 dy) {
  const i32 a = std::abs(dx), b = std::abs(dy);
  return (std::max(a, b) * 983 + std::min(a, b) * 407) >> 10;
}

void LightMapAddToCell(i32 x, i32 y, i32 amount, u8 red, u8 green, u8 blue) {
  if (!gReciprocal[1]) LightMapInit(nullptr);
  const i32 column = (x >> 3) - gX0, row = (y >> 3) - gY0;
  if (column < 0 || column >= LIGHT_GRID_SIZE || row < 0 || row >= LIGHT_GRID_SIZE) return;
  LightCell& c = gGrid[row * LIGHT_GRID_SIZE + column];
  const u32 old = c.intensity;
  const u32 now = std::min<u32>(old + static_cast<u32>(amount), 255);
  auto mix = [&](u8 channel, u8 colour) {
    // Averages the colours weighted by intensity. A cell of 100 with red 200 that gets 50 of red
    // 80 becomes 150 with red (24000 * 436) >> 16 = 159. Once the intensity is capped at 255 the
    // quotient can pass 255, hence the clamp below.
    const u64 v = ((static_cast<u64>(channel) * old + static_cast<u64>(colour) * static_cast<u32>(amount)) *
                   gReciprocal[now]) >> 16;
    return static_cast<u8>(std::min<u64>(v, 255));
  };
  c.red = mix(c.red, red);
  c.green = mix(c.green, green);
  c.blue = mix(c.blue, blue);
  c.intensity = static_cast<u8>(now);
}

u32 LightMapChooseQuality(u32 fps, u32 now) {
  u32 q = 2;
  bool rated = true;
  if (VqGfxGetDisplaySettings() && VqGfxGetLightQuality()) {
    if (UnitLightOption() == 0) {
      q = 0;
      rated = false;
    } else {
      q = 1;
    }
  }
  if (rated) {
    if (fps <= 9) q = 0;
    else if (fps <= 12) q = 1;
    else if (fps <= 15) q = (gQuality == 1 || gQuality == 2) ? gQuality : 1;
  }
  // A change needs more than two seconds since the last one. The unsigned difference stays right
  // when the tick count wraps.
  if (q != gQuality && now - gQualityTime > kQualityHoldMs) {
    gQuality = q;
    gQualityTime = now;
  }
  return gQuality;
}

u32 LightMapGetQuality() { return LightMapChooseQuality(ClientGetFramesPerSecond(), PlatGetTickCount()); }

void LightUpdate(LightRecord* light, u32 quality) {
  if (!light->detached)
    if (Unit* owner = OwnerOf(light)) {
      light->x = EighthOf(UnitGetPreciseX(owner));
      light->y = EighthOf(UnitGetPreciseY(owner));
    }
  if (light->targetRadius != light->radius) {
    if (light->kind == LIGHT_KIND_STATIC) DropShadowSquare(light);
    // Radii are stored as multiples of 8, so these steps meet the target exactly instead of
    // swinging around it.
    light->radius += light->targetRadius > light->radius ? 8 : -8;
    // The apply functions skip a radius above 255, and 248 is the largest multiple of 8 within
    // that.
    if (light->radius >= 256) light->radius = 248;
  }
  if (light->detached && light->radius <= 0) {
    LightFree(light);
    return;
  }
  if (light->kind == LIGHT_KIND_DYNAMIC && quality == 2) {
    LightApplyShadowed(light);
  } else if (light->kind == LIGHT_KIND_STATIC) {
    // Static lights use their stored shadow at every quality, as it costs little once computed.
    // Dynamic ones fall back to plain light below quality 2.
    if (!light->shadowReady && !ComputeStaticShadow(light)) return;
    ApplyWithOcclusion(light, light->shadowSquare);
  } else {
    LightApplyPlain(light, quality);
  }
}

void LightApplyPlain(const LightRecord* light, u32 quality) {
  i32 r = light->radius;
  if (r < 1 || r > 255) return;
  // At the lowest quality only the player's own light keeps its full size among players; others
  // are cut to two squares, monsters to one, and missiles give none. Only the local r changes, so
  // the full radius returns with the quality.
  if (quality == 0) {
    if (light->unitType == UNIT_PLAYER) {
      Unit* control = GetPlayerUnit();
      if (!control || control->dwUnitId != light->unitId || light->local) r = std::min(r, 16);
    } else if (light->unitType == UNIT_MONSTER) {
      r = 8;
    } else if (light->unitType == UNIT_MISSILE) {
      return;
    }
  }
  if (OutsideGrid(light, r)) return;
  const i64 k = 65536LL * light->intensity / r;
  const i32 n = ((2 * r) >> 3) + 1;
  const i32 bx = (light->x & ~7) - r, by = (light->y & ~7) - r;
  for (i32 row = 0; row < n; ++row)
    for (i32 column = 0; column < n; ++column) {
      const i32 sx = bx + 8 * column, sy = by + 8 * row;
      const i32 d = LightDistance(sx - light->x, sy - light->y);
      // Falls evenly from full intensity at the light to 0 at r. With intensity 128 and r = 40, k
      // is 209715, and at d = 20 the amount is 63. Corners of the box beyond r come out negative
      // and are skipped.
      const i32 amount = static_cast<i32>(((r - d) * k) >> 16);
      if (amount > 0) LightMapAddToCell(sx, sy, amount, light->red, light->green, light->blue);
    }
}

void LightApplyShadowed(const LightRecord* light) {
  const i32 r = light->radius;
  if (r < 1 || r > 255 || OutsideGrid(light, r)) return;
  // Ring 2 reads ring 1 from gWork, so shade left by the previous light would leak into this one.
  std::memset(gWork, 0, sizeof(gWork));
  BuildOccluders(light);
  if ((r >> 3) >= 2) PropagateRings(light, r >> 3);
  ApplyWithOcclusion(light, nullptr);
}
