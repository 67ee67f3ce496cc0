// Act 5, quest 3: NPC 513 hands out a thawing item; used on the quest object
// it frees NPC 527, after which NPCs 512 and 514 come out and walk off. NPC
// 513 then gives a scroll whose use raises four resistances at every entry,
// NPC 512 an item of the player's class.
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/Ai/AiNpc.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/ITEMS/Items.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/MONSTER/MonsterSpawn.h"
#include "VqGame/OBJECTS/ObjMode.h"
#include "VqGame/OBJECTS/Objects.h"
#include "VqGame/PLAYER/PlrMsg.h"
#include "VqGame/QUESTS/A2Patterns.h"
#include "VqGame/QUESTS/A5Scripts.h"
#include "VqGame/QUESTS/QuestScripts.h"
#include "VqGame/QUESTS/QuestServices.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/QUESTS/ScriptCommon.h"
#include "VqGame/UNIT/Party.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitInactive.h"
#include "VqGame/UNIT/SUnitMode.h"

namespace {

constexpr i32 kIndex = 37;
constexpr u32 kQuestId = 33, kNextQuest = 34;
constexpr i32 kGiver = 513, kSecond = 512, kThird = 514, kFrozen = 527;
constexpr i32 kTown = 109, kOpenField = 112, kIceField = 113, kIceFieldLast = 114, kFarFirst = 121, kFarLast = 124;
constexpr i32 kMadeClass = 558, kDoorClass = 189;
constexpr u16 kTaskText = 20116, kIceText = 20127, kScrollText = 20132, kClassText = 20136, kObjectText = 20131;
// Bits of this quest's slot in a player's record. Scroll and class item are separate rewards with
// a bit each, and the quest is completed when both are set. Bit 13 marks those credited with the
// thawing, bit 14 those told that it happened without them.
constexpr i32 kBitGiven = 2, kBitAway = 3, kBitUsed = 7, kBitScroll = 8, kBitClassItem = 9, kBitClassOnce = 10,
              kBitPresent = 13, kBitTold = 14;
constexpr i32 kActIndex = 4, kDeadMode = 12, kEventDelay = 25;
constexpr u32 kMarkFlags = 0x01000000u | 0x02000000u;
constexpr i32 kPackHcIdx = 60, kBonus = 10;
constexpr i32 kResists[4] = {39, 41, 43, 45};

constexpr u32 Code(const char (&c)[5]) { return QuestScriptCode(c); }
constexpr u32 kIce = Code("ice "), kScroll = Code("tr2 ");

// State of one game's quest, zeroed by A5Q3Init. Units are kept as ids and looked up when needed,
// since a unit may be gone by then.
struct A5Q3Data {
  // 0 before the thawing, 1 once the object was used, 2 when NPC 527 is free or the rescue no
  // longer matters. It gates the exit door, the walk target and the sending off.
  i32 nRescueStage;
  // At 0 the spot for NPC 514 may spawn it; at 1 the spot for the monster pack may spawn that
  // instead. It only moves from 0 to 1, so the two spawns exclude each other from then on.
  i32 nSpawnStage;
  i32 nDoorStage;
  u8 bNpc512Spawned;
  u8 bNpc514Spawned;
  u8 bPackSpawned;
  u8 bObjectsMade;
  u32 dwNpc512;
  u32 dwNpc514;
  u32 dwPackLeader;
  u32 dwObject558;
  u32 dwObject189;
  u32 dwDoorObject;
  u32 dwObject67;
  u32 dwObject68;
  u32 dwObject74;
  i32 anThawedPos[2];
  i32 anDoorPoint[2];
  i32 anWalkTarget[2];
  // Thawing items known to be held by players. It rises when one is handed out or a carrier loads
  // in and falls when one is used or its carrier leaves. The giver hands out a new one only at 0.
  i32 nIceCount;
  u8 bSpeechPending;
  u8 bScrollRewardPending;
  // Allows one replacement scroll for the whole game, not one per player.
  u8 bScrollRegiven;
  u8 bNpc527Found;
  u8 bFreed;
  u8 bClosed;
  u8 bDoorMade;
  u8 bDoorPointSet;
  u8 bPartyCarriesIce;
  i32 nDoorTicks;
  // Values delivered by the two preset list functions, slot 0 for NPC 512 and slot 1 for NPC 514.
  // A 0 means nothing has arrived yet.
  i32 anPresetLists[2];
  u8 abListTaken[2];
  QuestPlayerList tPlayers;
  u8 bTimerPending;
  u8 bNpc512SpotKnown;
  u32 dwNpc512Spot;
  i32 anNpc512Spot[2];
};

// The first five sets belong to states 1 to 5 and are chosen as nState - 1. Set 3 also serves the
// giver's offer of the thawing item, set 5 the pending rewards and the lost scroll, and set 6 a
// player found in the quest's own list.
const NpcTextSet A5Q3NpcTexts[7] = {
    {{{513, 20116, 0}}, 1},
    {{{511, 20119, 2}, {520, 20118, 2}, {513, 20117, 2}, {514, 20120, 2}, {515, 20121, 2}}, 5},
    {{{511, 20124, 2}, {520, 20123, 2}, {513, 20122, 2}, {514, 20125, 2}, {515, 20126, 2}}, 5},
    {{{511, 20129, 2}, {520, 20128, 2}, {527, 20131, 0}, {513, 20127, 0}, {515, 20130, 2}}, 5},
    {{{511, 20129, 2}, {520, 20128, 2}, {515, 20130, 2}}, 3},
    {{{511, 20134, 2}, {520, 20133, 2}, {512, 20136, 0}, {513, 20132, 0}, {515, 20135, 2}}, 5},
    {{{511, 20134, 2}, {520, 20133, 2}, {512, 20136, 2}, {513, 20132, 2}, {515, 20135, 2}}, 5},
};

// Per character class, three lists of reward codes (five or seven each).
struct ClassRewards {
  // The first index is the table chosen by difficulty, the second the random pick. Entries from
  // count onwards are null, so a pick must stay below count.
  const char* codes[3][7];
  i32 count;
};
// Indexed by the player's class id, so the order of the rows matters; GiveClassItem refuses ids
// outside 0 to 6.
const ClassRewards kClassRewards[7] = {
    {{{"am1 ", "am2 ", "am3 ", "am4 ", "am5 "}, {"am6 ", "am7 ", "am8 ", "am9 ", "ama "}, {"amb ", "amc ", "amd ", "ame ", "amf "}}, 5},
    {{{"ob1 ", "ob2 ", "ob3 ", "ob4 ", "ob5 "}, {"ob6 ", "ob7 ", "ob8 ", "ob9 ", "oba "}, {"obb ", "obc ", "obd ", "obe ", "obf "}}, 5},
    {{{"ne1 ", "ne2 ", "ne3 ", "ne4 ", "ne5 "}, {"ne6 ", "ne7 ", "ne8 ", "ne9 ", "nea "}, {"neb ", "nec ", "ned ", "nee ", "nef "}}, 5},
    {{{"pa1 ", "pa2 ", "pa3 ", "pa4 ", "pa5 "}, {"pa6 ", "pa7 ", "pa8 ", "pa9 ", "paa "}, {"pab ", "pac ", "pad ", "pae ", "paf "}}, 5},
    {{{"ba1 ", "ba2 ", "ba3 ", "ba4 ", "ba5 "}, {"ba6 ", "ba7 ", "ba8 ", "ba9 ", "baa "}, {"bab ", "bac ", "bad ", "bae ", "baf "}}, 5},
    {{{"dr1 ", "dr2 ", "dr3 ", "dr4 ", "dr5 "}, {"dr6 ", "dr7 ", "dr8 ", "dr9 ", "dra "}, {"drb ", "drc ", "drd ", "dre ", "drf "}}, 5},
    {{{"ktr ", "wrb ", "axf ", "ces ", "clw ", "btl ", "skr "},
      {"9ar ", "9wb ", "9xf ", "9cs ", "9lw ", "9tw ", "9qr "},
      {"7ar ", "7wb ", "7xf ", "7cs ", "7lw ", "7tw ", "7qr "}},
     7},
};

// Packs four characters with the first in the lowest byte: "am1 " becomes 0x20316D61. The cast to
// u8 keeps a character with its top bit set from filling the higher bytes. The string must have at
// least four characters, which is why short codes end in a space.
u32 CodeOf(const char* c) {
  return static_cast<u32>(static_cast<u8>(c[0])) | static_cast<u32>(static_cast<u8>(c[1])) << 8 |
         static_cast<u32>(static_cast<u8>(c[2])) << 16 | static_cast<u32>(static_cast<u8>(c[3])) << 24;
}

A5Q3Data* DataOf(QuestControl* quest) { return static_cast<A5Q3Data*>(quest->pData); }
BitBuffer* RecordOf(QuestControl* quest, Unit* player) { return QuestScriptRecord(quest->pGame, player); }
bool Has(BitBuffer* r, i32 bit) { return QuestScriptBit(r, kIndex, bit) != 0; }
void Mark(BitBuffer* r, i32 bit) { QuestScriptSetBit(r, kIndex, bit); }
// True once the player has earned or finished the quest; such records are left out of state
// changes, credit and closing messages.
bool Settled(BitBuffer* r) { return Has(r, QUEST_FLAG_COMPLETED) || Has(r, QUEST_FLAG_REWARD_PENDING); }
QuestControl* QuestOf(KGAMEDATA* game) { return QuestScriptQuestWithData(game, static_cast<i32>(kQuestId)); }
bool Carries(KGAMEDATA* game, Unit* player, u32 code) { return A2PatternCarries(game, player, code) != 0; }

i32 A5Q3SendStatus(KGAMEDATA* game, Unit* player, void* context) { return QuestScriptSendStatus(game, player, context); }

void Show(QuestControl* quest, u8 shown) {
  quest->nNoticeKind = 0;
  QuestsSetState(quest, shown, A5Q3SendStatus, quest, 1);
}

// Sends a six-byte notice to one client, and does nothing for a null player or one without a
// client. The extra value is split low byte first, so 300 travels as 0x2C, 0x01.
void Notice(Unit* player, u8 kind, u16 extra = 0) {
  ClientRecord* client = player ? SUnitGetClient(player) : nullptr;
  if (!client) return;
  const u8 m[6] = {0x5D, static_cast<u8>(kQuestId), kind, 0, static_cast<u8>(extra), static_cast<u8>(extra >> 8)};
  SCmdAppendToClient(client, m, sizeof m);
}

// State 2 gives bit 2, state 3 bit 3, to every player still on the quest.
void Sync(QuestControl* quest) {
  // The callback cannot capture, so the quest travels as the context pointer. Callers set nState
  // beforehand, because the bit is chosen from it.
  GameForEachPlayer(
      quest->pGame,
      [](KGAMEDATA* game, Unit* player, void* c) -> i32 {
        auto* q = static_cast<QuestControl*>(c);
        BitBuffer* r = QuestScriptRecord(game, player);
        if (!r || Settled(r)) return 0;
        if (q->nState == 2) Mark(r, kBitGiven);
        if (q->nState == 3) Mark(r, kBitAway);
        return 0;
      },
      quest);
}

// Every player who was neither present nor done hears the quest closed.
void CloseForAbsent(QuestControl* quest) {
  // Present bits must be set before this runs, or the rescuers would hear the closing message as
  // well. Bit 14 is what makes A5Q3GetStatus report 12 to these players afterwards.
  GameForEachPlayer(
      quest->pGame,
      [](KGAMEDATA* game, Unit* player, void*) -> i32 {
        BitBuffer* r = QuestScriptRecord(game, player);
        if (!r || Settled(r) || Has(r, kBitPresent)) return 0;
        QuestsSendClosed(player, static_cast<i32>(kQuestId), 0);
        Mark(r, kBitTold);
        return 0;
      },
      nullptr);
}

struct PartyIce {
  u32 self;
  bool found;
};

// The player's own inventory is checked first, which also covers players without a party. In the
// party pass the player is skipped by id because that answer is already known.
bool PartyCarriesIce(KGAMEDATA* game, Unit* player) {
  if (Carries(game, player, kIce)) return true;
  const u16 party = PartyGetIdOfUnit(game, player);
  if (party == PARTY_NONE) return false;
  PartyIce ice{player->dwUnitId, false};
  PartyForEachMember(
      game, party,
      [](KGAMEDATA* g, Unit* member, void* c) -> i32 {
        auto* s = static_cast<PartyIce*>(c);
        if (member->dwUnitId != s->self && A2PatternCarries(g, member, kIce)) s->found = true;
        return 0;
      },
      &ice);
  return ice.found;
}

// The scroll may be given again: done before, had it, never read, lost it.
bool ScrollLost(KGAMEDATA* game, Unit* player, BitBuffer* r) {
  // All parts must hold: the quest is over for the player, the scroll was once given, its use was
  // not recorded, and none is carried now. A player who has read the scroll therefore gets no
  // second one.
  return (Has(r, QUEST_FLAG_COMPLETED) || Has(r, QUEST_FLAG_CLOSED)) && Has(r, kBitScroll) && !Has(r, kBitUsed) &&
         !Carries(game, player, kScroll);
}

// The request needs a target point; the monster's own position is used, so the mode change does
// not send it anywhere.
void SetMonsterMode(KGAMEDATA* game, Unit* monster, u32 mode) {
  MonsterModeRequest request{};
  MonsterModeFillRequest(&request, mode, monster, nullptr, UnitGetX(monster), UnitGetY(monster));
  MonsterModeSet(game, &request);
}

// A waiting NPC walks off: its talks end and it stands in the walk mode.
void Release(KGAMEDATA* game, Unit* npc) {
  MonsterAIReleaseAllInteractions(game, npc, nullptr, 0);
  StatsSetUnitStat(npc, 6, 0, 0);
  SetMonsterMode(game, npc, kDeadMode);
  UnitMarkChanged(npc);
  npc->dwFlags |= 1;
}

void RemoveStored(KGAMEDATA* game, i32 cls) {
  // Each call takes one stored record; a small bound covers every copy.
  for (i32 i = 0; i < 8; ++i) SUnitInactiveRemoveRecord(game, UNIT_MONSTER, cls, kActIndex);
}

// Called from both sides, when the NPC spawns and when the list value arrives, because either may
// come first. Whichever call finds the value present sets the taken flag, and later calls change
// nothing.
void HandPresetList(A5Q3Data* d, i32 slot) {
  if (d->anPresetLists[slot] != 0 && !d->abListTaken[slot]) d->abListTaken[slot] = 1;
}

// Does not test whether NPC 512 already exists, so callers check bNpc512Spawned first. The flag is
// set only after a successful spawn; a failure leaves it at 0 and a later caller can try again at
// another place.
Unit* SpawnSecondNear(QuestControl* quest, i32 x, i32 y, GameRoom* room) {
  KGAMEDATA* game = quest->pGame;
  A5Q3Data* d = DataOf(quest);
  if (!room) return nullptr;
  Unit* npc = QuestsSpawnMonsterNear(game, x, y, room, 1, kSecond);
  if (!npc) {
    LogPrintf("[quests] NPC %d found no place near (%d, %d): not spawned", kSecond, x, y);
    return nullptr;
  }
  d->dwNpc512 = npc->dwUnitId;
  d->bNpc512Spawned = 1;
  AiGeneralGetParams(npc);
  HandPresetList(d, 0);
  return npc;
}

// NPC 527 is gone: the waiting NPCs walk off and the follow-up may appear.
void Free(QuestControl* quest) {
  KGAMEDATA* game = quest->pGame;
  A5Q3Data* d = DataOf(quest);
  // Stage 2 means the rescue is over, and NPC 512 is then left where it is. NpcFreed uses this by
  // setting the stage before it calls in here.
  if (d->bNpc512Spawned && d->nRescueStage != 2) {
    if (Unit* npc = SUnitFindUnit(game, UNIT_MONSTER, d->dwNpc512)) {
      SetMonsterMode(game, npc, kDeadMode);
      if (GameRoom* room = UnitGetRoom(npc)) DungeonAddRoomPendingEntry(room, UNIT_MONSTER, npc->dwUnitId);
    } else {
      // The NPC is not among the active units, so its stored records are removed; otherwise it
      // could come back with its room.
      RemoveStored(game, kSecond);
    }
  }
  if (d->bNpc514Spawned) {
    if (Unit* npc = SUnitFindUnit(game, UNIT_MONSTER, d->dwNpc514)) Release(game, npc);
    else RemoveStored(game, kThird);
    if (Unit* spot = SUnitFindUnit(game, UNIT_OBJECT, d->dwObject68)) ObjectsScheduleEvent(game, spot, 7, 1);
  }
  // Raised only from 0, so the repeated calls made each time a player enters the ice levels do no
  // harm here.
  if (d->nSpawnStage == 0) d->nSpawnStage = 1;
}

// Works in two runs. The first only switches the door object to mode 2 and returns 0, leaving the
// rest for the next run. The second brings NPC 512 to the thawed object, opens the next quest and
// returns 1.
i32 A5Q3ThawTimer(KGAMEDATA* game, QuestControl* quest) {
  A5Q3Data* d = DataOf(quest);
  if (d->nDoorStage == 0) {
    d->nDoorStage = 1;
    if (Unit* door = SUnitFindUnit(game, UNIT_OBJECT, d->dwObject74)) QuestScriptSetObjectMode(door, 2);
    return 0;
  }
  d->nDoorStage = 2;
  // Cleared when the sequence is done; while it is set, ObjOperateThawingObject adds no second
  // timer.
  d->bTimerPending = 0;
  Unit* thawed = SUnitFindUnit(game, UNIT_OBJECT, d->dwObject67);
  GameRoom* room = thawed ? UnitGetRoom(thawed) : nullptr;
  if (!d->bNpc512Spawned) SpawnSecondNear(quest, d->anThawedPos[0], d->anThawedPos[1], room);
  // Thawing has put the quest in state 5 by now, so A5Q3Open passes on to the next quest instead
  // of answering for this one.
  quest->pfnOpen(quest);
  return 1;
}

// Computes the log entry per player. Without credit, a thawing item in the party outranks the
// closed notice, which outranks the shared shown state. With credit, the result depends on the two
// rewards: 5 while the scroll is missing, 6 when only the class item is, 13 when both were given.
BOOL A5Q3GetStatus(QuestControl* quest, Unit* player, BitBuffer*, BitBuffer* r, u8* out) {
  *out = 0;
  if (!Has(r, QUEST_FLAG_COMPLETED) && !Has(r, QUEST_FLAG_REWARD_PENDING) && !Has(r, kBitPresent)) {
    if (!quest->bAvailable) *out = 0;
    else if (PartyCarriesIce(quest->pGame, player)) *out = 4;
    else if (Has(r, kBitTold)) *out = 12;
    else if (quest->nState > 4) *out = 0;
    else *out = quest->nShownState;
    return 1;
  }
  if (Has(r, kBitScroll) && !Has(r, kBitClassItem)) *out = 6;
  else if (!Has(r, kBitScroll)) *out = 5;
  else *out = 13;
  return 1;
}

BOOL A5Q3NpcHasNews(QuestControl* quest, i32 npcClass, Unit* player, BitBuffer* r, Unit*) {
  KGAMEDATA* game = quest->pGame;
  if (npcClass == kGiver) {
    if (Has(r, QUEST_FLAG_REWARD_PENDING) && !Has(r, kBitScroll)) return 1;
    if (Has(r, QUEST_FLAG_COMPLETED) || Has(r, QUEST_FLAG_REWARD_PENDING)) return 0;
    // Before the thawing the giver has news twice: when the task is new, and when NPC 527 was
    // found and no thawing item is in play.
    return quest->nState == 1 || (quest->nState == 4 && DataOf(quest)->nIceCount == 0) ? 1 : 0;
  }
  if (npcClass == kFrozen) return quest->bAvailable && quest->nState <= 4 && !Carries(game, player, kIce) ? 1 : 0;
  if (npcClass == kSecond) return Has(r, QUEST_FLAG_REWARD_PENDING) && !Has(r, kBitClassItem) ? 1 : 0;
  return 0;
}

// States 0 to 4 belong to this quest, and 0 is raised to 1. From state 5 on, or when unavailable,
// the next quest is asked.
BOOL A5Q3Open(QuestControl* quest) {
  if (quest->bAvailable && quest->nState < 5) {
    if (quest->nState == 0) QuestsChangeState(quest, 1);
    return 1;
  }
  return QuestScriptOpenNext(quest);
}

// Picks the text set for one talk. The tests run from special to general: NPC 527, the thawing
// item, a lost scroll, the ordinary states, and last the two rewards.
void A5Q3OnNpcActivate(QuestControl* quest, QuestEvent* event) {
  KGAMEDATA* game = quest->pGame;
  Unit* player = event->pPlayer;
  BitBuffer* r = RecordOf(quest, player);
  if (!r) return;
  A5Q3Data* d = DataOf(quest);
  const i32 npc = QuestScriptNpcClass(event->pUnit);
  auto* list = static_cast<TextList*>(event->pTextList);
  if (npc == kFrozen) {
    // Catches an NPC 527 that was not sent off earlier, for example because a player was talking
    // to it: in state 6 a new talk puts it into the leaving mode.
    if (quest->nState == 6 && event->pUnit) SetMonsterMode(game, event->pUnit, kDeadMode);
    return;
  }
  if (npc == kGiver && quest->nState == 4) {
    // With a thawing item already counted the giver adds nothing in state 4, so a second one is
    // not offered.
    if (!Carries(game, player, kIce) && d->nIceCount == 0) QuestsAddNpcTexts(quest, list, npc, 3);
    return;
  }
  if (npc == kGiver && !d->bScrollRegiven && ScrollLost(game, player, r))
    QuestsAddNpcTexts(quest, list, npc, 5);
  if (!Has(r, QUEST_FLAG_REWARD_PENDING)) {
    if (QuestsPlayerListContains(&d->tPlayers, player->dwUnitId)) {
      QuestsAddNpcTexts(quest, list, npc, 6);
      return;
    }
    if (Has(r, QUEST_FLAG_COMPLETED) || (quest->nState > 4 && !Has(r, kBitPresent)) || !quest->bAvailable) return;
    // States 1 to 5 map to sets 0 to 4. State 5 is reached here only with the present bit set,
    // since the line above returns for everyone else.
    if (quest->nState >= 1 && quest->nState <= 5) QuestsAddNpcTexts(quest, list, npc, quest->nState - 1);
    return;
  }
  // Each of the two NPCs falls silent once its own part of the reward was given, while the other
  // still offers set 5.
  if (npc == kSecond && Has(r, kBitClassItem)) return;
  if (npc == kGiver && Has(r, kBitScroll)) return;
  QuestsAddNpcTexts(quest, list, npc, 5);
}

void A5Q3OnNpcDeactivate(QuestControl* quest, QuestEvent* event) {
  if (QuestScriptNpcClass(event->pUnit) != kGiver) return;
  A5Q3Data* d = DataOf(quest);
  // Both flags are set during a talk and acted on when it ends, so the log changes only after the
  // speech.
  if (d->bSpeechPending) {
    Show(quest, 1);
    d->bSpeechPending = 0;
  }
  if (d->bScrollRewardPending && quest->bAvailable && quest->nShownState < 4) {
    Show(quest, 4);
    d->bScrollRewardPending = 0;
  }
}

// Hands out one random item for the player's class. Nothing is recorded until the item exists, so
// after a failure the player can ask again.
void GiveClassItem(QuestControl* quest, Unit* player, BitBuffer* r) {
  KGAMEDATA* game = quest->pGame;
  const i32 cls = static_cast<i32>(player->dwClassId);
  if (cls < 0 || cls >= 7) return;
  const i32 level = StatsGetUnitStat(player, STATS_LEVEL, 0);
  // Table 0 is the default for every difficulty. A higher table needs its own difficulty plus game
  // type 3 or enough level: on difficulty 2 a level 66 player gets table 2, while level 65 outside
  // type 3 falls back to table 0, not 1.
  i32 table = 0;
  if (game->bDifficulty == 1 && (game->bGameType == 3 || level > 45)) table = 1;
  if (game->bDifficulty == 2 && (game->bGameType == 3 || level > 65)) table = 2;
  const ClassRewards& rewards = kClassRewards[cls];
  const i32 pick = static_cast<i32>(SeedRoll(QuestsGetSeed(game), static_cast<u32>(rewards.count)));
  const u32 code = CodeOf(rewards.codes[table][pick]);
  Unit* item = QuestsGiveItem(game, player, code, ItemsGetSourceLevel(player, 0), 6, 1);
  if (!item) return;
  const ItemsRecord* row = ITEMSGetItemsRecord(item);
  Notice(player, 16, row && row->nDropsound > 0 ? static_cast<u16>(row->nDropsound) : 0);
  Mark(r, kBitClassItem);
  // Scroll and class item can be collected in either order. The one that comes second completes
  // the quest; the scroll branch of A5Q3OnNpcMessage holds the matching test.
  if (Has(r, kBitScroll)) {
    QuestScriptClearBit(r, kIndex, QUEST_FLAG_REWARD_PENDING);
    Mark(r, QUEST_FLAG_COMPLETED);
  }
  Mark(r, kBitClassOnce);
}

// NPC 527 leaves for good: those talking to it stop, the door opens at NPC 512.
void SendOffFrozen(QuestControl* quest) {
  KGAMEDATA* game = quest->pGame;
  A5Q3Data* d = DataOf(quest);
  struct Pass {
    KGAMEDATA* game;
    A5Q3Data* d;
  } pass{game, d};
  SUnitFindByCallback(
      game, UNIT_MONSTER,
      [](KGAMEDATA* g, Unit* m, void* c) -> i32 {
        auto* p = static_cast<Pass*>(c);
        if (static_cast<i32>(m->dwClassId) != kFrozen) return 0;
        p->d->bNpc527Found = 1;
        NpcInteractionList* list = MonsterAIGetInteractionList(m);
        if (list && MonsterAIHasInteractingPlayer(list)) {
          // Someone is talking to NPC 527, so the talk is ended and those players get notice 32.
          // Its mode is not changed in this pass.
          MonsterAIReleaseAllInteractions(g, m, [](KGAMEDATA*, Unit* player) { Notice(player, 32); }, 0);
          return 0;
        }
        SetMonsterMode(g, m, kDeadMode);
        return 0;
      },
      &pass);
  // No active NPC 527 was seen, so it can only exist as a stored record, which is removed to keep
  // it from returning.
  if (!d->bNpc527Found) RemoveStored(game, kFrozen);
  d->bFreed = 1;
  d->nRescueStage = 2;
  Unit* door = SUnitFindUnit(game, UNIT_OBJECT, d->dwObject74);
  // NPC 512 may already have been spawned by the thaw timer or at its spot; a second one must not
  // appear.
  if (!door || d->bNpc512Spawned) return;
  if (Unit* npc = SpawnSecondNear(quest, UnitGetX(door), UnitGetY(door), UnitGetRoom(door))) {
    // The door goes to where NPC 512 really stands, which may differ from the spot asked for.
    // Setting bDoorMade makes A5Q3NpcDoor report this door instead of creating another.
    if (Unit* made = SUnitCreate(game, UNIT_OBJECT, kDoorClass, UnitGetX(npc), UnitGetY(npc), UnitGetRoom(npc),
                                 SUNIT_CREATE_PLACE, 0, 0)) {
      d->dwObject189 = made->dwUnitId;
      d->bDoorMade = 1;
    }
  }
}

void A5Q3OnNpcMessage(QuestControl* quest, QuestEvent* event) {
  KGAMEDATA* game = quest->pGame;
  Unit* player = event->pPlayer;
  BitBuffer* r = RecordOf(quest, player);
  if (!r) return;
  A5Q3Data* d = DataOf(quest);
  const i32 npc = event->nExtra1;
  const u16 text = static_cast<u16>(event->nExtra2);
  // Matched by text alone, whichever NPC class the event names. Hearing it moves the quest to
  // state 4, which is what unlocks the giver's thawing item, and lets the waiting NPCs go.
  if (text == kObjectText) {
    if (!quest->bAvailable) return;
    if (quest->nState <= 3) {
      QuestsChangeState(quest, 4);
      Free(quest);
    }
    if (quest->nShownState < 3) Show(quest, 3);
    return;
  }
  if (npc == kGiver && text == kTaskText) {
    d->bSpeechPending = 1;
    QuestsChangeState(quest, 2);
    Sync(quest);
    QuestsRefreshNpc(game, player, event->pUnit);
  } else if (npc == kGiver && text == kIceText) {
    // Only one thawing item is in play at a time. If the item cannot be created the count stays at
    // 0 and the player can ask again.
    if (Carries(game, player, kIce) || d->nIceCount != 0) return;
    if (!QuestsGiveItem(game, player, kIce, 0, 2, 1)) return;
    ++d->nIceCount;
    Notice(player, 1);
    d->bScrollRewardPending = 1;
  } else if (npc == kGiver && text == kScrollText && Has(r, QUEST_FLAG_REWARD_PENDING) &&
             !Has(r, QUEST_FLAG_COMPLETED)) {
    // Nothing is marked unless the scroll was really given, so a failure keeps the reward pending.
    if (!QuestsGiveItem(game, player, kScroll, 0, 2, 1)) return;
    Mark(r, kBitScroll);
    Notice(player, 2);
    if (Has(r, kBitClassItem)) {
      QuestScriptClearBit(r, kIndex, QUEST_FLAG_REWARD_PENDING);
      Mark(r, QUEST_FLAG_COMPLETED);
    } else if (quest->bAvailable && quest->nShownState < 6) {
      Show(quest, 6);
    }
    // Stage 1 means the object was used but NPC 527 has not been sent off. SendOffFrozen sets
    // stage 2, so a second player's scroll does not repeat it.
    if (d->nRescueStage == 1) SendOffFrozen(quest);
    QuestsSendQuestInfo(game, player);
  } else if (npc == kGiver && text == kScrollText) {
    // The tests run left to right and the item is created only if the earlier ones pass. The flag
    // is set after success, so a failed attempt does not use up the replacement.
    if (!d->bScrollRegiven && ScrollLost(game, player, r) && QuestsGiveItem(game, player, kScroll, 0, 2, 1))
      d->bScrollRegiven = 1;
  } else if (npc == kSecond && text == kClassText && Has(r, QUEST_FLAG_REWARD_PENDING) &&
             !Has(r, QUEST_FLAG_COMPLETED) && !Has(r, kBitClassOnce)) {
    GiveClassItem(quest, player, r);
  }
}

// Four separate rules share this event: the open field starts the quest, the ice levels advance
// it, leaving town advances it, and the far levels end it. One move can match more than one, so
// each rule tests the state again.
void A5Q3OnChangeLevel(QuestControl* quest, QuestEvent* event) {
  A5Q3Data* d = DataOf(quest);
  const i32 left = event->nExtra1, entered = event->nExtra2;
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (entered == kOpenField && quest->bAvailable && quest->nState == 0) QuestsChangeState(quest, 1);
  if (entered >= kIceField && entered <= kIceFieldLast && quest->bAvailable) {
    bool changed = false;
    if (quest->nState <= 2) {
      QuestsChangeState(quest, 3);
      changed = true;
    }
    if (quest->nShownState == 0) {
      Show(quest, 1);
      changed = true;
    }
    if (changed) Sync(quest);
    // Runs at every entry to the ice levels, not only at the first; Free is written to bear the
    // repetition.
    Free(quest);
  }
  if (left == kTown && event->pPlayer) {
    QuestsPlayerListRemove(&d->tPlayers, event->pPlayer->dwUnitId);
    if (quest->nState == 2 && r && !Settled(r)) {
      QuestsChangeState(quest, 3);
      if (quest->nShownState == 0) Show(quest, 1);
      Sync(quest);
    }
  }
  // The players went past the quest without finishing it. Those without credit hear that it is
  // closed, and the stages are set as if the rescue were over, so the pack spawns where NPC 514
  // would have waited.
  if (entered >= kFarFirst && entered <= kFarLast && quest->bAvailable && quest->nState < 5) {
    CloseForAbsent(quest);
    QuestsChangeState(quest, 6);
    d->nRescueStage = 2;
    if (d->nSpawnStage == 0) d->nSpawnStage = 1;
  }
}

void A5Q3OnPlayerLeave(QuestControl* quest, QuestEvent* event) {
  if (!event->pPlayer) return;
  QuestsRemoveEventPlayer(quest, event);
  A5Q3Data* d = DataOf(quest);
  QuestsPlayerListRemove(&d->tPlayers, event->pPlayer->dwUnitId);
  // The item leaves the game with its carrier. Lowering the count lets the giver hand out a new
  // one.
  if (Carries(quest->pGame, event->pPlayer, kIce) && d->nIceCount > 0) --d->nIceCount;
}

void A5Q3OnFirstPlayerLoaded(QuestControl* quest, QuestEvent* event) {
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (!r) return;
  A5Q3Data* d = DataOf(quest);
  if (Carries(quest->pGame, event->pPlayer, kIce)) d->nIceCount = 1;
  // For a first player who is past this quest the world starts in its later form: the pack may
  // spawn and NPC 514 does not.
  if (Has(r, QUEST_FLAG_COMPLETED) || Has(r, QUEST_FLAG_CLOSED)) {
    d->nRescueStage = 2;
    d->nSpawnStage = 1;
    return;
  }
  if (!quest->bAvailable) return;
  // Bit 3 is tested before bit 2, because a player who took the task and then left town has both.
  if (Has(r, kBitAway)) {
    QuestsChangeState(quest, 3);
    QuestsSetState(quest, 1, nullptr, nullptr, 0);
  } else if (Has(r, kBitGiven)) {
    QuestsChangeState(quest, 2);
    QuestsSetState(quest, 1, nullptr, nullptr, 0);
  }
  // A carried thawing item overrides what the bits restored: the quest resumes in state 3 and the
  // log shows entry 4.
  if (d->nIceCount != 0) {
    QuestsChangeState(quest, 3);
    QuestsSetState(quest, 4, nullptr, nullptr, 0);
  }
}

void A5Q3OnPlayerLoaded(QuestControl* quest, QuestEvent* event) {
  if (Carries(quest->pGame, event->pPlayer, kIce)) ++DataOf(quest)->nIceCount;
}

}  // namespace

