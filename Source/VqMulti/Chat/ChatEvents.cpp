// The online client's status messages, one a frame: chat events become
// lines of the chat pane (talk, whispers, emotes, notices, errors) and keep
// the channel's user list in step; the unique name and the channel joined
// are remembered.
#include "VqMulti/Chat/ChatEvents.h"

#include <cstdio>
#include <cstring>

#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/StartOptions.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Unicode.h"
#include "Tessel/KBytes.h"
#include "VqLaunch/Src/LaunchStartFields.h"
#include "VqMulti/Chat/ChatIgnoreList.h"
#include "VqMulti/Chat/ChatUsers.h"
#include "VqMulti/Src/Multi.h"
#include "VqMulti/Src/MultiChat.h"
#include "VqMulti/Src/MultiScreens.h"
#include "VqWin/Src/VqWinComposite.h"
#include "VqWin/Src/VqWinTitle.h"
#include "net/Gh/GhClient.h"

namespace {

constexpr u16 kColourEscape = 3994;
// The status buffer is one byte longer than kMessageBytes, which leaves room for a terminator
// after a message of full length.
constexpr u32 kMessageBytes = 288, kUniqueChars = 50;

// Both outlive the lobby's screens. The pointers handed out by ChatCurrentChannel and
// ChatUniqueName hold only until the next assignment here.
std::string gUniqueName, gChannel;


// Lines are built in fixed buffers: every line of talk would otherwise take
// several heap blocks, and the channel's talk arrives line after line.
constexpr u32 kEscapeMost = 16, kLineUnits = 2 * (CHAT_TEXT_CHARS + kEscapeMost + 2);

// Writes no terminator and returns the units written, so a caller that needs one must keep a unit
// beyond most.
u32 Utf8Into(const char* text, char16_t* out, u32 most);

// The colour escape for the colour at out; its length.
u32 EscapeInto(char16_t* out, i32 colour) {
  const char16_t* escape = StringTableGetString(kColourEscape);
  u32 n = 0;
  while (escape && escape[n] && n < kEscapeMost) {
    out[n] = escape[n];
    ++n;
  }
  // The colour is a single character after the escape, so 3 becomes '3'. With the escape cut at
  // kEscapeMost, at most 17 units are written, and no terminator.
  out[n++] = static_cast<char16_t>(u'0' + colour);
  return n;
}

// UTF-8 text at out, at most CHAT_TEXT_CHARS, stripped; out holds
// CHAT_TEXT_CHARS + 1. Its length.
u32 StrippedInto(const char* text, char16_t* out) {
  out[Utf8Into(text, out, CHAT_TEXT_CHARS)] = 0;
  MultiChatStripColour(out);
  return static_cast<u32>(Unicode::strlen(out));
}

// Cut at 500 characters, never splitting a surrogate pair.
void CutAt(char16_t* line, u32 size) {
  if (size <= CHAT_LINE_CHARS) return;
  u32 n = CHAT_LINE_CHARS;
  // When the last unit kept is the first half of a pair, the cut moves back one: a pair at units
  // 499 and 500 leaves 499 units.
  if (line[n - 1] >= 0xD800 && line[n - 1] < 0xDC00) --n;
  line[n] = 0;
}

// Without a list nothing is dropped. An event goes when either its sender is ignored or its text
// holds a filtered word.
bool Dropped(const ChatEvent& e) {
  ChatIgnoreList* list = ChatGetIgnoreList();
  return list && (list->IsIgnored(e.name) || list->IsFiltered(e.text));
}

// The name a line shows: title and character, or what the line falls back to.
std::string Shown(const char* name, const std::string& fallback) {
  std::string title, character;
  ChatNameSplit(name, &title, &character);
  if (character.empty()) return fallback;
  return title + character;
}

// Colours come from the speaker's flags in the user list, where bit 1 goes before bits 0 and 3; a
// speaker not in the list gets the defaults. For "Ari*bob" saying "hi" the line reads "<Ari> hi".
// Ignored names are not looked at here, so the caller must do that first.
void Talk(const char* name, const char* text) {
  i32 nameColour = 4, textColour = 0;
  if (const ChatUser* u = ChatUserFindAccount(name)) {
    if (u->userFlags & (1u << 1)) {
      nameColour = textColour = 0;
    } else if (u->userFlags & ((1u << 0) | (1u << 3))) {
      nameColour = textColour = 3;
    }
  }
  std::string title, character;
  ChatNameSplit(name, &title, &character);
  char prefix[CHAT_TEXT_CHARS + 4];
  std::snprintf(prefix, sizeof(prefix), "<%s%s> ", character.empty() ? name : title.c_str(), character.c_str());
  // The longest line is 17 + 576 units for the name, the same for the text and a terminator, 1187
  // in all, which fits the 1188 of kLineUnits. Raising either limit must keep this sum true.
  char16_t line[kLineUnits];
  u32 n = EscapeInto(line, nameColour);
  // Prefix and text are stripped separately, before the line's own escapes could be touched;
  // stripping the joined line would remove those too.
  n += StrippedInto(prefix, line + n);
  n += EscapeInto(line + n, textColour);
  n += StrippedInto(text, line + n);
  CutAt(line, n);
  MultiChatPrint(line, textColour);
}

void Line(const std::string& text, i32 colour) {
  char16_t line[CHAT_TEXT_CHARS + 1];
  CutAt(line, StrippedInto(text.c_str(), line));
  MultiChatPrint(line, colour);
}

std::string Format(const char* format, const std::string& a, const std::string& b = "", const std::string& c = "") {
  char out[1800];
  std::snprintf(out, sizeof(out), format, a.c_str(), b.c_str(), c.c_str());
  return out;
}

void ChannelJoined(const char* channel) {
  Line(Format("You have joined channel: %s", channel), 5);
  // Must be set before ChatUserListReset, which writes the pane's title from ChatCurrentChannel.
  gChannel = channel;
  LogPrintf("Lobby: channel %s", channel);
  if (StartOptions* o = MultiGetOptions()) {
    std::snprintf(launchfields::CurrentChannel(o), launchfields::kTextSize, "%s", channel);
    // The return channel is filled only while empty, so it keeps the first channel joined and
    // later joins change only the current one.
    if (!launchfields::ReturnChannel(o)[0])
      std::snprintf(launchfields::ReturnChannel(o), launchfields::kTextSize, "%s", channel);
  }
  MultiStripButtonsEnable(true);
  ChatUserListReset();
}

bool Handle(const ChatEvent& e) {
  switch (e.id) {
    case 0: return true;
    case 1: ChatUserAdd(e.name, e.text, e.userFlags); return true;
    case 2: {
      // Both events add the user, but only this one announces it. The line is built from the added
      // record, because the character name is known only once the portrait text is parsed.
      const ChatUser* u = ChatUserAdd(e.name, e.text, e.userFlags);
      if (u && MultiChatNotifications())
        Line(Format("%s has joined the channel.", u->characterName[0] ? u->characterName : u->name), 5);
      return true;
    }
    case 3: ChatUserRemove(e.name); return true;
    case 4: {
      // Checked before the whisperer is remembered, so a reply never goes to an ignored sender.
      if (Dropped(e)) return true;
      const std::string account = ChatAccountPart(e.name);
      ChatSetLastWhisperer(account.c_str());
      const std::string shown = Shown(e.name, e.name);
      // Avoids naming the account twice. "*bob" shows as "*bob whispers: hi", while "Ari*bob"
      // shows as "Ari (*bob) whispers: hi".
      if (shown[0] == '*' && ChatAccountPart(shown.c_str()) == account) {
        Line(Format("%s whispers: %s", shown, e.text), 2);
      } else {
        Line(Format("%s (*%s) whispers: %s", shown, account, e.text), 2);
      }
      return true;
    }
    case 5:
      if (!Dropped(e)) Talk(e.name, e.text);
      return true;
    case 6: case 18: case 21: case 22: Line(e.text, 3); return true;
    case 7: ChannelJoined(e.text); return true;
    case 9: {
      // Looks for the exact name and not the account, so an update for a user not listed under
      // that very name changes nothing.
      ChatUser* u = ChatUserFind(e.name);
      if (!u) return false;
      ChatUserUpdate(u, e.name, e.userFlags, e.text);
      return true;
    }
    case 10: Line(Format("You whisper to %s: %s", Shown(e.name, ChatAccountPart(e.name)), e.text), 2); return true;
    case 13:
      Line(Format("The channel \"%s\" is full. If you are having problems using Gatherhall commands, please click "
                  "the Help button.", e.text), 1);
      return true;
    case 14: {
      // Only asks for the channel. The remembered name and the user list change when event 7
      // reports the join.
      const GhClientInterface* c = MultiClient();
      if (c && c->joinChannel) c->joinChannel(e.text, 1, 0);
      MultiPaneCloseAll();
      return true;
    }
    case 15:
      Line(Format("The channel \"%s\" is restricted. If you are having problems using Gatherhall commands, please "
                  "click the Help button.", e.text), 1);
      return true;
    case 19: Line(e.text, 1); return true;
    case 23:
      if (!Dropped(e)) Line(Format("*%s %s*", Shown(e.name, e.name), e.text), 5);
      return true;
    default: return false;
  }
}

}  // namespace

