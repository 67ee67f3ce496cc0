// The party roster's sixteen server messages, built from the input, cut and
// dispatched as the client's receive step does, with a controlled player of
// a chosen id. After each batch the roster keeps its invariants: ids and
// names unique, every entry with a relation list, the own entry at the head
// of the own party (or of all, without a party), the other parties by id and
// the no-party group last. Nothing halts or leaks.
//
// Input: records of one selector byte (the message: its low 4 bits pick one
// of the sixteen ids) followed by the message's bytes after its id; the
// announcement takes a byte count first (at most 200).
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "Platform/PlatTime.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/GAME/Msg.h"
#include "VqClient/GAME/Roster.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/UNITS/Units.h"
#include "fuzz/FuzzRoot.h"

namespace {

// Id and the length after the id (0: the announcement's own).
struct Kind {
  u8 id;
  u32 rest;
};
constexpr Kind kKinds[16] = {{0x01, 7},  {0x0D, 12}, {0x5B, 0},  {0x5C, 4},  {0x65, 6},  {0x75, 12},
                             {0x7A, 12}, {0x7F, 9},  {0x81, 19}, {0x82, 28}, {0x8B, 5},  {0x8C, 10},
                             {0x8D, 6},  {0x8E, 9},  {0x90, 12}, {0xAB, 6}};

u32 Taken(const u8*, u32 length) { return length; }

UnitPath gPath{};
Unit gOwn{};

void CheckRoster() {
  std::set<u32> ids;
  std::set<std::string> names;
  const RosterEntry* own = RosterGetOwnEntry();
  bool first = true;
  bool inOwnGroup = false, pastOwnGroup = false;
  u32 lastParty = 0;
  bool haveLast = false;
  for (RosterEntry* e = RosterNext(nullptr); e; e = RosterNext(e)) {
    FuzzCheck(e->id != ROSTER_NO_ID);
    FuzzCheck(ids.insert(e->id).second);
    FuzzCheck(names.insert(e->name).second);
    FuzzCheck(e->relations != nullptr);
    FuzzCheck(std::memchr(e->name, 0, sizeof(e->name)) != nullptr);
    if (own && first) FuzzCheck(e == own);
    if (own && own->partyId != ROSTER_NO_PARTY) {
      if (first) inOwnGroup = true;
      if (inOwnGroup && e->partyId != own->partyId) {
        inOwnGroup = false;
        pastOwnGroup = true;
      }
      if (pastOwnGroup) FuzzCheck(e->partyId != own->partyId);
    }
    const bool ordered = !(own && first) && !inOwnGroup;
    if (ordered) {
      if (haveLast) FuzzCheck(e->partyId >= lastParty);
      lastParty = e->partyId;
      haveLast = true;
    }
    first = false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzRoot();
  PlatTestClockEnable(true);
  ClientSetTransportSend(Taken);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192 || size < 1) return 0;
  gPath = UnitPath{};
  gOwn = Unit{};
  gOwn.eType = UNIT_PLAYER;
  gOwn.dwMode = 1;
  gOwn.dwUnitId = data[0] & 7;
  gOwn.hPath = &gPath;
  SetPlayerUnit(&gOwn);
  std::vector<u8> batch;
  for (size_t at = 1; at < size;) {
    const Kind& k = kKinds[data[at] & 15];
    ++at;
    std::vector<u8> m(1, k.id);
    u32 rest = k.rest;
    if (k.id == 0x5B) {
      if (at >= size) break;
      rest = data[at++] % 201;
      m.resize(3);
      const u32 total = rest + 3;
      m[1] = static_cast<u8>(total);
      m[2] = static_cast<u8>(total >> 8);
    }
    if (size - at < rest) break;
    m.insert(m.end(), data + at, data + at + rest);
    at += rest;
    // Ids from a small range meet each other.
    batch.insert(batch.end(), m.begin(), m.end());
    if (batch.size() > 400) {
      DispatchServerMessages(batch.data(), static_cast<i32>(batch.size()));
      batch.clear();
      CheckRoster();
    }
  }
  if (!batch.empty()) DispatchServerMessages(batch.data(), static_cast<i32>(batch.size()));
  CheckRoster();
  SetPlayerUnit(nullptr);
  RosterFreeAll();
  RosterPetsFreeAll();
  return 0;
}