void A5Q3Init(KGAMEDATA* game, QuestControl* quest) {
  quest->bActive = 1;
  quest->nState = 0;
  quest->nCompletionState = 5;
  quest->nFlagIndex = kIndex;
  quest->dwNextQuestId = kNextQuest;
  // The zeroed block matters: stages, counters and the made or spawned flags all take 0 as their
  // starting value.
  quest->pData = MEM_POOL_ALLOC_ZERO(game->pMemPool, sizeof(A5Q3Data));
  quest->pfnStatus = A5Q3GetStatus;
  quest->pfnNpcNews = A5Q3NpcHasNews;
  quest->pfnOpen = A5Q3Open;
  quest->apfnEvents[QUEST_EVENT_NPC_ACTIVATE] = A5Q3OnNpcActivate;
  quest->apfnEvents[QUEST_EVENT_NPC_DEACTIVATE] = A5Q3OnNpcDeactivate;
  quest->apfnEvents[QUEST_EVENT_CHANGE_LEVEL] = A5Q3OnChangeLevel;
  quest->apfnEvents[QUEST_EVENT_PLAYER_LEAVE] = A5Q3OnPlayerLeave;
  quest->apfnEvents[QUEST_EVENT_NPC_MESSAGE] = A5Q3OnNpcMessage;
  quest->apfnEvents[QUEST_EVENT_FIRST_PLAYER_LOADED] = A5Q3OnFirstPlayerLoaded;
  quest->apfnEvents[QUEST_EVENT_PLAYER_LOADED] = A5Q3OnPlayerLoaded;
  quest->pNpcTexts = A5Q3NpcTexts;
}

