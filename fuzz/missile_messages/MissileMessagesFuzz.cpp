// Bytes as the server's missile messages (0x73), its event sounds (0x2C) and
// creation records over the kit's missile rows, with client frames between,
// into a client session with an act, its entry room and a controlled player,
// then 300 frames: nothing halts or leaks, and every client missile keeps its
// record with frames left within its total.
//
// Input: records of a control byte (bits 0-1 pick 0x73, 0x2C or a creation
// record, bit 4: a client frame after it), a length byte and that many bytes
// (fewer when the input ends, the rest read as zeros).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Tessel/KBytes.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/Msg.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/Missile.h"
#include "VqClient/UNIT/Player.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/SKILLS/MissileData.h"
#include "VqCommon/UNITS/Units.h"
#include "fuzz/ClientFuzzSession.h"

namespace {

u32 Drop(const u8*, u32 length) { return length; }

void Sane(Unit* missile) {
  FuzzCheck(MissileGetData(missile) != nullptr);
  FuzzCheck(MissileGetCurrentFrame(missile) <= 0x7FFF);
}

void Frame() {
  PlatTestClockAdvanceTo(PlatTestClockNow() + 40);
  ClientGameFrame();
  PlayerClickFrameReset();
  ClientUnitRowForEach(LocalClientUnitTableRow(UNIT_MISSILE), Sane);
}

struct Bytes {
  u8 b[40] = {};
  i32 Offset(u32 i) const { return static_cast<i32>(b[i] & 31) - 16; }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzClientKitOpen("missile_messages");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  u16 x = 0, y = 0;
  FuzzClientSessionStart(Drop, &x, &y);
  FuzzClientDispatch({0x0B, UNIT_PLAYER, 1, 0, 0, 0});
  Unit* player = FindClientUnit(1, UNIT_PLAYER);
  if (player) SetPlayerUnit(player);
  const i32 rows = sgtDataTables.nNumMissiles;
  for (size_t at = 0; at + 2 <= size;) {
    const u8 control = data[at];
    const size_t n = std::min<size_t>(data[at + 1], size - at - 2);
    Bytes in;
    std::memcpy(in.b, data + at + 2, std::min<size_t>(n, sizeof(in.b)));
    at += 2 + n;
    switch (control & 3) {
      case 0: {
        u8 m[32] = {0x73};
        std::memcpy(m + 1, in.b, 31);
        KStore16(m + 5, static_cast<u16>(in.b[4] % (rows + 2)));
        KStore32(m + 7, static_cast<u32>(x + in.Offset(6)));
        KStore32(m + 11, static_cast<u32>(y + in.Offset(10)));
        if (in.b[14] & 1) {
          KStore32(m + 15, static_cast<u32>(x + in.Offset(14)));
          KStore32(m + 19, static_cast<u32>(y + in.Offset(18)));
        }
        m[25] = in.b[24] & 1 ? UNIT_PLAYER : UNIT_MONSTER;
        KStore32(m + 26, in.b[25] & 1 ? 1u : KLoad32(m + 26));
        DispatchServerMessages(m, sizeof(m));
        break;
      }
      case 1: {
        u8 m[8] = {0x2C, static_cast<u8>(in.b[0] % 6), 1, 0, 0, 0, in.b[1], in.b[2]};
        if (in.b[3] & 1) std::memcpy(m + 2, in.b + 4, 4);
        DispatchServerMessages(m, sizeof(m));
        break;
      }
      default: {
        ClientMissileParams p{};
        p.flags = (static_cast<u32>(in.b[0]) | static_cast<u32>(in.b[1]) << 8) & 0xEF3F;
        p.flags |= CLT_MISSILE_AT_POINT;
        p.owner = in.b[2] & 1 ? player : nullptr;
        p.missile = static_cast<i32>(in.b[3] % (rows + 2)) - 1;
        p.x = x + in.Offset(4);
        p.y = y + in.Offset(5);
        p.targetX = in.Offset(6) + ((p.flags & CLT_MISSILE_TARGET_POINT) ? x : 0);
        p.targetY = in.Offset(7) + ((p.flags & CLT_MISSILE_TARGET_POINT) ? y : 0);
        p.height = in.b[8];
        p.velocity = static_cast<i8>(in.b[9]);
        p.level = in.b[10];
        p.loops = in.b[11] & 15;
        p.elapsed = in.b[12];
        p.activateOffset = in.b[13];
        p.range = static_cast<i16>(in.b[14] | in.b[15] << 8);
        p.forceLight = in.b[16] & 1;
        ClientCreateMissile(&p);
        break;
      }
    }
    if (control & 0x10) Frame();
  }
  for (int frame = 0; frame < 300; ++frame) Frame();
  ClientSetTransportSend(nullptr);
  ClientShutdown();
  return 0;
}
