// The key commands: what each of the 57 does, the dispatch of key messages to
// them and the three modes the panels switch.
#include "VqClient/UI/CmdTbl.h"

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/FileSystem.h"
#include "Platform/PlatInput.h"
#include "Tessel/KMsg.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/CORE/ClientMouse.h"
#include "VqClient/UI/Panel.h"
#include "VqClient/CORE/ClientPump.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/Roster.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/GAME/Select.h"
#include "VqClient/UI/GameMenu.h"
#include "VqClient/UI/UIStandIn.h"
#include "VqClient/UI/npcmenu.h"
#include "VqClient/UI/questlog.h"
#include "VqClient/UI/text.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/Player.h"
#include "VqClient/UI/spellsel.h"
#include "VqClient/UI/invclick.h"
#include "VqClient/UI/text.h"
#include "VqClient/UI/hireportraits.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"
#include "VqWin/Src/VqWinMain.h"

namespace {

// UI states the commands open and close.
enum : u32 {
  kUiInventory = 1,
  kUiCharacter = 2,
  kUiSkillSelect = 3,
  kUiSkillTree = 4,
  kUiChat = 5,
  kUiAutomap = 10,
  kUiShop = 12,
  kUiShowItems = 13,
  kUiParty = 22,
  kUiTrade = 23,
  kUiMessageLog = 24,
  kUiStash = 25,
  kUiBelt = 31,
  kUiHelp = 33,
  kUiHireling = 36,
};
enum : u32 {
  kModeWalk = 2,
  kModeRun = 3,
  kBodyBelt = 8,
  kItemTypeBelt = 19,
  kPetHireling = 7,
  kMsgPhrase = 0x3F,
  kMsgRunOn = 0x53,
  kMsgRunOff = 0x54,
  kVkF4 = 115,
};

// The command does nothing while the game ends or the player is dead or gone.
bool Guarded() { return ClientIsGameEnding() || IsPlayerDead(); }
bool Expansion() { return ClientIsExpansionGame() != 0; }
// The 2 makes SetUIState flip the state; ShowItemsDown and ShowItemsUp pass 0 and 1 instead, to
// set it outright.
void Toggle(u32 state, u32 argument) { SetUIState(state, 2, argument); }

void CharacterScreen() { Toggle(kUiCharacter, 1); }
void InventoryScreen() { Toggle(kUiInventory, 1); }
void PartyScreen() {
  if (ClientGetGameType() != 0) Toggle(kUiParty, 1);
}
void MessageLog() { Toggle(kUiMessageLog, 0); }
void QuestLog() {
  if (!Guarded()) QuestLogToggle(1);
}
void Chat() {
  if (!ClientIsGameEnding()) Toggle(kUiChat, 0);
}
// The help panel's first showing is remembered by the panels' own settings.
void HelpScreen() {
  if (!Guarded()) Toggle(kUiHelp, 0);
}
void Automap() {
  Toggle(kUiAutomap, 0);
  // Read after the toggle, so the recentring happens only on the press that turned the map off.
  if (!GetUIStateUnchecked(kUiAutomap)) AutomapRecenter(0);
}
void AutomapCenter() { AutomapRecenter(1); }
// Steps through 0, 1, 2, 3 and back: from 3, (3 + 1) % 4 gives 0.
void AutomapFade() { AutomapSetFade((AutomapGetFade() + 1) % 4); }
void AutomapParty() { AutomapSetParty(!AutomapGetParty()); }
void AutomapNames() { AutomapSetPartyNames(!AutomapGetPartyNames()); }
void SkillTree() { Toggle(kUiSkillTree, 1); }
void SkillSelect() {
  Toggle(kUiSkillSelect, 0);
  SkillSelectSetLeftSide(0);
}

// Table rows hold handlers without arguments, so each hot key gets its own instance. Hot keys
// count from 0: Skill<0> is command 14 and Skill<8> is command 46.
template <u32 HotKey>
void Skill() {
  KeyCommandSkill(HotKey);
}

void ShowBelt() {
  Unit* unit = GetControlUnit();
  if (!unit || !unit->pInventory) return;
  Unit* belt = INVENTORYGetItemFromBodyLoc(unit->pInventory, kBodyBelt);
  // The item worn in the belt place must also be of the belt type; otherwise the key does nothing.
  if (belt && ITEMSIsA(belt, kItemTypeBelt)) Toggle(kUiBelt, 0);
}

template <u32 Column>
void UseBelt() {
  BeltUseSlotKey(Column);
}

template <u16 Phrase>
void Say() {
  SendCmdW(kMsgPhrase, Phrase);
}

void RunDown() {
  // The held flag is set before the guard, so it follows the key even when the player is dead and
  // no mode change follows.
  ClientSetRunHeld(1);
  if (Guarded()) return;
  Unit* unit = GetControlUnit();
  // Only a player already walking, with stamina left, changes at once; the mode changes here and
  // the server is then told with 0x53.
  if (unit && unit->eType == UNIT_PLAYER && unit->dwMode == kModeWalk &&
      StatsGetUnitStat(unit, STATS_STAMINA, 0) != 0) {
    ClientUnitSetMode(unit, kModeRun);
    SendCmdB(kMsgRunOn);
  }
}
void RunUp() {
  ClientSetRunHeld(0);
  Unit* unit = GetControlUnit();
  // With always-run on, releasing the key clears the held flag but leaves the player running and
  // sends nothing.
  if (!ClientGetAlwaysRun() && unit && unit->eType == UNIT_PLAYER && unit->dwMode == kModeRun) {
    ClientUnitSetMode(unit, kModeWalk);
    SendCmdB(kMsgRunOff);
  }
}
void ToggleRun() { ClientSetAlwaysRun(!ClientGetAlwaysRun()); }
void StandStillDown() { ClientSetStandStill(1); }
void StandStillUp() { ClientSetStandStill(0); }
void ShowItemsDown() { SetUIState(kUiShowItems, 0, 0); }
void ShowItemsUp() {
  SetUIState(kUiShowItems, 1, 0);
  ClearHoverUnit();
}
void ClearScreen() { ClientClearScreen(); }
void PrevSkill() {
  if (!Guarded()) SkillHotkeyCycle(-1);
}
void NextSkill() {
  if (!Guarded()) SkillHotkeyCycle(+1);
}
void ClearMessages() { TextExpireMessages(); }
void ScreenShot() { VqWinTakeScreenshot(); }
void HirelingDisplay() { HireCycleDisplay(); }
void SwapWeapons() {
  if (!Expansion()) return;
  // The row for this command is allowed in restricted mode, so the panels that forbid a swap have
  // to be checked here.
  if (GetUIStateUnchecked(kUiShop) || GetUIStateUnchecked(kUiTrade) || GetUIStateUnchecked(kUiStash)) return;
  InvRequestWeaponSwap();
}
void AutomapLeft() { AutomapSetLeft(!AutomapGetLeft()); }
void HirelingScreen() {
  if (!Expansion()) return;
  // Besides an expansion game this needs a hireling in the roster and the expansion installed.
  if (RosterFindPetId(GetControlUnit(), kPetHireling, 0) != ROSTER_NO_ID && SysIsExpansionInstalled()) Toggle(kUiHireling, 1);
}
void GameMenu() {
  // One key, tried in order: nothing during NPC menus or speech, then closing an open menu, then
  // closing the panels.
  if (NpcMenuIsBusy() || TextIsNpcSpeechShown()) return;
  if (GetUIStateUnchecked(UIStateGameMenu)) {
    GameMenuClose(1);
    return;
  }
  // The menu opens only when UICloseAllPanels returns 0; on any other result the press ends there,
  // and opening the menu takes another one.
  if (!UICloseAllPanels(0, 1)) GameMenuOpen(1, 0);
}

// By command number: key-down handler, key-up handler (held commands), and
// whether it still works while the shop, stash or cube restrict the keys.
const KeyCommandRow kTable[KEY_COMMANDS] = {
    {CharacterScreen, nullptr, 0},  // 0
    {InventoryScreen, nullptr, 0},
    {PartyScreen, nullptr, 0},
    {MessageLog, nullptr, 0},
    {QuestLog, nullptr, 0},
    {Chat, nullptr, 1},  // 5
    {HelpScreen, nullptr, 0},
    {Automap, nullptr, 0},
    {AutomapCenter, nullptr, 0},
    {AutomapFade, nullptr, 0},
    {AutomapParty, nullptr, 0},  // 10
    {AutomapNames, nullptr, 0},
    {SkillTree, nullptr, 0},
    {SkillSelect, nullptr, 0},
    {Skill<0>, nullptr, 0},  // 14-21: skills 1-8
    {Skill<1>, nullptr, 0},
    {Skill<2>, nullptr, 0},
    {Skill<3>, nullptr, 0},
    {Skill<4>, nullptr, 0},
    {Skill<5>, nullptr, 0},
    {Skill<6>, nullptr, 0},
    {Skill<7>, nullptr, 0},
    {ShowBelt, nullptr, 1},  // 22
    {UseBelt<0>, nullptr, 0},  // 23-26: belt columns
    {UseBelt<1>, nullptr, 0},
    {UseBelt<2>, nullptr, 0},
    {UseBelt<3>, nullptr, 0},
    {Say<25>, nullptr, 1},  // 27-33: phrases 25-31
    {Say<26>, nullptr, 1},
    {Say<27>, nullptr, 1},
    {Say<28>, nullptr, 1},
    {Say<29>, nullptr, 1},
    {Say<30>, nullptr, 1},
    {Say<31>, nullptr, 1},
    {RunDown, RunUp, 0},  // 34
    {ToggleRun, nullptr, 0},
    {StandStillDown, StandStillUp, 0},
    {ShowItemsDown, ShowItemsUp, 0},
    {ClearScreen, nullptr, 0},
    {PrevSkill, nullptr, 0},
    {NextSkill, nullptr, 0},  // 40
    {ClearMessages, nullptr, 1},
    {nullptr, ScreenShot, 1},  // acts on release: Print Screen sends only that
    {HirelingDisplay, nullptr, 0},
    {SwapWeapons, nullptr, 1},
    {AutomapLeft, nullptr, 1},  // 45
    {Skill<8>, nullptr, 0},  // 46-53: skills 9-16
    {Skill<9>, nullptr, 0},
    {Skill<10>, nullptr, 0},
    {Skill<11>, nullptr, 0},
    {Skill<12>, nullptr, 0},
    {Skill<13>, nullptr, 0},
    {Skill<14>, nullptr, 0},
    {Skill<15>, nullptr, 0},
    {HirelingScreen, nullptr, 0},  // 54
    {Say<32>, nullptr, 1},
    {GameMenu, nullptr, 0},  // 56
};

// Both key handlers compare this with KEY_MODE_RESTRICTED only; KEY_MODE_OFF works by taking the
// down handlers off the window, not by a test in them.
u32 gMode = KEY_MODE_OFF;

void KeyDownMessage(void* m) { KeyCommandOnKeyDown(m); }
void KeyUpMessage(void* m) { KeyCommandOnKeyUp(m); }
// Windows-style key messages arrive in the SYSKEY form while Alt is held, and for F10, so both
// forms lead to the same handlers.
const WindowMessageHandler kMessageTable[4] = {
    {WINHANDLER_MESSAGE, PLAT_WM_KEYDOWN, KeyDownMessage},
    {WINHANDLER_MESSAGE, PLAT_WM_SYSKEYDOWN, KeyDownMessage},
    {WINHANDLER_MESSAGE, PLAT_WM_KEYUP, KeyUpMessage},
    {WINHANDLER_MESSAGE, PLAT_WM_SYSKEYUP, KeyUpMessage},
};
// Releases alone, for the time the commands are off: a run key held when the mode changes still
// reaches RunUp, while no new press starts a command.
const WindowMessageHandler kReleaseTable[2] = {
    {WINHANDLER_MESSAGE, PLAT_WM_KEYUP, KeyUpMessage},
    {WINHANDLER_MESSAGE, PLAT_WM_SYSKEYUP, KeyUpMessage},
};

// A registration belongs to the window it was made with; a new main window
// starts with none.
struct Registration {
  PlatHwnd window = 0;
  bool on = false;
};
Registration gTable, gRelease;

// Not a plain query: it forgets a registration made with an earlier window. Nothing is
// unregistered then, since the handlers belonged to that window.
bool IsOn(Registration& r) {
  if (r.on && r.window != ClientGetMainWindow()) r.on = false;
  return r.on;
}

void Register(const WindowMessageHandler* table, u32 count, Registration* r, bool want) {
  // Makes repeated calls harmless: the same table is never added twice to one window, nor removed
  // when it is not there.
  if (IsOn(*r) == want) return;
  const PlatHwnd window = ClientGetMainWindow();
  // Without a window no key message comes to take.
  if (!window) return;
  if (want) {
    RegisterHandlerTable(window, table, count);
  } else {
    UnregisterHandlerTable(window, table, count);
  }
  // The window is kept with the flag so that IsOn can tell when the main window has been replaced.
  r->window = window;
  r->on = want;
}

// The first binding of the key whose command has the wanted handler.
const KeyBindingRecord* FindBinding(u32 key, bool up) {
  const KeyBindingRecord* rows = KeyBindingsTable();
  for (u32 i = 0; i < KEY_BINDING_ROWS; ++i) {
    const KeyBindingRecord& r = rows[i];
    // Key files may hold command numbers past 56; they must be skipped before the number indexes
    // kTable.
    if (r.key != key || r.command >= KEY_COMMANDS) continue;
    // Presses and releases are matched separately. Screenshot has only an up handler, so a press
    // of its key passes over that row and goes on to the next binding of the key.
    if (up ? kTable[r.command].up : kTable[r.command].down) return &r;
  }
  return nullptr;
}

void Handled(MSGPARAMS* m) {
  // Gives the message the result 0 and stops the chain, so that handlers after this one do not act
  // on the same key.
  m->useResult = 1;
  m->result = 0;
  KMsgBreakHandlerChain(m);
}

}  // namespace

