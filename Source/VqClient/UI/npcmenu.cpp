// The NPC interaction and its menu: the interaction record, the menu and
// quest-hook tables, the start and end of an interaction, the menu dialog,
// its entries, the wait and error dialogs, and the server messages.
#include "VqClient/UI/npcmenu.h"

#include <cstdio>
#include <cstring>

#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Unicode.h"
#include "Platform/PlatTime.h"
#include "Tessel/KBytes.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/CORE/ClientMouse.h"
#include "VqClient/ENGINE/GfxOverlay.h"
#include "VqClient/ENGINE/GfxUnit.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/GAME/Select.h"
#include "VqClient/Sound/ClientSound.h"
#include "VqClient/UI/PanelStandIns.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UI/ViewOrigin.h"
#include "VqClient/UI/dialog.h"
#include "VqClient/UI/text.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/UnitMode.h"
#include "VqClient/UI/inv.h"
#include "VqClient/UI/npctalk.h"
#include "VqClient/UI/shop.h"
#include "VqClient/UI/useitem.h"
#include "VqClient/UI/hireportraits.h"
#include "VqClient/UNIT/Monster.h"
#include "VqClient/CORE/ClientArchive.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Text/Text.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/Units.h"

namespace {

// The commands sent to the server. kMsgInteract and kMsgEnd carry a unit type and a unit id,
// kMsgIdentify and kMsgResurrect the NPC id alone, and kMsgAction a kind, the NPC id and a value.
// The kinds used below are 0 for a travel, a quest answer or NpcMenuSendAction, 1 for trade, 2 for
// gamble and 3 for a menu being opened.
constexpr u8 kMsgInteract = 0x2F, kMsgEnd = 0x30, kMsgIdentify = 0x34, kMsgAction = 0x38, kMsgResurrect = 0x62;
constexpr u32 kUnitFlagTalked = 0x2;
constexpr u32 kQuestMarker = 72;
constexpr u32 kNpcModeNeutral = 1, kNpcModeDead = 12;
constexpr u32 kPlayerModeDeath = 0, kPlayerModeDead = 17;
constexpr u32 kStepSound = 1;
constexpr u32 kPlayerLevelStat = 12;
// String table ids. Some double as the identity of a menu entry: SetResurrectEntry searches a row
// for kResurrect and kHire, and BuildMenuDialog treats kResurrect, kIdentify and kQuestion
// specially. A row that used another string for one of these entries would miss that treatment.
constexpr u16 kTalk = 3381, kTrade = 3396, kTrade2 = 3334, kHire = 3397, kGamble = 3398, kIdentify = 4020,
              kIdentifyCost = 4021, kItemUse = 4017, kQuestion = 11168, kResurrect = 5383, kLeave = 4142,
              kWait = 3353, kErrorOk = 3403, kYes = 3401, kBack = 3400, kResurrectLine = 22696,
              kMercenaryName = 1057, kMercenaryFallback = 11021;

// The one interaction record, shared with the shop, hire and talk code through the accessors
// below. npcId keeps its value after an interaction ends, so npcValid has to be tested before the
// id is taken to mean an active NPC.
NpcInteraction gNpc{};
NpcMenuReportFn gReport = nullptr;
// Set while NpcMenuEndInteraction runs, so that a nested call returns at once.
u32 gEnding = 0;
// Set while OnItemUse closes the menu's UI state, to keep NpcMenuOnUiClosed from ending the
// interaction.
u32 gNoCloseHook = 0;
// The last known answer for the player's room: 1 in town, 0 outside, -1 before any room has been
// seen.
i32 gLastTownRoom = -1;

i32 OnTalk();
i32 OnTrade();
i32 OnGamble();
i32 OnHire();
i32 OnIdentify();
i32 OnResurrect();
i32 OnItemUse();
i32 OnQuestQuestion();
i32 OnTravel1();
i32 OnTravel40();
i32 OnTravel75();
i32 OnTravel109();

// One table row. The count includes the closing line that BuildMenuDialog adds by itself, so a row
// with talk and trade has a count of 3. Three entries can be given here; the last two slots start
// empty and leave space for the entries that hooks and SetResurrectEntry put in.
#define R(cls, count, s0, h0, s1, h1, s2, h2, after) \
  NpcMenuRow { cls, count, {s0, s1, s2, 0, 0}, {h0, h1, h2, nullptr, nullptr}, after }
constexpr NpcMenuHandler T = OnTalk, Tr = OnTrade, G = OnGamble, H = OnHire, I = OnIdentify;
// The order of the rows matters: the hooks, ResetTable, SetResurrectEntry's callers and
// NpcMenuOnActionReply address rows by index. A row inserted in the middle would shift all of
// those numbers.
constexpr NpcMenuRow kDefaultTable[NPC_MENU_ROWS] = {
    R(148, 3, kTalk, T, kTrade, Tr, 0, nullptr, 1),
    R(176, 2, kTalk, T, 0, nullptr, 0, nullptr, 1),
    R(146, 2, kTalk, T, 0, nullptr, 0, nullptr, 0),
    R(154, 3, kTalk, T, kTrade2, Tr, 0, nullptr, 1),
    R(177, 3, kTalk, T, kTrade, Tr, 0, nullptr, 1),
    R(199, 4, kTalk, T, kTrade, Tr, kGamble, G, 1),
    R(200, 2, kTalk, T, 0, nullptr, 0, nullptr, 1),
    R(147, 4, kTalk, T, kTrade, Tr, kGamble, G, 1),
    R(198, 3, kTalk, T, kHire, H, 0, nullptr, 1),
    R(201, 2, kTalk, T, 0, nullptr, 0, nullptr, 1),
    R(202, 3, kTalk, T, kTrade, Tr, 0, nullptr, 1),
    R(150, 2, kTalk, T, 0, nullptr, 0, nullptr, 1),
    R(178, 3, kTalk, T, kTrade2, Tr, 0, nullptr, 1),
    R(155, 2, kTalk, T, 0, nullptr, 0, nullptr, 1),
    R(175, 3, kTalk, T, 3383, OnTravel1, 0, nullptr, 1),
    R(210, 2, kTalk, T, 0, nullptr, 0, nullptr, 1),
    R(244, 3, kTalk, T, kIdentify, I, 0, nullptr, 1),
    R(265, 3, kTalk, T, kIdentify, I, 0, nullptr, 1),
    R(245, 3, kTalk, T, kIdentify, I, 0, nullptr, 1),
    R(246, 3, kTalk, T, kIdentify, I, 0, nullptr, 1),
    R(251, 2, kTalk, T, 0, nullptr, 0, nullptr, 0),
    R(367, 2, kTalk, T, 0, nullptr, 0, nullptr, 1),
    R(257, 2, kTrade2, Tr, 0, nullptr, 0, nullptr, 1),
    R(405, 3, kTrade, Tr, kGamble, G, 0, nullptr, 1),
    R(252, 4, kTalk, T, kHire, H, kTrade, Tr, 1),
    R(253, 3, kTalk, T, kTrade2, Tr, 0, nullptr, 1),
    R(254, 4, kTalk, T, kTrade, Tr, kGamble, G, 1),
    R(255, 3, kTalk, T, kTrade, Tr, 0, nullptr, 1),
    R(406, 2, kTalk, T, 0, nullptr, 0, nullptr, 1),
    R(257, 2, kTalk, T, 0, nullptr, 0, nullptr, 1),
    R(264, 3, kTalk, T, 3385, OnTravel40, 0, nullptr, 1),
    R(297, 2, kTalk, T, 0, nullptr, 0, nullptr, 1),
    R(266, 2, kTalk, T, 0, nullptr, 0, nullptr, 1),
    R(331, 2, kTalk, T, 0, nullptr, 0, nullptr, 1),
    R(408, 2, kTalk, T, 0, nullptr, 0, nullptr, 1),
    R(378, 2, kTalk, T, 0, nullptr, 0, nullptr, 1),
    R(377, 2, kTalk, T, 0, nullptr, 0, nullptr, 1),
    R(521, 2, kTalk, T, 0, nullptr, 0, nullptr, 1),
    R(520, 3, kTalk, T, kIdentify, I, 0, nullptr, 1),
    R(511, 3, kTalk, T, kTrade2, Tr, 0, nullptr, 1),
    R(513, 3, kTalk, T, kTrade, Tr, 0, nullptr, 1),
    R(512, 4, kTalk, T, kTrade, Tr, kGamble, G, 1),
    R(514, 3, kTalk, T, kGamble, G, 0, nullptr, 1),
    R(515, 2, kTalk, T, 0, nullptr, 0, nullptr, 1),
    R(527, 2, kTalk, T, 0, nullptr, 0, nullptr, 0),
    R(537, 2, kTalk, T, 0, nullptr, 0, nullptr, 0),
    R(538, 2, kTalk, T, 0, nullptr, 0, nullptr, 0),
    R(539, 2, kTalk, T, 0, nullptr, 0, nullptr, 0),
};
#undef R

// Edited in place while the program runs; never reloaded.
NpcMenuRow gTable[NPC_MENU_ROWS] = {};
// Keeps the default table from being copied again over edits already made to gTable.
bool gTableCopied = false;

// Overwrites one entry and sets the row's whole count, without moving the other entries.
// SetEntry(3, 4, 2, ...) leaves talk in slot 0 and trade in slot 1, puts the new entry in slot 2,
// and the fourth line counted is the closing one.
void SetEntry(u32 row, i32 count, u32 entry, u16 string, NpcMenuHandler handler) {
  gTable[row].entryCount = count;
  gTable[row].entryString[entry] = string;
  gTable[row].entryHandler[entry] = handler;
}

void HookRow13() { SetEntry(13, 3, 1, 3382, OnTravel40); }
void HookRow15() { SetEntry(15, 3, 1, 3384, OnTravel75); }
void HookRow11() { SetEntry(11, 3, 1, kHire, OnHire); }
void HookRow3() { SetEntry(3, 4, 2, kItemUse, OnItemUse); }
void HookRow0() { SetEntry(0, 4, 2, kQuestion, OnQuestQuestion); }
void HookRow39() { SetEntry(39, 4, 2, 22748, OnItemUse); }
void HookRow41() { SetEntry(41, 5, 3, 22749, OnItemUse); }
void HookRow43() { SetEntry(43, 3, 1, kHire, OnHire); }
void HookRow21() {
  if (ClientIsExpansionGame()) SetEntry(21, 3, 1, 22738, OnTravel109);
}

// Each line holds an NPC class, a quest, a bit of that quest, the value the bit must have, and the
// edit to make. The first one offers the travel to level 40 in row 13 when the player talks to
// class 155 with bit 0 of quest 6 set.
constexpr NpcMenuQuestHook kQuestHooks[NPC_QUEST_HOOKS] = {
    {155, 6, 0, 1, HookRow13},  {210, 14, 0, 1, HookRow15}, {150, 2, 0, 1, HookRow11},
    {154, 3, 1, 1, HookRow3},   {148, 1, 0, 1, HookRow0},   {511, 35, 1, 1, HookRow39},
    {512, 38, 1, 1, HookRow41}, {515, 36, 0, 1, HookRow43}, {367, 28, 0, 1, HookRow21},
};

void Report() {
  if (!gReport) return;
  char line[64];
  std::snprintf(line, sizeof(line), "npc state %d id %u", gNpc.state, gNpc.npcValid ? gNpc.npcId : 0u);
  gReport(line);
}

// Reports real changes only: setting the state it already has gives no line. The report reads
// npcValid and npcId, so these should be up to date before the call.
void SetState(i32 state) {
  if (gNpc.state == state) return;
  gNpc.state = state;
  Report();
}

// Looks the active NPC up by id at each call, since the unit can disappear while the interaction
// is still open. Null means no active NPC or one that has gone, and callers have to handle both.
Unit* Npc() { return gNpc.npcValid ? FindClientUnit(gNpc.npcId, UNIT_MONSTER) : nullptr; }
Unit* KnownNpc(u32 id) { return FindClientUnit(id, UNIT_MONSTER); }

// The flag is a bit index, not a mask: flag 3 tests the value 8. A class without a record has no
// flags.
bool ClassFlag(i32 cls, u32 flag) {
  const MonStatsRecord* row = DataTablesGetMonStatsRecord(cls);
  return row && (row->dwFlags >> flag & 1);
}

// A missing player unit counts as dead, so NpcMenuUpdate ends the interaction then too.
bool PlayerDead() {
  Unit* player = GetPlayerUnit();
  return !player || (player->eType == UNIT_PLAYER &&
                     (player->dwMode == kPlayerModeDeath || player->dwMode == kPlayerModeDead));
}

void ClearPlayerTarget() {
  Unit* player = GetPlayerUnit();
  if (!player || player->eType != UNIT_PLAYER || !player->uTypeData) return;
  PlayerData* data = UnitGetPlayerData(player);
  data->dwInteractPending = data->dwInteractKind = data->dwInteractUnitType = data->dwInteractUnitId = 0;
}

// Treats the record's dialog pointers as an array that starts at menuDialog. This depends on the
// eight pointers lying next to each other in NpcInteraction; a field put between them, or a ninth
// dialog without a change to kDialogs, breaks the loops over the slots.
UIDialog** Dialogs() { return &gNpc.menuDialog; }
constexpr u32 kDialogs = 8;

bool IsOurs(const UIDialog* d) {
  for (u32 i = 0; i < kDialogs; ++i)
    if (Dialogs()[i] == d) return true;
  return false;
}

// Only one dialog may be open: a new one of this module closes whatever
// dialog stands (a repeated server message asks again), logged.
bool MakeRoom(const char* what) {
  // A false result means that a dialog is still open after the attempt to close it, and the caller
  // then creates nothing. Dialogs of this module are closed through their slots so that no slot
  // keeps a stale pointer; for others, just the message log is closed.
  if (DialogGetOpenCount() == 0) return true;
  UIDialog* current = DialogGetCurrent();
  LogPrintf("NPC %s dialog asked for while a dialog is open; the open one closes first", what);
  if (current && IsOurs(current)) {
    NpcMenuCloseDialogs();
  } else if (GetUIStateUnchecked(UIStateMessageLog)) {
    SetUIState(UIStateMessageLog, 1, 0);
  }
  return DialogGetOpenCount() == 0;
}

// DialogClose is called only if the slot's dialog is the current one. The slot is cleared either
// way, so calling this on an empty or already closed slot does no harm.
void CloseDialog(UIDialog** slot) {
  if (!*slot) return;
  if (DialogGetCurrent() == *slot) DialogClose(*slot);
  *slot = nullptr;
}

// Where a dialog of the NPC stands: above the NPC on screen.
void DialogPosition(i32* x, i32* y) {
  *x = 320;
  *y = 100;
  // Without an NPC the fixed position 320, 100 stands.
  Unit* npc = Npc();
  if (!npc) return;
  i32 px = 0, py = 0;
  UnitGetPixelCoords(npc, &px, &py);
  *x = px - ViewGetRawOriginX();
  *y = py - ViewGetRawOriginY() - 150;
  // Keeps the top of the dialog on screen for an NPC near the upper edge: at 130 pixels below the
  // view's top, 130 - 150 gives -20, which becomes 20. x is not limited here.
  if (*y < 20) *y = 20;
}

// The unit's own name comes before the class name from the string table. The result is never null:
// with no unit or no record it is an empty string.
const char16_t* NpcName(Unit* npc) {
  if (!npc) return u"";
  if (npc->uTypeData) {
    const auto* data = static_cast<const MonsterData*>(npc->uTypeData);
    if (data->wszName && data->wszName[0]) return data->wszName;
  }
  const MonStatsRecord* row = DataTablesGetMonStatsRecord(npc->dwClassId);
  return row ? StringTableGetString(row->wNameStr) : u"";
}

void StopGreeting() {
  if (gNpc.greetingPlaying && gNpc.greetingSound) SoundStopById(gNpc.greetingSound);
  gNpc.greetingPlaying = 0;
  gNpc.greetingSound = 0;
}

void SendEnd(u32 type, u32 id) { SendCmdDD(kMsgEnd, type, id); }

// Ends the interaction when the NPC has gone (as the menu's first step).
void EndForMissingNpc() {
  SetState(NPC_STATE_NONE);
  InvResetSelection();
  NpcMenuEndInteraction(gNpc.npcId);
  SetUIState(UIStateNpcMenu, 1, 0);
}

// The handler of the menu's closing line and of the dialog itself. The menu dialog goes first,
// then NpcMenuClose ends the interaction with the server.
i32 CloseInteraction() {
  CloseDialog(&gNpc.menuDialog);
  NpcMenuClose();
  return 1;
}

i32 Refuse() { return 0; }

i32 OnTalk() { return NpcMenuOnTalk(); }

i32 OnHire() { return NpcMenuOnHire(); }

// Returns false, with nothing changed or sent, when the NPC is gone or has no inventory; the
// callers then end the interaction. The gamble flag is stored before the shop's UI state opens,
// and the server is told last, with 2 for gamble or 1 for trade.
bool OpenShop(u32 gamble) {
  Unit* npc = Npc();
  if (!npc || !npc->pInventory) return false;
  SetState(NPC_STATE_SHOP);
  gNpc.gamble = static_cast<i32>(gamble);
  SetUIState(UIStateShop, 0, 0);
  SendCmdDDD(kMsgAction, gamble ? 2 : 1, gNpc.npcId, 0);
  gNpc.shopOwner = GetPlayerUnit();
  return true;
}

i32 OnTrade() {
  CloseDialog(&gNpc.menuDialog);
  StopGreeting();
  if (!OpenShop(0)) NpcMenuClose();
  return 1;
}

i32 OnGamble() {
  CloseDialog(&gNpc.menuDialog);
  if (!OpenShop(1)) NpcMenuEndInteraction(gNpc.npcId);
  return 1;
}

}  // namespace

