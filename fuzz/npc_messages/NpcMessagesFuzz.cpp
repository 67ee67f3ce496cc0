// A player's dealings at the kit's vendors from anywhere: the bytes are cut
// into client messages 0x13, 0x2F, 0x30 and 0x32-0x38 naming the vendors,
// the store items last announced or anything, with talks, opens, town leaves
// and frames of the clock between; after each the stores hold every item
// once, no player holds a store item and no gold is negative. Nothing halts
// or leaks.
//
// Input: a difficulty byte, then six bytes a step: the kind, the NPC, two
// bytes for the item or action, two for the word.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "DataHost.h"
#include "NpcScript.h"
#include "Tessel/KBytes.h"
#include "VqGame/GAME/Game.h"
#include "fuzz/FuzzSampleHost.h"
#include "kit/Kit.h"

namespace {

constexpr size_t kStep = 6, kMaxSteps = 48;
constexpr uint8_t kIds[] = {0x13, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x2F, 0x30};

std::vector<uint8_t> Message(uint8_t id, const std::vector<uint32_t>& fields, size_t length) {
  std::vector<uint8_t> m(1 + 4 * fields.size());
  m[0] = id;
  for (size_t i = 0; i < fields.size(); ++i) KStore32(m.data() + 1 + 4 * i, fields[i]);
  m.resize(length);
  return m;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzDataHostScope host;
  FuzzStartSampleHost("npc_messages");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 + kStep || size > 1 + kStep * kMaxSteps) return 0;
  vqsrv::NpcGameKind kind;
  kind.difficulty = static_cast<u8>(data[0] % 3);
  kind.classic = data[0] & 0x80;
  vqsrv::NpcSession s(kind);
  std::vector<uint32_t> npcs;
  for (int cls : {148, 147, 154, 178}) npcs.push_back(s.MakeNpc(cls));
  FuzzCheck(s.MakePlayer(data[0] >> 2 & 3, 1 + (data[0] & 0x3F), 200000, 100000) != 0);
  std::vector<uint32_t> items;
  for (size_t at = 1; at + kStep <= size; at += kStep) {
    const uint8_t* b = data + at;
    const uint32_t npc = npcs[b[1] % npcs.size()];
    const uint16_t pick = static_cast<uint16_t>(b[2] | b[3] << 8);
    uint32_t item = items.empty() || b[2] >= 240 ? 0x7FFF0000u + pick : items[pick % items.size()];
    if (b[2] == 255) item = npc;
    const uint32_t word = static_cast<uint32_t>(b[4]) | static_cast<uint32_t>(b[5]) << 24;
    switch (b[0] % 12) {
      case 0:
        s.Talk(npc);
        break;
      case 1:
        s.Send(Message(0x38, {b[4] & 1 ? 2u : 1u, npc, 0}, 13), nullptr);
        items = s.Announced();
        break;
      case 2:
        s.LeaveTown();
        break;
      case 3:
        SrvTestClockAdvance(1000u * b[4] * b[5]);
        break;
      default: {
        const uint8_t id = kIds[b[0] % sizeof(kIds)];
        const size_t sizes[] = {9, 17, 17, 5, 17, 9, 5, 13, 9, 9};
        size_t length = sizes[b[0] % sizeof(kIds)];
        // Now and then a length the message does not have.
        if ((b[5] & 0x0F) == 0x0F) length = 1 + b[4] % 20;
        std::vector<uint32_t> fields;
        if (id == 0x13 || id == 0x2F || id == 0x30) fields = {1, npc};
        else if (id == 0x37) fields = {item};
        else if (id == 0x34) fields = {npc};
        else if (id == 0x38) fields = {pick % 8u, npc, item};
        else fields = {npc, item, word, word};
        s.Send(Message(id, fields, length), nullptr);
        break;
      }
    }
    const std::string why = vqsrv::NpcCheckStores(s);
    if (!why.empty()) std::fprintf(stderr, "npc_messages: %s\n", why.c_str());
    FuzzCheck(why.empty());
  }
  return 0;
}
