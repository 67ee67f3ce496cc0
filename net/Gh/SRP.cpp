/*
 * Lets client and server prove to each other that they know the same password, without sending it,
 * using SHA-1 and arithmetic modulo a shared N. The group and the random pool sit in one locked
 * context, and SrpSetGroup must succeed before either side can finish. The client calls
 * SrpClientStart, SrpClientProof and SrpClientCheckServerProof in that order; the server calls
 * SrpServerStart, SrpServerComputeB, SrpServerCheckClientProof and SrpServerProof. Each step reads
 * what the one before left in the caller's record, so none can be skipped or swapped.
 */
#include "net/Gh/SRP.h"

#include <cstring>
#include <ctime>

#include "Platform/PlatLock.h"
#include "Platform/PlatRandom.h"
#include "Platform/PlatTime.h"
#include "Tessel/KBigNum.h"
#include "Tessel/KBytes.h"
#include "net/Gh/SHA.h"

namespace {

// The lock must allow re-entry by its own thread: SrpClientProof and SrpServerCheckClientProof
// hold it while SrpComputeM1 takes it again.
struct SrpContext {
  PlatCritSect lock;
  bool ready = false;
  KBigHolder g;
  KBigHolder n;
  u8 seedDigest[SHA_DIGEST_SIZE] = {};
  u8 mixDigest[SHA_DIGEST_SIZE] = {};
  u8 pool[SHA_DIGEST_SIZE] = {};
  // How many pool bytes are still unused; they are the last ones of the pool.
  u32 poolCount = 0;
  bool seeded = false;
};

SrpContext& Context() {
  static SrpContext context;
  return context;
}

// A 32-byte little-endian string, zero-padded at the high end.
void ToBytes(HKBIG number, u8 out[SRP_NUMBER_SIZE]) {
  std::memset(out, 0, SRP_NUMBER_SIZE);
  KBigToBinary(number, out, SRP_NUMBER_SIZE, nullptr);
}

// Strictly shorter, so the terminator always fits in the record.
bool Fits(const char* text) { return text && std::strlen(text) < SRP_TEXT_SIZE; }

// The caller checks Fits first. Clearing the whole field ends the text and removes the tail of a
// longer earlier one.
void CopyText(char out[SRP_TEXT_SIZE], const char* text) {
  std::memset(out, 0, SRP_TEXT_SIZE);
  std::memcpy(out, text, std::strlen(text));
}

// The seeding generator's one draw (0..32767) for a seed.
u32 SeedDraw(u32 seed) { return ((seed * 214013u + 2531011u) >> 16) & 0x7FFF; }

// Needs the lock held. Hashes 44 bytes, three words and 32 from the entropy source, into the
// digest that starts the generator.
void SeedLocked(SrpContext& c, u32 value) {
  u8 words[12 + 32];
  KStore32(words, static_cast<u32>(std::time(nullptr)));
  KStore32(words + 4, value);
  KStore32(words + 8, SeedDraw(value));
  // Tick, time and draw are guessable; the entropy source is not.
  if (!PlatRandomBytes(words + 12, 32)) std::memset(words + 12, 0, 32);
  const ShaPiece piece{words, sizeof(words)};
  ShaOf(c.seedDigest, &piece, 1);
  std::memcpy(c.mixDigest, c.seedDigest, SHA_DIGEST_SIZE);
  std::memset(c.pool, 0, SHA_DIGEST_SIZE);
  // An empty pool makes the next request hash a fresh block instead of handing out the zeros.
  c.poolCount = 0;
  c.seeded = true;
  std::memset(words, 0, sizeof(words));
}

// Needs the lock held, and seeds itself on first use. For 32 bytes from an empty pool it makes one
// block of 20, uses it all, makes another and takes 12; the 8 left over begin the next request.
void RandomLocked(SrpContext& c, u8* out, u32 count) {
  if (!c.seeded) SeedLocked(c, PlatGetTickCount());
  while (count > c.poolCount) {
    std::memcpy(out, c.pool + (SHA_DIGEST_SIZE - c.poolCount), c.poolCount);
    out += c.poolCount;
    count -= c.poolCount;
    const ShaPiece pieces[] = {{c.seedDigest, SHA_DIGEST_SIZE}, {c.pool, SHA_DIGEST_SIZE}, {c.mixDigest, SHA_DIGEST_SIZE}};
    // The old pool is hashed between the two digests to give the new one, so each block depends on
    // the one before.
    ShaOf(c.pool, pieces, 3);
    c.poolCount = SHA_DIGEST_SIZE;
  }
  std::memcpy(out, c.pool + (SHA_DIGEST_SIZE - c.poolCount), count);
  c.poolCount -= count;
}

// g^x mod N for the 20-byte x of the name and password.
void PublicOfX(SrpContext& c, HKBIG out, const u8 x[SRP_PROOF_SIZE]) {
  KBigHolder xn;
  KBigFromBinary(xn, x, SRP_PROOF_SIZE);
  KBigPowMod(out, c.g, xn, c.n);
}

}  // namespace

