// The compression dispatch and its codec wrappers.
#include "Tessel/KComp.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <optional>

#include "Platform/PlatError.h"
#include "Platform/PlatLock.h"
#include "Platform/PlatThread.h"
#include "Tessel/KAdpcm.h"
#include "Tessel/KCodec.h"
#include "Tessel/KCodecConfig.h"
#include "Tessel/KErr.h"
#include "Tessel/KHuff.h"
#include "Tessel/KImplode.h"
#include "Tessel/KMem.h"

namespace {

// ---- zlib over an area of our own -----------------------------------------

struct ZArea {
  u8* base;
  u32 size;
  // Only ever grows: blocks taken from the area are given back together with the whole area.
  u32 used;
};

// Hands out pieces of the area in sequence and turns to the heap once a request no longer fits.
// Sizes are rounded up to 16, so 100 bytes take 112 and the next block keeps the same alignment.
voidpf ZAlloc(voidpf opaque, uInt items, uInt size) {
  auto* area = static_cast<ZArea*>(opaque);
  u64 n = (static_cast<u64>(items) * size + 15) & ~static_cast<u64>(15);
  // The cap makes the narrowing to 32 bits below lossless.
  if (n > 0x7FFFFFFF) return Z_NULL;
  if (area->used + n <= area->size) {
    void* p = area->base + area->used;
    area->used += static_cast<u32>(n);
    return p;
  }
  return KMemAlloc(static_cast<u32>(n), __FILE__, __LINE__, 0);
}

// The address tells where a block came from: inside the area nothing is done, anything else goes
// back to the heap.
void ZFree(voidpf opaque, voidpf p) {
  auto* area = static_cast<ZArea*>(opaque);
  auto* b = static_cast<u8*>(p);
  if (b >= area->base && b < area->base + area->size) return;
  KMemFree(p, __FILE__, __LINE__, 0);
}

u32 InflateStage(void* out, u32* outSize, const void* in, u32 inSize) {
  alignas(16) u8 stack[KCOMP_INFLATE_AREA];
  ZArea area{stack, sizeof(stack), 0};
  z_stream zs{};
  zs.zalloc = ZAlloc;
  zs.zfree = ZFree;
  zs.opaque = &area;
  zs.next_in = static_cast<Bytef*>(const_cast<void*>(in));
  zs.avail_in = inSize;
  zs.next_out = static_cast<Bytef*>(out);
  zs.avail_out = *outSize;
  if (inflateInit(&zs) != Z_OK) return KCODEC_BAD_DATA;
  // All input and all output room are given at once, so one call must reach the end of the stream.
  int r = inflate(&zs, Z_FINISH);
  u32 produced = *outSize - zs.avail_out;
  inflateEnd(&zs);
  if (r == Z_STREAM_END) {
    *outSize = produced;
    return KCODEC_OK;
  }
  // zlib reports the same code for a full output and for exhausted input; the remaining output
  // room tells them apart.
  if (r == Z_BUF_ERROR && zs.avail_out == 0) return KCODEC_NO_ROOM;
  return r == Z_BUF_ERROR ? KCODEC_TRUNCATED : KCODEC_BAD_DATA;
}

u32 DeflateStage(void* out, u32* outSize, const void* in, u32 inSize, u32*, i32 level) {
  // Level 1 asks for zlib's strongest setting, level 2 for its fastest, and any other value for
  // its default.
  int zlevel = level == 1 ? 9 : level == 2 ? 1 : Z_DEFAULT_COMPRESSION;
  ZArea area{static_cast<u8*>(KMemAlloc(KCOMP_DEFLATE_AREA, __FILE__, __LINE__, 0)), KCOMP_DEFLATE_AREA, 0};
  z_stream zs{};
  zs.zalloc = ZAlloc;
  zs.zfree = ZFree;
  zs.opaque = &area;
  zs.next_in = static_cast<Bytef*>(const_cast<void*>(in));
  zs.avail_in = inSize;
  zs.next_out = static_cast<Bytef*>(out);
  zs.avail_out = *outSize;
  u32 status = KCODEC_NO_ROOM;
  if (deflateInit(&zs, zlevel) == Z_OK) {
    // Any result but the end of the stream counts as no room. *outSize is then left as it was, and
    // KCompCompress goes on without this stage.
    if (deflate(&zs, Z_FINISH) == Z_STREAM_END) {
      *outSize = static_cast<u32>(zs.total_out);
      status = KCODEC_OK;
    }
    deflateEnd(&zs);
  } else {
    status = KCODEC_INVALID_ARG;
  }
  // Must follow deflateEnd, since the stream's state lies in this area.
  KMemFree(area.base, __FILE__, __LINE__, 0);
  return status;
}

// ---- the other wrappers ---------------------------------------------------

u32 ExplodeStage(void* out, u32* outSize, const void* in, u32 inSize) { return KExplodeBuffer(out, outSize, in, inSize); }

u32 ImplodeStage(void* out, u32* outSize, const void* in, u32 inSize, u32* hint, i32) {
  u32 mode = *hint == KCOMP_HINT_TEXT ? KIMPLODE_TEXT : KIMPLODE_BINARY;
  // The dictionary grows with the input: 1000 bytes use 1024, 2000 use 2048 and 5000 use 4096.
  u32 dict = inSize < 1536 ? 1024 : inSize < 3072 ? 2048 : 4096;
  *hint = 0;
  return KImplodeBuffer(out, outSize, in, inSize, mode, dict);
}

u32 HuffmanDecodeStage(void* out, u32* outSize, const void* in, u32 inSize) {
  return KHuffDecompress(out, outSize, in, inSize);
}

// Here the hint is the Huffman type, either the caller's or the one an ADPCM stage set just
// before.
u32 HuffmanEncodeStage(void* out, u32* outSize, const void* in, u32 inSize, u32* hint, i32) {
  return KHuffCompress(out, outSize, in, inSize, *hint);
}

u32 AdpcmMonoDecodeStage(void* out, u32* outSize, const void* in, u32 inSize) {
  return KAdpcmDecompress(out, outSize, in, inSize, 1);
}

u32 AdpcmStereoDecodeStage(void* out, u32* outSize, const void* in, u32 inSize) {
  return KAdpcmDecompress(out, outSize, in, inSize, 2);
}

u32 AdpcmEncode(void* out, u32* outSize, const void* in, u32 inSize, u32* hint, i32 level, u32 channels) {
  u32 bits = KAdpcmBitsForLevel(level);
  u32 status = KAdpcmCompress(out, outSize, in, inSize, channels, bits);
  // Changed only on success, so when ADPCM is dropped the Huffman stage still sees the caller's
  // hint.
  if (status == KCODEC_OK) *hint = KAdpcmHuffmanTypeForBits(bits);
  return status;
}

u32 AdpcmMonoEncodeStage(void* out, u32* outSize, const void* in, u32 inSize, u32* hint, i32 level) {
  return AdpcmEncode(out, outSize, in, inSize, hint, level, 1);
}

u32 AdpcmStereoEncodeStage(void* out, u32* outSize, const void* in, u32 inSize, u32* hint, i32 level) {
  return AdpcmEncode(out, outSize, in, inSize, hint, level, 2);
}

using DecodeFn = u32 (*)(void* out, u32* outSize, const void* in, u32 inSize);
using EncodeFn = u32 (*)(void* out, u32* outSize, const void* in, u32 inSize, u32* hint, i32 level);

struct CodecRow {
  u32 bit;
  EncodeFn encode;
  DecodeFn decode;
};

// In the order of encoding; decoding walks it from the last row up.
constexpr CodecRow kCodecs[] = {
    {KCOMP_ADPCM_MONO, AdpcmMonoEncodeStage, AdpcmMonoDecodeStage},      // samples -> ADPCM codes
    {KCOMP_ADPCM_STEREO, AdpcmStereoEncodeStage, AdpcmStereoDecodeStage},  // interleaved samples -> codes
    {KCOMP_HUFFMAN, HuffmanEncodeStage, HuffmanDecodeStage},             // bytes -> adaptive Huffman
    {KCOMP_ZLIB, DeflateStage, InflateStage},                            // bytes -> zlib stream
    {KCOMP_IMPLODE, ImplodeStage, ExplodeStage},                         // bytes -> implode stream
};
constexpr u32 kCodecCount = sizeof(kCodecs) / sizeof(kCodecs[0]);

// ---- the scratch buffer ---------------------------------------------------

struct Scratch {
  // Guards the fields below. It is held while a lease is taken or returned, not while the buffer
  // is in use.
  PlatCritSect lock;
  u8* data = nullptr;
  u32 size = 0;
  u32 owner = 0;  // thread using the shared buffer
  bool busy = false;
};

Scratch& TheScratch() {
  static Scratch scratch;
  return scratch;
}

// One shared buffer that only grows; a call that finds it busy gets a
// private one, so a decode never waits for another.
class ScratchLease {
 public:
  explicit ScratchLease(u32 size) {
    Scratch& s = TheScratch();
    PlatCritSectLock hold(s.lock);
    // This also covers a second lease on the same thread, which must not share the first one's
    // bytes.
    if (s.data && s.busy) {
      m_data = static_cast<u8*>(KMemAlloc(size, __FILE__, __LINE__, 0));
      m_private = true;
      return;
    }
    if (!s.data || s.size < size) {
      // The old contents are not carried over, so a lease must be treated as uninitialised memory.
      if (s.data) KMemFree(s.data, __FILE__, __LINE__, 0);
      s.data = static_cast<u8*>(KMemAlloc(size, __FILE__, __LINE__, KMEM_FLAG_NO_LEAK));
      s.size = size;
    }
    s.busy = true;
    s.owner = PlatThreadCurrentId();
    m_data = s.data;
  }
  // A private buffer is freed, while the shared one stays allocated for the next lease.
  ~ScratchLease() {
    if (m_private) {
      KMemFree(m_data, __FILE__, __LINE__, 0);
      return;
    }
    Scratch& s = TheScratch();
    PlatCritSectLock hold(s.lock);
    s.busy = false;
    s.owner = 0;
  }
  ScratchLease(const ScratchLease&) = delete;
  ScratchLease& operator=(const ScratchLease&) = delete;
  u8* Data() const { return m_data; }

