/*
 * Answers a host's questions about the running games and sends texts to them. Functions that take
 * a handle lock that one game, read it and unlock it before returning, while the others walk the
 * games by id and lock one at a time. Totals over several games are therefore not a picture of one
 * moment. Results leave as counts, ids or copied descriptions in the caller's arrays, so no game
 * or unit pointer outlives its lock. Unit names come from one helper that falls back to the class
 * number when a table row or string is not available.
 */
#include "VqGame/GAME/OutsideHost.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/StringTable.h"
#include "Platform/PlatError.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/PLAYER/PlrMsg.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

constexpr u32 kTextMax = 255;
constexpr u32 kUnitTypes = 5;
constexpr char kAbend[] = "<ABEND> ";
constexpr u32 kAgeStepFrames = 7500;  // five minutes at 25 frames a second

// Every running game, locked in turn.
template <typename F>
void ForEachGame(F f) {
  // Ids begin at 1. The callback runs under the game's lock, and returning early from it skips the
  // rest of that game's work, not the walk.
  for (u32 id = 1; id <= GAME_MAX_ID; ++id) {
    const u32 handle = SrvGetGameHandle(static_cast<u16>(id));
    if (!handle) continue;
    KGAMEDATA* game = SrvLockGame(handle);
    if (!game) continue;  // closed since the handle was read
    f(game);
    SrvUnlockGame(game);
  }
}

std::string Cut(const char* text) {
  std::string s = text ? text : "";
  // Counts bytes, not characters. A null text has become an empty string by now.
  if (s.size() > kTextMax) s.resize(kTextMax);
  return s;
}

// The game's units of one type, one by one.
template <typename F>
void ForEachUnit(KGAMEDATA* game, u32 type, F f) {
  Unit** table = SUnitGetTable(game, type);
  // The next unit is read after f returns, so f must not free the unit or take it out of the
  // table.
  for (u32 b = 0; b < GAME_UNIT_BUCKETS; ++b)
    for (Unit* u = table[b]; u; u = SUnitGetNextInHash(u)) f(u);
}

// Keeps codes below 0x100 as one byte and turns others into a question mark, so 0x41 stays A and
// 0x20AC becomes '?'. It stops one short of size to leave room for the ending zero; size must be
// at least 1, which SrvUnitHostName checks.
void Narrow(const char16_t* text, char* out, u32 size) {
  u32 i = 0;
  for (; text && text[i] && i + 1 < size; ++i) out[i] = text[i] < 0x100 ? static_cast<char>(text[i]) : '?';
  out[i] = 0;
}

}  // namespace

// Writes a name that is cut to size and zero-ended. A monster or item needs its table row, loaded
// strings and a string; failing one of these, class 9 is named "Monster 9" or "Item 9". Types
// without a case of their own are named as missiles.
void SrvUnitHostName(u32 type, u32 classId, char* out, u32 size) {
  if (!out || !size) return;
  static const char* const kClasses[] = {"Amazon", "Sorceress", "Necromancer", "Paladin",
                                         "Barbarian", "Druid", "Assassin"};
  const i32 row = static_cast<i32>(classId);
  out[0] = 0;
  switch (type) {
    case UNIT_PLAYER:
      std::snprintf(out, size, "%s", classId < 7 ? kClasses[classId] : "Invalid Class");
      return;
    case UNIT_MONSTER:
      if (const MonStatsRecord* r = DataTablesGetMonStatsRecord(row); r && StringTableIsLoaded() && StringTableGetString(r->wNameStr))
        return Narrow(StringTableGetString(r->wNameStr), out, size);
      std::snprintf(out, size, "Monster %d", row);
      return;
    case UNIT_OBJECT:
      if (const ObjectsRecord* r = DataTablesGetObjectsRecord(row); r && r->szName[0]) {
        std::snprintf(out, size, "%s", r->szName);
        return;
      }
      std::snprintf(out, size, "Object %d", row);
      return;
    case UNIT_ITEM:
      if (const ItemsRecord* r = DataTablesGetItemsRecord(row); r && StringTableIsLoaded() && StringTableGetString(r->wNamestr))
        return Narrow(StringTableGetString(r->wNamestr), out, size);
      std::snprintf(out, size, "Item %d", row);
      return;
    default:
      std::snprintf(out, size, "Missile %d", row);
      return;
  }
}

void SrvBroadcastText(u32 kind, u32 value, const char* text) {
  if (!text) return;
  // An event record is not a string, so kind 1 passes the caller's bytes on untouched and ignores
  // value.
  const std::string cut = kind == 1 ? std::string() : Cut(text);
  ForEachGame([&](KGAMEDATA* game) {
    if (kind == 1) PlrMsgBroadcastEvent(game, reinterpret_cast<const u8*>(text));
    else PlrMsgBroadcastSystemText(game, static_cast<u8>(value), cut.c_str());
  });
}

void SrvBroadcastTextAsync(u32 kind, u32 value, const char* text) {
  if (!text) return;
  // The thread owns its copy (an event record is fixed size).
  auto copy = std::make_shared<std::string>(kind == 1 ? std::string(text, PLRMSG_EVENT_SIZE) : Cut(text));
  // The thread is detached and nobody waits for it, so the caller's buffer may go as soon as this
  // returns. For kind 1 the caller must supply a full PLRMSG_EVENT_SIZE bytes, as that many are
  // copied whatever they hold.
  std::thread([kind, value, copy] { SrvBroadcastText(kind, value, copy->c_str()); }).detach();
}

