// A small provider of the system crypto calls that the weak archive signature
// makes, of our own, found the way a program finds them: a library by name,
// then each function by name. It imports RSA public-key blobs, hashes with
// MD5, verifies PKCS #1 v1.5 signatures given least significant byte first
// (as the system's call takes them), and keeps named key containers in
// memory. It holds no private keys: signing always fails.
#pragma once

#include <cstdint>

#include "Platform/PlatTypes.h"

using HCRYPTPROV = std::uintptr_t;
using HCRYPTHASH = std::uintptr_t;
using HCRYPTKEY = std::uintptr_t;

enum : u32 {
  KCRYPT_PROV_RSA_FULL = 1,
  KCRYPT_NEWKEYSET = 0x8,
  KCRYPT_DELETEKEYSET = 0x10,
  KCRYPT_CALG_MD5 = 0x8003,
  KCRYPT_CALG_RSA_SIGN = 0x2400,
  KCRYPT_CALG_RSA_KEYX = 0xA400,
  KCRYPT_PUBLICKEYBLOB = 0x6,
  KCRYPT_BLOB_VERSION = 2,
  KCRYPT_RSA1_MAGIC = 0x31415352,  // "RSA1"
};

// Error numbers with the system's values.
enum : u32 {
  KCRYPT_ERROR_MOD_NOT_FOUND = 126,
  KCRYPT_ERROR_PROC_NOT_FOUND = 127,
  KCRYPT_NTE_BAD_SIGNATURE = 0x80090006,
  KCRYPT_NTE_BAD_KEYSET = 0x80090016,
  KCRYPT_NTE_EXISTS = 0x8009000F,
  KCRYPT_NTE_BAD_DATA = 0x80090005,
  KCRYPT_NTE_NO_KEY = 0x8009000D,
  KCRYPT_NTE_BAD_ALGID = 0x80090008,
};

// The public-key blob: an 8-byte blob header, the 12-byte RSA header, then the
// modulus least significant byte first.
inline constexpr u32 KCRYPT_BLOB_HEADER_SIZE = 20;

using KCryptAcquireContextFn = BOOL (*)(HCRYPTPROV* provider, const char* container, const char* providerName,
                                        u32 type, u32 flags);
using KCryptCreateHashFn = BOOL (*)(HCRYPTPROV provider, u32 algorithm, HCRYPTKEY key, u32 flags, HCRYPTHASH* out);
using KCryptDestroyHashFn = BOOL (*)(HCRYPTHASH hash);
using KCryptDestroyKeyFn = BOOL (*)(HCRYPTKEY key);
using KCryptHashDataFn = BOOL (*)(HCRYPTHASH hash, const u8* data, u32 length, u32 flags);
using KCryptImportKeyFn = BOOL (*)(HCRYPTPROV provider, const u8* blob, u32 length, HCRYPTKEY publicKey, u32 flags,
                                   HCRYPTKEY* out);
using KCryptReleaseContextFn = BOOL (*)(HCRYPTPROV provider, u32 flags);
using KCryptSignHashFn = BOOL (*)(HCRYPTHASH hash, u32 keySpec, const char* description, u32 flags, u8* signature,
                                  u32* length);
using KCryptVerifySignatureFn = BOOL (*)(HCRYPTHASH hash, const u8* signature, u32 length, HCRYPTKEY publicKey,
                                         const char* description, u32 flags);

struct KCryptLibrary;

// Null with error 126 for a library we do not provide.
KCryptLibrary* KCryptLoadLibrary(const char* name);
// Null with error 127 for a function the library lacks.
void* KCryptGetProcAddress(KCryptLibrary* library, const char* name);
void KCryptFreeLibrary(KCryptLibrary* library);

// Test hooks: hide one function from lookups (null restores all), and ask
// whether a key container exists.
void KCryptHideFunction(const char* name);
bool KCryptContainerExists(const char* name);
