// A small store of 32-bit options shared by the whole core library, set and
// read by id. All start at 0.
#pragma once

#include "Platform/PlatTypes.h"

enum : u32 {
  KOPT_HANDLE_LEAKS_TO_DEBUGGER = 1,  // handle-leak reports go to the debugger output
  KOPT_AUDIO_BUFFER_SIZE = 2,         // audio stream buffer size; a non-zero power of two
  KOPT_MEMORY_LEAKS_TO_DEBUGGER = 3,  // memory-leak reports go to the debugger output
  KOPT_ALIGN_AUDIO_READS = 4,         // audio reads are aligned to sectors
  KOPT_LOG_FILES = 5,                 // read by the log files
};

// Stores an option; size must be 4. Ids outside 1..5 succeed and change nothing.
BOOL KSetOption(u32 id, const void* value, u32 size);
// Reads an option; *size must be at least 4 and is set to 4.
BOOL KGetOption(u32 id, void* value, u32* size);
// The option's value (0 for an unknown id), for the library's own readers.
u32 KCoreGetOption(u32 id);
