// Big numbers: normalised little-endian arrays of 32-bit words (zero is the
// empty array), schoolbook multiplication and long division.
#include "Tessel/KBigNum.h"

#include <array>
#include <cstring>
#include <new>

#include "Tessel/KMem.h"

namespace {

struct Words {
  u32* data = nullptr;
  u32 count = 0;
  u32 capacity = 0;
};

constexpr u32 kTempCount = 16;
constexpr u32 kWordStepCap = 64;
constexpr u32 kByteStepCap = 256;

// Growth rounds the request up to a multiple of the largest power of two not
// above it, capped, so repeated small growth does not reallocate every time.
u32 RoundedCapacity(u32 n, u32 cap) {
  u32 step = 1;
  while (step * 2 <= n && step * 2 <= cap) step *= 2;
  return (n + step - 1) / step * step;
}

void Reserve(Words& w, u32 n) {
  if (n <= w.capacity) return;
  u32 cap = RoundedCapacity(n, kWordStepCap);
  u32 bytes = cap * 4;
  w.data = static_cast<u32*>(w.data ? KMemReAlloc(w.data, bytes, __FILE__, __LINE__, 0)
                                    : KMemAlloc(bytes, __FILE__, __LINE__, 0));
  w.capacity = cap;
}

void Release(Words& w) {
  if (w.data) KMemFree(w.data, __FILE__, __LINE__, 0);
  w = Words{};
}

void Normalize(Words& w) {
  while (w.count && w.data[w.count - 1] == 0) --w.count;
}

void SetWord(Words& w, u32 v) {
  if (!v) {
    w.count = 0;
    return;
  }
  Reserve(w, 1);
  w.data[0] = v;
  w.count = 1;
}

void CopyWords(Words& d, const Words& s) {
  if (&d == &s) return;
  Reserve(d, s.count);
  if (s.count) std::memcpy(d.data, s.data, s.count * 4);
  d.count = s.count;
}

int Compare(const Words& a, const Words& b) {
  if (a.count != b.count) return a.count > b.count ? 1 : -1;
  for (u32 i = a.count; i-- > 0;)
    if (a.data[i] != b.data[i]) return a.data[i] > b.data[i] ? 1 : -1;
  return 0;
}

void Add(Words& r, const Words& a, const Words& b) {
  u32 na = a.count, nb = b.count;
  u32 n = na > nb ? na : nb;
  Reserve(r, n + 1);
  const u32* pa = a.data;
  const u32* pb = b.data;
  u64 carry = 0;
  for (u32 i = 0; i < n; ++i) {
    carry += static_cast<u64>(i < na ? pa[i] : 0) + (i < nb ? pb[i] : 0);
    r.data[i] = static_cast<u32>(carry);
    carry >>= 32;
  }
  r.data[n] = static_cast<u32>(carry);
  r.count = n + 1;
  Normalize(r);
}

// a - b for a >= b; below gives 0.
void Sub(Words& r, const Words& a, const Words& b) {
  if (Compare(a, b) < 0) {
    r.count = 0;
    return;
  }
  u32 na = a.count, nb = b.count;
  Reserve(r, na);
  const u32* pa = a.data;
  const u32* pb = b.data;
  i64 borrow = 0;
  for (u32 i = 0; i < na; ++i) {
    i64 t = static_cast<i64>(pa[i]) - (i < nb ? pb[i] : 0) - borrow;
    borrow = t < 0;
    r.data[i] = static_cast<u32>(t);
  }
  r.count = na;
  Normalize(r);
}

// r must not be a or b.
void MulInto(Words& r, const Words& a, const Words& b) {
  if (!a.count || !b.count) {
    r.count = 0;
    return;
  }
  u32 na = a.count, nb = b.count;
  Reserve(r, na + nb);
  std::memset(r.data, 0, (na + nb) * 4);
  for (u32 i = 0; i < na; ++i) {
    u64 carry = 0;
    u64 ai = a.data[i];
    u32* row = r.data + i;
    for (u32 j = 0; j < nb; ++j) {
      u64 t = ai * b.data[j] + row[j] + carry;
      row[j] = static_cast<u32>(t);
      carry = t >> 32;
    }
    row[nb] = static_cast<u32>(carry);
  }
  r.count = na + nb;
  Normalize(r);
}

void ShiftLeftWords(Words& r, const Words& a, u32 bits) {
  u32 na = a.count;
  if (!na) {
    r.count = 0;
    return;
  }
  u32 words = bits / 32, s = bits % 32;
  Reserve(r, na + words + 1);
  const u32* pa = a.data;
  if (s == 0) {
    r.data[na + words] = 0;
    for (u32 i = na; i-- > 0;) r.data[i + words] = pa[i];
  } else {
    r.data[na + words] = pa[na - 1] >> (32 - s);
    for (u32 i = na - 1; i > 0; --i) r.data[i + words] = (pa[i] << s) | (pa[i - 1] >> (32 - s));
    r.data[words] = pa[0] << s;
  }
  for (u32 i = 0; i < words; ++i) r.data[i] = 0;
  r.count = na + words + 1;
  Normalize(r);
}

void ShiftRightWords(Words& r, const Words& a, u32 bits) {
  u32 na = a.count, words = bits / 32, s = bits % 32;
  if (words >= na) {
    r.count = 0;
    return;
  }
  u32 n = na - words;
  Reserve(r, n);
  const u32* pa = a.data;
  for (u32 i = 0; i < n; ++i) {
    u32 lo = pa[i + words] >> s;
    u32 hi = (s && i + words + 1 < na) ? pa[i + words + 1] << (32 - s) : 0;
    r.data[i] = lo | hi;
  }
  r.count = n;
  Normalize(r);
}

// Divides by one word; returns the remainder. q may be a.
u32 DivWord(Words* q, const Words& a, u32 d) {
  u64 rem = 0;
  u32 na = a.count;
  if (q) Reserve(*q, na);
  const u32* pa = a.data;
  for (u32 i = na; i-- > 0;) {
    u64 cur = (rem << 32) | pa[i];
    if (q) q->data[i] = static_cast<u32>(cur / d);
    rem = cur % d;
  }
  if (q) {
    q->count = na;
    Normalize(*q);
  }
  return static_cast<u32>(rem);
}

int LeadingZeros(u32 x) { return __builtin_clz(x); }

}  // namespace