 private:
  u8* m_data = nullptr;
  bool m_private = false;
};

bool Overlaps(const void* a, u32 aSize, const void* b, u32 bSize) {
  auto x = reinterpret_cast<std::uintptr_t>(a);
  auto y = reinterpret_cast<std::uintptr_t>(b);
  // The ranges are half open, so neighbours do not overlap: 10 bytes at 100 and a block starting
  // at 110 are separate.
  return x < y + bSize && y < x + aSize;
}

u32 CountCodecs(u32 mask) {
  u32 n = 0;
  for (const CodecRow& row : kCodecs) n += (mask & row.bit) != 0;
  return n;
}

}  // namespace

BOOL KCompDecompress(void* out, u32* outSize, const void* in, u32 inSize, const char*) {
  // *outSize is the exact size of the original data, not merely the room available, and packed
  // data is never larger than that.
  if (!out || !outSize || !in || !inSize || *outSize < inSize) {
    KErrSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return 0;
  }
  const u32 expected = *outSize;
  // Equal sizes mean the data was stored as it is, without a leading mask byte. KCompCompress
  // keeps to this by making packed output at least one byte shorter.
  if (inSize == expected) {
    if (out != in) std::memmove(out, in, inSize);
    return 1;
  }
  const auto* src = static_cast<const u8*>(in);
  u32 mask = src[0];
  if (mask & ~static_cast<u32>(KCOMP_ALL)) {
    *outSize = 0;
    return 0;
  }
  ++src;
  --inSize;

  u32 left = CountCodecs(mask);
  // A single stage can write straight to out unless that would overwrite its own input; a chain
  // needs a second buffer to alternate with.
  bool needScratch = left >= 2 || (left == 1 && Overlaps(out, expected, src, inSize));
  std::optional<ScratchLease> lease;
  if (needScratch) lease.emplace(expected);
  u8* scratch = lease ? lease->Data() : nullptr;

  const u8* cur = src;
  u32 curSize = inSize;
  bool ok = true;
  for (u32 i = kCodecCount; i-- > 0 && ok;) {
    const CodecRow& row = kCodecs[i];
    if (!(mask & row.bit)) continue;
    --left;
    // The parity of the stages left makes the last one land in out: three stages go to out,
    // scratch, out.
    u8* dest = (left & 1) ? scratch : static_cast<u8*>(out);
    // When decoding in place, the planned target may hold the input, and the other buffer is used
    // instead. Three stages then go to scratch, out, scratch, and the final move brings the result
    // to out.
    if (Overlaps(dest, expected, cur, curSize)) dest = dest == scratch ? static_cast<u8*>(out) : scratch;
    // Each stage may fill the full final size, so an intermediate result larger than that fails.
    u32 size = expected;
    ok = row.decode(dest, &size, cur, curSize) == KCODEC_OK;
    cur = dest;
    curSize = size;
  }
  // A shorter result is refused as well. This also catches a mask of 0, where the bytes behind the
  // mask are fewer than expected.
  if (ok && curSize != expected) ok = false;
  if (ok && cur != out) std::memmove(out, cur, curSize);
  // The scratch buffer may hold the result until the move above, so the lease ends only here.
  lease.reset();
  if (!ok) {
    *outSize = 0;
    KErrSetLastError(PLAT_ERROR_INVALID_DATA);
    return 0;
  }
  *outSize = curSize;
  return 1;
}

