// What the second and fifth acts' scripts share: the credit of the players
// near a deed and their party, the reward drop of a quest object, and the
// counts of players that meet a script's condition.
#pragma once

#include "Platform/PlatTypes.h"
#include "VqGame/QUESTS/ScriptCommon.h"

struct KGAMEDATA;
struct Unit;
struct GameRoom;
struct BitBuffer;
struct QuestControl;
struct ObjOperateParams;

// Whether the player carries an item of the code.
BOOL A2PatternCarries(KGAMEDATA* game, Unit* player, u32 code);
// Every player without bits 0 and 1 who stands in the room or one next to it
// gets the credit; then the party of each credited player in the act.
void A2PatternCreditNear(QuestControl* quest, GameRoom* room, QuestScriptCredit credit);
// The players of the game the test holds for.
using A2PlayerTest = bool (*)(KGAMEDATA* game, Unit* player, BitBuffer* record, void* context);
i32 A2PatternCountPlayers(KGAMEDATA* game, A2PlayerTest test, void* context);
// The object's drop code made count times at the quality, then its treasure
// and five to nine gold piles; each item made goes to the hook.
using A2ItemMade = void (*)(KGAMEDATA* game, Unit* item, void* context);
void A2PatternRewardDrop(ObjOperateParams* params, u32 code, i32 count, i32 quality, A2ItemMade made, void* context);
