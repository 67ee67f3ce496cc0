#include "VqClient/CORE/ClientArchive.h"

#include "VqWin/Src/VqWinArchive.h"
#include "media/VqCMPCel.h"

// The window library's loader adds the codec's extension (the compressed one
// only when asked and while compressed data is on) and checks the file.
// Each picture keeps the name it was asked by, for the records of drawing.
CelFile* LoadArchiveFile(const char* name, u32 compressedFlag) {
  return LoadArchiveFileWithSize(name, nullptr, compressedFlag);
}

CelFile* LoadArchiveFileWithSize(const char* name, u32* outSize, u32 compressedFlag) {
  CelFile* cel = VqWinLoadCelFileEx(name, outSize, compressedFlag);
  VqCMPCelFileSetName(cel, name);
  return cel;
}

void FreeArchiveFile(CelFile* cel) { VqWinFreeCelFile(cel); }
