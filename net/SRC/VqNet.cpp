#include "net/SRC/VqNet.h"

#include <cstring>

#include "Corbel/Src/PacketHuffman.h"
#include "Tessel/KBytes.h"

namespace {

constexpr i16 V = NET_SIZE_VARIABLE;
constexpr i16 N = NET_SIZE_NONE;

// Server-to-client sizes by id, 0x00-0xB4; later ids have none.
constexpr i16 kServerSizes[NET_S2C_LAST_ID + 1] = {
    1,  8,  1,  12, 1,  1,  1,  6,  6,   11, 6,  6,  9,  13, 12, 16,  // 0x00
    16, 8,  26, 14, 18, 11, V,  N,  15,  2,  2,  3,  5,  3,  4,  6,   // 0x10
    10, 12, 12, 13, 90, 90, V,  40, 103, 97, 15, N,  8,  N,  N,  N,   // 0x20
    N,  N,  N,  N,  N,  N,  N,  N,  N,   N,  N,  N,  N,  N,  V,  8,   // 0x30
    13, N,  6,  N,  N,  13, N,  11, 11,  N,  N,  N,  16, 17, 7,  1,   // 0x40
    15, 14, 42, 10, 3,  N,  N,  14, 7,   26, 40, V,  5,  6,  38, 5,   // 0x50
    7,  2,  7,  21, N,  7,  7,  16, 21,  12, 12, 16, 16, 10, 1,  1,   // 0x60
    1,  1,  1,  32, 10, 13, 6,  2,  21,  6,  13, 8,  6,  18, 5,  10,  // 0x70
    N,  20, 29, N,  N,  N,  N,  N,  N,   2,  6,  6,  11, 7,  10, 33,  // 0x80
    13, 26, 6,  8,  V,  13, 9,  1,  7,   16, 17, 7,  V,  V,  7,  8,   // 0x90
    10, 7,  8,  24, 3,  8,  V,  7,  V,   7,  V,  7,  V,  N,  N,  V,   // 0xA0
    1,  N,  53, V,  5,                                                 // 0xB0
};

// Client-to-server sizes by id, 0x00-0x70; 0xFF is 16, the rest have none.
constexpr i16 kClientSizes[NET_C2S_LAST_ID + 1] = {
    N,  5,  9,  5,  9,  5,  9,  9,  5,  9,  9,  1,  5,  9,  9, 5,   // 0x00
    9,  9,  1,  9,  V,  V,  13, 5,  17, 5,  9,  9,  3,  9,  9, 17,  // 0x10
    13, 9,  5,  9,  5,  9,  13, 9,  9,  9,  9,  N,  N,  1,  3, 9,   // 0x20
    9,  9,  17, 17, 5,  17, 9,  5,  13, 5,  3,  3,  9,  5,  5, 3,   // 0x30
    1,  1,  1,  1,  17, 9,  13, 13, 1,  9,  N,  9,  5,  3,  N, 7,   // 0x40
    9,  9,  5,  1,  1,  N,  N,  N,  3,  17, N,  N,  N,  7,  6, 5,   // 0x50
    1,  3,  5,  5,  N,  N,  N,  46, 37, 1,  1,  1,  V,  13, 1, N,   // 0x60
    1,                                                             // 0x70
};
constexpr u32 kControlSize = 16;

constexpr NetSize Open() { return {NetSizeKind::kOpen, 0}; }
constexpr NetSize None() { return {NetSizeKind::kNone, 0}; }

// A rule's answer once it has read `read` bytes: sizes that end inside what
// the rule read, or run past the longest message, are malformed.
constexpr NetSize Told(i64 size, u32 read) {
  if (size <= 0 || size < static_cast<i64>(read) || size > static_cast<i64>(NET_MAX_MESSAGE))
    return {NetSizeKind::kMalformed, 0};
  return {NetSizeKind::kSize, static_cast<u32>(size)};
}

// The length of the zero-terminated string at `at`, sought within count bytes;
// -1 while its terminator is not at hand.
i64 StringLength(const u8* bytes, u32 count, u32 at) {
  if (at >= count) return -1;
  const void* zero = std::memchr(bytes + at, 0, count - at);
  return zero ? static_cast<const u8*>(zero) - (bytes + at) : -1;
}

// A rule still open once the longest message is at hand never ends.
NetSize OpenOrNone(u32 count) { return count >= NET_MAX_MESSAGE ? None() : Open(); }

NetSize ServerVariable(const u8* b, u32 count) {
  auto need = [count](u32 n) { return count >= n; };
  switch (b[0]) {
    case 0x16:
      return need(13) ? Told(KLoad16(b + 1), 13) : Open();
    case 0x26: {  // 10 fixed bytes, two zero-terminated strings
      if (!need(10)) return Open();
      const i64 l1 = StringLength(b, count, 10);
      if (l1 < 0) return OpenOrNone(count);
      const i64 l2 = StringLength(b, count, static_cast<u32>(11 + l1));
      if (l2 < 0) return OpenOrNone(count);
      return Told(10 + (l1 + 1) + (l2 + 1), static_cast<u32>(12 + l1 + l2));
    }
    case 0x3E:
      return need(2) ? Told(b[1], 2) : Open();
    case 0x5B:
      return need(34) ? Told(KLoad16(b + 1), 34) : Open();
    case 0x94:
      return need(9) ? Told((b[1] + 2) * 3, 9) : Open();
    case 0x9C:
    case 0x9D:
      return need(3) ? Told(b[2], 3) : Open();
    case 0xA6:
      return need(4) ? Told(KLoad16(b + 2), 4) : Open();
    case 0xA8:
    case 0xAA:
      return need(7) ? Told(b[6], 7) : Open();
    case 0xAC:
      return need(13) ? Told(b[12], 13) : Open();
    case 0xAF:
      return need(2) ? Told(b[1] == 0 ? 2 : b[1] + 1, 2) : Open();
    case 0xB3:
      return need(8) ? Told(b[1] + 7, 8) : Open();
    default:
      return None();
  }
}

NetSize ClientVariable(const u8* b, u32 count) {
  switch (b[0]) {
    case 0x14:
    case 0x15: {  // 3 fixed bytes, two strings, a signed count c and c bytes
      if (count < 3) return Open();
      const i64 l1 = StringLength(b, count, 3);
      if (l1 < 0) return OpenOrNone(count);
      const i64 l2 = StringLength(b, count, static_cast<u32>(4 + l1));
      if (l2 < 0) return OpenOrNone(count);
      const u32 countAt = static_cast<u32>(5 + l1 + l2);
      if (count <= countAt) return OpenOrNone(count);
      const i64 c = static_cast<i8>(b[countAt]);
      return Told(3 + (l1 + 1) + (l2 + 1) + 1 + c, countAt + 1);
    }
    case 0x6C:
      return count >= 6 ? Told(b[1] + 7, 6) : Open();
    default:
      return None();
  }
}

}  // namespace