// Call before SrpSetGroup and SrpSeed, since it undoes both.
void SrpCreate() {
  SrpContext& c = Context();
  PlatCritSectLock hold(c.lock);
  c.ready = false;
  c.seeded = false;
  c.poolCount = 0;
}

void SrpDestroy() {
  SrpContext& c = Context();
  PlatCritSectLock hold(c.lock);
  c.ready = false;
  KBigSetZero(c.g);
  KBigSetZero(c.n);
  std::memset(c.seedDigest, 0, SHA_DIGEST_SIZE);
  std::memset(c.mixDigest, 0, SHA_DIGEST_SIZE);
  std::memset(c.pool, 0, SHA_DIGEST_SIZE);
  c.poolCount = 0;
  c.seeded = false;
}

bool SrpSetGroup(const u8* g, u32 gLength, const u8* n, u32 nLength) {
  SrpContext& c = Context();
  PlatCritSectLock hold(c.lock);
  // Dropped first, so a refused group leaves the context unusable rather than on the old one.
  c.ready = false;
  if (!g || !n || gLength > SRP_NUMBER_SIZE || nLength > SRP_NUMBER_SIZE) return false;
  KBigFromBinary(c.g, g, gLength);
  KBigFromBinary(c.n, n, nLength);
  // N must be above 3 and g not zero; smaller values leave no usable arithmetic.
  c.ready = KBigCompareUnsigned(c.n, 3) > 0 && !KBigIsZero(c.g);
  return c.ready;
}

bool SrpGetGroup(u32* gLength, u8 g[SRP_NUMBER_SIZE], u32* nLength, u8 n[SRP_NUMBER_SIZE]) {
  SrpContext& c = Context();
  PlatCritSectLock hold(c.lock);
  if (!c.ready) return false;
  ToBytes(c.g, g);
  ToBytes(c.n, n);
  *gLength = SRP_NUMBER_SIZE;
  *nLength = SRP_NUMBER_SIZE;
  return true;
}

// Only the group is withdrawn; the random pool keeps its seed and still serves.
void SrpClearGroup() {
  SrpContext& c = Context();
  PlatCritSectLock hold(c.lock);
  c.ready = false;
}

bool SrpIsReady() {
  SrpContext& c = Context();
  PlatCritSectLock hold(c.lock);
  return c.ready;
}

void SrpSeed(u32 value) {
  SrpContext& c = Context();
  PlatCritSectLock hold(c.lock);
  SeedLocked(c, value);
}

void SrpRandomBytes(void* out, u32 count) {
  SrpContext& c = Context();
  PlatCritSectLock hold(c.lock);
  RandomLocked(c, static_cast<u8*>(out), count);
}