// Rebuilds the lasting bonus from the player's quest records. Each record with the used bit adds
// kBonus, so two such records give 20 to each of the four resistances. Every call links a new stat
// list, so it should run once per entry or the bonus would stack.
void A5Q3ApplyResistBonus(KGAMEDATA* game, Unit* player) {
  if (!game || !player || player->eType != UNIT_PLAYER || !player->uTypeData) return;
  PlayerData* data = UnitGetPlayerData(player);
  i32 n = 0;
  for (BitBuffer* r : data->pQuestData)
    if (QuestScriptBit(r, kIndex, kBitUsed)) n += kBonus;
  if (n == 0) return;
  StatList* list = StatsAllocList(game->pMemPool, 0, 0, UNIT_PLAYER, player->dwUnitId, __FILE__, __LINE__);
  if (!list) return;
  StatsListLinkToUnit(player, list, 1);
  for (i32 stat : kResists) {
    StatsListSetStat(list, stat, n, 0);
    // The value sent is the unit's total after the list was linked and set, so the client sees the
    // bonus included.
    PlrMsgSendStat(player, stat, StatsGetUnitStat(player, stat, 0), 0);
  }
}

// Gives the bonus for the scroll just read, without waiting for the next entry. It neither tests
// nor sets the used bit, on which A5Q3ApplyResistBonus depends later.
void A5Q3ApplyScrollBonus(KGAMEDATA* game, Unit* player) {
  if (!game || !player || player->eType != UNIT_PLAYER) return;
  StatList* list = StatsAllocList(game->pMemPool, 0, 0, UNIT_PLAYER, player->dwUnitId, __FILE__, __LINE__);
  if (!list) return;
  StatsListLinkToUnit(player, list, 1);
  for (i32 stat : kResists) {
    StatsListSetStat(list, stat, kBonus, 0);
    PlrMsgSendStat(player, stat, StatsGetUnitStat(player, stat, 0), 0);
  }
}

