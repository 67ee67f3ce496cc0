/*
 * Makes RSA keys, keeps them in text files and signs archives with them. Numbers travel in RsaKey
 * as little-endian byte vectors and become big numbers only while a key is generated or applied.
 * SaveKey and LoadKey mirror each other through Hex and FromHex, and the length LoadKey recovers
 * for the modulus later sets the size of the signature block. SignArchive finds the archive's
 * header, hashes the bytes the header declares, applies the private exponent to the padded digest
 * and writes the result where the archive ends. The public functions return false with a reason in
 * *error.
 */
#include "YaqKey.h"

#include <cstring>
#include <sstream>

#include "Platform/PlatFile.h"
#include "Platform/PlatRandom.h"
#include "Tessel/KArchiveConfig.h"
#include "Tessel/KBigNum.h"
#include "Tessel/KRsa.h"
#include "Tessel/KSha1.h"

namespace yaq {
namespace {

constexpr char kKeyTag[] = "yaq-rsa-key";
constexpr u32 kPublicExponent = 65537;

std::vector<u8> BytesOf(HKBIG n) {
  u32 count = 0;
  const u8* b = KBigGetBinary(n, &count);
  return std::vector<u8>(b, b + count);
}

// Walks from the last byte down, since the last one is the most significant: 01 00 01 gives
// "010001". An empty number gives "0", which FromHex turns back into an empty one.
std::string Hex(const std::vector<u8>& le) {
  static const char kDigits[] = "0123456789abcdef";
  std::string s;
  for (std::size_t i = le.size(); i-- > 0;) {
    s.push_back(kDigits[le[i] >> 4]);
    s.push_back(kDigits[le[i] & 15]);
  }
  return s.empty() ? "0" : s;
}

// Takes digit pairs from the right, after an odd count gets a leading zero: "10001" becomes
// "010001", then 01 00 01. High zero bytes are dropped so that size() is the number's true length.
// On a bad digit *le may hold part of the number.
bool FromHex(const std::string& s, std::vector<u8>* le) {
  le->clear();
  std::string digits = s.size() % 2 ? "0" + s : s;
  for (std::size_t i = digits.size(); i >= 2; i -= 2) {
    u8 byte = 0;
    for (std::size_t j = i - 2; j < i; ++j) {
      char c = digits[j];
      int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (v < 0) return false;
      byte = static_cast<u8>(byte * 16 + v);
    }
    le->push_back(byte);
  }
  while (!le->empty() && le->back() == 0) le->pop_back();
  return true;
}

bool RandomPrime(u32 bits, HKBIG out) {
  std::vector<u8> seed(bits / 8 + 1);
  if (!PlatRandomBytes(seed.data(), seed.size())) return false;
  KBigHolder start;
  KBigFromBinary(start, seed.data(), static_cast<u32>(seed.size()));
  KBigGeneratePrime(out, start, bits);
  return true;
}

}  // namespace

bool GenerateKey(u32 bits, RsaKey* key, std::string* error) {
  // Steps of 16 make each prime a whole number of bytes: 512 bits takes two primes of 256 bits,
  // each started from 33 random bytes.
  if (bits < 256 || bits > 4096 || bits % 16) {
    *error = "key sizes are 256 to 4096 bits, in steps of 16";
    return false;
  }
  KBigHolder p, q, n, e, d, p1, q1, phi;
  KBigSetUnsigned(e, kPublicExponent);
  for (;;) {
    if (!RandomPrime(bits / 2, p) || !RandomPrime(bits / 2, q)) {
      *error = "no random source";
      return false;
    }
    // With p equal to q, (p-1)(q-1) would not be the right phi for n, and the private exponent
    // would not undo the public one.
    if (KBigCompare(p, q) == 0) continue;
    KBigMul(n, p, q);
    // A product can come out a bit short: 17 and 19 have 5 bits each, but 323 has 9, not 10. Such
    // a pair is drawn again.
    if (KBigBitLength(n) != bits) continue;
    KBigSubUnsigned(p1, p, 1);
    KBigSubUnsigned(q1, q, 1);
    KBigMul(phi, p1, q1);
    // The inverse exists only if e shares no factor with phi; otherwise two new primes are drawn.
    if (!KBigModInverse(d, e, phi)) continue;
    break;
  }
  key->modulus = BytesOf(n);
  key->publicExponent = BytesOf(e);
  key->privateExponent = BytesOf(d);
  return true;
}

bool SaveKey(const std::string& hostPath, const RsaKey& key, bool withPrivate, std::string* error) {
  std::ostringstream text;
  text << kKeyTag << "\n";
  text << "modulus " << Hex(key.modulus) << "\n";
  text << "public " << Hex(key.publicExponent) << "\n";
  if (withPrivate) text << "private " << Hex(key.privateExponent) << "\n";
  std::string s = text.str();
  // A new file only: a key is never written over, and a private one is
  // readable by its owner alone before any of it is written.
  PlatFile* f = PlatFileOpen(hostPath.c_str(), PLAT_FILE_WRITE | PLAT_FILE_CREATE | PLAT_FILE_EXCLUSIVE);
  // The exclusive open decides whether the file may be made; the existence test afterwards only
  // picks the message.
  if (!f) {
    *error = hostPath + (PlatFileExists(hostPath.c_str()) ? ": already exists" : ": cannot be written");
    return false;
  }
  bool ok = (!withPrivate || PlatFileSetOwnerOnly(f)) && PlatFileWrite(f, s.data(), static_cast<u32>(s.size())) &&
            PlatFileFlush(f);
  PlatFileClose(f);
  if (!ok) {
    // A partial file left here would make the next exclusive open fail.
    PlatDeleteFile(hostPath.c_str());
    *error = hostPath + ": cannot be written";
  }
  return ok;
}

bool LoadKey(const std::string& hostPath, RsaKey* key, std::string* error) {
  std::vector<u8> raw;
  if (!PlatFileReadAll(hostPath.c_str(), &raw)) {
    *error = hostPath + ": cannot be read";
    return false;
  }
  std::istringstream in(std::string(raw.begin(), raw.end()));
  std::string tag;
  in >> tag;
  if (tag != kKeyTag) {
    *error = hostPath + ": not a key file";
    return false;
  }
  *key = RsaKey{};
  std::string name, value;
  while (in >> name >> value) {
    std::vector<u8>* dest = name == "modulus" ? &key->modulus
                            : name == "public" ? &key->publicExponent
                            : name == "private" ? &key->privateExponent
                                                : nullptr;
    // FromHex clears its target, so the lines may come in any order and a repeated name keeps its
    // last value.
    if (!dest || !FromHex(value, dest)) {
      *error = hostPath + ": damaged key file";
      return false;
    }
  }
  // The signature block needs room for the digest, the end byte and at least one fill byte. A
  // missing private exponent is accepted here, since a public file has none; SignArchive makes its
  // own check.
  if (key->modulus.size() <= KSHA1_DIGEST_SIZE + 1 || key->publicExponent.empty()) {
    *error = hostPath + ": the key has no usable modulus";
    return false;
  }
  return true;
}

bool SignArchive(const std::string& hostPath, const RsaKey& key, std::string* error) {
  if (key.privateExponent.empty()) {
    *error = "a public key cannot sign";
    return false;
  }
  PlatFile* f = PlatFileOpen(hostPath.c_str(), PLAT_FILE_READ | PLAT_FILE_WRITE);
  if (!f) {
    *error = hostPath + ": cannot be opened";
    return false;
  }
  // Closes the file on each failure after the open, so later steps can return through it directly.
  auto fail = [&](const std::string& why) {
    PlatFileClose(f);
    *error = why;
    return false;
  };
  // The archive's start and size from its header.
  u64 size = 0;
  PlatFileGetSize(f, &size);
  u8 h[32];
  u64 start = 0;
  bool found = false;
  // Probes every 512 bytes, so other data may come before the archive: a header at 1024 is found
  // on the third probe. The size field at offset 4 must be at least 32, or the tag is passed over.
  for (u64 s = 0; s + 32 < size; s += 512) {
    u32 got = 0;
    if (!PlatFileReadAt(f, s, h, 32, &got) || got != 32) break;
    if (std::memcmp(h, "YAQ\x1A", 4) == 0 && (h[4] | h[5] << 8 | h[6] << 16 | static_cast<u32>(h[7]) << 24) >= 32) {
      start = s;
      found = true;
      break;
    }
  }
  if (!found) return fail(hostPath + ": no archive header");
  u32 archiveSize = h[8] | h[9] << 8 | h[10] << 16 | static_cast<u32>(h[11]) << 24;
  KSha1Context sha;
  KSha1Init(&sha);
  std::vector<u8> piece(65536);
  // Hashes in pieces of up to 64 KiB: 100000 bytes are read as 65536 and 34464. Only declared
  // bytes count, so a signature already behind them does not change the digest.
  for (u64 done = 0; done < archiveSize;) {
    u32 want = static_cast<u32>(std::min<u64>(piece.size(), archiveSize - done));
    u32 got = 0;
    if (!PlatFileReadAt(f, start + done, piece.data(), want, &got) || got != want)
      return fail(hostPath + ": shorter than its header says");
    KSha1Update(&sha, piece.data(), got);
    done += got;
  }
  u8 digest[KSHA1_DIGEST_SIZE];
  KSha1Final(&sha, digest);
  const u32 k = static_cast<u32>(key.modulus.size());
  // The block is as long as the modulus. With a 64-byte modulus and a 20-byte digest, the digest
  // takes bytes 0 to 19, fill bytes 20 to 62 and the end byte 63.
  std::vector<u8> block(k, KSIGN_FILL_BYTE);
  block[k - 1] = KSIGN_END_BYTE;
  std::memcpy(block.data(), digest, KSHA1_DIGEST_SIZE);
  KRsaKey rsa;
  KRsaKeyCreate(&rsa);
  KRsaKeySet(&rsa, key.modulus.data(), k, key.privateExponent.data(), static_cast<u32>(key.privateExponent.size()));
  KRsaApply(&rsa, block.data(), k);
  KRsaKeyDestroy(&rsa);
  std::vector<u8> tail(KSIGN_TAG, KSIGN_TAG + 4);
  tail.insert(tail.end(), block.begin(), block.end());
  // Truncating after the write drops whatever lay further on, so signing again replaces the old
  // block instead of adding a second one.
  if (!PlatFileSeek(f, static_cast<i64>(start + archiveSize), PLAT_SEEK_BEGIN, nullptr) ||
      !PlatFileWrite(f, tail.data(), static_cast<u32>(tail.size())) ||
      !PlatFileTruncate(f, start + archiveSize + tail.size()) || !PlatFileFlush(f))
    return fail(hostPath + ": write failed");
  PlatFileClose(f);
  return true;
}

}  // namespace yaq
