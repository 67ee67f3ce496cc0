// Sizes and limits shared by the queue server and the game transport.
#pragma once

#include "Platform/PlatTypes.h"

// One read of a client's stream, and the client's read buffer.
inline constexpr u32 READ_BUFFER_SIZE = 1460;
// The bytes of one queued message (the client id travels in front of them).
inline constexpr u32 QS_MESSAGE_DATA_SIZE = 1456;
// A client transport's buffer of coded frames: one incomplete frame and one read.
inline constexpr u32 QS_FRAME_BUFFER_SIZE = 2496;

// Per client: past this many queued messages or bytes its socket is not read
// until the application has taken the queue below half of both.
inline constexpr u32 QS_MAX_QUEUED_MESSAGES = 256;
inline constexpr u32 QS_MAX_QUEUED_BYTES = 64 * 1024;
// Per client: bytes waiting to be sent past which the client is closed.
inline constexpr u32 QS_MAX_PENDING_WRITE_BYTES = 256 * 1024;
// Per client: the system's send buffer. Left to itself it grows to megabytes
// for a peer that does not read, so the limit above would act only after them
// and dropping such a peer would cost the system that much to free; half a
// megabyte still takes a megabyte's burst to a client that reads.
inline constexpr u32 QS_SOCKET_SEND_BUFFER = 512 * 1024;
// Connections open at once; more are accepted and closed at once.
inline constexpr u32 QS_MAX_CONNECTIONS = 8 * 1024 + 64;

// Listening ports of one server, and the default game port.
inline constexpr u32 QS_MAX_PORTS = 4;
inline constexpr u16 QS_DEFAULT_PORT = 4000;