const KeyCommandRow& KeyCommandGet(u32 command) {
  // Static because a reference to it is returned; a caller with a number past 56 gets a row with
  // null handlers, to be tested before calling.
  static const KeyCommandRow kNone = {nullptr, nullptr, 0};
  return command < KEY_COMMANDS ? kTable[command] : kNone;
}

void KeyCommandSkill(u32 hotKey) {
  if (hotKey > 15) ERROR_HALT(__LINE__);
  if (Guarded()) return;
  if (hotKey >= 9 && !Expansion()) return;
  // The same key has two uses: with the skill selection open it assigns the hot key, otherwise it
  // uses the skill assigned to it.
  if (GetUIStateUnchecked(kUiSkillSelect)) {
    SkillHotkeyAssign(hotKey);
  } else {
    SkillHotkeyUse(hotKey);
  }
}

void KeyCommandsInit() {
  // The bindings are loaded before the handlers go in, so the first key message already finds this
  // character's keys.
  LoadCharacterKeyBindings();
  gMode = KEY_MODE_ON;
  Register(kMessageTable, 4, &gTable, true);
}

void KeyCommandsShutdown() {
  gMode = KEY_MODE_OFF;
  Register(kMessageTable, 4, &gTable, false);
}

// Switching between on and restricted changes only gMode, as the full table stays registered.
// Going to off swaps it for the release table when keepReleases is 1, and coming back must pass 1
// as well to take that table out.
void KeyCommandsSetMode(u32 mode, u32 keepReleases) {
  gMode = mode;
  if (mode == KEY_MODE_OFF) {
    Register(kMessageTable, 4, &gTable, false);
    if (keepReleases == 1) Register(kReleaseTable, 2, &gRelease, true);
    return;
  }
  if (!IsOn(gTable)) {
    // Removed before the full table goes in, because both hold the key-up handlers and a release
    // would otherwise be registered twice.
    if (keepReleases == 1) Register(kReleaseTable, 2, &gRelease, false);
    Register(kMessageTable, 4, &gTable, true);
  }
}

