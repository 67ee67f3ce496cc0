#include "net/SRC/VqNet.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Corbel/Src/PacketHuffman.h"
#include "Tessel/KBytes.h"
#include "net/SRC/NetServerMsg.h"

namespace {

constexpr i16 V = NET_SIZE_VARIABLE;
constexpr i16 N = NET_SIZE_NONE;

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

i32 NetServerSizeEntry(u8 id) { return NetServerRuleSize(id); }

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

constexpr NetFixedSizes MakeServerFixedSizes() {
  NetFixedSizes f{};
  for (u32 id = 0; id <= NET_S2C_LAST_ID; ++id) {
    const i32 size = NetServerRuleSize(static_cast<u8>(id));
    if (size > 0) f.size[id] = static_cast<u8>(size);
  }
  return f;
}

}  // namespace

constexpr NetFixedSizes gNetServerFixedSizes = MakeServerFixedSizes();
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

namespace {

// Sizes for the run cutter: the fixed ones and the control id's.
constexpr NetFixedSizes MakeRunSizes() {
  NetFixedSizes f = MakeFixedSizes(kClientSizes);
  f.size[NET_C2S_CONTROL] = static_cast<u8>(kControlSize);
  return f;
}
constexpr NetFixedSizes kRunSizes = MakeRunSizes();

constexpr u32 MaxFixed(const NetFixedSizes& f) {
  u32 m = 0;
  for (u32 id = 0; id < 256; ++id) m = f.size[id] > m ? f.size[id] : m;
  return m;
}
// A fixed step from below count - this ends within the bytes at hand.
constexpr u32 kMaxFixedRun = MaxFixed(kRunSizes);

// One message further from p when its size is told and all of it is at hand.
inline bool CutStep(const u8* bytes, u32 count, u32* p) {
  if (*p >= count) return false;
  const u32 left = count - *p;
  const u32 fixed = kRunSizes.size[bytes[*p]];
  if (fixed != 0 && fixed <= left) {
    *p += fixed;
    return true;
  }
  const NetSize s = NetClientMessageSizeRule(bytes + *p, left);
  if (s.kind != NetSizeKind::kSize || s.size > left) return false;
  *p += s.size;
  return true;
}

// Each step of one walk waits on two loads (the id, then its size), so a
// single walk is bound by their latency. A run is cut in blocks of stretches
// walked side by side: the first from the known message start, the others
// from their first byte, a guess. Walks that reach the same place go on alike
// from there, so once the true walk lands on a place a guessed walk passed,
// that walk's later places are the true ends. Where a walk finds no size it
// steps one byte and marks the place it reaches: the true walk stops before a
// marked place. A guess that is never met is only lost work.
constexpr u32 kRunWalks = 4;
constexpr u32 kRunStretch = 2048;
constexpr u32 kRunMinStretch = 48;
constexpr u32 kRunOverrun = 128;  // how far a walk may go past its stretch
static_assert(kRunOverrun >= kMaxFixedRun, "a walk below its stretch's end may take any fixed step");
// A place reached by a one-byte step over no size; a step that makes one.
constexpr u32 kRunMark = 0x80000000u;

// Steps by id: fixed sizes, a marking one-byte step for ids without a size,
// and 0 where a rule decides.
struct RunSteps {
  u32 step[256];
};
constexpr RunSteps MakeRunSteps() {
  RunSteps r{};
  for (u32 id = 0; id < 256; ++id) {
    const i32 entry = id == NET_C2S_CONTROL ? static_cast<i32>(kControlSize)
                      : id <= NET_C2S_LAST_ID ? kClientSizes[id] : NET_SIZE_NONE;
    r.step[id] = entry == NET_SIZE_NONE ? kRunMark | 1 : entry == NET_SIZE_VARIABLE ? 0 : static_cast<u32>(entry);
  }
  return r;
}
constexpr RunSteps kRunSteps = MakeRunSteps();
static_assert(kRunSteps.step[NET_C2S_CONTROL] == kControlSize && kRunSteps.step[0x14] == 0 &&
                  kRunSteps.step[0x71] == (kRunMark | 1),
              "control id fixed, rules asked, ids without a size stepped over");

// The rules' common cases without a call: 0x6C, and 0x14/0x15 whose two
// strings end within 32 bytes and whose count is not negative. 0 leaves the
// question to the rules. Needs kRunRuleRead bytes readable from b.
constexpr u32 kRunRuleRead = 36;
inline u32 RunRuleSize(const u8* b, u32 left) {
  if (b[0] == 0x6C) return b[1] + 7u <= left ? b[1] + 7u : 0;
#if defined(__SSE2__)
  if (b[0] == 0x14 || b[0] == 0x15) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 3));
    const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 19));
    u32 zeros = static_cast<u32>(_mm_movemask_epi8(_mm_cmpeq_epi8(lo, zero))) |
                (static_cast<u32>(_mm_movemask_epi8(_mm_cmpeq_epi8(hi, zero))) << 16);
    zeros &= zeros - 1;  // past the first string's end
    if (zeros == 0) return 0;
    const u32 countAt = 4 + static_cast<u32>(__builtin_ctz(zeros));
    const i32 c = static_cast<i8>(b[countAt]);
    const u32 size = countAt + 1 + static_cast<u32>(c);
    return c >= 0 && size <= left ? size : 0;
  }
#endif
  return 0;
}

// The step out of place p where a rule decides: the message's size when it
// is told and all at hand, else a marking one-byte step.
[[gnu::noinline]] u32 RunRuleStep(const u8* bytes, u32 count, u32 p) {
  const u32 left = count - p;
  if (left >= kRunRuleRead) {
    if (const u32 size = RunRuleSize(bytes + p, left)) return size;
  }
  const NetSize s = NetClientMessageSizeRule(bytes + p, left);
  if (s.kind != NetSizeKind::kSize || s.size > left) return kRunMark | 1;
  return s.size;
}

