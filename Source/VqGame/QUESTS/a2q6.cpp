// Act 2, quest 6: the act boss. The joined staff placed in the receptacle
// opens the hidden chamber after a delay; the boss's death lets the figure
// in the chamber open a portal home and unlock the next act; NPC 201 and
// NPC 210 close the quest and take the quest items back. The script also
// completes the staff quest and chooses the false tombs' objects.
#include "Corbel/Src/MemPool.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/Missiles.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/UnitSearch.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/OBJECTS/ObjMode.h"
#include "VqGame/OBJECTS/Objects.h"
#include "VqGame/PLAYER/Player.h"
#include "VqGame/PLAYER/PlrTrade.h"
#include "VqGame/QUESTS/A2Patterns.h"
#include "VqGame/QUESTS/A2Scripts.h"
#include "VqGame/QUESTS/QuestScripts.h"
#include "VqGame/QUESTS/QuestServices.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/QUESTS/ScriptCommon.h"
#include "VqGame/SKILLS/SkillServices.h"
#include "VqGame/UNIT/Party.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "VqGame/UNIT/SUnitMove.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

// Connects three strands through A2Q6Data: the staff placed in the receptacle, the chamber
// objects, and the boss's death with the talks after it. Chamber objects register their ids as
// they are initialised, and OpeningTimer works on whichever are present, so placing and loading
// may come in either order. After the kill, a player's record moves from bit 3 to bit 4 to
// completion through the portal, guide and traveller texts. Records use index 14 while the quest
// is looked up by id 13; the staff quest uses 10 for both.
constexpr i32 kIndex = 14;
constexpr u32 kQuestId = 13;
constexpr i32 kStaffIndex = 10;
constexpr u32 kStaffQuest = 10;
constexpr i32 kTown = 40, kBossLevel = 73, kLastLevel = 74, kFirstTomb = 66, kGiveLevel = 46;
constexpr i32 kGuide = 201, kTraveller = 210, kFigure = 251, kTeller = 177;
constexpr u16 kPortalText = 302, kStartText = 430, kSendText = 442, kCloseText = 450;
constexpr i32 kBitLevel = 2, kBitDead = 3, kBitSent = 4, kBitAtKill = 5, kStaffBitHeld = 9;
constexpr i32 kPortalClass = 59, kChamberClass = 100, kFalseTombDefault = 307;
constexpr i32 kRangeMissile = 338;
constexpr u32 kDelayWithoutRow = 4;  // ticks when the missiles table has no range row
constexpr u16 kEventRefused = 19, kEventBossAlive = 54;
constexpr u8 kClientEventPlaced = 3, kClientEventKill = 8;
constexpr u32 kStatusTicks = 8;
constexpr u32 kJoined = QuestScriptCode("hst "), kAmulet = QuestScriptCode("vip "), kStaff = QuestScriptCode("msf ");
// One entry for each level from 66 to 72, indexed by level - 66.
constexpr i32 kTombs[7] = {313, 312, 308, 310, 311, 309, 307};

// A townsperson with one closing text per player; the bit remembers that it was heard.
struct Closer {
  i32 npc;
  i32 bit;
  u16 text;
};
// Must agree with set 6 of the text table. A row here without a text there would leave the NPC
// with news and nothing to say.
constexpr Closer kClosers[] = {{176, 6, 445}, {175, 7, 446}, {177, 8, 449}, {202, 9, 444}, {244, 10, 452},
                               {178, 11, 447}};

// Zeroed at A2Q6Init except for nSpecialLevel, which starts at -1. Objects are held by id, and
// each id is valid only when its "seen" flag is set.
struct A2Q6Data {
  u8 bStatusTimerPending;
  u8 bBossDead;
  u8 bOpeningTimerPending;
  u8 bObjectASeen;
  u8 bDoorSeen;
  u8 bObjectBSeen;
  // Raised when a text is heard and acted on when the talk closes, by A2Q6OnNpcDeactivate.
  u8 bSpeech430Pending;
  u8 bSpeech302Pending;
  u8 bSpeech442Pending;
  u8 bChamberOpen;
  // Also set when the first player's record shows the staff quest done; bStaffPlacedInGame is set
  // only by placing it now. The difference decides whether the chamber opens with its animation.
  u8 bStaffPlaced;
  u8 bOpeningPending;
  u8 bStaffPlacedInGame;
  u8 bPortalMade;
  u8 bItemsGone;
  i32 nRescueKind;
  // 0 until the boss dies, then 2. It also decides whether the figure will talk.
  i32 nDoorMode;
  u32 dwObjectAId, dwObjectBId, dwDoorId;
  i32 nSpecialLevel;
  u8 bTombsBuilt;
  u16 wTombCursor;
  // On only while MakeTownPortal runs, as the signal to A2Q6TownPortalSpot.
  u8 bPortalInProgress;
  u8 bFirstPlayerDone;
  Unit* pWatchedMonster;
  u8 bPlayerNear;
  i32 anFalseTombs[6];
  GameRoom* pBossRoom;
  u8 bOpenPassing;
};

