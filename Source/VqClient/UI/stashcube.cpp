// The stash and cube panels beside the inventory: their buttons, clicks,
// drawing and the cube's animation. Items move only by the server's answers.
#include "VqClient/UI/stashcube.h"

#include <cstdio>

#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/StringTable.h"
#include "Platform/PlatTime.h"
#include "Tessel/KMsg.h"
#include "VqClient/CORE/ClientArchive.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/Sound/SoundPlay.h"
#include "VqClient/UI/Panel.h"
#include "VqClient/UI/PanelStandIns.h"
#include "VqClient/UI/UIPanels.h"
#include "VqClient/UI/UIShared.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UI/inv.h"
#include "VqClient/UI/invclick.h"
#include "VqClient/UI/npcmenu.h"
#include "VqClient/UI/trade.h"
#include "VqClient/UI/golddialog.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/Player.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/QuestRecord/QuestRecord.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqWin/Src/VqWinFont.h"
#include "VqWin/Src/VqWinImage.h"

namespace {

// Runs the stash and the cube as two users of one left-hand panel, told apart by the inventory's
// panel mode: 12 and 13 for the stash, 14 for the cube. A press on a button sets flags in gPanels,
// and the release acts only if it ends over the same button; clicks and moves over the grids pass
// on to the inventory's handlers. Opening and closing go through SetUIState, while closing and
// transmuting also send requests to the server. Images load at first use and stay until they are
// freed.
constexpr u32 kDrawMode = 5, kAnimBlend = 3;
constexpr u32 kClickSound = 0;
constexpr i32 kStashGoldStat = 15;
constexpr u16 kStashLimitText = 4051, kStashGoldHover = 4124, kTransmuteText = 3341, kCloseText = 4144;
// The animation takes at least 30 times 71 ms, 2130 ms in all, and frames 0 to 13 hide the cube's
// grid.
constexpr u32 kAnimFrames = 30, kAnimStepMs = 71, kAnimHidesGridUntil = 13;
constexpr u32 kUseCursor = CURSOR_TRADE_ITEM;
constexpr i32 kBeltLocation = 8, kBeltType = 19;

struct Images {
  CelFile* bank = nullptr;
  CelFile* tradeStash = nullptr;
  CelFile* cube = nullptr;
  CelFile* miniconvert = nullptr;
  CelFile* anim = nullptr;
  CelFile* goldButton = nullptr;
};

// The chest id, flags, animation and images share one instance, gPanels, used by drawing and input
// alike.
struct State {
  StashCubeFlags flags{};
  u32 chestId = 0;
  u32 animPlaying = 0, animFrame = 0, animTime = 0;
  Images images;
};
State gPanels;

void Screen(i32* w, i32* h) {
  *w = 640;
  *h = 480;
  ClientGetScreenSize(w, h);
}
// Vertical positions in the panels are measured up from this value.
i32 Bottom() {
  i32 w = 0, h = 0;
  Screen(&w, &h);
  return UIGetPanelOffsetY() + h;
}
i32 Width() {
  i32 w = 0, h = 0;
  Screen(&w, &h);
  return w;
}
// Chooses the larger stash image and the button positions that go with it, so drawing and hit
// tests have to ask the same question.
bool Expansion() { return SysIsExpansionInstalled() && ClientIsExpansionGame(); }
bool Open(u32 state) { return GetUIStateUnchecked(state) != 0; }
void Sound(u32 row) { SoundPlayAtUnit(static_cast<i32>(row), nullptr, 0, 0, 0); }
void Point(void* message, i32* x, i32* y) { CtrlPanelMessagePoint(message, x, y); }
void Consume(void* message) { CtrlPanelConsume(message); }
void DrawFrame(CelFile* cel, u32 frame, i32 x, i32 y, u32 mode = kDrawMode) {
  // An image that did not load is skipped, so callers need no check of their own.
  if (cel) VqWinDrawCelFrame(cel, frame, x, y, mode);
}
void Free(CelFile** cel) {
  if (*cel) FreeArchiveFile(*cel);
  *cel = nullptr;
}
// Reads the file once and keeps it in the slot. After a failed load the slot is still null, so the
// next call tries again.
CelFile* Load(CelFile** slot, const char* name) {
  if (!*slot) *slot = LoadUIImage(name);
  return *slot;
}
void Send(u16 code) { SendCmdWWW(0x4F, code, 0, 0); }

bool OverBelt(i32 x, i32 y) { return BeltIsPointOverAt(x, y) != 0; }
// The inventory's own close button while a left-hand panel is open.
bool OnInventoryClose(i32 x, i32 y) {
  const i32 w = Width(), ox = UIGetPanelOffsetX(), b = Bottom();
  // Measured from the right edge of the screen. At 640 by 480 with no panel offset this is x 338
  // to 370 and y 384 to 416.
  return x >= w - ox - 302 && x <= w - ox - 270 && y >= b - 96 && y <= b - 64;
}
// The belt is tested first, so a point over it does not count as the inventory panel.
bool InPlayerPanel(i32 x, i32 y) { return !OverBelt(x, y) && InvPointInPanel(x, y); }
bool CursorHoldsItem() { return GetCursorItem() != nullptr; }

// Ends a press in progress. goldDialogUp and cubeCloseSent outlive a click and are left alone.
void ClearStashFlags() {
  StashCubeFlags& f = gPanels.flags;
  f.stashGoldPressed = f.stashClosePressed = f.stashCloseArmed = 0;
  f.buttonHeld = 0;
}
void ClearCubeFlags() {
  StashCubeFlags& f = gPanels.flags;
  f.cubeTransmutePressed = f.cubeTransmuteArmed = f.cubeClosePressed = f.cubeCloseArmed = 0;
  f.buttonHeld = 0;
}
// The mouse state of the item panels: hover gone, the point at rest.
void ResetMouse() {
  InvResetSelection();
  InvSetMousePos(0, 0);
}

i32 ActOf(const Unit* unit) {
  const GameRoom* room = unit ? UnitGetRoom(unit) : nullptr;
  // A unit without a room gives -1, which FindChest takes as no act.
  return room ? DungeonGetActFromLevelId(DungeonGetLevelId(room)) : -1;
}

// StashOpen sets these two before the search, because the callback receives nothing but the unit.
i32 gChestAct = -1;
u32 gChestFound = 0;
void FindChest(Unit* unit) {
  // The first stash chest found in the player's act is kept; later ones are ignored.
  if (gChestFound || !unit || unit->dwClassId != STASH_CHEST_CLASS) return;
  if (gChestAct < 0 || ActOf(unit) != gChestAct) return;
  gPanels.chestId = unit->dwUnitId;
  gChestFound = 1;
}

// A hover text of a button: its string, its bottom at y.
void Hover(u16 string, i32 x, i32 y) { VqWinSetHoverText(StringTableGetString(string), x, y, 0, 1); }

void DrawNumber(i32 value, i32 x, i32 y) {
  char digits[16];
  std::snprintf(digits, sizeof(digits), "%d", value);
  char16_t text[16] = {};
  // Widens the digits and stops one short of the end, so the zeroed last element stays as the
  // terminator.
  for (u32 i = 0; digits[i] && i + 1 < 16; ++i) text[i] = static_cast<char16_t>(digits[i]);
  VqWinDrawText(text, x, y, 0, 0);
}

// String `id` with its first %d replaced by the value.
void FormatInt(u16 id, i32 value, char16_t* out, u32 size) {
  char digits[16];
  std::snprintf(digits, sizeof(digits), "%d", value);
  const char16_t* pattern = StringTableGetString(id);
  u32 n = 0;
  // Stops one character short of size to leave room for the terminator, so size must be at least
  // 1. A null pattern gives an empty text.
  for (const char16_t* p = pattern; p && *p && n + 1 < size; ++p) {
    // Each %d met is replaced by the same digits; the extra step skips its second character.
    if (p[0] == u'%' && p[1] == u'd') {
      for (const char* q = digits; *q && n + 1 < size; ++q) out[n++] = static_cast<char16_t>(*q);
      ++p;
      continue;
    }
    out[n++] = *p;
  }
  out[n] = 0;
}

void DrawBackground(CelFile* cel) {
  const i32 ox = UIGetPanelOffsetX(), b = Bottom();
  // The background is four frames in two rows of two. With the bottom at 480 the rows are drawn at
  // y 256 and 432.
  DrawFrame(cel, 0, ox, b - 224);
  DrawFrame(cel, 1, ox + 256, b - 224);
  DrawFrame(cel, 2, ox, b - 48);
  DrawFrame(cel, 3, ox + 256, b - 48);
}

void DrawPage(Unit* player, u8 page) {
  // The grid page is shared with the inventory, so it is switched for this one draw and then put
  // back.
  const u8 before = InvGetGridPage();
  InvSetGridPage(page);
  InvDrawGridItems(player);
  InvSetGridPage(before);
}

void DrawStash(Unit* player) {
  Images& im = gPanels.images;
  const bool expansion = Expansion();
  DrawBackground(expansion ? Load(&im.tradeStash, "Panel\\TradeStash") : Load(&im.bank, "Panel\\bank"));
  const i32 ox = UIGetPanelOffsetX(), b = Bottom();
  const FontId before = VqWinSetFont(1);
  char16_t limit[128] = {};
  FormatInt(kStashLimitText, UnitGetStashGoldLimit(player), limit, 128);
  VqWinDrawText(limit, ox + 78, expansion ? b - 415 : b - 219, 0, 0);
  DrawPage(player, INV_PAGE_STASH);
  // Frame 10 is the button at rest and 11 the pressed one, picked by adding the flag.
  DrawFrame(UIGetBuySellButtonCel(), 10 + gPanels.flags.stashClosePressed, ox + (expansion ? 272 : 275),
            InvGetGoldButtonY());
  // The gold line and its button hang on this value: with the bottom at 480 it is 40 for the
  // expansion and 236 otherwise.
  const i32 goldY = expansion ? b - 440 : b - 244;
  DrawNumber(StatsGetUnitStat(player, kStashGoldStat, 0), ox + 165, goldY);
  // The pressed coin button keeps its frame and is drawn one pixel lower.
  DrawFrame(Load(&im.goldButton, "Panel\\goldcoinbtn"), 0, ox + 75, goldY + 2 + (gPanels.flags.stashGoldPressed ? 1 : 0));
  VqWinSetFont(before);
  const InvHoverState& hv = InvGetHoverState();
  if (StashPointInGoldButton(hv.mouseX, hv.mouseY)) Hover(kStashGoldHover, ox + 53, expansion ? b - 458 : b - 262);
}

void AnimStep() {
  if (!gPanels.animPlaying) return;
  const u32 now = PlatGetTickCount();
  // At most one frame advances per draw, however much time has passed, so slow drawing lengthens
  // the animation and skips no frame. The unsigned difference stays right when the tick count
  // wraps.
  if (now - gPanels.animTime >= kAnimStepMs) {
    ++gPanels.animFrame;
    gPanels.animTime = now;
  }
  if (gPanels.animFrame >= kAnimFrames) {
    gPanels.animPlaying = 0;
    // The image is released as soon as the last frame is over; the next CubePlayAnimation loads it
    // again.
    CubeFreeAnimation();
    return;
  }
  i32 w = 0, h = 0;
  Screen(&w, &h);
  DrawFrame(gPanels.images.anim, gPanels.animFrame, w / 2, h / 2 - 1, kAnimBlend);
}

void DrawCube(Unit* player) {
  Images& im = gPanels.images;
  DrawBackground(Load(&im.cube, "Panel\\supertransmogrifier"));
  const i32 ox = UIGetPanelOffsetX(), b = Bottom();
  // The grid stays hidden through frame 13, so the contents show again from frame 14 while the
  // animation is still running.
  if (!(gPanels.animPlaying && gPanels.animFrame <= kAnimHidesGridUntil)) DrawPage(player, INV_PAGE_CUBE);
  DrawFrame(UIGetBuySellButtonCel(), 10 + gPanels.flags.cubeClosePressed, ox + 275, b - 65);
  DrawFrame(Load(&im.miniconvert, "Panel\\miniconvert"), gPanels.flags.cubeTransmutePressed, ox + 144, b - 188);
  // Runs after the panel is drawn, so the animation lies over it.
  AnimStep();
  const InvHoverState& hv = InvGetHoverState();
  if (CubePointInClose(hv.mouseX, hv.mouseY))
    Hover(kCloseText, ox + 295, b - 100);
  else if (CubePointInTransmute(hv.mouseX, hv.mouseY))
    Hover(kTransmuteText, ox + 164, b - 223);
}

}  // namespace

