// The list box: up to 128 rows of up to six lines each with its own scroll
// bar, read-only (a text list) or a menu with an activate callback.
#include <cstdio>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/Unicode.h"
#include "Tessel/KMsg.h"
#include "VqClient/CORE/ClientArchive.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/Sound/ClientSound.h"
#include "VqClient/UI/UIShared.h"
#include "VqClient/UI/Widget.h"
#include "VqWin/Src/VqWinFont.h"
#include "VqWin/Src/VqWinImage.h"
#include "media/VqGfx.h"

namespace {

constexpr u32 kDrawMode = 5;
constexpr u32 kStepSound = 1;
constexpr u32 kSelectedColour = 3;
enum : u32 { kFrameDown = 8, kFrameUp = 9, kFrameDownPressed = 10, kFrameUpPressed = 11 };
enum : u32 { kFrameTrack = 13, kFrameThumbMiddle = 14, kFrameThumbBottom = 15, kFrameThumbTop = 16 };

// Shared by all list boxes and not loaded by Draw, so ListBoxLoadSliderImage has to come first.
CelFile* gSlider = nullptr;

// Counts the lines a row takes. Empty texts take none, wherever they stand among the six, and Draw
// skips them in the same way.
u32 Texts(const ListRow& row) {
  u32 n = 0;
  for (const auto& t : row.texts)
    if (t[0]) ++n;
  return n;
}

}  // namespace

void ListBoxLoadSliderImage() {
  if (gSlider) return;
  char path[260];
  std::snprintf(path, sizeof(path), "%s\\ui\\menu\\textslid", "DATA\\GLOBAL");
  gSlider = LoadArchiveFile(path, 0);
}

void ListBoxFreeSliderImage() {
  if (gSlider) FreeArchiveFile(gSlider);
  gSlider = nullptr;
}

// The track follows the box height: 200 gives (200 - 16) / 12 - 1 = 14 segments of 12 pixels.
// m_thumbRange is counted in 12-pixel steps too.
ListBoxImplementation::ListBoxImplementation(i32 x, i32 y, i32 width, i32 height, i32 rowGap, u32 defaultColour,
                                             u32 font, UIWidgetCallback onActivate, u32 tall)
    : m_rows(LIST_BOX_ROWS), m_x(x), m_y(y), m_width(width), m_height(height),
      m_thumbRange(tall && VqGfxGetResolution() == 2 ? 28 : 18), m_defaultColour(defaultColour), m_font(font),
      m_onActivate(onActivate), m_barX(x + width - 18), m_barY(y + 16),
      m_segments(height < 32 ? 1 : (height - 16) / 12 - 1), m_rowGap(rowGap) {
  for (ListRow& row : m_rows) {
    for (auto& t : row.texts) t[0] = 0;
    row.tag = 0;
    row.colour = 0;
    row.font = 1;
  }
}

// A row without any text still takes the gap.
i32 ListBoxImplementation::RowHeight(u32 row) const {
  return m_lineHeight * static_cast<i32>(Texts(m_rows[row])) + m_rowGap;
}

void ListBoxImplementation::AddRow(const char16_t* t1, const char16_t* t2, const char16_t* t3, const char16_t* t4,
                                   const char16_t* t5, const char16_t* t6, u32 tag, u32 colour,
                                   u32 useDefaultColour, u32 font) {
  // A full box drops the new row without telling the caller.
  if (m_rowCount >= LIST_BOX_ROWS) return;
  ListRow& row = m_rows[m_rowCount];
  row.tag = tag;
  if (m_selection == -1) m_selection = 0;
  const char16_t* texts[LIST_BOX_TEXTS] = {t1, t2, t3, t4, t5, t6};
  for (u32 i = 0; i < LIST_BOX_TEXTS; ++i) {
    // A null text leaves its slot alone; the slot is empty because the constructor and Clear
    // emptied it.
    if (!texts[i]) continue;
    Unicode::strncpy(row.texts[i], texts[i], LIST_BOX_TEXT_SIZE - 1);
    // Set whatever was copied, so a text that is too long is cut and still ends.
    row.texts[i][LIST_BOX_TEXT_SIZE - 1] = 0;
  }
  row.colour = useDefaultColour ? m_defaultColour : colour;
  row.font = font;
  ++m_rowCount;
}

// The texts must be wiped, not just the count reset, since AddRow skips null texts and would show
// old lines again. The selection and the first shown row keep their values.
void ListBoxImplementation::Clear() {
  for (u32 r = 0; r < m_rowCount; ++r)
    for (auto& t : m_rows[r].texts) t[0] = 0;
  m_rowCount = 0;
}

