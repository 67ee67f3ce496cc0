#include "VqClient/CORE/ClientArchive.h"

#include "VqWin/Src/VqWinArchive.h"

// The window library's loader adds the codec's extension (the compressed one
// only when asked and while compressed data is on) and checks the file.
CelFile* LoadArchiveFile(const char* name, u32 compressedFlag) {
  return VqWinLoadCelFileEx(name, nullptr, compressedFlag);
}

CelFile* LoadArchiveFileWithSize(const char* name, u32* outSize, u32 compressedFlag) {
  return VqWinLoadCelFileEx(name, outSize, compressedFlag);
}

void FreeArchiveFile(CelFile* cel) { VqWinFreeCelFile(cel); }
