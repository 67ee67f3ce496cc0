// Evaluating compiled cells as the rules do every frame: a folded constant, a
// typical damage formula of symbols and calls, a conditional, and a power with
// a huge exponent; and compiling the typical formula as a table load does.
#include <benchmark/benchmark.h>

#include <cstring>

#include "VqCommon/DATATBLS/Formula.h"

namespace {

i32 FunctionLookup(const char* name) {
  if (std::strcmp(name, "min") == 0) return 0;
  if (std::strcmp(name, "max") == 0) return 1;
  return -1;
}

i32 SymbolLookup(const char* name, i32*, i32, i32) {
  if (std::strcmp(name, "lvl") == 0) return 1;
  if (std::strcmp(name, "blvl") == 0) return 2;
  if (std::strcmp(name, "par") == 0) return 3;
  return -1;
}

i32 Resolve(i32 symbol, void* context) { return symbol + *static_cast<i32*>(context); }
i32 Min(i32 a, i32 b, i32, void*) { return a < b ? a : b; }
i32 Max(i32 a, i32 b, i32, void*) { return a > b ? a : b; }
const FormulaFunction kTable[] = {{Min, 2}, {Max, 2}};

const char* const kTypical = "min((lvl*3+(blvl-1)*par)/2, 250) + max(par, 5)";

void Evaluate(benchmark::State& state, const char* text) {
  u8 code[1024];
  const i32 n = FormulaCompile(text, code, sizeof(code), FunctionLookup, nullptr, SymbolLookup);
  if (n == 0) {
    state.SkipWithError("does not compile");
    return;
  }
  i32 context = 7;
  for (auto _ : state) {
    benchmark::DoNotOptimize(context);
    benchmark::DoNotOptimize(FormulaEvaluate(code, 1024, Resolve, kTable, 2, &context));
  }
  state.counters["bytes"] = n;
}

void BM_EvaluateFolded(benchmark::State& state) { Evaluate(state, "(12+3*4)*10/2"); }
void BM_EvaluateTypical(benchmark::State& state) { Evaluate(state, kTypical); }
void BM_EvaluateConditional(benchmark::State& state) { Evaluate(state, "(lvl > 10) ? (lvl*2) : (blvl - 1)"); }
void BM_EvaluateHugePower(benchmark::State& state) { Evaluate(state, "lvl^2000000000"); }

void BM_CompileTypical(benchmark::State& state) {
  u8 code[1024];
  for (auto _ : state) {
    benchmark::DoNotOptimize(FormulaCompile(kTypical, code, sizeof(code), FunctionLookup, nullptr, SymbolLookup));
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_EvaluateFolded);
BENCHMARK(BM_EvaluateTypical);
BENCHMARK(BM_EvaluateConditional);
BENCHMARK(BM_EvaluateHugePower);
BENCHMARK(BM_CompileTypical);

}  // namespace
