// Act 3, quest 2: NPC 245 sets the task of the four parts; three chests drop
// one part each to the players who lack it, the fourth comes from the way's
// guardians, and the parts join into one item. NPC 245 comments on each part
// brought and the quest log names the parts still missing. A lever opens the
// gate. The way's quest completes this one.
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/ITEMS/Treasure.h"
#include "VqGame/OBJECTS/ObjMode.h"
#include "VqGame/OBJECTS/Objects.h"
#include "VqGame/QUESTS/A3Conventions.h"
#include "VqGame/QUESTS/A3Scripts.h"
#include "VqGame/QUESTS/QuestScripts.h"
#include "VqGame/QUESTS/QuestServices.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/QUESTS/ScriptCommon.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitMove.h"

namespace {

constexpr i32 kQuestId = 16, kIndex = 18;
constexpr i32 kWayQuest = 19;
constexpr u32 kNextQuest = 15;
constexpr u8 kDone = 5;
constexpr i32 kGiver = 245;
constexpr i32 kPartsLevel = 77;
constexpr u16 kTaskText = 543;
// Bit 2 records that the task was given. Bits 3 to 7 record that NPC 245 has commented on an item,
// not that the player has it; CarriedBy answers that.
constexpr i32 kBitTask = 2, kBitEye = 3, kBitBrain = 4, kBitFourth = 5, kBitHeart = 6, kBitJoined = 7;
// The first letter sits in the lowest byte: 0x20796571 reads 71, 65, 79, 20 from the low end,
// which is q, e, y and a space.
constexpr u32 kEye = 0x20796571, kBrain = 0x20726271, kHeart = 0x20726871;  // "qey " "qbr " "qhr "
constexpr u32 kFourth = 0x20316671, kJoined = 0x20326671;  // "qf1 " "qf2 "
constexpr u32 kGold = 0x20646C67;  // "gld "
constexpr u8 kLeverClientEvent = 9;
constexpr i32 kLeverFollowUp = 30;

// The counts are for the whole game, not for one player. nGateMode is kept apart from the gate
// unit, so ObjInitGate can apply it again when the gate is set up anew.
struct A3Q2Data {
  u8 bGateRegistered;
  u8 bTaskGiven;
  u32 dwGateId;
  i32 nGateMode;
  i32 nPlayersInNeed;
  i32 nEye;
  i32 nBrain;
  i32 nHeart;
  i32 nFourth;
  i32 nJoined;
  u8 bEyeDropped;
  u8 bBrainDropped;
  u8 bHeartDropped;
  u8 bFourthDropped;
};

constexpr NpcTextSet Set(u16 text, i32 kind) { return {{{kGiver, text, kind}}, 1}; }
// Sets 0 to 5 are the first-time texts, and adding 6 gives the same text as kind 2. The order is
// task, eye, heart... by set: 1 is the eye, 2 the heart, 3 the brain, 4 the fourth part, 5 the
// joined item.
const NpcTextSet A3Q2NpcTexts[12] = {Set(543, 1), Set(545, 1), Set(544, 1), Set(546, 1), Set(547, 1), Set(548, 1),
                                     Set(543, 2), Set(545, 2), Set(544, 2), Set(546, 2), Set(547, 2), Set(548, 2)};

A3Q2Data* DataOf(QuestControl* quest) { return static_cast<A3Q2Data*>(quest->pData); }
QuestControl* Record(KGAMEDATA* game) {
  QuestControl* q = game && QuestsGetSystem(game) ? QuestsGetQuest(game, kQuestId) : nullptr;
  return q && q->pData ? q : nullptr;
}
BitBuffer* RecordOf(QuestControl* quest, Unit* player) { return QuestScriptRecord(quest->pGame, player); }
bool Has(BitBuffer* r, i32 bit) { return QuestScriptBit(r, kIndex, bit) != 0; }

// What the player carries of the four parts and the joined item.
struct Carried {
  bool eye, brain, heart, fourth, joined;
  // The joined item is not counted, so a player who holds nothing else has 0 parts.
  i32 Parts() const { return eye + brain + heart + fourth; }
};
Carried CarriedBy(KGAMEDATA* game, Unit* p) {
  return {A3Carries(game, p, kEye) != 0, A3Carries(game, p, kBrain) != 0, A3Carries(game, p, kHeart) != 0,
          A3Carries(game, p, kFourth) != 0, A3Carries(game, p, kJoined) != 0};
}

bool WayOpen(KGAMEDATA* game) { return !A3Q5IsWayClosed(game); }

// Unlike the act's other senders, a changed or missed mark does not reopen
// a settled quest here.
i32 A3Q2SendStatus(KGAMEDATA* game, Unit* player, void*) {
  BitBuffer* r = QuestScriptRecord(game, player);
  if (!Has(r, QUEST_FLAG_COMPLETED) && !Has(r, QUEST_FLAG_CLOSED)) QuestsSendQuestState(game, player, kQuestId);
  return 0;
}

void Show(QuestControl* quest, u8 shown, BOOL withSender) {
  quest->nNoticeKind = 0;
  QuestsSetState(quest, shown, withSender ? A3Q2SendStatus : nullptr, nullptr, withSender);
}

// Offers at most one text per talk, and first-time texts come before repeats. A player with the
// task who holds heart and brain, with only the heart commented on, gets set 3; once the brain's
// bit is set too, he gets set 8.
void A3Q2OnNpcActivate(QuestControl* quest, QuestEvent* event) {
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (!r || QuestScriptNpcClass(event->pUnit) != kGiver) return;
  auto* list = static_cast<TextList*>(event->pTextList);
  auto offer = [&](i32 set) { QuestsAddNpcTexts(quest, list, kGiver, set); };
  if (quest->nState != 0 && !Has(r, kBitTask)) return offer(0);
  const Carried c = CarriedBy(quest->pGame, event->pPlayer);
  if (c.joined && !Has(r, kBitJoined) && !WayOpen(quest->pGame)) return offer(5);
  if (c.fourth && !Has(r, kBitFourth)) return offer(4);
  if (c.eye && !Has(r, kBitEye)) return offer(1);
  if (c.heart && !Has(r, kBitHeart)) return offer(2);
  if (c.brain && !Has(r, kBitBrain)) return offer(3);
  if (c.Parts() == 0) {
    if (c.joined) offer(11);
    else if (Has(r, kBitTask)) offer(6);
    return;
  }
  // At least one part is carried here, so with the fourth, heart and eye ruled out it must be the
  // brain, set 9.
  offer(c.fourth ? 10 : c.heart ? 8 : c.eye ? 7 : 9);
}

// A3Q2OnNpcMessage installs this when the task is given. It removes itself after showing the log
// entry, so later talks do not show it again unless the task text is heard once more.
void A3Q2OnNpcDeactivate(QuestControl* quest, QuestEvent* event) {
  if (QuestScriptNpcClass(event->pUnit) != kGiver || !DataOf(quest)->bTaskGiven) return;
  Show(quest, 1, 1);
  quest->apfnEvents[QUEST_EVENT_NPC_DEACTIVATE] = nullptr;
}

void A3Q2OnNpcMessage(QuestControl* quest, QuestEvent* event) {
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (!r || event->nExtra1 != kGiver) return;
  struct Comment {
    u16 text;
    i32 bit;
  };
  // Each text is paired with the bit that ends its first-time offer: hearing 546 sets bit 4, and
  // A3Q2OnNpcActivate then passes over set 3.
  constexpr Comment kComments[] = {{544, kBitHeart}, {545, kBitEye}, {546, kBitBrain}, {547, kBitFourth},
                                   {548, kBitJoined}};
  if (event->nExtra2 == kTaskText) {
    QuestsChangeState(quest, 2);
    QuestScriptSetBit(r, kIndex, kBitTask);
    DataOf(quest)->bTaskGiven = 1;
    quest->apfnEvents[QUEST_EVENT_NPC_DEACTIVATE] = A3Q2OnNpcDeactivate;
    return;
  }
  for (const Comment& c : kComments)
    if (event->nExtra2 == c.text) QuestScriptSetBit(r, kIndex, c.bit);
}

void A3Q2OnChangeLevel(QuestControl* quest, QuestEvent* event) {
  if (event->nExtra2 == kPartsLevel && quest->bAvailable && quest->nState < 3) QuestsChangeState(quest, 1);
}

// The quest log's sub-status once the picked part has joined the others.
i32 PickedSubStatus(u32 code, const Carried& c, BitBuffer* r) {
  if (code == kFourth) {
    if (!c.eye) return 1;
    if (!c.brain) return 2;
    if (!c.heart) return 4;
    return Has(r, kBitFourth) ? 7 : 5;
  }
  if (code == kEye) {
    if (!c.brain) return 2;
    return c.fourth ? (c.heart ? 7 : 4) : 3;
  }
  if (code == kHeart) {
    if (!c.brain) return 2;
    return c.fourth ? (c.eye ? 7 : 1) : 3;
  }
  if (code == kBrain) {
    if (!c.heart) return 4;
    return c.fourth ? (c.eye ? 7 : 1) : 3;
  }
  return -1;
}

void A3Q2OnItemPickup(QuestControl* quest, QuestEvent* event) {
  Unit* player = event->pPlayer;
  BitBuffer* r = RecordOf(quest, player);
  if (!r || !event->pUnit || event->pUnit->eType != UNIT_ITEM) return;
  if (!QuestScriptBit(r, QUESTS_ACT2_DONE, QUEST_FLAG_COMPLETED) || Has(r, QUEST_FLAG_COMPLETED)) return;
  const u32 code = ITEMSGetCode(event->pUnit);
  if (code == kJoined) {
    if (quest->nShownState != 0) Show(quest, 7, 1);
    return;
  }
  const i32 sub = PickedSubStatus(code, CarriedBy(quest->pGame, player), r);
  // The -1 must be filtered out before the cast, which would turn it into 255.
  if (sub >= 0) A3SendSubStatus(player, kQuestId, quest->nNoticeKind, static_cast<u8>(sub));
}

void A3Q2OnFirstPlayerLoaded(QuestControl* quest, QuestEvent* event) {
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (!r || Has(r, QUEST_FLAG_COMPLETED)) return;
  if (Has(r, kBitJoined) || Has(r, kBitTask)) {
    Show(quest, 7, 0);
    QuestsChangeState(quest, 2);
  }
  const A3Q2Data* d = DataOf(quest);
  if (d->nEye + d->nBrain + d->nHeart + d->nFourth != 0) {
    Show(quest, 7, 0);
    QuestsChangeState(quest, 2);
  }
}

void A3Q2OnPlayerLeave(QuestControl*, QuestEvent*) {}

// Judges by what the player carries now. Missing parts are named in the order eye, brain, heart,
// fourth: eye and heart alone give 2, and all but the fourth give 3. Empty hands give 1 once the
// player has the task or the state is above 1.
BOOL A3Q2GetStatus(QuestControl* quest, Unit* player, BitBuffer*, BitBuffer* r, u8* status) {
  KGAMEDATA* game = quest->pGame;
  const Carried c = CarriedBy(game, player);
  const i32 parts = c.Parts();
  if (!QuestScriptBit(r, QUESTS_ACT2_DONE, QUEST_FLAG_COMPLETED)) *status = 0;
  else if (c.joined) *status = WayOpen(game) ? 12 : 6;
  else if (parts == 4) *status = Has(r, kBitFourth) ? 5 : 7;
  else if (parts > 0) *status = !c.eye ? 1 : !c.brain ? 2 : !c.heart ? 4 : 3;
  else *status = Has(r, kBitTask) || quest->nState > 1 ? 1 : 0;
  return 1;
}

// True in the same cases in which A3Q2OnNpcActivate offers one of sets 0 to 5; a change to the
// conditions there has to be made here too.
BOOL A3Q2NpcHasNews(QuestControl* quest, i32 npcClass, Unit* player, BitBuffer* r, Unit*) {
  if (npcClass != kGiver) return 0;
  if (quest->nState != 0 && !Has(r, kBitTask)) return 1;
  const Carried c = CarriedBy(quest->pGame, player);
  if ((c.fourth && !Has(r, kBitFourth)) || (c.eye && !Has(r, kBitEye)) || (c.heart && !Has(r, kBitHeart)) ||
      (c.brain && !Has(r, kBitBrain)))
    return 1;
  if (c.joined && !Has(r, kBitJoined) && !WayOpen(quest->pGame)) return 1;
  return c.Parts() == 4 && !Has(r, kBitFourth) ? 1 : 0;
}

BOOL A3Q2Open(QuestControl* quest) { return A3OpenChain(quest, kDone, 1); }

// A part used up never takes its count below zero.
void Lower(i32* count, const char* what) {
  if (*count > 0) --*count;
  else LogPrintf("[quests] %s count already zero, the joined item's part changes nothing", what);
}

// The frame at which the object's mode 1 animation ends. Lengths are stored in 256ths of a frame:
// 5120 / 256 = 20, so from game frame 1000 the result is 1020. Without a table row it is the
// current frame.
i32 FrameAfter(KGAMEDATA* game, Unit* object) {
  const ObjectsRecord* row = ObjectGetTxt(object);
  return static_cast<i32>(game->nFrame) + (row ? row->nFrameCnt[1] / 256 : 0);
}

// The member pointers let OpenPartChest serve all three chests, raising the count and flag that
// belong to the part.
struct ChestPart {
  u32 code;
  i32 A3Q2Data::*count;
  u8 A3Q2Data::*dropped;
};

struct Need {
  KGAMEDATA* game;
  u32 code;
  i32 n;
};

i32 OpenPartChest(ObjOperateParams* p, const ChestPart& part) {
  if (!p || !p->pGame || !p->pObject) return 0;
  KGAMEDATA* game = p->pGame;
  Unit* chest = p->pObject;
  ObjInitParams opening{game, chest, UnitGetRoom(chest), p->pSeed, nullptr, UnitGetX(chest), UnitGetY(chest)};
  if (!QuestsOpenObject(&opening)) return 0;
  SeedRecord* seed = QuestsGetSeed(game);
  SeedStep(seed);
  // The remainder is 0 to 4, which makes 5 to 9 piles; a low word of 19 gives 5 + 4 = 9.
  const i32 piles = 5 + static_cast<i32>((seed->dwLow & 0xFFFF) % 5);
  for (i32 i = 0; i < piles; ++i) ObjectDropItemByCode(game, chest, kGold, 2);
  // The drop call in the loop below takes no item code, so the code has to be on the chest before
  // it.
  chest->dwDropItemCode = part.code;
  Need need{game, part.code, 0};
  GameForEachPlayer(
      game,
      [](KGAMEDATA* g, Unit* player, void* c) -> i32 {
        auto* n = static_cast<Need*>(c);
        // The joined item counts as having the part. Of three players, one with the part and one
        // with the joined item, only the third is in need.
        if (!A3Carries(g, player, n->code) && !A3Carries(g, player, kJoined)) ++n->n;
        return 0;
      },
      &need);
  QuestControl* quest = Record(game);
  if (quest) DataOf(quest)->nPlayersInNeed = need.n;
  for (i32 i = 0; i < need.n; ++i) {
    // A failed drop is not counted, but the loop goes on. Without a quest record the parts still
    // drop and just the counting is skipped.
    if (!ItemsDropItemByCode(game, chest, 2, nullptr, nullptr) || !quest) continue;
    ++(DataOf(quest)->*part.count);
    DataOf(quest)->*part.dropped = 1;
  }
  ObjectDropTreasure(p, 4);
  return 0;
}

}  // namespace

