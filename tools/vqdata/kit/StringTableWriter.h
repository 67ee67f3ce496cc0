// Compiled string tables (".tbl") from their text sources.
//
// Source: one string a line, "id<TAB>key<TAB>text", ids in any order; an
// empty key makes a string reachable by its id only. The text is UTF-8 with
// the escapes \n, \t and \\. Lines starting with '#' and empty lines are
// skipped; CR LF or LF ends.
#pragma once

#include <string>
#include <vector>

#include "Platform/PlatTypes.h"

namespace vqdata {

struct StringEntry {
  u32 id;
  std::string key;
  std::string text;  // UTF-8, escapes resolved
};

bool ParseStringSource(const std::string& source, std::vector<StringEntry>* out, std::string* error);

// A table of ids 0 .. the largest id; ids without a string get an empty one.
// Keys must be unique, ids below 65535 and texts shorter than 65536 bytes.
bool BuildStringTable(const std::vector<StringEntry>& entries, std::vector<u8>* out, std::string* error);

}  // namespace vqdata
