// The server's item moves on the client: messages 0x9C (no owner unit) and
// 0x9D (with an owner unit) carry an action byte and the whole item as a bit
// stream. One table names each action's handler; the services here create an
// item unit from a message and store, place and delete it, and the steps many
// actions share (cursor, take-off, put-on, the refresh after a change) are
// written once.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;
struct Inventory;

// Header flag bits the actions act on.
enum : u32 {
  ITEM_HEADER_REBUILD = 0x1,
  ITEM_HEADER_NEW = 0x2,
  ITEM_HEADER_KEEP_CURSOR = 0x8,
  ITEM_HEADER_GONE = 0x20,
  ITEM_HEADER_TO_BODY = 0x40,
  ITEM_HEADER_TO_CURSOR = 0x80,
  ITEM_HEADER_BELT_MARK = 0x400,
};
inline constexpr u32 ITEM_ACTION_COUNT = 24;
inline constexpr u8 ITEM_NO_PAGE = 0xFF;

// The first fields of an item's bit stream.
struct ItemHeader {
  i32 classId;
  u16 x;
  u16 y;
  u8 mode;
  u32 flags;
  u8 page;
  u8 bodyLocation;
};

using ItemActionHandler = void (*)(const u8* message);
struct ItemActionRow {
  u8 message;  // 0x9C or 0x9D
  ItemActionHandler handler;
};
extern const ItemActionRow ItemActionTable[ITEM_ACTION_COUNT];

// The copied message (its length at byte 2, already checked against its
// kind's least and the largest): the action's handler, nothing for an action
// of 24 or more, a logged drop for an action the other message carries.
void ItemActionDispatch(const u8* message);

// The message's item stream, read within the message's length: where it
// starts and how many bytes it has.
const u8* ItemMessageStream(const u8* message, i32* size);
// False (logged) when the stream is too short or names no known item row.
bool ItemReadHeader(const u8* message, ItemHeader* out);

// A new item unit from the message's stream at (x, y); header may be null.
// Null (and no unit) for a stream the reader rejects. notify asks for 0x37
// when the header marks the item new and it lacks item flag 0x10.
Unit* ItemClientCreateFromMessage(const u8* message, const ItemHeader* header, i32 x, i32 y, i32 notify);
Unit* ItemClientCreateFromOwnerMessage(const u8* message, const ItemHeader* header, i32 x, i32 y, i32 notify);
void ItemStoreInPage(Unit* item, i32 x, i32 y, u8 page, Unit* owner);
i32 ItemPlaceAtBodyLocation(Inventory* inventory, Unit* item, i32 bodyLocation);
void ItemRemoveAndDelete(Unit* owner, Unit* item);

// One action's reading of its message: the header, the item (present or
// null), the player and, for 0x9D, the owner (the player for 0x9C).
struct ItemActionArgs {
  const u8* m;
  ItemHeader h{};
  u32 id = 0;
  Unit* item = nullptr;
  Unit* player = nullptr;
  Unit* owner = nullptr;
  bool ok = false;  // the header was read
  explicit ItemActionArgs(const u8* message);
  Inventory* inventory() const;       // the player's
  Inventory* ownerInventory() const;  // the owner's
  bool rebuild() const { return (h.flags & ITEM_HEADER_REBUILD) != 0; }
  i32 component() const { return m[3]; }
  Unit* create(i32 x, i32 y, i32 notify) const;
  // The present unit goes first.
  Unit* recreate(i32 x, i32 y, i32 notify) const;
  // Refused before anything changed / part way (the item's copy goes).
  void refuse(const char* why) const;
  void end(const char* why) const;
  // The present unit takes the header's mode and page.
  void move(Unit* unit) const;
};

// ---- the shared steps ----
// The item's client unit goes, by id.
void ItemActionRemoveUnit(u32 id);
// A disagreement with the server's bytes: one log line; with dropItem the
// message's item unit is removed (the server announces it again).
void ItemActionRefuse(const u8* message, const char* why, bool dropItem);
// The item's cell (static x and y); an item placed in a grid leaves it
// first, since the grid finds it again by that cell.
void ItemActionSetCell(Unit* item, i32 x, i32 y);
void ItemActionPutOnCursor(Inventory* inventory, Unit* item);
void ItemActionClearCursor(Inventory* inventory);
// Withdraws an item's stats from its holder unless the server withholds them.
void ItemActionWithdrawStats(Unit* owner, Unit* item);
// Take-off at a body location: the removed item (null when nothing was).
Unit* ItemActionTakeOff(Unit* owner, Unit* item, i32 location, i32 component);
// Put-on: body location byte, store, placement; false ends the action.
bool ItemActionPutOn(Unit* owner, Unit* item, i32 location);
// A living player's mode applied again.
void ClientPlayerRefreshMode(Unit* unit);
// The owner's cached composite graphics are dropped and built again on draw.
void ItemActionRefreshGraphics(Unit* owner);
// ItemRecheckEquipment twice: an enabled item may enable a dependent one.
void ItemActionRecheckTwice(Unit* owner);
// The item's stats when it is an active type-13 item the owner may use.
void ItemActionApplyIfActive(Unit* item, Unit* owner);
u32 ItemMessageId(const u8* message);
