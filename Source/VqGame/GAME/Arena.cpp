#include "VqGame/GAME/Arena.h"

#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqGame/GAME/Game.h"

void ArenaCreate(KGAMEDATA* game, u32 flags, u8 type) {
  if (!game) ERROR_HALT(__LINE__);
  auto* a = static_cast<GameArena*>(MEM_POOL_ALLOC(game->pMemPool, sizeof(GameArena)));
  std::memset(a, 0, sizeof(*a));
  a->dwFlags = flags & ARENA_CREATE_FLAG_MASK;
  a->nType = type;
  game->pArena = a;
}

void ArenaFree(KGAMEDATA* game) {
  if (!game || !game->pArena) return;
  MEM_POOL_FREE(game->pMemPool, game->pArena);
  game->pArena = nullptr;
}

namespace {
GameArena* Arena(KGAMEDATA* game) {
  if (!game || !game->pArena) ERROR_HALT(__LINE__);
  return game->pArena;
}
}  // namespace

u32 ArenaGetLevel(KGAMEDATA* game) { return Arena(game)->dwLevelId; }
u8 ArenaGetType(KGAMEDATA* game) { return Arena(game)->nType; }
u32 ArenaGetFlags(KGAMEDATA* game) { return Arena(game)->dwFlags; }
BOOL ArenaTestFlag(KGAMEDATA* game, u32 mask) { return (Arena(game)->dwFlags & mask) ? 1 : 0; }
BOOL ArenaTestFlag2(KGAMEDATA* game) { return ArenaTestFlag(game, ARENA_FLAG_2); }
BOOL ArenaTestFlag4(KGAMEDATA* game) { return ArenaTestFlag(game, ARENA_FLAG_4); }
BOOL ArenaTestFlag100(KGAMEDATA* game) { return ArenaTestFlag(game, ARENA_FLAG_TEMPLATE); }
BOOL ArenaIsPartyLocked(KGAMEDATA* game) { return ArenaTestFlag(game, ARENA_FLAG_PARTY_LOCKED); }

// stand-in: the scores come with the server units.
void ArenaSendAllScores(KGAMEDATA*, ClientRecord*) {}
