// The extra shots of the volley family: where each lands around the aim
// point. Server and client both take them from here, so the shots fall on the
// same squares on both sides without a message.
#pragma once

#include "Platform/PlatTypes.h"

// The volley's fixed seed word; the shooter's id is the seed's other word.
inline constexpr u32 MONSTER_VOLLEY_SEED = 0x5EED0F63u;
// The most extra shots one attack makes, whatever the table asks.
inline constexpr i32 MONSTER_VOLLEY_MAX_SHOTS = 32;

struct MonsterVolleyShot {
  i32 dx, dy;
};

// Fills at most MONSTER_VOLLEY_MAX_SHOTS offsets from the aim point for a
// shooter; answers how many were written (0 for a count below 1).
i32 MonsterVolleyOffsets(u32 shooterId, i32 count, MonsterVolleyShot* out);
