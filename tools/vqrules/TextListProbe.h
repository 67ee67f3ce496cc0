// "vqrules textlist": a text list built from the command line (an imported
// flat form, added and removed ids, a sort), printed as its ids front to
// back or as the 34 bytes of its flat form.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Platform/PlatTypes.h"

namespace vqrules {

struct TextListOptions {
  bool import = false;
  std::vector<u8> flat;                    // 34 bytes when import
  std::vector<std::pair<u16, u32>> add;    // {id, kind} in order
  std::vector<u16> remove;
  bool sort = false;
  bool exportFlat = false;
};

// The 34 bytes of a flat form from hex text ("03 00 ..." as printed, spaces
// optional); false with the reason.
bool ParseFlatHex(const std::string& text, std::vector<u8>* bytes, std::string* why);
// Import, adds, removes and the sort in that order; the output line.
std::string TextListLine(const TextListOptions& o);
// The exit status of "vqrules textlist ARGS".
int TextListCommand(const std::vector<std::string>& args);

}  // namespace vqrules
