/*
 * Creates, reads and frees the chat messages that units show. A message comes from the caller's
 * pool with its end frame worked out once, at creation; nothing here watches the clock, so the
 * caller compares frames and frees the message to the same pool.
 */
#include "VqCommon/Chat/Chat.h"

#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "Corbel/Src/StringTable.h"

namespace {

// Takes the caller's line, so that a halt names the accessor that was given null.
const ChatMessage& Checked(const ChatMessage* message, int line) {
  if (!message) ERROR_HALT(line);
  return *message;
}

}  // namespace

ChatMessage* ChatAllocMessage(PoolSystem* pool, const char* text, u32 currentFrame) {
  if (!text || !text[0]) return nullptr;
  // Never reads past the part that is kept.
  const std::size_t length = strnlen(text, CHAT_TEXT_SIZE - 1);
  // A text of exactly 255 characters also counts as cut. It lasts 125 + 8 * 254 = 2157 frames,
  // while five characters last 165.
  const bool cut = length >= static_cast<std::size_t>(CHAT_TEXT_SIZE - 1);
  const u32 timed = cut ? CHAT_MAX_TIMED_LENGTH : static_cast<u32>(length);
  auto* m = static_cast<ChatMessage*>(MemPoolAlloc(pool, sizeof(ChatMessage), __FILE__, __LINE__));
  std::memset(static_cast<void*>(m), 0, sizeof(ChatMessage));
  m->dwDuration = CHAT_BASE_DURATION + CHAT_FRAMES_PER_CHAR * timed;
  m->dwEndFrame = m->dwDuration + currentFrame;
  m->pDisplayData = nullptr;
  std::memcpy(m->szText, text, cut ? CHAT_TEXT_SIZE - 1 : length);
  m->szText[CHAT_TEXT_SIZE - 1] = 0;
  m->bLanguage = static_cast<u8>(StringTableGetLanguage());
  return m;
}

void ChatFreeMessage(PoolSystem* pool, ChatMessage* message) {
  if (message) MemPoolFree(pool, message, __FILE__, __LINE__);
}

u32 ChatGetDuration(const ChatMessage* message) { return Checked(message, __LINE__).dwDuration; }
u32 ChatGetEndFrame(const ChatMessage* message) { return Checked(message, __LINE__).dwEndFrame; }

void ChatCopyText(const ChatMessage* message, char* destination) {
  const ChatMessage& m = Checked(message, __LINE__);
  if (!destination) ERROR_HALT(__LINE__);
  // Copies all 256 bytes whatever the length of the text, so a smaller destination would be
  // overrun.
  std::memcpy(destination, m.szText, CHAT_TEXT_SIZE);
}

void* ChatGetDisplayData(const ChatMessage* message) { return Checked(message, __LINE__).pDisplayData; }

void ChatSetDisplayData(ChatMessage* message, void* data) {
  Checked(message, __LINE__);
  message->pDisplayData = data;
}

u8 ChatGetLanguage(const ChatMessage* message) { return Checked(message, __LINE__).bLanguage; }

void ChatSetLanguage(ChatMessage* message, u8 language) {
  Checked(message, __LINE__);
  message->bLanguage = language;
}
