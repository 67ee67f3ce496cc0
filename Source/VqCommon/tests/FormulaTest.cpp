#include "VqCommon/DATATBLS/Formula.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Functions: "min" 0, "max" 1, "sklvl" 6 (3 arguments), "f" 7 (beyond the
// evaluation tables below), "none" 0 arguments at 2, "wide" 256 (no byte holds it).
i32 FunctionLookup(const char* name) {
  static const struct {
    const char* name;
    i32 index;
  } kNames[] = {{"min", 0}, {"max", 1}, {"none", 2}, {"sklvl", 6}, {"f", 7}, {"wide", 256}};
  for (const auto& n : kNames)
    if (std::strcmp(n.name, name) == 0) return n.index;
  return -1;
}

i32 ArityLookup(i32 function) {
  if (function == 6) return 3;
  if (function == 2) return 0;
  return 2;
}

// Symbols: "a" 5, "s" 9, "big" 200, "huge" 40000; "k" is the constant 77 and the
// dot name "lvl" the constant 3. Everything else is unknown.
i32 SymbolLookup(const char* name, i32* constant, i32, i32) {
  static const struct {
    const char* name;
    i32 number;
    bool constant;
  } kNames[] = {{"a", 5, false},       {"s", 9, false}, {"big", 200, false},
                {"huge", 40000, false}, {"k", 77, true}, {"lvl", 3, true}};
  for (const auto& n : kNames) {
    if (std::strcmp(n.name, name) == 0) {
      if (n.constant) *constant = 1;
      return n.number;
    }
  }
  return -1;
}

std::vector<u8> Hex(const char* text) {
  std::vector<u8> bytes;
  unsigned byte = 0;
  int used = 0;
  while (std::sscanf(text, "%2x%n", &byte, &used) == 1) {
    bytes.push_back(static_cast<u8>(byte));
    text += used;
  }
  return bytes;
}

std::string ToHex(const std::vector<u8>& bytes) {
  std::string s;
  char part[4];
  for (u8 b : bytes) {
    std::snprintf(part, sizeof(part), "%s%02X", s.empty() ? "" : " ", b);
    s += part;
  }
  return s;
}

struct Lookups {
  FormulaFunctionLookup function = FunctionLookup;
  FormulaArityLookup arity = ArityLookup;
  FormulaSymbolLookup symbol = SymbolLookup;
};

// Compiles from a copy of the text of its exact size, into a buffer of exactly
// capacity bytes followed by guard bytes, so reading past the terminator or
// writing past the capacity shows up (under the sanitizers and in the guards).
struct Result {
  i32 length = 0;
  std::vector<u8> code;
  bool guardsKept = true;
  u8 first = 0;
};

Result Compile(const char* text, i32 capacity = 1024, Lookups lookups = {}) {
  constexpr u8 kGuard = 0xA5;
  const size_t n = std::strlen(text);
  std::unique_ptr<char[]> copy(new char[n + 1]);
  std::memcpy(copy.get(), text, n + 1);
  std::vector<u8> buffer(static_cast<size_t>(capacity) + 16, kGuard);
  Result r;
  r.length = FormulaCompile(copy.get(), buffer.data(), capacity, lookups.function, lookups.arity, lookups.symbol);
  for (size_t i = static_cast<size_t>(capacity); i < buffer.size(); ++i) r.guardsKept = r.guardsKept && buffer[i] == kGuard;
  r.first = buffer[0];
  if (r.length > 0) r.code.assign(buffer.begin(), buffer.begin() + r.length);
  return r;
}

