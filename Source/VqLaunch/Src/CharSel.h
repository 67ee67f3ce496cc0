// The character selection screen: the character list in fixed slots (two
// columns of four rows with the expansion, else one column), keys, clicks
// and scrolling, and the rules of choosing, deleting and converting.
#pragma once

#include <string>
#include <vector>

#include "Platform/PlatTypes.h"

struct CharacterListEntry;

enum : u32 { CHARSEL_SLOTS_TWO_COLUMN = 8, CHARSEL_SLOTS_ONE_COLUMN = 5, CHARSEL_SLOTS_ONLINE = 4 };
inline constexpr u32 CHARSEL_DOUBLE_CLICK_MS = 500;

// What a choice led to.
enum : u32 {
  CHARSEL_NOTHING = 0,
  CHARSEL_CREATE = 1,      // the creation screen opened
  CHARSEL_MORE = 2,        // the more row's message shown
  CHARSEL_REFUSED = 3,     // a dead hardcore character in a local game
  CHARSEL_DIFFICULTY = 4,  // the difficulty dialog opened
  CHARSEL_STARTED = 5,
};

// The layout the screen builds: two columns when the expansion is installed;
// online play (realm or open service) makes room for the realm box.
void CharacterSelectSetLayout(bool twoColumn, bool online);
bool CharacterSelectTwoColumn();
i32 CharacterSelectSlotCount();
i32 CharacterSelectSlotY(i32 slot);
// Two columns: the scroll bar's steps (one per screen row past the slots).
i32 CharacterSelectScrollRange();
i32 CharacterSelectScrollValue();

// Keys by their virtual codes (Home, End, arrows); others do nothing.
void CharacterSelectKey(u32 key);
// A left press on the slot at the tick count.
void CharacterListClick(i32 slot, u32 now);
void CharacterListScrollUp();
void CharacterListScrollDown();
void CharacterListScrollbarChanged(i32 value);

u32 CharacterChoose();
// The difficulty dialog's buttons for the character flags: 1 normal, 2 with
// nightmare, 3 with hell; 1 also means no dialog is shown.
u32 CharacterDifficultiesOffered(u16 flags);
void CharacterChooseDifficulty(u32 difficulty);
void CharacterDeleteConfirmed();
// 1 converted, 0 refused or failed.
u32 CharacterConvertToExpansion();

// The realm's remaining days as a slot line: false when more than 60 are left
// or there is no expiry.
bool CharacterDaysLine(u32 expiry, u32 now, std::u16string* text, i32* colour);
struct CharacterSlotLine {
  std::u16string text;
  i32 colour;
};
// The lines a row's slot shows.
std::vector<CharacterSlotLine> CharacterSlotLines(const CharacterListEntry& entry, u32 now);

// Screen state the launcher and its popups share.
bool CharacterSelectBusy();
bool CharacterSelectFull();
i32 CharacterSelectDeletions();
// The realm the list was last filled for (the creation screen uses it).
const char* PreferredRealmGet();
void PreferredRealmSet(const char* realm);
// The list refilled for the realm by the play path.
void CharacterListFill(const char* realmName);

// Online: the realm fetch's 50 ms step (the screen's timer calls it), and
// whether the last fetch failed.
void CharacterSelectRealmTick();
bool CharacterSelectRealmFetchFailed();
// The fetch's status line as shown (empty for none).
std::u16string CharacterSelectRealmStatus();
// The realm choice: open, a line picked (its list shown at once), accepted
// (the preferred realm stored) or cancelled.
void RealmChoiceOpen();
void RealmChoicePick(i32 line);
void RealmChoiceAccept();
void RealmChoiceCancel();

// The screen's control actions (the control table names them).
struct ControlRecord;
struct MSGPARAMS;
u32 CharacterSelectOkAction(ControlRecord* control, MSGPARAMS* message);
u32 CharacterSelectExitAction(ControlRecord* control, MSGPARAMS* message);
u32 CharacterSelectCreateAction(ControlRecord* control, MSGPARAMS* message);
u32 CharacterSelectDeleteAction(ControlRecord* control, MSGPARAMS* message);
u32 CharacterSelectConvertAction(ControlRecord* control, MSGPARAMS* message);
u32 CharacterSelectSlotAction(ControlRecord* control, MSGPARAMS* message);
u32 CharacterSelectScrollUpAction(ControlRecord* control, MSGPARAMS* message);
u32 CharacterSelectScrollDownAction(ControlRecord* control, MSGPARAMS* message);
u32 CharacterSelectKeyAction(ControlRecord* control, MSGPARAMS* message);
u32 CharacterSelectPopupYesAction(ControlRecord* control, MSGPARAMS* message);
u32 CharacterSelectPopupNoAction(ControlRecord* control, MSGPARAMS* message);
u32 CharacterSelectDifficultyAction(ControlRecord* control, MSGPARAMS* message);
void CharacterListDraw();
void CharacterListSelectionUpdate();
// Online play picks the default character until the realm's list is fetched
// on this screen.
// One column: the selected character's copy with its preview figure (null
// when no character is selected).
const CharacterListEntry* CharacterSelectPreview();
u32 CharacterSelectRealmTimerAction(ControlRecord* control, MSGPARAMS* message);
u32 CharacterSelectRealmButtonAction(ControlRecord* control, MSGPARAMS* message);
u32 CharacterSelectRealmListAction(ControlRecord* control, MSGPARAMS* message);
u32 CharacterSelectRealmOkAction(ControlRecord* control, MSGPARAMS* message);
u32 CharacterSelectRealmCancelAction(ControlRecord* control, MSGPARAMS* message);
