// The lobby's chat pane, its queue from the online client's thread, the
// news lines, and the chat input: screening, the password guard, whispers,
// emotes, the command history and the input's keys.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <mutex>
#include <optional>

#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/StartOptions.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Unicode.h"
#include "Platform/PlatTime.h"
#include "Tessel/KStr.h"
#include "VqLaunch/Src/LaunchStartFields.h"
#include "VqMulti/Src/Multi.h"
#include "VqMulti/Src/MultiChat.h"
#include "VqMulti/Src/MultiScreens.h"
#include "VqWin/Src/VqWinEditBox.h"
#include "VqWin/Src/VqWinTextBox.h"
#include "net/Gh/GhClient.h"

namespace {

// Carries text both ways between the lobby's chat controls and the online service. Incoming news
// is pushed to a locked queue, which the main thread drains into the pane; the rest of the state
// in g has no lock and must stay on the main thread. Enter and the three buttons reduce the input
// to single-byte text and meet in MultiChatSend, which builds the outgoing line, runs the password
// guard and calls MultiChatSubmit. There a slash line goes to the command handler, and other text
// goes to the service and is echoed.
constexpr u16 kColourEscape = 3994, kServiceLost = 5351, kPasswordTitle = 11063, kPasswordText = 11064;
constexpr u32 kStripChars = 500, kInputBytes = 256, kEmoteBytes = 300, kHistoryBytes = 256, kDateBytes = 64;
constexpr u8 kCtrlN = 14, kTab = 9;

struct Entry {
  // No text and empty text differ: without text nothing is printed, while an empty text prints a
  // blank line, as after a news item.
  std::optional<std::string> text;
  i32 colour = 0;
  bool clear = false;
};

struct Chat {
  std::mutex lock;  // the queue only: the news thread pushes
  std::deque<Entry> queue;
  char outgoing[MULTI_CHAT_LINE_BYTES] = {};
  char history[MULTI_CHAT_HISTORY][kHistoryBytes] = {};
  u32 historyCount = 0;
  // The history line Tab showed last; -1 before the first Tab, so that the next one starts at the
  // newest line, 0.
  i32 recall = -1;
  // Tells a first emote from a later one, since emoteTime alone can't: 0 is also a valid tick.
  bool emoted = false;
  u32 emoteTime = 0;
};
Chat g;


// The input as single-byte text: the low byte of each character.
std::string InputBytes(u32 most) {
  std::string out;
  ControlRecord* input = MultiChatInput();
  const char16_t* text = input ? VqWinEditBoxGetText(input) : nullptr;
  // The limit counts a terminator, so 256 yields at most 255 characters.
  for (u32 i = 0; text && text[i] && out.size() + 1 < most; ++i) out += static_cast<char>(text[i] & 0xFF);
  return out;
}
void InputSet(const char* text) {
  if (ControlRecord* input = MultiChatInput()) VqWinEditBoxSetTextA(input, text);
}
bool InputEmpty() {
  ControlRecord* input = MultiChatInput();
  return !input || !VqWinEditBoxGetText(input)[0];
}

// The cast matters: isalnum is undefined for the negative values a plain char can hold.
bool WordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

}  // namespace

void MultiChatPrint(const char16_t* text, i32 colour) {
  ControlRecord* pane = MultiChatPane();
  if (!pane || !text) return;
  VqWinTextBoxAddLine(pane, text, colour, 0, 0);
  // The log shows the line as read, without its colour escapes; the strip
  // keeps fewer than kStripChars, so that much of the line is all it needs.
  char16_t plain[kStripChars + 1];
  u32 n = 0;
  while (n < kStripChars && text[n]) {
    plain[n] = text[n];
    ++n;
  }
  plain[n] = 0;
  MultiChatStripColour(plain);
  // At most 499 characters are left after the strip, and a UTF-16 unit needs at most three bytes
  // in UTF-8, so the text and its terminator fit.
  char utf8[4 * kStripChars];
  Unicode::toUtf(utf8, plain, sizeof(utf8));
  LogPrintf("Lobby: chat %d \"%s\"", colour, utf8);
}

void MultiUserPaneSet(const char16_t* text) { MultiChannelTitle(text); }

void MultiChatStripColour(char16_t* text) {
  if (!text) return;
  u32 size = 0;
  while (size < kStripChars && text[size]) ++size;
  if (size >= kStripChars) text[kStripChars - 1] = 0;
  const char16_t* escape = StringTableGetString(kColourEscape);
  const int n = escape ? Unicode::strlen(escape) : 0;
  if (n == 0) return;
  // One pass: an escape is looked for where the kept text ends, so one that
  // a removal joins from the pieces on either side is caught as well.
  const u32 size16 = static_cast<u32>(n);
  // Comparing the last character first keeps the memcmp for places where an escape could end.
  const char16_t last = escape[n - 1];
  u32 w = 0;
  bool digit = false;
  for (u32 i = 0; text[i]; ++i) {
    if (digit) {  // the escape's colour digit
      digit = false;
      continue;
    }
    text[w++] = text[i];
    // The test w >= size16 keeps the comparison from reading before the start of the text. If the
    // escape were XY, "aXXY1Y2b" would first lose "XY1", leaving "aX"; the following Y completes a
    // second escape, which goes with its 2, and "ab" remains.
    if (text[i] == last && w >= size16 && std::memcmp(text + w - size16, escape, size16 * sizeof(char16_t)) == 0) {
      w -= size16;
      digit = true;
    }
  }
  text[w] = 0;
}

