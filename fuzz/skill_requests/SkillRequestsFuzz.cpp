// Two players' clients send skill requests cut from the fuzzer's bytes (the
// skill ids, hands, owners, unit types and ids, stat indexes and counts all
// chosen, the lengths mostly right), with frames run between them and the
// players given skills and moved to other modes. Nothing may halt or leak.
#include <cstdint>
#include <string>
#include <vector>

#include "DataHost.h"
#include "SkillScript.h"
#include "SrvScript.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/PLAYER/PlrSave.h"
#include "fuzz/FuzzSampleHost.h"
#include "kit/Kit.h"

namespace {

struct Shape {
  u8 id;
  u8 size;
};
constexpr Shape kShapes[] = {{0x05, 5}, {0x06, 9}, {0x07, 9}, {0x08, 5}, {0x09, 9}, {0x0A, 9},
                             {0x0C, 5}, {0x0D, 9}, {0x0E, 9}, {0x0F, 5}, {0x10, 9}, {0x11, 9},
                             {0x12, 1}, {0x3A, 3}, {0x3B, 3}, {0x3C, 9}, {0x4C, 5}, {0x51, 9}};
constexpr i32 kSkills[] = {0, 3, 5, 9, 180, 181, 184, 187, 190};
constexpr u32 kSteps = 64;

template <typename T, std::size_t N>
constexpr u32 Count(const T (&)[N]) {
  return static_cast<u32>(N);
}

struct Run {
  vqsrv::SkillSession session;
  std::vector<std::string> names;

  Run() {
    for (const char* line : {"new A player 0", "new B player 1", "new M monster 0"}) session.Run(line);
    names = {"A", "B"};
  }

  // A word the message's fields may hold: small ids, real units, -1 or any.
  u32 Word(vqsrv::Chooser& c) {
    switch (c.Next(6)) {
      case 0: return c.Next(8);
      case 1: return static_cast<u32>(kSkills[c.Next(Count(kSkills))]) | (c.Next(2) ? 0x80000000u : 0);
      case 2: return 0xFFFFFFFFu;
      case 3: return c.Next(16) << 16 | c.Next(2) << 15 | static_cast<u32>(kSkills[c.Next(Count(kSkills))]);
      case 4: return c.Next(30000);
      default: return c.Next(65536) << 16 | c.Next(65536);
    }
  }

  void Message(vqsrv::Chooser& c) {
    const Shape& s = kShapes[c.Next(Count(kShapes))];
    u32 size = s.size;
    if (c.Next(8) == 0) size = c.Next(12);
    if (size == 0) size = 1;
    std::vector<u8> m(size);
    m[0] = s.id;
    for (u32 at = 1; at + 4 <= size; at += 4) vqsrv::ScriptPut32(m, at, Word(c));
    for (u32 at = 1 + (size - 1) / 4 * 4; at < size; ++at) m[at] = static_cast<u8>(c.Next(256));
    if (s.id == 0x3A && size == 3) m[1] = static_cast<u8>(c.Next(20)), m[2] = static_cast<u8>(c.Next(120));
    session.Run("msg " + names[c.Next(2)] + " " + vqsrv::ScriptHex(m.data(), size));
  }

  void Step(vqsrv::Chooser& c) {
    const std::string who = names[c.Next(2)];
    switch (c.Next(8)) {
      case 0:
        session.Run("skill " + who + " " + std::to_string(kSkills[c.Next(Count(kSkills))]) + " " +
                    std::to_string(1 + c.Next(20)));
        break;
      case 1:
        session.Run("hand " + who + (c.Next(2) ? " left " : " right ") + std::to_string(kSkills[c.Next(Count(kSkills))]));
        break;
      case 2:
        session.Run("frames " + std::to_string(1 + c.Next(30)));
        break;
      case 3:
        session.Run("mode " + who + " " + std::to_string(c.Next(20)));
        break;
      default:
        Message(c);
        break;
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzDataHostScope host;
  FuzzStartSampleHost("skill_requests");
  PlrSaveSetSaveSwitch(0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  vqsrv::ByteChooser chooser(data, size);
  Run run;
  for (u32 step = 0; step < kSteps && !chooser.Done(); ++step) run.Step(chooser);
  return 0;
}
