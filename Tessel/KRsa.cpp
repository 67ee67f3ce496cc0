// RSA over little-endian blocks.
#include "Tessel/KRsa.h"

#include <cstring>

void KRsaKeyCreate(KRsaKey* key) {
  key->modulus.Create();
  key->exponent.Create();
}

void KRsaKeyDestroy(KRsaKey* key) {
  key->exponent.Reset();
  key->modulus.Reset();
}

void KRsaKeySetNumber(HKBIG number, const void* bytes, u32 length) { KBigFromBinary(number, bytes, length); }

void KRsaKeySet(KRsaKey* key, const void* modulus, u32 modulusLength, const void* exponent, u32 exponentLength) {
  KRsaKeySetNumber(key->modulus, modulus, modulusLength);
  KRsaKeySetNumber(key->exponent, exponent, exponentLength);
}

u8* KRsaNumberToBytes(HKBIG number, void* buffer, u32 length) {
  u8* out = static_cast<u8*>(buffer);
  u32 written = 0;
  KBigToBinary(number, out, length, &written);
  std::memset(out + written, 0, length - written);
  return out;
}

void KRsaPowMod(HKBIG result, HKBIG base, HKBIG exponent, HKBIG modulus) {
  KBigPowMod(result, base, exponent, modulus);
}

void KRsaApply(KRsaKey* key, void* block, u32 length) {
  KBigHolder input;
  KBigHolder output;
  KBigFromBinary(input, block, length);
  KRsaPowMod(output, input, key->exponent, key->modulus);
  KRsaNumberToBytes(output, block, length);
}
