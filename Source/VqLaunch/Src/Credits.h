// The credits screen: a localised text file rolled upward in three columns
// over its background, back to the main menu once it has rolled through.
#pragma once

#include <string>
#include <vector>

#include "Platform/PlatTypes.h"

struct ControlRecord;
struct MSGPARAMS;

// One line of a column: its text (empty for a spacer) and colour.
struct CreditsLine {
  std::u16string text;
  i32 color = 0;
};
struct CreditsColumns {
  std::vector<CreditsLine> first, second, centre;
};

// The file's 16-bit text with every carriage return and line feed made a
// terminating zero: a byte-order mark picks either 16-bit order, anything
// else is single bytes. Two bytes or less give nothing.
std::u16string CreditsDecode(const u8* bytes, u32 size);
// The columns the text fills (the 50 lines of lead-in included, the closing
// "The End" not): headings centred, two-line entries in the first and second
// columns, the rest centred, the columns kept level.
CreditsColumns CreditsLayout(const std::u16string& text);
// The columns' lines added to the three boxes (first, second, centre), the
// centre's closing lead-out and "The End" after them: "The End"'s place.
i32 CreditsFill(ControlRecord* const boxes[3], const CreditsColumns& columns);
// The credits file's name in the archives for this language and install.
std::string CreditsFileName();

// The rows' actions: the timer's check every 50 ms, and the back button.
u32 CreditsTickAction(ControlRecord* control, MSGPARAMS* message);
u32 CreditsBackAction(ControlRecord* control, MSGPARAMS* message);
// The centre column's recorded end and its first visible line now (tests).
i32 CreditsEndPosition();
i32 CreditsCentreTopLine();
