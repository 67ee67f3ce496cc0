// Implode: a hash-chain match finder over a sliding window, with one step of
// lazy matching, choosing for each stretch whichever of match or literals
// costs fewer bits.
#include <cstdint>
#include <cstring>
#include <new>

#include "Tessel/KCodecConfig.h"
#include "Tessel/KImplode.h"
#include "Tessel/KImplodeCodes.h"
#include "Tessel/KMem.h"

using namespace kimplode;

namespace {

// As large as the biggest dictionary, so after a slide each distance a match may use still lies
// inside the window.
constexpr u32 kKeep = 4096;          // bytes kept behind the position when the window slides
constexpr u32 kSlideAt = 2 * kKeep;  // slide once the position reaches this
// The spare 1024 bytes let a position just short of kSlideAt refill to a full lookahead without
// sliding.
constexpr u32 kWindowSize = kSlideAt + 1024;
constexpr u32 kLookahead = kMaxLength + 2;
constexpr u32 kHashSize = 4096;
constexpr u32 kChainSlots = 4096;  // a power of two, at least the largest dictionary
constexpr u32 kMaxChain = 96;
constexpr u32 kOutSize = 2048;

// The copy-length symbol of each length 2..518.
constexpr u32 LengthSymbol(u32 length) {
  u32 best = 0;
  for (u32 s = 0; s < 16; ++s)
    if (kLengthBase[s] <= length && length < kLengthBase[s] + (1u << kLengthExtra[s])) best = s;
  return best;
}

// Lives in the caller's work area. Between calls to Put, count stays below 8, and window bytes are
// valid only below end.
struct ImplodeState {
  KImplodeReadFn read;
  KImplodeWriteFn write;
  void* param;
  u32 mode;
  u32 dictBits;
  u32 dictSize;
  u64 bits;
  u32 count;
  u32 outPos;
  u32 pos;
  u32 end;
  bool eof;
  u16 head[kHashSize];    // newest position + 1 per 2-byte key, 0 = none
  u16 prev[kChainSlots];  // older position + 1 with the same key
  u8 window[kWindowSize];
  u8 out[kOutSize];

  // Appends the low n bits, LSB first. The value must have no bits set above n, or they would
  // corrupt the next code; n may be 0.
  void Put(u32 value, u32 n) {
    bits |= static_cast<u64>(value) << count;
    count += n;
    while (count >= 8) {
      out[outPos++] = static_cast<u8>(bits);
      bits >>= 8;
      count -= 8;
      if (outPos == kOutSize) FlushOut();
    }
  }
  void FlushOut() {
    u32 n = outPos;
    if (n) write(reinterpret_cast<char*>(out), &n, param);
    outPos = 0;
  }
  // Loops because a read may return less than asked. A count of 0, or one larger than the space
  // offered, ends the input for good.
  void Refill() {
    while (!eof && end < kWindowSize) {
      u32 size = kWindowSize - end;
      u32 got = read(reinterpret_cast<char*>(window + end), &size, param);
      if (got == 0 || got > kWindowSize - end) {
        eof = true;
        break;
      }
      end += got;
    }
  }
  // With pos 8200 and end 8700, 4604 bytes move down, leaving pos 4104 and end 4604.
  void Slide() {
    std::memmove(window, window + kKeep, end - kKeep);
    pos -= kKeep;
    end -= kKeep;
    // Entries are positions plus one, so 4097 becomes 1 (position 0), while 4096 named a dropped
    // byte and becomes 0.
    for (u16& h : head) h = h > kKeep ? static_cast<u16>(h - kKeep) : 0;
    // Links keep their slots, because the shift equals kChainSlots and a position masks to the
    // same slot before and after.
    for (u16& p : prev) p = p > kKeep ? static_cast<u16>(p - kKeep) : 0;
  }
  // Different pairs can share a key: 0x41 0x42 and 0x40 0x52 both give 0x452. With equal first
  // bytes, equal keys imply equal second bytes.
  static u32 Key(const u8* p) { return ((p[0] << 4) ^ p[1]) & (kHashSize - 1); }
  void Insert(u32 p) {
    if (p + 1 >= end) return;
    u32 k = Key(window + p);
    prev[p & (kChainSlots - 1)] = head[k];
    head[k] = static_cast<u16>(p + 1);
  }
  // The longest match at p within the dictionary; its length is 0 when none
  // of at least 2 bytes exists.
  u32 FindMatch(u32 p, u32* distance) const {
    u32 limit = end - p;
    if (limit > kMaxLength) limit = kMaxLength;
    if (limit < 2) return 0;
    const u8* cur = window + p;
    u32 bestLen = 0;
    u32 bestDist = 0;
    u32 chain = kMaxChain;
    // Runs from newest to oldest, so among equally long matches the nearest is kept, and the first
    // candidate out of reach ends the search.
    for (u32 c = head[Key(cur)]; c && chain; c = prev[(c - 1) & (kChainSlots - 1)], --chain) {
      u32 cand = c - 1;
      u32 dist = p - cand;
      if (cand >= p || dist > dictSize) break;
      const u8* m = window + cand;
      // A candidate that differs at index bestLen cannot beat the best so far. The read stays
      // below limit because a match of full length leaves the loop.
      if (m[bestLen] != cur[bestLen] || m[0] != cur[0]) continue;
      u32 len = 0;
      while (len < limit && m[len] == cur[len]) ++len;
      if (len == 2 && dist > 256) continue;  // a 2-byte copy reaches 256 bytes back at most
      if (len > bestLen) {
        bestLen = len;
        bestDist = dist;
        if (len == limit) break;
      }
    }
    *distance = bestDist;
    return bestLen >= 2 ? bestLen : 0;
  }
  u32 LiteralCost(u8 b) const { return 1 + (mode == KIMPLODE_BINARY ? 8 : kLiteralBits[b]); }
  // Must count exactly the bits PutMatch writes, or the choice against literals goes wrong.
  u32 MatchCost(u32 length, u32 distance) const {
    u32 sym = LengthSymbol(length);
    u32 lowBits = length == 2 ? 2 : dictBits;
    return 1 + kLengthBits[sym] + kLengthExtra[sym] + kDistanceBits[(distance - 1) >> lowBits] + lowBits;
  }
  // A tie goes to literals. In binary mode two literals cost 18 bits, so a 2-byte match must take
  // 17 or fewer.
  bool MatchPays(u32 p, u32 length, u32 distance) const {
    u32 literals = 0;
    for (u32 i = 0; i < length; ++i) literals += LiteralCost(window[p + i]);
    return MatchCost(length, distance) < literals;
  }
  void PutLiteral(u8 b) {
    Put(0, 1);
    if (mode == KIMPLODE_BINARY)
      Put(b, 8);
    else
      Put(kLiteralCodes[b], kLiteralBits[b]);
  }
  void PutLength(u32 length) {
    u32 sym = LengthSymbol(length);
    Put(1, 1);
    Put(kLengthCodes[sym], kLengthBits[sym]);
    Put(length - kLengthBase[sym], kLengthExtra[sym]);
  }
  void PutMatch(u32 length, u32 distance) {
    PutLength(length);
    u32 lowBits = length == 2 ? 2 : dictBits;
    // With 6 low bits, distance 300 is stored as 299: table index 4, then 43 in the low bits.
    u32 d = distance - 1;
    Put(kDistanceCodes[d >> lowBits], kDistanceBits[d >> lowBits]);
    Put(d & ((1u << lowBits) - 1), lowBits);
  }
};
static_assert(sizeof(ImplodeState) <= KIMPLODE_WORK_SIZE, "implode state fits its work area");

}  // namespace

