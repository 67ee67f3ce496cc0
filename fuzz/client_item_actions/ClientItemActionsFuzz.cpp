// Bytes as the server's item moves (0x9C and 0x9D over records of the kit's
// item rows, then mutated) and its small item messages (0x3E-0x42, 0x7C,
// 0x7D, 0x92) to a client whose player holds some of those items, with
// client frames among them: nothing halts or leaks, and every client item
// is in at most one inventory, listed there, and the cursor shows a unit the
// client holds.
//
// Input: records of a control byte and 15 bytes (fewer when the input ends).
// Control bits 0-1: 0 an item move: b0 the action, b1 the item id (of 8),
// b2 the owner (the player, a monster, an item, a missing unit), b3 the kit
// row, b4 mode, b5 page, b6 body location, b7 x, b8 y, b9-10 header flags,
// b11-14 two mutations (offset, xor) of the record; 1 a small message (b0
// picks its id, the rest its bytes, ids among the items'); 2 frames (b0 & 7).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Tessel/KBytes.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/Msg.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/tests/ItemRecordKit.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/UNITS/Units.h"
#include "fuzz/ClientFuzzSession.h"

namespace {

constexpr u32 kFirstItem = 500, kMonster = 100;
constexpr const char* kRows[] = {"hp1 ", "hlm ", "swd ", "shd ", "gmr ", "isc ", "rin ", "bow ", "aqv ", "gld "};
constexpr u8 kSmall[] = {0x3E, 0x3F, 0x40, 0x42, 0x7C, 0x7D, 0x92};

u32 Drop(const u8*, u32 length) { return length; }

void Move(const u8* b, u16 x, u16 y) {
  const u8 action = b[0] % 26;
  const u32 id = kFirstItem + (b[1] & 7);
  const bool ground = b[4] % 8 == 3 || b[4] % 8 == 5;
  // On the ground a square near the player's, else a cell.
  const i32 cx = ground ? x + (b[7] & 15) - 8 : b[7], cy = ground ? y + (b[8] & 15) - 8 : b[8];
  std::vector<u8> r = vqtest::ItemRecord(kRows[b[3] % 10], b[4], b[5], b[6], cx, cy, KLoad16(b + 9));
  if (r.empty()) return;
  for (int k = 0; k < 2; ++k) r[b[11 + 2 * k] % r.size()] ^= b[12 + 2 * k];
  const bool owned = b[2] & 0x80;
  const u32 pick = (b[2] >> 1) & 3;
  const u32 type = !owned ? 0xFFu : pick == 0 ? u32{UNIT_PLAYER} : pick == 1 ? u32{UNIT_MONSTER} : u32{UNIT_ITEM};
  const u32 owner = pick == 0 ? 1 : pick == 1 ? kMonster : pick == 2 ? kFirstItem + ((b[2] >> 3) & 7) : 9999;
  std::vector<u8> m = vqtest::ItemActionMessage(action, id, type, owner, r, static_cast<u8>(b[2] & 1));
  DispatchServerMessages(m.data(), static_cast<i32>(m.size()));
}

void Small(const u8* b, size_t n) {
  const u8 id = kSmall[b[0] % sizeof(kSmall)];
  std::vector<u8> m(b, b + n);
  m[0] = id;
  // The dispatcher's length rule decides; a fixed message is cut or padded
  // to its size.
  if (id == 0x3E) {
    m[1] = static_cast<u8>(std::min<size_t>(m.size(), 2 + (b[1] & 15)));
    m.resize(m[1]);
  } else {
    m.resize(static_cast<size_t>(ServerMessageTable[id].size), 0);
  }
  // Name the fuzzer's own units where the message carries an id.
  if (id == 0x40 && m.size() >= 5) KStore32(m.data() + 1, kFirstItem + (b[1] & 7));
  if ((id == 0x3F) && m.size() >= 6) KStore32(m.data() + 2, kFirstItem + (b[2] & 7));
  if ((id == 0x42 || id == 0x7C || id == 0x92) && m.size() >= 6) {
    m[1] = b[1] & 1 ? UNIT_PLAYER : UNIT_ITEM;
    KStore32(m.data() + 2, b[1] & 1 ? 1 : kFirstItem + (b[2] & 7));
  }
  if (id == 0x7D && m.size() >= 18) {
    m[1] = UNIT_PLAYER;
    KStore32(m.data() + 2, 1);
    KStore32(m.data() + 6, kFirstItem + (b[2] & 7));
    KStore32(m.data() + 10, (b[3] & 3) << 8);
  }
  DispatchServerMessages(m.data(), static_cast<i32>(m.size()));
}

// Every item in at most one inventory, and listed there; the cursor shows
// nothing or a unit the client holds.
void CheckItems() {
  ClientUnitRowForEach(ClientUnitTableRow(UNIT_ITEM), [](Unit* u) {
    InventoryNode* node = INVENTORYGetItemNode(u);
    if (!node || !node->inventory) return;
    FuzzCheck(INVENTORYIsValid(node->inventory));
    FuzzCheck(INVENTORYGetCursorItem(node->inventory) == u || INVENTORYIsItemInInventory(node->inventory, u));
  });
  Unit* cursor = GetCursorItem();
  FuzzCheck(!cursor || FindClientUnit(cursor->dwUnitId, UNIT_ITEM) == cursor);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzClientKitOpen("client_item_actions");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  u16 x = 0, y = 0;
  FuzzClientSessionStart(Drop, &x, &y);
  FuzzClientDispatch({0x0B, UNIT_PLAYER, 1, 0, 0, 0});
  if (Unit* p = FindClientUnit(1, UNIT_PLAYER)) SetPlayerUnit(p);
  // A monster with an inventory to own items.
  std::vector<u8> monster(13, 0);
  monster[0] = 0xAC;
  KStore32(monster.data() + 1, kMonster);
  KStore16(monster.data() + 5, 1);
  KStore16(monster.data() + 7, x);
  KStore16(monster.data() + 9, y);
  monster[11] = 100;
  monster[12] = 13;
  FuzzClientDispatch(monster);
  if (Unit* m = FindClientUnit(kMonster, UNIT_MONSTER))
    if (!m->pInventory) INVENTORYAlloc(nullptr, m);

  for (size_t at = 0; at < size;) {
    const u8 control = data[at];
    u8 b[15] = {};
    const size_t n = std::min<size_t>(sizeof(b), size - at - 1);
    std::memcpy(b, data + at + 1, n);
    at += 1 + n;
    switch (control & 3) {
      case 0:
        Move(b, x, y);
        break;
      case 1:
        Small(b, sizeof(b));
        break;
      default:
        for (u32 f = 0; f <= (b[0] & 7u); ++f) {
          PlatTestClockAdvanceTo(PlatTestClockNow() + 40);
          ClientGameFrame();
        }
        break;
    }
    CheckItems();
  }
  ClientSetTransportSend(nullptr);
  ClientShutdown();
  return 0;
}