// Starts the wait that NpcMenuUpdate watches: NPC_WAIT_MS from now without a reply makes the
// client leave the game. A waitCloseTime of 0 means that no early close is asked for.
void NpcMenuShowWaitDialog() {
  if (!MakeRoom("wait")) return;
  i32 x = 0, y = 0;
  DialogPosition(&x, &y);
  gNpc.waitDialog = DialogCreate(x, y, Refuse, nullptr, 0, 0, 1, 0, 0, 0, 1);
  gNpc.waitDeadline = PlatGetTickCount() + NPC_WAIT_MS;
  gNpc.waitCloseTime = 0;
  if (!gNpc.waitDialog) return;
  DialogSetSelectStyle(gNpc.waitDialog, 0);
  DialogAddLine(gNpc.waitDialog, StringTableGetString(kWait), 15, 0, 0, 1, nullptr, 0);
}

namespace {

void ShowWaitDialog() { NpcMenuShowWaitDialog(); }

// The menu closes before the wait dialog opens, as MakeRoom would otherwise find it standing and
// log a conflict. The reply comes to NpcMenuOnActionReply, which closes the wait and opens the
// menu or an error.
i32 OnIdentify() {
  CloseDialog(&gNpc.menuDialog);
  ShowWaitDialog();
  SetState(NPC_STATE_WAIT);
  gNpc.pendingKind = 4;
  gNpc.awaitingItem = 0;
  SendCmdD(kMsgIdentify, gNpc.npcId);
  return 1;
}

i32 OnResurrect() {
  CloseDialog(&gNpc.menuDialog);
  SendCmdD(kMsgResurrect, gNpc.npcId);
  SetState(NPC_STATE_WAIT);
  ShowWaitDialog();
  return 1;
}

// Takes the id before the interaction is closed. The server gets the end of the interaction first
// and the travel request after it.
i32 Travel(u32 level) {
  CloseDialog(&gNpc.menuDialog);
  const u32 id = gNpc.npcId;
  NpcMenuClose();
  SendCmdDDD(kMsgAction, 0, id, level);
  return 1;
}
i32 OnTravel1() { return Travel(1); }
i32 OnTravel40() { return Travel(40); }
i32 OnTravel75() { return Travel(75); }
i32 OnTravel109() { return Travel(109); }

// The menu closes here but the interaction goes on. Without gNoCloseHook, closing the UI state
// would run NpcMenuOnUiClosed while the state is still NPC_STATE_MENU, and that would end the
// interaction before the item panel opens.
i32 OnItemUse() {
  CloseDialog(&gNpc.menuDialog);
  gNoCloseHook = 1;
  SetUIState(UIStateNpcMenu, 1, 0);
  gNoCloseHook = 0;
  UIReopenLockoutStamp();
  InvResetSelection();
  SetState(NPC_STATE_ITEM_USE);
  gNpc.pendingKind = 0;
  ItemUseOpenForNpc();
  return 1;
}

// While a speech runs the question stays open and the interaction is left alone. OnQuestionBack
// has the same guard but returns to the menu instead of ending.
i32 OnQuestionClosed() {
  if (gNpc.talking) return 0;
  CloseDialog(&gNpc.questionDialog);
  NpcMenuClose();
  return 1;
}

i32 OnQuestionBack() {
  if (gNpc.talking) return 0;
  CloseDialog(&gNpc.questionDialog);
  SoundPlayAtUnit(kStepSound, nullptr, 0, 0, 0);
  NpcMenuOpen();
  return 1;
}

// Reuses the closing path, so the end of the interaction is sent before the answer. The id is
// saved beforehand for the same reason as in Travel.
i32 OnQuestAnswerYes() {
  const u32 id = gNpc.npcId;
  OnQuestionClosed();
  SendCmdDDD(kMsgAction, 0, id, 0);
  return 1;
}

void OpenQuestion(u16 title) {
  if (!MakeRoom("question")) return;
  i32 x = 0, y = 0;
  DialogPosition(&x, &y);
  UIDialog* d = DialogCreate(x, y, OnQuestionBack, OnQuestionClosed, 0, 0, 1, 0, 0, 0, 1);
  gNpc.questionDialog = d;
  if (!d) return;
  DialogSetSelectStyle(d, 1);
  DialogAddLine(d, StringTableGetString(title), 21, 0, 4, 1, nullptr, 0);
  DialogAddLine(d, StringTableGetString(kYes), 15, 0, 0, 1, OnQuestAnswerYes, 1);
  DialogAddLine(d, StringTableGetString(kBack), 15, 0, 0, 1, OnQuestionBack, 1);
}

// The NPC may have gone while the menu stood, and then the interaction ends instead of asking.
i32 OnQuestQuestion() {
  CloseDialog(&gNpc.menuDialog);
  if (!Npc()) {
    EndForMissingNpc();
    return 1;
  }
  SetState(NPC_STATE_MENU);
  OpenQuestion(kQuestion);
  return 1;
}

// Where the player lands depends on the state in which the error was shown. In NPC_STATE_ERROR,
// set by NpcMenuOnActionReply, the menu opens again, or the interaction ends if pendingKind is 5.
// Any other state is taken to be a shop error and goes back to the shop.
i32 OnErrorOk() {
  TextClearHoverUnit();
  SoundPlayAtUnit(kStepSound, nullptr, 0, 0, 0);
  CloseDialog(&gNpc.errorDialog);
  if (gNpc.state == NPC_STATE_ERROR) {
    if (gNpc.pendingKind == 5) {
      NpcMenuEndInteraction(gNpc.npcId);
      SetUIState(UIStateNpcMenu, 1, 0);
    } else {
      NpcMenuOpen();
    }
    return 1;
  }
  SetState(NPC_STATE_SHOP);
  if (InvGetPanelMode() == 7) ShopLeaveMode7();
  return 1;
}

// Maps the server's result code to a string id. Codes not listed share the default line, so an
// unknown result still gives a readable dialog.
u16 ErrorString(u32 result) {
  switch (result) {
    case 7:
    case 8: return 3358;
    case 10: return 3356;
    case 11: return 3360;
    case 12: return 3362;
    case 15: return 3363;
    case 16: return 3357;
    default: return 3361;
  }
}

void ShowError(u32 result) {
  if (!MakeRoom("error")) return;
  UIDialog* d = DialogCreate(GetMouseX(), GetMouseY(), OnErrorOk, nullptr, 0, 1, 1, 0, 0, 0, 1);
  gNpc.errorDialog = d;
  if (!d) return;
  DialogSetSelectStyle(d, 1);
  DialogAddLine(d, StringTableGetString(ErrorString(result)), 21, 0, 1, 1, nullptr, 0);
  DialogAddLine(d, StringTableGetString(kErrorOk), 15, 0, 0, 1, OnErrorOk, 1);
}

// The lowest matching row wins. Class 257 has rows 22 and 29, and a search for it gives 22. The
// result is -1 for a class without a row.
i32 RowIndexOf(i32 npcClass) {
  for (u32 i = 0; i < NPC_MENU_ROWS; ++i)
    if (gTable[i].npcClass == npcClass) return static_cast<i32>(i);
  return -1;
}

// Entries stored in the row (its count less the closing line), bounded.
i32 Entries(const NpcMenuRow& row) {
  const i32 n = row.entryCount - 1;
  return n < 0 ? 0 : n > static_cast<i32>(NPC_MENU_ENTRIES) ? static_cast<i32>(NPC_MENU_ENTRIES) : n;
}

// Adds or removes the resurrect entry, for expansion games only. It goes just before the hire
// entry, or last if there is none. Row 8 starts as talk, hire with a count of 3; with the entry it
// reads talk, resurrect, hire with a count of 4, and removal shifts hire back to slot 1. Adding an
// entry already there, removing an absent one, or adding to a full row changes nothing.
void SetResurrectEntry(u32 rowIndex, bool present) {
  if (!SysIsExpansionInstalled() || !ClientIsExpansionGame()) return;
  NpcMenuRow& row = gTable[rowIndex];
  const i32 n = Entries(row);
  i32 at = -1, hire = -1;
  for (i32 i = 0; i < n; ++i) {
    if (row.entryString[i] == kResurrect) at = i;
    if (row.entryString[i] == kHire && hire < 0) hire = i;
  }
  if (!present) {
    if (at < 0) return;
    for (i32 i = at; i + 1 < n; ++i) {
      row.entryString[i] = row.entryString[i + 1];
      row.entryHandler[i] = row.entryHandler[i + 1];
    }
    row.entryString[n - 1] = 0;
    row.entryHandler[n - 1] = nullptr;
    --row.entryCount;
    return;
  }
  if (at >= 0 || n >= static_cast<i32>(NPC_MENU_ENTRIES)) return;
  const i32 place = hire >= 0 ? hire : n;
  // Runs from the end downwards so that no entry is overwritten before it has been moved.
  for (i32 i = n; i > place; --i) {
    row.entryString[i] = row.entryString[i - 1];
    row.entryHandler[i] = row.entryHandler[i - 1];
  }
  row.entryString[place] = kResurrect;
  row.entryHandler[place] = OnResurrect;
  // n was counted before the insertion: one more for the new entry and one for the closing line.
  row.entryCount = n + 2;
}

// Undoes the hooks of the previous interaction, mostly by lowering counts: an entry past the count
// stays in its slot but is not shown. Rows 8 and 24 are left to SetResurrectEntry, and row 0 keeps
// its question entry, because BuildMenuDialog decides each time whether to show it.
void ResetTable() {
  gTable[11].entryCount = 2;
  gTable[13].entryCount = 2;
  gTable[15].entryCount = 2;
  gTable[3].entryCount = 3;
  // A resurrect entry may sit in slot 1 here. Keeping it counted lets SetResurrectEntry find it,
  // and remove it if it no longer applies.
  gTable[43].entryCount = gTable[43].entryString[1] == kResurrect ? 3 : 2;
  gTable[21].entryCount = 2;
  gTable[21].entryString[1] = 0;
  gTable[21].entryHandler[1] = nullptr;
  gTable[39].entryCount = 3;
  gTable[41].entryCount = 4;
  // The identify entry is put back in full, since BuildMenuDialog and NpcMenuOnActionReply lower
  // these rows to 2 when there is nothing to identify.
  for (u32 r : {16u, 17u, 18u, 19u, 38u}) SetEntry(r, 3, 1, kIdentify, OnIdentify);
}

// Reads gNpc.questRecord, so the quest flags of the server's message have to be copied before this
// runs. NpcMenuOnInteractionMessage does that ahead of NpcMenuStartInteraction.
void ApplyQuestHooks(i32 npcClass) {
  for (const NpcMenuQuestHook& hook : kQuestHooks) {
    if (hook.npcClass != npcClass) continue;
    const bool set = QUESTRECORDGetQuestState(gNpc.questRecord, hook.quest, hook.bit) != 0;
    if (set == (hook.whenSet != 0)) hook.handler();
  }
}

// Classes that get no menu: with no speech pending or offered, NpcMenuOnInteractionMessage ends
// their interaction at once.
bool TalkOnly(i32 cls) {
  for (i32 c : {146, 527, 537, 538, 539, 521, 266, 378, 251, 377, 331, 406, 408})
    if (c == cls) return true;
  return false;
}

// For these classes NpcMenuOpen also tells the server that the menu opens, with the player's id.
bool SendsPlayerAtMenu(i32 cls) { return cls == 252 || cls == 198 || cls == 515 || cls == 150; }

void RemoveMarker(Unit* unit) {
  if (unit && GfxGetRecord(unit) && ClassFlag(unit->dwClassId, MONSTATS_FLAG_NPC))
    GfxUnitRemoveOverlay(unit, kQuestMarker);
}

// Sets the valid flag, id and class together, so that Npc() and the row lookup by class agree on
// the same unit.
void MakeActive(Unit* npc) {
  gNpc.npcValid = 1;
  gNpc.npcId = npc->dwUnitId;
  gNpc.npcClass = npc->dwClassId;
  NpcMenuSetActiveNpc(npc);
}

void CopyQuestFlags(const u8* flags) {
  QUESTRECORDCopyFromBuffer(gNpc.questRecord, flags, QUEST_RECORD_BYTES, 0);
}

}  // namespace

