// The push button, the edit box and the spinner of the in-game dialogs.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Unicode.h"
#include "Platform/PlatTime.h"
#include "Tessel/KMsg.h"
#include "VqClient/CORE/ClientArchive.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/ENGINE/GfxUnit.h"
#include "VqClient/ENGINE/GfxUtil.h"
#include "VqClient/Sound/ClientSound.h"
#include "VqClient/UI/UIShared.h"
#include "VqClient/UI/Widget.h"
#include "VqWin/Src/VqWinFont.h"
#include "VqWin/Src/VqWinImage.h"
#include "media/VqCMPCel.h"

namespace {

// Supplies three controls that answer a dialog's messages by return value: nonzero means the
// message was used, 0 lets the next widget or the dialog have it. The button runs its callback on
// release, the edit box keeps text, length and caret in step as characters arrive, and the spinner
// calls back on a press and from each Draw while an arrow is held. Tick turns the state left by
// the press, the draws and the wheel into the amount to step by.
constexpr u32 kDrawMode = 5;
constexpr u32 kPressSound = 4;
constexpr u32 kRepeatBit = 1u << 30;
constexpr u32 kStepMs = 70;

struct ButtonKind {
  u16 firstFrame;
  u16 hoverText;
};
// Indexed by the button kind. Draw adds m_pressed to firstFrame, so a kind's pressed picture has
// to follow its normal one: 16 and 17, 10 and 11.
constexpr ButtonKind kButtonKinds[UI_BUTTON_KINDS] = {{16, 3401}, {10, 4142}};

void FrameSize(CelFile* cel, u32 frame, i32* width, i32* height) {
  *width = *height = 0;
  // A picture with fewer frames gives a widget of no size.
  if (!cel || frame >= VqCMPCelFileGetFramesPerDir(cel)) return;
  CelContext c{};
  c.hCel = cel;
  c.nFrame = frame;
  GfxGetCelSize(&c, width, height);
}

u32 CharOf(const MSGPARAMS* m) { return static_cast<u32>(m->wparam) & 0xFFu; }
// Bit 30 of a key message's lparam is set when the key was already down before it, which marks
// auto-repeat.
bool IsRepeat(const MSGPARAMS* m) { return (static_cast<u32>(m->lparam) & kRepeatBit) != 0; }

i32 WidthOf(const char16_t* text, i32 n) { return n > 0 ? VqWinGetTextWidthN(text, static_cast<u32>(n)) : 0; }

}  // namespace

void UIWidgetSwallow(MSGPARAMS* m) {
  if (!m) return;
  m->useResult = 1;
  m->result = 0;
  KMsgBreakHandlerChain(m);
}
// The low word is x and the high word y: an lparam of 0x00C80140 gives x 320 and y 200.
i32 UIWidgetMouseX(const MSGPARAMS* m) { return static_cast<i32>(static_cast<u32>(m->lparam) & 0xFFFFu); }
i32 UIWidgetMouseY(const MSGPARAMS* m) { return static_cast<i32>((static_cast<u32>(m->lparam) >> 16) & 0xFFFFu); }

// ---- button ----

ButtonImplementation::ButtonImplementation(i32 x, i32 y, u32 kind, UIWidgetCallback callback)
    : m_x(x), m_y(y), m_callback(callback), m_kind(kind) {
  // Has to come before the table is indexed with the kind.
  if (kind >= UI_BUTTON_KINDS) ERROR_HALT(__LINE__);
  m_frame = kButtonKinds[kind].firstFrame;
  FrameSize(UIGetBuySellButtonCel(), m_frame, &m_width, &m_height);
}

// m_y is the bottom edge, since the picture is drawn upwards from it. At (100, 200) with a 32 x 32
// frame the button takes x 100 to 132 and y 168 to 200, edges included.
bool ButtonImplementation::Hit(i32 mx, i32 my) const {
  return m_x <= mx && mx <= m_x + m_width && m_y - m_height <= my && my <= m_y;
}

