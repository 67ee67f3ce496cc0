// The ladder panes: the choice of the four ladders and a ladder's ranking,
// fetched from the realm a page at a time as the player scrolls.
#pragma once

#include "Platform/PlatTypes.h"

struct ControlRecord;

// Categories of the realm's ladders: the first of each range is the overall
// ranking, the next seven the classes in tab order.
inline constexpr u32 LADDER_CLASSIC_HARDCORE = 0, LADDER_CLASSIC_SOFTCORE = 9, LADDER_EXPANSION_HARDCORE = 19,
                     LADDER_EXPANSION_SOFTCORE = 27, LADDER_NO_CATEGORY = 35;
inline constexpr u32 LADDER_PAGE = 16, LADDER_LIST_LIMIT = 1000, LADDER_CLASS_LINES = 200;
inline constexpr u32 LADDER_REQUEST_GAP_MS = 1000;

// The Ladder button: the four ladders to choose from.
void LadderChoiceOpen();
// A ladder's pane on its overall tab (base 0, 9, 19 or 27).
void LadderOpen(u32 base, bool expansion);
// The character looked up on the open ladder: its page, its line in colour 0.
void LadderLookup(const char* name, bool hardcore, bool expansion);
// The realm client's ladder callback: entries of nameBytes + 12 bytes each.
void LadderReply(u32 first, u32 count, u32 nameBytes, u32 category, const u8* entries);
// A choice button's row pressed: its ladder opens.
void LadderChoicePressed(u32 row);
// A tab button clicked, and the tab it is (0 the overall ranking).
void LadderTabClicked(ControlRecord* tab);
void LadderTabPressed(u32 tab);
// The paging step of the pane's timer.
void LadderPagingStep();
// The pane's controls are gone (the lobby's panes closed).
void LadderPaneClosed();
// The ladder's list (null while no ladder is open) and the tab shown.
ControlRecord* LadderList();
u32 LadderCurrentCategory();
// The category of a tab in the range of a base; a category outside the
// ranges halts.
u32 LadderCategoryOfTab(u32 base, u32 tab);