struct KBigObject {
  Words num;
  Words temps[kTempCount];
  u32 tempsUsed = 0;
  u8* bytes = nullptr;
  u32 byteCount = 0;
  u32 byteCapacity = 0;

  void ReserveBytes(u32 n) {
    if (n <= byteCapacity) return;
    u32 cap = RoundedCapacity(n, kByteStepCap);
    bytes = static_cast<u8*>(bytes ? KMemReAlloc(bytes, cap, __FILE__, __LINE__, 0)
                                   : KMemAlloc(cap, __FILE__, __LINE__, 0));
    byteCapacity = cap;
  }
};

namespace {

// A temporary from the object's pool, given back (emptied, memory kept) when
// the scope ends; a private one when the pool is spent.
class Temp {
 public:
  explicit Temp(KBigObject* o) : m_o(o) {
    if (o->tempsUsed < kTempCount) {
      m_w = &o->temps[o->tempsUsed++];
    } else {
      m_w = &m_own;
    }
  }
  ~Temp() {
    if (m_w == &m_own) {
      Release(m_own);
    } else {
      m_w->count = 0;
      --m_o->tempsUsed;
    }
  }
  Temp(const Temp&) = delete;
  Temp& operator=(const Temp&) = delete;
  Words& operator*() { return *m_w; }
  Words* operator->() { return m_w; }

