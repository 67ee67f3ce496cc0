/*
 * Lets a script put monsters, items and objects into a level's rooms, then release a room and
 * bring it back to see what was stored and restored. It sits on top of a monsters session: Run
 * answers the room commands itself, rewrites two forms into that session's syntax and passes other
 * lines on unchanged. Both work on the same game, so a level must be set there before a square or
 * a room can be named. Stored and restored numbers are differences between counts of inactive
 * units taken before and after the step.
 */
#include "RoomsScript.h"

#include <sstream>

#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitInactive.h"
#include "VqGame/UNIT/SUnitPreset.h"

namespace vqsrv {

const char kRoomsUsage[] =
    "  DATADIR rooms [--seed S]  lines on standard input (a monsters session's\n"
    "      level, player, spawn and frames lines, X Y from the level's corner):\n"
    "      spawn CLASS X Y [dead] -> monster ID; drop CODE X Y -> item ID code\n"
    "      CODE seed S; new OBJCLASS X Y [mode M] -> object ID class C mode M;\n"
    "      release R (room R of the level, 0 first, its units handed over as its\n"
    "      release does) -> stored monsters M items I units U; restore R (the\n"
    "      room activated again) -> restored monsters M items I units U, then\n"
    "      monster ID class C mode M life L, item ID code CODE seed S and object\n"
    "      ID class C mode M for the room's units; room X Y -> room R; expire ->\n"
    "      freed N\n";

namespace {

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> t;
  for (std::string w; in >> w;) t.push_back(w);
  return t;
}

// Digits only, so a sign is refused. At most ten of them keeps the sum far inside 64 bits, and out
// is written only when the value lies within both bounds.
bool Number(const std::string& s, i64 low, i64 high, i64* out) {
  if (s.empty() || s.size() > 10) return false;
  i64 v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < low || v > high) return false;
  *out = v;
  return true;
}

// Reads the letters from the lowest byte up and cuts the padding: 0x20636261 gives "abc".
std::string Code(u32 code) {
  std::string s;
  for (int i = 0; i < 4; ++i) s += static_cast<char>((code >> (8 * i)) & 0xFF);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

// The reverse of Code, padding with spaces. Letters after the fourth are ignored, so callers must
// check the length.
u32 CodeOf(const std::string& s) {
  u32 code = 0;
  for (int i = 0; i < 4; ++i) code |= static_cast<u32>(static_cast<u8>(i < static_cast<int>(s.size()) ? s[i] : ' '))
                                      << (8 * i);
  return code;
}

// An item whose class has no table row still gets a line, with "?" for its code.
std::string ItemLine(Unit* item) {
  const ItemsRecord* row = DataTablesGetItemsRecord(item->dwClassId);
  return "item " + std::to_string(item->dwUnitId) + " code " + (row ? Code(row->dwCode) : std::string("?")) +
         " seed " + std::to_string(item->dwInitSeed);
}

}  // namespace

RoomsSession::RoomsSession(const MonsterOptions& options) : m_monsters(options) {}

// Turns offsets from the level's corner into act coordinates and finds their room: a corner of
// 1000, 2000 and the words 5 and 7 give 1005, 2007. On failure the reason is set and the outputs
// must not be used, as some may already be written.
bool RoomsSession::Square(const std::string& xs, const std::string& ys, i32* x, i32* y, GameRoom** room,
                          std::string* why) {
  i64 v[2] = {};
  if (!m_monsters.Level()) return *why = "no level yet (level L first)", false;
  if (!Number(xs, 0, 0xFFFF, &v[0]) || !Number(ys, 0, 0xFFFF, &v[1])) return *why = "X Y are squares 0-65535", false;
  i32 cx = 0, cy = 0;
  m_monsters.Corner(&cx, &cy);
  *x = cx + static_cast<i32>(v[0]);
  *y = cy + static_cast<i32>(v[1]);
  *room = DungeonFindRoomInAct(Game()->apActs[0], *x, *y);
  // A square near the edge can belong to a neighbouring level's room, which is refused as well.
  if (!*room || DungeonGetLevelId(*room) != m_monsters.Level()) return *why = "no room of the level holds the square", false;
  return true;
}

