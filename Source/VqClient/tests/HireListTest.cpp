// The hire list of a seller NPC: the candidates the server sends, the list
// dialog with their rolled numbers, the hire request and its confirmation,
// driven through the main window's queue over the kit's town.
#include "NpcTownKit.h"
#include "VqClient/GAME/Roster.h"
#include "VqClient/GAME/View.h"
#include "VqClient/UI/Widget.h"
#include "VqClient/UI/hireportraits.h"
#include "VqCommon/DATATBLS/Hireling.h"
#include "VqCommon/Monsters/Hireling.h"

namespace {

constexpr u32 kSeller = 150;
constexpr u16 kArin = 7700, kBrisa = 7701;  // the kit's first act-1 candidates

class HireList : public NpcKit {
 protected:
  void SetUp() override {
    NpcKit::SetUp();
    StatsSetUnitStat(m_player, 12, 9, 0);  // level 8 and up opens the seller's hire entry
    StatsSetUnitStat(m_player, 14, 1200, 0);
    StatsSetUnitStat(m_player, 15, 34, 0);
  }
  // The seller's menu with the candidates the server sends as it opens.
  Unit* OpenMenu(const std::vector<std::pair<u16, u32>>& offers) {
    Unit* npc = Npc(kSeller);
    if (!npc) return nullptr;
    Interact(UNIT_MONSTER, npc->dwUnitId);
    Dispatch({0x4F});
    for (auto [name, seed] : offers) Offer(name, seed);
    return npc;
  }
  static void Offer(u16 name, u32 seed) {
    Dispatch({0x4E, static_cast<u8>(name), static_cast<u8>(name >> 8), static_cast<u8>(seed),
              static_cast<u8>(seed >> 8), static_cast<u8>(seed >> 16), static_cast<u8>(seed >> 24)});
  }
  static ListBoxImplementation* List() {
    const ::NpcInteraction* r = NpcMenuGetInteraction();
    return r->hireList ? r->hireList->Implementation() : nullptr;
  }
  // Clicks list row k (each row of two text lines, 14 pixels each, and a 6-pixel gap).
  void ClickRow(i32 k, u32 texts = 2) {
    i32 w = 0, h = 0;
    ClientGetScreenSize(&w, &h);
    const i32 x = (w - 490) / 2 + 100;
    const i32 viewH = ViewGetHeight() > 0 ? ViewGetHeight() : h - 40;
    const i32 y = viewH / 2 - 160 + 12 + k * (14 * static_cast<i32>(texts) + 6) + 7;
    Frames(6);
    Post(PLAT_WM_MOUSEMOVE, x, y);
    Post(PLAT_WM_LBUTTONDOWN, x, y, PLAT_MK_LBUTTON);
    Post(PLAT_WM_LBUTTONUP, x, y);
  }
  // A line of the open dialog, once it takes input.
  void Pick(const std::string& text) {
    Frames(6);
    Choose(text);
  }
  static std::vector<u8> HireMessage(u32 npc, u32 name) { return Dwords(0x36, {npc, name}); }
  std::string Number(i32 v) {
    char b[16];
    std::snprintf(b, sizeof(b), "%2u", static_cast<u32>(v));
    return b;
  }
};

TEST_F(HireList, WithoutCandidatesTheListShowsItsOneRowAndPickingItDoesNothing) {
  ASSERT_NE(OpenMenu({}), nullptr);
  Pick(S(3397));
  ListBoxImplementation* list = List();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetRowCount(), 1u);
  EXPECT_EQ(Utf(list->RowText(0, 0)), S(3365));
  EXPECT_EQ(list->GetRowValue(0), 10u);
  ClickRow(0, 1);
  EXPECT_TRUE(SentWith(0x36).empty());
  EXPECT_NE(NpcMenuGetInteraction()->hireDialog, nullptr) << "the list stays";
  // The title counts the gold on the player and in the stash.
  const std::vector<std::string> lines = MenuLines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_NE(lines[0].find("1234"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[1], S(3400));
}

TEST_F(HireList, RowsShowTheServersRollOfEachCandidateAndAnEleventhIsDropped) {
  std::vector<std::pair<u16, u32>> offers;
  for (u32 i = 0; i < 11; ++i) offers.emplace_back(static_cast<u16>(i % 2 ? kBrisa : kArin), 1000 + 77 * i);
  ASSERT_NE(OpenMenu(offers), nullptr);
  const ::NpcInteraction* r = NpcMenuGetInteraction();
  for (u32 i = 0; i < NPC_HIRE_OFFERS; ++i) EXPECT_EQ(r->offers[i].seed, 1000 + 77 * i) << i;
  Pick(S(3397));
  ListBoxImplementation* list = List();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetRowCount(), 10u) << "the eleventh candidate is not kept";
  const HirelingRecord* row = DataTablesGetNextHirelingByName(0, kArin, nullptr);
  ASSERT_NE(row, nullptr);
  for (u32 i = 0; i < 10; ++i) {
    HirelingStats s{};
    ASSERT_TRUE(HirelingRollStats(0, m_player, 1000 + 77 * i, row->nAct - 1, 0, &s));
    const std::string one = Utf(list->RowText(i, 0));
    EXPECT_EQ(one.rfind(S(i % 2 ? kBrisa : kArin), 0), 0u) << one;
    // Level, life, defense and cost, in that order.
    size_t at = 0;
    for (auto [label, value] : {std::pair{3368, s.nLevel}, {3366, s.nHitpoints}, {3367, s.nDefense}, {3369, s.nGold}}) {
      const std::string want = S(static_cast<u16>(label)) + S(3997) + S(3995) + Number(value);
      const size_t found = one.find(want, at);
      ASSERT_NE(found, std::string::npos) << "row " << i << " wants " << want << " in " << one;
      at = found + want.size();
    }
    EXPECT_EQ(at, one.size()) << "the last value ends the first text";
    EXPECT_EQ(list->GetRowValue(static_cast<i32>(i)), i);
    if (const char16_t* ability = HirelingGetDescString(s.nDesc)) {
      EXPECT_NE(Utf(list->RowText(i, 1)).find(Utf(ability)), std::string::npos) << i;
    }
  }
  // 0x4F frees every slot.
  Dispatch({0x4F});
  for (const HirelingOffer& o : r->offers) EXPECT_EQ(o.used, 0);
  // Once the talk ended a late candidate is dropped.
  NpcMenuClose();
  ASSERT_EQ(r->npcValid, 0);
  Offer(kArin, 9);
  for (const HirelingOffer& o : r->offers) EXPECT_EQ(o.used, 0) << "a candidate with no talk open";
}