 private:
  KBigObject* m_o;
  Words* m_w;
  Words m_own;
};

// Quotient and remainder of a / b, either output optional and either may
// alias an operand. A zero divisor gives 0 for both.
void DivMod(KBigObject* o, Words* q, Words* r, const Words& a, const Words& b) {
  if (!b.count) {
    if (q) q->count = 0;
    if (r) r->count = 0;
    return;
  }
  if (Compare(a, b) < 0) {
    if (r) CopyWords(*r, a);
    if (q) q->count = 0;
    return;
  }
  if (b.count == 1) {
    Temp tq(o);
    u32 rem = DivWord(&*tq, a, b.data[0]);
    if (q) CopyWords(*q, *tq);
    if (r) SetWord(*r, rem);
    return;
  }
  // Long division with both sides shifted until the divisor's top bit is set.
  const u32 n = b.count, m = a.count - b.count;
  const int s = LeadingZeros(b.data[n - 1]);
  Temp vn(o), un(o), tq(o);
  ShiftLeftWords(*vn, b, s);
  Reserve(*un, a.count + 1);
  ShiftLeftWords(*un, a, s);
  Reserve(*un, a.count + 1);
  for (u32 i = un->count; i < a.count + 1; ++i) un->data[i] = 0;
  Reserve(*tq, m + 1);
  u32* U = un->data;
  const u32* V = vn->data;
  const u64 base = 1ull << 32;
  for (u32 j = m + 1; j-- > 0;) {
    u64 num = (static_cast<u64>(U[j + n]) << 32) | U[j + n - 1];
    u64 qhat = num / V[n - 1];
    u64 rhat = num % V[n - 1];
    while (qhat >= base || qhat * V[n - 2] > ((rhat << 32) | U[j + n - 2])) {
      --qhat;
      rhat += V[n - 1];
      if (rhat >= base) break;
    }
    i64 k = 0;
    for (u32 i = 0; i < n; ++i) {
      u64 p = qhat * V[i];
      i64 t = static_cast<i64>(U[i + j]) - k - static_cast<i64>(p & 0xFFFFFFFFull);
      U[i + j] = static_cast<u32>(t);
      k = static_cast<i64>(p >> 32) - (t >> 32);
    }
    i64 t = static_cast<i64>(U[j + n]) - k;
    U[j + n] = static_cast<u32>(t);
    if (t < 0) {
      // The estimate was one too large: add the divisor back.
      --qhat;
      u64 c = 0;
      for (u32 i = 0; i < n; ++i) {
        c += static_cast<u64>(U[i + j]) + V[i];
        U[i + j] = static_cast<u32>(c);
        c >>= 32;
      }
      U[j + n] += static_cast<u32>(c);
    }
    tq->data[j] = static_cast<u32>(qhat);
  }
  tq->count = m + 1;
  Normalize(*tq);
  if (r) {
    un->count = n;
    Normalize(*un);
    ShiftRightWords(*r, *un, s);
  }
  if (q) CopyWords(*q, *tq);
}

void Mul(KBigObject* o, Words& r, const Words& a, const Words& b) {
  if (&r == &a || &r == &b) {
    Temp t(o);
    MulInto(*t, a, b);
    CopyWords(r, *t);
  } else {
    MulInto(r, a, b);
  }
}

// r = a * b mod m.
void MulModWords(KBigObject* o, Words& r, const Words& a, const Words& b, const Words& m) {
  Temp t(o);
  MulInto(*t, a, b);
  DivMod(o, nullptr, &r, *t, m);
}

void PowModWords(KBigObject* o, Words& r, const Words& base, const Words& e, const Words& m) {
  if (!e.count) {
    SetWord(r, 1);
    return;
  }
  if (!m.count) {
    r.count = 0;
    return;
  }
  Temp p1(o), p2(o), p3(o), acc(o), exp(o);
  CopyWords(*exp, e);  // e may be r
  DivMod(o, nullptr, &*p1, base, m);
  MulModWords(o, *p2, *p1, *p1, m);
  MulModWords(o, *p3, *p2, *p1, m);
  const Words* powers[4] = {nullptr, &*p1, &*p2, &*p3};
  SetWord(*acc, 1);
  DivMod(o, nullptr, &*acc, *acc, m);
  bool started = false;
  for (u32 i = exp->count; i-- > 0;) {
    u32 w = exp->data[i];
    for (int pair = 15; pair >= 0; --pair) {
      u32 bits = (w >> (2 * pair)) & 3;
      if (!started && !bits) continue;
      started = true;
      MulModWords(o, *acc, *acc, *acc, m);
      MulModWords(o, *acc, *acc, *acc, m);
      if (bits) MulModWords(o, *acc, *acc, *powers[bits], m);
    }
  }
  CopyWords(r, *acc);
}

constexpr std::array<u16, 171> MakeOddPrimes() {
  std::array<u16, 171> primes{};
  u32 n = 0;
  for (u32 c = 3; c < 1024; c += 2) {
    bool prime = true;
    for (u32 d = 3; d * d <= c; d += 2)
      if (c % d == 0) prime = false;
    if (prime) primes[n++] = static_cast<u16>(c);
  }
  return primes;
}
constexpr std::array<u16, 171> kOddPrimes = MakeOddPrimes();
static_assert(kOddPrimes[170] == 1021, "171 odd primes below 1024");

bool IsProbablePrime(KBigObject* o, const Words& n) {
  if (!n.count || !(n.data[0] & 1)) return false;
  if (n.count == 1 && n.data[0] == 1) return false;
  for (u16 p : kOddPrimes) {
    if (n.count == 1 && n.data[0] == p) return true;
    if (DivWord(nullptr, n, p) == 0) return false;
  }
  Temp one(o), nm1(o), d(o), x(o), a(o);
  SetWord(*one, 1);
  Sub(*nm1, n, *one);
  u32 s = 0;
  while (!((nm1->data[s / 32] >> (s % 32)) & 1)) ++s;
  ShiftRightWords(*d, *nm1, s);
  for (u32 base : {3u, 5u, 7u, 11u, 13u, 17u}) {
    SetWord(*a, base);
    PowModWords(o, *x, *a, *d, n);
    if (Compare(*x, *one) == 0 || Compare(*x, *nm1) == 0) continue;
    bool passed = false;
    for (u32 i = 1; i < s && !passed; ++i) {
      MulModWords(o, *x, *x, *x, n);
      passed = Compare(*x, *nm1) == 0;
    }
    if (!passed) return false;
  }
  SetWord(*a, 2);
  PowModWords(o, *x, *a, *nm1, n);
  return Compare(*x, *one) == 0;
}

void SetBitWords(Words& w, u32 bit) {
  u32 word = bit / 32;
  if (word >= w.count) {
    Reserve(w, word + 1);
    for (u32 i = w.count; i <= word; ++i) w.data[i] = 0;
    w.count = word + 1;
  }
  w.data[word] |= 1u << (bit % 32);
}

u32 BitLength(const Words& w) { return w.count ? w.count * 32 - LeadingZeros(w.data[w.count - 1]) : 0; }

}  // namespace

