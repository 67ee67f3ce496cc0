// What the client of a single-player game may look at in its own process:
// the server's game 1, locked for each lookup. Client and server step on the
// same thread there, so a unit found here stays valid after the unlock.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct GameRoom;
struct Unit;
struct WorldAct;

// Game 1, locked, or null (no lock taken). A game being registered on another
// thread has finished first.
KGAMEDATA* SrvLockInProcessGame();
// Leaves the game's lock; a null game or one without its lock is fatal.
void SrvUnlockInProcessGame(KGAMEDATA* game);

// The server's unit of game 1, or null.
Unit* InProcGetServerUnit(u32 type, u32 id);
// Game 1's act record (0..4); no game 1 or another act is fatal.
WorldAct* InProcGetAct(u32 act);
// Monsters in game 1's store; 0 without game 1.
u32 InProcCountMonsters();
// The room of game 1's act (0..4, another is fatal) at a square, or null.
GameRoom* InProcFindRoom(u32 act, i32 x, i32 y);
// Game 1's first seed, or 0 without game 1.
u32 SrvGetInProcessSeed();

// Called by the damage code; they do nothing.
void SrvDamageHookA();
void SrvDamageHookB();
void SrvDamageHookC();
void SrvDamageHookD();
