#include "net/Gh/SRP.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "net/Gh/GhConstants.h"
#include "net/Gh/SHA.h"

namespace {

using Bytes = std::vector<u8>;

std::string Hex(const u8* bytes, size_t n) {
  static const char digits[] = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += digits[bytes[i] >> 4];
    s += digits[bytes[i] & 15];
  }
  return s;
}

class Srp : public testing::Test {
 protected:
  void SetUp() override {
    SrpCreate();
    ASSERT_TRUE(SrpSetGroup(GH_SRP_GENERATOR, sizeof(GH_SRP_GENERATOR), GH_SRP_MODULUS, sizeof(GH_SRP_MODULUS)));
    SrpSeed(1234);
  }
  void TearDown() override { SrpDestroy(); }

  // One whole logon: whether the server took the client's proof and the
  // client the server's, and whether both ended with the same key.
  struct Outcome {
    bool serverStarted = false, clientProved = false, serverAccepted = false, clientAccepted = false, sameKey = false;
  };
  static Outcome Logon(const std::string& name, const std::string& password, const std::string& tried) {
    Outcome o;
    u8 salt[SRP_NUMBER_SIZE], v[SRP_NUMBER_SIZE];
    EXPECT_TRUE(SrpMakeVerifier(name.c_str(), password.c_str(), salt, v));
    SrpClientRecord client{};
    EXPECT_TRUE(SrpClientStart(&client, name.c_str(), tried.c_str()));
    SrpServerRecord server{};
    o.serverStarted = SrpServerStart(&server, name.c_str(), salt, v, client.A);
    SrpServerComputeB(&server);
    o.clientProved = SrpClientProof(&client, salt, server.B);
    o.serverAccepted = SrpServerCheckClientProof(&server, client.M1);
    SrpServerProof(&server);
    o.clientAccepted = SrpClientCheckServerProof(&client, server.M2);
    o.sameKey = std::memcmp(client.K, server.K, SRP_KEY_SIZE) == 0;
    return o;
  }
};

TEST(SrpSha, DigestsMatchThePublishedVectors) {
  const struct {
    std::string input;
    const char* digest;
  } cases[] = {
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input.substr(0, 20));
    u8 out[SHA_DIGEST_SIZE];
    ShaState state;
    ShaInit(&state);
    // In uneven pieces, so block boundaries fall inside updates.
    for (size_t at = 0; at < c.input.size(); at += 7)
      ShaUpdate(&state, c.input.data() + at, static_cast<u32>(std::min<size_t>(7, c.input.size() - at)));
    ShaFinal(out, &state);
    EXPECT_EQ(Hex(out, sizeof(out)), c.digest);
  }
}

TEST(SrpSha, InterleaveDropsLowZeroBytesAndEvensTheLength) {
  // Zero bytes at the low end, and whether one more byte goes for evenness.
  const struct {
    u32 zeros;
    u32 dropped;
  } cases[] = {{0, 0}, {1, 2}, {2, 2}, {3, 4}, {31, 32}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zeros);
    u8 s[SRP_NUMBER_SIZE] = {};
    for (u32 i = c.zeros; i < SRP_NUMBER_SIZE; ++i) s[i] = static_cast<u8>(i * 5 + 1);
    Bytes even, odd;
    for (u32 i = c.dropped; i < SRP_NUMBER_SIZE; ++i) ((i - c.dropped) % 2 ? odd : even).push_back(s[i]);
    u8 he[SHA_DIGEST_SIZE], ho[SHA_DIGEST_SIZE];
    const ShaPiece pe{even.data(), static_cast<u32>(even.size())}, po{odd.data(), static_cast<u32>(odd.size())};
    ShaOf(he, &pe, 1);
    ShaOf(ho, &po, 1);
    u8 k[SRP_KEY_SIZE];
    ShaInterleave(s, k);
    for (u32 i = 0; i < SHA_DIGEST_SIZE; ++i) {
      ASSERT_EQ(k[2 * i], he[i]) << i;
      ASSERT_EQ(k[2 * i + 1], ho[i]) << i;
    }
  }
}

TEST(SrpSha, UReadsTheDigestMostSignificantFirst) {
  u8 b[SRP_NUMBER_SIZE];
  for (u32 i = 0; i < SRP_NUMBER_SIZE; ++i) b[i] = static_cast<u8>(i);
  u8 d[SHA_DIGEST_SIZE];
  const ShaPiece p{b, SRP_NUMBER_SIZE};
  ShaOf(d, &p, 1);
  EXPECT_EQ(SrpComputeU(b), (u32{d[0]} << 24) | (u32{d[1]} << 16) | (u32{d[2]} << 8) | d[3]);
}

