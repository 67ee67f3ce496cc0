// The world view's drawing passes over the draw list.
#include "VqClient/GAME/RoomDraw.h"

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Platform/PlatTime.h"
#include "VqClient/DRAW/DrawStandIns.h"
#include "VqClient/DRAW/dLightMap.h"
#include "VqClient/DRAW/dWeather.h"
#include "VqClient/ENGINE/GfxShadow.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/View.h"
#include "VqClient/GAME/Wall2.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/UnitDraw.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DRLG/DrlgTiles.h"
#include "VqCommon/DRLG/RoomTile.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/ENVIRONMENT/Environment.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "media/VqCMPTile.h"
#include "media/VqGfx.h"

namespace {

// Capacity of the pass log; RoomDrawLogPass drops entries past it until the log is cleared.
constexpr u32 kLog = 64;
RoomDrawPassId gLog[kLog];
u32 gLogCount = 0;
// One context shared by all frames. RoomDrawFloors refills most of it per frame, but lastRainFrame
// and lastMudFrame must survive from frame to frame, since they space out the splashes and
// bubbles. RoomDrawRoofs works on a copy.
FloorDrawContext gFloor{};

constexpr u32 kFullLight = 0x100;  // tile image flag
constexpr u32 kSplashes = 0x02;    // tile image flag
// Either bit keeps a tile off the screen: the fade step sets and clears the first as alpha reaches
// or leaves 0, the hide step sets the second.
constexpr u32 kHiddenOrOff = ROOMTILE_NOT_DRAWN | static_cast<u32>(DRLGTILE_HIDDEN);
// Screen origin for floors and roofs, added to a tile's own screen point before the view offset is
// taken off. Walls go through TileScreen, which uses the view's screen rectangle instead.
constexpr i32 kFloorX = 80, kFloorY = -80;
constexpr u32 kShadowBlend = 4;
// The two intervals are compared with a strict greater-than, so a rain frame comes at the earliest
// 4 game frames after the last and a mud frame 26 after. The chance is held against a roll asked
// for between 0 and 1000.
constexpr u32 kRainEvery = 3, kMudEvery = 25, kMudChance = 100;

// Six (dx, dy) a direction row, not faded and faded.
struct SampleRow {
  i8 plain[6][2];
  i8 faded[6][2];
};
// Row (direction - 1) % 5, so directions 1 and 6 share row 0, and 4 and 9 share row 3. Offsets are
// in squares and are multiplied by 8 for the light map. The all-zero last row, for direction 5,
// takes all six samples at the node's own point.
constexpr SampleRow kSamples[5] = {
    {{{2, 5}, {2, 3}, {2, 1}, {2, -1}, {2, -3}, {2, -5}}, {{-2, 5}, {-2, 3}, {-2, 1}, {-2, -1}, {-2, -3}, {-2, -5}}},
    {{{-5, 2}, {-3, 2}, {-1, 2}, {1, 2}, {3, 2}, {5, 2}}, {{-5, -2}, {-3, -2}, {-1, -2}, {1, -2}, {3, -2}, {5, -2}}},
    {{{2, 5}, {2, 3}, {2, 2}, {2, 2}, {3, 2}, {5, 2}}, {{-2, 5}, {-2, 3}, {-2, -2}, {-2, -2}, {3, -2}, {5, -2}}},
    {{{-5, 2}, {-3, 2}, {-1, 2}, {2, -1}, {2, -3}, {2, -5}}, {{-5, -2}, {-3, -2}, {-1, -2}, {-2, -1}, {-2, -3}, {-2, -5}}},
    {{{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},
};

// Roof tiles met in a wall list: each is logged once.
constexpr u32 kLoggedRoofs = 32;
const DrlgTile* gLoggedRoof[kLoggedRoofs];
u32 gLoggedRoofCount = 0;

u32 Pack(u8 i, u8 r, u8 g, u8 b) {
  return static_cast<u32>(i) | static_cast<u32>(r) << 8 | static_cast<u32>(g) << 16 | static_cast<u32>(b) << 24;
}

// Video modes below 4 count as software here. The answer picks the 8 x 8 or the 6 x 6 grid layout
// in FillGrid and makes a running fade jump to its end.
bool Software() { return VqGfxGetVideoMode() < 4; }

// Writes the four light bytes of an entry and leaves its x and y alone; the vertex fills set those
// themselves.
void Light(i32 x, i32 y, u32 ambient, LightGridEntry* e) {
  if (ambient) {
    WorldAct* act = ClientGetCurrentAct();
    const i32 level = act ? EnvGetIntensity(act) : 255;
    // Clamped before the narrowing: an intensity of 300 would otherwise wrap to 44 and come out
    // dark.
    e->intensity = static_cast<u8>(level < 0 ? 0 : level > 255 ? 255 : level);
    if (act)
      EnvGetAmbientColor(act, &e->red, &e->green, &e->blue);
    else
      e->red = e->green = e->blue = 255;
    return;
  }
  LightMapGetAt(x, y, &e->intensity, &e->red, &e->green, &e->blue);
}

// Horizontal shift of the view in pixels while a side panel is open: a quarter of the screen
// width, left for mode 1, right for mode 2, none otherwise. At a width of 800 that is -200 or 200.
i32 ShiftX(u32 shiftMode) {
  i32 width = 640, height = 480;
  VqGfxGetResolutionSize(VqGfxGetResolution(), &width, &height);
  return shiftMode == 1 ? -(width / 4) : shiftMode == 2 ? width / 4 : 0;
}

// Corners of the 6 x 6 vertex grid, whose indices run from 0 to 5. A fill with cornersOnly writes
// these four entries and leaves the other 32 as the caller had them.
bool Corner(u32 r, u32 c) { return (r == 0 || r == 5) && (c == 0 || c == 5); }

// Tests the anchor point alone, not the tile's extent. Left and top belong to the rectangle, right
// and bottom do not.
bool InClip(const ClientView* view, i32 x, i32 y) {
  const ViewRect& clip = view->draw;
  return x >= clip.left && y >= clip.top && x < clip.right && y < clip.bottom;
}

// The listed tile's screen point.
void TileScreen(const ClientView* view, const DrawListNode* node, i32* x, i32* y) {
  // In perspective the node's stored point is passed on as it stands; otherwise the point comes
  // from the tile's screen position, the view offset and the corner of the view's screen
  // rectangle.
  if (VqGfxIsPerspectiveOn()) {
    *x = node->x;
    *y = node->y;
    return;
  }
  const auto* tile = static_cast<const DrlgTile*>(node->what);
  *x = view->screen.left - view->offsetX + tile->nScreenX;
  *y = tile->nScreenY - view->offsetY + view->screen.top;
}

void DrawWall(ClientView* view, const DrawListNode* node) {
  auto* tile = static_cast<DrlgTile*>(node->what);
  // The callers run the fade or hide step just before this, so the flags already reflect the
  // current tick.
  if (tile->dwFlags & kHiddenOrOff) return;
  if (tile->nOrientation == WALL_ORIENT_ROOF) {
    // Tiles are remembered by address, which keeps a misplaced roof from filling the log frame
    // after frame.
    for (u32 i = 0; i < gLoggedRoofCount; ++i)
      if (gLoggedRoof[i] == tile) return;
    if (gLoggedRoofCount < kLoggedRoofs) gLoggedRoof[gLoggedRoofCount++] = tile;
    LogPrintf("Room drawing: a roof tile at (%d, %d) stands in a wall list; it is not drawn", tile->nX, tile->nY);
    return;
  }
  // Zeroed because RoomWallLightSamples writes nothing for a wall without an image or with a
  // direction outside 1 to 9; the draw call then gets six zeros rather than stack contents.
  u32 samples[6] = {};
  RoomWallLightSamples(tile, node->x, node->y, samples);
  i32 x = 0, y = 0;
  TileScreen(view, node, &x, &y);
  const u32 shift = VqGfxGetViewShiftMode();
  // Full alpha takes the plain draw; any lower value, as during a fade, takes the blending one.
  const u32 drawn = tile->bAlpha == 255 ? DrawTile(tile->ptTile, x, y, samples, shift)
                                        : DrawTileAlpha(tile->ptTile, x, y, samples, shift, tile->bAlpha);
  // The mark is set only when the draw call reports that it drew something.
  if (drawn) tile->dwFlags |= ROOMTILE_DRAWN;
}

// Visits the n x n cells in storage order. Later cells paint over earlier ones, so a pass's
// overlap depends on how the list was laid out.
template <typename Fn>
void ForEachCell(ClientView* view, Fn fn) {
  ViewDrawList& list = view->drawList;
  if (!list.cells) return;
  for (u32 i = 0; i < list.n * list.n; ++i) fn(list.cells[i]);
}

// A frame without a controlled unit built an empty list.
bool HasFrame(ClientView* view) { return view && view->drawList.cells; }

// A unit gets a single light value, taken at the node's point, unlike a wall with its six samples.
void DrawUnitNode(const DrawListNode* node) {
  DrawListDrawUnit(static_cast<Unit*>(node->what), RoomLightAt(node->x, node->y), 0);
}

}  // namespace

u32 RoomLightAt(i32 x, i32 y) {
  // Starts at full white, so a channel the light map leaves unwritten reads as bright.
  u8 i = 255, r = 255, g = 255, b = 255;
  LightMapGetAt(x, y, &i, &r, &g, &b);
  return Pack(i, r, g, b);
}

// Returns 0 with the samples untouched when there is no image or no usable direction, so callers
// must preset the array. For direction 7 the row is 1; with a node at (800, 400) and no fade the
// first offset (-5, 2) samples the light at (760, 416).
u32 RoomWallLightSamples(const DrlgTile* tile, i32 x, i32 y, u32* samples) {
  const u32 direction = tile->ptTile ? VqCMPTileGetDirection(tile->ptTile) : 0;
  if (direction == 0 || direction > 9) return 0;
  const SampleRow& row = kSamples[direction == 5 ? 4 : (direction - 1) % 5];
  const auto& offsets = (tile->bWallFade & WALLFADE_FADED) ? row.faded : row.plain;
  for (u32 k = 0; k < 6; ++k) samples[k] = RoomLightAt(x + offsets[k][0] * 8, y + offsets[k][1] * 8);
  return 6;
}

// Alpha is computed from the clock, not from the number of calls, so running this more than once a
// frame for the same tile does not speed up the fade.
void RoomTileFadeStep(DrlgTile* tile, u32 now, u32 software) {
  if (tile->bWallFade & WALLFADE_FADING) {
    // The signed difference is negative before the end time and stays right when the tick counter
    // wraps past zero.
    const i32 since = static_cast<i32>(now - tile->dwWallFadeEnd);
    if (software || since >= 0) {
      tile->bAlpha = tile->bWallFadeTo;
      tile->bWallFade &= static_cast<u8>(~WALLFADE_FADING);
    } else {
      const i32 from = tile->bWallFadeFrom, to = tile->bWallFadeTo;
      // The elapsed time is the negative rest plus the fade's length. With WALL_FADE_MS at 500, a
      // fade from 255 to 0 with 200 ms left gives 255 - 255 * 300 / 500 = 102.
      tile->bAlpha = static_cast<u8>(from + ((to - from) * (since + static_cast<i32>(WALL_FADE_MS))) / 500);
    }
    // Follows alpha both ways, so a tile fading in from 0 becomes drawable again at its first
    // nonzero value. A tile that is not fading keeps its flag.
    if (tile->bAlpha == 0)
      tile->dwFlags |= ROOMTILE_NOT_DRAWN;
    else
      tile->dwFlags &= ~ROOMTILE_NOT_DRAWN;
  }
  // Runs after the fade and outside its condition, as a tile may be due to hide without fading.
  RoomTileHideStep(tile, now);
}

// Works off the same end time as the fade and fires once, since it clears its own request bit.
// Nothing in these passes takes the hidden flag off again.
void RoomTileHideStep(DrlgTile* tile, u32 now) {
  if ((tile->bWallFade & WALLFADE_HIDE_AT_END) && static_cast<i32>(now - tile->dwWallFadeEnd) >= 0) {
    tile->dwFlags |= DRLGTILE_HIDDEN;
    tile->bWallFade &= static_cast<u8>(~WALLFADE_HIDE_AT_END);
  }
}

// ---- light grids ----

void LightGridFillSoftware(LightGridEntry* grid, i32 gameX, i32 gameY, u32 ambient) {
  // The grid begins one square before the tile on both axes: for gameX 100 the columns cover
  // squares 99 to 106, sampled at 792 to 848 in eighths. Screen points are not filled in.
  for (u32 r = 0; r < LIGHT_GRID_SOFTWARE; ++r)
    for (u32 c = 0; c < LIGHT_GRID_SOFTWARE; ++c)
      Light((gameX - 1 + static_cast<i32>(c)) * 8, (gameY - 1 + static_cast<i32>(r)) * 8, ambient,
            &grid[r * LIGHT_GRID_SOFTWARE + c]);
}

// Lays the vertices out as an isometric diamond: a column step moves 16 right and 8 down, a row
// step 16 left and 8 down. From (x, y) the vertex at row 5, column 0 lands at (x - 80, y + 40),
// and the last one at (x, y + 80), before the panel shift.
void LightGridFillVertices(LightGridEntry* grid, i32 x, i32 y, i32 gameX, i32 gameY, u32 ambient, u32 shiftMode,
                           u32 cornersOnly) {
  const i32 shift = ShiftX(shiftMode);
  for (u32 r = 0; r < LIGHT_GRID_VERTICES; ++r)
    for (u32 c = 0; c < LIGHT_GRID_VERTICES; ++c) {
      if (cornersOnly && !Corner(r, c)) continue;
      LightGridEntry& e = grid[r * LIGHT_GRID_VERTICES + c];
      Light((gameX + static_cast<i32>(c)) * 8, (gameY + static_cast<i32>(r)) * 8, ambient, &e);
      e.x = x + (static_cast<i32>(c) - static_cast<i32>(r)) * 16 + shift;
      e.y = y + static_cast<i32>(c + r) * 8;
    }
}

// Same vertices as the flat version, but their screen points come from the projection, at the
// given height above the floor.
void LightGridFillVerticesProjected(LightGridEntry* grid, i32 height, i32 gameX, i32 gameY, u32 ambient,
                                    u32 shiftMode, u32 cornersOnly) {
  const i32 shift = ShiftX(shiftMode);
  for (u32 r = 0; r < LIGHT_GRID_VERTICES; ++r)
    for (u32 c = 0; c < LIGHT_GRID_VERTICES; ++c) {
      if (cornersOnly && !Corner(r, c)) continue;
      LightGridEntry& e = grid[r * LIGHT_GRID_VERTICES + c];
      const i32 gx = gameX + static_cast<i32>(c), gy = gameY + static_cast<i32>(r);
      Light(gx * 8, gy * 8, ambient, &e);
      // The projection takes square coordinates in 16.16 fixed point, hence the factor 65536.
      PerspectiveProject(gx * 65536, gy * 65536, height, &e.x, &e.y);
      // The panel shift is in screen pixels, so it is added after projecting.
      e.x += shift;
    }
}

// For images flagged as fully lit: no light map or act light is read, and all 36 vertices are
// filled whatever the light quality.
void LightGridFillVerticesBright(LightGridEntry* grid, i32 x, i32 y, u32 shiftMode) {
  const i32 shift = ShiftX(shiftMode);
  for (u32 r = 0; r < LIGHT_GRID_VERTICES; ++r)
    for (u32 c = 0; c < LIGHT_GRID_VERTICES; ++c)
      grid[r * LIGHT_GRID_VERTICES + c] = LightGridEntry{
          255, 255, 255, 255, x + (static_cast<i32>(c) - static_cast<i32>(r)) * 16 + shift, y + static_cast<i32>(c + r) * 8};
}

void LightGridFillVerticesBrightProjected(LightGridEntry* grid, i32 height, i32 gameX, i32 gameY, u32 shiftMode) {
  const i32 shift = ShiftX(shiftMode);
  for (u32 r = 0; r < LIGHT_GRID_VERTICES; ++r)
    for (u32 c = 0; c < LIGHT_GRID_VERTICES; ++c) {
      LightGridEntry& e = grid[r * LIGHT_GRID_VERTICES + c];
      e.intensity = e.red = e.green = e.blue = 255;
      PerspectiveProject((gameX + static_cast<i32>(c)) * 65536, (gameY + static_cast<i32>(r)) * 65536, height, &e.x,
                         &e.y);
      e.x += shift;
    }
}

// ---- floors ----

namespace {

// Fills the grid of a floor block or roof at (x, y) of square (gx, gy).
void FillGrid(LightGridEntry* grid, const TileHandle* image, i32 x, i32 y, i32 gx, i32 gy, u32 ambient, i32 height,
              const FloorDrawContext& c) {
  // The image's flag outranks the ambient argument: a fully lit tile stays white even where the
  // act's light was asked for.
  const bool bright = VqCMPTileGetFlags(image) & kFullLight;
  if (Software()) {
    if (bright)
      for (u32 k = 0; k < LIGHT_GRID_SOFTWARE * LIGHT_GRID_SOFTWARE; ++k) grid[k] = LightGridEntry{255, 255, 255, 255, 0, 0};
    else
      LightGridFillSoftware(grid, gx, gy, ambient);
    // The software layout has 64 entries without screen points, the vertex layout 36 with them.
    // Callers size the grid for the larger, so either fits.
    return;
  }
  // Any nonzero light quality computes the four corner vertices alone.
  const u32 shift = static_cast<u32>(c.shiftMode), corners = c.lightQuality != 0 ? 1 : 0;
  if (c.perspective) {
    if (bright)
      LightGridFillVerticesBrightProjected(grid, height, gx, gy, shift);
    else
      LightGridFillVerticesProjected(grid, height, gx, gy, ambient, shift, corners);
  } else if (bright) {
    LightGridFillVerticesBright(grid, x, y, shift);
  } else {
    LightGridFillVertices(grid, x, y, gx, gy, ambient, shift, corners);
  }
}

}  // namespace

FloorDrawContext* RoomDrawGetFloorContext() { return &gFloor; }

void RoomMarkFloorDrawn(FloorDrawContext* context, DrlgTile* tile, i32 gameX, i32 gameY) {
  // The flag is set on every call; the extent below is tracked only in frames that will draw edge
  // tiles.
  tile->dwFlags |= ROOMTILE_DRAWN;
  if (!context->drawEdges) return;
  if (gameX < context->minX) context->minX = gameX;
  if (gameX > context->maxX) context->maxX = gameX;
  if (gameY < context->minY) context->minY = gameY;
  if (gameY > context->maxY) context->maxY = gameY;
}

void RoomDrawFloorTile(FloorDrawContext* context, DrlgTile* tile, u32 floorFilter, i32 x, i32 y, i32 gameX, i32 gameY) {
  // Checked first, because the image is read in the lines that follow.
  if (!tile->ptTile || (tile->dwFlags & kHiddenOrOff)) return;
  if (!context->view) ERROR_HALT(__LINE__);
  if (!InClip(context->view, x, y) || VqCMPTileGetSpareField(tile->ptTile) != 0) return;
  LightGridEntry grid[LIGHT_GRID_SOFTWARE * LIGHT_GRID_SOFTWARE];
  // Ambient 0 and height 0: floors take the light map's light and lie on the ground plane.
  FillGrid(grid, tile->ptTile, x, y, gameX, gameY, 0, 0, *context);
  DrawFloorBlock(tile->ptTile, grid, x, y, gameX, gameY, 255, static_cast<u32>(context->shiftMode), floorFilter);
  if ((VqCMPTileGetFlags(tile->ptTile) & kSplashes) && context->seed) {
    // One roll serves both effects. With a rain rate of 250, a roll of 60 in a frame due for both
    // spawns a splash and a bubble, a roll of 200 just the splash. Tiles that were clipped or
    // hidden never get here and use no roll.
    const i32 roll = SeedRollRange(context->seed, 0, 1000);
    if (context->rainFrame && roll < context->rainRate) EnvSpawnSplash(x, y, gameX * 65536, gameY * 65536);
    if (context->mudFrame && roll < static_cast<i32>(kMudChance)) EnvSpawnBubble(x, y, gameX * 65536, gameY * 65536);
  }
  RoomMarkFloorDrawn(context, tile, gameX, gameY);
}

u32 RoomDrawEdgesWanted(const LevelsRecord* level, i32 shiftMode, i32 resolution) {
  return level && level->nDrawEdges && shiftMode == 0 && resolution == 2 ? 1 : 0;
}

// With ux and uy at 100 and minX at 80 in the flat view, the distance 20 is below 30, so the first
// run tries squares (75, 100), (75, 95) and (75, 90). Those drawn pass through RoomMarkFloorDrawn
// and widen the extent that the later tests read.
void RoomDrawEdgeTiles(FloorDrawContext* context, DrlgTile* edge, i32 ux, i32 uy) {
  FloorDrawContext& c = *context;
  // An empty extent would put the runs at the ends of the integers.
  if (!edge || c.minX > c.maxX || c.minY > c.maxY) return;
  const i32 nearLimit = c.perspective ? 33 : 30, farLimit = c.perspective ? 23 : 25;
  auto run = [&](i32 x, i32 y, i32 dx, i32 dy) {
    // Snaps the start to a multiple of 5, the side of a tile in squares: 103 becomes 100.
    const i32 sx = x / 5 * 5, sy = y / 5 * 5;
    for (i32 k = 0; k < 3; ++k) {
      const i32 gx = sx + k * dx, gy = sy + k * dy;
      RoomDrawFloorTile(&c, edge, 1, (gx - gy - 5) * 16 + c.offsetX, (gx + gy + 5) * 8 + 40 + c.offsetY, gx, gy);
    }
  };
  // Each test reads the extent as the runs before it left it.
  if (ux - c.minX < nearLimit) run(c.minX - 5, uy, 0, -5);
  if (c.maxX - ux < farLimit) run(c.maxX + 5, uy, 0, 5);
  if (uy - c.minY < nearLimit) run(ux, c.minY - 5, -5, 0);
  if (c.maxY - uy < farLimit) run(ux, c.maxY + 5, 5, 0);
}

// Fills the shared context before any tile is drawn, then walks the adjacent rooms, then adds the
// edge tiles. Without a controlled unit in a room it returns at once and the context keeps its old
// values.
void RoomDrawFloors(ClientView* view) {
  Unit* control = GetPlayerUnit();
  GameRoom* room = control ? UnitGetRoom(control) : nullptr;
  if (!view || !room) return;
  // The software renderers begin each frame black; the GPU ones keep the
  // frame before, which would show through the floors' holes.
  if (VqGfxIsHardware()) ClearScreen(0);
  FloorDrawContext& c = gFloor;
  c.lightQuality = static_cast<i32>(VqGfxGetLightQuality());
  c.perspective = static_cast<i32>(VqGfxIsPerspectiveOn());
  c.rainFrame = c.mudFrame = 0;
  // The weather's intensity scaled to parts of 1000, so 0.25 becomes 250.
  c.rainRate = static_cast<i32>(EnvGetWeatherIntensity() * 1000.0);
  c.shiftMode = static_cast<i32>(VqGfxGetViewShiftMode());
  c.view = view;
  c.offsetX = kFloorX - view->offsetX;
  c.offsetY = kFloorY - view->offsetY;
  // An inverted extent, so that the first drawn tile sets both ends; if none is drawn, min stays
  // above max and RoomDrawEdgeTiles can tell.
  c.minX = c.minY = INT32_MAX;
  c.maxX = c.maxY = INT32_MIN;
  const u32 frame = ClientGetGameFrame();
  // With the last rain frame at 100, frame 104 is the next. The mark moves even when there is no
  // rain, while the mud mark below moves only on levels with mud.
  if (frame > c.lastRainFrame + kRainEvery) {
    c.lastRainFrame = frame;
    c.rainFrame = c.rainRate != 0 ? 1 : 0;
  }
  const i32 levelId = DungeonGetLevelId(room);
  if (DataTablesGetLevelMud(levelId) && frame > c.lastMudFrame + kMudEvery) {
    c.lastMudFrame = frame;
    c.mudFrame = 1;
  }
  // The rolls use the controlled unit's own seed through its address, not a copy.
  c.seed = &control->tSeed;
  const LevelsRecord* level = DataTablesGetLevelsRecord(levelId);
  c.drawEdges = static_cast<i32>(RoomDrawEdgesWanted(level, c.shiftMode, static_cast<i32>(VqGfxGetResolution())));
  const u32 filterLevel = level && level->nFloorFilter ? 1 : 0;
  GameRoom** rooms = nullptr;
  u32 count = 0;
  DungeonGetAdjacentRooms(room, &rooms, &count);
  for (u32 i = 0; i < count; ++i) {
    GameRoom* r = rooms[i];
    if (!r) continue;
    i32 n = 0;
    DrlgTile* floors = DungeonGetRoomFloorTiles(r, &n);
    // Layer 1 is finished before layer 2 in a room, so the second lies on top of it. The floor
    // filter applies to layer 1 only.
    for (u32 layer = 1; layer <= 2; ++layer)
      for (i32 k = 0; k < n; ++k) {
        DrlgTile& t = floors[k];
        if (RoomTileLayer(&t) != layer) continue;
        RoomDrawFloorTile(&c, &t, layer == 1 ? filterLevel : 0, t.nScreenX + c.offsetX, t.nScreenY + c.offsetY,
                          r->tRoomCoords.nGameX + t.nX * 5, r->tRoomCoords.nGameY + t.nY * 5);
      }
  }
  // Must come after all rooms, because the runs start from the extent the floors left.
  if (c.drawEdges) {
    WorldAct* act = ClientGetCurrentAct();
    if (!act) ERROR_HALT(__LINE__);
    RoomDrawEdgeTiles(&c, ActGetFillerTile(act), UnitGetX(control), UnitGetY(control));
  }
}

// ---- the list passes ----

void RoomDrawCellWalls(DrawListCell* cell, u32 mode, ClientView* view) {
  if (mode > 1) ERROR_HALT(__LINE__);
  const u32 now = PlatGetTickCount(), software = Software() ? 1 : 0;
  for (DrawListNode* node = cell->walls; node; node = node->next) {
    auto* tile = static_cast<DrlgTile*>(node->what);
    // Every wall of the cell is stepped in either mode, including those the mode does not draw.
    RoomTileFadeStep(tile, now, software);
    const bool layered = RoomTileLayer(tile) != 0;
    // Mode 0 takes the walls with layer bits, mode 1 the rest, so the two calls together cover the
    // list without drawing a wall twice.
    if (layered == (mode == 0)) DrawWall(view, node);
  }
}

void RoomDrawLowerWalls(ClientView* view) {
  if (!HasFrame(view)) return;
  const u32 now = PlatGetTickCount();
  ForEachCell(view, [&](DrawListCell& cell) {
    for (DrawListNode* node = cell.lower; node; node = node->next) {
      auto* tile = static_cast<DrlgTile*>(node->what);
      // Under-floor walls get the hide step alone; their alpha is not advanced here.
      RoomTileHideStep(tile, now);
      if (RoomTileLayer(tile) != 0) DrawWall(view, node);
    }
  });
}

void RoomDrawEarlyNodes(ClientView* view) {
  if (!HasFrame(view)) return;
  const u32 shift = VqGfxGetViewShiftMode();
  ForEachCell(view, [&](DrawListCell& cell) {
    for (DrawListNode* node = cell.early; node; node = node->next) {
      if (node->kind == DRAWNODE_TILE) {
        const auto* tile = static_cast<const DrlgTile*>(node->what);
        i32 x = 0, y = 0;
        TileScreen(view, node, &x, &y);
        // Tile nodes in this list are blended onto the floor instead of being lit and drawn as
        // walls.
        DrawTileBlended(tile->ptTile, x, y, kShadowBlend, shift);
      } else if (node->kind == DRAWNODE_UNIT) {
        DrawUnitNode(node);
      } else {
        GfxDrawUnitShadow(static_cast<Unit*>(node->what));
      }
    }
    // The cell's walls without layer bits follow its early nodes directly, before the next cell
    // starts. The layered ones wait for RoomDrawWallsAndUnits.
    if (cell.walls) RoomDrawCellWalls(&cell, 1, view);
  });
}

void RoomDrawWallsAndUnits(ClientView* view) {
  if (!HasFrame(view)) return;
  ForEachCell(view, [&](DrawListCell& cell) {
    // Walls go before units, so a unit paints over the walls of its own cell, while later cells
    // can still cover both.
    if (cell.walls) RoomDrawCellWalls(&cell, 0, view);
    for (DrawListNode* node = cell.units; node; node = node->next) DrawUnitNode(node);
  });
}

void RoomDrawRoofs(ClientView* view) {
  if (!HasFrame(view)) return;
  const u32 now = PlatGetTickCount(), software = Software() ? 1 : 0;
  // Copied so that the roofs' settings do not leak into the floors' context; the fields FillGrid
  // needs are read afresh.
  FloorDrawContext c = gFloor;
  c.lightQuality = static_cast<i32>(VqGfxGetLightQuality());
  c.perspective = static_cast<i32>(VqGfxIsPerspectiveOn());
  c.shiftMode = static_cast<i32>(VqGfxGetViewShiftMode());
  for (u32 layer = 1; layer <= 4; ++layer) {
    const u32 bits = layer * DRLGTILE_LAYER_UNIT;
    ForEachCell(view, [&](DrawListCell& cell) {
      for (DrawListNode* node = cell.roofs; node; node = node->next) {
        auto* tile = static_cast<DrlgTile*>(node->what);
        if ((tile->dwFlags & bits) != bits) continue;
        // Before the flag test, so a roof coming back from alpha 0 is drawn in the same frame.
        RoomTileFadeStep(tile, now, software);
        if ((tile->dwFlags & kHiddenOrOff) || !tile->ptTile) continue;
        const i32 roofHeight = VqCMPTileGetHeightOffset(tile->ptTile);
        const i32 x = tile->nScreenX + kFloorX - view->offsetX;
        // The roof's height lifts it up the screen: a screen y of 300 with a height of 80 starts
        // from 220.
        const i32 y = tile->nScreenY - roofHeight + kFloorY - view->offsetY;
        if (!InClip(view, x, y)) continue;
        // Node points are in eighths of a square, while the grid wants squares.
        const i32 gx = node->x / 8, gy = node->y / 8;
        LightGridEntry grid[LIGHT_GRID_SOFTWARE * LIGHT_GRID_SOFTWARE];
        // A raised roof is lit by the act's light, since the light map describes the ground; a
        // roof at height 0 is lit like a floor.
        FillGrid(grid, tile->ptTile, x, y, gx, gy, roofHeight != 0 ? 1 : 0, roofHeight, c);
        DrawFloorBlock(tile->ptTile, grid, x, y, gx, gy, tile->bAlpha, static_cast<u32>(c.shiftMode), 0);
        tile->dwFlags |= ROOMTILE_DRAWN;
      }
    });
  }
}

void RoomDrawLogPass(RoomDrawPassId pass) {
  if (gLogCount < kLog) gLog[gLogCount++] = pass;
}

// The pointer leads into the static log itself, so a clear followed by new passes overwrites what
// the caller sees.
const RoomDrawPassId* RoomDrawGetPassLog(u32* count) {
  *count = gLogCount;
  return gLog;
}
void RoomDrawClearPassLog() { gLogCount = 0; }
