// What Enter does with the chat line (see ChatCmd.h).
#include "VqClient/UI/ChatCmd.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/StartOptions.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Unicode.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/CORE/ClientStartFields.h"
#include "VqClient/GAME/DebugOverlay.h"
#include "VqClient/GAME/HandOver.h"
#include "VqClient/GAME/Roster.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/GAME/Select.h"
#include "VqClient/Sound/SoundPlay.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UI/text.h"
#include "VqGame/GAME/InProc.h"
#include "VqMulti/Chat/ChatIgnoreList.h"
#include "Tessel/KBytes.h"
#include "net/Gh/GhChat.h"
#include "net/Gh/GhLists.h"
#include "net/Gh/GhMessQueue.h"

namespace {

// Turns a submitted chat line into one of several actions: a local toggle, a change to the ignore
// list, a command for the online service, or a ChatCommand record sent to the game. ChatSubmit
// decides in a fixed order, with ChatParsePrefix choosing the record's kind from the table of
// prefixes, and closes the chat state when done. Answers to the player go to the message area
// through Answer and SystemChat. In the other direction, ChatPumpOnlineEvents takes one event at a
// time from the online service, filters it through the ignore list and shows it.
struct PrefixRow {
  const char* word;
  u8 kind;
  u32 takesName;
  u32 anyGame;
};
// Tested in this order; a row of any-game 0 applies only outside game type 0.
const PrefixRow kPrefixes[] = {{"/", 3, 0, 0}, {"!", 0, 0, 1}, {"@", 2, 1, 0}};

// Compares whole strings without regard to case. The final test holds only when both ended
// together, so "/fps" does not equal "/fpsx".
bool Exact(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
  return *a == *b;
}

void Close() { SetUIState(UIStateChat, 1, 0); }

// Cuts the text to size - 1 bytes and ends it with a zero; null counts as empty text.
void Copy(char* out, size_t size, const char* text) {
  std::snprintf(out, size, "%s", text ? text : "");
}

void LogSent(const ChatCommand& record) {
  if (!UnitPointsWanted()) return;
  ClientLogEvent("chat sent \"%s\"", record.text);
  LogPrintf("Unit points: chat sent \"%s\"", record.text);
}

void Send(const ChatCommand& record) {
  LogSent(record);
  SendChatCmd(&record);
}

constexpr char kAnswerHead[] = "<Gatherhall>: ";

// An answer line in the message area: the fixed head, then the text.
void Answer(const char16_t* text) {
  char16_t line[520] = {};
  Unicode::utf8ToUnicode(line, kAnswerHead, 520);
  // The head takes 14 of the 520 units, which leaves 505 for the text and one for the terminator.
  const size_t n = std::char_traits<char16_t>::length(line);
  if (text) Unicode::strncat(line, text, static_cast<u32>(520 - n - 1));
  TextAddMessage(line, 3);
}

// A string table format given one name.
void AnswerWithName(u16 id, const char* name) {
  char16_t wide[64] = {}, out[520] = {};
  Unicode::utf8ToUnicode(wide, name, 64);
  const char16_t* format = StringTableGetString(id);
  // A format that does not take one name shows as it stands.
  Unicode::sprintfChecked(520, out, format ? format : u"", "s", wide);
  Answer(out);
}

// A system chat message: a record as the server's chat message lays it out.
void SystemChat(const char* text) {
  ChatRecord record{};
  record.id = 0x26;
  record.kind = 4;
  record.c = 3;
  Copy(record.text, sizeof(record.text), text);
  TextOnChatMessage(&record);
}

const GhClientInterface* Online() { return ClientGetHostInterface(); }

void ToOnline(const char* text) {
  // Without an online interface the text is dropped and the player gets no answer.
  if (const GhClientInterface* api = Online()) {
    char16_t wide[512] = {};
    Unicode::utf8ToUnicode(wide, text, 512);
    GhSendChatText(api, wide);
  }
}

// The command word alone or followed by a space.
bool IsWord(const char* t, const char* word) {
  const size_t n = std::strlen(word);
  // The prefix test goes first: it proves that t has at least n characters, so t[n] can be read.
  // The test of t[n] keeps "/m" from matching "/msg".
  return ChatStartsWithNoCase(word, t) == 0 && (t[n] == ' ' || t[n] == 0);
}

int CountWords(const char* p) {
  int count = 0;
  while (*p) {
    while (*p == ' ') ++p;
    if (!*p) break;
    ++count;
    while (*p && *p != ' ') ++p;
  }
  return count;
}

}  // namespace

// Returns 0 as soon as one character does not fit in a single byte; a null or empty line counts as
// plain.
u32 ChatTextIsPlain(const char16_t* line) {
  for (; line && *line; ++line)
    if (*line >= 256) return 0;
  return 1;
}