TEST(FormulaCompile, ProducesTheExpectedCode) {
  const struct {
    const char* text;
    const char* code;
  } cases[] = {
      // Worked examples.
      {"2*(3+4)", "07 0E 00"},
      {"min(1,2)+3", "07 01 07 02 01 00 07 03 10 00"},
      {"a>1?2:3", "04 05 07 01 07 02 07 03 16 0B 00"},
      // Constant widths at their edges, folded values and 32-bit wrap of numbers.
      {"5", "07 05 00"},
      {"200", "08 C8 00 00"},
      {"40000", "09 40 9C 00 00 00"},
      {"127", "07 7F 00"},
      {"128", "08 80 00 00"},
      {"-128", "07 80 00"},
      {"-129", "08 7F FF 00"},
      {"32767", "08 FF 7F 00"},
      {"32768", "09 00 80 00 00 00"},
      {"-32768", "08 00 80 00"},
      {"-32769", "09 FF 7F FF FF 00"},
      {"4294967295", "07 FF 00"},
      {"4294967296", "07 00 00"},
      // Symbol widths; constants from the lookup fold.
      {"a", "04 05 00"},
      {"big", "05 C8 00 00"},
      {"huge", "06 40 9C 00 00 00"},
      {"k*2", "08 9A 00 00"},
      // Folds: precedence, associativity, negation, the conditional.
      {"7/0", "07 00 00"},
      {"-7/2", "07 FD 00"},
      {"2^0", "07 01 00"},
      {"2^-1", "07 01 00"},
      {"-2^2", "07 04 00"},
      {"2^3^2", "07 40 00"},
      {"2^2000000000", "07 00 00"},
      {"1<2==1", "07 01 00"},
      {"2+3*4-1", "07 0D 00"},
      {"10-4-3", "07 03 00"},
      {"1+2<4", "07 01 00"},
      {"3>=3 != 2<=1", "07 01 00"},
      {"3 ? 4 : 5", "07 04 00"},
      {"0 ? 4 : 5", "07 05 00"},
      {"2*(-3)", "07 FA 00"},
      {"(-3)", "07 FD 00"},
      {"1 2", "07 02 00"},
      // An unclosed "(" ends the evaluation where it stands.
      {"(1+2", "07 03 00"},
      {"(s+2", "04 09 07 02 10 02 00"},
      {"1+(", "07 01 00"},
      {"(", "07 00 00"},
      // Calls: white space before "(", subtraction after ")", extra arguments, arity 3 and 0.
      {"min(1,0-2)", "07 01 07 00 07 02 11 01 00 00"},
      {"min (1,2)", "07 01 07 02 01 00 00"},
      {"min(1,2)-1", "07 01 07 02 01 00 07 01 11 00"},
      {"min(1,2,3)", "07 01 07 02 07 03 01 00 00"},
      {"sklvl(1,2,3)", "07 01 07 02 07 03 01 06 00"},
      {"none()-1", "01 02 07 01 11 00"},
      {"1+f(2,3)", "07 01 07 02 07 03 01 07 10 00"},
      {"(a>1)?2:3", "04 05 07 01 0B 07 02 07 03 16 00"},
      // An unclosed call and what lies below it are never emitted.
      {"1+min(2,3", "07 03 00"},
      // Names: unknown ones are 0, quoted ones, dot qualifiers, a name only before "(" calls.
      {"zz+1", "07 01 00"},
      {"'no such'*3", "07 00 00"},
      {"'a'", "04 05 00"},
      {"min('a'.lvl)", "04 05 07 03 01 00 00"},
      {"min+1", "07 01 00"},
      {"wide(1)", "07 01 00"},
      // Double quotes are skipped; the text ends at a lone "=" or "!", a character
      // no token starts with, an unknown dot name, or an unterminated name.
      {"\"2*(3+4)\"", "07 0E 00"},
      {"1+2=3", "07 03 00"},
      {"4!5", "07 04 00"},
      {"1!=2", "07 01 00"},
      {"1+2 # 5", "07 03 00"},
      {"1+2.zz*5", "07 03 00"},
      {"a_b", "04 05 00"},
      {"1+'", "07 01 00"},
      {"1.", "07 01 00"},
  };
  for (const auto& c : cases) {
    const Result r = Compile(c.text);
    EXPECT_EQ(ToHex(r.code), ToHex(Hex(c.code))) << c.text;
    EXPECT_EQ(r.length, static_cast<i32>(Hex(c.code).size())) << c.text;
  }
}

