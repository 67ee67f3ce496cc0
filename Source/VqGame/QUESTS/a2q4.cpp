// Act 2, quest 4: the hidden way. Once the joined staff exists NPC 177 tells
// of the way; a way object made beside a marker opens; NPC 201 waits at it
// and, during the act's last quest, walks the players there; the speaking
// object of the hidden level completes the quest and opens a portal back.
#include "Corbel/Src/MemPool.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/QuestRecord/QuestRecord.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/Ai/AiNpc.h"
#include "VqGame/Ai/AiTatics.h"
#include "VqGame/GAME/CCmd.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/MONSTER/MonsterSpawn.h"
#include "VqGame/OBJECTS/ObjMode.h"
#include "VqGame/OBJECTS/Objects.h"
#include "VqGame/QUESTS/A2Patterns.h"
#include "VqGame/QUESTS/A2Scripts.h"
#include "VqGame/QUESTS/QuestScripts.h"
#include "VqGame/QUESTS/QuestServices.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/QUESTS/ScriptCommon.h"
#include "VqGame/SKILLS/SkillServices.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitMove.h"

namespace {

// Keeps one game's quest state in A2Q4Data and each player's progress as bits under record index
// 12. The handlers installed by A2Q4Init move nState and nShownState, Sync copies that pair into
// the bits of players who are not done, and A2Q4OnFirstPlayerLoaded turns the bits back into
// state. Opening the way and creating its object may come in either order, because wWayMode holds
// the result until ObjInitHiddenWay reads it. A2Q4GuideStep relies on the position stored by
// A2Q4OnMarkerObject and on the guide placed by PlaceGuideNearWay. Object and monster code enters
// through the functions outside the unnamed namespaces.
constexpr i32 kIndex = 12;
constexpr u32 kQuestId = 11;
constexpr u32 kFinalQuest = 13;
constexpr i32 kFinalIndex = 14;
constexpr i32 kTown = 40, kVisitLevel = 50, kHiddenLevel = 74, kOtherLevel = 54, kBackLevel = 46;
constexpr i32 kTeller = 177, kGuide = 201, kSecond = 331;
constexpr i32 kWayClass = 318, kPortalClass = 60;
constexpr u16 kTellText = 373, kGuideText = 377, kSpeakerText = 396;
constexpr u16 kSecondFirst = 186, kSecondLaterFirst = 187, kSecondLaterLast = 189;
constexpr u16 kRewardFirst = 397, kRewardLast = 407;
// Bits 2 to 5 tell how far the player got and are written by SyncOne; bits 7 and 8 silence the
// news mark of NPC 331. They live in the player's record, so renumbering them changes what
// existing records mean.
constexpr i32 kBitTold = 2, kBitOnWay = 3, kBitHiddenEarly = 4, kBitHiddenLate = 5, kBitSecondFirst = 7,
              kBitSecondLater = 8;
constexpr u32 kMarkFlags = 0x01000000u | 0x02000000u;
constexpr u32 kJoined = QuestScriptCode("hst ");

// Allocated zeroed by A2Q4Init, so every flag starts off. Units are remembered by id and looked up
// again at each use; pListenRoom is only compared with a player's room, never followed.
struct A2Q4Data {
  u8 bSpeechHeard;
  GameRoom* pListenRoom;
  u8 bGuidePlaced;
  u8 bGuideAtWay;
  u8 bWayOpen;
  u8 bGuideArrived;
  u8 bArrivalTold;
  u8 bWayCreated;
  u8 bWalkAsked;
  u8 bWalking;
  u8 bWalkDone;
  u8 bFirstPlacement;
  u8 bPortalMade;
  u8 bGuideFar;
  u8 bPlayerNear;
  u32 dwNearPlayer;
  i32 nWayX, nWayY;
  i32 nGuideX, nGuideY;
  i32 nSecondX, nSecondY;
  u32 dwWayId;
  // Holds the guide at the marker first; PlaceGuideNearWay overwrites it with the one beside the
  // way.
  u32 dwGuideId;
  // 0 is closed and 2 is open. A mode set before the object exists is applied when the object is
  // initialised.
  u16 wWayMode;
  u16 wHiddenMode;
  u16 wOtherMode;
  u8 bOpenedBeforeWay;
};

// Sets 0 to 3 serve quest states 1 to 4 (index is nState - 1), set 4 a player with a pending
// reward, set 5 one who has already heard the reward text, and sets 7 to 10 NPC 331. The number
// after each list is its count of rows and must follow any row added or removed.
constexpr NpcTextSet A2Q4NpcTexts[11] = {
    {{{177, 373, 1}}, 1},
    {{{177, 373, 2}, {201, 377, 1}}, 2},
    {{{176, 380, 2},
      {175, 381, 2},
      {198, 375, 2},
      {199, 376, 2},
      {177, 383, 2},
      {202, 382, 2},
      {244, 378, 2},
      {201, 377, 2},
      {210, 384, 2},
      {200, 379, 2},
      {178, 374, 2}},
     11},
    {{{176, 393, 2},
      {175, 394, 2},
      {198, 387, 2},
      {199, 385, 2},
      {177, 388, 2},
      {201, 386, 2},
      {202, 389, 2},
      {244, 395, 2},
      {210, 392, 2},
      {200, 391, 2},
      {178, 390, 2}},
     11},
    {{{176, 406, 1},
      {175, 403, 1},
      {198, 397, 1},
      {199, 400, 1},
      {201, 398, 1},
      {177, 399, 1},
      {202, 405, 1},
      {244, 407, 1},
      {210, 402, 1},
      {200, 401, 1},
      {178, 404, 1}},
     11},
    {{{175, 403, 2},
      {198, 397, 2},
      {199, 400, 2},
      {201, 398, 2},
      {177, 399, 2},
      {202, 405, 2},
      {244, 407, 2},
      {210, 402, 2},
      {200, 401, 2},
      {178, 404, 2}},
     10},
    {{{331, 185, 1}}, 1},
    {{{331, 186, 1}}, 1},
    {{{331, 187, 1}}, 1},
    {{{331, 188, 1}}, 1},
    {{{331, 189, 1}}, 1},
};

A2Q4Data* DataOf(QuestControl* quest) { return static_cast<A2Q4Data*>(quest->pData); }
BitBuffer* RecordOf(QuestControl* quest, Unit* player) { return QuestScriptRecord(quest->pGame, player); }
bool Has(BitBuffer* r, i32 bit) { return QuestScriptBit(r, kIndex, bit) != 0; }
// True while the player can still progress or be credited. A missing record counts as not open, so
// callers may use the record freely once this holds.
bool Open(BitBuffer* r) { return r && !Has(r, QUEST_FLAG_COMPLETED) && !Has(r, QUEST_FLAG_REWARD_PENDING); }
// Objects and thinks may ask before the first player brought the game's
// record: no bit is set then.
bool GameBit(KGAMEDATA* game, i32 index) {
  QuestSystem* s = QuestsGetSystem(game);
  // The first-player test must come before the flag read, which needs the game's record.
  return s && s->bFirstPlayer && QuestsGetGameFlag(game, index, QUEST_FLAG_CHANGED) != 0;
}

QuestControl* Record(KGAMEDATA* game) { return QuestScriptQuestWithData(game, static_cast<i32>(kQuestId)); }

// Gives null when the game or its quest system is missing, so the two tests below work at any
// time.
QuestControl* Final(KGAMEDATA* game) {
  return game && QuestsGetSystem(game) ? QuestsGetQuest(game, static_cast<i32>(kFinalQuest)) : nullptr;
}
// A limit of 2 accepts states 0 and 1. A missing or unavailable quest gives false, not "below".
bool FinalAvailableBelow(KGAMEDATA* game, i32 state) {
  QuestControl* f = Final(game);
  return f && f->bAvailable && f->nState < state;
}
// Not available, or past its first state.
bool FinalAway(KGAMEDATA* game) {
  QuestControl* f = Final(game);
  // The exact opposite of FinalAvailableBelow(game, 2).
  return !f || !f->bAvailable || f->nState > 1;
}

// May be null even after a placement, since the unit can be gone by now; callers must check.
Unit* Guide(KGAMEDATA* game, const A2Q4Data* d) { return SUnitFindUnit(game, UNIT_MONSTER, d->dwGuideId); }
// The id means nothing until bWayCreated is set, hence the test before the lookup.
Unit* Way(KGAMEDATA* game, const A2Q4Data* d) {
  return d->bWayCreated ? SUnitFindUnit(game, UNIT_OBJECT, d->dwWayId) : nullptr;
}

// Writes the bit for the game's current state into one open record. Earlier bits stay set, so a
// player who went through the whole quest carries several, and the loader has to look for the
// furthest one first.
i32 SyncOne(KGAMEDATA* game, Unit* player, void* q) {
  auto* quest = static_cast<QuestControl*>(q);
  BitBuffer* r = QuestScriptRecord(game, player);
  if (!Open(r)) return 0;
  switch (quest->nState) {
    case 2: QuestScriptSetBit(r, kIndex, kBitTold); break;
    case 3: QuestScriptSetBit(r, kIndex, kBitOnWay); break;
    case 4:
      // State 4 is reached in two ways. Leaving town in state 3 does not show a new step, so shown
      // is still 3 and bit 4 is written; entering level 74 shows step 4 first, so bit 5 is
      // written. With shown at 0 or 1 nothing is recorded.
      if (quest->nShownState == 2 || quest->nShownState == 3) QuestScriptSetBit(r, kIndex, kBitHiddenEarly);
      else if (quest->nShownState == 4) QuestScriptSetBit(r, kIndex, kBitHiddenLate);
      break;
    default: break;
  }
  return 0;
}
void Sync(QuestControl* quest) { GameForEachPlayer(quest->pGame, SyncOne, quest); }

// Changes the data only. It serves the loading of a record; a way object that already stands in
// the world needs OpenWay.
void MarkWayOpen(A2Q4Data* d) {
  d->wWayMode = 2;
  d->bWayOpen = 1;
}

// Opens the way in the data, in the players' records and, if the object exists, in the world.
// Without an object the stored mode does the work later.
void OpenWay(QuestControl* quest) {
  A2Q4Data* d = DataOf(quest);
  d->bWayOpen = 1;
  // Must read the mode before the next line sets it to 2. The flag is raised only when the way was
  // still closed, so a way opened from a record leaves it clear and NPC 331 then has no news about
  // it.
  if (d->wWayMode == 0) d->bOpenedBeforeWay = 1;
  d->wWayMode = 2;
  Sync(quest);
  if (Unit* way = Way(quest->pGame, d)) {
    QuestScriptSetObjectMode(way, 2);
    // Clearing the footprint lifts the object's collision, which needs a room to act on.
    if (UnitGetRoom(way)) UnitClearFootprint(way);
  }
}

// Tries the spawn twice, with only the second last argument changed, and returns null if both
// fail. Callers set their placement flags only after checking the result.
Unit* SpawnGuide(KGAMEDATA* game, GameRoom* room, i32 x, i32 y) {
  Unit* npc = MonsterSpawnAt(game, room, x, y, kGuide, 1, -1, 0);
  if (!npc) npc = MonsterSpawnAt(game, room, x, y, kGuide, 1, 2, 0);
  if (npc) npc->dwFlags |= kMarkFlags;
  return npc;
}

// The guide left at the marker goes, unless someone is talking to it.
void LeaveMarker(KGAMEDATA* game, A2Q4Data* d) {
  if (!d->bGuidePlaced) return;
  Unit* guide = Guide(game, d);
  // The unit is already gone, so only the flag is left to clear.
  if (!guide) {
    d->bGuidePlaced = 0;
    return;
  }
  // A guide in conversation is not removed under the player: the talks are ended, and bGuidePlaced
  // stays set so that the next call comes through here again.
  if (MonsterAIHasInteractingPlayer(MonsterAIGetInteractionList(guide))) {
    MonsterAIReleaseAllInteractions(game, guide, nullptr, 0);
    return;
  }
  d->bGuidePlaced = 0;
  SrvRemoveUnitNotifyClients(game, guide);
}

// Replaces the guide at the marker with one beside the way. At most one is ever placed here, since
// bGuideAtWay is not cleared again; a failed search or spawn leaves it clear and a later call can
// retry.
void PlaceGuideNearWay(QuestControl* quest, i32 x, i32 y, GameRoom* room) {
  KGAMEDATA* game = quest->pGame;
  A2Q4Data* d = DataOf(quest);
  LeaveMarker(game, d);
  if (d->bGuideAtWay || !room) return;
  // From (100, 100) the search starts at (115, 97) when the final quest is away, and at (90, 97)
  // while it is still in state 0 or 1.
  x += FinalAway(game) ? 15 : -10;
  y -= 3;
  GameRoom* at = nullptr;
  QuestsFindFreeSpot(room, &x, &y, 3, 0x100, &at, QUESTS_RING_LIMIT);
  if (!at) return;
  Unit* guide = SpawnGuide(game, at, x, y);
  if (!guide) return;
  d->bGuideAtWay = 1;
  d->dwGuideId = guide->dwUnitId;
  if (!d->bFirstPlacement) {
    d->bFirstPlacement = 1;
    d->nGuideX = UnitGetX(guide);
    d->nGuideY = UnitGetY(guide);
  }
}

// Picks one text set for the talk. NPC 331 has its own sets; for the others the player's own
// standing (reward pending, then listed as rewarded) comes before the quest's state.
void A2Q4OnNpcActivate(QuestControl* quest, QuestEvent* event) {
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (!r) return;
  A2Q4Data* d = DataOf(quest);
  const i32 npc = QuestScriptNpcClass(event->pUnit);
  auto* list = static_cast<TextList*>(event->pTextList);
  if (npc == kSecond) {
    // The roll gives 0 to 2, so an open way picks set 8, 9 or 10, that is text 187, 188 or 189.
    // These are the ids that A2Q4OnNpcMessage accepts as the later lines.
    const i32 set = d->bWayOpen ? 8 + static_cast<i32>(SeedRoll(QuestsGetSeed(quest->pGame), 3)) : 7;
    QuestsAddNpcTexts(quest, list, npc, set);
    return;
  }
  i32 set = -1;
  if (Has(r, QUEST_FLAG_REWARD_PENDING)) set = 4;
  else if (QuestsHasPlayer(quest, event->pPlayer->dwUnitId)) set = 5;
  else if (quest->bAvailable && quest->nState != 0 && !Has(r, QUEST_FLAG_COMPLETED) &&
           (quest->nState <= 4 || Has(r, QUEST_FLAG_CHANGED)))
    set = quest->nState - 1;
  // -1 means nothing to say. The upper limit keeps the state arithmetic out of the sets of NPC
  // 331.
  if (set >= 0 && set <= 5) QuestsAddNpcTexts(quest, list, npc, set);
}

// Hooked only after the teller's text was heard, so that step 2 is shown when the talk closes and
// not during it. It unhooks itself, and another NPC's closing talk leaves it waiting.
void A2Q4OnNpcDeactivate(QuestControl* quest, QuestEvent* event) {
  A2Q4Data* d = DataOf(quest);
  if (QuestScriptNpcClass(event->pUnit) != kTeller || !d->bSpeechHeard) return;
  QuestScriptShow(quest, 2, 0);
  d->bSpeechHeard = 0;
  quest->apfnEvents[QUEST_EVENT_NPC_DEACTIVATE] = nullptr;
  Sync(quest);
}

// Used both as a direct call and as the callback for party sharing, which fixes its parameters.
// Setting the completed and pending bits makes Open false, so a player reached by both passes is
// not handled twice by GiveInLevel.
void CreditInLevel(QuestControl* quest, Unit* player, BitBuffer* r) {
  QuestScriptSetBit(r, kIndex, QUEST_FLAG_CHANGED);
  QuestScriptSetBit(r, kIndex, QUEST_FLAG_REWARD_PENDING);
  QuestScriptSetBit(r, kIndex, QUEST_FLAG_COMPLETED);
  QUESTRECORDClearQuestProgress(r, kIndex);
  // Set after the progress is cleared, so the clearing cannot take these two bits away.
  QuestScriptSetBit(r, kIndex, kBitSecondLater);
  QuestScriptSetBit(r, kIndex, kBitSecondFirst);
  (void)quest;
  (void)player;
}

void SpeakerHeard(QuestControl* quest, QuestEvent* event) {
  KGAMEDATA* game = quest->pGame;
  A2Q4Data* d = DataOf(quest);
  // Only raises the shown step, since the text may be heard again later.
  if (quest->nShownState < 5) QuestsSetState(quest, 5, nullptr, nullptr, 0);
  Unit* player = event->pPlayer;
  // One portal is made per game, and only for a listener in the room noted by
  // ObjOperateHiddenLevelSpeaker. A player who walked out before the text ended gets none.
  if (d->bPortalMade || !player || !d->pListenRoom || UnitGetRoom(player) != d->pListenRoom) return;
  i32 x = UnitGetX(player), y = UnitGetY(player);
  GameRoom* room = nullptr;
  QuestsFindFreeSpot(UnitGetRoom(player), &x, &y, 2, 0xBE11, &room, QUESTS_RING_LIMIT);
  if (!room) return;
  // A failure leaves bPortalMade clear, so hearing the text again makes another attempt. The game
  // flag is set only once the portal stands.
  if (!SkillsCreatePortalObject(game, player, room, x, y, kBackLevel, nullptr, kPortalClass, 0)) return;
  d->bPortalMade = 1;
  QuestsSetGameFlag(game, kIndex, QUEST_FLAG_CHANGED);
}

// nExtra1 is the NPC class and nExtra2 the text heard. The reward and speaker texts are recognised
// by text alone, because many NPCs give the first and an object gives the second.
void A2Q4OnNpcMessage(QuestControl* quest, QuestEvent* event) {
  KGAMEDATA* game = quest->pGame;
  A2Q4Data* d = DataOf(quest);
  const i32 npc = event->nExtra1;
  const i32 text = event->nExtra2;
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (npc == kSecond) {
    if (text == kSecondFirst) QuestScriptSetBit(r, kIndex, kBitSecondFirst);
    else if (text >= kSecondLaterFirst && text <= kSecondLaterLast) QuestScriptSetBit(r, kIndex, kBitSecondLater);
    return;
  }
  if (text >= kRewardFirst && text <= kRewardLast) {
    QuestsRefreshNpc(game, event->pPlayer, event->pUnit);
    // The pending bit goes and the player joins the list, so the next talk picks set 5 in place of
    // set 4.
    if (r && Has(r, QUEST_FLAG_REWARD_PENDING)) {
      QuestScriptClearBit(r, kIndex, QUEST_FLAG_REWARD_PENDING);
      QuestsPlayerListAdd(&quest->tPlayers, event->pPlayer->dwUnitId);
    }
    return;
  }
  if (text == kSpeakerText) {
    SpeakerHeard(quest, event);
    return;
  }
  if (npc == kTeller && text == kTellText) {
    // The state must change before OpenWay, whose Sync records the bit of the current state, here
    // bit 2.
    QuestsChangeState(quest, 2);
    d->bSpeechHeard = 1;
    quest->apfnEvents[QUEST_EVENT_NPC_DEACTIVATE] = A2Q4OnNpcDeactivate;
    OpenWay(quest);
    QuestsRefreshNpc(game, event->pPlayer, event->pUnit);
    return;
  }
  if (npc == kGuide && text == kGuideText) {
    QuestsChangeState(quest, 3);
    QuestsRefreshNpc(game, event->pPlayer, event->pUnit);
    QuestScriptShow(quest, 3, 0);
    Sync(quest);
  }
}

// Works on both ends of the move: first the level entered, then, if the player came from town, the
// guide and the step to state 4.
void A2Q4OnChangeLevel(QuestControl* quest, QuestEvent* event) {
  KGAMEDATA* game = quest->pGame;
  A2Q4Data* d = DataOf(quest);
  const i32 left = event->nExtra1, entered = event->nExtra2;
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (entered == kHiddenLevel) {
    bool changed = false;
    if (quest->nState < 4) {
      QuestsChangeState(quest, 4);
      changed = true;
    }
    // The step is shown before Sync runs; otherwise Sync would see the old shown step and record
    // bit 4 or nothing in place of bit 5.
    if (quest->nShownState < 4) {
      QuestScriptShow(quest, 4, 0);
      changed = true;
    }
    if (changed) Sync(quest);
  } else if (entered == kVisitLevel) {
    // Whoever has been to level 50 needs neither line of NPC 331, so both count as heard.
    QuestScriptSetBit(r, kIndex, kBitSecondLater);
    QuestScriptSetBit(r, kIndex, kBitSecondFirst);
  }
  if (left != kTown) return;
  LeaveMarker(game, d);
  // The guide can be put beside the way only once its object exists; until then each departure
  // from town tries again.
  if (!d->bGuideAtWay) {
    if (Unit* way = Way(game, d)) PlaceGuideNearWay(quest, d->nWayX, d->nWayY, UnitGetRoom(way));
  }
  QuestsRemoveEventPlayer(quest, event);
  // Advances the state without showing a step, so shown stays at 3 and Sync records bit 4, which
  // loads back as shown 3, state 4.
  if (Open(r) && quest->nState == 3) {
    QuestsChangeState(quest, 4);
    Sync(quest);
  }
}

void A2Q4OnPlayerLeave(QuestControl* quest, QuestEvent* event) { QuestsRemovePlayerIfDone(quest, event); }

// Sets up the whole game from the first player's record. The tests run from finished to barely
// begun, and a finished or pending quest returns before any state is restored.
void A2Q4OnFirstPlayerLoaded(QuestControl* quest, QuestEvent* event) {
  KGAMEDATA* game = quest->pGame;
  A2Q4Data* d = DataOf(quest);
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (!r) return;
  if (QuestScriptBit(r, 11, QUEST_FLAG_COMPLETED)) MarkWayOpen(d);
  if (Has(r, QUEST_FLAG_COMPLETED) || Has(r, QUEST_FLAG_REWARD_PENDING)) {
    QuestsSetGameFlag(game, kIndex, QUEST_FLAG_CHANGED);
    MarkWayOpen(d);
    return;
  }
  // Runs before the bits are read, so a recorded bit overrides state 1 for a player who still
  // carries the item.
  if (A2PatternCarries(game, event->pPlayer, kJoined)) {
    QuestsSetState(quest, 1, nullptr, nullptr, 0);
    QuestsChangeState(quest, 1);
  }
  struct Restore {
    i32 bit;
    u8 shown, state;
  };
  // Furthest first, and the first hit wins, because older bits remain set. A record with bits 2, 3
  // and 5 loads as shown 4, state 4.
  for (const Restore& s : {Restore{kBitHiddenLate, 4, 4}, Restore{kBitHiddenEarly, 3, 4}, Restore{kBitOnWay, 3, 3},
                           Restore{kBitTold, 2, 2}}) {
    if (!Has(r, s.bit)) continue;
    QuestsSetState(quest, s.shown, nullptr, nullptr, 0);
    QuestsChangeState(quest, s.state);
    MarkWayOpen(d);
    break;
  }
  // With the quest at index 10 complete the way is open even if none of this quest's bits were
  // recorded.
  if (QuestScriptBit(r, 10, QUEST_FLAG_COMPLETED)) MarkWayOpen(d);
}

// For NPC 331 the news follows the way's mode and that player's bits 7 and 8; for the teller and
// the guide it follows the quest state, 1 and 2.
BOOL A2Q4NpcHasNews(QuestControl* quest, i32 npcClass, Unit*, BitBuffer* r, Unit*) {
  if (Has(r, QUEST_FLAG_COMPLETED)) return 0;
  const A2Q4Data* d = DataOf(quest);
  if (npcClass == kSecond) {
    if (Has(r, QUEST_FLAG_REWARD_PENDING)) return 0;
    if (d->wWayMode == 0) return !Has(r, kBitSecondFirst);
    if (d->wWayMode == 2 && d->bOpenedBeforeWay) return !Has(r, kBitSecondLater);
    return 0;
  }
  if ((npcClass == kTeller && quest->nState == 1) || (npcClass == kGuide && quest->nState == 2))
    return !Has(r, QUEST_FLAG_REWARD_PENDING);
  return 0;
}

// Moves only an available quest out of state 0, but passes the opening on in either case, so a
// locked quest does not break the chain.
BOOL A2Q4Open(QuestControl* quest) {
  if (quest->bAvailable && quest->nState == 0) QuestsChangeState(quest, 1);
  QuestScriptOpenNext(quest);
  return 1;
}

i32 GiveInLevel(KGAMEDATA* game, Unit* player, void* q) {
  auto* quest = static_cast<QuestControl*>(q);
  BitBuffer* r = QuestScriptRecord(game, player);
  if (Open(r) && QuestScriptLevelOf(player) == kHiddenLevel) CreditInLevel(quest, player, r);
  return 0;
}

// Must run after all crediting: whoever is still open then is marked as having missed it.
i32 MarkMissed(KGAMEDATA* game, Unit* player, void*) {
  BitBuffer* r = QuestScriptRecord(game, player);
  if (Open(r)) QuestScriptSetBit(r, kIndex, QUEST_FLAG_MISSED);
  return 0;
}

}  // namespace

