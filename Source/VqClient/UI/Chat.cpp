// The chat input line (see Chat.h). Typed text comes as character messages
// (the platform layer turns SDL's text input into them); for the five
// languages that compose characters, the input-method layer (ChatIme.h)
// brings compositions and their results as messages of their own.
#include "VqClient/UI/Chat.h"

#include <cctype>
#include <cstring>
#include <string>

#include "Corbel/Src/StringTable.h"
#include "Platform/PlatTime.h"
#include "Platform/PlatWindow.h"
#include "Tessel/KMsg.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/CORE/ClientPump.h"
#include "VqClient/ENGINE/GfxUnit.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/Sound/SoundPlay.h"
#include "VqClient/UI/ChatCmd.h"
#include "VqClient/UI/ChatIme.h"
#include "VqClient/UI/UIStates.h"
#include "VqWin/Src/VqWinFont.h"
#include "VqWin/Src/VqWinHandlers.h"

namespace {

// Keeps one line of typed text, with its history, caret blink and input-method state, in the
// single record gChat, which the handlers, the drawing and the accessors share. ChatInit prepares
// the record; ChatOpen and ChatClose put the message tables on the main window and take them off.
// In between, ChatOnChar and ChatImeOnComposition add text at the line's end and ChatDraw wraps
// and shows it. Drawing also gates input: typed characters are refused until drawCount has reached
// 1. Enter goes through Submit, which stores the line in the history and passes it as bytes to
// ChatSubmit.
constexpr u32 kMaxText = 255;
constexpr FontId kFont = 13;

// newest, oldest and browse are slot numbers from 0 to 7, and the history fills from slot 7
// downward. The block behind candidates is owned here: it is made with new[] and released by
// FreeCandidates, so the record must not be overwritten while it holds one.
struct ChatLineState {
  char16_t line[CHAT_LINE_CHARS];
  u32 caret;
  i32 drawCount;
  char16_t history[CHAT_HISTORY_SLOTS][CHAT_LINE_CHARS];
  i32 newest, oldest, browse;
  u16 entries;
  u32 blinkVisible;
  u32 blinkPeriod;
  u32 blinkLast;
  i32 language;
  u8 imeActive;
  u8 composing;
  u32 imeMode;
  char16_t composition[32];
  u8* candidates;
  u32 candidateSize;
};
ChatLineState gChat{};

u32 Length() { return static_cast<u32>(std::char_traits<char16_t>::length(gChat.line)); }

// Sets a result of 0 and breaks the handler chain. The handlers that use it call it before their
// own tests, so a key that is then refused is still used up.
void Handled(MSGPARAMS* m) {
  m->useResult = 1;
  m->result = 0;
  KMsgBreakHandlerChain(m);
}

i32 ScreenWidth() {
  i32 w = 640, h = 480;
  ClientGetScreenSize(&w, &h);
  return w;
}

// The wrapped lines of a text at the line's width: count, and the last
// line's width; false without the font (then only the length counts).
bool Wrap(const char16_t* text, u32* lines, i32* lastWidth) {
  // Without the font neither output is written, so a caller must test the return value before it
  // reads them.
  if (!VqWinFontIsLoaded(kFont)) return false;
  const FontId previous = VqWinSetFont(kFont);
  u32 count = 0;
  // The width must equal the one ChatDraw wraps at, or the three-line limit would be judged on
  // other breaks than those shown. On a screen 640 wide both are 375.
  TextLine* first = VqWinWrapText(text, &count, ScreenWidth() - 265);
  const TextLine* last = first;
  while (last && last->next) last = last->next;
  *lines = count;
  *lastWidth = last && last->text ? VqWinGetTextWidth(last->text) : 0;
  // The last line's text belongs to this list, so its width is measured before the list goes, and
  // while kFont is still set.
  VqWinFreeTextLines(first);
  VqWinSetFont(previous);
  return true;
}

// What may stand in a line: no control characters.
bool IsTextChar(char16_t c) { return c >= 0x20 && c != 0x7F; }

void Close() { SetUIState(UIStateChat, 1, 0); }

// Leading blanks are left out of the history, but ChatSubmit gets the whole line plus their count.
// One character becomes one byte, so the count fits both forms: for two blanks and "hi" the
// history stores "hi" and skip is 2. A line of blanks only closes, with no history entry and
// nothing sent.
void Submit() {
  u32 skip = 0;
  while (gChat.line[skip] && gChat.line[skip] < 256 && std::isspace(static_cast<int>(gChat.line[skip]))) ++skip;
  if (!gChat.line[skip]) {
    Close();
    return;
  }
  ChatHistoryAdd(gChat.line + skip);
  // Characters the single-byte page lacks become '?', as the conversion does.
  char bytes[256] = {};
  // Stopping at 255 leaves the last of the 256 zeroed bytes as the terminator.
  for (u32 i = 0; i < 255 && gChat.line[i]; ++i) bytes[i] = gChat.line[i] < 256 ? static_cast<char>(gChat.line[i]) : '?';
  ChatSubmit(bytes, skip);
}

constexpr u32 M = WINHANDLER_MESSAGE;
constexpr u32 K = WINHANDLER_KEYDOWN;
// ChatOpen and ChatClose pass the row count as a plain 4, so a row added or removed here means
// changing both.
const WindowMessageHandler kChatTable[] = {{M, PLAT_WM_CHAR, ChatOnChar},
                                           {K, PLAT_VK_UP, ChatOnHistoryKey},
                                           {K, PLAT_VK_DOWN, ChatOnHistoryKey},
                                           {M, PLAT_WM_LBUTTONDOWN, ChatOnLeftButtonDown}};

// One less than the composition array, whose last unit thereby stays zero and ends the text.
constexpr u32 kComposition = 31;
constexpr u32 kImeLineLimit = 127;
// Compared with what StringTableGetLanguage returned at the opening; 7 and 12 are handled alike
// through IsKorean.
constexpr i32 kLangJapanese = 6, kLangKorean = 7, kLangSimplified = 8, kLangTraditional = 9, kLangKoreanChat = 12;

bool IsKorean() { return gChat.language == kLangKorean || gChat.language == kLangKoreanChat; }
bool IsChinese() { return gChat.language == kLangSimplified || gChat.language == kLangTraditional; }
bool IsImeLanguage() { return gChat.language == kLangJapanese || IsKorean() || IsChinese(); }

void ClearComposition() { std::memset(gChat.composition, 0, sizeof(gChat.composition)); }

// Pointer and size are cleared together because DrawCandidates trusts the size to describe the
// block. A second call changes nothing.
void FreeCandidates() {
  delete[] gChat.candidates;
  gChat.candidates = nullptr;
  gChat.candidateSize = 0;
}

// The candidate list as the layer gives it: style, count, selection, page
// start, page size, then the offsets of the candidates' texts.
struct CandidateHeader {
  // Six 32-bit fields, 24 bytes, copied straight out of the block, so their order and widths must
  // match it; the table of offsets starts at byte 24.
  u32 size, style, count, selection, pageStart, pageSize;
};

const WindowMessageHandler kImeTable[] = {{M, IME_WM_NOTIFY, ChatImeOnNotify},
                                          {M, IME_WM_COMPOSITION, ChatImeOnComposition},
                                          {M, IME_WM_STARTCOMPOSITION, ChatImeOnStartComposition},
                                          {M, IME_WM_ENDCOMPOSITION, ChatImeOnEndComposition},
                                          {M, IME_WM_COMPOSITIONFULL, ChatImeSwallow},
                                          {M, IME_WM_SELECT, ChatImeSwallow},
                                          {M, IME_WM_CONTROL, ChatImeSwallow}};
constexpr u32 kImeRows = sizeof(kImeTable) / sizeof(kImeTable[0]);

// imeActive is set along with the registration because CloseIme undoes the registration only while
// it is set.
void RegisterIme(PlatHwnd window) {
  gChat.imeActive = 1;
  RegisterHandlerTable(window, kImeTable, kImeRows);
  ImeListen(window);
}

// Settles imeMode (3 Japanese, 1 Korean, 4 or 5 Chinese, 0 alphanumeric) and composing for the
// language. Where the keyboard, or for Japanese and Korean the system language, does not fit,
// imeActive stays 0 and the line works on typed characters alone.
void OpenIme(PlatHwnd window) {
  gChat.imeActive = 0;
  if (!ChatImeIsImeKeyboard()) return;
  ImeContext* context = ImmGetContext(window);
  if (!context) return;
  ClearComposition();
  const u32 system = ImeSystemDefaultLanguage();
  if (gChat.language == kLangJapanese) {
    if (system == 0x411) {
      RegisterIme(window);
      const bool opened = ImmSetOpenStatus(context, true);
      gChat.composing = opened ? 1 : 0;
      gChat.imeMode = opened ? 3 : 0;
    }
  } else if (IsKorean()) {
    if (system == 0x412 || system == 0x812) {
      ImmSetOpenStatus(context, true);
      u32 conversion = 0, sentence = 0;
      // Adds the native flag to the conversion flags already set, then reads them back, so the
      // mode follows what the input method accepted and not what was asked for.
      ImmGetConversionStatus(context, &conversion, &sentence);
      ImmSetConversionStatus(context, conversion | IME_CMODE_NATIVE, sentence);
      ImmGetConversionStatus(context, &conversion, &sentence);
      RegisterIme(window);
      const bool native = conversion & IME_CMODE_NATIVE;
      gChat.imeMode = native ? 1 : 0;
      gChat.composing = native ? 1 : 0;
    }
  } else {
    // Only languages 8 and 9 get here, since ChatOpen calls OpenIme just for the languages
    // IsImeLanguage knows.
    const bool traditional = gChat.language == kLangTraditional;
    gChat.composing = 0;
    gChat.imeActive = 1;
    if (!ImmIsIME()) ImmSimulateHotKey(window, traditional ? 0x70 : 0x10);
    ImmSetOpenStatus(context, true);
    RegisterIme(window);
    gChat.imeMode = traditional ? 4 : 5;
  }
  ImmReleaseContext(window, context);
}

// Needs gChat.language as it was at the opening, because IsKorean decides whether the conversion
// flags are reset. It returns at once when OpenIme had given up or the method is already closed.
// Without a window the listening and the stored state still end.
void CloseIme(PlatHwnd window) {
  if (!gChat.imeActive) return;
  if (window) UnregisterHandlerTable(window, kImeTable, kImeRows);
  ImeStopListening();
  if (ImeContext* context = window ? ImmGetContext(window) : nullptr) {
    ImmSetOpenStatus(context, false);
    if (IsKorean()) {
      u32 conversion = 0, sentence = 0;
      ImmGetConversionStatus(context, &conversion, &sentence);
      ImmSetConversionStatus(context, 0, sentence);
    }
    ImmReleaseContext(window, context);
  }
  ClearComposition();
  FreeCandidates();
  gChat.imeActive = 0;
  gChat.composing = 0;
}

// The candidates to draw: from the page start over one page, else the
// first 20; each candidate's text within the block.
void DrawCandidates(i32 h) {
  if (!gChat.candidates || gChat.candidateSize < sizeof(CandidateHeader)) return;
  CandidateHeader head{};
  std::memcpy(&head, gChat.candidates, sizeof(head));
  const u32 offsets = sizeof(CandidateHeader);
  // The number of offsets that fit behind the header. Cutting end to it keeps the read of offset i
  // inside the block, whatever count or page the header claims; a block of 224 bytes allows 50.
  const u32 most = (gChat.candidateSize - offsets) / 4;
  u32 first = 0, end = head.count < 20 ? head.count : 20;
  if (head.pageSize) {
    first = head.pageStart;
    // With 25 candidates, a page start of 18 and a page size of 9, the end is cut from 27 to 25,
    // and candidates 18 to 24 are drawn with the numbers 1 to 7.
    end = head.pageStart + head.pageSize < head.count ? head.pageStart + head.pageSize : head.count;
  }
  if (end > most) end = most;
  // This is the height of the font set at the moment, which ChatDraw has made kFont before it
  // comes here.
  const i32 height = static_cast<i32>(VqWinGetFontHeight());
  for (u32 i = first, line = 1; i < end; ++i, ++line) {
    const i32 offset = height * static_cast<i32>(line);
    // Keeps the lowest row at h - 88 or above. At a font height of 16, 17 rows are drawn, as the
    // eighteenth would need 288.
    if (offset > 280) break;
    u32 at = 0;
    std::memcpy(&at, gChat.candidates + offsets + 4 * i, 4);
    char16_t text[CHAT_LINE_CHARS] = {};
    // Texts are zero-ended 16-bit characters inside the block.
    for (u32 k = 0; k + 1 < CHAT_LINE_CHARS && at + 2 * k + 1 < gChat.candidateSize; ++k) {
      char16_t c = 0;
      std::memcpy(&c, gChat.candidates + at + 2 * k, 2);
      if (!c) break;
      text[k] = c;
    }
    char16_t number[16] = {};
    const std::string digits = std::to_string(line) + ": ";
    for (std::size_t k = 0; k < digits.size() && k < 15; ++k) number[k] = static_cast<char16_t>(digits[k]);
    VqWinDrawText(number, 20, h - 368 + offset, 0, 0);
    VqWinDrawText(text, 30, h - 368 + offset, 0, 0);
  }
}

void DrawImeLabel(i32 h) {
  static const char16_t kAlpha[] = u"Alphanumeric";
  static const char16_t kHangul[] = {0xD55C, 0xAE00, 0};
  static const char16_t kJapanese[] = {0x65E5, 0x672C, 0x8A9E, 0};
  // The Chinese modes' label: the character for the Chinese script.
  static const char16_t kChinese[] = {0x6F22, 0};
  // Modes 2 and 3 share the Japanese label, 4 and 5 the Chinese one, and a mode above 5 has none;
  // the candidates are drawn in each case.
  const char16_t* label = gChat.imeMode == 0   ? kAlpha
                          : gChat.imeMode == 1 ? kHangul
                          : gChat.imeMode <= 3 ? kJapanese
                          : gChat.imeMode <= 5 ? kChinese
                                               : nullptr;
  if (label) VqWinDrawText(label, 20, h - 128, 0, 0);
  DrawCandidates(h);
}

}  // namespace

