// The party panel (UI state 22): a row for each other player of the roster
// with its party button and four relation buttons, the own party's leave
// button and the separators between parties.
#include "VqClient/UI/party.h"

#include <cstring>
#include <string>
#include <vector>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/StringTable.h"
#include "VqClient/CORE/ClientArchive.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/CORE/ClientMouse.h"
#include "VqClient/ENGINE/GfxUnit.h"
#include "VqClient/GAME/Roster.h"
#include "VqClient/UI/Panel.h"
#include "VqClient/UI/UIOverlays.h"
#include "VqClient/UI/UIPanels.h"
#include "VqClient/UI/UIShared.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqWin/Src/VqWinFont.h"
#include "VqWin/Src/VqWinImage.h"
#include "VqWin/Src/VqWinPalette.h"

namespace {

// Draws the party panel from a list of rows built out of the roster, and turns a press and release
// on the same button into a roster action. PartyPanelRebuild makes the rows, drawing refreshes
// their positions and frames, and the mouse handlers share the same hit tests as the help lines. A
// row keeps only the player's id as its link to the roster, so the rows must be rebuilt when a
// player leaves. The pictures are loaded apart from the rows and outlive the closing of the panel.
constexpr u32 kBlend = 5;
// A row's y is the bottom edge of its buttons, and hit areas reach upwards from it. Row 1 lies at
// 90 + 38 = 128 and takes clicks from 109 to 128.
constexpr i32 kFirstRowY = 90, kRowStep = 38;
constexpr i32 kPartyButtonWidth = 53, kBoxSize = 20;
constexpr i32 kLeaveX = 227, kLeaveY = 35, kLeaveHeight = 11;
constexpr i32 kCloseX = 278, kCloseY = 421;
constexpr i32 kHostileLevel = 9;
constexpr u32 kGameFlagRelation1 = 4;
constexpr u16 kClassNames[] = {4154, 4155, 4157, 4158, 4156, 10097, 10098};
constexpr u16 kLevel = 3368, kGap = 3995, kColon = 3997, kCloseHover = 4143, kHostile = 4148, kNotHostile = 4149,
              kLeave = 4152, kHeaderHelp = 4100, kRowHelp = 4110;
// The party button's label by the party state toward the player.
constexpr u16 kPartyLabels[] = {4150, 0, 4151, 4152, 5103};

std::vector<PartyRow> gRows;
CelFile* gBackground = nullptr;
CelFile* gButtons = nullptr;
CelFile* gBoxes = nullptr;
CelFile* gGoldButton = nullptr;
CelFile* gBar = nullptr;
bool gClosePressed = false, gLeavePressed = false;
u32 gTextColour = 0;

i32 Px() { return UIGetPanelOffsetX(); }
i32 Py() { return UIPanelTop(); }
const char16_t* T(u16 id) { return UIString(id); }

// Goes through u8 so that bytes from 0x80 up are not sign-extended: 0xE9 becomes 0x00E9 and not
// 0xFFE9.
std::u16string Wide(const char* text) {
  std::u16string out;
  for (const char* c = text; c && *c; ++c) out += static_cast<char16_t>(static_cast<u8>(*c));
  return out;
}

void FreeImage(CelFile** cel) {
  if (*cel) FreeArchiveFile(*cel);
  *cel = nullptr;
}

Unit* Control() { return GetControlUnit(); }
// Without a controlled unit the level is 0, which keeps the hostility button shut.
i32 OwnLevel() {
  Unit* u = Control();
  return u ? StatsGetUnitStat(u, STATS_LEVEL, 0) : 0;
}
bool OwnInTown() {
  Unit* u = Control();
  GameRoom* room = u ? UnitGetRoom(u) : nullptr;
  return room && DungeonIsTownRoom(room);
}
bool Relation1Allowed() { return (GameFlagsGet() & kGameFlagRelation1) != 0; }
// Two players who are both without a party share ROSTER_NO_PARTY, so that value is ruled out
// before the ids are compared.
bool InOwnParty(const RosterEntry* e) {
  const RosterEntry* own = RosterGetOwnEntry();
  return own && e->partyId != ROSTER_NO_PARTY && e->partyId == own->partyId;
}
bool HostilePressable() { return OwnLevel() >= kHostileLevel && OwnInTown(); }

// A row whose player has left the roster halts the program, so stale rows must not reach drawing
// or an action.
RosterEntry* EntryOf(const PartyRow& row) {
  RosterEntry* e = RosterFind(row.playerId);
  if (!e) ERROR_HALT(__LINE__);
  return e;
}

void SetButton(PartyButton* b, u32 kind, i32 x, CelFile* image, u32 frame) {
  *b = PartyButton{0, x, 0, image, frame, kind, 0, kind};
}

// The order is relied on elsewhere: DrawRow takes buttons[1] as the hostility box. In the boxes
// picture a relation that is on lies two frames after the same one off, such as 4 and 6 for
// hostility. The party button uses the party state itself as its frame.
void FillButtons(PartyRow* row, const RosterEntry* e) {
  SetButton(&row->buttons[0], PARTY_BUTTON_PARTY, 190, gButtons, RosterGetPartyState(e));
  SetButton(&row->buttons[1], PARTY_BUTTON_HOSTILE, 14, gBoxes, RosterOwnIsHostileTo(e) ? 6 : 4);
  SetButton(&row->buttons[2], PARTY_BUTTON_FLAG1, 245, gBoxes, RosterOwnRelation1(e) ? 14 : 12);
  SetButton(&row->buttons[3], PARTY_BUTTON_FLAG2, 266, gBoxes, RosterOwnRelation2(e) ? 2 : 0);
  SetButton(&row->buttons[4], PARTY_BUTTON_SQUELCH, 287, gBoxes, RosterOwnRelation4(e) ? 10 : 8);
}

i32 RowY(u32 index) { return kFirstRowY + kRowStep * static_cast<i32>(index); }

i32 ButtonWidth(const PartyButton& b) { return b.kind == PARTY_BUTTON_PARTY ? kPartyButtonWidth : kBoxSize; }
bool OnButton(const PartyButton& b, i32 rowY, i32 x, i32 y) {
  return x >= b.x && x < b.x + ButtonWidth(b) && y > rowY - kBoxSize && y <= rowY;
}
// Both ends count, which makes a square of 33 pixels whose lower left corner is where the button
// is drawn.
bool InClose(i32 x, i32 y) { return x >= 278 && x <= 310 && y >= 389 && y <= 421; }
bool InLeave(i32 x, i32 y) {
  return x >= kLeaveX && x < kLeaveX + kPartyButtonWidth && y > kLeaveY - kLeaveHeight && y <= kLeaveY;
}

void ClearPressed() {
  gClosePressed = gLeavePressed = false;
  for (PartyRow& row : gRows)
    for (PartyButton& b : row.buttons) b.pressed = 0;
}

// Gives the point relative to the panel in x and y, and the plain screen x in sx, which RightHalf
// needs.
void Layout(void* message, i32* x, i32* y, i32* sx) {
  i32 sy = 0;
  CtrlPanelMessagePoint(message, sx, &sy);
  *x = *sx - Px();
  *y = sy - Py();
}

// The panel covers the left half of the screen; clicks beyond it are left unconsumed. On a width
// of 800, x 400 still belongs to the panel and 401 does not.
bool RightHalf(i32 sx) {
  i32 w = 0, h = 0;
  UIGetScreenSize(&w, &h);
  return sx > w / 2;
}

// The name cut from its end to the width, then "..." after it.
std::u16string CutName(const std::u16string& name, i32 width) {
  // Measures in the font set last, so the caller chooses the font first. The dots are not counted,
  // and a cut name may run past the width by their length.
  if (VqWinGetTextWidth(name.c_str()) <= width) return name;
  std::u16string cut = name;
  while (!cut.empty() && VqWinGetTextWidth(cut.c_str()) > width) cut.pop_back();
  return cut + u"...";
}

void DrawCentred(const char16_t* text, i32 left, i32 width, i32 y, u32 colour) {
  VqWinDrawText(text, left + (width - VqWinGetTextWidth(text)) / 2, y, colour, 0);
}

// Each box kind owns four frames; a frame outside its kind's range falls back to that kind's off
// picture. The party button's frame passes through unchanged.
u32 NormalFrame(const PartyButton& b) {
  switch (b.kind) {
    case PARTY_BUTTON_HOSTILE: return b.frame >= 4 && b.frame <= 7 ? b.frame : 4;
    case PARTY_BUTTON_FLAG1: return b.frame >= 12 && b.frame <= 15 ? b.frame : 12;
    case PARTY_BUTTON_FLAG2: return b.frame <= 3 ? b.frame : 0;
    case PARTY_BUTTON_SQUELCH: return b.frame >= 8 && b.frame <= 11 ? b.frame : 8;
    default: return b.frame;
  }
}

void DrawRow(PartyRow& row, u32 index, i32 px, i32 py) {
  const RosterEntry* e = EntryOf(row);
  const i32 y = RowY(index);
  const bool inParty = e->partyId != ROSTER_NO_PARTY;
  // The colour shows membership: 2 for the player's own party, 8 for another one, 0 for none. A
  // party member's name also gets less room, 95 instead of 135.
  const u32 colour = InOwnParty(e) ? 2 : inParty ? 8 : 0;
  VqWinSetFont(1);
  const std::u16string name = CutName(Wide(RosterGetDisplayName(e)), inParty ? 95 : 135);
  VqWinDrawText(name.c_str(), px + 36, py + y - 2, colour, 0);
  const u32 cls = RosterGetClass(e);
  if (cls < std::size(kClassNames)) VqWinDrawText(T(kClassNames[cls]), px + 36, py + y + 12, colour, 0);
  const std::u16string level = std::u16string(T(kLevel)) + T(kColon) + T(kGap) + Wide(std::to_string(e->level).c_str());
  VqWinDrawText(level.c_str(), px + 266, py + y, colour, 0);
  const char16_t* area = RosterGetArea(e) ? UIGetLevelName(RosterGetArea(e)) : nullptr;
  VqWinDrawText(area && area[0] ? area : u"....", px + 126, py + y + 12, colour, 0);
  for (PartyButton& b : row.buttons) {
    // Buttons are built with y 0; the row's place is filled in on each draw.
    b.y = y;
    b.frame = NormalFrame(b);
    if (b.kind == PARTY_BUTTON_FLAG1 && !Relation1Allowed()) continue;
    // The party button of state 1 is a text: there is nothing to press.
    if (b.kind == PARTY_BUTTON_PARTY && b.frame == 1) continue;
    if (b.image) VqWinDrawCelFrame(b.image, b.frame, px + b.x, py + y, kBlend);
  }
  const PartyButton& hostile = row.buttons[1];
  // Covers the hostility box when it cannot be used: the player is below level 9 or out of town,
  // or the other is below 9 and not already marked hostile. The top edge is y less the box size,
  // because y is the bottom.
  if (OwnLevel() < kHostileLevel || !OwnInTown() || (e->level < kHostileLevel && !RosterOwnIsHostileTo(e)))
    GfxDrawRectangle(px + hostile.x, py + y - kBoxSize, kBoxSize, kBoxSize, 0, 2);
  const u32 state = RosterGetPartyState(e);
  // State 1 shows the hostility text where a button would be, so the empty second entry of
  // kPartyLabels is not reached below.
  if (state == 1) {
    if (RosterOwnIsHostileTo(e))
      VqWinDrawText(T(kHostile), px + 155, py + y, 2, 0);
    else
      VqWinDrawText(T(kNotHostile), px + 175, py + y, 8, 0);
  } else if (state < std::size(kPartyLabels)) {
    DrawCentred(T(kPartyLabels[state]), px + 190, kPartyButtonWidth, py + y - 4, 0);
  }
}

// Each row button's pair of help lines: one pair a kind, hostility and
// squelch a pair for each of their two states.
u32 HelpPair(const PartyButton& b) {
  const u32 frame = NormalFrame(b);
  switch (b.kind) {
    case PARTY_BUTTON_PARTY: return 0;
    case PARTY_BUTTON_HOSTILE: return frame >= 6 ? 2 : 1;
    case PARTY_BUTTON_FLAG1: return 3;
    case PARTY_BUTTON_FLAG2: return 4;
    default: return frame >= 10 ? 6 : 5;
  }
}

// Two lines of help for the button under the mouse.
void DrawHelp(i32 px, i32 py) {
  const i32 mx = GetMouseX() - px, my = GetMouseY() - py;
  u16 first = 0;
  const RosterEntry* own = RosterGetOwnEntry();
  if (own && own->partyId != ROSTER_NO_PARTY && InLeave(mx, my)) first = kHeaderHelp;
  for (u32 i = 0; i < gRows.size() && i < PARTY_ROWS_SHOWN && !first; ++i)
    for (const PartyButton& b : gRows[i].buttons)
      if (OnButton(b, RowY(i), mx, my)) first = static_cast<u16>(kRowHelp + 2 * HelpPair(b));
  if (!first) return;
  DrawCentred(T(first), px, 320, py + 50, 0);
  DrawCentred(T(static_cast<u16>(first + 1)), px, 320, py + 65, 0);
}

// Lists the party ids with the player's own first, then the others in roster order, and draws a
// bar wherever two neighbours differ. The bar for k = 0 lies at 67, between the header and the
// first row. An entry without a party gets no bar below it.
void DrawSeparators(i32 px, i32 py) {
  if (!gBar) return;
  std::vector<u16> parties;
  if (const RosterEntry* own = RosterGetOwnEntry()) parties.push_back(own->partyId);
  for (RosterEntry* e = RosterNext(nullptr); e && parties.size() < PARTY_ROWS_SHOWN; e = RosterNext(e))
    if (e != RosterGetOwnEntry()) parties.push_back(e->partyId);
  for (size_t k = 0; k + 1 < parties.size() && k < 7; ++k) {
    if (parties[k] == ROSTER_NO_PARTY || parties[k] == parties[k + 1]) continue;
    const i32 y = 67 + kRowStep * static_cast<i32>(k);
    VqWinDrawCelFrame(gBar, 0, px + 12, py + y, kBlend);
    VqWinDrawCelFrame(gBar, 1, px + 267, py + y, kBlend);
  }
}

void RunAction(PartyRow& row, const PartyButton& b) {
  RosterEntry* e = EntryOf(row);
  switch (b.kind) {
    case PARTY_BUTTON_PARTY: RosterPartyButton(e); break;
    case PARTY_BUTTON_HOSTILE: RosterToggleHostile(e); break;
    case PARTY_BUTTON_FLAG1:
      if (Relation1Allowed()) RosterToggleFlag1(e);
      break;
    case PARTY_BUTTON_FLAG2: RosterToggleFlag2(e); break;
    // The roster's squelch puts the name on the chat's ignore list, as the
    // "/squelch" command does.
    case PARTY_BUTTON_SQUELCH: RosterToggleSquelch(e); break;
    default: break;
  }
}

}  // namespace

