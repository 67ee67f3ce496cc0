// The list and the account list.
#include "VqWin/Src/VqWinList.h"

#include <cstdio>
#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "Corbel/Src/StringTable.h"
#include "Platform/PlatTime.h"
#include "VqWin/Src/VqWinArchive.h"
#include "VqWin/Src/VqWinControls.h"
#include "VqWin/Src/VqWinFont.h"

namespace {

// Implements two controls, a vertical text menu and a grid of account names. Creation fills a
// record that begins with the common control head, stores the draw and input handlers in it and
// registers it; the frame and the input dispatch then reach it through those pointers. Drawing the
// menu writes each drawn row's rectangle into its item, and the mouse handler tests against these,
// so a row can be clicked only once it has been drawn. Both controls own their linked entries and
// hold the selection as a pointer into them.
CelFile* sghPentagram = nullptr;
// One time for all lists, so the double-click test is not kept per control.
u32 gLastMouseDown = 0;
constexpr u32 kDoubleClickMs = 300;
// Pixels by font number. The gap is a quarter of this, so font 1 has 16 + 2 * 4 = 24 from row to
// row and font 2 has 30 + 2 * 7 = 44.
constexpr i32 kRowHeights[4] = {8, 16, 30, 42};

[[noreturn]] void Halt(const char* why, int line) { ErrorHaltWithReason(why, "", GetReturnAddress(), line); }

// The cast is valid only while head stays the first member of ListRecord.
ListRecord* List(ControlRecord* c) {
  if (!c || c->eType != VqWIN_LIST) Halt("control of the wrong type", __LINE__);
  return reinterpret_cast<ListRecord*>(c);
}

AccountListRecord* Accounts(ControlRecord* c) {
  if (!c || c->eType != VqWIN_ACCOUNTLIST) Halt("control of the wrong type", __LINE__);
  return reinterpret_cast<AccountListRecord*>(c);
}

bool Live(const ControlRecord* c) {
  return (c->dwFlags & VqWIN_FLAG_VISIBLE) && (c->dwFlags & VqWIN_FLAG_ENABLED);
}

// Rounded down, also below 0.
i32 FloorDiv(i32 a, i32 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

i32 IndexOf(const ListRecord* r, const ListItem* item) {
  i32 i = 0;
  for (const ListItem* l = r->pItems; l; l = l->pNext, ++i)
    if (l == item) return i;
  return -1;
}

// The handler may destroy the list and with it the item, so callers return at once and touch
// neither afterwards.
u32 Run(ControlRecord* c, ListItem* item, MSGPARAMS* m) { return item->pfHandler(c, m); }

}  // namespace

// ---- pentagram -----------------------------------------------------------------------------

void VqWinListLoadPentagram() {
  // A second load would lose the first image's pointer; VqWinListFreePentagram clears it and so
  // allows loading again.
  if (sghPentagram) Halt("the pentagram is loaded already", __LINE__);
  char name[64];
  std::snprintf(name, sizeof(name), "%s\\UI\\CURSOR\\Pentspin", "DATA\\GLOBAL");
  sghPentagram = VqWinLoadCelFile(name, 0);
}

void VqWinListFreePentagram() {
  VqWinFreeCelFile(sghPentagram);
  sghPentagram = nullptr;
}

CelFile* VqWinListGetPentagram() { return sghPentagram; }

// ---- list ----------------------------------------------------------------------------------

ControlRecord* VqWinListCreate(const std::uintptr_t* args, u32 count) {
  if (count < 6) Halt("list: too few creation words", __LINE__);
  const auto* font = reinterpret_cast<const i32*>(args[5]);
  const i32 id = font ? *font : 1;
  // Other fonts have no row height: the rows would divide by zero.
  if (id < 0 || id > 3) Halt("list font outside 0-3", __LINE__);
  auto* r = reinterpret_cast<ListRecord*>(VqWinNewControl(sizeof(ListRecord), VqWIN_LIST, args));
  r->nFont = id;
  r->nRowHeight = kRowHeights[id];
  r->nGap = r->nRowHeight / 4;
  r->nSelectedIndex = -1;
  // Distance in rows from the first shown to the last that fits whole: height 96 in font 1 gives
  // 96 / 24 - 1 = 3, so four rows.
  r->nLastShownOffset = r->head.nHeight / (r->nRowHeight + 2 * r->nGap) - 1;
  r->head.dwFlags = VqWIN_FLAG_ENABLED | VqWIN_FLAG_VISIBLE;
  r->head.pfDraw = VqWinListDraw;
  r->head.pfMouseDown = VqWinListOnMouseDown;
  r->head.pfChar = VqWinListOnChar;
  r->head.pfKeyDown = VqWinListOnKeyDown;
  // The rows are appended in table order and the first is selected. nFont must be set by now,
  // since adding an item measures its text.
  for (const auto* d = reinterpret_cast<const ListItemDef*>(args[4]); d && d->dwStringId; ++d)
    VqWinListAddItem(&r->head, StringTableGetString(static_cast<u16>(d->dwStringId)), d->pfHandler, d->cHotKey,
                     d->nKeyHotKey, 0, d == reinterpret_cast<const ListItemDef*>(args[4]));
  VqWinControlRegister(&r->head);
  return &r->head;
}

u32 VqWinListDestroy(ControlRecord* list) {
  ListRecord* r = List(list);
  for (ListItem* l = r->pItems; l;) {
    ListItem* next = l->pNext;
    MEM_FREE(l);
    l = next;
  }
  // The record outlives this call on the free list, so it must not keep pointers to freed items.
  r->pItems = r->pSelected = nullptr;
  r->nCount = 0;
  return VqWinControlUnregister(list);
}

u32 VqWinListAddItem(ControlRecord* list, const char16_t* text, WinControlClickFn handler, u8 hotKey, i32 keyHotKey,
                     u32 atFront, u32 select) {
  ListRecord* r = List(list);
  auto* item = static_cast<ListItem*>(MEM_ALLOC(sizeof(ListItem)));
  std::memset(item, 0, sizeof(ListItem));
  u32 n = 0;
  // Stops at 255 characters so that the zero left by memset ends the text.
  for (; text && text[n] && n < MAX_LIST_STRCHARS - 1; ++n) item->szText[n] = text[n];
  if (text && text[n]) LogPrintf("list item: a text of %u or more characters cut to %u", MAX_LIST_STRCHARS, n);
  // The width depends on the current font, so the list's own is set for measuring and font 1 is
  // put back.
  VqWinSetFont(static_cast<FontId>(r->nFont));
  item->nWidth = VqWinGetTextWidth(item->szText) + 8;
  VqWinSetFont(1);
  item->pfHandler = handler;
  item->cHotKey = hotKey;
  item->nKeyHotKey = keyHotKey;
  // An empty list also comes here, which leaves pNext null. Adding at the front shifts the other
  // indices by one, while pSelected stays on its item.
  if (atFront || !r->pItems) {
    item->pNext = r->pItems;
    r->pItems = item;
  } else {
    ListItem* last = r->pItems;
    while (last->pNext) last = last->pNext;
    last->pNext = item;
  }
  ++r->nCount;
  if (item->nWidth > r->nWidest) r->nWidest = item->nWidth;
  if (select) r->pSelected = item;
  return 1;
}

u32 VqWinListAddItemA(ControlRecord* list, const char* text, WinControlClickFn handler, u8 hotKey, i32 keyHotKey,
                      u32 atFront, u32 select) {
  // Carries one character more than an item keeps, so VqWinListAddItem still sees an overlong text
  // and cuts and logs it. The cast to u8 prevents sign extension: 0xE9 becomes 0x00E9, not 0xFFE9.
  char16_t wide[MAX_LIST_STRCHARS + 1] = {};
  for (u32 i = 0; text && text[i] && i < MAX_LIST_STRCHARS; ++i) wide[i] = static_cast<u8>(text[i]);
  return VqWinListAddItem(list, wide, handler, hotKey, keyHotKey, atFront, select);
}

// Counted from pSelected, which clicks and added items move too; after creation nSelectedIndex
// follows the arrow keys alone.
i32 VqWinListGetSelectedIndex(ControlRecord* list) {
  ListRecord* r = List(list);
  return r->pSelected ? IndexOf(r, r->pSelected) : -1;
}

ListItem* VqWinListGetItem(ControlRecord* list, i32 index) {
  ListRecord* r = List(list);
  if (index < 0) return nullptr;
  ListItem* l = r->pItems;
  for (i32 i = 0; l && i < index; ++i) l = l->pNext;
  return l;
}

i32 VqWinListGetCount(ControlRecord* list) { return List(list)->nCount; }

void VqWinListDraw(ControlRecord* c) {
  ListRecord* r = List(c);
  VqWinSetFont(static_cast<FontId>(r->nFont));
  // nY is the bottom edge. With nY 200, height 96 and font 1 the top is 104 and the baselines are
  // 124, 148, 172 and 196; 220 lies past the bottom and ends the loop.
  i32 baseline = c->nY - c->nHeight + r->nGap + r->nRowHeight;
  ListItem* l = r->pItems;
  for (i32 i = 0; l && i < r->nFirstShown; ++i) l = l->pNext;
  for (; l && baseline < c->nY; l = l->pNext) {
    // Negative for a text wider than the control, which then sticks out on both sides.
    const i32 tx = c->nX + FloorDiv(c->nWidth - l->nWidth, 2);
    if (l == r->pSelected && sghPentagram) {
      const i32 py = baseline + 3 + (r->nFont == 2 ? 6 : 0);
      // A quarter of the space beside the widest item is the middle of one margin. Width 400 and
      // widest 200 give 50, so the images start at nX + 25 and nX + 325, and stay in these columns
      // whichever item is selected.
      const i32 quarter = FloorDiv(c->nWidth - r->nWidest, 4);
      VqWinDrawCelFrame(sghPentagram, static_cast<u32>(r->nSpinFrame), c->nX + quarter - 25, py, 5);
      VqWinDrawCelFrame(sghPentagram, static_cast<u32>(r->nSpinFrame), c->nX - quarter + c->nWidth - 25, py, 5);
    }
    VqWinDrawText(l->szText, tx, baseline, 0, 0);
    l->nLeft = c->nX;
    l->nRight = c->nX + c->nWidth;
    l->nTop = baseline - r->nGap - r->nRowHeight;
    l->nBottom = baseline + r->nGap;
    baseline += r->nRowHeight + 2 * r->nGap;
  }
  r->nSpinFrame = (r->nSpinFrame + 1) % 8;
  VqWinSetFont(1);
}

u32 VqWinListOnMouseDown(ControlRecord* c, MSGPARAMS* m) {
  ListRecord* r = List(c);
  i32 mx = 0, my = 0;
  VqWinGetMousePosition(&mx, &my);
  const u32 now = PlatGetTickCount();
  for (ListItem* l = r->pItems; l; l = l->pNext) {
    // Neighbouring rows share an edge; as edges are excluded, a click on it hits neither.
    if (!(l->nLeft < mx && mx < l->nRight && l->nTop < my && my < l->nBottom)) continue;
    // Runs only an item selected before this click; a first click merely selects. The unsigned
    // difference survives a wrap of the tick count: 5 - 0xFFFFFFF0 is 21.
    if (l == r->pSelected && l->pfHandler && now - gLastMouseDown < kDoubleClickMs) return Run(c, l, m);
    r->pSelected = l;
  }
  gLastMouseDown = now;
  return 0;
}

u32 VqWinListOnChar(ControlRecord* c, MSGPARAMS* m) {
  ListRecord* r = List(c);
  const u8 ch = static_cast<u8>(m->wparam & 0xFF);
  for (ListItem* l = r->pItems; l; l = l->pNext)
    if (l->cHotKey == ch && l->pfHandler) return Run(c, l, m);
  return 0;
}

u32 VqWinListOnKeyDown(ControlRecord* c, MSGPARAMS* m) {
  ListRecord* r = List(c);
  // As characters, 0x28 and 0x26 are a parenthesis and the ampersand, which must not act as arrow
  // keys.
  if (m->message == PLAT_WM_CHAR) return 0;
  const u32 key = static_cast<u32>(m->wparam);
  if (key == 0x0D) {
    // Done before the handler runs, so a focus that the handler requests is kept. With nothing to
    // run, Enter goes on to the hot keys below.
    VqWinSetFocus(nullptr);
    if (r->pSelected && r->pSelected->pfHandler) return Run(c, r->pSelected, m);
  } else if (key == 0x28 || key == 0x26) {
    if (r->pSelected) {
      ListItem* next = r->pSelected->pNext;
      if (key == 0x28) {
        r->pSelected = next ? next : r->pItems;
      } else {
        ListItem* prev = nullptr;
        // The links only run forward, so the previous item is found from the front. None means the
        // first was selected, and the selection wraps to the last.
        for (ListItem* l = r->pItems; l && l != r->pSelected; l = l->pNext) prev = l;
        if (!prev)
          for (prev = r->pItems; prev->pNext; prev = prev->pNext) {
          }
        r->pSelected = prev;
      }
      const i32 s = IndexOf(r, r->pSelected);
      r->nSelectedIndex = s;
      // Scrolls just far enough: with nLastShownOffset 3, first row 0 and selection 5, the first
      // row becomes 2.
      if (r->nFirstShown > s) r->nFirstShown = s;
      else
        while (s - r->nFirstShown > r->nLastShownOffset) ++r->nFirstShown;
    }
    VqWinSetFocus(nullptr);
    return 1;
  }
  for (ListItem* l = r->pItems; l; l = l->pNext)
    if ((static_cast<u32>(l->nKeyHotKey) & 0xFFFF) == (key & 0xFFFF) && l->pfHandler) return Run(c, l, m);
  return 0;
}

// ---- account list --------------------------------------------------------------------------

ControlRecord* VqWinAccountListCreate(const std::uintptr_t* args, u32 count) {
  if (count < 6) Halt("account list: too few creation words", __LINE__);
  auto* r = reinterpret_cast<AccountListRecord*>(
      VqWinNewControl(sizeof(AccountListRecord), VqWIN_ACCOUNTLIST, args));
  r->nWord12 = static_cast<i32>(args[4]);
  const auto* font = reinterpret_cast<const i32*>(args[5]);
  r->nFont = font ? font[0] : 1;
  r->nColor = font ? font[1] : 0;
  r->head.dwFlags = VqWIN_FLAG_ENABLED | VqWIN_FLAG_VISIBLE;
  r->head.pfDraw = VqWinAccountListDraw;
  r->head.pfMouseDown = VqWinAccountListOnMouseDown;
  VqWinControlRegister(&r->head);
  return &r->head;
}

u32 VqWinAccountListClear(ControlRecord* list) {
  AccountListRecord* r = Accounts(list);
  for (AccountListEntry* e = r->pNames; e;) {
    AccountListEntry* next = e->pNext;
    MEM_FREE(e);
    e = next;
  }
  r->pNames = r->pSelected = nullptr;
  return 1;
}

u32 VqWinAccountListDestroy(ControlRecord* list) {
  // Must come first, as the later release of the record does not free the names.
  VqWinAccountListClear(list);
  return VqWinControlUnregister(list);
}

u32 VqWinAccountListAdd(ControlRecord* list, const char* name) {
  AccountListRecord* r = Accounts(list);
  auto* e = static_cast<AccountListEntry*>(MEM_ALLOC(sizeof(AccountListEntry)));
  std::memset(e, 0, sizeof(AccountListEntry));
  // Copies at most 49 bytes, so the zeroed fiftieth always ends the name.
  if (name) std::strncpy(e->szName, name, VqWIN_ACCOUNT_NAME_MAX);
  e->pNext = r->pNames;
  r->pNames = e;
  return 1;
}

u32 VqWinAccountListRemove(ControlRecord* list, const char* name) {
  AccountListRecord* r = Accounts(list);
  // Walks the links rather than the entries, so the first entry needs no special case. Of two
  // equal names the newer is removed.
  for (AccountListEntry** at = &r->pNames; *at; at = &(*at)->pNext) {
    AccountListEntry* e = *at;
    if (!name || std::strcmp(e->szName, name) != 0) continue;
    *at = e->pNext;
    if (r->pSelected == e) r->pSelected = nullptr;
    MEM_FREE(e);
    return 1;
  }
  return 0;
}

u32 VqWinAccountListGetSelected(ControlRecord* list, char* out) {
  AccountListRecord* r = Accounts(list);
  if (!r->pSelected) return 0;
  std::memcpy(out, r->pSelected->szName, VqWIN_ACCOUNT_NAME_MAX + 1);
  return 1;
}

u32 VqWinAccountListOnMouseDown(ControlRecord* c, MSGPARAMS*) {
  AccountListRecord* r = Accounts(c);
  if (!Live(c) || !r->pNames) return 0;
  i32 mx = 0, my = 0;
  VqWinGetMousePosition(&mx, &my);
  const i32 row = (my - (c->nY - c->nHeight) + 4) / 20, col = (mx - c->nX) / 120;
  // Six cells of 120 by 20 to a row. A mouse 250 right of nX and 25 below the top gives row 29 /
  // 20 = 1, column 2 and index 8.
  const i32 index = 6 * row + col;
  AccountListEntry* e = r->pNames;
  for (i32 i = 0; e && i < index; ++i) e = e->pNext;
  // A click beyond the last name leaves e null and so clears the selection.
  r->pSelected = index >= 0 ? e : nullptr;
  return 1;
}

void VqWinAccountListDraw(ControlRecord* c) {
  AccountListRecord* r = Accounts(c);
  if (!Live(c) || !r->pNames) return;
  VqWinSetFont(static_cast<FontId>(r->nFont));
  const i32 top = c->nY - c->nHeight + static_cast<i32>(VqWinGetFontHeight());
  i32 i = 0;
  for (AccountListEntry* e = r->pNames; e && i < 24; e = e->pNext, ++i) {
    // Entry 8 lands in column 2 of row 1; 24 entries make four rows.
    const i32 cx = c->nX + 120 * (i % 6), base = top + 20 * (i / 6);
    DrawFilledRect(cx, base - 14, cx + 28, base, 85, 5);
    char16_t wide[VqWIN_ACCOUNT_NAME_MAX + 1] = {};
    for (u32 k = 0; e->szName[k]; ++k) wide[k] = static_cast<u8>(e->szName[k]);
    VqWinDrawText(wide, cx + 32, base, 0, 0);
    if (e == r->pSelected) DrawFilledRect(cx - 1, base - 16, cx + 118, base + 1, 255, 1);
  }
}
