// Server messages as the client core hands them on: the system messages
// (0xAF and above) and the game messages.
#pragma once

#include "Platform/PlatTypes.h"

// A length of -1 (the queue was empty) is ignored.
void ClientHandleSystemMessage(const u8* message, i32 length);
void DispatchServerMessages(const u8* message, i32 length);