TEST(FormulaCompile, RejectsWhatCannotCompile) {
  std::string deep(64, '(');
  std::string tooDeep(65, '(');
  EXPECT_EQ(ToHex(Compile((deep + "1").c_str()).code), "07 01 00");
  const std::string texts[] = {
      "", "   ", "\"\"", "()", ")", "1)", "(1))", ",", ":",
      "-", "--5", "1+", "?", "1?2", "c ? a+1 : b", "min(1,-2)", "min(1)", "sklvl(1,2)", "min()",
      tooDeep + "1",
  };
  for (const std::string& t : texts) {
    const Result r = Compile(t.c_str());
    EXPECT_EQ(r.length, 0) << t;
    EXPECT_EQ(r.first, 0) << t;
  }
}

TEST(FormulaCompile, MissingLookups) {
  // No arity lookup: every call takes 2 arguments.
  const Lookups noArity{FunctionLookup, nullptr, SymbolLookup};
  EXPECT_EQ(ToHex(Compile("sklvl(1,2)", 1024, noArity).code), "07 01 07 02 01 06 00");
  EXPECT_EQ(Compile("none()", 1024, noArity).length, 0);
  // No function lookup: "min" is an unknown name and "(" a parenthesis.
  EXPECT_EQ(ToHex(Compile("min(1,2)", 1024, {nullptr, ArityLookup, SymbolLookup}).code), "07 02 00");
  // No symbol lookup: every name is 0 and a dot name ends the text.
  EXPECT_EQ(ToHex(Compile("a+3.lvl", 1024, {FunctionLookup, ArityLookup, nullptr}).code), "07 03 00");
  u8 out[8] = {0xA5};
  EXPECT_EQ(FormulaCompile(nullptr, out, 8, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(out[0], 0);
}

// Every capacity from 0 up: either the full code or a failure, never a byte past it.
TEST(FormulaCompile, NeverWritesPastTheCapacity) {
  const char* texts[] = {"5", "200", "40000", "a", "huge", "min(1,2)+3", "a>1?2:3", "(s+2", "(", "((",
                         "1+(", "100*100*100", "none()", "(((a"};
  for (const char* t : texts) {
    const Result full = Compile(t);
    ASSERT_GT(full.length, 0) << t;
    bool fitted = false;
    for (i32 capacity = 0; capacity <= full.length + 2; ++capacity) {
      const Result r = Compile(t, capacity);
      EXPECT_TRUE(r.guardsKept) << t << " capacity " << capacity;
      if (r.length == 0) {
        EXPECT_FALSE(fitted) << t << " capacity " << capacity;
        if (capacity > 0) {
          EXPECT_EQ(r.first, 0) << t;
        }
      } else {
        EXPECT_EQ(r.code, full.code) << t << " capacity " << capacity;
        fitted = true;
      }
    }
  }
  // A constant keeps a byte free behind it; the end and a call may fill the buffer.
  EXPECT_EQ(Compile("5", 3).length, 3);
  EXPECT_EQ(Compile("5", 2).length, 0);
  EXPECT_EQ(Compile("200", 4).length, 4);
  EXPECT_EQ(Compile("200", 3).length, 0);
  EXPECT_EQ(Compile("none()", 3).length, 3);
  EXPECT_EQ(Compile("min(1,2)+3", 10).length, 10);
  EXPECT_EQ(Compile("min(1,2)+3", 9).length, 0);
  // "(" leaves 02 00 before folding; its folded constant needs 3 bytes.
  EXPECT_EQ(Compile("(", 2).length, 0);
}

struct Seen {
  std::string name;
  i32 preset;
  i32 op;
  i32 function;
};
thread_local std::vector<Seen>* tSeen;

i32 RecordingSymbol(const char* name, i32* constant, i32 op, i32 function) {
  tSeen->push_back({name, *constant, op, function});
  *constant = 1;  // ignored for a dot name, which is always a constant
  return 1;
}

TEST(FormulaCompile, SymbolLookupSeesTheInnermostOperator) {
  std::vector<Seen> seen;
  tSeen = &seen;
  const Result r = Compile("x * -w + sklvl(y, (z), 'q u'.dot) ? v : u", 1024, {FunctionLookup, nullptr, RecordingSymbol});
  tSeen = nullptr;
  EXPECT_GT(r.length, 0);
  const Seen expected[] = {{"x", 0, 0, 0},   {"w", 0, 21, 0},  {"y", 0, 1, 6},  {"z", 0, 2, 0},
                           {"q u", 0, 1, 6}, {"dot", 0, 1, 6}, {"v", 0, 22, 0}, {"u", 0, 22, 0}};
  ASSERT_EQ(seen.size(), std::size(expected));
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].name, expected[i].name) << i;
    EXPECT_EQ(seen[i].preset, 0) << i;
    EXPECT_EQ(seen[i].op, expected[i].op) << seen[i].name;
    EXPECT_EQ(seen[i].function, expected[i].function) << seen[i].name;
  }
}