void ButtonImplementation::Draw() {
  VqWinDrawCelFrame(UIGetBuySellButtonCel(), m_frame + m_pressed, m_x, m_y, kDrawMode);
  if (!Hit(GetMouseX(), GetMouseY())) return;
  const FontId before = VqWinSetFont(1);
  const char16_t* text = StringTableGetString(kButtonKinds[m_kind].hoverText);
  VqWinDrawText(text, m_x + (m_width - VqWinGetTextWidth(text)) / 2, m_y - m_height - 5, 0, 0);
  VqWinSetFont(before);
}

u32 ButtonImplementation::OnLeftButtonDown(MSGPARAMS* m) {
  if (!Hit(UIWidgetMouseX(m), UIWidgetMouseY(m))) return 0;
  m_pressed = 1;
  SoundPlayAtUnit(kPressSound, nullptr, 0, 0, 0);
  return 1;
}

u32 ButtonImplementation::OnLeftButtonUp(MSGPARAMS* m) {
  if (!m_pressed) return 0;
  // Cleared before the test and the callback, so a release outside the button drops the press and
  // the button never stays down. No member is read after the callback returns.
  m_pressed = 0;
  if (!Hit(UIWidgetMouseX(m), UIWidgetMouseY(m))) return 0;
  return m_callback ? static_cast<u32>(m_callback()) : 0;
}

u32 ButtonImplementation::OnChar(MSGPARAMS* m) {
  if (!m_enterActivates || IsRepeat(m) || CharOf(m) != 13) return 0;
  return m_callback ? static_cast<u32>(m_callback()) : 0;
}

// ---- edit box ----

EditBoxImplementation::EditBoxImplementation(i32 x, i32 y, i32 width, i32 lines, u32 maximumValue,
                                             u16 maximumLength, EditBoxEnterCallback onEnter, u32 font)
    : m_x(x), m_y(y), m_textX(x + 1), m_textY(y), m_width(width), m_lines(lines),
      m_text(maximumLength + 1u, 0), m_scratch(maximumLength + 1u, 0), m_maximumValue(maximumValue),
      m_maximumLength(maximumLength), m_onEnter(onEnter), m_font(font) {
  if (width <= 0) {
    const FontId before = VqWinSetFont(font);
    // The average digit width times two more than the maximum length: if ten zeros measure 80
    // pixels, a limit of 6 gives 8 * 8 = 64.
    m_width = VqWinGetTextWidth(u"0000000000") / 10 * (maximumLength + 2);
    VqWinSetFont(before);
  }
  if (lines <= 0) {
    m_lines = 1;
    m_drawBackground = 1;
  }
}

// Measures in whatever font is current, so the caller has to set the box's font first, as OnChar
// does.
u32 EditBoxImplementation::Wraps(const char16_t* text, u32* lines) const {
  u32 count = 0;
  TextLine* wrapped = VqWinWrapText(text, &count, m_width);
  VqWinFreeTextLines(wrapped);
  *lines = count;
  return count;
}