// Without the thawing item this only shows the object's text. With it, the item is used up, the
// player and party members in the act are credited, everyone else hears the quest closed, and the
// timer that brings out NPC 512 is started.
i32 ObjOperateThawingObject(ObjOperateParams* params) {
  KGAMEDATA* game = params->pGame;
  Unit* player = params->pPlayer;
  QuestControl* quest = QuestOf(game);
  BitBuffer* r = QuestScriptRecord(game, player);
  if (!quest || !r) return 0;
  A5Q3Data* d = DataOf(quest);
  if (!Carries(game, player, kIce)) {
    QuestsSendObjectText(SUnitGetClient(player), params->pObject, kObjectText);
    if (quest->nShownState == 1) Show(quest, 3);
    return 0;
  }
  if (Settled(r)) return 0;
  // Lowered together with removing the item, so that the count keeps matching what players carry.
  if (d->nIceCount > 0) --d->nIceCount;
  QuestsRemoveItemByCode(game, player, kIce);
  QuestsChangeState(quest, 5);
  d->nRescueStage = 1;
  // The user must be marked before the passes below: the first spreads credit only from players
  // with the present bit, and CloseForAbsent skips only those who have it or are settled.
  Mark(r, kBitPresent);
  Mark(r, QUEST_FLAG_REWARD_PENDING);
  Show(quest, 5);
  QuestsSetClientEvent(game, 16);
  GameForEachPlayer(
      game,
      [](KGAMEDATA* g, Unit* present, void*) -> i32 {
        if (!QuestScriptBit(QuestScriptRecord(g, present), kIndex, kBitPresent)) return 0;
        const u16 party = PartyGetIdOfUnit(g, present);
        if (party == PARTY_NONE) return 0;
        PartyForEachMember(
            g, party,
            [](KGAMEDATA* gg, Unit* member, void*) -> i32 {
              BitBuffer* mr = QuestScriptRecord(gg, member);
              // Party members in another act get no credit and fall to CloseForAbsent. Skipping
              // settled records also makes it harmless that newly credited members start a party
              // pass of their own.
              if (!mr || Settled(mr) || QuestScriptActOf(member) != kActIndex) return 0;
              Mark(mr, kBitPresent);
              Mark(mr, QUEST_FLAG_REWARD_PENDING);
              return 0;
            },
            nullptr);
        return 0;
      },
      nullptr);
  CloseForAbsent(quest);
  // The object's position and id are saved for the timer, which runs later and spawns NPC 512
  // beside it.
  if (!d->bTimerPending) {
    d->bTimerPending = 1;
    d->anThawedPos[0] = UnitGetX(params->pObject);
    d->anThawedPos[1] = UnitGetY(params->pObject);
    d->dwObject67 = params->pObject->dwUnitId;
    QuestsAddTimer(quest, A5Q3ThawTimer, 1);
  }
  // The second timer run needs the room of this object to place NPC 512, so the room is kept from
  // being untiled.
  if (GameRoom* room = UnitGetRoom(params->pObject)) DungeonSetRoomUnTileAllowed(room, 0);
  return 0;
}

