// The UI state switch: which panels a newly opened one closes or whether it
// is refused, each open state's input table on the main window, the open and
// close hooks and the view shift that follows the side panels.
#include "VqClient/UI/UIStates.h"


#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/LogManager.h"
#include "Platform/PlatTime.h"
#include "Platform/PlatWindow.h"
#include "Tessel/KMsg.h"
#include "Tessel/KReg.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/CORE/ClientPump.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/HandOver.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/GAME/Select.h"
#include "VqClient/UI/CmdTbl.h"
#include "VqClient/UI/GameMenu.h"
#include "VqClient/UI/LevelUp.h"
#include "VqClient/UI/Panel.h"
#include "VqClient/UI/charpanel.h"
#include "VqClient/UI/PanelStandIns.h"
#include "VqClient/UI/party.h"
#include "VqClient/UI/helpscreen.h"
#include "VqClient/UI/hireportraits.h"
#include "VqClient/UI/keyconfig.h"
#include "VqClient/UI/minipanel.h"
#include "VqClient/UI/SkillTree.h"
#include "VqClient/UI/spellsel.h"
#include "VqClient/UI/hireinv.h"
#include "VqClient/UI/questlog.h"
#include "VqClient/UI/waypoints.h"
#include "VqClient/UI/UIPanels.h"
#include "VqClient/UI/UIStandIn.h"
#include "VqClient/UI/ScrollText.h"
#include "VqClient/UI/ViewOrigin.h"
#include "VqClient/UI/dialog.h"
#include "VqClient/UI/inv.h"
#include "VqClient/UI/invclick.h"
#include "VqClient/UI/npcmenu.h"
#include "VqClient/UI/shop.h"
#include "VqClient/UI/stashcube.h"
#include "VqClient/UI/text.h"
#include "VqClient/UI/trade.h"
#include "VqClient/UI/golddialog.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/UNITS/Units.h"
#include "VqWin/Src/VqWinHandlers.h"

