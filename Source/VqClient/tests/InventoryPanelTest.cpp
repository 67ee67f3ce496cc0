// The inventory panel over kit items: its layout cache, the hover of grid
// cells and slots, the fills that tell an item's state, and the requests
// its clicks send through the window's queue (each of the length the
// network layer expects), with the throttle of network games.
#include "UIPanelKit.h"
#include "SoundRequests.h"
#include "VqClient/UNIT/UnitSnd.h"
#include "VqCommon/SKILLS/Skills.h"

#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/StringTable.h"
#include "Platform/PlatInput.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/CORE/ClientPump.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/UI/CmdTbl.h"
#include "VqClient/UI/golddialog.h"
#include "VqClient/UI/UIPanels.h"
#include "VqClient/UI/UIStandIn.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UI/inv.h"
#include "VqClient/UI/invclick.h"
#include "VqClient/UNIT/ItemPending.h"
#include "VqClient/UNIT/Monster.h"
#include "VqCommon/DATATBLS/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqWin/Src/VqWinFont.h"
#include "net/SRC/VqNet.h"

namespace {

// One entry for each call of the transport hook, so a test can compare whole messages. It is
// file-wide and outlives a test, which is why SetUp and Empty clear it.
std::vector<std::vector<u8>> gSent;
// Copies the bytes, since the caller's buffer need not outlive the call, and reports the full
// length as taken.
u32 Catch(const u8* bytes, u32 length) {
  gSent.emplace_back(bytes, bytes + length);
  return length;
}

// Builds the expected bytes: the id, then each value as four bytes, lowest first. Message(0x1A,
// {77, 4}) gives 1A 4D 00 00 00 04 00 00 00, nine bytes. Requests with narrower fields, such as
// {0x1C, 4, 0}, are written out by hand instead.
std::vector<u8> Message(u8 id, std::initializer_list<u32> values) {
  std::vector<u8> m{id};
  for (u32 v : values)
    for (int i = 0; i < 4; ++i) m.push_back(static_cast<u8>(v >> (8 * i)));
  return m;
}

const std::string kPanel = "DATA\\GLOBAL\\UI\\Panel\\";

// One fixture behind five suite names. Helpers put kit items straight into the inventory or on the
// cursor, Post and Click drive the panel through the window's messages, and Sent and Fills read
// back what it sent and drew.
class InvKit : public vqtest::UIPanelKit {
 protected:
  void SetUp() override {
    UIPanelKit::SetUp();
    // The tests' fixed pixel positions, such as the close button's, hold in this mode, so a test
    // that changes it has to put it back.
    VqGfxSetResolution(0, 1);
    VqWinInitFonts();
    RegisterHandlerTable(m_window, GameInputTable, GAME_INPUT_ROWS);
    UIPanelsLoad();
    UIPanelsUpdateColors();
    INVENTORYAlloc(nullptr, &m_player);
    // A player always has a skill list: a tome's click looks at its scrolls.
    m_player.pSkills = SkillsAllocList(nullptr, __FILE__, __LINE__);
    // Strong and seasoned enough for every kit item.
    for (i32 stat : {0, 2}) StatsSetUnitStat(&m_player, stat, 500, 0);
    StatsSetUnitStat(&m_player, 12, 90, 0);
    gSent.clear();
    ClientSetTransportSend(Catch);
    ClientSetStarted(1);
    // Type 0 is not throttled. Most tests click several times without advancing the clock, and in
    // a network game the later requests would be held back.
    ClientGetSettings().gameType = 0;
    // A failed assertion here ends SetUp and skips the test body, but TearDown still runs, so it
    // must cope with a setup that stopped at this point.
    ASSERT_TRUE(SetUIState(UIStateInventory, 0, 0));
    // The layout is a cache: it has to be refreshed after the resolution is set and before Grid or
    // Slot is read.
    InvLayoutRefresh();
    UITakeStandInCalls();
  }
  void TearDown() override {
    // The key state is shared by the whole process, so it is released here too and cannot turn a
    // later test's plain clicks into Ctrl clicks.
    PlatInputSetKeyDown(PLAT_VK_CONTROL, false);
    NpcMenuSetActiveNpc(nullptr);
    ClientGetSettings().gameType = 0;
    ClientSetStarted(0);
    ClientSetTransportSend(nullptr);
    SetCursorItem(nullptr);
    UICloseAllPanels(1, 0);
    UIPanelsFree();
    VqWinFreeFonts();
    UnregisterHandlerTable(m_window, GameInputTable, GAME_INPUT_ROWS);
    // An item can own an inventory, as the socketed bow does. It is freed here and its pointer
    // cleared before the base class tears down, so nothing later follows a dangling pointer.
    for (Unit* it : m_items)
      if (it->pInventory) INVENTORYFree(it->pInventory), it->pInventory = nullptr;
    SkillsFreeList(&m_player);
    UIPanelKit::TearDown();
  }
  // Looked up at each call instead of being kept, so a test that changes the resolution and
  // refreshes the layout reads the new numbers.
  const InvGridInfo& Grid() { return InvGetLayout(INV_LAYOUT_PLAYER).grid; }
  const InvBodyLocRect& Slot(i32 location) { return InvGetLayout(INV_LAYOUT_PLAYER).body[location]; }
  // Flag 0x10 marks an item as identified; without it the panel fills the cell brown. The mode
  // goes with the place: InGrid passes 0, Worn 1 and Held 4.
  Unit* Identified(const char* code, u32 mode) {
    Unit* it = NewItem(code, mode);
    ITEMSDataSetFlags(it, 0x10, 1);
    return it;
  }
  // Places the item without a click, so nothing is sent and nothing becomes pending. The check is
  // an EXPECT because a function that returns a value cannot use ASSERT; after a failed placement
  // the test goes on with an item that is in no cell.
  Unit* InGrid(const char* code, i32 x, i32 y) {
    Unit* it = Identified(code, 0);
    EXPECT_TRUE(INVENTORYPlaceItemInPage(m_player.pInventory, it, x, y, 0, 0)) << code;
    ITEMSDataSetPage(it, 0);
    return it;
  }
  Unit* Worn(const char* code, i32 location) {
    Unit* it = Identified(code, 1);
    EXPECT_TRUE(INVENTORYPlaceItemAtBodyLoc(m_player.pInventory, it, location)) << code;
    return it;
  }
  Unit* Held(const char* code) {
    Unit* it = Identified(code, 4);
    SetCursorItem(it);
    return it;
  }
  // A fresh, empty inventory for the next case.
  void Empty() {
    // The cursor and the hover state can still point at items of the old inventory, so both are
    // reset along with it. The units themselves stay in m_items until TearDown.
    SetCursorItem(nullptr);
    INVENTORYFree(m_player.pInventory);
    INVENTORYAlloc(nullptr, &m_player);
    InvResetSelection();
    gSent.clear();
  }
  // The middle of a cell, well away from the edges it shares with its neighbours. With a left edge
  // of 100 and boxes 29 wide, column 2 gives 100 + 58 + 14 = 172.
  i32 CellX(i32 x) { return Grid().left + x * Grid().boxWidth + Grid().boxWidth / 2; }
  i32 CellY(i32 y) { return Grid().top + y * Grid().boxHeight + Grid().boxHeight / 2; }
  // Posts one message and drains the queue before returning, so its effects can be checked on the
  // next line. The position is packed with y in the high half and x in the low: (413, 402) becomes
  // 0x0192019D. The mask keeps a negative x from spilling into y.
  void Post(u32 message, i32 x, i32 y, PlatWParam wparam = 0) {
    // Only a move updates the client's own mouse position; a button message carries its
    // coordinates in the message alone.
    if (message == PLAT_WM_MOUSEMOVE) ClientSetMousePos(x, y);
    PlatPostMessage(m_window, message, wparam, static_cast<PlatLParam>((static_cast<u32>(y) << 16) | (x & 0xFFFF)));
    PlatMsg msg{};
    while (PlatPeekMessage(&msg, true)) PlatDispatchMessage(&msg);
  }
  // The move comes first so that the panel has found what lies under the mouse before the press
  // arrives. Modifier keys go with the press and not with the release.
  void Click(i32 x, i32 y, PlatWParam keys = 0) {
    Post(PLAT_WM_MOUSEMOVE, x, y);
    Post(PLAT_WM_LBUTTONDOWN, x, y, PLAT_MK_LBUTTON | keys);
    Post(PLAT_WM_LBUTTONUP, x, y);
  }
  // The requests sent since the last call; each must have the length the
  // network layer takes it by.
  std::vector<std::vector<u8>> Sent() {
    // The unary plus makes the id print as a number and not as a character.
    for (const std::vector<u8>& m : gSent)
      EXPECT_EQ(NetGetClientMessageSize(m.data(), static_cast<u32>(m.size())), m.size()) << "message " << +m[0];
    // Hands the messages over and leaves the list empty, so a second call returns just what was
    // sent in between.
    return std::exchange(gSent, {});
  }
  // The filled rectangles of the last pass: "left top right bottom colour".
  static std::vector<std::string> Fills() {
    std::vector<std::string> out;
    for (const std::string& line : vqgfxtest::RecordingLog()) {
      i32 l = 0, t = 0, r = 0, b = 0;
      u32 colour = 0, blend = 0;
      // All six numbers must parse for a line to count as a fill. The blend is read to recognise
      // the line but left out of the result, so the expectations hold for any blend.
      if (std::sscanf(line.c_str(), "DrawFilledRect %d %d %d %d %u %u", &l, &t, &r, &b, &colour, &blend) == 6)
        out.push_back(std::to_string(l) + " " + std::to_string(t) + " " + std::to_string(r) + " " +
                      std::to_string(b) + " " + std::to_string(colour));
    }
    return out;
  }
  // Must produce exactly the text that Fills does, because the two are compared as strings. The
  // right and bottom edges are the left and top of the next cell, not one pixel less.
  std::string CellFill(i32 x, i32 y, u32 colour) {
    const i32 l = Grid().left + x * Grid().boxWidth, t = Grid().top + y * Grid().boxHeight;
    return std::to_string(l) + " " + std::to_string(t) + " " + std::to_string(l + Grid().boxWidth) + " " +
           std::to_string(t + Grid().boxHeight) + " " + std::to_string(InvGetHighlightColor(colour));
  }
  std::string SlotFill(i32 location, u32 colour) {
    const InvBodyLocRect& s = Slot(location);
    return std::to_string(s.left) + " " + std::to_string(s.top) + " " + std::to_string(s.right) + " " +
           std::to_string(s.bottom) + " " + std::to_string(InvGetHighlightColor(colour));
  }
  // Looks for one exact rectangle and colour; other fills in the same pass do not matter.
  static bool Has(const std::vector<std::string>& all, const std::string& one) {
    return std::find(all.begin(), all.end(), one) != all.end();
  }
};

// The sound row of the player's "cannot" (speech 19).
i32 CannotSpeech() { return PlayerClassSounds[0].speech19; }

using InvLayout = InvKit;
using InvHover = InvKit;
using InvDraw = InvKit;
using InvClick = InvKit;
using InvThrottle = InvKit;

TEST_F(InvLayout, RowsFollowTheScreenModeAndSlotsTheirBodyLocations) {
  for (u32 resolution : {0u, 2u}) {
    VqGfxSetResolution(resolution, 1);
    const i32 mode = resolution == 2 ? 1 : 0;
    InvLayoutRefresh();
    InventoryGridInfo g{};
    DataTablesGetInventoryGridInfo(0, mode, &g);
    EXPECT_EQ(Grid().left, g.nGridLeft) << resolution;
    EXPECT_EQ(Grid().top, g.nGridTop) << resolution;
    EXPECT_EQ(Grid().gridX, g.nGridX) << resolution;
    // The table's columns are right arm, torso, left arm, head, neck, right
    // and left hand, belt, feet, gloves: body locations 4 3 5 1 2 6 7 8 9 10.
    const i32 locations[NUM_INVENTORY_BODY_SLOTS] = {4, 3, 5, 1, 2, 6, 7, 8, 9, 10};
    // The slot is the table's column and locations[slot] the body location it fills: column 0 is
    // compared with location 4, column 3 with location 1.
    for (i32 slot = 0; slot < NUM_INVENTORY_BODY_SLOTS; ++slot) {
      InventoryBodyRect b{};
      DataTablesGetInventoryBodyRect(0, mode, &b, slot);
      EXPECT_EQ(Slot(locations[slot]).left, b.nLeft) << slot;
      EXPECT_EQ(Slot(locations[slot]).bottom, b.nBottom) << slot;
    }
    // No column maps to location 0, so its rectangle must stay empty.
    EXPECT_EQ(Slot(0).right, 0);
  }
  VqGfxSetResolution(0, 1);
  InvLayoutRefresh();
  // The close button's edges at 640 x 480 belong to it.
  struct Case {
    i32 x, y;
    bool in;
  } cases[] = {{338, 384, true}, {370, 416, true}, {337, 400, false}, {371, 400, false}, {350, 417, false}};
  // All four edges are inclusive: x from 338 to 370 and y from 384 to 416 are in, while 337, 371
  // and 417 are each one pixel out.
  for (const Case& c : cases) EXPECT_EQ(InvPointInCloseButton(c.x, c.y), c.in) << c.x << "," << c.y;
}

TEST_F(InvHover, TheMouseFindsGridItemsSlotsAndTargetCells) {
  Unit* potion = InGrid("hp1", 2, 1);
  Unit* spear = Worn("spr", 4);
  struct Case {
    const char* what;
    i32 x, y;
    Unit* item;
    u32 onGrid, onSlot;
  } cases[] = {
      {"a grid item", CellX(2), CellY(1), potion, 1, 0},
      {"an empty cell", CellX(5), CellY(2), nullptr, 0, 0},
      {"the two-hander's own slot", (Slot(4).left + Slot(4).right) / 2, (Slot(4).top + Slot(4).bottom) / 2, spear, 0,
       1},
      {"the other hand, empty outside the shop", (Slot(5).left + Slot(5).right) / 2, Slot(5).top + 5, nullptr, 0, 0},
  };
  for (const Case& c : cases) {
    // Without the reset, a hover left by the case before could satisfy this one, or hide that the
    // move found nothing.
    InvResetSelection();
    Post(PLAT_WM_MOUSEMOVE, c.x, c.y);
    const InvHoverState& h = InvGetHoverState();
    EXPECT_EQ(h.item, c.item) << c.what;
    EXPECT_EQ(h.onGrid, c.onGrid) << c.what;
    EXPECT_EQ(h.onBodyLoc, c.onSlot) << c.what;
  }
  // The grid item's box: its centre column, its top and bottom rows.
  InvResetSelection();
  Post(PLAT_WM_MOUSEMOVE, CellX(2), CellY(1));
  // The checks after the next moves go on reading through h, so it has to refer to the live state
  // and not to a copy.
  const InvHoverState& h = InvGetHoverState();
  EXPECT_EQ(h.boxX1, Grid().left + 2 * Grid().boxWidth + Grid().boxWidth / 2);
  EXPECT_EQ(h.boxY1, Grid().top + Grid().boxHeight);
  EXPECT_EQ(h.boxY2, Grid().top + 2 * Grid().boxHeight);
  // A cursor item marks the cell it would go to and hovers no item.
  Held("rin");
  Post(PLAT_WM_MOUSEMOVE, CellX(7), CellY(3));
  EXPECT_EQ(h.targetX, 7);
  EXPECT_EQ(h.targetY, 3);
  EXPECT_EQ(h.item, nullptr);
  // A hovered item the client frees takes the hover with it.
  SetCursorItem(nullptr);
  Unit* gone = InGrid("rin", 6, 0);
  // From here the client's unit table owns the ring and frees it in RemoveClientUnit; left in
  // m_items it would be released a second time at the end.
  m_items.erase(std::find(m_items.begin(), m_items.end(), gone));
  ASSERT_EQ(ClientUnitTableInsert(gone), 1);
  InvResetSelection();
  Post(PLAT_WM_MOUSEMOVE, CellX(6), CellY(0));
  ASSERT_EQ(InvGetHoverItem(), gone);
  RemoveClientUnit(gone->dwUnitId, UNIT_ITEM);
  EXPECT_EQ(InvGetHoverItem(), nullptr);
  EXPECT_EQ(InvGetHoverState().onGrid, 0u);
}

// The texts the window library draws this pass.
std::vector<std::u16string> gTexts;
void RecordText(const char16_t* text, i32, i32, u32) { gTexts.emplace_back(text); }

TEST_F(InvHover, TheWeaponTabNamesItsKeyInExpansionGamesOnly) {
  const std::u16string label = StringTableGetString(22726), join = StringTableGetString(3997);
  ASSERT_FALSE(label.empty());
  const bool installed = SysIsExpansionInstalled();
  // The bindings are global, so the present keys are kept and put back at the end. A negative
  // value means that the slot had no key.
  const i16 kept[2] = {KeyBindingGetKey(CmdSwapWeapons, 0), KeyBindingGetKey(CmdSwapWeapons, 1)};
  u32 message = 0;
  // Two different keys, so the text shown tells which of the two bindings it was made from.
  ASSERT_EQ(KeyBindingSet(CmdSwapWeapons, 0, 'W', &message), 1u);
  ASSERT_EQ(KeyBindingSet(CmdSwapWeapons, 1, 'Q', &message), 1u);
  const std::u16string first = KeyBindingGetKeyName(CmdSwapWeapons, 0);
  const std::u16string second = KeyBindingGetKeyName(CmdSwapWeapons, 1);
  ASSERT_NE(first, second);
  const i32 tabX = (Slot(4).left + Slot(4).right) / 2, tabY = Slot(4).top - 10;
  struct Case {
    const char* what;
    bool expansion;
    i32 unbind;  // the binding slot cleared first, -1 none
    i32 y;
    std::u16string shown;  // empty: no tab text
  } cases[] = {
      {"over the tab: the label and the second binding's key", true, -1, tabY, label + join + second},
      {"the first binding's key when the second is unbound", true, 1, tabY, label + join + first},
      {"no key bound: the label alone", true, 0, tabY, label},
      {"over the slot below the tab: no tab text", true, -1, Slot(4).top + 5, u""},
      {"a classic game: no tab text", false, -1, tabY, u""},
  };
  VqWinSetTextRecorder(RecordText);
  // The order of the cases matters, because cleared bindings stay cleared: the second case clears
  // slot 1 and leaves W, the third clears slot 0 and leaves none. The last two run with no key
  // bound, where the bare label would still be caught.
  for (const Case& c : cases) {
    if (c.unbind >= 0) KeyBindingClear(CmdSwapWeapons, static_cast<u32>(c.unbind));
    SysSetExpansionInstalled(c.expansion);
    ClientSetExpansionGame(c.expansion);
    Post(PLAT_WM_MOUSEMOVE, tabX, c.y);
    gTexts.clear();
    VqWinSetHoverText(nullptr, 0, 0, 0, 0);  // the frame's hover text starts empty
    InvDrawPanel();
    VqWinDrawHoverText();
    // A case that expects text needs one drawn string equal to it. A case that expects none
    // searches every string for the label, so the label with or without a key name counts as a
    // failure.
    bool any = false, exact = false;
    for (const std::u16string& t : gTexts) {
      any |= t.find(label) != std::u16string::npos;
      exact |= t == c.shown;
    }
    if (c.shown.empty())
      EXPECT_FALSE(any) << c.what;
    else
      EXPECT_TRUE(exact) << c.what;
  }
  // The recorder is global; left in place, it would go on collecting the texts of later tests.
  VqWinSetTextRecorder(nullptr);
  VqWinSetHoverText(nullptr, 0, 0, 0, 0);
  SysSetExpansionInstalled(installed);
  ClientSetExpansionGame(0);
  for (u32 slot : {0u, 1u}) {
    KeyBindingClear(CmdSwapWeapons, slot);
    if (kept[slot] >= 0) KeyBindingSet(CmdSwapWeapons, slot, static_cast<u32>(kept[slot]), &message);
  }
}

TEST_F(InvDraw, FillsTellEachItemsStateAndEmptySlotsShowTheirPictures) {
  Unit* plain = InGrid("hp1", 0, 0);
  Unit* unknown = InGrid("hp1", 1, 0);
  ITEMSDataSetFlags(unknown, 0x10, 0);
  Unit* waiting = InGrid("hp1", 2, 0);
  ItemSetPending(waiting);
  Unit* hovered = InGrid("hp1", 3, 0);
  Worn("spr", 4);
  Post(PLAT_WM_MOUSEMOVE, CellX(3), CellY(0));
  ASSERT_EQ(InvGetHoverItem(), hovered);
  // Cleared after the move and just before the draw, so the log holds this one pass.
  vqgfxtest::RecordingClear();
  InvDrawPanel();
  const std::vector<std::string> fills = Fills();
  EXPECT_TRUE(Has(fills, CellFill(0, 0, INV_BLUE))) << "an ordinary item";
  EXPECT_TRUE(Has(fills, CellFill(1, 0, INV_BROWN))) << "unidentified";
  EXPECT_TRUE(Has(fills, CellFill(2, 0, INV_RED))) << "a request under way";
  // The two-hander's echo in the other hand is covered red.
  EXPECT_TRUE(Has(fills, SlotFill(5, INV_RED)));
  EXPECT_TRUE(Has(fills, CellFill(3, 0, INV_GREEN))) << "under the mouse";
  (void)plain;
  // Only empty slots show their pictures; the hands are taken by the spear
  // (the other hand's picture lies under the echo, unshifted).
  EXPECT_EQ(Drawn(kPanel + "inv_armor"),
            (std::vector<std::string>{"0 " + std::to_string(Slot(3).left + 2) + " " + std::to_string(Slot(3).bottom - 2)}));
  // The neck and the two ring slots share this picture, and all three are empty here.
  EXPECT_EQ(Drawn(kPanel + "inv_ring_amulet").size(), 3u);
  EXPECT_EQ(Drawn(kPanel + "inv_weapons"),
            (std::vector<std::string>{"0 " + std::to_string(Slot(5).left) + " " + std::to_string(Slot(5).bottom - 2)}));
  // The close button and the gold button.
  EXPECT_EQ(Drawn(kPanel + "goldcoinbtn"), (std::vector<std::string>{"0 404 409"}));
}

// A two-hander's echo covers the other hand unless ammunition is in either
// hand; a bow that names its quiver type is a weapon like any bow.
TEST_F(InvDraw, ATwoHandersEchoGivesWayOnlyToAmmunition) {
  struct Case {
    const char* right;
    const char* left;  // nullptr: an empty hand
    bool echo;
  } cases[] = {{"bow", nullptr, true}, {"lbw", nullptr, true}, {"lbw", "aqv", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.right << " and " << (c.left ? c.left : "nothing"));
    Empty();
    Worn(c.right, 4);
    if (c.left) Worn(c.left, 5);
    // The state is 2 in all three cases, with the quiver too, so it cannot by itself decide
    // whether the echo is drawn; the ammunition has to be looked at as well.
    ASSERT_EQ(INVENTORYGetTwoHandedState(&m_player, m_player.pInventory), 2);
    // Rests the mouse on an empty cell, so that no hover changes the fill of the slot being
    // checked.
    Post(PLAT_WM_MOUSEMOVE, CellX(0), CellY(3));
    vqgfxtest::RecordingClear();
    InvDrawPanel();
    EXPECT_EQ(Has(Fills(), SlotFill(5, INV_RED)), c.echo);
  }
}

TEST_F(InvDraw, APlacementPreviewShowsFreeSwapAndBlockedPlaces) {
  struct Case {
    const char* what;
    std::vector<std::pair<i32, i32>> occupied;  // potions at these cells
    u32 colour;
    std::vector<std::pair<i32, i32>> cells;  // expected fills of that colour
  } cases[] = {
      {"a free place is green", {}, INV_GREEN, {{4, 1}}},
      {"one covered item is olive", {{4, 1}}, INV_OLIVE, {{4, 1}}},
  };
  for (const Case& c : cases) {
    Empty();
    for (auto [x, y] : c.occupied) InGrid("hp1", x, y);
    Held("rin");
    Post(PLAT_WM_MOUSEMOVE, CellX(4), CellY(1));
    vqgfxtest::RecordingClear();
    InvDrawPanel();
    const std::vector<std::string> fills = Fills();
    for (auto [x, y] : c.cells) EXPECT_TRUE(Has(fills, CellFill(x, y, c.colour))) << c.what;
  }
  // A 2 x 4 spear over two items: its whole footprint red.
  Empty();
  Held("spr");
  Post(PLAT_WM_MOUSEMOVE, CellX(4), CellY(1));
  // The target is the top left cell of the spear's footprint, which need not be the cell under the
  // mouse, so it is read back instead of being assumed.
  const i32 tx = InvGetHoverState().targetX, ty = InvGetHoverState().targetY;
  ASSERT_GE(tx, 0);
  InGrid("hp1", tx, ty);
  // Column 1 and row 2 of a footprint 2 wide and 4 high, so both potions lie under the spear. They
  // are placed after the move, so the draw itself has to find them.
  InGrid("hp1", tx + 1, ty + 2);
  vqgfxtest::RecordingClear();
  InvDrawPanel();
  const std::vector<std::string> fills = Fills();
  for (i32 y = 0; y < 4; ++y)
    for (i32 x = 0; x < 2; ++x) EXPECT_TRUE(Has(fills, CellFill(tx + x, ty + y, INV_RED))) << x << "," << y;
}

TEST_F(InvDraw, SocketsDrawOnlyWhereTheirTableHasARow) {
  Unit* bow = InGrid("bow", 0, 0);
  // The bow needs this flag and a count in stat 194 for its sockets to be drawn. The inventory
  // allocated for it below is freed by TearDown's loop over the items.
  ITEMSDataSetFlags(bow, 0x800, 1);
  INVENTORYAlloc(nullptr, bow);
  struct Case {
    i32 sockets;
    u32 drawn;
  } cases[] = {{3, 3}, {6, 6}, {7, 0}, {40, 0}};
  // Three and six sockets draw that many pictures. Seven and forty are past the table's rows and
  // draw none at all, instead of being cut down to six.
  for (const Case& c : cases) {
    StatsSetUnitStat(bow, 194, c.sockets, 0);
    InvResetSelection();
    Post(PLAT_WM_MOUSEMOVE, CellX(0), CellY(0));
    ASSERT_EQ(InvGetHoverItem(), bow);
    vqgfxtest::RecordingClear();
    InvDrawPanel();
    EXPECT_EQ(Drawn(kPanel + "GemSocket").size(), c.drawn) << c.sockets << " sockets";
  }
}

TEST_F(InvClick, GridClicksSendOneRequestAndMarkOnlyWhatTheyAsk) {
  // No cursor item: a pick-up, then nothing while it is under way.
  Unit* potion = InGrid("hp1", 2, 1);
  Click(CellX(2), CellY(1));
  EXPECT_EQ(Sent(), (std::vector<std::vector<u8>>{Message(0x19, {potion->dwUnitId})}));
  EXPECT_TRUE(ItemIsPending(potion));
  EXPECT_EQ(InvGetActionDone(), 1u);
  Click(CellX(2), CellY(1));
  EXPECT_TRUE(Sent().empty()) << "the item is pending";
  // Shift: a beltable item goes to the belt.
  Unit* second = InGrid("hp2", 3, 1);
  Click(CellX(3), CellY(1), PLAT_MK_SHIFT);
  EXPECT_EQ(Sent(), (std::vector<std::vector<u8>>{Message(0x63, {second->dwUnitId})}));

  struct Case {
    const char* what;
    const char* held;
    const char* under;  // item at cell (4, 1), or null
    u8 id;              // 0: nothing sent
  } cases[] = {
      {"into a free place", "rin", nullptr, 0x18},
      {"over one item: a swap", "rin", "hp1", 0x1F},
      {"into the cube", "rin", "box", 0x2A},
      {"a scroll into its tome", "tsc", "tbk", 0x29},
  };
  for (const Case& c : cases) {
    Empty();
    Unit* under = c.under ? InGrid(c.under, 4, 1) : nullptr;
    Unit* held = Held(c.held);
    Click(CellX(4), CellY(1));
    const std::vector<std::vector<u8>> sent = Sent();
    // Stops the test unless there is exactly one message, since the lines below index the first.
    ASSERT_EQ(sent.size(), 1u) << c.what;
    EXPECT_EQ(sent[0][0], c.id) << c.what;
    EXPECT_TRUE(ItemIsPending(held)) << c.what;
    // The order of the ids differs: a placement or swap names the held item first, while the cube
    // and the tome come before the item put into them. The free place has no item under it, so its
    // branch must not touch that pointer.
    const std::vector<u8> expected = c.id == 0x18   ? Message(0x18, {held->dwUnitId, 4, 1, 0})
                                     : c.id == 0x1F ? Message(0x1F, {held->dwUnitId, under->dwUnitId, 4, 1})
                                                    : Message(c.id, {under->dwUnitId, held->dwUnitId});
    EXPECT_EQ(sent[0], expected) << c.what;
  }
  // Over two items nothing is sent and nothing is marked; a cube is never
  // put into the cube's own page.
  Empty();
  Unit* spear = Held("spr");
  Post(PLAT_WM_MOUSEMOVE, CellX(4), CellY(1));
  const i32 tx = InvGetHoverState().targetX, ty = InvGetHoverState().targetY;
  InGrid("hp1", tx, ty);
  InGrid("hp1", tx + 1, ty + 2);
  Click(CellX(4), CellY(1));
  EXPECT_TRUE(Sent().empty());
  EXPECT_FALSE(ItemIsPending(spear));
  Empty();
  Unit* cube = Held("box");
  // Calls the click handler directly, with a point two pixels inside the cube page's first cell.
  // It returns 1 even though it sends nothing and leaves the cube unmarked.
  EXPECT_EQ(InvGridClick(&m_player, m_player.pInventory, InvGetPageGrid(INV_PAGE_CUBE).left + 2,
                         InvGetPageGrid(INV_PAGE_CUBE).top + 2, 0, InvGetPageGrid(INV_PAGE_CUBE), INV_PAGE_CUBE),
            1u);
  EXPECT_TRUE(Sent().empty());
  EXPECT_FALSE(ItemIsPending(cube));
}

TEST_F(InvClick, CtrlClickSellsToTheNpcOnlyAndNeverMarksWhatItDoesNotAsk) {
  Unit* npc = UnitAlloc(nullptr, UNIT_MONSTER, __FILE__, __LINE__);
  npc->eType = UNIT_MONSTER;
  npc->dwUnitId = 77;
  npc->dwClassId = 0;
  ASSERT_EQ(ClientUnitTableInsert(npc), 1);
  struct Case {
    const char* what;
    const char* code;
    bool talking;
    u8 id;
    bool speech;  // the player's "cannot" (speech 19)
  } cases[] = {
      {"no NPC: nothing", "hp1", false, 0, false},
      {"a quest item at an NPC: refused aloud", "leg", true, 0, true},
      {"an ordinary item at an NPC: sold", "hp1", true, 0x33, false},
  };
  const i32 cannot = CannotSpeech();
  for (const Case& c : cases) {
    Empty();
    soundrequests::Start(cannot);
    NpcMenuSetActiveNpc(c.talking ? npc : nullptr);
    Unit* item = InGrid(c.code, 0, 0);
    UITakeStandInCalls();
    // Ctrl is given both as the key's state and as a flag in the press, so the click counts as a
    // Ctrl click whichever of the two is read.
    PlatInputSetKeyDown(PLAT_VK_CONTROL, true);
    Click(CellX(0), CellY(0), PLAT_MK_CONTROL);
    PlatInputSetKeyDown(PLAT_VK_CONTROL, false);
    const std::vector<std::vector<u8>> sent = Sent();
    EXPECT_EQ(sent.size(), c.id ? 1u : 0u) << c.what;
    if (c.id) {
      EXPECT_EQ(sent[0][0], c.id) << c.what;
      // Compares the first nine bytes, 1 + 4 + 4 for the id, the NPC and the item. The rest of the
      // message is covered just by the length check in Sent.
      EXPECT_EQ(std::vector<u8>(sent[0].begin(), sent[0].begin() + 9),
                std::vector<u8>(Message(0x33, {77, item->dwUnitId}))) << c.what;
    }
    EXPECT_EQ(ItemIsPending(item) != 0, c.id != 0) << c.what;
    EXPECT_EQ(soundrequests::Last() == cannot, c.speech) << c.what;
    soundrequests::Stop();
  }
  NpcMenuSetActiveNpc(nullptr);
  // Comes after the active NPC is cleared, so the menu is not left pointing at a removed unit.
  RemoveClientUnit(77, UNIT_MONSTER);
}

TEST_F(InvClick, SlotClicksEquipTakeAndSwap) {
  // The right arm's centre.
  const i32 x = (Slot(4).left + Slot(4).right) / 2, y = (Slot(4).top + Slot(4).bottom) / 2;
  Unit* axe = Held("axe");
  Click(x, y);
  EXPECT_EQ(Sent(), (std::vector<std::vector<u8>>{Message(0x1A, {axe->dwUnitId, 4})}));
  EXPECT_TRUE(ItemIsPending(axe));
  Empty();
  Unit* worn = Worn("axe", 4);
  Click(x, y);
  // Taking an item off names the slot and not the item, in three bytes; Message would write the
  // slot as four bytes and make five.
  EXPECT_EQ(Sent(), (std::vector<std::vector<u8>>{{0x1C, 4, 0}}));
  EXPECT_TRUE(ItemIsPending(worn));
  // A ring onto the worn ring swaps; a helm on a hand is refused aloud.
  Empty();
  Worn("rin", 6);
  Unit* ring = Held("rin");
  Click((Slot(6).left + Slot(6).right) / 2, (Slot(6).top + Slot(6).bottom) / 2);
  // The request carries the held ring and the slot; the worn ring is implied by the slot.
  EXPECT_EQ(Sent(), (std::vector<std::vector<u8>>{Message(0x1D, {ring->dwUnitId, 6})}));
  Empty();
  Unit* helm = Held("hlm");
  soundrequests::Start(CannotSpeech());
  Click(x, y);
  EXPECT_TRUE(Sent().empty());
  EXPECT_FALSE(ItemIsPending(helm));
  EXPECT_EQ(soundrequests::Last(), CannotSpeech());
  soundrequests::Stop();
}

TEST_F(InvClick, TheGoldAndCloseButtonsActOnRelease) {
  // The gold button opens the drop-gold dialog; the close button closes the
  // panel (both at 640 x 480).
  Click(413, 402);
  EXPECT_TRUE(GoldDialogIsOpen());
  EXPECT_EQ(GetUIStateUnchecked(UIStateInventory), 1u);
  GoldDialogClose();
  // The middle of the close button, whose edges are 338 to 370 and 384 to 416.
  Click(354, 400);
  EXPECT_EQ(GetUIStateUnchecked(UIStateInventory), 0u);
  EXPECT_TRUE(Sent().empty());
}

TEST_F(InvThrottle, NetworkGamesSpaceRequestsSinglePlayerGamesDoNot) {
  struct Case {
    const char* what;
    u32 gameType;
    u32 gap;  // milliseconds between the two clicks
    u32 sent;
  } cases[] = {
      {"single player, at once", 0, 0, 2},
      {"network, within the interval", 3, 100, 1},
      {"network, at 250 ms", 3, 250, 1},
      {"network, at 251 ms", 3, 251, 2},
  };
  for (const Case& c : cases) {
    Empty();
    InvPanelsReset();
    ClientGetSettings().gameType = c.gameType;
    // Puts a full second between the cases, so the last request of one cannot hold back the first
    // click of the next.
    Advance(1000);
    Unit* a = InGrid("hp1", 0, 0);
    Unit* b = InGrid("hp2", 5, 0);
    Click(CellX(0), CellY(0));
    Advance(c.gap);
    Click(CellX(5), CellY(0));
    // The gap must be more than 250 ms: 100 and 250 let just the first click through, 251 lets
    // both. With game type 0 even a gap of 0 sends two.
    EXPECT_EQ(Sent().size(), c.sent) << c.what;
    EXPECT_TRUE(ItemIsPending(a)) << c.what;
    // A click that was held back must leave its item unmarked; a pending item ignores further
    // clicks, and no answer would come for a request that was not sent.
    EXPECT_EQ(ItemIsPending(b) != 0, c.sent == 2) << c.what << ": marked only when asked";
  }
}

}  // namespace