// ---- the API ----------------------------------------------------------------

void KBigNew(HKBIG* out) {
  if (!out) return;
  void* p = KMemAlloc(sizeof(KBigObject), __FILE__, __LINE__, 0);
  *out = new (p) KBigObject;
}

void KBigDelete(HKBIG n) {
  if (!n) return;
  Release(n->num);
  for (Words& t : n->temps) Release(t);
  if (n->bytes) KMemFree(n->bytes, __FILE__, __LINE__, 0);
  n->~KBigObject();
  KMemFree(n, __FILE__, __LINE__, 0);
}

void KBigSetUnsigned(HKBIG n, u32 value) { SetWord(n->num, value); }
void KBigSetZero(HKBIG n) { n->num.count = 0; }
void KBigSetOne(HKBIG n) { SetWord(n->num, 1); }
void KBigCopy(HKBIG dest, HKBIG src) { CopyWords(dest->num, src->num); }

void KBigFromBinary(HKBIG n, const void* bytes, u32 count) {
  const u8* b = static_cast<const u8*>(bytes);
  u32 words = (count + 3) / 4;
  Reserve(n->num, words);
  for (u32 i = 0; i < words; ++i) {
    u32 w = 0;
    for (u32 k = 0; k < 4 && 4 * i + k < count; ++k) w |= static_cast<u32>(b[4 * i + k]) << (8 * k);
    n->num.data[i] = w;
  }
  n->num.count = words;
  Normalize(n->num);
}

