// The units of a released room: which are dropped, which kept, and how the
// kept ones come back (same monster id and life, the item's own seed and a
// new ground time, an object's mode and charges).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "MonsterKit.h"
#include "QuestKit.h"
#include "TableKeep.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/DRLG/Preset.h"
#include "VqCommon/DRLG/PresetMap.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqGame/Ai/AiParams.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Targets.h"
#include "VqGame/ITEMS/Items.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/UNIT/SUnitInactive.h"
#include "VqGame/UNIT/SUnitPreset.h"

namespace {

// Checks what a released room stores of its units and what a restore makes of them. A test places
// a unit, notes its id, seed, mode or life, releases the room or deactivates the unit, may move
// the game's frame forward to stand for time away, then restores the room and compares. Level and
// class rows are shared tables, so edits to them are held by Keep guards that put the old values
// back. Counts cover a whole act, which is why the looping tests clear restored units and records
// before the next case.
class InactiveRooms : public srvtest::MonsterKit {
 protected:
  void SetUp() override {
    srvtest::MonsterKit::SetUp();
    m_defs = DataTablesGetLevelDefsRecord(Level());
    ASSERT_NE(m_defs, nullptr);
  }
  i32 Act() { return DungeonGetActFromLevelId(Level()); }
  SUnitInactiveCounts Counts() { return SUnitInactiveCount(Game(), Act()); }
  void Release(GameRoom* room) { SUnitInactiveReleaseUnits(Game(), room); }
  // Returns a copy of the room's list, so callers can remove the units while looping over the
  // result.
  std::vector<Unit*> InRoom(GameRoom* room, u32 type) {
    std::vector<Unit*> out;
    for (Unit* u = *DungeonGetRoomUnitList(room); u; u = u->ptRoomNext)
      if (u->eType == type) out.push_back(u);
    return out;
  }
  // A monster near the entry, dx squares along; of a class that comes back
  // at its own square.
  Unit* MonsterHere(i32 dx, u32 mode = MONMODE_NEUTRAL) {
    // Spawns through the text command, whose answer starts with the word "monster" and the new id
    // on success; any other answer gives null.
    const std::string at = std::to_string(m_x + dx) + " " + std::to_string(m_y);
    std::istringstream in(Run("spawn husk " + at + " mode " + std::to_string(mode)));
    std::string word;
    u32 id = 0;
    in >> word >> id;
    return word == "monster" ? SUnitFindUnit(Game(), UNIT_MONSTER, id) : nullptr;
  }
  static u32 Expiry(Unit* item) { return ITEMSGetItemData(item)->groundExpiry; }
  GameRoom* RoomOf(Unit* u) { return u ? UnitGetRoom(u) : nullptr; }
  Unit* GroundItem(const char* code, GameRoom* room) {
    const i32 row = DataTablesGetItemsIndexFromCode(questtest::ItemCode(code));
    EXPECT_GE(row, 0) << code;
    // Uses the square that Spot found, so Spot has to run first.
    return SUnitCreatePreset(Game(), room, UNIT_ITEM, row, m_spotX, m_spotY, 3);
  }
  // A room at the entry and a square in it (where a monster stood).
  GameRoom* Spot() {
    // A monster is spawned only to learn a square that can be stood on and the room around it. It
    // is removed again, or it would be released along with the unit under test.
    Unit* probe = MonsterHere(0);
    EXPECT_NE(probe, nullptr);
    if (!probe) return nullptr;
    GameRoom* room = RoomOf(probe);
    m_spotX = UnitGetX(probe);
    m_spotY = UnitGetY(probe);
    SUnitRemove(Game(), probe);
    return room;
  }

