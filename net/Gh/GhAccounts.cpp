// Online-service accounts.
#include "net/Gh/GhAccounts.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "Platform/PlatTime.h"
#include "Tessel/KBytes.h"
#include "net/Gh/GhConstants.h"
#include "net/Gh/GhMessQueue.h"
#include "net/Gh/GhSend.h"
#include "net/Gh/SRP.h"

namespace {

constexpr u32 kTextMax = 255;

u32 Rotl(u32 v, u32 n) { return n ? (v << n) | (v >> (32 - n)) : v; }

void Block(u32 h[5], const u8* block) {
  u32 w[80];
  for (u32 t = 0; t < 16; ++t) w[t] = KLoad32(block + 4 * t);
  for (u32 t = 16; t < 80; ++t) w[t] = Rotl(1, (w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16]) & 31);
  u32 a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
  for (u32 t = 0; t < 80; ++t) {
    u32 f, k;
    if (t < 20) {
      f = (b & c) | (~b & d);
      k = 0x5A827999;
    } else if (t < 40) {
      f = b ^ c ^ d;
      k = 0x6ED9EBA1;
    } else if (t < 60) {
      f = (b & c) | (b & d) | (c & d);
      k = 0x8F1BBCDC;
    } else {
      f = b ^ c ^ d;
      k = 0xCA62C1D6;
    }
    const u32 next = Rotl(a, 5) + f + e + k + w[t];
    e = d;
    d = c;
    c = Rotl(b, 30);
    b = a;
    a = next;
  }
  h[0] += a;
  h[1] += b;
  h[2] += c;
  h[3] += d;
  h[4] += e;
}

struct State {
  std::mutex lock;
  std::atomic<u32> kind{0xFFFFFFFFu};  // none until the service says
  std::atomic<u32> serverToken{0};
  std::atomic<u32> createResult{0};
  std::atomic<u32> changeResult{0};
  char name[256] = {};
  u32 upgradeAttempts = 0;
  bool upgradeFromLogon = false;
  SrpClientRecord record{};
  bool recordStarted = false;
  u8 salt[SRP_NUMBER_SIZE] = {};
  u8 verifier[SRP_NUMBER_SIZE] = {};
  const char* trace = "";
};

State& S() {
  static State s;
  return s;
}

void Trace(const char* text) {
  S().trace = text;
  GhDebugTrace("%s", text);
}

void WipePassword(State& s) { std::memset(s.record.password, 0, sizeof(s.record.password)); }
void WipeKept(State& s) {
  std::memset(s.salt, 0, sizeof(s.salt));
  std::memset(s.verifier, 0, sizeof(s.verifier));
}
void WipeAll(State& s) {
  std::memset(&s.record, 0, sizeof(s.record));
  s.recordStarted = false;
  WipeKept(s);
}

i32 SendName(u32 id, const u8* head, u32 headLength, const char* name) {
  u8 buffer[SRP_NUMBER_SIZE * 2 + 256];
  std::memcpy(buffer, head, headLength);
  const u32 n = static_cast<u32>(strnlen(name, kTextMax));
  std::memcpy(buffer + headLength, name, n);
  buffer[headLength + n] = 0;
  return GhSendMessage(id, buffer, headLength + n + 1);
}

// An upgrade step; false when refused (a second one from the same logon).
bool Upgrade(State& s, bool counted) {
  s.upgradeFromLogon = counted;
  if (counted && ++s.upgradeAttempts > 1) return false;
  if (!SrpMakeVerifier(s.record.name, s.record.password, s.salt, s.verifier)) return false;
  GhSendMessage(0x57, nullptr, 0);
  return true;
}

u32 OnHashLogon(const u8* p, u32 n) {
  if (n < 4) return 0;
  const u32 r = KLoad32(p);
  GhSetLogonResult(r);
  if (r == 1) GhSetStatusIfNone(GH_STATUS_NO_ACCOUNT);
  if (r == 2) GhSetStatusIfNone(GH_STATUS_BAD_PASSWORD);
  if (r == 3) GhSetStatusIfNone(GH_STATUS_HASH_REFUSED);
  if (r == 6) {
    char text[128] = {};
    if (n > 4) std::snprintf(text, sizeof(text), "%.*s", static_cast<int>(strnlen(reinterpret_cast<const char*>(p + 4), n - 4)), reinterpret_cast<const char*>(p + 4));
    GhSetStatusTextIfNone(GH_STATUS_REFUSED_REASON, text);
  }
  if (r == 4 || r == 5 || r > 6) GhSetStatusIfNone(GH_STATUS_ABORTED);
  return 1;
}