// The deactivate event is left unhooked on purpose; A2Q4OnNpcMessage installs its handler when
// there is something to show.
void A2Q4Init(KGAMEDATA* game, QuestControl* quest) {
  quest->bActive = 1;
  quest->nState = 0;
  quest->nCompletionState = 5;
  quest->dwNextQuestId = kFinalQuest;
  quest->nFlagIndex = kIndex;
  QuestsPlayerListClear(&quest->tPlayers);
  quest->pData = MEM_POOL_ALLOC_ZERO(game->pMemPool, sizeof(A2Q4Data));
  quest->pfnStatus = nullptr;
  quest->pfnNpcNews = A2Q4NpcHasNews;
  quest->pfnOpen = A2Q4Open;
  quest->apfnEvents[QUEST_EVENT_NPC_ACTIVATE] = A2Q4OnNpcActivate;
  quest->apfnEvents[QUEST_EVENT_CHANGE_LEVEL] = A2Q4OnChangeLevel;
  quest->apfnEvents[QUEST_EVENT_PLAYER_LEAVE] = A2Q4OnPlayerLeave;
  quest->apfnEvents[QUEST_EVENT_NPC_MESSAGE] = A2Q4OnNpcMessage;
  quest->apfnEvents[QUEST_EVENT_FIRST_PLAYER_LOADED] = A2Q4OnFirstPlayerLoaded;
  quest->pNpcTexts = A2Q4NpcTexts;
}