void MultiChatQueuePush(const char* text, i32 colour, bool clear) {
  Entry e;
  // The entry owns a copy, so the caller's buffer need not outlive the call. The copy is made
  // before the lock is taken, which keeps the locked part short.
  if (text) e.text = text;
  e.colour = colour;
  e.clear = clear;
  std::lock_guard<std::mutex> hold(g.lock);
  g.queue.push_back(std::move(e));
}

void MultiChatQueueDrain() {
  for (;;) {
    Entry e;
    {
      // The lock covers just the removal of one entry. Printing happens after its release, so the
      // client's thread can push meanwhile, and what it pushes is picked up by a later pass of
      // this loop.
      std::lock_guard<std::mutex> hold(g.lock);
      if (g.queue.empty()) return;
      e = std::move(g.queue.front());
      g.queue.pop_front();
    }
    ControlRecord* pane = MultiChatPane();
    if (e.clear && pane) VqWinTextBoxClear(pane);
    if (e.text) {
      std::size_t start = 0;
      for (;;) {
        // Splits the text at line feeds, because the pane takes one line per call: "a\nb" prints
        // two lines, and a line feed at the very end adds an empty one.
        const std::size_t end = e.text->find('\n', start);
        const std::string piece = e.text->substr(start, end == std::string::npos ? std::string::npos : end - start);
        char16_t wide[1024];
        Unicode::utf8ToUnicode(wide, piece.c_str(), 1024);
        MultiChatPrint(wide, e.colour);
        if (end == std::string::npos) break;
        start = end + 1;
      }
    }
    // Queued text leaves the pane at its top, unlike MultiChatSubmit, which moves to the newest
    // lines.
    if (pane) VqWinTextBoxScrollTo(pane, 0);
  }
}

void MultiNewsItem(u32 unixTime, const char* text) {
  if (!text) {
    LogPrintf("Lobby: a news item without text is dropped");
    return;
  }
  if (unixTime == 0) return;
  const std::time_t t = static_cast<std::time_t>(unixTime);
  std::tm local{};
  localtime_r(&t, &local);
  char date[kDateBytes];
  // When strftime returns 0 the buffer's contents are undefined, so the date is made an empty
  // string.
  if (std::strftime(date, sizeof(date), "%A, %B %d, %Y", &local) == 0) date[0] = 0;
  MultiChatQueuePush(date, 0, false);
  MultiChatQueuePush(text, 4, false);
  MultiChatQueuePush("", 0, false);
}

void MultiNewsClear() { MultiChatQueuePush(nullptr, 0, true); }

void MultiChatEnter(const char16_t* text) {
  g.recall = -1;
  if (!text || !text[0]) return;
  if (!MultiClient()) {
    LogPrintf("Lobby: no online client; the line is not sent");
    return;
  }
  std::string line;
  for (u32 i = 0; text[i] && line.size() + 1 < kInputBytes; ++i) line += static_cast<char>(text[i] & 0xFF);
  // A line of nothing but spaces clears the input without being sent.
  if (line.find_first_not_of(' ') == std::string::npos) {
    InputSet("");
    return;
  }
  MultiChatSend(line.c_str(), false);
}

void MultiChatSendPressed() {
  if (!InputEmpty()) MultiChatSend(InputBytes(kInputBytes).c_str(), false);
}
void MultiChatWhisperPressed() {
  if (!InputEmpty()) MultiChatSend(InputBytes(kInputBytes).c_str(), true);
}
void MultiChatEmotePressed() {
  if (InputEmpty()) return;
  const std::string line = InputBytes(kEmoteBytes);
  // A slash line is a command of its own and can't be wrapped in "/me".
  if (line[0] == '/') return;
  const u32 now = PlatGetTickCount();
  // The unsigned difference stays right when the tick counter wraps. After an emote at 5000, one
  // at 5999 is dropped with the input left as typed, and one at 6000 passes.
  if (g.emoted && now - g.emoteTime < MULTI_EMOTE_GAP_MS) return;
  g.emoted = true;
  g.emoteTime = now;
  char emote[MULTI_CHAT_LINE_BYTES];
  std::snprintf(emote, sizeof(emote), "/me %s", line.c_str());
  MultiChatSend(emote, false);
}

