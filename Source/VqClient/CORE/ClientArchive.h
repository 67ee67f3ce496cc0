// Images of panels, cursors, popups and end screens, loaded by name from the
// data archives with the codec's cel file extension.
#pragma once

#include "Platform/PlatTypes.h"

struct CelFile;

// Null when the file is missing or no cel file.
CelFile* LoadArchiveFile(const char* name, u32 compressedFlag);
CelFile* LoadArchiveFileWithSize(const char* name, u32* outSize, u32 compressedFlag);
void FreeArchiveFile(CelFile* cel);
