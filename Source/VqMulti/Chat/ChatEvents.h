// The online client's status messages in the lobby's frame: chat events to
// the chat pane and the channel's user list, the player's unique name, and
// the channel joined.
#pragma once

#include <string>

#include "Platform/PlatTypes.h"

inline constexpr u32 CHAT_EVENT_IDS = 24, CHAT_LINE_CHARS = 500, CHAT_TEXT_CHARS = 576;
inline constexpr u32 CHAT_EVENT_HEADER = 24;  // six 32-bit fields before the name

// One chat event's fields as the status message holds them.
struct ChatEvent {
  u32 id, userFlags, ping;
  const char* name;
  const char* text;
};

// A status message's bytes: false (with a log line) when its name or text
// does not end inside it.
bool ChatEventRead(const u8* message, u32 size, ChatEvent* out);
void ChatEventDispatch(const ChatEvent& event);
// The title and character parts a chat line shows for a name.
void ChatNameSplit(const char* name, std::string* title, std::string* character);
const char* ChatCurrentChannel();
const char* ChatUniqueName();
// UTF-8 text (bad bytes as the replacement character) stripped of colour
// escapes and printed; cut at 500 characters.
void ChatPrintUtf8(const char* text, i32 colour);
// UTF-8 to 16-bit text; bad sequences become U+FFFD.
std::u16string ChatUtf8ToWide(const char* text, u32 most);
