// Server messages as the client takes them: the system messages (0xAF and
// above) one at a time, the game messages cut from their buffer, checked
// against the message table and either applied at once or parked on the
// unit they are about until that unit's update replays them.
#pragma once

#include <array>

#include "Platform/PlatTypes.h"

struct Unit;

using ServerMessageHandler = void (*)(const u8* message);
using ServerUnitMessageHandler = void (*)(Unit* unit, const u8* message);
// size: the fixed length with the id byte, SERVER_MESSAGE_VARIABLE, or 0 for
// an unused id. A unit handler marks a unit-bound id (whose handler is empty).
struct ServerMessageRow {
  ServerMessageHandler handler;
  i32 size;
  ServerUnitMessageHandler unitHandler;
};
inline constexpr u32 SERVER_MESSAGE_ROWS = 0xAF;
inline constexpr i32 SERVER_MESSAGE_VARIABLE = -1;
using ServerMessageTableType = std::array<ServerMessageRow, SERVER_MESSAGE_ROWS>;
extern const ServerMessageTableType ServerMessageTable;

// A length of -1 (the queue was empty) is ignored.
void ClientHandleSystemMessage(const u8* message, i32 length);
void DispatchServerMessages(const u8* message, i32 length);

// A unit's parked messages: capacity slots of UnitMessageSlotSize() bytes.
struct UnitMessageQueue {
  u32 capacity;
  u32 count;
  u8* slots;
};
// The largest unit-bound message plus 5.
u32 UnitMessageSlotSize();
// False (nothing stored) for a message longer than a slot.
bool UnitMessageQueueAppend(Unit* unit, const u8* message, u32 length);
void UnitMessageQueueReplay(Unit* unit);
void UnitMessageQueueFree(Unit* unit);

// The character file the server hands back, in chunks.
inline constexpr u32 CLIENT_SAVE_FILE_MAX = 8u << 20;
inline constexpr u32 CLIENT_SAVE_SIGNATURE = 0xAA55AA55u;
void ClientAddSaveFileChunk(const u8* message, u32 length);
// The bytes held of a transfer in progress.
u32 ClientGetSaveFileReceived();
// Writes the file of the session's character; false when it is not written.
bool ClientWriteSaveFile(const u8* bytes, u32 count);
// The end-screen code of a join failure code.
u32 ClientJoinFailureEndCode(u32 failure);
void ClientHandleJoinFailure(u32 failure);

// The last latency answer: eight values, the fifth the tick of reception.
void ClientGetLatencyValues(u32 (&out)[8]);
// The act number of the last act start (0 before one).
u32 ClientGetActNumber();
// Drops what the messages kept between games (the save transfer).
void ClientMessagesReset();