void EditBoxImplementation::Draw() {
  ++m_blink;
  if (m_drawBackground) GfxDrawRectangle(m_textX - 10, m_textY - 16, m_width, 18, 0, 2);
  VqWinSetFont(m_font);
  // The caret changes every ten draws: hidden at 20, shown at 30, hidden at 40.
  if (m_caretVisible && m_blink % 20 == 0)
    m_caretVisible = 0;
  else if (!m_caretVisible && m_blink % 10 == 0)
    m_caretVisible = 1;
  const bool caretShown = m_caret < m_maximumLength && m_caretVisible;
  const char16_t* text = m_text.data();
  if (m_lines == 1) {
    i32 first = 0;
    bool shown = true;
    // A text too wide for the box shows its tail. With 10 pixel characters, a width of 50 and 8
    // characters, first goes back from 8 to 3 and the last five are drawn. If not even the last
    // character fits, nothing is shown.
    if (VqWinGetTextWidth(text) > m_width) {
      first = m_length;
      while (first > 0 && VqWinGetTextWidth(text + first - 1) <= m_width) --first;
      shown = first < m_length;
    }
    if (shown) VqWinDrawText(text + first, m_textX, m_textY, 0, 0);
    if (caretShown && m_caret <= m_length) {
      // Measured from the first shown character, so it stays by the text.
      const i32 cx = !shown ? m_textX : m_textX + WidthOf(text + first, m_caret - first);
      VqWinDrawText(u"_", cx, m_textY, 0, 0);
    }
    return;
  }
  if (m_length == 0) {
    if (caretShown) VqWinDrawText(u"_", m_textX, m_textY, 0, 0);
    return;
  }
  u32 count = 0;
  TextLine* lines = VqWinWrapText(text, &count, m_width);
  i32 before = 0, k = 0;
  bool caretPlaced = false;
  for (TextLine* line = lines; line; line = line->next, ++k) {
    VqWinDrawText(line->text, m_textX, m_textY + 20 * k, 0, 0);
    const i32 n = Unicode::strlen(line->text);
    // The caret goes on the first line whose end reaches it. With lines of 12 and 9 characters,
    // caret 15 lands on the second at offset 3, while caret 12 stays at the end of the first.
    if (caretShown && !caretPlaced && before + n >= m_caret) {
      caretPlaced = true;
      i32 offset = m_caret - before;
      if (offset < 0) offset = 0;
      if (n < 200) VqWinDrawText(u"_", m_textX + WidthOf(line->text, offset), m_textY + 20 * k, 0, 0);
    }
    before += n;
  }
  VqWinFreeTextLines(lines);
}

u32 EditBoxImplementation::OnChar(MSGPARAMS* m) {
  const u32 c = CharOf(m);
  if (!m_acceptRepeats && IsRepeat(m)) return 1;
  if (c > 127) {
    UIWidgetSwallow(m);
    return 1;
  }
  bool accepted;
  if (m_filter) {
    accepted = m_filter(this, m) != 0;
  } else if (m_digitsOnly) {
    accepted = c >= '0' && c <= '9';
  } else {
    accepted = c >= 32 && c <= 126 && VqWinIsTypeableChar(static_cast<char16_t>(c));
    // Only free text without a filter ends here, on Enter and Escape alike. With a filter or
    // digits only, a refused Enter, Escape or space returns 0 further down, so a button or the
    // dialog can use it.
    if (c == 13 || c == 27) {
      if (m_onEnter) m_onEnter();
      UIWidgetSwallow(m);
      return 1;
    }
  }
  char16_t* text = m_text.data();
  if (c == 8) {
    if (m_caret > 0) {
      // The count includes the terminator. With "abcd" and the caret at 2, "cd" and its zero move
      // one place left, giving "acd" with the caret at 1.
      std::memmove(text + m_caret - 1, text + m_caret, sizeof(char16_t) * (m_length - m_caret + 1));
      --m_length;
      --m_caret;
    }
    UIWidgetSwallow(m);
    return 1;
  }
  if (c == '.') {
    if (m_length > 0 && m_caret < m_length) {
      std::memmove(text + m_caret, text + m_caret + 1, sizeof(char16_t) * (m_length - m_caret));
      --m_length;
    }
    UIWidgetSwallow(m);
    return 1;
  }
  if (!accepted) {
    if (c == 32 || c == 27 || c == 13) return 0;
    UIWidgetSwallow(m);
    return 1;
  }
  if (m_length < static_cast<i32>(m_maximumLength) - 1) {
    // Whether the new character still fits is known only after wrapping the changed text, so the
    // old text, caret and length are kept to go back to when it needs more than m_lines lines.
    std::copy(m_text.begin(), m_text.end(), m_scratch.begin());
    const i32 caretBefore = m_caret, lengthBefore = m_length;
    std::memmove(text + m_caret + 1, text + m_caret, sizeof(char16_t) * (m_length - m_caret + 1));
    text[m_caret] = static_cast<char16_t>(c);
    ++m_length;
    ++m_caret;
    u32 lines = 0;
    const FontId before = VqWinSetFont(m_font);
    if (m_length > 0 && Wraps(text, &lines) > static_cast<u32>(m_lines)) {
      std::copy(m_scratch.begin(), m_scratch.end(), m_text.begin());
      m_caret = caretBefore;
      m_length = lengthBefore;
    }
    VqWinSetFont(before);
  }
  if (!m_filter && m_length > 0) {
    if (m_digitsOnly) {
      std::vector<char> utf(m_maximumLength + 1u, 0);
      Unicode::toUtf(utf.data(), text, m_maximumLength);
      const unsigned long number = std::strtoul(utf.data(), nullptr, 10);
      // A number above the maximum is replaced by the maximum: with 500, typing 1 after "50" gives
      // 501 and the box shows 500. The second test catches values that the cast to 32 bits would
      // cut down, such as 4294967296, which becomes 0.
      if (static_cast<u32>(number) > m_maximumValue || number > 0xFFFFFFFFul) {
        char digits[16];
        std::snprintf(digits, sizeof(digits), "%d", static_cast<i32>(m_maximumValue));
        Unicode::win2Unicode(text, digits, m_maximumLength + 1u);
        m_caret = m_length = Unicode::strlen(text);
      }
    } else {
      m_length = Unicode::strlen(text);
    }
  }
  UIWidgetSwallow(m);
  return 1;
}