u32 OnHashCreate(const u8* p, u32 n) {
  if (n < 4) return 0;
  S().createResult = KLoad32(p);
  GhSetReplyValue(0x3D, 1);
  return 1;
}

u32 OnHashChange(const u8* p, u32 n) {
  if (n < 4) return 0;
  const u32 r = KLoad32(p);
  S().changeResult = r;
  GhSetReplyValue(0x31, 1);
  if (r == 0) GhSetStatusIfNone(GH_STATUS_BAD_PASSWORD);
  return 1;
}

u32 OnOldLogon(const u8* p, u32 n) {
  if (n < 4) return 0;
  GhSetLogonResult(KLoad32(p) == 0 ? 1 : 0);
  return 1;
}

u32 OnCreate(const u8* p, u32 n) {
  State& s = S();
  if (n < 4) {
    Trace("INVALID: AuthAccountCreate");
    return 0;
  }
  struct Map {
    u32 result, code;
    const char* text;
  };
  static const Map kMap[] = {
      {0, 0, "Account created"},
      {4, 4, "Create failed: Name is in use"},
      {7, 1, "Create failed: Name blank"},
      {8, 2, "Create failed: Name contains bad characters"},
      {9, 3, "Create failed: Name contains bad words"},
      {10, 6, "Create failed: Name doesn't have alpha characters"},
      {11, 7, "Create failed: Name contains adjacent punctuation"},
      {12, 8, "Create failed: Name contains too much punctuation"},
  };
  const u32 r = KLoad32(p);
  u32 code = 4;
  const char* text = "Create failed: unknown result";
  for (const Map& m : kMap)
    if (m.result == r) code = m.code, text = m.text;
  s.createResult = code;
  Trace(text);
  GhSetReplyValue(0x52, 1);
  return 1;
}

// The first reply of a logon or a change: {result, salt, B}.
u32 OnChallenge(const u8* p, u32 n, bool logon) {
  State& s = S();
  std::lock_guard<std::mutex> hold(s.lock);
  if (n < 68) {
    Trace(logon ? "INVALID: AuthAccountLogon" : "INVALID: AuthAccountChange");
    WipeAll(s);
    return 0;
  }
  const u32 r = KLoad32(p);
  if (r == GH_ACCOUNT_OK) {
    Trace(logon ? "Logon requires proof" : "Change requires proof");
    const bool proved = s.recordStarted && SrpClientProof(&s.record, p + 4, p + 36);
    WipePassword(s);
    if (!proved) {
      WipeAll(s);
      return 1;
    }
    if (logon) {
      GhSendMessage(0x54, s.record.M1, SRP_PROOF_SIZE);
    } else {
      u8 proof[SRP_PROOF_SIZE + 2 * SRP_NUMBER_SIZE];
      std::memcpy(proof, s.record.M1, SRP_PROOF_SIZE);
      std::memcpy(proof + SRP_PROOF_SIZE, s.salt, SRP_NUMBER_SIZE);
      std::memcpy(proof + SRP_PROOF_SIZE + SRP_NUMBER_SIZE, s.verifier, SRP_NUMBER_SIZE);
      WipeKept(s);
      GhSendMessage(0x56, proof, sizeof(proof));
      std::memset(proof, 0, sizeof(proof));
    }
    return 1;
  }
  if (r == GH_ACCOUNT_UNKNOWN) {
    Trace(logon ? "Logon failed: Account unknown" : "Change failed: Account unknown");
    GhSetStatusIfNone(GH_STATUS_NO_ACCOUNT);
    if (logon) GhSetLogonResult(1);
    WipeAll(s);
    return 1;
  }
  if (r == GH_ACCOUNT_NEEDS_UPGRADE) {
    Trace(logon ? "Logon requires upgrade" : "Change requires upgrade");
    if (Upgrade(s, logon)) return 1;
    GhSetStatusIfNone(GH_STATUS_ABORTED);
    WipeAll(s);
    return 0;
  }
  Trace(logon ? "Logon failed: Unknown result" : "Change failed: Unknown result");
  GhSetStatusIfNone(GH_STATUS_ABORTED);
  WipeAll(s);
  return 0;
}
u32 OnLogon(const u8* p, u32 n) { return OnChallenge(p, n, true); }
u32 OnChange(const u8* p, u32 n) { return OnChallenge(p, n, false); }

