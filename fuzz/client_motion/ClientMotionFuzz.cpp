// Bytes as the server's introductions of the monster classes whose pictures
// stand off their squares, and as motion set-ups of the client's units (arcs,
// bounces, drifts either way, riding on an owner that may be any unit or
// none), then 300 steps of every unit's motion with client frames among
// them: nothing halts or leaks and no sanitizer reports.
//
// Input: records of a control byte and 24 bytes (fewer when the input ends).
// Control bit 0: an introduction (monster id 1 of 8, class 1 of the five
// displaced ones and the kit's husk, square offsets); else a motion set-up of
// one of the eight monsters or the player: bits 1-3 pick the kind, bits 4-7
// the owner (0 none, 1-8 a monster, 9 the player, above: a missing unit).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Tessel/KBytes.h"
#include "VqClient/ENGINE/Particle.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/Msg.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/Player.h"
#include "VqCommon/UNITS/Units.h"
#include "fuzz/ClientFuzzSession.h"

namespace {

constexpr u16 kClasses[] = {340, 341, 342, 343, 406, 690};
constexpr u32 kFirstId = 100;

u32 Drop(const u8*, u32 length) { return length; }

i32 Word(const u8* b) { return static_cast<i32>(KLoad32(b)); }

Unit* Target(u32 pick) { return pick < 8 ? FindClientUnit(kFirstId + pick, UNIT_MONSTER) : GetPlayerUnit(); }

void SetUp(Unit* unit, u8 control, const u8* b) {
  ParticleCreate(unit);
  const u32 owner = control >> 4;
  unit->dwFlagsEx &= ~UNIT_FLAGEX_HAS_OWNER;
  if (owner) {
    unit->dwFlagsEx |= UNIT_FLAGEX_HAS_OWNER;
    unit->dwOwnerType = owner == 9 ? UNIT_PLAYER : UNIT_MONSTER;
    unit->dwOwnerId = owner == 9 ? 1 : kFirstId + owner - 1;
  }
  switch ((control >> 1) & 7) {
    case 0:
      ParticleStartArc(unit, Word(b), Word(b + 4) % 100000);
      break;
    case 1:
      ParticleSetPosition(unit, b[0] - 128, b[1] - 128, b[2] - 128);
      ParticleSetVelocity(unit, Word(b + 4), Word(b + 8), Word(b + 12), b[3] & 1);
      ParticleSetBounce(unit, b[16], Word(b + 20));
      break;
    case 2:
    case 3:
      ParticleSetPosition(unit, b[0] - 128, b[1] - 128, b[2] - 128);
      ParticleSetVelocity(unit, Word(b + 4), Word(b + 8), Word(b + 12), b[3] & 1);
      ParticleSetAcceleration(unit, static_cast<i8>(b[16]), static_cast<i8>(b[17]), static_cast<i8>(b[18]), b[3] & 2);
      ParticleSetLimit(unit, static_cast<i8>(b[19]), static_cast<i8>(b[20]), static_cast<i8>(b[21]), b[3] & 4);
      ParticleSetLimitAbove(unit, (control >> 1) & 1);
      break;
    case 4:
      ParticleSetFollowOwner(unit, 1);
      break;
    case 5:
      ParticleRestart(unit);
      break;
    case 6:
      ParticleStop(unit);
      ParticleClearTimed(unit);
      break;
    default:
      ParticleFree(unit);
      break;
  }
}

void StepAll(Unit* unit) { ParticleUpdate(unit); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzClientKitOpen("client_motion");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  u16 x = 0, y = 0;
  FuzzClientSessionStart(Drop, &x, &y);
  FuzzClientDispatch({0x0B, UNIT_PLAYER, 1, 0, 0, 0});
  if (Unit* p = FindClientUnit(1, UNIT_PLAYER)) SetPlayerUnit(p);

  for (size_t at = 0; at < size;) {
    const u8 control = data[at];
    u8 b[24] = {};
    const size_t n = std::min<size_t>(sizeof(b), size - at - 1);
    std::memcpy(b, data + at + 1, n);
    at += 1 + n;
    if (control & 1) {
      std::vector<u8> m(13, 0);
      m[0] = 0xAC;
      KStore32(m.data() + 1, kFirstId + (b[0] & 7));
      KStore16(m.data() + 5, kClasses[b[1] % 6]);
      KStore16(m.data() + 7, static_cast<u16>(x + (b[2] & 15) - 8));
      KStore16(m.data() + 9, static_cast<u16>(y + (b[3] & 15) - 8));
      m[11] = 100;
      m[12] = static_cast<u8>(m.size());
      DispatchServerMessages(m.data(), static_cast<i32>(m.size()));
    } else if (Unit* unit = Target(b[23] % 9)) {
      SetUp(unit, control, b);
    }
  }
  for (int step = 0; step < 300; ++step) {
    ClientForEachMonsterUnit(StepAll);
    ClientForEachPlayerUnit(StepAll);
    if (step % 50 == 0) {
      PlatTestClockAdvanceTo(PlatTestClockNow() + 40);
      ClientGameFrame();
    }
  }
  ClientSetTransportSend(nullptr);
  ClientShutdown();
  return 0;
}