// The two Chinese languages accept two keyboard layouts each, while the other languages go by
// ImmIsIME alone.
bool ChatImeIsImeKeyboard() {
  const u32 layout = ImeKeyboardLanguage();
  if (gChat.language == kLangTraditional) return layout == 0x404 || layout == 0xC04;
  if (gChat.language == kLangSimplified) return layout == 0x804 || layout == 0x1004;
  return ImmIsIME();
}

// Replaces the held list with the context's list 0. When the reported size is below the header's,
// the earlier list stays as it is.
void ChatImeRefreshCandidates() {
  const PlatHwnd window = ClientGetMainWindow();
  ImeContext* context = window ? ImmGetContext(window) : nullptr;
  if (!context) return;
  u32 lists = 0;
  const u32 size = ImmGetCandidateListCount(context, &lists);
  if (size >= sizeof(CandidateHeader)) {
    FreeCandidates();
    gChat.candidates = new u8[size]();
    gChat.candidateSize = size;
    ImmGetCandidateList(context, 0, gChat.candidates, size);
    CandidateHeader head{};
    std::memcpy(&head, gChat.candidates, sizeof(head));
    // In this style a single entry carries a character code where the others have an offset, so
    // there is no text to find through it.
    if (head.style == IME_CAND_CODE && head.count == 1) FreeCandidates();
  }
  ImmReleaseContext(window, context);
}