// The second reply: {result, M2}.
u32 OnProof(const u8* p, u32 n, bool logon) {
  State& s = S();
  std::lock_guard<std::mutex> hold(s.lock);
  WipePassword(s);
  if (n < 24) {
    Trace(logon ? "INVALID: AuthAccountLogonProof" : "INVALID: AuthAccountChangeProof");
    WipeAll(s);
    return 0;
  }
  const u32 r = KLoad32(p);
  u32 handled = 1;
  if (r == GH_ACCOUNT_OK) {
    if (SrpClientCheckServerProof(&s.record, p + 4)) {
      Trace(logon ? "Logon Proof success" : "Change Proof success");
      if (logon) {
        GhSetLogonResult(0);
      } else {
        // The front end reads the change's result as the hash kind gives it.
        s.changeResult = 1;
        GhSetReplyValue(0x55, 1);
      }
    } else {
      Trace(logon ? "Logon Proof failed: Server didn't know our password but told us it did!"
                  : "Change Proof failed: Server didn't know our password but told us it did!");
      GhSetStatusIfNone(GH_STATUS_ABORTED);
      handled = 0;
    }
  } else if (r == GH_ACCOUNT_BAD_PASSWORD) {
    Trace(logon ? "Logon Proof failed: Invalid password" : "Change Proof failed: Invalid password");
    GhSetStatusIfNone(GH_STATUS_BAD_PASSWORD);
    if (logon) {
      GhSetLogonResult(2);
    } else {
      s.changeResult = 0;
      GhSetReplyValue(0x55, 1);
    }
  } else {
    Trace(logon ? "Logon Proof failed: Unknown result" : "Change Proof failed: Unknown result");
    GhSetStatusIfNone(GH_STATUS_ABORTED);
    handled = 0;
  }
  WipeAll(s);
  return handled;
}
u32 OnLogonProof(const u8* p, u32 n) { return OnProof(p, n, true); }
u32 OnChangeProof(const u8* p, u32 n) { return OnProof(p, n, false); }

u32 OnUpgrade(const u8* p, u32 n) {
  State& s = S();
  std::lock_guard<std::mutex> hold(s.lock);
  if (n < 8) {
    Trace("INVALID: AuthAccountUpgrade");
    WipeAll(s);
    return 0;
  }
  if (KLoad32(p) != GH_ACCOUNT_OK) {
    Trace("Upgrade Failed: Unknown result");
    GhSetStatusIfNone(GH_STATUS_ABORTED);
    WipeAll(s);
    return 0;
  }
  Trace("Upgrade requires proof");
  const u32 clientToken = PlatGetTickCount();
  u8 message[4 + GH_HASH_SIZE + 2 * SRP_NUMBER_SIZE];
  KStore32(message, clientToken);
  u8 digest[GH_HASH_SIZE];
  GhPasswordDigest(s.record.password, digest);
  GhDoubleDigest(clientToken, KLoad32(p + 4), digest, message + 4);
  std::memset(digest, 0, sizeof(digest));
  std::memcpy(message + 4 + GH_HASH_SIZE, s.salt, SRP_NUMBER_SIZE);
  std::memcpy(message + 4 + GH_HASH_SIZE + SRP_NUMBER_SIZE, s.verifier, SRP_NUMBER_SIZE);
  WipeKept(s);
  GhSendMessage(0x58, message, sizeof(message));
  std::memset(message, 0, sizeof(message));
  return 1;
}

u32 OnUpgradeProof(const u8* p, u32 n) {
  State& s = S();
  std::lock_guard<std::mutex> hold(s.lock);
  if (n < 4) {
    Trace("INVALID: AuthAccountUpgradeProof");
    WipeAll(s);
    return 0;
  }
  const u32 r = KLoad32(p);
  if (r == GH_ACCOUNT_OK && s.upgradeFromLogon) {
    Trace("Upgrade Proof success, logging in");
    SendName(0x53, s.record.A, SRP_NUMBER_SIZE, s.name);
    return 1;
  }
  WipePassword(s);
  if (r == GH_ACCOUNT_OK) {
    Trace("Upgrade Proof success, password changed");
    s.changeResult = 0;
    GhSetReplyValue(0x55, 1);
  } else if (r == GH_ACCOUNT_BAD_PASSWORD) {
    Trace(s.upgradeFromLogon ? "Upgrade Proof Failed: Invalid password during logon"
                             : "Upgrade Proof Failed: Invalid password during change");
    if (s.upgradeFromLogon) {
      GhSetLogonResult(2);
    } else {
      s.changeResult = 2;
      GhSetReplyValue(0x55, 1);
    }
    GhSetStatusIfNone(GH_STATUS_BAD_PASSWORD);
  } else {
    Trace("Upgrade Proof failed: Unknown Result");
    GhSetStatusIfNone(GH_STATUS_ABORTED);
    WipeAll(s);
    return 0;
  }
  WipeAll(s);
  return 1;
}