// If the quest is not available the way simply opens, since no talk will do it. Otherwise the
// state and the shown step are raised only from 0, so a repeat changes nothing.
void A2Q4OnStaffJoined(KGAMEDATA* game, Unit*) {
  QuestControl* quest = Record(game);
  if (!quest) return;
  if (!quest->bAvailable) {
    OpenWay(quest);
    return;
  }
  if (quest->nState == 0) QuestsChangeState(quest, 1);
  if (quest->nShownState == 0) QuestScriptShow(quest, 1, 0);
}

// Creates the way object once per game. If both attempts fail, bWayCreated stays clear and another
// marker may try.
void A2Q4OnMarkerObject(QuestControl* quest, Unit* marker) {
  if (!quest || !quest->pData || !marker) return;
  A2Q4Data* d = DataOf(quest);
  // A way opened before its object was made keeps the open mode.
  if (d->bWayCreated) return;
  if (!d->bWayOpen) d->wWayMode = 0;
  KGAMEDATA* game = quest->pGame;
  const i32 x = UnitGetX(marker), y = UnitGetY(marker);
  GameRoom* room = UnitGetRoom(marker);
  // A marker at (200, 100) puts the way at (198, 99); the second attempt uses (198, 100). The
  // guide later walks to the stored point.
  d->nWayX = x - 2;
  d->nWayY = y - 1;
  Unit* way = SUnitCreate(game, UNIT_OBJECT, kWayClass, d->nWayX, d->nWayY, room, SUNIT_CREATE_PLACE, 0, 0);
  if (!way) way = SUnitCreate(game, UNIT_OBJECT, kWayClass, x - 2, y, room, SUNIT_CREATE_PLACE, 0, 0);
  if (!way) {
    QuestsDebugMessage(game, "hidden way object not made");
    return;
  }
  way->dwFlags |= kMarkFlags;
  d->bWayCreated = 1;
  d->dwWayId = way->dwUnitId;
}

