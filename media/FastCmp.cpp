/*
 * Draws run-coded cel frames into 8-bit buffers and codes plain pixels into such runs. The draw
 * calls check the geometry, step over hidden rows and walk the runs, stopping after the asked
 * number of row ends rather than at a data length. Two process-wide switches pick the inner loop
 * for frames: gGeneric forces the per-pixel routine and is tested first, then gWide sends plain
 * and single-map draws to the vector routine. The encoders turn pixel 0 into skips, so 0 means
 * transparent in their input, and close each finished row with 0x80, which the walkers rely on.
 */
#include "media/FastCmp.h"

#include <cstdlib>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VQ_FASTCMP_WIDE 1
#endif

#include "Source/Corbel/Src/ErrorManager.h"
#include "Source/Corbel/Src/MemPool.h"
#include "media/VqCMPCel.h"

namespace {

// Only the exact text "1" turns the switch on; unset, empty or "10" gives 0.
u32 GenericFromEnvironment() {
  const char* v = std::getenv("VQ_FASTCMP_GENERIC");
  return v && v[0] == '1' && v[1] == 0 ? 1u : 0u;
}

u32 gGeneric = GenericFromEnvironment();

#ifdef VQ_FASTCMP_WIDE
// Both instruction sets are needed, for the masked byte moves and for the byte table lookups.
// BlitWide may run only while this is 1.
u32 gWide = __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi") ? 1u : 0u;
#else
u32 gWide = 0;
#endif

// Each specialised op maps one pixel; runs of them go eight at a time.
// Ops that read the destination cannot redo pixels, so only the others
// finish a run with an overlapping group of eight.
struct OpCopy {};
struct OpMap {
  static constexpr bool kReadsDest = false;
  const u8* a;
  u8 One(u8, u8 s) const { return a[s]; }
};
struct OpMapTwice {
  static constexpr bool kReadsDest = false;
  const u8* a;
  const u8* c;
  // Map C comes first: with c[5] = 9, source pixel 5 becomes a[9].
  u8 One(u8, u8 s) const { return a[c[s]]; }
};
struct OpBlend {
  static constexpr bool kReadsDest = true;
  const u8* b;
  // The table is 256 rows of 256 bytes, the row chosen by the destination: d = 2, s = 5 reads
  // b[517].
  u8 One(u8 d, u8 s) const { return b[d * 256u + s]; }
};
// Serves any single map followed by a blend; FastCmpDrawFrame puts map C into a when there is no
// map A.
struct OpBlendMap {
  static constexpr bool kReadsDest = true;
  const u8* a;
  const u8* b;
  u8 One(u8 d, u8 s) const { return b[d * 256u + a[s]]; }
};
// The one per-pixel routine: every table tested at every pixel.
struct OpGeneric {
  const u8* a;
  const u8* b;
  const u8* c;
  void operator()(u8& d, u8 s) const {
    u32 v = s;
    // With both A and B given, C is left out. FastCmpDrawFrame picks its specialised op by the
    // same rule, so the two paths must change together.
    if (a && b) {
      d = b[d * 256u + a[v]];
      return;
    }
    if (c) v = c[v];
    if (a) v = a[v];
    d = b ? b[d * 256u + v] : static_cast<u8>(v);
  }
};

// As a non-template overload this wins over the template below, which OpGeneric could not use: it
// has neither One nor kReadsDest.
inline void Literal(u8* d, const u8* s, u32 n, OpGeneric op) {
  for (u32 i = 0; i < n; ++i) op(d[i], s[i]);
}

// The restrict promise holds only while the runs and the destination buffer are separate memory.
template <class Op>
inline void Eight(u8* __restrict d, const u8* __restrict s, Op op) {
  d[0] = op.One(d[0], s[0]); d[1] = op.One(d[1], s[1]); d[2] = op.One(d[2], s[2]); d[3] = op.One(d[3], s[3]);
  d[4] = op.One(d[4], s[4]); d[5] = op.One(d[5], s[5]); d[6] = op.One(d[6], s[6]); d[7] = op.One(d[7], s[7]);
}

template <class Op>
inline void Literal(u8* d, const u8* s, u32 n, Op op) {
  u32 i = 0;
  if constexpr (Op::kReadsDest) {
    for (; i + 8 <= n; i += 8) Eight(d + i, s + i, op);
    // The rest goes singly: an overlapping group would blend pixels that are already blended.
    for (; i < n; ++i) d[i] = op.One(d[i], s[i]);
  } else if (n >= 8) {
    // The last group overlaps the one before it; mapping a pixel twice gives the same.
    for (; i + 8 < n; i += 8) Eight(d + i, s + i, op);
    // With n = 10 the loop does pixels 0-7 and this does 2-9. With n = 16 the loop stops after one
    // group and this does the second.
    Eight(d + n - 8, s + n - 8, op);
  } else {
    for (; i < n; ++i) d[i] = op.One(0, s[i]);
  }
}

// Plain runs move sixteen bytes at a time; the last move overlaps the one
// before it instead of finishing byte by byte.
inline void Literal(u8* d, const u8* s, u32 n, OpCopy) {
  if (n >= 16) {
    u32 i = 0;
    for (; i + 16 < n; i += 16) std::memcpy(d + i, s + i, 16);
    // With n = 40 the moves start at 0, 16 and 24.
    std::memcpy(d + n - 16, s + n - 16, 16);
  } else if (n >= 8) {
    std::memcpy(d, s, 8);
    std::memcpy(d + n - 8, s + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(d, s, 4);
    std::memcpy(d + n - 4, s + n - 4, 4);
  } else if (n) {
    // Covers one to three pixels without a branch: n = 1 writes pixel 0 three times, n = 2 writes
    // 0, 1, 1 and n = 3 writes 0, 1, 2.
    d[0] = s[0];
    d[n / 2] = s[n / 2];
    d[n - 1] = s[n - 1];
  }
}

// dest is where the frame's first column lands in the first row drawn, and step is the signed
// distance to the next row. x is that column's position in the units of left and right; it serves
// clipping only and does not move dest.
template <bool Clip, class Op>
void Blit(const u8* runs, u8* dest, i32 rows, i64 step, i32 x, i32 left, i32 right, Op op) {
  for (i32 r = 0; r < rows; ++r) {
    u8* d = dest;
    i32 col = x;
    for (;;) {
      u32 b = *runs++;
      if (b == 0x80) break;
      if (b > 0x80) {
        // 0x85 moves five pixels on and leaves them untouched.
        b &= 0x7F;
        d += b;
        col += static_cast<i32>(b);
        continue;
      }
      if (!Clip) {
        Literal(d, runs, b, op);
      } else {
        // With left = 10, right = 12 and a run of 5 at column 8, from is 2 and to is 4, so columns
        // 10 and 11 are drawn. A run wholly outside gives from >= to, which must be caught before
        // the unsigned cast.
        i32 from = left - col > 0 ? left - col : 0;
        i32 to = right - col < static_cast<i32>(b) ? right - col : static_cast<i32>(b);
        if (from < to) Literal(d + from, runs + from, static_cast<u32>(to - from), op);
      }
      // The whole run is passed over even when clipped, since its pixel bytes are still in the
      // stream.
      runs += b;
      d += b;
      col += static_cast<i32>(b);
    }
    // Steps from the row's start, not from d: a row may end early because trailing transparent
    // pixels are not coded.
    dest += step;
  }
}

// Turns the run-time flag into a template argument, so unclipped draws skip the clip arithmetic on
// each run.
template <class Op>
void Pick(bool clip, const u8* runs, u8* dest, i32 rows, i64 step, i32 x, i32 left, i32 right, Op op) {
  if (clip)
    Blit<true>(runs, dest, rows, step, x, left, right, op);
  else
    Blit<false>(runs, dest, rows, step, x, left, right, op);
}

#ifdef VQ_FASTCMP_WIDE
// Plain and lit runs 64 pixels per move, the end of a run masked (masked lanes
// neither read nor write), so no branch on the run's length; lit runs look
// their pixels up in the table held in four vector registers.
template <bool Map>
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void BlitWide(const u8* runs, u8* dest, i32 rows, i64 step,
                                                                      i32 x, i32 left, i32 right, bool clip,
                                                                      const u8* a) {
  __m512i t0 = _mm512_setzero_si512(), t1 = t0, t2 = t0, t3 = t0;
  // Only the mapping variant reads a, so plain copies may pass null.
  if (Map) {
    t0 = _mm512_loadu_si512(a);
    t1 = _mm512_loadu_si512(a + 64);
    t2 = _mm512_loadu_si512(a + 128);
    t3 = _mm512_loadu_si512(a + 192);
  }
  for (i32 r = 0; r < rows; ++r) {
    u8* d = dest;
    i32 col = x;
    for (;;) {
      u32 b = *runs++;
      if (b == 0x80) break;
      if (b > 0x80) {
        b &= 0x7F;
        d += b;
        col += static_cast<i32>(b);
        continue;
      }
      i32 from = 0, to = static_cast<i32>(b);
      if (clip) {
        if (left - col > from) from = left - col;
        if (right - col < to) to = right - col;
      }
      // A run has at most 127 pixels, so this takes two moves at most.
      for (i32 i = from; i < to; i += 64) {
        const u32 k = to - i < 64 ? static_cast<u32>(to - i) : 64u;
        // A shift by 64 is undefined, so the full mask is a case of its own; k = 3 gives the mask
        // 7.
        const __mmask64 m = k == 64 ? ~0ull : (1ull << k) - 1;
        const __m512i idx = _mm512_maskz_loadu_epi8(m, runs + i);
        if (!Map) {
          _mm512_mask_storeu_epi8(d + i, m, idx);
          continue;
        }
        // The lookup uses the low seven bits of the index, so both table halves are read and the
        // top bit picks one. Index 200 has low bits 72, and the upper half yields a[128 + 72].
        const __m512i lo = _mm512_permutex2var_epi8(t0, idx, t1);
        const __m512i hi = _mm512_permutex2var_epi8(t2, idx, t3);
        _mm512_mask_storeu_epi8(d + i, m, _mm512_mask_blend_epi8(_mm512_movepi8_mask(idx), lo, hi));
      }
      runs += b;
      d += b;
      col += static_cast<i32>(b);
    }
    dest += step;
  }
}
#endif

void PickMap(bool clip, const u8* runs, u8* dest, i32 rows, i64 step, i32 x, i32 left, i32 right, const u8* a) {
#ifdef VQ_FASTCMP_WIDE
  if (gWide) {
    BlitWide<true>(runs, dest, rows, step, x, left, right, clip, a);
    return;
  }
#endif
  Pick(clip, runs, dest, rows, step, x, left, right, OpMap{a});
}

void PickCopy(bool clip, const u8* runs, u8* dest, i32 rows, i64 step, i32 x, i32 left, i32 right) {
#ifdef VQ_FASTCMP_WIDE
  if (gWide) {
    BlitWide<false>(runs, dest, rows, step, x, left, right, clip, nullptr);
    return;
  }
#endif
  Pick(clip, runs, dest, rows, step, x, left, right, OpCopy{});
}

}  // namespace

// Returns the first byte of row n. Literal pixels have to be jumped over because a pixel may
// itself be 0x80: in 02 80 41 80 only the last byte ends the row. There is no end check, so the
// caller keeps n within the frame's rows.
const u8* FastCmpSkipRows(const u8* runs, u32 n) {
  while (n) {
    u32 b = *runs++;
    if (b == 0x80)
      --n;
    else if (b < 0x80)
      runs += b;
  }
  return runs;
}

void FastCmpDrawFrame(const CelFrame* frame, u8* dest, i32 x, i32 left, i32 right, i32 pitch, i32 skip, i32 rows,
                      const u8* a, const u8* b, const u8* c) {
  const i32 width = static_cast<i32>(VqCMPCelGetWidth(frame));
  const i64 height = VqCMPCelGetHeight(frame);
  // The sum is taken in 64 bits so that a large skip plus rows cannot wrap past the check.
  if (pitch < width || skip < 0 || rows < 0 || static_cast<i64>(skip) + rows > height) ERROR_HALT(__LINE__);
  const u8* runs = FastCmpSkipRows(VqCMPCelGetData(frame), static_cast<u32>(skip));
  // Without the flip bit the rows are stored bottom up, so dest is the lowest row drawn and the
  // walk climbs the buffer.
  const i64 step = (VqCMPCelGetFlip(frame) & 1) ? pitch : -static_cast<i64>(pitch);
  // left and right both 0 mean no clipping. A frame that lies inside drops the clip work; one
  // ending exactly at right still takes the clipped path, with the same pixels.
  const bool clip = !(left == 0 && right == 0) && !(x >= left && x + width < right);
  if (gGeneric) {
    // The generic path clips in any case, so no clipping becomes very wide limits, halved to keep
    // left - col and right - col from overflowing.
    const bool none = left == 0 && right == 0;
    Blit<true>(runs, dest, rows, step, x, none ? INT32_MIN / 2 : left, none ? INT32_MAX / 2 : right,
               OpGeneric{a, b, c});
    return;
  }
  if (a && b)
    Pick(clip, runs, dest, rows, step, x, left, right, OpBlendMap{a, b});
  else if (a && c)
    Pick(clip, runs, dest, rows, step, x, left, right, OpMapTwice{a, c});
  else if (a)
    PickMap(clip, runs, dest, rows, step, x, left, right, a);
  else if (c && b)
    Pick(clip, runs, dest, rows, step, x, left, right, OpBlendMap{c, b});
  else if (c)
    PickMap(clip, runs, dest, rows, step, x, left, right, c);
  else if (b)
    Pick(clip, runs, dest, rows, step, x, left, right, OpBlend{b});
  else
    PickCopy(clip, runs, dest, rows, step, x, left, right);
}

// Draws every second coded row, each one row higher and one pixel further left, which gives a
// slanted shape of half the height. The literal bytes serve as a mask only; their colours are not
// read. With a shade table the destination is looked up in column value, without one it is filled
// with value.
void FastCmpDrawShadow(const CelFrame* frame, u8* dest, i32 x, i32 left, i32 right, i32 pitch, i32 skip, i32 rows,
                       const u8* shade, u32 value) {
  const i32 width = static_cast<i32>(VqCMPCelGetWidth(frame));
  const i64 height = VqCMPCelGetHeight(frame);
  // An odd last row counts: height 5 allows three shadow rows (coded rows 0, 2, 4), height 4
  // allows two.
  if (pitch < width || skip < 0 || rows < 0 || 2 * (static_cast<i64>(skip) + rows) > height + 1) ERROR_HALT(__LINE__);
  const bool noClip = left == 0 && right == 0;
  // skip counts shadow rows, each worth two coded ones.
  const u8* runs = FastCmpSkipRows(VqCMPCelGetData(frame), 2u * static_cast<u32>(skip));
  const u8 plain = static_cast<u8>(value);
  for (i32 r = 0; r < rows; ++r) {
    u8* d = dest;
    i32 col = x;
    for (;;) {
      u32 b = *runs++;
      if (b == 0x80) break;
      if (b > 0x80) {
        b &= 0x7F;
        d += b;
        col += static_cast<i32>(b);
        continue;
      }
      i32 from = 0, to = static_cast<i32>(b);
      if (!noClip) {
        if (left - col > from) from = left - col;
        if (right - col < to) to = right - col;
      }
      for (i32 i = from; i < to; ++i) d[i] = shade ? shade[d[i] * 256u + (value & 0xFF)] : plain;
      runs += b;
      d += b;
      col += static_cast<i32>(b);
    }
    // Passes over the undrawn row, if there is one: after coded row 4 of 5 the data ends.
    if (2 * (static_cast<i64>(skip) + r) + 1 < height) runs = FastCmpSkipRows(runs, 1);
    // dest and x move left together, or the clip limits would drift against the picture.
    dest -= static_cast<i64>(pitch) + 1;
    --x;
  }
}

u64 FastCmpEncodeRows(const u8* pixels, u32 pitch, u32 width, u32 height, u32 flip, u8* out, u64 capacity) {
  if ((!pixels && width && height) || (!out && capacity)) ERROR_HALT(__LINE__);
  u64 n = 0;
  // Counts bytes even when they no longer fit, so a result above capacity tells the caller that
  // out is incomplete.
  auto put = [&](u8 b) {
    if (n < capacity) out[n] = b;
    ++n;
  };
  for (u32 r = 0; r < height; ++r) {
    const u8* row = pixels + static_cast<u64>((flip & 1) ? r : height - 1 - r) * pitch;
    u32 c = 0;
    while (c < width && n <= capacity) {
      if (row[c] == 0) {
        u32 k = 0;
        while (c + k < width && row[c + k] == 0 && k < 127) ++k;
        u32 rest = c + k;
        while (rest < width && row[rest] == 0) ++rest;
        // Trailing zeros are dropped, as the row end covers them: 0 0 7 7 0 becomes 82 02 07 07
        // 80.
        if (rest == width) break;
        // k is 1 to 127 here, so a skip cannot come out as 0x80. A gap of 200 becomes two skips,
        // FF C9.
        put(static_cast<u8>(0x80 + k));
        c += k;
      } else {
        u32 k = 0;
        while (c + k < width && row[c + k] != 0 && k < 127) ++k;
        put(static_cast<u8>(k));
        if (n + k <= capacity) std::memcpy(out + n, row + c, k);
        n += k;
        c += k;
      }
    }
    put(0x80);
    if (n > capacity) return n;
  }
  return n;
}

u8* FastCmpEncodeFrame(const u8* pixels, u32 width, u32 height, u32 flip, u32* outLength) {
  if (!outLength || (!pixels && width && height)) ERROR_HALT(__LINE__);
  // The worst case per row is two bytes a pixel (a run of one) plus the row end, so the runs fit.
  // The caller frees the buffer with MEM_FREE.
  u64 capacity = (2ull * width + 1) * height;
  if (capacity > 0x7FFFFFFF) ERROR_HALT(__LINE__);
  u8* out = static_cast<u8*>(MEM_ALLOC(capacity ? static_cast<u32>(capacity) : 1u));
  *outLength = static_cast<u32>(FastCmpEncodeRows(pixels, width, width, height, flip, out, capacity));
  return out;
}

namespace {

CelFrame* EncodedFrame(const u8* pixels, u32 flip, u32 width, u32 height, i32 offsetX, i32 offsetY) {
  u32 length = 0;
  u8* runs = FastCmpEncodeFrame(pixels, width, height, flip, &length);
  CelFrame* f = VqCMPCelFrameAlloc(flip, width, height, offsetX, offsetY, runs, length, nullptr, 0);
  // The runs are gone after this, so the frame must hold its own copy.
  MEM_FREE(runs);
  return f;
}

}  // namespace

void FastCmpEncodeCelList(const CelList* list, CelFile* cel) {
  if (!list || !cel || cel->image || !cel->frames || cel->directions != list->directions ||
      static_cast<u64>(cel->directions) * cel->framesPerDir != list->frames.size())
    ERROR_HALT(__LINE__);
  if (list->flags & CEL_FLAG_RAW24) ERROR_HALT(__LINE__);
  for (u32 i = 0; i < list->frames.size(); ++i) {
    const CelListEntry& e = list->frames[i];
    // List order differs from slot order, so the index goes through the mapping; a slot already
    // filled is fatal, which also catches two entries landing in one place.
    CelFrame*& slot = cel->frames[VqCMPCelListFrameSlot(i, cel->directions, cel->framesPerDir)];
    if (slot) ERROR_HALT(__LINE__);
    slot = EncodedFrame(e.pixels, e.flip, e.width, e.height, e.offsetX, e.offsetY);
  }
}

void FastCmpEncodeRawCel(const CelFile* raw, CelFile* cel, u8 (*color)(u8, u8, u8), u32 keyColor) {
  if (!raw || !cel || !color || cel->image || !cel->frames || cel->directions != raw->directions ||
      cel->framesPerDir != raw->framesPerDir)
    ERROR_HALT(__LINE__);
  if (!(raw->flags & CEL_FLAG_RAW24)) ERROR_HALT(__LINE__);
  const u32 count = raw->directions * raw->framesPerDir;
  for (u32 i = 0; i < count; ++i) {
    const CelFrame* f = raw->frames[i];
    if (!f || cel->frames[i]) ERROR_HALT(__LINE__);
    const u32 w = VqCMPCelGetWidth(f), h = VqCMPCelGetHeight(f);
    // Three bytes a pixel must be present before the loop below reads them.
    if (static_cast<u64>(w) * h * 3 > VqCMPCelGetLength(f)) ERROR_HALT(__LINE__);
    u8* px = static_cast<u8*>(MEM_ALLOC(w * h != 0 ? w * h : 1));
    for (u32 k = 0; k < w * h; ++k) {
      const u8* p = f->pixels + 3 * k;
      // The first byte is the lowest: 10 20 30 compares as 0x302010. The top byte of keyColor is
      // ignored.
      if ((p[0] | p[1] << 8 | static_cast<u32>(p[2]) << 16) == (keyColor & 0xFFFFFF)) {
        px[k] = 0;
      } else {
        px[k] = color(p[0], p[1], p[2]);
        // 0 would be coded as a skip and leave a hole in the picture.
        if (px[k] == 0) ERROR_HALT(__LINE__);
      }
    }
    // Raw pixels are stored top row first; the coder reads rows per the flip bit.
    cel->frames[i] = EncodedFrame(px, VqCMPCelGetFlip(f), w, h, VqCMPCelGetOffsetX(f), VqCMPCelGetOffsetY(f));
    MEM_FREE(px);
  }
}

// Changes literal pixels in place, leaving run lengths, skips and the frame's length alone. A
// pixel mapped to 0 stays a literal and is not turned into a skip.
void FastCmpRemapFrame(CelFrame* frame, const u8* table) {
  if (!frame || !table) ERROR_HALT(__LINE__);
  u8* p = VqCMPCelGetData(frame);
  u8* end = p + VqCMPCelGetLength(frame);
  while (p < end) {
    u32 b = *p++;
    if (b < 0x80) {
      for (u32 i = 0; i < b && p < end; ++i, ++p) *p = table[*p];
    }
  }
}

void FastCmpToggleGenericPath() { gGeneric ^= 1u; }
u32 FastCmpIsGenericPath() { return gGeneric; }
// Asking for wide lookups on a processor without them leaves the setting 0. The returned value can
// be passed back to restore the earlier state.
u32 FastCmpSetWideLookups(u32 on) {
  const u32 was = gWide;
#ifdef VQ_FASTCMP_WIDE
  gWide = on && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi") ? 1u : 0u;
#else
  (void)on;
#endif
  return was;
}
