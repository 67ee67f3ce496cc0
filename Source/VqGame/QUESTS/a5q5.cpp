// Act 5, quest 5: the trial of level 120. The trial object starts it, three
// guardian objects each call a pack, and the deaths of the three leaders
// reward with experience every qualifying player in the level and their
// party. A town portal in the level or the death of its last living player
// resets the trial.
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/CharStats.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/SKILLS/MissileData.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/MISSILES/Missiles.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/OBJECTS/ObjMode.h"
#include "VqGame/OBJECTS/Objects.h"
#include "VqGame/PLAYER/Player.h"
#include "VqGame/PLAYER/PlrLevel.h"
#include "VqGame/QUESTS/A3Conventions.h"
#include "VqGame/QUESTS/A5Scripts.h"
#include "VqGame/QUESTS/QuestScripts.h"
#include "VqGame/QUESTS/QuestServices.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/QUESTS/ScriptCommon.h"
#include "VqGame/UNIT/Party.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitInactive.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "VqGame/UNIT/SUnitMove.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

// Record bits are read and written under index 39, while the quest itself is looked up by id 35.
// The two numbers belong to different calls and cannot be swapped.
constexpr i32 kIndex = 39;
constexpr u32 kQuestId = 35, kNextQuest = 36;
constexpr i32 kGiver = 515, kActIndex = 4;
constexpr i32 kTown = 109, kTrialLevel = 120;
constexpr u16 kTaskText = 20153, kTrialText = 20002, kMarkerText = 20169;
// Bits 2 and 3 are the saved form of quest states 2 and 3: Sync writes them to the players'
// records and A5Q5OnFirstPlayerLoaded turns them back into a state.
constexpr i32 kBitGiven = 2, kBitAway = 3, kBitMarker = 4;
constexpr i32 kSlots = 3, kFirstLeader = 540, kRewardObject = 561, kLeaderMissile = 541;
constexpr i32 kDeadMode = 12, kStateHeld = 54;
constexpr i32 kStartDelay = 20, kRetryDelay = 10;
constexpr u16 kUnitEventRefused = 19;
constexpr u8 kClientLeaderDead = 18;
// The super-unique rows whose packs the guardian objects call, by pack index.
constexpr i32 kTrialPacks[kSlots] = {61, 62, 63};
// Indexed by difficulty. GiveExperience cuts the amount down to the span of one level, so a
// low-level character does not get the full figure.
constexpr u32 kExperience[3] = {1400000u, 20000000u, 40000000u};

// Allocated zero-filled in A5Q5Init, so a zero in any field has to mean idle, none or not yet. The
// guardian and opening arrays are indexed by object slot, but the two leader arrays are filled in
// the order the packs spawn. An index from one group must not be used in the other.
struct A5Q5Data {
  u8 bDone;
  u8 bSpeechPending;
  u8 bOpenTimerPending;
  // Counts the portals opened in level 120 before the trial was done. While it is above zero the
  // trial cannot be started, kills are ignored and a guardian object resets instead of calling its
  // pack.
  i32 nPortalCount;
  // Set in StartTrial and cleared by a portal or by the death of the last living player. It also
  // stops the guardian NPCs from offering the trial text again.
  u8 bStarted;
  // Tells whether the fight is on. Kills and player deaths count towards the trial only while it
  // is set, and the monster AI queries at the end read it.
  u8 bArmed;
  u32 adwGuardians[kSlots];
  u32 adwLeaders[kSlots];
  u8 abLeaderSpawned[kSlots];
  // The mode to give a guardian object when it is initialised again: 0 idle, 3 started, 4 pack
  // called, 2 opened after its leader died. A new trial needs all three at 0.
  u32 adwGuardianModes[kSlots];
  u8 abOpeningDue[kSlots];
  i32 nPacksSpawned;
  // Goes up with each pack called and down with each leader killed; the kill that brings it to
  // zero ends the trial.
  i32 nLeadersAlive;
  u8 bPackSpawned;
  u8 bDoneBefore;
  // Holds the mode for a later initialisation, not the present one: the object is put in mode 1
  // when used while 2 is stored here, so it comes back already changed.
  u32 dwRow72Mode;
  u32 dwRow72Id;
  i32 nLivingPlayers;
  u8 bRow76Known;
  u32 dwRow76Id;
  u32 dwRow76Mode;
};

// The sets are picked by position in A5Q5OnNpcActivate, so their order matters. The number that
// closes each set is its count of filled entries and must follow when one is added. Sets 3 and 5
// carry the same texts and differ in the third value: 5 is for a text not yet heard, 3 for one
// heard before.
const NpcTextSet A5Q5NpcTexts[6] = {
    {{{515, 20153, 0}}, 1},
    {{{511, 20157, 2}, {520, 20155, 2}, {513, 20158, 2}, {515, 20154, 2}, {512, 20156, 2}}, 5},
    {{{511, 20162, 2}, {520, 20160, 2}, {512, 20161, 2}, {513, 20163, 2}, {515, 20159, 2}}, 5},
    {{{511, 20167, 2}, {520, 20165, 2}, {512, 20166, 2}, {513, 20168, 2}, {515, 20164, 2}}, 5},
    {{{537, 20002, 0}, {538, 20002, 0}, {539, 20002, 0}}, 3},
    {{{511, 20167, 0}, {520, 20165, 0}, {512, 20166, 0}, {513, 20168, 0}, {515, 20164, 0}}, 5},
};
// State to text set, states 0 to 6 (-1: none).
constexpr i32 kStateSet[7] = {-1, 0, 1, 2, 3, 4, 0};