// Sets 0 to 4 are reached as nState - 1, and sets 3 and 4 also from a player's bits. Set 5 is the
// traveller's closing text, and set 6 the single closing texts of the NPCs in kClosers.
constexpr NpcTextSet A2Q6NpcTexts[7] = {
    {{{201, 430, 1}}, 1},
    {{{176, 434, 2},
      {175, 433, 2},
      {198, 441, 2},
      {199, 432, 2},
      {201, 431, 2},
      {177, 439, 2},
      {202, 438, 2},
      {244, 440, 2},
      {210, 436, 2},
      {200, 435, 2},
      {178, 437, 2}},
     11},
    {{{251, 302, 1}}, 1},
    {{{176, 445, 2},
      {175, 446, 2},
      {198, 451, 2},
      {199, 443, 2},
      {177, 449, 2},
      {201, 442, 1},
      {251, 302, 1},
      {202, 444, 2},
      {244, 452, 2},
      {210, 450, 2},
      {200, 448, 2},
      {178, 447, 2}},
     12},
    {{{176, 445, 2},
      {175, 446, 2},
      {198, 451, 2},
      {199, 443, 2},
      {177, 449, 2},
      {201, 442, 2},
      {251, 302, 1},
      {202, 444, 2},
      {244, 452, 2},
      {200, 448, 2},
      {178, 447, 2}},
     11},
    {{{210, 450, 1}}, 1},
    {{{176, 445, 1}, {175, 446, 1}, {177, 449, 1}, {202, 444, 1}, {244, 452, 1}, {178, 447, 1}}, 6},
};

A2Q6Data* DataOf(QuestControl* quest) { return static_cast<A2Q6Data*>(quest->pData); }
BitBuffer* RecordOf(QuestControl* quest, Unit* player) { return QuestScriptRecord(quest->pGame, player); }
bool Has(BitBuffer* r, i32 bit) { return QuestScriptBit(r, kIndex, bit) != 0; }
QuestControl* Record(KGAMEDATA* game) { return QuestScriptQuestWithData(game, static_cast<i32>(kQuestId)); }

const Closer* CloserOf(i32 npc) {
  for (const Closer& c : kClosers)
    if (c.npc == npc) return &c;
  return nullptr;
}

void TakeQuestItems(KGAMEDATA* game, Unit* player) {
  for (u32 code : {kJoined, kAmulet, kStaff}) QuestsRemoveItemByCode(game, player, code);
}

// A null callback unhooks the event.
void Hook(QuestControl* quest, i32 event, QuestEventCallback fn) { quest->apfnEvents[event] = fn; }

// The party members in the act of a player, each handed to the callback.
struct PartyPass {
  QuestControl* quest;
  void (*fn)(QuestControl* quest, Unit* member, BitBuffer* record);
};
void ForParty(QuestControl* quest, Unit* player, void (*fn)(QuestControl*, Unit*, BitBuffer*)) {
  KGAMEDATA* game = quest->pGame;
  const u16 party = PartyGetIdOfUnit(game, player);
  // A player without a party gets no call at all, so callers handle the player first and use this
  // for the others.
  if (party == PARTY_NONE) return;
  PartyPass pass{quest, fn};
  PartyForEachMember(
      game, party,
      [](KGAMEDATA* g, Unit* member, void* c) -> i32 {
        auto* p = static_cast<PartyPass*>(c);
        BitBuffer* r = QuestScriptRecord(g, member);
        // Members in another act are skipped, as are those without a record.
        if (r && QuestScriptActOf(member) == p->quest->nAct) p->fn(p->quest, member, r);
        return 0;
      },
      &pass);
}

// ---- NPC talk ----

void A2Q6OnNpcActivate(QuestControl* quest, QuestEvent* event) {
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (!r) return;
  A2Q6Data* d = DataOf(quest);
  const i32 npc = QuestScriptNpcClass(event->pUnit);
  auto* list = static_cast<TextList*>(event->pTextList);
  auto add = [&](i32 set) { QuestsAddNpcTexts(quest, list, npc, set); };
  if (npc == kFigure) {
    // Silent until the boss is dead, because only the kill sets the mode to 2.
    if (d->nDoorMode == 2) add(2);
    return;
  }
  const bool present = Has(r, QUEST_FLAG_CHANGED);
  if (present) {
    // For a player credited in this game these six NPCs give their closing text once, before any
    // other text is considered.
    if (const Closer* c = CloserOf(npc); c && !Has(r, c->bit)) {
      add(6);
      return;
    }
  }
  if (Has(r, kBitDead)) {
    add(3);
  } else if (Has(r, kBitSent)) {
    // Set 4 has no row for the traveller, who has the closing text in set 5 instead.
    add(npc == kTraveller ? 5 : 4);
  } else if (QuestsHasPlayer(quest, event->pPlayer->dwUnitId)) {
    add(4);
  } else if (quest->nState != 0) {
    // A player not credited in this game hears nothing about later states, nor about a quest
    // already completed.
    if ((Has(r, QUEST_FLAG_COMPLETED) && !present) || (quest->nState > 3 && !present)) return;
    const i32 set = quest->nState - 1;
    // In state 2 the teller's line from this quest is dropped once the game flag at index 12 is
    // set.
    if (set == 1 && npc == kTeller && QuestsGetGameFlag(quest->pGame, 12, QUEST_FLAG_CHANGED)) return;
    if (set >= 0 && set <= 4) add(set);
  }
}

// Shows the step that belongs to the text just heard, clears the pending flags and unhooks itself.
// Closing a talk with any other NPC leaves the handler in place.
void A2Q6OnNpcDeactivate(QuestControl* quest, QuestEvent* event) {
  A2Q6Data* d = DataOf(quest);
  const i32 npc = QuestScriptNpcClass(event->pUnit);
  if (npc == kFigure && d->bSpeech302Pending) {
    QuestScriptShow(quest, 4, 0);
    d->bSpeech302Pending = 0;
    Hook(quest, QUEST_EVENT_NPC_DEACTIVATE, nullptr);
    return;
  }
  if (npc != kGuide || (!d->bSpeech430Pending && !d->bSpeech442Pending)) return;
  // The starting text shows step 1 and the sending text step 6; if both are pending, the start
  // wins.
  QuestScriptShow(quest, d->bSpeech430Pending ? 1 : 6, 0);
  d->bSpeech430Pending = 0;
  d->bSpeech442Pending = 0;
  Hook(quest, QUEST_EVENT_NPC_DEACTIVATE, nullptr);
  if (quest->nState <= 1) return;
  GameForEachPlayer(
      quest->pGame,
      [](KGAMEDATA* game, Unit* player, void*) -> i32 {
        BitBuffer* r = QuestScriptRecord(game, player);
        if (r && !Has(r, QUEST_FLAG_COMPLETED)) QuestScriptSetBit(r, kIndex, kBitLevel);
        return 0;
      },
      nullptr);
}