TEST(FormulaCompile, NamesKeepAtMost255Characters) {
  std::vector<Seen> seen;
  tSeen = &seen;
  const std::string plain(300, 'p');
  const std::string quoted = "'" + std::string(300, 'q') + "'+" + plain;
  EXPECT_GT(Compile(quoted.c_str(), 1024, {nullptr, nullptr, RecordingSymbol}).length, 0);
  tSeen = nullptr;
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].name, std::string(255, 'q'));
  EXPECT_EQ(seen[1].name, std::string(255, 'p'));
}

// Evaluation table: "diff" a-b, "digits" a*100+b*10+c, "negate" -a, "answer" 42,
// a row of arity 4 and a row without a function.
i32 Diff(i32 a, i32 b, i32, void*) { return a - b; }
i32 Digits(i32 a, i32 b, i32 c, void*) { return a * 100 + b * 10 + c; }
i32 Negate(i32 a, i32, i32, void*) { return -a; }
i32 Answer(i32, i32, i32, void* context) { return context ? *static_cast<i32*>(context) : 42; }
const FormulaFunction kTable[] = {{Diff, 2}, {Digits, 3}, {Negate, 1}, {Answer, 0}, {Diff, 4}, {nullptr, 2}};
constexpr i32 kRows = static_cast<i32>(std::size(kTable));

i32 TimesTen(i32 symbol, void*) { return symbol * 10; }

// Evaluates from a buffer of exactly the code's size.
i32 Eval(const std::vector<u8>& code, i32 length, FormulaResolver resolver = TimesTen, void* context = nullptr) {
  std::unique_ptr<u8[]> copy(new u8[code.size() + (code.empty() ? 1 : 0)]);
  if (!code.empty()) std::memcpy(copy.get(), code.data(), code.size());
  return FormulaEvaluate(copy.get(), length, resolver, kTable, kRows, context);
}
i32 Eval(const char* hex) {
  const std::vector<u8> code = Hex(hex);
  return Eval(code, static_cast<i32>(code.size()));
}

