// The support library: starting programs and the code-signature check before
// it, whole-file reads through the archives and opening data archives, boxes
// and fault texts, and a few low-level helpers.
#pragma once

#include "Platform/PlatTypes.h"
#include "Tessel/KFile.h"

// ---- programs and signatures -----------------------------------------------------

// The organisation a trusted program's signing certificate must name.
extern const char* gSupportMakerOrganization;

// Starts the program (game path) without arguments and does not wait.
bool ProcessLaunch(const char* path);
// 0 trusted signature, 1 not signed, 2 unknown form, 3 distrusted, 4 any other
// failure. No program carries a signature this system can check, so an
// existing file reads as not signed.
u32 FileVerifyTrust(const char* path);
bool FileGetSignerOrganization(const char* path, char* buffer, u32 size);
bool FileIsSignedByMaker(const char* path);
// The name a player without one plays under: the user's, else "noname".
void SysGetDefaultCharacterName(char* out, u32 size);

// ---- archive files ----------------------------------------------------------------
// The archive argument of the file calls is passed through and not used: every
// file is looked for in all open archives and, with direct access, on disk.
// The failures marked fatal end in ErrorHalt.

// Opens a file; on failure logs "Error opening file: <path>", except for a
// missing file when quiet is set.
bool ArchiveOpenFile(HKARCHIVE archive, const char* path, HKFILE* out, BOOL quietIfMissing);
// A null handle is fatal.
void ArchiveCloseFile(HKARCHIVE archive, HKFILE file);
// A null handle or an empty file is fatal.
u32 ArchiveGetFileSize(HKARCHIVE archive, HKFILE file, u32* high);
// A null handle or a failed move is fatal.
u32 ArchiveSetFilePointer(HKARCHIVE archive, HKFILE file, i32 distance, i32* high, u32 method);
// A null handle or fewer bytes than count is fatal.
void ArchiveReadFileData(HKARCHIVE archive, HKFILE file, void* buffer, u32 count);
// The whole file in a new block of its size + 800 bytes (MemAlloc; the 800
// are zeroed), freed by the caller with MemFree; *size gets the size. Null,
// with the reason in the log, when the file cannot be opened, is empty or
// cannot be read whole.
void* ArchiveLoadFile(HKARCHIVE archive, const char* path, u32* size);
// The same for a file the data may lack: a missing one is not logged.
void* ArchiveLoadOptionalFile(HKARCHIVE archive, const char* path, u32* size);
// Reads the file into the buffer, which must hold it exactly (fatal otherwise).
u32 ArchiveReadFile(const char* path, void* buffer, u32 bufferSize);

// A data archive opened by ArchiveOpen.
struct ArchiveRecord {
  HKARCHIVE archive;
  char path[PLAT_MAX_PATH];
};
// Called after a failed open; true tries again 100 ms later.
using ArchiveRetryCallback = BOOL (*)();
// Opens a data archive by its name, else from the install folder; reads of
// its files go through the read worker. Null when it cannot be opened and the
// callback (if any) gives up.
ArchiveRecord* ArchiveOpen(const char* name, BOOL ask, ArchiveRetryCallback retry, i32 priority);
void ArchiveClose(ArchiveRecord* record);

// ---- boxes and fault texts ------------------------------------------------------------

// Caption of every box here.
inline constexpr const char* SUPPORT_BOX_CAPTION = "Vharune 2.EXE";

using AssertCallback = void (*)(const char* file, int line, const char* expression);
AssertCallback AssertSetCallback(AssertCallback callback);
// Abort ends the process (-1), Retry returns true, Ignore false.
bool AssertFailedBox(const char* file, int line, const char* expression);
[[noreturn]] void FatalMessageBox(const char* text);
int ErrorMessageBox(const char* text);
[[noreturn]] void ProcessTerminateSelf();

// A message source turns a fault id into text; true when the buffer holds it.
using MessageSourceProvider = bool (*)(u32 id, char* buffer, u32 size);
void MessageSourceRegister(MessageSourceProvider provider);
// Withdraws every registration of the provider: once it returns, no call of
// the provider is under way or will start.
void MessageSourceUnregister(MessageSourceProvider provider);
// The first provider's text, or "VqHell Fault error." when none answers.
void MessageSourceGetText(u32 id, char* buffer, u32 size);
void MessageSourceShutdown();

// The fault texts come from data, so each call names the format it expects
// (the compiler checks the arguments against it); a text whose conversions
// differ is shown as it is, unformatted.
// Retry returns true; Cancel (the default) ends the process.
bool FaultRetryBox(u32 id, const char* expected, ...) __attribute__((format(printf, 2, 3)));
[[noreturn]] void FaultFatalBox(u32 id, const char* expected, ...) __attribute__((format(printf, 2, 3)));
void ShowFaultMessage(u32 id, const char* expected, ...) __attribute__((format(printf, 2, 3)));

// True when format takes exactly the arguments that expected takes (the same
// conversions, length modifiers and '*' counts in order). %n, and widths or
// precisions of more than three digits, are never accepted.
bool FormatMatchesExpected(const char* format, const char* expected);

// ---- low-level helpers ----------------------------------------------------------------

// Fresh pages with execute, read and write access; null on failure.
void* SysPageAlloc(u32 size);
void SysPageFree(void* pointer);
void BlockCopyRect(void* destination, const void* source, u32 destinationPitch, u32 sourcePitch, u32 rows,
                   u32 width);
bool BlockCompare(const void* a, const void* b, u32 length);
// 0 for 0, else 1 + the index of the lowest set bit.
u32 BitScanLowest(u32 value);

// 64-bit values replaced and read in one atomic step.
void AtomicExchange64(u64* target, u64 value);
u64 AtomicRead64(const u64* target);