// True for a player whom this kill can still credit.
bool FreeOfKill(BitBuffer* r) { return r && !Has(r, QUEST_FLAG_CHANGED) && !Has(r, kBitDead) && !Has(r, kBitSent); }

// Bit 3 lets the guide send the player on, and the progression is raised to 2 for the game's
// difficulty. A unit without a client keeps just the bits.
void CreditPortal(QuestControl* quest, Unit* player, BitBuffer* r) {
  QuestScriptSetBit(r, kIndex, QUEST_FLAG_CHANGED);
  QuestScriptSetBit(r, kIndex, kBitDead);
  if (ClientRecord* client = SUnitGetClient(player)) ClientRaiseProgression(client, 2, quest->pGame->bDifficulty);
}
// Party members are credited wherever they are in the act; unlike in the first pass, level 73 is
// not required.
void CreditPortalMember(QuestControl* quest, Unit* member, BitBuffer* r) {
  if (!Has(r, QUEST_FLAG_COMPLETED) && !Has(r, kBitDead) && !Has(r, kBitSent)) CreditPortal(quest, member, r);
}

// Creates the portal and, only if that works, hands out the credit. On failure bPortalMade stays
// clear, so the figure's text can be used again.
void MakeTownPortal(QuestControl* quest, Unit* player) {
  KGAMEDATA* game = quest->pGame;
  A2Q6Data* d = DataOf(quest);
  // Must be set before the creation call: A2Q6TownPortalSpot gives no spot without it.
  d->bPortalInProgress = 1;
  GameRoom* room = UnitGetRoom(player);
  if (room && SkillsCreatePortalObject(game, player, room, UnitGetX(player), UnitGetY(player), kTown, nullptr,
                                       kPortalClass, 0)) {
    QuestsChangeState(quest, 4);
    GameForEachPlayer(
        game,
        [](KGAMEDATA* g, Unit* p, void* q) -> i32 {
          auto* qc = static_cast<QuestControl*>(q);
          BitBuffer* r = QuestScriptRecord(g, p);
          // Credits players on the boss level first, each followed by the party. A member already
          // reached has bit 3 and is passed over.
          if (FreeOfKill(r) && QuestScriptLevelOf(p) == kBossLevel) {
            CreditPortal(qc, p, r);
            ForParty(qc, p, CreditPortalMember);
          }
          return 0;
        },
        quest);
    GameForEachPlayer(
        game,
        [](KGAMEDATA* g, Unit* p, void*) -> i32 {
          BitBuffer* r = QuestScriptRecord(g, p);
          // Has to follow the crediting pass, because it recognises the players left out by their
          // missing bits.
          if (!r || Has(r, QUEST_FLAG_COMPLETED) || Has(r, kBitDead) || Has(r, kBitSent)) return 0;
          QuestScriptSetBit(r, kIndex, QUEST_FLAG_MISSED);
          QuestsSendClosed(p, static_cast<i32>(kQuestId), 0);
          return 0;
        },
        nullptr);
    d->bPortalMade = 1;
    d->bSpeech302Pending = 1;
    Hook(quest, QUEST_EVENT_NPC_DEACTIVATE, A2Q6OnNpcDeactivate);
  }
  // Cleared on both paths, so that a failed attempt does not leave other portals with this quest's
  // spot.
  d->bPortalInProgress = 0;
}

// A staff quest without an open hook counts as opened.
BOOL OpenStaffQuest(KGAMEDATA* game) {
  QuestControl* staff = QuestsGetQuest(game, static_cast<i32>(kStaffQuest));
  return staff && staff->pfnOpen ? staff->pfnOpen(staff) : 1;
}

// Each text is acted on only if the player's record is at the right step, so a repeated message
// does no harm: the sending text needs bit 3, the closing text bit 4.
void A2Q6OnNpcMessage(QuestControl* quest, QuestEvent* event) {
  KGAMEDATA* game = quest->pGame;
  A2Q6Data* d = DataOf(quest);
  Unit* player = event->pPlayer;
  BitBuffer* r = RecordOf(quest, player);
  if (!player || !r) return;
  const i32 npc = event->nExtra1;
  const i32 text = event->nExtra2;
  if (npc == kFigure && text == kPortalText) {
    if (quest->bAvailable && !d->bPortalMade) MakeTownPortal(quest, player);
    return;
  }
  if (npc == kGuide && text == kStartText) {
    QuestsRefreshNpc(game, player, event->pUnit);
    QuestsChangeState(quest, 2);
    d->bSpeech430Pending = 1;
    Hook(quest, QUEST_EVENT_NPC_DEACTIVATE, A2Q6OnNpcDeactivate);
    OpenStaffQuest(game);
    return;
  }
  if (npc == kGuide && text == kSendText) {
    if (!Has(r, kBitDead)) return;
    // Only a player credited in this game moves the game's state; someone with an older kill
    // changes just the own record.
    if (Has(r, QUEST_FLAG_CHANGED)) QuestsChangeState(quest, 5);
    d->bSpeech442Pending = 1;
    Hook(quest, QUEST_EVENT_NPC_DEACTIVATE, A2Q6OnNpcDeactivate);
    // Bit 4 replaces bit 3, which moves the news mark from the guide to the traveller.
    QuestScriptSetBit(r, kIndex, kBitSent);
    QuestScriptClearBit(r, kIndex, kBitDead);
    QuestsRefreshNpc(game, player, event->pUnit);
    return;
  }
  if (npc == kTraveller && text == kCloseText) {
    if (!Has(r, kBitSent)) return;
    // The staff and its parts are taken only if the player's staff quest is complete.
    if (QuestScriptBit(r, kStaffIndex, QUEST_FLAG_COMPLETED)) TakeQuestItems(game, player);
    // The game's own flag and state change only for a player credited here.
    if (Has(r, QUEST_FLAG_CHANGED)) {
      QuestsSetGameFlag(game, kIndex, QUEST_FLAG_CHANGED);
      QuestsChangeState(quest, 5);
      QuestScriptShow(quest, 13, 0);
    }
    // Completion is written before the quest info goes out, so the client is sent the new
    // standing.
    QuestScriptSetBit(r, kIndex, QUEST_FLAG_COMPLETED);
    QuestsSendQuestInfo(game, player);
    QuestScriptClearBit(r, kIndex, kBitSent);
    QuestsPlayerListAdd(&quest->tPlayers, player->dwUnitId);
    return;
  }
  // Matched by text alone; every closing text in the table is unique.
  for (const Closer& c : kClosers)
    if (text == c.text) QuestScriptSetBit(r, kIndex, c.bit);
}