// x is the hash of the salt followed by the hash of "name:password". The texts are taken byte for
// byte, so another letter case gives another x and no longer matches the stored verifier.
void SrpComputeX(const u8 salt[SRP_NUMBER_SIZE], const char* name, const char* password, u8 x[SRP_PROOF_SIZE]) {
  u8 inner[SHA_DIGEST_SIZE];
  const ShaPiece innerPieces[] = {{name, static_cast<u32>(std::strlen(name))},
                                  {":", 1},
                                  {password, static_cast<u32>(std::strlen(password))}};
  ShaOf(inner, innerPieces, 3);
  const ShaPiece outer[] = {{salt, SRP_NUMBER_SIZE}, {inner, SHA_DIGEST_SIZE}};
  ShaOf(x, outer, 2);
}

// The first four digest bytes, high byte first, unlike the low-byte-first numbers: 01 02 03 04
// gives 0x01020304. Both sides must agree on this.
u32 SrpComputeU(const u8 B[SRP_NUMBER_SIZE]) {
  u8 digest[SHA_DIGEST_SIZE];
  const ShaPiece piece{B, SRP_NUMBER_SIZE};
  ShaOf(digest, &piece, 1);
  return (static_cast<u32>(digest[0]) << 24) | (static_cast<u32>(digest[1]) << 16) |
         (static_cast<u32>(digest[2]) << 8) | digest[3];
}

// Splits S into its even and odd bytes, hashes each half and alternates the two digests into the
// 40-byte key.
void ShaInterleave(const u8 S[SRP_NUMBER_SIZE], u8 K[SRP_KEY_SIZE]) {
  u32 start = 0;
  while (start < SRP_NUMBER_SIZE && S[start] == 0) ++start;
  // An even count is needed for equal halves. If only S[0] is zero, 31 bytes remain, so one more
  // is dropped and each half gets 15. An all-zero S leaves two empty halves.
  if ((SRP_NUMBER_SIZE - start) & 1) ++start;
  u8 even[SRP_NUMBER_SIZE / 2], odd[SRP_NUMBER_SIZE / 2];
  const u32 half = (SRP_NUMBER_SIZE - start) / 2;
  for (u32 i = 0; i < half; ++i) {
    even[i] = S[start + 2 * i];
    odd[i] = S[start + 2 * i + 1];
  }
  u8 he[SHA_DIGEST_SIZE], ho[SHA_DIGEST_SIZE];
  const ShaPiece pe{even, half}, po{odd, half};
  ShaOf(he, &pe, 1);
  ShaOf(ho, &po, 1);
  for (u32 i = 0; i < SHA_DIGEST_SIZE; ++i) {
    K[2 * i] = he[i];
    K[2 * i + 1] = ho[i];
  }
}

// The proof hashes H(N) xor H(g), H(name), the salt, A, B and K in that order. It covers the whole
// exchange, so a difference in any of them makes the two sides disagree.
void SrpComputeM1(const char* name, const u8 salt[SRP_NUMBER_SIZE], const u8 A[SRP_NUMBER_SIZE],
                  const u8 B[SRP_NUMBER_SIZE], const u8 K[SRP_KEY_SIZE], u8 M1[SRP_PROOF_SIZE]) {
  SrpContext& c = Context();
  u8 nBytes[SRP_NUMBER_SIZE], gBytes[SRP_NUMBER_SIZE];
  {
    PlatCritSectLock hold(c.lock);
    // Both numbers are hashed at their full 32 bytes; hashing a short g without its padding would
    // give another proof.
    ToBytes(c.n, nBytes);
    ToBytes(c.g, gBytes);
  }
  u8 hn[SHA_DIGEST_SIZE], hg[SHA_DIGEST_SIZE], hname[SHA_DIGEST_SIZE];
  const ShaPiece pn{nBytes, SRP_NUMBER_SIZE}, pg{gBytes, SRP_NUMBER_SIZE};
  const ShaPiece pname{name, static_cast<u32>(std::strlen(name))};
  ShaOf(hn, &pn, 1);
  ShaOf(hg, &pg, 1);
  ShaOf(hname, &pname, 1);
  for (u32 i = 0; i < SHA_DIGEST_SIZE; ++i) hn[i] ^= hg[i];
  const ShaPiece pieces[] = {{hn, SHA_DIGEST_SIZE},     {hname, SHA_DIGEST_SIZE}, {salt, SRP_NUMBER_SIZE},
                             {A, SRP_NUMBER_SIZE},      {B, SRP_NUMBER_SIZE},     {K, SRP_KEY_SIZE}};
  ShaOf(M1, pieces, 6);
}

