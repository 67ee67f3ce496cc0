// Overhead chat: a line of text a unit shows for a while, timed by the game
// frames from its creation. Server and client each keep their own copy.
#pragma once

#include "Platform/PlatTypes.h"

struct PoolSystem;

inline constexpr i32 CHAT_TEXT_SIZE = 256;
// Longer texts are cut to 255 characters, timed as 254.
inline constexpr i32 CHAT_MAX_TIMED_LENGTH = 254;
inline constexpr u32 CHAT_BASE_DURATION = 125;
inline constexpr u32 CHAT_FRAMES_PER_CHAR = 8;

struct ChatMessage {
  u32 dwDuration;  // frames shown: 125 + 8 per character
  u32 dwEndFrame;  // creation frame + duration
  u8 bLanguage;
  void* pDisplayData;  // the caller's; never freed here
  char szText[CHAT_TEXT_SIZE];
};

// Null for a null or empty text (nothing allocated).
ChatMessage* ChatAllocMessage(PoolSystem* pool, const char* text, u32 currentFrame);
void ChatFreeMessage(PoolSystem* pool, ChatMessage* message);
u32 ChatGetDuration(const ChatMessage* message);
u32 ChatGetEndFrame(const ChatMessage* message);
// The destination holds CHAT_TEXT_SIZE characters.
void ChatCopyText(const ChatMessage* message, char* destination);
void* ChatGetDisplayData(const ChatMessage* message);
void ChatSetDisplayData(ChatMessage* message, void* data);
u8 ChatGetLanguage(const ChatMessage* message);
void ChatSetLanguage(ChatMessage* message, u8 language);
