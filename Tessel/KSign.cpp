#include "Tessel/KSign.h"

#include <cstring>

#include "Platform/PlatError.h"
#include "Platform/PlatMap.h"
#include "Platform/PlatResource.h"
#include "Tessel/KArchiveConfig.h"
#include "Tessel/KCryptApi.h"
#include "Tessel/KErr.h"
#include "Tessel/KFileInternal.h"
#include "Tessel/KMem.h"
#include "Tessel/KRsa.h"
#include "Tessel/KSha1.h"

struct KSIGNCONTEXT {
  u32 modulusLength;
  u32 exponentLength;
  u32 held;
  u32 holdSize;
  u8* hold;
  KSha1Context sha;
};

namespace {

constexpr u32 kTagSize = 4;
constexpr u32 kReadPiece = 65536;

// The block a good signature opens to: the digest in its low 20 bytes, the
// fill byte above, the end byte last.
void ExpectedBlock(u8* block, u32 length, const u8 digest[KSHA1_DIGEST_SIZE]) {
  std::memset(block, KSIGN_FILL_BYTE, length);
  block[length - 1] = KSIGN_END_BYTE;
  std::memcpy(block, digest, KSHA1_DIGEST_SIZE);
}

void FreeContext(KSIGNCONTEXT* c) {
  KMemFree(c->hold, __FILE__, __LINE__, 0);
  KMemFree(c, __FILE__, __LINE__, 0);
}

const ARCHIVEREC* TablesOf(const ARCHIVEREC* a) { return a->parent ? a->parent : a; }

// The weak check's system functions, fetched by name.
struct CryptCalls {
  KCryptAcquireContextFn acquire;
  KCryptCreateHashFn createHash;
  KCryptDestroyHashFn destroyHash;
  KCryptDestroyKeyFn destroyKey;
  KCryptHashDataFn hashData;
  KCryptImportKeyFn importKey;
  KCryptReleaseContextFn release;
  KCryptSignHashFn signHash;
  KCryptVerifySignatureFn verify;
};

template <typename Fn>
bool Fetch(KCryptLibrary* library, const char* name, Fn* out) {
  *out = reinterpret_cast<Fn>(KCryptGetProcAddress(library, name));
  return *out != nullptr;
}

bool FetchAll(KCryptLibrary* library, CryptCalls* c) {
  return Fetch(library, "CryptAcquireContextA", &c->acquire) && Fetch(library, "CryptCreateHash", &c->createHash) &&
         Fetch(library, "CryptDestroyHash", &c->destroyHash) && Fetch(library, "CryptDestroyKey", &c->destroyKey) &&
         Fetch(library, "CryptHashData", &c->hashData) && Fetch(library, "CryptImportKey", &c->importKey) &&
         Fetch(library, "CryptReleaseContext", &c->release) && Fetch(library, "CryptSignHashA", &c->signHash) &&
         Fetch(library, "CryptVerifySignatureA", &c->verify);
}

struct SignatureFile {
  bool present = false;
  BlockEntry block{};
  u32 archiveStart = 0;
  u32 archiveSize = 0;
};

SignatureFile FindSignatureFile(HKARCHIVE archive) {
  SignatureFile s;
  PlatCritSectLock hold(KFileGlobals().lock);
  const ARCHIVEREC* t = TablesOf(archive);
  std::string name = archive->parent ? std::string(archive->folder) + "\\" + KARCHIVE_SIGNATURE_NAME
                                     : std::string(KARCHIVE_SIGNATURE_NAME);
  i64 index = KArchiveLookup(t, name.c_str(), 0, 0);
  if (index < 0) return s;
  s.present = true;
  s.block = t->blocks[index];
  s.archiveStart = t->archiveStart;
  s.archiveSize = t->header.archiveSize;
  return s;
}

// Steps 3 to 11 of the weak check: the result code; *signedOk when it verified.
u32 WeakCheck(HKARCHIVE archive, bool* signedOk) {
  *signedOk = false;
  u32 result = KSIGN_NOT_AUTHENTICATED;
  KCryptLibrary* library = KCryptLoadLibrary(KSIGN_WEAK_LIBRARY);
  if (!library) return result;
  CryptCalls c{};
  if (!FetchAll(library, &c)) {
    KCryptFreeLibrary(library);
    return result;
  }
  HCRYPTPROV provider = 0;
  if (!c.acquire(&provider, KSIGN_WEAK_CONTAINER, KSIGN_WEAK_PROVIDER, KCRYPT_PROV_RSA_FULL, 0) &&
      !c.acquire(&provider, KSIGN_WEAK_CONTAINER, KSIGN_WEAK_PROVIDER, KCRYPT_PROV_RSA_FULL, KCRYPT_NEWKEYSET)) {
    KCryptFreeLibrary(library);
    return result;
  }
  HCRYPTKEY key = 0;
  HCRYPTHASH hash = 0;
  PlatFileMapping* map = PlatFileMapReadOnly(TablesOf(archive)->file);
  do {
    if (!map) break;
    SignatureFile sig = FindSignatureFile(archive);
    const BlockEntry& b = sig.block;
    if (!sig.present || (b.flags & (BLOCK_COMPRESSION_MASK | BLOCK_ENCRYPTED)) || b.fileSize <= 8 ||
        b.dataPosition == 0) {
      result = KSIGN_BAD_SIGNATURE;
      break;
    }
    // Every byte hashed or read lies inside the mapping.
    const u8* data = PlatFileMappingData(map);
    const u64 mapSize = PlatFileMappingSize(map);
    const u64 start = sig.archiveStart, end = start + sig.archiveSize;
    const u64 sigAt = b.dataPosition, sigEnd = sigAt + b.fileSize;
    if (sigAt < start || sigEnd > mapSize || end > mapSize || sigAt > end) {
      result = KSIGN_BAD_SIGNATURE;
      break;
    }
    if (KLoad32(data + sigAt) >= 1) {
      result = KSIGN_UNSUPPORTED_VERSION;
      break;
    }
    const void* blob = nullptr;
    u32 blobSize = 0;
    if (!PlatResourceFind(KSIGN_WEAK_RESOURCE_TYPE, KSIGN_WEAK_RESOURCE_NAME, &blob, &blobSize)) break;
    if (!c.importKey(provider, static_cast<const u8*>(blob), blobSize, 0, 0, &key)) break;
    if (!c.createHash(provider, KCRYPT_CALG_MD5, 0, 0, &hash)) break;
    static const u8 kZeros[4096] = {};
    bool fed = c.hashData(hash, data + start, static_cast<u32>(sigAt - start), 0);
    for (u64 left = b.fileSize; fed && left;) {
      u32 n = left < sizeof(kZeros) ? static_cast<u32>(left) : static_cast<u32>(sizeof(kZeros));
      fed = c.hashData(hash, kZeros, n, 0);
      left -= n;
    }
    if (fed && sigEnd < end) fed = c.hashData(hash, data + sigEnd, static_cast<u32>(end - sigEnd), 0);
    if (!fed) break;
    if (c.verify(hash, data + sigAt + 8, b.fileSize - 8, key, nullptr, 0)) {
      result = KSIGN_SIGNED;
      *signedOk = true;
    } else {
      result = KSIGN_BAD_SIGNATURE;
    }
  } while (false);
  if (hash) c.destroyHash(hash);
  if (key) c.destroyKey(key);
  PlatFileUnmap(map);
  c.release(provider, 0);
  HCRYPTPROV gone = 0;
  c.acquire(&gone, KSIGN_WEAK_CONTAINER, KSIGN_WEAK_PROVIDER, KCRYPT_PROV_RSA_FULL, KCRYPT_DELETEKEYSET);
  KCryptFreeLibrary(library);
  return result;
}

}  // namespace

