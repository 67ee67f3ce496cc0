// "vqdata load": loads the data tables from a folder of sample data with the
// least host they need, and writes a canonical dump of what was loaded.
#pragma once

#include <string>
#include <vector>

namespace vqdata {

extern const char kLoadHelp[];

// Runs the command; the exit status of the program (255 on a fatal check,
// which ends the process inside the loader).
int LoadCommand(const std::vector<std::string>& args);

// The canonical dump of the loaded tables. The part after kCompileOnlyMark
// holds what only a compile from text builds.
std::string DumpDataTables();
extern const char kCompileOnlyMark[];

}  // namespace vqdata