  LevelDefsRecord* m_defs = nullptr;
  i32 m_spotX = 0, m_spotY = 0;
};

TEST_F(InactiveRooms, ACorpseIsKeptWhenTheRoomsRollGivesNoughtAndEachDecisionRollsOnce) {
  srvtest::Keep<i32> save(&m_defs->nSaveMonsters);
  m_defs->nSaveMonsters = 1;
  std::vector<Unit*> corpses;
  // Tries twelve squares, two apart; a square may refuse its corpse, so at least six are asked for
  // below.
  for (i32 dx = 0; dx < 24; dx += 2)
    if (Unit* m = MonsterHere(dx, MONMODE_DEAD)) corpses.push_back(m);
  ASSERT_GE(corpses.size(), 6u);
  GameRoom* room = RoomOf(corpses.front());
  // A copy of the room's seed, taken before the first decision, is rolled in step with the real
  // one to predict each outcome.
  SeedRecord model = room->tSeed;
  i32 kept = 0, seen = 0;
  for (Unit* m : corpses) {
    // A corpse that landed in a neighbouring room would roll that room's seed and put the model
    // out of step.
    if (RoomOf(m) != room) continue;
    ++seen;
    // One outcome in three keeps the corpse: a roll of 0 stores it, 1 or 2 drops it. Stored
    // corpses pile up in the act's count, so the change is compared and not the total.
    const bool expect = SeedRoll(&model, 3) == 0;
    const i32 before = Counts().nMonsters;
    SUnitInactiveDeactivateMonster(Game(), m);
    EXPECT_EQ(Counts().nMonsters - before, expect ? 1 : 0) << "corpse " << seen;
    kept += expect ? 1 : 0;
  }
  // Equal seeds at the end show that dropped corpses used up a roll too, and that nothing else
  // drew from the room's seed.
  EXPECT_EQ(room->tSeed.dwLow, model.dwLow) << "one roll a corpse";
  EXPECT_EQ(room->tSeed.dwHigh, model.dwHigh);
  EXPECT_LT(kept, seen) << "the sample should hold both outcomes";
}

TEST_F(InactiveRooms, AMonsterComesBackWithItsIdAndItsLifeOnlyWithinTheLifeTime) {
  srvtest::Keep<i32> save(&m_defs->nSaveMonsters);
  m_defs->nSaveMonsters = 1;
  struct Case {
    i32 away;
    bool ownLife;
  };
  // The limit itself already counts as too long: one frame less keeps the wounded life, exactly
  // the limit gives full life.
  for (const Case c : {Case{0, true}, Case{SUNIT_INACTIVE_LIFE_FRAMES - 1, true},
                       Case{SUNIT_INACTIVE_LIFE_FRAMES, false}, Case{SUNIT_INACTIVE_LIFE_FRAMES + 900, false}}) {
    Unit* m = MonsterHere(0);
    ASSERT_NE(m, nullptr);
    GameRoom* room = RoomOf(m);
    const i32 full = StatsGetUnitMaxHitPoints(m);
    // Above 2, half the life is neither zero nor the full value, so the two outcomes can be told
    // apart.
    ASSERT_GT(full, 2);
    StatsSetUnitStat(m, 6, full / 2, 0);
    const u32 id = m->dwUnitId;
    const i32 cls = m->dwClassId;
    Release(room);
    // The old unit must be gone here; otherwise finding the id after the restore would prove
    // nothing.
    ASSERT_EQ(SUnitFindUnit(Game(), UNIT_MONSTER, id), nullptr);
    ASSERT_EQ(Counts().nMonsters, 1);
    // Time away is counted from the release just made, so the frame can keep growing from case to
    // case.
    Game()->nFrame += c.away;
    SUnitInactiveRestoreRoom(Game(), room);
    EXPECT_EQ(Counts().nRooms, 0) << "the node goes with its restore";
    Unit* back = SUnitFindUnit(Game(), UNIT_MONSTER, id);
    ASSERT_NE(back, nullptr) << "away " << c.away;
    EXPECT_EQ(back->dwClassId, cls);
    EXPECT_EQ(back->dwMode, u32{MONMODE_NEUTRAL});
    EXPECT_EQ(StatsGetUnitStat(back, 6, 0), c.ownLife ? full / 2 : full) << "away " << c.away;
    EXPECT_EQ(StatsGetUnitMaxHitPoints(back), full);
    // Without this the monster would still stand in the room at the next release and the expected
    // count of 1 would be wrong.
    SUnitRemove(Game(), back);
  }
}

// A town monster's walk list is taken over by its record and handed to the
// monster made again; any other monster's list goes with the unit.
TEST_F(InactiveRooms, ATownMonstersWalkListComesBackWithIt) {
  srvtest::Keep<i32> save(&m_defs->nSaveMonsters);
  m_defs->nSaveMonsters = 1;
  for (const bool town : {true, false}) {
    Unit* m = MonsterHere(0);
    ASSERT_NE(m, nullptr);
    MonStatsRecord* row = DataTablesGetMonStatsRecord(static_cast<i32>(m->dwClassId));
    ASSERT_NE(row, nullptr);
    // The flag belongs to the class row, not to the unit, so it is set after the spawn and put
    // back at the end of each round.
    srvtest::Keep<u32> flags(&row->dwFlags);
    if (town) row->dwFlags |= 1u << MONSTATS_FLAG_NPC;
    else row->dwFlags &= ~(1u << MONSTATS_FLAG_NPC);
    PresetUnitPathPoint points[] = {{0, 3, 4}, {1, 7, 9}};
    // This path lives on the stack, so the monster is given a copy from the game's pool, which can
    // outlast the unit and pass to its record.
    const PresetUnitPath walk{2, points};
    *AiGeneralGetParams(m) = PresetCopyPath(Game()->pMemPool, &walk);
    const u32 id = m->dwUnitId;
    GameRoom* room = RoomOf(m);
    Release(room);
    ASSERT_EQ(Counts().nMonsters, 1);
    SUnitInactiveRestoreRoom(Game(), room);
    Unit* back = SUnitFindUnit(Game(), UNIT_MONSTER, id);
    ASSERT_NE(back, nullptr) << town;
    const auto* list = static_cast<const PresetUnitPath*>(*AiGeneralGetParams(back));
    if (!town) {
      EXPECT_EQ(list, nullptr);
    } else if (!list) {
      ADD_FAILURE() << "the walk list was lost";
    } else {
      ASSERT_EQ(list->nPoints, 2);
      EXPECT_EQ(list->pPoints[1].nAction, 1);
      EXPECT_EQ(list->pPoints[1].nX, 7);
      EXPECT_EQ(list->pPoints[1].nY, 9);
    }
    SUnitRemove(Game(), back);
  }
}

TEST_F(InactiveRooms, TheMonsterTableDecidesWhetherAClassIsKept) {
  Unit* p = NewPlayer(-3, -3);
  ASSERT_NE(p, nullptr);
  // The player's group number is used below as the target list the monster is added to, so it must
  // be a real list.
  ASSERT_LT(p->dwTargetList, 8u);
  struct Case {
    u8 restore;
    i32 saveMonsters;
    bool dead, inPlayersList, neverStore;
    bool stored;
  };
  // The third case shows the group overruling the level: the level saves nothing, yet the living
  // monster is stored. The last shows the reverse for a corpse, dropped although restore 2
  // otherwise keeps it.
  const Case cases[] = {
      // restore 1: the level decides, a living monster of a player's group is kept
      {1, 0, false, false, false, false},
      {1, 1, false, false, false, true},
      {1, 0, false, true, false, true},
      {1, 1, false, false, true, false},
      // restore 0: never
      {0, 1, false, false, false, false},
      {0, 0, false, true, false, false},
      // restore 2: always, but a dead one of a player's group is dropped
      {2, 0, false, false, false, true},
      {2, 0, false, false, true, true},
      {2, 0, true, true, false, false},
  };
  i32 n = 0;
  for (const Case& c : cases) {
    ++n;
    Unit* m = MonsterHere(0, c.dead ? MONMODE_DEAD : MONMODE_NEUTRAL);
    ASSERT_NE(m, nullptr);
    MonStats2Record* row2 = DataTablesGetMonStats2Record(m->dwClassId);
    ASSERT_NE(row2, nullptr);
    // Both guards last until the end of the round, so the rows keep the case's values through the
    // deactivation and the restore.
    srvtest::Keep<u8> restore(&row2->nRestore);
    srvtest::Keep<i32> save(&m_defs->nSaveMonsters);
    row2->nRestore = c.restore;
    m_defs->nSaveMonsters = c.saveMonsters;
    if (c.inPlayersList) TargetsAddUnitToList(Game(), m, 0, static_cast<i32>(p->dwTargetList));
    // This flag stops storing under restore 1 but not under restore 2, as the fourth and eighth
    // cases show.
    if (c.neverStore) m->dwFlags |= 0x200;
    const u32 id = m->dwUnitId;
    GameRoom* room = RoomOf(m);
    // Only this monster is deactivated, because the player made above may stand in the same room
    // and has to stay in the game.
    SUnitInactiveDeactivateMonster(Game(), m);
    EXPECT_EQ(Counts().nMonsters, c.stored ? 1 : 0) << "case " << n;
    // The unit leaves the game whether or not a record was made of it.
    EXPECT_EQ(SUnitFindUnit(Game(), UNIT_MONSTER, id), nullptr) << "case " << n;
    // Runs for dropped monsters too, to show that nothing comes back, and uses up the record so
    // the next case counts from zero.
    SUnitInactiveRestoreRoom(Game(), room);
    Unit* back = SUnitFindUnit(Game(), UNIT_MONSTER, id);
    EXPECT_EQ(back != nullptr, c.stored) << "case " << n;
    if (back && c.inPlayersList) {
      // Membership of the player's group is enough to be stored but is not itself restored: the
      // monster returns with alignment 0 and in no target list.
      EXPECT_EQ(UnitGetAlignment(back), 0) << "case " << n;
      EXPECT_EQ(back->dwTargetList, SUNIT_NO_TARGET_LIST) << "case " << n;
    }
    if (back) SUnitRemove(Game(), back);
  }
}

// Two base classes keep one AI parameter, two classes their rolled figure
// pieces (one, or a pair of one roll); every other monster comes back with
// a fresh AI record and fresh pieces.
TEST_F(InactiveRooms, TheClassesThatKeepAnAiParameterOrTheirPiecesGetThemBack) {
  srvtest::Keep<i32> save(&m_defs->nSaveMonsters);
  m_defs->nSaveMonsters = 1;
  // Spawned only to learn the class number behind the name, then removed.
  Unit* husk = MonsterHere(0);
  ASSERT_NE(husk, nullptr);
  const u32 huskClass = husk->dwClassId;
  SUnitRemove(Game(), husk);
  MonStatsRecord* huskRow = DataTablesGetMonStatsRecord(static_cast<i32>(huskClass));
  ASSERT_NE(huskRow, nullptr);
  struct Case {
    u32 cls;     // 0: the husk
    u16 baseId;  // 0: as loaded
    i32 keptParameter;
    i32 keptPieces;  // 1: piece 10, 2: pieces 10 and 11 of one value
  };
  // Base class 68 keeps the third parameter, so 41, 42, 43 come back as 0, 0, 43; base class 543
  // keeps the first and gives 41, 0, 0. Classes 311 and 312 lose all three parameters but keep
  // pieces.
  const Case cases[] = {
      {0, 68, 3, 0}, {0, 543, 1, 0}, {0, 0, 0, 0}, {311, 0, 0, 1}, {312, 0, 0, 2},
  };
  constexpr i32 kParameters[3] = {41, 42, 43};
  constexpr u8 kPiece = 9, kOther = 7;  // outside the four a roll gives
  i32 n = 0;
  for (const Case& c : cases) {
    ++n;
    const u32 cls = c.cls ? c.cls : huskClass;
    MonStatsRecord* row = DataTablesGetMonStatsRecord(static_cast<i32>(cls));
    ASSERT_NE(row, nullptr) << "case " << n;
    // Each class stored through the husk's own kept row.
    srvtest::Keep<u16> ex(&row->wMonStatsEx);
    srvtest::Keep<u16> base(&row->wBaseId);
    // Classes 311 and 312 would otherwise follow their own restore rule, and the case could fail
    // for a reason that has nothing to do with pieces.
    row->wMonStatsEx = huskRow->wMonStatsEx;
    if (c.baseId) row->wBaseId = c.baseId;
    std::istringstream in(Run("spawn " + std::to_string(cls) + " " + std::to_string(m_x) + " " + std::to_string(m_y)));
    std::string word;
    u32 made = 0;
    in >> word >> made;
    Unit* m = word == "monster" ? SUnitFindUnit(Game(), UNIT_MONSTER, made) : nullptr;
    ASSERT_NE(m, nullptr) << "case " << n;
    // No value is zero, so a parameter that reads 0 after the restore was certainly not kept.
    for (i32 k = 1; k <= 3; ++k) AiGeneralSetParam(m, k, kParameters[k - 1]);
    MonsterData* d = static_cast<MonsterData*>(m->uTypeData);
    // The two pieces get different values on purpose. For class 312 both must return as 9, which
    // shows that the value of piece 10 is used for the pair; for class 311 piece 11 is rolled anew
    // and can be neither 9 nor 7.
    d->anComponents[10] = kPiece;
    d->anComponents[11] = kOther;
    const u32 id = m->dwUnitId;
    GameRoom* room = RoomOf(m);
    Release(room);
    ASSERT_EQ(SUnitFindUnit(Game(), UNIT_MONSTER, id), nullptr) << "case " << n;
    SUnitInactiveRestoreRoom(Game(), room);
    Unit* back = SUnitFindUnit(Game(), UNIT_MONSTER, id);
    ASSERT_NE(back, nullptr) << "case " << n;
    for (i32 k = 1; k <= 3; ++k)
      EXPECT_EQ(AiGeneralGetParam(back, k), k == c.keptParameter ? kParameters[k - 1] : 0)
          << "case " << n << " parameter " << k;
    const MonsterData* b = static_cast<MonsterData*>(back->uTypeData);
    EXPECT_EQ(b->anComponents[10] == kPiece, c.keptPieces > 0) << "case " << n;
    EXPECT_EQ(b->anComponents[11] == kPiece, c.keptPieces == 2) << "case " << n;
    EXPECT_NE(b->anComponents[11], kOther) << "case " << n << ": piece 11 is rolled or kept as 10";
    SUnitRemove(Game(), back);
  }
}

TEST_F(InactiveRooms, AStoredItemKeepsItsIdAndSeedAndLiesAtLeastTheGroundTimeAgain) {
  GameRoom* room = Spot();
  ASSERT_NE(room, nullptr);
  struct Case {
    i32 expiryFromNow;  // 0: never expires
    i32 expectFromNow;
  };
  // The time left is raised to the minimum but never cut: 100 frames become
  // SUNIT_INACTIVE_ITEM_FRAMES, while 5000 frames beyond that stay as they are. Zero means no
  // expiry and must not be turned into a time.
  const Case cases[] = {{100, SUNIT_INACTIVE_ITEM_FRAMES},
                        {0, 0},
                        {SUNIT_INACTIVE_ITEM_FRAMES + 5000, SUNIT_INACTIVE_ITEM_FRAMES + 5000}};
  for (const Case& c : cases) {
    Unit* helm = GroundItem("cap ", room);
    ASSERT_NE(helm, nullptr);
    ASSERT_EQ(UnitGetRoom(helm), room);
    // The zero is passed on as it is; adding the current frame to it would make a lasting item
    // expire at once.
    ItemsSetGroundExpiry(helm, c.expiryFromNow ? static_cast<u32>(Game()->nFrame + c.expiryFromNow) : 0u);
    const u32 seed = helm->dwInitSeed, id = helm->dwUnitId;
    const i32 cls = helm->dwClassId;
    Release(room);
    ASSERT_TRUE(InRoom(room, UNIT_ITEM).empty());
    EXPECT_EQ(Counts().nItems, 1);
    SUnitInactiveRestoreRoom(Game(), room);
    std::vector<Unit*> items = InRoom(room, UNIT_ITEM);
    // Exactly one item shows that the restore neither lost nor doubled it.
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->dwClassId, cls);
    EXPECT_EQ(items[0]->dwInitSeed, seed);
    // The same item to the clients that saw it: its id too.
    EXPECT_EQ(items[0]->dwUnitId, id);
    EXPECT_EQ(SUnitFindUnit(Game(), UNIT_ITEM, id), items[0]);
    EXPECT_EQ(Expiry(items[0]),
              c.expectFromNow ? static_cast<u32>(Game()->nFrame + c.expectFromNow) : 0u);
    SUnitRemove(Game(), items[0]);
  }
}