u32 KImplode(KImplodeReadFn read, KImplodeWriteFn write, void* work, void* param, u32 mode, u32 dictSize) {
  if (!read || !write || !work || reinterpret_cast<std::uintptr_t>(work) % alignof(ImplodeState))
    return KCODEC_INVALID_ARG;
  u32 dictBits = dictSize == 1024 ? 4 : dictSize == 2048 ? 5 : dictSize == 4096 ? 6 : 0;
  if (!dictBits || mode > KIMPLODE_TEXT) return KCODEC_INVALID_ARG;
  // This leaves the members uninitialised, so each field read later is set below.
  auto* s = new (work) ImplodeState;
  s->read = read;
  s->write = write;
  s->param = param;
  s->mode = mode;
  s->dictBits = dictBits;
  s->dictSize = dictSize;
  s->bits = 0;
  s->count = 0;
  s->outPos = 0;
  s->pos = s->end = 0;
  s->eof = false;
  std::memset(s->head, 0, sizeof(s->head));
  std::memset(s->prev, 0, sizeof(s->prev));

  s->Put(mode, 8);
  s->Put(dictBits, 8);
  s->Refill();
  while (s->pos < s->end) {
    // Sliding comes first to make room for the refill.
    if (!s->eof && s->end - s->pos < kLookahead) {
      if (s->pos >= kSlideAt) s->Slide();
      s->Refill();
    }
    u32 p = s->pos;
    u32 dist;
    u32 len = s->FindMatch(p, &dist);
    if (len && !s->MatchPays(p, len, dist)) len = 0;
    if (len && len < 32 && p + 1 < s->end) {
      // One step of lazy matching: a longer match one byte on wins.
      s->Insert(p);
      u32 dist2;
      u32 len2 = s->FindMatch(p + 1, &dist2);
      if (len2 > len && s->MatchPays(p + 1, len2, dist2)) {
        s->PutLiteral(s->window[p]);
        // The longer match is not written yet; the next round searches p + 1 again and may defer
        // once more.
        s->pos = p + 1;
        continue;
      }
      s->PutMatch(len, dist);
      for (u32 i = 1; i < len; ++i) s->Insert(p + i);
      s->pos = p + len;
      continue;
    }
    if (len) {
      s->PutMatch(len, dist);
      // Positions inside the match are indexed too, so later matches can start there.
      for (u32 i = 0; i < len; ++i) s->Insert(p + i);
      s->pos = p + len;
    } else {
      s->PutLiteral(s->window[p]);
      s->Insert(p);
      s->pos = p + 1;
    }
  }
  s->PutLength(kEndLength);
  // Pads the last byte with zero bits: 3 pending bits get 5 more.
  if (s->count) s->Put(0, 8 - s->count);
  s->FlushOut();
  return KCODEC_OK;
}

u32 KImplodeBuffer(void* out, u32* outSize, const void* in, u32 inSize, u32 mode, u32 dictSize) {
  if (!outSize || (!out && *outSize) || (!in && inSize)) return KCODEC_INVALID_ARG;
  BufferIo io{static_cast<const u8*>(in), inSize, 0, static_cast<u8*>(out), *outSize, 0, false};
  void* work = KMemAlloc(KIMPLODE_WORK_SIZE, __FILE__, __LINE__, 0);
  u32 status = KImplode(BufferRead, BufferWrite, work, &io, mode, dictSize);
  KMemFree(work, __FILE__, __LINE__, 0);
  *outSize = io.outPos;
  if (status == KCODEC_OK && io.overflow) status = KCODEC_NO_ROOM;
  return status;
}

