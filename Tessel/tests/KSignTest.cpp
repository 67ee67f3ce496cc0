// Archive signatures: the strong signature made by the archive tool and
// checked by the library, the streaming checker, and the weak "(signature)"
// check over the crypto calls with a key the test registers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "KArchiveFixture.h"
#include "Platform/PlatResource.h"
#include "Tessel/KArchiveConfig.h"
#include "Tessel/KBigNum.h"
#include "Tessel/KCryptApi.h"
#include "Tessel/KErr.h"
#include "Tessel/KFile.h"
#include "Tessel/KMd5.h"
#include "Tessel/KSign.h"
#include "tools/yaq/YaqKey.h"

using namespace karchivetest;

namespace {

std::string Hex(const u8* d, u32 n) {
  static const char k[] = "0123456789abcdef";
  std::string s;
  for (u32 i = 0; i < n; ++i) s += std::string{k[d[i] >> 4], k[d[i] & 15]};
  return s;
}

TEST(Md5, StandardVectorsAndPieces) {
  struct V {
    const char* text;
    const char* digest;
  } vectors[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const V& v : vectors) {
    u8 whole[16], pieces[16];
    KMd5Context a, b;
    KMd5Init(&a);
    KMd5Update(&a, v.text, static_cast<u32>(std::strlen(v.text)));
    KMd5Final(&a, whole);
    EXPECT_EQ(Hex(whole, 16), v.digest) << v.text;
    KMd5Init(&b);
    // One byte per call must give the same digest as one call for the whole text. The 80-character
    // vector also crosses a 64-byte block.
    for (const char* c = v.text; *c; ++c) KMd5Update(&b, c, 1);
    KMd5Final(&b, pieces);
    EXPECT_EQ(Hex(pieces, 16), v.digest);
  }
}

// One small key for all the tests of this program (keys take a moment to make).
const yaq::RsaKey& TestKey() {
  // The lambda runs once, on the first call, and later calls return the same key. EXPECT is used
  // inside it because ASSERT cannot return from a function that has a result.
  static yaq::RsaKey key = [] {
    yaq::RsaKey k;
    std::string error;
    EXPECT_TRUE(yaq::GenerateKey(512, &k, &error)) << error;
    return k;
  }();
  return key;
}

TEST(SignatureContext, PiecesAndWholeAgreeAndSigningReplacesAnOldBlock) {
  const yaq::RsaKey& key = TestKey();
  const u32 k = static_cast<u32>(key.modulus.size());
  Bytes data = Pattern(3000, 1);
  // Leaves room for two signature blocks although one is expected, so a second signing that
  // appended instead of replacing would stay inside the buffer and show up in the length.
  data.resize(3000 + 2 * (k + 4));
  u32 length = 3000;
  // The length goes in as the size of the data and comes back with the block added: a 4-byte
  // marker, then a signature as long as the modulus. With a 64-byte modulus, 3000 becomes 3068.
  ASSERT_TRUE(KSignatureSign(data.data(), &length, key.modulus.data(), k, key.privateExponent.data(),
                             static_cast<u32>(key.privateExponent.size()), key.publicExponent.data(),
                             static_cast<u32>(key.publicExponent.size())));
  EXPECT_EQ(length, 3000 + k + 4);
  EXPECT_EQ(std::memcmp(data.data() + 3000, "NGIS", 4), 0);
  const u32 e = static_cast<u32>(key.publicExponent.size());
  EXPECT_TRUE(KSignatureVerifyBuffer(data.data(), length, key.modulus.data(), k, key.publicExponent.data(), e));
  // The pieces are smaller than the signature block, exactly its size, and larger than the whole
  // input.
  for (u32 piece : {1u, 7u, k + 4, 4096u}) {
    KSIGNCONTEXT* c = nullptr;
    KSignatureBegin(&c, k, e);
    // The checker has to keep this many trailing bytes apart, since a stream does not say
    // beforehand where the data ends and the signature starts.
    EXPECT_EQ(KSignatureGetHoldSize(c), k + 4);
    for (u32 at = 0; at < length; at += piece) KSignatureUpdate(c, data.data() + at, std::min(piece, length - at));
    EXPECT_TRUE(KSignatureVerify(c, key.modulus.data(), key.publicExponent.data())) << piece;
  }
  // Signed again: the block is replaced, the length stays.
  u32 again = length;
  // The length passed in now includes the old block, which the call has to recognise by its marker
  // and overwrite.
  ASSERT_TRUE(KSignatureSign(data.data(), &again, key.modulus.data(), k, key.privateExponent.data(),
                             static_cast<u32>(key.privateExponent.size()), key.publicExponent.data(), e));
  EXPECT_EQ(again, length);
  EXPECT_TRUE(KSignatureVerifyBuffer(data.data(), length, key.modulus.data(), k, key.publicExponent.data(), e));
  data[17] ^= 1;
  EXPECT_FALSE(KSignatureVerifyBuffer(data.data(), length, key.modulus.data(), k, key.publicExponent.data(), e));
  // A key whose exponents do not match signs nothing.
  u32 untouched = length;
  // The public exponent stands in the private one's place, so the two do not undo each other and
  // signing must report failure.
  EXPECT_FALSE(KSignatureSign(data.data(), &untouched, key.modulus.data(), k, key.publicExponent.data(), e,
                              key.publicExponent.data(), e));
}

class Signatures : public ArchiveTest {
 protected:
  u32 Verify(const std::string& path) {
    HKARCHIVE a = nullptr;
    EXPECT_TRUE(KFileOpenArchive(path.c_str(), 0, 0, &a));
    const yaq::RsaKey& key = TestKey();
    // Starts at a value that no test expects, so a call that fails to set the result is noticed.
    u32 result = 99;
    BOOL ok = KFileVerifyArchiveSignature(a, &result, key.modulus.data(), static_cast<u32>(key.modulus.size()),
                                          key.publicExponent.data(), static_cast<u32>(key.publicExponent.size()));
    // The return value must be true exactly when the result is KSIGN_SIGNED, whichever case the
    // calling test tries.
    EXPECT_EQ(ok != 0, result == KSIGN_SIGNED);
    KFileCloseArchive(a);
    return result;
  }
  // Unlike Verify, this passes no key: the library finds its own. Any failure must leave 1244 as
  // the last error, whatever the result says.
  u32 Authenticate(const std::string& path, BOOL* ok = nullptr) {
    HKARCHIVE a = nullptr;
    EXPECT_TRUE(KFileOpenArchive(path.c_str(), 0, 0, &a));
    u32 result = 99;
    BOOL r = KFileAuthenticateArchive(a, &result);
    if (ok) *ok = r;
    if (!r) {
      EXPECT_EQ(KErrGetLastError(), 1244u);
    }
    KFileCloseArchive(a);
    return result;
  }
};

TEST_F(Signatures, StrongSignatureVerifiesAndAnyChangedByteFailsIt) {
  std::string path = Pack(m_dir, "s.yaq", {File("Data\\a.bin", Pattern(20000, 2)), File("b.txt", Pattern(300, 3))});
  std::string error;
  ASSERT_TRUE(yaq::SignArchive(path, TestKey(), &error)) << error;
  EXPECT_EQ(Verify(path), KSIGN_SIGNED);
  Bytes signedBytes;
  ASSERT_TRUE(PlatFileReadAll(path.c_str(), &signedBytes));
  // The header, a file's data, the tables, and the signature block itself.
  for (std::size_t at : {std::size_t{9}, std::size_t{100}, signedBytes.size() - 80, signedBytes.size() - 10}) {
    // Starts again from the signed bytes each time, so exactly one bit differs. With a 64-byte
    // modulus the block is the last 68 bytes, so size - 80 lies before it and size - 10 inside the
    // signature.
    Bytes changed = signedBytes;
    changed[at] ^= 0x01;
    std::string p = WriteFile(m_dir, "changed.yaq", changed);
    EXPECT_EQ(Verify(p), KSIGN_NO_SIGNATURE) << "byte " << at;
  }
  // The built-in key did not make this signature, and there is no weak one.
  BOOL ok = 1;
  // ok starts as 1, so the false below must come from the call.
  EXPECT_EQ(Authenticate(path, &ok), KSIGN_NO_SIGNATURE);
  EXPECT_FALSE(ok);
  // Unsigned archives give the same.
  std::string plain = Pack(m_dir, "plain.yaq", {File("x", Bytes{1})});
  EXPECT_EQ(Verify(plain), KSIGN_NO_SIGNATURE);
}

// The weak signature: the MD5 of the archive with the "(signature)" bytes as
// zeros, signed in PKCS #1 v1.5 form by the test key, least significant byte first.
class WeakSignature : public Signatures {
 protected:
  void SetUp() override {
    Signatures::SetUp();
    const yaq::RsaKey& key = TestKey();
    // The key is registered as a resource: a 20-byte header that ends with the modulus size in
    // bits and the public exponent, followed by the modulus, least significant byte first.
    Bytes blob(20, 0);
    blob[0] = 0x06;
    blob[1] = 0x02;
    Put32(blob, 4, 0x2400);
    Put32(blob, 8, 0x31415352);
    Put32(blob, 12, static_cast<u32>(key.modulus.size() * 8));
    u32 e = 0;
    // Joins the exponent's bytes, lowest first, into one number: 01 00 01 gives 65537. It must fit
    // in 32 bits.
    for (std::size_t i = 0; i < key.publicExponent.size(); ++i) e |= static_cast<u32>(key.publicExponent[i]) << (8 * i);
    Put32(blob, 16, e);
    blob.insert(blob.end(), key.modulus.begin(), key.modulus.end());
    PlatResourceAdd(KSIGN_WEAK_RESOURCE_TYPE, KSIGN_WEAK_RESOURCE_NAME, blob.data(), static_cast<u32>(blob.size()));
  }
  void TearDown() override {
    PlatResourceRemove(KSIGN_WEAK_RESOURCE_TYPE, KSIGN_WEAK_RESOURCE_NAME);
    // Null makes a hidden function visible again, so a test that stopped early does not affect the
    // next one.
    KCryptHideFunction(nullptr);
    // Authenticating must not leave its key container behind, on success or on failure.
    EXPECT_FALSE(KCryptContainerExists(KSIGN_WEAK_CONTAINER));
    Signatures::TearDown();
  }

