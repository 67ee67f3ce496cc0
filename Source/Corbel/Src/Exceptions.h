// The symbol engine of the stack crawls, and the program's own folder.
#pragma once

#include "Platform/PlatTypes.h"

// Loads the symbol engine; true when it can produce symbolic crawls.
bool ExcLoadImageHelp();
// Unloads it again at shut-down.
void ExcUnloadImageHelp();

// The program's path cut before its last "\", "/" or ":" (a ":" stays); false
// when the path has no separator or does not fit.
bool ExcGetModuleFolder(char* buffer, u32 size);
