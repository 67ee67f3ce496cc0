// The second act's later scripts on a real game: the hidden way from the
// joined staff to the speaking object of its level, the act boss's chamber,
// kill and closing, and the two speech quests of NPCs 377 and 378. The damage
// world's level and town count as the second act; a level of the act itself
// is reached by a warp where a script asks where a player stands.
#include "QuestActKit.h"

#include <set>

#include "VqCommon/DATATBLS/Missiles.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqGame/Ai/AiTatics.h"
#include "VqGame/GAME/Level.h"
#include "VqGame/QUESTS/A2Scripts.h"
#include "VqGame/UNIT/Party.h"
#include "VqGame/UNIT/SUnitMove.h"

namespace {

using namespace questtest;
using srvtest::Keep;

// The class is only a carrier. Tests lend its record another init function, or hand the unit
// straight to an operate function, so what the object does comes from that function and not from
// class 4.
constexpr i32 kPlainObject = 4;
constexpr i32 kMarkerClass = 122, kWayClass = 318, kReceptacleClass = 152, kChamberClass = 100;

// One fixture serves the suites below. QuestsAct2Way and QuestsAct2Boss are aliases of it, so they
// differ in suite name alone, while the two speech suites derive empty classes from it. A helper
// added here is therefore visible to them too.
class QuestsAct2Late : public QuestActKit {
 protected:
  QuestsAct2Late() : QuestActKit(1) {}
  // A plain object beside the unit, made through the init row.
  Unit* Made(Unit* near, u8 initFn) {
    // The Keep is taken before the row is written and lives until Object has returned, so the
    // borrowed init function is in force during creation and the table row does not stay changed
    // for the next object. Two calls with different functions, such as 37 and then 21, can follow
    // each other in one test.
    Keep<ObjectsRecord> keep(DataTablesGetObjectsRecord(kPlainObject));
    DataTablesGetObjectsRecord(kPlainObject)->nInitFn = initFn;
    return Object(near, kPlainObject);
  }
  // The first unit of the type and class in the unit's room and those beside it.
  static Unit* FindUnit(Unit* near, u32 type, i32 cls) {
    // The search covers only the rooms around the given unit, so a unit placed farther off counts
    // as not found. With several matches the first in room order is returned, and callers have to
    // check for null before they use the result.
    for (GameRoom* r : Around(near))
      for (Unit* u = *DungeonGetRoomUnitList(r); u; u = u->ptRoomNext)
        if (u->eType == type && static_cast<i32>(u->dwClassId) == cls) return u;
    return nullptr;
  }
  // The texts offered of the NPC's own speech range.
  std::vector<u16> TalkOf(Unit* player, Unit* npc) {
    const auto [first, last] = RangeOf(static_cast<i32>(npc->dwClassId));
    std::vector<u16> t = Talk(player, npc);
    // An NPC can speak for several quests at once. Dropping the ids outside the range, whose two
    // ends are both included, lets a test compare the whole list exactly: for NPC 331 the texts
    // 185 and 189 stay and 190 goes.
    std::erase_if(t, [&](u16 id) { return id < first || id > last; });
    return t;
  }
  // An NPC without a row here gets the full range of u16, so TalkOf then filters nothing. An exact
  // comparison for a new NPC needs its own row first.
  static std::pair<u16, u16> RangeOf(i32 npcClass) {
    if (npcClass == 331) return {185, 189};
    if (npcClass == 377) return {59, 63};
    return {0, 0xFFFF};
  }
  // Asks the quest's news callback directly with the player's current flags and passes null for
  // the NPC unit, so the answer depends on the class number, the player and the game. The callback
  // is called unchecked: questId must name a quest that has one.
  bool News(i32 questId, Unit* p, i32 npcClass) {
    QuestControl* q = Q(questId);
    return q->pfnNpcNews(q, npcClass, p, Flags(p), nullptr) != 0;
  }
  // Warps the player into a level of the second act; false when it did not land.
  bool Into(Unit* p, i32 level) {
    LevelWarpPlayer(Game(), p, level, 0);
    // The room is tested first because the level is read from it. A warp that leaves the player
    // without a room thus reads as false, and callers assert on the result before relying on where
    // the player stands.
    return UnitGetRoom(p) && DungeonGetLevelId(UnitGetRoom(p)) == level;
  }
};

// ---- the hidden way ----

using QuestsAct2Way = QuestsAct2Late;

// Walks quest 11 from state 1 to 4 while its marks go into flag index 12. The shown state is
// checked apart from the state because it moves at other moments: the telling gives state 2 at
// once, but the log shows 2 only after the player has left the teller.
TEST_F(QuestsAct2Way, TheWayOpensFromTheJoinedStaffThroughTheTellingAndTheGuide) {
  Unit* a = Joined("A");
  Unit* b = Joined("B");
  QuestControl* q = Q(11);
  Unit* teller = Npc(177);
  EXPECT_FALSE(Offers(a, teller, 373)) << "nothing to tell before the staff is joined";
  QuestsOnCubeMadeQuestItem9(Game(), a);
  EXPECT_EQ(q->nState, 1);
  EXPECT_EQ(q->nShownState, 1);
  EXPECT_TRUE(News(11, a, 177));
  EXPECT_TRUE(Offers(a, teller, 373));
  EXPECT_FALSE(A2Q4WayIsOpen(Game()));

  SpeechEnded(a, teller, 373);
  EXPECT_EQ(q->nState, 2);
  EXPECT_TRUE(A2Q4WayIsOpen(Game()));
  // Player b never spoke to the teller. The mark on him shows that progress is written to the
  // players in the game and not only to the one who listened.
  EXPECT_TRUE(Bit(b, 12, 2)) << "every player keeps the mark of the telling";
  EXPECT_EQ(q->nShownState, 1) << "shown once the player leaves the teller";
  QuestsTriggerEvent2(Game(), a, teller);
  EXPECT_EQ(q->nShownState, 2);
  // The leave handler removes itself after it has moved the shown state, so a later leave finds no
  // handler in that slot.
  EXPECT_EQ(q->apfnEvents[QUEST_EVENT_NPC_DEACTIVATE], nullptr);

  Unit* guide = Npc(201);
  EXPECT_TRUE(News(11, a, 201));
  EXPECT_TRUE(Offers(a, guide, 377));
  SpeechEnded(a, guide, 377);
  EXPECT_EQ(q->nState, 3);
  EXPECT_EQ(q->nShownState, 3);
  EXPECT_TRUE(Bit(b, 12, 3));

  // The two numbers are the level left and the level entered. The pair 41 to 42 starts outside the
  // town and changes nothing, while 40 to 41 starts in the town and moves state 3 to 4.
  QuestsTriggerEvent3(Game(), 41, 42, a);
  EXPECT_EQ(q->nState, 3) << "only leaving the town moves it";
  QuestsTriggerEvent3(Game(), 40, 41, a);
  EXPECT_EQ(q->nState, 4);
  EXPECT_TRUE(Bit(a, 12, 4)) << "in the hidden level's state while shown 3";
  // Entering level 74 raises only the shown state, from 3 to 4, and gives mark 5. The restore test
  // further down relies on the same pairs: mark 4 means shown 3 and mark 5 means shown 4, both
  // with state 4.
  QuestsTriggerEvent3(Game(), 41, 74, b);
  EXPECT_EQ(q->nShownState, 4);
  EXPECT_TRUE(Bit(b, 12, 5));
}

TEST_F(QuestsAct2Way, TheWayObjectTakesTheOpenModeWhenTheWayOpenedFirst) {
  Keep<ObjectsRecord> way(DataTablesGetObjectsRecord(kWayClass));
  DataTablesGetObjectsRecord(kWayClass)->nInitFn = 30;
  // Both orders have to end in mode 2. If the telling comes first, the object is created already
  // open; if the marker comes first, it starts in mode 0 and the speech has to find the existing
  // object and switch it. Fresh keeps the first order's opened way out of the second case.
  for (bool openedFirst : {false, true}) {
    Fresh();
    Unit* a = Joined("A");
    if (openedFirst) SpeechEnded(a, Npc(177), 373);
    Unit* marker = Object(a, kMarkerClass);
    ASSERT_NE(marker, nullptr);
    QuestsObjectEventHook(Game(), marker);
    QuestsObjectEventHook(Game(), marker);
    EXPECT_EQ(Near(marker, UNIT_OBJECT, kWayClass), 1) << "one way object, however often the marker calls";
    Unit* made = FindUnit(marker, UNIT_OBJECT, kWayClass);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->dwMode, openedFirst ? 2u : 0u) << openedFirst;
    if (!openedFirst) {
      SpeechEnded(a, Npc(177), 373);
      EXPECT_EQ(made->dwMode, 2u) << "the existing way opens with the telling";
    }
  }
}

