/*
 * Runs a trade between two players from the request to the exchange or the roll-back. Each side
 * has a state in its player data and, once the screen is open, a record with a snapshot of its
 * items and its starting gold; the two interaction targets tie the sides together. Client actions
 * and item reports change the states, and a timed event carries the short-lived ones onward.
 * Offered items are shown to the partner as copies, and an exchange makes new copies before it
 * removes the originals. A trade that ends otherwise rebuilds each side that holds a record.
 */
#include "VqGame/PLAYER/PlrTrade.h"

#include <cstring>
#include <tuple>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqGame/GAME/Arena.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/ITEMS/InvMode.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/ITEMS/ItemStack.h"
#include "VqGame/ITEMS/Items.h"
#include "VqGame/PLAYER/Player.h"
#include "VqGame/PLAYER/PlrCube.h"
#include "VqGame/PLAYER/PlrSave.h"
#include "VqGame/PLAYER/PlrStash.h"
#include "VqGame/PLAYER/PlrSave2.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/GAME/SCmdPlayers.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitTarget.h"

void PlrTradeSendNotice(Unit* player, u8 kind, const char* name) {
  ClientRecord* client = SUnitGetClient(player);
  if (!client) return;
  u8 notice[40] = {};
  notice[0] = 0x5A;
  notice[1] = kind;
  // The buffer starts zeroed and at most 15 characters are copied, so byte 23 stays 0 and ends the
  // name.
  if (name) std::strncpy(reinterpret_cast<char*>(notice + 8), name, 15);
  SCmdSendNotice(client, notice);
}

// ---------------------------------------------------------------------------
// Trade between players

