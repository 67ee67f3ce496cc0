// Act 4, quest 3: NPC 246 hands out a stone; placed on the forge and struck
// three times with the wielded hammer a quest monster drops, the forge pays
// out gems in four steps (and a rune in an expansion game).
#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/QuestRecord/QuestRecord.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/ITEMS/Items.h"
#include "VqGame/ITEMS/Treasure.h"
#include "VqGame/OBJECTS/ObjMode.h"
#include "VqGame/OBJECTS/Objects.h"
#include "VqGame/QUESTS/A2Patterns.h"
#include "VqGame/QUESTS/A4Scripts.h"
#include "VqGame/QUESTS/QuestScripts.h"
#include "VqGame/QUESTS/QuestServices.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/QUESTS/ScriptCommon.h"
#include "VqGame/UNIT/Party.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitMode.h"

namespace {

// Moves the quest through nState: 1 once opened, 2 once the NPC has set the task or given the
// stone, 3 once a player leaves town, 4 once the forge breaks, 5 once a credited player hears the
// reward text. The event handlers share A4Q3Data, so A4Q3Init has to run before them, and record
// bits let A4Q3OnFirstPlayerLoaded resume the quest. The forge object works beside them: it takes
// the stone, counts strikes, then pays out one step per scheduled event.
constexpr i32 kSmith = 246;
constexpr i32 kIndex = 27;
constexpr u32 kQuestId = 24, kNextQuest = 23;
constexpr i32 kTown = 103;
constexpr u16 kTaskText = 678, kGiveText = 679, kRewardText = 680;
constexpr i32 kBitTask = 2, kBitAway = 3, kBitStoneGiven = 5;
constexpr u16 kEventRefused = 19;
constexpr u8 kClientForgeBroken = 14;
constexpr i32 kStrikes = 3, kPayoutSteps = 4, kStepDelay = 20;

constexpr u32 Code(const char (&c)[5]) { return QuestScriptCode(c); }
constexpr u32 kStone = Code("mss "), kHammer = Code("hfh ");
// The pay-out tables by step (index 0 unused; steps 3 and 2 share one).
constexpr u32 kStepFour[7] = {Code("gpv "), Code("gpr "), Code("gpb "), Code("gpy "),
                              Code("gpg "), Code("gpw "), Code("skz ")};
constexpr u32 kStepsThreeTwo[7] = {Code("gzv "), Code("glr "), Code("glb "), Code("gly "),
                                   Code("glg "), Code("glw "), Code("skl ")};
constexpr u32 kStepOne[7] = {Code("gsv "), Code("gsr "), Code("gsb "), Code("gsy "),
                             Code("gsg "), Code("gsw "), Code("sku ")};
// The first rune of each difficulty's eleven.
constexpr i32 kFirstRune[3] = {1, 12, 15};

// One block for the whole game, not one per player. It starts zeroed, which means an untouched
// forge in mode 0 and no stone given.
struct A4Q3Data {
  // The mode a forge gets when ObjInitA4Q3Forge runs again: 0 untouched, 2 stone placed, 3 broken.
  // The object also passes through modes 1 and 4, which are not stored.
  u16 nForgeMode;
  u8 bNpcTalked;
  u8 bPayoutRunning;
  u8 bForgeBroken;
  i32 nStepsLeft;
  // Counts down from 4 and also picks the table, so it may drop only after the step's items have
  // fallen.
  i32 nStrikes;
  i32 nHammers;
  i32 nRewardCount;
  u8 bItemGiven;
};

// A4Q3OnNpcActivate picks a set by index: 0 the task for a player who already has the stone, 1 the
// gift of the stone, 2 a pending reward, 3 a player still listed after the reward talk. Each set's
// last number is its count of texts.
const NpcTextSet A4Q3NpcTexts[4] = {
    {{{kSmith, kTaskText, 0}}, 1},
    {{{kSmith, kGiveText, 0}}, 1},
    {{{kSmith, kRewardText, 0}}, 1},
    {{{kSmith, kRewardText, 2}}, 1},
};

A4Q3Data* DataOf(QuestControl* quest) { return static_cast<A4Q3Data*>(quest->pData); }
BitBuffer* RecordOf(QuestControl* quest, Unit* player) { return QuestScriptRecord(quest->pGame, player); }
bool Has(BitBuffer* r, i32 bit) { return QuestScriptBit(r, kIndex, bit) != 0; }
bool Open(BitBuffer* r) { return !Has(r, QUEST_FLAG_COMPLETED) && !Has(r, QUEST_FLAG_REWARD_PENDING); }
QuestControl* QuestOf(KGAMEDATA* game) { return QuestScriptQuestWithData(game, static_cast<i32>(kQuestId)); }
bool Carries(KGAMEDATA* game, Unit* player, u32 code) { return A2PatternCarries(game, player, code) != 0; }

i32 A4Q3SendStatus(KGAMEDATA* game, Unit* player, void* context) { return QuestScriptSendStatus(game, player, context); }

void Show(QuestControl* quest, u8 shown) {
  quest->nNoticeKind = 0;
  QuestsSetState(quest, shown, A4Q3SendStatus, quest, 1);
}

// Call this after the state change, because it reads nState: state 2 writes bit 5 or 2, state 3
// writes bit 3, and other states write nothing.
void SetPlayerProgress(QuestControl* quest) {
  GameForEachPlayer(
      quest->pGame,
      [](KGAMEDATA* game, Unit* player, void* c) -> i32 {
        auto* q = static_cast<QuestControl*>(c);
        BitBuffer* r = QuestScriptRecord(game, player);
        if (!r || !Open(r)) return 0;
        if (q->nState == 2) QuestScriptSetBit(r, kIndex, DataOf(q)->bItemGiven ? kBitStoneGiven : kBitTask);
        if (q->nState == 3) QuestScriptSetBit(r, kIndex, kBitAway);
        return 0;
      },
      quest);
}

// REWARD_PENDING unlocks the reward text, and CHANGED lets that talk open the next quest. Clearing
// the progress must leave both in place.
void CreditStriker(BitBuffer* r) {
  QuestScriptSetBit(r, kIndex, QUEST_FLAG_CHANGED);
  QuestScriptSetBit(r, kIndex, QUEST_FLAG_REWARD_PENDING);
  QUESTRECORDClearQuestProgress(r, kIndex);
}

struct Strike {
  QuestControl* quest;
  Unit* striker;
};

// Credits the party members who are in the quest's act and still open. It only adds to
// nRewardCount, so the caller sets that to 1 for the striker first: with two such members it ends
// at 3, or 3 drops a step and 12 over four steps.
void CreditParty(QuestControl* quest, Unit* striker) {
  KGAMEDATA* game = quest->pGame;
  const u16 party = PartyGetIdOfUnit(game, striker);
  if (party == PARTY_NONE) return;
  Strike s{quest, striker};
  PartyForEachMember(
      game, party,
      [](KGAMEDATA* g, Unit* member, void* c) -> i32 {
        auto* st = static_cast<Strike*>(c);
        BitBuffer* r = QuestScriptRecord(g, member);
        if (member == st->striker || !r || !Open(r) || QuestScriptActOf(member) != st->quest->nAct) return 0;
        QuestsRemoveItemByCode(g, member, kHammer);
        QuestsRemoveItemByCode(g, member, kStone);
        CreditStriker(r);
        ++DataOf(st->quest)->nRewardCount;
        return 0;
      },
      &s);
}

void CloseForOthers(QuestControl* quest) { QuestScriptMarkMissed(quest, 0); }

i32 Wielded(Unit* player) {
  Unit* weapon = nullptr;
  i32 location = 0, wield = 0;
  if (!player->pInventory) return 0;
  INVENTORYGetPrimaryWeapon(player->pInventory, &weapon, &location, &wield);
  const ItemsRecord* row = weapon ? ITEMSGetItemsRecord(weapon) : nullptr;
  return row && row->dwCode == kHammer ? 1 : 0;
}

void A4Q3OnNpcMessage(QuestControl* quest, QuestEvent* event) {
  if (event->nExtra1 != kSmith || !event->pPlayer) return;
  KGAMEDATA* game = quest->pGame;
  A4Q3Data* d = DataOf(quest);
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (event->nExtra2 == kTaskText) {
    d->bNpcTalked = 1;
    QuestsChangeState(quest, 2);
    QuestsRefreshNpc(game, event->pPlayer, event->pUnit);
  } else if (event->nExtra2 == kGiveText) {
    // A failed gift leaves before bItemGiven is set, so the stone can be offered again.
    if (!QuestsGiveItem(game, event->pPlayer, kStone, 0, 2, 1)) return;
    d->bNpcTalked = 1;
    // The guard keeps a quest already in state 3 from falling back to 2.
    if (quest->nState < 2) QuestsChangeState(quest, 2);
    d->bItemGiven = 1;
    QuestsRefreshNpc(game, event->pPlayer, event->pUnit);
  } else if (event->nExtra2 == kRewardText && Has(r, QUEST_FLAG_REWARD_PENDING)) {
    if (Has(r, QUEST_FLAG_CHANGED) && quest->nState != 5) {
      Show(quest, 13);
      // State 5 must be set before the opener runs: in any other state A4Q3OpenNext returns 1 for
      // an available quest and never reaches the next one. The test above lets this happen only
      // once.
      QuestsChangeState(quest, 5);
      if (!quest->pfnOpen) ERROR_HALT(__LINE__);
      quest->pfnOpen(quest);
    }
    QuestScriptSetBit(r, kIndex, QUEST_FLAG_COMPLETED);
    QuestScriptClearBit(r, kIndex, QUEST_FLAG_REWARD_PENDING);
    QuestsPlayerListAdd(&quest->tPlayers, event->pPlayer->dwUnitId);
    QuestsRefreshNpc(game, event->pPlayer, event->pUnit);
  }
}

void A4Q3OnNpcActivate(QuestControl* quest, QuestEvent* event) {
  KGAMEDATA* game = quest->pGame;
  A4Q3Data* d = DataOf(quest);
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (!r) return;
  const i32 npc = QuestScriptNpcClass(event->pUnit);
  auto* list = static_cast<TextList*>(event->pTextList);
  if (Has(r, QUEST_FLAG_REWARD_PENDING)) {
    QuestsAddNpcTexts(quest, list, npc, 2);
    return;
  }
  // This test stands before the COMPLETED one because the reward talk both sets COMPLETED and
  // lists the player; the other way round, set 3 would never be added.
  if (QuestsHasPlayer(quest, event->pPlayer->dwUnitId)) {
    QuestsAddNpcTexts(quest, list, npc, 3);
    return;
  }
  if (quest->nState == 0 || Has(r, QUEST_FLAG_COMPLETED) || (quest->nState >= 4 && !Has(r, QUEST_FLAG_CHANGED)) ||
      !quest->bAvailable)
    return;
  const bool stone = Carries(game, event->pPlayer, kStone);
  if (quest->nState == 1) {
    if (stone) QuestsAddNpcTexts(quest, list, npc, 0);
    else if (!d->bItemGiven && quest->nShownState < 3) QuestsAddNpcTexts(quest, list, npc, 1);
  } else if (!stone && quest->nShownState < 3 && !d->bItemGiven) {
    // The shown state alone does not rule out an earlier gift: the gift shows 4, but setting up
    // the forge puts it back to 2. From then on bItemGiven is what stops a second stone.
    QuestsAddNpcTexts(quest, list, npc, 1);
  }
}

void A4Q3OnNpcDeactivate(QuestControl* quest, QuestEvent* event) {
  A4Q3Data* d = DataOf(quest);
  if (QuestScriptNpcClass(event->pUnit) != kSmith || !d->bNpcTalked) return;
  Show(quest, d->bItemGiven ? 4 : 1);
  d->bNpcTalked = 0;
  // The handler removes itself after the first talk that counted, so a later talk cannot pull the
  // shown state back from the forge's 2, 3 or 13 to 1 or 4.
  quest->apfnEvents[QUEST_EVENT_NPC_DEACTIVATE] = nullptr;
  SetPlayerProgress(quest);
}

void A4Q3OnChangeLevel(QuestControl* quest, QuestEvent* event) {
  if (event->nExtra1 != kTown) return;
  QuestsRemoveEventPlayer(quest, event);
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (quest->nState != 2 || !r || !Open(r)) return;
  QuestsChangeState(quest, 3);
  SetPlayerProgress(quest);
}

void A4Q3OnItemPickup(QuestControl* quest, QuestEvent* event) {
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (!r || !Open(r) || Has(r, QUEST_FLAG_CHANGED)) return;
  if (quest->bAvailable && quest->nShownState != 13 && quest->nState == 0) QuestsChangeState(quest, 1);
}

void A4Q3OnMonsterKilled(QuestControl* quest, QuestEvent* event) {
  if (!quest->bAvailable || !event->pUnit) return;
  // The drop call is given no item code, so the unit's field has to be set first.
  event->pUnit->dwDropItemCode = kHammer;
  if (ItemsDropItemByCode(quest->pGame, event->pUnit, 7, nullptr, nullptr)) ++DataOf(quest)->nHammers;
}

void CountHammer(QuestControl* quest, Unit* player) {
  if (Carries(quest->pGame, player, kHammer)) ++DataOf(quest)->nHammers;
}

void A4Q3OnFirstPlayerLoaded(QuestControl* quest, QuestEvent* event) {
  CountHammer(quest, event->pPlayer);
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (!r || Has(r, QUEST_FLAG_COMPLETED) || Has(r, QUEST_FLAG_CLOSED)) return;
  A4Q3Data* d = DataOf(quest);
  // Without a stone the quest starts again at state 1 whatever progress bits are set, so the NPC
  // can offer a new one.
  if (!Carries(quest->pGame, event->pPlayer, kStone)) {
    QuestsChangeState(quest, 1);
  } else if (Has(r, kBitStoneGiven)) {
    // Several progress bits can be set at once, so the order of the tests decides: bit 5 beside
    // bit 3 resumes state 2, not 3.
    d->bItemGiven = 1;
    QuestsSetState(quest, 4, nullptr, nullptr, 0);
    QuestsChangeState(quest, 2);
  } else if (Has(r, kBitAway)) {
    QuestsSetState(quest, 1, nullptr, nullptr, 0);
    QuestsChangeState(quest, 3);
  } else if (Has(r, kBitTask)) {
    QuestsSetState(quest, 1, nullptr, nullptr, 0);
    QuestsChangeState(quest, 2);
  }
}

void A4Q3OnPlayerLoaded(QuestControl* quest, QuestEvent* event) { CountHammer(quest, event->pPlayer); }

void A4Q3OnLeaveWithItem(QuestControl* quest, QuestEvent* event) {
  const ItemsRecord* row = event->pUnit ? ITEMSGetItemsRecord(event->pUnit) : nullptr;
  A4Q3Data* d = DataOf(quest);
  if (!row || row->dwCode != kHammer) return;
  // A hammer the count never saw leaves the count as it is.
  if (d->nHammers > 0) --d->nHammers;
  else QuestsDebugMessage(quest->pGame, "hammer count already zero");
}

void A4Q3OnPlayerLeave(QuestControl* quest, QuestEvent* event) { QuestsRemoveEventPlayer(quest, event); }

BOOL A4Q3HasNpcTalk(QuestControl* quest, i32 npcClass, Unit*, BitBuffer* r, Unit*) {
  return npcClass == kSmith && Open(r) && quest->bAvailable && quest->nState == 1 && !DataOf(quest)->bItemGiven ? 1 : 0;
}

// Returns 1 while this quest is opened or still running, which holds the next one back. In state
// 5, or when unavailable, it passes the call on, and a missing next quest gives 0.
BOOL A4Q3OpenNext(QuestControl* quest) {
  if (quest->bAvailable && quest->nState == 0) {
    QuestsChangeState(quest, 1);
    return 1;
  }
  if (quest->bAvailable && quest->nState != 5) return 1;
  QuestControl* next = QuestsGetQuest(quest->pGame, static_cast<i32>(kNextQuest));
  if (!next) return 0;
  if (!next->pfnOpen) ERROR_HALT(__LINE__);
  return next->pfnOpen(next);
}

// A code's first character sits in the lowest byte, so the tens digit is added at 0x100 and the
// units digit at 0x10000: n = 15 adds 0x100 + 0x50000 and gives "r15 ". n must stay within 0 to
// 99.
u32 RuneCode(i32 n) {
  return Code("r00 ") + static_cast<u32>(n / 10) * 0x100u + static_cast<u32>(n % 10) * 0x10000u;
}

}  // namespace