namespace {

// Registry section that UIOpenMiniPanelAtLoad reads its saved setting from.
constexpr const char* kProductKey = "Vharune II";
// Compared with the player unit's dwMode when the game menu is asked for; a match sends the raise
// request and the menu stays shut.
constexpr u32 kModeDead = 17;
// How long chat and the game menu are refused after a stamped close, once the lockout is armed.
constexpr u32 kLockoutMs = 100;

// Holds 0 or 1 per state. It is written before the open or close hook and ShiftView run, because
// those read it to see which other panels remain open.
u32 gStates[UI_STATE_COUNT] = {};

// 1 where close-all closes the state (the automap only when asked).
constexpr u32 kCloseFlags[UI_STATE_COUNT] = {
    0, 1, 1, 1, 1, 1, 0, 0, 0, 1,  // 0-9
    0, 1, 1, 1, 0, 1, 1, 0, 1, 0,  // 10-19
    1, 0, 1, 1, 1, 1, 1, 1, 1, 1,  // 20-29
    1, 1, 1, 1, 0, 0, 1, 1,        // 30-37
};

// Row: the open state; digit k: the action against opening state k
// (0 both stay, 1 close the open one, 2 refuse, 3 refuse, 4 end the NPC talk).
constexpr const char* kConflicts[UI_STATE_COUNT] = {
    "0000000000" "0000000000" "0000000000" "00000000",  // 0 control panel
    "0201100011" "0330101010" "0001111111" "10101000",  // 1 inventory
    "0021000011" "0110111010" "1011111111" "10100011",  // 2 character
    "0112110110" "0110111010" "1001111111" "11111011",  // 3 skill select
    "0101200011" "0110100010" "0001111111" "10111001",  // 4 skill tree
    "0122220011" "0110110010" "1201011111" "12100000",  // 5 chat
    "0000000000" "0000000000" "0000000000" "00110000",  // 6 new stats
    "0000000000" "0000000000" "0000000000" "00111000",  // 7 new skills
    "0222200032" "0202322030" "3333233333" "30222022",  // 8 NPC menu
    "0222220012" "2222122010" "1021211111" "11121021",  // 9 game menu
    "0000000000" "3100000010" "0000000111" "10100000",  // 10 automap
    "0222222232" "2232333010" "2331211111" "11122021",  // 11 key config
    "0022200002" "0030020030" "2023233333" "30222021",  // 12 shop
    "0000000000" "0000000000" "0000000000" "00100000",  // 13 item labels
    "0222220042" "0000020000" "2223233333" "32222020",  // 14 item use
    "0011010041" "0110131200" "1011111111" "10110011",  // 15 quest log
    "0011010010" "0010113010" "1111111111" "10111011",  // 16 text window
    "0000000000" "0100110300" "0000100111" "10100000",  // 17 quest notice
    "0333330043" "3330320030" "2223211111" "13222031",  // 18 cinematic
    "0000000000" "0000000000" "0000000000" "00000000",  // 19 hire list
    "0111110011" "0130311010" "3111111111" "10111011",  // 20 waypoints
    "0000000000" "0100001010" "0000000000" "00100000",  // 21 mini panel
    "0011000011" "0130311010" "1001111111" "10110011",  // 22 party
    "0222200022" "2230322020" "2023233333" "30322022",  // 23 trade
    "0111100011" "0110111010" "1011211111" "11111011",  // 24 message log
    "0222200032" "2230321010" "2023233333" "30322021",  // 25 stash
    "0222200031" "2230321010" "2023233333" "30122021",  // 26 cube
    "0222220031" "2230322010" "2023233333" "31122021",  // 27 (no panel)
    "0222220031" "2230322010" "2023233333" "30122021",  // 28 (no panel)
    "0222220031" "2230322010" "2023233333" "30122021",  // 29 (no panel)
    "0222220031" "2230322010" "2023233333" "31122021",  // 30 (no panel)
    "0001110011" "0210000010" "0000000300" "33100000",  // 31 belt
    "0222220031" "2230322010" "2023233333" "31100021",  // 32 (no panel)
    "2222222212" "2212122222" "1021211111" "11111021",  // 33 help
    "0000000000" "0000100000" "1001011111" "10112000",  // 34 help overlay
    "0000000000" "0000000000" "0000000000" "00000000",  // 35 hireling display
    "0011000011" "0110111010" "1011111111" "10100021",  // 36 hireling inventory
    "0011100011" "0110111010" "1011111111" "10100012",  // 37 scroll message
};

using Row = WindowMessageHandler;
// The two kinds of row: M rows match a window message code, K rows match a virtual key code.
// BindKeys rewrites the codes of K rows alone.
constexpr u32 M = WINHANDLER_MESSAGE;
constexpr u32 K = WINHANDLER_KEYDOWN;

const Row kControlPanel[] = {{M, PLAT_WM_LBUTTONDOWN, CtrlPanelOnLeftButtonDown},
                             {M, PLAT_WM_LBUTTONUP, CtrlPanelOnLeftButtonUp},
                             {M, PLAT_WM_MOUSEMOVE, CtrlPanelOnMouseMove},
                             {M, PLAT_WM_RBUTTONDOWN, CtrlPanelOnRightButtonDown}};
const Row kInventory[] = {{M, PLAT_WM_LBUTTONDOWN, InvOnLeftButtonDown},
                          {M, PLAT_WM_LBUTTONUP, InvOnLeftButtonUp},
                          {M, PLAT_WM_RBUTTONDOWN, InvOnRightButtonDown},
                          {M, PLAT_WM_MOUSEMOVE, InvOnMouseMove}};
const Row kCharacter[] = {{M, PLAT_WM_LBUTTONDOWN, CharPanelOnLeftButtonDown},
                          {M, PLAT_WM_LBUTTONUP, CharPanelOnLeftButtonUp}};
const Row kSkillSelect[] = {{M, PLAT_WM_LBUTTONDOWN, SkillSelectOnClick}};
const Row kSkillTree[] = {{M, PLAT_WM_LBUTTONDOWN, SkillTreeOnLeftButtonDown},
                          {M, PLAT_WM_LBUTTONUP, SkillTreeOnLeftButtonUp}};
const Row kNewStats[] = {{M, PLAT_WM_LBUTTONDOWN, LevelUpOnNewStatsDown}, {M, PLAT_WM_LBUTTONUP, LevelUpOnNewStatsUp}};
const Row kNewSkills[] = {{M, PLAT_WM_LBUTTONDOWN, LevelUpOnNewSkillsDown},
                          {M, PLAT_WM_LBUTTONUP, LevelUpOnNewSkillsUp}};
const Row kGameMenu[] = {{M, PLAT_WM_LBUTTONDOWN, GameMenuOnLeftButtonDown},
                         {M, PLAT_WM_LBUTTONUP, GameMenuOnLeftButtonUp},
                         {K, PLAT_VK_DOWN, GameMenuOnDown},
                         {K, PLAT_VK_UP, GameMenuOnUp},
                         {K, PLAT_VK_LEFT, GameMenuOnLeft},
                         {K, PLAT_VK_RIGHT, GameMenuOnRight},
                         {K, PLAT_VK_RETURN, GameMenuOnEnter}};
// These arrow and End keys are also wanted by chat and dialogs, so this table goes on and off the
// window while the automap itself stays open.
const Row kAutomap[] = {{K, PLAT_VK_UP, AutomapOnUp},
                        {K, PLAT_VK_DOWN, AutomapOnDown},
                        {K, PLAT_VK_RIGHT, AutomapOnRight},
                        {K, PLAT_VK_LEFT, AutomapOnLeft},
                        {K, PLAT_VK_END, AutomapOnEnd}};
// Both mouse buttons share handlers, as do Delete with Back and Escape with Space. The mouse wheel
// has its own table below, so registering and removing must handle both.
const Row kKeyConfig[] = {{M, PLAT_WM_LBUTTONDOWN, KeyConfigOnButtonDown}, {M, PLAT_WM_LBUTTONUP, KeyConfigOnButtonUp},
                          {M, PLAT_WM_RBUTTONDOWN, KeyConfigOnButtonDown}, {M, PLAT_WM_RBUTTONUP, KeyConfigOnButtonUp},
                          {K, PLAT_VK_DOWN, KeyConfigOnDown},              {K, PLAT_VK_UP, KeyConfigOnUp},
                          {K, PLAT_VK_LEFT, KeyConfigOnLeft},              {K, PLAT_VK_RIGHT, KeyConfigOnRight},
                          {K, PLAT_VK_RETURN, KeyConfigOnEnter},           {K, PLAT_VK_DELETE, KeyConfigOnDelete},
                          {K, PLAT_VK_BACK, KeyConfigOnDelete},            {K, PLAT_VK_ESCAPE, KeyConfigOnEscape},
                          {K, PLAT_VK_SPACE, KeyConfigOnEscape}};
// Not reachable through kTables: KeyConfigRegisterInput adds it and the key config close hook
// removes it by name.
const Row kKeyConfigWheel[] = {{M, PLAT_WM_MOUSEWHEEL, KeyConfigOnMouseWheel}};
// The writable tables: their rebound rows take the current key bindings.
Row gShop[] = {{M, PLAT_WM_RBUTTONDOWN, ShopOnRightButtonDown},
               {M, PLAT_WM_LBUTTONDOWN, ShopOnLeftButtonDown},
               {M, PLAT_WM_LBUTTONUP, ShopOnLeftButtonUp},
               {M, PLAT_WM_MOUSEMOVE, ShopOnMouseMove},
               {K, PLAT_VK_ESCAPE, ShopOnCancelKey},
               {K, PLAT_VK_SPACE, ShopOnCancelKey},
               {K, PLAT_VK_RETURN, PanelOnEnterKey},
               {K, 0x57, InvOnWeaponSwapKey}};
// Row 4 keeps Escape for good. Rows 5 and 6 start as Escape too, but kQuestLogRebind overwrites
// them with the two clear screen keys.
Row gQuestLog[] = {{M, PLAT_WM_RBUTTONDOWN, QuestLogOnMouseDown}, {M, PLAT_WM_RBUTTONUP, QuestLogOnMouseUp},
                   {M, PLAT_WM_LBUTTONDOWN, QuestLogOnMouseDown}, {M, PLAT_WM_LBUTTONUP, QuestLogOnMouseUp},
                   {K, PLAT_VK_ESCAPE, QuestLogOnEscape},         {K, PLAT_VK_ESCAPE, QuestLogOnEscape},
                   {K, PLAT_VK_ESCAPE, QuestLogOnEscape}};
const Row kTextWindow[] = {{M, PLAT_WM_LBUTTONDOWN, TextOnScrollWindowClick},
                           {M, PLAT_WM_RBUTTONDOWN, TextOnScrollWindowClick}};
const Row kQuestNotice[] = {{M, PLAT_WM_RBUTTONDOWN, QuestNoticeOnMouseDown},
                            {M, PLAT_WM_RBUTTONUP, QuestNoticeOnMouseUp},
                            {M, PLAT_WM_LBUTTONDOWN, QuestNoticeOnMouseDown},
                            {M, PLAT_WM_LBUTTONUP, QuestNoticeOnMouseUp}};
const Row kHireList[] = {{K, PLAT_VK_F11, HireOnKeyF11}};
const Row kWaypoints[] = {{M, PLAT_WM_LBUTTONDOWN, WaypointOnMouseDown},
                          {M, PLAT_WM_LBUTTONUP, WaypointOnMouseUp},
                          {M, PLAT_WM_RBUTTONDOWN, WaypointOnMouseDown},
                          {M, PLAT_WM_RBUTTONUP, WaypointOnMouseUp},
                          {M, PLAT_WM_CHAR, WaypointOnChar}};
const Row kMiniPanel[] = {{M, PLAT_WM_LBUTTONDOWN, MiniPanelOnLeftButtonDown},
                          {M, PLAT_WM_LBUTTONUP, MiniPanelOnLeftButtonUp}};
const Row kParty[] = {{M, PLAT_WM_LBUTTONDOWN, PartyPanelOnLeftButtonDown},
                      {M, PLAT_WM_LBUTTONUP, PartyPanelOnLeftButtonUp}};
// Row positions matter, since kTradeRebind addresses rows 5, 6, 7, 10, 11 and 12 by number. Rows 8
// and 9 keep Return and Space whatever the bindings are. Inserting a row means renumbering the
// rebind entry.
Row gTrade[] = {{M, PLAT_WM_RBUTTONDOWN, TradeOnSwallowRight}, {M, PLAT_WM_RBUTTONUP, TradeOnSwallowRight},
                {M, PLAT_WM_LBUTTONDOWN, TradeOnLeftButtonDown}, {M, PLAT_WM_LBUTTONUP, TradeOnLeftButtonUp},
                {M, PLAT_WM_MOUSEMOVE, TradeOnMouseMove},       {K, PLAT_VK_ESCAPE, TradeOnCancelKey},
                {K, PLAT_VK_SPACE, TradeOnCancelKey},           {K, 0xC0, PanelOnBeltKey},
                {K, PLAT_VK_RETURN, PanelOnEnterKey},           {K, PLAT_VK_SPACE, TradeOnCancelKey},
                {K, 0xC0, PanelOnBeltKey},                      {K, 0x4E, TradeOnClearMessagesKey},
                {K, 0x57, InvOnWeaponSwapKey}};
// Shares the shop's right-button handler and the shop's row order, so its rebind entry uses the
// same numbers: 4 and 5 for clear screen, 7 for the weapon swap.
Row gStash[] = {{M, PLAT_WM_RBUTTONDOWN, ShopOnRightButtonDown},
                {M, PLAT_WM_LBUTTONDOWN, StashOnLeftButtonDown},
                {M, PLAT_WM_LBUTTONUP, StashOnLeftButtonUp},
                {M, PLAT_WM_MOUSEMOVE, StashOnMouseMove},
                {K, PLAT_VK_ESCAPE, StashOnCancelKey},
                {K, PLAT_VK_SPACE, StashOnCancelKey},
                {K, PLAT_VK_RETURN, PanelOnEnterKey},
                {K, 0x57, InvOnWeaponSwapKey}};
// Has no weapon swap row, which is why the swap slots of kCubeRebind are -1.
Row gCube[] = {{M, PLAT_WM_RBUTTONDOWN, ShopOnRightButtonDown},
               {M, PLAT_WM_LBUTTONDOWN, CubeOnLeftButtonDown},
               {M, PLAT_WM_LBUTTONUP, CubeOnLeftButtonUp},
               {M, PLAT_WM_MOUSEMOVE, CubeOnMouseMove},
               {K, PLAT_VK_ESCAPE, CubeOnCancelKey},
               {K, PLAT_VK_SPACE, CubeOnCancelKey},
               {K, PLAT_VK_RETURN, PanelOnEnterKey}};
// Both rows are placeholders for the two clear screen keys; BindKeys fills them before the table
// is registered.
Row gBelt[] = {{K, PLAT_VK_SPACE, BeltOnClearScreenKey}, {K, PLAT_VK_SPACE, BeltOnClearScreenKey}};
const Row kHelp[] = {{M, PLAT_WM_LBUTTONDOWN, HelpScreenOnLeftButtonDown},
                     {M, PLAT_WM_LBUTTONUP, HelpScreenOnLeftButtonUp},
                     {K, PLAT_VK_SPACE, HelpScreenOnEscape},
                     {K, PLAT_VK_ESCAPE, HelpScreenOnEscape},
                     {M, PLAT_WM_CHAR, HelpScreenOnChar}};
const Row kHelpOverlay[] = {{M, PLAT_WM_LBUTTONDOWN, HelpOverlayOnLeftButtonDown},
                            {M, PLAT_WM_LBUTTONUP, HelpOverlayOnLeftButtonUp}};
const Row kHirelingDisplay[] = {{M, PLAT_WM_LBUTTONDOWN, HireOnLeftButtonDown},
                                {M, PLAT_WM_MOUSEMOVE, HireOnMouseMove},
                                {M, PLAT_WM_RBUTTONDOWN, HireOnRightButtonDown}};
const Row kHirelingInventory[] = {{M, PLAT_WM_LBUTTONDOWN, HirelingInvOnLeftButtonDown},
                                  {M, PLAT_WM_LBUTTONUP, HirelingInvOnLeftButtonUp},
                                  {M, PLAT_WM_MOUSEMOVE, HirelingInvOnMouseMove}};
const Row kScrollMessage[] = {{M, PLAT_WM_LBUTTONDOWN, ScrollMessageOnLeftButtonDown},
                              {M, PLAT_WM_MOUSEMOVE, ScrollMessageOnMouseMove}};

// A view of one of the static row arrays; it owns nothing. Null rows with count 0 mean that the
// state has no input table.
struct Table {
  const Row* rows;
  u32 count;
};
// Takes the row count from the array type, so adding a row needs no second edit. The result points
// into the array itself, so kTables sees the keys that BindKeys writes later.
template <size_t N>
constexpr Table T(const Row (&rows)[N]) {
  return Table{rows, static_cast<u32>(N)};
}
// By state; the chat line registers its own, states without input have none.
const Table kTables[UI_STATE_COUNT] = {
    T(kControlPanel), T(kInventory), T(kCharacter), T(kSkillSelect), T(kSkillTree),
    {},  // 5 chat
    T(kNewStats), T(kNewSkills),
    {},  // 8 NPC menu
    T(kGameMenu), T(kAutomap), T(kKeyConfig), T(gShop),
    {}, {},  // 13, 14
    T(gQuestLog), T(kTextWindow), T(kQuestNotice),
    {},  // 18
    T(kHireList), T(kWaypoints), T(kMiniPanel), T(kParty), T(gTrade),
    {},  // 24 message log
    T(gStash), T(gCube),
    {}, {}, {}, {},  // 27-30
    T(gBelt),
    {},  // 32
    T(kHelp), T(kHelpOverlay), T(kHirelingDisplay), T(kHirelingInventory), T(kScrollMessage),
};

// The rows that take the key of a binding: clear screen 2nd, show belt 2nd,
// clear screen 1st, show belt 1st, clear messages 2nd and 1st, swap weapons
// 2nd and 1st (the last two only with the expansion).
struct Rebind {
  // Indexed by slot of kSlots, holding the row to rewrite or -1 for none. In kTradeRebind slot 4,
  // the second clear messages key, gives row 11.
  i32 rows[8];
  Row* table;
};
// One binding to look up: the command, which of its two bindings (0 first, 1 second), and the key
// used when that binding is unset or out of range.
struct RebindSlot {
  u32 command;
  u32 binding;
  u16 fallback;
};
// The order of these entries is the index order of Rebind::rows; moving one changes the meaning of
// every rebind entry below.
constexpr RebindSlot kSlots[8] = {
    {CmdClearScreen, 1, 0x1B},    {CmdShowBelt, 1, 0xC0},       {CmdClearScreen, 0, 0x1B},
    {CmdShowBelt, 0, 0xC0},       {CmdClearMessages, 1, 0x4E},  {CmdClearMessages, 0, 0x4E},
    {CmdSwapWeapons, 1, 0x57},    {CmdSwapWeapons, 0, 0x57},
};
const Rebind kShopRebind{{4, -1, 5, -1, -1, -1, 7, -1}, gShop};
const Rebind kQuestLogRebind{{5, -1, 6, -1, -1, -1, -1, -1}, gQuestLog};
const Rebind kTradeRebind{{5, 7, 6, 10, 11, -1, 12, -1}, gTrade};
const Rebind kStashRebind{{4, -1, 5, -1, -1, -1, 7, -1}, gStash};
const Rebind kCubeRebind{{4, -1, 5, -1, -1, -1, -1, -1}, gCube};
const Rebind kBeltRebind{{0, -1, 1, -1, -1, -1, -1, -1}, gBelt};

// Holds chat and the game menu shut for a moment after certain panels close. While armed is 0,
// stamping leaves until untouched.
struct Lockout {
  u32 armed = 0;
  u32 until = 0;
} gLockout;

PlatHwnd Window() { return ClientGetMainWindow(); }

// Without a main window there is no input to take.
void Register(const Table& t) {
  // Tests the table as well as the window, so states without input can be passed here like the
  // others.
  if (t.rows && Window()) RegisterHandlerTable(Window(), t.rows, t.count);
}
void Remove(const Table& t) {
  if (t.rows && Window()) UnregisterHandlerTable(Window(), t.rows, t.count);
}
void Register(u32 state) { Register(kTables[state]); }
void Remove(u32 state) { Remove(kTables[state]); }
// An open dialog takes the arrow keys: the automap's table waits for it to
// close (which registers it again).
void RegisterAutomap() {
  if (DialogGetOpenCount() == 0) Register(UIStateAutomap);
}

// Writes the current key bindings into a table's rows in place. With the first clear screen
// binding on key 0x70, shop row 5 gets 0x70; unset, or bound to 0xE0 or above, it gets 0x1B. Call
// it before Register, so that the table goes on the window with the current keys.
void BindKeys(const Rebind& r) {
  static constexpr u32 kOrder[8] = {1, 0, 4, 6, 3, 2, 5, 7};
  for (u32 slot : kOrder) {
    if (r.rows[slot] < 0) continue;
    // Slots 6 and 7 are the weapon swap. Without the expansion the row is left alone and keeps the
    // key it already has, 0x57 at first.
    if (slot >= 6 && !SysIsExpansionInstalled()) continue;
    const RebindSlot& s = kSlots[slot];
    u32 key = s.fallback;
    if (KeyBindingIsSet(s.command, s.binding)) {
      const u32 bound = static_cast<u16>(KeyBindingGetKey(s.command, s.binding));
      if (bound < 0xE0 && bound != 0xFFFF) key = bound;
    }
    r.table[r.rows[slot]].code = key;
  }
}

// Covers the states whose tables are writable; the others give null, so a caller passing an
// arbitrary state must test the result.
const Rebind* RebindOf(u32 state) {
  switch (state) {
    case UIStateShop: return &kShopRebind;
    case UIStateQuestLog: return &kQuestLogRebind;
    case UIStateTrade: return &kTradeRebind;
    case UIStateStash: return &kStashRebind;
    case UIStateCube: return &kCubeRebind;
    case UIStateBelt: return &kBeltRebind;
    default: return nullptr;
  }
}

// Relies on the numbering: the hireling display and the states after it belong to the expansion,
// so a state appended at the end is gated too.
bool ExpansionOnly(u32 state) { return state >= UIStateHirelingDisplay; }
// Needs both: the expansion installed and the current game being an expansion game.
bool ExpansionGame() { return SysIsExpansionInstalled() && ClientIsExpansionGame(); }

// No player unit counts as alive, which lets the panels opened at load appear before the unit
// exists. A unit that is not a player counts as not alive.
bool Alive() {
  Unit* unit = GetPlayerUnit();
  return !unit || (unit->eType == UNIT_PLAYER && !ClientUnitIsDead(unit));
}

// The panels covering the left half: character, quest log, text window, waypoints, party, hireling
// inventory and scroll message. AnyLeftOpen repeats the same numbers, so the two lists must change
// together.
bool LeftHalf(u32 s) {
  return s == 2 || s == 15 || s == 16 || s == 20 || s == 22 || s == 36 || s == 37;
}
bool AnyLeftOpen() {
  for (u32 s : {2u, 15u, 16u, 20u, 22u, 36u, 37u})
    if (gStates[s] == 1) return true;
  return false;
}

// Sets the view shift from what is open after the change: 0 none, 1 right half covered, 2 left
// half covered, 3 both. When one side opens or closes alone, the cursor can move a quarter screen
// along with the view. Call it after gStates is updated.
void ShiftView(u32 state, u32 open, u32 moveCursor) {
  i32 w = 640, h = 480;
  ClientGetScreenSize(&w, &h);
  const i32 q = w / 4;
  const i32 x = GetMouseX();
  const i32 y = GetMouseY();
  auto move = [&](i32 to) {
    if (moveCursor) ClientSetMousePos(to, y);
  };
  if (state == UIStateInventory) InvResetSelection();
  if (state == UIStateInventory || state == UIStateSkillTree) {
    // A left panel is open, so opening here covers both halves and closing leaves the left one
    // covered. The cursor stays where it is in either case.
    if (AnyLeftOpen()) {
      ViewSetShiftMode(open ? 3 : 2);
    } else if (open) {
      ViewSetShiftMode(1);
      // At width 640, q is 160: opening the inventory with the cursor at 400 moves it to 240. At
      // 160 or less it stays, so the result is not negative.
      if (x > q) move(x - q);
    } else {
      ViewSetShiftMode(0);
      // Undoes the opening move: 240 lies left of the middle, 320, and goes back to 400.
      if (x < w / 2) move(x + q);
    }
  } else if (LeftHalf(state)) {
    if (gStates[UIStateInventory] == 1 || gStates[UIStateSkillTree] == 1) {
      ViewSetShiftMode(open ? 3 : 1);
    } else if (open) {
      ViewSetShiftMode(2);
      // The mirror case: at width 640 a cursor at 479 moves to 639, while one at 480 or beyond
      // stays, so it does not leave the screen.
      if (x < w - q) move(x + q);
    } else {
      ViewSetShiftMode(0);
      if (x > w / 2) move(x - q);
    }
  } else if (state == 12 || state == 25 || state == 26 || state == 27 || state == 28 || state == 29 ||
             state == 32) {
    // These fill the whole view, so closing goes straight to 0 without looking at the side panels.
    // Trade is not among them; its close hook resets the shift itself.
    ViewSetShiftMode(open ? 3 : 0);
  } else if (state == UIStateItemUse) {
    ViewSetShiftMode(open ? 1 : 0);
  } else if (state == UIStateKeyConfig) {
    if (!open) KeyConfigEndCapture();
  }
}

// The game-menu key of a dead player asks to be raised; a hardcore character
// leaves the game.
void ResurrectRequest(Unit* unit) {
  // The death flags are reset and the request is sent for every character; the steps after the
  // hardcore test end the game as well.
  ClientUnitResetDeathFlags(unit);
  SendCmdB(0x41);
  if (!ClientIsHardcoreCharacter()) return;
  SendLeaveGame();
  ClientSetStarted(0);
  ClientMarkCharacterDied();
  ClientSetQuitProgram(0);
  ClientSetGameEnding();
}

// Asked when chat closes: while one of these is open, chat does not switch the full key commands
// back on beneath it.
bool FullScreenOpen() {
  for (u32 s : {12u, 23u, 25u, 26u, 27u, 28u, 29u, 30u, 32u})
    if (gStates[s]) return true;
  return false;
}

// Opens a state at load the way SetUIState(state, 0, 0) would, without the
// view shift.
void OpenAtLoad(u32 state, u32 mode) {
  // Unlike SetUIState this has no expansion test, so it suits states below the hireling display,
  // such as the three opened at load.
  if (!UIStateCheckOpen(state, mode)) return;
  const u32 before = gStates[state];
  // Mode 2 toggles, so a second call with it would close the state again. For a dead player the
  // state keeps its value and neither hook runs.
  if (Alive()) gStates[state] = mode == 2 ? !before : 1;
  if (!before && gStates[state]) UIStateOnOpen(state);
  if (before && !gStates[state]) UIStateOnClose(state);
}

}  // namespace