namespace {

constexpr u32 kOfferChanged = 0x400000;  // the player's inventory changed during a trade
constexpr u32 kInTransit = 0x800000;     // a trade ended, reset or exchanged
constexpr u8 kPagePartnerOffer = 1, kPageOwnOffer = 2, kPageCube = 3;
constexpr u8 kNoticeBusy = 8, kNoticeWait = 9, kNoticeCubeFull = 10;
constexpr u32 kSaveVersion = 96;
constexpr i32 kStashActionFirst = 18, kStashActionLast = 20, kCubeClose = 23, kCubeTransmute = 24;
constexpr u32 kItemFlagNoTrade = 0x1000;
constexpr u32 kCubeCode = 0x20786F62;  // "box "
constexpr i32 kBodyLocationBelt = 8;
constexpr i32 kItemEventDelayed = 9;

// The timer moves kReset and kChanged back towards kOpen, and kClosing and kCancelled down to
// kNone. The order of the values matters: PlrTradeOnInventoryChange takes everything up to
// kAccepted as a state with no change or ending in progress.
enum : u32 {
  kNone = 0, kAsking = 1, kAsked = 2, kOpen = 3, kAccepted = 4, kReset = 5, kResetSettling = 6, kChanged = 7,
  kChangeSettling = 8, kClosing = 9, kClosed = 10, kLocked = 11, kCancelled = 12, kCancelSettling = 13,
  kAcceptWhileChanged = 14, kAcceptWhileSettling = 15, kRecheck = 16,
};

// Halts on null or on a unit that is no player, so State and RecordOf below need a player too.
PlayerData* DataOf(Unit* player) {
  if (!player || player->eType != UNIT_PLAYER) ERROR_HALT(__LINE__);
  return UnitGetPlayerData(player);
}
// Returned by reference so that callers can assign the state through it. It lives in the player
// data, not in the trade record, and outlasts FreeRecord.
u32& State(Unit* p) { return DataOf(p)->dwTradeState; }
TradeRecord* RecordOf(Unit* p) { return DataOf(p)->pTradeRecord; }

// The player the unit's interaction names, when it is a player still there.
Unit* Partner(KGAMEDATA* game, Unit* unit) {
  u32 type = 0, id = 0;
  if (!SUnitGetInteractTarget(unit, &type, &id) || type != UNIT_PLAYER) return nullptr;
  return SUnitFindUnit(game, UNIT_PLAYER, id);
}

void SendCode(Unit* p, u8 code) {
  if (ClientRecord* c = SUnitGetClient(p)) SCmdSendTradeAction(c, code);
}
void SendGold(Unit* p, u8 side, u32 amount) {
  if (ClientRecord* c = SUnitGetClient(p)) SCmdSendTradeValue(c, amount, side);
}
void ZeroGoldDisplays(Unit* p, Unit* q) {
  for (Unit* u : {p, q}) {
    SendGold(u, 0, 0);
    SendGold(u, 1, 0);
  }
}

// The pending event is removed first, so a player has at most one trade step waiting and the
// latest call decides when it fires.
void Step(KGAMEDATA* game, Unit* p, i32 frames) {
  EventRemoveUnitEventsOfType(game, p, TRADE_EVENT, 0);
  EventAddToUnit(game, p, TRADE_EVENT, game->nFrame + frames, 0, 0);
}

bool Pending(Unit* p) { return InvModeUnitHasPendingItems(p); }
bool EitherPending(Unit* p, Unit* q) { return Pending(p) || Pending(q); }
u32 Now() { return SrvGetTickCount(); }
// Unsigned subtraction stays right when the tick counter wraps: since 0xFFFFFF00 and now 0x100
// give 512 ms.
bool Within(u32 since, u32 ms) { return Now() - since < ms; }

// A unit that stands in no room counts as out of town.
bool InTown(Unit* unit) {
  GameRoom* room = UnitGetRoom(unit);
  return room && DungeonIsTownLevel(DungeonGetLevelId(room));
}

i32 Gold(Unit* p) { return StatsGetUnitStat(p, STATS_GOLD, 0); }

void Refresh(KGAMEDATA* game, Unit* p) {
  ItemModeRefreshItems(game, p, 0);
  UnitSetUpdateFlags(p, 1);
}

// Refuses when a record is already held, so a snapshot in use is not overwritten. The record is
// attached to the player only after the snapshot is complete; a failed write frees both blocks and
// leaves him without one.
bool CreateRecord(KGAMEDATA* game, Unit* p) {
  PlayerData* d = DataOf(p);
  if (d->pTradeRecord) return false;
  auto* r = static_cast<TradeRecord*>(MEM_POOL_ALLOC_ZERO(game->pMemPool, sizeof(TradeRecord)));
  if (!r) ERROR_HALT(__LINE__);
  r->pSnapshot = static_cast<u8*>(MEM_POOL_ALLOC_ZERO(game->pMemPool, TRADE_SNAPSHOT_SIZE));
  if (!r->pSnapshot) ERROR_HALT(__LINE__);
  u32 written = 0;
  if (PlrSaveWriteItemList(p, r->pSnapshot, TRADE_SNAPSHOT_SIZE, 0, &written) || written == 0) {
    // Without a snapshot nothing could be restored: no trade.
    SrvLog(9, "trade of %s refused: its items do not fit a snapshot", d->szName);
    MEM_POOL_FREE(game->pMemPool, r->pSnapshot);
    MEM_POOL_FREE(game->pMemPool, r);
    return false;
  }
  r->nSnapshotSize = static_cast<i32>(written);
  // Gold is a stat and not an item, so it is kept beside the item snapshot.
  r->dwGoldAtStart = static_cast<u32>(Gold(p));
  d->pTradeRecord = r;
  return true;
}

// Frees the pairs, the snapshot and the record but restores nothing; a caller that wants the items
// back must call RestoreItems first. Without a record it does nothing.
void FreeRecord(KGAMEDATA* game, Unit* p) {
  PlayerData* d = DataOf(p);
  TradeRecord* r = d->pTradeRecord;
  if (!r) return;
  for (TradeItemPair* pair = r->pPairs; pair;) {
    TradeItemPair* next = pair->pNext;
    MEM_POOL_FREE(game->pMemPool, pair);
    pair = next;
  }
  MEM_POOL_FREE(game->pMemPool, r->pSnapshot);
  MEM_POOL_FREE(game->pMemPool, r);
  d->pTradeRecord = nullptr;
}

// The next item is fetched before f runs, so f may remove the item it is given, though not the one
// after it.
template <typename F>
void ForEachItem(Unit* p, F f) {
  if (!p->pInventory) return;
  for (Unit* it = INVENTORYGetFirstItem(p->pInventory); it;) {
    Unit* next = INVENTORYGetNextItem(it);
    f(it);
    it = next;
  }
}

// Every client is told the player's items are rebuilt; every item goes and
// the snapshot's come back, with the gold he had at the start. 0 when the
// snapshot could not be read back.
bool RestoreItems(KGAMEDATA* game, Unit* p) {
  TradeRecord* r = RecordOf(p);
  // No record counts as success and leaves the inventory alone, which lets End close a request
  // that never reached the open screen.
  if (!r) return true;
  u8 rebuild[6] = {0x92, UNIT_PLAYER};
  std::memcpy(rebuild + 2, &p->dwUnitId, 4);
  for (ClientRecord* c = ClientGetFirstInGame(game); c; c = c->pNextInGame)
    if (ClientGetPlayerUnit(c, 0)) SCmdSendPrepared(c, rebuild, sizeof(rebuild));
  // The snapshot's items bring their charges back with them.
  ForEachItem(p, [&](Unit* it) { ItemModeRefreshItemCharges(p, it); });
  // The current items must be gone before the snapshot is read, or the player would hold both
  // sets.
  SUnitRemoveInventoryItems(game, p);
  EventRemoveUnitEventsOfType(game, p, kItemEventDelayed, 0);
  u32 used = 0;
  const u32 code = PlrSaveReadItems(game, p, r->pSnapshot, kSaveVersion, static_cast<u32>(r->nSnapshotSize), 0, &used);
  // A dying or dead player keeps the gold he has now instead of getting the starting amount back.
  if (p->dwMode != PLRMODE_DEATH && p->dwMode != PLRMODE_DEAD)
    StatsSetUnitStat(p, STATS_GOLD, static_cast<i32>(r->dwGoldAtStart), 0);
  Refresh(game, p);
  // Gold and refresh are done even when the read failed. Reset acts on the result; End goes on
  // regardless.
  if (code) {
    SrvLog(9, "trade of %s: its snapshot could not be read back (code %u)", DataOf(p)->szName, code);
    return false;
  }
  return true;
}

// Starts the cooldown that PlrTradeRequest tests on both players. There a stamp of 0 means no
// earlier trade.
void StampEnd(Unit* p, Unit* q) {
  DataOf(p)->dwLastTradeEndTick = Now();
  DataOf(q)->dwLastTradeEndTick = Now();
}

// Closes the trade without an exchange. The transit flag is set before the items are rebuilt, and
// PlrTradeOnInventoryChange refuses changes between partners while either bears it. The snapshots
// are read before the records that own them are freed. The closing state applies to p, while q
// gets kClosing: that reaches kNone after 1 + 1 frames, kCancelled after 1 + 4.
void End(KGAMEDATA* game, Unit* p, Unit* q, u32 closing) {
  for (Unit* u : {p, q}) {
    UnitMarkChanged(u);
    u->dwFlags |= kInTransit;
    SUnitClearInteractTarget(u);
  }
  RestoreItems(game, p);
  RestoreItems(game, q);
  FreeRecord(game, p);
  FreeRecord(game, q);
  State(p) = closing;
  State(q) = kClosing;
  for (Unit* u : {p, q}) {
    Refresh(game, u);
    SendCode(u, TRADE_CODE_CLOSED);
    Step(game, u, 1);
  }
}

// Takes back any acceptance on both sides while records, pairs and interaction targets stay as
// they are.
void Reopen(Unit* p, Unit* q) {
  SendCode(p, TRADE_CODE_REOPEN);
  SendCode(q, TRADE_CODE_REOPEN);
  State(p) = kOpen;
  State(q) = kOpen;
}

// Both sides back to their snapshots after a failed exchange; a snapshot
// that cannot be read back closes the trade instead.
void Reset(KGAMEDATA* game, Unit* p, Unit* q) {
  for (Unit* u : {p, q}) {
    Refresh(game, u);
    UnitMarkChanged(u);
    u->dwFlags |= kInTransit;
    if (TradeRecord* r = RecordOf(u)) r->dwOfferedGold = 0;
  }
  // The single & is deliberate in effect: both sides are restored even when the first fails, where
  // && would skip the second.
  const bool back = RestoreItems(game, p) & RestoreItems(game, q);
  if (!back) {
    End(game, p, q, kClosing);
    return;
  }
  // The snapshot is what the next reset restores: its items now carry new ids.
  ZeroGoldDisplays(p, q);
  // The timer takes kReset through kResetSettling to kOpen in two frames and only then drops the
  // transit flag. Records and interaction targets are kept, so the trade can go on.
  for (Unit* u : {p, q}) {
    SendCode(u, TRADE_CODE_REOPEN);
    State(u) = kReset;
    Refresh(game, u);
    Step(game, u, 1);
  }
}

// The page alone is not enough: an item on the cursor may carry a page number too, as PlaceCopy's
// copies do before they are placed.
bool OnPage(Unit* item, u8 page) { return item->dwMode == ITEM_MODE_STORED && ITEMSDataGetPage(item) == page; }

bool HasItemWithCode(Unit* p, u32 code) {
  bool found = false;
  ForEachItem(p, [&](Unit* it) { found |= ITEMSGetCode(it) == code; });
  return found;
}

bool CubeHasItems(Unit* p) {
  bool found = false;
  ForEachItem(p, [&](Unit* it) { found |= OnPage(it, kPageCube); });
  return found;
}

// The copy bears the offered item's personal name: an ear's always, marked
// 0x8000 by the giver's client flag 4; another item's only when personalised.
void PlrTradeCopyPersonalName(Unit* giver, Unit* item, Unit* copy) {
  constexpr i32 kEarType = 7;
  constexpr u32 kEarMark = 0x8000, kClientEarFlag = 0x4;
  if (ITEMSGetType(item) == kEarType) {
    ITEMSDataSetPlayerName(copy, ITEMSDataGetPlayerName(item));
    const ClientRecord* c = SUnitGetClient(giver);
    ITEMSDataSetFlags(copy, kEarMark, c && (c->dwClientFlags & kClientEarFlag) ? 1 : 0);
  } else if (ITEMSDataTestFlags(item, ITEMFLAG_PERSONALIZED)) {
    ITEMSDataSetPlayerName(copy, ITEMSDataGetPlayerName(item));
  }
}

// A copy of the item, in the cursor mode on the page, placed in the
// receiver's inventory (at (x, y) or anywhere); null when it did not fit.
// The giver, when given, hands on the item's personal name.
Unit* PlaceCopy(KGAMEDATA* game, Unit* item, Unit* receiver, u8 page, i32 x, i32 y, bool anywhere,
                Unit* giver = nullptr) {
  Unit* copy = ItemModeDuplicateItem(game, item, 0, 0);
  if (!copy) return nullptr;
  if (giver) PlrTradeCopyPersonalName(giver, item, copy);
  copy->dwMode = ITEM_MODE_CURSOR;
  ITEMSDataSetPage(copy, page);
  if (!ItemModePlaceItemInInventory(__FILE__, __LINE__, game, receiver, copy->dwUnitId, x, y, anywhere ? 1 : 0, 1,
                                    nullptr)) {
    // A copy that found no place belongs to nobody, so it is taken out of the game here.
    ItemsRemoveItem(game, copy);
    return nullptr;
  }
  return copy;
}

// Copies of the giver's offer into the receiver's inventory, then the
// giver's offer pages emptied. 0 when a copy did not fit.
bool MoveOffer(KGAMEDATA* game, Unit* giver, Unit* receiver) {
  // Works in two passes so that no original is removed until all the copies have been placed.
  // After the first misfit the remaining items are skipped. Copies already placed stay with the
  // receiver, and the caller has to call Reset to get rid of them.
  bool fitted = true;
  ForEachItem(giver, [&](Unit* it) {
    if (!fitted || !OnPage(it, kPageOwnOffer)) return;
    if (!PlaceCopy(game, it, receiver, 0, 0, 0, true, giver)) fitted = false;
  });
  if (!fitted) {
    SendCode(giver, TRADE_CODE_PARTNER_NO_ROOM);
    SendCode(receiver, TRADE_CODE_NO_ROOM);
    return false;
  }
  ForEachItem(giver, [&](Unit* it) {
    if (OnPage(it, kPageOwnOffer)) ItemModeRefreshItemCharges(giver, it);
    // The giver's view of the partner's offer goes as well. Those are display copies; the
    // partner's originals still lie on his own offer page for the call in the other direction.
    if (OnPage(it, kPageOwnOffer) || OnPage(it, kPagePartnerOffer)) ItemModeRemoveItem(game, giver, it, 1);
  });
  return true;
}

// Every item of the giver's offer is one the receiver may hold (quest
// items, one-per-carrier uniques).
bool OfferTakenBy(KGAMEDATA* game, Unit* giver, Unit* receiver) {
  bool taken = true;
  ForEachItem(giver, [&](Unit* it) { taken = taken && (!OnPage(it, kPageOwnOffer) || ItemModeMayTakeItem(game, receiver, it)); });
  return taken;
}

// The giver must still hold the gold he offered, and the receiver must have room for it on top of
// what he carries. The sum is taken in 64 bits so that it cannot overflow.
bool GoldFits(Unit* giver, Unit* receiver, u32 offer) {
  if (static_cast<u32>(Gold(giver)) < offer) return false;
  return static_cast<i64>(Gold(receiver)) + offer <= UnitGetGoldLimit(receiver);
}

// Tests gold, room and the right to hold each item in both directions before anything moves, so a
// refusal there finds both inventories as offered. Every failure goes through Reset, which puts
// both sides back to their snapshots.
void Exchange(KGAMEDATA* game, Unit* p, Unit* q) {
  const u32 goldP = RecordOf(p)->dwOfferedGold, goldQ = RecordOf(q)->dwOfferedGold;
  for (auto [giver, receiver, offer] : {std::tuple{p, q, goldP}, std::tuple{q, p, goldQ}}) {
    if (offer && !GoldFits(giver, receiver, offer)) {
      // The no-room codes are sent only if the giver can pay, since otherwise the receiver's room
      // is not what failed.
      if (static_cast<u32>(Gold(giver)) >= offer) {
        SendCode(giver, TRADE_CODE_PARTNER_NO_ROOM);
        SendCode(receiver, TRADE_CODE_NO_ROOM);
      }
      Reset(game, p, q);
      return;
    }
  }
  i32 side = 0;
  if (!INVENTORYCanCompleteTrade(game->pMemPool, p, q, &side)) {
    RecordOf(p)->dwOfferedGold = RecordOf(q)->dwOfferedGold = 0;
    // A side of 0 means that q lacks the room, so q gets the no-room code and p hears it of his
    // partner. Any other value is the reverse.
    SendCode(p, side == 0 ? TRADE_CODE_PARTNER_NO_ROOM : TRADE_CODE_NO_ROOM);
    SendCode(q, side == 0 ? TRADE_CODE_NO_ROOM : TRADE_CODE_PARTNER_NO_ROOM);
    Reset(game, p, q);
    return;
  }
  if (!OfferTakenBy(game, p, q) || !OfferTakenBy(game, q, p)) {
    Reset(game, p, q);
    return;
  }
  // Flag and state are set before items move, so inventory changes are refused meanwhile. If a
  // move then fails, Reset replaces both the state and the waiting timer step.
  for (Unit* u : {p, q}) {
    u->dwFlags |= kInTransit;
    State(u) = kClosing;
    Step(game, u, 1);
  }
  if (!MoveOffer(game, p, q) || !MoveOffer(game, q, p)) {
    Reset(game, p, q);
    return;
  }
  // Gold moves only after both item moves have succeeded. Each amount was tested against the
  // balances from before either payment, so the order of the two payments does not matter.
  for (auto [giver, receiver, offer] : {std::tuple{p, q, goldP}, std::tuple{q, p, goldQ}}) {
    if (!offer) continue;
    StatsSetUnitStat(giver, STATS_GOLD, Gold(giver) - static_cast<i32>(offer), 0);
    UnitAddStatClamped(receiver, STATS_GOLD, static_cast<i32>(offer));
  }
  // From here there is no way back: the records are freed without a restore, and the snapshots go
  // with them.
  for (Unit* u : {p, q}) {
    SUnitClearInteractTarget(u);
    FreeRecord(game, u);
    Refresh(game, u);
    SendCode(u, TRADE_CODE_DONE);
  }
  // Both characters are saved together, after items and gold have settled on both sides.
  PlrSaveSaveTradePair(game, p, q);
}

// Takes the snapshots when a request is accepted. Both records are needed; if either cannot be
// made, both clients are told that the trade is closed and End clears up.
void OpenScreen(KGAMEDATA* game, Unit* p, Unit* q) {
  SendCode(p, TRADE_CODE_REOPEN);
  SendCode(q, TRADE_CODE_REOPEN);
  State(p) = kOpen;
  State(q) = kOpen;
  if (!CreateRecord(game, p)) {
    SendCode(p, TRADE_CODE_CLOSED);
    SendCode(q, TRADE_CODE_CLOSED);
    End(game, p, q, kCancelled);
    return;
  }
  if (!CreateRecord(game, q)) {
    // With p's new record gone, End finds nothing to restore for him and his items stay as they
    // are.
    FreeRecord(game, p);
    SendCode(p, TRADE_CODE_CLOSED);
    SendCode(q, TRADE_CODE_CLOSED);
    End(game, p, q, kCancelled);
    return;
  }
  for (auto [to, other] : {std::pair{p, q}, std::pair{q, p}}) {
    ClientRecord* client = SUnitGetClient(to);
    ClientRecord* otherClient = SUnitGetClient(other);
    if (!client) continue;
    // Byte 0 is the message code, bytes 1 to 16 hold up to 15 characters and a zero, and bytes 17
    // to 20 the other player's unit id.
    u8 m[21] = {0x78};
    std::strncpy(reinterpret_cast<char*>(m + 1), otherClient ? otherClient->szName : DataOf(other)->szName, 15);
    std::memcpy(m + 17, &other->dwUnitId, 4);
    SCmdSendTradeRecord(client, m);
  }
}

// Cuts the offer to the room the receiver has left. With a limit of 10000 and 9800 held, an offer
// of 500 is recorded as 200; a receiver above his limit makes it 0. The caller has already checked
// that p holds the amount.
void OfferGold(Unit* p, Unit* q, u32 amount) {
  const i64 room = static_cast<i64>(UnitGetGoldLimit(q)) - Gold(q);
  if (static_cast<i64>(Gold(q)) + amount > UnitGetGoldLimit(q)) amount = room < 0 ? 0 : static_cast<u32>(room);
  TradeRecord* r = RecordOf(p);
  if (!r) return;
  r->dwOfferedGold = amount;
  // The receiver sees the amount as side 0, the giver as side 1.
  SendGold(q, 0, amount);
  SendGold(p, 1, amount);
}

}  // namespace

