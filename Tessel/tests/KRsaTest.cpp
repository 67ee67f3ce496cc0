// RSA over little-endian blocks with keys made in the test: a 2048-bit key
// from GMP's primes, and a small one made by the library itself.
#include <gmp.h>
#include <gtest/gtest.h>

#include <vector>

#include "Tessel/KRsa.h"
#include "Tessel/KSha1.h"

namespace {

using Bytes = std::vector<u8>;

// Writes the number least significant byte first. The buffer starts as zeros, so a short number is
// padded at the high end; length must cover the number, because mpz_export writes as many bytes as
// the value needs.
Bytes ToBytes(const mpz_t v, std::size_t length) {
  Bytes b(length, 0);
  size_t count = 0;
  mpz_export(b.data(), &count, -1, 1, 0, 0, v);
  return b;
}

struct TestKey {
  Bytes modulus, publicExponent, privateExponent;
};

// A 2048-bit key from two primes GMP finds after fixed random starts.
TestKey MakeKey() {
  gmp_randstate_t rng;
  gmp_randinit_default(rng);
  gmp_randseed_ui(rng, 2024);
  mpz_t p, q, n, phi, e, d, t;
  mpz_inits(p, q, n, phi, e, d, t, nullptr);
  for (mpz_t* x : {&p, &q}) {
    mpz_urandomb(t, rng, 1024);
    // Setting the two top bits makes each prime at least 3 * 2^1022. The product is then at least
    // 9 * 2^2044, above 2^2047, so the modulus always has its full 2048 bits.
    mpz_setbit(t, 1023);
    mpz_setbit(t, 1022);
    mpz_nextprime(*x, t);
  }
  mpz_mul(n, p, q);
  // p and q are reduced in place to form phi, so the modulus has to be computed before this.
  mpz_sub_ui(p, p, 1);
  mpz_sub_ui(q, q, 1);
  mpz_mul(phi, p, q);
  mpz_set_ui(e, 65537);
  // mpz_invert returns 0 when e shares a factor with phi, and then no private exponent exists. The
  // fixed seed gives the same primes on every run.
  EXPECT_NE(mpz_invert(d, e, phi), 0);
  TestKey key{ToBytes(n, 256), ToBytes(e, 4), ToBytes(d, 256)};
  mpz_clears(p, q, n, phi, e, d, t, nullptr);
  gmp_randclear(rng);
  return key;
}

// The shape of a signed block: a digest at the low end, fill above it, and
// an end byte that keeps the value below the modulus.
Bytes DigestBlock(const std::string& text) {
  Bytes block(256, 0xBB);
  KSha1Context ctx;
  KSha1Init(&ctx);
  KSha1Update(&ctx, text.data(), static_cast<u32>(text.size()));
  KSha1Final(&ctx, block.data());
  // This is the most significant byte. The modulus has its top bit set, so its own top byte is at
  // least 0x80 and the block stays below it; a larger block would come back reduced.
  block[255] = 0x0B;
  return block;
}

// The block is taken by value because KRsaApply works in place, so the caller's copy stays
// available for comparison.
Bytes Apply(const Bytes& modulus, const Bytes& exponent, Bytes block) {
  KRsaKey key;
  KRsaKeySet(&key, modulus.data(), static_cast<u32>(modulus.size()), exponent.data(),
             static_cast<u32>(exponent.size()));
  KRsaApply(&key, block.data(), static_cast<u32>(block.size()));
  return block;
}

TEST(KRsa, SignedBlocksVerifyAndMatchGmp) {
  TestKey key = MakeKey();
  for (const char* text : {"", "archive bytes", "another archive"}) {
    SCOPED_TRACE(text);
    Bytes block = DigestBlock(text);
    Bytes signature = Apply(key.modulus, key.privateExponent, block);
    EXPECT_NE(signature, block);
    EXPECT_EQ(Apply(key.modulus, key.publicExponent, signature), block);

    mpz_t s, m, d, n;
    mpz_inits(s, m, d, n, nullptr);
    mpz_import(m, block.size(), -1, 1, 0, 0, block.data());
    mpz_import(d, key.privateExponent.size(), -1, 1, 0, 0, key.privateExponent.data());
    mpz_import(n, key.modulus.size(), -1, 1, 0, 0, key.modulus.data());
    // GMP computes the same power independently, which would expose a mistake that the library's
    // two directions cancel between them.
    mpz_powm(s, m, d, n);
    EXPECT_EQ(signature, ToBytes(s, 256));
    mpz_clears(s, m, d, n, nullptr);

    Bytes tampered = signature;
    tampered[100] ^= 0x01;
    EXPECT_NE(Apply(key.modulus, key.publicExponent, tampered), block);
    EXPECT_NE(Apply(key.modulus, key.publicExponent, signature), DigestBlock("something else"));
  }
}

TEST(KRsa, ExponentOneKeepsABlockBelowTheModulus) {
  TestKey key = MakeKey();
  Bytes block = DigestBlock("x");
  const u8 one[] = {1};
  EXPECT_EQ(Apply(key.modulus, Bytes(one, one + 1), block), block);
}

TEST(KRsa, ShortResultsAreZeroPaddedAtTheHighEnd) {
  // (2^64 - 1) mod 1000 is 615: two bytes, and six zero bytes above them.
  const Bytes modulus = {0xE8, 0x03};
  const Bytes exponent = {1};
  Bytes out = Apply(modulus, exponent, Bytes(8, 0xFF));
  // 615 is 0x0267, so the low byte 0x67 comes first, then 0x02.
  EXPECT_EQ(out, (Bytes{0x67, 0x02, 0, 0, 0, 0, 0, 0}));

  KBigHolder n;
  KBigSetUnsigned(n, 0x0102);
  u8 buf[5] = {9, 9, 9, 9, 9};
  // The function returns the buffer it was given; the nines show that the unused high bytes are
  // really overwritten with zeros.
  EXPECT_EQ(KRsaNumberToBytes(n, buf, 5), buf);
  EXPECT_EQ(Bytes(buf, buf + 5), (Bytes{0x02, 0x01, 0, 0, 0}));
}

TEST(KRsa, TheLibraryMakesAWorkingKeyOfItsOwn) {
  KBigHolder start, p, q, n, phi, pm1, qm1, e, d;
  const u8 seedP[] = {0x5A, 0x17, 0x33, 0x91, 0x2C, 0x44, 0x08, 0xEE};
  const u8 seedQ[] = {0x71, 0x02, 0xC3, 0x19, 0x6D, 0x55, 0x90, 0x12};
  KBigFromBinary(start, seedP, sizeof(seedP));
  // Two 256-bit primes give a product of at most 512 bits, which is why the modulus and the
  // private exponent get 64 bytes.
  KBigGeneratePrime(p, start, 256);
  KBigFromBinary(start, seedQ, sizeof(seedQ));
  KBigGeneratePrime(q, start, 256);
  KBigMul(n, p, q);
  KBigSubUnsigned(pm1, p, 1);
  KBigSubUnsigned(qm1, q, 1);
  KBigMul(phi, pm1, qm1);
  KBigSetUnsigned(e, 65537);
  ASSERT_TRUE(KBigModInverse(d, e, phi));

  Bytes modulus(64), pub(4), priv(64);
  KRsaNumberToBytes(n, modulus.data(), 64);
  KRsaNumberToBytes(e, pub.data(), 4);
  KRsaNumberToBytes(d, priv.data(), 64);
  Bytes block(64, 0x42);
  // A small top byte holds the block below the modulus, as the round trip needs.
  block[63] = 0x01;
  Bytes signature = Apply(modulus, priv, block);
  EXPECT_EQ(Apply(modulus, pub, signature), block);
}

TEST(KRsa, KeysCanBeRemade) {
  KRsaKey key;
  // Destroying leaves the modulus null, so the key has to be created again before it is set.
  KRsaKeyDestroy(&key);
  EXPECT_EQ(key.modulus.Get(), nullptr);
  KRsaKeyCreate(&key);
  const u8 mod[] = {0xE8, 0x03}, exp[] = {3};
  // The modulus bytes are 0x03E8, or 1000, so a block of 10 with exponent 3 gives 10 * 10 * 10.
  KRsaKeySet(&key, mod, 2, exp, 1);
  u8 block[2] = {10, 0};
  KRsaApply(&key, block, 2);
  EXPECT_EQ(block[0] | (block[1] << 8), 0);  // 1000 mod 1000
}

}  // namespace
