// Player units on the server: what a new player holds and releases, start
// items, the busy test, interaction endings and their messages, corpses,
// portals, gold drops and death penalties, the player count difficulty scales
// by, and the weapon a skill uses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UnitKit.h"
#include "VqCommon/DATATBLS/CharStats.h"
#include "VqCommon/DATATBLS/DifficultyLevels.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqGame/GAME/Arena.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Event.h"
#include "Tessel/KBytes.h"
#include "VqGame/GAME/SCmd.h"
#include "net/SRC/VqNet.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/ITEMS/Items.h"
#include "VqGame/PLAYER/Player.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "VqGame/UNIT/SUnitTarget.h"
#include "VqGame/PLAYER/PlrIntroFlags.h"

namespace {

constexpr u32 kPlace = SUNIT_CREATE_PLACE;
// The mode given to living players; the dead ones are made with PLRMODE_DEAD.
constexpr u32 kNeutral = 1;
constexpr i32 kRightArm = 4;
constexpr i32 kLeftArm = 5;

// Pads a short code with spaces to the four characters that ItemCode is given, so "swd" becomes
// "swd" and one space. Item codes read from units compare equal only in this form.
u32 Code(const char* s) {
  char c[5] = "    ";
  for (int i = 0; i < 4 && s[i]; ++i) c[i] = s[i];
  return ItemCode(c);
}

// A code without a row gives a negative number; tests that depend on a row check for that first.
i32 Row(const char* code) { return DataTablesGetItemsIndexFromCode(Code(code)); }

// Each test builds its players, monsters and items in a small world, calls one player function and
// reads the result from stats, unit lists or the bytes queued for a client. Some tests edit rows
// of the shared data tables before the call.
class PlayerUnit : public srvtest::UnitKit {
 protected:
  void TearDown() override {
    EventSetStandInReporter(nullptr, nullptr);
    // The player count setting is not tied to a game, so a value set by a test would reach the
    // next one.
    PlayerSetPlayerCount(0);
    for (auto& [row, saved] : m_savedRows) *DataTablesGetCharStatsRecord(row) = saved;
    for (auto& [row, weapsel] : m_savedSkills) DataTablesGetSkillsRecord(row)->nWeapsel = weapsel;
    UnitKit::TearDown();
  }
  // A player standing in a town room, at the level.
  Unit* Player(i32 cls = 0, i32 level = 1) {
    Unit* p = New(UNIT_PLAYER, cls, kPlace, kNeutral, 0, true);
    StatsSetUnitStat(p, PLAYER_STAT_LEVEL, level, 0);
    return p;
  }
  // Makes a client and links it to the player. Ids start at 1 and go on rising through the test,
  // even when Fresh replaces the world, so the names c1, c2 and so on do not repeat.
  ClientRecord* Client(Unit* player) {
    ++m_clientId;
    ClientRecord* c = ClientCreate(m_game, m_clientId, 0, ("c" + std::to_string(m_clientId)).c_str(), "");
    // The link is made from both ends: the client must find its unit, and the unit must find its
    // client before messages can be queued for it.
    ClientSetPlayerUnit(c, player);
    SUnitSetClient(player, c);
    return c;
  }
  // Everything queued for the client, in hex; the queue is emptied.
  static std::string Queued(ClientRecord* c) {
    std::string out;
    static const char* kHex = "0123456789abcdef";
    // Only the first nUsed bytes of each block belong to messages; the rest of the block is not
    // read.
    for (ClientMessageBlock* b = ClientQueueGetHead(c); b; b = b->pNext)
      for (u32 i = 0; i < b->nUsed; ++i) {
        out += kHex[b->abData[i] >> 4];
        out += kHex[b->abData[i] & 15];
      }
    // Freeing the queue makes the next call show only later messages. Some tests call this just to
    // throw away what the setup has queued.
    ClientQueueFreeAll(c);
    return out;
  }
  // The expected 0x62 message in hex: the type byte, the id in little-endian order and a closing
  // zero. Type 4 with id 0x1234 gives 62043412000000.
  static std::string ByteDword(u8 b, u32 id) {
    char s[20];
    std::snprintf(s, sizeof(s), "62%02x%02x%02x%02x%02x00", b, id & 255, (id >> 8) & 255, (id >> 16) & 255, id >> 24);
    return s;
  }
  // The gold of every pile on the ground, and the piles owned by the unit.
  i32 GroundGold(Unit* owner = nullptr, i32* owned = nullptr) {
    // The sum covers the whole world, so piles left by an earlier step are counted too. The owned
    // result is a number of piles, not an amount of gold, and both pointers may be left null.
    i32 sum = 0;
    if (owned) *owned = 0;
    Unit** table = SUnitGetTable(m_game, UNIT_ITEM);
    // Units hang in hash buckets, so all the buckets are walked and each chain is followed to its
    // end.
    for (u32 b = 0; b < GAME_UNIT_BUCKETS; ++b)
      for (Unit* u = table[b]; u; u = u->pHashNext)
        if (u->dwMode == ITEM_MODE_ON_GROUND && ITEMSGetCode(u) == Code("gld")) {
          sum += StatsGetUnitStat(u, PLAYER_STAT_GOLD, 0);
          if (owned && owner && SUnitGetOwner(m_game, u) == owner) ++*owned;
        }
    return sum;
  }
  // The class row with its start items replaced (restored at the end).
  CharStatsRecord* StartRow(i32 cls, std::vector<CharStatsStartItem> items) {
    // The row belongs to the shared table and is edited in place, so this must run before
    // PlayerGiveStartItems reads it.
    CharStatsRecord* row = DataTablesGetCharStatsRecord(cls);
    m_savedRows.emplace_back(cls, *row);
    // Slots beyond the given list get a count of 0, so only the items of the test are handed out.
    for (i32 i = 0; i < NUM_CHARSTATS_START_ITEMS; ++i)
      row->aStartItems[i] = i < static_cast<i32>(items.size()) ? items[i] : CharStatsStartItem{Code(""), 0, 0, {}};
    return row;
  }
  // An item of the code at the body location of the unit (not in the store),
  // with strength and dexterity enough that the refresh keeps it on.
  Unit* Equip(Unit* unit, const char* code, i32 location) {
    // Raises strength and dexterity to 500 where they are lower and never reduces them.
    for (i32 stat : {kStatStrength, kStatDexterity})
      if (StatsGetUnitStat(unit, stat, 0) < kEnough) StatsSetUnitStat(unit, stat, kEnough, 0);
    Unit* item = ItemsCreateBasic(unit, Row(code), m_game, ITEM_MODE_CURSOR, 2, 0, 0, 1, 0, 0, 0);
    // These checks are EXPECT because a fatal assertion can only be used in a function that
    // returns void.
    EXPECT_NE(item, nullptr) << code;
    // The item is created in cursor mode and put on the cursor first; the equip call then names it
    // by its id and moves it to the body location.
    ItemModePutOnCursor(m_game, unit, item);
    EXPECT_TRUE(ItemModeEquipItem(m_game, unit, item->dwUnitId, location, 1, nullptr)) << code;
    StatsApplyItemList(unit, item);
    return item;
  }
  static constexpr i32 kStatStrength = 0, kStatDexterity = 2, kEnough = 500;
  // A world of its own for one case (one world at a time).
  void Fresh() {
    // The old world must be gone before the new one is made. Assigning directly would build the
    // second world while the first is still alive. Unit and client pointers from before this call
    // must not be used after it.
    m_world.reset();
    m_world = std::make_unique<vqsrv::UnitWorld>();
    m_game = m_world->Game();
    m_square = 0;
  }
  // An item's stats count only if its list hangs on an owner and is marked as applied; being worn
  // is not enough.
  static bool Applied(Unit* item) {
    i32 applied = 0;
    return StatsGetUnitParentListOwner(item, &applied) && applied;
  }
  // Sorts the inventory by where an item lies: on the body, in the belt or on a page.
  static std::vector<Unit*> Items(Unit* unit, i32 placement) {
    std::vector<Unit*> out;
    for (Unit* i = INVENTORYGetFirstItem(unit->pInventory); i; i = INVENTORYGetNextItem(i))
      if (INVENTORYGetItemPlacement(i) == placement) out.push_back(i);
    return out;
  }

