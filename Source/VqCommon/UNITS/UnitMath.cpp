#include "VqCommon/UNITS/UnitMath.h"

#include <limits>

namespace {

// Signed 32-bit division toward zero; INT_MIN / -1 wraps to INT_MIN.
i32 Divide(i32 a, i32 c) {
  if (c == -1) return static_cast<i32>(0u - static_cast<u32>(a));
  return a / c;
}

i32 WrapMul(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) * static_cast<u32>(b)); }

// The exact 64-bit product divided by c, saturated to 32 bits.
i32 WideMulDiv(i32 a, i32 b, i32 c) {
  i64 q = static_cast<i64>(a) * b / c;
  if (q > std::numeric_limits<i32>::max()) return std::numeric_limits<i32>::max();
  if (q < std::numeric_limits<i32>::min()) return std::numeric_limits<i32>::min();
  return static_cast<i32>(q);
}

}  // namespace

i32 MathMulDiv(i32 a, i32 b, i32 c) {
  if (c == 0) return 0;
  if (a > 0x100000) return c <= (a >> 4) ? WrapMul(Divide(a, c), b) : WideMulDiv(a, b, c);
  if (b > 0x10000) return c <= (b >> 4) ? WrapMul(Divide(b, c), a) : WideMulDiv(a, b, c);
  // Small factors: the product in 64 bits, so that no overflow of a * b
  // wraps the quotient.
  return WideMulDiv(a, b, c);
}
