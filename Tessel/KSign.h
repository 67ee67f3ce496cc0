// Archive signatures: the strong signature (RSA over the SHA-1 digest of the
// archive, in a block right after the archive's data) checked with our own
// big numbers, and the weak one (the "(signature)" file, checked through the
// system crypto calls over an MD5 digest of the archive with that file's
// bytes counted as zeros).
#pragma once

#include "Platform/PlatTypes.h"
#include "Tessel/KFile.h"

// Results written to the caller's result.
enum : u32 {
  KSIGN_NOT_AUTHENTICATED = 0,  // the check did not run to its end
  KSIGN_NO_SIGNATURE = 1,
  KSIGN_BAD_SIGNATURE = 2,
  KSIGN_UNSUPPORTED_VERSION = 3,
  KSIGN_SIGNED = 5,
};

// The strong check with the built-in key, then the weak check; true when
// signed. Anything short of signed sets error 1244.
BOOL KFileAuthenticateArchive(HKARCHIVE archive, u32* result);
// The strong check alone; with neither modulus nor exponent, the built-in key.
BOOL KFileVerifyArchiveSignature(HKARCHIVE archive, u32* result, const u8* modulus, u32 modulusLength,
                                 const u8* exponent, u32 exponentLength);

// The streaming checker: it hashes every byte fed but the last hold-back-size
// (modulus length + 4) bytes, which must be the signature block.
struct KSIGNCONTEXT;
void KSignatureBegin(KSIGNCONTEXT** out, u32 modulusLength, u32 exponentLength);
u32 KSignatureGetHoldSize(KSIGNCONTEXT* context);
void KSignatureUpdate(KSIGNCONTEXT* context, const void* data, u32 length);
// Checks the held block and frees the context.
BOOL KSignatureVerify(KSIGNCONTEXT* context, const u8* modulus, const u8* exponent);

// Appends (or replaces) the signature block after data, which has room for
// the hold-back size more bytes; *dataLength grows by it unless a block was
// replaced. Fails when the key does not open what it signs.
BOOL KSignatureSign(u8* data, u32* dataLength, const u8* modulus, u32 modulusLength, const u8* privateExponent,
                    u32 privateLength, const u8* publicExponent, u32 publicLength);
BOOL KSignatureVerifyBuffer(const void* data, u32 length, const u8* modulus, u32 modulusLength, const u8* exponent,
                            u32 exponentLength);