// The closing texts and the heard bits they give.
struct Closing {
  i32 npc;
  u16 text;
  i32 bit;
};
// The NPC and text pairs must match those in sets 3 and 5, since A5Q5OnNpcMessage compares both
// before it sets the heard bit. A text changed only in the sets would be offered as new each time.
constexpr Closing kClosing[] = {{511, 20167, 5}, {520, 20165, 6}, {512, 20166, 7}, {513, 20168, 8}, {515, 20164, 9}};

A5Q5Data* DataOf(QuestControl* quest) { return static_cast<A5Q5Data*>(quest->pData); }
BitBuffer* RecordOf(QuestControl* quest, Unit* player) { return QuestScriptRecord(quest->pGame, player); }
bool Has(BitBuffer* r, i32 bit) { return QuestScriptBit(r, kIndex, bit) != 0; }
void Mark(BitBuffer* r, i32 bit) { QuestScriptSetBit(r, kIndex, bit); }
QuestControl* QuestOf(KGAMEDATA* game) { return QuestScriptQuestWithData(game, static_cast<i32>(kQuestId)); }

// Level (difficulty + 1) x 20 at least.
bool Qualifies(KGAMEDATA* game, Unit* player) {
  // Difficulty 0 asks for level 20, 1 for level 40 and 2 for level 60.
  return StatsGetUnitBaseStat(player, STATS_LEVEL, 0) >= (game->bDifficulty + 1) * 20;
}

// Slot, pack and leader follow three different orders. Object class 474 is slot 1 but pack 2, so
// it calls super-unique row 63, and the death of leader class 542 opens slot 1, which is that same
// object. The slot and pack functions must know the same classes, because the caller checks just
// the slot for -1.
i32 SlotOfClass(i32 cls) { return cls == 475 ? 0 : cls == 474 ? 1 : cls == 476 ? 2 : -1; }
i32 PackOfClass(i32 cls) { return cls == 475 ? 0 : cls == 476 ? 1 : cls == 474 ? 2 : -1; }
i32 SlotOfLeader(i32 cls) { return cls == 541 ? 0 : cls == 542 ? 1 : cls == 540 ? 2 : -1; }

// Copies the shared quest state into the players' records so that a later game can resume from it.
// It has to run after the state changes; completed and too low players are left as they are.
void Sync(QuestControl* quest) {
  A3ForEveryPlayer(
      quest,
      [](QuestControl* q, Unit* player, void*) {
        BitBuffer* r = RecordOf(q, player);
        if (!r || Has(r, QUEST_FLAG_COMPLETED) || !Qualifies(q->pGame, player)) return;
        if (q->nState == 2) Mark(r, kBitGiven);
        if (q->nState == 3) Mark(r, kBitAway);
      },
      nullptr);
}

// Can return null, for an id not stored yet or an object that no longer exists, so callers test
// the result.
Unit* Guardian(QuestControl* quest, i32 slot) {
  return SUnitFindUnit(quest->pGame, UNIT_OBJECT, DataOf(quest)->adwGuardians[slot]);
}

void ClosePlayerPortal(KGAMEDATA* game, Unit* player) {
  Unit* portal = SUnitFindUnit(game, UNIT_OBJECT, PlayerGetPortalId(player));
  if (!portal || QuestScriptLevelOf(portal) != kTrialLevel) return;
  // The count is lowered while the portal still exists, because A5Q5OnPortalRemoved reads the
  // portal's level before it counts it off.
  A5Q5OnPortalRemoved(game, portal);
  PlayerClosePortal(game, player);
}

void CloseAllPortals(QuestControl* quest) {
  if (DataOf(quest)->nPortalCount <= 0) return;
  GameForEachPlayer(
      quest->pGame,
      [](KGAMEDATA* game, Unit* player, void*) -> i32 {
        ClosePlayerPortal(game, player);
        return 0;
      },
      nullptr);
}

// Takes the unit id of a pack leader, a monster, not of a guardian object. False means that no
// such monster was found; a leader found without a room gives true although its mode is not
// changed.
bool RemoveGuardian(KGAMEDATA* game, u32 id) {
  Unit* monster = SUnitFindUnit(game, UNIT_MONSTER, id);
  if (!monster) return false;
  // The held state is taken off before the leader is put in its dead mode.
  if (UnitHasState(monster, kStateHeld)) SUnitClearStateAndMaybeKill(monster, 0);
  if (GameRoom* room = UnitGetRoom(monster)) {
    MonsterModeRequest request{};
    MonsterModeFillRequest(&request, kDeadMode, monster, nullptr, UnitGetX(monster), UnitGetY(monster));
    MonsterModeSet(game, &request);
    DungeonAddRoomPendingEntry(room, UNIT_MONSTER, monster->dwUnitId);
    UnitClearFootprint(monster);
  }
  return true;
}

