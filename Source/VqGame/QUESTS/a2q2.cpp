// Act 2, quest 2: the staff's parts. Three quest chests give the scroll, the
// staff and the container; NPC 244 comments on each part a player shows him;
// the script counts the parts in the game so that the act's last quest hears
// when one it needs has left for good.
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/ITEMS/Items.h"
#include "VqGame/OBJECTS/ObjMode.h"
#include "VqGame/OBJECTS/Objects.h"
#include "VqGame/QUESTS/A2Patterns.h"
#include "VqGame/QUESTS/A2Scripts.h"
#include "VqGame/QUESTS/QuestScripts.h"
#include "VqGame/QUESTS/QuestServices.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/QUESTS/ScriptCommon.h"

namespace {

// Keeps a record of how many staffs, joined staffs, containers and amulets the game holds, beside
// bits in each player's quest record that say what he has shown. Counts rise when a chest pays
// out, when a player loads in with a part or when the amulet script reports what it made; they
// fall when an item leaves or a staff is joined. After a loss ItemsGone weighs the counts and the
// last quest is told through A2Q6SetItemsGone. Carried items and bits together choose the NPC's
// text and the status number. A2Q2Init must run first, since the event handlers use the record
// unchecked.
constexpr i32 kIndex = 10;
// Two numberings are in use: QuestsGetQuest takes the quest id, while bits in a player's record go
// by an index one higher. Here that is 9 and 10, for the last quest 13 and 14; mixing them reads
// another quest's bits.
constexpr u32 kQuestId = 9;
constexpr i32 kTeller = 244;
constexpr i32 kTown = 40;
constexpr u32 kFinalQuest = 13;
constexpr i32 kFinalIndex = 14;
// Codes hold their first letter in the lowest byte and a space as padding: 0x20317274 is 0x74 t,
// 0x72 r, 0x31 1, 0x20 space.
constexpr u32 kScroll = 0x20317274, kContainer = 0x20786F62, kAmulet = 0x20706976, kStaff = 0x2066736D,
              kJoined = 0x20747368;  // "tr1 " "box " "vip " "msf " "hst "
constexpr i32 kBitRead = 3, kBitAmulet = 4, kBitStaff = 5, kBitContainer = 6, kBitJoinedShown = 10, kBitJoiner = 11;
// Lies outside the text set indexes 0 to 9, so it can mean that no set was chosen.
constexpr u8 kNone = 255;
constexpr i32 kChestQuality = 7, kContainerQuality = 2;
constexpr u32 kStaffItemFlag = 0x10;

struct A2Q2Data {
  i32 nDropCount;
  i32 nStaff;
  i32 nJoined;
  i32 nContainer;
  i32 nAmulet;
  // The two dropped flags tell a count of zero before the chest was opened from a zero after the
  // last such item has gone. Nothing here clears them.
  u8 bStaffDropped;
  u8 bContainerDropped;
  u8 bStaffJoined;
  u8 bItemsGone;
  u32 dwJoiner;
};

// Sets 0 to 4 carry messages 335 to 339 for the first telling. Set 5 repeats 339 and sets 6 to 9
// repeat 335 to 338, so the indexes in kParts and in A2Q2OnNpcActivate depend on this order.
const NpcTextSet A2Q2NpcTexts[10] = {
    {{{244, 335, 0}}, 1}, {{{244, 336, 0}}, 1}, {{{244, 337, 0}}, 1}, {{{244, 338, 0}}, 1}, {{{244, 339, 0}}, 1},
    {{{244, 339, 2}}, 1}, {{{244, 335, 2}}, 1}, {{{244, 336, 2}}, 1}, {{{244, 337, 2}}, 1}, {{{244, 338, 2}}, 1},
};

// The parts NPC 244 looks for, in the order he looks.
struct Part {
  u32 code;
  u8 firstSet;
  u8 againSet;
  // Bit in the player's record that turns the first text into the repeat; for the scroll it is
  // kBitRead.
  i32 bit;
};
constexpr Part kParts[] = {{kContainer, 3, 9, kBitContainer},
                           {kScroll, 0, 6, kBitRead},
                           {kAmulet, 1, 7, kBitAmulet},
                           {kStaff, 2, 8, kBitStaff}};

A2Q2Data* DataOf(QuestControl* quest) { return static_cast<A2Q2Data*>(quest->pData); }
BitBuffer* RecordOf(QuestControl* quest, Unit* player) { return QuestScriptRecord(quest->pGame, player); }
bool Has(BitBuffer* r, i32 bit) { return QuestScriptBit(r, kIndex, bit) != 0; }
bool Carries(KGAMEDATA* game, Unit* player, u32 code) { return A2PatternCarries(game, player, code) != 0; }

// For callers from outside the event table, such as the chests and the other scripts, which may
// come when the quest has no data; they must handle null.
QuestControl* Record(KGAMEDATA* game) {
  QuestControl* q = game && QuestsGetSystem(game) ? QuestsGetQuest(game, static_cast<i32>(kQuestId)) : nullptr;
  return q && q->pData ? q : nullptr;
}

// A record's count never drops below zero: a lost item told twice is logged.
void Lower(KGAMEDATA* game, i32* count) {
  if (*count > 0) --*count;
  else QuestsDebugMessage(game, "staff quest count already zero");
}

// Returns true just for something the player has not shown yet, but fills the set in either case:
// with the first text, a repeat, or kNone. A joined staff goes before the loose parts.
bool ItemToShow(QuestControl* quest, Unit* player, u8* set) {
  KGAMEDATA* game = quest->pGame;
  BitBuffer* r = RecordOf(quest, player);
  if (Carries(game, player, kJoined)) {
    *set = Has(r, kBitJoinedShown) ? 5 : 4;
    return !Has(r, kBitJoinedShown);
  }
  *set = kNone;
  // The first unshown part ends the search. If all carried parts are known, the last one in the
  // table decides the repeat: container and staff both shown give 9, then 8, and the result is
  // false with set 8.
  for (const Part& p : kParts) {
    if (!Carries(game, player, p.code)) continue;
    if (!Has(r, p.bit)) {
      *set = p.firstSet;
      return true;
    }
    *set = p.againSet;
  }
  return false;
}

// One lost kind is enough. Staff and container count as lost after their chest has paid out, the
// amulet after the other quest's object was used; without those tests a new game, with its counts
// at zero, would report a loss at once.
bool ItemsGone(KGAMEDATA* game, const A2Q2Data* d) {
  return (d->bContainerDropped && d->nContainer <= 0) || (d->nAmulet <= 0 && A2Q3AmuletGiven(game)) ||
         (d->bStaffDropped && d->nStaff <= 0);
}

// The first matching rule wins, so the order of the tests is part of the result. The return value
// is 1 on each path; the answer is in the status.
BOOL A2Q2GetStatus(QuestControl* quest, Unit* player, BitBuffer*, BitBuffer* r, u8* status) {
  KGAMEDATA* game = quest->pGame;
  if (!QuestScriptBit(r, QUESTS_ACT1_DONE, QUEST_FLAG_COMPLETED)) {
    *status = 0;
    return 1;
  }
  if (Has(r, QUEST_FLAG_COMPLETED) || Has(r, QUEST_FLAG_REWARD_PENDING)) {
    if (!QuestScriptBit(r, kFinalIndex, QUEST_FLAG_COMPLETED)) *status = Has(r, kBitJoinedShown) ? 5 : 6;
    else *status = Has(r, QUEST_FLAG_CHANGED) ? 13 : 11;
    return 1;
  }
  const bool staff = Carries(game, player, kStaff), box = Carries(game, player, kContainer),
             amulet = Carries(game, player, kAmulet);
  // With all three parts in hand, a shown container gives 3, a read scroll 2, otherwise 4. A
  // player with just the staff gets 2 once kBitRead is set and 4 before. Status 9 is reached by
  // one who carries nothing relevant and has not read the scroll.
  if (staff && box && amulet) *status = Has(r, kBitContainer) ? 3 : Has(r, kBitRead) ? 2 : 4;
  else if (Carries(game, player, kJoined)) *status = Has(r, kBitJoinedShown) ? 5 : 6;
  else if (Carries(game, player, kScroll) && !Has(r, kBitRead)) *status = 1;
  else if (Has(r, kBitRead)) *status = 2;
  else if (staff || box || amulet) *status = 4;
  else *status = ItemsGone(game, DataOf(quest)) ? 9 : 0;
  return 1;
}

BOOL A2Q2NpcHasNews(QuestControl* quest, i32 npcClass, Unit* player, BitBuffer* r, Unit*) {
  if (npcClass != kTeller) return 0;
  // ItemToShow needs somewhere to write its set, but here its return value alone matters.
  u8 set = kNone;
  return Has(r, QUEST_FLAG_REWARD_PENDING) || ItemToShow(quest, player, &set) ? 1 : 0;
}

void A2Q2OnNpcActivate(QuestControl* quest, QuestEvent* event) {
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (!r || QuestScriptNpcClass(event->pUnit) != kTeller) return;
  auto* list = static_cast<TextList*>(event->pTextList);
  u8 set = kNone;
  // A pending reward goes before anything carried; message 339 later clears that flag, which lets
  // the other branches have their turn. The empty branch below keeps the set that ItemToShow has
  // just chosen.
  if (Has(r, QUEST_FLAG_REWARD_PENDING)) {
    set = 4;
  } else if (ItemToShow(quest, event->pPlayer, &set)) {
  } else if (QuestsHasPlayer(quest, event->pPlayer->dwUnitId)) {
    set = 5;
  } else if (Has(r, QUEST_FLAG_COMPLETED)) {
    return;
  } else if (set == kNone) {
    // The scroll is taken from the player when he hears message 335, so no carried item can lead
    // to its repeat. The bit stands in for it and selects set 6.
    if (!Has(r, kBitRead)) return;
    set = 6;
  }
  QuestsAddNpcTexts(quest, list, kTeller, set);
}

// Turns a heard text into record bits. nExtra1 is the NPC class and nExtra2 the message number, so
// the cases must keep to the numbers in A2Q2NpcTexts.
void A2Q2OnNpcMessage(QuestControl* quest, QuestEvent* event) {
  if (event->nExtra1 != kTeller || !event->pPlayer) return;
  KGAMEDATA* game = quest->pGame;
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  switch (event->nExtra2) {
    case 335:
      QuestsRemoveItemByCode(game, event->pPlayer, kScroll);
      QuestScriptSetBit(r, kIndex, kBitRead);
      return;
    case 336:
    case 337:
    case 338:
      QuestScriptSetBit(r, kIndex, event->nExtra2 == 336 ? kBitAmulet : event->nExtra2 == 337 ? kBitStaff : kBitContainer);
      // Showing any of these parts also counts as having read the scroll, which takes the player
      // out of OwedScroll.
      QuestScriptSetBit(r, kIndex, kBitRead);
      return;
    case 339:
      QuestScriptClearBit(r, kIndex, QUEST_FLAG_REWARD_PENDING);
      // Marks all parts as shown along with the joined staff, so ItemToShow finds nothing new
      // afterwards. Being on the player list then gives him set 5 when he talks again.
      for (i32 bit : {kBitRead, kBitJoinedShown, kBitAmulet, kBitContainer, kBitStaff})
        QuestScriptSetBit(r, kIndex, bit);
      QuestsPlayerListAdd(&quest->tPlayers, event->pPlayer->dwUnitId);
      QuestsRefreshNpc(game, event->pPlayer, event->pUnit);
      return;
    default:
      return;
  }
}

void A2Q2OnChangeLevel(QuestControl* quest, QuestEvent* event) {
  // nExtra1 is the level being left; going out of town ends the repeat that the player list
  // grants.
  if (event->nExtra1 == kTown) QuestsRemoveEventPlayer(quest, event);
}

// Gives 0 for a missing item or row. No quest code is 0, so callers can compare without a check of
// their own.
u32 CodeOf(Unit* item) {
  const ItemsRecord* row = item ? ITEMSGetItemsRecord(item) : nullptr;
  return row ? row->dwCode : 0;
}

void A2Q2OnItemPickup(QuestControl* quest, QuestEvent* event) {
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (!r) return;
  const u32 code = CodeOf(event->pUnit);
  u8 shown = 0;
  // An unread scroll shows state 1; another part shows 2 if the scroll was read, else 6. Zero
  // means the item is of no interest here.
  if (code == kScroll && !Has(r, kBitRead)) shown = 1;
  else if (code == kAmulet || code == kContainer || code == kStaff) shown = Has(r, kBitRead) ? 2 : 6;
  if (!shown) return;
  quest->nNoticeKind = 0;
  QuestsSetState(quest, shown, nullptr, nullptr, 0);
  const bool settled = Has(r, QUEST_FLAG_COMPLETED) || Has(r, QUEST_FLAG_CLOSED);
  // A settled player is left out unless his record also has the changed or missed flag.
  if (!settled || Has(r, QUEST_FLAG_CHANGED) || Has(r, QUEST_FLAG_MISSED))
    QuestsSendQuestState(quest->pGame, event->pPlayer, static_cast<i32>(kQuestId));
}

// Forgets that the part was shown, so on picking it up again the player gets its first text once
// more. The counts stay as they are, because a part on the ground is still in the game.
void A2Q2OnItemDrop(QuestControl* quest, QuestEvent* event) {
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  const u32 code = CodeOf(event->pUnit);
  if (code == kAmulet) QuestScriptClearBit(r, kIndex, kBitAmulet);
  else if (code == kContainer) QuestScriptClearBit(r, kIndex, kBitContainer);
  else if (code == kStaff) QuestScriptClearBit(r, kIndex, kBitStaff);
}

void A2Q2OnMonsterKilled(QuestControl*, QuestEvent*) {}

// Adds at most one per code, however many the player carries. It adds on each call, so it must run
// once per arrival or the counts come out too high.
void CountCarried(QuestControl* quest, Unit* player) {
  KGAMEDATA* game = quest->pGame;
  A2Q2Data* d = DataOf(quest);
  if (Carries(game, player, kStaff)) ++d->nStaff;
  if (Carries(game, player, kAmulet)) ++d->nAmulet;
  if (Carries(game, player, kContainer)) ++d->nContainer;
  if (Carries(game, player, kJoined)) ++d->nJoined;
}

void A2Q2OnFirstPlayerLoaded(QuestControl* quest, QuestEvent* event) {
  if (!event->pPlayer) return;
  CountCarried(quest, event->pPlayer);
  KGAMEDATA* game = quest->pGame;
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  QuestControl* final = QuestsGetQuest(game, static_cast<i32>(kFinalQuest));
  if (!r || Has(r, QUEST_FLAG_COMPLETED) || !final || !final->bAvailable || A2Q6StaffJoinedMark(game) ||
      Carries(game, event->pPlayer, kJoined))
    return;
  // Bits left from an earlier game must not outlive the part. This is reached while the last quest
  // is available and no staff has been joined; the counting above happens before those tests,
  // whatever they say.
  if (!Carries(game, event->pPlayer, kStaff)) QuestScriptClearBit(r, kIndex, kBitStaff);
  if (!Carries(game, event->pPlayer, kContainer)) QuestScriptClearBit(r, kIndex, kBitContainer);
  if (!Carries(game, event->pPlayer, kAmulet)) QuestScriptClearBit(r, kIndex, kBitAmulet);
}

void A2Q2OnPlayerLoaded(QuestControl* quest, QuestEvent* event) {
  if (!event->pPlayer) return;
  CountCarried(quest, event->pPlayer);
  const A2Q2Data* d = DataOf(quest);
  // Needs the new player's items already counted. If the container was lost, and he brings one
  // while staff and amulet stand at 1, the set is whole again and the loss is taken back.
  const bool whole = d->nJoined > 0 || (d->nContainer > 0 && d->nAmulet > 0 && d->nStaff > 0);
  if (d->bItemsGone && whole && !A2Q6Completed(quest->pGame)) A2Q6SetItemsGone(quest->pGame, 0, 0);
}

void A2Q2OnLeaveWithItem(QuestControl* quest, QuestEvent* event) {
  KGAMEDATA* game = quest->pGame;
  A2Q2Data* d = DataOf(quest);
  const u32 code = CodeOf(event->pUnit);
  if (code == kStaff) Lower(game, &d->nStaff);
  else if (code == kAmulet) Lower(game, &d->nAmulet);
  else if (code == kContainer) Lower(game, &d->nContainer);
  else if (code == kJoined) Lower(game, &d->nJoined);
  // The count must be lowered before this test. Of two staffs, the first to leave gives 1 and
  // changes nothing, the second gives 0 and counts as a loss. With a joined staff in the game the
  // loose parts no longer matter.
  if (d->bItemsGone || d->nJoined > 0 || !ItemsGone(game, d)) return;
  QuestControl* final = QuestsGetQuest(game, static_cast<i32>(kFinalQuest));
  if (final && final->bAvailable && !A2Q6Completed(game)) A2Q6SetItemsGone(game, 1, game->bGameType == 3 ? 8 : 9);
  // Keeps later departures from reporting the loss again, and lets A2Q2OnPlayerLoaded know there
  // is one to take back.
  d->bItemsGone = 1;
}

void A2Q2OnPlayerLeave(QuestControl* quest, QuestEvent* event) { QuestsRemovePlayerIfDone(quest, event); }

// ---- the chests ----

ObjInitParams OpeningOf(ObjOperateParams* p) {
  Unit* o = p->pObject;
  return ObjInitParams{p->pGame, o, UnitGetRoom(o), p->pSeed, nullptr, UnitGetX(o), UnitGetY(o)};
}

struct ChestPass {
  A2Q2Data* data;
  u32 code;
};

bool OwedScroll(KGAMEDATA*, Unit*, BitBuffer* r, void*) { return r && !Has(r, QUEST_FLAG_COMPLETED) && !Has(r, kBitRead); }
// A joined staff counts as having the staff, so its owner adds nothing to the number to drop.
bool OwedStaff(KGAMEDATA* game, Unit* player, BitBuffer* r, void*) {
  return r && !Has(r, QUEST_FLAG_COMPLETED) && !Carries(game, player, kStaff) && !Carries(game, player, kJoined);
}
// Ignores the quest record: a player who finished the quest but has no container is counted too.
bool OwedContainer(KGAMEDATA* game, Unit* player, BitBuffer*, void*) { return !Carries(game, player, kContainer); }

// Runs for an item that was really made, so the count follows the items and not the number of
// players owed.
void StaffMade(KGAMEDATA*, Unit* item, void* c) {
  A2Q2Data* d = static_cast<A2Q2Data*>(c);
  ITEMSDataSetFlags(item, kStaffItemFlag, 1);
  ++d->nStaff;
  d->bStaffDropped = 1;
}

void ContainerMade(KGAMEDATA*, Unit*, void* c) {
  A2Q2Data* d = static_cast<A2Q2Data*>(c);
  ++d->nContainer;
  d->bContainerDropped = 1;
}

// Returns 0 when nothing was opened and 1 once the chest is open, even if the missing record means
// no drop. The number to drop is the number of players who pass the owed test at that moment.
i32 OpenChest(ObjOperateParams* p, u32 code, A2PlayerTest owed, i32 quality, A2ItemMade made) {
  if (!p || !p->pObject || !p->pGame) return 0;
  ObjInitParams opening = OpeningOf(p);
  if (!QuestsOpenObject(&opening)) return 0;
  QuestControl* quest = Record(p->pGame);
  if (!quest) {
    QuestsDebugMessage(p->pGame, "quest chest without the staff quest's record");
    return 1;
  }
  A2Q2Data* d = DataOf(quest);
  d->nDropCount = A2PatternCountPlayers(p->pGame, owed, nullptr);
  A2PatternRewardDrop(p, code, d->nDropCount, quality, made, d);
  return 1;
}

}  // namespace

