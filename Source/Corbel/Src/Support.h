// The support library: programs and signatures, archive files, boxes and fault
// texts, low-level helpers.
#pragma once

#include "Platform/PlatTypes.h"

bool ProcessLaunch(const char* path);
u32 FileVerifyTrust(const char* path);
bool FileIsSignedByMaker(const char* path);

// 64-bit values replaced and read in one atomic step.
void AtomicExchange64(u64* target, u64 value);
u64 AtomicRead64(const u64* target);
