/*
 * Keeps a game's arena record and its players' scores, changes the scores on kills by the amounts
 * in the arena's table row, and sends them to clients. The record and the scores come from the
 * game's memory pool and have to be freed back to it. A change is marked twice, on the score and
 * on the arena, and sending reads both marks without clearing them. So the clearing calls belong
 * after every client has been served. A separate helper adds to a unit's stat.
 */
#include "VqGame/GAME/Arena.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/Overlay.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmd.h"

// A game holds one arena: the pointer is simply replaced, so an existing arena has to go through
// ArenaFree first.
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
// Halts instead of returning null, so the getters and flag tests may be called only while the game
// has an arena. ArenaFree and ArenaScoreKill accept a game without one.
GameArena* Arena(KGAMEDATA* game) {
  if (!game || !game->pArena) ERROR_HALT(__LINE__);
  return game->pArena;
}
}  // namespace

u32 ArenaGetLevel(KGAMEDATA* game) { return Arena(game)->dwLevelId; }
u8 ArenaGetType(KGAMEDATA* game) { return Arena(game)->nType; }
u32 ArenaGetFlags(KGAMEDATA* game) { return Arena(game)->dwFlags; }
// A mask of several bits passes when any one of them is set.
BOOL ArenaTestFlag(KGAMEDATA* game, u32 mask) { return (Arena(game)->dwFlags & mask) ? 1 : 0; }
BOOL ArenaTestFlag2(KGAMEDATA* game) { return ArenaTestFlag(game, ARENA_FLAG_2); }
BOOL ArenaTestFlag4(KGAMEDATA* game) { return ArenaTestFlag(game, ARENA_FLAG_4); }
BOOL ArenaTestFlag100(KGAMEDATA* game) { return ArenaTestFlag(game, ARENA_FLAG_TEMPLATE); }
BOOL ArenaIsPartyLocked(KGAMEDATA* game) { return ArenaTestFlag(game, ARENA_FLAG_PARTY_LOCKED); }

// ---------------------------------------------------------------------------
// Scores

namespace {

i32 ClampS32(i64 v) {
  return static_cast<i32>(std::clamp<i64>(v, std::numeric_limits<i32>::min(), std::numeric_limits<i32>::max()));
}

// One addition: the score changes, the record learns of it and the unit on
// the other side of the kill is marked changed.
void AddToScore(GameArena* arena, ArenaScore* score, i64 amount, Unit* otherSide) {
  score->nScore = ClampS32(score->nScore + amount);
  score->dwChanged = 1;
  arena->dwFlags |= ARENA_FLAG_SCORE_CHANGED;
  UnitMarkChanged(otherSide);
}

// percent x score / 100, in 64 bits, toward zero.
i64 PercentOf(i32 percent, i32 score) { return static_cast<i64>(percent) * score / 100; }

// A player in a kill must already have been through ArenaCreateScore, or the game halts here.
ArenaScore* NeedScore(Unit* player) {
  ArenaScore* s = ArenaGetScore(player);
  if (!s) ERROR_HALT(__LINE__);
  return s;
}

void SendScore(ClientRecord* client, Unit* player) {
  // Only the low 16 bits travel: 70000 is sent as 4464 and -1 as 65535. The score must exist,
  // which the callers check.
  SCmdSendArenaValue(client, UnitGetId(player), static_cast<u16>(ArenaGetScore(player)->nScore & 0xFFFF));
}

}  // namespace

void ArenaCreateScore(KGAMEDATA* game, Unit* player) {
  if (!game || !player || player->eType != UNIT_PLAYER || !player->uTypeData) ERROR_HALT(__LINE__);
  PlayerData* d = UnitGetPlayerData(player);
  // A second call keeps the existing score and its points.
  if (!d->pArenaScore) d->pArenaScore = static_cast<ArenaScore*>(MEM_POOL_ALLOC_ZERO(game->pMemPool, sizeof(ArenaScore)));
}

void ArenaFreeScore(KGAMEDATA* game, Unit* player) {
  if (!game || !player || player->eType != UNIT_PLAYER || !player->uTypeData) ERROR_HALT(__LINE__);
  PlayerData* d = UnitGetPlayerData(player);
  if (d->pArenaScore) MEM_POOL_FREE(game->pMemPool, d->pArenaScore);
  d->pArenaScore = nullptr;
}

ArenaScore* ArenaGetScore(Unit* player) {
  if (!player || player->eType != UNIT_PLAYER || !player->uTypeData) return nullptr;
  return UnitGetPlayerData(player)->pArenaScore;
}