// Gives a new way object the mode decided so far. An already open way also loses its footprint
// here, because OpenWay had no object to clear.
void ObjInitHiddenWay(ObjInitParams* p) {
  QuestControl* quest = Record(p->pGame);
  if (!quest) return;
  A2Q4Data* d = DataOf(quest);
  UnitSetMode(p->pUnit, d->wWayMode);
  d->dwWayId = p->pUnit->dwUnitId;
  if (d->wWayMode == 2 && UnitGetRoom(p->pUnit)) UnitClearFootprint(p->pUnit);
}

void A2Q4OnGuideMarker(QuestControl* quest, ObjInitParams* p) {
  if (!quest || !quest->pData) return;
  KGAMEDATA* game = quest->pGame;
  A2Q4Data* d = DataOf(quest);
  // The guide waits at the marker only while the final quest is in state 0 or 1, this quest has
  // not been finished in the game and no guide stands by the way.
  if (d->bGuideAtWay || GameBit(game, 8) || GameBit(game, kIndex) || !FinalAvailableBelow(game, 2)) return;
  i32 x = p->nX, y = p->nY;
  GameRoom* room = nullptr;
  QuestsFindFreeSpot(p->pRoom, &x, &y, 2, 0x100, &room, QUESTS_RING_LIMIT);
  if (!room) return;
  Unit* guide = SpawnGuide(game, room, x, y);
  if (!guide) return;
  d->bGuidePlaced = 1;
  d->dwGuideId = guide->dwUnitId;
}