TEST_F(QuestsAct2Way, Npc331TellsTheFirstSpeechThenOneOfTheLaterAtRandom) {
  Unit* a = Joined("A");
  Unit* second = Npc(331);
  EXPECT_EQ(TalkOf(a, second), (std::vector<u16>{186}));
  EXPECT_TRUE(News(11, a, 331));
  SpeechEnded(a, second, 186);
  EXPECT_TRUE(Bit(a, 12, 7));
  EXPECT_FALSE(News(11, a, 331));
  SpeechEnded(a, Npc(177), 373);
  std::set<u16> heard;
  // The later speech is drawn at random, so one call proves nothing about the set. With even,
  // independent draws from three texts, a given one is missed forty times with a chance of
  // (2/3)^40, about one in eleven million. The set comparison also fails if the first speech, 186,
  // comes back.
  for (i32 i = 0; i < 40; ++i)
    for (u16 t : TalkOf(a, second)) heard.insert(t);
  EXPECT_EQ(heard, (std::set<u16>{187, 188, 189}));
  EXPECT_TRUE(News(11, a, 331)) << "the way opened before its object: the later speech is news";
  SpeechEnded(a, second, 188);
  EXPECT_TRUE(Bit(a, 12, 8));
  EXPECT_FALSE(News(11, a, 331));
}

