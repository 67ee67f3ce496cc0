// A player's dealings with other players.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct Inventory;

// ---- trade ----
// Two players in town trade items and gold through a shared screen. Each
// side's items are serialised into a snapshot when the screen opens; a
// cancelled trade or a failed exchange rebuilds both sides from their
// snapshots. While a player holds a record nothing may leave or enter his
// inventory but through the trade pages.
struct TradeItemPair {
  u32 nOfferedId;
  u32 nCopyId;  // the copy the partner sees on his page 1
  TradeItemPair* pNext;
};
inline constexpr u32 TRADE_SNAPSHOT_SIZE = 8192;
struct TradeRecord {
  i32 nSnapshotSize;
  u8* pSnapshot;
  TradeItemPair* pPairs;
  u32 dwOfferedGold;
  u32 dwGoldAtStart;
  u32 dwLockUntil;  // tick until which accepting is locked, 0 none
};

// Client actions (0x4F) and the codes of 0x77 the trade sends.
enum : i32 {
  TRADE_ACTION_CANCEL = 2,
  TRADE_ACTION_ACCEPT_REQUEST = 3,
  TRADE_ACTION_ACCEPT_OFFERS = 4,
  TRADE_ACTION_WITHDRAW_ACCEPT = 7,
  TRADE_ACTION_OFFER_GOLD = 8,
};
enum : u8 {
  TRADE_CODE_ASKING = 0,
  TRADE_CODE_ASKED = 1,
  TRADE_CODE_PARTNER_ACCEPTED = 5,
  TRADE_CODE_REOPEN = 6,
  TRADE_CODE_NO_ROOM = 9,
  TRADE_CODE_PARTNER_NO_ROOM = 10,
  TRADE_CODE_CLOSED = 12,
  TRADE_CODE_DONE = 13,
  TRADE_CODE_LOCKED = 14,
  TRADE_CODE_UNLOCKED = 15,
};
inline constexpr i32 TRADE_EVENT = 13;
inline constexpr u32 TRADE_NOTICE_GAP_MS = 1000;
inline constexpr u32 TRADE_COOLDOWN_MS = 5000;
inline constexpr u32 TRADE_LOCK_MS = 10000;

// The asking player's click on a living player (or a dead one while either
// trades) within reach.
void PlrTradeRequest(KGAMEDATA* game, Unit* player, Unit* other);
// 0 handled, 1 no player or a stash action without a stash, 3 a cube action
// without the cube or a trade action toward no player.
i32 PlrTradeOnAction(KGAMEDATA* game, Unit* player, i32 action, u32 argument);
BOOL PlrTradeIsInteractingWithPlayer(KGAMEDATA* game, Unit* unit, i32 one);
// The item modes' reports of an item placed on and taken off the offer page.
void PlrTradeOnItemOffered(KGAMEDATA* game, Unit* player, Unit* item);
void PlrTradeOnItemWithdrawn(KGAMEDATA* game, Unit* player, u32 itemId);
// Whether an item action of a player interacting with another may go.
BOOL PlrTradeOnInventoryChange(KGAMEDATA* game, Unit* player, Unit* item);
BOOL PlrTradeCanRemoveBodyItem(KGAMEDATA* game, Unit* player);
// 1 while the player holds a trade record: nothing may leave or enter his
// inventory other than through the trade pages.
BOOL PlrTradeHoldsRecord(Unit* player);
void PlrTradeOnPlayerLeaving(KGAMEDATA* game, Unit* player);
// The trade's timed step (event 13).
void PlrTradeOnTimer(KGAMEDATA* game, Unit* player);
// The snapshot into buffer when one is held and fits: its size, else 0.
u32 PlrTradeCopySnapshot(Unit* player, u8* buffer, u32 size);
// The 40-byte notice 0x5A of the kind to the player's client, with a name of
// up to 15 characters when one is given.
void PlrTradeSendNotice(Unit* player, u8 kind, const char* name);