// Loads only what is missing, so a second call does not replace pictures in use, and one that
// failed is tried again.
void PartyPanelLoadPictures() {
  if (!gBackground) gBackground = LoadUIImage("menu\\party");
  if (!gButtons) gButtons = LoadUIImage("menu\\partybuttons");
  if (!gBoxes) gBoxes = LoadUIImage("menu\\partyboxes");
  if (!gGoldButton) gGoldButton = LoadUIImage("panel\\inv_goldbtn");
  if (!gBar) gBar = LoadUIImage("menu\\partybar");
}

void PartyPanelFreePictures() {
  // The rows go first because their buttons hold pointers to the pictures freed below.
  gRows.clear();
  FreeImage(&gBackground);
  FreeImage(&gButtons);
  FreeImage(&gBoxes);
  FreeImage(&gGoldButton);
  FreeImage(&gBar);
}

// Lists all players but the own one, up to PARTY_ROWS_BUILT. The rows are made afresh, so a row
// button held down during a rebuild loses its press.
void PartyPanelRebuild() {
  gRows.clear();
  const RosterEntry* own = RosterGetOwnEntry();
  // Players past the rows are told once, until the roster fits again.
  static bool toldLeftOut = false;
  u32 leftOut = 0;
  for (RosterEntry* e = RosterNext(nullptr); e; e = RosterNext(e)) {
    if (e == own) continue;
    if (gRows.size() >= PARTY_ROWS_BUILT) {
      ++leftOut;
      continue;
    }
    PartyRow row{};
    // The row starts zeroed and one byte is held back, so a name that is cut still ends in a zero.
    std::strncpy(row.name, RosterGetDisplayName(e), sizeof(row.name) - 1);
    row.level = e->level;
    row.playerId = e->id;
    FillButtons(&row, e);
    gRows.push_back(row);
  }
  if (leftOut && !toldLeftOut)
    LogPrintf("party panel: %u other players past its %u rows are not listed", leftOut, PARTY_ROWS_BUILT);
  // Falls back to false once everyone fits, so a later overflow is logged again.
  toldLeftOut = leftOut != 0;
}