i32 NetServerSizeEntry(u8 id) { return id <= NET_S2C_LAST_ID ? kServerSizes[id] : NET_SIZE_NONE; }

i32 NetClientSizeEntry(u8 id) {
  if (id == NET_C2S_CONTROL) return kControlSize;
  return id <= NET_C2S_LAST_ID ? kClientSizes[id] : NET_SIZE_NONE;
}

namespace {

template <u32 N>
constexpr NetFixedSizes MakeFixedSizes(const i16 (&table)[N]) {
  NetFixedSizes f{};
  for (u32 id = 0; id < N; ++id)
    if (table[id] > 0) f.size[id] = static_cast<u8>(table[id]);
  return f;
}

}  // namespace

constexpr NetFixedSizes gNetServerFixedSizes = MakeFixedSizes(kServerSizes);
constexpr NetFixedSizes gNetClientFixedSizes = MakeFixedSizes(kClientSizes);
static_assert(gNetServerFixedSizes.size[0xB2] == 53 && gNetClientFixedSizes.size[0x67] == 46 &&
                  gNetClientFixedSizes.size[0xFF] == 0 && gNetServerFixedSizes.size[0x16] == 0,
              "fixed sizes only; rules and the control id go the long way");

NetSize NetServerMessageSizeRule(const u8* bytes, u32 count) {
  if (!bytes || count == 0) return Open();
  const i32 entry = NetServerSizeEntry(bytes[0]);
  if (entry == NET_SIZE_NONE) return None();
  if (entry != NET_SIZE_VARIABLE) return {NetSizeKind::kSize, static_cast<u32>(entry)};
  return ServerVariable(bytes, count);
}