const StashCubeFlags& StashCubeGetFlags() { return gPanels.flags; }
u32 StashGetChestId() { return gPanels.chestId; }
u32 CubeAnimIsPlaying() { return gPanels.animPlaying; }
u32 CubeAnimGetFrame() { return gPanels.animFrame; }

// The second argument of SetUIState is 0 to open and 1 to close. The state is checked first, so a
// repeated server message does nothing.
void StashOpenFromServer() {
  if (!Open(UIStateStash)) SetUIState(UIStateStash, 0, 0);
}
void StashCloseFromServer() {
  if (Open(UIStateStash)) SetUIState(UIStateStash, 1, 0);
}
void CubeOpenFromServer() {
  if (!Open(UIStateCube)) SetUIState(UIStateCube, 0, 0);
}

void StashOpen() {
  InvSetCubeFromStash(0);
  // The last chest is forgotten before the search, so a failed search leaves the id at 0 and
  // CubeClose does not go back to an old chest.
  gPanels.chestId = 0;
  gChestFound = 0;
  if (Unit* player = GetPlayerUnit()) {
    gChestAct = ActOf(player);
    ClientForEachObjectUnit(FindChest);
  }
  InvSetPanelMode(12);
  ResetMouse();
  ClearStashFlags();
}

void StashClose() {
  ClearStashFlags();
  Send(STASH_REQ_CLOSE);
}

