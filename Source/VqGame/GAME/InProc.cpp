/*
 * Answers questions about the running game with id 1. Each reader locks that game, takes one
 * pointer or number from it and unlocks before returning, so callers use the result without the
 * lock.
 */
#include "VqGame/GAME/InProc.h"

#include "Corbel/Src/ErrorManager.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/PLAYER/Player.h"
#include "VqGame/UNIT/SUnit.h"

namespace {
constexpr u16 kInProcessGameId = 1;
}

// Null means no lock is held. Callers must test for it before unlocking, since SrvUnlockGame halts
// on a null game.
KGAMEDATA* SrvLockInProcessGame() {
  // The id lock is taken inside: a creation still registering has finished.
  const u32 handle = SrvGetGameHandle(kInProcessGameId);
  return handle ? SrvLockGame(handle) : nullptr;
}

void SrvUnlockInProcessGame(KGAMEDATA* game) { SrvUnlockGame(game); }

Unit* InProcGetServerUnit(u32 type, u32 id) {
  KGAMEDATA* game = SrvLockInProcessGame();
  if (!game) return nullptr;
  Unit* unit = SUnitFindUnit(game, type, id);
  SrvUnlockInProcessGame(game);
  return unit;
}

WorldAct* InProcGetAct(u32 act) {
  // Checked before locking: act 5 would already index past apActs.
  if (act >= GAME_ACTS) ERROR_HALT(__LINE__);
  KGAMEDATA* game = SrvLockInProcessGame();
  if (!game) ERROR_HALT(__LINE__);
  WorldAct* record = game->apActs[act];
  SrvUnlockInProcessGame(game);
  return record;
}

u32 InProcCountMonsters() {
  KGAMEDATA* game = SrvLockInProcessGame();
  if (!game) return 0;
  u32 n = 0;
  // The lock is held for the whole walk, keeping the chains steady; chains of 2 and 1 units give
  // 3.
  for (u32 b = 0; b < GAME_UNIT_BUCKETS; ++b)
    for (Unit* u = game->aUnitTables[UNIT_MONSTER][b]; u; u = SUnitGetNextInHash(u)) ++n;
  SrvUnlockInProcessGame(game);
  return n;
}

GameRoom* InProcFindRoom(u32 act, i32 x, i32 y) {
  if (act >= GAME_ACTS) ERROR_HALT(__LINE__);
  KGAMEDATA* game = SrvLockInProcessGame();
  // Unlike InProcGetAct, a missing game is an ordinary null here.
  if (!game) return nullptr;
  GameRoom* room = DungeonFindRoomInAct(game->apActs[act], x, y);
  SrvUnlockInProcessGame(game);
  return room;
}

u32 SrvGetInProcessSeed() {
  KGAMEDATA* game = SrvLockInProcessGame();
  if (!game) return 0;
  // Copied while locked, as the record may be freed after the unlock.
  const u32 seed = game->dwInitSeed;
  SrvUnlockInProcessGame(game);
  return seed;
}

void SrvDamageHookA() {}
void SrvDamageHookB() {}
void SrvDamageHookC() {}
void SrvDamageHookD() {}

void SrvSetPlayersOverride(i32 count) { PlayerSetPlayerCount(count); }