  // An archive with a data file and a signed "(signature)"; sigFlags and
  // version change what the signature file is.
  Bytes Build(u32 sigFlags = kExists, u32 version = 0, bool sign = true) {
    const yaq::RsaKey& key = TestKey();
    const u32 k = static_cast<u32>(key.modulus.size());
    RawArchive raw;
    raw.entries.push_back(Plain("Data\\a.bin", Pattern(5000, 4)));
    // The signature file is an 8-byte header, with the version in its first four bytes, followed
    // by a signature as long as the modulus.
    RawEntry sig = Plain(KARCHIVE_SIGNATURE_NAME, Bytes(8 + k, 0));
    sig.flags = sigFlags;
    Put32(sig.stored, 0, version);
    raw.entries.push_back(sig);
    u32 start = 0;
    Bytes file = raw.Build(&start);
    // The signature file follows the 32-byte header and the 5000 stored bytes of the first file.
    // With start at 0 and a 64-byte modulus it runs from 5032 to 5104.
    const u32 sigAt = start + 32 + 5000, sigEnd = sigAt + 8 + k;
    KMd5Context md5;
    KMd5Init(&md5);
    KMd5Update(&md5, file.data() + start, sigAt - start);
    Bytes zeros(8 + k, 0);
    // The whole signature file is hashed as zeros, its version included, since the signature
    // cannot cover itself. Changing the version therefore leaves the digest as it was.
    KMd5Update(&md5, zeros.data(), 8 + k);
    KMd5Update(&md5, file.data() + sigEnd, static_cast<u32>(file.size()) - sigEnd);
    u8 digest[16];
    KMd5Final(&md5, digest);
    if (!sign) return file;
    // 00 01 FF..FF 00 DigestInfo(MD5) digest, most significant byte first.
    static const u8 kInfo[] = {0x30, 0x20, 0x30, 0x0c, 0x06, 0x08, 0x2a, 0x86, 0x48,
                               0x86, 0xf7, 0x0d, 0x02, 0x05, 0x05, 0x00, 0x04, 0x10};
    Bytes em(k, 0xFF);
    em[0] = 0;
    em[1] = 1;
    // The zero ends the run of 0xFF bytes. For a 64-byte modulus it is at index 64 - 16 - 18 - 1 =
    // 29, with the 18 info bytes and the 16 digest bytes filling the rest.
    em[k - 16 - sizeof(kInfo) - 1] = 0;
    std::memcpy(&em[k - 16 - sizeof(kInfo)], kInfo, sizeof(kInfo));
    std::memcpy(&em[k - 16], digest, 16);
    // The block is laid out most significant byte first, but KBigFromBinary is given its bytes
    // lowest first, like those of the key.
    std::reverse(em.begin(), em.end());
    KBigHolder m, d, n, s;
    KBigFromBinary(m, em.data(), k);
    KBigFromBinary(d, key.privateExponent.data(), static_cast<u32>(key.privateExponent.size()));
    KBigFromBinary(n, key.modulus.data(), k);
    KBigPowMod(s, m, d, n);
    Bytes signature(k, 0);
    KBigToBinary(s, signature.data(), k, nullptr);
    // Skips the 8 header bytes. The digest was taken with zeros here, so storing the signature
    // does not invalidate it.
    std::memcpy(file.data() + sigAt + 8, signature.data(), k);
    return file;
  }
};

TEST_F(WeakSignature, VerifiesWithTheProgramsKey) {
  BOOL ok = 0;
  EXPECT_EQ(Authenticate(WriteFile(m_dir, "w.yaq", Build()), &ok), KSIGN_SIGNED);
  EXPECT_TRUE(ok);
}

TEST_F(WeakSignature, EachFailureHasItsResult) {
  Bytes changed = Build();
  changed[40] ^= 0x10;  // inside Data\a.bin
  EXPECT_EQ(Authenticate(WriteFile(m_dir, "changed.yaq", changed)), KSIGN_BAD_SIGNATURE);
  // The signature file is present but was never filled in, which counts as a bad signature and not
  // as an absent one.
  EXPECT_EQ(Authenticate(WriteFile(m_dir, "unsigned.yaq", Build(kExists, 0, false))), KSIGN_BAD_SIGNATURE);
  EXPECT_EQ(Authenticate(WriteFile(m_dir, "v1.yaq", Build(kExists, 1))), KSIGN_UNSUPPORTED_VERSION);
  // The signature has to be stored plain; flagging its entry as compressed is enough for it to be
  // rejected.
  EXPECT_EQ(Authenticate(WriteFile(m_dir, "packed.yaq", Build(kExists | kCompressed))), KSIGN_BAD_SIGNATURE);

  // An archive size reaching past the file: nothing is read outside the mapping.
  Bytes longer = Build();
  // Offset 8 is the header's archive size, so the archive now claims a million bytes more than the
  // file holds.
  Put32(longer, 8, Get32(longer, 8) + 1000000);
  EXPECT_EQ(Authenticate(WriteFile(m_dir, "long.yaq", longer)), KSIGN_BAD_SIGNATURE);

  std::string good = WriteFile(m_dir, "good.yaq", Build());
  // With the verify function out of reach the check cannot be carried out, and that has its own
  // result, apart from a signature that was checked and found wrong.
  KCryptHideFunction("CryptVerifySignatureA");
  EXPECT_EQ(Authenticate(good), KSIGN_NOT_AUTHENTICATED);
  // Restored before the key resource is removed, so the second result has that removal as its
  // single cause.
  KCryptHideFunction(nullptr);
  PlatResourceRemove(KSIGN_WEAK_RESOURCE_TYPE, KSIGN_WEAK_RESOURCE_NAME);
  EXPECT_EQ(Authenticate(good), KSIGN_NOT_AUTHENTICATED);
}

}  // namespace