// Keeps imeMode, composing and the candidate list in step with the input method. Notifications the
// switch does not name are used up as well.
void ChatImeOnNotify(void* message) {
  MSGPARAMS* m = KMsgParams(message);
  Handled(m);
  const bool traditional = gChat.language == kLangTraditional;
  switch (static_cast<u32>(m->wparam)) {
    case IME_IMN_OPENSTATUSWINDOW:
      if (traditional) gChat.imeMode = ImmIsIME() ? 0 : 4;
      break;
    case IME_IMN_CHANGECANDIDATE:
      // Only Traditional Chinese follows changes inside an open list; for both Chinese languages
      // the list is read when it opens and dropped when it closes.
      if (traditional) ChatImeRefreshCandidates();
      break;
    case IME_IMN_CLOSECANDIDATE:
      if (IsChinese()) FreeCandidates();
      break;
    case IME_IMN_OPENCANDIDATE:
      if (IsChinese()) ChatImeRefreshCandidates();
      break;
    case IME_IMN_SETCONVERSIONMODE:
      if (IsKorean()) {
        ImeContext* context = ImmGetContext(ClientGetMainWindow());
        u32 conversion = 0, sentence = 0;
        if (context) ImmGetConversionStatus(context, &conversion, &sentence);
        // Without a context conversion is still 0, which gives the alphanumeric mode.
        const bool native = conversion & IME_CMODE_NATIVE;
        gChat.imeMode = native ? 1 : 0;
        gChat.composing = native ? 1 : 0;
      }
      break;
    case IME_IMN_SETOPENSTATUS: {
      ImeContext* context = ImmGetContext(ClientGetMainWindow());
      const bool open = context && ImmGetOpenStatus(context);
      // Korean gets 0 here, so even an opening takes the else branch below; its native mode is set
      // by IME_IMN_SETCONVERSIONMODE instead.
      const u32 mode = gChat.language == kLangJapanese ? 3 : gChat.language == kLangSimplified ? 5
                       : traditional                    ? 4
                                                        : 0;
      if (open && mode) {
        gChat.imeMode = mode;
        gChat.composing = 1;
      } else {
        gChat.imeMode = 0;
        gChat.composing = 0;
      }
      break;
    }
    default:
      break;
  }
}

