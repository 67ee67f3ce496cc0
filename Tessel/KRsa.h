// The RSA operation over little-endian byte blocks (the first byte is the
// least significant), on the big numbers of KBigNum.h.
#pragma once

#include "Platform/PlatTypes.h"
#include "Tessel/KBigNum.h"

// Modulus and exponent; the modulus is made first and deleted last.
struct KRsaKey {
  KBigHolder modulus;
  KBigHolder exponent;
};

// Gives the key its two numbers (again, after KRsaKeyDestroy).
void KRsaKeyCreate(KRsaKey* key);
void KRsaKeyDestroy(KRsaKey* key);
void KRsaKeySet(KRsaKey* key, const void* modulus, u32 modulusLength, const void* exponent, u32 exponentLength);
void KRsaKeySetNumber(HKBIG number, const void* bytes, u32 length);
// block := block^exponent mod modulus, written back as length bytes,
// zero-padded at the high end.
void KRsaApply(KRsaKey* key, void* block, u32 length);
// Writes the number as length little-endian bytes, zero-padding the rest.
u8* KRsaNumberToBytes(HKBIG number, void* buffer, u32 length);
void KRsaPowMod(HKBIG result, HKBIG base, HKBIG exponent, HKBIG modulus);
