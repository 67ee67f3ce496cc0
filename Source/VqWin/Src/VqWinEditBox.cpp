// The edit box.
#include "VqWin/Src/VqWinEditBox.h"

#include <cstring>
#include <string>
#include <vector>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/Unicode.h"
#include "Platform/PlatClipboard.h"
#include "Platform/PlatInput.h"
#include "Platform/PlatTime.h"
#include "VqWin/Src/VqWinControls.h"
#include "VqWin/Src/VqWinImage.h"
#include "VqWin/Src/VqWinPalette.h"
#include "VqWin/Src/VqWinState.h"

namespace {

// Runs single-line and multi-line text boxes: typing, keys, mouse, clipboard and drawing. A typed
// character or key builds the new text in a string, stores it in the record, brings the caret back
// into range, moves the visible range and then calls the change callback. The selection is an
// anchor and a moving end, with -1 as the anchor when there is none. Single-line drawing shows the
// range left by the last scroll to the caret, while multi-line drawing wraps the text afresh each
// time. Text is measured in the font set last, so the box's own font is set before measuring.
constexpr char16_t kCR = 0x0D, kLF = 0x0A;
constexpr u8 kCtrlA = 0x01, kCtrlC = 0x03, kCtrlV = 0x16, kCtrlX = 0x18;
constexpr u32 kDoubleClickMs = 300;
constexpr char16_t kCaret[] = u"_";

char gPaste[VqWIN_CLIPBOARD_MAX + 1];
// The box pressed last and when, for telling a double click. The pointer is only compared, never
// followed.
const ControlRecord* gLastBox = nullptr;
u32 gLastDown = 0;

[[noreturn]] void Halt(const char* why, int line) { ErrorHaltWithReason(why, "", GetReturnAddress(), line); }

// Stops the program on null or on another control type. The cast needs head to stand first in the
// record.
WinEditBoxRecord* Edit(ControlRecord* c) {
  if (!c || c->eType != VqWIN_EDITBOX) Halt("control of the wrong type", __LINE__);
  return reinterpret_cast<WinEditBoxRecord*>(c);
}

bool Live(const ControlRecord* c) {
  return (c->dwFlags & VqWIN_FLAG_VISIBLE) && (c->dwFlags & VqWIN_FLAG_ENABLED);
}

bool Shift() { return PlatGetKeyState(PLAT_VK_SHIFT) < 0; }

i32 Len(const WinEditBoxRecord* r) { return static_cast<i32>(std::char_traits<char16_t>::length(r->szText)); }

// Characters the box may hold: its capacity less the terminator.
i32 Room(const WinEditBoxRecord* r) { return r->nCapacity - 1; }

// Cuts the text at VqWIN_EDIT_TEXT_MAX without telling the caller, which is why callers bring the
// caret back within Len afterwards.
void Store(WinEditBoxRecord* r, const std::u16string& text) {
  const std::size_t n = text.size() < VqWIN_EDIT_TEXT_MAX ? text.size() : VqWIN_EDIT_TEXT_MAX;
  std::memcpy(r->szText, text.data(), n * sizeof(char16_t));
  r->szText[n] = 0;
}

// The text as shown: one star a character for a password.
std::u16string Display(const WinEditBoxRecord* r) {
  // The stars match the text one for one, so caret and selection indices fit both strings.
  std::u16string d(r->szText);
  if (r->nStyle & VqWIN_EDIT_PASSWORD) d.assign(d.size(), u'*');
  return d;
}

// Both ends are included: a = 2 and b = 4 measure three characters.
i32 WidthOf(const std::u16string& d, i32 a, i32 b) {
  if (b < a || a >= static_cast<i32>(d.size())) return 0;
  return VqWinGetTextWidthN(d.c_str() + a, static_cast<u32>(b - a + 1));
}

bool IsControl(u8 c) { return c == kCtrlA || c == kCtrlC || c == kCtrlV || c == kCtrlX; }

// What typing accepts (the control bytes aside).
bool Typed(const WinEditBoxRecord* r, u8 c) {
  return VqWinIsTypeableChar(c) || (c == 0xFF && (r->nStyle & VqWIN_EDIT_ACCEPTFF)) ||
         (c == 0x0D && (r->nStyle & VqWIN_EDIT_MULTILINE)) || (c == 0x0E && (r->nStyle & VqWIN_EDIT_ACCEPT0E));
}

// The filter gets the character by pointer and may change it, so callers go on with the byte as
// the filter left it. The lock is a count, so nested calls stay balanced.
u32 CallFilter(WinEditBoxRecord* r, i32 caret, u8* c) {
  ++sgtWindowData.deadChildrenLocked;
  const u32 ok = r->pfFilter(&r->head, caret, c);
  --sgtWindowData.deadChildrenLocked;
  return ok;
}

void Changed(WinEditBoxRecord* r) {
  if (r->pfChange) r->pfChange(nullptr);
}

// A selection may run backwards: anchor 7 and end 3 give 3 and 7, with the higher one exclusive.
// Without a selection the lower bound comes out as -1.
void Bounds(const WinEditBoxRecord* r, i32* lo, i32* hi) {
  *lo = r->nSelStart < r->nSelEnd ? r->nSelStart : r->nSelEnd;
  *hi = r->nSelStart < r->nSelEnd ? r->nSelEnd : r->nSelStart;
}

// Shift or dragging extends the selection from the caret before the move.
void Extend(WinEditBoxRecord* r, i32 previous, bool extend) {
  // Called after the caret has moved. The anchor is set only once, so a caret going from 5 to 8
  // and then to 3 keeps 5 as anchor while the end becomes 8 and then 3.
  if (!extend) {
    r->nSelStart = -1;
    r->nSelEnd = 0;
    return;
  }
  if (r->nSelStart == -1) r->nSelStart = previous;
  r->nSelEnd = r->nCaret;
}

// ---- multi-line wrapping ----

struct Line {
  // Indices into the text; the line break characters are not counted in the length.
  i32 start, length;
};

// Fills each line greedily and returns at least one line, even for empty text. "ab\r\ncd" gives
// {0,2} and {4,2}, and a break at the very end adds an empty last line.
std::vector<Line> Wrap(WinEditBoxRecord* r, const char16_t* text) {
  VqWinSetFont(r->nFont);
  // Every line keeps room for the caret. With 50 wide inside, a caret of 8 and characters of 10,
  // the fourth fits (30 + 10 + 8) and the fifth does not (40 + 10 + 8), so lines hold four.
  const i32 w = r->head.nWidth - 2 * r->nMarginX, cw = VqWinGetTextWidth(kCaret);
  std::vector<Line> lines;
  const i32 n = static_cast<i32>(std::char_traits<char16_t>::length(text));
  i32 start = 0, width = 0;
  for (i32 i = 0; i < n;) {
    // Only the low byte counts, as in Bytes, so measured and drawn lines agree.
    const char16_t c = static_cast<char16_t>(text[i] & 0xFF);
    if (c == kCR || c == kLF) {
      lines.push_back({start, i - start});
      i += (c == kCR && i + 1 < n && (text[i + 1] & 0xFF) == kLF) ? 2 : 1;
      start = i;
      width = 0;
      continue;
    }
    const char16_t one[2] = {c, 0};
    const i32 cwid = VqWinGetTextWidth(one);
    // A character wider than the whole line still takes one of its own.
    if (i > start && width + cwid + cw > w) {
      lines.push_back({start, i - start});
      // The index stays put, so the same character is measured again as the first of the new line.
      start = i;
      width = 0;
      continue;
    }
    width += cwid;
    ++i;
  }
  lines.push_back({start, n - start});
  return lines;
}

i32 FontHeight(WinEditBoxRecord* r) {
  VqWinSetFont(r->nFont);
  return static_cast<i32>(VqWinGetFontHeight());
}

// The line holding the caret among those shown; -1 when none.
i32 CaretLine(WinEditBoxRecord* r, const std::vector<Line>& lines) {
  const i32 fh = FontHeight(r), room = r->head.nHeight - 2 * r->nMarginY;
  for (i32 k = 0; k < static_cast<i32>(lines.size()) && k * fh < room; ++k)
    if (r->nCaret >= lines[k].start && r->nCaret <= lines[k].start + lines[k].length) return k;
  return -1;
}

// While the button is held after a press, the press is run again each frame
// so the caret and the selection follow the mouse.
void FollowDrag(WinEditBoxRecord* r, ControlMessageFn press) {
  // The button state is polled here, so a drag also ends when no mouse-up reached the box.
  if (!VqWinIsMouseDown()) r->bDragging = 0;
  if (!r->bDragging) return;
  MSGPARAMS m{};
  m.message = PLAT_WM_LBUTTONDOWN;
  press(&r->head, &m);
}

// The range is not checked; start + n must lie within the text.
std::u16string Bytes(const char16_t* s, i32 start, i32 n) {
  std::u16string out;
  for (i32 i = 0; i < n; ++i) out += static_cast<char16_t>(s[start + i] & 0xFF);
  return out;
}

}  // namespace