BOOL SrvTextToGame(u32 handle, const char* text) {
  KGAMEDATA* game = handle ? SrvLockGame(handle) : nullptr;
  if (!game) return 0;
  const std::string cut = Cut(text);
  PlrMsgBroadcastSystemText(game, 0, cut.c_str());
  const std::size_t n = sizeof(kAbend) - 1;
  // The character's code gives the switch: '3' is 0x33 and sets 3. The mark with nothing after it
  // changes nothing, hence the strict size test. The text itself has already gone to the clients.
  if (cut.size() > n && cut.compare(0, n, kAbend) == 0) game->dwTestSwitch = static_cast<u8>(cut[n]) & 0x0F;
  SrvUnlockGame(game);
  return 1;
}

u32 SrvCountExpansionGames() {
  u32 n = 0;
  ForEachGame([&](KGAMEDATA* game) { n += game->bExpansion ? 1 : 0; });
  return n;
}

void SrvGamesByAge(u16* counts, u32 n) {
  if (!counts || !n) return;
  for (u32 i = 0; i < n; ++i) counts[i] = 0;
  ForEachGame([&](KGAMEDATA* game) {
    const u32 step = static_cast<u32>(game->nFrame < 0 ? 0 : game->nFrame) / kAgeStepFrames;
    // With n of 2, a game at frame 20000 is in step 2 and is counted in the last slot, 1. A
    // negative frame number counts as 0.
    ++counts[step < n ? step : n - 1];
  });
}

u32 SrvListGameIds(u16* ids, u32 max) {
  u32 n = 0;
  ForEachGame([&](KGAMEDATA* game) {
    if (ids && n < max) ids[n++] = game->wGameId;
  });
  return n;
}

u32 SrvGetClientCount(u32 handle) {
  KGAMEDATA* game = SrvLockGame(handle);
  if (!game) ERROR_HALT(__LINE__);
  const u32 n = game->nClients;
  SrvUnlockGame(game);
  return n;
}

u32 SrvCountUnitsOfGame(u32 handle) {
  KGAMEDATA* game = SrvLockGame(handle);
  if (!game) return 0;
  u32 n = 0;
  for (u32 t = 0; t < kUnitTypes; ++t) ForEachUnit(game, t, [&](Unit*) { ++n; });
  SrvUnlockGame(game);
  return n;
}

void SrvCountAllUnits(u32 out[4]) {
  if (!out) return;
  // The third value has no count behind it and stays 0.
  out[0] = out[1] = out[2] = out[3] = 0;
  ForEachGame([&](KGAMEDATA* game) {
    ++out[0];
    ForEachUnit(game, UNIT_MONSTER, [&](Unit*) { ++out[1]; });
    ForEachUnit(game, UNIT_PLAYER, [&](Unit*) { ++out[3]; });
  });
}

u32 SrvDescribePlayers(u32 handle, SrvUnitDescription* out, u32 max) {
  KGAMEDATA* game = handle ? SrvLockGame(handle) : nullptr;
  if (!game) return 0;
  u32 n = 0;
  ForEachUnit(game, UNIT_PLAYER, [&](Unit* u) {
    // Leaves the callback alone: the walk goes on over the remaining players without writing.
    if (!out || n >= max) return;
    SrvUnitDescription& d = out[n++];
    d.dwType = UNIT_PLAYER;
    d.dwUnitId = u->dwUnitId;
    d.dwClassId = static_cast<u32>(u->dwClassId);
    SrvUnitHostName(UNIT_PLAYER, d.dwClassId, d.szName, sizeof(d.szName));
  });
  SrvUnlockGame(game);
  return n;
}

void SrvDescribeUnits(u32 handle, u32 count, const u32* types, const u32* ids, SrvUnitDescription* out) {
  if (!types || !ids || !out) return;
  KGAMEDATA* game = handle ? SrvLockGame(handle) : nullptr;
  for (u32 i = 0; i < count; ++i) {
    SrvUnitDescription& d = out[i];
    // Filled before the lookup, so a missing unit or a handle without a game still gives a
    // complete entry with its type and id.
    d = SrvUnitDescription{types[i], ids[i], 0xFFFFFFFFu, {}};
    Unit* u = game && types[i] < kUnitTypes ? SUnitFindUnit(game, types[i], ids[i]) : nullptr;
    if (!u) continue;
    d.dwClassId = static_cast<u32>(u->dwClassId);
    SrvUnitHostName(types[i], d.dwClassId, d.szName, sizeof(d.szName));
  }
  if (game) SrvUnlockGame(game);
}

u32 SrvTallyUnits(u32 handle, SrvUnitTally* list, u32 max, u32 type) {
  if (!list || type >= kUnitTypes) return 0;
  KGAMEDATA* game = handle ? SrvLockGame(handle) : nullptr;
  if (!game) return 0;
  u32 n = 0;
  ForEachUnit(game, type, [&](Unit* u) {
    const u32 cls = static_cast<u32>(u->dwClassId);
    u32 at = 0;
    while (at < n && list[at].dwClassId != cls) ++at;
    // Reaching n means that the class is not listed yet. With the list full a new class is
    // skipped, but units of listed classes still count: for max 2 and classes 5, 9, 5, 7 the
    // result is 5 twice and 9 once.
    if (at == n) {
      if (n >= max) return;
      list[n] = SrvUnitTally{cls, 0, 0, {}};
      SrvUnitHostName(type, cls, list[n].szName, sizeof(list[n].szName));
      ++n;
    }
    // Only players and monsters die; the other kinds are counted as there.
    const bool dead = (type == UNIT_PLAYER || type == UNIT_MONSTER) && SUnitIsDead(u);
    (dead ? list[at].nDead : list[at].nAlive) += 1;
  });
  SrvUnlockGame(game);
  return n;
}