// Places NPC 331 and, when the story is far enough, the guide too. The stored position is read
// later by A2Q4SecondTarget.
void A2Q4OnSecondMarker(QuestControl* quest, ObjInitParams* p) {
  if (!quest || !quest->pData) return;
  KGAMEDATA* game = quest->pGame;
  A2Q4Data* d = DataOf(quest);
  if (!GameBit(game, kFinalIndex)) {
    d->nSecondX = p->nX + 1;
    d->nSecondY = p->nY;
    if (Unit* second = MonsterSpawnAt(game, p->pRoom, d->nSecondX, d->nSecondY, kSecond, 1, -1, 0))
      second->dwFlags |= kMarkFlags;
  }
  ObjectsScheduleEvent(game, p->pUnit, 7, 1);
  if (d->bGuideAtWay) return;
  // While neither game flag is set and the final quest is in state 0 or 1, the guide is left to
  // the marker or to a later departure from town.
  if (!GameBit(game, 8) && !GameBit(game, 9) && FinalAvailableBelow(game, 2)) return;
  PlaceGuideNearWay(quest, p->nX - 2, p->nY - 1, p->pRoom);
}

i32 ObjOperateHiddenLevelSpeaker(ObjOperateParams* p) {
  KGAMEDATA* game = p->pGame;
  Unit* o = p->pObject;
  if (o->dwMode == 0) {
    // The count carries eight fraction bits, so 0x0A00 is 10 frames and the event comes after 11.
    // Only the first use animates the object.
    UnitSetMode(o, 1);
    o->dwFlags |= OBJECT_FLAG_STATE_CHANGED;
    ObjectsScheduleEvent(game, o, 1, (ObjectGetTxt(o)->nFrameCnt[1] >> 8) + 1);
  }
  if (p->pPlayer && p->pPlayer->eType == UNIT_PLAYER) QuestsSendObjectText(SUnitGetClient(p->pPlayer), o, kSpeakerText);
  QuestControl* quest = Record(game);
  if (!quest) return 1;
  A2Q4Data* d = DataOf(quest);
  // Noted on every use, even when the quest is over, because SpeakerHeard checks it before making
  // the portal.
  d->pListenRoom = UnitGetRoom(o);
  // State 5 is set just below, so the crediting runs once per game.
  if (!quest->bAvailable || quest->nState >= 5) return 1;
  QuestsChangeState(quest, 5);
  // The order matters: players in the level are credited first, then their parties, and only those
  // left open are marked as missed.
  GameForEachPlayer(game, GiveInLevel, quest);
  QuestScriptShareWithParty(quest, CreditInLevel);
  GameForEachPlayer(game, MarkMissed, nullptr);
  return 1;
}

