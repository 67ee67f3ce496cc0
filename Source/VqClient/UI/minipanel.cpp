/*
 * Draws the strip of small buttons at the bottom of the screen and turns clicks on them into panel
 * toggles. All state is in g: each draw works out which sides are covered, shifts or hides the
 * strip and stores the button positions, and the mouse handlers test against what the last draw
 * left there. A press marks one button and sets clickPending; the release runs MiniPanelAction
 * only for that same button. Loading picks the layout by game type, and a draw reloads the strip
 * when that type no longer fits. The always-run setting is also loaded and saved here.
 */
#include "VqClient/UI/minipanel.h"

#include <cstdio>
#include <string>

#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Unicode.h"
#include "Platform/PlatDebug.h"
#include "Tessel/KReg.h"
#include "VqClient/CORE/ClientArchive.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/CORE/ClientMouse.h"
#include "VqClient/Sound/SoundPlay.h"
#include "VqClient/UI/CmdTbl.h"
#include "VqClient/UI/GameMenu.h"
#include "VqClient/UI/Panel.h"
#include "VqClient/UI/UIShared.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UI/questlog.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/UNITS/Units.h"
#include "VqWin/Src/VqWinFont.h"
#include "VqWin/Src/VqWinImage.h"

namespace {

constexpr const char* kProductKey = "Vharune II";
constexpr u32 kButtonSound = 4;
constexpr u32 kDeathMode = 17;
constexpr u32 kBlend = 5;
constexpr i32 kStep = 21, kWidth = 20;
constexpr u16 kFirstLabel = 4169, kKeyPiece = 4178;
// The key command whose keys each button's hover text names (the game menu's
// button names none).
constexpr u32 kCommands[] = {CmdCharacterScreen, CmdInventoryScreen, CmdSkillTree, CmdPartyScreen,
                              CmdAutomap,         CmdMessageLog,      CmdQuestLog};

struct Strip {
  CelFile* strip = nullptr;
  CelFile* buttons = nullptr;
  u32 small = 0;
  u32 count = 0;
  MiniPanelButton button[MINI_BUTTONS_MAX] = {};
  u32 hidden = 0, left = 0, right = 0;
  u32 clickPending = 0;
} g;

bool Open(u32 s) { return GetUIStateUnchecked(s) != 0; }
bool AnyOpen(std::initializer_list<u32> states) {
  for (u32 s : states)
    if (Open(s)) return true;
  return false;
}

void FreeImage(CelFile** cel) {
  if (*cel) FreeArchiveFile(*cel);
  *cel = nullptr;
}

// The single-player strip leaves the party button out.
void LayOut(u32 small) {
  g.small = small;
  g.count = small ? 7 : 8;
  static constexpr u32 kSmallIds[] = {0, 1, 2, 4, 5, 6, 7};
  for (u32 k = 0; k < g.count; ++k) {
    const u32 id = small ? kSmallIds[k] : k;
    // The button picture holds two frames per id, up and then pressed, so a skipped id skips its
    // frames as well: position 3 of the small strip is id 4, with frames 8 and 9. Positions stay 0
    // until the first draw.
    g.button[k] = MiniPanelButton{0, 0, id, 2 * id, 0};
  }
}

void LoadStrip() {
  FreeImage(&g.strip);
  g.strip = LoadUIImage(g.small ? "Panel\\minipanel_s" : "Panel\\minipanel");
}

bool BeltUp() { return (Open(UIStateBelt) || BeltIsPopupRowsShown()) && BeltGetRowCount() > 1; }

void ComputeSides() {
  // Left and right mean that side of the screen is taken. The eight numbered states in the right
  // list are also in the left one, so a single one of them hides the strip.
  g.left = AnyOpen({23, 25, 26, 12, 28, 29, 24, 3, 16, 22, 36, 2, 15, 20, 27}) ? 1 : 0;
  g.right = AnyOpen({23, 25, 28, 26, 12, 24, 27, 3}) || BeltUp() || Open(UIStateInventory) || Open(UIStateSkillTree)
                ? 1
                : 0;
  g.hidden = g.left && g.right ? 1 : 0;
}

// The strip's hit box for a press or a release.
bool InHitBox(i32 x, i32 y) {
  i32 w = 640, h = 480;
  UIGetScreenSize(&w, &h);
  const i32 s = (BeltUp() ? -118 : 0) + (g.right ? -118 : 0) + (g.left ? 119 : 0);
  return w / 2 + s - 84 < x && x < w / 2 + s + 89 && h - 69 < y && y < h - 47;
}

// Both ends are exclusive. With buttons 21 apart, one at x = 100 takes 101 to 119 and the next, at
// 121, starts at 122; a click on 120 or 121 hits neither.
bool OverButton(const MiniPanelButton& b, i32 x) { return b.x < x && x < b.x + kWidth; }

// An item held on the cursor makes the strip ignore clicks.
bool PlayerReady() {
  Unit* p = GetPlayerUnit();
  return p && p->pInventory && !GetCursorItem();
}
bool PlayerAlive() {
  Unit* p = GetPlayerUnit();
  return p && p->eType == UNIT_PLAYER && p->dwMode != kDeathMode;
}

void Toggle(u32 state) { SetUIState(state, Open(state) ? 1 : 2, 0); }

void DrawHover(i32 w, i32 h) {
  const i32 s = g.right && !g.left ? -118 : g.left && !g.right ? 119 : 0;
  const i32 mx = GetMouseX(), my = GetMouseY();
  if (!(w / 2 + s - 84 < mx && mx < w / 2 + s + 89 && h - 69 < my && my < h - 47)) return;
  for (u32 k = 0; k < g.count; ++k) {
    const MiniPanelButton& b = g.button[k];
    if (!OverButton(b, mx)) continue;
    std::u16string text = UIString(static_cast<u16>(kFirstLabel + b.id));
    if (b.id < 7) {
      // The first slot holds the secondary binding.
      for (u32 slot : {1u, 0u}) {
        if (KeyBindingGetKey(kCommands[b.id], slot) == -1) continue;
        char16_t name[30] = {}, piece[30] = {};
        // The name is cut at 29 characters, so the zeroed buffer of 30 keeps its terminator.
        if (const char16_t* n = KeyBindingGetKeyName(kCommands[b.id], slot)) std::u16string(n).substr(0, 29).copy(name, 29);
        Unicode::sprintfChecked(30, piece, UIString(kKeyPiece), "s", name);
        text += piece;
      }
    }
    VqWinSetHoverText(text.c_str(), b.x - 3, b.y - 26, 0, 0);
    return;
  }
}

}  // namespace