// ---- levels ----

void A2Q6OnChangeLevel(QuestControl* quest, QuestEvent* event) {
  KGAMEDATA* game = quest->pGame;
  A2Q6Data* d = DataOf(quest);
  const i32 left = event->nExtra1, entered = event->nExtra2;
  // Ignores moves to levels outside the act, 40 to 74.
  if (entered < kTown || entered > kLastLevel) return;
  if (left == kTown) QuestsRemoveEventPlayer(quest, event);
  if (!quest->bAvailable) return;
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (entered == kBossLevel) {
    // Reaching the boss without the earlier talks still brings the quest to state 2 and records
    // bit 2.
    if (quest->nState <= 1) {
      QuestsChangeState(quest, 2);
      if (quest->nShownState <= 1) {
        QuestsSetState(quest, 2, nullptr, nullptr, 0);
        QuestScriptSetBit(r, kIndex, kBitLevel);
      }
    }
    return;
  }
  if (d->bBossDead) return;
  // The level is chosen per game, and a negative value means there is none to compare with.
  d->nSpecialLevel = DungeonGetActSpecialLevel(game, 1);
  if (d->nSpecialLevel < 0) return;
  if (entered == d->nSpecialLevel) {
    if (quest->nState != 2) {
      QuestsChangeState(quest, 2);
      if (quest->nShownState <= 1) QuestsSetState(quest, 2, nullptr, nullptr, 0);
    }
    QuestScriptSetBit(r, kIndex, kBitLevel);
  } else if (entered == kGiveLevel) {
    // Entering level 46 starts the quest for those who skipped the guide, but only from state 0.
    if (quest->nState == 0) {
      QuestsChangeState(quest, 2);
      QuestScriptSetBit(r, kIndex, kBitLevel);
    }
    if (quest->nShownState == 0) QuestScriptShow(quest, 1, 0);
  }
}

// ---- the kill ----

i32 StatusTimer(KGAMEDATA*, QuestControl* quest) {
  const u8 s = quest->nShownState;
  if (s != 3 && s != 4 && s != 5) QuestScriptShow(quest, 3, 0);
  DataOf(quest)->bStatusTimerPending = 0;
  return 1;
}

// Guards bit 5, which marks a player as sharing in the kill.
bool FreeOfDeed(BitBuffer* r) {
  return r && !Has(r, QUEST_FLAG_COMPLETED) && !Has(r, kBitDead) && !Has(r, kBitSent) && !Has(r, kBitAtKill);
}
void MarkAtKill(QuestControl*, Unit*, BitBuffer* r) {
  if (FreeOfDeed(r)) QuestScriptSetBit(r, kIndex, kBitAtKill);
}
// Marks the player, then the party. A player already marked returns at once, so the same party is
// not walked again for that player.
void MarkAtKillWithParty(QuestControl* quest, Unit* player) {
  BitBuffer* r = RecordOf(quest, player);
  if (!FreeOfDeed(r)) return;
  QuestScriptSetBit(r, kIndex, kBitAtKill);
  ForParty(quest, player, MarkAtKill);
}

// Marks those who share in the kill, then lets the figure out. Credit itself waits until the
// portal is made.
void A2Q6OnMonsterKilled(QuestControl* quest, QuestEvent* event) {
  KGAMEDATA* game = quest->pGame;
  A2Q6Data* d = DataOf(quest);
  QuestsDebugMessage(game, "killed dedoro for quest");
  if (quest->bAvailable) {
    QuestsChangeState(quest, 3);
    if (!d->bStatusTimerPending) {
      d->bStatusTimerPending = 1;
      QuestsAddTimer(quest, StatusTimer, kStatusTicks);
    }
    // The killer is marked wherever the blow came from; the pass below covers everyone on level
    // 73.
    if (event->pPlayer && event->pPlayer->eType == UNIT_PLAYER) MarkAtKillWithParty(quest, event->pPlayer);
  }
  Hook(quest, QUEST_EVENT_NPC_DEACTIVATE, nullptr);
  // Unhooks itself, so the death is handled once per game.
  Hook(quest, QUEST_EVENT_MONSTER_KILLED, nullptr);
  d->bBossDead = 1;
  d->pBossRoom = event->pUnit ? UnitGetRoom(event->pUnit) : nullptr;
  QuestsSetClientEvent(game, kClientEventKill);
  // Runs even for a player whose party was marked through the killer; such a player is simply
  // passed over.
  GameForEachPlayer(
      game,
      [](KGAMEDATA*, Unit* p, void* q) -> i32 {
        if (QuestScriptLevelOf(p) == kBossLevel) MarkAtKillWithParty(static_cast<QuestControl*>(q), p);
        return 0;
      },
      quest);
  if (d->bDoorSeen) {
    if (Unit* door = SUnitFindUnit(game, UNIT_OBJECT, d->dwDoorId)) {
      QuestScriptSetObjectMode(door, 1);
      // The frame count has eight fraction bits: 0x0C00 is 12 frames, so the event comes after 13.
      ObjectsScheduleEvent(game, door, 1, (ObjectGetTxt(door)->nFrameCnt[1] >> 8) + 1);
    }
  }
  // Set whether or not the door exists yet; one initialised later reads it and starts open.
  d->nDoorMode = 2;
}

