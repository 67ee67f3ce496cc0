// Small monsters that fight in a plain cycle and now and then, near a
// target, gather four or five of their family round it and dance: fixed
// places about the target, casts at fixed points on a common beat, and in
// the four-dancer form a lasting bonus for the targeted player after each
// figure.
#pragma once

#include "Platform/PlatTypes.h"
#include "VqGame/Ai/AiGeneral.h"

struct KGAMEDATA;
struct Unit;

void AiThinkGroupDance(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);

// 1 for a living monster of the dancing family.
BOOL AiIsDanceKin(Unit* unit);
// A dancer's place and cast point (offsets from the target) in a figure
// (state 5 the five-dancer one, 6-12 the four-dancer ones); 0 for a dancer
// number or state outside the tables.
BOOL AiDanceSpot(i32 state, i32 dancer, i32* px, i32* py, i32* cx, i32* cy);