// ---- clipboard -----------------------------------------------------------------------------

namespace {
// A code-page map other than LATIN types and pastes through itself.
bool OwnPage() {
  // A missing or empty map name counts as LATIN, which goes through code page 1252.
  const char* name = Unicode::codePageMapName();
  return name && *name && std::strcmp(name, "LATIN") != 0;
}
}  // namespace

// Returns a shared buffer that the next call overwrites, and an empty string when the clipboard
// gives no text. Characters without a code from 1 to 255 are dropped, and the rest is cut at
// VqWIN_CLIPBOARD_MAX.
const char* VqWinClipboardGetText() {
  gPaste[0] = 0;
  std::string utf8;
  if (!PlatClipboardGetText(&utf8)) return gPaste;
  // Enough room, as UTF-8 never uses fewer bytes than UTF-16 uses units.
  std::vector<char16_t> wide(utf8.size() + 1);
  Unicode::toUnicode(wide.data(), utf8.c_str(), static_cast<u32>(wide.size()));
  u32 n = 0;
  for (const char16_t* c = wide.data(); *c && n < VqWIN_CLIPBOARD_MAX; ++c) {
    const int b = OwnPage() ? Unicode::charToCode(*c) : PlatInputCodePage1252(*c);
    if (b > 0 && b < 256) gPaste[n++] = static_cast<char>(b);
  }
  gPaste[n] = 0;
  return gPaste;
}