// One message can carry both a finished result and a new composition. The result is handled first,
// because the clearing that ends it would otherwise wipe the composition just read.
void ChatImeOnComposition(void* message) {
  MSGPARAMS* m = KMsgParams(message);
  Handled(m);
  ImeContext* context = ImmGetContext(ClientGetMainWindow());
  if (!context) return;
  const u32 flags = static_cast<u32>(m->lparam);
  if (flags & IME_GCS_RESULTSTR) {
    char16_t result[kComposition + 1] = {};
    ImmGetCompositionString(context, IME_GCS_RESULTSTR, result, kComposition + 1);
    const u32 n = Length();
    const u32 add = static_cast<u32>(std::char_traits<char16_t>::length(result));
    // A result that would take the line to 127 characters is dropped whole.
    if (n + add < kImeLineLimit) {
      // The result goes to the line's end: a line of 124 characters takes 2 more and stands at
      // 126, while 3 more would make 127.
      std::memcpy(gChat.line + n, result, add * sizeof(char16_t));
      gChat.line[n + add] = 0;
      gChat.caret += add;
    }
    ClearComposition();
  }
  if ((flags & IME_GCS_COMPSTR) && ImmGetOpenStatus(context)) {
    char16_t text[64] = {};
    const u32 total = ImmGetCompositionString(context, IME_GCS_COMPSTR, text, 64);
    ClearComposition();
    // Copying 31 units over the cleared array keeps its terminator. A longer composition shows its
    // first 31 characters, and the sound tells the player.
    std::memcpy(gChat.composition, text, kComposition * sizeof(char16_t));
    if (total > kComposition) SoundPlayAtUnit(1, nullptr, 0, 0, 0);
  }
  ImmReleaseContext(ClientGetMainWindow(), context);
}

