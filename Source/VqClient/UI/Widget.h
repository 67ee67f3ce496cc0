// The small widgets the in-game dialogs hold: push buttons, edit boxes,
// spinners and list boxes. Every widget is a UIWidget through which its
// dialog draws it and offers it window messages; each kind is a wrapper that
// callers hold and an implementation that does the work.
#pragma once

#include <memory>
#include <vector>

#include "Platform/PlatTypes.h"

// Both types appear here only through pointers, so forward declarations are enough and users of
// this header don't need their full definitions.
struct MSGPARAMS;
struct CelFile;

class UIWidget {
 public:
  // Virtual so that a widget can be deleted through a UIWidget pointer. For a wrapper this also
  // destroys the implementation it owns.
  virtual ~UIWidget() = default;
  virtual void Draw() = 0;
  // Each answers nonzero when the widget consumed the message.
  virtual u32 OnMouseWheel(MSGPARAMS*) { return 0; }
  // The message handlers default to 0, not consumed, so a kind overrides just the messages it
  // reacts to. A new message needs three edits: a default here, a forwarder in UIWidgetWrapper and
  // an override in the kinds that use it. Without the forwarder the wrapper would answer 0 and the
  // implementation would never see it.
  virtual u32 OnLeftButtonDown(MSGPARAMS*) { return 0; }
  virtual u32 OnLeftButtonUp(MSGPARAMS*) { return 0; }
  virtual u32 OnMouseMove(MSGPARAMS*) { return 0; }
  virtual u32 OnChar(MSGPARAMS*) { return 0; }
  virtual u32 OnPrevious(MSGPARAMS*) { return 0; }
  virtual u32 OnNext(MSGPARAMS*) { return 0; }
  virtual u32 OnCursorRight(MSGPARAMS*) { return 0; }
  virtual u32 OnCursorLeft(MSGPARAMS*) { return 0; }
  // The meaning depends on the kind: a button gives 0, a spinner the arrow being held, a list box
  // its selected row. It is pure, so each concrete kind must decide.
  virtual i32 GetValue() = 0;
};

// The wrapper half: owns its implementation and forwards the twelve.
template <class Impl>
class UIWidgetWrapper : public UIWidget {
 public:
  void Draw() override { m_impl->Draw(); }
  // A message the implementation doesn't override still travels this way and returns the base
  // class's 0.
  u32 OnMouseWheel(MSGPARAMS* m) override { return m_impl->OnMouseWheel(m); }
  u32 OnLeftButtonDown(MSGPARAMS* m) override { return m_impl->OnLeftButtonDown(m); }
  u32 OnLeftButtonUp(MSGPARAMS* m) override { return m_impl->OnLeftButtonUp(m); }
  u32 OnMouseMove(MSGPARAMS* m) override { return m_impl->OnMouseMove(m); }
  u32 OnChar(MSGPARAMS* m) override { return m_impl->OnChar(m); }
  u32 OnPrevious(MSGPARAMS* m) override { return m_impl->OnPrevious(m); }
  u32 OnNext(MSGPARAMS* m) override { return m_impl->OnNext(m); }
  u32 OnCursorRight(MSGPARAMS* m) override { return m_impl->OnCursorRight(m); }
  u32 OnCursorLeft(MSGPARAMS* m) override { return m_impl->OnCursorLeft(m); }
  i32 GetValue() override { return m_impl->GetValue(); }

 protected:
  // Takes ownership of the pointer, which must come from plain new because unique_ptr releases it
  // with delete. It must not be null, since no forwarder tests it.
  explicit UIWidgetWrapper(Impl* impl) : m_impl(impl) {}
  // Being a unique_ptr, it makes wrappers impossible to copy, so two wrappers can't end up owning
  // one implementation.
  std::unique_ptr<Impl> m_impl;
};

using UIWidgetCallback = i32 (*)();
// Marks the message handled (result 0) and stops the rest of its chain.
void UIWidgetSwallow(MSGPARAMS* message);
i32 UIWidgetMouseX(const MSGPARAMS* message);
i32 UIWidgetMouseY(const MSGPARAMS* message);