void A2Q6OnPlayerLeave(QuestControl* quest, QuestEvent* event) { QuestsRemovePlayerIfDone(quest, event); }

// Builds the game's state from the first player's record. The staff flags come first, because they
// matter even when the boss quest is finished.
void A2Q6OnFirstPlayerLoaded(QuestControl* quest, QuestEvent* event) {
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (!r) return;
  A2Q6Data* d = DataOf(quest);
  QuestScriptClearBit(r, kStaffIndex, kStaffBitHeld);
  if (QuestScriptBit(r, kStaffIndex, QUEST_FLAG_COMPLETED)) {
    d->bStaffPlaced = 1;
    // Asks for the chamber to be opened, but no timer starts here: no chamber object may exist
    // yet, and ObjInitChamberObjectA starts it.
    d->bOpeningPending = 1;
  }
  if (Has(r, QUEST_FLAG_COMPLETED) || Has(r, QUEST_FLAG_CLOSED)) {
    // The state stays as it is; this flag alone makes A2Q6Completed true and quiets the boss's
    // think.
    d->bFirstPlayerDone = 1;
    return;
  }
  if (Has(r, kBitLevel)) {
    QuestsSetState(quest, 1, nullptr, nullptr, 0);
    QuestsChangeState(quest, 2);
  } else if (Has(r, kBitDead)) {
    QuestsSetState(quest, 5, nullptr, nullptr, 0);
    QuestsChangeState(quest, 5);
  } else if (Has(r, kBitSent)) {
    QuestsSetState(quest, 6, nullptr, nullptr, 0);
    QuestsChangeState(quest, 5);
  }
}

void A2Q6OnPlayerLoaded(QuestControl* quest, QuestEvent* event) {
  QuestScriptClearBit(RecordOf(quest, event->pPlayer), kStaffIndex, kStaffBitHeld);
}

// Works out the step one player sees. It can differ between players in the same game, since
// personal bits come before the shared step.
BOOL A2Q6GetStatus(QuestControl* quest, Unit*, BitBuffer*, BitBuffer* r, u8* status) {
  const A2Q6Data* d = DataOf(quest);
  if (!QuestScriptBit(r, QUESTS_ACT1_DONE, QUEST_FLAG_COMPLETED)) {
    *status = 0;
    return 1;
  }
  // Overrides everything else for players who have finished act 1.
  if (d->bItemsGone) {
    *status = static_cast<u8>(d->nRescueKind);
    return 1;
  }
  *status = 0;
  if (Has(r, QUEST_FLAG_COMPLETED)) return 1;
  // A dead boss to report gives 5 and being sent on gives 6. Otherwise the shared step is used,
  // except that from state 3 on a player without bit 5 gets 12.
  if (Has(r, kBitDead)) *status = 5;
  else if (Has(r, kBitSent)) *status = 6;
  else if (quest->bAvailable) *status = Has(r, kBitAtKill) || quest->nState < 3 ? quest->nShownState : 12;
  return 1;
}

BOOL A2Q6NpcHasNews(QuestControl* quest, i32 npcClass, Unit*, BitBuffer* r, Unit*) {
  const A2Q6Data* d = DataOf(quest);
  switch (npcClass) {
    case kGuide:
      if (Has(r, QUEST_FLAG_COMPLETED)) return 0;
      if (quest->nState == 1 && !Has(r, kBitDead) && !Has(r, kBitSent)) return 1;
      // After the start the guide has news only for a player who still has the kill to report.
      return Has(r, kBitDead);
    case kTraveller: return Has(r, kBitSent);
    case kFigure: return quest->bAvailable && d->bBossDead && !d->bPortalMade;
    default: break;
  }
  const Closer* c = CloserOf(npcClass);
  // A closing NPC has news for players credited in this game until its text was heard.
  return c && Has(r, QUEST_FLAG_CHANGED) && !Has(r, c->bit);
}

// The act's open hooks run in a ring (13, 10, 11, 13): a pass that comes back
// here while this record passes it on stops, so a finished act never loops.
BOOL A2Q6Open(QuestControl* quest) {
  A2Q6Data* d = DataOf(quest);
  if (d->bOpenPassing) return 0;
  if (quest->bAvailable && quest->nState == 0) QuestsChangeState(quest, 1);
  // Cleared right after the call, so that a later opening can travel the ring again.
  d->bOpenPassing = 1;
  const BOOL opened = OpenStaffQuest(quest->pGame);
  d->bOpenPassing = 0;
  return opened;
}

// ---- the chamber ----

GameRoom* SideRoom(Unit* object) {
  GameRoom* room = UnitGetRoom(object);
  return room ? RoomFindContainingPoint(room, UnitGetX(object) - 13, UnitGetY(object) + 3) : nullptr;
}