// ---- life ----

void NpcMenuLoad() {
  if (!gTableCopied) {
    std::memcpy(gTable, kDefaultTable, sizeof(gTable));
    gTableCopied = true;
  }
  const u16 deadName = gNpc.deadHirelingName;
  const u32 cost = gNpc.resurrectCost;
  const bool keep = gNpc.questRecord != nullptr;
  gNpc = NpcInteraction{};
  if (keep) {
    gNpc.deadHirelingName = deadName;
    gNpc.resurrectCost = cost;
  } else {
    gNpc.deadHirelingName = NPC_NO_HIRELING;
  }
  gNpc.questRecord = QUESTRECORDAlloc(nullptr, __FILE__, __LINE__);
  gNpc.gameQuestRecord = QUESTRECORDAlloc(nullptr, __FILE__, __LINE__);
  // Forgets the room of the last game, so the first room seen in a new one cannot count as leaving
  // town.
  gLastTownRoom = -1;
}

void NpcMenuFree() {
  QUESTRECORDFree(nullptr, gNpc.questRecord, __FILE__, __LINE__);
  QUESTRECORDFree(nullptr, gNpc.gameQuestRecord, __FILE__, __LINE__);
  gNpc.questRecord = gNpc.gameQuestRecord = nullptr;
  if (gNpc.shopImage) FreeArchiveFile(gNpc.shopImage);
  gNpc.shopImage = nullptr;
  NpcMenuCloseDialogs();
  TextSetSpeechEndCallback(nullptr, nullptr);
}