// Follows the guide through its three placings: at its marker, near the way when a player leaves
// the town, and beside the way object on arrival. The order matters, because the second placing
// needs the way object, and the walk needs quest 13 to have started.
TEST_F(QuestsAct2Way, TheGuideWaitsAtItsMarkerAndWalksThePlayersToTheWay) {
  Unit* a = Joined("A");
  Unit* marker = Made(a, 18);
  ASSERT_NE(marker, nullptr);
  ASSERT_EQ(Near(a, UNIT_MONSTER, 201), 1) << "the guide stands at its marker";
  // No way object yet: leaving the town takes the guide away and places none.
  QuestsTriggerEvent3(Game(), 40, 41, a);
  EXPECT_EQ(Near(a, UNIT_MONSTER, 201), 0);

  Keep<ObjectsRecord> way(DataTablesGetObjectsRecord(kWayClass));
  DataTablesGetObjectsRecord(kWayClass)->nInitFn = 30;
  Unit* wayMarker = Object(a, kMarkerClass);
  QuestsObjectEventHook(Game(), wayMarker);
  Unit* wayObject = FindUnit(a, UNIT_OBJECT, kWayClass);
  ASSERT_NE(wayObject, nullptr);
  QuestsTriggerEvent3(Game(), 40, 41, a);
  Unit* guide = FindUnit(a, UNIT_MONSTER, 201);
  ASSERT_NE(guide, nullptr) << "placed near the way once it exists";
  EXPECT_FALSE(A2Q4GuideFree(Game())) << "the lair quest, the final quest and the way all wait: the guide stays";
  // Sets the state directly instead of ending speech 373, so only the condition read by
  // A2Q4GuideFree changes and the guide's surroundings stay as they were.
  QuestsChangeState(Q(11), 2);
  EXPECT_TRUE(A2Q4GuideFree(Game())) << "the way was told";

  // Each step reports through both flags. Normal set leaves the guide to its ordinary think, hold
  // set keeps it in place, and neither set means that it was sent walking. The pair is therefore
  // checked together after a step that should walk.
  BOOL normal = 0, hold = 0;
  A2Q4GuideStep(Game(), guide, &normal, &hold);
  EXPECT_TRUE(normal) << "the final quest has not started";
  QuestsChangeState(Q(13), 1);
  A2Q4GuideStep(Game(), guide, &normal, &hold);
  EXPECT_FALSE(normal);
  EXPECT_FALSE(hold) << "a player near the way: the guide walks";
  // The guide walks to a point taken from the marker and not from the way object: two less in x
  // and one less in y. With a marker at (100, 50) that is (98, 49).
  const i32 wx = UnitGetX(wayMarker) - 2, wy = UnitGetY(wayMarker) - 1;
  // Where the guide was placed depends on free squares near the way. If it already stands within 2
  // of the point, the next step is the arrival, so the checks of a guide still on its way apply
  // only beyond that distance.
  if (AiTaticsGetDistanceToPoint(guide, wx, wy) > 2) {
    A2Q4GuideStep(Game(), guide, &normal, &hold);
    EXPECT_FALSE(normal);
    EXPECT_FALSE(hold) << "still far: it walks again";
    EXPECT_FALSE(A2Q4SecondMayWander(Game()));
    i32 x = 0, y = 0;
    EXPECT_TRUE(A2Q4SecondTarget(Game(), &x, &y));
    // Beside the way's point, on a square the way object leaves free.
    bool moved = false;
    // The squares are tried in order, and once one teleport succeeds the moved flag stops the
    // rest. Several are listed because the way object can block some of them; the assertion below
    // fails when none accepts the guide.
    for (auto [dx, dy] : std::vector<std::pair<i32, i32>>{{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 1}, {2, 0}, {0, 2}})
      if (!moved && SUnitTeleport(Game(), guide, nullptr, wx + dx, wy + dy, 1, 1)) moved = true;
    ASSERT_TRUE(moved);
  }
  EXPECT_FALSE(A2Q4GuideArrived(Game()));
  A2Q4GuideStep(Game(), guide, &normal, &hold);
  EXPECT_TRUE(hold);
  EXPECT_LE(AiTaticsGetDistanceToPoint(guide, UnitGetX(wayObject) + 4, UnitGetY(wayObject)), 4) << "moved beside the way";
  // Asking also consumes the arrival: the first call answers true and the second false. A caller
  // that asks twice in one think would lose the answer, so it has to keep the first result.
  EXPECT_TRUE(A2Q4GuideArrived(Game()));
  EXPECT_FALSE(A2Q4GuideArrived(Game())) << "told once";
  A2Q4GuideStep(Game(), guide, &normal, &hold);
  EXPECT_TRUE(normal) << "after the arrival the think acts on its own";
}

