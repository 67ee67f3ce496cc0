// Big numbers against GMP on many random cases, and the library's edge cases.
#include <gmp.h>
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "Tessel/KBigNum.h"

namespace {

// A GMP integer for the life of a scope.
struct Mpz {
  // Each object owns one mpz_t from construction to destruction. A fresh value is 0, so it can be
  // the target of any GMP call at once.
  Mpz() { mpz_init(v); }
  ~Mpz() { mpz_clear(v); }
  // An mpz_t holds a pointer to its digits. A member-wise copy would share that pointer, and both
  // destructors would clear it.
  Mpz(const Mpz&) = delete;
  Mpz& operator=(const Mpz&) = delete;
  mpz_t v;
};

void ToMpz(HKBIG n, Mpz& out) {
  // One byte more than the whole bytes of the bit length is always enough: 9 bits give 2 bytes, 8
  // bits give 2 with one spare, and zero still gives a buffer of 1.
  std::vector<u8> bytes(KBigBitLength(n) / 8 + 1);
  u32 count = 0;
  KBigToBinary(n, bytes.data(), static_cast<u32>(bytes.size()), &count);
  // Order -1 with words of one byte reads the least significant byte first, the order KBigToBinary
  // writes. Only count bytes are imported, so the spare byte never matters, and a count of 0
  // yields 0.
  mpz_import(out.v, count, -1, 1, 0, 0, bytes.data());
}

void FromMpz(HKBIG n, const Mpz& in) {
  std::vector<u8> bytes(mpz_sizeinbase(in.v, 256) + 1);
  // mpz_export sets count to 0 for the value 0, so zero reaches KBigFromBinary as an empty input.
  size_t count = 0;
  mpz_export(bytes.data(), &count, -1, 1, 0, 0, in.v);
  KBigFromBinary(n, bytes.data(), static_cast<u32>(count));
}

bool Same(HKBIG n, const Mpz& expected) {
  // The comparison is made on GMP's side, so a fault in KBigCompare can't hide a wrong result.
  Mpz got;
  ToMpz(n, got);
  return mpz_cmp(got.v, expected.v) == 0;
}

// Random values of up to maxWords words, with the word patterns that push
// long division into its corrections: all ones, a lone top bit, zero words.
class Numbers {
 public:
  // The seed is fixed per test, and std::mt19937 gives the same sequence everywhere, so a failing
  // iteration number leads back to the same operands.
  explicit Numbers(u32 seed) : m_rng(seed) {}
  void Next(HKBIG n, u32 maxWords) {
    // The count runs from 0 to maxWords inclusive. Zero words make the number 0, which is why
    // callers check divisors and moduli before using them.
    u32 words = m_rng() % (maxWords + 1);
    std::vector<u8> bytes(words * 4);
    // Chosen once per number, so a pattern covers the whole value; pattern 0 leaves the plain
    // random words.
    u32 pattern = m_rng() % 4;
    for (u32 i = 0; i < words; ++i) {
      u32 w = m_rng();
      if (pattern == 1 && m_rng() % 2) w = 0xFFFFFFFF;
      // Each of the three outcomes has a chance of one third: zero, the lone top bit, or the
      // random word kept.
      if (pattern == 2) w = (m_rng() % 3 == 0) ? 0 : (m_rng() % 2 ? 0x80000000 : w);
      // Only the most significant word is replaced, by 0x80000000 or 0x80000001, so the number has
      // its top bit set.
      if (pattern == 3 && i == words - 1) w = 0x80000000 | (m_rng() % 2);
      // Least significant byte first: the word 0x01020304 is stored as 04 03 02 01.
      for (int k = 0; k < 4; ++k) bytes[4 * i + k] = static_cast<u8>(w >> (8 * k));
    }
    KBigFromBinary(n, bytes.data(), static_cast<u32>(bytes.size()));
  }
  // n must not be 0; the result lies in 0 to n - 1.
  u32 Below(u32 n) { return m_rng() % n; }