namespace {
// Runs that log their unit points also log the panels as they open and close.
void LogUiChange(const char* what, u32 state) {
  if (!UnitPointsWanted()) return;
  ClientLogEvent("ui %s %u", what, state);
  LogPrintf("Unit points: ui %s %u", what, state);
}
}  // namespace

// Halts on a number out of range; GetUIStateUnchecked answers 0 for the same input.
u32 GetUIState(u32 state) {
  if (state >= UI_STATE_COUNT) ERROR_HALT(__LINE__);
  return gStates[state];
}

u32 GetUIStateUnchecked(u32 state) { return state < UI_STATE_COUNT ? gStates[state] : 0; }

// Tells whether a screen point belongs to the interface rather than the game view. It tests the
// control panel strip, then the halves covered by the view shift, then the full-screen states, and
// last the hover exclusion box.
u32 UIPanelsHoldPoint(i32 x, i32 y) {
  i32 w = 640, h = 480;
  ClientGetScreenSize(&w, &h);
  if (y > UIGetControlPanelTop()) return 1;
  switch (ViewGetShiftMode()) {
    case 1:
      // The halves meet without overlap: at width 640, x 320 is held in mode 1 and x 319 in mode
      // 2.
      if (x >= w / 2) return 1;
      break;
    case 2:
      if (x < w / 2) return 1;
      break;
    case 3: return 1;
    default: break;
  }
  // The menus and the panels that fill the screen whatever the view shift.
  for (u32 s : {9u, 11u, 12u, 18u, 23u, 25u, 26u, 27u, 28u, 29u, 32u, 33u})
    if (gStates[s]) return 1;
  HoverRect box{};
  // Left and top edges are inside the box, right and bottom edges outside.
  if (HoverGetExclusionRect(&box) && x >= box.left && x < box.right && y >= box.top && y < box.bottom) return 1;
  return 0;
}