// A hash-logon message: {client token, server token, double digest of the
// password, [digest of the new password], account}.
void SendHashed(u32 id, const char* password, const char* newPassword, const char* account) {
  const u32 serverToken = S().serverToken;
  u8 message[8 + 2 * GH_HASH_SIZE + 256];
  const u32 clientToken = PlatGetTickCount();
  KStore32(message, clientToken);
  KStore32(message + 4, serverToken);
  u8 digest[GH_HASH_SIZE];
  GhPasswordDigest(password, digest);
  GhDoubleDigest(clientToken, serverToken, digest, message + 8);
  std::memset(digest, 0, sizeof(digest));
  u32 at = 8 + GH_HASH_SIZE;
  if (newPassword) {
    GhPasswordDigest(newPassword, message + at);
    at += GH_HASH_SIZE;
  }
  const u32 n = static_cast<u32>(strnlen(account ? account : "", kTextMax));
  std::memcpy(message + at, account ? account : "", n);
  message[at + n] = 0;
  GhSendMessage(id, message, at + n + 1);
  std::memset(message, 0, sizeof(message));
}

bool ProofKind() { return S().kind == GH_LOGON_PROOF; }
bool HashKind() { return S().kind == GH_LOGON_HASH; }

}  // namespace

void GhProofText(char* out, u32 size, const char* text) {
  std::snprintf(out, size, "%.255s", text ? text : "");
  for (char* c = out; *c; ++c)
    if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 'a' + 'A');
}