// The id is stored even if the quest is not available. The event is scheduled only while object
// 558 has not been made.
void ObjInitA5Q3ObjectA(ObjInitParams* params) {
  QuestControl* quest = QuestOf(params->pGame);
  if (!quest) return;
  A5Q3Data* d = DataOf(quest);
  d->dwObject67 = params->pUnit->dwUnitId;
  if (quest->bAvailable && !d->bObjectsMade) ObjectsScheduleEvent(params->pGame, params->pUnit, 7, kEventDelay);
}

void ObjInitA5Q3NpcSpot(ObjInitParams* params) {
  QuestControl* quest = QuestOf(params->pGame);
  if (!quest) return;
  A5Q3Data* d = DataOf(quest);
  // Stored before the early returns, because Free sends this object an event whether or not the
  // spawn happened here.
  d->dwObject68 = params->pUnit->dwUnitId;
  if (d->nSpawnStage != 0 || d->bNpc514Spawned || !params->pRoom) return;
  Unit* npc = QuestsSpawnMonsterNear(params->pGame, params->nX, params->nY, params->pRoom, 1, kThird);
  if (!npc) {
    LogPrintf("[quests] NPC %d found no place at its spot: not spawned", kThird);
    return;
  }
  d->dwNpc514 = npc->dwUnitId;
  d->bNpc514Spawned = 1;
  AiGeneralGetParams(npc);
  HandPresetList(d, 1);
}