void MiniPanelLoad() {
  // The layout comes first, because LoadStrip chooses its picture by g.small.
  LayOut(ClientGetGameType() == 0 ? 1 : 0);
  LoadStrip();
  if (!g.buttons) g.buttons = LoadUIImage("Panel\\minipanelbtn");
  g.clickPending = 0;
}

void MiniPanelFree() {
  FreeImage(&g.strip);
  FreeImage(&g.buttons);
  // The strip hidden behind the game menu counts as open.
  const bool open = Open(UIStateMiniPanel) || GameMenuRemembersPanel(UIStateMiniPanel);
  // The stored value is inverted: 0 stands for an open strip, 1 for a closed one.
  KRegSaveValue(kProductKey, "Mini Panel", 0, open ? 0 : 1);
}

void MiniPanelDraw() {
  // A game of another kind than the one the pictures were loaded for.
  const u32 small = ClientGetGameType() == 0 ? 1 : 0;
  if (small != g.small || g.count == 0) {
    LayOut(small);
    LoadStrip();
  }
  ComputeSides();
  // Past this point at most one side is taken. The button positions keep their old values while
  // hidden, so the mouse handlers check g.hidden themselves.
  if (g.hidden) return;
  i32 w = 640, h = 480;
  UIGetScreenSize(&w, &h);
  i32 x0 = 0, stripX = 0;
  if (g.right) {
    x0 = w / 2 - 202;
    stripX = w / 2 - 205;
  } else if (g.left) {
    x0 = w / 2 + (g.small ? 57 : 35);
    stripX = x0 - 2;
  } else {
    x0 = w / 2 - (g.small ? 74 : 84);
    stripX = x0 - 3;
  }
  for (u32 k = 0; k < g.count; ++k) {
    // On a screen 800 wide with both sides free, the full strip starts at 400 - 84 = 316 and its
    // eighth button stands at 316 + 7 * 21 = 463.
    g.button[k].x = x0 + kStep * static_cast<i32>(k);
    g.button[k].y = h - 50;
  }
  if (g.strip) VqWinDrawCelFrame(g.strip, 0, stripX, h - 47, kBlend);
  if (g.buttons)
    for (u32 k = 0; k < g.count; ++k) {
      const MiniPanelButton& b = g.button[k];
      VqWinDrawCelFrame(g.buttons, b.frame + (b.pressed ? 1 : 0), b.x, b.y, kBlend);
    }
  DrawHover(w, h);
}