void NpcMenuResetAll() {
  NpcTalkResetAll();
  gNpc.deadHirelingName = NPC_NO_HIRELING;
  NpcMenuFree();
  NpcMenuLoad();
  gNpc.deadHirelingName = NPC_NO_HIRELING;
}

// ---- views ----

u32 NpcMenuGetActiveNpcId(u32* id) {
  // The id is written even when no NPC is active; the return value tells whether it may be used.
  if (id) *id = gNpc.npcId;
  return gNpc.npcValid ? 1 : 0;
}
u32 NpcMenuIsActive() { return gNpc.state != NPC_STATE_NONE; }
u32 NpcMenuIsMenuOpen() {
  return gNpc.state == NPC_STATE_MENU && FindClientUnit(gNpc.npcId, UNIT_MONSTER) ? 1 : 0;
}
u32 NpcMenuIsBusy() {
  for (u32 i = 0; i < kDialogs; ++i)
    if (Dialogs()[i]) return 1;
  return 0;
}
QuestRecord* ClientGetQuestRecord() { return gNpc.questRecord; }
QuestRecord* ClientGetGameQuestRecord() { return gNpc.gameQuestRecord; }
const NpcInteraction* NpcMenuGetInteraction() { return &gNpc; }
// Copies the defaults if nothing has been loaded yet, so a caller never sees an empty table. The
// rows returned are the live ones, and edits to them show in the menu.
NpcMenuRow* NpcMenuGetTable() {
  if (!gTableCopied) {
    std::memcpy(gTable, kDefaultTable, sizeof(gTable));
    gTableCopied = true;
  }
  return gTable;
}
const NpcMenuRow* NpcMenuFindRow(i32 npcClass) {
  const i32 i = RowIndexOf(npcClass);
  // A class without a row gets row 0, talk and trade, as in BuildMenuDialog. The result is
  // therefore never null.
  return &gTable[i < 0 ? 0 : i];
}
void NpcMenuSetReportHook(NpcMenuReportFn fn) { gReport = fn; }