void SrpComputeM2(const u8 A[SRP_NUMBER_SIZE], const u8 M1[SRP_PROOF_SIZE], const u8 K[SRP_KEY_SIZE],
                  u8 M2[SRP_PROOF_SIZE]) {
  const ShaPiece pieces[] = {{A, SRP_NUMBER_SIZE}, {M1, SRP_PROOF_SIZE}, {K, SRP_KEY_SIZE}};
  ShaOf(M2, pieces, 3);
}

// Each call draws a new salt, so the same password gives a different verifier each time. The salt
// has to be kept with the verifier, or the password can no longer be checked.
bool SrpMakeVerifier(const char* name, const char* password, u8 salt[SRP_NUMBER_SIZE],
                     u8 verifier[SRP_NUMBER_SIZE]) {
  SrpContext& c = Context();
  PlatCritSectLock hold(c.lock);
  if (!c.ready || !name || !password) return false;
  RandomLocked(c, salt, SRP_NUMBER_SIZE);
  u8 x[SRP_PROOF_SIZE];
  SrpComputeX(salt, name, password, x);
  KBigHolder v;
  PublicOfX(c, v, x);
  ToBytes(v, verifier);
  std::memset(x, 0, sizeof(x));
  return true;
}

// Draws the private a and leaves A = g^a mod N in the record for sending. The name and password
// stay there because SrpClientProof needs them once the salt arrives.
bool SrpClientStart(SrpClientRecord* record, const char* name, const char* password) {
  SrpContext& c = Context();
  PlatCritSectLock hold(c.lock);
  if (!c.ready || !Fits(name) || !Fits(password)) return false;
  CopyText(record->name, name);
  CopyText(record->password, password);
  RandomLocked(c, record->a, SRP_NUMBER_SIZE);
  KBigHolder a, A;
  KBigFromBinary(a, record->a, SRP_NUMBER_SIZE);
  KBigPowMod(A, c.g, a, c.n);
  ToBytes(A, record->A);
  return true;
}

// Works on a record filled by SrpClientStart; on success K and M1 are in it.
bool SrpClientProof(SrpClientRecord* record, const u8 salt[SRP_NUMBER_SIZE], const u8 B[SRP_NUMBER_SIZE]) {
  SrpContext& c = Context();
  PlatCritSectLock hold(c.lock);
  if (!c.ready) return false;
  KBigHolder b;
  KBigFromBinary(b, B, SRP_NUMBER_SIZE);
  // A valid B lies between 1 and N - 1.
  if (KBigIsZero(b) || KBigCompare(b, c.n) >= 0) return false;
  const u32 u = SrpComputeU(B);
  // With u = 0 the password's x would drop out of the exponent below.
  if (u == 0) return false;
  u8 xBytes[SRP_PROOF_SIZE];
  SrpComputeX(salt, record->name, record->password, xBytes);
  KBigHolder x, vPrime, base, exponent, a, s;
  KBigFromBinary(x, xBytes, SRP_PROOF_SIZE);
  PublicOfX(c, vPrime, xBytes);
  // (B - g^x) mod N, kept non-negative.
  KBigAdd(base, b, c.n);
  // Adding N first keeps the difference positive, as g^x is below N. With N = 23, B = 20 and g^x =
  // 3 it is 40, which reduces to 17.
  KBigSub(base, base, vPrime);
  KBigMod(base, base, c.n);
  KBigMulUnsigned(exponent, x, u);
  KBigFromBinary(a, record->a, SRP_NUMBER_SIZE);
  KBigAdd(exponent, exponent, a);
  // (B - g^x)^(a + u*x) equals the server's (A * v^u)^b, because B - v is g^b; that is how both
  // sides reach the same K.
  KBigPowMod(s, base, exponent, c.n);
  u8 sBytes[SRP_NUMBER_SIZE];
  ToBytes(s, sBytes);
  ShaInterleave(sBytes, record->K);
  SrpComputeM1(record->name, salt, record->A, B, record->K, record->M1);
  std::memset(sBytes, 0, sizeof(sBytes));
  std::memset(xBytes, 0, sizeof(xBytes));
  return true;
}