void PartyPanelClose() {
  gRows.clear();
  ClearPressed();
}

void PartyPanelDraw() {
  const i32 px = Px(), py = Py();
  UIDrawLeftPanelPicture(gBackground);
  const RosterEntry* own = RosterGetOwnEntry();
  const std::u16string ownName = own ? Wide(RosterGetDisplayName(own)) : u"ERROR PLAYER NAME";
  // A name of 14 characters or more takes another font. The font must be set before DrawCentred,
  // which measures the text to place it.
  VqWinSetFont(ownName.size() >= 14 ? 6 : 0);
  DrawCentred(ownName.c_str(), px + 20, 170, py + 31, 0);
  for (u32 i = 0; i < gRows.size() && i < PARTY_ROWS_SHOWN; ++i) DrawRow(gRows[i], i, px, py);
  if (own && own->partyId != ROSTER_NO_PARTY) {
    if (gButtons) VqWinDrawCelFrame(gButtons, gLeavePressed ? 1 : 0, px + kLeaveX, py + kLeaveY, kBlend);
    VqWinSetFont(0);
    DrawCentred(T(kLeave), px + kLeaveX, kPartyButtonWidth, py + 33, 2);
  }
  VqWinSetFont(1);
  DrawHelp(px, py);
  DrawSeparators(px, py);
  if (CelFile* cel = UIGetBuySellButtonCel()) VqWinDrawCelFrame(cel, gClosePressed ? 11 : 10, px + kCloseX, py + kCloseY, kBlend);
  if (InClose(GetMouseX() - px, GetMouseY() - py)) VqWinSetHoverText(T(kCloseHover), px + 293, py + 386, 0, 1);
}

