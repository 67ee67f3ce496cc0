// Shrines act once on the player who uses them (the effect by the row's
// code), wells give charges back one by one, and gem objects refuse a
// player who carries no gem.
#include <gtest/gtest.h>

#include "ItemKit.h"
#include "ObjectKit.h"
#include <set>
#include <utility>

#include "VqCommon/Chat/Chat.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/SKILLS/MissileData.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/ITEMS/ItemPlace.h"
#include "VqGame/MISSILES/Missiles.h"
#include "VqCommon/Stats/Stats.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

using srvtest::Keep;

constexpr i32 kBox = 4;
// Each maximum is numbered one above its current value; the well test relies on this when it reads
// stat + 1.
constexpr i32 kLife = 6, kMaxLife = 7, kMana = 8, kMaxMana = 9;

// The shrines made here point at the fixture's single m_row, so only one may be in use at a time;
// tests remove a shrine before making the next.
class ShrinesWells : public srvtest::ObjectKit {
 protected:
  void SetUp() override {
    ObjectKit::SetUp();
    // These stats count in 256ths of a point, so 80 << 8 is 80 points. Known maxima above zero are
    // needed to tell a refill from no effect.
    for (i32 stat : {kMaxLife, kMaxMana, 11}) StatsSetUnitStat(m_player, stat, 80 << 8, 0);
  }
  Unit* Shrine(u8 code, u8 resetMinutes) {
    Unit* s = Object(kBox, 2);
    if (!s) return nullptr;
    m_row = ShrinesRecord{};
    m_row.nCode = code;
    m_row.nResetTimeInMinutes = resetMinutes;
    // The shrine keeps a pointer, so a test may still change m_row after this call and the shrine
    // will see it.
    Data(s)->pShrineTxt = &m_row;
    Data(s)->nObjectCode1 = 7;
    Row(kBox)->nSubClass = 1;
    Row(kBox)->nMode[2] = 0;
    return s;
  }
  // Leaves one point of life (256) and no mana, both below the maximum, so a refill of either one
  // shows.
  void Drain(Unit* p) {
    StatsSetUnitStat(p, kLife, 256, 0);
    StatsSetUnitStat(p, kMana, 0, 0);
  }
  static bool FullLife(Unit* p) { return StatsGetUnitStat(p, kLife, 0) == StatsGetUnitStat(p, kMaxLife, 0); }
  static bool FullMana(Unit* p) { return StatsGetUnitStat(p, kMana, 0) == StatsGetUnitStat(p, kMaxMana, 0); }
  ShrinesRecord m_row{};
};

TEST_F(ShrinesWells, TheShrineCodePicksTheEffect) {
  // With a maximum of 0 a drained player would count as full, and the mana checks would prove
  // nothing.
  ASSERT_GT(StatsGetUnitStat(m_player, kMaxMana, 0), 0);
  struct Case {
    const char* name;
    u8 code;
    bool life, mana;
  };
  // Codes without an effect of their own, whether 0, 20 or beyond the table at 30, fall back to
  // refilling both. The last four have an effect that is neither life nor mana, so the player must
  // stay drained.
  const std::vector<Case> cases = {
      {"refill both", 1, true, true},   {"life only", 2, true, false},
      {"mana only", 3, false, true},    {"an empty row refills both", 0, true, true},
      {"an unbuilt row refills both", 20, true, true}, {"a code past the table refills both", 30, true, true},
      {"a gem shrine without gems refills nothing", 18, false, false},
      {"potions the items table may lack refill nothing", 21, false, false},
      {"a portal shrine in town refills nothing", 17, false, false},
      {"a name shrine refills nothing", 16, false, false},
  };
  for (const Case& c : cases) {
    Unit* s = Shrine(c.code, 0);
    ASSERT_NE(s, nullptr);
    Drain(m_player);
    EXPECT_EQ(Operate(s, m_player), 1) << c.name;
    EXPECT_EQ(FullLife(m_player), c.life) << c.name;
    EXPECT_EQ(FullMana(m_player), c.mana) << c.name;
    // The shrine is spent whatever its effect came to, even when nothing was refilled.
    EXPECT_EQ(s->dwMode, 1u) << c.name;
    // The user is stored as id + 1, which leaves 0 free to mean that nobody has used it.
    EXPECT_EQ(Data(s)->dwUser, m_player->dwUnitId + 1) << c.name;
    ASSERT_NE(s->pOverheadMsg, nullptr);
    EXPECT_STREQ(s->pOverheadMsg->szText, "3690") << c.name;
    SUnitRemove(m_game, s);
  }
}

