// Bytes as the server's monster introductions, unique upgrades (0x57), event
// messages (0x89) and mode messages of the kit's classes, with client frames
// between and 300 frames at the end, into a client session that holds an
// act, its entry room, its critters and a controlled player: nothing halts
// or leaks, and every client monster stays in a mode below 16.
//
// Input: records of a control byte (bits 0-3 pick the message among kKinds,
// bit 4: a client frame after it), a length byte and that many bytes (fewer
// when the input ends). An introduction takes its monster id (1 of 8), class
// (1 of the kit's 3), square offsets and life from its first five bytes and
// its bit stream from the rest; an upgrade names 1 of the 8 ids and takes
// the unit type (1 three times in four), the name seed and the modifiers
// from the bytes; the other messages name 1 of the 8 ids and take the rest
// of their fixed length from the bytes.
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

constexpr u8 kKinds[] = {0xAC, 0x57, 0x57, 0x89, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x67, 0x68, 0x69, 0x6A, 0x6D};
constexpr u16 kClasses[] = {690, 691, 692};  // the kit's husk, thrall and gnawer
constexpr u32 kFirstId = 100;
constexpr int kEndFrames = 300;

u32 Drop(const u8*, u32 length) { return length; }

void ModeBelow16(Unit* unit) { FuzzCheck(UnitGetMode(unit) < 16); }
void LocalModesBelow16() { ClientUnitRowForEach(LocalClientUnitTableRow(UNIT_MONSTER), ModeBelow16); }

std::vector<u8> Introduction(const u8* in, size_t n, u16 x, u16 y) {
  u8 head[5] = {};
  std::memcpy(head, in, std::min<size_t>(n, 5));
  const size_t bits = n > 5 ? std::min<size_t>(n - 5, 200) : 0;
  std::vector<u8> m(13 + bits);
  m[0] = 0xAC;
  KStore32(m.data() + 1, kFirstId + (head[0] & 7));
  KStore16(m.data() + 5, kClasses[head[1] % 3]);
  KStore16(m.data() + 7, static_cast<u16>(x + (head[2] & 15) - 8));
  KStore16(m.data() + 9, static_cast<u16>(y + (head[3] & 15) - 8));
  m[11] = head[4];
  m[12] = static_cast<u8>(m.size());
  if (bits) std::memcpy(m.data() + 13, in + 5, bits);
  return m;
}

std::vector<u8> Upgrade(const u8* in, size_t n) {
  u8 b[10] = {};
  std::memcpy(b, in, std::min<size_t>(n, sizeof(b)));
  std::vector<u8> m(14, 0);
  m[0] = 0x57;
  KStore32(m.data() + 1, kFirstId + (b[0] & 7));
  m[5] = (b[1] & 3) ? static_cast<u8>(UNIT_MONSTER) : b[1];
  std::memcpy(m.data() + 6, b + 2, 8);
  return m;
}

std::vector<u8> AboutAMonster(u8 id, const u8* in, size_t n) {
  const i32 size = ServerMessageTable[id].size;
  if (size < 2) return {};
  std::vector<u8> m(static_cast<size_t>(size), 0);
  m[0] = id;
  std::memcpy(m.data() + 1, in, std::min<size_t>(n, m.size() - 1));
  if (size < 6) return m;
  const u32 monster = kFirstId + (n ? in[0] & 7 : 0);
  if (id >= 0x0C && id <= 0x10) {
    m[1] = UNIT_MONSTER;
    KStore32(m.data() + 2, monster);
  } else if (id != 0x89) {
    KStore32(m.data() + 1, monster);
  }
  return m;
}

void Frame() {
  PlatTestClockAdvanceTo(PlatTestClockNow() + 40);
  ClientGameFrame();
  PlayerClickFrameReset();
  ClientForEachMonsterUnit(ModeBelow16);
  LocalModesBelow16();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzClientKitOpen("client_uniques");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  u16 x = 0, y = 0;
  FuzzClientSessionStart(Drop, &x, &y);
  FuzzClientDispatch({0x0B, UNIT_PLAYER, 1, 0, 0, 0});
  if (Unit* p = FindClientUnit(1, UNIT_PLAYER)) SetPlayerUnit(p);

  for (size_t at = 0; at + 2 <= size;) {
    const u8 control = data[at];
    const size_t n = std::min<size_t>(data[at + 1], size - at - 2);
    const u8* in = data + at + 2;
    at += 2 + n;
    const u8 kind = kKinds[(control & 0x0F) % sizeof(kKinds)];
    const std::vector<u8> m = kind == 0xAC ? Introduction(in, n, x, y) : kind == 0x57 ? Upgrade(in, n) : AboutAMonster(kind, in, n);
    if (!m.empty()) DispatchServerMessages(m.data(), static_cast<i32>(m.size()));
    if (control & 0x10) Frame();
    ClientForEachMonsterUnit(ModeBelow16);
  }
  for (int frame = 0; frame < kEndFrames; ++frame) Frame();
  ClientSetTransportSend(nullptr);
  ClientShutdown();
  return 0;
}
