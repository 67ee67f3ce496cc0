// The NPC interaction: the record of the NPC the player deals with, the
// tables of every NPC class's menu, how an interaction starts and ends, the
// menu dialog and its entries, the wait and error dialogs every request
// shares, the client's two quest records and the server messages behind it.
#pragma once

#include "Platform/PlatTypes.h"

#include "VqCommon/QuestRecord/QuestRecord.h"

struct Unit;
struct UIDialog;

inline constexpr u32 NPC_MENU_ROWS = 48;
inline constexpr u32 NPC_MENU_ENTRIES = 5;
inline constexpr u32 NPC_QUEST_HOOKS = 9;
inline constexpr u16 NPC_NO_HIRELING = 0xFFFF;
inline constexpr u32 NPC_WAIT_MS = 60000;
inline constexpr u32 NPC_HIRE_OFFERS = 10;

using NpcMenuHandler = i32 (*)();

struct NpcMenuRow {
  i32 npcClass;
  i32 entryCount;  // entries + 1: the closing line is not stored
  u16 entryString[NPC_MENU_ENTRIES];
  NpcMenuHandler entryHandler[NPC_MENU_ENTRIES];
  u8 opensAfterSpeech;
};

struct NpcMenuQuestHook {
  i32 npcClass;
  i32 quest;
  i32 bit;
  i32 whenSet;
  void (*handler)();
};

// Interaction states.
enum : i32 {
  NPC_STATE_NONE = 0,
  NPC_STATE_MENU = 1,
  NPC_STATE_SHOP = 3,
  NPC_STATE_SHOP_CONFIRM = 4,
  NPC_STATE_SHOP_WAIT = 5,
  NPC_STATE_SHOP_ERROR = 6,
  NPC_STATE_ITEM_USE = 7,
  NPC_STATE_WAIT = 10,
  NPC_STATE_ERROR = 12,
};

// A candidate the NPC offers for hire.
struct HirelingOffer {
  u16 nameId;
  u32 seed;
  i32 used;
};

class ListBoxWrapper;

struct NpcInteraction {
  i32 state;
  u8 talking;
  i32 npcValid;
  u32 npcId;
  i32 npcClass;
  i32 pendingKind;  // 1 buy, 2 sell, 3 repair, 4 identify, 5 hire
  i32 gamble;
  Unit* shopOwner;
  u32 waitDeadline;
  u32 waitCloseTime;
  UIDialog* menuDialog;
  UIDialog* topicsDialog;
  UIDialog* questionDialog;
  UIDialog* confirmDialog;
  UIDialog* errorDialog;
  UIDialog* waitDialog;
  UIDialog* hireDialog;
  UIDialog* promptDialog;
  u32 greetingPlaying;
  u32 greetingSound;
  u32 idleSoundDone;
  u16 deadHirelingName;
  u32 resurrectCost;
  QuestRecord* questRecord;
  QuestRecord* gameQuestRecord;
  u32 awaitingItem;
  // The shop's transaction in flight and its pacing.
  u8 transactionPending;
  u32 itemId;  // 0 for repair-all
  i32 price;
  i32 soldFromCursor;
  i32 purchaseSound;
  u32 lastSendTime;
  u32 lastFailTime;
  u32 failCount;
  u32 lastRepairAllTime;
  u8 reply[15];
  char16_t priceText[40];
  struct CelFile* shopImage;
  // Talk and quest speech.
  u8 talkRolled;
  u16 currentSpeech;  // 0xFFFF none
  u16 nextSpeech;
  u16 topicSpeech;
  i32 talkRowIndex;
  u16 saidList[9];
  u16 saidCount;
  // The hire list.
  HirelingOffer offers[NPC_HIRE_OFFERS];
  i32 selectedOffer;
  u32 hireNpcId;
  ListBoxWrapper* hireList;
};

// ---- the panels' life ----
void NpcMenuLoad();
void NpcMenuFree();
// The game's end: no dead hireling, the module freed and loaded again.
void NpcMenuResetAll();
// The draw pass while UI state 8 is open.
void NpcMenuUpdate();

// ---- what others ask ----
// 1 while an NPC is the active one (its id in *id).
u32 NpcMenuGetActiveNpcId(u32* id);
u32 NpcMenuIsActive();
u32 NpcMenuIsMenuOpen();
u32 NpcMenuIsBusy();
QuestRecord* ClientGetQuestRecord();
QuestRecord* ClientGetGameQuestRecord();
// UI state 8, 12 or 14 closed.
void NpcMenuOnUiClosed();
void NpcMenuCloseDialogs();
void NpcMenuClose();
void NpcShopClose();
void NpcMenuEndInteraction(u32 npcId);
void NpcMenuEndTalk(u32 npcId);
void NpcMenuReleaseNpc(u32 npcId);
void NpcMenuSendAction(u32 value);
void NpcMenuStartInteraction(Unit* npc, u32 afterSpeech);
void NpcMenuOpen();
// The resolution switch: an open menu is built anew for the screen.
void NpcMenuOnResolutionChange();
void NpcMenuOnLeaveTown(Unit* unit);
// Each frame with the controlled player's room: a step out of town leaves it.
struct GameRoom;
void NpcMenuTrackPlayerRoom(GameRoom* room);

// ---- server messages ----
void NpcMenuOnInteractionMessage(const u8* message);  // 0x28, 103 bytes
void ClientSetGameQuestRecord(const u8* message);      // 0x29, 97 bytes
void NpcMenuOnEndMessage(const u8* message);          // 0x62, 7 bytes
void NpcMenuOnQuestMarker(const u8* message);         // 0x8A, 6 bytes
void NpcMenuOnResurrectInfo(const u8* message);       // 0x9B, 7 bytes
void NpcMenuOnActionReply(u32 result);

// ---- what the shop shares ----
NpcInteraction* NpcMenuShopRecord();
// The active NPC while it is known to the client.
Unit* NpcMenuGetNpc();
void NpcMenuSetState(i32 state);
// Where the module's dialogs stand; room for a new one (an open one of the
// module closes first, logged).
void NpcMenuDialogPosition(i32* x, i32* y);
bool NpcMenuMakeRoom(const char* what);
void NpcMenuCloseDialog(UIDialog** slot);
void NpcMenuShowWaitDialog();
void NpcMenuShowError(u32 result);
// The NPC becomes the active one.
void NpcMenuMakeActive(Unit* npc);
u32 NpcMenuIsTalkOnly(i32 npcClass);
// A line for the report hook, when one is set.
void NpcMenuReportLine(const char* line);

// ---- the hire list ----
// The menu's hire entry: opens the list, or closes an open one back to the menu.
i32 NpcMenuOnHire();
// The list box's activation, its back line and the confirmation.
i32 NpcHireOnSelect();
i32 NpcHireOnBack();
void NpcHireConfirm();
void NpcMenuSendHire();
// An open list closes and the menu reopens.
void NpcMenuCloseHireList();
// The hire dialog closes and its list box goes, when open.
void NpcHireCloseDialog();
void NpcHireAddOffer(u16 nameId, u32 seed);  // 0x4E
void NpcHireClearOffers();                   // 0x4F

// ---- views for tests and the probe ----
const NpcInteraction* NpcMenuGetInteraction();
NpcMenuRow* NpcMenuGetTable();
const NpcMenuRow* NpcMenuFindRow(i32 npcClass);
// "npc state S id ID" at each change of the interaction state.
using NpcMenuReportFn = void (*)(const char* line);
void NpcMenuSetReportHook(NpcMenuReportFn fn);