// Decides whether a state may open, and clears the way for it: this is not a pure query. It can
// close other panels, end an NPC talk or send a raise request. Panels closed early in the loop
// stay closed even if a later open state refuses.
u32 UIStateCheckOpen(u32 state, u32 mode) {
  if (state >= UI_STATE_COUNT) ERROR_HALT(__LINE__);
  // Closing, whether by mode 1 or by toggling an open state, skips all checks. This also ends the
  // recursion, since the loop below closes panels through SetUIState with mode 1.
  if (!(mode == 0 || (mode == 2 && !gStates[state]))) return 1;
  if (state == UIStateChat || state == UIStateGameMenu) {
    // An open dialog blocks chat unless the message log is open as well.
    if (DialogGetOpenCount() != 0 && state == UIStateChat && !gStates[UIStateMessageLog]) return 0;
    // The signed difference keeps a deadline valid across the tick counter's wrap: until 0x10 with
    // the clock at 0xFFFFFFF0 gives 32, so the lockout still holds.
    if (static_cast<i32>(gLockout.until - PlatGetTickCount()) > 0) return 0;
    if (state == UIStateGameMenu) {
      Unit* unit = GetPlayerUnit();
      if (!unit) return 0;
      if (unit->eType == UNIT_PLAYER && unit->dwMode == kModeDead) {
        ResurrectRequest(unit);
        return 0;
      }
    }
  }
  // While NPC speech is shown, the states let through are new stats, new skills, the automap, the
  // quest notice and the hire list.
  if (TextIsNpcSpeechShown() && state != 6 && state != 7 && state != 10 && state != 17 && state != 19) return 0;
  for (u32 i = 0; i < UI_STATE_COUNT; ++i) {
    if (gStates[i] != 1) continue;
    // With the inventory open, opening the skill tree reads row 1, digit 4, which is 1: the
    // inventory closes. An open state also meets its own digit: row 1, digit 1 is 2, so opening
    // the inventory again with mode 0 is refused.
    const u32 action = static_cast<u32>(kConflicts[i][state] - '0');
    switch (action) {
      case 0:
        break;
      case 1:
        // Passes moveCursor 0, so that a panel pushed aside does not move the cursor; the one
        // being opened may still do so.
        SetUIState(i, 1, 0);
        break;
      case 2:
        return 0;
      // Found in column 8 alone, for the NPC menu opening over item use, the quest log or a
      // cinematic. The talk is ended, the open state stays, and the loop goes on.
      case 4: {
        u32 npc = 0;
        NpcMenuGetActiveNpcId(&npc);
        NpcMenuEndInteraction(npc);
        break;
      }
      // Action 3 refuses like 2, but must not meet the control panel. Column 0 of the table holds
      // no 3, and a new row has to keep it so.
      default:
        if (state == UIStateControlPanel) ERROR_HALT(__LINE__);
        return 0;
    }
  }
  return 1;
}

