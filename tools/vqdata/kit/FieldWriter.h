// The path field of the sample data: every cell's step heads for the centre
// along the straight line to it. A broken set may change the file with a
// list of edits (data/broken/NAME/expfield.edits).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "Platform/PlatTypes.h"

namespace vqdata {

class Kit;

// The field file: the header, then rows x length cells, the centre at
// (length / 2, rows / 2).
std::vector<u8> BuildPathField(i32 rows, i32 length);
// Applies edits, one a line ("#" starts a comment): "cell COLUMN ROW CODE"
// sets a cell of a 256-cell row, "cut BYTES" cuts the file to that size;
// false with the line and reason.
bool EditPathField(const std::string& edits, std::vector<u8>* field, std::string* error);

// The step of make: DATA\GLOBAL\expfield.vq in vqdata.yaq, 256 x 256.
bool AddPathField(Kit& kit, const std::filesystem::path& data, std::string* error);

}  // namespace vqdata