// Takes everything after the first space, further spaces included. Without a space the result is
// empty, and with a size of 0 out is not touched.
void ChatTextAfterSpace(char* out, const char* text, size_t size) {
  if (!size) return;
  out[0] = 0;
  const char* space = std::strchr(text, ' ');
  if (space) Copy(out, size, space + 1);
}

// Returns 1 once the word matches, even when only the usage line was shown, so Command does not
// pass a malformed whisper on. For "/w Ann hi there" the name is "Ann" and the message "hi there".
u32 ChatTryWhisper(const char* t, const char* word, ChatCommand* record) {
  if (!IsWord(t, word)) return 0;
  const char* p = t + std::strlen(word);
  while (*p == ' ') ++p;
  const char* nameEnd = std::strchr(p, ' ');
  const char* message = nameEnd;
  while (message && *message == ' ') ++message;
  if (!*p || !nameEnd || !message || !*message) {
    char usage[256];
    std::snprintf(usage, sizeof(usage), "%sCorrect usage is: %s (name) (message)", kAnswerHead, word);
    SystemChat(usage);
    return 1;
  }
  const std::string name(p, nameEnd);
  for (RosterEntry* e = RosterNext(nullptr); e; e = RosterNext(e)) {
    if (!Exact(RosterGetDisplayName(e), name.c_str())) continue;
    // A name in the roster is reached through the game itself, with the same kind 2 that the "@"
    // prefix gives. The caller has already filled in the record's id and language.
    record->first = 2;
    Copy(record->text, sizeof(record->text), message);
    Copy(record->name, sizeof(record->name), name.c_str());
    Send(*record);
    return 1;
  }
  char line[768];
  // A name that is not in the roster goes to the online service. The line is put together again,
  // with single spaces and the command word as Command spells it.
  std::snprintf(line, sizeof(line), "%s %s %s", word, name.c_str(), message);
  ToOnline(line);
  return 1;
}

u32 ChatTryHelp(const char* t, const char* word) {
  if (!IsWord(t, word)) return 0;
  // Exactly one word after the command is passed on, with the line as typed; none or several bring
  // the usage line instead.
  if (CountWords(t + std::strlen(word)) == 1) {
    ToOnline(t);
  } else {
    char usage[256];
    std::snprintf(usage, sizeof(usage), "%sCorrect usage is: %s", kAnswerHead, word);
    SystemChat(usage);
  }
  return 1;
}

// "Hero*acct" gives "acct". A name without a star, or with nothing after it, comes back whole, so
// the result is a pointer into name in each case.
const char* ChatNameAfterStar(const char* name) {
  const char* star = std::strchr(name, '*');
  return star && star[1] ? star + 1 : name;
}

void ChatNameBeforeStar(char* out, size_t size, const char* name) {
  const char* star = std::strchr(name, '*');
  // A star in first place has nothing before it, so "*acct" is copied whole.
  if (!star || star == name) {
    Copy(out, size, name);
    return;
  }
  // The smaller size makes Copy stop at the star: for "Hero*acct" it is 5, four letters and the
  // terminator.
  Copy(out, std::min(size, static_cast<size_t>(star - name) + 1), name);
}