// ---- button ----
inline constexpr u32 UI_BUTTON_KINDS = 2;
class ButtonImplementation : public UIWidget {
 public:
  ButtonImplementation(i32 x, i32 y, u32 kind, UIWidgetCallback callback);
  void Draw() override;
  u32 OnLeftButtonDown(MSGPARAMS* m) override;
  u32 OnLeftButtonUp(MSGPARAMS* m) override;
  u32 OnChar(MSGPARAMS* m) override;
  // The pressed state isn't readable here: the value is 0 whether or not the button is held.
  i32 GetValue() override { return 0; }
  // Just stores the flag, which starts at 0, so a dialog that wants the behaviour has to turn it
  // on after construction.
  virtual void SetEnterActivates(u32 flag) { m_enterActivates = flag; }

 private:
  bool Hit(i32 mx, i32 my) const;
  i32 m_x, m_y, m_height = 0, m_width = 0;
  u32 m_pressed = 0, m_enterActivates = 0;
  // The callback, frame and kind have no initialisers here, so the constructor has to set them
  // before anything reads them.
  UIWidgetCallback m_callback;
  u16 m_frame;
  u32 m_kind;
};

class ButtonWrapper : public UIWidgetWrapper<ButtonImplementation> {
 public:
  ButtonWrapper(i32 x, i32 y, u32 kind, UIWidgetCallback callback)
      : UIWidgetWrapper(new ButtonImplementation(x, y, kind, callback)) {}
  virtual void SetEnterActivates(u32 flag) { m_impl->SetEnterActivates(flag); }
};

// ---- edit box ----
class EditBoxImplementation;
// Nonzero accepts the character.
using EditBoxCharFilter = u32 (*)(EditBoxImplementation* box, MSGPARAMS* message);
using EditBoxEnterCallback = void (*)();

// The text is held as UTF-16 while SetText and GetText exchange char strings, so byte counts and
// character counts differ as soon as the text leaves ASCII.
class EditBoxImplementation : public UIWidget {
 public:
  EditBoxImplementation(i32 x, i32 y, i32 width, i32 lines, u32 maximumValue, u16 maximumLength,
                        EditBoxEnterCallback onEnter, u32 font);
  void Draw() override;
  u32 OnLeftButtonDown(MSGPARAMS* m) override;
  u32 OnLeftButtonUp(MSGPARAMS* m) override;
  u32 OnChar(MSGPARAMS* m) override;
  u32 OnCursorRight(MSGPARAMS* m) override;
  u32 OnCursorLeft(MSGPARAMS* m) override;
  i32 GetValue() override;
  // UTF-8 into the buffer: at most maximum length bytes with the terminator.
  virtual void GetText(char* buffer);
  virtual u32 Reserved() { return 0; }
  virtual void SetText(const char* text);
  virtual void SetNumber(u32 value);
  // Changes the stored width alone. Text already in the box is not measured again by this call.
  virtual void SetWidth(i32 pixels) { m_width = pixels; }
  virtual void SetAcceptRepeats(u32 flag) { m_acceptRepeats = flag; }
  // Digits-only is on from construction (m_digitsOnly starts at 1), so a box meant for names or
  // other free text has to call this with 0.
  virtual void SetDigitsOnly(u32 flag) { m_digitsOnly = flag; }
  // Starts as null, meaning no filter is installed. The box keeps just the function pointer, so
  // the function gets its context from the box and message passed to it.
  void SetCharFilter(EditBoxCharFilter filter) { m_filter = filter; }
  // Test view.
  const char16_t* Text() const { return m_text.data(); }
  i32 Caret() const { return m_caret; }

 private:
  u32 Wraps(const char16_t* text, u32* lines) const;
  EditBoxCharFilter m_filter = nullptr;
  i32 m_x, m_y, m_textX, m_textY, m_width, m_lines;
  u32 m_digitsOnly = 1, m_acceptRepeats = 0;
  // Text() hands out a pointer into m_text, which is valid until that vector is resized or the box
  // is destroyed.
  std::vector<char16_t> m_text, m_scratch;
  u32 m_maximumValue;
  u16 m_maximumLength;
  i32 m_caret = 0, m_length = 0;
  u32 m_buttonDown = 0;
  EditBoxEnterCallback m_onEnter;
  u32 m_blink = 0, m_caretVisible = 1;
  u32 m_font;
  u32 m_drawBackground = 0;
};

