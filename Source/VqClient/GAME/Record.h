// The message recorder: the player's window messages with the game frame of
// each, written to "Record.dr1" in the state folder when the game ends, and
// played back at the same frames (the server given the recorded act seed)
// while the live input does not reach the game.
#pragma once

#include <string>

#include "Platform/PlatTypes.h"

inline constexpr u32 RECORDER_BLOCK_RECORDS = 500;
inline constexpr u32 RECORDER_RECORD_SIZE = 16;
inline constexpr u32 RECORDER_HEADER_SIZE = 20;
inline constexpr u32 RECORDER_VERSION = 1;
inline constexpr const char* RECORDER_FILE_NAME = "Record.dr1";

// One recorded message, 16 bytes in the file.
struct RecorderRecord {
  u32 frame;
  u32 message;
  u32 wparam;
  u32 lparam;
};
static_assert(sizeof(RecorderRecord) == RECORDER_RECORD_SIZE);

// Option "r": record, unless playback was asked, which is cancelled instead.
void RecorderRequestRecord();
// Option "p": load the file and give its act seed to the server, unless
// recording was asked, which is cancelled instead.
void RecorderRequestPlayback();
BOOL RecorderIsRecordRequested();
BOOL RecorderIsPlaybackRequested();
BOOL RecorderIsPlaying();
BOOL RecorderIsRecording();

// Every window message of the game window; kept only while recording.
void RecorderRecordMessage(u32 message, u64 wparam, u64 lparam);
// The session's start: playback, or recording, as asked.
void RecorderStartSession();
// Recording on, and the pre-crash callback installed with its file opened, so
// that a crash still leaves the recording behind.
void RecorderStartRecording();
// Recording off at the session's end: the pre-crash callback it replaced back.
void RecorderEndRecording();
// The pre-crash callback: writes "Record.dr1" through the file opened at the
// start, then runs the callback it replaced.
void RecorderOnCrash();
// Replays the records due at this game frame to the main window's handlers.
void RecorderPlaybackStep();
// Writes "Record.dr1" (replacing an old one); false with a log line when it
// cannot be written.
bool RecorderWriteFile();
// Reads "Record.dr1"; a missing file or another version turns playback off.
void RecorderLoadFile();
// Frees the blocks and leaves one empty block.
void RecorderFreeBlocks();
// Back to the state of a fresh program (tests).
void RecorderReset();

// The file's path: the state folder's "Record.dr1".
std::string RecorderFilePath();
// What the recorder holds, in order (tests).
u32 RecorderCountRecords();
u32 RecorderCountBlocks();
u32 RecorderGetEndFrame();
u32 RecorderGetActSeed();