// ---- the signature context ---------------------------------------------------------

void KSignatureBegin(KSIGNCONTEXT** out, u32 modulusLength, u32 exponentLength) {
  if (!out) return;
  auto* c = static_cast<KSIGNCONTEXT*>(KMemAlloc(sizeof(KSIGNCONTEXT), __FILE__, __LINE__, KMEM_FLAG_ZERO));
  c->modulusLength = modulusLength;
  c->exponentLength = exponentLength;
  c->holdSize = modulusLength + kTagSize;
  c->hold = static_cast<u8*>(KMemAlloc(c->holdSize, __FILE__, __LINE__, KMEM_FLAG_ZERO));
  KSha1Init(&c->sha);
  *out = c;
}

u32 KSignatureGetHoldSize(KSIGNCONTEXT* c) { return c ? c->holdSize : 0; }

void KSignatureUpdate(KSIGNCONTEXT* c, const void* data, u32 length) {
  if (!c || (!data && length)) return;
  const u8* p = static_cast<const u8*>(data);
  if (length >= c->holdSize) {
    KSha1Update(&c->sha, c->hold, c->held);
    KSha1Update(&c->sha, p, length - c->holdSize);
    std::memcpy(c->hold, p + length - c->holdSize, c->holdSize);
    c->held = c->holdSize;
    return;
  }
  if (c->held + length > c->holdSize) {
    u32 excess = c->held + length - c->holdSize;
    KSha1Update(&c->sha, c->hold, excess);
    std::memmove(c->hold, c->hold + excess, c->held - excess);
    c->held -= excess;
  }
  std::memcpy(c->hold + c->held, p, length);
  c->held += length;
}