void ArenaScoreKill(KGAMEDATA* game, Unit* killer, Unit* victim) {
  if (!game || !game->pArena || !victim) return;
  GameArena* arena = game->pArena;
  const ArenaRecord* row = DataTablesGetArenaRecord(static_cast<i32>(arena->dwArenaRow));
  const u32 killerType = UnitGetType(killer);
  if (victim->eType == UNIT_MONSTER) {
    if (killerType == UNIT_PLAYER) AddToScore(arena, NeedScore(killer), row->nMonsterDeath, victim);
    return;
  }
  if (victim->eType != UNIT_PLAYER) return;
  ArenaScore* lost = NeedScore(victim);
  if (killer == victim) {
    AddToScore(arena, lost, row->nSuicide, victim);
  } else if (killerType == UNIT_PLAYER) {
    ArenaScore* won = NeedScore(killer);
    // The order of these four steps matters, as each percentage reads the other side's score at
    // that moment. Take scores of 100 and 50, a kill worth 10 plus 10 percent, a death -5 and -10
    // percent. The killer goes to 110, then 115; the victim to 45, then loses 11, a tenth of 115,
    // and ends at 34.
    AddToScore(arena, won, row->nPlayerKill, victim);
    AddToScore(arena, won, PercentOf(row->nPlayerKillPercent, lost->nScore), victim);
    AddToScore(arena, lost, row->nPlayerDeath, killer);
    AddToScore(arena, lost, PercentOf(row->nPlayerDeathPercent, won->nScore), killer);
  } else if (killerType == UNIT_MONSTER) {
    AddToScore(arena, lost, row->nMonsterKill, killer);
  }
}

void ArenaClearScoreChanged(Unit* player) {
  if (ArenaScore* s = ArenaGetScore(player)) s->dwChanged = 0;
}

void ArenaClearChanged(KGAMEDATA* game) { Arena(game)->dwFlags &= ~ARENA_FLAG_SCORE_CHANGED; }

// The arena's mark spares the walk over the clients when no score has changed. A client gets its
// own changed score first, and those of other playing clients only if its arena flag is set.
void ArenaSendChangedScores(KGAMEDATA* game, ClientRecord* client) {
  if (!client || !(Arena(game)->dwFlags & ARENA_FLAG_SCORE_CHANGED)) return;
  Unit* own = ClientGetPlayerUnit(client, 0);
  if (ArenaScore* s = ArenaGetScore(own); s && s->dwChanged) SendScore(client, own);
  if (!ClientGetArenaFlag(client)) return;
  for (ClientRecord* c = ClientGetFirstInGame(game); c; c = ClientGetNextInGame(c)) {
    if (c == client || ClientGetState(c) != CLIENT_STATE_PLAYING) continue;
    Unit* p = ClientGetPlayerUnit(c, 0);
    if (ArenaScore* s = ArenaGetScore(p); s && s->dwChanged) SendScore(client, p);
  }
}

void ArenaSendAllScores(KGAMEDATA* game, ClientRecord* client) {
  if (!game || !client) return;
  for (ClientRecord* c = ClientGetFirstInGame(game); c; c = ClientGetNextInGame(c)) {
    if (ClientGetState(c) != CLIENT_STATE_PLAYING) continue;
    Unit* p = ClientGetPlayerUnit(c, 0);
    if (ArenaGetScore(p)) SendScore(client, p);
  }
  // A playing client was already covered by the loop; one in another state was skipped there and
  // gets its own score here.
  if (ClientGetState(client) == CLIENT_STATE_PLAYING) return;
  Unit* own = ClientGetPlayerUnit(client, 0);
  if (ArenaGetScore(own)) SendScore(client, own);
}

void UnitAddStatClamped(Unit* unit, i32 stat, i32 amount) {
  if (!unit) return;
  // Added in 64 bits so that the sum cannot wrap: for a stat without a gold limit, 2147483647 + 1
  // is held at 2147483647.
  const i64 sum = static_cast<i64>(StatsGetUnitStat(unit, stat, 0)) + amount;
  bool overLimit = false;
  if (unit->eType == UNIT_PLAYER) {
    if (stat == STATS_GOLD) overLimit = sum > UnitGetGoldLimit(unit);
    if (stat == STATS_GOLDBANK) overLimit = sum > UnitGetStashGoldLimit(unit);
  }
  if (sum < 0 || overLimit) StatsSetUnitStat(unit, stat, 0, 0);
  else StatsSetUnitStat(unit, stat, ClampS32(sum), 0);
}