void A3Q2Init(KGAMEDATA* game, QuestControl* quest) {
  quest->bActive = 1;
  quest->nShownState = 1;
  quest->nState = 0;
  quest->nCompletionState = 0;
  quest->nFlagIndex = kIndex;
  quest->pNpcTexts = A3Q2NpcTexts;
  quest->pfnStatus = A3Q2GetStatus;
  quest->pfnNpcNews = A3Q2NpcHasNews;
  quest->pfnOpen = A3Q2Open;
  quest->dwNextQuestId = kNextQuest;
  quest->apfnEvents[QUEST_EVENT_NPC_ACTIVATE] = A3Q2OnNpcActivate;
  quest->apfnEvents[QUEST_EVENT_NPC_MESSAGE] = A3Q2OnNpcMessage;
  quest->apfnEvents[QUEST_EVENT_CHANGE_LEVEL] = A3Q2OnChangeLevel;
  quest->apfnEvents[QUEST_EVENT_FIRST_PLAYER_LOADED] = A3Q2OnFirstPlayerLoaded;
  quest->apfnEvents[QUEST_EVENT_PLAYER_LEAVE] = A3Q2OnPlayerLeave;
  quest->apfnEvents[QUEST_EVENT_ITEM_PICKUP] = A3Q2OnItemPickup;
  quest->pData = MEM_POOL_ALLOC_ZERO(game->pMemPool, sizeof(A3Q2Data));
  QuestsPlayerListClear(&quest->tPlayers);
}

