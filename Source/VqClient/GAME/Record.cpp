/*
 * Records the window messages that carry the player's input, each with its game frame, and plays
 * them back at the same frames in a later game. A request made before the game picks the mode, and
 * RecorderStartSession turns it into recording or playback. Both modes share one list of blocks:
 * recording appends to it and the two writers save it, while playback fills it from the file and
 * reads it through gCurrent. The act seed is saved with the input and fixed again for playback.
 * While recording, a crash callback stands ready to save the list through a file that is already
 * open.
 */
#include "VqClient/GAME/Record.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "Corbel/Src/CrashReporter.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "Platform/PlatFile.h"
#include "Platform/PlatFolders.h"
#include "Platform/PlatWindow.h"
#include "Tessel/KBytes.h"
#include "Tessel/KMsg.h"
#include "VqClient/CORE/ClientPump.h"
#include "VqClient/GAME/Game.h"
#include "VqGame/GAME/Host.h"

namespace {

// Blocks fill in order, so only the last one may be partly full; a new one is added when the next
// record finds no room. The read index is used by playback alone.
struct RecorderBlock {
  RecorderRecord records[RECORDER_BLOCK_RECORDS];
  u32 count;
  u32 readIndex;
  RecorderBlock* next;
};

// The first block is static and never freed, so the list always has at least one block, even with
// no records. gCurrent is the block being filled while recording and the block being read during
// playback.
RecorderBlock gFirst{};
RecorderBlock* gCurrent = &gFirst;
// The two requests are wishes made ahead of the game; gRecording and gPlaying say what is running
// now. The request functions never leave both requests set.
BOOL gRecordRequested = 0;
BOOL gPlaybackRequested = 0;
BOOL gRecording = 0;
BOOL gPlaying = 0;
u32 gEndFrame = 0;
u32 gActSeed = 0;

// The crash write's file, opened when recording starts: a crashed program may
// only write to it and rename it.
int gCrashFd = -1;
char gCrashTemp[4096];
char gCrashPath[4096];
CrashCallback gReplacedCrashCallback = nullptr;
BOOL gCrashCallbackInstalled = 0;

RecorderBlock* NewBlock() {
  auto* block = static_cast<RecorderBlock*>(MEM_ALLOC(sizeof(RecorderBlock)));
  block->count = 0;
  block->readIndex = 0;
  block->next = nullptr;
  return block;
}

void Append(const RecorderRecord& record) {
  if (gCurrent->count == RECORDER_BLOCK_RECORDS) {
    RecorderBlock* block = NewBlock();
    gCurrent->next = block;
    gCurrent = block;
  }
  gCurrent->records[gCurrent->count++] = record;
}

// Messages not listed are neither stored nor replayed. Presses and releases are both listed, so
// playback can let go of what it pressed.
bool Recorded(u32 message) {
  switch (message) {
    case PLAT_WM_CLOSE:
    case PLAT_WM_KEYDOWN:
    case PLAT_WM_KEYUP:
    case PLAT_WM_CHAR:
    case PLAT_WM_COMMAND:
    case PLAT_WM_MOUSEMOVE:
    case PLAT_WM_LBUTTONDOWN:
    case PLAT_WM_LBUTTONUP:
    case PLAT_WM_RBUTTONDOWN:
    case PLAT_WM_RBUTTONUP: return true;
    default: return false;
  }
}

// Clearing the request as well as the running flag is how RecorderLoadFile tells
// RecorderRequestPlayback that the file was refused.
void StopPlayback() {
  gPlaybackRequested = 0;
  gPlaying = 0;
}

// The first word gives the size of the header without that word itself, which is why buffers are 4
// bytes larger than RECORDER_HEADER_SIZE. The frame at the time of writing becomes the end frame
// when the file is loaded.
void StoreHeader(u8* p, u32 blocks, u32 records) {
  u32 seed = 0;
  ClientGetActSeeds(&seed, nullptr);
  KStore32(p, RECORDER_HEADER_SIZE);
  KStore32(p + 4, RECORDER_VERSION);
  KStore32(p + 8, blocks);
  KStore32(p + 12, records);
  KStore32(p + 16, ClientGetGameFrame());
  KStore32(p + 20, seed);
}

void StoreRecord(u8* p, const RecorderRecord& r) {
  KStore32(p, r.frame);
  KStore32(p + 4, r.message);
  KStore32(p + 8, r.wparam);
  KStore32(p + 12, r.lparam);
}

// One write may take only part of the data, so the loop goes on from where it stopped. A call
// broken off by a signal is tried again; another error ends it with false.
bool WriteAll(int fd, const u8* p, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

void OpenCrashFile() {
  const std::string path = RecorderFilePath();
  const int a = std::snprintf(gCrashPath, sizeof(gCrashPath), "%s", path.c_str());
  const int b = std::snprintf(gCrashTemp, sizeof(gCrashTemp), "%s.crash", path.c_str());
  // The second path is the first plus six characters, so this one length check covers both
  // buffers. On failure gCrashFd stays -1, and the crash callback then only passes the crash on.
  if (a < 0 || b < 0 || static_cast<std::size_t>(b) >= sizeof(gCrashTemp)) {
    LogPrintf("Recorder: the path %s is too long; a crash will not keep the recording.", path.c_str());
    return;
  }
  PlatMakeDirs(PlatGetFolder(PLAT_FOLDER_STATE).c_str());
  // The temporary file lies beside the recording, so the later rename stays within one file system
  // and replaces the old recording in one step, or leaves it as it was.
  gCrashFd = ::open(gCrashTemp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (gCrashFd < 0) LogPrintf("Recorder: cannot open %s; a crash will not keep the recording.", gCrashTemp);
}

void CloseCrashFile() {
  // A descriptor of -1 means there is no file to close or delete, so a second call does nothing.
  if (gCrashFd < 0) return;
  ::close(gCrashFd);
  ::unlink(gCrashTemp);
  gCrashFd = -1;
}

void RemoveCrashCallback() {
  // The flag is needed because the replaced callback may itself be null and so cannot show whether
  // ours is installed.
  if (!gCrashCallbackInstalled) return;
  SetCrashCallback(gReplacedCrashCallback);
  gReplacedCrashCallback = nullptr;
  gCrashCallbackInstalled = 0;
}

}  // namespace

std::string RecorderFilePath() { return PlatGetFolder(PLAT_FOLDER_STATE) + "/" + RECORDER_FILE_NAME; }

// With playback already requested this only cancels it; recording takes a second request.
// RecorderRequestPlayback treats a recording request the same way.
void RecorderRequestRecord() {
  if (!gPlaybackRequested)
    gRecordRequested = 1;
  else
    gPlaybackRequested = 0;
}

void RecorderRequestPlayback() {
  if (gRecordRequested) {
    gRecordRequested = 0;
    return;
  }
  // The flag is set before loading because the load clears it when the file cannot be used. The
  // seed is therefore fixed only for a recording that will be played.
  gPlaybackRequested = 1;
  RecorderLoadFile();
  if (gPlaybackRequested) SrvSetFixedSeed(static_cast<i32>(gActSeed));
}

BOOL RecorderIsRecordRequested() { return gRecordRequested; }
BOOL RecorderIsPlaybackRequested() { return gPlaybackRequested; }
BOOL RecorderIsPlaying() { return gPlaying; }
BOOL RecorderIsRecording() { return gRecording; }

void RecorderRecordMessage(u32 message, u64 wparam, u64 lparam) {
  // Both parameters are cut to 32 bits, the width the file has for them, and come back
  // zero-extended in playback.
  if (!gRecording || !Recorded(message)) return;
  Append({ClientGetGameFrame(), message, static_cast<u32>(wparam), static_cast<u32>(lparam)});
}

void RecorderStartSession() {
  if (!gRecordRequested && !gPlaybackRequested) return;
  // Input queued before the game started belongs to no frame.
  PlatMsg msg;
  // The loop empties the queue in both modes, before the first frame is recorded or replayed.
  while (PlatPeekMessage(&msg, true)) {
  }
  if (gPlaybackRequested)
    gPlaying = 1;
  else
    RecorderStartRecording();
}

void RecorderStartRecording() {
  gRecording = 1;
  // A repeated start must not install the callback again: it would save our own callback as the
  // replaced one, and RecorderOnCrash would then call itself.
  if (gCrashCallbackInstalled) return;
  OpenCrashFile();
  gReplacedCrashCallback = SetCrashCallback(RecorderOnCrash);
  gCrashCallbackInstalled = 1;
}

// The callback goes first, so a crash during the closing cannot reach the file. The records stay
// in memory, and RecorderWriteFile can still save them afterwards.
void RecorderEndRecording() {
  gRecording = 0;
  RemoveCrashCallback();
  CloseCrashFile();
}

// Writes the list as RecorderWriteFile does, but one block at a time through a local buffer and
// with paths prepared earlier, so it allocates no memory for the data.
void RecorderOnCrash() {
  if (gCrashFd >= 0) {
    u8 header[4 + RECORDER_HEADER_SIZE];
    StoreHeader(header, RecorderCountBlocks(), RecorderCountRecords());
    bool ok = WriteAll(gCrashFd, header, sizeof(header));
    u8 bytes[RECORDER_BLOCK_RECORDS * RECORDER_RECORD_SIZE];
    for (const RecorderBlock* b = &gFirst; ok && b; b = b->next) {
      // The count is held to the block's size, so a damaged count cannot run past the records or
      // the buffer.
      const u32 count = b->count <= RECORDER_BLOCK_RECORDS ? b->count : RECORDER_BLOCK_RECORDS;
      for (u32 i = 0; i < count; ++i) StoreRecord(bytes + i * RECORDER_RECORD_SIZE, b->records[i]);
      ok = WriteAll(gCrashFd, bytes, count * RECORDER_RECORD_SIZE);
    }
    // The data must reach the disk before the rename. If any step fails, the temporary file is
    // deleted and the earlier recording keeps its name.
    ok = ok && ::fsync(gCrashFd) == 0;
    ::close(gCrashFd);
    gCrashFd = -1;
    if (!ok || ::rename(gCrashTemp, gCrashPath) != 0) ::unlink(gCrashTemp);
  }
  // The earlier callback runs whether or not the recording could be saved.
  if (gReplacedCrashCallback) gReplacedCrashCallback();
}

void RecorderPlaybackStep() {
  if (!gPlaying || !gCurrent) return;
  const u32 frame = ClientGetGameFrame();
  // The records of the end frame itself are replayed before the playback
  // ends: a recording ends at the frame of its last input, often the close.
  if (frame > gEndFrame) {
    gPlaying = 0;
    return;
  }
  const PlatHwnd window = ClientGetMainWindow();
  while (gCurrent->readIndex < gCurrent->count) {
    const RecorderRecord& r = gCurrent->records[gCurrent->readIndex];
    // The records are in frame order, so the first one of a later frame ends the work for this
    // frame and is looked at again next time.
    if (r.frame > frame) break;
    if (r.frame != frame) {
      // The game has run out of step with the recording: nothing after this
      // record can be replayed where it belongs.
      LogPrintf("Recorder: a record of frame %u came at frame %u; playback stopped.", r.frame, frame);
      gPlaying = 0;
      return;
    }
    BOOL useResult = 0;
    PlatLResult result = 0;
    KMsgDispatch(window, r.message, r.wparam, r.lparam, &useResult, &result);
    // The last block stays current when used up, so the end frame still ends
    // the playback.
    if (++gCurrent->readIndex == gCurrent->count) {
      if (!gCurrent->next) break;
      gCurrent = gCurrent->next;
    }
  }
  // Reached at the end frame once its records have been dispatched. If the records run out
  // earlier, playback stays on until this frame comes.
  if (frame >= gEndFrame) gPlaying = 0;
}

// Builds the whole file in memory and replaces the old one in a single step, so a failed write
// does not leave half a recording under the file's name.
bool RecorderWriteFile() {
  const u32 records = RecorderCountRecords();
  std::vector<u8> bytes(4 + RECORDER_HEADER_SIZE + static_cast<std::size_t>(records) * RECORDER_RECORD_SIZE);
  u8* p = bytes.data();
  StoreHeader(p, RecorderCountBlocks(), records);
  p += 4 + RECORDER_HEADER_SIZE;
  for (const RecorderBlock* b = &gFirst; b; b = b->next)
    for (u32 i = 0; i < b->count; ++i, p += RECORDER_RECORD_SIZE) StoreRecord(p, b->records[i]);
  const std::string path = RecorderFilePath();
  PlatMakeDirs(PlatGetFolder(PLAT_FOLDER_STATE).c_str());
  if (!PlatFileWriteAtomic(path.c_str(), bytes.data(), bytes.size())) {
    LogPrintf("Recorder: cannot write %s.", path.c_str());
    return false;
  }
  return true;
}

void RecorderLoadFile() {
  // The old list goes first, so a refused file leaves an empty list, not the records of an earlier
  // session.
  RecorderFreeBlocks();
  std::vector<u8> bytes;
  const std::string path = RecorderFilePath();
  if (!PlatFileReadAll(path.c_str(), &bytes)) bytes.clear();
  // A missing file, or one too short for its header, reads as zeros, whose
  // version is not ours.
  u8 header[4 + RECORDER_HEADER_SIZE] = {};
  if (bytes.size() >= sizeof(header))
    for (u32 i = 0; i < sizeof(header); ++i) header[i] = bytes[i];
  if (KLoad32(header + 4) != RECORDER_VERSION) {
    LogPrintf("Recorder: %s is missing or not a recording of version %u; playback off.", path.c_str(),
              RECORDER_VERSION);
    StopPlayback();
    return;
  }
  const u32 blocks = KLoad32(header + 8);
  const u32 records = KLoad32(header + 12);
  // Rounds up, and counts one block for no records because the static first block is always
  // counted. With 500 records to a block, 1001 records need 3 blocks.
  const u32 wantBlocks = records == 0 ? 1 : (records + RECORDER_BLOCK_RECORDS - 1) / RECORDER_BLOCK_RECORDS;
  // More blocks than the records fill would leave one empty before the last.
  if (blocks > wantBlocks) {
    LogPrintf("Recorder: %s names %u blocks for %u records; playback off.", path.c_str(), blocks, records);
    StopPlayback();
    return;
  }
  gEndFrame = KLoad32(header + 16);
  gActSeed = KLoad32(header + 20);
  // The blocks named are read, 500 records each; a count past the file's end
  // plays what the file holds.
  const u32 inBlocks = blocks < wantBlocks ? blocks * RECORDER_BLOCK_RECORDS : records;
  // The division drops an incomplete record at the end of the file.
  const std::size_t held = bytes.size() > sizeof(header) ? (bytes.size() - sizeof(header)) / RECORDER_RECORD_SIZE : 0;
  const u32 toRead = held < inBlocks ? static_cast<u32>(held) : inBlocks;
  if (toRead < records) LogPrintf("Recorder: %s holds %u of its %u records.", path.c_str(), toRead, records);
  const u8* p = bytes.data() + sizeof(header);
  RecorderBlock* block = &gFirst;
  for (u32 i = 0; i < toRead; ++i, p += RECORDER_RECORD_SIZE) {
    if (block->count == RECORDER_BLOCK_RECORDS) {
      block->next = NewBlock();
      block = block->next;
    }
    block->records[block->count++] = {KLoad32(p), KLoad32(p + 4), KLoad32(p + 8), KLoad32(p + 12)};
  }
  gCurrent = &gFirst;
  LogPrintf("Recorder: playing %u records of %s up to frame %u.", toRead, path.c_str(), gEndFrame);
}

void RecorderFreeBlocks() {
  for (RecorderBlock* b = gFirst.next; b;) {
    RecorderBlock* next = b->next;
    MEM_FREE(b);
    b = next;
  }
  // The first block is only emptied. Its old records stay in memory but are out of reach, since
  // readers stop at the count.
  gFirst.next = nullptr;
  gFirst.count = 0;
  gFirst.readIndex = 0;
  gCurrent = &gFirst;
}

void RecorderReset() {
  // Recording must end before the blocks are freed; otherwise the crash callback could still walk
  // the list while it is taken apart.
  RecorderEndRecording();
  RecorderFreeBlocks();
  gRecordRequested = gPlaybackRequested = gRecording = gPlaying = 0;
  gEndFrame = gActSeed = 0;
}

u32 RecorderCountRecords() {
  u32 n = 0;
  for (const RecorderBlock* b = &gFirst; b; b = b->next) n += b->count;
  return n;
}

u32 RecorderCountBlocks() {
  u32 n = 0;
  for (const RecorderBlock* b = &gFirst; b; b = b->next) ++n;
  return n;
}

// These two return what the last accepted file held, or 0 after a reset. Recording does not change
// them.
u32 RecorderGetEndFrame() { return gEndFrame; }
u32 RecorderGetActSeed() { return gActSeed; }