void GhHashData(const void* data, u32 length, u8 out[GH_HASH_SIZE]) {
  u32 h[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
  const u8* bytes = static_cast<const u8*>(data);
  for (u32 at = 0; at < length; at += 64) {
    u8 block[64] = {};
    std::memcpy(block, bytes + at, length - at < 64 ? length - at : 64);
    Block(h, block);
  }
  for (u32 i = 0; i < 5; ++i) KStore32(out + 4 * i, h[i]);
}

void GhDoubleDigest(u32 clientToken, u32 serverToken, const u8 digest[GH_HASH_SIZE], u8 out[GH_HASH_SIZE]) {
  u8 input[8 + GH_HASH_SIZE];
  KStore32(input, clientToken);
  KStore32(input + 4, serverToken);
  std::memcpy(input + 8, digest, GH_HASH_SIZE);
  GhHashData(input, sizeof(input), out);
  std::memset(input, 0, sizeof(input));
}

void GhPasswordDigest(const char* password, u8 out[GH_HASH_SIZE]) {
  char lower[256];
  std::snprintf(lower, sizeof(lower), "%.255s", password ? password : "");
  for (char* c = lower; *c; ++c) *c = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
  GhHashData(lower, static_cast<u32>(std::strlen(lower)), out);
  std::memset(lower, 0, sizeof(lower));
}

void GhAccountsInstall() {
  GhReplyHandlers[0x29] = OnOldLogon;
  GhReplyHandlers[0x31] = OnHashChange;
  GhReplyHandlers[0x3A] = OnHashLogon;
  GhReplyHandlers[0x3D] = OnHashCreate;
  GhReplyHandlers[0x52] = OnCreate;
  GhReplyHandlers[0x53] = OnLogon;
  GhReplyHandlers[0x54] = OnLogonProof;
  GhReplyHandlers[0x55] = OnChange;
  GhReplyHandlers[0x56] = OnChangeProof;
  GhReplyHandlers[0x57] = OnUpgrade;
  GhReplyHandlers[0x58] = OnUpgradeProof;
}

void GhSetLogonKind(u32 kind) { S().kind = kind; }
u32 GhGetLogonKind() { return S().kind; }
void GhSetServerToken(u32 token) { S().serverToken = token; }
u32 GhGetServerToken() { return S().serverToken; }

void GhAccountsWipe() {
  State& s = S();
  std::lock_guard<std::mutex> hold(s.lock);
  WipeAll(s);
}

bool GhAccountsHoldSecrets() {
  State& s = S();
  std::lock_guard<std::mutex> hold(s.lock);
  const u8* bytes[] = {reinterpret_cast<const u8*>(s.record.password), s.salt, s.verifier};
  const u32 sizes[] = {sizeof(s.record.password), sizeof(s.salt), sizeof(s.verifier)};
  for (u32 i = 0; i < 3; ++i)
    for (u32 j = 0; j < sizes[i]; ++j)
      if (bytes[i][j]) return true;
  return false;
}

const char* GhAccountsLastTrace() { return S().trace; }

u32 GhLogon(const char* account, const char* password) {
  State& s = S();
  if (HashKind()) {
    GhClearReply(0x3A);
    SendHashed(0x3A, password, nullptr, account);
    return 1;
  }
  if (!ProofKind()) return 0;
  std::lock_guard<std::mutex> hold(s.lock);
  s.upgradeAttempts = 0;
  std::snprintf(s.name, sizeof(s.name), "%.255s", account ? account : "");
  WipeAll(s);
  char name[256], secret[256];
  GhProofText(name, sizeof(name), account);
  GhProofText(secret, sizeof(secret), password);
  s.recordStarted = SrpClientStart(&s.record, name, secret);
  std::memset(secret, 0, sizeof(secret));
  GhClearReply(0x54);
  if (!s.recordStarted) {
    WipeAll(s);
    GhSetStatusIfNone(GH_STATUS_ABORTED);
    return 0;
  }
  const i32 sent = SendName(0x53, s.record.A, SRP_NUMBER_SIZE, s.name);
  if (sent <= 0) WipeAll(s);
  return static_cast<u32>(sent > 0 ? sent : 0);
}

u32 GhPollLogon() {
  if (GhIsAborted()) {
    GhSetStatusIfNone(GH_STATUS_ABORTED);
    return 0;
  }
  return GhReplyReceived(HashKind() ? 0x3A : 0x54);
}

u32 GhCreateAccount(const char* account, const char* password) {
  State& s = S();
  if (HashKind()) {
    u8 message[GH_HASH_SIZE + 256];
    GhPasswordDigest(password, message);
    const u32 n = static_cast<u32>(strnlen(account ? account : "", kTextMax));
    std::memcpy(message + GH_HASH_SIZE, account ? account : "", n);
    message[GH_HASH_SIZE + n] = 0;
    GhClearReply(0x3D);
    GhSendMessage(0x3D, message, GH_HASH_SIZE + n + 1);
    std::memset(message, 0, sizeof(message));
    return 1;
  }
  if (!ProofKind()) return 0;
  char name[256], secret[256];
  GhProofText(name, sizeof(name), account);
  GhProofText(secret, sizeof(secret), password);
  u8 head[2 * SRP_NUMBER_SIZE];
  const bool made = SrpMakeVerifier(name, secret, head, head + SRP_NUMBER_SIZE);
  std::memset(secret, 0, sizeof(secret));
  GhClearReply(0x52);
  if (!made) {
    std::memset(head, 0, sizeof(head));
    return 0;
  }
  std::lock_guard<std::mutex> hold(s.lock);
  const i32 sent = SendName(0x52, head, sizeof(head), account ? account : "");
  std::memset(head, 0, sizeof(head));
  return static_cast<u32>(sent > 0 ? sent : 0);
}

u32 GhPollCreateAccount(u32* result) {
  if (result) *result = S().createResult;
  if (GhIsAborted()) {
    GhSetStatusIfNone(GH_STATUS_ABORTED);
    return 0;
  }
  return GhReplyReceived(HashKind() ? 0x3D : 0x52);
}

u32 GhChangePassword(const char* account, const char* oldPassword, const char* newPassword) {
  State& s = S();
  if (HashKind()) {
    GhClearReply(0x31);
    SendHashed(0x31, oldPassword, newPassword, account);
    return 1;
  }
  if (!ProofKind()) return 0;
  std::lock_guard<std::mutex> hold(s.lock);
  s.upgradeAttempts = 0;
  std::snprintf(s.name, sizeof(s.name), "%.255s", account ? account : "");
  WipeAll(s);
  char name[256], secret[256];
  GhProofText(name, sizeof(name), account);
  GhProofText(secret, sizeof(secret), newPassword);
  bool ok = SrpMakeVerifier(name, secret, s.salt, s.verifier);
  GhProofText(secret, sizeof(secret), oldPassword);
  ok = ok && (s.recordStarted = SrpClientStart(&s.record, name, secret));
  std::memset(secret, 0, sizeof(secret));
  GhClearReply(0x56);
  GhSetReplyValue(0x55, 0);
  if (!ok) {
    WipeAll(s);
    return 0;
  }
  const i32 sent = SendName(0x55, s.record.A, SRP_NUMBER_SIZE, s.name);
  if (sent <= 0) WipeAll(s);
  return static_cast<u32>(sent > 0 ? sent : 0);
}

u32 GhPollChangePassword(u32* result) {
  if (result) *result = S().changeResult;
  if (GhIsAborted()) {
    GhSetStatusIfNone(GH_STATUS_ABORTED);
    return 0;
  }
  return GhReplyReceived(HashKind() ? 0x31 : 0x56) || GhGetReplyValue(0x55);
}
