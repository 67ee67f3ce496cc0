// The lobby's join pane: the list of games the character may join, the
// selected game's information and the join itself, through the realm for a
// realm character and straight to the host for an open one.
#pragma once

#include "Platform/PlatTypes.h"

struct ControlRecord;
struct MSGPARAMS;

inline constexpr u32 GAME_LIST_MAX = 1000;

struct GameListEntry {
  char name[16];
  char description[32];
  u16 players;
  u16 token;  // the realm's game id, 1 for an open game
  u32 address;  // an open game's host, network order
};

// `GameListOpen`, `GameListRefresh`, `GameListAdd`, `GameListShow`,
// `GameInfoShow`, `GameInfoTick` and `GameListClose` are declared with the
// other panes in MultiChat.h.

// The service's open-game reply (a count, then the records) taken into the
// received list; records that do not end inside `size` are not read.
void GameListAddOpen(const u8* reply, u32 size);
// Whether the character may join an open game of this game text.
bool OpenGameAllowed(const char* gameText);
// Join game, Enter in a field or a double click: true when a join went out.
bool GameJoinPressed();
bool MultiRealmJoin(u16 token, const char* name, const char* password, const char* address);
// The list's click action.
u32 GameListClick(ControlRecord* list, MSGPARAMS* message);
// What the pane holds, for the panes' own checks (null when closed).
ControlRecord* GameListControl();
ControlRecord* GameInfoControl();
ControlRecord* GameJoinNameField();
u32 GameListReceivedCount();
u32 GameListShownCount();
const GameListEntry* GameListShownEntry(u32 index);
// A test's fresh start: no refresh made yet, nothing queued.
void GameListResetForTest();
