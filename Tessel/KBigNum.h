// Arbitrary-precision arithmetic on non-negative integers. A number is a
// handle to an object that also keeps a pool of temporaries (so nested
// operations reuse their memory) and a byte buffer for text and byte output.
// Every operation's destination may be one of its operands.
#pragma once

#include "Platform/PlatTypes.h"

struct KBigObject;
using HKBIG = KBigObject*;

// ---- used by the system -------------------------------------------------------

// *out becomes a new number holding 0.
void KBigNew(HKBIG* out);
void KBigDelete(HKBIG n);
void KBigSetUnsigned(HKBIG n, u32 value);
// The little-endian value of the bytes (byte i is bits 8i..8i+7).
void KBigFromBinary(HKBIG n, const void* bytes, u32 count);
// Writes the value least significant byte first, without the zero bytes above
// its highest non-zero byte, at most size bytes; *count (may be null) gets the
// bytes written. Zero writes nothing.
void KBigToBinary(HKBIG n, void* buffer, u32 size, u32* count);
// 1 when a > b, -1 when a < b, 0 when equal.
int KBigCompare(HKBIG a, HKBIG b);
void KBigAdd(HKBIG dest, HKBIG a, HKBIG b);
// a - b; a below b gives 0.
void KBigSub(HKBIG dest, HKBIG a, HKBIG b);
void KBigMul(HKBIG dest, HKBIG a, HKBIG b);
// Quotient and remainder; a zero divisor gives 0 for both.
void KBigDiv(HKBIG dest, HKBIG a, HKBIG b);
void KBigMod(HKBIG dest, HKBIG a, HKBIG b);
void KBigShiftLeft(HKBIG dest, HKBIG a, u32 bits);
// base^exponent mod modulus; exponent 0 gives 1, modulus 0 gives 0.
void KBigPowMod(HKBIG dest, HKBIG base, HKBIG exponent, HKBIG modulus);

// The names the online-service client uses for the same calls.
inline void KBigSetU32(HKBIG n, u32 value) { KBigSetUnsigned(n, value); }
inline void KBigFromBytes(HKBIG n, const void* bytes, u32 count) { KBigFromBinary(n, bytes, count); }
inline void KBigToBytes(HKBIG n, void* buffer, u32 size, u32* count) { KBigToBinary(n, buffer, size, count); }

// ---- the rest of the library ------------------------------------------------

void KBigSetZero(HKBIG n);
void KBigSetOne(HKBIG n);
void KBigCopy(HKBIG dest, HKBIG src);
// Reads decimal digits (characters are not checked).
void KBigFromDecimal(HKBIG n, const char* text);
// The value as decimal text in the object's byte buffer (valid until the next
// text or byte output of the object).
const char* KBigGetDecimal(HKBIG n);
// Copies the decimal text into buffer (size bytes with the terminator);
// false when it does not fit.
bool KBigToDecimal(HKBIG n, char* buffer, u32 size);
// The value's bytes (as KBigToBinary) in the object's byte buffer.
const u8* KBigGetBinary(HKBIG n, u32* count);
// The length-prefixed form: the byte count in base-255 digits, least
// significant first, a 0xFF byte, then the value's bytes. Kept in the
// object's byte buffer.
const u8* KBigGetPrefixed(HKBIG n, u32* count);
// Reads the length-prefixed form; false when it is malformed or runs past size.
// *used (may be null) gets the bytes it took.
bool KBigFromPrefixed(HKBIG n, const void* bytes, u32 size, u32* used);

bool KBigIsZero(HKBIG n);
bool KBigIsOne(HKBIG n);
bool KBigIsOdd(HKBIG n);
bool KBigIsEven(HKBIG n);
u32 KBigLowWord(HKBIG n);
u32 KBigBitLength(HKBIG n);
int KBigCompareUnsigned(HKBIG a, u32 b);
void KBigAddUnsigned(HKBIG dest, HKBIG a, u32 b);
void KBigSubUnsigned(HKBIG dest, HKBIG a, u32 b);
void KBigMulUnsigned(HKBIG dest, HKBIG a, u32 b);
void KBigShiftRight(HKBIG dest, HKBIG a, u32 bits);
void KBigSetBit(HKBIG n, u32 bit);
bool KBigTestBit(HKBIG n, u32 bit);
// Bitwise operations over the words present (NOT complements the words the
// number has and normalises).
void KBigAnd(HKBIG dest, HKBIG a, HKBIG b);
void KBigOr(HKBIG dest, HKBIG a, HKBIG b);
void KBigXor(HKBIG dest, HKBIG a, HKBIG b);
void KBigNot(HKBIG dest, HKBIG a);
void KBigPow(HKBIG dest, HKBIG base, u32 exponent);
void KBigMulMod(HKBIG dest, HKBIG a, HKBIG b, HKBIG modulus);
void KBigSquare(HKBIG dest, HKBIG a);
// The inverse of a modulo m; false (dest 0) when none exists.
bool KBigModInverse(HKBIG dest, HKBIG a, HKBIG m);
// Trial division by the odd primes below 1024, Miller-Rabin with the bases 3,
// 5, 7, 11, 13 and 17, and a Fermat test to base 2. Even values are not prime.
bool KBigIsProbablePrime(HKBIG n);
// dest becomes the first probable prime of bits bits (bits >= 3) found from
// start upwards, start taken modulo 2^bits with its top and low bits set;
// the search wraps within the bit length.
void KBigGeneratePrime(HKBIG dest, HKBIG start, u32 bits);

// Owns one number for the life of a scope.
class KBigHolder {
 public:
  KBigHolder() { KBigNew(&m_n); }
  ~KBigHolder() { Reset(); }
  KBigHolder(const KBigHolder&) = delete;
  KBigHolder& operator=(const KBigHolder&) = delete;
  HKBIG Get() const { return m_n; }
  operator HKBIG() const { return m_n; }
  // Deletes the number; the holder is empty until Create.
  void Reset() {
    if (m_n) KBigDelete(m_n);
    m_n = nullptr;
  }
  void Create() {
    if (!m_n) KBigNew(&m_n);
  }

 private:
  HKBIG m_n = nullptr;
};