void ChatImeOnStartComposition(void* message) {
  Handled(KMsgParams(message));
  gChat.composing = 1;
  ClearComposition();
  if (gChat.language == kLangTraditional) gChat.imeMode = 4;
  if (gChat.language == kLangSimplified) gChat.imeMode = 5;
}

// From -2, drawCount needs three draws to get back to 1, and ChatOnChar refuses characters until
// then. Only Japanese leaves composing here; the other languages keep the flag, which draws
// nothing while the composition is empty.
void ChatImeOnEndComposition(void* message) {
  Handled(KMsgParams(message));
  ClearComposition();
  // The finished composition's characters come again as typed ones.
  gChat.drawCount = -2;
  if (gChat.language == kLangJapanese) gChat.composing = 0;
}

void ChatImeSwallow(void* message) { Handled(KMsgParams(message)); }

void ChatInit() {
  // Must come before the record is overwritten, or the only pointer to the block would be lost.
  FreeCandidates();
  gChat = ChatLineState{};
  // The first ChatHistoryAdd does not move newest, so the first line lands in slot 7.
  gChat.newest = gChat.oldest = 7;
  gChat.blinkVisible = 1;
  gChat.blinkPeriod = 500;
}

// The history and the browsing place stay. A drawCount of 0 makes ChatOnChar wait for the next
// ChatDraw.
void ChatClearLine() {
  std::memset(gChat.line, 0, sizeof(gChat.line));
  gChat.caret = 0;
  gChat.drawCount = 0;
}