void ObjInitQuestLevelObject(ObjInitParams* p) {
  QuestControl* quest = Record(p->pGame);
  if (!quest) return;
  const A2Q4Data* d = DataOf(quest);
  const i32 level = p->pRoom ? DungeonGetLevelId(p->pRoom) : QuestScriptLevelOf(p->pUnit);
  if (level == kHiddenLevel) UnitSetMode(p->pUnit, d->wHiddenMode);
  else if (level == kOtherLevel) UnitSetMode(p->pUnit, d->wOtherMode);
}

// The first of the two levels to be named gets mode 1 and the other mode 2. Both modes are then
// nonzero, so later calls change nothing.
void A2Q4SetQuestObjectModes(KGAMEDATA* game, i32 levelLeft) {
  QuestControl* quest = Record(game);
  if (!quest) return;
  A2Q4Data* d = DataOf(quest);
  if (levelLeft == kHiddenLevel && d->wHiddenMode == 0) {
    d->wHiddenMode = 1;
    d->wOtherMode = 2;
  } else if (levelLeft == kOtherLevel && d->wOtherMode == 0) {
    d->wOtherMode = 1;
    d->wHiddenMode = 2;
  }
}

BOOL A2Q4WayIsOpen(KGAMEDATA* game) {
  QuestControl* quest = Record(game);
  return quest && DataOf(quest)->wWayMode == 2 ? 1 : 0;
}