// Mode 0 opens, 1 closes, 2 toggles. The checks come first, then the new value, then the hook if
// the value changed, and last the view shift. A return of 1 means the request was not refused, not
// that the state changed: a dead player's panel stays closed and still gives 1.
u32 SetUIState(u32 state, u32 mode, u32 moveCursor) {
  if (state >= UI_STATE_COUNT || mode > 2) ERROR_HALT(__LINE__);
  const u32 before = gStates[state];
  if (ExpansionOnly(state) && !ExpansionGame()) return 0;
  if (!UIStateCheckOpen(state, mode)) return 0;
  const bool alive = Alive();
  if (mode == 0) {
    if (alive) gStates[state] = 1;
  } else if (mode == 1) {
    // Closing works for the dead too, whereas toggling does not, except for chat.
    gStates[state] = 0;
  } else if (alive || state == UIStateChat) {
    gStates[state] = !before;
  }
  if (!before && gStates[state]) {
    UIStateOnOpen(state);
    if (state == UIStateChat) ChatClearLine();
  } else if (before && !gStates[state]) {
    UIStateOnClose(state);
  }
  // Runs even if the state did not change, so closing an inventory that is already closed still
  // resets its selection and sets the view shift.
  ShiftView(state, gStates[state], moveCursor);
  return 1;
}

