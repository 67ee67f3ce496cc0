// Bytes as the server's announcements of the kit's object classes, their
// mode messages of any kind, byte and mode, shrine operations, portal data
// and owner names, with client frames and drawn world views between, into a
// client session that holds an act, its entry room and a controlled player:
// nothing halts or leaks, and every client object stays in a mode below 8.
//
// Input: records of a control byte (bits 0-2 pick the message among kKinds,
// bit 4: a client frame after it, bit 5: the world view drawn after that), a
// length byte and that many bytes (fewer when the input ends). An
// announcement takes its object id (1 of 8), class (1 of the kit's rows or
// any class), square offsets, mode and object byte from its first bytes; the
// other messages name 1 of the 8 ids and take the rest of their fixed length
// from the bytes.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Corbel/Src/SysInfo.h"
#include "Platform/PlatWindow.h"
#include "Tessel/KBytes.h"
#include "Tessel/KMsg.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/Msg.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/GAME/View.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/Player.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/UNITS/Units.h"
#include "VqWin/Src/VqWinMain.h"
#include "fuzz/ClientFuzzSession.h"
#include "media/VqGfx.h"
#include "media/testing/VqGfxTestRenderers.h"

namespace {

constexpr u8 kKinds[] = {0x51, 0x0E, 0x0E, 0x4D, 0x60, 0x82, 0x51, 0x0E};
constexpr u32 kFirstId = 200;
RendererInterface gRenderer{};

u32 Drop(const u8*, u32 length) { return length; }

void ModeBelow8(Unit* unit) { FuzzCheck(UnitGetMode(unit) < 8); }

// The kit's object rows (its placeholder rows carry the token "NU").
std::vector<u16> KitClasses() {
  std::vector<u16> classes;
  for (i32 c = 0; c < DataTablesGetObjectsCount(); ++c)
    if (std::strncmp(DataTablesGetObjectsRecord(c)->szToken, "NU", 2) != 0) classes.push_back(static_cast<u16>(c));
  return classes;
}

std::vector<u8> Announcement(const u8* in, size_t n, u16 x, u16 y) {
  static const std::vector<u16> classes = KitClasses();
  u8 head[7] = {};
  std::memcpy(head, in, std::min<size_t>(n, sizeof(head)));
  std::vector<u8> m(14, 0);
  m[0] = 0x51;
  m[1] = UNIT_OBJECT;
  KStore32(m.data() + 2, kFirstId + (head[0] & 7));
  // Mostly kit rows; now and then any class at all.
  const u16 cls = (head[1] & 0x80) ? static_cast<u16>(head[1] << 8 | head[2]) : classes[head[2] % classes.size()];
  KStore16(m.data() + 6, cls);
  KStore16(m.data() + 8, static_cast<u16>(x + (head[3] & 15) - 8));
  KStore16(m.data() + 10, static_cast<u16>(y + (head[4] & 15) - 8));
  m[12] = head[5] & 0x8F;
  m[13] = head[6];
  return m;
}

// A fixed-length message about one of the eight objects.
std::vector<u8> AboutAnObject(u8 id, const u8* in, size_t n) {
  const i32 size = ServerMessageTable[id].size;
  if (size < 6) return {};
  std::vector<u8> m(static_cast<size_t>(size), 0);
  m[0] = id;
  std::memcpy(m.data() + 1, in, std::min<size_t>(n, m.size() - 1));
  const u32 object = kFirstId + (n ? in[0] & 7 : 0);
  switch (id) {
    case 0x0E:
    case 0x4D:
      m[1] = UNIT_OBJECT;
      KStore32(m.data() + 2, object);
      if (id == 0x0E && n > 1 && !(in[1] & 0x80)) m[6] = (in[1] & 1) ? 21 : 3;
      break;
    case 0x60:
      KStore32(m.data() + 3, object);
      break;
    case 0x82:
      KStore32(m.data() + 21, object);
      KStore32(m.data() + 25, n > 1 && (in[1] & 1) ? object ^ 1 : 0xFFFFFFFFu);
      break;
    default:
      break;
  }
  return m;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzClientKitOpen("client_objects");
  SysFillSystemInfo();
  PlatLayerSetHeadless(true);
  PlatMsgReset();
  gRenderer = *vqgfxtest::MemoryRenderer();
  vqgfxtest::InstallRenderer(1, &gRenderer);
  if (VqWinStartGraphics(nullptr, 1, 1, 1) != 1u || VqWinInit(1, 0) != 1u) std::abort();
  ViewBuildLightRamps();
  std::atexit([] {
    ViewFreeLightRamps();
    VqWinShutdown();
    VqGfxShutdown();
    vqgfxtest::ClearRenderers();
    KMsgUnregisterAllWindows();
  });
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
    const u8 kind = kKinds[control & 0x07];
    const std::vector<u8> m = kind == 0x51 ? Announcement(in, n, x, y) : AboutAnObject(kind, in, n);
    if (!m.empty()) DispatchServerMessages(m.data(), static_cast<i32>(m.size()));
    if (control & 0x10) {
      PlatTestClockAdvanceTo(PlatTestClockNow() + 40 + (control & 0x08 ? 600 : 0));
      ClientGameFrame();
      PlayerClickFrameReset();
      if (control & 0x20) ViewDrawWorld();
    }
    ClientForEachObjectUnit(ModeBelow8);
  }
  for (int frame = 0; frame < 25; ++frame) {
    PlatTestClockAdvanceTo(PlatTestClockNow() + 40);
    ClientGameFrame();
    ClientForEachObjectUnit(ModeBelow8);
  }
  ViewDrawWorld();
  SetPlayerUnit(nullptr);
  ClientSetTransportSend(nullptr);
  ClientShutdown();
  return 0;
}