TEST_F(InactiveRooms, TheCleanUpFreesOnlyItemsWhoseTimeLiesBeforeTheFrame) {
  GameRoom* room = Spot();
  ASSERT_NE(room, nullptr);
  // A frame well above zero keeps the offset of -1 from giving 0, which would mean an item that
  // never expires.
  Game()->nFrame = 30000;
  for (i32 offset : {-1, 0, 1}) {
    Unit* item = GroundItem("cap ", room);
    ASSERT_NE(item, nullptr);
    ItemsSetGroundExpiry(item, static_cast<u32>(Game()->nFrame + offset));
  }
  Release(room);
  ASSERT_EQ(Counts().nItems, 3);
  // The items expire at 29999, 30000 and 30001. At frame 30000 only the first lies before the
  // frame and is freed.
  SUnitInactiveExpireItems(Game(), Act());
  EXPECT_EQ(Counts().nItems, 2) << "an item whose time equals the frame stays";
  // At frame 30001 the item of 30000 is past its time, though no clean-up has run since, so the
  // restore itself must leave it out. The item of 30001 equals the frame and returns.
  Game()->nFrame += 1;
  SUnitInactiveRestoreRoom(Game(), room);
  EXPECT_EQ(InRoom(room, UNIT_ITEM).size(), 1u) << "an item past its time comes back as nothing";
}