u32 VqWinClipboardSetText(const char* text) {
  std::u16string wide;
  for (const char* c = text ? text : ""; *c; ++c) {
    const u8 b = static_cast<u8>(*c);
    const int u = OwnPage() ? Unicode::codeToChar(b) : static_cast<int>(b < 0x80 ? b : PlatInputUnicodeOf1252(b));
    if (u > 0) wide += static_cast<char16_t>(u);
  }
  // A UTF-16 unit takes at most three bytes in UTF-8, so 10 units need up to 31 with the
  // terminator.
  std::vector<char> utf8(wide.size() * 3 + 1);
  Unicode::toUtf(utf8.data(), wide.c_str(), static_cast<u32>(utf8.size()));
  return PlatClipboardSetText(utf8.data()) ? 1 : 0;
}

// ---- life and setters ----------------------------------------------------------------------

ControlRecord* VqWinEditBoxCreate(const std::uintptr_t* args, u32 count) {
  // Words 4 to 10 are read below, hence eleven.
  if (count < 11) Halt("edit box: too few creation words", __LINE__);
  auto* r = reinterpret_cast<WinEditBoxRecord*>(VqWinNewControl(sizeof(WinEditBoxRecord), VqWIN_EDITBOX, args));
  r->nMarginX = static_cast<i32>(args[4]);
  r->nMarginY = static_cast<i32>(args[5]);
  r->head.hCelFile = reinterpret_cast<CelFile*>(args[6]);
  r->pfEnter = reinterpret_cast<EditBoxEnterFn>(args[7]);
  r->head.pfCallback = reinterpret_cast<ControlCallback>(args[8]);
  r->nStyle = static_cast<i32>(args[9]);
  const auto* font = reinterpret_cast<const i32*>(args[10]);
  // The last word points to two integers, font and colour; null means font 1 and colour 0.
  r->nFont = font ? static_cast<FontId>(font[0]) : 1;
  r->nColor = font ? font[1] : 0;
  // The capacity counts the terminator, so this allows 255 characters.
  r->nCapacity = 256;
  r->nSelStart = -1;
  r->nLastVisible = -1;
  const bool multi = r->nStyle & VqWIN_EDIT_MULTILINE;
  r->head.pfDraw = multi ? VqWinEditBoxMultiDraw : VqWinEditBoxDraw;
  r->head.pfMouseDown = multi ? VqWinEditBoxMultiOnMouseDown : VqWinEditBoxOnMouseDown;
  r->head.pfMouseUp = VqWinEditBoxOnMouseUp;
  r->head.dwFlags = VqWIN_FLAG_ENABLED | VqWIN_FLAG_VISIBLE;
  VqWinControlRegister(&r->head);
  return &r->head;
}

u32 VqWinEditBoxDestroy(ControlRecord* box) {
  Edit(box);
  // Otherwise a new box at the same address could take its first press for a double click.
  if (gLastBox == box) gLastBox = nullptr;
  return VqWinControlUnregister(box);
}

const char16_t* VqWinEditBoxGetText(ControlRecord* box) { return Edit(box)->szText; }

// Replaces the text without asking the filter or the capacity, which govern typing and pasting.
// The change callback runs from here, so a callback that sets the text again calls itself.
u32 VqWinEditBoxSetText(ControlRecord* box, const char16_t* text) {
  WinEditBoxRecord* r = Edit(box);
  Store(r, text ? text : u"");
  r->nCaret = Len(r);
  r->nSelStart = -1;
  r->nSelEnd = 0;
  VqWinEditBoxScrollToCaret(box);
  Changed(r);
  return 1;
}

u32 VqWinEditBoxSetTextA(ControlRecord* box, const char* text) {
  char16_t wide[VqWIN_EDIT_TEXT_MAX + 1] = {};
  // Going through u8 keeps bytes from 0x80 up from being sign-extended: 0xFF becomes 0x00FF.
  for (u32 i = 0; text && text[i] && i < VqWIN_EDIT_TEXT_MAX; ++i) wide[i] = static_cast<u8>(text[i]);
  return VqWinEditBoxSetText(box, wide);
}

// The terminator is included, so 16 allows 15 characters. Text already in the box is not
// shortened.
void VqWinEditBoxSetCapacity(ControlRecord* box, i32 capacity) {
  // The text holds 255 characters at most, whatever is asked.
  Edit(box)->nCapacity = capacity > 256 ? 256 : capacity < 1 ? 1 : capacity;
}

void VqWinEditBoxSetFilter(ControlRecord* box, EditBoxFilter filter) { Edit(box)->pfFilter = filter; }
void VqWinEditBoxSetChangeCallback(ControlRecord* box, EditBoxChangeFn callback) { Edit(box)->pfChange = callback; }

// Sets both directions at once, and both controls must be edit boxes. Linking a to b and b to a
// makes a ring.
void VqWinEditBoxLinkTab(ControlRecord* box, ControlRecord* next) {
  Edit(box)->pNext = next;
  Edit(next)->pPrev = box;
}

// Leaves the caret where it is. In an empty box both ends are 0, which does not count as a
// selection.
void VqWinEditBoxSelectAll(ControlRecord* box) {
  WinEditBoxRecord* r = Edit(box);
  r->nSelStart = 0;
  r->nSelEnd = Len(r);
}