namespace {

// The local commands that need no message: true when the line was one.
bool LocalCommand(const char* t) {
  // The whole line must match, so a command with anything after it is not taken here and goes on
  // as an ordinary line.
  if (Exact(t, "/fps")) {
    ClientToggleFpsOverlay();
  } else if (Exact(t, "/framerate")) {
    ClientToggleDebugOverlay();
  } else if (Exact(t, "/nopickup")) {
    HoverSetItemDisabled(HoverGetItemDisabled() ? 0 : 1);
  } else if (Exact(t, "soundchaosdebug")) {
    SoundToggleSpeechTest();
  } else {
    return false;
  }
  return true;
}

// The ignore list's commands: true when the line was one of them.
bool IgnoreCommand(const char* t) {
  // The list can be null; the commands are then still recognised and answered as not done.
  ChatIgnoreList* list = ChatGetIgnoreList();
  auto name = [t] {
    // Room for 16 characters and the terminator; the resize then drops the unused zeros, so that
    // size() gives the name's real length.
    std::string out(17, 0);
    ChatTextAfterSpace(out.data(), t, 17);
    out.resize(std::strlen(out.c_str()));
    return out;
  };
  if (ChatStartsWithNoCase("/ignorepersist", t) == 0) {
    const u32 now = list ? !list->IsPersistent() : 0;
    if (list) list->SetPersistent(now);
    Answer(StringTableGetString(now ? 11169 : 11170));
  } else if (ChatStartsWithNoCase("/ignore ", t) == 0 || ChatStartsWithNoCase("/squelch ", t) == 0) {
    const std::string who = name();
    StartOptions* o = ClientGetStartOptions();
    const char* account = o ? startfields::Account(o) : "";
    // Compares from the second character, so with the account "acct" a typed "*acct" is recognised
    // as the player's own and not added to the list.
    if (account[0] && who.size() > 1 && Exact(who.c_str() + 1, account)) {
      Answer(u"");
    } else {
      AnswerWithName(list && list->AddIgnore(who.c_str()) ? 11171 : 11172, who.c_str());
    }
  } else if (ChatStartsWithNoCase("/unignore ", t) == 0 || ChatStartsWithNoCase("/unsquelch ", t) == 0) {
    const std::string who = name();
    AnswerWithName(list && list->RemoveIgnore(who.c_str()) ? 11173 : 11174, who.c_str());
  } else if (ChatStartsWithNoCase("/filtermsg ", t) == 0 || ChatStartsWithNoCase("/unfiltermsg ", t) == 0) {
    // Both commands matched above, so the letter after the slash is enough to tell adding from
    // removing.
    const bool add = t[1] == 'f' || t[1] == 'F';
    char word[260] = {};
    ChatTextAfterSpace(word, t, sizeof(word));
    const u32 done = list ? (add ? list->AddFilter(word) : list->RemoveFilter(word)) : 0;
    Answer(StringTableGetString(add ? (done ? 11175 : 11176) : (done ? 11177 : 11178)));
  } else {
    return false;
  }
  return true;
}

// A "/" command of a network game: a whisper, a help request, or a line for
// the online service.
void Command(const char* t, ChatCommand* record) {
  // The helpers return 1 when they have dealt with the line, and what none of them claims goes to
  // the online service unchanged.
  for (const char* word : {"/msg", "/m", "/whisper", "/w"})
    if (ChatTryWhisper(t, word, record)) return;
  for (const char* word : {"/help", "/?"})
    if (ChatTryHelp(t, word)) return;
  ToOnline(t);
}

}  // namespace

// Returns 0 for a match, -1 when the text is shorter than the word and 1 for a difference, so
// callers must compare with 0. The word is the first argument.
i32 ChatStartsWithNoCase(const char* word, const char* text) {
  if (std::strlen(text) < std::strlen(word)) return -1;
  for (; *word; ++word, ++text)
    if (std::tolower(static_cast<unsigned char>(*word)) != std::tolower(static_cast<unsigned char>(*text))) return 1;
  return 0;
}

// Changes *text and *kind only when a prefix applies, but always empties name, which must hold 50
// bytes. "@Ann hi" gives the kind 2, the name "Ann" and the text "hi".
u32 ChatParsePrefix(const char** text, u8* kind, char* name) {
  name[0] = 0;
  const u32 type = ClientGetGameType();
  for (const PrefixRow& row : kPrefixes) {
    // In game type 0 only "!" counts, so a line starting with "/" or "@" is treated there as
    // ordinary text.
    if (!row.anyGame && type == 0) continue;
    const size_t n = std::strlen(row.word);
    if (row.kind == 3) {
      // For a slash *text keeps the whole line, because Command compares words that include the
      // slash.
      if (ChatStartsWithNoCase(row.word, *text) != 0) continue;
      *kind = row.kind;
      return 1;
    }
    // The text must be longer than the prefix, so a lone "!" is sent as it stands.
    if (std::strlen(*text) <= n || ChatStartsWithNoCase(row.word, *text) != 0) continue;
    const char* p = *text + n;
    if (row.takesName) {
      const char* end = std::strchr(p, ' ');
      // Without a message, or with a name of 50 characters or more, the line counts as having no
      // prefix and is sent whole with the kind 1.
      if (!end || !end[1] || end - p >= 50) return 0;
      std::memcpy(name, p, static_cast<size_t>(end - p));
      name[end - p] = 0;
      p = end + 1;
    }
    *text = p;
    *kind = row.kind;
    return 1;
  }
  return 0;
}

