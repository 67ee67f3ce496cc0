// MenuControlTable: the creation records every launcher screen names by row.
// Fields 1-12 as the window library reads them (type, x, bottom y, width,
// height, then by type); images are the addresses of the variables that
// MenuResourcesLoad fills. Rows not filled here belong to screens not built
// yet and stay empty (type 0): creating one is a broken invariant.
#include <array>
#include <utility>

#include "VqLaunch/Src/CharCreate.h"
#include "VqLaunch/Src/CharSel.h"
#include "VqLaunch/Src/Cinematics.h"
#include "VqLaunch/Src/Credits.h"
#include "VqLaunch/Src/Gateway.h"
#include "VqLaunch/Src/Logon.h"
#include "VqLaunch/Src/MainMenus.h"
#include "VqLaunch/Src/TcpIp.h"
#include "VqLaunch/Src/MenuToolkitLocal.h"
#include "VqWin/Src/VqWinButton.h"
#include "VqWin/Src/VqWinEditBox.h"
#include "VqWin/Src/VqWinImage.h"
#include "VqWin/Src/VqWinTextBox.h"

namespace {

constexpr u32 kEnter = 13, kEscape = 27;
constexpr u16 kOk = 5102, kCancel = 5103;

// {font, colour} records of the text boxes.
const i32 kTitleFont[2] = {2, MENU_TEXT_COLOR};
const i32 kTextFont[2] = {7, MENU_TEXT_COLOR};
const i32 kNoteFont[2] = {7, MENU_NOTE_COLOR};
const i32 kNoticeFont[2] = {5, MENU_TEXT_COLOR};
const i32 kVersionFont[2] = {1, MENU_TEXT_COLOR};
const i32 kGatewayTitleFont[2] = {7, MENU_TEXT_COLOR};
const i32 kHelpFont[2] = {0, MENU_TEXT_COLOR};
const i32 kTcpIpTitleFont[2] = {3, MENU_TEXT_COLOR};
const i32 kTcpIpHelpFont[2] = {8, MENU_TEXT_COLOR};
const i32 kCreditsFont[2] = {4, MENU_TEXT_COLOR};

std::uintptr_t Word(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }
std::uintptr_t Action(WinControlClickFn fn) { return reinterpret_cast<std::uintptr_t>(VqWinClickSlot(fn)); }

ControlCreateInfo Row(u32 type, i32 x, i32 y, i32 w, i32 h) { return MenuRow(type, x, y, w, h); }

ControlCreateInfo Image(i32 x, i32 y, i32 w, i32 h, CelFile* const* cel) {
  ControlCreateInfo r = Row(VqWIN_IMAGE, x, y, w, h);
  MenuSetField(&r, 8, Word(cel));
  return r;
}

// Fields 6 and 7 of the fire: a frame every 40 ms, drawn adding its light.
ControlCreateInfo Fire(i32 x, i32 y, i32 w, i32 h, CelFile* const* cel) {
  ControlCreateInfo r = Row(VqWIN_ANIMIMAGE, x, y, w, h);
  MenuSetField(&r, 6, 1);
  MenuSetField(&r, 7, 3);
  MenuSetField(&r, 8, Word(cel));
  return r;
}

constexpr auto Button = MenuButtonRow;

ControlCreateInfo Text(i32 x, i32 y, i32 w, i32 h, const i32* font, u32 flags) {
  ControlCreateInfo r = Row(VqWIN_TEXTBOX, x, y, w, h);
  MenuSetField(&r, 11, Word(font));
  MenuSetField(&r, 12, flags);
  return r;
}

ControlCreateInfo ClickText(i32 x, i32 y, i32 w, i32 h, const i32* font, WinControlClickFn click) {
  ControlCreateInfo r = Text(x, y, w, h, font, 0);
  MenuSetField(&r, 9, Action(click));
  return r;
}

// A screen's backdrop that sees every key first.
ControlCreateInfo KeyImage(i32 x, i32 y, i32 w, i32 h, CelFile* const* cel, ControlMessageFn keys) {
  ControlCreateInfo r = Image(x, y, w, h, cel);
  MenuSetField(&r, 11, Word(reinterpret_cast<const void*>(keys)));
  return r;
}

ControlCreateInfo ClickImage(i32 x, i32 y, i32 w, i32 h, CelFile* const* cel, WinControlClickFn click) {
  ControlCreateInfo r = Image(x, y, w, h, cel);
  MenuSetField(&r, 9, Action(click));
  return r;
}

// The character selection screen's rows (both layouts and its popups).
void CharacterSelectRows(std::array<ControlCreateInfo, MENU_CONTROL_ROWS>& t) {
  MenuImages& i = gMenuImages;
  constexpr u32 kEnterKey = 13, kEscapeKey = 27;
  // One column.
  t[123] = KeyImage(0, 599, 800, 600, &i.charSelectBackground, CharacterSelectKeyAction);
  t[124] = Button(33, 572, 128, 35, kEscapeKey, 5101, &i.okCancelButton, CharacterSelectExitAction);
  t[125] = Button(193, 572, 128, 35, 0, 5272, &i.okCancelButton, CharacterSelectDeleteAction);
  t[126] = Button(353, 572, 128, 35, kEnterKey, kOk, &i.okCancelButton, CharacterSelectOkAction);
  for (u32 k = 0; k < 5; ++k)
    t[127 + k] = ClickText(514, static_cast<i32>(153 + 93 * k), 200, 92, kTextFont, CharacterSelectSlotAction);
  t[153] = ClickImage(634, 50, 29, 20, &i.selectCharArrows, CharacterSelectScrollUpAction);
  t[154] = ClickImage(634, 555, 29, 20, &i.selectCharArrows, CharacterSelectScrollDownAction);
  t[155] = Text(70, 103, 450, 50, kTitleFont, 0);
  t[157] = Text(86, 143, 400, 50, kTextFont, 0);
  t[158] = Text(86, 178, 400, 50, kTextFont, 0);
  t[159] = Image(512, 150, 84, 86, &i.createNewCharImage);
  t[150] = Image(514, 153, 272, 93, &i.charSelectBox);
  t[151] = Image(514, 153, 272, 93, &i.charSelectBoxGrey);
  // Two columns.
  t[161] = KeyImage(0, 599, 800, 600, &i.charSelectScreenExpansion, CharacterSelectKeyAction);
  t[162] = Button(627, 572, 128, 35, kEnterKey, kOk, &i.okCancelButton, CharacterSelectOkAction);
  t[163] = Button(33, 572, 128, 35, kEscapeKey, 5101, &i.okCancelButton, CharacterSelectExitAction);
  t[164] = Button(33, 528, 168, 60, 0, 10832, &i.tallButton, CharacterSelectCreateAction);
  t[165] = Button(233, 528, 168, 60, 0, 22732, &i.tallButton, CharacterSelectConvertAction);
  t[166] = Button(433, 528, 168, 60, 0, 5272, &i.tallButton, CharacterSelectDeleteAction);
  t[156] = Text(85, 78, 466, 42, kTitleFont, 0);
  for (u32 k = 0; k < 8; ++k) {
    const i32 x = k % 2 ? 309 : 37, y = static_cast<i32>(178 + 93 * (k / 2));
    t[132 + k] = ClickText(x, y, 200, 92, kTextFont, CharacterSelectSlotAction);
    t[140 + k] = ClickImage(x + 200, y, 72, 93, nullptr, CharacterSelectSlotAction);
  }
  // Online: the realm fetch's timer (every tick from its first second), the
  // status and message boxes, the realm box, its label, button and the
  // current realm, for each layout.
  t[122] = Row(VqWIN_TIMER, 0, 0, 0, 0);
  MenuSetField(&t[122], 9, Action(CharacterSelectRealmTimerAction));
  t[152] = Text(514, 385, 272, 93, kTextFont, 0);
  t[121] = Text(33, 530, 448, 120, kTextFont, 0);
  t[101] = Image(513, 130, 272, 93, &i.charSelectBox);
  t[102] = Text(528, 70, 246, 30, kTextFont, 0);
  t[103] = Button(513, 105, 272, 25, 0, 11057, &i.wideButton, CharacterSelectRealmButtonAction);
  t[104] = Text(528, 96, 246, 47, kTextFont, 0);
  t[148] = Text(45, 318, 531, 140, kTextFont, 0);
  t[149] = Text(37, 178, 547, 35, kTextFont, 0);
  t[105] = Image(609, 140, 182, 93, &i.charSelectBox);
  t[106] = Text(626, 80, 151, 30, kTextFont, 0);
  t[107] = Button(609, 113, 182, 30, 0, 11057, &i.wideButton, CharacterSelectRealmButtonAction);
  t[108] = Text(626, 100, 151, 44, kTextFont, 0);
  // The realm choice: background, title, text, the realm lines, OK, Cancel
  // (109-114 with two columns, 115-120 with one).
  for (u32 r : {109u, 115u}) {
    t[r] = Image(120, 500, 560, 400, &i.popUpLargest);
    t[r + 1] = Text(130, 150, 540, 40, kTitleFont, VqWIN_TEXTBOX_CENTRE);
    t[r + 2] = Text(140, 190, 520, 30, kTextFont, VqWIN_TEXTBOX_CENTRE);
    t[r + 3] = ClickText(254, 380, 292, 160, kTextFont, CharacterSelectRealmListAction);
    MenuSetField(&t[r + 3], 12, VqWIN_TEXTBOX_SELECTABLE);
    t[r + 4] = Button(415, 480, 128, 35, kEnterKey, kOk, &i.cancelButton, CharacterSelectRealmOkAction);
    t[r + 5] = Button(255, 480, 128, 35, kEscapeKey, kCancel, &i.cancelButton, CharacterSelectRealmCancelAction);
  }
  // The difficulty popup: normal, nightmare, hell and an off-screen close.
  t[172] = Image(230, 412, 340, 224, &i.popUpOkCancel);
  t[171] = Text(250, 260, 300, 60, kTextFont, VqWIN_TEXTBOX_CENTRE);
  t[168] = Button(336, 310, 128, 35, 0, 10018, &i.cancelButton, CharacterSelectDifficultyAction);
  t[169] = Button(336, 350, 128, 35, 0, 10017, &i.cancelButton, CharacterSelectDifficultyAction);
  t[170] = Button(336, 390, 128, 35, 0, 10016, &i.cancelButton, CharacterSelectDifficultyAction);
  t[173] = Button(-200, -200, 10, 10, kEscapeKey, 0, nullptr, CharacterSelectPopupNoAction);
  // The delete and convert popups: text, No, Yes.
  for (u32 r : {214u, 218u}) {
    t[r] = Image(230, 412, 340, 224, &i.popUpOkCancel);
    t[r + 3] = Text(250, 340, 300, 120, kTextFont, VqWIN_TEXTBOX_CENTRE);
    t[r + 1] = Button(255, 400, 128, 35, kEscapeKey, 5167, &i.cancelButton, CharacterSelectPopupNoAction);
    t[r + 2] = Button(415, 400, 128, 35, kEnterKey, 5166, &i.cancelButton, CharacterSelectPopupYesAction);
  }
}

// The creation screen's rows: the figures round the fire, the name, the
// boxes and the two buttons.
void CharacterCreateRows(std::array<ControlCreateInfo, MENU_CONTROL_ROWS>& t) {
  CharacterCreateImages& i = gCreateImages;
  constexpr u32 kEnterKey = 13, kEscapeKey = 27;
  static const i32 kSmallFont[2] = {1, MENU_TEXT_COLOR};
  constexpr u32 kCentre = VqWIN_TEXTBOX_CENTRE;
  t[177] = Image(0, 599, 800, 600, &i.background);
  t[174] = Text(0, 80, 800, 50, kTitleFont, kCentre);
  t[197] = Text(0, 180, 800, 100, kTitleFont, kCentre);
  t[198] = Text(250, 210, 300, 100, kSmallFont, kCentre);
  t[199] = Text(210, 610, 430, 120, kSmallFont, kCentre);
  t[175] = Button(33, 572, 128, 35, kEscapeKey, 5101, &i.button, CharacterCreateBackAction);
  t[176] = Button(627, 572, 128, 35, kEnterKey, kOk, &i.button, CharacterCreateOkAction);
  t[200] = Image(318, 520, 170, 30, &i.textBox);
  t[201] = Text(318, 488, 170, 20, kSmallFont, kCentre);
  t[204] = Row(VqWIN_EDITBOX, 322, 516, 162, 22);
  MenuSetField(&t[204], 6, 4);
  MenuSetField(&t[204], 7, 2);
  MenuSetField(&t[204], 10, reinterpret_cast<std::uintptr_t>(CharacterCreateNameEnter));
  MenuSetField(&t[204], 11, Word(kTextFont));
  // A check box: a label and a box that toggles at each press.
  auto check = [&](u32 label, i32 y, WinControlClickFn click) {
    t[label] = Text(340, y, 150, 20, kSmallFont, 0);
    t[label + 1] = Button(319, y, 15, 16, 0, 0, &i.clickBox, click);
    MenuSetField(&t[label + 1], 12, VqWIN_BUTTON_TOGGLE);
  };
  check(202, 545, CharacterCreateHardcoreAction);  // classic hardcore
  check(189, 565, CharacterCreateHardcoreAction);  // expansion hardcore
  check(211, 545, CharacterCreateExpansionAction);
  t[213] = Image(319, 545, 15, 16, &i.greyBox);
  check(191, 545, CharacterCreateLadderAction);
  check(193, 565, CharacterCreateLadderAction);
  check(195, 585, CharacterCreateLadderAction);
  // The figures, by class: {row, class, x, bottom y}.
  struct Figure {
    u32 row, characterClass;
    i32 x, y;
  };
  constexpr Figure kFigures[] = {{180, 0, 195, 341}, {183, 1, 521, 344}, {181, 2, 301, 333}, {184, 3, 610, 359},
                                 {182, 4, 400, 330}, {188, 0, 100, 337}, {186, 1, 626, 353}, {187, 3, 521, 339},
                                 {210, 5, 720, 370}, {209, 6, 232, 364}};
  for (const Figure& f : kFigures) {
    ControlCreateInfo& r = t[f.row] = Row(VqWIN_ANIMIMAGE, f.x, f.y, 88, 184);
    MenuSetField(&r, 7, 5);
    MenuSetField(&r, 9, Action(ClassFigureEvent));
    MenuSetField(&r, 10, Word(CharacterCreateClipRows(f.characterClass)));
    MenuSetField(&r, 11, reinterpret_cast<std::uintptr_t>(ClassFigureHoverAction));
  }
  // The fire in the plain mode: its light over the ground washes out.
  t[179] = Fire(345, 372, 110, 127, &i.fire);
  MenuSetField(&t[179], 7, 5);
  t[178] = t[179];
}

// The main menu's rows in both layouts and its second column.
void MainMenuRows(std::array<ControlCreateInfo, MENU_CONTROL_ROWS>& t) {
  MenuImages& i = gMenuImages;
  for (const auto& [first, top] : {std::pair<u32, i32>{9, 224}, std::pair<u32, i32>{16, 324}}) {
    t[first] = Button(264, top, 272, 35, 0, 5106, &i.wideButton, MainMenuSinglePlayerAction);
    t[first + 1] = Button(264, top + 42, 272, 35, 0, 5107, &i.wideButton2, MainMenuOnlineAction);
    t[first + 2] = Button(264, top + 67, 272, 25, 0, 0, &i.gatewayButton, MainMenuGatewayAction);
    t[first + 3] = Button(264, top + 109, 272, 35, 0, 5108, &i.wideButton, MainMenuOtherAction);
  }
  t[13] = Button(264, 528, 135, 25, 0, 5110, &i.shortButton, MainMenuCreditsAction);
  t[14] = Button(402, 528, 135, 25, 0, 5111, &i.shortButton, MainMenuCinematicsAction);
  t[15] = Button(264, 568, 272, 35, kEscape, 5109, &i.wideButton, MainMenuExitAction);
  t[277] = Text(0, 599, 200, 40, kVersionFont, VqWIN_TEXTBOX_CENTRE);
  t[255] = Button(264, 310, 272, 35, 0, 5115, &i.wideButton, OtherMultiplayerOpenAction);
  t[256] = Button(264, 350, 272, 35, 0, 5116, &i.wideButton, OtherMultiplayerTcpIpAction);
  t[257] = Button(264, 568, 272, 35, kEscape, kCancel, &i.wideButton, OtherMultiplayerBackAction);
}

// The account screens: logon, new account with its terms and naming notes,
// the account options and their three screens, the e-mail registration.
void AccountRows(std::array<ControlCreateInfo, MENU_CONTROL_ROWS>& t) {
  MenuImages& i = gMenuImages;
  constexpr u32 kCentre = VqWIN_TEXTBOX_CENTRE;
  static const i32 kTermsFont[2] = {4, MENU_TEXT_COLOR};
  auto edit = [&](u32 row, i32 x, i32 y, bool secret, EditBoxEnterFn enter) {
    t[row] = Row(VqWIN_EDITBOX, x, y, 162, 19);
    MenuSetField(&t[row], 6, 4);
    MenuSetField(&t[row], 7, 2);
    MenuSetField(&t[row], 10, reinterpret_cast<std::uintptr_t>(enter));
    MenuSetField(&t[row], 11, Word(kNoticeFont));
    MenuSetField(&t[row], 12, secret ? VqWIN_EDIT_PASSWORD : 0);
  };
  auto box = [&](u32 row, i32 y) { t[row] = Image(319, y, 168, 25, &i.password); };
  auto label = [&](u32 row, i32 y) { t[row] = Text(269, y, 268, 20, kVersionFont, kCentre); };
  auto wide = [&](u32 row, i32 y, u32 key, u16 caption, WinControlClickFn click) {
    t[row] = Button(264, y, 272, 35, key, caption, &i.wideButton, click);
  };
  auto small = [&](u32 row, i32 x, u32 key, u16 caption, WinControlClickFn click) {
    t[row] = Button(x, 572, 128, 35, key, caption, &i.okCancelButton, click);
  };
  // Four field places from the top: boxes, labels and edits.
  constexpr i32 kBox[4] = {347, 401, 455, 509};
  for (u32 k = 0; k < 2; ++k) box(21 + k, kBox[k]);
  box(23, kBox[2]);
  box(24, kBox[2]);
  box(25, kBox[3]);
  for (u32 k = 0; k < 2; ++k) label(26 + k, kBox[k] - 27);
  label(28, kBox[2] - 27);
  label(29, kBox[2] - 27);
  label(30, kBox[3] - 27);
  t[31] = Text(0, 215, 800, 40, kTitleFont, kCentre);
  t[32] = Text(150, 280, 500, 60, kTextFont, kCentre);
  t[33] = Text(150, 280, 500, 60, kTextFont, kCentre);
  edit(34, 322, 342, false, LogonEditEnter);
  edit(35, 322, 396, true, LogonEditEnter);
  wide(36, 572, 0, 5221, LogonNewAccountAction);
  wide(37, 528, 0, 11108, LogonOptionsAction);
  wide(38, 484, kEnter, 5288, LogonOkAction);
  small(39, 33, kEscape, 5101, LogonBackAction);
  t[40] = Text(150, 460, 500, 40, kNoteFont, kCentre);
  for (u32 k = 0; k < 3; ++k) edit(84 + k, 322, 342 + 54 * static_cast<i32>(k), k > 0, LogonEditEnter);
  small(87, 627, kEnter, kOk, NewAccountOkAction);
  small(88, 33, kEscape, 5101, NewAccountBackAction);
  // The terms and the naming notes share their background.
  t[77] = Image(103, 526, 593, 451, &i.termsBackground);
  t[78] = Text(120, 440, 560, 318, kTermsFont, VqWIN_TEXTBOX_SCROLLBAR);
  MenuSetField(&t[78], 8, Word(&i.joinGameScrollBars));
  t[79] = Button(525, 513, 128, 35, 0, 5181, &i.okCancelButton, TermsAgreeAction);
  t[80] = Button(133, 513, 128, 35, kEnter, 5182, &i.okCancelButton, TermsDisagreeAction);
  t[81] = Text(103, 110, 593, 40, kTitleFont, kCentre);
  t[82] = Button(-200, -200, 10, 10, 38, 0, nullptr, TermsUpAction);
  t[83] = Button(-220, -200, 10, 10, 40, 0, nullptr, TermsDownAction);
  for (u32 k = 0; k < 4; ++k) t[95 + k] = Text(130, 190 + 80 * static_cast<i32>(k), 540, 76, kTextFont, kCentre);
  t[99] = Button(415, 513, 128, 35, kEnter, kOk, &i.okCancelButton, NamingNotesOkAction);
  t[100] = Button(255, 513, 128, 35, kEscape, kCancel, &i.okCancelButton, NamingNotesCancelAction);
  // Change password.
  for (u32 k = 0; k < 4; ++k) edit(89 + k, 322, 342 + 54 * static_cast<i32>(k), k > 0, LogonEditEnter);
  small(93, 627, kEnter, kOk, ChangePasswordOkAction);
  small(94, 33, kEscape, 5101, ToAccountOptionsAction);
  // The e-mail registration.
  t[288] = Image(319, kBox[0], 168, 25, &i.password);
  t[289] = Image(319, kBox[1], 168, 25, &i.password);
  t[290] = Text(150, 240, 500, 60, kTextFont, kCentre);
  t[291] = Text(150, 295, 500, 50, kTextFont, kCentre);
  label(292, kBox[0] - 27);
  label(293, kBox[1] - 27);
  edit(294, 322, 342, false, LogonEditEnter);
  edit(295, 322, 396, false, LogonEditEnter);
  small(296, 627, kEnter, 11097, EmailOkAction);
  small(297, 336, 0, 11098, EmailLaterAction);
  small(298, 33, kEscape, kCancel, EmailBackAction);
  // Reset password.
  t[299] = Text(0, 215, 800, 40, kTitleFont, kCentre);
  small(300, 627, 0, 11062, ResetPasswordOkAction);
  small(301, 33, kEscape, kCancel, ToAccountOptionsAction);
  t[302] = Text(150, 280, 500, 60, kTextFont, kCentre);
  t[303] = Image(319, kBox[0], 168, 25, &i.password);
  label(304, kBox[0] - 27);
  edit(305, 322, 342, false, ResetPasswordEnter);
  t[306] = Image(319, kBox[1], 168, 25, &i.password);
  label(307, kBox[1] - 27);
  edit(308, 322, 396, false, ResetPasswordEnter);
  // The account options.
  t[309] = Text(0, 215, 800, 40, kTitleFont, kCentre);
  t[310] = Text(150, 290, 500, 40, kTextFont, kCentre);
  t[311] = Text(150, 375, 500, 40, kTextFont, kCentre);
  t[312] = Text(150, 460, 500, 40, kTextFont, kCentre);
  wide(313, 335, 0, 11050, AccountOptionsChangePasswordAction);
  wide(314, 420, 0, 11113, AccountOptionsResetAction);
  wide(315, 505, 0, 11115, AccountOptionsEmailAction);
  small(316, 33, kEscape, kCancel, AccountOptionsBackAction);
  // Change e-mail: four fields of an image, a label and an edit each.
  t[317] = Text(0, 215, 800, 40, kTitleFont, kCentre);
  t[318] = Text(150, 270, 500, 50, kTextFont, kCentre);
  for (u32 k = 0; k < 4; ++k) {
    const i32 y = 320 + 54 * static_cast<i32>(k);
    t[319 + 3 * k] = Image(319, y + 5, 168, 25, &i.password);
    label(320 + 3 * k, y - 22);
    edit(321 + 3 * k, 322, y, false, ChangeEmailEnter);
  }
  small(331, 627, 0, 11062, ChangeEmailOkAction);
  small(332, 33, kEscape, kCancel, ToAccountOptionsAction);
}

const std::array<ControlCreateInfo, MENU_CONTROL_ROWS> kTable = [] {
  std::array<ControlCreateInfo, MENU_CONTROL_ROWS> t{};
  MenuImages& i = gMenuImages;
  constexpr u32 kCentre = VqWIN_TEXTBOX_CENTRE;
  // 0-1: the character list's slot (later screens). The title screen:
  t[2] = ClickImage(0, 599, 800, 600, &i.trademark, TitleScreenAction);
  MenuSetField(&t[2], 11, Word(reinterpret_cast<const void*>(TitleScreenKeyAction)));
  t[3] = Row(VqWIN_TIMER, 9, 0, 0, 0);  // whole seconds
  MenuSetField(&t[3], 9, Action(TitleScreenAction));
  t[4] = Text(100, 580, 600, 80, kNoticeFont, kCentre);
  t[6] = Fire(144, 175, 256, 150, &i.logoFireLeft);    // the left burning logo
  t[7] = Fire(400, 175, 256, 150, &i.logoFireRight);   // the right burning logo
  t[8] = Image(0, 599, 800, 600, &i.titleBackground);  // the title background behind most screens
  MainMenuRows(t);
  // The credits: the background, back, the three rolling columns of either
  // layout (first right-aligned, second, centre) and the 50 ms timer.
  constexpr u32 kRoll = VqWIN_TEXTBOX_TICKER;
  t[41] = Image(0, 599, 800, 600, &i.creditsBackground);
  t[42] = Button(33, 578, 128, 35, kEscape, 5101, &i.cancelButton, CreditsBackAction);
  t[43] = Text(560, 615, 250, 610, kCreditsFont, kRoll | VqWIN_TEXTBOX_RIGHT);
  t[44] = Text(570, 615, 250, 610, kCreditsFont, kRoll);
  t[45] = Text(440, 615, 250, 610, kCreditsFont, kRoll | kCentre);
  t[46] = Row(VqWIN_TIMER, 50, 0, 0, 0);
  MenuSetField(&t[46], 9, Action(CreditsTickAction));
  t[47] = Text(400, 615, 250, 610, kCreditsFont, kRoll | VqWIN_TEXTBOX_RIGHT);
  t[48] = Text(410, 615, 250, 610, kCreditsFont, kRoll);
  t[49] = Text(280, 615, 250, 610, kCreditsFont, kRoll | kCentre);
  // The cinematics: the panel, its title, the video buttons and back of
  // either layout, and the disc prompts' buttons (their image and text are
  // the selection's popup rows 214 and 217).
  t[50] = Image(237, 555, 326, 341, &i.cinematicsSelection);
  t[51] = Text(237, 258, 326, 40, kTitleFont, kCentre);
  constexpr u16 kClassicVideos[5] = {4137, 4138, 4139, 4140, 5113};
  for (u32 k = 0; k < 5; ++k)
    t[52 + k] = Button(262, 316 + 43 * static_cast<i32>(k), 272, 35, 0, kClassicVideos[k], &i.wideButton,
                       CinematicsVideoAction);
  t[57] = Button(334, 538, 128, 35, kEscape, kCancel, &i.cancelButton, CinematicsBackAction);
  t[58] = Button(255, 400, 128, 35, kEscape, kCancel, &i.cancelButton, CinematicsPromptCancelAction);
  t[59] = Button(417, 400, 128, 35, kEnter, kOk, &i.cancelButton, CinematicsPromptOkAction);
  t[60] = Button(336, 400, 128, 35, kEnter, kOk, &i.cancelButton, CinematicsPromptOkAction);
  t[61] = Image(237, 505, 326, 427, &i.cinematicsSelectionExpansion);
  t[62] = Text(237, 122, 326, 40, kTitleFont, kCentre);
  constexpr i32 kExpansionY[7] = {181, 224, 268, 310, 353, 396, 439};
  for (u32 k = 0; k < 7; ++k)
    t[63 + k] = Button(262, kExpansionY[k], 272, 35, 0, static_cast<u16>(21797 + k), &i.wideButton,
                       CinematicsVideoAction);
  t[70] = Button(334, 488, 128, 35, kEscape, kCancel, &i.cancelButton, CinematicsBackAction);
  // 20-221: the TCP/IP, logon, account and creation
  // rows (later screens); the gateway choice's; character selection's.
  t[71] = Image(237, 555, 340, 340, &i.gatewayListBox);                               // the gateway panel
  t[72] = Text(237, 270, 340, 35, kGatewayTitleFont, kCentre);                        // its title
  t[73] = Text(257, 345, 320, 84, kHelpFont, 0);                                      // its help
  t[74] = ClickText(257, 500, 292, 160, kNoticeFont, GatewayListClick);               // the gateways
  MenuSetField(&t[74], 8, Word(&i.joinGameScrollBars));
  MenuSetField(&t[74], 12, VqWIN_TEXTBOX_SELECTABLE | VqWIN_TEXTBOX_SCROLLBAR);
  t[75] = Button(281, 538, 96, 32, kEnter, kOk, &i.cancelButton, GatewayOkAction);     // OK
  t[76] = Button(436, 538, 96, 32, kEscape, kCancel, &i.cancelButton, GatewayCancelAction);  // cancel
  CharacterSelectRows(t);
  CharacterCreateRows(t);
  AccountRows(t);
  t[222] = Image(230, 412, 340, 224, &i.popUpOk);                                     // notice and wait popup
  t[223] = Button(336, 400, 128, 35, kEscape, kCancel, &i.cancelButton, MenuPopupCancelAction);  // its cancel
  t[224] = Text(250, 355, 300, 150, kTextFont, kCentre);                              // its text
  t[225] = Button(336, 400, 128, 35, kEnter, kOk, &i.cancelButton, MenuPopupAction);  // its OK
  t[226] = Image(222, 426, 340, 224, &i.popUp340x224);                                // the connecting popup
  t[227] = Button(330, 416, 128, 35, kEscape, kCancel, &i.cancelButton, MenuPopupCancelAction);  // its cancel
  t[228] = Text(222, 280, 340, 60, kTitleFont, kCentre);                              // its title
  t[229] = Text(222, 360, 340, 70, kTextFont, kCentre);                               // the stage
  t[230] = Text(222, 370, 340, 20, kNoticeFont, kCentre);                             // the dots
  t[231] = Image(185, 432, 430, 250, &i.popUpWide);                                   // the wide popup
  t[232] = Button(336, 412, 128, 35, kEnter, kOk, &i.cancelButton, MenuPopupAction);  // its OK
  t[233] = Text(195, 237, 410, 40, kTitleFont, kCentre);                              // its title
  t[234] = Text(199, 377, 402, 140, kTextFont, kCentre);                              // its text
  t[235] = Image(120, 500, 560, 400, &i.popUpLargest);                                // the largest popup
  t[236] = Button(336, 490, 128, 35, kEnter, kOk, &i.cancelButton, MenuPopupAction);  // its OK
  t[237] = Text(130, 150, 540, 40, kTitleFont, kCentre);                              // its title
  t[238] = Text(140, 440, 520, 280, kTextFont, kCentre);                              // its text without a note
  t[239] = Text(140, 360, 520, 200, kTextFont, kCentre);                              // its text above a note
  t[240] = Text(140, 440, 520, 70, kNoteFont, kCentre);                               // the note
  t[241] = Image(120, 500, 560, 400, &i.popUpLargest);                                // the three-text popup
  t[242] = Button(336, 490, 128, 35, kEnter, kOk, &i.cancelButton, MenuPopupAction);  // its OK
  t[243] = Text(130, 150, 540, 40, kTitleFont, kCentre);                              // its title
  t[244] = Text(140, 260, 520, 100, kTextFont, kCentre);                              // its first text
  t[245] = Text(140, 360, 520, 90, kTextFont, kCentre);                               // its second text
  t[246] = Text(140, 450, 520, 80, kTextFont, kCentre);                               // its third text
  t[247] = Image(230, 412, 340, 224, &i.popUpOk2);                                    // the character palette's popup
  t[248] = Button(336, 400, 128, 35, kEnter, kOk, &i.cancelButton, MenuPopupAction);  // its OK
  t[249] = Text(250, 355, 300, 150, kTextFont, kCentre);                              // its text
  t[250] = Button(336, 400, 128, 35, kEscape, kCancel, &i.cancelButton, MenuPopupCancelAction);  // its cancel
  t[251] = Row(VqWIN_TIMER, 40, 0, 0, 0);                                             // the download's time-out
  MenuSetField(&t[251], 9, Action(MenuDownloadTimeoutAction));
  t[252] = Button(336, 400, 128, 35, kEscape, kCancel, &i.cancelButton, MenuDownloadButtonAction);  // download cancel
  t[253] = Button(336, 400, 128, 35, kEnter, kOk, &i.cancelButton, MenuDownloadButtonAction);      // after the time-out
  t[254] = Text(250, 355, 300, 150, kTextFont, kCentre);                              // the download's text
  // The TCP/IP screen and its join popup.
  t[258] = Image(0, 599, 800, 600, &i.tcpIpBackground);
  t[259] = Text(100, 76, 600, 40, kTcpIpTitleFont, kCentre);                          // its title
  t[260] = Text(270, 156, 272, 40, kVersionFont, kCentre);                            // the address label
  t[261] = Text(265, 171, 272, 40, kVersionFont, kCentre);                            // the address
  t[262] = Button(265, 206, 272, 35, 0, 5118, &i.wideButton, TcpIpHostAction);         // host
  t[263] = Button(265, 264, 272, 35, 0, 5119, &i.wideButton, TcpIpJoinAction);         // join
  t[264] = Text(265, 520, 272, 210, kTcpIpHelpFont, kCentre);                        // host's help
  t[265] = Text(265, 520, 272, 210, kTcpIpHelpFont, kCentre);                        // join's help
  t[266] = Button(39, 571, 128, 35, kEscape, kCancel, &i.cancelButton, TcpIpBackAction);  // back
  t[267] = Row(VqWIN_TIMER, TCPIP_REFRESH_MS, 0, 0, 0);                               // the address refresh
  MenuSetField(&t[267], 9, Action(TcpIpTimerAction));
  t[271] = Image(268, 350, 264, 176, &i.popUpOkCancel2);                              // the join popup
  t[270] = Image(291, 270, 218, 26, &i.ipAddressBox);                                 // the address box
  t[268] = Text(300, 250, 200, 50, kVersionFont, kCentre);                            // its label
  t[269] = Row(VqWIN_EDITBOX, 300, 268, 213, 20);                                     // the address typed
  MenuSetField(&t[269], 10, reinterpret_cast<std::uintptr_t>(TcpIpJoinEnter));
  MenuSetField(&t[269], 11, Word(kNoticeFont));
  t[272] = Button(281, 337, 96, 32, kEscape, kCancel, &i.cancelButton, TcpIpJoinCancelAction);  // cancel
  t[273] = Button(421, 337, 96, 32, kEnter, kOk, &i.cancelButton, TcpIpJoinOkAction);          // OK
  t[274] = Text(0, 96, 800, 30, kTitleFont, kCentre);                                 // the download's title
  t[275] = Text(323, 134, 300, 30, kTitleFont, VqWIN_TEXTBOX_RIGHT);                  // its percentage
  t[276] = Text(351, 134, 425, 30, kTitleFont, 0);                                    // the word after it
  t[278] = Image(0, 599, 800, 600, &i.downloadBackground);                            // the download background
  t[279] = Image(400, 300, 207, 172, &i.downloadBall);                                // the turning ball
  t[280] = Button(336, 540, 128, 35, kEscape, kCancel, &i.cancelButton, MenuDownloadButtonAction);  // its cancel
  t[281] = Row(VqWIN_FRAMEDIMAGE, 195, 422, 410, 245);                                // the message box's dialog
  MenuSetField(&t[281], 6, 24);
  MenuSetField(&t[281], 7, 24);
  MenuSetField(&t[281], 8, Word(&i.tileableDialog));
  t[282] = Button(335, 412, 130, 35, 0, 0, &i.okCancelButton, MenuPopupAction);        // its one button
  t[283] = Button(415, 412, 130, 35, 0, 0, &i.okCancelButton, MenuPopupAction);        // its OK
  t[284] = Button(255, 412, 130, 35, 0, 0, &i.okCancelButton, MenuPopupCancelAction);  // its cancel
  t[285] = Text(195, 237, 410, 40, kTitleFont, kCentre);                              // its title
  t[286] = Text(199, 377, 402, 140, kTextFont, kCentre);                              // its body under a title
  t[287] = Text(199, 377, 402, 180, kTextFont, kCentre);                              // its body alone
  return t;
}();

}  // namespace

const ControlCreateInfo* const MenuControlTable = kTable.data();

ControlCreateInfo MenuButtonRow(i32 x, i32 y, i32 w, i32 h, u32 key, u16 caption, CelFile* const* cel,
                                WinControlClickFn click) {
  ControlCreateInfo r = MenuRow(VqWIN_BUTTON, x, y, w, h);
  MenuSetField(&r, 6, key);
  MenuSetField(&r, 7, caption);
  MenuSetField(&r, 8, reinterpret_cast<std::uintptr_t>(cel));
  MenuSetField(&r, 9, reinterpret_cast<std::uintptr_t>(VqWinClickSlot(click)));
  return r;
}
