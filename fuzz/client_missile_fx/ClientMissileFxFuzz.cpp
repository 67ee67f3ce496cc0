// Bytes as kit missile rows (any per-frame and hit slot, their parameters
// and sub-missiles) and as the server's missile and state messages (0x73,
// 0xA7-0xAA) over them, about the controlled player and a kit monster, then
// 300 client frames: nothing halts or leaks and the client never holds more
// missiles than its cap.
//
// Input: records of a control byte (bits 0-2: 0-3 reshape a row, 4 a missile
// message, 5-7 a state message, its kind from the first byte; bit 3: a client frame after it), a length
// byte and that many bytes (fewer when the input ends).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Tessel/KBytes.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/Msg.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/Missile.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Missiles.h"
#include "VqCommon/DATATBLS/States.h"
#include "VqCommon/UNITS/Units.h"
#include "fuzz/ClientFuzzSession.h"

namespace {

// The rows the input may reshape (restored after each run).
constexpr i32 kRows = 8;
constexpr u32 kMonster = 100;
constexpr u8 kStateKinds[] = {0xA7, 0xA8, 0xA9, 0xAA};

u32 Drop(const u8*, u32 length) { return length; }

// A row's functions, parameters and sub-missiles from the bytes.
void Reshape(MissilesRecord* r, const u8* in, size_t n) {
  u8 f[40] = {};
  std::memcpy(f, in, std::min<size_t>(n, sizeof(f)));
  auto sub = [&](u8 b) { return static_cast<u16>(b == 0xFF ? 0xFFFF : b % (kRows + 2)); };
  auto par = [&](u8 b) { return static_cast<i32>(static_cast<i8>(b)); };
  r->nCltDoFunc = static_cast<i16>(f[0] % 96);
  r->nCltHitFunc = static_cast<i16>(f[1] % 86);
  r->wCltSubMissile1 = sub(f[2]);
  r->wCltSubMissile2 = sub(f[3]);
  r->wCltSubMissile3 = sub(f[4]);
  r->wCltHitSubMissile1 = sub(f[5]);
  r->wCltHitSubMissile2 = sub(f[6]);
  r->wCltHitSubMissile3 = sub(f[7]);
  r->wCltHitSubMissile4 = sub(f[8]);
  r->wHitSubMissile1 = sub(f[9]);
  r->nCltParam1 = par(f[10]);
  r->nCltParam2 = par(f[11]);
  r->nCltParam3 = par(f[12]);
  r->nCltParam4 = par(f[13]);
  r->nCltParam5 = par(f[14]);
  r->nCHitPar1 = par(f[15]);
  r->nCHitPar2 = par(f[16]);
  r->nCHitPar3 = par(f[17]);
  r->nParam1 = par(f[18]);
  r->nParam2 = par(f[19]);
  r->nRange = static_cast<i16>(f[20]);
  r->nLevRange = static_cast<i16>(par(f[21]));
  r->nVel = f[22] & 31;
  r->nInitSteps = f[23];
  r->nSubStart = f[24] & 15;
  r->nSubStop = f[25] & 15;
  r->nAnimLen = f[26] & 31;
  r->nLight = f[27] & 15;
  r->nRandStart = par(f[28]);
  r->dwFlags |= MISSILE_TOWN;
}

std::vector<u8> MissileMessage(const u8* in, size_t n, u16 x, u16 y) {
  u8 f[12] = {};
  std::memcpy(f, in, std::min<size_t>(n, sizeof(f)));
  std::vector<u8> m(32, 0);
  m[0] = 0x73;
  KStore16(m.data() + 5, static_cast<u16>((f[0] & 0x80) ? f[0] | (f[1] << 8) : f[0] % kRows));
  KStore32(m.data() + 7, static_cast<u32>(x + (f[2] & 7) - 3));
  KStore32(m.data() + 11, static_cast<u32>(y + (f[3] & 7) - 3));
  KStore32(m.data() + 15, (f[4] & 1) ? 0u : static_cast<u32>(x + (f[5] & 15) - 8));
  KStore32(m.data() + 19, static_cast<u32>(y + (f[6] & 15) - 8));
  KStore16(m.data() + 23, static_cast<u16>(f[7] | (f[8] << 8)));
  m[25] = (f[9] & 1) ? UNIT_MONSTER : UNIT_PLAYER;
  KStore32(m.data() + 26, (f[9] & 1) ? kMonster : 1);
  m[30] = f[10];
  m[31] = f[11] & 3;
  return m;
}

std::vector<u8> StateMessage(u8 kind, const u8* in, size_t n) {
  u8 f[4] = {};
  std::memcpy(f, in, std::min<size_t>(n, sizeof(f)));
  std::vector<u8> m;
  auto b = [&m](u32 v) { m.push_back(static_cast<u8>(v)); };
  const u32 type = (f[0] & 1) ? UNIT_MONSTER : UNIT_PLAYER, id = (f[0] & 1) ? kMonster : 1;
  b(kind), b(type), b(id), b(id >> 8), b(id >> 16), b(id >> 24);
  if (kind == 0xA7 || kind == 0xA9) {
    b(f[1]);
    return m;
  }
  const size_t bits = n > 4 ? std::min<size_t>(n - 4, 80) : 0;
  b(static_cast<u32>((kind == 0xA8 ? 8 : 7) + bits));
  if (kind == 0xA8) b(f[1]);
  for (size_t i = 0; i < bits; ++i) b(in[4 + i]);
  return m;
}

void Frame() {
  PlatTestClockAdvanceTo(PlatTestClockNow() + 40);
  ClientGameFrame();
  FuzzCheck(MissileCltCount() <= CLT_MISSILE_CAP);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzClientKitOpen("client_missile_fx");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096 || sgtDataTables.nNumMissiles < kRows) return 0;
  std::vector<MissilesRecord> kept(sgtDataTables.ptMissiles, sgtDataTables.ptMissiles + kRows);
  std::vector<StatesRecord> keptStates(sgtDataTables.ptStates, sgtDataTables.ptStates + sgtDataTables.nNumStates);
  u16 x = 0, y = 0;
  FuzzClientSessionStart(Drop, &x, &y);
  FuzzClientDispatch({0x0B, UNIT_PLAYER, 1, 0, 0, 0});
  if (Unit* player = FindClientUnit(1, UNIT_PLAYER)) SetPlayerUnit(player);
  std::vector<u8> monster(13, 0);
  monster[0] = 0xAC;
  KStore32(monster.data() + 1, kMonster);
  KStore16(monster.data() + 5, 690);
  KStore16(monster.data() + 7, static_cast<u16>(x + 3));
  KStore16(monster.data() + 9, y);
  monster[11] = 128;
  monster[12] = 13;
  FuzzClientDispatch(monster);
  for (size_t at = 0; at + 2 <= size;) {
    const u8 control = data[at];
    const size_t n = std::min<size_t>(data[at + 1], size - at - 2);
    const u8* in = data + at + 2;
    at += 2 + n;
    const u8 op = control & 7;
    if (op < 4) {
      // The row and, from its last bytes, a state's set and remove slots and missile.
      Reshape(&sgtDataTables.ptMissiles[(in && n ? in[0] : 0) % kRows], n > 1 ? in + 1 : in, n > 1 ? n - 1 : 0);
      if (n > 32 && sgtDataTables.nNumStates > 0) {
        StatesRecord* s = &sgtDataTables.ptStates[in[30] % sgtDataTables.nNumStates];
        s->nSetFunc = static_cast<i16>(in[31] % 34);
        s->nRemFunc = static_cast<i16>(in[32] % 33);
        s->wMissile = static_cast<u16>(in[31] & 0x80 ? 0xFFFF : in[32] % (kRows + 2));
      }
    } else {
      const std::vector<u8> m =
          op == 4 ? MissileMessage(in, n, x, y) : StateMessage(kStateKinds[(n ? in[0] >> 1 : 0) & 3], in, n);
      DispatchServerMessages(m.data(), static_cast<i32>(m.size()));
    }
    if (control & 0x08) Frame();
  }
  for (int frame = 0; frame < 300; ++frame) Frame();
  ClientSetTransportSend(nullptr);
  ClientShutdown();
  std::copy(kept.begin(), kept.end(), sgtDataTables.ptMissiles);
  std::copy(keptStates.begin(), keptStates.end(), sgtDataTables.ptStates);
  return 0;
}