// Without a record there is nothing to wait for and the answer is 1. Otherwise the way must be
// open and the guide must not have set out on a long walk.
BOOL A2Q4SecondMayWander(KGAMEDATA* game) {
  QuestControl* quest = Record(game);
  if (!quest) return 1;
  const A2Q4Data* d = DataOf(quest);
  if (d->bGuideFar) return 0;
  return d->wWayMode == 2 ? 1 : 0;
}

BOOL A2Q4SecondTarget(KGAMEDATA* game, i32* x, i32* y) {
  QuestControl* quest = Record(game);
  if (!quest || !DataOf(quest)->bGuideFar) return 0;
  if (x) *x = DataOf(quest)->nSecondX;
  if (y) *y = DataOf(quest)->nSecondY - 4;
  return 1;
}

// Reports the arrival once: the first caller to get 1 sets bArrivalTold, and everyone after gets
// 0.
BOOL A2Q4GuideArrived(KGAMEDATA* game) {
  QuestControl* quest = Record(game);
  if (!quest) return 0;
  A2Q4Data* d = DataOf(quest);
  if (!d->bGuideArrived || d->bArrivalTold) return 0;
  d->bArrivalTold = 1;
  return 1;
}

BOOL A2Q4GuideFree(KGAMEDATA* game) {
  QuestControl* quest = Record(game);
  if (!quest || !DataOf(quest)->bGuideAtWay) return 1;
  QuestControl* q8 = QuestsGetQuest(game, 8);
  const bool lairOpen = q8 && q8->bAvailable && q8->nState < q8->nCompletionState;
  // The guide is held only if quest 8 is running, the final quest is below state 4 and this quest
  // is below state 2, all at once.
  if (lairOpen && FinalAvailableBelow(game, 4) && quest->bAvailable && quest->nState < 2) return 0;
  return 1;
}

