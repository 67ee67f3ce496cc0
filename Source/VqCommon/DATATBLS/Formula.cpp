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

i32 OperandSize(u8 opcode) {
  switch (opcode) {
    case FORMULA_CALL:
    case FORMULA_SYMBOL8:
    case FORMULA_CONST8:
      return 1;
    case FORMULA_SYMBOL16:
    case FORMULA_CONST16:
      return 2;
    case FORMULA_SYMBOL32:
    case FORMULA_CONST32:
      return 4;
    default:
      return 0;
  }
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

i32 FormulaEvaluate(const u8* code, i32 length, FormulaResolver resolver, const FormulaFunction* functions, i32 rows,
                    void* context) {
  if (!code || length <= 0) return 0;
  if (!functions) rows = 0;
  i32 stack[FORMULA_STACK_SIZE];
  i32 count = 0;
  auto push = [&](i32 v) {
    if (count < FORMULA_STACK_SIZE) stack[count++] = v;
  };
  auto pop = [&]() { return count ? stack[--count] : 0; };

  i32 pos = 0;
  while (pos < length) {
    const u8 opcode = code[pos++];
    const i32 size = OperandSize(opcode);
    if (size > length - pos) return 0;  // the operand lies beyond what may be read
    const u8* operand = code + pos;
    pos += size;
    switch (opcode) {
      case FORMULA_CALL: {
        const i32 index = operand[0];
        if (index >= rows) {
          push(0);
          break;
        }
        const FormulaFunction& row = functions[index];
        if (!row.func || row.arity < 0 || row.arity > 3) {
          push(0);
          break;
        }
        i32 args[3] = {0, 0, 0};
        for (i32 i = row.arity - 1; i >= 0; --i) args[i] = pop();
        push(row.func(args[0], args[1], args[2], context));
        break;
      }
      case FORMULA_SYMBOL8:
      case FORMULA_SYMBOL16:
      case FORMULA_SYMBOL32: {
        if (!resolver) return 0;
        const i32 symbol = opcode == FORMULA_SYMBOL8 ? operand[0] : opcode == FORMULA_SYMBOL16 ? ReadI16(operand)
                                                                                                : ReadI32(operand);
        push(resolver(symbol, context));
        break;
      }
      case FORMULA_CONST8:
        push(static_cast<i8>(operand[0]));
        break;
      case FORMULA_CONST16:
        push(ReadI16(operand));
        break;
      case FORMULA_CONST32:
        push(ReadI32(operand));
        break;
      case FORMULA_LT:
      case FORMULA_GT:
      case FORMULA_LE:
      case FORMULA_GE:
      case FORMULA_EQ:
      case FORMULA_NE:
      case FORMULA_ADD:
      case FORMULA_SUB:
      case FORMULA_MUL:
      case FORMULA_DIV:
      case FORMULA_POW: {
        const i32 b = pop();
        const i32 a = pop();
        const u32 ua = static_cast<u32>(a);
        const u32 ub = static_cast<u32>(b);
        i32 r = 0;
        switch (opcode) {
          case FORMULA_LT: r = a < b; break;
          case FORMULA_GT: r = a > b; break;
          case FORMULA_LE: r = a <= b; break;
          case FORMULA_GE: r = a >= b; break;
          case FORMULA_EQ: r = a == b; break;
          case FORMULA_NE: r = a != b; break;
          case FORMULA_ADD: r = Wrap(ua + ub); break;
          case FORMULA_SUB: r = Wrap(ua - ub); break;
          case FORMULA_MUL: r = Wrap(ua * ub); break;
          case FORMULA_DIV: r = Divide(a, b); break;
          default: r = Power(a, b); break;
        }
        push(r);
        break;
      }
      case FORMULA_NEG:
        push(Wrap(0u - static_cast<u32>(pop())));
        break;
      case FORMULA_COND: {
        const i32 elseValue = pop();
        const i32 thenValue = pop();
        if (count == 0) {
          push(elseValue);
        } else {
          push(pop() != 0 ? thenValue : elseValue);
        }
        break;
      }
      default:
        return pop();  // 0, 2, 3 and 23-255 end the formula
    }
  }
  return 0;
}
