// The chat input line (see Chat.h). Typed text comes as character messages
// (the platform layer turns SDL's text input into them); there is no input
// method editor of the system here, so its composition steps are not taken.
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
#include "VqClient/UI/ChatCmd.h"
#include "VqClient/UI/UIStates.h"
#include "VqWin/Src/VqWinFont.h"
#include "VqWin/Src/VqWinHandlers.h"

namespace {

constexpr u32 kMaxText = 255;
constexpr FontId kFont = 13;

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
};
ChatLineState gChat{};

u32 Length() { return static_cast<u32>(std::char_traits<char16_t>::length(gChat.line)); }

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
  if (!VqWinFontIsLoaded(kFont)) return false;
  const FontId previous = VqWinSetFont(kFont);
  u32 count = 0;
  TextLine* first = VqWinWrapText(text, &count, ScreenWidth() - 265);
  const TextLine* last = first;
  while (last && last->next) last = last->next;
  *lines = count;
  *lastWidth = last && last->text ? VqWinGetTextWidth(last->text) : 0;
  VqWinFreeTextLines(first);
  VqWinSetFont(previous);
  return true;
}

// What may stand in a line: no control characters.
bool IsTextChar(char16_t c) { return c >= 0x20 && c != 0x7F; }

void Close() { SetUIState(UIStateChat, 1, 0); }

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
  for (u32 i = 0; i < 255 && gChat.line[i]; ++i) bytes[i] = gChat.line[i] < 256 ? static_cast<char>(gChat.line[i]) : '?';
  ChatSubmit(bytes, skip);
}

constexpr u32 M = WINHANDLER_MESSAGE;
constexpr u32 K = WINHANDLER_KEYDOWN;
const WindowMessageHandler kChatTable[] = {{M, PLAT_WM_CHAR, ChatOnChar},
                                           {K, PLAT_VK_UP, ChatOnHistoryKey},
                                           {K, PLAT_VK_DOWN, ChatOnHistoryKey},
                                           {M, PLAT_WM_LBUTTONDOWN, ChatOnLeftButtonDown}};

}  // namespace

void ChatInit() {
  gChat = ChatLineState{};
  gChat.newest = gChat.oldest = 7;
  gChat.blinkVisible = 1;
  gChat.blinkPeriod = 500;
}

void ChatClearLine() {
  std::memset(gChat.line, 0, sizeof(gChat.line));
  gChat.caret = 0;
  gChat.drawCount = 0;
}

void ChatOpen() {
  if (const PlatHwnd window = ClientGetMainWindow()) RegisterHandlerTable(window, kChatTable, 4);
}

void ChatClose() {
  if (const PlatHwnd window = ClientGetMainWindow()) UnregisterHandlerTable(window, kChatTable, 4);
}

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
  if (!IsTextChar(c) || gChat.caret >= kMaxText || n >= kMaxText) return;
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
  const i32 y = static_cast<i16>(static_cast<u32>(m->lparam) >> 16);
  // A click on the control panel closes the line; the panel still gets it.
  if (y > h - 49) Close();
}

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

void ChatHistoryRecall() {
  std::memcpy(gChat.line, gChat.history[gChat.browse], sizeof(gChat.line));
  gChat.line[CHAT_LINE_CHARS - 1] = 0;
  gChat.caret = Length();
}

void ChatHistoryStep(i32 delta) {
  i32 next = gChat.browse + delta;
  if (next > 7) next = 0;
  if (next < 0) next = 7;
  // While the history is not full its entries hold slots 8 - count to 7.
  if (gChat.entries < CHAT_HISTORY_SLOTS && next < static_cast<i32>(CHAT_HISTORY_SLOTS) - gChat.entries) return;
  gChat.browse = next;
}

void ChatDraw() {
  i32 w = 640, h = 480;
  ClientGetScreenSize(&w, &h);
  const FontId previous = VqWinSetFont(kFont);
  ++gChat.drawCount;
  GfxDrawRectangle(127, h - 103, w - 255, 47, 0, 1);
  if (ClientIsGameEnding()) SetUIState(UIStateChat, 1, 0);
  char16_t text[kMaxText + 2] = {};
  std::memcpy(text, gChat.line, (kMaxText + 1) * sizeof(char16_t));
  u32 count = 0;
  TextLine* first = VqWinWrapText(text, &count, w - 265);
  i32 caretX = 131, caretY = h - 88;
  u32 index = 0;
  for (const TextLine* l = first; l && index < 3; l = l->next, ++index) {
    const i32 y = h - 88 + 15 * static_cast<i32>(index);
    if (l->text) VqWinDrawText(l->text, 131, y, 0, 0);
    caretX = 131 + (l->text ? VqWinGetTextWidth(l->text) : 0);
    caretY = y;
  }
  VqWinFreeTextLines(first);
  const u32 now = PlatGetTickCount();
  if (now - gChat.blinkLast > gChat.blinkPeriod) {
    gChat.blinkVisible = !gChat.blinkVisible;
    gChat.blinkPeriod = gChat.blinkVisible ? 500 : 100;
    gChat.blinkLast = now;
  }
  if (gChat.blinkVisible)
    if (const char16_t* caret = StringTableGetString(3404)) VqWinDrawText(caret, caretX, caretY, 0, 0);
  VqWinSetFont(previous);
}

const char16_t* ChatGetLine() { return gChat.line; }
u32 ChatGetCaret() { return gChat.caret; }
u32 ChatGetHistoryCount() { return gChat.entries; }
