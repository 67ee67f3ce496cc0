// A skill formula of ten operations (the kit's Bench Calc) through
// SkillsEvalCalc, against FormulaEvaluate of the same code with a callback
// that reads its values from an array; the same binary and run for both. The
// benchmark's own skill row and code stand in the tables only while it runs.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Formula.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/SKILLS/SkillCalc.h"

namespace {

const char kFormula[] = "par1+par2*lvl-par3+par4*2+par5-lvl/2+par6*3";
constexpr i32 kLevel = 7;

i32 Symbol(const char* name, i32* constant, i32, i32) {
  *constant = 0;
  if (std::strcmp(name, "lvl") == 0) return 16;
  if (std::strncmp(name, "par", 3) == 0 && name[3] >= '1' && name[3] <= '8' && !name[4]) return 8 + name[3] - '1';
  return -1;
}

struct CalcFixture {
  SkillsRecord row{};
  std::vector<u8> code = std::vector<u8>(256);
  i32 values[73] = {};
  i32 expected = 0;
  bool ok = false;
  CalcFixture() {
    const i32 n = FormulaCompile(kFormula, code.data(), static_cast<i32>(code.size()), DataTablesSkillFormulaFunction,
                                 DataTablesSkillFormulaArgCount, Symbol);
    if (n <= 0) return;
    code.resize(static_cast<std::size_t>(n));
    const i32 params[8] = {10, 3, 50, -4, 7, 2, 20, 80};
    i32* p = &row.nParam1;
    for (i32 k = 0; k < 8; ++k) {
      p[k] = params[k];
      values[8 + k] = params[k];
    }
    values[16] = kLevel;
    row.nCalc1 = 0;
    expected = 10 + 3 * kLevel - 50 + -4 * 2 + 7 - kLevel / 2 + 2 * 3;
    ok = true;
  }
};

CalcFixture& Fixture() {
  static CalcFixture* f = new CalcFixture;
  return *f;
}

// The fixture's row and code in the tables for the length of one benchmark.
struct OwnTables {
  DataTables before;
  explicit OwnTables(CalcFixture& f) : before(sgtDataTables) {
    sgtDataTables.ptSkills = &f.row;
    sgtDataTables.nNumSkills = 1;
    sgtDataTables.pbSkillsCode = f.code.data();
    sgtDataTables.nSkillsCodeSize = static_cast<i32>(f.code.size());
  }
  ~OwnTables() { sgtDataTables = before; }
  OwnTables(const OwnTables&) = delete;
  OwnTables& operator=(const OwnTables&) = delete;
};

void SkillCalc_EvalCalc(benchmark::State& state) {
  CalcFixture& f = Fixture();
  if (!f.ok) return state.SkipWithError("the formula does not compile");
  OwnTables use(f);
  if (SkillsEvalCalc(nullptr, 0, 0, kLevel) != f.expected) return state.SkipWithError("wrong value");
  i32 level = kLevel;
  for (auto _ : state) {
    benchmark::DoNotOptimize(level);
    benchmark::DoNotOptimize(SkillsEvalCalc(nullptr, 0, 0, level));
  }
}
BENCHMARK(SkillCalc_EvalCalc);

i32 ReadArray(i32 symbol, void* context) { return static_cast<const i32*>(context)[symbol]; }

void SkillCalc_FormulaEvaluateArray(benchmark::State& state) {
  CalcFixture& f = Fixture();
  if (!f.ok) return state.SkipWithError("the formula does not compile");
  const i32 length = static_cast<i32>(f.code.size());
  if (FormulaEvaluate(f.code.data(), length, ReadArray, nullptr, 0, f.values) != f.expected)
    return state.SkipWithError("wrong value");
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.values);
    benchmark::DoNotOptimize(FormulaEvaluate(f.code.data(), length, ReadArray, nullptr, 0, f.values));
  }
}
BENCHMARK(SkillCalc_FormulaEvaluateArray);

}  // namespace
