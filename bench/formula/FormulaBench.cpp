// Evaluating compiled cells as the rules do every frame: a folded constant, a
// typical damage formula of symbols and calls, a conditional, and a power with
// a huge exponent; and compiling the typical formula as a table load does.
// Beside each, a plain tree-walking evaluator of the same formula, with the
// same resolver and functions: the compiled code should be at least as fast.
#include <benchmark/benchmark.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "VqCommon/DATATBLS/Formula.h"

namespace {

// The number returned is the position in kTable, so the order of the names here and of the entries
// there must agree. -1 stands for an unknown name.
i32 FunctionLookup(const char* name) {
  if (std::strcmp(name, "min") == 0) return 0;
  if (std::strcmp(name, "max") == 0) return 1;
  return -1;
}

// The ids are what Resolve later receives. The constant parameter is left untouched, so each known
// name stays a symbol to be resolved at evaluation.
i32 SymbolLookup(const char* name, i32*, i32, i32) {
  if (std::strcmp(name, "lvl") == 0) return 1;
  if (std::strcmp(name, "blvl") == 0) return 2;
  if (std::strcmp(name, "par") == 0) return 3;
  return -1;
}

// Adds the context to the id, so with a context of 7 lvl is 8, blvl is 9 and par is 10.
i32 Resolve(i32 symbol, void* context) { return symbol + *static_cast<i32*>(context); }
i32 Min(i32 a, i32 b, i32, void*) { return a < b ? a : b; }
i32 Max(i32 a, i32 b, i32, void*) { return a > b ? a : b; }
const FormulaFunction kTable[] = {{Min, 2}, {Max, 2}};

// With those values the first part is (24 + 8 * 10) / 2 = 52, below the cap of 250, and max(10, 5)
// adds 10, which makes 62.
const char* const kTypical = "min((lvl*3+(blvl-1)*par)/2, 250) + max(par, 5)";

void Evaluate(benchmark::State& state, const char* text) {
  u8 code[1024];
  // Compiled once before the loop, so the evaluation alone is timed. A length of zero means the
  // text was refused.
  const i32 n = FormulaCompile(text, code, sizeof(code), FunctionLookup, nullptr, SymbolLookup);
  if (n == 0) {
    state.SkipWithError("does not compile");
    return;
  }
  i32 context = 7;
  for (auto _ : state) {
    // Makes the compiler assume that the context may have changed, so it cannot compute the result
    // once and reuse it.
    benchmark::DoNotOptimize(context);
    benchmark::DoNotOptimize(FormulaEvaluate(code, 1024, Resolve, kTable, 2, &context));
  }
  state.counters["bytes"] = n;
}

// ---- the tree-walking baseline ----

struct Node {
  enum Kind { kConst, kSymbol, kCall, kNeg, kBinary, kCond } kind;
  char op = 0;  // + - * / ^ < > l (<=) g (>=) = (==) ! (!=)
  // Meaning depends on the kind: the number of a constant, the id of a symbol, or the table
  // position of a called function.
  i32 value = 0;
  // Operands, owned by the node. A negation uses a, calls and binary operators use a and b, and a
  // conditional keeps its test in a, the true branch in b and the false one in c.
  std::unique_ptr<Node> a, b, c;
};
using NodePtr = std::unique_ptr<Node>;

// Recursive descent over the formulas above (all of them parenthesise their
// conditionals, so C precedence reads them as the compiler does).
class TreeParser {
 public:
  // The text is borrowed and must be zero-terminated, as the terminator is what stops the scanning
  // loops.
  explicit TreeParser(const char* text) : m_p(text) {}
  NodePtr Parse() { return Conditional(); }