// The counterpart of the NPC 514 spot: it acts only at spawn stage 1. The flag is set only when a
// leader was created, so a failed spawn can be tried again by another initialisation.
void ObjInitA5Q3PackSpot(ObjInitParams* params) {
  QuestControl* quest = QuestOf(params->pGame);
  if (!quest) return;
  A5Q3Data* d = DataOf(quest);
  if (d->nSpawnStage != 1 || d->bPackSpawned || !params->pRoom) return;
  const i32 row = DataTablesGetSuperUniqueByHcIdx(kPackHcIdx);
  // A missing row may come back as a negative number or as 0xFFFF; both are refused before the row
  // is turned into a pack id.
  if (row < 0 || row == 0xFFFF) {
    LogPrintf("[quests] no super-unique of hcIdx %d: the pack is not spawned", kPackHcIdx);
    return;
  }
  if (Unit* leader = MonsterSpawnPack(params->pGame, params->pRoom, QuestsGetPackId(2, row), params->nX, params->nY, 1)) {
    d->dwPackLeader = leader->dwUnitId;
    d->bPackSpawned = 1;
  }
}

void ObjInitA5Q3DoorSpot(ObjInitParams* params) {
  QuestControl* quest = QuestOf(params->pGame);
  if (!quest) return;
  // This object is the door that the thaw timer switches and beside which SendOffFrozen places NPC
  // 512.
  DataOf(quest)->dwObject74 = params->pUnit->dwUnitId;
  if (quest->bAvailable && quest->nShownState < 2) Show(quest, 2);
}

