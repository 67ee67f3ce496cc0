/*
 * Issues and checks logon tickets. HallLoadSecret supplies the 32-byte key, HallMakeTicket seals
 * the ids and times with it, and the hex pair carries the 64 bytes as text. On the way back the
 * account id is read first, unchecked, so that its name can be looked up; HallTicketAccount then
 * recomputes the seal over that name. Nothing is stored per ticket, so the secret must stay the
 * same for as long as tickets are out.
 */
#include "net/Hall/HallTicket.h"

#include <cstring>
#include <string>
#include <vector>

#include "Platform/PlatFile.h"
#include "Platform/PlatRandom.h"
#include "Tessel/KBytes.h"
#include "net/Gh/SHA.h"

namespace {

// Block 1 is always 16 bytes, so the name can follow it with no separator. The name goes in byte
// for byte: a ticket made for "Dan" does not match "dan".
void Seal(const u8 secret[32], const u8 block1[HALL_TICKET_BLOCK1], const std::string& name, u8 mac[20]) {
  std::string data(reinterpret_cast<const char*>(block1), HALL_TICKET_BLOCK1);
  data += name;
  HallHmacSha1(secret, 32, reinterpret_cast<const u8*>(data.data()), static_cast<u32>(data.size()), mac);
}

}  // namespace

bool HallLoadSecret(const std::string& stateDir, u8 secret[32], std::string* error) {
  const std::string path = stateDir + "/secret";
  std::vector<u8> bytes;
  if (PlatFileReadAll(path.c_str(), &bytes)) {
    // A file of another size is an error and is left alone; replacing the secret would void the
    // tickets already out.
    if (bytes.size() != 32) return *error = path + " is damaged (not 32 bytes)", false;
    std::memcpy(secret, bytes.data(), 32);
    return true;
  }
  if (!PlatRandomBytes(secret, 32)) return *error = "no random bytes for the secret", false;
  // Exclusive creation keeps a secret that exists but could not be read from being overwritten.
  PlatFile* f = PlatFileOpen(path.c_str(), PLAT_FILE_WRITE | PLAT_FILE_CREATE | PLAT_FILE_EXCLUSIVE);
  if (!f) return *error = "cannot make " + path, false;
  // Access is narrowed before the secret bytes go in, and a failed step stops the ones after it.
  const bool ok = PlatFileSetOwnerOnly(f) && PlatFileWrite(f, secret, 32) && PlatFileFlush(f);
  PlatFileClose(f);
  if (!ok) {
    // A short file left here would be refused as damaged at the next start.
    PlatDeleteFile(path.c_str());
    return *error = "cannot write " + path, false;
  }
  return true;
}

void HallHmacSha1(const u8* key, u32 keyLength, const u8* data, u32 length, u8 out[20]) {
  u8 block[64] = {};
  // A key longer than one block is replaced by its 20-byte digest; the other 44 bytes stay zero,
  // as for a short key.
  if (keyLength > 64) {
    const ShaPiece p{key, keyLength};
    ShaOf(block, &p, 1);
  } else {
    std::memcpy(block, key, keyLength);
  }
  u8 inner[64], outer[64];
  for (int i = 0; i < 64; ++i) {
    inner[i] = block[i] ^ 0x36;
    outer[i] = block[i] ^ 0x5C;
  }
  u8 innerDigest[20];
  const ShaPiece ip[] = {{inner, 64}, {data, length}};
  ShaOf(innerDigest, ip, 2);
  const ShaPiece op[] = {{outer, 64}, {innerDigest, 20}};
  ShaOf(out, op, 2);
}

HallTicket HallMakeTicket(const u8 secret[32], u32 accountId, const std::string& accountName, u32 issueTime,
                          u32 clientKey, u32 realmIndex) {
  HallTicket t{};
  KStore32(t.block1, accountId);
  KStore32(t.block1 + 4, issueTime);
  KStore32(t.block1 + 8, clientKey);
  KStore32(t.block1 + 12, realmIndex);
  Seal(secret, t.block1, accountName, t.block2);
  return t;
}

// Reads the id without checking the seal, so it serves only to find the name for
// HallTicketAccount.
u32 HallTicketAccountId(const HallTicket& ticket) { return KLoad32(ticket.block1); }

u32 HallTicketAccount(const u8 secret[32], const HallTicket& ticket, const std::string& accountName, u32 now) {
  const u32 issued = KLoad32(ticket.block1 + 4);
  if (issued > now + 5 || now - issued > HALL_TICKET_LIFE_SECONDS) return 0;
  u8 mac[20];
  Seal(secret, ticket.block1, accountName, mac);
  u8 differ = 0;
  // The differences are gathered with no early exit, so the time taken does not tell how many
  // bytes matched.
  for (u32 i = 0; i < 20; ++i) differ |= static_cast<u8>(mac[i] ^ ticket.block2[i]);
  // The seal does not cover these 28 bytes, so they must be zero for the ticket to pass.
  for (u32 i = 20; i < HALL_TICKET_BLOCK2; ++i) differ |= ticket.block2[i];
  return differ ? 0 : KLoad32(ticket.block1);
}

std::string HallTicketToHex(const HallTicket& ticket) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  const u8* bytes = ticket.block1;
  for (u32 i = 0; i < HALL_TICKET_SIZE; ++i) {
    const u8 b = i < HALL_TICKET_BLOCK1 ? bytes[i] : ticket.block2[i - HALL_TICKET_BLOCK1];
    hex += digits[b >> 4];
    hex += digits[b & 15];
  }
  return hex;
}

// Takes exactly 128 digits of either case; "aF" gives 10 * 16 + 15 = 175. On a bad digit the bytes
// before it are already in out, so use out only after true.
bool HallTicketFromHex(const std::string& hex, HallTicket* out) {
  if (hex.size() != 2 * HALL_TICKET_SIZE) return false;
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (u32 i = 0; i < HALL_TICKET_SIZE; ++i) {
    const int hi = nibble(hex[2 * i]), lo = nibble(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    const u8 b = static_cast<u8>(hi * 16 + lo);
    if (i < HALL_TICKET_BLOCK1) out->block1[i] = b;
    else out->block2[i - HALL_TICKET_BLOCK1] = b;
  }
  return true;
}