 private:
  void Skip() {
    while (*m_p == ' ') ++m_p;
  }
  NodePtr Make(Node::Kind kind, char op, NodePtr a, NodePtr b = nullptr, NodePtr c = nullptr) {
    auto n = std::make_unique<Node>();
    n->kind = kind;
    n->op = op;
    n->a = std::move(a);
    n->b = std::move(b);
    n->c = std::move(c);
    return n;
  }
  // Both branches are read by Compare, so a conditional nested in a branch needs parentheses,
  // which lead back here through Unary.
  NodePtr Conditional() {
    NodePtr cond = Compare();
    Skip();
    if (*m_p != '?') return cond;
    ++m_p;
    NodePtr then = Compare();
    Skip();
    ++m_p;  // ':'
    return Make(Node::kCond, 0, std::move(cond), std::move(then), Compare());
  }
  NodePtr Compare() {
    NodePtr left = Sum();
    for (;;) {
      Skip();
      char op = 0;
      // The two-character operators are tested first; otherwise "<=" would be taken for "<" and
      // the "=" left for the operand. They get one-letter codes so that a node can hold them in a
      // char.
      if (m_p[0] == '<' && m_p[1] == '=') op = 'l';
      else if (m_p[0] == '>' && m_p[1] == '=') op = 'g';
      else if (m_p[0] == '=' && m_p[1] == '=') op = '=';
      else if (m_p[0] == '!' && m_p[1] == '=') op = '!';
      else if (*m_p == '<' || *m_p == '>') op = *m_p;
      if (!op) return left;
      m_p += (op == '<' || op == '>') ? 1 : 2;
      left = Make(Node::kBinary, op, std::move(left), Sum());
    }
  }
  // The loop folds each new operand onto the tree built so far, which groups from the left: 9-4-2
  // becomes (9-4)-2 = 3, where recursion on the right would give 7.
  NodePtr Sum() {
    NodePtr left = Product();
    for (Skip(); *m_p == '+' || *m_p == '-'; Skip()) {
      char op = *m_p++;
      left = Make(Node::kBinary, op, std::move(left), Product());
    }
    return left;
  }
  NodePtr Product() {
    NodePtr left = PowerOf();
    for (Skip(); *m_p == '*' || *m_p == '/'; Skip()) {
      char op = *m_p++;
      left = Make(Node::kBinary, op, std::move(left), PowerOf());
    }
    return left;
  }
  // Groups from the left as well: 2^3^2 is read as (2^3)^2 = 64.
  NodePtr PowerOf() {
    NodePtr left = Unary();
    for (Skip(); *m_p == '^'; Skip()) {
      ++m_p;
      left = Make(Node::kBinary, '^', std::move(left), Unary());
    }
    return left;
  }
  // A minus is taken before any power, so -2^2 is (-2)^2 = 4.
  NodePtr Unary() {
    Skip();
    if (*m_p == '-') {
      ++m_p;
      return Make(Node::kNeg, 0, Unary());
    }
    if (*m_p == '(') {
      ++m_p;
      NodePtr inner = Conditional();
      Skip();
      ++m_p;  // ')'
      return inner;
    }
    if (std::isdigit(static_cast<unsigned char>(*m_p))) {
      auto n = Make(Node::kConst, 0, nullptr);
      // Gathered unsigned, so that a number too long for 32 bits wraps instead of overflowing a
      // signed value.
      u32 v = 0;
      while (std::isdigit(static_cast<unsigned char>(*m_p))) v = v * 10 + static_cast<u32>(*m_p++ - '0');
      n->value = static_cast<i32>(v);
      return n;
    }
    char name[32];
    int len = 0;
    while (std::isalnum(static_cast<unsigned char>(*m_p)) && len < 31) name[len++] = *m_p++;
    name[len] = 0;
    Skip();
    // A parenthesis after the name makes it a call, read with exactly two arguments, as both
    // functions in kTable take two.
    if (*m_p == '(') {
      ++m_p;
      auto n = Make(Node::kCall, 0, Conditional());
      Skip();
      ++m_p;  // ','
      n->b = Conditional();
      Skip();
      ++m_p;  // ')'
      n->value = FunctionLookup(name);
      return n;
    }
    i32 constant = 0;
    auto n = Make(Node::kSymbol, 0, nullptr);
    n->value = SymbolLookup(name, &constant, 0, 0);
    return n;
  }

