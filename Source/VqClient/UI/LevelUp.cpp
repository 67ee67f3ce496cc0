/*
 * Runs two buttons that show while the controlled character has stat or skill points to spend and
 * that open the character or skill tree panel when clicked. LevelUpUpdateStates switches the
 * button states by the points, the draw functions paint the buttons, and the mouse handlers test
 * them against StatsBox and SkillsBox. The draw functions work out their positions separately from
 * those boxes, so both must be changed together. The pressed flags join a press to its release
 * across two messages. LevelUpLoad has to run before the pictures can show.
 */
#include "VqClient/UI/LevelUp.h"

#include "Corbel/Src/StringTable.h"
#include "VqClient/CORE/ClientArchive.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/ENGINE/GfxUtil.h"
#include "VqClient/Sound/ClientSound.h"
#include "VqClient/UI/Panel.h"
#include "VqClient/UI/PanelStandIns.h"
#include "VqClient/UI/npcmenu.h"
#include "VqClient/UI/UIShared.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UI/ViewOrigin.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/Stats/Stats.h"
#include "VqWin/Src/VqWinFont.h"
#include "VqWin/Src/VqWinImage.h"
#include "media/VqCMPCel.h"
#include "media/VqGfx.h"

namespace {

constexpr i32 kStatPoints = 4;
constexpr i32 kSkillPoints = 5;
constexpr u32 kBlend = 5;

CelFile* gButton = nullptr;
CelFile* gSocket = nullptr;
u32 gStatsPressed = 0, gSkillsPressed = 0;

bool Open(u32 state) { return GetUIStateUnchecked(state) != 0; }
// Resolution 2 is 800 x 600, where the buttons sit in the bottom row; otherwise each has a socket
// with a caption.
bool Wide() { return VqGfxGetResolution() == 2; }

void Screen(i32* w, i32* h) {
  *w = 640;
  *h = 480;
  ClientGetScreenSize(w, h);
}

void Free(CelFile** cel) {
  if (*cel) FreeArchiveFile(*cel);
  *cel = nullptr;
}

// Without a controlled unit the count is 0, so LevelUpUpdateStates closes both buttons.
i32 Points(i32 stat) {
  Unit* unit = GetControlUnit();
  return unit ? StatsGetUnitBaseStat(unit, stat, 0) : 0;
}

struct Box {
  i32 left, right, top, bottom;
  // The edges are exclusive: a box from 40 to 74 takes x from 41 to 73.
  bool Holds(i32 x, i32 y) const { return x > left && x < right && y > top && y < bottom; }
};

// The right edge the new-skills button keeps from at 640 x 480.
i32 SkillsRight(i32 w) { return ViewGetShiftMode() == 1 ? w - w / 2 : w; }

// At 640 wide the button starts at x 40, or at 320 + 40 = 360 in shift mode 2; at 800 wide it
// spans 206 to 240.
Box StatsBox() {
  i32 w = 0, h = 0;
  Screen(&w, &h);
  if (Wide()) return {w / 2 - 194, w / 2 - 160, h - 42, h - 8};
  const i32 x0 = ViewGetShiftMode() == 2 ? w / 2 + 40 : 40;
  return {x0, x0 + 34, h - 139, h - 102};
}

// At 640 wide the box spans x 567 to 600; in shift mode 1 the right edge drops to 320 and the box
// to 247 to 280.
Box SkillsBox() {
  i32 w = 0, h = 0;
  Screen(&w, &h);
  if (Wide()) return {w / 2 + 163, w / 2 + 197, h - 42, h - 8};
  const i32 r = SkillsRight(w);
  return {r - 73, r - 40, h - 138, h - 102};
}

// At 640 x 480 the message's point, at 800 x 600 the mouse's.
bool Over(const Box& box, void* message) {
  if (Wide()) return box.Holds(GetMouseX(), GetMouseY());
  i32 x = 0, y = 0;
  CtrlPanelMessagePoint(message, &x, &y);
  return box.Holds(x, y);
}

bool MouseOver(const Box& box) { return box.Holds(GetMouseX(), GetMouseY()); }


// The width is 0 without a socket picture or a readable size, and the caption is then centred on
// x0 + 1.
i32 SocketWidth() {
  CelContext context{};
  context.hCel = gSocket;
  i32 width = 0, height = 0;
  return gSocket && GfxGetCelSize(&context, &width, &height) ? width : 0;
}

void DrawInSocket(i32 x0, u32 caption, u32 pressed, const Box& box) {
  i32 w = 0, h = 0;
  Screen(&w, &h);
  if (const char16_t* text = StringTableGetString(caption))
    VqWinDrawText(text, x0 + 1 + SocketWidth() / 2 - VqWinGetTextWidth(text) / 2, h - 142, 0, 0);
  if (gSocket) VqWinDrawCelFrame(gSocket, 0, x0, h - 105, kBlend);
  // Drawn after the socket so that it lies on top. A held button shows as released while the mouse
  // is off it.
  if (gButton) VqWinDrawCelFrame(gButton, pressed && MouseOver(box) ? 1 : 0, x0 + 3, h - 109, kBlend);
}

void DrawInRow(i32 x, u32 frame, u32 caption, i32 captionX, const Box& box) {
  i32 w = 0, h = 0;
  Screen(&w, &h);
  if (gButton) VqWinDrawCelFrame(gButton, frame, x, h - 8, kBlend);
  if (MouseOver(box) && !Open(UIStateGameMenu))
    VqWinSetHoverText(StringTableGetString(caption), captionX, h - 50, 0, 1);
}

void Down(void* message, const Box& box, u32* pressed, u32 npcShift) {
  if (Wide() && Open(UIStateGameMenu)) return;
  if (!Over(box, message)) return;
  *pressed = 1;
  SoundPlayAtUnit(4, nullptr, 0, 0, 0);
  CursorOnButtonDown(message);
  // The press is already recorded here, so the button still works, but with an NPC menu open in
  // this shift mode the message is left unconsumed.
  if (ViewGetShiftMode() == npcShift && NpcMenuIsMenuOpen()) return;
  CtrlPanelConsume(message);
}

void Up(void* message, const Box& box, u32* pressed, u32 buttonState, u32 panel) {
  if (Wide() && Open(UIStateGameMenu)) return;
  CursorOnButtonUp(message);
  // A click needs press and release inside the box; a release elsewhere just ends the press.
  const bool clicked = *pressed && Over(box, message);
  *pressed = 0;
  if (!clicked) return;
  // SetUIState closes with 1 and opens with 0. At 800 x 600 the button state stays open until the
  // points are gone.
  if (!Wide()) SetUIState(buttonState, 1, 0);
  SetUIState(panel, 0, 0);
  CtrlPanelConsume(message);
}

}  // namespace