u32 EditBoxImplementation::OnCursorRight(MSGPARAMS*) {
  // Consumed even at the end of the text, so the arrow never moves the dialog's selection while
  // the box is there to take it.
  if (m_caret < m_length) ++m_caret;
  return 1;
}
u32 EditBoxImplementation::OnCursorLeft(MSGPARAMS*) {
  if (m_caret >= 1) --m_caret;
  return 1;
}
u32 EditBoxImplementation::OnLeftButtonDown(MSGPARAMS*) {
  m_buttonDown = 1;
  return 0;
}
u32 EditBoxImplementation::OnLeftButtonUp(MSGPARAMS*) {
  if (m_buttonDown) {
    // Restarts the blink count; both mouse handlers return 0, so the click stays available to the
    // others.
    m_blink = 0;
    m_buttonDown = 0;
  }
  return 0;
}

// Empty text gives 0, and so does a number above the maximum. The buffer allows three bytes for
// each character, the most UTF-8 needs for one UTF-16 unit.
i32 EditBoxImplementation::GetValue() {
  if (m_length == 0 || m_text[0] == 0) return 0;
  std::vector<char> utf(m_maximumLength * 3u + 1u, 0);
  Unicode::toUtf(utf.data(), m_text.data(), static_cast<u32>(utf.size()));
  const long number = std::strtol(utf.data(), nullptr, 10);
  if (number > static_cast<long>(static_cast<i32>(m_maximumValue))) return 0;
  return static_cast<i32>(number);
}

void EditBoxImplementation::GetText(char* buffer) {
  if (buffer) Unicode::toUtf(buffer, m_text.data(), m_maximumLength);
}

void EditBoxImplementation::SetText(const char* text) {
  const size_t n = text ? std::strlen(text) : 0;
  const u32 keep = n <= m_maximumLength ? static_cast<u32>(n) : (m_maximumLength > 0 ? m_maximumLength - 1u : 0u);
  std::fill(m_text.begin(), m_text.end(), 0);
  for (u32 i = 0; i < keep; ++i) m_text[i] = static_cast<char16_t>(static_cast<u8>(text[i]));
  m_caret = m_length = static_cast<i32>(keep);
}

void EditBoxImplementation::SetNumber(u32 value) {
  char digits[16];
  std::snprintf(digits, sizeof(digits), "%d", static_cast<i32>(value));
  if (std::strlen(digits) > m_maximumLength) digits[m_maximumLength] = 0;
  SetText(digits);
}

// ---- spinner ----

SpinnerImplementation::SpinnerImplementation(i32 x, i32 y, u32 sideBySide, UIWidgetCallback callback)
    : m_x(x), m_y(y), m_sideBySide(sideBySide), m_callback(callback) {
  char path[260];
  std::snprintf(path, sizeof(path), "%s\\ui\\menu\\spinner", "DATA\\GLOBAL");
  m_image = LoadArchiveFile(path, 0);
  // If the image is missing the size is 0, and the strict comparisons in OnUp and OnDown then
  // never match.
  FrameSize(m_image, 0, &m_width, &m_height);
  m_upX = x + 1;
  m_upY = y;
  m_downX = sideBySide ? x + m_width : x + 1;
  m_downY = sideBySide ? y : y + m_height + 1;
}