void A4Q3Init(KGAMEDATA* game, QuestControl* quest) {
  quest->bActive = 1;
  quest->nState = 0;
  quest->nCompletionState = 4;
  quest->nFlagIndex = kIndex;
  quest->dwNextQuestId = kNextQuest;
  quest->pData = MEM_POOL_ALLOC_ZERO(game->pMemPool, sizeof(A4Q3Data));
  quest->pfnStatus = nullptr;
  quest->pfnNpcNews = A4Q3HasNpcTalk;
  quest->pfnOpen = A4Q3OpenNext;
  quest->apfnEvents[QUEST_EVENT_NPC_ACTIVATE] = A4Q3OnNpcActivate;
  quest->apfnEvents[QUEST_EVENT_NPC_DEACTIVATE] = A4Q3OnNpcDeactivate;
  quest->apfnEvents[QUEST_EVENT_CHANGE_LEVEL] = A4Q3OnChangeLevel;
  quest->apfnEvents[QUEST_EVENT_ITEM_PICKUP] = A4Q3OnItemPickup;
  quest->apfnEvents[QUEST_EVENT_MONSTER_KILLED] = A4Q3OnMonsterKilled;
  quest->apfnEvents[QUEST_EVENT_LEAVE_WITH_ITEM] = A4Q3OnLeaveWithItem;
  quest->apfnEvents[QUEST_EVENT_PLAYER_LEAVE] = A4Q3OnPlayerLeave;
  quest->apfnEvents[QUEST_EVENT_NPC_MESSAGE] = A4Q3OnNpcMessage;
  quest->apfnEvents[QUEST_EVENT_FIRST_PLAYER_LOADED] = A4Q3OnFirstPlayerLoaded;
  quest->apfnEvents[QUEST_EVENT_PLAYER_LOADED] = A4Q3OnPlayerLoaded;
  quest->pNpcTexts = A4Q3NpcTexts;
}