class EditBoxWrapper : public UIWidgetWrapper<EditBoxImplementation> {
 public:
  EditBoxWrapper(i32 x, i32 y, i32 width, i32 lines, u32 maximumValue, u16 maximumLength,
                 EditBoxEnterCallback onEnter, u32 font)
      : UIWidgetWrapper(new EditBoxImplementation(x, y, width, lines, maximumValue, maximumLength, onEnter, font)) {}
  // The argument is ignored, and the implementation's answer is 0 unless a derived class overrides
  // Reserved.
  virtual u32 ForwardReserved(u32) { return m_impl->Reserved(); }
  virtual void SetText(const char* text) { m_impl->SetText(text); }
  virtual void SetNumber(u32 value) { m_impl->SetNumber(value); }
  virtual void GetText(char* buffer) { m_impl->GetText(buffer); }
  virtual void SetWidth(i32 pixels) { m_impl->SetWidth(pixels); }
  virtual void SetAcceptRepeats(u32 flag) { m_impl->SetAcceptRepeats(flag); }
  virtual void SetDigitsOnly(u32 flag) { m_impl->SetDigitsOnly(flag); }
  void SetCharFilter(EditBoxCharFilter filter) { m_impl->SetCharFilter(filter); }
  // A borrowed pointer: the wrapper keeps ownership, so callers must not delete it or use it after
  // the wrapper is gone.
  EditBoxImplementation* Implementation() { return m_impl.get(); }
};

// ---- spinner ----
class SpinnerImplementation : public UIWidget {
 public:
  SpinnerImplementation(i32 x, i32 y, u32 sideBySide, UIWidgetCallback callback);
  ~SpinnerImplementation() override;
  void Draw() override;
  u32 OnMouseWheel(MSGPARAMS* m) override;
  u32 OnLeftButtonDown(MSGPARAMS* m) override;
  u32 OnLeftButtonUp(MSGPARAMS* m) override;
  // 1 while the up arrow is held, else 2 while the down arrow is, else 0.
  i32 GetValue() override { return m_upHeld ? 1 : m_downHeld ? 2 : 0; }
  // The step the callback applies now.
  virtual u32 Tick();

 private:
  bool OnUp(i32 mx, i32 my) const;
  bool OnDown(i32 mx, i32 my) const;
  // Takes the flag by pointer, so one routine can serve both m_upHeld and m_downHeld.
  void Press(u32* held);
  i32 m_x, m_y, m_upX, m_upY, m_downX, m_downY, m_height = 0, m_width = 0;
  u32 m_sideBySide;
  // If both arrow flags were set, GetValue would report the up arrow, because it is tested first.
  u32 m_buttonDown = 0, m_upHeld = 0, m_downHeld = 0;
  UIWidgetCallback m_callback;
  u32 m_repeat = 0, m_pressTime = 0, m_lastStep = 0;
  u32 m_firstStep = 0, m_wheelStep = 0;
  // A raw pointer: destroying the members doesn't release the picture, so any release has to be
  // written out in the destructor.
  CelFile* m_image = nullptr;
};

class SpinnerWrapper : public UIWidgetWrapper<SpinnerImplementation> {
 public:
  SpinnerWrapper(i32 x, i32 y, u32 sideBySide, UIWidgetCallback callback)
      : UIWidgetWrapper(new SpinnerImplementation(x, y, sideBySide, callback)) {}
  // The argument is ignored; the step comes from the implementation alone.
  virtual u32 Tick(u32) { return m_impl->Tick(); }
};

// ---- list box ----
inline constexpr u32 LIST_BOX_ROWS = 128;
inline constexpr u32 LIST_BOX_TEXTS = 6;
// Counted in UTF-16 units, so a text has room for 1023 of them and its terminator.
inline constexpr u32 LIST_BOX_TEXT_SIZE = 1024;
inline constexpr u32 LIST_BOX_OWN_FONT = 14;

// One row takes 6 * 1024 * 2 = 12288 bytes of text plus 12 for the three numbers. At 128 rows that
// is about 1.5 MB, so rows belong on the heap and copying them is costly.
struct ListRow {
  char16_t texts[LIST_BOX_TEXTS][LIST_BOX_TEXT_SIZE];
  u32 tag;
  u32 colour;
  u32 font;
};