// Only records the press; the action waits for the release. A click on the panel's half is
// consumed even when it hits no button.
void PartyPanelOnLeftButtonDown(void* message) {
  i32 x = 0, y = 0, sx = 0;
  Layout(message, &x, &y, &sx);
  if (RightHalf(sx)) return;
  CtrlPanelConsume(message);
  if (InClose(x, y)) {
    gClosePressed = true;
    return;
  }
  const RosterEntry* own = RosterGetOwnEntry();
  if (own && own->partyId != ROSTER_NO_PARTY && InLeave(x, y)) {
    gLeavePressed = true;
    return;
  }
  for (u32 i = 0; i < gRows.size() && i < PARTY_ROWS_SHOWN; ++i) {
    for (PartyButton& b : gRows[i].buttons) {
      if (!OnButton(b, RowY(i), x, y)) continue;
      // A button that may not be used is never marked as pressed, so its release finds nothing to
      // run.
      if (b.kind == PARTY_BUTTON_HOSTILE && !HostilePressable()) return;
      if (b.kind == PARTY_BUTTON_FLAG1 && !Relation1Allowed()) return;
      // One more than the value, so that a value of 0 still counts as pressed.
      b.pressed = b.value + 1;
      return;
    }
  }
}

void PartyPanelOnLeftButtonUp(void* message) {
  i32 x = 0, y = 0, sx = 0;
  Layout(message, &x, &y, &sx);
  if (RightHalf(sx)) return;
  CtrlPanelConsume(message);
  const bool close = gClosePressed && InClose(x, y);
  const RosterEntry* own = RosterGetOwnEntry();
  // Membership is tested again, as the player may have left the party between press and release.
  const bool leave = gLeavePressed && InLeave(x, y) && own && own->partyId != ROSTER_NO_PARTY;
  // The action may rebuild the rows: the pressed button is found first.
  i32 row = -1, button = -1;
  for (u32 i = 0; i < gRows.size() && i < PARTY_ROWS_SHOWN && row < 0; ++i)
    for (u32 k = 0; k < PARTY_BUTTONS; ++k)
      if (gRows[i].buttons[k].pressed && OnButton(gRows[i].buttons[k], RowY(i), x, y)) {
        row = static_cast<i32>(i);
        button = static_cast<i32>(k);
      }
  // Everything is released before the action runs, so no button stays down whichever way the
  // function returns.
  ClearPressed();
  ClientClearMouseHeld();
  if (close) {
    SetUIState(UIStateParty, 1, 0);
    return;
  }
  if (leave) {
    RosterLeavePartyAndNotify();
    return;
  }
  if (row < 0) return;
  // Works on a copy: a toggle that rebuilds the rows clears gRows, and a reference into it would
  // dangle.
  PartyRow copy = gRows[static_cast<u32>(row)];
  RunAction(copy, copy.buttons[button]);
  // The roster rebuilds the rows after each toggle; the party state needs a refresh of its own.
  PartyPanelRebuild();
}

// The pointer holds only until the next rebuild, close or freeing of the pictures. With no rows
// the count is 0 and the pointer must not be read.
const PartyRow* PartyGetRows(u32* count) {
  if (count) *count = static_cast<u32>(gRows.size());
  return gRows.data();
}

u32 PartySetTextColourRed() { return gTextColour = VqWinGetNearestPaletteIndex(255, 0, 0); }
u32 PartySetTextColourBlack() { return gTextColour = VqWinGetNearestPaletteIndex(0, 0, 0); }
