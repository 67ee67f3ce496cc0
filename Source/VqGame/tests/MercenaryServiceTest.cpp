// The act-1 seller's mercenaries: the hire list a talk sends (at most ten
// candidates, their seeds from the store seed), hiring for gold and its
// refusals, a fresh list once every offered one is hired, the quest's gift,
// the saved mercenary made again, and the resurrection's price.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "NpcKit.h"
#include "TableKeep.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/Hireling.h"
#include "VqCommon/Monsters/Hireling.h"
#include "VqCommon/QuestRecord/QuestRecord.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqGame/PLAYER/Pets.h"
#include "VqGame/PLAYER/PlrHire.h"

namespace {

// Puts one player and one seller in a kit game, drives talks, hires, gifts and resurrections, and
// reads the outcome in three places: the client's queued messages, the hire list on the seller's
// proxy and the player's pets. A talk builds the list, so it comes before whatever reads or hires
// from it. Reading the queue empties it, and the 0x2A answers found there are filed in the fixture
// for later checks. Tests that change a table row or the game's expansion flag hold a Keep,
// because the server code reads those same values.
constexpr i32 kSeller = 150;

class MercenaryService : public srvtest::NpcKit {
 protected:
  void SetUp() override {
    srvtest::NpcKit::SetUp();
    m_npc = Npc(kSeller);
    ASSERT_NE(m_npc, nullptr);
    ASSERT_NE(Proxy(), nullptr);
    // The row matches the expansion flag at set-up. A test that flips the flag and needs the other
    // kind of row looks it up itself.
    m_row = DataTablesGetNextHirelingBySeller(m_game->bExpansion, kSeller, 0, nullptr);
    ASSERT_NE(m_row, nullptr);
  }
  NpcProxy* Proxy() { return NpcProxyFind(m_game, kSeller, nullptr); }
  // Returns the list to the game's pool and clears both the pointer and the built flag, so the
  // next talk builds a new one. List pointers taken before this call are dead.
  void ForgetList() {
    NpcProxy* p = Proxy();
    if (p->pHireList) MEM_POOL_FREE(m_game->pMemPool, p->pHireList);
    p->pHireList = nullptr;
    p->bHireListBuilt = 0;
  }
  // Marks quest 2 done in the record of the game's difficulty; the modulo keeps the index inside
  // the array.
  void QuestTwoDone() {
    auto* q = UnitGetPlayerData(m_player)->pQuestData[m_game->bDifficulty % NUM_DIFFICULTIES];
    ASSERT_NE(q, nullptr);
    QUESTRECORDSetQuestState(q, 2, 0);
  }
  // The 0x4E name ids the client got since the last call, after a 0x4F.
  std::vector<u16> Offered(bool* started = nullptr) {
    std::vector<u16> names;
    bool start = false;
    // Taking the messages empties the queue, so a second call sees only what was sent in between.
    for (const std::vector<u8>& m : srvtest::TakeQueuedMessages(m_client)) {
      if (m[0] == 0x4F) start = true;
      if (m[0] == 0x4E) names.push_back(KLoad16(m.data() + 1));
      // Answers are kept as a side effect, since draining the queue would otherwise lose them.
      // Bytes 3 to 6 are not read.
      if (m[0] == 0x2A) m_answers.push_back({m[1], m[2], KLoad32(m.data() + 7), KLoad32(m.data() + 11)});
    }
    if (started) *started = start;
    return names;
  }
  // Drains the queue through Offered first, which throws away waiting name ids: read those before
  // calling this. Answers pile up over a test, so without a new one the previous answer is
  // returned; 0xFF stands for none at all.
  srvtest::NpcAnswer LastAnswer() {
    Offered();
    return m_answers.empty() ? srvtest::NpcAnswer{0xFF, 0xFF, 0, 0} : m_answers.back();
  }
  i32 Hire(u16 name) { return Send(0x36, {m_npc->dwUnitId, name}); }
  // Rolls the candidate's stats again from the entry's seed to learn the price the seller will
  // ask. Entries follow the row's names from its first id, so the name's offset is the index. The
  // list must exist and the name must lie in the row.
  i32 Price(u16 name) {
    const HireListEntry* list = NpcGetHireList(Proxy());
    const HireListEntry& e = list[name - m_row->wNameFirstId];
    HirelingStats s{};
    EXPECT_TRUE(HirelingRollStats(m_game->bExpansion, m_player, e.dwSeed, m_row->nAct - 1, m_game->bDifficulty, &s));
    return s.nGold;
  }
  // A dead mercenary is suspended and is found only when suspendedToo is set.
  Unit* Mercenary(bool suspendedToo = false) {
    return PlayerPetsGetMercenary(m_game, m_player, PET_KIND_MERCENARY, suspendedToo ? 1 : 0);
  }