// Adds what the object tests share: an object placed on a probed square, its pending events, its
// state byte, and a class row that may be edited. The guards are members, so edits made after
// KeptRow returns last until the fixture is destroyed.
class InactiveRoomsObjects : public InactiveRooms {
 protected:
  // The room is handed back through the pointer, and is null when no square was found; the object
  // is then null as well.
  Unit* ObjectHere(i32 cls, u32 mode, GameRoom** room) {
    *room = Spot();
    return *room ? SUnitCreatePreset(Game(), *room, UNIT_OBJECT, cls, m_spotX, m_spotY, mode) : nullptr;
  }
  std::vector<i32> EventFrames(Unit* u, u8 type) {
    std::vector<i32> out;
    for (TimedEventRecord* e = u->pTimedEvents; e; e = e->pUnitNext)
      if (e->nType == type) out.push_back(e->nFrame);
    // The unit's event list is not taken to be in time order, so the frames are sorted before they
    // are compared with a rising list.
    std::sort(out.begin(), out.end());
    return out;
  }
  // The byte holds the charges in the charge test; in the others it is simply a value that has to
  // survive.
  static u8 State(Unit* o) { return static_cast<ObjectData*>(o->uTypeData)->nObjectCode1; }
  // The class's row, and a level that keeps its units, for this test only.
  ObjectsRecord* KeptRow(i32 cls) {
    ObjectsRecord* row = DataTablesGetObjectsRecord(cls);
    if (!row) return nullptr;
    // Saves the whole row before the caller edits it. Call this once per test, since a second call
    // would save values that are already changed.
    m_row = std::make_unique<srvtest::Keep<ObjectsRecord>>(row);
    m_save = std::make_unique<srvtest::Keep<i32>>(&m_defs->nSaveMonsters);
    m_defs->nSaveMonsters = 1;
    return row;
  }
  std::unique_ptr<srvtest::Keep<ObjectsRecord>> m_row;
  std::unique_ptr<srvtest::Keep<i32>> m_save;
};

