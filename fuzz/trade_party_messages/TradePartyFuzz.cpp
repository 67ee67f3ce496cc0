// Two to four players, in town or not, trading, forming parties and talking:
// the bytes are cut into client messages 0x4F, 0x5D, 0x5E, 0x14, 0x15, 0x3F
// and 0x50, trade requests, offers and withdrawals, frames of the clock and
// leaves; after each step the game holds the items and gold it began with.
// Nothing halts or leaks.
//
// Input: a byte for the count of players, one per player (bit 0 out of town,
// bits 1-3 the level in steps of 4, bits 4-5 items, bits 6-7 the gold), then
// six bytes a step: the kind, the player, the other player, three bytes.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "DataHost.h"
#include "PartyScript.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/PLAYER/PlrTrade.h"
#include "fuzz/FuzzSampleHost.h"
#include "kit/Kit.h"

namespace {

constexpr size_t kStep = 6, kMaxSteps = 64;
const char* const kCodes[] = {"hlm", "cap", "swd", "shd"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzDataHostScope host;
  FuzzStartSampleHost("trade_party_messages");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t players = 2 + data[0] % 3;
  if (size < 1 + players || size > 1 + players + kStep * kMaxSteps) return 0;
  vqsrv::PartySession s(1234);
  KGAMEDATA* game = s.World().Game();
  std::vector<Unit*> units;
  for (size_t i = 0; i < players; ++i) {
    const uint8_t b = data[1 + i];
    std::vector<std::string> items;
    for (int k = 0; k < (b >> 4 & 3); ++k) items.push_back(kCodes[(k + i) % 4]);
    Unit* p = s.MakePlayer("P" + std::to_string(i), 1 + 4 * (b >> 1 & 7), 1000 * (b >> 6), !(b & 1), items);
    FuzzCheck(p != nullptr);
    units.push_back(p);
  }
  s.Frames(1);
  s.Received();
  const std::string start = vqsrv::PartyHoldings(s);
  for (size_t at = 1 + players; at + kStep <= size; at += kStep) {
    const uint8_t* b = data + at;
    Unit* p = units[b[1] % players];
    Unit* q = units[b[2] % players];
    const uint32_t qid = q->dwUnitId;
    std::vector<uint8_t> m;
    switch (b[0] % 14) {
      case 0: PlrTradeRequest(game, p, q); break;
      case 1: m = {0x4F, static_cast<uint8_t>(b[3] % 26), 0, 0, 0, b[4], b[5]}; break;
      case 2: m = {0x4F, static_cast<uint8_t>(2 + b[3] % 7), 0, 0, 0, b[4], b[5]}; break;
      case 3: m = {0x5D, static_cast<uint8_t>(b[3] % 11), b[4], uint8_t(qid), uint8_t(qid >> 8), 0, 0}; break;
      case 4: m = {0x5E, static_cast<uint8_t>(b[3] % 11), uint8_t(qid), uint8_t(qid >> 8), 0, 0}; break;
      case 5: {
        // A text whose end may lie outside the message.
        m = {0x14, 0, b[3]};
        for (int k = 0; k < b[4] % 12; ++k) m.push_back(static_cast<uint8_t>('a' + (b[5] + k) % 26));
        if (b[5] & 1) m.push_back(0);
        if (b[5] & 2) m.push_back(0);
        break;
      }
      case 6: {
        m = {0x15, 0, b[3], 'h', 'i'};
        if (b[5] & 1) m.push_back(0);
        if (b[4] & 1) for (char c : std::string("P") + std::to_string(b[2] % players)) m.push_back(uint8_t(c));
        if (b[5] & 2) m.push_back(0);
        break;
      }
      case 7: m = {0x3F, static_cast<uint8_t>(20 + b[3] % 16), 0}; break;
      case 8:
        // Gold to the ground only where it must be refused: a dropped pile
        // is no player's gold any more.
        if (PlrTradeHoldsRecord(p)) m = {0x50, uint8_t(p->dwUnitId), uint8_t(p->dwUnitId >> 8), 0, 0, b[4], 0, 0, 0};
        break;
      case 9: s.MoveItem(p, 0, 2, b[3]); break;
      case 10: s.MoveItem(p, 2, 0, b[3]); break;
      case 11: PlrTradeOnPlayerLeaving(game, p); break;
      case 12: SrvTestClockAdvance(40u * b[4] + 1000u * (b[5] & 7)); break;
      default:
        for (int k = 0; k < 1 + b[4] % 8; ++k) s.Frames(1);
        break;
    }
    if (!m.empty()) s.Send(p, m);
    s.Received();
    const std::string now = vqsrv::PartyHoldings(s);
    if (now != start) std::fprintf(stderr, "trade_party_messages: %s\nafter: %s\n", start.c_str(), now.c_str());
    FuzzCheck(now == start);
  }
  return 0;
}