SpinnerImplementation::~SpinnerImplementation() {
  if (m_image) FreeArchiveFile(m_image);
}

bool SpinnerImplementation::OnUp(i32 mx, i32 my) const {
  return m_upX < mx && mx < m_upX + m_width && m_upY - m_height < my && my <= m_upY;
}
bool SpinnerImplementation::OnDown(i32 mx, i32 my) const {
  return m_downX < mx && mx < m_downX + m_width && m_downY - m_height < my && my < m_downY;
}

void SpinnerImplementation::Draw() {
  if (m_upHeld || m_downHeld) {
    ++m_repeat;
    // Runs on every draw while an arrow is held; the pace comes from Tick, which returns 0 until
    // 70 ms have passed since the last step.
    if (m_callback) m_callback();
  }
  VqWinDrawCelFrame(m_image, m_upHeld ? 2 : 0, m_upX, m_upY, kDrawMode);
  VqWinDrawCelFrame(m_image, m_downHeld ? 3 : 1, m_downX, m_downY, kDrawMode);
}

void SpinnerImplementation::Press(u32* held) {
  m_pressTime = PlatGetTickCount();
  *held = 1;
  // Set only around the callback, so a Tick called from inside it steps by 1 at once and starts
  // the 70 ms wait.
  m_firstStep = 1;
  if (m_callback) m_callback();
  m_firstStep = 0;
}

u32 SpinnerImplementation::OnLeftButtonDown(MSGPARAMS* m) {
  m_buttonDown = 1;
  const i32 mx = UIWidgetMouseX(m), my = UIWidgetMouseY(m);
  if (OnUp(mx, my)) {
    Press(&m_upHeld);
    return 1;
  }
  if (OnDown(mx, my)) {
    Press(&m_downHeld);
    return 1;
  }
  return 0;
}

u32 SpinnerImplementation::OnLeftButtonUp(MSGPARAMS*) {
  if (!m_buttonDown) return 0;
  m_repeat = 0;
  m_buttonDown = 0;
  if (m_upHeld) {
    m_upHeld = 0;
    return 1;
  }
  if (m_downHeld) {
    m_downHeld = 0;
    return 1;
  }
  return 0;
}

u32 SpinnerImplementation::OnMouseWheel(MSGPARAMS* m) {
  const i16 delta = static_cast<i16>(static_cast<u32>(m->wparam) >> 16);
  if (delta > 0) {
    m_upHeld = 1;
    m_downHeld = 0;
    // The wheel has no release, so this flag makes the next Tick clear both arrows and return a
    // single step, however far the wheel turned.
    m_wheelStep = 1;
  } else if (delta < 0) {
    m_downHeld = 1;
    m_upHeld = 0;
    m_wheelStep = 1;
  }
  UIWidgetSwallow(m);
  return 1;
}

u32 SpinnerImplementation::Tick() {
  if (!m_upHeld && !m_downHeld) return 0;
  if (m_wheelStep) {
    m_upHeld = m_downHeld = m_wheelStep = 0;
    return 1;
  }
  const u32 now = PlatGetTickCount();
  if (m_firstStep) {
    m_lastStep = now;
    return 1;
  }
  if (now - m_lastStep < kStepMs) return 0;
  m_lastStep = now;
  const u32 held = now - m_pressTime;
  // The step grows with the time held and with m_repeat, which counts draws, not milliseconds. At
  // 2500 ms and 160 draws it is 160 >> 4 = 10; at 5000 ms and 300 draws it is (5000 >> 11) * 300 =
  // 600.
  if (held > 4096) return (held >> 11) * m_repeat;
  if (held > 3000) return m_repeat >> 2;
  if (held > 2000) return m_repeat >> 4;
  if (held > 1000) return m_repeat >> 5;
  return 1;
}
