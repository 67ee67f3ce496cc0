// The text box.
#include "VqWin/Src/VqWinTextBox.h"

#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Unicode.h"
#include "VqWin/Src/VqWinControls.h"
#include "VqWin/Src/VqWinImage.h"
#include "VqWin/Src/VqWinPalette.h"
#include "VqWin/Src/VqWinScrollbar.h"

namespace {

// Keeps a text box's lines in a singly linked list and draws them from the first visible one
// downward. Added text is trimmed at the front, wrapped to the box's width and appended piece by
// piece, and the view follows the newest line unless the user has scrolled back. The first visible
// line is held both as a pointer and as an index, which VqWinTextBoxScrollTo sets together before
// it writes the position to the optional scroll bar. Widths and heights are measured in the
// library's current font, so the box's font has to be set before measuring.
u32 gCompactSpacing = 0;
constexpr char16_t kIndent[] = u"     ";
constexpr u32 kIndentLength = 5;
// Room for the longest text and its terminator. The stack buffers of this size rely on Length
// stopping at the limit.
constexpr u32 kBuffer = VqWIN_TEXTBOX_TEXT_MAX + 1;

[[noreturn]] void Halt(const char* why, int line) { ErrorHaltWithReason(why, "", GetReturnAddress(), line); }

TextBoxRecord* Box(ControlRecord* c) {
  if (!c || c->eType != VqWIN_TEXTBOX) Halt("control of the wrong type", __LINE__);
  return reinterpret_cast<TextBoxRecord*>(c);
}

bool Live(const ControlRecord* c) {
  return (c->dwFlags & VqWIN_FLAG_VISIBLE) && (c->dwFlags & VqWIN_FLAG_ENABLED);
}

// At most the text limit: longer texts are cut.
u32 Length(const char16_t* s) {
  // A null pointer counts as an empty text; Copy relies on this when it gets no prefix.
  u32 n = 0;
  while (s && n < VqWIN_TEXTBOX_TEXT_MAX && s[n]) ++n;
  return n;
}

// A heap copy of at most the text limit, with prefix in front.
char16_t* Copy(const char16_t* text, const char16_t* prefix = nullptr) {
  const u32 p = Length(prefix);
  u32 n = Length(text);
  // The prefix is kept whole and the text loses its tail. Length has already capped p, so the
  // subtraction cannot wrap.
  if (p + n > VqWIN_TEXTBOX_TEXT_MAX) n = VqWIN_TEXTBOX_TEXT_MAX - p;
  auto* out = static_cast<char16_t*>(MEM_ALLOC((p + n + 1) * sizeof(char16_t)));
  if (p) std::memcpy(out, prefix, p * sizeof(char16_t));
  if (n) std::memcpy(out + p, text, n * sizeof(char16_t));
  out[p + n] = 0;
  return out;
}

// Each cell owns its own heap copy, so all columns are freed, not just those in use, before the
// line itself.
void FreeLine(TextBoxLine* line) {
  for (char16_t*& t : line->szText)
    if (t) {
      MEM_FREE(t);
      t = nullptr;
    }
  MEM_FREE(line);
}

bool IsSpace(char16_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Walks the list from the front, so the cost grows with the index. A negative index or one past
// the end gives null; NeedLine halts on that instead.
TextBoxLine* LineAt(TextBoxRecord* r, i32 index) {
  if (index < 0) return nullptr;
  TextBoxLine* l = r->pFirst;
  for (i32 i = 0; l && i < index; ++i) l = l->pNext;
  return l;
}

TextBoxLine* NeedLine(TextBoxRecord* r, i32 index) {
  TextBoxLine* l = LineAt(r, index);
  if (!l) Halt("text box: no such line", __LINE__);
  return l;
}

i32 RowHeight(const TextBoxRecord* r) {
  VqWinSetFont(r->nFont);
  return static_cast<i32>(VqWinGetFontHeight()) + r->nLineGap;
}

// The width for text: the margins off, five spaces less for indented lines.
i32 Available(TextBoxRecord* r, u32 indent) {
  i32 a = r->head.nWidth - 2 * r->nMarginX;
  // Measured in the current font, which Add has set to the box's. Of the indent values, 0 is none,
  // 1 indents only the wrapped remainder and 2 indents this line too.
  if (indent == 2) a -= VqWinGetTextWidth(kIndent);
  return a;
}

// The line's pNext must already be null, which the callers' memset sees to. The first visible line
// is left to the caller.
void Link(TextBoxRecord* r, TextBoxLine* line) {
  if (!r->pFirst) {
    r->pFirst = r->pLast = line;
    r->nLineCount = 1;
    return;
  }
  r->pLast->pNext = line;
  r->pLast = line;
  ++r->nLineCount;
}

void Append(TextBoxRecord* r, const char16_t* text, i32 color, u32 continued, u32 indent) {
  auto* line = static_cast<TextBoxLine*>(MEM_ALLOC(sizeof(TextBoxLine)));
  std::memset(line, 0, sizeof(TextBoxLine));
  line->szText[0] = Copy(text, indent == 2 ? kIndent : nullptr);
  line->nColor = color;
  line->bContinued = continued ? 1 : 0;
  // Has to be read before Link, which sets pFirst.
  const bool empty = r->pFirst == nullptr;
  Link(r, line);
  bool scrolled = false;
  const i32 v = VqWinTextBoxGetVisibleLines(&r->head);
  if (empty) {
    r->pFirstVisible = line;
  } else if (r->pFirstVisible && r->nLineCount - r->nFirstVisible > v) {
    // A user reading older lines keeps them in view.
    const bool readingBack =
        r->pScrollbar && VqWinScrollbarGetValue(r->pScrollbar) != static_cast<i32>(VqWinScrollbarGetMaxValue(r->pScrollbar));
    // One step is enough, since one line was added: with 10 visible rows the 11th line moves the
    // top from 0 to 1. A box without a scroll bar follows the newest line every time.
    if (!readingBack && r->pFirstVisible->pNext) {
      r->pFirstVisible = r->pFirstVisible->pNext;
      ++r->nFirstVisible;
      scrolled = true;
    }
  }
  if (r->pScrollbar) {
    const i32 before = VqWinScrollbarGetValue(r->pScrollbar);
    // The maximum may only be raised after the test above, which compares the value with the old
    // one. Raised earlier, a bar standing at its end would look scrolled back and the view would
    // stop following.
    VqWinScrollbarSetMaxValue(r->pScrollbar, r->nLineCount - v);
    VqWinScrollbarSetValue(r->pScrollbar, scrolled ? r->nFirstVisible : before);
  }
}

void Add(TextBoxRecord* r, const char16_t* text, i32 color, u32 continued, u32 indent);

// Wraps at the last space before the character that crosses the width; a
// character wider than the whole width goes alone, so every split moves on.
void Split(TextBoxRecord* r, const char16_t* t, u32 n, i32 color, u32 indent) {
  const i32 a = Available(r, indent);
  u32 cut = n;
  i32 space = -1;
  for (u32 i = 0; i < n; ++i) {
    if (t[i] == ' ') space = static_cast<i32>(i);
    // Reaching the width exactly already wraps. In "one two three", if the t of "three" crosses,
    // the cut falls at the space at index 7, leaving "one two" here and "three" for the next line.
    // With no space, the crossing character itself starts the next line.
    if (VqWinGetTextWidthN(t, i + 1) >= a) {
      cut = space >= 0 ? static_cast<u32>(space) : i;
      break;
    }
  }
  if (cut == 0) cut = 1;
  char16_t first[kBuffer];
  std::memcpy(first, t, cut * sizeof(char16_t));
  first[cut] = 0;
  const char16_t* rest = t + cut;
  while (*rest && IsSpace(*rest)) ++rest;
  // The flag says that more of the same entry follows, so the last piece gets 0. It chooses the
  // gap below the line when drawing.
  Append(r, first, color, *rest ? 1 : 0, indent);
  // The remainder goes through Add and may be split again, one level of recursion for each further
  // line. Indent 1 turns into 2 here, so the first line stays flush and the later ones are
  // indented.
  if (*rest) Add(r, rest, color, 0, indent == 1 ? 2 : indent);
}

void Add(TextBoxRecord* r, const char16_t* text, i32 color, u32 continued, u32 indent) {
  char16_t t[kBuffer];
  u32 n = Length(text);
  std::memcpy(t, text, n * sizeof(char16_t));
  t[n] = 0;
  const char16_t* s = t;
  while (*s && IsSpace(*s)) ++s;
  n -= static_cast<u32>(s - t);
  VqWinSetFont(r->nFont);
  if (!(r->nStyle & VqWIN_TEXTBOX_NOWRAP)) {
    // No room at all: nothing to wrap into.
    const i32 a = Available(r, indent);
    // At most the first 255 characters are measured to decide on wrapping. Text of nothing but
    // white space has become empty by now and is appended as a blank line.
    if (a > 0 && VqWinGetTextWidthN(s, n < 255 ? n : 255) >= a) {
      Split(r, s, n, color, indent);
      return;
    }
  }
  Append(r, s, color, continued, indent);
}

u32 RunClick(ControlRecord* c, MSGPARAMS* m) { return VqWinRunClick(c, m); }

}  // namespace

// ---- line gap ------------------------------------------------------------------------------

void VqWinSetTextBoxCompactSpacing(u32 on) { gCompactSpacing = on; }

// Only returns the gap; the font in use before is put back. VqWinTextBoxCreate stores the result
// in the box, so switching compact spacing later does not by itself change a box already made.
i32 VqWinTextBoxUpdateLineGap(FontId font) {
  const FontId before = VqWinSetFont(font);
  const i32 h = static_cast<i32>(VqWinGetFontHeight());
  VqWinSetFont(before);
  const int language = StringTableGetLanguage();
  if (language == 7 || language == 9) {
    if (language == 9 && gCompactSpacing) return 3;
    // A font height of 14 gives 8, 13 gives 7 and 7 gives 6.
    return h > 13 ? 8 : h >= 8 ? 7 : 6;
  }
  if (language == 6 || language == 10) return gCompactSpacing ? 0 : 4;
  return 4;
}

// ---- life ----------------------------------------------------------------------------------

ControlRecord* VqWinTextBoxCreate(const std::uintptr_t* args, u32 count) {
  if (count < 11) Halt("text box: too few creation words", __LINE__);
  auto* r = reinterpret_cast<TextBoxRecord*>(VqWinNewControl(sizeof(TextBoxRecord), VqWIN_TEXTBOX, args));
  r->nMarginX = static_cast<i32>(args[4]);
  r->nMarginY = static_cast<i32>(args[5]);
  r->head.hCelFile = reinterpret_cast<CelFile*>(args[6]);
  r->head.pfCallback = reinterpret_cast<ControlCallback>(args[7]);
  r->nStyle = static_cast<i32>(args[8]);
  // Keeps one added line as one selectable entry; wrapping would spread it over several list
  // indices.
  if (r->nStyle & VqWIN_TEXTBOX_SELECTABLE) r->nStyle |= VqWIN_TEXTBOX_NOWRAP;
  // Points to two numbers, font and colour; null means font 1 and colour 0.
  const auto* font = reinterpret_cast<const i32*>(args[9]);
  r->nFont = font ? static_cast<FontId>(font[0]) : 1;
  r->nColor = font ? font[1] : 0;
  const auto* place = reinterpret_cast<const i32*>(args[10]);
  // Makes room for the bar, and must happen before its x is worked out below. A box at x 100 and
  // 200 wide shrinks to 174; the bar, 10 wide, starts at 282 and leaves 8 pixels up to the old
  // right edge at 300.
  if ((r->nStyle & VqWIN_TEXTBOX_SCROLLBAR) && !place) r->head.nWidth -= 26;
  r->head.dwFlags = VqWIN_FLAG_ENABLED | VqWIN_FLAG_VISIBLE;
  r->head.pfDraw = VqWinTextBoxDraw;
  r->head.pfMouseDown = VqWinTextBoxOnMouseDown;
  if (r->nStyle & VqWIN_TEXTBOX_SELECTABLE) r->head.pfKeyDown = VqWinTextBoxOnKeyDown;
  r->nSelected = -1;
  r->nNumColumns = 1;
  r->nLineGap = VqWinTextBoxUpdateLineGap(r->nFont);
  if (r->nStyle & VqWIN_TEXTBOX_SCROLLBAR) {
    const ControlRecord& c = r->head;
    // In the order VqWinScrollbarCreate reads them: x, y, width, height, cel, click callback.
    const std::uintptr_t words[6] = {
        static_cast<std::uintptr_t>(place ? place[0] : c.nX + c.nWidth + 8),
        static_cast<std::uintptr_t>(place ? place[1] : c.nY - 2),
        10,
        static_cast<std::uintptr_t>(place ? place[2] : c.nHeight - 16),
        reinterpret_cast<std::uintptr_t>(c.hCelFile),
        0,
    };
    r->pScrollbar = VqWinScrollbarCreate(words, 6);
    // The cel now belongs to the bar's drawing; left here, VqWinTextBoxDraw would paint its frame
    // 0 as the background.
    r->head.hCelFile = nullptr;
    VqWinScrollbarSetTextBox(r->pScrollbar, &r->head);
    // A page keeps one line of the old view: 12 visible lines move by 11. The minimum of 1 also
    // avoids 0, which would make the bar choose its own step.
    const i32 step = VqWinTextBoxGetVisibleLines(&r->head) - 1;
    VqWinScrollbarSetPageStep(r->pScrollbar, step > 1 ? step : 1);
  }
  VqWinControlRegister(&r->head);
  return &r->head;
}

u32 VqWinTextBoxDestroy(ControlRecord* box) {
  TextBoxRecord* r = Box(box);
  // The bar holds a pointer back to this box, so it goes first.
  if (r->pScrollbar) VqWinScrollbarDestroy(r->pScrollbar);
  r->pScrollbar = nullptr;
  VqWinTextBoxClear(box);
  return VqWinControlUnregister(box);
}

// ---- lines ---------------------------------------------------------------------------------

u32 VqWinTextBoxAddLine(ControlRecord* box, const char16_t* text, i32 color, u32 continued, u32 indent) {
  Add(Box(box), text ? text : u"", color, continued, indent);
  return 1;
}

u32 VqWinTextBoxAddLineA(ControlRecord* box, const char* text) {
  char16_t wide[kBuffer + 1];
  Unicode::win2Unicode(wide, text ? text : "", kBuffer + 1);
  return VqWinTextBoxAddLine(box, wide, 4, 0, 0);
}

u32 VqWinTextBoxAddLineUtf8(ControlRecord* box, const char* text, i32 color) {
  char16_t wide[kBuffer + 1];
  Unicode::utf8ToUnicode(wide, text ? text : "", kBuffer + 1);
  return VqWinTextBoxAddLine(box, wide, color, 0, 0);
}

u32 VqWinTextBoxAddLineGold(ControlRecord* box, const char16_t* text) { return VqWinTextBoxAddLine(box, text, 4, 0, 0); }

// Adds the same text count times, with no trimming or wrapping, and does not move the view. Cell 0
// gets a copy even of an empty text, so VqWinTextBoxSetCellText halts on column 0 until
// VqWinTextBoxClearLineCells has emptied the row.
u32 VqWinTextBoxAddLines(ControlRecord* box, const char16_t* text, i32 count, i32 color, u32 continued) {
  TextBoxRecord* r = Box(box);
  for (i32 i = 0; i < count; ++i) {
    auto* line = static_cast<TextBoxLine*>(MEM_ALLOC(sizeof(TextBoxLine)));
    std::memset(line, 0, sizeof(TextBoxLine));
    line->szText[0] = Copy(text ? text : u"");
    line->nColor = color;
    line->bContinued = continued ? 1 : 0;
    Link(r, line);
  }
  if (r->pScrollbar) VqWinScrollbarSetMaxValue(r->pScrollbar, r->nLineCount - VqWinTextBoxGetVisibleLines(box));
  return 1;
}

u32 VqWinTextBoxClear(ControlRecord* box) {
  TextBoxRecord* r = Box(box);
  for (TextBoxLine* l = r->pFirst; l;) {
    // Read before the line is freed.
    TextBoxLine* next = l->pNext;
    FreeLine(l);
    l = next;
  }
  // The selection index is kept; VqWinTextBoxGetSelectedText returns null when it finds no such
  // line.
  r->pFirst = r->pLast = r->pFirstVisible = nullptr;
  r->nLineCount = 0;
  r->nFirstVisible = 0;
  return 1;
}

u32 VqWinTextBoxSetCellText(ControlRecord* box, const char16_t* text, i32 line, i32 column) {
  TextBoxRecord* r = Box(box);
  if (column < 0 || column >= r->nNumColumns) Halt("text box: no such column", __LINE__);
  TextBoxLine* l = LineAt(r, line);
  // A missing line is ignored, whereas a bad column or a cell already filled halts.
  if (!l) return 1;
  if (l->szText[column]) Halt("text box: the cell already has text", __LINE__);
  l->szText[column] = Copy(text ? text : u"");
  return 1;
}

u32 VqWinTextBoxSetCellTextA(ControlRecord* box, const char* text, i32 line, i32 column) {
  char16_t wide[kBuffer + 1];
  Unicode::win2Unicode(wide, text ? text : "", kBuffer + 1);
  return VqWinTextBoxSetCellText(box, wide, line, column);
}

// The row stays in the list and still takes up its height when drawn.
u32 VqWinTextBoxClearLineCells(ControlRecord* box, i32 line) {
  TextBoxLine* l = NeedLine(Box(box), line);
  for (char16_t*& t : l->szText)
    if (t) {
      MEM_FREE(t);
      t = nullptr;
    }
  return 1;
}

const char16_t* VqWinTextBoxGetCellText(ControlRecord* box, i32 line, i32 column) {
  TextBoxRecord* r = Box(box);
  if (column < 0 || column >= static_cast<i32>(MAX_TEXTBOX_COLUMNS)) Halt("text box: no such column", __LINE__);
  // The pointer still belongs to the line and is good only until the cell or the line is freed. A
  // cell never filled gives null.
  return NeedLine(r, line)->szText[column];
}

const char16_t* VqWinTextBoxGetSelectedText(ControlRecord* box) {
  TextBoxRecord* r = Box(box);
  if (!(r->nStyle & VqWIN_TEXTBOX_SELECTABLE) || r->nSelected < 0) return nullptr;
  TextBoxLine* l = LineAt(r, r->nSelected);
  return l ? l->szText[0] : nullptr;
}

u32 VqWinTextBoxSetLineColor(ControlRecord* box, i32 line, i32 color) {
  TextBoxRecord* r = Box(box);
  if (line == -1) {
    for (TextBoxLine* l = r->pFirst; l; l = l->pNext) l->nColor = color;
    return 1;
  }
  NeedLine(r, line)->nColor = color;
  return 1;
}

u32 VqWinTextBoxSetColumnCount(ControlRecord* box, i32 count) {
  TextBoxRecord* r = Box(box);
  // The count can grow but not shrink.
  if (count < 1 || count > static_cast<i32>(MAX_TEXTBOX_COLUMNS) || count < r->nNumColumns)
    Halt("text box: column count out of range", __LINE__);
  r->nNumColumns = count;
  // Wrapping creates new lines with text in column 0 alone, which would break up a table's rows.
  if (count > 1) r->nStyle |= VqWIN_TEXTBOX_NOWRAP;
  return 1;
}

u32 VqWinTextBoxSetColumnX(ControlRecord* box, i32 column, i32 x) {
  TextBoxRecord* r = Box(box);
  if (column < 0 || column >= r->nNumColumns) Halt("text box: no such column", __LINE__);
  // Counted from the left margin. A column ends where the next begins, so the positions should
  // rise from column to column.
  r->nColumnX[column] = x;
  return 1;
}

u32 VqWinTextBoxSetColumnAlign(ControlRecord* box, i32 column, i32 flags) {
  TextBoxRecord* r = Box(box);
  if (column < 0 || column >= r->nNumColumns) Halt("text box: no such column", __LINE__);
  // Read only for a column whose x is not 0; one at 0 follows the box's own alignment.
  r->nColumnAlign[column] = flags;
  return 1;
}

u32 VqWinTextBoxSetLineSpacing(ControlRecord* box, i32 continued, i32 entry) {
  TextBoxRecord* r = Box(box);
  r->nContinuedSpacing = continued;
  // The entry spacing also changes how many lines count as visible; the bar's maximum takes that
  // in when lines are next added.
  r->nEntrySpacing = entry;
  return 1;
}

i32 VqWinTextBoxGetLineCount(ControlRecord* box) { return Box(box)->nLineCount; }
i32 VqWinTextBoxGetTopLine(ControlRecord* box) { return Box(box)->nFirstVisible; }
i32 VqWinTextBoxGetSelection(ControlRecord* box) { return Box(box)->nSelected; }

i32 VqWinTextBoxGetLastLineIndex(ControlRecord* box) {
  const i32 n = Box(box)->nLineCount;
  return n > 0 ? n - 1 : 0;
}

u32 VqWinTextBoxSetSelection(ControlRecord* box, i32 index) {
  TextBoxRecord* r = Box(box);
  if (index < 0) index = -1;
  else if (index >= r->nLineCount - 1) index = r->nLineCount - 1;
  // With 5 lines an index of 9 becomes 4. In an empty box any index ends up as -1, no selection.
  r->nSelected = index;
  return 1;
}

u32 VqWinTextBoxScrollTo(ControlRecord* box, i32 index) {
  TextBoxRecord* r = Box(box);
  if (index > r->nLineCount) index = r->nLineCount;
  TextBoxLine* l = r->pFirst;
  i32 at = 0;
  // Stops on the last line, so with 5 lines an index of 5 lands on 4. An empty box ends with null
  // and 0.
  for (; l && l->pNext && at < index; ++at) l = l->pNext;
  r->pFirstVisible = l;
  r->nFirstVisible = at;
  // Gives the bar the line really reached, which can differ from the one asked for.
  if (r->pScrollbar) VqWinScrollbarSetValue(r->pScrollbar, at);
  return 1;
}

i32 VqWinTextBoxGetVisibleLines(ControlRecord* box) {
  TextBoxRecord* r = Box(box);
  VqWinSetFont(r->nFont);
  const i32 fh = static_cast<i32>(VqWinGetFontHeight()), g = r->nLineGap;
  const i32 per = r->nEntrySpacing + fh + g;
  // The last row needs no spacing after it. Height 200, margin 4, font 12, gap 4 and entry spacing
  // 2 give (192 - 16) / 18 + 1 = 10. Each row is counted as an entry of its own, and the box's
  // font stays set afterwards.
  return per > 0 ? ((r->head.nHeight - 2 * r->nMarginY) - (fh + g)) / per + 1 : 1;
}

// ---- scroll bar ----------------------------------------------------------------------------

namespace {
// For the calls below, which make sense only with a bar: a box without one halts.
ControlRecord* Bar(ControlRecord* box) {
  TextBoxRecord* r = Box(box);
  if (!r->pScrollbar) Halt("text box: no scroll bar", __LINE__);
  return r->pScrollbar;
}
}  // namespace

// Lasts until lines are next added, which works the maximum out again.
u32 VqWinTextBoxSetScrollMax(ControlRecord* box, i32 maximum) { return VqWinScrollbarSetMaxValue(Bar(box), maximum); }
i32 VqWinTextBoxGetScrollValue(ControlRecord* box) { return VqWinScrollbarGetValue(Bar(box)); }
u32 VqWinTextBoxSetScrollValue(ControlRecord* box, i32 value) { return VqWinScrollbarSetValue(Bar(box), value); }
u32 VqWinTextBoxLinkScrollbar(ControlRecord* box, ControlRecord* textBox) {
  return VqWinScrollbarSetTextBox(Bar(box), textBox);
}
u32 VqWinTextBoxSetScrollCallback(ControlRecord* box, ControlMessageFn callback) {
  return VqWinScrollbarSetChangeCallback(Bar(box), callback);
}
u32 VqWinTextBoxSetPageStep(ControlRecord* box, i32 step) { return VqWinScrollbarSetPageStep(Bar(box), step); }
i32 VqWinTextBoxGetPageStep(ControlRecord* box) { return VqWinScrollbarGetPageStep(Bar(box)); }

// ---- drawing -------------------------------------------------------------------------------

void VqWinTextBoxDraw(ControlRecord* c) {
  TextBoxRecord* r = Box(c);
  if (!Live(c)) return;
  const u8 highlight = VqWinGetNearestPaletteIndex(0x40, 0x40, 0x40);
  if (c->hCelFile) VqWinDrawCelFrame(c->hCelFile, 0, c->nX, c->nY - 1, 5);
  VqWinSetFont(r->nFont);
  const i32 fh = static_cast<i32>(VqWinGetFontHeight());
  const i32 left = c->nX + r->nMarginX;
  i32 y = c->nY - c->nHeight + r->nMarginY + fh;
  const i32 row = fh + r->nLineGap;
  i32 room = c->nHeight - 2 * r->nMarginY;
  const i32 w = c->nWidth - 2 * r->nMarginX;
  if ((r->nStyle & VqWIN_TEXTBOX_MARQUEE) && r->pFirstVisible) {
    r->nScrollOffset -= 2;
    const char16_t* t = r->pFirstVisible->szText[0];
    // The text runs left by 2 pixels a draw and, once its whole width has passed the left edge,
    // starts again at the right one.
    if (r->nScrollOffset < -(t ? VqWinGetTextWidth(t) : 0)) r->nScrollOffset = w;
  } else if (r->nStyle & VqWIN_TEXTBOX_TICKER) {
    r->nScrollOffset -= 2;
    // The lines creep upward; after a full row the next line takes over as the first. Past the
    // last line the pointer is null and nothing is drawn.
    if (r->nScrollOffset < -row) {
      r->nScrollOffset = 0;
      if (r->pFirstVisible) r->pFirstVisible = r->pFirstVisible->pNext;
    }
  }
  i32 index = r->nFirstVisible;
  for (TextBoxLine* l = r->pFirstVisible; l; l = l->pNext, ++index) {
    // A row ends at its first unfilled cell, even if later columns have text.
    for (i32 col = 0; col < r->nNumColumns && l->szText[col]; ++col) {
      const bool last = col == r->nNumColumns - 1;
      const i32 x0 = r->nColumnX[col];
      i32 cw = last ? c->nWidth : r->nColumnX[col + 1];
      char16_t t[kBuffer];
      const u32 n = Length(l->szText[col]);
      std::memcpy(t, l->szText[col], n * sizeof(char16_t));
      t[n] = 0;
      const i32 tw = VqWinGetTextWidth(t);
      i32 tx = left;
      if (x0 != 0) {
        tx = left + x0;
        cw = last ? c->nWidth - x0 : r->nColumnX[col + 1] - x0;
        // Text of 40 in a column of 100 moves in by 30; text wider than the column starts at its
        // left edge.
        if (r->nColumnAlign[col] & VqWIN_TEXTBOX_CENTRE) tx += (cw - tw) / 2 > 0 ? (cw - tw) / 2 : 0;
        else if (r->nColumnAlign[col] & VqWIN_TEXTBOX_RIGHT) tx += cw - (tw > 0 ? tw : 0);
      } else if (r->nStyle & VqWIN_TEXTBOX_CENTRE) {
        tx = c->nX + ((c->nWidth - tw) / 2 > 0 ? (c->nWidth - tw) / 2 : 0);
      } else if (r->nStyle & VqWIN_TEXTBOX_RIGHT) {
        // The text ends at the box's x: the screens put a right-aligned box's
        // x where its neighbour's text begins.
        tx = c->nX - (tw > 0 ? tw : 0);
      }
      for (u32 k = 0; k < n; ++k)
        if (VqWinGetTextWidthN(t, k + 1) >= cw) {
          // Cuts the local copy only; the stored text stays whole, and the marquee below takes it
          // afresh.
          t[k] = 0;
          break;
        }
      if ((r->nStyle & VqWIN_TEXTBOX_SELECTABLE) && index == r->nSelected) {
        const u32 color = l->nColor == 4 ? 0u : static_cast<u32>(l->nColor);
        // The first column draws the frame across the whole text width, so it must come before the
        // other columns' text.
        if (col == 0) VqWinDrawFramedTextBox(t, tx, y, w, highlight, 5, color);
        else VqWinDrawText(t, tx, y, color, 0);
      } else if (r->nStyle & VqWIN_TEXTBOX_MARQUEE) {
        char16_t whole[kBuffer];
        std::memcpy(whole, l->szText[col], n * sizeof(char16_t));
        whole[n] = 0;
        VqWinDrawTextScrolled(whole, tx, y, static_cast<u32>(l->nColor), r->nScrollOffset, w);
      } else {
        VqWinDrawText(t, tx, (r->nStyle & VqWIN_TEXTBOX_TICKER) ? y + r->nScrollOffset : y,
                      static_cast<u32>(l->nColor), 0);
      }
    }
    const i32 step = (l->bContinued ? r->nContinuedSpacing : r->nEntrySpacing) + row;
    y += step;
    room -= step;
    if (!l->pNext) break;
    const i32 next = (l->pNext->bContinued ? r->nContinuedSpacing : r->nEntrySpacing) + row;
    // The first row is drawn whatever the room. With 40 pixels and steps of 18 a second row fits
    // the 22 left, and a third does not fit the last 4.
    if (next > room) break;
  }
  // The font is shared by the whole library, so the box's font is not left set.
  VqWinSetFont(1);
}

// ---- input ---------------------------------------------------------------------------------

u32 VqWinTextBoxOnMouseDown(ControlRecord* c, MSGPARAMS* m) {
  TextBoxRecord* r = Box(c);
  if (!Live(c) || r->nLineCount < 1) return 0;
  if (r->nStyle & VqWIN_TEXTBOX_SELECTABLE) {
    i32 mx = 0, my = 0;
    VqWinGetMousePosition(&mx, &my);
    i32 s = (my - (c->nY - c->nHeight) - r->nMarginY) / RowHeight(r) + r->nFirstVisible;
    if (r->nStyle & VqWIN_TEXTBOX_CLAMPCLICK) s = s < 0 ? 0 : s > r->nLineCount - 1 ? r->nLineCount - 1 : s;
    else if (s < 0 || s > r->nLineCount - 1) s = -1;
    // Stored before the click callback runs, so the callback can read the new selection.
    r->nSelected = s;
  }
  return RunClick(c, m);
}

u32 VqWinTextBoxOnKeyDown(ControlRecord* c, MSGPARAMS* m) {
  TextBoxRecord* r = Box(c);
  if (!Live(c) || r->nLineCount < 1 || r->nSelected < 0 || VqWinGetFocus()) return 0;
  const i32 n = r->nLineCount, t = r->nFirstVisible, s = r->nSelected, v = VqWinTextBoxGetVisibleLines(c);
  i32 t2 = t, s2 = s;
  auto follow = [&] {
    if (s2 < t) t2 = s2;
    else if (s2 > t + v - 1) t2 = s2 - v + 1;
  };
  switch (static_cast<u32>(m->wparam)) {
    case 0x21:
      if (s <= t && t > 0) {
        // The old top line becomes the last visible one: with 10 rows, top 20 goes to 11. A
        // selection further down first jumps to the top row without scrolling.
        t2 = t - v + 1 > 0 ? t - v + 1 : 0;
        s2 = t2;
      } else if (s > t) {
        s2 = t;
      }
      break;
    case 0x22: {
      const i32 last = t + v - 1;
      if (s < last) {
        s2 = last < n - 1 ? last : n - 1;
      } else if (t < n - v) {
        // The old last line becomes the top, but not beyond the final full page: with 10 rows from
        // 0, 50 lines give top 9 and selection 18, while 15 lines give 5 and 14.
        t2 = n - v < last ? n - v : last;
        s2 = t2 + v - 1 < n - 1 ? t2 + v - 1 : n - 1;
      }
      break;
    }
    case 0x23:
      // Negative when all lines fit; the v < n test below then keeps it from being used.
      t2 = n - v;
      s2 = n - 1;
      break;
    case 0x24:
      t2 = 0;
      s2 = 0;
      break;
    case 0x26:
      if (s >= 1) s2 = s - 1;
      follow();
      break;
    case 0x28:
      if (s < n - 1) s2 = s + 1;
      follow();
      break;
    default:
      return 0;
  }
  r->nSelected = s2;
  if (v < n && t2 != t) VqWinTextBoxScrollTo(c, t2);
  // The click callback runs only for a changed selection, so a key pressed at either end of the
  // list does not repeat it.
  if (s2 != s) RunClick(c, m);
  return 0;
}