// Takes back the called packs and returns the objects to mode 0, which is what lets the trial be
// started again. It leaves bStarted and bArmed alone: a portal opening or the last death clears
// them before calling this.
void Reset(QuestControl* quest) {
  KGAMEDATA* game = quest->pGame;
  A5Q5Data* d = DataOf(quest);
  for (i32 n = 0; n < kSlots; ++n) {
    if (!d->abLeaderSpawned[n]) continue;
    if (RemoveGuardian(game, d->adwLeaders[n])) {
      // The tests keep both counters from going below zero, since leaders killed earlier in the
      // fight have already been taken off nLeadersAlive.
      if (d->nPacksSpawned > 0) --d->nPacksSpawned;
      if (d->nLeadersAlive > 0) --d->nLeadersAlive;
    } else {
      // A leader not found as a live unit may be stored as inactive, so its inactive record is
      // removed as well. The counters stay here and are zeroed by the next StartTrial.
      SUnitInactiveRemoveRecord(game, UNIT_MONSTER, kFirstLeader + n, kActIndex);
    }
    d->abLeaderSpawned[n] = 0;
  }
  d->bPackSpawned = 0;
  for (i32 s = 0; s < kSlots; ++s) {
    d->abOpeningDue[s] = 0;
    if (Unit* object = Guardian(quest, s)) QuestScriptSetObjectMode(object, 0);
    d->adwGuardianModes[s] = 0;
  }
  d->dwRow72Mode = 0;
  if (Unit* object = SUnitFindUnit(game, UNIT_OBJECT, d->dwRow72Id)) QuestScriptSetObjectMode(object, 0);
}

void StartTrial(QuestControl* quest) {
  KGAMEDATA* game = quest->pGame;
  A5Q5Data* d = DataOf(quest);
  Unit* objects[kSlots];
  // All three objects are looked up before one is changed. If one is missing, the trial stays
  // wholly unstarted instead of running with two.
  for (i32 s = 0; s < kSlots; ++s) {
    objects[s] = Guardian(quest, s);
    if (!objects[s]) {
      LogPrintf("[quests] guardian object of slot %d is gone: the trial does not start", s);
      return;
    }
  }
  for (i32 s = 0; s < kSlots; ++s) {
    if (GameRoom* room = UnitGetRoom(objects[s])) DungeonSetRoomUnTileAllowed(room, 0);
    QuestScriptSetObjectMode(objects[s], 3);
    UnitClearFootprint(objects[s]);
    // Event 7 is the one A5Q5OnGuardianObjectEvent schedules again when its pack finds no place;
    // here it gets the first delay of 20.
    ObjectsScheduleEvent(game, objects[s], 7, kStartDelay);
    d->adwGuardianModes[s] = 3;
  }
  d->nPacksSpawned = 0;
  d->nLeadersAlive = 0;
  d->bStarted = 1;
  d->bArmed = 1;
}

void GiveExperience(KGAMEDATA* game, Unit* player) {
  // Sent before the level test, so a player already at the highest level still gets the quest
  // information.
  QuestsSendQuestInfo(game, player);
  const i32 cls = static_cast<i32>(player->dwClassId);
  const i32 maxLevel = static_cast<i32>(DataTablesGetMaxLevel(cls));
  i32 level = StatsGetUnitBaseStat(player, STATS_LEVEL, 0);
  if (level >= maxLevel) return;
  i64 amount = kExperience[game->bDifficulty % 3];
  // The span of the present level caps the gift at one level's worth. If a level spans 500000, the
  // 1400000 of difficulty 0 becomes 500000. The 64-bit type keeps the differences and sums below
  // from overflowing.
  const i64 step = i64{DataTablesGetExperienceForLevel(cls, level)} - DataTablesGetExperienceForLevel(cls, level - 1);
  if (step > 0 && amount > step) amount = step;
  while (amount > 0 && level < maxLevel) {
    // Stat 30 is read as the experience at which the next level begins. With next 1000, have 400
    // and amount 900, d is 600: experience goes to 1000, the level is applied and 300 is left for
    // the next round. With amount 500 the player just ends at 900.
    const i64 next = StatsGetUnitBaseStat(player, 30, 0), have = StatsGetUnitBaseStat(player, STATS_EXPERIENCE, 0);
    const i64 d = next - have;
    if (amount < d) {
      StatsSetUnitStat(player, STATS_EXPERIENCE, static_cast<i32>(have + amount), 0);
      break;
    }
    // A level whose threshold was already passed still moves on.
    if (d <= 0 && next <= 0) break;
    StatsSetUnitStat(player, STATS_EXPERIENCE, static_cast<i32>(next), 0);
    StatsSetUnitStat(player, STATS_EXPERIENCE_GAINED, static_cast<i32>(d), 0);
    PlrApplyExperienceLevel(game, player);
    // A threshold already passed gives a negative d, which must not add to the amount left.
    amount -= d > 0 ? d : 0;
    const i32 now = StatsGetUnitBaseStat(player, STATS_LEVEL, 0);
    // Without this the loop could spin forever: with d at or below zero the amount does not
    // shrink, so the level has to rise for another round to make sense.
    if (now == level && d <= 0) break;
    level = now;
  }
}

// The player goes through the first warp tile of the object's room.
void WarpThroughRoomTiles(KGAMEDATA* game, Unit* player, Unit* object) {
  GameRoom* room = UnitGetRoom(object);
  if (!room) return;
  for (Unit* u = *DungeonGetRoomUnitList(room); u; u = u->ptRoomNext)
    if (u->eType == UNIT_ROOMTILE) {
      // The walk ends with the warp, so the room's list is not followed after the player has been
      // moved.
      SUnitWarpPlayer(game, player, u);
      return;
    }
  LogPrintf("[quests] object %u: its room has no warp tile, the player stays", object->dwUnitId);
}