TEST_F(InactiveRoomsObjects, AChargeObjectRefillsOneChargeAndSchedulesTheRest) {
  constexpr i32 kClass = 6;
  ObjectsRecord* row = KeptRow(kClass);
  ASSERT_NE(row, nullptr);
  row->nSubClass = 0x20;
  row->nRestore = 1;
  // Here 100 is the number of frames between refills and 3 the charges per mode, so an object is
  // full at twice that, 6 charges.
  row->nParm[0] = 100;
  row->nParm[2] = 3;
  struct Case {
    u8 stored;
    i32 away;
    u8 charges;
    u32 mode;
  };
  // Charges up to twice the per-mode count; the mode falls as they fill.
  const Case cases[] = {{2, 150, 3, 1}, {2, 50, 2, 2}, {0, 1000, 1, 2}, {5, 500, 6, 0}};
  for (const Case& c : cases) {
    GameRoom* room = nullptr;
    Unit* o = ObjectHere(kClass, 1, &room);
    ASSERT_NE(o, nullptr);
    static_cast<ObjectData*>(o->uTypeData)->nObjectCode1 = c.stored;
    Release(room);
    ASSERT_EQ(Counts().nUnits, 1);
    Game()->nFrame += c.away;
    SUnitInactiveRestoreRoom(Game(), room);
    std::vector<Unit*> back = InRoom(room, UNIT_OBJECT);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(State(back[0]), c.charges) << "stored " << int(c.stored) << " away " << c.away;
    EXPECT_EQ(back[0]->dwMode, c.mode) << "stored " << int(c.stored) << " away " << c.away;
    std::vector<i32> want;
    // One event is due for each missing charge, counted from the restore. With 3 charges they lie
    // 100, 200 and 300 frames ahead, so the 50 frames left over from an absence of 150 are not
    // credited; a full object has no event.
    for (i32 k = 1; k <= 6 - c.charges; ++k) want.push_back(Game()->nFrame + k * 100);
    EXPECT_EQ(EventFrames(back[0], 2), want) << "stored " << int(c.stored);
    SUnitRemove(Game(), back[0]);
  }
}

