#include "VqCommon/DATATBLS/Formula.h"

#include "Tessel/KBytes.h"

namespace {

constexpr i32 kNameMax = 255;

// Operator-stack codes beside the operator opcodes.
constexpr u8 kCodeCall = 1;
constexpr u8 kCodeParen = 2;
// Reduce levels of "," and ":": "," stops at the innermost "(" or call, ":" emits nothing.
constexpr i32 kReduceComma = 3;
constexpr i32 kReduceColon = 23;

// When a stacked operator is emitted: while its binding is at least the incoming code.
i32 Binding(u8 code) {
  if (code == 0) return 23;
  if (code <= 3) return code;
  if (code <= 9) return 9;
  if (code <= 15) return 15;
  if (code <= 17) return 17;
  if (code <= 19) return 19;
  return code <= 22 ? code : 23;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAlnum(char c) { return IsLetter(c) || IsDigit(c); }

i32 Wrap(u32 v) { return static_cast<i32>(v); }

// Square-and-multiply: the same value modulo 2^32 as b repeated multiplications,
// in at most 31 steps.
i32 Power(i32 a, i32 b) {
  if (b <= 0) return 1;
  // An even number to the 32nd power or beyond is 0 modulo 2^32.
  if ((a & 1) == 0 && b >= 32) return 0;
  u32 base = static_cast<u32>(a);
  u32 result = 1;
  for (u32 e = static_cast<u32>(b); e != 0; e >>= 1) {
    if (e & 1) result *= base;
    base *= base;
  }
  return Wrap(result);
}

i32 Divide(i32 a, i32 b) {
  if (b == 0) return 0;
  // INT_MIN / -1 overflows in hardware; its wrapped quotient is INT_MIN.
  if (b == -1) return Wrap(0u - static_cast<u32>(a));
  return a / b;
}

struct OperatorEntry {
  u8 code;
  i32 function;
};

class Compiler {
 public:
  Compiler(const char* text, u8* out, i32 capacity, FormulaFunctionLookup function, FormulaArityLookup arity,
           FormulaSymbolLookup symbol)
      : m_p(text), m_out(out), m_capacity(capacity), m_function(function), m_arity(arity), m_symbol(symbol) {}

  // The code length, or 0 on failure.
  i32 Run() {
    if (!ReadTokens()) return 0;
    if (!Reduce(0)) return 0;
    if (m_pos == 0) return 0;  // empty expression
    if (!EmitByte(FORMULA_END)) return 0;
    if (!m_dynamic) {
      const i32 value = FormulaEvaluate(m_out, m_pos, nullptr, nullptr, 0, nullptr);
      m_pos = 0;
      if (!EmitValue(FORMULA_CONST8, value) || !EmitByte(FORMULA_END)) return 0;
    }
    return m_pos;
  }

 private:
  // Reads tokens up to the end of the text or the first character that ends it.
  bool ReadTokens() {
    for (;;) {
      while (IsSpace(*m_p) || *m_p == '"') ++m_p;
      const char c = *m_p;
      if (IsDigit(c)) {
        u32 value = 0;
        while (IsDigit(*m_p)) value = value * 10 + static_cast<u32>(*m_p++ - '0');
        if (!Operand(FORMULA_CONST8, Wrap(value))) return false;
      } else if (c == '\'') {
        ++m_p;
        char name[kNameMax + 1];
        i32 len = 0;
        // The first character is taken even when it is a quote, but never the terminator.
        if (*m_p != '\0') name[len++] = *m_p++;
        for (; *m_p != '\0' && *m_p != '\''; ++m_p) {
          if (len < kNameMax) name[len++] = *m_p;
        }
        if (*m_p == '\'') ++m_p;
        name[len] = '\0';
        if (!Name(name)) return false;
      } else if (IsLetter(c)) {
        char name[kNameMax + 1];
        i32 len = 0;
        for (; IsAlnum(*m_p); ++m_p) {
          if (len < kNameMax) name[len++] = *m_p;
        }
        name[len] = '\0';
        const char* q = m_p;
        while (IsSpace(*q)) ++q;
        const i32 index = (*q == '(' && m_function) ? m_function(name) : -1;
        if (index >= 0 && index <= 255) {
          m_p = q + 1;
          if (!Push(kCodeCall, index)) return false;
          m_operand = true;  // so that f()-1 subtracts
        } else if (!Name(name)) {
          return false;
        }
      } else if (c == '.') {
        ++m_p;
        char name[kNameMax + 1];
        i32 len = 0;
        if (*m_p != '\0') name[len++] = *m_p++;
        for (; IsAlnum(*m_p); ++m_p) {
          if (len < kNameMax) name[len++] = *m_p;
        }
        name[len] = '\0';
        i32 constant = 0;
        const i32 answer = m_symbol ? m_symbol(name, &constant, TopCode(), TopFunction()) : -1;
        if (answer < 0) return true;  // ends the text here
        if (!Operand(FORMULA_CONST8, answer)) return false;
      } else {
        ++m_p;
        bool ok = true;
        switch (c) {
          case '(':
            ok = Push(kCodeParen, 0);
            break;
          case ')':
            ok = Close();
            break;
          case ',':
            ok = Reduce(kReduceComma);
            break;
          case ':':
            ok = Reduce(kReduceColon);
            break;
          case '?':
            ok = Operator(FORMULA_COND);
            break;
          case '+':
            ok = Binary(FORMULA_ADD);
            break;
          case '-':
            ok = Binary(m_operand ? FORMULA_SUB : FORMULA_NEG);
            break;
          case '*':
            ok = Binary(FORMULA_MUL);
            break;
          case '/':
            ok = Binary(FORMULA_DIV);
            break;
          case '^':
            ok = Binary(FORMULA_POW);
            break;
          case '<':
            ok = Binary(*m_p == '=' ? (++m_p, FORMULA_LE) : FORMULA_LT);
            break;
          case '>':
            ok = Binary(*m_p == '=' ? (++m_p, FORMULA_GE) : FORMULA_GT);
            break;
          case '=':
          case '!':
            if (*m_p != '=') return true;  // a lone "=" or "!" ends the text
            ++m_p;
            ok = Binary(c == '=' ? FORMULA_EQ : FORMULA_NE);
            break;
          default:
            return true;  // the end of the text or a character no token starts with
        }
        if (!ok) return false;
      }
    }
  }

  u8 TopCode() const { return m_count ? m_stack[m_count - 1].code : 0; }
  i32 TopFunction() const { return m_count ? m_stack[m_count - 1].function : 0; }

  // A plain or quoted name: a symbol, a constant, or 0 when no one knows it.
  bool Name(const char* name) {
    i32 constant = 0;
    const i32 answer = m_symbol ? m_symbol(name, &constant, TopCode(), TopFunction()) : -1;
    if (answer < 0) return Operand(FORMULA_CONST8, 0);
    if (constant) return Operand(FORMULA_CONST8, answer);
    m_dynamic = true;
    return Operand(FORMULA_SYMBOL8, answer);
  }

  bool Operand(u8 base, i32 value) {
    if (!EmitValue(base, value)) return false;
    ++m_depth;
    m_operand = true;
    return true;
  }

  // Operators after which a "-" negates.
  bool Binary(u8 code) {
    m_operand = false;
    return Operator(code);
  }

  bool Operator(u8 code) { return Reduce(code) && Push(code, 0); }

  bool Push(u8 code, i32 function) {
    if (m_count == FORMULA_STACK_SIZE) return false;
    m_stack[m_count++] = {code, function};
    return true;
  }

  // Emits stacked operators down to an open call or one that binds looser than level.
  bool Reduce(i32 level) {
    while (m_count > 0 && m_stack[m_count - 1].code != kCodeCall && Binding(m_stack[m_count - 1].code) >= level) {
      if (!EmitOperator(m_stack[--m_count])) return false;
    }
    return true;
  }

  bool Close() {
    for (;;) {
      if (m_count == 0) return false;
      const OperatorEntry top = m_stack[--m_count];
      if (top.code == kCodeParen) return true;
      if (!EmitOperator(top)) return false;
      if (top.code == kCodeCall) return true;
    }
  }

  bool EmitOperator(const OperatorEntry& entry) {
    i64 arity;
    if (entry.code == kCodeCall) {
      arity = m_arity ? m_arity(entry.function) : 2;
    } else if (entry.code == kCodeParen) {
      arity = 0;
    } else if (entry.code == FORMULA_NEG) {
      arity = 1;
    } else if (entry.code == FORMULA_COND) {
      arity = 3;
    } else {
      arity = 2;
    }
    if (m_depth < arity) return false;
    m_depth += 1 - arity;
    if (entry.code != kCodeCall) return EmitByte(entry.code);
    if (m_pos + 2 > m_capacity) return false;
    m_dynamic = true;
    m_out[m_pos++] = FORMULA_CALL;
    m_out[m_pos++] = static_cast<u8>(entry.function);
    return true;
  }

  bool EmitByte(u8 opcode) {
    if (m_pos + 1 > m_capacity) return false;
    m_out[m_pos++] = opcode;
    return true;
  }

  // A constant or symbol in the smallest of its three widths; base is the 1-byte opcode.
  bool EmitValue(u8 base, i32 value) {
    const i32 width = (value >= -128 && value <= 127) ? 1 : (value >= -32768 && value <= 32767) ? 2 : 4;
    const u8 opcode = static_cast<u8>(base + (width == 1 ? 0 : width == 2 ? 1 : 2));
    // Leaves at least one byte free behind it, for the end.
    if (m_capacity - m_pos <= width + 1) return false;
    m_out[m_pos++] = opcode;
    const u32 bits = static_cast<u32>(value);
    for (i32 i = 0; i < width; ++i) m_out[m_pos++] = static_cast<u8>(bits >> (8 * i));
    return true;
  }

  const char* m_p;
  u8* m_out;
  i32 m_capacity;
  i32 m_pos = 0;
  FormulaFunctionLookup m_function;
  FormulaArityLookup m_arity;
  FormulaSymbolLookup m_symbol;
  OperatorEntry m_stack[FORMULA_STACK_SIZE];
  i32 m_count = 0;
  i64 m_depth = 0;         // values the evaluation stack holds at this point of the code
  bool m_operand = false;  // the previous token was an operand, so "-" subtracts
  bool m_dynamic = false;  // a symbol or a call was emitted, so no folding
};

i32 ReadI16(const u8* p) { return static_cast<i16>(KLoad16(p)); }
i32 ReadI32(const u8* p) { return Wrap(KLoad32(p)); }

}  // namespace

i32 FormulaCompile(const char* text, u8* out, i32 capacity, FormulaFunctionLookup function, FormulaArityLookup arity,
                   FormulaSymbolLookup symbol) {
  if (!out || capacity <= 0) return 0;
  i32 length = 0;
  if (text) {
    Compiler compiler(text, out, capacity, function, arity, symbol);
    length = compiler.Run();
  }
  if (length == 0) out[0] = 0;
  return length;
}

// Threaded dispatch: each instruction jumps straight to the next one's code.
// The top value lives in a register (tos) and the ones below it in slots
// 1..top-1 of the stack; slot 0 always holds 0 and tos is 0 when the stack is
// empty, so a pop from the empty stack gives 0 without a test of its own.
i32 FormulaEvaluate(const u8* code, i32 length, FormulaResolver resolver, const FormulaFunction* functions, i32 rows,
                    void* context) {
  if (!code || length <= 0) return 0;
  if (!functions) rows = 0;
  i32 stack[FORMULA_STACK_SIZE];
  stack[0] = 0;
  i32 top = 0;  // values on the stack, tos among them
  i32 tos = 0;
  i32 constant = 0;  // of the instruction being run, for the operator that may follow it
  const u8* p = code;
  const u8* const end = code + length;

  // Every byte value has its entry: 0, 2, 3 and 23-255 end the formula.
#define FORMULA_END8 &&op_end, &&op_end, &&op_end, &&op_end, &&op_end, &&op_end, &&op_end, &&op_end
#define FORMULA_END32 FORMULA_END8, FORMULA_END8, FORMULA_END8, FORMULA_END8
  // Far from the end every operand fits, and no instruction checks its own.
  static const void* const kOpcodes[256] = {
      &&op_end,  &&op_call, &&op_end, &&op_end, &&op_sym8, &&op_sym16, &&op_sym32, &&op_const8,
      &&op_const16, &&op_const32, &&op_lt, &&op_gt, &&op_le, &&op_ge, &&op_eq, &&op_ne,
      &&op_add,  &&op_sub,  &&op_mul, &&op_div, &&op_pow,  &&op_neg,   &&op_cond,  &&op_end,
      FORMULA_END8, FORMULA_END32, FORMULA_END32, FORMULA_END32, FORMULA_END32, FORMULA_END32,
      FORMULA_END32, FORMULA_END32,
  };
  // Within four bytes of the end, the instructions with operands check them first.
  static const void* const kNearEnd[256] = {
      &&op_end,  &&near_call, &&op_end, &&op_end, &&near_sym8, &&near_sym16, &&near_sym32, &&near_const8,
      &&near_const16, &&near_const32, &&op_lt, &&op_gt, &&op_le, &&op_ge, &&op_eq, &&op_ne,
      &&op_add,  &&op_sub,  &&op_mul, &&op_div, &&op_pow,  &&op_neg,   &&op_cond,  &&op_end,
      FORMULA_END8, FORMULA_END32, FORMULA_END32, FORMULA_END32, FORMULA_END32, FORMULA_END32,
      FORMULA_END32, FORMULA_END32,
  };
  const u8* const farFromEnd = length > 4 ? end - 4 : code;  // before it, opcode and 4 bytes fit
  // A small constant followed by an operator (lvl*3, blvl-1) is applied to the
  // top at once, as pushing it and popping it again would.
#define FORMULA_PUSH8 &&c8_push, &&c8_push, &&c8_push, &&c8_push, &&c8_push, &&c8_push, &&c8_push, &&c8_push
#define FORMULA_PUSH32 FORMULA_PUSH8, FORMULA_PUSH8, FORMULA_PUSH8, FORMULA_PUSH8
  static const void* const kAfterConst8[256] = {
      FORMULA_PUSH8,   &&c8_push, &&c8_push, &&c8_lt,  &&c8_gt,  &&c8_le,  &&c8_ge,  &&c8_eq,  &&c8_ne,
      &&c8_add,        &&c8_sub,  &&c8_mul,  &&c8_div, &&c8_pow, &&c8_push, &&c8_push, &&c8_push,
      FORMULA_PUSH8,   FORMULA_PUSH32, FORMULA_PUSH32, FORMULA_PUSH32, FORMULA_PUSH32, FORMULA_PUSH32,
      FORMULA_PUSH32,  FORMULA_PUSH32,
  };
#undef FORMULA_PUSH8
#undef FORMULA_PUSH32
  static_assert(FORMULA_LT == 10 && FORMULA_POW == 20, "the table above lists the operators at 10-20");
#undef FORMULA_END8
#undef FORMULA_END32

#define FORMULA_NEXT()                                  \
  do {                                                  \
    if (p < farFromEnd) goto* kOpcodes[*p++];           \
    if (p >= end) return 0;                             \
    goto* kNearEnd[*p++];                               \
  } while (0)
  // The operand must lie inside what may be read, or the result is 0.
#define FORMULA_OPERAND(n, then)        \
  do {                                  \
    if (end - p < (n)) return 0;        \
    goto then;                          \
  } while (0)
#define FORMULA_PUSH(v)                   \
  do {                                    \
    const i32 pushed = (v);               \
    if (top < FORMULA_STACK_SIZE) {       \
      stack[top++] = tos;                 \
      tos = pushed;                       \
    }                                     \
  } while (0)
  // Pops the top into the variable named; 0 from the empty stack.
#define FORMULA_POP(into)    \
  do {                       \
    into = tos;              \
    top -= top != 0;         \
    tos = stack[top];        \
  } while (0)
  // Pops b and a and pushes the expression in their place.
#define FORMULA_BINARY(expr)            \
  do {                                  \
    const i32 b = tos;                  \
    top -= top != 0;                    \
    const i32 a = stack[top];           \
    top += top == 0;                    \
    tos = (expr);                       \
    (void)a;                            \
    (void)b;                            \
    FORMULA_NEXT();                     \
  } while (0)

  FORMULA_NEXT();

op_end:
  return tos;
near_call:
  FORMULA_OPERAND(1, op_call);
near_sym8:
  FORMULA_OPERAND(1, op_sym8);
near_sym16:
  FORMULA_OPERAND(2, op_sym16);
near_sym32:
  FORMULA_OPERAND(4, op_sym32);
near_const8:
  FORMULA_OPERAND(1, op_const8);
near_const16:
  FORMULA_OPERAND(2, op_const16);
near_const32:
  FORMULA_OPERAND(4, op_const32);
op_call: {
  const i32 index = *p++;
  const FormulaFunction* row = index < rows ? &functions[index] : nullptr;
  if (!row || !row->func || row->arity < 0 || row->arity > 3) {
    FORMULA_PUSH(0);
    FORMULA_NEXT();
  }
  i32 args[3] = {0, 0, 0};
  for (i32 i = row->arity - 1; i >= 0; --i) FORMULA_POP(args[i]);
  FORMULA_PUSH(row->func(args[0], args[1], args[2], context));
  FORMULA_NEXT();
}
op_sym8:
  if (!resolver) return 0;
  FORMULA_PUSH(resolver(*p, context));
  p += 1;
  FORMULA_NEXT();
op_sym16:
  if (!resolver) return 0;
  FORMULA_PUSH(resolver(ReadI16(p), context));
  p += 2;
  FORMULA_NEXT();
op_sym32:
  if (!resolver) return 0;
  FORMULA_PUSH(resolver(ReadI32(p), context));
  p += 4;
  FORMULA_NEXT();
op_const8: {
  constant = static_cast<i8>(*p);
  p += 1;
  if (p < end && top < FORMULA_STACK_SIZE) goto* kAfterConst8[*p];
c8_push:
  FORMULA_PUSH(constant);
  FORMULA_NEXT();
  // The operator's a is the top (0 on the empty stack, which then holds one value).
#define FORMULA_CONST8_BINARY(expr) \
  do {                              \
    const i32 a = tos;              \
    const i32 b = constant;         \
    ++p;                            \
    top += top == 0;                \
    tos = (expr);                   \
    FORMULA_NEXT();                 \
  } while (0)
c8_lt:
  FORMULA_CONST8_BINARY(a < b);
c8_gt:
  FORMULA_CONST8_BINARY(a > b);
c8_le:
  FORMULA_CONST8_BINARY(a <= b);
c8_ge:
  FORMULA_CONST8_BINARY(a >= b);
c8_eq:
  FORMULA_CONST8_BINARY(a == b);
c8_ne:
  FORMULA_CONST8_BINARY(a != b);
c8_add:
  FORMULA_CONST8_BINARY(Wrap(static_cast<u32>(a) + static_cast<u32>(b)));
c8_sub:
  FORMULA_CONST8_BINARY(Wrap(static_cast<u32>(a) - static_cast<u32>(b)));
c8_mul:
  FORMULA_CONST8_BINARY(Wrap(static_cast<u32>(a) * static_cast<u32>(b)));
c8_div:
  FORMULA_CONST8_BINARY(Divide(a, b));
c8_pow:
  FORMULA_CONST8_BINARY(Power(a, b));
#undef FORMULA_CONST8_BINARY
}
op_const16:
  FORMULA_PUSH(ReadI16(p));
  p += 2;
  FORMULA_NEXT();
op_const32:
  FORMULA_PUSH(ReadI32(p));
  p += 4;
  FORMULA_NEXT();
op_lt:
  FORMULA_BINARY(a < b);
op_gt:
  FORMULA_BINARY(a > b);
op_le:
  FORMULA_BINARY(a <= b);
op_ge:
  FORMULA_BINARY(a >= b);
op_eq:
  FORMULA_BINARY(a == b);
op_ne:
  FORMULA_BINARY(a != b);
op_add:
  FORMULA_BINARY(Wrap(static_cast<u32>(a) + static_cast<u32>(b)));
op_sub:
  FORMULA_BINARY(Wrap(static_cast<u32>(a) - static_cast<u32>(b)));
op_mul:
  FORMULA_BINARY(Wrap(static_cast<u32>(a) * static_cast<u32>(b)));
op_div:
  FORMULA_BINARY(Divide(a, b));
op_pow:
  FORMULA_BINARY(Power(a, b));
op_neg:
  top += top == 0;  // -0 of the empty stack is pushed
  tos = Wrap(0u - static_cast<u32>(tos));
  FORMULA_NEXT();
op_cond: {
  i32 elseValue, thenValue;
  FORMULA_POP(elseValue);
  FORMULA_POP(thenValue);
  if (top == 0) {
    top = 1;
    tos = elseValue;
  } else {
    tos = tos != 0 ? thenValue : elseValue;
  }
  FORMULA_NEXT();
}
#undef FORMULA_POP
#undef FORMULA_NEXT
#undef FORMULA_OPERAND
#undef FORMULA_PUSH
#undef FORMULA_BINARY
}