void VqWinEditBoxDeselect(ControlRecord* box) {
  if (auto hook = VqWinGetControlHooks().editBoxDeselect) return hook(box);
  WinEditBoxRecord* r = Edit(box);
  r->nSelStart = -1;
  r->nSelEnd = 0;
}

u32 VqWinEditBoxHasSelection(ControlRecord* box) {
  const WinEditBoxRecord* r = Edit(box);
  // An anchor alone is not enough: a Shift move that has returned to its start selects nothing.
  return r->nSelStart != -1 && r->nSelStart != r->nSelEnd ? 1 : 0;
}

// Removes the range whichever way it runs: "abcdef" with anchor 4 and end 1 becomes "aef" with the
// caret at 1. Scrolling and the change callback are left to the caller. Without a selection the
// caret would jump to 0, so callers check first.
void VqWinEditBoxDeleteSelection(ControlRecord* box) {
  WinEditBoxRecord* r = Edit(box);
  i32 lo = 0, hi = 0;
  Bounds(r, &lo, &hi);
  const i32 n = Len(r);
  if (lo < 0) lo = 0;
  if (hi > n) hi = n;
  std::u16string t(r->szText);
  if (lo < hi) t.erase(static_cast<std::size_t>(lo), static_cast<std::size_t>(hi - lo));
  Store(r, t);
  r->nCaret = lo < Len(r) ? lo : Len(r);
  r->nSelStart = -1;
  r->nSelEnd = 0;
}