TEST_F(ShrinesWells, BlastAndPotionShrinesSendTheirMissilesOwnedByTheUser) {
  using Points = std::set<std::pair<i32, i32>>;
  // The aims are offsets from the shrine: 4 x 4 = 16 for the blast and 3 x 2 = 6 for the potions.
  Points blast, potions;
  for (i32 dx : {5, -10, 15, -20})
    for (i32 dy : {5, -10, 15, -20}) blast.insert({dx, dy});
  for (i32 dx : {-6, 0, 6})
    for (i32 dy : {-6, 6}) potions.insert({dx, dy});
  struct Case {
    u8 code;
    i32 playerLevel;
    i32 missile;
    const Points* aims;  // from the shrine's square
    i32 wantLevel;
  };
  const Case cases[] = {
      {19, 23, 62, &blast, 4},
      {21, 1, 45, &potions, 1},
      {22, 60, 45, &potions, 8},
  };
  for (const Case& c : cases) {
    Unit* s = Shrine(c.code, 0);
    ASSERT_NE(s, nullptr);
    m_row.nArg0 = c.code == 19 ? 0 : 1;  // no life lost; one potion
    m_row.nArg1 = 3;
    StatsSetUnitStat(m_player, 12, c.playerLevel, 0);
    // Missiles left over from an earlier row would be counted as this shrine's.
    MissilesRemoveAll(m_game);
    EXPECT_EQ(Operate(s, m_player), 1) << int(c.code);
    Points aims;
    // The set would merge two missiles with the same aim, so they are counted apart; equal numbers
    // mean each aim got exactly one.
    size_t made = 0;
    Unit** table = SUnitGetTable(m_game, UNIT_MISSILE);
    for (u32 b = 0; b < GAME_UNIT_BUCKETS; ++b)
      for (Unit* m = table[b]; m; m = SUnitGetNextInHash(m)) {
        ++made;
        EXPECT_EQ(static_cast<i32>(m->dwClassId), c.missile) << int(c.code);
        EXPECT_EQ(m->dwOwnerId, m_player->dwUnitId) << int(c.code);
        EXPECT_EQ(MissileGetLevel(m), c.wantLevel) << int(c.code);
        EXPECT_EQ(UnitGetX(m), UnitGetX(s)) << int(c.code);
        EXPECT_EQ(UnitGetY(m), UnitGetY(s)) << int(c.code);
        auto* path = static_cast<UnitPath*>(m->hPath);
        aims.insert({PathGetTargetX(path) - UnitGetX(s), PathGetTargetY(path) - UnitGetY(s)});
      }
    EXPECT_EQ(made, c.aims->size()) << int(c.code);
    EXPECT_EQ(aims, *c.aims) << int(c.code);
    MissilesRemoveAll(m_game);
    ClearItems(s);
    SUnitRemove(m_game, s);
  }
}

