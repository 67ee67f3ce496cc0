/*
 * Carries out the work quest scripts share, such as placing monsters and items, setting reward
 * bits and sending messages, and routes events from the rest of the game to the script concerned.
 * The hooks pick a script by class id, level or item code, and many first look up the quest's
 * record through Quest(), so that nothing runs when it is missing. No state is kept here: progress
 * lives in the player's quest flags, the quest system and the units themselves. Act travel tests
 * an act's done bit before setting it, and changes the flags before sending them to the client.
 */
#include "VqGame/QUESTS/QuestServices.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/DATATBLS/SuperUniques.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/QuestRecord/QuestRecord.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Text/Text.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/GAME/SCmdPlayers.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/ITEMS/ItemPlace.h"
#include "VqGame/ITEMS/Items.h"
#include "VqGame/MONSTER/MonsterPopulate.h"
#include "VqGame/MONSTER/MonsterSpawn.h"
#include "VqGame/OBJECTS/Objects.h"
#include "VqGame/PLAYER/Player.h"
#include "VqGame/PLAYER/PlrTrade.h"
#include "VqGame/QUESTS/A3Scripts.h"
#include "VqGame/QUESTS/QuestScripts.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "VqGame/PLAYER/PlrIntroFlags.h"

namespace {

constexpr u16 kMonsterMask = 0x100;
constexpr u16 kItemDropMask = 0x3E01;
constexpr u32 kMarkFlags = 0x01000000u | 0x02000000u;
constexpr u32 kItemFlagQuiet = 0x10;
constexpr i32 kPlayerStateGone = 7;
constexpr u32 kNoUnit = 0xFFFFFFFFu;
constexpr u8 kUnitTypeNone = 6;

constexpr i32 kGreetAct0[] = {148, 154, 150, 147, 155, 265};
constexpr i32 kGreetAct1[] = {175, 176, 177, 178, 202, 200, 210, 201, 198, 199, 244};
constexpr i32 kGreetAct2[] = {245, 252, 253, 254, 255, 264, 297};
constexpr i32 kGreetAct4[] = {520, 521, 511, 512, 513, 514, 515};

struct Greetings {
  const i32* pClasses;
  i32 nCount;
};
// Act indexes count from 0. Index 3 has no list and gets a count of 0, so the loops over the
// result do nothing and the null pointer is not read.
Greetings GreetingsOf(i32 act) {
  switch (act) {
    case 0: return {kGreetAct0, 6};
    case 1: return {kGreetAct1, 11};
    case 2: return {kGreetAct2, 7};
    case 4: return {kGreetAct4, 7};
    default: return {nullptr, 0};
  }
}

// Packs four characters with the first in the lowest byte: "msf " becomes 0x2066736D. Three-letter
// codes need the trailing space, since without it the top byte would be 0 and the code would not
// match.
constexpr u32 Code(const char* c) {
  return static_cast<u32>(static_cast<u8>(c[0])) | static_cast<u32>(static_cast<u8>(c[1])) << 8 |
         static_cast<u32>(static_cast<u8>(c[2])) << 16 | static_cast<u32>(static_cast<u8>(c[3])) << 24;
}

// Null for a missing player or a unit of another type. Bit reads a null record as "not set" and
// SetDone ignores it, so callers may pass the result straight on.
BitBuffer* RecordOf(KGAMEDATA* game, Unit* player) {
  return player && player->eType == UNIT_PLAYER ? PlayerGetQuestFlags(game, player) : nullptr;
}

bool Bit(BitBuffer* record, i32 index, i32 bit) { return record && QUESTRECORDGetQuestState(record, index, bit); }

void SetDone(BitBuffer* record, i32 index) {
  if (!record) return;
  QUESTRECORDSetQuestState(record, index, QUEST_FLAG_COMPLETED);
  QUESTRECORDSetQuestState(record, index, QUEST_FLAG_CHANGED);
}

// -1 stands for no unit or no room, so callers that compare levels with "less than" must rule it
// out first.
i32 LevelOf(Unit* unit) {
  GameRoom* room = unit ? UnitGetRoom(unit) : nullptr;
  return room ? DungeonGetLevelId(room) : -1;
}

// The act of the unit's level; -1 in no room or a level without a row.
i32 ActOf(Unit* unit) {
  const LevelsRecord* row = DataTablesGetLevelsRecord(LevelOf(unit));
  return LevelOf(unit) >= 0 && row ? row->nAct : -1;
}

void Send(Unit* player, const u8* bytes, u32 size) {
  if (ClientRecord* client = SUnitGetClient(player)) SCmdAppendToClient(client, bytes, size);
}

// The mark on the player data lets this message go out once; later travel finds it at 1 and sends
// nothing. The act is counted from 1 here, so leaving act index 0 sends 2.
void MarkTravel(Unit* player, u8 act) {
  PlayerData* data = UnitGetPlayerData(player);
  if (data->dwActTravelMark == 1) return;
  data->dwActTravelMark = 1;
  const u8 m[2] = {0x61, act};
  Send(player, m, sizeof m);
}

// The record when it exists (a quest n's hook runs only then).
QuestControl* Quest(KGAMEDATA* game, i32 id) { return QuestsGetSystem(game) ? QuestsGetQuest(game, id) : nullptr; }

// Left and top are inside, right and bottom outside. The last argument pulls in the right and
// bottom edges only: with edges 0 and 40 and a value of 1, x may run from 0 to 38.
bool InRoomRect(GameRoom* room, i64 x, i64 y, i32 shrinkRight) {
  DungeonRect r{};
  DungeonGetRoomGameRect(room, &r);
  return x >= r.nLeft && x < static_cast<i64>(r.nRight) - shrinkRight && y >= r.nTop &&
         y < static_cast<i64>(r.nBottom) - shrinkRight;
}

bool FitsI32(i64 v) { return v >= std::numeric_limits<i32>::min() && v <= std::numeric_limits<i32>::max(); }

}  // namespace

