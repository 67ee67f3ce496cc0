// Audio streams: a RIFF WAVE file played from its archive through a looping
// sound buffer that the read worker refills chunk by chunk as playback moves.
#include <cstring>

#include "Platform/PlatError.h"
#include "Platform/PlatSound.h"
#include "Platform/PlatTime.h"
#include "Tessel/KCoreOptions.h"
#include "Tessel/KErr.h"
#include "Tessel/KFile.h"
#include "Tessel/KFileInternal.h"

namespace {

// Each stream moves through its states under the file lock. Opening parses the wave header, sets
// up the ring and links a new record; the pump, run in each worker cycle, queues the prefill, then
// one chunk per pass as the cursor frees room. A served piece comes back to be copied into the
// ring, and enough of them start playback. The end of the data either rewinds a looping stream or
// leads through silence to the finished state. The stream list and each queued piece hold a
// reference, so a record outlives its closing while a read is still running.
constexpr u32 kDefaultAudioChunk = 16384;
constexpr u32 kStartThreshold = 65536;

BOOL Fail(u32 code) {
  KErrSetLastError(code);
  return 0;
}

u32 Min(u32 a, u32 b) { return a < b ? a : b; }

// Bytes from the write position forward to the play cursor: the room playback
// has freed. Equal positions mean a full ring (the pump never lets it run dry).
u32 Ahead(u32 play, u32 write, u32 size) { return (play + size - write) % size; }

AUDIOSTREAM* StreamOf(KFileState& g, const FILEREC* f) {
  for (AUDIOSTREAM* s = g.streams.Head(); s; s = g.streams.Next(s))
    if (s->file == f) return s;
  return nullptr;
}

// A piece ends on a sector boundary of its archive when that cut leaves some of it.
u32 AlignToSector(const FILEREC* f, u32 position, u32 length) {
  // With sectors of 4096, a piece of 16384 at 1000 would end at 17384; it is cut to end at 16384
  // and becomes 15384 long.
  if (!KCoreGetOption(KOPT_ALIGN_AUDIO_READS) || !f->archive) return length;
  u32 ss = f->archive->sectorSize;
  u64 end = (static_cast<u64>(position) + length) / ss * ss;
  // No boundary lies inside the piece, so it keeps its full length: a cut here would give a length
  // of zero or less.
  if (end <= position) return length;
  u32 cut = static_cast<u32>(end - position);
  return cut < length ? cut : length;
}

// The request takes its own references to the file and the stream, given back when it is freed. It
// has no group or owner tag, so cancelling finds it by its sound buffer.
void QueuePiece(KFileState& g, AUDIOSTREAM* s, u32 position, u32 length, u32 ringOffset, u32 now) {
  FILEREC* f = s->file;
  auto* r = KFileNewRecord<REQUEST>("REQUEST");
  r->file = f;
  ++f->refs;
  r->stream = s;
  ++s->refs;
  r->position = position;
  r->sortKey = f->archive ? f->block->dataPosition + position / 2 : position;
  // An urgent request that is already due skips the worker's pacing, and the longer it waits the
  // further it moves ahead of later ones.
  r->deadline = now;
  r->urgent = 1;
  r->soundBuffer = s->buffer;
  r->soundOffset = ringOffset;
  r->length = length;
  r->deleteWhenDone = 1;
  g.requests.LinkNode(r, TKLINK_BEFORE);
  // The slot is described when the piece is queued, before its bytes arrive. The ring offset must
  // be a multiple of the chunk for this index to hold.
  AUDIOSTREAM::Slot& slot = s->slots[ringOffset / s->chunk];
  slot.offset = position - s->dataPosition;
  slot.length = length;
}

// Brings the bytes played up to the play cursor; false when the cursor cannot be read.
bool RefreshPlayed(AUDIOSTREAM* s, u32* cursor) {
  u32 play = 0;
  if (s->buffer->GetCurrentPosition(&play, nullptr) != PLAT_DS_OK) return false;
  if (cursor) *cursor = play;
  if (s->state < STREAM_PLAYING) return true;
  // The step is taken modulo the ring: from 60000 to 4000 in a ring of 65536 is 9536 bytes. A full
  // lap between two calls would go unseen, so the cursor must be read more often than that.
  s->ringPlayed += (play + s->bufferSize - s->lastCursor) % s->bufferSize;
  s->lastCursor = play;
  u32 ring = static_cast<u32>(s->ringPlayed % s->bufferSize);
  const AUDIOSTREAM::Slot& slot = s->slots[ring / s->chunk];
  u32 within = ring % s->chunk;
  // Padding after a short piece does not count as progress: 14000 bytes into a slot with offset
  // 16384 and length 12000 gives 28384.
  u64 played = static_cast<u64>(slot.offset) + Min(within, slot.length);
  if (played > s->dataSize) played = s->dataSize;
  // Round and round, the end of the data is its start again: a looping
  // stream's position stays inside the data (the cursor may sit in the
  // silence after its last bytes before the next round plays).
  if (s->loop && played == s->dataSize) played = 0;
  // A stream that plays once never reports a smaller position than before; a looping one must be
  // able to fall back to the start.
  if (s->loop || played > s->bytesPlayed) s->bytesPlayed = static_cast<u32>(played);
  return true;
}

void FillSilence(AUDIOSTREAM* s, u32 ringOffset) {
  void* p1 = nullptr;
  void* p2 = nullptr;
  u32 n1 = 0, n2 = 0;
  if (s->buffer->Lock(ringOffset, s->chunk, &p1, &n1, &p2, &n2, 0) != PLAT_DS_OK) return;
  std::memset(p1, s->silence, n1);
  if (p2) std::memset(p2, s->silence, n2);
  s->buffer->Unlock(p1, n1, p2, n2);
}

// Reads nothing itself: it queues pieces and moves the file position past them at once, so that
// position tells what has been queued, not what has arrived.
void PumpStream(KFileState& g, AUDIOSTREAM* s, u32 now) {
  FILEREC* f = s->file;
  const u32 size = s->bufferSize, chunk = s->chunk;
  const u32 dataEnd = s->dataPosition + s->dataSize;

  if (s->state == STREAM_TAIL || (s->state == STREAM_PLAYING && f->position >= dataEnd)) {
    // The ring keeps its write position, so the next pass queues the first data right behind the
    // last.
    if (s->loop) {
      f->position = s->dataPosition;
      s->bytesWritten = 0;
      s->silenceWritten = 0;
      s->state = STREAM_PLAYING;
      return;
    }
    u32 play = 0;
    if (!RefreshPlayed(s, &play)) return;
    if (s->bytesPlayed >= s->dataSize) {
      s->buffer->Stop();
      s->state = STREAM_FINISHED;
      return;
    }
    // The buffer itself loops, so freed slots are silenced while the last data plays; otherwise
    // old sound would be heard again.
    if (Ahead(play, s->writePosition, size) >= chunk) {
      FillSilence(s, s->writePosition);
      AUDIOSTREAM::Slot& slot = s->slots[s->writePosition / chunk];
      // A cursor inside this slot maps to exactly the data size, which is what ends the stream
      // above.
      slot.offset = s->dataSize;
      slot.length = 0;
      s->writePosition = (s->writePosition + chunk) % size;
      s->bytesWritten += chunk;
      s->silenceWritten += chunk;
      s->state = STREAM_TAIL;
    }
    return;
  }

  if (s->state == STREAM_PLAYING) {
    u32 play = 0;
    if (!RefreshPlayed(s, &play)) return;
    // A slot is refilled only once the cursor has left it whole: with chunks of 16384 and the
    // write position at 0, a cursor at 16383 still waits.
    if (Ahead(play, s->writePosition, size) < chunk) return;
    u32 length = Min(Min(chunk, size - s->writePosition), dataEnd - f->position);
    length = AlignToSector(f, f->position, length);
    QueuePiece(g, s, f->position, length, s->writePosition, now);
    f->position += length;
    // Moves by a whole chunk even for a shorter piece, so that slots stay aligned; the rest of the
    // slot is filled with silence when the piece arrives.
    s->writePosition = (s->writePosition + chunk) % size;
    return;
  }

  if (s->state == STREAM_NEW) {
    u32 at = s->dataPosition + s->startOffset;
    u32 left = Min(s->dataSize - s->startOffset, size);
    u32 ring = 0;
    bool first = true;
    // A first piece cut to a sector end leaves data for one more slot than
    // the ring has: the prefill stops at the ring's end and playback reads on.
    while (left && ring < size) {
      u32 length = Min(chunk, left);
      if (first) length = AlignToSector(f, at, length);
      QueuePiece(g, s, at, length, ring, now);
      at += length;
      left -= length;
      ring += chunk;
      first = false;
    }
    // With four slots of 16384 and a first piece cut to 15384, this is 64536. Waiting for 65536
    // bytes would never end, since the pump passes over a stream that is prefilling.
    s->prefillBytes = at - s->dataPosition - s->startOffset;
    f->position = at;
    s->writePosition = ring % size;
    s->state = STREAM_PREFILL;
  }
}

// Drops the stream from the list, its queued pieces and its buffer's playback.
void CloseStream(KFileState& g, AUDIOSTREAM* s) {
  // The list's reference is given up last, so the record stays valid while its queued pieces are
  // freed. Cancelling also clears the buffer of a piece being read, which makes its later arrival
  // a no-op.
  g.streams.UnlinkNode(s);
  KFileCancelMatching(nullptr, s->buffer);
  s->buffer->Stop();
  s->file->audioStream = 0;
  KFileReleaseStream(s);
}

void CloseStreamsOf(KFileState& g, FILEREC* f) {
  for (AUDIOSTREAM* s = g.streams.Head(); s;) {
    // Taken first, because closing may free the record.
    AUDIOSTREAM* next = g.streams.Next(s);
    if (s->file == f) CloseStream(g, s);
    s = next;
  }
}

bool ReadAt(FILEREC* f, u32 position, void* out, u32 size) {
  u32 fault = 0;
  return KFileReadNow(f, position, static_cast<u8*>(out), size, &fault) == size && !fault;
}

// The "fmt " and "data" chunks of a RIFF WAVE file.
bool ParseWave(FILEREC* f, PlatWaveFormat* format, u32* dataPosition, u32* dataSize) {
  u32 fileSize = KFileGetFileSize(f, nullptr);
  if (fileSize == 0xFFFFFFFF) return false;
  u8 head[12];
  if (!ReadAt(f, 0, head, 12) || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0)
    return false;
  bool haveFormat = false;
  // Held in 64 bits so that a huge chunk length moves past the end of the file instead of wrapping
  // back into it.
  u64 at = 12;
  while (at + 8 <= fileSize) {
    u8 chunk[8];
    if (!ReadAt(f, static_cast<u32>(at), chunk, 8)) return false;
    u32 length = KLoad32(chunk + 4);
    u64 body = at + 8;
    // Data is looked for only after the format, so a data chunk that comes before it is skipped
    // like an unknown one.
    if (!haveFormat) {
      if (std::memcmp(chunk, "fmt ", 4) == 0) {
        u8 fmt[16];
        if (length < 16 || !ReadAt(f, static_cast<u32>(body), fmt, 16)) return false;
        format->formatTag = KLoad16(fmt);
        format->channels = KLoad16(fmt + 2);
        format->samplesPerSec = KLoad32(fmt + 4);
        format->avgBytesPerSec = KLoad32(fmt + 8);
        format->blockAlign = KLoad16(fmt + 12);
        format->bitsPerSample = KLoad16(fmt + 14);
        haveFormat = true;
      }
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      // A data chunk longer than the file keeps what the file holds.
      u64 held = fileSize - body;
      *dataPosition = static_cast<u32>(body);
      *dataSize = length < held ? length : static_cast<u32>(held);
      // Empty data is refused; opening relies on this when it divides by the size.
      return *dataSize != 0;
    }
    at = body + length;
  }
  return false;
}

}  // namespace

