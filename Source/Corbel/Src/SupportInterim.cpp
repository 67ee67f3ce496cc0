// Interim support library: no program is signed, so none is started.
#include "Corbel/Src/Support.h"

bool ProcessLaunch(const char*) { return false; }
u32 FileVerifyTrust(const char* path) { return (path && *path) ? 1u : 4u; }
bool FileIsSignedByMaker(const char*) { return false; }

void AtomicExchange64(u64* target, u64 value) { __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST); }
u64 AtomicRead64(const u64* target) { return __atomic_load_n(target, __ATOMIC_SEQ_CST); }
