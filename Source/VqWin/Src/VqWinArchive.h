// The data archives the window library opens for the whole program, its cel
// file loader and the disc prompts.
#pragma once

#include "Corbel/Src/Support.h"
#include "Platform/PlatTypes.h"

struct StartOptions;
struct CelFile;

// A function without arguments; nonzero means: try the open again.
using ArchivePromptCallback = ArchiveRetryCallback;

// Opens the seven base archives; 0 when a required one is missing.
u32 VqWinOpenDataArchives();
// Closes every archive of the table.
void VqWinCloseDataArchives();
// Opens char and music and, with the expansion, its music, speech and video
// archives; on failure every one of them ends closed. Any options record
// chooses the expansion when it is installed.
u32 VqWinArchivesOpen(ArchivePromptCallback classicPrompt, ArchivePromptCallback expansionPrompt,
                      StartOptions* options);
// Opens the expansion video archive (selector nonzero) or the video archive.
u32 VqWinArchivesOpenVideo(ArchivePromptCallback prompt, u32 expansion);
// Whether the open archives hold the file.
bool VqWinArchiveHasFile(const char* path);
// FORMAT with the local folder, the language code and ARG; when that file is
// not in the archives, the fallback language ("ENG", or "CHI" for language
// 0), used whether or not it exists.
void VqWinLocalizedVideoPath(const char* format, const char* arg, char* out, u32 outSize);
// Closes music, char, video and the three expansion archives.
void VqWinArchivesClose();
// True when "vqchar.yaq" lies neither in the install folder nor in the
// current one and direct file access is off.
bool VqWinIsCharArchiveMissing();
// Always null: whole-file loads search every open archive.
HKARCHIVE VqWinGetDataArchive(u32 expansion);

// Loads a cel file by base name (no extension); selector nonzero asks for the
// codec's chosen extension. Null, with a log line, when the file is missing,
// short or broken.
CelFile* VqWinLoadCelFile(const char* name, u32 selector);
CelFile* VqWinLoadCelFileEx(const char* name, u32* size, u32 selector);
// Releases the cel file and frees its buffer; null is harmless.
void VqWinFreeCelFile(CelFile* cel);

// OK/Cancel boxes, Cancel the default: 1 for OK.
BOOL VqWinPromptExpansionDisc();
BOOL VqWinPromptPlayDisc();
BOOL VqWinPromptCinematicsDisc();

// Test view: whether each named slot holds an open archive.
bool VqWinArchiveSlotOpen(const char* fileName);
