// Integer formulas of data-table cells: a compiler from text to a compact byte
// code and its evaluator. Both are pure: no global state, safe on any thread and
// from inside their own callbacks.
#pragma once

#include "Platform/PlatTypes.h"

// Byte code: one opcode byte, then an operand of 0, 1, 2 or 4 little-endian bytes.
enum FormulaOpcode : u8 {
  FORMULA_END = 0,        // result: the top value popped, 0 on an empty stack
  FORMULA_CALL = 1,       // [u8 function index] call a row of the function table
  FORMULA_OPEN = 2,       // ends like FORMULA_END; emitted for a "(" never closed
  FORMULA_END3 = 3,       // ends like FORMULA_END; never emitted
  FORMULA_SYMBOL8 = 4,    // [u8 symbol] push the resolver's value
  FORMULA_SYMBOL16 = 5,   // [i16 symbol]
  FORMULA_SYMBOL32 = 6,   // [i32 symbol]
  FORMULA_CONST8 = 7,     // [i8 constant] push it sign-extended
  FORMULA_CONST16 = 8,    // [i16 constant]
  FORMULA_CONST32 = 9,    // [i32 constant]
  FORMULA_LT = 10,        // a < b (signed; 1 or 0); a is below the top b
  FORMULA_GT = 11,        // a > b
  FORMULA_LE = 12,        // a <= b
  FORMULA_GE = 13,        // a >= b
  FORMULA_EQ = 14,        // a == b
  FORMULA_NE = 15,        // a != b
  FORMULA_ADD = 16,       // a + b, wrapping
  FORMULA_SUB = 17,       // a - b, wrapping
  FORMULA_MUL = 18,       // a * b, wrapping
  FORMULA_DIV = 19,       // a / b toward zero; 0 when b is 0
  FORMULA_POW = 20,       // a to the power b, wrapping; 1 when b <= 0
  FORMULA_NEG = 21,       // -a, wrapping
  FORMULA_COND = 22,      // condition, then, else -> then when the condition is nonzero
  // 23-255 end like FORMULA_END.
};

// Slots of the evaluation stack and of the compiler's operator stack.
inline constexpr i32 FORMULA_STACK_SIZE = 64;

// A row of a table's function table: the function, called with the arguments in
// text order (missing ones 0) and the caller's context, and how many it takes (0-3).
struct FormulaFunction {
  i32 (*func)(i32 first, i32 second, i32 third, void* context);
  i32 arity;
};

// The function index (0-255) of a name written before "(", or negative when the
// name is no function of the table.
using FormulaFunctionLookup = i32 (*)(const char* name);
// How many arguments a function index takes.
using FormulaArityLookup = i32 (*)(i32 function);
// The number of a name, or negative when unknown. *constant (preset to 0) is set
// nonzero when the number is itself the value. op is the code of the innermost
// open operator (1 directly inside a call, 0 at top level), function its index.
using FormulaSymbolLookup = i32 (*)(const char* name, i32* constant, i32 op, i32 function);
// The value of a symbol number for the caller's context.
using FormulaResolver = i32 (*)(i32 symbol, void* context);

// Compiles text into out (capacity bytes). Returns the number of code bytes (at
// least 3), or 0 when the text does not compile, with out[0] then set to 0. Any
// lookup may be null: no functions, every call taking 2 arguments, no names.
i32 FormulaCompile(const char* text, u8* out, i32 capacity, FormulaFunctionLookup function,
                   FormulaArityLookup arity, FormulaSymbolLookup symbol);

// The value of the code, reading at most length bytes. A null resolver makes any
// symbol end the evaluation with 0; a call beyond the table's rows pushes 0.
i32 FormulaEvaluate(const u8* code, i32 length, FormulaResolver resolver, const FormulaFunction* functions,
                    i32 rows, void* context);
