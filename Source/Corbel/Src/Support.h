// The support library: programs and signatures, archive files, boxes and fault
// texts, low-level helpers.
#pragma once

#include "Platform/PlatTypes.h"

bool ProcessLaunch(const char* path);
u32 FileVerifyTrust(const char* path);
bool FileIsSignedByMaker(const char* path);