  const char* m_p;
};

// Squares the base and multiplies it in for each set bit of the exponent, so an exponent of
// 2000000000 takes 31 rounds. For 3^5 the result goes 3, 3, 243 while the base goes 9, 81.
// Unsigned arithmetic wraps where signed would overflow; an exponent of zero or less gives 1.
i32 Pow(i32 a, i32 b) {
  if (b <= 0) return 1;
  u32 base = static_cast<u32>(a), result = 1;
  for (u32 e = static_cast<u32>(b); e; e >>= 1) {
    if (e & 1) result *= base;
    base *= base;
  }
  return static_cast<i32>(result);
}

// The resolver and the function table come in as the compiled code's do, as
// arguments the walker cannot see through.
struct Callbacks {
  FormulaResolver resolver;
  const FormulaFunction* functions;
  void* context;
};

// Evaluates a node by first evaluating its children, so the recursion is as deep as the tree.
i32 Walk(const Node& n, const Callbacks& cb) {
  switch (n.kind) {
    case Node::kConst: return n.value;
    case Node::kSymbol: return cb.resolver(n.value, cb.context);
    case Node::kCall: {
      i32 first = Walk(*n.a, cb), second = Walk(*n.b, cb);
      return cb.functions[n.value].func(first, second, 0, cb.context);
    }
    // Negated as unsigned, because the smallest i32 has no positive counterpart; it comes out as
    // itself.
    case Node::kNeg: return static_cast<i32>(0u - static_cast<u32>(Walk(*n.a, cb)));
    // Walks the chosen branch alone, unlike a call or a binary operator, which evaluates both
    // operands.
    case Node::kCond: return Walk(*n.a, cb) ? Walk(*n.b, cb) : Walk(*n.c, cb);
    case Node::kBinary: break;
  }
  const i32 a = Walk(*n.a, cb), b = Walk(*n.b, cb);
  const u32 ua = static_cast<u32>(a), ub = static_cast<u32>(b);
  switch (n.op) {
    case '+': return static_cast<i32>(ua + ub);
    case '-': return static_cast<i32>(ua - ub);
    case '*': return static_cast<i32>(ua * ub);
    // Division by zero yields 0. The divisor -1 is handled as a negation, since dividing the
    // smallest i32 by -1 overflows and traps on some processors.
    case '/': return b == 0 ? 0 : b == -1 ? static_cast<i32>(0u - ua) : a / b;
    case '^': return Pow(a, b);
    case '<': return a < b;
    case '>': return a > b;
    case 'l': return a <= b;
    case 'g': return a >= b;
    case '=': return a == b;
    default: return a != b;
  }
}

void Walked(benchmark::State& state, const char* text) {
  NodePtr tree = TreeParser(text).Parse();
  // Both evaluators must agree before either is timed.
  u8 code[1024];
  FormulaCompile(text, code, sizeof(code), FunctionLookup, nullptr, SymbolLookup);
  // The three contexts reach both sides of the choices. For the conditional lvl is 1, 8 and 21, so
  // the last one alone passes 10. For the typical formula 0 makes max pick its 5, and 20 gives 273
  // before min cuts it to 250.
  for (i32 context : {0, 7, 20}) {
    if (Walk(*tree, Callbacks{Resolve, kTable, &context}) != FormulaEvaluate(code, 1024, Resolve, kTable, 2, &context)) {
      state.SkipWithError("the tree and the compiled code disagree");
      return;
    }
  }
  i32 context = 7;
  Callbacks cb{Resolve, kTable, &context};
  for (auto _ : state) {
    benchmark::DoNotOptimize(context);
    benchmark::DoNotOptimize(cb);
    benchmark::DoNotOptimize(Walk(*tree, cb));
  }
}

// Has no symbols and comes to 24 * 10 / 2 = 120 whatever the context.
const char* const kFolded = "(12+3*4)*10/2";
// At the timed context of 7 lvl is 8, so the false branch is measured and gives 8.
const char* const kConditional = "(lvl > 10) ? (lvl*2) : (blvl - 1)";
const char* const kHugePower = "lvl^2000000000";

void BM_EvaluateFolded(benchmark::State& state) { Evaluate(state, kFolded); }
void BM_EvaluateTypical(benchmark::State& state) { Evaluate(state, kTypical); }
void BM_EvaluateConditional(benchmark::State& state) { Evaluate(state, kConditional); }
void BM_EvaluateHugePower(benchmark::State& state) { Evaluate(state, kHugePower); }
void BM_TreeWalkFolded(benchmark::State& state) { Walked(state, kFolded); }
void BM_TreeWalkTypical(benchmark::State& state) { Walked(state, kTypical); }
void BM_TreeWalkConditional(benchmark::State& state) { Walked(state, kConditional); }
void BM_TreeWalkHugePower(benchmark::State& state) { Walked(state, kHugePower); }

void BM_CompileTypical(benchmark::State& state) {
  u8 code[1024];
  for (auto _ : state) {
    benchmark::DoNotOptimize(FormulaCompile(kTypical, code, sizeof(code), FunctionLookup, nullptr, SymbolLookup));
    // Marks the written code bytes as possibly read, so the compiler must keep the stores of each
    // iteration.
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_EvaluateFolded);
BENCHMARK(BM_EvaluateTypical);
BENCHMARK(BM_EvaluateConditional);
BENCHMARK(BM_EvaluateHugePower);
BENCHMARK(BM_TreeWalkFolded);
BENCHMARK(BM_TreeWalkTypical);
BENCHMARK(BM_TreeWalkConditional);
BENCHMARK(BM_TreeWalkHugePower);
BENCHMARK(BM_CompileTypical);

}  // namespace