TEST_F(ShrinesWells, OneUserAFrameAndTheResetTime) {
  Unit* bob = New(UNIT_PLAYER, 1, SUNIT_CREATE_PLACE, 1, 0, true);
  ASSERT_NE(bob, nullptr);
  for (u8 reset : {0, 1}) {
    Unit* s = Shrine(1, reset);
    ASSERT_NE(s, nullptr);
    m_game->nFrame = 10;
    EXPECT_EQ(Operate(s, m_player), 1);
    Drain(bob);
    // Bob comes in the same frame as the first user: he is refused, gets no refill and does not
    // replace the user on record.
    EXPECT_EQ(Operate(s, bob), 0);
    EXPECT_FALSE(FullLife(bob));
    EXPECT_EQ(Data(s)->dwUser, m_player->dwUnitId + 1);
    // A reset time of one minute sets the event for frame 10 + 1201 = 1211; a time of 0 sets none,
    // and the shrine stays used for good.
    EXPECT_EQ(EventGetNextFrameOfType(s, 5), reset ? 10 + 1201 : 0) << int(reset);
    // This runs to about frame 1310, well past 1211, so a shrine that resets has done so.
    RunFrames(1300);
    EXPECT_EQ(s->dwMode, reset ? 0u : 1u) << int(reset);
    EXPECT_EQ(Data(s)->dwUser, reset ? 0u : m_player->dwUnitId + 1) << int(reset);
    SUnitRemove(m_game, s);
  }
}

// The full number of charges is twice the step in nParm[2], here 2. The mode follows the charges:
// 0 when full, 1 when partly used, 2 when empty.
TEST_F(ShrinesWells, AWellOfOneStepHasTwoCharges) {
  Unit* w = Object(kBox, 22);
  ASSERT_NE(w, nullptr);
  ObjectsRecord* row = Row(kBox);
  row->nParm[0] = 50;   // frames until a charge comes back
  row->nParm[1] = 256;  // all of it back
  row->nParm[2] = 1;
  row->nParm[3] = 3;
  Data(w)->nObjectCode1 = 2;
  m_game->nFrame = 0;
  struct Step {
    const char* name;
    i32 frames;  // run first
    bool use;
    bool drained;
    u8 wantCharges;
    u32 wantMode;
  };
  // The charges are used at frames 0 and 10 and take 50 frames to return. The checks fall at frame
  // 51, when the first is back, and at frame 61, when both are. A player with nothing to restore
  // uses up no charge.
  const std::vector<Step> steps = {
      {"full, used", 0, true, true, 1, 1},
      {"half, used", 10, true, true, 0, 2},
      {"empty: nothing", 0, true, true, 0, 2},
      {"a charge back", 41, false, false, 1, 1},
      {"both back", 10, false, false, 2, 0},
      {"full, nothing to restore", 0, true, false, 2, 0},
  };
  for (const Step& s : steps) {
    RunFrames(s.frames);
    if (s.drained) {
      Drain(m_player);
    } else {
      // Fills the three current values up to their maxima, each found at stat + 1.
      for (i32 stat : {kLife, kMana, 10})
        StatsSetUnitStat(m_player, stat, StatsGetUnitStat(m_player, stat + 1, 0), 0);
    }
    if (s.use) Operate(w, m_player);
    EXPECT_EQ(Data(w)->nObjectCode1, s.wantCharges) << s.name;
    EXPECT_EQ(w->dwMode, s.wantMode) << s.name;
  }
  // A recharge past twice the step is refused.
  Data(w)->nObjectCode1 = 5;
  ObjectsRunTimedEvent(m_game, w, 2, 0, 0);
  EXPECT_EQ(Data(w)->nObjectCode1, 5);
  // A well without a step gives nothing.
  row->nParm[2] = 0;
  Data(w)->nObjectCode1 = 2;
  Drain(m_player);
  Operate(w, m_player);
  EXPECT_FALSE(FullLife(m_player));
  // With a step of 0 the event has nothing to give back; the call only has to return.
  ObjectsRunTimedEvent(m_game, w, 2, 0, 0);
}