namespace {

u32 Utf8Into(const char* text, char16_t* out, u32 most) {
  u32 size = 0;
  const u8* s = reinterpret_cast<const u8*>(text ? text : "");
  while (*s && size < most) {
    u32 v = 0, len = 0;
    const u8 b = *s;
    if (b < 0x80) {
      v = b, len = 1;
    } else if ((b & 0xE0) == 0xC0) {
      v = b & 0x1F, len = 2;
    } else if ((b & 0xF0) == 0xE0) {
      v = b & 0x0F, len = 3;
    } else if ((b & 0xF8) == 0xF0) {
      v = b & 0x07, len = 4;
    }
    // The following bytes are checked one at a time, so a sequence cut off by the terminator fails
    // there and nothing past the end is read.
    bool good = len != 0;
    for (u32 i = 1; good && i < len; ++i) {
      if ((s[i] & 0xC0) != 0x80) good = false;
      else v = v << 6 | (s[i] & 0x3F);
    }
    // The least value each length may carry. The bytes C0 80 decode to 0, below 0x80, and are
    // refused as an overlong form; surrogates and values above 0x10FFFF are refused as well.
    static const u32 kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (good && (v < kLeast[len] || v > 0x10FFFF || (v >= 0xD800 && v < 0xE000))) good = false;
    if (!good) {
      // One replacement stands for the bad byte and the continuation bytes after it. In E2 82 41
      // the first two bytes become one U+FFFD and the 41 is then read as 'A'.
      out[size++] = 0xFFFD;
      ++s;
      while ((*s & 0xC0) == 0x80) ++s;
      continue;
    }
    if (v >= 0x10000) {
      // Stops rather than write half a pair into the last free unit.
      if (size + 2 > most) break;
      // U+1F600 leaves 0xF600 here, which splits into 0xD83D and 0xDE00.
      v -= 0x10000;
      out[size++] = static_cast<char16_t>(0xD800 + (v >> 10));
      out[size++] = static_cast<char16_t>(0xDC00 + (v & 0x3FF));
    } else {
      out[size++] = static_cast<char16_t>(v);
    }
    s += len;
  }
  return size;
}

}  // namespace

