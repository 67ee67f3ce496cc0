// The arena record every game carries: its creation flags (masked) and an
// arena type, and the place where the server asks whether a flag is set.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct ClientRecord;
struct Unit;

inline constexpr u32 ARENA_CREATE_FLAG_MASK = 0x3179C7;

enum : u32 {
  ARENA_FLAG_2 = 0x2,
  ARENA_FLAG_4 = 0x4,
  ARENA_FLAG_TEMPLATE = 0x100,  // a joining client's class is a template number
  ARENA_FLAG_SCORE_CHANGED = 0x400,
  ARENA_FLAG_PARTY_LOCKED = 0x10000,
};

struct GameArena {
  u32 dwLevelId;
  u32 dwArenaRow;
  u32 dwFlags;
  u8 nType;
};

// From the game's pool; the flags are kept masked.
void ArenaCreate(KGAMEDATA* game, u32 flags, u8 type);
// Frees and clears the game's pointer; nothing when there is none.
void ArenaFree(KGAMEDATA* game);

// A game without an arena record is a broken invariant for each of these.
u32 ArenaGetLevel(KGAMEDATA* game);
u8 ArenaGetType(KGAMEDATA* game);
u32 ArenaGetFlags(KGAMEDATA* game);
BOOL ArenaTestFlag(KGAMEDATA* game, u32 mask);
BOOL ArenaTestFlag2(KGAMEDATA* game);
BOOL ArenaTestFlag4(KGAMEDATA* game);
BOOL ArenaTestFlag100(KGAMEDATA* game);
BOOL ArenaIsPartyLocked(KGAMEDATA* game);

// A player's score: grows or shrinks with kills, weighted by the arena row.
struct ArenaScore {
  i32 nScore;
  u32 dwChanged;  // 1 from a change until the view update has passed
};

// From the game's pool, kept in the player data (a player without its data
// is a broken invariant); freeing clears it.
void ArenaCreateScore(KGAMEDATA* game, Unit* player);
void ArenaFreeScore(KGAMEDATA* game, Unit* player);
// The player's score record, or null.
ArenaScore* ArenaGetScore(Unit* player);

// Scores a kill (nothing in a game without an arena record). A player victim
// without a score is a broken invariant. Sums are kept within s32.
void ArenaScoreKill(KGAMEDATA* game, Unit* killer, Unit* victim);
void ArenaClearScoreChanged(Unit* player);
// Clears the record's score-changed flag.
void ArenaClearChanged(KGAMEDATA* game);
// Message 0x65 (unit id, score's low 16 bits) for the client's own changed
// score and, with its arena flag, the changed scores of the playing others.
void ArenaSendChangedScores(KGAMEDATA* game, ClientRecord* client);
// Every playing player's score to the client, and its own when it is not yet
// playing but has a player.
void ArenaSendAllScores(KGAMEDATA* game, ClientRecord* client);

// Adds to the stat; a sum below 0 sets 0, and so does a player's gold (14) or
// stash gold (15) that would pass its limit.
void UnitAddStatClamped(Unit* unit, i32 stat, i32 amount);