// The caller must have checked that the quest is not completed and that the player qualifies. The
// completed bit is set first and is what stops Finish from paying a player twice when they are
// killer, present in the level and member of a party.
void Reward(QuestControl* quest, Unit* player, BitBuffer* r) {
  Mark(r, QUEST_FLAG_COMPLETED);
  Mark(r, QUEST_FLAG_CHANGED);
  GiveExperience(quest->pGame, player);
}

// Opens the objects whose leaders died. If a portal is open or the trial is not armed, nothing
// opens and the pending flag is cleared, so a later kill can add a new timer. When an object is
// missing it returns 0 with the flag and that slot still set.
i32 OpeningTimer(KGAMEDATA* game, QuestControl* quest) {
  A5Q5Data* d = DataOf(quest);
  if (d->nPortalCount == 0 && d->bArmed) {
    for (i32 s = 0; s < kSlots; ++s) {
      if (!d->abOpeningDue[s]) continue;
      Unit* object = Guardian(quest, s);
      if (!object) return 0;
      QuestScriptSetObjectMode(object, 1);
      const ObjectsRecord* row = ObjectGetTxt(object);
      // The frame count of mode 1 is divided by 256 to get the delay, so 3840 gives 15. Without a
      // table row the event is due at once.
      ObjectsScheduleEvent(game, object, 1, row ? row->nFrameCnt[1] / 256 : 0);
      d->abOpeningDue[s] = 0;
      // The object itself is now in mode 1, the opening; 2 is stored so that a later
      // initialisation shows it already open.
      d->adwGuardianModes[s] = 2;
    }
  }
  d->bOpenTimerPending = 0;
  return 1;
}

// The order of the passes matters. The killer is paid first, wherever they stand, then the players
// in the level with their parties, and what is left without the completed bit is marked as missed.
// Marking missed players earlier would shut out those still to be paid.
void Finish(QuestControl* quest, Unit* dead, Unit* killer) {
  KGAMEDATA* game = quest->pGame;
  BitBuffer* kr = QuestScriptRecord(game, killer);
  if (kr && !Has(kr, QUEST_FLAG_COMPLETED) && Qualifies(game, killer)) Reward(quest, killer, kr);
  A3ForEveryPlayer(
      quest,
      [](QuestControl* q, Unit* player, void*) {
        BitBuffer* r = RecordOf(q, player);
        if (!r || !UnitGetRoom(player) || !Qualifies(q->pGame, player) || QuestScriptLevelOf(player) != kTrialLevel ||
            Has(r, QUEST_FLAG_COMPLETED))
          return;
        Reward(q, player, r);
        const u16 party = PartyGetIdOfUnit(q->pGame, player);
        if (party == PARTY_NONE) return;
        PartyForEachMember(
            q->pGame, party,
            [](KGAMEDATA* g, Unit* member, void* c) -> i32 {
              BitBuffer* mr = QuestScriptRecord(g, member);
              // A party member needs to be in the act, not in level 120, but must meet the level
              // requirement as well.
              if (!mr || Has(mr, QUEST_FLAG_COMPLETED) || !Qualifies(g, member) || QuestScriptActOf(member) != kActIndex)
                return 0;
              Reward(static_cast<QuestControl*>(c), member, mr);
              return 0;
            },
            q);
      },
      nullptr);
  GameForEachPlayer(
      game,
      [](KGAMEDATA* g, Unit* player, void*) -> i32 {
        BitBuffer* r = QuestScriptRecord(g, player);
        if (!r || Has(r, QUEST_FLAG_COMPLETED) || Has(r, QUEST_FLAG_CHANGED)) return 0;
        Mark(r, QUEST_FLAG_MISSED);
        QuestsSendClosed(player, static_cast<i32>(kQuestId), 0);
        return 0;
      },
      nullptr);
  // State 5 makes A5Q5Open pass straight on to the next quest from now on.
  QuestsChangeState(quest, 5);
  GameRoom* room = UnitGetRoom(dead);
  // A failure here is logged and no more: the rewards are already given and the state is already
  // changed.
  if (!room || !SUnitCreate(game, UNIT_OBJECT, kRewardObject, UnitGetX(dead), UnitGetY(dead), room, SUNIT_CREATE_PLACE, 0, 0))
    LogPrintf("[quests] the trial's reward object could not be placed");
  // For quest 36 this leads to A5Q6Open, which acts only if that quest is available and still in
  // state 0.
  if (QuestControl* next = QuestsGetQuest(game, static_cast<i32>(quest->dwNextQuestId)); next && next->pfnOpen)
    next->pfnOpen(next);
  if (quest->nShownState != 13) A3Show(quest, 13, 1);
}

BOOL A5Q5NpcHasNews(QuestControl* quest, i32 npcClass, Unit*, BitBuffer* r, Unit*) {
  return npcClass == kGiver && quest->nState == 1 && !Has(r, QUEST_FLAG_COMPLETED) ? 1 : 0;
}

