// Online-service accounts: the hash logon (digests of the password) and the
// password proof (the password never leaves), chosen by the service's reply
// to 0x50; creation, logon, password change and the upgrade of an old
// account to the proof. Password, salt and verifier are wiped as soon as no
// step needs them, on every path.
#pragma once

#include "Platform/PlatTypes.h"

inline constexpr u32 GH_HASH_SIZE = 20;

// A digest of the service's own: SHA-1's rounds over little-endian words of
// zero-filled 64-byte blocks, no length appended, and a schedule word of 1
// rotated by the low five bits of the usual xor.
void GhHashData(const void* data, u32 length, u8 out[GH_HASH_SIZE]);
// GhHashData of {client token, server token, digest}.
void GhDoubleDigest(u32 clientToken, u32 serverToken, const u8 digest[GH_HASH_SIZE], u8 out[GH_HASH_SIZE]);
// The hash logon's digest of a password: lower-cased, its end not hashed.
void GhPasswordDigest(const char* password, u8 out[GH_HASH_SIZE]);

// The texts the proof is made of: at most 255 characters, a to z upper-cased.
// The service builds its verifiers with it too.
void GhProofText(char* out, u32 size, const char* text);
void GhAccountsInstall();
void GhSetLogonKind(u32 kind);
u32 GhGetLogonKind();
void GhSetServerToken(u32 token);
u32 GhGetServerToken();
// Forgets the password, salt, verifier and proof state (disconnect).
void GhAccountsWipe();
// Whether any secret is still held (tests).
bool GhAccountsHoldSecrets();

u32 GhLogon(const char* account, const char* password);
u32 GhPollLogon();
u32 GhCreateAccount(const char* account, const char* password);
u32 GhPollCreateAccount(u32* result);
u32 GhChangePassword(const char* account, const char* oldPassword, const char* newPassword);
u32 GhPollChangePassword(u32* result);
// The trace of the last account step ("Logon Proof success", ...).
const char* GhAccountsLastTrace();