void A2Q2Init(KGAMEDATA* game, QuestControl* quest) {
  quest->bActive = 1;
  quest->nState = 0;
  quest->nShownState = 13;
  // Zeroed memory is the starting state: no parts, nothing dropped, nothing lost.
  quest->pData = MEM_POOL_ALLOC_ZERO(game->pMemPool, sizeof(A2Q2Data));
  quest->nFlagIndex = kIndex;
  quest->pfnStatus = A2Q2GetStatus;
  quest->pfnNpcNews = A2Q2NpcHasNews;
  quest->apfnEvents[QUEST_EVENT_NPC_ACTIVATE] = A2Q2OnNpcActivate;
  quest->apfnEvents[QUEST_EVENT_CHANGE_LEVEL] = A2Q2OnChangeLevel;
  quest->apfnEvents[QUEST_EVENT_ITEM_PICKUP] = A2Q2OnItemPickup;
  quest->apfnEvents[QUEST_EVENT_ITEM_DROP] = A2Q2OnItemDrop;
  quest->apfnEvents[QUEST_EVENT_MONSTER_KILLED] = A2Q2OnMonsterKilled;
  quest->apfnEvents[QUEST_EVENT_LEAVE_WITH_ITEM] = A2Q2OnLeaveWithItem;
  quest->apfnEvents[QUEST_EVENT_PLAYER_LEAVE] = A2Q2OnPlayerLeave;
  quest->apfnEvents[QUEST_EVENT_NPC_MESSAGE] = A2Q2OnNpcMessage;
  quest->apfnEvents[QUEST_EVENT_FIRST_PLAYER_LOADED] = A2Q2OnFirstPlayerLoaded;
  quest->apfnEvents[QUEST_EVENT_PLAYER_LOADED] = A2Q2OnPlayerLoaded;
  quest->pNpcTexts = A2Q2NpcTexts;
}