// The third argument is ignored.
BOOL PlrTradeIsInteractingWithPlayer(KGAMEDATA* game, Unit* unit, i32) {
  return game && unit && Partner(game, unit) ? 1 : 0;
}

BOOL PlrTradeHoldsRecord(Unit* player) {
  return player && player->eType == UNIT_PLAYER && UnitGetPlayerData(player)->pTradeRecord ? 1 : 0;
}

void PlrTradeRequest(KGAMEDATA* game, Unit* a, Unit* b) {
  if (!game || !a || !b || a == b) return;
  if (PlayerIsBusy(a) || QuestsIsTradeLocked(game)) return;
  PlayerData* da = DataOf(a);
  PlayerData* db = DataOf(b);
  // Limits the notices to one in each gap; a refusal inside the gap is silent.
  const bool mayNotice = Now() - da->dwLastNoticeTick > TRADE_NOTICE_GAP_MS;
  if (PlayerIsBusy(b)) {
    if (mayNotice) {
      PlrTradeSendNotice(a, kNoticeBusy, db->szName);
      da->dwLastNoticeTick = Now();
    }
    return;
  }
  // The other player's cooldown is reported with his name, the asker's own further down without
  // one. A trade that ended 3000 ms ago still refuses, as the cooldown is 5000 ms.
  if (db->dwLastTradeEndTick && Within(db->dwLastTradeEndTick, TRADE_COOLDOWN_MS)) {
    if (mayNotice) {
      da->dwLastNoticeTick = Now();
      PlrTradeSendNotice(a, kNoticeWait, db->szName);
    }
    return;
  }
  if (State(a) != kNone || State(b) != kNone) return;
  if (da->dwLastTradeEndTick && Within(da->dwLastTradeEndTick, TRADE_COOLDOWN_MS)) {
    if (mayNotice) {
      da->dwLastNoticeTick = Now();
      PlrTradeSendNotice(a, kNoticeWait, nullptr);
    }
    return;
  }
  if (!InTown(a) || !InTown(b)) {
    SUnitClearInteractTarget(a);
    SUnitClearInteractTarget(b);
    return;
  }
  // Old targets are dropped, then each player is made the other's target. Partner follows these
  // links, so they must be set on both sides.
  SUnitClearInteractTarget(a);
  SUnitClearInteractTarget(b);
  SUnitSetInteractTarget(a, UNIT_PLAYER, b->dwUnitId);
  SUnitSetInteractTarget(b, UNIT_PLAYER, a->dwUnitId);
  SendCode(a, TRADE_CODE_ASKING);
  SendCode(b, TRADE_CODE_ASKED);
  State(a) = kAsking;
  State(b) = kAsked;
}