// The four players separate the rules. Players a and b stand in level 74 and complete, though b is
// outside the party; c is only in the party and shares the waiting reward; d joins after the
// completion and gets nothing from a second use.
TEST_F(QuestsAct2Way, TheSpeakerCompletesForThoseInItsLevelAndOnlyItsListenerGetsThePortal) {
  Unit* a = Joined("A");
  Unit* b = Joined("B");
  Unit* c = Joined("C");
  QuestsOnCubeMadeQuestItem9(Game(), a);
  const u16 party = PartyCreate(Game());
  PartyAddMember(Game(), party, a);
  PartyAddMember(Game(), party, c);
  ASSERT_TRUE(Into(a, 74));
  ASSERT_TRUE(Into(b, 74));
  Unit* speaker = Object(a, kPlainObject);
  ASSERT_NE(speaker, nullptr);
  EXPECT_EQ(Operate(a, speaker, ObjOperateHiddenLevelSpeaker), 1);
  EXPECT_EQ(speaker->dwMode, 1u);
  EXPECT_EQ(Q(11)->nState, 5);
  for (Unit* p : {a, b}) {
    for (i32 bit : {0, 1, 7, 8, 13}) EXPECT_TRUE(Bit(p, 12, bit)) << bit;
    EXPECT_FALSE(Bit(p, 12, 2)) << "the progress marks are cleared";
  }
  EXPECT_TRUE(Bit(c, 12, 1)) << "a party member in the act shares it";
  Unit* d = Joined("D");
  EXPECT_EQ(Operate(a, speaker, ObjOperateHiddenLevelSpeaker), 1);
  EXPECT_FALSE(Bit(d, 12, 0)) << "completed once";

  // The speech ended: only a player in the listen room gets the one portal.
  Unit* moved = Joined("Moved");
  // A listener outside the room still moves the shown state to 5 but leaves the game flag unset.
  // That flag is what the one portal goes with, so a's speech afterwards can still open it, and
  // b's, coming after a's, cannot.
  SpeechEnded(moved, nullptr, 396);
  EXPECT_EQ(QuestsGetGameFlag(Game(), 12, QUEST_FLAG_CHANGED), 0);
  EXPECT_EQ(Q(11)->nShownState, 5);
  SpeechEnded(a, nullptr, 396);
  EXPECT_EQ(QuestsGetGameFlag(Game(), 12, QUEST_FLAG_CHANGED), 1);
  const i32 portals = Near(a, UNIT_OBJECT, 60);
  EXPECT_EQ(portals, 1);
  SpeechEnded(b, nullptr, 396);
  EXPECT_EQ(Near(a, UNIT_OBJECT, 60), portals) << "the first listener's portal is the only one";

  // The reward is collected from a townsperson.
  Unit* npc = Npc(177);
  EXPECT_TRUE(Offers(a, npc, 399));
  SpeechEnded(a, npc, 399);
  EXPECT_FALSE(Bit(a, 12, 1));
  EXPECT_TRUE(QuestsHasPlayer(Q(11), a->dwUnitId));
}

TEST_F(QuestsAct2Way, TheFirstPlayersMarksRestoreTheWay) {
  struct Case {
    i32 bit;
    u8 shown, state;
    bool open;
  };
  // Each row sets a single mark, and -1 sets none. Marks 4 and 5 both restore state 4 and differ
  // only in the shown state, 3 or 4. The mark has to be on the player before QuestsPlayerLoaded
  // runs, because that call turns it into the game's state.
  for (const Case& c : std::vector<Case>{{5, 4, 4, true}, {4, 3, 4, true}, {3, 3, 3, true}, {2, 2, 2, true},
                                         {-1, 0, 0, false}}) {
    Fresh();
    Unit* p = Player("P");
    if (c.bit >= 0) SetBit(p, 12, c.bit);
    QuestsPlayerLoaded(Game(), p, 0);
    EXPECT_EQ(Q(11)->nShownState, c.shown) << c.bit;
    EXPECT_EQ(Q(11)->nState, c.state) << c.bit;
    EXPECT_EQ(A2Q4WayIsOpen(Game()) != 0, c.open) << c.bit;
  }
}

