/*
 * Credits players for a deed, counts the players that pass a test and drops a quest object's
 * reward. The credit and the count both walk the game's players through a callback that captures
 * nothing, so a small struct on the caller's stack carries their arguments and, for the count, the
 * running total. The drop works on the operated object and rolls its number of gold piles from the
 * quests' seed.
 */
#include "VqGame/QUESTS/A2Patterns.h"

#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/ITEMS/Items.h"
#include "VqGame/ITEMS/Treasure.h"
#include "VqGame/OBJECTS/ObjMode.h"
#include "VqGame/OBJECTS/Objects.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/UNIT/SUnit.h"

namespace {

constexpr u32 kGold = 0x20646C67;  // "gld "

struct Near {
  QuestControl* quest;
  GameRoom* room;
  QuestScriptCredit credit;
};

// The deed's own room matches before the adjacency list is asked for; a null room on either side
// matches nothing.
bool Beside(GameRoom* deed, GameRoom* at) {
  if (!deed || !at) return false;
  if (deed == at) return true;
  GameRoom** list = nullptr;
  u32 count = 0;
  DungeonGetAdjacentRooms(deed, &list, &count);
  for (u32 i = 0; i < count; ++i)
    if (list[i] == at) return true;
  return false;
}

struct Count {
  A2PlayerTest test;
  void* context;
  i32 n;
};

}  // namespace

BOOL A2PatternCarries(KGAMEDATA* game, Unit* player, u32 code) {
  return player && player->pInventory && ItemsFindByCode(game, player, code) ? 1 : 0;
}

void A2PatternCreditNear(QuestControl* quest, GameRoom* room, QuestScriptCredit credit) {
  Near near{quest, room, credit};
  GameForEachPlayer(
      quest->pGame,
      [](KGAMEDATA* game, Unit* player, void* c) -> i32 {
        auto* n = static_cast<Near*>(c);
        BitBuffer* r = QuestScriptRecord(game, player);
        const i32 q = n->quest->nFlagIndex;
        if (!r || QuestScriptBit(r, q, QUEST_FLAG_COMPLETED) || QuestScriptBit(r, q, QUEST_FLAG_REWARD_PENDING)) return 0;
        if (Beside(n->room, UnitGetRoom(player))) n->credit(n->quest, player, r);
        return 0;
      },
      &near);
  // Sharing comes after the loop, once the nearby players have their own credit.
  QuestScriptShareWithParty(quest, credit);
}

i32 A2PatternCountPlayers(KGAMEDATA* game, A2PlayerTest test, void* context) {
  Count count{test, context, 0};
  GameForEachPlayer(
      game,
      [](KGAMEDATA* g, Unit* player, void* c) -> i32 {
        auto* k = static_cast<Count*>(c);
        if (k->test(g, player, QuestScriptRecord(g, player), k->context)) ++k->n;
        return 0;
      },
      &count);
  return count.n;
}

void A2PatternRewardDrop(ObjOperateParams* p, u32 code, i32 count, i32 quality, A2ItemMade made, void* context) {
  KGAMEDATA* game = p->pGame;
  Unit* o = p->pObject;
  // The item drop below takes no code argument, so the object has to carry the code first.
  o->dwDropItemCode = code;
  for (i32 i = 0; i < count; ++i) {
    Unit* item = ItemsDropItemByCode(game, o, quality, nullptr, nullptr);
    if (item && made) made(game, item, context);
  }
  ObjectDropTreasure(p, 4);
  SeedRecord* seed = QuestsGetSeed(game);
  SeedStep(seed);
  // A low word of 19 gives 19 % 5 + 5 = 9 piles.
  const i32 piles = static_cast<i32>((seed->dwLow & 0xFFFF) % 5) + 5;
  for (i32 i = 0; i < piles; ++i) ObjectDropItemByCode(game, o, kGold, 2);
}