// ---- services ----

void QuestsFindFreeSpot(GameRoom* room, i32* x, i32* y, i32 size, u16 mask, GameRoom** outRoom, i32 ringLimit) {
  // Cleared before the argument checks, so a caller that tests only *outRoom sees a failure on
  // every early return too.
  if (outRoom) *outRoom = nullptr;
  if (!room || !x || !y || size < 0) return;
  // Products in 64 bits: a table's size or a far point must not wrap.
  const i64 h = size / 2;
  // The tested side is wider than the size asked for: size 2 gives h = 1 and side = 5.
  const i64 side = 2 * static_cast<i64>(size) + 1;
  if (!FitsI32(side)) return;
  const i64 x0 = *x - h, y0 = *y - h;
  // Pass r tries r * r points in steps of 2, not just a border: r = 1 tries (-1, +1) alone, r = 2
  // tries dy 2 and 0 with dx -2 and 0, so the unshifted start comes fourth. The limit is
  // exclusive, and 100 ends after r = 99.
  for (i64 r = 1; r < ringLimit; ++r)
    for (i64 dy = r; dy > -r; dy -= 2)
      for (i64 dx = -r; dx < r; dx += 2) {
        const i64 cx = x0 + dx, cy = y0 + dy;
        // Both the tested point and the point shifted by h are checked before the casts below,
        // which would otherwise cut off a far coordinate.
        if (!FitsI32(cx) || !FitsI32(cy) || !FitsI32(cx + h) || !FitsI32(cy + h)) continue;
        GameRoom* at = RoomFindContainingPoint(room, static_cast<i32>(cx), static_cast<i32>(cy));
        if (!at || !InRoomRect(at, cx, cy, 0)) continue;
        if (CollisionTestRect(at, static_cast<i32>(cx), static_cast<i32>(cy), static_cast<i32>(side),
                              static_cast<i32>(side), mask))
          continue;
        // Adding h undoes the shift made at the start. The final point may lie in a neighbour of
        // the room that was tested, so it is looked up again and that room is the one reported.
        GameRoom* holder = RoomFindContainingPoint(at, static_cast<i32>(cx + h), static_cast<i32>(cy + h));
        if (!holder) continue;
        *x = static_cast<i32>(cx + h);
        *y = static_cast<i32>(cy + h);
        if (outRoom) *outRoom = holder;
        return;
      }
}