// ---- the act boss ----

using QuestsAct2Boss = QuestsAct2Late;

// Separates three outcomes of one placing. Players a and b complete and lose their parts, done is
// in the party but had completed before and keeps them, and other is outside the party and is left
// alone. The chamber opens later, by a timer.
TEST_F(QuestsAct2Boss, PlacingTheStaffCompletesTheStaffQuestForThePartyAndOpensTheChamberAfterTheDelay) {
  Keep<MissilesRecord> range(DataTablesGetMissileRecord(338));
  DataTablesGetMissileRecord(338)->nRange = 155;  // (155 - 75) / 20: four ticks
  Unit* a = Joined("A");
  Unit* b = Joined("B");
  Unit* done = Joined("Done");
  Unit* other = Joined("Other");
  const u16 party = PartyCreate(Game());
  for (Unit* p : {a, b, done}) PartyAddMember(Game(), party, p);
  SetBit(done, 10, QUEST_FLAG_COMPLETED);
  for (Unit* p : {a, b, done, other})
    for (const char* code : {"vip ", "msf "}) Give(p, code);
  Give(a, "hst ");
  Unit* chamberB = Made(a, 37);
  Unit* chamberA = Made(a, 21);
  ASSERT_NE(chamberB, nullptr);
  ASSERT_NE(chamberA, nullptr);
  EXPECT_EQ(chamberB->dwMode, 0u);
  // The result runs against its name: 1 goes with the shut level and 0 with the opened one, as the
  // last check of this test shows.
  EXPECT_EQ(QuestsCanWarp(Game(), a, 1, 73), 1) << "the boss level is shut";

  Unit* receptacle = Object(a, kReceptacleClass);
  ASSERT_NE(receptacle, nullptr);
  EXPECT_EQ(Operate(b, receptacle, ObjOperateStaffReceptacle), 1) << "without the staff";
  EXPECT_EQ(receptacle->dwMode, 0u);
  // Empties what player a was sent so far, so that the panel message looked for below can only
  // come from the operate call.
  Sent(a);
  EXPECT_EQ(Operate(a, receptacle, ObjOperateStaffReceptacle), 0);
  EXPECT_EQ(receptacle->dwMode, 1u);
  const auto panel = Sent(a);
  ASSERT_NE(Find(panel, 0x58), nullptr) << "the item panel opens";
  // Using the receptacle only opens the panel; this action is what places the staff. The item's
  // unit id is read while the player still holds it, and the lookup is not checked for null, so
  // the staff given above is a precondition.
  ObjectsItemPanelAction(Game(), a->dwUnitId, receptacle->dwUnitId, ItemsFindByCode(Game(), a, ItemCode("hst "))->dwUnitId,
                         3);
  for (Unit* p : {a, b}) {
    EXPECT_TRUE(Bit(p, 10, QUEST_FLAG_COMPLETED));
    EXPECT_TRUE(Bit(p, 10, QUEST_FLAG_CHANGED));
    for (const char* code : {"hst ", "vip ", "msf "}) EXPECT_FALSE(Holds(p, code)) << code;
  }
  EXPECT_TRUE(Holds(done, "msf ")) << "a member who had completed it keeps his items";
  EXPECT_TRUE(Holds(other, "msf ")) << "not in the party";
  EXPECT_FALSE(Bit(other, 10, QUEST_FLAG_COMPLETED));
  EXPECT_TRUE(A2Q6StaffJoinedMark(Game()));

  // The delay of four means four updates pass with the chamber still shut and the fifth opens it.
  // Chamber mode and warp answer are checked on both sides of that edge, since the two have to
  // change together.
  Updates(4);
  EXPECT_EQ(chamberB->dwMode, 0u);
  EXPECT_EQ(QuestsCanWarp(Game(), a, 1, 73), 1);
  Updates(1);
  EXPECT_EQ(chamberB->dwMode, 1u) << "the chamber opens after four ticks";
  EXPECT_EQ(QuestsCanWarp(Game(), a, 1, 73), 0);
}

