// What Enter does with the chat line: a local command (the players setting),
// a line to the game server (0x15, or 0x14 for the "!" form, kind 2 for a
// line to one player), or a "/" command of a network game.
#pragma once

#include "Platform/PlatTypes.h"

// The line in the ANSI code page (256 bytes) and the count of its leading
// white-space characters; always closes the chat line.
void ChatSubmit(const char* text, u32 skip);
// 0 when the text begins with the word (no case), -1 when it is shorter, else 1.
i32 ChatStartsWithNoCase(const char* word, const char* text);
// The prefix table on *text: 1 with the kind (and the name, at most 49
// characters) when a row matched; the text pointer may move past the prefix.
u32 ChatParsePrefix(const char** text, u8* kind, char* name);
