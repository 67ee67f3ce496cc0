// Object modes and operation: the operate and timed-event tables. The entry
// points are declared with the rest of the objects (Objects.h).
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct SeedRecord;

inline constexpr i32 OBJECT_OPERATE_ROWS = 101;
inline constexpr i32 OBJECT_EVENT_TYPES = 12;

// The one argument of every operate function.
struct ObjOperateParams {
  KGAMEDATA* pGame;
  Unit* pObject;
  Unit* pPlayer;  // the operating unit, or null
  SeedRecord* pSeed;
  i32 nClass;
};
using ObjOperateFn = i32 (*)(ObjOperateParams* params);
using ObjEventFn = void (*)(KGAMEDATA* game, Unit* object);

extern const ObjOperateFn ObjectOperateTable[OBJECT_OPERATE_ROWS];
extern const ObjEventFn ObjectEventHandlerTable[OBJECT_EVENT_TYPES];