// Tries ever looser places until one spawn succeeds: 2 attempts at the first spot, up to 20 along
// a diagonal walk and 1 at the given point make 23. The seventh spawn argument changes from -1 to
// 5, 10 and 15 on the way. Null means all of them failed.
Unit* QuestsSpawnMonsterNear(KGAMEDATA* game, i32 x, i32 y, GameRoom* room, BOOL mark, i32 monsterClass) {
  if (!game || !room) return nullptr;
  i32 sx = x, sy = y;
  // Walks diagonally, up to 20 steps, to the first point inside the room and off its right and
  // bottom edges. A point already inside is taken at i = 0; if none fits, the given point stays.
  for (i32 i = 0; i <= 20; ++i)
    if (InRoomRect(room, static_cast<i64>(x) + i, static_cast<i64>(y) + i, 1)) {
      sx = x + i, sy = y + i;
      break;
    }
  auto spot = [](GameRoom* from, i32* px, i32* py) {
    GameRoom* found = nullptr;
    QuestsFindFreeSpot(from, px, py, 2, kMonsterMask, &found, QUESTS_RING_LIMIT);
    return found;
  };
  i32 px = sx, py = sy;
  GameRoom* at = spot(room, &px, &py);
  // Without a free spot the caller's own point and room are used, not the point moved by the walk
  // above.
  if (!at) at = room, px = x, py = y;
  Unit* monster = MonsterSpawnAt(game, at, px, py, monsterClass, 1, -1, 0);
  if (!monster) monster = MonsterSpawnAt(game, at, px, py, monsterClass, 1, 5, 0);
  i64 lx = px, ly = py;
  // Each round steps one further from where the last one ended, since lx and ly take over the spot
  // just tried. When no room holds the new point, the walk starts again from the caller's room and
  // point.
  for (i32 i = 0; i < 20 && !monster; ++i) {
    ++lx, ++ly;
    if (!FitsI32(lx) || !FitsI32(ly)) break;
    i32 tx = static_cast<i32>(lx), ty = static_cast<i32>(ly);
    GameRoom* holder = RoomFindContainingPoint(at, tx, ty);
    if (!holder) holder = room, tx = x, ty = y;
    if (GameRoom* found = spot(holder, &tx, &ty)) holder = found;
    at = holder, lx = tx, ly = ty;
    monster = MonsterSpawnAt(game, holder, tx, ty, monsterClass, 1, 10, 0);
  }
  if (!monster) monster = MonsterSpawnAt(game, room, x, y, monsterClass, 1, 15, 0);
  if (monster && mark) monster->dwFlags |= kMarkFlags;
  return monster;
}

// Puts three tables into one number range: monster rows first, then super-uniques, then kind 0.
// With 700 monster rows and 60 super-uniques, index 5 becomes 705 for kind 2, 765 for kind 0 and
// stays 5 for other kinds.
i32 QuestsGetPackId(i32 kind, i32 index) {
  if (kind == 2) return index + DataTablesGetMonStatsCount();
  if (kind == 0) return index + DataTablesGetMonStatsCount() + DataTablesGetSuperUniquesCount();
  return index;
}

Unit* QuestsSpawnPackAt(KGAMEDATA* game, Unit* unit, i32 x, i32 y, i32 kind, i32 index) {
  // The unit only gives the room from which the search for (x, y) starts; the pack spawns in the
  // room that holds the point.
  GameRoom* room = unit ? RoomFindContainingPoint(UnitGetRoom(unit), x, y) : nullptr;
  if (!game || !room) return nullptr;
  return MonsterSpawnPack(game, room, QuestsGetPackId(kind, index), x, y, 1);
}

