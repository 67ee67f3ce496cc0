/*
 * Checks RSA signatures over MD5 hashes behind a function table that is searched by name. A caller
 * loads the library, looks up functions, acquires a context, then creates a hash, feeds it data,
 * imports a public key and verifies a signature against both. Providers, hashes and keys are heap
 * objects cast to integers, so each needs its matching destroy or release call and must not be
 * used after it. Container names and the hidden function name share one state under a lock; hash
 * and key objects have no lock of their own.
 */
#include "Tessel/KCryptApi.h"

#include <strings.h>

#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Platform/PlatError.h"
#include "Tessel/KBigNum.h"
#include "Tessel/KMd5.h"
#include "Tessel/KRsa.h"
#include "Tessel/KBytes.h"

struct KCryptLibrary {
  int unused;
};

namespace {

struct Provider {
  std::string container;
};

struct Hash {
  KMd5Context md5;
};

struct Key {
  std::vector<u8> modulus;  // least significant byte first
  u32 exponent;
};

struct Containers {
  std::mutex lock;
  std::set<std::string> names;
  std::string hidden;
};

// Allocated once and not destroyed, so the lock and the names stay usable while other static
// objects are torn down.
Containers& State() {
  static Containers* c = new Containers;
  return *c;
}

BOOL Fail(u32 code) {
  PlatSetLastError(code);
  return 0;
}


// The DER prefix of an MD5 DigestInfo.
constexpr u8 kMd5DigestInfo[] = {0x30, 0x20, 0x30, 0x0c, 0x06, 0x08, 0x2a, 0x86, 0x48,
                                 0x86, 0xf7, 0x0d, 0x02, 0x05, 0x05, 0x00, 0x04, 0x10};

// A null container counts as the empty name, which is kept like the others. Deleting removes the
// name and hands back no handle: *out stays 0.
BOOL AcquireContext(HCRYPTPROV* out, const char* container, const char* providerName, u32 type, u32 flags) {
  if (!out) return Fail(PLAT_ERROR_INVALID_PARAMETER);
  *out = 0;
  if (type != KCRYPT_PROV_RSA_FULL) return Fail(KCRYPT_NTE_BAD_KEYSET);
  (void)providerName;  // one provider serves every name
  std::string name = container ? container : "";
  Containers& c = State();
  std::lock_guard<std::mutex> hold(c.lock);
  if (flags & KCRYPT_DELETEKEYSET) {
    if (!c.names.erase(name)) return Fail(KCRYPT_NTE_BAD_KEYSET);
    return 1;
  }
  bool exists = c.names.count(name) != 0;
  if (flags & KCRYPT_NEWKEYSET) {
    if (exists) return Fail(KCRYPT_NTE_EXISTS);
    c.names.insert(name);
  } else if (!exists) {
    return Fail(KCRYPT_NTE_BAD_KEYSET);
  }
  *out = reinterpret_cast<HCRYPTPROV>(new Provider{name});
  return 1;
}

// Frees the handle alone; the container name stays until a KCRYPT_DELETEKEYSET call.
BOOL ReleaseContext(HCRYPTPROV provider, u32) {
  if (!provider) return Fail(PLAT_ERROR_INVALID_PARAMETER);
  delete reinterpret_cast<Provider*>(provider);
  return 1;
}

BOOL CreateHash(HCRYPTPROV provider, u32 algorithm, HCRYPTKEY, u32, HCRYPTHASH* out) {
  if (!provider || !out) return Fail(PLAT_ERROR_INVALID_PARAMETER);
  if (algorithm != KCRYPT_CALG_MD5) return Fail(KCRYPT_NTE_BAD_ALGID);
  auto* h = new Hash;
  KMd5Init(&h->md5);
  *out = reinterpret_cast<HCRYPTHASH>(h);
  return 1;
}

BOOL DestroyHash(HCRYPTHASH hash) {
  if (!hash) return Fail(PLAT_ERROR_INVALID_PARAMETER);
  delete reinterpret_cast<Hash*>(hash);
  return 1;
}

BOOL HashData(HCRYPTHASH hash, const u8* data, u32 length, u32) {
  if (!hash || (!data && length)) return Fail(PLAT_ERROR_INVALID_PARAMETER);
  KMd5Update(&reinterpret_cast<Hash*>(hash)->md5, data, length);
  return 1;
}

BOOL ImportKey(HCRYPTPROV provider, const u8* blob, u32 length, HCRYPTKEY, u32, HCRYPTKEY* out) {
  if (!provider || !blob || !out) return Fail(PLAT_ERROR_INVALID_PARAMETER);
  *out = 0;
  if (length < KCRYPT_BLOB_HEADER_SIZE || blob[0] != KCRYPT_PUBLICKEYBLOB || blob[1] != KCRYPT_BLOB_VERSION)
    return Fail(KCRYPT_NTE_BAD_DATA);
  u32 algorithm = KLoad32(blob + 4);
  if (algorithm != KCRYPT_CALG_RSA_SIGN && algorithm != KCRYPT_CALG_RSA_KEYX) return Fail(KCRYPT_NTE_BAD_DATA);
  if (KLoad32(blob + 8) != KCRYPT_RSA1_MAGIC) return Fail(KCRYPT_NTE_BAD_DATA);
  u32 bits = KLoad32(blob + 12);
  u32 bytes = (bits + 7) / 8;
  // The header check above keeps the subtraction from wrapping. A 512-bit key needs 64 modulus
  // bytes, so its blob must hold at least 84.
  if (bits < 256 || bits > 16384 || length - KCRYPT_BLOB_HEADER_SIZE < bytes) return Fail(KCRYPT_NTE_BAD_DATA);
  auto* key = new Key;
  key->exponent = KLoad32(blob + 16);
  key->modulus.assign(blob + KCRYPT_BLOB_HEADER_SIZE, blob + KCRYPT_BLOB_HEADER_SIZE + bytes);
  *out = reinterpret_cast<HCRYPTKEY>(key);
  return 1;
}

BOOL DestroyKey(HCRYPTKEY key) {
  if (!key) return Fail(PLAT_ERROR_INVALID_PARAMETER);
  delete reinterpret_cast<Key*>(key);
  return 1;
}

BOOL SignHash(HCRYPTHASH, u32, const char*, u32, u8*, u32*) { return Fail(KCRYPT_NTE_NO_KEY); }

// Builds the one encoding that a valid signature can open to and compares the whole block with it,
// rather than parsing the padding.
BOOL VerifySignature(HCRYPTHASH hash, const u8* signature, u32 length, HCRYPTKEY publicKey, const char*, u32) {
  if (!hash || !signature || !publicKey) return Fail(PLAT_ERROR_INVALID_PARAMETER);
  const Key* key = reinterpret_cast<const Key*>(publicKey);
  const u32 k = static_cast<u32>(key->modulus.size());
  // The encoding takes 18 + 16 bytes, plus 11 for 00 01, at least eight FF and 00. So k must be 45
  // or more: a 256-bit key imports, but its 32 bytes fail here.
  if (length != k || k < sizeof(kMd5DigestInfo) + KMD5_DIGEST_SIZE + 11) return Fail(KCRYPT_NTE_BAD_SIGNATURE);
  u8 digest[KMD5_DIGEST_SIZE];
  // Finishing a copy leaves the caller's hash open for more data or a second check.
  KMd5Context copy = reinterpret_cast<Hash*>(hash)->md5;
  KMd5Final(&copy, digest);

  // The expected encoding, most significant byte first: 00 01 FF..FF 00 DigestInfo digest.
  std::vector<u8> expected(k, 0xFF);
  expected[0] = 0x00;
  expected[1] = 0x01;
  // For k = 64 the tail is 34 bytes: the 00 lands at index 29 and FF fills 2 to 28.
  u32 tail = static_cast<u32>(sizeof(kMd5DigestInfo)) + KMD5_DIGEST_SIZE;
  expected[k - tail - 1] = 0x00;
  std::memcpy(&expected[k - tail], kMd5DigestInfo, sizeof(kMd5DigestInfo));
  std::memcpy(&expected[k - KMD5_DIGEST_SIZE], digest, KMD5_DIGEST_SIZE);

  std::vector<u8> block(signature, signature + length);
  u8 e[4];
  // Least significant byte first, as the modulus is: 65537 becomes 01 00 01 00.
  for (int i = 0; i < 4; ++i) e[i] = static_cast<u8>(key->exponent >> (8 * i));
  KBigHolder s, n;
  KBigFromBinary(s, block.data(), k);
  KBigFromBinary(n, key->modulus.data(), k);
  // A value at or above the modulus would reduce to a smaller one, and so be a second form of the
  // same signature.
  if (KBigCompare(s, n) >= 0) return Fail(KCRYPT_NTE_BAD_SIGNATURE);
  KRsaKey rsa;
  KRsaKeyCreate(&rsa);
  KRsaKeySet(&rsa, key->modulus.data(), k, e, 4);
  KRsaApply(&rsa, block.data(), k);
  KRsaKeyDestroy(&rsa);
  // The result is least significant byte first and the expected block the other way round, so one
  // of them is read backwards.
  for (u32 i = 0; i < k; ++i)
    if (block[i] != expected[k - 1 - i]) return Fail(KCRYPT_NTE_BAD_SIGNATURE);
  return 1;
}

struct Function {
  const char* name;
  void* address;
};

// The cast drops the signature, so a caller must cast each address back to the matching function
// type in the header.
const Function kFunctions[] = {
    {"CryptAcquireContextA", reinterpret_cast<void*>(&AcquireContext)},
    {"CryptCreateHash", reinterpret_cast<void*>(&CreateHash)},
    {"CryptDestroyHash", reinterpret_cast<void*>(&DestroyHash)},
    {"CryptDestroyKey", reinterpret_cast<void*>(&DestroyKey)},
    {"CryptHashData", reinterpret_cast<void*>(&HashData)},
    {"CryptImportKey", reinterpret_cast<void*>(&ImportKey)},
    {"CryptReleaseContext", reinterpret_cast<void*>(&ReleaseContext)},
    {"CryptSignHashA", reinterpret_cast<void*>(&SignHash)},
    {"CryptVerifySignatureA", reinterpret_cast<void*>(&VerifySignature)},
};

}  // namespace