void KBigToBinary(HKBIG n, void* buffer, u32 size, u32* count) {
  u8* out = static_cast<u8*>(buffer);
  u32 total = (BitLength(n->num) + 7) / 8;
  u32 w = total < size ? total : size;
  for (u32 i = 0; i < w; ++i) out[i] = static_cast<u8>(n->num.data[i / 4] >> (8 * (i % 4)));
  if (count) *count = w;
}

int KBigCompare(HKBIG a, HKBIG b) { return Compare(a->num, b->num); }
void KBigAdd(HKBIG dest, HKBIG a, HKBIG b) { Add(dest->num, a->num, b->num); }
void KBigSub(HKBIG dest, HKBIG a, HKBIG b) { Sub(dest->num, a->num, b->num); }
void KBigMul(HKBIG dest, HKBIG a, HKBIG b) { Mul(dest, dest->num, a->num, b->num); }
void KBigDiv(HKBIG dest, HKBIG a, HKBIG b) { DivMod(dest, &dest->num, nullptr, a->num, b->num); }
void KBigMod(HKBIG dest, HKBIG a, HKBIG b) { DivMod(dest, nullptr, &dest->num, a->num, b->num); }
void KBigShiftLeft(HKBIG dest, HKBIG a, u32 bits) { ShiftLeftWords(dest->num, a->num, bits); }
void KBigShiftRight(HKBIG dest, HKBIG a, u32 bits) { ShiftRightWords(dest->num, a->num, bits); }

void KBigPowMod(HKBIG dest, HKBIG base, HKBIG exponent, HKBIG modulus) {
  Temp m(dest);
  CopyWords(*m, modulus->num);  // the modulus may be dest
  PowModWords(dest, dest->num, base->num, exponent->num, *m);
}

void KBigMulMod(HKBIG dest, HKBIG a, HKBIG b, HKBIG modulus) {
  Temp m(dest);
  CopyWords(*m, modulus->num);
  MulModWords(dest, dest->num, a->num, b->num, *m);
}

void KBigSquare(HKBIG dest, HKBIG a) { Mul(dest, dest->num, a->num, a->num); }

void KBigPow(HKBIG dest, HKBIG base, u32 exponent) {
  Temp acc(dest), b(dest);
  CopyWords(*b, base->num);
  SetWord(*acc, 1);
  for (int bit = 31; bit >= 0; --bit) {
    Mul(dest, *acc, *acc, *acc);
    if ((exponent >> bit) & 1) Mul(dest, *acc, *acc, *b);
  }
  CopyWords(dest->num, *acc);
}

bool KBigIsZero(HKBIG n) { return n->num.count == 0; }
bool KBigIsOne(HKBIG n) { return n->num.count == 1 && n->num.data[0] == 1; }
bool KBigIsOdd(HKBIG n) { return n->num.count && (n->num.data[0] & 1); }
bool KBigIsEven(HKBIG n) { return !KBigIsOdd(n); }
u32 KBigLowWord(HKBIG n) { return n->num.count ? n->num.data[0] : 0; }
u32 KBigBitLength(HKBIG n) { return BitLength(n->num); }