Unit* QuestsGiveItem(KGAMEDATA* game, Unit* player, u32 code, i32 level, i32 quality, BOOL drop) {
  i32 row = -1;
  // The row lookup must succeed before anything is created, so a failure here leaves no item to
  // clean up.
  if (!game || !player || !player->pInventory || !DataTablesGetItemsRecordFromCode(code, &row) || row < 0)
    return nullptr;
  // Level 0 asks for a level taken from the player.
  const i32 itemLevel = level ? level : ItemsGetSourceLevel(player, 0);
  Unit* item = ItemsCreateBasic(player, row, game, ITEM_MODE_CURSOR, quality, 0, 0, itemLevel, 0, 0, 0);
  if (!item) return nullptr;
  const i32 maxDurability = StatsGetUnitStat(item, STATS_MAXDURABILITY, 0);
  // Durability is raised to the maximum only where there is one; items with a maximum of 0 keep
  // the stat untouched.
  if (maxDurability > 0) StatsSetUnitStat(item, STATS_DURABILITY, maxDurability, 0);
  ITEMSDataSetPage(item, 0);
  const BOOL announce = ITEMSDataTestFlags(item, kItemFlagQuiet) ? 0 : 1;
  if (ItemModePlaceItemInInventory(__FILE__, __LINE__, game, player, item->dwUnitId, 0, 0, 1, announce, nullptr))
    return item;
  if (drop) {
    i32 x = UnitGetX(player), y = UnitGetY(player);
    GameRoom* room = nullptr;
    // The search starts at the player's own position, and x and y then hold the free point. With
    // no room found, control falls through to the removal below.
    QuestsFindFreeSpot(UnitGetRoom(player), &x, &y, 1, kItemDropMask, &room, QUESTS_RING_LIMIT);
    if (room) {
      ItemsDropItemAt(game, item, room, x, y);
      return item;
    }
  }
  // Neither placed nor dropped: it goes.
  ItemsRemoveItem(game, item);
  return nullptr;
}

void QuestsRemoveItem(KGAMEDATA* game, Unit* player, Unit* item, Inventory*) {
  ItemModeRemoveAnyItem(game, player, item);
}

void QuestsRemoveItemByCode(KGAMEDATA* game, Unit* player, u32 code) {
  if (Unit* item = ItemsFindByCode(game, player, code)) QuestsRemoveItem(game, player, item, player->pInventory);
}

void QuestsGrantToPlayers(KGAMEDATA* game, const QuestPlayerList* list, i32 flagIndex, i32 unitEvent) {
  if (!game || !list) return;
  // Two bounds apply, so a count larger than the id array cannot read past its end. Ids that no
  // longer lead to a player give a null record and are skipped.
  for (u16 i = 0; i < list->wCount && i < QUESTS_PLAYER_LIST_SIZE; ++i) {
    Unit* player = SUnitFindUnit(game, UNIT_PLAYER, list->adwUnitIds[i]);
    BitBuffer* record = RecordOf(game, player);
    // Players who have finished or already have the reward waiting are passed over, so a second
    // call with the same list neither sets bits nor raises the unit event again.
    if (!record || Bit(record, flagIndex, QUEST_FLAG_COMPLETED) || Bit(record, flagIndex, QUEST_FLAG_REWARD_PENDING))
      continue;
    QUESTRECORDSetQuestState(record, flagIndex, QUEST_FLAG_CHANGED);
    QUESTRECORDSetQuestState(record, flagIndex, QUEST_FLAG_REWARD_PENDING);
    if (unitEvent) SUnitSetEventId(player, static_cast<u16>(unitEvent), 0);
  }
}

void QuestsRemovePlayerIfDone(QuestControl* quest, QuestEvent* event) {
  if (!quest || !event) return;
  BitBuffer* record = RecordOf(event->pGame, event->pPlayer);
  // Both bits must be set. A null record reads as clear, so an event without a player also leaves
  // here.
  if (!Bit(record, quest->nFlagIndex, QUEST_FLAG_REWARD_PENDING) || !Bit(record, quest->nFlagIndex, 0)) return;
  QuestsRemoveEventPlayer(quest, event);
}

namespace {

// The 40 bytes are the message id, the unit type, a 4-byte unit id from offset 2 and the text list
// from offset 6. A null unit is sent as id 0xFFFFFFFF.
void SendTexts(ClientRecord* client, u8 unitType, Unit* unit, const TextMsgList& texts) {
  u8 m[40] = {0x27, unitType};
  const u32 id = unit ? unit->dwUnitId : kNoUnit;
  std::memcpy(m + 2, &id, 4);
  std::memcpy(m + 6, texts.abBytes, TEXT_MSG_LIST_BYTES);
  SCmdSendNpcInfo(client, m);
}

}  // namespace