void ObjInitA4Q3Forge(ObjInitParams* params) {
  QuestControl* quest = QuestOf(params->pGame);
  if (!quest || !quest->bAvailable) {
    UnitSetMode(params->pUnit, 3);
    return;
  }
  UnitSetMode(params->pUnit, DataOf(quest)->nForgeMode);
  const u8 shown = quest->nShownState;
  // Shows 2 when the forge is set up, but never over 3 (stone placed) or 13 (forge broken).
  if (shown != 13 && shown != 2 && shown != 3) Show(quest, 2);
}

// Mode 0 waits for the stone and mode 2 for strikes; other modes ignore the use. Each path returns
// 0, so a refusal shows only as an event on the player.
i32 A4Q3OnOperateForge(ObjOperateParams* p) {
  KGAMEDATA* game = p->pGame;
  QuestControl* quest = QuestOf(game);
  Unit* player = p->pPlayer;
  Unit* forge = p->pObject;
  BitBuffer* r = QuestScriptRecord(game, player);
  if (!quest || !r) return 0;
  if (!Open(r)) {
    SUnitSetEventId(player, kEventRefused, 0);
    return 0;
  }
  A4Q3Data* d = DataOf(quest);
  const ObjectsRecord* row = ObjectGetTxt(forge);
  if (forge->dwMode == 0) {
    if (Carries(game, player, kStone)) {
      QuestScriptSetObjectMode(forge, 1);
      // The frame count carries 8 fraction bits, so the shift gives whole frames: 0x1400 becomes
      // 20.
      if (row) ObjectsScheduleEvent(game, forge, 1, row->nFrameCnt[1] >> 8);
      // Stores 2 while the object is still in mode 1, so a forge set up again in the meantime is
      // ready for strikes.
      d->nForgeMode = 2;
      Show(quest, 3);
      QuestsRemoveItemByCode(game, player, kStone);
    } else {
      SUnitSetEventId(player, kEventRefused, 0);
      if (quest->bAvailable && quest->nState == 0) QuestsChangeState(quest, 1);
    }
    return 0;
  }
  if (forge->dwMode != 2) return 0;
  if (!Carries(game, player, kHammer) || !Wielded(player)) {
    SUnitSetEventId(player, kEventRefused, 0);
    return 0;
  }
  // The count is shared, so strikes by different players add up. Strikes 1 and 2 end here; the
  // third goes on, and the new mode then turns away a fourth.
  if (++d->nStrikes < kStrikes) return 0;
  QuestScriptSetObjectMode(forge, 3);
  d->nForgeMode = 3;
  QuestsRemoveItemByCode(game, player, kHammer);
  CreditStriker(r);
  d->bPayoutRunning = 1;
  d->bForgeBroken = 1;
  d->nStepsLeft = kPayoutSteps;
  d->nRewardCount = 1;
  CreditParty(quest, player);
  QuestsChangeState(quest, 4);
  Show(quest, 13);
  ObjectsScheduleEvent(game, forge, 7, row ? row->nFrameCnt[3] >> 8 : 0);
  // Comes after both credits, when the records already tell the striker and his party from the
  // others.
  CloseForOthers(quest);
  QuestsSetClientEvent(game, kClientForgeBroken);
  return 0;
}