TEST(FormulaEvaluate, EveryOpcode) {
  const struct {
    const char* code;
    i32 value;
  } cases[] = {
      // Ends: the top value, 0 on an empty stack; 2, 3 and 23-255 end too.
      {"00", 0},
      {"07 05 07 06 00", 6},
      {"07 05 02 07 06 00", 5},
      {"07 05 03 07 06 00", 5},
      {"07 05 17 07 06 00", 5},
      {"07 05 FF 07 06 00", 5},
      // Constants sign-extend; symbols go to the resolver, 1 byte unsigned, wider signed.
      {"07 FB 00", -5},
      {"08 00 80 00", -32768},
      {"09 00 00 00 80 00", INT_MIN},
      {"04 FF 00", 2550},
      {"05 FF FF 00", -10},
      {"06 A0 86 01 00 00", 1000000},
      // Comparisons are signed; a is below the top b.
      {"07 FF 07 01 0A 00", 1},
      {"07 01 07 FF 0A 00", 0},
      {"07 02 07 01 0B 00", 1},
      {"07 02 07 02 0C 00", 1},
      {"07 03 07 02 0C 00", 0},
      {"07 02 07 02 0D 00", 1},
      {"07 01 07 02 0D 00", 0},
      {"07 04 07 04 0E 00", 1},
      {"07 04 07 05 0E 00", 0},
      {"07 04 07 05 0F 00", 1},
      // Wrapping arithmetic, truncating division, the quotient of INT_MIN by -1.
      {"09 FF FF FF 7F 07 01 10 00", INT_MIN},
      {"09 00 00 00 80 07 01 11 00", INT_MAX},
      {"07 03 07 0A 11 00", -7},
      {"09 00 00 01 00 09 00 00 01 00 12 00", 0},
      {"07 F9 07 02 13 00", -3},
      {"07 07 07 FE 13 00", -3},
      {"07 07 07 00 13 00", 0},
      {"09 00 00 00 80 07 FF 13 00", INT_MIN},
      {"09 00 00 00 80 15 00", INT_MIN},
      {"07 05 15 00", -5},
      // Powers.
      {"07 02 07 0A 14 00", 1024},
      {"07 03 07 00 14 00", 1},
      {"07 03 07 FB 14 00", 1},
      {"07 00 07 00 14 00", 1},
      {"07 05 07 01 14 00", 5},
      {"07 FE 07 03 14 00", -8},
      {"07 02 07 1F 14 00", INT_MIN},
      {"07 02 07 20 14 00", 0},
      {"07 02 09 00 94 35 77 14 00", 0},           // 2^2000000000
      {"07 FF 09 00 94 35 77 14 00", 1},           // (-1)^2000000000
      {"07 FF 09 01 94 35 77 14 00", -1},          // (-1)^2000000001
      {"07 03 09 00 00 00 40 14 00", 1},           // odd numbers have order dividing 2^30 modulo 2^32
      {"07 05 09 05 00 00 40 14 00", 3125},        // 5^(2^30 + 5) = 5^5
      {"07 03 09 FF FF FF 7F 14 00", -1431655765},  // 3^(2^31 - 1) = 3^-1 = 0xAAAAAAAB
      // The conditional, with fewer values than it takes.
      {"07 01 07 02 07 03 16 00", 2},
      {"07 00 07 02 07 03 16 00", 3},
      {"07 02 07 03 16 00", 3},
      {"07 09 16 00", 9},
      {"16 00", 0},
      // Pops from an empty stack give 0.
      {"10 00", 0},
      {"07 05 11 00", -5},
      {"15 00", 0},
      // Calls: arguments in text order, missing ones 0, index beyond the table, bad rows.
      {"07 01 07 02 07 03 01 01 00", 123},
      {"07 09 07 04 01 00 00", 5},
      {"07 04 01 00 00", -4},
      {"07 07 01 02 00", -7},
      {"07 05 01 03 10 00", 47},
      {"07 01 07 02 07 03 01 07 10 00", 3},
      {"07 05 01 04 10 00", 5},
      {"07 05 01 05 10 00", 5},
  };
  for (const auto& c : cases) EXPECT_EQ(Eval(c.code), c.value) << c.code;
}

TEST(FormulaEvaluate, PowerMatchesRepeatedMultiplication) {
  for (i32 a : {-7, -2, -1, 0, 1, 2, 3, 10, 12345, INT_MIN, INT_MAX}) {
    u32 naive = 1;
    for (i32 b = 1; b <= 2000; ++b) {
      naive *= static_cast<u32>(a);
      std::vector<u8> code = {FORMULA_CONST32, 0, 0, 0, 0, FORMULA_CONST32, 0, 0, 0, 0, FORMULA_POW, FORMULA_END};
      for (int i = 0; i < 4; ++i) {
        code[1 + i] = static_cast<u8>(static_cast<u32>(a) >> (8 * i));
        code[6 + i] = static_cast<u8>(static_cast<u32>(b) >> (8 * i));
      }
      ASSERT_EQ(Eval(code, static_cast<i32>(code.size())), static_cast<i32>(naive)) << a << "^" << b;
    }
  }
}

