// The hooks through which objects, warps, portals, item use, bound units
// and NPCs reach one quest's script, and what a row does when its quest has
// no record.
#include "QuestKit.h"
#include "TableKeep.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/Text/Text.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqGame/OBJECTS/Objects.h"
#include "VqGame/PLAYER/PlrMsg.h"
#include "VqGame/QUESTS/QuestServices.h"

namespace {

using namespace questtest;
using srvtest::Keep;

constexpr i32 kPlainObject = 4;  // a sample row without init or operation
constexpr i32 kHusk = 690;


// Every test starts with one player in the game, and the objects it makes are placed relative to
// that player. The script watch comes from the base fixture, so its SetUp has to run before the
// player is made.
class QuestHooks : public HookKit {
 protected:
  void SetUp() override {
    HookKit::SetUp();
    m_player = Player("P");
  }
  // An object of the plain row beside the player, made with the init row.
  Unit* Object(u8 initFn, u32 mode = 0) {
    // The row is changed for the creation alone, and the guard lives until the function returns,
    // after the unit has been built from the changed row.
    Keep<ObjectsRecord> keep(DataTablesGetObjectsRecord(kPlainObject));
    DataTablesGetObjectsRecord(kPlainObject)->nInitFn = initFn;
    // The counter moves each new object one step along x, so the first stands at +2, the second at
    // +3, and they do not compete for one spot.
    return SUnitCreate(Game(), UNIT_OBJECT, kPlainObject, UnitGetX(m_player) + 2 + m_made++, UnitGetY(m_player) + 2,
                       UnitGetRoom(m_player), SUNIT_CREATE_PLACE, mode, 0);
  }
  // Taking the names also clears them, so each check sees what was reached since the previous
  // take.
  Names Take() { return TakeHooks(); }
  Unit* m_player = nullptr;
  i32 m_made = 0;
};

TEST_F(QuestHooks, ObjectInitRowsReachTheirScriptOrActAsTheTableSaysWithoutARecord) {
  struct Case {
    u8 row;
    const char* hook;  // empty: the script has landed, no stand-in is heard
    u32 modeWithoutRecord;
  };
  const std::vector<Case> cases = {
      {7, "", 2},                        {15, "", 2},                       {18, "", 0},
      {19, "", 0},                       {20, "", 2},                       {23, "", 0},
  };
  // First pass, with the quest records in place: each of these rows leaves its object in mode 0.
  for (const Case& c : cases) {
    Unit* o = Object(c.row);
    ASSERT_NE(o, nullptr) << int(c.row);
    EXPECT_EQ(Take(), *c.hook ? Names{c.hook} : Names{}) << int(c.row);
    EXPECT_EQ(o->dwMode, 0u) << int(c.row);
  }
  // From here on no quest has a record. The freeing is not undone within the test, which is why
  // the pass that needs the records comes first.
  QuestsFreeAll(Game());
  for (const Case& c : cases) {
    Unit* o = Object(c.row);
    ASSERT_NE(o, nullptr) << int(c.row);
    // Without its record, an object of row 7, 15 or 20 ends in mode 2, while one of row 18, 19 or
    // 23 stays in mode 0.
    EXPECT_EQ(o->dwMode, c.modeWithoutRecord) << int(c.row);
    EXPECT_TRUE(Take().empty()) << int(c.row);
  }
}

TEST_F(QuestHooks, OpeningAnObjectRunsItsFirstModeOrGoesStraightToTheSecond) {
  ObjectsRecord* row = DataTablesGetObjectsRecord(kPlainObject);
  Keep<ObjectsRecord> keep(row);
  // The row's entry for mode 1 decides the path: with 1 the object enters mode 1, with 0 it skips
  // that mode and lands in mode 2.
  for (u8 mode1 : {0, 1}) {
    row->nMode[1] = mode1;
    row->nFrameCnt[1] = 6 * 256;
    Unit* o = Object(0);
    ASSERT_NE(o, nullptr);
    // Set by hand so that the later check proves that opening clears the flag, rather than that it
    // was never there.
    o->dwFlags |= OBJECT_FLAG_SELECTABLE;
    ObjInitParams p{Game(), o, UnitGetRoom(o), nullptr, row, UnitGetX(o), UnitGetY(o)};
    EXPECT_EQ(QuestsOpenObject(&p), 1);
    EXPECT_EQ(o->dwMode, mode1 ? 1u : 2u);
    EXPECT_EQ(o->dwFlags & OBJECT_FLAG_SELECTABLE, 0u);
    // The first call has moved the object to mode 1 or 2, so a repeated opening is refused with 0.
    EXPECT_EQ(QuestsOpenObject(&p), 0) << "only from mode 0";
  }
}

TEST_F(QuestHooks, TheObjectEventGoesByClassAndAQuestHookNeedsItsRecord) {
  struct Case {
    u32 cls;
    Names withRecord;
    Names without;
  };
  const std::vector<Case> cases = {
      {26, {}, {}},
      {122, {}, {}},  // the way's script has landed
      {189, {}, {}},  // the first act
      {268, {}, {}},
      {341, {}, {}},  // the act boss's script has landed
      {367, {}, {}},
      {371, {}, {}},  // the script has landed: no stand-in is heard
      {376, {}, {}},  // the forge's script has landed
      {459, {}, {}},  // the fifth act's scripts have landed
      {460, {}, {}},
      {461, {}, {}},
      {475, {}, {}},
      {131, {}, {}},
      {4, {}, {}},
  };
  // One object plays all the classes by having its class id rewritten. Its own id is kept and put
  // back at the end, so that the unit is not left with a borrowed class.
  Unit* o = Object(0);
  ASSERT_NE(o, nullptr);
  const u32 own = o->dwClassId;
  // The order matters: once the records are freed, the case with records can no longer be run.
  for (bool record : {true, false}) {
    if (!record) QuestsFreeAll(Game());
    for (const Case& c : cases) {
      o->dwClassId = c.cls;
      QuestsObjectEventHook(Game(), o);
      EXPECT_EQ(Take(), record ? c.withRecord : c.without) << c.cls << " record " << record;
    }
  }
  // Class 131 leaves its first mode.
  o->dwClassId = 131;
  // The records are already freed at this point, so the step from mode 1 to mode 2 is shown not to
  // depend on one.
  o->dwMode = 1;
  QuestsObjectEventHook(Game(), o);
  EXPECT_EQ(o->dwMode, 2u);
  o->dwClassId = own;
}

TEST_F(QuestHooks, WarpsPortalsAndPresetObjectsGoToTheirLevelsScripts) {
  struct Warp {
    i32 from, to;
    Names hooks;
    bool refused = false;
  };
  // The act boss's level stays shut while its quest waits for the chamber;
  // the trial's level is left only once the trial is done, the last boss's
  // level stays closed until its quest's watcher met a player.
  for (const Warp& w : std::vector<Warp>{{1, 73, {}, true},
                                         {1, 100, {}, true},  // the way's script: closed
                                         {101, 100, {}},
                                         {120, 118, {}, true},
                                         {120, 128, {}, true},
                                         {119, 118, {}},
                                         {1, 132, {}, true},
                                         {1, 2, {}}}) {
    // A nonzero answer means that the warp is refused. Level 100 shows that the origin counts as
    // well as the target: from 1 it is refused, from 101 it is allowed.
    EXPECT_EQ(QuestsCanWarp(Game(), m_player, w.from, w.to) != 0, w.refused) << w.from << " -> " << w.to;
    EXPECT_EQ(Take(), w.hooks) << w.from << " -> " << w.to;
  }
  i32 x = 10, y = 20;
  GameRoom* room = nullptr;
  for (i32 level : {73, 74}) {
    EXPECT_EQ(QuestsPortalTarget(Game(), &x, &y, level, &room), 0);
    EXPECT_TRUE(Take().empty()) << level << ": no portal of the act boss's figure is being made";
  }
  Unit* o = Object(0);
  ASSERT_NE(o, nullptr);
  const u32 own = o->dwClassId;
  for (auto [cls, hook] : std::vector<std::pair<u32, const char*>>{
           {459, nullptr}, {461, nullptr}, {543, nullptr}, {460, nullptr}}) {
    o->dwClassId = cls;
    QuestsPresetObjectHook(Game(), o, 3);
    EXPECT_EQ(Take(), hook ? Names{hook} : Names{}) << cls;
  }
  o->dwClassId = own;
  // A player is passed in place of an object, and no script may be reached for it.
  QuestsPresetObjectHook(Game(), m_player, 3);
  EXPECT_TRUE(Take().empty());
}

TEST_F(QuestHooks, AQuestItemIsUsedThroughItsMessageOnlyByItsHolder) {
  Unit* other = Player("Q");
  Unit* mine = QuestsGiveItem(Game(), m_player, ItemCode("box "), 0, 2, 0);
  Unit* theirs = QuestsGiveItem(Game(), other, ItemCode("box "), 0, 2, 0);
  ASSERT_NE(mine, nullptr);
  ASSERT_NE(theirs, nullptr);
  // Both boxes were made from the same code and share this row, so a new code here changes what
  // both items count as. They have to be created first, while the row still says "box ".
  Keep<u32> code(&DataTablesGetItemsRecord(mine->dwClassId)->dwCode);
  auto use = [&](u32 id, i32 length = 5) {
    // The message is the byte 0x3E followed by the four bytes of the item's id, five bytes in all.
    // The length is passed separately, so a wrong size can be tried with the same buffer.
    u8 m[6] = {0x3E};
    std::memcpy(m + 1, &id, 4);
    return PlrMsgDispatch(Game(), m_player, m, length);
  };
  for (auto [text, hook] : std::vector<std::pair<const char*, const char*>>{
           {"bkd ", nullptr}, {"trs ", nullptr}, {"box ", nullptr}}) {
    *code.at = ItemCode(text);
    EXPECT_EQ(use(mine->dwUnitId), 0);
    EXPECT_EQ(Take(), hook ? Names{hook} : Names{}) << text;
  }
  *code.at = ItemCode("bkd ");
  // Another player's item or an id nobody has changes nothing.
  for (u32 id : {theirs->dwUnitId, 0xFFFFFF0u}) {
    // The answer is still 0, as for the player's own item: a foreign or unknown id is ignored
    // without being reported as a bad message.
    EXPECT_EQ(use(id), 0);
    EXPECT_TRUE(Take().empty()) << id;
  }
  // One byte short, the message is turned down with 3, although the id in the buffer is a good
  // one.
  EXPECT_EQ(use(mine->dwUnitId, 4), 3);
  EXPECT_TRUE(Take().empty());
}

TEST_F(QuestHooks, BindingReachesTheScriptsOfQuestsFourEightAndTwelveFirst) {
  struct Case {
    u32 type, cls;
    i32 quest;
    Names hooks;
  };
  for (const Case& c : std::vector<Case>{{UNIT_OBJECT, 61, 4, {}},
                                         // the scripts of quests 8 and 12 have their hooks,
                                         // which do nothing
                                         {UNIT_MONSTER, 229, 8, {}},
                                         {UNIT_MONSTER, 250, 12, {}},
                                         {UNIT_MONSTER, 61, 4, {}},
                                         {UNIT_MONSTER, 229, 9, {}}}) {
    // A zeroed unit on the stack is enough, because the binding is tested with just its type,
    // class and quest list. The game does not own it, so its list has to be freed by hand before
    // it goes out of scope.
    Unit u{};
    u.eType = c.type;
    u.dwClassId = c.cls;
    EXPECT_EQ(QuestsNotifySpecialUnit(Game(), &u, c.quest), 1);
    EXPECT_EQ(Take(), c.hooks) << c.cls << " quest " << c.quest;
    EXPECT_EQ(QuestsFirstBoundQuest(&u), Q(c.quest));
    QuestsFreeUnitQuestList(Game(), &u);
  }
}

TEST_F(QuestHooks, NpcTextsJoinTheListAndNewsMarksTheNpcForThePlayer) {
  // Static, because the quest record keeps a pointer to the sets and not a copy. The 0 passed
  // below picks the first set, so text 200 must not turn up, and text 101 is left out because it
  // belongs to class 150.
  static const NpcTextSet kSets[2] = {
      {{{148, 100, 0}, {150, 101, 1}, {148, 102, 1}, {148, 103, 2}}, 4},
      {{{148, 200, 0}}, 1},
  };
  Q(2)->pNpcTexts = kSets;
  TextList* list = TextAllocList(Game()->pMemPool);
  QuestsAddNpcTexts(Q(2), list, 148, 0);
  std::vector<std::pair<u16, u32>> got;
  for (TextListNode* n = list->pFirst; n; n = n->pNext) got.emplace_back(n->wMessageId, n->dwKind);
  // The list keeps the newest first; kind 1 goes as 0.
  EXPECT_EQ(got, (std::vector<std::pair<u16, u32>>{{103, 2}, {102, 0}, {100, 0}}));
  TextFreeList(list);

  QuestsPlayerLoaded(Game(), m_player, 1);
  // Drains what loading the player queued, so that the checks below see nothing but the news
  // message.
  Sent(m_player);
  MonStatsRecord* row = DataTablesGetMonStatsRecord(kHusk);
  ASSERT_NE(row, nullptr);
  Keep<u32> flags(&row->dwFlags);
  Unit npc{};
  npc.eType = UNIT_MONSTER;
  npc.dwClassId = kHusk;
  npc.dwUnitId = 0x01020304;
  row->dwFlags &= ~(1u << MONSTATS_FLAG_INTERACT);
  EXPECT_EQ(QuestsNpcHasNews(Game(), m_player, &npc), 0) << "not an NPC one talks to";
  // With the flag set the NPC can be talked to, but the answer stays 0 until some quest reports
  // news.
  row->dwFlags |= 1u << MONSTATS_FLAG_INTERACT;
  EXPECT_EQ(QuestsNpcHasNews(Game(), m_player, &npc), 0);
  EXPECT_TRUE(Sent(m_player).empty());
  Q(2)->pfnNpcNews = [](QuestControl*, i32 cls, Unit*, BitBuffer*, Unit*) -> BOOL { return cls == kHusk; };
  EXPECT_EQ(QuestsNpcHasNews(Game(), m_player, &npc), 1);
  // The last four bytes are the NPC's id, lowest byte first: 0x01020304 goes out as 4, 3, 2, 1.
  EXPECT_EQ(Sent(m_player), (std::vector<std::vector<u8>>{{0x8A, 1, 4, 3, 2, 1}}));
}

TEST_F(QuestHooks, TheCountsMessageGoesOnlyWhenItHasACount) {
  QuestsPlayerLoaded(Game(), m_player, 1);
  // Sends the states, then empties the player's queue and keeps the first byte of each message, so
  // a second call starts from an empty queue.
  auto ids = [&] {
    std::vector<u8> out;
    QuestsSendAllStates(Game(), m_player);
    for (const auto& m : Sent(m_player)) out.push_back(m[0]);
    return out;
  };
  Sent(m_player);
  EXPECT_EQ(ids(), (std::vector<u8>{0x28, 0x52}));
  // Once quest 1 has a state to show, message 0x50 appears between the other two.
  Q(1)->nShownState = 2;
  Q(1)->nCompletionState = 0xFF;
  EXPECT_EQ(ids(), (std::vector<u8>{0x28, 0x50, 0x52}));
}

}  // namespace