// Routes by what the player is interacting with: stash actions need an object as target, cube
// actions an item and trade actions a player. Without a target the client is just told that the
// trade is closed.
i32 PlrTradeOnAction(KGAMEDATA* game, Unit* p, i32 action, u32 argument) {
  if (!game || !p || p->eType != UNIT_PLAYER) return 1;
  u32 type = 0, id = 0;
  if (!SUnitGetInteractTarget(p, &type, &id)) {
    SendCode(p, TRADE_CODE_CLOSED);
    return 0;
  }
  if (action >= kStashActionFirst && action <= kStashActionLast) {
    if (type != UNIT_OBJECT) return 1;
    PlrStashOnGoldAction(game, p, id, action, argument);
    return 0;
  }
  if (action == kCubeClose || action == kCubeTransmute) {
    if (type != UNIT_ITEM) return 3;
    PlrCubeOnAction(game, p, action);
    return 0;
  }
  if (type != UNIT_PLAYER) {
    SendCode(p, TRADE_CODE_DONE);
    return 3;
  }
  Unit* q = SUnitFindUnit(game, UNIT_PLAYER, id);
  if (!q) {
    if (!Pending(p)) SendCode(p, TRADE_CODE_CLOSED);
    return 0;
  }
  // These references remain good through End and Exchange, which free the trade records but not
  // the player data.
  u32& sp = State(p);
  u32& sq = State(q);
  const auto askingPair = [&] { return (sp == kAsking || sp == kAsked) && (sq == kAsking || sq == kAsked); };
  switch (action) {
    case TRADE_ACTION_CANCEL:
      // A mere request can be cancelled at once. Later a cancel is ignored while either side has
      // pending items.
      if (askingPair() || !EitherPending(p, q)) {
        End(game, p, q, kClosing);
        StampEnd(p, q);
      }
      break;
    case TRADE_ACTION_ACCEPT_REQUEST:
      if (EitherPending(p, q)) {
        // An acceptance that arrives while a change settles is parked in a state of its own. The
        // timer takes it on to kRecheck, which ends the trade once neither side has pending items.
        if (sp == kChanged)
          sp = kAcceptWhileChanged;
        else if (sp == kChangeSettling)
          sp = kAcceptWhileSettling;
        else
          End(game, p, q, kCancelled);
      } else if (QuestsIsTradeLocked(game)) {
        End(game, p, q, kClosing);
      } else if (sp != kAsked || sq != kAsking) {
        // Only the player who was asked can accept, and only while the other is still asking.
        End(game, p, q, kCancelled);
      } else {
        OpenScreen(game, p, q);
      }
      break;
    case TRADE_ACTION_ACCEPT_OFFERS:
      if (EitherPending(p, q)) {
        SendCode(p, TRADE_CODE_REOPEN);
      } else if (QuestsIsTradeLocked(game)) {
        End(game, p, q, kClosing);
      } else if (sp != kOpen || (p->pInventory && INVENTORYGetCursorItem(p->pInventory))) {
        // Accepting needs the open state, which also shuts out a locked side, and an empty cursor.
        // Otherwise the client is put back to the open screen.
        SendCode(p, TRADE_CODE_REOPEN);
      } else {
        SendCode(q, TRADE_CODE_PARTNER_ACCEPTED);
        sp = kAccepted;
        // The second acceptance starts the exchange; the first just waits in kAccepted.
        if (sq == kAccepted) {
          Exchange(game, p, q);
          StampEnd(p, q);
        }
      }
      break;
    case TRADE_ACTION_WITHDRAW_ACCEPT:
      // Only an accepted side goes back to open, so a lock or a settling change is not cut short.
      if (sp == kAccepted) sp = kOpen;
      if (sq == kAccepted) sq = kOpen;
      SendCode(p, TRADE_CODE_REOPEN);
      SendCode(q, TRADE_CODE_REOPEN);
      break;
    case TRADE_ACTION_OFFER_GOLD:
      // The argument is unsigned, so a client's -1 arrives as 4294967295 and counts as more than
      // he holds. Such an offer closes the trade unless items are pending.
      if (argument > static_cast<u32>(Gold(p))) {
        if (!EitherPending(p, q)) End(game, p, q, kClosing);
      } else {
        OfferGold(p, q, argument);
      }
      break;
    default:
      break;
  }
  return 0;
}

