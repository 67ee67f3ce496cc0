// Drops: walking a treasure class into items on the ground next to the
// dropping unit (no-drop scaled by the players, quality per item, gold find),
// and the single drops: one item, a unit's own item, potions by area, gold
// piles and ears.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct GameRoom;
struct TreasureClass;
struct WorldPoint;
struct ItemCreateParams;

inline constexpr i32 TREASURE_WALK_FRAMES = 64;
inline constexpr i32 TREASURE_DEFAULT_MAX = 6;

// The class upgraded by a monster's level (expansion games above difficulty
// 0), then walked.
void ItemsDropTreasureClassForUnit(KGAMEDATA* game, Unit* dropper, Unit* killer, i32 index, i32 quality,
                                   i32 itemLevel, BOOL ignoreNoDrop, Unit** out, i32* outCount, i32 max);
// The walk; items made go into out (at most max; without out, max 0 or less
// means 6). A walk that nests 64 classes stops with a log line.
void ItemsDropTreasureClass(KGAMEDATA* game, Unit* dropper, Unit* killer, const TreasureClass* treasure,
                            i32 quality, i32 itemLevel, BOOL ignoreNoDrop, Unit** out, i32* outCount, i32 max);
// The no-drop weight of a class for the players it drops for: partyPlayers
// of the killer's party in its level, scalingPlayers of the game, monsterCap
// the dropping monster's stat 100 (0: not a monster).
i64 TreasureNoDropWeight(i32 noDrop, i32 total, i32 partyPlayers, i32 scalingPlayers, i32 monsterCap);
// One item of the class on the ground next to the unit; null when none.
Unit* ItemsDropItem(i32 classId, Unit* dropper, KGAMEDATA* game, i32 quality, i32 fileIndex, u32 createFlags);
// The unit's own item code (else a random class by level) on the ground next
// to it; an unknown code logs once and drops nothing.
Unit* ItemsDropItemByCode(KGAMEDATA* game, Unit* unit, i32 quality, i32* outLevel, ItemCreateParams* outParams);
u32 ItemsGetHealthPotionCode(Unit* unit);
u32 ItemsGetManaPotionCode(Unit* unit);
// Gold piles of at most 2,000,000,000 on the ground next to the unit.
void ItemsDropGold(KGAMEDATA* game, Unit* unit, i32 amount, Unit** out, i32* outCount, i32 max);
void ItemsDropGoldPile(KGAMEDATA* game, Unit* unit, i32 amount);
// Gold up to the unit's limit, the rest dropped.
void ItemsDropGoldOverflow(Unit* unit, i32 amount);
Unit* ItemsDropEar(KGAMEDATA* game, Unit* player);
// The room of a free drop square near the point (the point becomes it).
GameRoom* ItemsFindDropCoord(GameRoom* room, WorldPoint* point, WorldPoint* out, i32 size, BOOL anyRoom);
