// The list (a vertical menu of centred items marked by spinning pentagrams,
// moved by the arrow keys, run by Enter, a double click or hot keys) and the
// account list (a grid of up to 24 names, one selectable by the mouse).
#pragma once

#include <cstdint>

#include "Tessel/KMsg.h"
#include "VqWin/Src/VqWinImage.h"
#include "VqWin/Src/VqWinMain.h"

inline constexpr u32 MAX_LIST_STRCHARS = 256;
inline constexpr u32 VqWIN_ACCOUNT_NAME_MAX = 49;

struct ListItem {
  char16_t szText[MAX_LIST_STRCHARS];
  i32 nWidth;
  WinControlClickFn pfHandler;
  i32 nLeft, nRight, nTop, nBottom;  // as last drawn
  u8 cHotKey;
  i32 nKeyHotKey;
  ListItem* pNext;
};

// A row of the creation table; string id 0 ends it.
struct ListItemDef {
  u32 dwStringId;
  u8 cHotKey;
  i32 nKeyHotKey;
  WinControlClickFn pfHandler;
};

struct ListRecord {
  ControlRecord head;
  i32 nFont;  // 0..3
  i32 nRowHeight;
  i32 nGap;
  i32 nFirstShown;
  i32 nCount;
  i32 nSelectedIndex;
  i32 nLastShownOffset;
  i32 nSpinFrame;
  i32 nWidest;
  ListItem* pItems;
  ListItem* pSelected;
};

struct AccountListEntry {
  char szName[VqWIN_ACCOUNT_NAME_MAX + 1];
  AccountListEntry* pNext;
};

struct AccountListRecord {
  ControlRecord head;
  AccountListEntry* pNames;  // newest first
  AccountListEntry* pSelected;
  i32 nFirstShown;
  i32 nWord12;
  i32 nFont;
  i32 nColor;
};

// The factory's row: x, y, width, height, item table, pointer to the font id.
ControlRecord* VqWinListCreate(const std::uintptr_t* args, u32 count);
u32 VqWinListDestroy(ControlRecord* list);
// Texts of 256 characters or more are cut to 255 (logged).
u32 VqWinListAddItem(ControlRecord* list, const char16_t* text, WinControlClickFn handler, u8 hotKey, i32 keyHotKey,
                     u32 atFront, u32 select);
u32 VqWinListAddItemA(ControlRecord* list, const char* text, WinControlClickFn handler, u8 hotKey, i32 keyHotKey,
                      u32 atFront, u32 select);
i32 VqWinListGetSelectedIndex(ControlRecord* list);
ListItem* VqWinListGetItem(ControlRecord* list, i32 index);
i32 VqWinListGetCount(ControlRecord* list);
void VqWinListLoadPentagram();
void VqWinListFreePentagram();
CelFile* VqWinListGetPentagram();
void VqWinListDraw(ControlRecord* list);
u32 VqWinListOnMouseDown(ControlRecord* list, MSGPARAMS* message);
u32 VqWinListOnChar(ControlRecord* list, MSGPARAMS* message);
u32 VqWinListOnKeyDown(ControlRecord* list, MSGPARAMS* message);

// The factory's row: x, y, width, height, creation word 12, pointer to {font, colour}.
ControlRecord* VqWinAccountListCreate(const std::uintptr_t* args, u32 count);
u32 VqWinAccountListDestroy(ControlRecord* list);
// At the front; cut to 49 characters.
u32 VqWinAccountListAdd(ControlRecord* list, const char* name);
// 1 when a name matched.
u32 VqWinAccountListRemove(ControlRecord* list, const char* name);
// Into at least 50 bytes; 0 when none is selected.
u32 VqWinAccountListGetSelected(ControlRecord* list, char* out);
u32 VqWinAccountListClear(ControlRecord* list);
void VqWinAccountListDraw(ControlRecord* list);
u32 VqWinAccountListOnMouseDown(ControlRecord* list, MSGPARAMS* message);
