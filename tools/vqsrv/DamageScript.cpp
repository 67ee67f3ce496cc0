/*
 * Runs one game under text commands. DamageSession::Run splits a line into words, offers them to
 * DamageWorld::RunUnitLine for the unit commands, and otherwise handles the hit, kill and corpse
 * commands itself. DamageWorld owns the game, the client records and a map from each name to a
 * unit's type and id, so a name is looked up afresh for each command and a unit that has gone is
 * simply not found. New units go through Place, and messages queued for clients are thrown away,
 * since nothing here reads them.
 */
#include "DamageScript.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "VqGame/PLAYER/PlrLevel.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/ItemStatCost.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/Level.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/PLAYER/Player.h"
#include "VqGame/PLAYER/PlrModesDeath.h"
#include "VqGame/SKILLS/Skills.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitDmg.h"
#include "VqGame/UNIT/SUnitMode.h"

namespace vqsrv {

const char kDamageUsage[] =
    "  DATADIR damage [--seed S] [--difficulty D] [--expansion]\n"
    "      one game's hits on standard input, one answer line each (test clock,\n"
    "      game seed 1234 unless given); units stand side by side in the first\n"
    "      room of level 21 (\"town\": in the town room), players (at most 8)\n"
    "      with their start items and a client record each:\n"
    "      new NAME player|monster CLASS [town]   unit NAME TYPE ID\n"
    "      stat NAME ID VALUE (the base value as stored, life x 256),\n"
    "      state NAME ID on|off, mode NAME M      ok\n"
    "      roll A D [bonus B] [reach R]           result 0xHHHH\n"
    "      prepare A D [FIELD=V]...               record result 0xHHHH dam D fire F\n"
    "                                             ligt L magc M cold C pois P life LI\n"
    "                                             mana MA stam ST lifedam LD absorb AB\n"
    "          (FIELD: hitflags, result, dam, dampct, fire, burndam, blen, ligt,\n"
    "          magc, cold, pois, plen, clen, flen, life, mana, stam, slen,\n"
    "          absorblife, lifedam, reducescale, hitclass, hitclassset, convelem,\n"
    "          convpct, hitoverlay)\n"
    "      resolve A D                            resolved 0xHHHH | none\n"
    "      kill A D                               ok\n"
    "      frames N                               frame F\n"
    "      show NAME      unit NAME life L max M mana A stam S exp E level V mode M\n"
    "                     corpses C states S1,S2,... (- for none)\n"
    "      corpse NAME                            corpse ID exp E items K | none\n"
    "      take A NAME    (A takes NAME's first corpse) taken | kept | none\n"
    "      a bad line answers \"error: WHY\" and changes nothing\n";

namespace {

constexpr u32 kStartMode = 1;
constexpr u16 kPlaceMask = 0x3C01;
constexpr i32 kPlaceSize = 2;
constexpr i32 kPlaceRings = 2;
// Units per row; with kSpacing this lays out the grid that Square walks.
constexpr i32 kPerRow = 6;
constexpr i32 kSpacing = 3;
// Limit of one frames line. The refusal text in RunUnitLine spells the number out, so the two must
// change together.
constexpr u32 kMaxFrames = 100000;

bool Num(const std::string& t, i64 low, i64 high, i64* out) { return ScriptNumber(t, low, high, out); }

// Pads to at least four digits, so 0x41 reads 0x0041; a wider value keeps its digits, and the
// longest result, ten characters and the terminator, fits the buffer.
std::string Hex(u32 v) {
  char b[16];
  std::snprintf(b, sizeof(b), "0x%04X", v);
  return b;
}

// The record's fields by their lower-case names.
struct Field {
  // As typed on a prepare line; the match is exact, so upper case is not found.
  const char* name;
  // A pointer to member, so one loop in SetField can write whichever field the name picks.
  i32 DamageRecord::*i = nullptr;
};
// Holds signed 32-bit members, the one type the pointer can take. Fields of another width or sign
// have their own branches in SetField, with their own ranges.
const Field kFields[] = {
    {"dam", &DamageRecord::nDam},          {"dampct", &DamageRecord::nDamPct},
    {"fire", &DamageRecord::nFire},        {"burndam", &DamageRecord::nBurnDam},
    {"blen", &DamageRecord::nBLen},        {"ligt", &DamageRecord::nLigt},
    {"magc", &DamageRecord::nMagc},        {"cold", &DamageRecord::nCold},
    {"pois", &DamageRecord::nPois},        {"plen", &DamageRecord::nPLen},
    {"clen", &DamageRecord::nCLen},        {"flen", &DamageRecord::nFLen},
    {"life", &DamageRecord::nLife},        {"mana", &DamageRecord::nMana},
    {"stam", &DamageRecord::nStam},        {"slen", &DamageRecord::nSLen},
    {"absorblife", &DamageRecord::nAbsorbLife}, {"lifedam", &DamageRecord::nLifeDam},
    {"reducescale", &DamageRecord::nReduceScale}, {"convpct", &DamageRecord::nConvPct},
    {"hitoverlay", &DamageRecord::nHitOverlay},
};

// Sets one field of the record from text. False means an unknown name or a value outside the
// field's range, and the record is then left as it was.
bool SetField(DamageRecord* r, const std::string& name, const std::string& text) {
  i64 v = 0;
  if (name == "hitflags" || name == "hitclass") {
    if (!Num(text, 0, 0xFFFFFFFFll, &v)) return false;
    (name == "hitflags" ? r->dwHitFlags : r->dwHitClass) = static_cast<u32>(v);
    return true;
  }
  // The range is that of the 16-bit member, so 0x10000 is refused here and does not wrap to 0 in
  // the cast below.
  if (name == "result" || name == "resultflags") {
    if (!Num(text, 0, 0xFFFF, &v)) return false;
    r->wResultFlags = static_cast<u16>(v);
    return true;
  }
  if (name == "hitclassset" || name == "convelem") {
    if (!Num(text, 0, 0xFF, &v)) return false;
    (name == "convelem" ? r->bConvElem : r->bHitClassSet) = static_cast<u8>(v);
    return true;
  }
  // A name that matches returns from inside the loop with either outcome; falling out of the loop
  // means that no row has the name.
  for (const Field& f : kFields) {
    if (name != f.name) continue;
    if (!Num(text, INT32_MIN, INT32_MAX, &v)) return false;
    r->*f.i = static_cast<i32>(v);
    return true;
  }
  return false;
}

// Prints the damage amounts and the result flags but not the lengths, scales or overlay, so a
// change to those does not show in a prepare answer.
std::string Describe(const DamageRecord& r) {
  std::ostringstream o;
  o << "record result " << Hex(r.wResultFlags) << " dam " << r.nDam << " fire " << r.nFire << " ligt " << r.nLigt
    << " magc " << r.nMagc << " cold " << r.nCold << " pois " << r.nPois << " life " << r.nLife << " mana "
    << r.nMana << " stam " << r.nStam << " lifedam " << r.nLifeDam << " absorb " << r.nAbsorbLife;
  return o.str();
}

// The first corpse of the player that still exists.
Unit* FirstCorpse(KGAMEDATA* game, Unit* player) {
  // Monsters and players without an inventory have no corpse list to walk, and the callers then
  // answer "none".
  if (!player || player->eType != UNIT_PLAYER || !player->pInventory) return nullptr;
  // The list stores unit ids, not pointers, so an entry can outlive its corpse. Such an entry
  // fails the lookup and the walk goes on to the next.
  for (InvLinkNode* n = INVENTORYGetFirstCorpse(player->pInventory); n; n = INVENTORYGetLinkNext(n))
    if (Unit* corpse = SUnitFindUnit(game, UNIT_PLAYER, INVENTORYGetLinkUnitId(n))) return corpse;
  return nullptr;
}

i32 Stat(Unit* u, i32 stat) { return StatsGetUnitStat(u, stat, 0); }

}  // namespace

// The difficulty sits in the game flags from bit 12 up: difficulty 2 gives 0x2000, with the
// expansion flag or'ed in beside it.
DamageWorld::DamageWorld(const DamageOptions& o)
    : m_world(o.seed, (o.difficulty << 12) | (o.expansion ? u32{GAME_FLAG_EXPANSION} : 0u)) {}

// Takes things down in dependency order: pointers to the clients first, then the clients, then the
// game that both live in.
DamageWorld::~DamageWorld() {
  KGAMEDATA* game = Game();
  if (game) {
    // Players and their corpses name their client; the records go first.
    Unit** table = SUnitGetTable(game, UNIT_PLAYER);
    // Walks the whole player table and not m_names, because corpses are units of the player type
    // too and never get a name here.
    for (u32 b = 0; b < GAME_UNIT_BUCKETS; ++b)
      for (Unit* p = table[b]; p; p = p->pHashNext) UnitGetPlayerData(p)->pClient = nullptr;
    for (ClientRecord* c : m_clients) {
      // The client leaves the rooms and gives up its queued messages while the record still
      // exists; the last call frees it.
      LevelRemoveClientFromRooms(c->pViewRoom, c);
      ClientQueueFreeAll(c);
      ClientUnlinkAndFree(game, c);
    }
  }
  m_clients.clear();
  m_world.Close();
}

// Looks the unit up by type and id on each call. Keeping a Unit pointer in the map would leave it
// dangling once the game frees the unit.
Unit* DamageWorld::Find(const std::string& name) const {
  auto it = m_names.find(name);
  return it == m_names.end() ? nullptr : SUnitFindUnit(Game(), it->second.type, it->second.id);
}

// The map is sorted by name, so the order is alphabetical and not that of creation. Names of units
// that are gone are still listed.
std::vector<std::string> DamageWorld::Names() const {
  std::vector<std::string> names;
  for (const auto& [name, unit] : m_names) names.push_back(name);
  return names;
}

// Finds the square for the next unit from the count of units placed so far; x, y and room are
// outputs.
bool DamageWorld::Square(bool town, i32* x, i32* y, GameRoom** room) {
  const u32 n = m_placed;
  if (town) return m_world.TownSquare(n, x, y, room);
  GameRoom* first = m_world.FirstRoomOfLevel(kDamageLevel);
  if (!first) return false;
  const RoomCoords& c = first->tRoomCoords;
  // Counts along a row of six, then starts the next. For n = 7 the column is 7 % 6 = 1 and the row
  // 7 / 6 = 1, so the point lies 3 + 3 = 6 squares from the room's corner both ways.
  WorldPoint at{c.nGameX + kSpacing + static_cast<i32>(n % kPerRow) * kSpacing,
                c.nGameY + kSpacing + static_cast<i32>(n / kPerRow) * kSpacing};
  *room = CollisionFindFreeCoordEx(first, &at, kPlaceSize, kPlaceMask, kPlaceRings);
  *x = at.nX;
  *y = at.nY;
  return *room != nullptr;
}

// Creates a unit and enters its name. The refusals use the comma operator: the reason is stored in
// why, then null is returned.
Unit* DamageWorld::Place(const std::string& name, u32 type, i32 cls, bool town, std::string* why, GameRoom* atRoom,
                         i32 atX, i32 atY) {
  // A name stays taken after its unit is gone, as entries are not removed from the map.
  if (name.empty() || m_names.count(name)) return *why = "the name " + name + " is taken", nullptr;
  i32 x = atX, y = atY;
  GameRoom* room = atRoom;
  // A given room skips the search, and the caller's coordinates are then used as they are.
  if (!room && !Square(town, &x, &y, &room)) return *why = "no free square for another unit", nullptr;
  Unit* u = SUnitCreate(Game(), type, cls, x, y, room, SUNIT_CREATE_PLACE, kStartMode, 0);
  if (!u) return *why = "class " + std::to_string(cls) + " cannot be made", nullptr;
  // Counted only after success, so a refused class does not use up a square. Units put at a given
  // square count too and move the grid on by one.
  ++m_placed;
  m_names[name] = {type, u->dwUnitId};
  return u;
}

Unit* DamageWorld::NewPlayer(const std::string& name, i32 cls, bool town, std::string* why) {
  return MakePlayer(name, cls, town, why, nullptr, 0, 0);
}

// Without this check a null room would make Place fall back to the grid and ignore the asked
// square.
Unit* DamageWorld::NewPlayerAt(const std::string& name, i32 cls, i32 x, i32 y, GameRoom* room, std::string* why) {
  if (!room) return *why = "no room holds the square", nullptr;
  return MakePlayer(name, cls, false, why, room, x, y);
}

// Makes the client record, then the unit, then ties the two together, since a player here needs
// both. The cheap checks come first, so most refusals have nothing to undo.
Unit* DamageWorld::MakePlayer(const std::string& name, i32 cls, bool town, std::string* why, GameRoom* atRoom, i32 atX,
                              i32 atY) {
  if (cls < 0 || cls > 6) return *why = "a player class is 0-6", nullptr;
  // The list does not shrink before the destructor, so this limits the players ever made, dead
  // ones included.
  if (m_clients.size() >= kDamageMaxPlayers) return *why = "a game holds 8 players", nullptr;
  // One character of the size is kept for the terminator.
  if (name.size() >= PLAYER_NAME_SIZE) return *why = "a player's name has at most 15 characters", nullptr;
  KGAMEDATA* game = Game();
  // Ids start at 2 and follow the list's size, so eight players get 2 to 9 without a repeat.
  ClientRecord* client = ClientCreate(game, static_cast<u32>(m_clients.size()) + 2, static_cast<u8>(cls),
                                      name.c_str(), "");
  if (!client) return *why = "no client record", nullptr;
  Unit* p = Place(name, UNIT_PLAYER, cls, town, why, atRoom, atX, atY);
  // Place can still refuse, for instance over a taken name. The client is not in m_clients yet, so
  // the destructor would miss it and it must be freed here.
  if (!p) {
    ClientUnlinkAndFree(game, client);
    return nullptr;
  }
  m_clients.push_back(client);
  PlayerSetName(p, name.c_str());
  // The link goes both ways, the player naming its client and the client its unit, before the
  // state is set to playing and the view room is given.
  UnitGetPlayerData(p)->pClient = client;
  ClientSetPlayerUnit(client, p);
  ClientSetState(client, CLIENT_STATE_PLAYING);
  ClientSetViewRoom(client, UnitGetRoom(p));
  PlrInitStatsFromClass(game, p, 0);
  PlayerGiveStartItems(p, game, 0);
  // Setting up stats and items can queue messages for this or other clients; they are dropped so
  // that each command starts with empty queues.
  DropMessages();
  return p;
}

Unit* DamageWorld::NewMonster(const std::string& name, i32 cls, bool town, std::string* why) {
  // Checked before a square is searched, so an unknown row gets its own reason.
  if (!DataTablesGetMonStatsRecord(cls)) return *why = "no monster row " + std::to_string(cls), nullptr;
  return Place(name, UNIT_MONSTER, cls, town, why);
}

void DamageWorld::DropMessages() {
  for (ClientRecord* c : m_clients) ClientQueueFreeAll(c);
}

// Advances the clock before running each frame's events, so an event due at frame F runs when
// nFrame has just become F. Queues are emptied once, after the last frame.
void DamageWorld::Frames(u32 n) {
  KGAMEDATA* game = Game();
  for (u32 i = 0; i < n; ++i) {
    game->nFrame += 1;
    EventRunFrame(game);
  }
  DropMessages();
}

bool DamageWorld::MoveTo(Unit* unit, i32 x, i32 y) {
  // The cast below needs a UnitPath, so items and objects are turned away even when they have a
  // path handle.
  if (!unit || !unit->hPath || unit->eType == UNIT_ITEM || unit->eType == UNIT_OBJECT) return false;
  // Rooms around the unit's own are tried first and the town second; a far square outside the town
  // is therefore refused.
  GameRoom* room = RoomFindContainingPoint(UnitGetRoom(unit), x, y);
  if (!room) room = m_world.TownRoomAt(x, y);
  if (!room) return false;
  PathForceUnitPosition(static_cast<UnitPath*>(unit->hPath), 0, room, x, y);
  return true;
}

// Empty for an unknown name. Stats are printed as stored, so life is in 256ths of a point.
std::string DamageWorld::Show(const std::string& name) {
  Unit* u = Find(name);
  if (!u) return "";
  std::ostringstream o;
  // Experience is printed unsigned, so a total above 2147483647 does not come out negative.
  o << "unit " << name << " life " << Stat(u, STATS_HITPOINTS) << " max " << StatsGetUnitMaxHitPoints(u) << " mana "
    << Stat(u, STATS_MANA) << " stam " << Stat(u, STATS_STAMINA) << " exp " << static_cast<u32>(Stat(u, STATS_EXPERIENCE))
    << " level " << Stat(u, STATS_LEVEL) << " mode " << u->dwMode << " corpses "
    << (u->eType == UNIT_PLAYER && u->pInventory ? INVENTORYGetCorpseCount(u->pInventory) : 0) << " states ";
  std::string states;
  for (i32 s = 0; s < StatesGetNumStates(); ++s)
    if (UnitHasState(u, s)) states += (states.empty() ? "" : ",") + std::to_string(s);
  o << (states.empty() ? "-" : states);
  return o.str();
}

// True means the line was a unit command, refused or not: a refusal sets why and leaves out empty.
// False means another command, with why untouched. The words must not be empty, as the first is
// read at once.
bool DamageWorld::RunUnitLine(const std::vector<std::string>& t, std::string* out, std::string* why) {
  const std::string& c = t[0];
  // Looks up the unit named by word i and sets the reason itself, so callers just return true on
  // null.
  auto unit = [&](std::size_t i) -> Unit* {
    Unit* u = i < t.size() ? Find(t[i]) : nullptr;
    if (!u) *why = "no unit " + (i < t.size() ? t[i] : std::string("named"));
    return u;
  };
  i64 v[3] = {};
  if (c == "new") {
    const bool town = t.size() == 5 && t[4] == "town";
    if ((t.size() != 4 && !town) || (t[2] != "player" && t[2] != "monster") || !Num(t[3], 0, 0xFFFF, &v[0]))
      return *why = "takes NAME player|monster CLASS [town]", true;
    Unit* u = t[2] == "player" ? NewPlayer(t[1], static_cast<i32>(v[0]), town, why)
                               : NewMonster(t[1], static_cast<i32>(v[0]), town, why);
    if (u) *out = "unit " + t[1] + " " + std::to_string(u->eType) + " " + std::to_string(u->dwUnitId);
    return true;
  }
  if (c == "stat") {
    // The form is checked before the unit and the stat row, and the stat is set last, so each
    // refusal leaves the game unchanged.
    if (t.size() != 4 || !Num(t[2], 0, 0xFFFF, &v[0]) || !Num(t[3], INT32_MIN, INT32_MAX, &v[1]))
      return *why = "takes NAME ID VALUE", true;
    Unit* u = unit(1);
    if (!u) return true;
    if (!DataTablesGetItemStatCostRecord(static_cast<i32>(v[0]))) return *why = "no stat " + t[2], true;
    StatsSetUnitStat(u, static_cast<i32>(v[0]), static_cast<i32>(v[1]), 0);
    *out = "ok";
    return true;
  }
  if (c == "state") {
    if (t.size() != 4 || !Num(t[2], 0, StatesGetNumStates() - 1, &v[0]) || (t[3] != "on" && t[3] != "off"))
      return *why = "takes NAME ID on|off (ID below " + std::to_string(StatesGetNumStates()) + ")", true;
    Unit* u = unit(1);
    if (!u) return true;
    UnitSetState(u, static_cast<i32>(v[0]), t[3] == "on");
    *out = "ok";
    return true;
  }
  if (c == "mode") {
    Unit* u = t.size() == 3 ? unit(1) : nullptr;
    if (t.size() != 3) return *why = "takes NAME M", true;
    if (!u) return true;
    // Players have 20 modes here and other units 16, so the unit has to be found before the number
    // can be checked: mode 17 is taken for a player and refused for a monster.
    const i64 modes = u->eType == UNIT_PLAYER ? 20 : 16;
    if (!Num(t[2], 0, modes - 1, &v[0])) return *why = "a mode is 0-" + std::to_string(modes - 1), true;
    SUnitSetMode(Game(), u, static_cast<u32>(v[0]));
    *out = "ok";
    return true;
  }
  if (c == "frames") {
    if (t.size() != 2 || !Num(t[1], 0, kMaxFrames, &v[0])) return *why = "takes N (up to 100000)", true;
    Frames(static_cast<u32>(v[0]));
    *out = "frame " + std::to_string(Game()->nFrame);
    return true;
  }
  if (c == "show") {
    if (t.size() != 2) return *why = "takes NAME", true;
    if (!unit(1)) return true;
    *out = Show(t[1]);
    return true;
  }
  return false;
}

// Answers one line. The unit commands get the first look, then the commands that need two units or
// a corpse.
std::string DamageSession::Run(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> t;
  for (std::string w; in >> w;) t.push_back(w);
  // A blank line gets an empty answer and no error. The return also protects the uses of the first
  // word below.
  if (t.empty()) return "";
  KGAMEDATA* game = m_world.Game();
  std::string out, why;
  auto fail = [&](const std::string& w) { return "error: " + t[0] + ": " + w; };
  // The unit command reports a refusal through why alone, so an empty why marks success.
  if (m_world.RunUnitLine(t, &out, &why)) return why.empty() ? out : fail(why);
  // Finds the units named by words 1 and 2. Callers check the word count first, so a short line
  // gets the usage text and not "names no unit".
  auto pair = [&](Unit** a, Unit** d) {
    *a = t.size() > 1 ? m_world.Find(t[1]) : nullptr;
    *d = t.size() > 2 ? m_world.Find(t[2]) : nullptr;
    if (!*a || !*d) why = "names no unit";
    return *a && *d;
  };
  const std::string& c = t[0];
  Unit *a = nullptr, *d = nullptr;
  if (c == "roll") {
    i64 bonus = 0, reach = 0;
    // Options come as word and value pairs from word 3 on. A repeated option overwrites the
    // earlier one, and a word without a value is refused.
    for (std::size_t i = 3; i < t.size(); i += 2) {
      i64* to = t[i] == "bonus" ? &bonus : t[i] == "reach" ? &reach : nullptr;
      // Each value is held to half the 32-bit range, so even the sum of bonus and reach at their
      // limits, 1073741823 twice, still fits.
      if (!to || i + 1 >= t.size() || !Num(t[i + 1], INT32_MIN / 2, INT32_MAX / 2, to))
        return fail("takes A D [bonus B] [reach R]");
    }
    if (t.size() < 3 || !pair(&a, &d)) return fail(t.size() < 3 ? "takes A D [bonus B] [reach R]" : why);
    return "result " + Hex(SUnitDmgRollHit(game, a, d, static_cast<i32>(bonus), static_cast<i32>(reach)));
  }
  if (c == "prepare") {
    if (t.size() < 3 || !pair(&a, &d)) return fail(t.size() < 3 ? "takes A D [FIELD=V]..." : why);
    // Fields not named on the line start at zero.
    DamageRecord r{};
    for (std::size_t i = 3; i < t.size(); ++i) {
      // Splits at the first equals sign: "dam=5" gives the name "dam" and the value "5". A bad
      // field ends the command before the damage code is called.
      const std::size_t eq = t[i].find('=');
      if (eq == std::string::npos || !SetField(&r, t[i].substr(0, eq), t[i].substr(eq + 1)))
        return fail("no field or value in " + t[i]);
    }
    // The answer is printed from the record after this call, so it shows what the damage code left
    // in it and not just what the line set.
    SUnitDmgCheckFatal(game, a, d, &r, 0);
    return Describe(r);
  }
  if (c == "resolve") {
    if (t.size() != 3 || !pair(&a, &d)) return fail(t.size() != 3 ? "takes A D" : why);
    // Asked first, so that a pair with no hit waiting answers "none" and the resolving call is not
    // made.
    if (!SUnitDmgGetPendingHit(a, d)) return "none";
    DamageRecord r{};
    SUnitDmgResolvePendingHit(game, a, d, &r);
    return "resolved " + Hex(r.wResultFlags);
  }
  if (c == "kill") {
    if (t.size() != 3 || !pair(&a, &d)) return fail(t.size() != 3 ? "takes A D" : why);
    // D goes before A here, the reverse of the words on the line and of the other hit calls.
    SUnitDmgKillUnit(game, d, a, 1);
    return "ok";
  }
  if (c == "corpse") {
    Unit* p = t.size() == 2 ? m_world.Find(t[1]) : nullptr;
    if (!p) return fail(t.size() == 2 ? "names no unit" : "takes NAME");
    Unit* corpse = FirstCorpse(game, p);
    if (!corpse) return "none";
    return "corpse " + std::to_string(corpse->dwUnitId) + " exp " +
           std::to_string(static_cast<u32>(Stat(corpse, STATS_EXPERIENCE))) + " items " +
           std::to_string(INVENTORYGetItemCount(corpse->pInventory));
  }
  if (c == "take") {
    if (t.size() != 3 || !pair(&a, &d)) return fail(t.size() != 3 ? "takes A NAME" : why);
    if (a->eType != UNIT_PLAYER) return fail("only a player takes a corpse");
    Unit* corpse = FirstCorpse(game, d);
    if (!corpse) return "none";
    // Taking the corpse can remove the unit, so the id is copied first and the pointer is not read
    // again. Looking the id up afterwards tells "kept" from "taken".
    const u32 id = corpse->dwUnitId;
    PlrModesTakeCorpse(game, a, corpse);
    return SUnitFindUnit(game, UNIT_PLAYER, id) ? "kept" : "taken";
  }
  return fail("unknown command");
}

}  // namespace vqsrv