  u32 m_clientId = 0;
  std::vector<std::pair<i32, CharStatsRecord>> m_savedRows;
  std::vector<std::pair<i32, u8>> m_savedSkills;
};

// Googletest runs suites whose names end in DeathTest before the others, which is why the halting
// tests have a suite of their own.
class PlayerUnitDeathTest : public PlayerUnit {};

TEST_F(PlayerUnit, InitGivesTheServerSideAndEnteringSchedulesTheTwoEvents) {
  // The frame is set before the player is made, because the events are scheduled from it: the
  // first falls on 41, the periodic one on 40 plus its delay.
  m_game->nFrame = 40;
  Unit* p = Player();
  EXPECT_EQ(p->dwFlags & 0xE, 0xEu);
  ASSERT_NE(p->pInventory, nullptr);
  EXPECT_NE(p->pSkills, nullptr);
  EXPECT_NE(p->pStatList, nullptr);
  PlayerData* d = UnitGetPlayerData(p);
  for (PlrIntroRecord* r : d->apNpcIntro) EXPECT_NE(r, nullptr);
  // A new player has no client; one is linked only afterwards, as the Client helper does.
  EXPECT_EQ(d->pClient, nullptr);
  EXPECT_NE(ArenaGetScore(p), nullptr);
  EXPECT_EQ(StatsGetUnitStat(p, STATS_ALIGNMENT, 0), 2);
  EXPECT_EQ(EventGetNextFrameOfType(p, PLAYER_EVENT_FIRST), 41);
  EXPECT_EQ(EventGetNextFrameOfType(p, PLAYER_EVENT_PERIODIC), 40 + PLAYER_EVENT_PERIODIC_DELAY);
}

TEST_F(PlayerUnit, FreeTakesTheCorpsesAlong) {
  Unit* p = Player();
  Unit* corpse = New(UNIT_PLAYER, 0, kPlace, PLRMODE_DEAD, 0, true);
  // The ids are kept because both pointers are dead after the removal; the search by id then shows
  // that the corpse went with its owner.
  const u32 corpseId = corpse->dwUnitId, id = p->dwUnitId;
  INVENTORYAddCorpse(p->pInventory, corpseId, 0, 0);
  // Gives the player items as well, so the removal has to deal with a filled inventory and not
  // only with the corpse.
  PlayerGiveStartItems(p, m_game, 0);
  SUnitRemove(m_game, p);
  EXPECT_EQ(SUnitFindUnit(m_game, UNIT_PLAYER, id), nullptr);
  EXPECT_EQ(SUnitFindUnit(m_game, UNIT_PLAYER, corpseId), nullptr);
}

TEST_F(PlayerUnit, StartItemsGoToTheBeltTheBodyOrTheInventory) {
  constexpr i32 kClass = 3;
  const CharStatsRecord* row = DataTablesGetCharStatsRecord(kClass);
  Unit* p = Player(kClass);
  PlayerGiveStartItems(p, m_game, 0);
  // No start item may be left on the cursor, or the new player would count as busy.
  EXPECT_EQ(INVENTORYGetCursorItem(p->pInventory), nullptr);
  std::vector<Unit*> body = Items(p, INV_PLACE_BODY), belt = Items(p, INV_PLACE_BELT), page = Items(p, INV_PLACE_PAGE);
  // The sample class 3: a sword in the right arm, a shield in the left, four
  // potions, a scroll and a book.
  ASSERT_EQ(body.size(), 2u);
  Unit* sword = INVENTORYGetItemFromBodyLoc(p->pInventory, kRightArm);
  ASSERT_NE(sword, nullptr);
  EXPECT_EQ(ITEMSGetCode(sword), Code("swd"));
  EXPECT_EQ(ITEMSGetCode(INVENTORYGetItemFromBodyLoc(p->pInventory, kLeftArm)), Code("shd"));
  EXPECT_EQ(StatsGetUnitStat(sword, PLAYER_STAT_DURABILITY, 0), StatsGetUnitStat(sword, STATS_MAXDURABILITY, 0));
  // Equal current and maximum durability would also hold at 0 and 0, so the value itself must be
  // above 0.
  EXPECT_GT(StatsGetUnitStat(sword, PLAYER_STAT_DURABILITY, 0), 0);
  EXPECT_EQ(belt.size(), 4u);
  for (Unit* i : belt) EXPECT_EQ(ITEMSGetCode(i), Code("hp1"));
  ASSERT_EQ(page.size(), 2u);
  for (Unit* i : Items(p, INV_PLACE_BODY)) EXPECT_EQ(i->dwMode, ITEM_MODE_BODY);
  for (Unit* i : belt) EXPECT_EQ(i->dwMode, ITEM_MODE_BELT);
  for (Unit* i : page) EXPECT_EQ(i->dwMode, ITEM_MODE_STORED);
  // Every start item is marked and, in act 0, carries the start skill.
  for (Unit* i = INVENTORYGetFirstItem(p->pInventory); i; i = INVENTORYGetNextItem(i)) {
    EXPECT_TRUE(ITEMSDataTestFlags(i, PLAYER_ITEM_FLAG_START));
    // The start skill is the layer of the stat, so the value 1 is looked up under the class's own
    // skill number.
    EXPECT_EQ(StatsGetUnitStat(i, PLAYER_STAT_ITEM_SKILL, row->wStartSkill), 1);
  }
  Unit* later = Player(kClass);
  // The last argument is the act. In act 1 the same items are given, but without the stat list
  // that carries the skill.
  PlayerGiveStartItems(later, m_game, 1);
  for (Unit* i = INVENTORYGetFirstItem(later->pInventory); i; i = INVENTORYGetNextItem(i))
    EXPECT_EQ(StatsGetListWithState(i, 64), nullptr);
}

TEST_F(PlayerUnit, StartItemSlotsByBodyLocation) {
  struct Case {
    const char* name;
    const char* code;
    u8 location;
    i32 placement;
    // Only the arrows have a quantity to check: 250 when worn and 100 when stored.
    i32 quantity;  // -1: not checked
  } cases[] = {
      {"a weapon of location 0 is stored even though it could be worn", "swd", 0, INV_PLACE_PAGE, -1},
      {"a weapon of an arm is worn", "swd", kRightArm, INV_PLACE_BODY, -1},
      {"arrows worn get 250", "aqv", kLeftArm, INV_PLACE_BODY, 250},
      {"arrows stored get 100", "aqv", 0, INV_PLACE_PAGE, 100},
      {"a potion of an arm still goes to the belt", "hp1", kRightArm, INV_PLACE_BELT, -1},
      {"an item that cannot be worn there is stored", "tsc", kRightArm, INV_PLACE_PAGE, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_GE(Row(c.code), 0);
    // Each case replaces the row with a single item of count 1, so the one item in the inventory
    // must be the one under test.
    StartRow(0, {{Code(c.code), c.location, 1, {}}});
    Unit* p = Player();
    PlayerGiveStartItems(p, m_game, 0);
    ASSERT_EQ(INVENTORYGetItemCount(p->pInventory), 1);
    Unit* item = INVENTORYGetFirstItem(p->pInventory);
    // The location in the row is only a wish. Location 0 sends a sword to the page, a potion goes
    // to the belt even when an arm is named, and a scroll that no arm can hold is stored.
    EXPECT_EQ(INVENTORYGetItemPlacement(item), c.placement);
    if (c.quantity >= 0) {
      EXPECT_EQ(StatsGetUnitStat(item, PLAYER_STAT_QUANTITY, 0), c.quantity);
    }
    SUnitRemove(m_game, p);
  }
}

TEST_F(PlayerUnit, AStartItemNothingTakesIsSkipped) {
  // More shields than the inventory holds: the rest are dropped, none is
  // left on the cursor or in the world.
  StartRow(0, {{Code("shd"), 0, 200, {}}});
  Unit* p = Player();
  PlayerGiveStartItems(p, m_game, 0);
  // The count must lie strictly between 0 and 200: some shields fit and some do not. The page
  // holding the same number shows that none was put anywhere else in the inventory.
  const i32 kept = INVENTORYGetItemCount(p->pInventory);
  EXPECT_GT(kept, 0);
  EXPECT_LT(kept, 200);
  EXPECT_EQ(INVENTORYGetCursorItem(p->pInventory), nullptr);
  EXPECT_EQ(static_cast<i32>(Items(p, INV_PLACE_PAGE).size()), kept);
}

TEST_F(PlayerUnit, BusyTest) {
  Unit* monster = New(UNIT_MONSTER, MonsterClass());
  // The test is for players: a monster is not busy, and neither is a null unit.
  EXPECT_FALSE(PlayerIsBusy(monster));
  EXPECT_FALSE(PlayerIsBusy(nullptr));
  struct Case {
    const char* name;
    bool target, cursor, busyWord;
    BOOL busy;
  } cases[] = {
      {"idle", false, false, false, 0},
      {"with an interaction target", true, false, false, 1},
      {"with an item on the cursor", false, true, false, 1},
      {"held by a scripted interaction", false, false, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new player for each case keeps the three reasons apart, since each of them alone must be
    // enough.
    Unit* p = Player();
    if (c.target) SUnitSetInteractTarget(p, UNIT_MONSTER, monster->dwUnitId);
    if (c.cursor)
      ItemModePutOnCursor(m_game, p, ItemsCreateBasic(p, Row("tsc"), m_game, ITEM_MODE_CURSOR, 2, 0, 0, 1, 0, 0, 0));
    if (c.busyWord) UnitGetPlayerData(p)->nBusy = 1;
    EXPECT_EQ(PlayerIsBusy(p), c.busy);
    // PlayerClearBusy halts for a player who is not held, so it is called only in the case that
    // set the word.
    if (c.busyWord) {
      PlayerClearBusy(p);
      EXPECT_FALSE(PlayerIsBusy(p));
    }
  }
}

TEST_F(PlayerUnit, ItemActionsDuringAnInteraction) {
  Unit* p = Player();
  Unit* monster = New(UNIT_MONSTER, MonsterClass());
  // A target that is gone is cleared and the action refused.
  SUnitSetInteractTarget(p, UNIT_MONSTER, 999999);
  EXPECT_FALSE(PlayerItemActionAllowed(m_game, p, nullptr));
  // The refusal has a side effect: the stale target is cleared, so it does not block the player
  // from then on.
  EXPECT_EQ(SUnitGetInteractTarget(p, nullptr, nullptr), 0);
  // Without a target the busy word refuses.
  UnitGetPlayerData(p)->nBusy = 1;
  EXPECT_FALSE(PlayerItemActionAllowed(m_game, p, nullptr));
  // The word is cleared so that the next call is decided by the target alone.
  UnitGetPlayerData(p)->nBusy = 0;
  SUnitSetInteractTarget(p, UNIT_MONSTER, monster->dwUnitId);
  // The answer is not checked here, only that a target which still exists is kept.
  PlayerItemActionAllowed(m_game, p, nullptr);  // the NPC code decides
  EXPECT_NE(SUnitGetInteractTarget(p, nullptr, nullptr), 0);
}

TEST_F(PlayerUnit, EndingAnInteractionTellsTheClientWhichEnded) {
  const i32 cube = Row("box");
  ASSERT_GE(cube, 0);
  struct Case {
    const char* name;
    u32 type;
    i32 cls;
    u32 mode;
    bool gone;
    // The type byte of the expected message. A kind of 6 goes out with id 0, as for a missile or a
    // target that has gone; with -1 the queue must stay empty.
    i32 tellsType;  // -1: nothing is sent
    bool tellsId;
  } cases[] = {
      {"an NPC", UNIT_MONSTER, MonsterClass(), 1, false, 1, true},
      {"an object", UNIT_OBJECT, 0, 0, false, 2, true},
      {"the cube", UNIT_ITEM, cube, ITEM_MODE_ON_GROUND, false, 4, true},
      {"another item", UNIT_ITEM, Row("tsc"), ITEM_MODE_ON_GROUND, false, -1, false},
      {"a trade partner", UNIT_PLAYER, 0, kNeutral, false, -1, false},
      {"a missile", UNIT_MISSILE, 0, 0, false, 6, false},
      {"a target gone", UNIT_MONSTER, MonsterClass(), 1, true, 6, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Unit* p = Player();
    ClientRecord* client = Client(p);
    Unit* target = New(c.type, c.cls, kPlace, c.mode, 0, true);
    ASSERT_NE(target, nullptr);
    // The id is read before the target may be removed, because the player's interaction keeps
    // pointing to it.
    const u32 id = target->dwUnitId;
    SUnitSetInteractTarget(p, c.type, id);
    if (c.gone) SUnitRemove(m_game, target);
    // Throws away what creating the units has queued, so the next read shows only the ending's
    // message.
    Queued(client);
    PlayerEndInteractionAndTell(m_game, p);
    // For an NPC this is 62, type 01, the four id bytes and 00; for a target that has gone it is
    // 62, 06 and five zero bytes.
    EXPECT_EQ(Queued(client), c.tellsType < 0 ? "" : ByteDword(static_cast<u8>(c.tellsType), c.tellsId ? id : 0));
    // The plain ending sends nothing.
    PlayerEndInteraction(m_game, p);
    EXPECT_EQ(Queued(client), "");
  }
  Unit* p = Player();
  ClientRecord* client = Client(p);
  PlayerEndInteractionAndTell(m_game, p);
  // A player without a target gets the same message as one whose target has gone, so the client
  // hears an answer in both cases.
  EXPECT_EQ(Queued(client), ByteDword(6, 0)) << "no target";
  PlayerEndInteraction(m_game, p);
}

TEST_F(PlayerUnit, ACorpseIsLaidDeadNearThePointAndLinked) {
  Unit* p = Player();
  ClientRecord* client = Client(p);
  Unit* corpse = New(UNIT_PLAYER, 0, kPlace, kNeutral, 0, true);
  // The corpse carries its owner's id before it is placed, as the owner is part of the link that
  // is sent.
  INVENTORYSetOwnerId(corpse->pInventory, static_cast<i32>(p->dwUnitId));
  // The bit is set here so that its clearing can be seen. Of the mask 0x1A, 0x12 must remain: 0x8
  // is cleared while 0x10 and 0x2 are set.
  corpse->dwFlags |= 0x8;
  // Four events are set five frames ahead. The placing must cancel 3, 4 and 6, while 11 must stay
  // scheduled.
  for (i32 kind : {3, 4, 6, 11}) EventAddToUnit(m_game, corpse, kind, m_game->nFrame + 5, 0, 0);
  Queued(client);
  const i32 x = UnitGetX(p), y = UnitGetY(p);
  PlayerPlaceCorpse(m_game, p, corpse->dwUnitId, x, y);
  EXPECT_EQ(corpse->dwMode, static_cast<u32>(PLRMODE_DEAD));
  EXPECT_TRUE(UnitHasState(corpse, 7));
  EXPECT_EQ(corpse->dwFlags & 0x1A, 0x12u);
  for (i32 kind : {3, 4, 6}) EXPECT_EQ(EventGetNextFrameOfType(corpse, kind), 0) << kind;
  EXPECT_NE(EventGetNextFrameOfType(corpse, 11), 0);
  // The corpse may be moved to a free spot, but the two coordinate distances together must not
  // exceed 16.
  EXPECT_LE(std::abs(UnitGetX(corpse) - x) + std::abs(UnitGetY(corpse) - y), 16);
  char link[32];
  const u32 o = p->dwUnitId, c = corpse->dwUnitId;
  // The expected link is 8e, 00, the owner's id and the corpse's id, both little-endian: ten
  // bytes, or twenty hex digits.
  std::snprintf(link, sizeof(link), "8e00%02x%02x%02x%02x%02x%02x%02x%02x", o & 255, (o >> 8) & 255, (o >> 16) & 255,
                o >> 24, c & 255, (c >> 8) & 255, (c >> 16) & 255, c >> 24);
  EXPECT_EQ(Queued(client), link);
  // An unknown corpse id changes nothing.
  PlayerPlaceCorpse(m_game, p, 999999, x, y);
  EXPECT_EQ(Queued(client), "");
}

TEST_F(PlayerUnit, ClosingThePortalRemovesItAndItsPartner) {
  struct Case {
    const char* name;
    i32 cls;
    bool partner;
    bool closes;
  } cases[] = {
      {"a portal and its partner", PLAYER_PORTAL_CLASS, true, true},
      {"a portal alone", PLAYER_PORTAL_CLASS, false, true},
      {"another object", 1, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Unit* p = Player();
    Unit* portal = New(UNIT_OBJECT, c.cls);
    ASSERT_NE(portal, nullptr);
    Unit* other = c.partner ? New(UNIT_OBJECT, c.cls) : nullptr;
    if (other) {
      // The pair is tied together twice, by the portal link and by each being the owner of the
      // other.
      SUnitLinkPortals(portal, other);
      UnitSetOwner(portal, other);
      UnitSetOwner(other, portal);
    }
    // The ids are taken before the closing, since the pointers cannot be used once the units are
    // removed.
    const u32 a = portal->dwUnitId, b = other ? other->dwUnitId : 0;
    PlayerSetPortalId(p, a);
    EXPECT_EQ(PlayerGetPortalId(p), a);
    PlayerClosePortal(m_game, p);
    // Compares two truth values, so the same line also proves that an object which is no portal
    // stays.
    EXPECT_EQ(SUnitFindUnit(m_game, UNIT_OBJECT, a) == nullptr, c.closes);
    if (other) {
      EXPECT_EQ(SUnitFindUnit(m_game, UNIT_OBJECT, b) == nullptr, c.closes);
    }
  }
  Unit* p = Player();
  PlayerSetPortalId(p, 999999);
  PlayerClosePortal(m_game, p);  // no such object: nothing
}

TEST_F(PlayerUnit, GoldStatsStayWithinTheirLimits) {
  // At level 3 a player can carry 30000, which is 10000 for each level; the cases lie on both
  // sides of that limit.
  Unit* p = Player(0, 3);
  Unit* monster = New(UNIT_MONSTER, MonsterClass());
  // Values below 0 become 0 and values above a limit become the limit. The stash stops at 2500000
  // at this level, and a monster's gold has no limit of this kind.
  struct Case {
    Unit* unit;
    i32 stat, value, stored;
  } cases[] = {
      {p, PLAYER_STAT_GOLD, -5, 0},
      {p, PLAYER_STAT_GOLD, 30000, 30000},
      {p, PLAYER_STAT_GOLD, 30001, 30000},
      {p, PLAYER_STAT_STASH_GOLD, 2500000, 2500000},
      {p, PLAYER_STAT_STASH_GOLD, 2500001, 2500000},
      {monster, PLAYER_STAT_GOLD, 99999999, 99999999},
  };
  for (const Case& c : cases) {
    PlayerSetGoldStat(c.unit, c.stat, c.value);
    EXPECT_EQ(StatsGetUnitStat(c.unit, c.stat, 0), c.stored) << c.stat << " " << c.value;
  }
}

TEST_F(PlayerUnit, DropGoldRefusals) {
  Unit* p = Player(0, 2);
  Unit* other = Player(0, 2);
  PlayerSetGoldStat(p, PLAYER_STAT_GOLD, 5000);
  // The cases share one purse and run in order: 5000 stays through the refusals, becomes 3800
  // after 1200 is dropped, and ends at 0. A drop of nothing succeeds.
  struct Case {
    const char* name;
    u32 id;
    i32 amount;
    BOOL result;
    i32 left;
  } cases[] = {
      {"more than carried", p->dwUnitId, 5001, 0, 5000},
      {"another player's id", other->dwUnitId, 100, 0, 5000},
      {"an unknown id", 999999, 100, 0, 5000},
      {"a negative amount", p->dwUnitId, -1, 0, 5000},
      {"nothing", p->dwUnitId, 0, 1, 5000},
      {"a part", p->dwUnitId, 1200, 1, 3800},
      {"the rest", p->dwUnitId, 3800, 1, 0},
  };
  i32 ground = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PlayerDropGold(m_game, p, c.id, c.amount), c.result);
    EXPECT_EQ(StatsGetUnitStat(p, PLAYER_STAT_GOLD, 0), c.left);
    // Only drops that succeed add to the expected ground total, so a refusal that still made a
    // pile would be caught.
    if (c.result) ground += c.amount;
    i32 owned = 0;
    EXPECT_EQ(GroundGold(p, &owned), ground);
    // A drop of 0 succeeds without making a pile, so ownership is checked only when gold has
    // fallen.
    if (c.result && c.amount) {
      EXPECT_GT(owned, 0);
    }
  }
  // Gold above the limit (the level fell) refuses any drop.
  StatsSetUnitStat(other, PLAYER_STAT_GOLD, 20001, 0);
  EXPECT_FALSE(PlayerDropGold(m_game, other, other->dwUnitId, 1));
}

TEST_F(PlayerUnit, DeathPenalty) {
  // The sample's hell difficulty costs 10 % of a level, normal none.
  constexpr u8 kHell = 2;
  const DifficultyLevelsRecord* difficulty = DataTablesGetDifficultyLevelsRecord(kHell);
  ASSERT_NE(difficulty, nullptr);
  const u32 pct = static_cast<u32>(difficulty->nDeathExpPenalty);
  ASSERT_GT(pct, 0u);
  // The experience for level 9 in this table is where level 10 begins, so a level 10 character's
  // share is taken from the span between l9 and l10.
  const u32 l9 = DataTablesGetExperienceForLevel(0, 9), l10 = DataTablesGetExperienceForLevel(0, 10);
  const u32 loss10 = pct * (l10 - l9) / 100;
  // The share must be more than 10 points, or the case that starts at l9 + 10 would never reach
  // the floor at l9 + 1.
  ASSERT_GT(loss10, 10u);
  enum Killer { kMonster, kOtherPlayer, kSelf, kPlayersPet, kNone };
  // Gold is lost as 20 % of purse and stash together. With 10000 and 20000 the loss is 6000; a
  // monster leaves the other 4000 on the ground, while another player gets the 6000 dropped and
  // the victim keeps 4000. With 1000 and 50000 the loss is 10200: the purse pays 1000, the stash
  // the other 9200, and 40800 is left.
  struct Case {
    const char* name;
    u8 gameType, difficulty;
    // The level also sets the floor in game type 3: at level 10 it is 500 x 10 = 5000, more than
    // the 4000 owned, so nothing is lost and yet all the carried gold falls.
    i32 level, gold, stash;
    // Starting from l10 - 1 the full share comes off. Starting from 5, which is below the level's
    // start, the value is raised to l9 + 1 and no loss is noted.
    u32 experience;
    Killer killer;
    i32 goldAfter, stashAfter, ground, stat175;
    u32 experienceAfter, lost;
  } cases[] = {
      {"a monster takes 20 % of all gold; what is carried beyond it falls", 0, 0, 30, 10000, 20000, 0, kMonster, 0,
       20000, 4000, 6000, 0, 0},
      {"another player gets the loss dropped and the rest kept", 0, 0, 30, 10000, 20000, 0, kOtherPlayer, 4000, 20000,
       6000, 6000, 0, 0},
      {"a player's pet counts as that player", 0, 0, 30, 10000, 20000, 0, kPlayersPet, 4000, 20000, 6000, 6000, 0, 0},
      {"the floor of game type 3 keeps 500 per level", 3, 0, 10, 4000, 0, 0, kMonster, 0, 0, 4000, 0, 0, 0},
      {"the stash pays what the carried gold lacks", 0, 0, 20, 1000, 50000, 0, kMonster, 0, 40800, 0, 10200, 0, 0},
      {"the stash pays and all of the loss falls for a player", 0, 0, 20, 1000, 50000, 0, kOtherPlayer, 0, 40800, 10200,
       10200, 0, 0},
      {"killing oneself is no player's kill", 0, 0, 30, 10000, 20000, 0, kSelf, 0, 20000, 4000, 6000, 0, 0},
      {"a level 1 character loses no experience", 0, kHell, 1, 0, 0, 300, kMonster, 0, 0, 0, 0, 300, 0},
      {"experience is lost by the difficulty's share of the level", 0, kHell, 10, 0, 0, l10 - 1, kNone, 0, 0, 0, 0,
       l10 - 1 - loss10, loss10},
      {"experience never falls below the level's start plus 1", 0, kHell, 10, 0, 0, l9 + 10, kMonster, 0, 0, 0, 0,
       l9 + 1, 10},
      {"a player's kill costs no experience", 0, kHell, 10, 0, 0, l9 + 10, kOtherPlayer, 0, 0, 0, 0, l9 + 10, 0},
      {"experience below the level's start is not wrapped round", 0, kHell, 10, 0, 0, 5, kMonster, 0, 0, 0, 0, l9 + 1,
       0},
      {"normal difficulty costs none", 0, 0, 10, 0, 0, l9 + 10, kMonster, 0, 0, 0, 0, l9 + 10, 0},
      {"nor does a kill by oneself", 0, kHell, 10, 0, 0, l9 + 10, kSelf, 0, 0, 0, 0, l9 + 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // GroundGold adds up the whole world, so piles from the case before would be counted without a
    // new one.
    Fresh();
    // Game type and difficulty are set before the player is made and the penalty applied, because
    // the new world starts with its own values.
    m_game->bGameType = c.gameType;
    m_game->bDifficulty = c.difficulty;
    Unit* p = Player(0, c.level);
    // The lost experience is noted in the client record, so the player needs one even though no
    // message is read.
    ClientRecord* client = Client(p);
    StatsSetUnitStat(p, PLAYER_STAT_GOLD, c.gold, 0);
    StatsSetUnitStat(p, PLAYER_STAT_STASH_GOLD, c.stash, 0);
    StatsSetUnitStat(p, PLAYER_STAT_EXPERIENCE, static_cast<i32>(c.experience), 0);
    Unit* killer = nullptr;
    switch (c.killer) {
      case kMonster:
        killer = New(UNIT_MONSTER, MonsterClass());
        break;
      case kOtherPlayer:
        killer = Player();
        break;
      case kSelf:
        killer = p;
        break;
      case kPlayersPet:
        killer = New(UNIT_MONSTER, MonsterClass());
        // The pet belongs to a third player and not to the victim, so the kill must count as
        // another player's.
        UnitSetOwner(killer, Player());
        break;
      // Without a killer the experience is still lost; only a kill by a player, oneself included,
      // spares it.
      case kNone:
        break;
    }
    PlayerApplyDeathPenalty(m_game, p, killer);
    EXPECT_EQ(StatsGetUnitStat(p, PLAYER_STAT_GOLD, 0), c.goldAfter);
    EXPECT_EQ(StatsGetUnitStat(p, PLAYER_STAT_STASH_GOLD, 0), c.stashAfter);
    EXPECT_EQ(GroundGold(), c.ground);
    EXPECT_EQ(StatsGetUnitStat(p, PLAYER_STAT_DEATH_GOLD_LOSS, 0), c.stat175);
    EXPECT_EQ(static_cast<u32>(StatsGetUnitStat(p, PLAYER_STAT_EXPERIENCE, 0)), c.experienceAfter);
    EXPECT_EQ(static_cast<u32>(client->nLostExperience), c.lost);
  }
}

TEST_F(PlayerUnit, PlayerCountForScaling) {
  // The result is the larger of the setting and the living players, but the setting counts only
  // outside game type 0 and only up to 8: setting 8 with 2 players gives 8, setting 1 with 2
  // players gives 2.
  struct Case {
    const char* name;
    i32 setting;
    u8 gameType;
    i32 living, dead;
    i32 counted;
  } cases[] = {
      {"the setting counts in a game of type 1", 8, 1, 2, 0, 8},
      {"not in a game of type 0", 8, 0, 2, 0, 2},
      {"types 2 and 3 take it too", 5, 3, 2, 0, 5},
      {"a setting below the players counts the players", 1, 1, 2, 0, 2},
      {"the dead are not counted", 0, 1, 2, 2, 2},
      {"a setting of 9 is ignored", 9, 1, 3, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    m_game->bGameType = c.gameType;
    // Reset first, because a setting of 9 is ignored and would otherwise leave the previous case's
    // value in force.
    PlayerSetPlayerCount(0);
    PlayerSetPlayerCount(c.setting);
    for (i32 i = 0; i < c.living; ++i) Player();
    // The dead are real player units in the game, so the count must look at their mode and not
    // only at the unit type.
    for (i32 i = 0; i < c.dead; ++i) New(UNIT_PLAYER, 0, kPlace, PLRMODE_DEAD, 0, true);
    EXPECT_EQ(PlayerCountForScaling(m_game), c.counted);
  }
}

TEST_F(PlayerUnit, SkillKeysNeedAClientAndHostilityNeedsAPlayer) {
  Unit* p = Player();
  // The keys are kept in the client record, so a player without a client has nowhere to store one
  // and the call fails.
  EXPECT_FALSE(PlayerSetSkillKey(m_game, p, 3, 7, 1, 0));
  ClientRecord* client = Client(p);
  EXPECT_TRUE(PlayerSetSkillKey(m_game, p, 3, 7, 1, 42));
  EXPECT_EQ(client->aHotKeys[3].nSkill, 7);
  // A second player in the game does not make anyone hostile by himself. Null and a monster give
  // false as well.
  Player();
  EXPECT_FALSE(PlayerAnyHostile(m_game, p));  // no relation is kept yet
  EXPECT_FALSE(PlayerAnyHostile(m_game, nullptr));
  EXPECT_FALSE(PlayerAnyHostile(m_game, New(UNIT_MONSTER, MonsterClass())));
  // The quest flags are kept for each difficulty, and the game's own difficulty picks the set.
  EXPECT_EQ(PlayerGetQuestFlags(m_game, p), UnitGetPlayerData(p)->pQuestData[m_game->bDifficulty]);
}

TEST_F(PlayerUnit, SendsEquippedItemsToAnyoneAndTheRestToTheOwnerOnly) {
  struct Sent {
    u32 item;
    u8 id;
    u32 action;
  };
  // The item messages queued for the client: id, action and item id each.
  auto sentTo = [](ClientRecord* c) {
    // The blocks are joined before they are cut, so that the cutting does not depend on how the
    // queue divided its bytes.
    std::vector<u8> all;
    for (ClientMessageBlock* b = ClientQueueGetHead(c); b; b = b->pNext)
      all.insert(all.end(), b->abData, b->abData + b->nUsed);
    ClientQueueFreeAll(c);
    std::vector<Sent> out;
    for (size_t at = 0; at < all.size();) {
      u32 size = 0;
      // A message whose size cannot be found, or is 0, stops the loop; otherwise the position
      // would never move on.
      if (!NetGetServerMessageSize(all.data() + at, static_cast<u32>(all.size() - at), &size) || !size) {
        ADD_FAILURE() << "uncut bytes at " << at;
        break;
      }
      const u8* m = all.data() + at;
      // In both item messages the action is the second byte and the item's id starts at byte 4.
      if (m[0] == 0x9C || m[0] == 0x9D) out.push_back({KLoad32(m + 4), m[0], m[1]});
      at += size;
    }
    return out;
  };
  // Class 3 starts with two worn items, four belt potions and two items on the page, and the
  // counts below rest on these numbers.
  Unit* p = Player(3);
  PlayerGiveStartItems(p, m_game, 0);
  const std::vector<Unit*> worn = Items(p, INV_PLACE_BODY);
  ASSERT_EQ(worn.size(), 2u);
  ClientRecord* own = Client(p);
  Unit* q = Player();
  ClientRecord* other = Client(q);
  // Both queues are emptied right before the call they are checked for, so messages from the setup
  // do not count.
  ClientQueueFreeAll(own);
  PlayerSendItemsToClient(p, own);
  i32 owned6 = 0, action4 = 0, action14 = 0;
  const std::vector<Sent> sent = sentTo(own);
  for (const Sent& s : sent) {
    if (s.id == 0x9D && s.action == 6) {
      ++owned6;
      EXPECT_TRUE(s.item == worn[0]->dwUnitId || s.item == worn[1]->dwUnitId);
    }
    if (s.id == 0x9C && s.action == 4) ++action4;
    if (s.id == 0x9C && s.action == 14) ++action14;
  }
  EXPECT_EQ(owned6, 2);
  EXPECT_EQ(action4, 2);
  EXPECT_EQ(action14, 4);
  // The owner gets 2 worn items as 0x9D with action 6, 2 page items as 0x9C with action 4 and 4
  // belt items as 0x9C with action 14, which makes 8. The total proves that no other item message
  // is among them.
  EXPECT_EQ(sent.size(), 8u);
  ClientQueueFreeAll(other);
  PlayerSendItemsToClient(p, other);
  const std::vector<Sent> others = sentTo(other);
  // Another player's client hears only of the two worn items, never of the belt or the page.
  ASSERT_EQ(others.size(), 2u);
  for (const Sent& s : others) EXPECT_EQ(s.id, 0x9D);
}

TEST_F(PlayerUnit, TheWeaponOfASkill) {
  // Class 4 may hold two weapons: a sword in each arm, or a sword and a shield.
  enum Left { kAxe, kShield, kNothing };
  struct Case {
    const char* name;
    i32 cls;
    u8 weapsel;
    Left left;
    bool oddFrame, otherHandFlag;
    // These are component numbers and not body locations: the arms are equipped at locations 4 and
    // 5, while the weapons are found as components 5 and 6.
    i32 expect;  // 5 or 6: the item of that component; 0 the primary; -1 none
  } cases[] = {
      {"1 takes component 6", 4, 1, kAxe, false, false, 6},
      {"2 takes component 5", 4, 2, kAxe, false, false, 5},
      {"2 with the other-hand flag takes 6", 4, 2, kAxe, false, true, 6},
      {"3 on an odd frame takes 6", 4, 3, kAxe, true, false, 6},
      {"3 on an even frame takes 5", 4, 3, kAxe, false, false, 5},
      {"4 takes none", 4, 4, kAxe, false, false, -1},
      {"0 takes 5 when it holds a weapon", 4, 0, kAxe, false, false, 5},
      {"a shield in 6 is no weapon: the primary", 4, 1, kShield, false, false, 0},
      {"nothing in 6: the primary", 4, 1, kNothing, false, false, 0},
      {"a class of one weapon takes the primary", 0, 4, kShield, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Unit* p = Player(c.cls, 99);
    Equip(p, "swd", kRightArm);
    // With kAxe the left arm gets a second sword, which is a weapon like the first; a shield fills
    // the arm without being one.
    if (c.left != kNothing) Equip(p, c.left == kAxe ? "swd" : "shd", kLeftArm);
    Skill* skill = UnitGetFirstSkill(p);
    ASSERT_NE(skill, nullptr);
    // The row is shared by all uses of this skill, so the choice written here also holds for
    // players made in later cases.
    SkillsRecord* row = const_cast<SkillsRecord*>(SkillsGetSkillsTxt(skill));
    ASSERT_NE(row, nullptr);
    m_savedSkills.emplace_back(row->wSkill, row->nWeapsel);
    row->nWeapsel = c.weapsel;
    UnitSetUsedSkill(p, skill);
    SkillsSetFlags(skill, c.otherHandFlag ? 0x2000 : 0);
    // The frame number lies above the low eight bits: 0x100 is frame 1 and odd, 0x200 is frame 2
    // and even.
    p->nAnimFrame = c.oddFrame ? 0x100 : 0x200;
    Unit* primary = nullptr;
    INVENTORYGetPrimaryWeapon(p->pInventory, &primary, nullptr, nullptr);
    // Turns the case's number into an item: below 0 none, 0 whatever the inventory calls its
    // primary weapon, otherwise the item worn as that component.
    Unit* expected = c.expect < 0    ? nullptr
                     : c.expect == 0 ? primary
                                     : INVENTORYFindBodyItemByComponent(p->pInventory, c.expect);
    EXPECT_EQ(PlayerGetSkillWeapon(p), expected);
    // While the skill runs the chosen weapon's stats count and the other
    // hand's do not; restoring brings back the wielded weapon's.
    Unit* wield = INVENTORYGetWieldItem(p->pInventory);
    Unit* other = INVENTORYGetNonWieldArmItem(p->pInventory);
    ASSERT_NE(wield, nullptr);
    PlayerSelectSkillWeaponStats(p, 1);
    // Only the class that may hold two weapons has stats to switch between, so the check during
    // the skill is limited to it.
    if (c.cls == 4) {
      // When the skill takes no weapon, the wielded one stays active, so the expected null is
      // replaced by it.
      Unit* active = expected ? expected : wield;
      EXPECT_TRUE(Applied(active));
      Unit* inactive = active == wield ? other : wield;
      if (inactive && inactive != active) {
        EXPECT_FALSE(Applied(inactive));
      }
    }
    PlayerRestoreWeaponStats(p, 1);
    EXPECT_TRUE(Applied(wield));
    // The second item may be missing or be the wielded one itself; only a different item must have
    // its stats taken off again.
    if (other && other != wield) {
      EXPECT_FALSE(Applied(other));
    }
  }
}

TEST_F(PlayerUnitDeathTest, BrokenInvariantsHalt) {
  EXPECT_HALTS(PlayerInit(m_game, nullptr, 1));
  EXPECT_HALTS(PlayerPlaceCorpse(m_game, nullptr, 1, 0, 0));
  EXPECT_HALTS(PlayerGetPortalId(nullptr));
  EXPECT_HALTS(PlayerSetPortalId(nullptr, 1));
  Unit* p = Player();
  // The player has just been made and is not held, and clearing a busy word that is not set counts
  // as a broken invariant.
  EXPECT_HALTS(PlayerClearBusy(p));
  // A player without an inventory is the broken invariant here, so it is freed and its pointer
  // cleared before the call.
  EXPECT_HALTS({
    INVENTORYFree(p->pInventory);
    p->pInventory = nullptr;
    PlayerSendItemsToClient(p, nullptr);
  });
}

}  // namespace
