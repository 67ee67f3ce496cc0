// The online-service client's chat as the game's chat line reaches it through
// the operation table: the oldest chat event, and a line sent to the service.
#pragma once

#include "Platform/PlatTypes.h"
#include "net/Gh/GhClient.h"

// The message kind word, then the message's bytes.
inline constexpr u32 GH_CHAT_EVENT_BUFFER = 4 + 288;
inline constexpr u32 GH_CHAT_TEXT_CHARS = 511;

// Takes the oldest queued message into a buffer of GH_CHAT_EVENT_BUFFER bytes:
// its size with the kind word, or 0 when the queue is empty (or no table).
u32 GhPopChatEvent(const GhClientInterface* api, u8* buffer);
// The 16-bit text in UTF-8, cut at 511 characters, to the service; 0 when
// nothing was sent.
u32 GhSendChatText(const GhClientInterface* api, const char16_t* text);