TEST_F(QuestsAct2Boss, TheKillOpensTheDoorAndTheFigureThenTheTwoClosers) {
  Unit* a = Joined("A");
  Unit* far = Joined("Far");
  Unit* door = Made(a, 38);
  ASSERT_NE(door, nullptr);
  EXPECT_EQ(door->dwMode, 0u);
  QuestControl* q = Q(13);
  Unit* figure = Npc(251);
  EXPECT_TRUE(Talk(a, figure).empty()) << "the figure waits for the kill";
  Unit* boss = Monster("Boss");
  // The boss has to be tied to quest 13 before its death is raised. The unit is an ordinary test
  // monster, and this call is what links the kill to the quest.
  QuestsNotifySpecialUnit(Game(), boss, 13);
  QuestsTriggerEvent8(Game(), boss, a);
  EXPECT_EQ(q->nState, 3);
  EXPECT_EQ(door->dwMode, 1u);
  EXPECT_TRUE(Bit(a, 14, 5)) << "the killer was there";
  EXPECT_FALSE(Bit(far, 14, 5));
  EXPECT_TRUE(News(13, a, 251));
  EXPECT_TRUE(Offers(a, figure, 302));
  // Same edge as with the chamber: eight updates leave the shown state alone and the ninth sets it
  // to 3.
  Updates(8);
  EXPECT_NE(q->nShownState, 3);
  Updates(1);
  EXPECT_EQ(q->nShownState, 3) << "after eight ticks from the kill";

  // The figure's portal needs the boss level; the closers need the mark of
  // the kill, here set as the portal sets it.
  SetBit(a, 14, QUEST_FLAG_CHANGED);
  SetBit(a, 14, 3);
  Give(a, "vip ");
  SetBit(a, 10, QUEST_FLAG_COMPLETED);
  Unit* guide = Npc(201);
  EXPECT_TRUE(News(13, a, 201));
  EXPECT_TRUE(Offers(a, guide, 442));
  // The guide's closing trades mark 3 for mark 4, and the traveller's closing then trades mark 4
  // for the completed flag. Each closer looks for the mark left by the step before, so the two
  // speeches are ended in this order.
  SpeechEnded(a, guide, 442);
  EXPECT_EQ(q->nState, 5);
  EXPECT_TRUE(Bit(a, 14, 4));
  EXPECT_FALSE(Bit(a, 14, 3));
  QuestsTriggerEvent2(Game(), a, guide);
  EXPECT_EQ(q->nShownState, 6);
  Unit* traveller = Npc(210);
  EXPECT_TRUE(News(13, a, 210));
  EXPECT_TRUE(Offers(a, traveller, 450));
  SpeechEnded(a, traveller, 450);
  EXPECT_TRUE(Bit(a, 14, QUEST_FLAG_COMPLETED));
  EXPECT_FALSE(Bit(a, 14, 4));
  EXPECT_FALSE(Holds(a, "vip ")) << "the quest items go back";
  EXPECT_EQ(q->nShownState, 13);
  EXPECT_EQ(QuestsGetGameFlag(Game(), 14, QUEST_FLAG_CHANGED), 1);
  // The closing speeches of the townspeople, each once.
  Unit* teller = Npc(176);
  EXPECT_TRUE(News(13, a, 176));
  EXPECT_TRUE(Offers(a, teller, 445));
  SpeechEnded(a, teller, 445);
  EXPECT_TRUE(Bit(a, 14, 6));
  EXPECT_FALSE(News(13, a, 176));
}

TEST_F(QuestsAct2Boss, TheFigureOpensOnePortalHomeAndThoseAwayFromTheBossLevelMissTheKill) {
  Unit* a = Joined("A");
  Unit* far = Joined("Far");
  // The sample act's boss level has no entry: the figure stands in the
  // hidden level, so nobody is in the boss level when it speaks.
  ASSERT_TRUE(Into(a, 74));
  Unit* boss = Monster("Boss");
  QuestsNotifySpecialUnit(Game(), boss, 13);
  QuestsTriggerEvent8(Game(), boss, a);
  Unit* figure = Npc(251);
  // Who has the kill counted is decided when the figure speaks, not when the boss dies. Player a
  // struck the blow, yet he stands in level 74 at this moment and is marked as missed just like
  // far.
  SpeechEnded(a, figure, 302);
  QuestControl* q = Q(13);
  EXPECT_EQ(q->nState, 4);
  EXPECT_EQ(Near(a, UNIT_OBJECT, 59), 1) << "the portal home at the player";
  for (Unit* p : {a, far}) {
    EXPECT_TRUE(Bit(p, 14, QUEST_FLAG_MISSED));
    EXPECT_FALSE(Bit(p, 14, 3));
  }
  EXPECT_FALSE(News(13, a, 251));
  SpeechEnded(a, figure, 302);
  EXPECT_EQ(Near(a, UNIT_OBJECT, 59), 1) << "one portal";
  QuestsTriggerEvent2(Game(), a, figure);
  EXPECT_EQ(q->nShownState, 4);
}

