// The account password proof: the proving side shows it knows the password,
// the checking side holds only a salt and a verifier, and both end with the
// same 40-byte key. Numbers travel as 32-byte little-endian strings. A random
// pool built on SHA-1 gives the private values.
#pragma once

#include "Platform/PlatTypes.h"

inline constexpr u32 SRP_NUMBER_SIZE = 32;
inline constexpr u32 SRP_PROOF_SIZE = 20;
inline constexpr u32 SRP_KEY_SIZE = 40;
inline constexpr u32 SRP_TEXT_SIZE = 32;  // name and password, the end included

struct SrpClientRecord {
  char name[SRP_TEXT_SIZE];
  char password[SRP_TEXT_SIZE];
  u8 a[SRP_NUMBER_SIZE];
  u8 A[SRP_NUMBER_SIZE];
  u8 K[SRP_KEY_SIZE];
  u8 M1[SRP_PROOF_SIZE];
};

struct SrpServerRecord {
  u8 salt[SRP_NUMBER_SIZE];
  u8 v[SRP_NUMBER_SIZE];
  char name[SRP_TEXT_SIZE];
  u8 A[SRP_NUMBER_SIZE];
  u8 b[SRP_NUMBER_SIZE];
  u8 B[SRP_NUMBER_SIZE];
  u8 K[SRP_KEY_SIZE];
  u8 M1[SRP_PROOF_SIZE];
  u8 M2[SRP_PROOF_SIZE];
};

// The one context of the process (the calls below take its lock).
void SrpCreate();
void SrpDestroy();
// g and N as little-endian strings of at most 32 bytes: whether the group is set.
bool SrpSetGroup(const u8* g, u32 gLength, const u8* n, u32 nLength);
// Writes g and N as 32-byte strings; false when no group is set.
bool SrpGetGroup(u32* gLength, u8 g[SRP_NUMBER_SIZE], u32* nLength, u8 n[SRP_NUMBER_SIZE]);
void SrpClearGroup();
bool SrpIsReady();

// Seeds the pool from the value (the caller's tick count), the time and 32
// bytes of the system's entropy source, so that no two runs draw alike.
void SrpSeed(u32 value);
void SrpRandomBytes(void* out, u32 count);

// A new account's salt (32 random bytes) and verifier g^x mod N.
bool SrpMakeVerifier(const char* name, const char* password, u8 salt[SRP_NUMBER_SIZE],
                     u8 verifier[SRP_NUMBER_SIZE]);

// Proving side. Start: false for a name or password of 32 characters or more
// or without a group. Proof: false when B is 0 or not below N or u is 0.
bool SrpClientStart(SrpClientRecord* record, const char* name, const char* password);
bool SrpClientProof(SrpClientRecord* record, const u8 salt[SRP_NUMBER_SIZE], const u8 B[SRP_NUMBER_SIZE]);
bool SrpClientCheckServerProof(const SrpClientRecord* record, const u8 proof[SRP_PROOF_SIZE]);

// Checking side. Start: false when A is 0 or the name does not fit.
bool SrpServerStart(SrpServerRecord* record, const char* name, const u8 salt[SRP_NUMBER_SIZE],
                    const u8 verifier[SRP_NUMBER_SIZE], const u8 A[SRP_NUMBER_SIZE]);
void SrpServerComputeB(SrpServerRecord* record);
// False when A gives a trivial secret or the proof does not match.
bool SrpServerCheckClientProof(SrpServerRecord* record, const u8 proof[SRP_PROOF_SIZE]);
void SrpServerProof(SrpServerRecord* record);

// The steps both sides share.
// x = H(salt, H(name ":" password)) as a little-endian number, in 20 bytes.
void SrpComputeX(const u8 salt[SRP_NUMBER_SIZE], const char* name, const char* password, u8 x[SRP_PROOF_SIZE]);
// The first four bytes of H(B), most significant first.
u32 SrpComputeU(const u8 B[SRP_NUMBER_SIZE]);
// The key from S: zero bytes at the low end dropped, then one more when the
// length is odd; the even and odd bytes hashed apart and interleaved.
void ShaInterleave(const u8 S[SRP_NUMBER_SIZE], u8 K[SRP_KEY_SIZE]);
void SrpComputeM1(const char* name, const u8 salt[SRP_NUMBER_SIZE], const u8 A[SRP_NUMBER_SIZE],
                  const u8 B[SRP_NUMBER_SIZE], const u8 K[SRP_KEY_SIZE], u8 M1[SRP_PROOF_SIZE]);
void SrpComputeM2(const u8 A[SRP_NUMBER_SIZE], const u8 M1[SRP_PROOF_SIZE], const u8 K[SRP_KEY_SIZE],
                  u8 M2[SRP_PROOF_SIZE]);