// Counts of 2, 2, 1 and 1 become 1, 1, 0 and 0. nJoined rises even if a part was never counted,
// such as one a player brought into the game.
void A3Q2OnCombinedItemMade(KGAMEDATA* game, Unit*) {
  QuestControl* quest = Record(game);
  if (!quest) return;
  A3Q2Data* d = DataOf(quest);
  Lower(&d->nEye, "qey");
  Lower(&d->nBrain, "qbr");
  Lower(&d->nHeart, "qhr");
  Lower(&d->nFourth, "qf1");
  ++d->nJoined;
}

void QuestsOnCubeMadeQuestItem16(KGAMEDATA* game, Unit* player) { A3Q2OnCombinedItemMade(game, player); }

void A3Q2OnFourthPartsDropped(KGAMEDATA* game, i32 count) {
  QuestControl* quest = Record(game);
  if (!quest || count <= 0) return;
  DataOf(quest)->nFourth += count;
  DataOf(quest)->bFourthDropped = 1;
}

A3Q2Counts A3Q2GetCounts(KGAMEDATA* game) {
  QuestControl* quest = Record(game);
  if (!quest) return {};
  const A3Q2Data* d = DataOf(quest);
  return {d->nEye, d->nBrain, d->nHeart, d->nFourth, d->nJoined};
}