// Opens the chamber once at least one of its two objects can be worked on. Until then it returns 0
// with its flags untouched, so a later run can find them.
i32 OpeningTimer(KGAMEDATA* game, QuestControl* quest) {
  A2Q6Data* d = DataOf(quest);
  if (d->bOpeningPending) {
    // A staff known only from the record means the chamber was opened before, so objects go
    // straight to mode 2. One placed now uses mode 1 and the animation.
    const bool fromRecord = d->bStaffPlaced && !d->bStaffPlacedInGame;
    bool done = false;
    Unit* b = d->bObjectBSeen ? SUnitFindUnit(game, UNIT_OBJECT, d->dwObjectBId) : nullptr;
    // An object that started in mode 2 is already open and is left alone.
    if (b && b->dwMode == 0) {
      QuestScriptSetObjectMode(b, fromRecord ? 2 : 1);
      if (!fromRecord) ObjectsScheduleEvent(game, b, 1, (ObjectGetTxt(b)->nFrameCnt[1] >> 8) + 1);
      done = true;
    }
    Unit* a = d->bObjectASeen ? SUnitFindUnit(game, UNIT_OBJECT, d->dwObjectAId) : nullptr;
    if (GameRoom* side = a ? SideRoom(a) : nullptr) {
      Unit* made = SUnitCreate(game, UNIT_OBJECT, kChamberClass, UnitGetX(a) - 13, UnitGetY(a) + 3, side,
                               SUNIT_CREATE_PLACE, 0, 0);
      if (made) {
        QuestScriptSetObjectMode(made, fromRecord ? 2 : 1);
        if (!fromRecord) {
          // Allows again the room tiles that A2Q6OnStaffPlaced shut off while the wall was
          // opening.
          DungeonSetRoomUnTileAllowed(UnitGetRoom(a), 1);
          DungeonSetRoomUnTileAllowed(side, 1);
        }
      } else {
        QuestsDebugMessage(game, "chamber object not made");
      }
      // Set even if the creation failed, so the timer ends and does not repeat the attempt for
      // ever.
      done = true;
    }
    if (!done) return 0;
    d->bChamberOpen = 1;
    d->bOpeningPending = 0;
  }
  d->bOpeningTimerPending = 0;
  return 1;
}

void StartOpeningTimer(QuestControl* quest, u32 ticks) {
  A2Q6Data* d = DataOf(quest);
  // One timer serves all callers; a second request while it is pending is dropped.
  if (d->bOpeningTimerPending) return;
  // An object made by a timer's own run cannot start a timer: the next
  // object init or placing starts it.
  if (QuestSystem* s = QuestsGetSystem(quest->pGame); !s || s->bInUpdate) {
    QuestsDebugMessage(quest->pGame, "chamber timer not started inside the quest update");
    return;
  }
  d->bOpeningTimerPending = 1;
  QuestsAddTimer(quest, OpeningTimer, ticks);
}

// Derives the delay from the missile's range. A range of 275 gives (275 - 75) / 20 = 10 ticks; 90
// gives 0 and is raised to 1.
u32 OpeningDelay() {
  const MissilesRecord* row = DataTablesGetMissileRecord(kRangeMissile);
  if (!row) return kDelayWithoutRow;
  const i32 ticks = (row->nRange - 75) / 20;
  // A short range never makes a timer of no ticks.
  return ticks > 0 ? static_cast<u32>(ticks) : 1;
}

}  // namespace

void A2Q6Init(KGAMEDATA* game, QuestControl* quest) {
  quest->bActive = 1;
  quest->nState = 0;
  quest->nCompletionState = 5;
  quest->dwNextQuestId = kStaffQuest;
  quest->nFlagIndex = kIndex;
  quest->pData = MEM_POOL_ALLOC_ZERO(game->pMemPool, sizeof(A2Q6Data));
  // Zero would pass the "not known yet" tests, which look for a negative level.
  DataOf(quest)->nSpecialLevel = -1;
  quest->pfnStatus = A2Q6GetStatus;
  quest->pfnNpcNews = A2Q6NpcHasNews;
  quest->pfnOpen = A2Q6Open;
  quest->apfnEvents[QUEST_EVENT_NPC_ACTIVATE] = A2Q6OnNpcActivate;
  quest->apfnEvents[QUEST_EVENT_CHANGE_LEVEL] = A2Q6OnChangeLevel;
  quest->apfnEvents[QUEST_EVENT_MONSTER_KILLED] = A2Q6OnMonsterKilled;
  quest->apfnEvents[QUEST_EVENT_PLAYER_LEAVE] = A2Q6OnPlayerLeave;
  quest->apfnEvents[QUEST_EVENT_NPC_MESSAGE] = A2Q6OnNpcMessage;
  quest->apfnEvents[QUEST_EVENT_FIRST_PLAYER_LOADED] = A2Q6OnFirstPlayerLoaded;
  quest->apfnEvents[QUEST_EVENT_PLAYER_LOADED] = A2Q6OnPlayerLoaded;
  quest->pNpcTexts = A2Q6NpcTexts;
}

void A2Q6OnScrollRead(KGAMEDATA* game, Unit* player) {
  QuestControl* quest = Record(game);
  const i32 special = DungeonGetActSpecialLevel(game, 1);
  if (quest) DataOf(quest)->nSpecialLevel = special;
  ClientRecord* client = player ? SUnitGetClient(player) : nullptr;
  if (!client) return;
  // Sent as a distance from level 66, low byte first: level 69 gives 3. An unknown or lower level
  // is sent as 0.
  const u32 value = special >= kFirstTomb ? static_cast<u32>(special - kFirstTomb) : 0;
  u8 m[15] = {0x50, static_cast<u8>(kQuestId), 0, static_cast<u8>(value), static_cast<u8>(value >> 8)};
  SCmdSendPrepared(client, m, sizeof m);
}

