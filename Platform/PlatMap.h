// Read-only views of whole files.
#pragma once

#include "Platform/PlatFile.h"
#include "Platform/PlatTypes.h"

struct PlatFileMapping;

// Maps the whole of an open file read-only. Null on failure with the last error
// set; an empty file gives a mapping of size 0 and no data.
PlatFileMapping* PlatFileMapReadOnly(PlatFile* file);
const u8* PlatFileMappingData(const PlatFileMapping* mapping);
u64 PlatFileMappingSize(const PlatFileMapping* mapping);
// Ends the view (null is ignored).
void PlatFileUnmap(PlatFileMapping* mapping);