void PlrTradeOnItemOffered(KGAMEDATA* game, Unit* p, Unit* item) {
  if (!game || !p || !item) return;
  Unit* q = Partner(game, p);
  TradeRecord* r = RecordOf(p);
  if (!q || !r) {
    SendCode(p, TRADE_CODE_CLOSED);
    return;
  }
  // The copy takes the same grid position on the partner's page as the original has, so it fits
  // only if that spot is free there. A copy that cannot be placed ends the trade.
  Unit* copy = PlaceCopy(game, item, q, kPagePartnerOffer, INVENTORYItemStaticX(item), INVENTORYItemStaticY(item),
                         false);
  if (!copy) {
    End(game, p, q, kClosing);
    return;
  }
  auto* pair = static_cast<TradeItemPair*>(MEM_POOL_ALLOC_ZERO(game->pMemPool, sizeof(TradeItemPair)));
  if (!pair) ERROR_HALT(__LINE__);
  // The pair is the only link from the offered item to its copy; PlrTradeOnItemWithdrawn looks it
  // up by the offered id.
  pair->nOfferedId = item->dwUnitId;
  pair->nCopyId = copy->dwUnitId;
  pair->pNext = r->pPairs;
  r->pPairs = pair;
  if (State(p) == kAccepted || State(q) == kAccepted) {
    ZeroGoldDisplays(p, q);
    Reopen(p, q);
  }
}