u32 VqWinEditBoxFilterDigits(ControlRecord*, i32, u8* c) { return *c >= '0' && *c <= '9' ? 1 : 0; }
u32 VqWinEditBoxFilterLetters(ControlRecord*, i32, u8* c) {
  return (*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z') ? 1 : 0;
}

// ---- typing --------------------------------------------------------------------------------

u32 VqWinEditBoxOnChar(ControlRecord* box, MSGPARAMS* m) {
  if (auto hook = VqWinGetControlHooks().editBoxOnChar) return hook(box, m);
  WinEditBoxRecord* r = Edit(box);
  if (!Live(box)) return 0;
  u8 ch = static_cast<u8>(m->wparam & 0xFF);
  // With this style a tab goes to the filter alone and never enters the text.
  if (ch == 0x09 && (r->nStyle & VqWIN_EDIT_TABTOFILTER)) {
    if (r->pfFilter) CallFilter(r, r->nCaret, &ch);
    return 0;
  }
  if (!Typed(r, ch) && !IsControl(ch)) return 0;
  // Noted before the filter can change the byte: a refusal stops typed characters, but not select
  // all, copy, cut or paste.
  const bool control = IsControl(ch);
  if (r->pfFilter && !CallFilter(r, r->nCaret, &ch) && !control) return 0;
  bool deleted = false;
  // Typing and pasting replace the selection, while copy, cut and select all still need it below.
  if (VqWinEditBoxHasSelection(box) && ch != kCtrlC && ch != kCtrlX && ch != kCtrlA) {
    VqWinEditBoxDeleteSelection(box);
    deleted = true;
  }
  // A refusal after the selection went still shows and reports that change.
  auto refuse = [&](u32 result) {
    if (deleted) {
      VqWinEditBoxScrollToCaret(box);
      Changed(r);
    }
    return result;
  };
  // Taken after the deletion, so a replaced selection is already gone from this copy.
  std::u16string w(r->szText);
  i32 p = r->nCaret;
  i32 lo = r->nCaret, hi = r->nCaret;
  if (VqWinEditBoxHasSelection(box)) Bounds(r, &lo, &hi);
  if (ch == kCtrlV) {
    // A paste keeps to what typing allows: no control bytes, colour codes or
    // line breaks where the box refuses them.
    std::string s;
    const char* clip = VqWinClipboardGetText();
    for (u32 i = 0; clip[i]; ++i) {
      u8 b = static_cast<u8>(clip[i]);
      // With a filter, one refused character refuses the whole paste. Without one, unsuitable
      // characters are dropped one by one and the rest goes in.
      if (r->pfFilter) {
        if (!VqWinIsTypeableChar(b) || !CallFilter(r, r->nCaret + static_cast<i32>(i), &b)) return refuse(0);
        s += static_cast<char>(b);
      } else if (Typed(r, b) || (b == kLF && (r->nStyle & VqWIN_EDIT_MULTILINE))) {
        s += static_cast<char>(b);
      }
    }
    // With capacity 16, a box of 12 characters takes 3 more; pasting 4 changes nothing.
    if (static_cast<i32>(w.size() + s.size()) > Room(r)) return refuse(0);
    std::u16string wide;
    for (char b : s) wide += static_cast<char16_t>(static_cast<u8>(b));
    w = w.substr(0, static_cast<std::size_t>(lo)) + wide + w.substr(static_cast<std::size_t>(hi));
    r->nSelStart = -1;
    r->nSelEnd = 0;
    p = lo + static_cast<i32>(wide.size());
  } else if (ch == kCtrlC || ch == kCtrlX) {
    if (VqWinEditBoxHasSelection(box)) {
      std::string bytes;
      for (i32 i = lo; i < hi; ++i) bytes += static_cast<char>(r->szText[i] & 0xFF);
      VqWinClipboardSetText(bytes.c_str());
      if (ch == kCtrlX) {
        VqWinEditBoxDeleteSelection(box);
        // The copy still holds the cut characters, and the Store at the end would put them back.
        w = r->szText;
        p = lo;
      }
    }
  } else if (ch == kCtrlA) {
    VqWinEditBoxSelectAll(box);
  } else {
    if (static_cast<i32>(w.size()) >= Room(r)) return refuse(0);
    if (w.size() >= VqWIN_EDIT_TEXT_MAX) return refuse(1);
    if (ch == kCR) {
      // A line break takes two characters: with capacity 16 and 14 in the box a letter still fits,
      // a break does not.
      if (static_cast<i32>(w.size()) + 2 > Room(r)) return refuse(1);
      w.insert(static_cast<std::size_t>(p), u"\r\n");
      p += 2;
    } else {
      w.insert(static_cast<std::size_t>(p), 1, static_cast<char16_t>(ch));
      p += 1;
    }
    r->nSelStart = -1;
    r->nSelEnd = 0;
  }
  // The record still holds the text from before the insertion, so a refusal only has to return.
  // With a font height of 16 and 48 inside, three lines measure 32 and pass; a fourth measures 48
  // and is refused.
  if ((r->nStyle & VqWIN_EDIT_MULTILINE) &&
      VqWinEditBoxMeasureHeight(box, w.c_str()) >= r->head.nHeight - 2 * r->nMarginY)
    return refuse(1);
  Store(r, w);
  r->nCaret = p < Len(r) ? p : Len(r);
  VqWinEditBoxScrollToCaret(box);
  Changed(r);
  return 1;
}

// ---- keys ----------------------------------------------------------------------------------

u32 VqWinEditBoxOnKeyDown(ControlRecord* box, MSGPARAMS* m) {
  if (auto hook = VqWinGetControlHooks().editBoxOnKeyDown) return hook(box, m);
  WinEditBoxRecord* r = Edit(box);
  if (!Live(box)) return 0;
  const u32 key = static_cast<u32>(m->wparam & 0xFF);
  const bool shift = Shift();
  const bool deleting = key == 0x08 || key == 0x2E;
  const bool moving = key == 0x23 || key == 0x24 || (key >= 0x25 && key <= 0x28);
  bool changed = false;
  if (deleting && VqWinEditBoxHasSelection(box)) {
    VqWinEditBoxDeleteSelection(box);
    // Marks the key as spent, so it does not erase a further character beside the removed
    // selection.
    changed = true;
  } else if (moving) {
    if (!shift) {
      r->nSelStart = -1;
      r->nSelEnd = 0;
    } else if (r->nSelStart == -1) {
      // Both ends start at the caret before the move, so nothing is selected until it moves.
      r->nSelStart = r->nSelEnd = r->nCaret;
    }
  }
  std::u16string t(r->szText);
  i32 p = r->nCaret;
  const i32 n = static_cast<i32>(t.size());
  const bool anchored = shift && r->nSelStart != -1;
  auto at = [&](i32 i) { return i >= 0 && i < static_cast<i32>(t.size()) ? t[static_cast<std::size_t>(i)] : 0; };
  const bool multi = r->nStyle & VqWIN_EDIT_MULTILINE;
  switch (key) {
    case 0x08:
      if (!changed && p > 0) {
        // In "a\r\nb" with the caret at 3, the line feed goes first, then the carriage return
        // before it, leaving "ab" and the caret at 1.
        t.erase(static_cast<std::size_t>(--p), 1);
        // A line break is one unit.
        if (p > 0 && at(p - 1) == kCR) t.erase(static_cast<std::size_t>(--p), 1);
        changed = true;
      }
      break;
    case 0x2E:
      if (!changed && p < n) {
        t.erase(static_cast<std::size_t>(p), 1);
        // After the erase the next character stands at p, so a line feed there is the other half
        // of the break.
        if (at(p) == kLF) t.erase(static_cast<std::size_t>(p), 1);
        changed = true;
      }
      break;
    case 0x25:
      if (p > 0) {
        --p;
        // The caret never rests inside a break: from 3 in "a\r\nb" it goes to 1, and the right key
        // takes it from 1 to 3.
        if (at(p) == kLF && p > 0) --p;
        if (anchored) r->nSelEnd = p;
      }
      break;
    case 0x27:
      if (p < n) {
        ++p;
        if (at(p - 1) == kCR && at(p) == kLF) ++p;
        if (anchored) r->nSelEnd = p;
      }
      break;
    case 0x24:
      p = 0;
      if (anchored) r->nSelEnd = 0;
      break;
    case 0x23:
      p = n;
      if (anchored) r->nSelEnd = n;
      break;
    case 0x26:
    case 0x28:
      // A single line has nothing above or below, so these keys go to its start or end.
      if (!multi) {
        p = key == 0x26 ? 0 : n;
        if (anchored) r->nSelEnd = p;
      } else {
        i32 cx = 0, cy = 0;
        VqWinEditBoxGetCaretPos(box, &cx, &cy);
        // Negative when the caret's line is not among those shown; the caret then stays.
        if (cx >= 0) {
          // The message is blank, so placing the caret starts no drag. PlaceCaret also extends the
          // selection itself when Shift is held.
          MSGPARAMS only{};
          const i32 fh = FontHeight(r);
          // One line up or down from the caret's own line.
          VqWinEditBoxPlaceCaret(box, &only, cx - r->nMarginX, cy - r->nMarginY + (key == 0x26 ? -fh : fh));
          p = r->nCaret;
        }
      }
      break;
    case 0x0D:
      if (r->pfEnter) {
        ++sgtWindowData.deadChildrenLocked;
        r->pfEnter(r->szText);
        --sgtWindowData.deadChildrenLocked;
        // Without this style the key ends here and the text is left as it was.
        if (!(r->nStyle & VqWIN_EDIT_ENTERGOESON)) return 1;
      }
      break;
    case 0x1B:
      // Null in place of the text tells this key from the enter key, so the callback must accept
      // it.
      if (r->pfEnter) r->pfEnter(nullptr);
      return 1;
    case 0x09: {
      ControlRecord* c = shift ? r->pPrev : r->pNext;
      // Skips boxes that are hidden or disabled. In a ring the search ends at this box at the
      // latest; the guard ends it in a ring that does not lead back here.
      for (u32 guard = 0; c && guard < 1000; ++guard) {
        if (c == box || Live(c)) {
          VqWinSetFocus(c);
          VqWinEditBoxSelectAll(c);
          break;
        }
        c = shift ? Edit(c)->pPrev : Edit(c)->pNext;
      }
      return 1;
    }
    case 0x70:
      return 0;
    default:
      break;
  }
  if (t != r->szText) {
    Store(r, t);
    // An anchor left from a Shift move would point into the old text.
    r->nSelStart = -1;
    r->nSelEnd = 0;
  }
  r->nCaret = p < Len(r) ? p : Len(r);
  VqWinEditBoxScrollToCaret(box);
  // The filter hears of a deletion after it is done, and its answer is ignored. It gets the key
  // code, and 0x2E is also the byte for a full stop.
  if (deleting && changed && r->pfFilter) {
    u8 k = static_cast<u8>(key);
    CallFilter(r, r->nCaret, &k);
  }
  // Runs after caret moves and unhandled keys too, so the callback cannot take a call as proof
  // that the text differs.
  Changed(r);
  return 1;
}

// ---- the visible range ---------------------------------------------------------------------

void VqWinEditBoxScrollToCaret(ControlRecord* box) {
  WinEditBoxRecord* r = Edit(box);
  VqWinSetFont(r->nFont);
  const std::u16string d = Display(r);
  const i32 n = static_cast<i32>(d.size()), c = r->nCaret;
  const i32 w = r->head.nWidth - 2 * r->nMarginX;
  const i32 tw = VqWinGetTextWidth(d.c_str()), cw = VqWinGetTextWidth(kCaret);
  // Everything fits, so all of it is shown. A caret at the end needs its own width as well.
  if ((c == n ? tw + cw : tw) <= w) {
    r->nFirstVisible = 0;
    r->nLastVisible = n - 1;
    return;
  }
  const i32 w2 = c == n ? w - cw : w;
  i32& first = r->nFirstVisible;
  i32& last = r->nLastVisible;
  // The caret lies right of the range: it becomes the last index, and the start walks left until
  // the text no longer fits, then goes back one.
  if (c > last) {
    last = c;
    first = c - 1;
    while (first > 0 && WidthOf(d, first, last) < w2) --first;
    ++first;
  } else if (c <= first + 1) {
    // Starts one character before the caret, so the text to its left stays in view. With caret 6,
    // characters of 10 and a width of 45, the range becomes 5 to 8.
    first = c - 1 > 0 ? c - 1 : 0;
    last = first + 1;
    while (last < n && WidthOf(d, first, last) < w2) ++last;
    --last;
  } else if (WidthOf(d, first, n - 1) < w2) {
    last = n - 1;
    first = n - 2;
    while (first > 0 && WidthOf(d, first, n - 1) < w2) --first;
    ++first;
  } else {
    // The caret is well inside the range: the start stays and only the end is measured again.
    last = first + 1;
    while (last < n && WidthOf(d, first, last) < w2) ++last;
    --last;
  }
}

// ---- single-line drawing and mouse ---------------------------------------------------------

void VqWinEditBoxDraw(ControlRecord* c) {
  WinEditBoxRecord* r = Edit(c);
  if (!Live(c)) return;
  FollowDrag(r, VqWinEditBoxOnMouseDown);
  if (c->hCelFile) VqWinDrawCelFrame(c->hCelFile, 0, c->nX, c->nY - 1, 5);
  VqWinSetFont(r->nFont);
  // nY is the bottom edge, so the top is nY less the height.
  const i32 tx = c->nX + r->nMarginX, ty = c->nY - c->nHeight + r->nMarginY + 16;
  const std::u16string d = Display(r);
  const i32 first = r->nFirstVisible, count = r->nLastVisible - first + 1;
  const std::u16string shown = count > 0 && first < static_cast<i32>(d.size())
                                   ? d.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(count))
                                   : std::u16string();
  const u32 color = static_cast<u32>(r->nColor);
  if (VqWinEditBoxHasSelection(c)) {
    i32 lo = 0, hi = 0;
    Bounds(r, &lo, &hi);
    const i32 size = static_cast<i32>(shown.size());
    // Turns a text index into one within the shown part. With first 5 and four characters shown, a
    // selection from 3 to 7 becomes 0 to 2.
    auto clamp = [&](i32 v) { return v - first < 0 ? 0 : v - first > size ? size : v - first; };
    const i32 a = clamp(lo), b = clamp(hi);
    const std::u16string before = shown.substr(0, static_cast<std::size_t>(a));
    const std::u16string picked = shown.substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a));
    const std::u16string after = shown.substr(static_cast<std::size_t>(b));
    i32 x = tx;
    if (!before.empty()) VqWinDrawText(before.c_str(), x, ty, color, 0);
    x += VqWinGetTextWidth(before.c_str());
    if (!picked.empty())
      VqWinDrawFramedTextTight(picked.c_str(), x, ty, VqWinGetNearestPaletteIndex(64, 64, 64), 5, color);
    x += VqWinGetTextWidth(picked.c_str());
    if (!after.empty()) VqWinDrawText(after.c_str(), x, ty, color, 0);
  } else if (!shown.empty()) {
    VqWinDrawText(shown.c_str(), tx, ty, color, 0);
  }
  // The caret blinks, changing every 250 ms, and shows only in the box with the focus.
  if (VqWinGetFocus() == c && (PlatGetTickCount() / 250) % 2 == 1) {
    const i32 upto = r->nCaret - first;
    const i32 cx = tx + (upto > 0 ? VqWinGetTextWidthN(shown.c_str(), static_cast<u32>(upto)) : 0);
    VqWinDrawText(kCaret, cx, ty, color, 0);
  }
}

