#include "Corbel/Src/PacketHuffman.h"

#include <atomic>
#include <cstddef>
#include <mutex>
#include <vector>

namespace {

// The decoder looks up the next kFastBits bits in one table; a code longer than
// that continues in a second-level table indexed by the bits that follow.
constexpr u32 kFastBits = 11;
constexpr u32 kSubBits = HUFFMAN_MAX_CODE_LENGTH - kFastBits;
// The bulk look-up reads kMultiBits bits at once.
constexpr u32 kMultiBits = 12;
constexpr u32 kMultiMask = (1u << kMultiBits) - 1;
// Every prefix that leads on to longer codes holds at least two of them.
constexpr u32 kMaxSubTables = 128;

// Single entry: symbol in bits 0-7, code length in bits 8-11; kSubFlag marks a
// first-level entry whose low bits name a second-level table.
constexpr u16 kSubFlag = 0x8000;

// Bulk look-up: every whole code (up to three) within the next kMultiBits bits,
// so runs of short codes cost one look-up. step holds the bits used in bits 0-5
// and the symbol count in bits 6-7 (0: the first code is longer, use the single
// entries); multi holds the symbols, first symbol lowest. The decode loop waits
// on nothing but the step byte: a byte table at offset 0 of the tables is
// addressed without scale or displacement, the quickest load there is.
constexpr u32 kMultiMax = 3;


}  // namespace

struct HuffmanTables {
  u8 step[1u << kMultiBits];
  u32 multi[1u << kMultiBits];
  u8 lengths[256];
  u32 encode[256];  // code in bits 0-15, length in bits 16-19
  u8 maxLength;
  u16 fast[1u << kFastBits];
  u16 sub[kMaxSubTables << kSubBits];
};
static_assert(offsetof(HuffmanTables, step) == 0, "the step table is addressed from the tables' start");

