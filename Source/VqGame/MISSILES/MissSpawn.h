// The shared patterns in which missile functions make further missiles:
// rings, a scatter, a filled disc, a trail, random spots near a cloud, a
// portal and following the owner. Every missile a missile function makes
// goes through MissSrvCreateMissile, which bounds them per game frame.
#pragma once

#include "Platform/PlatTypes.h"
#include "VqGame/MISSILES/Missiles.h"

struct KGAMEDATA;
struct Unit;

struct MissSrvOffset {
  i8 nX;
  i8 nY;
};
inline constexpr i32 MISS_NOVA_ENTRIES = 16;
inline constexpr i32 MISS_RING8_ENTRIES = 8;
inline constexpr i32 MISS_CIRCLE_ENTRIES = 64;
inline constexpr i32 MISS_SCATTER_ENTRIES = 18;
extern const MissSrvOffset MissSrvNovaOffsets[MISS_NOVA_ENTRIES];
extern const MissSrvOffset MissSrvRing8Offsets[MISS_RING8_ENTRIES];
extern const MissSrvOffset MissSrvWideRingOffsets[MISS_RING8_ENTRIES];
extern const MissSrvOffset MissSrvScatterOffsets[MISS_SCATTER_ENTRIES];
// Entry d of the 64-direction circle of radius 30.
MissSrvOffset MissSrvCircleOffset(i32 d);

// A row naming itself (or a ring of rows) as its sub-missile must not grow
// without end: past this many in one game frame a creation is refused.
inline constexpr i32 MISS_CREATE_LIMIT_PER_FRAME = 2048;
// MissilesCreateMissile under the per-frame bound; null when refused.
Unit* MissSrvCreateMissile(KGAMEDATA* game, MissileCreateParams* params);
// Who is told of each missile a missile function makes (tools, tests; this
// thread only; null stops).
struct MissSpawnWatcher {
  void (*pfnSpawn)(void* context, Unit* source, Unit* made);
  void* pContext;
};
void MissSrvSetSpawnWatcher(MissSpawnWatcher* watcher);
// The missile function whose missiles are being made: the source is
// reported with each one. The one it replaces.
Unit* MissSrvSetSpawnSource(Unit* source);

// Table radii and counts are cut to these before use.
inline constexpr i32 MISS_RADIUS_MAX = 32;
inline constexpr i32 MISS_COUNT_MAX = 64;
i32 MissSrvClampRadius(i32 radius);
i32 MissSrvClampCount(i32 count);
// A sub-missile column: -1 for none (negative) or a row past the table.
i32 MissSrvRowOf(u16 column);

// A record for a missile of the row made by the source missile: its
// owner, origin, square (also the aim), skill and level.
MissileCreateParams MissSrvParamsFrom(KGAMEDATA* game, Unit* source, i32 row, u32 flags);
// A missile of the row made standing at the source's own square.
Unit* MissSrvCreateAtPoint(KGAMEDATA* game, Unit* source, i32 row);

i32 MissSrvSpawnNova(KGAMEDATA* game, Unit* owner, Unit* centre, i32 row, i32 skill, i32 level, i32 step2, i32 step1,
                     i32 loops);
i32 MissSrvSpawnRing8(KGAMEDATA* game, Unit* owner, Unit* centre, i32 row, i32 skill, i32 level, i32 step);
Unit* MissSrvSpawnScatter(Unit* missile, KGAMEDATA* game, i32 row, i32 range, i32 step);
void MissSrvSpawnDisc(KGAMEDATA* game, Unit* missile, i32 radius, i32 row, i32 range);
void MissSrvSpawnTrail(KGAMEDATA* game, Unit* missile, i32 row, i32 range, i32 loops);
Unit* MissSrvSpawnRandomNear(KGAMEDATA* game, Unit* missile, i32 period, i32 radius, i32 row, u16 mask);
void MissSrvOpenPortal(KGAMEDATA* game, Unit* missile, i32 destinationLevel);
void MissSrvFollowOwner(KGAMEDATA* game, Unit* missile);