// Creates object 558 at the given object's place, once per game. If the creation fails the same
// event is scheduled again after kEventDelay, so it repeats until it succeeds.
void A5Q3SpotEvent(KGAMEDATA* game, Unit* object) {
  QuestControl* quest = QuestOf(game);
  if (!quest || !object || !quest->bAvailable) return;
  A5Q3Data* d = DataOf(quest);
  if (d->bObjectsMade) return;
  Unit* made = SUnitCreate(game, UNIT_OBJECT, kMadeClass, UnitGetX(object), UnitGetY(object), UnitGetRoom(object),
                           SUNIT_CREATE_PLACE, 0, 0);
  if (!made) {
    ObjectsScheduleEvent(game, object, 7, kEventDelay);
    return;
  }
  made->dwFlags |= kMarkFlags;
  d->dwObject558 = made->dwUnitId;
  d->bObjectsMade = 1;
}

// Steps a door through modes 1 to 4. In town it stays in mode 2 for five events and moves on at
// the sixth, when the ticks exceed 5; elsewhere it waits in mode 2 until bFreed is set, however
// long that takes.
void A5Q3DoorEvent(QuestControl* quest, Unit* door) {
  if (!quest || !quest->pData || !door) return;
  A5Q3Data* d = DataOf(quest);
  const bool town = QuestScriptLevelOf(door) == kTown;
  if (door->dwMode == 1) {
    QuestScriptSetObjectMode(door, 2);
  } else if (door->dwMode == 2) {
    bool close = false;
    if (town) {
      if (++d->nDoorTicks > 5) d->bClosed = 1;
      close = d->bClosed;
    } else {
      close = d->bFreed;
    }
    if (close) QuestScriptSetObjectMode(door, 3);
  } else if (door->dwMode == 3) {
    QuestScriptSetObjectMode(door, 4);
  }
  ObjectsScheduleEvent(quest->pGame, door, 7, kEventDelay);
}

