/*
 * Sets up a game world around a single act and drives its units from lines of text. The world
 * starts a test clock, registers a game table, creates and locks one game, and builds the act the
 * first time something asks for a place in it. The session splits a line into words, checks the
 * numbers, acts on the locked game and appends reply lines. A malformed command returns false with
 * the reason in `why`, while a well-formed one that can't be met returns true and replies
 * "refused" or "none".
 */
#include "UnitScript.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <utility>

#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/Missiles.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/DrlgActivate.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Arena.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/MONSTER/MonsterRegion.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitProxy.h"
#include "VqGame/UNIT/SUnitTarget.h"
#include "media/VqCMPTileCache.h"

namespace vqsrv {

namespace {

constexpr u32 kStartMs = 1000000;
constexpr u8 kTownAct = 0;

// The far edges are exclusive: a room at 100 with size 40 holds 100 to 139, and 140 is outside it.
bool Holds(const GameRoom* room, i32 x, i32 y) {
  const RoomCoords& c = room->tRoomCoords;
  return x >= c.nGameX && x < c.nGameX + c.nSizeGameX && y >= c.nGameY && y < c.nGameY + c.nSizeGameY;
}

}  // namespace

// Order matters here: the table is registered before the server starts, and the record must exist
// before it can be locked. The seed is stored now because EnsureAct later hands `dwInitSeed` to
// ActCreate.
UnitWorld::UnitWorld(u32 seed, u32 createFlags) {
  SrvTestClockStart(kStartMs);
  auto* table = new GameTable;
  m_table = table;
  SrvSetGameTable(table, table);
  SrvInit();
  m_handle = SrvCreateGameRecord("units", 0, createFlags, 0);
  m_game = SrvLockGame(m_handle);
  SeedInit(&m_game->tSeed, seed);
  m_game->dwInitSeed = seed;
  m_game->bFixedSeed = 1;
  MonsterRegionsCreate(m_game);
  NpcProxyTableCreate(m_game);
}

// Tears down in reverse: the game closes first, and the table is deleted only after SrvStop, since
// the server was given a pointer to it. The cast gives `delete` the type the table was allocated
// as.
UnitWorld::~UnitWorld() {
  Close();
  // The act's tile files stay cached past the act; the world made them.
  if (m_madeAct) VqCMPTileProjectFreeAll();
  SrvStop();
  delete static_cast<GameTable*>(m_table);
  SrvTestClockStop();
}

// Clearing `m_game` makes a second call return at once. That matters because UnitsSession's
// destructor closes the world before the world's own destructor does so again.
void UnitWorld::Close() {
  if (!m_game) return;
  SrvUnlockGame(m_game);
  m_game = nullptr;
  SrvCloseGame(m_handle);
}

// Creates the act once and remembers having done so, which tells the destructor to free the cached
// tile files.
void UnitWorld::EnsureAct() {
  if (m_game->apActs[kTownAct]) return;
  m_madeAct = true;
  m_game->apActs[kTownAct] = ActCreate(kTownAct, m_game->dwInitSeed, 0, m_game, m_game->bDifficulty,
                                       m_game->pMemPool, DungeonGetTownLevelId(kTownAct), nullptr, nullptr);
}

// Layout positions are in tiles and units stand on game squares, five to a tile each way, so a
// town at tile 20 starts at square 100. Needs an open game.
void UnitWorld::TownRect(i32* x, i32* y, i32* width, i32* height) {
  EnsureAct();
  DrlgLevel* level = DrlgGetLevel(ActGetDrlg(m_game->apActs[kTownAct]), DungeonGetTownLevelId(kTownAct));
  if (!level->ptRoomFirst) DrlgBuildLevel(level);
  *x = level->nTileX * 5;
  *y = level->nTileY * 5;
  *width = level->nTileWidth * 5;
  *height = level->nTileHeight * 5;
}

GameRoom* UnitWorld::TownRoomAt(i32 x, i32 y) {
  // Negatives are turned away before the division below, which rounds toward zero: -3 / 5 is 0 and
  // would pass for tile 0.
  if (!m_game || x < 0 || y < 0) return nullptr;
  EnsureAct();
  DrlgLevel* level = DrlgGetLevel(ActGetDrlg(m_game->apActs[kTownAct]), DungeonGetTownLevelId(kTownAct));
  if (!level->ptRoomFirst) DrlgBuildLevel(level);
  const i32 tx = x / 5, ty = y / 5;
  // Only the room covering the tile is activated; the others are passed over untouched.
  for (DrlgRoom* r = level->ptRoomFirst; r; r = r->ptNext) {
    if (tx < r->nTileX || tx >= r->nTileX + r->nTileWidth || ty < r->nTileY || ty >= r->nTileY + r->nTileHeight)
      continue;
    GameRoom* room = DrlgActivateRoom(r);
    // The tile match is coarse, so the activated room's own square bounds have the last word. A
    // failure here ends the search with null instead of trying further rooms.
    return room && Holds(room, x, y) ? room : nullptr;
  }
  return nullptr;
}

// Gives null when the game is closed, the act's layout has no such level, or the level has no
// rooms even after building.
GameRoom* UnitWorld::FirstRoomOfLevel(i32 levelId) {
  if (!m_game) return nullptr;
  EnsureAct();
  DrlgLevel* level = DrlgGetLevel(ActGetDrlg(m_game->apActs[kTownAct]), levelId);
  if (!level) return nullptr;
  if (!level->ptRoomFirst) DrlgBuildLevel(level);
  return level->ptRoomFirst ? DrlgActivateRoom(level->ptRoomFirst) : nullptr;
}

// Returns the number of rooms activated, or -1 for a closed game or a level outside the town's
// act. The corner outputs are written only on success, so 0 and -1 mean different things to a
// caller.
i32 UnitWorld::BuildLevel(i32 levelId, i32* cornerX, i32* cornerY) {
  if (!m_game || levelId <= 0 || DungeonGetActFromLevelId(levelId) != kTownAct) return -1;
  EnsureAct();
  DrlgLevel* level = DrlgGetLevel(ActGetDrlg(m_game->apActs[kTownAct]), levelId);
  if (!level) return -1;
  if (!level->ptRoomFirst) DrlgBuildLevel(level);
  i32 rooms = 0;
  for (DrlgRoom* r = level->ptRoomFirst; r; r = r->ptNext)
    if (DrlgActivateRoom(r)) ++rooms;
  *cornerX = level->nTileX * 5;
  *cornerY = level->nTileY * 5;
  return rooms;
}

// Works in two passes: BuildLevel activates the whole level, then each room goes to
// SrvActivateRoom. No room is populated before its neighbours in the level have been activated.
// The result is empty when BuildLevel fails.
std::vector<GameRoom*> UnitWorld::PopulateLevel(i32 levelId) {
  std::vector<GameRoom*> out;
  i32 x = 0, y = 0;
  if (BuildLevel(levelId, &x, &y) < 0) return out;
  DrlgLevel* level = DrlgGetLevel(ActGetDrlg(m_game->apActs[kTownAct]), levelId);
  for (DrlgRoom* r = level ? level->ptRoomFirst : nullptr; r; r = r->ptNext)
    if (GameRoom* room = DrlgActivateRoom(r)) {
      SrvActivateRoom(m_game, room);
      out.push_back(room);
    }
  return out;
}

bool UnitWorld::TownSquare(u32 n, i32* x, i32* y, GameRoom** room) {
  i32 rx, ry, w, h;
  TownRect(&rx, &ry, &w, &h);
  // Every third square of every third row from the corner: units stay apart.
  const i64 perRow = w / 3;
  // A town narrower than three squares has no columns, and `perRow` is the divisor just below.
  if (perRow <= 0) return false;
  // With w = 20 there are 6 columns, so n = 7 falls in column 1 of row 1, at rx + 4, ry + 4. The
  // sums are 64-bit so that a large `n` can't wrap before the height check.
  const i64 cx = rx + 1 + (n % perRow) * 3, cy = ry + 1 + static_cast<i64>(n / perRow) * 3;
  if (cy >= ry + h) return false;
  *x = static_cast<i32>(cx);
  *y = static_cast<i32>(cy);
  *room = TownRoomAt(*x, *y);
  return *room != nullptr;
}

// ---------------------------------------------------------------------------
// The units commands

bool ScriptNumber(const std::string& t, i64 low, i64 high, i64* out) {
  // strtoll would read an empty word as 0 with `end` at the terminator, which the check below
  // would accept.
  if (t.empty()) return false;
  char* end = nullptr;
  // strtoll sets errno on overflow but doesn't clear it on success, so an old value would look
  // like a failure.
  errno = 0;
  // Base 0 lets the prefix choose: "0x10" is 16, "010" is 8 and "10" is 10.
  const long long v = std::strtoll(t.c_str(), &end, 0);
  // A non-null `*end` means trailing text, so "12a" is rejected. `out` keeps its old value on any
  // failure.
  if (*end || errno || v < low || v > high) return false;
  *out = v;
  return true;
}

namespace {

bool Num(const std::string& t, i64 low, i64 high, i64* out) { return ScriptNumber(t, low, high, out); }

// The table rows that objects, missiles and items take their shape from; the
// tool refuses a class without one before the server sees it.
bool HasRow(u32 type, i64 classId) {
  const i32 row = static_cast<i32>(classId);
  switch (type) {
    case UNIT_OBJECT:
      return DataTablesGetObjectsRecord(row) != nullptr;
    case UNIT_MISSILE:
      return DataTablesGetMissileRecord(row) != nullptr;
    case UNIT_ITEM:
      return DataTablesGetItemsRecord(row) != nullptr;
    default:
      return true;
  }
}

}  // namespace

UnitsSession::UnitsSession() { EventSetStandInReporter(&UnitsSession::Report, this); }

UnitsSession::~UnitsSession() {
  // The reporter holds a raw pointer to this session, so it is cleared before anything else is
  // torn down.
  EventSetStandInReporter(nullptr, nullptr);
  // These removals need the game, so they come before Close, which nulls it.
  for (Unit* u : m_unplaced) SUnitRemove(m_world.Game(), u);
  m_unplaced.clear();
  m_world.Close();
}

// Static so that it can serve as a plain callback; `self` carries the session given at
// registration. Reports arriving while `m_runs` is null are dropped, which is the case outside
// "frames".
void UnitsSession::Report(void* self, KGAMEDATA* game, Unit* unit, i32 type, u32 arg1, u32 arg2) {
  auto* s = static_cast<UnitsSession*>(self);
  if (!s->m_runs) return;
  std::ostringstream o;
  o << "run " << game->nFrame << ' ' << UnitGetType(unit) << ' ' << UnitGetId(unit) << ' ' << type << ' ' << arg1
    << ' ' << arg2;
  s->m_runs->push_back(o.str());
}

bool UnitsSession::Run(const std::string& line, std::vector<std::string>* out, std::string* why) {
  std::istringstream in(line);
  std::vector<std::string> t;
  for (std::string w; in >> w;) t.push_back(w);
  if (t.empty()) return true;
  KGAMEDATA* game = m_world.Game();
  const std::string& c = t[0];
  auto bad = [&](const std::string& w) {
    *why = c + ": " + w;
    return false;
  };
  i64 v[6] = {};
  // Demands an exact word count, then parses into `v` in order, each number against its own range.
  // `n` must not exceed the six slots of `v`.
  auto nums = [&](std::size_t from, std::size_t n, const i64 (*ranges)[2]) {
    if (t.size() != from + n) return false;
    for (std::size_t i = 0; i < n; ++i)
      if (!Num(t[from + i], ranges[i][0], ranges[i][1], &v[i])) return false;
    return true;
  };
  constexpr i64 kU32 = 0xFFFFFFFFll;
  auto unitAt = [&](i64 type, i64 id) { return SUnitFindUnit(game, static_cast<u32>(type), static_cast<u32>(id)); };

  if (c == "new") {
    i64 type = 0, cls = 0;
    if (t.size() < 3 || !Num(t[1], 0, 5, &type) || !Num(t[2], 0, 0x7FFFFFFF, &cls))
      return bad("takes TYPE (0-5) CLASS [at X Y [in town]] [mode M] [id N]");
    bool at = false, given = false;
    i64 x = 0, y = 0, mode = 0, id = 0;
    // Options may come in any order, and a repeated one overrides the earlier value. An option
    // with a missing or out-of-range number matches no branch, so it too is reported as unknown.
    for (std::size_t i = 3; i < t.size();) {
      if (t[i] == "at" && i + 2 < t.size() && Num(t[i + 1], 0, 0xFFFF, &x) && Num(t[i + 2], 0, 0xFFFF, &y)) {
        at = true;
        i += 3;
        // Recognised only straight after the coordinates, which then count from the town's corner:
        // `at 10 12 in town` with the corner at 1000, 2000 gives 1010, 2012.
        if (i + 1 < t.size() && t[i] == "in" && t[i + 1] == "town") {
          // From the town's corner, wherever the act's layout put it.
          i32 rx = 0, ry = 0, w = 0, h = 0;
          m_world.TownRect(&rx, &ry, &w, &h);
          x += rx;
          y += ry;
          i += 2;
        }
      } else if (t[i] == "mode" && i + 1 < t.size() && Num(t[i + 1], 0, 255, &mode)) {
        i += 2;
      } else if (t[i] == "id" && i + 1 < t.size() && Num(t[i + 1], 0, kU32, &id)) {
        given = true;
        i += 2;
      } else {
        return bad("unknown option " + t[i]);
      }
    }
    GameRoom* room = at ? m_world.TownRoomAt(static_cast<i32>(x), static_cast<i32>(y)) : nullptr;
    if ((at && !room) || !HasRow(static_cast<u32>(type), cls)) {
      out->push_back("refused");
      return true;
    }
    // The flag tells an explicit `id 0` apart from no id, since `id` is 0 in both cases.
    const u32 flags = (at ? u32{SUNIT_CREATE_PLACE} : 0u) | (given ? u32{SUNIT_CREATE_GIVEN_ID} : 0u);
    Unit* u = SUnitCreate(game, static_cast<u32>(type), static_cast<i32>(cls), static_cast<i32>(x),
                          static_cast<i32>(y), room, flags, static_cast<u32>(mode), static_cast<u32>(id));
    if (!u) {
      out->push_back("refused");
      return true;
    }
    // Units created without a position are remembered so the destructor can remove them.
    if (!at) m_unplaced.push_back(u);
    std::ostringstream o;
    o << "unit " << type << ' ' << u->dwUnitId << " seed " << u->dwInitSeed;
    if (type == UNIT_ITEM) o << " item " << ITEMSDataGetStartSeed(u);
    out->push_back(o.str());
    return true;
  }
  if (c == "find" || c == "remove") {
    static constexpr i64 r[2][2] = {{0, 0xFF}, {0, kU32}};
    if (!nums(1, 2, r)) return bad("takes TYPE ID");
    Unit* u = unitAt(v[0], v[1]);
    if (!u) {
      out->push_back("none");
      return true;
    }
    if (c == "remove") {
      SUnitRemove(game, u);
      out->push_back("ok");
      return true;
    }
    std::ostringstream o;
    o << "found " << u->eType << ' ' << u->dwUnitId << ' ' << u->dwClassId << ' ' << u->dwMode;
    out->push_back(o.str());
    return true;
  }
  if (c == "counter") {
    static constexpr i64 r[2][2] = {{0, 5}, {0, kU32}};
    if (!nums(1, 2, r)) return bad("takes TYPE (0-5) N");
    game->nUnitIdCounter[v[0]] = static_cast<u32>(v[1]);
    out->push_back("ok");
    return true;
  }
  if (c == "event") {
    static constexpr i64 r[6][2] = {{0, 4}, {0, kU32}, {0, 255}, {-1, 0x7FFFFFFF}, {0, kU32}, {0, kU32}};
    if (!nums(1, 6, r)) return bad("takes TYPE (0-4) ID ETYPE FRAME A1 A2");
    Unit* u = unitAt(v[0], v[1]);
    if (!u) {
      out->push_back("none");
      return true;
    }
    EventAddToUnit(game, u, static_cast<i32>(v[2]), static_cast<i32>(v[3]), static_cast<u32>(v[4]),
                   static_cast<u32>(v[5]));
    out->push_back("ok");
    return true;
  }
  if (c == "frames") {
    static constexpr i64 r[1][2] = {{0, 100000}};
    if (!nums(1, 1, r)) return bad("takes N (up to 100000)");
    // Reports land in the caller's list only during this loop. The pointer is cleared afterwards
    // so it can't outlive that list.
    m_runs = out;
    for (i64 i = 0; i < v[0]; ++i) {
      // The frame number advances before its events run: from frame 10, `frames 3` runs 11, 12 and
      // 13, and "frame 13" follows all the run lines.
      game->nFrame += 1;
      EventRunFrame(game);
    }
    m_runs = nullptr;
    out->push_back("frame " + std::to_string(game->nFrame));
    return true;
  }
  if (c == "owner") {
    static constexpr i64 r[4][2] = {{0, 5}, {0, kU32}, {0, 6}, {0, kU32}};
    if (!nums(1, 4, r)) return bad("takes TYPE ID OTYPE OID");
    Unit* u = unitAt(v[0], v[1]);
    if (!u) {
      out->push_back("none");
      return true;
    }
    // The owner is stored as a type and id without being looked up here, so it need not name an
    // existing unit.
    UnitSetOwnerTypeAndId(u, static_cast<u32>(v[2]), static_cast<u32>(v[3]));
    out->push_back("ok");
    return true;
  }
  if (c == "align") {
    static constexpr i64 r[3][2] = {{0, 5}, {0, kU32}, {0, SUNIT_MAX_ALIGNMENT}};
    if (!nums(1, 3, r)) return bad("takes TYPE ID V (0-2)");
    Unit* u = unitAt(v[0], v[1]);
    if (!u) {
      out->push_back("none");
      return true;
    }
    SUnitSetAlignment(u, static_cast<i32>(v[2]), 0);
    out->push_back("ok");
    return true;
  }
  if (c == "hostile" || c == "allies") {
    static constexpr i64 r[4][2] = {{0, 5}, {0, kU32}, {0, 5}, {0, kU32}};
    if (!nums(1, 4, r)) return bad("takes T1 I1 T2 I2");
    Unit* a = unitAt(v[0], v[1]);
    Unit* b = unitAt(v[2], v[3]);
    if (!a || !b) {
      out->push_back("none");
      return true;
    }
    out->push_back(std::to_string(c == "hostile" ? SUnitsAreHostile(game, a, b) : SUnitsAreAllies(a, b)));
    return true;
  }
  if (c == "kill") {
    static constexpr i64 r[4][2] = {{0, 6}, {0, kU32}, {0, 5}, {0, kU32}};
    if (!nums(1, 4, r)) return bad("takes KTYPE KID VTYPE VID (KTYPE 6: no killer)");
    Unit* killer = unitAt(v[0], v[1]);
    Unit* victim = unitAt(v[2], v[3]);
    // The killer may be absent only when its type is UNIT_NONE; any other type has to find a unit.
    if (!victim || (v[0] != UNIT_NONE && !killer)) {
      out->push_back("none");
      return true;
    }
    ArenaScoreKill(game, killer, victim);
    std::vector<std::pair<u32, i32>> scores;
    Unit** table = SUnitGetTable(game, UNIT_PLAYER);
    for (u32 b = 0; b < GAME_UNIT_BUCKETS; ++b)
      for (Unit* p = table[b]; p; p = p->pHashNext)
        if (ArenaScore* s = ArenaGetScore(p)) scores.emplace_back(p->dwUnitId, s->nScore);
    // Hash buckets don't yield players in id order, so sorting keeps the output steady: (7, 1) and
    // (2, 3) print as "score 2 3", then "score 7 1". Players without a score record were skipped
    // above.
    std::sort(scores.begin(), scores.end());
    for (const auto& [id, score] : scores) out->push_back("score " + std::to_string(id) + " " + std::to_string(score));
    return true;
  }
  if (c == "town") {
    if (t.size() != 1) return bad("takes nothing");
    i32 x, y, w, h;
    m_world.TownRect(&x, &y, &w, &h);
    std::ostringstream o;
    o << "town " << x << ' ' << y << ' ' << w << ' ' << h;
    out->push_back(o.str());
    return true;
  }
  return bad("unknown command");
}

}  // namespace vqsrv
