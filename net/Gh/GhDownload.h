// Files from the online service over connections of their own (selector
// 0x02 on the service's port): the version file, the gateway list,
// advertisements, patch archives and modules. Each download runs on a thread
// of its own, may be served from the download cache, and ends in a
// completion chosen by its kind.
#pragma once

#include <string>

#include "Platform/PlatTypes.h"

inline constexpr u32 GH_DOWNLOAD_HEADER_MAX = 256;
inline constexpr u32 GH_PATCH_LIST_MAX = 256;
inline constexpr u32 GH_PROGRESS_ENDED = 101;
inline constexpr u32 GH_PROGRESS_IDLE = 102;
inline constexpr u32 GH_DOWNLOAD_REQUEST_FIXED = 32;

// The request {u16 length, 0, 1, platform, product, ad id, extension, resume
// position, u64 file time, name}; false for a name that is no plain name.
bool GhBuildDownloadRequest(const char* name, u32 adId, u32 extension, u32 resume, u64 fileTime, u8* out,
                            u32* length);
// The reply header; false when it is 256 bytes or more, shorter than its
// fields, or its name is not a plain name that ends inside it.
struct GhDownloadHeader {
  u32 length, fileSize, adId, extension;
  u64 fileTime;
  std::string name;
};
bool GhParseDownloadHeader(const u8* bytes, u32 length, GhDownloadHeader* out);
// A name the service may hand out: not empty, under 260 bytes, no folder, no "..".
bool GhPlainFileName(const char* name);

void GhStartDownload(u32 kind, u32 flags, u32 adId, u32 extension, u64 fileTime, const char* name,
                     const char* extra);
// Held: every download is refused with a log line (fuzzing and tools that
// must not open connections of their own).
void GhSetDownloadsHeld(bool held);
void GhDownloadsReset();
// Asks every download to stop and waits until none runs.
void GhDownloadsStop();
u32 GhDownloadsRunning();
u32 GhGetDownloadProgress();
void GhCancelDownloads();
u32 GhDownloadPatches(const char* list, u32 size);
u32 GhApplyPatches(u32* mustRestart);
// The pending list as a reply sets it; false (nothing kept) when over 256 bytes.
bool GhSetPendingPatches(const char* list, u32 size);

// Hears every completed download: its name, kind and size (probes, tests).
using GhDownloadObserver = void (*)(const char* name, u32 kind, u32 size, bool fromCache);
void GhSetDownloadObserver(GhDownloadObserver observer);

void GhSetVersionText(const char* text);
void GhSetVersionFileName(const char* name);
// Whether the version file named by 0x50 has arrived.
bool GhVersionFileReady();
// Where files written to disk go: the downloads folder of the persistent root.
std::string GhDownloadFolder();
