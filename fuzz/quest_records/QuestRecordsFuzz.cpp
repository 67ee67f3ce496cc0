// Quest records of characters loaded into fresh games, driven by the
// fuzzer's bytes: the difficulty, up to three players each new or with a
// 96-byte record from the input (the first closes the game's quests), then
// events, the NPC-message and all-states requests with any bytes, timers and
// quest updates. Nothing may halt or leak.
#include <cstdint>
#include <string>
#include <vector>

#include "QuestScript.h"
#include "SrvScript.h"
#include "VqCommon/QuestRecord/QuestRecord.h"
#include "VqGame/PLAYER/PlrSave.h"
#include "VqGame/QUESTS/Quests.h"
#include "fuzz/FuzzSampleHost.h"

namespace {

constexpr u32 kSteps = 40;
constexpr i32 kEvents[] = {0, 2, 3, 4, 5, 8, 10, 11};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzDataHostScope host;
  FuzzStartSampleHost("quest_records");
  PlrSaveSetSaveSwitch(0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  vqsrv::ByteChooser c(data, size);
  vqsrv::DamageOptions options;
  options.difficulty = c.Next(3);
  options.expansion = c.Next(2) != 0;
  vqsrv::QuestSession session(options);
  std::vector<std::string> players;
  const u32 count = 1 + c.Next(3);
  for (u32 i = 0; i < count; ++i) {
    const bool fresh = c.Next(4) == 0;
    u8 record[QUEST_RECORD_BYTES] = {};
    for (u8& b : record) b = static_cast<u8>(c.Next(256));
    std::string why;
    const std::string name = "P" + std::to_string(i);
    if (session.LoadPlayer(name, fresh, record, &why)) players.push_back(name);
  }
  if (players.empty()) return 0;
  for (u32 step = 0; step < kSteps && !c.Done(); ++step) {
    const std::string& p = players[c.Next(static_cast<u32>(players.size()))];
    switch (c.Next(6)) {
      case 0: {
        const i32 n = kEvents[c.Next(8)];
        std::string line = "event " + std::to_string(n) + " " + p;
        if (c.Next(2)) line += " unit " + std::to_string(c.Next(8));
        line += " a " + std::to_string(static_cast<i32>(c.Next(65536)) - 32768) + " b " +
                std::to_string(static_cast<i32>(c.Next(65536)));
        session.Run(line);
        break;
      }
      case 1: {
        u8 m[9] = {0x31};
        const u32 length = c.Next(2) ? 9 : c.Next(12);
        for (u8& b : m) b = static_cast<u8>(c.Next(256));
        m[0] = 0x31;
        QuestsOnNpcMessage(session.World().Game(), session.World().Find(p), m, static_cast<i32>(length > 9 ? 9 : length));
        break;
      }
      case 2: session.Run("states " + p); break;
      case 3: session.Run("bind 1 " + std::to_string(c.Next(8)) + " " + std::to_string(c.Next(45))); break;
      case 4:
        session.Run("timer " + std::to_string(c.Next(42)) + " " + std::to_string(c.Next(5)) + " stop " +
                    std::to_string(1 + c.Next(3)));
        break;
      default: session.Run("updates " + std::to_string(c.Next(8))); break;
    }
  }
  return 0;
}