void QuestsSendObjectText(ClientRecord* client, Unit* object, u16 textId) {
  if (!client) return;
  TextMsgList texts{};
  TextMsgListSetCount(&texts, 1);
  TextMsgListSetEntry(&texts, 0, 0, textId);
  SendTexts(client, static_cast<u8>(UNIT_OBJECT), object, texts);
}

// Rebuilds an NPC's texts: the event handlers get an empty list, which is then exported and only
// afterwards freed. The client check stands before the allocation, so leaving early has no list to
// release.
void QuestsRefreshNpc(KGAMEDATA* game, Unit* player, Unit* npc) {
  ClientRecord* client = SUnitGetClient(player);
  if (!game || !client) return;
  TextList* list = TextAllocList(game->pMemPool);
  QuestsTriggerEvent0(game, player, npc, list);
  TextMsgList texts{};
  TextExportList(list, &texts);
  TextFreeList(list);
  SendTexts(client, npc ? static_cast<u8>(npc->eType) : kUnitTypeNone, npc, texts);
  QuestsSendGameQuestFlags(game, client);
}

void QuestsSetClientEvent(KGAMEDATA* game, u8 eventNumber) {
  QuestSystem* s = QuestsGetSystem(game);
  if (!s) return;
  s->nClientEvent = eventNumber;
  // The callback is a plain function pointer and cannot capture, so the event number travels
  // through the void pointer in this small struct.
  struct Arg {
    u8 n;
  } arg{eventNumber};
  GameForEachPlayer(
      game,
      [](KGAMEDATA* g, Unit* player, void* a) -> i32 {
        if (player->dwMode == static_cast<u32>(kPlayerStateGone)) return 0;
        QuestsSendQuestInfo(g, player);
        const u8 m[2] = {0x89, static_cast<Arg*>(a)->n};
        Send(player, m, sizeof m);
        return 0;
      },
      &arg);
}

void QuestsSendNotice(Unit* player, i32 questId) {
  const u8 m[6] = {0x5D, static_cast<u8>(questId), 2, 0, 0, 0};
  Send(player, m, sizeof m);
}

// A player in a room must be in act lowestAct or later: with lowestAct 4, a level whose nAct is 2
// gets nothing, and neither does a level without a row. A player in no room skips this test and is
// sent the message.
void QuestsSendClosed(Unit* player, i32 questId, i32 lowestAct) {
  if (!player) return;
  if (GameRoom* room = UnitGetRoom(player)) {
    const LevelsRecord* row = DataTablesGetLevelsRecord(DungeonGetLevelId(room));
    if (!row || row->nAct < lowestAct) return;
  }
  const u8 m[6] = {0x5D, static_cast<u8>(questId), 0, 12, 0, 0};
  Send(player, m, sizeof m);
}

// A missing object answers 1, like an opened one; only an object already out of mode 0 answers 0
// and is left alone.
i32 QuestsOpenObject(ObjInitParams* p) {
  Unit* o = p ? p->pUnit : nullptr;
  if (o && o->dwMode != 0) return 0;
  if (!o) return 1;
  const ObjectsRecord* row = p->pRow ? p->pRow : ObjectGetTxt(o);
  if (row && row->nMode[1]) {
    UnitSetMode(o, 1);
    // The frame count is in 1/256 frames, so 2560 sets the event 10 frames ahead. Rows without
    // mode 1 have nothing to wait for and go straight to mode 2.
    EventAddToUnit(p->pGame, o, 1, p->pGame->nFrame + row->nFrameCnt[1] / 256, 0, 0);
  } else {
    UnitSetMode(o, 2);
  }
  // Cleared on both paths, so the object can no longer be selected once it starts to open.
  o->dwFlags &= ~OBJECT_FLAG_SELECTABLE;
  return 1;
}

void QuestsMarkActIntros(KGAMEDATA* game, Unit* player, i32 actIndex) {
  if (!game || !player || player->eType != UNIT_PLAYER) return;
  const Greetings g = GreetingsOf(actIndex);
  for (i32 i = 0; i < g.nCount; ++i) PlrIntroSetIntroduced(player, game, g.pClasses[i]);
}