// Hands out the six entries of kTombs that do not belong to the true tomb, in turn. Any case in
// which the true tomb is not known gives the default.
i32 A2Q6NextFalseTombName(KGAMEDATA* game) {
  QuestControl* quest = Record(game);
  if (!quest) return kFalseTombDefault;
  A2Q6Data* d = DataOf(quest);
  if (d->nSpecialLevel < 0) d->nSpecialLevel = DungeonGetActSpecialLevel(game, 1);
  const i32 skip = d->nSpecialLevel - kFirstTomb;
  if (skip < 0 || skip >= 7) return kFalseTombDefault;
  // Built once, so the order stays fixed for the game. With level 68 as the true one, skip is 2
  // and the list is 313, 312, 310, 311, 309, 307.
  if (!d->bTombsBuilt) {
    i32 n = 0;
    for (i32 i = 0; i < 7; ++i)
      if (i != skip) d->anFalseTombs[n++] = kTombs[i];
    d->bTombsBuilt = 1;
    d->wTombCursor = 0;
  }
  const i32 cls = d->anFalseTombs[d->wTombCursor % 6];
  // Wraps after the sixth entry, so a seventh caller gets the first one again.
  d->wTombCursor = static_cast<u16>((d->wTombCursor + 1) % 6);
  return cls;
}

// Takes two uses by the same player. The first, with the joined staff in hand, ties the player to
// the object and sets mode 1; the second sets mode 2.
i32 ObjOperateStaffReceptacle(ObjOperateParams* p) {
  KGAMEDATA* game = p->pGame;
  Unit* o = p->pObject;
  Unit* player = p->pPlayer;
  if (!Record(game) || !player || player->eType != UNIT_PLAYER) return 1;
  if (o->dwMode == 0) {
    if (PlayerIsBusy(player)) return 1;
    if (!A2PatternCarries(game, player, kJoined)) {
      SUnitSetEventId(player, kEventRefused, 0);
      return 1;
    }
    SUnitSetInteractTarget(player, UNIT_OBJECT, o->dwUnitId);
    QuestScriptSetObjectMode(o, 1);
    if (ClientRecord* client = SUnitGetClient(player)) {
      const u32 id = o->dwUnitId;
      // The object's id goes out low byte first: 0x12345678 becomes 78 56 34 12.
      const u8 m[7] = {0x58, static_cast<u8>(id), static_cast<u8>(id >> 8), static_cast<u8>(id >> 16),
                       static_cast<u8>(id >> 24), 0, 0};
      SCmdSendPrepared(client, m, sizeof m);
    }
    return 0;
  }
  u32 type = 0, id = 0;
  // Both type and id must match, so another player cannot finish what the first one began.
  if (o->dwMode == 1 && SUnitGetInteractTarget(player, &type, &id) && type == UNIT_OBJECT && id == o->dwUnitId) {
    SUnitClearInteractTarget(player);
    QuestScriptSetObjectMode(o, 2);
    return 0;
  }
  return 1;
}

namespace {

void CompleteStaff(KGAMEDATA* game, Unit* player, BitBuffer* r) {
  QuestScriptSetBit(r, kStaffIndex, QUEST_FLAG_COMPLETED);
  QuestScriptSetBit(r, kStaffIndex, QUEST_FLAG_CHANGED);
  (void)game;
  (void)player;
}

}  // namespace

// Completes the staff quest for the placer and the party, then starts the chamber. The records are
// written before the quest lookup, so they are kept even if that fails.
void A2Q6OnStaffPlaced(KGAMEDATA* game, Unit* player, Unit* receptacle) {
  if (!game || !player) return;
  BitBuffer* r = QuestScriptRecord(game, player);
  CompleteStaff(game, player, r);
  TakeQuestItems(game, player);
  if (const u16 party = PartyGetIdOfUnit(game, player); party != PARTY_NONE) {
    PartyForEachMember(
        game, party,
        [](KGAMEDATA* g, Unit* member, void*) -> i32 {
          BitBuffer* mr = QuestScriptRecord(g, member);
          // Act index 1 only. The placer, if met again here, is already complete and is skipped.
          if (!mr || QuestScriptActOf(member) != 1 || QuestScriptBit(mr, kStaffIndex, QUEST_FLAG_COMPLETED)) return 0;
          CompleteStaff(g, member, mr);
          // A member in a trade keeps the items for now, so that they do not vanish out of an open
          // trade.
          if (!PlrTradeIsInteractingWithPlayer(g, member, 1)) TakeQuestItems(g, member);
          return 0;
        },
        nullptr);
  }
  QuestsSetClientEvent(game, kClientEventPlaced);
  QuestControl* quest = Record(game);
  if (!quest) {
    QuestsDebugMessage(game, "staff placed without the act boss quest's record");
    return;
  }
  A2Q6Data* d = DataOf(quest);
  // All three flags are set before the timer starts, because OpeningTimer reads them to choose the
  // animated opening.
  d->bStaffPlaced = 1;
  d->bOpeningPending = 1;
  d->bStaffPlacedInGame = 1;
  StartOpeningTimer(quest, OpeningDelay());
  if (!receptacle) return;
  QuestScriptSetObjectMode(receptacle, 1);
  // Shuts off the tiles of both rooms until the timer has opened the chamber.
  if (GameRoom* room = UnitGetRoom(receptacle)) DungeonSetRoomUnTileAllowed(room, 0);
  if (GameRoom* side = SideRoom(receptacle)) DungeonSetRoomUnTileAllowed(side, 0);
}

// Registers the object for OpeningTimer and covers the cases where the staff came first.
void ObjInitChamberObjectA(ObjInitParams* p) {
  QuestControl* quest = Record(p->pGame);
  if (!quest) return;
  A2Q6Data* d = DataOf(quest);
  d->bObjectASeen = 1;
  d->dwObjectAId = p->pUnit->dwUnitId;
  // Reached when the staff is known from the record or an earlier timer could not start. One tick
  // is enough here, since no placing animation is running.
  if (d->bStaffPlaced && !d->bOpeningTimerPending) {
    if (!d->bChamberOpen) StartOpeningTimer(quest, 1);
    UnitSetMode(p->pUnit, 2);
  } else if (d->bChamberOpen) {
    UnitSetMode(p->pUnit, 2);
  }
}