TEST_F(InactiveRoomsObjects, AnOpenedObjectWithoutAStandingAnimationComesBackInItsSecondMode) {
  constexpr i32 kClass = 3;
  ObjectsRecord* row = KeptRow(kClass);
  ASSERT_NE(row, nullptr);
  row->nRestore = 1;
  row->nRestoreVirgins = 0;
  row->nSubClass = 0;
  struct Case {
    u8 cycle1, mode2;
    u32 back;
  };
  // Mode 1 turns into mode 2 only when it has no cycling animation and the class has a mode 2. In
  // the second case the animation exists, in the third mode 2 is missing, and both come back in
  // mode 1.
  for (const Case c : {Case{0, 1, 2}, Case{1, 1, 1}, Case{0, 0, 1}}) {
    row->nCycleAnim[1] = c.cycle1;
    row->nMode[2] = c.mode2;
    GameRoom* room = nullptr;
    Unit* o = ObjectHere(kClass, 1, &room);
    ASSERT_NE(o, nullptr);
    // Written directly, so the release sees mode 1 whatever mode the creation settled on.
    o->dwMode = 1;
    // An arbitrary mark that must come back unchanged even when the mode does not.
    static_cast<ObjectData*>(o->uTypeData)->nObjectCode1 = 9;
    Release(room);
    SUnitInactiveRestoreRoom(Game(), room);
    std::vector<Unit*> back = InRoom(room, UNIT_OBJECT);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0]->dwMode, c.back) << int(c.cycle1) << " " << int(c.mode2);
    EXPECT_EQ(State(back[0]), 9);
    SUnitRemove(Game(), back[0]);
  }
}

