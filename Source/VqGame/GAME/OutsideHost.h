// What an outside host may ask of the running games: texts to every game or
// to one, counts and lists of games and units, and descriptions of units.
// Nothing in the program calls these; a host (or its probe) does.
#pragma once

#include "Platform/PlatTypes.h"

// Kind 1: text is a prepared event record, broadcast as one; any other kind:
// text (cut to 255 characters) goes to every client as an administration
// text in the colour value. The asynchronous form copies the text and sends
// it from a thread of its own.
void SrvBroadcastText(u32 kind, u32 value, const char* text);
void SrvBroadcastTextAsync(u32 kind, u32 value, const char* text);
// The text (cut to 255) to one game's clients; "<ABEND> " and a character
// sets the game's test switch to that character's low four bits, so its next
// frame ends the program through the crash report (switches 1-4). 0 when the
// handle names no game.
BOOL SrvTextToGame(u32 handle, const char* text);

u32 SrvCountExpansionGames();
// counts[i]: games of i five-minute steps of age, the last open-ended.
void SrvGamesByAge(u16* counts, u32 n);
// Up to max game ids: the number written.
u32 SrvListGameIds(u16* ids, u32 max);
// A handle that names no game is a broken invariant here: hosts pass handles
// they were given.
u32 SrvGetClientCount(u32 handle);
// Players, monsters, objects, missiles and items of the game together.
u32 SrvCountUnitsOfGame(u32 handle);
// out: games, monsters, 0, players over every game.
void SrvCountAllUnits(u32 out[4]);

// One unit for the host: its type, id, class and name.
struct SrvUnitDescription {
  u32 dwType;
  u32 dwUnitId;
  u32 dwClassId;
  char szName[64];
};
// The game's players (at most max): the number written; 0 for no game.
u32 SrvDescribePlayers(u32 handle, SrvUnitDescription* out, u32 max);
// The units named by types[i] and ids[i] described in place (count of them);
// a unit that is gone is named "" with class 0xFFFFFFFF.
void SrvDescribeUnits(u32 handle, u32 count, const u32* types, const u32* ids, SrvUnitDescription* out);
// One entry per class of the type: live units, dead ones and the name. The
// entries written, at most max.
struct SrvUnitTally {
  u32 dwClassId;
  u32 nAlive;
  u32 nDead;
  char szName[64];
};
u32 SrvTallyUnits(u32 handle, SrvUnitTally* list, u32 max, u32 type);
// The name a unit is shown to a host by.
void SrvUnitHostName(u32 type, u32 classId, char* out, u32 size);