// A quest still to be done is raised from state 0 to 1 and holds the chain here. An unavailable or
// finished one hands over to the next quest.
BOOL A5Q5Open(QuestControl* quest) {
  if (quest->bAvailable && quest->nState != 5) {
    if (quest->nState == 0) QuestsChangeState(quest, 1);
    return 1;
  }
  return QuestScriptOpenNext(quest);
}

void A5Q5OnNpcActivate(QuestControl* quest, QuestEvent* event) {
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (!r || !quest->bAvailable) return;
  const i32 npc = QuestScriptNpcClass(event->pUnit);
  auto* list = static_cast<TextList*>(event->pTextList);
  // A completed player gets nothing but closing texts: set 5 until the heard bit is set, then set
  // 3 as long as the changed flag stands.
  if (Has(r, QUEST_FLAG_COMPLETED)) {
    for (const Closing& c : kClosing) {
      if (c.npc != npc) continue;
      if (!Has(r, c.bit)) QuestsAddNpcTexts(quest, list, npc, 5);
      else if (Has(r, QUEST_FLAG_CHANGED)) QuestsAddNpcTexts(quest, list, npc, 3);
    }
    return;
  }
  if ((npc == 537 || npc == 538 || npc == 539) && !DataOf(quest)->bStarted) QuestsAddNpcTexts(quest, list, npc, 4);
  // The bound protects kStateSet, which has seven entries. State 2, for example, gives text set 1,
  // and state 0 gives none.
  if (quest->nState < 7 && kStateSet[quest->nState] >= 0) QuestsAddNpcTexts(quest, list, npc, kStateSet[quest->nState]);
}

void A5Q5OnNpcDeactivate(QuestControl* quest, QuestEvent* event) {
  A5Q5Data* d = DataOf(quest);
  if (QuestScriptNpcClass(event->pUnit) != kGiver || !d->bSpeechPending) return;
  A3Show(quest, 1, 1);
  d->bSpeechPending = 0;
}

void A5Q5OnNpcMessage(QuestControl* quest, QuestEvent* event) {
  A5Q5Data* d = DataOf(quest);
  const i32 npc = event->nExtra1;
  const u16 text = static_cast<u16>(event->nExtra2);
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (text == kTaskText && npc == kGiver) {
    if (!quest->bAvailable || quest->nState != 1) return;
    QuestsChangeState(quest, 2);
    if (quest->nShownState != 1) A3Show(quest, 1, 1);
    Sync(quest);
    d->bSpeechPending = 1;
  } else if (text == kTrialText) {
    // Only the shown state depends on the quest being available. The trial itself can start
    // without it, and A5Q5OnMonsterKilled then ends it without rewards.
    if (quest->bAvailable && quest->nState < 4 && quest->nShownState != 3) A3Show(quest, 3, 1);
    if (d->nPortalCount > 0) return;
    // One object not in mode 0 means that a trial is running or was won, so hearing the text again
    // does not start a second one.
    for (u32 mode : d->adwGuardianModes)
      if (mode != 0) return;
    StartTrial(quest);
  } else if (text == kMarkerText) {
    Mark(r, kBitMarker);
  } else {
    for (const Closing& c : kClosing)
      if (c.npc == npc && c.text == text) Mark(r, c.bit);
  }
}

void A5Q5OnChangeLevel(QuestControl* quest, QuestEvent* event) {
  A5Q5Data* d = DataOf(quest);
  if (event->nExtra1 == kTown) {
    QuestsRemoveEventPlayer(quest, event);
    if (!quest->bAvailable) return;
    BitBuffer* r = RecordOf(quest, event->pPlayer);
    // Leaving town with the task given moves the quest to state 3, and Sync saves that as the away
    // bit.
    if (quest->nState == 2 && r && !Has(r, QUEST_FLAG_COMPLETED)) {
      QuestsChangeState(quest, 3);
      if (quest->nShownState != 1) A3Show(quest, 1, 1);
      Sync(quest);
    }
  }
  if (event->nExtra2 != kTrialLevel) return;
  bool changed = false;
  if (quest->nShownState < 2 && quest->nState >= 3) {
    A3Show(quest, 2, 1);
    changed = true;
  }
  if (quest->nState < 3) {
    QuestsChangeState(quest, 3);
    changed = true;
  }
  if (changed) Sync(quest);
  // Entering the level opens the gate object once: mode 1 plays on the object while 2 is stored,
  // and the stored 2 keeps later arrivals from doing it again.
  if (d->bDone || !d->bRow76Known || d->dwRow76Mode != 0) return;
  if (Unit* object = SUnitFindUnit(quest->pGame, UNIT_OBJECT, d->dwRow76Id)) {
    d->dwRow76Mode = 2;
    QuestScriptSetObjectMode(object, 1);
  }
}

