// The arena record every game carries: its creation flags (masked) and an
// arena type, and the place where the server asks whether a flag is set.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct ClientRecord;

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

// Stand-in until the scores are built with the server units: sends nothing.
void ArenaSendAllScores(KGAMEDATA* game, ClientRecord* client);