bool MultiChatSend(const char* line, bool whisper) {
  // The line passed in must not point into g.outgoing, whose first byte is cleared here before the
  // line is read.
  g.outgoing[0] = 0;
  const char* user = ChatSelectedUserName();
  if (whisper && line[0] != '/' && user) {
    // With "Hero*acct" selected, "hi" becomes "/whisper *acct hi". Since that begins with a slash,
    // MultiChatSubmit routes it through the command handler, which also puts it in the history.
    std::snprintf(g.outgoing, sizeof(g.outgoing), "/whisper *%s %s", MultiWhisperTarget(user).c_str(), line);
  } else {
    std::snprintf(g.outgoing, sizeof(g.outgoing), "%s", line);
  }
  StartOptions* o = MultiGetOptions();
  // The check runs on the finished line before anything is sent. A line held back stays in the
  // input, because clearing that is left to MultiChatSubmit.
  if (o && MultiChatContainsPassword(g.outgoing, launchfields::PasswordHash(o), launchfields::PasswordLength(o))) {
    MultiPopupWarning(StringTableGetString(kPasswordTitle), StringTableGetString(kPasswordText));
    g.outgoing[0] = 0;
    return false;
  }
  MultiChatSubmit();
  return true;
}

void MultiChatSubmit() {
  if (g.outgoing[0] == '/') {
    MultiChatCommand(g.outgoing);
  } else if (g.outgoing[0]) {
    if (!MultiLoggedOn()) {
      MultiPopupMessage(StringTableGetString(kServiceLost), MultiLeaveToLauncher);
      // Returning here keeps the typed line in the input.
      return;
    }
    const GhClientInterface* c = MultiClient();
    if (c->sendChatCommand) c->sendChatCommand(g.outgoing);
    ChatEchoOwnTalk(g.outgoing);
  }
  InputSet("");
  if (ControlRecord* pane = MultiChatPane()) {
    const i32 lines = VqWinTextBoxGetLineCount(pane), shown = VqWinTextBoxGetVisibleLines(pane);
    if (lines > shown) VqWinTextBoxScrollTo(pane, lines - shown);
  }
}

const char* MultiChatOutgoing() { return g.outgoing; }

bool MultiChatContainsPassword(const char* line, u32 hash, u32 length) {
  if (length == 0 || !line) return false;
  const std::size_t size = std::strlen(line);
  if (size < length) return false;
  // Tries each window of the given length that has no letter or digit directly outside it. For
  // length 6, "my secret!" has "secret" hashed at position 3, while in "mysecret" that window is
  // skipped because a y precedes it. Characters inside the window are not restricted.
  for (std::size_t i = 0; i + length <= size; ++i) {
    if (i > 0 && WordChar(line[i - 1])) continue;
    if (i + length < size && WordChar(line[i + length])) continue;
    const std::string word(line + i, length);
    if (KStrHashFolded(word.c_str()) == hash) return true;
  }
  return false;
}

u32 MultiChatKeyFilter(ControlRecord* box, i32 caret, u8* key) {
  if (*key == kCtrlN) {
    const char* user = ChatSelectedUserName();
    if (box && user) {
      const std::string name = MultiNamePart(user), input = InputBytes(kInputBytes);
      // A name that would bring the input above 255 characters is not inserted, though the key is
      // still swallowed.
      if (name.size() + input.size() <= 255) {
        // The caret is clamped to the text, since substr throws for a start beyond the end.
        const std::size_t at = std::min<std::size_t>(caret < 0 ? 0 : static_cast<std::size_t>(caret), input.size());
        InputSet((input.substr(0, at) + name + input.substr(at)).c_str());
      }
    }
    return 0;
  }
  if (*key == kTab) {
    if (g.historyCount) {
      // Steps towards older lines and wraps: with three stored, repeated Tabs give 0, 1, 2, 0.
      g.recall = g.recall + 1 >= static_cast<i32>(g.historyCount) ? 0 : g.recall + 1;
      InputSet(g.history[g.recall]);
    }
    return 0;
  }
  return 1;
}

void MultiChatHistoryClear() {
  std::memset(g.history, 0, sizeof(g.history));
  g.recall = -1;
  g.historyCount = 0;
}

void MultiChatHistoryAdd(const char* line) {
  if (!line || line[0] != '/') return;
  std::memmove(g.history[1], g.history[0], sizeof(g.history[0]) * (MULTI_CHAT_HISTORY - 1));
  std::snprintf(g.history[0], kHistoryBytes, "%s", line);
  if (g.historyCount < MULTI_CHAT_HISTORY) ++g.historyCount;
}

u32 MultiChatHistoryCount() { return g.historyCount; }
const char* MultiChatHistoryLine(u32 index) { return index < g.historyCount ? g.history[index] : ""; }

std::string MultiWhisperTarget(const char* name) {
  if (!name) return "";
  const char* star = std::strchr(name, '*');
  // "Hero*acct" gives "acct", but "Hero*" has nothing after the star and is returned whole.
  return star && star[1] ? std::string(star + 1) : std::string(name);
}

std::string MultiNamePart(const char* name) {
  if (!name) return "";
  const char* star = std::strchr(name, '*');
  // "Hero*acct" gives "Hero"; a name that starts with the star has no character part and is
  // returned whole.
  return name[0] != '*' && star ? std::string(name, star) : std::string(name);
}
