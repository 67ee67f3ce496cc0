// The announcements of item changes: an item's marks (its command flags, the
// store-stock unit flags, its id in its holder's changed-item list) turned
// into item messages for one client, and cleared once every client has been
// served; beside them two small senders of monster state.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct ClientRecord;
struct Inventory;

// The one message the item's marks call for; false when none went.
bool InvModeSendItemAction(ClientRecord* client, Unit* owner, Unit* item);
// Every listed item of the owner's inventory (or the given one) to the
// client, the items in their sockets after them.
void InvModeSendPlayerItems(KGAMEDATA* game, Unit* owner, ClientRecord* client, Inventory* inventory);
void InvModeClearItemSendFlags(Unit* item);
// Clears the marks of every listed item and empties the list; an item with
// command flag 0x1 is freed.
void InvModeClearUnitItemUpdates(Unit* unit);
bool InvModeUnitHasPendingItems(Unit* unit);
void InvModeSendMonsterModifiers(ClientRecord* client, Unit* monster);
void InvModeSendMonsterLife(ClientRecord* client, Unit* monster);
