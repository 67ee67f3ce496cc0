// The least host of the data tables for the tools: the error manager with
// pools and log, the file layer (loose files before archived ones), the
// sample archives of a folder and the string tables. "vqdata load" and
// "vqrules" start the same way.
#pragma once

#include <string>

namespace vqdata {

// Enters dir, the working folder of the run, and opens its archives and
// string tables; false with the reason (a usage or set-up error).
bool DataHostStart(const std::string& dir, const char* tool, std::string* why);
// True when dir holds no compiled twins yet (its first run compiles them).
bool DataHostNeedsCompile(const std::string& dir);
// Unloads the string tables and closes the archives.
void DataHostStop();
// DataHostStart, then the data tables: compiled from the texts on the
// folder's first run, from their twins after.
bool DataHostStartWithTables(const std::string& dir, const char* tool, std::string* why);
// Frees the tables, then DataHostStop.
void DataHostStopWithTables();

}  // namespace vqdata