std::u16string ChatUtf8ToWide(const char* text, u32 most) {
  // Sized to the limit first, so the decoder writes straight into the string, then shrunk to what
  // was written.
  std::u16string out(most, u'\0');
  out.resize(Utf8Into(text, out.data(), most));
  return out;
}

void ChatPrintUtf8(const char* text, i32 colour) { Line(text ? text : "", colour); }

bool ChatEventRead(const u8* message, u32 size, ChatEvent* out) {
  // The smallest event is the header and two terminators, 26 bytes.
  if (size < CHAT_EVENT_HEADER + 2) {
    LogPrintf("Lobby: a chat event of %u bytes is dropped", size);
    return false;
  }
  const char* name = reinterpret_cast<const char*>(message + CHAT_EVENT_HEADER);
  const void* nameEnd = std::memchr(name, 0, size - CHAT_EVENT_HEADER);
  const char* text = nameEnd ? static_cast<const char*>(nameEnd) + 1 : nullptr;
  // A missing name terminator sets this to size, which keeps the subtraction below in range. In a
  // 30-byte event with the name "ab" at 24 the text starts at 27 and must end by byte 29.
  const u32 textAt = text ? static_cast<u32>(reinterpret_cast<const u8*>(text) - message) : size;
  if (!text || textAt >= size || !std::memchr(text, 0, size - textAt)) {
    LogPrintf("Lobby: a chat event whose name or text runs past its end is dropped");
    return false;
  }
  out->id = KLoad32(message);
  out->userFlags = KLoad32(message + 4);
  out->ping = KLoad32(message + 8);
  // Both pointers lead into the message, so the event may be used only while those bytes live.
  out->name = name;
  out->text = text;
  return true;
}