TEST_F(ShrinesWells, AGemObjectWantsAGem) {
  Unit* g = Object(kBox, 17);
  ASSERT_NE(g, nullptr);
  // Cleared first, so that the 19 below can come only from this refusal.
  m_player->wPendingEvent = 0;
  // The result is 1 although the player is refused; the refusal shows in the unchanged mode, the
  // pending event and the lack of an interaction.
  EXPECT_EQ(Operate(g, m_player), 1);
  EXPECT_EQ(g->dwMode, 0u);
  EXPECT_EQ(m_player->wPendingEvent, 19);
  EXPECT_FALSE(SUnitGetInteractTarget(m_player, nullptr, nullptr));
  // The panel closing puts the object back.
  g->dwMode = 3;
  Messages();
  ObjectsItemPanelAction(m_game, m_player->dwUnitId, g->dwUnitId, 0, 2);
  EXPECT_EQ(g->dwMode, 0u);
  bool closed = false;
  for (const std::vector<u8>& m : Messages()) closed |= m[0] == 0x58 && m.size() == 7 && m[5] == 1;
  EXPECT_TRUE(closed);
  // Unknown players and objects do nothing.
  ObjectsItemPanelAction(m_game, m_player->dwUnitId + 999, g->dwUnitId, 0, 2);
  // Neither call has a result to check; an id that finds no unit must simply be survived.
  ObjectsItemPanelAction(m_game, m_player->dwUnitId, g->dwUnitId + 999, 0, 3);
}

// The kit's gem object: refused without a gem; with a chipped gem carried
// its panel opens (0x58 action 0), and the gem put there is used up for
// its effect (a chipped gem's row: one more mana at once), the object used.
TEST_F(ShrinesWells, TheKitsGemObjectTakesAGemForItsEffect) {
  constexpr i32 kGemObject = 545;
  // The test depends on this row of the data tables, so it stops here if the row no longer names
  // the gem function.
  ASSERT_EQ(DataTablesGetObjectsRecord(kGemObject)->nOperateFn, 17);
  Unit* g = New(UNIT_OBJECT, kGemObject, SUNIT_CREATE_PLACE, 0);
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(Selectable(g));
  m_player->wPendingEvent = 0;
  EXPECT_EQ(Operate(g, m_player), 1);
  EXPECT_EQ(g->dwMode, 0u);
  EXPECT_EQ(m_player->wPendingEvent, 19);

  ItemCreateParams params = srvtest::ItemParams(m_game, "gcv", 2, 1);
  Unit* gem = ItemsCreateItem(m_game, &params, 1);
  ASSERT_NE(gem, nullptr);
  ITEMSDataSetPage(gem, 0);
  ASSERT_TRUE(ItemModeAutoPlaceInPage(m_game, m_player, gem, 0, 0, __FILE__, __LINE__));
  Messages();
  EXPECT_EQ(Operate(g, m_player), 1);
  EXPECT_EQ(g->dwMode, 3u);
  // Gives the last byte of the first panel message with that action, or -1 if there is none. It
  // takes the waiting messages as it reads, so a second call sees only newer ones.
  const auto panel = [&](u8 action) {
    for (const std::vector<u8>& m : Messages())
      if (m[0] == 0x58 && m.size() == 7 && m[5] == action) return static_cast<i32>(m[6]);
    return -1;
  };
  EXPECT_EQ(panel(0), 0);
  // The panel takes the gem from the cursor, where the client put it.
  BOOL out = 0;
  ASSERT_EQ(ItemModeTakeStoredItem(m_game, m_player, gem->dwUnitId, &out, 1, 0, nullptr, 0), 1);
  ASSERT_EQ(INVENTORYGetCursorItem(m_player->pInventory), gem);
  const i32 maxMana = StatsGetUnitBaseStat(m_player, kMaxMana, 0);
  // The gem is destroyed by the action, so its id is kept to look it up afterwards without
  // touching the old pointer.
  const u32 gemId = gem->dwUnitId;
  ObjectsItemPanelAction(m_game, m_player->dwUnitId, g->dwUnitId, gemId, 3);
  EXPECT_EQ(panel(5), 1);
  EXPECT_EQ(g->dwMode, 1u);
  // 256 is one whole point of mana, and it goes to the base value of the maximum.
  EXPECT_EQ(StatsGetUnitBaseStat(m_player, kMaxMana, 0), maxMana + 256);
  EXPECT_EQ(INVENTORYGetCursorItem(m_player->pInventory), nullptr);
  EXPECT_EQ(SUnitFindUnit(m_game, UNIT_ITEM, gemId), nullptr);
  SUnitRemove(m_game, g);
}

}  // namespace