// Closes the open states marked in kCloseFlags, in index order, and the automap on request.
// Returns 1 if there was such a state, so a caller can tell whether the request found something to
// close.
u32 UICloseAllPanels(u32 includeAutomap, u32 moveCursor) {
  u32 taken = 0;
  for (u32 s = 0; s < UI_STATE_COUNT; ++s) {
    if (gStates[s] != 1) continue;
    if (!kCloseFlags[s] && !(s == UIStateAutomap && includeAutomap)) continue;
    taken = 1;
    // The state already counts in the result here, although it is left open.
    if (ExpansionOnly(s) && !ExpansionGame()) continue;
    UIStateCheckOpen(s, 1);
    gStates[s] = 0;
    UIStateOnClose(s);
    // Each panel is cleared before its shift, so the steps add up. With inventory and character
    // open, the inventory closes first and gives mode 2, then the character panel gives mode 0,
    // and only that last step can move the cursor.
    ShiftView(s, 0, moveCursor);
    if (s == UIStateInventory || s == UIStateStash) InvResetSelection();
  }
  return taken;
}

// Runs once a state has gone from closed to open, with gStates already set. States with nothing
// special fall to the default, which just registers their table; for one without input that does
// nothing.
void UIStateOnOpen(u32 state) {
  LogUiChange("open", state);
  switch (state) {
    case UIStateInventory:
      InvPanelsReset();
      Register(state);
      break;
    case UIStateChat:
      ChatOpen();
      KeyCommandsSetMode(KEY_MODE_OFF, 1);
      // Otherwise arrow and End keys pressed while typing would also reach the automap. Closing
      // chat registers the table again.
      if (gStates[UIStateAutomap]) Remove(UIStateAutomap);
      break;
    case UIStateNpcMenu:
    case UIStateShowItems:
    case UIStateItemUse:
    case UIStateCinematic:
    case 27:
    case 28:
    case 29:
    case 30:
    case 32:
      break;
    case UIStateGameMenu:
      Register(state);
      SetHoverUnit(nullptr);
      break;
    case UIStateKeyConfig:
      KeyConfigSetActive(1);
      // Registers the wheel table along with the main one, which the default case would miss.
      KeyConfigRegisterInput();
      break;
    case UIStateAutomap:
      RegisterAutomap();
      break;
    case UIStateShop:
      KeyCommandsSetMode(KEY_MODE_RESTRICTED, 1);
      ShopOpen();
      BindKeys(kShopRebind);
      Register(state);
      break;
    case UIStateQuestLog:
    case UIStateBelt:
      BindKeys(*RebindOf(state));
      Register(state);
      break;
    case UIStateParty:
      Register(state);
      PartyPanelRebuild();
      break;
    case UIStateTrade:
      KeyCommandsSetMode(KEY_MODE_OFF, 1);
      TradePanelOnOpen();
      TradeInventoryOpen();
      BindKeys(kTradeRebind);
      Register(state);
      break;
    case UIStateMessageLog:
      TextOpenMessageLog();
      break;
    case UIStateStash:
      KeyCommandsSetMode(KEY_MODE_RESTRICTED, 1);
      StashOpen();
      BindKeys(kStashRebind);
      Register(state);
      break;
    case UIStateCube:
      KeyCommandsSetMode(KEY_MODE_RESTRICTED, 1);
      CubeOpen();
      BindKeys(kCubeRebind);
      Register(state);
      break;
    default:
      Register(state);
      break;
  }
}