u32 VqWinEditBoxOnMouseDown(ControlRecord* c, MSGPARAMS* m) {
  WinEditBoxRecord* r = Edit(c);
  if (!Live(c)) return 0;
  VqWinSetFocus(c);
  i32 mx = 0, my = 0;
  // The position comes from the mouse itself, not the message, so the blank message sent while
  // dragging works as well.
  VqWinGetMousePosition(&mx, &my);
  const i32 lx = mx - (c->nX + r->nMarginX), ly = my - (c->nY - c->nHeight) - r->nMarginY;
  const bool inside = -r->nMarginX <= lx && lx < c->nWidth - r->nMarginX && -r->nMarginY < ly &&
                      ly < c->nHeight - r->nMarginY;
  const u32 now = PlatGetTickCount();
  // Repeated presses of a drag are left out, or holding the button would select everything. The
  // unsigned difference stays right when the tick count wraps. This branch starts no drag, so the
  // selection lasts while the button is down.
  if (inside && !r->bDragging && gLastBox == c && now - gLastDown < kDoubleClickMs) {
    VqWinEditBoxSelectAll(c);
  } else {
    if (inside || r->bDragging) {
      const i32 previous = r->nCaret;
      VqWinSetFont(r->nFont);
      // Dragged beyond an edge, the caret steps one character a frame and
      // the range follows it (placing it at the range's edge as well would
      // make that two).
      const bool left = r->bDragging && lx < -r->nMarginX, right = r->bDragging && lx >= c->nWidth - r->nMarginX;
      if (left && r->nCaret > 0) {
        --r->nCaret;
      } else if (right && r->nCaret < Len(r) - 1) {
        ++r->nCaret;
      } else if (!left && !right) {
        // Puts the caret before the character under the mouse: at 25 with characters of 10, k
        // stops at 3 and the caret goes two past the first shown. Beyond the last character it
        // goes to the end.
        const i32 from = r->nFirstVisible, chars = Len(r) - from;
        i32 k = 1;
        while (k <= chars && lx > VqWinGetTextWidthN(r->szText + from, static_cast<u32>(k))) ++k;
        r->nCaret = from + k - 1;
      }
      Extend(r, previous, Shift() || r->bDragging);
      VqWinEditBoxScrollToCaret(c);
    }
    if (m->message == PLAT_WM_LBUTTONDOWN) r->bDragging = 1;
  }
  gLastBox = c;
  // The repeated presses of a drag renew the time too, so the interval runs from the last of them.
  gLastDown = now;
  return VqWinRunClick(c, m);
}