u32 ListBoxImplementation::GetRowValue(i32 index) {
  // An index outside the live rows halts instead of giving a default.
  if (index < 0 || index >= m_rowCount) ERROR_HALT(__LINE__);
  return m_rows[static_cast<u32>(index)].tag;
}

// Counts the whole rows that fit from m_firstShown on, then places and draws the thumb. As rows
// differ in height, m_visibleRows can change with each scroll step.
void ListBoxImplementation::Layout() {
  i32 visible = 0, running = 0;
  for (i32 r = m_firstShown; r < m_rowCount; ++r) {
    running += RowHeight(static_cast<u32>(r));
    if (running >= m_height - 20) break;
    ++visible;
  }
  m_visibleRows = visible;
  m_thumbStart = m_thumbEnd = 0;
  // With every row visible, start and end both stay 0, which PageStep takes as no thumb.
  if (m_rowCount <= m_visibleRows) return;
  // The thumb's share of the range is worked out in 128ths. With 10 of 40 rows visible and a range
  // of 18, the ratio is 32 and the length 4; first shown row 10 gives a thumb from 4 to 8, and the
  // last page one from 14 to 18.
  const i32 ratio = m_visibleRows * 128 / m_rowCount;
  const i32 length = m_thumbRange * ratio / 128;
  if (m_firstShown == 0) {
    m_thumbStart = 0;
    m_thumbEnd = length;
  } else if (m_firstShown < m_rowCount - m_visibleRows) {
    m_thumbStart = m_thumbRange * m_firstShown / m_rowCount;
    if (m_thumbStart < 0) m_thumbStart = 0;
    m_thumbEnd = m_thumbStart + length;
    if (m_thumbEnd > m_thumbRange) m_thumbEnd = m_thumbRange;
  } else {
    m_thumbStart = m_thumbRange - length;
    m_thumbEnd = m_thumbRange;
  }
  const i32 x = m_barX - 1;
  VqWinDrawCelFrame(gSlider, kFrameThumbTop, x, m_barY + 13 + 12 * m_thumbStart, kDrawMode);
  for (i32 k = m_thumbStart + 1; k <= m_thumbEnd; ++k)
    VqWinDrawCelFrame(gSlider, kFrameThumbMiddle, x, m_barY + 13 + 12 * k, kDrawMode);
  VqWinDrawCelFrame(gSlider, kFrameThumbBottom, x, m_barY + 13 + 12 * (m_thumbEnd + 1), kDrawMode);
}

// Layout runs near the end because its thumb has to cover the track, and it leaves m_visibleRows
// and the thumb position for the input handlers to use until the next frame.
void ListBoxImplementation::Draw() {
  UIDrawBoxFrame(UIRect{m_x, m_y, m_x + m_width - 1, m_y + m_height - 1});
  const FontId before = VqWinSetFont(m_font);
  VqWinDrawCelFrame(gSlider, m_upPressed ? kFrameUpPressed : kFrameUp, m_barX, m_barY, kDrawMode);
  for (i32 i = 0; i < m_segments; ++i) VqWinDrawCelFrame(gSlider, kFrameTrack, m_barX, m_barY + 12 + 12 * i, kDrawMode);
  VqWinDrawCelFrame(gSlider, m_downPressed ? kFrameDownPressed : kFrameDown, m_barX, m_barY + 12 * m_segments,
                    kDrawMode);
  // Rows while their running height stays within the box, at least one.
  i32 count = 0, running = 0;
  bool allFit = true;
  for (i32 r = m_firstShown; r < m_rowCount; ++r) {
    running += RowHeight(static_cast<u32>(r));
    if (running > m_height - 20) {
      allFit = false;
      break;
    }
    ++count;
  }
  // Counted from the first shown row, this can run past the last live row. Those rows are empty
  // and draw nothing, and the loop's bound on LIST_BOX_ROWS keeps the index inside m_rows.
  if (allFit) count = m_rowCount;
  // A first row taller than the box is still drawn.
  if (count == 0) count = 1;
  i32 drawn = 0, lines = 0;
  char16_t cut[LIST_BOX_TEXT_SIZE];
  for (i32 r = m_firstShown; r < m_firstShown + count && r < static_cast<i32>(LIST_BOX_ROWS); ++r) {
    const ListRow& row = m_rows[static_cast<u32>(r)];
    // A read-only list never shows its selection, which only serves there as a scroll position.
    const u32 colour = r == m_selection && m_onActivate ? kSelectedColour : row.colour;
    VqWinSetFont(row.font == LIST_BOX_OWN_FONT ? m_font : row.font);
    for (const auto& text : row.texts) {
      if (!text[0]) continue;
      Unicode::strcpy(cut, text);
      // Cut on screen only: the row keeps its text.
      for (i32 n = Unicode::strlen(cut); n > 0 && VqWinGetTextWidth(cut) > m_width - 50; --n) cut[n - 1] = 0;
      VqWinDrawText(cut, m_x + 32, m_y + 25 + m_rowGap * drawn + 14 * lines, colour, 0);
      ++lines;
    }
    ++drawn;
  }
  Layout();
  ++m_framesDrawn;
  const i32 mx = GetMouseX(), my = GetMouseY();
  // A held arrow repeats from the drawing while the mouse stays on it. OnPrevious and OnNext don't
  // read their message, so null is enough.
  if (m_upPressed && OnUpArrow(mx, my)) {
    if (++m_repeat % 10 != 0) OnPrevious(nullptr);
  } else if (m_downPressed && OnDownArrow(mx, my)) {
    if (++m_repeat % 10 != 0) OnNext(nullptr);
  }
  VqWinSetFont(before);
}

