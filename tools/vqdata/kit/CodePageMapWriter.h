// The font code-page map ("default.map") from its text source.
//
// Source lines (CR LF or LF; '#' starts a comment line):
//   name NAME          the map's name (at most 40 bytes)
//   single LO HI       bytes LO..HI (hexadecimal) are single-byte codes
//   same LO HI         codes LO..HI stand for the characters of the same value
//   entry CODE CHAR    one code and its character (hexadecimal)
// Codes and characters are single bytes: the reader takes one byte of each.
#pragma once

#include <string>
#include <vector>

#include "Platform/PlatTypes.h"

namespace vqdata {

struct CodePageMapSource {
  std::string name;
  std::vector<std::pair<u32, u32>> ranges;   // lo, hi
  std::vector<std::pair<u32, u32>> entries;  // code, character
};

bool ParseCodePageMapSource(const std::string& source, CodePageMapSource* out, std::string* error);
bool BuildCodePageMap(const CodePageMapSource& map, std::vector<u8>* out, std::string* error);

}  // namespace vqdata