namespace {

struct NearWay {
  i32 x, y;
  Unit* guide;
  // Unit id of a player in range, or 0 for none.
  u32 found;
};

// Passes over players who have finished the final quest or have its reward pending, so they do not
// set the guide walking.
i32 FindNear(KGAMEDATA* game, Unit* player, void* c) {
  auto* n = static_cast<NearWay*>(c);
  BitBuffer* r = QuestScriptRecord(game, player);
  if (!r || QuestScriptBit(r, kFinalIndex, QUEST_FLAG_COMPLETED) ||
      QuestScriptBit(r, kFinalIndex, QUEST_FLAG_REWARD_PENDING))
    return 0;
  if (AiTaticsGetDistanceToPoint(player, n->x, n->y) > 30) return 0;
  n->found = player->dwUnitId;
  return 1;
}

}  // namespace

// Runs the walk in steps, one call at a time: wait for a player, set out, keep walking, then be
// moved to the far side. The outputs are set first, so every early return leaves the guide to its
// normal behaviour.
void A2Q4GuideStep(KGAMEDATA* game, Unit* guide, BOOL* normal, BOOL* hold) {
  *normal = 1;
  *hold = 0;
  QuestControl* quest = Record(game);
  if (!quest || !guide || !quest->bAvailable) return;
  A2Q4Data* d = DataOf(quest);
  if (!d->bGuideAtWay || GameBit(game, kIndex) || GameBit(game, kFinalIndex) || FinalAway(game)) return;
  if (d->bGuideArrived) return;
  QuestControl* f = Final(game);
  if (f && f->bAvailable && f->nState == 1) d->bWalkAsked = 1;
  if (d->bWalkAsked) {
    // Walking is asked while not yet walking (arrival was handled above).
    if (!d->bWalking) {
      NearWay n{d->nWayX, d->nWayY, guide, 0};
      GameForEachPlayer(game, FindNear, &n);
      d->bPlayerNear = n.found ? 1 : 0;
      d->dwNearPlayer = n.found;
      // Nobody is within 30 of the way, so the guide holds still and the search is repeated at the
      // next call.
      if (!n.found) {
        *normal = 0;
        *hold = 1;
        return;
      }
      AiTaticsWalkToPoint(game, guide, d->nWayX, d->nWayY);
      d->bWalking = 1;
      d->bWalkAsked = 0;
      *normal = 0;
      return;
    }
  }
  if (!d->bWalking) return;
  *normal = 0;
  *hold = 1;
  Unit* way = Way(game, d);
  // The walk is ordered again at each call until the guide is within 2 of the way, so an
  // interrupted walk resumes.
  if (way && AiTaticsGetDistanceToPoint(guide, d->nWayX, d->nWayY) > 2) {
    d->bGuideFar = 1;
    AiTaticsWalkToPoint(game, guide, d->nWayX, d->nWayY);
    *hold = 0;
    return;
  }
  if (!way) return;
  WorldPoint point{UnitGetX(way) + 4, UnitGetY(way)};
  GameRoom* room = nullptr;
  // Tries sizes 1 to 3 until a spot is found. The point is reset each time because the search
  // receives its address and may have moved it.
  for (i32 size = 1; size <= 3 && !room; ++size) {
    point = WorldPoint{UnitGetX(way) + 4, UnitGetY(way)};
    room = CollisionFindFreeCoordEx(UnitGetRoom(way), &point, size, 0x3C01, 1);
  }
  // On failure bGuideArrived stays clear and the next call tries the move again.
  if (!room || !SUnitTeleport(game, guide, room, point.nX, point.nY, 0, 1)) return;
  d->bGuideArrived = 1;
  d->bWalkDone = 1;
}