void CubeOpen() {
  // Allows one close request for this opening.
  gPanels.flags.cubeCloseSent = 0;
  InvSetPanelMode(14);
  ResetMouse();
  ClearCubeFlags();
}

void CubeClose() {
  // Stops the animation but keeps its image, which is freed elsewhere.
  gPanels.animPlaying = 0;
  ClearCubeFlags();
  // The flag keeps a second call from sending the close request again before the cube is reopened.
  if (!gPanels.flags.cubeCloseSent) {
    Send(CUBE_REQ_CLOSE);
    gPanels.flags.cubeCloseSent = 1;
  }
  if (InvGetCubeFromStash()) {
    // Cleared before the chest is used, so a further close does not return to the chest again.
    InvSetCubeFromStash(0);
    // The cube was taken out of the stash: back to the chest, when it is there.
    if (gPanels.chestId && FindClientUnit(gPanels.chestId, UNIT_OBJECT))
      ClientUnitInteract(UNIT_OBJECT, gPanels.chestId);
  }
}

// Sends the request and nothing more; the animation is started separately by CubePlayAnimation.
void CubeTransmute() { Send(CUBE_REQ_TRANSMUTE); }

bool StashPointInGoldButton(i32 x, i32 y) {
  const i32 ox = UIGetPanelOffsetX(), b = Bottom();
  // With the bottom at 480 the button spans y 25 to 42 in the expansion and 221 to 238 otherwise,
  // ends included.
  const i32 top = Expansion() ? b - 455 : b - 259;
  return x >= ox + 73 && x <= ox + 150 && y >= top && y <= top + 17;
}
bool StashPointInCloseButton(i32 x, i32 y) {
  // The position comes from the inventory's layout, which also gives DrawStash the button's y.
  const i32 bx = InvGetGoldButtonX(), by = InvGetGoldButtonY();
  return x > bx && x < bx + 40 && y > by - 35 && y < by + 5;
}
bool CubePointInClose(i32 x, i32 y) {
  const i32 ox = UIGetPanelOffsetX(), b = Bottom();
  // The edges are excluded: with no offset and the bottom at 480, x 276 to 314 and y 381 to 419
  // count.
  return x > ox + 275 && x < ox + 315 && y > b - 100 && y < b - 60;
}
bool CubePointInTransmute(i32 x, i32 y) {
  const i32 ox = UIGetPanelOffsetX(), b = Bottom();
  return x > ox + 144 && x < ox + 184 && y > b - 223 && y < b - 183;
}