namespace {

// Fills t from a length table; false when the lengths are out of range or do
// not form a complete prefix code. Usable at compile time for the fixed table.
constexpr bool BuildTables(const u8* lengths, HuffmanTables* t) {
  u32 kraft = 0;  // sum of 2^(15 - length): exactly 2^15 for a complete code
  for (u32 b = 0; b < 256; ++b) {
    if (lengths[b] < 1 || lengths[b] > HUFFMAN_MAX_CODE_LENGTH) return false;
    kraft += 1u << (HUFFMAN_MAX_CODE_LENGTH - lengths[b]);
  }
  if (kraft != (1u << HUFFMAN_MAX_CODE_LENGTH)) return false;

  // Canonical order: longest first, equal lengths by increasing byte value;
  // the first code is 0 and each next one is (previous + 1) >> (length drop).
  u32 code = 0, prevLength = 0;
  bool first = true;
  t->maxLength = 0;
  for (u32 len = HUFFMAN_MAX_CODE_LENGTH; len >= 1; --len) {
    for (u32 b = 0; b < 256; ++b) {
      if (lengths[b] != len) continue;
      if (first) {
        code = 0;
        t->maxLength = static_cast<u8>(len);
        first = false;
      } else {
        code = (code + 1) >> (prevLength - len);
      }
      prevLength = len;
      t->lengths[b] = static_cast<u8>(len);
      t->encode[b] = code | (len << 16);
    }
  }

  for (u32 i = 0; i < (1u << kFastBits); ++i) t->fast[i] = 0;
  u32 subTables = 0;
  for (u32 b = 0; b < 256; ++b) {
    const u32 len = t->lengths[b];
    const u32 c = t->encode[b] & 0xFFFF;
    const u16 entry = static_cast<u16>(b | (len << 8));
    if (len <= kFastBits) {
      const u32 start = c << (kFastBits - len);
      for (u32 i = 0; i < (1u << (kFastBits - len)); ++i) t->fast[start + i] = entry;
    } else {
      const u32 prefix = c >> (len - kFastBits);
      if (!(t->fast[prefix] & kSubFlag)) {
        if (subTables == kMaxSubTables) return false;
        t->fast[prefix] = static_cast<u16>(kSubFlag | subTables++);
      }
      const u32 base = static_cast<u32>(t->fast[prefix] & ~kSubFlag) << kSubBits;
      const u32 low = c & ((1u << (len - kFastBits)) - 1);
      const u32 firstSlot = low << (HUFFMAN_MAX_CODE_LENGTH - len);
      for (u32 i = 0; i < (1u << (HUFFMAN_MAX_CODE_LENGTH - len)); ++i) t->sub[base + firstSlot + i] = entry;
    }
  }

  // A further code joins an entry when the bits left after the codes before it
  // determine it whole.
  for (u32 i = 0; i < (1u << kMultiBits); ++i) {
    u32 used = 0, count = 0, symbols = 0;
    while (count < kMultiMax) {
      const u32 e = t->fast[((i << used) & kMultiMask) >> (kMultiBits - kFastBits)];
      const u32 len = (e >> 8) & 0xF;
      if ((e & kSubFlag) || used + len > kMultiBits) break;
      symbols |= (e & 0xFFu) << (8 * count);
      used += len;
      ++count;
    }
    t->step[i] = static_cast<u8>(used | (count << 6));
    t->multi[i] = symbols;
  }
  return true;
}

constexpr HuffmanTables MakeFixedTables() {
  HuffmanTables t{};
  if (!BuildTables(gHuffmanFixedLengths, &t)) t.maxLength = 0;
  return t;
}

constexpr HuffmanTables kFixedTables = MakeFixedTables();
static_assert(kFixedTables.maxLength == 11, "the fixed table is a complete code of up to 11 bits");
static_assert(kFixedTables.encode[0x00] == (0x1u | 1u << 16) && kFixedTables.encode[0x01] == (0x7u | 4u << 16) &&
                  kFixedTables.encode[0xFF] == (0x1Bu | 6u << 16) && kFixedTables.encode[0x2F] == (0u | 11u << 16),
              "canonical codes of the fixed table");

// The process table. A replaced table is kept until HuffmanInit, since a coder
// in another thread may still be using it.
std::atomic<const HuffmanTables*> gCurrent{&kFixedTables};
std::mutex gRetiredLock;
std::vector<HuffmanTables*> gRetired;

std::atomic<u64> gStatMessages{0};
std::atomic<u64> gStatPlain{0};
std::atomic<u64> gStatCoded{0};

inline u64 LoadBigEndian64(const u8* p) {
  u64 v;
  __builtin_memcpy(&v, p, sizeof(v));
  return __builtin_bswap64(v);
}

inline void StoreBigEndian32(u8* p, u32 v) {
  v = __builtin_bswap32(v);
  __builtin_memcpy(p, &v, sizeof(v));
}

// The next symbol's entry from the top bits of a left-aligned window.
inline u32 Lookup(const HuffmanTables* t, u64 window) {
  u32 e = t->fast[window >> (64 - kFastBits)];
  if (e & kSubFlag)
    e = t->sub[((e & ~kSubFlag) << kSubBits) | ((window >> (64 - HUFFMAN_MAX_CODE_LENGTH)) & ((1u << kSubBits) - 1))];
  return e;
}

inline void StoreFour(u8* p, u32 v) { __builtin_memcpy(p, &v, sizeof(v)); }

// One look-up: stores its symbols, consumes their bits and returns the step
// byte or the code length, whose low 6 bits are the bits used. Nothing but the
// step byte and two shifts lies between one look-up and the next.
inline u32 Step(const HuffmanTables* t, u8*& o, u64& window) {
  const u32 i = static_cast<u32>(window >> (64 - kMultiBits));
  const u32 s = t->step[i];
  if (__builtin_expect((s & 0xC0) != 0, 1)) {
    StoreFour(o, t->multi[i]);
    o += s >> 6;
    window <<= (s & 63);
    return s;
  }
  const u32 e = Lookup(t, window);
  *o++ = static_cast<u8>(e);
  const u32 len = (e >> 8) & 0xF;
  window <<= len;
  return len;
}

// Decodes while 8 input bytes remain, so every bit looked at is input: each
// refill leaves at least 56 valid bits, enough for Steps look-ups that each use
// at most max(kMultiBits, longest code) bits. A step may store four bytes. Only
// the low 6 bits of valid count: the steps subtract whole step bytes.
template <int Steps>
inline void DecodeBulk(const HuffmanTables* t, const u8*& p, const u8* end, u8*& o, const u8* oend, u64& window,
                       u32& valid) {
  while (end - p >= 8 && oend - o >= 4 * Steps) {
    valid &= 63;
    window |= LoadBigEndian64(p) >> valid;
    p += (63 - valid) >> 3;
    valid |= 56;
    for (int i = 0; i < Steps; ++i) valid -= Step(t, o, window);
  }
  valid &= 63;
}

// The last input bytes (fewer than 8), left-aligned in next. A step is taken
// only when its codes end within the valid bits, so nothing past the input is
// decoded; true once no further whole code is left (every input bit is then in
// the window), false when the output is nearly full first.
template <int Steps>
inline bool DecodeTail(const HuffmanTables* t, u64 next, u32& nextBytes, u8*& o, const u8* oend, u64& window,
                       u32& valid) {
  while (oend - o >= 4 * Steps) {
    u32 take = (63 - valid) >> 3;
    if (take > nextBytes) take = nextBytes;
    window |= next >> valid;
    next <<= 8 * take;
    nextBytes -= take;
    valid += 8 * take;
    // While bytes remain in next the window holds 56 bits or more, so only the
    // input's last code can fail to fit.
    for (int k = 0; k < Steps; ++k) {
      const u32 i = static_cast<u32>(window >> (64 - kMultiBits));
      const u32 s = t->step[i];
      if ((s & 0xC0) && (s & 63) <= valid) {
        StoreFour(o, t->multi[i]);
        o += s >> 6;
        window <<= (s & 63);
        valid -= s & 63;
        continue;
      }
      const u32 e = Lookup(t, window);
      const u32 len = (e >> 8) & 0xF;
      if (len > valid) return true;
      *o++ = static_cast<u8>(e);
      window <<= len;
      valid -= len;
    }
  }
  return false;
}

// True when the whole input is decoded (see DecodeTail); false leaves the rest
// from p for the careful loop.
template <int Steps>
inline bool DecodeFast(const HuffmanTables* t, const u8* in, const u8*& p, const u8* end, u8*& o, const u8* oend,
                       u64& window, u32& valid) {
  DecodeBulk<Steps>(t, p, end, o, oend, window, valid);
  if (end - p >= 8) return false;  // the output is nearly full
  u32 nextBytes = static_cast<u32>(end - p);
  u64 next = 0;
  if (end - in >= 8) {
    next = (LoadBigEndian64(end - 8) << (8 * (7 - nextBytes))) << 8;
  } else {
    for (u32 i = 0; i < nextBytes; ++i) next |= static_cast<u64>(p[i]) << (56 - 8 * i);
  }
  const bool ended = DecodeTail<Steps>(t, next, nextBytes, o, oend, window, valid);
  p = end - nextBytes;
  return ended;
}

__attribute__((always_inline)) inline u32 EncodeWith(const HuffmanTables* t, u8* out, u32 outCapacity, const u8* in,
                                                   u32 inLength) {
  if (inLength == 0 || !in || !out) return 0;
  u8* o = out;
  u8* const oend = out + outCapacity;
  u64 acc = 0;  // pending bits in the low n bits
  u32 n = 0;
  for (u32 i = 0; i < inLength; ++i) {
    const u32 e = t->encode[in[i]];
    const u32 len = e >> 16;
    acc = (acc << len) | (e & 0xFFFF);
    n += len;
    if (n >= 32) {
      n -= 32;
      if (oend - o < 4) return 0;
      StoreBigEndian32(o, static_cast<u32>(acc >> n));
      o += 4;
    }
  }
  if (n > 0) {
    const u32 bytes = (n + 7) / 8;
    if (static_cast<u32>(oend - o) < bytes) return 0;
    const u32 word = static_cast<u32>((acc & ((u64{1} << n) - 1)) << (32 - n));
    for (u32 i = 0; i < bytes; ++i) *o++ = static_cast<u8>(word >> (24 - 8 * i));
  }
  return static_cast<u32>(o - out);
}

__attribute__((always_inline)) inline HuffmanDecodeResult DecodeWith(const HuffmanTables* t, u8* out,
                                                                     u32 outCapacity, const u8* in, u32 inLength) {
  if (inLength == 0) return {HuffmanDecodeStatus::kOk, 0};
  if (!in) return {HuffmanDecodeStatus::kDamaged, 0};
  if (!out) outCapacity = 0;
  // Ask for every cache line of the frame now, so their misses overlap
  // instead of waiting one by one on the decode.
  const uintptr_t last = reinterpret_cast<uintptr_t>(in) + (inLength < 1024 ? inLength : 1024);
  for (uintptr_t line = (reinterpret_cast<uintptr_t>(in) | 63) + 1; line < last; line += 64)
    __builtin_prefetch(reinterpret_cast<const void*>(line));
  const u8* p = in;
  const u8* const end = in + inLength;
  u8* o = out;
  u8* const oend = out + outCapacity;
  // Left-aligned bit window; the bits below the valid ones are the following
  // input bits or, once the input is used up, zeros.
  u64 window = 0;
  u32 valid = 0;

  const bool ended = (t->maxLength <= kMultiBits)
                         ? DecodeFast<56 / kMultiBits>(t, in, p, end, o, oend, window, valid)
                         : DecodeFast<56 / HUFFMAN_MAX_CODE_LENGTH>(t, in, p, end, o, oend, window, valid);

  // Near the end of the output: every code must end within the input.
  while (!ended) {
    while (valid <= 56 && p < end) {
      window |= static_cast<u64>(*p++) << (56 - valid);
      valid += 8;
    }
    const u32 i = static_cast<u32>(window >> (64 - kMultiBits));
    const u32 m = t->step[i];
    if ((m & 0xC0) && (m & 63) <= valid && oend - o >= 4) {
      StoreFour(o, t->multi[i]);
      o += m >> 6;
      window <<= m & 63;
      valid -= m & 63;
      continue;
    }
    const u32 e = Lookup(t, window);
    const u32 len = (e >> 8) & 0xF;
    if (len > valid) break;  // only once the input is used up
    if (o == oend) return {HuffmanDecodeStatus::kOutputFull, static_cast<u32>(o - out)};
    *o++ = static_cast<u8>(e);
    window <<= len;
    valid -= len;
  }
  // What is left must be the zero bits that filled the last byte.
  if (valid >= 8 || window != 0) return {HuffmanDecodeStatus::kDamaged, static_cast<u32>(o - out)};
  return {HuffmanDecodeStatus::kOk, static_cast<u32>(o - out)};
}

}  // namespace