NpcInteraction* NpcMenuShopRecord() { return &gNpc; }
Unit* NpcMenuGetNpc() { return Npc(); }
void NpcMenuSetState(i32 state) { SetState(state); }
void NpcMenuDialogPosition(i32* x, i32* y) { DialogPosition(x, y); }
bool NpcMenuMakeRoom(const char* what) { return MakeRoom(what); }
void NpcMenuCloseDialog(UIDialog** slot) { CloseDialog(slot); }
void NpcMenuShowError(u32 result) { ShowError(result); }
void NpcMenuMakeActive(Unit* npc) {
  if (npc) MakeActive(npc);
}
u32 NpcMenuIsTalkOnly(i32 npcClass) { return TalkOnly(npcClass) ? 1 : 0; }
void NpcMenuReportLine(const char* line) {
  if (gReport && line) gReport(line);
}

// ---- closing ----

void NpcMenuCloseDialogs() {
  for (u32 i = 0; i < kDialogs; ++i) CloseDialog(&Dialogs()[i]);
  NpcHireCloseDialog();
}

// Called when the UI closes from outside, and again from within this module's own closing calls.
// What it ends depends on the state: the menu ends the interaction, the shop states go through
// NpcShopClose, and item use closes its own panel. In any other state a running speech is what
// decides whether there is an interaction to end.
void NpcMenuOnUiClosed() {
  if (gNoCloseHook) return;
  switch (gNpc.state) {
    case NPC_STATE_MENU:
      gNpc.talking = 0;
      SetState(NPC_STATE_NONE);
      InvResetSelection();
      NpcMenuEndInteraction(gNpc.npcId);
      SetUIState(UIStateNpcMenu, 1, 0);
      break;
    case NPC_STATE_SHOP:
    case NPC_STATE_SHOP_CONFIRM:
    case NPC_STATE_SHOP_WAIT:
    case NPC_STATE_SHOP_ERROR:
      NpcShopClose();
      ShopResetPanel();
      break;
    case NPC_STATE_ITEM_USE:
      SetUIState(UIStateItemUse, 1, 0);
      break;
    default:
      if (gNpc.talking) {
        gNpc.talking = 0;
        NpcMenuClose();
      }
      break;
  }
  NpcMenuCloseDialogs();
  SetState(NPC_STATE_NONE);
}