// Values worked out apart from this code for fixed private values: the byte
// order of every step shows here even where both roles would agree.
TEST_F(Srp, FixedPrivateValuesGiveTheWorkedKeyAndProofs) {
  u8 salt[SRP_NUMBER_SIZE];
  for (u32 i = 0; i < SRP_NUMBER_SIZE; ++i) salt[i] = static_cast<u8>(i + 1);
  const u8 v[] = {0x40, 0x01, 0xB0, 0x46, 0x75, 0x8E, 0xE7, 0xEE, 0x33, 0x30, 0x95, 0x7B, 0x27, 0x1B, 0x91, 0x7C,
                  0xED, 0x56, 0x20, 0xB6, 0x69, 0xE3, 0x0F, 0x79, 0x83, 0x3F, 0x9F, 0x7B, 0xE9, 0x9B, 0xBA, 0x8D};
  const u8 A[] = {0xD6, 0x6B, 0xF2, 0xAB, 0x81, 0xC2, 0x17, 0x07, 0xBB, 0x6B, 0x5D, 0xFC, 0xB9, 0xEA, 0xEF, 0x82,
                  0x37, 0xFE, 0xEE, 0xCE, 0x87, 0x24, 0xDE, 0x9E, 0x0B, 0xA5, 0x26, 0x4F, 0xA2, 0x82, 0x1E, 0x7C};
  const u8 B[] = {0x87, 0x1A, 0xC6, 0x1B, 0xE1, 0x95, 0x71, 0xB6, 0x37, 0xF9, 0x09, 0x44, 0x7B, 0x8A, 0x16, 0x91,
                  0xC3, 0xA5, 0x5B, 0x25, 0x84, 0x64, 0x80, 0xFD, 0xCE, 0xF8, 0xBC, 0x50, 0x27, 0xD9, 0xAA, 0x98};
  const u8 K[] = {0x52, 0xC0, 0x50, 0x6E, 0x7F, 0x18, 0xB5, 0x5B, 0x73, 0x2D, 0xE5, 0x08, 0x2D, 0xA5,
                  0x3A, 0x07, 0x3B, 0xA7, 0xB1, 0x1B, 0x31, 0xCB, 0x32, 0x44, 0x78, 0x2F, 0x23, 0x0A,
                  0xF4, 0x74, 0xD9, 0x30, 0x66, 0x38, 0xFA, 0x64, 0x17, 0x59, 0xB7, 0x70};
  const u8 M1[] = {0x56, 0x77, 0x2B, 0xB1, 0x9E, 0xFB, 0xB5, 0x22, 0xE5, 0xFA,
                   0xA6, 0x1C, 0x55, 0x89, 0xF4, 0x92, 0x9A, 0xB5, 0xF4, 0x64};
  const u8 M2[] = {0x77, 0x66, 0x20, 0x28, 0xF5, 0x4B, 0x65, 0x16, 0x88, 0x2E,
                   0x39, 0xB8, 0x81, 0x70, 0xAA, 0xEC, 0xE6, 0x80, 0x6C, 0xCD};
  SrpClientRecord client{};
  ASSERT_TRUE(SrpClientStart(&client, "ana", "Secret7"));
  for (u32 i = 0; i < SRP_NUMBER_SIZE; ++i) client.a[i] = static_cast<u8>(i * 7 + 3);
  std::memcpy(client.A, A, sizeof(A));
  ASSERT_TRUE(SrpClientProof(&client, salt, B));
  EXPECT_EQ(Hex(client.K, SRP_KEY_SIZE), Hex(K, sizeof(K)));
  EXPECT_EQ(Hex(client.M1, SRP_PROOF_SIZE), Hex(M1, sizeof(M1)));
  EXPECT_TRUE(SrpClientCheckServerProof(&client, M2));

  SrpServerRecord server{};
  ASSERT_TRUE(SrpServerStart(&server, "ana", salt, v, A));
  SrpServerComputeB(&server);
  for (u32 i = 0; i < SRP_NUMBER_SIZE; ++i) server.b[i] = static_cast<u8>(i * 13 + 5);
  std::memcpy(server.B, B, sizeof(B));
  EXPECT_TRUE(SrpServerCheckClientProof(&server, M1));
  EXPECT_EQ(Hex(server.K, SRP_KEY_SIZE), Hex(K, sizeof(K)));
  SrpServerProof(&server);
  EXPECT_EQ(Hex(server.M2, SRP_PROOF_SIZE), Hex(M2, sizeof(M2)));
}

TEST_F(Srp, BothRolesAgreeOverManySeededPairs) {
  std::mt19937 rng(20261230);
  const std::string alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-!. ";
  auto text = [&](size_t minimum) {
    std::string s(minimum + rng() % (31 - minimum), ' ');
    for (char& ch : s) ch = alphabet[rng() % alphabet.size()];
    return s;
  };
  for (int i = 0; i < 1000; ++i) {
    const std::string name = text(1), password = text(0);
    const Outcome o = Logon(name, password, password);
    ASSERT_TRUE(o.serverStarted && o.clientProved && o.serverAccepted && o.clientAccepted && o.sameKey)
        << i << " " << name << " / " << password;
  }
}