 private:
  std::mt19937 m_rng;
};

TEST(KBigNum, ArithmeticMatchesGmp) {
  // r is reused for every operation and iteration, so a short result often follows a longer one
  // and must not keep old high words.
  KBigHolder a, b, r;
  Mpz ma, mb, want;
  Numbers gen(1);
  for (int i = 0; i < 3000; ++i) {
    gen.Next(a, 1 + i % 40);
    // The factor 7 makes the two size limits drift apart: i = 1 gives 2 and 8 words, i = 6 gives 7
    // and 3. Both longer and shorter divisors turn up.
    gen.Next(b, 1 + (i * 7) % 40);
    ToMpz(a, ma);
    ToMpz(b, mb);
    SCOPED_TRACE(i);

    // mpz_cmp promises only a sign, so it is reduced to exactly -1, 0 or 1, the values KBigCompare
    // must return.
    EXPECT_EQ(KBigCompare(a, b), (mpz_cmp(ma.v, mb.v) > 0) - (mpz_cmp(ma.v, mb.v) < 0));
    KBigAdd(r, a, b);
    mpz_add(want.v, ma.v, mb.v);
    EXPECT_TRUE(Same(r, want));
    KBigMul(r, a, b);
    mpz_mul(want.v, ma.v, mb.v);
    EXPECT_TRUE(Same(r, want));
    // GMP would give a negative difference for a < b. EdgeCases covers what KBigSub does there.
    if (mpz_cmp(ma.v, mb.v) >= 0) {
      KBigSub(r, a, b);
      mpz_sub(want.v, ma.v, mb.v);
      EXPECT_TRUE(Same(r, want));
    }
    // GMP raises a division error on a zero divisor, which would end the test run.
    if (mpz_sgn(mb.v)) {
      KBigDiv(r, a, b);
      mpz_fdiv_q(want.v, ma.v, mb.v);
      EXPECT_TRUE(Same(r, want));
      KBigMod(r, a, b);
      mpz_fdiv_r(want.v, ma.v, mb.v);
      EXPECT_TRUE(Same(r, want));
    }
    // Shifts of 0 to 199 include none, whole words (64 is two) and mixtures (70 is two words and 6
    // bits).
    u32 shift = gen.Below(200);
    KBigShiftLeft(r, a, shift);
    mpz_mul_2exp(want.v, ma.v, shift);
    EXPECT_TRUE(Same(r, want));
    KBigShiftRight(r, a, shift);
    mpz_fdiv_q_2exp(want.v, ma.v, shift);
    EXPECT_TRUE(Same(r, want));
  }
}

TEST(KBigNum, LongDivisionOverEdgeWordsMatchesGmp) {
  // Every dividend of 3 or 4 words and divisor of 2 or 3 words drawn from
  // these words: the estimate of a quotient word is corrected, and now and
  // then added back, on such values.
  const u32 words[] = {0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFE, 0xFFFFFFFF};
  KBigHolder a, b, q, r;
  Mpz ma, mb, want;
  // Reads index as base-6 digits, lowest word first. Index 8 gives digits 2, 1, 0, so the words
  // are 0x7FFFFFFF, 1, 0. High digits of 0 make zero top words, so shorter numbers are covered as
  // well.
  auto set = [&](HKBIG n, u32 count, u32 index) {
    u8 bytes[16];
    for (u32 i = 0; i < count; ++i, index /= 6)
      for (int k = 0; k < 4; ++k) bytes[4 * i + k] = static_cast<u8>(words[index % 6] >> (8 * k));
    KBigFromBinary(n, bytes, 4 * count);
  };
  for (u32 an : {3u, 4u}) {
    // 6^3 = 216 and 6^4 = 1296 indices list every choice of 3 or 4 words; the divisor loop does
    // the same with 36 and 216.
    for (u32 ai = 0; ai < (an == 3 ? 216u : 1296u); ++ai) {
      set(a, an, ai);
      ToMpz(a, ma);
      for (u32 bn : {2u, 3u}) {
        for (u32 bi = 0; bi < (bn == 2 ? 36u : 216u); ++bi) {
          set(b, bn, bi);
          ToMpz(b, mb);
          if (!mpz_sgn(mb.v)) continue;
          KBigDiv(q, a, b);
          KBigMod(r, a, b);
          mpz_fdiv_q(want.v, ma.v, mb.v);
          // ASSERT stops at the first mismatch instead of reporting thousands. An index names the
          // same number at either word count, since a missing digit and digit 0 both stand for a
          // zero word.
          ASSERT_TRUE(Same(q, want)) << ai << " / " << bi;
          mpz_fdiv_r(want.v, ma.v, mb.v);
          ASSERT_TRUE(Same(r, want)) << ai << " % " << bi;
        }
      }
    }
  }
}

TEST(KBigNum, ResultsMayLandOnAnOperand) {
  KBigHolder a, b;
  Mpz ma, mb, want;
  Numbers gen(2);
  for (int i = 0; i < 300; ++i) {
    SCOPED_TRACE(i);
    gen.Next(a, 20);
    gen.Next(b, 12);
    ToMpz(a, ma);
    ToMpz(b, mb);
    if (!mpz_sgn(mb.v)) continue;
    // The result replaces the first factor, so the product must not overwrite words of a that are
    // still to be read.
    KBigMul(a, a, b);
    mpz_mul(want.v, ma.v, mb.v);
    EXPECT_TRUE(Same(a, want));
    KBigMod(b, a, b);  // a * b mod b is 0
    EXPECT_TRUE(KBigIsZero(b));
    // The remainder left b at 0, so a new divisor is drawn, and ma is refreshed because a now
    // holds the product.
    gen.Next(b, 12);
    ToMpz(b, mb);
    ToMpz(a, ma);
    if (!mpz_sgn(mb.v)) continue;
    // Here the result lands on the divisor, which long division needs until its last step.
    KBigDiv(b, a, b);
    mpz_fdiv_q(want.v, ma.v, mb.v);
    EXPECT_TRUE(Same(b, want));
    // All three arguments are one object; ma still holds the value from before the call.
    KBigAdd(a, a, a);
    mpz_add(want.v, ma.v, ma.v);
    EXPECT_TRUE(Same(a, want));
    KBigShiftLeft(a, a, 33);
    // Builds on the doubled value in want, so the expected number is the old a times 2^34. A shift
    // of 33 moves by one word and one bit.
    mpz_mul_2exp(want.v, want.v, 33);
    EXPECT_TRUE(Same(a, want));
  }
}

TEST(KBigNum, PowModMatchesGmp) {
  KBigHolder base, exp, mod, r;
  Mpz mbase, mexp, mmod, want;
  Numbers gen(3);
  for (int i = 0; i < 400; ++i) {
    SCOPED_TRACE(i);
    gen.Next(base, 1 + i % 40);
    // Every fifth exponent has at most one word; the others may grow to 33 words.
    gen.Next(exp, i % 5 == 0 ? 1 : 1 + i % 33);
    gen.Next(mod, 1 + i % 33);
    ToMpz(base, mbase);
    ToMpz(exp, mexp);
    ToMpz(mod, mmod);
    // GMP can't reduce by 0. Exponent 0 is skipped because the two disagree for modulus 1: GMP
    // gives 0, while this library gives 1, as EdgeCases pins down.
    if (!mpz_sgn(mmod.v) || !mpz_sgn(mexp.v)) continue;
    KBigPowMod(r, base, exp, mod);
    mpz_powm(want.v, mbase.v, mexp.v, mmod.v);
    EXPECT_TRUE(Same(r, want));
    if (mpz_sgn(mbase.v)) {
      KBigPowMod(base, base, exp, base);  // every operand slot may be the result
      mpz_powm(want.v, mbase.v, mexp.v, mbase.v);
      EXPECT_TRUE(Same(base, want));
    }
  }
}

TEST(KBigNum, EdgeCases) {
  KBigHolder a, b, c, r;
  // The four zero bytes push the input past one 32-bit word, so the padding has to be dropped
  // across a word boundary.
  const u8 paddedOne[] = {0x01, 0x00, 0x00, 0x00, 0x00};
  KBigFromBinary(a, paddedOne, sizeof(paddedOne));
  u8 out[8] = {0xAA, 0xAA, 0xAA};
  u32 count = 99;
  KBigToBinary(a, out, sizeof(out), &count);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(out[0], 0x01);
  // Only the significant bytes are written; the rest of the caller's buffer keeps its content.
  EXPECT_EQ(out[1], 0xAA);

  KBigSetZero(a);
  KBigToBinary(a, out, sizeof(out), &count);
  EXPECT_EQ(count, 0u);

  // Exponent 0 gives 1 whatever the base and modulus.
  KBigSetUnsigned(a, 12345);
  KBigSetZero(b);
  KBigSetUnsigned(c, 7);
  KBigPowMod(r, a, b, c);
  EXPECT_TRUE(KBigIsOne(r));
  // Modulus 1 would normally reduce everything to 0, so this holds exponent 0 to its own rule.
  KBigSetOne(c);
  KBigPowMod(r, a, b, c);
  EXPECT_TRUE(KBigIsOne(r));

  // 2^32 against 2^32 - 1.
  KBigSetOne(a);
  KBigShiftLeft(a, a, 32);
  KBigSetUnsigned(b, 0xFFFFFFFF);
  // The low word of 2^32 is 0, so a comparison that began with the low words would give the
  // opposite answer.
  EXPECT_EQ(KBigCompare(a, b), 1);
  EXPECT_EQ(KBigCompare(b, a), -1);
  EXPECT_EQ(KBigCompare(a, a), 0);

  KBigSetUnsigned(a, 5);
  KBigSetUnsigned(b, 7);
  KBigMod(r, a, b);
  EXPECT_EQ(KBigLowWord(r), 5u);
  KBigDiv(r, a, b);
  EXPECT_TRUE(KBigIsZero(r));

  // Left open by the library's callers, defined here: no fault, and 0.
  KBigSub(r, a, b);
  EXPECT_TRUE(KBigIsZero(r));
  KBigSetZero(c);
  KBigDiv(r, a, c);
  EXPECT_TRUE(KBigIsZero(r));
  KBigPowMod(r, a, b, c);
  EXPECT_TRUE(KBigIsZero(r));

  // The names the online-service client uses reach the same calls.
  KBigSetU32(a, 0x01020304);
  u8 bytes[4];
  KBigToBytes(a, bytes, 4, &count);
  EXPECT_EQ(count, 4u);
  EXPECT_EQ(bytes[0], 0x04);
  KBigFromBytes(b, bytes, 4);
  EXPECT_EQ(KBigCompare(a, b), 0);
}

TEST(KBigNum, TextAndByteFormsRoundTrip) {
  KBigHolder a, b;
  Mpz ma;
  Numbers gen(4);
  for (int i = 0; i < 200; ++i) {
    gen.Next(a, 1 + i % 30);
    ToMpz(a, ma);
    // mpz_sizeinbase may overstate the digits by one and leaves out the sign and terminator, hence
    // the 2 extra.
    std::vector<char> text(mpz_sizeinbase(ma.v, 10) + 2);
    mpz_get_str(text.data(), 10, ma.v);
    EXPECT_STREQ(KBigGetDecimal(a), text.data());
    KBigFromDecimal(b, text.data());
    EXPECT_EQ(KBigCompare(a, b), 0);
    char small[4];
    // Four chars hold three digits and the terminator: 999 fits, 1000 must return false.
    EXPECT_EQ(KBigToDecimal(a, small, sizeof(small)), std::strlen(text.data()) < sizeof(small));

    u32 count = 0;
    const u8* prefixed = KBigGetPrefixed(a, &count);
    std::vector<u8> copy(prefixed, prefixed + count);
    u32 used = 0;
    ASSERT_TRUE(KBigFromPrefixed(b, copy.data(), count, &used));
    EXPECT_EQ(used, count);
    EXPECT_EQ(KBigCompare(a, b), 0);
    // One byte short must be refused, whatever the value.
    EXPECT_FALSE(KBigFromPrefixed(b, copy.data(), count - 1, &used));
  }
  // 300 bytes: the count 300 is 45 + 1 * 255, so the prefix is 45, 1, 0xFF.
  std::vector<u8> big(300, 0x11);
  KBigFromBinary(a, big.data(), 300);
  u32 count = 0;
  const u8* p = KBigGetPrefixed(a, &count);
  ASSERT_EQ(count, 303u);
  EXPECT_EQ(p[0], 45);
  EXPECT_EQ(p[1], 1);
  EXPECT_EQ(p[2], 0xFF);
  KBigSetZero(a);
  EXPECT_STREQ(KBigGetDecimal(a), "0");
}

TEST(KBigNum, BitsPowersAndInversesMatchGmp) {
  KBigHolder a, b, m, r;
  Mpz ma, mb, mm, want;
  Numbers gen(5);
  for (int i = 0; i < 300; ++i) {
    SCOPED_TRACE(i);
    gen.Next(a, 1 + i % 20);
    gen.Next(b, 1 + i % 17);
    gen.Next(m, 1 + i % 9);
    ToMpz(a, ma);
    ToMpz(b, mb);
    ToMpz(m, mm);
    KBigAnd(r, a, b);
    mpz_and(want.v, ma.v, mb.v);
    EXPECT_TRUE(Same(r, want));
    KBigOr(r, a, b);
    mpz_ior(want.v, ma.v, mb.v);
    EXPECT_TRUE(Same(r, want));
    KBigXor(r, a, b);
    mpz_xor(want.v, ma.v, mb.v);
    EXPECT_TRUE(Same(r, want));
    KBigSquare(r, a);
    mpz_mul(want.v, ma.v, ma.v);
    EXPECT_TRUE(Same(r, want));
    // Exponents run from 0 to 11. With exponent 0 the expected power is 1, even for base 0.
    u32 e = gen.Below(12);
    KBigPow(r, b, e);
    mpz_pow_ui(want.v, mb.v, e);
    EXPECT_TRUE(Same(r, want));
    if (!mpz_sgn(mm.v)) continue;
    KBigMulMod(r, a, b, m);
    mpz_mul(want.v, ma.v, mb.v);
    mpz_fdiv_r(want.v, want.v, mm.v);
    EXPECT_TRUE(Same(r, want));
    // mpz_invert runs first, so want is filled before the modulus check. Modulus 1 counts as
    // having no inverse, whatever GMP answers.
    bool exists = mpz_invert(want.v, ma.v, mm.v) != 0 && mpz_cmp_ui(mm.v, 1) > 0;
    EXPECT_EQ(KBigModInverse(r, a, m), exists);
    if (exists) {
      EXPECT_TRUE(Same(r, want));
    }
  }
  KBigSetZero(a);
  // Bit 70 is bit 6 of the third word, so setting it must grow a number that was 0. The low word
  // stays 0, which the sums below rely on: 0 + 3 - 1 = 2, even.
  KBigSetBit(a, 70);
  EXPECT_EQ(KBigBitLength(a), 71u);
  EXPECT_TRUE(KBigTestBit(a, 70));
  EXPECT_FALSE(KBigTestBit(a, 69));
  KBigAddUnsigned(a, a, 3);
  EXPECT_EQ(KBigLowWord(a), 3u);
  EXPECT_TRUE(KBigIsOdd(a));
  KBigSubUnsigned(a, a, 1);
  EXPECT_TRUE(KBigIsEven(a));
  KBigMulUnsigned(a, a, 0);
  EXPECT_TRUE(KBigIsZero(a));
  EXPECT_EQ(KBigCompareUnsigned(a, 0), 0);
  KBigSetUnsigned(a, 0xF0);
  KBigNot(r, a);
  EXPECT_EQ(KBigLowWord(r), 0xFFFFFF0Fu);
}

TEST(KBigNum, PrimeTestAgreesWithGmp) {
  KBigHolder n;
  Mpz mn;
  // Small primes and composites, Carmichael numbers, and 2, which counts as
  // not prime here (every even value does).
  for (u32 v : {0u, 1u, 2u, 3u, 4u, 9u, 1021u, 1023u, 1031u, 561u, 41041u, 825265u, 321197185u, 1049599u,
                2147483647u, 4294967291u, 3215031751u}) {
    SCOPED_TRACE(v);
    KBigSetUnsigned(n, v);
    mpz_set_ui(mn.v, v);
    EXPECT_EQ(KBigIsProbablePrime(n), v != 2 && mpz_probab_prime_p(mn.v, 30) > 0);
  }
  Numbers gen(6);
  Mpz p, q;
  for (int i = 0; i < 60; ++i) {
    SCOPED_TRACE(i);
    gen.Next(n, 1 + i % 8);
    ToMpz(n, mn);
    // mpz_nextprime returns a prime strictly above its input, so p is at least 5 even when the
    // random value is 0.
    mpz_add_ui(mn.v, mn.v, 3);  // past 2, the even prime
    mpz_nextprime(p.v, mn.v);
    FromMpz(n, p);
    EXPECT_TRUE(KBigIsProbablePrime(n));
    mpz_nextprime(q.v, p.v);
    // A product of two neighbouring primes has no factor below p, so for large p trial division by
    // small primes can't expose it.
    mpz_mul(mn.v, p.v, q.v);
    FromMpz(n, mn);
    EXPECT_FALSE(KBigIsProbablePrime(n));
    gen.Next(n, 1 + i % 8);
    // Even values are answered without a real test, so the low bit is set. It must happen before
    // ToMpz, so that both sides judge the same number.
    KBigSetBit(n, 0);
    ToMpz(n, mn);
    EXPECT_EQ(KBigIsProbablePrime(n), mpz_probab_prime_p(mn.v, 30) > 0);
  }
}

TEST(KBigNum, GeneratedPrimesHaveTheirBitLength) {
  KBigHolder start, prime;
  Mpz mp;
  Numbers gen(7);
  for (u32 bits : {3u, 33u, 64u, 160u, 256u}) {
    SCOPED_TRACE(bits);
    // The start may have up to 288 bits, more than any length asked for, or be 0. The prime's
    // length must come from bits alone.
    gen.Next(start, 9);
    KBigGeneratePrime(prime, start, bits);
    // Exact, not an upper limit: for 3 bits only 5 and 7 qualify.
    EXPECT_EQ(KBigBitLength(prime), bits);
    ToMpz(prime, mp);
    EXPECT_GT(mpz_probab_prime_p(mp.v, 30), 0);
  }
}

}  // namespace
