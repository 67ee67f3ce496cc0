// Arithmetic shared by the unit rules.
#pragma once

#include "Platform/PlatTypes.h"

// a * b / c for percentages and ratios of large values, dividing first where
// one factor is large; 0 when c is 0. Divisions truncate toward zero; a
// quotient outside 32 bits saturates, other steps wrap.
i32 MathMulDiv(i32 a, i32 b, i32 c);