TEST_F(QuestsAct2Boss, TheScrollNamesTheSpecialLevelAndTheFalseTombsTakeTheOtherSix) {
  Unit* a = Joined("A");
  EXPECT_EQ(A2Q6NextFalseTombName(Game()), 307) << "no act record, no special level";
  ASSERT_TRUE(Into(a, 40));
  const i32 special = DungeonGetActSpecialLevel(Game(), 1);
  if (special < 66 || special > 72) GTEST_SKIP() << "the sample act names no special level";
  // Indexed by the special level minus 66, so level 66 owns name 313 and level 72 owns 307. If the
  // special level is 68, name 308 must be absent from the six handed out to the false tombs.
  constexpr i32 kTombs[7] = {313, 312, 308, 310, 311, 309, 307};
  std::vector<i32> first, again;
  for (i32 i = 0; i < 6; ++i) first.push_back(A2Q6NextFalseTombName(Game()));
  // The second six have to come in the same order as the first, which shows a fixed cycle of six
  // and not a new draw.
  for (i32 i = 0; i < 6; ++i) again.push_back(A2Q6NextFalseTombName(Game()));
  EXPECT_EQ(std::set<i32>(first.begin(), first.end()).size(), 6u) << "each used once before any repeats";
  EXPECT_EQ(std::count(first.begin(), first.end(), kTombs[special - 66]), 0) << "never the special tomb's";
  EXPECT_EQ(first, again);
  Sent(a);
  A2Q6OnScrollRead(Game(), a);
  const auto sent = Sent(a);
  const std::vector<u8>* m = Find(sent, 0x50);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->size(), 15u);
  // Both fields are 16 bits wide with the low byte first. Bytes 1 and 2 hold the quest number, 13,
  // and bytes 3 and 4 the tomb's index from 0 to 6, so special level 70 is sent as 4.
  EXPECT_EQ((*m)[1] | (*m)[2] << 8, 13);
  EXPECT_EQ((*m)[3] | (*m)[4] << 8, special - 66);
}

TEST_F(QuestsAct2Boss, TheFirstPlayersMarksRestoreTheQuestAndTheChamber) {
  struct Case {
    i32 bit;
    u8 shown, state;
  };
  for (const Case& c : std::vector<Case>{{2, 1, 2}, {3, 5, 5}, {4, 6, 5}}) {
    Fresh();
    Unit* p = Player("P");
    SetBit(p, 14, c.bit);
    QuestsPlayerLoaded(Game(), p, 0);
    EXPECT_EQ(Q(13)->nShownState, c.shown) << c.bit;
    EXPECT_EQ(Q(13)->nState, c.state) << c.bit;
  }
  // The staff placed in an earlier game: the chamber opens at once, in its
  // open modes, when its objects come.
  Fresh();
  Unit* p = Player("P");
  SetBit(p, 10, QUEST_FLAG_COMPLETED);
  // Mark 9 is used up by the load, which remembers it for the game. The objects are made only
  // afterwards, so they take mode 2 on creation, unlike the mode 1 reached through the timed
  // opening.
  SetBit(p, 10, 9);
  QuestsPlayerLoaded(Game(), p, 0);
  EXPECT_FALSE(Bit(p, 10, 9));
  Unit* chamberA = Made(p, 21);
  Unit* chamberB = Made(p, 37);
  ASSERT_NE(chamberA, nullptr);
  ASSERT_NE(chamberB, nullptr);
  EXPECT_EQ(chamberA->dwMode, 2u);
  EXPECT_EQ(chamberB->dwMode, 2u);
  // A player who completed the quest before: the figure leaves when free.
  Fresh();
  Unit* old = Player("Old");
  SetBit(old, 14, QUEST_FLAG_COMPLETED);
  QuestsPlayerLoaded(Game(), old, 0);
  EXPECT_TRUE(A2Q6BossAiNoPlayerNear(Game(), Npc(251)));
}

TEST_F(QuestsAct2Boss, TheActsOpenHooksPassAlongTheRingAndStopWhenItComesBack) {
  EXPECT_TRUE(Q(11)->pfnOpen(Q(11)));
  EXPECT_EQ(Q(11)->nState, 1);
  EXPECT_EQ(Q(13)->nState, 1) << "the way's opening opens the act boss's quest";
  Fresh();
  // Every quest of the ring finished: the pass comes back and stops.
  for (i32 id : {8, 10, 11, 13}) Q(id)->bAvailable = 0;
  Q(8)->pfnOpen(Q(8));
  for (i32 id : {10, 11, 13}) EXPECT_EQ(Q(id)->nState, 0) << id;
}

// ---- the speech quests ----

class A2Q7Speeches : public QuestsAct2Late {};