void ChatOpen() {
  const PlatHwnd window = ClientGetMainWindow();
  if (!window) return;
  RegisterHandlerTable(window, kChatTable, 4);
  // Read at each opening and then kept, so CloseIme sees the language that OpenIme worked with.
  gChat.language = StringTableGetLanguage();
  if (IsImeLanguage()) OpenIme(window);
}

void ChatClose() {
  const PlatHwnd window = ClientGetMainWindow();
  if (window) UnregisterHandlerTable(window, kChatTable, 4);
  CloseIme(window);
}

// Backspace, Enter and Esc are acted on before the text tests, so they also work on a full line.
// Text is refused at 255 characters or once the third wrapped line is full; without the font only
// the character count holds.
void ChatOnChar(void* message) {
  MSGPARAMS* m = KMsgParams(message);
  Handled(m);
  // The key that opened the line sends its character before the first draw.
  if (gChat.drawCount < 1) return;
  const char16_t c = static_cast<char16_t>(m->wparam);
  if (c == 8) {
    if (gChat.caret > 0) gChat.line[--gChat.caret] = 0;
    return;
  }
  if (c == 13) {
    Submit();
    return;
  }
  if (c == 27) {
    Close();
    return;
  }
  const u32 n = Length();
  // The terminator is never text: stored, it would move the caret past the line's end.
  if (c == 0 || !(gChat.imeActive || IsTextChar(c)) || gChat.caret >= kMaxText || n >= kMaxText) return;
  // Ten less than the wrap width, so 365 on a screen 640 wide; a third line wider than this takes
  // no further character.
  const i32 limit = ScreenWidth() - 275;
  u32 lines = 0;
  i32 width = 0;
  const bool measured = Wrap(gChat.line, &lines, &width);
  if (measured && (lines > 3 || (lines == 3 && width > limit))) return;
  gChat.line[n] = c;
  gChat.line[n + 1] = 0;
  // A character that fills the third line is kept but the caret stays.
  if (measured && Wrap(gChat.line, &lines, &width) && lines == 3 && width >= limit) return;
  ++gChat.caret;
}

// Up shows the browsed entry and then steps to the older one, while Down steps back first and then
// shows. With three entries in slots 5 (newest) to 7, Up shows 5, the next Up shows 6 and leaves
// browse at 7, and Down then goes back to 6 and shows it.
void ChatOnHistoryKey(void* message) {
  MSGPARAMS* m = KMsgParams(message);
  Handled(m);
  if (static_cast<u32>(m->lparam) & (1u << 30)) return;  // auto-repeat
  if (m->wparam == PLAT_VK_UP) {
    ChatHistoryRecall();
    ChatHistoryStep(+1);
  } else {
    ChatHistoryStep(-1);
    ChatHistoryRecall();
  }
}

void ChatOnLeftButtonDown(void* message) {
  MSGPARAMS* m = KMsgParams(message);
  i32 w = 640, h = 480;
  ClientGetScreenSize(&w, &h);
  // The upper half of lparam is a signed 16-bit coordinate, hence the narrowing cast. On a screen
  // 480 high, a y of 432 or more closes the line.
  const i32 y = static_cast<i16>(static_cast<u32>(m->lparam) >> 16);
  // A click on the control panel closes the line; the panel still gets it.
  if (y > h - 49) Close();
}

// Each new line goes one slot below the last, so higher slots are older, with a wrap at the ends.
// Eight lines fill slots 7 down to 0; the ninth overwrites slot 7, and oldest becomes 6. Browsing
// starts again at the new entry.
void ChatHistoryAdd(const char16_t* text) {
  if (gChat.entries == CHAT_HISTORY_SLOTS) {
    gChat.newest = gChat.oldest;
    gChat.oldest = gChat.oldest == 0 ? 7 : gChat.oldest - 1;
  } else {
    if (gChat.entries != 0) gChat.newest = gChat.newest == 0 ? 7 : gChat.newest - 1;
    ++gChat.entries;
  }
  std::u16string copy(text ? text : u"");
  if (copy.size() > CHAT_LINE_CHARS - 1) copy.resize(CHAT_LINE_CHARS - 1);
  std::memset(gChat.history[gChat.newest], 0, sizeof(gChat.history[gChat.newest]));
  std::memcpy(gChat.history[gChat.newest], copy.data(), copy.size() * sizeof(char16_t));
  gChat.browse = gChat.newest;
}

