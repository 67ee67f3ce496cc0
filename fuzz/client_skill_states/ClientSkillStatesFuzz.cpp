// Bytes as the server's skill effect and state messages (0x93, 0x99, 0x9A,
// 0xA3, 0xA7-0xAA) over the kit's skills and states, about the controlled
// player and two kit monsters beside it, with client frames between: nothing
// halts or leaks, and every unit keeps a mode of its kind's table.
//
// Input: records of a control byte (bits 0-2 pick the message, bit 3: a
// client frame after it, bit 4: a right-hand press of the player's skill), a
// length byte and that many bytes (fewer when the input ends). The first
// byte names the unit (the player or a monster) and the second the skill or
// state (from the kit's rows, or raw); the rest fill the message's fields.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Tessel/KBytes.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/Msg.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/Player.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/Units.h"
#include "fuzz/ClientFuzzSession.h"

namespace {

constexpr u8 kKinds[] = {0x93, 0x99, 0x9A, 0xA3, 0xA7, 0xA8, 0xA9, 0xAA};
// The kit's attack, bolt, aura, a town skill and a row past the table.
constexpr u16 kSkills[] = {0, 200, 201, 188, 1, 9, 4000};
constexpr u32 kMonsters[] = {100, 101};

u32 Drop(const u8*, u32 length) { return length; }

void ModeInRange(Unit* unit) { FuzzCheck(UnitGetMode(unit) < 20); }

struct Target {
  u8 type;
  u32 id;
};
Target Pick(u8 b) {
  if ((b & 3) == 0) return {UNIT_PLAYER, 1};
  if ((b & 3) == 3) return {UNIT_MONSTER, 999};  // no such unit
  return {UNIT_MONSTER, kMonsters[(b & 3) - 1]};
}

std::vector<u8> Build(u8 kind, const u8* in, size_t n, u16 x, u16 y) {
  u8 f[32] = {};
  std::memcpy(f, in, std::min<size_t>(n, sizeof(f)));
  const Target who = Pick(f[0]), whom = Pick(f[0] >> 2);
  const u16 skill = (f[1] & 0x80) ? static_cast<u16>(f[1] | (f[2] << 8)) : kSkills[f[1] % 7];
  const u16 px = static_cast<u16>(x + (f[3] & 15) - 8), py = static_cast<u16>(y + (f[4] & 15) - 8);
  std::vector<u8> m;
  auto b = [&m](u32 v) { m.push_back(static_cast<u8>(v)); };
  auto w = [&b](u32 v) { b(v), b(v >> 8); };
  auto d = [&w](u32 v) { w(v), w(v >> 16); };
  switch (kind) {
    case 0x93:
      b(kind), d(who.id), b(f[5]), b(f[6] % 8), b(f[7] % 6);
      break;
    case 0x99:
      b(kind), b(who.type), d(who.id), w(skill), b(f[5]), b(whom.type), d(whom.id), w(f[6] & 1);
      break;
    case 0x9A:
      b(kind), b(who.type), d(who.id), d(skill | (f[7] << 16)), b(f[5]), w((f[6] & 0x40) ? 0 : px), w(py), w(f[6] & 1);
      break;
    case 0xA3:
      b(kind), b(f[5] % 5), w(skill), w(f[6]), b(who.type), d(who.id), b(whom.type), d((f[7] & 1) ? whom.id : 0xFFFFFFFFu),
          d(px), d((f[7] & 2) ? 0 : py);
      break;
    case 0xA7:
    case 0xA9:
      b(kind), b(who.type), d(who.id), b(f[1]);
      break;
    case 0xA8:
    case 0xAA: {
      const size_t bits = n > 8 ? std::min<size_t>(n - 8, 120) : 0;
      const u32 head = kind == 0xA8 ? 8 : 7;
      b(kind), b(who.type), d(who.id), b(static_cast<u32>(head + bits));
      if (kind == 0xA8) b(f[1]);
      for (size_t i = 0; i < bits; ++i) b(in[8 + i]);
      break;
    }
    default:
      break;
  }
  return m;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzClientKitOpen("client_skill_states");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  u16 x = 0, y = 0;
  FuzzClientSessionStart(Drop, &x, &y);
  FuzzClientDispatch({0x0B, UNIT_PLAYER, 1, 0, 0, 0});
  Unit* player = FindClientUnit(1, UNIT_PLAYER);
  if (player) SetPlayerUnit(player);
  FuzzClientAddMonsters(kMonsters, 2, x, y);
  for (size_t at = 0; at + 2 <= size;) {
    const u8 control = data[at];
    const size_t n = std::min<size_t>(data[at + 1], size - at - 2);
    const u8* in = data + at + 2;
    at += 2 + n;
    const std::vector<u8> m = Build(kKinds[control & 7], in, n, x, y);
    if (!m.empty()) DispatchServerMessages(m.data(), static_cast<i32>(m.size()));
    if ((control & 0x10) && GetPlayerUnit()) {
      ClientRequestAction(12, GetPlayerUnit(), x + 4, y + 1);
    }
    if (control & 0x08) {
      PlatTestClockAdvanceTo(PlatTestClockNow() + 40);
      ClientGameFrame();
      PlayerClickFrameReset();
    }
    ClientForEachMonsterUnit(ModeInRange);
  }
  for (int frame = 0; frame < 25; ++frame) {
    PlatTestClockAdvanceTo(PlatTestClockNow() + 40);
    ClientGameFrame();
    ClientForEachMonsterUnit(ModeInRange);
  }
  ClientSetTransportSend(nullptr);
  ClientShutdown();
  return 0;
}