TEST_F(InactiveRoomsObjects, AnObjectWhoseRowForbidsRestoringIsDropped) {
  constexpr i32 kClass = 3;
  ObjectsRecord* row = KeptRow(kClass);
  ASSERT_NE(row, nullptr);
  struct Case {
    u8 restore, virgins;
    u32 mode;
    u8 operate;
    bool stored;
  };
  // Restore 0 drops the object, and so does an operate byte of 2 on a class that is otherwise
  // kept. With nRestoreVirgins set, only an object still in mode 0 is stored; the same object in
  // mode 1 is dropped.
  const Case cases[] = {{1, 0, 0, 0, true}, {0, 0, 0, 0, false}, {1, 0, 0, 2, false},
                        {1, 1, 0, 0, true}, {1, 1, 1, 0, false}};
  for (const Case& c : cases) {
    row->nRestore = c.restore;
    row->nRestoreVirgins = c.virgins;
    GameRoom* room = nullptr;
    Unit* o = ObjectHere(kClass, c.mode, &room);
    ASSERT_NE(o, nullptr);
    // Mode and operate byte are set after the creation, so the decision rests on the case's values
    // and not on what the creation gave.
    o->dwMode = c.mode;
    o->nOperateByte = c.operate;
    Release(room);
    // A dropped object leaves the room just as a stored one does; only the count tells them apart.
    EXPECT_TRUE(InRoom(room, UNIT_OBJECT).empty());
    EXPECT_EQ(Counts().nUnits, c.stored ? 1 : 0) << int(c.restore) << int(c.virgins) << c.mode << int(c.operate);
    // Turns the record back into a unit and removes it, so the next case finds neither a record
    // nor an object.
    SUnitInactiveRestoreRoom(Game(), room);
    for (Unit* u : InRoom(room, UNIT_OBJECT)) SUnitRemove(Game(), u);
  }
}

