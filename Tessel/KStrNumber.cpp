// Decimal text to numbers. Digits are gathered in a 32-bit accumulator that is
// flushed into the running total whenever it could not take another digit, and
// fraction digits come from a table of digit x 10^-k.
#include <atomic>

#include "Platform/PlatError.h"
#include "Tessel/KErr.h"
#include "Tessel/KStr.h"

namespace {

constexpr u32 kAccumulatorLimit = 429496728;  // the largest value that can take one more digit
constexpr int kFractionRows = 20;

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// 10^k by repeated squaring; a negative power is 1 over the positive one.
double Pow10(i32 k) {
  bool negative = k < 0;
  u32 e = negative ? 0u - static_cast<u32>(k) : static_cast<u32>(k);
  double result = 1.0, base = 10.0;
  while (e) {
    if (e & 1) result *= base;
    base *= base;
    e >>= 1;
  }
  return negative ? 1.0 / result : result;
}

// value x 10^k; a zero stays zero however large the power (leading zeros
// would otherwise make 0 x infinity).
double Scale(double value, i32 k) { return value == 0 ? 0 : value * Pow10(k); }

struct FractionTable {
  double row[kFractionRows][10];
};

const FractionTable& Fractions() {
  static const FractionTable table = [] {
    FractionTable t{};
    for (int k = 1; k <= kFractionRows; ++k) {
      double unit = Pow10(-k);
      for (int d = 0; d < 10; ++d) t.row[k - 1][d] = d * unit;
    }
    return t;
  }();
  return table;
}

std::atomic<bool> gFractionsBuilt{false};

// Integer digits at *p into a double total, advancing *p.
double GatherDouble(const char** p) {
  double total = 0;
  u32 acc = 0;
  i32 pending = 0;
  for (; IsDigit(**p); ++*p) {
    if (acc > kAccumulatorLimit) {
      total = Scale(total, pending) + acc;
      acc = 0;
      pending = 0;
    }
    acc = acc * 10 + static_cast<u32>(**p - '0');
    ++pending;
  }
  return Scale(total, pending) + acc;
}

double ParseDouble(const char* text) {
  if (!gFractionsBuilt.load(std::memory_order_acquire)) KStrInitialize();
  const char* p = text;
  bool negative = false;
  if (*p == '-') {
    negative = true;
    ++p;
  }
  double value = GatherDouble(&p);
  if (*p == '.') {
    ++p;
    const FractionTable& table = Fractions();
    for (int k = 1; IsDigit(*p); ++k, ++p) {
      int d = *p - '0';
      value += k <= kFractionRows ? table.row[k - 1][d] : d * Pow10(-k);
    }
  }
  if (*p == 'e' || *p == 'E') {
    ++p;
    if (*p == '+') ++p;
    value = Scale(value, KStrToInt(p));
  }
  return negative ? -value : value;
}

}  // namespace

void KStrInitialize() {
  Fractions();
  gFractionsBuilt.store(true, std::memory_order_release);
}

i32 KStrToInt(const char* text) {
  if (!text) {
    KErrSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return 0;
  }
  bool negative = false;
  if (*text == '-') {
    negative = true;
    ++text;
  }
  u32 v = 0;
  for (; IsDigit(*text); ++text) v = v * 10 + static_cast<u32>(*text - '0');
  return static_cast<i32>(negative ? 0u - v : v);
}

u32 KStrToUInt(const char* text) {
  if (!text) {
    KErrSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return 0;
  }
  u32 v = 0;
  for (; IsDigit(*text); ++text) v = v * 10 + static_cast<u32>(*text - '0');
  return v;
}

i64 KStrToInt64(const char* text) {
  if (!text) {
    KErrSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return 0;
  }
  bool negative = false;
  if (*text == '-') {
    negative = true;
    ++text;
  }
  // Unsigned arithmetic, so overflow wraps instead of being undefined. The
  // power is exact: up to 10^18 it equals the rounded double, and beyond that
  // (a run of zeros keeps the accumulator from flushing) it wraps as well.
  auto power = [](i32 n) {
    u64 result = 1, base = 10;
    for (u32 e = static_cast<u32>(n); e; e >>= 1, base *= base)
      if (e & 1) result *= base;
    return result;
  };
  u64 total = 0;
  u32 acc = 0;
  i32 pending = 0;
  for (; IsDigit(*text); ++text) {
    if (acc > kAccumulatorLimit) {
      total = total * power(pending) + acc;
      acc = 0;
      pending = 0;
    }
    acc = acc * 10 + static_cast<u32>(*text - '0');
    ++pending;
  }
  total = total * power(pending) + acc;
  return static_cast<i64>(negative ? 0 - total : total);
}

double KStrToDouble(const char* text) {
  if (!text) {
    KErrSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return 0.0;
  }
  return ParseDouble(text);
}

float KStrToFloat(const char* text) {
  if (!text) {
    KErrSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return 0.0f;
  }
  return static_cast<float>(ParseDouble(text));
}