// Replaces whatever was typed. With an empty history the slot is all zeros, so an arrow key
// empties the line.
void ChatHistoryRecall() {
  std::memcpy(gChat.line, gChat.history[gChat.browse], sizeof(gChat.line));
  gChat.line[CHAT_LINE_CHARS - 1] = 0;
  gChat.caret = Length();
}

void ChatHistoryStep(i32 delta) {
  // A step of +1 goes to the older entry. A full history wraps round at both ends; with three
  // entries, a step from 7 to 0 or from 5 to 4 falls below slot 5 and browse stays.
  i32 next = gChat.browse + delta;
  if (next > 7) next = 0;
  if (next < 0) next = 7;
  // While the history is not full its entries hold slots 8 - count to 7.
  if (gChat.entries < CHAT_HISTORY_SLOTS && next < static_cast<i32>(CHAT_HISTORY_SLOTS) - gChat.entries) return;
  gChat.browse = next;
}

// Besides drawing, this advances drawCount, which ChatOnChar depends on, and runs the caret's
// blinking.
void ChatDraw() {
  i32 w = 640, h = 480;
  ClientGetScreenSize(&w, &h);
  const FontId previous = VqWinSetFont(kFont);
  if (gChat.imeActive) DrawImeLabel(h);
  ++gChat.drawCount;
  GfxDrawRectangle(127, h - 103, w - 255, 47, 0, 1);
  if (ClientIsGameEnding()) SetUIState(UIStateChat, 1, 0);
  char16_t text[kMaxText + 2] = {};
  std::memcpy(text, gChat.line, (kMaxText + 1) * sizeof(char16_t));
  u32 count = 0;
  TextLine* first = VqWinWrapText(text, &count, w - 265);
  i32 caretX = 131, caretY = h - 88;
  u32 index = 0;
  // At most three lines, 15 apart, are shown in the box 47 high. After the loop caretX and caretY
  // stand at the end of the last line shown, or at the box's start for an empty line.
  for (const TextLine* l = first; l && index < 3; l = l->next, ++index) {
    const i32 y = h - 88 + 15 * static_cast<i32>(index);
    if (l->text) VqWinDrawText(l->text, 131, y, 0, 0);
    caretX = 131 + (l->text ? VqWinGetTextWidth(l->text) : 0);
    caretY = y;
  }
  VqWinFreeTextLines(first);
  const u32 now = PlatGetTickCount();
  // The unsigned difference stays right when the tick counter wraps. The caret shows for 500 ticks
  // and hides for 100.
  if (now - gChat.blinkLast > gChat.blinkPeriod) {
    gChat.blinkVisible = !gChat.blinkVisible;
    gChat.blinkPeriod = gChat.blinkVisible ? 500 : 100;
    gChat.blinkLast = now;
  }
  const char16_t* caret = gChat.blinkVisible ? StringTableGetString(3404) : nullptr;
  // The composition stands where the next character will, in colour 4.
  if (gChat.imeActive && gChat.composing && gChat.composition[0]) {
    // On a screen 640 wide, with 300 of text on the last line, a composition 80 wide would reach
    // 380, past 375, so it moves to the start of the next line.
    i32 x = index ? caretX : 131, y = caretY;
    const i32 width = VqWinGetTextWidth(gChat.composition);
    if (index && x - 131 + width > w - 265) {
      x = 131;
      y += 15;
    }
    VqWinDrawText(gChat.composition, x, y, 4, 0);
    if (caret) VqWinDrawText(caret, x + width, y, 4, 0);
    // This early return needs its own restore of the font, as the one at the end is not reached.
    VqWinSetFont(previous);
    return;
  }
  if (caret) VqWinDrawText(caret, caretX, caretY, 0, 0);
  VqWinSetFont(previous);
}

// Points into gChat, so the text read through it changes with the next edit.
const char16_t* ChatGetLine() { return gChat.line; }
u32 ChatGetCaret() { return gChat.caret; }
u32 ChatGetHistoryCount() { return gChat.entries; }
const char16_t* ChatGetComposition() { return gChat.composition; }
u32 ChatGetImeMode() { return gChat.imeMode; }
bool ChatIsImeActive() { return gChat.imeActive != 0; }