// The state is dropped before the UI state closes, so a close hook reached from here finds
// NPC_STATE_NONE and takes its default branch instead of the menu branch.
void NpcMenuClose() {
  SetState(NPC_STATE_NONE);
  InvResetSelection();
  NpcMenuEndInteraction(gNpc.npcId);
  SetUIState(UIStateNpcMenu, 1, 0);
}

void NpcShopClose() {
  SetUIState(UIStateShop, 1, 0);
  NpcMenuClose();
}

void NpcMenuReleaseNpc(u32 id) {
  if (Unit* npc = KnownNpc(id)) {
    // The NPC's store items go; its hireling offers come with the hire list.
    if (npc->pInventory) {
      while (Unit* item = INVENTORYGetFirstItem(npc->pInventory)) {
        const u32 itemId = item->dwUnitId;
        RemoveClientUnit(itemId, UNIT_ITEM);
        // If the removal left the same item first, the loop would never finish, so it stops there.
        if (INVENTORYGetFirstItem(npc->pInventory) == item) break;
      }
    }
  }
  StopGreeting();
}

void NpcMenuEndInteraction(u32 id) {
  // Closing UI state 8 comes back here through its close hook: once is enough.
  if (gEnding) return;
  // Everything below up to the reset of gEnding runs once per ending. There must be no early
  // return in between, or later interactions could not be ended.
  gEnding = 1;
  ClearPlayerTarget();
  NpcMenuReleaseNpc(id);
  Unit* npc = KnownNpc(id);
  if (npc) npc->dwFlags |= kUnitFlagTalked;
  SendEnd(UNIT_MONSTER, id);
  TextEndSpeechAndList();
  TextSetSpeechEndCallback(nullptr, nullptr);
  gNpc.talking = 0;
  gNpc.npcValid = 0;
  NpcHireClearOffers();
  NpcMenuSetActiveNpc(nullptr);
  SetUIState(UIStateNpcMenu, 1, 0);
  // Found again by id, since the pointer from before is not relied on across the calls above. If
  // the NPC has gone in the meantime, its flag and mode are left alone.
  npc = KnownNpc(id);
  if (npc && npc->uTypeData) {
    static_cast<MonsterData*>(npc->uTypeData)->dwClientFlags &= ~1u;
    ClientUnitSetMode(npc, kNpcModeNeutral);
  }
  gEnding = 0;
  Report();
}

void NpcMenuEndTalk(u32 id) {
  NpcMenuEndInteraction(id);
  if (Unit* npc = KnownNpc(id)) npc->dwFlags |= kUnitFlagTalked;
}

void NpcMenuSendAction(u32 value) {
  gNpc.awaitingItem = 0;
  SendCmdDDD(kMsgAction, 0, gNpc.npcId, value);
}

// ---- starting ----

void NpcMenuStartInteraction(Unit* npc, u32 afterSpeech) {
  ClientResetMouseState();
  if (!npc) {
    NpcMenuClose();
    return;
  }
  // A repeated start with the active NPC is ignored, which keeps the open menu. With a different
  // NPC active, this call just closes that interaction and returns; the new one is not started. If
  // the old NPC is no longer known, the new interaction goes on. After a speech these checks are
  // skipped, as the same NPC is then expected.
  if (!afterSpeech && gNpc.npcValid) {
    if (gNpc.npcId == npc->dwUnitId) return;
    if (KnownNpc(gNpc.npcId)) {
      NpcMenuClose();
      return;
    }
  }
  // Reported once the NPC is the active one.
  gNpc.state = NPC_STATE_MENU;
  gNpc.pendingKind = 0;
  UICloseAllPanels(0, 0);
  MakeActive(npc);
  Report();
  npc->dwFlags &= ~kUnitFlagTalked;
  // The hooks have to come before SetResurrectEntry. HookRow11 writes hire straight into slot 1
  // and would overwrite a resurrect entry there; in this order hire is moved to slot 2 and both
  // are kept.
  ApplyQuestHooks(npc->dwClassId);
  StopGreeting();
  switch (npc->dwClassId) {
    case 198: SetResurrectEntry(8, gNpc.deadHirelingName != NPC_NO_HIRELING); break;
    case 150:
      // From player level 8 on, class 150 offers hire whatever its quest hook decided. Doing it
      // twice gives the same row.
      if (Unit* player = GetPlayerUnit())
        if (StatsGetUnitStat(player, kPlayerLevelStat, 0) >= 8) HookRow11();
      SetResurrectEntry(11, gNpc.deadHirelingName != NPC_NO_HIRELING);
      break;
    case 252: SetResurrectEntry(24, gNpc.deadHirelingName != NPC_NO_HIRELING); break;
    case 367: SetResurrectEntry(21, gNpc.deadHirelingName != NPC_NO_HIRELING); break;
    case 515: SetResurrectEntry(43, gNpc.deadHirelingName != NPC_NO_HIRELING); break;
    default: break;
  }
  // After a speech the menu's state may still be open: opening it again
  // would be refused as its own conflict.
  if (!GetUIState(UIStateNpcMenu) && !SetUIState(UIStateNpcMenu, 0, 0)) {
    SetState(NPC_STATE_NONE);
    npc->dwFlags |= kUnitFlagTalked;
    SendEnd(UNIT_MONSTER, gNpc.npcId);
    gNpc.npcValid = 0;
    NpcMenuReleaseNpc(gNpc.npcId);
    return;
  }
  NpcMenuOpen();
  if (!afterSpeech) NpcTalkPlayGreeting(npc);
}

namespace {
void BuildMenuDialog(Unit* npc);
}  // namespace

void NpcMenuOpen() {
  Unit* npc = Npc();
  if (!npc) {
    EndForMissingNpc();
    return;
  }
  if (gNpc.menuDialog) {
    LogPrintf("NPC menu asked for while it is open; it opens again");
    CloseDialog(&gNpc.menuDialog);
  }
  // Sent each time the menu opens, so also when the player comes back to it from a question or an
  // error. NpcMenuOnResolutionChange calls BuildMenuDialog directly to avoid this.
  if (SendsPlayerAtMenu(gNpc.npcClass)) {
    Unit* player = GetPlayerUnit();
    SendCmdDDD(kMsgAction, 3, gNpc.npcId, player ? player->dwUnitId : 0xFFFFFFFFu);
  }
  BuildMenuDialog(npc);
}

// The menu is built again for the new screen, without asking the server.
void NpcMenuOnResolutionChange() {
  if (!gNpc.menuDialog) return;
  CloseDialog(&gNpc.menuDialog);
  if (Unit* npc = Npc()) BuildMenuDialog(npc);
}