TEST_F(HireList, APlayerWithoutAHirelingInAClassicGameHiresAtOnce) {
  Unit* npc = OpenMenu({{kArin, 5}, {kBrisa, 6}});
  ASSERT_NE(npc, nullptr);
  Pick(S(3397));
  ASSERT_NE(List(), nullptr);
  while (HireGetDisplayMode() != HIRE_SHOW_NONE) HireCycleDisplay();
  ClickRow(1);
  EXPECT_EQ(SentWith(0x36), std::vector<std::vector<u8>>{HireMessage(npc->dwUnitId, kBrisa)});
  const ::NpcInteraction* r = NpcMenuGetInteraction();
  EXPECT_EQ(r->state, NPC_STATE_WAIT);
  EXPECT_NE(r->waitDialog, nullptr);
  EXPECT_EQ(r->hireList, nullptr);
  // The server's yes starts the portrait and brings the menu back.
  std::vector<u8> verdict(15, 0);
  verdict[0] = 0x2A;
  verdict[2] = 5;
  Dispatch(verdict);
  EXPECT_EQ(HireGetDisplayMode(), HIRE_SHOW_ALL) << "the portraits show again";
  EXPECT_EQ(r->state, NPC_STATE_MENU);
  EXPECT_NE(r->menuDialog, nullptr);
}

