/*
 * Turns three text arguments into signed 32-bit numbers and prints what MathMulDiv makes of them.
 */
#include "CombatProbe.h"

#include "Platform/PlatTypes.h"
#include "VqCommon/UNITS/UnitMath.h"
#include "tools/ToolArgs.h"

namespace vqrules {

bool MulDivLine(const std::vector<std::string>& args, std::string* out, std::string* why) {
  if (args.size() != 3) {
    *why = "muldiv takes three numbers A B C";
    return false;
  }
  long long v[3] = {};
  for (int i = 0; i < 3; ++i) {
    // The range check comes before the casts to i32 below, so 2147483648 is refused and not
    // wrapped to a negative.
    if (!toolargs::Number(args[i], -0x80000000ll, 0x7FFFFFFFll, &v[i])) {
      *why = "muldiv: " + args[i] + " is no signed 32-bit number";
      return false;
    }
  }
  *out = std::to_string(MathMulDiv(static_cast<i32>(v[0]), static_cast<i32>(v[1]), static_cast<i32>(v[2]))) + "\n";
  return true;
}

}  // namespace vqrules