TEST(FormulaEvaluate, ReadsOnlyTheGivenLength) {
  const struct {
    const char* code;
    i32 length;
  } cases[] = {
      {"", 0},
      {"07 05 00", 0},
      {"07 05 00", -1},
      {"07 05 00", 2},        // runs out before an end
      {"07", 1},              // operand missing
      {"07 05 08 01", 4},
      {"07 05 09 01 02 03", 6},
      {"07 05 05 01", 4},
      {"07 05 06 01 02 03", 6},
      {"07 05 04", 3},
      {"07 05 01", 3},
  };
  for (const auto& c : cases) EXPECT_EQ(Eval(Hex(c.code), c.length), 0) << c.code << " length " << c.length;
  EXPECT_EQ(Eval(Hex("07 05 00 FF FF"), 3), 5);
  EXPECT_EQ(FormulaEvaluate(nullptr, 5, TimesTen, kTable, kRows, nullptr), 0);
}

TEST(FormulaEvaluate, FullStackDropsPushes) {
  std::vector<u8> code;
  for (i32 v = 1; v <= 70; ++v) code.insert(code.end(), {FORMULA_CONST8, static_cast<u8>(v)});
  std::vector<u8> ended = code;
  ended.push_back(FORMULA_END);
  EXPECT_EQ(Eval(ended, static_cast<i32>(ended.size())), 64);
  code.insert(code.end(), {FORMULA_ADD, FORMULA_END});
  EXPECT_EQ(Eval(code, static_cast<i32>(code.size())), 63 + 64);
}

TEST(FormulaEvaluate, ResolverFunctionsAndContext) {
  // Without a resolver the whole formula is 0; without a table every call is 0.
  const std::vector<u8> symbol = Hex("07 05 04 01 10 00");
  EXPECT_EQ(Eval(symbol, 6), 15);
  EXPECT_EQ(Eval(symbol, 6, nullptr), 0);
  const std::vector<u8> call = Hex("07 05 07 09 07 04 01 00 10 00");
  EXPECT_EQ(FormulaEvaluate(call.data(), 10, nullptr, kTable, kRows, nullptr), 10);
  EXPECT_EQ(FormulaEvaluate(call.data(), 10, nullptr, nullptr, 3, nullptr), 4);
  EXPECT_EQ(FormulaEvaluate(call.data(), 10, nullptr, kTable, 0, nullptr), 4);
  EXPECT_EQ(FormulaEvaluate(call.data(), 10, nullptr, kTable, -1, nullptr), 4);
  // The context reaches the functions unchanged.
  i32 context = 1000;
  EXPECT_EQ(Eval(Hex("01 03 00"), 3, TimesTen, &context), 1000);
}

// A resolver that compiles and evaluates a formula of its own.
i32 NestedSymbol(const char* name, i32*, i32, i32) { return name[0] == 'o' ? 1 : name[0] == 'i' ? 2 : -1; }
i32 NestedResolve(i32 symbol, void* context) {
  if (symbol == 2) return *static_cast<i32*>(context);
  u8 code[32];
  const i32 n = FormulaCompile("inner * 2 + 1", code, sizeof(code), nullptr, nullptr, NestedSymbol);
  return FormulaEvaluate(code, n, NestedResolve, nullptr, 0, context);
}

TEST(Formula, CompilesAndEvaluatesFromInsideCallbacks) {
  u8 code[32];
  const i32 n = FormulaCompile("outer - inner", code, sizeof(code), nullptr, nullptr, NestedSymbol);
  ASSERT_EQ(n, 6);
  i32 context = 20;
  EXPECT_EQ(FormulaEvaluate(code, n, NestedResolve, nullptr, 0, &context), 41 - 20);
}