// The index of the first marked place in places[from..to), or to.
inline u32 FirstMark(const u32* places, u32 from, u32 to) {
  u32 any = 0;
  for (u32 x = from; x < to; ++x) any |= places[x];
  if (!(any & kRunMark)) return to;
  while (!(places[from] & kRunMark)) ++from;
  return from;
}

}  // namespace

NetCutResult NetCutClientMessages(const u8* bytes, u32 count, u32* ends, u32 max) {
  u32 t = 0, n = 0;
  if (bytes && ends && count < kRunMark) {
    constexpr u32 kPlaces = kRunStretch + kRunOverrun + 1;
    u32 at[kRunWalks][kPlaces];
    bool stopped = false;
    while (!stopped && n < max && count - t >= kMaxFixedRun + kRunOverrun + kRunWalks * kRunMinStretch) {
      u32 stretch = (count - t - kMaxFixedRun - kRunOverrun) / kRunWalks;
      if (stretch > kRunStretch) stretch = kRunStretch;
      // Place 0 of each walk is its start.
      u32 p[kRunWalks], lim[kRunWalks], hard[kRunWalks], m[kRunWalks];
      for (u32 k = 0; k < kRunWalks; ++k) {
        p[k] = t + k * stretch;
        lim[k] = p[k] + stretch;
        hard[k] = lim[k] + kRunOverrun;
        at[k][0] = p[k];
      }
      // Every walk stays below its hard limit, itself below count - the
      // largest fixed size, so fixed steps need no bounds check. A walk past
      // its stretch goes on while others have not finished theirs (more
      // places, no harm), so all step together, in runs of rounds that fixed
      // steps cannot take past a hard limit; a rule's step ends its run.
      u32 i = 1;
      for (;;) {
        u32 rounds = ~0u;
        bool below = false;
        for (u32 k = 0; k < kRunWalks; ++k) {
          const u32 room = p[k] < hard[k] ? (hard[k] - p[k]) / kMaxFixedRun : 0;
          rounds = room < rounds ? room : rounds;
          below |= p[k] < lim[k];
        }
        if (!below || rounds == 0) break;
        // Written out for four walks so that each one's place stays in a
        // register.
        static_assert(kRunWalks == 4, "one line per walk below");
        u32 p0 = p[0], p1 = p[1], p2 = p[2], p3 = p[3];
        u32 *a0 = at[0], *a1 = at[1], *a2 = at[2], *a3 = at[3];
        bool ruled = false;
#define VQ_RUN_STEP(P, A)                            \
  {                                                  \
    u32 step = kRunSteps.step[bytes[P]];             \
    if (step == 0) [[unlikely]] {                    \
      step = RunRuleStep(bytes, count, P);           \
      ruled = true;                                  \
    }                                                \
    const u32 next = P + step;                       \
    A[i] = next;                                     \
    P = next & ~kRunMark;                            \
  }
        for (const u32 last = i + rounds; i < last && !ruled; ++i) {
          VQ_RUN_STEP(p0, a0)
          VQ_RUN_STEP(p1, a1)
          VQ_RUN_STEP(p2, a2)
          VQ_RUN_STEP(p3, a3)
        }
#undef VQ_RUN_STEP
        p[0] = p0;
        p[1] = p1;
        p[2] = p2;
        p[3] = p3;
      }
      for (u32 k = 0; k < kRunWalks; ++k) m[k] = i;
      // A walk came near its hard limit: the rest finish their stretches alone.
      for (u32 k = 0; k < kRunWalks; ++k) {
        while (p[k] < lim[k]) {
          u32 step = kRunSteps.step[bytes[p[k]]];
          if (step == 0) step = RunRuleStep(bytes, count, p[k]);
          const u32 next = p[k] + step;
          at[k][m[k]++] = next;
          p[k] = next & ~kRunMark;
        }
      }
      // The true walk's ends: up to its first marked place.
      const u32 good = FirstMark(at[0], 1, m[0]);
      const u32 first = good - 1 < max - n ? good - 1 : max - n;
      std::memcpy(ends + n, at[0] + 1, first * sizeof(u32));
      n += first;
      if (first < good - 1 || good < m[0]) break;
      t = p[0];
      // Then the true walk goes on until it meets each guess.
      for (u32 k = 1; k < kRunWalks && !stopped; ++k) {
        const u32* g = at[k];
        const u32 gm = m[k];
        u32 j = 0;
        for (;;) {
          while (j < gm && (g[j] & ~kRunMark) < t) ++j;
          if (j == gm) break;
          if ((g[j] & ~kRunMark) == t) {
            // Met at j: the places behind it up to the next mark are true ends.
            const u32 end = FirstMark(g, j + 1, gm);
            const u32 rest = end - 1 - j < max - n ? end - 1 - j : max - n;
            std::memcpy(ends + n, g + j + 1, rest * sizeof(u32));
            n += rest;
            if (rest < end - 1 - j || end < gm) stopped = true;
            if (n) t = ends[n - 1];
            break;
          }
          if (n == max || !CutStep(bytes, count, &t)) {
            stopped = true;
            break;
          }
          ends[n++] = t;
        }
      }
    }
    if (!stopped) {
      if (n) t = ends[n - 1];
      while (n < max && CutStep(bytes, count, &t)) ends[n++] = t;
    }
  }
  const u32 used = n ? ends[n - 1] : 0;
  return {n, used, NetClientMessageSize(bytes ? bytes + used : nullptr, count - used)};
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