void StashGoldDialogClosed() {
  // While this flag is set, releasing a gold button opens no further dialog.
  gPanels.flags.goldDialogUp = 0;
  if (InvGetPanelMode() == 13) InvSetPanelMode(12);
}
void StashGoldDialogOpened() {
  gPanels.flags.goldDialogUp = 1;
  if (InvGetPanelMode() == 13) InvSetPanelMode(12);
  // Closes the chat as the gold dialog comes up.
  SetUIState(UIStateChat, 1, 0);
}

// ---- the stash's input ----

namespace {

// A press on neither panel's buttons: the grids take it, then the
// inventory's gold button; the rest of the left panel keeps it from the world.
void PressElsewhere(void* message, i32 x, i32 y, bool (*inGrid)(i32, i32), bool (*inPanel)(i32, i32)) {
  // The two function pointers are what differs between the stash and the cube. The grid is asked
  // before the whole panel, because a press inside the panel but off the grid is merely consumed.
  if (InvPointInPanel(x, y) || inGrid(x, y)) {
    InvOnLeftButtonDown(message);
    return;
  }
  if (InvPointInGoldButton(x, y)) {
    InvSetGoldButtonPressed(1);
    Sound(kClickSound);
    Consume(message);
    return;
  }
  if (inPanel(x, y)) {
    Consume(message);
    return;
  }
  // What is left lies outside the panels and their buttons.
  InvSwallowViewClick(message, x, y);
}

}  // namespace