// Pays one step per call and schedules event 7 for the next. With nRewardCount at 3, the calls see
// nStepsLeft at 4, 3, 2 and 1 and try 3 drops each, 20 apart.
void A4Q3ForgeReward(QuestControl* quest, Unit* forge) {
  if (!quest->pData || !forge) return;
  KGAMEDATA* game = quest->pGame;
  A4Q3Data* d = DataOf(quest);
  if (d->bForgeBroken) UnitSetMode(forge, 4);
  if (!d->bPayoutRunning) return;
  const u32* table = d->nStepsLeft == 4 ? kStepFour
                     : d->nStepsLeft == 3 || d->nStepsLeft == 2 ? kStepsThreeTwo
                     : d->nStepsLeft == 1 ? kStepOne
                                          : nullptr;
  if (!table) return;
  i32 dropped = 0;
  for (i32 i = 0; i < d->nRewardCount; ++i) {
    forge->dwDropItemCode = table[SeedRoll(QuestsGetSeed(game), 7)];
    if (ItemsDropItemByCode(game, forge, 2, nullptr, nullptr)) ++dropped;
  }
  if (dropped == 0) return;
  if (--d->nStepsLeft > 0) {
    ObjectsScheduleEvent(game, forge, 7, kStepDelay);
    return;
  }
  d->bPayoutRunning = 0;
  if (!game->bExpansion) return;
  // Difficulties above 2 use the last entry. With a roll of 0 to 10, difficulty 0 gives runes 1 to
  // 11, difficulty 1 gives 12 to 22 and difficulty 2 gives 15 to 25. One rune falls, however many
  // players were credited.
  const i32 difficulty = game->bDifficulty < 3 ? game->bDifficulty : 2;
  forge->dwDropItemCode = RuneCode(kFirstRune[difficulty] + static_cast<i32>(SeedRollAlt(QuestsGetSeed(game), 11)));
  ItemsDropItemByCode(game, forge, 2, nullptr, nullptr);
}

// Counts hammers dropped by kills or brought in by loading players, less those taken out; a game
// without the quest reports 0.
i32 A4Q3HammerCount(KGAMEDATA* game) {
  QuestControl* q = QuestOf(game);
  return q ? DataOf(q)->nHammers : 0;
}
