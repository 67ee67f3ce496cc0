// What Enter does with the chat line: a local command (the players setting),
// a line to the game server (0x15, or 0x14 for the "!" form, kind 2 for a
// line to one player), or a "/" command of a network game.
#pragma once

#include <cstddef>

#include "Platform/PlatTypes.h"

struct ChatCommand;

// The line in the ANSI code page (256 bytes) and the count of its leading
// white-space characters; always closes the chat line.
void ChatSubmit(const char* text, u32 skip);
// 0 when the text begins with the word (no case), -1 when it is shorter, else 1.
i32 ChatStartsWithNoCase(const char* word, const char* text);
// The prefix table on *text: 1 with the kind (and the name, at most 49
// characters) when a row matched; the text pointer may move past the prefix.
u32 ChatParsePrefix(const char** text, u8* kind, char* name);
// 1 when every character of the line is below 256.
u32 ChatTextIsPlain(const char16_t* line);
// What follows the text's first space, cut to size bytes; empty without one.
void ChatTextAfterSpace(char* out, const char* text, size_t size);
// 1 once the text is the whisper or help command word, whatever came of it:
// a usage line, a kind-2 line to a party member, or a line for the online
// service.
u32 ChatTryWhisper(const char* text, const char* word, ChatCommand* record);
u32 ChatTryHelp(const char* text, const char* word);
// The part after the first '*' when something follows it, else the name; and
// the part before it (the whole name without one or with '*' first).
const char* ChatNameAfterStar(const char* name);
void ChatNameBeforeStar(char* out, size_t size, const char* name);
// Once a client frame: the oldest chat event of the online service into the
// message lines (at most one a frame); 0 when there was nothing to do.
u32 ChatPumpOnlineEvents();