// Runs under the file lock. The last reference frees the slots and the record, and the sound
// buffer only if opening created it. The file is released at the end, from a pointer saved before
// the record goes.
void KFileReleaseStream(AUDIOSTREAM* s) {
  if (--s->refs) return;
  if (s->ownsBuffer && s->buffer) s->buffer->Release();
  if (s->slots) KMemFree(s->slots, __FILE__, __LINE__, 0);
  FILEREC* f = s->file;
  KFileFreeRecord(s, "AUDIOSTREAM");
  KFileReleaseFile(f);
}

void KFileFreeAllStreams() {
  KFileState& g = KFileGlobals();
  while (AUDIOSTREAM* s = g.streams.Head()) CloseStream(g, s);
}

// Finished streams stay listed until they are closed, and prefilling ones wait for their reads.
// Pumping unlinks nothing, so the walk can go on from the same record.
void KFileAudioPump(u32 now) {
  KFileState& g = KFileGlobals();
  for (AUDIOSTREAM* s = g.streams.Head(); s; s = g.streams.Next(s))
    if (s->state != STREAM_FINISHED && s->state != STREAM_PREFILL) PumpStream(g, s, now);
}

void KFileAudioPieceDone(REQUEST* r, const u8* data) {
  AUDIOSTREAM* s = r->stream;
  PlatSoundBuffer* buffer = r->soundBuffer;
  if (!buffer || s->state == STREAM_FINISHED) return;  // closed while it was read
  // Damage or an empty read ends the whole stream, while a short read is played and padded with
  // silence.
  if ((r->bytesRead == 0 && r->length) || r->fault) {
    buffer->Stop();
    s->state = STREAM_FINISHED;
    return;
  }
  void* p1 = nullptr;
  void* p2 = nullptr;
  u32 n1 = 0, n2 = 0;
  if (buffer->Lock(r->soundOffset, s->chunk, &p1, &n1, &p2, &n2, 0) == PLAT_DS_OK) {
    if (n1 == s->chunk) {
      std::memcpy(p1, data, r->bytesRead);
      std::memset(static_cast<u8*>(p1) + r->bytesRead, s->silence, s->chunk - r->bytesRead);
    }
    buffer->Unlock(p1, n1, p2, n2);
  }
  // Counted from the start of the data: with data at 44, a piece at 16428 that brought 16384 bytes
  // gives 32768. The start test below therefore relies on pieces arriving in order.
  s->bytesWritten = r->position + r->bytesRead - s->dataPosition;
  s->silenceWritten = s->bytesWritten > s->dataSize ? s->bytesWritten - s->dataSize : 0;
  if (s->state == STREAM_PREFILL) {
    // What the prefill queued, which is less than the ring when its first piece was cut.
    u32 threshold = Min(Min(kStartThreshold, s->dataSize - s->startOffset), s->prefillBytes);
    if (s->bytesWritten - s->startOffset >= threshold) {
      // The ring loops whether or not the stream does; only a Stop call ends it.
      buffer->Play(0, 0, PLAT_DSBPLAY_LOOPING);
      s->state = STREAM_PLAYING;
    }
  }
}