TEST_F(HireList, ALivingOrADeadHirelingAsksFirst) {
  const struct Case {
    const char* what;
    bool living, deadKnown;
  } cases[] = {
      {"a living hireling in a classic game", true, false},
      {"a dead hireling known in an expansion game", false, true},
  };
  for (const Case& c : cases) {
    gSent.clear();
    if (c.living) RosterPetsAddHireling(77, m_player->dwUnitId, ROSTER_PET_HIRELING, 271, 0, 0);
    Unit* npc = OpenMenu({{kArin, 5}});
    ASSERT_NE(npc, nullptr) << c.what;
    Pick(S(3397));
    ASSERT_NE(List(), nullptr) << c.what;
    // The kit's candidates roll in the classic table; the game turns
    // expansion once the list stands.
    if (c.deadKnown) {
      ClientSetExpansionGame(1);
      SysSetExpansionInstalled(1);
      Dispatch({0x9B, 0x21, 0x04, 100, 0, 0, 0});  // name 1057, cost 100
    }
    ClickRow(0);
    EXPECT_TRUE(SentWith(0x36).empty()) << c.what;
    const ::NpcInteraction* r = NpcMenuGetInteraction();
    ASSERT_NE(r->confirmDialog, nullptr) << c.what;
    EXPECT_EQ(r->hireList, nullptr) << c.what;
    EXPECT_EQ(MenuLines(), (std::vector<std::string>{S(3352), S(3344), S(3345)})) << c.what;
    // No: the list again (the kit's expansion table offers nobody, so only
    // the classic game goes back); yes: the request.
    if (!c.deadKnown) {
      Pick(S(3345));
      ASSERT_NE(List(), nullptr) << c.what;
      EXPECT_TRUE(SentWith(0x36).empty()) << c.what;
      ClickRow(0);
    }
    Pick(S(3344));
    EXPECT_EQ(SentWith(0x36), std::vector<std::vector<u8>>{HireMessage(npc->dwUnitId, kArin)}) << c.what;
    EXPECT_EQ(r->state, NPC_STATE_WAIT) << c.what;
    // A refusal's OK ends the interaction.
    std::vector<u8> verdict(15, 0);
    verdict[0] = 0x2A;
    verdict[2] = 9;
    Dispatch(verdict);
    ASSERT_NE(r->errorDialog, nullptr) << c.what;
    Pick(S(3403));
    EXPECT_EQ(r->npcValid, 0) << c.what;
    for (const HirelingOffer& o : r->offers) EXPECT_EQ(o.used, 0) << "the end of the interaction frees the slots";
    RosterPetsFreeAll();
    ClientSetExpansionGame(0);
    Dispatch({0x9B, 0xFF, 0xFF, 0, 0, 0, 0});
  }
}

TEST_F(HireList, HireAgainOrBackClosesTheListAndShowsTheMenu) {
  ASSERT_NE(OpenMenu({{kArin, 5}}), nullptr);
  Pick(S(3397));
  ASSERT_NE(List(), nullptr);
  EXPECT_EQ(NpcMenuOnHire(), 0);
  const ::NpcInteraction* r = NpcMenuGetInteraction();
  EXPECT_EQ(r->hireList, nullptr);
  EXPECT_EQ(r->hireDialog, nullptr);
  ASSERT_NE(r->menuDialog, nullptr);
  Pick(S(3397));
  ASSERT_NE(List(), nullptr);
  Pick(S(3400));
  EXPECT_EQ(r->hireList, nullptr);
  EXPECT_NE(r->menuDialog, nullptr);
  EXPECT_TRUE(SentWith(0x36).empty());
  // Leaving with the list open frees it with the interaction.
  Pick(S(3397));
  ASSERT_NE(List(), nullptr);
  NpcMenuClose();
  EXPECT_EQ(r->hireList, nullptr);
}

}  // namespace