void ObjInitGate(ObjInitParams* p) {
  QuestControl* quest = Record(p->pGame);
  if (!quest || !p->pUnit) return;
  A3Q2Data* d = DataOf(quest);
  d->bGateRegistered = 1;
  // The id is stored again at each setup. Keeping an id and not a pointer lets the lever code find
  // out whether the gate still exists.
  d->dwGateId = p->pUnit->dwUnitId;
  const u32 mode = quest->bAvailable ? static_cast<u32>(d->nGateMode) : 2;
  if (p->pUnit->dwMode != mode) UnitSetMode(p->pUnit, mode);
}

void ObjInitGateOpenWhenDone(ObjInitParams* p) {
  QuestControl* quest = Record(p->pGame);
  if (quest && !quest->bAvailable && p->pUnit && p->pUnit->dwMode != 2) UnitSetMode(p->pUnit, 2);
}

i32 ObjOperateGateLever(ObjOperateParams* p) {
  QuestControl* quest = p ? Record(p->pGame) : nullptr;
  Unit* lever = p ? p->pObject : nullptr;
  if (!quest || !lever || lever->dwMode != 0) return 0;
  A3Q2Data* d = DataOf(quest);
  // Checked before the lever moves: with no gate to be found, the lever stays in mode 0 and can be
  // pulled again.
  if (!d->bGateRegistered || !SUnitFindUnit(p->pGame, UNIT_OBJECT, d->dwGateId)) return 0;
  UnitSetMode(lever, 1);
  EventAddToUnit(p->pGame, lever, 1, FrameAfter(p->pGame, lever), 0, 0);
  // Storing mode 2 already here means that a gate set up again from now on opens through
  // ObjInitGate.
  d->nGateMode = 2;
  EventAddToUnit(p->pGame, lever, 7, static_cast<i32>(p->pGame->nFrame) + kLeverFollowUp, 0, 0);
  QuestsSetClientEvent(p->pGame, kLeverClientEvent);
  return 0;
}