KCryptLibrary* KCryptLoadLibrary(const char* name) {
  if (!name || strcasecmp(name, "advapi32.dll") != 0) {
    PlatSetLastError(KCRYPT_ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  return new KCryptLibrary{0};
}

void* KCryptGetProcAddress(KCryptLibrary* library, const char* name) {
  if (!library || !name) {
    PlatSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Containers& c = State();
  {
    std::lock_guard<std::mutex> hold(c.lock);
    if (!c.hidden.empty() && c.hidden == name) {
      PlatSetLastError(KCRYPT_ERROR_PROC_NOT_FOUND);
      return nullptr;
    }
  }
  for (const Function& f : kFunctions)
    if (std::strcmp(f.name, name) == 0) return f.address;
  PlatSetLastError(KCRYPT_ERROR_PROC_NOT_FOUND);
  return nullptr;
}

void KCryptFreeLibrary(KCryptLibrary* library) { delete library; }

// Holds one name at a time, so a second call replaces the first. Addresses already looked up keep
// working.
void KCryptHideFunction(const char* name) {
  Containers& c = State();
  std::lock_guard<std::mutex> hold(c.lock);
  c.hidden = name ? name : "";
}

bool KCryptContainerExists(const char* name) {
  Containers& c = State();
  std::lock_guard<std::mutex> hold(c.lock);
  return c.names.count(name ? name : "") != 0;
}