bool ListBoxImplementation::InList(i32 mx, i32 my) const {
  return m_x < mx && mx < m_x + m_width && m_y < my && my < m_y + m_height;
}
// The hit area is the 12 pixels above the y the arrow is drawn at; the down arrow works the same
// way.
bool ListBoxImplementation::OnUpArrow(i32 mx, i32 my) const {
  return m_barX < mx && mx < m_barX + 16 && m_barY - 12 < my && my < m_barY;
}
bool ListBoxImplementation::OnDownArrow(i32 mx, i32 my) const {
  const i32 bottom = m_barY + 12 * m_segments;
  return m_barX < mx && mx < m_barX + 16 && bottom - 12 < my && my < bottom;
}
bool ListBoxImplementation::OnTrack(i32 mx, i32 my) const {
  return m_barX < mx && mx < m_barX + 16 && m_barY < my && my < m_barY + 12 * m_segments - 12;
}

// Finding a row also selects it, and a point between rows clears the selection. With a row height
// of 18 and a gap of 4, the first row answers from m_y + 13 to m_y + 25 and the second from m_y +
// 31. Read-only lists and points near the bar return -1 and leave the selection alone.
i32 ListBoxImplementation::RowAtPoint(i32 mx, i32 my) {
  if (!m_onActivate || mx > m_barX - 15) return -1;
  i32 above = 0;
  for (i32 r = m_firstShown; r < m_rowCount; ++r) {
    const i32 h = RowHeight(static_cast<u32>(r));
    const i32 own = h - m_rowGap;
    if (m_y + 12 + above < my && my < m_y + 12 + above + own) {
      m_selection = r;
      return r;
    }
    above += h;
  }
  m_selection = -1;
  return -1;
}

// Upwards the view jumps to the selection, but downwards it moves a single row, which is enough
// only because callers step by one or, as PageStep does, set m_firstShown themselves.
void ListBoxImplementation::BringIntoView() {
  if (m_selection < m_firstShown)
    m_firstShown = m_selection;
  else if (m_selection >= m_firstShown + m_visibleRows)
    ++m_firstShown;
  if (m_firstShown < 0) m_firstShown = 0;
}

// In a read-only list the step starts at the top visible row, so each call scrolls by one; in a
// menu the selection moves and the view follows only when it must.
u32 ListBoxImplementation::OnPrevious(MSGPARAMS*) {
  if (!m_onActivate) m_selection = m_firstShown;
  if (m_selection > 0) {
    --m_selection;
    SoundPlayAtUnit(kStepSound, nullptr, 0, 0, 0);
    BringIntoView();
  }
  return 1;
}

u32 ListBoxImplementation::OnNext(MSGPARAMS*) {
  // Starting at the bottom visible row makes the step scroll. With first row 3 and 5 visible, the
  // selection goes from 7 to 8 and the first row becomes 4.
  if (!m_onActivate) {
    m_selection = m_firstShown + m_visibleRows - 1;
    if (m_selection > m_rowCount - 1) m_selection = m_rowCount - 1;
  }
  if (m_selection < m_rowCount - 1) {
    ++m_selection;
    SoundPlayAtUnit(kStepSound, nullptr, 0, 0, 0);
    BringIntoView();
  }
  return 1;
}

u32 ListBoxImplementation::OnMouseWheel(MSGPARAMS* m) {
  // The wheel movement is the signed high word of wparam; without the cast to i16 a downward turn
  // would read as a large positive number.
  const i16 delta = static_cast<i16>(static_cast<u32>(m->wparam) >> 16);
  if (delta > 0) {
    // Moving the selection to the edge first makes a menu scroll at once too, instead of walking
    // its selection there.
    m_selection = m_firstShown;
    OnPrevious(m);
  } else if (delta < 0) {
    m_selection = m_firstShown + m_visibleRows - 1;
    OnNext(m);
  }
  UIWidgetSwallow(m);
  return 1;
}