void A5Q5OnMonsterKilled(QuestControl* quest, QuestEvent* event) {
  A5Q5Data* d = DataOf(quest);
  Unit* dead = event->pUnit;
  if (!dead || !d->bArmed || !d->bStarted || d->nPortalCount != 0) return;
  KGAMEDATA* game = quest->pGame;
  // Several deaths close together share one timer. OpeningTimer clears the flag when it is done,
  // and the next death may then add another.
  if (!d->bOpenTimerPending) {
    d->bOpenTimerPending = 1;
    QuestsAddTimer(quest, OpeningTimer, 2);
  }
  const i32 slot = SlotOfLeader(static_cast<i32>(dead->dwClassId));
  if (slot < 0) return;
  // The slot is only noted here; the object changes mode later, in OpeningTimer. The missile below
  // flies from the dead leader to that object.
  d->abOpeningDue[slot] = 1;
  if (Unit* object = Guardian(quest, slot)) {
    MissileCreateParams p{};
    p.dwFlags = MISSILE_CREATE_TIME_TO_TARGET | MISSILE_CREATE_TARGET_POINT;
    p.hOwner = dead;
    p.hOrigin = dead;
    p.nMissile = kLeaderMissile;
    p.nX = UnitGetX(dead);
    p.nY = UnitGetY(dead);
    p.nTargetX = UnitGetX(object);
    p.nTargetY = UnitGetY(object);
    p.nSkillLevel = 1;
    if (Unit* missile = MissilesCreateMissile(game, &p)) MissileSetUserValue1(missile, 0);
  }
  QuestsSetClientEvent(game, kClientLeaderDead);
  // A leader's death with none counted alive (its pack came from elsewhere) ends nothing.
  if (d->nLeadersAlive <= 0 || --d->nLeadersAlive != 0) return;
  // Reached when the count falls to zero: with three leaders alive, the first two deaths leave 2
  // and 1 and return. The trial counts as done even if the quest is unavailable, but then nobody
  // is rewarded.
  d->bDone = 1;
  if (quest->bAvailable) Finish(quest, dead, event->pPlayer);
}

void A5Q5OnPlayerLeave(QuestControl* quest, QuestEvent* event) { QuestsRemoveEventPlayer(quest, event); }

void A5Q5OnFirstPlayerLoaded(QuestControl* quest, QuestEvent* event) {
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (!r) return;
  if (Has(r, QUEST_FLAG_COMPLETED) || Has(r, QUEST_FLAG_CLOSED)) {
    DataOf(quest)->bDoneBefore = 1;
    return;
  }
  // The away bit is tested first because a player who got that far usually has the given bit too,
  // and the later state must win.
  if (Has(r, kBitAway)) {
    quest->nShownState = 1;
    quest->nState = 3;
  } else if (Has(r, kBitGiven)) {
    quest->nShownState = 1;
    quest->nState = 2;
  }
}

// The id is stored under the slot passed in, but the mode is read under the slot of the object's
// class. The two must agree, or the object would take on another one's mode.
void InitGuardian(ObjInitParams* params, i32 slot) {
  QuestControl* quest = QuestOf(params->pGame);
  if (!quest) {
    LogPrintf("[quests] guardian object without the trial's record: nothing stored");
    return;
  }
  A5Q5Data* d = DataOf(quest);
  d->adwGuardians[slot] = params->pUnit->dwUnitId;
  const i32 own = SlotOfClass(static_cast<i32>(params->pUnit->dwClassId));
  if (own >= 0) QuestScriptSetObjectMode(params->pUnit, d->adwGuardianModes[own]);
}

}  // namespace

void A5Q5Init(KGAMEDATA* game, QuestControl* quest) {
  for (QuestEventCallback& fn : quest->apfnEvents) fn = nullptr;
  quest->apfnEvents[QUEST_EVENT_NPC_ACTIVATE] = A5Q5OnNpcActivate;
  quest->apfnEvents[QUEST_EVENT_NPC_DEACTIVATE] = A5Q5OnNpcDeactivate;
  quest->apfnEvents[QUEST_EVENT_CHANGE_LEVEL] = A5Q5OnChangeLevel;
  quest->apfnEvents[QUEST_EVENT_MONSTER_KILLED] = A5Q5OnMonsterKilled;
  quest->apfnEvents[QUEST_EVENT_PLAYER_LEAVE] = A5Q5OnPlayerLeave;
  quest->apfnEvents[QUEST_EVENT_NPC_MESSAGE] = A5Q5OnNpcMessage;
  quest->apfnEvents[QUEST_EVENT_FIRST_PLAYER_LOADED] = A5Q5OnFirstPlayerLoaded;
  quest->pNpcTexts = A5Q5NpcTexts;
  quest->bActive = 1;
  quest->nState = 0;
  quest->nFlagIndex = kIndex;
  quest->pfnStatus = nullptr;
  quest->nCompletionState = 4;
  quest->pfnNpcNews = A5Q5NpcHasNews;
  quest->pfnOpen = A5Q5Open;
  quest->dwNextQuestId = kNextQuest;
  // The zero fill is relied on: no other code sets the starting modes, counters and flags.
  quest->pData = MEM_POOL_ALLOC_ZERO(game->pMemPool, sizeof(A5Q5Data));
}