void StashOnMouseMove(void* message) {
  const i32 mode = InvGetPanelMode();
  if (mode != 12 && mode != 13) return;
  i32 x = 0, y = 0;
  Point(message, &x, &y);
  InvSetMousePos(x, y);
  // Over either grid the inventory tracks the item under the mouse; elsewhere the selection is
  // dropped, so no item stays selected after the mouse leaves.
  if (InPlayerPanel(x, y) || InvPointInStashGrid(x, y)) {
    InvOnMouseMove(message);
    return;
  }
  InvResetSelection();
}

void StashOnLeftButtonDown(void* message) {
  const i32 mode = InvGetPanelMode();
  if (mode != 12 && mode != 13) return;
  i32 x = 0, y = 0;
  Point(message, &x, &y);
  InvSetMousePos(x, y);
  // Comes before the hit tests, since the close button's place is read from the inventory's
  // layout.
  InvLayoutRefresh();
  StashCubeFlags& f = gPanels.flags;
  const bool belt = OverBelt(x, y);
  auto press = [&] {
    Sound(kClickSound);
    Consume(message);
  };
  // The belt wins where it covers the inventory's close button.
  if (!belt && OnInventoryClose(x, y)) {
    InvSetCloseButtonPressed(1);
    return press();
  }
  if (StashPointInGoldButton(x, y)) {
    f.stashGoldPressed = 1;
    return press();
  }
  if (StashPointInCloseButton(x, y)) {
    // The press only arms the button; the state closes on release, so moving away before letting
    // go cancels it.
    f.stashCloseArmed = f.stashClosePressed = f.buttonHeld = 1;
    return press();
  }
  // A press on the belt drops the stash's own button flags and is not consumed here.
  if (belt) {
    ClearStashFlags();
    return;
  }
  PressElsewhere(message, x, y, InvPointInStashGrid, InvPointInStashPanel);
}

void StashOnLeftButtonUp(void* message) {
  const i32 mode = InvGetPanelMode();
  if (mode != 12 && mode != 13) return;
  i32 x = 0, y = 0;
  Point(message, &x, &y);
  StashCubeFlags& f = gPanels.flags;
  // The flags are copied before the clearing below, because f refers to the live state and would
  // read as zeros afterwards.
  const bool closePressed = InvCloseButtonIsPressed() != 0;
  const bool goldPressed = InvGoldButtonIsPressed() != 0;
  const bool armed = f.stashCloseArmed && f.stashClosePressed;
  const bool stashGold = f.stashGoldPressed != 0;
  InvSetCloseButtonPressed(0);
  InvSetGoldButtonPressed(0);
  ClearStashFlags();
  // With an item on the cursor the inventory's close button does nothing; the stash's own close
  // button has no such condition.
  if (closePressed && !CursorHoldsItem() && !OverBelt(x, y) && OnInventoryClose(x, y)) {
    Consume(message);
    SetUIState(UIStateStash, 1, 0);
    return;
  }
  if (armed && StashPointInCloseButton(x, y)) {
    Consume(message);
    SetUIState(UIStateStash, 1, 0);
    return;
  }
  // The inventory's gold button deposits and the stash's withdraws. Both wait until no gold dialog
  // is up.
  if (goldPressed && !f.goldDialogUp && InvPointInGoldButton(x, y)) {
    Consume(message);
    GoldDialogOpen(GOLD_DIALOG_DEPOSIT);
    return;
  }
  if (stashGold && !f.goldDialogUp && StashPointInGoldButton(x, y)) {
    Consume(message);
    GoldDialogOpen(GOLD_DIALOG_WITHDRAW);
    return;
  }
  // Reached when no button acted, so a release over a grid can pick up or put down an item.
  if (InPlayerPanel(x, y) || InvPointInStashGrid(x, y)) InvOnLeftButtonUp(message);
}

