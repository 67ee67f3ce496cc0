// The service's logon tickets: the two logon blocks a realm connection
// starts with. Block 1 = {u32 account id, u32 issue time (Unix seconds),
// u32 client key, u32 realm index}; block 2 = HMAC-SHA-1 of block 1 and the
// account name under the service's 32-byte secret (STATEDIR/secret, owner
// only), then zeros. A ticket is good for 300 seconds.
#pragma once

#include <string>

#include "Platform/PlatTypes.h"

inline constexpr u32 HALL_TICKET_BLOCK1 = 16;
inline constexpr u32 HALL_TICKET_BLOCK2 = 48;
inline constexpr u32 HALL_TICKET_SIZE = HALL_TICKET_BLOCK1 + HALL_TICKET_BLOCK2;
inline constexpr u32 HALL_TICKET_LIFE_SECONDS = 300;

struct HallTicket {
  u8 block1[HALL_TICKET_BLOCK1];
  u8 block2[HALL_TICKET_BLOCK2];
};

// The folder's secret, made on first use; false with a reason.
bool HallLoadSecret(const std::string& stateDir, u8 secret[32], std::string* error);
void HallHmacSha1(const u8* key, u32 keyLength, const u8* data, u32 length, u8 out[20]);
HallTicket HallMakeTicket(const u8 secret[32], u32 accountId, const std::string& accountName, u32 issueTime,
                          u32 clientKey, u32 realmIndex);
// The account id of a good ticket, checked against the name the store has for
// that id; 0 when it is forged, damaged or out of its time.
u32 HallTicketAccount(const u8 secret[32], const HallTicket& ticket, const std::string& accountName, u32 now);
u32 HallTicketAccountId(const HallTicket& ticket);
std::string HallTicketToHex(const HallTicket& ticket);
bool HallTicketFromHex(const std::string& hex, HallTicket* out);
