// A game's levels as the server keeps them: for now the release of every unit
// when a game is freed.
#pragma once

struct KGAMEDATA;

// Frees every unit of a game being freed: monsters, objects, players, items,
// missiles, then whatever the store still holds and the room tiles.
void LevelFreeGameUnits(KGAMEDATA* game);