HuffmanCodec::HuffmanCodec() : m_tables(&kFixedTables), m_own(nullptr) {}

HuffmanCodec::~HuffmanCodec() { delete m_own; }

bool HuffmanCodec::Build(const u8 lengths[256]) {
  if (!lengths) return false;
  // Built aside, so a refused table leaves the current one whole.
  HuffmanTables* built = new HuffmanTables;
  if (!BuildTables(lengths, built)) {
    delete built;
    return false;
  }
  delete m_own;
  m_own = built;
  m_tables = built;
  return true;
}

void HuffmanCodec::Reset() {
  delete m_own;
  m_own = nullptr;
  m_tables = &kFixedTables;
}

u32 HuffmanCodec::Encode(u8* out, u32 outCapacity, const u8* in, u32 inLength) const {
  return EncodeWith(m_tables, out, outCapacity, in, inLength);
}

HuffmanDecodeResult HuffmanCodec::Decode(u8* out, u32 outCapacity, const u8* in, u32 inLength) const {
  return DecodeWith(m_tables, out, outCapacity, in, inLength);
}

u32 HuffmanCodec::Length(u8 value) const { return m_tables->lengths[value]; }

void HuffmanInit() {
  gCurrent.store(&kFixedTables, std::memory_order_release);
  std::lock_guard<std::mutex> hold(gRetiredLock);
  for (HuffmanTables* t : gRetired) delete t;
  gRetired.clear();
}

