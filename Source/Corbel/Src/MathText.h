// Small stateless helpers: the 512-step sine table, gamma ramps and text
// helpers (capitalising, lower case, escaping for display, thousands).
#pragma once

#include "Platform/PlatTypes.h"

// Sine of i 512ths of a full turn (any i; only i mod 512 counts).
float MathGetSin(i32 i);
// Cosine of i 512ths of a full turn.
float MathGetCos(i32 i);

// Fills count entries of elementSize bytes (1, 2 or 4) at out with a gamma ramp
// up to maximum. gamma is a percentage (100 = linear), contrast 0 to 100 mixes
// the curve with a straight line. A bad element size, a negative gamma or a
// contrast outside 0..100 is fatal.
void GammaRampBuild(i32 gamma, void* out, double contrast, i32 elementSize, i32 count, u32 maximum);

// Upper-cases the first character and every character after a space, lower-cases
// the rest. A text of 1024 characters or more is fatal.
void StringCapitalizeWords(char* text);

// Lower-cases A-Z in place, up to the terminator or length bytes.
void CorbelStringLower(char* text, u32 length);

// Writes text into out (size bytes with the terminator) with control and high
// bytes escaped (\r \n \t \xHH), between quote characters unless quote is 0.
// A null out is fatal; a null text gives "<NULL>".
char* StringEscapeControls(char* out, const char* text, u32 size, char quote);

// Writes value with a comma between groups of three digits (0 gives the empty
// text); size - 1 asterisks when it does not fit. Sizes above 32 count as 32.
char* FormatThousands(char* out, u32 size, u64 value);