void A3Q2OnLeverEvent(QuestControl* quest) {
  if (!quest || !quest->pData) return;
  A3Q2Data* d = DataOf(quest);
  if (!d->bGateRegistered) return;
  Unit* gate = SUnitFindUnit(quest->pGame, UNIT_OBJECT, d->dwGateId);
  if (!gate) {
    // With the gate unit gone, the stored mode waits for the gate's next setup.
    d->nGateMode = 2;
    return;
  }
  // The mode is read once up front, because nGateMode is overwritten below and both tests need the
  // earlier value.
  const u32 mode = static_cast<u32>(d->nGateMode);
  if (gate->dwMode != mode) UnitSetMode(gate, mode);
  if (mode != 2) {
    d->nGateMode = 2;
    EventAddToUnit(quest->pGame, gate, 1, FrameAfter(quest->pGame, gate), 0, 0);
  }
}

// The code, count and flag given here must belong to the same part, or the game's counts would
// credit the wrong one.
i32 ObjOperatePartChestHeart(ObjOperateParams* p) {
  return OpenPartChest(p, {kHeart, &A3Q2Data::nHeart, &A3Q2Data::bHeartDropped});
}
i32 ObjOperatePartChestEye(ObjOperateParams* p) { return OpenPartChest(p, {kEye, &A3Q2Data::nEye, &A3Q2Data::bEyeDropped}); }
i32 ObjOperatePartChestBrain(ObjOperateParams* p) {
  return OpenPartChest(p, {kBrain, &A3Q2Data::nBrain, &A3Q2Data::bBrainDropped});
}

i32 ObjOperateGateWarp(ObjOperateParams* p) {
  Unit* gate = p ? p->pObject : nullptr;
  Unit* player = p ? p->pPlayer : nullptr;
  // Mode 2 is the open mode that the lever and the setup functions give the gate, so a closed gate
  // takes nobody through.
  if (!gate || gate->dwMode != 2 || !player || player->eType != UNIT_PLAYER) return 0;
  GameRoom* room = UnitGetRoom(gate);
  // The first warp tile takes the player; the next ones would stand in a room he has left.
  for (Unit* u = room ? *DungeonGetRoomUnitList(room) : nullptr; u; u = u->ptRoomNext)
    if (u->eType == UNIT_ROOMTILE) {
      SUnitWarpPlayer(p->pGame, player, u);
      return 0;
    }
  QuestsDebugMessage(p->pGame, "the gate's room has no warp tile");
  return 0;
}
