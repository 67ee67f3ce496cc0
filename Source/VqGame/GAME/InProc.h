// The in-process game 1 of a single-player game: its lock for the looks of
// the host's calls (Host.h), and the damage code's hooks.
#pragma once

#include "Platform/PlatTypes.h"
#include "VqGame/GAME/Host.h"

struct KGAMEDATA;

// Game 1, locked, or null (no lock taken). A game being registered on another
// thread has finished first.
KGAMEDATA* SrvLockInProcessGame();
// Leaves the game's lock; a null game or one without its lock is fatal.
void SrvUnlockInProcessGame(KGAMEDATA* game);

// The local server's player-count setting (0 to 8; larger values are ignored),
// as the chat line's players command sets it.
void SrvSetPlayersOverride(i32 count);

// Called by the damage code; they do nothing.
void SrvDamageHookA();
void SrvDamageHookB();
void SrvDamageHookC();
void SrvDamageHookD();
