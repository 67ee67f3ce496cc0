// The seeded choices of room population: a monster class for a room, a pack
// kind, the default pack template, and the appearance variants of a class in
// its level's region. Every draw is a roll of the seed passed in.
#pragma once

#include "Platform/PlatTypes.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqGame/MONSTER/MonsterRegion.h"
#include "VqGame/MONSTER/MonsterSpawn.h"

struct KGAMEDATA;
struct MonStatsRecord;

// With unique on the first difficulty: one of the level's unique-monster
// columns (class 0 without any); else a class by weight among the region's
// entries (class 0 without any), which a placespawn class with a spawn class
// turns into when a roll below 100 exceeds chance. *outRow is the class's
// monstats row, null for class 0 from an empty list or a class outside the
// table.
i32 MonsterRollClass(KGAMEDATA* game, MonsterRegion* region, SeedRecord* seed, const MonStatsRecord** outRow,
                     u8 chance, BOOL unique);
// 0 unique, 1 champion, 2 normal.
i32 MonsterRollPackKind(MonsterRegion* region, SeedRecord* seed);
// The same compiled-in pack every time, after one step of the seed.
const MonsterSpawnTemplate* MonsterDefaultPackTemplate(SeedRecord* seed);
// Adds up to count distinct appearance variants to the entry, as many as the
// class's components allow.
void MonsterRegionMakeVariants(SeedRecord* seed, MonsterRegionEntry* entry, i32 count);