u32 KeyCommandsGetMode() { return gMode; }
bool KeyCommandsTableRegistered() { return IsOn(gTable); }
bool KeyCommandsReleaseTableRegistered() { return IsOn(gRelease); }

void KeyCommandOnKeyDown(void* message) {
  MSGPARAMS* m = KMsgParams(message);
  // Bit 30 is set when the key was already down. Without this test, holding a panel's key would
  // open and close it over and over.
  if (static_cast<u32>(m->lparam) & (1u << 30)) return;  // auto-repeat
  const KeyBindingRecord* r = FindBinding(static_cast<u32>(m->wparam), false);
  if (!r) return;
  // Alt+F4 goes on to the window's own handling.
  if (r->key == kVkF4 && PlatGetKeyState(PLAT_VK_MENU) < 0) return;
  // In restricted mode Chat (row 5, flag 1) still runs, while Inventory (row 1, flag 0) is left
  // unhandled and the message goes on.
  if (gMode == KEY_MODE_RESTRICTED && !kTable[r->command].restricted) return;
  // Never null here, since FindBinding returns only rows whose command has a handler for this
  // direction.
  kTable[r->command].down();
  Handled(m);
}

void KeyCommandOnKeyUp(void* message) {
  MSGPARAMS* m = KMsgParams(message);
  // Looks up the key afresh and keeps no record of the press, so an up handler can run without its
  // down handler having run and has to cope with that.
  const KeyBindingRecord* r = FindBinding(static_cast<u32>(m->wparam), true);
  if (!r) return;
  if (gMode == KEY_MODE_RESTRICTED && !kTable[r->command].restricted) return;
  kTable[r->command].up();
  Handled(m);
}