BOOL KSignatureVerify(KSIGNCONTEXT* c, const u8* modulus, const u8* exponent) {
  if (!c) return 0;
  BOOL ok = 0;
  const u32 k = c->modulusLength;
  if (modulus && exponent && k > KSHA1_DIGEST_SIZE && c->held == c->holdSize &&
      std::memcmp(c->hold, KSIGN_TAG, kTagSize) == 0) {
    u8 digest[KSHA1_DIGEST_SIZE];
    KSha1Final(&c->sha, digest);
    u8* expected = static_cast<u8*>(KMemAlloc(k, __FILE__, __LINE__, 0));
    u8* opened = static_cast<u8*>(KMemAlloc(k, __FILE__, __LINE__, 0));
    ExpectedBlock(expected, k, digest);
    std::memcpy(opened, c->hold + kTagSize, k);
    KRsaKey key;
    KRsaKeyCreate(&key);
    KRsaKeySet(&key, modulus, k, exponent, c->exponentLength);
    KRsaApply(&key, opened, k);
    KRsaKeyDestroy(&key);
    ok = std::memcmp(opened, expected, k) == 0;
    KMemFree(opened, __FILE__, __LINE__, 0);
    KMemFree(expected, __FILE__, __LINE__, 0);
  }
  FreeContext(c);
  return ok;
}

BOOL KSignatureSign(u8* data, u32* dataLength, const u8* modulus, u32 modulusLength, const u8* privateExponent,
                    u32 privateLength, const u8* publicExponent, u32 publicLength) {
  if (!data || !dataLength || !modulus || !privateExponent || !publicExponent || modulusLength <= KSHA1_DIGEST_SIZE) {
    KErrSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return 0;
  }
  const u32 hold = modulusLength + kTagSize;
  u32 signedLength = *dataLength;
  bool replace = signedLength >= hold && std::memcmp(data + signedLength - hold, KSIGN_TAG, kTagSize) == 0;
  if (replace) signedLength -= hold;
  KSha1Context sha;
  KSha1Init(&sha);
  KSha1Update(&sha, data, signedLength);
  u8 digest[KSHA1_DIGEST_SIZE];
  KSha1Final(&sha, digest);
  u8* block = static_cast<u8*>(KMemAlloc(modulusLength, __FILE__, __LINE__, 0));
  u8* signature = static_cast<u8*>(KMemAlloc(modulusLength, __FILE__, __LINE__, 0));
  u8* check = static_cast<u8*>(KMemAlloc(modulusLength, __FILE__, __LINE__, 0));
  ExpectedBlock(block, modulusLength, digest);
  std::memcpy(signature, block, modulusLength);
  KRsaKey key;
  KRsaKeyCreate(&key);
  KRsaKeySet(&key, modulus, modulusLength, privateExponent, privateLength);
  KRsaApply(&key, signature, modulusLength);
  std::memcpy(check, signature, modulusLength);
  KRsaKeySet(&key, modulus, modulusLength, publicExponent, publicLength);
  KRsaApply(&key, check, modulusLength);
  KRsaKeyDestroy(&key);
  BOOL ok = std::memcmp(check, block, modulusLength) == 0;
  if (ok) {
    std::memcpy(data + signedLength, KSIGN_TAG, kTagSize);
    std::memcpy(data + signedLength + kTagSize, signature, modulusLength);
    if (!replace) *dataLength += hold;
  }
  KMemFree(check, __FILE__, __LINE__, 0);
  KMemFree(signature, __FILE__, __LINE__, 0);
  KMemFree(block, __FILE__, __LINE__, 0);
  return ok;
}