  Unit* m_npc = nullptr;
  HirelingRecord* m_row = nullptr;
  std::vector<srvtest::NpcAnswer> m_answers;
};

TEST_F(MercenaryService, ATalkOffersAtMostTenCandidatesWhoseSeedsStepTheStoreSeed) {
  struct Case {
    i32 names;
    size_t offered;
  };
  srvtest::Keep<u16> last(&m_row->wNameLastId);
  // Twelve and eleven names are cut to ten, ten is the limit itself, and shorter rows are offered
  // whole.
  for (const Case c : {Case{12, 10}, Case{11, 10}, Case{10, 10}, Case{4, 4}, Case{1, 1}}) {
    // Both ends of the range count, hence the minus one: a single name has its last id equal to
    // its first.
    m_row->wNameLastId = static_cast<u16>(m_row->wNameFirstId + c.names - 1);
    ForgetList();
    // A copy taken before the talk, because building the list steps the store seed itself.
    SeedRecord model = *NpcProxyGetSeed(m_game);
    Talk(m_npc);
    bool started = false;
    const std::vector<u16> names = Offered(&started);
    EXPECT_TRUE(started) << c.names << " names";
    EXPECT_EQ(names.size(), c.offered) << c.names << " names";
    EXPECT_EQ(std::set<u16>(names.begin(), names.end()).size(), names.size()) << "each candidate once";
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << "in list order";
    const HireListEntry* list = NpcGetHireList(Proxy());
    ASSERT_NE(list, nullptr);
    // Runs over all the row's names, not just the offered ones: with twelve names, the two left
    // out still have an entry and a seed.
    for (i32 i = 0; i < c.names; ++i) {
      SeedStep(&model);
      EXPECT_EQ(list[i].wNameId, m_row->wNameFirstId + i);
      EXPECT_EQ(list[i].dwSeed, SeedGetLow(&model)) << "entry " << i;
    }
    EXPECT_EQ(list[c.names].wNameId, 0) << "nothing past the range";
    NpcEndInteraction(m_player, m_npc);
  }
}

// A row naming more candidates than a list holds is passed over: with every
// row of the seller so, the talk shows an empty list and a hire of one of
// its names is refused.
TEST_F(MercenaryService, ARowOfMoreNamesThanAListHoldsOffersNobody) {
  // Held by pointer so that a growing vector moves only pointers, and each Keep restores its row
  // once, at the end of the test.
  std::vector<std::unique_ptr<srvtest::Keep<u16>>> keeps;
  std::vector<HirelingRecord*> rows;
  // Passing a row back in gives the seller's next one. All are changed, so that no row is left to
  // fill the list.
  for (HirelingRecord* r = m_row; r; r = DataTablesGetNextHirelingBySeller(m_game->bExpansion, kSeller, 0, r)) {
    keeps.push_back(std::make_unique<srvtest::Keep<u16>>(&r->wNameLastId));
    rows.push_back(r);
  }
  // With the quest done and gold at hand, neither can be the reason for the refusal below.
  QuestTwoDone();
  Gold(5000);
  // The largest row that fits still offers ten; one name more and nobody is offered.
  for (i32 names : {HIRE_LIST_ENTRIES, HIRE_LIST_ENTRIES + 1}) {
    for (HirelingRecord* r : rows) r->wNameLastId = static_cast<u16>(r->wNameFirstId + names - 1);
    ForgetList();
    Talk(m_npc);
    bool started = false;
    const std::vector<u16> offered = Offered(&started);
    EXPECT_TRUE(started) << names << " names";
    EXPECT_EQ(offered.size(), names <= HIRE_LIST_ENTRIES ? 10u : 0u) << names << " names";
    if (names > HIRE_LIST_ENTRIES) {
      Hire(m_row->wNameFirstId);
      EXPECT_EQ(LastAnswer().result, NPC_RESULT_REFUSED);
      EXPECT_EQ(Carried(), 5000);
    }
    NpcEndInteraction(m_player, m_npc);
  }
}

TEST_F(MercenaryService, HiringTakesThePriceAndEachRefusalHasItsResult) {
  Talk(m_npc);
  const std::vector<u16> names = Offered();
  ASSERT_GE(names.size(), 2u);
  // Below level 8 the seller asks for the quest first.
  Gold(5000);
  Hire(names[0]);
  EXPECT_EQ(LastAnswer().result, NPC_RESULT_QUEST_NOT_DONE);
  EXPECT_EQ(Carried(), 5000);
  QuestTwoDone();
  // Read while the candidate is still on the list, as the price comes from its entry.
  const i32 price = Price(names[0]);
  ASSERT_GT(price, 0);
  // One coin short is refused and takes nothing; seven coins over leaves exactly seven.
  Gold(price - 1);
  Hire(names[0]);
  EXPECT_EQ(LastAnswer().result, NPC_RESULT_NO_GOLD);
  EXPECT_EQ(Carried(), price - 1);
  EXPECT_EQ(Mercenary(), nullptr);
  Gold(price + 7);
  Hire(names[0]);
  const srvtest::NpcAnswer hired = LastAnswer();
  EXPECT_EQ(hired.result, NPC_RESULT_HIRED);
  EXPECT_EQ(Carried(), 7);
  Unit* merc = Mercenary();
  ASSERT_NE(merc, nullptr);
  EXPECT_EQ(hired.id, merc->dwUnitId);
  EXPECT_EQ(PlayerPetsGetPetData(m_player, merc->dwUnitId)->dwNameId, names[0]);
  // The same name twice, a name outside the row, a talk with nobody.
  Gold(5000);
  struct Refused {
    u16 name;
    bool talking;
  };
  // The first three fail by name: already hired, one past the row's end, one before its start. The
  // last name is still on offer, so only the ended talk can refuse it; it comes last because the
  // talk is not opened again.
  for (const Refused r : {Refused{names[0], true}, Refused{static_cast<u16>(m_row->wNameLastId + 1), true},
                          Refused{static_cast<u16>(m_row->wNameFirstId - 1), true}, Refused{names[1], false}}) {
    if (!r.talking) NpcEndInteraction(m_player, m_npc);
    Hire(r.name);
    EXPECT_EQ(LastAnswer().result, NPC_RESULT_REFUSED) << "name " << r.name;
    EXPECT_EQ(Carried(), 5000) << "name " << r.name;
    EXPECT_EQ(Mercenary(), merc) << "name " << r.name;
  }
}

TEST_F(MercenaryService, AFreshListFollowsTheHireOfTheLastOfferedCandidate) {
  QuestTwoDone();
  Talk(m_npc);
  const std::vector<u16> names = Offered();
  ASSERT_EQ(names.size(), 10u) << "the kit's seller has twelve names";
  for (size_t i = 0; i < names.size(); ++i) {
    // Refilled each round so that gold never stops a hire. A mercenary already in service does not
    // stop one either.
    Gold(5000);
    Hire(names[i]);
    ASSERT_EQ(LastAnswer().result, NPC_RESULT_HIRED) << "hire " << i;
    // Fetched again after each hire, since the last one brings a fresh list.
    const HireListEntry* list = NpcGetHireList(Proxy());
    i32 offered = 0, hired = 0;
    for (i32 k = 0; k < HIRE_LIST_ENTRIES; ++k) {
      offered += list[k].bOffered && !list[k].bHired;
      hired += list[k].bHired;
    }
    // Ten offered: after the first hire (i = 0) nine are left, after the ninth (i = 8) one, and
    // the tenth starts over with ten.
    if (i + 1 < names.size()) {
      EXPECT_EQ(offered, static_cast<i32>(names.size() - i - 1)) << "hire " << i;
    } else {
      EXPECT_EQ(offered, 10) << "a fresh list";
      EXPECT_EQ(hired, 0) << "a fresh list";
    }
  }
  NpcEndInteraction(m_player, m_npc);
  Talk(m_npc);
  EXPECT_EQ(Offered().size(), 10u);
}

TEST_F(MercenaryService, AQuestGivesTheFirstOfferedCandidateOnceAndNeverOverAMercenary) {
  NpcGrantMercenary(m_game, m_player, kSeller);
  EXPECT_EQ(Mercenary(), nullptr) << "no list before a talk";
  Talk(m_npc);
  const std::vector<u16> names = Offered();
  ASSERT_FALSE(names.empty());
  const i32 carried = Carried();
  NpcGrantMercenary(m_game, m_player, kSeller);
  Unit* merc = Mercenary();
  ASSERT_NE(merc, nullptr);
  EXPECT_EQ(Carried(), carried) << "a gift costs nothing";
  EXPECT_EQ(PlayerPetsGetPetData(m_player, merc->dwUnitId)->dwNameId, names[0]);
  bool panel = false;
  // Reads the queue directly, so nothing may drain it between the gift and this loop.
  for (const std::vector<u8>& m : srvtest::TakeQueuedMessages(m_client))
    if (m[0] == 0x50 && KLoad16(m.data() + 1) == 2 && KLoad16(m.data() + 3) == names[0]) panel = true;
  EXPECT_TRUE(panel) << "0x50 names the gift";
  // The gift leaves an existing mercenary alone under both rule sets, unlike a paid hire.
  for (u32 expansion : {0u, 1u}) {
    srvtest::Keep<u32> keep(&m_game->bExpansion);
    m_game->bExpansion = expansion;
    NpcGrantMercenary(m_game, m_player, kSeller);
    EXPECT_EQ(Mercenary(), merc) << "expansion " << expansion;
  }
}

TEST_F(MercenaryService, ASavedMercenaryComesBackUnderItsNameOrItsRowsFirstAndMarksItsEntry) {
  srvtest::Keep<u32> keep(&m_game->bExpansion);
  m_game->bExpansion = 0;
  const HirelingRecord* classic = DataTablesGetNextHirelingBySeller(0, kSeller, 0, nullptr);
  ASSERT_NE(classic, nullptr);
  ForgetList();
  Talk(m_npc);
  Offered();
  const HireListEntry* list = NpcGetHireList(Proxy());
  ASSERT_NE(list, nullptr);
  const u32 first = classic->wNameFirstId;
  i32 notOffered = -1, offered = -1;
  // Finds the first entry of each kind; the list is kept and read again below to see which one
  // gets marked.
  for (i32 i = 0; i <= classic->wNameLastId - classic->wNameFirstId; ++i) {
    if (!list[i].bOffered && notOffered < 0) notOffered = i;
    if (list[i].bOffered && offered < 0) offered = i;
  }
  ASSERT_GE(notOffered, 0) << "twelve names, ten offered";
  ASSERT_GE(offered, 0);
  const u32 id = static_cast<u32>(classic->nId);
  // A candidate never offered is marked hired; one on offer stays there.
  Unit* merc = NpcCreateMercenary(m_game, m_player, first + notOffered, 77, id, 0, 0);
  ASSERT_NE(merc, nullptr);
  EXPECT_EQ(merc->dwClassId, static_cast<u32>(classic->nClass));
  EXPECT_EQ(PlayerPetsGetPetData(m_player, merc->dwUnitId)->dwNameId, first + notOffered);
  EXPECT_TRUE(list[notOffered].bHired);
  ASSERT_NE(NpcCreateMercenary(m_game, m_player, first + offered, 78, id, 0, 0), nullptr);
  EXPECT_FALSE(list[offered].bHired);
  // In a classic game a name of no row makes nothing; an expansion game
  // gives such a mercenary its row's first name.
  EXPECT_EQ(NpcCreateMercenary(m_game, m_player, first - 1, 79, id, 0, 0), nullptr);
  m_game->bExpansion = 1;
  const HirelingRecord* expansion = DataTablesGetHirelingRecord(1, classic->nId, 1);
  ASSERT_NE(expansion, nullptr);
  // One id below the row's range and one 40 past its end, so both sides fall back to the first
  // name.
  for (u32 outside : {static_cast<u32>(expansion->wNameFirstId - 1), expansion->wNameLastId + 40u}) {
    Unit* m = NpcCreateMercenary(m_game, m_player, outside, 80, id, 0, 0);
    ASSERT_NE(m, nullptr) << "name " << outside;
    EXPECT_EQ(PlayerPetsGetPetData(m_player, m->dwUnitId)->dwNameId, expansion->wNameFirstId) << "name " << outside;
  }
}

TEST_F(MercenaryService, AResurrectionCostsTheLevelsPriceAtMostFiftyThousand) {
  srvtest::Keep<u32> keep(&m_game->bExpansion);
  m_game->bExpansion = 1;
  struct Case {
    i32 level;
    i32 cost;
  };
  StatsSetUnitStat(m_player, 12, 99, 0);  // room for the gold
  for (const Case c : {Case{100, 50000}, Case{20, 3000}, Case{1, 0}}) {
    // The last argument, 1, brings the mercenary back dead, ready to be resurrected.
    Unit* merc = NpcCreateMercenary(m_game, m_player, m_row->wNameFirstId, 5, static_cast<u32>(m_row->nId), 0, 1);
    ASSERT_NE(merc, nullptr);
    HirelingSetLevel(merc, c.level);
    // Kept to show that the same unit returns, not a new one.
    const u32 id = merc->dwUnitId;
    ASSERT_EQ(Mercenary(), nullptr) << "a dead one waits suspended";
    Talk(m_npc);
    Offered();
    // Every round expects the same result, so an answer left from the round before would hide a
    // missing one.
    m_answers.clear();
    Gold(60000);
    Send(0x62, {m_npc->dwUnitId});
    EXPECT_EQ(LastAnswer().result, NPC_RESULT_HIRED) << "level " << c.level;
    // Level 20 leaves 57000 of the 60000, level 100 pays the capped 50000 and level 1 pays
    // nothing.
    EXPECT_EQ(Carried(), 60000 - c.cost) << "level " << c.level;
    Unit* back = Mercenary();
    ASSERT_NE(back, nullptr) << "level " << c.level;
    EXPECT_EQ(back->dwUnitId, id);
    EXPECT_EQ(back->dwMode, 1u);
    NpcEndInteraction(m_player, m_npc);
  }
}

TEST_F(MercenaryService, AResurrectionIsRefusedWithoutAMercenaryGoldOrAResurrector) {
  srvtest::Keep<u32> keep(&m_game->bExpansion);
  m_game->bExpansion = 1;
  StatsSetUnitStat(m_player, 12, 99, 0);  // room for the gold
  Talk(m_npc);
  Offered();
  Gold(60000);
  Send(0x62, {m_npc->dwUnitId});
  EXPECT_EQ(LastAnswer().result, NPC_RESULT_REFUSED) << "no mercenary";
  Unit* merc = NpcCreateMercenary(m_game, m_player, m_row->wNameFirstId, 5, static_cast<u32>(m_row->nId), 0, 1);
  ASSERT_NE(merc, nullptr);
  HirelingSetLevel(merc, 20);
  // One coin under the 3000 that level 20 costs.
  Gold(2999);
  Send(0x62, {m_npc->dwUnitId});
  EXPECT_EQ(LastAnswer().result, NPC_RESULT_NO_GOLD);
  EXPECT_EQ(Carried(), 2999);
  // The dead mercenary and enough gold are both there now, so the refusal can come only from whom
  // the player asks.
  Unit* vendor = Npc(148);
  ASSERT_NE(vendor, nullptr);
  Talk(vendor);
  Gold(60000);
  Send(0x62, {vendor->dwUnitId});
  EXPECT_EQ(LastAnswer().result, NPC_RESULT_REFUSED) << "not a resurrector";
  EXPECT_EQ(Carried(), 60000);
  // A classic game has no resurrection at all.
  m_game->bExpansion = 0;
  Talk(m_npc);
  // The handler's own return value is checked here, not a 0x2A answer as in the refusals above.
  EXPECT_EQ(Send(0x62, {m_npc->dwUnitId}), 3);
  EXPECT_EQ(Mercenary(), nullptr);
}

}  // namespace