namespace {
// Builds the dialog from the NPC's row in gTable: name, entries, closing line. It also writes to
// the table, as the identify entry's count follows the number of unidentified items.
void BuildMenuDialog(Unit* npc) {
  if (!MakeRoom("menu")) return;
  i32 x = 0, y = 0;
  DialogPosition(&x, &y);
  UIDialog* d = DialogCreate(x, y, CloseInteraction, CloseInteraction, 0, 0, 1, 0, 0, 0, 1);
  gNpc.menuDialog = d;
  if (!d) return;
  DialogSetSelectStyle(d, 1);
  DialogAddLine(d, NpcName(npc), 21, 0, 4, 1, nullptr, 0);
  const i32 index = RowIndexOf(gNpc.npcClass);
  NpcMenuRow& row = gTable[index < 0 ? 0 : index];
  SetState(NPC_STATE_MENU);
  // Taken before the loop, so changes to entryCount inside it affect the next build and not this
  // one.
  const i32 n = Entries(row);
  for (i32 i = 0; i < n; ++i) {
    // Room is kept for the closing line.
    if (d->lineCount >= static_cast<i32>(DIALOG_LINES) - 1) break;
    const u16 string = row.entryString[i];
    char16_t text[DIALOG_LINE_CHARS] = {};
    Unicode::strncpy(text, StringTableGetString(string), DIALOG_LINE_CHARS - 1);
    if (string == kResurrect) {
      // One stored name id has a replacement of its own; the other ids are looked up as they are.
      // The "sd" gives the argument types, a string and then an integer, and has to match what is
      // passed.
      const u16 nameId = gNpc.deadHirelingName == kMercenaryName ? kMercenaryFallback : gNpc.deadHirelingName;
      Unicode::sprintfChecked(DIALOG_LINE_CHARS, text, StringTableGetString(kResurrectLine), "sd",
                              StringTableGetString(nameId), static_cast<i32>(gNpc.resurrectCost));
    } else if (string == kIdentify) {
      Unit* player = GetPlayerUnit();
      const i32 count = player ? INVENTORYCountUnidentifiedItems(player) : 0;
      if (count == 0) {
        // With nothing to identify the entry is skipped, and a count of 2 leaves talk and the
        // closing line.
        row.entryCount = 2;
        continue;
      }
      row.entryCount = 3;
      // The price is shown only while bits 0 and 1 of quest 4 are both clear: 100 per item, so 3
      // items show 300. Otherwise the plain text copied above stays. The copy stops 12 characters
      // short of the buffer so that the number still fits, and the append is limited to what is
      // left.
      if (!QUESTRECORDGetQuestState(gNpc.questRecord, 4, 0) && !QUESTRECORDGetQuestState(gNpc.questRecord, 4, 1)) {
        Unicode::strncpy(text, StringTableGetString(kIdentifyCost), DIALOG_LINE_CHARS - 12);
        char16_t number[12] = {};
        StringTableFormatInt(number, count * 100, 12);
        Unicode::strncat(text, number, DIALOG_LINE_CHARS - 1 - Unicode::strlen(text));
      }
    } else if (string == kQuestion) {
      // Bit 0 of quest 41 hides the question for good. Without it, the question needs bit 1 or
      // difficulty 2.
      const bool shown = !QUESTRECORDGetQuestState(gNpc.questRecord, 41, 0) &&
                         (QUESTRECORDGetQuestState(gNpc.questRecord, 41, 1) || ClientGetDifficulty() == 2);
      if (!shown) continue;
    }
    DialogAddLine(d, text, 15, 0, 0, 1, row.entryHandler[i], 1);
  }
  DialogAddLine(d, StringTableGetString(kLeave), 15, 0, 0, 1, CloseInteraction, 1);
}
}  // namespace

// ---- server messages ----

void NpcMenuOnInteractionMessage(const u8* m) {
  const u32 type = m[1];
  const u32 id = KLoad32(m + 2);
  const u8 endType = m[6];
  const u8* flags = m + 7;
  // Type 6 brings quest flags alone and names no unit, so it is handled before the lookup.
  if (type == 6) {
    CopyQuestFlags(flags);
    return;
  }
  // The type comes from the message, so it is checked against CLIENT_UNIT_TYPES before being used
  // for a lookup. An unknown unit is answered with an end.
  Unit* npc = type < CLIENT_UNIT_TYPES ? FindClientUnit(id, type) : nullptr;
  if (!npc) {
    ClearPlayerTarget();
    SendEnd(endType, id);
    NpcMenuReleaseNpc(id);
    return;
  }
  ClientForEachMonsterUnit(RemoveMarker);
  npc->dwFlags |= kUnitFlagTalked;
  gNpc.saidCount = 0;
  CopyQuestFlags(flags);
  // Has to come before NpcMenuStartInteraction, whose hooks build on the default counts.
  ResetTable();
  SendCmdDD(kMsgInteract, type, id);
  ClientResetMouseState();
  // Without a received text list there is nothing pending and nothing offered.
  TextList* list = TextGetNpcTextList();
  if (!list) LogPrintf("NPC %u interaction without its text list; no speech pending or offered", id);
  const u16 pending = list ? TextGetKind0Id(list, 0) : TEXT_NO_ID;
  const i32 cls = npc->dwClassId;
  const bool interacts = ClassFlag(cls, MONSTATS_FLAG_INTERACT);
  if (interacts && cls != 527 && cls != 537 && cls != 538 && cls != 539 && npc->hPath) ClientUnitFaceControlUnit(npc);
  gNpc.gamble = 0;
  Unit* player = GetPlayerUnit();
  // With an item on the cursor no interaction begins. The NPC is made active first so that the end
  // is sent with its id.
  if (player && player->pInventory && INVENTORYGetCursorItem(player->pInventory)) {
    MakeActive(npc);
    NpcMenuEndInteraction(gNpc.npcId);
    SetUIState(UIStateNpcMenu, 1, 0);
    return;
  }
  if (pending != TEXT_NO_ID) {
    NpcTalkStartForced(npc, pending);
    return;
  }
  const u16 offered = list ? TextGetKind1Id(list, 0) : TEXT_NO_ID;
  if (cls != 527 && GetControlUnit() && GetControlUnit()->hPath) ClientControlUnitFace(npc);
  if (npc->hPath && npc->eType == UNIT_MONSTER) PathClearSteps(static_cast<UnitPath*>(npc->hPath));
  if (offered != TEXT_NO_ID) {
    InvResetSelection();
    gNpc.currentSpeech = offered;
    NpcTalkOpenWithPrompt(npc);
    return;
  }
  if (!interacts) {
    NpcMenuEndInteraction(gNpc.npcId);
    SetUIState(UIStateNpcMenu, 1, 0);
    return;
  }
  if (TalkOnly(cls)) {
    MakeActive(npc);
    NpcMenuEndInteraction(gNpc.npcId);
    SetUIState(UIStateNpcMenu, 1, 0);
    return;
  }
  InvResetSelection();
  UICloseAllPanels(0, 0);
  NpcMenuStartInteraction(npc, 0);
}

void ClientSetGameQuestRecord(const u8* m) {
  QUESTRECORDCopyFromBuffer(gNpc.gameQuestRecord, m + 1, QUEST_RECORD_BYTES, 0);
}