BOOL KSignatureVerifyBuffer(const void* data, u32 length, const u8* modulus, u32 modulusLength, const u8* exponent,
                            u32 exponentLength) {
  KSIGNCONTEXT* c = nullptr;
  KSignatureBegin(&c, modulusLength, exponentLength);
  KSignatureUpdate(c, data, length);
  return KSignatureVerify(c, modulus, exponent);
}

// ---- archives ---------------------------------------------------------------------

BOOL KFileVerifyArchiveSignature(HKARCHIVE archive, u32* result, const u8* modulus, u32 modulusLength,
                                 const u8* exponent, u32 exponentLength) {
  u32 local = 0;
  if (!result) result = &local;
  *result = KSIGN_NOT_AUTHENTICATED;
  if (!archive) {
    KErrSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (!modulus && !exponent) {
    modulus = kSignBuiltinModulus;
    modulusLength = KSIGN_BUILTIN_MODULUS_SIZE;
    exponent = kSignBuiltinExponent;
    exponentLength = KSIGN_BUILTIN_EXPONENT_SIZE;
  }
  if (!modulus || !exponent || modulusLength == 0) {
    KErrSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return 0;
  }
  KSIGNCONTEXT* c = nullptr;
  KSignatureBegin(&c, modulusLength, exponentLength);
  {
    KFileState& g = KFileGlobals();
    PlatCritSectLock hold(g.lock);
    const ARCHIVEREC* t = TablesOf(archive);
    u8* buffer = static_cast<u8*>(KMemAlloc(kReadPiece, __FILE__, __LINE__, 0));
    u64 at = t->archiveStart;
    u64 left = static_cast<u64>(t->header.archiveSize) + c->holdSize;
    while (left) {
      u32 want = left < kReadPiece ? static_cast<u32>(left) : kReadPiece;
      u32 got = 0;
      if (!KFileSystemRead(t->name, t->file, at, buffer, want, &got)) break;
      KSignatureUpdate(c, buffer, got);
      if (got < want) break;
      at += got;
      left -= got;
    }
    KMemFree(buffer, __FILE__, __LINE__, 0);
  }
  *result = KSignatureVerify(c, modulus, exponent) ? KSIGN_SIGNED : KSIGN_NO_SIGNATURE;
  return *result == KSIGN_SIGNED;
}

BOOL KFileAuthenticateArchive(HKARCHIVE archive, u32* result) {
  u32 local = 0;
  if (!result) result = &local;
  if (!archive) {
    *result = KSIGN_NOT_AUTHENTICATED;
    KErrSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (KFileVerifyArchiveSignature(archive, result, nullptr, 0, nullptr, 0)) return 1;
  *result = KSIGN_NOT_AUTHENTICATED;
  bool signedOk = false;
  if (!FindSignatureFile(archive).present) {
    *result = KSIGN_NO_SIGNATURE;
  } else {
    *result = WeakCheck(archive, &signedOk);
  }
  if (!signedOk) KErrSetLastError(KFILE_ERROR_NOT_AUTHENTICATED);
  return signedOk ? 1 : 0;
}