void StashOnCancelKey(void* message) {
  // In mode 13 the key is left unconsumed.
  if (InvGetPanelMode() != 12) return;
  Consume(message);
  // With the chat open the key is swallowed but the stash stays open.
  if (Open(UIStateChat)) return;
  SetUIState(UIStateStash, 1, 0);
  InvResetSelection();
}

// ---- the cube's input ----

void CubeOnMouseMove(void* message) {
  if (InvGetPanelMode() != 14) return;
  i32 x = 0, y = 0;
  Point(message, &x, &y);
  InvSetMousePos(x, y);
  if (InPlayerPanel(x, y) || InvPointInCubeGrid(x, y)) {
    InvOnMouseMove(message);
    return;
  }
  InvResetSelection();
}

void CubeOnLeftButtonDown(void* message) {
  if (InvGetPanelMode() != 14) return;
  i32 x = 0, y = 0;
  Point(message, &x, &y);
  InvSetMousePos(x, y);
  InvLayoutRefresh();
  StashCubeFlags& f = gPanels.flags;
  const bool belt = OverBelt(x, y);
  auto press = [&] {
    Sound(kClickSound);
    Consume(message);
  };
  if (!belt && OnInventoryClose(x, y)) {
    InvSetCloseButtonPressed(1);
    return press();
  }
  if (CubePointInClose(x, y)) {
    f.cubeCloseArmed = f.cubeClosePressed = f.buttonHeld = 1;
    return press();
  }
  if (CubePointInTransmute(x, y)) {
    // Pressing transmute cancels a close that was still armed.
    f.cubeCloseArmed = f.cubeClosePressed = 0;
    // With this cursor the button clicks and the message is consumed, but nothing is armed, so the
    // release sends no request.
    if (CursorGetState() != kUseCursor) f.cubeTransmuteArmed = f.cubeTransmutePressed = f.buttonHeld = 1;
    return press();
  }
  if (belt) {
    ClearCubeFlags();
    return;
  }
  PressElsewhere(message, x, y, InvPointInCubeGrid, InvPointInCubePanel);
}

void CubeOnLeftButtonUp(void* message) {
  if (InvGetPanelMode() != 14) return;
  i32 x = 0, y = 0;
  Point(message, &x, &y);
  StashCubeFlags& f = gPanels.flags;
  const bool closePressed = InvCloseButtonIsPressed() != 0;
  const bool goldPressed = InvGoldButtonIsPressed() != 0;
  // Copied before ClearCubeFlags resets them, as in the stash's release.
  const bool cubeClose = f.cubeClosePressed != 0, transmute = f.cubeTransmutePressed != 0;
  InvSetCloseButtonPressed(0);
  InvSetGoldButtonPressed(0);
  ClearCubeFlags();
  // Unlike the stash, the cube refuses this close whenever the belt's popup rows are shown,
  // wherever the mouse is.
  if (closePressed && !BeltIsPopupRowsShown() && !CursorHoldsItem() && OnInventoryClose(x, y)) {
    Consume(message);
    SetUIState(UIStateCube, 1, 0);
    return;
  }
  if (cubeClose && CubePointInClose(x, y)) {
    Consume(message);
    SetUIState(UIStateCube, 1, 0);
    return;
  }
  if (transmute && CubePointInTransmute(x, y)) {
    Consume(message);
    CubeTransmute();
    return;
  }
  if (goldPressed && !f.goldDialogUp && InvPointInGoldButton(x, y)) {
    Consume(message);
    // Beside the cube the inventory's gold button drops gold, where beside the stash it deposits.
    GoldDialogOpen(GOLD_DIALOG_DROP);
    return;
  }
  if (InPlayerPanel(x, y) || InvPointInCubeGrid(x, y)) InvOnLeftButtonUp(message);
}