void QuestsSendActIntros(KGAMEDATA* game, Unit* player, i32 actIndex) {
  if (!game || !player || player->eType != UNIT_PLAYER) return;
  const Greetings g = GreetingsOf(actIndex);
  if (!PlrIntroOfGame(game, player)) return;
  // The record is the message id, the act index and twelve 16-bit NPC classes, 26 bytes in all.
  // Unused places stay 0xFFFF: if only 148 and 150 are introduced in act index 0, they fill the
  // first two places and ten remain unused.
  u8 m[26] = {0x91, static_cast<u8>(actIndex)};
  std::memset(m + 2, 0xFF, 24);
  i32 n = 0;
  for (i32 i = 0; i < g.nCount && n < 12; ++i) {
    if (!PlrIntroIsIntroduced(player, game, g.pClasses[i])) continue;
    const u16 cls = static_cast<u16>(g.pClasses[i]);
    std::memcpy(m + 2 + 2 * n++, &cls, 2);
  }
  // With nobody introduced no message is sent at all, rather than one with twelve empty places.
  if (n == 0) return;
  if (ClientRecord* client = SUnitGetClient(player)) SCmdSendRecord26(client, m);
}

// ---- act travel ----

void QuestsNpcTravel(KGAMEDATA* game, Unit* player, Unit* npc, i32, i32) {
  if (!game || !npc || npc->eType != UNIT_MONSTER) return;
  BitBuffer* record = RecordOf(game, player);
  if (!record) return;
  switch (npc->dwClassId) {
    case 155: {
      if (!Bit(record, QUESTS_ACT1_DONE, 0)) {
        SetDone(record, QUESTS_ACT1_DONE);
        QuestsSendQuestInfo(game, player);
        MarkTravel(player, 2);
        QuestsMarkActIntros(game, player, 0);
      }
      QuestControl* q6 = Quest(game, 6);
      // This part stands outside the done test, so it also runs on later journeys. It calls quest
      // 6's handler directly with an event built here that carries 1 and 40.
      if (Bit(record, 6, QUEST_FLAG_CHANGED) && Bit(record, 6, 0) && q6 && q6->bAvailable &&
          q6->apfnEvents[QUEST_EVENT_CHANGE_LEVEL]) {
        QuestEvent e{game, QUEST_EVENT_CHANGE_LEVEL, nullptr, player, 1, 40, nullptr};
        q6->apfnEvents[QUEST_EVENT_CHANGE_LEVEL](q6, &e);
      }
      A1Q4OnTravel(game, player);
      return;
    }
    case 210:
      if (Bit(record, QUESTS_ACT2_DONE, 0)) return;
      // Quest 10 may still be open when the player leaves. It is then closed together with the
      // act, and its two items are taken away; one the player lacks is skipped by
      // QuestsRemoveItemByCode.
      if (!Bit(record, 10, 0)) {
        SetDone(record, 10);
        QuestsRemoveItemByCode(game, player, Code("msf "));
        QuestsRemoveItemByCode(game, player, Code("vip "));
      }
      SetDone(record, QUESTS_ACT2_DONE);
      QuestsMarkActIntros(game, player, 1);
      QuestsSendQuestInfo(game, player);
      MarkTravel(player, 3);
      return;
    case 367:
      if (Bit(record, QUESTS_ACT4_DONE, 0) || !game->bExpansion) return;
      SetDone(record, QUESTS_ACT4_DONE);
      QuestsMarkActIntros(game, player, 1);
      QuestsSendQuestInfo(game, player);
      MarkTravel(player, 5);
      return;
    default:
      return;
  }
}

void QuestsActTravelObject(KGAMEDATA* game, Unit* player, i32 levelId, Unit* object) {
  // Only level 102 is settled here; every other level goes to A3Q6OnActTravel, which gets the
  // object but not the player.
  if (levelId != 102) {
    A3Q6OnActTravel(game, object);
    return;
  }
  BitBuffer* record = RecordOf(game, player);
  if (!record || Bit(record, QUESTS_ACT3_DONE, 0)) return;
  // As with quest 10 on leaving act 2, an open flag 18 is closed here and the five items go. If it
  // was already complete, the items are not touched.
  if (!Bit(record, 18, 0)) {
    SetDone(record, 18);
    for (const char* c : {"qey ", "qhr ", "qbr ", "qf1 ", "qf2 "})
      QuestsRemoveItemByCode(game, player, Code(c));
  }
  SetDone(record, QUESTS_ACT3_DONE);
  QuestsMarkActIntros(game, player, 2);
  QuestsSendQuestInfo(game, player);
  MarkTravel(player, 4);
}