// Types 2, 4 and 6 close the panels and leave the NPC state alone; type 1 ends the NPC
// interaction, and other types are ignored. Outside the menu state the work goes to
// NpcMenuOnUiClosed, which knows how to close the shop and item panels.
void NpcMenuOnEndMessage(const u8* m) {
  const u32 type = m[1];
  if (type == 2 || type == 4 || type == 6) {
    UICloseAllPanels(1, 0);
    return;
  }
  if (type != 1) return;
  if (Unit* unit = KnownNpc(KLoad32(m + 2))) unit->dwFlags |= kUnitFlagTalked;
  if (gNpc.state == NPC_STATE_MENU) {
    gNpc.talking = 0;
    NpcMenuClose();
  } else {
    NpcMenuOnUiClosed();
  }
  SetState(NPC_STATE_NONE);
}

void NpcMenuOnQuestMarker(const u8* m) {
  const u32 type = m[1];
  Unit* unit = type < CLIENT_UNIT_TYPES ? FindClientUnit(KLoad32(m + 2), type) : nullptr;
  if (!unit) return;
  if (unit->eType == UNIT_MONSTER && unit->dwClassId == 534) {
    const auto* data = static_cast<const MonsterData*>(unit->uTypeData);
    SoundPlayAtUnit(data && data->dwAiParam != 0xFFFFFFFFu ? 4603 : 4607, unit, 0, 0, 0);
  }
  // The NPC the player is talking to gets no marker.
  const bool active = gNpc.npcValid && unit->eType == UNIT_MONSTER && unit->dwUnitId == gNpc.npcId;
  if (active) return;
  // A unit the server names may have no picture to mark.
  if (GfxGetRecord(unit)) GfxUnitAddOverlay(unit, kQuestMarker, OVERLAY_KIND_LOOP, 0, 0, 0, 0, 0);
  if (unit->eType == UNIT_MONSTER && unit->dwClassId == 331 && !gNpc.npcValid && gNpc.questRecord &&
      !QUESTRECORDGetQuestState(gNpc.questRecord, 12, 8) && !QUESTRECORDGetQuestState(gNpc.questRecord, 12, 1)) {
    // Static because the lambda captures nothing and can still reach it this way. It keeps its
    // value between calls, hence the reset on the next line.
    static bool found;
    found = false;
    ClientForEachObjectUnit([](Unit* o) {
      if (o->dwClassId == 318 && o->dwMode == 2) found = true;
    });
    // Plays only if no object of class 318 is in mode 2.
    if (!found) SoundPlayAtUnit(3983, unit, 0, 0, 0);
  }
}

void NpcMenuOnResurrectInfo(const u8* m) {
  gNpc.deadHirelingName = KLoad16(m + 1);
  gNpc.resurrectCost = KLoad16(m + 3);
  // Only removal is done here, at once for all five rows. The entry is added when the next
  // interaction starts and SetResurrectEntry sees a name.
  if (gNpc.deadHirelingName == NPC_NO_HIRELING)
    for (u32 row : {11u, 8u, 24u, 21u, 43u}) SetResurrectEntry(row, false);
}

void NpcMenuOnActionReply(u32 result) {
  CloseDialog(&gNpc.waitDialog);
  // Runs before the menu opens again, while the NPC is still the active one.
  if (result == 5) HireStart();
  if (result == 3 || result == 5 || result == 6) {
    Unit* npc = Npc();
    const i32 cls = npc ? npc->dwClassId : -1;
    if (cls == 244 || cls == 245 || cls == 246 || cls == 265 || cls == 520)
      for (u32 r : {16u, 17u, 18u, 19u, 38u}) gTable[r].entryCount = 2;
    NpcMenuOpen();
    return;
  }
  // The state is set before the dialog, because OnErrorOk reads it to decide between the menu and
  // the shop.
  SetState(NPC_STATE_ERROR);
  ShowError(result);
}

void NpcMenuOnLeaveTown(Unit* unit) {
  if (!unit || unit != GetPlayerUnit()) return;
  NpcTalkOnLeaveTown();
  if (gNpc.npcValid && Npc()) {
    SetState(NPC_STATE_NONE);
    InvResetSelection();
    NpcMenuEndInteraction(gNpc.npcId);
    SetUIState(UIStateNpcMenu, 1, 0);
  }
  // Also clears an NPC that is no longer known and was skipped above.
  gNpc.npcValid = 0;
}

// Reacts to the change from town to outside. A null room is ignored and the last value kept, so
// town, no room, outside still counts as leaving, while a first room outside town does not.
void NpcMenuTrackPlayerRoom(GameRoom* room) {
  const i32 town = room ? static_cast<i32>(DungeonIsTownRoom(room) != 0) : -1;
  if (town < 0) return;
  if (gLastTownRoom == 1 && town == 0) NpcMenuOnLeaveTown(GetPlayerUnit());
  gLastTownRoom = town;
}

// Ends the interaction if the player is dead or the NPC is missing or dead, and otherwise serves
// the first open dialog in a fixed order.
void NpcMenuUpdate() {
  Unit* npc = Npc();
  if (PlayerDead() || !gNpc.npcValid || !npc || npc->dwMode == kNpcModeDead) {
    NpcMenuCloseDialogs();
    SetState(NPC_STATE_NONE);
    InvResetSelection();
    NpcMenuEndInteraction(gNpc.npcId);
    SetUIState(UIStateNpcMenu, 1, 0);
    return;
  }
  if (gNpc.topicsDialog) {
    DialogDraw(gNpc.topicsDialog);
    return;
  }
  if (gNpc.questionDialog) {
    DialogDraw(gNpc.questionDialog);
    return;
  }
  if (gNpc.menuDialog) {
    ClientResetMouseState();
    DialogDraw(gNpc.menuDialog);
    return;
  }
  if (gNpc.errorDialog) {
    DialogDraw(gNpc.errorDialog);
    return;
  }
  if (gNpc.waitDialog) {
    // Plays the sound once for class 514; idleSoundDone holds it back on the following frames.
    if (!gNpc.idleSoundDone && gNpc.npcClass == 514) {
      SoundPlayAtUnit(4560, nullptr, 0, 0, 0);
      gNpc.idleSoundDone = 1;
    }
    const u32 now = PlatGetTickCount();
    // The differences are taken as signed so that the tick counter may wrap: with a deadline of
    // 0x10 and now at 0xFFFFFFF0 the result is -32, still waiting. The early close applies only
    // when the game type is not 0 and a close time has been set.
    if (ClientGetGameType() != 0 && gNpc.waitCloseTime && static_cast<i32>(now - gNpc.waitCloseTime) >= 0) {
      CloseDialog(&gNpc.waitDialog);
    } else if (static_cast<i32>(now - gNpc.waitDeadline) > 0) {
      // No answer came in time. The dialog closes and the client leaves the game without quitting
      // the program.
      LogPrintf("NPC request unanswered for %u ms; leaving the game", NPC_WAIT_MS);
      CloseDialog(&gNpc.waitDialog);
      SendLeaveGame();
      ClientSetQuitProgram(0);
      ClientSetLeaveRequested(1);
      ClientSetGameEnding();
    }
    return;
  }
  if (gNpc.confirmDialog) {
    DialogDraw(gNpc.confirmDialog);
    return;
  }
  if (gNpc.hireDialog) DialogDraw(gNpc.hireDialog);
  else if (gNpc.promptDialog) DialogDraw(gNpc.promptDialog);
}