TEST(Formula, CompiledFormulasEvaluate) {
  const struct {
    const char* text;
    i32 value;
  } cases[] = {
      {"(s+2", 92},                // s resolves to 90; the open "(" ends it
      {"a > 1 ? 2 : 3", 1},        // a > (1 ? 2 : 3)
      {"(a > 1) ? 2 : 3", 2},
      {"1+f(2,3)", 3},             // f beyond the table pushes 0 over its arguments
      {"min(a, s)", 50 - 90},      // row 0 of this table is the difference
      {"2^2000000000", 0},
      {"a^2000000000", 0},         // not folded: the power runs at evaluation
  };
  for (const auto& c : cases) {
    const Result r = Compile(c.text);
    ASSERT_GT(r.length, 0) << c.text;
    EXPECT_EQ(Eval(r.code, r.length), c.value) << c.text;
  }
}

// The byte code read one instruction at a time, exactly as the instruction set
// defines it, to hold the evaluator against on code no compiler would make.
i32 ReferenceEvaluate(const std::vector<u8>& code, i32 length, FormulaResolver resolver,
                      const FormulaFunction* functions, i32 rows, void* context) {
  if (length <= 0) return 0;
  std::vector<i32> stack;
  auto push = [&](i32 v) {
    if (stack.size() < FORMULA_STACK_SIZE) stack.push_back(v);
  };
  auto pop = [&]() -> i32 {
    if (stack.empty()) return 0;
    i32 v = stack.back();
    stack.pop_back();
    return v;
  };
  auto operand = [&](i32 at, i32 size) -> i64 {
    if (at + size > length) return INT64_MIN;  // does not fit
    u32 v = 0;
    for (i32 i = 0; i < size; ++i) v |= static_cast<u32>(code[at + i]) << (8 * i);
    if (size == 1) return static_cast<i8>(v);
    if (size == 2) return static_cast<i16>(v);
    return static_cast<i32>(v);
  };
  for (i32 at = 0; at < length;) {
    const u8 op = code[at++];
    if (op == FORMULA_CALL) {
      if (operand(at, 1) == INT64_MIN) return 0;
      const i32 index = code[at++];
      if (index >= rows || !functions) {
        push(0);
        continue;
      }
      const FormulaFunction& row = functions[index];
      if (!row.func || row.arity < 0 || row.arity > 3) {
        push(0);
        continue;
      }
      i32 args[3] = {0, 0, 0};
      for (i32 i = row.arity - 1; i >= 0; --i) args[i] = pop();
      push(row.func(args[0], args[1], args[2], context));
    } else if (op >= FORMULA_SYMBOL8 && op <= FORMULA_CONST32) {
      const i32 size = (op == FORMULA_SYMBOL8 || op == FORMULA_CONST8) ? 1 : (op == FORMULA_SYMBOL16 || op == FORMULA_CONST16) ? 2 : 4;
      const i64 v = operand(at, size);
      if (v == INT64_MIN) return 0;
      at += size;
      if (op <= FORMULA_SYMBOL32) {
        if (!resolver) return 0;
        push(resolver(op == FORMULA_SYMBOL8 ? static_cast<u8>(v) : static_cast<i32>(v), context));
      } else {
        push(static_cast<i32>(v));
      }
    } else if (op >= FORMULA_LT && op <= FORMULA_POW) {
      const i32 b = pop(), a = pop();
      const u32 ua = static_cast<u32>(a), ub = static_cast<u32>(b);
      i32 r = 0;
      switch (op) {
        case FORMULA_LT: r = a < b; break;
        case FORMULA_GT: r = a > b; break;
        case FORMULA_LE: r = a <= b; break;
        case FORMULA_GE: r = a >= b; break;
        case FORMULA_EQ: r = a == b; break;
        case FORMULA_NE: r = a != b; break;
        case FORMULA_ADD: r = static_cast<i32>(ua + ub); break;
        case FORMULA_SUB: r = static_cast<i32>(ua - ub); break;
        case FORMULA_MUL: r = static_cast<i32>(ua * ub); break;
        case FORMULA_DIV: r = b == 0 ? 0 : b == -1 ? static_cast<i32>(0u - ua) : a / b; break;
        default: {
          u32 p = 1;
          for (i32 i = 0; i < b && i < 64; ++i) p *= ua;  // a^b for b < 64 is all the cases below use
          r = b <= 0 ? 1 : static_cast<i32>(p);
        }
      }
      push(r);
    } else if (op == FORMULA_NEG) {
      push(static_cast<i32>(0u - static_cast<u32>(pop())));
    } else if (op == FORMULA_COND) {
      const i32 elseValue = pop(), thenValue = pop();
      if (stack.empty())
        push(elseValue);
      else
        push(pop() != 0 ? thenValue : elseValue);
    } else {
      return pop();
    }
  }
  return 0;
}