bool HuffmanBuildTables(const u8 lengths[256]) {
  if (!lengths) return false;
  HuffmanTables* built = new HuffmanTables;
  if (!BuildTables(lengths, built)) {
    delete built;
    return false;
  }
  std::lock_guard<std::mutex> hold(gRetiredLock);
  gRetired.push_back(built);
  gCurrent.store(built, std::memory_order_release);
  return true;
}

u32 HuffmanEncode(u8* out, u32 outCapacity, const u8* in, u32 inLength) {
  return EncodeWith(gCurrent.load(std::memory_order_acquire), out, outCapacity, in, inLength);
}

u32 HuffmanDecode(u8* out, u32 outCapacity, const u8* in, u32 inLength) {
  if (inLength == 0 || !in) return 0;
  const HuffmanDecodeResult r = DecodeWith(gCurrent.load(std::memory_order_acquire), out, outCapacity, in, inLength);
  return r.status == HuffmanDecodeStatus::kOk ? r.bytes : 0;
}

void HuffmanCountStatistics(const u8* bytes, u32 length) {
  if (!bytes || length == 0) return;
  const HuffmanTables* t = gCurrent.load(std::memory_order_acquire);
  u64 bits = 0;
  for (u32 i = 0; i < length; ++i) bits += t->lengths[bytes[i]];
  gStatMessages.fetch_add(1, std::memory_order_relaxed);
  gStatPlain.fetch_add(length, std::memory_order_relaxed);
  gStatCoded.fetch_add((bits + 7) / 8, std::memory_order_relaxed);
}

HuffmanStatistics HuffmanGetStatistics() {
  return {gStatMessages.load(std::memory_order_relaxed), gStatPlain.load(std::memory_order_relaxed),
          gStatCoded.load(std::memory_order_relaxed)};
}
