// The populate functions that fill a room with random objects (clusters,
// shrines, scattered objects, formations), the creators of the virtual
// classes that preset maps place, the room themes and the spot tests.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct GameRoom;

using ObjPopulateFn = Unit* (*)(KGAMEDATA* game, GameRoom* room, i32 density, i32 objectClass, i32 chance);
using ObjVirtualFn = Unit* (*)(KGAMEDATA* game, GameRoom* room, i32 objectClass, i32 x, i32 y, u32 mode);
struct ObjPopulateRow {
  ObjPopulateFn populate;  // rows 1..9
  ObjVirtualFn create;     // rows 10..18
};
inline constexpr i32 OBJECT_POPULATE_ROWS = 19;
inline constexpr i32 OBJECT_VIRTUAL_FIRST = 574;
inline constexpr i32 OBJECT_VIRTUAL_LAST = 582;
extern const ObjPopulateRow ObjectPopulateTable[OBJECT_POPULATE_ROWS];

// A theme fills a room (rectangle x, y, w, h); 1 when the room counts as
// themed.
using ObjThemeFn = i32 (*)(KGAMEDATA* game, GameRoom* room, const i32 rect[4]);
struct ObjThemeRow {
  i32 enabled;
  ObjThemeFn fn;
};
inline constexpr i32 OBJECT_THEME_ROWS = 7;
extern const ObjThemeRow ObjectThemeTable[OBJECT_THEME_ROWS];

// The objects of a room's density: ((w x h) >> 7) x density >> 8.
i32 ObjDensityCount(i32 w, i32 h, i32 density);
i32 ObjTestSpotTight(const i32 rect[4], i32 x, i32 y, GameRoom* room, i32 sizeX, i32 sizeY);
Unit* ObjSpawnAtRandomSpot(KGAMEDATA* game, i32 objectClass, i32 sizeX, i32 sizeY, GameRoom* room);
// The companion object (class 103) beside an object, 29 times in 100.
void ObjMaybeAddCompanion(KGAMEDATA* game, Unit* object);