i32 First(i32 a, i32, i32, void*) { return a; }
i32 Weigh(i32 a, i32 b, i32 c, void* context) {
  return static_cast<i32>(static_cast<u32>(a) * 3u + static_cast<u32>(b) * 5u + static_cast<u32>(c) * 7u +
                          static_cast<u32>(*static_cast<i32*>(context)));
}
i32 Constant(i32, i32, i32, void*) { return 41; }
i32 Resolve(i32 symbol, void* context) { return static_cast<i32>(static_cast<u32>(symbol) * 9u + static_cast<u32>(*static_cast<i32*>(context))); }

// Random code of every opcode, cut at every length, with stacks that run empty
// and full: the evaluator gives what the instruction set says, far from the
// end of the readable bytes and near it.
TEST(FormulaEvaluate, RandomCodeGivesWhatTheInstructionSetSays) {
  const FormulaFunction table[] = {{First, 1}, {Weigh, 3}, {Constant, 0}, {Weigh, 2}, {nullptr, 2}, {First, 4}};
  const i32 rows = static_cast<i32>(sizeof(table) / sizeof(table[0]));
  u32 seed = 12345;
  auto next = [&]() {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  i32 context = 3;
  for (int round = 0; round < 4000; ++round) {
    std::vector<u8> code;
    // Every fourth program starts near or at a full stack.
    if (round % 4 == 0)
      for (u32 i = 0, n = 60 + next() % 8; i < n; ++i) code.insert(code.end(), {FORMULA_CONST8, static_cast<u8>(i)});
    const int count = 1 + static_cast<int>(next() % 90);  // past the 64 slots sometimes
    for (int i = 0; i < count; ++i) {
      u32 pick = next() % 100;
      u8 op;
      if (pick < 40) op = static_cast<u8>(FORMULA_SYMBOL8 + next() % 6);       // operands
      else if (pick < 85) op = static_cast<u8>(FORMULA_LT + next() % 13);       // operators
      else if (pick < 95) op = FORMULA_CALL;
      else op = static_cast<u8>(pick < 97 ? 23 + next() % 233 : next() % 4);  // ends
      if (op == FORMULA_POW) op = FORMULA_MUL;                                 // powers have their own test
      code.push_back(op);
      const int size = op == FORMULA_CALL ? 1 : (op >= FORMULA_SYMBOL8 && op <= FORMULA_CONST32)
                                                    ? ((op - FORMULA_SYMBOL8) % 3 == 0 ? 1 : (op - FORMULA_SYMBOL8) % 3 == 1 ? 2 : 4)
                                                    : 0;
      for (int k = 0; k < size; ++k) code.push_back(static_cast<u8>(op == FORMULA_CALL ? next() % 8 : next()));
    }
    if (next() % 2) code.push_back(FORMULA_END);
    const bool withResolver = next() % 8 != 0;
    const bool withTable = next() % 8 != 0;
    for (i32 length = 0; length <= static_cast<i32>(code.size()); ++length) {
      // The readable bytes end exactly at the cut, so nothing past it is read.
      std::vector<u8> cut(code.begin(), code.begin() + length);
      const i32 want = ReferenceEvaluate(code, length, withResolver ? Resolve : nullptr, withTable ? table : nullptr,
                                         rows, &context);
      const i32 got = FormulaEvaluate(cut.data(), length, withResolver ? Resolve : nullptr,
                                      withTable ? table : nullptr, rows, &context);
      ASSERT_EQ(got, want) << ToHex(code) << " length " << length;
    }
  }
}

}  // namespace