u32 VqWinEditBoxOnMouseUp(ControlRecord* c, MSGPARAMS*) {
  WinEditBoxRecord* r = Edit(c);
  if (!r->bDragging) return 0;
  r->bDragging = 0;
  return 1;
}

// ---- multi-line ----------------------------------------------------------------------------

i32 VqWinEditBoxMeasureHeight(ControlRecord* box, const char16_t* text) {
  WinEditBoxRecord* r = Edit(box);
  const std::vector<Line> lines = Wrap(r, text ? text : u"");
  // The last line is left out: one line measures 0, three lines two font heights.
  return (static_cast<i32>(lines.size()) - 1) * FontHeight(r);
}

// Gives the position from the control's top left corner, margins included, or -1 for both when the
// caret's line is not shown.
void VqWinEditBoxGetCaretPos(ControlRecord* box, i32* x, i32* y) {
  WinEditBoxRecord* r = Edit(box);
  const std::vector<Line> lines = Wrap(r, r->szText);
  const i32 k = CaretLine(r, lines);
  if (k < 0) {
    *x = *y = -1;
    return;
  }
  const i32 fh = FontHeight(r);
  const std::u16string line = Bytes(r->szText, lines[k].start, r->nCaret - lines[k].start);
  const i32 rx = r->nMarginX + VqWinGetTextWidth(line.c_str()) - 1;
  const i32 ry = r->nMarginY + fh + k * fh - 1;
  const ControlRecord& c = r->head;
  *x = rx < r->nMarginX ? r->nMarginX : rx > c.nWidth - r->nMarginX - 1 ? c.nWidth - r->nMarginX - 1 : rx;
  *y = ry < r->nMarginY ? r->nMarginY : ry > c.nHeight - r->nMarginY - 1 ? c.nHeight - r->nMarginY - 1 : ry;
}