void LevelUpLoad() {
  gButton = LoadUIImage("Panel\\Level");
  gSocket = LoadUIImage("Panel\\Levelsocket");
  gStatsPressed = gSkillsPressed = 0;
}

void LevelUpFree() {
  Free(&gButton);
  Free(&gSocket);
}

// The cels remain owned here, so callers must not keep the pointers past LevelUpFree.
CelFile* LevelUpGetButtonCel() { return gButton; }
CelFile* LevelUpGetSocketCel() { return gSocket; }

// An open panel keeps its button from opening but doesn't close one that is already open. A
// negative skill count is treated as none.
void LevelUpUpdateStates() {
  if (Open(UIStateKeyConfig)) return;
  const i32 stats = Points(kStatPoints), skills = Points(kSkillPoints);
  if (Open(UIStateNewStats)) {
    if (stats == 0) SetUIState(UIStateNewStats, 1, 0);
  } else if (stats != 0 && !Open(UIStateCharacter)) {
    SetUIState(UIStateNewStats, 0, 0);
  }
  if (Open(UIStateNewSkills)) {
    if (skills <= 0) SetUIState(UIStateNewSkills, 1, 0);
  } else if (skills > 0 && !Open(UIStateSkillTree)) {
    SetUIState(UIStateNewSkills, 0, 0);
  }
}

void LevelUpDrawNewStats() {
  i32 w = 0, h = 0;
  Screen(&w, &h);
  if (Wide()) {
    DrawInRow(w / 2 - 194, gStatsPressed && MouseOver(StatsBox()) ? 1 : 0, 3986, w / 2 - 179, StatsBox());
    return;
  }
  const u32 s = ViewGetShiftMode();
  const bool party = Open(UIStateParty);
  if (s == 3 || Open(UIStateCharacter) || (party && Open(UIStateInventory)) || (party && Open(UIStateSkillTree)) ||
      Open(UIStateShop)) {
    // A hidden button forgets its press, or a release after it came back could count as a click.
    gStatsPressed = 0;
    return;
  }
  DrawInSocket(s == 2 ? w / 2 + 40 : 40, 3986, gStatsPressed, StatsBox());
}

void LevelUpDrawNewStatsIdle() {
  if (!Wide()) return;
  i32 w = 0, h = 0;
  Screen(&w, &h);
  DrawInRow(w / 2 - 194, 2, 3986, w / 2 - 179, StatsBox());
}

void LevelUpDrawNewSkills() {
  i32 w = 0, h = 0;
  Screen(&w, &h);
  if (Wide()) {
    DrawInRow(w / 2 + 163, gSkillsPressed && MouseOver(SkillsBox()) ? 1 : 0, 3987, w / 2 + 178, SkillsBox());
    return;
  }
  const u32 s = ViewGetShiftMode();
  if (s == 3 || Open(UIStateSkillTree) || Open(UIStateShop) || (Open(UIStateParty) && Open(UIStateInventory))) {
    gSkillsPressed = 0;
    return;
  }
  // This x is the left edge of SkillsBox at 640 x 480.
  DrawInSocket(SkillsRight(w) - 73, 3987, gSkillsPressed, SkillsBox());
}

void LevelUpDrawNewSkillsIdle() {
  if (!Wide()) return;
  i32 w = 0, h = 0;
  Screen(&w, &h);
  DrawInRow(w / 2 + 163, 2, 3987, w / 2 + 178, SkillsBox());
}

// The last argument of Down is the shift mode that moves this button: 2 for stats, 1 for skills.
void LevelUpOnNewStatsDown(void* message) { Down(message, StatsBox(), &gStatsPressed, 2); }
void LevelUpOnNewStatsUp(void* message) { Up(message, StatsBox(), &gStatsPressed, UIStateNewStats, UIStateCharacter); }
void LevelUpOnNewSkillsDown(void* message) { Down(message, SkillsBox(), &gSkillsPressed, 1); }
void LevelUpOnNewSkillsUp(void* message) {
  Up(message, SkillsBox(), &gSkillsPressed, UIStateNewSkills, UIStateSkillTree);
}
