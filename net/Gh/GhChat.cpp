/*
 * Carries chat between the game's buffers and the client's operation table; both directions return
 * 0 when the table, the needed slot or an argument is missing.
 */
#include "net/Gh/GhChat.h"

#include <cstring>

#include "Corbel/Src/Unicode.h"
#include "Tessel/KBytes.h"

u32 GhPopChatEvent(const GhClientInterface* api, u8* buffer) {
  if (!api || !api->popMessage || !buffer) return 0;
  u32 kind = 0;
  u8 data[GH_CHAT_EVENT_BUFFER - 4] = {};
  const u32 n = api->popMessage(&kind, data);
  if (n == 0) return 0;
  // A reported length above 288 is cut to 288, so the largest result is 292, the caller's whole
  // buffer.
  const u32 kept = n > sizeof(data) ? static_cast<u32>(sizeof(data)) : n;
  KStore32(buffer, kind);
  std::memcpy(buffer + 4, data, kept);
  return kept + 4;
}

u32 GhSendChatText(const GhClientInterface* api, const char16_t* text) {
  if (!api || !api->sendChatCommand || !text || !text[0]) return 0;
  char16_t cut[GH_CHAT_TEXT_CHARS + 1] = {};
  Unicode::strncpy(cut, text, GH_CHAT_TEXT_CHARS);
  cut[GH_CHAT_TEXT_CHARS] = 0;
  // The service takes lines of at most 510 bytes; whole characters are kept.
  char line[GH_CHAT_TEXT_CHARS] = {};
  Unicode::toUtf(line, cut, sizeof(line));
  return api->sendChatCommand(line);
}