void PlrTradeOnItemWithdrawn(KGAMEDATA* game, Unit* p, u32 itemId) {
  if (!game || !p) return;
  Unit* q = Partner(game, p);
  TradeRecord* r = RecordOf(p);
  if (!q || !r) {
    SendCode(p, TRADE_CODE_CLOSED);
    return;
  }
  // Walking the links rather than the nodes lets the first pair be unlinked in the same way as a
  // later one.
  for (TradeItemPair** link = &r->pPairs; *link; link = &(*link)->pNext) {
    if ((*link)->nOfferedId != itemId) continue;
    TradeItemPair* pair = *link;
    *link = pair->pNext;
    Unit* copy = SUnitFindUnit(game, UNIT_ITEM, pair->nCopyId);
    // The copy is removed only if it still exists and lies in the partner's inventory; the pair is
    // freed in either case.
    if (copy && q->pInventory && INVENTORYIsItemInInventory(q->pInventory, copy)) ItemModeRemoveItem(game, q, copy, 1);
    MEM_POOL_FREE(game->pMemPool, pair);
    break;
  }
  for (Unit* u : {p, q}) {
    // Taking an item back locks both sides for 10000 ms. The timer sees the tick in
    // kChangeSettling and goes to kLocked instead of kOpen.
    if (TradeRecord* ur = RecordOf(u)) ur->dwLockUntil = Now() + TRADE_LOCK_MS;
    SendCode(u, TRADE_CODE_LOCKED);
  }
  if (State(p) == kAccepted || State(q) == kAccepted) {
    ZeroGoldDisplays(p, q);
    Reopen(p, q);
  }
}