u32 ListBoxImplementation::OnLeftButtonDown(MSGPARAMS* m) {
  const i32 mx = UIWidgetMouseX(m), my = UIWidgetMouseY(m);
  // Returning 0 leaves presses outside the box to others.
  if (!InList(mx, my)) return 0;
  m_mouseDown = 1;
  if (OnUpArrow(mx, my)) {
    m_upPressed = 1;
    m_repeat = 0;
  } else if (OnDownArrow(mx, my)) {
    m_downPressed = 1;
    m_repeat = 0;
  } else if (OnTrack(mx, my)) {
    m_trackPressed = 1;
  } else if (m_onActivate) {
    m_pressedRow = RowAtPoint(mx, my);
  }
  return 1;
}

// Pages by a click on the track above or below the thumb and returns 0 when nothing moves. For a
// thumb from 4 to 8, a click less than 61 pixels below m_barY pages up and one more than 109 below
// pages down.
u32 ListBoxImplementation::PageStep(i32 my) {
  if (m_rowCount == 0 || m_visibleRows > m_rowCount || my <= m_barY || m_thumbStart == m_thumbEnd) return 0;
  if (my < m_barY + 12 * m_thumbStart + 13) {
    m_selection -= m_visibleRows;
    if (m_selection < 0) m_selection = 0;
  } else if (my > m_barY + 12 * m_thumbEnd + 13) {
    m_selection += m_visibleRows;
    if (m_selection > m_rowCount - 1) m_selection = m_rowCount - 1;
    // Keeps the last page full: with 40 rows and 10 visible, selection 25 goes to 35 and is pulled
    // back to 30.
    if (m_rowCount - m_selection < m_visibleRows) m_selection = m_rowCount < m_visibleRows ? 0 : m_rowCount - m_visibleRows;
  } else {
    return 0;  // on the thumb itself
  }
  if (m_selection >= static_cast<i32>(LIST_BOX_ROWS)) m_selection = m_rowCount > 0 ? m_rowCount - 1 : 0;
  m_firstShown = m_selection;
  SoundPlayAtUnit(kStepSound, nullptr, 0, 0, 0);
  BringIntoView();
  return 1;
}

u32 ListBoxImplementation::OnLeftButtonUp(MSGPARAMS* m) {
  // The press began elsewhere, so this release must not activate a row.
  if (!m_mouseDown) {
    m_pressedRow = -1;
    return 1;
  }
  m_mouseDown = 0;
  const i32 mx = UIWidgetMouseX(m), my = UIWidgetMouseY(m);
  if (m_upPressed || m_downPressed || m_trackPressed) {
    if (m_upPressed) {
      m_upPressed = 0;
      if (OnUpArrow(mx, my)) OnPrevious(m);
    } else if (m_downPressed) {
      m_downPressed = 0;
      if (OnDownArrow(mx, my)) OnNext(m);
    } else {
      m_trackPressed = 0;
      if (OnTrack(mx, my)) PageStep(my);
    }
    m_pressedRow = -1;
    return 0;
  }
  if (!m_onActivate) return 0;
  const i32 row = RowAtPoint(mx, my);
  // Both ends of the click must be on the same row. RowAtPoint has selected it by now, so the
  // callback finds it in the selection.
  const bool same = row == m_pressedRow && row != -1;
  m_pressedRow = -1;
  if (!same) return 0;
  m_onActivate();
  return 1;
}

u32 ListBoxImplementation::OnMouseMove(MSGPARAMS* m) {
  const i32 mx = UIWidgetMouseX(m), my = UIWidgetMouseY(m);
  // The selection follows the mouse inside the box and stays as it was once the mouse leaves.
  if (InList(mx, my)) RowAtPoint(mx, my);
  return 0;
}

u32 ListBoxImplementation::OnChar(MSGPARAMS* m) {
  if (!m_onActivate) return 0;
  UIWidgetSwallow(m);
  // Keys are swallowed before this test, so one that arrives before the second drawn frame is lost
  // and activates nothing. Character 13 is Enter.
  if (m_framesDrawn < 2) return 0;
  // After Clear the selection keeps its index: only a live row activates.
  if (m_selection >= 0 && m_selection < m_rowCount && (static_cast<u32>(m->wparam) & 0xFFu) == 13) m_onActivate();
  return 1;
}
