/*
 * Prints what a shop interaction looks like after a game step, as three groups of text: the
 * panel's state, gold as client and server see it, and the NPC's stock. Each group is built in
 * full and compared with the text remembered from the last call, and only a changed group is
 * printed. The server's gold is read under the game lock, the rest from the client.
 */
#include "PlayShop.h"

#include <string>

#include "VqClient/GAME/Game.h"
#include "VqClient/UI/inv.h"
#include "VqClient/UI/npcmenu.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/InProc.h"
#include "VqGame/UNIT/SUnit.h"

namespace playshop {
namespace {

constexpr i32 kGold = 14, kStash = 15;

struct Last {
  std::string state, gold, stock;
} gLast;

// A four-character code without its trailing blanks.
std::string CodeText(u32 code) {
  // The first character is in the lowest byte: 0x20786168 gives h, a, x, and the blank ends the
  // text as hax.
  std::string s;
  for (u32 i = 0; i < 4; ++i) {
    const char c = static_cast<char>((code >> (8 * i)) & 0xFF);
    if (c == ' ' || c == 0) break;
    s += c;
  }
  return s;
}

// The server's gold and stash gold of the client's player; -1 for none.
void ServerGold(u32 playerId, i32* gold, i32* stash) {
  *gold = *stash = -1;
  // The -1 set above stays when there is no in-process game or it doesn't know the player.
  KGAMEDATA* game = SrvLockInProcessGame();
  if (!game) return;
  if (Unit* p = SUnitFindUnit(game, UNIT_PLAYER, playerId)) {
    *gold = StatsGetUnitStat(p, kGold, 0);
    *stash = StatsGetUnitStat(p, kStash, 0);
  }
  SrvUnlockInProcessGame(game);
}

}  // namespace

void Write(std::FILE* out, u32 step) {
  Unit* own = GetPlayerUnit();
  const NpcInteraction* rec = NpcMenuGetInteraction();
  if (!out || !own || !rec) return;
  char line[160];
  std::snprintf(line, sizeof(line), "shop state %d mode %d tab %u kind %d pending %u", rec->state, InvGetPanelMode(),
                InvGetGridPage(), rec->pendingKind, rec->transactionPending ? 1u : 0u);
  if (line != gLast.state) std::fprintf(out, "%u %s\n", step, line);
  gLast.state = line;

  i32 gold = 0, stash = 0;
  ServerGold(own->dwUnitId, &gold, &stash);
  std::snprintf(line, sizeof(line), "gold client %d stash %d server %d %d", StatsGetUnitStat(own, kGold, 0),
                StatsGetUnitStat(own, kStash, 0), gold, stash);
  if (line != gLast.gold) std::fprintf(out, "%u %s\n", step, line);
  gLast.gold = line;

  std::string stock;
  Unit* npc = rec->npcValid ? FindClientUnit(rec->npcId, UNIT_MONSTER) : nullptr;
  for (Unit* it = npc && npc->pInventory ? INVENTORYGetFirstItem(npc->pInventory) : nullptr; it;
       it = INVENTORYGetNextItem(it)) {
    std::snprintf(line, sizeof(line), "npcitem %u code %s page %u x %d y %d\n", it->dwUnitId,
                  CodeText(ITEMSGetCode(it)).c_str(), ITEMSDataGetPage(it), INVENTORYItemStaticX(it),
                  INVENTORYItemStaticY(it));
    stock += line;
  }
  // One changed item prints the whole stock again. An emptied stock prints nothing but is
  // remembered, so the same goods are listed again when they come back.
  if (stock != gLast.stock) {
    for (std::size_t at = 0, end; (end = stock.find('\n', at)) != std::string::npos; at = end + 1)
      std::fprintf(out, "%u %s\n", step, stock.substr(at, end - at).c_str());
  }
  gLast.stock = stock;
}

}  // namespace playshop
