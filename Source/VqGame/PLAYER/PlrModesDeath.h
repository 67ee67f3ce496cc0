// A player's death and corpses: the death mode (penalties, the ear of a
// player killed by another, the announcement), the dead mode that follows
// the death animation and leaves a corpse holding the equipped items and
// three quarters of the experience lost, the fallback that drops everything
// when the player already keeps 16 corpses, and taking a corpse back.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct GameRoom;

// A player keeps at most this many corpses; a death beyond drops its items.
inline constexpr i32 PLRMODES_MAX_CORPSES = 16;

// The start of mode 0 toward the killer (the player itself: no killer).
void PlrModesStartDeath(KGAMEDATA* game, Unit* player, u32 mode, Unit* killer);
// The start of mode 17; also the end of mode 0.
void PlrModesStartDead(KGAMEDATA* game, Unit* player, u32 mode, i32 x, i32 y);
// The corpse at (x, y) of the room, or null when the items went to the
// ground instead. A room that does not hold the point is a broken invariant.
Unit* PlrModesCreateCorpse(KGAMEDATA* game, Unit* player, i32 x, i32 y, GameRoom* room);
// Every equipped item, the cursor item and the gold on the ground near the
// player.
void PlrModesDropAllItems(KGAMEDATA* game, Unit* player);
// Forgets the corpses that no longer exist; the count left.
i32 PlrModesCountCorpses(KGAMEDATA* game, Unit* player);
// A player reaching a corpse takes it: its items (and, for its owner, the
// experience it holds) when allowed. Null units or a corpse that is not a
// player unit are broken invariants.
void PlrModesTakeCorpse(KGAMEDATA* game, Unit* player, Unit* corpse);
// 1 when the player owns the corpse or its owner (in the game) gave the
// player loot permission.
i32 PlrModesMayLootCorpse(KGAMEDATA* game, Unit* player, Unit* corpse);