TEST_F(Srp, AWrongPasswordFailsTheProof) {
  const struct {
    const char* password;
    const char* tried;
  } cases[] = {{"Secret7", "Secret8"}, {"Secret7", "secret7"}, {"Secret7", "Secret7 "}, {"x", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tried);
    const Outcome o = Logon("ana", c.password, c.tried);
    EXPECT_TRUE(o.clientProved);
    EXPECT_FALSE(o.serverAccepted);
    EXPECT_FALSE(o.sameKey);
    EXPECT_FALSE(o.clientAccepted);
  }
}

TEST_F(Srp, PublicValuesThatForceTheSecretAreRefused) {
  u8 salt[SRP_NUMBER_SIZE], v[SRP_NUMBER_SIZE];
  ASSERT_TRUE(SrpMakeVerifier("ana", "Secret7", salt, v));
  u8 zero[SRP_NUMBER_SIZE] = {};
  u8 n[SRP_NUMBER_SIZE];
  std::memcpy(n, GH_SRP_MODULUS, SRP_NUMBER_SIZE);
  u8 above[SRP_NUMBER_SIZE];
  std::memcpy(above, GH_SRP_MODULUS, SRP_NUMBER_SIZE);
  above[0]++;
  // A client without the password that sends A = 0 or A = N knows S = 0;
  // its proof from that key must not pass.
  u8 sZero[SRP_NUMBER_SIZE] = {}, kZero[SRP_KEY_SIZE];
  ShaInterleave(sZero, kZero);
  for (const u8* a : {zero, n}) {
    SrpServerRecord server{};
    const bool started = SrpServerStart(&server, "ana", salt, v, a);
    if (a == zero) {
      EXPECT_FALSE(started);
    }
    SrpServerComputeB(&server);
    u8 forged[SRP_PROOF_SIZE];
    SrpComputeM1("ana", salt, a, server.B, kZero, forged);
    EXPECT_FALSE(SrpServerCheckClientProof(&server, forged));
  }
  // The proving side refuses B = 0, B = N and B above N.
  for (const u8* b : {zero, n, above}) {
    SrpClientRecord client{};
    ASSERT_TRUE(SrpClientStart(&client, "ana", "Secret7"));
    EXPECT_FALSE(SrpClientProof(&client, salt, b));
  }
}

TEST_F(Srp, NamesAndPasswordsMustFitTheirFields) {
  SrpClientRecord client{};
  const std::string longest(31, 'n'), tooLong(32, 'n');
  EXPECT_TRUE(SrpClientStart(&client, longest.c_str(), longest.c_str()));
  EXPECT_FALSE(SrpClientStart(&client, tooLong.c_str(), "pw"));
  EXPECT_FALSE(SrpClientStart(&client, "ana", tooLong.c_str()));
  SrpServerRecord server{};
  u8 some[SRP_NUMBER_SIZE] = {7};
  EXPECT_FALSE(SrpServerStart(&server, tooLong.c_str(), some, some, some));
  SrpClearGroup();
  EXPECT_FALSE(SrpIsReady());
  EXPECT_FALSE(SrpClientStart(&client, "ana", "pw"));
  u8 g[SRP_NUMBER_SIZE], nn[SRP_NUMBER_SIZE];
  u32 gl = 0, nl = 0;
  EXPECT_FALSE(SrpGetGroup(&gl, g, &nl, nn));
}

TEST_F(Srp, TheSameSeedDrawsDifferentlyInEachRun) {
  u8 first[64], second[64];
  SrpSeed(42);
  SrpRandomBytes(first, 7);
  SrpRandomBytes(first + 7, 57);
  SrpSeed(42);
  SrpRandomBytes(second, 64);
  EXPECT_NE(Hex(first, 64), Hex(second, 64)) << "the entropy source is mixed into the seed";
  // Each refill gives a new block.
  EXPECT_NE(Hex(second, 20), Hex(second + 20, 20));
  EXPECT_NE(Hex(second + 20, 20), Hex(second + 40, 20));
}

TEST_F(Srp, TheGroupReadsBackAsSet) {
  u8 g[SRP_NUMBER_SIZE], n[SRP_NUMBER_SIZE];
  u32 gl = 0, nl = 0;
  ASSERT_TRUE(SrpGetGroup(&gl, g, &nl, n));
  EXPECT_EQ(gl, SRP_NUMBER_SIZE);
  EXPECT_EQ(g[0], GH_SRP_GENERATOR[0]);
  for (u32 i = 1; i < SRP_NUMBER_SIZE; ++i) EXPECT_EQ(g[i], 0);
  EXPECT_EQ(std::memcmp(n, GH_SRP_MODULUS, SRP_NUMBER_SIZE), 0);
}

}  // namespace