// Acts on NPC 514, although kSecond stands for 512 in this file. Nothing happens if the unit is
// not active.
void A5Q3ReleaseSecondNpc(KGAMEDATA* game, Unit*) {
  QuestControl* quest = QuestOf(game);
  if (!quest) return;
  if (Unit* npc = SUnitFindUnit(game, UNIT_MONSTER, DataOf(quest)->dwNpc514)) Release(game, npc);
}

// The value may arrive before or after NPC 512 exists. It is stored in any case; if the NPC is not
// there yet, SpawnSecondNear picks it up.
void A5Q3OnPresetListA(KGAMEDATA* game, Unit* object, i32 value) {
  QuestControl* quest = QuestOf(game);
  if (!quest || !object || value == 0) return;
  A5Q3Data* d = DataOf(quest);
  d->anPresetLists[0] = value;
  if (d->bNpc512Spawned) HandPresetList(d, 0);
}

void A5Q3OnPresetListB(KGAMEDATA* game, Unit* object, i32 value) {
  QuestControl* quest = QuestOf(game);
  if (!quest || !object || value == 0) return;
  A5Q3Data* d = DataOf(quest);
  d->anPresetLists[1] = value;
  if (d->bNpc514Spawned) HandPresetList(d, 1);
}

// True only before the thawing. Once the stage leaves 0, or without a quest, the answer is 0.
BOOL A5Q3NpcMayGo(KGAMEDATA* game, Unit*) {
  QuestControl* quest = QuestOf(game);
  return quest && DataOf(quest)->nRescueStage == 0 ? 1 : 0;
}

void A5Q3MarkNpcSeen(KGAMEDATA* game, Unit*) {
  QuestControl* quest = QuestOf(game);
  if (quest && quest->bAvailable && quest->nShownState < 2) Show(quest, 2);
}

// Returns 1 when an exit door exists or could be made now. A 0 changes nothing, so the caller can
// ask again later, for example after A5Q3SetDoorPoint has run.
BOOL A5Q3NpcDoor(KGAMEDATA* game, Unit*) {
  QuestControl* quest = QuestOf(game);
  if (!quest) return 0;
  A5Q3Data* d = DataOf(quest);
  if (d->bDoorMade) return 1;
  if (d->nRescueStage == 0 || !d->bDoorPointSet || !game->apActs[kActIndex]) return 0;
  i32 x = d->anDoorPoint[0], y = d->anDoorPoint[1];
  GameRoom* room = DungeonFindRoomInAct(game->apActs[kActIndex], x, y);
  // The saved point may lie in no room. One second attempt is made three units further on both
  // axes, so (100, 40) becomes (103, 43).
  if (!room) {
    x += 3;
    y += 3;
    room = DungeonFindRoomInAct(game->apActs[kActIndex], x, y);
  }
  if (!room) return 0;
  Unit* door = SUnitCreate(game, UNIT_OBJECT, kDoorClass, x, y, room, SUNIT_CREATE_PLACE, 1, 0);
  if (!door) return 0;
  d->dwDoorObject = door->dwUnitId;
  d->bDoorMade = 1;
  ObjectsScheduleEvent(game, door, 7, kEventDelay);
  return 1;
}

// On a 0 the outputs are left untouched, so callers must test the result. Without a door point the
// NPC's own position is returned, which leaves it where it stands.
BOOL A5Q3NpcTarget(KGAMEDATA* game, Unit* npc, i32* x, i32* y) {
  QuestControl* quest = QuestOf(game);
  if (!quest || !npc || DataOf(quest)->nRescueStage == 0) return 0;
  A5Q3Data* d = DataOf(quest);
  *x = d->bDoorPointSet ? d->anDoorPoint[0] : UnitGetX(npc);
  *y = d->bDoorPointSet ? d->anDoorPoint[1] : UnitGetY(npc);
  return 1;
}

// Remembers where the NPC stands now; A5Q3NpcDoor makes the door there and A5Q3NpcTarget leads to
// it. A later call replaces the point.
void A5Q3SetDoorPoint(KGAMEDATA* game, Unit* npc) {
  QuestControl* quest = QuestOf(game);
  if (!quest || !npc) return;
  A5Q3Data* d = DataOf(quest);
  d->anDoorPoint[0] = UnitGetX(npc);
  d->anDoorPoint[1] = UnitGetY(npc);
  d->bDoorPointSet = 1;
}

void A5Q3NpcFreed(KGAMEDATA* game, Unit*) {
  QuestControl* quest = QuestOf(game);
  if (!quest) return;
  A5Q3Data* d = DataOf(quest);
  d->bFreed = 1;
  // Must be set before Free, which leaves NPC 512 alone at stage 2 and then deals only with NPC
  // 514 and the spawn stage.
  d->nRescueStage = 2;
  Free(quest);
}

// Returns -1 without a quest, which keeps that case apart from stage 0.
i32 A5Q3RescueStage(KGAMEDATA* game) {
  QuestControl* quest = QuestOf(game);
  return quest ? DataOf(quest)->nRescueStage : -1;
}

void A5Q3RegisterNpc512Spot(KGAMEDATA* game, Unit* spot) {
  QuestControl* quest = QuestOf(game);
  if (!quest || !spot) return;
  A5Q3Data* d = DataOf(quest);
  d->dwNpc512Spot = spot->dwUnitId;
  d->bNpc512SpotKnown = 1;
  d->anNpc512Spot[0] = UnitGetX(spot);
  d->anNpc512Spot[1] = UnitGetY(spot);
  // With the rescue already over, this gives the next quest its chance to open; in state 5 or
  // later A5Q3Open passes the call on.
  if (d->nRescueStage == 2) A5Q3Open(quest);
  // The position above is recorded even if NPC 512 is already out; only the spawn is skipped.
  if (d->bNpc512Spawned) return;
  SpawnSecondNear(quest, UnitGetX(spot), UnitGetY(spot), UnitGetRoom(spot));
}