void ObjInitChamberObjectB(ObjInitParams* p) {
  QuestControl* quest = Record(p->pGame);
  if (!quest) return;
  A2Q6Data* d = DataOf(quest);
  d->bObjectBSeen = 1;
  d->dwObjectBId = p->pUnit->dwUnitId;
  // Starts open when the chamber is open or about to be. OpeningTimer then finds a mode other than
  // 0 and does not animate it.
  UnitSetMode(p->pUnit, !quest->bAvailable || d->bChamberOpen || d->bOpeningPending ? 2 : 0);
}

void ObjInitChamberDoor(ObjInitParams* p) {
  QuestControl* quest = Record(p->pGame);
  if (!quest) return;
  A2Q6Data* d = DataOf(quest);
  d->bDoorSeen = 1;
  d->dwDoorId = p->pUnit->dwUnitId;
  // For an unavailable quest the door stands open; otherwise it follows nDoorMode, which is 0
  // until the kill.
  UnitSetMode(p->pUnit, quest->bAvailable ? static_cast<u32>(d->nDoorMode) : 2u);
}

i32 A2Q6MayWarpToLevel73(KGAMEDATA* game, Unit*, i32, i32) {
  QuestControl* quest = Record(game);
  return quest && quest->bAvailable && !DataOf(quest)->bChamberOpen ? 1 : 0;
}

// Supplies the town end of the portal, and only during MakeTownPortal; at other times it returns
// 0. The outputs are written only on success.
i32 A2Q6TownPortalSpot(KGAMEDATA* game, i32* x, i32* y, GameRoom** outRoom) {
  QuestControl* quest = Record(game);
  if (!quest || !DataOf(quest)->bPortalInProgress || !x || !y || !outRoom) return 0;
  WorldAct* act = game->apActs[1];
  if (!act) return 0;
  i32 ex = 0, ey = 0;
  GameRoom* room = DungeonFindLevelEntryPosition(act, kTown, 12, &ex, &ey, 3);
  if (!room) return 0;
  // The room may not be active, so it is activated before the search for a free spot in it.
  SrvActivateRoom(game, room);
  WorldPoint point{ex, ey};
  GameRoom* found = CollisionFindFreeCoordEx(room, &point, 3, 0xBE11, 7);
  if (!found) return 0;
  *x = point.nX;
  *y = point.nY;
  *outRoom = found;
  return 1;
}

i32 ObjectWarpPlayerThroughRoomTiles(ObjOperateParams* p) {
  GameRoom* room = p->pObject ? UnitGetRoom(p->pObject) : nullptr;
  if (!room || !p->pPlayer) return 0;
  // The loop follows the tile's own link, not the player's, so it can go on after the player has
  // been moved.
  for (Unit* u = *DungeonGetRoomUnitList(room); u; u = u->ptRoomNext)
    if (u->eType == UNIT_ROOMTILE) SUnitWarpPlayer(p->pGame, p->pPlayer, u);
  return 1;
}

// Returns 1 if the first player had finished the quest, or once the portal stands and no player is
// nearer than 12. Before the portal it returns 0 without looking.
BOOL A2Q6BossAiNoPlayerNear(KGAMEDATA* game, Unit* monster) {
  QuestControl* quest = Record(game);
  if (!quest) return 0;
  A2Q6Data* d = DataOf(quest);
  if (d->bFirstPlayerDone) return 1;
  if (!d->bPortalMade || !monster) return 0;
  struct Near {
    Unit* monster;
    bool found;
  } near{monster, false};
  GameForEachPlayer(
      game,
      [](KGAMEDATA*, Unit* p, void* c) -> i32 {
        auto* n = static_cast<Near*>(c);
        if (UnitGetDistance(p, n->monster) < 12) n->found = true;
        return 0;
      },
      &near);
  d->pWatchedMonster = monster;
  d->bPlayerNear = near.found ? 1 : 0;
  return near.found ? 0 : 1;
}

void A2Q6TellBossAlive(KGAMEDATA* game) {
  if (QuestControl* quest = Record(game)) QuestScriptUnitEvent(quest, kEventBossAlive);
}

// A missing or unavailable quest counts as past the start here and in A2Q6PastState3, but gives 0
// in A2Q6InState1. Callers depend on that difference.
BOOL A2Q6PastStart(KGAMEDATA* game) {
  QuestControl* quest = Record(game);
  return !quest || !quest->bAvailable || quest->nState >= 2;
}
BOOL A2Q6InState1(KGAMEDATA* game) {
  QuestControl* quest = Record(game);
  return quest && quest->bAvailable && quest->nState == 1;
}
BOOL A2Q6PastState3(KGAMEDATA* game) {
  QuestControl* quest = Record(game);
  return !quest || !quest->bAvailable || quest->nState >= 4;
}

BOOL A2Q6StaffJoinedMark(KGAMEDATA* game) {
  QuestControl* quest = Record(game);
  return quest && DataOf(quest)->bStaffPlaced;
}
BOOL A2Q6Completed(KGAMEDATA* game) {
  // True from state 5, or from the first load if that player's record was completed or closed.
  QuestControl* quest = Record(game);
  return quest && (DataOf(quest)->bFirstPlayerDone || quest->nState >= 5);
}
void A2Q6SetItemsGone(KGAMEDATA* game, BOOL gone, i32 rescueKind) {
  QuestControl* quest = Record(game);
  if (!quest) return;
  DataOf(quest)->bItemsGone = gone ? 1 : 0;
  // The old kind is kept when the flag is cleared; A2Q6GetStatus reads it only while the flag is
  // set.
  if (gone) DataOf(quest)->nRescueKind = rescueKind;
}