TEST_F(A2Q7Speeches, ANewPlayerHearsAFirstSpeechThenOnlyTheLaterOnes) {
  Unit* a = Joined("A");
  Unit* speaker = Npc(377);
  EXPECT_TRUE(News(26, a, 377));
  const std::vector<u16> first = TalkOf(a, speaker);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_TRUE(first[0] == 59 || first[0] == 60) << first[0];
  // Ends text 59 whichever of 59 and 60 was drawn, so the rest of the test does not depend on the
  // random choice. Either way the later texts, 61 to 63, must be the only ones left.
  SpeechEnded(a, speaker, 59);
  EXPECT_TRUE(Bit(a, 30, QUEST_FLAG_CHANGED));
  EXPECT_FALSE(News(26, a, 377));
  std::set<u16> later;
  for (i32 i = 0; i < 40; ++i)
    for (u16 t : TalkOf(a, speaker)) later.insert(t);
  EXPECT_EQ(later, (std::set<u16>{61, 62, 63}));
  SetBit(a, 9, QUEST_FLAG_CHANGED);
  EXPECT_TRUE(News(26, a, 377)) << "the first quest's deed is news";
  SpeechEnded(a, speaker, 62);
  EXPECT_TRUE(Bit(a, 30, QUEST_FLAG_COMPLETED));
  EXPECT_FALSE(News(26, a, 377));
  EXPECT_FALSE(News(26, a, 378)) << "only its own NPC";
}

TEST_F(A2Q7Speeches, TheFirstQuestUnderWayLeavesOnlyTheLaterSpeeches) {
  struct Case {
    const char* why;
    i32 index, bit;  // a player's mark (-1: none)
    bool gameMark, firstClosed;
  };
  // Four separate reasons silence the first speeches: two marks on the player, one flag of the
  // game, and the closed record of quest 8. Index -1 leaves the player unmarked, so those rows
  // show that the game's side alone is enough.
  for (const Case& c : std::vector<Case>{{"its reward waits", 9, 1, false, false},
                                         {"its deed was done", 9, 13, false, false},
                                         {"the game saw its deed", -1, 0, true, false},
                                         {"it is closed", -1, 0, false, true}}) {
    Fresh();
    Unit* a = Joined("A");
    if (c.index >= 0) SetBit(a, c.index, c.bit);
    if (c.gameMark) QuestsSetGameFlag(Game(), 9, QUEST_FLAG_CHANGED);
    if (c.firstClosed) Q(8)->bAvailable = 0;
    Unit* speaker = Npc(377);
    for (i32 i = 0; i < 10; ++i)
      for (u16 t : TalkOf(a, speaker)) EXPECT_GE(t, 61) << c.why;
  }
}

class A2Q8Hint : public QuestsAct2Late {};

TEST_F(A2Q8Hint, TheHintIsOfferedOnceTheStaffQuestIsPastItsDeedAndItsNewsNeedsTheDarknessMark) {
  struct Case {
    const char* why;
    u8 finalState, staffState;
    bool staffAvailable, darknessMark;
    i32 finalBit;  // the player's mark of the final quest (-1: none)
    bool offered, news;
  };
  // Offer and news are decided apart. In the first row the staff quest is still in state 3, so
  // nothing is offered though there is news; in the third the hint is offered without news,
  // because the darkness mark is missing. Progress in the final quest, by state or by the player's
  // mark, switches off both.
  for (const Case& c : std::vector<Case>{
           {"the staff quest at its deed", 1, 3, true, true, -1, false, true},
           {"past its deed", 1, 4, true, true, -1, true, true},
           {"past its deed, no darkness mark", 1, 4, true, false, -1, true, false},
           {"the staff quest closed", 0, 0, false, false, -1, true, false},
           {"the final quest under way", 2, 4, true, true, -1, false, false},
           {"its reward waits", 1, 4, true, true, 1, false, false},
           {"completed", 1, 4, true, true, 0, false, false},
       }) {
    Fresh();
    Unit* a = Joined("A");
    QuestsChangeState(Q(13), c.finalState);
    QuestsChangeState(Q(10), c.staffState);
    Q(10)->bAvailable = c.staffAvailable;
    if (c.darknessMark) QuestsSetGameFlag(Game(), 11, QUEST_FLAG_CHANGED);
    if (c.finalBit >= 0) SetBit(a, 14, c.finalBit);
    Unit* hinter = Npc(378);
    EXPECT_EQ(Offers(a, hinter, 303), c.offered) << c.why;
    EXPECT_EQ(News(27, a, 378), c.news) << c.why;
  }
  Fresh();
  Unit* a = Joined("A");
  SpeechEnded(a, Npc(378), 303);
  EXPECT_TRUE(Bit(a, 31, QUEST_FLAG_COMPLETED));
}

}  // namespace
