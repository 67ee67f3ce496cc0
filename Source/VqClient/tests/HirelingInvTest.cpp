// The hireling's inventory panel over the kit's town: its combat values from
// the hireling's stats, which items it may wear, and items given and taken
// back through its slots by clicks through the main window's queue.
#include "ItemPanelKit.h"
#include "KitItem.h"
#include "Tessel/KReg.h"
#include "VqClient/GAME/Roster.h"
#include "VqClient/UI/hireinv.h"
#include "VqClient/UI/hireportraits.h"
#include "VqClient/UI/inv.h"
#include "VqClient/UNIT/ItemPending.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"

namespace {

constexpr u32 kHirelingId = 90;
constexpr u32 kRogue = 271;

class HirelingInv : public ItemPanelKit {
 protected:
  void SetUp() override {
    ItemPanelKit::SetUp();
    if (HasFatalFailure()) return;
    SysSetExpansionInstalled(1);
    ClientSetExpansionGame(1);
    KRegSaveValue("Vharune II", "PopupHireling", 0, 1);
    UIPanelsUpdateColors();
    const ClientMonsterRecord record{kHirelingId, kVendor, m_x, m_y, 0, 0, 1};
    m_hireling = ClientCreateMonster(&record, nullptr, nullptr, 0, 0, 0);
    ASSERT_NE(m_hireling, nullptr);
    if (!m_hireling->pInventory) INVENTORYAlloc(nullptr, m_hireling);
    // Strong, quick and seasoned enough for the kit's items.
    for (auto [stat, value] : {std::pair{0, 50}, {2, 50}, {12, 10}}) StatsSetUnitStat(m_hireling, stat, value, 0);
    Class(kRogue);
    HireStart();
  }
  void TearDown() override {
    SetCursorItem(nullptr);
    UICloseAllPanels(1, 0);
    if (m_hireling && m_hireling->pInventory) {
      INVENTORYFree(m_hireling->pInventory);
      m_hireling->pInventory = nullptr;
    }
    for (Unit* it : m_items) {
      ITEMSDataRelease(nullptr, it);
      UnitFree(it, __FILE__, __LINE__);
    }
    RosterPetsFreeAll();
    KRegDeleteValue("Vharune II", "PopupHireling", 0);
    ItemPanelKit::TearDown();
  }
  void Class(u32 cls, u32 life = 100) {
    RosterPetsRemove(kHirelingId);
    RosterPetsAdd(kHirelingId, m_player->dwUnitId, ROSTER_PET_HIRELING, cls);
    RosterPetsSetLifeAndArea(kHirelingId, life, 1);
  }
  Unit* Item(const char* code, bool identified = true) {
    Unit* it = vqtest::NewKitItem(code, 800 + static_cast<u32>(m_items.size()), 4);
    EXPECT_NE(it, nullptr) << code;
    if (!it) return nullptr;
    ITEMSDataSetFlags(it, 0x10, identified ? 1 : 0);
    m_items.push_back(it);
    return it;
  }
  void Stat(i32 stat, i32 value) { StatsSetUnitStat(m_hireling, stat, value, 0); }
  std::string Value(u32 row, u32* colour = nullptr) {
    const HirelingInvValue v = HirelingInvGetValue(m_hireling, row);
    if (colour) *colour = v.colour;
    return Utf(v.text);
  }
  // The middle of the hireling's slot of a body location.
  static bool SlotPoint(i32 location, i32* x, i32* y) {
    InvLayoutRefresh();
    const InvBodyLocRect& s = InvGetLayout(INV_LAYOUT_HIRELING).body[location];
    *x = (s.left + s.right) / 2;
    *y = (s.top + s.bottom) / 2;
    return s.left > 0;
  }
  void OpenPanel() {
    ASSERT_TRUE(SetUIState(UIStateHirelingInventory, 0, 0));
    Frame();
  }
  Unit* m_hireling = nullptr;
  std::vector<Unit*> m_items;
};

TEST_F(HirelingInv, TheValuesComeFromTheHirelingsStats) {
  Stat(7, 200 << 8);
  Stat(6, 200 << 8);
  Class(kRogue, 30);
  EXPECT_EQ(Value(11), "60 / 200") << "life from the roster's percentage";
  Stat(0, 50);
  Stat(21, 2);
  Stat(22, 4);
  u32 colour = 9;
  // Without a weapon the strength raises the damage by its percentage; the
  // colour tells only the own percentage bonus.
  EXPECT_EQ(Value(5, &colour), "3-6");
  EXPECT_EQ(colour, 0u);
  Stat(25, 10);
  EXPECT_EQ(Value(5, &colour), "3-6");
  EXPECT_EQ(colour, 3u);
  Stat(48, 1);
  Stat(49, 2);
  EXPECT_EQ(Value(5, &colour), "4-8") << "a fire pair adds on";
  EXPECT_EQ(colour, 1u);
  const struct Case {
    i32 resist, most;
    std::string shown;
    u32 colour;
  } cases[] = {{200, 0, "75", 4}, {200, 50, "95", 4}, {-500, 0, "-100", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.resist);
    Stat(39, c.resist);
    Stat(40, c.most);
    EXPECT_EQ(Value(7, &colour), c.shown);
    EXPECT_EQ(colour, c.colour);
  }
  EXPECT_EQ(Value(3), "50") << "strength";
}

TEST_F(HirelingInv, WhatAHirelingMayWearGoesByItsClassAndTheItem) {
  const struct Case {
    const char* what;
    const char* code;
    u32 cls;
    bool identified, expansion;
    u32 wears, kindFits;
  } cases[] = {
      {"the rogue's bow", "bow", kRogue, true, true, 1, 1},
      {"armour on any class", "bdy", 338, true, true, 1, 1},
      {"a bow on another class", "bow", 338, true, true, 0, 0},
      {"gloves", "glv", kRogue, true, true, 0, 0},
      {"an unidentified bow", "bow", kRogue, false, true, 0, 0},
      {"a classic game", "bow", kRogue, true, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Class(c.cls);
    ClientSetExpansionGame(c.expansion ? 1 : 0);
    u32 kind = 9;
    EXPECT_EQ(HirelingCanWearItem(m_hireling, Item(c.code, c.identified), &kind), c.wears);
    EXPECT_EQ(kind, c.kindFits);
  }
  ClientSetExpansionGame(1);
}

TEST_F(HirelingInv, ItemsAreGivenAndTakenBackThroughTheSlots) {
  OpenPanel();
  i32 bx = 0, by = 0, tx = 0, ty = 0;
  ASSERT_TRUE(SlotPoint(4, &bx, &by)) << "the hireling has a weapon slot";
  ASSERT_TRUE(SlotPoint(3, &tx, &ty)) << "and a torso slot";
  // A bow on the cursor goes to the weapon slot.
  Unit* bow = Item("bow");
  SetCursorItem(bow);
  Clear();
  Click(bx, by);
  EXPECT_EQ(SentWith(0x61), (std::vector<std::vector<u8>>{{0x61, 0, 0}}));
  EXPECT_TRUE(ItemIsPending(bow));
  // Gloves it may not wear stay on the cursor.
  SetCursorItem(Item("glv"));
  Clear();
  Click(tx, ty);
  EXPECT_TRUE(SentWith(0x61).empty());
  SetCursorItem(nullptr);
  // A worn item comes back by its slot's number.
  Unit* armour = Item("bdy");
  ASSERT_TRUE(INVENTORYPlaceItemAtBodyLoc(m_hireling->pInventory, armour, 3));
  Frame();
  Post(PLAT_WM_MOUSEMOVE, tx, ty);
  EXPECT_EQ(HirelingInvGetHoverItem(), armour);
  Clear();
  Click(tx, ty);
  EXPECT_EQ(SentWith(0x61), (std::vector<std::vector<u8>>{{0x61, 3, 0}}));
  EXPECT_EQ(HirelingInvGetHoverItem(), nullptr);
  // A second click while the first is on its way sends nothing.
  Clear();
  Click(tx, ty);
  EXPECT_TRUE(SentWith(0x61).empty());
  INVENTORYFree(m_hireling->pInventory);
  m_hireling->pInventory = nullptr;
  INVENTORYAlloc(nullptr, m_hireling);
}

TEST_F(HirelingInv, TheCloseButtonOrALostHirelingClosesThePanel) {
  OpenPanel();
  const i32 x = UIGetPanelOffsetX() + 288, y = Bottom() - 79;
  Click(x, y);
  EXPECT_FALSE(GetUIState(UIStateHirelingInventory)) << "the close button";
  OpenPanel();
  // A press that leaves the button closes nothing.
  Post(PLAT_WM_MOUSEMOVE, x, y);
  Post(PLAT_WM_LBUTTONDOWN, x, y, PLAT_MK_LBUTTON);
  Post(PLAT_WM_MOUSEMOVE, x - 100, y);
  Post(PLAT_WM_LBUTTONUP, x, y);
  EXPECT_TRUE(GetUIState(UIStateHirelingInventory));
  RosterPetsRemove(kHirelingId);
  Frame();
  EXPECT_FALSE(GetUIState(UIStateHirelingInventory)) << "no hireling";
}

}  // namespace