// Numbers the level's rooms from 0 in the act's list order, the same order the "room" command
// counts in, so its answer can be given to "release" and "restore".
GameRoom* RoomsSession::Room(const std::string& index, std::string* why) {
  i64 n = 0;
  if (!m_monsters.Level()) return *why = "no level yet (level L first)", nullptr;
  if (!Number(index, 0, 0xFFFF, &n)) return *why = "a room is a number from 0", nullptr;
  // The count goes down only on rooms of this level, because the level test comes first: index 2
  // passes two of them and returns the third.
  for (GameRoom* r = ActGetFirstRoom(Game()->apActs[0]); r; r = r->ptNextInAct)
    if (DungeonGetLevelId(r) == m_monsters.Level() && n-- == 0) return r;
  *why = "the level has no room " + index;
  return nullptr;
}

// Lists the units in the order of the room's chain. Players and other types are left out, and the
// life is printed as the stat call returns it.
std::vector<std::string> RoomsSession::Contents(GameRoom* room) {
  std::vector<std::string> out;
  for (Unit* u = *DungeonGetRoomUnitList(room); u; u = u->ptRoomNext) {
    if (u->eType == UNIT_MONSTER)
      out.push_back("monster " + std::to_string(u->dwUnitId) + " class " + std::to_string(u->dwClassId) + " mode " +
                    std::to_string(u->dwMode) + " life " + std::to_string(StatsGetUnitStat(u, 6, 0)));
    else if (u->eType == UNIT_ITEM)
      out.push_back(ItemLine(u));
    else if (u->eType == UNIT_OBJECT)
      out.push_back("object " + std::to_string(u->dwUnitId) + " class " + std::to_string(u->dwClassId) + " mode " +
                    std::to_string(u->dwMode));
  }
  return out;
}