BOOL KFileSetSoundObject(PlatSoundDevice* device) {
  if (!device) return Fail(PLAT_ERROR_INVALID_PARAMETER);
  KFileState& g = KFileGlobals();
  PlatCritSectLock hold(g.lock);
  g.sound = device;
  return 1;
}

// The file lock is dropped while the header is read and the buffer created, then taken again to
// link the record. An earlier stream of the file is closed even if the opening fails later. A
// caller's buffer remains the caller's, but is treated as a ring of the rounded size.
BOOL KFileOpenAudioStream(HKFILE f, u32 bufferSize, u32 flags, u32 startOffset, i32 volume, i32 pan,
                          PlatSoundBuffer* buffer) {
  if (!f || bufferSize == 0) return Fail(PLAT_ERROR_INVALID_PARAMETER);
  KFileState& g = KFileGlobals();
  PlatSoundDevice* device;
  u32 chunk;
  {
    PlatCritSectLock hold(g.lock);
    if (!g.sound) return Fail(KERR_STREAM_B);
    device = g.sound;
    CloseStreamsOf(g, f);
    if (!f->archive && !((flags | g.defaultSearch) & KFILE_STREAM_LOOSE_OK)) return Fail(KERR_STREAM_A);
    chunk = KCoreGetOption(KOPT_AUDIO_BUFFER_SIZE);
    if (chunk == 0) {
      chunk = kDefaultAudioChunk;
      KSetOption(KOPT_AUDIO_BUFFER_SIZE, &chunk, 4);
    }
    // One area serves all streams, as the worker reads one piece at a time; it grows there if a
    // later chunk is larger.
    if (!g.audioScratch) {
      // Kept for the life of the process, as the other shared work areas.
      g.audioScratch = static_cast<u8*>(KMemAlloc(chunk, __FILE__, __LINE__, KMEM_FLAG_NO_LEAK));
      g.audioScratchSize = chunk;
    }
    if (f->archive && f->archive->readMode < 2) f->archive->readMode = 2;
  }

  // With chunks of 16384, a request for 50000 becomes 65536 and one for 10000 becomes 32768. Two
  // slots are the least that let one be refilled while the other plays.
  u64 size = (static_cast<u64>(bufferSize) + chunk - 1) / chunk * chunk;
  if (size < 2ULL * chunk) size = 2ULL * chunk;
  if (size > 0x7FFFFFFF) return Fail(PLAT_ERROR_INVALID_PARAMETER);
  PlatWaveFormat format{};
  u32 dataPosition = 0, dataSize = 0;
  if (!ParseWave(f, &format, &dataPosition, &dataSize)) return Fail(PLAT_ERROR_INVALID_DATA);
  // A start past the end wraps round, so at least one byte is left to play.
  startOffset %= dataSize;

  bool owns = false;
  if (!buffer) {
    PlatSoundBufferDesc desc{};
    desc.flags = PLAT_DSBCAPS_CTRLVOLUME | PLAT_DSBCAPS_GETCURRENTPOSITION2 |
                 ((flags & KFILE_STREAM_FREQUENCY) ? u32{PLAT_DSBCAPS_CTRLFREQUENCY} : 0u) |
                 ((flags & KFILE_STREAM_PAN) ? u32{PLAT_DSBCAPS_CTRLPAN} : 0u);
    desc.bufferBytes = static_cast<u32>(size);
    desc.format = &format;
    if (device->CreateSoundBuffer(&desc, &buffer) != PLAT_DS_OK || !buffer) return Fail(PLAT_ERROR_INVALID_DATA);
    owns = true;
  }
  if (volume != 0 && volume != KFILE_VOLUME_UNSET) buffer->SetVolume(volume);
  if (pan != 0 && pan != KFILE_VOLUME_UNSET) buffer->SetPan(pan);

  PlatCritSectLock hold(g.lock);
  auto* s = KFileNewRecord<AUDIOSTREAM>("AUDIOSTREAM");
  s->file = f;
  ++f->refs;
  f->audioStream = 1;
  s->avgBytesPerSec = format.avgBytesPerSec;
  s->loop = (flags & KFILE_STREAM_LOOP) ? 1 : 0;
  s->state = STREAM_NEW;
  s->dataPosition = dataPosition;
  s->dataSize = dataSize;
  s->startOffset = startOffset;
  // Zero is not sent to the buffer above and is stored as unset, so the first query asks the
  // buffer for its real value.
  s->volume = volume == 0 ? KFILE_VOLUME_UNSET : volume;
  s->pan = pan == 0 ? KFILE_VOLUME_UNSET : pan;
  s->buffer = buffer;
  s->bufferSize = static_cast<u32>(size);
  s->ownsBuffer = owns;
  // Samples of 8 bits are unsigned and rest at 128; wider ones are signed and rest at 0.
  s->silence = format.bitsPerSample == 8 ? 128 : 0;
  s->chunk = chunk;
  s->slotCount = s->bufferSize / chunk;
  s->slots = static_cast<AUDIOSTREAM::Slot*>(
      KMemAlloc(s->slotCount * static_cast<u32>(sizeof(AUDIOSTREAM::Slot)), __FILE__, __LINE__, KMEM_FLAG_ZERO));
  s->refs = 1;
  // The cursor must begin at 0 to agree with the zeroed play counters and with the prefill, which
  // starts in slot 0.
  buffer->SetCurrentPosition(0);
  g.streams.LinkNode(s, TKLINK_BEFORE);
  KFileStartWorkerLocked();
  g.wake.Set();
  return 1;
}