class ListBoxImplementation : public UIWidget {
 public:
  ListBoxImplementation(i32 x, i32 y, i32 width, i32 height, i32 rowGap, u32 defaultColour, u32 font,
                        UIWidgetCallback onActivate, u32 tall);
  void Draw() override;
  u32 OnMouseWheel(MSGPARAMS* m) override;
  u32 OnLeftButtonDown(MSGPARAMS* m) override;
  u32 OnLeftButtonUp(MSGPARAMS* m) override;
  u32 OnMouseMove(MSGPARAMS* m) override;
  u32 OnChar(MSGPARAMS* m) override;
  u32 OnPrevious(MSGPARAMS* m) override;
  u32 OnNext(MSGPARAMS* m) override;
  // The selection, -1 for none.
  i32 GetValue() override { return m_selection; }
  virtual void Layout();
  virtual u32 GetRowCount() { return m_rowCount; }
  virtual void Clear();
  virtual void AddRow(const char16_t* t1, const char16_t* t2, const char16_t* t3, const char16_t* t4,
                      const char16_t* t5, const char16_t* t6, u32 tag, u32 colour, u32 useDefaultColour, u32 font);
  u32 GetRowValue(i32 index);
  // Test view.
  i32 FirstShown() const { return m_firstShown; }
  i32 VisibleRows() const { return m_visibleRows; }
  i32 ThumbStart() const { return m_thumbStart; }
  i32 ThumbEnd() const { return m_thumbEnd; }
  // Stores the index without a range check, without scrolling to the row and without calling the
  // activation callback. Pass -1 to clear the selection.
  void SetSelection(i32 index) { m_selection = index; }
  // Bounded by the row count and not by the vector's size, so a slot past the last added row reads
  // as null.
  const char16_t* RowText(u32 row, u32 text) const {
    return row < m_rowCount && text < LIST_BOX_TEXTS ? m_rows[row].texts[text] : nullptr;
  }

 private:
  i32 RowHeight(u32 row) const;
  i32 RowAtPoint(i32 mx, i32 my);
  void BringIntoView();
  u32 PageStep(i32 my);
  bool InList(i32 mx, i32 my) const;
  bool OnUpArrow(i32 mx, i32 my) const;
  bool OnDownArrow(i32 mx, i32 my) const;
  bool OnTrack(i32 mx, i32 my) const;
  std::vector<ListRow> m_rows;
  i32 m_x, m_y, m_width, m_height;
  i32 m_thumbRange;
  u32 m_mouseDown = 0, m_upPressed = 0, m_downPressed = 0, m_trackPressed = 0;
  // Row 0 is a real row, so -1 stands for none in both the pressed row and the selection.
  i32 m_firstShown = 0, m_pressedRow = -1, m_selection = -1;
  u32 m_defaultColour, m_font;
  u16 m_rowCount = 0;
  UIWidgetCallback m_onActivate;
  i32 m_visibleRows = 1, m_thumbStart = 0, m_thumbEnd = 0;
  i32 m_barX, m_barY, m_segments;
  i32 m_lineHeight = 14, m_rowGap;
  u32 m_repeat = 0, m_framesDrawn = 0;
};

class ListBoxWrapper : public UIWidgetWrapper<ListBoxImplementation> {
 public:
  ListBoxWrapper(i32 x, i32 y, i32 width, i32 height, i32 rowGap, u32 defaultColour, u32 font,
                 UIWidgetCallback onActivate, u32 tall)
      : UIWidgetWrapper(
            new ListBoxImplementation(x, y, width, height, rowGap, defaultColour, font, onActivate, tall)) {}
  virtual void AddRow(const char16_t* t1, const char16_t* t2, const char16_t* t3, const char16_t* t4,
                      const char16_t* t5, const char16_t* t6, u32 tag, u32 colour, u32 useDefaultColour, u32 font) {
    m_impl->AddRow(t1, t2, t3, t4, t5, t6, tag, colour, useDefaultColour, font);
  }
  virtual u32 GetRowValue(i32 index) { return m_impl->GetRowValue(index); }
  virtual u32 GetRowCount() { return m_impl->GetRowCount(); }
  virtual void Clear() { m_impl->Clear(); }
  // Borrowed as well: it dies with the wrapper.
  ListBoxImplementation* Implementation() { return m_impl.get(); }
};

// The shared scroll-bar picture, from the panels' load-all to their free-all.
void ListBoxLoadSliderImage();
void ListBoxFreeSliderImage();
