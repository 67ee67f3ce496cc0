// News from the online-service client's threads to the user-interface thread:
// one status code with its text, a queue of messages, and the client's log.
#pragma once

#include "Platform/PlatTypes.h"
#include "net/Gh/GhClient.h"

inline constexpr u32 GH_MESSAGE_DATA = 288;
inline constexpr u32 GH_STATUS_TEXT = 128;

// Status codes the client records.
enum GhStatusCode : u32 {
  GH_STATUS_NONE = 0x00,
  GH_STATUS_VERSION = 0x01,         // unknown version, or the check could not be prepared
  GH_STATUS_STOPPED = 0x0B,         // stopped after the first exchange
  GH_STATUS_NO_SERVER = 0x0C,       // the gateway did not resolve or no server answered
  GH_STATUS_NO_ACCOUNT = 0x0D,
  GH_STATUS_BAD_PASSWORD = 0x0E,
  GH_STATUS_HASH_REFUSED = 0x0F,
  GH_STATUS_TIMED_OUT = 0x11,       // no reply within 45 s
  GH_STATUS_ABORTED = 0x12,
  GH_STATUS_REFUSED_REASON = 0x1B,  // the text says why
};

// Message kinds.
enum : u32 {
  GH_MESSAGE_CHAT = 0,
  GH_MESSAGE_AD_TEXT = 1,
  GH_MESSAGE_UNIQUE_NAME = 2,
  GH_MESSAGE_AD_RECORD = 3,
};

// What a kind-3 message carries: a completed advertisement. The copies come
// from the global memory pool, are null when their source was empty, and
// belong to whoever takes the message (GhFreeAdRecord frees them).
struct GhAdRecord {
  u32 adId;
  u32 extension;
  char* fileName;
  char* link;
  u8* data;
  u32 size;
};
static_assert(sizeof(GhAdRecord) <= GH_MESSAGE_DATA);

// Posts the record of an advertisement with copies of its texts and bytes.
void GhPostAdRecord(u32 adId, u32 extension, const char* fileName, const char* link, const u8* data, u32 size);
// Frees the copies a kind-3 message carried and clears the record.
void GhFreeAdRecord(GhAdRecord* record);

void GhStatusInit();
void GhStatusShutdown();

// Appends a copy: more than 288 bytes is cut to 288; no bytes stores an
// empty text.
void GhPostMessage(u32 kind, const void* data, u32 length);
// A text of at most 287 characters, its end byte counted in the length.
void GhPostText(u32 kind, const char* text);
// Takes the oldest message into a buffer of 288 bytes: its length, or 0 with
// kind and buffer untouched when there is none. A record taken without a
// buffer, or cleared, has its copies freed here.
u32 GhPopMessage(u32* kind, u8* buffer);
void GhClearMessages();

void GhSetStatus(u32 code);
void GhSetStatusIfNone(u32 code);
void GhSetStatusTextIfNone(u32 code, const char* text);
// {code, text}: the text only for a refusal with a reason, else null.
void GhPeekStatus(GhStatusRecord* out);
// As peek, then clears the code; always 1.
u32 GhTakeStatus(GhStatusRecord* out);

// One line into "GatherhallLog.txt" (cut at 511 characters).
void GhLogPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// 1: close and open the log again (answers 1); 2: add value to the indent
// (answers 0); anything else does nothing (0).
u32 GhLogControl(u32 operation, u32 value);
// Progress texts the client passes along; kept nowhere.
void GhDebugTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Where the log is written, as a game path.
const char* GhLogPath();