BOOL KCompDecompressSimple(void* out, u32* outSize, const void* in, u32 inSize) {
  return KCompDecompress(out, outSize, in, inSize, nullptr);
}

BOOL KCompCompress(void* out, u32* outSize, const void* in, u32 inSize, u32 mask, u32* hint, i32 level) {
  if (!out || !outSize || !in || !inSize || *outSize < inSize) {
    KErrSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (mask & ~static_cast<u32>(KCOMP_ALL)) return 0;
  if ((mask & KCOMP_ADPCM_MONO) && (mask & KCOMP_ADPCM_STEREO)) {
    KErrSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return 0;
  }
  u32 localHint = 0;
  // Stages read and write the hint without checking it, so they need a real variable.
  if (!hint) hint = &localHint;

  u32 left = CountCodecs(mask);
  // The first byte is kept for the mask, and stages write behind it.
  u8* const body = static_cast<u8*>(out) + 1;
  bool needScratch = left >= 2 || (left == 1 && Overlaps(body, inSize, in, inSize));
  std::optional<ScratchLease> lease;
  if (needScratch) lease.emplace(inSize);
  u8* scratch = lease ? lease->Data() : nullptr;

  const u8* cur = static_cast<const u8*>(in);
  u32 curSize = inSize;
  for (const CodecRow& row : kCodecs) {
    if (!(mask & row.bit)) continue;
    --left;
    u8* dest = (left & 1) ? scratch : body;
    if (Overlaps(dest, inSize, cur, curSize)) dest = dest == scratch ? body : scratch;
    // One byte less than the input leaves space for the mask, so body never runs past inSize bytes
    // of out.
    u32 size = curSize - 1;
    // A stage must save at least two bytes to be kept: from 100 bytes, 98 is accepted and 99 is
    // not. With the mask byte added the total is still below the input size.
    if (row.encode(dest, &size, cur, curSize, hint, level) == KCODEC_OK && size + 1 < curSize) {
      cur = dest;
      curSize = size;
    } else {
      // Clearing the bit makes the mask name just the stages that were applied. cur is unchanged,
      // so the next stage works on the same data.
      mask &= ~row.bit;
    }
  }
  if (mask) {
    // A dropped stage upsets the alternation, so the last good result may be in the scratch
    // buffer.
    if (cur != body) std::memmove(body, cur, curSize);
    static_cast<u8*>(out)[0] = static_cast<u8>(mask);
    *outSize = curSize + 1;
  } else {
    // No stage was kept, so cur never left in, and no target was allowed to overlap it. The input
    // is therefore still whole, even when compressing in place.
    if (out != in) std::memmove(out, in, inSize);
    *outSize = inSize;
  }
  lease.reset();
  return 1;
}