BOOL KFileOpenAudioStreamSimple(HKFILE f, u32 bufferSize, u32 flags) {
  return KFileOpenAudioStream(f, bufferSize, flags, 0, KFILE_VOLUME_UNSET, KFILE_VOLUME_UNSET, nullptr);
}

// A finished stream fails like a missing one, which is how a caller learns that playback is over.
// Before playback starts the position is 0, even with a start offset.
BOOL KFileGetAudioStreamPosition(HKFILE f, u32* played, u32* dataSize) {
  if (!f) return Fail(PLAT_ERROR_INVALID_PARAMETER);
  KFileState& g = KFileGlobals();
  PlatCritSectLock hold(g.lock);
  AUDIOSTREAM* s = StreamOf(g, f);
  if (!s || s->state == STREAM_FINISHED) return Fail(KERR_STREAM_C);
  if (s->state == STREAM_PLAYING || s->state == STREAM_TAIL) RefreshPlayed(s, nullptr);
  if (played) *played = s->state >= STREAM_PLAYING ? s->bytesPlayed : 0;
  if (dataSize) *dataSize = s->dataSize;
  return 1;
}

BOOL KFileGetAudioStreamVolume(HKFILE f, i32* volume, i32* pan) {
  if (!f) return Fail(PLAT_ERROR_INVALID_PARAMETER);
  KFileState& g = KFileGlobals();
  PlatCritSectLock hold(g.lock);
  AUDIOSTREAM* s = StreamOf(g, f);
  if (!s) return Fail(KERR_STREAM_C);
  if (s->volume == KFILE_VOLUME_UNSET) {
    i32 v = 0;
    if (s->buffer->GetVolume(&v) == PLAT_DS_OK) s->volume = v;
  }
  if (s->pan == KFILE_VOLUME_UNSET) {
    i32 p = 0;
    if (s->buffer->GetPan(&p) == PLAT_DS_OK) s->pan = p;
  }
  if (volume) *volume = s->volume;
  if (pan) *pan = s->pan;
  return 1;
}