void ObjInitQuestChestA(ObjInitParams*) {}
void ObjInitQuestChestB(ObjInitParams*) {}
void ObjInitQuestChestC(ObjInitParams*) {}

// No callback, since the scroll has no count and its loss does not matter to ItemsGone.
i32 ObjOperateQuestScrollChest(ObjOperateParams* p) { return OpenChest(p, kScroll, OwedScroll, kChestQuality, nullptr); }
i32 ObjOperateQuestStaffChest(ObjOperateParams* p) { return OpenChest(p, kStaff, OwedStaff, kChestQuality, StaffMade); }
i32 ObjOperateQuestBoxChest(ObjOperateParams* p) {
  return OpenChest(p, kContainer, OwedContainer, kContainerQuality, ContainerMade);
}

void A2Q2OnStaffJoined(KGAMEDATA* game, Unit* player) {
  QuestControl* quest = Record(game);
  if (!quest || !player) return;
  A2Q2Data* d = DataOf(quest);
  d->bStaffJoined = 1;
  // Joining uses up staff and amulet but not the container. Counts of staff 1, amulet 1, container
  // 1 and joined 0 become 0, 0, 1 and 1.
  Lower(game, &d->nStaff);
  Lower(game, &d->nAmulet);
  ++d->nJoined;
  d->dwJoiner = player->dwUnitId;
  QuestsSendQuestInfo(game, player);
  QuestScriptSetBit(RecordOf(quest, player), kIndex, kBitJoiner);
  A2Q4OnStaffJoined(game, player);
}

void QuestsOnCubeMadeQuestItem9(KGAMEDATA* game, Unit* player) { A2Q2OnStaffJoined(game, player); }

// Lets the amulet quest report what its object made; without it ItemsGone would see no amulets
// right after they were paid out.
void A2Q2AddAmulets(KGAMEDATA* game, i32 count) {
  if (QuestControl* quest = Record(game); quest && count > 0) DataOf(quest)->nAmulet += count;
}

A2Q2Counts A2Q2GetCounts(KGAMEDATA* game) {
  QuestControl* quest = Record(game);
  if (!quest) return {};
  const A2Q2Data* d = DataOf(quest);
  // Filled by position, so the order must match the fields of A2Q2Counts.
  return {d->nStaff, d->nJoined, d->nContainer, d->nAmulet};
}