// Meaningful only after SrpClientProof has filled in M1 and K.
bool SrpClientCheckServerProof(const SrpClientRecord* record, const u8 proof[SRP_PROOF_SIZE]) {
  u8 expected[SRP_PROOF_SIZE];
  SrpComputeM2(record->A, record->M1, record->K, expected);
  return std::memcmp(expected, proof, SRP_PROOF_SIZE) == 0;
}

// False for a name that is missing or too long, and for an all-zero A; in the latter case the
// fields have already been copied.
bool SrpServerStart(SrpServerRecord* record, const char* name, const u8 salt[SRP_NUMBER_SIZE],
                    const u8 verifier[SRP_NUMBER_SIZE], const u8 A[SRP_NUMBER_SIZE]) {
  if (!Fits(name)) return false;
  CopyText(record->name, name);
  std::memcpy(record->salt, salt, SRP_NUMBER_SIZE);
  std::memcpy(record->v, verifier, SRP_NUMBER_SIZE);
  std::memcpy(record->A, A, SRP_NUMBER_SIZE);
  for (u32 i = 0; i < SRP_NUMBER_SIZE; ++i)
    if (A[i]) return true;
  return false;
}

// B is g^b + v mod N, so v must already be in the record. The client takes its own g^x off again,
// which leaves g^b only if the password was right.
void SrpServerComputeB(SrpServerRecord* record) {
  SrpContext& c = Context();
  PlatCritSectLock hold(c.lock);
  RandomLocked(c, record->b, SRP_NUMBER_SIZE);
  KBigHolder b, v, B;
  KBigFromBinary(b, record->b, SRP_NUMBER_SIZE);
  KBigFromBinary(v, record->v, SRP_NUMBER_SIZE);
  KBigPowMod(B, c.g, b, c.n);
  KBigAdd(B, B, v);
  KBigMod(B, B, c.n);
  ToBytes(B, record->B);
}

// Recomputes the client's M1 from the server's side and compares. K and M1 are written before the
// comparison, so their presence in the record does not mean that the proof matched.
bool SrpServerCheckClientProof(SrpServerRecord* record, const u8 proof[SRP_PROOF_SIZE]) {
  SrpContext& c = Context();
  PlatCritSectLock hold(c.lock);
  if (!c.ready) return false;
  const u32 u = SrpComputeU(record->B);
  KBigHolder A, v, uN, t, limit, b, s;
  KBigFromBinary(A, record->A, SRP_NUMBER_SIZE);
  KBigFromBinary(v, record->v, SRP_NUMBER_SIZE);
  KBigSetUnsigned(uN, u);
  KBigPowMod(t, v, uN, c.n);
  KBigMulMod(t, A, t, c.n);
  // N - 1 squared is 1 mod N, so any power of it is just 1 or N - 1.
  KBigSubUnsigned(limit, c.n, 1);
  // A trivial t gives a secret any attacker knows.
  if (KBigCompareUnsigned(t, 1) <= 0 || KBigCompare(t, limit) == 0) return false;
  KBigFromBinary(b, record->b, SRP_NUMBER_SIZE);
  KBigPowMod(s, t, b, c.n);
  u8 sBytes[SRP_NUMBER_SIZE];
  ToBytes(s, sBytes);
  ShaInterleave(sBytes, record->K);
  SrpComputeM1(record->name, record->salt, record->A, record->B, record->K, record->M1);
  std::memset(sBytes, 0, sizeof(sBytes));
  return std::memcmp(record->M1, proof, SRP_PROOF_SIZE) == 0;
}

// Uses the K and M1 left by SrpServerCheckClientProof, so call it only after that returned true.
void SrpServerProof(SrpServerRecord* record) { SrpComputeM2(record->A, record->M1, record->K, record->M2); }
