// What the third and fifth acts' scripts share: shown states set with
// notice kind 0 (with or without telling each player), carrying an item, the
// 0x5D sub-status to one player, and the open chain's pass along the act.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct QuestControl;

// Shown state with notice kind 0: with the sender every player is told.
void A3Show(QuestControl* quest, u8 shownState, BOOL withSender);
// An item of the four-character code on the player's cursor or in his
// inventory.
BOOL A3Carries(KGAMEDATA* game, Unit* player, u32 code);
// The quest log's sub-status for one player outside the status callback.
void A3SendSubStatus(Unit* player, i32 questId, u8 noticeKind, u8 subStatus);
// An available quest below its final state stops the chain (raising state
// 0 to 1 when asked); any other passes it to its next quest.
BOOL A3OpenChain(QuestControl* quest, u8 finalState, BOOL raise);
// Runs fn on every player of the game (context as given).
using A3PlayerFn = void (*)(QuestControl* quest, Unit* player, void* context);
void A3ForEveryPlayer(QuestControl* quest, A3PlayerFn fn, void* context);