// Calls one object's pack. Mode 4 marks an object that has already called its pack, so a repeated
// event does nothing. With a portal open the whole trial is reset instead.
void A5Q5OnGuardianObjectEvent(QuestControl* quest, Unit* object) {
  if (!quest || !quest->pData || !object) return;
  A5Q5Data* d = DataOf(quest);
  if (object->dwMode == 4 || d->nPacksSpawned >= kSlots) return;
  const i32 cls = static_cast<i32>(object->dwClassId);
  const i32 slot = SlotOfClass(cls), pack = PackOfClass(cls);
  if (slot < 0) return;
  if (d->nPortalCount > 0) {
    Reset(quest);
    return;
  }
  Unit* leader = QuestsSpawnPackAt(quest->pGame, object, UnitGetX(object), UnitGetY(object), 2, kTrialPacks[pack]);
  if (!leader) {
    ObjectsScheduleEvent(quest->pGame, object, 7, kRetryDelay);
    return;
  }
  if (object->dwMode != 4) QuestScriptSetObjectMode(object, 4);
  d->adwGuardianModes[slot] = 4;
  // The next free entry is taken in order of spawning, not by the object's slot, so Reset can walk
  // the entries by their spawned flags.
  d->adwLeaders[d->nPacksSpawned] = leader->dwUnitId;
  d->abLeaderSpawned[d->nPacksSpawned] = 1;
  ++d->nPacksSpawned;
  if (d->nLeadersAlive < kSlots) ++d->nLeadersAlive;
  d->bPackSpawned = 1;
}

void A5Q5OnPortalOpened(KGAMEDATA* game, Unit* portal) {
  QuestControl* quest = QuestOf(game);
  if (!quest || !portal || QuestScriptLevelOf(portal) != kTrialLevel || DataOf(quest)->bDone) return;
  A5Q5Data* d = DataOf(quest);
  ++d->nPortalCount;
  // Both flags are cleared before Reset, so the trial is off by the time its packs are removed.
  // After the trial is done a portal no longer gets this far.
  d->bStarted = 0;
  d->bArmed = 0;
  Reset(quest);
}

void A5Q5OnPortalRemoved(KGAMEDATA* game, Unit* portal) {
  QuestControl* quest = QuestOf(game);
  if (!quest || !portal || QuestScriptLevelOf(portal) != kTrialLevel) return;
  A5Q5Data* d = DataOf(quest);
  if (d->nPortalCount > 0) --d->nPortalCount;
  // A portal opened during the fight has cleared bStarted, so its closing alone does not bring the
  // fight back; the trial has to be started anew.
  if (d->nPortalCount == 0 && d->bStarted) d->bArmed = 1;
}

void A5Q5OnPlayerDeath(KGAMEDATA* game, Unit* player) {
  QuestControl* quest = QuestOf(game);
  if (!quest || !player || QuestScriptLevelOf(player) != kTrialLevel || !quest->bAvailable) return;
  A5Q5Data* d = DataOf(quest);
  if (d->bDone || d->nPortalCount != 0 || !d->bArmed) return;
  d->nLivingPlayers = 0;
  GameForEachPlayer(
      game,
      [](KGAMEDATA*, Unit* p, void* c) -> i32 {
        // Players in mode 0 or 17 are not counted as living. The dying player must already be in
        // one of them, or the count stays above zero and no reset follows.
        if (QuestScriptLevelOf(p) == kTrialLevel && p->dwMode != 0 && p->dwMode != 17) ++*static_cast<i32*>(c);
        return 0;
      },
      &d->nLivingPlayers);
  if (d->nLivingPlayers != 0) return;
  d->bArmed = 0;
  d->bStarted = 0;
  Reset(quest);
}

// Without the trial's record the trio fights as any monster does.
BOOL A5Q5GuardiansIdle(KGAMEDATA* game) {
  QuestControl* quest = QuestOf(game);
  return quest && !DataOf(quest)->bArmed ? 1 : 0;
}

i32 A5Q5GetPortalCount(KGAMEDATA* game) {
  QuestControl* quest = QuestOf(game);
  return quest ? DataOf(quest)->nPortalCount : 0;
}

BOOL A5Q5IsArmed(KGAMEDATA* game) {
  QuestControl* quest = QuestOf(game);
  return quest && DataOf(quest)->bArmed ? 1 : 0;
}

i32 A5Q5RefusesWarp(KGAMEDATA* game, Unit*, i32, i32) {
  QuestControl* quest = QuestOf(game);
  // Warps are refused while the quest is available and the trial not yet done; without a quest
  // record they are let through.
  return quest && quest->bAvailable && !DataOf(quest)->bDone ? 1 : 0;
}

void ObjInitA5Q5A(ObjInitParams* params) { InitGuardian(params, 1); }
void ObjInitA5Q5B(ObjInitParams* params) { InitGuardian(params, 2); }
void ObjInitA5Q5C(ObjInitParams* params) { InitGuardian(params, 0); }

void ObjInitA5Q5D(ObjInitParams* params) {
  QuestControl* quest = QuestOf(params->pGame);
  if (!quest) return;
  // The id is kept so that Reset can put this object back in mode 0.
  DataOf(quest)->dwRow72Id = params->pUnit->dwUnitId;
  QuestScriptSetObjectMode(params->pUnit, DataOf(quest)->dwRow72Mode);
}

void ObjInitA5Q5E(ObjInitParams* params) {
  QuestControl* quest = QuestOf(params->pGame);
  if (!quest) return;
  QuestScriptSetObjectMode(params->pUnit, DataOf(quest)->bDoneBefore ? 2 : 0);
}

