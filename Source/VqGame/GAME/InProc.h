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

// Called by the damage code; they do nothing.
void SrvDamageHookA();
void SrvDamageHookB();
void SrvDamageHookC();
void SrvDamageHookD();