// The order matters: local commands end the work early, and the ignore list sees the full line
// before the prefix's kind is acted on. Apart from those, a record is sent only when text is left
// after the prefix.
void ChatSubmit(const char* text, u32 skip) {
  char line[256] = {};
  Copy(line, sizeof(line), text && std::strlen(text) > skip ? text + skip : "");
  const u32 type = ClientGetGameType();
  if (ChatStartsWithNoCase("/players", line) == 0 && (type == 0 || type == 1 || type == 6 || type == 8)) {
    i32 n = std::atoi(line + 8);
    // Keeps the number within 1 to 8: "/players 5" gives 5, "/players 20" gives 8, and "/players"
    // alone reads as 0 and gives 1.
    n = n < 2 ? 1 : n > 7 ? 8 : n;
    SrvSetPlayersOverride(n);
    // The line is replaced and not returned on, so "players set to 5" runs through the steps below
    // and is sent as ordinary chat.
    std::snprintf(line, sizeof(line), "players set to %d", n);
  }
  if (LocalCommand(line)) {
    Close();
    return;
  }
  ChatCommand record{};
  record.id = 0x15;
  record.first = 1;
  record.second = static_cast<u8>(StringTableGetLanguage());
  const char* t = line;
  u8 kind = 1;
  char name[64] = {};
  if (ChatParsePrefix(&t, &kind, name)) {
    record.first = kind;
    // The "!" prefix is the one with the kind 0, and it is sent under another record id than the
    // rest.
    if (kind == 0) record.id = 0x14;
  }
  if (IgnoreCommand(line)) {
    // answered in the message area
  } else if (kind == 3) {
    Command(t, &record);
  } else if (*t) {
    Copy(record.text, sizeof(record.text), t);
    Copy(record.name, sizeof(record.name), name);
    Send(record);
  }
  Close();
}

namespace {

// Event ids the chat line leaves to the lobby's own channel view.
bool Dropped(u32 id) {
  switch (id) {
    case 1: case 2: case 3: case 5: case 7: case 9: case 21: case 22: case 23: return true;
    default: return false;
  }
}

// A zero-ended text at p inside the n bytes from start, cut to size bytes;
// the next text's place, or n when this one runs to the end.
size_t TakeText(const u8* bytes, size_t at, size_t n, char* out, size_t size) {
  size_t end = at;
  while (end < n && bytes[end]) ++end;
  // The cut applies to the copy alone; the place returned still follows the full text, so a long
  // name does not shift the text read after it.
  const size_t length = std::min(end - at, size - 1);
  std::memcpy(out, bytes + at, length);
  out[length] = 0;
  return end < n ? end + 1 : n;
}

}  // namespace

// Handles at most one event. It returns 0 when there was none to take and 1 when one was used up,
// even if it was filtered out and nothing was shown, so a caller can repeat until 0.
u32 ChatPumpOnlineEvents() {
  const GhClientInterface* api = Online();
  if (!api) return 0;
  u8 buffer[GH_CHAT_EVENT_BUFFER] = {};
  const u32 n = GhPopChatEvent(api, buffer);
  if (n == 0) return 0;
  // Only a chat event with its fixed part is read, and only within its size.
  if (KLoad32(buffer) != GH_MESSAGE_CHAT || n < 4 + GH_CHAT_EVENT_FIXED) return 1;
  const u8* event = buffer + 4;
  // n counts the four-byte message id as well. The length test above keeps this from wrapping and
  // puts the fixed part inside the event.
  const size_t size = n - 4;
  const u32 id = KLoad32(event);
  char sender[64] = {}, text[512] = {};
  const size_t afterName = TakeText(event, GH_CHAT_EVENT_FIXED, size, sender, sizeof(sender));
  TakeText(event, afterName, size, text, sizeof(text));
  if (ChatIgnoreList* list = ChatGetIgnoreList())
    if (list->IsIgnored(sender) || list->IsFiltered(text)) return 1;
  if (Dropped(id)) return 1;
  char16_t line[340] = {};
  if (id == 4 || id == 6 || id == 10) {
    char before[64] = {}, shown[160] = {};
    ChatNameBeforeStar(before, sizeof(before), sender);
    // "Hero*acct" is shown as "Hero (*acct)". A name that is only "*acct" would repeat itself in
    // the brackets, so it is shown once.
    if (!before[0] || (before[0] == '*' && std::strcmp(ChatNameAfterStar(before), ChatNameAfterStar(sender)) == 0))
      Copy(shown, sizeof(shown), before);
    else
      std::snprintf(shown, sizeof(shown), "%s (*%s)", before, ChatNameAfterStar(sender));
    char16_t wideName[340] = {}, wideText[340] = {};
    Unicode::utf8ToUnicode(wideName, shown, 340);
    Unicode::utf8ToUnicode(wideText, text, 340);
    const char16_t* format = StringTableGetString(id == 10 ? 5333 : 5332);
    Unicode::sprintfChecked(340, line, format ? format : u"", "ss", wideName, wideText);
    TextAddMessage(line, 2);
    return 1;
  }
  Unicode::utf8ToUnicode(line, kAnswerHead, 340);
  const size_t head = std::char_traits<char16_t>::length(line);
  // The text follows the head in the same buffer, so its limit is what the head left: 340 - 14 =
  // 326 units.
  Unicode::utf8ToUnicode(line + head, text, static_cast<u32>(340 - head));
  TextAddMessage(line, 3);
  return 1;
}