// The counterpart of UIStateOnOpen, run after gStates is cleared. Whatever an open case registers
// or switches has to be undone here: tables, key mode and the panel's own data. Many cases also
// stamp the lockout, which briefly refuses chat and the game menu.
void UIStateOnClose(u32 state) {
  LogUiChange("closed", state);
  switch (state) {
    case UIStateInventory:
    case UIStateCharacter:
      GoldDialogClose();
      Remove(state);
      UIReopenLockoutStamp();
      break;
    case UIStateSkillTree:
      Remove(state);
      UIReopenLockoutStamp();
      SkillTreeOnClose();
      break;
    case UIStateChat:
      ChatClose();
      // Shop, trade, stash and cube set a key mode of their own when they open, so full key
      // commands return here only if no state listed in FullScreenOpen is open.
      if (!FullScreenOpen()) KeyCommandsSetMode(KEY_MODE_ON, 1);
      // Goes through RegisterAutomap, so a dialog that is still open keeps the arrow keys.
      if (gStates[UIStateAutomap]) RegisterAutomap();
      break;
    case UIStateNpcMenu:
    case UIStateItemUse:
      UIReopenLockoutStamp();
      NpcMenuOnUiClosed();
      break;
    case UIStateGameMenu:
      Remove(state);
      ClearHoverUnit();
      break;
    case UIStateKeyConfig:
      // Takes off both tables that KeyConfigRegisterInput put on.
      Remove(kTables[state]);
      Remove(T(kKeyConfigWheel));
      KeyConfigSetActive(0);
      break;
    case UIStateShop:
      Remove(state);
      NpcMenuOnUiClosed();
      KeyCommandsSetMode(KEY_MODE_ON, 1);
      break;
    case UIStateShowItems:
    case 27:
    case 28:
    case 29:
    case 30:
    case 32:
      break;
    case UIStateQuestLog:
      Remove(state);
      QuestLogOnClose();
      UIReopenLockoutStamp();
      break;
    case UIStateTextWindow:
      Remove(state);
      TextFreeScrollImages();
      UIReopenLockoutStamp();
      break;
    case UIStateQuestNotice:
      Remove(state);
      QuestNoticeOnClose();
      break;
    case UIStateCinematic:
      UIReopenLockoutStamp();
      break;
    case UIStateWaypoints:
      Remove(state);
      WaypointOnClose();
      UIReopenLockoutStamp();
      break;
    case UIStateParty:
      Remove(state);
      PartyPanelClose();
      UIReopenLockoutStamp();
      break;
    case UIStateTrade:
      // While the trade is waiting, the close does nothing more: the input table, the key mode and
      // the view shift stay as they are, although gStates already reads 0.
      if (TradeIsWaiting()) break;
      ViewSetShiftMode(0);
      GoldDialogClose();
      Remove(state);
      UIReopenLockoutStamp();
      TradePanelClose(0);
      KeyCommandsSetMode(KEY_MODE_ON, 1);
      break;
    case UIStateMessageLog:
      TextCloseMessageLog();
      break;
    case UIStateStash:
      GoldDialogClose();
      ViewSetShiftMode(0);
      StashClose();
      Remove(state);
      UIReopenLockoutStamp();
      KeyCommandsSetMode(KEY_MODE_ON, 1);
      break;
    case UIStateCube:
      ViewSetShiftMode(0);
      CubeClose();
      Remove(state);
      UIReopenLockoutStamp();
      KeyCommandsSetMode(KEY_MODE_ON, 1);
      break;
    case UIStateHelp:
      HelpScreenClose();
      Remove(state);
      break;
    case UIStateHirelingInventory:
      Remove(state);
      InvResetSelection();
      break;
    default:
      Remove(state);
      break;
  }
}

