// Compiles any text with small lookups, then evaluates what came out; and
// evaluates any bytes with any length. Checks the bounds and shape of the code.
//
// Input: byte 0 flags (bit 0: evaluate raw bytes; bits 1-3: arity, function and
// symbol lookups or resolver present), byte 1 capacity (0: 1024) or, for raw
// bytes, length cut (bits 0-1) and table rows (bits 4-6); then the text or code.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "VqCommon/DATATBLS/Formula.h"
#include "fuzz/FuzzRoot.h"

namespace {

int gNesting = 0;

i32 Min(i32 a, i32 b, i32, void*) { return a < b ? a : b; }
i32 Max(i32 a, i32 b, i32, void*) { return a > b ? a : b; }
i32 Sum3(i32 a, i32 b, i32 c, void*) { return static_cast<i32>(static_cast<u32>(a) + static_cast<u32>(b) + static_cast<u32>(c)); }
i32 Seven(i32, i32, i32, void*) { return 7; }

i32 Resolve(i32 symbol, void*) { return static_cast<i32>(static_cast<u32>(symbol) * 3u - 7u); }

i32 FunctionLookup(const char* name) {
  static const struct {
    const char* name;
    i32 index;
  } kNames[] = {{"min", 0}, {"max", 1}, {"sum", 2}, {"seven", 3}, {"nest", 4}, {"odd", 5}, {"far", 9}, {"big", 300}};
  for (const auto& n : kNames)
    if (std::strcmp(n.name, name) == 0) return n.index;
  return -1;
}

i32 ArityLookup(i32 function) {
  switch (function) {
    case 2: return 3;
    case 3: return 0;
    case 4: return 1;
    case 5: return 7;
    default: return 2;
  }
}

i32 SymbolLookup(const char* name, i32* constant, i32 op, i32 function) {
  FuzzCheck(constant && *constant == 0 && std::strlen(name) <= 255);
  FuzzCheck(op == 0 || op == 1 || op == 2 || (op >= 10 && op <= 22));
  FuzzCheck(op == 1 ? function >= 0 && function <= 255 : function == 0);
  if (op == 1 && function == 1) {  // inside max( every name is a constant
    *constant = 1;
    return 12;
  }
  if (std::strcmp(name, "a") == 0) return 5;
  if (std::strcmp(name, "b") == 0) return 200;
  if (std::strcmp(name, "c") == 0) return 40000;
  if (std::strcmp(name, "k") == 0 || std::strcmp(name, "lvl") == 0) {
    *constant = 1;
    return name[0] == 'k' ? 77 : 100000;
  }
  return -1;
}

// Evaluates a nested formula from inside a call, as table callbacks may.
i32 Nest(i32 a, i32, i32, void*);

const FormulaFunction kTable[] = {{Min, 2}, {Max, 2}, {Sum3, 3}, {Seven, 0}, {Nest, 1}, {Seven, 7}};
constexpr i32 kRows = sizeof(kTable) / sizeof(kTable[0]);

i32 Nest(i32 a, i32, i32, void* context) {
  if (gNesting >= 3) return a;
  ++gNesting;
  u8 code[64];
  const i32 n = FormulaCompile("nest(a) + 1", code, sizeof(code), FunctionLookup, ArityLookup, SymbolLookup);
  const i32 v = FormulaEvaluate(code, n, Resolve, kTable, kRows, context);
  --gNesting;
  return static_cast<i32>(static_cast<u32>(v) + static_cast<u32>(a));
}

i32 OperandSize(u8 opcode) {
  if (opcode == 1 || opcode == 4 || opcode == 7) return 1;
  if (opcode == 5 || opcode == 8) return 2;
  if (opcode == 6 || opcode == 9) return 4;
  return 0;
}

void FuzzCompile(u8 flags, u8 capacityByte, const std::string& text) {
  const FormulaArityLookup arity = (flags & 2) ? ArityLookup : nullptr;
  const FormulaFunctionLookup function = (flags & 4) ? FunctionLookup : nullptr;
  const FormulaSymbolLookup symbol = (flags & 8) ? SymbolLookup : nullptr;
  const i32 capacity = capacityByte ? capacityByte : 1024;

  std::vector<u8> out(capacity);  // exact size, so a write past it is caught
  const i32 n = FormulaCompile(text.c_str(), out.data(), capacity, function, arity, symbol);
  if (n == 0) {
    FuzzCheck(out[0] == 0);
  } else {
    FuzzCheck(n >= 3 && n <= capacity && out[n - 1] == 0);
  }

  // Capacity only decides failure, never the code.
  std::vector<u8> wide(4096);
  const i32 m = FormulaCompile(text.c_str(), wide.data(), 4096, function, arity, symbol);
  if (n > 0) FuzzCheck(m == n && std::memcmp(out.data(), wide.data(), n) == 0);
  if (m == 0) return;

  // Whole instructions that end exactly at the closing end opcode.
  bool dynamic = false;
  i32 pos = 0;
  while (pos < m - 1) {
    const u8 op = wide[pos];
    FuzzCheck(op != 0 && op != 3 && op <= 22);
    if (op == 1 || (op >= 4 && op <= 6)) dynamic = true;
    pos += 1 + OperandSize(op);
  }
  FuzzCheck(pos == m - 1 && wide[pos] == 0);
  if (!dynamic) FuzzCheck(m == 3 || m == 4 || m == 6);

  const i32 v = FormulaEvaluate(wide.data(), m, Resolve, kTable, kRows, nullptr);
  FuzzCheck(FormulaEvaluate(wide.data(), 4096, Resolve, kTable, kRows, nullptr) == v);
  FormulaEvaluate(wide.data(), m, nullptr, kTable, 2, nullptr);
}

void FuzzEvaluate(u8 flags, u8 shape, const u8* data, size_t size) {
  std::vector<u8> code(data, data + size);  // exact size, so a read past it is caught
  const i32 length = static_cast<i32>(size) - (shape & 3);
  const i32 rows = (shape >> 4) & 7;
  const FormulaResolver resolver = (flags & 8) ? Resolve : nullptr;
  const i32 v = FormulaEvaluate(code.data(), length, resolver, rows ? kTable : nullptr,
                                rows < kRows ? rows : kRows, nullptr);
  FuzzCheck(FormulaEvaluate(code.data(), length, resolver, rows ? kTable : nullptr, rows < kRows ? rows : kRows,
                        nullptr) == v);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzRoot();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  if (data[0] & 1) {
    FuzzEvaluate(data[0], data[1], data + 2, size - 2);
  } else {
    std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    FuzzCompile(data[0], data[1], text.c_str());
  }
  return 0;
}
