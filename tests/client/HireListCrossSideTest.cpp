// The hire list in a running single-player game, by a player's clicks
// through SDL's event queue: a level-9 player with gold opens the act's
// seller of hirelings, its Hire entry shows the server's candidates, a click
// on the second one asks for it, the server hires that candidate for its
// price, its verdict ends the wait and the portrait row shows the hireling.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CrossSideGame.h"
#include "Corbel/Src/StringTable.h"
#include "PanelInput.h"
#include "VqClient/GAME/Roster.h"
#include "VqClient/GAME/View.h"
#include "VqClient/UI/Widget.h"
#include "VqClient/UI/dialog.h"
#include "VqClient/UI/hireportraits.h"
#include "VqClient/UI/npcmenu.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqGame/PLAYER/Pets.h"
#include "VqGame/PLAYER/PlrHire.h"
#include "VqGame/UNIT/SUnit.h"

namespace vqtest {
namespace {

constexpr i32 kSeller = 150, kLevel = 12, kGold = 14;
constexpr u16 kHireEntry = 3397;

class HireListCrossSide : public CrossSideGame {
 protected:
  void SetUp() override {
    HarnessOptions options;
    options.sdl = true;
    std::string why;
    ASSERT_TRUE(m_harness.Start(options, &why)) << why;
    Unit* own = GetPlayerUnit();
    ASSERT_NE(own, nullptr);
    m_playerId = own->dwUnitId;
  }
  static const NpcInteraction& Rec() { return *NpcMenuGetInteraction(); }
  void StepUntil(const std::function<bool()>& done, u32 limit) {
    for (u32 i = 0; i < limit && !done(); ++i) m_harness.Step(1);
  }
  void ChooseLine(const char16_t* text) {
    m_harness.Step(8);
    const UIDialog* d = DialogGetCurrent();
    ASSERT_NE(d, nullptr);
    i32 y = d->top;
    for (i32 i = 0; i < d->lineCount; ++i) {
      y += d->lines[i].rowHeight;
      if (std::u16string(d->lines[i].text) != text) continue;
      PanelInputClick(m_harness, d->left + d->width / 2, y - 4);
      return;
    }
    FAIL() << "no such line";
  }
  // Row k of the list: two text lines of 14 pixels and a gap of 6 each.
  void ClickRow(i32 k) {
    i32 w = 640, h = 480;
    ClientGetScreenSize(&w, &h);
    const i32 viewH = ViewGetHeight() > 0 ? ViewGetHeight() : h - 40;
    m_harness.Step(6);
    PanelInputClick(m_harness, (w - 490) / 2 + 100, viewH / 2 - 160 + 12 + k * (14 * 2 + 6) + 7);
  }
};

TEST_F(HireListCrossSide, ThePlayerHiresTheSecondCandidateByClicksAndItsPortraitShows) {
  // A player grown to level 9 with gold, the seller two squares east.
  const u32 seller = OnServer([](KGAMEDATA* game, Unit* player) -> u32 {
    if (!player) return 0;
    StatsSetUnitStat(player, kLevel, 9, 0);
    StatsSetUnitStat(player, kGold, 5000, 0);
    const i32 x = UnitGetX(player) + 2, y = UnitGetY(player);
    GameRoom* room = RoomFindContainingPoint(UnitGetRoom(player), x, y);
    Unit* m = room ? SUnitCreate(game, UNIT_MONSTER, kSeller, x, y, room, SUNIT_CREATE_PLACE, 1, 0) : nullptr;
    return m ? m->dwUnitId : 0;
  });
  ASSERT_NE(seller, 0u);
  m_harness.Step(6);
  Unit* own = GetPlayerUnit();
  ASSERT_NE(own, nullptr);
  StatsSetUnitStat(own, kLevel, 9, 0);
  ASSERT_NE(FindClientUnit(seller, UNIT_MONSTER), nullptr) << "the seller reached the client";

  SendResetLastMessage();
  const std::size_t talked = m_harness.ClientTrace().size();
  SendCmdDD(0x13, UNIT_MONSTER, seller);
  StepUntil([] { return Rec().state == NPC_STATE_MENU && DialogGetCurrent(); }, 80);
  ASSERT_EQ(Rec().state, NPC_STATE_MENU);
  // Each candidate the server sent (0x4E) holds a slot; they come as the
  // menu asks for them.
  StepUntil([] {
    for (const HirelingOffer& o : Rec().offers)
      if (o.used) return true;
    return false;
  }, 60);
  m_harness.Step(4);
  std::vector<u16> slots;
  for (const HirelingOffer& o : Rec().offers)
    if (o.used) slots.push_back(o.nameId);
  ASSERT_GE(slots.size(), 2u) << "the seller offers two candidates or more: "
                               << PanelInputSentSince(m_harness.ClientTrace(), 0, {0x38, 0x13});
  // Those after the server's last clear (0x4F).
  const std::string& trace = m_harness.ClientTrace();
  std::size_t offers = 0;
  const std::size_t cleared = trace.rfind(" s2c 4f ");
  ASSERT_NE(cleared, std::string::npos);
  for (std::size_t at = cleared; (at = trace.find(" s2c 4e ", at)) != std::string::npos; ++at) ++offers;
  EXPECT_EQ(offers, slots.size());

  ChooseLine(StringTableGetString(kHireEntry));
  ASSERT_NE(Rec().hireList, nullptr) << "the hire list opened";
  ListBoxImplementation* list = Rec().hireList->Implementation();
  ASSERT_EQ(list->GetRowCount(), slots.size());
  // The list went out as the talk began and as the menu asked: twice, not
  // again when the talk's transaction started.
  const std::size_t from = m_harness.ClientTrace().size();
  std::size_t lists = 0;
  for (std::size_t at = talked; (at = trace.find(" s2c 4f ", at)) != std::string::npos && at < from; ++at) ++lists;
  EXPECT_EQ(lists, 2u);
  // No hireling yet in a classic game: the click asks at once.
  ClickRow(1);
  StepUntil([] { return Rec().state == NPC_STATE_MENU && Rec().waitDialog == nullptr; }, 120);
  const std::string sent = PanelInputSentSince(m_harness.ClientTrace(), from, {0x36});
  EXPECT_NE(sent.find("36 "), std::string::npos) << "the hire request went out";
  EXPECT_EQ(Rec().state, NPC_STATE_MENU) << "the verdict ended the wait";

  // The server hired the second candidate and took its price.
  const u16 wanted = slots[1];
  const u32 named = OnServer([](KGAMEDATA* game, Unit* player) -> u32 {
    Unit* merc = player ? PlayerPetsGetMercenary(game, player, PET_KIND_MERCENARY, 0) : nullptr;
    return merc ? PlayerPetsGetPetData(player, merc->dwUnitId)->dwNameId : 0;
  });
  EXPECT_EQ(named, wanted);
  EXPECT_LT(OnServer([](KGAMEDATA*, Unit* player) { return player ? StatsGetUnitStat(player, kGold, 0) : 0; }), 5000);

  // The portrait row draws the hireling.
  m_harness.Step(10);
  EXPECT_NE(RosterFindPetId(GetPlayerUnit(), ROSTER_PET_HIRELING, 0), ROSTER_NO_ID);
  i32 x = -1, y = -1;
  HireGetHirelingPlace(&x, &y);
  EXPECT_GE(x, 0) << "the hireling's portrait is drawn";
}

}  // namespace
}  // namespace vqtest