// Clears the states without running their close hooks, disarms the lockout, then opens the control
// panel, the mini panel unless a saved setting prevents it, and the help overlay.
void UIStatesLoad() {
  for (u32& s : gStates) s = 0;
  UIReopenLockoutReset();
  OpenAtLoad(UIStateControlPanel, 0);
  UIOpenMiniPanelAtLoad();
  OpenAtLoad(UIStateHelpOverlay, 0);
}

// Takes the control panel's table off the window directly, without the close hook, the log line or
// the view shift.
void UIStatesFree() {
  if (gStates[UIStateControlPanel]) Remove(UIStateControlPanel);
  gStates[UIStateControlPanel] = 0;
}

// If help is already open, its own digit in row 33 is 1, so the check closes it first and its hook
// removes the table. Setting the state and registering here then puts the table back once.
// SetUIState would compare with the value from before the check and skip the open hook.
void UIStateReopenHelp() {
  if (!UIStateCheckOpen(UIStateHelp, 0) || !Alive()) return;
  gStates[UIStateHelp] = 1;
  Register(UIStateHelp);
}

void UIOpenMiniPanelAtLoad() {
  u32 value = 0;
  // A missing value and a stored 0 both open the mini panel; any other value keeps it closed.
  if (KRegLoadValue(kProductKey, "Mini Panel", 0, &value) && value != 0) return;
  OpenAtLoad(UIStateMiniPanel, 2);
}

void KeyConfigRegisterInput() {
  Register(kTables[UIStateKeyConfig]);
  Register(T(kKeyConfigWheel));
}

// Does nothing while the automap is closed. An open chat keeps the table off even when enable is
// set. Unlike RegisterAutomap this does not look at the dialog count, so the caller has to know
// that the arrow keys are free.
void UIAutomapInputEnable(u32 enable) {
  if (!gStates[UIStateAutomap]) return;
  // Removed first, so that the table is never on the window twice.
  Remove(UIStateAutomap);
  if (enable && !gStates[UIStateChat]) Register(UIStateAutomap);
}

void UIReopenLockoutReset() { gLockout = Lockout{}; }
void UIReopenLockoutArm() { gLockout.armed = 1; }
// Called by the close hooks. After UIReopenLockoutReset it has no effect until UIReopenLockoutArm
// is called.
void UIReopenLockoutStamp() {
  if (gLockout.armed) gLockout.until = PlatGetTickCount() + kLockoutMs;
}

// Sends a mouse move at the current position, so that hover is worked out anew although the mouse
// has not moved.
void UIRefreshHover() {
  if (!Window()) return;
  // Cut to 16 bits because both coordinates share one parameter, x low and y high. A negative x
  // would otherwise spill into y: -1 becomes 0xFFFF. For 300 and 200 the value is 200 * 65536 +
  // 300 = 13107500.
  const u32 x = static_cast<u16>(GetMouseX());
  const u32 y = static_cast<u16>(GetMouseY());
  PlatSendMessage(Window(), PLAT_WM_MOUSEMOVE, 0, static_cast<PlatLParam>(x | (y << 16)));
}

// Gives the code of a row as it stands now, rebound keys included; for a mouse row that is the
// message number. States without input have count 0, so every row gives -1.
i32 UIPanelTableKey(u32 state, u32 row) {
  if (state >= UI_STATE_COUNT || row >= kTables[state].count) return -1;
  return static_cast<i32>(kTables[state].rows[row].code);
}

// Rewrites the rows without registering them, and does nothing for states that have no rebound
// rows.
void UIPanelBindKeysForState(u32 state) {
  if (const Rebind* r = RebindOf(state)) BindKeys(*r);
}

// For key config, which 1 gives the wheel table. Any other pair without a table yields null with
// count 0; count itself may be null.
const WindowMessageHandler* UIPanelInputTable(u32 state, u32 which, u32* count) {
  Table t{};
  if (state == UIStateKeyConfig && which == 1) t = T(kKeyConfigWheel);
  else if (state < UI_STATE_COUNT && which == 0) t = kTables[state];
  if (count) *count = t.count;
  return t.rows;
}

// Marks the key as handled with result 0 and breaks the chain, so that handlers further along do
// not act on the same key.
void TradeOnClearMessagesKey(void* p) {
  TextExpireMessages();
  MSGPARAMS* m = KMsgParams(p);
  m->useResult = 1;
  m->result = 0;
  KMsgBreakHandlerChain(m);
}

namespace {
// Adds to the present offset, so repeated keys accumulate: two presses of Up from 0 give -32. No
// limit is applied here.
void MoveAutomap(i32 dx, i32 dy) {
  i32 x = 0, y = 0;
  AutomapGetCentreOffset(&x, &y);
  AutomapSetCentreOffset(x + dx, y + dy);
}
}  // namespace
void AutomapOnUp(void*) { MoveAutomap(0, -16); }
void AutomapOnDown(void*) { MoveAutomap(0, 16); }
void AutomapOnLeft(void*) { MoveAutomap(-16, 0); }
void AutomapOnRight(void*) { MoveAutomap(16, 0); }
void AutomapOnEnd(void*) {}
