// The bytes of the game transport: message ids and sizes in both directions,
// the frames of the server's coded stream and the transport's own messages.
// The client's dispatcher walks received buffers with the same size function.
#pragma once

#include "Platform/PlatTypes.h"

class HuffmanCodec;

// No message is longer than this, in either direction, and no send hands the
// transport a longer block.
inline constexpr u32 NET_MAX_MESSAGE = 516;
// A frame's coded body, and the frame with its longest prefix.
inline constexpr u32 NET_MAX_FRAME_BODY = 1032;
inline constexpr u32 NET_MAX_FRAME = NET_MAX_FRAME_BODY + 2;
// Frame lengths from this up take a two-byte prefix.
inline constexpr u32 NET_FRAME_LONG_PREFIX = 0xF0;
inline constexpr u16 NET_DEFAULT_PORT = 4000;

// Server-to-client ids the transport itself looks at.
enum : u8 {
  NET_S2C_RECEIVE_TIME = 0x8F,  // bytes 13-16 get the client's receive tick
  NET_S2C_FIRST_SYSTEM = 0xAF,  // 0xAF-0xB4 go to the system queue
  NET_S2C_CONNECTION = 0xAF,    // [u8 n] 0: in-process start, else switch to frames
  NET_S2C_DISCONNECTED = 0xB0,  // the server stops
  NET_S2C_SAVE_CHUNK = 0xB3,
  NET_S2C_JOIN_FAILED = 0xB4,
  NET_S2C_LAST_ID = 0xB4,
};
// The second byte of a code-length update: 0xAF 0x81, then 128 nibble pairs.
inline constexpr u8 NET_CODE_UPDATE = 0x81;
inline constexpr u32 NET_CODE_UPDATE_SIZE = 130;
// The receive tick's place in message 0x8F.
inline constexpr u32 NET_RECEIVE_TIME_OFFSET = 13;

// Client-to-server ids.
enum : u8 {
  NET_C2S_FIRST_CONNECTION = 0x67,  // 0x67-0x70 create and join games
  NET_C2S_CLIENT_CLOSED = 0x70,     // put in a client's name when it is gone
  NET_C2S_LAST_ID = 0x70,
  NET_C2S_CONTROL = 0xFF,  // 16 bytes, from trusted networks only
};

// What the bytes at hand tell about the message they start.
enum class NetSizeKind : u8 {
  kSize,       // size is the message's length (possibly more than is at hand)
  kOpen,       // not yet: more bytes are needed first
  kNone,       // never: the id has no size, or a string runs past 516 bytes
  kMalformed,  // its rule gives 0, less than the bytes it read, or above 516
};
struct NetSize {
  NetSizeKind kind;
  u32 size;  // with kSize only
};

// Fixed sizes by id, 0 where the id has a rule or no size: the cutters' fast
// path. The full answers come from the *Rule functions.
struct NetFixedSizes {
  u8 size[256];
};
extern const NetFixedSizes gNetServerFixedSizes;
extern const NetFixedSizes gNetClientFixedSizes;
NetSize NetServerMessageSizeRule(const u8* bytes, u32 count);
NetSize NetClientMessageSizeRule(const u8* bytes, u32 count);

inline NetSize NetServerMessageSize(const u8* bytes, u32 count) {
  if (count != 0 && bytes) {
    if (const u32 fixed = gNetServerFixedSizes.size[bytes[0]]) return {NetSizeKind::kSize, fixed};
  }
  return NetServerMessageSizeRule(bytes, count);
}
inline NetSize NetClientMessageSize(const u8* bytes, u32 count) {
  if (count != 0 && bytes) {
    if (const u32 fixed = gNetClientFixedSizes.size[bytes[0]]) return {NetSizeKind::kSize, fixed};
  }
  return NetClientMessageSizeRule(bytes, count);
}

// Cuts the client messages that follow one another from bytes[0], as asking
// NetClientMessageSize one message after the other would: the end of each
// whole message goes into ends (at most max of them). Stops at max, or where
// no size is told or the message is not all at hand; `next` is what
// NetClientMessageSize tells at `used`. The server's validation cuts with it.
struct NetCutResult {
  u32 messages;  // ends[0..messages)
  u32 used;      // the last end, 0 when none was cut
  NetSize next;
};
NetCutResult NetCutClientMessages(const u8* bytes, u32 count, u32* ends, u32 max);

// The two cutters' questions in their plain form: true with the size when it
// can be told (malformed sizes included, so the caller can refuse them).
bool NetGetServerMessageSize(const u8* bytes, u32 count, u32* size);
// The size, or 0 when it cannot be told.
u32 NetGetClientMessageSize(const u8* bytes, u32 count);

// Size-table entries, for the table printers: a size, or one of these.
inline constexpr i32 NET_SIZE_VARIABLE = -1;
inline constexpr i32 NET_SIZE_NONE = 0;
i32 NetServerSizeEntry(u8 id);
i32 NetClientSizeEntry(u8 id);

// Frames. The width of the prefix of a frame of length L.
inline u32 NetFramePrefixWidth(u32 length) { return length < NET_FRAME_LONG_PREFIX ? 1 : 2; }
// What a frame prefix tells.
enum class NetFrameKind : u8 {
  kFrame,     // length is the whole frame's
  kOpen,      // fewer than 2 bytes held
  kTooShort,  // L leaves no body
  kTooLong,   // L above the longest frame a server sends
};
struct NetFrameHead {
  NetFrameKind kind;
  u32 length;
  u32 prefix;
};
NetFrameHead NetFrameReadHead(const u8* bytes, u32 held);

// Room for a frame being built: the longest frame.
inline constexpr u32 NET_FRAME_BUILD_ROOM = NET_MAX_FRAME;
// Codes 1..516 bytes with the process table into out and puts the prefix in
// front; the frame starts at out + *start and is the answer's length long.
// 0 when nothing was coded.
u32 NetFrameBuild(u8 (&out)[NET_FRAME_BUILD_ROOM], const u8* bytes, u32 length, u32* start);

// The 256 code lengths a code-length update gives (message bytes 1..128); false
// when the message is not a whole update.
bool NetCodeUpdateLengths(const u8* message, u32 size, u8 lengths[256]);