void ChatEventDispatch(const ChatEvent& event) {
  if (event.id >= CHAT_EVENT_IDS) return;
  Handle(event);
}

bool ChatStatusPoll() {
  const GhClientInterface* c = MultiClient();
  if (!c || !c->popMessage) return false;
  u32 kind = 0;
  u8 buffer[kMessageBytes + 1] = {};
  // One message is taken for each call, and the answer is true even for a kind not handled here,
  // so a caller learns that the queue was not empty.
  const u32 taken = c->popMessage(&kind, buffer);
  if (!taken) return false;
  const u32 size = taken < kMessageBytes ? taken : kMessageBytes;
  if (kind == 0) {
    ChatEvent e{};
    if (ChatEventRead(buffer, size, &e)) ChatEventDispatch(e);
  } else if (kind == 2) {
    buffer[size] = 0;
    gUniqueName.assign(reinterpret_cast<const char*>(buffer), strnlen(reinterpret_cast<const char*>(buffer), kUniqueChars));
  } else if (kind == 3) {
    AdBannerReceive(buffer, size);
  }
  return true;
}

void ChatNameSplit(const char* name, std::string* title, std::string* character) {
  title->clear();
  character->clear();
  if (!name) return;
  const char* star = std::strchr(name, '*');
  if (name[0] == '*') {
    *character = name;
    return;
  }
  const char* at = std::strchr(name, '@');
  // With an '@' before the star, everything up to the star is shown and the name map is not asked:
  // "Ari@East*bob" gives "Ari@East" and no title.
  if (at && star && at < star) {
    character->assign(name, star);
    return;
  }
  if (const char* mapped = ChatNameMapLookup(name)) {
    *character = mapped;
    const ChatUser* u = ChatUserFindAccount(name);
    // The title bits are read from the figure, where ChatUserListDraw puts them, so a user without
    // a figure shows no title.
    const u32 flags = u && u->image ? VqWinCompositeGetFlags(u->image) : 0;
    if (u && (flags & (CHAT_IMAGE_TITLE_LOW | CHAT_IMAGE_TITLE_HIGH))) {
      // Bit 5 counts three, bit 7 two and bit 6 one, so bits 5 and 6 together give 4.
      const u32 code = 3 * ((flags >> 5) & 1) + 2 * ((flags >> 7) & 1) + ((flags >> 6) & 1);
      const char* prefix = VqWinGetTitleString(u->charClass, code, (flags >> 12) & 1);
      if (prefix) *title = prefix;
    }
  }
  // The part before the star replaces the mapped character, but a title found above stays. A name
  // with neither a star nor a map entry leaves both empty, and the callers fall back to another
  // name.
  if (star) character->assign(name, star);
}

const char* ChatCurrentChannel() { return gChannel.c_str(); }
const char* ChatUniqueName() { return gUniqueName.c_str(); }

void ChatEchoOwnTalk(const char* line) {
  // The talk is printed without asking the ignore list. Until the service has sent a unique name,
  // one is built as character*account from the start options.
  std::string name = gUniqueName;
  if (name.empty()) {
    StartOptions* o = MultiGetOptions();
    if (o) name = std::string(o->name) + "*" + launchfields::Account(o);
  }
  Talk(name.c_str(), line ? line : "");
}