// An unset value leaves that setting alone, so volume and pan can be changed separately.
BOOL KFileSetAudioStreamVolume(HKFILE f, i32 volume, i32 pan) {
  if (!f) return Fail(PLAT_ERROR_INVALID_PARAMETER);
  KFileState& g = KFileGlobals();
  PlatCritSectLock hold(g.lock);
  AUDIOSTREAM* s = StreamOf(g, f);
  if (!s) return Fail(KERR_STREAM_C);
  if (volume != KFILE_VOLUME_UNSET && volume != s->volume) {
    s->volume = volume;
    s->buffer->SetVolume(volume);
  }
  if (pan != KFILE_VOLUME_UNSET && pan != s->pan) {
    s->pan = pan;
    s->buffer->SetPan(pan);
  }
  return 1;
}

BOOL KFileCloseAudioStreams(HKFILE f) {
  if (!f) return Fail(PLAT_ERROR_INVALID_PARAMETER);
  KFileState& g = KFileGlobals();
  PlatCritSectLock hold(g.lock);
  CloseStreamsOf(g, f);
  f->audioStream = 0;
  return 1;
}

namespace {
bool StreamReadQueued(KFileState& g) {
  for (REQUEST* r = g.requests.Head(); r; r = g.requests.Next(r))
    if (r->stream) return true;
  return false;
}
}  // namespace

// Must not be called from a read's completion: the current request stays set while one runs, so
// the wait would not end.
BOOL KFileStopAudioStreams() {
  KFileState& g = KFileGlobals();
  {
    PlatCritSectLock hold(g.lock);
    // Keeps the pump from queuing more pieces, so the wait below can come to an end.
    g.stoppingStreams = true;
  }
  // Only the streams' own reads and the one being served touch the streams;
  // other queued reads (pictures, sounds loading in the background) wait on
  // at the worker's pace and are no reason to hold the stop.
  for (;;) {
    bool busy;
    {
      PlatCritSectLock hold(g.lock);
      // With no worker, or a held one, nothing would drain the queue; closing the streams cancels
      // what is left in it.
      busy = g.worker && !g.held && (g.current || StreamReadQueued(g));
    }
    if (!busy) break;
    PlatSleep(10);
  }
  PlatCritSectLock hold(g.lock);
  KFileFreeAllStreams();
  // Later openings fail until a device is set again.
  g.sound = nullptr;
  g.stoppingStreams = false;
  return 1;
}