void MiniPanelOnLeftButtonDown(void* message) {
  if (!PlayerReady() || g.hidden) return;
  i32 x = 0, y = 0;
  CtrlPanelMessagePoint(message, &x, &y);
  if (!InHitBox(x, y)) return;
  // The count less three: position 4 of seven or 5 of eight, which in both layouts leaves ids 5, 6
  // and 7.
  const u32 fromPosition = g.small ? 4 : 5;
  // One press at a time: a release another panel took leaves none behind.
  for (u32 k = 0; k < g.count; ++k) g.button[k].pressed = 0;
  for (u32 k = 0; k < g.count; ++k) {
    MiniPanelButton& b = g.button[k];
    if (!OverButton(b, x)) continue;
    // While the game menu is up only the last three buttons answer.
    if (b.id == MINI_GAME_MENU || (PlayerAlive() && (!Open(UIStateGameMenu) || k >= fromPosition))) b.pressed = 1;
    break;
  }
  // A refused button, or a gap between two, still makes the sound and claims the press, and
  // clickPending makes the release handler take its other half.
  SoundPlayAtUnit(kButtonSound, nullptr, 0, 0, 0);
  g.clickPending = 1;
  CtrlPanelConsume(message);
}

void MiniPanelOnLeftButtonUp(void* message) {
  if (!g.clickPending) return;
  g.clickPending = 0;
  if (!PlayerReady()) return;
  if (CursorGetState() != CURSOR_TRADE) CursorSetStates(CURSOR_NORMAL);
  if (g.hidden) return;
  i32 x = 0, y = 0;
  CtrlPanelMessagePoint(message, &x, &y);
  // The marks are copied and cleared before an action runs, so the buttons are already up whatever
  // panel it opens.
  u32 pressed[MINI_BUTTONS_MAX] = {};
  for (u32 k = 0; k < g.count; ++k) {
    pressed[k] = g.button[k].pressed;
    g.button[k].pressed = 0;
  }
  if (InHitBox(x, y)) {
    for (u32 k = 0; k < g.count; ++k) {
      const MiniPanelButton b = g.button[k];
      // Only the button the press took, so that a refused press stays refused.
      if (!pressed[k] || !OverButton(b, x)) continue;
      if (b.id != MINI_GAME_MENU && !PlayerAlive()) continue;
      MiniPanelAction(b.id);
    }
  }
  ClientResetMouseState();
  ClientClearMouseHeld();
  CtrlPanelConsume(message);
}

void MiniPanelAction(u32 id) {
  switch (id) {
    case MINI_CHARACTER: Toggle(UIStateCharacter); break;
    case MINI_INVENTORY: Toggle(UIStateInventory); break;
    case MINI_SKILL_TREE: Toggle(UIStateSkillTree); break;
    case MINI_PARTY:
      // The small strip has no such button, but the id can still be passed in, so the game type is
      // tested again.
      if (ClientGetGameType() != 0) Toggle(UIStateParty);
      break;
    case MINI_AUTOMAP: Toggle(UIStateAutomap); break;
    case MINI_MESSAGE_LOG:
      if (Open(UIStateBelt)) SetUIState(UIStateBelt, 1, 0);
      Toggle(UIStateMessageLog);
      break;
    case MINI_QUEST_LOG:
      PlatDebugOutput("Panel quest log toggle\n");
      QuestLogToggle(0);
      break;
    case MINI_GAME_MENU:
      UICloseAllPanels(0, 0);
      GameMenuOpen(1, MENU_GAME);
      break;
    default: break;
  }
}

// Tests the unshifted place only, whether or not the strip is open or moved: at 800 x 600 that is
// x 327 to 470 and y 532 to 549.
u32 MiniPanelIsOverCentre(i32 x, i32 y) {
  i32 w = 640, h = 480;
  UIGetScreenSize(&w, &h);
  return w / 2 - 74 < x && x < w / 2 + 71 && h - 69 < y && y < h - 50 ? 1 : 0;
}

u32 MiniPanelIsOverShifted() {
  if (!Open(UIStateWaypoints) || !Open(UIStateMiniPanel)) return 0;
  i32 w = 640, h = 480;
  UIGetScreenSize(&w, &h);
  const i32 x = GetMouseX(), y = GetMouseY();
  // Follows the place MiniPanelDraw uses when the left side is taken: on a screen 800 wide the
  // full strip spans 435 to 595, the small one 456 to 596.
  const i32 left = w / 2 + (g.small ? 56 : 35);
  const i32 right = left + (g.small ? 140 : 160);
  return left < x && x < right && h - 76 < y && y < h - 50 ? 1 : 0;
}

void PanelsLoadAlwaysRun() {
  u32 value = 0;
  // A value that cannot be loaded counts as off.
  if (!KRegLoadValue(kProductKey, "Always Run", 0, &value)) value = 0;
  ClientSetAlwaysRun(value ? 1 : 0);
}

void PanelsSaveAlwaysRun() { KRegSaveValue(kProductKey, "Always Run", 0, ClientGetAlwaysRun()); }

// Points into g, so the entries change with later draws and clicks. count may be null.
const MiniPanelButton* MiniPanelGetButtons(u32* count) {
  if (count) *count = g.count;
  return g.button;
}

u32 MiniPanelIsHidden() { return g.hidden; }
