// The probe of the combat arithmetic: "muldiv A B C" prints MathMulDiv of
// three signed 32-bit numbers.
#pragma once

#include <string>
#include <vector>

namespace vqrules {

// "VALUE\n" for the arguments A B C; false with why for a missing, extra or
// bad number.
bool MulDivLine(const std::vector<std::string>& args, std::string* out, std::string* why);

}  // namespace vqrules
