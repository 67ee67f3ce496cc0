// What the client program asks of the in-process server: the game table's
// storage, start-up and stop, the three steps that serve the games, the
// settings of new games, and a look at game 1's units for the in-process
// sync. The client includes no other header of the server.
#pragma once

#include "Platform/PlatTypes.h"

template <typename T>
class TKExportTableSync;
struct KGAMEDATA;
struct Unit;
struct WorldAct;
struct GameRoom;

using GameTable = TKExportTableSync<KGAMEDATA>;

// ---- the game table ----
// Storage for the table that the client module owns; freed after the server stopped.
GameTable* SrvNewGameTable();
void SrvDeleteGameTable(GameTable* table);
// Installs the table (both arguments non-null, else fatal); only the table is kept.
void SrvSetGameTable(GameTable* table, void* lockObject);

// ---- start-up and stop ----
// Start-up and stop of the game and client tables. 1.
BOOL SrvInit();
BOOL SrvStop();
// Ends every game: each client told, saved and removed, then the game closed.
void SrvShutdownAllGames();

// ---- serving the games: the pump, the frame pass and the flush, in this order ----
void SrvPumpNetMessages();
// 0 when no frame was due or no game ran, else the performance-counter time
// of the pass (at least 1).
u64 SrvUpdateAllGames(BOOL limitCatchUp);
// Either argument skips the 40 ms rule. 0 when nothing was locked, else the
// time of the pass (at least 1).
u64 SrvFlushAndCloseGames(BOOL force, BOOL force2);
// 1 when SrvUpdateAllGames called now would run a step of the games.
BOOL SrvIsStepDue();
// Players in the game of that id; 0 when no such game runs.
u32 SrvCountPlayers(u16 gameId);

// ---- settings of new games ----
// -1: no fixed seed.
void SrvSetFixedSeed(i32 seed);
i32 SrvGetFixedSeed();
void SrvSetStartAct(u8 act);
u8 SrvGetStartAct();
// While set, room population, wanderers and preset monsters spawn nothing.
void SrvSetNoMonsters(BOOL on);
BOOL SrvGetNoMonsters();
// The save switch: on at start, off with the start option "nosave"; while off
// no save file is written.
void PlrSaveSetSaveSwitch(BOOL on);
BOOL PlrSaveGetSaveSwitch();

// ---- characters kept on this machine ----
// The last character file that could not be written, as the player reads it
// ("Hero could not be saved: ... is a folder."), taken once: false when
// every write since the last take worked.
bool PlrSaveTakeFailure(char* text, u32 size);
// Writes a new expansion character's file for the name unless the save folder
// has one already: true when the character's file is there afterwards.
bool PlrSaveMakeLocalCharacter(const char* name, u8 nClass);

// ---- game 1 of a single-player game, locked for each look ----
// Client and server step on the same thread there, so a unit found here
// stays valid after the unlock.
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