// An answer is always a list of lines; an error is a list of one. Commands not matched here fall
// through to the monsters session at the end.
std::vector<std::string> RoomsSession::Run(const std::string& line) {
  const std::vector<std::string> t = Words(line);
  std::string why;
  auto fail = [&](const std::string& w) { return std::vector<std::string>{"error: " + w}; };
  if (t.empty()) return fail("an empty line");
  const std::string& c = t[0];
  KGAMEDATA* game = Game();
  if (c == "player") {
    if (t.size() != 4) return fail("takes NAME X Y");
    // The name is only there for the syntax; the monsters session gets X and Y alone.
    return m_monsters.Run("player " + t[2] + " " + t[3]);
  }
  // Only the five-word form is handled here, with "dead" turned into mode 12. A plain spawn has
  // four words and reaches the monsters session as typed.
  if (c == "spawn" && t.size() == 5) {
    if (t[4] != "dead") return fail("takes CLASS X Y [dead]");
    return m_monsters.Run("spawn " + t[1] + " " + t[2] + " " + t[3] + " mode 12");
  }
  if (c == "drop") {
    if (t.size() != 4) return fail("takes CODE X Y");
    // A longer word is refused first, since CodeOf would cut "abcde" to "abcd" and could find a
    // different item.
    const i32 row = t[1].size() <= 4 ? DataTablesGetItemsIndexFromCode(CodeOf(t[1])) : -1;
    if (row < 0) return fail("no item of code " + t[1]);
    i32 x = 0, y = 0;
    GameRoom* room = nullptr;
    if (!Square(t[2], t[3], &x, &y, &room, &why)) return fail(why);
    Unit* item = SUnitCreatePreset(game, room, UNIT_ITEM, row, x, y, 3);
    return {item ? ItemLine(item) : "none"};
  }
  if (c == "new") {
    if (t.size() != 4 && !(t.size() == 6 && t[4] == "mode")) return fail("takes OBJCLASS X Y [mode M]");
    i64 cls = 0, mode = 0;
    if (!Number(t[1], 0, 0xFFFF, &cls)) return fail("an object class is a number");
    if (t.size() == 6 && !Number(t[5], 0, 15, &mode)) return fail("a mode is 0-15");
    i32 x = 0, y = 0;
    GameRoom* room = nullptr;
    if (!Square(t[2], t[3], &x, &y, &room, &why)) return fail(why);
    Unit* o = SUnitCreatePreset(game, room, UNIT_OBJECT, static_cast<i32>(cls), x, y, static_cast<u32>(mode));
    if (!o) return {"refused"};
    return {"object " + std::to_string(o->dwUnitId) + " class " + std::to_string(o->dwClassId) + " mode " +
            std::to_string(o->dwMode)};
  }
  if (c == "release" || c == "restore") {
    if (t.size() != 2) return fail("takes R");
    GameRoom* room = Room(t[1], &why);
    if (!room) return fail(why);
    const i32 act = DungeonGetActFromLevelId(DungeonGetLevelId(room));
    // The counts cover the whole act, not the room, so only the difference tells what this command
    // did: 4 monsters before and 7 after a release means 3 were stored.
    const SUnitInactiveCounts before = SUnitInactiveCount(game, act);
    if (c == "release") {
      SUnitInactiveReleaseUnits(game, room);
      // A released room was populated once: coming back it only restores.
      room->dwRoomFlags |= ROOM_FLAG_POPULATED;
      // A status of 0 is what "restore" looks for; a room with any other status counts as active
      // and is refused there.
      RoomSetStatus(room, 0);
      const SUnitInactiveCounts after = SUnitInactiveCount(game, act);
      return {"stored monsters " + std::to_string(after.nMonsters - before.nMonsters) + " items " +
              std::to_string(after.nItems - before.nItems) + " units " + std::to_string(after.nUnits - before.nUnits)};
    }
    if (RoomGetStatus(room)) return fail("room " + t[1] + " is active");
    // There is no separate restore call: activating the room brings its units back, so the
    // inactive counts fall and are subtracted the other way round.
    SrvActivateRoom(game, room);
    const SUnitInactiveCounts after = SUnitInactiveCount(game, act);
    std::vector<std::string> out = {"restored monsters " + std::to_string(before.nMonsters - after.nMonsters) +
                                    " items " + std::to_string(before.nItems - after.nItems) + " units " +
                                    std::to_string(before.nUnits - after.nUnits)};
    // These are all the listed kinds of unit now in the room, so there can be more lines than
    // units restored.
    for (std::string& l : Contents(room)) out.push_back(std::move(l));
    return out;
  }
  if (c == "room") {
    if (t.size() != 3) return fail("takes X Y");
    i32 x = 0, y = 0;
    GameRoom* room = nullptr;
    if (!Square(t[1], t[2], &x, &y, &room, &why)) return fail(why);
    // Counts the level's rooms that come before the one found, which gives its index from 0.
    i32 n = 0;
    for (GameRoom* r = ActGetFirstRoom(game->apActs[0]); r && r != room; r = r->ptNextInAct)
      if (DungeonGetLevelId(r) == m_monsters.Level()) ++n;
    return {"room " + std::to_string(n)};
  }
  if (c == "expire") {
    if (t.size() != 1) return fail("takes nothing");
    i32 freed = 0;
    // Every act keeps its own inactive items, so each is counted, expired and counted again; 5
    // before and 2 after adds 3.
    for (i32 act = 0; act < static_cast<i32>(GAME_ACTS); ++act) {
      const i32 before = SUnitInactiveCount(game, act).nItems;
      SUnitInactiveExpireItems(game, act);
      freed += before - SUnitInactiveCount(game, act).nItems;
    }
    return {"freed " + std::to_string(freed)};
  }
  return m_monsters.Run(line);
}

}  // namespace vqsrv
