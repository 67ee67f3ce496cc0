// Interim support library: no program is signed, so none is started.
#include "Corbel/Src/Support.h"

bool ProcessLaunch(const char*) { return false; }
u32 FileVerifyTrust(const char* path) { return (path && *path) ? 1u : 4u; }
bool FileIsSignedByMaker(const char*) { return false; }