// ---- hooks ----

namespace {

void ToModeTwo(ObjInitParams* p) {
  if (p->pUnit->dwMode != 2) UnitSetMode(p->pUnit, 2);
}

using ObjInitHook = void (*)(QuestControl*, ObjInitParams*);

// The quest's record gets the call; without one the row acts as its table
// says.
void InitRow(ObjInitParams* p, i32 questId, ObjInitHook hook, void (*missing)(ObjInitParams*)) {
  if (QuestControl* q = Quest(p->pGame, questId)) {
    hook(q, p);
  } else if (missing) {
    missing(p);
  }
}

void NoTome(ObjInitParams* p) {
  // Table values never halt the server: the row runs no init.
  LogPrintf("[objects] class %u: quest 15 has no record, the object gets no init", p->pUnit->dwClassId);
}

}  // namespace

void ObjInitQuest4(ObjInitParams* p) { InitRow(p, 4, A1Q4OnCaptiveObjectInit, ToModeTwo); }
void ObjInitQuest3(ObjInitParams* p) { InitRow(p, 3, A1Q3OnObjectInit, ToModeTwo); }
void ObjInitQuest11(ObjInitParams* p) { InitRow(p, 11, A2Q4OnGuideMarker, nullptr); }
void ObjInitQuest11B(ObjInitParams* p) { InitRow(p, 11, A2Q4OnSecondMarker, nullptr); }
void ObjInitQuest10(ObjInitParams* p) { InitRow(p, 10, A2Q3OnQuestObjectInit, ToModeTwo); }
void ObjInitQuest15(ObjInitParams* p) { InitRow(p, 15, A3Q1InitTomeContainer, NoTome); }

void QuestsObjectEventHook(KGAMEDATA* game, Unit* object) {
  if (!object) return;
  // Hooks that need the quest's record go through here and are dropped without one. Those that
  // take the game are called directly, whether or not a record exists.
  auto withRecord = [game, object](i32 id, void (*hook)(QuestControl*, Unit*)) {
    if (QuestControl* q = Quest(game, id)) hook(q, object);
  };
  const i32 level = LevelOf(object);
  switch (object->dwClassId) {
    case 26: A1Q4OnCaptiveObjectEvent(game, object); return;
    case 122: withRecord(11, A2Q4OnMarkerObject); return;
    case 131:
      if (object->dwMode == 1) UnitSetMode(object, 2);
      if (level == 76) MonsterSpawnNearUnit(game, object, 301, 1, -1, 0);
      if (level == 108) A4Q2OnGuardianObjectEvent(game, object);
      return;
    case 189:
      // One object class serves three quests, told apart by place: act index 0 goes to quest 4,
      // level 109 or 113 and up to quest 33, the rest to quest 32. Level 111 thus reaches 32 and
      // level 120 reaches 33.
      if (ActOf(object) == 0) withRecord(4, A1Q4OnGoldEvent);
      else if (level == 109 || level >= 113) withRecord(33, A5Q3DoorEvent);
      else withRecord(32, A5Q2OnDoorEvent);
      return;
    case 268: withRecord(4, A1Q4OnVisitEvent); return;
    case 341: withRecord(20, A3Q6OnExitObjectEvent); return;
    case 367:
      if (QuestControl* q = Quest(game, 16)) A3Q2OnLeverEvent(q);
      return;
    case 371: withRecord(5, A1Q5OnObjectEvent); return;
    case 376: withRecord(24, A4Q3ForgeReward); return;
    case 459: A5Q4OnPortalSpotEvent(game, object); return;
    case 460: A5Q3SpotEvent(game, object); return;
    case 461: A5Q3ReleaseSecondNpc(game, object); return;
    case 474:
    case 475:
    case 476: withRecord(35, A5Q5OnGuardianObjectEvent); return;
    default: return;
  }
}