int KBigCompareUnsigned(HKBIG a, u32 b) {
  Words w;
  u32 v = b;
  w.data = &v;
  w.count = b ? 1 : 0;
  return Compare(a->num, w);
}

void KBigAddUnsigned(HKBIG dest, HKBIG a, u32 b) {
  Temp t(dest);
  SetWord(*t, b);
  Add(dest->num, a->num, *t);
}

void KBigSubUnsigned(HKBIG dest, HKBIG a, u32 b) {
  Temp t(dest);
  SetWord(*t, b);
  Sub(dest->num, a->num, *t);
}

void KBigMulUnsigned(HKBIG dest, HKBIG a, u32 b) {
  Temp t(dest);
  SetWord(*t, b);
  Mul(dest, dest->num, a->num, *t);
}

void KBigSetBit(HKBIG n, u32 bit) { SetBitWords(n->num, bit); }

bool KBigTestBit(HKBIG n, u32 bit) {
  return bit / 32 < n->num.count && ((n->num.data[bit / 32] >> (bit % 32)) & 1);
}

namespace {
enum class BitOp { And, Or, Xor };
void Bitwise(Words& r, const Words& a, const Words& b, BitOp op) {
  u32 na = a.count, nb = b.count;
  u32 n = op == BitOp::And ? (na < nb ? na : nb) : (na > nb ? na : nb);
  Reserve(r, n);
  for (u32 i = 0; i < n; ++i) {
    u32 x = i < na ? a.data[i] : 0, y = i < nb ? b.data[i] : 0;
    r.data[i] = op == BitOp::And ? (x & y) : op == BitOp::Or ? (x | y) : (x ^ y);
  }
  r.count = n;
  Normalize(r);
}
}  // namespace

void KBigAnd(HKBIG dest, HKBIG a, HKBIG b) { Bitwise(dest->num, a->num, b->num, BitOp::And); }
void KBigOr(HKBIG dest, HKBIG a, HKBIG b) { Bitwise(dest->num, a->num, b->num, BitOp::Or); }
void KBigXor(HKBIG dest, HKBIG a, HKBIG b) { Bitwise(dest->num, a->num, b->num, BitOp::Xor); }

void KBigNot(HKBIG dest, HKBIG a) {
  u32 n = a->num.count;
  Reserve(dest->num, n);
  for (u32 i = 0; i < n; ++i) dest->num.data[i] = ~a->num.data[i];
  dest->num.count = n;
  Normalize(dest->num);
}

bool KBigModInverse(HKBIG dest, HKBIG a, HKBIG m) {
  // Extended Euclid with the coefficient of a kept modulo m, so no sign is needed.
  Temp r0(dest), r1(dest), x0(dest), x1(dest), q(dest), t(dest), mod(dest);
  CopyWords(*mod, m->num);
  if (!mod->count) {
    dest->num.count = 0;
    return false;
  }
  DivMod(dest, nullptr, &*r0, a->num, *mod);
  CopyWords(*r1, *mod);
  SetWord(*x0, 1);
  x1->count = 0;
  while (r1->count) {
    DivMod(dest, &*q, &*t, *r0, *r1);  // r0 = q * r1 + t
    CopyWords(*r0, *r1);
    CopyWords(*r1, *t);
    MulModWords(dest, *t, *q, *x1, *mod);  // x0 - q * x1 mod m
    if (Compare(*x0, *t) >= 0) {
      Sub(*t, *x0, *t);
    } else {
      Sub(*t, *t, *x0);
      Sub(*t, *mod, *t);
    }
    CopyWords(*x0, *x1);
    CopyWords(*x1, *t);
  }
  if (!(r0->count == 1 && r0->data[0] == 1)) {
    dest->num.count = 0;
    return false;
  }
  DivMod(dest, nullptr, &dest->num, *x0, *mod);
  return true;
}