// Takes a point measured from the text's origin inside the margins, not from the control's corner.
u32 VqWinEditBoxPlaceCaret(ControlRecord* box, MSGPARAMS* m, i32 lx, i32 ly) {
  WinEditBoxRecord* r = Edit(box);
  const ControlRecord& c = r->head;
  if (!Live(&c)) return 0;
  VqWinSetFocus(box);
  if (r->bDragging) {
    // While dragging, a point outside is pulled to the edge, so the selection still reaches the
    // nearest text.
    lx = lx < r->nMarginX ? r->nMarginX : lx > c.nWidth - r->nMarginX - 1 ? c.nWidth - r->nMarginX - 1 : lx;
    ly = ly < r->nMarginY ? r->nMarginY : ly > c.nHeight - r->nMarginY - 1 ? c.nHeight - r->nMarginY - 1 : ly;
  }
  if (-r->nMarginX <= lx && lx < c.nWidth - r->nMarginX && -r->nMarginY <= ly && ly < c.nHeight - r->nMarginY) {
    const i32 previous = r->nCaret;
    const std::vector<Line> lines = Wrap(r, r->szText);
    const i32 fh = FontHeight(r);
    const i32 k = ly >= 0 && fh > 0 ? ly / fh : -1;
    if (k >= 0 && k < static_cast<i32>(lines.size())) {
      const std::u16string line = Bytes(r->szText, lines[k].start, lines[k].length);
      i32 at = 1;
      while (at <= lines[k].length && VqWinGetTextWidthN(line.c_str(), static_cast<u32>(at)) < lx) ++at;
      r->nCaret = lines[k].start + at - 1;
    } else {
      r->nCaret = Len(r);
    }
    Extend(r, previous, Shift() || r->bDragging);
  }
  if (m->message == PLAT_WM_LBUTTONDOWN) r->bDragging = 1;
  return VqWinRunClick(box, m);
}

u32 VqWinEditBoxMultiOnMouseDown(ControlRecord* c, MSGPARAMS* m) {
  WinEditBoxRecord* r = Edit(c);
  i32 mx = 0, my = 0;
  VqWinGetMousePosition(&mx, &my);
  return VqWinEditBoxPlaceCaret(c, m, mx - (c->nX + r->nMarginX), my - (c->nY - c->nHeight + r->nMarginY));
}

void VqWinEditBoxMultiDraw(ControlRecord* c) {
  WinEditBoxRecord* r = Edit(c);
  if (!Live(c)) return;
  FollowDrag(r, VqWinEditBoxMultiOnMouseDown);
  const i32 fh = FontHeight(r);
  const i32 tx = c->nX + r->nMarginX, first = c->nY - c->nHeight + r->nMarginY + fh;
  const bool caret = VqWinGetFocus() == c && (PlatGetTickCount() / 250) % 2 == 1;
  const u32 color = static_cast<u32>(r->nColor);
  // An empty text needs no wrapping; only the caret may have to be drawn.
  if (!r->szText[0]) {
    if (caret) VqWinDrawText(kCaret, tx, first, color, 0);
    return;
  }
  const std::vector<Line> lines = Wrap(r, r->szText);
  const bool selection = VqWinEditBoxHasSelection(c) != 0;
  i32 lo = 0, hi = 0;
  Bounds(r, &lo, &hi);
  bool caretDrawn = false;
  // Lines starting at or below the inner height are not drawn, the same limit as in CaretLine.
  for (i32 k = 0; k < static_cast<i32>(lines.size()) && k * fh < c->nHeight - 2 * r->nMarginY; ++k) {
    const i32 base = first + k * fh;
    const Line& l = lines[k];
    const std::u16string text = Bytes(r->szText, l.start, l.length);
    if (selection) {
      // The part of the selection on this line: 3 to 9 on a line from 4 to 8 gives 4 to 8.
      const i32 a = lo > l.start ? lo : l.start, b = hi < l.start + l.length ? hi : l.start + l.length;
      if (a < b) {
        const i32 x0 = tx + VqWinGetTextWidthN(text.c_str(), static_cast<u32>(a - l.start));
        const i32 x1 = tx + VqWinGetTextWidthN(text.c_str(), static_cast<u32>(b - l.start));
        // Drawn before the text, which would otherwise be covered.
        DrawFilledRect(x0, base - fh, x1, base, VqWinGetNearestPaletteIndex(64, 64, 64), 5);
      }
    }
    if (!text.empty()) VqWinDrawText(text.c_str(), tx, base, color, 0);
    if (caret && !caretDrawn && r->nCaret >= l.start && r->nCaret <= l.start + l.length) {
      // A caret at a wrap point matches two lines; the flag keeps it to the first.
      caretDrawn = true;
      VqWinDrawText(kCaret, tx + VqWinGetTextWidthN(text.c_str(), static_cast<u32>(r->nCaret - l.start)), base,
                    color, 0);
    }
  }
}