NetSize NetClientMessageSizeRule(const u8* bytes, u32 count) {
  if (!bytes || count == 0) return Open();
  const i32 entry = NetClientSizeEntry(bytes[0]);
  if (entry == NET_SIZE_NONE) return None();
  if (entry != NET_SIZE_VARIABLE) return {NetSizeKind::kSize, static_cast<u32>(entry)};
  return ClientVariable(bytes, count);
}

bool NetGetServerMessageSize(const u8* bytes, u32 count, u32* size) {
  const NetSize s = NetServerMessageSize(bytes, count);
  if (size) *size = s.size;
  return s.kind == NetSizeKind::kSize || s.kind == NetSizeKind::kMalformed;
}

u32 NetGetClientMessageSize(const u8* bytes, u32 count) {
  const NetSize s = NetClientMessageSize(bytes, count);
  return s.kind == NetSizeKind::kSize ? s.size : 0;
}

NetFrameHead NetFrameReadHead(const u8* bytes, u32 held) {
  if (!bytes || held < 2) return {NetFrameKind::kOpen, 0, 0};
  const u32 length = bytes[0] < NET_FRAME_LONG_PREFIX ? bytes[0] : ((bytes[0] & 0x0Fu) << 8) | bytes[1];
  const u32 prefix = NetFramePrefixWidth(length);
  if (length < prefix + 1) return {NetFrameKind::kTooShort, length, prefix};
  if (length > NET_MAX_FRAME) return {NetFrameKind::kTooLong, length, prefix};
  return {NetFrameKind::kFrame, length, prefix};
}

u32 NetFrameBuild(u8 (&out)[NET_FRAME_BUILD_ROOM], const u8* bytes, u32 length, u32* start) {
  if (length == 0 || length > NET_MAX_MESSAGE) return 0;
  // The body goes in behind the longer prefix; a short prefix then takes the
  // byte just before it, so nothing is moved.
  const u32 coded = HuffmanEncode(out + 2, NET_MAX_FRAME_BODY, bytes, length);
  if (coded == 0) return 0;
  u32 frame = coded + 1;
  if (frame < NET_FRAME_LONG_PREFIX) {
    out[1] = static_cast<u8>(frame);
    *start = 1;
  } else {
    frame = coded + 2;
    out[0] = static_cast<u8>(NET_FRAME_LONG_PREFIX | (frame >> 8));
    out[1] = static_cast<u8>(frame);
    *start = 0;
  }
  return frame;
}

bool NetCodeUpdateLengths(const u8* message, u32 size, u8 lengths[256]) {
  if (!message || size < NET_CODE_UPDATE_SIZE || message[0] != NET_S2C_CONNECTION || message[1] != NET_CODE_UPDATE)
    return false;
  // Bytes 1..128, the 0x81 itself first: low nibble for the even value.
  for (u32 k = 0; k < 128; ++k) {
    const u8 b = message[1 + k];
    lengths[2 * k] = static_cast<u8>((b & 0x0F) + 1);
    lengths[2 * k + 1] = static_cast<u8>((b >> 4) + 1);
  }
  return true;
}