// Returns 1 when the change may go ahead. With a trading partner, a change that gets past the
// early refusals also sends both sides to kChanged, and so drops any acceptance, even when the
// answer is 0.
BOOL PlrTradeOnInventoryChange(KGAMEDATA* game, Unit* p, Unit* item) {
  if (!game || !p || p->eType != UNIT_PLAYER) return 1;
  u32 type = 0, id = 0;
  const bool has = SUnitGetInteractTarget(p, &type, &id) != 0;
  if (has && type != UNIT_PLAYER) return 1;
  Unit* q = has ? SUnitFindUnit(game, UNIT_PLAYER, id) : nullptr;
  // Without a partner, changes are refused while a finished or interrupted trade is still
  // settling.
  if (!q) return State(p) <= kAccepted ? 1 : 0;
  if (!RecordOf(q) || QuestsIsTradeLocked(game) || (p->dwFlags & kInTransit) || (q->dwFlags & kInTransit)) return 0;
  // Read before the state is overwritten below, so a player who had accepted is refused this
  // change.
  BOOL allowed = State(p) != kAccepted;
  if (item) {
    const ItemsRecord* row = ITEMSGetItemsRecord(item);
    const bool quest = row && row->nQuest;
    if (quest && ITEMSGetCode(item) == kCubeCode && CubeHasItems(p)) {
      PlrTradeSendNotice(p, kNoticeCubeFull, nullptr);
      return 0;
    }
    // A quest item is refused when the partner already has one with the same code.
    if (quest && HasItemWithCode(q, ITEMSGetCode(item))) return 0;
    if (!quest && (ITEMSDataGetFlags(item) & kItemFlagNoTrade)) allowed = 0;
  }
  p->dwFlags |= kOfferChanged;
  State(p) = kChanged;
  State(q) = kChanged;
  Step(game, p, 1);
  Step(game, q, 1);
  SendCode(p, TRADE_CODE_REOPEN);
  SendCode(q, TRADE_CODE_REOPEN);
  return allowed;
}