TEST_F(InactiveRooms, RemovingARecordTakesTheFirstOfItsClassOnly) {
  srvtest::Keep<i32> save(&m_defs->nSaveMonsters);
  m_defs->nSaveMonsters = 1;
  Unit* a = MonsterHere(0);
  Unit* b = MonsterHere(2);
  ASSERT_TRUE(a && b);
  const i32 cls = a->dwClassId;
  GameRoom* room = RoomOf(a);
  SUnitInactiveDeactivateMonster(Game(), a);
  SUnitInactiveDeactivateMonster(Game(), b);
  ASSERT_EQ(Counts().nMonsters, 2);
  // A class number with no record must leave both records alone, so a miss does not fall back to
  // some other monster.
  SUnitInactiveRemoveRecord(Game(), UNIT_MONSTER, cls + 1, Act());
  EXPECT_EQ(Counts().nMonsters, 2) << "no record of another class";
  // Both records match this class, yet one call takes only one of them: the count goes from 2 to
  // 1.
  SUnitInactiveRemoveRecord(Game(), UNIT_MONSTER, cls, Act());
  EXPECT_EQ(Counts().nMonsters, 1);
  SUnitInactiveRestoreRoom(Game(), room);
  for (Unit* u : InRoom(room, UNIT_MONSTER)) SUnitRemove(Game(), u);
}

TEST_F(InactiveRooms, AStoredCorpseIsSeenOnlyAtItsRoomsOrigin) {
  Unit* m = MonsterHere(0, MONMODE_DEAD);
  ASSERT_NE(m, nullptr);
  MonStats2Record* row2 = DataTablesGetMonStats2Record(m->dwClassId);
  srvtest::Keep<u8> restore(&row2->nRestore);
  // Restore 2 stores the corpse whatever the level says, so the test does not hang on the room's
  // roll.
  row2->nRestore = 2;
  const i32 cls = m->dwClassId;
  GameRoom* room = RoomOf(m);
  // Every position is read now, because the corpse no longer exists once it is deactivated.
  const i32 ox = room->tRoomCoords.nGameX, oy = room->tRoomCoords.nGameY;
  const i32 mx = UnitGetX(m), my = UnitGetY(m);
  EXPECT_TRUE(SUnitInactiveHasDeadMonster(Game(), room, mx, my, cls)) << "a corpse still lying there";
  SUnitInactiveDeactivateMonster(Game(), m);
  ASSERT_EQ(Counts().nMonsters, 1);
  // Once stored, the corpse answers to the room's origin and no longer to the square where it lay.
  EXPECT_TRUE(SUnitInactiveHasDeadMonster(Game(), room, ox, oy, cls));
  EXPECT_FALSE(SUnitInactiveHasDeadMonster(Game(), room, ox, oy, cls + 1));
  // If the corpse happened to lie on the origin itself, this check would contradict the one above,
  // so it is left out then.
  if (mx != ox || my != oy) EXPECT_FALSE(SUnitInactiveHasDeadMonster(Game(), room, mx, my, cls));
  EXPECT_FALSE(SUnitInactiveHasDeadMonster(Game(), room, ox + 1, oy, cls));
  SUnitInactiveRestoreRoom(Game(), room);
  for (Unit* u : InRoom(room, UNIT_MONSTER)) SUnitRemove(Game(), u);
}

}  // namespace
