// The server's messages that only tell the client's screens to act: a
// numbered user-interface action (0x50) and the per-quest availability
// bytes (0x5E).
#pragma once

#include "Platform/PlatTypes.h"

inline constexpr u32 CLIENT_QUEST_STATE_BYTES = 37;

// 0x50 (15 bytes): u16 action, u16 value, ten bytes for the screen that acts.
void ClientOnUiAction(const u8* message);
// 0x5E (38 bytes): the 37 bytes are kept for the rest of the run.
void ClientSetQuestState(const u8* message);
// Byte index of the last 0x5E; 0 before any or past the end (told once).
u32 ClientGetQuestState(u32 index);