// While trading, worn items stay on as soon as anything lies on the player's own offer page.
BOOL PlrTradeCanRemoveBodyItem(KGAMEDATA* game, Unit* p) {
  if (!PlrTradeIsInteractingWithPlayer(game, p, 1)) return 1;
  bool offered = false;
  ForEachItem(p, [&](Unit* it) { offered |= OnPage(it, kPageOwnOffer); });
  return offered ? 0 : 1;
}

void PlrTradeOnPlayerLeaving(KGAMEDATA* game, Unit* p) {
  if (!game || !p || p->eType != UNIT_PLAYER) return;
  Unit* q = Partner(game, p);
  if (!q) {
    // A trade whose partner is gone still leaves this side as it began.
    if (RecordOf(p)) {
      RestoreItems(game, p);
      FreeRecord(game, p);
    }
    return;
  }
  SUnitClearInteractTarget(p);
  // If the other player no longer points back, the two are not trading with each other and his
  // side is left untouched.
  if (Partner(game, q) != p) return;
  State(p) = kClosing;
  Step(game, p, 1);
  // Both sides go back to their snapshots before the records are freed, so the one who stays also
  // gets his offered items back.
  RestoreItems(game, p);
  RestoreItems(game, q);
  FreeRecord(game, p);
  FreeRecord(game, q);
  SendCode(q, TRADE_CODE_CLOSED);
  SUnitClearInteractTarget(q);
  State(q) = kClosing;
  Step(game, q, 1);
  StampEnd(p, q);
}

// Each firing moves the state one step and, where more is to come, schedules the next. States that
// wait for a player, such as kOpen and kAsking, schedule nothing.
void PlrTradeOnTimer(KGAMEDATA* game, Unit* p) {
  if (!game || !p || p->eType != UNIT_PLAYER) return;
  u32& s = State(p);
  const auto clear = [&] { p->dwFlags &= ~(kOfferChanged | kInTransit); };
  switch (s) {
    case kReset: s = kResetSettling; Step(game, p, 1); break;
    case kResetSettling: s = kOpen; clear(); break;
    case kChanged: s = kChangeSettling; Step(game, p, 1); break;
    case kChangeSettling: {
      p->dwFlags &= ~kOfferChanged;
      TradeRecord* r = RecordOf(p);
      // A lock tick set by a withdrawal leads to kLocked. The first look at it comes after 125
      // frames, later ones every 25 until the tick has passed.
      if (r && r->dwLockUntil) {
        s = kLocked;
        Step(game, p, 125);
      } else {
        s = kOpen;
      }
      break;
    }
    case kClosing: s = kClosed; Step(game, p, 1); break;
    case kClosed: s = kNone; clear(); break;
    case kLocked: {
      TradeRecord* r = RecordOf(p);
      // The signed difference holds across a wrap of the counter: a lock until 0x100 seen at
      // 0xFFFFFF00 gives -512 and is still running.
      if (!r || static_cast<i32>(Now() - r->dwLockUntil) >= 0) {
        s = kOpen;
        clear();
        // Cleared so that the next change does not lock again on an old tick.
        if (r) r->dwLockUntil = 0;
        SendCode(p, TRADE_CODE_UNLOCKED);
      } else {
        Step(game, p, 25);
      }
      break;
    }
    case kCancelled: s = kCancelSettling; Step(game, p, 4); break;
    case kCancelSettling: s = kNone; clear(); break;
    case kAcceptWhileChanged: s = kAcceptWhileSettling; Step(game, p, 1); break;
    case kAcceptWhileSettling: p->dwFlags &= ~kOfferChanged; s = kRecheck; Step(game, p, 5); break;
    case kRecheck: {
      Unit* q = Partner(game, p);
      if (!q) break;
      // Ends the trade once neither side has pending items; until then it looks again every 5
      // frames.
      if (!EitherPending(p, q)) {
        End(game, p, q, kCancelled);
        StampEnd(p, q);
      } else {
        Step(game, p, 5);
      }
      break;
    }
    default:
      break;
  }
}

u32 PlrTradeCopySnapshot(Unit* player, u8* buffer, u32 size) {
  if (!player || player->eType != UNIT_PLAYER || !buffer) return 0;
  const TradeRecord* r = UnitGetPlayerData(player)->pTradeRecord;
  // All or nothing: a buffer smaller than the snapshot gets no bytes. The test uses the written
  // size, so a buffer below TRADE_SNAPSHOT_SIZE can be enough.
  if (!r || r->nSnapshotSize <= 0 || static_cast<u32>(r->nSnapshotSize) > size) return 0;
  std::memcpy(buffer, r->pSnapshot, static_cast<u32>(r->nSnapshotSize));
  return static_cast<u32>(r->nSnapshotSize);
}

