#include "VqCommon/PATH/Path.h"

#include "Corbel/Src/ErrorManager.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"

i32 PathGetX(const UnitPath* path) {
  if (!path) ERROR_HALT(__LINE__);
  return static_cast<i32>(path->tGameCoord.dwX >> 16);
}

i32 PathGetY(const UnitPath* path) {
  if (!path) ERROR_HALT(__LINE__);
  return static_cast<i32>(path->tGameCoord.dwY >> 16);
}

u32 PathGetFixedX(const UnitPath* path) {
  if (!path) ERROR_HALT(__LINE__);
  return path->tGameCoord.dwX;
}

u32 PathGetFixedY(const UnitPath* path) {
  if (!path) ERROR_HALT(__LINE__);
  return path->tGameCoord.dwY;
}

void PathSetFixedX(UnitPath* path, u32 x) {
  if (path) path->tGameCoord.dwX = x;
}
void PathSetFixedY(UnitPath* path, u32 y) {
  if (path) path->tGameCoord.dwY = y;
}

i32 PathGetPixelX(const UnitPath* path) { return path ? path->nPixelX : 0; }
i32 PathGetPixelY(const UnitPath* path) { return path ? path->nPixelY : 0; }
void PathSetPixelX(UnitPath* path, i32 x) {
  if (path) path->nPixelX = x;
}
void PathSetPixelY(UnitPath* path, i32 y) {
  if (path) path->nPixelY = y;
}

void PathClearPosition(UnitPath* path) {
  if (!path) return;
  path->tGameCoord = {};
  path->nPixelX = 0;
  path->nPixelY = 0;
  path->nPointCount = 0;
  if (!path->hRoom) return;
  path->hPrevRoom = path->hRoom;
  // The room leaves the path only when the unit was really in its list
  // (UnitRemoveFromRoom decides), so the player count stays balanced.
  if (path->hUnit) UnitRemoveFromRoom(path->hUnit);
  path->dwFlags |= PATH_FLAG_ROOM_CHANGED;
}

GameRoom* PathGetRoom(const UnitPath* path) { return path ? path->hRoom : nullptr; }
void PathSetRoom(UnitPath* path, GameRoom* room) {
  if (path) path->hRoom = room;
}
GameRoom* PathGetPrevRoom(const UnitPath* path) { return path ? path->hPrevRoom : nullptr; }
void PathClearPrevRoom(UnitPath* path) {
  if (path) path->hPrevRoom = nullptr;
}

i32 PathGetRoomChangedFlag(const UnitPath* path) { return path && (path->dwFlags & PATH_FLAG_ROOM_CHANGED) ? 1 : 0; }

void PathSetRoomChangedFlag(UnitPath* path, i32 on) {
  if (!path) return;
  if (on)
    path->dwFlags |= PATH_FLAG_ROOM_CHANGED;
  else
    path->dwFlags &= ~PATH_FLAG_ROOM_CHANGED;
}

i32 PathGetTargetX(const UnitPath* path) { return path ? path->tTargetCoord.wX : 0; }
i32 PathGetTargetY(const UnitPath* path) { return path ? path->tTargetCoord.wY : 0; }

void PathSetTargetCoords(UnitPath* path, i32 x, i32 y) {
  if (!path) return;
  path->tTargetCoord.wX = static_cast<u16>(x);
  path->tTargetCoord.wY = static_cast<u16>(y);
  path->hTarget = nullptr;
}

void PathSetTargetUnit(UnitPath* path, Unit* target) {
  if (!path) return;
  path->hTarget = target;
  path->dwTargetType = UnitGetType(target);
  path->dwTargetId = UnitGetId(target);
}

Unit* PathGetTargetUnit(const UnitPath* path) { return path ? path->hTarget : nullptr; }

i32 PathGetFootprintFlag(const UnitPath* path) { return path ? path->nFootprintBit : 0xFFFF; }
