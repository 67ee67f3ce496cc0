// Bytes as a kit skill row reshaped (any client start and do slot, the
// server's finishing function, missiles, formulas and parameters) and then
// as skill casts (0x99, 0x9A), movement ends (0xA5) and skill starts of the
// player and two kit monsters beside it over that row, with client frames
// between, then 300 frames: nothing halts or leaks, and once every movement
// has ended the player has its own footprint bit back and its rooms hold
// that bit on no square but where they held it at the start.
//
// Input: 24 bytes of the row, then records of a control byte (bits 0-1 pick
// the message or start, bits 2-3 the unit, bit 5 a client frame after it) and
// four bytes of fields.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "Tessel/KBytes.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/Msg.h"
#include "VqClient/SKILLS/Skills.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/Player.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "fuzz/ClientFuzzSession.h"

namespace {

// The row the input reshapes: the kit's bolt.
constexpr i32 kSkill = 200;
constexpr u32 kMonsters[] = {100, 101};
constexpr i16 kFinishers[] = {0, 67, 76, 77, 78, 12};
constexpr u16 kPlayerFootprint = 0x80;

u32 Drop(const u8*, u32 length) { return length; }

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "client_skill_fx: %s\n", what);
  std::abort();
}

// Every formula offset the kit's skill rows use, and -1.
std::vector<i32> gFormulas;
void CollectFormulas() {
  gFormulas = {-1};
  for (i32 s = 0; s < sgtDataTables.nNumSkills; ++s) {
    const SkillsRecord& r = sgtDataTables.ptSkills[s];
    for (const i32 c : {r.nCalc1, r.nCalc2, r.nCalc3, r.nCalc4, r.nCltcalc1, r.nCltcalc2, r.nCltcalc3,
                        r.nAurarangecalc, r.nPrgcalc1, r.nPrgcalc2, r.nPrgcalc3})
      if (c >= 0 && std::find(gFormulas.begin(), gFormulas.end(), c) == gFormulas.end()) gFormulas.push_back(c);
  }
}
i32 Formula(u8 b) { return gFormulas[b % gFormulas.size()]; }
i16 Missile(u8 b) { return b == 0xFF ? -1 : static_cast<i16>(b % std::max(sgtDataTables.nNumMissiles, 1)); }

void Shape(SkillsRecord* r, const u8* f) {
  r->nCltstfunc = static_cast<i16>(f[0] % SKILL_CLT_START_FUNCS);
  r->nCltdofunc = static_cast<i16>(f[1] % SKILL_CLT_DO_FUNCS);
  r->nSrvdofunc = kFinishers[f[2] % 6];
  r->nCltmissilea = Missile(f[3]);
  r->nCltmissileb = Missile(f[4]);
  r->nCltmissilec = Missile(f[5]);
  r->nCalc1 = Formula(f[6]);
  r->nCalc2 = Formula(f[7]);
  r->nCalc3 = Formula(f[8]);
  r->nCltcalc1 = Formula(f[9]);
  r->nAurarangecalc = Formula(f[10]);
  r->nPrgcalc1 = Formula(f[11]);
  r->nParam1 = static_cast<i8>(f[12]) * 4;
  r->nParam2 = static_cast<i8>(f[13]);
  r->nParam4 = static_cast<i8>(f[14]);
  r->nParam6 = f[15] % 120;
  r->nCltmissile = (f[16] & 1) ? Missile(f[17]) : -1;
  // The session's room is the town's: the row is allowed there.
  r->abFlags[1] |= 0x1;
}

Unit* Pick(u8 b) {
  return (b & 1) ? FindClientUnit(kMonsters[(b >> 1) & 1], UNIT_MONSTER) : FindClientUnit(1, UNIT_PLAYER);
}

void Frame() {
  PlatTestClockAdvanceTo(PlatTestClockNow() + 40);
  ClientGameFrame();
  PlayerClickFrameReset();
}