bool KBigIsProbablePrime(HKBIG n) { return IsProbablePrime(n, n->num); }

void KBigGeneratePrime(HKBIG dest, HKBIG start, u32 bits) {
  if (bits < 3) bits = 3;
  Temp c(dest), two(dest);
  CopyWords(*c, start->num);
  u32 words = (bits + 31) / 32;
  if (c->count > words) c->count = words;
  if (c->count == words && bits % 32) c->data[words - 1] &= (1u << (bits % 32)) - 1;
  Normalize(*c);
  SetBitWords(*c, bits - 1);
  SetBitWords(*c, 0);
  SetWord(*two, 2);
  while (!IsProbablePrime(dest, *c)) {
    Add(*c, *c, *two);
    if (BitLength(*c) > bits) {
      c->count = 0;
      SetBitWords(*c, bits - 1);
      SetBitWords(*c, 0);
    }
  }
  CopyWords(dest->num, *c);
}

void KBigFromDecimal(HKBIG n, const char* text) {
  Temp digit(n), ten(n);
  SetWord(*ten, 10);
  n->num.count = 0;
  for (const char* p = text; p && *p; ++p) {
    Mul(n, n->num, n->num, *ten);
    SetWord(*digit, static_cast<u32>(*p - '0'));
    Add(n->num, n->num, *digit);
  }
}

const char* KBigGetDecimal(HKBIG n) {
  Temp v(n);
  CopyWords(*v, n->num);
  u32 digits = 0;
  n->ReserveBytes(BitLength(n->num) / 3 + 2);
  do {
    n->bytes[digits++] = static_cast<u8>('0' + DivWord(&*v, *v, 10));
  } while (v->count);
  for (u32 i = 0; i < digits / 2; ++i) {
    u8 t = n->bytes[i];
    n->bytes[i] = n->bytes[digits - 1 - i];
    n->bytes[digits - 1 - i] = t;
  }
  n->bytes[digits] = 0;
  n->byteCount = digits + 1;
  return reinterpret_cast<const char*>(n->bytes);
}

bool KBigToDecimal(HKBIG n, char* buffer, u32 size) {
  const char* text = KBigGetDecimal(n);
  if (!buffer || n->byteCount > size) return false;
  std::memcpy(buffer, text, n->byteCount);
  return true;
}

const u8* KBigGetBinary(HKBIG n, u32* count) {
  u32 total = (BitLength(n->num) + 7) / 8;
  n->ReserveBytes(total ? total : 1);
  KBigToBinary(n, n->bytes, total, &n->byteCount);
  if (count) *count = n->byteCount;
  return n->bytes;
}

const u8* KBigGetPrefixed(HKBIG n, u32* count) {
  u32 total = (BitLength(n->num) + 7) / 8;
  n->ReserveBytes(total + 8);
  u32 pos = 0;
  for (u32 c = total; c; c /= 255) n->bytes[pos++] = static_cast<u8>(c % 255);
  n->bytes[pos++] = 0xFF;
  u32 written;
  KBigToBinary(n, n->bytes + pos, total, &written);
  n->byteCount = pos + written;
  if (count) *count = n->byteCount;
  return n->bytes;
}

bool KBigFromPrefixed(HKBIG n, const void* bytes, u32 size, u32* used) {
  const u8* b = static_cast<const u8*>(bytes);
  u64 total = 0, scale = 1;
  u32 pos = 0;
  while (pos < size && b[pos] != 0xFF) {
    total += b[pos++] * scale;
    scale *= 255;
    if (total > size || pos > 5) return false;
  }
  if (pos >= size || size - pos - 1 < total) return false;
  ++pos;
  KBigFromBinary(n, b + pos, static_cast<u32>(total));
  if (used) *used = pos + static_cast<u32>(total);
  return true;
}