void QuestsPresetObjectHook(KGAMEDATA* game, Unit* object, i32 value) {
  // Class ids are numbered per unit type, so a monster of class 459 must not pass for the object
  // of that class.
  if (!object || object->eType != UNIT_OBJECT) return;
  switch (object->dwClassId) {
    case 459: A5Q3OnPresetListA(game, object, value); return;
    case 461: A5Q3OnPresetListB(game, object, value); return;
    case 543: A5Q1OnPresetList(game, object, value); return;
    default: return;
  }
}

void QuestsUniqueSpawnHook(KGAMEDATA* game, Unit* monster) {
  const i32 level = LevelOf(monster);
  // The lower bound keeps out the -1 that LevelOf gives for a monster in no room, which would pass
  // the second test.
  if (level >= 0 && level < 108) A3Q5OnGuardianCreated(game, monster);
}

void QuestsUniqueMonsterHook(KGAMEDATA* game, Unit* monster) {
  if (!monster || ActOf(monster) != 2) return;
  QuestControl* q = Quest(game, 18);
  if (!q || !q->bAvailable) return;
  const i32 cls = static_cast<i32>(monster->dwClassId);
  // The class is checked against the table's size before its row is read; a class beyond it gives
  // null and ends in the return below. Class 407 and flying monsters are never made carriers.
  const MonStatsRecord* row = cls < DataTablesGetMonStatsCount() ? DataTablesGetMonStatsRecord(cls) : nullptr;
  if (!row || cls == 407 || (row->dwFlags & (1u << MONSTATS_FLAG_FLYING))) return;
  A3Q4OnCarrierCreated(q, monster);
}

void QuestsInactiveMonsterHook(KGAMEDATA*, Unit* monster) {
  if (!monster || ActOf(monster) != 2) return;
  QuestControl* q = QuestsFirstBoundQuest(monster);
  // The quest is known here by its flag index 20, which is a different numbering from the id 18
  // used when the carrier was created. Only the first quest bound to the monster is looked at.
  if (q && q->nFlagIndex == 20 && q->bActive) A3Q4OnCarrierRemoved(q, monster);
}

// The level entered picks the script, and its answer is returned unchanged. Nonzero refuses, also
// from A2Q6MayWarpToLevel73 despite its name. Levels 118 and 128 are guarded only when coming from
// level 120.
i32 QuestsCanWarp(KGAMEDATA* game, Unit* player, i32 levelLeft, i32 levelEntered) {
  switch (levelEntered) {
    case 73: return A2Q6MayWarpToLevel73(game, player, levelLeft, levelEntered);
    case 100: return A3Q5WayAllows(game, player, levelLeft, levelEntered);
    case 118:
    case 128: return levelLeft == 120 ? A5Q5RefusesWarp(game, player, levelLeft, levelEntered) : 0;
    case 132: return A5Q6RefusesWarp(game, player, levelLeft, levelEntered);
    default: return 0;
  }
}

i32 QuestsPortalTarget(KGAMEDATA* game, i32* x, i32* y, i32 levelId, GameRoom** outRoom) {
  // For levels other than 73 the answer is 0 and the point and *outRoom are not written, so the
  // caller must not read *outRoom then.
  return levelId == 73 ? A2Q6TownPortalSpot(game, x, y, outRoom) : 0;
}

void QuestsUseQuestItem(KGAMEDATA* game, Unit* player, u32 itemId) {
  if (!game || !player || !player->pInventory) return;
  Unit* item = ItemModeFindItem(game, itemId, nullptr);
  // An item the player does not hold changes nothing.
  if (!item || !ItemsIsHeldBy(player, item, nullptr)) return;
  const u32 code = ITEMSGetCode(item);
  if (code == Code("bkd ")) A1Q4OnUseScroll(game, player);
  else if (code == Code("trs ")) A2Q6OnScrollRead(game, player);
}

i32 QuestsOnUseQuestItem(KGAMEDATA* game, Unit* player, const u8* message, i32 length) {
  // The length is tested before the id is read: one message byte and four id bytes. The copy
  // avoids an unaligned 32-bit read at offset 1. A well-formed message returns 0 even when the
  // item is not held or has no script.
  if (!message || length != 5) return 3;
  u32 id = 0;
  std::memcpy(&id, message + 1, 4);
  QuestsUseQuestItem(game, player, id);
  return 0;
}