void CubeOnCancelKey(void* message) {
  // Consumed whatever the panel mode, and also when the open chat keeps the cube from closing.
  Consume(message);
  if (!Open(UIStateInventory)) InvResetSelection();
  if (!Open(UIStateChat)) SetUIState(UIStateCube, 1, 0);
}

void PanelOnEnterKey(void* message) {
  Consume(message);
  // Bit 30 of the key message: the key was already down (auto-repeat).
  if (KMsgParams(message)->lparam & (1u << 30)) return;
  // An open chat or a busy NPC menu keeps the key from opening the chat.
  if (Open(UIStateChat) || NpcMenuIsBusy()) return;
  SetUIState(UIStateChat, 0, 0);
}

void PanelOnBeltKey(void* message) {
  Consume(message);
  // Auto-repeat is ignored, since holding the key would otherwise flip the popup back and forth.
  if (KMsgParams(message)->lparam & (1u << 30)) return;
  Unit* player = GetPlayerUnit();
  Inventory* inventory = player ? player->pInventory : nullptr;
  Unit* belt = inventory ? INVENTORYGetItemFromBodyLoc(inventory, kBeltLocation) : nullptr;
  // The popup needs an item of the belt type in the belt location; otherwise the key is consumed
  // without effect.
  if (!belt || !ITEMSIsA(belt, kBeltType)) return;
  if (BeltIsPopupShown())
    BeltHidePopup();
  else
    BeltPinPopup();
}

// ---- the cube's animation ----

void CubePlayAnimation(u32 itemCode) {
  struct QuestItem {
    u32 code;
    i32 quest;
  };
  static constexpr QuestItem kOnce[] = {{0x20747368u, 10}, {0x20326671u, 18}};  // "hst ", "qf2 "
  constexpr i32 kSeenBit = 11;
  for (const QuestItem& q : kOnce) {
    if (q.code != itemCode) continue;
    QuestRecord* record = ClientGetQuestRecord();
    // For the two listed items the animation plays once per quest record: the bit is tested, then
    // set. Without a record it does not play. Other item codes skip this and play each time.
    if (!record || QUESTRECORDGetQuestState(record, q.quest, kSeenBit)) return;
    QUESTRECORDSetQuestState(record, q.quest, kSeenBit);
  }
  gPanels.animPlaying = 1;
  // A call during a running animation starts it over from frame 0.
  gPanels.animFrame = 0;
  gPanels.animTime = PlatGetTickCount();
  Load(&gPanels.images.anim, "menu\\cube");
}

// Leaves animPlaying as it is; DrawFrame skips the null image if a step still follows.
void CubeFreeAnimation() { Free(&gPanels.images.anim); }

void InvOnQuestItemStored(Unit* item) {
  if (item) CubePlayAnimation(ITEMSGetCode(item));
}

// ---- drawing and images ----

void StashCubeDrawFrame() {
  Unit* player = GetPlayerUnit();
  if (!player) return;
  const i32 mode = InvGetPanelMode();
  // Modes other than 12, 13 and 14 draw nothing here.
  if (mode == 12 || mode == 13) DrawStash(player);
  if (mode == 14) DrawCube(player);
}

void InvLoadPanelImages() {
  Images& im = gPanels.images;
  // Loads the transmute button ahead of time; the other images wait for their first draw.
  Load(&im.miniconvert, "Panel\\miniconvert");
}

void InvFreePanelImages() {
  TradeFreeBackground();
  Images& im = gPanels.images;
  // The slots become null again, so a later draw simply reloads what it needs.
  for (CelFile** cel : {&im.bank, &im.tradeStash, &im.cube, &im.miniconvert, &im.anim, &im.goldButton}) Free(cel);
}

void StashCubeReset() {
  gPanels.flags = StashCubeFlags{};
  gPanels.chestId = 0;
  gPanels.animPlaying = gPanels.animFrame = gPanels.animTime = 0;
  // Of the images only the animation is dropped; the panel backgrounds and buttons stay loaded.
  CubeFreeAnimation();
}