// The squares of the session's rooms carrying the player's footprint bit,
// the player's own footprint lifted (the rooms' own marks count too).
std::map<GameRoom*, i32> Marks(Unit* player, GameRoom* home) {
  std::map<GameRoom*, i32> out;
  UnitPath* path = player ? static_cast<UnitPath*>(player->hPath) : nullptr;
  if (!path || !home) return out;
  const i32 bit = PathGetFootprintFlag(path);
  PathChangeFootprintFlag(path, 0);
  GameRoom** rooms = nullptr;
  u32 count = 0;
  DungeonGetAdjacentRooms(home, &rooms, &count);
  GameRoom* only[1] = {home};
  if (!rooms || count == 0) rooms = only, count = 1;
  for (u32 i = 0; i < count; ++i) {
    i32 n = 0;
    DungeonRect r{};
    if (rooms[i]) DungeonGetRoomGameRect(rooms[i], &r);
    for (i32 y = r.nTop; rooms[i] && y < r.nBottom; ++y)
      for (i32 x = r.nLeft; x < r.nRight; ++x) n += CollisionTestRect(rooms[i], x, y, 1, 1, kPlayerFootprint) ? 1 : 0;
    if (rooms[i]) out[rooms[i]] = n;
  }
  PathChangeFootprintFlag(path, bit);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzClientKitOpen("client_skill_fx");
  CollectFormulas();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 24 || size > 4096 || kSkill >= sgtDataTables.nNumSkills) return 0;
  SkillsRecord* row = DataTablesGetSkillsRecord(kSkill);
  const SkillsRecord kept = *row;
  Shape(row, data);
  u16 x = 0, y = 0;
  GameRoom* room = FuzzClientSessionStart(Drop, &x, &y);
  FuzzClientDispatch({0x0B, UNIT_PLAYER, 1, 0, 0, 0});
  Unit* player = FindClientUnit(1, UNIT_PLAYER);
  if (player) SetPlayerUnit(player);
  FuzzClientAddMonsters(kMonsters, 2, x, y);
  // The first frame settles the units where they stand.
  Frame();
  const std::map<GameRoom*, i32> before = Marks(player, room);
  for (size_t at = 24; at + 5 <= size; at += 5) {
    const u8 control = data[at];
    const u8* f = data + at + 1;
    Unit* unit = Pick(control >> 2);
    const u8 type = unit ? static_cast<u8>(unit->eType) : 0;
    const u32 id = unit ? unit->dwUnitId : 1;
    const u16 px = static_cast<u16>(x + (f[1] & 31) - 16), py = static_cast<u16>(y + (f[2] & 31) - 16);
    std::vector<u8> m;
    auto b = [&m](u32 v) { m.push_back(static_cast<u8>(v)); };
    auto w = [&b](u32 v) { b(v), b(v >> 8); };
    auto d = [&w](u32 v) { w(v), w(v >> 16); };
    switch (control & 3) {
      case 0: {  // a cast on a unit
        Unit* whom = Pick(f[0]);
        b(0x99), b(type), d(id), w(kSkill), b(f[3] % 30), b(whom ? whom->eType : 1), d(whom ? whom->dwUnitId : 999),
            w(f[3] & 1);
        break;
      }
      case 1:  // a cast at a point
        b(0x9A), b(type), d(id), d(kSkill), b(f[3] % 30), w(px), w(py), w(f[3] & 1);
        break;
      case 2:  // the server ends the movement (sometimes of another skill)
        b(0xA5), b(type), d(id), w((f[0] & 1) ? kSkill : f[3]);
        break;
      default:  // the unit starts the skill toward a point or a unit, its action frame shown
        if (unit && unit->hPath) {
          UnitPath* path = static_cast<UnitPath*>(unit->hPath);
          PathSetTargetUnit(path, (f[0] & 1) ? Pick(f[0] >> 1) : nullptr);
          PathSetTargetCoords(path, px, py);
          if (ClientSkillStart(unit, kSkill, -1, 1 + f[3] % 20) && (f[0] & 2)) ClientSkillDoUsedSkill(unit);
        }
        break;
    }
    if (!m.empty()) DispatchServerMessages(m.data(), static_cast<i32>(m.size()));
    if (control & 0x20) Frame();
  }
  for (int frame = 0; frame < 300; ++frame) Frame();
  if (Unit* p = FindClientUnit(1, UNIT_PLAYER)) {
    UnitPath* path = static_cast<UnitPath*>(p->hPath);
    Check(!path || PathGetFootprintFlag(path) == kPlayerFootprint, "the player's footprint bit is not its own");
    // Rooms may have come in meanwhile; those of the start are compared.
    const std::map<GameRoom*, i32> after = Marks(p, room);
    for (const auto& [r, n] : before) {
      const auto it = after.find(r);
      Check(it == after.end() || it->second == n, "a square the player left keeps its footprint bit");
    }
  }
  ClientSetTransportSend(nullptr);
  ClientShutdown();
  *row = kept;
  return 0;
}