void ObjInitA5Q5F(ObjInitParams* params) {
  QuestControl* quest = QuestOf(params->pGame);
  if (!quest) {
    LogPrintf("[quests] the trial's gate without the trial's record: nothing stored");
    return;
  }
  A5Q5Data* d = DataOf(quest);
  d->bRow76Known = 1;
  d->dwRow76Id = params->pUnit->dwUnitId;
  QuestScriptSetObjectMode(params->pUnit, d->dwRow76Mode);
  // On its first initialisation before the trial is done, the gate starts opening at once and
  // stores 2. Later ones find the 2 and go straight to that mode.
  if (!d->bDone && d->dwRow76Mode != 2) {
    d->dwRow76Mode = 2;
    QuestScriptSetObjectMode(params->pUnit, 1);
  }
}

i32 ObjOperateA5Q5Marker(ObjOperateParams* params) {
  if (params->pPlayer) SUnitSetEventId(params->pPlayer, kUnitEventRefused, 0);
  return 0;
}

i32 ObjOperateA5Q5Object1(ObjOperateParams* params) {
  KGAMEDATA* game = params->pGame;
  QuestControl* quest = QuestOf(game);
  Unit* object = params->pObject;
  if (!quest || object->dwMode != 0) return 0;
  ClientRecord* client = params->pPlayer ? SUnitGetClient(params->pPlayer) : nullptr;
  if (!quest->bAvailable) {
    // The portals must be closed before the text is heard, since A5Q5OnNpcMessage does not start
    // the trial while one is counted.
    CloseAllPortals(quest);
    QuestsSendObjectText(client, object, kTrialText);
  } else if (quest->nState < 4) {
    CloseAllPortals(quest);
    QuestsSendObjectText(client, object, kTrialText);
    if (quest->nState < 2) QuestsChangeState(quest, 2);
    if (quest->nShownState != 3) A3Show(quest, 3, 1);
  }
  QuestScriptSetObjectMode(object, 1);
  DataOf(quest)->dwRow72Mode = 2;
  return 0;
}

i32 ObjOperateA5Q5Object2(ObjOperateParams* params) {
  KGAMEDATA* game = params->pGame;
  QuestControl* quest = QuestOf(game);
  Unit* player = params->pPlayer;
  Unit* object = params->pObject;
  if (!quest || !player) return 0;
  BitBuffer* r = QuestScriptRecord(game, player);
  A5Q5Data* d = DataOf(quest);
  // The player must have completed the quest or have a reward pending. In addition the trial must
  // be done in this game, or the quest must be unavailable with no pack called.
  const bool may = (Has(r, QUEST_FLAG_COMPLETED) || Has(r, QUEST_FLAG_REWARD_PENDING)) &&
                   (d->bDone || (!quest->bAvailable && !d->bPackSpawned));
  if (!may) {
    SUnitSetEventId(player, kUnitEventRefused, 0);
    return 0;
  }
  GameRoom* room = UnitGetRoom(object);
  // The first use opens the object and a use in mode 2 warps the player. In mode 1 the opening is
  // still running and nothing happens.
  if (object->dwMode == 0) {
    QuestScriptSetObjectMode(object, 1);
    if (room) DungeonSetRoomUnTileAllowed(room, 0);
    const ObjectsRecord* row = ObjectGetTxt(object);
    ObjectsScheduleEvent(game, object, 1, row ? row->nFrameCnt[1] / 256 : 0);
  } else if (object->dwMode == 2) {
    WarpThroughRoomTiles(game, player, object);
    if (room) DungeonSetRoomUnTileAllowed(room, 1);
  }
  return 0;
}

i32 ObjOperateA5Q5Object3(ObjOperateParams* params) {
  BitBuffer* r = QuestScriptRecord(params->pGame, params->pPlayer);
  if (Has(r, QUEST_FLAG_COMPLETED) && !Has(r, kBitMarker))
    QuestsSendObjectText(SUnitGetClient(params->pPlayer), params->pObject, kMarkerText);
  return 0;
}

i32 ObjOperateA5Q5Object4(ObjOperateParams* params) {
  KGAMEDATA* game = params->pGame;
  QuestControl* quest = QuestOf(game);
  Unit* object = params->pObject;
  if (!quest) return 0;
  A5Q5Data* d = DataOf(quest);
  if (object->dwMode == 0) {
    // Once the trial is done the gate works in two steps: a use in mode 1 or 2 puts it back to 0,
    // and the next use warps the player.
    if (d->bDone) {
      if (params->pPlayer) WarpThroughRoomTiles(game, params->pPlayer, object);
    } else {
      QuestScriptSetObjectMode(object, 1);
      d->dwRow76Mode = 2;
    }
  } else if (object->dwMode == 1 || object->dwMode == 2) {
    if (d->bDone) {
      d->dwRow76Mode = 0;
      QuestScriptSetObjectMode(object, 0);
    } else {
      if (params->pPlayer) SUnitSetEventId(params->pPlayer, kUnitEventRefused, 0);
      if (object->dwMode != 2) QuestScriptSetObjectMode(object, 2);
    }
  }
  return 0;
}

// The room caster's think (AI 132) and the guard trio's (AI 133) ask these.
BOOL QuestsQuest35TestFlag17(KGAMEDATA* game) { return A5Q5IsArmed(game); }
i32 QuestsQuest35TestWord3(KGAMEDATA* game) { return A5Q5GetPortalCount(game); }
// The answer is turned round, so without a quest record the fight counts as begun.
BOOL QuestsGuardTrioFightBegun(KGAMEDATA* game, Unit*) { return A5Q5GuardiansIdle(game) ? 0 : 1; }
