// The ladder panes: the choice of the four ladders, then one ladder with a
// tab for the overall ranking and one per class. The list holds a
// placeholder line for every rank; the paging timer asks the realm for the
// page of the first placeholder in view, at most once a second.
#include "VqMulti/Src/MultiLadder.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/StartOptions.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Unicode.h"
#include "Platform/PlatTime.h"
#include "VqLaunch/Src/LaunchStartFields.h"
#include "VqMulti/Src/Multi.h"
#include "VqMulti/Src/MultiChat.h"
#include "VqMulti/Src/MultiScreens.h"
#include "VqWin/Src/VqWinButton.h"
#include "VqWin/Src/VqWinImage.h"
#include "VqWin/Src/VqWinMain.h"
#include "VqWin/Src/VqWinTextBox.h"
#include "VqWin/Src/VqWinTitle.h"
#include "net/Mcp.h"

namespace {

// Runs the lobby's ranking lists as a small request and reply cycle around one shared state, g.
// Opening a ladder or changing its tab refills the list with "-" lines, and LadderPagingStep turns
// the first such line in view into a page request. LadderReply checks what comes back, then
// overwrites those lines, which stops them being asked for again. LadderLookup joins the same
// cycle by marking the page position as unknown until a reply supplies it. A null g.list means no
// ladder is open, and the tab, paging, reply and lookup functions then return at once.
constexpr u32 kChoiceBackground = 93, kChoiceTitle = 94, kChoiceCancel = 100;
constexpr u32 kChoiceButtons[4] = {95, 97, 98, 99};
constexpr u32 kBackground = 101, kTitle = 102, kFirstHeading = 103, kList = 108, kCancel = 109, kFirstTab = 110,
              kFirstTabLabel = 118, kTimer = 128;
// A classic ladder stops after BAR, so the DRU and ASN tabs exist only in an expansion ladder.
constexpr u32 kTabs = 8, kClassicTabs = 6;
constexpr u16 kChoiceTitleText = 5317;
// The choice buttons' texts and the ladders they open, in row order.
constexpr u16 kChoiceText[4] = {5318, 5317, 10091, 10090};
// LadderChoicePressed tells the expansion ladders apart with >=, so both expansion bases must be
// numbered no lower than LADDER_EXPANSION_HARDCORE and both classic ones below it.
constexpr u32 kChoiceBase[4] = {LADDER_CLASSIC_HARDCORE, LADDER_CLASSIC_SOFTCORE, LADDER_EXPANSION_HARDCORE,
                                LADDER_EXPANSION_SOFTCORE};
constexpr u16 kRealmDown = 5139;
constexpr i32 kColumnX[5] = {0, 35, 165, 195, 220};
// Tab 0 has no text here because LadderOpen takes its label from the string table. Tab t stands
// for class t - 1 in kClassCodes.
const char16_t* const kTabLabels[kTabs] = {nullptr, u"AMA", u"SOR", u"NEC", u"PAL", u"BAR", u"DRU", u"ASN"};
const char* const kClassCodes[7] = {"ama", "sor", "nec", "pal", "bar", "dru", "asn"};
constexpr u32 kNameMax = 16;

struct Ladder {
  ControlRecord* list = nullptr;
  ControlRecord* tabs[kTabs] = {};
  u32 base = 0;
  u32 currentCategory = 0;
  // The category last asked for. LADDER_NO_CATEGORY differs from the opened one, so the first
  // paging step sees a change.
  u32 requestedCategory = LADDER_NO_CATEGORY;
  u32 expansion = 0;
  // Number of lines in the list, and the bound for both the paging scan and the ranks a reply may
  // fill. Set it before calling Placeholder, which adds this many lines.
  u32 entryCount = LADDER_LIST_LIMIT;
  u32 listLimit = LADDER_LIST_LIMIT;
  u32 pageSize = LADDER_PAGE;
  // First rank index of the wanted page, counted from 0; -1 while a character search waits for the
  // reply that tells where to scroll.
  i32 pageStart = 0;
  // -2 means nothing sent yet. It can match neither a real page nor the -1 of a search.
  i32 requestedPageStart = -2, lastPageSent = -2;
  u32 requestNeeded = 0;
  // Tick count before which no page is requested. It is compared by signed difference, so the test
  // still works when the 32-bit counter wraps.
  u32 nextRequestTime = 0;
  // Name of the last search, at most 15 characters and a terminator. LadderReply gives its line
  // colour 0; empty means no search.
  char searched[kNameMax] = {};
  u16 title = 0;
};
Ladder g;

std::u16string Wide(const char* text) {
  char16_t buffer[128];
  Unicode::win2Unicode(buffer, text ? text : "", 128);
  return buffer;
}

// Character names are one name whatever their letter case.
bool SameName(const char* a, const char* b) {
  // The casts matter because tolower is undefined for negative char values, which accented letters
  // can have.
  for (; *a && *b; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
  // True only when both names ended together: "Ann" against "Anna" compares a terminator with 'a'
  // and fails.
  return *a == *b;
}

// Every line back to the placeholder; the view at the top.
void Placeholder() {
  if (!g.list) return;
  VqWinTextBoxClear(g.list);
  VqWinTextBoxAddLines(g.list, u"-", static_cast<i32>(g.entryCount), 4, 0);
  VqWinTextBoxScrollTo(g.list, 0);
  // Forgets the last page sent, so that the same page number can be requested again for the
  // emptied list.
  g.lastPageSent = -2;
}

void ShowTabPressed(u32 tab) {
  for (u32 t = 0; t < kTabs; ++t)
    if (g.tabs[t]) VqWinButtonSetDown(g.tabs[t], t == tab ? 1 : 0);
}

// Down means a realm is recorded in the start options but its connection is gone; without a
// recorded realm this is false.
bool RealmDown() {
  StartOptions* o = MultiGetOptions();
  return o && launchfields::ConnectedRealm(o)[0] != 0 && !McpIsConnected();
}

// Needs a pageStart of 0 or more, since the cast to u16 would turn -1 into 65535. LadderPagingStep
// checks this before calling.
void SendPage() {
  g.requestedCategory = g.currentCategory;
  g.requestedPageStart = g.pageStart;
  McpGetLadder(static_cast<u8>(g.currentCategory), static_cast<u16>(g.pageStart));
  LogPrintf("Lobby: ladder %u start %d", g.currentCategory, g.pageStart);
  g.nextRequestTime = PlatGetTickCount() + LADDER_REQUEST_GAP_MS;
  g.lastPageSent = g.pageStart;
}

}  // namespace

// Halts on a tab above 7 or a base that is not one of the four ladders, rather than asking the
// realm for a made-up category.
u32 LadderCategoryOfTab(u32 base, u32 tab) {
  if (tab > 7 || (base != LADDER_CLASSIC_HARDCORE && base != LADDER_CLASSIC_SOFTCORE &&
                  base != LADDER_EXPANSION_HARDCORE && base != LADDER_EXPANSION_SOFTCORE))
    ERROR_HALT(base * 8 + tab);
  return base + tab;
}

void LadderChoiceOpen() {
  MultiPaneClose();
  MultiInfoHide();
  MultiButtonsRelease();
  MultiPaneAddControl(kChoiceBackground);
  if (ControlRecord* title = MultiPaneAddControl(kChoiceTitle))
    VqWinTextBoxAddLine(title, StringTableGetString(kChoiceTitleText), 4, 0, 0);
  for (u32 i = 0; i < 4; ++i) MultiPaneAddControl(kChoiceButtons[i]);
  if (ControlRecord* cancel = MultiPaneAddControl(kChoiceCancel)) VqWinSetEscapeButton(cancel);
  LogPrintf("Lobby: ladder choice");
}

void LadderTabClicked(ControlRecord* tab) {
  // Slots of tabs that were not created are null, so a null control has to be refused or it would
  // match them.
  for (u32 t = 0; t < kTabs; ++t)
    if (tab && g.tabs[t] == tab) LadderTabPressed(t);
}

void LadderChoicePressed(u32 row) {
  for (u32 i = 0; i < 4; ++i)
    if (kChoiceButtons[i] == row) {
      g.title = kChoiceText[i];
      LadderOpen(kChoiceBase[i], kChoiceBase[i] >= LADDER_EXPANSION_HARDCORE);
    }
}

void LadderOpen(u32 base, bool expansion) {
  MultiPaneClose();
  g.expansion = expansion ? 1 : 0;
  g.entryCount = LADDER_LIST_LIMIT;
  g.list = nullptr;
  for (ControlRecord*& t : g.tabs) t = nullptr;
  // Leaves before any control is added. The list and tabs were cleared just above, so the other
  // ladder functions see a closed pane.
  if (RealmDown()) {
    MultiPaneMessage(StringTableGetString(kRealmDown), nullptr);
    return;
  }
  MultiInfoHide();
  for (u32 i = 0; i < 4; ++i)
    if (kChoiceBase[i] == base) g.title = kChoiceText[i];
  MultiPaneAddControl(kBackground);
  if (ControlRecord* title = MultiPaneAddControl(kTitle))
    VqWinTextBoxAddLine(title, StringTableGetString(g.title), 4, 0, 0);
  const u32 tabs = expansion ? kTabs : kClassicTabs;
  for (u32 t = 0; t < tabs; ++t) g.tabs[t] = MultiPaneAddControl(kFirstTab + t);
  for (u32 t = 0; t < tabs; ++t)
    if (ControlRecord* label = MultiPaneAddControl(kFirstTabLabel + t))
      VqWinTextBoxAddLine(label, t ? kTabLabels[t] : StringTableGetString(5326), 4, 0, 0);
  ShowTabPressed(0);
  if (ControlRecord* cancel = MultiPaneAddControl(kCancel)) VqWinSetEscapeButton(cancel);
  static const u16 kHeadings[5] = {5320, 5321, 5322, 4057, 5324};
  for (u32 i = 0; i < 5; ++i) {
    const u16 id = i == 0 && StringTableGetLanguage() == 3 ? 11092 : kHeadings[i];
    if (ControlRecord* heading = MultiPaneAddControl(kFirstHeading + i))
      VqWinTextBoxAddLine(heading, StringTableGetString(id), 4, 0, 0);
  }
  g.list = MultiPaneAddControl(kList);
  if (g.list) {
    VqWinTextBoxSetColumnCount(g.list, 5);
    for (i32 c = 0; c < 5; ++c) {
      VqWinTextBoxSetColumnX(g.list, c, kColumnX[c]);
      if (c == 0 || c >= 2) VqWinTextBoxSetColumnAlign(g.list, c, VqWIN_TEXTBOX_RIGHT);
    }
    VqWinTextBoxSetLineSpacing(g.list, 0, -6);
    // A page of the bar is a view of the closer lines.
    const i32 shown = VqWinTextBoxGetVisibleLines(g.list);
    // With 10 lines visible the step is 9, keeping one line in view across a page; with 2 or fewer
    // it is 1, so the bar still moves.
    VqWinTextBoxSetPageStep(g.list, shown > 2 ? shown - 1 : 1);
  }
  Placeholder();
  VqWinTimerResetSchedule();
  if (ControlRecord* timer = MultiPaneAddControl(kTimer)) {
    VqWinTimerSetRepeating(timer);
    VqWinTimerDisableSkipKey(timer);
  }
  g.searched[0] = 0;
  g.lastPageSent = -2;
  g.requestedPageStart = -2;
  g.requestedCategory = LADDER_NO_CATEGORY;
  g.pageSize = LADDER_PAGE;
  g.listLimit = LADDER_LIST_LIMIT;
  McpSetLadderCallbacks(LadderReply, nullptr);
  g.base = base;
  g.currentCategory = base;
  g.pageStart = 0;
  g.requestNeeded = 0;
  // The gap counts from the last request; a fresh pane may ask at once.
  if (static_cast<i32>(g.nextRequestTime - PlatGetTickCount()) > static_cast<i32>(LADDER_REQUEST_GAP_MS))
    g.nextRequestTime = PlatGetTickCount();
  if (ControlRecord* input = MultiChatInput()) VqWinSetFocus(input);
  LogPrintf("Lobby: ladder open %u", base);
}

void LadderTabPressed(u32 tab) {
  if (!g.list || tab >= kTabs) return;
  ShowTabPressed(tab);
  // Compared against the classic bases, so every press in an expansion
  // ladder loads the tab again.
  const u32 classicBase = g.base == LADDER_CLASSIC_HARDCORE || g.base == LADDER_EXPANSION_HARDCORE
                              ? LADDER_CLASSIC_HARDCORE
                              : LADDER_CLASSIC_SOFTCORE;
  if (g.currentCategory == classicBase + tab) return;
  g.entryCount = tab == 0 ? LADDER_LIST_LIMIT : LADDER_CLASS_LINES;
  Placeholder();
  // Together with the reset in Placeholder this makes the next paging step send page 0 of the new
  // category.
  g.requestNeeded = 1;
  g.currentCategory = LadderCategoryOfTab(g.base, tab);
  g.pageStart = 0;
}

void LadderPagingStep() {
  if (!g.list || static_cast<i32>(PlatGetTickCount() - g.nextRequestTime) < 0) return;
  const i32 top = VqWinTextBoxGetTopLine(g.list);
  const i32 shown = VqWinTextBoxGetVisibleLines(g.list);
  bool found = false;
  // Only visible lines are scanned, so pages scrolled past are not fetched. Column 0 is the
  // marker: a filled line holds its rank there instead of "-".
  for (i32 n = top; n < top + shown && n < static_cast<i32>(g.entryCount); ++n) {
    const char16_t* cell = VqWinTextBoxGetCellText(g.list, n, 0);
    if (cell && cell[0] == u'-' && cell[1] == 0) {
      g.pageStart = n / static_cast<i32>(g.pageSize) * static_cast<i32>(g.pageSize);
      found = true;
      break;
    }
  }
  // A page already sent for this category is not sent again while its placeholders wait for the
  // reply.
  if ((found || g.requestNeeded) && (g.pageStart != g.lastPageSent || g.currentCategory != g.requestedCategory)) {
    g.requestNeeded = 0;
    if (g.pageStart >= 0) SendPage();
  }
}

// Each entry is 8 bytes of experience, 4 bytes of flags and a name of nameBytes, the numbers low
// byte first. The caller must supply count entries of that size.
void LadderReply(u32 first, u32 count, u32 nameBytes, u32 category, const u8* entries) {
  if (!g.list) return;
  if (count == 0) {
    char16_t text[160];
    Unicode::sprintf(160, text, u"Player '%s' is not on the ladder.", Wide(g.searched).c_str());
    MultiPaneMessage(text, MultiPaneReturn);
    return;
  }
  const bool valid = category <= 7 || (category >= 9 && category <= 16) || (category >= 19 && category <= 34);
  // The order matters: once first is known to be below entryCount, the subtraction cannot wrap,
  // and adding first and count is avoided.
  if (!valid || !entries || nameBytes == 0 || nameBytes > kNameMax || first >= g.entryCount ||
      count > g.entryCount - first) {
    LogPrintf("Lobby: a ladder reply of category %u, first %u and %u entries does not fit the ladder; dropped",
              category, first, count);
    return;
  }
  const u32 size = nameBytes + 12;
  // Every name must have its terminator inside its own entry, as they are read as C strings below.
  // All are checked before any line changes, so a bad reply leaves the list untouched.
  for (u32 i = 0; i < count; ++i)
    if (!std::memchr(entries + i * size + 12, 0, nameBytes)) {
      LogPrintf("Lobby: a ladder reply's name runs past its entry; dropped");
      return;
    }
  // A late reply for a tab the player has since left must not fill the current tab's lines.
  if (category != g.currentCategory) return;
  // Answers a search: scroll to the found rank and record it as already sent, so the paging step
  // does not take it for a new page.
  if (g.pageStart == -1) {
    VqWinTextBoxScrollTo(g.list, static_cast<i32>(first));
    g.pageStart = g.requestedPageStart = g.lastPageSent = static_cast<i32>(first);
  }
  for (u32 i = first; i < first + count; ++i) {
    const u8* e = entries + (i - first) * size;
    u64 experience = 0;
    for (u32 b = 0; b < 8; ++b) experience |= static_cast<u64>(e[b]) << (8 * b);
    const u32 flags = static_cast<u32>(e[8]) | static_cast<u32>(e[9]) << 8 | static_cast<u32>(e[10]) << 16 |
                      static_cast<u32>(e[11]) << 24;
    const char* name = reinterpret_cast<const char*>(e + 12);
    // Flags hold the class in bits 0-3, the title number in bits 8-12 and the level in bits 16-23.
    // For example 0x00500004 is class 4, "pal", at level 80.
    const u32 nClass = flags & 15;
    const i32 line = static_cast<i32>(i);
    const i32 colour = g.searched[0] && SameName(name, g.searched) ? 0 : flags & (1u << 4) ? 5 : 4;
    LogPrintf("Lobby: ladder %u rank %u %s %s %u %llu colour %d", category, i + 1, name,
              nClass < 7 ? kClassCodes[nClass] : "-", (flags >> 16) & 0xFF, static_cast<unsigned long long>(experience),
              colour);
    // A page may come again: the line's cells are refilled from empty.
    VqWinTextBoxClearLineCells(g.list, line);
    VqWinTextBoxSetLineColor(g.list, line, colour);
    char rank[16];
    std::snprintf(rank, sizeof(rank), "%u", i + 1);
    VqWinTextBoxSetCellTextA(g.list, rank, line, 0);
    const char* title = VqWinGetCharacterTitle(nClass, (flags >> 8) & 31, (flags >> 5) & 1, (flags >> 6) & 1);
    std::u16string named = Wide(title);
    if (!named.empty()) named += u' ';
    named += Wide(name);
    VqWinTextBoxSetCellText(g.list, named.c_str(), line, 1);
    VqWinTextBoxSetCellTextA(g.list, nClass < 7 ? kClassCodes[nClass] : "", line, 2);
    char level[8];
    std::snprintf(level, sizeof(level), "%u", (flags >> 16) & 0xFF);
    VqWinTextBoxSetCellTextA(g.list, level, line, 3);
    char16_t exp[32];
    // StringTableFormatNumber is given a 32-bit value, so experience from 4294967296 upward is
    // printed as plain digits instead of being cut.
    if (experience <= 0xFFFFFFFFull) {
      StringTableFormatNumber(exp, static_cast<u32>(experience), 32);
      VqWinTextBoxSetCellText(g.list, exp, line, 4);
    } else {
      char digits[32];
      std::snprintf(digits, sizeof(digits), "%llu", static_cast<unsigned long long>(experience));
      VqWinTextBoxSetCellTextA(g.list, digits, line, 4);
    }
  }
}

void LadderLookup(const char* name, bool hardcore, bool expansion) {
  if (!g.list) return;
  std::snprintf(g.searched, sizeof(g.searched), "%s", name ? name : "");
  g.currentCategory = g.requestedCategory = expansion ? (hardcore ? LADDER_EXPANSION_HARDCORE : LADDER_EXPANSION_SOFTCORE)
                                                      : (hardcore ? LADDER_CLASSIC_HARDCORE : LADDER_CLASSIC_SOFTCORE);
  // The position is unknown until the reply gives it. The request time set below also holds back
  // paging for one gap, so it does not at once replace this mark.
  g.pageStart = -1;
  McpFindLadderCharacter(g.searched, hardcore ? 1 : 0, expansion ? 1 : 0);
  LogPrintf("Lobby: ladder %u search %s", g.currentCategory, g.searched);
  g.nextRequestTime = PlatGetTickCount() + LADDER_REQUEST_GAP_MS;
}

// Drops the pointers to the pane's controls, so a reply or timer step arriving afterwards finds no
// list and does nothing.
void LadderPaneClosed() {
  g.list = nullptr;
  for (ControlRecord*& t : g.tabs) t = nullptr;
}

ControlRecord* LadderList() { return g.list; }
u32 LadderCurrentCategory() { return g.currentCategory; }
